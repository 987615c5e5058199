// Search-tree node: the record, the child list and its link checks, open-child and sibling
// queries, subtree statistics and the adaptive child choice.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "memmanager/memman.h"
#include "support/testsupport.h"
#include "tools/tools.h"
#include "tree/node.h"

namespace tvo {
namespace {

// The tests look for this text with find inside the captured stderr, so whatever else is printed
// around it does not matter.
const char kInternalErrorLine[] = "An internal error in Tarvo occurred.";

// Nodes in counted blocks; every node still linked is unlinked, then all are freed, children first.
class NodeTreeTest : public ::testing::Test {
protected:
    NodeTreeTest() : tools(nullptr) {}
    ~NodeTreeTest() override {
        // Make needs an existing parent, so a parent sits before its children in the list and the
        // backward walk reaches the children first. The is_linked test matters: a node that is
        // unlinked but still keeps its parent pointer would raise an internal error on a second
        // unlink.
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
            if ((*it)->is_linked()) (*it)->RemoveFromParent(false);
            // Free refuses a linked node, hence the unlink just before it.
            Node::Free(*it, MemStatMipTreeNode);
        }
    }

    Node& Root() { return Make(nullptr, DBL_MAX, true); }
    // The id is the number of nodes owned at that moment: 0 for the first, 1 for the second. If
    // Create throws, push_back never runs, so the list holds finished nodes only. The reference
    // returned is to the node itself and stays valid when the vector grows.
    Node& Make(Node* parent, double lpBound, bool down = true) {
        nodes.push_back(Node::Create(tools, MemStatMipTreeNode, static_cast<long long>(nodes.size()),
                                     TvoNodeTypeLeaf, parent, lpBound, down));
        return *nodes.back();
    }
    // The count is set explicitly because a new child starts with a copy of its parent's. The type
    // comes last, as Make creates leaves only.
    Node& Child(Node& parent, double lpBound, int numFrac, char type = TvoNodeTypeLeaf) {
        Node& c = Make(&parent, lpBound);
        c.SetNumFrac(numFrac);
        c.SetType(type);
        return c;
    }
    // Takes n out of the owned list and frees it (n must be unlinked).
    void FreeOwned(Node& n) {
        for (auto it = nodes.begin(); it != nodes.end(); ++it)
            if (*it == &n) {
                // Erasing keeps the fixture's destructor from freeing the node a second time. It
                // also invalidates the iterator, so the loop has to stop here.
                nodes.erase(it);
                break;
            }
        Node::Free(&n, MemStatMipTreeNode);
    }

