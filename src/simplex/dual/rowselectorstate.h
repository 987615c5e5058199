// The state both leaving-row selectors of the dual simplex keep alike: the views they read, the
// per-position row ids and weights, the candidate list, and the pivot log they write to. The
// pricing itself (merits, weight updates, row choice) stays in each selector.
// Internal to src/simplex/dual/.
#ifndef TVO_SIMPLEX_DUAL_ROWSELECTORSTATE_H
#define TVO_SIMPLEX_DUAL_ROWSELECTORSTATE_H

#include <optional>

#include "simplex/pivotlog.h"
#include "vector/sparsevector.h"

namespace tvo {

class FakeRowColData;
class Matrix;
class SimCmd;
class Tools;
template <class LuReal>
class Lu;
template <class T>
class Param;
template <class SolReal>
class Sol;

template <class SimReal>
class RowSelectorState {
public:
    int GetNumberPrimalInf() const { return candidates_.size_; }
    const long double* GetWeights() const { return weights_; }
    double GetMaxBranchWeight() const { return maxbranchweight_; }

    // Records a pivot at p under its row id: decrease of infeasibilities a, non-zeros b,
    // objective progress v.
    void LogPivot(int p, bool atlower, int a, int b, SimReal v);
    // Asks for what LogPivot of p will write, before the iteration's work evicts it.
    [[gnu::always_inline]] void PrefetchLogRow(int p) const { pivotlog_->PrefetchRow(RowId(p)); }

protected:
    // Reads the dual tolerance and the largest branch weight of the m + n items now; a selector
    // built beside another over the same items may take that one's largest weight instead.
    RowSelectorState(Tools* tools, int m, int n, Param<double>* prmdb, const FakeRowColData* cons,
                     const FakeRowColData* vars, const Matrix* amatrix, Lu<SimReal>* lu, Sol<SimReal>* sol,
                     SimCmd* simcmd, PivotLog* pivotlog, std::optional<double> maxBranchWeight);
    ~RowSelectorState();
    RowSelectorState(const RowSelectorState&) = delete;
    RowSelectorState& operator=(const RowSelectorState&) = delete;

    // Takes the weights once per run (a repeated call keeps them) and numbers the rows by their
    // positions; the weights are left for the selector to set.
    void TakeArrays();
    // The row id of position p.
    int RowId(int p) const { return rowids_ != nullptr ? rowids_[p] : p; }
    // Renumbers the row ids so that the id of position p moves to perm[p].
    void MoveRowIds(const int* perm);

    Tools* tools_;
    int cons_;
    const FakeRowColData* fakecons_;
    const FakeRowColData* fakevars_;
    const Matrix* amatrix_;
    Lu<SimReal>* lu_;
    Sol<SimReal>* sol_;
    double toldual_;
    // Null while every row still sits at its own position (the ids are the positions): most runs
    // never move a row, and the array is only written at the first renumbering.
    int* rowids_;
    long double* weights_;
    SparseVector<SimReal, false> candidates_;
    int lastselectedrow_;
    SimCmd* simcmd_;
    PivotLog* pivotlog_;
    double maxbranchweight_;
};

extern template class RowSelectorState<double>;
extern template class RowSelectorState<long double>;

}  // namespace tvo

#endif  // TVO_SIMPLEX_DUAL_ROWSELECTORSTATE_H
