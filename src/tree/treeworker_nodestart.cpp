// Tree worker: what a node run restores when it starts (cut order, dual weights, whether the
// debug solution is still on the path) and records when it ends (branching statistics of the
// node's branching and, decaying, of its ancestors' branchings).
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>

#include "branchselect/branchlog.h"
#include "mip/inference.h"
#include "mip/pseudocost.h"
#include "simplex/lu/lu.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tree/debugsolout.h"
#include "tree/node.h"
#include "tree/treeworker.h"
#include "tree/treeworker_headitem.h"
#include "tree/treeworker_spread.h"

namespace tvo {

namespace {

constexpr double kLastLevel = 1e12;

// How far a node's bound rose over its parent's: reference - parentBound, not below 0. Bounds at
// the infinity marker (no incumbent, a node found infeasible) and a difference that overflows
// measure nothing and give 0, as an infeasible node does: such a gain, divided by a branching
// distance below 1, would turn every mean and score of its variable into inf and then NaN.
double BoundGain(double reference, double parentBound) {
    const double gain = reference - parentBound;
    const bool measured =
        std::fabs(reference) < DBL_MAX && std::fabs(parentBound) < DBL_MAX && gain < DBL_MAX;
    return measured ? std::max(0.0, gain) : 0.0;
}

// load[i] = the stored weight of the item at head position i, for the positions that name one.
void GatherHeadWeights(int count, const int* head, const HeadRanges& r, const int* permCons,
                       const int* permVars, const double* stored, std::size_t numStored, double* load) {
    for (int i = 0; i < count; ++i) {
        const std::ptrdiff_t k = HeadItem<false>(head[i], r, permCons, permVars);
        if (k >= 0 && static_cast<std::size_t>(k) < numStored) load[i] = stored[k];
    }
}

// The same with the node-LP rows and columns the problem's in order and every item of the ranges
// stored: the item follows from the position, with no map read and no test of the item.
void GatherHeadWeightsInOrder(int count, const int* head, const HeadRanges& r, const double* stored,
                              double* load) {
    for (int i = 0; i < count; ++i) {
        const std::ptrdiff_t k = HeadItem<true>(head[i], r, nullptr, nullptr);
        if (k >= 0) load[i] = stored[k];
    }
}

}  // namespace

bool TreeWorker::IsCutsInLpValid() {
    return cutsToAdd_.empty() && freeCutRows_->size_ == 0 && !cutMatrixDirty_ &&
           activeCuts_.size() == static_cast<std::size_t>(numLpCuts_);
}

void TreeWorker::StoreCutOrder() {
    if (activeCuts_.size() != static_cast<std::size_t>(numLpCuts_) ||
        lpCutIds_.size() < static_cast<std::size_t>(numLpCuts_) ||
        cutOrder_.size() < static_cast<std::size_t>(maxCuts_) || numLpCuts_ > maxCuts_)
        TVO_THROW(TvoRetPosBug);
    // The node LP's cut ids in order, the free positions up to maxCuts_ at 0.
    const auto used = static_cast<std::ptrdiff_t>(numLpCuts_);
    std::copy(lpCutIds_.begin(), lpCutIds_.begin() + used, cutOrder_.begin());
    std::fill(cutOrder_.begin() + used, cutOrder_.begin() + static_cast<std::ptrdiff_t>(maxCuts_), 0);
}

void TreeWorker::SizeFactorForDualWeights() {
    TVO_TRY {
        if (!lpSol_->IsDefined()) return;
        const int rows = lpCons_ + numLpCuts_;
        loadWeights_.resize(static_cast<std::size_t>(rows), 0.0);
        const int* head = lpSol_->GetBasisHead();
        if (rows > 0 && (head == nullptr || lpSol_->GetNumCons() < rows)) TVO_THROW(TvoRetPosBug);
        if (lu_->GetDim() != rows) lu_->SetDim(rows);
    }
    TVO_CATCH
}

void TreeWorker::LoadDualWeights() {
    TVO_TRY {
        if (!lpSol_->IsDefined()) return;
        SizeFactorForDualWeights();
        const int lpRows = lpCons_;
        const int rows = lpCons_ + numLpCuts_;
        const int cols = lpVars_;
        const int* head = lpSol_->GetBasisHead();
        // Stored weights are kept for every item, so they are always there to be used. The arrays
        // are read through pointers taken once: the stores could otherwise alias the members and
        // reload them per position.
        const int* permCons = lpPermCons_.data();
        const int* permVars = lpPermVars_.data();
        const double* stored = dualWeights_.data();
        const auto numStored = dualWeights_.size();
        double* load = loadWeights_.data();
        const int cutBase = numCons_ + numVars_;
        const int numCons = numCons_;
        const HeadRanges ranges(lpRows, numLpCuts_, cols, numCons, numVars_);
        // In order, the largest items are the last row, cut row and column.
        const auto covers = [&](int items) { return static_cast<std::size_t>(items) <= numStored; };
        if (lpRowsInOrder_ && lpColsInOrder_ && covers(lpRows) && covers(cutBase + numLpCuts_) &&
            covers(numCons + cols))
            GatherHeadWeightsInOrder(rows, head, ranges, stored, load);
        else
            GatherHeadWeights(rows, head, ranges, permCons, permVars, stored, numStored, load);
        if (rows > 0) lu_->SetDualWeights(loadWeights_.data());
    }
    TVO_CATCH
}

void TreeWorker::UpdateDebugSolOnPath() {
    debugOnPath_ = true;
    if (debugSol_ == nullptr || node_ == nullptr) return;
    TVO_TRY {
        const double* xs = debugSol_->GetXs();
        const double* xx = debugSol_->GetXx();
        auto value = [&](int item, double& x) {
            if (item >= 0 && item < numCons_ && xs != nullptr && item < debugSol_->GetNumCons()) {
                x = xs[item];
                return true;
            }
            const int j = item - numCons_;
            if (j >= 0 && j < numVars_ && xx != nullptr && j < debugSol_->GetNumVars()) {
                x = xx[j];
                return true;
            }
            return false;
        };
        auto check = [&](int item, char key, double lo, double up) {
            double x = 0.0;
            if (!value(item, x)) return;
            if (HasLoBound(key) && x + DebugSolTol(x) < lo) debugOnPath_ = false;
            if (HasUpBound(key) && up < x - DebugSolTol(x)) debugOnPath_ = false;
        };
        for (const Node* q = node_; q != nullptr && !q->IsRoot(); q = q->GetParent()) {
            if (q->HasBranchList()) {
                int n = 0;
                const int* idx = nullptr;
                const double* x = nullptr;
                const char* oldKeys = nullptr;
                const double* oldLos = nullptr;
                const double* oldUps = nullptr;
                const char* keys = nullptr;
                const double* los = nullptr;
                const double* ups = nullptr;
                q->GetBranchList(n, &idx, &x, &oldKeys, &oldLos, &oldUps, &keys, &los, &ups);
                for (int k = 0; k < n; ++k) check(idx[k], keys[k], los[k], ups[k]);
            } else {
                char oldKey = TvoBndFr;
                char key = TvoBndFr;
                double oldLo = 0.0;
                double oldUp = 0.0;
                double lo = 0.0;
                double up = 0.0;
                q->GetBranchInfo(oldKey, oldLo, oldUp, key, lo, up);
                check(q->GetBranchVar(), key, lo, up);
            }
        }
    }
    TVO_CATCH
}

void TreeWorker::FinishBasisSelection(BasisSelectRet result) {
    if (node_ == nullptr || node_->IsRoot()) return;
    TVO_TRY {
        const bool down = node_->IsDownBranch();
        const int v = node_->GetBranchVar();
        const long long s = statInt_[TreeWorkerStatItemIntSimIterDelta];
        const double x = node_->GetBranchVarX();
        const Node* parent = node_->GetParent();
        const double parentBound = parent->GetLPBound();
        const double nodeBound = statDb_[TreeWorkerStatItemDbNodeBound];

        int f1 = 0;
        int f2 = 0;
        int f3 = 0;
        double gain = 0.0;
        switch (static_cast<int>(result)) {
            case BasisSelectRetCutOff: {
                f3 = 1;
                // The node stands at least as high as the cut-off level; of the two figures the
                // higher finite one measures it (no incumbent: no level; an infinite node bound).
                const double level =
                    std::min(StatGetDb(TreeWorkerStatItemDbCutOff), statDb_[TreeWorkerStatItemDbIncumbent]);
                const bool finiteLevel = std::fabs(level) < DBL_MAX;
                const bool finiteBound = std::fabs(nodeBound) < DBL_MAX;
                const double reference = finiteLevel && finiteBound ? std::max(nodeBound, level)
                                         : finiteLevel              ? level
                                                                    : nodeBound;
                gain = BoundGain(reference, parentBound);
                break;
            }
            case BasisSelectRetInfeasible:
                f2 = 1;
                break;
            case BasisSelectRetBranched:
            case BasisSelectRetIterLimit:
                gain = BoundGain(nodeBound, parentBound);
                break;
            case BasisSelectRetTimeLimit:
            case BasisSelectRetNumerical:
            case 12:
                f1 = 1;
                gain = BoundGain(nodeBound, parentBound);
                break;
            default:
                break;
        }
        const int parentFrac = parent->GetNumFrac();
        const double fracChange =
            static_cast<double>(node_->GetNumFrac() - parentFrac) / (parentFrac < 2 ? 1.0 : parentFrac);
        const double divisor = BranchDistance(x, down);

        // The index is taken as it is (the Slack forms add nothing to it); both spread to the ancestors.
        const auto iterations = static_cast<int>(s);
        if (down) {
            UpdateBranchLogSlackDown(v, 1, f1, f2, f3, iterations, true, true);
            UpdatePseudoCostSlackDown(v, false, true, gain, fracChange, divisor);
        } else {
            UpdateBranchLogSlackUp(v, 1, f1, f2, f3, iterations, true, true);
            UpdatePseudoCostSlackUp(v, false, true, gain, fracChange, divisor);
        }
    }
    TVO_CATCH
}

void TreeWorker::UpdatePseudoCostAncestors(double gain, double fracChange, int /*unused*/, bool fromNode) {
    if (intParam_.GetElem(TvoPrmIntMipAdvancedPseudoCost).Get(1) != 1 || node_ == nullptr || node_->IsRoot())
        return;
    TVO_TRY {
        const double base = fromNode ? 0.04 : 0.4;
        double t = 2.0;
        for (const Node* q = fromNode ? node_ : node_->GetParent();
             q != nullptr && !q->IsRoot() && t <= kLastLevel; q = q->GetParent(), t *= 2.0) {
            const bool down = q->IsDownBranch();
            const double divisor = BranchDistance(q->GetBranchVarX(), down);
            SpreadPseudoCost(*pseudoCost_, *pseudoCostDiff_, q->GetBranchVar(), down, gain / divisor,
                             fracChange / divisor, base / t);
        }
    }
    TVO_CATCH
}

void TreeWorker::UpdateBranchLogAncestors(int /*unused*/, int n, int a, int b, int c, int d, bool fromNode) {
    if (intParam_.GetElem(TvoPrmIntMipAdvancedPseudoCost).Get(1) != 1 || node_ == nullptr ||
        node_->IsRoot() || n < 1)
        return;
    TVO_TRY {
        const double rates[4] = {static_cast<double>(a) / n, static_cast<double>(b) / n,
                                 static_cast<double>(c) / n, static_cast<double>(d) / n};
        int running[4] = {a, b, c, d};
        const double base = fromNode ? 0.04 : 0.4;
        double t = 2.0;
        for (const Node* q = fromNode ? node_ : node_->GetParent();
             q != nullptr && !q->IsRoot() && t <= kLastLevel; q = q->GetParent(), t *= 2.0) {
            SpreadCounts(*branchLog_, *branchLogDiff_, q->GetBranchVar(), q->IsDownBranch(), rates, running,
                         base / t);
        }
    }
    TVO_CATCH
}

void TreeWorker::UpdateInferenceBranch(int var, bool down, int c1, int c2, int c3, int c4, int /*unused1*/,
                                       int /*unused2*/, int fromNode, bool ancestors) {
    TVO_TRY {
        if (down) {
            inferenceDiff_->UpdateInferenceDownI(var, 1, c1, c2, c3, c4, 1.0);
            inference_->UpdateInferenceDownI(var, 1, c1, c2, c3, c4, 1.0);
        } else {
            inferenceDiff_->UpdateInferenceUpI(var, 1, c1, c2, c3, c4, 1.0);
            inference_->UpdateInferenceUpI(var, 1, c1, c2, c3, c4, 1.0);
        }
        if (ancestors) UpdateInferencePath(var, c1, c2, c3, c4, fromNode != 0);
    }
    TVO_CATCH
}

}  // namespace tvo
