// The branch-and-cut master loop: whole searches on small programs against enumeration, the
// stopping rules, callbacks, the interrupt, the progress-line and restart rules, and a search
// that cannot progress.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <random>
#include <vector>

#include "mip/branchcut_workerhook.h"
#include "mip/logic_testutil.h"
#include "mip/searchfixture.h"
#include "mip/workerthreads.h"
#include "support/testsupport.h"
#include "tools/excinfo.h"
#include "tools/tools.h"

namespace tvo {
namespace {

using Peer = BranchCutSearchTestPeer;
namespace bcs = branchcutsearch;

// The largest finite double stands for "no value" in these tests: the slot of an absent cutoff, an
// objective cut that is switched off (negated for the lower one), and the optimum of a random
// program whose checks are skipped.
constexpr double kMax = 1.7976931348623157e308;

int SolStatus(SearchProblem& p) {
    return static_cast<int>(p.intInfo.Item(TvoInfoIntMipSolSta).Value());
}

// --- whole searches ---

TEST(BranchAndCutSearch, SmallProgramEndsOptimalWithItsStartAndEndBlocks) {
    // These costs make the root branch, which the check for more than one created node below
    // depends on.
    auto p = KnapsackProblem(kBranchingCosts);
    BranchCut& d = p->MakeDriver();
    d.BranchAndCut();
    EXPECT_EQ(d.GetStopCode(), TvoRetOk);
    EXPECT_FALSE(d.GetRestartFlag());
    ASSERT_GT(p->pool.GetSize(), 0);
    EXPECT_NEAR(p->pool.GetObj(0), -3.25, 1e-9);
    EXPECT_EQ(SolStatus(*p), TvoSolStatOpt);
    // The tree is exhausted: it holds no node, and every node created was solved.
    EXPECT_EQ(p->intInfo.Item(TvoInfoIntMipNodes).Value(), 0);
    EXPECT_EQ(p->intInfo.Item(TvoInfoIntMipNodesSolved).Value(), p->tree->GetNumNodesCreated());
    // Without this check the equality above would also hold for a search that ends at the root,
    // with one node created and one solved.
    EXPECT_GT(p->tree->GetNumNodesCreated(), 1);
    for (const wchar_t* line :
         {L"Starting Branch and Cut Optimizer", L"Using 1 treeworker in branch and cut",
          L"Solution is proven integer feasible and optimal", L"Completed Branch and Cut Optimizer"})
        EXPECT_EQ(Occurrences(p->log, line), 1) << line;
}

TEST(BranchAndCutSearch, LogicSummariesListTheStoreAtStartAndEndAtLogLevelThree) {
    for (int level : {2, 3}) {
        SCOPED_TRACE(level);
        auto p = KnapsackProblem();
        p->SetInt(TvoPrmIntMipLogLevel, level);
        BranchCut& d = p->MakeDriver();
        // Rows come first in the numbering the logic store uses, so column 0 has index m and the
        // cover names columns 0 to 2.
        const int x0 = p->m;
        ASSERT_TRUE(Add(p->tools, d.GetLogics().GetCoverGraph(), {{x0, 0}, {x0 + 1, 0}, {x0 + 2, 0}}, 1));
        d.BranchAndCut();
        // Level 2 must give no summary and level 3 exactly one at each end, so the same checks
        // serve both passes.
        const int expected = level > 2 ? 1 : 0;
        EXPECT_EQ(Occurrences(p->log, L"Branch and cut initial   : "), expected);
        EXPECT_EQ(Occurrences(p->log, L" - Covers                : 1"), expected);
        EXPECT_EQ(Occurrences(p->log, L"Branch and cut end   : "), expected);
        // The search may add covers of its own by the end.
        EXPECT_EQ(Occurrences(p->log, L" - Covers            : "), expected);
        // Empty stores get no line.
        EXPECT_EQ(Occurrences(p->log, L" - Cliques"), 0);
    }
}

TEST(BranchAndCutSearch, RandomProgramsEndWithTheEnumeratedOptimum) {
    // The fixed seed makes the programs the same in each run, so a trial number from a failure can
    // be reproduced.
    std::mt19937 gen(4711);
    int branched = 0;
    // Trials 0, 3, ..., 39, which are 14 of the 40, keep the default cut setting; the other 26
    // switch cuts off.
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        RandomMip r(gen);
        SearchProblem& p = *r.p;
        // Most programs without cuts, so that more roots branch.
        if (trial % 3 != 0) p.SetInt(TvoPrmIntMipCuts, TvoMipCutsOff);
        BranchCut& d = p.MakeDriver();
        d.BranchAndCut();
        EXPECT_EQ(d.GetStopCode(), TvoRetOk);
        // x = 0 is always feasible.
        ASSERT_GT(p.pool.GetSize(), 0);
        EXPECT_NEAR(p.pool.GetObj(0), r.optimum, 1e-6);
        EXPECT_EQ(SolStatus(p), TvoSolStatOpt);
        EXPECT_LE(p.intInfo.Item(TvoInfoIntMipNodesSolved).Value(), p.tree->GetNumNodesCreated());
        EXPECT_GE(p.intInfo.Item(TvoInfoIntMipNodesSolved).Value(), 1);
        branched += p.tree->GetNumNodesCreated() > 1 ? 1 : 0;
    }
    // If no trial had created a second node, the optima would have been checked against root
    // solves alone.
    EXPECT_GT(branched, 0);
}

// Restores one worker when the test ends, however it ends.
struct TwoWorkers {
    // The count is not tied to one driver. A 2 left behind would reach later tests, such as the
    // one that expects the log to say "Using 1 treeworker".
    TwoWorkers() { SetBranchCutWorkerCount(2); }
    ~TwoWorkers() { SetBranchCutWorkerCount(0); }
};

TEST(BranchAndCutSearch, TwoWorkersReachTheOptimumOfOne) {
    std::mt19937 gen(2024);
    for (int trial = 0; trial < 12; ++trial) {
        SCOPED_TRACE(trial);
        RandomMip single(gen);
        single.p->SetInt(TvoPrmIntMipCuts, TvoMipCutsOff);
        single.p->MakeDriver().BranchAndCut();
        ASSERT_GT(single.p->pool.GetSize(), 0);
        EXPECT_NEAR(single.p->pool.GetObj(0), single.optimum, 1e-6);

        // The same program again, searched by two workers on pool threads. Without determinism
        // the master also prunes a busy worker's node by the incumbent, reading the LP bound the
        // worker is writing (a data race under ThreadSanitizer while the bound was a plain double).
        for (int deterministic : {1, 0}) {
            SCOPED_TRACE(deterministic);
            // A second generator with the same seed is run forward to the state the first had
            // before this trial. In trial 2 it builds and drops programs 0 and 1, and the third
            // one is the twin. This holds only while the two seeds are equal and nothing but
            // RandomMip draws from either generator.
            std::mt19937 again(2024);
            for (int k = 0; k < trial; ++k) RandomMip skip(again);
            RandomMip twin(again);
            twin.p->SetInt(TvoPrmIntMipCuts, TvoMipCutsOff);
            twin.p->SetInt(TvoPrmIntMipDeterministic, deterministic);
            // The count is raised before the driver is made and drops back at the end of each
            // pass, so the next trial's single search runs with one worker again.
            TwoWorkers two;
            BranchCut& d = twin.p->MakeDriver();
            d.BranchAndCut();
            // Without this check the comparison could pass with one worker searching both times.
            EXPECT_EQ(twin.p->tree->GetNumWorkers(), 2);
            EXPECT_EQ(d.GetStopCode(), TvoRetOk);
            ASSERT_GT(twin.p->pool.GetSize(), 0);
            // Only the objectives are compared: two workers may visit nodes in another order and
            // end with a different point of the same value.
            EXPECT_NEAR(twin.p->pool.GetObj(0), single.p->pool.GetObj(0), 1e-6);
            EXPECT_EQ(SolStatus(*twin.p), TvoSolStatOpt);
        }
    }
}

// --- the root's dual weights ---

// At the end of the root: the driver's worker start values and the root worker's row and column
// weights.
struct RootWeights {
    // The test fills in both pointers between MakeDriver and BranchAndCut. The record has to exist
    // first, because its address is handed to MakeDriver as the callback's user data.
    BranchCut* driver = nullptr;
    Tree* tree = nullptr;
    bool handed = false;
    std::vector<double> kept;
    std::vector<double> rootWorker;

