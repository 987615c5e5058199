// Read access to the stored columns of the column-wise constraint matrix, for the factorization
// set-up: the number of columns and, per column, its row indices and values in storage order.
#ifndef TVO_SIMPLEX_LU_LUMATRIXCOLS_H
#define TVO_SIMPLEX_LU_LUMATRIXCOLS_H

#include "smartptr/smartptr.h"

namespace tvo {

class Matrix;
class Tools;

class LuMatrixColumns {
  public:
    LuMatrixColumns(Tools* tools, const Matrix& a);
    LuMatrixColumns(const LuMatrixColumns&) = delete;
    LuMatrixColumns& operator=(const LuMatrixColumns&) = delete;

    int NumCols() const { return ncols_; }
    int NumRows() const { return nrows_; }
    // The entries of column c; the arrays stay valid until the next call.
    int Column(int c, const int*& rows, const double*& vals);

  private:
    Matrix& a_;
    int ncols_;
    int nrows_;
    SmartPtr<int> rows_;
    SmartPtr<double> vals_;
};

}  // namespace tvo

#endif  // TVO_SIMPLEX_LU_LUMATRIXCOLS_H
