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
//   matrix_replace.cpp    replacing whole vectors
//   matrix_delete.cpp     deleting vectors and positions
//   matrix_copy.cpp       copies, exchange and the sub-matrix constructor
//   matrix_appendbelow.cpp appending a matrix below another
//   matrix_maintain.cpp   packing, merging repeated positions, sorting and shuffling
//   matrix_duplicates.cpp the search for duplicate vectors
//   matrix_print.cpp      printing
#ifndef TVO_MATRIX_MATRIX_H
#define TVO_MATRIX_MATRIX_H

#include <vector>

#include "matrix/matrixcache.h"
#include "memmanager/memstat.h"
#include "memmanager/memstl.h"
#include "tarvo.h"
#include "tools/helperarray.h"
#include "vector/vectors.h"

namespace tvo {

class Tools;
class Names;
class RowColData;

// Strict orderings of index-value pairs for the standard sorts: by value, and by index.
inline bool LessPairSecond(const IdxPair<double>& a, const IdxPair<double>& b) {
    return a.val < b.val;
}
inline bool LessPairSecond(const IdxValPair& a, const IdxValPair& b) {
    return a.second < b.second;
}
inline bool LessPairFirst(const IdxPair<double>& a, const IdxPair<double>& b) {
    return a.idx < b.idx;
}
inline bool LessPairFirst(const IdxValPair& a, const IdxValPair& b) {
    return a.first < b.first;
}

class Matrix {
public:
    // ---- Construction, exchange, capacities (matrix.cpp, matrix_layout.cpp) ----

    // An empty column-wise matrix whose arrays are counted under stat.
    Matrix(Tools& tools, MemStatTypes stat);
    virtual ~Matrix();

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

    // ---- Read-only access to the stored vectors ----
    // Stored vector v (0 <= v < GetVecNum(); a column when IsColOrder()) exactly as stored: its
    // start, length, positions and values. Pending changes of the cache are not included, and a
    // stored zero may appear; callers that need the matrix as the system sees it apply the cache
    // first (ApiApplyCache). The pointers stay valid until the storage changes.
    bool IsColOrder() const { return colorder_; }
    int GetVecNum() const { return vecnum_; }
    long long GetVecStart(int v) const { return begin_[v]; }
    int GetVecLen(int v) const { return size_[v]; }
    const int* GetVecIdx(int v) const { return idx_ + begin_[v]; }
    const double* GetVecVal(int v) const { return val_ + begin_[v]; }
    // The three of vector v at once, nothing copied.
    void GetVecPtr(const int& v, int& len, const int*& idx, const double*& val) const {
        len = size_[v];
        idx = idx_ + begin_[v];
        val = val_ + begin_[v];
    }
    // The same arrays whole, for inner loops that walk many vectors (indexed by vector for the
    // starts and lengths, by entry position for positions and values).
    const long long* GetVecStarts() const { return begin_; }
    const int* GetVecLens() const { return size_; }
    const int* GetEntryIdx() const { return idx_; }
    const double* GetEntryVal() const { return val_; }
    long long GetStoredNz() const { return nz_; }
    // Exchanges stored entries p and q (position and value together) of vector v; the set of
    // entries stays the same, only their order within the vector changes.
    void SwapVecEntries(int v, int p, int q) {
        std::swap(VecIdx(v)[p], VecIdx(v)[q]);
        std::swap(VecVal(v)[p], VecVal(v)[q]);
    }
    // Drops the last stored entry of vector v (after swapping an entry there); the total stored
    // count is the caller's to adjust once for a batch (AddStoredNz).
    void DropLastVecEntry(int v) { --size_[v]; }
    void AddStoredNz(long long delta) { nz_ += delta; }
    // The values of stored vector v, writable in place (rescaling); positions stay as they are.
    double* ModifyVecVal(int v) { return VecVal(v); }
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
    // Before vectors of the given sizes are appended one at a time to a matrix without stored
    // vectors: grows both capacities at once to what those appends would end with, so they leave
    // the same storage without the re-layouts on the way. Reserves nothing where a re-layout
    // would place the vectors differently from the appends (no gap factor but a minimum gap).
    void ReserveAppends(int n, const int* sizes);

    // ---- The cache (matrix_applycache.cpp) ----

