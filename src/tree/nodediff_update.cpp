// Node difference: moving a tree worker down into a node (its branching change, then its
// differences in recording order) and up out of it (the differences reverted last-first, then the
// branching entry restored). Everything goes through the worker's setters except the dual pricing
// weights, which are changed in place.
#include <algorithm>

#include "tools/exc.h"
#include "tree/nodediff.h"
#include "tree/treeworker.h"

namespace tvo {

namespace {

// No weight touched here is left below this.
constexpr double kMinDualWeight = 1e-10;

void SetBound(TreeWorker& worker, int entry, char key, double lo, double up) {
    // Reported to propagation, activities refreshed, reconciled with the global bound, logic
    // store fixings following a fixed key.
    worker.SetLocalBnd(entry, key, lo, up, false, true, true, true, true);
}

// Down: weight - delta in recorded order; revert: weight + delta, last change first. An index
// outside the worker's vector is code 33.
void ShiftDualWeights(TreeWorker& worker, const SolDiff& sol, bool revert) {
    TvoVector<double>& weights = worker.GetDualWeights();
    const ShelfVector<int>& wtIdx = sol.GetWtIdx();
    const ShelfVector<double>& wtDelta = sol.GetWtDelta();
    const size_t m = wtIdx.size();
    for (size_t k = 0; k < m; ++k) {
        const size_t i = revert ? m - 1 - k : k;
        if (wtIdx[i] < 0 || static_cast<size_t>(wtIdx[i]) >= weights.size()) TVO_THROW(TvoRetPosBug);
        double& w = weights[wtIdx[i]];
        w = std::max(revert ? w + wtDelta[i] : w - wtDelta[i], kMinDualWeight);
    }
}

}  // namespace

void BoundDiff::UpdateProblemDown(TreeWorker& worker, bool isCons) const {
    const int offset = isCons ? 0 : worker.GetNumCons();
    for (long long i = 0; i < num_; ++i) SetBound(worker, idx_[i] + offset, newKey_[i], newLo_[i], newUp_[i]);
}

void BoundDiff::UpdateProblemUp(TreeWorker& worker, bool isCons) const {
    // Last change first: an entry changed several times ends at its first old value.
    const int offset = isCons ? 0 : worker.GetNumCons();
    for (long long i = num_ - 1; i >= 0; --i)
        SetBound(worker, idx_[i] + offset, oldKey_[i], oldLo_[i], oldUp_[i]);
}

void TypeDiff::UpdateProblemDown(TreeWorker& worker, bool isCons) const {
    const int offset = isCons ? 0 : worker.GetNumCons();
    for (long long i = 0; i < num_; ++i)
        worker.SetLocalType(idx_[i] + offset, newType_[i], false, true, true);
}

void TypeDiff::UpdateProblemUp(TreeWorker& worker, bool isCons) const {
    const int offset = isCons ? 0 : worker.GetNumCons();
    for (long long i = num_ - 1; i >= 0; --i)
        worker.SetLocalType(idx_[i] + offset, oldType_[i], false, true, true);
}

void SolDiff::UpdateSolutionDown(TreeWorker& worker, bool revert) const {
    const int m = static_cast<int>(keyIdx_.size());
    if (!revert) {
        for (int k = 0; k < m; ++k) worker.SetSolution(keyIdx_[k], GetFullSolKeys(2 * k + 1), 0.0, 0.0);
    } else {
        for (int k = m - 1; k >= 0; --k) worker.SetSolution(keyIdx_[k], GetFullSolKeys(2 * k), 0.0, 0.0);
    }
}

void NodeDiff::ApplyBranching(TreeWorker& worker, int entries, int var, char key, double lo, double up, int n,
                              const int* idx, const char* keys, const double* los, const double* ups) const {
    // Each entry is checked just before it is applied, so earlier entries stay applied.
    if (idx != nullptr) {
        for (int i = 0; i < n; ++i) {
            if (idx[i] < 0 || idx[i] >= entries) TVO_THROW(TvoRetPosBug);
            SetBound(worker, idx[i], keys[i], los[i], ups[i]);
        }
        return;
    }
    if (var < 0 || var >= entries) TVO_THROW(TvoRetPosBug);
    SetBound(worker, var, key, lo, up);
}

void NodeDiff::UpdateNodeDown(TreeWorker& worker, int var, char key, double lo, double up, int n,
                              const int* idx, const char* keys, const double* los, const double* ups) const {
    const int entries = worker.GetNumCons() + worker.GetNumVars();
    ApplyBranching(worker, entries, var, key, lo, up, n, idx, keys, los, ups);
    bndCons_.UpdateProblemDown(worker, true);
    bndVars_.UpdateProblemDown(worker, false);
    typeCons_.UpdateProblemDown(worker, true);
    typeVars_.UpdateProblemDown(worker, false);
    solDiff_.UpdateSolutionDown(worker, false);
    ShiftDualWeights(worker, solDiff_, false);
    if (cutPool_ != nullptr) worker.CutsValidate(TreeWorkerCutMethodValidLocal, *cutPool_);
    if (cutPoolUser_ != nullptr) worker.CutsValidate(TreeWorkerCutMethodValidLocalUser, *cutPoolUser_);
    if (cutActivateVec_ != nullptr) {
        for (const CutActivateElement& e : *cutActivateVec_) {
            if (e.first <= 0)
                worker.CutsInActivate(e.second, false);
            else
                worker.CutsActivate(e.second, false);
        }
    }
    if (cutOrderVec_ != nullptr)
        for (const OrderVecElement& e : *cutOrderVec_) worker.CutsReOrder(e.pos, e.oldId, e.newId);
}

void NodeDiff::UpdateNodeUp(TreeWorker& worker, int var, char key, double lo, double up, int n,
                            const int* idx, const char* keys, const double* los, const double* ups) const {
    const int entries = worker.GetNumCons() + worker.GetNumVars();
    bndCons_.UpdateProblemUp(worker, true);
    bndVars_.UpdateProblemUp(worker, false);
    typeCons_.UpdateProblemUp(worker, true);
    typeVars_.UpdateProblemUp(worker, false);
    solDiff_.UpdateSolutionDown(worker, true);
    ShiftDualWeights(worker, solDiff_, true);
    if (cutActivateVec_ != nullptr) {
        const TvoVector<CutActivateElement>& acts = *cutActivateVec_;
        for (size_t i = acts.size(); i-- > 0;) {
            if (acts[i].first <= 0)
                worker.CutsActivate(acts[i].second, false);
            else
                worker.CutsInActivate(acts[i].second, false);
        }
    }
    // The worker's in-validation does not look at the method.
    if (cutPool_ != nullptr) worker.CutsInValidate(TreeWorkerCutMethodValidLocal, *cutPool_);
    if (cutPoolUser_ != nullptr) worker.CutsInValidate(TreeWorkerCutMethodValidLocal, *cutPoolUser_);
    // Last-first, like every other list: a position changed twice gets its first old cut back.
    if (cutOrderVec_ != nullptr) {
        const TvoVector<OrderVecElement>& order = *cutOrderVec_;
        for (size_t i = order.size(); i-- > 0;)
            worker.CutsReOrder(order[i].pos, order[i].newId, order[i].oldId);
    }
    ApplyBranching(worker, entries, var, key, lo, up, n, idx, keys, los, ups);
}

}  // namespace tvo
