/*
 * Turns the sides written around an expression into one bound key with its two values, and tests
 * whether a name would come back whole from the text. Both functions depend on their arguments
 * alone. The name test is built on the lexer's own character and keyword tests, so a change there
 * also changes which names pass.
 */
#include "read/lpformat.h"

#include <algorithm>

#include "read/lplexer.h"

namespace tvo {

bool LpCombineSides(LpSide left, LpSide right, TvoBoundKey& key, double& lo, double& up, bool& reversed) {
    reversed = false;
    // An infinite side says nothing.
    if ((left.sense == TvoBndUp && left.value < -kLpInfThreshold) ||
        (left.sense == TvoBndLo && left.value > kLpInfThreshold)) {
        // Just the sense is dropped; the value stays and can still come out as lo. '-inf <= x <=
        // 5' gives TvoBndUp with lo -1e50 and up 5.
        left.sense = kLpNoSense;
    }
    if ((right.sense == TvoBndUp && right.value > kLpInfThreshold) ||
        (right.sense == TvoBndLo && right.value < -kLpInfThreshold)) {
        right.sense = kLpNoSense;
    }
    const double l = left.value;
    const double r = right.value;
    if (left.sense == kLpNoSense) {
        switch (right.sense) {
            case kLpNoSense:
                key = TvoBndFr;
                lo = l;
                up = r;
                return true;
            case TvoBndUp:
                key = TvoBndUp;
                lo = l;
                up = r;
                return true;
            case TvoBndLo:
                // A single bound fills both values, so 'x >= 2' gives 2 and 2; the key tells which
                // one binds.
                key = TvoBndLo;
                lo = r;
                up = r;
                return true;
            default:
                key = TvoBndFx;
                lo = r;
                up = r;
                return true;
        }
    }
    if (right.sense == kLpNoSense) {
        // 'L <= expression' bounds the expression from below.
        switch (left.sense) {
            case TvoBndUp:
                key = TvoBndLo;
                lo = l;
                up = r;
                return true;
            case TvoBndLo:
                key = TvoBndUp;
                lo = l;
                up = l;
                return true;
            default:
                key = TvoBndFx;
                lo = l;
                up = l;
                return true;
        }
    }
    // Two sides must share a sense: '2 <= x >= 5' is refused.
    if (left.sense != right.sense) return false;
    reversed = (left.sense == TvoBndUp && l > r) || (left.sense == TvoBndLo && l < r);
    // '1 <= x <= 4' gives the range 1 to 4, '4 <= x <= 4' a fixed 4.
    key = l == r ? TvoBndFx : TvoBndRa;
    lo = std::min(l, r);
    up = std::max(l, r);
    return true;
}

bool LpIsReadableName(const wchar_t* name) {
    // An empty name fails here too, since the terminator starts no name.
    if (!LpIsNameStart(name) || *name == L';') return false;
    for (const wchar_t* p = name; *p != L'\0'; ++p) {
        // Blanks and signs end a name in LpReadName, a closing colon makes it a label, and a
        // backslash empties its whole line.
        if (LpIsSpace(p) || *p == L'+' || *p == L'-' || *p == L':' || *p == L'\\') return false;
    }
    const wchar_t* const* groups[] = {LpKeysMax,      LpKeysMin,      LpKeysSubjectTo, LpKeysBounds,
                                      LpKeysGenerals, LpKeysIntegers, LpKeysBinaries,  LpKeysEnd};
    for (const wchar_t* const* group : groups) {
        if (LpIsKeyword(name, group)) return false;
    }
    return true;
}

}  // namespace tvo
