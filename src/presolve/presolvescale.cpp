// Scale records of one row, one column and the objective.
#include <utility>

#include "matrix/matrix.h"
#include "mip/logics.h"
#include "presolve/internpresolve.h"
#include "presolve/postsolveworkwrapper.h"
#include "presolve/presolvescale.h"
#include "presolve/presolveterms.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "solution/solutionpool.h"
#include "tools/exc.h"

namespace tvo {

namespace {

// Lower and upper exchange when an item is turned around; the other keys stay.
char TurnedKey(char key) {
    // Applying the exchange twice gives the first key back, so presolve and postsolve can both use
    // it with the same factor sign.
    if (key == TvoBndLo) return TvoBndUp;
    if (key == TvoBndUp) return TvoBndLo;
    return key;
}

// Works in place on a solution's status entry. Statuses other than the two sides are left alone,
// and a second call undoes the first.
void TurnStatusKey(char& k) {
    if (k == TvoStaLo)
        k = TvoStaUp;
    else if (k == TvoStaUp)
        k = TvoStaLo;
}

// The bounds of item idx of data mapped by b -> b * mult (row) or b -> b / div (column, mult 0):
// a negative map exchanges the sides (the key follows through setKey). Only the bounds the key
// holds are read and written.
template <class Map, class SetKey>
void MapBounds(RowColData& data, int idx, bool negative, Map map, SetKey setKey) {
    const char key = data.GetKeys()[idx];
    // Both sides are copied before any write, because a turned range overwrites its lower bound
    // while the old value is still needed. Range [2, 6] with factor -2 becomes [-12, -4]: the new
    // lower bound comes from 6, the new upper from 2.
    const double lo = data.GetLos()[idx];
    const double up = data.GetUps()[idx];
    const bool hasLo = HasLoBound(key);
    const bool hasUp = HasUpBound(key);
    // A positive map keeps the order of the sides, so each bound is mapped in its own place and
    // setKey is not called.
    if (!negative) {
        if (hasLo) data.SetLoI(idx, map(lo));
        if (hasUp) data.SetUpI(idx, map(up));
        return;
    }
    // A free item has no bound to move and no side to exchange, so neither its key nor the
    // caller's bound statistics are touched.
    if (key == TvoBndFr) return;
    // A range or fixed item keeps its key, since only the values change places. A one-sided item
    // must change its key: lower bound 3 with factor -2 becomes upper bound -6 under TvoBndUp.
    if (key != TvoBndRa && key != TvoBndFx) setKey(TurnedKey(key));
    // hasLo and hasUp still describe the old key here, so the old upper side decides whether a new
    // lower bound is written, and the reverse. The slot of a side the new key lacks keeps its
    // former value.
    if (hasUp) data.SetLoI(idx, map(up));
    if (hasLo) data.SetUpI(idx, map(lo));
}

// Multiplies (divide false) or divides the entries of vector v of `along` by f, and each
// matching entry (index v) of the vectors of `across` that it names.
void ScaleVector(Matrix& along, Matrix& across, int v, double f, bool divide) {
    // Dividing by f, rather than multiplying by a rounded reciprocal, keeps the way back close to
    // the stored value; it may still differ in the last bits when f is not a power of two.
    auto apply = [f, divide](double& x) { x = divide ? x / f : x * f; };
    const int len = along.GetVecLen(v);
    const int* idx = along.GetVecIdx(v);
    double* val = along.ModifyVecVal(v);
    // Both copies of the matrix must stay equal entry by entry. For each index w in v, vector w of
    // the other copy is searched for v, so the cost is the summed length of all vectors that v
    // crosses. Index w should occur once in v, since each visit scales every match in w.
    for (int t = 0; t < len; ++t) {
        apply(val[t]);
        const int w = idx[t];
        const int wlen = across.GetVecLen(w);
        const int* widx = across.GetVecIdx(w);
        double* wval = across.ModifyVecVal(w);
        for (int q = 0; q < wlen; ++q)
            if (widx[q] == v) apply(wval[q]);
    }
}

}  // namespace

void DropScaledFromLogics(InternPresolve& presolve, int idx, bool binary, bool graphs) {
    // Row and column records call this in both directions before they change bounds or
    // coefficients. Columns pass graphs as false, so the graph entries are dropped for rows only.
    TVO_TRY {
        Logics* logics = presolve.GetLogics();
        if (logics == nullptr) return;
        logics->DelVar(idx, binary);
        if (graphs) logics->DelVarGraphs(idx);
    }
    TVO_CATCH
}

// ---- One row ----

void PresolveScaleRow::Presolve(int row_, double factor_, PresolveStats& stats, PresolveWorkWrapper& work,
                                bool scaleMatrix_, bool updateSums) {
    // The record keeps row, factor and scaleMatrix because Postsolve rebuilds the old row from
    // these alone. The factor must be nonzero, as the duals here and everything in Postsolve are
    // divided by it.
    TVO_TRY {
        scaleMatrix = scaleMatrix_;
        row = row_;
        factor = factor_;
        RowColData& cons = *work.consData_;
        InternPresolve& p = *work.presolve_;
        const int pass = *work.pass_;
        *work.lastRowChangePass_ = pass;
        work.consStamp_[row] = pass;
        ++work.consChangeCount_[row];
        DropScaledFromLogics(p, row, cons.GetTypes()[row] == TvoVarTypeBin, true);

        const double s = factor;
        MapBounds(
            cons, row, s < 0, [s](double b) { return s * b; },
            [&](char newKey) {
                // The statistics need the old key, so they are updated before SetKeyI overwrites
                // it. This runs only when a one-sided row is turned around.
                work.UpdateBoundStatsCon(row, cons.GetKeys()[row], newKey, stats, false, 0, 0);
                cons.SetKeyI(row, newKey);
            });
        if (scaleMatrix) ScaleVector(*work.matrixT_, *work.matrix_, row, s, false);
        if (updateSums && work.sumsKept_) {
            // The row's activity range scales with its coefficients, so no pass over the entries
            // is needed.
            work.actMin_[row] *= s;
            work.actMax_[row] *= s;
            // A negative factor reverses the range: activity from 1 to 5 with factor -2 gives -2
            // and -10, which must be exchanged to -10 and -2. The infinity tallies change sides
            // too but are not multiplied.
            if (s < 0) {
                std::swap(work.actMin_[row], work.actMax_[row]);
                std::swap(work.actMinInf_[row], work.actMaxInf_[row]);
            }
        }
        work.ForEachSol([this, &work](Sol<double>& sol) { PresolveSol(sol, work); });
        p.CountAction(ActScaleRow);
    }
    TVO_CATCH
}

void PresolveScaleRow::PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work) {
    (void)work;
    // Row value and dual move inversely, so their product is unchanged: value 6 and dual 2 with
    // factor -3 become -18 and -2/3, still 12.
    sol.ModifyXs()[row] *= factor;
    sol.ModifyDualCons()[row] /= factor;
    sol.ModifyY()[row] /= factor;
    if (factor < 0) TurnStatusKey(sol.ModifyKs()[row]);
}

