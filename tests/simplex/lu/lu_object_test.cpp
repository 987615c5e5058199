/*
 * Takes Lu objects through their life cycle: construction, sizing, factorizing, trashing,
 * swapping, copying and destruction, in double and long double. The fixture holds one random basis
 * of dimension 30 with its matrix context, and its helper sizes a factor and factorizes it on a
 * fresh copy of that basis. The tests then compare internal state, reached through LuTestPeer,
 * before and after an operation. Where a factorization must be intact, they rebuild the basis from
 * the factor. The last test watches the memory statistics instead.
 */
#include <gtest/gtest.h>

#include <vector>

#include "simplex/lu/lutestsupport.h"

namespace tvo {
namespace {

template <class R>
class LuObjectTest : public ::testing::Test {
protected:
    // Test bodies repeat this typedef and write this-> before fixture members, because the fixture
    // is a dependent base class and unqualified names are not looked up in it.
    typedef LuTestPeer<R> P;

    LuObjectTest() : rb(MakeRandomBasis(30, RandSparse, 11)), ctx(30, rb.cols) {}

    // A factor of the random basis, factorized.
    void Factorize(Lu<R>& lu, std::vector<int>& basis) {
        lu.SetDim(30);
        // Factorize reorders the array it is given to match the pivots, so it works on a copy and
        // rb.basis keeps the starting order for the next call.
        basis = rb.basis;
        // A failing ASSERT leaves only this helper, which is why it returns void; the calling test
        // records the failure and runs on.
        ASSERT_EQ(lu.Factorize(basis.data(), false), 0);
    }

