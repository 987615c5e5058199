// The cut round frame (gate, cut cap, statistics, timer, generator slots) and the implied bound,
// coefficient, zero-half, two-MIR and clique rounds on a real tree worker.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <vector>

#include "cuts/coeff.h"
#include "cuts/cutround.h"
#include "cuts/cutworkerfixture.h"
#include "cuts/implied.h"
#include "support/testsupport.h"

namespace tvo {
namespace {

using RoundFn = CutRet (*)(TreeWorker&, int, int, int, int&, int&);

// Pairs a round with a printable name, so that SCOPED_TRACE can tell which one failed inside a
// loop over all of them.
struct NamedRound {
    const char* name;
    RoundFn fn;
};

// The order is part of the contract: EmptyRoundsProduceNothing picks TwoMir, Cliq and ZeroHalf by
// the positions 2, 3 and 4. Insert a new round at the end, or adjust those indices.
const std::vector<NamedRound>& AllRounds() {
    static const std::vector<NamedRound> rounds = {
        {"Coeff", Coeff}, {"Implied", Implied}, {"TwoMir", TwoMir}, {"Cliq", Cliq}, {"ZeroHalf", ZeroHalf}};
    return rounds;
}

// Scans the integer and double statistics of the families 0 to 12 and stops at the first nonzero
// entry. The extents 13, 15 and 3 are literals, so a family or statistic added beyond them would
// go unchecked here. The family count 13 is repeated in GeneratorSlotsPerWorker.
bool StatsAllZero(const CutWorkerFixture& w) {
    for (int f = 0; f < 13; ++f) {
        for (int k = 0; k < 15; ++k)
            if (w.worker.CutStatGetInt(static_cast<CutMethod>(f), k) != 0) return false;
        for (int k = 0; k < 3; ++k)
            if (w.CutStatDb(static_cast<CutMethod>(f), k) != 0) return false;
    }
    return true;
}

// The third argument of a round is the effort. All five rounds run on the same worker, so a trace
// left by one would also show up in the checks after the next.
TEST(CutRoundFrame, EffortZeroLeavesEverythingAlone) {
    CutWorkerFixture w(1, 2);
    for (const NamedRound& r : AllRounds()) {
        SCOPED_TRACE(r.name);
        // Nonzero start values reveal both a round that adds to the counters and one that resets
        // them; with 0 a reset would pass unnoticed.
        int cuts = 7, bounds = 9;
        EXPECT_EQ(r.fn(w.worker, 0, 0, 100, cuts, bounds), CutRetNone);
        EXPECT_EQ(cuts, 7);
        EXPECT_EQ(bounds, 9);
        EXPECT_FALSE(w.CutTimerStarted());
        EXPECT_FALSE(w.CutTimerClosed());
        EXPECT_TRUE(StatsAllZero(w));
    }
}

TEST(CutRoundFrame, RootCapFromFractionalCount) {
    CutWorkerFixture w(1, 2);
    // The expected caps agree with the larger of the given cap and a fifth of the fractional
    // count, rounded down: 29 / 5 = 5 leaves the cap at 5, while 30 / 5 = 6 raises it.
    for (int frac = 0; frac <= 30; ++frac) {
        w.SetStatInt(CutWorkerStatNumFrac, frac);
        EXPECT_EQ(CutRoundCap(w.worker, CutMethodGomory, 5), frac < 30 ? 5 : 6) << frac;
    }
    // Same pattern with a given cap of 50: 300 / 5 = 60 wins over it, whereas 200 / 5 = 40 does
    // not and 50 stays.
    w.SetStatInt(CutWorkerStatNumFrac, 300);
    EXPECT_EQ(CutRoundCap(w.worker, CutMethodImpliedBnd, 50), 60);
    w.SetStatInt(CutWorkerStatNumFrac, 200);
    EXPECT_EQ(CutRoundCap(w.worker, CutMethodImpliedBnd, 50), 50);
    w.SetStatInt(CutWorkerStatNumFrac, 100000);
    EXPECT_EQ(CutRoundCap(w.worker, CutMethodImpliedBnd, 50), 500) << "capped by the family's maximum";
    // The fractional count is still 100000 here, yet below the root the cap comes out at 10, under
    // the 50 passed in: the count raises the cap at the root only.
    w.BelowRoot();
    EXPECT_EQ(CutRoundCap(w.worker, CutMethodImpliedBnd, 50), 10);
}

TEST(CutRoundFrame, UnsuccessfulRoundOffTheRootOrAtLowEffort) {
    struct Case {
        const char* name;
        bool root;
        int effort;
    };
    // Each case breaks just one of the two conditions: the first has enough effort but is off the
    // root, the second is at the root with effort 2. Either one alone must make the round
    // unsuccessful.
    for (const Case& c : {Case{"below the root", false, 5}, Case{"minimum effort", true, 2}}) {
        for (CutMethod m : {CutMethodImpliedBnd, CutMethodTightCoeff}) {
            SCOPED_TRACE(c.name);
            CutWorkerFixture w(1, 2);
            if (!c.root) w.BelowRoot(17);
            // An entry the rebuilt fractional list has not: the worker's node LP has no basis.
            w.fracVars.push_back(w.numCons);
            // A nonzero objective lets the check of CutStatDbLastObj tell a recorded value from an
            // untouched statistic.
            w.SetStatDb(CutWorkerStatLpObj, 3.5);
            int cuts = 0, bounds = 0;
            const RoundFn fn = m == CutMethodImpliedBnd ? Implied : Coeff;
            // The second argument is the pass number. It must come back as CutStatIntLastPass, and
            // 4 differs from the initial 0.
            EXPECT_EQ(fn(w.worker, 4, c.effort, 100, cuts, bounds), CutRetNone);
            EXPECT_TRUE(w.CutTimerStarted());
            EXPECT_TRUE(w.CutTimerClosed());
            EXPECT_TRUE(w.fracVars.empty()) << "the fractional list is rebuilt";
            // An unsuccessful round still counts as a round, for the node and in total, and as
            // skipped in both skip counters. A change that returns early without these updates
            // would let the round gate see too few rounds.
            EXPECT_EQ(w.worker.CutStatGetInt(m, CutStatIntRoundsNode), 1);
            EXPECT_EQ(w.worker.CutStatGetInt(m, CutStatIntRounds), 1);
            EXPECT_EQ(w.worker.CutStatGetInt(m, CutStatIntSkipped), 1);
            EXPECT_EQ(w.worker.CutStatGetInt(m, CutStatIntSkippedTotal), 1);
            EXPECT_EQ(w.worker.CutStatGetInt(m, CutStatIntLastPass), 4);
            EXPECT_EQ(w.CutStatDb(m, CutStatDbLastObj), 3.5);
            EXPECT_EQ(w.Slot(m), nullptr) << "no generator below effort 4 or off the root";
        }
    }
}

// The first worker tests the round counter of one family, the second the switch for all cuts. The
// timer serves as the witness of whether a round got past the gate.
TEST(CutRoundFrame, GateOfRoundsAndSwitches) {
    CutWorkerFixture w(1, 2);
    int cuts = 0, bounds = 0;
    w.BelowRoot();
    // The gate compares strictly: with a maximum of 0, a count of 1 stops the family (1 > 0),
    // while a count of 0 lets it run (0 > 0 fails).
    w.SetCutPrmInt(CutMethodImpliedBnd, CutPrmIntMaxRoundsNode, 0);
    w.worker.CutStatSetInt(CutMethodImpliedBnd, CutStatIntRoundsNode, 1);
    EXPECT_EQ(Implied(w.worker, 0, 5, 100, cuts, bounds), CutRetNone);
    EXPECT_FALSE(w.CutTimerStarted()) << "a family whose node maximum is 0 is done after one round";
    w.worker.CutStatSetInt(CutMethodImpliedBnd, CutStatIntRoundsNode, 0);
    Implied(w.worker, 0, 5, 100, cuts, bounds);
    EXPECT_TRUE(w.CutTimerStarted()) << "the count must exceed the maximum to stop the family";

    // A fresh worker is needed, since the timer of the first one has already started and its
    // statistics are no longer zero.
    CutWorkerFixture off(1, 2);
    off.IntPrm(TvoPrmIntMipCuts) = 0;
    for (const NamedRound& r : AllRounds()) EXPECT_EQ(r.fn(off.worker, 0, 5, 100, cuts, bounds), CutRetNone);
    EXPECT_FALSE(off.CutTimerStarted());
    EXPECT_TRUE(StatsAllZero(off));
}

TEST(CutRoundFrame, EmptyRoundsProduceNothing) {
    CutWorkerFixture w(1, 2);
    // Implied and Coeff are left out because they record a round and a skip even when they find
    // nothing, as UnsuccessfulRoundOffTheRootOrAtLowEffort shows, which would break the all-zero
    // check below.
    for (const NamedRound& r : {AllRounds()[2], AllRounds()[3], AllRounds()[4]}) {
        SCOPED_TRACE(r.name);
        int cuts = 3, bounds = 4;
        EXPECT_EQ(r.fn(w.worker, 0, 10, 100, cuts, bounds), CutRetNone);
        EXPECT_EQ(cuts, 3);
        EXPECT_EQ(bounds, 4);
    }
    EXPECT_TRUE(StatsAllZero(w));
    EXPECT_TRUE(w.CutTimerStarted()) << "only the clique round runs the cut timer";
    EXPECT_TRUE(w.CutTimerClosed());
    EXPECT_TRUE(w.Appended().empty());
}

// At the root with effort 5 the two rounds fill their slots, in contrast to the low-effort and
// below-root cases. Each worker must own its object, so the slots of a and b may not share a
// pointer.
TEST(CutRoundFrame, GeneratorSlotsPerWorker) {
    CutWorkerFixture a(1, 2), b(1, 2);
    int cuts = 0, bounds = 0;
    Implied(a.worker, 0, 5, 100, cuts, bounds);
    Coeff(a.worker, 0, 5, 100, cuts, bounds);
    Implied(b.worker, 0, 5, 100, cuts, bounds);
    ASSERT_NE(a.Slot(CutMethodImpliedBnd), nullptr);
    ASSERT_NE(a.Slot(CutMethodTightCoeff), nullptr);
    ASSERT_NE(b.Slot(CutMethodImpliedBnd), nullptr);
    EXPECT_NE(a.Slot(CutMethodImpliedBnd), b.Slot(CutMethodImpliedBnd));
    void* first = a.Slot(CutMethodImpliedBnd);
    Implied(a.worker, 1, 5, 100, cuts, bounds);
    EXPECT_EQ(a.Slot(CutMethodImpliedBnd), first) << "the object serves every later round";
    // A round may create the generator of its own family only; the slots of the other families
    // must stay null.
    for (int f = 0; f < 13; ++f)
        if (f != CutMethodImpliedBnd && f != CutMethodTightCoeff) {
            EXPECT_EQ(a.Slot(f), nullptr) << f;
        }
}

// A worker with binaries 0 .. k-1 and integer targets k .. 2k-1 on [0, up], and one free row per
// binary; the fractional ones are basic in the node LP.
struct ImpliedWorker {
    ImpliedWorker(int k, double up) : w(k, 2 * k) {
        w.pool.SetScaleCuts(false);
        for (int j = 0; j < k; ++j) {
            w.SetVar(j, TvoVarTypeBin, TvoBndRa, 0, 1);
            w.SetVar(k + j, TvoVarTypeInt, TvoBndRa, 0, up);
        }
    }
    // x_b = 1 implies x_j <= v.
    void OneForcesAtMost(int b, int j, double v, double up) {
        // Logic indices count the rows first, so column j is numCons + j. The second argument
        // picks the implied side: 1 here for an upper bound, 0 in the contradiction test for a
        // lower one. A failing ASSERT_TRUE leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(w.logics.AddImplicationUp(w.numCons + b, 1, w.numCons + j, TvoVarTypeInt, TvoBndRa, 0, up,
                                              v, true, nullptr));
    }
    // Marks the column basic as well as listing it, because the round rebuilds the fractional list
    // and an entry without a basic column is lost. SetBasicColumns gets every column gathered so
    // far, by plain column index, whereas fracVars takes the index shifted by numCons.
    void Fractional(int b) {
        basic.push_back(b);
        w.SetBasicColumns(basic);
        w.fracVars.push_back(w.numCons + b);
    }
    CutWorkerFixture w;
    std::vector<int> basic;
};

