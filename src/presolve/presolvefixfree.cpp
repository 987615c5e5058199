// Fixed columns and free rows: the two removals every other reduction ends in, and their undoing.
#include "matrix/matrix.h"
#include "presolve/internpresolve.h"
#include "presolve/postsolveworkwrapper.h"
#include "presolve/presolvescale.h"
#include "presolve/presolveterms.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"

namespace tvo {

namespace {

// Marks a solution changed (defined, status undetermined, key lists stale) without writing.
void TouchSol(Sol<double>& sol) {
    sol.ModifyXx();
}

}  // namespace

// Reads the key and bounds saved in the action, not the live column, so Presolve and Postsolve get
// the same number although the live bounds are zeroed in between. A free column has no bound to go
// to and takes 0.
double PresolveFixVariable::FixedValue() const {
    if (key == TvoBndFr) return 0.0;
    return atLower ? lo : up;
}

// Moves the column to its fixed value and substitutes it out: the value goes into the objective
// constant and the row sides, and the column stays behind as fixed at 0 with cost 0. With cost 3
// and value 2 the constant gains 6. The originals are saved first because Postsolve has no other
// source for them. oldKey, oldLo and oldUp describe the column as the activity sums still hold it,
// which may differ from its present key and bounds, so the caller passes them separately.
void PresolveFixVariable::Presolve(int col_, PresolveStats& stats, PresolveWorkWrapper& work,
                                   bool updateRowCounts, bool updateActivities, char oldKey, double oldLo,
                                   double oldUp, bool atLower_, bool viaApi_, bool skipLogics) {
    TVO_TRY {
        RowColData& vars = *work.varsData_;
        const char k = vars.GetKeys()[col_];
        if (k != TvoBndFr && (atLower_ ? !HasLoBound(k) : !HasUpBound(k))) TVO_THROW(TvoRetPosBug);
        col = col_;
        atLower = atLower_;
        viaApi = viaApi_;
        key = k;
        obj = vars.GetObj()[col];
        lo = vars.GetLos()[col];
        up = vars.GetUps()[col];

        if (key != TvoBndFx) {
            // The statistics need the old key, so they are moved before the key is overwritten. A
            // column that was not yet fixed still counts in its rows, hence the row counts must
            // drop whatever the caller asked for.
            work.UpdateBoundStatsVar(col, key, TvoBndFx, stats, false, 0, 0);
            vars.SetKeyI(col, TvoBndFx);
            updateRowCounts = true;
        }
        work.UpdateCountVar(col, 0, stats);
        vars.SetLoI(col, 0.0);
        vars.SetUpI(col, 0.0);
        const double v = FixedValue();
        work.presolve_->NoteDebugFixing(col, v);
        *work.objConst_ += obj * v;
        vars.SetObjI(col, 0.0);
        const double c = obj;
        const int j = col;
        work.ForEachSol([c, j](Sol<double>& s) { s.ModifyRc()[j] -= c; });

        RowColData& cons = *work.consData_;
        const int pass = *work.pass_;
        PresolveVecReader reader(work.tools_, 0);
        ForEachEntry(*work.matrix_, col, viaApi, reader, [&](int i, double a) {
            // A free row has no side to shift, and its entries are not counted off here. Its
            // activity in the solutions still changes, which is why that update stands outside
            // this test.
            if (cons.GetKeys()[i] != TvoBndFr) {
                const char rk = cons.GetKeys()[i];
                work.consStamp_[i] = pass;
                // Shifting the sides keeps the row equivalent for the remaining columns: with
                // lower side 10, entry 4 and value 2, the others must now reach 10 - 8 = 2.
                if (HasLoBound(rk)) cons.SetLoI(i, cons.GetLos()[i] - v * a);
                if (HasUpBound(rk)) cons.SetUpI(i, cons.GetUps()[i] - v * a);
                // The row's activity moves by v * a: what a logic store knows of its values (the
                // implications on it above all, carried into a restart's presolve) goes.
                if (v * a != 0) DropScaledFromLogics(*work.presolve_, i, true, true);
                if (updateRowCounts) work.UpdateCountCon(i, work.consCount_[i] - 1, stats, false);
                --*work.remNz_;
                // Takes the column's terms out with the bounds they were entered with. Using the
                // new zero bounds here would leave the old contribution in the sums.
                if (updateActivities)
                    MoveActivityTerms(work.actMin_[i], work.actMax_[i], work.actMinInf_[i],
                                      work.actMaxInf_[i], a, oldKey, oldLo, oldUp, -1);
            }
            // Subtracts what this solution's own value of the column contributed, which need not
            // be v. It therefore has to run before Xx[j] is cleared below.
            work.ForEachSol([i, j, a](Sol<double>& s) { s.ModifyXs()[i] -= s.GetXx()[j] * a; });
        });
        --*work.remVars_;
        work.ForEachSol([this, j, &work](Sol<double>& s) {
            s.ModifyKx()[j] = TvoStaFx;
            s.ModifyXx()[j] = 0.0;
            PresolveSol(s, work);
        });
        if (!skipLogics && oldKey != TvoBndFx)
            work.presolve_->PermanentFixInLogics(*work.numCons_ + col, vars.GetTypes()[col] == TvoVarTypeBin,
                                                 v);
    }
    TVO_CATCH
}

void PresolveFixVariable::PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work) {
    (void)work;
    TouchSol(sol);
}

