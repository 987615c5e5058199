// Tree worker: the one saved-basis slot (solution, factor, dual weights and validity flags) that
// tentative solves fill and empty, and copies of the node-LP state kept outside the worker.
#include "simplex/lu/lu.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/tools.h"
#include "tree/treeworker.h"
#include "tree/treeworker_headitem.h"

namespace tvo {

namespace {

// The factor's weight of basis position i; positions beyond the factor's dimension have the
// start weight.
double PositionWeight(Lu<double>& lu, int i) {
    const double* w = lu.GetDualWeights();
    return w != nullptr && i < lu.GetDim() ? w[i] : 1.0;
}

// The weight slot of the item basic at a position of the head: constraints, variables, then cut
// rows. -1 for the placeholder that marks a position without a basic item; code 33 for anything
// else outside the node LP or the weight vector. The head's ranges and maps are read once for a
// pass over the head, not asked of the worker at every position.
class WeightSlots {
public:
    WeightSlots(const TreeWorker& worker, std::size_t numSlots)
        : placeholder_(worker.GetNumConsLp() + worker.GetNumVarsLp()),
          ranges_(worker.GetNumConsLpNoCuts(), worker.GetNumLpCuts(), worker.GetNumVarsLp(),
                  worker.GetNumCons(), worker.GetNumVars()),
          permCons_(worker.GetLpPermCons().data()),
          permVars_(worker.GetLpPermVars().data()),
          numSlots_(numSlots) {}
    int Of(const int* head, int p) const {
        const int b = head[p];
        if (b == placeholder_) return -1;
        const std::ptrdiff_t s = b >= 0 ? HeadItem<false>(b, ranges_, permCons_, permVars_) : -1;
        if (s < 0 || static_cast<std::size_t>(s) >= numSlots_) TVO_THROW(TvoRetPosBug);
        return static_cast<int>(s);
    }

private:
    int placeholder_;
    HeadRanges ranges_;
    const int* permCons_;
    const int* permVars_;
    std::size_t numSlots_;
};

}  // namespace

void TreeWorker::SaveBasis(bool saveLu, bool keepSavedLu) {
    TVO_TRY {
        savedSol_->Copy(*lpSol_, false);
        if (saveLu) {
            savedLu_->Copy(*lu_);
            savedLuValid_ = luValid_;
        } else if (!keepSavedLu) {
            savedLuValid_ = false;
        }
        savedPrimValid_ = primValid_;
        savedDualValid_ = dualValid_;
        const int rows = lpCons_ + numLpCuts_;
        const int* head = lpSol_->GetBasisHead();
        const WeightSlots slots(*this, savedDualWeights_.size());
        for (int p = 0; p < rows && head != nullptr; ++p) {
            const int s = slots.Of(head, p);
            if (s >= 0) savedDualWeights_[static_cast<std::size_t>(s)] = PositionWeight(*lu_, p);
        }
    }
    TVO_CATCH
}

// The saved basis must describe the node LP as it is now.
void TreeWorker::LoadBasis(bool loadLu) {
    TVO_TRY {
        if (savedSol_->GetNumCons() != lpCons_ + numLpCuts_ || savedSol_->GetNumVars() != lpVars_)
            TVO_THROW(TvoRetPosBug);
        lpSol_->Copy(*savedSol_, false);
        ComCopySol2Original();
        if (loadLu) {
            lu_->RestoreCopy(*savedLu_);
            // A copy takes the other factor's matrix; the node LP's factor reads the node LP.
            lu_->SetAMatrix(lpMatrixByCol_.get());
            luValid_ = savedLuValid_;
        } else {
            luValid_ = false;
        }
        primValid_ = savedPrimValid_;
        dualValid_ = savedDualValid_;

        const int rows = lpCons_ + numLpCuts_;
        SmartPtrPool<double> pool(lpTools_.get(), 0, __FILE__, __LINE__);
        double* w = pool.GetPtr();
        const int* head = lpSol_->GetBasisHead();
        const WeightSlots slots(*this, savedDualWeights_.size());
        for (int p = 0; p < rows && head != nullptr; ++p) {
            const int s = slots.Of(head, p);
            w[p] = s >= 0 ? savedDualWeights_[static_cast<std::size_t>(s)] : 1.0;
        }
        if (lu_->GetDim() != rows) lu_->SetDim(rows);
        lu_->SetDualWeights(rows > 0 ? w : nullptr);
        UpdateTracking();
    }
    TVO_CATCH
}

void TreeWorker::GetBasis(Sol<double>& sol, Lu<double>& lu, TvoVector<double>& weights, bool& primValid,
                          bool& dualValid, bool& luValid) {
    TVO_TRY {
        sol.Copy(*lpSol_, false);
        weights.resize(static_cast<std::size_t>(numCons_ + maxCuts_ + numVars_), 0.0);
        lu.Copy(*lu_);
        luValid = luValid_;
        primValid = primValid_;
        dualValid = dualValid_;
        const int rows = lpCons_ + numLpCuts_;
        const int* head = lpSol_->GetBasisHead();
        const WeightSlots slots(*this, weights.size());
        for (int p = 0; p < rows && head != nullptr; ++p) {
            const int s = slots.Of(head, p);
            if (s >= 0) weights[static_cast<std::size_t>(s)] = PositionWeight(*lu_, p);
        }
    }
    TVO_CATCH
}

// A copy that does not fit the node LP is refused before anything changes.
void TreeWorker::SetBasis(Sol<double>& sol, Lu<double>& lu, TvoVector<double>& weights, bool& primValid,
                          bool& dualValid, bool& luValid) {
    TVO_TRY {
        if (weights.size() < static_cast<std::size_t>(numCons_ + maxCuts_ + numVars_) ||
            sol.GetNumCons() != lpCons_ + numLpCuts_ || sol.GetNumVars() != lpVars_)
            TVO_THROW(TvoRetPosBug);
        savedDualWeights_ = weights;
        savedSol_->Copy(sol, false);
        savedLu_->Copy(lu);
        savedLuValid_ = luValid;
        savedPrimValid_ = primValid;
        savedDualValid_ = dualValid;
        LoadBasis(true);
    }
    TVO_CATCH
}

}  // namespace tvo
