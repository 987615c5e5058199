// Cut pool: reading single cuts and copying all cuts as the rows of a matrix.
#include <gtest/gtest.h>

#include <vector>

#include "cuts/cutpool/cutpool.h"
#include "cuts/cutpooltestpeer.h"
#include "support/testsupport.h"

namespace tvo {
namespace {

using cutpooltest::AppendCut;
using cutpooltest::ReadBack;
using cutpooltest::SizedTools;

// Reads with a bad index or too little room must raise whether or not the pool is shared, and a
// raise must not leave the pool's lock held.
TEST(CutPoolReadTest, OutOfRangeAndTooSmallReadsRaiseInBothModes) {
    for (bool shared : {false, true}) {
        SizedTools t;
        CutPool p(t.tools, 0, 3);
        CutPoolTestPeer::Shared(p) = shared;
        EXPECT_EQ(test::ExcCodeOf([&] { ReadBack(p, 0); }), TvoRetPosBug);
        ASSERT_TRUE(AppendCut(p, TvoBndUp, 0, 1, {0, 2}, {1, 1}));
        EXPECT_EQ(test::ExcCodeOf([&] { ReadBack(p, 1); }), TvoRetPosBug);
        EXPECT_EQ(test::ExcCodeOf([&] { ReadBack(p, -1); }), TvoRetPosBug);
        char key = 0;
        double lo = 0;
        double up = 0;
        int nz = 0;
        // Room for one entry, while cut 0 has two; the last argument of the calls below states
        // that room.
        int idx[1];
        double val[1];
        EXPECT_EQ(test::ExcCodeOf([&] { p.GetCutI(0, key, lo, up, nz, idx, val, 1); }), TvoRetPosBug);
        EXPECT_EQ(test::ExcCodeOf([&] { p.GetCutIST(0, key, lo, up, nz, idx, val, 1); }), TvoRetPosBug);
        // A lock still held after a raise would block the next locked operation on the pool.
        EXPECT_TRUE(CutPoolTestPeer::LockIsFree(p));
    }
}

// Copies two pools into one matrix. Passing false starts the matrix anew, and true adds the cuts
// below the rows already there.
TEST(CutPoolReadTest, CopiesStackPoolsAsRows) {
    SizedTools t;
    CutPool first(t.tools, 0, 4);
    CutPool second(t.tools, 0, 4);
    Matrix out(t.tools, MemStatMatrix);
    // An empty pool still gives the matrix its 4 columns, with no rows.
    first.GetCopyColMatrix(out, false);
    EXPECT_EQ(out.GetCons(), 0);
    EXPECT_EQ(out.GetVars(), 4);

    ASSERT_TRUE(AppendCut(first, TvoBndUp, 0, 1, {0}, {1}));
    ASSERT_TRUE(AppendCut(first, TvoBndUp, 0, 1, {1, 2}, {1, 2}));
    // The three cuts pair x3 with a different variable, so none is refused as parallel.
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(AppendCut(second, TvoBndUp, 0, 1, {3, k}, {1, 3}));
    first.GetCopyColMatrix(out, false);
    second.GetCopyColMatrix(out, true);
    ASSERT_EQ(out.GetCons(), 5);
    EXPECT_EQ(out.GetVars(), 4);
    EXPECT_TRUE(out.IsColOrder());
    double v = 0;
    // Cut {1, 2} on x1 and x2 was divided by 2, so x2 has coefficient 1.
    out.ApiGetIJ(1, 2, &v);
    EXPECT_DOUBLE_EQ(v, 1);
    for (int k = 0; k < 3; ++k) {
        // Stored as x_k + x_3 / 3 after scaling.
        out.ApiGetIJ(2 + k, k, &v);
        // The first pool fills rows 0 and 1, so cut k of the second is row 2 + k.
        EXPECT_DOUBLE_EQ(v, 1);
        out.ApiGetIJ(2 + k, 3, &v);
        EXPECT_DOUBLE_EQ(v, 1.0 / 3);
    }
    // The pools stay readable afterwards.
    EXPECT_EQ(ReadBack(second, 2).entries.size(), 2u);
}

}  // namespace
}  // namespace tvo
