// The search's gap test, shared by the driver's verdicts and the tree's node close.
#ifndef TVO_MIP_GAPTOLERANCES_H
#define TVO_MIP_GAPTOLERANCES_H

#include <algorithm>
#include <cmath>

namespace tvo {

// Whether a and b (the search's units) lie within the gap tolerances in the driver's forms: the
// absolute gap in the user's units (objScale divides the search's values back into them), the
// relative one in percent of the larger magnitude, no smaller than 1e-6.
inline bool WithinGapTolerances(double a, double b, double objScale, double absTol, double relTol) {
    const double gap = std::fabs(a - b);
    return gap / std::fabs(objScale) <= absTol ||
           gap * 100.0 / std::max(1e-6, std::max(std::fabs(a), std::fabs(b))) <= relTol;
}

}  // namespace tvo

#endif
