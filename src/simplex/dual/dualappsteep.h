// The approximate steepest-edge leaving-row selector of the dual simplex.
//
// Its weights approximate the dual steepest-edge weights without a solve: each pivot updates them
// from the pivot column, the pivot and the squared norm of the leaving basis-inverse row alone.
// They are floored at 1, restart at 1 above 1e50, and every weight changed since the last reset
// returns to 1 periodically (a reference framework that restarts). Weights stored in the factor by
// an earlier run are never read. The primal-infeasible basic variables are candidates in one list
// with a randomised merit; the selector also carries the primal update along the pivot column.
//
// Positions, permutations and vectors handed in are trusted to lie within the m basis positions
// (checked in debug builds only); InitSelector precedes every other use.
#ifndef TVO_SIMPLEX_DUAL_DUALAPPSTEEP_H
#define TVO_SIMPLEX_DUAL_DUALAPPSTEEP_H

#include <optional>

#include "simplex/dual/rowselectorstate.h"
#include "vector/sparsevector.h"
#include "vector/vectors.h"

namespace tvo {

class Log;
class SimHistory;

// Iterations between two resets of the changed weights, by the number of candidates at the
// start of the update.
inline int AppSteepEdgeResetPeriod(int candidates) {
    int p;
    if (candidates < 100)
        p = 20;
    else if (candidates < 500)
        p = 50;
    else if (candidates < 1000)
        p = 60;
    else if (candidates < 2000)
        p = 100;
    else if (candidates < 5000)
        p = 150;
    else if (candidates < 8000)
        p = 300;
    else
        p = 500;
    return p + 1;
}

template <class SimReal>
class SelectAppSteepesteEdge : public RowSelectorState<SimReal> {
public:
    typedef IdxPair<SimReal> Item;

    // The log, the parameters, the row-wise matrix and the history are not kept.
    SelectAppSteepesteEdge(Tools* tools, Log* log, int m, int n, Param<int>* prmint, Param<double>* prmdb,
                           const FakeRowColData* cons, const FakeRowColData* vars, const Matrix* amatrix,
                           const Matrix* rowmatrix, Lu<SimReal>* lu, Sol<SimReal>* sol,
                           SimHistory* simhistory, SimCmd* simcmd, PivotLog* pivotlog,
                           std::optional<double> maxBranchWeight = std::nullopt);
    SelectAppSteepesteEdge(const SelectAppSteepesteEdge&) = delete;
    SelectAppSteepesteEdge& operator=(const SelectAppSteepesteEdge&) = delete;

    // Takes the arrays; every weight 1, row ids the identity.
    void InitSelector();

    // Candidate state of position p from its basic value and the bounds of its basic variable.
    void UpdateXbI(int p, SimReal tol);
    // Stores p with the merit of this infeasibility, or removes it when infeas > tol fails.
    void UpdateXb(int p, bool below, SimReal infeas, SimReal tol);
    // UpdateXbI for every position, in increasing order.
    void RecalcQueue(SimReal tol);
    // Installs other views of the bounds (kept by address); with recalc, RecalcQueue.
    void ChangeBoundSet(const FakeRowColData& cons, const FakeRowColData& vars, bool recalc, SimReal tol);

    // After a pivot at r (the head already holds the entering variable there): the periodic reset,
    // the approximate weights, x_B += step * alpha, objective value and candidates of the moved
    // positions. below and rho are not read.
    template <bool CompressedInv, bool CompressedUp>
    void UpdateWeightsAndXb(bool below, SparseVector<SimReal, CompressedInv>& rho,
                            const SparseVector<SimReal, CompressedUp>& alpha, int r, long double step,
                            long double pivot, long double rownorm2, SimReal tol, const double* costcons,
                            const double* costvars, SimReal& redcost);

    // After a refactorization: perm[p] is the new position of the row now at p.
    void ReOrder(const int* perm);

    // The leaving row of this iteration, or -1 when no examined candidate has a positive merit.
    int SelectRow();
    // The body of SelectRow for one scan iterator.
    template <class iteratortype>
    int SelectRowIntern();

private:
    // The shared state, named as this selector's own members.
    typedef RowSelectorState<SimReal> State;
    using State::amatrix_, State::candidates_, State::cons_, State::fakecons_, State::fakevars_;
    using State::lastselectedrow_, State::lu_, State::maxbranchweight_, State::pivotlog_;
    using State::simcmd_, State::sol_, State::tools_, State::toldual_, State::weights_;
    IntVector changedrows_;

    friend struct RowSelectorTestPeer;
};

extern template class SelectAppSteepesteEdge<double>;
extern template class SelectAppSteepesteEdge<long double>;

}  // namespace tvo

#endif  // TVO_SIMPLEX_DUAL_DUALAPPSTEEP_H
