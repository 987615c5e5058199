// Singleton rows: the row's bounds divided by its entry become bounds of the column, the row is
// freed; postsolve gives back the row's dual and status and the column's reduced cost.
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

namespace {

// The row's first entry whose column is not fixed and whose magnitude exceeds tolZero; 33 when
// there is none.
void UsableEntry(const PresolveWorkWrapper& work, int row, int* col, double* coef) {
    // The row's count may be one while several entries are stored, since entries of fixed columns
    // can remain; the scan looks for the one that still matters.
    const Matrix& rows = *work.matrixT_;
    const char* keys = work.varsData_->GetKeys();
    const int len = rows.GetVecLen(row);
    const int* idx = rows.GetVecIdx(row);
    const double* val = rows.GetVecVal(row);
    for (int t = 0; t < len; ++t)
        if (keys[idx[t]] != TvoBndFx && std::fabs(val[t]) > work.tolZero_) {
            *col = idx[t];
            *coef = val[t];
            return;
        }
    TVO_THROW(TvoRetPosBug);
}

// The bounds a row [rowLo, rowUp] under rowKey implies on a column through entry a.
struct ImpliedSide {
    bool hasLo = false;
    bool hasUp = false;
    double lo = 0;
    double up = 0;
};
// Divides the row's sides by the entry and swaps them when it is negative. For -6 <= -2x <= 4 the
// lower side gives x <= 3 and the upper side x >= -2.
ImpliedSide Implied(char rowKey, double rowLo, double rowUp, double a, double tolZero) {
    ImpliedSide s;
    if (a > tolZero) {
        if (HasLoBound(rowKey)) s.hasLo = true, s.lo = rowLo / a;
        if (HasUpBound(rowKey)) s.hasUp = true, s.up = rowUp / a;
    } else if (a < -tolZero) {
        if (HasLoBound(rowKey)) s.hasUp = true, s.up = rowLo / a;
        if (HasUpBound(rowKey)) s.hasLo = true, s.lo = rowUp / a;
    } else {
        // Dividing by an entry this small would give meaningless bounds. UsableEntry has already
        // filtered such entries, so reaching this is an internal error.
        TVO_THROW(TvoRetPosBug);
    }
    return s;
}

// The column's new bounds and which of them are new or tightened.
struct NewBounds {
    // For each side at most one flag is set: New when the column had no such bound, Tight when it
    // had a weaker one. Apply fills lo, up and key, which have no defaults.
    double lo, up;
    bool loNew = false, loTight = false, upNew = false, upTight = false;
    char key;
};
// Intersects the implied side with the column's bounds without testing whether they cross;
// Presolve does that. A column with lower bound 0 and no upper one, given [-2, 3], keeps 0, gets 3
// as a new upper bound and becomes a range.
NewBounds Apply(const ImpliedSide& s, char colKey, double colLo, double colUp) {
    NewBounds b;
    b.lo = colLo;
    b.up = colUp;
    if (s.hasLo) {
        // The comparison is strict, so an implied bound equal to the present one sets no flag and
        // later causes no write.
        if (!HasLoBound(colKey))
            b.lo = s.lo, b.loNew = true;
        else if (s.lo > b.lo)
            b.lo = s.lo, b.loTight = true;
    }
    if (s.hasUp) {
        if (!HasUpBound(colKey))
            b.up = s.up, b.upNew = true;
        else if (s.up < b.up)
            b.up = s.up, b.upTight = true;
    }
    char k = colKey;
    // Only a new bound changes the key. The two steps chain: a free column given both sides goes
    // to a lower bound here and to a range in the next step.
    if (b.loNew) {
        if (k == TvoBndUp) k = TvoBndRa;
        if (k == TvoBndFr) k = TvoBndLo;
    }
    if (b.upNew) {
        if (k == TvoBndLo) k = TvoBndRa;
        if (k == TvoBndFr) k = TvoBndUp;
    }
    b.key = k;
    return b;
}

}  // namespace

