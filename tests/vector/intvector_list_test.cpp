// The index-set operations of IntVector: constant-time listing, lookup, removal and emptying.
#include <gtest/gtest.h>

#include <vector>

#include "env/env.h"
#include "memmanager/memman.h"
#include "tools/tools.h"
#include "vector/sparsevector.h"

namespace tvo {
namespace {

std::vector<int> Listed(const IntVector& v) {
    return std::vector<int>(v.items_, v.items_ + v.size_);
}

TEST(IntVectorList, RemovalMovesTheLastEntryIntoTheGap) {
    Env env;
    Tools tools(&env);
    tools.GetMem()->SetSize(10, 10, 20);
    IntVector v(&tools, 10, 0);
    for (int i : {5, 7, 9, 2}) v.AddIdx(i);
    v.AddIfAbsent(7);
    EXPECT_EQ(Listed(v), (std::vector<int>{5, 7, 9, 2}));
    v.RemoveIdx(7);
    EXPECT_EQ(Listed(v), (std::vector<int>{5, 2, 9}));
    v.RemoveIdx(7);  // absent: nothing
    v.RemoveIdx(9);  // the last entry
    EXPECT_EQ(Listed(v), (std::vector<int>{5, 2}));
    for (int p = 0; p < v.size_; ++p) EXPECT_EQ(v.InVec(v.items_[p]), p);
    EXPECT_FALSE(v.IsInVec(7));
    EXPECT_FALSE(v.IsInVec(9));
    v.AddIdx(9);
    EXPECT_EQ(v.InVec(9), 2);

    // Emptying unlists everything at once; the next user of the pooled marks starts empty.
    v.Clear();
    EXPECT_EQ(v.size_, 0);
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(v.IsInVec(i)) << i;
    v.AddIdx(3);
    EXPECT_EQ(v.InVec(3), 0);
}

TEST(IntVectorList, DestroyedSetLeavesNoMarkToTheNextOne) {
    Env env;
    Tools tools(&env);
    tools.GetMem()->SetSize(6, 6, 12);
    {
        IntVector used(&tools, 6, 1);
        for (int i = 0; i < 6; ++i) used.AddIdx(i);
        used.RemoveIdx(2);
    }
    IntVector next(&tools, 6, 1);
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(next.IsInVec(i)) << i;
}

}  // namespace
}  // namespace tvo
