// Shared helpers of the LU tests: a context with a constraint matrix, a peer that reaches the
// factor's members, a dense rebuild of L and U, and seeded random bases.
#ifndef TVO_TESTS_SIMPLEX_LU_LUTESTSUPPORT_H
#define TVO_TESTS_SIMPLEX_LU_LUTESTSUPPORT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "simplex/lu/lu.h"
#include "tools/excinfo.h"
#include "tools/tools.h"

namespace tvo {

// A column of the test's own copy of the constraint matrix: (row, value) pairs in storage order.
typedef std::vector<std::pair<int, double>> TestColumn;

// Reaches the factor's private members and stages.
template <class LuReal>
struct LuTestPeer {
    typedef Lu<LuReal> F;
    static int& Status(F& lu) { return lu.status_; }
    static LuReal& DropTol(F& lu) { return lu.droptol_; }
    static LuReal& MarkoTol(F& lu) { return lu.markotol_; }
    static int& SearchDepth(F& lu) { return lu.searchdepth_; }
    static int& MaxUpdates(F& lu) { return lu.maxupdates_; }
    static int& NumUpdates(F& lu) { return lu.numupdates_; }
    static LuReal& URowGrowth(F& lu) { return lu.urowgrowth_; }
    static long long BasisNz(const F& lu) { return lu.basisnz_; }
    static double MaxAbsBasis(const F& lu) { return lu.maxabsbasis_; }
    static LuReal MaxAbsU(const F& lu) { return lu.maxabsu_; }
    static int NumSing(const F& lu) { return lu.numsing_; }
    static const IdxPair<int>* Sing(const F& lu) { return lu.sing_; }
    static LuReal* DualWeights(F& lu) { return lu.dualweights_; }
    static int& DualWeightsKind(F& lu) { return lu.dualweightskind_; }
    static const int* Head(const F& lu) { return lu.basishead_; }
    static const LuReal* InvDiag(const F& lu) { return lu.invdiag_; }
    static const int* SolveMarks(const F& lu) { return lu.solvemarks_; }
    static LuSolveStats& SolveStats(F& lu) { return lu.solvestats_; }
    static const Perm& RowPerm(const F& lu) { return lu.rowperm_; }
    static const Perm& ColPerm(const F& lu) { return lu.colperm_; }
    static L<LuReal>& GetL(F& lu) { return lu.l_; }
    static U<LuReal>& GetU(F& lu) { return lu.u_; }
    static Markowitz<LuReal>& Marko(F& lu) { return lu.marko_; }
    static int RunEnd(const F& lu, int which) {
        const int ends[4] = {lu.colsingend_, lu.slackcolsingend_, lu.rowsingend_, lu.slackrowsingend_};
        return ends[which];
    }

    // The steps of a factorization up to the singleton passes, on a copy of basis.
    static void RunSetUp(F& lu, const std::vector<int>& basis) {
        for (int i = 0; i < lu.dim_; ++i) lu.basishead_[i] = basis[i];
        lu.TrashLu();
        lu.status_ = 0;
        lu.marko_.Init(lu.dim_);
        for (int k = 0; k < lu.dim_; ++k) {
            lu.rowperm_.perm_[k] = lu.rowperm_.invperm_[k] = -1;
            lu.colperm_.perm_[k] = lu.colperm_.invperm_[k] = -1;
        }
        lu.InitFactor(lu.droptol_);
    }
    static void RunPasses(F& lu) {
        lu.DoColumnSing();
        lu.DoRowSing();
    }
    static void SetUpMarko(F& lu) { lu.SetUpMarko(); }