// Works through the rows in passes. Freeing a row or fixing a column can create further
// singletons, which gather on singletonCons_ and form the next pass; rows is overwritten with
// them, so it must have room for that list. It ends when a pass leaves the list empty or the
// problem is decided.
void InternPresolve::PresolveDoRowSingletons(int count, int* rows, PresolveWorkWrapper& work,
                                             bool updateSums) {
    TVO_TRY {
        bool kept = false;
        while (count > 0) {
            for (int k = 0; k < count; ++k) {
                if (!IsUndecided()) break;
                const int r = rows[k];
                if (r < 0 || r >= numCons_) TVO_THROW(TvoRetPosBug);
                // Earlier reductions can leave outdated entries on the list: the row may have lost
                // its last entry or been freed.
                if (work.consCount_[r] != 1 || cons_->GetKeys()[r] == TvoBndFr) continue;
                // A trial run with a starting point: the new bounds are computed from the present
                // data, but nothing is changed yet.
                if (warmStartFull_ || warmStartDual_) {
                    int col = -1;
                    double coef = 0;
                    UsableEntry(work, r, &col, &coef);
                    const char colKey = vars_->GetKeys()[col];
                    const NewBounds b = Apply(
                        Implied(cons_->GetKeys()[r], cons_->GetLos()[r], cons_->GetUps()[r], coef, tolZero_),
                        colKey, vars_->GetLos()[col], vars_->GetUps()[col]);
                    // The same closing test that makes PresolveRowSingleton fix the column, here
                    // before integer rounding.
                    const bool fixes = b.key == TvoBndRa && b.up - b.lo < tolBound_;
                    // A freed row has to be basic, so a full starting basis with this row nonbasic
                    // would be upset by removing it. Likewise a column that is basic in the
                    // starting point should not become fixed.
                    if ((warmStartFull_ && sol_->GetKs()[r] != TvoStaBa) ||
                        (warmStartDual_ && fixes && sol_->GetKx()[col] == TvoStaBa)) {
                        // Taken off the list because the next pass would otherwise pick the row up
                        // again without end; kept makes the closing loop put it back.
                        work.singletonCons_.RemoveIdx(r);
                        kept = true;
                        continue;
                    }
                }
                RunAndPush<PresolveRowSingleton>(
                    *this, [&](PresolveRowSingleton& a) { a.Presolve(r, stats_, work, updateSums); });
                if (work.consCount_[r] == 1 && cons_->GetKeys()[r] != TvoBndFr) kept = true;
            }
            // The list is copied before it is cleared, so rows added during the next pass start on
            // an empty list.
            IntVector& list = work.singletonCons_;
            count = list.size_;
            for (int k = 0; k < count; ++k) rows[k] = list.items_[k];
            list.Clear();
            if (!IsUndecided()) return;
        }
        // A row kept for the start point, or left in place, is still a row of count 1: it goes back on
        // the list.
        if (kept)
            for (int i = 0; i < numCons_; ++i)
                if (work.consCount_[i] == 1 && cons_->GetKeys()[i] != TvoBndFr)
                    work.singletonCons_.AddIfAbsent(i);
    }
    TVO_CATCH
}

