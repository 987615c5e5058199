// Equality tripletons a1·x1 + a2·x2 + a3·xE = b whose column E the row and the other two columns'
// bounds hold within its own bounds: E is substituted out of its other rows and the objective and
// leaves with the row. Postsolve restores the kept columns from the elimination matrix, computes E
// from the row and repairs the basis.
#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "matrix/matrix.h"
#include "presolve/internpresolve.h"
#include "presolve/postsolveworkwrapper.h"
#include "presolve/presolvenested.h"
#include "presolve/presolvescale.h"
#include "presolve/presolvevecreader.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/helpernum.h"
#include "tools/tools.h"
#include "vector/sparsevector.h"

namespace tvo {

namespace {

// The kind selects a pool of buffers by length: the row kind for vectors indexed by rows, such as
// a matrix column, and the column kind for vectors indexed by columns, such as a matrix row.
constexpr int kRowKind = 0;
constexpr int kColKind = 1;
constexpr double kMaxCreated = 1e4;   // largest coefficient a substitution may create
constexpr double kCacheFactor = 0.6;  // pending changes merged beyond this share of the stored entries
constexpr int kLpCountLimit = 10;     // most entries of E in an LP
// How close E must be to one of its own bounds in postsolve to count as nonbasic there; otherwise
// it becomes basic.
constexpr double kAtBoundTol = 1e-10;

void TellLogicsColumnGone(InternPresolve& p, int numCons, int col) {
    // The logic store numbers rows first and columns after them, hence numCons + col.
    if (p.logicsDelVar_ != nullptr && p.GetLogics() != nullptr)
        p.logicsDelVar_(p, numCons + col, p.vars_->GetTypes()[col] == TvoVarTypeBin);
}

// Σ v·y over a column.
double ColumnDualSum(const PresolveVecReader& col, const double* y) {
    // Summed in extended precision, because terms of opposite sign may cancel and the result is
    // tested against small dual tolerances.
    long double sum = 0;
    for (int t = 0; t < col.Size(); ++t) sum += static_cast<long double>(col.Val(t)) * y[col.Idx(t)];
    return static_cast<double>(sum);
}

}  // namespace

// Replaces E by (b - a1·x1 - a2·x2) / a3. The three columns are read before the row is freed; then
// each row containing E has its entries for the kept columns, its count and its sides adjusted,
// after which costs, matrices and counts follow. Four vectors appended to the elimination matrix
// record what postsolve needs, two for each kept column.
void PresolveRowTripletons::Presolve(int row_, int keptCol1_, double keptCoef1_, int keptCol2_,
                                     double keptCoef2_, int elimCol_, double elimCoef_, PresolveStats& stats,
                                     PresolveWorkWrapper& work, Matrix* elimMatrix_, bool updateSums) {
    TVO_TRY {
        InternPresolve& p = *work.presolve_;
        RowColData& vars = *work.varsData_;
        RowColData& cons = *work.consData_;
        Matrix& a = *work.matrix_;
        Matrix& at = *work.matrixT_;
        row = row_;
        keptCol1 = keptCol1_;
        keptCol2 = keptCol2_;
        elimCol = elimCol_;
        rowKey = cons.GetKeys()[row];
        rowLo = cons.GetLos()[row];
        rowUp = cons.GetUps()[row];
        const int K1 = keptCol1, K2 = keptCol2, E = elimCol;
        keptKey1 = vars.GetKeys()[K1];
        keptLo1 = vars.GetLos()[K1];
        keptUp1 = vars.GetUps()[K1];
        keptObj1 = vars.GetObj()[K1];
        keptCoef1 = keptCoef1_;
        keptKey2 = vars.GetKeys()[K2];
        keptLo2 = vars.GetLos()[K2];
        keptUp2 = vars.GetUps()[K2];
        keptObj2 = vars.GetObj()[K2];
        keptCoef2 = keptCoef2_;
        elimKey = vars.GetKeys()[E];
        elimLo = vars.GetLos()[E];
        elimUp = vars.GetUps()[E];
        elimObj = vars.GetObj()[E];
        elimCoef = elimCoef_;
        objConstant = *work.objConst_;
        elimMatrix = elimMatrix_;
        // Keeping the activity sums through this reduction is not supported.
        if (updateSums || rowKey != TvoBndFx || K1 == K2 || K1 == E || K2 == E) TVO_THROW(TvoRetPosBug);
        PresolveVecReader col1(work.tools_, kRowKind), col2(work.tools_, kRowKind),
            colE(work.tools_, kRowKind);
        col1.Read(a, K1);
        col2.Read(a, K2);
        colE.Read(a, E);

        work.UpdateBoundStatsCon(row, rowKey, TvoBndFr, stats, false, 0, 0);
        cons.SetKeyI(row, TvoBndFr);
        RunAndPush<PresolveFreeRow>(p, [&](PresolveFreeRow& f) { f.Presolve(row, stats, work, true, true); });

        elimMatrixCol = elimMatrix->GetVars();
        elimMatrix->ApiAppendEmptyVars(4);

        const int numCons = *work.numCons_;
        SparseVector<double, false> v1(work.tools_, numCons, kRowKind), v2(work.tools_, numCons, kRowKind);
        int n1 = 0, n2 = 0;
        auto load = [&](const PresolveVecReader& col, SparseVector<double, false>& v, int& count) {
            // Rows with count zero are already gone, this equality among them once freed, so they
            // count neither as entries nor towards n1 and n2.
            for (int t = 0; t < col.Size(); ++t)
                if (work.consCount_[col.Idx(t)] > 0) {
                    v.Add(col.Idx(t), col.Val(t));
                    ++count;
                }
        };
        load(col1, v1, n1);
        load(col2, v2, n2);
        const double a1 = keptCoef1, a2 = keptCoef2, a3 = elimCoef, b = rowLo;
        const double tolZero = work.tolZero_;
        // Folds f into the kept column's entry of row i; returns the row count's change.
        auto fold = [&](int i, int K, SparseVector<double, false>& v, int& count, double f, int recordCol) {
            // The entry's state before and after the addition decides everything: created,
            // changed, cancelled or still absent. AddEps may leave no entry when the sum is within
            // tolZero.
            const bool had = v.IsInVec(i);
            const double old = v.Get(i);
            v.AddEps(i, f, tolZero);
            const bool has = v.IsInVec(i);
            if (!had) {
                // The new coefficient was too small to keep, so there is nothing to record or
                // count.
                if (!has) return 0;
                // The second record vector marks entries that did not exist, so postsolve deletes
                // them. The 1.0 is just a marker.
                elimMatrix->ApiSetIJ(i, recordCol + 1, 1.0, true);
                ++count;
                return 1;
            }
            // The first record vector keeps the old value, both for changed and for cancelled
            // entries.
            elimMatrix->ApiSetIJ(i, recordCol, old, true);
            if (has) return 0;
            // A cancelled entry is no longer in v, so the final write would miss it; it is zeroed
            // here in the matrix and its transpose.
            a.ApiSetIJ(i, K, 0.0, true);
            at.ApiSetIJ(K, i, 0.0, true);
            --count;
            return -1;
        };
        for (int t = 0; t < colE.Size(); ++t) {
            const int i = colE.Idx(t);
            const double e = colE.Val(t);
            if (work.consCount_[i] > 0) {
                // With 2·x1 + x2 + 4·xE = 8 and an entry e = 2, the row gets f1 = -2 · 2 / 4 = -1
                // and f2 = -0.5, and its sides move by 2 · 8 / 4 = 4, so a lower side of 10
                // becomes 6.
                const double f1 = -a1 * e / a3, f2 = -a2 * e / a3;
                // Together with the subtraction of e · xE at the end of the round, this keeps the
                // activity in step with the new coefficients. It uses the values of the kept
                // columns, which do not change.
                work.ForEachSol(
                    [&](Sol<double>& s) { s.ModifyXs()[i] += f1 * s.GetXx()[K1] + f2 * s.GetXx()[K2]; });
                // E's own entry leaves, hence the -1. If K1 gains an entry and K2 keeps one, the
                // sum is 0 and the count stays as it was.
                const int change =
                    -1 + fold(i, K1, v1, n1, f1, elimMatrixCol) + fold(i, K2, v2, n2, f2, elimMatrixCol + 2);
                if (change != 0) work.UpdateCountCon(i, work.consCount_[i] + change, stats, false);
                const char k = cons.GetKeys()[i];
                const double shift = e * b / a3;
                // A constant e · b / a3 left the row's activity, so both existing sides give up
                // the same amount.
                if (HasLoBound(k)) cons.SetLoI(i, cons.GetLos()[i] - shift);
                if (HasUpBound(k)) cons.SetUpI(i, cons.GetUps()[i] - shift);
                // The row's activity moves by the shift, so the logic store's bounds on it go.
                if (shift != 0) DropScaledFromLogics(p, i, cons.GetTypes()[i] == TvoVarTypeBin, true);
            }
            // Done for rows of count zero too, including the equality itself, since E is set to
            // zero for the whole problem.
            work.ForEachSol([&](Sol<double>& s) { s.ModifyXs()[i] -= e * s.GetXx()[E]; });
        }
        // Entries the substitution left as they were need no write.
        auto dropUnchanged = [&](const PresolveVecReader& col, SparseVector<double, false>& v) {
            // Compares exactly: any difference, however small, has to reach the matrices.
            for (int t = 0; t < col.Size(); ++t)
                if (v.IsInVec(col.Idx(t)) && v.Get(col.Idx(t)) == col.Val(t)) v.RemoveIdx(col.Idx(t));
        };
        dropUnchanged(col1, v1);
        dropUnchanged(col2, v2);

        work.ForEachSol([&](Sol<double>& s) {
            // Must run while rc[E] still holds E's full reduced cost, that is before elimObj is
            // taken off it below. The kept columns take their shares in the same ratios as their
            // costs do.
            double* rc = s.ModifyRc();
            rc[K1] -= a1 / a3 * rc[E];
            rc[K2] -= a2 / a3 * rc[E];
        });
        vars.SetObjI(K1, keptObj1 - a1 / a3 * elimObj);
        vars.SetObjI(K2, keptObj2 - a2 / a3 * elimObj);
        *work.objConst_ += b / a3 * elimObj;
        vars.SetObjI(E, 0.0);
        auto write = [&](int K, const SparseVector<double, false>& v) {
            // Both the matrix and its transpose are written; if they differed, row and column
            // readers would see different problems.
            for (int t = 0; t < v.size_; ++t) {
                a.ApiSetIJ(v.items_[t].idx, K, v.items_[t].val, true);
                at.ApiSetIJ(K, v.items_[t].idx, v.items_[t].val, true);
            }
        };
        write(K1, v1);
        write(K2, v2);
        work.UpdateCountVar(K1, n1, stats);
        work.UpdateCountVar(K2, n2, stats);

        work.ForEachSol([&](Sol<double>& s) {
            // E leaves as a column fixed at zero with count zero. Its entries stay stored, and
            // Postsolve depends on that: it reads them again to shift the rows back and to compute
            // E's reduced cost.
            s.ModifyKx()[E] = TvoStaFx;
            s.ModifyRc()[E] -= elimObj;
            s.ModifyXx()[E] = 0.0;
        });
        work.UpdateBoundStatsVar(E, elimKey, TvoBndFx, stats, false, 0, 0);
        vars.SetKeyI(E, TvoBndFx);
        vars.SetLoI(E, 0.0);
        vars.SetUpI(E, 0.0);
        work.UpdateCountVar(E, 0, stats);
        work.ForEachSol([&](Sol<double>& s) { PresolveSol(s, work); });
        TellLogicsColumnGone(p, numCons, K1);
        TellLogicsColumnGone(p, numCons, K2);
        TellLogicsColumnGone(p, numCons, E);
        p.CountAction(ActRowTripletons);
    }
    TVO_CATCH
}

void PresolveRowTripletons::PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work) {
    (void)work;
    sol.ModifyKs();
    sol.ModifyXs();
    sol.ModifyXx();
    sol.ModifyKx();
}

