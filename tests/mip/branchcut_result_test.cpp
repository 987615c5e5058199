// Applying a worker's result: the driver's reaction to each node outcome, put-back nodes,
// solutions at and below the incumbent, and the integral root LP solution.
#include <gtest/gtest.h>

#include "mip/searchfixture.h"
#include "support/testsupport.h"

namespace tvo {
namespace {

using Peer = BranchCutSearchTestPeer;

// A driver after its start-up over a program whose root branches, its worker, and nodes handed to
// the worker and processed as the loop does; the tests then apply the outcome they want.
struct ResultFixture : public ::testing::Test {
    std::unique_ptr<SearchProblem> p = KnapsackProblem(kBranchingCosts);
    BranchCut* d = nullptr;
    TreeWorker* w = nullptr;
    Node* root = nullptr;
    Peer::State s;

    // incumbent: a pooled solution of objective -2.75 before the start.
    void Make(bool incumbent = false) {
        if (incumbent) {
            ASSERT_TRUE(
                p->pool.Add(p->Point({1, 0, 0, 1}), p->cons, p->vars, 0.0, 0, 0, SolFoundGiven, false));
        }
        d = &p->MakeDriver();
        Peer::StartUp(*d, s);
        w = &p->tree->GetTreeWorker(0);
        root = &p->tree->GetRoot();
    }
    // The node is processed for real; what it found at the node is dropped.
    void Take(Node& node) {
        Peer::TakeNode(*d, s, node);
        w->MoveSerial(&node, true, true);
        w->BasisSelection();
        w->GetNodeSolPool().Clear();
    }
    bool Apply(int result) { return Peer::Apply(*d, s, *w, result); }
    // A fresh problem, state and driver for the next case of a table.
    void Remake(bool incumbent = false) {
        p = KnapsackProblem(kBranchingCosts);
        s = Peer::State();
        Make(incumbent);
    }
    // The root branched with both children at -2.5, and the down child processed.
    Node* TakenChild() {
        Node* child = Branch(-2.5, -2.5).first;
        Take(*child);
        return child;
    }
    // The root branched; its two children get these LP bounds.
    std::pair<Node*, Node*> Branch(double downBound, double upBound) {
        Take(*root);
        EXPECT_EQ(w->GetLastResult(), BasisSelectRetBranched);
        EXPECT_FALSE(Apply(BasisSelectRetBranched));
        EXPECT_EQ(root->GetNumChildren(), 2);
        Node* down = &root->GetChildListRW().front();
        Node* up = &root->GetChildListRW().back();
        p->tree->UpdateNodeLPBound(*down, downBound);
        p->tree->UpdateNodeLPBound(*up, upBound);
        return {down, up};
    }
    // Whether the node is still an open leaf of the tree (a pruned node is freed once every worker
    // has seen it go, so it is looked up by id).
    bool IsLeaf(long long id) { return p->tree->GetNodeBestSet().get<ById>().count(id) != 0; }
    long long Slot(int i) { return d->StatGetInt(static_cast<BranchCutStatItemInt>(i), false); }
    // A solution the worker found at its node, of objective -(sum of x).
    void FoundAtNode(const std::vector<double>& x, SolFound method) {
        ASSERT_TRUE(w->GetNodeSolPool().Add(p->Point(x), p->cons, p->vars, 0.0, w->GetNodeRW()->GetId(), 1,
                                            method, false));
    }
};

TEST_F(ResultFixture, BranchedWithoutRecordsLeavesAForkWithoutChildren) {
    // Integral root LP: the worker has no branching records.
    p = KnapsackProblem({-1, -1, -1, -1}, 4.0);
    Make();
    Take(*root);
    ASSERT_EQ(w->GetNumBranches(), 0);
    EXPECT_FALSE(Apply(BasisSelectRetBranched));
    EXPECT_EQ(root->GetType(), TvoNodeTypeFork);
    EXPECT_EQ(root->GetNumChildren(), 0);
    EXPECT_EQ(Slot(BranchCutStatIntNodesOpt), 1);
    EXPECT_EQ(s.outcome, TvoRetOk);
}

TEST_F(ResultFixture, BranchedRootGetsOneOpenChildPerRecord) {
    Make();
    Take(*root);
    ASSERT_EQ(w->GetLastResult(), BasisSelectRetBranched);
    const int b = w->GetNumBranches();
    EXPECT_FALSE(Apply(BasisSelectRetBranched));
    EXPECT_EQ(root->GetNumChildren(), b);
    for (const Node& child : root->GetChildList()) EXPECT_EQ(child.GetType(), TvoNodeTypeLeaf);
    EXPECT_EQ(p->tree->GetNumLeaves(), b);
    // The driver keeps the root's LP solution and bound.
    EXPECT_NEAR(d->StatGetDb(BranchCutStatDbBound), -3.875, 1e-9);
}

TEST_F(ResultFixture, NumericalTroubleOrPostponementAtTheRootEndsTheSearch) {
    for (int r : {static_cast<int>(BasisSelectRetNumerical), 12}) {
        SCOPED_TRACE(r);
        Remake();
        Take(*root);
        EXPECT_FALSE(Apply(r));
        EXPECT_EQ(s.outcome, TvoRetNumerical);
        EXPECT_TRUE(root->IsInProcess());
        EXPECT_EQ(Slot(BranchCutStatIntNodesNumerical), 0);
    }
}

TEST_F(ResultFixture, ANodeInTroubleGoesBackOnceAndEndsTheSearchTheSecondTime) {
    struct Case {
        int first;
        int second;
        char state;
    };
    const Case cases[] = {{BasisSelectRetNumerical, BasisSelectRetNumerical, TvoNodeTypeNumerical},
                          {BasisSelectRetNumerical, 12, TvoNodeTypeNumerical},
                          {12, BasisSelectRetNumerical, TvoNodeTypeDelay}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
        Remake();
        Node* child = TakenChild();
        EXPECT_FALSE(s.pushedBefore);
        EXPECT_FALSE(Apply(c.first));
        EXPECT_EQ(s.outcome, TvoRetOk);
        EXPECT_EQ(child->GetType(), c.state);
        EXPECT_EQ(Slot(BranchCutStatIntNodesNumerical), 1);
        // Back in the worker's queue.
        EXPECT_GT(w->GetQueueSize(), 0);
        Take(*child);
        EXPECT_TRUE(s.pushedBefore);
        EXPECT_FALSE(Apply(c.second));
        EXPECT_EQ(s.outcome, TvoRetNumerical);
    }
}

TEST_F(ResultFixture, NodeOutcomesCountAndPruneByTheirReason) {
    struct Case {
        int result;
        int slot;
    };
    const Case cases[] = {{BasisSelectRetCutOff, BranchCutStatIntNodesCutOff},
                          {BasisSelectRetInfeasible, BranchCutStatIntNodesInf},
                          {BasisSelectRetIntegral, BranchCutStatIntNodesOpt},
                          {BasisSelectRetStrongSolved, BranchCutStatIntNodesOpt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        Remake();
        auto children = Branch(-2.5, -2.5);
        const long long before = Slot(c.slot);
        const long long id = children.first->GetId();
        Take(*children.first);
        EXPECT_FALSE(Apply(c.result));
        EXPECT_EQ(s.outcome, TvoRetOk);
        EXPECT_FALSE(IsLeaf(id));
        EXPECT_TRUE(IsLeaf(children.second->GetId()));
        EXPECT_EQ(Slot(c.slot), before + 1);
        EXPECT_FALSE(root->IsPruned());
        EXPECT_EQ(d->StatGetDb(BranchCutStatDbBound), -2.5);
    }
}

TEST_F(ResultFixture, DualInfeasibleNodePrunesTheWholeTree) {
    Make();
    TakenChild();
    EXPECT_FALSE(Apply(BasisSelectRetUnbounded));
    EXPECT_TRUE(root->IsPruned());
    EXPECT_TRUE(s.unbounded);
    Peer::CloseDown(*d, s);
    EXPECT_EQ(p->intInfo.Item(TvoInfoIntMipSolSta).Value(), TvoSolStatIntUnBndInf);
}

TEST_F(ResultFixture, StopsInTheWorkerLeaveTheLoopWithTheirCode) {
    struct Case {
        int result;
        int outcome;
    };
    const Case cases[] = {{BasisSelectRetUserTerm, TvoRetUserTerm},
                          {BasisSelectRetIterLimit, TvoRetSimIterLimit},
                          {BasisSelectRetTimeLimit, TvoRetTimeLimit}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        Remake();
        Node* child = TakenChild();
        EXPECT_TRUE(Apply(c.result));
        EXPECT_EQ(s.outcome, c.outcome);
        EXPECT_TRUE(child->IsInProcess());
    }
}

TEST_F(ResultFixture, OutcomesWithoutAFinalStateAreInternalErrors) {
    for (int r :
         {static_cast<int>(BasisSelectRetBranchFailed), static_cast<int>(BasisSelectRetPruned), 13, 99}) {
        Remake();
        TakenChild();
        EXPECT_EQ(test::ExcCodeOf([&] { Apply(r); }), TvoRetPosBug) << r;
    }
}

TEST_F(ResultFixture, TheReturnCodeNeedsTheRaisedResultFlag) {
    Make();
    EXPECT_EQ(test::ExcCodeOf([&] { d->GetReturnCode(*w); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { d->PushDelayed(nullptr); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { d->PushNumerical(nullptr); }), TvoRetPosBug);
}

TEST_F(ResultFixture, ASolutionEqualToTheIncumbentIsPooledAndCountedWithoutPruning) {
    Make(true);
    auto children = Branch(-2.75, -2.75);
    Take(*children.first);
    FoundAtNode({0, 1, 1, 0}, SolFoundDiving);
    EXPECT_FALSE(Apply(BasisSelectRetIntegral));
    EXPECT_EQ(d->StatGetDb(BranchCutStatDbIncumbent), -2.75);
    EXPECT_FALSE(children.second->IsPruned());
    EXPECT_EQ(Slot(BranchCutStatIntFoundHeuristic), 1);
    EXPECT_EQ(Slot(BranchCutStatIntFoundBranch), 0);
    EXPECT_EQ(p->pool.GetSize(), 2);
    EXPECT_FALSE(s.masterPropagation);
}

TEST_F(ResultFixture, BetterIncumbentsPruneByBoundAndOnlyClearImprovementsFixAtTheRoot) {
    struct Case {
        double improvement;
        bool rootFixing;
    };
    // Tolerance 1e-6: the root's reduced-cost fixing reads the effective cutoff first.
    const Case cases[] = {{5e-7, false}, {1e-6, false}, {2e-6, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.improvement);
        Remake(true);
        // The node at the incumbent's value goes by bound; its sibling below stays.
        auto children = Branch(-2.75, -3.0);
        const long long id = children.first->GetId();
        Take(*children.first);
        FoundAtNode({1 + c.improvement, 0, 0, 1}, SolFoundNodeLp);
        const double sentinel = 123.0;
        Peer::Db(*d, BranchCutStatDbCutOff) = sentinel;
        const long long cutOffBefore = Slot(BranchCutStatIntNodesCutOff);
        EXPECT_FALSE(Apply(BasisSelectRetIntegral));
        EXPECT_NEAR(d->StatGetDb(BranchCutStatDbIncumbent), -2.75 - c.improvement, 1e-12);
        EXPECT_EQ(p->tree->GetUpperBound(), d->StatGetDb(BranchCutStatDbIncumbent));
        EXPECT_FALSE(IsLeaf(id));
        EXPECT_FALSE(children.second->IsPruned());
        EXPECT_EQ(Slot(BranchCutStatIntNodesCutOff), cutOffBefore + 1);
        EXPECT_EQ(Slot(BranchCutStatIntFoundBranch), 1);
        EXPECT_TRUE(s.masterPropagation);
        EXPECT_EQ(Peer::Db(*d, BranchCutStatDbCutOff) != sentinel, c.rootFixing) << c.improvement;
    }
}

TEST_F(ResultFixture, IntegralRootLpUnderAHostCutoffBecomesTheIncumbent) {
    p = KnapsackProblem();
    p->sol = p->Point({1, 1, 0, 0});
    p->SetDb(TvoPrmDbMipCutOff, -1.0);
    Make();
    EXPECT_EQ(d->StatGetDb(BranchCutStatDbCutOffUser), -1.0);
    Peer::AddIntegralRootLp(*d);
    EXPECT_EQ(Slot(BranchCutStatIntNumSol), 1);
    EXPECT_EQ(d->StatGetDb(BranchCutStatDbIncumbent), -2.0);
    EXPECT_EQ(p->tree->GetUpperBound(), -2.0);
    EXPECT_EQ(d->StatGetUpperBoundMethod(), SolFoundRootReducedCost);
    p->tree->PruneNode(*root, TvoNodeTypePruneInt);
    d->SetUpSolutionStatus(false);
    EXPECT_EQ(p->dbInfo.Item(TvoInfoDbMipBoundInt).Value(), -2.0);
    EXPECT_EQ(p->intInfo.Item(TvoInfoIntMipSolSta).Value(), TvoSolStatOpt);
}

}  // namespace
}  // namespace tvo
