// Forcing rows: a row whose activity bounds meet one of its sides can only hold with every column
// at the bound that makes the activity extreme, so the columns are fixed there and the row goes.
// The same test proves rows infeasible and, for a MIP, tightens row bounds to the activity.
#include <algorithm>
#include <cmath>

#include "matrix/matrix.h"
#include "presolve/internpresolve.h"
#include "presolve/postsolveworkwrapper.h"
#include "presolve/presolvenested.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"

namespace tvo {

namespace {

// The driver's number of the forcing and implied free row pass.
constexpr int kForcingRowsPass = 58;

// With the start basis kept, a forcing row may go only with exactly one basic item: the row
// itself with no basic column, or one basic column of a nonbasic row (fixed along). Any other
// pattern would leave the reduced problem with a basis of the wrong size, or leave a basic column
// free of the row that forces it.
bool ForcingKeepsBasis(int row, PresolveWorkWrapper& work) {
    if (!work.presolve_->warmStartFull_) return true;
    const Sol<double>& sol = *work.sol_;
    const RowColData& vars = *work.varsData_;
    const Matrix& at = *work.matrixT_;
    const int len = at.GetVecLen(row);
    const int* idx = at.GetVecIdx(row);
    int held = 0;
    for (int t = 0; t < len; ++t) {
        const int j = idx[t];
        if (vars.GetKeys()[j] != TvoBndFx && work.varsCount_[j] > 0 && sol.GetKx()[j] == TvoStaBa) ++held;
    }
    const bool rowBasic = sol.GetKs()[row] == TvoStaBa;
    return rowBasic ? held == 0 : held == 1;
}

// A row that forces only within the tolerance, its extreme activity passing the side by
// slack > 0, leaves column j room slack/|a_j| short of the bound it is fixed at (its whole range
// when narrower; none for an integer column with less than a unit of room). The fixing may move
// the column by that room, and each other row of the column feels the move times its own entry:
// beyond the tolerance where that row holds larger entries than the forcing row, a feasible
// program would come out infeasible. True when no other row is moved beyond the tolerance.
bool ForcingMovesWithinTol(int row, double slack, double tol, PresolveWorkWrapper& work) {
    if (!(slack > 0.0)) return true;
    const RowColData& vars = *work.varsData_;
    const RowColData& cons = *work.consData_;
    const Matrix& byRow = *work.matrixT_;
    const Matrix& byCol = *work.matrix_;
    const int len = byRow.GetVecLen(row);
    const int* idx = byRow.GetVecIdx(row);
    const double* val = byRow.GetVecVal(row);
    auto untouched = [&](int t) {
        const int j = idx[t];
        return vars.GetKeys()[j] == TvoBndFx || work.varsCount_[j] <= 0 || val[t] == 0.0;
    };
    auto otherRow = [&](int i) {
        return i != row && cons.GetKeys()[i] != TvoBndFr && work.consCount_[i] > 0;
    };
    SmartPtrPool<double> moveBuf(work.tools_, 0, __FILE__, __LINE__);
    double* move = moveBuf.GetPtr();
    for (int t = 0; t < len; ++t) {
        if (untouched(t)) continue;
        const int j = idx[t];
        for (int q = 0; q < byCol.GetVecLen(j); ++q) move[byCol.GetVecIdx(j)[q]] = 0.0;
    }
    for (int t = 0; t < len; ++t) {
        if (untouched(t)) continue;
        const int j = idx[t];
        const char key = vars.GetKeys()[j];
        double room = slack / std::fabs(val[t]);
        if (HasLoBound(key) && HasUpBound(key)) room = std::min(room, vars.GetUps()[j] - vars.GetLos()[j]);
        if (IsIntegerType(vars.GetTypes()[j]) && room < 1.0) continue;
        const int* rows = byCol.GetVecIdx(j);
        const double* coefs = byCol.GetVecVal(j);
        for (int q = 0; q < byCol.GetVecLen(j); ++q) {
            const int i = rows[q];
            if (!otherRow(i)) continue;
            move[i] += room * std::fabs(coefs[q]);
            if (move[i] > tol) return false;
        }
    }
    return true;
}

}  // namespace

void InternPresolve::ImpliedFreeAndForcingRows(long double* rowMin, long double* rowMax, int* minInf,
                                               int* maxInf, PresolveWorkWrapper& work, PresolveStats& stats,
                                               bool isMip, bool isImpliedFree, bool isForcing) {
    TVO_TRY {
        Sol<double>& s = *work.sol_;
        s.ModifyKs();
        s.ModifyXs();
        s.ModifyKx();
        s.ModifyXx();
        // Both tests need a row with entries and a finite activity bound; the others are skipped
        // here without the calls, which would return at once.
        const int* count = work.consCount_;
        auto finiteSide = [&](int i) { return count[i] > 0 && (minInf[i] == 0 || maxInf[i] == 0); };
        if (isForcing)
            for (int i = 0; i < numCons_ && IsUndecided(); ++i)
                if (finiteSide(i))
                    CheckForcingConstraint(i, rowMin, rowMax, minInf, maxInf, isMip, work, stats);
        if (isImpliedFree) {
            const RowColData& cons = *work.consData_;
            for (int i = 0; i < numCons_ && IsUndecided(); ++i) {
                if (!finiteSide(i) || cons.GetKeys()[i] == TvoBndFr) continue;
                if (warmStartFull_ && work.sol_->GetKs()[i] != TvoStaBa) continue;
                CheckImpliedFreeConstraint(i, rowMin, rowMax, minInf, maxInf, work, stats, isMip, true, true,
                                           true, !isMip);
            }
        }
        CountAction(kForcingRowsPass);
    }
    TVO_CATCH
}

bool InternPresolve::CheckForcingConstraint(int row, long double* rowMin, long double* rowMax, int* minInf,
                                            int* maxInf, bool tightenRows, PresolveWorkWrapper& work,
                                            PresolveStats& stats) {
    TVO_TRY {
        if (work.consCount_[row] <= 0) return false;
        const RowColData& cons = *work.consData_;
        const char k = cons.GetKeys()[row];
        const double L = cons.GetLos()[row];
        const double U = cons.GetUps()[row];
        const double tol = work.tolPrim_;
        const long double fMin = rowMin[row];
        const long double fMax = rowMax[row];
        const int nMin = minInf[row];
        const int nMax = maxInf[row];
        auto infeasible = [this]() {
            status_ = isMip_ ? TvoSolStatIntInf : TvoSolStatPrimInf;
            return false;
        };

        bool forceLower = false;
        bool forceUpper = false;
        if (HasLoBound(k) && nMax == 0 && fMax <= L + tol) {
            if (fMax < L - tol) return infeasible();
            forceLower = true;
        }
        if (HasUpBound(k) && nMin == 0 && fMin >= U - tol) {
            if (fMin > U + tol) return infeasible();
            forceUpper = true;
        }
        if (forceLower && !ForcingMovesWithinTol(row, static_cast<double>(fMax - L), tol, work))
            forceLower = false;
        if (forceUpper && !ForcingMovesWithinTol(row, static_cast<double>(U - fMin), tol, work))
            forceUpper = false;
        if ((forceLower || forceUpper) && !ForcingKeepsBasis(row, work)) return false;
        if (forceLower || forceUpper) {
            RunAndPush<PresolveForcingRow>(
                *this, [&](PresolveForcingRow& a) { a.Presolve(row, forceLower, stats, work, true); });
            return true;
        }
        if (!tightenRows || k == TvoBndFr || k == TvoBndFx) return false;

        // Row bounds the activity can never leave, for the MIP.
        char newKey = k;
        double newLo = L;
        double newUp = U;
        bool loChanged = false;
        bool upChanged = false;
        if (k == TvoBndLo || k == TvoBndRa) {
            if (nMin == 0 && fMin > L + tol) {
                if (k == TvoBndRa && fMin > U + tol) return infeasible();
                newLo = static_cast<double>(fMin);
                loChanged = true;
            }
        } else if (std::fabs(fMin) < 1e10L && nMin == 0) {
            newLo = static_cast<double>(fMin);
            loChanged = true;
        }
        if (k == TvoBndUp || k == TvoBndRa) {
            if (nMax == 0 && fMax < U - tol) {
                if (k == TvoBndRa && fMax < L - tol) return infeasible();
                newUp = static_cast<double>(fMax);
                upChanged = true;
            }
        } else if (std::fabs(fMax) < 1e10L && nMax == 0) {
            newUp = static_cast<double>(fMax);
            upChanged = true;
        }
        // A new range narrower than the tolerance becomes an equality at its lower end. When that
        // end is the smallest activity, the equality holds every column at the bound that makes
        // it: a forcing row, allowed only where one would be (when only this side moved, the test
        // above has just refused it). Otherwise the lower side stays as it was.
        const bool narrow = (HasUpBound(k) || upChanged) && std::fabs(newUp - newLo) < tol;
        if (loChanged && narrow && !ForcingMovesWithinTol(row, newUp - newLo, tol, work)) {
            newLo = L;
            loChanged = false;
        }
        if (loChanged && newKey == TvoBndUp) newKey = TvoBndRa;
        if (upChanged && newKey == TvoBndLo) newKey = TvoBndRa;
        if (!loChanged && !upChanged) return false;
        if (newKey == TvoBndRa && std::fabs(newUp - newLo) < tol) {
            newKey = TvoBndFx;
            newUp = newLo;
        }
        if (newKey == k && (!HasLoBound(newKey) || newLo <= L + tol) &&
            (!HasUpBound(newKey) || newUp >= U - tol))
            return false;
        RunAndPush<PresolveTightBounds>(*this, [&](PresolveTightBounds& a) {
            a.Presolve(row, newKey, newLo, newUp, true, stats_, work, false);
        });
        return true;
    }
    TVO_CATCH
}

void PresolveForcingRow::Presolve(int row_, bool atLower_, PresolveStats& stats, PresolveWorkWrapper& work,
                                  bool updateSums) {
    TVO_TRY {
        InternPresolve& p = *work.presolve_;
        RowColData& cons = *work.consData_;
        RowColData& vars = *work.varsData_;
        row = row_;
        atLower = atLower_;
        rowKey = cons.GetKeys()[row];
        rowLo = cons.GetLos()[row];
        rowUp = cons.GetUps()[row];
        numFixed = 0;
        freeRowPushed = false;
        const bool keepBasis = p.warmStartFull_;

        auto fix = [&](int j, double a) {
            const char key = vars.GetKeys()[j];
            // The bound that makes the row's activity extreme on the forcing side. A stored zero
            // entry does not matter: it takes a bound the column has.
            bool atLo = atLower ? a < 0.0 : a > 0.0;
            if (a == 0.0) atLo = HasLoBound(key) || key == TvoBndFr;
            const double lo = vars.GetLos()[j];
            const double up = vars.GetUps()[j];
            RunAndPush<PresolveFixVariable>(p, [&](PresolveFixVariable& f) {
                f.Presolve(j, stats, work, true, updateSums, key, lo, up, atLo, false, false);
            });
            ++numFixed;
        };

        // The entries are copied first: each fixing leaves the row-wise matrix as it is, but the
        // walk must not depend on that.
        const Matrix& at = *work.matrixT_;
        const int len = at.GetVecLen(row);
        SmartPtrPool<int> idx(work.tools_, 1, __FILE__, __LINE__);
        SmartPtrPool<double> val(work.tools_, 1, __FILE__, __LINE__);
        for (int t = 0; t < len; ++t) {
            idx.GetPtr()[t] = at.GetVecIdx(row)[t];
            val.GetPtr()[t] = at.GetVecVal(row)[t];
        }
        int held = 0;
        int heldCol = -1;
        double heldCoef = 0.0;
        for (int t = 0; t < len; ++t) {
            const int j = idx.GetPtr()[t];
            if (vars.GetKeys()[j] == TvoBndFx || work.varsCount_[j] <= 0) continue;
            if (keepBasis && work.sol_->GetKx()[j] == TvoStaBa) {
                ++held;
                heldCol = j;
                heldCoef = val.GetPtr()[t];
                continue;
            }
            fix(j, val.GetPtr()[t]);
        }

        // A held column is free to leave its forced bound once the row is gone, so the row stays
        // while one is held: unless the row is nonbasic and holds one basic column, which then goes
        // with it (one basic item for one row).
        const bool rowBasic = work.sol_->GetKs()[row] == TvoStaBa;
        bool removeRow = true;
        if (keepBasis && !rowBasic && held == 1)
            fix(heldCol, heldCoef);
        else if (held > 0)
            removeRow = false;
        if (removeRow) {
            work.UpdateBoundStatsCon(row, rowKey, TvoBndFr, stats, false, 0, 0);
            cons.SetKeyI(row, TvoBndFr);
            freeRowPushed = true;
            RunAndPush<PresolveFreeRow>(
                p, [&](PresolveFreeRow& a) { a.Presolve(row, stats, work, false, true); });
        }
        work.ForEachSol([this, &work](Sol<double>& sol) { PresolveSol(sol, work); });
        p.CountAction(ActForcingRow);
    }
    TVO_CATCH
}

void PresolveForcingRow::PresolveSol(Sol<double>& sol, PresolveWorkWrapper& /*work*/) {
    sol.ModifyKs();
    sol.ModifyXs();
    sol.ModifyXx();
    sol.ModifyKx();
}

void PresolveForcingRow::Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) {
    TVO_TRY {
        if (freeRowPushed) UndoNested(ActFreeRow, stats, post);
        SmartPtrPool<MarkArray> marks(post.tools_, 1, __FILE__, __LINE__);
        MarkArray& fixed = *marks.GetPtr();
        for (int k = 0; k < numFixed; ++k) {
            PresolveAction& top = NestedTop(ActFixVariable, post);
            fixed.marks_[static_cast<PresolveFixVariable&>(top).col] = fixed.marker_;
            UndoNested(ActFixVariable, stats, post);
        }
        RowColData& cons = *post.cons_;
        cons.SetKeyI(row, rowKey);
        cons.SetLoI(row, rowLo);
        cons.SetUpI(row, rowUp);
        const Matrix& at = *post.matrixT_;
        const int len = at.GetVecLen(row);
        const int* idx = at.GetVecIdx(row);
        const double* val = at.GetVecVal(row);
        post.ForEachSol([&](Sol<double>& sol) { PostsolveSol(sol, len, idx, val, fixed, stats, post); });
        fixed.IncMarker(1);
    }
    TVO_CATCH
}

