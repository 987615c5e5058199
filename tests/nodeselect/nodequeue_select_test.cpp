// Node selection: the four dive forms, the first selection, the unbranched root, the sibling jump,
// the dive limits, the bound-ratio test, the depth-first detour rule, an empty queue at a restart
// and subtree selection.
#include <climits>
#include <string>
#include <vector>

#include "nodeselect/nodequeuefixture.h"

namespace tvo {
namespace {

class NodeSelectTest : public NodeQueueFixture {
protected:
    NodeSelectTest() {
        w.IntPrm(TvoPrmIntMipNodeChildSelect) = TvoMipNodeChildLo;
        w.IntPrm(TvoPrmIntMipNodeSelect) = TvoMipNodeHybrid;
    }
    // root -> a1 (processed, the worker's node) -> c1, c2 (open, queued); root -> z (open, queued,
    // the best bound in the queue).
    void DiveTree() {
        root = &Root(0.0);
        a1 = &Fork(*root, 3.0, false);
        z = &Leaf(*root, 1.0, true);
        c1 = &Leaf(*a1, 5.0, true);
        c2 = &Leaf(*a1, 6.0, false);
        for (Node* n : {z, c1, c2}) Queue(*n);
        w.StandOn(a1);
    }
    // The worker sits on the node selected last, deep in a dive that z did not start.
    void InDive(long long steps) {
        peer.LastId() = a1->GetId();
        peer.LastDepth() = a1->GetDepth();
        peer.DiveRootId() = 999;
        peer.DiveSteps() = steps;
        peer.MaxDiveDepth() = 100;
        peer.MinDiveSteps() = 0;
    }
    Node* root = nullptr;
    Node* a1 = nullptr;
    Node* z = nullptr;
    Node* c1 = nullptr;
    Node* c2 = nullptr;
};

TEST_F(NodeSelectTest, FormsHandTheirLimitsToTheDiveControl) {
    struct Case {
        int rule;
        long long depth, nodes;
        double ub, lb;
        NodeQueuePeer::Form want;
    };
    const Case cases[] = {
        {TvoMipNodeHybrid, 20, 50, DBL_MAX, 0, {12, 2, 4, true, false}},
        {TvoMipNodeHybrid, 20, 50, 100, 96, {12, 2, 10, true, false}},
        {TvoMipNodeHybrid, 20, 50, 100, 92, {12, 2, 6, true, false}},
        {TvoMipNodeHybrid, 20, 50, 100, 75, {12, 2, 4, true, false}},
        {TvoMipNodeHybrid, 50, 50, 100, 0, {30, 5, 7, true, false}},
        {TvoMipNodeHybrid, 5, 50, DBL_MAX, 0, {3, 0, 2, true, false}},
        {TvoMipNodeHybrid, 20, 9, 100, 96, {12, 2, 1, true, false}},
        {TvoMipNodePseudoCost, 30, 50, DBL_MAX, 0, {10, 1, 20, true, false}},
        {TvoMipNodeBestFirst, 100, 50, DBL_MAX, 0, {20, 5, 10, true, false}},
        {TvoMipNodeDepthFirst, 30, 50, DBL_MAX, 0, {LLONG_MAX, 0, 100, false, true}},
    };
    for (const Case& c : cases) {
        NodeQueue q(w.tools, w.worker);
        StatInt(76, c.depth);
        StatInt(66, c.nodes);
        Incumbent(c.ub, c.lb);
        const NodeQueuePeer::Form f = NodeQueuePeer(q).FormOf(c.rule);
        const std::string what = "rule " + std::to_string(c.rule) + " depth " + std::to_string(c.depth) +
                                 " lb " + std::to_string(c.lb);
        EXPECT_EQ(f.maxdivedepth, c.want.maxdivedepth) << what;
        EXPECT_EQ(f.mindivesteps, c.want.mindivesteps) << what;
        EXPECT_EQ(f.period, c.want.period) << what;
        EXPECT_EQ(f.boundtest, c.want.boundtest) << what;
        EXPECT_EQ(f.detourrule, c.want.detourrule) << what;
        // Up to 100 nodes the hybrid form draws nothing.
        EXPECT_EQ(DrawsMadeSince(q.GetTools(), Tools::kDefaultSeed), 0) << what;
    }
    // Beyond 100 nodes it draws once for the bound-ratio switch.
    NodeQueue q(w.tools, w.worker);
    StatInt(66, 101);
    const bool boundtest = NodeQueuePeer(q).FormOf(TvoMipNodeHybrid).boundtest;
    Tools fresh(nullptr);
    EXPECT_EQ(boundtest, fresh.GetGenerator()() >= 0.1);
    EXPECT_EQ(DrawsMadeSince(q.GetTools(), Tools::kDefaultSeed), 1);
}

TEST_F(NodeSelectTest, FirstSelectionAfterTheRootTakesADiveRootFromTheQueue) {
    queue->SetSelectRule(TvoMipNodeHybrid);
    root = &Root(0.0);
    Node& a = Leaf(*root, 1.0, true);
    Node& b = Leaf(*root, 2.0, false);
    Queue(a);
    Queue(b);
    w.StandOn(root);
    w.worker.SetDiving(true);
    StatInt(76, 1);
    StatInt(66, 3);
    EXPECT_EQ(queue->SelectNodeRW(false), &a);
    EXPECT_EQ(peer.DiveSteps(), 1);
    EXPECT_EQ(peer.MaxDiveDepth(), 1);
    EXPECT_EQ(peer.MinDiveSteps(), 0);
    EXPECT_EQ(peer.LastId(), a.GetId());
    EXPECT_EQ(peer.QueuePicks(), 1);
    // The worker stays where it is and is not diving.
    EXPECT_EQ(w.worker.GetNode(), root);
    EXPECT_FALSE(w.worker.IsDiving());
}

TEST_F(NodeSelectTest, UnbranchedRootIsReturnedItself) {
    queue->SetSelectRule(TvoMipNodeHybrid);
    Node& r = Make(nullptr, 0.0, true, TvoNodeTypeNumerical);
    w.StandOn(&r);
    EXPECT_EQ(queue->SelectNodeRW(false), &r);
    EXPECT_EQ(peer.DiveSteps(), 0);
    EXPECT_EQ(peer.LastId(), r.GetId());
}

TEST_F(NodeSelectTest, SiblingJumpAtStepElevenNotAtTwelve) {
    DiveTree();
    InDive(11);
    w.worker.SetDiving(true);
    // The jump returns the open sibling of the worker's node and leaves the dive state alone.
    EXPECT_EQ(queue->SelectBase(100, 100, 5, false, false, false), z);
    EXPECT_EQ(peer.DiveSteps(), 11);
    EXPECT_EQ(peer.LastId(), a1->GetId());
    EXPECT_FALSE(w.worker.IsDiving());
    InDive(12);
    EXPECT_EQ(queue->SelectBase(100, 100, 5, false, false, false), c1);
    EXPECT_EQ(peer.DiveSteps(), 13);
    EXPECT_EQ(peer.LastId(), c1->GetId());
    EXPECT_TRUE(w.worker.IsDiving());
}

TEST_F(NodeSelectTest, SiblingJumpMovesTheWorkerBelowTheBestScoredSibling) {
    root = &Root(0.0);
    a1 = &Fork(*root, 3.0);
    Node& a2 = Fork(*root, 3.0);
    Node& c = Leaf(*a1, 4.0);
    Node& d = Leaf(a2, 4.0);
    Queue(c, 5, 5, 5);
    Queue(d, 1, 1, 1);
    w.StandOn(a1);
    w.worker.SetDiving(true);
    InDive(1);
    EXPECT_EQ(queue->SelectBase(100, 100, 5, false, false, false), &d);
    // The worker moved to the sibling and is not diving.
    EXPECT_EQ(w.worker.GetNode(), &a2);
    EXPECT_FALSE(w.worker.IsDiving());
    EXPECT_EQ(peer.DiveSteps(), 2);
}

TEST_F(NodeSelectTest, StepLimitCountsDetoursUpToHalfTheDepthLimit) {
    for (long long steps : {15LL, 16LL}) {
        queue = std::make_unique<NodeQueue>(w.tools, w.worker);
        NodeQueuePeer p(*queue);
        DiveTree();
        p.LastId() = a1->GetId();
        p.LastDepth() = 1;
        p.DiveRootId() = 999;
        p.DiveSteps() = steps;
        p.MaxDiveDepth() = 10;
        p.MinDiveSteps() = 16;
        p.Detours() = 8;
        // 16 - min(8, 5) = 11 > 10 restarts; 15 - 5 = 10 does not; below the minimum steps nothing is
        // tested.
        const Node* r = queue->SelectBase(20, 3, 1, false, false, false);
        if (steps == 16) {
            EXPECT_EQ(r, z);
            EXPECT_EQ(p.DiveSteps(), 1);
            EXPECT_EQ(p.Detours(), 0);
            EXPECT_EQ(p.MaxDiveDepth(), 20);
            EXPECT_EQ(p.MinDiveSteps(), 3);
        } else {
            EXPECT_EQ(r, c1);
            EXPECT_EQ(p.DiveSteps(), 16);
            EXPECT_EQ(p.MaxDiveDepth(), 10);
        }
    }
}

TEST_F(NodeSelectTest, BoundRatioTestNeedsAnIncumbentAndBothBounds) {
    struct Case {
        double ub, lastbound, rootbound;
        bool restart;
    };
    const Case cases[] = {
        {DBL_MAX, 50, 40, false}, {100, -DBL_MAX, 40, false}, {100, 50, -DBL_MAX, false},
        {100, 50, 40, true},      {100, 50, 0, false},
    };
    for (const Case& c : cases) {
        queue = std::make_unique<NodeQueue>(w.tools, w.worker);
        NodeQueuePeer p(*queue);
        DiveTree();
        p.LastId() = a1->GetId();
        p.LastDepth() = 1;
        p.DiveRootId() = 999;
        p.DiveSteps() = 5;
        p.MaxDiveDepth() = 100;
        p.MinDiveSteps() = 0;
        p.LastBound() = c.lastbound;
        p.DiveRootBound() = c.rootbound;
        Incumbent(c.ub, 0.0);
        EXPECT_EQ(queue->SelectBase(100, 0, 1, false, true, false), c.restart ? z : c1)
            << "ub " << c.ub << " last " << c.lastbound << " root " << c.rootbound;
    }
}

TEST_F(NodeSelectTest, DepthFirstDetourRestartsAtItsPeriod) {
    for (long long picks : {98LL, 99LL}) {
        queue = std::make_unique<NodeQueue>(w.tools, w.worker);
        NodeQueuePeer p(*queue);
        queue->SetSelectRule(TvoMipNodeDepthFirst);
        DiveTree();
        // The worker's node lies far above the node selected last: a detour.
        p.LastId() = 999;
        p.LastDepth() = 5;
        p.DiveRootDepth() = 0;
        p.DiveSteps() = 4;
        p.QueuePicks() = picks;
        const Node* r = queue->SelectNodeRW(false);
        if (picks == 99) {
            EXPECT_EQ(r, z);
            EXPECT_EQ(p.QueuePicks(), 100);
            EXPECT_EQ(p.DiveSteps(), 1);
        } else {
            EXPECT_EQ(r, c1);
            EXPECT_EQ(p.QueuePicks(), 99);
            EXPECT_EQ(p.DiveSteps(), 5);
        }
    }
}

TEST_F(NodeSelectTest, EmptyQueueAtARestartServesOnlyAPushedBackLeaf) {
    root = &Root(0.0);
    a1 = &Fork(*root, 3.0);
    Make(a1, 4.0, true, TvoNodeTypeProcess);
    w.StandOn(a1);
    InDive(5);
    EXPECT_EQ(Code([&] { queue->SelectBase(100, 0, 1, false, false, false); }), TvoRetPosBug);

    Node& pushed = Make(root, 2.0, true, TvoNodeTypeDelay);
    Node& only = Fork(pushed, 2.0);
    Node& leaf = Make(&only, 2.0, true, TvoNodeTypeNumerical);
    w.StandOn(&leaf);
    EXPECT_EQ(queue->SelectBase(100, 0, 1, false, false, false), &leaf);

    // A worker without a node, or on a pruned node, is an internal error.
    w.StandOn(nullptr);
    EXPECT_EQ(Code([&] { queue->SelectBase(100, 0, 1, false, false, false); }), TvoRetPosBug);
    w.StandOn(&leaf);
    leaf.SetType(TvoNodeTypePruneInf);
    EXPECT_EQ(Code([&] { queue->SelectBase(100, 0, 1, false, false, false); }), TvoRetPosBug);
}

TEST_F(NodeSelectTest, SubtreeSelectionNeedsTheRootNode) {
    DiveTree();
    EXPECT_EQ(Code([&] { queue->SelectNodeRW(true); }), TvoRetPosBug);
    queue->SetRootNode(root);
    w.StandOn(nullptr);
    EXPECT_EQ(queue->SelectNodeRW(true), nullptr);
    w.StandOn(a1);
    EXPECT_EQ(queue->SelectNodeRW(true), c1);
    // Below a node whose children are all branched the descent ends at a branched node and takes its
    // best open child.
    c1->SetType(TvoNodeTypeFork);
    Node& deep = Leaf(*c1, 0.5);
    c2->SetType(TvoNodeTypeProcess);
    EXPECT_EQ(queue->SelectNodeRW(true), &deep);
    // The node request without subtree selection needs a rule.
    EXPECT_EQ(Code([&] { queue->SelectNodeRW(false); }), TvoRetPosBug);
}

}  // namespace
}  // namespace tvo
