// The library's sparse matrix: entries stored as sparse vectors of one orientation (columns or
// rows), with spare room behind each vector so that vectors can grow in place, and an embedded
// cache of pending single-element changes.
//
// A stored vector is a column of a column-wise matrix (colorder_ true) or a row of a row-wise one;
// a position is an index in the other dimension, 0 .. sizenum_ - 1.
//
// Methods whose names begin with Api speak of variables (columns) and constraints (rows) whatever
// the storage order and bring the cache into the state they need; they check that the cache
// follows exactly vecnum_ stored vectors on entry and exit (code 33 otherwise). Methods beginning
// with Acol act on stored vectors by number and leave the cache to their caller; the others work
// on the stored entries only. Reading is not read-only: it may transpose the storage and merge
// pending changes, and it uses the matrix's own work vectors. One thread at a time.
//
// Sizing: capacities grow to max(current, ceil(need * (1 + growthfactor_))); a complete re-layout
// gives a vector of s entries ceil(s * (1 + gapfactor_)) + mingap_ slots, exactly s when
// gapfactor_ is 0. Both products are taken in double precision.
//
// The class is split across files by concern:
//   matrix.cpp            construction, exchange, capacities, dimensions, counts
//   matrix_layout.cpp     re-laying the entry storage
//   matrix_appendvec.cpp  appending stored vectors
//   matrix_applycache.cpp applying and sizing the cache
//   matrix_transpose.cpp  storage order and transposed copies
//   matrix_appendapi.cpp  appending columns and rows
//   matrix_read.cpp       reading vectors
//   matrix_element.cpp    single-element access
#ifndef TVO_MATRIX_MATRIX_H
#define TVO_MATRIX_MATRIX_H

#include <vector>

#include "matrix/matrixcache.h"
#include "memmanager/memstat.h"
#include "memmanager/memstl.h"

namespace tvo {

class Tools;

class Matrix {
  public:
    // ---- Construction, exchange, capacities (matrix.cpp, matrix_layout.cpp) ----

    // An empty column-wise matrix whose arrays are counted under stat.
    Matrix(Tools& tools, MemStatTypes stat);
    virtual ~Matrix();
    // No member-wise copies: they would share the storage arrays.
    Matrix(const Matrix&) = delete;
    Matrix& operator=(const Matrix&) = delete;

    // Releases the four storage arrays (counts stay); without keepCache the cache is emptied and
    // follows no vector.
    void Destroy(bool keepCache);
    // The matrix becomes empty and column-wise again; the two factors stay, mingap_ becomes 0.
    void ApiClear();
    // Grows the vector and entry capacities exactly to the given values where they are larger.
    void SetCapacity(int maxVecs, long long maxNz);
    // Grows the row and column counts (negative: keep), appending empty stored vectors.
    void SetDim(int rows, int cols, bool keepCache);
    // Re-lays the storage so that stored vector v has room for size_[v] + extra[v] entries.
    void ResizeSizeIntern(const int* extra);
    // Makes room for nadd further stored vectors of the given sizes behind the existing ones;
    // vecnum_ is not changed (the caller fills the new vectors and counts them).
    void ResizeVecsIntern(int nadd, const int* sizes, bool keepCache);
    // Exchanges the contents (not the context or the work vectors) with another matrix.
    void Swap(Matrix& other);

    int GetVars() const { return colorder_ ? vecnum_ : sizenum_; }
    int GetCons() const { return colorder_ ? sizenum_ : vecnum_; }
    // Stored entries per position of the other dimension, into counts[0 .. sizenum_ - 1].
    void GetSizeNz(int* counts) const;
    // The same in a new array of sizenum_ ints from the counting allocator under stat_ (null for
    // sizenum_ 0); the caller gives it back with DeAllocCWay under stat_.
    int* GetSizeNz() const;
    void SetGapFactor(double factor) { gapfactor_ = factor; }
    void SetGrowthFactor(double factor) { growthfactor_ = factor; }

    // ---- Appending stored vectors (matrix_appendvec.cpp) ----

    void AcolAppendVar(int k, const int* indices, const double* values);
    void AcolAppendVars(int n, const long long* starts, const int* indices, const double* values);
    void AcolAppendEmptyVars(int n, bool keepCache);
    void AcolAppendEmptyCons(int n, bool keepCache);
    // n vectors in compressed form (starts has n + 1 offsets from 0). A positive bound checks
    // the indices (negative, at or above the bound, or repeated within a vector) and returns how
    // many were rejected; the rejected ones are stored all the same.
    int AppendVec(int n, const long long* starts, const int* indices, const double* values, bool keepCache,
                  int bound);
    // One vector of k entries, with room reserved behind it.
    void AppendVec(int k, const int* indices, const double* values, bool keepCache);

    // ---- The cache (matrix_applycache.cpp) ----

