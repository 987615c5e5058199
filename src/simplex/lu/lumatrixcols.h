// Read access to the stored columns of the column-wise constraint matrix, for the factorization
// set-up and the update: the number of columns and, per column, its row indices and values in
// storage order.
#ifndef TVO_SIMPLEX_LU_LUMATRIXCOLS_H
#define TVO_SIMPLEX_LU_LUMATRIXCOLS_H

#include "simplex/storedvectors.h"
#include "smartptr/smartptr.h"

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
    // The non-zero entries of column c; the arrays stay valid until the next call.
    int Column(int c, const int*& rows, const double*& vals);
    // Stored entries of column c.
    static int ColumnNz(const Matrix& a, int c);

    // Cache hints for column c (StoredVectors'); only c in [0, NumCols()).
    [[gnu::always_inline]] void PrefetchHead(int c) const { stored_.PrefetchHead(c); }
    [[gnu::always_inline]] void PrefetchEntries(int c) const { stored_.PrefetchEntries(c); }

private:
    const Matrix& a_;
    int ncols_;
    int nrows_;
    StoredVectors stored_;
    SmartPtr<int> rows_;
    SmartPtr<double> vals_;
};

}  // namespace tvo

#endif  // TVO_SIMPLEX_LU_LUMATRIXCOLS_H
