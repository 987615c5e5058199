// The structural pivot row -rho^T A: row-wise at every shuffle level, column-wise and with the
// dense switch, against a dense reference; the choice between them; draws and pool hygiene.
#include <gtest/gtest.h>

#include "simplextestsupport.h"

namespace tvo {
namespace {

template <class R>
class SimplexPivotRowTest : public ::testing::Test {};
typedef ::testing::Types<double, long double> Precisions;
TYPED_TEST_SUITE(SimplexPivotRowTest, Precisions);

template <class R>
std::vector<long double> Reference(const SimProblem<R>& p, const SparseVector<R, true>& rho) {
    const std::vector<long double> r = Densify(rho, p.m);
    std::vector<long double> alpha(p.n, 0.0L);
    for (int j = 0; j < p.n; ++j)
        for (const auto& e : p.columns[j]) alpha[j] -= r[e.first] * e.second;
    return alpha;
}

// Number of draws a call consumes from the context's generator.
template <class F>
int DrawsOf(Tools& tools, F f) {
    tools.SetSeed(11);
    f();
    const double next = tools.GetGenerator()();
    tools.SetSeed(11);
    for (int k = 0; k < 100000; ++k)
        if (tools.GetGenerator()() == next) return k;
    return -1;
}

template <class R>
bool ZeroPoolsClean(Tools& tools, int m, int n) {
    MemManager* mem = tools.GetMem();
    R* a = mem->AllocVecZero<R>(0, __FILE__, __LINE__);
    R* b = mem->AllocVecZero<R>(1, __FILE__, __LINE__);
    bool clean = true;
    for (int i = 0; i < m; ++i) clean = clean && a[i] == 0;
    for (int j = 0; j < n; ++j) clean = clean && b[j] == 0;
    mem->FreeVecZero(b, 1, __FILE__, __LINE__);
    mem->FreeVecZero(a, 0, __FILE__, __LINE__);
    return clean;
}

TYPED_TEST(SimplexPivotRowTest, AllWaysAgreeWithTheDenseProduct) {
    typedef TypeParam R;
    for (unsigned seed = 1; seed <= 8; ++seed) {
        // m = 40 rows, n = 60 columns: h about 1.5, so only the entry count of rho decides.
        auto p = RandomProblem<R>(40, 60, 0.08, seed);
        p->sol->ModifyKx();
        auto s = p->Make();
        std::mt19937 gen(seed);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        for (int k : {1, 3, 5, 12, 30}) {  // 12 = 0.3 m: still row-wise; 30: column-wise
            SparseVector<R, true> rho(&p->tools, p->m, 0);
            std::vector<int> rows(p->m);
            for (int i = 0; i < p->m; ++i) rows[i] = i;
            std::shuffle(rows.begin(), rows.end(), gen);
            for (int t = 0; t < k; ++t) rho.AddIdx(rows[t], static_cast<R>(u(gen)));
            const std::vector<long double> want = Reference(*p, rho);
            for (int level = 0; level <= 4; ++level) {
                SparseVector<R, true> alpha(&p->tools, p->n, 1);
                s->SimCalcUpdatedRowA(*p->amatrix, *p->rowmatrix, rho, alpha, 0,
                                      static_cast<SimShuffleLevel>(level), R(1e-12), true);
                const std::vector<long double> got = Densify(alpha, p->n);
                for (int j = 0; j < p->n; ++j)
                    ASSERT_NEAR(static_cast<double>(got[j]), static_cast<double>(want[j]), 1e-12)
                        << "seed " << seed << " k " << k << " level " << level << " j " << j;
                // Each column at most once.
                std::vector<int> seen(p->n, 0);
                for (int t = 0; t < alpha.size_; ++t) ASSERT_EQ(seen[alpha.items_[t].idx]++, 0);
                alpha.size_ = 0;
            }
            rho.size_ = 0;
        }
        EXPECT_TRUE(ZeroPoolsClean<R>(p->tools, p->m, p->n));
    }
}

TYPED_TEST(SimplexPivotRowTest, ColumnWiseSkipsBasicColumnsAndRowWiseKeepsThem) {
    typedef TypeParam R;
    const int m = 10;
    std::vector<TestItem> rows(m, Item(TvoBndLo, 0, 0));
    // Column 0 is basic, column 1 basic in the pivot row (leaving), column 2 nonbasic.
    SimProblem<R> p(rows, {Item(TvoBndLo, 0, 0), Item(TvoBndLo, 0, 0), Item(TvoBndLo, 0, 0)},
                    {{{0, 1.0}, {1, 1.0}}, {{2, 2.0}}, {{3, 1.0}}});
    char* kx = p.sol->ModifyKx();
    kx[0] = TvoStaBa;
    kx[1] = TvoStaBa;
    kx[2] = TvoStaLo;
    auto s = p.Make();
    SparseVector<R, true> rho(&p.tools, m, 0);
    SparseVector<R, true> alpha(&p.tools, 3, 1);
    for (int i = 0; i < 3; ++i) rho.AddIdx(i, 1);  // 3 = 0.3 m exactly: row-wise
    s->SimCalcUpdatedRowA(*p.amatrix, *p.rowmatrix, rho, alpha, m + 1, SimShuffleNone, R(1e-12), false);
    std::vector<long double> got = Densify(alpha, 3);
    EXPECT_EQ(got[0], -2);  // basic column 0 computed anyway
    EXPECT_EQ(got[1], -2);
    alpha.size_ = 0;
    rho.AddIdx(3, 1);  // 4 entries: column-wise
    s->SimCalcUpdatedRowA(*p.amatrix, *p.rowmatrix, rho, alpha, m + 1, SimShuffleNone, R(1e-12), false);
    ASSERT_EQ(alpha.size_, 2);
    EXPECT_EQ(alpha.items_[0].idx, 1);  // the leaving variable's column is kept, ascending order
    EXPECT_EQ(alpha.items_[1].idx, 2);
    alpha.size_ = 0;
    s->SimCalcUpdatedRowA(*p.amatrix, *p.rowmatrix, rho, alpha, m + 1, SimShuffleNone, R(1e-12), true);
    EXPECT_EQ(alpha.size_, 3);
    alpha.size_ = 0;
    // A slack basic in the pivot row exempts no column.
    s->SimCalcUpdatedRowA(*p.amatrix, *p.rowmatrix, rho, alpha, 2, SimShuffleNone, R(1e-12), false);
    ASSERT_EQ(alpha.size_, 1);
    EXPECT_EQ(alpha.items_[0].idx, 2);
    alpha.size_ = 0;
    // Column-wise, entries of rho below the tolerance still count; row-wise they are skipped.
    rho.size_ = 0;
    for (int i = 0; i < 3; ++i) rho.AddIdx(i, 1);
    rho.AddIdx(3, R(1e-14));
    s->SimCalcUpdatedRowA(*p.amatrix, *p.rowmatrix, rho, alpha, m + 1, SimShuffleNone, R(1e-20), true);
    EXPECT_NEAR(static_cast<double>(Densify(alpha, 3)[2]), -1e-14, 1e-28);
    alpha.size_ = 0;
    rho.size_ = 0;
    rho.AddIdx(3, R(1e-14));
    s->SimCalcUpdatedRowA(*p.amatrix, *p.rowmatrix, rho, alpha, m + 1, SimShuffleNone, R(1e-12), true);
    EXPECT_EQ(alpha.size_, 0);
    rho.size_ = 0;
    EXPECT_TRUE(ZeroPoolsClean<R>(p.tools, m, 3));
}

TYPED_TEST(SimplexPivotRowTest, DrawsOfTheShuffleLevels) {
    typedef TypeParam R;
    SimProblem<R> p({Item(TvoBndLo, 0, 0), Item(TvoBndLo, 0, 0)}, {Item(TvoBndLo, 0, 0)}, {{{0, 1.0}}});
    auto s = p.Make();
    SparseVector<R, true> rho(&p.tools, 2, 0);
    SparseVector<R, true> alpha(&p.tools, 1, 1);
    auto run = [&](int level) {
        s->SimCalcUpdatedRowA(*p.amatrix, *p.rowmatrix, rho, alpha, 0, static_cast<SimShuffleLevel>(level),
                              R(1e-12), false);
    };
    EXPECT_EQ(DrawsOf(p.tools, [&] { run(0); }), 0);
    for (int level = 1; level <= 4; ++level)
        EXPECT_EQ(DrawsOf(p.tools, [&] { run(level); }), 1);  // empty rho
    EXPECT_EQ(alpha.size_, 0);
    // A level outside 0..4 is an internal error, not an empty row.
    rho.AddIdx(0, 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ExcCodeOf([&] { run(5); }), TvoRetPosBug);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(alpha.size_, 0);
    rho.size_ = 0;
}

TYPED_TEST(SimplexPivotRowTest, ChunkCountAtTheBoundary) {
    typedef TypeParam R;
    // Level 4 targets chunks of 50: 10000 entries = 200 t give 50 chunks, one more gives 200.
    const int m = 40000;
    SimProblem<R> p(std::vector<TestItem>(m, Item(TvoBndLo, 0, 0)), {Item(TvoBndLo, 0, 0)}, {{{0, 1.0}}});
    auto s = p.Make();
    SparseVector<R, true> rho(&p.tools, m, 0);
    SparseVector<R, true> alpha(&p.tools, 1, 1);
    for (int i = 0; i < 10000; ++i) rho.AddIdx(i, 1);
    auto run = [&] {
        alpha.size_ = 0;
        s->SimCalcUpdatedRowA(*p.amatrix, *p.rowmatrix, rho, alpha, 0, SimShuffleMax, R(1e-12), true);
    };
    EXPECT_EQ(DrawsOf(p.tools, run), 1 + 2 * 50);
    rho.AddIdx(10000, 1);
    EXPECT_EQ(DrawsOf(p.tools, run), 1 + 2 * 200);
    EXPECT_EQ(Densify(alpha, 1)[0], -1);
    alpha.size_ = 0;
    rho.size_ = 0;
}

}  // namespace
}  // namespace tvo
