// The RENS variable filter: the windows of phase 1 (integral and fractional LP values, unbounded
// columns, a coarse step, a window that misses the implied range), the fixing loop's stop and the
// acceptance of a node LP without free columns.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "heuristic/heurworker.h"
#include "heuristic/rens.h"
#include "solution/sol.h"

namespace tvo {
namespace {

constexpr double kTol = 1e-6;

TEST(RensFilter, FractionalWindows) {
    struct Case {
        const char* name;
        double v;
        bool hasLo;
        double lo;
        bool hasUp;
        double up;
        double il;
        double iu;
        double step;
        bool taken;
        double windowLo;
        double windowUp;
    };
    const Case cases[] = {
        {"bounded", 7.4, true, 0, true, 100, 0, 100, 1, true, 7, 17},
        {"unbounded", 57.3, false, 0, false, 0, -DBL_MAX, DBL_MAX, 1, true, 52, 63},
        {"near the lower bound", 1.5, true, 0, true, 100, 0, 100, 1, true, 1, 11},
        {"coarse step", 7.4, true, 0, true, 100, 0, 100, 3, true, 7, 18},
        {"coarse step near the upper bound", 96.4, true, 0, true, 100, 0, 100, 3, true, 87, 99},
        {"misses the implied range", 7.4, true, 0, true, 100, 20, 30, 1, false, 0, 0},
        {"misses with a coarse step", 7.4, true, 0, true, 100, 30, 40, 3, false, 0, 0},
    };
    for (const Case& c : cases) {
        double lo = 0.0;
        double up = 0.0;
        const bool taken =
            RensFractionalWindow(c.v, c.hasLo, c.lo, c.hasUp, c.up, c.il, c.iu, c.step, kTol, kTol, lo, up);
        EXPECT_EQ(taken, c.taken) << c.name;
        if (!c.taken) continue;
        EXPECT_EQ(lo, c.windowLo) << c.name;
        EXPECT_EQ(up, c.windowUp) << c.name;
    }
}

// The node-LP column of problem column j.
int LpColumn(TreeWorker& w, int j) {
    return w.GetLpInvPermVars()[static_cast<std::size_t>(j)];
}

// An integer in [0, 100] at LP value 7, whose row implies nothing tighter, gets the window [6, 8];
// one at 7.4 gets [7, 17].
TEST(RensFilter, AnIntegralValueGetsTheStepWindow) {
    PairedProblem p({{0, 100, 1, TvoVarTypeInt}, {0, 100, 1, TvoVarTypeInt}});
    HeurWorker r(p);
    TreeWorker& w = *r.w;
    const int c0 = LpColumn(w, 0);
    const int c1 = LpColumn(w, 1);
    ASSERT_LT(c0, w.GetNumVarsLp());
    ASSERT_LT(c1, w.GetNumVarsLp());
    w.GetLpSol().ModifyXx()[c0] = 7.0;
    w.GetLpSol().ModifyXx()[c1] = 7.4;
    HeuristicRens rens(w);
    SubMipVectors v(w.GetTools());
    v.FillNodeLp(w);
    rens.Filter(v);
    EXPECT_EQ(v.varKeys[static_cast<std::size_t>(c0)], TvoBndRa);
    EXPECT_EQ(v.varLos[static_cast<std::size_t>(c0)], 6.0);
    EXPECT_EQ(v.varUps[static_cast<std::size_t>(c0)], 8.0);
    EXPECT_EQ(v.varLos[static_cast<std::size_t>(c1)], 7.0);
    EXPECT_EQ(v.varUps[static_cast<std::size_t>(c1)], 17.0);
}

// Thirty binaries at integral LP values: BB = 20, so fixing stops with 10 free.
TEST(RensFilter, FixingStopsAtTenFreeBinaries) {
    PairedProblem p(std::vector<HeurCol>(30, HeurCol{0, 1, 1, TvoVarTypeBin}));
    HeurWorker r(p);
    TreeWorker& w = *r.w;
    for (int j = 0; j < 30; ++j) w.GetLpSol().ModifyXx()[LpColumn(w, j)] = j % 3 == 0 ? 1.0 : 0.0;
    HeuristicRens rens(w);
    SubMipVectors v(w.GetTools());
    v.FillNodeLp(w);
    EXPECT_TRUE(rens.Filter(v));
    int freeBin = 0;
    for (int j = 0; j < 30; ++j) {
        const auto at = static_cast<std::size_t>(LpColumn(w, j));
        if (v.varKeys[at] != TvoBndFx) {
            ++freeBin;
        } else {
            // Fixed where the LP point is.
            EXPECT_EQ(v.varLos[at], w.GetLpSol().GetXx()[at]) << j;
        }
    }
    EXPECT_EQ(freeBin, 10);
}

TEST(RensFilter, ANodeLpWithoutFreeColumnsIsAccepted) {
    HeurProblem p({{TvoBndRa, -1000, 1000}}, {{2, 2, 1, TvoVarTypeInt}, {1, 1, 1, TvoVarTypeBin}}, {{1, 1}},
                  0);
    for (int j = 0; j < p.n; ++j) p.vars.GetKeysRW()[j] = TvoBndFx;
    HeurWorker r(p);
    TreeWorker& w = *r.w;
    HeuristicRens rens(w);
    SubMipVectors v(w.GetTools());
    v.FillNodeLp(w);
    EXPECT_TRUE(rens.Filter(v));
}

}  // namespace
}  // namespace tvo
