// The branch-and-cut driver's workers: the inline node with one worker, the threads of a node,
// pool threads with two or more, a worker thread's failure carried to the master, and stopping.
// The workers' nodes end at their start callback, so each run is short and real.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cfloat>
#include <chrono>
#include <string>
#include <thread>

#include "mip/branchcut_workerhook.h"
#include "mip/mipdriverfixture.h"
#include "mip/threadworker.h"
#include "support/testsupport.h"

namespace tvo {
namespace {

using Peer = BranchCutTestPeer;

// What a worker's node does at its start callback.
enum class NodeAct : int { Stop, FailOutOfMemory, HoldUntilReleased };

// The host callback of the tests' drivers: at a node's start it acts as set for that worker and
// ends the node (a user stop); every other location passes.
struct NodeScript {
    std::array<std::atomic<int>, 8> act{};
    std::atomic<int> starts{0};
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::atomic<bool> leftHold{false};

    void Set(int worker, NodeAct a) { act[static_cast<std::size_t>(worker)].store(static_cast<int>(a)); }

    static int Call(TvoWhere where, void* handle, void* user) {
        if (where != TvoWhereOptMipNodeOptStart) return 0;
        NodeScript& self = *static_cast<NodeScript*>(user);
        const int worker = static_cast<CallbackHandle*>(handle)->worker->GetWorkerIdx();
        self.starts.fetch_add(1);
        switch (static_cast<NodeAct>(self.act[static_cast<std::size_t>(worker)].load())) {
            case NodeAct::FailOutOfMemory:
                TVO_THROW(TvoRetSpace);
            case NodeAct::HoldUntilReleased:
                self.held.store(true);
                while (!self.release.load()) std::this_thread::yield();
                self.leftHold.store(true);
                return 1;
            case NodeAct::Stop:
                break;
        }
        return 1;
    }
};

// A driver over the small worker problem with the script as its callback, and nodes of the
// tests' own for the workers: two roots and a node below the first.
struct WorkerRig {
    DriverProblem p;
    NodeScript script;
    Node top{p.tools, 100, TvoNodeTypeProcess, nullptr, -DBL_MAX, false};
    Node other{p.tools, 200, TvoNodeTypeProcess, nullptr, -DBL_MAX, false};
    Node below{p.tools, 101, TvoNodeTypeProcess, &top, 0.0, false};