    // Merges every pending change into the stored vectors; the cache is empty afterwards.
    void ApiApplyCache();
    // Keeps only the latest pending change of each element.
    void ApiCleanLists();
    // Applies the cache, then releases its hook pool.
    void ApiFreeCache();
    // Before at least fewest and at most most calls of ApiSetIJ through the cache with nothing
    // else changing the matrix between them: grows the cache's hook pool at once as far as the
    // fewest calls would grow it one step after another. Only when none of the calls can sweep
    // or merge the cache on the way, so that the matrix ends exactly as without the reservation.
    void ApiReserveCacheSets(long long fewest, long long most);
    // Makes the cache follow vecnum_ stored vectors (after changing the vectors directly).
    void ResizeCache();
    // Number of pending changes (duplicates of one element counted each).
    long long GetCacheNz() const;
    // Whether stored vector vec (in range) has pending changes.
    bool HasVecPending(int vec) const { return cache_.HasVecPending(vec); }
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
    // n variables whose entries lie end to end (lengths[v] each), appended one at a time as
    // ApiAppendVar appends them, after ReserveAppends has sized the storage for all of them.
    void ApiAppendVarsOneByOne(int n, const int* lengths, const int* indices, const double* values);
    void ApiAppendVars(int n, const long long* starts, const int* indices, const double* values);
    void ApiAppendCon(int k, const int* indices, const double* values);
    void ApiAppendCons(int n, const long long* starts, const int* indices, const double* values);
    void ApiAppendEmptyVars(int n);
    void ApiAppendEmptyCons(int n);

    // ---- Reading vectors (matrix_read.cpp) ----
    // Outputs need room for every entry read (at most sizenum_ per vector). Entries come
    // unsorted and none is 0.

    void AcolGetVarI(const int& vec, int& nz, int* idx, double* val);
    // The same entries in the same order without the copy where the vector has no pending
    // changes: outIdx and outVal then point into the storage and stay valid only until the
    // matrix changes. A vector with pending changes is read into idx and val as above.
    // Inline for the usual vector: in range, no pending changes, no stored zero, marks sized.
    void AcolViewVarI(int vec, int& nz, int* idx, double* val, const int*& outIdx, const double*& outVal) {
        if (vec >= 0 && vec < vecnum_ && !cache_.HasVecPending(vec) &&
            workmark_.size() == static_cast<std::size_t>(sizenum_) &&
            worklist_.size() == static_cast<std::size_t>(sizenum_)) {
            const int n = size_[vec];
            const double* v = val_ + begin_[vec];
            int first = 0;
            while (first < n && v[first] != 0.0) ++first;
            if (first == n) {
                nz = n;
                outIdx = idx_ + begin_[vec];
                outVal = v;
                return;
            }
        }
        AcolViewVarIAny(vec, nz, idx, val, outIdx, outVal);
    }
    // AcolViewVarI for any vector: checks the number, merges, sizes the marks and drops stored zeros.
    void AcolViewVarIAny(int vec, int& nz, int* idx, double* val, const int*& outIdx, const double*& outVal);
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

    // ---- Replacing vectors (matrix_replace.cpp) ----
    // Positions must lie in [0, sizenum_) and appear once per vector, counts must not be
    // negative and listed vectors must exist and appear once; otherwise code 33 before anything
    // changes. What does not fit into a vector's room becomes pending changes of that vector.

    // Writes what fits of the k entries into the room of stored vector vec (up to maxnz_ with
    // lastVec, which is for the last vector only); returns the number of input entries used.
    // Without keepZero, zero values are skipped (and counted as used).
    int ReplaceVec(int vec, int k, const int* positions, const double* values, bool lastVec, bool keepZero);
    void AcolSetVarI(const int& vec, const int& k, const int* positions, const double* values);
    // Vector t has counts[t] entries from starts[t] when counts is given, else
    // starts[t + 1] - starts[t].
    void AcolSetVarsIdx(int n, const int* which, const long long* starts, const int* positions,
                        const double* values, const int* counts);
    void ApiSetVarI(const int& j, const int& k, const int* positions, const double* values);
    void ApiSetConI(const int& i, const int& k, const int* positions, const double* values);
    void ApiSetVarsIdx(int n, const int* which, const long long* starts, const int* positions,
                       const double* values, const int* counts);
    void ApiSetConsIdx(int n, const int* which, const long long* starts, const int* positions,
                       const double* values);