    // Merges every pending change into the stored vectors; the cache is empty afterwards.
    void ApiApplyCache();
    // Keeps only the latest pending change of each element.
    void ApiCleanLists();
    // Applies the cache, then releases its hook pool.
    void ApiFreeCache();
    // Makes the cache follow vecnum_ stored vectors (after changing the vectors directly).
    void ResizeCache();
    // Number of pending changes (duplicates of one element counted each).
    long long GetCacheNz() const;
    // Applies the cache, sizes its pool and grows the entry capacity to n.
    void ApiSetMaxNz(long long n);
    void SetMaxNz(long long n) { ApiSetMaxNz(n); }
    // Apply the cache and grow the capacity of stored columns (rows) to n.
    void ApiHintVars(const int& n);
    void ApiHintCons(const int& n);
    // Applies the cache and returns the number of stored entries.
    long long ApiGetNz();

    // ---- Storage order and transposition (matrix_transpose.cpp) ----

    // Regroups the storage into the other orientation; the matrix represented stays the same.
    void ApiTranspose();
    void ApiSetColumnOrder();
    void ApiSetRowOrder();
    // Relabels the stored vectors (no entry moves): the matrix represented becomes its transpose.
    void ApiChangeOrder(bool colOrder);
    // Rebuilds the storage through a transposed copy; the cache is replaced by a new empty one
    // that follows no vector (callers apply the cache before and size it after).
    void Transpose(bool colOrder);
    // This matrix's storage becomes the source's entries grouped by position. colOrder true makes
    // the result column-wise with the source's stored vectors as rows.
    void TransposeCopy(const Matrix& source, bool colOrder);
    void ApiTransposeCopy(Matrix& source, bool colOrder);

    // ---- Appending columns and rows (matrix_appendapi.cpp) ----

    void ApiAppendVar(int k, const int* indices, const double* values);
    void ApiAppendVars(int n, const long long* starts, const int* indices, const double* values);
    void ApiAppendCon(int k, const int* indices, const double* values);
    void ApiAppendCons(int n, const long long* starts, const int* indices, const double* values);
    void ApiAppendEmptyVars(int n);
    void ApiAppendEmptyCons(int n);

    // ---- Reading vectors (matrix_read.cpp) ----
    // Outputs need room for every entry read (at most sizenum_ per vector). Entries come
    // unsorted and none is 0.

    void AcolGetVarI(const int& vec, int& nz, int* idx, double* val);
    void AcolGetVarsIdx(int n, const int* which, long long* begin, int* idx, double* val);
    void ApiGetVarI(const int& j, int& nz, int* idx, double* val);
    void ApiGetConI(const int& i, int& nz, int* idx, double* val);
    void ApiGetVarsIdx(int n, const int* which, long long* begin, int* idx, double* val);
    void ApiGetConsIdx(int n, const int* which, long long* begin, int* idx, double* val);
    int ApiGetVarNz(int j);
    int ApiGetConNz(int i);

    // ---- Element access (matrix_element.cpp); i is a row, j a column ----

    // The stored value, 0 when none is stored; pending changes are ignored.
    double GetCoef(int i, int j) const;
    // The value as the system sees it: the latest pending change wins over the stored value.
    void ApiGetIJ(const int& i, const int& j, double* out);
    // Through the cache (useCache) or directly into the storage.
    void ApiSetIJ(const int& i, const int& j, double value, bool useCache);
    // Changes, inserts or (value 0 without keepZero) removes one stored entry in place.
    void ModifyCoef(int i, int j, double value, bool keepZero);

  private:
    friend class MatrixPeer;

    typedef std::vector<int, MemStl<int>> IntWork;
    typedef std::vector<double, MemStl<double>> DoubleWork;
    typedef std::vector<int, MemStlZero<int>> MarkWork;

    // The pairing check of the Api operations.
    void CheckCache() const;
    // Slots a re-laid vector of s entries receives.
    long long RoomFor(long long s) const;
    // The entries of one stored vector.
    int* VecIdx(int v) const { return idx_ + begin_[v]; }
    double* VecVal(int v) const { return val_ + begin_[v]; }
    // Stored vector and position of element (i, j).
    void ElementSlot(int i, int j, int& v, int& p) const {
        v = colorder_ ? j : i;
        p = colorder_ ? i : j;
    }
    void CheckElement(int v, int p) const;
    // The scratch of one merge: work vectors of sizenum_, output buffers of at least need.
    void PrepareWork(long long need);
    void PrepareMarks();
    // The several-vector copy with its index check; returns the number of rejected entries.
    int CopyVecsChecked(int n, const long long* starts, const int* indices, const double* values, int bound);
    // The cache follows count more vectors while they are appended; back on failure.
    void FollowNewVectors(int count);
    void UnfollowNewVectors() noexcept;

    Tools& tools_;
    bool colorder_;
    int vecnum_;
    int maxvecnum_;
    int sizenum_;
    double growthfactor_;
    long long nz_;
    long long maxnz_;
    double gapfactor_;
    int mingap_;
    long long* begin_;
    int* size_;
    int* idx_;
    double* val_;
    MemStatTypes stat_;
    MatrixCache cache_;
    IntWork workidx_;
    IntWork worklist_;
    DoubleWork workval_;
    MarkWork workmark_;
};

}  // namespace tvo

#endif  // TVO_MATRIX_MATRIX_H