void PresolveScaleRow::Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) {
    (void)stats;
    // Dividing by the factor has the same sign effect as multiplying by it, so the same test on s
    // turns the key back. Activity sums, change stamps and bound statistics are not maintained
    // here.
    TVO_TRY {
        RowColData& cons = *post.cons_;
        DropScaledFromLogics(*post.presolve_, row, cons.GetTypes()[row] == TvoVarTypeBin, true);
        const double s = factor;
        MapBounds(
            cons, row, s < 0, [s](double b) { return b / s; },
            [&](char newKey) { cons.SetKeyI(row, newKey); });
        if (scaleMatrix) ScaleVector(*post.matrixT_, *post.matrix_, row, s, true);
        post.ForEachSol([this](Sol<double>& sol) {
            sol.ModifyXs()[row] /= factor;
            sol.ModifyDualCons()[row] *= factor;
            sol.ModifyY()[row] *= factor;
            if (factor < 0) TurnStatusKey(sol.ModifyKs()[row]);
        });
    }
    TVO_CATCH
}

// ---- One column ----

void PresolveScaleVar::Presolve(int col_, double factor_, PresolveStats& stats, PresolveWorkWrapper& work,
                                bool scaleMatrix_, bool updateSums) {
    // The column's logic index is its position after the rows, hence the row count added to col.
    // Old key and bounds are copied before MapBounds because the activity update needs them
    // afterwards.
    TVO_TRY {
        scaleMatrix = scaleMatrix_;
        col = col_;
        factor = factor_;
        RowColData& vars = *work.varsData_;
        InternPresolve& p = *work.presolve_;
        const int pass = *work.pass_;
        *work.lastColChangePass_ = pass;
        work.varsStamp_[col] = pass;
        ++work.varsChangeCount_[col];
        DropScaledFromLogics(p, *work.numCons_ + col, vars.GetTypes()[col] == TvoVarTypeBin, false);

        const double s = factor;
        const char oldKey = vars.GetKeys()[col];
        const double oldLo = vars.GetLos()[col];
        const double oldUp = vars.GetUps()[col];
        vars.SetObjI(col, vars.GetObj()[col] * s);
        MapBounds(
            vars, col, s < 0, [s](double b) { return b / s; },
            [&](char newKey) {
                work.UpdateBoundStatsVar(col, oldKey, newKey, stats, false, 0, 0);
                vars.SetKeyI(col, newKey);
            });
        if (updateSums && work.sumsKept_) {
            // The stored coefficients, before any scaling of the matrix below.
            const char newKey = vars.GetKeys()[col];
            const double newLo = vars.GetLos()[col];
            const double newUp = vars.GetUps()[col];
            const char* rowKeys = work.consData_->GetKeys();
            const int len = work.matrix_->GetVecLen(col);
            const int* idx = work.matrix_->GetVecIdx(col);
            const double* val = work.matrix_->GetVecVal(col);
            for (int t = 0; t < len; ++t) {
                const int i = idx[t];
                // Activity sums of free rows are not adjusted by this step.
                if (rowKeys[i] == TvoBndFr) continue;
                // The old term is taken out with the old coefficient and bounds, then the new one
                // is added. In exact arithmetic they agree: coefficient 3 on [2, 4] spans 6 to 12,
                // and with factor -2 coefficient -6 on [-2, -1] spans the same.
                MoveActivityTerms(work.actMin_[i], work.actMax_[i], work.actMinInf_[i], work.actMaxInf_[i],
                                  val[t], oldKey, oldLo, oldUp, -1);
                // The matrix is not yet scaled at this point, so the factor is applied to val[t]
                // here. Moving ScaleVector above this loop would count the factor twice.
                MoveActivityTerms(work.actMin_[i], work.actMax_[i], work.actMinInf_[i], work.actMaxInf_[i],
                                  s * val[t], newKey, newLo, newUp, 1);
            }
        }
        if (scaleMatrix) ScaleVector(*work.matrix_, *work.matrixT_, col, s, false);
        work.ForEachSol([this, &work](Sol<double>& sol) { PresolveSol(sol, work); });
        p.CountAction(ActScaleVar);
    }
    TVO_CATCH
}

