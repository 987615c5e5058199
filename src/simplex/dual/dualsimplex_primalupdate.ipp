// The primal side of one dual iteration: x_B along the entering column with the selector's
// weights, and the bound flips chosen by the ratio test, gathered into one forward solve.
#include "simplex/dual/dualsimplex.h"
#include "simplex/simplexinternal.h"
#include "simplex/storedvectors.h"
#include "smartptr/smartptr.h"
#include "tools/assertion.h"
#include "tools/exc.h"

namespace tvo {

template <class SimReal>
void DualSimplex<SimReal>::UpdateWeightsAndXb(bool toLower, int r, SimReal pivot, SimReal rowNorm2,
                                              SparseVector<SimReal, true>& column, SimReal step,
                                              SimReal& redCost, bool updateWeights) {
    TVO_TRY {
        const double* costCons = fakecons_->GetObj();
        const double* costVars = fakevars_->GetObj();
        const SimReal tol = static_cast<SimReal>(
            prmdb_->GetElem(simcmd_.IsSet(SimCmdIsPhaseOne) ? TvoPrmDbSimTolDual : TvoPrmDbSimTolPrim)
                .Get(ParamCur));
        if (AppSteepEdgeActive())
            appSteepEdgeSelector_.UpdateWeightsAndXb(toLower, rhoR_, column, r, step, pivot, rowNorm2, tol,
                                                     costCons, costVars, redCost);
        else if (updateWeights)
            steepEdgeSelector_.UpdateWeightsAndXb(toLower, rhoR_, column, r, step, pivot, rowNorm2, tol,
                                                  costCons, costVars, redCost);
        else
            steepEdgeSelector_.UpdateXb(toLower, rhoR_, column, r, step, pivot, tol, costCons, costVars,
                                        redCost);
    }
    TVO_CATCH
}

template <class SimReal>
void DualSimplex<SimReal>::DoBoundSwaps(SimReal tol) {
    TVO_TRY {
        // Most iterations have no swap: their work arrays would only be fetched and given back.
        if (numBoundSwaps_ <= 0) return;
        const int m = cons_;
        char* ks = sol_->ModifyKs();
        char* kx = sol_->ModifyKx();
        SimReal* xs = sol_->ModifyXs();
        SimReal* xx = sol_->ModifyXx();
        const SimReal* y = sol_->GetY();
        const SimReal* rc = sol_->GetRc();
        const double* costCons = fakecons_->GetObj();
        const double* costVars = fakevars_->GetObj();
        const double* loCons = fakecons_->GetLos();
        const double* loVars = fakevars_->GetLos();
        const double* upCons = fakecons_->GetUps();
        const double* upVars = fakevars_->GetUps();
        const StoredVectors cols = ReadStoredVectors(*amatrix_);
        SmartPtrPoolZero<SimReal> workPool(tools_, 0, __FILE__, __LINE__);
        SmartPtrPool<int> touchedPool(tools_, 0, __FILE__, __LINE__);
        SmartPtrPool<MarkArray> markPool(tools_, 0, __FILE__, __LINE__);
        SimReal* work = workPool.GetPtr();
        int* touched = touchedPool.GetPtr();
        MarkArray* marks = markPool.GetPtr();
        int* mark = marks->GetMarks();
        const int stamp = marks->marker_;
        int numTouched = 0;
        auto touch = [&](int k, SimReal v) {
            if (mark[k] < stamp) {
                mark[k] = stamp;
                touched[numTouched++] = k;
            }
            work[k] += v;
        };
        const IdxPair<int>* list = boundSwapList_.GetPtr();
        int* toUpper = swapsToUpper_.GetPtr();
        int* toLower = swapsToLower_.GetPtr();
        int done = 0;
        for (int e = 0; e < numBoundSwaps_; ++e) {
            const int t = list[e].idx;
            const int target = list[e].val;
            TVO_ASSERT(t >= 0 && t < m + vars_);
            const bool isCons = t < m;
            const int k = isCons ? t : t - m;
            char& key = isCons ? ks[k] : kx[k];
            SimReal& value = isCons ? xs[k] : xx[k];
            const SimReal d = isCons ? y[k] : rc[k];
            const double cost = isCons ? costCons[k] : costVars[k];
            if (key == TvoStaBa) continue;
            SimReal newValue;
            if (target == 1) {
                if (!(d <= tol)) continue;
                ++toUpper[t];
                newValue = isCons ? upCons[k] : upVars[k];
                key = TvoStaUp;
            } else if (target == 0) {
                if (!(d >= -tol)) continue;
                ++toLower[t];
                newValue = isCons ? loCons[k] : loVars[k];
                key = TvoStaLo;
            } else {
                continue;
            }
            simcmd_.value_ =
                static_cast<double>(simcmd_.value_ + (newValue - value) * static_cast<SimReal>(cost));
            const SimReal delta = newValue - value;
            value = newValue;
            ++done;
            if (isCons) {
                touch(k, delta);
            } else {
                const int* idx = cols.Idx(k);
                const double* val = cols.Val(k);
                for (int p = 0; p < cols.Size(k); ++p) touch(idx[p], -static_cast<SimReal>(val[p]) * delta);
            }
        }
        marks->IncMarker(1);
        totalBoundSwaps_ += done;
        numBoundSwaps_ = done;
        if (done > 0) ++numBoundSwapIters_;
        if (numTouched > 0) {
            this->lu_->FtranAutoDirect(numTouched, touched, work, boundSwapColumn_, FtranSwap,
                                       simplexinternal::SolveDropTol<SimReal>(), nullptr, true);
            UpdatePrimalSol(boundSwapColumn_, 1);
        }
    }
    TVO_CATCH
}

template <class SimReal>
void DualSimplex<SimReal>::UpdatePrimalSol(SparseVector<SimReal, true>& delta, SimReal scale) {
    TVO_TRY {
        const SimReal tol = static_cast<SimReal>(
            prmdb_->GetElem(simcmd_.IsSet(SimCmdIsPhaseOne) ? TvoPrmDbSimTolPrim : TvoPrmDbSimTolDual)
                .Get(ParamCur));
        if (AppSteepEdgeActive())
            UpdatePrimalSolIntern(appSteepEdgeSelector_, delta, scale, tol);
        else
            steepEdgeSelector_.ShiftXb(delta, scale, tol, fakecons_->GetObj(), fakevars_->GetObj());
    }
    TVO_CATCH
}

template <class SimReal>
template <class Selector>
void DualSimplex<SimReal>::UpdatePrimalSolIntern(Selector& selector, SparseVector<SimReal, true>& delta,
                                                 SimReal scale, SimReal tol) {
    TVO_TRY {
        if (delta.size_ == 0) return;
        SimReal* xb = sol_->ModifyXb();
        const int* head = sol_->GetBasisHead();
        const double* costCons = fakecons_->GetObj();
        const double* costVars = fakevars_->GetObj();
        for (int p = 0; p < delta.size_; ++p) {
            const int i = delta.items_[p].idx;
            const SimReal s = scale * delta.items_[p].val;
            if (s == 0) continue;
            xb[i] += s;
            selector.UpdateXbI(i, tol);
            const int item = head[i];
            const double c = item < cons_ ? costCons[item] : costVars[item - cons_];
            simcmd_.value_ = static_cast<double>(simcmd_.value_ + s * static_cast<SimReal>(c));
        }
    }
    TVO_CATCH
}

}  // namespace tvo