TEST(CutsImpliedRound, ThresholdLetsTheLimitThroughAndPropagatesTheRest) {
    ImpliedWorker iw(5, 10);
    CutWorkerFixture& w = iw.w;
    const double viol[5] = {0.9, 0.7, 0.5, 0.3, 0.1};
    for (int b = 0; b < 5; ++b) {
        iw.OneForcesAtMost(b, 5 + b, 0, 10);
        iw.Fractional(b);
        w.SetValue(b, 0.5);
        w.SetValue(5 + b, 5 + viol[b]);  // 10 x_b + x_j <= 10 violated by viol[b]
    }
    int cuts = 0, bounds = 0;
    // The limit is 3, but four cuts come out: the candidates violated by 0.9, 0.7, 0.5 and 0.3
    // pass, and the one violated by 0.1 does not. Expecting exactly 3 would be wrong.
    EXPECT_EQ(Implied(w.worker, 0, 5, 3, cuts, bounds), CutRetCuts);
    EXPECT_EQ(cuts, 4);
    ASSERT_EQ(w.Appended().size(), 4u);
    for (const auto& a : w.Appended()) {
        EXPECT_EQ(a.method, CutMethodImpliedBnd);
        // The family's default works on local data; at the root, where the round runs, the
        // worker keeps such a cut in the whole tree.
        EXPECT_EQ(a.valid, TreeWorkerCutMethodValidGlobal);
    }
    // Marks the columns seen in the cuts, so the check doesn't depend on the order in which they
    // were stored. The targets 5 to 8 identify the four cuts, since each target occurs in one
    // implication.
    std::vector<bool> cutOn(10, false);
    for (const auto& c : w.Cuts(w.pool)) {
        ASSERT_EQ(c.idx.size(), 2u);
        for (int j : c.idx) cutOn[j] = true;
    }
    EXPECT_TRUE(cutOn[5] && cutOn[6] && cutOn[7] && cutOn[8]);
    EXPECT_FALSE(cutOn[9]) << "the least violated candidate is only propagated";
    EXPECT_EQ(w.worker.CutStatGetInt(CutMethodImpliedBnd, CutStatIntFound), 4);
    EXPECT_EQ(w.worker.CutStatGetInt(CutMethodImpliedBnd, CutStatIntSkipped), 0);
}

