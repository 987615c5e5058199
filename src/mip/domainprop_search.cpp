// Domain propagation: handing the recorded changes to a tree worker or to the branch-and-cut
// driver, and putting reported values back into a worker.
#include <algorithm>

#include "mip/branchcut.h"
#include "mip/domainpropagation.h"
#include "smartptr/smartptr.h"
#include "tools/helperbounds.h"
#include "tree/treeworker.h"

namespace tvo {

void DomainPropagation::UpdateActivity(TreeWorker& w, bool a, bool b, bool c) {
    if (chgCons_.size_ == 0 && chgVars_.size_ == 0) return;
    const bool keepGlobal = w.IsRootNode() || b;
    for (int side = 0; side < 2; ++side) {
        const IntVector& listed = side == 0 ? chgCons_ : chgVars_;
        if (listed.size_ == 0) continue;
        // The worker may act on the propagation's lists while the walk runs: walk a copy.
        SmartPtrPool<int> copy(tools_, side, __FILE__, __LINE__);
        const int count = listed.size_;
        std::copy(listed.items_, listed.items_ + count, copy.GetPtr());
        const RowColData& d = side == 0 ? cons_ : vars_;
        const RowColData* stored = side == 0 ? w.GetLocalConsTable() : w.GetLocalVarsTable();
        const int base = side == 0 ? 0 : numCons_;
        for (int t = 0; t < count; ++t) {
            const int k = copy.GetPtr()[t];
            w.SetLocalBnd(base + k, d.GetKeys()[k], d.GetLos()[k], d.GetUps()[k], c, false, a, keepGlobal,
                          !doCoverProp_);
            w.SetLocalType(base + k, d.GetTypes()[k], c, false, keepGlobal);
            // The worker may store other bounds than asked (at the root it keeps a row side this
            // call dropped as redundant): the propagation over its data follows what it stored, or
            // its keys and column dual sums part from the worker's data and later updates, which
            // start from the worker's old bounds, corrupt them (wrong dual fixings followed).
            if (stored != nullptr && stored == (side == 0 ? consRef_ : varsRef_)) {
                if (stored->GetTypes()[k] != d.GetTypes()[k])
                    UpdatePrimalTypes(base + k, d.GetTypes()[k], stored->GetTypes()[k], false);
                if (BoundsDiffer(d, *stored, k))
                    UpdatePrimalBounds(base + k, d.GetKeys()[k], d.GetLos()[k], d.GetUps()[k],
                                       stored->GetKeys()[k], stored->GetLos()[k], stored->GetUps()[k], false,
                                       true);
            }
        }
    }
}

// This propagation is a temporary one over the node LP, not the worker's own: every change goes
// into the worker's propagation as well, which must stay in step with the node's data (a row it
// left active while the node data marks it free cannot be restored later).
void DomainPropagation::UpdateActivityFromCom(TreeWorker& w, bool a, bool b, bool c) {
    if (chgCons_.size_ == 0 && chgVars_.size_ == 0) return;
    const TvoVector<int>& permCons = w.GetLpPermCons();
    const TvoVector<int>& permVars = w.GetLpPermVars();
    const int modelRows = w.GetNumConsLpNoCuts();
    const int mW = w.GetNumCons();
    const bool root = w.IsRootNode();
    const bool keepGlobal = root || b;
    if (chgCons_.size_ > 0) {
        SmartPtrPool<int> copy(tools_, 0, __FILE__, __LINE__);
        const int count = chgCons_.size_;
        std::copy(chgCons_.items_, chgCons_.items_ + count, copy.GetPtr());
        for (int t = 0; t < count; ++t) {
            const int r = copy.GetPtr()[t];
            if (r >= modelRows) continue;  // cut rows have no constraint of the worker
            const int o = permCons[r];
            const char type = cons_.GetTypes()[r];
            const char key = cons_.GetKeys()[r];
            double lo = cons_.GetLos()[r];
            double up = cons_.GetUps()[r];
            const double shift = w.GetLpRowShift(r);
            if (HasLoBound(key)) lo += shift;
            if (HasUpBound(key)) up += shift;
            if (root) {
                w.SetGlobalType(o, type);
                w.UpdateGlobalBnd(o, key, lo, up, true);
            }
            w.SetLocalBnd(o, key, lo, up, c, true, a, keepGlobal, !doCoverProp_);
            w.SetLocalType(o, type, c, true, keepGlobal);
        }
    }
    if (chgVars_.size_ > 0) {
        SmartPtrPool<int> copy(tools_, 1, __FILE__, __LINE__);
        const int count = chgVars_.size_;
        std::copy(chgVars_.items_, chgVars_.items_ + count, copy.GetPtr());
        for (int t = 0; t < count; ++t) {
            const int q = copy.GetPtr()[t];
            const int o = mW + permVars[q];
            w.SetLocalBnd(o, vars_.GetKeys()[q], vars_.GetLos()[q], vars_.GetUps()[q], c, true, a, keepGlobal,
                          !doCoverProp_);
            w.SetLocalType(o, vars_.GetTypes()[q], c, true, keepGlobal);
        }
    }
}

void DomainPropagation::UpdateActivity(BranchCut& bc) {
    // The driver is told not to mirror the change into its own propagation, where it comes from;
    // a fixing becomes permanent in its logic store unless cover propagation keeps the stores.
    for (int side = 0; side < 2; ++side) {
        const IntVector& listed = side == 0 ? chgCons_ : chgVars_;
        if (listed.size_ == 0) continue;
        SmartPtrPool<int> copy(tools_, side, __FILE__, __LINE__);
        const int count = listed.size_;
        std::copy(listed.items_, listed.items_ + count, copy.GetPtr());
        const RowColData& d = side == 0 ? cons_ : vars_;
        for (int t = 0; t < count; ++t) {
            const int k = copy.GetPtr()[t];
            if (side == 0) {
                bc.SetGlobalSlackBnd(k, d.GetKeys()[k], !doCoverProp_, d.GetLos()[k], d.GetUps()[k]);
                bc.SetGlobalSlackType(k, d.GetTypes()[k]);
            } else {
                bc.SetGlobalOrgBnd(k, d.GetKeys()[k], !doCoverProp_, d.GetLos()[k], d.GetUps()[k]);
                bc.SetGlobalOrgType(k, d.GetTypes()[k]);
            }
        }
    }
}

// The type goes back before the bounds: the worker rounds a bound it keeps from the global ones
// by the item's current type, and a trial's implied integer type would round a continuous
// item's restored bound inwards (2.75 to 3), leaving the trial's cut through the node.
void DomainPropagation::SetLocalCons(TreeWorker& w, int n, const int* idx, const char* type, const char* key,
                                     const double* lo, const double* up) {
    for (int k = 0; k < n; ++k) {
        w.SetLocalType(idx[k], type[k], false, false, true);
        w.SetLocalBnd(idx[k], key[k], lo[k], up[k], false, false, true, true, true);
    }
}

void DomainPropagation::SetLocalVars(TreeWorker& w, int n, const int* idx, const char* type, const char* key,
                                     const double* lo, const double* up) {
    for (int k = 0; k < n; ++k) {
        w.SetLocalType(numCons_ + idx[k], type[k], false, false, true);
        w.SetLocalBnd(numCons_ + idx[k], key[k], lo[k], up[k], false, false, true, true, true);
    }
}

}  // namespace tvo
