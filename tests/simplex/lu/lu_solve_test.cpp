#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "simplex/lu/lupool.h"
#include "simplex/lu/lusolvetestsupport.h"

namespace tvo {
namespace {

template <class R>
class LuSolveTest : public ::testing::Test {};

typedef ::testing::Types<double, long double> Reals;
TYPED_TEST_SUITE(LuSolveTest, Reals);

const LuSolveMethod kMethods[] = {LuSolveMethod::Dfs, LuSolveMethod::SemiSparse, LuSolveMethod::Dense};

TEST(LuSolveChoice, SizeRuleWithoutHistory) {
    Tools tools(nullptr);
    struct Case {
        int dim, nz;
        LuSolveMethod want;
    } cases[] = {
        {5000, 74, LuSolveMethod::Dfs},
        {5000, 75, LuSolveMethod::SemiSparse},
        {5000, 124, LuSolveMethod::SemiSparse},
        {5000, 125, LuSolveMethod::Dense},
        {1000, 14, LuSolveMethod::Dfs},
        {1000, 15, LuSolveMethod::SemiSparse},
        {1000, 25, LuSolveMethod::Dense},
        {17, 0, LuSolveMethod::Dfs},
        // dim <= 16: no sparse limit; dim <= 9: no dense limit either.
        {16, 0, LuSolveMethod::SemiSparse},
        {10, 0, LuSolveMethod::SemiSparse},
        {16, 1, LuSolveMethod::Dense},
        {9, 0, LuSolveMethod::Dense},
        // The sparse limit at the band edges: 400 / 500 / 2000 / 3000 (nz = S / 4 is the first
        // that is not depth-first).
        {9999, 99, LuSolveMethod::Dfs},
        {9999, 100, LuSolveMethod::SemiSparse},
        {10000, 124, LuSolveMethod::Dfs},
        {10000, 125, LuSolveMethod::SemiSparse},
        {99999, 499, LuSolveMethod::Dfs},
        {99999, 500, LuSolveMethod::SemiSparse},
        {100000, 749, LuSolveMethod::Dfs},
        {100000, 750, LuSolveMethod::SemiSparse},
        {200000, 999, LuSolveMethod::Dfs},
        {200000, 1000, LuSolveMethod::SemiSparse},
    };
    for (const Case& c : cases) {
        Lu<double> lu(&tools, nullptr);
        lu.SetDim(c.dim);
        for (LuStatModule mod : {LuStatModuleU, LuStatModuleL})
            EXPECT_EQ(lu.ChooseSolveMethod(mod, FtranXb, c.nz), c.want) << "dim " << c.dim << ", nz " << c.nz;
    }
}

TEST(LuSolveChoice, HistoryRuleAndSeparatePurposes) {
    Tools tools(nullptr);
    typedef LuTestPeer<double> P;
    struct Case {
        int dim;
        long long in, out, touch;
        int nz;
        LuSolveMethod want;
    } cases[] = {
        // fill 2, est 20 < S = 300: work 40 gives 15 * 10 * 40 = 6000 >= 5000, work 30 4500.
        {5000, 100, 200, 4000, 10, LuSolveMethod::SemiSparse},
        {5000, 100, 200, 3000, 10, LuSolveMethod::Dfs},
        // fill 3, work 10 at dim 20000 (S = 1000, D = 2000).
        {20000, 100, 300, 1000, 100, LuSolveMethod::Dfs},
        {20000, 100, 300, 1000, 150, LuSolveMethod::SemiSparse},
        {20000, 100, 300, 1000, 700, LuSolveMethod::Dense},
        // A fill below 1 estimates nz itself; NzIn 0 uses NzOut and NzTouch undivided.
        {5000, 100, 10, 0, 300, LuSolveMethod::SemiSparse},
        {5000, 100, 10, 0, 20, LuSolveMethod::Dfs},
        {5000, 0, 3, 0, 99, LuSolveMethod::Dfs},
        {5000, 0, 3, 0, 100, LuSolveMethod::SemiSparse},
    };
    for (const Case& c : cases) {
        Lu<double> lu(&tools, nullptr);
        lu.SetDim(c.dim);
        LuCounter* cur = P::SolveStats(lu).site[BtranY].module[LuStatModuleU].cur;
        cur[LuStatCalls].Add(1);
        cur[LuStatNzIn].Add(c.in);
        cur[LuStatNzOut].Add(c.out);
        cur[LuStatNzTouch].Add(c.touch);
        EXPECT_EQ(lu.ChooseSolveMethod(LuStatModuleU, BtranY, c.nz), c.want)
            << "dim " << c.dim << ", nz " << c.nz;
        // Other purposes and the other stage keep the size rule.
        EXPECT_EQ(lu.ChooseSolveMethod(LuStatModuleU, BtranInvRow, c.nz),
                  lu.ChooseSolveMethod(LuStatModuleL, BtranY, c.nz));
    }
}

// Every kernel family at every stage, forced, against the dense reference: right after a
// factorization and after each of up to 20 updates made with the same families, for sparse and
// dense right-hand sides. Every call leaves the work vectors, the zero pools and the bitmap clean.
TYPED_TEST(LuSolveTest, EveryFamilyMatchesTheDenseReference) {
    typedef TypeParam R;
    typedef LuTestPeer<R> P;
    const R tol = static_cast<R>(1e-14);
    for (int m : {1, 7, 40, 130}) {
        for (unsigned seed = 1; seed <= 2; ++seed) {
            std::mt19937 gen(100 * m + seed);
            LuContext ctx(m, MakeColumns(m, 2 * m, gen));
            Lu<R> lu(&ctx.tools, ctx.a.get());
            lu.SetDim(m);
            std::vector<int> head = FactorizeRandomStart(lu, m, 2 * m, 0.8, gen);
            for (int combo = 0; combo < 27; ++combo) {
                const int fu = combo % 3, fl = (combo / 3) % 3, fr = combo / 9;
                SCOPED_TRACE(testing::Message()
                             << "m " << m << ", seed " << seed << ", U/L/row families " << fu << fl << fr);
                std::vector<int> b = head;
                ASSERT_EQ(lu.Factorize(b.data(), false), 0);
                head = b;
                P::Force(lu, fu, fl, fr);
                const int updates = combo % 4 == 0 ? 20 : 2;
                for (int step = 0; step <= updates; ++step) {
                    if (step > 0) {
                        const int res = SimplexStep(lu, ctx, head, gen);
                        ASSERT_TRUE(res == 0 || res == -1) << res;
                        ExpectFactorInvariants(lu);
                    }
                    ExpectWorkClean(ctx.tools, lu);
                    const DenseBasis ref(ctx, head);
                    auto solves = [&] {
                        for (int k : {1, 3, m}) {
                            const DenseEntries rhs = RandomRhs(m, k, gen);
                            SparseVector<R, true> in(&ctx.tools, m, 0), out(&ctx.tools, m, 0);
                            FillVector(in, rhs);
                            lu.FtranAuto(in, out, UserFtran, tol, nullptr, true);
                            EXPECT_LE(RelativeError(out, ref.Ftran(Densify(rhs, m))), 1e-10)
                                << "Ftran, " << k;
                            ExpectWorkClean(ctx.tools, lu);
                            lu.BtranAuto(in, out, UserBtran, tol, true);
                            EXPECT_LE(RelativeError(out, ref.Btran(Densify(rhs, m))), 1e-10)
                                << "Btran, " << k;
                            ExpectWorkClean(ctx.tools, lu);
                        }
                    };
                    solves();
                    const long long held = PoolBytes(ctx.tools);
                    solves();
                    EXPECT_EQ(PoolBytes(ctx.tools), held) << "a solve kept a pooled vector";
                }
                P::Force(lu, -1, -1, -1);
            }
        }
    }
}

// A second solve into the same vector leaves no trace of the first, whether the result arrives by
// exchange of item arrays or by copy (a vector of another context), in both output forms.
TYPED_TEST(LuSolveTest, ResultsReplaceFormerContents) {
    typedef TypeParam R;
    const int m = 60;
    std::mt19937 gen(5);
    LuContext ctx(m, MakeColumns(m, 2 * m, gen));
    Tools other(nullptr);
    other.GetMem()->SetSize(m, 1, m + 1);
    Lu<R> lu(&ctx.tools, ctx.a.get());
    lu.SetDim(m);
    std::vector<int> head = FactorizeRandomStart(lu, m, 2 * m, 0.8, gen);
    for (int k = 0; k < 5; ++k) ASSERT_GE(SimplexStep(lu, ctx, head, gen), -1);
    const DenseBasis ref(ctx, head);
    for (Tools* owner : {&ctx.tools, &other}) {
        SparseVector<R, false> indexed(owner, m, 0);
        SparseVector<R, true> packed(owner, m, 0);
        const IdxPair<R>* before = packed.items_;
        for (int round = 0; round < 3; ++round) {
            const DenseEntries rhs = RandomRhs(m, round == 1 ? m : 2, gen);
            SparseVector<R, true> in(&ctx.tools, m, 0);
            FillVector(in, rhs);
            const std::vector<long double> want = ref.Ftran(Densify(rhs, m));
            lu.FtranAuto(in, indexed, FtranWeiUpd, R(1e-14), nullptr, true);
            lu.FtranAuto(in, packed, FtranXb, R(1e-14), nullptr, true);
            EXPECT_LE(RelativeError(indexed, want), 1e-10);
            EXPECT_LE(RelativeError(packed, want), 1e-10);
            // Lookup by row finds exactly the new entries, at their positions.
            for (int i = 0; i < m; ++i) {
                const int p = indexed.InVec(i);
                if (p >= 0) {
                    ASSERT_LT(p, indexed.size_);
                    EXPECT_EQ(indexed.items_[p].idx, i);
                }
            }
            int found = 0;
            for (int i = 0; i < m; ++i) found += indexed.IsInVec(i) ? 1 : 0;
            EXPECT_EQ(found, indexed.size_);
            ExpectWorkClean(ctx.tools, lu);
        }
        if (owner == &other) {
            EXPECT_EQ(packed.items_, before) << "a vector of another context keeps its array";
        }
    }
    if constexpr (std::is_same_v<R, double>) {
        SparseVector<double, false> in(&ctx.tools, m, 0), out(&ctx.tools, m, 0);
        for (int round = 0; round < 3; ++round) {
            const DenseEntries rhs = RandomRhs(m, round == 1 ? m : 3, gen);
            in.Clear();
            for (const auto& e : rhs) in.AddIdx(e.first, static_cast<double>(e.second));
            lu.BtranAuto(in, out, BtranInvRow, 1e-14, true);
            EXPECT_LE(RelativeError(out, ref.Btran(Densify(rhs, m))), 1e-10);
            int found = 0;
            for (int i = 0; i < m; ++i) found += out.IsInVec(i) ? 1 : 0;
            EXPECT_EQ(found, out.size_);
        }
    }
}

// Entries below the tolerance never reach the kernels; a right-hand side all below it gives an
// empty result; a factor without a constraint matrix refuses the backward solve.
TYPED_TEST(LuSolveTest, InputDropAndMissingMatrix) {
    typedef TypeParam R;
    const int m = 20;
    std::mt19937 gen(8);
    LuContext ctx(m, MakeColumns(m, 2 * m, gen));
    Lu<R> lu(&ctx.tools, ctx.a.get());
    lu.SetDim(m);
    FactorizeRandomStart(lu, m, 2 * m, 0.8, gen);
    SparseVector<R, true> in(&ctx.tools, m, 0), out(&ctx.tools, m, 0);
    in.AddIdx(3, R(1e-9));
    in.AddIdx(5, R(-1e-9));
    lu.FtranAuto(in, out, FtranXb, R(2e-9), nullptr, true);
    EXPECT_EQ(out.size_, 0);
    lu.BtranAuto(in, out, BtranY, R(2e-9), true);
    EXPECT_EQ(out.size_, 0);
    // At exactly the tolerance the entries count: on a slack basis (B = -I) both come out negated.
    std::vector<int> slacks(m);
    for (int i = 0; i < m; ++i) slacks[i] = i;
    ASSERT_EQ(lu.Factorize(slacks.data(), false), 0);
    lu.FtranAuto(in, out, FtranXb, R(1e-9), nullptr, true);
    ASSERT_EQ(out.size_, 2);
    EXPECT_EQ(out.Get(3), R(-1e-9));
    lu.BtranAuto(in, out, BtranY, R(1e-9), true);
    ASSERT_EQ(out.size_, 2);
    EXPECT_EQ(out.Get(5), R(1e-9));

    Lu<R> bare(&ctx.tools, nullptr);
    bare.SetDim(m);
    out.size_ = 0;
    out.AddIdx(0, R(7));
    EXPECT_EQ(ExcCode([&] { bare.BtranAuto(in, out, BtranY, R(1e-12), true); }), TvoRetPosBug);
    EXPECT_EQ(out.size_, 1);
    ExpectWorkClean(ctx.tools, lu);
}

// The save vector receives the right-hand side after L and the update etas: U times the final
// result gives it back.
TYPED_TEST(LuSolveTest, SavedSpikeIsTheVectorBeforeU) {
    typedef TypeParam R;
    typedef LuTestPeer<R> P;
    const int m = 50;
    std::mt19937 gen(12);
    LuContext ctx(m, MakeColumns(m, 2 * m, gen));
    Lu<R> lu(&ctx.tools, ctx.a.get());
    lu.SetDim(m);
    std::vector<int> head = FactorizeRandomStart(lu, m, 2 * m, 0.8, gen);
    for (int k = 0; k < 6; ++k) ASSERT_GE(SimplexStep(lu, ctx, head, gen), -1);
    for (int k : {2, m}) {
        SparseVector<R, true> in(&ctx.tools, m, 0), out(&ctx.tools, m, 0), save(&ctx.tools, m, 0);
        save.AddIdx(0, R(99));  // discarded
        FillVector(in, RandomRhs(m, k, gen));
        lu.FtranAuto(in, out, FtranUpCol, R(0), &save, true);
        std::vector<long double> x(m, 0.0L), ux(m, 0.0L);
        for (int p = 0; p < out.size_; ++p) x[out.items_[p].idx] = out.items_[p].val;
        U<R>& u = P::GetU(lu);
        for (int i = 0; i < m; ++i) {
            ux[i] = x[i] / static_cast<long double>(P::InvDiag(lu)[i]);
            for (long long q = u.row_.begin_[i]; q < u.row_.begin_[i] + u.row_.size_[i]; ++q)
                ux[i] += static_cast<long double>(u.row_.val_[q]) * x[u.row_.idx_[q]];
        }
        std::vector<long double> saved(m, 0.0L);
        for (int p = 0; p < save.size_; ++p) saved[save.items_[p].idx] = save.items_[p].val;
        long double err = 0, scale = 1;
        for (int i = 0; i < m; ++i) {
            err = std::max(err, std::fabs(saved[i] - ux[i]));
            scale = std::max(scale, std::fabs(saved[i]));
        }
        EXPECT_LE(static_cast<double>(err / scale), 1e-10);
    }
}

// Kernel-level contracts: output orders, the drop rule at exactly the tolerance, NaN, and the
// dense backward U keeping a row its scaled value saves.
TYPED_TEST(LuSolveTest, KernelOrdersAndDropRules) {
    typedef TypeParam R;
    typedef LuTestPeer<R> P;
    const int m = 130;
    std::mt19937 gen(21);
    LuContext ctx(m, MakeColumns(m, 2 * m, gen, 4));
    Lu<R> lu(&ctx.tools, ctx.a.get());
    lu.SetDim(m);
    FactorizeRandomStart(lu, m, 2 * m, 0.9, gen);
    const L<R>& l = P::GetL(lu);
    const U<R>& u = P::GetU(lu);
    const Perm& rp = P::RowPerm(lu);
    ASSERT_GE(l.numfact_, 1) << "the start basis needs L etas";
    LuZeroVec<R> xPool(&ctx.tools, m, __FILE__, __LINE__);
    LuZeroVec<R> yPool(&ctx.tools, m, __FILE__, __LINE__);
    std::vector<int> list(m), outList(m);
    std::vector<IdxPair<R>> pairs(m);
    R* x = xPool.Get();
    R* y = yPool.Get();

    // Depth-first kernels on rows that feed nothing put them out in reverse input order. Rows
    // after the first eta step without an eta of their own are rare in a factor: three are made
    // so for the forward L kernels by hiding their etas.
    std::vector<int> noEta, emptyCol, emptyRow;
    for (int s = m - 1; s >= l.firstpos_ && noEta.size() < 3; --s) noEta.push_back(l.perm_[s]);
    std::vector<int> hidden;
    for (int r : noEta) {
        hidden.push_back(l.vecof_[r]);
        P::GetL(lu).vecof_[r] = -1;
    }
    for (int r = 0; r < m; ++r) {
        if (u.col_.size_[r] == 0 && rp.invperm_[r] >= P::RunEnd(lu, 2)) emptyCol.push_back(r);
        if (u.row_.size_[r] == 0) emptyRow.push_back(r);
    }
    ASSERT_EQ(noEta.size(), 3u);
    ASSERT_GE(emptyCol.size(), 2u);
    ASSERT_GE(emptyRow.size(), 2u);
    {
        int nz = 0;
        for (size_t k = 0; k < 3 && k < noEta.size(); ++k) {
            list[nz++] = noEta[k];
            x[noEta[k]] = R(1 + k);
        }
        const std::vector<int> given(list.begin(), list.begin() + nz);
        P::FtranL(lu, LuSolveMethod::Dfs, nz, list.data(), x, R(1e-12));
        ASSERT_EQ(nz, static_cast<int>(given.size()));
        for (int k = 0; k < nz; ++k) EXPECT_EQ(list[k], given[given.size() - 1 - k]);
        for (int k = 0; k < nz; ++k) x[list[k]] = 0;
    }
    {
        int n = 0;
        for (size_t k = 0; k < 3 && k < emptyCol.size(); ++k) {
            list[n++] = emptyCol[k];
            x[emptyCol[k]] = R(1 + k);
        }
        int k = 0;
        P::FtranU(lu, LuSolveMethod::Dfs, n, list.data(), x, k, pairs.data(), R(1e-12));
        ASSERT_EQ(k, n);
        for (int q = 0; q < k; ++q) EXPECT_EQ(pairs[q].idx, list[n - 1 - q]);
    }
    {
        int n = 0;
        for (size_t k = 0; k < 3 && k < emptyRow.size(); ++k) {
            list[n++] = emptyRow[k];
            x[emptyRow[k]] = R(1 + k);
        }
        int k = 0;
        P::BtranU(lu, LuSolveMethod::Dfs, n, list.data(), x, k, outList.data(), y, R(1e-12));
        ASSERT_EQ(k, n);
        for (int q = 0; q < k; ++q) EXPECT_EQ(outList[q], list[n - 1 - q]);
        for (int q = 0; q < k; ++q) y[outList[q]] = 0;
    }

    // A value equal to the tolerance survives, one just above it is dropped, a NaN survives. The
    // U rows used are given a pivot of magnitude 1 so the scaled and the unscaled tests agree.
    const R nan = std::numeric_limits<R>::quiet_NaN();
    const int r = noEta[0];
    const int c = emptyCol[0];
    const int e = emptyRow[0];
    P::InvDiagMut(lu)[c] = R(-1);
    P::InvDiagMut(lu)[e] = R(-1);
    for (LuSolveMethod method : kMethods) {
        for (int variant = 0; variant < 3; ++variant) {
            SCOPED_TRACE(testing::Message()
                         << "method " << static_cast<int>(method) << ", variant " << variant);
            const R v = R(0.375);
            const R tol = variant == 1 ? std::nextafter(v, R(1)) : v;
            const R given = variant == 2 ? nan : v;
            const int want = variant == 1 ? 0 : 1;
            int nz = 1;
            list[0] = r;
            x[r] = given;
            P::FtranL(lu, method, nz, list.data(), x, tol);
            EXPECT_EQ(nz, want) << "forward L";
            for (int k = 0; k < nz; ++k) x[list[k]] = 0;
            list[0] = c;
            x[c] = given;
            int k = 0;
            P::FtranU(lu, method, 1, list.data(), x, k, pairs.data(), tol);
            EXPECT_EQ(k, want) << "forward U";
            if (k == 1) {
                EXPECT_EQ(pairs[0].idx, c);
                if (variant == 2) {
                    EXPECT_TRUE(std::isnan(pairs[0].val));
                }
            }
            list[0] = e;
            x[e] = given;
            k = 0;
            P::BtranU(lu, method, 1, list.data(), x, k, outList.data(), y, tol);
            EXPECT_EQ(k, want) << "backward U";
            for (int q = 0; q < k; ++q) y[outList[q]] = 0;
        }
    }

    for (size_t k = 0; k < noEta.size(); ++k) P::GetL(lu).vecof_[noEta[k]] = hidden[k];

    // Backward U: a listed row below tol whose scaled value reaches tol survives the dense kernel
    // only.
    {
        P::InvDiagMut(lu)[e] = R(4);
        for (LuSolveMethod method : kMethods) {
            list[0] = e;
            x[e] = R(0.5);
            int k = 0;
            P::BtranU(lu, method, 1, list.data(), x, k, outList.data(), y, R(1));
            EXPECT_EQ(k, method == LuSolveMethod::Dense ? 1 : 0) << static_cast<int>(method);
            for (int q = 0; q < k; ++q) {
                EXPECT_EQ(y[outList[q]], R(2));
                y[outList[q]] = 0;
            }
            EXPECT_EQ(x[e], R(0));
        }
    }
    for (int i = 0; i < m; ++i) {
        ASSERT_EQ(x[i], R(0)) << i;
        ASSERT_EQ(y[i], R(0)) << i;
    }
}

// Backward L on rows before the first eta step: their values pass through unchanged; with a
// tolerance of 0 every row the dense kernel scans is listed.
TYPED_TEST(LuSolveTest, BackwardLPassesRowsBeforeTheEtas) {
    typedef TypeParam R;
    typedef LuTestPeer<R> P;
    const int m = 80;
    std::mt19937 gen(33);
    LuContext ctx(m, MakeColumns(m, 2 * m, gen));
    Lu<R> lu(&ctx.tools, ctx.a.get());
    lu.SetDim(m);
    FactorizeRandomStart(lu, m, 2 * m, 0.9, gen);
    const L<R>& l = P::GetL(lu);
    ASSERT_GE(l.numfact_, 1);
    LuZeroVec<R> xPool(&ctx.tools, m, __FILE__, __LINE__);
    R* x = xPool.Get();
    std::vector<int> list(m);
    std::vector<IdxPair<R>> pairs(m);
    std::vector<int> early;
    for (int r = 0; r < m; ++r)
        if (l.inv_[r] < l.firstpos_) early.push_back(r);
    for (LuSolveMethod method : kMethods) {
        int n = 0;
        for (int r : early) {
            list[n++] = r;
            x[r] = R(r + 1);
        }
        int k = 0;
        P::BtranL(lu, method, n, list.data(), x, k, pairs.data(), R(1e-12));
        ASSERT_EQ(k, n);
        for (int q = 0; q < k; ++q) EXPECT_EQ(pairs[q].val, R(pairs[q].idx + 1));
    }
    int k = 0;
    P::BtranL(lu, LuSolveMethod::Dense, 0, list.data(), x, k, pairs.data(), R(0));
    EXPECT_EQ(k, l.minlrowstep_ - l.firstpos_);
    for (int i = 0; i < m; ++i) ASSERT_EQ(x[i], R(0));
}

// The update-eta stage: with update etas a listed exact zero leaves the list; the saved vector is
// gathered from the whole value array in index order once the list holds 0.3 of the dimension,
// else from the list in its order.
TYPED_TEST(LuSolveTest, UpdateEtasAndTheSavedVector) {
    typedef TypeParam R;
    typedef LuTestPeer<R> P;
    const int m = 10;
    std::mt19937 gen(3);
    LuContext ctx(m, MakeColumns(m, 3 * m, gen));
    Lu<R> lu(&ctx.tools, ctx.a.get());
    lu.SetDim(m);
    std::vector<int> head = FactorizeRandomStart(lu, m, 3 * m, 0.8, gen);
    for (int k = 0; k < 40 && P::GetL(lu).numupd_ < 1; ++k) ASSERT_GE(SimplexStep(lu, ctx, head, gen), -1);
    ASSERT_GE(P::GetL(lu).numupd_, 1);
    LuZeroVec<R> xPool(&ctx.tools, m, __FILE__, __LINE__);
    R* x = xPool.Get();
    std::vector<int> list(m);
    SparseVector<R, true> save(&ctx.tools, m, 0);
    for (int listed : {2, 4}) {
        // Rows 9, 4, 7 (and 1) listed; row 4 holds an explicit zero.
        const int rows[4] = {9, 4, 7, 1};
        int nz = listed;
        for (int k = 0; k < listed; ++k) {
            list[k] = rows[k];
            x[rows[k]] = k == 1 ? R(0) : R(k + 1);
        }
        P::FtranLUpdates(lu, nz, list.data(), x, &save, R(1e-14));
        for (int k = 0; k < nz; ++k) EXPECT_NE(list[k], 4);
        std::vector<int> order;
        for (int p = 0; p < save.size_; ++p) order.push_back(save.items_[p].idx);
        if (nz >= 3) {
            EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
        } else {
            std::vector<int> kept;
            for (int k = 0; k < nz; ++k)
                if (std::fabs(x[list[k]]) >= R(1e-14)) kept.push_back(list[k]);
            EXPECT_EQ(order, kept);
        }
        EXPECT_EQ(nz >= 3, listed == 4);
        for (int i = 0; i < m; ++i) x[i] = 0;
    }
}

}  // namespace
}  // namespace tvo
