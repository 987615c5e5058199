// A branching decision never excludes an optimal integer point: on small random pure-binary
// problems a tree worker solves its root node LP and the decision's strong-branching trials (an
// integral trial solution becoming the incumbent), and every fixing, closed node and raised
// bound is held against enumeration.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

#include "branchselect/branchworkerfixture.h"

namespace tvo {
namespace {

struct BinaryMip {
    int m = 0;
    int n = 0;
    std::vector<std::vector<double>> a;  // rows a x <= b
    std::vector<double> b;
    std::vector<double> c;  // minimise c x
};

BinaryMip RandomBinaryMip(std::mt19937& gen) {
    BinaryMip p;
    // At most 12 binaries means at most 4096 points, so OptimalPoints can enumerate each instance
    // outright.
    p.n = 4 + static_cast<int>(gen() % 9);  // 4 .. 12
    p.m = 2 + static_cast<int>(gen() % 3);
    std::uniform_int_distribution<int> coef(0, 6);
    for (int i = 0; i < p.m; ++i) {
        std::vector<double> row(static_cast<std::size_t>(p.n));
        double sum = 0;
        for (double& v : row) sum += v = coef(gen);
        p.a.push_back(row);
        // The coefficients are integers, so a 0/1 point has an integer activity, and the added 0.5
        // keeps each such point at least half a unit from the row's limit. With a row sum of 20
        // and a draw of 50 the limit is 10.5: activity 10 fits and 11 does not, whatever the
        // tolerance.
        p.b.push_back(std::floor(sum * (0.3 + 0.4 * (gen() % 100) / 100.0)) + 0.5);
    }
    // Nine of the twelve possible costs are negative, so minimising pushes variables towards 1 and
    // against the rows.
    std::uniform_int_distribution<int> obj(-9, 2);
    for (int j = 0; j < p.n; ++j) p.c.push_back(obj(gen));
    return p;
}

// The optimal points by enumeration, and their objective.
std::vector<std::vector<double>> OptimalPoints(const BinaryMip& p, double* best) {
    std::vector<std::vector<double>> points;
    *best = DBL_MAX;
    for (unsigned mask = 0; mask < (1u << p.n); ++mask) {
        std::vector<double> x(static_cast<std::size_t>(p.n));
        double obj = 0;
        // Bit j of the mask is variable j; the inner assignment stores it in x for the row check
        // below while its cost is added.
        for (int j = 0; j < p.n; ++j) obj += p.c[j] * (x[j] = (mask >> j) & 1u);
        bool feasible = true;
        for (int i = 0; i < p.m && feasible; ++i) {
            double act = 0;
            for (int j = 0; j < p.n; ++j) act += p.a[i][j] * x[j];
            feasible = act <= p.b[i] + 1e-9;
        }
        if (!feasible || obj > *best + 1e-9) continue;
        // A strictly better point drops the former ties, while an equal one joins them, so the
        // result holds every optimum and not just the first.
        if (obj < *best - 1e-9) points.clear();
        *best = std::min(*best, obj);
        points.push_back(x);
    }
    return points;
}

bool Contains(const BranchWorkerData& d, const std::vector<double>& x) {
    for (int j = 0; j < d.n; ++j)
        if (x[j] < d.vars.GetLos()[j] - 1e-9 || x[j] > d.vars.GetUps()[j] + 1e-9) return false;
    return true;
}

TEST(BranchValidityTest, DecisionsKeepTheOptimalIntegerPoints) {
    std::mt19937 gen(20261218);
    int decided = 0;
    int strongBranched = 0;  // decisions that solved strong-branching trials
    for (int instance = 0; instance < 120; ++instance) {
        const BinaryMip p = RandomBinaryMip(gen);
        double best = DBL_MAX;
        const std::vector<std::vector<double>> optima = OptimalPoints(p, &best);
        if (optima.empty()) continue;

        std::vector<LpItem> rows;
        for (int i = 0; i < p.m; ++i) rows.push_back(LpItem{TvoBndUp, 0, p.b[i], 0});
        std::vector<BranchColumn> cols = BinaryColumns(p.n);
        for (int j = 0; j < p.n; ++j) cols[static_cast<std::size_t>(j)].obj = p.c[j];
        BranchWorkerData d(rows, cols, p.a, 5 + instance);
        d.SolveTrialsForReal();
        TvoVector<double> fractions(d.fracWidths.get_allocator());
        if (!d.SolveNodeLp(fractions) || d.fracVars.size() < 2) continue;

        double spare1 = 0;
        int spare2 = 0;
        int numInfeasible = 0;
        int numCutOff = 0;
        long long sbIters = 0;
        const BranchRet r = d.branch->DoBranch(0, d.fracVars, fractions, d.fracWidths, d.fracScores, spare1,
                                               spare2, numInfeasible, numCutOff, sbIters, false, false, 0, 0);
        ++decided;
        if (d.worker.StatGetInt(TreeWorkerStatItemIntStrongCalls, false) > 0) ++strongBranched;
        SCOPED_TRACE(instance);
        // Closing the node is right only once the optimum is in hand. With a best of -20, an
        // incumbent of -20 permits a cutoff, but at -18 the same answer would lose the optimum and
        // fails the test.
        const bool optimumKnown = d.Incumbent() <= best + 1e-6;
        EXPECT_TRUE(optimumKnown || (r != BranchRetInfeasible && r != BranchRetCutOff)) << r;
        EXPECT_LE(d.node->GetLPBound(), best + 1e-6);
        // A node reported as solved has no children to examine, so just the return value and the
        // node bound are checked for it.
        if (r == BranchRetSolved) continue;
        for (const std::vector<double>& x : optima) {
            // A point may leave the node once an equally good one is the incumbent.
            EXPECT_TRUE(Contains(d, x) || optimumKnown);
            if (r != BranchRetBranched || d.branch->GetNumBranchVars() != 2) continue;
            const BranchVar& down = d.branch->GetBranchVar(0);
            const BranchVar& upChild = d.branch->GetBranchVar(1);
            // Branching items number the rows first and then the columns, so taking off m gives
            // the index into x.
            const int j = down.GetVar() - d.m;
            const BranchVar& holder = x[j] <= down.GetNewUp() ? down : upChild;
            // The two children must leave no gap that holds an optimum: with the down child ending
            // at 0 and the up child starting at 1, both binary values are covered. The bound of
            // the child that keeps the point may not exceed its objective.
            EXPECT_TRUE(x[j] <= down.GetNewUp() || x[j] >= upChild.GetNewLo());
            EXPECT_LE(holder.GetChildBound(), best + 1e-6);
        }
    }
    // Instances with too few fractional variables are skipped above, so these floors stop the test
    // from passing with hardly any decisions checked.
    EXPECT_GE(decided, 30);
    EXPECT_GE(strongBranched, 30);
}

}  // namespace
}  // namespace tvo
