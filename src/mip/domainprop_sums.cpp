// Domain propagation: full and per-item computation of activities, objective figures, row dual
// bounds and column dual sums.
#include <cmath>

#include "matrix/matrix.h"
#include "mip/domainpropagation.h"
#include "tools/helpernum.h"

namespace tvo {

namespace {

// Computes from scratch the row activities, the objective's range and gcd, the bounds on row duals
// and the dual sums of the columns. Each sum is split into a finite part and a count of infinite
// terms, so that one open bound does not spoil the rest. The primal figures are built either for
// all rows in one pass over the columns or for a single row from its own entries. On the dual side
// the row bounds must be set first, because the column sums read them through DualTerm.
bool HasLo(char key) {
    return key == TvoBndLo || key == TvoBndRa || key == TvoBndFx;
}
bool HasUp(char key) {
    return key == TvoBndUp || key == TvoBndRa || key == TvoBndFx;
}
bool IsIntType(char t) {
    return t == TvoVarTypeInt || t == TvoVarTypeBin || t == TvoVarTypeSemiInt;
}

// Adds a * x_j over the bounds of x_j to a minimum and a maximum side, counting missing bounds.
void AddActivity(double a, char key, double lo, double up, double& minFin, int& minInf, double& maxFin,
                 int& maxInf) {
    // A missing bound raises the counter and leaves the finite part alone, so a side's sum is a
    // real bound only while its counter is 0.
    if (a > 0) {
        if (HasLo(key))
            minFin += a * lo;
        else
            ++minInf;
        if (HasUp(key))
            maxFin += a * up;
        else
            ++maxInf;
    } else if (a < 0) {
        // A negative coefficient swaps the bounds: for a = -2 and x in [1, 3] the minimum takes -2
        // * 3 = -6 and the maximum -2 * 1 = -2.
        if (HasUp(key))
            minFin += a * up;
        else
            ++minInf;
        if (HasLo(key))
            maxFin += a * lo;
        else
            ++maxInf;
    }
}

// Folds one integral coefficient into a gcd: 0 means none yet.
double FoldGcd(double g, double a) {
    return g == 0 ? RoundHalfAway(std::fabs(a)) : Gcd(g, a);
}

}  // namespace

void DomainPropagation::AddRowEntry(int i, int j, double a) {
    if (a == 0) return;
    AddRowCounts(i, vars_.GetTypes()[j], a);
    AddActivity(a, vars_.GetKeys()[j], vars_.GetLos()[j], vars_.GetUps()[j], minActFin_[i], minActInf_[i],
                maxActFin_[i], maxActInf_[i]);
}

void DomainPropagation::CheckImpliedIntCand(int i) {
    // Only a filter: DoImpliedIntegers still tests the right side and the quotients. Two-entry
    // rows may have both coefficients fractional, since only ratios matter there: 0.5 y + 1.5 x =
    // 3 with x integer gives 1.5 / 0.5 = 3 and 3 / 0.5 = 6, so y is integer. In longer rows the
    // one fractional coefficient allowed has to be the continuous column's.
    const int len = rowLen_[i];
    if (cons_.GetKeys()[i] == TvoBndFx && len >= 2 && len == intCnt_[i] + 1 &&
        nonIntCoefCnt_[i] <= (len == 2 ? 2 : 1))
        impliedIntRows_.AddIfAbsent(i);
}

void DomainPropagation::CalcPrimalSums() {
    const int m = numCons_;
    minActFin_.assign(m, 0.0);
    maxActFin_.assign(m, 0.0);
    fixedAct_.assign(m, 0.0);
    rowGcd_.assign(m, 0.0);
    minActInf_.assign(m, 0);
    maxActInf_.assign(m, 0);
    nonUnitCnt_.assign(m, 0);
    intCnt_.assign(m, 0);
    binCnt_.assign(m, 0);
    nonIntCoefCnt_.assign(m, 0);
    impliedIntRows_.Clear();
    objSupport_.Clear();
    objConstFixed_ = objConst_;
    objGcd_ = 0;
    objScale_ = 0;
    objGcdTreeOk_ = false;
    numIntObj_ = 0;
    numIntegralObj_ = 0;

    const char* keys = vars_.GetKeys();
    const char* types = vars_.GetTypes();
    const double* c = vars_.GetObj();
    const double* lo = vars_.GetLos();
    for (int j = 0; j < numVars_; ++j) {
        const int* idx = colMatrix_->GetVecIdx(j);
        const double* val = colMatrix_->GetVecVal(j);
        // A fixed column leaves the activities only once it has no active entries; its share then
        // goes to the constants, over the full column length because colLen_ is 0 here.
        if (keys[j] == TvoBndFx && colLen_[j] == 0) {
            objConstFixed_ += c[j] * lo[j];
            const int full = colMatrix_->GetVecLen(j);
            for (int p = 0; p < full; ++p) fixedAct_[idx[p]] += val[p] * lo[j];
            continue;
        }
        if (c[j] != 0) {
            objSupport_.AddIdx(j);
            if (IsIntType(types[j])) {
                ++numIntObj_;
                if (IsIntegral(c[j], tolIntCoef_)) {
                    objGcd_ = FoldGcd(objGcd_, c[j]);
                    ++numIntegralObj_;
                }
            }
        }
        // Free rows get no activity or counts from this loop, though fixedAct_ above is summed for
        // them too.
        for (int p = 0; p < colLen_[j]; ++p)
            if (cons_.GetKeys()[idx[p]] != TvoBndFr) AddRowEntry(idx[p], j, val[p]);
    }
    // The counts are complete only after the last column, so candidates cannot be picked earlier.
    for (int i = 0; i < m; ++i) CheckImpliedIntCand(i);
    // The gcd holds only if every column of objSupport_ is integer with an integral coefficient:
    // 4x + 6y gives 2, but a continuous z with a nonzero cost resets it to 0.
    if (numIntegralObj_ != objSupport_.size_) objGcd_ = 0;

    objMinFin_ = objMaxFin_ = 0;
    objMinInf_ = objMaxInf_ = 0;
    for (int j = 0; j < numVars_; ++j) {
        if ((keys[j] == TvoBndFx && colLen_[j] == 0) || c[j] == 0) continue;
        AddActivity(c[j], keys[j], lo[j], vars_.GetUps()[j], objMinFin_, objMinInf_, objMaxFin_, objMaxInf_);
    }
}

void DomainPropagation::CalcPrimalI(int i) {
    MarkRowMoved(i);
    minActFin_[i] = maxActFin_[i] = fixedAct_[i] = rowGcd_[i] = 0;
    minActInf_[i] = maxActInf_[i] = 0;
    nonUnitCnt_[i] = intCnt_[i] = binCnt_[i] = nonIntCoefCnt_[i] = 0;
    impliedIntRows_.RemoveIdx(i);
    // The walk covers the whole row, not just its active part, since the entries of fixed columns
    // are needed for fixedAct_.
    const int full = rowMatrix_->GetVecLen(i);
    const int* idx = rowMatrix_->GetVecIdx(i);
    const double* val = rowMatrix_->GetVecVal(i);
    work_ += full;
    for (int p = 0; p < full; ++p) {
        const int j = idx[p];
        if (vars_.GetKeys()[j] == TvoBndFx)
            fixedAct_[i] += val[p] * vars_.GetLos()[j];
        else
            AddRowEntry(i, j, val[p]);
    }
    CheckImpliedIntCand(i);
}

void DomainPropagation::ReCalcDualConsI(int i) {
    // A source of -1 means that side of the row's dual is open, whatever value is stored beside
    // it. Fixed and ranged rows keep both sides open here, while a free row has its dual pinned to
    // -e.
    dualLoSrc_[i] = dualUpSrc_[i] = -1;
    dualLo_[i] = dualUp_[i] = 0;
    const double e = cons_.GetObj() != nullptr ? cons_.GetObj()[i] : 0.0;
    switch (cons_.GetKeys()[i]) {
        case TvoBndFr:
            dualLoSrc_[i] = dualUpSrc_[i] = i;
            dualLo_[i] = dualUp_[i] = -e;
            break;
        case TvoBndLo:
            dualLoSrc_[i] = i;
            dualLo_[i] = -e;
            break;
        case TvoBndUp:
            dualUpSrc_[i] = i;
            dualUp_[i] = -e;
            break;
        default:
            break;
    }
}

void DomainPropagation::CalcDualSums(bool save) {
    dualLo_.assign(numCons_, 0.0);
    dualUp_.assign(numCons_, 0.0);
    dualLoSrc_.assign(numCons_, -1);
    dualUpSrc_.assign(numCons_, -1);
    dualActLoFin_.assign(numVars_, 0.0);
    dualActUpFin_.assign(numVars_, 0.0);
    dualActLoInf_.resize(numVars_);
    dualActUpInf_.resize(numVars_);
    for (int i = 0; i < numCons_; ++i) ReCalcDualConsI(i);
    for (int j = 0; j < numVars_; ++j) {
        // Saving has to come before the reset below, and a fixed column never reaches CalcDualI.
        if (save) SaveDualOf(j);
        dualActLoFin_[j] = dualActUpFin_[j] = 0;
        dualActLoInf_[j] = dualActUpInf_[j] = 0;
        if (vars_.GetKeys()[j] == TvoBndFx)
            dualChgCols_.RemoveIdx(j);
        else
            CalcDualI(j, save);
    }
}

[[gnu::always_inline]] inline bool DomainPropagation::DualTerm(int i, int j, double a, bool minSide,
                                                               double& term) const {
    // The lower row dual bound serves the minimum for a > 0 and the maximum for a < 0.
    const bool useLo = (a > 0) == minSide;
    const int src = useLo ? dualLoSrc_[i] : dualUpSrc_[i];
    // A bound that came from column j itself counts as missing in j's own sum, which would
    // otherwise rest on its own conclusion. On false, term is left unset and the caller counts an
    // infinity.
    if (src == -1 || src == numCons_ + j) return false;
    term = a * (useLo ? dualLo_[i] : dualUp_[i]);
    return true;
}

void DomainPropagation::CalcDualI(int j, bool save) {
    if (save) SaveDualOf(j);
    dualActLoFin_[j] = dualActUpFin_[j] = 0;
    dualActLoInf_[j] = dualActUpInf_[j] = 0;
    // The column is listed first and dropped again as soon as both of its sums have an infinite
    // term. Each branch below tests the opposite counter, having just raised its own.
    dualChgCols_.AddIfAbsent(j);
    const int len = colLen_[j];
    const int* idx = colMatrix_->GetVecIdx(j);
    const double* val = colMatrix_->GetVecVal(j);
    work_ += len;
    for (int p = 0; p < len; ++p) {
        const double a = val[p];
        if (!(std::fabs(a) > tolCoef_)) continue;
        double term = 0;
        if (DualTerm(idx[p], j, a, true, term)) {
            dualActLoFin_[j] += term;
        } else {
            ++dualActLoInf_[j];
            if (dualActUpInf_[j] != 0) dualChgCols_.RemoveIdx(j);
        }
        if (DualTerm(idx[p], j, a, false, term)) {
            dualActUpFin_[j] += term;
        } else {
            ++dualActUpInf_[j];
            if (dualActLoInf_[j] != 0) dualChgCols_.RemoveIdx(j);
        }
    }
}

void DomainPropagation::CalcLocksVarsI(int j, int& upLocks, int& downLocks) const {
    upLocks = 0;
    downLocks = 0;
    const int* idx = colMatrix_->GetVecIdx(j);
    const double* val = colMatrix_->GetVecVal(j);
    const char* keys = cons_.GetKeys();
    for (int p = 0; p < colLen_[j]; ++p) {
        const int i = idx[p];
        const double a = val[p];
        if (!(std::fabs(a) > tolCoef_)) continue;
        // A side locks only if the activity can pass it, with the fixed part added back: a row
        // with upper side 10, maximum 7 and fixed part 2 reaches 9 and locks nothing.
        const bool upBlocks = HasUp(keys[i]) && (maxActInf_[i] != 0 ||
                                                 maxActFin_[i] + fixedAct_[i] > cons_.GetUps()[i] + tolPrim_);
        const bool loBlocks = HasLo(keys[i]) && (minActInf_[i] != 0 ||
                                                 minActFin_[i] + fixedAct_[i] < cons_.GetLos()[i] - tolPrim_);
        // Raising the column moves a row with a > 0 towards its upper side and one with a < 0
        // towards its lower side, so the locks trade places.
        if (a > 0) {
            upLocks += upBlocks;
            downLocks += loBlocks;
        } else {
            upLocks += loBlocks;
            downLocks += upBlocks;
        }
    }
}

}  // namespace tvo
