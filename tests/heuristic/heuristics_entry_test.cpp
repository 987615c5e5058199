// The heuristic entries on a real tree worker: the start values of the statistics rows, the entry
// that does nothing, SINS and the pump entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <vector>

#include "heuristic/heuristics.h"
#include "tools/randomgenerator.h"
#include "tree/treeworkerfixture.h"

namespace tvo {
namespace {

const HeuristicMethodStatInt kStamps[] = {HeuStatLastNodes,      HeuStatLastPass,
                                          HeuStatLastNodeLps,    HeuStatLastRunNodes,
                                          HeuStatLastFoundNodes, HeuStatLastImprovedNodes};
const HeuristicMethodStatInt kCounters[] = {HeuStatCalls, HeuStatRuns, HeuStatFound, HeuStatImproved};

// Every integer and double item of every row.
std::vector<double> HeurStats(TreeWorker& w) {
    std::vector<double> all;
    for (int h = 0; h < 15; ++h)
        for (int item = 0; item < 10; ++item) {
            all.push_back(static_cast<double>(w.HeurStatGetInt(static_cast<HeuristicMethod>(h),
                                                               static_cast<HeuristicMethodStatInt>(item))));
            all.push_back(
                w.HeurStatGetDb(static_cast<HeuristicMethod>(h), static_cast<HeuristicMethodStatDb>(item)));
        }
    return all;
}

TEST(HeuristicContract, FirstAttemptSeesEveryStampFarInThePast) {
    WorkerProblem p;
    auto w = p.Make();
    for (int h = 0; h < 15; ++h) {
        const auto method = static_cast<HeuristicMethod>(h);
        for (auto item : kStamps) EXPECT_EQ(w->HeurStatGetInt(method, item), -10000);
        for (auto item : kCounters) EXPECT_EQ(w->HeurStatGetInt(method, item), 0);
        EXPECT_EQ(w->HeurStatGetDb(method, HeuStatDbBestObj), DBL_MAX);
        for (int item = 1; item < 10; ++item)
            EXPECT_EQ(w->HeurStatGetDb(method, static_cast<HeuristicMethodStatDb>(item)), 0.0);
    }
    // Before any find the mean of found objectives is the first value itself.
    w->HeurStatIncDb(HeuMethodDiving, HeuStatDbFoundObj, 7.5);
    EXPECT_EQ(w->HeurStatGetDb(HeuMethodDiving, HeuStatDbFoundObj), 7.5);
    w->HeurStatIncDb(HeuMethodDiving, HeuStatDbBestObj, 7.5);
    EXPECT_EQ(w->HeurStatGetDb(HeuMethodDiving, HeuStatDbBestObj), 7.5);
}

TEST(HeuristicContract, EmptyHeuristicAndSinsTouchNothing) {
    WorkerProblem p;
    auto w = p.Make();
    const auto stats = HeurStats(*w);
    const auto slots = TreeWorkerTestPeer::TimeSlots(*w);
    EXPECT_EQ(EmptyHeuristic(*w, true, 0, 6), HeuRetNone);
    EXPECT_EQ(Sins(*w, 0, 6, 3000, 1000, 100), HeuRetNone);
    EXPECT_EQ(HeurStats(*w), stats);
    EXPECT_EQ(TreeWorkerTestPeer::TimeSlots(*w), slots);  // timing is off
    EXPECT_EQ(w->GetHeuristicData(HeuMethodSins), nullptr);
}

TEST(HeuristicContract, PumpEntryRefreshesTheFractionalListOnlyAtTheRootWhenSwitchedOn) {
    // min x0 + x1 + x2 + x3 over x0 + x1 >= 1.5, x1 + x2 >= 1.5, x2 + x3 >= 1.5, integers in [0, 4]:
    // the LP optimum has fractional columns.
    struct PumpProblem : public LpTestProblem {
        PumpProblem() {
            Build({{TvoBndLo, 1.5, 0, 0}, {TvoBndLo, 1.5, 0, 0}, {TvoBndLo, 1.5, 0, 0}},
                  {{TvoBndRa, 0, 4, 1}, {TvoBndRa, 0, 4, 1}, {TvoBndRa, 0, 4, 1}, {TvoBndRa, 0, 4, 1}},
                  {{1, 1, 0, 0}, {0, 1, 1, 0}, {0, 0, 1, 1}});
            for (int j = 0; j < 4; ++j) vars.GetTypesRW()[j] = TvoVarTypeInt;
        }
        NotificationQueue queue;
    } p, same;
    // Two workers in the same state; only the first sees the pump entry, the second keeps the
    // generator's untouched sequence for comparison.
    auto w = MakeWorker(p, p.queue);
    auto reference = MakeWorker(same, same.queue);
    for (TreeWorker* x : {w.get(), reference.get()}) {
        x->StatSetDb(TreeWorkerStatItemDbIncumbent, DBL_MAX);
        x->StatSetDb(TreeWorkerStatItemDbCutOffUser, DBL_MAX);
        ASSERT_EQ(SolveWorkerNodeLp(*x), OptimizeRetOptimal);
    }
    Node root(p.tools, 0, 0, nullptr, -DBL_MAX, false);
    Node child(p.tools, 1, 0, &root, -DBL_MAX, false);
    const std::vector<int> marker = {7};
    w->GetFracVars().assign(marker.begin(), marker.end());

    w->SetNode(&child);
    EXPECT_EQ(PumpFeas(*w, 0, 6), HeuRetNone);
    w->SetNode(&root);
    int& pumpSwitch = w->GetIntParam().GetElem(TvoPrmIntMipRootNodeHeuristicPump).Get(ParamCur);
    const int defaultSwitch = pumpSwitch;
    pumpSwitch = 0;
    EXPECT_EQ(PumpFeas(*w, 0, 6), HeuRetNone);
    EXPECT_EQ(std::vector<int>(w->GetFracVars().begin(), w->GetFracVars().end()), marker);
    // The generator did not move: its next draw is the reference's.
    EXPECT_EQ(w->GetTools().GetGenerator()(), reference->GetTools().GetGenerator()());

    pumpSwitch = defaultSwitch;
    EXPECT_EQ(PumpFeas(*w, 0, 6), HeuRetNone);
    std::vector<int> first(w->GetFracVars().begin(), w->GetFracVars().end());
    EXPECT_EQ(PumpFeas(*w, 1, 6), HeuRetNone);  // every call at the root acts again
    std::vector<int> second(w->GetFracVars().begin(), w->GetFracVars().end());
    // Both calls drew from the generator for their shuffles.
    EXPECT_NE(w->GetTools().GetGenerator()(), reference->GetTools().GetGenerator()());
    ASSERT_FALSE(first.empty());
    std::sort(first.begin(), first.end());
    std::sort(second.begin(), second.end());
    EXPECT_EQ(first, second);  // the same set
    for (int v : first) EXPECT_GE(v, p.m);
    EXPECT_EQ(w->HeurStatGetInt(HeuMethodFeasPump, HeuStatCalls), 0);
    w->SetNode(nullptr);
    child.RemoveFromParent(false);
}

}  // namespace
}  // namespace tvo
