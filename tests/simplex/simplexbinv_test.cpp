// Updated column and row of the basis inverse against a dense B^-1.
#include <gtest/gtest.h>

#include <string>

#include "simplextestsupport.h"

namespace tvo {
namespace {

template <class R>
class SimplexBInvTest : public ::testing::Test {};
typedef ::testing::Types<double, long double> Precisions;
TYPED_TEST_SUITE(SimplexBInvTest, Precisions);

TYPED_TEST(SimplexBInvTest, RandomBasesMatchTheDenseInverse) {
    typedef TypeParam R;
    for (unsigned seed = 1; seed <= 10; ++seed) {
        const int m = 2 + static_cast<int>(seed % 5);
        auto p = RandomProblem<R>(m, m + 4, 0.5, seed + 100);
        RandomBasis(*p, seed);
        // The duals -1.5, -0.5, 0.5 and so on differ from row to row and are never zero, so a
        // coefficient paired with the wrong row shows up in the reduced cost.
        R* y = p->sol->ModifyDualCons();
        for (int i = 0; i < m; ++i) y[i] = static_cast<R>(i) - R(1.5);
        auto s = p->Make();
        const std::vector<long double> b = p->DenseBasis();
        SparseVector<R, true> column(&p->tools, m, 0);
        SparseVector<R, true> partial(&p->tools, m, 0);
        // Variables 0 .. m-1 are the slacks and m .. m+n-1 the columns of the matrix; basic ones
        // are solved for as well.
        for (int q = 0; q < m + p->n; ++q) {
            const TestCol a = p->BasisColumn(q);
            std::vector<long double> rhs(m, 0.0L);
            // The reference value is 7 minus the product of the column with y. Starting from 7
            // instead of 0 shows that the call adjusts the reduced cost passed in and does not
            // overwrite it.
            long double rc = 7;
            for (const auto& e : a) {
                rhs[e.first] += e.second;
                rc -= e.second * static_cast<long double>(y[e.first]);
            }
            R reducedcost = 7;
            column.size_ = 0;
            s->SimCalcUpdatedColumn(q, *p->amatrix, column, partial, reducedcost, R(1e-12));
            const std::vector<long double> want = DenseSolve(b, rhs);
            const std::vector<long double> got = Densify(column, m);
            for (int k = 0; k < m; ++k)
                EXPECT_NEAR(static_cast<double>(got[k]), static_cast<double>(want[k]), 1e-9);
            EXPECT_NEAR(static_cast<double>(reducedcost), static_cast<double>(rc), 1e-12);
        }
        SparseVector<R, true> row(&p->tools, m, 0);
        for (int r = 0; r < m; ++r) {
            for (R value : {R(1), R(-1)}) {
                std::vector<long double> e(m, 0.0L);
                e[r] = value;
                // Row r of the inverse, scaled by value, is the solution x of B^T x = value * e_r,
                // hence the transposed basis.
                const std::vector<long double> want = DenseSolve(Transposed(b, m), e);
                s->SimCalcUpdatedRowBInv(r, value, row, R(1e-12));
                const std::vector<long double> got = Densify(row, m);
                for (int k = 0; k < m; ++k)
                    EXPECT_NEAR(static_cast<double>(got[k]), static_cast<double>(want[k]), 1e-9);
            }
        }
        column.size_ = 0;
        partial.size_ = 0;
        row.size_ = 0;
    }
}

TYPED_TEST(SimplexBInvTest, SlackAndNegligibleColumns) {
    typedef TypeParam R;
    // Both coefficients of the first column lie below the drop tolerance of 1e-12 used in the
    // solves, and the second column is empty.
    SimProblem<R> p({Item(TvoBndLo, 0, 0), Item(TvoBndLo, 0, 0)},
                    {Item(TvoBndLo, 0, 0), Item(TvoBndLo, 0, 0)}, {{{0, 1e-13}, {1, -2e-13}}, TestCol()});
    p.lu->SetDim(2);
    p.lu->ResetParams();
    ASSERT_EQ(p.lu->Factorize(p.sol->ModifyBasisHead(), false), 0);  // slack basis: B = -I
    R* y = p.sol->ModifyDualCons();
    y[0] = 4;
    // The huge dual makes a dropped coefficient visible: -2e-13 * 1e12 = -0.2, so the reduced cost
    // of column 2 must come out near 0.2. Had the coefficient been dropped there too, it would
    // stay near 0.
    y[1] = 1e12;
    auto s = p.Make();
    SparseVector<R, true> column(&p.tools, 2, 0);
    SparseVector<R, true> partial(&p.tools, 2, 0);
    // An entering slack: input (q, -1), the reduced cost grows by y[q], the column is -B^-1 e_q.
    R rc = 1;
    s->SimCalcUpdatedColumn(0, *p.amatrix, column, partial, rc, R(1e-12));
    // 1 + y[0] = 5, and -B^-1 e_0 with B = -I is e_0 itself, a single entry of 1.
    EXPECT_EQ(rc, 5);
    ASSERT_EQ(column.size_, 1);
    EXPECT_EQ(column.items_[0].val, 1);
    // Coefficients below the drop tolerance reach the reduced cost but not the solve.
    rc = 0;
    s->SimCalcUpdatedColumn(2, *p.amatrix, column, partial, rc, R(1e-12));
    EXPECT_EQ(column.size_, 0);
    EXPECT_NEAR(static_cast<double>(rc), -(1e-13 * 4 - 2e-13 * 1e12), 1e-9);
    // Variable 3 is the empty column: there is nothing to solve for and the reduced cost keeps its
    // starting value.
    rc = 3;
    s->SimCalcUpdatedColumn(3, *p.amatrix, column, partial, rc, R(1e-12));
    EXPECT_EQ(column.size_, 0);
    EXPECT_EQ(rc, 3);
    column.size_ = 0;
    partial.size_ = 0;
}

TYPED_TEST(SimplexBInvTest, RowIndexOutsideTheRowsIsAnInternalError) {
    typedef TypeParam R;
    SimProblem<R> p({Item(TvoBndLo, 0, 0), Item(TvoBndLo, 0, 0)}, {}, {});
    p.lu->SetDim(2);
    p.lu->ResetParams();
    ASSERT_EQ(p.lu->Factorize(p.sol->ModifyBasisHead(), false), 0);
    auto s = p.Make();
    SparseVector<R, true> row(&p.tools, 2, 0);
    s->SimCalcUpdatedRowBInv(1, R(-1), row, R(1e-12));
    ASSERT_EQ(row.size_, 1);
    EXPECT_EQ(row.items_[0].idx, 1);
    EXPECT_EQ(row.items_[0].val, 1);  // -1 times the row of -I
    const struct {
        // 2 is the first index past the two rows and -1 the last one before them. Each must trip
        // its own check, recognised by the condition printed to stderr.
        int ridx;
        const char* text;
    } bad[] = {{2, "ridx < cons_"}, {-1, "ridx >= 0"}};
    for (const auto& b : bad) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(ExcCodeOf([&] { s->SimCalcUpdatedRowBInv(b.ridx, R(1), row, R(1e-12)); }), TvoRetPosBug);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(b.text), std::string::npos) << err;
    }
    // The entry left by the valid call for row 1 is still there, so the index is checked before
    // the output vector is changed.
    EXPECT_EQ(row.size_, 1);  // untouched
    row.size_ = 0;
}

