// The improvement step of the primal heuristics that the tree worker runs on an accepted solution.
#ifndef TVO_TREE_IMPROVESOLUTION_H
#define TVO_TREE_IMPROVESOLUTION_H

namespace tvo {

class Matrix;
class RowColData;
class Tools;
template <class SolReal>
class Sol;

// True when it found a better solution than sol; its m row activities and n column values are
// then in rowOut and colOut. effortLimit caps the work.
bool ImproveSolution(Tools& tools, int m, int n, const RowColData& cons, const RowColData& vars,
                     const Matrix& matrixByCol, double tol, const Matrix& matrixByRow, const Sol<double>& sol,
                     double* rowOut, double* colOut, long long effortLimit);

}  // namespace tvo

#endif  // TVO_TREE_IMPROVESOLUTION_H