    // Must stay declared before ctx: members are initialized in declaration order, and ctx is
    // built from rb.cols.
    RandomBasis rb;
    LuContext ctx;
};

typedef ::testing::Types<double, long double> Reals;
TYPED_TEST_SUITE(LuObjectTest, Reals);

TYPED_TEST(LuObjectTest, ConstructionAndDefaults) {
    typedef LuTestPeer<TypeParam> P;
    Lu<TypeParam> lu(&this->ctx.tools, this->ctx.a.get());
    EXPECT_EQ(lu.GetDim(), 0);
    EXPECT_EQ(P::Status(lu), 6);
    EXPECT_FALSE(lu.GetIsFactorized());
    EXPECT_EQ(P::DualWeightsKind(lu), 4);
    EXPECT_EQ(P::MaxUpdates(lu), 300);
    EXPECT_EQ(P::MarkoTol(lu), TypeParam(0.008));
    EXPECT_EQ(P::DropTol(lu), TypeParam(1e-15));
    EXPECT_EQ(P::SearchDepth(lu), 40);
    EXPECT_EQ(P::GetU(lu).row_.growth_, TypeParam(1.2));
    EXPECT_EQ(P::GetU(lu).col_.growth_, TypeParam(1.2));
    // Even at dimension 0 the step bitmap has one zero word, whereas the basis permutation is
    // still null.
    ASSERT_NE(P::SolveMarks(lu), nullptr);
    EXPECT_EQ(P::SolveMarks(lu)[0], 0);
    EXPECT_EQ(lu.GetBasisPerm(), nullptr);
    // A negative dimension is refused with TvoRetPosBug, and the dimension held before stays.
    EXPECT_EQ(ExcCode([&] { lu.SetDim(-1); }), TvoRetPosBug);
    EXPECT_EQ(lu.GetDim(), 0);
}

TYPED_TEST(LuObjectTest, SizingKeepsOrDropsTheFactorization) {
    typedef LuTestPeer<TypeParam> P;
    Lu<TypeParam> lu(&this->ctx.tools, this->ctx.a.get());
    std::vector<int> basis;
    this->Factorize(lu, basis);
    // 2.5 and kind 1 differ from the fresh values 1.0 and 4, so a reset by SetDim would show.
    for (int i = 0; i < 30; ++i) P::DualWeights(lu)[i] = TypeParam(2.5);
    P::DualWeightsKind(lu) = 1;

    lu.SetDim(30);  // the present dimension: nothing changes
    EXPECT_TRUE(lu.GetIsFactorized());
    EXPECT_EQ(P::DualWeights(lu)[7], TypeParam(2.5));
    EXPECT_EQ(P::DualWeightsKind(lu), 1);
    ExpectFactorRebuildsBasis(lu, this->ctx, basis);

    lu.SetDim(12);  // a new dimension: a fresh, unfactorized factor
    EXPECT_FALSE(lu.GetIsFactorized());
    EXPECT_EQ(lu.GetDim(), 12);
    EXPECT_EQ(P::DualWeightsKind(lu), 4);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(P::DualWeights(lu)[i], TypeParam(1.0));
    EXPECT_EQ(P::GetL(lu).maxvec_, 1012);
    EXPECT_EQ(P::GetU(lu).row_.dim_, 12);
    // The step bitmap covers 9 words per block of 64 steps and never fewer than 2m + 1.
    for (int w = 0; w < 25; ++w) EXPECT_EQ(P::SolveMarks(lu)[w], 0);

    lu.SetDim(0);  // frees the arrays, leaves one zero word of the bitmap
    EXPECT_EQ(lu.GetBasisPerm(), nullptr);
    EXPECT_EQ(P::DualWeights(lu), nullptr);
    ASSERT_NE(P::SolveMarks(lu), nullptr);
    EXPECT_EQ(P::SolveMarks(lu)[0], 0);
}

TYPED_TEST(LuObjectTest, SwapClearsBothAndTrashKeepsStorage) {
    typedef LuTestPeer<TypeParam> P;
    Lu<TypeParam> a(&this->ctx.tools, this->ctx.a.get());
    Lu<TypeParam> b(&this->ctx.tools, this->ctx.a.get());
    std::vector<int> basis;
    this->Factorize(a, basis);
    this->Factorize(b, basis);
    a.Swap(a);  // with itself: nothing
    EXPECT_TRUE(a.GetIsFactorized());
    EXPECT_EQ(a.GetDim(), 30);
    // Swapping two distinct factors exchanges nothing: both end at dimension 0 and unfactorized.
    // The helper's SetDim is therefore needed before a can be factorized again.
    a.Swap(b);
    EXPECT_EQ(a.GetDim(), 0);
    EXPECT_EQ(b.GetDim(), 0);
    EXPECT_FALSE(a.GetIsFactorized());
    EXPECT_FALSE(b.GetIsFactorized());

    this->Factorize(a, basis);
    // Taken before TrashLu to show that the row storage keeps its capacity while its used part
    // goes to zero. The dimension stays too, so no new SetDim is needed.
    const long long cap = P::GetU(a).row_.maxnz_;
    a.TrashLu();
    EXPECT_FALSE(a.GetIsFactorized());
    EXPECT_EQ(a.GetDim(), 30);
    EXPECT_EQ(P::GetU(a).row_.maxnz_, cap);
    EXPECT_EQ(P::GetU(a).row_.used_, 0);
    EXPECT_TRUE(P::GetU(a).row_.order_.empty());
    EXPECT_EQ(P::GetL(a).numfact_, 0);
    EXPECT_EQ(P::BasisNz(a), 0);
}

TYPED_TEST(LuObjectTest, CopyOfAnUnfactorizedSource) {
    typedef LuTestPeer<TypeParam> P;
    Lu<TypeParam> src(&this->ctx.tools, this->ctx.a.get());
    src.SetDim(30);
    // Copy carries the dimension, dual weights and solve statistics even without a factorization.
    // Weight i at position i makes a shifted or partial copy visible, for example 29 at the last
    // position.
    for (int i = 0; i < 30; ++i) P::DualWeights(src)[i] = TypeParam(i);
    P::SolveStats(src).ModuleToAdd(3, 1).Add(LuStatNzIn, 17);
    P::MarkoTol(src) = TypeParam(0.5);

    Lu<TypeParam> dst(&this->ctx.tools, nullptr);
    std::vector<int> basis;
    // Parameters are not copied: 7 must survive in dst, and the 0.5 set in src must not replace
    // dst's default 0.008.
    P::MaxUpdates(dst) = 7;
    dst.Copy(src);
    EXPECT_FALSE(dst.GetIsFactorized());
    EXPECT_EQ(dst.GetDim(), 30);
    EXPECT_EQ(P::MaxUpdates(dst), 7);  // its own parameters
    EXPECT_EQ(P::MarkoTol(dst), TypeParam(0.008));
    EXPECT_EQ(P::DualWeights(dst)[29], TypeParam(29));
    EXPECT_EQ(P::SolveStats(dst).site[3].module[1].cur[LuStatNzIn].AsInt(), 17);
    EXPECT_EQ(P::GetL(dst).numfact_, 0);
    EXPECT_EQ(P::GetU(dst).row_.used_, 0);
    EXPECT_EQ(P::BasisNz(dst), 0);
}

TYPED_TEST(LuObjectTest, CopyOfAFactorizedSourceStandsAlone) {
    typedef LuTestPeer<TypeParam> P;
    std::vector<int> basis;
    // Built without a matrix, yet it factorizes at the end of the test, so Copy has to bring over
    // the source's matrix reference as well.
    Lu<TypeParam> dst(&this->ctx.tools, nullptr);
    {
        Lu<TypeParam> src(&this->ctx.tools, this->ctx.a.get());
        this->Factorize(src, basis);
        // An update eta after the factorization: its entries count in L but not in the row copy.
        L<TypeParam>& l = P::GetL(src);
        // SetUpVec opens the eta and counts it in numupd_; its two entries, nz_ and the factor's
        // own update count are filled in by hand.
        const long long start = l.SetUpVec(2, 0, false);
        l.idx_[start] = 3;
        l.val_[start] = 0.5;
        l.idx_[start + 1] = 4;
        l.val_[start + 1] = -0.25;
        l.nz_ += 2;
        P::NumUpdates(src) = 1;
        dst.Copy(src);
        EXPECT_EQ(P::GetL(dst).nz_, l.nz_);
        // factnz_ counts the factorization's entries only, so it stays 2 below nz_ while the eta
        // is there.
        EXPECT_EQ(P::GetL(dst).factnz_, l.factnz_);
        EXPECT_EQ(P::GetL(dst).numupd_, 1);
        // The copy keeps the eta at the same offset, so start, taken from the source, is valid
        // here too.
        EXPECT_EQ(P::GetL(dst).val_[start + 1], TypeParam(-0.25));
        EXPECT_EQ(P::NumUpdates(dst), 1);
        EXPECT_EQ(P::GetU(dst).row_.nz_, P::GetU(src).row_.nz_);
        EXPECT_EQ(P::BasisNz(dst), P::BasisNz(src));
        EXPECT_EQ(P::MaxAbsU(dst), P::MaxAbsU(src));
        for (int j = 0; j < 30; ++j) EXPECT_EQ(dst.GetBasisPerm()[j], src.GetBasisPerm()[j]);
    }
    // The source is gone; the copy is a factor of the basis on its own.
    EXPECT_TRUE(dst.GetIsFactorized());
    // The eta was made up and belongs to no basis change. It is taken off again, count and both
    // entries, before the factor is compared with the basis.
    L<TypeParam>& l = P::GetL(dst);
    --l.numupd_;
    l.nz_ -= 2;
    ExpectFactorRebuildsBasis(dst, this->ctx, basis);
    EXPECT_EQ(l.nz_, l.factnz_);
    // The copy refactorizes in its own storage.
    ASSERT_EQ(dst.Factorize(basis.data(), false), 0);
    ExpectFactorRebuildsBasis(dst, this->ctx, basis);
}

TYPED_TEST(LuObjectTest, RefactorizationAndCopyLeaveNothingOfTheFactorHeldBefore) {
    // The same columns in reverse positions: every position's counts, rooms and starts differ
    // from those of the factor held before, which the set-up and the copy overwrite unzeroed.
    std::vector<int> basis;
    Lu<TypeParam> lu(&this->ctx.tools, this->ctx.a.get());
    this->Factorize(lu, basis);
    // Position i now holds the column that was at 29 - i in the starting order.
    std::vector<int> reversed(this->rb.basis.rbegin(), this->rb.basis.rend());
    ASSERT_EQ(lu.Factorize(reversed.data(), false), 0);
    ExpectFactorRebuildsBasis(lu, this->ctx, reversed);

    Lu<TypeParam> src(&this->ctx.tools, this->ctx.a.get());
    this->Factorize(src, basis);
    // lu already has this dimension and holds the reversed basis, so Copy writes over filled
    // arrays; the next Factorize then does the same in the other direction.
    lu.Copy(src);
    ExpectFactorRebuildsBasis(lu, this->ctx, basis);
    ASSERT_EQ(lu.Factorize(reversed.data(), false), 0);
    ExpectFactorRebuildsBasis(lu, this->ctx, reversed);
}

TYPED_TEST(LuObjectTest, ArraysAreChargedToTheLuClass) {
    const MemStats& stats = this->ctx.tools.GetMem()->GetMemAlloc().GetStats();
    std::vector<int64_t> before(MemStatCount);
    // Two factors and a copy; run once to warm the matrix's reading buffers and the pools, then
    // again under observation.
    for (int run = 0; run < 2; ++run) {
        // Snapshot per memory class. The assertion below also proves on the second run that the
        // first run's factors gave back all their bytes.
        for (int c = 0; c < MemStatCount; ++c) before[c] = stats.GetCurBytes(static_cast<MemStatTypes>(c));
        ASSERT_EQ(before[MemStatLuFactor], 0);
        {
            // The inner block destroys both factors before the closing checks, which expect zero
            // bytes in the class and no pool in use.
            Lu<TypeParam> lu(&this->ctx.tools, this->ctx.a.get());
            Lu<TypeParam> copy(&this->ctx.tools, this->ctx.a.get());
            std::vector<int> basis;
            this->Factorize(lu, basis);
            copy.Copy(lu);
            EXPECT_GT(stats.GetCurBytes(MemStatLuFactor), 0);
            // Compared on the second run only, since first-time buffers grow in other classes
            // during the first. The Lu class itself and the total, which includes it, are skipped
            // because they must rise.
            for (int c = 0; run == 1 && c < MemStatCount; ++c) {
                if (c == MemStatLuFactor || c == MemStatTotal) continue;
                EXPECT_EQ(stats.GetCurBytes(static_cast<MemStatTypes>(c)), before[c]) << "class " << c;
            }
        }
        EXPECT_EQ(stats.GetCurBytes(MemStatLuFactor), 0);
        EXPECT_FALSE(this->ctx.tools.GetMem()->PoolsInUse(0, false));
    }
}

}  // namespace
}  // namespace tvo
