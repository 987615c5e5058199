// Search tree: construction, root and children, activity records, LP bounds and pruning.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "support/testsupport.h"
#include "tree/treefixture.h"

namespace tvo {
namespace {

using TreeBuildTest = TreeFixture;

// The pool options are switched on before MakeTree, so the later checks can pass only if building
// the tree turns them off. Between them the two pools cover the scale, merge and duplicate
// options.
TEST_F(TreeBuildTest, NewTreeIsEmptyAndSwitchesThePoolOptionsOff) {
    poolA.SetScaleCuts(true);
    poolB.SetMergeCuts(true);
    poolB.SetCheckDupCuts(true);
    Tree& t = MakeTree();
    const std::vector<long long> counters = {t.GetNumNodes(),     t.GetNumLeaves(),   t.GetNumNodesCreated(),
                                             t.GetNumDownNodes(), t.GetNumUpNodes(),  t.GetNumDownLeaves(),
                                             t.GetNumUpLeaves(),  t.GetMaxNumNodes(), t.GetMaxDepth(),
                                             t.GetCurMaxDepth()};
    for (long long c : counters) EXPECT_EQ(c, 0);
    // An empty tree has no leaf to take a bound from, so both bounds start at the largest finite
    // double, the same value later tests write as DBL_MAX.
    EXPECT_EQ(t.GetBestBound(), 1.7976931348623157e308);
    EXPECT_EQ(t.GetUpperBound(), 1.7976931348623157e308);
    for (CutPool* p : {&poolA, &poolB}) {
        EXPECT_FALSE(p->GetScaleCuts());
        EXPECT_FALSE(p->GetCheckDupCuts());
        EXPECT_FALSE(p->GetMergeCuts());
    }
}

TEST_F(TreeBuildTest, SetRootCountsTheRootAndAConstructorRootIsTheSame) {
    Tree& t = MakeTree();
    t.SetRoot(*MakeRoot());
    EXPECT_EQ(t.GetNumNodes(), 1);
    EXPECT_EQ(t.GetNumLeaves(), 1);
    EXPECT_EQ(t.GetNumNodesCreated(), 1);
    EXPECT_EQ(t.GetMaxNumNodes(), 1);
    EXPECT_EQ(t.GetCurMaxDepth(), 0);
    EXPECT_EQ(t.GetNumDownNodes(), 1);
    EXPECT_EQ(t.GetNumDownLeaves(), 1);
    // Setting the root enters it in the leaf and bound sets but does not refresh the best bound,
    // which keeps its starting value until a later change, such as adding a child, recomputes it.
    EXPECT_EQ(t.GetBestBound(), DBL_MAX);
    EXPECT_EQ(&t.GetRoot(), root);

    Node* other = Node::Create(tools, MemStatMipTree, 0, TvoNodeTypeLeaf, nullptr, 5.0, true);
    {
        // The inner scope ends the tree's life before the node is freed. The test frees the node
        // itself, so a tree built on a root does not own that root's memory.
        Tree built(tools, other, poolA, poolB);
        EXPECT_EQ(built.GetNumNodes(), 1);
        EXPECT_EQ(built.GetNumLeaves(), 1);
        EXPECT_EQ(built.GetNumNodesCreated(), 1);
        EXPECT_EQ(built.GetNumDownLeaves(), 1);
        // The set entry already carries the root's 5.0 while the cached best bound is still
        // DBL_MAX. The two must not be taken for the same value.
        EXPECT_EQ(built.GetNodeBestSet().begin()->bound, 5.0);
        EXPECT_EQ(built.GetBestBound(), DBL_MAX);
    }
    Node::Free(other, MemStatMipTree);
}

TEST_F(TreeBuildTest, SetRootOnANodeWithAChildFails) {
    Tree& t = MakeTree();
    MakeRoot();
    // Passing root as the parent links the child straight away without going through the tree,
    // which gives root a child before SetRoot sees it.
    Node* child = Node::Create(tools, MemStatMipTreeNode, 1, TvoNodeTypeLeaf, root, 1.0, true);
    EXPECT_EQ(test::ExcCodeOf([&] { t.SetRoot(*root); }), TvoRetPosBug);
    // The link to root is cut before the child's block is freed, so root is not left pointing at
    // released memory.
    child->RemoveFromParent(false);
    Node::Free(child, MemStatMipTreeNode);
    tree.reset();
}

TEST_F(TreeBuildTest, ChildrenTakeTheParentsPlaceNewestFirst) {
    Tree& t = MakeTree();
    t.SetRoot(*MakeRoot());
    Node& c1 = Child(root, 3.0);
    EXPECT_EQ(c1.GetId(), 1);
    // The first child replaces root in the leaf list and in the bound set, so both keep one entry
    // while the node count goes from 1 to 2.
    EXPECT_EQ(Leaves(), std::vector<Node*>({&c1}));
    EXPECT_EQ(t.GetNodeBestSet().size(), 1u);
    EXPECT_EQ(t.GetNodeBestSet().begin()->node, &c1);
    EXPECT_EQ(t.GetNumNodes(), 2);
    EXPECT_EQ(t.GetNumNodesCreated(), 2);
    EXPECT_EQ(t.GetMaxNumNodes(), 2);
    EXPECT_EQ(t.GetMaxDepth(), 1);
    EXPECT_TRUE(root->IsFork());
    EXPECT_EQ(t.GetBestBound(), 3.0);

    Node& sib = Child(root, 2.0, false);
    Node& a = Child(&c1, 4.0);
    Node& b = Child(&c1, 1.0, false);
    Node& c = Child(&c1, 5.0);
    // The order builds up as [c1], then [sib, c1], then [sib, a] once a takes the place of c1,
    // then [sib, b, a] and [sib, c, b, a]. A first child takes its parent's slot and a later one
    // goes in front of its older siblings.
    EXPECT_EQ(Leaves(), std::vector<Node*>({&sib, &c, &b, &a}));
    // The best bound is the least over the leaves: 2.0 for sib, 4.0 for a, 1.0 for b and 5.0 for
    // c. The 3.0 of c1 no longer counts because c1 is now a fork.
    EXPECT_EQ(t.GetBestBound(), 1.0);
    // Leaves: a, c down; b, sib up. Nodes: root, c1, a, c down; sib, b up.
    EXPECT_EQ(t.GetNumDownLeaves(), 2);
    EXPECT_EQ(t.GetNumUpLeaves(), 2);
    EXPECT_EQ(t.GetNumDownNodes(), 4);
    EXPECT_EQ(t.GetNumUpNodes(), 2);
    EXPECT_EQ(t.GetCurMaxDepth(), 2);

    // The last child of root (sib) is a leaf; c1 has children but is not the last child.
    Child(&sib, 6.0);
    // With a child under sib, the newest child of root is no longer a leaf, and a parent in that
    // state takes no further children.
    EXPECT_EQ(test::ExcCodeOf([&] { Child(root, 7.0); }), TvoRetPosBug);
}

TEST_F(TreeBuildTest, BranchListChildrenAndRefusedArguments) {
    Tree& t = MakeTree();
    t.SetRoot(*MakeRoot());
    const int idx[2] = {2, 3};
    const double xs[2] = {0.5, 0.25};
    const char keys[2] = {TvoBndRa, TvoBndRa};
    const double los[2] = {0.0, 0.0};
    const double ups[2] = {1.0, 1.0};
    // This AddNode form takes arrays with their length in front: two entries, on variables 2 and
    // 3. The branch variable and value passed separately repeat the first entry.
    Node& c = t.AddNode(Deciding(), root, 1.0, true, 2, 0.5, 2, idx, xs, keys, los, ups, keys, los, ups);
    EXPECT_TRUE(c.HasBranchList());
    EXPECT_EQ(c.GetBranchVar(), 2);
    EXPECT_EQ(c.GetBranchVarX(), 0.5);
    char k1 = 0, k2 = 0;
    double d[4];
    // GetBranchInfo returns a single variable's down and up bounds, which a node holding a branch
    // list cannot answer, so the call fails.
    EXPECT_EQ(test::ExcCodeOf([&] { c.GetBranchInfo(k1, d[0], d[1], k2, d[2], d[3]); }), TvoRetPosBug);

    // The byte and creation counts are taken here so that the refused calls below can be shown to
    // leave neither memory nor a counted node behind.
    const int64_t nodeBytes = Bytes(MemStatMipTreeNode);
    const long long created = t.GetNumNodesCreated();
    EXPECT_EQ(test::ExcCodeOf([&] {
                  t.AddNode(Deciding(), nullptr, 1.0, true, 0, 0.5, TvoBndRa, 0, 1, TvoBndRa, 0, 1, 0,
                            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
              }),
              TvoRetPosBug);
    // The parent is valid here, but the list length is 0. The list form needs at least one entry
    // even when its arrays are not null.
    EXPECT_EQ(test::ExcCodeOf([&] {
                  t.AddNode(Deciding(), &c, 1.0, true, 2, 0.5, 0, idx, xs, keys, los, ups, keys, los, ups);
              }),
              TvoRetPosBug);
    // A NaN bound is refused on entry. It compares false with every number, so it would have no
    // place in the sets ordered by bound.
    EXPECT_EQ(test::ExcCodeOf([&] {
                  t.AddNode(Deciding(), &c, std::nan(""), true, 0, 0.5, TvoBndRa, 0, 1, TvoBndRa, 0, 1, 0,
                            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
              }),
              TvoRetPosBug);
    EXPECT_EQ(Bytes(MemStatMipTreeNode), nodeBytes);
    EXPECT_EQ(t.GetNumNodesCreated(), created);

    // A node on the stack with no branch data stands in for a caller's mistake: there is no
    // variable to index it under.
    Node bare(tools, 99, TvoNodeTypeLeaf, nullptr, 0.0, true);
    EXPECT_EQ(test::ExcCodeOf([&] { t.AddBranchNode(&bare); }), TvoRetPosBug);
    // The set is empty even though c was added with a branch list, so AddNode does not index a
    // node by itself. That takes a separate AddBranchNode call.
    EXPECT_EQ(t.GetNodeBranchSet().size(), 0u);
}

TEST_F(TreeBuildTest, The128thChildFailsAndReturnsItsBlock) {
    Tree& t = MakeTree();
    t.SetRoot(*MakeRoot());
    // Each new child is a leaf, so root's newest child is a leaf throughout and the child limit is
    // the one rule left to stop the next call.
    for (int i = 0; i < Node::kMaxChildren; ++i) Child(root, 1.0);
    const int64_t bytes = Bytes(MemStatMipTreeNode);
    const int64_t allocs = Stats().GetCurAllocs(MemStatMipTreeNode);
    EXPECT_EQ(test::ExcCodeOf([&] { Child(root, 1.0); }), TvoRetPosBug);
    // Bytes and allocation count are both compared, so a block that was taken before the limit was
    // noticed must have been given back in full.
    EXPECT_EQ(Bytes(MemStatMipTreeNode), bytes);
    EXPECT_EQ(Stats().GetCurAllocs(MemStatMipTreeNode), allocs);
}

TEST_F(TreeBuildTest, RecordsReachEveryWorkerWithItsOwnScores) {
    Tree& t = MakeTree();
    AddWorkers(2);
    // The two workers score nodes by different rules.
    TreeWorkerTestPeer::Queue(t.GetTreeWorker(0)).SetSelectRule(TvoMipNodePseudoCost);
    TreeWorkerTestPeer::Queue(t.GetTreeWorker(1)).SetSelectRule(TvoMipNodeHybrid);
    t.SetRoot(*MakeRoot());
    // The workers' node LPs have fractional columns to score a child by.
    for (int i = 0; i < 2; ++i) ASSERT_EQ(SolveWorkerNodeLp(t.GetTreeWorker(i)), OptimizeRetOptimal);
    Node& c = Child(root, 1.0);
    std::vector<double> own[2];
    for (int i = 0; i < 2; ++i) {
        double s[5];
        // The test repeats the scoring with the deciding worker as first argument and expects
        // exactly equal doubles, so the record must hold scores made by the receiving worker's own
        // rule.
        t.GetTreeWorker(i).CalcNodeScoreSerial(Deciding(), c, s[0], s[1], s[2], s[3], s[4]);
        own[i].assign(s, s + 5);
        const auto& list = t.GetActivityVec(i);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_TRUE(list[0].insert);
        EXPECT_EQ(list[0].node, &c);
        EXPECT_EQ(std::vector<double>(list[0].scores, list[0].scores + 5), own[i]) << "worker " << i;
    }
    // Guards the comparison above: if both rules gave the same scores, a record filled with the
    // wrong worker's scores would go unnoticed.
    EXPECT_NE(own[0], own[1]);
    // The subtree score is the last worker's first score.
    EXPECT_EQ(c.GetSubtreeScore(), own[1][0]);

    // A pushed node comes first in every queue and keeps the worker's own scores behind; a
    // numerical one gives up the fourth score for the fifth.
    double s[5];
    TreeWorker& scorer = t.GetTreeWorker(1);
    // The worker is passed as its own first argument here, not the deciding worker as for the
    // insert record, because this is the scoring that the pushed records match.
    scorer.CalcNodeScoreSerial(scorer, c, s[0], s[1], s[2], s[3], s[4]);
    // The two pushed records differ only in their last score, so equal values here would make a
    // delayed and a numerical push look alike.
    ASSERT_NE(s[3], s[4]);
    t.PushDelayed(&c);
    t.PushNumerical(&c);
    const auto& list = t.GetActivityVec(1);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(list[1].pushed);
    // The leading 1e50 shifts the worker's scores back by one place, leaving room for four of the
    // five. The delayed push drops s[4].
    EXPECT_EQ(std::vector<double>(list[1].scores, list[1].scores + 5),
              std::vector<double>({1e50, s[0], s[1], s[2], s[3]}));
    EXPECT_EQ(std::vector<double>(list[2].scores, list[2].scores + 5),
              std::vector<double>({1e50, s[0], s[1], s[2], s[4]}));
    EXPECT_EQ(test::ExcCodeOf([&] { t.PushDelayed(nullptr); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { t.PushNumerical(nullptr); }), TvoRetPosBug);

    // Both changes share their first two arguments, yet they are kept as two records in call
    // order, not merged, so index 1 holds the later TvoBndFx.
    t.AddGlobalBnd(3, 0, TvoBndRa, 0.0, 1.0);
    t.AddGlobalBnd(3, 0, TvoBndFx, 1.0, 1.0);
    t.WorkerRemoveFromQueue(&c);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(t.GetBoundSets(i).size(), 2u);
        EXPECT_EQ(t.GetBoundSets(i)[1].key, TvoBndFx);
        EXPECT_TRUE(t.GetActivityVec(i).back().taken);
    }
}

TEST_F(TreeBuildTest, WithoutWorkersNothingIsQueued) {
    Tree& t = MakeTree();
    t.SetRoot(*MakeRoot());
    t.WorkerRemoveFromQueue(root);
    t.AddGlobalBnd(0, 0, TvoBndLo, 0.0, 0.0);
    // Records are kept per worker, so with no worker registered the removal and the bound change
    // above have nowhere to go, and all ten sizes stay 0.
    size_t sizes[10];
    t.GetRegistrySizes(sizes);
    for (size_t s : sizes) EXPECT_EQ(s, 0u);
    EXPECT_EQ(TvoBoundSet().index, -1);
}

using TreePruneTest = TreeFixture;

TEST_F(TreePruneTest, ObjectiveBoundPrunesLeavesAtOrAboveTheThreshold) {
    Tree& t = MakeTree();
    t.SetRoot(*MakeRoot());
    Node& a = Child(root, 2.0);
    Node& b = Child(root, 5.0, false);
    const double tol = 1e-6;
    // A NaN objective prunes nothing, and neither does 10.0, which lies above both leaf bounds.
    t.PruneByObjBound(std::nan(""), tol);
    t.PruneByObjBound(10.0, tol);
    EXPECT_EQ(t.GetNumNodes(), 3);
    // A leaf goes when its bound reaches the objective less the tolerance. Here that is 5.0 + 1e-6
    // - 1e-6, which b meets with its 5.0 and a does not with 2.0.
    t.PruneByObjBound(5.0 + tol, tol);
    EXPECT_EQ(b.GetType(), TvoNodeTypePruneBound);
    EXPECT_FALSE(a.IsPruned());
    EXPECT_EQ(t.GetNumNodes(), 2);
    EXPECT_EQ(t.GetBestBound(), 2.0);

    t.SetUpperBound(1.5);
    // Pruning a leaves root without children, so root goes with it and the count drops from 2 to
    // 0.
    t.PruneByObjBound(1.0, tol);
    EXPECT_EQ(t.GetNumNodes(), 0);
    EXPECT_TRUE(root->IsPruned());
    EXPECT_TRUE(t.GetNodeBestSet().empty());
    EXPECT_TRUE(t.GetLeafSet().empty());
    EXPECT_TRUE(t.GetNodeBranchSet().empty());
    // With no leaf left, the best bound falls back to the upper bound set above.
    EXPECT_EQ(t.GetBestBound(), 1.5);
    EXPECT_EQ(t.GetNumDownNodes() + t.GetNumUpNodes() + t.GetNumDownLeaves() + t.GetNumUpLeaves(), 0);
    // Node a has already been removed, and pruning it a second time is an error, not a silent
    // no-op.
    EXPECT_EQ(test::ExcCodeOf([&] { t.PruneNode(a, TvoNodeTypePruneCutOff); }), TvoRetPosBug);
}

TEST_F(TreePruneTest, PruningAnOnlyChildRemovesTheChainWithNoticesDeepestFirst) {
    Tree& t = MakeTree();
    AddWorkers(2);
    t.SetRoot(*MakeRoot());
    Node& left = Child(root, 1.0);          // down
    Node& right = Child(root, 1.0, false);  // up, keeps root a fork
    Node& only = Child(&left, 2.0, false);  // up, left's only child
    // Applying the records first empties both lists of the inserts made while building, so the
    // sizes checked later count prune notices alone.
    for (int i = 0; i < 2; ++i) t.WorkerApplyActivityVec(t.GetTreeWorker(i), nullptr);
    const long long nodes = t.GetNumNodes();
    const long long downNodes = t.GetNumDownNodes(), upNodes = t.GetNumUpNodes();
    const long long downLeaves = t.GetNumDownLeaves(), upLeaves = t.GetNumUpLeaves();
    t.PruneNode(only, TvoNodeTypePruneInf);
    // Two nodes go: only (up, a leaf) and left (down, a fork until now). Each direction loses one
    // node, but only the up leaves lose one, because left was no longer counted as a leaf.
    EXPECT_EQ(t.GetNumNodes(), nodes - 2);
    EXPECT_EQ(t.GetNumDownNodes(), downNodes - 1);
    EXPECT_EQ(t.GetNumUpNodes(), upNodes - 1);
    EXPECT_EQ(t.GetNumUpLeaves(), upLeaves - 1);
    EXPECT_EQ(t.GetNumDownLeaves(), downLeaves);
    // An ancestor removed because its last child went takes the same prune type as that child.
    EXPECT_EQ(left.GetType(), TvoNodeTypePruneInf);
    EXPECT_EQ(only.GetType(), TvoNodeTypePruneInf);
    EXPECT_EQ(Leaves(), std::vector<Node*>({&right}));
    EXPECT_EQ(t.GetPruneSet().size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const auto& list = t.GetActivityVec(i);
        ASSERT_EQ(list.size(), 2u);
        // The child must come before its parent: a worker standing on the child moves up to left
        // on the first notice, and the second then finds it there and moves it on to root.
        EXPECT_EQ(list[0].node, &only);
        EXPECT_EQ(list[1].node, &left);
        EXPECT_FALSE(list[0].insert || list[0].taken || list[0].pushed);
    }
    EXPECT_EQ(test::ExcCodeOf([&] { t.PruneNode(only, TvoNodeTypePrune); }), TvoRetPosBug);

    // A worker standing on the deepest removed node climbs one level per notice and ends on the
    // nearest ancestor that stays; the nodes wait for the other worker.
    TreeWorker& w0 = t.GetTreeWorker(0);
    // The worker is placed on a node that is already pruned. This works because removed nodes stay
    // in the prune set until each worker has applied its notices.
    w0.MoveSerial(&only, true, false);
    const long long queued = TreeWorkerTestPeer::Queue(w0).GetQueueSize();
    t.WorkerApplyActivityVec(w0, nullptr);
    EXPECT_EQ(w0.GetNode(), root);
    // Both removed nodes left the worker's queue.
    EXPECT_FALSE(Queued(w0, only));
    EXPECT_EQ(TreeWorkerTestPeer::Queue(w0).GetQueueSize(), queued - 2);
    EXPECT_EQ(t.GetPruneSet().size(), 2u);
    t.WorkerApplyActivityVec(t.GetTreeWorker(1), nullptr);
    EXPECT_TRUE(t.GetPruneSet().empty());
}

TEST_F(TreePruneTest, SetsHoldThroughGrowthAndScatteredRemovals) {
    // Enough leaves for the id and node indices to grow several times, a quarter of them pruned
    // last first: the leaf order, the counts, the best bound, the id lookups and the branch index
    // keep exactly the leaves that stay.
    Tree& t = MakeTree();
    t.SetRoot(*MakeRoot());
    std::vector<Node*> forks;
    // The forks branch on variable 3, which keeps them out of the queries on variables 0 to 2
    // further down.
    for (int f = 0; f < 3; ++f) forks.push_back(&Child(root, 0.0, true, 3));
    const int n = 300;
    std::vector<Node*> leaves;
    // 37 and 300 share no factor, so the 300 bounds are the distinct values 1.0 to 300.0 in
    // scattered order. Leaf 0 has 1.0, leaf 1 has 38.0.
    for (int k = 0; k < n; ++k) leaves.push_back(&Child(forks[k % 3], 1.0 + (k * 37) % n, k % 2 == 0, k % 3));
    const std::vector<Node*> before = Leaves();
    ASSERT_EQ(before.size(), static_cast<size_t>(n));
    std::vector<bool> stays(n, true);
    // Every k with remainder 1 modulo 4 goes, 75 leaves in all, and 225 stay. Each fork keeps some
    // of its leaves, so no fork is removed and the node count is 225 + 4 = 229.
    for (int k = n - 1; k >= 0; --k)
        if (k % 4 == 1) {
            t.PruneNode(*leaves[k], TvoNodeTypePruneInt);
            stays[k] = false;
        }
    // Ids: the root 0, the forks 1 to 3, leaf k has k + 4.
    std::vector<Node*> kept;
    for (Node* l : before)
        if (stays[l->GetId() - 4]) kept.push_back(l);
    EXPECT_EQ(Leaves(), kept);
    EXPECT_EQ(t.GetNumLeaves(), static_cast<long long>(kept.size()));
    EXPECT_EQ(t.GetNumNodes(), static_cast<long long>(kept.size()) + 4);
    EXPECT_EQ(t.GetBestBound(), 1.0);
    const auto& byId = t.GetNodeBestSet().get<ById>();
    for (int k = 0; k < n; ++k) EXPECT_EQ(byId.count(leaves[k]->GetId()), stays[k] ? 1u : 0u) << k;
    const double tol = 1e-6;
    for (int v = 0; v < 3; ++v) {
        std::vector<Node*> want;
        // The expected list runs in rising k, so hits must come back in the order the nodes
        // entered the index, whatever removals happened in between.
        for (int k = v; k < n; k += 3)
            if (stays[k]) want.push_back(leaves[k]);
        TvoVector<Node*> found(MemStl<Node*>(&tools.GetMem()->GetMemAlloc(), MemStatMipTree));
        // Despite its name the call collects nodes and does not remove them: leaf 0 is among the
        // hits for variable 0 and can still be re-keyed below.
        EXPECT_EQ(t.BranchRangePrune(v, TvoBndFx, 1.5, 1.5, found, tol), static_cast<long long>(want.size()));
        EXPECT_EQ(std::vector<Node*>(found.begin(), found.end()), want) << "variable " << v;
    }

    // The best leaf re-keyed: the ascending order's front is the next best that stays.
    t.UpdateNodeLPBound(*leaves[0], 1000.0);
    int next = -1;
    // A plain scan finds the expected front. Bound 2.0 belonged to leaf 73, which was pruned (73 %
    // 4 is 1), so the front should be leaf 146 with 3.0.
    for (int k = 1; k < n; ++k)
        if (stays[k] && (next < 0 || leaves[k]->GetLPBound() < leaves[next]->GetLPBound())) next = k;
    EXPECT_EQ(t.GetNodeBestSet().get<ByBoundAsc>().begin()->node, leaves[next]);
    EXPECT_EQ(t.GetNodeBestSet().get<ByBoundDesc>().begin()->node, leaves[0]);
}

TEST_F(TreePruneTest, BranchRangePruneFindsStrictConflictsOnly) {
    Tree& t = MakeTree();
    t.SetRoot(*MakeRoot());
    Node& n = Child(root, 1.0, true, 1, 2.0, 4.0);
    Child(root, 1.0, false, 2, 0.0, 1.0);
    const double tol = 1e-6;
    struct Case {
        char key;
        double lo, up;
        long long found;
    };
    // The node sought allows 2.0 to 4.0. A range ending at 1.0 or starting at 5.0 conflicts, while
    // one within half a tolerance of an end, or inside the range, does not. The free key never
    // conflicts, even with 10.0 to 20.0. NaN fails each comparison and so gives no hit.
    const Case cases[] = {
        {TvoBndFr, 10.0, 20.0, 0},
        {TvoBndRa, 0.0, 1.0, 1},
        {TvoBndRa, 0.0, 2.0 - 0.5 * tol, 0},
        {TvoBndRa, 4.0 + 0.5 * tol, 9.0, 0},
        {TvoBndRa, 5.0, 9.0, 1},
        {TvoBndRa, 3.0, 3.5, 0},
        {TvoBndUp, 5.0, 1.0, 1},
        {TvoBndLo, 5.0, 1.0, 1},
        {TvoBndRa, std::nan(""), 9.0, 0},
    };
    for (const Case& c : cases) {
        TvoVector<Node*> out(MemStl<Node*>(&tools.GetMem()->GetMemAlloc(), MemStatMipTree));
        // An entry already in the output shows that hits are appended: the vector is not cleared,
        // and the return value counts the new hits alone.
        out.push_back(root);
        EXPECT_EQ(t.BranchRangePrune(1, c.key, c.lo, c.up, out, tol), c.found) << int(c.key) << " " << c.lo;
        ASSERT_EQ(out.size(), static_cast<size_t>(1 + c.found));
        EXPECT_EQ(out[0], root);
        if (c.found) {
            EXPECT_EQ(out[1], &n);
        }
    }
    TvoVector<Node*> none(MemStl<Node*>(&tools.GetMem()->GetMemAlloc(), MemStatMipTree));
    EXPECT_EQ(t.BranchRangePrune(3, TvoBndRa, 5.0, 9.0, none, tol), 0);

    // A list with two entries on variable 3, both conflicting: one hit.
    const int idx[3] = {3, 0, 3};
    const double xs[3] = {0.5, 0.5, 0.5};
    const char keys[3] = {TvoBndUp, TvoBndRa, TvoBndLo};
    const double los[3] = {0.0, 0.0, 2.0};
    const double ups[3] = {1.0, 1.0, 9.0};
    Node& listed = t.AddNode(Deciding(), &n, 1.0, true, 3, 0.5, 3, idx, xs, keys, los, ups, keys, los, ups);
    t.AddBranchNode(&listed);
    EXPECT_EQ(t.BranchRangePrune(3, TvoBndFx, 1.5, 1.5, none, tol), 1);
    EXPECT_EQ(none.size(), 1u);
}

TEST_F(TreePruneTest, LpBoundUpdatesReKeyWithoutRefreshingTheBestBound) {
    Tree& t = MakeTree();
    t.SetRoot(*MakeRoot());
    Node& a = Child(root, 1.0);
    Node& b = Child(root, 2.0, false);
    Node& deep = Child(&b, 3.0);
    // Node b became a fork when it got a child, and only leaves can have their bound updated. A
    // refused call leaves the old bound in place.
    EXPECT_EQ(test::ExcCodeOf([&] { t.UpdateNodeLPBound(b, 0.5); }), TvoRetPosBug);
    EXPECT_EQ(b.GetLPBound(), 2.0);
    EXPECT_EQ(test::ExcCodeOf([&] { t.UpdateNodeLPBound(a, std::nan("")); }), TvoRetPosBug);
    EXPECT_EQ(a.GetLPBound(), 1.0);

    t.UpdateNodeLPBound(a, 4.0);
    EXPECT_EQ(a.GetLPBound(), 4.0);
    // The set is re-ordered at once, with deep's 3.0 in front, but the cached best bound still
    // shows a's old 1.0. Callers needing the current minimum must read the set or wait for a
    // refresh.
    EXPECT_EQ(t.GetBestBound(), 1.0);
    EXPECT_EQ(t.GetNodeBestSet().get<ByBoundAsc>().begin()->node, &deep);
    EXPECT_EQ(t.GetNodeBestSet().get<ByBoundDesc>().begin()->node, &a);

    EXPECT_EQ(t.GetCurMaxDepth(), 2);
    t.PruneNode(deep, TvoNodeTypePruneInt);
    EXPECT_EQ(t.GetCurMaxDepth(), 1);
    // The current depth follows the deepest leaf and can shrink, while the maximum depth keeps the
    // highest value reached.
    EXPECT_EQ(t.GetMaxDepth(), 2);
    // b lost its only child and went with it; the removal refreshed the bound from a alone.
    EXPECT_EQ(t.GetBestBound(), 4.0);
    EXPECT_EQ(b.GetType(), TvoNodeTypePruneInt);
}

TEST_F(TreePruneTest, LpBoundUpdateToTheSameBoundKeepsTheOrdersAndAZeroTakesItsSign) {
    Tree& t = MakeTree();
    t.SetRoot(*MakeRoot());
    Node& a = Child(root, 2.0);
    Node& b = Child(root, 2.0);
    Node& z = Child(root, 0.0);
    const auto& byId = t.GetNodeBestSet().get<ById>();
    const auto& asc = t.GetNodeBestSet().get<ByBoundAsc>();
    const auto& desc = t.GetNodeBestSet().get<ByBoundDesc>();
    // The update order matters. If equal bounds were taken out and put back, b and then a would
    // move behind their ties and leave b in front. Finding a still first shows the entries stayed
    // put.
    t.UpdateNodeLPBound(b, 2.0);
    t.UpdateNodeLPBound(a, 2.0);
    EXPECT_EQ(desc.begin()->node, &a);
    EXPECT_EQ(std::next(desc.begin())->node, &b);
    // A changed bound is still re-keyed.
    t.UpdateNodeLPBound(b, 2.5);
    EXPECT_EQ(desc.begin()->node, &b);
    EXPECT_EQ(byId.find(b.GetId())->bound, 2.5);
    // Zeros of either sign compare equal, yet the entry takes the new one.
    const double zeros[3] = {-0.0, -0.0, 0.0};
    for (double v : zeros) {
        t.UpdateNodeLPBound(z, v);
        EXPECT_EQ(std::signbit(byId.find(z.GetId())->bound), std::signbit(v));
        EXPECT_EQ(asc.begin()->node, &z);
        EXPECT_EQ(std::signbit(asc.begin()->bound), std::signbit(v));
    }
}

TEST_F(TreePruneTest, CurrentMaxDepthFollowsEveryLeafChange) {
    // Leaves leaving with the parents they emptied, a sibling staying behind and a new deeper child
    // each move the deepest leaf; the last leaf pruned leaves none deeper than the root.
    Tree& t = MakeTree();
    t.SetRoot(*MakeRoot());
    Node& a = Child(root, 1.0);
    Node& b = Child(root, 2.0, false);
    Node& d = Child(&a, 3.0);
    Node& e = Child(&a, 3.0, false);
    Node& f = Child(&d, 4.0);
    EXPECT_EQ(t.GetCurMaxDepth(), 3);
    // Removing f empties d, which goes too, so the deepest leaf is now e at depth 2.
    t.PruneNode(f, TvoNodeTypePruneInt);
    EXPECT_EQ(t.GetCurMaxDepth(), 2);
    t.PruneNode(e, TvoNodeTypePruneInt);
    EXPECT_EQ(t.GetCurMaxDepth(), 1);
    Node& g = Child(&b, 5.0);
    EXPECT_EQ(t.GetCurMaxDepth(), 2);
    // Pruning g empties b and then root, so the whole tree goes and the current depth is 0.
    t.PruneNode(g, TvoNodeTypePruneInt);
    EXPECT_EQ(t.GetCurMaxDepth(), 0);
    EXPECT_EQ(t.GetMaxDepth(), 3);
}

TEST_F(TreePruneTest, EqualBoundsKeepEntryOrderInBothDirections) {
    Tree& t = MakeTree();
    t.SetRoot(*MakeRoot());
    Node& a = Child(root, 2.0);
    Node& b = Child(root, 2.0);
    EXPECT_EQ(t.GetNodeBestSet().get<ByBoundAsc>().begin()->node, &a);
    // Descending order is not the ascending one reversed: ties go to the node entered first in
    // both, so a leads each time.
    EXPECT_EQ(t.GetNodeBestSet().get<ByBoundDesc>().begin()->node, &a);
    (void)b;
}

}  // namespace
}  // namespace tvo