// Saves the row and column data, turns the row's sides into column bounds, then frees the row, and
// only after that writes the bounds and fixes or converts the column. Postsolve undoes these
// nested steps from the last to the first, guided by the recorded flags.
void PresolveRowSingleton::Presolve(int row_, PresolveStats& stats, PresolveWorkWrapper& work,
                                    bool updateSums) {
    TVO_TRY {
        InternPresolve& p = *work.presolve_;
        RowColData& cons = *work.consData_;
        RowColData& vars = *work.varsData_;
        row = row_;
        Sol<double>& s = *work.sol_;
        s.ModifyKs();
        s.ModifyKx();
        s.ModifyXs();
        s.ModifyXx();
        s.ModifyDualCons();
        s.ModifyY();
        s.ModifyRc();
        if (cons.GetKeys()[row] == TvoBndFr) TVO_THROW(TvoRetPosBug);
        UsableEntry(work, row, &col, &coef);
        rowKey = cons.GetKeys()[row];
        rowLo = cons.GetLos()[row];
        rowUp = cons.GetUps()[row];
        rowObj = cons.GetObj()[row];
        colKey = vars.GetKeys()[col];
        colLo = vars.GetLos()[col];
        colUp = vars.GetUps()[col];

        ImpliedSide side = Implied(rowKey, rowLo, rowUp, coef, work.tolZero_);
        if (IsIntegerType(vars.GetTypes()[col])) {
            // Rounds inwards to whole values, with slack for the error of the division. From 2x <=
            // 7 comes 3.5 and so x <= 3; a computed 2.9999999 with slack 1e-6 still gives 3
            // instead of losing that value.
            if (side.hasLo) side.lo = std::ceil(side.lo - work.IntegerRoundingSlack(coef));
            if (side.hasUp) side.up = std::floor(side.up + work.IntegerRoundingSlack(coef));
        }
        const NewBounds b = Apply(side, colKey, colLo, colUp);
        const bool loFinite = HasLoBound(colKey) || b.loNew;
        const bool upFinite = HasUpBound(colKey) || b.upNew;
        if (loFinite && upFinite && b.lo > work.tolPrim_ + b.up) {
            // The bounds cross by more than the tolerance. The return comes before the row is
            // freed or the column changed, so no nested action has been recorded.
            p.PresolveDoInfeasibleBoundsSingletonVar(row, col, loFinite, upFinite, b.lo, b.up, coef);
            return;
        }

        work.UpdateBoundStatsCon(row, rowKey, TvoBndFr, stats, false, 0, 0);
        cons.SetKeyI(row, TvoBndFr);
        RunAndPush<PresolveFreeRow>(p,
                                    [&](PresolveFreeRow& f) { f.Presolve(row, stats, work, false, true); });
        freeRowRecorded = true;

        if (b.loNew || b.upNew) {
            // The count of bound types needs the old key beside the new one, so it is updated
            // before the key is set.
            work.UpdateBoundStatsVar(col, colKey, b.key, stats, false, 0, 0);
            vars.SetKeyI(col, b.key);
        }
        if (b.loNew || b.loTight) vars.SetLoI(col, b.lo);
        if (b.upNew || b.upTight) vars.SetUpI(col, b.up);

        const char key = vars.GetKeys()[col];
        const double lo = vars.GetLos()[col];
        const double up = vars.GetUps()[col];
        const bool rowLo = b.loNew || b.loTight, rowUp = b.upNew || b.upTight;
        if (key == TvoBndRa && up - lo < work.tolBound_ && (rowLo || rowUp)) {
            // A range the row closes to within the tolerance is fixed at the bound the row gave
            // it, which the row's data state exactly; the column's other bound may come from an
            // earlier tightening that carried slack, and fixing there moves the column's other rows
            // off the solution they admit (later singletons of small entries magnify that into
            // crossing bounds and a feasible program called infeasible). A range that was already
            // that narrow when the row came, both of its bounds carrying slack, is not the row's
            // to fix: either end may be the wrong one, and a row left empty by the fixing then
            // holds the other end's slack, times its entry, against its sides.
            const bool atLower = rowLo != rowUp ? rowLo : b.upNew;
            // The nested action receives the column's bounds from before this row, not the
            // tightened ones. For a column in [1, 4] and a row 2x <= 2 only the upper bound
            // changed, so atLower is false and the column is fixed at 1.
            RunAndPush<PresolveFixVariable>(p, [&](PresolveFixVariable& f) {
                f.Presolve(col, stats, work, true, updateSums, colKey, colLo, colUp, atLower, false, false);
            });
            fixRecorded = true;
        } else {
            const char type = vars.GetTypes()[col];
            // An integer column whose range has shrunk to [0, 1] is converted to binary.
            if ((type == TvoVarTypeInt || type == TvoVarTypeSemiInt) &&
                (key == TvoBndRa || key == TvoBndFx) && std::fabs(lo) < 1e-6 && std::fabs(up - 1.0) < 1e-6) {
                RunAndPush<PresolveConvert2Bin>(
                    p, [&](PresolveConvert2Bin& c) { c.Presolve(col, stats, work, true); });
                convertRecorded = true;
            }
            // The activity sums of the column's other rows used its old bounds, so they get both
            // old and new ones. In the branch above, the fixing action is handed updateSums and
            // takes care of this itself.
            if (updateSums && (b.loNew || b.loTight || b.upNew || b.upTight))
                p.UpdatePrimalImpliedSums(col, colKey, key, work, 0, colLo, colUp, vars.GetLos()[col],
                                          vars.GetUps()[col], nullptr, nullptr);
        }
        work.ForEachSol([this, &work](Sol<double>& sol) { PresolveSol(sol, work); });
        p.CountAction(ActRowSingleton);
    }
    TVO_CATCH
}

void PresolveRowSingleton::PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work) {
    (void)work;
    sol.ModifyKs();
    sol.ModifyKx();
    sol.ModifyXs();
    sol.ModifyXx();
}

