// The lower triangular factor L of a basis factorization: one sequence of etas (sparse vectors,
// each with a pivot row) in the order of their making. The factorization's column etas come
// first, the update etas follow. After a factorization a row-wise copy of the factorization's
// etas serves the backward solves.
#ifndef TVO_SIMPLEX_LU_LMATRIX_H
#define TVO_SIMPLEX_LU_LMATRIX_H

namespace tvo {

class Tools;

template <class LuReal>
class L {
public:
    explicit L(Tools* tools);
    ~L();
    L(const L&) = delete;
    L& operator=(const L&) = delete;

    // Re-dimensions for m rows with room for at least maxvec etas (0: the default m + 1000);
    // nothing happens when m is the present dimension and maxvec is 0. At the present dimension
    // with that room already there the factor is only emptied: its storage stays for the next one.
    void SetDim(int m, int maxvec);
    // Frees the storage; with final false begin_ and rowbegin_ keep one entry holding 0.
    void Clear(bool final);
    // Grows idx_ and val_ to hold n entries, with 30 % of the old capacity on top.
    void AllocMem(long long n);
    // Grows idx_ and val_ to exactly n entries when they hold fewer, contents kept: a copy takes
    // its source's room without the growth margin, which two factors copied back and forth would
    // otherwise compound.
    void Reserve(long long n);
    // Opens eta number numfact_ + numupd_ with len entries and pivot row piv; returns the
    // position of its first entry, where the caller writes the row numbers and multipliers.
    long long SetUpVec(int len, int piv, bool fromfactor);
    // Builds the row-wise copy of the factorization's etas and the position bounds from the row
    // permutation (position -> row) and its inverse.
    void SetUpRow(const int* perm, const int* inv);
    // The row-wise copy, position bounds and permutation copies of a factor of the same
    // dimension whose copy SetUpRow built from the factorization etas this one holds already:
    // what SetUpRow would build here, without the build.
    void CopyRowsOf(const L& other);
    // Room for t entries of the row-wise copy (the old entries are not kept).
    void ReserveRowStore(long long t);
    // Brings the index of the update etas by row up to date with the etas made since its last
    // call. False when it cannot stand in for a pass over every update eta: a multiplier that is
    // not finite (times a zero it is not zero) or more update entries than an int counts.
    bool IndexUpdates();
    // Empties the index of the update etas (a new factorization or a new dimension).
    void ResetUpdateIndex();

    // The factor's algorithms read and write the members directly.
    Tools* tools_;
    int dim_;              // m; -1 until the constructor's SetDim
    long long maxvec_;     // eta capacity: begin_ has maxvec_ + 1 entries, piv_ maxvec_
    long long maxnz_;      // capacity of idx_ and val_
    long long nz_;         // entries of L
    long long factnz_;     // nz_ right after the last factorization
    long long* begin_;     // eta k occupies [begin_[k], begin_[k + 1])
    int* idx_;             // row of each entry
    LuReal* val_;          // multiplier of each entry
    int numfact_;          // etas of the factorization
    int numupd_;           // etas of updates, after those of the factorization
    int firstpos_;         // smallest position of a factorization eta's pivot row; m when none
    int* piv_;             // pivot row of each eta
    int* vecof_;           // m: the factorization eta of each pivot row, -1 for none
    int rowfirstpos_;      // smallest position of a row with entries in the row-wise copy; m when none
    long long* rowbegin_;  // m + 1: row r of the copy occupies [rowbegin_[r], rowbegin_[r + 1])
    long long rowmaxnz_;   // capacity of rowidx_ and rowval_, kept across factorizations
    int* rowidx_;          // row-wise copy: pivot row of the eta each entry comes from
    LuReal* rowval_;       // row-wise copy: value of each entry
    int* perm_;            // m: copy of the row permutation, position -> row
    int* inv_;             // m: its inverse, row -> position
    int numlrows_;         // rows with entries in the row-wise copy
    int minlrowstep_;      // smallest position of such a row; m when none
    int maxlrowstep_;      // largest position of such a row; -1 when none

    // Index of the update etas by row: the update entries of row r as a chain from updhead_[r]
    // through updnext_, newest eta first (positions relative to the first update entry, -1 ends).
    // It lets a forward solve visit only the etas that meet a non-zero, in their order.
    int* updhead_;                 // m, valid once an eta is indexed
    int* updnext_;                 // per update entry: next entry of the same row
    int* updeta_;                  // per update entry: its eta, counted from the first update
    long long updcap_;             // capacity of updnext_ and updeta_
    unsigned long long* updbits_;  // one bit per update eta, all zero between solves
    long long updbitwords_;        // capacity of updbits_
    int updindexed_;               // update etas in the index
    bool updexact_;                // false once an eta made the index unusable until the reset
};

}  // namespace tvo

#endif  // TVO_SIMPLEX_LU_LMATRIX_H