    // Takes its copies inside the callback, while the root has just ended. The root worker goes on
    // to solve other nodes, so its weights read after the search need no longer be those the
    // driver kept.
    static int Call(TvoWhere where, void*, void* user) {
        if (where != TvoWhereOptMipRootSolveEnd) return 0;
        RootWeights& self = *static_cast<RootWeights*>(user);
        self.handed = self.driver->HasWorkerStartValues();
        const TvoVector<double>& kept = self.driver->GetWorkerStartValues();
        self.kept.assign(kept.begin(), kept.end());
        const TvoVector<double>& w = self.tree->GetTreeWorker(0).GetDualWeights();
        // The worker's vector has further entries for cut rows behind the first m + n, so only the
        // length the driver keeps is copied. The minimum keeps the range valid if the worker's
        // vector were the shorter one; the comparison in the test would then fail on the sizes.
        self.rootWorker.assign(w.begin(), w.begin() + std::min(w.size(), kept.size()));
        return 0;
    }
};

TEST(BranchAndCutSearch, TheRootWorkersDualWeightsReachEveryWorkerCreatedAfterTheRoot) {
    std::mt19937 gen(33);
    int priced = 0;
    for (int trial = 0; trial < 6; ++trial) {
        SCOPED_TRACE(trial);
        // Declared before the program, so it is destroyed after it. The late worker is given this
        // queue and still belongs to the tree if a failed ASSERT leaves the test before
        // DelTreeWorker.
        NotificationQueue queue;
        RandomMip mip(gen);
        SearchProblem& p = *mip.p;
        RootWeights seen;
        BranchCut& d = p.MakeDriver(&RootWeights::Call, &seen);
        seen.driver = &d;
        seen.tree = p.tree.get();
        d.BranchAndCut();
        // Programs whose optimum is kMax are left out, since the checks below expect a root that
        // hands its weights over.
        if (mip.optimum == kMax) continue;
        ASSERT_TRUE(seen.handed);
        // One weight for each row and each column of the program, none for cut rows.
        ASSERT_EQ(seen.kept.size(), static_cast<std::size_t>(p.m + p.n));
        EXPECT_EQ(seen.kept, seen.rootWorker);
        // The start value of every weight is 1.0: another value came from the root LP's pricing.
        if (std::any_of(seen.kept.begin(), seen.kept.end(), [](double w) { return w != 1.0; })) ++priced;

        // A worker created now starts from them; its cut-row entries keep their start value.
        TreeWorker* late = p.tree->AddTreeWorker(
            p.intParams, p.dbParams, p.intInfo, p.dbInfo, p.m, p.n, &p.cons, &p.vars, &p.cols, &p.rows,
            &p.cons, &p.vars, p.sol, p.sol, &p.pool, &p.hotPool, queue, nullptr, nullptr, p.objConst);
        const TvoVector<double>& w = late->GetDualWeights();
        ASSERT_EQ(w.size(), p.tree->GetTreeWorker(0).GetDualWeights().size());
        const TvoVector<double>& start = d.GetWorkerStartValues();
        const std::vector<double> kept(start.begin(), start.end());
        EXPECT_EQ(std::vector<double>(w.begin(), w.begin() + p.m + p.n), kept);
        EXPECT_TRUE(std::all_of(w.begin() + p.m + p.n, w.end(), [](double v) { return v == 1.0; }));
        p.tree->DelTreeWorker(late->GetWorkerIdx());
    }
    // If each kept weight were still 1.0, the comparisons above would pass even when nothing had
    // been carried over, so at least one trial must show priced weights.
    EXPECT_GT(priced, 0);
}

// --- stopping rules ---

TEST(BranchAndCutLimits, NodeAndStallLimitsStopBeforeTheRootWithTheNodeLimitLine) {
    for (TvoParamInt limit : {TvoPrmIntMipMaxNodes, TvoPrmIntMipStallLimit}) {
        auto p = KnapsackProblem();
        // A limit of 0 is already reached with no node solved, so the loop ends before the root is
        // handed out: the root stays a leaf and the status unknown. Both parameters report through
        // the same return code and the same log line.
        p->SetInt(limit, 0);
        BranchCut& d = p->MakeDriver();
        d.BranchAndCut();
        EXPECT_EQ(d.GetStopCode(), TvoRetMaxNodes);
        EXPECT_EQ(p->intInfo.Item(TvoInfoIntMipNodesSolved).Value(), 0);
        EXPECT_EQ(p->intInfo.Item(TvoInfoIntMipNodesSolvedLP).Value(), 0);
        EXPECT_EQ(p->tree->GetRoot().GetType(), TvoNodeTypeLeaf);
        EXPECT_EQ(SolStatus(*p), TvoSolStatUnk);
        EXPECT_EQ(Occurrences(p->log, L"Mixed integer optimizer stopped due to maximum node limit"), 1);
        EXPECT_EQ(Occurrences(p->log, L"Completed Branch and Cut Optimizer"), 1);
    }
}

TEST(BranchAndCutLimits, PooledSolutionsCountTowardsTheSolutionLimit) {
    auto p = KnapsackProblem();
    // The point is pooled before the driver is made, so the start-up finds it and the limit of 1
    // is met without solving a node. Nothing has proven it best, hence the status is integer
    // feasible and not optimal.
    ASSERT_TRUE(p->pool.Add(p->Point({1, 0, 0, 0}), p->cons, p->vars, 0.0, 0, 0, SolFoundGiven, false));
    p->SetInt(TvoPrmIntMipSolStopNum, 1);
    BranchCut& d = p->MakeDriver();
    d.BranchAndCut();
    EXPECT_EQ(d.GetStopCode(), TvoRetMipMaxNumSol);
    EXPECT_EQ(p->intInfo.Item(TvoInfoIntMipNodesSolved).Value(), 0);
    EXPECT_EQ(SolStatus(*p), TvoSolStatIntFeas);
    EXPECT_NE(p->log.find(L"Reusing 1 integer solution(s) in branch and cut"), std::wstring::npos);
}

TEST(BranchAndCutLimits, GapsStopWhenTheyReachTheirToleranceRelativeInPercent) {
    // Either tolerance is enough by itself. In the first case the absolute gap of 1 meets 1.0,
    // although the relative gap of 10 % is far above its tolerance of 0. The last case shows that
    // equality counts, as a gap of 0 meets a tolerance of 0.
    struct Case {
        double bound;
        double absTol;
        double relTol;
        int outcome;
    };
    // Incumbent 10: bound 9 is an absolute gap of 1 and a relative gap of 10 %.
    const Case cases[] = {{9.0, 1.0, 0.0, TvoRetMipGap},
                          {9.0, 0.999, 0.0, TvoRetOk},
                          {9.0, 0.0, 10.0, TvoRetMipGap},
                          {9.0, 0.0, 9.99, TvoRetOk},
                          {10.0, 0.0, 0.0, TvoRetMipGap}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bound << " " << c.absTol << " " << c.relTol);
        auto p = KnapsackProblem();
        p->SetDb(TvoPrmDbMipTolAbsGap, c.absTol);
        p->SetDb(TvoPrmDbMipTolRelGap, c.relTol);
        BranchCut& d = p->MakeDriver();
        Peer::State s;
        Peer::StartUp(d, s);
        // Incumbent and bound are written straight into the statistics, after the start-up has set
        // them to its own values. The solution count of 1 says that there is an incumbent to
        // measure a gap from. SetUpInfoItems then brings the info items up to date before the
        // limit test.
        Peer::Int(d, BranchCutStatIntNumSol) = 1;
        d.StatSetDb(BranchCutStatDbIncumbent, 10.0);
        d.StatSetDb(BranchCutStatDbBound, c.bound);
        d.SetUpInfoItems(p->intInfo, p->dbInfo);
        EXPECT_EQ(Peer::LimitReached(d, s), c.outcome != TvoRetOk);
        EXPECT_EQ(s.outcome, c.outcome);
    }
}

