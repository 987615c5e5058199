// A MIP solve whose first branch-and-cut run asks for a restart: the information items of the
// whole solve cover both runs, and the reported incumbent is the pool's best.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "mip/branchcut.h"
#include "mip/mip_searchhook.h"
#include "optimize/optimize_mip_host.h"
#include "support/datafiles.h"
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
};
FirstRun firstRun;

void RecordingSearch(BranchCut& driver) {
    driver.BranchAndCut();
    // The heuristics' nested solves search through the same hook; only the outer solve's runs count.
    if (driver.StatGetInt(BranchCutStatIntSubMipLevel, false) != 0) return;
    if (firstRun.runs++ > 0) return;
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

TEST(MipRestartSolveTest, ItemsCoverBothRunsAndTheIncumbentIsThePoolsBest) {
    // mod008 asks for a restart after its root at the default parameters.
    const std::string path = datatest::ExistingDataFile("mip/mod008.mps.gz");
    if (path.empty()) GTEST_SKIP() << "mip/mod008.mps.gz is not in the shared data folder";
    RecordedSearch recorded;
    hosttest::Session s;
    ASSERT_FALSE(HasFailure());
    const TvoModel model = s.model;
    ASSERT_EQ(TvoReadProblem(model, path.c_str()), TvoRetOk);
    EXPECT_EQ(TvoOptimize(model), TvoRetOk);
    ASSERT_TRUE(firstRun.restarted);
    EXPECT_GE(firstRun.runs, 2);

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

}  // namespace
}  // namespace tvo
