// The CG/MIR generator's record keeping and coefficient clean-up, cut propagation and AddCut, on a real
// tree worker whose bounds and pools the tests read back.
#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <string>
#include <vector>

#include "cuts/cuts.h"
#include "cuts/cutworkerfixture.h"
#include "memmanager/memman.h"
#include "solution/sol.h"
#include "support/testsupport.h"

namespace tvo {
namespace {

// The worker's column bounds (global and local) when made; Changed says which side moved since.
class BoundsSeen {
public:
    // Read returns copies, so start_ keeps the bounds as they were at construction. An object made
    // before a test's SetVar calls would count that setup as a change, which is why the tests
    // build it after the columns are set.
    explicit BoundsSeen(CutWorkerFixture& w) : w_(w), start_(Read(w)) {}
    // Compares with exact inequality and reads the worker afresh on each call, so a bound that
    // moved and came back to the same value counts as unchanged.
    bool Changed(bool global, bool lower, int column) const {
        const std::size_t side = Side(global, lower);
        return Read(w_)[side][static_cast<std::size_t>(column)] !=
               start_[side][static_cast<std::size_t>(column)];
    }
    bool AnyChanged(bool global) const {
        for (int j = 0; j < w_.numVars; ++j)
            if (Changed(global, true, j) || Changed(global, false, j)) return true;
        return false;
    }
    bool AnyChanged() const { return AnyChanged(true) || AnyChanged(false); }

private:
    using Bounds = std::array<std::vector<double>, 4>;
    // Maps a pair to a slot of Bounds: global lower 0, global upper 1, local lower 2, local upper
    // 3. Read and Changed both go through it, so the order is fixed in one place.
    static std::size_t Side(bool global, bool lower) { return (global ? 0 : 2) + (lower ? 0 : 1); }
    // Copies numVars entries from the global and the local column data. The LP's own columns
    // (lpVars) are not part of the snapshot.
    static Bounds Read(CutWorkerFixture& w) {
        Bounds b;
        for (bool global : {true, false}) {
            const RowColData& d = global ? w.globalVars : w.localVars;
            b[Side(global, true)].assign(d.GetLos(), d.GetLos() + w.numVars);
            b[Side(global, false)].assign(d.GetUps(), d.GetUps() + w.numVars);
        }
        return b;
    }
    // Held by reference so that Changed sees the current bounds; the fixture must outlive this
    // object.
    CutWorkerFixture& w_;
    Bounds start_;
};

// Two things are checked in each round: a new generator starts from its defaults, and nothing of
// the previous round, neither memory nor entries, is left over.
TEST(CutsGenerator, DefaultsAndPooledVectorsGoBack) {
    CutWorkerFixture w(3, 40);
    SparseVector<double, false> m0(&w.tools, 3, 0);
    SparseVector<double, false> m1(&w.tools, 3, 0);
    const MemStats& stats = w.tools.GetMem()->GetMemAlloc().GetStats();
    {
        // Made and destroyed once before the count is taken, so that memory which stays in the
        // pools after the first use is already in the baseline and only growth per round shows up.
        CutsCgMirGenerator<double> warmUp(w.worker, m0, m1);
    }
    const auto bytes = stats.GetCurBytes(MemStatTotal);
    for (int round = 0; round < 20; ++round) {
        CutsCgMirGenerator<double> g(w.worker, m0, m1);
        EXPECT_EQ(g.GetIntPrm(0), 506);
        EXPECT_EQ(g.GetIntPrm(1), 506);
        EXPECT_EQ(g.GetIntPrm(2), 1);
        EXPECT_EQ(g.GetIntPrm(4), 1);
        // The position in the array is the parameter number passed to GetDbPrm.
        const double db[9] = {1e-12, 1e-10, 1e4, 1e-16, 1e-4, 1e5, 0.01, 0.99, 1e5};
        for (int i = 0; i < 9; ++i) EXPECT_EQ(g.GetDbPrm(i), db[i]) << i;
        EXPECT_EQ(g.scale, 1);
        for (int k = 0; k < CutsCgMirGeneratorCutSlots; ++k) {
            const auto slot = static_cast<CutsCgMirGeneratorCut>(k);
            EXPECT_EQ(g.GetRet(slot), CutGeneratorRetOk);
            EXPECT_FALSE(g.GetLocal(slot));
            EXPECT_TRUE(g.GetConvOut(slot));
            char key = 0;
            // Starts at values other than the expected ones, so the check on lo fails if GetBounds
            // leaves it unwritten.
            double lo = 1, up = 1;
            g.GetBounds(slot, key, lo, up);
            EXPECT_EQ(key, TvoBndFr);
            EXPECT_EQ(lo, 0);
            EXPECT_EQ(g.GetCut(slot).size_, 0);
        }
        // Leaves an entry behind on purpose. The next round asks for size 0 in every slot, so a
        // vector that went back to the pool uncleared would be noticed there.
        g.GetCut(CutsCgMirGeneratorCutMir).AddIdx(5, 2.0);
    }
    EXPECT_EQ(stats.GetCurBytes(MemStatTotal), bytes) << "a pooled vector was not given back";
}

// One call of SetCoefClean on column 1: the new and the old coefficient, the column's bounds, and
// what must come out. wantUpShift is the change of the right-hand side, which starts at 10.
struct CleanCase {
    const char* name;
    double value, old;
    char varKey;
    double varLo, varUp;
    bool wantReturn;
    bool wantPresent;
    double wantUpShift;
};

// The thresholds passed are 1e-16, 1e-12 and 1e-10. Dropping a*x from a <= row stays valid if the
// side is reduced by the least value of a*x, which needs the lower bound for a > 0 and the upper
// one for a < 0. With a = 5e-13 and x >= 2 the side moves by -1e-12. The call returns true only
// where the needed bound is missing and the coefficient is above the second threshold.
TEST(CutsGenerator, SetCoefCleanThresholds) {
    const std::vector<CleanCase> cases = {
        {"below the first threshold", 5e-17, 1, TvoBndRa, 2, 7, false, false, 0},
        {"below the second, lower bound absorbs", 5e-13, 1, TvoBndRa, 2, 7, false, false, -1e-12},
        {"below the third without upper bound", -5e-11, 1, TvoBndLo, 2, 0, true, false, 0},
        {"below the second without upper bound", -5e-13, 1, TvoBndLo, 2, 0, false, false, 0},
        {"unchanged value", 3, 3, TvoBndRa, 2, 7, false, true, 0},
        {"new value", 4, 3, TvoBndRa, 2, 7, false, true, 0},
    };
    CutWorkerFixture w(1, 4);
    SparseVector<double, false> m0(&w.tools, 1, 0), m1(&w.tools, 1, 0);
    CutsCgMirGenerator<double> g(w.worker, m0, m1);
    for (const CleanCase& c : cases) {
        SCOPED_TRACE(c.name);
        SparseVector<double, false>& v = g.GetCut(CutsCgMirGeneratorCutGmi);
        v.Clear();
        // The vector holds the old coefficient before the call, so the "unchanged value" case
        // finds its entry already right, while the others must replace or remove it.
        v.AddIdx(1, c.old);
        double lo = -DBL_MAX, up = 10;
        const bool r = g.SetCoefClean(v, TvoBndUp, lo, up, 1, c.value, c.old, c.varLo, c.varUp, 1e-16, 1e-12,
                                      1e-10, c.varKey);
        EXPECT_EQ(r, c.wantReturn);
        EXPECT_EQ(v.IsInVec(1), c.wantPresent);
        // Get is compared only for entries that should still be there; for the dropped ones the
        // IsInVec check above says it all.
        if (c.wantPresent) {
            EXPECT_EQ(v.Get(1), c.value);
        }
        // The row has key Up, so its lower side must stay untouched whatever happens to the
        // coefficient.
        EXPECT_EQ(lo, -DBL_MAX);
        EXPECT_NEAR(up, 10 + c.wantUpShift, 1e-15);
    }
}

TEST(CutsGenerator, DropTinyCoefsStopsAtAnUnabsorbedCoefficient) {
    CutWorkerFixture w(1, 4);
    // Column 2 gets an upper bound only, which is what makes its positive coefficient impossible
    // to absorb in the second call.
    w.SetVar(2, TvoVarTypeCont, TvoBndUp, 0, 5);
    SparseVector<double, false> m0(&w.tools, 1, 0), m1(&w.tools, 1, 0);
    CutsCgMirGenerator<double> g(w.worker, m0, m1);
    SparseVector<double, false>& v = g.GetCut(CutsCgMirGeneratorCutMir);
    // The tiny entries sit at both ends of the vector with the real one between them, so the loop
    // must cope with removals while it walks the items.
    v.AddIdx(0, 5e-13);
    v.AddIdx(1, 2);
    v.AddIdx(3, -5e-11);
    EXPECT_EQ(g.DropTinyCoefs(v), CutGeneratorRetOk);
    EXPECT_EQ(v.size_, 1);
    EXPECT_EQ(v.Get(1), 2);
    v.AddIdx(2, 5e-11);  // needs a lower bound that column 2 lacks
    // The entry is removed even though the call reports NoBound, so after this return the vector
    // no longer stands for the row it held before and must not be used as a valid cut.
    EXPECT_EQ(g.DropTinyCoefs(v), CutGeneratorRetNoBound);
    EXPECT_FALSE(v.IsInVec(2));
}

// The row is 2 x0 - x1 + 0.5 x2 <= -0.7 at the point (0.5, 2, 1). Its activity is 1 - 2 + 0.5 =
// -0.5, so it is violated by 0.2.
TEST(CutsGenerator, CalcCutStatsAtTheLpPoint) {
    CutWorkerFixture w(1, 3);
    w.SetVar(0, TvoVarTypeBin, TvoBndRa, 0, 1);
    w.SetVar(1, TvoVarTypeInt, TvoBndRa, 0, 5);
    w.SetValue(0, 0.5);
    w.SetValue(1, 2);
    w.SetValue(2, 1);
    SparseVector<double, false> m0(&w.tools, 1, 0), m1(&w.tools, 1, 0);
    CutsCgMirGenerator<double> g(w.worker, m0, m1);
    SparseVector<double, false>& v = g.GetCut(CutsCgMirGeneratorCutCg);
    v.AddIdx(0, 2);
    v.AddIdx(1, -1);
    v.AddIdx(2, 0.5);
    g.CalcCutStats(CutsCgMirGeneratorCutCg, v, TvoBndUp, 0, -0.7);
    const auto k = CutsCgMirGeneratorCutCg;
    EXPECT_EQ(g.GetDbStat(k, CgMirStatDbMaxCoeff), 2);
    EXPECT_EQ(g.GetDbStat(k, CgMirStatDbMinCoeff), 0.5);
    EXPECT_DOUBLE_EQ(g.GetDbStat(k, CgMirStatDbAvCoeff), 3.5 / 3);
    // The sum of squares, 4 + 1 + 0.25, with no root taken; the relative violation below divides
    // by this same number.
    EXPECT_DOUBLE_EQ(g.GetDbStat(k, CgMirStatDbTwoNorm), 5.25);
    EXPECT_DOUBLE_EQ(g.GetDbStat(k, CgMirStatDbActivity), -0.5);
    EXPECT_DOUBLE_EQ(g.GetDbStat(k, CgMirStatDbAbsViol), 0.2);
    EXPECT_DOUBLE_EQ(g.GetDbStat(k, CgMirStatDbRelViol), 0.2 / 5.25);
    // The fraction is measured from the floor: -0.7 lies 0.3 above -1.
    EXPECT_DOUBLE_EQ(g.GetDbStat(k, CgMirStatDbRhsFrac), 0.3);
    EXPECT_EQ(g.GetIntStat(k, CgMirStatIntNumNz), 3);
    // The binary column counts as integer too, so NumInt is 2 while NumBin is 1.
    EXPECT_EQ(g.GetIntStat(k, CgMirStatIntNumInt), 2);
    EXPECT_EQ(g.GetIntStat(k, CgMirStatIntNumBin), 1);
    EXPECT_EQ(g.GetIntStat(k, CgMirStatIntNumCont), 1);
    EXPECT_EQ(g.GetIntStat(k, CgMirStatIntAPos), 2);
    EXPECT_EQ(g.GetIntStat(k, CgMirStatIntANeg), 1);
    EXPECT_EQ(g.GetIntStat(k, CgMirStatIntAContPos), 1);
    // AInt and ANonInt look at the coefficients, not at the column types: 2 and -1 are integral,
    // 0.5 is not.
    EXPECT_EQ(g.GetIntStat(k, CgMirStatIntAInt), 2);
    EXPECT_EQ(g.GetIntStat(k, CgMirStatIntANonInt), 1);
}

// The counts by sign, type and integrality over rows with every mix: columns 0 binary, 1 integer,
// 2 and 3 continuous, all at 1. A zero entry counts as negative, like any entry not above 0.
TEST(CutsGenerator, CalcCutStatsCountsEveryKindOfEntry) {
    struct Case {
        const char* name;
        std::vector<int> idx;
        std::vector<double> val;
        // NumInt, NumBin, NumCont, APos, ANeg, AContPos, AContNeg, AInt, ANonInt
        std::vector<int> want;
        double maxCoeff, minCoeff, twoNorm;
    };
    // The empty row shows the starting values, 0 for the largest and DBL_MAX for the smallest
    // coefficient. In the last row the zero sits on the integer column, so it raises ANeg but not
    // AContNeg, counts as integral and makes the smallest coefficient 0.
    const std::vector<Case> cases = {
        {"empty", {}, {}, {0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, DBL_MAX, 0},
        {"negative continuous", {2, 3}, {-1.5, -2}, {0, 0, 2, 0, 2, 0, 2, 1, 1}, 2, 1.5, 6.25},
        {"mixed signs", {0, 1, 2, 3}, {1, -3, 0.25, -0.5}, {2, 1, 2, 2, 2, 1, 1, 2, 2}, 3, 0.25, 10.3125},
        {"zero entry", {1, 2}, {0, 4}, {1, 0, 1, 1, 1, 1, 0, 2, 0}, 4, 0, 16},
    };
    // Must keep the order of Case::want, since the two are compared position by position.
    const int items[9] = {CgMirStatIntNumInt,   CgMirStatIntNumBin, CgMirStatIntNumCont,
                          CgMirStatIntAPos,     CgMirStatIntANeg,   CgMirStatIntAContPos,
                          CgMirStatIntAContNeg, CgMirStatIntAInt,   CgMirStatIntANonInt};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CutWorkerFixture w(1, 4);
        w.SetVar(0, TvoVarTypeBin, TvoBndRa, 0, 1);
        w.SetVar(1, TvoVarTypeInt, TvoBndRa, 0, 5);
        for (int j = 0; j < 4; ++j) w.SetValue(j, 1);
        SparseVector<double, false> m0(&w.tools, 1, 0), m1(&w.tools, 1, 0);
        CutsCgMirGenerator<double> g(w.worker, m0, m1);
        SparseVector<double, false>& v = g.GetCut(CutsCgMirGeneratorCutMir);
        double act = 0;
        for (std::size_t p = 0; p < c.idx.size(); ++p) v.AddIdx(c.idx[p], c.val[p]), act += c.val[p];
        const auto k = CutsCgMirGeneratorCutMir;
        // Setting the side to the activity minus 1 makes the violation 1 for every row, also for
        // the empty one, whose activity is 0.
        g.CalcCutStats(k, v, TvoBndUp, 0, act - 1);
        EXPECT_EQ(g.GetIntStat(k, CgMirStatIntNumNz), static_cast<int>(c.idx.size()));
        for (int i = 0; i < 9; ++i) EXPECT_EQ(g.GetIntStat(k, items[i]), c.want[i]) << "item " << items[i];
        EXPECT_EQ(g.GetDbStat(k, CgMirStatDbMaxCoeff), c.maxCoeff);
        EXPECT_EQ(g.GetDbStat(k, CgMirStatDbMinCoeff), c.minCoeff);
        EXPECT_DOUBLE_EQ(g.GetDbStat(k, CgMirStatDbTwoNorm), c.twoNorm);
        EXPECT_NEAR(g.GetDbStat(k, CgMirStatDbActivity), act, 1e-12);
        EXPECT_NEAR(g.GetDbStat(k, CgMirStatDbAbsViol), 1, 1e-12);
    }
}

// Runs the array form on one row with global data.
int PropagateRow(CutWorkerFixture& w, char key, double lo, double up, std::vector<int> idx,
                 std::vector<double> val, bool useLocal = false, bool lpSpace = false) {
    int nz = static_cast<int>(idx.size());
    bool local = false;
    // Starts at -1, a value no count can have, so a call that never writes it cannot pass for "no
    // changes".
    int count = -1;
    PropagateCut(w.worker, key, lo, up, nz, idx.data(), val.data(), useLocal, lpSpace, local, count, w.Tol(),
                 1e-6, 1e-12);
    return count;
}

// With the other column at its lower bound 0, x0 + x1 <= 1 gives each column the upper bound 1 - 0
// = 1, which it already has. An equal bound must not be counted as a tightening.
TEST(CutsPropagate, SetPackingOverBinariesChangesNothing) {
    CutWorkerFixture w(1, 2);
    w.SetVar(0, TvoVarTypeBin, TvoBndRa, 0, 1);
    w.SetVar(1, TvoVarTypeBin, TvoBndRa, 0, 1);
    const BoundsSeen seen(w);
    EXPECT_EQ(PropagateRow(w, TvoBndUp, -DBL_MAX, 1, {0, 1}, {1, 1}), 0);
    EXPECT_FALSE(seen.AnyChanged());
}

// The row is 2 x0 + x1 <= 2 with x1 >= 1. It gives x0 <= (2 - 1) / 2 = 0.5, rounded down to 0
// because x0 is integer, and x1 <= 2 - 0 = 2.
TEST(CutsPropagate, IntegerColumnRoundsDownAndContinuousFollows) {
    CutWorkerFixture w(1, 2);
    w.SetVar(0, TvoVarTypeInt, TvoBndRa, 0, 5);
    w.SetVar(1, TvoVarTypeCont, TvoBndRa, 1, 3);
    const BoundsSeen seen(w);
    EXPECT_EQ(PropagateRow(w, TvoBndUp, -DBL_MAX, 2, {0, 1}, {2, 1}), 2);
    EXPECT_EQ(w.globalVars.GetUps()[0], 0);
    EXPECT_DOUBLE_EQ(w.globalVars.GetUps()[1], 2);
    EXPECT_EQ(w.localVars.GetUps()[0], 0) << "a global change is mirrored locally";
    EXPECT_FALSE(seen.Changed(true, true, 0));
}

TEST(CutsPropagate, CrossingBoundsStopOrMeet) {
    {
        CutWorkerFixture w(1, 2);
        w.SetVar(0, TvoVarTypeCont, TvoBndRa, 0, 5);
        w.SetVar(1, TvoVarTypeCont, TvoBndRa, 0, 10);
        const BoundsSeen seen(w);
        // x0 + x1 >= 18 with x1 <= 10 asks for x0 >= 8, far above its upper bound 5. The count is
        // therefore 1 although no bound moves, so a positive count alone does not prove a change.
        EXPECT_EQ(PropagateRow(w, TvoBndLo, 18, 0, {0, 1}, {1, 1}), 1) << "the crossing entry is counted";
        EXPECT_FALSE(seen.AnyChanged()) << "and nothing is applied";
    }
    {
        CutWorkerFixture w(1, 2);
        w.SetVar(0, TvoVarTypeCont, TvoBndRa, 0, 5);
        w.SetVar(1, TvoVarTypeCont, TvoBndRa, 0, 10);
        // Here x0 must be at least 5 + 50 * Tol(), only just over its upper bound, and the new
        // lower bound is set to exactly 5 instead of crossing. The count may be more than 1, as x1
        // can be tightened as well.
        EXPECT_GE(PropagateRow(w, TvoBndLo, 15 + 50 * w.Tol(), 0, {0, 1}, {1, 1}), 1);
        EXPECT_EQ(w.globalVars.GetLos()[0], 5) << "a small crossing fixes the column at its upper bound";
    }
}

// The row is 0 x0 + x1 <= 3. A bound for x0 would need a division by its zero coefficient, so the
// entry has to be passed over while x1 still gets its bound.
TEST(CutsPropagate, ZeroEntryIsSkipped) {
    CutWorkerFixture w(1, 2);
    w.SetVar(0, TvoVarTypeCont, TvoBndRa, 0, 10);
    w.SetVar(1, TvoVarTypeCont, TvoBndRa, 0, 10);
    const BoundsSeen seen(w);
    EXPECT_EQ(PropagateRow(w, TvoBndUp, -DBL_MAX, 3, {0, 1}, {0, 1}), 1);
    EXPECT_FALSE(seen.Changed(true, false, 0));
    EXPECT_EQ(w.globalVars.GetUps()[1], 3);
}

TEST(CutsPropagate, LpSpaceUpdatesReachProblemColumns) {
    CutWorkerFixture w(1, 2);
    w.BelowRoot();  // at the root a local change also goes global
    // LP column 0 stands for problem column 1 and the other way round, so an update written under
    // the LP index would land on the wrong column and show.
    w.SetLpCols({1, 0});
    w.lpVars.SetUpI(0, 10);
    const BoundsSeen seen(w);
    EXPECT_EQ(PropagateRow(w, TvoBndUp, -DBL_MAX, 2, {0}, {1}, true, true), 1);
    EXPECT_FALSE(seen.AnyChanged(true));
    EXPECT_FALSE(seen.Changed(false, false, 0));
    EXPECT_FALSE(seen.Changed(false, true, 1));
    EXPECT_EQ(w.localVars.GetUps()[1], 2);
}

// The entries are put in with index 1 first and with a zero coefficient for index 0. Both must be
// there afterwards in the same order, so the caller can go on using the cut. Only x1 <= 4 counts
// as a change.
TEST(CutsPropagate, SparseFormRefillsTheCut) {
    CutWorkerFixture w(1, 2);
    SparseVector<double, false> cut(&w.tools, 2, 1);
    cut.AddIdx(1, 1);
    cut.AddIdx(0, 0);
    char key = TvoBndUp;
    double lo = -DBL_MAX, up = 4;
    int count = 0;
    PropagateCut(w.worker, cut, key, lo, up, false, w.Tol(), 1e-6, 1e-12, false, count);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(cut.size_, 2);
    EXPECT_EQ(cut.items_[0].idx, 1);
    EXPECT_EQ(cut.items_[1].idx, 0);
}

// A worker of integer columns on [0, 10] whose pool keeps coefficients as given.
struct AddCutWorker {
    explicit AddCutWorker(int vars) : w(1, vars) {
        // Without this the pool could rescale what it stores, and the tests could not compare the
        // stored coefficients with those AddCut itself produced.
        w.pool.SetScaleCuts(false);
        for (int j = 0; j < vars; ++j) w.SetVar(j, TvoVarTypeInt, TvoBndRa, 0, 10);
    }
    CutWorkerFixture w;
};

// 0.5 x0 + 1.5 x1 <= 2.2 times two is x0 + 3 x1 <= 4.4, rounded down to 4. 3 x0 + 6 x1 >= 4
// divided by three is x0 + 2 x1 >= 4/3, rounded up to 2. Rounding the side needs integral
// coefficients on integer columns only, so the row with a continuous column stays as given, as
// does the one that would need a multiplier of 1000.
TEST(CutsAddCut, CutsAreScaledAndRounded) {
    struct Case {
        const char* name;
        std::vector<char> types;
        char key;
        double lo, up;
        std::vector<double> val;
        double wantLo, wantUp;
        std::vector<double> wantVal;
    };
    const char I = TvoVarTypeInt, C = TvoVarTypeCont;
    const std::vector<Case> cases = {
        {"multiplier two", {I, I}, TvoBndUp, -DBL_MAX, 2.2, {0.5, 1.5}, -DBL_MAX, 4, {1, 3}},
        {"gcd three", {I, I}, TvoBndLo, 4, 0, {3, 6}, 2, 0, {1, 2}},
        {"continuous column", {I, C}, TvoBndUp, -DBL_MAX, 17.5, {2, 4}, -DBL_MAX, 17.5, {2, 4}},
        {"multiplier too large", {I, I}, TvoBndUp, -DBL_MAX, 305, {30, 0.001}, -DBL_MAX, 305, {30, 0.001}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddCutWorker a(2);
        for (int j = 0; j < 2; ++j) a.w.SetVar(j, c.types[j], TvoBndRa, 0, 10);
        std::vector<int> idx = {0, 1};
        std::vector<double> val = c.val;
        int tightened = -1;
        EXPECT_EQ(AddCut(a.w.worker, CutMethodMir, c.key, 2, idx.data(), val.data(), c.lo, c.up, false, false,
                         tightened),
                  2);
        const auto cuts = a.w.Cuts(a.w.pool);
        ASSERT_EQ(cuts.size(), 1u);
        EXPECT_EQ(cuts[0].key, c.key);
        // Only the sides that the key makes use of are compared; the other one carries no meaning
        // for the row.
        if (c.key != TvoBndUp) {
            EXPECT_DOUBLE_EQ(cuts[0].lo, c.wantLo);
        }
        if (c.key != TvoBndLo) {
            EXPECT_DOUBLE_EQ(cuts[0].up, c.wantUp);
        }
        ASSERT_EQ(cuts[0].val.size(), 2u);
        // The pool may hold the entries in another order, so the expected value is looked up by
        // column and not by position.
        for (int p = 0; p < 2; ++p) EXPECT_DOUBLE_EQ(cuts[0].val[p], c.wantVal[cuts[0].idx[p]]);
        ASSERT_EQ(a.w.Appended().size(), 1u);
        EXPECT_EQ(a.w.Appended()[0].valid, TreeWorkerCutMethodValidGlobal);
    }
}

// Null arrays are allowed with a length of 0. The return value 0 means nothing was added, and
// tightened is still written, from -1 to 0.
TEST(CutsAddCut, EmptyCutDoesNothing) {
    AddCutWorker a(2);
    int tightened = -1;
    EXPECT_EQ(
        AddCut(a.w.worker, CutMethodMir, TvoBndUp, 0, nullptr, nullptr, -DBL_MAX, 1, false, false, tightened),
        0);
    EXPECT_EQ(tightened, 0);
    EXPECT_TRUE(a.w.Appended().empty());
}

// 2 x1 <= 7 gives x1 <= 3.5, rounded down to 3 for the integer column. The return value 1 stands
// for a cut turned into a bound, where a pooled cut gives 2, and no row may reach a pool.
TEST(CutsAddCut, SingleColumnBecomesAnUpperBoundOnly) {
    AddCutWorker a(2);
    a.w.BelowRoot();  // the propagation's local change stays local, the bound path makes it global
    std::vector<int> idx = {1};
    std::vector<double> val = {2};
    int tightened = -1;
    const BoundsSeen seen(a.w);
    EXPECT_EQ(AddCut(a.w.worker, CutMethodMir, TvoBndUp, 1, idx.data(), val.data(), -DBL_MAX, 7, true, false,
                     tightened),
              1);
    EXPECT_TRUE(a.w.Appended().empty());
    EXPECT_EQ(a.w.localVars.GetUps()[1], 3);
    EXPECT_EQ(a.w.globalVars.GetUps()[1], 3);
    EXPECT_FALSE(seen.Changed(true, true, 1));
    EXPECT_FALSE(seen.Changed(false, true, 1));
}

// x0 + x1 <= 4 on [0, 10] gives both columns the upper bound 4, hence two tightenings. The worker
// has to be below the root, as a local change made at the root would also go global.
TEST(CutsAddCut, LocalCutGoesToTheLocalPoolAndChangesNoGlobalBound) {
    AddCutWorker a(2);
    a.w.BelowRoot();
    std::vector<int> idx = {0, 1};
    std::vector<double> val = {1, 1};
    int tightened = -1;
    const BoundsSeen seen(a.w);
    EXPECT_EQ(AddCut(a.w.worker, CutMethodMir, TvoBndUp, 2, idx.data(), val.data(), -DBL_MAX, 4, true, true,
                     tightened),
              2);
    ASSERT_EQ(a.w.Appended().size(), 1u);
    EXPECT_EQ(a.w.Appended()[0].valid, TreeWorkerCutMethodValidLocal);
    EXPECT_EQ(a.w.LocalPool().GetNumCuts(), 1);
    EXPECT_EQ(tightened, 2);
    EXPECT_FALSE(seen.AnyChanged(true));
}

// The same row as in the "multiplier two" case, so AddCut does have something to scale; the
// caller's vector must keep 0.5 and 1.5 all the same.
TEST(CutsAddCut, SparseFormLeavesTheVectorAlone) {
    AddCutWorker a(2);
    SparseVector<double, false> cut(&a.w.tools, 2, 1);
    cut.AddIdx(0, 0.5);
    cut.AddIdx(1, 1.5);
    int tightened = -1;
    EXPECT_EQ(AddCut(a.w.worker, CutMethodMir, cut, TvoBndUp, false, false, -DBL_MAX, 2.2, tightened), 2);
    EXPECT_EQ(cut.Get(0), 0.5);
    EXPECT_EQ(cut.Get(1), 1.5);
}

// With a debug solution set, a cut that cuts it off is reported with its family before it moves
// a bound; a local cut is held to it only on the solution's path.
struct DebugSolWorker : AddCutWorker {
    DebugSolWorker() : AddCutWorker(2), debug(&w.tools) {
        // The solution's arrays must have the worker's size before the values are written and
        // before the worker gets the pointer.
        debug.ExpandCons(w.numCons);
        debug.ExpandVars(w.numVars);
        debug.ModifyXx()[0] = 2;
        debug.ModifyXx()[1] = 1;
        w.worker.SetDebugSol(&debug);
        // The log is handed over as the raw handle and cast back in the callback, so its address
        // must stay valid as long as the callback is set.
        w.tools.SetCallbackW([](TvoStream, const wchar_t* text,
                                void* handle) { static_cast<std::wstring*>(handle)->append(text); },
                             &log);
    }
    // The worker and the tools belong to the base class and outlive debug and log. Both pointers
    // are taken back here, in the destructor's body, which runs before the members are destroyed.
    ~DebugSolWorker() {
        w.worker.SetDebugSol(nullptr);
        w.tools.SetCallbackW(nullptr, nullptr);
    }
    Sol<double> debug;
    std::wstring log;
};

TEST(CutsAddCut, CutOffTheDebugSolutionIsNamedBeforeItMovesABound) {
    // x0 + x1 <= 2 against the debug point (2, 1): its propagation alone (both columns <= 2)
    // would keep the point.
    std::vector<int> idx = {0, 1};
    std::vector<double> val = {1, 1};
    {
        DebugSolWorker d;
        const BoundsSeen seen(d.w);
        int tightened = -1;
        EXPECT_EQ(test::ExcCodeOf([&] {
                      AddCut(d.w.worker, CutMethodMir, TvoBndUp, 2, idx.data(), val.data(), -DBL_MAX, 2,
                             false, false, tightened);
                  }),
                  TvoRetPosBug);
        EXPECT_NE(d.log.find(L"Cut is violating debug solution : MIR cut with 2 terms"), std::wstring::npos)
            << d.log;
        // Shows the order of the steps: the check against the debug solution comes before the
        // propagation, so the exception leaves the worker's bounds as they were.
        EXPECT_FALSE(seen.AnyChanged());
    }
    {
        // Below the root, off the solution's path: a local cut may cut it off.
        DebugSolWorker d;
        d.w.BelowRoot();
        int tightened = -1;
        // Returns 2, as for any cut that reaches a pool, and throws nothing, though the row is the
        // one refused above.
        EXPECT_EQ(AddCut(d.w.worker, CutMethodMir, TvoBndUp, 2, idx.data(), val.data(), -DBL_MAX, 2, true,
                         true, tightened),
                  2);
    }
}

TEST(CutsGenerator, PropagatedCutOffTheDebugSolutionIsNamedByItsFamily) {
    struct Case {
        CutMethod family;
        CutsCgMirGeneratorCut slot;
        const wchar_t* name;
    };
    // The reported name depends on the family and the slot together: the Gomory family has one
    // name for the MIR slot and another for the StCg slot.
    for (const Case& c : {Case{CutMethodGomory, CutsCgMirGeneratorCutMir, L"Gomory cut"},
                          Case{CutMethodGomory, CutsCgMirGeneratorCutStCg, L"Gomory fractional cut"},
                          Case{CutMethodMir, CutsCgMirGeneratorCutCg, L"MIR cut"}}) {
        DebugSolWorker d;
        SparseVector<double, false> m0(&d.w.tools, 1, 0), m1(&d.w.tools, 1, 0);
        CutsCgMirGenerator<double> g(d.w.worker, m0, m1);
        g.family = c.family;
        // No separation runs in this test, so the state Propagate reads, namely the return code,
        // the local flag, the entries and the sides, is filled in by hand.
        g.ret[c.slot] = CutGeneratorRetOk;
        g.local[c.slot] = false;
        SparseVector<double, false>& cut = g.GetCut(c.slot);
        cut.AddIdx(0, 1);
        cut.AddIdx(1, 1);
        // Must be the record of the same slot as the vector filled above. A new record has the key
        // TvoBndFr, so without the key and side set here the row would not be x0 + x1 <= 2, which
        // the debug point (2, 1) breaks with 3.
        CutsCgMirGenerator<double>::CutRecord& rec = c.slot == CutsCgMirGeneratorCutMir  ? g.cutMir
                                                     : c.slot == CutsCgMirGeneratorCutCg ? g.cutCg
                                                                                         : g.cutStCg;
        rec.key = TvoBndUp;
        rec.up = 2;
        const BoundsSeen seen(d.w);
        int tightened = 0;
        EXPECT_EQ(test::ExcCodeOf([&] { g.Propagate(c.slot, tightened); }), TvoRetPosBug) << c.name;
        EXPECT_NE(d.log.find(std::wstring(c.name) + L" with 2 terms"), std::wstring::npos) << d.log;
        EXPECT_FALSE(seen.AnyChanged()) << c.name;
    }
}

}  // namespace
}  // namespace tvo
