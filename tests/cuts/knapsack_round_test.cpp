// The knapsack cover round on the test worker: rows read as knapsacks (substitutions,
// complementation, fixings, infeasibility), the gate, the hand-over of cuts and their validity
// at every 0-1 point of random knapsack rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "cuts/cutround.h"
#include "cuts/cutworkerfixture.h"
#include "cuts/knapsack.h"

namespace tvo {
namespace {

// A separator over the global view of the worker, with row and work vectors.
struct ConstructFixture {
    // The worker gets one row and vars columns. Marks start at 0 (not complemented) and each x at
    // 0.5, which counts as fractional unless a test overwrites it.
    explicit ConstructFixture(int vars) : w(1, vars), marks(vars, 0), x(vars, 0.5) {}
    // Runs the construction of the row; knap holds the result.
    bool Run(const std::vector<int>& idx, const std::vector<double>& val, char sense, double& rhs) {
        // Each run builds a fresh separator, so infeasible, boundsChanged and numBoundChanges
        // start clean and describe this row alone.
        sep.emplace(w.tools, &w.worker, w.numVars);
        sep->SetView(false);
        KnapsackCover::Vec row(&w.tools, w.numVars, 1), mixed(&w.tools, w.numVars, 1);
        for (size_t p = 0; p < idx.size(); ++p) row.AddIdx(idx[p], val[p]);
        knap.emplace(&w.tools, w.numVars, 1);
        double rhsMixed = 0;
        // rhs is passed by reference: it goes in as the side of the row and comes back as the
        // knapsack capacity. Marks and x are changed in place for complemented columns and are not
        // restored here, which lets the tests inspect them.
        return sep->ConstructKnapsack(row, sense, rhs, rhsMixed, marks.data(), x.data(), *knap, mixed);
    }
    double Weight(int j) const { return knap->Get(j); }
    // Declared before sep and knap because both are built on its tools. Members are destroyed in
    // reverse order, so the worker outlives them.
    CutWorkerFixture w;
    std::vector<int> marks;
    std::vector<double> x;
    std::optional<KnapsackCover> sep;
    std::optional<KnapsackCover::Vec> knap;
};

// Sense 0 is a >= row. x0 + x1 + x2 >= 1 negates to -x0 - x1 - x2 <= -1, and replacing each x by 1
// - x' gives x0' + x1' + x2' <= -1 + 3 = 2. The LP values follow the columns, so 0.3 becomes 0.7.
TEST(KnapsackConstruct, CoveringRowIsComplemented) {
    ConstructFixture f(3);
    f.x = {0.3, 0.4, 0.5};
    for (int j = 0; j < 3; ++j) f.w.SetVar(j, TvoVarTypeBin, TvoBndRa, 0, 1);
    double rhs = 1;
    ASSERT_TRUE(f.Run({0, 1, 2}, {1, 1, 1}, 0, rhs));
    EXPECT_EQ(rhs, 2);
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(f.Weight(j), 1);
        EXPECT_EQ(f.marks[j], 1);
    }
    EXPECT_DOUBLE_EQ(f.x[0], 0.7);
    EXPECT_DOUBLE_EQ(f.x[2], 0.5);
}

// A knapsack holds binaries only, so a continuous column has to be replaced by a bound. In 3 x0 +
// 2 x1 + 4 s <= 5 the smallest value of 4 s counts: with s >= 0 it is 0 and the capacity stays 5.
// A free s has no such bound, so the whole row is refused.
TEST(KnapsackConstruct, ContinuousColumnTakesItsBoundOrRejectsTheRow) {
    for (const char key : {TvoBndLo, TvoBndFr}) {
        ConstructFixture f(3);
        f.w.SetVar(0, TvoVarTypeBin, TvoBndRa, 0, 1);
        f.w.SetVar(1, TvoVarTypeBin, TvoBndRa, 0, 1);
        f.w.SetVar(2, TvoVarTypeCont, key, 0, DBL_MAX);
        double rhs = 5;
        const bool built = f.Run({0, 1, 2}, {3, 2, 4}, 1, rhs);
        ASSERT_EQ(built, key == TvoBndLo);
        // After a refusal there is no knapsack to inspect, so the free case ends here.
        if (!built) continue;
        EXPECT_EQ(rhs, 5);
        EXPECT_EQ(f.knap->size_, 2);
        EXPECT_EQ(f.Weight(0), 3);
        EXPECT_EQ(f.Weight(1), 2);
    }
}

TEST(KnapsackConstruct, VariableUpperBoundSubstitutesItsBinary) {
    // 2 x0 + 3 x1 - 4 s <= 0 with s <= 2 z: z gets -8, complemented to 8 with capacity 8.
    ConstructFixture f(4);
    for (int j : {0, 1, 3}) f.w.SetVar(j, TvoVarTypeBin, TvoBndRa, 0, 1);
    f.w.SetVar(2, TvoVarTypeCont, TvoBndRa, 0, 2);
    // Variable bounds number the columns after the rows, hence the numCons offset on both s and z.
    // The last two arguments are the coefficient and the constant in s <= 2 z + 0.
    ASSERT_TRUE(f.w.logics.AddVariableBound(f.w.numCons + 2, true, f.w.numCons + 3, 2, 0));
    double rhs = 0;
    ASSERT_TRUE(f.Run({0, 1, 2}, {2, 3, -4}, 1, rhs));
    // Putting s = 2 z into -4 s gives -8 z, and z = 1 - z' turns this into 8 z' - 8. Moving the
    // constant over raises the capacity from 0 to 8.
    EXPECT_EQ(rhs, 8);
    EXPECT_EQ(f.Weight(0), 2);
    EXPECT_EQ(f.Weight(1), 3);
    EXPECT_EQ(f.Weight(3), 8);
    EXPECT_EQ(f.marks[3], 1);
    // Positive weights are left as they are: only the column with a negative weight is
    // complemented.
    EXPECT_EQ(f.marks[0] + f.marks[1], 0);
}

TEST(KnapsackConstruct, VariableBoundOnAFixedBinaryTakesItsFixedValue) {
    // 2 x0 + 3 x1 - 4 s <= 0 with s <= 2 z and z fixed at 1 after the node LP put it at 0.25:
    // s may reach 2, so the capacity is 8 and nothing is fixed. At the LP's 0.25 it would be 2,
    // and x1 (weight 3) would be fixed at 0 though x0 = x1 = 1, s = 2 satisfies the row.
    ConstructFixture f(4);
    for (int j : {0, 1}) f.w.SetVar(j, TvoVarTypeBin, TvoBndRa, 0, 1);
    f.w.SetVar(2, TvoVarTypeCont, TvoBndRa, 0, 2);
    f.w.SetVar(3, TvoVarTypeBin, TvoBndFx, 1, 1);
    // The LP value deliberately disagrees with the bounds, so a construction that reads the value
    // instead of the fixed bound gives a different capacity.
    f.w.SetValue(3, 0.25);
    ASSERT_TRUE(f.w.logics.AddVariableBound(f.w.numCons + 2, true, f.w.numCons + 3, 2, 0));
    double rhs = 0;
    ASSERT_TRUE(f.Run({0, 1, 2}, {2, 3, -4}, 1, rhs));
    EXPECT_EQ(rhs, 8);
    EXPECT_FALSE(f.sep->boundsChanged);
    // The fixed z enters the capacity as a constant and is not an item, so only x0 and x1 remain.
    EXPECT_EQ(f.knap->size_, 2);
    EXPECT_EQ(f.w.globalVars.GetUps()[1], 1);
}

// In the second case -7 x0 + 2 x1 + 2 x2 <= -2 becomes 7 x0' + 2 x1 + 2 x2 <= 5. The weight 7 does
// not fit, so x0' = 0, which means x0 = 1 and a raised lower bound. The last case repeats the
// first row without a fractional value and expects no fixing, so that check has to come before the
// fixing step.
TEST(KnapsackConstruct, HeavyBinariesAreFixedAndNegativeCapacityIsInfeasible) {
    struct Case {
        const char* name;
        std::vector<double> val;
        double rhs;
        std::vector<double> x;
        bool fixed, infeasible;
        bool lower;  // the fixing raises the lower bound (a complemented column)
    } cases[] = {
        {"heavy item fixed at 0", {7, 2, 2}, 5, {0.5, 0.5, 0.5}, true, false, false},
        {"heavy complemented item fixed at 1", {-7, 2, 2}, -2, {0.5, 0.5, 0.5}, true, false, true},
        {"negative capacity", {2, 2, 2}, -1, {0.5, 0.5, 0.5}, false, true, false},
        {"no fractional binary", {7, 2, 2}, 5, {0, 1, 0}, false, false, false},
    };
    for (const Case& c : cases) {
        ConstructFixture f(3);
        f.x = c.x;
        for (int j = 0; j < 3; ++j) f.w.SetVar(j, TvoVarTypeBin, TvoBndRa, 0, 1);
        double rhs = c.rhs;
        // No case leaves a knapsack to separate. After a fixing, the remaining weights 2 + 2 = 4
        // fit into capacity 5, so no cover exists.
        EXPECT_FALSE(f.Run({0, 1, 2}, c.val, 1, rhs)) << c.name;
        EXPECT_EQ(f.sep->infeasible, c.infeasible) << c.name;
        EXPECT_EQ(f.sep->boundsChanged, c.fixed) << c.name;
        EXPECT_EQ(f.sep->numBoundChanges, c.fixed ? 1 : 0) << c.name;
        if (!c.fixed) continue;
        const double want = c.lower ? 1.0 : 0.0;
        // The fixed column is column 0 in both fixing cases. The separator works on the global
        // view, yet the fixing must reach the local bounds as well, or the current node would keep
        // a wider domain than the global one.
        EXPECT_EQ(c.lower ? f.w.globalVars.GetLos()[0] : f.w.globalVars.GetUps()[0], want) << c.name;
        EXPECT_EQ(c.lower ? f.w.localVars.GetLos()[0] : f.w.localVars.GetUps()[0], want) << c.name;
    }
}

// A worker with one knapsack row over binaries and the LP values x.
void KnapsackRow(CutWorkerFixture& w, int row, char key, double lo, double up, const std::vector<double>& val,
                 const std::vector<int>& cols) {
    // SetCons takes the columns before the values, the reverse of this helper's own parameter
    // order.
    w.SetCons(row, key, lo, up, cols, val);
}

void Binaries(CutWorkerFixture& w, const std::vector<double>& x) {
    for (int j = 0; j < static_cast<int>(x.size()); ++j) {
        w.SetVar(j, TvoVarTypeBin, TvoBndRa, 0, 1);
        w.SetValue(j, x[j]);
    }
}

// Row 0 of the first block is 5 x0 + 4 x1 + 3 x2 <= 8. Items 0 and 1 weigh 9 and form a cover, and
// x0 + x1 <= 1 is violated by the LP values 0.9 + 0.8 = 1.7, so an ungated round has a cut to
// find.
TEST(KnapsackRound, GateAndResults) {
    int cuts = 0, bounds = 0;
    {
        CutWorkerFixture w(1, 3);
        Binaries(w, {0.9, 0.8, 0.5});
        KnapsackRow(w, 0, TvoBndUp, -DBL_MAX, 8, {5, 4, 3}, {0, 1, 2});
        w.BuildMatrices();
        w.IntPrm(TvoPrmIntMipKnapsackCoverCuts) = 0;
        EXPECT_EQ(KnapSack(w.worker, 0, 5, 100, cuts, bounds), CutRetNone);
        w.IntPrm(TvoPrmIntMipKnapsackCoverCuts) = 4;
        // The general cut parameter at 0 closes the gate even though the knapsack parameter is now
        // 4.
        w.IntPrm(TvoPrmIntMipCuts) = 0;
        EXPECT_EQ(KnapSack(w.worker, 0, 5, 100, cuts, bounds), CutRetNone);
        // A gated call must return before it touches the timer or the pool.
        EXPECT_FALSE(w.CutTimerStarted());
        EXPECT_TRUE(w.Appended().empty());

        w.IntPrm(TvoPrmIntMipCuts) = 1;
        // With the LP space switched off the round uses the global view, which is why the cuts
        // below are expected to be globally valid.
        w.SetCutPrmInt(CutMethodKnapsackCover, CutPrmIntLpSpace, 0);
        ASSERT_EQ(KnapSack(w.worker, 3, 5, 100, cuts, bounds), CutRetCuts);
        EXPECT_GT(cuts, 0);
        EXPECT_EQ(bounds, 0);
        EXPECT_TRUE(w.CutTimerStarted());
        EXPECT_TRUE(w.CutTimerClosed());
        // The two gated calls above are not counted as rounds. The last pass is the 3 handed in as
        // the second argument.
        EXPECT_EQ(w.worker.CutStatGetInt(CutMethodKnapsackCover, CutStatIntRounds), 1);
        EXPECT_EQ(w.worker.CutStatGetInt(CutMethodKnapsackCover, CutStatIntLastPass), 3);
        for (const auto& a : w.Appended()) EXPECT_EQ(a.valid, TreeWorkerCutMethodValidGlobal);
    }
    {
        // Only a fixing: 7 x0 + 2 x1 + 2 x2 <= 5.
        CutWorkerFixture w(1, 3);
        Binaries(w, {0.5, 0.5, 0.5});
        KnapsackRow(w, 0, TvoBndUp, -DBL_MAX, 5, {7, 2, 2}, {0, 1, 2});
        w.BuildMatrices();
        // The round adds to the caller's counters instead of resetting them: starting from 2, the
        // one fixing gives 3.
        cuts = 0, bounds = 2;
        EXPECT_EQ(KnapSack(w.worker, 0, 5, 100, cuts, bounds), CutRetBounds);
        EXPECT_EQ(bounds, 3);
        EXPECT_EQ(w.globalVars.GetUps()[0], 0);
    }
    {
        // A row proving infeasibility next to a row that gives a cut: nothing is handed over.
        CutWorkerFixture w(2, 3);
        Binaries(w, {0.9, 0.8, 0.5});
        KnapsackRow(w, 0, TvoBndUp, -DBL_MAX, 8, {5, 4, 3}, {0, 1, 2});
        // With x >= 0 the left side is at least 0 and can never be <= -1, so this row alone proves
        // infeasibility.
        KnapsackRow(w, 1, TvoBndUp, -DBL_MAX, -1, {2, 2, 2}, {0, 1, 2});
        w.BuildMatrices();
        cuts = 0, bounds = 0;
        // A cut found in the other row must be held back until the round is known not to abort, so
        // neither the counter nor the pool may change.
        EXPECT_EQ(KnapSack(w.worker, 0, 5, 100, cuts, bounds), CutRetAbort);
        EXPECT_EQ(cuts, 0);
        EXPECT_TRUE(w.Appended().empty());
    }
}

TEST(KnapsackRound, LpViewCutsArriveInProblemColumnsAsLocal) {
    CutWorkerFixture w(1, 3);
    // Below the root, where a local cut stays local (at the root the worker keeps it everywhere).
    w.BelowRoot();
    Binaries(w, {0.9, 0.8, 0.5});
    KnapsackRow(w, 0, TvoBndUp, -DBL_MAX, 8, {5, 4, 3}, {0, 1, 2});
    w.BuildMatrices();
    w.SetCutPrmInt(CutMethodKnapsackCover, CutPrmIntMaxRoundsNode, 1);
    // Position k of this list names the problem column behind node-LP column k: 0 is column 2, 1
    // is column 0 and 2 is column 1.
    w.SetLpCols({2, 0, 1});
    w.SetCutPrmInt(CutMethodKnapsackCover, CutPrmIntLpSpace, 1);
    int cuts = 0, bounds = 0;
    ASSERT_EQ(KnapSack(w.worker, 0, 5, 100, cuts, bounds), CutRetCuts);
    for (const auto& a : w.Appended()) EXPECT_EQ(a.valid, TreeWorkerCutMethodValidLocal);
    // Node-LP columns 0, 1 (weights 5, 4) form the cover: problem columns 2 and 0.
    bool found = false;
    for (const auto& c : w.AllCuts()) {
        std::vector<int> idx = c.idx;
        // The order of the entries in a cut is not part of the contract, so they are sorted before
        // the comparison. A cut left in node-LP numbering would show up as {0, 1} instead.
        std::sort(idx.begin(), idx.end());
        found = found || idx == std::vector<int>{0, 2};
    }
    EXPECT_TRUE(found);
}

// With side 8.5 the activity 9.5 is 1 away from both sides, and the tie goes to the upper one.
// With 8.6 the lower side is nearer, 0.9 against 1. On the upper side all three items weigh 12 >
// 10.5 and their values sum to 2.25 > 2, a violated cover. On the lower side 8.6 the complemented
// capacity is 12 - 8.6 = 3.4, so x0 and x1 are fixed at 1.
TEST(KnapsackRound, RowSideChoiceAndSkippedRows) {
    // 5 x0 + 4 x1 + 3 x2 at x = (1, 0.75, 0.5), activity 9.5: its upper side 10.5 gives a cut,
    // its lower sides 8.6 and 10.5 only fixings (the complemented capacity is below 5 and 4).
    struct Case {
        const char* name;
        char key;
        double lo, up, dual;
        int nz;
        CutRet want;
    } cases[] = {
        {"ranged row halfway takes its upper side", TvoBndRa, 8.5, 10.5, 0, 3, CutRetCuts},
        {"ranged row nearer its lower side", TvoBndRa, 8.6, 10.5, 0, 3, CutRetBounds},
        {"equality with dual 0 takes its upper side", TvoBndFx, 10.5, 10.5, 0, 3, CutRetCuts},
        {"equality with negative dual takes its lower side", TvoBndFx, 10.5, 10.5, -1, 3, CutRetBounds},
        {"free row is skipped", TvoBndFr, 0, 0, 0, 3, CutRetNone},
        {"row of two entries is skipped", TvoBndUp, -DBL_MAX, 4, 0, 2, CutRetNone},
    };
    for (const Case& c : cases) {
        CutWorkerFixture w(1, 3);
        Binaries(w, {1, 0.75, 0.5});
        const std::vector<int> cols = {0, 1, 2};
        const std::vector<double> val = {5, 4, 3};
        // Keeps the first nz entries. In the two-entry row 5 x0 + 4 x1 <= 4 the weight 5 would
        // otherwise fix x0, so CutRetNone shows that the row is not read.
        KnapsackRow(w, 0, c.key, c.lo, c.up, std::vector<double>(val.begin(), val.begin() + c.nz),
                    std::vector<int>(cols.begin(), cols.begin() + c.nz));
        w.BuildMatrices();
        w.SetCutPrmInt(CutMethodKnapsackCover, CutPrmIntLpSpace, 0);
        // The row activity is stored apart from the column values, so it has to be set by hand to
        // match 5 * 1 + 4 * 0.75 + 3 * 0.5.
        w.nodeLp.ModifyXs()[0] = 9.5;
        w.nodeLp.ModifyDualCons()[0] = c.dual;
        int cuts = 0, bounds = 0;
        EXPECT_EQ(KnapSack(w.worker, 0, 5, 100, cuts, bounds), c.want) << c.name;
    }
}

// Each case leaves GenerateOne by a different route, and x and marks are shared by all rows of a
// round. A complement left behind on one route would corrupt the next row.
TEST(KnapsackRound, GenerateOneRestoresValuesAndMarks) {
    struct Case {
        const char* name;
        std::vector<double> val;
        char sense;
        double rhs;
    } cases[] = {
        {"covering row, all complemented", {1, 1, 1, 1}, 0, 2},
        {"cut row with one complemented column", {5, -4, 3, 2}, 1, 4},
        {"fixing", {-9, 2, 2, 2}, 1, -4},
        {"infeasible", {-2, -2, -2, -2}, 1, -9},
    };
    for (const Case& c : cases) {
        ConstructFixture f(4);
        f.x = {0.9, 0.2, 0.5, 0.7};
        const std::vector<double> entry = f.x;
        for (int j = 0; j < 4; ++j) {
            f.w.SetVar(j, TvoVarTypeBin, TvoBndRa, 0, 1);
            f.w.SetValue(j, f.x[j]);
        }
        f.sep.emplace(f.w.tools, &f.w.worker, 4);
        f.sep->SetView(false);
        KnapsackCover::Vec row(&f.w.tools, 4, 1);
        for (int j = 0; j < 4; ++j) row.AddIdx(j, c.val[j]);
        double rhs = c.rhs;
        f.sep->GenerateOne(row, rhs, c.sense, f.marks.data(), f.x.data());
        // The comparison is exact. Complementing 0.2 twice in doubles gives 0.19999999999999996,
        // so undoing a complement by a second subtraction would fail in the second case.
        EXPECT_EQ(f.x, entry) << c.name;
        EXPECT_EQ(f.marks, std::vector<int>(4, 0)) << c.name;
    }
}

// An optional continuous column s (after the binaries) with row coefficient coef < 0, on [0, vub]
// and below vub * z for binary z: what it can add to the row's activity at a 0-1 point.
struct RoundSubstitute {
    bool present = false;
    int z = 0;
    double coef = 0;
    double vub = 0;
    // Smallest contribution of s at the point mask. With coef -3 and vub 2 it is -6 when bit z is
    // set, and 0 when z = 0 forces s to 0.
    double Min(unsigned mask) const { return present ? coef * vub * ((mask >> z) & 1) : 0.0; }
};

// Appended cuts of the worker, over the binaries only, checked at every 0-1 point for which the
// row lo <= a x + coef s <= up has a feasible s.
void ExpectRoundCutsValid(CutWorkerFixture& w, const std::vector<double>& a, const RoundSubstitute& sub,
                          double lo, double up, const std::string& label) {
    // The continuous column has index n, so an index below n proves that it was substituted out of
    // the cut.
    const int n = static_cast<int>(a.size());
    const auto cutList = w.AllCuts();
    for (const auto& c : cutList)
        for (int j : c.idx) ASSERT_LT(j, n) << label << ": a cut on the continuous column";
    // Bit j of mask is the value of binary j. The caller uses at most 14 binaries, so there are at
    // most 16384 points.
    for (unsigned mask = 0; mask < (1u << n); ++mask) {
        double act = 0;
        for (int j = 0; j < n; ++j) act += ((mask >> j) & 1) * a[j];
        // coef < 0: s = 0 gives the largest activity, s at its variable bound the smallest.
        if (act < lo - 1e-9 || act + sub.Min(mask) > up + 1e-9) continue;
        for (size_t k = 0; k < cutList.size(); ++k) {
            double cutAct = 0;
            for (size_t p = 0; p < cutList[k].idx.size(); ++p)
                cutAct += cutList[k].val[p] * ((mask >> cutList[k].idx[p]) & 1);
            ASSERT_LE(cutAct, cutList[k].up + 1e-6) << label << " cut " << k << " point " << mask;
            ASSERT_GE(cutAct, cutList[k].lo - 1e-6) << label << " cut " << k << " point " << mask;
        }
    }
}

TEST(KnapsackRound, RandomRowsGiveValidAndRepeatableCuts) {
    std::mt19937 rng(6363);
    int total = 0;
    int withSubstitute = 0;
    for (int round = 0; round < 160; ++round) {
        const int n = 3 + static_cast<int>(rng() % 12);
        std::vector<double> a(n), x(n);
        std::vector<int> cols(n);
        double sumAbs = 0;
        for (int j = 0; j < n; ++j) {
            // Odd rounds use whole weights from 1 to 15, which produce ties and exact fits. Even
            // rounds use multiples of 1/80 from 0.25 up.
            const double mag = round % 2 ? 1 + static_cast<int>(rng() % 15) : 0.25 + (rng() % 1000) / 80.0;
            a[j] = rng() % 4 == 0 ? -mag : mag;
            sumAbs += mag;
            // About one value in five sits exactly at 0 or 1, so that rows mix fractional and
            // integral items.
            x[j] = rng() % 5 == 0 ? static_cast<double>(rng() % 2) : (rng() % 1000) / 1000.0;
            cols[j] = j;
        }
        RoundSubstitute sub;
        if (round % 3 == 0) {
            sub.present = true;
            sub.z = static_cast<int>(rng() % n);
            sub.coef = -(1 + static_cast<int>(rng() % 5));
            sub.vub = 1 + static_cast<int>(rng() % 4);
        }
        const bool lowerSide = rng() % 2 == 0;
        // The side lies between -0.20 and 0.79 of the total absolute weight. The cast comes before
        // the subtraction because rng() is unsigned, and a draw below 20 would otherwise wrap
        // around.
        const double side = (static_cast<int>(rng() % 100) - 20) / 100.0 * sumAbs;
        const double lo = lowerSide ? side : -DBL_MAX;
        const double up = lowerSide ? DBL_MAX : side;
        const std::string label = "round " + std::to_string(round);
        std::vector<CutWorkerFixture::PoolCut> first;
        // The same instance runs on two fresh workers. The first run is checked for validity, the
        // second for giving identical cuts.
        for (int rep = 0; rep < 2; ++rep) {
            CutWorkerFixture w(1, n + 1);
            Binaries(w, x);
            // Without a substitute the column still exists but is held at [0, 0] and does not
            // appear in the row.
            w.SetVar(n, TvoVarTypeCont, TvoBndRa, 0, sub.present ? sub.vub : 0);
            std::vector<double> rowVal = a;
            std::vector<int> rowCols = cols;
            if (sub.present) {
                rowVal.push_back(sub.coef);
                rowCols.push_back(n);
                ASSERT_TRUE(w.logics.AddVariableBound(w.numCons + n, true, w.numCons + sub.z, sub.vub, 0));
            }
            KnapsackRow(w, 0, lowerSide ? TvoBndLo : TvoBndUp, lo, up, rowVal, rowCols);
            w.BuildMatrices();
            w.Tol() = 1e-9;
            int cuts = 0, bounds = 0;
            // The return code is ignored because a random row may give cuts, fixings, an abort or
            // nothing. Only the cuts in the pool are judged.
            KnapSack(w.worker, 0, 5, 100, cuts, bounds);
            const auto got = w.AllCuts();
            if (rep == 0) {
                first = got;
                total += static_cast<int>(got.size());
                if (sub.present && !got.empty()) ++withSubstitute;
                ExpectRoundCutsValid(w, a, sub, lo, up, label);
                continue;
            }
            // Stops the test on a size mismatch, so the loop below cannot index past the end of
            // first.
            ASSERT_EQ(got.size(), first.size()) << label;
            for (size_t k = 0; k < got.size(); ++k) {
                EXPECT_EQ(got[k].idx, first[k].idx) << label;
                EXPECT_EQ(got[k].val, first[k].val) << label;
                EXPECT_EQ(got[k].up, first[k].up) << label;
            }
        }
    }
    // The checks above pass trivially when no cut is produced. These two floors make sure that
    // enough cuts, some of them from rows with a substituted column, were really tested.
    EXPECT_GT(total, 30);
    EXPECT_GT(withSubstitute, 3);
}

}  // namespace
}  // namespace tvo
