// Domain propagation: construction, statistics, tear-down and the consistency check.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "matrix/matrix.h"
#include "mip/domainpropagation.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/param.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// Index lists whose entries are rows are built with size m and this value, lists of columns with
// size n and kColPool; a new list has to keep the two arguments paired the same way.
constexpr int kRowPool = 0;
constexpr int kColPool = 1;

// Binds a member vector to the memory manager of tools, with its storage counted under
// MemStatMipTreeWorkers. tools is dereferenced at once, so it must not be null.
template <class T>
MemStl<T> TreeAlloc(Tools* tools) {
    return MemStl<T>(&tools->GetMem()->GetMemAlloc(), MemStatMipTreeWorkers);
}

}  // namespace

// The initialiser list only binds allocators and gives the index lists their sizes; the per-row
// and per-column vectors are still empty until Reset sizes them. TreeAlloc gets the parameter
// tools rather than tools_, so it does not depend on the order in which members are initialised.
DomainPropagation::DomainPropagation(Tools* tools, int m, int n, const RowColData* consRef,
                                     const RowColData* varsRef, double objOffset, Matrix* colMatrix,
                                     Matrix* rowMatrix, Param<double>* dbParams)
    : tools_(tools),
      listRows_(m),
      listCols_(n),
      cons_(*tools, MemStatRowColData),
      vars_(*tools, MemStatRowColData),
      rowLen_(TreeAlloc<int>(tools)),
      colLen_(TreeAlloc<int>(tools)),
      minActFin_(TreeAlloc<double>(tools)),
      maxActFin_(TreeAlloc<double>(tools)),
      minActInf_(TreeAlloc<int>(tools)),
      maxActInf_(TreeAlloc<int>(tools)),
      fixedAct_(TreeAlloc<double>(tools)),
      rowNegRange_(TreeAlloc<double>(tools)),
      rowPosRange_(TreeAlloc<double>(tools)),
      nonUnitCnt_(TreeAlloc<int>(tools)),
      intCnt_(TreeAlloc<int>(tools)),
      binCnt_(TreeAlloc<int>(tools)),
      nonIntCoefCnt_(TreeAlloc<int>(tools)),
      rowGcd_(TreeAlloc<double>(tools)),
      rowQuiet_(TreeAlloc<unsigned>(tools)),
      objSupport_(tools, n, kColPool),
      objGcdTree_(TreeAlloc<double>(tools)),
      objGcdKind_(TreeAlloc<char>(tools)),
      objGcdValues_(TreeAlloc<double>(tools)),
      objGcdDirtyFlag_(TreeAlloc<char>(tools)),
      objGcdDirty_(TreeAlloc<int>(tools)),
      dualLo_(TreeAlloc<double>(tools)),
      dualUp_(TreeAlloc<double>(tools)),
      dualLoSrc_(TreeAlloc<int>(tools)),
      dualUpSrc_(TreeAlloc<int>(tools)),
      dualActLoFin_(TreeAlloc<double>(tools)),
      dualActUpFin_(TreeAlloc<double>(tools)),
      dualActLoInf_(TreeAlloc<int>(tools)),
      dualActUpInf_(TreeAlloc<int>(tools)),
      dualChgCols_(tools, n, kColPool),
      savedDualActLoFin_(tools, n, kColPool),
      savedDualActUpFin_(tools, n, kColPool),
      savedDualActLoInf_(tools, n, kColPool),
      savedDualActUpInf_(tools, n, kColPool),
      impliedIntRows_(tools, m, kRowPool),
      singletonRows_(tools, m, kRowPool),
      singletonCols_(tools, n, kColPool),
      emptyRows_(tools, m, kRowPool),
      emptyCols_(tools, n, kColPool),
      chgRows_(tools, m, kRowPool),
      chgCols_(tools, n, kColPool),
      savedChgRows_(tools, m, kRowPool),
      savedChgCols_(tools, n, kColPool),
      chgCons_(tools, m, kRowPool),
      chgVars_(tools, n, kColPool),
      savedConsTypes_(tools, m, kRowPool),
      savedVarsTypes_(tools, n, kColPool),
      unfixedBins_(TreeAlloc<int>(tools)),
      primalQueue_(tools, m, kRowPool),
      rowRec_(tools, m + n),
      dualRows_(tools, m, kRowPool),
      roundLog_(TreeAlloc<RoundLogEntry>(tools)),
      roundIntB_(TreeAlloc<int>(tools)),
      roundRowList_(TreeAlloc<int>(tools)),
      crossPosRow_(TreeAlloc<int>(tools)),
      crossPosCol_(TreeAlloc<int>(tools)),
      crossFirst_(TreeAlloc<long long>(tools)),
      crossFill_(TreeAlloc<long long>(tools)),
      crossBucketCol_(TreeAlloc<int>(tools)),
      crossBucketPos_(TreeAlloc<int>(tools)),
      crossPosInRow_(TreeAlloc<int>(tools)) {
    // The result can be ignored here: listRows_ and listCols_ were just set to m and n, so the
    // test for a side that was empty and no longer is cannot hold.
    Reset(m, n, consRef, varsRef, objOffset, colMatrix, rowMatrix, dbParams);
}

