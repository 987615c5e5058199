// Domain propagation: the bounds that fixed binaries impose through the logic stores, applied to
// the local data or handed to a target (the tree worker's node and global bounds).
#include <cmath>

#include "memmanager/memman.h"
#include "mip/domainpropagation.h"
#include "mip/logics.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// Works out what each binary fixed at 0 or 1 implies for other items and writes the resulting
// bounds either to the local data through ApplyImpliedBound or to a target object. Rows and
// variables share one index space, with rows at 0 to numCons_ - 1 and variables after them. The
// candidates come from unfixedBins_ or are simply all items. Whatever has entered unfixedBins_
// while a candidate was handled is merged into the work list afterwards, so chains of implications
// are followed until the list is empty or a contradiction is found.
constexpr int kItemPool = 2;

bool IsIntegral(char type) {
    return type == TvoVarTypeBin || type == TvoVarTypeInt || type == TvoVarTypeSemiInt;
}

}  // namespace

// Derives the new bound key from the old key and the side being set, then hands on both bounds,
// the untouched side unchanged. The caller must already have dropped redundant bounds and ruled
// out crossing ones, as RunImplicationPropagation does.
void DomainPropagation::ApplyImpliedBound(int k, double b, bool lower) {
    const bool isRow = k < numCons_;
    RowColData& d = isRow ? cons_ : vars_;
    const int p = isRow ? k : k - numCons_;
    const char key = d.GetKeys()[p];
    const double lo = d.GetLos()[p], up = d.GetUps()[p];
    const double tol = tolPrim_;
    char nk = key;
    if (lower) {
        // A free item becomes one-sided, while an existing opposite bound makes it a range or
        // fixes it. With an upper bound of 5, a new lower bound of 3 gives a range and one of 5
        // gives a fixed item. An item that has only the side being set keeps its key.
        if (key == TvoBndFr)
            nk = TvoBndLo;
        else if (key == TvoBndUp || key == TvoBndRa)
            nk = std::fabs(up - b) < tol ? TvoBndFx : TvoBndRa;
    } else {
        if (key == TvoBndFr)
            nk = TvoBndUp;
        else if (key == TvoBndLo || key == TvoBndRa)
            nk = std::fabs(b - lo) < tol ? TvoBndFx : TvoBndRa;
    }
    if (isRow) {
        BumpStat(DomainPropStatTightCons);
    } else {
        const bool integral = IsIntegral(d.GetTypes()[p]);
        // Going from a range to fixed joins two bounds that both existed, so it is not counted as
        // a new bound. Going from one-sided to fixed is, because the missing side was supplied.
        if (nk != key && !(key == TvoBndRa && nk == TvoBndFx)) {
            BumpStat(DomainPropStatNewBounds);
            if (integral) BumpStat(DomainPropStatNewBoundsInteger);
        }
        if (nk == TvoBndFx) {
            BumpStat(DomainPropStatFix);
            // Binaries also pass the integral test, so their own counter has to be tried first.
            if (d.GetTypes()[p] == TvoVarTypeBin)
                BumpStat(DomainPropStatFixBin);
            else if (integral)
                BumpStat(DomainPropStatFixInteger);
        } else {
            BumpStat(DomainPropStatTight);
            if (integral) BumpStat(DomainPropStatTightInteger);
        }
    }
    UpdatePrimalBounds(k, key, lo, up, nk, lower ? b : lo, lower ? up : b, true, true);
}

