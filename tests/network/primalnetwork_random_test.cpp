// The network simplex against an independent reference on many small random networks with
// every bound key on rows and columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "nettestutil.h"

namespace tvo {
namespace {

// Keys drawn by weight (Lo, Up, Ra, Fx, Fr); bounds are small integers, and with `aroundZero`
// every bound leaves 0 feasible, except a fixed value.
// Keys drawn by weight (Lo, Up, Ra, Fx, Fr); bounds are small integers, and with `aroundZero`
// every bound but a fixed value leaves 0 feasible.
NetBound RandomBound(std::mt19937& rng, const int weights[5], int spread, bool aroundZero) {
    std::discrete_distribution<int> keyDist(weights, weights + 5);
    std::uniform_int_distribution<int> value(-spread, spread);
    std::uniform_int_distribution<int> width(0, 2 * spread);
    const int a = aroundZero ? -std::abs(value(rng)) : value(rng);
    const int b = aroundZero ? std::abs(value(rng)) : a + width(rng);
    switch (keyDist(rng)) {
        case 0:
            return Lo(a);
        case 1:
            return Up(b);
        case 2:
            return Ra(a, b);
        case 3:
            return Fx(value(rng));
        default:
            return Fr();
    }
}

// How a batch of random problems is drawn: key weights (Lo, Up, Ra, Fx, Fr) of rows and columns,
// the largest row count, and whether column bounds leave 0 feasible.
struct RandomShape {
    int conWeights[5];
    int varWeights[5];
    int maxCons;
    bool varsAroundZero;
    int instances;
};

NetProblem RandomProblem(std::mt19937& rng, const RandomShape& shape) {
    NetProblem p;
    const int m = std::uniform_int_distribution<int>(1, shape.maxCons)(rng);
    const int n = m == 1 ? 0 : std::uniform_int_distribution<int>(0, 3 * m)(rng);
    for (int i = 0; i < m; ++i) p.cons.push_back(RandomBound(rng, shape.conWeights, 4, true));
    std::uniform_int_distribution<int> node(0, m - 1);
    std::uniform_int_distribution<int> cost(-10, 10);
    for (int j = 0; j < n; ++j) {
        const int from = node(rng);
        int to = node(rng);
        while (to == from) to = node(rng);
        NetBound b = RandomBound(rng, shape.varWeights, 5, shape.varsAroundZero);
        if (b.key == TvoBndLo) b.lo = std::fmod(std::fabs(b.lo), 3.0);
        p.AddVar(from, to, b, cost(rng));
    }
    p.objConst = std::uniform_int_distribution<int>(-3, 3)(rng);
    return p;
}

class NetRandomTest : public NetFixture {};

TEST_F(NetRandomTest, AgreesWithReferenceOnRandomNetworks) {
    const RandomShape shapes[] = {
        {{1, 1, 4, 3, 1}, {4, 1, 3, 1, 1}, 9, false, 400},   // every key, all three outcomes
        {{1, 1, 12, 1, 1}, {1, 1, 6, 1, 1}, 40, true, 200},  // larger trees, mostly feasible
    };
    std::mt19937 rng(20240611);
    int outcomes[3] = {0, 0, 0};
    for (const RandomShape& shape : shapes) {
        for (int instance = 0; instance < shape.instances; ++instance) {
            SCOPED_TRACE(instance);
            const NetProblem p = RandomProblem(rng, shape);
            const RefResult ref = p.Reference();
            Sol<double> sol(&tools_);
            const NetRun run = Run(p, sol);
            ++outcomes[ref.outcome];
            switch (ref.outcome) {
                case RefOptimal: {
                    ASSERT_EQ(run.status, TvoSolStatOpt);
                    const double tol = 1e-7 * std::max(1.0, std::fabs(ref.objective));
                    EXPECT_NEAR(Objective(p, sol), ref.objective, tol);
                    EXPECT_NEAR(run.reportedObj, ref.objective, tol);
                    EXPECT_TRUE(PrimalFeasible(p, sol, 1e-7));
                    EXPECT_TRUE(OptimalityConditions(p, sol, 1e-7));
                    break;
                }
                case RefInfeasible:
                    ASSERT_EQ(run.status, TvoSolStatPrimInf);
                    break;
                case RefUnbounded:
                    ASSERT_EQ(run.status, TvoSolStatDualInf);
                    EXPECT_TRUE(IsCostDecreasingRay(p, sol, 1e-9));
                    break;
            }
        }
    }
    // The batches reach every outcome often enough to matter.
    EXPECT_GT(outcomes[RefOptimal], 120);
    EXPECT_GT(outcomes[RefInfeasible], 50);
    EXPECT_GT(outcomes[RefUnbounded], 30);
}

}  // namespace
}  // namespace tvo
