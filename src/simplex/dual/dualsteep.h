// The dual steepest-edge leaving-row selector of the dual simplex.
//
// Per basis position it keeps the exact dual steepest-edge weight ||e_p^T B^-1||^2, updated after
// each pivot with one extra forward solve. Every basic variable that violates a bound by more than
// the tolerance is a candidate with a merit (larger is more attractive: it grows with the
// violation and shrinks with the weight), held twice: in the candidate list, in insertion order,
// and in a max-heap keyed by the merit. The selector also carries the primal update along the
// pivot column (basic values, the run's objective value, the candidates of the moved positions).
//
// Positions, permutations and vectors handed in are trusted to lie within the m basis positions
// (checked in debug builds only); InitSelector precedes every other use.
#ifndef TVO_SIMPLEX_DUAL_DUALSTEEP_H
#define TVO_SIMPLEX_DUAL_DUALSTEEP_H

#include <optional>

#include "simplex/dual/rowselectorstate.h"
#include "tools/binheap.h"
#include "vector/sparsevector.h"
#include "vector/vectors.h"

namespace tvo {

class Log;
class SimHistory;

template <class SimReal>
class SelectSteepesteEdge : public RowSelectorState<SimReal> {
public:
    typedef IdxPair<SimReal> Item;

    // The log, the parameters, the row-wise matrix and the history are not kept.
    SelectSteepesteEdge(Tools* tools, Log* log, int m, int n, Param<int>* prmint, Param<double>* prmdb,
                        const FakeRowColData* cons, const FakeRowColData* vars, const Matrix* amatrix,
                        const Matrix* rowmatrix, Lu<SimReal>* lu, Sol<SimReal>* sol, SimHistory* simhistory,
                        SimCmd* simcmd, PivotLog* pivotlog,
                        std::optional<double> maxBranchWeight = std::nullopt);
    SelectSteepesteEdge(const SelectSteepesteEdge&) = delete;
    SelectSteepesteEdge& operator=(const SelectSteepesteEdge&) = delete;

    // Takes the arrays and sets the start weights: those the factor holds from an earlier run of
    // this selector (state 1), clamped into [1e-4, 1e50], otherwise 1.
    void InitSelector();
    void SetFlag(bool flag) { flag_ = flag; }
    // Whether the factor's steepest-edge weights still widen to exactly this selector's weights:
    // the weights were taken from there within the clamping bounds, neither side has changed them
    // since, and the factor's tag still names them. Saving them back would change nothing then.
    bool StoredWeightsCurrent() const;

    // Candidate state of position p from its basic value and the bounds of its basic variable.
    void UpdateXbI(int p, SimReal tol);
    // Stores p with the merit of this infeasibility, or removes it when infeas > tol fails.
    void UpdateXb(int p, bool below, SimReal infeas, SimReal tol);
    // x_B += scale * delta, entry by entry with the run's objective value and UpdateXbI of each
    // position that moves.
    void ShiftXb(const SparseVector<SimReal, true>& delta, SimReal scale, SimReal tol, const double* costcons,
                 const double* costvars);
    // UpdateXbI for every position, in increasing order.
    void RecalcQueue(SimReal tol);
    // Installs other views of the bounds (kept by address); with recalc, RecalcQueue.
    void ChangeBoundSet(const FakeRowColData& cons, const FakeRowColData& vars, bool recalc, SimReal tol);

    // After a pivot at r (the head already holds the entering variable there, the factor is
    // updated): weights by the dual steepest-edge update, x_B += step * alpha, objective value and
    // candidates of the moved positions. rho is the basis-inverse row of r, negated when below.
    template <bool CompressedInv, bool CompressedUp>
    void UpdateWeightsAndXb(bool below, SparseVector<SimReal, CompressedInv>& rho,
                            const SparseVector<SimReal, CompressedUp>& alpha, int r, long double step,
                            long double pivot, long double rownorm2, SimReal tol, const double* costcons,
                            const double* costvars, SimReal& redcost);
    // The primal part of UpdateWeightsAndXb alone, for a pivot that leaves the basis matrix as it
    // was; the first two arguments are not read.
    template <bool CompressedInv, bool CompressedUp>
    void UpdateXb(bool below, SparseVector<SimReal, CompressedInv>& rho,
                  const SparseVector<SimReal, CompressedUp>& alpha, int r, long double step,
                  long double pivot, SimReal tol, const double* costcons, const double* costvars,
                  SimReal& redcost);

    // After a refactorization: perm[p] is the new position of the row now at p.
    void ReOrder(const int* perm);

    void DisplayConsI(int i);
    void DisplayVarsI(int j);

    // The leaving row of this iteration, or -1 without candidates.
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

    // The primal update shared by both pivot updates; with weights, the steepest-edge weight
    // update of every moved position from tau = B^-1 rho (t) and the constants of the pivot.
    template <bool CompressedUp, bool Weights>
    void PivotUpdate(bool below, const SparseVector<SimReal, CompressedUp>& alpha, int r, long double step,
                     long double pivot, long double rownorm2, const SparseVector<SimReal, false>* tau,
                     SimReal tol, const double* costcons, const double* costvars, SimReal& redcost);

    // What UpdateXbI reads besides the position, fetched once for a loop over positions in which
    // the basis head, the bounds and the matrix stay as they are.
    struct PositionReads;
    PositionReads ReadPositions() const;
    // UpdateXbI with the reads fetched, for the position p that holds variable j with value x.
    [[gnu::always_inline]] inline void UpdateCandidate(int p, int j, SimReal x, SimReal tol,
                                                       const PositionReads& reads);

    // UpdateXb for an infeasibility above tol of position p, where variable j is basic: the merit
    // into the heap and the candidate list. Inlined: in the loops over moved positions most
    // positions stay or become candidates.
    [[gnu::always_inline]] inline void StoreCandidate(int p, int j, SimReal infeas, SimReal tol,
                                                      const PositionReads& reads);

    BinaryHeap<int, long double, BinCmpMax<long double>> heap_;
    bool flag_;
    // Set by InitSelector when every stored weight was taken unclamped; any write to the weights
    // clears it. The factor's array and its version at that time.
    bool weightsAsStored_;
    const SimReal* storedWeights_;
    unsigned long long storedVersion_;

    friend struct RowSelectorTestPeer;
};

extern template class SelectSteepesteEdge<double>;
extern template class SelectSteepesteEdge<long double>;

}  // namespace tvo

#endif  // TVO_SIMPLEX_DUAL_DUALSTEEP_H
