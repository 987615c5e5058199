// Implied free and implied bound rows: a row side that the activity bounds show can never be
// violated is dropped, and a row left without a finite side is removed.
#include <algorithm>
#include <cmath>

#include "presolve/internpresolve.h"
#include "presolve/postsolveworkwrapper.h"
#include "presolve/presolvenested.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"

namespace tvo {

namespace {

// Shared by both row reductions, for the working solution and for each stored one. The results are
// dropped, so no entry changes here.
void TouchSolKeysAndValues(Sol<double>& sol) {
    sol.ModifyKs();
    sol.ModifyKx();
    sol.ModifyXs();
    sol.ModifyXx();
}

}  // namespace

// Returns 0 if nothing was done, 2 if the row was freed and removed, -1 if its lower side was
// dropped and 1 if its upper side was. A side counts as implied only if its activity sum has no
// infinite terms, as the sum alone would then be no bound. For x + y >= 0 with both columns in [1,
// 4], the smallest activity is 2, so the lower side can never be violated. useLower and useUpper
// limit which sides may be used.
int InternPresolve::CheckImpliedFreeConstraint(int row, long double* minAct, long double* maxAct, int* minInf,
                                               int* maxInf, PresolveWorkWrapper& work, PresolveStats& stats,
                                               bool /*unused*/, bool useLower, bool useUpper,
                                               bool freeTwoSided, bool allowBndRow) {
    TVO_TRY {
        const RowColData& cons = *work.consData_;
        const char k = cons.GetKeys()[row];
        if (work.consCount_[row] <= 0 || k == TvoBndFr) return 0;
        const double lo = cons.GetLos()[row];
        const double up = cons.GetUps()[row];
        // The margins are formed in double, the comparison is made in long double. In a MIP a miss
        // of the working row can grow by the row's factor back to the problem as given.
        const double loTol = work.ImpliedAllowance(isMip_, lo);
        const double upTol = work.ImpliedAllowance(isMip_, up);
        const double loMargin = lo - loTol;
        const double upMargin = upTol + up;
        const bool loImplied = HasLoBound(k) && minInf[row] == 0 && minAct[row] >= loMargin;
        const bool upImplied = HasUpBound(k) && maxInf[row] == 0 && maxAct[row] <= upMargin;
        const bool useLo = loImplied && useLower;
        const bool useUp = upImplied && useUpper;
        if (!useLo && !useUp) return 0;

        bool freeRow = false;
        bool dropLower = false;
        if (k == TvoBndLo || k == TvoBndUp) {
            // A one-sided row has no other side to keep, so losing its side makes it free.
            freeRow = true;
        } else if (useLo && useUp) {
            // Both sides are implied, but without freeTwoSided one must stay. The side of smaller
            // absolute value goes, the lower one on a tie: [-2, 5] loses -2, while [-8, 3] loses
            // 3.
            if (freeTwoSided)
                freeRow = true;
            else
                dropLower = std::fabs(up) >= std::fabs(lo);
        } else {
            // Just one side is usable here, so useLo alone tells which.
            dropLower = useLo;
        }

        if (freeRow) {
            // Freeing a row does not depend on allowBndRow; that flag governs only the dropping of
            // a single side.
            RunAndPush<PresolveImpliedFreeRow>(
                *this, [&](PresolveImpliedFreeRow& a) { a.Presolve(row, stats, work, true); });
            return 2;
        }
        if (!allowBndRow) return 0;
        RunAndPush<PresolveImpliedBndRow>(
            *this, [&](PresolveImpliedBndRow& a) { a.Presolve(row, dropLower, stats, work, true); });
        return dropLower ? -1 : 1;
    }
    TVO_CATCH
}

// Saves the key and bounds, marks the row free and then runs PresolveFreeRow on it as a nested
// action. The save must come first because the key is overwritten, and the key must be free before
// the nested action takes the row out.
void PresolveImpliedFreeRow::Presolve(int row_, PresolveStats& stats, PresolveWorkWrapper& work,
                                      bool /*unused*/) {
    TVO_TRY {
        Sol<double>& s = *work.sol_;
        TouchSolKeysAndValues(s);
        s.ModifyDualCons();
        s.ModifyY();
        s.ModifyRc();
        RowColData& cons = *work.consData_;
        row = row_;
        rowKey = cons.GetKeys()[row];
        rowLo = cons.GetLos()[row];
        rowUp = cons.GetUps()[row];
        work.UpdateBoundStatsCon(row, rowKey, TvoBndFr, stats, false, 0, 0);
        cons.SetKeyI(row, TvoBndFr);
        RunAndPush<PresolveFreeRow>(*work.presolve_,
                                    [&](PresolveFreeRow& a) { a.Presolve(row, stats, work, false, true); });
        work.ForEachSol([this, &work](Sol<double>& sol) { PresolveSol(sol, work); });
        work.presolve_->CountAction(ActImpliedFreeRow);
    }
    TVO_CATCH
}

// Leaves the entries as they are; the row's status is set again in Postsolve.
void PresolveImpliedFreeRow::PresolveSol(Sol<double>& sol, PresolveWorkWrapper& /*work*/) {
    TouchSolKeysAndValues(sol);
}

// Undoes the nested removal before anything else, so that the row is back when its key and bounds
// are restored. Its sides were shown to be redundant, so the row returns as basic in each
// solution.
void PresolveImpliedFreeRow::Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) {
    TVO_TRY {
        UndoNested(ActFreeRow, stats, post);
        RowColData& cons = *post.cons_;
        cons.SetKeyI(row, rowKey);
        cons.SetLoI(row, rowLo);
        cons.SetUpI(row, rowUp);
        const int r = row;
        post.ForEachSol([r](Sol<double>& sol) { sol.ModifyKs()[r] = TvoStaBa; });
    }
    TVO_CATCH
}

