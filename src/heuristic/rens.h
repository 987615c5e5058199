// RENS: the sub-MIP rounding heuristic of the root. It narrows the integral variables around the
// root LP point, fixes as many as it can, and solves what remains as a nested MIP over the node LP.
#ifndef TVO_HEURISTIC_RENS_H
#define TVO_HEURISTIC_RENS_H

#include "heuristic/heurtools_filter.h"
#include "tree/treeworker.h"

namespace tvo {

// The RENS work object of a worker (slot HeuMethodRens); it owns nothing.
class HeuristicRens : public SubMipFilterSettings {
public:
    using SubMipFilterSettings::SubMipFilterSettings;

    // Narrows every integral column of the vectors (the node LP's data) to a window around its LP
    // value, then fixes integral columns, best ranked first, until few enough binaries stay free;
    // true when the result is small enough for a nested MIP. After false the vectors are not to be
    // used.
    bool Filter(SubMipVectors& v);
};

// The window phase 1 of the RENS filter gives an integer column of fractional LP value v (bounds
// L and U where hasLo and hasUp say so) against its implied range [il, iu] and step s; false when
// the column keeps its bounds. The propagation's own acceptance of the window is not part of it.
bool RensFractionalWindow(double v, bool hasLo, double lower, bool hasUp, double upper, double il, double iu,
                          double step, double tolInt, double tolPrim, double& windowLo, double& windowUp);

}  // namespace tvo

#endif  // TVO_HEURISTIC_RENS_H
