// Tree worker cut filtering: cuts entering and leaving the node LP in a filtering round, and the
// check that chooses filtering, generation or neither.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "support/testsupport.h"
#include "tools/exc.h"
#include "tree/node.h"
#include "tree/treeworkerfixture.h"

namespace tvo {
namespace {

using Peer = TreeWorkerTestPeer;

void CaptureFilterLog(TvoStream, const wchar_t* text, void* handle) {
    *static_cast<std::wstring*>(handle) += text;
}

// A worker on the worker problem (LP point x = (0, 1, 0)) standing on the root or on a child.
struct FilterFixture : public ::testing::Test {
    WorkerProblem p;
    std::wstring log;
    std::unique_ptr<TreeWorker> w;
    Node root{p.tools, 0, 0, nullptr, 0.0, false};
    Node child{p.tools, 1, 0, &root, 0.0, true};

    ~FilterFixture() override {
        if (w) w->SetNode(nullptr);
        child.RemoveFromParent(false);
    }

    void Make(bool atRoot, int logLevel = 5) {
        p.tools.SetConsole(false);
        p.tools.SetCallbackW(&CaptureFilterLog, &log);
        p.intParams.GetElem(TvoPrmIntMipLogLevel).Get(ParamCur) = logLevel;
        w = p.Make();
        w->SetNode(atRoot ? &root : &child);
        w->StatSetDb(TreeWorkerStatItemDbObjScale, 1.0);
    }
    // Appends x_j + x_k <= rhs (or >= rhs) to the global pool as a new cut; its id.
    std::uint64_t Append(int j, int k, double coefK, char key, double rhs) {
        int idx[2] = {j, k};
        double val[2] = {1.0, coefK};
        std::uint64_t id = 0;
        EXPECT_TRUE(w->CutsAppend(TreeWorkerCutMethodValidGlobal, CutMethodMir, id, key,
                                  key == TvoBndLo ? rhs : -1e30, key == TvoBndLo ? 1e30 : rhs, 2, idx, val,
                                  true));
        return id;
    }
    // Puts the cut into the node LP and solves it.
    void ActivateAndSolve(std::uint64_t id) {
        w->CutsActivate(id, true);
        w->DoLocalCompress();
        ASSERT_EQ(SolveWorkerNodeLp(*w), OptimizeRetOptimal);
        ASSERT_EQ(Peer::NumLpCuts(*w), 1);
    }
};

TEST_F(FilterFixture, StopAddingStillTakesASlackRowOutAtTheRoot) {
    Make(true);
    ActivateAndSolve(Append(0, 1, 1.0, TvoBndUp, 9.0));
    // A violated candidate does not enter while adding is stopped.
    Append(0, 1, 2.0, TvoBndLo, 3.0);
    EXPECT_EQ(w->DoFilteringCuts(4, 5, true), CutRetLpChanged);
    EXPECT_EQ(Peer::NumLpCuts(*w), 0);
    EXPECT_EQ(w->StatGetInt(TreeWorkerStatItemIntCutsAddedRound, false), 0);
    EXPECT_EQ(w->StatGetInt(TreeWorkerStatItemIntCutsRemovedRound, false), 1);
    EXPECT_EQ(w->StatGetInt(TreeWorkerStatItemIntLastFilterRound, false), 4);
    EXPECT_EQ(w->StatGetInt(TreeWorkerStatItemIntFilterRoundsDelta, false), 1);
    EXPECT_EQ(w->StatGetInt(TreeWorkerStatItemIntFilterRounds, false), 1);
    // Nothing left to take out: no change.
    EXPECT_EQ(w->DoFilteringCuts(5, 5, true), CutRetNone);
}

TEST_F(FilterFixture, NonRootSlackRowLeavesOnlyAfterSixteenIdleSolves) {
    for (long long idle : {15LL, 16LL}) {
        Make(false);
        ActivateAndSolve(Append(0, 1, 1.0, TvoBndUp, 9.0));
        CutRowStat& s = Peer::RowStat(*w, 0);
        s.activeCount = 1;
        s.lastActive = 1;
        s.inactiveCount = idle;
        EXPECT_EQ(w->DoFilteringCuts(4, 5, true), idle >= 16 ? CutRetLpChanged : CutRetNone) << idle;
        EXPECT_EQ(Peer::NumLpCuts(*w), idle >= 16 ? 0 : 1) << idle;
    }
}

TEST_F(FilterFixture, RootRoundAddsTheViolatedCutAndLogsIt) {
    Make(true, 9);
    ASSERT_EQ(SolveWorkerNodeLp(*w), OptimizeRetOptimal);
    w->StatSetDb(TreeWorkerStatItemDbNodeBound, 2.0);
    w->StatSetInt(TreeWorkerStatItemIntLastGenerateRound, 3);
    const std::uint64_t id = Append(0, 1, 1.0, TvoBndLo, 2.0);
    EXPECT_EQ(w->DoFilteringCuts(4, 5, false), CutRetLpChanged);
    EXPECT_EQ(Peer::NumLpCuts(*w), 1);
    EXPECT_TRUE(w->IsCutActive(id));
    EXPECT_EQ(w->StatGetInt(TreeWorkerStatItemIntCutsAddedRound, false), 1);
    EXPECT_NE(
        log.find(L"Cuts filtering called at LP objective 2.0000000e+00 ( filter calls = 0 cut calls = 0 ) "),
        std::wstring::npos);
    EXPECT_NE(log.find(L"Cuts filtering added 1 and removed 0 cuts from LP, total cuts in LP 1"),
              std::wstring::npos);
    // Solved again with the cut, the LP bound rises to the optimum 3 (x0 = 1, x1 = 1).
    long long iterations = 0;
    double obj = 0.0;
    bool primFeas = false;
    bool dualFeas = false;
    ASSERT_EQ(w->Optimize(LLONG_MAX, DBL_MAX, iterations, obj, primFeas, dualFeas, true, true, true, true,
                          false, true, -1, true, -1, -1, 6, false, 5, false),
              OptimizeRetOptimal);
    EXPECT_NEAR(obj, 3.0, 1e-9);
}

// The per-round limit is the parameter when that is below 20; three violated candidates wait.
TEST_F(FilterFixture, PerRoundParameterLimitsTheCutsAdded) {
    for (int perRound : {1, 2, 30}) {
        p.intParams.GetElem(TvoPrmIntMipCutsInLpPrRound).Get(ParamCur) = perRound;
        Make(false);
        ASSERT_EQ(SolveWorkerNodeLp(*w), OptimizeRetOptimal);
        w->StatSetInt(TreeWorkerStatItemIntNodeNumInf, 1000);
        Append(0, 1, 1.0, TvoBndLo, 2.0);
        Append(0, 2, 1.0, TvoBndLo, 1.0);
        Append(1, 2, 3.0, TvoBndLo, 2.0);
        EXPECT_EQ(w->DoFilteringCuts(1, 5, false), CutRetLpChanged) << perRound;
        EXPECT_EQ(w->StatGetInt(TreeWorkerStatItemIntCutsAddedRound, false), std::min(perRound, 3))
            << perRound;
    }
}

TEST_F(FilterFixture, CheckAtTheRootAsksForGenerationFirstThenFiltering) {
    Make(true);
    bool stopAdding = true;
    EXPECT_EQ(w->CheckDoFilterCuts(1, 0, stopAdding), CutRetNone);
    EXPECT_FALSE(stopAdding);
    EXPECT_EQ(w->CheckDoFilterCuts(1, 5, stopAdding), CutRetDoGenerate);
    w->StatSetInt(TreeWorkerStatItemIntGenerateRoundsDelta, 1);
    w->StatSetInt(TreeWorkerStatItemIntLastGenerateRound, 1);
    EXPECT_EQ(w->CheckDoFilterCuts(2, 5, stopAdding), CutRetDoFilter);
    EXPECT_FALSE(stopAdding);
}

// At the root a filtering round asks for generation once a whole pass has gone by since the last
// generation round; cuts it added still make it report the changed LP.
TEST_F(FilterFixture, RootRoundAsksForGenerationOnlyAfterAPassWithoutIt) {
    struct Case {
        int pass;
        bool violatedCandidate;
        CutRet expected;
        int cutsInLp;
    };
    const Case cases[] = {
        {4, false, CutRetNone, 0},  // generated in the previous pass: nothing to move, nothing asked
        {5, false, CutRetDoGenerate, 0},
        {5, true, CutRetLpChanged, 1},
    };
    for (const Case& c : cases) {
        Make(true);
        ASSERT_EQ(SolveWorkerNodeLp(*w), OptimizeRetOptimal);
        w->StatSetInt(TreeWorkerStatItemIntLastGenerateRound, 3);
        if (c.violatedCandidate) Append(0, 1, 1.0, TvoBndLo, 2.0);
        EXPECT_EQ(w->DoFilteringCuts(c.pass, 5, false), c.expected) << c.pass << " " << c.violatedCandidate;
        EXPECT_EQ(Peer::NumLpCuts(*w), c.cutsInLp) << c.pass << " " << c.violatedCandidate;
    }
}

// The root check after its first rounds: the bound progress since the last filtering round, the
// passes since the last generation round and the stall test that ends the root's cut loop.
TEST_F(FilterFixture, CheckAtTheRootWeighsProgressAndThePassesSinceGeneration) {
    struct Case {
        const char* name;
        int pass;
        long long filterRounds, generateRounds, lastGenerate, lastFilter, lastSolve, addedLastRound;
        long long lastGood, cutsInLpDelta, numInf;
        int lpCuts;
        double firstBound, lastBound, finalBound;
        CutRet expected;
        bool stopAdding;
        long long lastGoodAfter;
    };
    const Case cases[] = {
        // 7 % bound progress is recorded; generated in the previous pass, so filtering comes next.
        {"progress", 2, 1, 1, 1, 1, 2, 10, 0, 10, 48, 10, 2748.34524, 2748.34524, 2948.17099, CutRetDoFilter,
         false, 2},
        // No progress recorded, but two passes since generating and no candidate left: generate.
        {"few candidates", 4, 4, 2, 2, 3, 4, 0, 3, 31, 28, 0, 41.0761478, 44.6998808, 44.6999122,
         CutRetDoGenerate, false, 3},
        // 0.6 % progress is a stall, the fourth pass without progress: the loop ends because the
        // last generation round was in the previous pass and no filtering round came after it.
        {"stall after generating", 7, 7, 4, 6, 6, 7, 13, 3, 50, 25, 50, 41.0761478, 45.215046, 45.4684151,
         CutRetNone, true, 3},
        // The same stall with a filtering round in a later pass than the last generation round.
        {"stall after filtering", 7, 7, 4, 6, 7, 7, 13, 3, 50, 25, 50, 41.0761478, 45.215046, 45.4684151,
         CutRetDoGenerate, false, 3},
        // 25 generation rounds end the loop however long ago the last one was.
        {"round cap", 7, 7, 25, 4, 6, 7, 13, 3, 50, 25, 50, 41.0761478, 45.215046, 45.4684151, CutRetNone,
         true, 3},
    };
    for (const Case& c : cases) {
        Make(true);
        Peer::SetNumLpCuts(*w, c.lpCuts);
        w->StatSetInt(TreeWorkerStatItemIntFilterRoundsDelta, c.filterRounds);
        w->StatSetInt(TreeWorkerStatItemIntGenerateRoundsDelta, c.generateRounds);
        w->StatSetInt(TreeWorkerStatItemIntLastGenerateRound, c.lastGenerate);
        w->StatSetInt(TreeWorkerStatItemIntLastFilterRound, c.lastFilter);
        w->StatSetInt(TreeWorkerStatItemIntLastSolveRound, c.lastSolve);
        w->StatSetInt(TreeWorkerStatItemIntCutsAddedRound, c.addedLastRound);
        w->StatSetInt(TreeWorkerStatItemIntFilterLastGoodRound, c.lastGood);
        w->StatSetInt(TreeWorkerStatItemIntCutsInLpDelta, c.cutsInLpDelta);
        w->StatSetInt(TreeWorkerStatItemIntNodeNumInf, c.numInf);
        w->StatSetDb(TreeWorkerStatItemDbFilterFirstBound, c.firstBound);
        w->StatSetDb(TreeWorkerStatItemDbFilterLastBound, c.lastBound);
        w->StatSetDb(TreeWorkerStatItemDbNodeFinalBound, c.finalBound);
        bool stopAdding = false;
        EXPECT_EQ(w->CheckDoFilterCuts(c.pass, 8, stopAdding), c.expected) << c.name;
        EXPECT_EQ(stopAdding, c.stopAdding) << c.name;
        EXPECT_EQ(w->StatGetInt(TreeWorkerStatItemIntFilterLastGoodRound, false), c.lastGoodAfter) << c.name;
        Peer::SetNumLpCuts(*w, 0);
    }
}

// Off the root: round caps by maxRounds, the diving worker, and the nodes since the last round.
TEST_F(FilterFixture, CheckOffTheRoot) {
    struct Case {
        int maxRounds;
        long long filterRounds;
        bool diving;
        long long nodesSince;
        CutRet expected;
        bool stopAdding;
    };
    const Case cases[] = {
        {2, 2, false, 20, CutRetNone, true},  // never a third filtering round
        {2, 1, false, 20, CutRetDoFilter, false},
        {5, 1, true, 20, CutRetNone, false},  // a diving worker gets nothing and keeps adding
        {5, 1, false, 10, CutRetNone, true},  // ten nodes since the last round are not enough
        {5, 1, false, 11, CutRetDoFilter, false},
        {10, 9, true, 0, CutRetDoFilter, false},  // above 9 rounds no node or dive condition
        {10, 10, false, 20, CutRetNone, true},
    };
    for (const Case& c : cases) {
        Make(false);
        Peer::SetNumLpCuts(*w, 1);
        w->SetDiving(c.diving);
        w->StatSetInt(TreeWorkerStatItemIntFilterRoundsDelta, c.filterRounds);
        w->StatSetInt(TreeWorkerStatItemIntFilterLastGoodRound, 5);
        w->StatSetInt(TreeWorkerStatItemIntGenerateRoundsDelta, 1);
        w->StatSetInt(TreeWorkerStatItemIntNodesSolved, 100);
        w->StatSetInt(TreeWorkerStatItemIntNodesAtLastFilter, 100 - c.nodesSince);
        bool stopAdding = false;
        EXPECT_EQ(w->CheckDoFilterCuts(6, c.maxRounds, stopAdding), c.expected)
            << c.maxRounds << " " << c.filterRounds;
        EXPECT_EQ(stopAdding, c.stopAdding) << c.maxRounds << " " << c.filterRounds;
        Peer::SetNumLpCuts(*w, 0);
    }
}

}  // namespace
}  // namespace tvo
