// A search tree on two cut pools, bound to a branch-and-cut driver over a small problem, with the
// tree workers the tree builds over that problem and a root owned by the test (as the driver owns
// it), for the tree's tests. The driver stands on a tree of its own, so that a test may destroy
// or unbind the tree under test while the driver lives.
#ifndef TVO_TESTS_TREE_TREEFIXTURE_H
#define TVO_TESTS_TREE_TREEFIXTURE_H

#include <gtest/gtest.h>

#include "mip/workerthreads.h"

#include <cfloat>
#include <memory>
#include <vector>

#include "memmanager/memman.h"
#include "mip/searchfixture.h"
#include "nodeselect/nodequeue.h"
#include "support/testsupport.h"
#include "tree/tree.h"
#include "tree/treeworkerfixture.h"

namespace tvo {

class TreeFixture : public ::testing::Test {
protected:
    static constexpr int kCons = 2;
    static constexpr int kVars = 4;

    // Rows 2 x0 + 2 x1 <= 1 and 2 x2 + 2 x3 <= 1 over binaries, objective -(x0 + x1 + x2 + x3): the
    // LP optimum is fractional.
    TreeFixture()
        : problem({{TvoBndUp, 0, 1, 0}, {TvoBndUp, 0, 1, 0}},
                  std::vector<LpItem>(kVars, LpItem{TvoBndRa, 0, 1, -1}), {{2, 2, 0, 0}, {0, 0, 2, 2}},
                  std::vector<char>(kVars, TvoVarTypeBin)),
          tools(nullptr),
          poolA(tools, 1, kVars),
          poolB(tools, 2, kVars),
          driver(problem.MakeDriver()) {
        tools.GetMem()->SetSize(kCons, kVars, kCons + kVars);
    }

    void TearDown() override {
        tree.reset();
        if (root != nullptr) Node::Free(root, MemStatMipTree);
    }

    const MemStats& Stats() { return tools.GetMem()->GetMemAlloc().GetStats(); }
    int64_t Bytes(MemStatTypes stat) { return Stats().GetCurBytes(stat); }

    Tree& MakeTree(bool bind = true) {
        tree = std::make_unique<Tree>(tools, nullptr, poolA, poolB);
        if (bind) tree->SetBranchAndCut(&driver);
        return *tree;
    }
    Node* MakeRoot(double bound = DBL_MAX) {
        root = Node::Create(tools, MemStatMipTree, 0, TvoNodeTypeLeaf, nullptr, bound, true);
        return root;
    }
    TreeWorker* AddWorker() {
        return tree->AddTreeWorker(problem.intParams, problem.dbParams, problem.intInfo, problem.dbInfo,
                                   kCons, kVars, &problem.cons, &problem.vars, &problem.cols, &problem.rows,
                                   &problem.cons, &problem.vars, problem.sol, problem.sol, nullptr, nullptr,
                                   queue, nullptr, nullptr, 0.0);
    }
    void AddWorkers(int n) {
        for (int i = 0; i < n; ++i) AddWorker();
    }
    // The worker that decides the children: the tree's first, or one standing apart from the tree
    // while it has none.
    TreeWorker& Deciding() {
        if (tree->GetNumWorkers() > 0) return tree->GetTreeWorker(0);
        if (!apart) apart = MakeWorker(problem, queue);
        return *apart;
    }
    // A child as the driver makes it: branched on var to [newLo, newUp] (key range), registered by
    // variable and typed leaf.
    Node& Child(Node* parent, double bound, bool down = true, int var = 0, double newLo = 0.0,
                double newUp = 1.0) {
        Node& c =
            tree->AddNode(Deciding(), parent, bound, down, var, 0.5, TvoBndRa, 0.0, 1.0, TvoBndRa, newLo,
                          newUp, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        tree->AddBranchNode(&c);
        c.SetType(TvoNodeTypeLeaf);
        return c;
    }
    std::vector<Node*> Leaves() const {
        std::vector<Node*> v;
        for (Node* n : tree->GetLeafSet().get<InSequence>()) v.push_back(n);
        return v;
    }
    // Whether leaf n waits in worker w's node queue.
    static bool Queued(TreeWorker& w, const Node& n) {
        return test::ExcCodeOf([&] { TreeWorkerTestPeer::Queue(w).GetNodeScore(n); }) == -1;
    }

    SearchProblem problem;
    Tools tools;
    CutPool poolA;
    CutPool poolB;
    BranchCut& driver;
    NotificationQueue queue;
    std::unique_ptr<TreeWorker> apart;
    Node* root = nullptr;
    std::unique_ptr<Tree> tree;
};

}  // namespace tvo

#endif  // TVO_TESTS_TREE_TREEFIXTURE_H