// Restores the matrix first, because the reduced costs of all three columns are computed from the
// original entries. Next come the row sides, the freed equality and its data. PostsolveSol then
// finds E's value and the basis, working from the saved fields, so the columns' own bounds and
// costs can be put back last.
void PresolveRowTripletons::Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) {
    TVO_TRY {
        Matrix& a = *post.matrix_;
        Matrix& at = *post.matrixT_;
        RowColData& cons = *post.cons_;
        RowColData& vars = *post.vars_;
        const int K1 = keptCol1, K2 = keptCol2, E = elimCol;
        PresolveVecReader saved(post.tools_, kRowKind);
        auto restore = [&](int K, int recordCol) {
            // Old values go back first and created entries are then zeroed. An entry is recorded
            // in one of the two vectors, not both, so the two loops do not disturb each other.
            saved.Read(*elimMatrix, recordCol);
            for (int t = 0; t < saved.Size(); ++t) {
                a.ApiSetIJ(saved.Idx(t), K, saved.Val(t), true);
                at.ApiSetIJ(K, saved.Idx(t), saved.Val(t), true);
            }
            saved.Read(*elimMatrix, recordCol + 1);
            for (int t = 0; t < saved.Size(); ++t) {
                a.ApiSetIJ(saved.Idx(t), K, 0.0, true);
                at.ApiSetIJ(K, saved.Idx(t), 0.0, true);
            }
        };
        restore(K1, elimMatrixCol);
        restore(K2, elimMatrixCol + 2);

        PresolveVecReader col(post.tools_, kRowKind);
        col.Read(a, E);
        post.ForEachSol([&](Sol<double>& s) { s.ModifyRc()[E] = elimObj - ColumnDualSum(col, s.GetY()); });
        for (int t = 0; t < col.Size(); ++t) {
            const int i = col.Idx(t);
            // The same amount that Presolve subtracted, now added back. For the equality itself it
            // equals its right-hand side; that row is still free here, so its sides are not
            // shifted, and its activity is set again in PostsolveSol.
            const double shift = col.Val(t) * rowLo / elimCoef;
            const char k = cons.GetKeys()[i];
            if (HasLoBound(k)) cons.SetLoI(i, cons.GetLos()[i] + shift);
            if (HasUpBound(k)) cons.SetUpI(i, cons.GetUps()[i] + shift);
            if (shift != 0)
                DropScaledFromLogics(*post.presolve_, i, cons.GetTypes()[i] == TvoVarTypeBin, true);
            post.ForEachSol([&](Sol<double>& s) { s.ModifyXs()[i] += shift; });
        }
        col.Read(a, K2);
        post.ForEachSol([&](Sol<double>& s) { s.ModifyRc()[K2] = keptObj2 - ColumnDualSum(col, s.GetY()); });
        col.Read(a, K1);
        post.ForEachSol([&](Sol<double>& s) { s.ModifyRc()[K1] = keptObj1 - ColumnDualSum(col, s.GetY()); });

        UndoNested(ActFreeRow, stats, post);
        *post.objConst_ = objConstant;
        cons.SetKeyI(row, rowKey);
        cons.SetLoI(row, rowLo);
        cons.SetUpI(row, rowUp);
        post.ForEachSol([&](Sol<double>& s) { PostsolveSol(s, stats, post); });
        auto put = [&](int j, char key, double obj, double lo, double up) {
            // Used once PostsolveSol has run, with the values saved when Presolve began.
            vars.SetKeyI(j, key);
            vars.SetObjI(j, obj);
            vars.SetLoI(j, lo);
            vars.SetUpI(j, up);
        };
        put(K1, keptKey1, keptObj1, keptLo1, keptUp1);
        put(K2, keptKey2, keptObj2, keptLo2, keptUp2);
        put(E, elimKey, elimObj, elimLo, elimUp);
    }
    TVO_CATCH
}

