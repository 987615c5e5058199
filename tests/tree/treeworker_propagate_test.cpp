// Tree worker propagation at a node: domain propagation into the node's bounds and its switch, and
// the covers that local fixings made tight.
#include <gtest/gtest.h>

#include <climits>

#include "mip/domainpropagation.h"
#include "mip/logic_testutil.h"
#include "mip/logics.h"
#include "rowcol/rowcoldata.h"
#include "support/testsupport.h"
#include "tree/node.h"
#include "tree/treeworkerfixture.h"

namespace tvo {
namespace {

// The fixture problem with every column binary: x0 + x1 <= 4 and the other rows do not bind.
struct BinaryWorkerProblem : public WorkerProblem {
    BinaryWorkerProblem() {
        for (int j = 0; j < n; ++j) {
            vars.GetTypesRW()[j] = TvoVarTypeBin;
            vars.SetUpI(j, 1.0);
        }
    }
};

TEST(TreeWorkerPropagateTest, DomainPropagationTightensTheNodeBounds) {
    WorkerProblem p;
    auto w = p.Make();
    int c1 = 0, c2 = 0, c3 = 0, c4 = 0;
    // x0 + x1 <= 4 with both at least 0: both at most 4.
    EXPECT_EQ(w->DoDomainPropagation(c1, c2, c3, c4, 0, false), DomainPropRetReduced);
    EXPECT_EQ(w->GetLocalVars().GetUps()[0], 4.0);
    EXPECT_EQ(w->GetLocalVars().GetUps()[1], 4.0);
    EXPECT_EQ(w->GetLpVars().GetUps()[0], 4.0);
}

TEST(TreeWorkerPropagateTest, DomainPropagationOnTheNodeLpReachesTheNodeBounds) {
    WorkerProblem p;
    auto w = p.Make();
    int c1 = 0, c2 = 0, c3 = 0, c4 = 0;
    EXPECT_EQ(w->DoDomainPropagation(c1, c2, c3, c4, 0, true), DomainPropRetReduced);
    EXPECT_EQ(w->GetLocalVars().GetUps()[0], 4.0);
    EXPECT_EQ(w->GetLocalVars().GetUps()[1], 4.0);
    // Node-LP matrices that do not match the node LP's sizes are an internal error.
    TreeWorkerTestPeer::Compress(*w, 2, {0, 1, 2}, 0.0);
    EXPECT_EQ(test::ExcCodeOf([&] { w->DoDomainPropagation(c1, c2, c3, c4, 0, true); }), TvoRetPosBug);
}

TEST(TreeWorkerPropagateTest, DomainPropagationSwitchedOffTouchesNothing) {
    WorkerProblem p;
    p.intParams.GetElem(TvoPrmIntMipLocalNodePresolve).Get(1) = 4;
    auto w = p.Make();
    w->GetDomainPropagation().SetWorkLimit(1234);
    int c1 = 7, c2 = 7, c3 = 7, c4 = 7;
    EXPECT_EQ(w->DoDomainPropagation(c1, c2, c3, c4, 99, false), DomainPropRetNone);
    EXPECT_EQ(c1 + c2 + c3 + c4, 28);
    EXPECT_EQ(w->GetDomainPropagation().GetWorkLimit(), 1234);
    EXPECT_EQ(w->GetLocalVars().GetUps()[0], 10.0);
}

TEST(TreeWorkerPropagateTest, ATightCoverFixesItsLastFreeMember) {
    BinaryWorkerProblem p;
    auto w = p.Make();
    const int m = p.m;
    CoverGraph& g = w->GetLocalLogics().GetCoverGraph();
    ASSERT_TRUE(Add(w->GetTools(), g, {{m + 0, 0}, {m + 1, 0}, {m + 2, 0}}, 1));
    // Literal x0 at 0, literal x1 at 1: the one zero the cover allows is used up.
    w->SetLocalBnd(m + 0, TvoBndFx, 0, 0, false, true, true, false, true);
    w->SetLocalBnd(m + 1, TvoBndFx, 1, 1, false, true, true, false, true);
    ASSERT_FALSE(g.GetTightCovers().empty());
    int fixed = 0;
    EXPECT_EQ(w->DoCoverPropagation(fixed, LLONG_MAX), DomainPropRetReduced);
    EXPECT_EQ(fixed, 1);
    EXPECT_EQ(w->GetLocalVars().GetKeys()[2], TvoBndFx);
    EXPECT_EQ(w->GetLocalVars().GetLos()[2], 1.0);
    EXPECT_TRUE(g.GetTightCovers().empty());
    EXPECT_TRUE(g.GetViolatedCovers().empty());
}

TEST(TreeWorkerPropagateTest, ACoverWithARowMemberIsDroppedUnfixed) {
    BinaryWorkerProblem p;
    auto w = p.Make();
    const int m = p.m;
    CoverGraph& g = w->GetLogics().GetCoverGraph();
    ASSERT_TRUE(Add(w->GetTools(), g, {{0, 0}, {m + 0, 0}, {m + 1, 0}}, 1, -1, 1, 0));
    ASSERT_EQ(g.GetTightCovers().size(), 1u);
    int fixed = 0;
    EXPECT_EQ(w->DoCoverPropagation(fixed, LLONG_MAX), DomainPropRetNone);
    EXPECT_EQ(fixed, 0);
    EXPECT_TRUE(g.GetTightCovers().empty());
    for (int j = 0; j < p.n; ++j) EXPECT_NE(w->GetLocalVars().GetKeys()[j], TvoBndFx);
}

TEST(TreeWorkerPropagateTest, AViolatedCoverIsInfeasible) {
    BinaryWorkerProblem p;
    auto w = p.Make();
    const int m = p.m;
    CoverGraph& g = w->GetLocalLogics().GetCoverGraph();
    ASSERT_TRUE(Add(w->GetTools(), g, {{m + 0, 0}, {m + 1, 0}, {m + 2, 0}}, 1));
    w->SetLocalBnd(m + 0, TvoBndFx, 0, 0, false, false, false, false, true);
    w->SetLocalBnd(m + 1, TvoBndFx, 0, 0, false, false, false, false, true);
    int fixed = 0;
    EXPECT_EQ(w->DoCoverPropagation(fixed, LLONG_MAX), DomainPropRetPrimalInfeasible);
    EXPECT_EQ(fixed, 0);
}

// At the root the worker keeps every row within its global sides, so a side the propagation drops
// as redundant (x0 - x2 <= 5 once x0 <= 4) stays in the worker's data. The propagation must follow
// what the worker stored: otherwise its row keys and column dual sums part from the worker's, and
// a later dual fixing reads a lock that is no longer counted.
TEST(TreeWorkerPropagateTest, AtTheRootThePropagationKeepsTheSidesTheWorkerKeeps) {
    WorkerProblem p;
    auto w = p.Make();
    Node root{p.tools, 0, 0, nullptr, 0.0, false};
    w->SetNode(&root);
    int c1 = 0, c2 = 0, c3 = 0, c4 = 0;
    EXPECT_EQ(w->DoDomainPropagation(c1, c2, c3, c4, 0, false), DomainPropRetReduced);
    EXPECT_EQ(w->GetLocalCons().GetKeys()[2], TvoBndRa);
    DomainPropagation& dp = w->GetDomainPropagation();
    for (int i = 0; i < p.m; ++i)
        EXPECT_EQ(dp.GetConsData().GetKeys()[i], w->GetLocalCons().GetKeys()[i]) << i;
    EXPECT_EQ(test::ExcCodeOf([&] { dp.Debug(true); }, 0), 0);
    // A second pass starts from the worker's data and leaves the sums as a fresh count has them.
    EXPECT_NE(w->DoDomainPropagation(c1, c2, c3, c4, 0, false), DomainPropRetCutOff);
    EXPECT_EQ(test::ExcCodeOf([&] { dp.Debug(true); }, 0), 0);
    w->SetNode(nullptr);
}

}  // namespace
}  // namespace tvo