TEST(CutsImpliedRound, ContradictionEndsTheCallBeforeTheSecondPass) {
    ImpliedWorker iw(2, 4);
    CutWorkerFixture& w = iw.w;
    // x_0 = 1 forces x_2 >= 5 above its upper bound 4; x_1 = 1 gives a violated cut on x_3.
    ASSERT_TRUE(w.logics.AddImplicationUp(w.numCons + 0, 0, w.numCons + 2, TvoVarTypeInt, TvoBndRa, 0, 10, 5,
                                          true, nullptr));
    iw.OneForcesAtMost(1, 3, 0, 4);
    iw.Fractional(0);
    iw.Fractional(1);
    w.SetValue(0, 0.5);
    w.SetValue(1, 0.5);
    // The second implication reads 4 x_1 + x_3 <= 4, and the point gives 2 + 3.5 = 5.5. It would
    // be a valid reason for a cut, so finding none shows that the contradiction on x_0 ended the
    // call first.
    w.SetValue(3, 3.5);
    // The generator is called directly instead of through Implied, so that its own return code can
    // be checked.
    CutsImplied gen(w.tools, w.worker);
    int cuts = 0, bounds = 0;
    EXPECT_EQ(
        gen.CenerateCuts(w.logics, w.numCons, w.numVars, w.globalCons, w.globalVars, w.nodeLp, w.fracVars,
                         w.fracValues, cuts, bounds, 50, false, TreeWorkerCutMethodValidGlobal),
        CutRetAbort);
    EXPECT_EQ(cuts, 0);
    EXPECT_TRUE(w.Appended().empty());
}

