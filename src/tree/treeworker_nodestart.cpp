// Tree worker: what a node run restores when it starts (cut order, dual weights, whether the
// debug solution is still on the path) and records when it ends (branching statistics of the
// node's branching and, decaying, of its ancestors' branchings).
#include <algorithm>
#include <cmath>

#include "branchselect/branchlog.h"
#include "mip/inference.h"
#include "mip/pseudocost.h"
#include "simplex/lu/lu.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tree/node.h"
#include "tree/treeworker.h"

namespace tvo {

namespace {

constexpr double kMinDivisor = 1e-6;
constexpr double kLastLevel = 1e12;

// The distance of value x to the branching point on the side of the branch, at least 1e-6.
double BranchDivisor(double x, bool down) {
    const double f = std::fabs(x - std::trunc(x));
    return std::max(down ? f : 1.0 - f, kMinDivisor);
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
    for (int k = 0; k < maxCuts_; ++k)
        cutOrder_[static_cast<std::size_t>(k)] = k < numLpCuts_ ? lpCutIds_[static_cast<std::size_t>(k)] : 0;
}

void TreeWorker::LoadDualWeights() {
    TVO_TRY {
        if (!lpSol_->IsDefined()) return;
        const int lpRows = lpCons_;
        const int rows = lpCons_ + numLpCuts_;
        const int cols = lpVars_;
        loadWeights_.resize(static_cast<std::size_t>(rows), 0.0);
        const int* head = lpSol_->GetBasisHead();
        if (rows > 0 && (head == nullptr || lpSol_->GetNumCons() < rows)) TVO_THROW(TvoRetPosBug);
        // Stored weights are kept for every item, so they are always there to be used.
        for (int i = 0; i < rows; ++i) {
            const int b = head[i];
            int k = -1;
            if (b >= 0 && b < lpRows)
                k = lpPermCons_[static_cast<std::size_t>(b)];
            else if (b >= lpRows && b < rows)
                k = numCons_ + numVars_ + (b - lpRows);
            else if (b >= rows && b < rows + cols)
                k = numCons_ + lpPermVars_[static_cast<std::size_t>(b - rows)];
            if (k >= 0 && static_cast<std::size_t>(k) < dualWeights_.size())
                loadWeights_[static_cast<std::size_t>(i)] = dualWeights_[static_cast<std::size_t>(k)];
        }
        if (lu_->GetDim() != rows) lu_->SetDim(rows);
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
            if (HasLoBound(key) && x + 1e-6 < lo) debugOnPath_ = false;
            if (HasUpBound(key) && up < x - 1e-6) debugOnPath_ = false;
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
            case BasisSelectRetCutOff:
                f3 = 1;
                gain = std::max(0.0, std::max(nodeBound, std::min(StatGetDb(TreeWorkerStatItemDbCutOff),
                                                                  statDb_[TreeWorkerStatItemDbIncumbent])) -
                                         parentBound);
                break;
            case BasisSelectRetInfeasible:
                f2 = 1;
                break;
            case BasisSelectRetBranched:
            case BasisSelectRetIterLimit:
                gain = std::max(0.0, nodeBound - parentBound);
                break;
            case BasisSelectRetTimeLimit:
            case BasisSelectRetNumerical:
            case 12:
                f1 = 1;
                gain = std::max(0.0, nodeBound - parentBound);
                break;
            default:
                break;
        }
        const int parentFrac = parent->GetNumFrac();
        const double fracChange =
            static_cast<double>(node_->GetNumFrac() - parentFrac) / (parentFrac < 2 ? 1.0 : parentFrac);
        const double divisor = BranchDivisor(x, down);

        const auto iterations = static_cast<int>(s);
        if (down) {
            branchLogDiff_->UpdateBranchLogDownI(v, 1, f1, f2, f3, iterations, 1.0);
            branchLog_->UpdateBranchLogDownI(v, 1, f1, f2, f3, iterations, 1.0);
        } else {
            branchLogDiff_->UpdateBranchLogUpI(v, 1, f1, f2, f3, iterations, 1.0);
            branchLog_->UpdateBranchLogUpI(v, 1, f1, f2, f3, iterations, 1.0);
        }
        UpdateBranchLogAncestors(0, 1, f1, f2, f3, iterations, true);

        const long long stamp = statInt_[TreeWorkerStatItemIntNodesSolved];
        if (down) {
            pseudoCostDiff_->UpdatePseudoCostDownI(v, gain / divisor, fracChange, stamp, false, 1.0);
            pseudoCost_->UpdatePseudoCostDownI(v, gain / divisor, fracChange, stamp, false, 1.0);
        } else {
            pseudoCostDiff_->UpdatePseudoCostUpI(v, gain / divisor, fracChange, stamp, false, 1.0);
            pseudoCost_->UpdatePseudoCostUpI(v, gain / divisor, fracChange, stamp, false, 1.0);
        }
        UpdatePseudoCostAncestors(gain, fracChange, 0, false);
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
            const int u = q->GetBranchVar();
            const bool down = q->IsDownBranch();
            const double divisor = BranchDivisor(q->GetBranchVarX(), down);
            const double g = gain / divisor;
            const double h = fracChange / divisor;
            long long count = 0;
            long long strong = 0;
            long long stamp = 0;
            double p = 0.0;
            double e = 0.0;
            if (down)
                pseudoCost_->GetPseudoCostDownI(u, &count, &strong, &p, &e, &stamp);
            else
                pseudoCost_->GetPseudoCostUpI(u, &count, &strong, &p, &e, &stamp);
            if (!(g > p || e > h)) continue;
            const double w = base / t;
            const double pg = std::max(p, g);
            const double eh = std::min(e, h);
            if (down) {
                pseudoCost_->UpdatePseudoCostDownI(u, pg, eh, -1, false, w);
                pseudoCostDiff_->UpdatePseudoCostDownI(u, pg, eh, -1, false, w);
            } else {
                pseudoCost_->UpdatePseudoCostUpI(u, pg, eh, -1, false, w);
                pseudoCostDiff_->UpdatePseudoCostUpI(u, pg, eh, -1, false, w);
            }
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
            const int u = q->GetBranchVar();
            const bool down = q->IsDownBranch();
            long long count = 0;
            double o[4] = {0.0, 0.0, 0.0, 0.0};
            if (down)
                branchLog_->GetBranchLogDownI(u, &count, &o[0], &o[1], &o[2], &o[3], 0);
            else
                branchLog_->GetBranchLogUpI(u, &count, &o[0], &o[1], &o[2], &o[3], 0);
            bool exceeds = false;
            for (int r = 0; r < 4; ++r) exceeds = exceeds || rates[r] > o[r];
            if (!exceeds) continue;
            for (int r = 0; r < 4; ++r)
                if (o[r] > rates[r]) running[r] = static_cast<int>(o[r]);
            const double w = base / t;
            if (down) {
                branchLogDiff_->UpdateBranchLogDownI(u, 1, running[0], running[1], running[2], running[3], w);
                branchLog_->UpdateBranchLogDownI(u, 1, running[0], running[1], running[2], running[3], w);
            } else {
                branchLogDiff_->UpdateBranchLogUpI(u, 1, running[0], running[1], running[2], running[3], w);
                branchLog_->UpdateBranchLogUpI(u, 1, running[0], running[1], running[2], running[3], w);
            }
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
