/*
 * Runs the branch and bound for a single knapsack row on small instances and checks value,
 * packing, item order, work count and return flag. Run hands the solver an identity index, which
 * the solver may reorder by profit per weight. The x it returns follows that reordered index, so
 * Chosen maps it back before packings are compared. The incumbent and the work count go in and out
 * by reference. The last test checks random instances against a reference solution.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "cuts/knapsack_reference.h"
#include "cuts/knapsackhelp.h"

namespace tvo {
namespace {

// x[k] belongs to item index[k], not to item k.
struct BnbResult {
    bool ok;
    double incumbent;
    std::vector<int> index;
    std::vector<int> x;
    int64_t work;
    // The answer in the caller's item order.
    std::vector<double> Chosen() const {
        std::vector<double> c(x.size(), 0.0);
        // With index {1, 2, 0} and x {1, 1, 0}, items 1 and 2 are packed and the result is {0, 1,
        // 1}.
        for (size_t k = 0; k < x.size(); ++k) c[index[k]] = x[k];
        return c;
    }
};

class BranchAndBoundTest : public ::testing::Test {
protected:
    BnbResult Run(double cap, const std::vector<double>& w, const std::vector<double>& p,
                  double incumbent = 0, int64_t limit = INT64_MAX, bool requireSorted = false) {
        const int n = static_cast<int>(w.size());
        BnbResult r;
        r.index.resize(n);
        for (int k = 0; k < n; ++k) r.index[k] = k;
        // Starts at -1, which is no valid answer, so an entry the solver fails to write shows up
        // in the comparisons.
        r.x.assign(n, -1);
        r.incumbent = incumbent;
        r.work = 0;
        r.ok = KnapsackBranchAndBound(cap, ctx_.tools(), n, r.index.data(), w.data(), p.data(), r.incumbent,
                                      r.x.data(), limit, r.work, requireSorted);
        // Runs for refused and cut-off calls too: each exit has to give its pooled vectors back.
        EXPECT_FALSE(ctx_.AnyPoolInUse());
        return r;
    }

    KnapsackContext ctx_;
};

// The ratios are 1 and 0.9, so the first dive packs item 0 for 1 and has room 9 left, too little
// for item 1. The search must then drop item 0 to reach the optimum 9.
TEST_F(BranchAndBoundTest, BacktrackAfterCompleteAssignmentStartsBeforeTheLastItem) {
    const BnbResult r = Run(10, {1, 10}, {1, 9});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(9, r.incumbent);
    EXPECT_EQ((std::vector<int>{0, 1}), r.index);  // already in ratio order
    EXPECT_EQ((std::vector<int>{0, 1}), r.x);
}

TEST_F(BranchAndBoundTest, NothingBeatsTheIncumbent) {
    const BnbResult zero = Run(5, {1, 2, 3}, {0, 0, 0});
    ASSERT_TRUE(zero.ok);
    EXPECT_EQ(0, zero.incumbent);
    EXPECT_EQ((std::vector<int>{0, 0, 0}), zero.x);
    // A starting incumbent above the optimum 9 leaves x at 0 and is returned unchanged.
    const BnbResult high = Run(10, {1, 10}, {1, 9}, 9);
    ASSERT_TRUE(high.ok);
    EXPECT_EQ(9, high.incumbent);
    EXPECT_EQ((std::vector<int>{0, 0}), high.x);
}

TEST_F(BranchAndBoundTest, SortsOnlyWhenOutOfOrder) {
    const BnbResult sorted = Run(6, {2, 3, 4}, {8, 9, 4});  // ratios 4, 3, 1
    EXPECT_EQ((std::vector<int>{0, 1, 2}), sorted.index);
    const BnbResult unsorted = Run(6, {4, 2, 3}, {4, 8, 9});
    ASSERT_TRUE(unsorted.ok);
    // The ratios are 1, 4 and 3, so the order becomes 1, 2, 0. Items 1 and 2 weigh 5 <= 6 and give
    // 8 + 9 = 17.
    EXPECT_EQ((std::vector<int>{1, 2, 0}), unsorted.index);
    EXPECT_EQ(17, unsorted.incumbent);
    EXPECT_EQ((std::vector<double>{0, 1, 1}), unsorted.Chosen());
    // With requireSorted the solver refuses input that is out of ratio order instead of sorting
    // it.
    EXPECT_FALSE(Run(6, {4, 2, 3}, {4, 8, 9}, 0, INT64_MAX, true).ok);
    EXPECT_TRUE(Run(6, {2, 3, 4}, {8, 9, 4}, 0, INT64_MAX, true).ok);
}

TEST_F(BranchAndBoundTest, ZeroWeightsAndNonPositiveProfitsStayOutOfTheSort) {
    // Weight 0 with profit: packed up front; weight 0 without profit, and a negative profit: never.
    const BnbResult r = Run(3, {2, 0, 1, 0, 2}, {3, 0, -1, 5, 2});
    ASSERT_TRUE(r.ok);
    // Item 3 costs no room and gives 5. Item 0 adds 3 and leaves room 1, too little for item 4.
    EXPECT_EQ(8, r.incumbent);
    EXPECT_EQ((std::vector<double>{1, 0, 0, 1, 0}), r.Chosen());
    EXPECT_EQ(3, r.index[0]);  // the weight-0 item with profit leads the order
}

TEST_F(BranchAndBoundTest, RefusedInput) {
    EXPECT_FALSE(Run(-1e-5, {1, 2}, {1, 1}).ok);  // nothing packs, not even the empty set
    EXPECT_TRUE(Run(-1e-7, {1, 2}, {1, 1}).ok);   // within the tolerance the empty set does
    EXPECT_FALSE(Run(5, {1, -2}, {1, 1}).ok);
    EXPECT_FALSE(Run(5, {1, NAN}, {1, 1}).ok);
    EXPECT_FALSE(Run(5, {1, 2}, {INFINITY, 1}).ok);
    EXPECT_FALSE(Run(INFINITY, {1, 2}, {1, 1}).ok);
}

TEST_F(BranchAndBoundTest, FractionalProfitsUseTheUnroundedBound) {
    // The share 0.5 of the first item would round to 0 and cut the only packing, worth 0.4.
    const BnbResult r = Run(1, {2, 1}, {1.0, 0.4});
    ASSERT_TRUE(r.ok);
    EXPECT_DOUBLE_EQ(0.4, r.incumbent);
    EXPECT_EQ((std::vector<double>{0, 1}), r.Chosen());
}

TEST_F(BranchAndBoundTest, WorkLimitIsReachedNotPassed) {
    const std::vector<double> w = {5, 4, 3, 7, 2, 6, 9, 1};
    const std::vector<double> p = {9, 6, 5, 10, 2, 7, 13, 1};
    const BnbResult free = Run(17, w, p);
    ASSERT_TRUE(free.ok);
    ASSERT_GT(free.work, 0);
    // The limit is exclusive: a run that needs exactly this much work fails, and one unit more
    // lets it finish with the same result and count.
    const BnbResult at = Run(17, w, p, 0, free.work);
    EXPECT_FALSE(at.ok);
    const BnbResult above = Run(17, w, p, 0, free.work + 1);
    ASSERT_TRUE(above.ok);
    EXPECT_EQ(free.incumbent, above.incumbent);
    EXPECT_EQ(free.work, above.work);
}

// Random small instances against every subset, with integral and with fractional profits, and
// with more items than the context's pooled vectors hold.
TEST_F(BranchAndBoundTest, MatchesEnumeration) {
    // Its pools are smaller than most instances below, which have up to 14 items, so the solver
    // also has to cope when they are too short.
    KnapsackContext small(3, 4);
    std::mt19937 rng(31122);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 400; ++trial) {
        // Can be 0, so the empty instance is covered as well.
        const int n = static_cast<int>(rng() % 15);
        const bool integral = trial % 2 == 0;
        std::vector<double> w(n), p(n);
        double total = 0;
        for (int j = 0; j < n; ++j) {
            w[j] = rng() % 6 == 0 ? 0.0 : std::round(unit(rng) * 2000) / 100;
            p[j] = integral ? std::floor(unit(rng) * 30) - 5 : unit(rng) * 30 - 5;
            total += w[j];
        }
        // At capacity 0 only items of weight 0 fit.
        const double cap = trial % 5 == 0 ? 0.0 : unit(rng) * total;
        const KnapsackReference ref = KnapsackReference::Solve(p, {w}, {cap});
        if (ref.ambiguous) continue;
        std::vector<int> index(n);
        for (int k = 0; k < n; ++k) index[k] = k;
        std::vector<int> x(n);
        double incumbent = 0;
        int64_t work = 0;
        Tools& tools = trial % 3 == 0 ? small.tools() : ctx_.tools();
        ASSERT_TRUE(KnapsackBranchAndBound(cap, tools, n, index.data(), w.data(), p.data(), incumbent,
                                           x.data(), INT64_MAX, work, false));
        std::vector<double> chosen(n, 0.0);
        double value = 0;
        for (int k = 0; k < n; ++k) {
            chosen[index[k]] = x[k];
            if (x[k]) value += p[index[k]];
        }
        EXPECT_LE(WorstRowExcess(chosen, {w}, {cap}), 1e-6) << "trial " << trial;
        // The empty packing (0) is the floor of every answer.
        const double expected = static_cast<double>(std::max<long double>(ref.best, 0));
        EXPECT_NEAR(expected, incumbent, 1e-9 * std::max(1.0, std::fabs(expected))) << "trial " << trial;
        // Recomputes the value from x, so an incumbent updated without its packing is caught.
        EXPECT_NEAR(value, incumbent, 1e-9 * std::max(1.0, std::fabs(value))) << "trial " << trial;
        EXPECT_FALSE(small.AnyPoolInUse());
    }
}

}  // namespace
}  // namespace tvo
