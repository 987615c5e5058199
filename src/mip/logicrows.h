// Reading constraint rows for the logic store's extraction routines: the two sides of a row
// while terms are moved into its bounds, and the sanity check of the row inputs.
#ifndef TVO_MIP_LOGICROWS_H
#define TVO_MIP_LOGICROWS_H

#include "matrix/matrix.h"
#include "rowcol/rowcoldata.h"
#include "tarvo.h"
#include "tools/exc.h"

namespace tvo {

inline bool KeyHasLower(char key) {
    return key == TvoBndLo || key == TvoBndRa;
}
inline bool KeyHasUpper(char key) {
    return key == TvoBndUp || key == TvoBndRa;
}

// The lower side (row >= lo) and upper side (row <= up) of one row, each usable or not.
struct RowSides {
    // Sides of a row of the given key, bounds multiplied by scale.
    RowSides(char key, double rowLo, double rowUp, double scale)
        : loOk(key == TvoBndLo || key == TvoBndRa || key == TvoBndFx),
          upOk(key == TvoBndUp || key == TvoBndRa || key == TvoBndFx),
          lo(loOk ? scale * rowLo : 0.0),
          up(upOk ? scale * rowUp : 0.0) {}

    bool AnyUsable() const { return loOk || upOk; }

    // A term whose value is known leaves the usable sides.
    void SubtractFixed(double v) {
        if (loOk) lo -= v;
        if (upOk) up -= v;
    }

    // Moves the term a x by the extreme activity of x: each side takes the bound of x that keeps
    // it valid and becomes unusable when that bound is infinite (by the key of x).
    void MoveTerm(double a, char key, double xLo, double xUp) {
        const bool hasLo = KeyHasLower(key);
        const bool hasUp = KeyHasUpper(key);
        // With a > 0 the upper side needs the lower bound of x and the lower side its upper bound.
        Take(upOk, up, a > 0 ? hasLo : hasUp, a * (a > 0 ? xLo : xUp));
        Take(loOk, lo, a > 0 ? hasUp : hasLo, a * (a > 0 ? xUp : xLo));
    }

    bool loOk;
    bool upOk;
    double lo;
    double up;

private:
    static void Take(bool& ok, double& side, bool boundExists, double v) {
        if (!ok) return;
        ok = boundExists;
        if (ok) side -= v;
    }
};

// Code 33 when the inputs cannot describe nCons rows over nVars variables for a store of the
// given dimension (the row matrix must be stored by rows).
inline void CheckLogicRowInputs(int dimension, int nCons, int nVars, const RowColData& cons, const RowColData& vars,
                                const Matrix& rowMatrix) {
    if (nCons < 0 || nVars < 0 || static_cast<long long>(nCons) + nVars > dimension) TVO_THROW(TvoRetPosBug);
    if (cons.n_ < nCons || vars.n_ < nVars) TVO_THROW(TvoRetPosBug);
    if (nCons > 0 && (rowMatrix.IsColOrder() || rowMatrix.GetVecNum() < nCons)) TVO_THROW(TvoRetPosBug);
}

// Code 33 for an entry naming no variable.
inline void CheckLogicRowEntry(int j, int nVars) {
    if (j < 0 || j >= nVars) TVO_THROW(TvoRetPosBug);
}

}  // namespace tvo

#endif  // TVO_MIP_LOGICROWS_H