// Reverses Presolve from the saved fields, then completes each solution: row activities get the
// column's share back, and its reduced cost is computed afresh from the row duals, so those must
// already be in place.
void PresolveFixVariable::Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) {
    TVO_TRY {
        (void)stats;
        const double v = FixedValue();
        RowColData& vars = *post.vars_;
        vars.SetKeyI(col, key);
        vars.SetLoI(col, lo);
        vars.SetUpI(col, up);
        vars.SetObjI(col, obj);
        *post.objConst_ -= obj * v;

        RowColData& cons = *post.cons_;
        PresolveVecReader reader(post.tools_, 0);
        // Entries once, then every solution over them; nothing below changes the matrix.
        const int* rows;
        const double* coefs;
        const int len = EntryArrays(*post.matrix_, col, viaApi, reader, rows, coefs);
        for (int t = 0; t < len; ++t) {
            const int i = rows[t];
            const double a = coefs[t];
            const char rk = cons.GetKeys()[i];
            // The present row key decides which sides move back. When a forcing row is undone,
            // that row is still free at this point and is passed over;
            // PresolveForcingRow::Postsolve writes its sides afterwards from its own copy.
            if (HasLoBound(rk)) cons.SetLoI(i, cons.GetLos()[i] + v * a);
            if (HasUpBound(rk)) cons.SetUpI(i, cons.GetUps()[i] + v * a);
        }
        const double tolPrim = post.tolPrim_;
        post.ForEachSol([&](Sol<double>& s) {
            double* xs = s.ModifyXs();
            const double* y = s.GetDualCons();
            double dot = 0.0;
            for (int t = 0; t < len; ++t) {
                xs[rows[t]] += v * coefs[t];
                dot += y[rows[t]] * coefs[t];
            }
            // The dual values give the reduced cost directly: with cost 3 and a single entry 4 in
            // a row of dual 0.5, it is 3 - 2 = 1.
            const double rc = obj - dot;
            s.ModifyRc()[col] = rc;
            s.ModifyXx()[col] = v;
            // When a range is narrower than the tolerance, both ends are the same point for
            // practical purposes, so the sign of the reduced cost picks the end where it is dual
            // feasible: nonnegative at the lower, negative at the upper. A wider range must report
            // the bound whose value was really used.
            char status;
            if (key == TvoBndFx)
                status = TvoStaFx;
            else if (key == TvoBndFr)
                status = TvoStaSb;
            else if (key == TvoBndRa && up - lo < tolPrim)
                status = rc >= 0 ? TvoStaLo : TvoStaUp;
            else
                status = atLower ? TvoStaLo : TvoStaUp;
            s.ModifyKx()[col] = status;
        });
    }
    TVO_CATCH
}

