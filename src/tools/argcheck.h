// Argument checks of the exported interface.
//
// Each check tests one kind of host argument and raises Exc with a TvoReturn code (20 to 22,
// 24 to 27) carrying exactly one back-trace entry: the check's own. They carry no handlers, write
// no log and keep no state; the only lasting effect is a grown (all-zero) mark vector.
#ifndef TVO_TOOLS_ARGCHECK_H
#define TVO_TOOLS_ARGCHECK_H

#include <cstring>
#include <vector>

#include "memmanager/memstl.h"
#include "tarvo.h"
#include "tools/exc.h"

namespace tvo {

// The caller's mark vector for the duplicate test: all zero between checks.
typedef std::vector<int, MemStlZero<int>> DebugMarks;

// p null -> 26.
template <class T>
void TvoDebugNULL(const T* p) {
    if (p == nullptr) TVO_THROW(TvoRetNullPtr);
}

// i < lo -> 21; i >= hi -> 20.
void TvoDebugI(int i, int lo, int hi);
// i < min -> 21.
void TvoDebugMinI(int i, int min);
// i >= max -> 20 (max itself fails).
void TvoDebugMaxI(int i, int max);
// from, then to, against [lo, hi) (21, 20); then from > to -> 24.
void TvoDebugFromTo(int from, int to, int lo, int hi);

// Every a[k], k < n, in [lo, hi): 21 below, 20 at or above. The host's values are read as the
// signed ints they were passed as: a value outside the enumeration is exactly what this catches.
template <class T>
void TvoDebugArr(int n, const T* a, T lo, T hi) {
    static_assert(sizeof(T) == sizeof(int), "interface enumerations travel as int");
    for (int k = 0; k < n; ++k) {
        int v;
        std::memcpy(&v, a + k, sizeof v);
        if (v < static_cast<int>(lo)) TVO_THROW(TvoRetIndexSmall);
        if (v >= static_cast<int>(hi)) TVO_THROW(TvoRetIndexLarge);
    }
}

// A NaN among v[0 .. n-1] -> 27; infinities pass. The thresholds are not examined.
void TvoDebugVecA(int n, const double* v, double large);
void TvoDebugVecA(int n, const double* v, double large, double small);
void TvoDebugVecA(long long n, const double* v, double large, double small);

// Every idx[k] in [lo, hi) (21, 20); with checkDuplicates an index met twice -> 22. First grows
// mark to hi elements. Every mark set here is 0 again when it returns or raises.
void TvoDebugIdx(int n, const int* idx, int lo, int hi, DebugMarks& mark, bool checkDuplicates);
void TvoDebugIdx(long long n, const int* idx, int lo, int hi, DebugMarks& mark, bool checkDuplicates);

// n sparse vectors, vector k holding the entries begin[k] .. begin[k+1]-1 of idx and val: a
// negative begin -> 21, a begin array not starting at 0 or decreasing -> 25, then the indices of
// the vector (range and duplicates) and its values (NaN), one vector after the other.
void TvoDebugVecs(int n, const long long* begin, const int* idx, const double* val, int lo, int hi,
                  double large, double small, DebugMarks& mark);

}  // namespace tvo

#endif  // TVO_TOOLS_ARGCHECK_H