TEST(BranchAndCutLimits, CutoffOfAtLeast1e50IsNoneAndABetterOneWakesThePropagation) {
    struct Case {
        double cutoff;
        int localPresolve;
        int sense;
        double slot;
        bool propagation;
    };
    // The size of the cutoff decides, not its sign, so -1e50 is no cutoff either. The slot holds
    // the internal, minimizing sense: 3.0 for a maximization becomes -3.0. With the local presolve
    // at 0 the cutoff is still stored, but propagation is not allowed and so is not woken.
    const Case cases[] = {{1e50, 10, TvoObjSenseMin, kMax, false},
                          {-1e50, 10, TvoObjSenseMin, kMax, false},
                          {3.0, 10, TvoObjSenseMin, 3.0, true},
                          {3.0, 0, TvoObjSenseMin, 3.0, false},
                          {3.0, 10, TvoObjSenseMax, -3.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cutoff);
        auto p = KnapsackProblem();
        p->SetDb(TvoPrmDbMipCutOff, c.cutoff);
        p->SetInt(TvoPrmIntMipLocalNodePresolve, c.localPresolve);
        p->SetInt(TvoPrmIntObjSense, c.sense);
        BranchCut& d = p->MakeDriver();
        Peer::State s;
        Peer::StartUp(d, s);
        EXPECT_EQ(d.StatGetDb(BranchCutStatDbCutOffUser), c.slot);
        EXPECT_EQ(s.masterPropagation, c.propagation);
        EXPECT_EQ(s.propagationAllowed, c.localPresolve != 0);
    }
}

