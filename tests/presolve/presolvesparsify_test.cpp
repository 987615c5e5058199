// Row sparsification: the subset pass (a smaller equality row cancelled out of a row holding its
// support) and the pairwise pass (the multiple of an equality row that cancels most shared
// entries), with the undo of both.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "memmanager/memalloc.h"
#include "presolve/presolvesparsify.h"
#include "presolvemipfixture.h"

namespace tvo {
namespace {

// SetUp takes arguments here, so gtest does not call it by itself; each test must call it before
// Run.
class SparsifyTest : public ::testing::Test, public MipPresolveProblem {
protected:
    // Continuous columns in [0, 10].
    void SetUp(const std::vector<LpItem>& rowItems, const Dense& a, bool mip) {
        // The column count comes from the first row, so the matrix needs at least one.
        const std::size_t n = a[0].size();
        SetUpMip(rowItems, std::vector<LpItem>(n, LpItem{TvoBndRa, 0, 10, 0}), a, std::vector<char>(n, 0),
                 true);
        // Set after SetUpMip so that the test's choice of mode is the one Run sees; it decides
        // whether the pairwise pass may act.
        presolve->isMip_ = mip;
        dense_ = a;
    }

    // The record is pushed before it runs, so UndoAll finds it even when nothing was combined. The
    // tests read the returned record only before they call UndoAll.
    PresolveRowSparsify& Run() {
        auto* action = presolve->TakeAction<PresolveRowSparsify>();
        presolve->PushAction(action);
        action->Presolve(presolve->stats_, *work);
        // Entry counts and activity sums are updated while rows are combined; both checks compare
        // them with the changed matrix in every test that uses Run.
        CheckPresolveWork(*work, presolve->stats_, true);
        ExpectSumsFresh();
        return *action;
    }

    // Reads the row-wise store, which DenseOf gives column first, hence the transposition.
    std::vector<double> Row(int i) { return Transposed(DenseOf(rows))[static_cast<std::size_t>(i)]; }

