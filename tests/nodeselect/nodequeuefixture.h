// A node queue on a test worker over a small search tree of real nodes owned by the test, with
// read and write access to the queue's dive state for the selection tests.
#ifndef TVO_TESTS_NODESELECT_NODEQUEUEFIXTURE_H
#define TVO_TESTS_NODESELECT_NODEQUEUEFIXTURE_H

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <memory>
#include <vector>

#include "memmanager/memman.h"
#include "nodeselect/nodequeue.h"
#include "nodeselect/queueworker.h"
#include "support/testsupport.h"
#include "tools/randomgenerator.h"
#include "tree/node.h"

namespace tvo {

class NodeQueuePeer {
public:
    explicit NodeQueuePeer(NodeQueue& q) : q_(q) {}
    long long& DiveSteps() { return q_.divesteps_; }
    long long& Detours() { return q_.detours_; }
    long long& MaxDiveDepth() { return q_.maxdivedepth_; }
    long long& MinDiveSteps() { return q_.mindivesteps_; }
    long long& DiveRootId() { return q_.diverootid_; }
    long long& DiveRootDepth() { return q_.diverootdepth_; }
    double& DiveRootBound() { return q_.diverootbound_; }
    long long& LastId() { return q_.lastid_; }
    long long& LastDepth() { return q_.lastdepth_; }
    double& LastBound() { return q_.lastbound_; }
    long long& QueuePicks() { return q_.queuepicks_; }
    size_t IndexSize(int k) const {
        switch (k) {
            case 0:
                return q_.queue_.get<0>().size();
            case 1:
                return q_.queue_.get<1>().size();
            case 2:
                return q_.queue_.get<2>().size();
            case 3:
                return q_.queue_.get<3>().size();
            default:
                return q_.queue_.get<4>().size();
        }
    }
    // Node ids in the order of the score index.
    std::vector<long long> ScoreOrder() const {
        std::vector<long long> ids;
        for (const NodeQueueElem& e : q_.queue_.get<1>()) ids.push_back(e.node->GetId());
        return ids;
    }
    struct Form {
        long long maxdivedepth, mindivesteps, period;
        bool boundtest, detourrule;
    };
    Form FormOf(int rule) {
        NodeQueue::DiveForm f{};
        switch (rule) {
            case TvoMipNodeDepthFirst:
                f = q_.FormDepthFirst();
                break;
            case TvoMipNodeBestFirst:
                f = q_.FormBestFirst();
                break;
            case TvoMipNodePseudoCost:
                f = q_.FormPseudoCost();
                break;
            default:
                f = q_.FormHybrid();
                break;
        }
        return Form{f.maxdivedepth, f.mindivesteps, f.period, f.boundtest, f.detourrule};
    }

private:
    NodeQueue& q_;
};

// How many draws a context's generator has made since it was seeded with seed: the position of
// its next draw in a fresh sequence (takes that draw). -1 when not found within limit draws.
inline int DrawsMadeSince(Tools& tools, std::uint32_t seed, int limit = 1000) {
    const double next = tools.GetGenerator()();
    Tools fresh(nullptr);
    fresh.SetSeed(seed);
    for (int k = 0; k < limit; ++k)
        if (fresh.GetGenerator()() == next) return k;
    return -1;
}

// A seed whose first draws satisfy the predicates in order.
template <class... P>
std::uint32_t SeedWithDraws(P... preds) {
    for (std::uint32_t s = 1; s < 100000; ++s) {
        Tools t(nullptr);
        t.SetSeed(s);
        bool ok = true;
        for (bool r : {preds(t.GetGenerator()())...}) ok = ok && r;
        if (ok) return s;
    }
    return 0;
}

class NodeQueueFixture : public ::testing::Test {
protected:
    static constexpr int kCons = 2;
    static constexpr int kVars = 4;

    NodeQueueFixture()
        : w(kCons, kVars), queue(std::make_unique<NodeQueue>(w.tools, w.worker)), peer(*queue) {}
    ~NodeQueueFixture() override {
        queue.reset();
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
            if ((*it)->is_linked()) (*it)->RemoveFromParent(false);
            Node::Free(*it, MemStatMipTreeNode);
        }
    }

    Node& Make(Node* parent, double bound, bool down, char type) {
        nodes.push_back(Node::Create(w.tools, MemStatMipTreeNode, nextId++, type, parent, bound, down));
        return *nodes.back();
    }
    // A processed node with children to come.
    Node& Root(double bound = 0.0) { return Make(nullptr, bound, true, TvoNodeTypeFork); }
    Node& Fork(Node& parent, double bound, bool down = true, int var = kCons, double x = 0.5) {
        Node& n = Make(&parent, bound, down, TvoNodeTypeFork);
        n.SetBranchInfo(var, x);
        return n;
    }
    Node& Leaf(Node& parent, double bound, bool down = true, int var = kCons, double x = 0.5) {
        Node& n = Make(&parent, bound, down, TvoNodeTypeLeaf);
        n.SetBranchInfo(var, x);
        return n;
    }
    // Queues a node with its first three scores (fourth and fifth 0 and its id).
    void Queue(Node& n, double s1, double s2, double s3) {
        queue->Insert(n, s1, s2, s3, 0.0, double(n.GetId()));
    }
    void Queue(Node& n) { Queue(n, n.GetLPBound(), n.GetLPBound(), n.GetLPBound()); }
    void StatInt(int item, long long v) { w.statInt[item] = v; }
    void Incumbent(double ub, double lb) {
        w.statDb[8] = ub;
        w.statDb[7] = lb;
    }
    int Code(const std::function<void()>& f) { return test::ExcCodeOf(f); }

    QueueWorkerData w;
    std::unique_ptr<NodeQueue> queue;
    NodeQueuePeer peer;
    std::vector<Node*> nodes;
    long long nextId = 0;
};

}  // namespace tvo

#endif  // TVO_TESTS_NODESELECT_NODEQUEUEFIXTURE_H
