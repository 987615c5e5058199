#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "simplex/lu/lupool.h"
#include "simplex/lu/lusolvetestsupport.h"

namespace tvo {
namespace {

template <class R>
class LuUpdateTest : public ::testing::Test {};

typedef ::testing::Types<double, long double> Reals;
TYPED_TEST_SUITE(LuUpdateTest, Reals);

// Solves with the updated factor agree with the dense reference of the new basis.
template <class R>
void ExpectSolvesMatch(Lu<R>& lu, LuContext& ctx, const std::vector<int>& head, std::mt19937& gen,
                       double tol) {
    const int m = lu.GetDim();
    for (int k = 0; k < m; ++k) ASSERT_EQ(lu.GetHead(k), head[k]);
    const DenseBasis ref(ctx, head);
    for (int k : {1, 4, m}) {
        const DenseEntries rhs = RandomRhs(m, k, gen);
        SparseVector<R, true> in(&ctx.tools, m, 0), out(&ctx.tools, m, 0);
        FillVector(in, rhs);
        lu.FtranAuto(in, out, FtranXb, static_cast<R>(1e-14), nullptr, true);
        EXPECT_LE(RelativeError(out, ref.Ftran(Densify(rhs, m))), tol) << "Ftran, " << k;
        lu.BtranAuto(in, out, BtranY, static_cast<R>(1e-14), true);
        EXPECT_LE(RelativeError(out, ref.Btran(Densify(rhs, m))), tol) << "Btran, " << k;
    }
    ExpectWorkClean(ctx.tools, lu);
}

// Random bases and up to 300 simplex-like basis changes: after each update the factor keeps its
// storage invariants and solves like a fresh factorization of the new basis.
TYPED_TEST(LuUpdateTest, SequencesOfBasisChanges) {
    typedef TypeParam R;
    struct Case {
        int m, changes;
        double structural;
    } cases[] = {{1, 10, 1.0}, {2, 20, 0.5}, {5, 40, 0.8}, {30, 300, 0.8}, {90, 120, 0.6}, {200, 60, 0.9}};
    for (const Case& c : cases) {
        for (unsigned seed = 1; seed <= 2; ++seed) {
            SCOPED_TRACE(testing::Message() << "m " << c.m << ", seed " << seed);
            std::mt19937 gen(7919 * c.m + seed);
            LuContext ctx(c.m, MakeColumns(c.m, 3 * c.m, gen));
            Lu<R> lu(&ctx.tools, ctx.a.get());
            lu.SetDim(c.m);
            std::vector<int> head = FactorizeRandomStart(lu, c.m, 3 * c.m, c.structural, gen);
            int made = 0;
            for (int step = 0; step < c.changes; ++step) {
                const int res = SimplexStep(lu, ctx, head, gen);
                if (res == -1) continue;
                ASSERT_EQ(res, 0) << "change " << step;
                ++made;
                EXPECT_EQ(lu.GetNumUpdates(), made);
                ExpectFactorInvariants(lu);
                ExpectSolvesMatch(lu, ctx, head, gen, 1e-9);
                if (::testing::Test::HasFailure()) return;
            }
            EXPECT_GT(made, 0);
        }
    }
}

// In a factor of more than a thousand rows the update renumbers the steps of a long shift in one
// pass over the whole inverse order and those of a short one step by step. After every basis change
// the step order is the old one with the leaving position moved to the last step of its spike, and
// each basis column solves to its unit vector.
TYPED_TEST(LuUpdateTest, StepShiftsOfALargeFactor) {
    typedef TypeParam R;
    typedef LuTestPeer<R> P;
    const int m = 1500;
    const R tol = static_cast<R>(1e-12);
    std::mt19937 gen(31337);
    LuContext ctx(m, MakeColumns(m, 2 * m, gen, 4));
    Lu<R> lu(&ctx.tools, ctx.a.get());
    lu.SetDim(m);
    std::vector<int> head = FactorizeRandomStart(lu, m, 2 * m, 0.9, gen);
    const Perm& rp = P::RowPerm(lu);
    std::uniform_int_distribution<int> pick(m, 3 * m - 1);
    int longShifts = 0;
    int shortShifts = 0;
    for (int change = 0; change < 80; ++change) {
        SCOPED_TRACE(testing::Message() << "change " << change);
        int q = pick(gen);
        while (std::find(head.begin(), head.end(), q) != head.end()) q = pick(gen);
        SparseVector<R, true> in(&ctx.tools, m, 0), d(&ctx.tools, m, 0), spike(&ctx.tools, m, 0);
        for (const auto& e : ctx.VarColumn(q)) in.AddIdx(e.first, static_cast<R>(e.second));
        lu.FtranAuto(in, d, FtranUpCol, tol, &spike, true);
        if (d.size_ == 0) continue;
        int leave = 0;
        for (int k = 1; k < d.size_; ++k)
            if (std::fabs(d.items_[k].val) > std::fabs(d.items_[leave].val)) leave = k;
        const int pos = d.items_[leave].idx;
        const int p = rp.invperm_[pos];
        int t = -1;
        for (int k = 0; k < spike.size_; ++k)
            if (std::fabs(spike.items_[k].val) >= tol) t = std::max(t, rp.invperm_[spike.items_[k].idx]);
        std::vector<int> expected(rp.perm_, rp.perm_ + m);
        if (t > p) std::rotate(expected.begin() + p, expected.begin() + p + 1, expected.begin() + t + 1);
        ASSERT_EQ(lu.Update(pos, q, d.items_[leave].val, spike, tol), 0);
        head[pos] = q;
        if (6 * (t - p) > m)
            ++longShifts;
        else if (t > p)
            ++shortShifts;
        EXPECT_EQ(std::vector<int>(rp.perm_, rp.perm_ + m), expected);
        ExpectFactorInvariants(lu);
        if (change % 20 != 19) continue;
        for (int k = 0; k < m; k += 7) {
            SparseVector<R, true> col(&ctx.tools, m, 0), x(&ctx.tools, m, 0);
            for (const auto& e : ctx.VarColumn(head[k])) col.AddIdx(e.first, static_cast<R>(e.second));
            lu.FtranAuto(col, x, FtranXb, static_cast<R>(1e-14), nullptr, true);
            std::vector<long double> unit(m, 0.0L);
            unit[k] = 1.0L;
            EXPECT_LE(RelativeError(x, unit), 1e-9) << "position " << k;
        }
        if (::testing::Test::HasFailure()) return;
    }
    EXPECT_GT(longShifts, 0);
    EXPECT_GT(shortShifts, 0);
    ExpectWorkClean(ctx.tools, lu);
}

// The dense form of a solve's result.
template <class R>
std::vector<R> DenseOf(const SparseVector<R, true>& v, int m) {
    std::vector<R> dense(m, R(0));
    for (int p = 0; p < v.size_; ++p) dense[v.items_[p].idx] = v.items_[p].val;
    return dense;
}

// A copy of an updated factor (moved U vectors, gaps in its stores, update etas) solves and
// updates exactly as its source does.
TYPED_TEST(LuUpdateTest, CopyOfAnUpdatedFactorActsAsItsSource) {
    typedef TypeParam R;
    for (const int m : {30, 90}) {
        SCOPED_TRACE(testing::Message() << "m " << m);
        std::mt19937 gen(104729 + m);
        LuContext ctx(m, MakeColumns(m, 3 * m, gen));
        Lu<R> lu(&ctx.tools, ctx.a.get());
        lu.SetDim(m);
        std::vector<int> head = FactorizeRandomStart(lu, m, 3 * m, 0.8, gen);
        for (int step = 0; step < 40; ++step) ASSERT_GE(SimplexStep(lu, ctx, head, gen), -1);
        ASSERT_GT(lu.GetNumUpdates(), 0);
        Lu<R> copy(&ctx.tools, ctx.a.get());
        copy.Copy(lu);
        std::vector<int> copyHead = head;
        for (int round = 0; round < 2; ++round) {
            for (int k : {1, 5, m}) {
                const DenseEntries rhs = RandomRhs(m, k, gen);
                SparseVector<R, true> in(&ctx.tools, m, 0), a(&ctx.tools, m, 0), b(&ctx.tools, m, 0);
                FillVector(in, rhs);
                lu.FtranAuto(in, a, FtranXb, static_cast<R>(1e-14), nullptr, true);
                copy.FtranAuto(in, b, FtranXb, static_cast<R>(1e-14), nullptr, true);
                EXPECT_EQ(DenseOf(a, m), DenseOf(b, m)) << "Ftran, " << k;
                lu.BtranAuto(in, a, BtranY, static_cast<R>(1e-14), true);
                copy.BtranAuto(in, b, BtranY, static_cast<R>(1e-14), true);
                EXPECT_EQ(DenseOf(a, m), DenseOf(b, m)) << "Btran, " << k;
            }
            // The same basis change on both.
            std::mt19937 twin = gen;
            const int res = SimplexStep(lu, ctx, head, gen);
            EXPECT_EQ(SimplexStep(copy, ctx, copyHead, twin), res);
            EXPECT_EQ(head, copyHead);
            ExpectFactorInvariants(copy);
        }
    }
}

// A saved copy of an updated factor taken back by RestoreCopy (its row-wise L taken as it is)
// and by Copy (the row-wise L built again), each over a used factor, solves and updates exactly
// as the factor it was saved from does; so does a copy of a factor that was never factorized.
TYPED_TEST(LuUpdateTest, RestoredCopyActsAsTheSavedFactor) {
    typedef TypeParam R;
    for (const int m : {25, 80}) {
        SCOPED_TRACE(testing::Message() << "m " << m);
        std::mt19937 gen(7919 + m);
        LuContext ctx(m, MakeColumns(m, 3 * m, gen));
        Lu<R> lu(&ctx.tools, ctx.a.get()), saved(&ctx.tools, ctx.a.get());
        Lu<R> restored(&ctx.tools, ctx.a.get()), copied(&ctx.tools, ctx.a.get());
        Lu<R> blank(&ctx.tools, ctx.a.get());
        lu.SetDim(m);
        restored.SetDim(m);
        std::vector<int> head = FactorizeRandomStart(lu, m, 3 * m, 0.8, gen);
        std::vector<int> usedHead = FactorizeRandomStart(restored, m, 3 * m, 0.5, gen);
        for (int step = 0; step < 30; ++step) {
            ASSERT_GE(SimplexStep(lu, ctx, head, gen), -1);
            ASSERT_GE(SimplexStep(restored, ctx, usedHead, gen), -1);
        }
        ASSERT_GT(lu.GetNumUpdates(), 0);
        saved.Copy(lu);
        restored.RestoreCopy(saved);
        copied.Copy(saved);
        ExpectFactorInvariants(restored);
        std::vector<int> restoredHead = head, copiedHead = head;
        for (int round = 0; round < 3; ++round) {
            for (int k : {1, 4, m}) {
                const DenseEntries rhs = RandomRhs(m, k, gen);
                SparseVector<R, true> in(&ctx.tools, m, 0), a(&ctx.tools, m, 0), b(&ctx.tools, m, 0),
                    c(&ctx.tools, m, 0);
                FillVector(in, rhs);
                lu.FtranAuto(in, a, FtranXb, static_cast<R>(1e-14), nullptr, true);
                restored.FtranAuto(in, b, FtranXb, static_cast<R>(1e-14), nullptr, true);
                copied.FtranAuto(in, c, FtranXb, static_cast<R>(1e-14), nullptr, true);
                EXPECT_EQ(DenseOf(b, m), DenseOf(a, m)) << "Ftran, " << k;
                EXPECT_EQ(DenseOf(c, m), DenseOf(a, m)) << "Ftran, " << k;
                lu.BtranAuto(in, a, BtranY, static_cast<R>(1e-14), true);
                restored.BtranAuto(in, b, BtranY, static_cast<R>(1e-14), true);
                copied.BtranAuto(in, c, BtranY, static_cast<R>(1e-14), true);
                EXPECT_EQ(DenseOf(b, m), DenseOf(a, m)) << "Btran, " << k;
                EXPECT_EQ(DenseOf(c, m), DenseOf(a, m)) << "Btran, " << k;
            }
            std::mt19937 twin = gen, twin2 = gen;
            const int res = SimplexStep(lu, ctx, head, gen);
            EXPECT_EQ(SimplexStep(restored, ctx, restoredHead, twin), res);
            EXPECT_EQ(SimplexStep(copied, ctx, copiedHead, twin2), res);
            EXPECT_EQ(restoredHead, head);
            EXPECT_EQ(copiedHead, head);
        }
        saved.Copy(blank);
        restored.RestoreCopy(saved);
        EXPECT_FALSE(restored.GetIsFactorized());
    }
}

// A factor refactorized in the middle of its updates, and a factor with updates of its own then
// overwritten by a copy, solve after further updates as fresh factorizations of their bases do:
// nothing of the etas before a refactorization or a copy may steer the later solves.
TYPED_TEST(LuUpdateTest, UpdatesAfterRefactorizationAndCopyOverUsedFactor) {
    typedef TypeParam R;
    struct Case {
        int m, before, after;
    } cases[] = {{12, 30, 10}, {60, 45, 25}, {150, 8, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "m " << c.m);
        std::mt19937 gen(15485863 + c.m);
        LuContext ctx(c.m, MakeColumns(c.m, 3 * c.m, gen));
        Lu<R> lu(&ctx.tools, ctx.a.get()), other(&ctx.tools, ctx.a.get());
        lu.SetDim(c.m);
        other.SetDim(c.m);
        std::vector<int> head = FactorizeRandomStart(lu, c.m, 3 * c.m, 0.8, gen);
        std::vector<int> otherHead = FactorizeRandomStart(other, c.m, 3 * c.m, 0.5, gen);
        for (int step = 0; step < c.before; ++step) {
            ASSERT_GE(SimplexStep(lu, ctx, head, gen), -1);
            ASSERT_GE(SimplexStep(other, ctx, otherHead, gen), -1);
        }
        ASSERT_GT(lu.GetNumUpdates(), 0);
        ASSERT_GT(other.GetNumUpdates(), 0);
        ASSERT_EQ(lu.Factorize(head.data(), false), 0);
        other.Copy(lu);
        otherHead = head;
        for (int step = 0; step < c.after; ++step) {
            std::mt19937 twin = gen;
            const int res = SimplexStep(lu, ctx, head, gen);
            ASSERT_GE(res, -1);
            EXPECT_EQ(SimplexStep(other, ctx, otherHead, twin), res);
            ASSERT_EQ(head, otherHead);
            std::mt19937 rhsTwin = gen;
            ExpectSolvesMatch(lu, ctx, head, gen, 1e-9);
            ExpectSolvesMatch(other, ctx, otherHead, rhsTwin, 1e-9);
            if (::testing::Test::HasFailure()) return;
        }
        EXPECT_GT(lu.GetNumUpdates(), 0);
    }
}

// A slack basis of m rows with structural columns given by the test; positions equal rows.
template <class R>
struct SlackFactor {
    SlackFactor(int m, const std::vector<TestColumn>& cols) : ctx(m, cols), lu(&ctx.tools, ctx.a.get()) {
        lu.SetDim(m);
        head.resize(m);
        for (int i = 0; i < m; ++i) head[i] = i;
        EXPECT_EQ(lu.Factorize(head.data(), false), 0);
    }
    // Update with a hand-made spike.
    int Update(int pos, int var, R alpha, const std::vector<std::pair<int, R>>& entries) {
        SparseVector<R, true> spike(&ctx.tools, ctx.rows, 0);
        for (const auto& e : entries) spike.AddIdx(e.first, e.second);
        const int res = lu.Update(pos, var, alpha, spike, static_cast<R>(1e-12));
        if (res == 0 || res == 4) head[pos] = var;
        return res;
    }
    LuContext ctx;
    Lu<R> lu;
    std::vector<int> head;
};

// The update limit is tested before the count is raised: with 300 allowed updates the 302nd is the
// first to return 4; it is made, and later ones return 4 without the accuracy check.
TYPED_TEST(LuUpdateTest, UpdateLimit) {
    typedef TypeParam R;
    const int m = 3;
    // Column 0 is 2 times the slack column of row 0.
    SlackFactor<R> f(m, {{{0, -2.0}}});
    ASSERT_EQ(f.lu.GetMaxUpdates(), 300);
    for (int k = 1; k <= 303; ++k) {
        // Alternate the variable of position 0 between column 0 (pivot -2) and slack 0 (pivot -1).
        const bool toColumn = k % 2 == 1;
        const R alpha = toColumn ? R(2) : R(0.5);
        const R wrong = R(7);
        const int res =
            f.Update(0, toColumn ? m : 0, k == 303 ? wrong : alpha, {{0, toColumn ? R(-2) : R(-1)}});
        EXPECT_EQ(res, k <= 301 ? 0 : 4) << "update " << k;
        EXPECT_EQ(f.lu.GetNumUpdates(), k);
        EXPECT_EQ(f.lu.GetHead(0), toColumn ? m : 0);
    }
    EXPECT_TRUE(f.lu.GetIsFactorized());
}

// |alpha - u_new / u_old| equal to 1e-6 |alpha| passes, one unit in the last place more fails
// with 5. The values are chosen so that every operation of the test is exact.
TYPED_TEST(LuUpdateTest, AccuracyCheckBoundary) {
    typedef TypeParam R;
    const R c = static_cast<R>(1e-06);
    const R ulp = std::nextafter(R(1), R(2)) - R(1);
    // alpha = 1 + k ulp with c alpha a multiple of ulp: then q = alpha - c alpha is exact.
    R alpha = 0, q = 0;
    for (long long k = 1; k < (1LL << 26); ++k) {
        const R a = R(1) + static_cast<R>(k) * ulp;
        const R r = c * a;
        if (std::fmod(r, ulp) != 0) continue;
        const R cand = a - r;
        // The update reads the new pivot back through its reciprocal.
        if (R(1) / (R(1) / cand) != cand) continue;
        alpha = a;
        q = cand;
        break;
    }
    ASSERT_NE(alpha, R(0)) << "no exact boundary case found";
    ASSERT_EQ(std::fabs(alpha - q), c * std::fabs(alpha));
    const R above = std::nextafter(alpha, R(2));
    ASSERT_GT(std::fabs(above - q), c * std::fabs(above));
    for (int variant = 0; variant < 2; ++variant) {
        // Slack of row 1 (pivot -1) replaced by column 0 with the spike -q: u_new / u_old = q.
        SlackFactor<R> f(3, {{{1, -1.0}}});
        const int res = f.Update(1, 3, variant == 0 ? alpha : above, {{1, -q}});
        EXPECT_EQ(res, variant == 0 ? 0 : 5);
        EXPECT_EQ(f.lu.GetIsFactorized(), variant == 0);
        EXPECT_EQ(f.lu.GetNumUpdates(), variant == 0 ? 1 : 0);
        EXPECT_EQ(f.lu.GetHead(1), variant == 0 ? 3 : 1);
    }
}

// Failure cases and the simple shapes of an update.
TYPED_TEST(LuUpdateTest, FailuresAndSimpleShapes) {
    typedef TypeParam R;
    typedef LuTestPeer<R> P;
    const int m = 4;
    // Column 0 reaches rows 0 to 2, column 1 only row 2.
    const std::vector<TestColumn> cols = {{{0, 1.0}, {1, 2.0}, {2, 3.0}}, {{2, 5.0}}};
    {
        // A spike entirely before the replaced step: 1, head and counts unchanged, not factorized.
        SlackFactor<R> f(m, cols);
        EXPECT_EQ(f.Update(2, m + 1, R(1), {{0, R(1)}, {1, R(2)}}), 1);
        EXPECT_FALSE(f.lu.GetIsFactorized());
        EXPECT_EQ(f.lu.GetHead(2), 2);
        EXPECT_EQ(f.lu.GetNumUpdates(), 0);
        // The factor is left alone until factorized again.
        EXPECT_EQ(f.Update(0, m, R(1), {{0, R(1)}}), 1);
        EXPECT_EQ(f.lu.GetHead(0), 0);
    }
    {
        // The only entry at or after the step is below tol.
        SlackFactor<R> f(m, cols);
        EXPECT_EQ(f.Update(2, m + 1, R(1), {{0, R(1)}, {2, R(1e-13)}}), 1);
        // Nothing stored at all for the column at step 0.
        SlackFactor<R> g(m, cols);
        EXPECT_EQ(g.Update(0, m + 1, R(1), {}), 1);
        EXPECT_EQ(g.lu.GetHead(0), 0);
    }
    {
        // In place: a spike ending at the replaced step adds no eta and moves no step.
        SlackFactor<R> f(m, cols);
        const int etas = P::GetL(f.lu).numupd_;
        EXPECT_EQ(f.Update(2, m + 1, R(-5), {{2, R(5)}}), 0);
        EXPECT_EQ(P::GetL(f.lu).numupd_, etas);
        for (int k = 0; k < m; ++k) EXPECT_EQ(P::RowPerm(f.lu).perm_[k], k);
        ExpectFactorInvariants(f.lu);
        std::mt19937 gen(1);
        ExpectSolvesMatch(f.lu, f.ctx, f.head, gen, 1e-12);
        // A new pivot of exactly -1 with empty row and column lowers no slack bound.
        SlackFactor<R> g(m, cols);
        EXPECT_EQ(g.Update(1, 1, R(1), {{1, R(-1)}}), 0);
        for (int which = 0; which < 4; ++which) EXPECT_EQ(P::RunEnd(g.lu, which), m);
    }
    {
        // Forrest-Tomlin whose elimination makes no multiplier: the empty eta is dropped, and the
        // column moves to the last step of its spike.
        SlackFactor<R> f(m, cols);
        EXPECT_EQ(f.Update(0, m, R(-1), {{0, R(1)}, {1, R(2)}, {2, R(3)}}), 0);
        EXPECT_EQ(P::GetL(f.lu).numupd_, 0);
        EXPECT_EQ(f.lu.GetLUpdatesNz(), 0);
        EXPECT_EQ(P::RowPerm(f.lu).invperm_[0], 2);
        ExpectFactorInvariants(f.lu);
        std::mt19937 gen(2);
        ExpectSolvesMatch(f.lu, f.ctx, f.head, gen, 1e-12);
        // A pivot element that disagrees with the new pivot fails the accuracy check.
        EXPECT_EQ(f.Update(1, 1, R(7), {{1, R(-1)}}), 5);
        EXPECT_FALSE(f.lu.GetIsFactorized());
        EXPECT_EQ(f.lu.GetHead(1), 1);
    }
    {
        // basisNz follows the columns: a slack for a slack changes nothing, a column of 7 stored
        // entries replaced by a slack lowers it by 6.
        std::vector<TestColumn> c7 = {{{0, 1.0}, {1, 1.0}, {2, 1.0}, {3, 1.0}, {4, 1.0}, {5, 1.0}, {6, 1.0}}};
        const int n = 7;
        LuContext ctx(n, c7);
        Lu<R> lu(&ctx.tools, ctx.a.get());
        lu.SetDim(n);
        std::vector<int> basis = {n, 1, 2, 3, 4, 5, 6};
        ASSERT_EQ(lu.Factorize(basis.data(), false), 0);
        const long long before = lu.GetBasisNz();
        EXPECT_EQ(before, 13);
        int posOfColumn = 0;
        for (int k = 0; k < n; ++k)
            if (lu.GetHead(k) == n) posOfColumn = k;
        // Slack of row posOfColumn enters: spike -e_posOfColumn after L (no L etas here).
        SparseVector<R, true> in(&ctx.tools, n, 0), d(&ctx.tools, n, 0), spike(&ctx.tools, n, 0);
        in.AddIdx(posOfColumn, R(-1));
        lu.FtranAuto(in, d, FtranUpCol, R(1e-12), &spike, true);
        const R alpha = d.Get(posOfColumn);
        ASSERT_NE(alpha, R(0));
        EXPECT_EQ(lu.Update(posOfColumn, posOfColumn, alpha, spike, R(1e-12)), 0);
        EXPECT_EQ(lu.GetBasisNz(), before - 6);
        int slackPos = posOfColumn == 1 ? 2 : 1;
        const int slackVar = lu.GetHead(slackPos);
        SparseVector<R, true> in2(&ctx.tools, n, 0);
        in2.AddIdx(slackVar, R(-1));
        lu.FtranAuto(in2, d, FtranUpCol, R(1e-12), &spike, true);
        EXPECT_EQ(lu.Update(slackPos, slackVar, d.Get(slackPos), spike, R(1e-12)), 0);
        EXPECT_EQ(lu.GetBasisNz(), before - 6);
    }
    {
        // SetHead changes the head entry only.
        SlackFactor<R> f(m, cols);
        const long long nz = f.lu.GetBasisNz();
        f.lu.SetHead(3, m + 1);
        EXPECT_EQ(f.lu.GetHead(3), m + 1);
        EXPECT_EQ(f.lu.GetNumUpdates(), 0);
        EXPECT_EQ(f.lu.GetBasisNz(), nz);
        EXPECT_TRUE(f.lu.GetIsFactorized());
    }
    {
        // A factor never factorized returns its status 6; a tolerance of 0 and a missing matrix
        // are internal errors; none of them changes the factor.
        LuContext ctx(m, cols);
        Lu<R> lu(&ctx.tools, ctx.a.get());
        lu.SetDim(m);
        SparseVector<R, true> spike(&ctx.tools, m, 0);
        spike.AddIdx(0, R(1));
        EXPECT_EQ(lu.Update(0, 0, R(1), spike, R(1e-12)), 6);
        EXPECT_EQ(spike.size_, 1);
        std::vector<int> basis = {0, 1, 2, 3};
        ASSERT_EQ(lu.Factorize(basis.data(), false), 0);
        EXPECT_EQ(ExcCode([&] { lu.Update(0, 0, R(1), spike, R(0)); }), TvoRetPosBug);
        EXPECT_EQ(ExcCode([&] { lu.Update(m, 0, R(1), spike, R(1e-12)); }), TvoRetPosBug);
        lu.SetAMatrix(nullptr);
        EXPECT_EQ(ExcCode([&] { lu.Update(0, 0, R(1), spike, R(1e-12)); }), TvoRetPosBug);
        EXPECT_EQ(spike.size_, 1);
        EXPECT_TRUE(lu.GetIsFactorized());
        EXPECT_EQ(lu.GetNumUpdates(), 0);
    }
}

// The elimination of the update row: every method gives the same multipliers and new row, the
// step bitmap and the pooled vectors come back clean, and multipliers below tol leave no entry.
TYPED_TEST(LuUpdateTest, UpdateRowMethodsAgree) {
    typedef TypeParam R;
    typedef LuTestPeer<R> P;
    const int m = 120;
    std::mt19937 gen(77);
    LuContext ctx(m, MakeColumns(m, 2 * m, gen));
    Lu<R> lu(&ctx.tools, ctx.a.get());
    lu.SetDim(m);
    FactorizeRandomStart(lu, m, 2 * m, 0.9, gen);
    const Perm& rp = P::RowPerm(lu);
    L<R>& l = P::GetL(lu);
    // A row over the steps from 10 on; eliminate up to step m - 10.
    const int firstStep = 10, newStep = m - 10;
    std::vector<std::vector<std::pair<int, R>>> multipliers(3);
    std::vector<std::vector<std::pair<int, R>>> rows(3);
    for (int method = 0; method < 3; ++method) {
        LuZeroVec<R> wPool(&ctx.tools, m, __FILE__, __LINE__);
        std::vector<int> idx(m);
        R* w = wPool.Get();
        int n = 0;
        for (int s = firstStep; s < m; s += 7) {
            idx[n++] = rp.perm_[s];
            w[rp.perm_[s]] = R(1) + R(s % 5);
        }
        const long long start = l.SetUpVec(newStep - firstStep, 0, false);
        long long etaEnd = start;
        R maxAbs = 0;
        P::Force(lu, -1, -1, method);
        P::BtranAutoUUpdate(lu, n, idx.data(), w, firstStep, newStep, maxAbs, etaEnd, R(1e-12));
        --l.numupd_;
        for (long long q = start; q < etaEnd; ++q) multipliers[method].push_back({l.idx_[q], l.val_[q]});
        for (int k = 0; k < n; ++k) {
            EXPECT_GE(rp.invperm_[idx[k]], newStep);
            if (std::fabs(w[idx[k]]) >= R(1e-12)) rows[method].push_back({idx[k], w[idx[k]]});
            w[idx[k]] = 0;
        }
        for (int i = 0; i < m; ++i) ASSERT_EQ(w[i], R(0)) << "method " << method << ", index " << i;
        std::sort(multipliers[method].begin(), multipliers[method].end());
        std::sort(rows[method].begin(), rows[method].end());
        for (const auto& e : multipliers[method]) {
            EXPECT_GE(rp.invperm_[e.first], firstStep);
            EXPECT_LT(rp.invperm_[e.first], newStep);
        }
    }
    P::Force(lu, -1, -1, -1);
    ExpectWorkClean(ctx.tools, lu);
    EXPECT_FALSE(multipliers[0].empty());
    for (int method = 1; method < 3; ++method) {
        ASSERT_EQ(multipliers[method].size(), multipliers[0].size()) << method;
        for (size_t k = 0; k < multipliers[0].size(); ++k) {
            EXPECT_EQ(multipliers[method][k].first, multipliers[0][k].first);
            EXPECT_NEAR(static_cast<double>(multipliers[method][k].second),
                        static_cast<double>(multipliers[0][k].second),
                        1e-12 * (1 + std::fabs(static_cast<double>(multipliers[0][k].second))));
        }
        ASSERT_EQ(rows[method].size(), rows[0].size()) << method;
        for (size_t k = 0; k < rows[0].size(); ++k) {
            EXPECT_EQ(rows[method][k].first, rows[0][k].first);
            EXPECT_NEAR(static_cast<double>(rows[method][k].second), static_cast<double>(rows[0][k].second),
                        1e-12 * (1 + std::fabs(static_cast<double>(rows[0][k].second))));
        }
    }
}

}  // namespace
}  // namespace tvo
