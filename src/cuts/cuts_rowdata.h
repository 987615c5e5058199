// One aggregated node-LP row as the CG/MIR generator reads it: key, sides and entries from the
// node LP (node-LP space) or from the worker's problem (problem space), and whether its slack is
// integral. Private to the generator's sources.
#ifndef TVO_CUTS_CUTS_ROWDATA_H
#define TVO_CUTS_CUTS_ROWDATA_H

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "cuts/cuts.h"
#include "matrix/matrix.h"
#include "mip/domainpropagation.h"
#include "rowcol/rowcoldata.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tree/treeworker.h"

namespace tvo {

// Node-LP row r; in problem space a cut row of the node LP is an internal error.
inline CgMirRow CgMirRowOf(TreeWorker& worker, int r, bool lpSpace) {
    const int numCons = worker.GetNumCons();
    CgMirRow row{};
    row.problemRow = worker.GetLpPermCons()[r];
    const int h = row.problemRow;
    if (!lpSpace && h >= numCons) TVO_THROW(TvoRetPosBug);
    const RowColData& g = worker.GetGlobalCons();
    const RowColData& data = lpSpace ? worker.GetLpCons() : g;
    const int at = lpSpace ? r : h;
    row.key = data.GetKeys()[at];
    row.lo = data.GetLos()[at];
    row.up = data.GetUps()[at];
    const Matrix& m = lpSpace ? worker.GetLpMatrixByRow() : worker.GetMatrixByRow();
    row.len = m.GetVecLen(at);
    row.idx = m.GetVecIdx(at);
    row.val = m.GetVecVal(at);
    row.integral = h < numCons && worker.GetDomainPropagation().IsRowIntegral(h);
    row.differs = lpSpace && (h >= numCons || row.key != g.GetKeys()[h] || row.lo != g.GetLos()[h] ||
                              row.up != g.GetUps()[h] || row.len != worker.GetMatrixByRow().GetVecLen(h));
    return row;
}

// Type, key and bounds of a row column: the global data of its problem column, replaced by the
// node-LP data (and isLocal set) where that differs.
inline CgMirColumn CgMirColumnOf(TreeWorker& worker, bool lpSpace, int j, bool& isLocal) {
    const RowColData& g = worker.GetGlobalVars();
    const int pj = lpSpace ? worker.GetLpPermVars()[j] : j;
    const CgMirColumn c{g.GetTypes()[pj], g.GetKeys()[pj], g.GetLos()[pj], g.GetUps()[pj]};
    if (!lpSpace) return c;
    const RowColData& l = worker.GetLpVars();
    const CgMirColumn n{l.GetTypes()[j], l.GetKeys()[j], l.GetLos()[j], l.GetUps()[j]};
    if (n.type != c.type || n.key != c.key || n.lo != c.lo || n.up != c.up) {
        isLocal = true;
        return n;
    }
    return c;
}

// The integrality tolerance for the coefficient of a column (or slack) that spans `range`: a
// coefficient taken as integral moves the term by its distance to the integer times the value,
// and a slack of a row with entries near 1e9 spans about 1e9, where a distance of 1e-6 is worth
// 1e3. So the distance allowed shrinks with the range; an unbounded range allows none.
inline double CgMirRangeTolInt(double tolInt, double range) {
    if (!(range < DBL_MAX)) return 0;
    return range > 1 ? tolInt / range : tolInt;
}

// The range of the column's value under the bounds CgMirColumnOf reports (DBL_MAX when one is
// missing).
inline double CgMirColumnRange(const CgMirColumn& c) {
    if (!HasLoBound(c.key) || !HasUpBound(c.key)) return DBL_MAX;
    return c.up - c.lo;
}

// The range of the row's slack at its lower (atLower) or upper side: from the side to the
// farthest activity the column bounds (columnOf(j), a CgMirColumn) allow, DBL_MAX when that is
// unbounded.
template <class ColumnOf>
inline double CgMirSlackRange(const CgMirRow& row, bool atLower, ColumnOf&& columnOf) {
    double far = 0;
    for (int e = 0; e < row.len; ++e) {
        const double a = row.val[e];
        if (a == 0) continue;
        const CgMirColumn c = columnOf(row.idx[e]);
        // At the lower side the slack grows with the activity, at the upper side as it falls.
        const bool wantUp = atLower == (a > 0);
        if (wantUp ? !HasUpBound(c.key) : !HasLoBound(c.key)) return DBL_MAX;
        far += a * (wantUp ? c.up : c.lo);
    }
    const double range = atLower ? far - row.lo : row.up - far;
    return std::max(range, 0.0);
}

// The fractional part of v, an integer within tolInt counting as 0.
inline double CgMirFraction(double v, double tolInt) {
    return std::fmax(v - std::floor(v + tolInt), 0.0);
}

// The integral row's sides rounded inwards.
inline void CgMirRoundRowSides(CgMirRow& row, double tolInt) {
    if (!row.integral) return;
    if (HasLoBound(row.key)) row.lo = std::ceil(row.lo - tolInt);
    if (HasUpBound(row.key)) row.up = std::floor(row.up + tolInt);
}

}  // namespace tvo

#endif  // TVO_CUTS_CUTS_ROWDATA_H