// Exactly one more basic entry is needed, since the equality returns. It starts as the row itself;
// E or a kept column takes its place when E lies between its bounds, when a kept column is already
// basic, or when a reduced cost has the wrong sign.
void PresolveRowTripletons::PostsolveSol(Sol<double>& sol, PresolveStats& stats, PostsolveWorkWrapper& post) {
    (void)stats;
    const int K1 = keptCol1, K2 = keptCol2, E = elimCol, r = row;
    const int cols[3] = {K1, K2, E};
    const double coefs[3] = {keptCoef1, keptCoef2, elimCoef};
    const double o = post.cons_->GetObj()[r];
    const double tolD = post.tolDual_;
    double* x = sol.ModifyXx();
    char* kx = sol.ModifyKx();
    char* ks = sol.ModifyKs();
    double* rc = sol.ModifyRc();
    double* d = sol.ModifyDualCons();
    double* y = sol.ModifyY();
    // Makes column number k of the three basic; the row's dual takes its reduced cost.
    auto makeBasic = [&](int k) {
        // The row becomes nonbasic in exchange, and its dual changes by t, which clears this
        // column's reduced cost. With coefficients 2, 1, 4 and reduced costs 6, 1, 5, making the
        // first basic gives t = 3 and leaves 0, -2 and -7.
        kx[cols[k]] = TvoStaBa;
        ks[r] = TvoStaFx;
        const double t = rc[cols[k]] / coefs[k];
        d[r] += t;
        y[r] = o + d[r];
        rc[cols[k]] = 0.0;
        for (int q = 0; q < 3; ++q)
            if (q != k) rc[cols[q]] -= coefs[q] * t;
    };

    // The row is an equality, so E follows from the kept values: with 2·x1 + x2 + 4·xE = 8, x1 = 1
    // and x2 = 2 it is (8 - 2 - 2) / 4 = 1.
    x[E] = (rowLo - keptCoef1 * x[K1] - keptCoef2 * x[K2]) / elimCoef;
    sol.ModifyXs()[r] = rowLo;
    // The starting state: the row is basic and its dual cancels its objective term, so y is zero,
    // matching the reduced costs computed without this row. TvoStaUn marks E as still undecided.
    ks[r] = TvoStaBa;
    d[r] = -o;
    y[r] = 0.0;
    kx[E] = TvoStaUn;
    // A kept column that is basic has zero reduced cost in the reduced problem, so its ratio to
    // its coefficient equals E's. One dual value t therefore clears both, and E can join it in the
    // basis.
    if (kx[K1] == TvoStaBa || kx[K2] == TvoStaBa) {
        const int k = kx[K1] == TvoStaBa ? 0 : 1;
        const double t = rc[cols[k]] / coefs[k];
        kx[E] = TvoStaBa;
        ks[r] = TvoStaFx;
        d[r] += t;
        y[r] = o + d[r];
        rc[cols[k]] = 0.0;
        rc[cols[1 - k]] -= coefs[1 - k] * t;
        rc[E] = 0.0;
    }
    // No kept column is basic. E may be nonbasic only if its value is at one of its own bounds;
    // otherwise it must be basic.
    if (kx[E] == TvoStaUn) {
        if (HasLoBound(elimKey) && std::fabs(x[E] - elimLo) < kAtBoundTol)
            kx[E] = TvoStaLo;
        else if (HasUpBound(elimKey) && std::fabs(x[E] - elimUp) < kAtBoundTol)
            kx[E] = TvoStaUp;
        else
            makeBasic(2);
    }
    // With one of the columns basic, the basis has its full number of entries and needs no
    // exchange.
    if (kx[K1] == TvoStaBa || kx[K2] == TvoStaBa || kx[E] == TvoStaBa) return;
    // Remembered because a later exchange takes back an earlier one: whichever column was made
    // basic last stays basic and the others get their old status again.
    const char s1 = kx[K1], s2 = kx[K2];
    auto wrongSign = [&](int j) {
        // A superbasic column lies between its bounds, so a nonzero reduced cost of either sign is
        // wrong for it.
        return ((kx[j] == TvoStaLo || kx[j] == TvoStaSb) && rc[j] < -tolD) ||
               ((kx[j] == TvoStaUp || kx[j] == TvoStaSb) && rc[j] > tolD);
    };
    // Opposite signs are asked for as well before the column enters the basis and the row's dual
    // absorbs its reduced cost.
    if (wrongSign(K1) && rc[K1] * rc[E] < 0) makeBasic(0);
    if (wrongSign(K2) && rc[K2] * rc[E] < 0) {
        makeBasic(1);
        kx[K1] = s1;
    }
    if (wrongSign(E) && rc[E] * rc[K2] < 0) {
        makeBasic(2);
        kx[K1] = s1;
        kx[K2] = s2;
    }
}

