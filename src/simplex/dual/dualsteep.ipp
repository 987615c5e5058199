// SelectSteepesteEdge: construction, weights, candidates and the updates after a pivot or a
// refactorization. Included by rowselectors.cpp only.
#include <algorithm>
#include <type_traits>

#include "logging/log.h"
#include "memmanager/memman.h"
#include "rowcol/fakerowcoldata.h"
#include "simplex/dual/dualsteep.h"
#include "simplex/dual/rowselectorcommon.h"
#include "simplex/extendedstores.h"
#include "simplex/lu/lu.h"
#include "simplex/pivotlog.h"
#include "simplex/simplexinternal.h"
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

}  // namespace steepedge

template <class SimReal>
SelectSteepesteEdge<SimReal>::SelectSteepesteEdge(Tools* tools, Log* /*log*/, int m, int n,
                                                  Param<int>* /*prmint*/, Param<double>* prmdb,
                                                  const FakeRowColData* cons, const FakeRowColData* vars,
                                                  const Matrix* amatrix, const Matrix* /*rowmatrix*/,
                                                  Lu<SimReal>* lu, Sol<SimReal>* sol,
                                                  SimHistory* /*simhistory*/, SimCmd* simcmd,
                                                  PivotLog* pivotlog, std::optional<double> maxBranchWeight)
    : RowSelectorState<SimReal>(tools, m, n, prmdb, cons, vars, amatrix, lu, sol, simcmd, pivotlog,
                                maxBranchWeight),
      heap_(tools, 1, 0),
      flag_(true),
      weightsAsStored_(false),
      storedWeights_(nullptr),
      storedVersion_(0) {}

template <class SimReal>
void SelectSteepesteEdge<SimReal>::InitSelector() {
    TVO_TRY {
        // Once per run; a repeated call keeps the heap and arrays it already holds.
        if (weights_ == nullptr) heap_.Init();
        this->TakeArrays();
        weightsAsStored_ = false;
        if (lu_->GetDualWeightsKind() == 1) {
            TVO_DEBUG_ASSERT(lu_->GetDim() == cons_);
            const SimReal* stored = lu_->GetDualWeights();
            if constexpr (std::is_same_v<SimReal, double>) {
                // Unclamped, each weight is the stored double widened, which narrows back to it.
                weightsAsStored_ = extended::WidenWithin(stored, cons_, steepedge::kMinWeight,
                                                         steepedge::kMaxWeight, weights_) &&
                                   lu_->GetDim() == cons_;
                storedWeights_ = stored;
                storedVersion_ = lu_->GetDualWeightsVersion();
            } else {
                for (int p = 0; p < cons_; ++p) {
                    long double w = static_cast<long double>(stored[p]);
                    w = w <= steepedge::kMaxWeight ? w : steepedge::kMaxWeight;  // not a number: 1e50
                    weights_[p] = std::max(w, steepedge::kMinWeight);
                }
            }
        } else {
            extended::Fill(weights_, cons_, 1.0L);
        }
    }
    TVO_CATCH
}

template <class SimReal>
bool SelectSteepesteEdge<SimReal>::StoredWeightsCurrent() const {
    return weightsAsStored_ && lu_->GetDualWeightsKind() == 1 && lu_->GetDim() == cons_ &&
           lu_->GetDualWeights() == storedWeights_ && lu_->GetDualWeightsVersion() == storedVersion_;
}

template <class SimReal>
struct SelectSteepesteEdge<SimReal>::PositionReads {
    const int* head;
    const SimReal* xb;
    rowselect::BoundArrays cons;
    rowselect::BoundArrays vars;
    rowselect::MeritContext merit;
};

template <class SimReal>
typename SelectSteepesteEdge<SimReal>::PositionReads SelectSteepesteEdge<SimReal>::ReadPositions() const {
    return {sol_->GetBasisHead(), sol_->GetXb(), rowselect::ReadBoundArrays(*fakecons_),
            rowselect::ReadBoundArrays(*fakevars_),
            rowselect::ReadMeritContext(tools_, cons_, *fakecons_, *fakevars_, *amatrix_, toldual_,
                                        maxbranchweight_)};
}

template <class SimReal>
void SelectSteepesteEdge<SimReal>::UpdateCandidate(int p, int j, SimReal x, SimReal tol,
                                                   const PositionReads& reads) {
    TVO_DEBUG_ASSERT(p >= 0 && p < cons_);
    TVO_DEBUG_ASSERT(j == reads.head[p]);
    const bool isCons = j < reads.merit.cons;
    bool below;
    const SimReal infeas = rowselect::ValueInfeasibility(x, isCons ? reads.cons : reads.vars,
                                                         isCons ? j : j - reads.merit.cons, below);
    if (!(infeas > tol)) {
        // The heap and the candidate list hold the same positions.
        if (heap_.Remove(p)) candidates_.RemoveIdx(p);
        return;
    }
    StoreCandidate(p, j, infeas, tol, reads);
}

template <class SimReal>
void SelectSteepesteEdge<SimReal>::UpdateXbI(int p, SimReal tol) {
    TVO_TRY {
        TVO_DEBUG_ASSERT(p >= 0 && p < cons_);
        const PositionReads reads = ReadPositions();
        UpdateCandidate(p, reads.head[p], reads.xb[p], tol, reads);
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
        StoreCandidate(p, sol_->GetBasisHead()[p], infeas, tol, ReadPositions());
    }
    TVO_CATCH
}

