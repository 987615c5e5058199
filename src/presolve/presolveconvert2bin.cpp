// Integer columns of two values become binaries shifted by their lower bound.
#include <cmath>

#include "matrix/matrix.h"
#include "presolve/internpresolve.h"
#include "presolve/postsolveworkwrapper.h"
#include "presolve/presolvenested.h"
#include "presolve/presolvescale.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"

namespace tvo {

namespace {

// Driver step number of the conversion scan in the action statistics.
constexpr int kConvert2BinScan = 51;

// The column's entries in non-free rows: f(row, coefficient).
template <class F>
void ForEachLiveEntry(const Matrix& cols, const RowColData& cons, int col, F f) {
    const int len = cols.GetVecLen(col);
    const int* idx = cols.GetVecIdx(col);
    const double* val = cols.GetVecVal(col);
    const char* keys = cons.GetKeys();
    // A free row has no bound to move, and its activity in a stored solution stays unshifted too.
    // Conversion and undo share this filter, so both pass over free rows alike.
    for (int t = 0; t < len; ++t)
        if (keys[idx[t]] != TvoBndFr) f(idx[t], val[t]);
}

// Moves every bound the row's key holds by delta.
void ShiftRowBounds(RowColData& cons, int row, double delta) {
    // With x = x' + lo, a coefficient of 2 and lo = 3, the conversion passes delta = -6 and a row
    // bound of 10 becomes 4; the undo passes +6. A side the key does not hold is left alone,
    // whatever its array stores.
    const char k = cons.GetKeys()[row];
    if (HasLoBound(k)) cons.SetLoI(row, cons.GetLos()[row] + delta);
    if (HasUpBound(k)) cons.SetUpI(row, cons.GetUps()[row] + delta);
}

}  // namespace

// Returns the number of columns converted, which is 0 once the solve status is decided. Each
// conversion gets its own record on the action stack, so every column can be shifted back
// separately.
int InternPresolve::PresolveDoConvert2Bin(PresolveWorkWrapper& work, PresolveStats& stats, bool updateSums) {
    TVO_TRY {
        int converted = 0;
        if (IsUndecided()) {
            for (int j = 0; j < numVars_; ++j) {
                const char type = vars_->GetTypes()[j];
                if (type != TvoVarTypeInt && type != TvoVarTypeSemiInt) continue;
                if (vars_->GetKeys()[j] != TvoBndRa) continue;
                // Bounds [3, 4] give |4 - 1 - 3| = 0 and qualify. The negated comparison also
                // skips a column whose width computes to NaN.
                if (!(std::fabs(vars_->GetUps()[j] - 1.0 - vars_->GetLos()[j]) < tolPrim_)) continue;
                PresolveConvert2Bin* action = TakeAction<PresolveConvert2Bin>();
                try {
                    RunningAction running(*this);
                    action->Presolve(j, stats, work, updateSums);
                } catch (...) {
                    // A record that failed part-way must not reach the stack, where postsolve
                    // would undo it. It is released here, and the push below happens only after
                    // Presolve has returned.
                    FreeStackItem(action);
                    throw;
                }
                PushAction(action);
                ++converted;
            }
        }
        CountAction(kConvert2BinScan);
        return converted;
    }
    TVO_CATCH
}

// Saves the old type, key and bounds before overwriting them, since the shifts below and Postsolve
// work from these saved values. The solutions are converted last, with the same lo as the rows.
void PresolveConvert2Bin::Presolve(int col_, PresolveStats& stats, PresolveWorkWrapper& work,
                                   bool updateSums) {
    TVO_TRY {
        RowColData& vars = *work.varsData_;
        RowColData& cons = *work.consData_;
        InternPresolve& p = *work.presolve_;
        col = col_;
        oldType = vars.GetTypes()[col];
        key = vars.GetKeys()[col];
        lo = vars.GetLos()[col];
        up = vars.GetUps()[col];
        if (key != TvoBndRa || !(std::fabs(up - 1.0 - lo) <= work.tolPrim_)) TVO_THROW(TvoRetPosBug);

        work.UpdateBoundStatsVar(col, TvoBndRa, TvoBndRa, stats, true, oldType, TvoVarTypeBin);
        vars.GetTypesRW()[col] = TvoVarTypeBin;
        vars.SetKeyI(col, TvoBndRa);
        vars.SetLoI(col, 0.0);
        vars.SetUpI(col, 1.0);
        *work.objConst_ += lo * vars.GetObj()[col];

        const int pass = *work.pass_;
        *work.lastColChangePass_ = pass;
        work.varsStamp_[col] = pass;
        ++work.varsChangeCount_[col];
        const bool sums = updateSums && work.sumsKept_;
        ForEachLiveEntry(*work.matrix_, cons, col, [&](int r, double a) {
            // The row is stamped even when lo is 0 and its bounds stay put, because the type of
            // one of its columns has changed.
            work.consStamp_[r] = pass;
            ++work.consChangeCount_[r];
            ShiftRowBounds(cons, r, -a * lo);
            // The row's activity moves by a * lo: what the logic store knows of its values (a
            // variable bound on it above all, carried into a restart's presolve) goes.
            if (a * lo != 0) DropScaledFromLogics(p, r, cons.GetTypes()[r] == TvoVarTypeBin, true);
            // This return ends the work for one entry only; the bound shift above has already been
            // made.
            if (!sums) return;
            // For a positive coefficient the minimum loses a * lo and gains nothing, as the new
            // lower bound is 0, while the maximum swaps a * up for a * 1. Using the saved up
            // removes its old share even when the width is 1 only within tolerance.
            if (a > 0) {
                work.actMin_[r] -= a * lo;
                work.actMax_[r] -= a * up;
                work.actMax_[r] += a;
            } else {
                // A negative coefficient, where the lower bound sets the maximum: with a = -2 on
                // [3, 4], the maximum share goes from -6 to 0 and the minimum share from -8 to -2.
                work.actMax_[r] -= a * lo;
                work.actMin_[r] -= a * up;
                work.actMin_[r] += a;
            }
        });
        work.ForEachSol([this, &work](Sol<double>& s) { PresolveSol(s, work); });
        if (oldType != TvoVarTypeBin && p.logicsDelVar_ != nullptr && p.GetLogics() != nullptr)
            p.logicsDelVar_(p, *work.numCons_ + col, true);
        p.CountAction(ActConvert2Bin);
    }
    TVO_CATCH
}

void PresolveConvert2Bin::PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work) {
    sol.ModifyKs();
    double* xs = sol.ModifyXs();
    double* xx = sol.ModifyXx();
    sol.ModifyKx();
    // A value of 4 with lo = 3 becomes 1, and a row with coefficient 2 loses 6 of activity, the
    // same amount its bounds lost.
    xx[col] -= lo;
    ForEachLiveEntry(*work.matrix_, *work.consData_, col, [&](int r, double a) { xs[r] -= a * lo; });
}

