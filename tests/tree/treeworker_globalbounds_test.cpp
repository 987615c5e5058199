// Tree worker global bounds, types and implications: tightening only, permanent fixings reaching
// both logic stores, types raising the node's integrality, and bounds derived from implications.
#include <gtest/gtest.h>

#include <vector>

#include "mip/logic_testutil.h"
#include "mip/logics.h"
#include "rowcol/rowcoldata.h"
#include "support/testsupport.h"
#include "tree/treeworkerfixture.h"

namespace tvo {
namespace {

// Exercises the calls that change bounds, types and implications valid for the whole tree, on a
// worker built anew for each test. A test writes a column's starting state straight into the
// global or local arrays, calls one update method, then reads back the arrays, the logic stores
// and the arguments passed by reference. The arrays take the plain column number j, while the
// bound calls and the logic items take X(j), the column shifted by m_; mixing the two addresses
// another variable.
class TreeWorkerGlobalTest : public ::testing::Test {
protected:
    void SetUp() override {
        w_ = p_.Make();
        m_ = p_.m;
    }
    int X(int j) const { return m_ + j; }
    void SetGlobalVar(int j, char type, char key, double lo, double up) {
        RowColData& g = w_->GetGlobalVars();
        g.GetTypesRW()[j] = type;
        g.SetKeyI(j, key);
        g.SetLoI(j, lo);
        g.SetUpI(j, up);
    }
    // The type goes into the array by column number, while key and bounds go through SetLocalBnd,
    // which needs the shifted index.
    void SetLocalVar(int j, char type, char key, double lo, double up) {
        w_->GetLocalVars().GetTypesRW()[j] = type;
        w_->SetLocalBnd(X(j), key, lo, up, false, false, false, false, false);
    }

