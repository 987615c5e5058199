// Memory statistics over whole runs, read by the optimize callback while the run goes on: the
// work storage of presolve and of the tree workers is counted in its class while a run uses it,
// and every class of a run holds nothing once the run is over. That each store of those shared
// classes is among what they count, the tests of the presolve reductions and of the tree worker
// show store by store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "memmanager/memalloc.h"
#include "memmanager/memman.h"
#include "model/callbackhandle.h"
#include "model/model_testutil.h"
#include "support/datafiles.h"
#include "tarvo.h"
#include "tools/tools.h"
#include "tree/treeworker.h"

namespace tvo {
namespace {

using datatest::ExistingDataFile;

// The largest counts seen by the optimize callback: presolve storage of the context the callback
// reports from, tree-worker storage of the worker processing a node.
struct Watch {
    int64_t presolvePeak = 0;
    int64_t workerBytes = 0;

    static int Call(TvoWhere, void* handle, void* user) {
        Watch& self = *static_cast<Watch*>(user);
        const CallbackHandle& h = *static_cast<CallbackHandle*>(handle);
        if (h.tools != nullptr)
            self.presolvePeak = std::max(self.presolvePeak, Stats(*h.tools).GetMaxBytes(MemStatPresolve));
        if (h.worker != nullptr)
            self.workerBytes =
                std::max(self.workerBytes, Stats(h.worker->GetTools()).GetCurBytes(MemStatMipTreeWorkers));
        return 0;
    }
    static const MemStats& Stats(Tools& tools) { return tools.GetMem()->GetMemAlloc().GetStats(); }
};

// The classes whose storage lives only while a run does.
constexpr MemStatTypes kRunClasses[] = {MemStatPresolve,
                                        MemStatMipTree,
                                        MemStatMipTreeNode,
                                        MemStatMipTreeNodeDiff,
                                        MemStatMipTreeNodeDiffBound,
                                        MemStatMipTreeNodeDiffSol,
                                        MemStatMipTreeNodeDiffWei,
                                        MemStatMipTreeWorkers,
                                        MemStatMipCuts,
                                        MemStatMipHeuristics,
                                        MemStatMipNodeQueue,
                                        MemStatMipBranch,
                                        MemStatMipBranchCut};

class ModelMemStatsTest : public ModelTest {
protected:
    // Solves the file with the callback watching; the run's classes of the model's context hold
    // nothing once it is over.
    void Solve(const std::string& relative) {
        const std::string file = ExistingDataFile(relative);
        if (file.empty()) GTEST_SKIP() << relative << " is missing";
        ASSERT_EQ(TvoReadProblem(model_, file.c_str()), TvoRetOk);
        const MemStats& stats = Watch::Stats(ModelPeer::GetTools(M()));
        ASSERT_EQ(TvoSetOptimizeCallback(model_, &Watch::Call, &watch_), TvoRetOk);
        ASSERT_EQ(TvoOptimize(model_), TvoRetOk);
        for (MemStatTypes c : kRunClasses) EXPECT_EQ(stats.GetCurBytes(c), 0) << "class " << c;
    }
    Watch watch_;
};

TEST_F(ModelMemStatsTest, PresolveOfAnLpCountsItsWorkStorageAndGivesItBack) {
    Solve("lp/25fv47.mps.gz");
    if (HasFatalFailure() || IsSkipped()) return;
    EXPECT_GT(watch_.presolvePeak, 0);
    double obj = 0.0;
    ASSERT_EQ(TvoGetDbInfo(model_, TvoInfoDbPrimObj, &obj), TvoRetOk);
    EXPECT_NEAR(obj, 5.5018458883e+03, 1e-6 * 5.5018458883e+03);
}

TEST_F(ModelMemStatsTest, MipSolveCountsTheWorkersStorageAndGivesEverythingBack) {
    Solve("mip/p0201.mps.gz");
    if (HasFatalFailure() || IsSkipped()) return;
    EXPECT_GT(watch_.presolvePeak, 0);
    EXPECT_GT(watch_.workerBytes, 0);
    double obj = 0.0;
    ASSERT_EQ(TvoGetDbInfo(model_, TvoInfoDbMipBoundInt, &obj), TvoRetOk);
    EXPECT_NEAR(obj, 7615.0, 1e-6 * 7615.0);
}

}  // namespace
}  // namespace tvo
