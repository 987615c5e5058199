// A search tree on two cut pools with a recording driver, recording workers and a root owned by
// the test (as the driver owns it), for the tree's tests.
#ifndef TVO_TESTS_TREE_TREEFIXTURE_H
#define TVO_TESTS_TREE_TREEFIXTURE_H

#include <gtest/gtest.h>

#include "mip/workerthreads.h"

#include <cfloat>
#include <memory>

#include "memmanager/memman.h"
#include "solution/sol.h"
#include "tools/info.h"
#include "tools/param.h"
#include "tree/nodediffworker.h"
#include "tree/tree.h"

namespace tvo {

class TreeFixture : public ::testing::Test {
protected:
    static constexpr int kCons = 2;
    static constexpr int kVars = 4;

    TreeFixture()
        : tools(nullptr), poolA(tools, 1, kVars), poolB(tools, 2, kVars), driver(kCons, kVars), sol(&tools) {
        tools.GetMem()->SetSize(kCons, kVars, kCons + kVars);
    }

    void SetUp() override { TreeRecReset(); }
    void TearDown() override {
        tree.reset();
        if (root != nullptr) Node::Free(root, MemStatMipTree);
        TreeRecReset();
    }

    const MemStats& Stats() { return tools.GetMem()->GetMemAlloc().GetStats(); }
    int64_t Bytes(MemStatTypes stat) { return Stats().GetCurBytes(stat); }

    Tree& MakeTree(bool bind = true) {
        tree = std::make_unique<Tree>(tools, nullptr, poolA, poolB);
        if (bind) tree->SetBranchAndCut(&driver.driver);
        return *tree;
    }
    Node* MakeRoot(double bound = DBL_MAX) {
        root = Node::Create(tools, MemStatMipTree, 0, TvoNodeTypeLeaf, nullptr, bound, true);
        return root;
    }
    TreeWorker* AddWorker() {
        return tree->AddTreeWorker(intParam, dbParam, intInfo, dbInfo, kCons, kVars, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, sol, sol, nullptr, nullptr, queue,
                                   nullptr, nullptr, 0.0);
    }
    void AddWorkers(int n) {
        for (int i = 0; i < n; ++i) AddWorker();
    }
    TreeWorker& Deciding() { return tree->GetNumWorkers() > 0 ? tree->GetTreeWorker(0) : noWorker; }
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

    Tools tools;
    CutPool poolA;
    CutPool poolB;
    TreeRecordingDriver driver;
    Param<int> intParam;
    Param<double> dbParam;
    Info<long long> intInfo;
    Info<double> dbInfo;
    Sol<double> sol;
    NotificationQueue queue;
    TreeWorker noWorker;
    Node* root = nullptr;
    std::unique_ptr<Tree> tree;
};

}  // namespace tvo

#endif  // TVO_TESTS_TREE_TREEFIXTURE_H
