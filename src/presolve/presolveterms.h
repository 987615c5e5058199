// One column's terms in a row's activity bounds, added or taken out: the one rule that the
// recomputation, the incremental update and the actions that change bounds all follow.
#ifndef TVO_PRESOLVE_PRESOLVETERMS_H
#define TVO_PRESOLVE_PRESOLVETERMS_H

#include "matrix/matrix.h"
#include "presolve/presolveelementary.h"
#include "presolve/presolvevecreader.h"

namespace tvo {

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

// Calls f(index, value) for every entry of stored vector vec of a: read with the pending changes
// through the reader (viaApi), or in place from the storage. f may read vectors of a but neither
// changes a nor adds pending changes to it: a vector without pending changes is walked where it
// is stored.
template <class F>
void ForEachEntry(Matrix& a, int vec, bool viaApi, PresolveVecReader& reader, F f) {
    if (viaApi) {
        reader.View(a, vec);
        for (int t = 0; t < reader.Size(); ++t) f(reader.Idx(t), reader.Val(t));
        return;
    }
    ForEachStoredEntry(a, vec, f);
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

}  // namespace tvo

#endif  // TVO_PRESOLVE_PRESOLVETERMS_H