    // Solves and updates.
    static LuReal* InvDiagMut(F& lu) { return lu.invdiag_; }
    static double& MaxAbsBasisMut(F& lu) { return lu.maxabsbasis_; }
    static bool& HashValid(F& lu) { return lu.hashvalid_; }
    static unsigned long* Hashes(F& lu) { return lu.colhashes_; }
    static int* StepBitmap(F& lu) { return lu.solvemarks_; }
    // Kernel families for the U stage, the L stage and the update's row elimination (-1: chosen
    // from the statistics as usual).
    static void Force(F& lu, int u, int l, int updateRow) {
        lu.forcedmethod_[0] = u;
        lu.forcedmethod_[1] = l;
        lu.forcedmethod_[2] = updateRow;
    }
    static void FtranL(F& lu, LuSolveMethod method, int& nz, int* list, LuReal* x, LuReal tol) {
        if (method == LuSolveMethod::Dfs) lu.FtranLDFS(nz, list, x, UserFtran, tol);
        if (method == LuSolveMethod::SemiSparse) lu.FtranSemiSparseL(nz, list, x, UserFtran, tol);
        if (method == LuSolveMethod::Dense) lu.FtranDenseL(nz, list, x, UserFtran, tol);
    }
    static void FtranLUpdates(F& lu, int& nz, int* list, LuReal* x, SparseVector<LuReal, true>* save,
                              LuReal tol) {
        lu.FtranLUpdates(nz, list, x, save, UserFtran, tol);
    }
    static void FtranU(F& lu, LuSolveMethod method, int nz, int* list, LuReal* x, int& k,
                       IdxPair<LuReal>* out, LuReal tol) {
        if (method == LuSolveMethod::Dfs) lu.FtranUDFS(nz, list, x, k, out, UserFtran, tol);
        if (method == LuSolveMethod::SemiSparse) lu.FtranSemiSparseU(nz, list, x, k, out, UserFtran, tol);
        if (method == LuSolveMethod::Dense) lu.FtranDenseU(nz, list, x, k, out, UserFtran, tol);
    }
    static void BtranU(F& lu, LuSolveMethod method, int nz, const int* list, LuReal* x, int& k, int* outList,
                       LuReal* y, LuReal tol) {
        if (method == LuSolveMethod::Dfs) lu.BtranUDFS(nz, list, x, k, outList, y, UserBtran, tol);
        if (method == LuSolveMethod::SemiSparse)
            lu.BtranSemiSparseU(nz, list, x, k, outList, y, UserBtran, tol);
        if (method == LuSolveMethod::Dense) lu.BtranDenseU(nz, list, x, k, outList, y, UserBtran, tol);
    }
    static void BtranL(F& lu, LuSolveMethod method, int nz, int* list, LuReal* x, int& k,
                       IdxPair<LuReal>* out, LuReal tol) {
        if (method == LuSolveMethod::Dfs) lu.BtranLDFS(nz, list, x, k, out, UserBtran, tol);
        if (method == LuSolveMethod::SemiSparse) lu.BtranSemiSparseL(nz, list, x, k, out, UserBtran, tol);
        if (method == LuSolveMethod::Dense) lu.BtranDenseL(nz, list, x, k, out, UserBtran, tol);
    }
    static void BtranAutoUUpdate(F& lu, int& n, int* idx, LuReal* val, int firstStep, int newStep,
                                 LuReal& maxAbs, long long& etaEnd, LuReal tol) {
        lu.BtranAutoUUpdate(n, idx, val, firstStep, firstStep, newStep, maxAbs, etaEnd, tol);
    }
    static void EvaluateRow(F& lu, int i, long double factor, LuReal threshold, long double& best) {
        lu.EvaluateRow(i, factor, threshold, best);
    }
};

// A context whose pools are sized for m rows and n columns, with a column-wise matrix.
struct LuContext {
    LuContext(int m, const std::vector<TestColumn>& columns) : tools(nullptr), cols(columns), rows(m) {
        tools.GetMem()->SetSize(m, columns.size(), m + columns.size());
        a.reset(new Matrix(tools, MemStatMatrix));
        if (m > 0) a->ApiAppendEmptyCons(m);
        std::vector<long long> starts(1, 0);
        std::vector<int> idx;
        std::vector<double> val;
        for (const TestColumn& c : columns) {
            for (const auto& e : c) {
                idx.push_back(e.first);
                val.push_back(e.second);
            }
            starts.push_back(static_cast<long long>(idx.size()));
        }
        if (!columns.empty())
            a->ApiAppendVars(static_cast<int>(columns.size()), starts.data(),
                             idx.empty() ? nullptr : idx.data(), val.empty() ? nullptr : val.data());
    }

    // Column of variable v of the basis matrix: a slack (v < m) is -1 in row v.
    TestColumn VarColumn(int v) const {
        if (v < rows) return TestColumn{{v, -1.0}};
        if (v - rows < static_cast<int>(cols.size())) return cols[v - rows];
        return TestColumn{};
    }

