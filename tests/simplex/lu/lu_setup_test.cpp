// The factorization set-up: loading the basis, dropping negligible entries, pivoting single-entry
// columns, and the parameters of a new simplex run.
#include <gtest/gtest.h>

#include <vector>

#include "simplex/lu/lumatrixcols.h"
#include "simplex/lu/lutestsupport.h"

namespace tvo {
namespace {

template <class R>
class LuSetUpTest : public ::testing::Test {};

typedef ::testing::Types<double, long double> Reals;
TYPED_TEST_SUITE(LuSetUpTest, Reals);

TYPED_TEST(LuSetUpTest, AllSlackBasis) {
    typedef LuTestPeer<TypeParam> P;
    const int m = 6;
    LuContext ctx(m, {{{0, 3}, {4, 1}}});
    Lu<TypeParam> lu(&ctx.tools, ctx.a.get());
    lu.SetDim(m);
    std::vector<int> basis{4, 2, 0, 5, 1, 3};
    ASSERT_EQ(lu.Factorize(basis.data(), true), 0);
    EXPECT_EQ(basis, (std::vector<int>{0, 1, 2, 3, 4, 5}));  // position r holds the slack of row r
    EXPECT_EQ(P::BasisNz(lu), m);
    EXPECT_EQ(P::MaxAbsBasis(lu), 1.0);
    EXPECT_EQ(P::GetL(lu).numfact_, 0);
    EXPECT_EQ(P::GetU(lu).row_.nz_, m);
    for (int i = 0; i < m; ++i) {
        EXPECT_EQ(P::InvDiag(lu)[i], TypeParam(-1));
        EXPECT_EQ(P::GetU(lu).row_.size_[i], 0);
        EXPECT_EQ(P::GetU(lu).col_.size_[i], 0);
    }
    for (int which = 0; which < 4; ++which) EXPECT_EQ(P::RunEnd(lu, which), m);
    ExpectFactorRebuildsBasis(lu, ctx, basis);
}

TYPED_TEST(LuSetUpTest, EmptyBasis) {
    typedef LuTestPeer<TypeParam> P;
    LuContext ctx(0, {});
    Lu<TypeParam> lu(&ctx.tools, ctx.a.get());
    lu.SetDim(0);
    ASSERT_EQ(lu.Factorize(nullptr, true), 0);
    EXPECT_TRUE(lu.GetIsFactorized());
    EXPECT_EQ(P::BasisNz(lu), 0);
    EXPECT_EQ(P::MaxAbsBasis(lu), 0.0);
}

TYPED_TEST(LuSetUpTest, LoadingRules) {
    typedef LuTestPeer<TypeParam> P;
    const int m = 6;
    // Column 0: two kept entries (one equal to the drop tolerance) and one below it.
    // Column 1: one kept entry among dropped ones, on row 3.
    // Columns 2 and 3: single entries on row 4, at positions 2 and 3 (the later one is loaded
    // first). Column 4: a single entry on row 1, whose slack is also in the basis (position 4).
    LuContext ctx(
        m,
        {{{0, 1e-15}, {1, 5e-16}, {2, -3}}, {{0, 1e-16}, {3, 2}, {4, -1e-17}}, {{4, 7}}, {{4, 5}}, {{1, 9}}});
    Lu<TypeParam> lu(&ctx.tools, ctx.a.get());
    lu.SetDim(m);
    P::RunSetUp(lu, {6, 7, 8, 9, 1, 10});
    const U<TypeParam>& u = P::GetU(lu);
    const Markowitz<TypeParam>& mk = P::Marko(lu);
    const Perm& rp = P::RowPerm(lu);
    const Perm& cp = P::ColPerm(lu);

    // Column 0 is stored in both orientations; the entry equal to the tolerance stays.
    EXPECT_EQ(mk.colcount_[0], 2);
    EXPECT_EQ(u.col_.size_[0], 2);
    EXPECT_EQ(u.row_.size_[0], 1);
    EXPECT_EQ(u.row_.val_[u.row_.begin_[0]], TypeParam(1e-15));
    EXPECT_EQ(u.row_.size_[1], 0);
    // Column 1 pivots as a single entry on row 3.
    EXPECT_EQ(rp.perm_[cp.invperm_[1]], 3);
    EXPECT_EQ(u.col_.size_[1], 0);
    // Row 4: the later structural position wins; the other stays unpivoted and empty.
    EXPECT_EQ(rp.perm_[cp.invperm_[3]], 4);
    EXPECT_LT(cp.invperm_[2], 0);
    EXPECT_EQ(mk.colcount_[2], 0);
    // Row 1: the slack wins over the structural single entry.
    EXPECT_EQ(rp.perm_[cp.invperm_[4]], 1);
    EXPECT_EQ(P::InvDiag(lu)[1], TypeParam(-1));
    EXPECT_LT(cp.invperm_[5], 0);
    EXPECT_LT(cp.invperm_[0], 0);
    // Slack first, then the structural positions from the last to the first.
    EXPECT_EQ(cp.perm_[0], 4);
    EXPECT_EQ(cp.perm_[1], 3);
    EXPECT_EQ(cp.perm_[2], 1);
    EXPECT_EQ(mk.numpiv_, 3);
    // Kept entries only, pivoted or not: 2 + 1 + 1 + 1 + 1 + the slack.
    EXPECT_EQ(P::BasisNz(lu), 7);
    EXPECT_EQ(P::MaxAbsBasis(lu), 9.0);
    for (int r = 0; r < m; ++r) EXPECT_EQ(u.row_.size_[r], u.row_.room_[r]);
}

// A stored zero is no entry under any drop tolerance: the set-up loads exactly what it loads from
// the same columns without their zeros.
TYPED_TEST(LuSetUpTest, StoredZerosAreNoEntries) {
    typedef LuTestPeer<TypeParam> P;
    const int m = 4;
    // Column 1 keeps a single entry; the others keep two, one with the zero between them.
    const std::vector<TestColumn> withZeros{
        {{0, 0.0}, {1, 2}, {3, -1}}, {{2, 0.0}, {3, 4}}, {{0, 3}, {1, 0.0}, {2, 5}}};
    const std::vector<TestColumn> withoutZeros{{{1, 2}, {3, -1}}, {{3, 4}}, {{0, 3}, {2, 5}}};
    const std::vector<int> basis{4, 5, 6, 0};
    for (const TypeParam droptol : {TypeParam(1e-15), TypeParam(0)}) {
        SCOPED_TRACE(static_cast<double>(droptol));
        LuContext zc(m, withZeros);
        LuContext pc(m, withoutZeros);
        ASSERT_EQ(LuMatrixColumns::ColumnNz(*zc.a, 0), 3);  // the matrix keeps the zero
        Lu<TypeParam> zl(&zc.tools, zc.a.get());
        Lu<TypeParam> pl(&pc.tools, pc.a.get());
        zl.SetDim(m);
        pl.SetDim(m);
        zl.SetDropTol(droptol);
        pl.SetDropTol(droptol);
        P::RunSetUp(zl, basis);
        P::RunSetUp(pl, basis);
        EXPECT_EQ(P::BasisNz(zl), P::BasisNz(pl));
        EXPECT_EQ(P::MaxAbsBasis(zl), P::MaxAbsBasis(pl));
        EXPECT_EQ(P::Marko(zl).numpiv_, P::Marko(pl).numpiv_);
        const U<TypeParam>& zu = P::GetU(zl);
        const U<TypeParam>& pu = P::GetU(pl);
        for (int i = 0; i < m; ++i) {
            EXPECT_EQ(P::RowPerm(zl).perm_[i], P::RowPerm(pl).perm_[i]);
            EXPECT_EQ(P::Marko(zl).colcount_[i], P::Marko(pl).colcount_[i]);
            ASSERT_EQ(zu.col_.size_[i], pu.col_.size_[i]);
            for (int e = 0; e < zu.col_.size_[i]; ++e)
                EXPECT_EQ(zu.col_.idx_[zu.col_.begin_[i] + e], pu.col_.idx_[pu.col_.begin_[i] + e]);
            ASSERT_EQ(zu.row_.size_[i], pu.row_.size_[i]);
            for (int e = 0; e < zu.row_.size_[i]; ++e) {
                EXPECT_EQ(zu.row_.idx_[zu.row_.begin_[i] + e], pu.row_.idx_[pu.row_.begin_[i] + e]);
                EXPECT_EQ(zu.row_.val_[zu.row_.begin_[i] + e], pu.row_.val_[pu.row_.begin_[i] + e]);
            }
        }
    }
}

TYPED_TEST(LuSetUpTest, LayoutAfterLoading) {
    typedef LuTestPeer<TypeParam> P;
    const int m = 40;
    RandomBasis rb = MakeRandomBasis(m, RandSparse, 8);
    LuContext ctx(m, rb.cols);
    Lu<TypeParam> lu(&ctx.tools, ctx.a.get());
    lu.SetDim(m);
    P::SolveStats(lu).ModuleToAdd(2, 0).Add(LuStatCalls, 5);
    P::RunSetUp(lu, rb.basis);
    const U<TypeParam>& u = P::GetU(lu);
    // Current solve counters restart, totals survive.
    EXPECT_FALSE(P::SolveStats(lu).site[2].module[0].cur[LuStatCalls].Positive());
    EXPECT_EQ(P::SolveStats(lu).site[2].module[0].tot[LuStatCalls].AsInt(), 5);
    EXPECT_EQ(P::GetL(lu).numfact_, 0);
    for (int r = 0; r < m; ++r) EXPECT_EQ(P::GetL(lu).vecof_[r], -1);
    // Both stores list every vector in index order; rows have exact room and list their
    // structural columns from the last position to the first.
    for (const UMatrix<TypeParam>* s : {&u.row_, &u.col_}) {
        int expect = 0;
        for (const int v : s->order_) EXPECT_EQ(v, expect++);
        EXPECT_EQ(expect, m);
    }
    long long stored = 0;
    for (int r = 0; r < m; ++r) {
        EXPECT_EQ(u.row_.size_[r], u.row_.room_[r]);
        for (long long q = u.row_.begin_[r] + 1; q < u.row_.begin_[r] + u.row_.size_[r]; ++q)
            EXPECT_LT(u.row_.idx_[q], u.row_.idx_[q - 1]);
        stored += u.row_.size_[r];
    }
    EXPECT_EQ(u.row_.used_, stored);
    EXPECT_EQ(u.col_.used_, stored);
}

TYPED_TEST(LuSetUpTest, RepeatedRowInAColumnIsRefused) {
    LuContext ctx(3, {{{0, 1}, {2, 4}, {0, 2}}});
    Lu<TypeParam> lu(&ctx.tools, ctx.a.get());
    lu.SetDim(3);
    std::vector<int> basis{3, 1, 2};
    EXPECT_EQ(ExcCode([&] { lu.Factorize(basis.data(), false); }), TvoRetPosBug);
    EXPECT_FALSE(lu.GetIsFactorized());
    EXPECT_FALSE(ctx.tools.GetMem()->PoolsInUse(0, false));
}

TYPED_TEST(LuSetUpTest, ResetParams) {
    typedef LuTestPeer<TypeParam> P;
    Tools tools(nullptr);
    tools.GetMem()->SetSize(1000, 10, 1010);
    const struct {
        int m, depth;
    } cases[] = {{25, 25}, {1000, 40}, {0, 1}, {40, 40}};
    for (const auto& c : cases) {
        Lu<TypeParam> lu(&tools, nullptr);
        lu.SetDim(c.m);
        P::MaxUpdates(lu) = 5;
        P::MarkoTol(lu) = TypeParam(0.9);
        P::DropTol(lu) = TypeParam(1e-9);
        lu.ResetParams();
        EXPECT_EQ(P::SearchDepth(lu), c.depth) << c.m;
        EXPECT_EQ(P::MaxUpdates(lu), 300);
        EXPECT_EQ(P::MarkoTol(lu), TypeParam(0.008));
        EXPECT_EQ(P::DropTol(lu), TypeParam(1e-9));
    }
}

}  // namespace
}  // namespace tvo
