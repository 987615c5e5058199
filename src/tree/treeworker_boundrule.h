// The one tightening rule of the tree worker's bound operations: a bound only ever tightens, an
// integer item's candidate is rounded inwards first, a side the key lacks is gained, and a range
// whose bounds meet becomes fixed. A fixed key is never relaxed, so a candidate beyond the fixed
// value leaves a crossing pair that the callers' crossing tests find.
#ifndef TVO_TREE_TREEWORKER_BOUNDRULE_H
#define TVO_TREE_TREEWORKER_BOUNDRULE_H

#include <cmath>

#include "tarvo.h"
#include "tools/helperbounds.h"

namespace tvo {

// The width under which the tree worker's bound operations close a range into a fixed bound.
constexpr double kBoundFixTol = 1e-6;

// Tightens the lower side of (key, lo, up) of an item of the given type by candidate v: integer
// items take ceil(v - roundTol); an existing lower bound moves only when v > lo + roundTol; a range
// whose bounds come within fixTol becomes TvoBndFx at the new lower bound. True when it moved.
inline bool TightenLoSide(char type, char& key, double& lo, double& up, double v, double roundTol,
                          double fixTol) {
    if (IsIntegerType(type)) v = std::ceil(v - roundTol);
    if (HasLoBound(key)) {
        if (!(v > lo + roundTol)) return false;
    } else {
        key = key == TvoBndUp ? static_cast<char>(TvoBndRa) : static_cast<char>(TvoBndLo);
    }
    lo = v;
    if (key == TvoBndRa && std::fabs(v - up) < fixTol) {
        key = TvoBndFx;
        up = v;
    }
    return true;
}

// The upper-side twin: floor(v + roundTol) for integer items; a change needs v < up - roundTol; a
// range that closes becomes TvoBndFx at the lower bound.
inline bool TightenUpSide(char type, char& key, double& lo, double& up, double v, double roundTol,
                          double fixTol) {
    if (IsIntegerType(type)) v = std::floor(v + roundTol);
    if (HasUpBound(key)) {
        if (!(v < up - roundTol)) return false;
    } else {
        key = key == TvoBndLo ? static_cast<char>(TvoBndRa) : static_cast<char>(TvoBndUp);
    }
    up = v;
    if (key == TvoBndRa && std::fabs(lo - v) < fixTol) {
        key = TvoBndFx;
        up = lo;
    }
    return true;
}

// Tightens (key, lo, up) towards the pair (otherKey, otherLo, otherUp): the lower side when the
// other key has a lower bound, then the upper side when it has an upper bound. True when either
// side moved.
inline bool TightenBoundPair(char type, char& key, double& lo, double& up, char otherKey, double otherLo,
                             double otherUp, double roundTol, double fixTol) {
    bool changed = false;
    if (HasLoBound(otherKey)) changed = TightenLoSide(type, key, lo, up, otherLo, roundTol, fixTol);
    if (HasUpBound(otherKey))
        changed = TightenUpSide(type, key, lo, up, otherUp, roundTol, fixTol) || changed;
    return changed;
}

}  // namespace tvo

#endif  // TVO_TREE_TREEWORKER_BOUNDRULE_H
