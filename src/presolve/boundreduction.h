// Bound reduction by row activities: tightens the column bounds and keys of a working copy of the
// tables with the bounds that the constraint rows imply, propagating from the candidate rows through
// the rows of every column it tightens.
#ifndef TVO_PRESOLVE_BOUNDREDUCTION_H
#define TVO_PRESOLVE_BOUNDREDUCTION_H

namespace tvo {

class BoundReductionMemo;
class Matrix;
class RowColData;
class Tools;
template <class T>
class Sol;

// With numCand negative every row is a candidate and candRows is filled with 0 .. numRows-1;
// numChanged counts the columns appended to changedCols; rowSideUsed and sol may be null. A memo
// (used only when every row is a candidate) keeps answers from call to call that hold for equal
// inputs; the result is the same with and without it.
template <class SolReal>
void DoPrimalBoundReduction(Tools& tools, int numCand, int* candRows, int& numChanged, int* changedCols,
                            int* rowSideUsed, const int& numRows, const int& numCols,
                            const RowColData& origRows, const RowColData& origCols, RowColData& rows,
                            RowColData& cols, const Matrix& colMatrix, const Matrix& rowMatrix,
                            Sol<SolReal>* sol, int workFactor, int relaxMode, double tol,
                            double coefThreshold, bool columnPass, bool roundIntegers,
                            BoundReductionMemo* memo = nullptr);

extern template void DoPrimalBoundReduction<double>(Tools&, int, int*, int&, int*, int*, const int&,
                                                    const int&, const RowColData&, const RowColData&,
                                                    RowColData&, RowColData&, const Matrix&, const Matrix&,
                                                    Sol<double>*, int, int, double, double, bool, bool,
                                                    BoundReductionMemo*);
extern template void DoPrimalBoundReduction<long double>(Tools&, int, int*, int&, int*, int*, const int&,
                                                         const int&, const RowColData&, const RowColData&,
                                                         RowColData&, RowColData&, const Matrix&,
                                                         const Matrix&, Sol<long double>*, int, int, double,
                                                         double, bool, bool, BoundReductionMemo*);

}  // namespace tvo

#endif  // TVO_PRESOLVE_BOUNDREDUCTION_H
