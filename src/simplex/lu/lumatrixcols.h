// Read access to the stored columns of the column-wise constraint matrix, for the factorization
// set-up and the update: the number of columns and, per column, its row indices and values in
// storage order.
#ifndef TVO_SIMPLEX_LU_LUMATRIXCOLS_H
#define TVO_SIMPLEX_LU_LUMATRIXCOLS_H

#include "simplex/storedvectors.h"
#include "smartptr/smartptr.h"
#include "tools/exc.h"

namespace tvo {

class Matrix;
class Tools;

class LuMatrixColumns {
public:
    // Pending changes are applied and a row-wise matrix is made column-wise first (the factor
    // reads the stored columns directly).
    LuMatrixColumns(Tools* tools, const Matrix& a);
    LuMatrixColumns(const LuMatrixColumns&) = delete;
    LuMatrixColumns& operator=(const LuMatrixColumns&) = delete;

    int NumCols() const { return ncols_; }
    int NumRows() const { return nrows_; }
    // Stored vectors: Stored takes c below this.
    int NumStored() const { return nvec_; }
    // The non-zero entries of column c; the arrays stay valid until the next call. direct (may
    // be null) tells whether they are the matrix's own arrays: then Stored gives them again.
    // Inline: the set-up asks for every structural basis column, and most hold no stored zero.
    int Column(int c, const int*& rows, const double*& vals, bool* direct = nullptr) {
        if (c < 0 || c >= nvec_) TVO_THROW(TvoRetPosBug);
        const int n = stored_.Size(c);
        rows = stored_.Idx(c);
        vals = stored_.Val(c);
        for (int e = 0; e < n; ++e)
            if (vals[e] == 0.0) return NonZerosOf(n, rows, vals, direct);
        if (direct != nullptr) *direct = true;
        return n;
    }
    // Column c exactly as stored, without checks: for a column Column found direct.
    int Stored(int c, const int*& rows, const double*& vals) const {
        rows = stored_.Idx(c);
        vals = stored_.Val(c);
        return stored_.Size(c);
    }
    // Stored entries of column c.
    static int ColumnNz(const Matrix& a, int c);

    // Cache hints for column c (StoredVectors'); only c in [0, NumCols()).
    [[gnu::always_inline]] void PrefetchHead(int c) const { stored_.PrefetchHead(c); }
    [[gnu::always_inline]] void PrefetchEntries(int c) const { stored_.PrefetchEntries(c); }

private:
    // Column (n stored entries in rows and vals, some zero) copied without its zeros.
    int NonZerosOf(int n, const int*& rows, const double*& vals, bool* direct);

    int nvec_;  // stored vectors; first, as its initializer makes the storage column-wise
    int ncols_;
    int nrows_;
    StoredVectors stored_;
    SmartPtr<int> rows_;
    SmartPtr<double> vals_;
};

}  // namespace tvo

#endif  // TVO_SIMPLEX_LU_LUMATRIXCOLS_H
