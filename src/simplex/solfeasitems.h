// The per-item rules of the primal and dual feasibility measures (see solfeas.h), for loops that
// measure one family of items and for loops that fuse them with other passes over the same items.
// The running figures are the caller's locals, so that they stay in registers: the stores through
// a status or value array could otherwise alias them.
#ifndef TVO_SIMPLEX_SOLFEASITEMS_H
#define TVO_SIMPLEX_SOLFEASITEMS_H

#include <cmath>
#include <cstring>

#include "simplex/simplexinternal.h"
#include "tarvo.h"

namespace tvo {
namespace feasitems {

using simplexinternal::HasLower;
using simplexinternal::HasUpper;

template <class T>
inline void RaiseTo(T& m, T v) {
    if (v > m) m = v;
}

template <class SimReal>
struct PrimalTally {
    SimReal maxbasviol;
    SimReal maxnonbasdev;
    SimReal maxsbval;
    int numbasviol;
    int numstaterr;
};

// A basic item against one of its bounds: excess is how far beyond it the value lies (negative
// inside), beyond whether that exceeds the tolerance.
template <class SimReal>
inline void BasicBeyond(SimReal excess, bool beyond, PrimalTally<SimReal>& f) {
    RaiseTo(f.maxbasviol, excess);
    if (beyond) ++f.numbasviol;
}

// A nonbasic item measured at the bound its status names (deviation: its distance from it), or
// counted as a status error when its key has no such bound.
template <class SimReal>
inline void AtNamedBound(bool hasBound, SimReal deviation, PrimalTally<SimReal>& f) {
    if (hasBound)
        RaiseTo(f.maxnonbasdev, static_cast<SimReal>(std::fabs(deviation)));
    else
        ++f.numstaterr;
}

// Whether any of the count types is semi-continuous or semi-integer. Most problems have none,
// and then the primal rules need not read an item's type (kSemi false).
inline bool AnySemi(int count, const char* types) {
    if (count <= 0) return false;
    const std::size_t len = static_cast<std::size_t>(count);
    return std::memchr(types, TvoVarTypeSemiCont, len) != nullptr ||
           std::memchr(types, TvoVarTypeSemiInt, len) != nullptr;
}

// The primal rules for item i with status s, bound key k, value xi, type t and bounds lo, up; t
// is read only when the item's family has semi-continuous or semi-integer items (kSemi).
// Inlined into the item loop, as a call would keep the loop's tally in memory.
template <class SimReal, bool kColumn, bool kSemi>
[[gnu::always_inline]] inline void PrimalItem(char s, char k, SimReal xi, const char* types,
                                              const double* los, const double* ups, int i, SimReal tol,
                                              PrimalTally<SimReal>& f) {
    if (kColumn && s == TvoStaSb) RaiseTo(f.maxsbval, static_cast<SimReal>(std::fabs(xi)));
    if constexpr (kSemi) {
        const char t = types[i];
        if ((t == TvoVarTypeSemiCont || t == TvoVarTypeSemiInt) && std::fabs(xi) < tol) return;
    }
    const SimReal lo = los[i];
    const SimReal up = ups[i];
    // Tests in the order of how often the statuses occur rather than a switch: its jump table
    // makes one indirect jump per item, whose target changes from item to item.
    if (s == TvoStaBa) {
        if (HasLower(k)) BasicBeyond(lo - xi, xi < lo - tol, f);
        if (HasUpper(k)) BasicBeyond(xi - up, xi > up + tol, f);
    } else if (s == TvoStaLo) {
        AtNamedBound(HasLower(k), lo - xi, f);
    } else if (s == TvoStaUp) {
        AtNamedBound(HasUpper(k), xi - up, f);
    } else if (s == TvoStaFx) {
        AtNamedBound(k == TvoBndFx, lo - xi, f);
    } else if (s == TvoStaSb) {
        if ((HasLower(k) && xi < lo - tol) || (HasUpper(k) && xi > up + tol)) ++f.numstaterr;
    }
    // TvoStaUn and unknown keys are not measured.
}

// Whether a basic item's dual has the sign its bounds forbid: negative with no upper bound,
// positive with no lower bound.
template <class SimReal>
inline bool BasicSignViolated(char k, SimReal di) {
    if (di < 0) return k == TvoBndLo || k == TvoBndFr;
    return di > 0 && (k == TvoBndUp || k == TvoBndFr);
}

// The repair of one non-basic ranged item by a bound flip when its dual points the other way, and
// its measure and count after the repair. Inlined into the item loop, as a call would keep the
// loop's running figures in memory.
//
// An item within tol is never counted (its dual is beyond tol in no direction its status
// forbids), and a repaired item measures 0, which raises no maximum as the maxima start at 0: so
// only a repaired item is counted, and only an unrepaired one measured.
template <class SimReal>
[[gnu::always_inline]] inline void FlipRangedItem(int i, char* stat, SimReal* x, SimReal di,
                                                  const double* los, const double* ups, const double* costs,
                                                  SimReal tol, SimReal* objchange, SimReal& maxnonbasinf,
                                                  int& numinf, int& numflips) {
    const SimReal zero = 0;
    char s = stat[i];
    SimReal inf;
    switch (s) {
        case TvoStaFx:
            inf = 0;
            break;
        case TvoStaLo:
            inf = -di > zero ? -di : zero;
            break;
        case TvoStaUp:
            inf = di > zero ? di : zero;
            break;
        default:
            inf = std::fabs(di);
            break;
    }
    if (!(inf > tol)) {
        RaiseTo(maxnonbasinf, inf);
        return;
    }
    if (di < 0) {
        if (s != TvoStaUp) {
            const SimReal up = ups[i];
            if (objchange != nullptr) *objchange += (up - x[i]) * static_cast<SimReal>(costs[i]);
            s = TvoStaUp;
            x[i] = up;
            ++numflips;
        }
    } else if (s != TvoStaLo) {
        const SimReal lo = los[i];
        if (objchange != nullptr) *objchange += (lo - x[i]) * static_cast<SimReal>(costs[i]);
        s = TvoStaLo;
        x[i] = lo;
        ++numflips;
    }
    stat[i] = s;
    switch (s) {
        case TvoStaFx:
            break;
        case TvoStaLo:
            if (di < -tol) ++numinf;
            break;
        case TvoStaUp:
            if (di > tol) ++numinf;
            break;
        default:
            if (di > tol || di < -tol) ++numinf;
            break;
    }
}

// The measure of a non-basic, non-fixed item's dual: its magnitude in the direction its status
// forbids (either direction for a free or unknown status).
template <class SimReal>
inline SimReal NonbasicDualMeasure(char s, SimReal di) {
    return s == TvoStaLo ? -di : s == TvoStaUp ? di : std::fabs(di);
}

// Whether the measure DualItem takes of an item with status s and bound key k exceeds tol (at least
// 0): the dual is beyond tol in magnitude and its sign is one the status forbids (for a basic
// item: one its bounds forbid); a fixed item's never is, nor a NaN dual's. The magnitude comes
// first, as most duals are within the tolerance: the status is read only for the larger ones.
template <class SimReal>
inline bool DualBeyond(char s, char k, SimReal di, SimReal tol) {
    if (!(std::fabs(di) > tol)) return false;
    switch (s) {
        case TvoStaBa:
            return BasicSignViolated(k, di);
        case TvoStaFx:
            return false;
        case TvoStaLo:
            return di < 0;
        case TvoStaUp:
            return di > 0;
        default:
            return true;
    }
}

// The dual rules for item i with dual di, with the optional repair of ranged items by bound flips
// (kFlip). An item's measure is its dual's magnitude in the direction its status forbids (for a
// basic item: in the direction its bounds forbid); it counts when that exceeds tol, and |d| > tol
// is the same as d > tol || d < -tol for every tol.
//
// The maxima start at 0 and only grow, so a measure that is not above the maximum needs no
// clipping at 0. A zero dual changes no figure when 0 is within the tolerance, but it is not
// tested for: the zero duals fall among the items in no pattern a branch could follow, and the
// status tests that come next settle them as cheaply.
template <class SimReal, bool kFlip>
inline void DualItem(int i, char* stat, SimReal* x, SimReal di, const char* keys, const double* los,
                     const double* ups, const double* costs, SimReal tol, SimReal* objchange,
                     SimReal& maxnonbasinf, SimReal& maxbassignviol, int& numinf, int& numflips) {
    const char s = stat[i];
    if (s == TvoStaBa) {
        const SimReal a = std::fabs(di);
        if (a > tol) ++numinf;
        if (a > maxbassignviol && BasicSignViolated(keys[i], di)) maxbassignviol = a;
        return;
    }
    if constexpr (kFlip) {
        if (keys[i] == TvoBndRa) {
            FlipRangedItem(i, stat, x, di, los, ups, costs, tol, objchange, maxnonbasinf, numinf, numflips);
            return;
        }
    }
    if (s == TvoStaFx) return;
    const SimReal v = NonbasicDualMeasure(s, di);
    RaiseTo(maxnonbasinf, v);
    if (v > tol) ++numinf;
}

}  // namespace feasitems
}  // namespace tvo

#endif  // TVO_SIMPLEX_SOLFEASITEMS_H
