// SelectSteepesteEdge: construction, weights, candidates and the updates after a pivot or a
// refactorization. Included by rowselectors.cpp only.
#include <algorithm>

#include "logging/log.h"
#include "memmanager/memman.h"
#include "rowcol/fakerowcoldata.h"
#include "simplex/dual/dualsteep.h"
#include "simplex/dual/rowselectorcommon.h"
#include "simplex/lu/lu.h"
#include "simplex/pivotlog.h"
#include "solution/sol.h"
#include "tools/assertion.h"
#include "tools/exc.h"
#include "tools/param.h"
#include "tools/simhistory.h"
#include "tools/tools.h"

namespace tvo {

namespace steepedge {

constexpr long double kMinWeight = 1e-4L;
constexpr long double kMaxWeight = 1e50L;

// A weight kept within [1e-4, 1e50]; not a number becomes 1e-4.
inline long double ClampWeight(long double w) {
    if (!(w >= kMinWeight)) return kMinWeight;
    return std::min(w, kMaxWeight);
}

// Drop tolerance of the weight-update solve.
constexpr double kSolveDropTol = 1e-12;

}  // namespace steepedge

template <class SimReal>
SelectSteepesteEdge<SimReal>::SelectSteepesteEdge(Tools* tools, Log* /*log*/, int m, int n,
                                                  Param<int>* /*prmint*/, Param<double>* prmdb,
                                                  const FakeRowColData* cons, const FakeRowColData* vars,
                                                  const Matrix* amatrix, const Matrix* /*rowmatrix*/,
                                                  Lu<SimReal>* lu, Sol<SimReal>* sol,
                                                  SimHistory* /*simhistory*/, SimCmd* simcmd,
                                                  PivotLog* pivotlog)
    : RowSelectorState<SimReal>(tools, m, n, prmdb, cons, vars, amatrix, lu, sol, simcmd, pivotlog),
      heap_(tools, 1, 0),
      flag_(true) {}

template <class SimReal>
void SelectSteepesteEdge<SimReal>::InitSelector() {
    TVO_TRY {
        // Once per run; a repeated call keeps the heap and arrays it already holds.
        if (weights_ == nullptr) heap_.Init();
        this->TakeArrays();
        if (lu_->GetDualWeightsKind() == 1) {
            TVO_DEBUG_ASSERT(lu_->GetDim() == cons_);
            const SimReal* stored = lu_->GetDualWeights();
            for (int p = 0; p < cons_; ++p) {
                long double w = static_cast<long double>(stored[p]);
                w = w <= steepedge::kMaxWeight ? w : steepedge::kMaxWeight;  // not a number: 1e50
                weights_[p] = std::max(w, steepedge::kMinWeight);
            }
        } else {
            std::fill(weights_, weights_ + cons_, 1.0L);
        }
    }
    TVO_CATCH
}

template <class SimReal>
void SelectSteepesteEdge<SimReal>::UpdateXbI(int p, SimReal tol) {
    TVO_TRY {
        TVO_DEBUG_ASSERT(p >= 0 && p < cons_);
        bool below;
        const SimReal infeas = rowselect::BasicInfeasibility(p, *sol_, cons_, *fakecons_, *fakevars_, below);
        UpdateXb(p, below, infeas, tol);
    }
    TVO_CATCH
}

template <class SimReal>
void SelectSteepesteEdge<SimReal>::UpdateXb(int p, bool /*below*/, SimReal infeas, SimReal tol) {
    TVO_TRY {
        TVO_DEBUG_ASSERT(p >= 0 && p < cons_);
        if (!(infeas > tol)) {
            heap_.Remove(p);
            candidates_.RemoveIdx(p);
            return;
        }
        StoreCandidate(p, infeas, tol);
    }
    TVO_CATCH
}

template <class SimReal>
void SelectSteepesteEdge<SimReal>::StoreCandidate(int p, SimReal infeas, SimReal tol) {
    TVO_TRY {
        const rowselect::MeritContext ctx{tools_,   cons_,    fakecons_,       fakevars_,
                                          amatrix_, toldual_, maxbranchweight_};
        const int j = sol_->GetBasisHead()[p];
        const long double merit =
            rowselect::CandidateMerit(infeas, tol, weights_[p], j, ctx, rowselect::kSteepEdgeMerit);
        heap_.Update(p, merit);
        candidates_.ChangeIdx(p, static_cast<SimReal>(merit));
    }
    TVO_CATCH
}

template <class SimReal>
void SelectSteepesteEdge<SimReal>::RecalcQueue(SimReal tol) {
    TVO_TRY {
        for (int p = 0; p < cons_; ++p) UpdateXbI(p, tol);
    }
    TVO_CATCH
}

template <class SimReal>
void SelectSteepesteEdge<SimReal>::ChangeBoundSet(const FakeRowColData& cons, const FakeRowColData& vars,
                                                  bool recalc, SimReal tol) {
    TVO_TRY {
        fakecons_ = &cons;
        fakevars_ = &vars;
        if (recalc) RecalcQueue(tol);
    }
    TVO_CATCH
}

template <class SimReal>
template <bool CompressedUp, bool Weights>
void SelectSteepesteEdge<SimReal>::PivotUpdate(bool below, const SparseVector<SimReal, CompressedUp>& alpha,
                                               int r, long double step, long double pivot,
                                               long double rownorm2, const SparseVector<SimReal, false>* tau,
                                               SimReal tol, const double* costcons, const double* costvars,
                                               SimReal& redcost) {
    const int* head = sol_->GetBasisHead();
    const int m = cons_;
    auto cost = [&](int i) { return head[i] < m ? costcons[head[i]] : costvars[head[i] - m]; };

    const long double e = pivot * cost(r);
    redcost += e;
    simcmd_->value_ -= e * step;

    // The constants of the weight update (unused by the primal update alone).
    long double k = 0, ratio = 0, taur = 0;
    if constexpr (Weights) {
        k = -2.0L / pivot;
        ratio = rownorm2 / (pivot * pivot);
        taur = tau->Get(r);
        if (below) k = -k;  // rho carried the factor -1
    }

    SimReal* xb = nullptr;
    const Item* entries = alpha.items_;
    for (int q = 0; q < alpha.size_; ++q) {
        const int i = entries[q].idx;
        const SimReal a = entries[q].val;
        TVO_DEBUG_ASSERT(i >= 0 && i < m);
        const long double dx = step * a;
        redcost -= a * cost(i);
        if (dx == 0) continue;
        if constexpr (Weights) {
            const long double ti = tau->Get(i);
            const long double w = weights_[i] + a * (ratio * a + k * (ti + a * taur));
            weights_[i] = steepedge::ClampWeight(w);
        }
        if (xb == nullptr) xb = sol_->ModifyXb();
        simcmd_->value_ += cost(i) * dx;
        xb[i] = static_cast<SimReal>(xb[i] + dx);
        UpdateXbI(i, tol);
    }
    if constexpr (Weights) weights_[r] = steepedge::ClampWeight(ratio);
}

template <class SimReal>
template <bool CompressedInv, bool CompressedUp>
void SelectSteepesteEdge<SimReal>::UpdateWeightsAndXb(bool below, SparseVector<SimReal, CompressedInv>& rho,
                                                      const SparseVector<SimReal, CompressedUp>& alpha, int r,
                                                      long double step, long double pivot,
                                                      long double rownorm2, SimReal tol,
                                                      const double* costcons, const double* costvars,
                                                      SimReal& redcost) {
    TVO_TRY {
        TVO_DEBUG_ASSERT(r >= 0 && r < cons_);
        // tau = B^-1 rho with the updated factor; not needed when alpha is the single entry at r.
        SparseVector<SimReal, false> tau(tools_, cons_, 0);
        if (alpha.size_ > 1)
            lu_->FtranAuto(rho, tau, FtranWeiUpd, static_cast<SimReal>(steepedge::kSolveDropTol), nullptr,
                           true);
        PivotUpdate<CompressedUp, true>(below, alpha, r, step, pivot, rownorm2, &tau, tol, costcons, costvars,
                                        redcost);
    }
    TVO_CATCH
}

template <class SimReal>
template <bool CompressedInv, bool CompressedUp>
void SelectSteepesteEdge<SimReal>::UpdateXb(bool /*below*/, SparseVector<SimReal, CompressedInv>& /*rho*/,
                                            const SparseVector<SimReal, CompressedUp>& alpha, int r,
                                            long double step, long double pivot, SimReal tol,
                                            const double* costcons, const double* costvars,
                                            SimReal& redcost) {
    TVO_TRY {
        TVO_DEBUG_ASSERT(r >= 0 && r < cons_);
        PivotUpdate<CompressedUp, false>(false, alpha, r, step, pivot, 0, nullptr, tol, costcons, costvars,
                                         redcost);
    }
    TVO_CATCH
}

template <class SimReal>
void SelectSteepesteEdge<SimReal>::ReOrder(const int* perm) {
    TVO_TRY {
        if (cons_ <= 0) return;
        rowselect::MoveByPermutation(tools_, cons_, perm, rowids_);
        rowselect::MoveByPermutation(tools_, cons_, perm, sol_->ModifyXb());
        rowselect::MoveByPermutation(tools_, cons_, perm, weights_);
        heap_.ReOrder(perm);
        candidates_.ReIndex(perm);
    }
    TVO_CATCH
}

template <class SimReal>
void SelectSteepesteEdge<SimReal>::DisplayConsI(int i) {
    TVO_TRY {
        fakecons_->DisplayI(TvoStrDebug, i);
        sol_->DisplayConsI(TvoStrDebug, i, nullptr);
    }
    TVO_CATCH
}

template <class SimReal>
void SelectSteepesteEdge<SimReal>::DisplayVarsI(int j) {
    TVO_TRY {
        fakevars_->DisplayI(TvoStrDebug, j);
        sol_->DisplayVarsI(TvoStrDebug, j, nullptr);
    }
    TVO_CATCH
}

}  // namespace tvo
