// Domain propagation: bound, key and type updates of rows and columns, kept incremental, and the
// acceptance test for candidate bounds.
#include <cmath>

#include "matrix/matrix.h"
#include "mip/domainpropagation.h"
#include "mip/logics.h"
#include "tools/assertion.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/helpernum.h"

namespace tvo {

namespace {

bool HasLo(char key) {
    return key == TvoBndLo || key == TvoBndRa || key == TvoBndFx;
}
bool HasUp(char key) {
    return key == TvoBndUp || key == TvoBndRa || key == TvoBndFx;
}
bool IsIntType(char t) {
    return t == TvoVarTypeInt || t == TvoVarTypeBin || t == TvoVarTypeSemiInt;
}
// NaN counts as a change.
bool Differ(double a, double b) {
    return !(a == b);
}

// Moves one bound term of a sum: the old term leaves, the new one enters; a missing side counts
// as one infinite contribution.
void MoveTerm(double coef, bool oldHas, double oldVal, bool newHas, double newVal, double& fin, int& inf) {
    if (oldHas)
        fin -= oldVal * coef;
    else
        --inf;
    if (newHas)
        fin += coef * newVal;
    else
        ++inf;
}

// Appends to an index list the way AddIfAbsent does (an index is listed when its mark is at least
// the stamp; a new one takes the next mark and the next position), with the stamp, next mark and
// length held in registers across a pass instead of read again at every entry. Finish writes the
// next mark and the length back; nothing else may touch the list in between.
class RowListAppender {
public:
    explicit RowListAppender(IntVector& list)
        : list_(list),
          marks_(list.mark_->GetMarks()),
          items_(list.items_),
          stamp_(list.mark_->marker_),
          next_(list.nextmarker_),
          size_(list.size_) {}
    void AddIfAbsent(int i) {
        TVO_DEBUG_ASSERT(i >= 0 && static_cast<unsigned long>(i) < list_.mark_->dim_);
        if (marks_[i] >= stamp_) return;
        marks_[i] = next_++;
        items_[size_++] = i;
    }
    void Finish() {
        list_.nextmarker_ = next_;
        list_.size_ = size_;
    }

private:
    IntVector& list_;
    int* marks_;
    int* items_;
    int stamp_;
    int next_;
    int size_;
};

// The row pass of a column bound move where every moved term is finite before and after: the
// same operations as MoveTerm in the same order, without its tests per entry. kLower and kUpper
// select the moved sides; the lower bound feeds minFin for a > 0, maxFin for a < 0; every listed
// row's quiet entry is cleared. Inline: on short columns the call's set-up costs as much as the
// pass.
template <bool kLower, bool kUpper>
[[gnu::always_inline]] inline void MoveFiniteTerms(int len, const int* idx, const double* val,
                                                   const char* ckeys, IntVector& chgRows, unsigned* quiet,
                                                   double* minFin, double* maxFin, double oldLo, double newLo,
                                                   double oldUp, double newUp) {
    // An empty column lists nothing, and the list of a problem without rows has no marks.
    if (len <= 0) return;
    RowListAppender rows(chgRows);
    for (int p = 0; p < len; ++p) {
        const int r = idx[p];
        if (ckeys[r] == TvoBndFr) continue;
        rows.AddIfAbsent(r);
        quiet[r] = 0;
        const double a = val[p];
        if (a == 0) continue;
        double& loFin = a > 0 ? minFin[r] : maxFin[r];
        double& upFin = a > 0 ? maxFin[r] : minFin[r];
        if (kLower) {
            loFin -= oldLo * a;
            loFin += a * newLo;
        }
        if (kUpper) {
            upFin -= oldUp * a;
            upFin += a * newUp;
        }
    }
    rows.Finish();
}

}  // namespace

// Inline at its two callers: it runs for every row bound move.
[[gnu::always_inline]] inline void DomainPropagation::RefreshRowDual(int i, char newKey, bool updateDual) {
    const double oldLo = dualLo_[i], oldUp = dualUp_[i];
    const int oldLoSrc = dualLoSrc_[i], oldUpSrc = dualUpSrc_[i];
    const double* obj = cons_.GetObj();
    const double e = obj != nullptr ? obj[i] : 0.0;
    dualLo_[i] = dualUp_[i] = 0;
    dualLoSrc_[i] = dualUpSrc_[i] = -1;
    if (newKey == TvoBndLo || newKey == TvoBndFr) {
        dualLo_[i] = -e;
        dualLoSrc_[i] = i;
    }
    if (newKey == TvoBndUp || newKey == TvoBndFr) {
        dualUp_[i] = -e;
        dualUpSrc_[i] = i;
    }
    if (updateDual) {
        UpdateDualBoundsLo(i, oldLo, dualLo_[i], oldLoSrc, dualLoSrc_[i]);
        UpdateDualBoundsUp(i, oldUp, dualUp_[i], oldUpSrc, dualUpSrc_[i]);
    }
    chgRows_.AddIfAbsent(i);
}

// Inline at UpdatePrimalBoundsSlack, its caller for every row bound move.
[[gnu::always_inline]] inline void DomainPropagation::UpdatePrimalBoundsSlackLo(int i, char oldKey,
                                                                                char newKey, double oldBound,
                                                                                double newBound,
                                                                                bool updateDual) {
    (void)oldKey;
    (void)oldBound;
    (void)newBound;
    RefreshRowDual(i, newKey, updateDual);
}

void DomainPropagation::UpdatePrimalBoundsSlackUp(int i, char oldKey, char newKey, double oldBound,
                                                  double newBound, bool updateDual) {
    (void)oldKey;
    (void)oldBound;
    (void)newBound;
    RefreshRowDual(i, newKey, updateDual);
}

void DomainPropagation::UpdatePrimalBoundsSlack(int i, char oldKey, double oldLo, double oldUp, char newKey,
                                                double newLo, double newUp, bool record, bool updateDual) {
    if (debugCheck_ != nullptr) DebugCheckBounds(i, newKey, newLo, newUp);
    MarkRowMoved(i);
    UpdatePrimalBoundsSlackLo(i, oldKey, newKey, oldLo, newLo, updateDual);
    // Both sides refresh the row's dual bounds from newKey alone, so the second refresh finds
    // them set and changes nothing; only a NaN row cost, never equal to itself, makes it act.
    const double* obj = cons_.GetObj();
    if (obj != nullptr && std::isnan(obj[i]))
        UpdatePrimalBoundsSlackUp(i, oldKey, newKey, oldUp, newUp, updateDual);
    if (oldKey == TvoBndFr && newKey != TvoBndFr) UnFreeConsInMatrix(i);
    if (oldKey != TvoBndFr && newKey == TvoBndFr) FreeConsInMatrix(i);
    cons_.SetKeyI(i, newKey);
    cons_.SetLoI(i, newLo);
    cons_.SetUpI(i, newUp);
    if (record) chgCons_.AddIfAbsent(i);
    if (newKey == TvoBndFr) {
        minActFin_[i] = maxActFin_[i] = 0;
        minActInf_[i] = maxActInf_[i] = 0;
        intCnt_[i] = binCnt_[i] = nonUnitCnt_[i] = nonIntCoefCnt_[i] = 0;
        rowGcd_[i] = 0;
        emptyRows_.RemoveIdx(i);
        singletonRows_.RemoveIdx(i);
        impliedIntRows_.RemoveIdx(i);
    }
    if (oldKey == TvoBndFr && newKey != TvoBndFr) CalcPrimalI(i);
}

// Inline in its three callers of this file: each gets the sides it passes as constants, and the
// bound update of every column move saves a call.
[[gnu::always_inline]] inline void DomainPropagation::UpdatePrimalBoundsOrgSides(int j, char oldKey,
                                                                                 char newKey, bool lower,
                                                                                 double oldLo, double newLo,
                                                                                 bool upper, double oldUp,
                                                                                 double newUp) {
    const bool sameKey = oldKey == newKey;
    lower = lower && !(sameKey && !Differ(oldLo, newLo));
    upper = upper && !(sameKey && !Differ(oldUp, newUp));
    if (!lower && !upper) return;
    chgCols_.AddIfAbsent(j);
    if (oldKey == TvoBndFx) oldLo = oldUp = 0;
    if (newKey == TvoBndFx) newLo = newUp = 0;
    const bool oldHasLo = HasLo(oldKey), newHasLo = HasLo(newKey);
    const bool oldHasUp = HasUp(oldKey), newHasUp = HasUp(newKey);
    const int len = oldKey == TvoBndFx ? colMatrix_->GetVecLen(j) : colLen_[j];
    work_ += (lower && upper) ? 2 * len : len;
    const int* idx = colMatrix_->GetVecIdx(j);
    const double* val = colMatrix_->GetVecVal(j);
    const char* ckeys = cons_.GetKeys();
    const bool loFinite = !lower || (oldHasLo && newHasLo);
    const bool upFinite = !upper || (oldHasUp && newHasUp);
    if (loFinite && upFinite) {
        if (lower && upper)
            MoveFiniteTerms<true, true>(len, idx, val, ckeys, chgRows_, rowQuiet_.data(), minActFin_.data(),
                                        maxActFin_.data(), oldLo, newLo, oldUp, newUp);
        else if (lower)
            MoveFiniteTerms<true, false>(len, idx, val, ckeys, chgRows_, rowQuiet_.data(), minActFin_.data(),
                                         maxActFin_.data(), oldLo, newLo, oldUp, newUp);
        else
            MoveFiniteTerms<false, true>(len, idx, val, ckeys, chgRows_, rowQuiet_.data(), minActFin_.data(),
                                         maxActFin_.data(), oldLo, newLo, oldUp, newUp);
    } else {
        // The lower bound feeds the minimum for a > 0, the maximum for a < 0; the upper the
        // reverse. Each sum of a row takes one side only, so the sides may share the pass.
        for (int p = 0; p < len; ++p) {
            const int r = idx[p];
            if (ckeys[r] == TvoBndFr) continue;
            chgRows_.AddIfAbsent(r);
            MarkRowMoved(r);
            const double a = val[p];
            if (a == 0) continue;
            double& loFin = a > 0 ? minActFin_[r] : maxActFin_[r];
            int& loInf = a > 0 ? minActInf_[r] : maxActInf_[r];
            double& upFin = a > 0 ? maxActFin_[r] : minActFin_[r];
            int& upInf = a > 0 ? maxActInf_[r] : minActInf_[r];
            if (lower) MoveTerm(a, oldHasLo, oldLo, newHasLo, newLo, loFin, loInf);
            if (upper) MoveTerm(a, oldHasUp, oldUp, newHasUp, newUp, upFin, upInf);
        }
    }
    const double c = vars_.GetObj()[j];
    if (c == 0) return;
    if (lower) {
        if (c > 0)
            MoveTerm(c, oldHasLo, oldLo, newHasLo, newLo, objMinFin_, objMinInf_);
        else
            MoveTerm(c, oldHasLo, oldLo, newHasLo, newLo, objMaxFin_, objMaxInf_);
    }
    if (upper) {
        if (c > 0)
            MoveTerm(c, oldHasUp, oldUp, newHasUp, newUp, objMaxFin_, objMaxInf_);
        else
            MoveTerm(c, oldHasUp, oldUp, newHasUp, newUp, objMinFin_, objMinInf_);
    }
}

void DomainPropagation::UpdatePrimalBoundsOrgLo(int j, char oldKey, char newKey, double oldLo, double newLo) {
    UpdatePrimalBoundsOrgSides(j, oldKey, newKey, true, oldLo, newLo, false, 0, 0);
}

void DomainPropagation::UpdatePrimalBoundsOrgUp(int j, char oldKey, char newKey, double oldUp, double newUp) {
    UpdatePrimalBoundsOrgSides(j, oldKey, newKey, false, 0, 0, true, oldUp, newUp);
}

void DomainPropagation::UpdatePrimalBoundsOrg(int j, char oldKey, double oldLo, double oldUp, char newKey,
                                              double newLo, double newUp, bool record) {
    if (debugCheck_ != nullptr) DebugCheckBounds(numCons_ + j, newKey, newLo, newUp);
    const double c = vars_.GetObj()[j];
    const char type = vars_.GetTypes()[j];
    // The cheap tests first: most columns carry no cost, and the change test is then not needed.
    if (record && c != 0 && !objPropNeeded_) {
        const bool changed = oldKey != newKey || (HasLo(oldKey) && Differ(oldLo, newLo)) ||
                             (HasUp(oldKey) && Differ(oldUp, newUp));
        if (changed) objPropNeeded_ = true;
    }
    // A change lists the column: the side update below lists it whenever a bound moved, which
    // includes every change, and nothing is listed in between.
    UpdatePrimalBoundsOrgSides(j, oldKey, newKey, true, oldLo, newLo, true, oldUp, newUp);

    bool clearDual = true;
    if (oldKey == TvoBndFx && newKey == TvoBndFx) {
        if (Differ(oldLo, newLo)) {
            const double d = newLo - oldLo;
            const int full = colMatrix_->GetVecLen(j);
            const int* idx = colMatrix_->GetVecIdx(j);
            const double* val = colMatrix_->GetVecVal(j);
            for (int p = 0; p < full; ++p) fixedAct_[idx[p]] += val[p] * d;
            objConstFixed_ += d * c;
            work_ += full;
        }
    } else if (oldKey == TvoBndFx) {
        UnFixVarsInMatrix(j, oldLo);
        if (c != 0) {
            if (objSupport_.IsInVec(j)) TVO_THROW(TvoRetPosBug);
            objSupport_.AddIdx(j);
            MarkObjGcdDirty(j);
            if (IsIntType(type)) {
                objGcd_ = 0;
                objScale_ = 0;
                ++numIntObj_;
                if (IsIntegral(c, tolIntCoef_)) ++numIntegralObj_;
            }
        }
        objConstFixed_ -= c * oldLo;
        if (type == TvoVarTypeBin) unfixedBins_.push_back(numCons_ + j);
        CalcDualI(j, true);
        clearDual = false;
    } else if (newKey == TvoBndFx) {
        FixVarsInMatrix(j, newLo);
        objSupport_.RemoveIdx(j);
        MarkObjGcdDirty(j);
        objConstFixed_ += newLo * c;
        if (c != 0 && IsIntType(type)) {
            objGcd_ = 0;
            objScale_ = 0;
            --numIntObj_;
            if (IsIntegral(c, tolIntCoef_)) --numIntegralObj_;
        }
    } else {
        clearDual = false;
    }
    if (clearDual) {
        SaveDualOf(j);
        dualActLoFin_[j] = dualActUpFin_[j] = 0;
        dualActLoInf_[j] = dualActUpInf_[j] = 0;
        dualChgCols_.RemoveIdx(j);
    }

    if (doCoverProp_) {
        const int lit = numCons_ + j;
        const bool bin = type == TvoVarTypeBin;
        Logics* stores[2] = {logicsFirst_, logicsSecond_};
        if (oldKey == TvoBndFx && !(newKey == TvoBndFx && !Differ(newLo, oldLo))) {
            for (Logics* s : stores)
                if (s != nullptr) s->LocalUnFix(lit, bin, oldLo);
            if (newKey == TvoBndFx)
                for (Logics* s : stores)
                    if (s != nullptr) s->LocalFix(lit, bin, newLo);
        } else if (oldKey != TvoBndFx && newKey == TvoBndFx) {
            for (Logics* s : stores)
                if (s != nullptr) s->LocalFix(lit, bin, newLo);
        }
    }

    vars_.SetKeyI(j, newKey);
    vars_.SetLoI(j, newLo);
    vars_.SetUpI(j, newUp);
    if (record) chgVars_.AddIfAbsent(j);
}

void DomainPropagation::UpdatePrimalTypes(int item, char oldType, char newType, bool record) {
    if (item < 0 || item >= numCons_ + numVars_) TVO_THROW(TvoRetPosBug);
    if (item >= numCons_) UpdatePrimalTypesOrg(item - numCons_, oldType, newType, record);
}

void DomainPropagation::UpdatePrimalTypesOrg(int j, char oldType, char newType, bool record) {
    if (oldType == newType) return;
    if (!savedVarsTypes_.IsInVec(j)) savedVarsTypes_.AddIdx(j, oldType);
    const int dInt = static_cast<int>(IsIntType(newType)) - static_cast<int>(IsIntType(oldType));
    const int dBin = static_cast<int>(newType == TvoVarTypeBin) - static_cast<int>(oldType == TvoVarTypeBin);
    work_ += colLen_[j];
    const int* idx = colMatrix_->GetVecIdx(j);
    const double* val = colMatrix_->GetVecVal(j);
    for (int p = 0; p < colLen_[j]; ++p) {
        const int r = idx[p];
        const double a = val[p];
        MarkRowMoved(r);
        intCnt_[r] += dInt;
        binCnt_[r] += dBin;
        RetestImpliedInt(r);
        if (IsIntegral(a, tolIntCoef_)) {
            if (dInt == 1) {
                if (rowGcd_[r] == 0)
                    rowGcd_[r] = RoundHalfAway(std::fabs(a));
                else if (rowGcd_[r] > 0)
                    rowGcd_[r] = Gcd(rowGcd_[r], a);
            } else if (dInt == -1) {
                rowGcd_[r] = -1;
            }
        }
        if (record) chgCons_.AddIfAbsent(r);
    }
    const double c = vars_.GetObj()[j];
    if (dInt != 0 && objSupport_.IsInVec(j)) {
        numIntObj_ += dInt;
        if (IsIntegral(c, tolIntCoef_)) {
            numIntegralObj_ += dInt;
            objGcd_ = 0;
            objScale_ = 0;
        }
    }
    vars_.GetTypesRW()[j] = newType;
    MarkObjGcdDirty(j);
    if (record) chgVars_.AddIfAbsent(j);
}

bool DomainPropagation::DoTightVarLoBound(int item, char type, char key, double lo, double up,
                                          double newLo) const {
    const double tol = kBoundGainTol;
    if (acceptAnyTight_) return IsLoBoundTighter(item, type, key, lo, up, newLo, 0.0, tol);
    if (item < numCons_ && rowLoRef_ != nullptr && rowUpRef_ != nullptr)
        return IsLoBoundTighterRef(item, type, key, lo, up, newLo, rowLoRef_[item], rowUpRef_[item],
                                   tightFactor_, tol);
    if (item >= numCons_ && colLoRef_ != nullptr && colUpRef_ != nullptr)
        return IsLoBoundTighterRef(item, type, key, lo, up, newLo, colLoRef_[item - numCons_],
                                   colUpRef_[item - numCons_], tightFactor_, tol);
    return IsLoBoundTighter(item, type, key, lo, up, newLo, tightFactor_, tol);
}

bool DomainPropagation::DoTightVarUpBound(int item, char type, char key, double lo, double up,
                                          double newUp) const {
    const double tol = kBoundGainTol;
    if (acceptAnyTight_) return IsUpBoundTighter(item, type, key, lo, up, newUp, 0.0, tol);
    if (item < numCons_ && rowLoRef_ != nullptr && rowUpRef_ != nullptr)
        return IsUpBoundTighterRef(item, type, key, lo, up, newUp, rowLoRef_[item], rowUpRef_[item],
                                   tightFactor_, tol);
    if (item >= numCons_ && colLoRef_ != nullptr && colUpRef_ != nullptr)
        return IsUpBoundTighterRef(item, type, key, lo, up, newUp, colLoRef_[item - numCons_],
                                   colUpRef_[item - numCons_], tightFactor_, tol);
    return IsUpBoundTighter(item, type, key, lo, up, newUp, tightFactor_, tol);
}

}  // namespace tvo

namespace tvo {

void DomainPropagation::UpdatePrimalBounds(int item, char newKey, double newLo, double newUp, bool record,
                                           bool updateDual) {
    if (item < 0 || item >= numCons_ + numVars_) TVO_THROW(TvoRetPosBug);
    const bool row = item < numCons_;
    const RowColData& d = row ? cons_ : vars_;
    const int k = row ? item : item - numCons_;
    UpdatePrimalBounds(item, d.GetKeys()[k], d.GetLos()[k], d.GetUps()[k], newKey, newLo, newUp, record,
                       updateDual);
}

void DomainPropagation::UpdatePrimalTypes(int item, char newType, bool record) {
    if (item < 0 || item >= numCons_ + numVars_) TVO_THROW(TvoRetPosBug);
    if (item >= numCons_)
        UpdatePrimalTypesOrg(item - numCons_, vars_.GetTypes()[item - numCons_], newType, record);
}

}  // namespace tvo
