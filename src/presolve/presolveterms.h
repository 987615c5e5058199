// One column's terms in a row's activity bounds, added or taken out: the one rule that the
// recomputation, the incremental update and the actions that change bounds all follow.
#ifndef TVO_PRESOLVE_PRESOLVETERMS_H
#define TVO_PRESOLVE_PRESOLVETERMS_H

#include "matrix/matrix.h"
#include "presolve/presolveelementary.h"
#include "presolve/presolvevecreader.h"
#include "rowcol/rowcoldata.h"

namespace tvo {

// Two values of one row's activity sum closer than this are the same sum: a recomputation that
// moves a kept sum by no more does not count as a change of the row.
constexpr long double kActivityMoveTol = 1e-6L;

// sign +1 adds, -1 takes out the terms of coefficient a of a column with the given key and bounds
// to the four sums of one row. Each product is formed in double and then added in long double; a
// bound the key lacks counts as one infinite term. A zero (or NaN) coefficient changes nothing.
inline void MoveActivityTerms(long double& minFin, long double& maxFin, int& minInf, int& maxInf, double a,
                              char key, double lo, double up, int sign) {
    if (!(a > 0) && !(a < 0)) return;
    const bool minAtLower = a > 0;
    if (minAtLower ? HasLoBound(key) : HasUpBound(key)) {
        const double p = a * (minAtLower ? lo : up);
        minFin += sign > 0 ? static_cast<long double>(p) : -static_cast<long double>(p);
    } else {
        minInf += sign;
    }
    if (minAtLower ? HasUpBound(key) : HasLoBound(key)) {
        const double p = a * (minAtLower ? up : lo);
        maxFin += sign > 0 ? static_cast<long double>(p) : -static_cast<long double>(p);
    } else {
        maxInf += sign;
    }
}

// Calls f(index, value) for every stored entry of vector vec of a, where it is stored.
template <class F>
void ForEachStoredEntry(const Matrix& a, int vec, F& f) {
    const int len = a.GetVecLen(vec);
    const int* idx = a.GetVecIdx(vec);
    const double* val = a.GetVecVal(vec);
    for (int t = 0; t < len; ++t) f(idx[t], val[t]);
}

// The entries of stored vector vec of a as arrays, valid until a changes, and their count: viewed
// with the pending changes through the reader (viaApi), or where they are stored.
inline int EntryArrays(Matrix& a, int vec, bool viaApi, PresolveVecReader& reader, const int*& idx,
                       const double*& val) {
    if (viaApi) {
        reader.View(a, vec);
        idx = reader.Idx();
        val = reader.Val();
        return reader.Size();
    }
    int len;
    a.GetVecPtr(vec, len, idx, val);
    return len;
}

// Calls f(index, value) for every entry of stored vector vec of a: read with the pending changes
// through the reader (viaApi), or in place from the storage. f may read vectors of a but neither
// changes a nor adds pending changes to it: a vector without pending changes is walked where it
// is stored.
template <class F>
void ForEachEntry(Matrix& a, int vec, bool viaApi, PresolveVecReader& reader, F f) {
    const int* idx;
    const double* val;
    const int len = EntryArrays(a, vec, viaApi, reader, idx, val);
    for (int t = 0; t < len; ++t) f(idx[t], val[t]);
}

// The same for a caller that reads one vector: the pooled reader of the dimension kind is taken
// only when the vector is read through it.
template <class F>
void ForEachEntry(Matrix& a, int vec, bool viaApi, Tools* tools, int kind, F f) {
    if (viaApi) {
        PresolveVecReader reader(tools, kind);
        ForEachEntry(a, vec, true, reader, f);
        return;
    }
    ForEachStoredEntry(a, vec, f);
}

// The bounds GetImpliedVarBounds gives, over the entries of the column that forEach(f) walks
// (f(row, value) for each). A side not wanted is left at its start (no row, bound +-1e50); the
// wanted ones come out as they would with both.
template <class Walk>
void ImpliedColumnBounds(int col, const RowColData& cons, const RowColData& vars, const long double* minAct,
                         const long double* maxAct, const int* minInf, const int* maxInf, int& loRow,
                         int& upRow, double& impliedLo, double& impliedUp, Walk forEach, bool wantLo = true,
                         bool wantUp = true) {
    impliedLo = -1e50;
    impliedUp = 1e50;
    loRow = -1;
    upRow = -1;
    const char ck = vars.GetKeys()[col];
    const bool hasLo = HasLoBound(ck), hasUp = HasUpBound(ck);
    const long double l = vars.GetLos()[col], u = vars.GetUps()[col];
    auto offerLo = [&](long double v, int i) {
        const double d = static_cast<double>(v);
        if (loRow == -1 || d > impliedLo) {
            impliedLo = d;
            loRow = i;
        }
    };
    auto offerUp = [&](long double v, int i) {
        const double d = static_cast<double>(v);
        if (upRow == -1 || d < impliedUp) {
            impliedUp = d;
            upRow = i;
        }
    };
    // A row side with a finite activity bound, or with the column's own missing bound as its one
    // infinite term, bounds the column: rowBound - act over a, plus the column's bound when it
    // has the one the activity took.
    auto fromSide = [](long double rowBound, long double act, int inf, bool colHas, long double colBound,
                       long double la, int i, auto& offer) {
        if (colHas && inf == 0)
            offer((rowBound - act) / la + colBound, i);
        else if (!colHas && inf == 1)
            offer((rowBound - act) / la, i);
    };
    forEach([&](int i, double a) {
        const char rk = cons.GetKeys()[i];
        if (rk == TvoBndFr || (minInf[i] >= 2 && maxInf[i] >= 2) || a == 0.0) return;
        const long double li = cons.GetLos()[i], ui = cons.GetUps()[i];
        const long double la = a;
        // A positive coefficient turns the row's lower side into a lower bound of the column, a
        // negative one into an upper bound; the upper side the other way round.
        if (a > 0) {
            if (wantLo && HasLoBound(rk)) fromSide(li, maxAct[i], maxInf[i], hasUp, u, la, i, offerLo);
            if (wantUp && HasUpBound(rk)) fromSide(ui, minAct[i], minInf[i], hasLo, l, la, i, offerUp);
        } else {
            if (wantUp && HasLoBound(rk)) fromSide(li, maxAct[i], maxInf[i], hasLo, l, la, i, offerUp);
            if (wantLo && HasUpBound(rk)) fromSide(ui, minAct[i], minInf[i], hasUp, u, la, i, offerLo);
        }
    });
}

}  // namespace tvo

#endif  // TVO_PRESOLVE_PRESOLVETERMS_H