TEST(BranchAndCutLimits, ObjectiveCutsByTheSenseOfTheProblem) {
    struct Case {
        int sense;
        double upCut;
        double loCut;
        bool stops;
        const wchar_t* line;
    };
    // The incumbent is -2 internally: -2 for a minimization, 2 for a maximization.
    const Case cases[] = {{TvoObjSenseMin, kMax, -2.0, true, L"stopped due to lower objective cut"},
                          {TvoObjSenseMin, -5.0, -kMax, false, nullptr},
                          {TvoObjSenseMax, 2.0, -kMax, true, L"stopped due to upper objective cut"},
                          {TvoObjSenseMax, kMax, 5.0, false, nullptr}};
    // A minimization looks at the lower cut alone and a maximization at the upper one, and
    // reaching the cut exactly is enough. In the second case the value -2 lies above the upper cut
    // -5 and the search still goes on; in the fourth the value 2 lies below the lower cut 5,
    // likewise without a stop.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sense << " " << c.upCut << " " << c.loCut);
        auto p = KnapsackProblem();
        ASSERT_TRUE(p->pool.Add(p->Point({1, 1, 0, 0}), p->cons, p->vars, 0.0, 0, 0, SolFoundGiven, false));
        p->SetInt(TvoPrmIntObjSense, c.sense);
        p->SetDb(TvoPrmDbMipObjUpCut, c.upCut);
        p->SetDb(TvoPrmDbMipObjLoCut, c.loCut);
        BranchCut& d = p->MakeDriver();
        Peer::State s;
        Peer::StartUp(d, s);
        d.SetUpInfoItems(p->intInfo, p->dbInfo);
        EXPECT_EQ(Peer::ObjectiveCut(d, s), c.stops);
        EXPECT_EQ(s.outcome, c.stops ? TvoRetObjLimit : TvoRetOk);
        if (c.line != nullptr) {
            EXPECT_EQ(Occurrences(p->log, c.line), 1);
        }
    }
}