    Tools tools;
    std::unique_ptr<Matrix> a;
    std::vector<TestColumn> cols;
    int rows;
};

// Runs f and returns the code of the Exc it raises, -1 when it raises none.
template <class Fn>
int ExcCode(Fn f) {
    try {
        f();
    } catch (const Exc& e) {
        return e.code_;
    }
    return -1;
}

// Checks a successful factorization against the basis it returned: U is triangular in pivot
// order in both stores, every L entry lies in a later row than its eta's pivot, and L times U
// gives the reordered basis matrix. Returns the largest deviation and, in scale, the largest
// entry of |L| |U|.
template <class LuReal>
long double RebuildError(Lu<LuReal>& lu, const LuContext& ctx, const std::vector<int>& basis,
                         long double& scale) {
    typedef LuTestPeer<LuReal> P;
    const int m = lu.GetDim();
    const Perm& rp = P::RowPerm(lu);
    U<LuReal>& u = P::GetU(lu);
    L<LuReal>& l = P::GetL(lu);
    scale = 0;
    EXPECT_TRUE(lu.GetIsFactorized());
    for (int i = 0; i < m; ++i) EXPECT_EQ(P::Head(lu)[i], basis[i]);

    std::vector<std::vector<long double>> prod(m, std::vector<long double>(m, 0.0L));
    std::vector<std::vector<long double>> mag(m, std::vector<long double>(m, 0.0L));
    long long offdiag = 0;
    for (int i = 0; i < m; ++i) {
        EXPECT_EQ(rp.perm_[rp.invperm_[i]], i);
        prod[i][i] = 1.0L / static_cast<long double>(P::InvDiag(lu)[i]);
        mag[i][i] = std::fabs(prod[i][i]);
        for (long long q = u.row_.begin_[i]; q < u.row_.begin_[i] + u.row_.size_[i]; ++q) {
            const int j = u.row_.idx_[q];
            EXPECT_GT(rp.invperm_[j], rp.invperm_[i]) << "U row " << i << " reaches back to column " << j;
            prod[i][j] = u.row_.val_[q];
            mag[i][j] = std::fabs(prod[i][j]);
            ++offdiag;
        }
    }
    // The valued column copy holds the same entries, rows increasing within each column.
    long long colEntries = 0;
    for (int j = 0; j < m; ++j) {
        int prev = -1;
        for (long long q = u.col_.begin_[j]; q < u.col_.begin_[j] + u.col_.size_[j]; ++q) {
            const int i = u.col_.idx_[q];
            EXPECT_GT(i, prev);
            prev = i;
            EXPECT_EQ(static_cast<long double>(u.col_.val_[q]), prod[i][j]);
            ++colEntries;
        }
    }
    EXPECT_EQ(colEntries, offdiag);
    EXPECT_EQ(u.row_.nz_, m + offdiag);
    EXPECT_EQ(u.col_.nz_, m + offdiag);
    long double largest = 0;
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j)
            if (j != i) largest = std::max(largest, mag[i][j]);
    EXPECT_EQ(static_cast<long double>(P::MaxAbsU(lu)), largest);

    // The leading runs: empty U columns (and slack pivots) and empty U rows (and slack pivots).
    for (int k = 0; k < P::RunEnd(lu, 0); ++k) EXPECT_EQ(u.col_.size_[rp.perm_[k]], 0) << k;
    for (int k = 0; k < P::RunEnd(lu, 1); ++k) EXPECT_EQ(P::InvDiag(lu)[rp.perm_[k]], LuReal(-1)) << k;
    for (int k = 0; k < P::RunEnd(lu, 2); ++k) EXPECT_EQ(u.row_.size_[rp.perm_[k]], 0) << k;
    for (int k = 0; k < P::RunEnd(lu, 3); ++k) EXPECT_EQ(P::InvDiag(lu)[rp.perm_[k]], LuReal(-1)) << k;
    EXPECT_LE(P::RunEnd(lu, 1), P::RunEnd(lu, 0));
    EXPECT_LE(P::RunEnd(lu, 3), P::RunEnd(lu, 2));

    // The row-wise copy of L lists, per row, the etas with an entry there in increasing order.
    std::vector<std::vector<std::pair<int, LuReal>>> rowsOfL(m);
    for (int k = 0; k < l.numfact_; ++k)
        for (long long q = l.begin_[k]; q < l.begin_[k + 1]; ++q)
            rowsOfL[l.idx_[q]].push_back({l.piv_[k], l.val_[q]});
    EXPECT_EQ(l.nz_, l.begin_[l.numfact_]);
    EXPECT_EQ(l.factnz_, l.nz_);
    for (int i = 0; i < m; ++i) {
        EXPECT_EQ(l.rowbegin_[i + 1] - l.rowbegin_[i], static_cast<long long>(rowsOfL[i].size()));
        if (l.rowbegin_[i + 1] - l.rowbegin_[i] != static_cast<long long>(rowsOfL[i].size())) continue;
        for (size_t e = 0; e < rowsOfL[i].size(); ++e) {
            EXPECT_EQ(l.rowidx_[l.rowbegin_[i] + e], rowsOfL[i][e].first);
            EXPECT_EQ(l.rowval_[l.rowbegin_[i] + e], rowsOfL[i][e].second);
        }
    }

