// Search tree: the worker registry, the activity exchange with the workers and the clearing.
#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <functional>
#include <vector>

#include "memmanager/memalloc.h"
#include "mip/logics.h"
#include "mip/pseudocost.h"
#include "support/testsupport.h"
#include "tree/treefixture.h"

namespace tvo {
namespace {

// The getter fills five outputs at once; the other four are received and dropped, since the tests
// tell by the count alone whether an update arrived.
long long PseudoCostDownCount(const PseudoCost& pc, int idx) {
    long long count = 0, strong = 0, stamp = 0;
    double gain = 0.0, change = 0.0;
    pc.GetPseudoCostDownI(idx, &count, &strong, &gain, &change, &stamp);
    return count;
}

// x0 at 1 implies x1 <= 0 (items 2 and 3), as a worker's new logic store holds it.
void AddImplication(Logics& logics) {
    logics.AddImplicationUp(2, 1, 3, TvoVarTypeBin, TvoBndRa, 0, 1, 0, false, nullptr);
}

// Copies the weights into a plain vector, so that two workers' weights can be compared with ==
// although their vectors use different allocators.
std::vector<double> WeightsOf(TreeWorker& w) {
    return std::vector<double>(w.GetDualWeights().begin(), w.GetDualWeights().end());
}

using TreeRegistryTest = TreeFixture;

// Without a driver the tree has no sizes to report and cannot build a worker, so these calls are
// refused until SetBranchAndCut. The driver must also be bound before the Clear further down,
// which would otherwise be refused itself.
TEST_F(TreeRegistryTest, AccessorsRefuseWhatIsNotThere) {
    Tree& t = MakeTree(false);
    EXPECT_EQ(test::ExcCodeOf([&] { t.GetTreeWorker(0); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { t.GetTreeWorker(-1); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { t.GetBranchAndCut(); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { t.GetNumCons(); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { t.GetNumVars(); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { t.GetRoot(); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { AddWorker(); }), TvoRetPosBug);
    t.SetBranchAndCut(&driver);
    EXPECT_EQ(t.GetNumCons(), kCons);
    EXPECT_EQ(t.GetNumVars(), kVars);
    t.SetRoot(*MakeRoot());
    EXPECT_EQ(&t.GetRoot(), root);
    // Clear makes the tree forget its root without freeing the node.
    t.Clear();
    EXPECT_EQ(test::ExcCodeOf([&] { t.GetRoot(); }), TvoRetPosBug);
}

TEST_F(TreeRegistryTest, WorkersGetDenseIndicesAndTheDriversKnowledge) {
    Tree& t = MakeTree();
    // Recorded before the first worker exists, so the statistics cache of each worker added later
    // has to start with a count of 1 for item 1.
    driver.GetPseudoCost().UpdatePseudoCostDownI(1, 1.0, 1.0, 1, false, 1.0);
    AddWorker();
    TvoVector<double> weights(MemStl<double>(&tools.GetMem()->GetMemAlloc(), MemStatOther));
    weights.assign({1.0, 2.0, 3.0, 4.0, 5.0, 6.0});
    driver.SetWorkerStartValues(weights);
    AddWorkers(2);
    ASSERT_EQ(t.GetNumWorkers(), 3);
    // The registry keeps ten sequences with one entry per worker. They have to grow and shrink
    // together, since a worker's index is its position in them.
    size_t sizes[10];
    t.GetRegistrySizes(sizes);
    for (size_t s : sizes) EXPECT_EQ(s, 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t.GetTreeWorker(i).GetWorkerIdx(), i);
        // No root has been set yet, so the workers stand at no node. The worker added after
        // SetRoot below starts at the root instead.
        EXPECT_EQ(t.GetTreeWorker(i).GetNode(), nullptr);
        EXPECT_EQ(PseudoCostDownCount(t.GetPseudoCostCache(i), 1), 1);
        EXPECT_TRUE(t.GetActivityVec(i).empty());
    }
    // A worker made before the driver had start values keeps a new worker's own weights.
    const std::unique_ptr<TreeWorker> fresh = MakeWorker(problem, queue);
    EXPECT_EQ(WeightsOf(t.GetTreeWorker(0)), WeightsOf(*fresh));
    // One made after takes them for its rows and columns; its cut-row entries stay as they start.
    std::vector<double> started = WeightsOf(*fresh);
    // Guards the copy below, which writes six entries, one for each row and column.
    ASSERT_GE(started.size(), 6u);
    std::copy_n(std::vector<double>({1, 2, 3, 4, 5, 6}).begin(), 6, started.begin());
    EXPECT_EQ(WeightsOf(t.GetTreeWorker(2)), started);
    EXPECT_EQ(test::ExcCodeOf([&] { t.GetTreeWorker(3); }), TvoRetPosBug);

    t.SetRoot(*MakeRoot());
    AddWorker();
    EXPECT_EQ(t.GetTreeWorker(3).GetNode(), root);
}

TEST_F(TreeRegistryTest, OutOfMemoryWhileAddingAWorkerLeavesNoTrace) {
    Tree& t = MakeTree();
    AddWorkers(2);
    t.DelTreeWorker(1);  // the sequences keep room for a second entry
    const int64_t before = Bytes(MemStatMipTree);
    // Count how many counted allocations a whole addition makes, then fail each one in turn.
    FailCountedAllocation(1000000);
    AddWorker();
    // The limit of 1000000 lies far beyond what one addition allocates, so that addition succeeded
    // and was merely counted. The count is the number of rounds in the loop below.
    const long long total = CountedAllocations();
    FailCountedAllocation(0);
    t.DelTreeWorker(1);
    ASSERT_EQ(Bytes(MemStatMipTree), before);
    // Keeps the loop from passing emptily if counting did not work.
    ASSERT_GT(total, 5);
    for (long long k = 1; k <= total; ++k) {
        FailCountedAllocation(k);
        const int code = test::ExcCodeOf([&] { AddWorker(); });
        FailCountedAllocation(0);
        // A code of -1 means that nothing was thrown: the addition got by without allocation k.
        // The worker it made is removed, so that the next round starts from one worker again.
        if (code == -1) {
            t.DelTreeWorker(1);
            continue;
        }
        EXPECT_EQ(code, TvoRetSpace) << k;
        // Whichever allocation fails, the steps already taken must be undone: one worker left, ten
        // sequences of length 1 and the byte count of before. A sequence left one entry longer
        // would shift the index of the next worker.
        EXPECT_EQ(t.GetNumWorkers(), 1) << k;
        size_t sizes[10];
        t.GetRegistrySizes(sizes);
        for (size_t s : sizes) EXPECT_EQ(s, 1u) << k;
        EXPECT_EQ(Bytes(MemStatMipTree), before) << k;
    }
}

using TreeExchangeTest = TreeFixture;

// The root reaches the queues directly and not through the activity lists, so it is queued before
// any WorkerApplyActivityVec call and the lists are still empty.
TEST_F(TreeExchangeTest, SetRootPutsTheRootIntoEveryQueueAtOnce) {
    Tree& t = MakeTree();
    AddWorkers(2);
    t.SetRoot(*MakeRoot());
    for (int i = 0; i < 2; ++i) {
        TreeWorker& w = t.GetTreeWorker(i);
        EXPECT_EQ(w.GetNode(), root);
        EXPECT_TRUE(Queued(w, *root));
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
    // Takes both children into the worker's queue first; without this the size read below would
    // not include the node that is about to be pruned.
    t.WorkerApplyActivityVec(w, nullptr);
    // Places the worker on the very node that gets pruned, so that applying the removal has to
    // move it away first.
    w.MoveSerial(&a, true, false);
    const long long queued = TreeWorkerTestPeer::Queue(w).GetQueueSize();
    const int64_t nodeBytes = Bytes(MemStatMipTreeNode);
    const std::size_t keptBlocks = t.GetNumKeptNodeBlocks();
    t.PruneNode(a, TvoNodeTypePruneInf);
    // The worker leaves the node for the root before the node leaves its queue and is freed; its
    // block waits, still counted, for the next node.
    t.WorkerApplyActivityVec(w, nullptr);
    EXPECT_EQ(w.GetNode(), root);
    EXPECT_TRUE(t.GetPruneSet().empty());
    EXPECT_EQ(t.GetNumKeptNodeBlocks(), keptBlocks + 1);
    EXPECT_EQ(Bytes(MemStatMipTreeNode), nodeBytes);
    EXPECT_EQ(TreeWorkerTestPeer::Queue(w).GetQueueSize(), queued - 1);
    // The new node takes the block kept from the pruned one, so the number of kept blocks returns
    // to its start and the bytes do not grow.
    Child(root, 3.0);
    EXPECT_EQ(t.GetNumKeptNodeBlocks(), keptBlocks);
    EXPECT_EQ(Bytes(MemStatMipTreeNode), nodeBytes);
}

// Pruning the root runs through the same removal list as for other nodes and the entry is dropped
// once both workers have applied it, but the workers stay at the root and its memory remains.
TEST_F(TreeExchangeTest, TheRootIsNeverMovedFromNorFreed) {
    Tree& t = MakeTree();
    AddWorkers(2);
    t.SetRoot(*MakeRoot());
    t.PruneNode(*root, TvoNodeTypePruneInf);
    t.WorkerApplyActivityVec(t.GetTreeWorker(0), nullptr);
    t.WorkerApplyActivityVec(t.GetTreeWorker(1), nullptr);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(t.GetTreeWorker(i).GetNode(), root);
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
    // The entry counts the workers that have applied the removal. After one of two it stands at 1
    // and the node must stay allocated, because worker 1 may still refer to it; the second apply
    // completes the count and drops the entry.
    EXPECT_EQ(t.GetPruneSet().begin()->count, 1);
    t.WorkerApplyActivityVec(t.GetTreeWorker(1), nullptr);
    EXPECT_TRUE(t.GetPruneSet().empty());
}

// The insertion of the first child and its removal both wait when the worker catches up. Applied
// in the order they were made, they leave the node out, while its sibling stays queued.
TEST_F(TreeExchangeTest, InsertThenTakenLeavesTheNodeOutOfTheQueue) {
    Tree& t = MakeTree();
    AddWorker();
    t.SetRoot(*MakeRoot());
    Node& a = Child(root, 1.0);
    Node& b = Child(root, 2.0, false);
    t.WorkerRemoveFromQueue(&a);
    t.WorkerApplyActivityVec(t.GetTreeWorker(0), nullptr);
    EXPECT_FALSE(Queued(t.GetTreeWorker(0), a));
    EXPECT_TRUE(Queued(t.GetTreeWorker(0), b));
}

TEST_F(TreeExchangeTest, ForeignWorkerIsRefused) {
    Tree& t = MakeTree();
    AddWorkers(2);
    TreeWorker& w1 = t.GetTreeWorker(1);
    // Index 0 is in range, but the slot holds another worker, so a range check alone would let
    // this through. Index 5 below covers the case that lies outside the registry of two.
    w1.SetWorkerIdx(0);  // claims the slot of worker 0
    EXPECT_EQ(test::ExcCodeOf([&] { t.WorkerApplyActivityVec(w1, nullptr); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { t.WorkerShareResults(w1); }), TvoRetPosBug);
    w1.SetWorkerIdx(5);
    EXPECT_EQ(test::ExcCodeOf([&] { t.WorkerApplyActivityVec(w1, nullptr); }), TvoRetPosBug);
    // Gives the worker its own slot back before the tree is torn down.
    w1.SetWorkerIdx(1);
}

TEST_F(TreeExchangeTest, CutsAreSharedOnceAndSkippedWhenKnown) {
    Tree& t = MakeTree();
    AddWorkers(3);
    TreeWorker& w0 = t.GetTreeWorker(0);
    TreeWorker& w1 = t.GetTreeWorker(1);
    TreeWorker& w2 = t.GetTreeWorker(2);
    int idx[2] = {1, 3};
    double val[2] = {2.5, -1.0};
    // Worker 1 found a cut valid in the whole tree; worker 0 has it already.
    w1.GetCutPool().SetScaleCuts(false);
    // With scaling off, the coefficients reach the pools as given, which is what allows the exact
    // comparison with 2.5 further down.
    w2.GetCutPool().SetScaleCuts(false);
    std::uint64_t id = 0;
    // The id goes in as 0 and is set by the call; the steps below follow the cut by this id from
    // pool to pool.
    ASSERT_TRUE(w1.CutsAppend(TreeWorkerCutMethodValidGlobal, CutMethodMir, id, TvoBndUp, 0.0, 4.0, 2, idx,
                              val, false));
    // Sharing reads the ids listed here and fetches the cuts from the worker's own pool, so the id
    // must be in both places.
    w1.GetNewGlobalCuts().push_back(id);
    ASSERT_TRUE(
        w0.CutsValidate(TreeWorkerCutMethodValidGlobal, CutMethodMir, id, TvoBndUp, 0.0, 4.0, 2, idx, val));
    t.WorkerShareResults(w1);
    EXPECT_GE(poolA.GetCutIdx(id), 0);
    EXPECT_TRUE(w1.GetNewGlobalCuts().empty());
    EXPECT_TRUE(t.GetCutIdsA(1).empty());
    // The id is queued for worker 0 too although that worker knows the cut. Knowing it is checked
    // when the worker applies its list, not when the cut is shared.
    EXPECT_EQ(t.GetCutIdsA(0).size(), 1u);
    EXPECT_EQ(t.GetCutIdsA(2).size(), 1u);

    // Worker 0 does not read a cut it knows; worker 2 takes it with its coefficients.
    const int w0Cuts = w0.GetCutPool().GetNumCuts();
    t.WorkerApplyActivityVec(w0, nullptr);
    t.WorkerApplyActivityVec(w2, nullptr);
    EXPECT_EQ(w0.GetCutPool().GetNumCuts(), w0Cuts);
    EXPECT_TRUE(w2.IsCutKnown(id));
    // A cut's position can differ between pools, so it is looked up by id before the coefficients
    // are read.
    const int at = w2.GetCutPool().GetCutIdx(id);
    ASSERT_GE(at, 0);
    char key = 0;
    double lo = 0.0, up = 0.0;
    int nz = 0;
    int gotIdx[kVars];
    double gotVal[kVars];
    w2.GetCutPool().GetCutI(at, key, lo, up, nz, gotIdx, gotVal);
    EXPECT_EQ(nz, 2);
    EXPECT_EQ(gotVal[0], 2.5);
    EXPECT_TRUE(t.GetCutIdsA(0).empty());
    EXPECT_TRUE(t.GetCutIdsA(2).empty());

    // Shared again by another worker: the pool holds it, nothing is queued.
    w2.GetNewGlobalCuts().push_back(id);
    t.WorkerShareResults(w2);
    EXPECT_TRUE(t.GetCutIdsA(0).empty());
    EXPECT_TRUE(t.GetCutIdsA(1).empty());
    EXPECT_EQ(poolA.GetNumCuts(), 1);
}

TEST_F(TreeExchangeTest, KnownIdsAreNeverReadAndUnknownOnesAreRefused) {
    Tree& t = MakeTree();
    AddWorkers(2);
    TreeWorker& w0 = t.GetTreeWorker(0);
    TreeWorker& w1 = t.GetTreeWorker(1);
    // An id the worker's own pool does not hold cannot be shared.
    w1.GetNewGlobalUserCuts().push_back(5);
    // The refusal must come before anything is handed on: the shared pool stays empty and worker 0
    // gets no id.
    EXPECT_EQ(test::ExcCodeOf([&] { t.WorkerShareResults(w1); }), TvoRetPosBug);
    EXPECT_EQ(poolB.GetNumCuts(), 0);
    EXPECT_TRUE(t.GetCutIdsB(0).empty());
    // Drops id 5, which would otherwise be met again by the next share.
    w1.ClearNewGlobalUserCuts();

    // A user cut reaches worker 0 through the user cuts' pool.
    int idx[1] = {2};
    double val[1] = {1.0};
    std::uint64_t id = 0;
    // The user kind takes the second route, through poolB and the lists of GetCutIdsB, where the
    // previous test used poolA and GetCutIdsA.
    ASSERT_TRUE(w1.CutsAppend(TreeWorkerCutMethodValidGlobalUser, CutMethodUser, id, TvoBndLo, 1.0, 0.0, 1,
                              idx, val, false));
    w1.GetNewGlobalUserCuts().push_back(id);
    t.WorkerShareResults(w1);
    EXPECT_GE(poolB.GetCutIdx(id), 0);
    ASSERT_EQ(t.GetCutIdsB(0).size(), 1u);
    EXPECT_FALSE(w0.IsCutKnown(id));
    t.WorkerApplyActivityVec(w0, nullptr);
    EXPECT_TRUE(w0.IsCutKnown(id));
    EXPECT_TRUE(t.GetCutIdsB(0).empty());
}

TEST_F(TreeExchangeTest, BoundSetsCarryTheRootSolutionOnlyWithThem) {
    Tree& t = MakeTree();
    AddWorker();
    TreeWorker& w = t.GetTreeWorker(0);
    Sol<double> rootSol = problem.Point(std::vector<double>(kVars, 0.25));
    // A root solution is passed but no bound sets are waiting, so it is not taken over and the
    // worker's value stays 0.
    t.WorkerApplyActivityVec(w, &rootSol);
    EXPECT_EQ(w.GetSolRootLp().GetXx()[0], 0.0);
    t.AddGlobalBnd(2, 0, TvoBndRa, 0.0, 1.0);
    // Second set for the same item. The two are not merged: the worker ends up with two pending
    // entries, of which entry 1 is the fixing.
    t.AddGlobalBnd(2, 0, TvoBndFx, 1.0, 1.0);
    // The opposite case: bounds are waiting but no solution is given, so the bounds are taken and
    // the solution stays at 0.
    t.WorkerApplyActivityVec(w, nullptr);
    EXPECT_EQ(w.GetSolRootLp().GetXx()[0], 0.0);
    // Both bound sets reach the worker's pending global changes in order.
    ASSERT_EQ(TreeWorkerTestPeer::BndCacheSize(w), 2u);
    EXPECT_EQ(TreeWorkerTestPeer::BndCacheEntry(w, 1).key, TvoBndFx);
    EXPECT_TRUE(t.GetBoundSets(0).empty());
    t.AddGlobalBnd(3, 0, TvoBndLo, 0.0, 0.0);
    // Bounds and solution arrive together for the first time, and the worker's value changes from
    // 0 to 0.25.
    t.WorkerApplyActivityVec(w, &rootSol);
    EXPECT_EQ(w.GetSolRootLp().GetXx()[0], 0.25);
}

TEST_F(TreeExchangeTest, StatisticsReachTheOtherWorkersAndTheDriver) {
    Tree& t = MakeTree();
    AddWorkers(2);
    TreeWorker& w0 = t.GetTreeWorker(0);
    TreeWorker& w1 = t.GetTreeWorker(1);
    w1.GetPseudoCostDiff().UpdatePseudoCostDownI(2, 1.0, 1.0, 1, false, 1.0);
    AddImplication(w1.GetNewLogics());
    // The store may already hold implications, so the test compares with this starting number
    // instead of with zero.
    const std::int64_t driverImplications = driver.GetLogics().GetNumImplications();
    t.WorkerShareResults(w1);
    EXPECT_EQ(PseudoCostDownCount(t.GetPseudoCostCache(0), 2), 1);
    // The sharing worker's own cache stays at 0, since it made the update itself and would
    // otherwise count it twice.
    EXPECT_EQ(PseudoCostDownCount(t.GetPseudoCostCache(1), 2), 0);
    EXPECT_EQ(PseudoCostDownCount(driver.GetPseudoCost(), 2), 1);
    EXPECT_GT(driver.GetLogics().GetNumImplications(), driverImplications);
    const std::int64_t ownImplications = w0.GetLogics().GetNumImplications();
    t.WorkerApplyActivityVec(w0, nullptr);
    EXPECT_EQ(PseudoCostDownCount(w0.GetPseudoCost(), 2), 1);
    // Applying moves the count from the cache into the worker's statistics. The cache has to be
    // empty afterwards, or the next apply would add the same update again.
    EXPECT_EQ(PseudoCostDownCount(t.GetPseudoCostCache(0), 2), 0);
    // The new logic of worker 1 reaches worker 0's store.
    EXPECT_GT(w0.GetLogics().GetNumImplications(), ownImplications);
}

// Every writer of what a catch-up reads leaves behind the workers it wrote for, so that their next
// catch-up runs; after it, and with no write since, there is nothing to catch up.
TEST_F(TreeExchangeTest, AWriteBetweenTwoCatchUpsMakesTheSecondOneRun) {
    // One entry per kind of write, with whether worker 1 falls behind as well. A new kind of write
    // that workers must catch up with belongs in this table.
    struct Writer {
        const char* name;
        std::function<void(Tree&, Node&)> write;
        bool worker1Behind;  // worker 1 itself shares in the last case: only worker 0 is written for
    };
    const std::vector<Writer> writers = {
        {"a new child", [&](Tree&, Node& a) { Child(&a, 1.5); }, true},
        {"a removal from the queue", [](Tree& t, Node& a) { t.WorkerRemoveFromQueue(&a); }, true},
        {"a global bound", [](Tree& t, Node&) { t.AddGlobalBnd(2, 0, TvoBndLo, 0.0, 0.0); }, true},
        {"a pruned leaf", [](Tree& t, Node& a) { t.PruneNode(a, TvoNodeTypePruneInf); }, true},
        {"a delayed node", [](Tree& t, Node& a) { t.PushDelayed(&a); }, true},
        {"a numerical node", [](Tree& t, Node& a) { t.PushNumerical(&a); }, true},
        {"statistics shared by worker 1",
         [](Tree& t, Node&) {
             TreeWorker& w1 = t.GetTreeWorker(1);
             w1.GetPseudoCostDiff().UpdatePseudoCostDownI(2, 1.0, 1.0, 1, false, 1.0);
             AddImplication(w1.GetNewLogics());
             t.WorkerShareResults(w1);
         },
         false},
    };
    for (const Writer& c : writers) {
        // Each case builds its own tree and root, so that no earlier write can be what leaves a
        // worker behind.
        SCOPED_TRACE(c.name);
        Tree& t = MakeTree();
        AddWorkers(2);
        t.SetRoot(*MakeRoot());
        Node& a = Child(root, 1.0);
        Child(root, 2.0);
        TreeWorker& w0 = t.GetTreeWorker(0);
        TreeWorker& w1 = t.GetTreeWorker(1);
        EXPECT_FALSE(t.WorkerCaughtUp(w0));
        // Both workers take in the root's two children first. From a caught-up state, a worker
        // found behind after the write must be so because of it.
        t.WorkerApplyActivityVec(w0, nullptr);
        t.WorkerApplyActivityVec(w1, nullptr);
        ASSERT_TRUE(t.WorkerCaughtUp(w0));
        ASSERT_TRUE(t.WorkerCaughtUp(w1));
        c.write(t, a);
        EXPECT_FALSE(t.WorkerCaughtUp(w0));
        EXPECT_EQ(t.WorkerCaughtUp(w1), !c.worker1Behind);
        // Both apply even in the sharing case, where worker 1 has nothing waiting; such an apply
        // must leave it caught up.
        t.WorkerApplyActivityVec(w0, nullptr);
        t.WorkerApplyActivityVec(w1, nullptr);
        EXPECT_TRUE(t.WorkerCaughtUp(w0));
        EXPECT_TRUE(t.WorkerCaughtUp(w1));
        EXPECT_TRUE(t.GetActivityVec(0).empty());
        EXPECT_TRUE(t.GetBoundSets(0).empty());
        // A worker added now starts behind: its caches hold the driver's figures.
        TreeWorker& w2 = *AddWorker();
        EXPECT_FALSE(t.WorkerCaughtUp(w2));
        // Adding a worker must not put the others behind.
        EXPECT_TRUE(t.WorkerCaughtUp(w0));
        // As TearDown does: the tree frees every node but the root.
        tree.reset();
        Node::Free(root, MemStatMipTree);
        // The pointer would otherwise carry the address of the freed root into the next round.
        root = nullptr;
    }
}

using TreeClearTest = TreeFixture;

// Runs body on a thread with a stack of stackBytes and returns its result.
bool RunOnSmallStack(size_t stackBytes, const std::function<bool()>& body) {
    // The job lies on the caller's stack and is shared by pointer. That holds because the join
    // below waits for the thread before this function returns.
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
            // The body has to catch its own exceptions, since one that leaves a thread's start
            // function ends the process.
            j->result = (*j->body)();
            return nullptr;
        },
        &job);
    pthread_attr_destroy(&attr);
    // If the thread cannot be started, the body has not run; false makes the caller's expectation
    // fail instead of passing unnoticed.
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
    // 256 KiB are 262144 bytes, about a quarter of a byte for each of the 1000000 levels, so
    // clearing has to walk the chain without a call per level. A thrown exception is turned into
    // false inside the thread.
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
    // Read before the tree exists, so the last comparison also covers what the tree, its workers
    // and the root took.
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
    // FreeNode on the root must do nothing, and the unchanged number of allocations shows that.
    EXPECT_EQ(Stats().GetCurAllocs(MemStatMipTree), allocs);
    t.Clear();
    EXPECT_EQ(Bytes(MemStatMipTreeNode), 0);
    EXPECT_TRUE(t.GetPruneSet().empty());
    EXPECT_EQ(t.GetNumWorkers(), 0);
    // The second Clear finds no workers, no nodes and no root, and has to pass over all of that
    // without an error.
    t.Clear();
    EXPECT_EQ(Bytes(MemStatMipTreeNode), 0);
    tree.reset();
    // The tree does not own the root, so it is freed here under the same memory statistic before
    // the bytes are compared with the start.
    Node::Free(root, MemStatMipTree);
    root = nullptr;
    EXPECT_EQ(Bytes(MemStatMipTree), baseTree);
}

// Worker i records its update at item i, so the item tells whose statistics arrived. Item 0 counts
// 1, while items 1 and 2 stay at 0.
TEST_F(TreeClearTest, OnlyTheFirstWorkersStatisticsReachTheDriver) {
    Tree& t = MakeTree();
    AddWorkers(3);
    for (int i = 0; i < 3; ++i)
        t.GetTreeWorker(i).GetPseudoCost().UpdatePseudoCostDownI(i, 1, 1, 1, false, 1);
    t.Clear();
    EXPECT_EQ(PseudoCostDownCount(driver.GetPseudoCost(), 0), 1);
    EXPECT_EQ(PseudoCostDownCount(driver.GetPseudoCost(), 1), 0);
    EXPECT_EQ(PseudoCostDownCount(driver.GetPseudoCost(), 2), 0);
}

TEST_F(TreeClearTest, DestructionAfterTheDriverUnboundDoesNotTouchIt) {
    Tree& t = MakeTree();
    AddWorkers(2);
    t.GetTreeWorker(0).GetPseudoCost().UpdatePseudoCostDownI(0, 1, 1, 1, false, 1);
    t.SetBranchAndCut(nullptr);
    // The code -1 says that destruction threw nothing. With the driver bound, worker 0's update
    // would have been handed over on clearing; here the driver's count has to stay 0.
    EXPECT_EQ(test::ExcCodeOf([&] { tree.reset(); }), -1);
    EXPECT_EQ(PseudoCostDownCount(driver.GetPseudoCost(), 0), 0);
    EXPECT_EQ(Bytes(MemStatMipTreeNode), 0);
}

TEST_F(TreeClearTest, ExplicitClearWithoutDriverFails) {
    Tree& t = MakeTree();
    AddWorker();
    t.SetBranchAndCut(nullptr);
    // Called directly, Clear reports the missing driver as an error, while the destructor in the
    // previous test copes without one.
    EXPECT_EQ(test::ExcCodeOf([&] { t.Clear(); }), TvoRetPosBug);
    // Binds the driver again so that the teardown clears a tree that has one.
    t.SetBranchAndCut(&driver);
}

}  // namespace
}  // namespace tvo
