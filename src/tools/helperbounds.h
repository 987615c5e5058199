// Bound-key classification, the tests of whether a proposed bound is worth applying, and the
// widening of a bound triple (key, lower, upper) to the hull of two.
//
// Bound keys and variable types travel as single chars. Stateless and re-entrant; no allocation.
#ifndef TVO_TOOLS_HELPERBOUNDS_H
#define TVO_TOOLS_HELPERBOUNDS_H

#include "tarvo.h"

namespace tvo {

// TvoBndLo, TvoBndRa, TvoBndFx carry a lower bound; any other value (TvoBndFr included) none.
inline bool HasLoBound(char key) {
    return key == TvoBndLo || key == TvoBndRa || key == TvoBndFx;
}
// TvoBndUp, TvoBndRa, TvoBndFx carry an upper bound.
inline bool HasUpBound(char key) {
    return key == TvoBndUp || key == TvoBndRa || key == TvoBndFx;
}
// The key with a lower (upper) side added: Up (Lo) becomes Ra, Fr becomes Lo (Up).
inline char KeyWithLoBound(char key) {
    return key == TvoBndUp   ? static_cast<char>(TvoBndRa)
           : key == TvoBndFr ? static_cast<char>(TvoBndLo)
                             : key;
}
inline char KeyWithUpBound(char key) {
    return key == TvoBndLo   ? static_cast<char>(TvoBndRa)
           : key == TvoBndFr ? static_cast<char>(TvoBndUp)
                             : key;
}
// Int, Bin and SemiInt; SemiCont and every other value count as continuous.
inline bool IsIntegerType(char type) {
    return type == TvoVarTypeInt || type == TvoVarTypeBin || type == TvoVarTypeSemiInt;
}

// Whether newLo (newUp) tightens the item's bounds enough to be applied: by more than tol, and,
// for continuous items, by a share `factor` of the bound's magnitude or of the range. `item` only
// names the item the test is about.
bool IsLoBoundTighter(int item, char type, char key, double lo, double up, double newLo, double factor,
                      double tol);
bool IsUpBoundTighter(int item, char type, char key, double lo, double up, double newUp, double factor,
                      double tol);

// As above, but the gain is measured against a reference bound the caller keeps per item
// (refLo for the lower test, refUp for the upper); refLo = +DBL_MAX or refUp = -DBL_MAX means
// the item has no reference.
bool IsLoBoundTighterRef(int item, char type, char key, double lo, double up, double newLo, double refLo,
                         double refUp, double factor, double tol);
bool IsUpBoundTighterRef(int item, char type, char key, double lo, double up, double newUp, double refLo,
                         double refUp, double factor, double tol);

// Widens (key, lo, up) to the hull of itself and (key2, lo2, up2): a bound moves only when the
// other is looser by more than tol; with keep set, bounds only the first triple has are kept.
// Returns whether the triple changed.
bool UniteBounds(char& key, double& lo, double& up, char key2, bool keep, double lo2, double up2, double tol);

}  // namespace tvo

#endif  // TVO_TOOLS_HELPERBOUNDS_H
