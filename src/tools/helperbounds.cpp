/*
 * Judges whether a proposed bound is worth applying, and widens one bound triple to cover another.
 * The four tests follow one ladder: a gain of at most tol over an existing bound is refused first,
 * then integer types and special cases are accepted, and what remains must clear a further
 * threshold. Lower and upper forms mirror each other, so a change to one normally belongs in the
 * other.
 */
#include "tools/helperbounds.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tvo {

namespace {

constexpr double kNoRef = std::numeric_limits<double>::max();

}  // namespace

bool IsLoBoundTighter(int, char type, char key, double lo, double up, double newLo, double factor,
                      double tol) {
    const bool hasLo = HasLoBound(key);
    // Written as a negated comparison so that a NaN proposal is refused too.
    if (hasLo && !(newLo > lo + tol)) return false;
    if (IsIntegerType(type)) return true;
    if (!hasLo) return true;
    if (!HasUpBound(key)) return newLo > lo + factor * std::max(std::fabs(lo), 1.0);
    if (tol > std::fabs(up - newLo)) return true;
    // With lo = 100, up = 104 and factor = 0.1 the range 4 is the smaller measure, so newLo must
    // pass 100.4; without an upper bound it would have to pass 110.
    return newLo > lo + factor * std::max(std::min(up - lo, std::fabs(lo)), 1.0);
}

bool IsUpBoundTighter(int, char type, char key, double lo, double up, double newUp, double factor,
                      double tol) {
    const bool hasUp = HasUpBound(key);
    if (hasUp && !(newUp < up - tol)) return false;
    if (IsIntegerType(type)) return true;
    if (!hasUp) return true;
    if (!HasLoBound(key)) return newUp < up - factor * std::max(std::fabs(up), 1.0);
    if (tol > std::fabs(newUp - lo)) return true;
    return newUp < up - factor * std::max(std::min(up - lo, std::fabs(up)), 1.0);
}

bool IsLoBoundTighterRef(int, char type, char key, double lo, double up, double newLo, double refLo,
                         double refUp, double factor, double tol) {
    if (HasLoBound(key) && !(newLo > lo + tol)) return false;
    // Either sentinel alone skips the comparison with the reference.
    if (refLo == kNoRef || refUp == -kNoRef) return true;
    if (IsIntegerType(type)) return true;
    if (factor == 0) return true;
    if (HasUpBound(key) && std::fabs(up - newLo) <= tol) return true;
    return newLo > refLo + tol;
}

bool IsUpBoundTighterRef(int, char type, char key, double lo, double up, double newUp, double refLo,
                         double refUp, double factor, double tol) {
    if (HasUpBound(key) && !(newUp < up - tol)) return false;
    if (refLo == kNoRef || refUp == -kNoRef) return true;
    if (IsIntegerType(type)) return true;
    if (factor == 0) return true;
    if (HasLoBound(key) && std::fabs(newUp - lo) <= tol) return true;
    return newUp < refUp - tol;
}

bool UniteBounds(char& key, double& lo, double& up, char key2, bool keep, double lo2, double up2,
                 double tol) {
    bool changed = false;
    if (HasLoBound(key2)) {
        if (HasLoBound(key) && lo > lo2 + tol) {
            lo = lo2;
            changed = true;
        }
    } else if (HasLoBound(key) && !keep) {
        // Only the key drops the side; lo keeps its old number. The upper half below works on this
        // updated key.
        key = (key == TvoBndLo) ? TvoBndFr : TvoBndUp;
        changed = true;
    }
    if (HasUpBound(key2)) {
        if (HasUpBound(key) && up2 - tol > up) {
            up = up2;
            changed = true;
        }
    } else if (HasUpBound(key) && !keep) {
        key = HasLoBound(key) ? TvoBndLo : TvoBndFr;
        changed = true;
    }
    // A key still Fx here had a side moved: 3..3 united with 1..3 becomes 1..3, which is a range.
    if (changed && key == TvoBndFx) key = TvoBndRa;
    return changed;
}

}  // namespace tvo
