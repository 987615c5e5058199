// The heuristic entries on a real tree worker: the start values of the statistics rows, the entry
// that does nothing, SINS and the pump entry.
#include <gtest/gtest.h>

#include <cfloat>

#include "heuristic/heuristicpending.h"
#include "heuristic/heuristics.h"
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
    WorkerProblem p;
    auto w = p.Make();
    Node root(p.tools, 0, 0, nullptr, -DBL_MAX, false);
    Node child(p.tools, 1, 0, &root, -DBL_MAX, false);
    FracListCalls() = FracListRecord();

    w->SetNode(&child);
    EXPECT_EQ(PumpFeas(*w, 0, 6), HeuRetNone);
    w->SetNode(&root);
    int& pumpSwitch = w->GetIntParam().GetElem(TvoPrmIntMipRootNodeHeuristicPump).Get(ParamCur);
    const int defaultSwitch = pumpSwitch;
    pumpSwitch = 0;
    EXPECT_EQ(PumpFeas(*w, 0, 6), HeuRetNone);
    EXPECT_EQ(FracListCalls().calls, 0);
    EXPECT_TRUE(w->GetFracVars().empty());

    pumpSwitch = defaultSwitch;
    EXPECT_EQ(PumpFeas(*w, 0, 6), HeuRetNone);
    EXPECT_EQ(PumpFeas(*w, 1, 6), HeuRetNone);
    EXPECT_EQ(FracListCalls().calls, 2);  // every call at the root acts again
    EXPECT_TRUE(FracListCalls().shuffle);
    EXPECT_EQ(w->GetFracVars().size(), 1u);
    EXPECT_EQ(w->HeurStatGetInt(HeuMethodFeasPump, HeuStatCalls), 0);
    w->SetNode(nullptr);
    child.RemoveFromParent(false);
}

}  // namespace
}  // namespace tvo
