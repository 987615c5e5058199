// Empty rows and columns: a verdict of infeasibility or unboundedness, or a removal through a
// free-row or fixed-variable record that the empty-item record undoes itself at postsolve.
#include <cmath>

#include "presolve/internpresolve.h"
#include "presolve/postsolveworkwrapper.h"
#include "presolve/presolvenested.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"

namespace tvo {

// The activity of an empty row is 0, so its bounds must admit 0 within the primal tolerance. With
// a tolerance of 1e-6, a lower bound of 2 proves infeasibility, while one of 1e-9 is accepted and
// the row is removed.
void PresolveEmptyRow::Presolve(int row_, PresolveStats& stats, PresolveWorkWrapper& work) {
    TVO_TRY {
        InternPresolve& p = *work.presolve_;
        RowColData& cons = *work.consData_;
        row = row_;
        key = cons.GetKeys()[row];
        lo = cons.GetLos()[row];
        up = cons.GetUps()[row];
        const double tol = work.tolPrim_;
        if ((HasLoBound(key) && lo > tol) || (HasUpBound(key) && up < -tol)) {
            p.status_ = p.isMip_ ? TvoSolStatIntInf : TvoSolStatPrimInf;
            // Leaves freeRowRecorded false, so postsolve has nothing to undo. A row that was
            // already free ends the same way.
            return;
        }
        if (key != TvoBndFr) {
            // Must run while the row still has its old key; the free-row record leaves the change
            // of key to this method, which makes it below.
            RunAndPush<PresolveFreeRow>(
                p, [&](PresolveFreeRow& r) { r.Presolve(row, stats, work, false, true); });
            freeRowRecorded = true;
            p.DelFromLogics(row);
            // Gets both the old and the new key, so it works from the saved key and not from the
            // row.
            work.UpdateBoundStatsCon(row, key, TvoBndFr, stats, false, 0, 0);
            cons.SetKeyI(row, TvoBndFr);
        }
        work.ForEachSol([this, &work](Sol<double>& s) { PresolveSol(s, work); });
    }
    TVO_CATCH
}

void PresolveEmptyRow::PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work) {
    (void)work;
    sol.ModifyKs();
}

// The nested record is undone first, then key and bounds come back from the copies saved before
// the removal.
void PresolveEmptyRow::Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) {
    TVO_TRY {
        if (!freeRowRecorded) return;
        UndoNested(ActFreeRow, stats, post);
        post.cons_->SetKeyI(row, key);
        post.cons_->SetLoI(row, lo);
        post.cons_->SetUpI(row, up);
    }
    TVO_CATCH
}

// Picks the bound that is best for a minimised cost and fixes the column there, or sets an
// unbounded verdict if that bound does not exist. No row is affected, so cost and key alone
// decide.
void PresolveEmptyColumn::Presolve(int col_, PresolveStats& stats, PresolveWorkWrapper& work) {
    TVO_TRY {
        InternPresolve& p = *work.presolve_;
        RowColData& vars = *work.varsData_;
        col = col_;
        const double c = vars.GetObj()[col];
        const char k = vars.GetKeys()[col];
        // Between two bounds the cost's exact sign picks the bound: the other one would give up
        // |c| (up - lo) of objective, which a wide range makes large for a cost that the
        // objective's scaling took below the dual tolerance. Unboundedness is claimed only for a
        // cost above the tolerance in the problem's own units.
        const double tol = work.tolDual_ * std::fabs(p.GetObjScale());
        const bool hasLo = HasLoBound(k);
        const bool hasUp = HasUpBound(k);
        bool atUpper;
        if (hasLo && hasUp) {
            // With cost -1e-9 and range 0 to 1e12, the upper bound gains 1000 in objective
            // although the cost is tiny. A cost of exactly 0 takes the lower bound.
            atUpper = c < 0.0;
        } else if (c > tol) {
            atUpper = false;
            // The cost pulls the column down without limit. The side chosen above is then not
            // used, because the verdict blocks the fixing below.
            if (!hasLo) p.status_ = p.isMip_ ? TvoSolStatIntUnBndInf : TvoSolStatDualInf;
        } else if (c < -tol) {
            atUpper = true;
            if (!hasUp) p.status_ = p.isMip_ ? TvoSolStatIntUnBndInf : TvoSolStatDualInf;
        } else {
            // The cost counts as zero, so any existing bound will do: upper only if it is the sole
            // one. A free column asks for the lower side, which the fixing record accepts and
            // treats as value 0.
            atUpper = !hasLo && hasUp;
        }
        fixRecorded = false;
        if (p.IsUndecided()) {
            const double lo = vars.GetLos()[col];
            const double up = vars.GetUps()[col];
            RunAndPush<PresolveFixVariable>(p, [&](PresolveFixVariable& f) {
                // The side passed is one the key has, or the key is free: the branches that lack
                // the wanted bound set a verdict and do not get here.
                f.Presolve(col, stats, work, false, false, k, lo, up, !atUpper, false, false);
            });
            // Set only after the record has been pushed, so Postsolve looks for a nested record
            // only when there is one.
            fixRecorded = true;
        }
        work.ForEachSol([this, &work](Sol<double>& s) { PresolveSol(s, work); });
    }
    TVO_CATCH
}

void PresolveEmptyColumn::PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work) {
    (void)work;
    sol.ModifyKx();
}

void PresolveEmptyColumn::Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) {
    TVO_TRY {
        if (fixRecorded) UndoNested(ActFixVariable, stats, post);
    }
    TVO_CATCH
}

void InternPresolve::PresolveDoEmptyCons(int n, const int* rows, PresolveWorkWrapper& work) {
    TVO_TRY {
        for (int k = 0; k < n; ++k) {
            // A verdict from an earlier row ends the loop; the remaining rows stay untouched.
            if (!IsUndecided()) return;
            const int r = rows[k];
            // Skips rows that are already free, which includes removed ones, and rows that still
            // have entries, so the caller may pass a loose list or one with duplicates.
            if (cons_->GetKeys()[r] == TvoBndFr || work.consCount_[r] != 0) continue;
            RunAndPush<PresolveEmptyRow>(*this, [&](PresolveEmptyRow& e) { e.Presolve(r, stats_, work); });
        }
    }
    TVO_CATCH
}

void InternPresolve::PresolveDoEmptyVars(int n, const int* cols, PresolveWorkWrapper& work) {
    TVO_TRY {
        for (int k = 0; k < n; ++k) {
            if (!IsUndecided()) return;
            const int j = cols[k];
            if (work.varsCount_[j] != 0) continue;
            // A removed column is left as fixed with cost 0 and count 0; without this test each
            // further call would push another record for it. A fixed column that still has a cost
            // goes on, so that its cost reaches the objective constant.
            if (vars_->GetKeys()[j] == TvoBndFx && vars_->GetObj()[j] == 0.0) continue;
            RunAndPush<PresolveEmptyColumn>(*this,
                                            [&](PresolveEmptyColumn& e) { e.Presolve(j, stats_, work); });
        }
    }
    TVO_CATCH
}

}  // namespace tvo
