// Pivot order is part of the factor's contract: small bases whose pivot sequence is worked out
// by hand from the rules (set-up order, column pass, row pass, kernel search and tie-breaks).
#include <gtest/gtest.h>

#include <vector>

#include "simplex/lu/lutestsupport.h"

namespace tvo {
namespace {

template <class R>
class LuOrderTest : public ::testing::Test {};

typedef ::testing::Types<double, long double> Reals;
TYPED_TEST_SUITE(LuOrderTest, Reals);

std::vector<int> PivotRows(const Perm& p) {
    return std::vector<int>(p.perm_, p.perm_ + p.dim_);
}

TYPED_TEST(LuOrderTest, SetUpThenColumnPass) {
    typedef LuTestPeer<TypeParam> P;
    // Columns A = {0: 1, 1: 2}, B = {1: 3, 2: 4, 3: 5}, C = {3: 7}; basis: slack 2, A, B, C.
    LuContext ctx(4, {{{0, 1}, {1, 2}}, {{1, 3}, {2, 4}, {3, 5}}, {{3, 7}}});
    Lu<TypeParam> lu(&ctx.tools, ctx.a.get());
    lu.SetDim(4);
    std::vector<int> basis{2, 4, 5, 6};
    ASSERT_EQ(lu.Factorize(basis.data(), false), 0);
    // Set-up: the slack takes row 2, then C (processed before B and A) row 3; the column pass
    // then pivots B in row 1 and A in row 0.
    EXPECT_EQ(PivotRows(P::RowPerm(lu)), (std::vector<int>{2, 3, 1, 0}));
    EXPECT_EQ(basis, (std::vector<int>{4, 5, 2, 6}));
    EXPECT_EQ(std::vector<int>(lu.GetBasisPerm(), lu.GetBasisPerm() + 4), (std::vector<int>{2, 0, 1, 3}));
    EXPECT_EQ(P::GetL(lu).numfact_, 0);
    EXPECT_EQ(P::RunEnd(lu, 0), 2);  // first position with a U column: B's
    EXPECT_EQ(P::RunEnd(lu, 1), 1);  // first pivot that is not a slack: C's
    EXPECT_EQ(P::RunEnd(lu, 2), 0);  // row 2 keeps B's entry in U
    EXPECT_EQ(P::RunEnd(lu, 3), 0);
    EXPECT_EQ(P::BasisNz(lu), 7);
    EXPECT_EQ(P::MaxAbsBasis(lu), 7.0);
    ExpectFactorRebuildsBasis(lu, ctx, basis);
}

// Columns D = {0: 2, 1: 4}, E = {1: e1, 2: 6}, F = {1: f1, 2: 1}; row 0 is a row singleton.
void MakeRowPassBasis(double e1, double f1, std::vector<TestColumn>& cols) {
    cols = {{{0, 2}, {1, 4}}, {{1, e1}, {2, 6}}, {{1, f1}, {2, 1}}};
}

TYPED_TEST(LuOrderTest, RowPassThenKernelTieBreaks) {
    typedef LuTestPeer<TypeParam> P;
    const struct {
        double e1, f1;
        std::vector<int> basisAfter;  // variables D = 3, E = 4, F = 5
        const char* why;
    } cases[] = {
        {3, 5, {3, 5, 4}, "equal counts: the larger magnitude (F) wins"},
        {5, 5, {3, 4, 5}, "equal counts and magnitudes: the entry stored later (E) wins"},
    };
    for (const auto& c : cases) {
        std::vector<TestColumn> cols;
        MakeRowPassBasis(c.e1, c.f1, cols);
        LuContext ctx(3, cols);
        Lu<TypeParam> lu(&ctx.tools, ctx.a.get());
        lu.SetDim(3);
        std::vector<int> basis{3, 4, 5};
        ASSERT_EQ(lu.Factorize(basis.data(), false), 0) << c.why;
        EXPECT_EQ(PivotRows(P::RowPerm(lu)), (std::vector<int>{0, 1, 2})) << c.why;
        EXPECT_EQ(basis, c.basisAfter) << c.why;
        // The row pass makes the first eta (pivot row 0), the kernel the second (pivot row 1).
        const L<TypeParam>& l = P::GetL(lu);
        ASSERT_EQ(l.numfact_, 2) << c.why;
        EXPECT_EQ(l.piv_[0], 0);
        EXPECT_EQ(l.idx_[0], 1);
        EXPECT_EQ(l.val_[0], TypeParam(2));
        EXPECT_EQ(l.piv_[1], 1);
        EXPECT_EQ(l.idx_[1], 2);
        ExpectFactorRebuildsBasis(lu, ctx, basis);
    }
}

}  // namespace
}  // namespace tvo