// Reverses Presolve from the saved fields. The objective coefficient was never changed by the
// conversion, so subtracting lo times it takes back the constant.
void PresolveConvert2Bin::Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) {
    (void)stats;
    TVO_TRY {
        RowColData& vars = *post.vars_;
        InternPresolve& p = *post.presolve_;
        vars.GetTypesRW()[col] = oldType;
        vars.SetKeyI(col, key);
        vars.SetLoI(col, lo);
        vars.SetUpI(col, up);
        *post.objConst_ -= lo * vars.GetObj()[col];
        ForEachLiveEntry(*post.matrix_, *post.cons_, col, [&](int r, double a) {
            ShiftRowBounds(*post.cons_, r, a * lo);
            if (a * lo != 0) DropScaledFromLogics(p, r, post.cons_->GetTypes()[r] == TvoVarTypeBin, true);
        });
        if (p.logicsDelVar_ != nullptr && p.GetLogics() != nullptr)
            p.logicsDelVar_(p, *post.numCons_ + col, oldType == TvoVarTypeBin);
        post.ForEachSol([this, &post](Sol<double>& s) { PostsolveSol(s, post); });
    }
    TVO_CATCH
}

void PresolveConvert2Bin::PostsolveSol(Sol<double>& sol, PostsolveWorkWrapper& post) {
    sol.ModifyKs();
    double* xs = sol.ModifyXs();
    double* xx = sol.ModifyXx();
    char* kx = sol.ModifyKx();
    // A shift by a constant changes neither row duals nor reduced costs, so these arrays are
    // requested but no value in them is written.
    sol.ModifyDualCons();
    sol.ModifyY();
    sol.ModifyRc();
    xx[col] += lo;
    // A solution of the binary problem may carry a bound status that its value does not bear out.
    // With lo = 3 and a shifted value of 3.5, TvoStaLo would be wrong, so it becomes TvoStaSb; the
    // next test does the same at the upper bound.
    if (kx[col] == TvoStaLo && xx[col] > lo + post.tolPrim_) kx[col] = TvoStaSb;
    if (kx[col] == TvoStaUp && xx[col] < up - post.tolPrim_) kx[col] = TvoStaSb;
    ForEachLiveEntry(*post.matrix_, *post.cons_, col, [&](int r, double a) { xs[r] += a * lo; });
}

}  // namespace tvo