    // ---- Deleting vectors and positions (matrix_delete.cpp) ----
    // Counts lie in [0, number of items], listed indices in range and distinct; otherwise code
    // 33 before anything changes. Freed slots become spare room of the vectors that stay.

    void ApiDeleteVars(int num);
    void ApiDeleteVarsIdx(int n, const int* list);
    void ApiDeleteCons(int num);
    void ApiDeleteConsIdx(int n, const int* list);
    void AcolDeleteVars(int num);
    void AcolDeleteVarsIdx(int n, const int* list);
    // Removes the last num stored vectors.
    void DelVec(int num);
    // Removes the listed stored vectors; the others move down and keep their order.
    void DelVec(int n, const int* list);
    // Removes the listed positions from every stored vector and renumbers the others. Pending
    // changes are applied first, so none lands on a renumbered position.
    void DelSize(int n, const int* list);

    // ---- Copies and exchange (matrix_copy.cpp) ----
    // Copies are deep. Constructors and assignment leave the cache empty and following no
    // vector; the Api forms size it.

    // A copy that keeps the source's starts (source with gaps or a non-zero growth factor), else
    // an exactly sized packed copy.
    Matrix(const Matrix& source);
    // The source's entries on the listed rows and columns (null list: 0 .. count - 1), renumbered
    // by list slot; a repeated row or column is copied once per slot.
    Matrix(const Matrix& source, int rowCount, const int* rows, int colCount, const int* cols,
           double gapFactor, int minGap);
    // Re-laid copy by the source's factors and mingap_; pending changes of this matrix are dropped.
    Matrix& operator=(const Matrix& source);
    // Applies both caches, then exchanges the contents.
    void ApiSwap(Matrix& other);
    // Copy with (ApiCopy) or without (ApiCopyR) the source's pending changes.
    void ApiCopy(Matrix& source);
    void ApiCopyR(const Matrix& source);
    // The given vectors (lengths may be null: taken from the starts), re-laid by this matrix's
    // room rule.
    void MakeCopyEq(bool colOrder, int sizeNum, int vecNum, long long nz, const double* values,
                    const int* positions, const long long* starts, const int* lengths);
    // The given vectors at their given starts, with the given factors.
    void MakeCopy(bool colOrder, int sizeNum, int vecNum, long long nz, const double* values,
                  const int* positions, const long long* starts, const int* lengths, double growthFactor,
                  double gapFactor);
    // A packed copy of packed vectors; both factors become 0.
    void MakeCopyNoGaps(bool colOrder, int sizeNum, int vecNum, const double* values, const int* positions,
                        const long long* starts);

    // ---- Appending a matrix below (matrix_appendbelow.cpp) ----
    // Both matrices need the same number of columns (code 33 before anything changes). The steps
    // leave the target's cache to the caller: apply it before, size it after.

    // Appends the other matrix's stored vectors as new rows; the other matrix keeps the matrix and
    // storage order it had, its vectors sorted by position.
    void ApiAddTransposeBelow(Matrix& other);
    void AddMatrixBelow(const Matrix& other);
    void AppendSize1(const Matrix& other);
    void AppendSize2(const Matrix& other);
    void AppendVec1(const Matrix& other, bool keepCache);
    void AppendVec2(const Matrix& other, bool keepCache);

    // ---- Maintenance (matrix_maintain.cpp, matrix_duplicates.cpp) ----

    // Packs the storage; tol >= 0 also drops every entry with magnitude <= tol.
    void ElimGaps(double tol);
    // Merges repeated positions of each vector into the first occurrence, then drops entries
    // below tol; returns the number removed.
    int ElimDup(double tol);
    // Groups of the listed stored vectors that coincide on the listed positions up to a factor:
    // group g is groupVec[groupBegin[g] .. groupBegin[g + 1] - 1], its first member the
    // representative (ratio 1); the representative's values are groupRatio times the member's.
    // groupVec and groupRatio need n slots, groupBegin n / 2 + 1. Sorts the vectors it compares.
    void FindDuplicateVec(int n, int* vecs, int m, int* positions, int& count, int* groupBegin, int* groupVec,
                          double* groupRatio);
    // Applies the cache and makes the storage column-wise first.
    void ApiFindDuplicateVec(int n, int* vecs, int m, int* positions, int& count, int* groupBegin,
                             int* groupVec, double* groupRatio);
    // Sorts the entries of every stored vector (which null) or of the n listed ones by position.
    void SortMatrix(int n, int* which);
    void SortMatrixI(int vec, std::vector<IdxValPair>& work);
    // Puts the entries of every stored vector in random order (the context's generator).
    void ShuffleMatrix();

