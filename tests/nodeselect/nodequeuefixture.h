// A node queue on a tree worker over a small problem and a small search tree of real nodes owned
// by the test, with read and write access to the queue's dive state for the selection tests.
#ifndef TVO_TESTS_NODESELECT_NODEQUEUEFIXTURE_H
#define TVO_TESTS_NODESELECT_NODEQUEUEFIXTURE_H

#include <gtest/gtest.h>

#include <boost/mpl/size.hpp>

#include <cfloat>
#include <cstdint>
#include <memory>
#include <vector>

#include "branchselect/branchlog.h"
#include "memmanager/memman.h"
#include "mip/inference.h"
#include "mip/pseudocost.h"
#include "nodeselect/nodequeue.h"
#include "support/testsupport.h"
#include "tools/randomgenerator.h"
#include "tree/node.h"
#include "tree/treeworkerfixture.h"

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
    // The container's index count, and the size of index k (0 the node index).
    static constexpr int kNumIndices = boost::mpl::size<nodequeueindex::Container::index_type_list>::value;
    size_t IndexSize(int k) const {
        // One case per index: a new index needs its own case, not the default's.
        static_assert(kNumIndices == 4, "IndexSize covers four indices");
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
                ADD_FAILURE() << "no index " << k;
                return 0;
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

// A tree worker over rows 2 x0 <= 1 and x1 + x2 + x3 <= 30 with variables continuous in [0, 10]
// and objective -x0, its node LP solved: x0 = 0.5 is basic, so it is the fractional variable once
// a test makes it integer. Statistics are 0 and there is no incumbent.
struct QueueWorker : public LpTestProblem {
    QueueWorker()
        : owned(Make(*this, finished)),
          worker(*owned),
          rootLp(worker.GetSolRootLp()),
          nodeLp(worker.GetSolNodeLp()),
          pseudoCost(worker.GetPseudoCost()),
          inference(worker.GetInference()),
          branchLog(worker.GetBranchLog()) {
        worker.StatSetDb(static_cast<TreeWorkerStatItemDb>(8), DBL_MAX);
    }
    ~QueueWorker() { worker.SetNode(nullptr); }

    int& IntPrm(int item) { return worker.GetIntParam().GetElem(item).Get(ParamCur); }
    // Type, key and bounds of variable j at the worker's node.
    void SetVar(int j, char type, char key, double lo, double up) {
        worker.GetLocalVars().GetTypesRW()[j] = type;
        WriteItemBounds(worker.GetLocalVars(), j, key, lo, up);
    }
    // The worker stands on node (none when null), reached from its tree's root as the search moves
    // it: the path up from the node it left, the path down with the branching bounds.
    void StandOn(Node* node) {
        if (Node* cur = worker.GetNodeRW()) {
            worker.MoveSerial(Top(cur), true, false);
            worker.SetNode(nullptr);
        }
        if (node == nullptr) return;
        worker.SetNode(Top(node));
        worker.MoveSerial(node, true, false);
    }
    // Combined indices of the fractional list the worker served last.
    std::vector<int> FracVars() {
        return std::vector<int>(worker.GetFracVars().begin(), worker.GetFracVars().end());
    }

    NotificationQueue finished;
    std::unique_ptr<TreeWorker> owned;
    TreeWorker& worker;
    Sol<double>& rootLp;
    Sol<double>& nodeLp;
    PseudoCost& pseudoCost;
    Inference& inference;
    BranchLog& branchLog;

private:
    static Node* Top(Node* n) {
        while (n->GetParentRW() != nullptr) n = n->GetParentRW();
        return n;
    }
    static std::unique_ptr<TreeWorker> Make(QueueWorker& p, NotificationQueue& queue) {
        p.Build({{TvoBndUp, 0, 1, 0}, {TvoBndUp, 0, 30, 0}},
                {{TvoBndRa, 0, 10, -1}, {TvoBndRa, 0, 10, 0}, {TvoBndRa, 0, 10, 0}, {TvoBndRa, 0, 10, 0}},
                {{2, 0, 0, 0}, {0, 1, 1, 1}});
        std::unique_ptr<TreeWorker> w = MakeWorker(p, queue);
        EXPECT_EQ(SolveWorkerNodeLp(*w), OptimizeRetOptimal);
        EXPECT_EQ(w->GetSolNodeLp().GetXx()[0], 0.5);
        return w;
    }
};

class NodeQueueFixture : public ::testing::Test {
protected:
    static constexpr int kCons = 2;

    NodeQueueFixture() : queue(std::make_unique<NodeQueue>(w.tools, w.worker)), peer(*queue) {}
    ~NodeQueueFixture() override {
        queue.reset();
        // The worker leaves without moving: a test may leave it on a pruned node.
        w.worker.SetNode(nullptr);
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
            if ((*it)->is_linked()) (*it)->RemoveFromParent(false);
            Node::Free(*it, MemStatMipTreeNode);
        }
    }

    // A node below parent is branched on variable 0 at 0.5 unless the caller says otherwise.
    Node& Make(Node* parent, double bound, bool down, char type) {
        nodes.push_back(Node::Create(w.tools, MemStatMipTreeNode, nextId++, type, parent, bound, down));
        if (parent != nullptr) nodes.back()->SetBranchInfo(kCons, 0.5);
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
    void StatInt(int item, long long v) { w.worker.StatSetInt(static_cast<TreeWorkerStatItemInt>(item), v); }
    // The worker's incumbent: the point 0 taken as of objective ub (none when ub is DBL_MAX); lb is
    // the global lower bound.
    void Incumbent(double ub, double lb) {
        w.worker.GetSolutionPool().Clear();
        if (ub < DBL_MAX) {
            Sol<double> zero = w.Point(std::vector<double>(4, 0.0));
            ASSERT_TRUE(w.worker.AddSol2Pool(zero, SolFoundNodeLp, ub, true, false, false, false));
        }
        w.worker.StatSetDb(static_cast<TreeWorkerStatItemDb>(8), ub);
        w.worker.StatSetDb(static_cast<TreeWorkerStatItemDb>(7), lb);
    }
    int Code(const std::function<void()>& f) { return test::ExcCodeOf(f); }

    QueueWorker w;
    std::unique_ptr<NodeQueue> queue;
    NodeQueuePeer peer;
    std::vector<Node*> nodes;
    long long nextId = 0;
};

}  // namespace tvo

#endif  // TVO_TESTS_NODESELECT_NODEQUEUEFIXTURE_H
