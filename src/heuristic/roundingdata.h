// Small helpers the rounding heuristics share: which bounds a key has, integer types, and the
// refresh of the basic values from the row activities and column values.
#ifndef TVO_HEURISTIC_ROUNDINGDATA_H
#define TVO_HEURISTIC_ROUNDINGDATA_H

#include <emmintrin.h>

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

// The first row from i on whose activity lies below lo - tau or above up + tau, whatever the
// row's key (m when there is none): the scalar tests' subtraction, addition and comparisons, two
// rows at a time. Nearly every row lies inside; the caller asks the key only of the rows found.
inline int NextRowOutside(int i, int m, const double* lo, const double* up, const double* act, double tau) {
    const __m128d t = _mm_set1_pd(tau);
    for (; i + 1 < m; i += 2) {
        const __m128d r = _mm_loadu_pd(act + i);
        const __m128d below = _mm_cmplt_pd(r, _mm_sub_pd(_mm_loadu_pd(lo + i), t));
        const __m128d above = _mm_cmplt_pd(_mm_add_pd(_mm_loadu_pd(up + i), t), r);
        const int outside = _mm_movemask_pd(_mm_or_pd(below, above));
        if (outside != 0) return (outside & 1) != 0 ? i : i + 1;
    }
    if (i < m && (act[i] < lo[i] - tau || act[i] > up[i] + tau)) return i;
    return m;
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
