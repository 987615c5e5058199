// Presolve on and off against the dense reference: small LPs with free, negative, boxed and fixed
// columns and equality, ranged and one-sided rows, feasible, infeasible and unbounded, reach the
// reference's verdict and optimum at every level, and an optimal point meets the problem as given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "simplex/dense_reference_lp.h"
#include "support/denselpsolve.h"
#include "tarvo.h"

namespace tvo {
namespace {

using denselp::IntParams;
using denselp::kInf;
using refsolver::DenseLp;
using refsolver::RefResult;
using refsolver::RefStatus;

const std::pair<const char*, IntParams> kLevels[] = {
    {"presolve off", {{TvoPrmIntPresolve, TvoPreOff}}},
    {"default presolve", {}},
    {"full presolve", {{TvoPrmIntPresolve, TvoPreFull}}},
};

std::string Describe(const DenseLp& lp) {
    std::ostringstream os;
    os.precision(17);
    for (int j = 0; j < lp.n; ++j)
        os << "x" << j << " in [" << lp.colLo[j] << ", " << lp.colUp[j] << "] cost " << lp.c[j] << "\n";
    for (int i = 0; i < lp.m; ++i) {
        os << "row " << i << " in [" << lp.rowLo[i] << ", " << lp.rowUp[i] << "]:";
        for (int j = 0; j < lp.n; ++j)
            if (lp.a[i][j] != 0) os << " " << lp.a[i][j] << "*x" << j;
        os << "\n";
    }
    return os.str();
}

// The problem's recession cone: a ray of it that lowers the cost makes the dual infeasible.
DenseLp Homogeneous(DenseLp lp) {
    auto zero = [](std::vector<double>& bounds) {
        for (double& b : bounds)
            if (std::fabs(b) < kInf) b = 0;
    };
    zero(lp.rowLo);
    zero(lp.rowUp);
    zero(lp.colLo);
    zero(lp.colUp);
    return lp;
}

bool Within(double v, double lo, double up) {
    const double tol = 1e-6;
    return v >= lo - tol * (1 + std::fabs(lo)) && v <= up + tol * (1 + std::fabs(up));
}

// The verdict of every level is the reference's; for a problem both primal and dual infeasible
// either verdict is right. An optimum matches the reference's and its point is feasible.
void ExpectAsTheReference(const DenseLp& lp) {
    const RefResult ref = refsolver::SolveReference(lp);
    const bool eitherVerdict = ref.status == RefStatus::Infeasible &&
                               refsolver::SolveReference(Homogeneous(lp)).status == RefStatus::Unbounded;
    for (const auto& level : kLevels) {
        SCOPED_TRACE(level.first);
        const denselp::Outcome out = denselp::Solve(lp, level.second);
        EXPECT_EQ(TvoRetOk, out.code);
        switch (ref.status) {
            case RefStatus::Optimal:
                ASSERT_EQ(TvoSolStatOpt, out.status) << Describe(lp);
                break;
            case RefStatus::Unbounded:
                ASSERT_EQ(TvoSolStatDualInf, out.status) << Describe(lp);
                break;
            case RefStatus::Infeasible:
                if (eitherVerdict)
                    ASSERT_TRUE(out.status == TvoSolStatPrimInf || out.status == TvoSolStatDualInf)
                        << out.status << "\n"
                        << Describe(lp);
                else
                    ASSERT_EQ(TvoSolStatPrimInf, out.status) << Describe(lp);
                break;
        }
        if (ref.status != RefStatus::Optimal) continue;
        const double optimum = static_cast<double>(ref.obj);
        EXPECT_NEAR(out.objective, optimum, 1e-6 * std::max(1.0, std::fabs(optimum))) << Describe(lp);
        for (int j = 0; j < lp.n; ++j)
            EXPECT_TRUE(Within(out.x[j], lp.colLo[j], lp.colUp[j])) << "x" << j << " = " << out.x[j] << "\n"
                                                                    << Describe(lp);
        for (int i = 0; i < lp.m; ++i) {
            double s = 0;
            for (int j = 0; j < lp.n; ++j) s += lp.a[i][j] * out.x[j];
            EXPECT_TRUE(Within(s, lp.rowLo[i], lp.rowUp[i])) << "row " << i << " = " << s << "\n"
                                                             << Describe(lp);
        }
    }
}

// A random LP around an integral point x0, or with a row that contradicts another. The column
// kinds: lower bounded, upper bounded, negative (x <= 0), boxed, free and (rarely) fixed; the
// rows: >=, <=, ranged, equality and (rarely) free. Costs of either sign, often pointing away from
// the missing bound, so that bounded, unbounded and infeasible problems all occur.
DenseLp RandomLp(std::mt19937& rng) {
    auto draw = [&](int lo, int up) { return std::uniform_int_distribution<int>(lo, up)(rng); };
    const int m = draw(1, 6);
    const int n = draw(1, 7);
    DenseLp lp;
    lp.m = m;
    lp.n = n;
    lp.a.assign(static_cast<std::size_t>(m), std::vector<double>(static_cast<std::size_t>(n), 0.0));
    std::vector<double> x0(static_cast<std::size_t>(n));
    const bool costsToBounds = draw(0, 1) == 0;
    for (int j = 0; j < n; ++j) {
        double x = draw(-3, 3);
        double lo = -kInf, up = kInf;
        double c = draw(-5, 5);
        switch (draw(0, 10)) {
            case 0:
            case 1:
                lo = x - draw(0, 3);
                if (costsToBounds) c = std::fabs(c);
                break;
            case 2:
            case 3:
                up = x + draw(0, 3);
                if (costsToBounds) c = -std::fabs(c);
                break;
            case 4:
            case 5:
                x = -std::fabs(x);
                up = 0;
                if (costsToBounds) c = -std::fabs(c);
                break;
            case 6:
            case 7:
                lo = x - draw(0, 3);
                up = x + draw(0, 3);
                break;
            case 8:
            case 9:
                if (costsToBounds) c = 0;
                break;
            default:
                lo = up = x;
                break;
        }
        x0[static_cast<std::size_t>(j)] = x;
        lp.colLo.push_back(lo);
        lp.colUp.push_back(up);
        lp.c.push_back(c);
    }
    for (int i = 0; i < m; ++i) {
        double s = 0;
        for (int j = 0; j < n; ++j) {
            if (draw(0, 1) == 0) continue;
            const int v = draw(-4, 4);
            lp.a[i][j] = v;
            s += v * x0[static_cast<std::size_t>(j)];
        }
        double lo = -kInf, up = kInf;
        switch (draw(0, 8)) {
            case 0:
            case 1:
                lo = s - draw(0, 3);
                break;
            case 2:
            case 3:
                up = s + draw(0, 3);
                break;
            case 4:
            case 5:
                lo = s - draw(0, 3);
                up = s + draw(0, 3);
                break;
            case 6:
            case 7:
                lo = up = s;
                break;
            default:
                break;
        }
        lp.rowLo.push_back(lo);
        lp.rowUp.push_back(up);
    }
    // The last row turned into one that no point of the first row's range meets.
    if (m > 1 && draw(0, 3) == 0) {
        lp.a[m - 1] = lp.a[0];
        if (lp.rowLo[0] > -kInf) {
            lp.rowLo[m - 1] = -kInf;
            lp.rowUp[m - 1] = lp.rowLo[0] - draw(1, 3);
        } else {
            lp.rowLo[m - 1] = lp.rowUp[0] < kInf ? lp.rowUp[0] + draw(1, 3) : -kInf;
            lp.rowUp[m - 1] = kInf;
        }
    }
    return lp;
}

TEST(PresolveReference, RandomLpsReachTheReferenceAtEveryLevel) {
    std::mt19937 rng(20261227);
    int optimal = 0, infeasible = 0, unbounded = 0;
    const int trials = 1000;
    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE(trial);
        const DenseLp lp = RandomLp(rng);
        const RefStatus status = refsolver::SolveReference(lp).status;
        optimal += status == RefStatus::Optimal;
        infeasible += status == RefStatus::Infeasible;
        unbounded += status == RefStatus::Unbounded;
        ExpectAsTheReference(lp);
        if (::testing::Test::HasFailure()) break;
    }
    if (::testing::Test::HasFailure()) return;
    // The generator reaches every outcome.
    EXPECT_GT(optimal, trials / 10);
    EXPECT_GT(infeasible, trials / 10);
    EXPECT_GT(unbounded, trials / 10);
}

// Small LPs on which presolve once gave a wrong verdict or leaned on a bound it then dropped.
TEST(PresolveReference, LpsThatMisledPresolve) {
    constexpr auto Lp = denselp::Make;
    const struct {
        const char* name;
        DenseLp lp;
    } cases[] = {
        // Its free column, with two rows whose duals are bounded below, once made dual fixing
        // bound a row's dual from both sides at once: "dual infeasible" at an optimum of -355/6.
        {"FreeColumnBetweenBoundedDuals",
         Lp({{0, 0, 0, 0, 0, 0, 0},
             {-2, 0, 3, 0, 0, -4, 0},
             {0, 0, -3, 0, 3, 0, 5},
             {3, 0, 0, 2, 0, 3, 0},
             {-3, -2, 0, -4, 0, 0, 0}},
            {0, 2, -8, -9, 2}, {kInf, kInf, -8, kInf, kInf}, {-4, -3, -3, -5, 5, 3, 0},
            {0, -3, -3, -kInf, -kInf, -3, 0}, {kInf, kInf, kInf, kInf, kInf, kInf, 4})},
        // The cost pass's x0 >= 4 makes row 1 redundant, which a solution with x0 below 1 breaks.
        {"RowRedundantOnlyByTheCostPass",
         Lp({{1, 0, 1}, {1, 1, 0}}, {-kInf, 1}, {5, 50.5}, {0, 1, 0}, {0, 0, 0}, {50, 1, 1})},
        // The cost pass's x0 >= -100 rests on x1 <= 200, which row 1 then seems to imply.
        {"SingletonBoundTheCostPassLeansOn",
         Lp({{1, 0, 1}, {1, 1, 0}}, {-kInf, 1}, {5, 100}, {-1, -2, 0}, {-kInf, 0, 0}, {kInf, 200, 1})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectAsTheReference(c.lp);
    }
    const RefResult r103 = refsolver::SolveReference(cases[0].lp);
    ASSERT_EQ(RefStatus::Optimal, r103.status);
    EXPECT_NEAR(-355.0 / 6.0, static_cast<double>(r103.obj), 1e-9);
    EXPECT_NEAR(-300.0, static_cast<double>(refsolver::SolveReference(cases[2].lp).obj), 1e-9);
}

}  // namespace
}  // namespace tvo
