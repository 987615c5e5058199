// The cover searches of the knapsack cover separator on hand-made knapsacks whose covers are
// worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "cuts/knapsack.h"
#include "memmanager/memman.h"
#include "tools/tools.h"

namespace tvo {
namespace {

constexpr int kSearchCols = 12;

// A work vector of the fixture's dimension holding the given (column, weight) items.
struct SearchVec : KnapsackCover::Vec {
    SearchVec(Tools& tools, const std::vector<std::pair<int, double>>& items)
        : KnapsackCover::Vec(&tools, kSearchCols, 1) {
        for (const auto& it : items) AddIdx(it.first, it.second);
    }
};

struct SearchFixture {
    SearchFixture() : tools(nullptr), sep(Sized(tools), nullptr, kSearchCols) {}
    static Tools& Sized(Tools& t) {
        t.GetMem()->SetSize(kSearchCols, kSearchCols, 2 * kSearchCols + 1);
        return t;
    }
    Tools tools;
    KnapsackCover sep;
};

std::vector<int> SortedColumns(const KnapsackCover::Vec& v) {
    std::vector<int> cols;
    for (int p = 0; p < v.size_; ++p) cols.push_back(v.items_[p].idx);
    std::sort(cols.begin(), cols.end());
    return cols;
}

double SearchWeight(const KnapsackCover::Vec& v) {
    double w = 0;
    for (int p = 0; p < v.size_; ++p) w += v.items_[p].val;
    return w;
}

TEST(KnapsackGreedyCover, TakesFractionalItemsUntilFull) {
    struct Case {
        std::vector<std::pair<int, double>> knap;
        std::vector<double> x;
        bool found;
        std::vector<int> cover;
    } cases[] = {
        {{{0, 5}, {1, 4}, {2, 3}}, {0.9, 0.8, 0.5}, true, {0, 1}},
        {{{0, 5}, {1, 4}, {2, 3}}, {1.0, 0.95, 0.5}, false, {}},  // the item at one is never taken
        {{{0, 5}, {1, 4}}, {0.6, 0.3}, false, {}},                // full, not violated
    };
    for (const Case& c : cases) {
        SearchFixture f;
        SearchVec knap(f.tools, c.knap);
        SearchVec cover(f.tools, {});
        SearchVec rest(f.tools, {});
        double rhs = 8;
        ASSERT_EQ(f.sep.GreedyCover(knap, rhs, c.x.data(), cover, rest), c.found);
        if (c.found) {
            EXPECT_EQ(SortedColumns(cover), c.cover);
            EXPECT_EQ(SortedColumns(rest), std::vector<int>{2});
        }
        EXPECT_EQ(cover.size_ + rest.size_, knap.size_);
    }
}

TEST(KnapsackMinimalCover, LightKnapsackFailsBeforeSorting) {
    SearchFixture f;
    const double x[3] = {0.1, 0.9, 0.5};
    SearchVec knap(f.tools, {{0, 1}, {1, 2}, {2, 3}});
    SearchVec cover(f.tools, {});
    SearchVec rest(f.tools, {});
    double rhs = 6 - 0.5e-7;  // the total weight 6 stays below rhs + 1e-7
    EXPECT_FALSE(f.sep.SearchMinzcovLP(knap, rhs, x, cover, rest));
    EXPECT_FALSE(f.sep.SearchMinzcov(knap, rhs, x, cover, rest));
    EXPECT_EQ(knap.items_[0].idx, 0);
    EXPECT_EQ(knap.items_[1].idx, 1);
    EXPECT_EQ(knap.items_[2].idx, 2);
}

TEST(KnapsackMinimalCover, LpRoundingNeedsSlackBelowOne) {
    // 4 y0 + 4 y1 + 4 y2 <= 7: y0 (x = 0) fits into the room left out of the cover; the cover
    // {y1, y2} has slack (1 - x1) + 0.
    for (const auto& [x1, found] : {std::pair<double, bool>{1e-7, true}, {0.5e-7, false}}) {
        SearchFixture f;
        const double x[3] = {0.0, x1, 1.0};
        SearchVec knap(f.tools, {{0, 4}, {1, 4}, {2, 4}});
        SearchVec cover(f.tools, {});
        SearchVec rest(f.tools, {});
        double rhs = 7;
        ASSERT_EQ(f.sep.SearchMinzcovLP(knap, rhs, x, cover, rest), found) << x1;
        if (found) {
            EXPECT_EQ(SortedColumns(cover), (std::vector<int>{1, 2}));
            EXPECT_EQ(SortedColumns(rest), std::vector<int>{0});
        }
    }
}

TEST(KnapsackMinimalCover, SingleItemCoverOnlyFromTheExactSearch) {
    SearchFixture f;
    const double x[3] = {0.9, 0.5, 0.5};
    const std::vector<std::pair<int, double>> items = {{0, 10}, {1, 1}, {2, 1}};
    {
        SearchVec knap(f.tools, items), cover(f.tools, {}), rest(f.tools, {});
        double rhs = 5;
        EXPECT_FALSE(f.sep.SearchMinzcovLP(knap, rhs, x, cover, rest));
    }
    SearchVec knap(f.tools, items), cover(f.tools, {}), rest(f.tools, {});
    ASSERT_TRUE(f.sep.SearchMinzcov(knap, 5, x, cover, rest));
    EXPECT_EQ(SortedColumns(cover), std::vector<int>{0});
    EXPECT_EQ(SortedColumns(rest), (std::vector<int>{1, 2}));

    // The JE searches end with one fractional item (the other sits at one).
    const double xJe[2] = {0.5, 1.0};
    SearchVec knapJe(f.tools, {{0, 10}, {1, 3}}), coverJe(f.tools, {}), restJe(f.tools, {});
    SearchVec atOne(f.tools, {});
    double rhs = 5;
    EXPECT_FALSE(f.sep.SearchHeuristicJECover(knapJe, rhs, xJe, coverJe, restJe));
    restJe.Clear();
    EXPECT_FALSE(f.sep.SearchJECover(knapJe, rhs, xJe, coverJe, atOne, restJe));
}

TEST(KnapsackMinimalCover, ExactSearchNeedsSlackBelowOne) {
    // 3 y0 + 3 y1 + 3 y2 <= 5: every cover has two items; slack 2 (1 - x).
    for (const auto& [xv, found] : {std::pair<double, bool>{0.5, false}, {0.6, true}}) {
        SearchFixture f;
        const double x[3] = {xv, xv, xv};
        SearchVec knap(f.tools, {{0, 3}, {1, 3}, {2, 3}}), cover(f.tools, {}), rest(f.tools, {});
        ASSERT_EQ(f.sep.SearchMinzcov(knap, 5, x, cover, rest), found) << xv;
        if (found) {
            EXPECT_EQ(cover.size_, 2);
            EXPECT_EQ(rest.size_, 1);
        }
    }
}

TEST(KnapsackMinimalCover, MinimisingKeepsAnItemWhoseRemovalLeavesExactlyTheCapacity) {
    // 5 y0 + 3 y1 + 2 y2 <= 8 with y2 at one: the cover {y0, y1, y2} weighs 10 and without y2
    // exactly 8, so y2 stays.
    SearchFixture f;
    const double x[3] = {0.8, 0.7, 1.0};
    SearchVec knap(f.tools, {{0, 5}, {1, 3}, {2, 2}}), cover(f.tools, {}), rest(f.tools, {});
    double rhs = 8;
    ASSERT_TRUE(f.sep.SearchHeuristicJECover(knap, rhs, x, cover, rest));
    EXPECT_EQ(SortedColumns(cover), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(rest.size_, 0);
}

TEST(KnapsackMinimalCover, ExactSearchNeverReturnsANonCover) {
    // 4 y0 + 2 y1 + 1 y2 <= 4: the best packing outside the cover may reach the solver's
    // tolerance over its capacity W - 1e-7 - 4 = 3 - 1e-7; the items left out must still
    // weigh more than 4.
    SearchFixture f;
    const double x[3] = {0.9, 0.9, 0.0};
    SearchVec knap(f.tools, {{0, 4}, {1, 2}, {2, 1}}), cover(f.tools, {}), rest(f.tools, {});
    if (f.sep.SearchMinzcov(knap, 4, x, cover, rest)) {
        EXPECT_GT(SearchWeight(cover), 4);
    }
}

TEST(KnapsackJECover, NoFractionalItemGivesNothing) {
    SearchFixture f;
    const double x[3] = {1.0, 0.99999995, 0.5e-7};
    SearchVec knap(f.tools, {{0, 4}, {1, 4}, {2, 4}}), cover(f.tools, {}), rest(f.tools, {});
    SearchVec atOne(f.tools, {});
    double rhs = 7;
    EXPECT_FALSE(f.sep.SearchHeuristicJECover(knap, rhs, x, cover, rest));
    rest.Clear();
    EXPECT_FALSE(f.sep.SearchJECover(knap, rhs, x, cover, atOne, rest));
}

TEST(KnapsackJECover, ExtendedCoverEvenWhenNotViolated) {
    // 5 y0 + 4 y1 + 4 y2 + 2 y3 <= 8 with y3 at one: r = 6; greedy by x takes y1 (t = 2), the
    // heaviest left (5) no longer fits, so y0 (the first remaining item of weight >= 2) joins.
    const double xLow[4] = {0.3, 0.4, 0.2, 1.0};
    const double xHigh[4] = {0.7, 0.8, 0.2, 1.0};
    for (const double* x : {xLow, xHigh}) {
        SearchFixture f;
        const std::vector<std::pair<int, double>> items = {{0, 5}, {1, 4}, {2, 4}, {3, 2}};
        SearchVec knap(f.tools, items), cover(f.tools, {}), rest(f.tools, {}), atOne(f.tools, {});
        double rhs = 8;
        ASSERT_TRUE(f.sep.SearchJECover(knap, rhs, x, cover, atOne, rest));
        EXPECT_EQ(SortedColumns(cover), (std::vector<int>{0, 1}));
        EXPECT_EQ(SortedColumns(atOne), std::vector<int>{3});
        EXPECT_EQ(SortedColumns(rest), std::vector<int>{2});
        EXPECT_EQ(cover.items_[0].val, 5);  // sorted by weight

        SearchVec knap2(f.tools, items), cover2(f.tools, {}), rest2(f.tools, {});
        const bool violated = x == xHigh;  // 0.7 + 0.8 > 1
        ASSERT_EQ(f.sep.SearchHeuristicJECover(knap2, rhs, x, cover2, rest2), violated);
        if (violated) {
            // {y0, y1, y3} weighs 11; dropping y3 leaves 9 > 8, so the minimal cover is {y0, y1}.
            EXPECT_EQ(SortedColumns(cover2), (std::vector<int>{0, 1}));
            EXPECT_GT(SearchWeight(cover2), rhs);
        }
    }
}

TEST(KnapsackSolve, OptimalPackings) {
    SearchFixture f;
    const double profit[4] = {3, 4, 5, 1};
    const double weight[4] = {2, 3, 4, 5};
    double best = -1;
    int packed[4] = {9, 9, 9, 9};
    ASSERT_TRUE(f.sep.SolveKnapsack(4, 5, profit, weight, best, packed));
    EXPECT_NEAR(best, 7, 1e-9);
    EXPECT_EQ(std::vector<int>(packed, packed + 4), (std::vector<int>{1, 1, 0, 0}));
    // Fractional profits (1 - x) as the exact cover search hands them over.
    const double frac[3] = {0.1, 0.5, 0.5};
    const double w3[3] = {10, 1, 1};
    ASSERT_TRUE(f.sep.SolveKnapsack(3, 7 - 1e-7, frac, w3, best, packed));
    EXPECT_NEAR(best, 1.0, 1e-9);
    EXPECT_EQ(std::vector<int>(packed, packed + 3), (std::vector<int>{0, 1, 1}));
}

}  // namespace
}  // namespace tvo
