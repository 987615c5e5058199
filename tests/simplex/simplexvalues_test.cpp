// Primal values, duals, dual slacks and reduced costs against dense references.
#include <gtest/gtest.h>

#include "simplextestsupport.h"

namespace tvo {
namespace {

template <class R>
class SimplexValuesTest : public ::testing::Test {};
typedef ::testing::Types<double, long double> Precisions;
TYPED_TEST_SUITE(SimplexValuesTest, Precisions);

// N = the nonbasic part of A x - s at the values held.
template <class R>
std::vector<long double> NonbasicPart(const SimProblem<R>& p) {
    std::vector<long double> nb(p.m, 0.0L);
    for (int i = 0; i < p.m; ++i)
        if (p.sol->GetKs()[i] != TvoStaBa) nb[i] -= p.sol->GetXs()[i];
    for (int j = 0; j < p.n; ++j)
        if (p.sol->GetKx()[j] != TvoStaBa)
            for (const auto& e : p.columns[j])
                nb[e.first] += e.second * static_cast<long double>(p.sol->GetXx()[j]);
    return nb;
}

TYPED_TEST(SimplexValuesTest, SlackBasisGivesTheRowActivities) {
    typedef TypeParam R;
    SimProblem<R> p({Item(TvoBndFr, 0, 0), Item(TvoBndFr, 0, 0)},
                    {Item(TvoBndLo, 2, 0), Item(TvoBndUp, 0, -3)}, {{{0, 1.0}, {1, 4.0}}, {{0, 5.0}}});
    char* kx = p.sol->ModifyKx();
    R* xx = p.sol->ModifyXx();
    kx[0] = TvoStaLo;
    xx[0] = 2;
    kx[1] = TvoStaUp;
    xx[1] = -3;
    p.lu->SetDim(2);
    p.lu->ResetParams();
    ASSERT_EQ(p.lu->Factorize(p.sol->ModifyBasisHead(), false), 0);
    auto s = p.Make();
    s->SimCalcPrimal(R(1e-12));
    const int* head = p.sol->GetBasisHead();
    const R act[2] = {2 * 1 + -3 * 5, 2 * 4};
    for (int q = 0; q < 2; ++q) EXPECT_EQ(p.sol->GetXb()[q], act[head[q]]);
    // Exact values need no correction: a second call changes nothing.
    const R xb0 = p.sol->GetXb()[0];
    const R xb1 = p.sol->GetXb()[1];
    s->SimCalcPrimal(R(1e-12));
    EXPECT_EQ(p.sol->GetXb()[0], xb0);
    EXPECT_EQ(p.sol->GetXb()[1], xb1);
    // Values far off are recomputed from zero.
    p.sol->ModifyXb()[0] = 1e12;
    s->SimCalcPrimal(R(1e-12));
    EXPECT_EQ(p.sol->GetXb()[0], xb0);
    // The basic values reach the solution's activities only through SimCopyXbToSol, which leaves
    // the nonbasic items as they are.
    p.sol->ModifyXs()[0] = 77;
    s->SimCopyXbToSol();
    EXPECT_EQ(p.sol->GetXs()[head[0]], xb0);
    EXPECT_EQ(p.sol->GetXx()[0], 2);
    EXPECT_EQ(p.sol->GetXx()[1], -3);
}

TYPED_TEST(SimplexValuesTest, RandomBasesMatchTheDenseSolve) {
    typedef TypeParam R;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        const int m = 2 + static_cast<int>(seed % 6);
        auto p = RandomProblem<R>(m, m + 3, 0.5, seed);
        RandomBasis(*p, seed * 7);
        auto s = p->Make();
        // Primal: B xb = -N, from a wrong start.
        for (int q = 0; q < m; ++q) p->sol->ModifyXb()[q] = static_cast<R>(q) * R(0.25);
        s->SimCalcPrimal(R(1e-12));
        std::vector<long double> rhs = NonbasicPart(*p);
        for (long double& v : rhs) v = -v;
        const std::vector<long double> xb = DenseSolve(p->DenseBasis(), rhs);
        for (int q = 0; q < m; ++q)
            EXPECT_NEAR(static_cast<double>(p->sol->GetXb()[q]), static_cast<double>(xb[q]), 1e-9);
        // Duals: B^T y = c_B, then every basic reduced cost vanishes.
        const double* cs = p->consdata->GetObj();
        const double* cx = p->varsdata->GetObj();
        const int* head = p->sol->GetBasisHead();
        std::vector<long double> cb(m);
        for (int q = 0; q < m; ++q) cb[q] = head[q] < m ? cs[head[q]] : cx[head[q] - m];
        const std::vector<long double> y = DenseSolve(Transposed(p->DenseBasis(), m), cb);
        for (int i = 0; i < m; ++i) p->sol->ModifyDualCons()[i] = static_cast<R>(i % 3);
        s->SimCalcDual(R(1e-12));
        s->SimCalcDualSlacks();
        for (int i = 0; i < m; ++i) {
            EXPECT_NEAR(static_cast<double>(p->sol->GetDualCons()[i]), static_cast<double>(y[i]), 1e-9);
            EXPECT_NEAR(static_cast<double>(p->sol->GetY()[i]), cs[i] + static_cast<double>(y[i]), 1e-9);
        }
        for (int j = 0; j < p->n; ++j) {
            long double rc = cx[j];
            for (const auto& e : p->columns[j]) rc -= e.second * y[e.first];
            EXPECT_NEAR(static_cast<double>(p->sol->GetRc()[j]), static_cast<double>(rc), 1e-9);
            if (p->sol->GetKx()[j] == TvoStaBa) {
                EXPECT_NEAR(static_cast<double>(p->sol->GetRc()[j]), 0, 1e-9);
            }
        }
    }
}

TYPED_TEST(SimplexValuesTest, ZeroBasicCostsGiveZeroDuals) {
    typedef TypeParam R;
    SimProblem<R> p({Item(TvoBndLo, 0, 0, 0), Item(TvoBndLo, 0, 0, 0)}, {Item(TvoBndLo, 0, 0, 5)},
                    {{{0, 1.0}, {1, 1.0}}});
    p.lu->SetDim(2);
    p.lu->ResetParams();
    ASSERT_EQ(p.lu->Factorize(p.sol->ModifyBasisHead(), false), 0);
    R* y = p.sol->ModifyDualCons();
    y[0] = 3;  // basic reduced cost 3 > largest basic cost 0: start from zero
    y[1] = -2;
    auto s = p.Make();
    s->SimCalcDual(R(1e-12));
    EXPECT_EQ(y[0], 0);
    EXPECT_EQ(y[1], 0);
}

// With a row-wise copy that disagrees with the column-wise matrix, the method the reduced costs
// were formed with shows in the result.
TYPED_TEST(SimplexValuesTest, DualSlacksChooseRowsWhileFewDualsAreNonZero) {
    typedef TypeParam R;
    const int m = 10;
    std::vector<TestItem> rows(m, Item(TvoBndLo, 0, 0, 1));
    std::vector<TestCol> cols = {{{0, 1.0}, {5, 2.0}}, {{3, -1.0}, {9, 4.0}}};
    SimProblem<R> p(rows, {Item(TvoBndLo, 0, 0, 2), Item(TvoBndLo, 0, 0, -1)}, cols);
    Matrix empty(p.tools, MemStatMatrix);
    empty.ApiAppendEmptyCons(m);
    empty.ApiAppendEmptyVars(2);
    p.rowmatrix->ApiTransposeCopy(empty, false);  // rows without entries
    auto s = p.Make();
    std::vector<R> y(m, 0), ys(m), rc(2);
    const double* cs = p.consdata->GetObj();
    const double* cx = p.varsdata->GetObj();
    y[0] = 1;
    y[5] = 2;
    y[9] = -1;  // three non-zero duals: at most 0.3 m, rows
    s->SimCalcDualSlacks(cs, cx, y.data(), ys.data(), rc.data());
    EXPECT_EQ(rc[0], 2);
    EXPECT_EQ(rc[1], -1);
    for (int i = 0; i < m; ++i) EXPECT_EQ(ys[i], 1 + y[i]);
    y[3] = 0.5;  // a fourth: columns
    s->SimCalcDualSlacks(cs, cx, y.data(), ys.data(), rc.data());
    EXPECT_EQ(rc[0], 2 - (1 * 1 + 2 * 2));
    EXPECT_EQ(rc[1], -1 - (-1 * 0.5 + 4 * -1));
    EXPECT_EQ(ys[9], 0);
    // Three rows: limit 0, so a single non-zero dual already takes the columns; the rows after it
    // still get their slacks.
    SimProblem<R> q({Item(TvoBndLo, 0, 0, 1), Item(TvoBndLo, 0, 0, 2), Item(TvoBndLo, 0, 0, 3)},
                    {Item(TvoBndLo, 0, 0, 1)}, {{{1, 3.0}}});
    Matrix empty3(q.tools, MemStatMatrix);
    empty3.ApiAppendEmptyCons(3);
    empty3.ApiAppendEmptyVars(1);
    q.rowmatrix->ApiTransposeCopy(empty3, false);
    auto t = q.Make();
    std::vector<R> y3 = {0, 2, 0}, ys3(3), rc3(1);
    t->SimCalcDualSlacks(q.consdata->GetObj(), q.varsdata->GetObj(), y3.data(), ys3.data(), rc3.data());
    EXPECT_EQ(rc3[0], 1 - 6);
    EXPECT_EQ(ys3, (std::vector<R>{1, 4, 3}));
    y3[1] = 0;
    t->SimCalcDualSlacks(q.consdata->GetObj(), q.varsdata->GetObj(), y3.data(), ys3.data(), rc3.data());
    EXPECT_EQ(rc3[0], 1);
}

}  // namespace
}  // namespace tvo