// Goes through the equality tripletons in passes. For each row it tries every column as E, keeps
// the one with the fewest entries that passes the tests, checks it against a starting point if
// there is one, and runs PresolveRowTripletons on it. rows is reused for the next pass and must
// have room for tripletonCons_.
void InternPresolve::PresolveDoRowTripletonsBlock(int n, int* rows, int& counter, Matrix& elimMatrix,
                                                  PresolveWorkWrapper& work, bool updateSums) {
    TVO_TRY {
        const long long nzCols = matrix_->ApiGetNz();
        const long long nzRows = matrixT_->ApiGetNz();
        SmartPtrPool<double> maxAbsBuf(tools_, kColKind, __FILE__, __LINE__);
        double* colMaxAbs = maxAbsBuf.GetPtr();
        const IntVector& list = work.tripletonCons_;
        const auto poolSize = [&](int kind) { return tools_->GetMem()->GetSize(kind); };
        if ((numVars_ > 0 &&
             (colMaxAbs == nullptr || poolSize(kColKind) < static_cast<unsigned long>(numVars_))) ||
            (list.dim_ > 0 && poolSize(kRowKind) < static_cast<unsigned long>(list.dim_)))
            TVO_THROW(TvoRetPosBug);
        std::fill(colMaxAbs, colMaxAbs + numVars_, 0.0);
        const int countLimit = isMip_ ? numCons_ : kLpCountLimit;
        if (n < 1) return;
        const RowColData& cons = *cons_;
        const RowColData& vars = *vars_;
        const double tolCoef = work.tolPivot_;
        const double inf = std::numeric_limits<double>::infinity();
        PresolveVecReader rowReader(tools_, kColKind), colReader(tools_, kRowKind);
        auto isInt = [&](int j) { return IsIntegerType(vars.GetTypes()[j]); };
        auto eqTripleton = [&](int i) { return work.consCount_[i] == 3 && cons.GetKeys()[i] == TvoBndFx; };
        auto maxAbs = [&](int j) {
            // Zero stands for not computed yet, so a column is scanned when it is first asked for
            // and not again while its maximum is positive.
            if (colMaxAbs[j] == 0.0) {
                colReader.View(*matrix_, j);
                double m = 0.0;
                for (int t = 0; t < colReader.Size(); ++t)
                    if (work.consCount_[colReader.Idx(t)] > 0) m = std::max(m, std::fabs(colReader.Val(t)));
                colMaxAbs[j] = m;
            }
            return colMaxAbs[j];
        };
        // Whether xp = b/ap + ks·xs + kq·xq keeps xp within its own bounds whatever xs and xq do.
        auto impliedFree = [&](int cp, double ap, int cs, double as, int cq, double aq, double b) {
            // Adds up the smallest and largest value each kept column can contribute. For 2·xs +
            // xq + 4·xp = 8 with xs in [0, 2] and xq in [0, 4], xp starts at [2, 2], becomes [1,
            // 2] and then [0, 2], so own bounds of [0, 5] can be dropped.
            double lo = b / ap, up = b / ap;
            for (int side = 0; side < 2; ++side) {
                const int j = side == 0 ? cs : cq;
                const double k = -(side == 0 ? as : aq) / ap;
                const char key = vars.GetKeys()[j];
                const bool hasLo = HasLoBound(key), hasUp = HasUpBound(key);
                if (k > 0) {
                    // A missing bound makes this side infinite, and it stays so when the second
                    // column's finite term is added.
                    lo = hasLo ? lo + k * vars.GetLos()[j] : -inf;
                    up = hasUp ? up + k * vars.GetUps()[j] : inf;
                } else {
                    lo = hasUp ? lo + k * vars.GetUps()[j] : -inf;
                    up = hasLo ? up + k * vars.GetLos()[j] : inf;
                }
            }
            const char key = vars.GetKeys()[cp];
            // An implied infinite side cannot stand in for an own bound of xp. A finite one may
            // fall short by the primal tolerance.
            if (HasLoBound(key) && !(lo > -inf && vars.GetLos()[cp] <= lo + tolPrim_)) return false;
            if (HasUpBound(key) && !(up < inf && up <= vars.GetUps()[cp] + tolPrim_)) return false;
            return true;
        };

        for (;;) {
            if (!IsUndecided()) return;
            int skipped = 0;
            for (int k = 0; k < n; ++k) {
                if (!IsUndecided()) break;
                if (matrix_->GetCacheNz() > kCacheFactor * nzCols) matrix_->ApiApplyCache();
                if (matrixT_->GetCacheNz() > kCacheFactor * nzRows) matrixT_->ApiApplyCache();
                const int row = rows[k];
                int c[3] = {-1, -1, -1};
                double v[3] = {0.0, 0.0, 0.0};
                int counted = 0;
                // Checked again for each row, because a substitution earlier in the pass may have
                // changed its count or freed it.
                if (eqTripleton(row) && cons.GetObj()[row] == 0.0) {
                    rowReader.View(*matrixT_, row);
                    for (int t = 0; t < rowReader.Size(); ++t) {
                        const int j = rowReader.Idx(t);
                        // Entries of removed columns are passed over. A coefficient too small to
                        // divide by is passed over too, which leaves fewer than three and so skips
                        // the row.
                        if (work.varsCount_[j] < 1 || !(std::fabs(rowReader.Val(t)) > tolCoef)) continue;
                        // Counting goes on past three without storing, so a surplus entry also
                        // makes the row fail the test below.
                        if (counted < 3) c[counted] = j, v[counted] = rowReader.Val(t);
                        ++counted;
                    }
                }
                if (counted != 3) {
                    ++skipped;
                    continue;
                }
                const double b = cons.GetLos()[row];
                int best = INT_MAX, cp = -1, cq = -1, cs = -1;
                double ap = 0.0, aq = 0.0, as = 0.0;
                for (int p = 0; p < 3; ++p) {
                    for (int q = 0; q < 3; ++q) {
                        if (q == p) continue;
                        // The three positions add up to 3, so this is the remaining one: p = 0 and
                        // q = 2 give s = 1.
                        const int s = 3 - p - q;
                        const double m = maxAbs(c[p]);
                        // Bounds the fill a substitution can create, the ratio times E's largest
                        // entry. A ratio of 200 with a largest entry of 100 would create 2e4 and
                        // is refused.
                        if (!(std::fabs(v[s] / v[p]) * m <= kMaxCreated &&
                              m * std::fabs(v[q] / v[p]) <= kMaxCreated))
                            continue;
                        // An integer E may go only if integer values of the other two force it to
                        // be whole. In 2x + 4y + 2E = 6, E = 3 - x - 2y qualifies; with a
                        // right-hand side of 5 the constant is 2.5 and it does not.
                        if (isInt(c[p]) &&
                            !(isInt(c[q]) && isInt(c[s]) && std::fabs(v[p]) > tolZero_ &&
                              IsIntegral(v[s] / v[p], tolZero_) && IsIntegral(v[q] / v[p], tolZero_) &&
                              IsIntegral(b / v[p], tolZero_)))
                            continue;
                        if (!impliedFree(c[p], v[p], c[s], v[s], c[q], v[q], b)) continue;
                        const int count = work.varsCount_[c[p]];
                        // Each entry of E spreads to two other columns, so the shortest column
                        // wins. Swapping q and s gives the same count, so the second order never
                        // replaces the first.
                        if (count > countLimit || count >= best) continue;
                        best = count;
                        cp = c[p], cq = c[q], cs = c[s];
                        ap = v[p], aq = v[q], as = v[s];
                    }
                }
                if (cp < 0) {
                    ++skipped;
                    continue;
                }
                if (warmStartFull_ || warmStartDual_) {
                    const double t = sol_->GetRc()[cp];
                    // The reduced costs the kept columns would have after the substitution, by the
                    // formula Presolve applies to them.
                    const double rcs = sol_->GetRc()[cs] - as / ap * t, rcq = sol_->GetRc()[cq] - aq / ap * t;
                    auto agrees = [&](int j, double r) {
                        switch (sol_->GetKx()[j]) {
                            case TvoStaBa:
                            case TvoStaSb:
                                return std::fabs(r) <= tolDual_;
                            case TvoStaLo:
                                return r >= -tolDual_;
                            case TvoStaUp:
                                return r <= tolDual_;
                            default:
                                return true;
                        }
                    };
                    bool ok = true;
                    // Row and column leave together, so exactly one of them must be basic for the
                    // starting basis to keep the right size.
                    if (warmStartFull_)
                        ok = (sol_->GetKs()[row] == TvoStaBa) != (sol_->GetKx()[cp] == TvoStaBa);
                    if (ok && warmStartDual_)
                        ok = std::fabs(sol_->GetDualCons()[row]) <= tolDual_ && agrees(cs, rcs) &&
                             agrees(cq, rcq);
                    if (!ok) {
                        ++skipped;
                        continue;
                    }
                }
                // The action goes on the stack only after Presolve succeeds; if it throws, the
                // item is released and the exception passed on, so postsolve cannot meet a
                // half-done reduction.
                PresolveRowTripletons* action = TakeAction<PresolveRowTripletons>();
                try {
                    RunningAction running(*this);
                    action->Presolve(row, cs, as, cq, aq, cp, ap, stats_, work, &elimMatrix, updateSums);
                } catch (...) {
                    FreeStackItem(action);
                    throw;
                }
                PushAction(action);
                ++counter;
            }
            // The next pass takes the rows on the list that are equality tripletons now, including
            // those that substitutions have just created.
            int m = 0;
            for (int t = 0; t < list.size_; ++t)
                if (eqTripleton(list.items_[t])) rows[m++] = list.items_[t];
            // Stops when as many rows remain as were skipped, taken as a sign that another pass
            // would gain nothing. After five rows with two substituted and three skipped, three
            // remaining end the loop, while a fourth, newly created, keeps it going.
            if (m == skipped || m < 1) return;
            n = m;
        }
    }
    TVO_CATCH
}

}  // namespace tvo