TYPED_TEST(SimplexBInvTest, UpdateAfterAPivotKeepsTheSolvesRight) {
    typedef TypeParam R;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        const int m = 3 + static_cast<int>(seed % 4);
        auto p = RandomProblem<R>(m, m + 5, 0.6, seed + 300);
        RandomBasis(*p, seed + 9);
        p->PrmDb(TvoPrmDbSimTolPivot) = 1e-12;
        auto s = p->Make();
        SparseVector<R, true> column(&p->tools, m, 0);
        SparseVector<R, true> partial(&p->tools, m, 0);
        SparseVector<R, true> row(&p->tools, m, 0);
        int* head = p->sol->ModifyBasisHead();
        // Each step performs at most one pivot and then compares all rows. If no column offers a
        // pivot of at least 0.5, the basis stays as it is and the rows are compared again.
        for (int step = 0; step < 4; ++step) {
            // The first nonbasic variable whose column has a usable pivot enters.
            for (int q = 0; q < m + p->n; ++q) {
                const char k = q < m ? p->sol->GetKs()[q] : p->sol->GetKx()[q - m];
                if (k == TvoStaBa) continue;
                R rc = 0;
                column.size_ = 0;
                s->SimCalcUpdatedColumn(q, *p->amatrix, column, partial, rc, R(1e-12));
                int r = -1;
                R pivot = 0;
                // Takes the entry of largest magnitude; on a tie the first one stays. An empty
                // column leaves pivot at 0 and r at -1, and the 0.5 threshold below then skips it
                // before r is used as an index.
                for (int t = 0; t < column.size_; ++t)
                    if (std::fabs(column.items_[t].val) > std::fabs(pivot)) {
                        r = column.items_[t].idx;
                        pivot = column.items_[t].val;
                    }
                if (std::fabs(pivot) < 0.5) continue;
                // The leaving variable has to be read before head[r] is overwritten, because its
                // status is changed afterwards.
                const int leaving = head[r];
                // partial comes from the column solve for this same q, so no other column may be
                // solved between that call and the update.
                ASSERT_EQ(s->SimLuUpdate(r, q, pivot, partial), 0);
                head[r] = q;
                (q < m ? p->sol->ModifyKs()[q] : p->sol->ModifyKx()[q - m]) = TvoStaBa;
                (leaving < m ? p->sol->ModifyKs()[leaving] : p->sol->ModifyKx()[leaving - m]) = TvoStaLo;
                break;
            }
            // Rows of the updated inverse against the dense inverse of the new basis.
            const std::vector<long double> b = p->DenseBasis();
            for (int r = 0; r < m; ++r) {
                std::vector<long double> e(m, 0.0L);
                e[r] = 1;
                const std::vector<long double> want = DenseSolve(Transposed(b, m), e);
                s->SimCalcUpdatedRowBInv(r, R(1), row, R(1e-12));
                const std::vector<long double> got = Densify(row, m);
                for (int k = 0; k < m; ++k)
                    EXPECT_NEAR(static_cast<double>(got[k]), static_cast<double>(want[k]), 1e-9)
                        << "seed " << seed;
            }
        }
        // Without at least one update the comparisons above would have tested nothing but the
        // fresh factorization.
        EXPECT_GT(p->lu->GetNumUpdates(), 0);
        // An absolute margin of 1e-33 on 1e-18 is a relative one of 1e-15; a margin such as 1e-12
        // would accept a tolerance of zero too.
        EXPECT_NEAR(static_cast<double>(p->lu->GetDropTol()), 1e-18, 1e-33);  // capped by the update
        column.size_ = 0;
        partial.size_ = 0;
        row.size_ = 0;
    }
}

}  // namespace
}  // namespace tvo