    Dense dense_;
};

TEST_F(SparsifyTest, SubsetRowCancelledWithItsDualsRestored) {
    SetUp({{TvoBndFx, 4, 4, 0}, {TvoBndFx, 10, 10, 0}}, {{1, 1, 1, 0}, {2, 2, 2, 1}}, true);
    // Activities before the run, needed below because the target's activity must follow the same
    // combination as its entries.
    const double xsQ = sol.GetXs()[0], xsR = sol.GetXs()[1];
    PresolveRowSparsify& a = Run();
    ASSERT_EQ(a.numCombinations, 1);
    EXPECT_EQ(a.numChanges, 3);
    EXPECT_EQ(a.sources[0], 0);
    EXPECT_EQ(a.targets[0], 1);
    // The multiplier is what is added to the target: row 1 plus -2 times row 0 leaves only the
    // last entry, and the side becomes 10 - 2 * 4 = 2. The three changes are the three cancelled
    // entries.
    EXPECT_DOUBLE_EQ(a.multipliers[0], -2);
    EXPECT_EQ(Row(1), (std::vector<double>{0, 0, 0, 1}));
    EXPECT_EQ(Transposed(DenseOf(rows)), DenseOf(cols));
    EXPECT_DOUBLE_EQ(cons.GetLos()[1], 2);
    EXPECT_DOUBLE_EQ(cons.GetUps()[1], 2);
    EXPECT_EQ(work->consCount_[1], 1);
    EXPECT_EQ(work->varsCount_[0], 1);
    EXPECT_DOUBLE_EQ(sol.GetXs()[1], xsR - 2 * xsQ);
    EXPECT_EQ(pool.GetSolution(0).GetXs()[1], sol.GetXs()[1]);

    // Plays the part of a solution of the reduced problem, with activities 4 and 2 that fit the
    // new sides. The undo then has known numbers to work on.
    sol.ModifyDualCons()[0] = 3;
    sol.ModifyDualCons()[1] = 0.5;
    sol.ModifyY()[0] = 3;
    sol.ModifyY()[1] = 0.5;
    sol.ModifyXs()[0] = 4;
    sol.ModifyXs()[1] = 2;
    UndoAll();
    EXPECT_EQ(DenseOf(cols), dense_);
    EXPECT_EQ(Transposed(DenseOf(rows)), dense_);
    EXPECT_DOUBLE_EQ(cons.GetLos()[1], 10);
    EXPECT_DOUBLE_EQ(cons.GetUps()[1], 10);
    // The source row takes over the multiplier times the target's dual: 3 - 2 * 0.5 = 2. Column 0
    // then keeps its dual sum: 1 * 2 + 2 * 0.5 = 3, as in the reduced problem. The target's own
    // dual does not change.
    EXPECT_DOUBLE_EQ(sol.GetDualCons()[0], 3 - 2 * 0.5);
    EXPECT_DOUBLE_EQ(sol.GetY()[0], 3 - 2 * 0.5);
    EXPECT_DOUBLE_EQ(sol.GetDualCons()[1], 0.5);
    // The target's activity gets back what was subtracted: 2 + 2 * 4 = 10, its original side.
    EXPECT_DOUBLE_EQ(sol.GetXs()[1], 10);
}

TEST_F(SparsifyTest, OppositeSignPattern) {
    // All shared signs are opposite, so the multiplier is +1. The source side is 0, which leaves
    // the target side at 5.
    SetUp({{TvoBndFx, 0, 0, 0}, {TvoBndFx, 5, 5, 0}}, {{1, 1, -1, 0}, {-1, -1, 1, 1}}, true);
    PresolveRowSparsify& a = Run();
    ASSERT_EQ(a.numCombinations, 1);
    EXPECT_DOUBLE_EQ(a.multipliers[0], 1);
    EXPECT_EQ(Row(1), (std::vector<double>{0, 0, 0, 1}));
    EXPECT_DOUBLE_EQ(cons.GetLos()[1], 5);
}

TEST_F(SparsifyTest, ProportionalRowLosesEveryEntry) {
    SetUp({{TvoBndFx, 4, 4, 0}, {TvoBndFx, 7, 7, 0}}, {{1, 1, 1}, {2, 2, 2}}, true);
    PresolveRowSparsify& a = Run();
    ASSERT_EQ(a.numCombinations, 1);
    EXPECT_EQ(a.targets[0], 1);
    EXPECT_EQ(work->consCount_[1], 0);
    // 7 - 2 * 4 = -1: the emptied row now demands 0 = -1. The contradiction stays in the sides,
    // and the step itself raises nothing.
    EXPECT_DOUBLE_EQ(cons.GetLos()[1], -1);
    EXPECT_DOUBLE_EQ(cons.GetUps()[1], -1);
    UndoAll();
    EXPECT_EQ(DenseOf(cols), dense_);
}

TEST_F(SparsifyTest, NothingCombinedLeavesTheProblemAlone) {
    // Shared columns, coefficients not proportional.
    SetUp({{TvoBndFx, 4, 4, 0}, {TvoBndFx, 10, 10, 0}}, {{1, 1, 1, 0}, {1, 2, 1, 1}}, true);
    // Copied before the run and later compared exactly: without a combination the sums may not
    // even be recomputed with other rounding.
    const std::vector<int> counts(work->consCount_, work->consCount_ + m);
    const std::vector<long double> mins(work->actMin_, work->actMin_ + m);
    PresolveRowSparsify& a = Run();
    EXPECT_EQ(a.numCombinations, 0);
    EXPECT_EQ(a.numChanges, 0);
    // The record arrays stay null when there is nothing to store, so a reader must look at the
    // counts first.
    EXPECT_EQ(a.sources, nullptr);
    EXPECT_EQ(a.changeStarts, nullptr);
    EXPECT_EQ(a.changeCols, nullptr);
    EXPECT_EQ(DenseOf(cols), dense_);
    EXPECT_EQ(std::vector<int>(work->consCount_, work->consCount_ + m), counts);
    EXPECT_EQ(std::vector<long double>(work->actMin_, work->actMin_ + m), mins);
    // A run without effect still counts as a run and sets the last round.
    EXPECT_EQ(presolve->actionCount_[ActRowSparsify], 1);
    EXPECT_EQ(presolve->actionLastRound_[ActRowSparsify], presolve->pass_);
    UndoAll();
    EXPECT_EQ(DenseOf(cols), dense_);
}

TEST(SparsifyRowLimitTest, RowsAtTheLimitAreNoCandidates) {
    // At most 1000 columns: the row limit is 100 entries; the longer row has len + 1.
    for (int len : {98, 99}) {
        SCOPED_TRACE(len);
        const std::size_t n = static_cast<std::size_t>(len) + 1;
        Dense a(2, std::vector<double>(n, 0.0));
        for (int j = 0; j < len; ++j) {
            a[0][static_cast<std::size_t>(j)] = 1;
            a[1][static_cast<std::size_t>(j)] = 2;
        }
        a[1][n - 1] = 1;
        MipPresolveProblem t;
        t.SetUpMip({{TvoBndFx, 1, 1, 0}, {TvoBndFx, 3, 3, 0}},
                   std::vector<LpItem>(n, LpItem{TvoBndRa, 0, 10, 0}), a, std::vector<char>(n, 0), false);
        auto* action = t.presolve->TakeAction<PresolveRowSparsify>();
        t.presolve->PushAction(action);
        action->Presolve(t.presolve->stats_, *t.work);
        // With 98 the longer row has 99 entries and is still taken; with 99 it reaches 100 and is
        // left alone.
        EXPECT_EQ(action->numCombinations, len == 98 ? 1 : 0);
    }
}

// p: x1 + ... + x10 = 10; i: 2 on x1 ... x9 and 5 on x11, ranged [0, 100].
Dense PairwiseMatrix(double tenth) {
    Dense a(2, std::vector<double>(11, 0.0));
    for (std::size_t j = 0; j < 10; ++j) a[0][j] = 1;
    for (std::size_t j = 0; j < 9; ++j) a[1][j] = 2;
    // The argument fills the one column of p where the rows may disagree. With 0 the support of p
    // is not contained in row i, so the subset pass cannot apply.
    a[1][9] = tenth;
    a[1][10] = 5;
    return a;
}

TEST_F(SparsifyTest, PairwisePassAppliesNothingInMip) {
    // The same matrix as in the LP test below, so the mode alone explains that nothing happens.
    SetUp({{TvoBndFx, 10, 10, 0}, {TvoBndRa, 0, 100, 0}}, PairwiseMatrix(0), true);
    EXPECT_EQ(Run().numCombinations, 0);
    EXPECT_EQ(DenseOf(cols), dense_);
}

TEST_F(SparsifyTest, PairwisePassInLp) {
    SetUp({{TvoBndFx, 10, 10, 0}, {TvoBndRa, 0, 100, 0}}, PairwiseMatrix(0), false);
    PresolveRowSparsify& a = Run();
    ASSERT_EQ(a.numCombinations, 1);
    EXPECT_EQ(a.sources[0], 0);
    EXPECT_EQ(a.targets[0], 1);
    EXPECT_DOUBLE_EQ(a.multipliers[0], -2);
    // Nine cancelled entries plus one fill-in. The gain is still large: row 1 goes from ten
    // entries to two.
    EXPECT_EQ(a.numChanges, 10);
    EXPECT_EQ(Row(1), (std::vector<double>{0, 0, 0, 0, 0, 0, 0, 0, 0, -2, 5}));
    // Both sides move by -2 * 10, so the range keeps its width of 100.
    EXPECT_DOUBLE_EQ(cons.GetLos()[1], -20);
    EXPECT_DOUBLE_EQ(cons.GetUps()[1], 80);
    EXPECT_EQ(work->consCount_[1], 2);
    EXPECT_EQ(work->varsCount_[9], 2);  // the fill-in
    EXPECT_EQ(work->varsCount_[0], 1);
    // The fill-in is recorded with old value 0.
    EXPECT_EQ(a.changeCols[9], 9);
    // An old value of 0 tells that the entry did not exist, and the undo must leave it out of the
    // matrix again.
    EXPECT_EQ(a.changeOldVals[9], 0.0);
    UndoAll();
    EXPECT_EQ(DenseOf(cols), dense_);
    EXPECT_EQ(Transposed(DenseOf(rows)), dense_);
    EXPECT_DOUBLE_EQ(cons.GetLos()[1], 0);
    EXPECT_DOUBLE_EQ(cons.GetUps()[1], 100);
}

TEST_F(SparsifyTest, RatioOutsideItsRangeIsStillCombined) {
    // Now all ten columns are shared, but the last has ratio 0.001 instead of 2. Nine agreeing
    // ratios still carry the combination, and the odd entry becomes 0.001 - 2 = -1.999.
    SetUp({{TvoBndFx, 10, 10, 0}, {TvoBndRa, 0, 100, 0}}, PairwiseMatrix(0.001), false);
    PresolveRowSparsify& a = Run();
    ASSERT_EQ(a.numCombinations, 1);
    EXPECT_DOUBLE_EQ(a.multipliers[0], -2);
    EXPECT_DOUBLE_EQ(Row(1)[9], -1.999);
    EXPECT_EQ(work->consCount_[1], 2);
}

TEST_F(SparsifyTest, ShortRowsNeverActInLp) {
    // p of c entries and i = 2 p on them plus one more column: t = c up to six entries.
    for (int c : {6, 7}) {
        SCOPED_TRACE(c);
        MipPresolveProblem t;
        const std::size_t n = static_cast<std::size_t>(c) + 1;
        Dense a(2, std::vector<double>(n, 0.0));
        for (std::size_t j = 0; j + 1 < n; ++j) {
            a[0][j] = 1;
            a[1][j] = 2;
        }
        a[1][n - 1] = 1;
        t.SetUpMip({{TvoBndFx, 1, 1, 0}, {TvoBndRa, 0, 50, 0}},
                   std::vector<LpItem>(n, LpItem{TvoBndRa, 0, 10, 0}), a, std::vector<char>(n, 0), false);
        // Chosen after the set-up, as in the fixture, to run in LP mode.
        t.presolve->isMip_ = false;
        auto* action = t.presolve->TakeAction<PresolveRowSparsify>();
        t.presolve->PushAction(action);
        action->Presolve(t.presolve->stats_, *t.work);
        // Seven shared entries are the fewest of the two sizes tried that lead to a combination;
        // six lead to none.
        EXPECT_EQ(action->numCombinations, c == 7 ? 1 : 0);
    }
}

TEST(SparsifyRatioTest, LongestRunWins) {
    // lambda and count are the expected ratio and the number of entries that share it; same is
    // passed on as given and is true only where all ratios agree.
    struct Case {
        std::vector<double> ratios;
        bool same;
        double lambda;
        int count;
    };
    // In the first case equal ratios are not adjacent and still count as one run of three. In the
    // last, two ratios 1e-13 apart count as equal.
    const Case cases[] = {
        {{2, 1, 2, 1, 2}, false, 2, 3},
        {{1, 1, 2, 2}, false, 1, 2},  // the first of equally long runs
        {{3, 3, 3}, true, 3, 3},
        {{-2, -2 + 1e-13, 5}, false, -2, 2},
    };
    for (const Case& c : cases) {
        // A copy, because the function gets a pointer it may write through and the cases are
        // const.
        std::vector<double> r = c.ratios;
        double lambda = 0;
        EXPECT_EQ(SparsifyCommonRatio(r.data(), static_cast<int>(r.size()), c.same, lambda), c.count);
        EXPECT_DOUBLE_EQ(lambda, c.lambda);
    }
}

// Every allocation of a call failing in turn: the call raises code 2 and leaves nothing behind (the
// sanitizer build checks the leaks), until it has memory enough to finish; both passes combine.
TEST(SparsifyOutOfMemoryTest, EachFailingAllocationRaisesTwo) {
    bool finished = false;
    // k selects the allocation that fails. The limit of 400 only keeps the loop finite; the last
    // check demands that a run succeeded before it.
    for (long long k = 1; k <= 400 && !finished; ++k) {
        SCOPED_TRACE(k);
        // Built anew for each k, so no attempt starts from a problem that a failed one left half
        // changed.
        MipPresolveProblem t;
        Dense a = PairwiseMatrix(0);
        a.push_back(std::vector<double>(11, 0.0));
        a.push_back(std::vector<double>(11, 0.0));
        for (std::size_t j = 0; j < 3; ++j) {
            a[2][j] = 1;
            a[3][j] = 2;
        }
        a[3][10] = 1;
        t.SetUpMip({{TvoBndFx, 10, 10, 0}, {TvoBndRa, 0, 100, 0}, {TvoBndFx, 2, 2, 0}, {TvoBndFx, 5, 5, 0}},
                   std::vector<LpItem>(11, LpItem{TvoBndRa, 0, 10, 0}), a, std::vector<char>(11, 0), true);
        t.presolve->isMip_ = false;
        auto* action = t.presolve->TakeAction<PresolveRowSparsify>();
        t.presolve->PushAction(action);
        // Armed only after the set-up and the push, so just the allocations inside Presolve are
        // counted. It is switched off right after the call, before the checks and the clean-up
        // allocate on their own.
        FailCountedAllocation(k);
        const int code = RaisedCode([&] { action->Presolve(t.presolve->stats_, *t.work); });
        FailCountedAllocation(0);
        if (code == 0) {
            finished = true;
            EXPECT_EQ(action->numCombinations, 2);
        } else {
            EXPECT_EQ(code, TvoRetSpace);
        }
    }
    EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace tvo
