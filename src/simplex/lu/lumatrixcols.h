// Read access to the stored columns of the column-wise constraint matrix, for the factorization
// set-up and the update: the number of columns and, per column, its row indices and values in
// storage order.
#ifndef TVO_SIMPLEX_LU_LUMATRIXCOLS_H
#define TVO_SIMPLEX_LU_LUMATRIXCOLS_H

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

    // Hints for a walk over columns in an order of its own, whose columns the cache rarely holds:
    // the length and start of column c, and (its start read, so some columns after the first
    // hint) its entries. Only c in [0, NumCols()). Inlined early: g++ takes a function whose only
    // effect is a prefetch for a pure one and drops its calls.
    [[gnu::always_inline]] void PrefetchHead(int c) const {
        __builtin_prefetch(lens_ + c);
        __builtin_prefetch(starts_ + c);
    }
    [[gnu::always_inline]] void PrefetchEntries(int c) const {
        const long long b = starts_[c];
        __builtin_prefetch(idx_ + b);
        __builtin_prefetch(val_ + b);
    }

private:
    const Matrix& a_;
    int ncols_;
    int nrows_;
    const long long* starts_;
    const int* lens_;
    const int* idx_;
    const double* val_;
    SmartPtr<int> rows_;
    SmartPtr<double> vals_;
};

}  // namespace tvo

#endif  // TVO_SIMPLEX_LU_LUMATRIXCOLS_H