// Expects a row whose key the caller has already made free; the key is neither set nor checked
// here. The row's cost c on its activity is spread over its columns as c * a, after which the row
// can leave the counts without changing the objective's dependence on them.
void PresolveFreeRow::Presolve(int row_, PresolveStats& stats, PresolveWorkWrapper& work, bool viaApi_,
                               bool updateColCounts) {
    TVO_TRY {
        if (row_ < 0 || row_ >= *work.numCons_) TVO_THROW(TvoRetPosBug);
        row = row_;
        viaApi = viaApi_;
        RowColData& cons = *work.consData_;
        cost = cons.GetObj()[row];
        cons.SetObjI(row, 0.0);
        work.UpdateCountCon(row, 0, stats, false);

        RowColData& vars = *work.varsData_;
        const int i = row;
        const double c = cost;
        PresolveVecReader reader(work.tools_, 1);
        ForEachEntry(*work.matrixT_, row, viaApi, reader, [&](int j, double a) {
            // Where PresolveFixVariable fixed the column, it has already taken the entry off the
            // nonzero count, so counting it here would take it off twice. Just the row's dual term
            // leaves the reduced cost.
            if (vars.GetKeys()[j] == TvoBndFx) {
                work.ForEachSol([i, j, a](Sol<double>& s) { s.ModifyRc()[j] += s.GetDualCons()[i] * a; });
                return;
            }
            if (updateColCounts) work.UpdateCountVar(j, work.varsCount_[j] - 1, stats);
            --*work.remNz_;
            // With row cost 2 and entry 3, a column cost of 1 becomes 7. The reduced cost below
            // gains the same c * a, plus the dual term that vanishes with the row.
            if (c != 0.0) vars.SetObjI(j, vars.GetObj()[j] + c * a);
            work.ForEachSol(
                [i, j, a, c](Sol<double>& s) { s.ModifyRc()[j] += (c + s.GetDualCons()[i]) * a; });
        });
        --*work.remCons_;
        work.ForEachSol([this, &work](Sol<double>& s) { PresolveSol(s, work); });
    }
    TVO_CATCH
}

// Must follow the entry loop of Presolve, which still reads this row's dual to correct the reduced
// costs.
void PresolveFreeRow::PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work) {
    (void)work;
    sol.ModifyDualCons()[row] = 0.0;
    sol.ModifyY()[row] = 0.0;
    sol.ModifyKs()[row] = TvoStaSb;
}

// Gives the row its cost back and makes it basic at its computed activity. The row's key and sides
// are not saved in this action, so whoever freed the row restores them.
void PresolveFreeRow::Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) {
    TVO_TRY {
        (void)stats;
        post.cons_->SetObjI(row, cost);
        RowColData& vars = *post.vars_;
        PresolveVecReader reader(post.tools_, 1);
        // Nothing below changes the matrix.
        const int* cols;
        const double* coefs;
        const int len = EntryArrays(*post.matrixT_, row, viaApi, reader, cols, coefs);
        if (cost != 0.0)
            for (int t = 0; t < len; ++t) {
                const int j = cols[t];
                // Same test as in Presolve, so cost is taken back exactly where it was added. This
                // relies on the column keys being as they were then, which undoing in reverse
                // order provides.
                if (vars.GetKeys()[j] != TvoBndFx) vars.SetObjI(j, vars.GetObj()[j] - coefs[t] * cost);
            }
        post.ForEachSol([&](Sol<double>& s) {
            const double* x = s.GetXx();
            double act = 0.0;
            // A column fixed before the row was removed still stands at 0 here; its own Postsolve
            // later adds its v * a to this activity.
            for (int t = 0; t < len; ++t) act += coefs[t] * x[cols[t]];
            s.ModifyXs()[row] = act;
            s.ModifyKs()[row] = TvoStaBa;
            // The dual -cost cancels the cost just taken off the columns: the cost falls by c * a
            // and the dual term falls by the same amount, so no reduced cost needs changing.
            s.ModifyDualCons()[row] = -cost;
            s.ModifyY()[row] = 0.0;
        });
    }
    TVO_CATCH
}

// Does nothing without a callback or a logic store. Rows go in under their own number, while
// PresolveFixVariable passes columns offset by the number of rows.
void InternPresolve::DelFromLogics(int row) {
    TVO_TRY {
        if (logicsDelVar_ != nullptr && GetLogics() != nullptr)
            logicsDelVar_(*this, row, cons_->GetTypes()[row] == TvoVarTypeBin);
    }
    TVO_CATCH
}

void InternPresolve::PresolveDoFreeCons(int n, const int* rows, PresolveWorkWrapper& work,
                                        bool updateColCounts) {
    TVO_TRY {
        for (int k = 0; k < n; ++k) {
            if (!IsUndecided()) return;
            const int r = rows[k];
            // Removal leaves the key free, so this test does not stop a second visit; the list
            // must name a row once.
            if (cons_->GetKeys()[r] != TvoBndFr) continue;
            // The action belongs to this loop until PushAction. If the removal throws, it is
            // handed back in the handler and never reaches the stack, so postsolve does not meet a
            // half-recorded step.
            PresolveFreeRow* action = TakeAction<PresolveFreeRow>();
            try {
                action->Presolve(r, stats_, work, false, updateColCounts);
                DelFromLogics(r);
            } catch (...) {
                FreeStackItem(action);
                throw;
            }
            PushAction(action);
        }
    }
    TVO_CATCH
}

}  // namespace tvo
