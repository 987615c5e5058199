/*
 * Tests the subset-sum solver, which looks for the largest sum of weights not above a capacity, by
 * its result, its internal lists and its work count. Run solves one instance and returns the best
 * sum; the tests then read Ok, the choice in x_ and, through SubsetSumSolverPeer, the break item
 * and both lists of sums. Each test gets a fresh fixture, so a work limit set in one does not
 * reach the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "cuts/knapsack_reference.h"
#include "cuts/knapsackhelp.h"

namespace tvo {
namespace {

// Largest reachable sum not above cap, by a table over all sums.
int64_t ReferenceSubsetSum(const std::vector<int64_t>& w, int64_t cap) {
    std::vector<char> reach(cap + 1, 0);
    reach[0] = 1;
    // The sums run downwards so that each weight is used at most once. With weights 3 and 5 and
    // cap 7, upward steps would also mark 3 + 3 = 6 and return 6 instead of 5.
    for (int64_t v : w)
        for (int64_t s = cap; s >= v; --s)
            if (reach[s - v]) reach[s] = 1;
    for (int64_t s = cap; s > 0; --s)
        if (reach[s]) return s;
    return 0;
}

int64_t ChosenSum(const std::vector<int64_t>& w, const std::vector<int>& x) {
    int64_t s = 0;
    for (size_t j = 0; j < w.size(); ++j) {
        EXPECT_TRUE(x[j] == 0 || x[j] == 1);
        if (x[j]) s += w[j];
    }
    return s;
}

class SubsetSumTest : public ::testing::Test {
protected:
    SubsetSumTest() : solver_(&ctx_.tools()) {}

    int64_t Run(const std::vector<int64_t>& w, int64_t cap) {
        // Neither -1 here nor -7 below is a valid result, so a choice or a best sum that the
        // solver never wrote shows up in the checks.
        x_.assign(w.size(), -1);
        int64_t best = -7;
        solver_.Solve(static_cast<int>(w.size()), w.data(), x_.data(), cap, best);
        return best;
    }

    // ctx_ has to stay above solver_: members are built in this order, and the solver is given the
    // context's tools.
    KnapsackContext ctx_;
    SubsetSumSolver solver_;
    std::vector<int> x_;
};

TEST_F(SubsetSumTest, ExactFillFromBothListsAndBackWalk) {
    const std::vector<int64_t> w = {3, 5, 9};
    // Stop after the first scan: the greedy packing of 3 and 5 is the best of {8} + {0}.
    solver_.SetWorkLimit(12);
    Run(w, 12);
    EXPECT_FALSE(solver_.Ok());
    EXPECT_EQ(2, SubsetSumSolverPeer::BreakItem(solver_));
    EXPECT_EQ((std::vector<int64_t>{8}), SubsetSumSolverPeer::LeftSums(solver_));
    EXPECT_EQ((std::vector<int64_t>{0}), SubsetSumSolverPeer::RightSums(solver_));

    solver_.SetWorkLimit(INT64_MAX);
    EXPECT_EQ(12, Run(w, 12));
    EXPECT_TRUE(solver_.Ok());
    // The right list gained 9 by adding the break item, the left list 3 by taking 5 out of 8. 3 +
    // 9 fills the capacity of 12, so the weights 3 and 9 are chosen.
    EXPECT_EQ((std::vector<int64_t>{0, 9}), SubsetSumSolverPeer::RightSums(solver_));
    EXPECT_EQ((std::vector<int64_t>{8, 3}), SubsetSumSolverPeer::LeftSums(solver_));
    EXPECT_EQ((std::vector<int>{1, 0, 1}), x_);
    // 2n, 2 packed, 1 summed, scan 2, right merge 2 + 2, left merge 2 + 2, 1, scan 4.
    EXPECT_EQ(24, solver_.GetWork());
}

TEST_F(SubsetSumTest, WorkLimitIsReachedNotPassed) {
    const std::vector<int64_t> w = {3, 5, 9};
    for (int64_t limit : {24, 25}) {
        solver_.SetWorkLimit(limit);
        const int64_t best = Run(w, 12);
        // The full run costs exactly 24 units, so a limit of 24 is reached and ends it without an
        // answer, while 25 leaves one unit over.
        EXPECT_EQ(limit > 24, solver_.Ok()) << limit;
        EXPECT_EQ(limit > 24 ? 12 : 0, best) << limit;
    }
}

TEST_F(SubsetSumTest, LimitInsideAMergeKeepsTheOldList) {
    // 13 units are spent when the right merge starts; its first step reaches 14.
    solver_.SetWorkLimit(14);
    EXPECT_EQ(0, Run({3, 5, 9}, 12));
    EXPECT_FALSE(solver_.Ok());
    EXPECT_EQ((std::vector<int64_t>{0}), SubsetSumSolverPeer::RightSums(solver_));
    // Inside the left merge: the right list is complete, the left one is the old one.
    solver_.SetWorkLimit(18);
    Run({3, 5, 9}, 12);
    EXPECT_FALSE(solver_.Ok());
    EXPECT_EQ((std::vector<int64_t>{0, 9}), SubsetSumSolverPeer::RightSums(solver_));
    EXPECT_EQ((std::vector<int64_t>{8}), SubsetSumSolverPeer::LeftSums(solver_));
}

TEST_F(SubsetSumTest, AllItemsFitAndLeftListNeverGrows) {
    const std::vector<int64_t> w = {4, 1, 7, 2};
    EXPECT_EQ(14, Run(w, 20));
    EXPECT_TRUE(solver_.Ok());
    EXPECT_EQ(4, SubsetSumSolverPeer::BreakItem(solver_));
    EXPECT_EQ((std::vector<int64_t>{14}), SubsetSumSolverPeer::LeftSums(solver_));
    EXPECT_EQ((std::vector<int>{1, 1, 1, 1}), x_);
}

TEST_F(SubsetSumTest, CapacityZeroChoosesNothing) {
    EXPECT_EQ(0, Run({2, 3, 4}, 0));
    EXPECT_TRUE(solver_.Ok());
    EXPECT_EQ((std::vector<int>{0, 0, 0}), x_);
    EXPECT_EQ(0, Run({}, 0));
    EXPECT_TRUE(solver_.Ok());
}

TEST_F(SubsetSumTest, RandomInstancesMatchTheTable) {
    std::mt19937 rng(20261218);
    for (int trial = 0; trial < 300; ++trial) {
        const int n = static_cast<int>(rng() % 40);
        std::vector<int64_t> w(n);
        int64_t total = 0;
        for (auto& v : w) {
            v = (trial % 3 == 0) ? rng() % 8 : rng() % 500;  // small weights repeat sums, zeros included
            total += v;
        }
        // The capacity may pass the total by up to 2, so the case where everything fits can come
        // up as well.
        const int64_t cap = total == 0 ? rng() % 5 : static_cast<int64_t>(rng() % (total + 3));
        const int64_t best = Run(w, cap);
        ASSERT_TRUE(solver_.Ok());
        const int64_t expected = ReferenceSubsetSum(w, cap);
        EXPECT_EQ(expected, best) << "trial " << trial;
        EXPECT_EQ(expected, ChosenSum(w, x_)) << "trial " << trial;
    }
}

}  // namespace
}  // namespace tvo
