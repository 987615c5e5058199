// Domain propagation: the bounded recursive rounding probe that tests one side of a branching
// candidate, and the objective cutoff tests of a tentative bound. Every tentative change is put
// back before a probe returns; the finite row sums through the undo log, the infinite-term counts
// and the column's bounds from the values noted on entry.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "matrix/matrix.h"
#include "mip/domainpropagation.h"
#include "mip/shuffledblockiterator.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/randomgenerator.h"

namespace tvo {

namespace {

constexpr double kProbeTol = 1e-6;

// One bound change implied by a sampled row, to be followed one level down.
struct RoundCandidate {
    int col = -1;
    bool raised = false;  // lower bound raised, else upper bound lowered
    double value = 0;
    bool integer = false;
};

// Offers column k to a slot with reference column ref; true when it takes the slot.
bool OfferToSlot(RoundCandidate& slot, int ref, const RoundCandidate& cand) {
    bool take = false;
    if (slot.col < 0)
        take = true;
    else if (cand.integer != slot.integer)
        take = cand.integer;
    else
        take = std::abs(cand.col - ref) < std::abs(slot.col - ref);
    if (take) slot = cand;
    return take;
}

// Moves the infinite-term counts of column entry (row i, coefficient a) from key from to key to.
void MoveCounts(double a, char from, char to, int& maxInf, int& minInf) {
    if (a == 0) return;
    int& upCount = a > 0 ? maxInf : minInf;
    int& loCount = a > 0 ? minInf : maxInf;
    upCount += (HasUpBound(from) ? 0 : -1) + (HasUpBound(to) ? 0 : 1);
    loCount += (HasLoBound(from) ? 0 : -1) + (HasLoBound(to) ? 0 : 1);
}

// Replaces bound b0 (or one infinite term when has0 is false) by b1 (or one infinite term).
void MoveTerm(double a, bool has0, double b0, bool has1, double b1, double& fin, int& inf) {
    if (has0)
        fin -= a * b0;
    else
        --inf;
    if (has1)
        fin += a * b1;
    else
        ++inf;
}

}  // namespace

bool TightenVarUpBound(RowColData& vars, int j, bool apply, double value, double roundTol, double fixTol) {
    double v = value;
    if (IsIntegerType(vars.GetTypes()[j])) v = std::floor(v + roundTol);
    const char key = vars.GetKeys()[j];
    const double lo = vars.GetLos()[j];
    const double up = vars.GetUps()[j];
    char newKey = key;
    bool tighter = true;
    if (HasUpBound(key))
        tighter = v < up - roundTol;
    else
        newKey = key == TvoBndLo ? TvoBndRa : TvoBndUp;
    if (!tighter) return false;
    if (newKey == TvoBndRa && std::fabs(lo - v) < fixTol) {
        v = lo;
        newKey = TvoBndFx;
    }
    if (apply) {
        vars.SetUpI(j, v);
        vars.SetLoI(j, lo);
        vars.SetKeyI(j, newKey);
    }
    return true;
}

bool TightenVarLoBound(RowColData& vars, int j, bool apply, double value, double roundTol, double fixTol) {
    double v = value;
    if (IsIntegerType(vars.GetTypes()[j])) v = std::ceil(v - roundTol);
    const char key = vars.GetKeys()[j];
    const double up = vars.GetUps()[j];
    char newKey = key;
    double newUp = up;
    bool tighter = true;
    if (HasLoBound(key))
        tighter = v > vars.GetLos()[j] + roundTol;
    else
        newKey = key == TvoBndUp ? TvoBndRa : TvoBndLo;
    if (!tighter) return false;
    if (newKey == TvoBndRa && std::fabs(v - up) < fixTol) {
        newKey = TvoBndFx;
        newUp = v;
    }
    if (apply) {
        vars.SetLoI(j, v);
        vars.SetUpI(j, newUp);
        vars.SetKeyI(j, newKey);
    }
    return true;
}

bool DomainPropagation::IsCutOffByBound(int idx, double value, bool upper, double c) const {
    if (!(c < DBL_MAX) || idx < numCons_) return false;
    const int j = idx - numCons_;
    const char key = vars_.GetKeys()[j];
    const double o = vars_.GetObj()[j];
    if (key == TvoBndFx) return false;
    // Only a bound that the minimum objective uses can lift it.
    if (upper ? !(o < 0) : !(o > 0)) return false;
    const bool has = upper ? (key == TvoBndUp || key == TvoBndRa) : (key == TvoBndLo || key == TvoBndRa);
    if (!(objMinInf_ == 0 || (objMinInf_ == 1 && !has))) return false;
    const double old = upper ? vars_.GetUps()[j] : vars_.GetLos()[j];
    const double least = objMinFin_ + objConstFixed_ - (has ? o * old : 0) + o * value;
    return least > c + tolPrim_;
}

bool DomainPropagation::IsCutOffByUpBound(int idx, double newUp) {
    return IsCutOffByBound(idx, newUp, true, GetCutOff());
}

bool DomainPropagation::IsCutOffByLoBound(int idx, double newLo) {
    return IsCutOffByBound(idx, newLo, false, GetCutOff());
}

bool DomainPropagation::CutOffRepeats() const {
    // Past a first call, only the search for a scale of a fractional objective has effects (its
    // work, and the call it notes); every other way gives the same value again and changes nothing.
    return !(std::min(cutOff_, cutOffUser_) < DBL_MAX) || numIntObj_ != objSupport_.size_ ||
           numIntegralObj_ == objSupport_.size_ || objScale_ != 0;
}

bool DomainPropagation::SimpleRoundDownRecursive(int idx, double value, int depth, int maxDepth, int maxRows,
                                                 long long effort, SparseVector<char, false>& keys,
                                                 SparseVector<double, false>& los,
                                                 SparseVector<double, false>& ups, bool& cutOffFound) {
    return SimpleRoundRecursive(false, idx, value, depth, maxDepth, maxRows, effort, keys, los, ups,
                                cutOffFound);
}

bool DomainPropagation::SimpleRoundUpRecursive(int idx, double value, int depth, int maxDepth, int maxRows,
                                               long long effort, SparseVector<char, false>& keys,
                                               SparseVector<double, false>& los,
                                               SparseVector<double, false>& ups, bool& cutOffFound) {
    return SimpleRoundRecursive(true, idx, value, depth, maxDepth, maxRows, effort, keys, los, ups,
                                cutOffFound);
}

bool DomainPropagation::SimpleRoundRecursive(bool upSide, int idx, double value, int depth, int maxDepth,
                                             int maxRows, long long effort, SparseVector<char, false>& keys,
                                             SparseVector<double, false>& los,
                                             SparseVector<double, false>& ups, bool& cutOffFound) {
    if (idx < numCons_ || depth >= maxDepth) return true;
    const double savedObjMaxFin = objMaxFin_, savedObjMinFin = objMinFin_;
    const int savedObjMaxInf = objMaxInf_, savedObjMinInf = objMinInf_;
    const std::size_t logLength = roundLog_.size();
    const int j = idx - numCons_;
    bool result = true;
    // Puts the objective sums and the finite row sums back as noted on entry.
    auto restoreSums = [&]() {
        objMaxFin_ = savedObjMaxFin;
        objMinFin_ = savedObjMinFin;
        objMaxInf_ = savedObjMaxInf;
        objMinInf_ = savedObjMinInf;
        for (std::size_t e = roundLog_.size(); e > logLength; --e) {
            const RoundLogEntry& noted = roundLog_[e - 1];
            minActFin_[noted.row] = noted.minAct;
            maxActFin_[noted.row] = noted.maxAct;
        }
        roundLog_.resize(logLength);
    };
    if (vars_.GetKeys()[j] == TvoBndFx) return true;

    const int colLen = colLen_[j];
    if (upSide ? IsCutOffByLoBound(idx, value) : IsCutOffByUpBound(idx, value)) cutOffFound = true;
    if (cutOffFound || colLen >= effort) {
        restoreSums();
        return true;
    }
    // The rows the sampling below may try. Only its loop reads them, and the deeper probes start
    // after that loop, so one kept list serves every depth.
    if (roundRowList_.size() < static_cast<std::size_t>(colLen)) roundRowList_.resize(colLen);
    int* rowList = roundRowList_.data();
    int listed = 0;

    const char key0 = vars_.GetKeys()[j];
    const double lo0 = vars_.GetLos()[j];
    const double up0 = vars_.GetUps()[j];
    if (upSide)
        TightenVarLoBound(vars_, j, true, value, kProbeTol, kProbeTol);
    else
        TightenVarUpBound(vars_, j, true, value, kProbeTol, kProbeTol);
    const char key1 = vars_.GetKeys()[j];
    const double b0 = upSide ? lo0 : up0;
    const double b1 = upSide ? vars_.GetLos()[j] : vars_.GetUps()[j];
    const bool has0 = upSide ? HasLoBound(key0) : HasUpBound(key0);
    const bool has1 = upSide ? HasLoBound(key1) : HasUpBound(key1);

    const int* colIdx = colMatrix_->GetVecIdx(j);
    const double* colVal = colMatrix_->GetVecVal(j);
    const char* rkeys = cons_.GetKeys();
    const double* rlos = cons_.GetLos();
    const double* rups = cons_.GetUps();
    // Each entry notes its row's sums before the move, in the column's order.
    roundLog_.resize(logLength + static_cast<std::size_t>(colLen));
    RoundLogEntry* log = roundLog_.data() + logLength;
    for (int p = 0; p < colLen; ++p) {
        const int i = colIdx[p];
        const double a = colVal[p];
        // The row's activity on the side that moves, with the new bound in place of the old.
        // Down: a <= 0 moves the minimum (tested against the upper side), a > 0 the maximum.
        // Up: a <= 0 moves the maximum (lower side), a > 0 the minimum.
        const bool minSide = (a <= 0) != upSide;
        if (minSide) {
            if (HasUpBound(rkeys[i]) && (minActInf_[i] == 0 || (minActInf_[i] == 1 && !has0))) {
                const double s = minActFin_[i] - (has0 ? a * b0 : 0) + a * b1 + fixedAct_[i];
                if (s - 1e-8 * std::fabs(s) > rups[i] + tolPrim_) result = false;
            }
        } else if (HasLoBound(rkeys[i]) && (maxActInf_[i] == 0 || (maxActInf_[i] == 1 && !has0))) {
            const double s = maxActFin_[i] - (has0 ? a * b0 : 0) + a * b1 + fixedAct_[i];
            if (s + 1e-8 * std::fabs(s) < rlos[i] - tolPrim_) result = false;
        }
        if (rowMatrix_->GetVecLen(i) + colLen < effort) rowList[listed++] = i;
        log[p] = RoundLogEntry{i, minActFin_[i], maxActFin_[i]};
        if (a > 0) {
            if (upSide)
                MoveTerm(a, has0, b0, has1, b1, minActFin_[i], minActInf_[i]);
            else
                MoveTerm(a, has0, b0, has1, b1, maxActFin_[i], maxActInf_[i]);
        } else if (a < 0) {
            if (upSide)
                MoveTerm(a, has0, b0, has1, b1, maxActFin_[i], maxActInf_[i]);
            else
                MoveTerm(a, has0, b0, has1, b1, minActFin_[i], minActInf_[i]);
        }
    }
    const double o = vars_.GetObj()[j];
    if (o != 0) {
        const bool maxSide = (o > 0) != upSide;
        if (maxSide)
            MoveTerm(o, has0, b0, has1, b1, objMaxFin_, objMaxInf_);
        else
            MoveTerm(o, has0, b0, has1, b1, objMinFin_, objMinInf_);
    }

    if (result && !cutOffFound && depth + 1 < maxDepth) {
        // The recording serves only the row loop below, which ends before the deeper probes start,
        // so one kept recording serves every depth.
        IntVector& changed = rowRec_.touched;
        SparseVector<char, false>& sKeys = rowRec_.keys;
        SparseVector<double, false>& sLos = rowRec_.los;
        SparseVector<double, false>& sUps = rowRec_.ups;
        int refs[3];
        for (int& r : refs) r = static_cast<int>(tools_->GetGenerator()() * numVars_);
        ShuffledBlockIterator rows(tools_);
        rows.Start(rowList, listed);
        RoundCandidate slots[3];
        long long w = colLen;
        // Writes every listed column's saved key and bounds back.
        // The four lists are emptied before each row and filled together, so each holds the
        // item of changed's position t at t.
        auto restoreListed = [&]() {
            for (int t = 0; t < changed.size_; ++t) {
                const int item = changed.items_[t];
                if (item < numCons_) TVO_THROW(TvoRetPosBug);
                TVO_DEBUG_ASSERT(sKeys.items_[t].idx == item && sLos.items_[t].idx == item &&
                                 sUps.items_[t].idx == item);
                WriteBounds(vars_, item - numCons_, sKeys.items_[t].val, sLos.items_[t].val,
                            sUps.items_[t].val);
            }
        };
        // Nothing the rows' propagation writes feeds the cutoff, so while a repeated call would
        // give the same value without effects, the first one serves the whole loop.
        double cut = 0;
        bool cutKept = false;
        auto cutOff = [&]() {
            if (cutKept) return cut;
            cut = GetCutOff();
            cutKept = CutOffRepeats();
            return cut;
        };
        int row = 0;
        const PropTables tab = GetPropTables();
        for (int tried = 0; tried < maxRows && slots[0].col < 0 && rows.Next(row); ++tried) {
            changed.Clear();
            sKeys.Clear();
            sLos.Clear();
            sUps.Clear();
            const DomainPropRet ret = DoPrimalBoundReductionDom(row, tab, changed, sKeys, sLos, sUps);
            if (ret == DomainPropRetPrimalInfeasible) {
                result = false;
                restoreListed();
                if (upSide) break;
                continue;
            }
            w += (upSide ? rowLen_[row] : 0) + 2LL * changed.size_;
            if (changed.size_ > 0 && w < effort) {
                for (int t = 0; t < changed.size_ && !cutOffFound; ++t) {
                    const int item = changed.items_[t];
                    if (item < numCons_) TVO_THROW(TvoRetPosBug);
                    const int k = item - numCons_;
                    if (!(colLen_[k] + w < effort)) continue;
                    TVO_DEBUG_ASSERT(sKeys.items_[t].idx == item && sLos.items_[t].idx == item &&
                                     sUps.items_[t].idx == item);
                    const char oldKey = sKeys.items_[t].val;
                    const char nowKey = vars_.GetKeys()[k];
                    const double nowLo = vars_.GetLos()[k];
                    const double nowUp = vars_.GetUps()[k];
                    RoundCandidate cand;
                    cand.col = k;
                    cand.integer = IsIntegerType(vars_.GetTypes()[k]);
                    if (HasLoBound(nowKey) &&
                        (!HasLoBound(oldKey) || nowLo > sLos.items_[t].val + kProbeTol)) {
                        cand.raised = true;
                        cand.value = nowLo;
                    } else if (HasUpBound(nowKey) &&
                               (!HasUpBound(oldKey) || nowUp < sUps.items_[t].val - kProbeTol)) {
                        cand.raised = false;
                        cand.value = nowUp;
                    } else {
                        continue;
                    }
                    if (!OfferToSlot(slots[0], refs[0], cand) && !OfferToSlot(slots[1], refs[1], cand))
                        OfferToSlot(slots[2], refs[2], cand);
                    if (IsCutOffByBound(item, cand.value, !cand.raised, cutOff())) cutOffFound = true;
                }
            }
            restoreListed();
        }
        if (result && !cutOffFound) {
            for (int s = 0; s < 3 && result; ++s) {
                const RoundCandidate& c = slots[s];
                if (c.col < 0 || !(w < effort)) continue;
                if (s > 0) {
                    if (cutOffFound) continue;
                    const char k = vars_.GetKeys()[c.col];
                    const bool outside = (HasUpBound(k) && c.value >= vars_.GetUps()[c.col] + tolPrim_) ||
                                         (HasLoBound(k) && c.value <= vars_.GetLos()[c.col] - tolPrim_);
                    if (k == TvoBndFx || outside) continue;
                }
                const int item = numCons_ + c.col;
                result = c.raised ? SimpleRoundUpRecursive(item, c.value, depth + 1, maxDepth, maxRows,
                                                           effort - w, keys, los, ups, cutOffFound)
                                  : SimpleRoundDownRecursive(item, c.value, depth + 1, maxDepth, maxRows,
                                                             effort - w, keys, los, ups, cutOffFound);
            }
        }
    }

    if (depth == 0) {
        // Columns the caller listed go back to the attached data, their counts with them.
        for (int t = 0; t < keys.size_; ++t) {
            const int item = keys.items_[t].idx;
            if (item < numCons_) continue;
            const int k = item - numCons_;
            const char nowKey = vars_.GetKeys()[k];
            const char refKey = varsRef_->GetKeys()[k];
            const int* ri = colMatrix_->GetVecIdx(k);
            const double* rv = colMatrix_->GetVecVal(k);
            for (int p = 0; p < colLen_[k]; ++p)
                MoveCounts(rv[p], nowKey, refKey, maxActInf_[ri[p]], minActInf_[ri[p]]);
            WriteBounds(vars_, k, refKey, varsRef_->GetLos()[k], varsRef_->GetUps()[k]);
        }
    }
    for (int p = 0; p < colLen; ++p)
        MoveCounts(colVal[p], key1, key0, maxActInf_[colIdx[p]], minActInf_[colIdx[p]]);
    WriteBounds(vars_, j, key0, lo0, up0);
    restoreSums();
    return result;
}

}  // namespace tvo
