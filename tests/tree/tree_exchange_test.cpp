// Search tree: the worker registry, the activity exchange with the workers and the clearing.
#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <cfloat>
#include <functional>
#include <string>
#include <vector>

#include "memmanager/memalloc.h"
#include "support/testsupport.h"
#include "tree/treefixture.h"

namespace tvo {
namespace {

long long PseudoCostDownCount(PseudoCost& pc, int idx) {
    long long count = 0, strong = 0, stamp = 0;
    double gain = 0.0, change = 0.0;
    pc.GetPseudoCostDownI(idx, &count, &strong, &gain, &change, &stamp);
    return count;
}

size_t CountCalls(const std::string& call) {
    const auto& c = TreeRec().calls;
    return static_cast<size_t>(std::count(c.begin(), c.end(), call));
}

using TreeRegistryTest = TreeFixture;

TEST_F(TreeRegistryTest, AccessorsRefuseWhatIsNotThere) {
    Tree& t = MakeTree(false);
    EXPECT_EQ(test::ExcCodeOf([&] { t.GetTreeWorker(0); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { t.GetTreeWorker(-1); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { t.GetBranchAndCut(); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { t.GetNumCons(); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { t.GetNumVars(); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { t.GetRoot(); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { AddWorker(); }), TvoRetPosBug);
    t.SetBranchAndCut(&driver.driver);
    EXPECT_EQ(t.GetNumCons(), kCons);
    EXPECT_EQ(t.GetNumVars(), kVars);
    t.SetRoot(*MakeRoot());
    EXPECT_EQ(&t.GetRoot(), root);
    t.Clear();
    EXPECT_EQ(test::ExcCodeOf([&] { t.GetRoot(); }), TvoRetPosBug);
}

TEST_F(TreeRegistryTest, WorkersGetDenseIndicesAndTheDriversKnowledge) {
    Tree& t = MakeTree();
    driver.pseudoCost.UpdatePseudoCostDownI(1, 1.0, 1.0, 1, false, 1.0);
    AddWorker();
    driver.hasWeights = true;
    driver.weights.assign({1.0, 2.0, 3.0, 4.0, 5.0, 6.0});
    AddWorkers(2);
    ASSERT_EQ(t.GetNumWorkers(), 3);
    size_t sizes[9];
    t.GetRegistrySizes(sizes);
    for (size_t s : sizes) EXPECT_EQ(s, 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t.GetTreeWorker(i).GetWorkerIdx(), i);
        EXPECT_EQ(TreeRecOf(t.GetTreeWorker(i)).node, nullptr);
        EXPECT_EQ(PseudoCostDownCount(t.GetPseudoCostCache(i), 1), 1);
        EXPECT_TRUE(t.GetActivityVec(i).empty());
    }
    EXPECT_EQ(std::vector<double>(TreeRecOf(t.GetTreeWorker(0)).dualWeights.begin(),
                                  TreeRecOf(t.GetTreeWorker(0)).dualWeights.end()),
              std::vector<double>(6, -1.0));
    EXPECT_EQ(std::vector<double>(TreeRecOf(t.GetTreeWorker(2)).dualWeights.begin(),
                                  TreeRecOf(t.GetTreeWorker(2)).dualWeights.end()),
              std::vector<double>({1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(test::ExcCodeOf([&] { t.GetTreeWorker(3); }), TvoRetPosBug);

    t.SetRoot(*MakeRoot());
    AddWorker();
    EXPECT_EQ(TreeRecOf(t.GetTreeWorker(3)).node, root);
}

TEST_F(TreeRegistryTest, OutOfMemoryWhileAddingAWorkerLeavesNoTrace) {
    Tree& t = MakeTree();
    AddWorkers(2);
    t.DelTreeWorker(1);  // the sequences keep room for a second entry
    const int64_t before = Bytes(MemStatMipTree);
    // Count how many counted allocations a whole addition makes, then fail each one in turn.
    FailCountedAllocation(1000000);
    AddWorker();
    const long long total = CountedAllocations();
    FailCountedAllocation(0);
    t.DelTreeWorker(1);
    ASSERT_EQ(Bytes(MemStatMipTree), before);
    ASSERT_GT(total, 5);
    for (long long k = 1; k <= total; ++k) {
        FailCountedAllocation(k);
        const int code = test::ExcCodeOf([&] { AddWorker(); });
        FailCountedAllocation(0);
        if (code == -1) {
            t.DelTreeWorker(1);
            continue;
        }
        EXPECT_EQ(code, TvoRetSpace) << k;
        EXPECT_EQ(t.GetNumWorkers(), 1) << k;
        size_t sizes[9];
        t.GetRegistrySizes(sizes);
        for (size_t s : sizes) EXPECT_EQ(s, 1u) << k;
        EXPECT_EQ(Bytes(MemStatMipTree), before) << k;
    }
}

using TreeExchangeTest = TreeFixture;

TEST_F(TreeExchangeTest, SetRootPutsTheRootIntoEveryQueueAtOnce) {
    Tree& t = MakeTree();
    AddWorkers(2);
    t.SetRoot(*MakeRoot());
    for (int i = 0; i < 2; ++i) {
        const TreeRecordingWorker& w = TreeRecOf(t.GetTreeWorker(i));
        EXPECT_EQ(w.node, root);
        ASSERT_EQ(w.queue.count(0), 1u);
        EXPECT_TRUE(t.GetActivityVec(i).empty());
    }
}

TEST_F(TreeExchangeTest, OneWorkerFreesARemovedNodeInTheSameApply) {
    Tree& t = MakeTree();
    AddWorker();
    t.SetRoot(*MakeRoot());
    Node& a = Child(root, 1.0);
    Child(root, 2.0);
    TreeWorker& w = t.GetTreeWorker(0);
    t.WorkerApplyActivityVec(w, nullptr);
    TreeRecOf(w).node = &a;
    const int64_t nodeBytes = Bytes(MemStatMipTreeNode);
    t.PruneNode(a, TvoNodeTypePruneInf);
    TreeRec().calls.clear();
    t.WorkerApplyActivityVec(w, nullptr);
    const auto& calls = TreeRec().calls;
    const auto move = std::find(calls.begin(), calls.end(), "w0 MoveSerial 0 00");
    const auto drop = std::find(calls.begin(), calls.end(), "w0 RemoveFromQueue 1");
    ASSERT_NE(move, calls.end());
    ASSERT_NE(drop, calls.end());
    EXPECT_LT(move, drop);
    EXPECT_EQ(TreeRecOf(w).node, root);
    EXPECT_TRUE(t.GetPruneSet().empty());
    EXPECT_LT(Bytes(MemStatMipTreeNode), nodeBytes);
    EXPECT_EQ(TreeRecOf(w).queue.count(1), 0u);
}

TEST_F(TreeExchangeTest, TheRootIsNeverMovedFromNorFreed) {
    Tree& t = MakeTree();
    AddWorkers(2);
    t.SetRoot(*MakeRoot());
    t.PruneNode(*root, TvoNodeTypePruneInf);
    t.WorkerApplyActivityVec(t.GetTreeWorker(0), nullptr);
    t.WorkerApplyActivityVec(t.GetTreeWorker(1), nullptr);
    EXPECT_EQ(CountCalls("w0 MoveSerial 0 00") + CountCalls("w1 MoveSerial 0 00"), 0u);
    EXPECT_TRUE(t.GetPruneSet().empty());
    EXPECT_EQ(root->GetType(), TvoNodeTypePruneInf);  // still readable: not freed
}

TEST_F(TreeExchangeTest, RemovalWaitsForEveryWorker) {
    Tree& t = MakeTree();
    AddWorkers(2);
    t.SetRoot(*MakeRoot());
    Node& a = Child(root, 1.0);
    Child(root, 1.0);
    t.PruneNode(a, TvoNodeTypePruneInf);
    t.WorkerApplyActivityVec(t.GetTreeWorker(0), nullptr);
    ASSERT_EQ(t.GetPruneSet().size(), 1u);
    EXPECT_EQ(t.GetPruneSet().begin()->count, 1);
    t.WorkerApplyActivityVec(t.GetTreeWorker(1), nullptr);
    EXPECT_TRUE(t.GetPruneSet().empty());
}

TEST_F(TreeExchangeTest, InsertThenTakenLeavesTheNodeOutOfTheQueue) {
    Tree& t = MakeTree();
    AddWorker();
    t.SetRoot(*MakeRoot());
    Node& a = Child(root, 1.0);
    t.WorkerRemoveFromQueue(&a);
    t.WorkerApplyActivityVec(t.GetTreeWorker(0), nullptr);
    EXPECT_EQ(TreeRecOf(t.GetTreeWorker(0)).queue.count(a.GetId()), 0u);
    EXPECT_EQ(CountCalls("w0 Insert 1"), 1u);
}

TEST_F(TreeExchangeTest, ForeignWorkerIsRefused) {
    Tree& t = MakeTree();
    AddWorkers(2);
    TreeWorker& w1 = t.GetTreeWorker(1);
    TreeRecOf(w1).idx = 0;  // claims the slot of worker 0
    EXPECT_EQ(test::ExcCodeOf([&] { t.WorkerApplyActivityVec(w1, nullptr); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { t.WorkerShareResults(w1); }), TvoRetPosBug);
    TreeRecOf(w1).idx = 5;
    EXPECT_EQ(test::ExcCodeOf([&] { t.WorkerApplyActivityVec(w1, nullptr); }), TvoRetPosBug);
    TreeRecOf(w1).idx = 1;
}

TEST_F(TreeExchangeTest, CutsAreSharedOnceAndSkippedWhenKnown) {
    Tree& t = MakeTree();
    AddWorkers(3);
    TreeWorker& w0 = t.GetTreeWorker(0);
    TreeWorker& w1 = t.GetTreeWorker(1);
    TreeWorker& w2 = t.GetTreeWorker(2);
    const int idx[2] = {1, 3};
    const double val[2] = {2.5, -1.0};
    const unsigned long id = 77;
    TreeRecOf(w1).pool.SetScaleCuts(false);
    TreeRecOf(w2).pool.SetScaleCuts(false);
    ASSERT_TRUE(TreeRecOf(w1).pool.Append(CutMethod(0), TvoBndUp, 0.0, 4.0, 2, idx, val, id, true, 1e-16,
                                          1e-8, 1e-6));
    TreeRecOf(w1).newCutIds.push_back(id);
    TreeRecOf(w0).known.insert(id);
    t.WorkerShareResults(w1);
    EXPECT_GE(poolA.GetCutIdx(id), 0);
    EXPECT_TRUE(TreeRecOf(w1).newCutIds.empty());
    EXPECT_TRUE(t.GetCutIdsA(1).empty());
    EXPECT_EQ(t.GetCutIdsA(0).size(), 1u);
    EXPECT_EQ(t.GetCutIdsA(2).size(), 1u);
    EXPECT_EQ(driver.appendLogicsCalls, 1);

    // Shared again by another worker: the pool holds it, nothing is queued.
    ASSERT_TRUE(TreeRecOf(w2).pool.Append(CutMethod(0), TvoBndUp, 0.0, 4.0, 2, idx, val, id, true, 1e-16,
                                          1e-8, 1e-6));
    TreeRecOf(w2).newCutIds.push_back(id);
    t.WorkerShareResults(w2);
    EXPECT_EQ(t.GetCutIdsA(0).size(), 1u);
    EXPECT_EQ(t.GetCutIdsA(1).size(), 0u);
    EXPECT_EQ(poolA.GetNumCuts(), 1);

    t.WorkerApplyActivityVec(w0, nullptr);
    t.WorkerApplyActivityVec(w2, nullptr);
    EXPECT_TRUE(TreeRecOf(w0).validated.empty());
    ASSERT_EQ(TreeRecOf(w2).validated.size(), 1u);
    EXPECT_EQ(TreeRecOf(w2).validated[0], std::make_tuple(0, id, 2, 2.5));
    EXPECT_TRUE(t.GetCutIdsA(2).empty());
}

TEST_F(TreeExchangeTest, KnownIdsAreNeverReadAndUnknownOnesAreRefused) {
    Tree& t = MakeTree();
    AddWorkers(2);
    TreeWorker& w0 = t.GetTreeWorker(0);
    TreeWorker& w1 = t.GetTreeWorker(1);
    // An id the worker's own pool does not hold cannot be shared.
    TreeRecOf(w1).newUserCutIds.push_back(5);
    EXPECT_EQ(test::ExcCodeOf([&] { t.WorkerShareResults(w1); }), TvoRetPosBug);
    EXPECT_EQ(poolB.GetNumCuts(), 0);
    EXPECT_TRUE(t.GetCutIdsB(0).empty());
    TreeRecOf(w1).newUserCutIds.clear();

    // A user cut reaches worker 0 with validity 1.
    const int idx[1] = {2};
    const double val[1] = {1.0};
    ASSERT_TRUE(
        TreeRecOf(w1).pool.Append(CutMethod(0), TvoBndLo, 1.0, 0.0, 1, idx, val, 9, true, 1e-16, 1e-8, 1e-6));
    TreeRecOf(w1).newUserCutIds.push_back(9);
    t.WorkerShareResults(w1);
    ASSERT_EQ(t.GetCutIdsB(0).size(), 1u);
    t.WorkerApplyActivityVec(w0, nullptr);
    ASSERT_EQ(TreeRecOf(w0).validated.size(), 1u);
    EXPECT_EQ(std::get<0>(TreeRecOf(w0).validated[0]), 1);
}

TEST_F(TreeExchangeTest, BoundSetsCarryTheRootSolutionOnlyWithThem) {
    Tree& t = MakeTree();
    AddWorker();
    TreeWorker& w = t.GetTreeWorker(0);
    t.WorkerApplyActivityVec(w, &sol);
    EXPECT_EQ(CountCalls("w0 SetSolRootLp"), 0u);
    t.AddGlobalBnd(2, 0, TvoBndRa, 0.0, 1.0);
    t.AddGlobalBnd(2, 0, TvoBndFx, 1.0, 1.0);
    t.WorkerApplyActivityVec(w, nullptr);
    EXPECT_EQ(CountCalls("w0 SetSolRootLp"), 0u);
    ASSERT_EQ(TreeRecOf(w).bounds.size(), 2u);
    EXPECT_EQ(TreeRecOf(w).bounds[1].key, TvoBndFx);
    EXPECT_TRUE(t.GetBoundSets(0).empty());
    t.AddGlobalBnd(3, 0, TvoBndLo, 0.0, 0.0);
    t.WorkerApplyActivityVec(w, &sol);
    EXPECT_EQ(CountCalls("w0 SetSolRootLp"), 1u);
}

TEST_F(TreeExchangeTest, StatisticsReachTheOtherWorkersAndTheDriver) {
    Tree& t = MakeTree();
    AddWorkers(2);
    TreeWorker& w0 = t.GetTreeWorker(0);
    TreeWorker& w1 = t.GetTreeWorker(1);
    TreeRecOf(w1).pseudoCostDiff.UpdatePseudoCostDownI(2, 1.0, 1.0, 1, false, 1.0);
    t.WorkerShareResults(w1);
    EXPECT_EQ(PseudoCostDownCount(t.GetPseudoCostCache(0), 2), 1);
    EXPECT_EQ(PseudoCostDownCount(t.GetPseudoCostCache(1), 2), 0);
    EXPECT_EQ(PseudoCostDownCount(driver.pseudoCost, 2), 1);
    t.WorkerApplyActivityVec(w0, nullptr);
    EXPECT_EQ(PseudoCostDownCount(TreeRecOf(w0).pseudoCost, 2), 1);
    EXPECT_EQ(PseudoCostDownCount(t.GetPseudoCostCache(0), 2), 0);
    EXPECT_EQ(CountCalls("w0 AppendLogics"), 1u);
}

using TreeClearTest = TreeFixture;

// Runs body on a thread with a stack of stackBytes and returns its result.
bool RunOnSmallStack(size_t stackBytes, const std::function<bool()>& body) {
    struct Job {
        const std::function<bool()>* body;
        bool result;
    } job{&body, false};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, stackBytes);
    pthread_t th;
    const int rc = pthread_create(
        &th, &attr,
        [](void* p) -> void* {
            Job* j = static_cast<Job*>(p);
            j->result = (*j->body)();
            return nullptr;
        },
        &job);
    pthread_attr_destroy(&attr);
    if (rc != 0) return false;
    pthread_join(th, nullptr);
    return job.result;
}

TEST_F(TreeClearTest, ALongChainOfOnlyChildrenClearsOnASmallStack) {
    // Recursing once per level would need far more than the thread's stack.
    constexpr int kChain = 1000000;
    Tree& t = MakeTree();
    t.SetRoot(*MakeRoot());
    Node* parent = root;
    for (int i = 0; i < kChain; ++i)
        parent = &t.AddNode(Deciding(), parent, 1.0, true, 0, 0.5, TvoBndRa, 0, 1, TvoBndRa, 0, 1, 0, nullptr,
                            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(t.GetMaxDepth(), kChain);
    EXPECT_TRUE(RunOnSmallStack(256 * 1024, [&] {
        try {
            t.Clear();
            return true;
        } catch (...) {
            return false;
        }
    }));
    EXPECT_EQ(Bytes(MemStatMipTreeNode), 0);
    EXPECT_EQ(root->GetNumChildren(), 0);
    EXPECT_TRUE(t.GetLeafSet().empty());
    EXPECT_TRUE(t.GetNodeBestSet().empty());
}

TEST_F(TreeClearTest, ClearIsIdempotentAndFreeNodeLeavesTheRoot) {
    const int64_t baseTree = Bytes(MemStatMipTree);
    Tree& t = MakeTree();
    AddWorkers(2);
    t.SetRoot(*MakeRoot());
    Node& a = Child(root, 1.0);
    Child(root, 1.0);
    Child(&a, 1.0);
    t.PruneNode(a, TvoNodeTypePruneInf);  // waits in pruneSet
    const int64_t allocs = Stats().GetCurAllocs(MemStatMipTree);
    t.FreeNode(*root);
    EXPECT_EQ(Stats().GetCurAllocs(MemStatMipTree), allocs);
    t.Clear();
    EXPECT_EQ(Bytes(MemStatMipTreeNode), 0);
    EXPECT_TRUE(t.GetPruneSet().empty());
    EXPECT_EQ(t.GetNumWorkers(), 0);
    t.Clear();
    EXPECT_EQ(Bytes(MemStatMipTreeNode), 0);
    tree.reset();
    Node::Free(root, MemStatMipTree);
    root = nullptr;
    EXPECT_EQ(Bytes(MemStatMipTree), baseTree);
}

TEST_F(TreeClearTest, OnlyTheFirstWorkersStatisticsReachTheDriver) {
    Tree& t = MakeTree();
    AddWorkers(3);
    for (int i = 0; i < 3; ++i)
        TreeRecOf(t.GetTreeWorker(i)).pseudoCost.UpdatePseudoCostDownI(i, 1, 1, 1, false, 1);
    TreeRec().calls.clear();
    t.Clear();
    EXPECT_EQ(PseudoCostDownCount(driver.pseudoCost, 0), 1);
    EXPECT_EQ(PseudoCostDownCount(driver.pseudoCost, 1), 0);
    EXPECT_EQ(PseudoCostDownCount(driver.pseudoCost, 2), 0);
    EXPECT_EQ(TreeRec().calls, std::vector<std::string>({"w0 GetPseudoCost"}));
}

TEST_F(TreeClearTest, DestructionAfterTheDriverUnboundDoesNotTouchIt) {
    Tree& t = MakeTree();
    AddWorkers(2);
    TreeRecOf(t.GetTreeWorker(0)).pseudoCost.UpdatePseudoCostDownI(0, 1, 1, 1, false, 1);
    t.SetBranchAndCut(nullptr);
    EXPECT_EQ(test::ExcCodeOf([&] { tree.reset(); }), -1);
    EXPECT_EQ(PseudoCostDownCount(driver.pseudoCost, 0), 0);
    EXPECT_EQ(Bytes(MemStatMipTreeNode), 0);
}

TEST_F(TreeClearTest, ExplicitClearWithoutDriverFails) {
    Tree& t = MakeTree();
    AddWorker();
    t.SetBranchAndCut(nullptr);
    EXPECT_EQ(test::ExcCodeOf([&] { t.Clear(); }), TvoRetPosBug);
    t.SetBranchAndCut(&driver.driver);
}

}  // namespace
}  // namespace tvo
