// Tree worker: the bounds and types valid in the whole tree (the worker's own copy), and the
// implications between items that the worker learns and turns into global bounds. A global bound
// only tightens; an item that becomes fixed globally is announced to both logic stores once.
#include <algorithm>
#include <cfloat>

#include "mip/logics.h"
#include "rowcol/rowcoldata.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tree/treeworker.h"
#include "tree/treeworker_boundrule.h"
#include "tree/treeworker_items.h"

namespace tvo {

// The proposal is merged into the stored bound pair, which is written back when TightenBoundPair
// reports a change. In a dive the method returns true without reading or writing any bound, so
// true does not prove that a global bound moved. The stores hear of a fix when syncLogics is set
// and the key goes from not fixed to fixed in this very call.
bool TreeWorker::UpdateGlobalBnd(int idx, char key, double lo, double up, bool syncLogics) {
    TVO_TRY {
        if (idx < 0 || idx >= numCons_ + numVars_) TVO_THROW(TvoRetPosBug);
        // While probing, bounds are tentative and must not reach the whole tree.
        if (inDive_) return true;
        if (debugSol_ != nullptr && DebugSolBeatsIncumbent()) DebugSolCheckBound(idx, key, lo, up);
        const bool isRow = idx < numCons_;
        const int k = isRow ? idx : idx - numCons_;
        RowColData& global = isRow ? *globalCons_ : *globalVars_;
        const char type = global.GetTypes()[k];
        const char oldKey = global.GetKeys()[k];
        char newKey = oldKey;
        double newLo = global.GetLos()[k];
        double newUp = global.GetUps()[k];
        const bool changed = TightenBoundPair(type, newKey, newLo, newUp, key, lo, up, 1e-6, kBoundFixTol);
        if (changed) WriteItemBounds(global, k, newKey, newLo, newUp);
        if (syncLogics && oldKey != TvoBndFx && newKey == TvoBndFx) AnnouncePermanentFix(idx, newLo, true);
        return changed;
    }
    TVO_CATCH
}

// The reference is in and out: after a change, up holds the bound as it was stored, and the caller
// can hand that value on to the node's own bounds. Index checks and the write itself are in
// UpdateGlobalSide.
bool TreeWorker::UpdateGlobalUpBnd(int item, double& up, bool localFixRecorded) {
    TVO_TRY {
        return UpdateGlobalSide(item, up, true, localFixRecorded);
    }
    TVO_CATCH
}

bool TreeWorker::UpdateGlobalLoBnd(int item, double& lo, bool localFixRecorded) {
    TVO_TRY {
        return UpdateGlobalSide(item, lo, false, localFixRecorded);
    }
    TVO_CATCH
}

// Shared body of the one-sided updates. It has no TVO_TRY of its own, because both callers wrap
// it. Item numbers put rows first: with numCons_ = 10, item 7 is row 7 and item 12 is column 2.
bool TreeWorker::UpdateGlobalSide(int item, double& bound, bool upper, bool localFixRecorded) {
    if (item < 0 || item >= numCons_ + numVars_) TVO_THROW(TvoRetPosBug);
    // In a dive the answer is true with bound left as passed, so a caller that tests the result
    // still goes on to its local update with its own value.
    if (inDive_) return true;
    const double t = dbParam_.GetElem(TvoPrmDbSimTolPrim).Get(1);
    const bool isRow = item < numCons_;
    const int k = isRow ? item : item - numCons_;
    RowColData& global = isRow ? *globalCons_ : *globalVars_;
    const char type = global.GetTypes()[k];
    const char oldKey = global.GetKeys()[k];
    char key = oldKey;
    double lo = global.GetLos()[k];
    double up = global.GetUps()[k];
    const bool changed = upper ? TightenUpSide(type, key, lo, up, bound, t, kBoundFixTol)
                               : TightenLoSide(type, key, lo, up, bound, t, kBoundFixTol);
    if (!changed) return false;
    WriteItemBounds(global, k, key, lo, up);
    // Hand back the stored value instead of the proposed one. AddImplication and TightImplication
    // pass it to the local update, which keeps node and tree on the same number.
    bound = upper ? up : lo;
    // Comparing with the key from before the write keeps an item that was already fixed from being
    // announced a second time.
    if (oldKey != TvoBndFx && key == TvoBndFx) AnnouncePermanentFix(item, bound, localFixRecorded);
    return true;
}

// The item just became fixed at w in the whole tree: both stores drop it for good, told whether
// the node already counts it as fixed there at the same value.
void TreeWorker::AnnouncePermanentFix(int item, double w, bool localFixRecorded) {
    const bool isRow = item < numCons_;
    const int k = isRow ? item : item - numCons_;
    const RowColData& local = isRow ? *localCons_ : *localVars_;
    const bool isBin = (isRow ? *globalCons_ : *globalVars_).GetTypes()[k] == TvoVarTypeBin;
    // The comparison is exact, without a tolerance. A node that fixed the item at 1 counts as
    // fixed for w = 1, but not for w = 0; without localFixRecorded the answer is false whatever
    // the node holds.
    const bool fixedLocally = localFixRecorded && local.GetKeys()[k] == TvoBndFx && local.GetLos()[k] == w;
    globalLogics_->PermanentFix(item, isBin, fixedLocally, true, true, w);
    localLogics_->PermanentFix(item, isBin, fixedLocally, true, true, w);
}

// The global type is overwritten whatever it was, while the node's type is only ever raised.
// Setting binary raises a node type of integer or continuous; setting integer leaves a binary node
// type alone; setting continuous changes nothing in the node. A dive changes neither.
void TreeWorker::SetGlobalType(int idx, char type) {
    TVO_TRY {
        if (idx < 0 || idx >= numCons_ + numVars_) TVO_THROW(TvoRetPosBug);
        if (inDive_) return;
        const bool isRow = idx < numCons_;
        const int k = isRow ? idx : idx - numCons_;
        const char localType = (isRow ? *localCons_ : *localVars_).GetTypes()[k];
        (isRow ? *globalCons_ : *globalVars_).GetTypesRW()[k] = type;
        // The node may not be less integral than the whole tree.
        const bool raise =
            (type == TvoVarTypeBin && localType != TvoVarTypeBin) ||
            ((type == TvoVarTypeInt || type == TvoVarTypeSemiInt) && !IsIntegerType(localType));
        if (raise) SetLocalType(idx, type, false, true, true);
    }
    TVO_CATCH
}

// Takes column indexes, not items. For each entry the bounds go in before the type, so the
// tightening still works with the type the column had before. Entries are applied one by one: when
// a bad index throws, the earlier ones have already taken effect.
void TreeWorker::UpdateGlobalOrgBndIdx(int num, int* vars, char* types, char* keys, double* lo, double* up,
                                       bool updateLogics) {
    TVO_TRY {
        if (inDive_) return;
        for (int i = 0; i < num; ++i) {
            // This check has to come before the shift by numCons_. With numCons_ = 10, an index of
            // -3 would become item 7, a valid row, and pass the range test in UpdateGlobalBnd.
            if (vars[i] < 0 || vars[i] >= numVars_) TVO_THROW(TvoRetPosBug);
            UpdateGlobalBnd(numCons_ + vars[i], keys[i], lo[i], up[i], updateLogics);
            SetGlobalType(numCons_ + vars[i], types[i]);
        }
    }
    TVO_CATCH
}

// Row counterpart of UpdateGlobalOrgBndIdx, with the stores told of new fixes in every case. A row
// index is its item number as it stands.
void TreeWorker::UpdateGlobalSlackBndIdx(int num, int* cons, char* types, char* keys, double* lo,
                                         double* up) {
    TVO_TRY {
        if (inDive_) return;
        for (int i = 0; i < num; ++i) {
            // Needed besides the item test in UpdateGlobalBnd, which would accept an index from
            // numCons_ upwards as a column.
            if (cons[i] < 0 || cons[i] >= numCons_) TVO_THROW(TvoRetPosBug);
            UpdateGlobalBnd(cons[i], keys[i], lo[i], up[i], true);
            SetGlobalType(cons[i], types[i]);
        }
    }
    TVO_CATCH
}

// Records that binary item j, at 0 for side 0 and otherwise at 1, implies a bound on item k. The
// result is false when cliques already give the bound or the global store declines it, and true
// once recorded, even if no bound moved. *changed is set to true on a tightening and otherwise
// left untouched, so the caller initialises it.
bool TreeWorker::AddImplication(int j, char side, char impliedKey, int k, double value, bool* changed,
                                bool ignored) {
    TVO_TRY {
        const int total = numCons_ + numVars_;
        if (j < 0 || j >= total || k < 0 || k >= total) TVO_THROW(TvoRetPosBug);
        if (debugSol_ != nullptr) DebugSolCheckImpl(j, side, impliedKey, k, value);
        if (ItemType(*globalCons_, *globalVars_, numCons_, j) != TvoVarTypeBin) TVO_THROW(TvoRetPosBug);

        const bool kIsRow = k < numCons_;
        const int kk = kIsRow ? k : k - numCons_;
        const RowColData& gk = kIsRow ? *globalCons_ : *globalVars_;
        const char kType = gk.GetTypes()[kk];
        const char kKey = gk.GetKeys()[kk];
        const double kLo = gk.GetLos()[kk];
        const double kUp = gk.GetUps()[kk];
        const bool kb = kType == TvoVarTypeBin;
        const bool wantUp = impliedKey == TvoBndUp;
        Logics& store = *globalLogics_;

        if (kb) {
            // For a binary k a clique may already say as much. If the cliques give k <= 0 and the
            // new bound is also 0, nothing is stored; if they give no better than k <= 1, the
            // implication is news.
            const double c = store.GetCliqueImpliedBound(j, side == 1, wantUp, k);
            if (wantUp ? c <= value + 1e-6 : c >= value - 1e-6) return false;
        }
        auto record = [&](Logics& into) {
            // Used for both stores with k's bounds as read above, before any tightening. The
            // global store goes first and decides; newLogics_ receives what it accepted, and the
            // second result is not looked at.
            return side == 0
                       ? into.AddImplicationLo(j, impliedKey, k, kType, kKey, kLo, kUp, value, true, nullptr)
                       : into.AddImplicationUp(j, impliedKey, k, kType, kKey, kLo, kUp, value, true, nullptr);
        };
        if (!record(store)) return false;
        record(*newLogics_);

        // With j at either value implying a bound on k, the weaker of the two holds everywhere.
        const char other = side == 0 ? 1 : 0;
        const double refLo =
            kIsRow ? rowMinBnd_[static_cast<std::size_t>(kk)] : varMinBnd_[static_cast<std::size_t>(kk)];
        const double refUp =
            kIsRow ? rowMaxBnd_[static_cast<std::size_t>(kk)] : varMaxBnd_[static_cast<std::size_t>(kk)];
        bool tightened = false;
        if (!wantUp) {
            // The bound on k with j at its other value, where -DBL_MAX stands for none.
            // Implication and clique bounds hold together, so for a binary k the larger one
            // counts.
            double r = store.GetImpliedBound(j, other, 0, k);
            if (kb) {
                const double c = store.GetCliqueImpliedBound(j, other == 1, false, k);
                if (c > -DBL_MAX) r = std::max(r, c);
            }
            if (r > -DBL_MAX) {
                // If j = 0 gives k >= 3 and j = 1 gives k >= 5, then k >= 3 holds in either case.
                // Without a bound from the other side nothing follows for the whole tree.
                double w = std::min(value, r);
                if (IsLoBoundTighterRef(k, kType, kKey, kLo, kUp, w, refLo, refUp, 0.2, 1e-6) &&
                    UpdateGlobalLoBnd(k, w, true)) {
                    // Comes after the global update because that call may have replaced w by the
                    // stored bound.
                    UpdateLocalLoBnd(k, w, false, false, true, false);
                    tightened = true;
                }
            }
        } else {
            // Mirror of the lower case: DBL_MAX means no bound, the smaller of implication and
            // clique bound is the stronger, and the larger of the two sides holds everywhere.
            // Limits of 4 and 7 give k <= 7.
            double r = store.GetImpliedBound(j, other, 1, k);
            if (kb) {
                const double c = store.GetCliqueImpliedBound(j, other == 1, true, k);
                if (c < DBL_MAX) r = std::min(r, c);
            }
            if (r < DBL_MAX) {
                double w = std::max(value, r);
                if (IsUpBoundTighterRef(k, kType, kKey, kLo, kUp, w, refLo, refUp, 0.2, 1e-6) &&
                    UpdateGlobalUpBnd(k, w, true)) {
                    UpdateLocalUpBnd(k, w, false, false, true, false);
                    tightened = true;
                }
            }
        }
        if (kb && TightImplication(k, j, ignored)) tightened = true;
        if (tightened && changed != nullptr) *changed = true;
        return true;
    }
    TVO_CATCH
}

// The roles are turned round against AddImplication: here k is the item whose two values are
// compared and j the one that gets the bounds. A j that is not binary ends the call with false,
// whereas AddImplication throws.
bool TreeWorker::TightImplication(int k, int j, bool ignored) {
    (void)ignored;
    TVO_TRY {
        const int total = numCons_ + numVars_;
        if (j < 0 || j >= total || k < 0 || k >= total) TVO_THROW(TvoRetPosBug);
        if (ItemType(*globalCons_, *globalVars_, numCons_, j) != TvoVarTypeBin) return false;
        Logics& store = *globalLogics_;
        const bool jIsRow = j < numCons_;
        const int jj = jIsRow ? j : j - numCons_;
        const RowColData& g = jIsRow ? *globalCons_ : *globalVars_;
        const double refLo =
            jIsRow ? rowMinBnd_[static_cast<std::size_t>(jj)] : varMinBnd_[static_cast<std::size_t>(jj)];
        const double refUp =
            jIsRow ? rowMaxBnd_[static_cast<std::size_t>(jj)] : varMaxBnd_[static_cast<std::size_t>(jj)];
        bool result = false;

        // Whatever value k takes, j is at least the smaller of the two implied lower bounds.
        const double aLo =
            std::min(store.GetImpliedBound(k, TvoBndLo, 0, j), store.GetImpliedBound(k, TvoBndUp, 0, j));
        const double cLo = std::min(store.GetCliqueImpliedBound(k, false, false, j),
                                    store.GetCliqueImpliedBound(k, true, false, j));
        double w = std::max(aLo, cLo);
        if (w > -DBL_MAX && w > g.GetLos()[jj] &&
            IsLoBoundTighterRef(j, g.GetTypes()[jj], g.GetKeys()[jj], g.GetLos()[jj], g.GetUps()[jj], w,
                                refLo, refUp, 0.2, 1e-6) &&
            UpdateGlobalLoBnd(j, w, true)) {
            // g refers to the live global data, so the upper half below already sees a lower bound
            // or a fix written here.
            UpdateLocalLoBnd(j, w, false, false, true, false);
            result = true;
        }

        const double aUp =
            std::max(store.GetImpliedBound(k, TvoBndLo, 1, j), store.GetImpliedBound(k, TvoBndUp, 1, j));
        const double cUp = std::max(store.GetCliqueImpliedBound(k, false, true, j),
                                    store.GetCliqueImpliedBound(k, true, true, j));
        w = std::min(aUp, cUp);
        if (w < DBL_MAX && w < g.GetUps()[jj] &&
            IsUpBoundTighterRef(j, g.GetTypes()[jj], g.GetKeys()[jj], g.GetLos()[jj], g.GetUps()[jj], w,
                                refLo, refUp, 0.2, 1e-6) &&
            UpdateGlobalUpBnd(j, w, true)) {
            // As with the lower bound, each source is first weakened over both values of k and
            // then the stronger source is taken. A source that lacks a bound for one value of k
            // yields DBL_MAX and drops out of the minimum.
            UpdateLocalUpBnd(j, w, false, false, true, false);
            result = true;
        }
        return result;
    }
    TVO_CATCH
}

}  // namespace tvo