// Returns reduced once an implied bound beats the present one by more than the tolerance, even if
// that bound is then declined; numChanges counts the ones taken. The four counters are added to
// and not reset here, so the caller must initialise them. Changes made before a contradiction is
// found are left in place.
DomainPropRet DomainPropagation::RunImplicationPropagation(int& numChanges, int& numNewBounds, int& numFixed,
                                                           int& numFixedInteger, ImpliedBoundTarget* target,
                                                           bool allItems) {
    TVO_TRY {
        const double tol = tolPrim_;
        const int total = numCons_ + numVars_;
        IntVector cand(tools_, total, kItemPool);
        if (allItems) {
            // The full list already contains whatever is pending in unfixedBins_, so that list can
            // be cleared below in both cases.
            for (int k = 0; k < total; ++k) cand.AddIdx(k);
        } else {
            for (const int k : unfixedBins_) {
                if (k < 0 || k >= total) TVO_THROW(TvoRetPosBug);
                cand.AddIfAbsent(k);
            }
        }
        unfixedBins_.clear();
        DomainPropRet result = DomainPropRetNone;
        while (cand.size_ > 0 && result != DomainPropRetPrimalInfeasible) {
            cand.SwapWithLast(0);
            const int c = cand.items_[cand.size_ - 1];
            cand.RemoveIdx(c);
            if (c < 0 || c >= total) TVO_THROW(TvoRetPosBug);
            const bool isRow = c < numCons_;
            const RowColData& d = isRow ? cons_ : vars_;
            const int p = isRow ? c : c - numCons_;
            // Stays -1 for an item that is not a fixed binary or whose value is neither 0 nor 1
            // within the tolerance; the store loop is then skipped.
            int value = -1;
            if (d.GetKeys()[p] == TvoBndFx && d.GetTypes()[p] == TvoVarTypeBin) {
                const double lo = d.GetLos()[p];
                if (std::fabs(lo) < tol)
                    value = 0;
                else if (std::fabs(lo - 1) < tol)
                    value = 1;
            }
            for (int store = 0; value >= 0 && store < 2 && result != DomainPropRetPrimalInfeasible; ++store) {
                Logics* logics = store == 0 ? logicsFirst_ : logicsSecond_;
                if (logics == nullptr) continue;
                for (int side = 0; side < 2 && result != DomainPropRetPrimalInfeasible; ++side) {
                    const bool lower = side == 0;
                    // These refer to the store's own kept buffers, which serve both sides in turn,
                    // so the entries of one side must be used up before the next query.
                    TvoVector<int>& items = logics->GetKeptList().items;
                    TvoVector<double>& bounds = logics->GetKeptList().bounds;
                    if (value == 0 && lower)
                        logics->GetImplicationsLoLo(c, items, bounds, false);
                    else if (value == 0)
                        logics->GetImplicationsLoUp(c, items, bounds, false);
                    else if (lower)
                        logics->GetImplicationsUpLo(c, items, bounds, false);
                    else
                        logics->GetImplicationsUpUp(c, items, bounds, false);
                    for (std::size_t e = 0; e < items.size(); ++e) {
                        const int k = items[e];
                        double b = bounds[e];
                        if (k < 0 || k >= total) TVO_THROW(TvoRetPosBug);
                        const bool kRow = k < numCons_;
                        const RowColData& kd = kRow ? cons_ : vars_;
                        const int q = kRow ? k : k - numCons_;
                        const char key = kd.GetKeys()[q];
                        const double lo = kd.GetLos()[q], up = kd.GetUps()[q];
                        if (lower) {
                            // With bounds 0 and 5, an implied lower bound of 0 is skipped as no
                            // gain, 3 goes on, and 6 is a contradiction. The break leaves only the
                            // entry loop; the result tests in the enclosing loop conditions end
                            // the others.
                            if (HasLoBound(key) && b <= lo + tol) continue;
                            if (HasUpBound(key) && b - tol > up) {
                                result = DomainPropRetPrimalInfeasible;
                                break;
                            }
                        } else {
                            if (HasUpBound(key) && up - tol <= b) continue;
                            if (HasLoBound(key) && lo > b + tol) {
                                result = DomainPropRetPrimalInfeasible;
                                break;
                            }
                        }
                        result = DomainPropRetReduced;
                        // Has to be noted before the update, which may change the key. The test
                        // for a fixed item further down reads the key again for the same reason.
                        const bool sideWasMissing = lower ? !HasLoBound(key) : !HasUpBound(key);
                        const char type = kd.GetTypes()[q];
                        // Bounds from a candidate at 1 are taken without the acceptance test.
                        const bool tested = value == 0 && (target == nullptr || store == 0);
                        if (tested && !(lower ? DoTightVarLoBound(k, type, key, lo, up, b)
                                              : DoTightVarUpBound(k, type, key, lo, up, b)))
                            continue;
                        bool changed = true;
                        if (target == nullptr) {
                            ApplyImpliedBound(k, b, lower);
                        } else if (store == 0) {
                            // Global takes b by reference, so Local receives the value as Global
                            // left it. The local step follows only an accepted global one, and its
                            // own answer does not affect the count.
                            changed = target->Global(k, b, lower);
                            if (changed) target->Local(k, b, lower, false, false, true, false);
                        } else {
                            const bool alsoGlobal = !lower && target->IsRoot();
                            changed = target->Local(k, b, lower, alsoGlobal, true, true, true);
                        }
                        if (!changed) continue;
                        ++numChanges;
                        if (sideWasMissing) ++numNewBounds;
                        if (kd.GetKeys()[q] == TvoBndFx) {
                            ++numFixed;
                            if (IsIntegral(kd.GetTypes()[q])) ++numFixedInteger;
                        }
                    }
                }
            }
            // A binary that this candidate caused to be fixed gets its own turn this way. The
            // merge also runs after a contradiction, so unfixedBins_ is empty on every normal
            // return.
            for (const int k : unfixedBins_) {
                if (k < 0 || k >= total) TVO_THROW(TvoRetPosBug);
                cand.AddIfAbsent(k);
            }
            unfixedBins_.clear();
        }
        return result;
    }
    TVO_CATCH
    return DomainPropRetNone;
}

}  // namespace tvo