void PresolveForcingRow::PostsolveSol(Sol<double>& sol, int count, const int* idx, const double* val,
                                      MarkArray& fixedCols, PresolveStats& /*stats*/,
                                      PostsolveWorkWrapper& post) {
    const int m = *post.numCons_;
    const int r = row;
    char* ks = sol.ModifyKs();
    char* kx = sol.ModifyKx();
    double* xs = sol.ModifyXs();
    double* dcon = sol.ModifyDualCons();
    double* y = sol.ModifyY();
    double* rc = sol.ModifyRc();

    // The fixed column whose reduced cost is most wrong for its bound, per unit of its entry.
    int cand = -1;
    double d = 0.0;
    for (int t = 0; t < count; ++t) {
        const int j = idx[t];
        if (!fixedCols.IsMarked(j)) continue;
        const bool wrong = (kx[j] == TvoStaLo && rc[j] < 0.0) || (kx[j] == TvoStaUp && rc[j] > 0.0);
        if (!wrong) continue;
        const double ratio = std::fabs(rc[j] / val[t]);
        if (cand < 0 || ratio > d) {
            cand = m + j;
            d = ratio;
        }
    }
    if (rowKey == TvoBndFx) {
        if (cand < 0) {
            cand = r;
        } else {
            ks[r] = TvoStaFx;
            xs[r] = rowLo;
        }
    } else if (atLower) {
        ks[r] = TvoStaLo;
        xs[r] = rowLo;
        if (y[r] < 0.0 && (cand < 0 || std::fabs(y[r]) > d)) {
            cand = r;
            d = std::fabs(y[r]);
        }
    } else {
        ks[r] = TvoStaUp;
        xs[r] = rowUp;
        if (y[r] > 0.0 && (cand < 0 || std::fabs(y[r]) > d)) {
            cand = r;
            d = std::fabs(y[r]);
        }
    }
    const double delta = atLower ? d : -d;
    if (cand == r || cand < 0) {
        ks[r] = TvoStaBa;
        xs[r] = atLower ? rowLo : rowUp;
    } else {
        kx[cand - m] = TvoStaBa;
    }
    if (delta != 0.0) {
        for (int t = 0; t < count; ++t) rc[idx[t]] -= val[t] * delta;
        dcon[r] += delta;
        y[r] += delta;
    }
}

}  // namespace tvo