    WorkerProblem p_;
    // Declared after p_, so it is destroyed first and the worker does not outlive the problem it
    // was made from.
    std::unique_ptr<TreeWorker> w_;
    int m_ = 0;
};

TEST_F(TreeWorkerGlobalTest, GlobalBoundsOnlyTighten) {
    TreeWorker& w = *w_;
    const RowColData& g = w.GetGlobalVars();
    SetGlobalVar(0, TvoVarTypeInt, TvoBndRa, 2, 10);
    // 2.0000005 is so near to 2 that it counts as 2 instead of being rounded up to 3, so nothing
    // changes; 2.5 below does round up to 3.
    EXPECT_FALSE(w.UpdateGlobalBnd(X(0), TvoBndLo, 2.0000005, 0, true));
    EXPECT_EQ(g.GetLos()[0], 2.0);
    EXPECT_TRUE(w.UpdateGlobalBnd(X(0), TvoBndLo, 2.5, 0, true));
    EXPECT_EQ(g.GetLos()[0], 3.0);
    EXPECT_FALSE(w.UpdateGlobalBnd(X(0), TvoBndRa, 1, 11, true)) << "never looser";

    SetGlobalVar(2, TvoVarTypeCont, TvoBndRa, 1, 5);
    // An upper bound 5e-7 above the lower bound 1 closes the range: the column becomes fixed at 1,
    // and the caller's variable is set to 1.0 as well.
    double up = 1 + 5e-7;
    EXPECT_TRUE(w.UpdateGlobalUpBnd(X(2), up, false));
    EXPECT_EQ(g.GetKeys()[2], TvoBndFx);
    EXPECT_EQ(g.GetLos()[2], 1.0);
    EXPECT_EQ(g.GetUps()[2], 1.0);
    EXPECT_EQ(up, 1.0);

    const double tol = w.GetDbParam().GetElem(TvoPrmDbSimTolPrim).Get(1);
    SetGlobalVar(1, TvoVarTypeCont, TvoBndRa, 5, 9);
    double lo = 5 - tol / 2;
    EXPECT_FALSE(w.UpdateGlobalLoBnd(X(1), lo, false));
    EXPECT_EQ(lo, 5 - tol / 2) << "left as it came";
    lo = 6;
    EXPECT_TRUE(w.UpdateGlobalLoBnd(X(1), lo, false));
    EXPECT_EQ(g.GetLos()[1], 6.0);
}

TEST_F(TreeWorkerGlobalTest, AGlobalFixingRemovesABinaryFromBothStoresCovers) {
    TreeWorker& w = *w_;
    SetGlobalVar(1, TvoVarTypeBin, TvoBndRa, 0, 1);
    SetLocalVar(1, TvoVarTypeBin, TvoBndRa, 0, 1);
    for (Logics* store : {&w.GetLogics(), &w.GetLocalLogics()})
        ASSERT_TRUE(Add(w.GetTools(), store->GetCoverGraph(), {{X(0), 0}, {X(1), 0}, {X(2), 0}}, 2));
    // For a binary, 0.25 rounds down to 0 and meets the lower bound 0, so the column is fixed; in
    // both stores a cover of the other two items then takes the place of the three-item one.
    double up = 0.25;
    EXPECT_TRUE(w.UpdateGlobalUpBnd(X(1), up, false));
    EXPECT_EQ(w.GetGlobalVars().GetKeys()[1], TvoBndFx);
    EXPECT_EQ(up, 0.0);
    for (Logics* store : {&w.GetLogics(), &w.GetLocalLogics()}) {
        EXPECT_EQ(Find(w.GetTools(), store->GetCoverGraph(), {{X(0), 0}, {X(1), 0}, {X(2), 0}}), nullptr);
        EXPECT_NE(Find(w.GetTools(), store->GetCoverGraph(), {{X(0), 0}, {X(2), 0}}), nullptr);
    }
}

TEST_F(TreeWorkerGlobalTest, GlobalTypeRaisesTheLocalIntegrality) {
    TreeWorker& w = *w_;
    SetLocalVar(2, TvoVarTypeCont, TvoBndRa, 0, 1);
    // The semi-continuous type leaves the continuous local type alone; the binary type set next
    // does reach it.
    w.SetGlobalType(X(2), TvoVarTypeSemiCont);
    EXPECT_EQ(w.GetLocalVars().GetTypes()[2], TvoVarTypeCont);
    w.SetGlobalType(X(2), TvoVarTypeBin);
    EXPECT_EQ(w.GetGlobalVars().GetTypes()[2], TvoVarTypeBin);
    EXPECT_EQ(w.GetLocalVars().GetTypes()[2], TvoVarTypeBin);
}

TEST_F(TreeWorkerGlobalTest, ProbingLeavesGlobalDataUntouched) {
    TreeWorker& w = *w_;
    // A copy, because GetGlobalVars hands out the live data; the reference named after must show
    // later writes.
    const RowColData before = w.GetGlobalVars();
    w.SetInDive(true);
    double v = 1;
    int var = 2;
    char type = TvoVarTypeBin, key = TvoBndFx;
    double lo = 1, up = 1;
    // During a dive these calls return true although nothing is written, so the return value alone
    // does not prove a global change.
    EXPECT_TRUE(w.UpdateGlobalBnd(X(2), TvoBndFx, 1, 1, true));
    EXPECT_TRUE(w.UpdateGlobalUpBnd(X(2), v, true));
    EXPECT_TRUE(w.UpdateGlobalLoBnd(X(2), v, true));
    w.SetGlobalType(X(2), TvoVarTypeBin);
    w.UpdateGlobalOrgBndIdx(1, &var, &type, &key, &lo, &up, true);
    const RowColData& after = w.GetGlobalVars();
    for (int j = 0; j < w.GetNumVars(); ++j) {
        EXPECT_EQ(after.GetKeys()[j], before.GetKeys()[j]);
        EXPECT_EQ(after.GetTypes()[j], before.GetTypes()[j]);
        EXPECT_EQ(after.GetLos()[j], before.GetLos()[j]);
        EXPECT_EQ(after.GetUps()[j], before.GetUps()[j]);
    }
    w.SetInDive(false);
    // The same arguments now do write, so the dive flag alone made the difference.
    w.UpdateGlobalOrgBndIdx(1, &var, &type, &key, &lo, &up, true);
    EXPECT_EQ(after.GetKeys()[2], TvoBndFx);
    EXPECT_EQ(after.GetTypes()[2], TvoVarTypeBin);
}

TEST_F(TreeWorkerGlobalTest, ImplicationAlreadyImpliedByACliqueIsNotRecorded) {
    TreeWorker& w = *w_;
    SetGlobalVar(0, TvoVarTypeBin, TvoBndRa, 0, 1);
    SetGlobalVar(1, TvoVarTypeBin, TvoBndRa, 0, 1);
    // At most one of the two columns may be 1, so column 0 at 1 already forces column 1 to 0,
    // which is what the implication below says.
    ASSERT_TRUE(Add(w.GetTools(), w.GetLogics().GetCliqueGraph(), {{X(0), 1}, {X(1), 1}}, 1));
    bool changed = false;
    EXPECT_FALSE(w.AddImplication(X(0), 1, TvoBndUp, X(1), 0.0, &changed, false));
    EXPECT_FALSE(changed);
    EXPECT_EQ(w.GetLogics().GetNumImplications(), 0);
    EXPECT_EQ(w.GetNewLogics().GetNumImplications(), 0);
}

TEST_F(TreeWorkerGlobalTest, ImplicationsOfBothValuesGiveAGlobalBound) {
    TreeWorker& w = *w_;
    // Either value of binary j forces binary k to 1: k is 1 in the whole tree and at the node.
    SetGlobalVar(2, TvoVarTypeBin, TvoBndRa, 0, 1);
    SetGlobalVar(0, TvoVarTypeBin, TvoBndRa, 0, 1);
    SetLocalVar(0, TvoVarTypeBin, TvoBndRa, 0, 1);
    bool changed = false;
    // One value of column 2 alone proves nothing for the whole tree, so this implication is only
    // stored.
    EXPECT_TRUE(w.AddImplication(X(2), 1, TvoBndLo, X(0), 1.0, &changed, false));
    EXPECT_FALSE(changed);
    EXPECT_EQ(w.GetNewLogics().GetNumImplications(), w.GetLogics().GetNumImplications());
    EXPECT_GT(w.GetLogics().GetNumImplications(), 0);
    // With 0 covered too, column 0 is at least 1 in either case; its upper bound is 1, so it
    // becomes fixed.
    EXPECT_TRUE(w.AddImplication(X(2), 0, TvoBndLo, X(0), 1.0, &changed, false));
    EXPECT_TRUE(changed);
    EXPECT_EQ(w.GetGlobalVars().GetLos()[0], 1.0);
    EXPECT_EQ(w.GetGlobalVars().GetKeys()[0], TvoBndFx);
    EXPECT_EQ(w.GetLocalVars().GetLos()[0], 1.0);
    // The implying item must be binary in the whole tree.
    EXPECT_EQ(test::ExcCodeOf([&] { w.AddImplication(X(1), 0, TvoBndLo, X(0), 1.0, nullptr, false); }),
              TvoRetPosBug);
}

}  // namespace
}  // namespace tvo