// Prepares the object for another problem without constructing it again. A false result comes
// before any member is changed, so the previous state is still intact and the caller needs a new
// object: one built with m = 0 refuses m = 5. listRows_ and listCols_ keep the sizes given at
// construction, so later calls are tested against those and not against the last Reset.
bool DomainPropagation::Reset(int m, int n, const RowColData* consRef, const RowColData* varsRef,
                              double objOffset, Matrix* colMatrix, Matrix* rowMatrix,
                              Param<double>* dbParams) {
    // Lists built for an empty side have no storage to serve a side that is not.
    if ((listRows_ <= 0 && m > 0) || (listCols_ <= 0 && n > 0)) return false;
    numCons_ = m;
    numVars_ = n;
    numInt_ = 0;
    numBin_ = 0;
    status_ = DomainPropRetNone;
    // Only the pointers are kept for the reference data and the two matrices. They have to stay
    // valid for as long as the object is used, since Debug reads through them.
    consRef_ = consRef;
    varsRef_ = varsRef;
    colMatrix_ = colMatrix;
    rowMatrix_ = rowMatrix;
    cons_.Clear(false);
    vars_.Clear(false);
    objConst_ = objOffset;
    objConstFixed_ = objOffset;
    rowLen_.assign(m, 0);
    colLen_.assign(n, 0);
    minActFin_.assign(m, 0.0);
    maxActFin_.assign(m, 0.0);
    minActInf_.assign(m, 0);
    maxActInf_.assign(m, 0);
    fixedAct_.assign(m, 0.0);
    rowNegRange_.assign(m, -DBL_MAX);
    rowPosRange_.assign(m, DBL_MAX);
    nonUnitCnt_.assign(m, 0);
    intCnt_.assign(m, 0);
    binCnt_.assign(m, 0);
    nonIntCoefCnt_.assign(m, 0);
    rowGcd_.assign(m, 0.0);
    rowQuiet_.assign(m, 0u);
    quietEpoch_ = 0;
    objMinFin_ = 0.0;
    objMinInf_ = 0;
    objMaxFin_ = 0.0;
    objMaxInf_ = 0;
    objSupport_.Clear();
    numIntObj_ = 0;
    numIntegralObj_ = 0;
    objGcd_ = 0.0;
    objScale_ = 0.0;
    objScaleCall_ = -1;
    objGcdTreeOk_ = false;
    dualLo_.assign(m, 0.0);
    dualUp_.assign(m, 0.0);
    dualLoSrc_.assign(m, 0);
    dualUpSrc_.assign(m, 0);
    dualActLoFin_.assign(n, 0.0);
    dualActUpFin_.assign(n, 0.0);
    dualActLoInf_.assign(n, 0);
    dualActUpInf_.assign(n, 0);
    dualChgCols_.Clear();
    savedDualActLoFin_.Clear();
    savedDualActUpFin_.Clear();
    savedDualActLoInf_.Clear();
    savedDualActUpInf_.Clear();
    // The loop goes over addresses because an initialiser list cannot hold references, and copies
    // of the lists would be cleared in place of the members. A new IntVector member that must
    // start empty belongs in this list.
    for (IntVector* list :
         {&impliedIntRows_, &singletonRows_, &singletonCols_, &emptyRows_, &emptyCols_, &chgRows_, &chgCols_,
          &savedChgRows_, &savedChgCols_, &chgCons_, &chgVars_, &primalQueue_, &dualRows_})
        list->Clear();
    rowRec_.Clear();
    savedConsTypes_.Clear();
    savedVarsTypes_.Clear();
    unfixedBins_.clear();
    workLimit_ = INT64_MAX;
    work_ = 0;
    cutOff_ = DBL_MAX;
    cutOffUser_ = DBL_MAX;
    objPropNeeded_ = true;
    // Whatever the previous use attached is detached from here on, and the switches return to
    // their defaults. Callers have to attach and set these again after every Reset, not just once
    // after construction.
    lpSol_ = nullptr;
    debugCheck_ = nullptr;
    debugStep_ = nullptr;
    debugRow_ = -1;
    tightSlacks_ = true;
    tightSlacksTested_ = false;
    acceptAnyTight_ = false;
    dualFromSingletons_ = true;
    dualFromRC_ = true;
    lpMode_ = false;
    doCoverProp_ = false;
    rowUpRef_ = nullptr;
    rowLoRef_ = nullptr;
    colUpRef_ = nullptr;
    colLoRef_ = nullptr;
    logicsFirst_ = nullptr;
    logicsSecond_ = nullptr;
    gcdTighten_ = true;
    gcdPeriod_ = 100;
    // The tolerances are read once, so dbParams must not be null, and a parameter changed later
    // has no effect here before the next Reset.
    tolPrim_ = dbParams->GetElem(TvoPrmDbSimTolPrim).Get(ParamCur);
    tolDual_ = dbParams->GetElem(TvoPrmDbSimTolDual).Get(ParamCur);
    tolInt_ = dbParams->GetElem(TvoPrmDbMipTolInt).Get(ParamCur);
    // Starts as a copy of the value read just above, so it must come after it; a later change of
    // tolPrim_ does not carry over.
    tolFix_ = tolPrim_;
    std::fill(stats_, stats_ + kStatCount, 0LL);
    // These vectors restart at length zero, unlike the ones assigned m or n entries above, so they
    // must not be indexed by row or column before they are filled again.
    roundLog_.clear();
    roundIntB_.clear();
    crossPosRow_.clear();
    crossPosCol_.clear();
    return true;
}

