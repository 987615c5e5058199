// The upper triangular factor U of a basis factorization, held twice: by rows with values and by
// columns (a pattern while the factorization runs, with values afterwards).
//
// Each copy is a UMatrix: m sparse vectors packed into one index array and one value array. A
// vector owns a contiguous slot (its entries followed by spare room); the vectors are kept in a
// list in storage order so that a vector that outgrows its slot can grow in place at the end of
// the pool or move behind all others, handing its old slot to its predecessor.
#ifndef TVO_SIMPLEX_LU_UMATRIX_H
#define TVO_SIMPLEX_LU_UMATRIX_H

#include <boost/intrusive/list.hpp>

#include "matrix/listhook.h"

namespace tvo {

class Tools;

typedef TvoListHook<int> UOrderHook;
typedef boost::intrusive::list<UOrderHook, boost::intrusive::constant_time_size<true>> UOrderList;

template <class LuReal>
class UMatrix {
public:
    explicit UMatrix(Tools* tools);
    ~UMatrix();
    UMatrix(const UMatrix&) = delete;
    UMatrix& operator=(const UMatrix&) = delete;

    // Frees the storage; with final false the per-vector arrays keep one entry each.
    void Clear(bool final);
    // Empties the pool, keeping arrays and capacities: no vector placed, every count 0.
    void Reset();
    // Re-dimensions for m vectors (nothing happens when m is the present dimension).
    void SetDim(int m);
    // Makes idx_ (and with withvals val_) hold n entries when n exceeds maxnz_.
    void EnsureMem(long long n, bool withvals);
    // Sets val_ to exactly n entries, keeping what fits.
    void EnsureMemVals(long long n);

    // Gives vector j a room of exactly need entries (need must exceed its room): the last vector
    // in storage order grows in place, any other moves behind all others. Compacts and enlarges
    // the pool when its free end is too short. Arrays and starts may change: callers re-read them.
    void FindRoom(int j, int need, bool vals);
    // FindRoom keeping values.
    void UpdateFindRoom(int j, int need);
    // Packs every vector from position 0 in storage order, cutting each room to its size.
    void ElimGaps(bool vals);

    // The vector a storage-order node stands for.
    static int HookIndex(const UOrderHook& h) { return h.value_; }
    // Node j carries j again.
    void SetHookIndices();

    // The factor's algorithms read and write the members directly.
    Tools* tools_;
    int dim_;            // m; -1 until the constructor's SetDim
    long long used_;     // end of the reserved part; [used_, maxnz_) is free
    long long maxnz_;    // capacity of idx_
    long long nz_;       // non-zeros of U including the diagonal (set by the factorization)
    long long maxval_;   // capacity of val_
    int* idx_;           // index of each entry
    LuReal* val_;        // value of each entry
    long long* begin_;   // m + 1: first position of each vector
    int* size_;          // m + 1: entries of each vector
    int* room_;          // m + 1: reserved positions; room_[m] is the gap in front of the first vector
    UOrderList order_;   // the placed vectors in storage order
    UOrderHook* hooks_;  // m nodes; node j carries j
    LuReal growth_;      // threshold factor of the room finding, at least 1
};

// U by columns (col_) and by rows (row_). Vectors are numbered by row and by basis position; the
// diagonal is kept by the factor, not here.
template <class LuReal>
class U {
public:
    explicit U(Tools* tools);
    ~U();
    U(const U&) = delete;
    U& operator=(const U&) = delete;

    void SetDim(int m);
    void Clear();

    Tools* tools_;
    int dim_;
    UMatrix<LuReal> col_;
    UMatrix<LuReal> row_;
};

}  // namespace tvo

#endif  // TVO_SIMPLEX_LU_UMATRIX_H
