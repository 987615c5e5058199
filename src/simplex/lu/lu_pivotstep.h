// The factorization's smallest steps, inline for the set-up, the singleton passes and the kernel:
// recording a pivot, moving a pivot row out of a column's active part, finding an entry of a row.
// They run once or more per basis entry, so a call each would cost more than they do.
#ifndef TVO_SIMPLEX_LU_LU_PIVOTSTEP_H
#define TVO_SIMPLEX_LU_LU_PIVOTSTEP_H

#include "simplex/lu/lu.h"
#include "tools/exc.h"

namespace tvo {

// The largest magnitude in U is taken from its entries once the factor is complete
// (SetUpUCol); the pivots leave it alone.
template <class LuReal>
inline void Lu<LuReal>::RecordPivot(int k, int col, int row, LuReal pivot) {
    invdiag_[row] = LuReal(1) / pivot;
    rowperm_.perm_[k] = row;
    rowperm_.invperm_[row] = k;
    colperm_.perm_[k] = col;
    colperm_.invperm_[col] = k;
}

template <class LuReal>
inline void Lu<LuReal>::DoPivot(int k, int col, int row, LuReal pivot) {
    const int m = dim_;
    if (row < 0 || col < 0 || row >= m || col >= m || k < 0 || k >= m) TVO_THROW(TvoRetPosBug);
    if (rowperm_.invperm_[row] >= 0 || colperm_.invperm_[col] >= 0) TVO_THROW(TvoRetPosBug);
    if (rowperm_.perm_[k] >= 0 || colperm_.perm_[k] >= 0) TVO_THROW(TvoRetPosBug);
    RecordPivot(k, col, row, pivot);
}

// Row r of a column's active part idx[front, end) changes places with the part's first entry.
inline void LuMoveToFront(int* idx, long long front, long long end, int r) {
    long long q = front;
    while (q < end && idx[q] != r) ++q;
    if (q == end) TVO_THROW(TvoRetPosBug);
    idx[q] = idx[front];
    idx[front] = r;
}

template <class LuReal>
inline void Lu<LuReal>::MoveToUPart(int c, int r) {
    UMatrix<LuReal>& ucol = u_.col_;
    const long long end = ucol.begin_[c] + ucol.size_[c];
    LuMoveToFront(ucol.idx_, end - marko_.colcount_[c], end, r);
    --marko_.colcount_[c];
}

template <class LuReal>
inline long long Lu<LuReal>::FindInRow(int r, int c) const {
    const UMatrix<LuReal>& urow = u_.row_;
    const int* idx = urow.idx_;
    const long long b = urow.begin_[r];
    for (long long q = b + urow.size_[r] - 1; q >= b; --q)
        if (idx[q] == c) return q;
    return -1;
}

}  // namespace tvo

#endif  // TVO_SIMPLEX_LU_LU_PIVOTSTEP_H