    // The destructor's body frees the nodes while this member is still alive, which it must be, as
    // the nodes were created from it.
    Tools tools;
    std::vector<Node*> nodes;
};

TEST_F(NodeTreeTest, RootRecord) {
    Node& root = Root();
    EXPECT_EQ(root.GetDepth(), 0);
    EXPECT_TRUE(root.IsRoot());
    EXPECT_EQ(root.GetParent(), nullptr);
    EXPECT_EQ(root.GetUpperBound(), 1.7976931348623157e308);
    EXPECT_EQ(root.GetNumSiblings(), 0);
    EXPECT_TRUE(root.IsDownBranch());
    // Without a parent there is no list to return, so the list getters raise, while the sibling
    // counts simply answer 0.
    EXPECT_EQ(test::ExcCodeOf([&] { root.GetSiblingList(); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { root.GetSiblingListRW(); }), TvoRetPosBug);
    // The result is a reference, so an empty child list raises instead of giving null.
    EXPECT_EQ(test::ExcCodeOf([&] { root.GetAChild(); }), TvoRetPosBug);
    EXPECT_EQ(root.GetNumOpenSiblings(), 0);
}

TEST_F(NodeTreeTest, ChildInheritsParentValuesButKeepsItsOwnBound) {
    Node& root = Root();
    // These values are set before the child is made because they are copied at creation. The
    // root's bound of 1.0 differs from the child's 4.5, so a wrongly inherited bound would show.
    root.SetLPBound(1.0);
    root.SetUpperBound(42.0);
    root.SetNumFrac(7);
    root.SetFracSum(2.5);
    root.SetNumSols(3);
    Node& c = Make(&root, 4.5, false);
    EXPECT_EQ(c.GetDepth(), 1);
    EXPECT_EQ(c.GetUpperBound(), 42.0);
    EXPECT_EQ(c.GetNumFrac(), 7);
    EXPECT_EQ(c.GetFracSum(), 2.5);
    EXPECT_EQ(c.GetNumSols(), 3);
    EXPECT_EQ(c.GetLPBound(), 4.5);
    // The subtree score starts out as the node's own bound.
    EXPECT_EQ(c.GetSubtreeScore(), 4.5);
    EXPECT_TRUE(c.IsUpBranch());
    EXPECT_EQ(c.GetParent(), &root);
    EXPECT_EQ(Make(&c, 6.0).GetDepth(), 2);
}

TEST_F(NodeTreeTest, ChildListKeepsCreationOrderAndRemovalKeepsOrClearsParent) {
    Node& root = Root();
    Node& a = Make(&root, 1.0);
    Node& b = Make(&root, 2.0);
    Node& c = Make(&root, 3.0);
    std::vector<const Node*> order;
    for (const Node& n : root.GetChildList()) order.push_back(&n);
    EXPECT_EQ(order, (std::vector<const Node*>{&a, &b, &c}));
    // GetAChild gives the child linked last, here c, and falls back to b once c is gone.
    EXPECT_EQ(&root.GetAChild(), &c);
    // The addresses are compared: the sibling list is the parent's own child list and so contains
    // b too. GetNumSiblings leaves b out, giving 2 for three children.
    EXPECT_EQ(&b.GetSiblingList(), &root.GetChildList());
    EXPECT_EQ(b.GetNumSiblings(), 2);

    c.RemoveFromParent(false);
    EXPECT_EQ(&root.GetAChild(), &b);
    // The created count never drops on removal; only the number of linked children does.
    EXPECT_EQ(root.GetNumChildrenCreated(), 3);
    EXPECT_EQ(root.GetNumChildren(), 2);
    // With false the parent pointer survives the unlink, so c does not turn into a root even
    // though no list holds it.
    EXPECT_EQ(c.GetParent(), &root);
    EXPECT_FALSE(c.IsRoot());
    EXPECT_FALSE(c.is_linked());

    b.RemoveFromParent(true);
    EXPECT_TRUE(b.IsRoot());
    EXPECT_EQ(root.GetNumChildren(), 1);
    // On a node without a parent both forms only keep the parent null.
    b.RemoveFromParent(false);
    b.RemoveFromParent(true);
    EXPECT_TRUE(b.IsRoot());
}

TEST_F(NodeTreeTest, HundredTwentyEighthChildIsRefusedEvenAfterRemovals) {
    Node& root = Root();
    // The children fill the count of created children up to its limit of 127.
    for (int i = 0; i < 127; ++i) Make(&root, i);
    EXPECT_EQ(root.GetNumChildrenCreated(), 127);
    // One removal leaves 126 linked children, yet the next creation must still be refused: the
    // limit applies to children created, not to those present.
    nodes.back()->RemoveFromParent(false);
    // Read after the removal and before the refused creation, so any difference at the end could
    // only come from the refused node.
    const int64_t bytes = tools.GetMem()->GetMemAlloc().GetStats().GetCurBytes(MemStatMipTreeNode);
    EXPECT_EQ(test::ExcCodeOf([&] { Make(&root, 0.0); }), TvoRetPosBug);
    EXPECT_EQ(root.GetNumChildren(), 126);
    EXPECT_EQ(root.GetNumChildrenCreated(), 127);
    // The refused node's block went back.
    EXPECT_EQ(tools.GetMem()->GetMemAlloc().GetStats().GetCurBytes(MemStatMipTreeNode), bytes);
}

TEST_F(NodeTreeTest, TypeTestsLookAtTheTypeAlone) {
    Node& root = Root();
    // The range runs one past the last pruned type, 12, so that 13 checks the upper edge.
    for (int t = 0; t <= 13; ++t) {
        root.SetType(static_cast<char>(t));
        SCOPED_TRACE(t);
        EXPECT_EQ(root.IsPruned(), t >= 5 && t <= 12);
        EXPECT_EQ(root.IsInProcess(), t == 0);
        EXPECT_EQ(root.IsFork(), t == 1);
        EXPECT_EQ(root.IsPushed(), t == 3 || t == 4);
    }
    // A leaf-typed node with children is no leaf; a fork whose children are gone is one.
    root.SetType(TvoNodeTypeLeaf);
    Node& a = Make(&root, 0.0);
    EXPECT_FALSE(root.IsLeaf());
    root.SetType(TvoNodeTypeFork);
    // The type stays fork here; losing the only child is what turns the answer to true.
    a.RemoveFromParent(false);
    EXPECT_TRUE(root.IsLeaf());
}

// The link checks hold in every build: a bad link or unlink is an internal error (the block is
// printed, code 33), and freeing a linked node is refused before anything is destroyed.
TEST_F(NodeTreeTest, LinkFaultsAreInternalErrorsInEveryBuild) {
    Node& root = Root();
    Node& other = Root();
    Node& a = Make(&root, 1.0);

    ::testing::internal::CaptureStderr();
    // The node still hangs in root's list, so a second link is refused, and neither the list nor
    // the created count of the other parent moves.
    EXPECT_EQ(test::ExcCodeOf([&] { other.AddChild(a); }), TvoRetPosBug);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(kInternalErrorLine), std::string::npos);
    EXPECT_EQ(other.GetNumChildren(), 0);
    EXPECT_EQ(other.GetNumChildrenCreated(), 0);

    // With false the node is free but still names root as its parent, which sets up the next two
    // faults.
    a.RemoveFromParent(false);
    // Not its parent: linking it there would break unlinking through the parent pointer.
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(test::ExcCodeOf([&] { other.AddChild(a); }), TvoRetPosBug);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(kInternalErrorLine), std::string::npos);
    EXPECT_FALSE(a.is_linked());
    ::testing::internal::CaptureStderr();
    // Unlinking twice is an error only while a parent pointer remains; a node without a parent
    // takes the same call quietly.
    EXPECT_EQ(test::ExcCodeOf([&] { a.RemoveFromParent(false); }), TvoRetPosBug);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(kInternalErrorLine), std::string::npos);

    Node& b = Make(&root, 2.0);
    ::testing::internal::CaptureStderr();
    // The refusal has to come before any destruction: the checks below read the node again, and
    // the fixture later unlinks and frees it.
    EXPECT_EQ(test::ExcCodeOf([&] { Node::Free(&b, MemStatMipTreeNode); }), TvoRetPosBug);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(kInternalErrorLine), std::string::npos);
    EXPECT_TRUE(b.is_linked());
    EXPECT_EQ(&root.GetAChild(), &b);
    EXPECT_EQ(b.GetLPBound(), 2.0);
}