void PresolveScaleVar::PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work) {
    (void)work;
    // The coefficient grows by the factor and the variable shrinks by it, so row values and duals
    // need no change. The reduced cost scales like the cost.
    sol.ModifyXx()[col] /= factor;
    sol.ModifyRc()[col] *= factor;
    if (factor < 0) TurnStatusKey(sol.ModifyKx()[col]);
}

void PresolveScaleVar::Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) {
    (void)stats;
    // Undoes cost, bounds, matrix and solutions with the stored factor; scaleMatrix must match
    // what presolve did, or the entries would be divided without having been multiplied.
    TVO_TRY {
        RowColData& vars = *post.vars_;
        DropScaledFromLogics(*post.presolve_, *post.numCons_ + col, vars.GetTypes()[col] == TvoVarTypeBin,
                             false);
        const double s = factor;
        vars.SetObjI(col, vars.GetObj()[col] / s);
        MapBounds(
            vars, col, s < 0, [s](double b) { return b * s; },
            [&](char newKey) { vars.SetKeyI(col, newKey); });
        if (scaleMatrix) ScaleVector(*post.matrix_, *post.matrixT_, col, s, true);
        post.ForEachSol([this](Sol<double>& sol) {
            if (factor < 0) TurnStatusKey(sol.ModifyKx()[col]);
            sol.ModifyRc()[col] /= factor;
            sol.ModifyXx()[col] *= factor;
        });
    }
    TVO_CATCH
}

