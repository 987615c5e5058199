// Read access to the stored vectors of a Matrix: per stored vector (a column of a column-wise
// matrix, a row of a row-wise one) its first entry and its entry count, and the entry arrays.
//
// The simplex reads the columns and rows of its constraint matrix in its inner loops; copying a
// vector out for every read would cost a pass over it each time. Pending changes kept in the
// matrix's cache are not seen.
#ifndef TVO_SIMPLEX_STOREDVECTORS_H
#define TVO_SIMPLEX_STOREDVECTORS_H

namespace tvo {

class Matrix;

struct StoredVectors {
    const long long* begin;  // per stored vector, the position of its first entry
    const int* size;         // per stored vector, its number of entries
    const int* idx;          // entry positions in the other dimension
    const double* val;       // entry coefficients
    long long nz;            // stored entries

    int Size(int v) const { return size[v]; }
    const int* Idx(int v) const { return idx + begin[v]; }
    const double* Val(int v) const { return val + begin[v]; }

    // Hints for a walk over vectors in an order of its own, whose vectors the cache rarely holds:
    // the start and count of vector v, and (its start read, so some vectors after the first
    // hint) its entries. Inlined early: g++ takes a function whose only effect is a prefetch for
    // a pure one and drops its calls.
    [[gnu::always_inline]] void PrefetchHead(int v) const {
        __builtin_prefetch(begin + v);
        __builtin_prefetch(size + v);
    }
    [[gnu::always_inline]] void PrefetchEntries(int v) const {
        const long long b = begin[v];
        __builtin_prefetch(idx + b);
        __builtin_prefetch(val + b);
    }
};

// The matrix's storage as it stands; valid until the matrix is changed.
StoredVectors ReadStoredVectors(const Matrix& a);

}  // namespace tvo

#endif  // TVO_SIMPLEX_STOREDVECTORS_H