// Replaces the key by one that keeps only the other side: a range row that loses its lower side
// becomes TvoBndUp. The dropped side's number stays in the bound arrays, so readers must go by the
// key. A row without another side would become TvoBndFr.
void PresolveImpliedBndRow::Presolve(int row_, bool dropLower, PresolveStats& stats,
                                     PresolveWorkWrapper& work, bool /*unused*/) {
    TVO_TRY {
        TouchSolKeysAndValues(*work.sol_);
        RowColData& cons = *work.consData_;
        row = row_;
        rowKey = cons.GetKeys()[row];
        rowLo = cons.GetLos()[row];
        rowUp = cons.GetUps()[row];
        char newKey;
        if (dropLower)
            newKey = HasUpBound(rowKey) ? TvoBndUp : TvoBndFr;
        else
            newKey = HasLoBound(rowKey) ? TvoBndLo : TvoBndFr;
        work.UpdateBoundStatsCon(row, rowKey, newKey, stats, false, 0, 0);
        cons.SetKeyI(row, newKey);
        work.ForEachSol([this, &work](Sol<double>& sol) { PresolveSol(sol, work); });
        work.presolve_->CountAction(ActImpliedBndRow);
    }
    TVO_CATCH
}

// Alters no status: the side that remains keeps its meaning under the new key.
void PresolveImpliedBndRow::PresolveSol(Sol<double>& sol, PresolveWorkWrapper& /*work*/) {
    TouchSolKeysAndValues(sol);
}

// Restores the key and bounds. Statuses need work only for a former equality: a range row at its
// remaining side is at that same side of the restored row, but an equality shown as TvoStaUp must
// read TvoStaFx again.
void PresolveImpliedBndRow::Postsolve(PresolveStats& /*stats*/, PostsolveWorkWrapper& post) {
    TVO_TRY {
        RowColData& cons = *post.cons_;
        cons.SetKeyI(row, rowKey);
        cons.SetLoI(row, rowLo);
        cons.SetUpI(row, rowUp);
        if (rowKey != TvoBndFx) return;
        // An equality that lost a side is at its one value unless it is basic.
        const int r = row;
        post.ForEachSol([r](Sol<double>& sol) {
            if (sol.GetKs()[r] != TvoStaBa) sol.ModifyKs()[r] = TvoStaFx;
        });
    }
    TVO_CATCH
}

}  // namespace tvo
