// Fractional tightening on real tree workers with solved node LPs: the entry gates, the rounding
// trials (cut-off, infeasibility, the logic graphs' veto), the probing throttle and the probing
// itself (every candidate on the first root run, united bounds, the propagation's work limit).
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

#include "heuristic/heurtools_workobject.h"
#include "heuristic/heurworker.h"
#include "heuristic/tightinf.h"
#include "mip/domainpropagation.h"
#include "mip/logic_testutil.h"
#include "mip/logics.h"
#include "tree/heuristicentries.h"
#include "tree/node.h"
#include "tree/treeworkerfixture.h"

namespace tvo {
namespace {

constexpr int kTimerTightFractional = 10;

TightFractionalData* TightData(HeurWorker& r) {
    return static_cast<TightFractionalData*>(r.w->GetHeuristicData(HeuMethodTightFractional));
}

// min x0 + 2 x1 over x0 + x1 >= 0.5 with binaries x0, x1 and a spare binary x2: x0 = 0.5 at the
// LP optimum; both roundings of x0 are feasible.
HeurProblem HalfCover() {
    return HeurProblem({{TvoBndLo, 0.5, 0}},
                       {{0, 1, 1, TvoVarTypeBin}, {0, 1, 2, TvoVarTypeBin}, {0, 1, 0, TvoVarTypeBin}},
                       {{1, 1, 0}});
}

TEST(TightFractional, LevelZeroAndSwitchedOffProbingDoNothing) {
    HeurProblem p = HalfCover();
    HeurWorker r(p);
    TreeWorker& w = *r.w;
    TreeWorkerTestPeer::SetTiming(w, true);
    const std::int64_t mark = TreeWorkerTestPeer::TimerMark(w, kTimerTightFractional);
    EXPECT_EQ(TightFractional(w, 0, 0), HeuRetNone);
    EXPECT_EQ(TightData(r), nullptr);
    EXPECT_EQ(TreeWorkerTestPeer::TimerMark(w, kTimerTightFractional), mark);
    // A call past the gates restarts the timer.
    TightFractional(w, 0, 6);
    EXPECT_NE(TreeWorkerTestPeer::TimerMark(w, kTimerTightFractional), mark);

    p.intParams.GetElem(TvoPrmIntMipPresolveRootProbing).Get(ParamCur) = 0;
    p.intParams.GetElem(TvoPrmIntMipLocalNodeProbing).Get(ParamCur) = 0;
    for (bool atRoot : {true, false}) {
        HeurWorker s(p, atRoot);
        EXPECT_EQ(TightFractional(*s.w, 0, 6), HeuRetNone);
        EXPECT_EQ(TightData(s), nullptr);
        EXPECT_EQ(s.LocalLo(0), 0.0);
    }
}

// A cover {x0, x2} with right-hand side 0 (neither may be 0) in one of the four logic graphs
// vetoes rounding x0 down: its down trial fails without propagation and x0 moves up.
TEST(TightFractional, ACoverOfAnyLogicGraphMovesABinaryUp) {
    for (int graph = 0; graph < 4; ++graph) {
        SCOPED_TRACE(graph);
        HeurProblem p = HalfCover();
        HeurWorker r(p);
        TreeWorker& w = *r.w;
        ASSERT_NEAR(w.GetSolNodeLp().GetXx()[0], 0.5, 1e-9);
        Logics& store = graph % 2 == 0 ? w.GetLogics() : w.GetLocalLogics();
        CoverGraph& g = graph < 2 ? static_cast<CoverGraph&>(store.GetCliqueGraph()) : store.GetCoverGraph();
        ASSERT_TRUE(Add(p.tools, g, {{p.m + 0, 0}, {p.m + 2, 0}}, 0));
        EXPECT_EQ(TightFractional(w, 0, 6), HeuRetTightened);
        EXPECT_EQ(r.LocalLo(0), 1.0);
        EXPECT_EQ(TightData(r)->probeCount, 0);  // phase 1 decided the call
    }
}

// The trial vectors stay with the worker between calls: what an earlier call left in them (here
// a bound on the untouched pad column x5) must not reach the node when the surviving direction's
// trial is applied.
TEST(TightFractional, AnEarlierCallsTrialEntriesAreNotApplied) {
    HeurProblem p = HalfCover();
    HeurWorker r(p);
    TreeWorker& w = *r.w;
    auto& data = HeuristicWorkObject<TightFractionalData>(w, HeuMethodTightFractional);
    for (RoundingTrialVectors* t : {&data.trialDown, &data.trialUp}) {
        t->keys.AddIdx(5, TvoBndRa);
        t->los.AddIdx(5, 0.5);
        t->ups.AddIdx(5, 0.5);
    }
    ASSERT_TRUE(Add(p.tools, w.GetLogics().GetCliqueGraph(), {{p.m + 0, 0}, {p.m + 2, 0}}, 0));
    EXPECT_EQ(TightFractional(w, 0, 6), HeuRetTightened);
    EXPECT_EQ(r.LocalLo(0), 1.0);
    EXPECT_EQ(r.LocalLo(5), 0.0);
    EXPECT_EQ(r.LocalUp(5), 1.0);
}

// min -x0 + 2 x1 with x0 - x1 <= 0.5 (x0 binary, x1 integer in [0, 10]): x0 = 0.5. Under a
// cut-off of -0.4 rounding x0 down leaves objective 0, rounding up forces x1 >= 1 (objective 1):
// both directions are cut off. With the row x0 <= 0.5 added instead, rounding up is infeasible.
TEST(TightFractional, RoundingTrialsProveCutoffOrInfeasibility) {
    struct Case {
        const char* name;
        std::vector<HeurRow> rows;
        Dense a;
        HeuristicRet expected;
    };
    const Case cases[] = {
        {"both cut off", {{TvoBndUp, 0, 0.5}}, {{1, -1}}, HeuRetCutoff},
        {"cut off and infeasible",
         {{TvoBndUp, 0, 0.5}, {TvoBndUp, 0, 0.5}},
         {{1, -1}, {1, 0}},
         HeuRetInfeasible},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeurProblem p(c.rows, {{0, 1, -1, TvoVarTypeBin}, {0, 10, 2, TvoVarTypeInt}}, c.a);
        HeurWorker r(p);
        TreeWorker& w = *r.w;
        ASSERT_NEAR(w.GetSolNodeLp().GetXx()[0], 0.5, 1e-9);
        w.GetDomainPropagation().SetCutOff(-0.4);
        EXPECT_EQ(TightFractional(w, 0, 6), c.expected);
    }
}

TEST(TightFractional, WithoutFractionalItemsTheRootResetsSkippedNodes) {
    HeurProblem p = HalfCover();
    HeurWorker r(p);
    TreeWorker& w = *r.w;
    TightFractional(w, 0, 6);  // creates the work object
    TightData(r)->skippedNodes = 5;
    w.GetFracVars().clear();
    w.GetFracValues().clear();
    EXPECT_EQ(TightFractional(w, 0, 6), HeuRetNone);
    EXPECT_EQ(TightData(r)->skippedNodes, 0);
}

// Away from the root the throttle holds probing back; the node probed last is never probed
// again and counts no skip.
TEST(TightFractional, ProbingThrottleAwayFromTheRoot) {
    HeurProblem p = HalfCover();
    HeurWorker r(p, false);
    TreeWorker& w = *r.w;
    ASSERT_EQ(TightFractional(w, 0, 6), HeuRetTightened);  // first probing: nothing recorded yet
    TightFractionalData& d = *TightData(r);
    const long long probes = d.probeCount;
    EXPECT_GT(probes, 0);
    EXPECT_EQ(d.lastProbingNode, 7);
    // The same node: no probing, no skip.
    EXPECT_EQ(TightFractional(w, 0, 6), HeuRetNone);
    EXPECT_EQ(d.probeCount, probes);
    EXPECT_EQ(d.skippedNodes, 0);
    // Another node, with probing recorded and fewer than 6 fruitless probes: skipped, counted.
    d.lastProbingNode = 3;
    d.nodeLpsAtLastProbing = 1;
    d.fruitlessProbes = 0;
    for (auto& last : d.itemLastNode) last = -1;
    EXPECT_EQ(TightFractional(w, 0, 6), HeuRetNone);
    EXPECT_EQ(d.probeCount, probes);
    EXPECT_EQ(d.skippedNodes, 1);
    // After 11 skipped calls probing runs again and resets the count.
    d.skippedNodes = 11;
    TightFractional(w, 0, 6);
    EXPECT_GT(d.probeCount, probes);
    EXPECT_EQ(d.skippedNodes, 0);
}

// min x1 with x1 - x0 >= 0 and x1 + x0 >= 1 (x0 binary, x1 continuous): x0 = x1 = 0.5. Both
// roundings of x0 survive and both imply x1 >= 1, which probing applies: tightened. The first
// root probing probes every fractional item once and leaves the propagation's work limit as it was.
TEST(TightFractional, RootProbingUnitesBothDirections) {
    HeurProblem p({{TvoBndLo, 0, 0}, {TvoBndLo, 1, 0}},
                  {{0, 1, 0, TvoVarTypeBin}, {0, 10, 1, TvoVarTypeCont}}, {{-1, 1}, {1, 1}});
    HeurWorker r(p);
    TreeWorker& w = *r.w;
    ASSERT_NEAR(w.GetSolNodeLp().GetXx()[0], 0.5, 1e-9);
    const long long limit = w.GetDomainPropagation().GetWorkLimit();
    const std::vector<int> frac(w.GetFracVars().begin(), w.GetFracVars().end());
    EXPECT_EQ(TightFractional(w, 0, 6), HeuRetTightened);
    EXPECT_NEAR(r.LocalLo(1), 1.0, 1e-9);
    EXPECT_EQ(w.GetDomainPropagation().GetWorkLimit(), limit);
    TightFractionalData& d = *TightData(r);
    EXPECT_EQ(d.probeCount, static_cast<long long>(frac.size()));
    for (int j : frac) EXPECT_EQ(d.itemProbes[static_cast<std::size_t>(j)], 1) << j;

    // Probed again with every implied bound in force: nothing changes.
    for (auto& last : d.itemLastNode) last = -1;
    d.lastProbingNode = -1;
    EXPECT_EQ(TightFractional(w, 0, 6), HeuRetNone);
    EXPECT_NEAR(r.LocalLo(1), 1.0, 1e-9);
}

// x0 - y = 1.5 with x0 integer in [0, 5] and y in [0, 5] at cost x0 + 10 y: x0 = 1.5 at the LP
// optimum. Then x0 = 3 and y = 1.5 are fixed at the node, as an earlier probe can leave them: a
// probe of x0 by its stale value has no side to show (x0 = 4 fails) and must not set the upper
// bound 2 below the fixing.
TEST(TightFractional, AnItemFixedSinceItsLpValueIsNotProbed) {
    HeurProblem p({{TvoBndFx, 1.5, 1.5}}, {{0, 5, 1, TvoVarTypeInt}, {0, 5, 10, TvoVarTypeCont}}, {{1, -1}});
    HeurWorker r(p);
    TreeWorker& w = *r.w;
    ASSERT_NEAR(w.GetSolNodeLp().GetXx()[0], 1.5, 1e-9);
    TreeWorkerTestPeer::SetLocalColBounds(w, 1, 1.5, 1.5);
    TreeWorkerTestPeer::SetLocalColBounds(w, 0, 3, 3);
    EXPECT_NE(TightFractional(w, 0, 6), HeuRetInfeasible);
    EXPECT_EQ(r.LocalLo(0), 3.0);
    EXPECT_EQ(r.LocalUp(0), 3.0);
}

TEST(TightFractional, ProbeCountShrinksWithDepth) {
    struct Case {
        long long depth;
        long long maxDepth;
        int front;
        int back;
        bool firstRun;
        int expected;
    };
    const Case cases[] = {
        {0, 0, 0, 30, false, 3},                             // shallow: 0.1 x 30
        {1, 19, 0, 30, false, 3},                            // depth 0.05 x (max + 1)
        {8, 9, 0, 30, false, 1},                             // beyond 0.7 x (max + 1)
        {5, 9, 0, 200, false, 3},                            // between 0.4 and 0.7: at most 3
        {2, 9, 0, 200, false, 5},                            // between 0.05 and 0.4: at most 5
        {0, 0, 0, 200, false, 10},                           // never more than 10 from the back group
        {0, 0, 0, 10, false, 2},                             // 1 would be below 3: 2
        {8, 9, 4, 30, false, 4},                             // the whole front group
        {0, 0, 0, 1, false, 1},    {0, 0, 3, 40, true, 43},  // first root run: everything
    };
    for (const Case& c : cases) {
        TightProbeCall call;
        call.depth = c.depth;
        call.maxDepth = c.maxDepth;
        EXPECT_EQ(TightProbeCount(call, c.front, c.back, c.firstRun), c.expected)
            << c.depth << "/" << c.maxDepth << " " << c.front << "+" << c.back;
    }
}

}  // namespace
}  // namespace tvo