// Undoes the column's nested action first, since it was recorded after the free row. It then
// compares the reduced bounds with the saved ones to learn which sides the row supplied; this has
// to happen before the saved bounds are written back. PostsolveSol uses these flags to move
// statuses from column to row.
void PresolveRowSingleton::Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) {
    TVO_TRY {
        RowColData& vars = *post.vars_;
        RowColData& cons = *post.cons_;
        if (vars.GetKeys()[col] == TvoBndFx && fixRecorded) UndoNested(ActFixVariable, stats, post);
        if (convertRecorded) UndoNested(ActConvert2Bin, stats, post);
        const char k = vars.GetKeys()[col];
        const double lo = vars.GetLos()[col];
        const double up = vars.GetUps()[col];
        const double tol = post.tolPrim_;
        const bool loNew = HasLoBound(k) && !HasLoBound(colKey);
        const bool loTight = HasLoBound(k) && HasLoBound(colKey) && colLo + tol < lo;
        const bool upNew = HasUpBound(k) && !HasUpBound(colKey);
        const bool upTight = HasUpBound(k) && HasUpBound(colKey) && up < colUp - tol;
        vars.SetKeyI(col, colKey);
        vars.SetLoI(col, colLo);
        vars.SetUpI(col, colUp);
        if (freeRowRecorded) {
            // The nested action is undone first, so the saved key, sides and objective have the
            // last word on the row.
            UndoNested(ActFreeRow, stats, post);
            cons.SetKeyI(row, rowKey);
            cons.SetLoI(row, rowLo);
            cons.SetUpI(row, rowUp);
            cons.SetObjI(row, rowObj);
        }
        post.ForEachSol(
            [&](Sol<double>& s) { PostsolveSol(s, loNew, upNew, loTight, upTight, stats, post); });
    }
    TVO_CATCH
}

// The reduced problem held the column at bounds that partly belonged to the row. Where such a
// bound was active, the column turns basic, the row becomes nonbasic at the matching side and
// takes over the reduced cost.
void PresolveRowSingleton::PostsolveSol(Sol<double>& sol, bool loNew, bool upNew, bool loTightened,
                                        bool upTightened, PresolveStats& stats, PostsolveWorkWrapper& post) {
    (void)stats;
    char* kx = sol.ModifyKx();
    char* ks = sol.ModifyKs();
    const double* x = sol.GetXx();
    const double* xs = sol.GetXs();
    double* y = sol.ModifyDualCons();
    double* ys = sol.ModifyY();
    double* d = sol.ModifyRc();
    const double tolPrim = post.tolPrim_;
    bool statusChanged = false;
    // A fixed column goes back to whichever original bound its value meets. If it meets neither,
    // the row was what held it there, so the column becomes basic.
    if (fixRecorded && colKey != TvoBndFx && kx[col] != TvoStaBa) {
        if (HasLoBound(colKey) && std::fabs(colLo - x[col]) < tolPrim) {
            kx[col] = TvoStaLo;
        } else if (HasUpBound(colKey) && std::fabs(colUp - x[col]) < tolPrim) {
            kx[col] = TvoStaUp;
        } else {
            kx[col] = TvoStaBa;
            statusChanged = true;
        }
    }
    if (!freeRowRecorded) return;
    // The column rested on a bound that came from the row. Its original bound is absent or weaker,
    // so it cannot be nonbasic there.
    if ((loNew || loTightened) && kx[col] == TvoStaLo) kx[col] = TvoStaBa, statusChanged = true;
    if ((upNew || upTightened) && kx[col] == TvoStaUp) kx[col] = TvoStaBa, statusChanged = true;
    if (kx[col] != TvoStaBa) {
        const double r = d[col] - coef * rowObj;
        if ((kx[col] == TvoStaLo && r < -post.tolDual_) || (kx[col] == TvoStaUp && r > post.tolDual_))
            kx[col] = TvoStaBa, statusChanged = true;
    }
    if (statusChanged) {
        // The column has become basic, so the row must leave the basis to keep the number of basic
        // entries right.
        switch (rowKey) {
            case TvoBndFx:
                ks[row] = TvoStaFx;
                break;
            case TvoBndLo:
                ks[row] = TvoStaLo;
                break;
            case TvoBndUp:
                ks[row] = TvoStaUp;
                break;
            case TvoBndRa:
                // A range row takes the nearer side: in [2, 10] with activity 9 the distances are
                // 7 and 1, so it is at its upper side. A tie also goes to the upper side.
                ks[row] = xs[row] - rowLo < rowUp - xs[row] ? TvoStaLo : TvoStaUp;
                break;
            default:
                // Presolve refuses a free row, so a row without sides cannot arrive here.
                TVO_THROW(TvoRetPosBug);
        }
    }
    if (kx[col] == TvoStaBa && statusChanged) {
        // The row's dual takes what makes the column's reduced cost zero, as a basic column
        // requires. With reduced cost 6 and entry 2 the dual grows by 3, and 6 - 2 · 3 = 0.
        const double v = d[col] / coef;
        y[row] += v;
        ys[row] += v;
        d[col] = 0.0;
    }
    if (ks[row] == TvoStaBa) {
        y[row] = -rowObj;
        ys[row] = 0.0;
        d[col] -= coef * y[row];
    }
}

}  // namespace tvo