TEST_F(NodeTreeTest, DestroyingANodeLeavesItsChildrenAliveAndUnlinked) {
    Node& root = Root();
    Node& a = Make(&root, 1.0);
    Node& b = Make(&root, 2.0);
    // The root may be freed although it has children, since only a node's link to its own parent
    // blocks Free.
    FreeOwned(root);
    EXPECT_FALSE(a.is_linked());
    EXPECT_FALSE(b.is_linked());
    // Reading the bounds shows the children are still usable. The fixture then finds them unlinked
    // and frees them without going through the parent.
    EXPECT_EQ(a.GetLPBound(), 1.0);
    EXPECT_EQ(b.GetLPBound(), 2.0);
}

// A destructor that meets a linked node only reports, and takes it out of the list, so the parent
// keeps no link into freed memory.
TEST(NodeDestructor, LinkedNodeIsReportedAndUnlinkedWithoutThrowing) {
    Tools tools(nullptr);
    // Both nodes live on the stack because Node::Free would refuse a linked node before its
    // destructor ran. The root is declared outside the block so that it outlives the child.
    Node root(tools, 0, TvoNodeTypeLeaf, nullptr, DBL_MAX, true);
    ::testing::internal::CaptureStderr();
    {
        // The constructor links the child itself. Leaving the block while it is linked is the
        // fault under test.
        Node child(tools, 1, TvoNodeTypeLeaf, &root, 0.0, true);
        EXPECT_EQ(root.GetNumChildren(), 1);
    }
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(kInternalErrorLine), std::string::npos);
    EXPECT_EQ(root.GetNumChildren(), 0);
    EXPECT_TRUE(root.GetChildList().empty());
}