    ~WorkerRig() {
        // The driver stops its workers before the nodes they stand on go.
        p.driver.reset();
        below.RemoveFromParent(true);
    }
    // A driver with n workers over a tree of `leaves` open nodes (none: no tree root).
    BranchCut& Make(int n, int leaves = 0) {
        BranchCut& b = p.MakeDriver(0, &NodeScript::Call, &script);
        if (leaves > 0) p.GrowTree(leaves);
        b.SetupWorkers(n);
        return b;
    }
    BranchCut& B() { return *p.driver; }
    TreeWorker& W(int i) { return p.tree->GetTreeWorker(i); }
    void Start(int i, Node& node) {
        W(i).SetNode(&node);
        B().StartBasisSelection(W(i));
    }
    // The master busy elsewhere until worker i has ended its node.
    void AwaitResult(int i) {
        while (!Peer::ResultFlag(B(), i)) std::this_thread::yield();
    }
    int Budget(int i) { return W(i).GetIntParam().GetElem(TvoPrmIntNumThreads).Get(ParamCur); }
};

struct BranchCutWorkersTest : public ::testing::Test {
    WorkerRig r;
};

TEST_F(BranchCutWorkersTest, SetupCreatesNeverStartedWorkersOnce) {
    BranchCut& b = r.Make(3);
    ASSERT_EQ(r.p.tree->GetNumWorkers(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.W(i).GetWorkerIdx(), i);
        EXPECT_EQ(Peer::WorkerState(b, i), BranchCutWorkerNeverStarted);
        EXPECT_FALSE(Peer::ResultFlag(b, i));
        EXPECT_EQ(Peer::WorkerNode(b, i), nullptr);
    }
    EXPECT_EQ(b.StatGetInt(BranchCutStatIntNumWorkers, false), 3);
    EXPECT_FALSE(Peer::FinishedFlag(b));
    EXPECT_FALSE(Peer::HasThreadPool(b)) << "no thread before the first node";
    // The thread workers refer into the per-worker lists: a second set-up would move them.
    EXPECT_EQ(test::ExcCodeOf([&] { b.SetupWorkers(1); }), TvoRetPosBug);
    EXPECT_EQ(r.p.tree->GetNumWorkers(), 3);
}

TEST_F(BranchCutWorkersTest, OneWorkerProcessesTheNodeInlineWithoutAThread) {
    BranchCut& b = r.Make(1);
    r.Start(0, r.top);
    // The node ran before the call returned.
    EXPECT_EQ(r.script.starts.load(), 1);
    EXPECT_EQ(r.W(0).GetLastResult(), BasisSelectRetUserTerm);
    EXPECT_EQ(Peer::WorkerState(b, 0), BranchCutWorkerBusy);
    EXPECT_EQ(Peer::WorkerNode(b, 0), &r.top);
    EXPECT_EQ(Peer::BusyCount(b), 1);
    EXPECT_TRUE(Peer::ResultFlag(b, 0));

    EXPECT_TRUE(b.HasFinishedWorker());
    EXPECT_EQ(b.GetFinishedWorker(true), &r.W(0));
    EXPECT_EQ(Peer::WorkerState(b, 0), BranchCutWorkerIdle);
    EXPECT_EQ(Peer::WorkerNode(b, 0), nullptr);
    EXPECT_EQ(Peer::BusyCount(b), 0);
    EXPECT_TRUE(Peer::ResultFlag(b, 0)) << "collecting the result reads the flag";
    EXPECT_FALSE(b.HasFinishedWorker());
    EXPECT_EQ(b.GetFinishedWorker(true), nullptr);
    EXPECT_EQ(Peer::BusyCount(b), 0);

    // The idle worker takes the next node the same way.
    r.Start(0, r.top);
    EXPECT_EQ(r.script.starts.load(), 2);
    EXPECT_EQ(b.GetFinishedWorker(false), &r.W(0));

    EXPECT_FALSE(Peer::HasThreadPool(b));
    EXPECT_FALSE(Peer::FinishedFlag(b));
    EXPECT_EQ(Peer::FinishedQueueSize(b), 0);
}

TEST_F(BranchCutWorkersTest, InlineFailureLeavesTheWorkerIdleAndStopFindsNothingRunning) {
    r.script.Set(0, NodeAct::FailOutOfMemory);
    BranchCut& b = r.Make(1);
    EXPECT_EQ(test::ExcCodeOf([&] { r.Start(0, r.top); }), TvoRetSpace);
    EXPECT_EQ(Peer::WorkerState(b, 0), BranchCutWorkerIdle);
    EXPECT_TRUE(Peer::ResultFlag(b, 0));
    EXPECT_EQ(Peer::BusyCount(b), 0);
    EXPECT_FALSE(b.HasFinishedWorker());
    b.StopWorkers();
    EXPECT_EQ(Peer::WorkerState(b, 0), BranchCutWorkerIdle);
}

// Threads of a node: all workers at the root, else an even share of the threads not handed out
// among the open nodes, at least one.
TEST(BranchCutWorkersBudgetTest, ThreadsOfANode) {
    struct Case {
        int workers;
        int leaves;
        int handedOut;
        bool root;
        int want;
    };
    const Case cases[] = {
        {1, 0, 0, true, 1},  {3, 0, 0, true, 3},  {8, 3, 0, false, 2}, {4, 2, 1, false, 1},
        {8, 2, 2, false, 3}, {4, 0, 0, false, 1}, {2, 1, 5, false, 1}, {2, 1, 2, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.workers << " workers, " << c.leaves << " leaves, "
                                          << c.handedOut << " handed out, root " << c.root);
        WorkerRig r;
        BranchCut& b = r.Make(c.workers, c.leaves);
        ASSERT_EQ(r.p.tree->GetNumLeaves(), c.leaves);
        Peer::SetThreadsHandedOut(b, c.handedOut);
        r.Start(0, c.root ? r.top : r.below);
        r.AwaitResult(0);
        EXPECT_EQ(r.Budget(0), c.want);
        EXPECT_EQ(Peer::ThreadsHandedOut(b), c.handedOut + c.want);
        EXPECT_EQ(b.GetFinishedWorker(true), &r.W(0));
    }
}

TEST_F(BranchCutWorkersTest, RefusedHandOversChangeNothing) {
    BranchCut& b = r.Make(2);
    for (int idx : {-1, 2}) {
        r.W(0).SetWorkerIdx(idx);
        EXPECT_EQ(test::ExcCodeOf([&] { r.Start(0, r.top); }), TvoRetPosBug) << idx;
        r.W(0).SetWorkerIdx(0);
    }
    // A worker without a node has nothing to process.
    r.W(0).SetNode(nullptr);
    EXPECT_EQ(test::ExcCodeOf([&] { b.StartBasisSelection(r.W(0)); }), TvoRetPosBug);
    EXPECT_EQ(Peer::BusyCount(b), 0);
    EXPECT_EQ(Peer::ThreadsHandedOut(b), 0);
    EXPECT_EQ(Peer::WorkerState(b, 0), BranchCutWorkerNeverStarted);
    EXPECT_EQ(r.script.starts.load(), 0);

    // A worker whose result is not collected is still busy with its node.
    r.Start(0, r.top);
    r.AwaitResult(0);
    EXPECT_EQ(test::ExcCodeOf([&] { b.StartBasisSelection(r.W(0)); }), TvoRetPosBug);
    EXPECT_EQ(Peer::BusyCount(b), 1);
    EXPECT_EQ(Peer::ThreadsHandedOut(b), 2);
    EXPECT_EQ(r.script.starts.load(), 1);
}

TEST_F(BranchCutWorkersTest, FreeWorkersInEitherOrder) {
    BranchCut& b = r.Make(3);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(r.W(i).GetQueueSize(), 0);
    EXPECT_EQ(b.GetFreeWorker(true, true), &r.W(0));
    EXPECT_EQ(b.GetFreeWorker(true, false), &r.W(2));
    EXPECT_EQ(b.GetFreeWorker(false, true), nullptr) << "every node queue is empty";
    EXPECT_EQ(b.GetFreeWorker(false, false), nullptr);
    r.Start(0, r.top);
    r.AwaitResult(0);
    EXPECT_EQ(b.GetFreeWorker(true, true), &r.W(1)) << "a busy worker is not free";
    EXPECT_EQ(b.GetFinishedWorker(true), &r.W(0));
    EXPECT_EQ(b.GetFreeWorker(true, true), &r.W(0)) << "an idle worker is free again";
}

TEST_F(BranchCutWorkersTest, TwoWorkersFinishingWhileTheMasterIsBusy) {
    BranchCut& b = r.Make(2);
    // One after the other: a node's start refreshes the shared information tables, which two
    // runs at once would write together. Neither is collected in between.
    r.Start(0, r.top);
    r.AwaitResult(0);
    r.Start(1, r.other);
    r.AwaitResult(1);
    EXPECT_TRUE(Peer::HasThreadPool(b));
    EXPECT_EQ(r.Budget(0), 2) << "a root node gets every worker's thread";
    EXPECT_EQ(Peer::FinishedQueueSize(b), 2);

    b.WaitForOneWorker();
    EXPECT_FALSE(Peer::FinishedFlag(b));
    EXPECT_EQ(Peer::FinishedQueueSize(b), 1);
    EXPECT_TRUE(b.HasFinishedWorker());
    EXPECT_EQ(b.GetFinishedWorker(false), &r.W(1));
    EXPECT_EQ(b.GetFinishedWorker(false), &r.W(0));
    EXPECT_EQ(Peer::BusyCount(b), 0);
    EXPECT_EQ(b.GetFinishedWorker(false), nullptr);
}

TEST_F(BranchCutWorkersTest, FinishedNotificationNamesTheWorkerAndItsNode) {
    BranchCut& b = r.Make(2);
    r.Start(1, r.other);
    b.WaitForOneWorker();
    ASSERT_TRUE(b.HasFinishedWorker());
    EXPECT_EQ(Peer::FinishedQueueSize(b), 0) << "the wait took the notification";
    // The same notification, posted by the worker itself.
    r.W(1).NotifyFinished();
    std::unique_ptr<Notification> note = Peer::FinishedQueue(b).dequeueNotification();
    auto* finished = dynamic_cast<FinishedBasisSelectionNotification*>(note.get());
    ASSERT_NE(finished, nullptr);
    EXPECT_EQ(finished->GetWorkerIdx(), 1);
    EXPECT_EQ(finished->GetNodeNumber(), r.other.GetNodeNumber());
    EXPECT_EQ(b.GetFinishedWorker(true), &r.W(1));
}

TEST_F(BranchCutWorkersTest, WaitRefusesAForeignNotification) {
    BranchCut& b = r.Make(2);
    Peer::FinishedQueue(b).enqueueNotification(new TerminationNotification(0, 0, TvoRetInterrupted));
    Peer::RaiseFinishedFlag(b);
    EXPECT_EQ(test::ExcCodeOf([&] { b.WaitForOneWorker(); }), TvoRetPosBug);
}

TEST_F(BranchCutWorkersTest, FailureOnAPoolThreadIsRaisedOnTheMaster) {
    r.script.Set(1, NodeAct::FailOutOfMemory);
    BranchCut& b = r.Make(2);
    r.Start(1, r.top);
    b.WaitForOneWorker();
    ASSERT_TRUE(Peer::ResultFlag(b, 1));
    try {
        b.CheckWorkerExceptions();
        ADD_FAILURE() << "no exception reached the master";
    } catch (const Exc& e) {
        EXPECT_EQ(e.code_, TvoRetSpace);
        const ExcTvoData* trace = e.GetBackTrace();
        ASSERT_NE(trace, nullptr);
        ASSERT_GE(trace->size(), 2u);
        // Raised in the node's start callback on the pool thread, passed on by the master.
        EXPECT_NE(trace->front().function.find("NodeScript::Call"), std::string::npos)
            << trace->front().function;
        EXPECT_NE(trace->back().function.find("CheckWorkerExceptions"), std::string::npos)
            << trace->back().function;
    }
    EXPECT_EQ(Peer::WorkerState(b, 1), BranchCutWorkerIdle);
    EXPECT_FALSE(Peer::ResultFlag(b, 1));
    EXPECT_EQ(Peer::BusyCount(b), 0);
    EXPECT_NO_THROW(b.CheckWorkerExceptions());

    // A worker that ended normally is left to be collected, and the failed worker's next node
    // does not bring back its old failure.
    r.script.Set(1, NodeAct::Stop);
    r.Start(0, r.other);
    r.AwaitResult(0);
    r.Start(1, r.top);
    r.AwaitResult(1);
    EXPECT_NO_THROW(b.CheckWorkerExceptions());
    EXPECT_EQ(Peer::BusyCount(b), 2);
    EXPECT_NE(b.GetFinishedWorker(true), nullptr);
    EXPECT_NE(b.GetFinishedWorker(true), nullptr);
}

TEST_F(BranchCutWorkersTest, StopWithNothingBusyDoesNothing) {
    BranchCut& b = r.Make(2);
    b.StopWorkers();
    EXPECT_EQ(Peer::WorkerState(b, 0), BranchCutWorkerNeverStarted);
    EXPECT_EQ(Peer::WorkerState(b, 1), BranchCutWorkerNeverStarted);
    EXPECT_EQ(r.W(0).GetQueueSize(), 0);
}

// Releases a held node once the master has asked worker 0 to end it (or after ten seconds, so
// that a missing request fails the test instead of hanging it).
std::thread ReleaseOnTermination(WorkerRig& r) {
    NotificationQueue& own = TreeWorkerTestPeer::OwnQueue(r.W(0));
    NodeScript& script = r.script;
    return std::thread([&own, &script] {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (own.size() == 0 && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
        script.release.store(true);
    });
}

TEST_F(BranchCutWorkersTest, StopWaitsForTheRunningWorkerAndIdlesEveryWorker) {
    r.script.Set(0, NodeAct::HoldUntilReleased);
    BranchCut& b = r.Make(3);
    r.Start(0, r.top);
    while (!r.script.held.load()) std::this_thread::yield();
    std::thread releaser = ReleaseOnTermination(r);
    b.StopWorkers();
    releaser.join();
    EXPECT_TRUE(r.script.leftHold.load()) << "returned before the worker ended its node";
    EXPECT_TRUE(Peer::ResultFlag(b, 0));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Peer::WorkerState(b, i), BranchCutWorkerIdle) << i;
    EXPECT_EQ(Peer::BusyCount(b), 0);
    EXPECT_FALSE(b.HasFinishedWorker()) << "an uncollected result is dropped";
    EXPECT_EQ(Peer::ThreadsHandedOut(b), 3) << "stopping hands no thread back";

    // The running worker was asked to end its node through its own queue.
    NotificationQueue& own = TreeWorkerTestPeer::OwnQueue(r.W(0));
    ASSERT_EQ(own.size(), 1);
    std::unique_ptr<Notification> note = own.dequeueNotification();
    auto* stop = dynamic_cast<TerminationNotification*>(note.get());
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->GetWorkerIdx(), 0);
    EXPECT_EQ(stop->GetNodeNumber(), r.top.GetNodeNumber());
    EXPECT_EQ(stop->GetCode(), TvoRetInterrupted);
    EXPECT_EQ(TreeWorkerTestPeer::OwnQueue(r.W(1)).size(), 0) << "a never-started worker is not asked";
}

TEST_F(BranchCutWorkersTest, DriverTeardownWaitsForARunningWorker) {
    r.script.Set(0, NodeAct::HoldUntilReleased);
    r.Make(2);
    r.Start(0, r.top);
    while (!r.script.held.load()) std::this_thread::yield();
    std::thread releaser = ReleaseOnTermination(r);
    r.p.driver.reset();
    releaser.join();
    EXPECT_TRUE(r.script.leftHold.load());
}

TEST(BranchCutWorkersHookTest, WorkerCountIsOneUnlessATestSetsIt) {
    EXPECT_EQ(BranchCutWorkerCount(), 1);
    SetBranchCutWorkerCount(3);
    EXPECT_EQ(BranchCutWorkerCount(), 3);
    SetBranchCutWorkerCount(0);
    EXPECT_EQ(BranchCutWorkerCount(), 1);
}

}  // namespace
}  // namespace tvo
