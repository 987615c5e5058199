// Row dual bounds from row keys and columns, and dual fixing over them: the single tests, the
// dual infeasibility proofs, and round trips on random LPs.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "presolvefixture.h"
#include "presolveroundtrip.h"

namespace tvo {
namespace {

class DualBench : public PresolveProblem {
public:
    void Load(const std::vector<LpItem>& r, const std::vector<LpItem>& c, const Dense& a, bool mip = false,
              const std::vector<TvoVarType>& types = {}) {
        Build(r, c, a);
        for (std::size_t j = 0; j < types.size(); ++j) vars.GetTypesRW()[j] = static_cast<char>(types[j]);
        InternPresolve& p = Make();
        p.isMip_ = mip;
        PublishAsGiven(p);
        work = MakeWorkWithSums();
        used.assign(static_cast<std::size_t>(n), 0);
    }
    void Bounds(bool fromSingletons, bool fromColumns) {
        presolve->CalcDualImpliedBoundsOnY(work->dualLo_, work->dualUp_, work->dualLoSrc_, work->dualUpSrc_,
                                           used.data(), -1, *work, fromSingletons, fromColumns);
    }
    // Sets the dual bounds of row i by hand (a missing side as source -1).
    void SetDual(int i, bool hasLo, double lo, bool hasUp, double up) {
        work->dualLo_[i] = lo;
        work->dualUp_[i] = up;
        work->dualLoSrc_[i] = hasLo ? i : -1;
        work->dualUpSrc_[i] = hasUp ? i : -1;
    }
    int FixVars() {
        int fixed = -1;
        presolve->DualFixingVars(fixed, used.data(), -1, *work, presolve->stats_, false);
        return fixed;
    }
    std::unique_ptr<PresolveWorkWrapper> work;
    std::vector<int> used;
};

const LpItem kRa{TvoBndRa, -1.0, 1.0, 0.0};

TEST(DualBounds, AColumnNeverDerivesABoundFromItsOwn) {
    // Two free columns: -1.25 y0 - 12 y1 = -7 and -0.125 y0 - 24 y1 = 3 with y0 >= 0 (a >= row)
    // hold at y = (7.1579, -0.16228): the problem is dual feasible. The second column's upper
    // bound on y1, read back into its own sums, once gave a lower bound on y1 that crossed it.
    DualBench t;
    t.Load({{TvoBndLo, 2.25, 0.0, 0.0}, {TvoBndFx, 45.0, 45.0, 0.0}},
           {{TvoBndFr, 0.0, 0.0, -7.0}, {TvoBndFr, 0.0, 0.0, 3.0}}, {{-1.25, -0.125}, {-12.0, -24.0}});
    t.Bounds(true, true);
    EXPECT_EQ(t.presolve->status_, TvoSolStatUnk);
    const double y[2] = {163.2 / 22.8, -3.7 / 22.8};
    for (int i = 0; i < 2; ++i) {
        if (t.work->dualLoSrc_[i] != -1) {
            EXPECT_LE(t.work->dualLo_[i], y[i] + 1e-9) << i;
        }
        if (t.work->dualUpSrc_[i] != -1) {
            EXPECT_GE(t.work->dualUp_[i], y[i] - 1e-9) << i;
        }
    }
}

TEST(DualBounds, RowKeysGiveTheSlackBounds) {
    DualBench t;
    t.Load({{TvoBndLo, 0.0, 0.0, 0.0}, {TvoBndUp, 0.0, 0.0, 0.0}, kRa, {TvoBndFx, 1.0, 1.0, 0.0}},
           {{TvoBndRa, 0.0, 1.0, 1.0}}, {{1.0}, {1.0}, {1.0}, {1.0}});
    t.Bounds(true, true);
    EXPECT_EQ(0, t.work->dualLoSrc_[0]);
    EXPECT_EQ(0.0L, t.work->dualLo_[0]);
    EXPECT_EQ(-1, t.work->dualUpSrc_[0]);
    EXPECT_EQ(1, t.work->dualUpSrc_[1]);
    EXPECT_EQ(-1, t.work->dualLoSrc_[1]);
    for (int i = 2; i < 4; ++i) {
        EXPECT_EQ(-1, t.work->dualLoSrc_[i]);
        EXPECT_EQ(-1, t.work->dualUpSrc_[i]);
    }
}

TEST(DualBounds, SingletonColumnsBoundTheirRowsDual) {
    // Row 0 holds a Lo column of cost 3 and entry 2 (upper dual 1.5); row 1 an entry 1e-13; row 2
    // an integer column; all rows ranged.
    DualBench t;
    t.Load({kRa, kRa, kRa}, {{TvoBndLo, 0.0, 0.0, 3.0}, {TvoBndLo, 0.0, 0.0, 3.0}, {TvoBndLo, 0.0, 0.0, 3.0}},
           {{2.0, 0.0, 0.0}, {0.0, 1e-13, 0.0}, {0.0, 0.0, 1.0}}, false,
           {TvoVarTypeCont, TvoVarTypeCont, TvoVarTypeInt});
    t.Bounds(true, false);
    EXPECT_EQ(t.m + 0, t.work->dualUpSrc_[0]);
    EXPECT_DOUBLE_EQ(1.5, static_cast<double>(t.work->dualUp_[0]));
    EXPECT_EQ(-1, t.work->dualLoSrc_[0]);
    EXPECT_EQ(-1, t.work->dualUpSrc_[1]);
    EXPECT_EQ(-1, t.work->dualLoSrc_[1]);
    EXPECT_EQ(-1, t.work->dualUpSrc_[2]);
    EXPECT_EQ(-1, t.work->dualLoSrc_[2]);
    EXPECT_EQ(-1, t.used[0]);
    EXPECT_EQ(0, t.used[1]);
    EXPECT_EQ(0, t.used[2]);
    int row = -1;
    EXPECT_EQ(0, t.presolve->CalcDualImpliedBoundsFromSingleton(1, row, t.work->dualLo_, t.work->dualUp_,
                                                                t.work->dualLoSrc_, t.work->dualUpSrc_, -1,
                                                                *t.work));
    EXPECT_EQ(1, row);
}

TEST(DualBounds, CrossingSingletonBoundsAreDualInfeasible) {
    for (bool mip : {false, true}) {
        DualBench t;
        t.Load({kRa}, {{TvoBndLo, 0.0, 0.0, 2.0}, {TvoBndUp, 0.0, 0.0, 5.0}}, {{1.0, 1.0}}, mip);
        t.Bounds(true, false);
        EXPECT_EQ(mip ? TvoSolStatIntUnBndInf : TvoSolStatDualInf, t.presolve->status_);
    }
}

TEST(DualBounds, OwnBoundIsNeverUsedForTheColumn) {
    DualBench t;
    t.Load({kRa, kRa}, {{TvoBndLo, 0.0, 0.0, 3.0}, {TvoBndRa, 0.0, 1.0, 1.0}}, {{1.0, 1.0}, {0.0, 1.0}});
    t.Bounds(true, false);
    ASSERT_EQ(t.m + 0, t.work->dualUpSrc_[0]);
    const ActivitySums own = t.presolve->CalcDualImpliedSumsOfVar(
        0, t.work->dualLo_, t.work->dualUp_, t.work->dualLoSrc_, t.work->dualUpSrc_, -1, *t.work);
    EXPECT_EQ(1, own.maxInf);
    const ActivitySums other = t.presolve->CalcDualImpliedSumsOfVar(
        1, t.work->dualLo_, t.work->dualUp_, t.work->dualLoSrc_, t.work->dualUpSrc_, -1, *t.work);
    EXPECT_EQ(1, other.maxInf);  // row 1 has no dual bound
    EXPECT_EQ(3.0L, other.maxAct);
}

// Rows with duals y0 >= 0 (Lo), y1 <= 0 (Up) and y2 free (Ra): the rows of the tests below.
const std::vector<LpItem> kSweepRows{{TvoBndLo, 0.0, 0.0, 0.0}, {TvoBndUp, 0.0, 0.0, 0.0}, kRa};
// Columns of the second-round tests: x >= 0 of cost 3, w >= 0 of cost 5.
const LpItem kSecondRoundX{TvoBndLo, 0.0, 0.0, 3.0};
const LpItem kSecondRoundW{TvoBndLo, 0.0, 0.0, 5.0};

// The column sweeps bound y2 from the reduced-cost condition of the columns, whose last entry is
// in row 2.
struct SweepCase {
    const char* name;
    std::vector<LpItem> cols;
    Dense a;
    bool hasLo, hasUp;  // row 2's dual bounds afterwards
    double lo, up;
    int loCol, upCol;  // the columns that gave them
    int status;
};

TEST(DualBounds, ColumnSweepsBoundTheDualsTheirColumnsReach) {
    const LpItem lo{TvoBndLo, 0.0, 0.0, 3.0};
    const SweepCase cases[] = {
        // x >= 0 of cost 3: y0 + y2 <= 3 with y0 >= 0.
        {"Lo column", {lo}, {{1.0}, {0.0}, {1.0}}, false, true, 0.0, 3.0, -1, 0, TvoSolStatUnk},
        // x <= 0 of cost -3: y1 + y2 >= -3 with y1 <= 0.
        {"Up column",
         {{TvoBndUp, 0.0, 0.0, -3.0}},
         {{0.0}, {1.0}, {1.0}},
         true,
         false,
         -3.0,
         0.0,
         0,
         -1,
         TvoSolStatUnk},
        // A singleton of cost 1 caps y0 at 1; the free column: y0 + 2 y2 = 2, so y2 in [0.5, 1].
        {"free column",
         {{TvoBndLo, 0.0, 0.0, 1.0}, {TvoBndFr, 0.0, 0.0, 2.0}},
         {{1.0, 1.0}, {0.0, 0.0}, {0.0, 2.0}},
         true,
         true,
         0.5,
         1.0,
         1,
         1,
         TvoSolStatUnk},
        // y2 <= 3 from x, then z <= 0 of cost 10 needs y1 + y2 >= 10: y1 >= 7 crosses y1 <= 0.
        {"crossing",
         {lo, {TvoBndUp, 0.0, 0.0, 10.0}},
         {{1.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}},
         false,
         true,
         0.0,
         3.0,
         -1,
         0,
         TvoSolStatDualInf},
    };
    for (const SweepCase& c : cases) {
        SCOPED_TRACE(c.name);
        DualBench t;
        t.Load(kSweepRows, c.cols, c.a);
        t.Bounds(true, true);
        EXPECT_EQ(c.status, t.presolve->status_);
        EXPECT_EQ(c.hasLo ? t.m + c.loCol : -1, t.work->dualLoSrc_[2]);
        EXPECT_EQ(c.hasUp ? t.m + c.upCol : -1, t.work->dualUpSrc_[2]);
        if (c.hasLo) {
            EXPECT_NEAR(c.lo, static_cast<double>(t.work->dualLo_[2]), 1e-12);
        }
        if (c.hasUp) {
            EXPECT_NEAR(c.up, static_cast<double>(t.work->dualUp_[2]), 1e-12);
        }
        if (c.status == TvoSolStatUnk) {
            for (int j = 0; j < t.n; ++j) EXPECT_EQ(-1, t.used[static_cast<std::size_t>(j)]) << j;
        }
    }
}

// y0, y1 >= 0; a singleton x >= -3 of cost -3 and entry -2 in row 1 gives y1 >= 1.5; the free
// column z of cost -5: 2 y0 - 4 y1 = -5. Its maximum side gives y0 >= 0.5, which enters its
// minimum; that sum's one infinite term stays y1's missing upper bound, so the minimum side bounds
// nothing in row 0 (read as y0's, it gave y0 <= -3 and a false proof of unboundedness).
TEST(DualBounds, FreeColumnsNewBoundIsNoInfiniteTermOfItsOtherSum) {
    DualBench t;
    t.Load({{TvoBndLo, 0.0, 0.0, 0.0}, {TvoBndLo, 0.0, 0.0, 0.0}},
           {{TvoBndLo, -3.0, 0.0, -3.0}, {TvoBndFr, 0.0, 0.0, -5.0}}, {{0.0, 2.0}, {-2.0, -4.0}});
    t.Bounds(true, true);
    EXPECT_EQ(TvoSolStatUnk, t.presolve->status_);
    EXPECT_EQ(t.m + 1, t.work->dualLoSrc_[0]);
    EXPECT_NEAR(0.5, static_cast<double>(t.work->dualLo_[0]), 1e-12);
    EXPECT_EQ(-1, t.work->dualUpSrc_[0]);
    EXPECT_EQ(t.m + 0, t.work->dualLoSrc_[1]);
    EXPECT_NEAR(1.5, static_cast<double>(t.work->dualLo_[1]), 1e-12);
    EXPECT_EQ(-1, t.work->dualUpSrc_[1]);
}

// Column x with entries 1 in two ranged rows whose duals lie in [-1, 0.25]: the dual activity of x
// lies in [-2, 0.5].
struct FixCase {
    const char* name;
    LpItem col;
    bool mip;
    int fixed;     // columns fixed
    bool atLower;  // where
    int status;    // verdict afterwards
    bool usedForDual;
    bool basicWarm;
    bool rowWithoutDual;
};

TEST(DualFixing, SignOfTheReducedCostFixesOrProvesUnboundedness) {
    const FixCase cases[] = {
        {"Lo, rc >= 0.5", {TvoBndLo, 0.0, 0.0, 1.0}, false, 1, true, TvoSolStatUnk, false, false, false},
        {"Up, rc >= 0.5, LP",
         {TvoBndUp, 0.0, 4.0, 1.0},
         false,
         0,
         true,
         TvoSolStatDualInf,
         false,
         false,
         false},
        {"Up, rc >= 0.5, MIP",
         {TvoBndUp, 0.0, 4.0, 1.0},
         true,
         0,
         true,
         TvoSolStatIntUnBndInf,
         false,
         false,
         false},
        {"Ra, rc >= 0.5", {TvoBndRa, 0.0, 4.0, 1.0}, false, 1, true, TvoSolStatUnk, false, false, false},
        {"Lo, smallest rc 0", {TvoBndLo, 0.0, 0.0, 0.5}, false, 1, true, TvoSolStatUnk, false, false, false},
        {"Ra, smallest rc 0", {TvoBndRa, 0.0, 4.0, 0.5}, false, 0, true, TvoSolStatUnk, false, false, false},
        {"Ra, rc <= -0.5", {TvoBndRa, 0.0, 4.0, -2.5}, false, 1, false, TvoSolStatUnk, false, false, false},
        {"dual-bound source", {TvoBndLo, 0.0, 0.0, 1.0}, false, 0, true, TvoSolStatUnk, true, false, false},
        {"basic, warm start", {TvoBndLo, 0.0, 0.0, 1.0}, false, 0, true, TvoSolStatUnk, false, true, false},
        {"row without dual bound",
         {TvoBndLo, 0.0, 0.0, 1.0},
         false,
         0,
         true,
         TvoSolStatUnk,
         false,
         false,
         true},
    };
    for (const FixCase& c : cases) {
        SCOPED_TRACE(c.name);
        DualBench t;
        t.Load({kRa, kRa}, {c.col}, {{1.0}, {1.0}}, c.mip);
        t.SetDual(0, true, -1.0, true, 0.25);
        t.SetDual(1, true, -1.0, !c.rowWithoutDual, 0.25);
        if (c.usedForDual) t.used[0] = -1;
        if (c.basicWarm) {
            t.presolve->warmStartFull_ = true;
            t.sol.ModifyKx()[0] = TvoStaBa;
        }
        EXPECT_EQ(c.fixed, t.FixVars());
        EXPECT_EQ(c.status, t.presolve->status_);
        ASSERT_EQ(static_cast<std::size_t>(c.fixed), t.presolve->stack_.size());
        if (c.fixed == 1) {
            const PresolveFixVariable& f = *static_cast<PresolveFixVariable*>(t.presolve->stack_[0]);
            EXPECT_EQ(c.atLower, f.atLower);
            EXPECT_EQ(TvoBndFx, t.vars.GetKeys()[0]);
        }
    }
}

// A reduced cost that the objective's scaling took inside the dual tolerance: at scale 1 the
// column sits at its lower bound within the tolerance; at 1e-6 its -4e-9 is -4e-3 of the given
// objective per unit, and the column, without an upper bound, is not fixed.
TEST(DualFixing, ScaledCostsKeepTheToleranceOfTheGivenObjective) {
    for (const double scale : {1.0, 1e-6}) {
        SCOPED_TRACE(scale);
        DualBench t;
        t.Load({kRa, kRa}, {{TvoBndLo, 0.0, 0.0, 0.5 - 4e-9}}, {{1.0}, {1.0}}, true);
        t.presolve->objScale_ = scale;
        t.SetDual(0, true, -1.0, true, 0.25);
        t.SetDual(1, true, -1.0, true, 0.25);
        EXPECT_EQ(scale == 1.0 ? 1 : 0, t.FixVars());
        EXPECT_EQ(TvoSolStatUnk, t.presolve->status_);
    }
}

// Rows as above. Round one finds no column to fix; in round two the sweeps bound y2 <= 3 from x,
// so that w >= 0 of cost 5 over rows 1 and 2 keeps a reduced cost of at least 2 and is fixed at 0.
TEST(DualFixing, SecondRoundFixesWithTheBoundsTheColumnsGive) {
    const LpItem& x = kSecondRoundX;
    const LpItem& w = kSecondRoundW;
    struct Case {
        const char* name;
        std::vector<LpItem> cols;
        Dense a;
        int fixedCol;  // -1 none
    };
    const Case cases[] = {
        {"bound from x", {x, w}, {{1.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}}, 1},
        {"no column bound", {w}, {{0.0}, {1.0}, {1.0}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DualBench t;
        t.Load(kSweepRows, c.cols, c.a);
        InternPresolve& p = *t.presolve;
        const int runs = p.actionCount_[63], vars = p.actionCount_[64], singles = p.actionCount_[65];
        p.DualFixing(*t.work, p.stats_);
        EXPECT_TRUE(p.IsUndecided());
        // Each round runs both passes.
        EXPECT_EQ(runs + 1, p.actionCount_[63]);
        EXPECT_EQ(vars + 2, p.actionCount_[64]);
        EXPECT_EQ(singles + 2, p.actionCount_[65]);
        ASSERT_EQ(c.fixedCol < 0 ? 0u : 1u, p.stack_.size());
        if (c.fixedCol >= 0) {
            EXPECT_TRUE(static_cast<PresolveFixVariable*>(p.stack_[0])->atLower);
            EXPECT_EQ(TvoBndFx, t.vars.GetKeys()[c.fixedCol]);
            EXPECT_EQ(0.0, t.vars.GetUps()[c.fixedCol]);
        }
    }
}

// A run that fixes nothing says so, and a second run on the unchanged problem leaves the dual
// bounds exactly as the first left them and adds the counts that CountDualFixingWithoutFixes adds:
// the round loop replaces such a second run by that call. A run that fixes says it cannot be
// repeated that way.
TEST(DualFixing, ARunThatFixesNothingRepeatsExactly) {
    const LpItem& x = kSecondRoundX;
    const LpItem& w = kSecondRoundW;
    struct Case {
        const char* name;
        std::vector<LpItem> cols;
        Dense a;
        bool fixes;
    };
    const Case cases[] = {
        {"the sweeps bound y2 and w is fixed", {x, w}, {{1.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}}, true},
        {"the sweeps bound y2, nothing to fix", {x}, {{1.0}, {0.0}, {1.0}}, false},
        {"no column bound", {w}, {{0.0}, {1.0}, {1.0}}, false},
    };
    const int kinds[] = {63, 64, 65};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DualBench t;
        t.Load(kSweepRows, c.cols, c.a);
        InternPresolve& p = *t.presolve;
        p.pass_ = 2;
        EXPECT_EQ(!c.fixes, p.DualFixing(*t.work, p.stats_));
        ASSERT_TRUE(p.IsUndecided());
        if (c.fixes) {
            EXPECT_EQ(1u, p.stack_.size());
            continue;
        }
        ASSERT_EQ(0u, p.stack_.size());
        const std::size_t m = static_cast<std::size_t>(t.m);
        const std::vector<long double> lo(t.work->dualLo_, t.work->dualLo_ + m);
        const std::vector<long double> up(t.work->dualUp_, t.work->dualUp_ + m);
        const std::vector<int> loSrc(t.work->dualLoSrc_, t.work->dualLoSrc_ + m);
        const std::vector<int> upSrc(t.work->dualUpSrc_, t.work->dualUpSrc_ + m);
        int before[3], afterRun[3];
        for (int k = 0; k < 3; ++k) before[k] = p.actionCount_[kinds[k]];
        p.pass_ = 3;
        EXPECT_TRUE(p.DualFixing(*t.work, p.stats_));
        EXPECT_EQ(0u, p.stack_.size());
        for (std::size_t i = 0; i < m; ++i) {
            // Bit for bit: the same bounds from the same sources.
            EXPECT_EQ(0, std::memcmp(&lo[i], &t.work->dualLo_[i], 10));
            EXPECT_EQ(0, std::memcmp(&up[i], &t.work->dualUp_[i], 10));
            EXPECT_EQ(loSrc[i], t.work->dualLoSrc_[i]);
            EXPECT_EQ(upSrc[i], t.work->dualUpSrc_[i]);
        }
        for (int k = 0; k < 3; ++k) {
            afterRun[k] = p.actionCount_[kinds[k]];
            EXPECT_EQ(3, p.actionLastRound_[kinds[k]]);
        }
        p.pass_ = 4;
        p.CountDualFixingWithoutFixes();
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(afterRun[k] - before[k], p.actionCount_[kinds[k]] - afterRun[k]);
            EXPECT_EQ(4, p.actionLastRound_[kinds[k]]);
        }
    }
}

void DualFixingStep(InternPresolve& p, PresolveWorkWrapper& w) {
    p.DualFixing(w, p.stats_);
    EXPECT_TRUE(p.IsUndecided());  // every problem here has an optimum
}

// A random LP with singleton columns of one-sided bounds, so that rows get dual bounds.
PlainLp DualLp(std::mt19937& rng, int m, int n) {
    PlainLp lp = RandomLp(rng, m, n);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int i = 0; i < m; ++i) {
        if (u(rng) < 0.4) continue;
        const double a = u(rng) < 0.5 ? -1.0 : 1.0;
        const double c = std::round(u(rng) * 6) / 2 + 0.5;
        lp.cols.push_back(u(rng) < 0.5 ? LpItem{TvoBndLo, 0.0, 0.0, c} : LpItem{TvoBndUp, 0.0, 0.0, -c});
        for (int r = 0; r < m; ++r) lp.a[static_cast<std::size_t>(r)].push_back(r == i ? a : 0.0);
    }
    return lp;
}

TEST(DualFixingRoundTrip, RandomLpsKeepTheirOptimum) {
    const RoundTripTally t = RunRoundTrips(110, 60, 10, DualLp, DualFixingStep);
    EXPECT_GE(t.solved, 20);
    EXPECT_GT(t.records[ActFixVariable], 10);
}

}  // namespace
}  // namespace tvo
