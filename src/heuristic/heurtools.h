// Local search on integer-feasible solutions: moves of two integer columns by one unit each.
#ifndef TVO_HEURISTIC_HEURTOOLS_H
#define TVO_HEURISTIC_HEURTOOLS_H

namespace tvo {

class Matrix;
class RowColData;
class Tools;
template <class SolReal>
class Sol;

// Tries to lower the objective of sol by shifting pairs of integer columns by one unit each while
// every row stays within tol of its bounds. True when it found such a point: its m row activities
// and n column values are then in rowOut and colOut (otherwise they hold an intermediate point).
// workLimit caps the work; the column list is shuffled with the context's generator.
bool PairShiftImprove(Tools& tools, int m, int n, const RowColData& cons, const RowColData& vars,
                      const Matrix& colMatrix, double tol, const Matrix& rowMatrix, const Sol<double>& sol,
                      double* rowOut, double* colOut, long long workLimit);

}  // namespace tvo

#endif