// --- callbacks and the interrupt ---

struct CallbackRecord {
    std::vector<int> wheres;
    // The place at which the callback returns 1, which ends the search with TvoRetUserTerm. Left
    // at -1, the callback only records and the search runs to its normal end.
    int stopWhere = -1;
    static int Call(TvoWhere where, void*, void* user) {
        auto* self = static_cast<CallbackRecord*>(user);
        self->wheres.push_back(where);
        return where == self->stopWhere ? 1 : 0;
    }
};

TEST(BranchAndCutCallbacks, StopAtTheNodeStartLeavesTheNodeTakenButNotStarted) {
    auto p = KnapsackProblem();
    CallbackRecord record;
    record.stopWhere = TvoWhereOptMipNodeProcessStart;
    BranchCut& d = p->MakeDriver(&CallbackRecord::Call, &record);
    d.BranchAndCut();
    EXPECT_EQ(d.GetStopCode(), TvoRetUserTerm);
    EXPECT_TRUE(p->tree->GetRoot().IsInProcess());
    EXPECT_EQ(p->intInfo.Item(TvoInfoIntMipNodesSolvedLP).Value(), 0);
    // The root start callback came first; no node LP ran, so no node-LP callback was made.
    EXPECT_EQ(record.wheres.front(), TvoWhereOptMipRootSolveStart);
    for (int where : record.wheres) EXPECT_NE(where, TvoWhereOptMipNodeOptStart);
}

TEST(BranchAndCutCallbacks, NodeStartAndEndCallbacksRunWithTheLogOff) {
    auto p = KnapsackProblem(kBranchingCosts);
    p->SetInt(TvoPrmIntMipLogLevel, 0);
    CallbackRecord record;
    BranchCut& d = p->MakeDriver(&CallbackRecord::Call, &record);
    d.BranchAndCut();
    EXPECT_EQ(d.GetStopCode(), TvoRetOk);
    int starts = 0, ends = 0, rootEnds = 0;
    for (int where : record.wheres) {
        starts += where == TvoWhereOptMipNodeProcessStart;
        ends += where == TvoWhereOptMipNodeProcessEnd;
        rootEnds += where == TvoWhereOptMipRootSolveEnd;
    }
    EXPECT_GT(starts, 1);
    // Each started node must be reported as ended; more end callbacks than starts are accepted.
    EXPECT_GE(ends, starts);
    // Unlike the node callbacks, the one for the root's end is not made when the log is off.
    // RootWeights depends on that callback, so its test has to leave the log level above 0.
    EXPECT_EQ(rootEnds, 0);
    // Neither the root's start nor its summary is written.
    EXPECT_EQ(Occurrences(p->log, L"Starting solving the root relaxation"), 0);
    EXPECT_EQ(Occurrences(p->log, L"Completed solving the root relaxation"), 0);
}

TEST(BranchAndCutCallbacks, InterruptCounterStopsOnlyWhenTheParameterSaysSo) {
    for (int useCtrlC : {0, 1}) {
        auto p = KnapsackProblem();
        p->SetInt(TvoPrmIntUseCtrlC, useCtrlC);
        BranchCut& d = p->MakeDriver();
        // The handler is called directly, which counts an interrupt without sending a signal. The
        // counter is shared by the whole process: it is cleared first so that exactly this
        // interrupt stands, and again after the search so that it cannot stop a later one.
        Tools::ResetCtrlC();
        Tools::CtrlCHandler(SIGINT);
        d.BranchAndCut();
        Tools::ResetCtrlC();
        EXPECT_EQ(d.GetStopCode(), useCtrlC == 1 ? TvoRetUserTerm : TvoRetOk);
    }
}

int ThrowingCallback(TvoWhere where, void*, void*) {
    // Raised at the end of a node, so the error comes from inside the running loop and not from
    // the start-up.
    if (where == TvoWhereOptMipNodeProcessEnd) ExcRaise(TvoRetSpace, __FILE__, __PRETTY_FUNCTION__, __LINE__);
    return 0;
}