TEST_F(NodeTreeTest, BestOpenChildByBoundWithFractionalTieBreak) {
    // Entry i of bounds and fracs describes child i; best is an index into the same order.
    struct Case {
        std::vector<double> bounds;
        std::vector<int> fracs;
        int best;  // -1: none
    };
    const double inf = std::numeric_limits<double>::infinity();
    // In the first case the bounds lie within 0.0005 of each other and count as equal, so the
    // child with 3 fractionals wins although its bound is the largest. A clear gap, 10 against 9,
    // is decided by the bound. A child at DBL_MAX is found with 3 fractionals but not with
    // INT_MAX, and an infinite bound is not found even with 0.
    const Case cases[] = {
        {{10.0, 10.0005, 10.0001}, {5, 3, 4}, 1},
        {{10.0, 9.0}, {0, 0}, 1},
        {{9.0, 10.0}, {0, 0}, 0},
        {{inf}, {0}, -1},
        {{DBL_MAX}, {INT_MAX}, -1},
        {{DBL_MAX}, {3}, 0},
    };
    for (const Case& k : cases) {
        Node& p = Root();
        std::vector<Node*> kids;
        for (size_t i = 0; i < k.bounds.size(); ++i) kids.push_back(&Child(p, k.bounds[i], k.fracs[i]));
        SCOPED_TRACE(k.bounds.size());
        // A child that can never be chosen, such as the one with the infinite bound, is still
        // counted as open.
        EXPECT_EQ(p.GetNumOpenChildren(), static_cast<int>(k.bounds.size()));
        EXPECT_EQ(p.GetBestOpenChild(), k.best < 0 ? nullptr : kids[k.best]);
        EXPECT_EQ(p.GetBestChild(), k.best < 0 ? nullptr : kids[k.best]);
    }
}

TEST_F(NodeTreeTest, OnlyOpenChildrenCountAndForksStayCandidates) {
    Node& p = Root();
    EXPECT_EQ(p.GetNumOpenChildren(), 0);
    EXPECT_EQ(p.GetBestOpenChild(), nullptr);
    EXPECT_EQ(p.GetBestChild(), nullptr);
    EXPECT_EQ(p.SelectAdaptiveChild(1.0, true, 0, 0, 0, 0, 0, 0), nullptr);
    Child(p, 1.0, 0, TvoNodeTypeProcess);
    Child(p, 2.0, 0, TvoNodeTypePruneCutOff);
    Node& fork = Child(p, 3.0, 0, TvoNodeTypeFork);
    // The child keeps the fork from passing as a leaf, since a fork without children counts as
    // one.
    Make(&fork, 3.0);
    EXPECT_EQ(p.GetNumOpenChildren(), 0);
    EXPECT_EQ(p.GetBestOpenChild(), nullptr);
    // Process and pruned children are skipped despite their lower bounds of 1 and 2. The fork is
    // not open, yet it remains a candidate here and in the adaptive choice.
    EXPECT_EQ(p.GetBestChild(), &fork);
    EXPECT_EQ(p.GetBestChildRW(), &fork);
    EXPECT_EQ(p.SelectAdaptiveChild(1.0, true, 0, 0, 0, 0, 0, 0), &fork);
}

TEST_F(NodeTreeTest, OpenSiblingsExcludeInProcessAndSelf) {
    Node& p = Root();
    Node& only = Child(Root(), 1.0, 0);
    EXPECT_EQ(only.GetNumOpenSiblings(), 0);
    Node& a = Child(p, 5.0, 0);
    Child(p, 1.0, 0, TvoNodeTypeProcess);
    Node& c = Child(p, 3.0, 0);
    // Of the three children only a counts: one is in process and c is the node asking.
    EXPECT_EQ(c.GetNumOpenSiblings(), 1);
    // Unlike the count, the best open sibling may be the node itself: c at 3 beats a at 5.
    EXPECT_EQ(c.GetBestOpenSibling(), &c);
    EXPECT_EQ(a.GetBestOpenSibling(), &c);
    a.SetType(TvoNodeTypePruneInf);
    c.SetType(TvoNodeTypeProcess);
    EXPECT_EQ(c.GetBestOpenSibling(), nullptr);
    // A root has no sibling list to search, so this raises, whereas a list without open nodes
    // gives null.
    EXPECT_EQ(test::ExcCodeOf([&] { p.GetBestOpenSibling(); }), TvoRetPosBug);
}

