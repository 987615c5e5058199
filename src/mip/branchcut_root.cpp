// Root processing on the master thread: global propagation into the driver's bounds, the take-over
// of the root worker's bounds and cuts, and status keys that agree with the problem's bounds.
#include <cfloat>
#include <cstdint>

#include "cuts/cutpool/cutpool.h"
#include "mip/branchcut.h"
#include "mip/domainpropagation.h"
#include "mip/logics.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tree/tree.h"
#include "tree/treeworker.h"
#include "tree/treeworker_items.h"

namespace tvo {

namespace {

// NaN counts as a change.
bool Differs(double a, double b) {
    return !(a == b);
}

// The status key of a value x against the bound key and bounds the problem has now: a
// non-basic key names a bound only where x still sits on it.
char AdjustedStatusKey(char status, char bndKey, double x, double lo, double up, double tol) {
    switch (status) {
        case TvoStaFx: {
            if (bndKey == TvoBndFx) return TvoStaFx;
            char k = x - tol < lo ? static_cast<char>(TvoStaLo) : static_cast<char>(TvoStaSb);
            if (HasUpBound(bndKey) && up < x + tol) k = TvoStaUp;
            return k;
        }
        case TvoStaLo:
            if (HasLoBound(bndKey)) return x - tol > lo ? TvoStaSb : TvoStaLo;
            if (bndKey == TvoBndUp) return x + tol < up ? TvoStaSb : TvoStaUp;
            return TvoStaSb;
        case TvoStaUp:
            if (HasUpBound(bndKey)) return x + tol < up ? TvoStaSb : TvoStaUp;
            if (bndKey == TvoBndLo) return x - tol > lo ? TvoStaSb : TvoStaLo;
            return TvoStaSb;
        default:
            return status;
    }
}

void AdjustKeys(const RowColData& data, int count, const double* x, char* keys, double tol) {
    for (int k = 0; k < count; ++k) {
        const char bndKey = data.GetKeys()[k];
        const double lo = HasLoBound(bndKey) ? data.GetLos()[k] : -DBL_MAX;
        const double up = HasUpBound(bndKey) ? data.GetUps()[k] : DBL_MAX;
        keys[k] = AdjustedStatusKey(keys[k], bndKey, x[k], lo, up, tol);
    }
}

// Switches the propagation's cover step on for one call and back on every way out.
class CoverPropagationOn {
public:
    explicit CoverPropagationOn(DomainPropagation& dp) : dp_(dp), saved_(dp.GetDoCoverPropagation()) {
        dp_.SetDoCoverPropagation(true);
    }
    ~CoverPropagationOn() { dp_.SetDoCoverPropagation(saved_); }
    CoverPropagationOn(const CoverPropagationOn&) = delete;
    CoverPropagationOn& operator=(const CoverPropagationOn&) = delete;

private:
    DomainPropagation& dp_;
    bool saved_;
};

}  // namespace

DomainPropRet BranchCut::DoDomainPropagation(int& a, int& b, int& c, int& d) {
    TVO_TRY {
        if (intParams_.GetElem(TvoPrmIntMipLocalNodePresolve).Get(ParamCur) < 2) return DomainPropRetNone;
        DomainPropagation& dp = *domainPropagation_;
        CoverPropagationOn cover(dp);
        const DomainPropRet r = dp.DoDomainPropagation(a, b, c, d);
        // A cut-off or infeasible problem keeps its global bounds: the search ends on it.
        if (r != DomainPropRetCutOff && r != DomainPropRetPrimalInfeasible &&
            r != DomainPropRetDualInfeasible)
            dp.UpdateActivity(*this);
        return r;
    }
    TVO_CATCH
}

void BranchCut::AdjustStatusKeys(Sol<double>& sol) {
    TVO_TRY {
        if (sol.GetNumCons() != numCons_ || sol.GetNumVars() != numVars_ ||
            consData_->GetSize() != numCons_ || varsData_->GetSize() != numVars_)
            TVO_THROW(TvoRetPosBug);
        const double tol = dbParams_.GetElem(TvoPrmDbSimTolPrim).Get(ParamCur);
        // The writable access marks the solution changed (status unknown, key lists stale).
        char* ks = sol.ModifyKs();
        char* kx = sol.ModifyKx();
        AdjustKeys(*consData_, numCons_, sol.GetXs(), ks, tol);
        AdjustKeys(*varsData_, numVars_, sol.GetXx(), kx, tol);
    }
    TVO_CATCH
}

void BranchCut::RootUpdateAfterSolve(TreeWorker& root, bool timeLimitStop) {
    TVO_TRY {
        const int m = numCons_;
        const int n = numVars_;
        const int numWorkers = tree_->GetNumWorkers();
        const int rootIdx = root.GetWorkerIdx();
        DomainPropagation& dp = *domainPropagation_;

        // The root worker's node bounds hold for the whole tree.
        for (int side = 0; side < 2; ++side) {
            const bool rows = side == 0;
            const RowColData& local = rows ? root.GetLocalCons() : root.GetLocalVars();
            RowColData& global = rows ? *consCopy_ : *varsCopy_;
            const int count = rows ? m : n;
            if (local.GetSize() != count || global.GetSize() != count) TVO_THROW(TvoRetPosBug);
            for (int k = 0; k < count; ++k) {
                const int item = rows ? k : m + k;
                const char oldType = global.GetTypes()[k];
                const char oldKey = global.GetKeys()[k];
                const double oldLo = global.GetLos()[k];
                const double oldUp = global.GetUps()[k];
                const char type = local.GetTypes()[k];
                const char key = local.GetKeys()[k];
                const double lo = local.GetLos()[k];
                const double up = local.GetUps()[k];
                if (type != oldType) {
                    global.GetTypesRW()[k] = type;
                    tree_->AddGlobalBnd(item, type, oldKey, oldLo, oldUp);
                    if (!rows) dp.UpdatePrimalTypesOrg(k, oldType, type, true);
                }
                if (key != oldKey || Differs(lo, oldLo) || Differs(up, oldUp)) {
                    WriteItemBounds(global, k, key, lo, up);
                    tree_->AddGlobalBnd(item, type, key, lo, up);
                    if (rows)
                        dp.UpdatePrimalBoundsSlack(k, oldKey, oldLo, oldUp, key, lo, up, true, true);
                    else
                        dp.UpdatePrimalBoundsOrg(k, oldKey, oldLo, oldUp, key, lo, up, true);
                }
                // Each announcement can cost much on a large model (many covers to shrink).
                if (!timeLimitStop && oldKey != TvoBndFx && key == TvoBndFx)
                    logics_->PermanentFix(item, type == TvoVarTypeBin, false, true, true, lo);
            }
        }

        // Which pool each cut of the root LP lives in.
        const int numCuts = root.GetNumLpCuts();
        const TvoVector<std::uint64_t>& ids = root.GetLpCutIds();
        if (numCuts < 0 || static_cast<std::size_t>(numCuts) > ids.size()) TVO_THROW(TvoRetPosBug);
        for (int k = 0; k < numCuts; ++k) {
            const std::uint64_t id = ids[static_cast<std::size_t>(k)];
            const bool inFirst = cutPoolA_->GetCutIdx(id) >= 0;
            if (!inFirst && cutPoolB_->GetCutIdx(id) < 0) TVO_THROW(TvoRetPosBug);
            (*rootCuts_)[id] = inFirst;
        }

        // Every other worker starts from the root worker's state.
        const Sol<double>& cutSol = root.GetCutSol();
        if (numCuts > 0 && cutSol.GetNumCons() < numCuts) TVO_THROW(TvoRetPosBug);
        for (int i = 0; i < numWorkers; ++i) {
            if (i == rootIdx) continue;
            TreeWorker& tw = tree_->GetTreeWorker(i);
            const int idx = tw.GetWorkerIdx();
            const bool busy = idx >= 0 && static_cast<std::size_t>(idx) < workerStates_.size() &&
                              workerStates_[static_cast<std::size_t>(idx)] == 2;
            if (!busy) tree_->WorkerApplyActivityVec(tw, lpSol_.get());
            tw.UpdateFromRoot(root);
            for (int k = 0; k < numCuts; ++k)
                tw.SetSolution(m + n + k, cutSol.GetKs()[k], cutSol.GetXs()[k], cutSol.GetY()[k]);
        }
    }
    TVO_CATCH
}

}  // namespace tvo
