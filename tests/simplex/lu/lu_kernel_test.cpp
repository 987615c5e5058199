// The kernel's pivot rule and drop tolerance on small bases worked out by hand.
#include <gtest/gtest.h>

#include <vector>

#include "simplex/lu/lutestsupport.h"

namespace tvo {
namespace {

template <class R>
class LuKernelTest : public ::testing::Test {};

typedef ::testing::Types<double, long double> Reals;
TYPED_TEST_SUITE(LuKernelTest, Reals);

TYPED_TEST(LuKernelTest, ReferenceMagnitudeBands) {
    typedef LuTestPeer<TypeParam> P;
    // The bands are closed above: a largest magnitude on a band's upper edge takes that band.
    const struct {
        double x, factor;
    } cases[] = {{200000, 0.01}, {100000, 0.05}, {1000, 0.1},  {10, 0.5},
                 {0.01, 0.8},    {0.001, 1.0},   {0.0004, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        // Both columns of a 2 x 2 block have two entries: the kernel starts on it at once.
        LuContext ctx(2, {{{0, c.x}, {1, 1}}, {{0, c.x / 2}, {1, 3}}});
        Lu<TypeParam> lu(&ctx.tools, ctx.a.get());
        lu.SetDim(2);
        P::RunSetUp(lu, {2, 3});
        P::RunPasses(lu);
        ASSERT_EQ(P::Marko(lu).numpiv_, 0);
        P::SetUpMarko(lu);
        long double best = 4;
        P::EvaluateRow(lu, 0, 1, TypeParam(0.008), best);
        const TypeParam s = TypeParam(c.factor) * TypeParam(c.x);
        EXPECT_EQ(P::Marko(lu).rowmax_[0], s);
        // The larger entry (equal counts) is chosen: merit 1 weighted by s / x, at most 0.99.
        TypeParam ratio = s / TypeParam(c.x);
        if (!(ratio < TypeParam(0.99))) ratio = TypeParam(0.99);
        int top;
        long double key;
        P::Marko(lu).meritheap_.Top(top, key);
        EXPECT_EQ(top, 0);
        EXPECT_EQ(key, static_cast<long double>(ratio));
        EXPECT_EQ(best, 1);
        EXPECT_FALSE(P::Marko(lu).rowheap_.Contains(0));
        lu.TrashLu();
    }
}

TYPED_TEST(LuKernelTest, ThresholdDecidesWhichEntriesQualify) {
    typedef LuTestPeer<TypeParam> P;
    // Row 0 holds 1 in a column of count 2 and 100 in a column of count 3; its reference
    // magnitude is 10.
    LuContext ctx(3, {{{0, 1}, {1, 2}}, {{0, 100}, {1, 1}, {2, 1}}, {{1, 1}, {2, 4}}});
    const struct {
        double threshold;
        long double key, best;
    } cases[] = {
        {0.008, 0.99L, 1},  // 1 qualifies and has the smaller count; ratio 10 is capped at 0.99
        {0.5, 0.2L, 2},     // only 100 qualifies: merit 2, ratio 0.1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.threshold);
        Lu<TypeParam> lu(&ctx.tools, ctx.a.get());
        lu.SetDim(3);
        P::RunSetUp(lu, {3, 4, 5});
        P::RunPasses(lu);
        P::SetUpMarko(lu);
        long double best = 9;
        P::EvaluateRow(lu, 0, 1, TypeParam(c.threshold), best);
        int top;
        long double key;
        P::Marko(lu).meritheap_.Top(top, key);
        EXPECT_EQ(P::Marko(lu).rowmax_[0], TypeParam(0.1) * TypeParam(100));
        EXPECT_NEAR(static_cast<double>(key), static_cast<double>(c.key), 1e-15);
        EXPECT_EQ(best, c.best);
        lu.TrashLu();
    }
}

TYPED_TEST(LuKernelTest, UpdatedEntryAtTheDropToleranceStays) {
    typedef LuTestPeer<TypeParam> P;
    // Row 0 is a row singleton; the kernel then pivots row 1 on F = 4, and row 2's entry in E
    // becomes e - 3 / 4.
    for (double e : {1.0, 0.875}) {
        SCOPED_TRACE(e);
        LuContext ctx(3, {{{0, 2}, {1, 4}}, {{1, 3}, {2, e}}, {{1, 4}, {2, 1}}});
        Lu<TypeParam> lu(&ctx.tools, ctx.a.get());
        lu.SetDim(3);
        P::DropTol(lu) = TypeParam(0.25);
        std::vector<int> basis{3, 4, 5};
        const LuRes res = lu.Factorize(basis.data(), false);
        if (e == 1.0) {
            // 1 - 0.75 equals the tolerance: kept, and it is the last pivot.
            ASSERT_EQ(res, 0);
            EXPECT_EQ(P::InvDiag(lu)[2], TypeParam(4));
            ExpectFactorRebuildsBasis(lu, ctx, basis);
        } else {
            // 0.125 is dropped from row and column: the basis comes out singular.
            ASSERT_EQ(res, 1);
            ASSERT_EQ(P::NumSing(lu), 1);
            EXPECT_EQ(P::Sing(lu)[0].idx, 2);
        }
    }
}

TYPED_TEST(LuKernelTest, FillInAtTheDropToleranceIsMade) {
    typedef LuTestPeer<TypeParam> P;
    // Rows [2 1 0], [1 0 1], [0 1 1]: eliminating row 0 fills row 1 with -0.5.
    LuContext ctx(3, {{{0, 2}, {1, 1}}, {{0, 1}, {2, 1}}, {{1, 1}, {2, 1}}});
    for (double tol : {0.5, 0.75}) {
        SCOPED_TRACE(tol);
        Lu<TypeParam> lu(&ctx.tools, ctx.a.get());
        lu.SetDim(3);
        P::DropTol(lu) = TypeParam(tol);
        std::vector<int> basis{3, 4, 5};
        ASSERT_EQ(lu.Factorize(basis.data(), false), 0);
        long double scale = 0;
        const long double err = RebuildError(lu, ctx, basis, scale);
        if (tol == 0.5) {
            EXPECT_LT(err, 1e-12L);  // the fill-in was made: L U is the basis
        } else {
            EXPECT_NEAR(static_cast<double>(err), 0.5, 1e-12);  // the fill-in was left out
        }
    }
}

}  // namespace
}  // namespace tvo
