// Node storage, directly and through the node: branching change or branch list, the lazily created
// node difference, the cut forwarders, and the memory they give back.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "memmanager/memalloc.h"
#include "memmanager/memman.h"
#include "support/testsupport.h"
#include "tools/tools.h"
#include "tree/node.h"
#include "tree/nodediff.h"
#include "tree/nodestorage.h"

namespace tvo {
namespace {

// Checks what a Node stores about its branching, its node difference and its cuts, and that failed
// calls leave it usable. A node starts without storage; the first write creates it, and the
// difference is created inside it on demand. A single branching change and a branch list exclude
// each other, and reading what is not there throws TvoRetPosBug. The tests share only this Tools
// holder, which must outlive the nodes built on it, and the last two use its counted memory to
// provoke failures and to look for leaks.
struct StorageTools {
    StorageTools() : tools(nullptr) { tools.GetMem()->SetSize(4, 6, 10); }
    Tools tools;
};

TEST(NodeStorageAccess, FreshNodeHasNoStorageAndEveryGetterFails) {
    StorageTools t;
    Node n(t.tools, 0, TvoNodeTypeLeaf, nullptr, DBL_MAX, true);
    // HasNodeStorage() and HasNodeDiff() may be asked of a bare node. HasBranchList() may not: it
    // throws without storage, as the getters do.
    EXPECT_FALSE(n.HasNodeStorage());
    EXPECT_FALSE(n.HasNodeDiff());
    EXPECT_EQ(n.GetNodeStorage(), nullptr);
    char k;
    double d;
    int cnt;
    const int* ip;
    const char* cp;
    const double* dp;
    EXPECT_EQ(test::ExcCodeOf([&] { n.GetBranchVar(); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { n.GetBranchVarX(); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { n.GetBranchInfo(k, d, d, k, d, d); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { n.HasBranchList(); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { n.GetBranchList(cnt, &ip, &dp, &cp, &dp, &dp, &cp, &dp, &dp); }),
              TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { n.GetNodeDiff(); }), TvoRetPosBug);
    // A compression without a difference creates nothing.
    n.CompressNodeDiff(4, 6);
    EXPECT_FALSE(n.HasNodeStorage());
}

TEST(NodeStorageAccess, DifferenceOnlyStorageReadsAsUnbranched) {
    StorageTools t;
    Node n(t.tools, 0, TvoNodeTypeLeaf, nullptr, DBL_MAX, true);
    // Creating the difference also creates the storage around it, and the branching part then
    // holds its defaults: variable -1, free keys and zero bounds.
    n.CreateNodeDiff(4, 6);
    ASSERT_TRUE(n.HasNodeDiff());
    EXPECT_EQ(n.GetBranchVar(), -1);
    EXPECT_FALSE(n.HasBranchList());
    char oldKey = 0, newKey = 0;
    // Seeded with values other than the expected ones, so a getter that leaves an output untouched
    // is noticed.
    double oldLo = 9, oldUp = 9, newLo = 9, newUp = 9;
    n.GetBranchInfo(oldKey, oldLo, oldUp, newKey, newLo, newUp);
    EXPECT_EQ(oldKey, TvoBndFr);
    EXPECT_EQ(newKey, TvoBndFr);
    EXPECT_EQ(oldLo, 0.0);
    EXPECT_EQ(oldUp, 0.0);
    EXPECT_EQ(newLo, 0.0);
    EXPECT_EQ(newUp, 0.0);
    NodeDiff* first = &n.GetNodeDiff();
    // A second call keeps the existing difference and ignores the new sizes, so the dimensions
    // checked below stay 4 and 6.
    n.CreateNodeDiff(1, 2);
    EXPECT_EQ(&n.GetNodeDiff(), first);
    EXPECT_EQ(first->GetSolDiff().GetNumCons(), 4);
    EXPECT_EQ(first->GetSolDiff().GetNumVars(), 6);
}

TEST(NodeStorageAccess, FullBranchInfoRoundTripsWithoutList) {
    StorageTools t;
    Node n(t.tools, 0, TvoNodeTypeLeaf, nullptr, DBL_MAX, true);
    n.SetBranchInfo(5, 2.5, TvoBndRa, -1.0, 4.0, TvoBndUp, -1.0, 2.0);
    EXPECT_EQ(n.GetBranchVar(), 5);
    EXPECT_EQ(n.GetBranchVarX(), 2.5);
    char oldKey, newKey;
    double oldLo, oldUp, newLo, newUp;
    n.GetBranchInfo(oldKey, oldLo, oldUp, newKey, newLo, newUp);
    EXPECT_EQ(oldKey, TvoBndRa);
    EXPECT_EQ(oldLo, -1.0);
    EXPECT_EQ(oldUp, 4.0);
    EXPECT_EQ(newKey, TvoBndUp);
    EXPECT_EQ(newLo, -1.0);
    EXPECT_EQ(newUp, 2.0);
    EXPECT_FALSE(n.HasBranchList());
    int cnt;
    const int* ip;
    const char* cp;
    const double* dp;
    // A stored single change does not read as a list of length one; the list getter refuses it.
    EXPECT_EQ(test::ExcCodeOf([&] { n.GetBranchList(cnt, &ip, &dp, &cp, &dp, &dp, &cp, &dp, &dp); }),
              TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { n.GetNodeDiff(); }), TvoRetPosBug);
}

TEST(NodeStorageAccess, EveryBranchInfoWriteReplacesTheBranchingVariable) {
    // The node answers the branching variable and value from its own copies: each writer must
    // renew them, or a node would report the first change it was given.
    StorageTools t;
    Node n(t.tools, 0, TvoNodeTypeLeaf, nullptr, DBL_MAX, true);
    n.SetBranchInfo(3, 0.5);
    n.SetBranchInfo(8, 4.75, TvoBndRa, 0.0, 9.0, TvoBndLo, 5.0, 9.0);
    EXPECT_EQ(n.GetBranchVar(), 8);
    EXPECT_EQ(n.GetBranchVarX(), 4.75);
    // The short form must replace the variable and value left by the full form as well.
    n.SetBranchInfo(2, 1.5);
    EXPECT_EQ(n.GetBranchVar(), 2);
    EXPECT_EQ(n.GetBranchVarX(), 1.5);
    // The storage is asked directly too, because the node's copies and the stored values have to
    // agree.
    EXPECT_EQ(n.GetNodeStorage()->GetBranchVar(), 2);
    EXPECT_EQ(n.GetNodeStorage()->GetBranchVarX(), 1.5);
}

TEST(NodeStorageAccess, BranchListIsACopyAndExcludesSingleValues) {
    StorageTools t;
    Node n(t.tools, 0, TvoNodeTypeLeaf, nullptr, DBL_MAX, true);
    std::vector<int> idx = {4, 7, 9};
    // The arrays share no values, so two of them swapped on the way in or out would be noticed.
    std::vector<double> x = {0.5, 1.5, 2.5}, oLo = {0, 1, 2}, oUp = {3, 4, 5}, nLo = {6, 7, 8},
                        nUp = {9, 10, 11};
    std::vector<char> oKey = {TvoBndRa, TvoBndLo, TvoBndUp}, nKey = {TvoBndFx, TvoBndRa, TvoBndLo};
    // A short branching change may come before the list. Its value 1.25 differs from the 1.5 the
    // list holds for the same variable 7, which shows later which of the two GetBranchVarX()
    // returns.
    n.SetBranchInfo(7, 1.25);
    n.SetBranchList(3, idx.data(), x.data(), oKey.data(), oLo.data(), oUp.data(), nKey.data(), nLo.data(),
                    nUp.data());
    // Overwriting the sources proves that the list was copied: a node holding the caller's
    // pointers would now return -99 and -1.
    for (auto* v : {&x, &oLo, &oUp, &nLo, &nUp}) v->assign(3, -99.0);
    idx.assign(3, -1);
    oKey.assign(3, 0);
    nKey.assign(3, 0);

    ASSERT_TRUE(n.HasBranchList());
    int cnt = 0;
    const int* gIdx;
    const double *gX, *gOLo, *gOUp, *gNLo, *gNUp;
    const char *gOKey, *gNKey;
    n.GetBranchList(cnt, &gIdx, &gX, &gOKey, &gOLo, &gOUp, &gNKey, &gNLo, &gNUp);
    ASSERT_EQ(cnt, 3);
    EXPECT_EQ(std::vector<int>(gIdx, gIdx + 3), (std::vector<int>{4, 7, 9}));
    EXPECT_EQ(std::vector<double>(gX, gX + 3), (std::vector<double>{0.5, 1.5, 2.5}));
    EXPECT_EQ(std::vector<char>(gOKey, gOKey + 3), (std::vector<char>{TvoBndRa, TvoBndLo, TvoBndUp}));
    EXPECT_EQ(std::vector<double>(gOLo, gOLo + 3), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(std::vector<double>(gOUp, gOUp + 3), (std::vector<double>{3, 4, 5}));
    EXPECT_EQ(std::vector<char>(gNKey, gNKey + 3), (std::vector<char>{TvoBndFx, TvoBndRa, TvoBndLo}));
    EXPECT_EQ(std::vector<double>(gNLo, gNLo + 3), (std::vector<double>{6, 7, 8}));
    EXPECT_EQ(std::vector<double>(gNUp, gNUp + 3), (std::vector<double>{9, 10, 11}));
    EXPECT_EQ(n.GetBranchVar(), 7);
    EXPECT_EQ(n.GetBranchVarX(), 1.25);

    char k;
    double d;
    // Once a list is stored, reading or writing a single change is refused, in the short form as
    // well as the full one.
    EXPECT_EQ(test::ExcCodeOf([&] { n.GetBranchInfo(k, d, d, k, d, d); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { n.SetBranchInfo(1, 0.0); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { n.SetBranchInfo(1, 0.0, TvoBndFr, 0, 0, TvoBndFr, 0, 0); }),
              TvoRetPosBug);
    const int one = 1;
    const double z = 0;
    const char fr = TvoBndFr;
    // A list cannot be replaced by another. The reads after this confirm that the refused calls
    // left the three entries and the branching variable as they were.
    EXPECT_EQ(test::ExcCodeOf([&] { n.SetBranchList(1, &one, &z, &fr, &z, &z, &fr, &z, &z); }), TvoRetPosBug);
    n.GetBranchList(cnt, &gIdx, &gX, &gOKey, &gOLo, &gOUp, &gNKey, &gNLo, &gNUp);
    EXPECT_EQ(cnt, 3);
    EXPECT_EQ(gIdx[2], 9);
    EXPECT_EQ(n.GetBranchVar(), 7);
}

TEST(NodeStorageAccess, EmptyListIsAStoredListAndNegativeCountIsRefused) {
    StorageTools t;
    Node n(t.tools, 0, TvoNodeTypeLeaf, nullptr, DBL_MAX, true);
    EXPECT_EQ(test::ExcCodeOf([&] {
                  n.SetBranchList(-1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
              }),
              TvoRetPosBug);
    // HasBranchList() would throw on a node without storage, so this also shows that the refused
    // call left a storage behind, though no list.
    EXPECT_FALSE(n.HasBranchList());
    // Null arrays are accepted when the count is 0. The empty list still counts as a list, so
    // single-change reads are refused afterwards.
    n.SetBranchList(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(n.HasBranchList());
    int cnt = -1;
    const int* ip;
    const char* cp;
    const double* dp;
    n.GetBranchList(cnt, &ip, &dp, &cp, &dp, &dp, &cp, &dp, &dp);
    EXPECT_EQ(cnt, 0);
    char k;
    double d;
    EXPECT_EQ(test::ExcCodeOf([&] { n.GetBranchInfo(k, d, d, k, d, d); }), TvoRetPosBug);
    // The storage alone refuses a list read without a list.
    NodeStorage s(&t.tools);
    // This getter takes references, while the one on the node takes pointers to the output
    // pointers.
    EXPECT_EQ(test::ExcCodeOf([&] { s.GetBranchList(cnt, ip, dp, cp, dp, dp, cp, dp, dp); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { s.GetNodeDiff(); }), TvoRetPosBug);
    EXPECT_FALSE(s.HasNodeDiff());
}

TEST(NodeStorageAccess, CutForwardersCreateStorageAndDifference) {
    StorageTools t;
    const int ind[] = {0, 2};
    const double val[] = {1.0, -2.0};
    for (TreeWorkerCutMethodValid valid : {TreeWorkerCutMethodValidGlobalUser, TreeWorkerCutMethodValid(4)}) {
        Node n(t.tools, 3, TvoNodeTypeLeaf, nullptr, DBL_MAX, true);
        // A cut with either of these validities is not stored: the call returns false and makes no
        // pool. The difference is created all the same, so its presence does not mean that a cut
        // was taken.
        EXPECT_FALSE(n.AddCut(4, 6, valid, CutMethodMir, 77, -1e30, 1.0, TvoBndUp, 2, ind, val));
        ASSERT_TRUE(n.HasNodeDiff());
        EXPECT_FALSE(n.GetNodeDiff().HasCutPool());
        EXPECT_FALSE(n.GetNodeDiff().HasCutPoolUser());
    }
    Node n(t.tools, 3, TvoNodeTypeLeaf, nullptr, DBL_MAX, true);
    EXPECT_TRUE(n.AddCut(4, 6, TreeWorkerCutMethodValidLocalUser, CutMethodMir, 77, -1e30, 1.0, TvoBndUp, 2,
                         ind, val));
    NodeDiff& diff = n.GetNodeDiff();
    // The user cut went to the user pool alone; the other pool was never created, and asking for
    // it throws.
    EXPECT_EQ(test::ExcCodeOf([&] { diff.GetCutPool(); }), TvoRetPosBug);
    CutPool& user = diff.GetCutPoolUser();
    // The pool is set up without scaling, duplicate checks or merging. The cut keeps the id 77 it
    // was given.
    EXPECT_FALSE(user.GetScaleCuts());
    EXPECT_FALSE(user.GetCheckDupCuts());
    EXPECT_FALSE(user.GetMergeCuts());
    ASSERT_EQ(user.GetNumCuts(), 1);
    EXPECT_EQ(user.GetCutId(0), 77u);

    Node m(t.tools, 4, TvoNodeTypeLeaf, nullptr, DBL_MAX, true);
    // Activation records need a difference but no cut pool, as the last check of this test
    // confirms.
    m.AddCutInActivate(4, 6, 0, 12);
    ASSERT_TRUE(m.HasNodeDiff());
    m.AddCutActivate(4, 6, 0, 13);
    m.AddCutOrder(4, 6, 1, 12, 13);
    const auto& acts = m.GetNodeDiff().GetCutActivateVec();
    ASSERT_EQ(acts.size(), 2u);
    // Both kinds share one vector in call order, with -1 marking a deactivation and 1 an
    // activation.
    EXPECT_EQ(acts[0], CutActivateElement(-1, 12));
    EXPECT_EQ(acts[1], CutActivateElement(1, 13));
    EXPECT_EQ(m.GetNodeDiff().GetCutOrderVec().size(), 1u);
    EXPECT_EQ(test::ExcCodeOf([&] { m.GetNodeDiff().GetCutPool(); }), TvoRetPosBug);
}

// Out of memory: the failed allocation leaves the node as it was; a storage made before stays.
TEST(NodeStorageAccess, AllocationFailureLeavesTheFieldAsItWas) {
    StorageTools t;
    Node n(t.tools, 0, TvoNodeTypeLeaf, nullptr, DBL_MAX, true);
    // Armed only after the node exists, so the count starts with the allocations of
    // CreateNodeDiff(). The storage is allocated first and the difference second, and an argument
    // of 0 switches the failure off again.
    FailCountedAllocation(1);
    EXPECT_EQ(test::ExcCodeOf([&] { n.CreateNodeDiff(4, 6); }), TvoRetSpace);
    FailCountedAllocation(0);
    EXPECT_FALSE(n.HasNodeStorage());
    // Failing the second allocation leaves an empty storage in place. The later call without a
    // failure must then add the difference to it.
    FailCountedAllocation(2);
    EXPECT_EQ(test::ExcCodeOf([&] { n.CreateNodeDiff(4, 6); }), TvoRetSpace);
    FailCountedAllocation(0);
    EXPECT_TRUE(n.HasNodeStorage());
    EXPECT_FALSE(n.HasNodeDiff());
    n.CreateNodeDiff(4, 6);
    EXPECT_TRUE(n.HasNodeDiff());
}

// A full difference with both node cut pools goes back completely with its node.
TEST(NodeStorageAccess, DestroyingTheNodeReturnsEveryCountedClass) {
    StorageTools t;
    const MemStats& stats = t.tools.GetMem()->GetMemAlloc().GetStats();
    const MemStatTypes classes[] = {MemStatMipTree,
                                    MemStatMipTreeNode,
                                    MemStatMipTreeNodeDiff,
                                    MemStatMipTreeNodeDiffBound,
                                    MemStatMipTreeNodeDiffSol,
                                    MemStatMipTreeNodeDiffWei,
                                    MemStatMipCuts};
    std::vector<int64_t> before;
    // The baseline is taken after the tools are set up, so their own memory does not enter the
    // comparison.
    for (MemStatTypes c : classes) before.push_back(stats.GetCurBytes(c));

    // Created through Node::Create() rather than on the stack, so that the node itself is counted
    // under MemStatMipTreeNode. Node::Free() below names the same class.
    Node* n = Node::Create(t.tools, MemStatMipTreeNode, 9, TvoNodeTypeLeaf, nullptr, DBL_MAX, true);
    const int ind[] = {1};
    const double val[] = {1.0};
    ASSERT_TRUE(
        n->AddCut(4, 6, TreeWorkerCutMethodValidLocal, CutMethodGomory, 5, 0, 1, TvoBndRa, 1, ind, val));
    // The validities differ so that both cut pools come into being.
    ASSERT_TRUE(
        n->AddCut(4, 6, TreeWorkerCutMethodValidLocalUser, CutMethodUser, 6, 0, 1, TvoBndRa, 1, ind, val));
    n->AddCutActivate(4, 6, 2, 5);
    n->AddCutOrder(4, 6, 0, 0, 5);
    NodeDiff& d = n->GetNodeDiff();
    // Fills the bound, type, status and weight records, with row and column indices repeating for
    // the bounds (rows 0, 1, 2, 0, 1), so that the classes listed above hold memory.
    for (int i = 0; i < 5; ++i) {
        d.AddChangesBndCons(i % 3, TvoBndRa, TvoBndUp, 0, 0, 1, 0.5, 0.2);
        d.AddChangesBndVars(i % 2, TvoBndRa, TvoBndFx, 0, 1, 1, 1, 0.7);
        d.AddChangesTypeVars(i, TvoVarTypeInt, TvoVarTypeBin);
        d.AddChangesTypeCons(i, TvoVarTypeCont, TvoVarTypeCont);
        d.AddChangesStatKey(i, TvoStaBa, TvoStaLo);
        d.AddWeights(i, 0.25);
    }
    n->CompressNodeDiff(4, 6);
    // Without this check the final comparison could pass for a class that never allocated
    // anything.
    for (size_t c = 0; c < before.size(); ++c)
        EXPECT_GT(stats.GetCurBytes(classes[c]), before[c]) << classes[c];

    Node::Free(n, MemStatMipTreeNode);
    // Exact equality with the baseline is required, class by class, so memory returned under a
    // wrong class would fail here too.
    for (size_t c = 0; c < before.size(); ++c)
        EXPECT_EQ(stats.GetCurBytes(classes[c]), before[c]) << classes[c];
}

}  // namespace
}  // namespace tvo
