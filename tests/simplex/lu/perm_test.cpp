/*
 * Checks that a Perm keeps or frees its two index arrays according to the size asked for, and that
 * its release leaves no allocation counted under MemStatLuFactor.
 */
#include "simplex/lu/perm.h"

#include <gtest/gtest.h>

#include "memmanager/memman.h"
#include "tools/tools.h"

namespace tvo {
namespace {

TEST(LuPerm, SizingKeepsOrFreesArrays) {
    Tools tools(nullptr);
    Perm p(&tools);
    EXPECT_EQ(p.dim_, 0);
    p.Clear();  // on size 0: unchanged
    EXPECT_EQ(p.perm_, nullptr);
    EXPECT_EQ(p.invperm_, nullptr);

    p.SetDim(3);
    ASSERT_NE(p.perm_, nullptr);
    ASSERT_NE(p.invperm_, nullptr);
    // The reversal is its own inverse, so both arrays end up as 2, 1, 0.
    for (int k = 0; k < 3; ++k) {
        p.perm_[k] = 2 - k;
        p.invperm_[2 - k] = k;
    }
    int* perm = p.perm_;
    p.SetDim(3);  // the present size keeps both arrays and their contents
    EXPECT_EQ(p.perm_, perm);
    EXPECT_EQ(p.perm_[0], 2);
    EXPECT_EQ(p.invperm_[0], 2);

    p.SetDim(0);
    EXPECT_EQ(p.dim_, 0);
    EXPECT_EQ(p.perm_, nullptr);
    EXPECT_EQ(p.invperm_, nullptr);
    EXPECT_EQ(tools.GetMem()->GetMemAlloc().GetStats().GetCurAllocs(MemStatLuFactor), 0);
}

}  // namespace
}  // namespace tvo
