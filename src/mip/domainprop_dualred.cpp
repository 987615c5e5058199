// Domain propagation, dual side: row dual bounds derived from column singletons and from columns
// whose reduced cost has a known sign, and the dual step of the propagation rounds (empty
// columns, dual fixing, removal of the derived dual bounds).
#include <algorithm>
#include <cmath>

#include "matrix/matrix.h"
#include "mip/domainpropagation.h"
#include "smartptr/smartptr.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"

namespace tvo {

namespace {

// Bounds the row duals y through columns whose reduced cost c - sum(a*y) must have a known sign,
// then uses the tighter bounds to fix columns. DoDualBoundReduction drives it: TightenDual derives
// the bounds, DoColEmpty and DoDualFixing alternate until nothing changes or the work limit is
// reached, and TakeBackDerivedDualBounds removes the derived bounds again. The source arrays tie
// the steps together: -1 means no bound, an index below numCons_ a row, a larger one the column
// that implied it. A column whose two infinity counts are both -1 is retired from dual reasoning.
constexpr int kRowPool = 0;
constexpr int kColPool = 1;

bool IsContinuousType(char type) {
    return type == TvoVarTypeCont || type == TvoVarTypeSemiCont;
}

}  // namespace

// A side without a source is infinite and cannot cross. The margin is wide: if tolDual_ were 1e-6,
// a lower bound of 2.0005 over an upper bound of 2 would pass, while 2.002 would count as dual
// infeasible.
bool DomainPropagation::DualBoundsCross(int i) const {
    return dualLoSrc_[i] != -1 && dualUpSrc_[i] != -1 && dualLo_[i] - dualUp_[i] > 1000.0 * tolDual_;
}

// Stores v as a bound on y_i implied by column j if it beats the present one by more than
// tolDual_; an absent bound is beaten by any value. The row is noted in rows so that the bound can
// be taken back later.
bool DomainPropagation::TakeDualBound(int i, int j, double v, bool lower, IntVector& rows) {
    int& src = lower ? dualLoSrc_[i] : dualUpSrc_[i];
    double& cur = lower ? dualLo_[i] : dualUp_[i];
    const bool better = src == -1 || (lower ? v > cur + tolDual_ : v < cur - tolDual_);
    if (!better) return false;
    const int source = numCons_ + j;
    // The column sums are moved before cur and src are overwritten, since the update needs both
    // the old and the new pair to swap one term for the other.
    if (lower)
        UpdateDualBoundsLo(i, cur, v, src, source);
    else
        UpdateDualBoundsUp(i, cur, v, src, source);
    rows.AddIfAbsent(i);
    cur = v;
    src = source;
    return true;
}

// With a single entry a in row i the reduced cost is c - a*y_i. A column bounded only from below
// needs it to be nonnegative, one bounded only from above nonpositive, and dividing by a negative
// a flips the side. For cost 6, a = 2 and only a lower bound, 6 - 2y >= 0 gives y <= 3. Other
// bound types and tiny coefficients yield nothing.
DomainPropRet DomainPropagation::CalcDualBoundsFromSingleton(int col, IntVector& rows) {
    TVO_TRY {
        if (colLen_[col] != 1) TVO_THROW(TvoRetPosBug);
        const int i = colMatrix_->GetVecIdx(col)[0];
        const double a = colMatrix_->GetVecVal(col)[0];
        const char key = vars_.GetKeys()[col];
        const double* obj = vars_.GetObj();
        const double v = (obj != nullptr ? obj[col] : 0.0) / a;
        bool lower;
        if (a > tolCoef_ && key == TvoBndLo)
            lower = false;
        else if (a > tolCoef_ && key == TvoBndUp)
            lower = true;
        else if (a < -tolCoef_ && key == TvoBndLo)
            lower = true;
        else if (a < -tolCoef_ && key == TvoBndUp)
            lower = false;
        else
            return DomainPropRetNone;
        if (!TakeDualBound(i, col, v, lower, rows)) return DomainPropRetNone;
        return DualBoundsCross(i) ? DomainPropRetDualInfeasible : DomainPropRetReduced;
    }
    TVO_CATCH
    return DomainPropRetNone;
}

// Solves the sign condition of column col for one y_i at a time, with the other rows at their
// extreme terms. Take only a lower bound on the column, c = 10, coefficients 2 and 3, y1 >= 1 and
// y2 >= 0: the minimum activity is 2, so y2 <= (10 - 2)/3 and y1 <= (10 - 0)/2 = 5. A free column
// uses both sides, because its reduced cost must be 0.
DomainPropRet DomainPropagation::ImproveDualBoundFromRCJ(int col, IntVector& rows) {
    TVO_TRY {
        const int len = colLen_[col];
        if (len <= 1) return DomainPropRetNone;
        double sMin = dualActLoFin_[col], sMax = dualActUpFin_[col];
        int kMin = dualActLoInf_[col], kMax = dualActUpInf_[col];
        const char key = vars_.GetKeys()[col];
        const bool lowOk = (key == TvoBndLo || key == TvoBndFr) && (kMin == 0 || kMin == 1);
        const bool upOk = (key == TvoBndUp || key == TvoBndFr) && (kMax == 0 || kMax == 1);
        if (!lowOk && !upOk) return DomainPropRetNone;
        const double* obj = vars_.GetObj();
        const double c = obj != nullptr ? obj[col] : 0.0;
        work_ += len;
        DomainPropRet result = DomainPropRetNone;
        const int* idx = colMatrix_->GetVecIdx(col);
        const double* val = colMatrix_->GetVecVal(col);
        // Folds a new bound of y_i into the working copy of the side it feeds, when enabled.
        auto fold = [&](double a, double oldBound, bool oldInfinite, double newBound, bool minSide) {
            // Working copies are needed because UpdateDualBounds counts a bound whose source is
            // this very column as infinite in the column's own sums. The stored sums therefore do
            // not show what has just been derived here, while later rows of the loop should profit
            // from it.
            if (minSide ? !lowOk : !upOk) return;
            double& s = minSide ? sMin : sMax;
            int& k = minSide ? kMin : kMax;
            // A formerly infinite term was never part of the finite sum, so it is added whole and
            // the count drops; a finite one only shifts by the difference.
            if (oldInfinite) {
                --k;
                s += a * newBound;
            } else {
                s += a * (newBound - oldBound);
            }
        };
        for (int p = 0; p < len; ++p) {
            const int i = idx[p];
            const double a = val[p];
            if (!(std::fabs(a) > tolCoef_)) continue;
            for (int side = 0; side < 2; ++side) {
                const bool maxSide = side == 0;
                if (maxSide ? !upOk : !lowOk) continue;
                const int cnt = maxSide ? kMax : kMin;
                const double s = maxSide ? sMax : sMin;
                if (cnt != 0 && cnt != 1) continue;
                // The term of row i: the maximum uses yup for a > 0, the minimum yup for a < 0.
                const bool usesUp = (a > 0) == maxSide;
                const bool infinite = (usesUp ? dualUpSrc_[i] : dualLoSrc_[i]) == -1;
                const double y = usesUp ? dualUp_[i] : dualLo_[i];
                double rest;
                // If row i holds the only infinite term, the finite sum already is the rest. If
                // the infinite term belongs to another row, nothing can be said about y_i.
                if (cnt == 1 && infinite)
                    rest = s;
                else if (cnt == 0)
                    rest = s - a * y;
                else
                    continue;
                const double v = (c - rest) / a;
                // Upper side: a > 0 gives a lower bound; lower side: a < 0 gives a lower bound.
                const bool lower = maxSide ? a > 0 : a < 0;
                const bool oldInf = (lower ? dualLoSrc_[i] : dualUpSrc_[i]) == -1;
                const double old = lower ? dualLo_[i] : dualUp_[i];
                // The same test as in TakeDualBound, so the working sums and the stored bound move
                // together.
                const bool better = oldInf || (lower ? v > old + tolDual_ : v < old - tolDual_);
                if (!better) continue;
                // A new lower bound enters the minimum for a > 0, the maximum for a < 0; an upper the
                // reverse.
                fold(a, old, oldInf, v, lower == (a > 0));
                TakeDualBound(i, col, v, lower, rows);
                result = DomainPropRetReduced;
                if (DualBoundsCross(i)) return DomainPropRetDualInfeasible;
            }
        }
        if (result == DomainPropRetReduced) FinishDualColumn(col);
        return result;
    }
    TVO_CATCH
    return DomainPropRetNone;
}

// Retires a column that has supplied a dual bound, so that it is not judged by its own conclusion:
// with cost 6 and coefficient 2, the derived y <= 3 gives 6 - 2*3 = 0, which would look like
// grounds for fixing. UpdateDualBounds, DoDualFixing and later rounds of TightenDual all pass over
// it.
void DomainPropagation::FinishDualColumn(int j) {
    if (dualActLoInf_[j] == -1 && dualActUpInf_[j] == -1) return;
    SaveDualOf(j);
    dualActLoInf_[j] = -1;
    dualActUpInf_[j] = -1;
}

DomainPropRet DomainPropagation::TightenDual(IntVector& rows) {
    TVO_TRY {
        if (!dualFromSingletons_) return DomainPropRetNone;
        DomainPropRet result = DomainPropRetNone;
        const char* types = vars_.GetTypes();
        {
            SmartPtrPool<int> copy(tools_, kColPool, __FILE__, __LINE__);
            int count = 0;
            for (int t = 0; t < singletonCols_.size_; ++t) {
                const int j = singletonCols_.items_[t];
                // Integer columns are left out, since an integer optimum need not obey the reduced
                // cost signs that hold for continuous ones.
                if (IsContinuousType(types[j])) copy.GetPtr()[count++] = j;
            }
            work_ += count;
            for (int t = 0; t < count; ++t) {
                const int j = copy.GetPtr()[t];
                // Checked again on the copied list, because CalcDualBoundsFromSingleton throws for
                // a column that does not have exactly one entry.
                if (colLen_[j] != 1 || vars_.GetKeys()[j] == TvoBndFr) continue;
                const DomainPropRet r = CalcDualBoundsFromSingleton(j, rows);
                if (r == DomainPropRetReduced)
                    result = r;
                else if (r != DomainPropRetNone)
                    return r;
            }
        }
        {
            SmartPtrPool<int> copy(tools_, kRowPool, __FILE__, __LINE__);
            const int count = rows.size_;
            std::copy(rows.items_, rows.items_ + count, copy.GetPtr());
            work_ += count;
            for (int t = 0; t < count; ++t) {
                const int i = copy.GetPtr()[t];
                for (const int src : {dualLoSrc_[i], dualUpSrc_[i]}) {
                    // Skips both an absent bound (-1) and one that comes from a row; only column
                    // sources are retired.
                    if (src < numCons_) continue;
                    FinishDualColumn(src - numCons_);
                    dualChgCols_.RemoveIdx(src - numCons_);
                }
            }
        }
        if (!dualFromRC_) return result;
        for (int round = 0; round < 3; ++round) {
            // Each round works on a fresh copy, as every accepted bound may add columns to
            // dualChgCols_ or remove them.
            SmartPtrPool<int> copy(tools_, kColPool, __FILE__, __LINE__);
            int count = 0;
            for (int t = 0; t < dualChgCols_.size_; ++t) {
                const int j = dualChgCols_.items_[t];
                if (IsContinuousType(types[j])) copy.GetPtr()[count++] = j;
            }
            work_ += count;
            bool reduced = false;
            for (int t = 0; t < count; ++t) {
                const int j = copy.GetPtr()[t];
                const char key = vars_.GetKeys()[j];
                // Fixed and boxed columns may have a reduced cost of either sign and so imply
                // nothing. Columns that gave a bound in an earlier round are retired and stop here
                // too.
                if ((dualActLoInf_[j] == -1 && dualActUpInf_[j] == -1) || key == TvoBndFx || key == TvoBndRa)
                    continue;
                const DomainPropRet r = ImproveDualBoundFromRCJ(j, rows);
                if (r == DomainPropRetReduced) {
                    result = r;
                    reduced = true;
                } else if (r != DomainPropRetNone) {
                    return r;
                }
            }
            if (!reduced) break;
        }
        return result;
    }
    TVO_CATCH
    return DomainPropRetNone;
}

// The caller must pick a side that is finite, because the value is taken from the bound arrays
// without looking at the key.
void DomainPropagation::FixColumnAt(int j, bool atLower) {
    const char key = vars_.GetKeys()[j];
    const double lo = vars_.GetLos()[j], up = vars_.GetUps()[j];
    const double v = atLower ? lo : up;
    UpdatePrimalBounds(numCons_ + j, key, lo, up, TvoBndFx, v, v, true, true);
}

// No row restrains an empty column, so its cost alone decides. Cost -2 on [0, 5] fixes it at 5;
// without a finite upper bound the objective could fall forever, which is reported as dual
// infeasible.
DomainPropRet DomainPropagation::DoColEmpty() {
    DomainPropRet result = DomainPropRetNone;
    SmartPtrPool<int> copy(tools_, kColPool, __FILE__, __LINE__);
    const int count = emptyCols_.size_;
    std::copy(emptyCols_.items_, emptyCols_.items_ + count, copy.GetPtr());
    work_ += count;
    const double* obj = vars_.GetObj();
    for (int t = 0; t < count; ++t) {
        const int j = copy.GetPtr()[t];
        const char key = vars_.GetKeys()[j];
        if (colLen_[j] != 0 || key == TvoBndFx) continue;
        const double c = obj != nullptr ? obj[j] : 0.0;
        BumpStat(DomainPropStatEmptyCols);
        if (c < -tolDual_) {
            if (key == TvoBndLo || key == TvoBndFr) return DomainPropRetDualInfeasible;
            FixColumnAt(j, false);
        } else if (c > tolDual_) {
            if (key == TvoBndUp || key == TvoBndFr) return DomainPropRetDualInfeasible;
            FixColumnAt(j, true);
        } else if (key == TvoBndFr) {
            // At zero cost any feasible value is as good as another: 0 for a free column,
            // otherwise a bound that exists.
            const double lo = vars_.GetLos()[j], up = vars_.GetUps()[j];
            UpdatePrimalBounds(numCons_ + j, key, lo, up, TvoBndFx, 0.0, 0.0, true, true);
        } else {
            FixColumnAt(j, key != TvoBndUp);
        }
        result = DomainPropRetReduced;
    }
    return result;
}

DomainPropRet DomainPropagation::DoDualFixing() {
    DomainPropRet result = DomainPropRetNone;
    SmartPtrPool<int> copy(tools_, kColPool, __FILE__, __LINE__);
    const int count = chgCols_.size_;
    std::copy(chgCols_.items_, chgCols_.items_ + count, copy.GetPtr());
    work_ += count;
    // Cleared before the loop, so columns that get listed during the fixings wait for the next
    // call instead of being lost.
    chgCols_.Clear();
    const double* obj = vars_.GetObj();
    for (int t = 0; t < count; ++t) {
        const int j = copy.GetPtr()[t];
        const char key = vars_.GetKeys()[j];
        if (colLen_[j] <= 0 || key == TvoBndFx || key == TvoBndFr) continue;
        if (dualActLoInf_[j] == -1 && dualActUpInf_[j] == -1) continue;
        const double c = obj != nullptr ? obj[j] : 0.0;
        int fix = 0;  // -1 at the lower bound, +1 at the upper bound
        // Only with no infinite term is the maximum activity real, and cost minus it is then the
        // smallest possible reduced cost. For c = 5, a = 2 and y in [0, 2] that is 5 - 4 = 1, so
        // the column goes to its lower bound.
        if (dualActUpInf_[j] == 0) {
            const double dmin = c - dualActUpFin_[j];
            if (dmin > tolDual_) {
                if (key == TvoBndUp) return DomainPropRetDualInfeasible;
                fix = -1;
            } else if (std::fabs(dmin) < tolDual_ && key == TvoBndLo) {
                fix = -1;
            }
        }
        // The mirror case, tried only if the first gave no fixing: cost minus the minimum activity
        // is the largest possible reduced cost, and a negative one pushes the column to its upper
        // bound.
        if (fix == 0 && dualActLoInf_[j] == 0) {
            const double dmax = c - dualActLoFin_[j];
            if (dmax < -tolDual_) {
                if (key == TvoBndLo) return DomainPropRetDualInfeasible;
                fix = 1;
            } else if (std::fabs(dmax) < tolDual_ && key == TvoBndUp) {
                fix = 1;
            }
        }
        if (fix == 0) continue;
        const char type = vars_.GetTypes()[j];
        FixColumnAt(j, fix < 0);
        BumpStat(DomainPropStatFixedByDual);
        if (fix < 0) {
            BumpStat(DomainPropStatFix);
            if (type == TvoVarTypeBin)
                BumpStat(DomainPropStatFixBin);
            else if (type == TvoVarTypeInt || type == TvoVarTypeSemiInt)
                BumpStat(DomainPropStatFixInteger);
        }
        result = DomainPropRetReduced;
    }
    return result;
}

// Returns each noted row to bounds that do not rest on a column's reduced cost, and carries the
// change into the column sums.
void DomainPropagation::TakeBackDerivedDualBounds(IntVector& rows) {
    SmartPtrPool<int> copy(tools_, kRowPool, __FILE__, __LINE__);
    const int count = rows.size_;
    std::copy(rows.items_, rows.items_ + count, copy.GetPtr());
    for (int t = 0; t < count; ++t) {
        const int i = copy.GetPtr()[t];
        const int lo = dualLoSrc_[i], up = dualUpSrc_[i];
        if (lo < numCons_ && up < numCons_) continue;
        // The source columns come before the two updates below, since UpdateDualBounds ignores a
        // column whose count is still -1. One column behind both sides is handled once.
        if (lo >= numCons_) CalcDualI(lo - numCons_, true);
        if (up >= numCons_ && up != lo) CalcDualI(up - numCons_, true);
        // Saved before the recalculation, because the updates must subtract exactly the terms that
        // the sums contain.
        const double oldLo = dualLo_[i], oldUp = dualUp_[i];
        ReCalcDualConsI(i);
        UpdateDualBoundsLo(i, oldLo, dualLo_[i], lo, dualLoSrc_[i]);
        UpdateDualBoundsUp(i, oldUp, dualUp_[i], up, dualUpSrc_[i]);
    }
}

DomainPropRet DomainPropagation::DoDualBoundReduction(SparseVector<int, false>& keepSides, bool tighten) {
    (void)keepSides;
    TVO_TRY {
        IntVector& rows = dualRows_;
        rows.Clear();
        if (tighten && (dualFromSingletons_ || dualFromRC_)) {
            const DomainPropRet r = TightenDual(rows);
            // Infeasibility found while tightening is passed on through status_, not the return
            // value. It also keeps the loop below from starting.
            if (r != DomainPropRetNone && r != DomainPropRetReduced) status_ = r;
        }
        DomainPropRet result = DomainPropRetNone;
        while (status_ == DomainPropRetNone && work_ < workLimit_) {
            const DomainPropRet e = DoColEmpty();
            if (e == DomainPropRetDualInfeasible) {
                result = e;
                // Leaves the loop rather than the method, so that the derived bounds are still
                // taken back; the same holds for the exit after dual fixing.
                break;
            }
            if (e == DomainPropRetReduced) result = e;
            if (work_ >= workLimit_) break;
            // DoDualFixing looks only at listed columns, so an empty list means that another pass
            // would find nothing.
            if (chgCols_.size_ == 0) break;
            const DomainPropRet f = DoDualFixing();
            if (f == DomainPropRetReduced) result = f;
            if (f == DomainPropRetDualInfeasible) {
                result = f;
                break;
            }
        }
        if (tighten) TakeBackDerivedDualBounds(rows);
        return result;
    }
    TVO_CATCH
    return DomainPropRetNone;
}

}  // namespace tvo