TEST_F(NodeTreeTest, FixingBranchNeedsStorage) {
    Node& p = Root();
    Node& bare = Make(&p, 0.0);
    // Without branch information there is nothing to judge by, so the query raises instead of
    // answering false.
    EXPECT_EQ(test::ExcCodeOf([&] { bare.IsFixingBranch(); }), TvoRetPosBug);
    Node& fixed = Make(&p, 0.0);
    fixed.SetBranchInfo(2, 0.5, TvoBndRa, 0, 1, TvoBndFx, 1, 1);
    EXPECT_TRUE(fixed.IsFixingBranch());
    Node& lowered = Make(&p, 0.0);
    // Both new bounds are 0, but the key stays TvoBndRa, and the node is not taken as fixing.
    lowered.SetBranchInfo(2, 0.5, TvoBndRa, 0, 1, TvoBndRa, 0, 0.0);
    EXPECT_FALSE(lowered.IsFixingBranch());
    Node& listed = Make(&p, 0.0);
    listed.SetBranchInfo(2, 0.5);
    // A list of zero changes, with null for every array, counts as fixing.
    listed.SetBranchList(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(listed.IsFixingBranch());
}

TEST_F(NodeTreeTest, SubtreeStatisticsLeaveOutChildrenInProcess) {
    // The type of the second child comes first in this struct, so the first column of the table
    // belongs to the child with bound 5.
    struct Case {
        char second;
        char first;
        long long leaves;
        double score;
    };
    // The score is the smallest among children not in process: 5 from 7 and 5, then 7 once the
    // child with 5 is in process, and DBL_MAX when none is left.
    const Case cases[] = {
        {TvoNodeTypeLeaf, TvoNodeTypeLeaf, 2, 5.0},
        {TvoNodeTypeProcess, TvoNodeTypeLeaf, 1, 7.0},
        {TvoNodeTypeProcess, TvoNodeTypeProcess, 0, DBL_MAX},
    };
    for (const Case& k : cases) {
        Node& fork = Root();
        fork.SetType(TvoNodeTypeFork);
        Child(fork, 7.0, 0, k.first);
        Child(fork, 5.0, 0, k.second);
        fork.UpdateSubtreeStats();
        // Size and depth take in children in process as well; only leaves and score skip them.
        EXPECT_EQ(fork.GetSubtreeSize(), 2);
        EXPECT_EQ(fork.GetSubtreeDepth(), 1);
        EXPECT_EQ(fork.GetSubtreeLeaves(), k.leaves);
        EXPECT_EQ(fork.GetSubtreeScore(), k.score);
    }
    // A node in process is left as it is; a node without children keeps its score.
    Node& busy = Root();
    busy.SetType(TvoNodeTypeProcess);
    Child(busy, 1.0, 0);
    busy.UpdateSubtreeStats();
    busy.CountEvent();
    EXPECT_EQ(busy.GetSubtreeSize(), 0);
    EXPECT_EQ(busy.GetSubtreeDepth(), 0);
    EXPECT_EQ(busy.GetEventCount(), 0);
    Node& lone = Root();
    lone.SetSubtreeScore(4.0);
    lone.UpdateSubtreeStats();
    lone.CountEvent();
    // The depth becomes 1 even though there is no child.
    EXPECT_EQ(lone.GetSubtreeDepth(), 1);
    EXPECT_EQ(lone.GetSubtreeScore(), 4.0);
    EXPECT_EQ(lone.GetEventCount(), 1);
}

TEST_F(NodeTreeTest, AdaptiveChoiceScalesByTheNormsMagnitudeAndWeighsStatistics) {
    Node& p = Root();
    Node& a = Child(p, 10.0, 0);
    Node& b = Child(p, 20.0, 0);
    // Divided by -5 the second would win.
    EXPECT_EQ(p.SelectAdaptiveChild(-5.0, true, 0.01, 0.02, 0.05, 0.0007, 0.03, 4), &a);
    // By subtree score instead of bound.
    a.SetSubtreeScore(30.0);
    // With false the subtree scores are compared: 30 for a, just set, against 20 for b, which
    // still has its bound from creation.
    EXPECT_EQ(p.SelectAdaptiveChild(1.0, false, 0, 0, 0, 0, 0, 0), &b);
    // A large size weight: the parent's size over (child's size + 1) favours the smaller subtree.
    Make(&a, 1.0);
    // The child goes first, as the parent's size builds on it: a has 1, so p gets (1 + 1) + (0 +
    // 1) = 3.
    a.UpdateSubtreeStats();
    p.UpdateSubtreeStats();
    ASSERT_EQ(p.GetSubtreeSize(), 3);
    // Scores a = 10 - w * 3 / (1 + 1), b = 20 - w * 3 / (0 + 1).
    EXPECT_EQ(p.SelectAdaptiveChild(1.0, true, 1.0, 0, 0, 0, 0, 0), &a);   // 8.5 against 17
    EXPECT_EQ(p.SelectAdaptiveChild(1.0, true, 30.0, 0, 0, 0, 0, 0), &b);  // -35 against -70
}

}  // namespace
}  // namespace tvo