template <class SimReal>
void SelectSteepesteEdge<SimReal>::StoreCandidate(int p, int j, SimReal infeas, SimReal tol,
                                                  const PositionReads& reads) {
    TVO_TRY {
        const long double merit =
            rowselect::CandidateMerit(infeas, tol, weights_[p], j, reads.merit, rowselect::kSteepEdgeMerit);
        heap_.Update(p, merit);
        candidates_.ChangeIdx(p, static_cast<SimReal>(merit));
    }
    TVO_CATCH
}

template <class SimReal>
void SelectSteepesteEdge<SimReal>::ShiftXb(const SparseVector<SimReal, true>& delta, SimReal scale,
                                           SimReal tol, const double* costcons, const double* costvars) {
    TVO_TRY {
        if (delta.size_ == 0) return;
        SimReal* xb = sol_->ModifyXb();
        const PositionReads reads = ReadPositions();
        const int* head = reads.head;
        const int m = cons_;
        const Item* entries = delta.items_;
        const int size = delta.size_;
        // Kept in a local: the candidate updates neither read nor write it.
        double value = simcmd_->value_;
        for (int q = 0; q < size; ++q) {
            const int i = entries[q].idx;
            const SimReal s = scale * entries[q].val;
            if (s == 0) continue;
            const SimReal x = xb[i] + s;
            xb[i] = x;
            const int item = head[i];
            UpdateCandidate(i, item, x, tol, reads);
            const double c = item < m ? costcons[item] : costvars[item - m];
            value = static_cast<double>(value + s * static_cast<SimReal>(c));
        }
        simcmd_->value_ = value;
    }
    TVO_CATCH
}

template <class SimReal>
void SelectSteepesteEdge<SimReal>::RecalcQueue(SimReal tol) {
    TVO_TRY {
        if (cons_ <= 0) return;
        const PositionReads reads = ReadPositions();
        if (heap_.Size() > 0) {
            for (int p = 0; p < cons_; ++p) UpdateCandidate(p, reads.head[p], reads.xb[p], tol, reads);
            return;
        }
        // From an empty heap (the start of a run) a position is stored at most once and never
        // held before its turn: the feasible ones need no removal.
        const int m = reads.merit.cons;
        for (int p = 0; p < cons_; ++p) {
            const int j = reads.head[p];
            const SimReal x = reads.xb[p];
            bool below;
            const SimReal infeas = j < m ? rowselect::ValueInfeasibility(x, reads.cons, j, below)
                                         : rowselect::ValueInfeasibility(x, reads.vars, j - m, below);
            if (infeas > tol) StoreCandidate(p, j, infeas, tol, reads);
        }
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
    const PositionReads reads = ReadPositions();
    const int* head = reads.head;
    const int m = cons_;
    auto cost = [&](int j) { return j < m ? costcons[j] : costvars[j - m]; };

    // The reduced cost and the objective value are summed in locals: the candidate updates
    // neither read nor write them.
    SimReal rc = redcost;
    double value = simcmd_->value_;
    const long double e = pivot * cost(head[r]);
    rc += e;
    value -= e * step;

    // The constants of the weight update (unused by the primal update alone).
    long double k = 0, ratio = 0, taur = 0;
    const int* taumarks = nullptr;
    int taustamp = 0;
    const Item* tauitems = nullptr;
    if constexpr (Weights) {
        k = -2.0L / pivot;
        ratio = rownorm2 / (pivot * pivot);
        taur = tau->Get(r);
        if (below) k = -k;  // rho carried the factor -1
        taumarks = tau->mark_->GetMarks();
        taustamp = tau->mark_->marker_;
        tauitems = tau->items_;
    }

    long double* weights = weights_;
    if constexpr (Weights) weightsAsStored_ = false;
    SimReal* xb = nullptr;
    const Item* entries = alpha.items_;
    const int size = alpha.size_;
    for (int q = 0; q < size; ++q) {
        const int i = entries[q].idx;
        const SimReal a = entries[q].val;
        TVO_DEBUG_ASSERT(i >= 0 && i < m);
        const long double dx = step * a;
        const int j = head[i];
        const double ci = cost(j);
        rc -= a * ci;
        if (dx == 0) continue;
        if constexpr (Weights) {
            // tau->Get(i) on the fetched marks and entries.
            const long long at = static_cast<long long>(taumarks[i]) - taustamp;
            const long double ti = at >= 0 ? tauitems[at].val : SimReal(0);
            const long double w = weights[i] + a * (ratio * a + k * (ti + a * taur));
            weights[i] = steepedge::ClampWeight(w);
        }
        if (xb == nullptr) xb = sol_->ModifyXb();
        value += ci * dx;
        const SimReal x = static_cast<SimReal>(xb[i] + dx);
        xb[i] = x;
        UpdateCandidate(i, j, x, tol, reads);
    }
    redcost = rc;
    simcmd_->value_ = value;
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
            lu_->FtranAuto(rho, tau, FtranWeiUpd, simplexinternal::SolveDropTol<SimReal>(), nullptr, true);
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
        this->MoveRowIds(perm);
        rowselect::MoveByPermutation(tools_, cons_, perm, sol_->ModifyXb());
        rowselect::MoveByPermutationExchange(tools_, cons_, perm, weights_);
        weightsAsStored_ = false;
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