DomainPropagation::~DomainPropagation() {
    Clear();
}

// This is much less than Reset: lengths, sums and tolerances stay as they were. After it a row
// with rowLen_ 1 is no longer in singletonRows_, a state that Debug rejects, so the object needs a
// Reset before it is used again.
void DomainPropagation::Clear() {
    singletonRows_.Clear();
    singletonCols_.Clear();
    emptyRows_.Clear();
    emptyCols_.Clear();
    chgRows_.Clear();
    chgCols_.Clear();
    chgCons_.Clear();
    chgVars_.Clear();
}

// Overwrites the figure and does not add to it. Valid items run from 0 to kStatCount - 1; anything
// else raises TvoRetPosBug before the array is touched.
void DomainPropagation::StatSetInt(DomainPropStatItemInt item, long long value) {
    if (item < 0 || item >= kStatCount) TVO_THROW(TvoRetPosBug);
    stats_[item] = value;
}

// An item not set since the last Reset reads as 0.
long long DomainPropagation::StatGetInt(DomainPropStatItemInt item) const {
    if (item < 0 || item >= kStatCount) TVO_THROW(TvoRetPosBug);
    return stats_[item];
}

}  // namespace tvo

namespace tvo {

namespace {

// Sums kept incrementally may drift by rounding: small values agree to 1e-3, large ones to a
// relative 1e-7. A NaN never fails (the check looks for bookkeeping faults, not for NaN).
bool NotClose(double a, double b) {
    // The relative part takes over once the larger magnitude exceeds 1e4. For 1000000 and
    // 1000000.05 the allowance is 0.1 and they agree; for 100 and 100.05 it is 0.001 and they do
    // not.
    return std::fabs(a - b) > std::max(1e-3, 1e-7 * std::max(std::fabs(a), std::fabs(b)));
}
// The allowance does not grow with the values: 1000000 and 1000000.05 differ here though NotClose
// accepts them.
bool NotNear(double a, double b) {
    return std::fabs(a - b) > 1e-3;
}

}  // namespace

// Raises TvoRetPosBug at the first disagreement. Cheap structural tests come first, because the
// recomputation relies on the lengths and keys they cover. The call is not free of side effects:
// RecalcAllSums overwrites the kept figures, so after a passing check the sums are the fresh ones,
// without the drift gathered so far.
void DomainPropagation::Debug(bool withRef) {
    TVO_TRY {
        const int m = numCons_, n = numVars_;
        if (cons_.GetSize() != m || vars_.GetSize() != n) TVO_THROW(TvoRetPosBug);
        if (withRef) {
            if (consRef_->GetSize() != m || varsRef_->GetSize() != n) TVO_THROW(TvoRetPosBug);
            // Side 0 compares the rows and side 1 the columns; only a column with a differing key
            // is displayed before the error.
            for (int side = 0; side < 2; ++side) {
                const RowColData& w = side == 0 ? cons_ : vars_;
                const RowColData& r = side == 0 ? *consRef_ : *varsRef_;
                for (int k = 0; k < (side == 0 ? m : n); ++k) {
                    const char key = w.GetKeys()[k];
                    if (key != r.GetKeys()[k]) {
                        if (side == 1) {
                            w.DisplayI(TvoStrDebug, k, L"Unkown name", nullptr);
                            r.DisplayI(TvoStrDebug, k, L"Unkown name", nullptr);
                        }
                        TVO_THROW(TvoRetPosBug);
                    }
                    // The keys are equal at this point, so testing one of them is enough. The
                    // value stored for a side without a bound is ignored.
                    if (HasLoBound(key) && NotNear(w.GetLos()[k], r.GetLos()[k])) TVO_THROW(TvoRetPosBug);
                    if (HasUpBound(key) && NotNear(w.GetUps()[k], r.GetUps()[k])) TVO_THROW(TvoRetPosBug);
                }
            }
        }

        const char* ckeys = cons_.GetKeys();
        const char* vkeys = vars_.GetKeys();
        for (int t = 0; t < singletonRows_.size_; ++t)
            if (rowLen_[singletonRows_.items_[t]] != 1) TVO_THROW(TvoRetPosBug);
        for (int t = 0; t < emptyRows_.size_; ++t)
            if (rowLen_[emptyRows_.items_[t]] != 0) TVO_THROW(TvoRetPosBug);
        for (int i = 0; i < m; ++i) {
            // The reverse of the loops above: together they require the list to hold exactly the
            // rows of length 1.
            if (rowLen_[i] == 1 && !singletonRows_.IsInVec(i)) TVO_THROW(TvoRetPosBug);
            // A free row of length 0 may be missing from the list, but it is also accepted there.
            if (rowLen_[i] == 0 && ckeys[i] != TvoBndFr && !emptyRows_.IsInVec(i)) TVO_THROW(TvoRetPosBug);
        }
        for (int t = 0; t < singletonCols_.size_; ++t)
            if (colLen_[singletonCols_.items_[t]] != 1) TVO_THROW(TvoRetPosBug);
        for (int t = 0; t < emptyCols_.size_; ++t)
            if (colLen_[emptyCols_.items_[t]] != 0) TVO_THROW(TvoRetPosBug);
        for (int j = 0; j < n; ++j) {
            // Being fixed excuses a column only from the empty list below; with length 1 it must
            // still be listed here.
            if (colLen_[j] == 1 && !singletonCols_.IsInVec(j)) TVO_THROW(TvoRetPosBug);
            if (colLen_[j] == 0 && vkeys[j] != TvoBndFx && !emptyCols_.IsInVec(j)) TVO_THROW(TvoRetPosBug);
        }

        // Active entries first: a row's tail holds fixed columns only, a column's tail free rows.
        {
            IntVector seenCols(tools_, n, kColPool);
            for (int i = 0; i < m; ++i) {
                if (ckeys[i] == TvoBndFr) continue;
                int len = 0;
                const int* idx = nullptr;
                const double* val = nullptr;
                rowMatrix_->GetVecPtr(i, len, idx, val);
                for (int p = 0; p < len; ++p) {
                    const int j = idx[p];
                    if (seenCols.IsInVec(j)) TVO_THROW(TvoRetPosBug);
                    seenCols.AddIdx(j);
                    // With rowLen_ 3 and 5 stored entries, positions 3 and 4 must hold fixed
                    // columns. A fixed column among the first three is accepted, so this test is
                    // weaker than the one for columns below.
                    if (p >= rowLen_[i] && vkeys[j] != TvoBndFx) {
                        vars_.DisplayI(TvoStrDebug, j, L"Unkown name", nullptr);
                        TVO_THROW(TvoRetPosBug);
                    }
                }
                // Without this, a column that occurs in two different rows would be taken for a
                // duplicate within one row.
                seenCols.Clear();
            }
        }
        {
            IntVector seenRows(tools_, m, kRowPool);
            for (int j = 0; j < n; ++j) {
                // A fixed column is skipped only once its active length is down to 0; before that
                // its entries must still be in order.
                if (vkeys[j] == TvoBndFx && colLen_[j] <= 0) continue;
                int len = 0;
                const int* idx = nullptr;
                const double* val = nullptr;
                colMatrix_->GetVecPtr(j, len, idx, val);
                for (int p = 0; p < len; ++p) {
                    const int i = idx[p];
                    if (seenRows.IsInVec(i)) TVO_THROW(TvoRetPosBug);
                    seenRows.AddIdx(i);
                    // Here the split is exact in both directions: with colLen_ 2 and 4 stored
                    // entries, positions 0 and 1 must be rows that are not free, positions 2 and 3
                    // free rows.
                    if (p < colLen_[j] && ckeys[i] == TvoBndFr) TVO_THROW(TvoRetPosBug);
                    if (p >= colLen_[j] && ckeys[i] != TvoBndFr) TVO_THROW(TvoRetPosBug);
                }
                seenRows.Clear();
            }
        }

        // The kept figures, then everything recomputed from scratch to compare with.
        const Vec<double> minFin(minActFin_), maxFin(maxActFin_), dLo(dualLo_), dUp(dualUp_),
            fixed(fixedAct_);
        const Vec<int> minInf(minActInf_), maxInf(maxActInf_), dLoSrc(dualLoSrc_), dUpSrc(dualUpSrc_);
        const Vec<int> frac(nonIntCoefCnt_), nonUnit(nonUnitCnt_), ints(intCnt_), bins(binCnt_);
        const Vec<double> dMinFin(dualActLoFin_), dMaxFin(dualActUpFin_);
        const Vec<int> dMinInf(dualActLoInf_), dMaxInf(dualActUpInf_);
        const double offset = objConstFixed_, objMaxFin = objMaxFin_, objMinFin = objMinFin_;
        const int objMaxInf = objMaxInf_, objMinInf = objMinInf_;
        RecalcAllSums();

        const double* obj = vars_.GetObj();
        for (int j = 0; j < n; ++j) {
            const bool out = (vkeys[j] == TvoBndFx && colLen_[j] <= 0) || obj[j] == 0.0;
            // Equality is the error, since a column must be either out or in the list. This
            // catches a missing column as well as a stale one: an unfixed column with cost 3 that
            // is not listed gives false on both sides.
            if (out == objSupport_.IsInVec(j)) TVO_THROW(TvoRetPosBug);
        }
        if (NotClose(offset, objConstFixed_)) TVO_THROW(TvoRetPosBug);
        if (objMaxInf != objMaxInf_ || objMinInf != objMinInf_) TVO_THROW(TvoRetPosBug);
        if (NotClose(objMaxFin, objMaxFin_) || NotClose(objMinFin, objMinFin_)) TVO_THROW(TvoRetPosBug);
        for (int i = 0; i < m; ++i) {
            // Counts are integers and cannot drift, so they must match exactly, for free rows too;
            // only the sums of free rows are exempt.
            if (minInf[i] != minActInf_[i] || maxInf[i] != maxActInf_[i]) TVO_THROW(TvoRetPosBug);
            if (ckeys[i] != TvoBndFr &&
                (NotClose(minFin[i], minActFin_[i]) || NotClose(maxFin[i], maxActFin_[i])))
                TVO_THROW(TvoRetPosBug);
        }
        for (int i = 0; i < m; ++i) {
            // The sources must match exactly as well: a bound of the same value recorded with
            // another source is an error.
            if (dLoSrc[i] != dualLoSrc_[i] || dUpSrc[i] != dualUpSrc_[i]) TVO_THROW(TvoRetPosBug);
            if (NotClose(dLo[i], dualLo_[i]) || NotClose(dUp[i], dualUp_[i])) TVO_THROW(TvoRetPosBug);
        }
        for (int j = 0; j < n; ++j) {
            // No column is exempt here, not even a fixed one.
            if (dMinInf[j] != dualActLoInf_[j] || dMaxInf[j] != dualActUpInf_[j]) TVO_THROW(TvoRetPosBug);
            if (NotClose(dMinFin[j], dualActLoFin_[j]) || NotClose(dMaxFin[j], dualActUpFin_[j]))
                TVO_THROW(TvoRetPosBug);
        }
        for (int i = 0; i < m; ++i)
            if (frac[i] != nonIntCoefCnt_[i] || nonUnit[i] != nonUnitCnt_[i] || ints[i] != intCnt_[i] ||
                bins[i] != binCnt_[i])
                TVO_THROW(TvoRetPosBug);
        for (int i = 0; i < m; ++i)
            if (NotNear(fixed[i], fixedAct_[i])) TVO_THROW(TvoRetPosBug);
    }
    TVO_CATCH
}

// Hands a bound to the attached checker together with the current debugStep_ and debugRow_, and
// turns a refusal into TvoRetPosBug. debugCheck_ must be set before the call, as Reset leaves it
// null.
void DomainPropagation::DebugCheckBounds(int item, char key, double lo, double up) {
    if (!debugCheck_->Bounds(item, key, lo, up, debugStep_, debugRow_)) TVO_THROW(TvoRetPosBug);
}

}  // namespace tvo