    // L times U, eta by eta from the last: row i gains l times the eta's pivot row.
    EXPECT_EQ(l.numupd_, 0);
    for (int k = l.numfact_ - 1; k >= 0; --k) {
        const int pr = l.piv_[k];
        EXPECT_EQ(l.vecof_[pr], k);
        for (long long q = l.begin_[k]; q < l.begin_[k + 1]; ++q) {
            const int i = l.idx_[q];
            EXPECT_GT(rp.invperm_[i], rp.invperm_[pr]);
            const long double mult = l.val_[q];
            for (int j = 0; j < m; ++j) {
                prod[i][j] += mult * prod[pr][j];
                mag[i][j] += std::fabs(mult) * mag[pr][j];
            }
        }
    }
    long double err = 0;
    for (int j = 0; j < m; ++j) {
        std::vector<long double> b(m, 0.0L);
        for (const auto& e : ctx.VarColumn(basis[j])) b[e.first] += e.second;
        for (int i = 0; i < m; ++i) {
            err = std::max(err, std::fabs(prod[i][j] - b[i]));
            scale = std::max(scale, mag[i][j]);
        }
    }
    return err;
}

// L U rebuilds the reordered basis matrix to tol relative to |L| |U|.
template <class LuReal>
void ExpectFactorRebuildsBasis(Lu<LuReal>& lu, const LuContext& ctx, const std::vector<int>& basis,
                               double tol = 1e-12) {
    long double scale = 0;
    const long double err = RebuildError(lu, ctx, basis, scale);
    EXPECT_LE(static_cast<double>(err), tol * static_cast<double>(std::max<long double>(scale, 1)))
        << "L U differs from the basis matrix";
}

// Seeded random bases. Each basis position gets a row of its own; a slack covers its row, a
// structural column carries a dominant entry there (so the basis is nonsingular) and random
// entries elsewhere. Positions are shuffled so they do not follow the rows.
struct RandomBasis {
    std::vector<TestColumn> cols;
    std::vector<int> basis;
};

enum RandomKind { RandSlackHeavy, RandSparse, RandTriangular, RandDense, RandNearSingular };

inline RandomBasis MakeRandomBasis(int m, RandomKind kind, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_real_distribution<double> frac(0.0, 1.0);
    RandomBasis rb;
    std::vector<int> rowOf(m);
    for (int i = 0; i < m; ++i) rowOf[i] = i;
    std::shuffle(rowOf.begin(), rowOf.end(), gen);
    const double slackShare = kind == RandSlackHeavy ? 0.7 : (kind == RandDense ? 0.0 : 0.2);
    std::vector<int> vars(m);
    for (int k = 0; k < m; ++k) {
        const int r = rowOf[k];
        if (frac(gen) < slackShare) {
            vars[k] = r;
            continue;
        }
        TestColumn c;
        if (kind == RandDense) {
            for (int i = 0; i < m; ++i) c.push_back({i, unit(gen)});
        } else {
            double sum = 0;
            const int extra = std::min(m - 1, 1 + static_cast<int>(frac(gen) * 4));
            std::vector<int> used{r};
            for (int e = 0; e < extra; ++e) {
                // Triangular: only rows of earlier positions, so the basis permutes to triangular.
                const int bound = kind == RandTriangular ? k : m;
                if (bound == 0) break;
                const int other = kind == RandTriangular ? rowOf[static_cast<int>(frac(gen) * bound)]
                                                         : static_cast<int>(frac(gen) * m);
                if (std::find(used.begin(), used.end(), other) != used.end()) continue;
                used.push_back(other);
                const double v = unit(gen);
                sum += std::fabs(v);
                c.push_back({other, v});
            }
            const double d = (1.0 + sum) * (1.0 + frac(gen)) * (frac(gen) < 0.5 ? -1 : 1);
            c.insert(c.begin() + static_cast<long>(frac(gen) * (c.size() + 1)), {r, d});
        }
        vars[k] = m + static_cast<int>(rb.cols.size());
        rb.cols.push_back(c);
    }
    if (kind == RandNearSingular && rb.cols.size() >= 2) {
        // The second structural column becomes the first plus a tiny multiple of its own row.
        int second = -1;
        for (int k = 0; k < m; ++k)
            if (vars[k] == m + 1) second = k;
        TestColumn c = rb.cols[0];
        bool added = false;
        for (auto& e : c)
            if (e.first == rowOf[second]) {
                e.second += 1e-9;
                added = true;
            }
        if (!added) c.push_back({rowOf[second], 1e-9});
        rb.cols[1] = c;
    }
    // A few columns that no basis position uses.
    for (int e = 0; m > 0 && e < 3; ++e)
        rb.cols.push_back(TestColumn{{static_cast<int>(frac(gen) * m), 1.0}});
    std::shuffle(vars.begin(), vars.end(), gen);
    // Structural variables are numbered after the columns were made; the spare ones stay unused.
    rb.basis = vars;
    return rb;
}

}  // namespace tvo

#endif  // TVO_TESTS_SIMPLEX_LU_LUTESTSUPPORT_H
