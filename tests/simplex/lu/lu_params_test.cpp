/*
 * Checks the parameters and figures an Lu offers its callers: clamped settings, transfer of
 * parameters and dual weights between double and long double, size counts and the condition
 * estimate, reuse by column hashes, and the reading of matrix columns. Tests that never factorize
 * make do with a Tools object and a null matrix; the others build an LuContext. Where a state is
 * hard to reach by normal calls, LuTestPeer writes the internals directly, and the public getter
 * or check is then tested against them.
 */
#include <gtest/gtest.h>

#include <boost/numeric/conversion/cast.hpp>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "simplex/lu/lusolvetestsupport.h"
#include "solution/sol.h"

namespace tvo {
namespace {

template <class R>
class LuParamsTest : public ::testing::Test {};

typedef ::testing::Types<double, long double> Reals;
TYPED_TEST_SUITE(LuParamsTest, Reals);

TYPED_TEST(LuParamsTest, SettersClamp) {
    typedef TypeParam R;
    Tools tools(nullptr);
    Lu<R> lu(&tools, nullptr);
    // A negative update limit becomes 0, which is itself a valid setting.
    lu.SetMaxUpdates(-5);
    EXPECT_EQ(lu.GetMaxUpdates(), 0);
    lu.SetMaxUpdates(0);
    EXPECT_EQ(lu.GetMaxUpdates(), 0);
    lu.SetMaxUpdates(17);
    EXPECT_EQ(lu.GetMaxUpdates(), 17);

    // The tolerance is held in [1e-5, 0.95]: 1 comes down to 0.95, 0 and -3 come up to 1e-5, and
    // 0.5 passes.
    const struct {
        R in, want;
    } marko[] = {{R(1), R(0.95)}, {R(0), R(1e-5)}, {R(0.5), R(0.5)}, {R(-3), R(1e-5)}};
    for (const auto& c : marko) {
        lu.SetMarkoTol(c.in);
        EXPECT_EQ(lu.GetMarkoTol(), c.want);
    }
    // Comparisons with NaN are false, so the form of the clamp decides where it lands: the upper
    // end in double, the lower end in long double. Rewriting the clamp in either precision can
    // change this.
    lu.SetMarkoTol(std::numeric_limits<R>::quiet_NaN());
    const R nanResult = std::is_same_v<R, double> ? R(0.95) : R(1e-5);
    EXPECT_EQ(lu.GetMarkoTol(), nanResult);
    // The drop tolerance is stored as given, negative values included.
    lu.SetDropTol(R(-1));
    EXPECT_EQ(lu.GetDropTol(), R(-1));

    // The upper limit is the dimension, but the result is never below 1, so 5 becomes 1 here. The
    // cases after SetDim(20) use the real limit: 30 becomes 20.
    lu.SetSearchDepth(5);
    EXPECT_EQ(lu.GetSearchDepth(), 1);  // dimension 0
    lu.SetDim(20);
    const struct {
        int in, want;
    } depth[] = {{0, 1}, {-4, 1}, {30, 20}, {7, 7}};
    for (const auto& c : depth) {
        lu.SetSearchDepth(c.in);
        EXPECT_EQ(lu.GetSearchDepth(), c.want);
    }
}

TEST(LuParams, CopyParamsAcrossPrecisions) {
    Tools tools(nullptr);
    Lu<double> d(&tools, nullptr);
    Lu<long double> q(&tools, nullptr);
    // Needed before SetSearchDepth, which would otherwise clamp 9 to 1.
    q.SetDim(50);
    q.SetMaxUpdates(123);
    q.SetMarkoTol(0.1L);
    q.SetDropTol(1e-17L);
    q.SetSearchDepth(9);
    d.CopyParams(q);
    EXPECT_EQ(d.GetMaxUpdates(), 123);
    EXPECT_EQ(d.GetMarkoTol(), 0.1);  // the nearest double
    EXPECT_EQ(d.GetDropTol(), static_cast<double>(1e-17L));
    // d still has dimension 0, so CopyParams takes the depth over without clamping it to the
    // receiver's dimension.
    EXPECT_EQ(d.GetSearchDepth(), 9);
    // 0.25 is exact in binary, so widening it must give exactly 0.25L; 0.1 would not equal 0.1L.
    d.SetMarkoTol(0.25);
    q.CopyParams(d);
    EXPECT_EQ(q.GetMarkoTol(), 0.25L);
}

TEST(LuParams, DualWeightsAcrossPrecisions) {
    Tools tools(nullptr);
    Lu<double> d(&tools, nullptr);
    Lu<long double> q(&tools, nullptr);
    d.SetDim(4);
    q.SetDim(4);
    EXPECT_EQ(d.GetDualWeightsKind(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(d.GetDualWeights()[i], 1.0);
    long double* w = q.GetDualWeights();
    w[0] = 0.5L;
    w[1] = std::numeric_limits<double>::max();  // exactly the largest double passes
    w[2] = 1e400L;
    w[3] = 3;
    q.SetDualWeightsKind(1);
    // Weights are converted in order and the copy stops at the first one out of range. Positions 0
    // and 1 are already overwritten, while position 3 and the kind keep their old values: a caller
    // that catches this holds a mix of both.
    EXPECT_THROW(d.CopyDualWeights(q), boost::numeric::positive_overflow);
    EXPECT_EQ(d.GetDualWeights()[0], 0.5);
    EXPECT_EQ(d.GetDualWeights()[1], std::numeric_limits<double>::max());
    EXPECT_EQ(d.GetDualWeights()[3], 1.0);
    EXPECT_EQ(d.GetDualWeightsKind(), 4);
    w[2] = -1e400L;
    EXPECT_THROW(d.CopyDualWeights(q), boost::numeric::negative_overflow);
    // NaN is not out of range, so this copy runs to its end and only now is the kind taken over.
    w[2] = std::numeric_limits<long double>::quiet_NaN();
    d.CopyDualWeights(q);
    EXPECT_TRUE(std::isnan(d.GetDualWeights()[2]));
    EXPECT_EQ(d.GetDualWeights()[3], 3.0);
    EXPECT_EQ(d.GetDualWeightsKind(), 1);
    // Widening passes everything; different dimensions change nothing, the tag included.
    d.GetDualWeights()[2] = 2;
    d.SetDualWeightsKind(2);
    q.CopyDualWeights(d);
    EXPECT_EQ(q.GetDualWeights()[2], 2.0L);
    EXPECT_EQ(q.GetDualWeightsKind(), 2);
    // Dimension 5 against 4: the call returns without an error and leaves the default kind 4 and
    // weights 1.0.
    Lu<long double> other(&tools, nullptr);
    other.SetDim(5);
    other.CopyDualWeights(d);
    EXPECT_EQ(other.GetDualWeightsKind(), 4);
    EXPECT_EQ(other.GetDualWeights()[2], 1.0L);
    // Saving sets the tag; setting does not.
    const long double saved[4] = {4, 5, 6, 7};
    d.SaveDualWeights(saved, 1);
    EXPECT_EQ(d.GetDualWeights()[3], 7.0);
    EXPECT_EQ(d.GetDualWeightsKind(), 1);
    // The ends of the double range and a NaN are saved; a weight beyond them is refused.
    const long double top = std::numeric_limits<double>::max();
    const long double edges[4] = {top, -top, std::numeric_limits<long double>::quiet_NaN(), 0.5L};
    d.SaveDualWeights(edges, 1);
    EXPECT_EQ(d.GetDualWeights()[0], std::numeric_limits<double>::max());
    EXPECT_EQ(d.GetDualWeights()[1], -std::numeric_limits<double>::max());
    EXPECT_TRUE(std::isnan(d.GetDualWeights()[2]));
    EXPECT_EQ(d.GetDualWeights()[3], 0.5);
    // The range test has to be made on the long double value. After narrowing, this weight would
    // equal the largest double and pass unnoticed.
    const long double justAbove[4] = {1, top * (1 + 1e-18L), 1, 1};  // rounds to the largest double
    EXPECT_THROW(d.SaveDualWeights(justAbove, 1), boost::numeric::positive_overflow);
    const long double below[4] = {1, 1, -1e400L, 1};
    EXPECT_THROW(d.SaveDualWeights(below, 1), boost::numeric::negative_overflow);
    // Infinity is refused as an overflow, although a double could hold it.
    const long double infinite[4] = {1, 1, 1, std::numeric_limits<long double>::infinity()};
    EXPECT_THROW(d.SaveDualWeights(infinite, 1), boost::numeric::positive_overflow);
    const double set[4] = {8, 9, 10, 11};
    // Set to a value other than the 1 left by SaveDualWeights, to show that SetDualWeights leaves
    // the kind alone.
    d.SetDualWeightsKind(2);
    d.SetDualWeights(set);
    EXPECT_EQ(d.GetDualWeights()[0], 8.0);
    EXPECT_EQ(d.GetDualWeightsKind(), 2);
}

TYPED_TEST(LuParamsTest, SizesAndScaleFigure) {
    typedef TypeParam R;
    typedef LuTestPeer<R> P;
    const int m = 30;
    std::mt19937 gen(4);
    LuContext ctx(m, MakeColumns(m, 2 * m, gen));
    Lu<R> lu(&ctx.tools, ctx.a.get());
    lu.SetDim(m);
    // Variables 0 to m - 1 are the slacks, with one entry each: nothing is left for L or for U off
    // the diagonal, the basis has m entries and the estimate is 1.
    std::vector<int> slacks(m);
    for (int i = 0; i < m; ++i) slacks[i] = i;
    ASSERT_EQ(lu.Factorize(slacks.data(), false), 0);
    EXPECT_EQ(lu.GetCondEst(), R(1));
    EXPECT_EQ(lu.GetUNz(), 0);
    EXPECT_EQ(lu.GetLNz(), 0);
    EXPECT_EQ(lu.GetBasisNz(), m);

    std::vector<int> head = FactorizeRandomStart(lu, m, 2 * m, 0.9, gen);
    EXPECT_EQ(lu.GetLUpdatesNz(), 0);
    EXPECT_EQ(lu.GetNumUpdates(), 0);
    // The U count leaves out the diagonal, which is kept apart as reciprocal pivots.
    long long offdiag = 0;
    for (int i = 0; i < m; ++i) offdiag += P::GetU(lu).row_.size_[i];
    EXPECT_EQ(lu.GetUNz(), offdiag);
    EXPECT_EQ(lu.GetLNz(), P::GetL(lu).nz_);
    int made = 0;
    // Steps with a nonzero result are not counted, so the loop runs until ten updates have really
    // been made.
    while (made < 10) {
        const int res = SimplexStep(lu, ctx, head, gen);
        if (res == 0) ++made;
    }
    EXPECT_EQ(lu.GetNumUpdates(), 10);
    const L<R>& l = P::GetL(lu);
    long long updateEntries = 0;
    // Update etas follow the numfact_ etas of the factorization, and eta k occupies begin_[k] up
    // to begin_[k + 1].
    for (int k = l.numfact_; k < l.numfact_ + l.numupd_; ++k) updateEntries += l.begin_[k + 1] - l.begin_[k];
    EXPECT_EQ(lu.GetLUpdatesNz(), updateEntries);
    // Recounted from the columns now in the basis, since each update exchanges one and the factor
    // must keep its count in step.
    long long basisNz = 0;
    for (int v : head) basisNz += static_cast<long long>(ctx.VarColumn(v).size());
    EXPECT_EQ(lu.GetBasisNz(), basisNz);

    // The estimate is the largest reciprocal pivot (at least 1) times the largest basis entry:
    // a pivot of 1/250 with 4 the largest basis entry gives 1000.
    for (int i = 0; i < m; ++i) P::InvDiagMut(lu)[i] = R(-1);
    // From here on the pivots and the largest entry are overwritten, so the factor no longer fits
    // its basis and only GetCondEst may be called.
    P::MaxAbsBasisMut(lu) = 4;
    EXPECT_EQ(lu.GetCondEst(), R(4));
    P::InvDiagMut(lu)[3] = R(250);
    EXPECT_NEAR(static_cast<double>(lu.GetCondEst()), 1000.0, 1e-12);
    // The magnitude counts, not the sign: 256 * 4 = 1024 replaces 250 * 4 = 1000.
    P::InvDiagMut(lu)[5] = R(-256);
    EXPECT_EQ(lu.GetCondEst(), R(1024));
    // Large pivots never lower it below the basis entry itself.
    for (int i = 0; i < m; ++i) P::InvDiagMut(lu)[i] = R(1) / R(1000);
    EXPECT_EQ(lu.GetCondEst(), R(4));
    // A broken pivot makes the estimate not a number, which counts as badly conditioned.
    P::InvDiagMut(lu)[0] = std::numeric_limits<R>::quiet_NaN();
    EXPECT_TRUE(std::isnan(lu.GetCondEst()));
}

// The reuse test: false whenever the factor holds no valid hashes (which no operation sets);
// with hashes matching the header it takes the header over, with one mismatch it leaves the head
// untouched.
TEST(LuParams, CheckLUHash) {
    typedef LuTestPeer<double> P;
    const int m = 3;
    LuContext ctx(m, {{{0, 2.0}, {2, -1.5}}, {{1, 4.0}}});
    Lu<double> lu(&ctx.tools, ctx.a.get());
    lu.SetDim(m);
    Sol<double> sol(&ctx.tools);
    sol.ExpandCons(m);
    sol.ExpandVars(2);
    // The header names both structural columns and slack 2, whereas the factor will hold the
    // slacks 0, 1, 2, so a takeover is visible in GetHead.
    int* sh = sol.ModifyBasisHead();
    sh[0] = m;
    sh[1] = m + 1;
    sh[2] = 2;
    EXPECT_FALSE(lu.CheckLUHash(sol.GetBasisHead()));
    std::vector<int> basis = {0, 1, 2};
    ASSERT_EQ(lu.Factorize(basis.data(), false), 0);
    EXPECT_FALSE(lu.CheckLUHash(sol.GetBasisHead()));

    // Each step depends on the ones before it, so a column's hash depends on the order of its
    // entries.
    auto combine = [](std::uint64_t s, std::uint64_t h) {
        return s ^ (h + 0x9e3779b9ULL + (s << 6) + (s >> 2));
    };
    // Values enter by bit pattern, not by numeric value; memcpy reads the bits without breaking
    // the aliasing rules.
    auto bits = [](double v) {
        std::uint64_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    // One hash per header position, mixing row index and then value for each entry: rows 0 and 2
    // of the first column, row 1 of the second, and slack 2 as the entry -1 in row 2.
    const std::uint64_t hashes[3] = {
        combine(combine(combine(combine(0, 0), bits(2.0)), 2), bits(-1.5)),
        combine(combine(0, 1), bits(4.0)),
        combine(combine(0, 2), bits(-1.0)),
    };
    for (int i = 0; i < m; ++i) P::Hashes(lu)[i] = hashes[i];
    P::HashValid(lu) = true;
    // Slack 1 hashes differently from slack 2. Positions 0 and 1 still match, yet the head must
    // stay 0, 1, 2: nothing may be written before all positions have been compared.
    sh[2] = 1;  // one position differs
    EXPECT_FALSE(lu.CheckLUHash(sol.GetBasisHead()));
    for (int i = 0; i < m; ++i) EXPECT_EQ(lu.GetHead(i), i);
    sh[2] = 2;
    EXPECT_TRUE(lu.CheckLUHash(sol.GetBasisHead()));
    for (int i = 0; i < m; ++i) EXPECT_EQ(lu.GetHead(i), sh[i]);
    // Clearing invalidates the hashes, so the header that has just matched is refused.
    lu.ClearLUHash();
    EXPECT_FALSE(lu.CheckLUHash(sol.GetBasisHead()));
}

// The factor reads the stored columns: pending changes are applied first, a row-wise matrix is
// made column-wise, and stored zeros are no entries.
TEST(LuParams, MatrixColumnsAsTheSystemSeesThem) {
    const int m = 2;
    LuContext ctx(m, {{{0, 1.0}, {1, 1.0}}, {{0, 0.0}, {1, 3.0}}});
    // Until the change is applied, the stored entry in row 1 is still 1, and the solve below would
    // give -1/3 instead of -5/3.
    ctx.a->ApiSetIJ(1, 0, 5.0, true);  // pending: column 0 becomes (1, 5)
    Lu<double> lu(&ctx.tools, ctx.a.get());
    lu.SetDim(m);
    std::vector<int> basis = {m, m + 1};
    ASSERT_EQ(lu.Factorize(basis.data(), false), 0);
    // Two entries from the first column and one from the second, whose stored 0 in row 0 is not
    // counted.
    EXPECT_EQ(lu.GetBasisNz(), 3);
    SparseVector<double, true> in(&ctx.tools, m, 0), out(&ctx.tools, m, 0);
    in.AddIdx(0, 1.0);
    lu.FtranAuto(in, out, UserFtran, 1e-14, nullptr, true);
    // B = [[1, 0], [5, 3]]: x = (1, -5/3) at the positions of the two columns.
    for (int p = 0; p < out.size_; ++p) {
        // The result is indexed by pivot position. Going through GetHead to the variable keeps the
        // check independent of the pivot order.
        const int var = lu.GetHead(out.items_[p].idx);
        EXPECT_NEAR(out.items_[p].val, var == m ? 1.0 : -5.0 / 3.0, 1e-15);
    }
    // Without this an empty or partial result would pass the loop above.
    EXPECT_EQ(out.size_, 2);

    ctx.a->ApiSetRowOrder();
    Lu<double> again(&ctx.tools, ctx.a.get());
    again.SetDim(m);
    // A new vector, because the first Factorize may have reordered the other one.
    std::vector<int> b2 = {m, m + 1};
    ASSERT_EQ(again.Factorize(b2.data(), false), 0);
    EXPECT_EQ(again.GetBasisNz(), 3);
}

}  // namespace
}  // namespace tvo