TEST(CutsImpliedRound, BinaryCoefficientOutsideTheWindowIsNeverACut) {
    struct Case {
        const char* name;
        double up;        // the target's upper bound
        double v;         // x_0 = 1 forces x_1 <= v: (up - v) x_0 + x_1 <= up
        double target;    // x_1 at the LP point (x_0 at 0.5), violating the inequality
        bool propagates;  // the candidate's propagation rounds x_1's upper bound down
    };
    // Both points violate their inequality, so only the coefficient can be the reason for refusal.
    // The first gives 1e7 * 0.5 + 6e6 = 1.1e7 > 1e7, the second 0.01 * 0.5 + 10.01 = 10.015 >
    // 10.01.
    for (const Case& c :
         {Case{"coefficient 1e7", 1e7, 0, 6e6, false}, Case{"coefficient 0.01", 10.01, 10, 10.01, true}}) {
        SCOPED_TRACE(c.name);
        ImpliedWorker iw(1, c.up);
        CutWorkerFixture& w = iw.w;
        iw.OneForcesAtMost(0, 1, c.v, c.up);
        iw.Fractional(0);
        w.SetValue(0, 0.5);
        w.SetValue(1, c.target);
        int cuts = 0, bounds = 0;
        Implied(w.worker, 0, 5, 100, cuts, bounds);
        EXPECT_EQ(cuts, 0);
        EXPECT_TRUE(w.Appended().empty());
        // The integer target's bound 10.01 can be rounded down to 10, which counts as a bound
        // change; 1e7 is already integral and leaves nothing to tighten.
        EXPECT_EQ(bounds > 0, c.propagates) << "the candidate is only propagated";
    }
}

