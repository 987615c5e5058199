// Small helpers shared by the member definitions of Simplex. Internal to src/simplex/.
#ifndef TVO_SIMPLEX_SIMPLEXINTERNAL_H
#define TVO_SIMPLEX_SIMPLEXINTERNAL_H

#include <cfloat>
#include <type_traits>

#include "simplex/lu/lu.h"
#include "tarvo.h"

namespace tvo {
namespace simplexinternal {

// Drop tolerance of every solve with the factor and of every factor update, in double.
constexpr double kSolveDropTol = 1e-12;

// The drop tolerance in the run's precision: the same multiple of the unit roundoff in both. A
// long double run that dropped at the double's 1e-12 would lose the digits it runs for: under
// basis entries near 1e8 a dropped 1e-12 moves a pivot by 1e-4 of its size, and the update's
// accuracy check refused the same pivot after every fresh factorization.
template <class SimReal>
constexpr SimReal SolveDropTol() {
    if constexpr (std::is_same_v<SimReal, long double>)
        return 1e-12L * (LDBL_EPSILON / DBL_EPSILON);
    else
        return static_cast<SimReal>(kSolveDropTol);
}

inline bool HasLower(char k) {
    return k == TvoBndLo || k == TvoBndRa || k == TvoBndFx;
}
inline bool HasUpper(char k) {
    return k == TvoBndUp || k == TvoBndRa || k == TvoBndFx;
}

// A decimal constant in the working precision: the long double instance uses the long double
// literal of the same decimal value rather than the widened double.
template <class SimReal>
constexpr SimReal SimConstOf(double d, long double ld) {
    if constexpr (std::is_same_v<SimReal, long double>)
        return ld;
    else
        return static_cast<SimReal>(d);
}

}  // namespace simplexinternal
}  // namespace tvo

#define TVO_SIM_CONST(T, x) ::tvo::simplexinternal::SimConstOf<T>(x, x##L)

#endif  // TVO_SIMPLEX_SIMPLEXINTERNAL_H
