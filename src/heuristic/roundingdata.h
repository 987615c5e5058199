// Small helpers the rounding heuristics share: which bounds a key has, integer types, and the
// refresh of the basic values from the row activities and column values.
#ifndef TVO_HEURISTIC_ROUNDINGDATA_H
#define TVO_HEURISTIC_ROUNDINGDATA_H

#include <limits>

#include "solution/sol.h"
#include "tarvo.h"

namespace tvo {

inline bool RoundKeyHasLo(char key) {
    return key == TvoBndLo || key == TvoBndRa || key == TvoBndFx;
}
inline bool RoundKeyHasUp(char key) {
    return key == TvoBndUp || key == TvoBndRa || key == TvoBndFx;
}
inline bool RoundIsIntType(char type) {
    return type == TvoVarTypeInt || type == TvoVarTypeBin || type == TvoVarTypeSemiInt;
}
// The bound the key has, else minus or plus missing (infinity unless the caller asks otherwise).
inline double RoundLower(char key, double lo, double missing = std::numeric_limits<double>::infinity()) {
    return RoundKeyHasLo(key) ? lo : -missing;
}
inline double RoundUpper(char key, double up, double missing = std::numeric_limits<double>::infinity()) {
    return RoundKeyHasUp(key) ? up : missing;
}

// Every basis position takes the value of its basic row or column again.
inline void RoundRefreshBasicValues(Sol<double>& work, int m) {
    const int* head = work.GetBasisHead();
    const double* xs = work.GetXs();
    const double* xx = work.GetXx();
    double* xb = work.ModifyXb();
    for (int p = 0; p < m; ++p) xb[p] = head[p] < m ? xs[head[p]] : xx[head[p] - m];
}

}  // namespace tvo

#endif
