// The branching decision: limits of strong branching, ranking, the strong-branching loop over a
// scripted worker, the host's callback, the children and the determinism of a decision.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "branchselect/branchlimits.h"
#include "branchselect/branchworkerfixture.h"
#include "memmanager/memalloc.h"
#include "mip/logic_testutil.h"
#include "support/testsupport.h"
#include "tools/randomgenerator.h"

namespace tvo {
namespace {

// Candidates (column, LP value) of a decision over d: the fractional list with unit widths and
// scores, their means appended.
void SetDecisionCandidates(BranchWorkerData& d, const std::vector<std::pair<int, double>>& cands) {
    // Entries pushed here are d.m + column, because candidate ids number the rows first and the
    // columns after them. X() entries of columns that are not listed keep their old values, so a
    // second call on the same fixture starts from what the first one left there.
    d.fracVars.clear();
    d.fracWidths.clear();
    d.fracScores.clear();
    for (const auto& [j, x] : cands) {
        d.X()[j] = x;
        d.fracVars.push_back(d.m + j);
        d.fracWidths.push_back(1.0);
        d.fracScores.push_back(0.5);
    }
    // The mean goes behind the last candidate, so widths and scores hold one entry more than
    // fracVars. With unit widths and scores of 0.5 the means are 1.0 and 0.5 too. An empty
    // candidate list still gets this entry, and Run relies on it for its loop bound.
    d.fracWidths.push_back(1.0);
    d.fracScores.push_back(0.5);
}

// Holds the counters that DoBranch writes through to the test. Run recomputes the fractions on
// each call but does not reset the counters, so a test that reads them after several runs must
// allow for the earlier ones.
struct DecisionRun {
    BranchRet Run(BranchWorkerData& d, int rule = 0, bool noLookahead = false, bool stopOnFixings = false,
                  int branchCall = 0) {
        fractions.clear();
        // The bound p + 1 leaves out the trailing mean; for an empty list the size is 1 and the
        // body never runs. An id below d.m is a row and takes its value from the activities, a
        // larger one is a column. Subtracting the floor keeps the fraction in [0, 1) for negative
        // values as well: -1.5 gives 0.5.
        for (std::size_t p = 0; p + 1 < d.fracWidths.size(); ++p) {
            const int c = d.fracVars[p];
            const double x = c < d.m ? d.Activities()[c] : d.X()[c - d.m];
            fractions.push_back(x - std::floor(x));
        }
        // A separate copy in the fixture's allocator is passed on, so the fractions member keeps
        // the input as it was before the call.
        TvoVector<double> fr(fractions.begin(), fractions.end(), d.fracWidths.get_allocator());
        double spare1 = 0;
        int spare2 = 0;
        // Run takes noLookahead before stopOnFixings while DoBranch takes them the other way
        // round. Both are bool, so a mix-up would compile without a complaint and silently change
        // what the tests exercise.
        return d.branch->DoBranch(rule, d.fracVars, fr, d.fracWidths, d.fracScores, spare1, spare2,
                                  numInfeasible, numCutOff, sbIters, stopOnFixings, noLookahead, branchCall,
                                  0);
    }
    std::vector<double> fractions;
    int numInfeasible = 0;
    int numCutOff = 0;
    long long sbIters = 0;
};

// Strong-branching observations over all candidates, both sides.
long long AllStrongObservations(BranchWorkerData& d) {
    // The index runs over rows and columns together, so a record that landed on a row id by
    // mistake would be counted too. A total of 0 therefore proves that nothing was learned
    // anywhere.
    long long n = 0;
    for (int c = 0; c < d.m + d.n; ++c) n += d.StrongObservations(c, false) + d.StrongObservations(c, true);
    return n;
}

// Compared exactly, without a tolerance: the tests use it to show that bounds were left untouched
// or set to exact integers.
struct ItemBounds {
    char key;
    double lo;
    double up;
    bool operator==(const ItemBounds& o) const { return key == o.key && lo == o.lo && up == o.up; }
};

// Copies the columns' current key and bounds. A snapshot taken before a decision can thus be
// compared with one taken afterwards.
std::vector<ItemBounds> LocalBounds(const BranchWorkerData& d) {
    std::vector<ItemBounds> out;
    for (int j = 0; j < d.n; ++j)
        out.push_back({d.vars.GetKeys()[j], d.vars.GetLos()[j], d.vars.GetUps()[j]});
    return out;
}

long long StatOf(BranchWorkerData& d, TreeWorkerStatItemInt item) {
    return d.worker.StatGetInt(item, false);
}

// --- limits -----------------------------------------------------------------------------------

TEST(StrongBranchLimitsTest, CandidateCountsShrinkWithRepeatedCalls) {
    // In the cases below a second call at the same node cuts both counts to 0.4 of the first: 80
    // to 32 and 25 to 10 for rule 0, 400 to 160 and 125 to 50 for rule 3. Rule 3 works with five
    // times the numbers of rule 0, and its patience of 30 against 6 follows the same factor.
    StrongBranchStats s;  // away from the root, budget not used up
    s.nodeClock = 1;
    struct Case {
        int rule, call, root, sb;
    } cases[] = {{0, 0, 80, 25}, {0, 1, 32, 10}, {3, 0, 400, 125}, {3, 1, 160, 50}, {5, 0, 80, 25}};
    for (const Case& c : cases) {
        const StrongBranchLimits lim = ComputeStrongBranchLimits(c.rule, c.call, 10, s);
        EXPECT_EQ(lim.rootCands, c.root) << c.rule << " " << c.call;
        EXPECT_EQ(lim.sbCandsBase, c.sb) << c.rule << " " << c.call;
        // With budget left, nothing is taken off the base count, so sbCands equals sbCandsBase.
        // The two part only when thinning applies.
        EXPECT_EQ(lim.sbCands, c.sb) << c.rule << " " << c.call;
        EXPECT_EQ(lim.patience, c.rule == 3 ? 30 : 6);
        EXPECT_EQ(lim.staleAge, 30);
    }
}

TEST(StrongBranchLimitsTest, RulesThinStrongBranching) {
    StrongBranchStats node;
    node.nodeClock = 5;
    StrongBranchStats root = node;
    root.isRoot = true;
    // Rules 1 and 2 strong-branch at the root alone: 80 candidates there, the root count of a
    // first call, and none at any other node.
    for (int rule : {1, 2}) {
        EXPECT_EQ(ComputeStrongBranchLimits(rule, 0, 10, node).sbCands, 0);
        EXPECT_EQ(ComputeStrongBranchLimits(rule, 0, 10, root).sbCands, 80);
    }
    EXPECT_EQ(ComputeStrongBranchLimits(4, 0, 10, node).sbCands, 0);
    EXPECT_EQ(ComputeStrongBranchLimits(4, 0, 10, root).sbCands, 80);
    // Rule 4 also restricts itself to the root, but on top of that depends on strongInit: clearing
    // it turns 80 candidates into 0. The iteration limit does not drop to zero with them; it stays
    // at 20, the lowest value the limit can take.
    root.strongInit = 0;
    EXPECT_EQ(ComputeStrongBranchLimits(4, 0, 10, root).sbCands, 0);
    EXPECT_EQ(ComputeStrongBranchLimits(4, 0, 10, root).lpIterLimit, 20);
    // A used-up budget: rule 4 stops, rules 0 and 5 keep two candidates every fourth clock tick.
    StrongBranchStats spent = node;
    // One million strong-branching iterations against no other LP iterations is an overspent
    // budget whatever the share allowed. Clock 8 is a multiple of four, so two candidates remain.
    spent.sbItersTotal = 1000000;
    spent.nodeClock = 8;
    EXPECT_EQ(ComputeStrongBranchLimits(0, 0, 10, spent).sbCands, 2);
    // Clock 9 is not a multiple of four, and the full counts of a first call come back, 25 for
    // rule 5 and 125 for rule 3, although the budget is still overspent.
    spent.nodeClock = 9;
    EXPECT_EQ(ComputeStrongBranchLimits(5, 0, 10, spent).sbCands, 25);
    EXPECT_EQ(ComputeStrongBranchLimits(3, 0, 10, spent).sbCands, 125);
}

TEST(StrongBranchLimitsTest, ChildIterationLimitStaysInRange) {
    // Large enough that adding three such counters, or multiplying one by a small factor,
    // overflows a signed 64-bit integer. Together with negative counters and clocks this checks
    // that the limits stay in range for any input, not just for plausible statistics.
    const long long big = 4000000000000000000LL;
    const long long values[] = {-big, -5, 0, 3, 99, 1000, 123456, big};
    for (long long a : values)
        for (long long clock : {-1LL, 0LL, 9LL, 10LL, 500LL, big})
            for (long long depth : {0LL, 6LL, 1000LL})
                for (bool isRoot : {false, true})
                    for (int rule = 0; rule <= 5; ++rule) {
                        StrongBranchStats s;
                        s.rootLpIters = a;
                        // Divides before it multiplies: big / 8 * 7 is 3.5e18 and fits, while big
                        // * 7 would overflow in the test itself.
                        s.nodeLpIters = a / 8 * 7;
                        s.allLpIters = a;
                        s.sbItersTotal = a / 2;
                        s.nodeClock = clock;
                        s.depth = depth;
                        s.depthRef = a / 5;
                        s.isRoot = isRoot;
                        const StrongBranchLimits lim = ComputeStrongBranchLimits(rule, 0, 7, s);
                        EXPECT_GE(lim.lpIterLimit, 20);
                        EXPECT_LE(lim.lpIterLimit, 500);
                        EXPECT_GE(lim.relThreshold, 0);
                    }
}

TEST(StrongBranchLimitsTest, ReliabilityThresholdAndNodeBudget) {
    StrongBranchStats s;  // nothing spent: the full threshold
    // With nothing spent, rule 0 asks for 6 observations before it relies on a pseudo-cost and
    // rule 3 asks for 240, so rule 3 goes on strong-branching the same candidates far longer.
    EXPECT_EQ(ComputeStrongBranchLimits(0, 0, 5, s).relThreshold, 6);
    EXPECT_EQ(ComputeStrongBranchLimits(3, 0, 5, s).relThreshold, 240);
    s.sbItersTotal = 1000000;  // far beyond the budget: one observation suffices
    s.allLpIters = 1000000;
    EXPECT_EQ(ComputeStrongBranchLimits(0, 0, 5, s).relThreshold, 1);
    StrongBranchLimits lim;
    lim.sbCands = 10;
    lim.lpIterLimit = 500;
    // 100 is the floor, returned even when the last argument is 0 and the product is nothing.
    EXPECT_EQ(StrongBranchNodeBudget(lim, 0, 0), 100);
    EXPECT_EQ(StrongBranchNodeBudget(lim, 0, 3), 899);  // 0.6 * 3 * 500 truncated in doubles
    // For 50 the product 0.6 * 50 * 500 would be 15000, yet the result is 1000, so a second cap
    // applies. That cap depends on the middle argument: raising it from 0 to 400 lifts the result
    // to 3000.
    EXPECT_EQ(StrongBranchNodeBudget(lim, 0, 50), 1000);
    EXPECT_EQ(StrongBranchNodeBudget(lim, 400, 50), 3000);
    // The tolerance grows with the scores. A difference of 0.00005 ties at 1.0 and one of 0.001
    // does not, whereas at a million a difference of 5 still counts as equal. A fixed tolerance
    // could not satisfy all three lines.
    EXPECT_TRUE(BranchScoresTie(1.0, 1.00005));
    EXPECT_FALSE(BranchScoresTie(1.0, 1.001));
    EXPECT_TRUE(BranchScoresTie(1e6, 1e6 + 5));
}

// --- bookkeeping ----------------------------------------------------------------------------------

TEST(BranchDecisionTest, ImplicationReportsAreCheckedAgainstTheRecord) {
    // The branch keeps its strong-branching records in a list and, next to it, a map from
    // candidate to position in that list. The test breaks each link in turn: first the record
    // names a different candidate, then the map lists a candidate without a usable position. Both
    // must raise the internal error rather than write into the wrong record.
    BranchWorkerData d(1, 3);
    Branch& b = *d.branch;
    OptimizeRet ret = static_cast<OptimizeRet>(5);
    double obj = 0;
    b.AddSbImplication(2, ret, obj, false, true, 1, 0, 1, 0.5, false);  // no record: passes
    b.AddStrongBranchElem(2);
    b.AddSbImplication(2, ret, obj, false, true, 1, 0, 1, 0.5, false);
    BranchTestPeer::SbElems(b).back().var = 3;  // the record names another candidate
    EXPECT_EQ(test::ExcCodeOf([&] { b.AddSbImplication(2, ret, obj, false, false, 1, 0, 1, 0.5, false); }),
              TvoRetPosBug);
    BranchTestPeer::SbPos(b).ChangeIdx(3, -1);  // listed without a record
    EXPECT_EQ(test::ExcCodeOf([&] { b.AddSbImplication(3, ret, obj, false, false, 1, 0, 1, 0.5, false); }),
              TvoRetPosBug);
}

TEST(BranchDecisionTest, StrongBranchingIterationsAccumulatePerNode) {
    BranchWorkerData d(0, 4);
    SetDecisionCandidates(d, {{0, 0.5}, {1, 0.4}});
    DecisionRun run;
    // The third argument of Run is noLookahead. This first run makes sure that a decision without
    // trials leaves the total at zero.
    ASSERT_EQ(run.Run(d, 0, true), BranchRetBranched);  // no strong branching
    EXPECT_EQ(d.branch->GetTotalIters(), 0);
    ASSERT_EQ(run.Run(d), BranchRetBranched);
    const long long first = d.branch->GetTotalIters();
    EXPECT_EQ(first, 40);  // two candidates, two trials of 10 iterations
    EXPECT_EQ(run.sbIters, 40);
    // A further decision at the same node adds its 40 iterations to the total instead of replacing
    // it, which makes 80.
    ASSERT_EQ(run.Run(d), BranchRetBranched);
    EXPECT_EQ(d.branch->GetTotalIters(), first + 40);
    // ResetHistory is what starts a new count. Without it the iterations of one node would be
    // carried into the next.
    d.branch->ResetHistory();
    EXPECT_EQ(d.branch->GetTotalIters(), 0);
}

// --- children -------------------------------------------------------------------------------------

TEST(BranchDecisionTest, EmptyCandidateListMakesNoChildren) {
    // An empty list is not an error. The result is still BranchRetBranched, so that value alone
    // does not promise children: GetNumBranchVars must be checked before a child is read.
    BranchWorkerData d(1, 2);
    SetDecisionCandidates(d, {});
    DecisionRun run;
    EXPECT_EQ(run.Run(d), BranchRetBranched);
    EXPECT_EQ(d.branch->GetNumBranchVars(), 0);
    EXPECT_TRUE(d.strongCalls.empty());
}

TEST(BranchDecisionTest, ChildrenOfRangedAndFreeCandidates) {
    {
        // The domain [2, 3] is split at 2.5. The down child takes floor(2.5) = 2 as its upper
        // bound and the up child takes 3 as its lower bound. In both the bounds then meet, so the
        // key changes from ranged to fixed.
        BranchWorkerData d(FreeRows(0), ColumnsWith(2, 0, {TvoVarTypeInt, TvoBndRa, 2, 3}), Dense());
        SetDecisionCandidates(d, {{0, 2.5}});
        DecisionRun run;
        ASSERT_EQ(run.Run(d, 0, true), BranchRetBranched);
        ASSERT_EQ(d.branch->GetNumBranchVars(), 2);
        const BranchVar& down = d.branch->GetBranchVar(0);
        const BranchVar& up = d.branch->GetBranchVar(1);
        EXPECT_TRUE(down.IsDown());
        EXPECT_EQ(down.GetNewKey(), TvoBndFx);
        EXPECT_EQ(down.GetNewLo(), 2);
        EXPECT_EQ(down.GetNewUp(), 2);
        EXPECT_FALSE(up.IsDown());
        EXPECT_EQ(up.GetNewKey(), TvoBndFx);
        EXPECT_EQ(up.GetNewLo(), 3);
        EXPECT_EQ(up.GetNewUp(), 3);
        EXPECT_EQ(down.GetVar(), 0);
        EXPECT_EQ(down.GetX(), 2.5);
    }
    {
        // A free integer whose stored bounds sit next to the value: the children add one bound each.
        BranchWorkerData d(FreeRows(0), ColumnsWith(2, 1, {TvoVarTypeInt, TvoBndFr, 0, 1}), Dense());
        // The key decides which bounds exist, not the stored numbers. If the stored 0 and 1 were
        // believed, floor(0.5) = 0 would meet the lower bound and the down child would come out as
        // fixed instead of having an upper bound only.
        SetDecisionCandidates(d, {{1, 0.5}});
        DecisionRun run;
        ASSERT_EQ(run.Run(d, 0, true), BranchRetBranched);
        ASSERT_EQ(d.branch->GetNumBranchVars(), 2);
        EXPECT_EQ(d.branch->GetBranchVar(0).GetNewKey(), TvoBndUp);
        EXPECT_EQ(d.branch->GetBranchVar(0).GetNewUp(), 0);
        EXPECT_EQ(d.branch->GetBranchVar(1).GetNewKey(), TvoBndLo);
        EXPECT_EQ(d.branch->GetBranchVar(1).GetNewLo(), 1);
    }
}

TEST(BranchDecisionTest, ChildrenSplitTheCurrentDomainWhenTheLpValueLiesOutsideIt) {
    // Bounds tightened after the LP solve leave x outside the column's domain: the child on the
    // far side crosses, the other keeps the domain, and a fixed column keeps its one value.
    struct Side {
        TvoBoundKey key;
        double lo, up;
    };
    struct Case {
        TvoBoundKey key;
        double lo, up, x;
        Side downChild, upChild;
    };
    // The new bounds are the tighter of the domain and the split. For [18, 18] and x = 19.5 the
    // down child gets min(18, 19) = 18 and the up child starts at 20, which gives the crossed pair
    // 20, 18. For [19, 22] and x = 18.5 the down child ends at 18 below its lower bound 19, and
    // the up child keeps max(19, 19) = 19.
    const Case cases[] = {
        {TvoBndFx, 18, 18, 19.5, {TvoBndFx, 18, 18}, {TvoBndFx, 20, 18}},
        {TvoBndFx, 18, 18, 17.5, {TvoBndFx, 18, 17}, {TvoBndFx, 18, 18}},
        {TvoBndRa, 19, 22, 18.5, {TvoBndRa, 19, 18}, {TvoBndRa, 19, 22}},
        {TvoBndRa, 15, 18, 18.5, {TvoBndRa, 15, 18}, {TvoBndRa, 19, 18}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "key " << int(k.key) << " [" << k.lo << ", " << k.up << "] x " << k.x);
        BranchWorkerData d(FreeRows(0), ColumnsWith(2, 0, {TvoVarTypeInt, k.key, k.lo, k.up}), Dense());
        SetDecisionCandidates(d, {{0, k.x}});
        DecisionRun run;
        ASSERT_EQ(run.Run(d, 0, true), BranchRetBranched);
        ASSERT_EQ(d.branch->GetNumBranchVars(), 2);
        const BranchVar& down = d.branch->GetBranchVar(0);
        const BranchVar& up = d.branch->GetBranchVar(1);
        // A crossed child keeps the key of its column: a ranged column stays ranged at [19, 18],
        // and a fixed one stays fixed at [20, 18]. Only bounds that are equal turn a ranged key
        // into a fixed one.
        EXPECT_EQ(down.GetNewKey(), k.downChild.key);
        EXPECT_EQ(down.GetNewLo(), k.downChild.lo);
        EXPECT_EQ(down.GetNewUp(), k.downChild.up);
        EXPECT_EQ(up.GetNewKey(), k.upChild.key);
        EXPECT_EQ(up.GetNewLo(), k.upChild.lo);
        EXPECT_EQ(up.GetNewUp(), k.upChild.up);
    }
}

TEST(BranchDecisionTest, WithoutLookaheadNoProbeAndNoStrongBranching) {
    BranchWorkerData d(0, 3);
    SetDecisionCandidates(d, {{0, 0.5}, {1, 0.3}, {2, 0.6}});
    // Both sides of the first candidate are scripted as infeasible. Had the trials been consulted,
    // the node could not end as an ordinary branching with two children, so the result itself
    // shows that they were not run.
    d.trials[{d.m + 0, false}] = StrongTrial{6, 0, false};
    d.trials[{d.m + 0, true}] = StrongTrial{6, 0, false};
    const std::vector<ItemBounds> before = LocalBounds(d);
    DecisionRun run;
    EXPECT_EQ(run.Run(d, 0, true), BranchRetBranched);
    EXPECT_TRUE(d.strongCalls.empty());
    EXPECT_EQ(StatOf(d, TreeWorkerStatItemIntStrongCalls), 0);
    EXPECT_EQ(LocalBounds(d), before);
    EXPECT_EQ(d.branch->GetNumBranchVars(), 2);
}

// Lookahead is allowed here, but with one candidate there is no choice for trials to settle, so
// the decision goes straight to the children.
TEST(BranchDecisionTest, SingleCandidateIsNotStrongBranched) {
    BranchWorkerData d(0, 3);
    SetDecisionCandidates(d, {{1, 0.5}});
    DecisionRun run;
    EXPECT_EQ(run.Run(d), BranchRetBranched);
    EXPECT_TRUE(d.strongCalls.empty());
    ASSERT_EQ(d.branch->GetNumBranchVars(), 2);
    EXPECT_EQ(d.branch->GetBranchVar(0).GetVar(), d.m + 1);
}

// --- strong branching -----------------------------------------------------------------------------

TEST(BranchDecisionTest, InfeasibleDownSideFixesTheCandidateUp) {
    BranchWorkerData d(0, 3);
    SetDecisionCandidates(d, {{0, 0.5}, {1, 0.4}, {2, 0.7}});
    const int c = d.m + 1;
    d.trials[{c, false}] = StrongTrial{6, 0, false};
    d.trials[{c, true}] = StrongTrial{5, 2.0, true, 1};
    DecisionRun run;
    // BranchRetReduced instead of BranchRetBranched: the node's own domain was tightened, so the
    // node is to be processed again rather than split.
    EXPECT_EQ(run.Run(d), BranchRetReduced);
    EXPECT_EQ(d.vars.GetLos()[1], 1);  // ceil(0.4 - tolInt)
    EXPECT_EQ(d.vars.GetKeys()[1], TvoBndFx);
    // Only the side that was solved yields a gain. The infeasible side has no objective change to
    // learn from and must not enter the pseudo-costs.
    EXPECT_EQ(d.StrongObservations(c, true), 1);
    EXPECT_EQ(d.StrongObservations(c, false), 0);
    EXPECT_EQ(run.numInfeasible, 1);
    // One binary moving from [0, 1] to [1, 1] counts both as a fixing and as a tightened bound.
    EXPECT_EQ(StatOf(d, TreeWorkerStatItemIntNumStrongFixesDelta), 1);
    EXPECT_EQ(StatOf(d, TreeWorkerStatItemIntNumStrongTightBndDelta), 1);
}

TEST(BranchDecisionTest, SolvedTrialsCloseTheNodeWithItsOptimum) {
    // min x0 + 2 x1 + x2 + 1.5 x3 with x1 + x2 >= 1.5 and 2 x0 + 2 x3 >= 1: the node LP has
    // x0 = x1 = 0.5 and x2 = 1 (objective 2.5). x1 at 0 leaves x2 >= 1.5: its down trial is
    // infeasible. Its up trial rounds to the optimum x = (1, 1, 1, 0) of objective 4, which
    // nothing else in the node beats: the node is closed with the optimum as the incumbent.
    std::vector<BranchColumn> cols = BinaryColumns(4);
    const double obj[4] = {1, 2, 1, 1.5};
    for (int j = 0; j < 4; ++j) cols[static_cast<std::size_t>(j)].obj = obj[j];
    BranchWorkerData d({{TvoBndLo, 1.5, 0, 0}, {TvoBndLo, 1, 0, 0}}, cols, {{0, 1, 1, 0}, {2, 0, 0, 2}});
    d.SolveTrialsForReal();
    TvoVector<double> fractions(d.fracWidths.get_allocator());
    // Here the candidates come from a real LP solve, not from SetDecisionCandidates. Only x0 and
    // x1 at 0.5 qualify, since x2 = 1 and x3 = 0 are integral. The fractions vector is filled but
    // not used further, because Run computes its own from X.
    ASSERT_TRUE(d.SolveNodeLp(fractions));
    ASSERT_EQ(d.fracVars.size(), 2u);
    EXPECT_NEAR(d.node->GetLPBound(), 2.5, 1e-9);
    DecisionRun run;
    EXPECT_EQ(run.Run(d), BranchRetInfeasible);
    EXPECT_NEAR(d.Incumbent(), 4.0, 1e-9);
    // One side of each kind: the down trial of x1 counts as infeasible, and the up trial counts as
    // cut off once its rounded solution has become the incumbent.
    EXPECT_EQ(run.numInfeasible, 1);
    EXPECT_EQ(run.numCutOff, 1);
    const TvoVector<StrongBranchElem>& records = BranchTestPeer::SbElems(*d.branch);
    EXPECT_TRUE(std::any_of(records.begin(), records.end(),
                            [&d](const StrongBranchElem& e) { return e.var == d.m + 1; }));
}

TEST(BranchDecisionTest, BothSidesCutOffClosesTheNodeAtOnce) {
    BranchWorkerData d(0, 3);
    SetDecisionCandidates(d, {{0, 0.5}, {1, 0.4}, {2, 0.7}});
    // All candidates get the same script, so the outcome does not depend on which one the ranking
    // puts first.
    for (int j = 0; j < 3; ++j) {
        d.trials[{d.m + j, false}] = StrongTrial{8, 9.0, true};
        d.trials[{d.m + j, true}] = StrongTrial{8, 9.0, true};
    }
    DecisionRun run;
    EXPECT_EQ(run.Run(d), BranchRetCutOff);
    // strongCalls holds one entry per candidate and not per side, while numCutOff counts sides.
    // One closed candidate therefore gives 1 here and 2 there.
    EXPECT_EQ(d.strongCalls.size(), 1u);
    EXPECT_EQ(run.numCutOff, 2);
    EXPECT_EQ(AllStrongObservations(d), 2);  // the cut-off record feeds the pseudo-costs
}

TEST(BranchDecisionTest, IntegralDownSideAndInfeasibleUpSideSolveTheNode) {
    // Objective x0 + x1 + x2: the incumbent 3.5 leaves room for the trials' objective 3.
    std::vector<BranchColumn> cols = BinaryColumns(3);
    for (BranchColumn& c : cols) c.obj = 1;
    BranchWorkerData d(FreeRows(0), cols, Dense());
    SetDecisionCandidates(d, {{0, 0.5}, {1, 0.4}});
    d.SetIncumbent(3.5);
    for (int j = 0; j < 2; ++j) {
        d.trials[{d.m + j, false}] = StrongTrial{1, 3.0, true};
        d.trials[{d.m + j, true}] = StrongTrial{6, 0, false};
    }
    DecisionRun run;
    EXPECT_EQ(run.Run(d), BranchRetSolved);
    // The down side is solved by its integral LP and the up side is empty, so no part of the node
    // can still beat the incumbent. The bound must reach the incumbent's 3.5 and may not stay at
    // the trial's 3.0.
    EXPECT_GE(d.node->GetLPBound(), 3.5);
    EXPECT_EQ(d.strongCalls.size(), 1u);
}

TEST(BranchDecisionTest, StopOnFixingsEndsAfterTheFourthFixing) {
    BranchWorkerData d(0, 8);
    std::vector<std::pair<int, double>> cands;
    for (int j = 0; j < 8; ++j) {
        cands.push_back({j, 0.5});
        // Eight infeasible down sides are on offer and each one tried fixes its column at one.
        // Four calls therefore mean that the stop took effect with candidates still waiting.
        d.trials[{d.m + j, false}] = StrongTrial{6, 0, false};
    }
    SetDecisionCandidates(d, cands);
    DecisionRun run;
    EXPECT_EQ(run.Run(d, 0, false, true), BranchRetReduced);
    EXPECT_EQ(d.strongCalls.size(), 4u);
}

TEST(BranchDecisionTest, CandidateFixedByCoverPropagationIsSkipped) {
    // A clique: at most one of x0 and x1 is at one. The first candidate's down side is infeasible,
    // so it is fixed at one, and propagating the clique fixes the other at zero: it is not
    // strong-branched any more.
    BranchWorkerData d(0, 2);
    ASSERT_TRUE(Add(d.tools, d.logics.GetCliqueGraph(), {Lit(0, 1), Lit(1, 1)}, 1));
    SetDecisionCandidates(d, {{0, 0.5}, {1, 0.5}});
    // Both candidates are scripted because either may be tried first. The order is read back from
    // strongCalls below, so the test does not depend on how the ranking breaks the tie.
    for (int j = 0; j < 2; ++j) d.trials[{d.m + j, false}] = StrongTrial{6, 0, false};
    DecisionRun run;
    EXPECT_EQ(run.Run(d), BranchRetReduced);
    ASSERT_EQ(d.strongCalls.size(), 1u);
    const int first = d.strongCalls[0] - d.m;
    const int other = 1 - first;
    // The extra parentheses around ItemBounds are needed: the macro would otherwise split its
    // arguments at the commas inside the braces.
    EXPECT_EQ(LocalBounds(d)[first], (ItemBounds{TvoBndFx, 1, 1}));
    EXPECT_EQ(LocalBounds(d)[other], (ItemBounds{TvoBndFx, 0, 0}));
}

TEST(BranchDecisionTest, StoppingResultsLeaveThePseudoCostsAlone) {
    struct Case {
        int trialRet;
        BranchRet expected;
    } cases[] = {{2, BranchRetStopped}, {3, BranchRetTimeLimit}, {7, BranchRetUnbounded}};
    for (const Case& c : cases) {
        BranchWorkerData d(0, 3);
        SetDecisionCandidates(d, {{0, 0.5}, {1, 0.4}, {2, 0.3}});
        // Only the up side is scripted; the down side keeps the fixture's default trial. The
        // expected total of zero observations covers both sides, so nothing of an interrupted
        // candidate may be recorded, not even from a side that finished.
        for (int j = 0; j < 3; ++j) d.trials[{d.m + j, true}] = StrongTrial{c.trialRet, 1.0, true};
        DecisionRun run;
        EXPECT_EQ(run.Run(d), c.expected) << c.trialRet;
        EXPECT_EQ(AllStrongObservations(d), 0) << c.trialRet;
    }
    BranchWorkerData d(0, 3);
    SetDecisionCandidates(d, {{0, 0.5}, {1, 0.4}});
    d.node->SetType(5);  // pruned by another thread
    // What another thread has pruned by now depends on timing, so this case is run with the
    // deterministic parameter at 0.
    d.intParams.GetElem(TvoPrmIntMipDeterministic).Get(ParamCur) = 0;
    DecisionRun run;
    EXPECT_EQ(run.Run(d), BranchRetPruned);
    EXPECT_TRUE(d.strongCalls.empty());
    EXPECT_EQ(AllStrongObservations(d), 0);
}

TEST(BranchDecisionTest, StrongBranchingRaisesTheNodeBoundAndTheChildBounds) {
    BranchWorkerData d(0, 2);
    SetDecisionCandidates(d, {{0, 0.5}, {1, 0.5}});
    d.trials[{d.m + 0, false}] = StrongTrial{5, 2.0, true};
    d.trials[{d.m + 0, true}] = StrongTrial{5, 4.0, true};
    d.trials[{d.m + 1, false}] = StrongTrial{5, 1.0, true};
    d.trials[{d.m + 1, true}] = StrongTrial{5, 1.5, true};
    DecisionRun run;
    ASSERT_EQ(run.Run(d), BranchRetBranched);
    // A candidate proves the weaker of its two sides for the node: min(2, 4) = 2 for the first
    // column and min(1, 1.5) = 1 for the second. The node takes the better proof, max(2, 1) = 2,
    // whichever column is branched on.
    EXPECT_EQ(d.node->GetLPBound(), 2.0);
    ASSERT_EQ(d.branch->GetNumBranchVars(), 2);
    const BranchVar& down = d.branch->GetBranchVar(0);
    const BranchVar& up = d.branch->GetBranchVar(1);
    EXPECT_GE(down.GetChildBound(), 2.0);
    // A child starts from its own trial's objective if that is stronger than the node bound. The
    // up child of the first column gets 4; if the second column were chosen, its 1.5 would be
    // weaker than the node's 2, so 2 is what must hold.
    EXPECT_GE(up.GetChildBound(), down.GetVar() == d.m ? 4.0 : 2.0);
    for (bool up : {false, true})
        EXPECT_EQ(d.StrongObservations(d.m + 0, up) + d.StrongObservations(d.m + 1, up), 2) << up;
}

// --- the host's callback --------------------------------------------------------------------------

struct CallbackScript {
    int choose = -1;
    int ret = 0;
    int result = 0;
    int calls = 0;
};

int ChoosingCallback(TvoWhere where, void* handle, void* user) {
    auto* s = static_cast<CallbackScript*>(user);
    auto* h = static_cast<CallbackHandle*>(handle);
    ++s->calls;
    EXPECT_EQ(where, TvoWhereOptMipBranchDecision);
    // Since -1 stands for no call at all, the test of a negative choice has to use another value,
    // which is why it passes -5.
    if (s->choose != -1) h->branch->SetUserBranchVar(s->choose);
    h->branchResult = s->result;
    return s->ret;
}

// Choices outside the columns 0 to 5 are dropped silently. Choices inside that range which cannot
// be branched on are dropped with a warning: column 3 is continuous, column 4 has an integral
// value and column 5 is fixed.
TEST(BranchDecisionTest, CallbackChoiceIsTakenOnlyForFractionalIntegers) {
    struct Case {
        int choose;
        bool taken;
        bool warned;
    } cases[] = {{-5, false, false}, {7, false, false}, {2, true, false},
                 {3, false, true},   {4, false, true},  {5, false, true}};
    for (const Case& c : cases) {
        std::vector<BranchColumn> cols = BinaryColumns(6);
        cols[3].type = TvoVarTypeCont;
        // Fixed at one although X() is set to 0.5 below: a fractional value is not enough when the
        // domain leaves nothing to split.
        cols[5] = {TvoVarTypeBin, TvoBndFx, 1, 1};
        BranchWorkerData d(FreeRows(0), cols, Dense());
        // Column 0 is the only candidate, so it is what the decision falls back to whenever the
        // host's choice is refused. Choice 2 shows that the host may pick a column outside the
        // candidate list.
        SetDecisionCandidates(d, {{0, 0.5}});
        d.X()[2] = 0.3;  // a fractional binary that is not a candidate
        d.X()[3] = 0.3;
        d.X()[4] = 1.0;  // integral
        d.X()[5] = 0.5;
        std::vector<std::wstring> warnings;
        d.tools.SetCallbackW(
            [](TvoStream s, const wchar_t* text, void* h) {
                if (s == TvoStrWarning) static_cast<std::vector<std::wstring>*>(h)->push_back(text);
            },
            &warnings);
        CallbackScript script;
        script.choose = c.choose;
        TreeWorkerTestPeer::SetOptimizeCallback(d.worker, ChoosingCallback, &script);
        DecisionRun run;
        ASSERT_EQ(run.Run(d, 0, true), BranchRetBranched);
        EXPECT_EQ(script.calls, 1);
        ASSERT_EQ(d.branch->GetNumBranchVars(), 2);
        // The callback speaks in column numbers while the children carry candidate ids, hence the
        // d.m that is added on this side only.
        EXPECT_EQ(d.branch->GetBranchVar(0).GetVar(), d.m + (c.taken ? c.choose : 0)) << c.choose;
        ASSERT_EQ(warnings.size(), c.warned ? 1u : 0u) << c.choose;
        if (c.warned) {
            EXPECT_NE(warnings[0].find(L"Branching variable " + std::to_wstring(c.choose) +
                                       L" chosen in the callback is ignored: it is not a fractional integer "
                                       L"variable"),
                      std::wstring::npos);
        }
    }
}

TEST(BranchDecisionTest, CallbackReturnAndResultEndTheDecision) {
    BranchWorkerData d(0, 3);
    SetDecisionCandidates(d, {{0, 0.5}, {1, 0.5}});
    CallbackScript script;
    TreeWorkerTestPeer::SetOptimizeCallback(d.worker, ChoosingCallback, &script);
    DecisionRun run;
    script.ret = 1;
    // A nonzero return ends the decision before any child is made. The result field was 0 at this
    // point, so the return value alone causes the stop.
    EXPECT_EQ(run.Run(d, 0, true), BranchRetStopped);
    EXPECT_EQ(d.branch->GetNumBranchVars(), 0);
    script.ret = 0;
    script.result = BranchRetPruned;
    EXPECT_EQ(run.Run(d, 0, true), BranchRetPruned);
    // Without candidates the choice changes nothing.
    script.result = 0;
    script.choose = 1;
    // An empty list does not touch X(), so column 1 still holds 0.5 from the setup above and would
    // be an acceptable choice. It is the empty list that keeps children from being made.
    SetDecisionCandidates(d, {});
    EXPECT_EQ(run.Run(d, 0, true), BranchRetBranched);
    EXPECT_EQ(d.branch->GetNumBranchVars(), 0);
}

// --- determinism ----------------------------------------------------------------------------------

std::vector<double> CandidateScoresOf(Branch& b) {
    // Flattens each pair into two numbers, the candidate's position and then its score, so that
    // two runs can be compared with a plain vector comparison.
    std::vector<double> v;
    for (const IdxPair<double>& e : BranchTestPeer::CandScores(b)) {
        v.push_back(e.idx);
        v.push_back(e.val);
    }
    return v;
}

TEST(BranchDecisionTest, WeightsComeBackAndRunsRepeat) {
    std::vector<double> scores[2];
    std::vector<int> vars[2];
    double next[2];
    for (int r = 0; r < 2; ++r) {
        // Each round builds the fixture anew with the same arguments. Reusing it would let the
        // pseudo-costs learned in the first round change the scores of the second.
        BranchWorkerData d(0, 5, 11);
        SetDecisionCandidates(d, {{0, 0.5}, {1, 0.3}, {2, 0.8}, {4, 0.45}});
        d.trials[{d.m + 2, false}] = StrongTrial{5, 1.0, true, 2};
        d.trials[{d.m + 2, true}] = StrongTrial{5, 3.0, true, 1};
        const BranchWeights before = d.branch->GetWeights();
        DecisionRun run;
        ASSERT_EQ(run.Run(d), BranchRetBranched);
        EXPECT_EQ(d.branch->GetWeights(), before);
        // The results have to be copied before the throwing run below, which goes through the same
        // Branch object again.
        scores[r] = CandidateScoresOf(*d.branch);
        for (int k = 0; k < d.branch->GetNumBranchVars(); ++k)
            vars[r].push_back(d.branch->GetBranchVar(k).GetVar());
        // One draw after the decision exposes the state of the generator. Equal draws in both
        // rounds mean that the decision used up the same random numbers, which later steps depend
        // on as much as on the chosen variable.
        next[r] = d.tools.GetGenerator()();
        // An exception in the middle of the call still restores the weights.
        d.solveTrial = [](int, bool) -> StrongTrial { TVO_THROW(TvoRetPosBug); };
        EXPECT_EQ(test::ExcCodeOf([&] { run.Run(d); }), TvoRetPosBug);
        EXPECT_EQ(d.branch->GetWeights(), before);
    }
    // Exact equality of doubles is intended: a repeated run has to give the same bits, not merely
    // close scores.
    EXPECT_EQ(scores[0], scores[1]);
    EXPECT_EQ(vars[0], vars[1]);
    EXPECT_EQ(next[0], next[1]);
}

TEST(BranchDecisionTest, RuleOutsideTheRangeIsAnInternalError) {
    BranchWorkerData d(0, 2);
    SetDecisionCandidates(d, {{0, 0.5}});
    DecisionRun run;
    // Rules run from 0 to 5, so 6 and -1 are the nearest values outside the range on either side.
    // Both must throw, and neither may leave changed weights behind.
    EXPECT_EQ(test::ExcCodeOf([&] { run.Run(d, 6); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { run.Run(d, -1); }), TvoRetPosBug);
    EXPECT_EQ(d.branch->GetWeights(), DefaultBranchWeights());
}

}  // namespace
}  // namespace tvo

namespace tvo {
namespace {

// --- the rounding probe -----------------------------------------------------------------------------

// A row over the first columns of a 30-column problem: the probe's effort, a tenth of the
// larger dimension, must exceed the column lengths for it to look at the rows.
std::vector<double> ProbeRow(std::vector<double> head) {
    // With 30 columns the effort is 30 / 10 = 3, above the one or two entries that the columns
    // have in the tests below. A problem with only the three columns in use would get an effort
    // below 1, and the probe would not look at the rows.
    head.resize(30, 0.0);
    return head;
}

TEST(BranchProbeTest, OneFailingSideFixesTheOtherAndTheProbeGoesOn) {
    // x0 + x1 >= 1.5 over binaries: rounding either down leaves the row unsatisfiable.
    BranchWorkerData d({{TvoBndLo, 1.5, 0, 0}}, BinaryColumns(30), {ProbeRow({1, 1})});
    // With x0 at 0 the row reaches at most 1, below 1.5, and the same holds for x1. Each
    // candidate's down side fails by itself, so finding both columns fixed after one call shows
    // that the first fixing did not end the probe.
    SetDecisionCandidates(d, {{0, 0.75}, {1, 0.75}});
    DecisionRun run;
    EXPECT_EQ(run.Run(d), BranchRetReduced);
    EXPECT_EQ(d.vars.GetLos()[0], 1);
    EXPECT_EQ(d.vars.GetLos()[1], 1);
    EXPECT_TRUE(d.strongCalls.empty());  // the decision ends with the probe
    EXPECT_EQ(d.branch->GetWeights(), DefaultBranchWeights());
}

TEST(BranchProbeTest, BothSidesFailingStopAtTheFirstSuchCandidate) {
    // x0 + x1 >= 1.5 and x1 + x2 <= 0.5: x1 fails both ways; x0 and x2 come after it.
    BranchWorkerData d({{TvoBndLo, 1.5, 0, 0}, {TvoBndUp, 0, 0.5, 0}}, BinaryColumns(30),
                       {ProbeRow({1, 1}), ProbeRow({0, 1, 1})});
    // The order matters. At x1 = 0 the first row reaches at most 1, and at x1 = 1 the second row
    // is at least 1, above 0.5. Rounding x0 down or x2 up fails as well, so a probe that went on
    // to them would fix bounds, and the comparison with the snapshot would notice.
    SetDecisionCandidates(d, {{1, 0.5}, {0, 0.5}, {2, 0.5}});
    const std::vector<ItemBounds> before = LocalBounds(d);
    DecisionRun run;
    EXPECT_EQ(run.Run(d), BranchRetInfeasible);
    EXPECT_EQ(LocalBounds(d), before);
}

}  // namespace
}  // namespace tvo

namespace tvo {
namespace {

// --- ranking ----------------------------------------------------------------------------------------

void AddStrongObservations(BranchWorkerData& d, int c, int n) {
    // Adds n strong-branching observations to each side, all with the same gain, so that
    // candidates treated this way do not differ in their pseudo-costs.
    for (int k = 0; k < n; ++k) {
        d.pseudoCost.UpdatePseudoCostDownI(c, 1.0, 0.0, 0, true, 1.0);
        d.pseudoCost.UpdatePseudoCostUpI(c, 1.0, 0.0, 0, true, 1.0);
    }
}

// The lists store a candidate's position in the decision's candidate list, not its column or its
// id.
bool Listed(const TvoVector<IdxPair<double>>& list, int pos) {
    for (const IdxPair<double>& e : list)
        if (e.idx == pos) return true;
    return false;
}

TEST(BranchRankTest, TiesGoToTheSmallerCeilingThenToTheFirstSeen) {
    struct Case {
        std::vector<std::pair<int, double>> cands;
        int chosen;  // column
    } cases[] = {{{{0, 2.5}, {1, 0.5}}, 1},
                 {{{1, 0.5}, {0, 2.5}}, 1},
                 {{{0, 0.5}, {1, 0.5}}, 0},
                 {{{1, 0.5}, {0, 0.5}}, 1},
                 {{{0, -1.5}, {1, 1.5}}, 0}};
    for (const Case& c : cases) {
        const BranchColumn integer{TvoVarTypeInt, TvoBndRa, -5, 5};
        BranchWorkerData d(FreeRows(0), {integer, integer}, Dense());
        BranchTestPeer::Weights(*d.branch).fill(0.0);  // every score is 0: all candidates tie
        SetDecisionCandidates(d, c.cands);
        DecisionRun run;
        ASSERT_EQ(run.Run(d, 0, true), BranchRetBranched);
        ASSERT_EQ(d.branch->GetNumBranchVars(), 2);
        EXPECT_EQ(d.branch->GetBranchVar(0).GetVar(), c.chosen) << c.cands[0].second;
    }
}

// Rows x0 + x2 <= 1.5 and x0 - x3 >= -0.5 hold x0 at 0.5 while x2 and x3 sit at one in the
// solved node LP of min -2 x2 - 2 x3; x1 is free of rows. Under a cutoff at the node LP's
// objective (-4) the reduced costs fix x2 and x3 at one, and then neither side of x0 has room. x0
// and x1 are the candidates, each reliable (ten observations, 100 nodes old). Returns x0's score;
// the bound-interval pre-pass's cutoff is the node LP's objective or none.
double BlockedCandidateScore(bool cutoffAtNodeObj, bool* listedUnreliable, int* chosen) {
    std::vector<BranchColumn> cols = BinaryColumns(4);
    for (BranchColumn& c : cols) c.obj = 0;
    cols[2].obj = cols[3].obj = -2;
    BranchWorkerData d({{TvoBndUp, 0, 1.5, 0}, {TvoBndLo, -0.5, 0, 0}}, cols, {{1, 0, 1, 0}, {1, 0, 0, -1}});
    // The solve has to come first, since it supplies the reduced costs and x0's value.
    // SetDecisionCandidates afterwards writes 0.5 for x1, which no row or cost determines. The
    // checks in this helper are EXPECT because gtest's ASSERT macros cannot be used in a function
    // that returns a value.
    EXPECT_EQ(SolveWorkerNodeLp(d.worker), OptimizeRetOptimal);
    EXPECT_NEAR(d.X()[0], 0.5, 1e-9);
    // The pre-pass takes its cutoff from the node-LP objective item.
    if (cutoffAtNodeObj) d.worker.StatSetDb(TreeWorkerStatItemDbNodeLpObj, -4);
    d.worker.StatSetInt(TreeWorkerStatItemIntNodesSolved, 100);
    for (int j = 0; j < 2; ++j) AddStrongObservations(d, d.m + j, 10);
    SetDecisionCandidates(d, {{0, 0.5}, {1, 0.5}});
    DecisionRun run;
    EXPECT_EQ(run.Run(d, 0, true), BranchRetBranched);
    const TvoVector<IdxPair<double>>& scores = BranchTestPeer::CandScores(*d.branch);
    EXPECT_EQ(scores.size(), 2u);
    *listedUnreliable = Listed(BranchTestPeer::SbListUnreliable(*d.branch), 0);
    EXPECT_FALSE(Listed(BranchTestPeer::SbListUnreliable(*d.branch), 1));
    *chosen = d.branch->GetNumBranchVars() > 0 ? d.branch->GetBranchVar(0).GetVar() - d.m : -1;
    // A failed size check above does not end the function, so the empty case is caught before the
    // first score is read.
    return scores.empty() ? 0.0 : scores[0].val;
}

TEST(BranchRankTest, BothSidesBlockedTriplesTheScoreAndAsksForStrongBranching) {
    bool unreliable[2] = {true, true};
    int chosen[2] = {-1, -1};
    const double open = BlockedCandidateScore(false, &unreliable[0], &chosen[0]);
    const double blocked = BlockedCandidateScore(true, &unreliable[1], &chosen[1]);
    // With x2 = x3 = 1, x0 = 0 gives 0 - 1 = -1 < -0.5 and x0 = 1 gives 1 + 1 = 2 > 1.5, so both
    // sides are blocked. The score triples, and x0 goes on the unreliable list in spite of its ten
    // observations.
    EXPECT_NEAR(blocked / open, 3.0, 1e-9);
    EXPECT_FALSE(unreliable[0]);
    EXPECT_TRUE(unreliable[1]);
    EXPECT_EQ(chosen[1], 0);
}

TEST(BranchRankTest, ReliableBestTwoAreCheckedByStrongBranching) {
    for (bool diving : {false, true}) {
        BranchWorkerData d(0, 3);
        d.worker.SetDiving(diving);
        // Ten observations per side make all three candidates reliable, so the unreliable list
        // stays empty. Outside a dive the best two of them are still put on the other list. The
        // lists are built even though this run forbids the trials themselves.
        for (int j = 0; j < 3; ++j) AddStrongObservations(d, j, 10);
        SetDecisionCandidates(d, {{0, 0.5}, {1, 0.4}, {2, 0.3}});
        DecisionRun run;
        ASSERT_EQ(run.Run(d, 0, true), BranchRetBranched);
        EXPECT_TRUE(BranchTestPeer::SbListUnreliable(*d.branch).empty());
        // Diving with nothing unreliable: no strong branching for the reliable ones either.
        EXPECT_EQ(BranchTestPeer::SbListNoData(*d.branch).size(), diving ? 0u : 2u);
    }
}

// --- a new incumbent during strong branching ------------------------------------------------------

TEST(BranchDecisionTest, NewIncumbentRunsTheHeuristicsAndRechecks) {
    // The first candidate's trials find a solution (x2 = 1 of objective 100, or x = 0 of objective
    // 0, at the node bound). At the root the new-incumbent heuristics run unless the node bound
    // reaches the new cutoff, and what they report decides.
    struct Case {
        int heuristicRet;
        double incumbent;
        BranchRet expected;
        int heuristicCalls;
    } cases[] = {{0, 100.0, BranchRetBranched, 1},
                 {6, 100.0, BranchRetCutOff, 1},
                 {7, 100.0, BranchRetInfeasible, 1},
                 {9, 100.0, BranchRetStopped, 1},
                 {0, 0.0, BranchRetCutOff, 0}};
    for (const Case& c : cases) {
        std::vector<BranchColumn> cols = BinaryColumns(3);
        cols[0].obj = cols[1].obj = 0;
        cols[2].obj = 100;
        BranchWorkerData d(FreeRows(0), cols, Dense());
        SetDecisionCandidates(d, {{0, 0.5}, {1, 0.5}});
        for (int j = 0; j < 2; ++j) {
            d.trials[{d.m + j, false}] = StrongTrial{5, 1.0, true};
            d.trials[{d.m + j, true}] = StrongTrial{5, 2.0, true};
        }
        d.heuristicRet = c.heuristicRet;
        // The hook runs after a trial, and its guard offers the solution only while the incumbent
        // is worse, so later trials do not offer it again.
        d.afterTrial = [&d, &c](int) {
            if (d.Incumbent() > c.incumbent) d.OfferSolution({0, 0, c.incumbent > 0 ? 1.0 : 0.0});
        };
        DecisionRun run;
        EXPECT_EQ(run.Run(d), c.expected) << c.heuristicRet << " " << c.incumbent;
        EXPECT_NEAR(d.Incumbent(), c.incumbent, 1e-9);
        EXPECT_EQ(d.heuristicCalls, c.heuristicCalls) << c.heuristicRet << " " << c.incumbent;
    }
}

}  // namespace
}  // namespace tvo

namespace tvo {
namespace {

TEST(BranchDecisionTest, OutOfMemoryFailsWithSpaceAndRestoresTheWeights) {
    bool decided = false;
    // Each round lets the k-th counted allocation fail and k grows until a decision gets through
    // untouched, which visits every allocation on the path once. The limit of 400 only keeps the
    // loop finite; the final check makes sure that it ended by success.
    for (int k = 1; k < 400 && !decided; ++k) {
        BranchWorkerData d(0, 4);
        SetDecisionCandidates(d, {{0, 0.5}, {1, 0.3}, {2, 0.6}});
        d.trials[{d.m + 1, false}] = StrongTrial{6, 0, false};
        DecisionRun run;
        // Armed after the fixture is built and disarmed before the checks, so that only
        // allocations inside Run can fail. The 0 passed to ExcCodeOf is what comes back when
        // nothing is thrown.
        FailCountedAllocation(k);
        const int code = test::ExcCodeOf([&] { run.Run(d); }, 0);
        FailCountedAllocation(0);
        // Checked in each round, including the one that succeeds: the weights must be restored
        // wherever the failure struck.
        EXPECT_EQ(d.branch->GetWeights(), DefaultBranchWeights());
        if (code == 0) {
            decided = true;
        } else {
            EXPECT_EQ(code, TvoRetSpace) << "allocation " << k;
        }
    }
    EXPECT_TRUE(decided);
}

}  // namespace
}  // namespace tvo

namespace tvo {
namespace {

// Comparisons with NaN are false, so a ranking that let such a score through would pick a
// candidate by accident of order. The decision must fail with the internal error instead, and give
// the weights back.
TEST(BranchDecisionTest, NotANumberScoreIsAnInternalError) {
    BranchWorkerData d(0, 3);
    SetDecisionCandidates(d, {{0, 0.5}, {1, 0.5}});
    // A pseudo-cost record that holds a NaN gain.
    d.pseudoCost.UpdatePseudoCostDownI(d.m + 1, std::nan(""), 0.0, 0, true, 1.0);
    DecisionRun run;
    EXPECT_EQ(test::ExcCodeOf([&] { run.Run(d, 0, true); }), TvoRetPosBug);
    EXPECT_EQ(d.branch->GetWeights(), DefaultBranchWeights());
}

}  // namespace
}  // namespace tvo
