// The state of one bound-reduction call (boundreduction.h), shared by the files that hold its
// steps: set-up, dual column pass and propagation (boundreduction.cpp), and the end of the call
// (boundreduction_finish.cpp). Nothing outlives the call.
#ifndef TVO_PRESOLVE_BOUNDREDUCTION_IMPL_H
#define TVO_PRESOLVE_BOUNDREDUCTION_IMPL_H

#include "matrix/matrix.h"
#include "presolve/activitysums.h"
#include "presolve/boundreductionmemo.h"
#include "rowcol/rowcoldata.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "tarvo.h"
#include "tools/helperbounds.h"
#include "tools/tools.h"
#include "vector/vectors.h"

namespace tvo {
namespace boundreduction {

// Bound values beyond this magnitude count as infinite in every activity sum.
constexpr double kInfBound = 1e15;

// Whether a column's lower (upper) bound enters the activity sums as a finite term.
inline bool FiniteLo(char k, double l) {
    return HasLoBound(k) && !(l < -kInfBound);
}
inline bool FiniteUp(char k, double u) {
    return HasUpBound(k) && !(u > kInfBound);
}

// A set of indices kept by stamps in a pooled mark array.
class MarkSet {
public:
    MarkSet(Tools* tools, int kind) : marks_(tools, kind, __FILE__, __LINE__) {}
    bool Has(int i) const { return marks_.GetPtr()->IsMarked(i); }
    void Add(int i) { marks_.GetPtr()->marks_[i] = marks_.GetPtr()->marker_; }
    void Remove(int i) { marks_.GetPtr()->marks_[i] = -1; }

private:
    SmartPtrPool<MarkArray> marks_;
};

struct Settings {
    int workFactor;
    int relaxMode;
    double tol;
    double coefThreshold;
    bool columnPass;
    bool roundIntegers;
};

template <class SolReal>
class BoundReducer {
public:
    BoundReducer(Tools& tools, int numRows, int numCols, const RowColData& origRows,
                 const RowColData& origCols, RowColData& rows, RowColData& cols, const Matrix& colMatrix,
                 const Matrix& rowMatrix, const Settings& settings, BoundReductionMemo* memo = nullptr);

    // The whole call (boundreduction.h).
    void Run(int numCand, int* candRows, int& numChanged, int* changedCols, int* rowSideUsed,
             Sol<SolReal>* sol);

private:
    // boundreduction.cpp
    // The activity sums of row r.
    ActivitySums ComputeActivity(int r) const;
    // For a row without infinite terms and with d = L - maxAct, e = U - minAct: a side asked
    // about (loQuiet, upQuiet in) is quiet by its reach (out) when d < -reach (e > reach), with
    // reach the largest |a| (|u - l| + 1e-8 (1 + |l| + |u|)) over the row's entries times
    // 1 + 1e-9 (infinite for an integer column under rounding); see Propagate.
    void ReachQuiet(int r, long double dLo, long double dUp, bool& loQuiet, bool& upQuiet) const;
    void DualColumnPass(int& numChanged, int* changedCols);
    void DualColumn(int j, const int* minInf, const int* maxInf, const double* minAct, const double* maxAct,
                    int& numChanged, int* changedCols);
    void Propagate(int* queue, int queueLen, int& numChanged, int* changedCols, int* rowSideUsed);
    // What the entries of the row being processed read of it, taken once per visit: its sides,
    // whether each is usable, and whether each is quiet.
    struct RowSides {
        double L;
        double U;
        bool hasLo;
        bool hasUp;
        bool loQuiet;
        bool upQuiet;
    };
    // Tightens column j from one entry a != 0 of the row; false on an infeasibility. A quiet side
    // is left out while the row has tightened nothing (see Propagate).
    bool TightenColumnFromRow(const RowSides& row, int j, double a, ActivitySums& act, bool& loSide,
                              bool& upSide, int& tightened);
    bool ApplyLower(int j, double a, long double f, ActivitySums& act, bool& flag, int& tightened);
    bool ApplyUpper(int j, double a, long double f, ActivitySums& act, bool& flag, int& tightened);
    void ListChanged(int j, int& numChanged, int* changedCols);

    // boundreduction_finish.cpp
    void Restore();
    bool IsChanged(int j) const;
    void SnapOrRelax();
    void UpdateSolution(Sol<SolReal>& sol) const;
    void RewriteRecords();

    Tools& tools_;
    const int numRows_;
    const int numCols_;
    const RowColData& origRows_;
    const RowColData& origCols_;
    RowColData& rows_;
    RowColData& cols_;
    const Matrix& colMatrix_;
    const Matrix& rowMatrix_;
    const Settings set_;

    // Working column tables (writable views taken once).
    char* keys_;
    double* los_;
    double* ups_;
    const char* types_;

    MarkSet queued_;    // rows in the queue
    MarkSet listed_;    // columns already in changedCols
    MarkSet rowMoved_;  // columns changed by the row being processed
    SmartPtrPool<int> rowChanges_;
    int numRowChanges_;

    // Answers kept from earlier calls over all rows; null when the call keeps none.
    BoundReductionMemo* memo_;

    long long work_;
    long long tightenings_;
    int infeasible_;
};

}  // namespace boundreduction
}  // namespace tvo

#endif  // TVO_PRESOLVE_BOUNDREDUCTION_IMPL_H