TEST(BranchAndCutCallbacks, AFailureInTheLoopClosesTheLogAndKeepsItsCode) {
    auto p = KnapsackProblem();
    BranchCut& d = p->MakeDriver(&ThrowingCallback);
    // The error still reaches the caller as an exception. By then the stop code holds the same
    // code and the closing line has been written, once.
    EXPECT_EQ(test::ExcCodeOf([&] { d.BranchAndCut(); }), TvoRetSpace);
    EXPECT_EQ(d.GetStopCode(), TvoRetSpace);
    EXPECT_EQ(Occurrences(p->log, L"Completed Branch and Cut Optimizer"), 1);
}

// --- progress lines ---

TEST(BranchAndCutLog, IntervalsByLevelAndProblemSize) {
    struct Case {
        int level;
        long long size;
        long long nodes;
        long long iterations;
    };
    // At level 5 the node interval stays at 300 while the iteration interval shrinks with the
    // problem size, from 25000 at size 500 to 500 at size 60000. Levels 6, 7 and 10 shorten both
    // intervals step by step down to 1. Level 11 does not continue that: it gives 300 and 500 at
    // size 500.
    const Case cases[] = {{5, 500, 300, 25000}, {5, 5000, 300, 10000}, {5, 20000, 300, 5000},
                          {5, 60000, 300, 500}, {1, 10, 1000, 200000}, {6, 500, 100, 10000},
                          {7, 500, 50, 100},    {10, 500, 1, 1},       {11, 500, 300, 500}};
    for (const Case& c : cases) {
        const bcs::LogIntervals r = bcs::ProgressIntervals(c.level, c.size);
        EXPECT_EQ(r.nodes, c.nodes) << c.level << " " << c.size;
        EXPECT_EQ(r.iterations, c.iterations) << c.level << " " << c.size;
    }
}

TEST(BranchAndCutLog, NoLineInTheFirstIterationThenOneAtTheFirstTestAndByInterval) {
    auto p = KnapsackProblem();
    BranchCut& d = p->MakeDriver();
    Peer::State s;
    Peer::StartUp(d, s);
    d.SetUpInfoItems(p->intInfo, p->dbInfo);
    // Judges by the growth of the log, whatever the line says. ProgressLine's own result must be
    // false each time, whether or not it wrote something.
    const auto lineWritten = [&] {
        const std::size_t before = p->log.size();
        EXPECT_FALSE(Peer::ProgressLine(d, s));
        return p->log.size() > before;
    };
    EXPECT_FALSE(lineWritten());
    // Once an iteration has passed, the first line is due whatever the intervals say. Writing it
    // also sets the node and iteration marks in the state, from which the next line is measured,
    // so the call right after it writes nothing.
    s.iterations = 1;
    EXPECT_TRUE(lineWritten());
    EXPECT_FALSE(lineWritten());
    // Level 5 on a small problem: more than 300 nodes or 25000 iterations since the last line.
    p->intInfo.Item(TvoInfoIntMipNodes).Value() = s.lastLoggedNodes + 300;
    EXPECT_FALSE(lineWritten());
    p->intInfo.Item(TvoInfoIntMipNodes).Value() = s.lastLoggedNodes + 301;
    EXPECT_TRUE(lineWritten());
    // The line just written moved the node mark up to the current count, so from here only the
    // iteration count can make a line due.
    p->intInfo.Item(TvoInfoIntMipSimIter).Value() = s.lastLoggedIterations + 25000;
    EXPECT_FALSE(lineWritten());
    p->intInfo.Item(TvoInfoIntMipSimIter).Value() = s.lastLoggedIterations + 25001;
    EXPECT_TRUE(lineWritten());
}

// --- restarts ---

TEST(BranchAndCutRestart, TestedOnlyAfterTheFirstHandOutAndNeverForTheRoot) {
    // LLONG_MAX stands for the time before the first hand-out, and the flag in the second place
    // marks the root. Each of them blocks the test by itself, with the other arguments the same in
    // both calls.
    EXPECT_FALSE(bcs::RestartTestDue(LLONG_MAX, false, 0, 100.0));
    EXPECT_FALSE(bcs::RestartTestDue(0, true, 0, 100.0));
    EXPECT_TRUE(bcs::RestartTestDue(0, false, 100, 0.0));
    // With 5 in the first place, the third argument passes at 19 but not at 20, and the fourth at
    // 10.5 but not at 10.0; both must pass. With 0 there, as in the call above, 100 and 0.0 are no
    // obstacle.
    EXPECT_TRUE(bcs::RestartTestDue(5, false, 19, 10.5));
    EXPECT_FALSE(bcs::RestartTestDue(5, false, 20, 10.5));
    EXPECT_FALSE(bcs::RestartTestDue(5, false, 19, 10.0));
}

