// The improvement step the tree worker runs on a solution it has pooled: the pair-shift search.
#include "tree/improvesolution.h"

#include "heuristic/heurtools.h"
#include "tools/exc.h"

namespace tvo {

bool ImproveSolution(Tools& tools, int m, int n, const RowColData& cons, const RowColData& vars,
                     const Matrix& matrixByCol, double tol, const Matrix& matrixByRow, const Sol<double>& sol,
                     double* rowOut, double* colOut, long long effortLimit) {
    TVO_TRY {
        return PairShiftImprove(tools, m, n, cons, vars, matrixByCol, tol, matrixByRow, sol, rowOut, colOut,
                                effortLimit);
    }
    TVO_CATCH
}

}  // namespace tvo
