// The row residual test of a point: whether the row activities a solve stored agree with the
// columns. The solution pool and the node-LP solve read a point the same way.
#ifndef TVO_TREE_ROWRESIDUALS_H
#define TVO_TREE_ROWRESIDUALS_H

namespace tvo {

class Matrix;
template <class SolReal>
class Sol;

// The row residual a point of the pool may keep, in primal tolerances.
constexpr double kRowResidualTols = 10.0;

// Whether every one of the m rows' stored activities of s matches A x within maxResidual plus a
// billionth of the row's term magnitude (the sum of |a_ij x_j|, for the rounding of double sums
// over terms near 1e8), both summed in long double from byRow.
bool RowResidualsWithin(int m, const Matrix& byRow, const Sol<double>& s, double maxResidual);

}  // namespace tvo

#endif
