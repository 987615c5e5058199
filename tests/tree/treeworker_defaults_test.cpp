// The worker's start values of settings and statistics, its timers, and the branching-statistics
// observations it records for a node, its ancestors and dive paths.
#include <gtest/gtest.h>

#include <cfloat>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "branchselect/branchlog.h"
#include "memmanager/memman.h"
#include "mip/pseudocost.h"
#include "simplex/lu/lu.h"
#include "support/testsupport.h"
#include "tree/node.h"
#include "tree/treeworkerfixture.h"

namespace tvo {
namespace {

using Peer = TreeWorkerTestPeer;

// A problem of one row holding `rowLength` of `numVars` columns (no rows when rowLength < 0).
struct WideProblem : public LpTestProblem {
    // A length of 0 gives one empty row, while a negative one leaves both the row list and the
    // matrix empty. The row length must not exceed the number of columns, because the loop writes
    // into a row of exactly that many entries.
    WideProblem(int rowLength, int numVars) {
        std::vector<LpItem> colItems(static_cast<std::size_t>(numVars), LpItem{TvoBndRa, 0, 1, 1});
        std::vector<LpItem> rowItems;
        Dense a;
        if (rowLength >= 0) {
            rowItems.push_back({TvoBndUp, 0, 1e6, 0});
            a.push_back(std::vector<double>(static_cast<std::size_t>(numVars), 0.0));
            for (int j = 0; j < rowLength; ++j) a[0][static_cast<std::size_t>(j)] = 1.0;
        }
        Build(rowItems, colItems, a);
    }
    // The queue is a member so that it lives as long as the problem. The tests declare the worker
    // after the problem, so the worker that was handed this queue is destroyed before it.
    NotificationQueue queue;
};

// The expected values split into a base, a share for the columns and a share for a long row. With
// no rows, 57 columns add 11 and 2, which fits a fifth and a twentieth rounded down. Ten columns
// add 2 and 0 in the same way, so the row of 3 adds nothing. For 1000 columns those shares would
// be 200 and 50, which leaves 3000 and 1500 for the row of 800.
TEST(TreeWorkerDefaults, CutSettingsGrowWithTheLongestRowAndTheColumns) {
    struct Case {
        int rowLength;
        int numVars;
        long long f;
        long long g;
    };
    const Case cases[] = {{3, 10, 5002, 100}, {800, 1000, 8200, 1650}, {-1, 57, 5000 + 11, 100 + 2}};
    for (const Case& c : cases) {
        WideProblem p(c.rowLength, c.numVars);
        std::unique_ptr<TreeWorker> w = MakeWorker(p, p.queue);
        // Method 2 is left out because its row holds no settings: the next test expects 0 for its
        // item 4.
        for (int method : {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}) {
            EXPECT_EQ(Peer::CutPrmInt(*w, method, 4), c.f) << c.rowLength << " method " << method;
            EXPECT_EQ(Peer::CutPrmInt(*w, method, 9), c.g) << c.rowLength << " method " << method;
        }
    }
}

TEST(TreeWorkerDefaults, CutSettingRowsAsTabled) {
    WorkerProblem p;
    std::unique_ptr<TreeWorker> w = p.Make();
    // Item 3 differs most between the families; row 0 and 2 stay unset.
    const std::pair<int, long long> item3[] = {{1, 500},  {3, 500}, {4, 500},  {5, 1000},
                                               {8, 1000}, {10, 10}, {11, 100}, {12, 1000}};
    for (const auto& e : item3) EXPECT_EQ(Peer::CutPrmInt(*w, e.first, 3), e.second) << e.first;
    EXPECT_EQ(Peer::CutPrmInt(*w, CutMethodFlow, 8), 0);
    EXPECT_EQ(Peer::CutPrmInt(*w, CutMethodGfc, 8), 50);
    EXPECT_EQ(Peer::CutPrmInt(*w, CutMethodGfc, 1), 100);
    EXPECT_EQ(Peer::CutPrmInt(*w, CutMethodImpliedBnd, 5), 2);
    EXPECT_EQ(Peer::CutPrmInt(*w, 0, 0), 0);
    EXPECT_EQ(Peer::CutPrmInt(*w, 2, 4), 0);
    const double db[] = {0.2, 0.1, 100000, 1e-05, 0.999, 0.001};
    // The comparison is exact, so each setting must be the same double as the literal in the
    // table, not merely close to it.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(Peer::CutPrmDb(*w, CutMethodDantzig, k), db[k]);
    EXPECT_EQ(Peer::CutPrmDb(*w, 2, 0), 0.0);
}

TEST(TreeWorkerDefaults, HeuristicRowsStartWithCountersAtZeroAndStampsUnset) {
    WorkerProblem p;
    std::unique_ptr<TreeWorker> w = p.Make();
    for (int h = 0; h < TreeWorker::kNumHeuristicMethods; ++h) {
        const auto hm = static_cast<HeuristicMethod>(h);
        for (int item = 0; item < TreeWorker::kHeuristicStatItems; ++item) {
            // Every item number is read for every method, so an item added to the table must also
            // be placed on the right side of this condition: either it starts at 0 or it starts at
            // -10000.
            const bool counter = item == 0 || item == 4 || item == 6 || item == 8;
            EXPECT_EQ(w->HeurStatGetInt(hm, static_cast<HeuristicMethodStatInt>(item)), counter ? 0 : -10000)
                << h << " " << item;
        }
        EXPECT_EQ(w->HeurStatGetDb(hm, HeuStatDbBestObj), DBL_MAX);
        EXPECT_EQ(w->HeurStatGetDb(hm, HeuStatDbFoundObj), 0.0);
    }
    // The dive rows start the same way.
    EXPECT_EQ(Peer::DiveStatInt(*w, 0), 0);
    EXPECT_EQ(Peer::DiveStatInt(*w, 1), -10000);
    // The dive statistics are read through one flat index. At ten items a row, 10 * 37 + 9 is the
    // last item of row 37, so this reaches far into the table and not just its first row.
    EXPECT_EQ(Peer::DiveStatInt(*w, 10 * 37 + 9), -10000);
    EXPECT_EQ(Peer::DiveStatDb(*w, 10 * 37), DBL_MAX);
}

// A stop also moves the mark from which the next stop measures. The second stop therefore adds
// only the second sleep to the slot, although the timer was not started again in between.
TEST(TreeWorkerDefaults, StopTimerTwiceAddsTheTimeSinceTheFirstStop) {
    WorkerProblem p;
    std::unique_ptr<TreeWorker> w = p.Make();
    Peer::SetTiming(*w, true);
    w->StartTimer(5);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    w->StopTimer(5);
    const double first = Peer::TimeSlots(*w)[5];
    // The bound is 15 ms for a sleep of 20 ms, which leaves room for coarse clocks. There is no
    // tight upper bound, since a sleep may last much longer on a busy machine.
    EXPECT_GE(first, 0.015);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    w->StopTimer(5);
    const double second = Peer::TimeSlots(*w)[5];
    EXPECT_GE(second - first, 0.015);
    EXPECT_LT(second - first, first + 10.0);
    // With timing off, a stop must leave the slot exactly as it was, hence the equality on a
    // double.
    Peer::SetTiming(*w, false);
    w->StopTimer(5);
    EXPECT_EQ(Peer::TimeSlots(*w)[5], second);
}

// A chain root -> n1 (down on x0 at 2.5) -> n2 (up on x1 at 0.5) -> n3 (down on x0 at 1.25).
struct BranchStatsFixture : public ::testing::Test {
    WorkerProblem p;
    std::unique_ptr<TreeWorker> w = p.Make();
    // The number after the parent is the node's bound, from which a child's gain is measured: n3
    // is compared with the 12 of n2. The last flag is true for a down branch. The nodes are
    // declared from parent to child because each takes the address of the one before it.
    Node root{p.tools, 0, TvoNodeTypeProcess, nullptr, 10.0, false};
    Node n1{p.tools, 1, TvoNodeTypeProcess, &root, 11.0, true};
    Node n2{p.tools, 2, TvoNodeTypeProcess, &n1, 12.0, false};
    Node n3{p.tools, 3, TvoNodeTypeProcess, &n2, 13.0, true};
    BranchStatsFixture() {
        // Items number the rows first and the columns after them, so column j is item p.m + j.
        n1.SetBranchInfo(p.m + 0, 2.5);
        n2.SetBranchInfo(p.m + 1, 0.5);
        n3.SetBranchInfo(p.m + 0, 1.25);
    }
    // The worker is declared before the nodes and so outlives them, which is why its node pointer
    // is cleared first. The nodes are then detached from the deepest up, so that each one has no
    // child left when it leaves its parent.
    ~BranchStatsFixture() override {
        w->SetNode(nullptr);
        n3.RemoveFromParent(true);
        n2.RemoveFromParent(true);
        n1.RemoveFromParent(true);
    }
    // The pseudo-cost store returns all its figures through pointers. This helper keeps the mean
    // gain per unit of distance and drops the rest; the next one does the same for the relative
    // change in the number of fractional variables.
    double GainDown(PseudoCost& pc, int idx) {
        long long count = 0, strong = 0, stamp = 0;
        double gain = 0.0, change = 0.0;
        pc.GetPseudoCostDownI(idx, &count, &strong, &gain, &change, &stamp);
        return gain;
    }
    double ChangeDown(PseudoCost& pc, int idx) {
        long long count = 0, strong = 0, stamp = 0;
        double gain = 0.0, change = 0.0;
        pc.GetPseudoCostDownI(idx, &count, &strong, &gain, &change, &stamp);
        return change;
    }
    double InfeasibleRateDown(BranchLog& bl, int idx) {
        long long count = 0;
        double limit = 0.0, infeasible = 0.0, cutoff = 0.0, iterations = 0.0;
        bl.GetBranchLogDownI(idx, &count, &limit, &infeasible, &cutoff, &iterations, 0);
        return infeasible;
    }
};

TEST_F(BranchStatsFixture, InfeasibleNodeRecordsAnInfeasibleBranchAndNoGain) {
    w->SetNode(&n3);
    n2.SetNumFrac(1);
    n3.SetNumFrac(3);
    // The bound of 50 is there to be ignored. Measured as a gain it would give (50 - 12) / 0.25 =
    // 152 per unit, but an infeasible node has to leave the gain at 0.
    w->StatSetDb(TreeWorkerStatItemDbNodeBound, 50.0);
    w->FinishBasisSelection(BasisSelectRetInfeasible);
    const int v = p.m + 0;
    EXPECT_EQ(InfeasibleRateDown(w->GetBranchLogDiff(), v), 1.0);
    EXPECT_EQ(InfeasibleRateDown(w->GetBranchLog(), v), 1.0);
    EXPECT_EQ(GainDown(w->GetPseudoCostDiff(), v), 0.0);
    EXPECT_EQ(ChangeDown(w->GetPseudoCostDiff(), v), 2.0);  // (3 - 1) / 1
}

// A down branch at 1.25 has distance 0.25, so a gain of 1.5 counts as 6 per unit. At 2.0000001 the
// distance is only 1e-7 and is raised to 1e-6, which caps the result at 1.5e6. The change is
// relative to the parent's count: (2 - 4) / 4 = -0.5 and (3 - 1) / 1 = 2.
TEST_F(BranchStatsFixture, GainPerUnitUsesTheDistanceToTheBranchingPoint) {
    struct Case {
        double x;
        int parentFrac;
        int nodeFrac;
        double perUnit;
        double change;
    };
    // Node bound 13.5 over the parent's 12: gain 1.5.
    const Case cases[] = {{1.25, 4, 2, 1.5 / 0.25, -0.5}, {2.0000001, 1, 3, 1.5 / 1e-6, 2.0}};
    // The grandparent branches on x2 here, so that no ancestor observation reaches x0.
    n1.SetBranchInfo(p.m + 2, 2.5);
    // Each case gets a fresh worker so that the mean it reads is that of a single observation. The
    // fixture's nodes can be reused with it because both problems have the same layout, which
    // makes q.m and p.m equal.
    for (const Case& c : cases) {
        WorkerProblem q;
        std::unique_ptr<TreeWorker> fresh = q.Make();
        n3.SetBranchInfo(q.m + 0, c.x);
        n2.SetNumFrac(c.parentFrac);
        n3.SetNumFrac(c.nodeFrac);
        fresh->SetNode(&n3);
        fresh->StatSetDb(TreeWorkerStatItemDbNodeBound, 13.5);
        fresh->FinishBasisSelection(BasisSelectRetBranched);
        // The tolerance scales with the expected value, since the two cases differ by a factor of
        // 250000.
        EXPECT_NEAR(GainDown(fresh->GetPseudoCost(), q.m), c.perUnit, 1e-9 * c.perUnit) << c.x;
        EXPECT_NEAR(ChangeDown(fresh->GetPseudoCost(), q.m), c.change, 1e-12) << c.x;
        fresh->SetNode(nullptr);
    }
}

// A bound at the infinity marker (a cut-off node without an incumbent, a node whose bound became
// infinite) measures no gain: divided by a distance below 1 it would make the variable's means and
// peaks infinite, and its branching score NaN.
TEST_F(BranchStatsFixture, CutOffAndUnboundedNodesRecordFiniteGains) {
    struct Case {
        BasisSelectRet result;
        double incumbent;
        double nodeBound;
        double gain;  // over the parent's bound 12
    };
    // A cut-off node is measured at the larger of the incumbent and its own bound, leaving out
    // whichever is infinite. With an incumbent of 20, a bound of 14 is lifted to 20 and gives 20 -
    // 12 = 8, while a bound of 25 stands and gives 13. If nothing finite is left the gain is 0.
    // The other results do not use the incumbent, and an infinite bound of either sign gives 0.
    const Case cases[] = {
        {BasisSelectRetCutOff, DBL_MAX, DBL_MAX, 0.0},     {BasisSelectRetCutOff, DBL_MAX, 13.5, 1.5},
        {BasisSelectRetCutOff, 20.0, DBL_MAX, 8.0},        {BasisSelectRetCutOff, 20.0, 25.0, 13.0},
        {BasisSelectRetCutOff, 20.0, 14.0, 8.0},           {BasisSelectRetBranched, DBL_MAX, DBL_MAX, 0.0},
        {BasisSelectRetIterLimit, DBL_MAX, -DBL_MAX, 0.0}, {BasisSelectRetNumerical, DBL_MAX, DBL_MAX, 0.0},
    };
    n1.SetBranchInfo(p.m + 2, 2.5);
    // Down on x0 at 1.25: distance 0.25.
    n3.SetBranchInfo(p.m + 0, 1.25);
    for (const Case& c : cases) {
        WorkerProblem q;
        std::unique_ptr<TreeWorker> fresh = q.Make();
        fresh->SetNode(&n3);
        // The user's cut-off is set to infinity so that only the incumbent of the case can act as
        // a cut-off value.
        fresh->StatSetDb(TreeWorkerStatItemDbCutOffUser, DBL_MAX);
        fresh->StatSetDb(TreeWorkerStatItemDbIncumbent, c.incumbent);
        fresh->StatSetDb(TreeWorkerStatItemDbNodeBound, c.nodeBound);
        fresh->FinishBasisSelection(c.result);
        for (PseudoCost* pc : {&fresh->GetPseudoCost(), &fresh->GetPseudoCostDiff()}) {
            EXPECT_NEAR(GainDown(*pc, q.m), c.gain / 0.25, 1e-12) << c.result << " " << c.nodeBound;
            // The peak moves halfway from its old value to a new, larger observation. Starting at
            // 0, a gain of 8 over distance 0.25 gives a mean of 32 but a peak of 16. The smoothed
            // value takes the first observation whole.
            EXPECT_NEAR(pc->GetPeakPseudoCostDownI(q.m), c.gain / 0.25 / 2, 1e-12) << c.result;
            EXPECT_NEAR(pc->GetSmoothPseudoCostDownI(q.m), c.gain / 0.25, 1e-12) << c.result;
        }
        fresh->SetNode(nullptr);
    }
}

// The weight w of one observation of gain g made after a single weight-1 observation of gain 0:
// the mean is w g / (1 + w).
double WeightOf(double mean, double g) {
    // This solves mean * (1 + w) = w * g for w. With g = 2 and a mean of 1/3 it gives (1/3) /
    // (5/3) = 0.2. The mean must be below g, which the earlier observation of 0 ensures.
    return mean / (g - mean);
}

// Both entries are first given an observation of gain 0 and weight 1. Without it the mean of a
// lone observation would be 2 whatever its weight, and the weight could not be worked out. A gain
// of 1 over distance 0.5 is 2 per unit, recorded with weight 0.2 for the parent and 0.1 for the
// grandparent.
TEST_F(BranchStatsFixture, AncestorWeightsHalveEveryLevel) {
    w->SetNode(&n3);
    // Parent n2 (up on x1 at 0.5) and grandparent n1 (down on x0 at 2.5): divisor 0.5 each.
    w->GetPseudoCost().UpdatePseudoCostUpI(p.m + 1, 0.0, 0.0, -1, false, 1.0);
    w->GetPseudoCost().UpdatePseudoCostDownI(p.m + 0, 0.0, 0.0, -1, false, 1.0);
    w->UpdatePseudoCostAncestors(1.0, 0.0, 0, false);
    long long count = 0, strong = 0, stamp = 0;
    double gain = 0.0, change = 0.0;
    w->GetPseudoCost().GetPseudoCostUpI(p.m + 1, &count, &strong, &gain, &change, &stamp);
    EXPECT_NEAR(WeightOf(gain, 2.0), 0.2, 1e-12);
    w->GetPseudoCost().GetPseudoCostDownI(p.m + 0, &count, &strong, &gain, &change, &stamp);
    EXPECT_NEAR(WeightOf(gain, 2.0), 0.1, 1e-12);
    EXPECT_EQ(w->GetPseudoCostDiff().GetPeakPseudoCostUpI(p.m + 1), 1.0);  // (2 + 0) / 2

    WorkerProblem q;
    std::unique_ptr<TreeWorker> off = q.Make();
    // Element 1 of this parameter switches off the observations for ancestors; the dive path test
    // below uses the same switch.
    off->GetIntParam().GetElem(TvoPrmIntMipAdvancedPseudoCost).Get(1) = 0;
    off->SetNode(&n3);
    off->UpdatePseudoCostAncestors(1.0, 0.0, 0, false);
    off->UpdateBranchLogAncestors(0, 1, 1, 1, 1, 1, true);
    for (int idx : {q.m + 0, q.m + 1}) {
        EXPECT_EQ(off->GetPseudoCost().GetPeakPseudoCostUpI(idx), 0.0);
        EXPECT_EQ(off->GetPseudoCost().GetPeakPseudoCostDownI(idx), 0.0);
    }
    off->SetNode(nullptr);
}

// The first form takes the column number 2, the second the item number q.m + 2. Each is given to a
// new worker, so equal means show that both forms reach the same item with the same divisor.
TEST_F(BranchStatsFixture, VarAndSlackFormsReachTheSameEntry) {
    w->SetNode(&n1);
    w->UpdatePseudoCostVarDown(2, true, false, 3.0, 0.0, 0.0);
    const double viaVar = GainDown(w->GetPseudoCost(), p.m + 2);
    EXPECT_EQ(viaVar, 3.0 / 1e-6);  // dist 0 divides by 1e-6
    WorkerProblem q;
    std::unique_ptr<TreeWorker> other = q.Make();
    other->UpdatePseudoCostSlackDown(q.m + 2, true, false, 3.0, 0.0, 0.0);
    EXPECT_EQ(GainDown(other->GetPseudoCost(), q.m + 2), viaVar);
    EXPECT_EQ(GainDown(other->GetPseudoCostDiff(), q.m + 2), viaVar);
}

// The problem has no rows, so item and column numbers coincide and a step number can index the
// statistics directly. Of 45 steps the last 39 are numbers 6 to 44, and 44 is then dropped because
// 6 / 0.9, about 6.67, is below the 10 already recorded for it.
TEST(TreeWorkerDivePath, RecordsOnlyItsLast39StepsAndSkipsDominatedSteps) {
    WideProblem q(-1, 60);
    std::unique_ptr<TreeWorker> d = MakeWorker(q, q.queue);
    MemAlloc& alloc = q.tools.GetMem()->GetMemAlloc();
    TvoVector<int> vars(MemStl<int>(&alloc, MemStatMipTreeWorkers));
    TvoVector<double> values(MemStl<double>(&alloc, MemStatMipTreeWorkers));
    TvoVector<char> dirs(MemStl<char>(&alloc, MemStatMipTreeWorkers));
    for (int s = 0; s < 45; ++s) {
        vars.push_back(s);
        values.push_back(s == 44 ? 0.9 : 0.5);
        dirs.push_back(-1);
    }
    // Item 44 (the last step) already holds gain 10 per unit, more than 6 / 0.9 of this dive;
    // the other steps reach 6 / 0.5 = 12, above every recorded mean.
    d->GetPseudoCost().UpdatePseudoCostDownI(44, 10.0, 0.0, -1, false, 1.0);
    const double peakBefore = d->GetPseudoCost().GetPeakPseudoCostDownI(44);
    d->UpdatePseudoCostDivePath(vars, values, dirs, true, 6.0, 0.0);
    int recorded = 0;
    for (int s = 0; s < 44; ++s) {
        const bool has = d->GetPseudoCostDiff().GetPeakPseudoCostDownI(s) > 0.0;
        EXPECT_EQ(has, s >= 6) << s;
        recorded += has ? 1 : 0;
    }
    EXPECT_EQ(recorded, 38);  // steps 6 to 43; step 44 was dominated
    EXPECT_EQ(d->GetPseudoCostDiff().GetPeakPseudoCostDownI(44), 0.0);
    EXPECT_EQ(d->GetPseudoCost().GetPeakPseudoCostDownI(44), peakBefore);

    // Switched off, or not applied: nothing.
    WideProblem r(-1, 60);
    std::unique_ptr<TreeWorker> e = MakeWorker(r, r.queue);
    // The two calls each have one reason to do nothing: first the flag is false with the setting
    // still on, then the flag is true with the setting off.
    e->UpdatePseudoCostDivePath(vars, values, dirs, false, 1.0, 0.0);
    e->GetIntParam().GetElem(TvoPrmIntMipAdvancedPseudoCost).Get(1) = 0;
    e->UpdatePseudoCostDivePath(vars, values, dirs, true, 1.0, 0.0);
    for (int s = 0; s < 45; ++s) EXPECT_EQ(e->GetPseudoCostDiff().GetPeakPseudoCostDownI(s), 0.0);
}

// Basis head and stored weights use different orders. The head numbers rows, cut rows, then
// columns; the weights are stored as rows, columns, then cut rows. With 4 rows, 3 columns and 3
// cuts, head entry 6 is the third cut and reads stored weight 9, while head entry 8 is column 1
// and reads stored weight 5.
TEST_F(BranchStatsFixture, LoadDualWeightsMapsCutRowsBehindTheItems) {
    WorkerProblem q;
    std::unique_ptr<TreeWorker> x = q.Make();
    // Node LP: all 4 rows, 3 columns, 3 cut rows; the basis holds the third cut row first.
    Peer::SetNumLpCuts(*x, 3);
    Sol<double>& lp = x->GetLpSol();
    const int rows = q.m + 3;
    // The argument is the number of rows to add, not the new total. The basis head needs one entry
    // per row, cut rows included, before it is filled below.
    if (lp.GetNumCons() < rows) lp.ExpandCons(rows - lp.GetNumCons());
    int* head = lp.ModifyBasisHead();
    for (int i = 0; i < rows; ++i) head[i] = i;
    head[0] = q.m + 2;
    head[1] = rows + 1;  // column 1
    TvoVector<double>& stored = x->GetDualWeights();
    stored[static_cast<std::size_t>(q.m + q.n + 2)] = 7.0;
    stored[static_cast<std::size_t>(q.m + 1)] = 3.0;
    x->LoadDualWeights();
    EXPECT_EQ(x->GetLu().GetDim(), rows);
    EXPECT_EQ(x->GetLu().GetDualWeights()[0], 7.0);
    EXPECT_EQ(x->GetLu().GetDualWeights()[1], 3.0);
    // A position naming no item (the placeholder, a negative index) keeps its weight.
    const double kept2 = x->GetLu().GetDualWeights()[2];
    const double kept3 = x->GetLu().GetDualWeights()[3];
    // The weight 9 sits where positions 2 and 3 would read if they still held their own rows, so a
    // load that ignored the changed head would show up as 9.
    stored[2] = stored[3] = 9.0;
    head[2] = rows + q.n;
    head[3] = -1;
    x->LoadDualWeights();
    EXPECT_EQ(x->GetLu().GetDualWeights()[2], kept2);
    EXPECT_EQ(x->GetLu().GetDualWeights()[3], kept3);
    EXPECT_EQ(x->GetLu().GetDualWeights()[0], 7.0);
    Peer::SetNumLpCuts(*x, 0);
}

// Sizing the factor ahead of the load gives it the node LP's dimension and leaves its weights
// alone; the load after it ends where a load alone does, with the node LP's rows and without.
TEST_F(BranchStatsFixture, SizingTheFactorKeepsItsWeightsAndTheLoadAfterItAgrees) {
    for (const int cuts : {0, 3}) {
        SCOPED_TRACE(cuts);
        std::vector<double> alone;
        // The load alone has to run first, since its result is what the second pass is compared
        // with.
        for (const bool sizedFirst : {false, true}) {
            WorkerProblem q;
            std::unique_ptr<TreeWorker> x = q.Make();
            Peer::SetNumLpCuts(*x, cuts);
            Sol<double>& lp = x->GetLpSol();
            const int rows = q.m + cuts;
            if (lp.GetNumCons() < rows) lp.ExpandCons(rows - lp.GetNumCons());
            int* head = lp.ModifyBasisHead();
            for (int i = 0; i < rows; ++i) head[i] = i;
            head[1] = rows + 2;  // column 2
            TvoVector<double>& stored = x->GetDualWeights();
            // Stored weights are distinct whole numbers from 2 up, while the seeded ones end in .5
            // and a fresh dimension gives 1. Any value read back therefore tells where it came
            // from.
            for (std::size_t k = 0; k < stored.size(); ++k) stored[k] = 2.0 + static_cast<double>(k);
            Lu<double>& lu = x->GetLu();
            // The factor must have exactly q.m entries before seeding, because the weights are
            // passed as a bare pointer without a length.
            if (lu.GetDim() != q.m) lu.SetDim(q.m);
            std::vector<double> seeded(static_cast<std::size_t>(q.m));
            for (int i = 0; i < q.m; ++i) seeded[static_cast<std::size_t>(i)] = 0.5 + i;
            lu.SetDualWeights(seeded.data());
            if (sizedFirst) {
                x->SizeFactorForDualWeights();
                EXPECT_EQ(lu.GetDim(), rows);
                // Kept when the dimension stays; a new dimension starts at 1.
                for (int i = 0; i < rows; ++i)
                    EXPECT_EQ(lu.GetDualWeights()[i], cuts == 0 ? seeded[static_cast<std::size_t>(i)] : 1.0)
                        << i;
            }
            x->LoadDualWeights();
            ASSERT_EQ(lu.GetDim(), rows);
            // The weights are copied because the pointer belongs to the factor of this pass's
            // worker, while the comparison takes place in the next pass.
            std::vector<double> loaded(lu.GetDualWeights(), lu.GetDualWeights() + rows);
            EXPECT_EQ(loaded[1], stored[static_cast<std::size_t>(q.m + 2)]);
            if (!sizedFirst)
                alone = loaded;
            else
                EXPECT_EQ(loaded, alone);
            Peer::SetNumLpCuts(*x, 0);
        }
    }
}

// A basic node-LP column loads the weight of the problem column the column map names, in order or not.
TEST_F(BranchStatsFixture, LoadDualWeightsReadsColumnsThroughTheColumnMap) {
    // There are no cut rows here, so head entry q.m + k is node-LP column k. Under the map {1, 2,
    // 0}, column 0 stands for problem column 1 and loads 11, and column 2 stands for problem
    // column 0 and loads 10. The identity map gives 10 and 12.
    const std::vector<int> perms[] = {{0, 1, 2}, {1, 2, 0}};
    for (const std::vector<int>& perm : perms) {
        WorkerProblem q;
        std::unique_ptr<TreeWorker> x = q.Make();
        Peer::SetLpCols(*x, q.n, perm);
        int* head = x->GetLpSol().ModifyBasisHead();
        for (int i = 0; i < q.m; ++i) head[i] = i;
        head[1] = q.m + 0;  // node-LP column 0
        head[3] = q.m + 2;  // node-LP column 2
        TvoVector<double>& stored = x->GetDualWeights();
        for (int j = 0; j < q.n; ++j) stored[static_cast<std::size_t>(q.m + j)] = 10.0 + j;
        x->LoadDualWeights();
        EXPECT_EQ(x->GetLu().GetDualWeights()[1], 10.0 + perm[0]) << "column map " << perm[0];
        EXPECT_EQ(x->GetLu().GetDualWeights()[3], 10.0 + perm[2]) << "column map " << perm[2];
    }
}

}  // namespace
}  // namespace tvo
