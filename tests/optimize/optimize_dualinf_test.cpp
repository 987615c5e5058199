// A verdict "dual infeasible" (unbounded) is checked before it is reported: small badly scaled LPs
// on which phase one once stopped with its rows just inside the tolerance, so that reduced costs
// a few tolerances wrong read as a proof, reach the optimum of the dense reference; truly
// unbounded ones are still reported dual infeasible.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "simplex/dense_reference_lp.h"
#include "support/denselpsolve.h"
#include "tarvo.h"

namespace tvo {
namespace {

using refsolver::DenseLp;
using refsolver::RefResult;
using refsolver::RefStatus;

using denselp::kInf;
using denselp::Outcome;
using denselp::Solve;
constexpr auto Lp = denselp::Make;

struct Fixture {
    const char* name;
    DenseLp lp;
};

// Found by a search over random LPs with row and column scales spread over eight decades, solved
// against the dense reference. The first ends phase one with its largest row infeasibility just
// under the tolerance and one reduced cost 80 tolerances wrong; the second keeps such a reduced
// cost on the scaled problem even under the tighter tolerance, and only the problem as given
// shows it dual feasible.
std::vector<Fixture> BoundedFixtures() {
    return {
        {"PhaseOneStopsJustInsideTheTolerance",
         Lp({{0, 0, 0, 0},
             {-8.3412218644811666, 0, -1.4721572496248654, 0.52550760586391121},
             {0.0069392917224884261, -9.8790991090329552, 0.00013122086542634119, 9.3682332980608949e-05},
             {-3197.9833252689191, 10623195.583437245, -1481.5968012874746, 0}},
            {-6.6193615343469192, -26.823853344956007, 0.028691358216451218, -7713.0998111237723},
            {1.6548403835867298, kInf, kInf, kInf},
            {-0.89917389231111011, -889.30034619315256, 0.022764476091163995, -0.034284347533341052},
            {0, 0, 0, 0}, {kInf, kInf, kInf, 816.69922324671302})},
        {"ScaledProblemKeepsAFalseProof",
         Lp({{-59.792383907606293, 0.15639942992232084, -0.0063811838998366933, 0.00084921502178676679, 0},
             {446911931.90821874, 0, 15898.497646703641, 1234.2106452008943, -1819.5060533050139},
             {-2240.297532267135, 0, 0, 0.05568209257340459, -0.047884676617915144},
             {891.72606577897284, -2.9156189973587026, -0.06797650281258874, 0, 0}},
            {-kInf, -kInf, -0.35771475926015234, 0.14238446918402095},
            {0, 23786.571773088843, -0.35771475926015234, 0.30510957682290202},
            {43839.630096070374, 0, -6.0154308987987495, -2.5844581156479465, -0.053544460193834541},
            {0, -kInf, 0, 0, 0}, {kInf, -0.24417536947215829, kInf, kInf, kInf})},
    };
}

// Unbounded along x0 = x1, and as x0 falls (free, or below its upper bound), with entries of very
// different sizes; every ray improves the objective by far more than the tolerances.
std::vector<Fixture> UnboundedFixtures() {
    return {
        {"UnboundedAlongADiagonal", Lp({{1e4, -1e4, 0}, {1e-3, 0, 2e-3}}, {-kInf, 1e-3}, {1.0, kInf},
                                       {-1.0, -1e-3, 5.0}, {0, 0, 0}, {kInf, kInf, kInf})},
        {"UnboundedFreeColumn", Lp({{3e2, 0, 1e-2}, {0, 2e-4, -7.0}}, {-kInf, -4.0}, {9e2, 4.0},
                                   {1.0, 2.0, -1e-4}, {-kInf, -1.0, 0}, {kInf, 1.0, kInf})},
        {"UnboundedBelowAnUpperBound", Lp({{3e2, 0, 1e-2}, {0, 2e-4, -7.0}}, {-kInf, -4.0}, {9e2, 4.0},
                                          {1.0, 2.0, -1e-4}, {-kInf, -1.0, 0}, {5.0, 1.0, kInf})},
    };
}

const std::vector<std::pair<const char*, std::vector<std::pair<TvoParamInt, int>>>> kSettings = {
    {"default", {}},
    {"unscaled", {{TvoPrmIntSimScale, 0}}},
    {"long double", {{TvoPrmIntSimQuadPrecision, 1}}},
};

TEST(DualInfeasibleVerdict, BoundedBadlyScaledLpsReachTheReferenceOptimum) {
    for (const Fixture& f : BoundedFixtures()) {
        const RefResult ref = refsolver::SolveReference(f.lp);
        ASSERT_EQ(ref.status, RefStatus::Optimal) << f.name;
        const double optimum = static_cast<double>(ref.obj);
        for (const auto& setting : kSettings) {
            SCOPED_TRACE(std::string(f.name) + ", " + setting.first);
            const Outcome out = Solve(f.lp, setting.second);
            EXPECT_EQ(out.code, TvoRetOk);
            EXPECT_EQ(out.status, TvoSolStatOpt);
            EXPECT_NEAR(out.objective, optimum, 1e-6 * std::max(1.0, std::fabs(optimum)));
        }
    }
}

TEST(DualInfeasibleVerdict, TrulyUnboundedLpsStayDualInfeasible) {
    for (const Fixture& f : UnboundedFixtures()) {
        ASSERT_EQ(refsolver::SolveReference(f.lp).status, RefStatus::Unbounded) << f.name;
        for (const auto& setting : kSettings) {
            SCOPED_TRACE(std::string(f.name) + ", " + setting.first);
            const Outcome out = Solve(f.lp, setting.second);
            EXPECT_EQ(out.code, TvoRetOk);
            EXPECT_EQ(out.status, TvoSolStatDualInf) << out.objective;
        }
    }
}

}  // namespace
}  // namespace tvo
