// Parallel rows merged into the group's first row, and their postsolve.
#include <gtest/gtest.h>

#include <vector>

#include "presolve/presolveduplicates.h"
#include "presolvemipfixture.h"
#include "support/rowcolrecords.h"

namespace tvo {
namespace {

// Builds problems of two parallel rows over two columns, runs the duplicate-row reduction on them
// and checks the merged bounds, row keys, duals and stacked actions. Several tests then write a
// reduced solution into `sol` and call UndoAll, which must give both rows back their own bounds
// and split activity, key and dual between them. Values written to `sol` before RunDup are instead
// the starting basis or duals that the reduction itself has to carry over.
constexpr double kInfRow = 1e30;
const LpItem kUnitCol{TvoBndRa, 0, 10, 0};

// Has no gtest base, so a test can also create one as a local and get a fresh problem for each
// case of a loop.
class RowDupProblem : public MipPresolveProblem {
public:
    // Both columns are [0, 10] without cost, so the outcome depends on the rows alone. The fourth
    // value of a row item is its objective entry.
    void SetUpRows(const std::vector<LpItem>& rowItems, const Dense& a, bool mip = false) {
        SetUpMip(rowItems, {kUnitCol, kUnitCol}, a, {});
        presolve->isMip_ = mip;
        tools.GetMem()->SetSize(static_cast<unsigned long>(m), static_cast<unsigned long>(n),
                                static_cast<unsigned long>(m + n));
    }
    // The action is pushed before it runs, so a free-row action it triggers lands above it on the
    // stack and is undone first.
    PresolveRowDuplicates& RunDup() {
        auto* a = presolve->TakeAction<PresolveRowDuplicates>();
        presolve->PushAction(a);
        a->Presolve(presolve->stats_, *work);
        return *a;
    }
};

class RowDuplicatesTest : public ::testing::Test, public RowDupProblem {};

TEST_F(RowDuplicatesTest, LaterLowerBoundTightensTheKeptRow) {
    SetUpRows({{TvoBndLo, 1, kInfRow, 0}, {TvoBndLo, 2, kInfRow, 0}}, {{1, 1}, {1, 1}});
    const PresolveRowDuplicates& a = RunDup();
    ASSERT_EQ(a.numGroups, 1);
    EXPECT_EQ(a.members[0], 0);
    EXPECT_DOUBLE_EQ(a.factors[1], 1.0);
    EXPECT_EQ(cons.GetKeys()[0], TvoBndLo);
    // With factor 1 the kept row takes the tighter lower bound, max(1, 2) = 2, which makes row 1
    // redundant and lets it be freed.
    EXPECT_DOUBLE_EQ(cons.GetLos()[0], 2.0);
    EXPECT_EQ(cons.GetKeys()[1], TvoBndFr);
    ExpectRecordsFollowArrays(cons, m, "row");  // the presolved solve reads the records
    EXPECT_EQ(StackTypes(), (std::vector<int>{ActRowDuplicates, ActFreeRow}));
    EXPECT_EQ(a.removedRows, 1);
    EXPECT_EQ(presolve->actionCount_[ActRowDuplicates], 1);
    EXPECT_TRUE(presolve->IsUndecided());

    // The merged bound is active: it came from row 1, which takes the dual.
    sol.ModifyXs()[0] = 2;
    sol.ModifyKs()[0] = TvoStaLo;
    sol.ModifyDualCons()[0] = 3;
    UndoAll();
    EXPECT_EQ(cons.GetKeys()[1], TvoBndLo);
    ExpectRecordsFollowArrays(cons, m, "row");
    EXPECT_DOUBLE_EQ(cons.GetLos()[0], 1.0);
    EXPECT_DOUBLE_EQ(cons.GetLos()[1], 2.0);
    EXPECT_DOUBLE_EQ(sol.GetXs()[1], 2.0);
    // At activity 2 row 0 is strictly above its own bound 1, so it cannot be nonbasic there: it
    // turns basic with dual 0.
    EXPECT_EQ(sol.GetKs()[0], TvoStaBa);
    EXPECT_EQ(sol.GetKs()[1], TvoStaLo);
    EXPECT_DOUBLE_EQ(sol.GetDualCons()[1], 3.0);
    EXPECT_DOUBLE_EQ(sol.GetY()[1], 3.0);
    EXPECT_DOUBLE_EQ(sol.GetDualCons()[0], 0.0);
}

TEST_F(RowDuplicatesTest, ActiveBoundOfNegatedDuplicateTakesTheScaledDual) {
    // x + y >= 1 and -x - y >= -3 (factor -1): 1 <= x + y <= 3; at 3 the duplicate's bound binds.
    SetUpRows({{TvoBndLo, 1, kInfRow, 0}, {TvoBndLo, -3, kInfRow, 0}}, {{1, 1}, {-1, -1}});
    RunDup();
    sol.ModifyXs()[0] = 3;
    // The upper bound 3 came from row 1 as -3 / -1. The negative factor swaps the sides, so Up
    // here becomes Lo on row 1, and the dual becomes -2 / -1 = 2.
    sol.ModifyKs()[0] = TvoStaUp;
    sol.ModifyDualCons()[0] = -2;
    UndoAll();
    EXPECT_DOUBLE_EQ(sol.GetXs()[1], -3.0);
    EXPECT_EQ(sol.GetKs()[1], TvoStaLo);
    EXPECT_DOUBLE_EQ(sol.GetDualCons()[1], 2.0);
    EXPECT_EQ(sol.GetKs()[0], TvoStaBa);
    EXPECT_DOUBLE_EQ(sol.GetDualCons()[0], 0.0);
}

TEST_F(RowDuplicatesTest, BasicKeptRowMakesEveryMemberBasic) {
    SetUpRows({{TvoBndLo, 1, kInfRow, 0}, {TvoBndLo, -4, kInfRow, 0}}, {{1, 1}, {-1, -1}});
    RunDup();
    sol.ModifyXs()[0] = 2.5;
    sol.ModifyKs()[0] = TvoStaBa;
    // A basic kept row hands nothing over, so even this nonzero dual has to stay on row 0
    // unchanged.
    sol.ModifyDualCons()[0] = 0.25;
    UndoAll();
    EXPECT_EQ(sol.GetKs()[0], TvoStaBa);
    EXPECT_EQ(sol.GetKs()[1], TvoStaBa);
    EXPECT_DOUBLE_EQ(sol.GetXs()[1], -2.5);
    EXPECT_DOUBLE_EQ(sol.GetDualCons()[0], 0.25);
}

// Dividing -x - y >= -3 by -1 flips the sense to x + y <= 3, which joins the kept lower bound 1 in
// the range [1, 3].
TEST_F(RowDuplicatesTest, NegativeFactorGivesAnUpperBound) {
    SetUpRows({{TvoBndLo, 1, kInfRow, 0}, {TvoBndLo, -3, kInfRow, 0}}, {{1, 1}, {-1, -1}});
    RunDup();
    EXPECT_EQ(cons.GetKeys()[0], TvoBndRa);
    EXPECT_DOUBLE_EQ(cons.GetLos()[0], 1.0);
    EXPECT_DOUBLE_EQ(cons.GetUps()[0], 3.0);
}

TEST_F(RowDuplicatesTest, NarrowRangeBecomesFixed) {
    // Row 1 gives the upper bound 1 + 1e-9, close enough to the lower bound 1 that both sides end
    // at 1.
    SetUpRows({{TvoBndLo, 1, kInfRow, 0}, {TvoBndLo, -1 - 1e-9, kInfRow, 0}}, {{1, 1}, {-1, -1}});
    // The main and the pooled solution start with different nonbasic keys. Both must end as Fx,
    // since a fixed row no longer has separate sides.
    sol.ModifyKs()[0] = TvoStaUp;
    pool.GetSolution(0).ModifyKs()[0] = TvoStaLo;
    RunDup();
    EXPECT_EQ(cons.GetKeys()[0], TvoBndFx);
    EXPECT_DOUBLE_EQ(cons.GetLos()[0], 1.0);
    EXPECT_DOUBLE_EQ(cons.GetUps()[0], 1.0);
    ExpectRecordsFollowArrays(cons, m, "row");
    EXPECT_EQ(sol.GetKs()[0], TvoStaFx);
    EXPECT_EQ(pool.GetSolution(0).GetKs()[0], TvoStaFx);
}

struct InfeasibleCase {
    const char* name;
    LpItem kept;
    bool mip;
    TvoSolStatus status;
};

// Row 1 caps x + y at 1, below the kept row's 3 or 2. Only the problem kind decides which
// infeasible status is reported.
TEST(RowDuplicatesInfeasible, CrossingBoundsEndTheReduction) {
    const InfeasibleCase cases[] = {
        {"ranged LP", {TvoBndLo, 3, kInfRow, 0}, false, TvoSolStatPrimInf},
        {"ranged MIP", {TvoBndLo, 3, kInfRow, 0}, true, TvoSolStatIntInf},
        {"fixed LP", {TvoBndFx, 2, 2, 0}, false, TvoSolStatPrimInf},
        {"fixed MIP", {TvoBndFx, 2, 2, 0}, true, TvoSolStatIntInf},
    };
    for (const InfeasibleCase& c : cases) {
        SCOPED_TRACE(c.name);
        RowDupProblem t;
        // The second row says x + y <= 1 (factor -1).
        t.SetUpRows({c.kept, {TvoBndLo, -1, kInfRow, 0}}, {{1, 1}, {-1, -1}}, c.mip);
        t.RunDup();
        EXPECT_FALSE(t.presolve->IsUndecided());
        EXPECT_EQ(t.presolve->status_, c.status);
        // The run ends before the action is counted, although RunDup has already pushed it.
        EXPECT_EQ(t.presolve->actionCount_[ActRowDuplicates], 0);
    }
}

TEST_F(RowDuplicatesTest, FreeDuplicatePassesItsDualAndStays) {
    SetUpRows({{TvoBndLo, 1, kInfRow, 0}, {TvoBndFr, -kInfRow, kInfRow, 0}}, {{1, 1}, {-1, -1}});
    sol.ModifyDualCons()[0] = 1;
    sol.ModifyDualCons()[1] = -4;
    work->consCount_[1] = 2;  // a row freed earlier in this pass still counted
    RunDup();
    EXPECT_EQ(StackTypes(), std::vector<int>{ActRowDuplicates});
    EXPECT_EQ(cons.GetKeys()[0], TvoBndLo);
    EXPECT_DOUBLE_EQ(cons.GetLos()[0], 1.0);
    // Row 1's dual is scaled by the factor and added: 1 + (-1)(-4) = 5. A free row has no bound to
    // merge, so row 0 keeps its lower bound 1.
    EXPECT_DOUBLE_EQ(sol.GetDualCons()[0], 5.0);
    EXPECT_DOUBLE_EQ(sol.GetY()[0], 5.0);
    EXPECT_DOUBLE_EQ(sol.GetDualCons()[1], 0.0);
}

TEST_F(RowDuplicatesTest, HotStartKeepsNonbasicDuplicate) {
    SetUpRows({{TvoBndLo, 1, kInfRow, 0}, {TvoBndLo, 4, kInfRow, 0}}, {{1, 1}, {1, 1}});
    presolve->warmStartFull_ = true;
    sol.ModifyKs()[1] = TvoStaLo;
    RunDup();
    EXPECT_EQ(StackTypes(), std::vector<int>{ActRowDuplicates});
    EXPECT_EQ(cons.GetKeys()[1], TvoBndLo);
    // A merge would have raised this bound to 4. Under a full warm start the nonbasic row 1 is
    // left out and keeps its own bound.
    EXPECT_DOUBLE_EQ(cons.GetLos()[0], 1.0);
}

TEST_F(RowDuplicatesTest, RowsWithObjectiveEntriesAreNoCandidates) {
    SetUpRows({{TvoBndLo, 1, kInfRow, 1}, {TvoBndLo, 4, kInfRow, 1}}, {{1, 1}, {1, 1}});
    const PresolveRowDuplicates& a = RunDup();
    EXPECT_EQ(a.numGroups, 0);
    // Finding no group still counts as a completed run, and undoing that empty action must leave
    // the rows as they were.
    EXPECT_EQ(presolve->actionCount_[ActRowDuplicates], 1);
    UndoAll();
    EXPECT_DOUBLE_EQ(cons.GetLos()[1], 4.0);
}

}  // namespace
}  // namespace tvo
