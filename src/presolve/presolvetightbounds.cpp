// Tightened bounds of a row or a column, and the repair of status keys when they are put back.
#include <cmath>

#include "matrix/matrix.h"
#include "presolve/internpresolve.h"
#include "presolve/postsolveworkwrapper.h"
#include "presolve/presolvenested.h"
#include "presolve/presolveterms.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"

namespace tvo {

// The old key and bounds go into the record before anything is overwritten, because the counter
// update, the activity update and Postsolve all read them. PermanentFixInLogics is called only
// when the key turns into TvoBndFx here; columns are numbered after the rows there, so column 2 of
// a problem with 10 rows is passed as 12.
void PresolveTightBounds::Presolve(int idx_, char newKey, double newLo, double newUp, bool isRow_,
                                   PresolveStats& stats, PresolveWorkWrapper& work, bool updateActivities) {
    TVO_TRY {
        isRow = isRow_;
        idx = idx_;
        RowColData& data = isRow ? *work.consData_ : *work.varsData_;
        if (isRow) work.consStamp_[idx] = *work.pass_;
        key = data.GetKeys()[idx];
        lo = data.GetLos()[idx];
        up = data.GetUps()[idx];
        // A range narrower than the primal tolerance is a fixing: at the upper bound when only the
        // lower one moved up to it, else at the new lower bound.
        if (newKey == TvoBndRa && std::fabs(newUp - newLo) < work.tolPrim_) {
            // With old bounds [0, 5], a new range [4.9999999, 5] and a tolerance of 1e-6, newUp
            // equals the old upper bound and the fixing is at 5. If the upper bound had come down
            // to 4.9999999 over a lower bound of 4.9999998, the fixing would be at 4.9999998.
            const double v = newUp == up ? newUp : newLo;
            newKey = TvoBndFx;
            newLo = v;
            newUp = v;
        }
        if (isRow)
            work.UpdateBoundStatsCon(idx, key, newKey, stats, false, 0, 0);
        else
            work.UpdateBoundStatsVar(idx, key, newKey, stats, false, 0, 0);
        data.SetKeyI(idx, newKey);
        data.SetLoI(idx, newLo);
        data.SetUpI(idx, newUp);
        if (newKey == TvoBndFx && key != TvoBndFx)
            work.presolve_->PermanentFixInLogics(isRow ? idx : *work.numCons_ + idx,
                                                 data.GetTypes()[idx] == TvoVarTypeBin, newLo);

        if (!isRow && updateActivities) {
            const int pass = *work.pass_;
            const int len = work.matrix_->GetVecLen(idx);
            const int* rows = work.matrix_->GetVecIdx(idx);
            const double* vals = work.matrix_->GetVecVal(idx);
            for (int t = 0; t < len; ++t) {
                const int i = rows[t];
                work.consStamp_[i] = pass;
                // The old terms must leave with the saved key and bounds, and the new ones enter
                // with the final values, after a narrow range became a fixing. For a coefficient
                // of 2 and an upper bound going from 10 to 4, maxFin loses 20 and gains 8.
                MoveActivityTerms(work.actMin_[i], work.actMax_[i], work.actMinInf_[i], work.actMaxInf_[i],
                                  vals[t], key, lo, up, -1);
                MoveActivityTerms(work.actMin_[i], work.actMax_[i], work.actMinInf_[i], work.actMaxInf_[i],
                                  vals[t], newKey, newLo, newUp, 1);
            }
        }
        work.ForEachSol([this, &work](Sol<double>& s) { PresolveSol(s, work); });
    }
    TVO_CATCH
}

// Runs after the tightening, since it compares the caller's old key with the key now stored. It
// does nothing unless the column has just become fixed, so a column that was already fixed is not
// removed twice.
void InternPresolve::RemoveColumnFixedByTightening(int col, char oldKey, PresolveStats& stats,
                                                   PresolveWorkWrapper& work) {
    TVO_TRY {
        if (oldKey == TvoBndFx || vars_->GetKeys()[col] != TvoBndFx) return;
        const double v = vars_->GetLos()[col];
        RunAndPush<PresolveFixVariable>(*this, [&](PresolveFixVariable& f) {
            f.Presolve(col, stats, work, true, true, TvoBndFx, v, v, HasLoBound(oldKey), false, false);
        });
    }
    TVO_CATCH
}

void PresolveTightBounds::PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work) {
    (void)work;
    if (isRow)
        sol.ModifyKs();
    else
        sol.ModifyKx();
}

// Statuses that name a bound the restored key lacks are replaced first; PostsolveSol then compares
// the point with the restored bounds.
void PresolveTightBounds::Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) {
    TVO_TRY {
        RowColData& data = isRow ? *post.cons_ : *post.vars_;
        data.SetKeyI(idx, key);
        data.SetLoI(idx, lo);
        data.SetUpI(idx, up);
        post.ForEachSol([&](Sol<double>& s) {
            char& k = isRow ? s.ModifyKs()[idx] : s.ModifyKx()[idx];
            if (k == TvoStaLo && !HasLoBound(key)) k = TvoStaSb;
            if (k == TvoStaUp && !HasUpBound(key)) k = TvoStaSb;
            PostsolveSol(s, stats, post);
        });
    }
    TVO_CATCH
}

void PresolveTightBounds::PostsolveSol(Sol<double>& sol, PresolveStats& stats, PostsolveWorkWrapper& post) {
    (void)stats;
    char& k = isRow ? sol.ModifyKs()[idx] : sol.ModifyKx()[idx];
    if (k == TvoStaBa) return;
    const double x = isRow ? sol.GetXs()[idx] : sol.GetXx()[idx];
    const double tol = post.tolPrim_;
    const bool hasLo = HasLoBound(key);
    const bool hasUp = HasUpBound(key);
    // A missing bound counts as far away. If an upper bound of 10 had been tightened to 4 and x is
    // 4 with a lower bound of 0, x is now inside both bounds, so a nonbasic status becomes
    // TvoStaSb.
    if ((!hasLo || x - lo > tol) && (!hasUp || up - x > tol)) {
        k = TvoStaSb;
        return;
    }
    // A status of TvoStaFx fits only a fixed key, so it is replaced by the bound x lies on. The
    // lower bound is tried first; an x outside the bounds by more than the tolerance matches
    // neither and gets TvoStaSb.
    if (k == TvoStaFx && key != TvoBndFx) {
        if (hasLo && std::fabs(x - lo) < tol)
            k = TvoStaLo;
        else if (hasUp && std::fabs(x - up) < tol)
            k = TvoStaUp;
        else
            k = TvoStaSb;
    }
}

}  // namespace tvo