    // ---- Printing (matrix_print.cpp) ----
    // Printing applies the cache and may leave the storage in the printed order; the log's stream
    // keeps scientific notation and left adjustment.

    void ApiPrintConsI(TvoStream stream, int i, Names* names, bool network);
    void ApiPrintCons(TvoStream stream, Names* names, bool network);
    void ApiPrintVarsI(TvoStream stream, int j, Names* names, bool network);
    void ApiPrintVars(TvoStream stream, Names* names, bool network);
    // The non-zero pattern by columns, then by rows; the data (may be null) give bound keys.
    void ApiPrintInfo(TvoStream stream, RowColData* conData, RowColData* varData, bool flag);

private:
    friend class MatrixPeer;

    typedef std::vector<int, MemStl<int>> IntWork;
    typedef std::vector<double, MemStl<double>> DoubleWork;
    typedef std::vector<int, MemStlZero<int>> MarkWork;

    // The pairing check of the Api operations.
    void CheckCache() const;
    // Slots a re-laid vector of s entries receives.
    long long RoomFor(long long s) const;
    // Entry arrays of the growth factor's room over begin_[vecnum_]; the given vectors are copied
    // to the starts begin_ holds (a copy step; size_ and begin_ already set).
    void CopyEntriesAtBegins(MemAlloc& alloc, const double* values, const int* positions,
                             const long long* starts);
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
    // The work marks sized to sizenum_ (inline in matrixutil.h: usually they are).
    void PrepareMarks();
    void ResizeMarks();
    // Appends every stored vector merged with its pending changes to the empty matrix merged.
    void AppendMerged(Matrix& merged);
    // AppendVec for k entries whose positions are known to lie in [0, sizenum_) (taken from a
    // stored vector of the same dimension): nothing is checked and sizenum_ stays.
    void AppendVecUnchecked(int k, const int* indices, const double* values, bool keepCache);
    // The append's body where the storage already has room for one more vector of k entries
    // (matrixutil.h).
    void AppendVecInRoom(int k, const int* indices, const double* values);
    // The same with the room AppendRoom(k) already at hand.
    void AppendVecInRoom(int k, const int* indices, const double* values, long long room);
    // The room an append of k entries leaves for its vector, gaps included, before the cut at
    // the capacity (matrixutil.h).
    long long AppendRoom(int k) const;
    class RoomMemo;
    // The several-vector copy with its index check; returns the number of rejected entries.
    int CopyVecsChecked(int n, const long long* starts, const int* indices, const double* values, int bound);
    // The cache follows count more vectors while they are appended; back on failure.
    void FollowNewVectors(int count);
    void UnfollowNewVectors() noexcept;

    // Replacing: input checks and the unchecked kernels.
    void CheckVecEntries(int k, const int* positions, const double* values);
    void CheckVecsEntries(int n, const int* which, const long long* starts, const int* positions,
                          const double* values, const int* counts);
    int ReplaceVecRaw(int vec, int k, const int* positions, const double* values, bool lastVec,
                      bool keepZero);
    void SetVecRaw(int vec, int k, const int* positions, const double* values);
    void BoundCache();
    void SetVecsApi(int n, const int* which, const long long* starts, const int* positions,
                    const double* values, const int* counts);
    // Deleting: the room behind the last vector, and the release of every vector.
    void SetEndMarker();
    void ReleaseAllVecs();
    // Duplicate search: compares two listed vectors sorted by position on the marked positions.
    bool SameUpToFactor(int a, int b, const int* posMark, double& ratio) const;
    // Printing: the header line of one row or column, and the lines of its entries.
    void PrintVecHeader(TvoStream stream, int item, Names* names, bool network, bool rows);
    void PrintVecEntries(TvoStream stream, int v, bool network, bool rows);
    // The summary's tables by vector length, and its pass over one orientation.
    struct PatternTables;
    void PrintInfoPass(TvoStream stream, bool columns, RowColData* data, PatternTables& tables);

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
