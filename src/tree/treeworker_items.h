// Small shared steps of the tree worker's bound operations on one item of a row or column table.
#ifndef TVO_TREE_TREEWORKER_ITEMS_H
#define TVO_TREE_TREEWORKER_ITEMS_H

#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tarvo.h"
#include "tools/helperbounds.h"

namespace tvo {

// Writes key and bounds of item k into the table and its per-item record (stale marks set).
inline void WriteItemBounds(RowColData& d, int k, char key, double lo, double up) {
    d.SetKeyI(k, key);
    d.SetLoI(k, lo);
    d.SetUpI(k, up);
}

// The node-LP bounds of a row: the given bounds minus the row's shift on the sides its key uses
// (the shift is the activity of the columns the node LP leaves out at their fixed values).
inline void ShiftRowBounds(char key, double lo, double up, double shift, double& lpLo, double& lpUp) {
    lpLo = lo;
    lpUp = up;
    if (key == TvoBndLo || key == TvoBndRa || key == TvoBndFx) lpLo = lo - shift;
    if (key == TvoBndUp || key == TvoBndRa || key == TvoBndFx) lpUp = up - shift;
}

// The type of item idx of the row table cons (idx < m) or the column table vars.
inline char ItemType(const RowColData& cons, const RowColData& vars, int m, int idx) {
    return idx < m ? cons.GetTypes()[idx] : vars.GetTypes()[idx - m];
}

// Whether a kept node-LP value x with status key s still sits where s says under the new key and
// bounds. Exact comparisons: a warm start from a value off its bound would be wrong.
inline bool StaysPrimalValid(char s, char key, double lo, double up, double x) {
    const bool atLo = HasLoBound(key) && x == lo;
    const bool atUp = HasUpBound(key) && x == up;
    switch (s) {
        case TvoStaLo:
            return atLo;
        case TvoStaUp:
            return atUp;
        case TvoStaFx:
            return atLo && atUp;
        default:
            return true;
    }
}

// The same test for item idx (rows first, then columns after m) of the node solution s; an
// entry the solution does not hold passes.
inline bool NodeSolStaysValid(const Sol<double>& s, int m, int idx, char key, double lo, double up) {
    if (idx < m) {
        if (idx >= s.GetNumCons()) return true;
        return StaysPrimalValid(s.GetKs()[idx], key, lo, up, s.GetXs()[idx]);
    }
    const int v = idx - m;
    if (v >= s.GetNumVars()) return true;
    return StaysPrimalValid(s.GetKx()[v], key, lo, up, s.GetXx()[v]);
}

}  // namespace tvo

#endif  // TVO_TREE_TREEWORKER_ITEMS_H