// ---- The objective ----

void PresolveScaleObj::Presolve(double factor_, PresolveStats& stats, PresolveWorkWrapper& work,
                                bool unused) {
    (void)stats;
    (void)unused;
    // objScale_ gathers the product of successive objective factors: 2 followed by 5 multiplies it
    // by 10. Bounds and matrix stay as they are, so no logic entries are dropped and no activity
    // changes.
    TVO_TRY {
        factor = factor_;
        InternPresolve& p = *work.presolve_;
        RowColData& vars = *work.varsData_;
        p.objScale_ *= factor;
        const int n = *work.numVars_;
        for (int j = 0; j < n; ++j) vars.SetObjI(j, vars.GetObj()[j] * factor);
        *work.objConst_ *= factor;
        work.ForEachSol([this, &work](Sol<double>& sol) { PresolveSol(sol, work); });
        // The pool's stored objectives change units with the costs, as postsolve changes them back.
        if (work.solPool_ != nullptr) {
            SolutionPool& pool = *work.solPool_;
            for (int k = 0; k < pool.GetSize(); ++k) pool.UpdateObj(k, pool.GetObj(k) * factor, false);
        }
        p.CountAction(ActScaleObj);
    }
    TVO_CATCH
}

void PresolveScaleObj::PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work) {
    const int m = *work.numCons_;
    const int n = *work.numVars_;
    double* rc = sol.ModifyRc();
    double* dual = sol.ModifyDualCons();
    double* y = sol.ModifyY();
    sol.ModifyKs();
    sol.ModifyXs();
    sol.ModifyKx();
    sol.ModifyXx();
    // Only reduced costs and duals carry the units of the objective; primal values and statuses
    // are not altered.
    for (int j = 0; j < n; ++j) rc[j] *= factor;
    for (int i = 0; i < m; ++i) {
        dual[i] *= factor;
        y[i] *= factor;
    }
}

void PresolveScaleObj::Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) {
    (void)stats;
    // Costs, duals, reduced costs, the constant and the pool's objectives are all divided by the
    // same factor, so they return to the earlier units together.
    TVO_TRY {
        RowColData& vars = *post.vars_;
        const int m = *post.numCons_;
        const int n = *post.numVars_;
        for (int j = 0; j < n; ++j) vars.SetObjI(j, vars.GetObj()[j] / factor);
        post.ForEachSol([this, m, n](Sol<double>& sol) {
            double* rc = sol.ModifyRc();
            double* dual = sol.ModifyDualCons();
            double* y = sol.ModifyY();
            for (int j = 0; j < n; ++j) rc[j] /= factor;
            for (int i = 0; i < m; ++i) {
                dual[i] /= factor;
                y[i] /= factor;
            }
        });
        *post.objConst_ /= factor;
        if (post.solPool_ != nullptr) post.solPool_->DivideObj(factor);
    }
    TVO_CATCH
}

}  // namespace tvo
