// Tree worker: the single-side bound tightenings through which propagation, branching, cuts and
// heuristics change a node's bounds, the crossing tests of a node start, and the global bound
// changes other workers left pending.
#include "mip/domainpropagation.h"
#include "mip/logics.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tree/tree.h"
#include "tree/treeworker.h"
#include "tree/treeworker_boundrule.h"
#include "tree/treeworker_items.h"

namespace tvo {

namespace {

// Ra or Fx with the upper bound more than tol below the lower one.
bool Crosses(char key, double lo, double up, double tol) {
    return (key == TvoBndRa || key == TvoBndFx) && up + tol < lo;
}

// The node steps report "nothing found" with the value 0 of the node result.
constexpr BasisSelectRet kNothingFound = BasisSelectRetBranched;

}  // namespace

bool TreeWorker::UpdateLocalUpBnd(int item, double& up, bool alsoGlobal, bool unused, bool updatePropagation,
                                  bool updateLogics) {
    (void)unused;
    TVO_TRY {
        return UpdateLocalSide(item, up, true, alsoGlobal, updatePropagation, updateLogics);
    }
    TVO_CATCH
}

bool TreeWorker::UpdateLocalLoBnd(int item, double& lo, bool alsoGlobal, bool unused, bool updatePropagation,
                                  bool updateLogics) {
    (void)unused;
    TVO_TRY {
        return UpdateLocalSide(item, lo, false, alsoGlobal, updatePropagation, updateLogics);
    }
    TVO_CATCH
}

bool TreeWorker::UpdateLocalSide(int item, double& bound, bool upper, bool alsoGlobal, bool updatePropagation,
                                 bool updateLogics) {
    if (item < 0 || item >= numCons_ + numVars_) TVO_THROW(TvoRetPosBug);
    const double tol = dbParam_.GetElem(TvoPrmDbSimTolPrim).Get(1);
    if (alsoGlobal) {
        double copy = bound;
        if (upper)
            UpdateGlobalUpBnd(item, copy, updateLogics);
        else
            UpdateGlobalLoBnd(item, copy, updateLogics);
    }

    const bool isRow = item < numCons_;
    const int k = isRow ? item : item - numCons_;
    RowColData& local = isRow ? *localCons_ : *localVars_;
    const char type = local.GetTypes()[k];
    const char oldKey = local.GetKeys()[k];
    const double oldLo = local.GetLos()[k];
    const double oldUp = local.GetUps()[k];
    char key = oldKey;
    double lo = oldLo;
    double up = oldUp;
    const bool changed = upper ? TightenUpSide(type, key, lo, up, bound, tol, kBoundFixTol)
                               : TightenLoSide(type, key, lo, up, bound, tol, kBoundFixTol);
    if (changed) {
        WriteItemBounds(local, k, key, lo, up);
        // The node-LP copy follows by the same rule with its own type and key.
        const int lpIdx =
            isRow ? lpInvPermCons_[static_cast<std::size_t>(k)] : lpInvPermVars_[static_cast<std::size_t>(k)];
        if (lpIdx < (isRow ? lpCons_ : lpVars_)) {
            RowColData& lp = isRow ? *lpConsData_ : *lpVarsData_;
            const double shift = isRow ? lpRowShift_[static_cast<std::size_t>(lpIdx)] : 0.0;
            char lpKey = lp.GetKeys()[lpIdx];
            double lpLo = lp.GetLos()[lpIdx];
            double lpUp = lp.GetUps()[lpIdx];
            const char lpType = lp.GetTypes()[lpIdx];
            const bool lpChanged =
                upper ? TightenUpSide(lpType, lpKey, lpLo, lpUp, up - shift, tol, kBoundFixTol)
                      : TightenLoSide(lpType, lpKey, lpLo, lpUp, lo - shift, tol, kBoundFixTol);
            if (lpChanged) WriteItemBounds(lp, lpIdx, lpKey, lpLo, lpUp);
        }
        if (!NodeSolStaysValid(*nodeLpSol_, numCons_, item, key, lo, up)) primValid_ = false;
        if (!isRow) UpdateActivityAndSol(item);
        if (updatePropagation) {
            if (isRow)
                domainPropagation_->UpdatePrimalBoundsSlack(k, oldKey, oldLo, oldUp, key, lo, up, true, true);
            else
                domainPropagation_->UpdatePrimalBoundsOrg(k, oldKey, oldLo, oldUp, key, lo, up, true);
        }
        bound = upper ? up : lo;
    }
    // At the root with the global switch the global update told the stores already, as a
    // permanent fixing; only a dive fixes locally there.
    const bool logicsStep = updateLogics && (!alsoGlobal || inDive_);
    if (changed && logicsStep) {
        const double value = upper ? up : lo;
        const bool isBin = type == TvoVarTypeBin;
        if (oldKey == TvoBndFx && key == TvoBndFx && oldLo != value) {
            globalLogics_->LocalUnFix(item, isBin, oldLo);
            localLogics_->LocalUnFix(item, isBin, oldLo);
            globalLogics_->LocalFix(item, isBin, value);
            localLogics_->LocalFix(item, isBin, value);
        } else if (oldKey != TvoBndFx && key == TvoBndFx) {
            globalLogics_->LocalFix(item, isBin, value);
            localLogics_->LocalFix(item, isBin, value);
        }
    }
    // Every side is checked: an upper bound moved at the root together with the global one
    // would otherwise cut the debug solution off locally unseen.
    if (debugSol_ != nullptr && !inDive_ && IsDebugSolValid()) DebugSolCheckBound(item, key, lo, up);
    return changed;
}

BasisSelectRet TreeWorker::CheckInfBounds() {
    const double tol = dbParam_.GetElem(TvoPrmDbSimTolPrim).Get(1);
    for (const RowColData* d : {localCons_.get(), localVars_.get()}) {
        const char* keys = d->GetKeys();
        const double* lo = d->GetLos();
        const double* up = d->GetUps();
        for (int k = 0; k < d->GetSize(); ++k)
            if (Crosses(keys[k], lo[k], up[k], tol)) return BasisSelectRetInfeasible;
    }
    return kNothingFound;
}

bool TreeWorker::CheckBranchInfGlobal(int idx, char key, double lo, double up, double tol) {
    if (idx < 0 || idx >= numCons_ + numVars_) TVO_THROW(TvoRetPosBug);
    const bool isRow = idx < numCons_;
    const RowColData& g = isRow ? *globalCons_ : *globalVars_;
    const int k = isRow ? idx : idx - numCons_;
    const char gk = g.GetKeys()[k];
    if (HasUpBound(gk) && HasLoBound(key) && g.GetUps()[k] < lo - tol) return true;
    if (HasLoBound(gk) && HasUpBound(key) && up < g.GetLos()[k] - tol) return true;
    return false;
}

BasisSelectRet TreeWorker::ApplyGlobalBndCache() {
    TVO_TRY {
        // A dive works on tentative bounds: the changes wait for the next real node.
        if (inDive_) return kNothingFound;
        const double tol = dbParam_.GetElem(TvoPrmDbSimTolPrim).Get(1);
        BasisSelectRet result = kNothingFound;
        TvoVector<TvoBoundSet>& cache = *globalBndCache_;
        for (std::size_t p = 0; p < cache.size(); ++p) {
            const TvoBoundSet rec = cache[p];
            if (rec.index < 0 || rec.index >= numCons_ + numVars_) TVO_THROW(TvoRetPosBug);
            const bool isRow = rec.index < numCons_;
            const int k = isRow ? rec.index : rec.index - numCons_;
            if (rec.type != (isRow ? *globalCons_ : *globalVars_).GetTypes()[k])
                SetGlobalType(rec.index, rec.type);
            char key = rec.key;
            double lo = rec.lo;
            double up = rec.up;
            if (UpdateLocalBnd(rec.index, key, lo, up, true, false, true, true, true) &&
                Crosses(key, lo, up, tol))
                result = BasisSelectRetInfeasible;
        }
        cache.clear();
        return result;
    }
    TVO_CATCH
}

}  // namespace tvo
