/*
 * Drives the LU factor through whole factorizations and through its set-up and singleton passes
 * alone, in double and long double. Most tests build a random or hand-written basis, put its
 * columns into an LuContext, factorize a copy of the head and check the result against a
 * reference. Factorize renumbers the head it is given in place, so the tests keep the old head and
 * relate the two through GetBasisPerm. Throughout, a variable below m is the slack of that row and
 * variable m + c is column c of the matrix. The last part factorizes one head twice on the same
 * object and compares it bit for bit with a fresh factor.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "simplex/lu/lusolvetestsupport.h"
#include "simplex/lu/lutestsupport.h"

namespace tvo {
namespace {

// Holds no state: each test builds its own context and factor, so nothing carries over from one
// real type or test to the next.
template <class R>
class LuFactorizeTest : public ::testing::Test {};

typedef ::testing::Types<double, long double> Reals;
TYPED_TEST_SUITE(LuFactorizeTest, Reals);

// Used for trace messages alone; a kind without a case here shows up as "?" and does not fail a
// test.
const char* KindName(RandomKind k) {
    switch (k) {
        case RandSlackHeavy:
            return "slack-heavy";
        case RandSparse:
            return "sparse";
        case RandTriangular:
            return "triangular";
        case RandDense:
            return "dense";
        case RandNearSingular:
            return "near-singular";
    }
    return "?";
}

// Dimension 0 belongs to the range: the head is empty then, and Factorize must still return 0 and
// take its pools back.
TYPED_TEST(LuFactorizeTest, RandomNonsingularBasesRebuild) {
    const int dims[] = {0, 1, 2, 5, 17, 64, 65, 300};
    const RandomKind kinds[] = {RandSlackHeavy, RandSparse, RandTriangular, RandDense, RandNearSingular};
    for (int m : dims) {
        for (RandomKind kind : kinds) {
            if (kind == RandDense && m > 65) continue;  // the dense reference is cubic
            for (unsigned seed = 1; seed <= 3; ++seed) {
                SCOPED_TRACE(testing::Message() << "m " << m << ", " << KindName(kind) << ", seed " << seed);
                // The seed differs for each combination as long as 10 * kind + seed stays below
                // 1000; m 17 with seed 2 gives 17002 plus ten times the kind. A failure can be
                // repeated from the trace alone.
                RandomBasis rb = MakeRandomBasis(m, kind, 1000u * m + 10u * kind + seed);
                LuContext ctx(m, rb.cols);
                Lu<TypeParam> lu(&ctx.tools, ctx.a.get());
                lu.SetDim(m);
                std::vector<int> basis = rb.basis;
                // 0 means the basis was nonsingular; a singular one returns 1 and leaves its pairs
                // in GetSing.
                ASSERT_EQ(lu.Factorize(basis.data(), true), 0);
                // The returned basis is the old one renumbered by basisperm.
                for (int j = 0; j < m; ++j) ASSERT_EQ(basis[lu.GetBasisPerm()[j]], rb.basis[j]);
                // The rebuild needs the renumbered head, since the factor belongs to the new
                // positions and not to those of rb.basis.
                ExpectFactorRebuildsBasis(lu, ctx, basis);
                EXPECT_FALSE(ctx.tools.GetMem()->PoolsInUse(0, false));
                // Refactorizing the renumbered basis reuses the storage and succeeds again.
                std::vector<int> again = basis;
                ASSERT_EQ(lu.Factorize(again.data(), false), 0);
                ExpectFactorRebuildsBasis(lu, ctx, again);
            }
        }
    }
}

// The second argument of Factorize decides whether the dual weights move along with the head. The
// head itself is renumbered either way, so a caller passing false keeps weights in the old order.
TYPED_TEST(LuFactorizeTest, DualWeightsFollowTheRenumberingWhenAsked) {
    typedef LuTestPeer<TypeParam> P;
    const int m = 30;
    RandomBasis rb = MakeRandomBasis(m, RandSparse, 9);
    LuContext ctx(m, rb.cols);
    for (bool permute : {false, true}) {
        Lu<TypeParam> lu(&ctx.tools, ctx.a.get());
        lu.SetDim(m);
        // Each weight equals its old position, which makes a misplaced one visible.
        for (int j = 0; j < m; ++j) P::DualWeights(lu)[j] = TypeParam(j);
        std::vector<int> basis = rb.basis;
        ASSERT_EQ(lu.Factorize(basis.data(), permute), 0);
        for (int j = 0; j < m; ++j) {
            // If basisperm sends position 0 to 4, weight 0 is expected at index 4 with permute and
            // still at index 0 without.
            const int at = permute ? lu.GetBasisPerm()[j] : j;
            EXPECT_EQ(P::DualWeights(lu)[at], TypeParam(j));
        }
    }
}

// Runs only the steps ahead of the kernel. A triangular basis can be pivoted on singletons alone,
// so the pivot count must have reached m before the kernel would start.
TYPED_TEST(LuFactorizeTest, TriangularBasesNeedNoKernel) {
    typedef LuTestPeer<TypeParam> P;
    for (int m : {5, 17, 64}) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
            RandomBasis rb = MakeRandomBasis(m, RandTriangular, 77u * m + seed);
            LuContext ctx(m, rb.cols);
            Lu<TypeParam> lu(&ctx.tools, ctx.a.get());
            lu.SetDim(m);
            P::RunSetUp(lu, rb.basis);
            P::RunPasses(lu);
            EXPECT_EQ(P::Marko(lu).numpiv_, m) << "m " << m << " seed " << seed;
        }
    }
}

TYPED_TEST(LuFactorizeTest, PassesLeaveNoSingletonForTheKernel) {
    typedef LuTestPeer<TypeParam> P;
    for (RandomKind kind : {RandSlackHeavy, RandSparse}) {
        for (unsigned seed = 1; seed <= 5; ++seed) {
            const int m = 65;
            RandomBasis rb = MakeRandomBasis(m, kind, 31u * seed + kind);
            LuContext ctx(m, rb.cols);
            Lu<TypeParam> lu(&ctx.tools, ctx.a.get());
            lu.SetDim(m);
            P::RunSetUp(lu, rb.basis);
            P::RunPasses(lu);
            const Markowitz<TypeParam>& mk = P::Marko(lu);
            const U<TypeParam>& u = P::GetU(lu);
            for (int i = 0; i < m; ++i) {
                // A negative inverse permutation marks a row or column without a pivot so far;
                // these are what the kernel would receive.
                if (P::RowPerm(lu).invperm_[i] < 0) {
                    // A size of 1 would be a singleton the passes missed. The pivoted rows are
                    // left out because their sizes say nothing about the remaining work.
                    EXPECT_NE(u.row_.size_[i], 1) << "row " << i;
                }
                if (P::ColPerm(lu).invperm_[i] < 0) {
                    EXPECT_NE(mk.colcount_[i], 1) << "column " << i;
                }
            }
            // The run stopped after the passes, possibly with rows and columns still without
            // pivots, so the half-made factor is dropped.
            lu.TrashLu();
        }
    }
}

// A basis the simplex would repair: the slack of each singular pair's row goes into the pair's
// position, and the repaired basis factorizes.
template <class R>
void ExpectSingularAndRepairable(Lu<R>& lu, const LuContext& ctx, std::vector<int> basis, int expectPairs) {
    typedef LuTestPeer<R> P;
    const int m = lu.GetDim();
    // Taken before the call, because a singular result must leave the weights unmoved even though
    // true is passed. The head is renumbered all the same, as the loop over before checks.
    std::vector<R> weights(P::DualWeights(lu), P::DualWeights(lu) + m);
    const std::vector<int> before = basis;
    ASSERT_EQ(lu.Factorize(basis.data(), true), 1);
    EXPECT_FALSE(lu.GetIsFactorized());
    EXPECT_EQ(std::vector<R>(P::DualWeights(lu), P::DualWeights(lu) + m), weights);
    for (int j = 0; j < m; ++j)
        EXPECT_EQ(basis[lu.GetBasisPerm()[j]], before[j]);  // still the caller's variables
    // Stops here on a wrong count, since a repair with too few or too many pairs would make the
    // later checks meaningless.
    ASSERT_EQ(lu.GetNumSing(), expectPairs);
    for (int k = 0; k < lu.GetNumSing(); ++k) {
        const IdxPair<int>& pair = lu.GetSing()[k];
        // The slack goes into the position with the number of its own row, counted in the
        // renumbered head.
        EXPECT_EQ(pair.idx, pair.val);
        // Stores a variable number: pair.idx is a row, hence below m, and so names the slack of
        // that row.
        basis[pair.val] = pair.idx;
    }
    EXPECT_FALSE(ctx.tools.GetMem()->PoolsInUse(0, false));
    // Succeeds only if the pairs named exactly the rows and positions the first attempt could not
    // pivot.
    ASSERT_EQ(lu.Factorize(basis.data(), false), 0);
    ExpectFactorRebuildsBasis(lu, ctx, basis);
}

TYPED_TEST(LuFactorizeTest, SingularBasesAreCompletedWithSlacks) {
    // With m = 3, the head {3, 4, 2} means columns 0 and 1 and the slack of row 2. The cases reach
    // singularity in different ways: columns without usable entries, several columns competing for
    // one row, and columns that only cancel during elimination.
    const struct {
        const char* cause;
        int m;
        std::vector<TestColumn> cols;
        std::vector<int> basis;
        // The rank missing from m: two empty columns beside one slack leave rank 1 of 3, so 2
        // pairs.
        int pairs;
    } cases[] = {
        {"empty column", 3, {{}, {{0, 1}, {1, 2}}}, {3, 4, 2}, 1},
        {"entries all below the drop tolerance",
         3,
         {{{0, 1e-16}, {2, -1e-17}}, {{0, 1}, {1, 2}}},
         {3, 4, 2},
         1},
        {"variable beyond the matrix", 3, {{{0, 1}, {1, 2}}}, {9, 3, 2}, 1},
        {"two single entries in one row", 3, {{{1, 4}}}, {0, 1, 3}, 1},
        {"one slack at two positions", 3, {{{1, 2}}}, {0, 2, 0}, 1},
        {"duplicate column",
         4,
         {{{0, 1}, {1, 2}, {2, -1}}, {{0, 1}, {1, 2}, {2, -1}}, {{0, 2}, {3, 1}}},
         {4, 5, 6, 3},
         1},
        {"numerically dependent (third = first + second)",
         4,
         {{{0, 1}, {1, 1}}, {{2, 1}, {3, 1}}, {{0, 1}, {1, 1}, {2, 1}, {3, 1}}, {{1, 1}, {2, 1}}},
         {4, 5, 6, 7},
         1},
        {"two empty columns", 3, {{}, {}}, {3, 4, 2}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cause);
        LuContext ctx(c.m, c.cols);
        Lu<TypeParam> lu(&ctx.tools, ctx.a.get());
        lu.SetDim(c.m);
        ExpectSingularAndRepairable(lu, ctx, c.basis, c.pairs);
    }
}

TYPED_TEST(LuFactorizeTest, RandomStructurallySingularBases) {
    // Random sparse bases with some columns emptied: each empty column leaves one pair.
    for (unsigned seed = 1; seed <= 4; ++seed) {
        const int m = 40;
        RandomBasis rb = MakeRandomBasis(m, RandSparse, 500u + seed);
        int emptied = 0;
        for (int k = 0; k < m && emptied < 3; ++k) {
            // 7 and 40 share no factor, so the walk meets each position at most once; seed 1
            // starts with positions 1, 8 and 15.
            const int v = rb.basis[(k * 7 + static_cast<int>(seed)) % m];
            // The slack test must come first, as v - m would be negative for a slack. A column
            // that is already empty is passed over so that emptied counts only new ones.
            if (v < m || rb.cols[v - m].empty()) continue;
            rb.cols[v - m].clear();
            ++emptied;
        }
        // Built after the columns are emptied, so that the matrix is made from the changed ones.
        LuContext ctx(m, rb.cols);
        Lu<TypeParam> lu(&ctx.tools, ctx.a.get());
        lu.SetDim(m);
        // Passes the number really emptied, which may be below 3 when the head holds few
        // structural variables.
        ExpectSingularAndRepairable(lu, ctx, rb.basis, emptied);
    }
}

// One factor object goes through failures in the kernel, in the set-up and in memory allocation,
// then has to factorize a good basis. After each exception the pools must be back, or later work
// on the same tools would find them taken.
TYPED_TEST(LuFactorizeTest, FailureLeavesTheFactorCleanForTheNextCall) {
    const double qnan = std::numeric_limits<double>::quiet_NaN();
    // Columns 0..2 form a block of not-a-number values the kernel cannot pivot on; columns 3
    // and 4 with the slack of row 2 make a good basis.
    std::vector<TestColumn> cols(3, TestColumn{{0, qnan}, {1, qnan}, {2, qnan}});
    cols.push_back({{0, 2}, {1, 1}});
    cols.push_back({{1, 3}, {2, 1}});
    // Columns 3 and 4 and the slack of row 2 form a lower triangular basis with diagonal 2, 3 and
    // the slack's entry, so it is nonsingular.
    std::vector<int> good{6, 7, 2};
    LuContext ctx(3, cols);
    Lu<TypeParam> lu(&ctx.tools, ctx.a.get());
    lu.SetDim(3);
    MemManager& mem = *ctx.tools.GetMem();

    std::vector<int> basis{3, 4, 5};
    EXPECT_EQ(ExcCode([&] { lu.Factorize(basis.data(), true); }), TvoRetPosBug);  // inside the kernel
    EXPECT_FALSE(lu.GetIsFactorized());
    EXPECT_FALSE(mem.PoolsInUse(0, false));

    std::vector<int> negative{-1, 4, 5};
    EXPECT_EQ(ExcCode([&] { lu.Factorize(negative.data(), true); }), TvoRetPosBug);  // in the set-up
    EXPECT_FALSE(mem.PoolsInUse(0, false));

#ifndef __SANITIZE_ADDRESS__  // the sanitizer stops the process on an impossible request
    LuTestPeer<TypeParam>::URowGrowth(lu) = TypeParam(1e15);  // the set-up's reservation cannot be met
    // A copy, because the failing call may already have changed the head it was given, and good is
    // needed untouched below.
    std::vector<int> huge = good;
    EXPECT_EQ(ExcCode([&] { lu.Factorize(huge.data(), true); }), TvoRetSpace);
    EXPECT_FALSE(lu.GetIsFactorized());
    EXPECT_FALSE(mem.PoolsInUse(0, false));
    // Restores a moderate growth; with the huge one the good basis would run out of memory as
    // well.
    LuTestPeer<TypeParam>::URowGrowth(lu) = TypeParam(1.2);
#endif

    ASSERT_EQ(lu.Factorize(good.data(), true), 0);
    ExpectFactorRebuildsBasis(lu, ctx, good);
    EXPECT_FALSE(mem.PoolsInUse(0, false));
}

// A small problem with a start basis given in an order of its own, so that the factorization
// renumbers it.
struct RepeatProblem {
    RepeatProblem(int m, int n, unsigned seed, int maxEntries = 4)
        : gen(seed), ctx(m, MakeColumns(m, n, gen, maxEntries)) {}
    // Must stay declared before ctx: members are initialized in order of declaration, and ctx
    // draws its columns from gen. The tests go on drawing from the same generator afterwards.
    std::mt19937 gen;
    LuContext ctx;
};

// Bitwise agreement of two factors of one basis: the renumbered head, the renumbering, the moved
// weights, the entry counts, and forward and backward solves of a few right-hand sides (which also
// must solve the basis within a tolerance).
template <class R>
void ExpectSameFactor(Lu<R>& got, Lu<R>& want, const LuContext& ctx, const std::vector<int>& head,
                      std::mt19937& gen) {
    typedef LuTestPeer<R> P;
    const int m = got.GetDim();
    ASSERT_EQ(want.GetDim(), m);
    for (int j = 0; j < m; ++j) {
        EXPECT_EQ(got.GetBasisPerm()[j], want.GetBasisPerm()[j]);
        EXPECT_EQ(P::DualWeights(got)[j], P::DualWeights(want)[j]);
    }
    EXPECT_EQ(got.GetUNz(), want.GetUNz());
    EXPECT_EQ(got.GetLNz(), want.GetLNz());
    // A factor given back must be the one from right after its factorization, without updates made
    // later.
    EXPECT_EQ(got.GetNumUpdates(), 0);
    ExpectFactorRebuildsBasis(got, ctx, head);
    const DenseBasis dense(ctx, head);
    // The context is const here, but the vectors take a pointer to non-const tools.
    Tools* tools = const_cast<Tools*>(&ctx.tools);
    // Right-hand sides with one entry, a few and all m, so that sparse and dense solves are both
    // compared.
    for (int k : {1, 3, m}) {
        const DenseEntries rhs = RandomRhs(m, k, gen);
        // The same in feeds both factors in both directions, so the comparison relies on a solve
        // leaving its input as it was.
        SparseVector<R, true> in(tools, m, 0), a(tools, m, 0), b(tools, m, 0);
        FillVector(in, rhs);
        for (bool forward : {true, false}) {
            if (forward) {
                got.FtranAuto(in, a, FtranXb, static_cast<R>(1e-14), nullptr, false);
                want.FtranAuto(in, b, FtranXb, static_cast<R>(1e-14), nullptr, false);
            } else {
                got.BtranAuto(in, a, BtranY, static_cast<R>(1e-14), false);
                want.BtranAuto(in, b, BtranY, static_cast<R>(1e-14), false);
            }
            // Computed from the columns without either factor, which catches the case of both
            // factors being wrong in the same way.
            const std::vector<long double> ref =
                forward ? dense.Ftran(Densify(rhs, m)) : dense.Btran(Densify(rhs, m));
            EXPECT_LE(RelativeError(a, ref), 1e-9)
                << (forward ? "forward" : "backward") << ", " << k << " entries";
            // Guards the loop below, which reads both item lists by one index. Entries must agree
            // in order too, not just as a set.
            ASSERT_EQ(a.size_, b.size_);
            for (int p = 0; p < a.size_; ++p) {
                EXPECT_EQ(a.items_[p].idx, b.items_[p].idx);
                EXPECT_EQ(a.items_[p].val, b.items_[p].val);
            }
        }
    }
}

// A basis factorized again from the same head on unchanged columns gets the factor of its first
// factorization back, whatever the factor went through in between; a fresh factor of the same
// head is the reference, bit for bit.
TYPED_TEST(LuFactorizeTest, ABasisGivenAgainGetsTheFactorOfItsFirstFactorization) {
    typedef LuTestPeer<TypeParam> P;
    enum Between { Nothing, Updates, CopyOfAnother, Trashed, OtherBasisThenUpdates, ManyOtherBases };
    const Between cases[] = {Nothing, Updates, CopyOfAnother, Trashed, OtherBasisThenUpdates, ManyOtherBases};
    for (Between between : cases) {
        SCOPED_TRACE(testing::Message() << "case " << static_cast<int>(between));
        const int m = 40;
        RepeatProblem pr(m, 90, 17u + static_cast<unsigned>(between));
        const LuContext& ctx = pr.ctx;
        Lu<TypeParam> lu(const_cast<Tools*>(&ctx.tools), ctx.a.get());
        lu.SetDim(m);
        std::vector<int> input = FactorizeRandomStart(lu, m, 90, 0.7, pr.gen);
        // FactorizeRandomStart has just factorized this head; the shuffle gives it an order of its
        // own, so the next factorization has renumbering to do.
        std::shuffle(input.begin(), input.end(), pr.gen);
        // Run before each factorization that is compared, since Factorize with true moves the
        // weights and a second run must start from the same ones.
        auto setWeights = [&](Lu<TypeParam>& f) {
            for (int j = 0; j < m; ++j) P::DualWeights(f)[j] = TypeParam(j + 1);
        };
        setWeights(lu);
        std::vector<int> first = input;
        ASSERT_EQ(lu.Factorize(first.data(), true), 0);

        std::vector<int> head = first;
        if (between == OtherBasisThenUpdates) {
            // Another basis factorized and updated: the second factorization of the input
            // must not take that one's factor.
            std::vector<int> other = FactorizeRandomStart(lu, m, 90, 0.5, pr.gen);
            // The steps below change the basis through head, so it has to match the factor now
            // held and not the one of the input.
            head = other;
        }
        if (between == ManyOtherBases) {
            // More factorizations of other bases than the factor keeps copies of.
            for (int t = 0; t < 24; ++t) FactorizeRandomStart(lu, m, 90, 0.3 + 0.02 * t, pr.gen);
        }
        if (between == Updates || between == OtherBasisThenUpdates) {
            int made = 0;
            for (int t = 0; t < 12; ++t) {
                // A step may return -1 and is then not counted; at least one of the twelve must
                // return 0, or the case would be the same as making no updates.
                const int res = SimplexStep(lu, ctx, head, pr.gen);
                ASSERT_TRUE(res == -1 || res == 0) << res;
                if (res == 0) ++made;
            }
            EXPECT_GT(made, 0);
        }
        if (between == CopyOfAnother) {
            Lu<TypeParam> other(const_cast<Tools*>(&ctx.tools), ctx.a.get());
            other.SetDim(m);
            FactorizeRandomStart(other, m, 90, 0.4, pr.gen);
            // Replaces the factor of lu by that of another object, which is destroyed at the end
            // of this block, before lu factorizes again.
            lu.Copy(other);
        }
        if (between == Trashed) lu.TrashLu();

        setWeights(lu);
        // The update limit is the owner's setting, no input of the factorization.
        lu.SetMaxUpdates(7);
        std::vector<int> again = input;
        ASSERT_EQ(lu.Factorize(again.data(), true), 0);
        EXPECT_EQ(again, first);
        EXPECT_EQ(lu.GetMaxUpdates(), 7);

        // Has seen no other basis, so its result can only come from a full factorization of the
        // input.
        Lu<TypeParam> fresh(const_cast<Tools*>(&ctx.tools), ctx.a.get());
        fresh.SetDim(m);
        setWeights(fresh);
        std::vector<int> ref = input;
        ASSERT_EQ(fresh.Factorize(ref.data(), true), 0);
        EXPECT_EQ(again, ref);
        ExpectSameFactor(lu, fresh, ctx, ref, pr.gen);
    }
}

// A head given again after something a factorization reads has changed is factorized afresh:
// a changed value of a basis column in the same matrix, the same positions in another order, a
// changed Markowitz threshold.
TYPED_TEST(LuFactorizeTest, AChangedInputIsFactorizedAfresh) {
    typedef LuTestPeer<TypeParam> P;
    enum Change { ColumnValue, PositionOrder, MarkowitzThreshold };
    for (Change change : {ColumnValue, PositionOrder, MarkowitzThreshold}) {
        SCOPED_TRACE(testing::Message() << "change " << static_cast<int>(change));
        const int m = 30;
        // Columns of up to 10 entries leave a kernel in which the threshold decides pivots.
        RepeatProblem pr(m, 70, 1u + static_cast<unsigned>(change), 10);
        LuContext& ctx = pr.ctx;
        Lu<TypeParam> lu(&ctx.tools, ctx.a.get());
        lu.SetDim(m);
        std::vector<int> input = FactorizeRandomStart(lu, m, 70, 0.8, pr.gen);
        std::shuffle(input.begin(), input.end(), pr.gen);
        std::vector<int> first = input;
        ASSERT_EQ(lu.Factorize(first.data(), false), 0);
        ASSERT_EQ(lu.GetNumUpdates(), 0);

        if (change == ColumnValue) {
            // The largest entry of the first structural column doubles, in place.
            int pos = 0;
            while (input[pos] < m) ++pos;
            // With m = 30, variable 42 is column 12.
            const int c = input[pos] - m;
            auto& col = ctx.cols[c];
            auto big = std::max_element(col.begin(), col.end(), [](const auto& x, const auto& y) {
                return std::fabs(x.second) < std::fabs(y.second);
            });
            big->second *= 2;
            // The column list and the matrix get the same new value, so the reference checks and
            // the factorization see one problem. The head stays equal, and only the value tells
            // the two inputs apart.
            ctx.a->ApiSetIJ(big->first, c, big->second, false);
        } else if (change == PositionOrder) {
            // The same variables at other positions: a match on the set of variables alone would
            // return a factor for the wrong order.
            std::reverse(input.begin(), input.end());
        } else {
            lu.SetMarkoTol(TypeParam(0.9));
        }
        // Read after the change, so that fresh works with the same threshold in each case; the
        // check below also makes sure Factorize leaves it alone.
        const TypeParam marko = lu.GetMarkoTol();
        std::vector<int> again = input;
        ASSERT_EQ(lu.Factorize(again.data(), false), 0);
        EXPECT_EQ(lu.GetMarkoTol(), marko);

        Lu<TypeParam> fresh(&ctx.tools, ctx.a.get());
        fresh.SetDim(m);
        fresh.SetMarkoTol(marko);
        // Neither factor moves its weights here, as both are called with false; they are set equal
        // because ExpectSameFactor compares them too.
        for (int j = 0; j < m; ++j) P::DualWeights(fresh)[j] = P::DualWeights(lu)[j];
        std::vector<int> ref = input;
        ASSERT_EQ(fresh.Factorize(ref.data(), false), 0);
        EXPECT_EQ(again, ref);
        ExpectSameFactor(lu, fresh, ctx, ref, pr.gen);
    }
}

// The head holds slacks only, so no column would be needed, yet the absent matrix must still be
// reported as an internal error and the pools returned.
TYPED_TEST(LuFactorizeTest, NoMatrixIsAnInternalError) {
    Tools tools(nullptr);
    tools.GetMem()->SetSize(2, 2, 4);
    Lu<TypeParam> lu(&tools, nullptr);
    lu.SetDim(2);
    std::vector<int> basis{0, 1};
    EXPECT_EQ(ExcCode([&] { lu.Factorize(basis.data(), false); }), TvoRetPosBug);
    EXPECT_FALSE(tools.GetMem()->PoolsInUse(0, false));
}

}  // namespace
}  // namespace tvo
