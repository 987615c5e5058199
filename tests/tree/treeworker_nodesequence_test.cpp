// Tree worker node sequence: entry and callbacks, the outcomes of a node, and the node LP bound
// after the root's cut rounds on small binary programs.
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <vector>

#include "branchselect/branchlog.h"
#include "support/testsupport.h"
#include "tree/node.h"
#include "tree/treeworkerfixture.h"

namespace tvo {
namespace {

using Peer = TreeWorkerTestPeer;

// Records every where code; returns stopAt's answer (1) at the stopAt-th call of where stopWhere.
struct CallbackScript {
    std::vector<int> wheres;
    int stopWhere = -1;
    int stopAt = 1;
    int seen = 0;
    static int Call(TvoWhere where, void*, void* user) {
        auto* self = static_cast<CallbackScript*>(user);
        self->wheres.push_back(where);
        if (where == self->stopWhere && ++self->seen == self->stopAt) return 1;
        return 0;
    }
    std::vector<int> NodeLevel() const {
        std::vector<int> out;
        for (int x : wheres)
            if (x == TvoWhereOptMipNodeOptStart || x == TvoWhereOptMipRootSolveStart || x == TvoWhereOptMipNodeOptEnd ||
                x == TvoWhereOptMipBetterIntSolFound || x == TvoWhereOptMipLog)
                out.push_back(x);
        return out;
    }
    int Count(int where) const {
        int k = 0;
        for (int x : wheres) k += x == where ? 1 : 0;
        return k;
    }
};

struct NodeSequenceFixture : public ::testing::Test {
    WorkerProblem p;
    CallbackScript script;
    std::unique_ptr<TreeWorker> w;
    Node root{p.tools, 0, TvoNodeTypeProcess, nullptr, -DBL_MAX, false};

    ~NodeSequenceFixture() override {
        if (w) w->SetNode(nullptr);
    }
    void Make(bool withCallback = true) {
        w = withCallback ? p.Make(nullptr, &CallbackScript::Call, &script) : p.Make();
        w->SetNode(&root);
        // No incumbent and no cutoff yet.
        w->StatSetDb(TreeWorkerStatItemDbIncumbent, DBL_MAX);
        w->StatSetDb(TreeWorkerStatItemDbCutOffUser, DBL_MAX);
    }
};

TEST_F(NodeSequenceFixture, StopAtTheNodeStartEndsAtOnce) {
    script.stopWhere = TvoWhereOptMipNodeOptStart;
    Make();
    EXPECT_EQ(w->BasisSelection(), BasisSelectRetUserTerm);
    // Neither the node LP nor the end callback ran.
    EXPECT_EQ(script.wheres, std::vector<int>{TvoWhereOptMipNodeOptStart});
    EXPECT_EQ(w->StatGetInt(TreeWorkerStatItemIntNodesSolvedLpDelta, false), 0);
    EXPECT_EQ(w->GetLastResult(), BasisSelectRetUserTerm);
    EXPECT_FALSE(Peer::Busy(*w));
}

TEST_F(NodeSequenceFixture, AWorkerInADiveRefusesTheNode) {
    Make();
    w->SetInDive(true);
    EXPECT_EQ(test::ExcCodeOf([&] { w->BasisSelection(); }, 0), TvoRetPosBug);
    EXPECT_FALSE(Peer::Busy(*w));
    w->SetInDive(false);
}

// min x0 + 2 x1 + 3 x2 with x1 + x2 >= 1: the LP optimum x1 = 1 is integral.
TEST_F(NodeSequenceFixture, IntegralRootLpGoesToThePoolWithTheCallbacksInOrder) {
    Make();
    EXPECT_EQ(w->BasisSelection(), BasisSelectRetIntegral);
    ASSERT_GT(w->GetSolutionPool().GetSize(), 0);
    EXPECT_NEAR(w->GetSolutionPool().GetObj(0), 2.0, 1e-9);
    // Node start, the first LP start of the root, its end, the better solution, and the node end
    // (the simplex's own callbacks in between left out).
    EXPECT_EQ(script.NodeLevel(),
              (std::vector<int>{TvoWhereOptMipNodeOptStart, TvoWhereOptMipRootSolveStart, TvoWhereOptMipNodeOptEnd,
                                TvoWhereOptMipBetterIntSolFound, TvoWhereOptMipNodeOptEnd}));
    EXPECT_EQ(w->StatGetInt(TreeWorkerStatItemIntNodesSolvedLpDelta, false), 1);
    EXPECT_FALSE(Peer::Busy(*w));
}

TEST_F(NodeSequenceFixture, UserStopInTheNodeLpIsNoCutOff) {
    script.stopWhere = TvoWhereOptMipNodeOptEnd;
    Make();
    EXPECT_EQ(w->BasisSelection(), BasisSelectRetUserTerm);
    EXPECT_EQ(w->GetSolutionPool().GetSize(), 0);
    EXPECT_EQ(w->StatGetInt(TreeWorkerStatItemIntNodesSolvedLpDelta, false), 1);
}

TEST_F(NodeSequenceFixture, BranchingBoundAgainstTheGlobalBoundIsInfeasibleWithoutAnLp) {
    Make(false);
    const int x0 = p.m + 0;
    Node child{p.tools, 1, TvoNodeTypeProcess, &root, 0.0, false};
    child.SetBranchInfo(x0, 2.5, TvoBndRa, 0, 10, TvoBndRa, 3, 10);
    w->GetGlobalVars().GetUpsRW()[0] = 2.0;
    w->SetNode(&child);
    EXPECT_EQ(w->BasisSelection(), BasisSelectRetInfeasible);
    EXPECT_EQ(w->StatGetInt(TreeWorkerStatItemIntNodesSolvedLpDelta, false), 0);
    long long count = 0;
    double limitRate = 0.0, infeasibleRate = 0.0, cutOffRate = 0.0, iterations = 0.0;
    w->GetBranchLogDiff().GetBranchLogUpI(x0, &count, &limitRate, &infeasibleRate, &cutOffRate, &iterations, 0);
    // One record of the node's own outcome and one of the finishing step, both infeasible.
    EXPECT_EQ(count, 2);
    EXPECT_GT(infeasibleRate, 0.0);
    w->SetNode(&root);
    child.RemoveFromParent(true);
}

}  // namespace
}  // namespace tvo
