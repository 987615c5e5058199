// Node queue: rules, insertion and removal across the indices, the score order with its
// tolerances, the score lookup and the memory of the queue's own context.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "memmanager/memalloc.h"
#include "nodeselect/nodequeuefixture.h"

namespace tvo {
namespace {

using QueueBasicsTest = NodeQueueFixture;

TEST_F(QueueBasicsTest, RulesAreCheckedAndFixedOnceNodesAreQueued) {
    EXPECT_EQ(queue->GetQueueSize(), 0);
    EXPECT_EQ(Code([&] { queue->GetSelectRule(); }), TvoRetPosBug);
    EXPECT_EQ(Code([&] { queue->SetSelectRule(6); }), TvoRetPosBug);
    EXPECT_EQ(Code([&] { queue->SetSelectRule(-1); }), TvoRetPosBug);
    peer.QueuePicks() = 5;
    queue->SetSelectRule(TvoMipNodeHybrid);
    EXPECT_EQ(queue->GetSelectRule(), TvoMipNodeHybrid);
    EXPECT_EQ(peer.QueuePicks(), 0);

    Node& root = Root();
    Queue(Leaf(root, 1.0));
    EXPECT_EQ(Code([&] { queue->SetSelectRule(TvoMipNodeBestFirst); }), TvoRetPosBug);
    EXPECT_EQ(queue->GetSelectRule(), TvoMipNodeHybrid);
    queue->SetSelectChildRule(7);
    EXPECT_EQ(queue->GetSelectChildRule(), 7);
}

TEST_F(QueueBasicsTest, InsertAndRemoveKeepEveryIndexAtTheQueueSize) {
    Node& root = Root();
    std::vector<Node*> leaves;
    for (int k = 0; k < 8; ++k) {
        leaves.push_back(&Leaf(root, 10.0 - k));
        Queue(*leaves.back(), k % 3, k % 2, -k);
    }
    Node& absent = Leaf(root, 0.0);
    queue->Remove(absent, true);
    EXPECT_EQ(Code([&] { queue->Remove(absent, false); }), TvoRetPosBug);
    // A second insertion of a queued node changes nothing.
    queue->Insert(*leaves[2], -100, -100, -100, -100, -100);
    EXPECT_EQ(queue->GetNodeScore(*leaves[2]), 2.0);
    queue->Remove(*leaves[1], false);
    queue->Remove(*leaves[5], false);
    queue->Remove(*leaves[6], true);
    EXPECT_EQ(queue->GetQueueSize(), 5);
    for (int k = 0; k < NodeQueuePeer::kNumIndices; ++k) EXPECT_EQ(peer.IndexSize(k), 5u) << "index " << k;
    EXPECT_EQ(Code([&] { queue->GetNodeScore(*leaves[1]); }), TvoRetPosBug);
}

TEST_F(QueueBasicsTest, LookupsAndTheScoreOrderHoldThroughGrowthAndRemovals) {
    // Enough nodes for the node index to grow several times, distinct first scores in a scattered
    // order, every third node removed last first and then queued again with a new score.
    Node& root = Root();
    std::vector<Node*> forks;
    for (int f = 0; f < 3; ++f) forks.push_back(&Fork(root, 0.0));
    const int n = 300;
    std::vector<Node*> leaves;
    std::vector<double> score;
    std::vector<bool> queued(n, true);
    for (int k = 0; k < n; ++k) {
        leaves.push_back(&Leaf(*forks[k % 3], 0.0));
        score.push_back(static_cast<double>((k * 37) % n));
        Queue(*leaves.back(), score.back(), score.back(), score.back());
    }
    for (int k = n - 2; k >= 0; k -= 3) {
        queue->Remove(*leaves[k], false);
        queued[k] = false;
    }
    const auto expectQueue = [&] {
        std::vector<int> ks;
        for (int k = 0; k < n; ++k) {
            if (queued[k]) {
                ks.push_back(k);
                EXPECT_EQ(queue->GetNodeScore(*leaves[k]), score[k]) << k;
            } else {
                EXPECT_EQ(Code([&] { queue->GetNodeScore(*leaves[k]); }), TvoRetPosBug) << k;
                queue->Remove(*leaves[k], true);
            }
        }
        std::sort(ks.begin(), ks.end(), [&](int a, int b) { return score[a] < score[b]; });
        std::vector<long long> ids;
        for (int k : ks) ids.push_back(leaves[k]->GetId());
        EXPECT_EQ(peer.ScoreOrder(), ids);
        EXPECT_EQ(queue->GetQueueSize(), static_cast<long long>(ks.size()));
        for (int i = 0; i < NodeQueuePeer::kNumIndices; ++i) EXPECT_EQ(peer.IndexSize(i), ks.size()) << i;
    };
    expectQueue();
    for (int k = 1; k < n; k += 3) {
        score[k] = -1.0 - k;
        queued[k] = true;
        Queue(*leaves[k], score[k], score[k], score[k]);
        // Refused: the node is queued already.
        Queue(*leaves[k], 1e6, 1e6, 1e6);
    }
    expectQueue();
}

TEST_F(QueueBasicsTest, ScoreLookupRefusesANodeWithChildren) {
    Node& root = Root();
    Node& a = Leaf(root, 1.0);
    Queue(a, 3.5, 0, 0);
    EXPECT_EQ(queue->GetNodeScore(a), 3.5);
    Leaf(a, 2.0);
    EXPECT_EQ(Code([&] { queue->GetNodeScore(a); }), TvoRetPosBug);
}

TEST_F(QueueBasicsTest, ContainerNodesAreChargedToTheQueuesOwnContext) {
    const MemStats& stats = queue->GetTools().GetMem()->GetMemAlloc().GetStats();
    EXPECT_NE(&queue->GetTools(), &w.tools);
    // The empty container holds its header node.
    const int64_t empty = stats.GetCurBytes(MemStatMipNodeQueue);
    EXPECT_GT(empty, 0);
    Node& root = Root();
    // Entries are taken a chunk at a time: queue nodes until the queue's charge grows.
    std::vector<Node*> leaves;
    while (stats.GetCurBytes(MemStatMipNodeQueue) == empty && leaves.size() < 64) {
        leaves.push_back(&Leaf(root, 1.0 + static_cast<double>(leaves.size())));
        Queue(*leaves.back());
    }
    const int64_t full = stats.GetCurBytes(MemStatMipNodeQueue);
    EXPECT_GT(full, empty);
    for (Node* n : leaves) queue->Remove(*n, false);
    // The entries of removed nodes are kept, still charged, for the nodes queued next.
    EXPECT_EQ(stats.GetCurBytes(MemStatMipNodeQueue), full);
    for (Node* n : leaves) Queue(*n);
    EXPECT_EQ(stats.GetCurBytes(MemStatMipNodeQueue), full);
    queue->Remove(*leaves.front(), false);
    // A queue destroyed while it holds nodes frees its container (checked by the sanitizer build).
}

TEST_F(QueueBasicsTest, OutOfMemoryWhileInsertingLeavesTheQueueUnchanged) {
    Node& root = Root();
    Queue(Leaf(root, 1.0));
    // Only an insertion that needs a new chunk of entries allocates: that one is refused.
    int code = -1;
    for (int k = 0; k < 64 && code == -1; ++k) {
        Node& b = Leaf(root, 2.0 + k);
        const long long before = queue->GetQueueSize();
        FailCountedAllocation(1);
        code = Code([&] { Queue(b); });
        FailCountedAllocation(0);
        if (code == -1) continue;
        EXPECT_EQ(queue->GetQueueSize(), before);
        for (int i = 0; i < NodeQueuePeer::kNumIndices; ++i)
            EXPECT_EQ(peer.IndexSize(i), static_cast<size_t>(before)) << "index " << i;
        Queue(b);
        EXPECT_EQ(queue->GetQueueSize(), before + 1);
    }
    EXPECT_EQ(code, TvoRetSpace);
}

// Two nodes with scores (s1..s5) inserted as a then b: the expected score-index order.
struct ScoreOrderCase {
    const char* name;
    double a[5];
    double b[5];
    bool aFirst;
};

const double kU = 123.0;
const double kInf = std::numeric_limits<double>::infinity();

const ScoreOrderCase kScoreOrderCases[] = {
    {"AbsoluteTieGoesToFifth", {2e-9, 0, 0, 0, 9}, {1e-9, 0, 0, 0, 8}, false},
    {"RelativeTieGoesToFifth", {kU * (1 + 5e-6), 0, 0, 0, 1}, {kU, 0, 0, 0, 2}, true},
    {"RelativeGapDecides", {kU * (1 + 2e-5), 0, 0, 0, 1}, {kU, 0, 0, 0, 2}, false},
    {"LaterScoreDecides", {5, 5, 5, 4, 9}, {5, 5, 5, 3, 1}, false},
    {"FourEqualByFifth", {5, 6, 7, 8, 3}, {5, 6, 7, 8, 2}, false},
    {"FourAndFifthEqualKeepInsertion", {5, 6, 7, 8, 0}, {5, 6, 7, 8, 0}, true},
    {"InfiniteFirstByLaterScores", {kInf, 2, 0, 0, 0}, {kInf, 1, 0, 0, 0}, false},
    {"InfiniteAfterFinite", {kInf, 0, 0, 0, 0}, {1e50, 0, 0, 0, 0}, false},
};

TEST_F(QueueBasicsTest, ScoreOrderTolerancesAndTieBreaks) {
    Node& root = Root();
    Node& a = Leaf(root, 0);
    Node& b = Leaf(root, 0);
    for (const ScoreOrderCase& c : kScoreOrderCases) {
        // Both insertion orders: only a full tie keeps the order of insertion.
        for (bool aInsertedFirst : {true, false}) {
            NodeQueue q(w.tools, w.worker);
            const auto insertA = [&] { q.Insert(a, c.a[0], c.a[1], c.a[2], c.a[3], c.a[4]); };
            const auto insertB = [&] { q.Insert(b, c.b[0], c.b[1], c.b[2], c.b[3], c.b[4]); };
            if (aInsertedFirst) {
                insertA();
                insertB();
            } else {
                insertB();
                insertA();
            }
            const bool fullTie = std::string(c.name) == "FourAndFifthEqualKeepInsertion";
            const bool expectA = fullTie ? aInsertedFirst : c.aFirst;
            EXPECT_EQ(NodeQueuePeer(q).ScoreOrder().front(), expectA ? a.GetId() : b.GetId())
                << c.name << (aInsertedFirst ? "" : ", b inserted first");
        }
    }
}

}  // namespace
}  // namespace tvo
