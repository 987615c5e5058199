// Vector and array helpers: capacity trimming of counted vectors (the plain and the wide-string
// forms; the form with a fill value is in tools/trim.h), reserving a vector of wide names, sorting
// and shuffling an index array with its values, sortedness of index lists, and two numeric
// measures.
//
// None of them carries handlers: whatever is thrown inside (the counted allocator's Exc, the
// standard allocation failure) reaches the caller unchanged.
#ifndef TVO_TOOLS_HELPERARRAY_H
#define TVO_TOOLS_HELPERARRAY_H

#include <algorithm>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "memmanager/memstl.h"
#include "tools/trim.h"

namespace tvo {

class Tools;

typedef std::pair<int, double> IdxValPair;
typedef std::vector<std::wstring, MemStl<std::wstring>> WideNameVector;

// Truncates f * n toward zero in 64 bits (the product may pass the int range).
inline long long TrimCount(double f, int n) {
    return static_cast<long long>(f * static_cast<double>(n));
}

// Plain form: when the capacity exceeds trunc(f * n) and trunc(n * g), reallocates v to exactly
// trunc(n * g) elements through its own allocator and leaves its size at n; elements added below
// n take the default value.
template <class T>
void TrimVectorCapacity(std::vector<T, MemStl<T>>& v, int n, double f, double g) {
    const long long c = static_cast<long long>(v.capacity());
    if (c <= TrimCount(f, n)) return;
    const long long u = TrimCount(g, n);
    if (c <= u) return;
    v.resize(static_cast<std::size_t>(u));
    {
        std::vector<T, MemStl<T>> exact(v);  // storage of exactly u elements, none for u = 0
        exact.swap(v);
    }
    v.resize(static_cast<std::size_t>(n));
}

// Wide-string form: as the plain form, but the kept names are exchanged out and back around the
// reallocation, never copied; positions past the old size come back empty.
void TrimVectorCapacity(WideNameVector& v, int n, double f, double g);

// The fill value comes last (v, n, f, g, fill): a call that passes it before the factors would
// otherwise convert silently into other factors and another fill.
template <class T, class Fill,
          class = std::enable_if_t<std::is_integral<T>::value || std::is_enum<Fill>::value>>
void TrimVectorCapacity(std::vector<T, MemStl<T>>& v, int n, Fill fill, double f, double g) = delete;

// Grows the capacity to exactly n when it is below; the names are exchanged, never copied.
void ReserveVectorCapacity(WideNameVector& v, int n);

// Sorts the indices [first, end) with their values (values[i] belongs to first[i]) ascending by
// index, then value; the workspace is emptied (keeping its capacity) and left holding the pairs.
void SortIdxVal(std::vector<IdxValPair>& work, int* first, int* end, double* values);
void SortIdxVal(std::vector<IdxValPair, MemStl<IdxValPair>>& work, int* first, int* end, double* values);
// The same with a workspace of its own.
void SortIdxVal(int* first, int* end, double* values);

// Shuffles the indices with their values: m - 1 draws of the context's generator, the pairs
// exchanged from the back (Fisher-Yates).
void ShuffleIdxVal(std::vector<IdxValPair>& work, int* first, int* end, double* values, Tools& tools);

// Whether a[0 .. n-1] never decreases.
bool IsSorted(const int* a, int n);

// Null when a[0 .. n-1] is empty or sorted; else a sorted copy the caller frees with delete[].
int* SortedCopyIfUnsorted(int n, const int* a);

// Decimal digits in which b agrees with the reference a: -floor(log10(|a - b| / (|a| + 1))), at
// most 15 (also for NaN); an infinite ratio gives the smallest int.
int AgreeingDigits(double a, double b);
int AgreeingDigits(long double a, long double b);

// Largest |x[i]| and largest |y[i]| over i < n in one pass; NaN elements never count; 0 for n <= 0.
void MaxAbsOfTwo(int n, const long double* x, const long double* y, long double& maxX, long double& maxY);

}  // namespace tvo

#endif  // TVO_TOOLS_HELPERARRAY_H