TEST(CutsImpliedRound, RowTargetGivesASlackCut) {
    // Row 0: x_1 + x_2 in [0, 2]; x_0 = 1 forces the row activity to at most 1:
    // x_1 + x_2 + (2 - 1) x_0 <= 2.
    CutWorkerFixture w(1, 3);
    w.pool.SetScaleCuts(false);
    w.SetVar(0, TvoVarTypeBin, TvoBndRa, 0, 1);
    w.SetVar(1, TvoVarTypeBin, TvoBndRa, 0, 1);
    w.SetVar(2, TvoVarTypeBin, TvoBndRa, 0, 1);
    w.SetCons(0, TvoBndRa, 0, 2, {1, 2}, {1, 1});
    w.BuildMatrices();
    bool flag = false;
    // An index below numCons names a row: target 0 is row 0, and index 1 is column x_0.
    ASSERT_TRUE(w.logics.AddImplicationUp(1, 1, 0, TvoVarTypeCont, TvoBndRa, 0, 2, 1, true, &flag));
    w.SetBasicColumns({0});
    // The point violates the expected cut: 1 + 0.8 + 1 * 0.8 = 2.6 > 2, while the row itself holds
    // with activity 1.8.
    w.SetValue(0, 0.8);
    w.SetValue(1, 1);
    w.SetValue(2, 0.8);
    int cuts = 0, bounds = 0;
    Implied(w.worker, 0, 5, 100, cuts, bounds);
    ASSERT_EQ(w.Appended().size(), 1u);
    EXPECT_EQ(w.Appended()[0].method, CutMethodImpliedSlackBnd);
    const auto c = w.Cuts(w.pool);
    ASSERT_EQ(c.size(), 1u);
    // The row activity is written out in its columns, so the cut has x_1, x_2 and the binary x_0
    // rather than a slack.
    EXPECT_EQ(c[0].idx.size(), 3u);
    EXPECT_DOUBLE_EQ(c[0].up, 2);
}

