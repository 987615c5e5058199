/*
 * Tests integers, index arrays and doubles and raises at the first value that fails, so the order
 * of the tests decides which code the caller gets. The overloads with an int count widen it and
 * forward to the long long loops, where the throw sits. TvoDebugVecs checks the offsets of one
 * vector, then runs those loops on its slice before moving to the next.
 */
#include "tools/argcheck.h"

#include <cstddef>

namespace tvo {

void TvoDebugI(int i, int lo, int hi) {
    if (i < lo) TVO_THROW(TvoRetIndexSmall);
    if (i >= hi) TVO_THROW(TvoRetIndexLarge);
}

void TvoDebugMinI(int i, int min) {
    if (i < min) TVO_THROW(TvoRetIndexSmall);
}

void TvoDebugMaxI(int i, int max) {
    if (i >= max) TVO_THROW(TvoRetIndexLarge);
}

void TvoDebugFromTo(int from, int to, int lo, int hi) {
    if (from < lo) TVO_THROW(TvoRetIndexSmall);
    if (from >= hi) TVO_THROW(TvoRetIndexLarge);
    if (to < lo) TVO_THROW(TvoRetIndexSmall);
    if (to >= hi) TVO_THROW(TvoRetIndexLarge);
    if (from > to) TVO_THROW(TvoRetFromToWrong);
}

void TvoDebugVecA(int n, const double* v, double large) {
    TvoDebugVecA(static_cast<long long>(n), v, large, 0.0);
}

void TvoDebugVecA(int n, const double* v, double large, double small) {
    TvoDebugVecA(static_cast<long long>(n), v, large, small);
}

void TvoDebugVecA(long long n, const double* v, double, double) {
    for (long long k = 0; k < n; ++k) {
        // Only a NaN differs from itself.
        if (v[k] != v[k]) TVO_THROW(TvoRetNan);
    }
}

void TvoDebugIdx(int n, const int* idx, int lo, int hi, DebugMarks& mark, bool checkDuplicates) {
    TvoDebugIdx(static_cast<long long>(n), idx, lo, hi, mark, checkDuplicates);
}

void TvoDebugIdx(long long n, const int* idx, int lo, int hi, DebugMarks& mark, bool checkDuplicates) {
    // A negative hi would become a huge size in the cast; with hi at or below 0 no index reaches
    // the marking step.
    if (hi > 0 && mark.size() < static_cast<std::size_t>(hi)) mark.resize(hi);
    // Marks set so far go back to 0 before any code is raised.
    auto unmark = [&](long long count) {
        if (checkDuplicates) {
            for (long long k = 0; k < count; ++k) mark[idx[k]] = 0;
        }
    };
    for (long long k = 0; k < n; ++k) {
        const int v = idx[k];
        // The mark vector is indexed by value: a negative index can never be marked.
        if (v < lo || (checkDuplicates && v < 0)) {
            // Only the k entries before this one are marked; idx[k] itself may lie outside mark.
            unmark(k);
            TVO_THROW(TvoRetIndexSmall);
        }
        if (v >= hi) {
            unmark(k);
            TVO_THROW(TvoRetIndexLarge);
        }
        if (checkDuplicates) {
            if (mark[v] != 0) {
                // With idx 3, 5, 3 the clash shows at k = 2, and clearing the first two entries
                // resets both marks.
                unmark(k);
                TVO_THROW(TvoRetIndexDup);
            }
            mark[v] = 1;
        }
    }
    unmark(n);
}

void TvoDebugVecs(int n, const long long* begin, const int* idx, const double* val, int lo, int hi,
                  double large, double small, DebugMarks& mark) {
    for (int k = 0; k < n; ++k) {
        if (begin[k] < 0) TVO_THROW(TvoRetIndexSmall);
        if (k == 0) {
            if (begin[0] != 0) TVO_THROW(TvoRetBeginWrong);
            // With n > 1 a negative begin[1] is left to the next round, which raises
            // TvoRetIndexSmall; until then the negative count makes both loops below do nothing. A
            // single vector has no next round, so it is tested here.
            if (n == 1 && begin[1] < begin[0]) TVO_THROW(TvoRetBeginWrong);
        } else {
            if (begin[k] < begin[k - 1]) TVO_THROW(TvoRetBeginWrong);
            if (begin[k] > begin[k + 1]) TVO_THROW(TvoRetBeginWrong);
        }
        const long long count = begin[k + 1] - begin[k];
        // The marks are back to 0 after each vector, so different vectors may share an index.
        TvoDebugIdx(count, idx + begin[k], lo, hi, mark, true);
        TvoDebugVecA(count, val + begin[k], large, small);
    }
}

}  // namespace tvo
