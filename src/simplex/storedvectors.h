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
};

// The matrix's storage as it stands; valid until the matrix is changed.
StoredVectors ReadStoredVectors(const Matrix& a);

}  // namespace tvo

#endif  // TVO_SIMPLEX_STOREDVECTORS_H
