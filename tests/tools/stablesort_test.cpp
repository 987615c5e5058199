#include "tools/stablesort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace {

using Item = std::pair<int, int>;  // (key, position before the sort)

bool ByKey(const Item& a, const Item& b) {
    return a.first < b.first;
}

// Sizes around the insertion runs and the merge widths, keys with many and with no ties.
TEST(StableSortKept, GivesTheOrderOfStdStableSort) {
    const struct {
        std::size_t n;
        int keys;
    } cases[] = {{0, 1},  {1, 1},  {2, 1},  {2, 2},   {15, 3},  {16, 3},    {17, 3},
                 {31, 2}, {32, 5}, {33, 5}, {100, 7}, {257, 1}, {1000, 40}, {1000, 1000000}};
    std::mt19937 random(7);
    std::vector<Item> buffer;
    for (const auto& c : cases) {
        std::uniform_int_distribution<int> key(0, c.keys - 1);
        std::vector<Item> items;
        for (std::size_t k = 0; k < c.n; ++k) items.emplace_back(key(random), static_cast<int>(k));
        std::vector<Item> expected = items;
        std::stable_sort(expected.begin(), expected.end(), ByKey);
        tvo::StableSortKept(items, buffer, ByKey);
        EXPECT_EQ(items, expected) << "n " << c.n << ", keys " << c.keys;
    }
}

TEST(StableSortKept, ADescendingOrderAndAReusedBufferOfOtherContents) {
    std::vector<Item> items;
    for (int k = 0; k < 50; ++k) items.emplace_back(k % 4, k);
    std::vector<Item> buffer(80, Item{-1, -1});
    const auto greater = [](const Item& a, const Item& b) { return a.first > b.first; };
    std::vector<Item> expected = items;
    std::stable_sort(expected.begin(), expected.end(), greater);
    tvo::StableSortKept(items, buffer, greater);
    EXPECT_EQ(items, expected);
    // The buffer keeps its storage: a second sort of the same size takes none.
    const Item* storage = buffer.data();
    tvo::StableSortKept(items, buffer, ByKey);
    EXPECT_EQ(buffer.data(), storage);
    EXPECT_TRUE(std::is_sorted(items.begin(), items.end(), ByKey));
}

}  // namespace