TEST(BranchAndCutRestart, WantedAfterFivePercentFixedOrABoundMovedBeyondItsSize) {
    // Going from 100 free columns to 94 fixes 6 %, which is enough; 95 is exactly 5 % and is not.
    // For the bound, the step from -1.0 to 1.0 is 2 and exceeds the size 1, while the step from
    // 1.0 to 2.0 does not exceed it. A fall from 2.0 to -3.0 does not count, long as it is.
    EXPECT_TRUE(bcs::RestartWanted(100, 94, 1.0, 1.0));
    EXPECT_FALSE(bcs::RestartWanted(100, 95, 1.0, 1.0));
    EXPECT_TRUE(bcs::RestartWanted(100, 100, -1.0, 1.0));
    EXPECT_FALSE(bcs::RestartWanted(100, 100, 1.0, 2.0));
    EXPECT_FALSE(bcs::RestartWanted(100, 100, 2.0, -3.0));
}

// Fixes column 0 in the driver's global bounds once the root's result is in: a quarter of the
// free integer columns, as a root that fixes them would.
struct FixAfterRoot {
    BranchCut* driver = nullptr;
    int ends = 0;
    static int Call(TvoWhere where, void*, void* user) {
        auto* self = static_cast<FixAfterRoot*>(user);
        // The counter rises only on node-end callbacks, and the root is the first node to end, so
        // the bounds are changed exactly once.
        if (where == TvoWhereOptMipNodeProcessEnd && ++self->ends == 1) {
            RowColData& vars = self->driver->GetVarsCopy();
            // Key and upper bound have to change together: the key says the column is fixed, and
            // the equal bounds give the value, here its lower bound.
            vars.GetKeysRW()[0] = TvoBndFx;
            vars.GetUpsRW()[0] = vars.GetLos()[0];
        }
        return 0;
    }
};

TEST(BranchAndCutRestart, FiresAfterTheRootUnlessASettingForbidsIt) {
    struct Case {
        int maxRestarts;
        int subMipLevel;
        int restartCount;
        bool fires;
    };
    // The count of earlier restarts is held against the maximum: with a maximum of 1, a count of 0
    // leaves one restart and a count of 1 leaves none. A search at sub-MIP level 1 does not
    // restart even with one left.
    const Case cases[] = {{1, 0, 0, true}, {0, 0, 0, false}, {1, 1, 0, false}, {1, 0, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxRestarts * 100 + c.subMipLevel * 10 + c.restartCount);
        auto p = KnapsackProblem(kBranchingCosts);
        p->SetInt(TvoPrmIntMipMaxRestarts, c.maxRestarts);
        FixAfterRoot fix;
        BranchCut& d = p->MakeDriver(&FixAfterRoot::Call, &fix, c.subMipLevel);
        fix.driver = &d;
        d.SetRestartCount(c.restartCount);
        d.BranchAndCut();
        EXPECT_EQ(d.GetRestartFlag(), c.fires);
        EXPECT_EQ(Occurrences(p->log, L"Restarting branch and cut optimizer due to reductions"),
                  c.fires ? 1 : 0);
        if (!c.fires) continue;
        EXPECT_EQ(d.GetStopCode(), TvoRetOk);
        // Only the root was processed; its children stay open.
        EXPECT_EQ(p->intInfo.Item(TvoInfoIntMipNodesSolved).Value(), 1);
        for (const Node& child : p->tree->GetRoot().GetChildList())
            EXPECT_EQ(child.GetType(), TvoNodeTypeLeaf);
        // A restart is not an end of the search, so neither a solution status nor the closing line
        // may appear in the log.
        for (const wchar_t* status :
             {L"Solution is proven", L"Solution is integer feasible", L"Solution is not feasible",
              L"Problem has been proven", L"Problem is either"})
            EXPECT_EQ(Occurrences(p->log, status), 0) << status;
        EXPECT_EQ(Occurrences(p->log, L"Completed Branch and Cut Optimizer"), 0);
    }
}

TEST(BranchAndCutRestart, NeverWithoutAFreeIntegerColumnAtTheStart) {
    auto p = KnapsackProblem(kBranchingCosts);
    // The types are changed before the driver is made, so it starts with no free integer column
    // and there is nothing to measure a fixed share against. The callback still fixes column 0,
    // yet the search runs to its normal end.
    for (int j = 0; j < p->n; ++j) p->vars.GetTypesRW()[j] = TvoVarTypeCont;
    FixAfterRoot fix;
    BranchCut& d = p->MakeDriver(&FixAfterRoot::Call, &fix);
    fix.driver = &d;
    d.BranchAndCut();
    EXPECT_FALSE(d.GetRestartFlag());
    EXPECT_EQ(d.GetStopCode(), TvoRetOk);
}

// --- a search that cannot progress ---

