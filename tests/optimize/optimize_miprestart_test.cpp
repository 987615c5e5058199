// A MIP solve whose first branch-and-cut run asks for a restart: the information items of the
// whole solve cover both runs, and the reported incumbent is the pool's best.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "mip/branchcut.h"
#include "mip/mip_searchhook.h"
#include "mip/pseudocost.h"
#include "optimize/optimize_mip_host.h"
#include "support/datafiles.h"
#include "support/testsupport.h"
#include "tarvo.h"

namespace tvo {
namespace {

// The counters of the first run of a solve, read off its driver when its search has ended.
struct FirstRun {
    int runs = 0;
    bool restarted = false;
    long long nodes = -1;  // solved
    long long iters = -1;
    double mipTime = -1.0;
    // The objective scale of the run and its mean down gain when it ended, and the same for the
    // second run when it started.
    double scale = 0.0;
    double gainDown = 0.0;
    double nextScale = 0.0;
    double nextGainDown = 0.0;
};
FirstRun firstRun;

void RecordingSearch(BranchCut& driver) {
    // The heuristics' nested solves search through the same hook; only the outer solve's runs count.
    const bool outer = driver.StatGetInt(BranchCutStatIntSubMipLevel, false) == 0;
    if (outer && firstRun.runs == 1) {
        firstRun.nextScale = driver.StatGetDb(BranchCutStatDbObjScale);
        firstRun.nextGainDown = driver.GetPseudoCost().GetAvgPseudoCostDown();
    }
    driver.BranchAndCut();
    if (!outer) return;
    if (firstRun.runs++ > 0) return;
    firstRun.scale = driver.StatGetDb(BranchCutStatDbObjScale);
    firstRun.gainDown = driver.GetPseudoCost().GetAvgPseudoCostDown();
    firstRun.restarted = driver.GetStopCode() == 0 && driver.GetRestartFlag();
    firstRun.nodes = driver.StatGetInt(BranchCutStatIntNodesSolved, true);
    firstRun.iters = driver.StatGetInt(BranchCutStatIntSimIter, true);
    firstRun.mipTime = driver.StatGetTime(TvoInfoDbMipTime, true);
}

struct RecordedSearch {
    RecordedSearch() {
        firstRun = FirstRun();
        SetMipSearch(&RecordingSearch);
    }
    ~RecordedSearch() { SetMipSearch(nullptr); }
};

// A shared model solved at the default parameters with its first run recorded; the tests pick
// models whose first run asks for a restart.
class MipRestartSolveTest : public ::testing::Test {
protected:
    void SolveRestarting(const std::string& file) {
        const std::string path = datatest::ExistingDataFile(file);
        if (path.empty()) GTEST_SKIP() << file << " is not in the shared data folder";
        ASSERT_FALSE(HasFailure());
        ASSERT_EQ(TvoReadProblem(session_.model, path.c_str()), TvoRetOk);
        EXPECT_EQ(TvoOptimize(session_.model), TvoRetOk);
        ASSERT_TRUE(firstRun.restarted);
        ASSERT_GE(firstRun.runs, 2);
    }
    // Whether the test body stops after SolveRestarting: a skip or a fatal failure.
    bool Stopped() const { return IsSkipped() || HasFatalFailure(); }

    RecordedSearch recorded_;
    hosttest::Session session_;
};

TEST_F(MipRestartSolveTest, ItemsCoverBothRunsAndTheIncumbentIsThePoolsBest) {
    // mod008 asks for a restart after its root at the default parameters.
    SolveRestarting("mip/mod008.mps.gz");
    if (Stopped()) return;
    const TvoModel model = session_.model;

    long long nodes = -1, held = -1, iters = -1;
    double mipTime = -1.0, boundInt = 0.0, best = 0.0;
    ASSERT_EQ(TvoGetIntInfo64(model, TvoInfoIntMipNodesSolved, &nodes), TvoRetOk);
    ASSERT_EQ(TvoGetIntInfo64(model, TvoInfoIntMipNodes, &held), TvoRetOk);
    ASSERT_EQ(TvoGetIntInfo64(model, TvoInfoIntMipSimIter, &iters), TvoRetOk);
    ASSERT_EQ(TvoGetDbInfo(model, TvoInfoDbMipTime, &mipTime), TvoRetOk);
    ASSERT_EQ(TvoGetDbInfo(model, TvoInfoDbMipBoundInt, &boundInt), TvoRetOk);
    ASSERT_EQ(TvoGetSolPoolObj(model, 0, &best), TvoRetOk);
    EXPECT_GE(nodes, firstRun.nodes);
    // The nodes the tree holds are the last search's, which finished: none, not the first run's.
    EXPECT_EQ(held, 0);
    EXPECT_GE(iters, firstRun.iters);
    EXPECT_GE(mipTime, firstRun.mipTime);
    EXPECT_NEAR(boundInt, best, 1e-9 * std::fabs(best));
    EXPECT_NEAR(best, 307.0, 1e-6 * 307.0);
}

// bell3a's costs exceed 1e4: its first run works on them scaled by 1e-3, while the restart
// problem, whose large costs the first run fixed, keeps its costs. The second run starts from the
// first run's pseudo-costs in its own units and the solve still ends at the optimum.
TEST_F(MipRestartSolveTest, SecondRunStartsFromPseudoCostsInItsObjectiveUnits) {
    SolveRestarting("mip/bell3a.mps.gz");
    if (Stopped()) return;
    const TvoModel model = session_.model;
    ASSERT_NE(firstRun.scale, firstRun.nextScale) << "the two runs are meant to scale differently";
    // The restart problem lacks the columns the first run fixed and its presolve merges others, so
    // the mean over the indices with data moves (by a factor near 7.5 here); in the first run's
    // units it would be off by the ratio of the scales besides, a thousand.
    const double expected = firstRun.gainDown * firstRun.nextScale / firstRun.scale;
    EXPECT_GT(firstRun.nextGainDown, expected / 30);
    EXPECT_LT(firstRun.nextGainDown, expected * 30);
    double best = 0.0;
    ASSERT_EQ(TvoGetSolPoolObj(model, 0, &best), TvoRetOk);
    EXPECT_NEAR_REL(best, 878430.316, 1e-6);
}

}  // namespace
}  // namespace tvo
