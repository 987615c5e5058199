// The value updates of one dual iteration: the dual step along the pivot row and the selector
// notification of a changed basic value.
#include "simplex/dual/dualsimplex.h"
#include "tools/exc.h"

namespace tvo {

template <class SimReal>
void DualSimplex<SimReal>::UpdateDualSol(SimReal theta) {
    TVO_TRY {
        if (rhoR_.size_ > 0) {
            SimReal* dual = sol_->ModifyDualCons();
            SimReal* y = sol_->ModifyY();
#pragma GCC unroll 2
            for (int k = 0; k < rhoR_.size_; ++k) {
                const int i = rhoR_.items_[k].idx;
                const SimReal p = theta * rhoR_.items_[k].val;
                dual[i] += p;
                y[i] += p;
            }
        }
        if (alphaR_.size_ > 0) {
            SimReal* rc = sol_->ModifyRc();
#pragma GCC unroll 2
            for (int k = 0; k < alphaR_.size_; ++k)
                rc[alphaR_.items_[k].idx] += theta * alphaR_.items_[k].val;
        }
    }
    TVO_CATCH
}

template <class SimReal>
void DualSimplex<SimReal>::UpdateXbI(const int& r, const SimReal& tol) {
    TVO_TRY {
        if (AppSteepEdgeActive())
            appSteepEdgeSelector_.UpdateXbI(r, tol);
        else
            steepEdgeSelector_.UpdateXbI(r, tol);
    }
    TVO_CATCH
}

}  // namespace tvo
