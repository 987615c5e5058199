// Column singletons in equality rows: the column is substituted out through its row; postsolve
// computes it back from the row and prices it at zero reduced cost through the row's dual.
#include <cmath>

#include "matrix/matrix.h"
#include "presolve/internpresolve.h"
#include "presolve/postsolveworkwrapper.h"
#include "presolve/presolvenested.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"

namespace tvo {

// Solves the equality row for the column and puts the result into the objective. For 6x + y with
// 2x + 3y = 12 the row gets cost -3 and the constant 36; replacing x by (12 - 3y) / 2 leaves 36 -
// 8y. The caller must pass a column whose bounds cannot bind, because the row is dropped as free
// and postsolve computes the value without looking at them. A fixed column, or a row that is not
// an equality, throws.
void PresolveColumnSingleton::Presolve(int col_, PresolveStats& stats, PresolveWorkWrapper& work,
                                       bool updateSums) {
    TVO_TRY {
        InternPresolve& p = *work.presolve_;
        RowColData& cons = *work.consData_;
        RowColData& vars = *work.varsData_;
        const Matrix& a = *work.matrix_;
        col = col_;
        if (col < 0) TVO_THROW(TvoRetPosBug);
        colKey = vars.GetKeys()[col];
        colLo = vars.GetLos()[col];
        colUp = vars.GetUps()[col];
        if (colKey == TvoBndFx) TVO_THROW(TvoRetPosBug);
        row = -1;
        const int len = a.GetVecLen(col);
        const int* idx = a.GetVecIdx(col);
        const double* val = a.GetVecVal(col);
        for (int t = 0; t < len && row < 0; ++t)
            if (idx[t] >= 0 && work.consCount_[idx[t]] > 0) {
                // The column may still store entries of rows that were removed earlier. The first
                // row with a positive count is the one it is solved from.
                row = idx[t];
                coef = val[t];
            }
        if (row < 0 || cons.GetKeys()[row] != TvoBndFx) TVO_THROW(TvoRetPosBug);

        // The pivot is judged before anything is written.
        const double cj = vars.GetObj()[col];
        const double moved = (0.0 - cj) / coef;
        if (std::isnan(moved)) TVO_THROW(TvoRetNan);
        if (!std::isfinite(moved) || !std::isfinite(cj / coef)) {
            // A quotient such as 1e200 / 1e-200 overflows. The problem is still untouched at this
            // point, and the flag makes Postsolve skip this record.
            refused = true;
            return;
        }

        rowKey = cons.GetKeys()[row];
        rowLo = cons.GetLos()[row];
        rowUp = cons.GetUps()[row];
        rowObj = cons.GetObj()[row];
        foldedRowObj = cj / coef + rowObj;
        rowStatus = TvoStaFx;
        rhs = rowLo;
        *work.objConst_ += foldedRowObj * rhs;
        cons.SetObjI(row, moved);
        work.UpdateBoundStatsCon(row, TvoBndFx, TvoBndFr, stats, false, 0, 0);
        cons.SetKeyI(row, TvoBndFr);
        RunAndPush<PresolveFreeRow>(p,
                                    [&](PresolveFreeRow& f) { f.Presolve(row, stats, work, false, true); });
        freeRowActionPushed = true;
        cons.SetObjI(row, 0.0);

        work.ForEachSol([&](Sol<double>& s) {
            // The row no longer restricts anything and its cost is cleared, so its dual values are
            // zero.
            s.ModifyDualCons()[row] = 0.0;
            s.ModifyY()[row] = 0.0;
            double* xs = s.ModifyXs();
            double* xx = s.ModifyXx();
            // Takes the column's share out of its rows, removed ones included. This has to come
            // before xx[col] is cleared, or there would be nothing left to subtract.
            for (int t = 0; t < len; ++t) xs[idx[t]] -= xx[col] * val[t];
            s.ModifyKx()[col] = TvoStaFx;
            s.ModifyRc()[col] = 0.0;
            xx[col] = 0.0;
        });

        work.UpdateBoundStatsVar(col, colKey, TvoBndFx, stats, false, 0, 0);
        vars.SetKeyI(col, TvoBndFx);
        vars.SetLoI(col, 0.0);
        vars.SetUpI(col, 0.0);
        vars.SetObjI(col, 0.0);
        p.PermanentFixInLogics(*work.numCons_ + col, vars.GetTypes()[col] == TvoVarTypeBin, 0.0);
        if (updateSums && work.varsCount_[col] > 0)
            p.UpdatePrimalImpliedSums(col, colKey, TvoBndFx, work, 0, colLo, colUp, 0.0, 0.0, nullptr,
                                      nullptr);
        work.ForEachSol([this, &work](Sol<double>& s) { PresolveSol(s, work); });
        p.CountAction(ActColumnSingleton);
    }
    TVO_CATCH
}

// Writes no values: Presolve has already adjusted the row and column entries when it calls this.
void PresolveColumnSingleton::PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work) {
    (void)work;
    sol.ModifyKs();
    sol.ModifyXs();
    sol.ModifyXx();
    sol.ModifyKx();
}

// Brings the column's bounds back, undoes the nested free row action, and only then writes the
// saved row data, so that the saved values are the ones that remain. The objective constant loses
// the same product that Presolve added.
void PresolveColumnSingleton::Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) {
    TVO_TRY {
        if (refused) return;
        RowColData& vars = *post.vars_;
        RowColData& cons = *post.cons_;
        vars.SetKeyI(col, colKey);
        vars.SetLoI(col, colLo);
        vars.SetUpI(col, colUp);
        if (freeRowActionPushed) UndoNested(ActFreeRow, stats, post);
        cons.SetObjI(row, rowObj);
        cons.SetKeyI(row, rowKey);
        cons.SetLoI(row, rowLo);
        cons.SetUpI(row, rowUp);
        *post.objConst_ -= rhs * foldedRowObj;
        const Matrix& at = *post.matrixT_;
        const int len = at.GetVecLen(row);
        const int* idx = at.GetVecIdx(row);
        const double* val = at.GetVecVal(row);
        post.ForEachSol([&](Sol<double>& s) {
            double* xx = s.ModifyXx();
            double* dual = s.ModifyDualCons();
            double* rc = s.ModifyRc();
            // Cleared so that the loop over the row below sums the other columns only.
            xx[col] = 0.0;
            // Raising the row's dual by rc / coef lowers this column's reduced cost by rc, which
            // makes it zero. It has to read rc[col] before that entry is cleared.
            dual[row] += rc[col] / coef;
            s.ModifyY()[row] = rowObj + dual[row];
            // Starting at -rhs, act ends as the other columns' activity less the right side. For
            // 2x + 3y = 12 with y = 2 it is -12 + 6 = -6, so x = 6 / 2 = 3.
            double act = -rhs;
            for (int t = 0; t < len; ++t) act += val[t] * xx[idx[t]];
            rc[col] = 0.0;
            xx[col] = (0.0 - act) / coef;
            s.ModifyXs()[row] = rhs;
            s.ModifyKs()[row] = rowStatus;
            // The row returns as nonbasic, so the column enters the basis and the number of basic
            // entries grows along with the number of rows.
            s.ModifyKx()[col] = TvoStaBa;
        });
    }
    TVO_CATCH
}

}  // namespace tvo
