// SelectAppSteepesteEdge: construction, weights, candidates and the updates after a pivot or a
// refactorization. Included by rowselectors.cpp only.
#include <algorithm>

#include "logging/log.h"
#include "memmanager/memman.h"
#include "rowcol/fakerowcoldata.h"
#include "simplex/dual/dualappsteep.h"
#include "simplex/dual/rowselectorcommon.h"
#include "simplex/extendedstores.h"
#include "simplex/lu/lu.h"
#include "simplex/pivotlog.h"
#include "solution/sol.h"
#include "tools/assertion.h"
#include "tools/exc.h"
#include "tools/param.h"
#include "tools/simhistory.h"
#include "tools/tools.h"

namespace tvo {

namespace appsteepedge {

constexpr long double kMaxWeight = 1e50L;

// A weight below 1 (or not a number) becomes 1, and so does one above 1e50: the framework
// restarts for that row.
inline long double RestartWeight(long double w) {
    if (!(w >= 1.0L) || w > kMaxWeight) return 1.0L;
    return w;
}

}  // namespace appsteepedge

template <class SimReal>
SelectAppSteepesteEdge<SimReal>::SelectAppSteepesteEdge(
    Tools* tools, Log* /*log*/, int m, int n, Param<int>* /*prmint*/, Param<double>* prmdb,
    const FakeRowColData* cons, const FakeRowColData* vars, const Matrix* amatrix,
    const Matrix* /*rowmatrix*/, Lu<SimReal>* lu, Sol<SimReal>* sol, SimHistory* /*simhistory*/,
    SimCmd* simcmd, PivotLog* pivotlog, std::optional<double> maxBranchWeight)
    : RowSelectorState<SimReal>(tools, m, n, prmdb, cons, vars, amatrix, lu, sol, simcmd, pivotlog,
                                maxBranchWeight),
      changedrows_(tools, m, 0) {}

template <class SimReal>
void SelectAppSteepesteEdge<SimReal>::InitSelector() {
    TVO_TRY {
        this->TakeArrays();
        extended::Fill(weights_, cons_, 1.0L);
    }
    TVO_CATCH
}

template <class SimReal>
void SelectAppSteepesteEdge<SimReal>::UpdateXbI(int p, SimReal tol) {
    TVO_TRY {
        TVO_DEBUG_ASSERT(p >= 0 && p < cons_);
        bool below;
        const SimReal infeas = rowselect::BasicInfeasibility(p, *sol_, cons_, *fakecons_, *fakevars_, below);
        UpdateXb(p, below, infeas, tol);
    }
    TVO_CATCH
}

template <class SimReal>
void SelectAppSteepesteEdge<SimReal>::UpdateXb(int p, bool /*below*/, SimReal infeas, SimReal tol) {
    TVO_TRY {
        TVO_DEBUG_ASSERT(p >= 0 && p < cons_);
        if (!(infeas > tol)) {
            candidates_.RemoveIdx(p);
            return;
        }
        const rowselect::MeritContext ctx = rowselect::ReadMeritContext(
            tools_, cons_, *fakecons_, *fakevars_, *amatrix_, toldual_, maxbranchweight_);
        const int j = sol_->GetBasisHead()[p];
        const long double merit =
            rowselect::CandidateMerit(infeas, tol, weights_[p], j, ctx, rowselect::kAppSteepEdgeMerit);
        candidates_.ChangeIdx(p, static_cast<SimReal>(merit));
    }
    TVO_CATCH
}

template <class SimReal>
void SelectAppSteepesteEdge<SimReal>::RecalcQueue(SimReal tol) {
    TVO_TRY {
        for (int p = 0; p < cons_; ++p) UpdateXbI(p, tol);
    }
    TVO_CATCH
}

template <class SimReal>
void SelectAppSteepesteEdge<SimReal>::ChangeBoundSet(const FakeRowColData& cons, const FakeRowColData& vars,
                                                     bool recalc, SimReal tol) {
    TVO_TRY {
        fakecons_ = &cons;
        fakevars_ = &vars;
        if (recalc) RecalcQueue(tol);
    }
    TVO_CATCH
}

template <class SimReal>
template <bool CompressedInv, bool CompressedUp>
void SelectAppSteepesteEdge<SimReal>::UpdateWeightsAndXb(
    bool /*below*/, SparseVector<SimReal, CompressedInv>& /*rho*/,
    const SparseVector<SimReal, CompressedUp>& alpha, int r, long double step, long double pivot,
    long double rownorm2, SimReal tol, const double* costcons, const double* costvars, SimReal& redcost) {
    TVO_TRY {
        TVO_DEBUG_ASSERT(r >= 0 && r < cons_);
        const int* head = sol_->GetBasisHead();
        const int m = cons_;
        auto cost = [&](int i) { return head[i] < m ? costcons[head[i]] : costvars[head[i] - m]; };

        redcost += pivot * cost(r);
        simcmd_->value_ -= step * pivot * cost(r);

        // Periodic restart of the reference framework: every weight changed since the last reset
        // returns to 1.
        if (simcmd_->iteration_ % AppSteepEdgeResetPeriod(candidates_.size_) == 0) {
            for (int k = 0; k < changedrows_.size_; ++k) {
                const int i = changedrows_.items_[k];
                weights_[i] = 1.0L;
                UpdateXbI(i, tol);
            }
            rowselect::EmptyPositionList(changedrows_);
        }

        const long double ratio = rownorm2 / (pivot * pivot);
        SimReal* xb = nullptr;
        const Item* entries = alpha.items_;
        for (int q = 0; q < alpha.size_; ++q) {
            const int i = entries[q].idx;
            const SimReal a = entries[q].val;
            TVO_DEBUG_ASSERT(i >= 0 && i < m);
            redcost -= a * cost(i);
            const long double dx = step * a;
            if (dx == 0) continue;
            if (!rowselect::PositionListed(changedrows_, i)) rowselect::ListPosition(changedrows_, i);
            const long double a2 = static_cast<long double>(a) * a;
            if (weights_[i] >= a2)
                weights_[i] += (ratio - 2) * a2;
            else
                weights_[i] = (ratio - 1) * a2;
            weights_[i] = appsteepedge::RestartWeight(weights_[i]);
            if (xb == nullptr) xb = sol_->ModifyXb();
            simcmd_->value_ += cost(i) * dx;
            xb[i] = static_cast<SimReal>(xb[i] + dx);
            UpdateXbI(i, tol);
        }
        weights_[r] = appsteepedge::RestartWeight(std::max(1 + ratio, ratio));
        UpdateXbI(r, tol);
    }
    TVO_CATCH
}

template <class SimReal>
void SelectAppSteepesteEdge<SimReal>::ReOrder(const int* perm) {
    TVO_TRY {
        if (cons_ <= 0) return;
        this->MoveRowIds(perm);
        rowselect::MoveByPermutation(tools_, cons_, perm, sol_->ModifyXb());
        rowselect::MoveByPermutationExchange(tools_, cons_, perm, weights_);
        candidates_.ReIndex(perm);
        rowselect::RenumberPositionList(changedrows_, perm);
    }
    TVO_CATCH
}

}  // namespace tvo
