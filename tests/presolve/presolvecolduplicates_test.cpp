// Parallel columns: merges, dominance fixings and unboundedness.
#include <gtest/gtest.h>

#include <vector>

#include "presolve/presolveduplicates.h"
#include "presolvemipfixture.h"

namespace tvo {
namespace {

// The tests run the search for parallel columns on problems with two columns and two rows, where
// one column is a multiple of the other. Depending on costs, types and bounds, the search merges
// the pair, fixes one member, proves unboundedness or leaves both alone. The outcome is read from
// the types on the action stack, the bounds and the status. In a group, members[0] is the column
// removed by a merge and members[1] the one that stays.
constexpr char kCnt = TvoVarTypeCont;

class ColDupProblem : public MipPresolveProblem {
public:
    // Columns 0 and 1 with column 0 = t x column 1 in two rows.
    void SetUpCols(double t, LpItem c0, LpItem c1, char type, bool mip = false) {
        SetUpMip({{TvoBndUp, -1e30, 100, 0}, {TvoBndLo, -100, 1e30, 0}}, {c0, c1}, {{2 * t, 2}, {-t, -1}},
                 {type, type});
        presolve->isMip_ = mip;
    }
    // The search is pushed before it runs, so the merges and fixings it pushes itself lie above it
    // on the stack. The expected stack lists therefore begin with it.
    const PresolveColumnDuplicates& RunCols() {
        auto* a = presolve->TakeAction<PresolveColumnDuplicates>();
        presolve->PushAction(a);
        a->Presolve(presolve->stats_, *work);
        return *a;
    }
};

class ColDuplicatesTest : public ::testing::Test, public ColDupProblem {};

TEST_F(ColDuplicatesTest, IdenticalContinuousColumnsMerge) {
    SetUpCols(1, {TvoBndRa, 0, 4, 1}, {TvoBndRa, 1, 5, 1}, kCnt);
    const PresolveColumnDuplicates& a = RunCols();
    ASSERT_EQ(a.numGroups, 1);
    const int p = a.members[0], o = a.members[1];
    EXPECT_EQ(StackTypes(), (std::vector<int>{ActColumnDuplicates, ActColumnDupElim}));
    EXPECT_EQ(vars.GetKeys()[o], TvoBndRa);
    EXPECT_DOUBLE_EQ(vars.GetLos()[o], 1.0);
    // The kept column stands for the sum of both, so its range is [0 + 1, 4 + 5] = [1, 9],
    // whichever of the two is removed.
    EXPECT_DOUBLE_EQ(vars.GetUps()[o], 9.0);
    EXPECT_EQ(vars.GetKeys()[p], TvoBndFx);
    EXPECT_EQ(work->varsCount_[p], 0);
    EXPECT_EQ(work->consCount_[0], 1);
    ExpectSumsFresh();
    CheckPresolveWork(*work, presolve->stats_, true);
    EXPECT_EQ(presolve->actionCount_[ActColumnDuplicates], 1);
    UndoAll();
    EXPECT_DOUBLE_EQ(vars.GetUps()[0], 4.0);
    EXPECT_DOUBLE_EQ(vars.GetLos()[1], 1.0);
    EXPECT_DOUBLE_EQ(vars.GetUps()[1], 5.0);
}

TEST_F(ColDuplicatesTest, NegativeRatioCombinesOppositeBounds) {
    // Column 0 = -column 1, c0 = -c1: z = x1 - x0 in [2 - 3, 7 - 0] = [-1, 7] when 0 is removed.
    SetUpCols(-1, {TvoBndRa, 0, 3, -1}, {TvoBndRa, 2, 7, 1}, kCnt);
    const PresolveColumnDuplicates& a = RunCols();
    ASSERT_EQ(a.numGroups, 1);
    const int o = a.members[1];
    // The test doesn't fix which column survives, and the merged range depends on it, so both
    // outcomes are accepted with their own numbers.
    if (o == 1) {
        EXPECT_DOUBLE_EQ(vars.GetLos()[1], -1.0);
        EXPECT_DOUBLE_EQ(vars.GetUps()[1], 7.0);
    } else {
        // Column 1 removed into column 0: z = x0 - x1 in [0 - 7, 3 - 2].
        EXPECT_DOUBLE_EQ(vars.GetLos()[0], -7.0);
        EXPECT_DOUBLE_EQ(vars.GetUps()[0], 1.0);
    }
    ExpectSumsFresh();
}

struct NoChangeCase {
    const char* name;
    double t;
    char type;
    double c0;
    double c1;
};

TEST(ColDuplicatesCases, MismatchedPairsStayAsTheyAre) {
    // All columns are ranged, so no dominance fixing applies either. With ratio 2 the parallel
    // cost for c1 = 1 is 2, which the second case meets and the third, with 5, does not.
    const NoChangeCase cases[] = {
        {"binaries, equal costs", 1, TvoVarTypeBin, 1, 1},
        {"integers, ratio 2, parallel costs", 2, TvoVarTypeInt, 2, 1},
        {"integers, ratio 2, other costs", 2, TvoVarTypeInt, 5, 1},
        {"small cost deviation", 1, TvoVarTypeCont, 1, 1 + 1e-9},
    };
    for (const NoChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ColDupProblem d;
        d.SetUpCols(c.t, {TvoBndRa, 0, 1, c.c0}, {TvoBndRa, 0, 1, c.c1}, c.type);
        d.RunCols();
        // The only record is that of the search itself, with no merge or fixing above it.
        EXPECT_EQ(d.StackTypes(), std::vector<int>{ActColumnDuplicates});
        EXPECT_TRUE(d.presolve->IsUndecided());
    }
}

TEST_F(ColDuplicatesTest, NarrowMergedRangeFixesTheKeptColumn) {
    SetUpCols(1, {TvoBndRa, 0, 1e-9, 0}, {TvoBndRa, 1, 1 + 1e-9, 0}, kCnt);
    const PresolveColumnDuplicates& a = RunCols();
    const int o = a.members[1];
    // The merged range is [1, 1 + 2e-9], too narrow to keep open, so a fixing follows the merge.
    EXPECT_EQ(StackTypes(), (std::vector<int>{ActColumnDuplicates, ActColumnDupElim, ActFixVariable}));
    EXPECT_EQ(vars.GetKeys()[o], TvoBndFx);
    EXPECT_DOUBLE_EQ(vars.GetUps()[o], vars.GetLos()[o]);
    CheckPresolveWork(*work, presolve->stats_, true);
}

TEST_F(ColDuplicatesTest, DominatedColumnIsFixedOrProvesUnboundedness) {
    // o: x >= 0 with c = -1; p identical with c = 2: moving o up and p down gains, so p sits at 0.
    SetUpCols(1, {TvoBndRa, 0, 5, 2}, {TvoBndLo, 0, 1e30, -1}, kCnt);
    const PresolveColumnDuplicates& a = RunCols();
    ASSERT_EQ(a.numGroups, 1);
    // Shifting one unit from p to o leaves the rows unchanged and alters the cost by -1 - 2 = -3.
    // Since o has no upper bound, the shift only ends at p's lower bound.
    EXPECT_EQ(StackTypes(), (std::vector<int>{ActColumnDuplicates, ActFixVariable}));
    EXPECT_EQ(vars.GetKeys()[0], TvoBndFx);
    EXPECT_DOUBLE_EQ(vars.GetUps()[0], 0.0);
    EXPECT_TRUE(presolve->IsUndecided());
}

TEST(ColDuplicatesUnbounded, FreeDominatedColumn) {
    const bool mips[] = {false, true};
    for (bool mip : mips) {
        ColDupProblem d;
        // The dominated column is free here, so nothing ends the same shift and the cost falls by
        // 3 per unit without limit.
        d.SetUpCols(1, {TvoBndFr, -1e30, 1e30, 2}, {TvoBndLo, 0, 1e30, -1}, kCnt, mip);
        d.RunCols();
        EXPECT_EQ(d.presolve->status_, mip ? TvoSolStatIntUnBndInf : TvoSolStatDualInf);
        EXPECT_EQ(d.presolve->actionCount_[ActColumnDuplicates], 1);
    }
}

TEST_F(ColDuplicatesTest, RangedPartnerFixesNothing) {
    // The partner's upper bound of 8 can stop the shift early: if the rows needed a sum of 10, the
    // dominated column would have to be 2, so it can't be fixed at 0.
    SetUpCols(1, {TvoBndRa, 0, 5, 2}, {TvoBndRa, 0, 8, -1}, kCnt);
    RunCols();
    EXPECT_EQ(StackTypes(), std::vector<int>{ActColumnDuplicates});
}

TEST_F(ColDuplicatesTest, FixedMemberIsSkipped) {
    SetUpCols(1, {TvoBndRa, 0, 4, 1}, {TvoBndRa, 1, 5, 1}, kCnt);
    // Only the key changes; the work counts still include the column, so the search has to notice
    // the fixed key itself.
    vars.SetKeyI(0, TvoBndFx);  // fixed in this pass, still counted
    EXPECT_EQ(RaisedCode([&] { RunCols(); }), 0);
    EXPECT_EQ(StackTypes(), std::vector<int>{ActColumnDuplicates});
}

}  // namespace
}  // namespace tvo