// A worker with the one row c . x <= rhs over columns of the given types on [0, 1].
struct CoeffWorker {
    CoeffWorker(std::vector<double> c, double rhs, std::vector<double> x) : w(1, static_cast<int>(c.size())) {
        w.pool.SetScaleCuts(false);
        const int n = static_cast<int>(c.size());
        std::vector<int> idx;
        for (int j = 0; j < n; ++j) {
            w.SetVar(j, TvoVarTypeBin, TvoBndRa, 0, 1);
            w.SetValue(j, x[j]);
            idx.push_back(j);
        }
        w.SetCons(0, TvoBndUp, -DBL_MAX, rhs, idx, c);
        w.BuildMatrices();
    }
    // Runs one pass at the root with effort 5 and returns the number of cuts added; the count of
    // bound changes is dropped.
    int Run() {
        int cuts = 0, bounds = 0;
        Coeff(w.worker, 0, 5, 100, cuts, bounds);
        return cuts;
    }
    CutWorkerFixture w;
};

TEST(CutsCoeffRound, StrengthenedSideIsAddedWhenViolated) {
    // Without x3 the row reaches at most 2, which is 1.5 below its side. Taking 1.5 off both the
    // coefficient 3 and the side 3.5 gives x1 + x2 + 1.5 x3 <= 2. The point yields 2.25 there,
    // although it satisfies the original row with 3 <= 3.5.
    CoeffWorker cw({1, 1, 3}, 3.5, {1, 0.5, 0.5});
    EXPECT_EQ(cw.Run(), 1);
    ASSERT_EQ(cw.w.Appended().size(), 1u);
    EXPECT_EQ(cw.w.Appended()[0].method, CutMethodTightCoeff);
    EXPECT_EQ(cw.w.Appended()[0].valid, TreeWorkerCutMethodValidGlobal)
        << "local cuts of the root hold everywhere";
    const auto c = cw.w.Cuts(cw.w.pool);
    ASSERT_EQ(c.size(), 1u);
    const double want[3] = {1, 1, 1.5};
    // Dividing by the side makes the comparison independent of a common scale factor, and looking
    // up want by column index makes it independent of the entry order.
    for (std::size_t p = 0; p < c[0].idx.size(); ++p)
        EXPECT_NEAR(c[0].val[p] / c[0].up, want[c[0].idx[p]] / 2, 1e-12) << "x1 + x2 + 1.5 x3 <= 2";
    EXPECT_EQ(cw.w.worker.CutStatGetInt(CutMethodTightCoeff, CutStatIntFound), 1);
}

TEST(CutsCoeffRound, SidesThatStayAlone) {
    struct Case {
        const char* name;
        std::vector<double> c;
        double rhs;
        std::vector<double> x;
        int fixedColumn;     // -1: none; else key Fx at 1
        int unboundedAbove;  // -1: none; else continuous with key Lo
    };
    // Each case blocks the strengthening or the cut in its own way. In the third, the other column
    // reaches at most 1, so the side has 1 - 1e-5 to spare and the coefficient 1 would shrink to
    // 1e-5.
    const std::vector<Case> cases = {
        {"not violated by the LP point", {1, 1, 3}, 3.5, {0, 0, 0}, -1, -1},
        {"a column lacks its upper bound", {1, 1, 3}, 3.5, {1, 0.5, 0.5}, -1, 0},
        {"reduced coefficient would be 1e-5", {1, 1}, 2 - 1e-5, {1, 1}, -1, -1},
        {"fixed integer column keeps its coefficient", {3, 1}, 2.5, {1, 0.8}, 0, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CoeffWorker cw(k.c, k.rhs, k.x);
        // These overrides replace the binary [0, 1] setting from the constructor and must come
        // before Run.
        if (k.fixedColumn >= 0) cw.w.SetVar(k.fixedColumn, TvoVarTypeInt, TvoBndFx, 1, 1);
        if (k.unboundedAbove >= 0) cw.w.SetVar(k.unboundedAbove, TvoVarTypeCont, TvoBndLo, 0, 0);
        EXPECT_EQ(cw.Run(), 0);
        EXPECT_TRUE(cw.w.Appended().empty());
    }
    // Control for the last case: with x_0 free the side becomes 1.5 x_0 + x_1 <= 1, and the point
    // gives 1.5 + 0.8 = 2.3. So it is the fixing that prevents the cut above.
    CoeffWorker notFixed({3, 1}, 2.5, {1, 0.8});
    EXPECT_EQ(notFixed.Run(), 1) << "the same side without the fixed column is strengthened";
}

}  // namespace
}  // namespace tvo