// The root (whose LP is integral) taken as branched without children, then given leaves of the
// given LP bounds that no worker has queued: nothing can be handed out while the root is open.
struct StalledSearch {
    // Built with the struct and not in Make, so that a test can set parameters on it before the
    // driver starts up, as the gap test does.
    std::unique_ptr<SearchProblem> p = KnapsackProblem({-1, -1, -1, -1}, 4.0);
    BranchCut* d = nullptr;
    Peer::State s;

    // The optional incumbent has objective -2, the value the leaf bounds in the tests are chosen
    // around. It must be pooled before StartUp to count as the incumbent.
    void Make(const std::vector<double>& leafBounds, bool incumbent) {
        if (incumbent) {
            EXPECT_TRUE(
                p->pool.Add(p->Point({1, 1, 0, 0}), p->cons, p->vars, 0.0, 0, 0, SolFoundGiven, false));
        }
        d = &p->MakeDriver();
        Peer::StartUp(*d, s);
        TreeWorker& w = p->tree->GetTreeWorker(0);
        Node& root = p->tree->GetRoot();
        Peer::TakeNode(*d, s, root);
        w.BasisSelection();
        ASSERT_EQ(w.GetNumBranches(), 0);
        // Apply takes over what the worker found at its node. Without the clearing, the integral
        // root LP solution would become an incumbent of its own and the cases without one could
        // not be set up.
        w.GetNodeSolPool().Clear();
        EXPECT_FALSE(Peer::Apply(*d, s, w, BasisSelectRetBranched));
        for (std::size_t k = 0; k < leafBounds.size(); ++k) {
            // Only the LP bound matters: no leaf is handed out, so the branching data, the same
            // column 0 fixed at 0 for each leaf, is never solved.
            Node& leaf = p->tree->AddNode(w, &root, leafBounds[k], k % 2 == 0, p->m + 0, 0.5, TvoBndRa, 0, 1,
                                          TvoBndFx, 0.0, 0.0, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                                          nullptr, nullptr, nullptr);
            p->tree->AddBranchNode(&leaf);
        }
    }
    // Runs the loop and then the closing step on the state that Make left, so Make has to come
    // first. CloseDown is needed before the tests read the stop code and the solution status.
    int Run() {
        Peer::Iterate(*d, s);
        Peer::CloseDown(*d, s);
        return d->GetStopCode();
    }
};

TEST(BranchAndCutStall, LeavesTheIncumbentCannotBeatEndTheSearchAsFinished) {
    StalledSearch t;
    // Neither leaf can improve on -2: the first bound equals it and the second is worse. The whole
    // tree can therefore be pruned, which proves the incumbent optimal.
    t.Make({-2.0, -1.5}, true);
    EXPECT_EQ(t.Run(), TvoRetOk);
    EXPECT_TRUE(t.p->tree->GetRoot().IsPruned());
    EXPECT_EQ(SolStatus(*t.p), TvoSolStatOpt);
    EXPECT_EQ(t.p->pool.GetSize(), 1);
}

TEST(BranchAndCutStall, ALeafWithinTheGapToleranceEndsByTheGap) {
    StalledSearch t;
    // The leaf at -2.1 could still improve on -2, by 0.1 or 5 % of the incumbent. That is within
    // the 10 % set here, so the search ends by the gap and the incumbent is reported as feasible,
    // not as optimal.
    t.p->SetDb(TvoPrmDbMipTolRelGap, 10.0);
    t.Make({-2.1}, true);
    EXPECT_EQ(t.Run(), TvoRetMipGap);
    EXPECT_EQ(Occurrences(t.p->log, L"Mixed integer optimizer stopped due to relative gap limit"), 1);
    EXPECT_EQ(SolStatus(*t.p), TvoSolStatIntFeas);
}

// No limit was reached, so none is reported: a warning, the status of what is known, the gap open.
TEST(BranchAndCutStall, ALeafFurtherBelowEndsWithAWarningAndItsTrueStatusNeverAsALimit) {
    for (bool incumbent : {true, false}) {
        StalledSearch t;
        // A leaf at -3.0 could still hold something better than -2, so the root must not be pruned
        // and optimality must not be claimed. Without an incumbent nothing is known at all, hence
        // the unknown status and the empty pool.
        t.Make({-3.0}, incumbent);
        EXPECT_EQ(t.Run(), TvoRetOk);
        EXPECT_EQ(Occurrences(t.p->log, L"Mixed integer optimizer stopped due to maximum node limit"), 0);
        EXPECT_EQ(Occurrences(t.p->log,
                              L"Branch and cut found no node to process while the search is not "
                              L"finished; it ends with the gap open"),
                  1);
        EXPECT_EQ(SolStatus(*t.p), incumbent ? TvoSolStatIntFeas : TvoSolStatUnk);
        EXPECT_EQ(t.p->pool.GetSize(), incumbent ? 1 : 0);
        EXPECT_FALSE(t.p->tree->GetRoot().IsPruned());
    }
}

}  // namespace
}  // namespace tvo
