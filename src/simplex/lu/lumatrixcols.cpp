#include "simplex/lu/lumatrixcols.h"

#include "matrix/matrix.h"

namespace tvo {

// The matrix offers its stored vectors through copies only, so a column is read into buffers
// grown to the column's stored length (which repeated positions can make exceed the row count).
LuMatrixColumns::LuMatrixColumns(Tools* tools, const Matrix& a)
    : a_(const_cast<Matrix&>(a)),
      ncols_(a.GetVars()),
      nrows_(a.GetCons()),
      rows_(tools, MemStatLuFactor),
      vals_(tools, MemStatLuFactor) {}

int LuMatrixColumns::Column(int c, const int*& rows, const double*& vals) {
    TVO_TRY {
        const unsigned long need = static_cast<unsigned long>(a_.ApiGetVarNz(c));
        if (need > rows_.count_) {
            rows_.AllocPtr(need, __FILE__, __LINE__);
            vals_.AllocPtr(need, __FILE__, __LINE__);
        }
        int nz = 0;
        a_.AcolGetVarI(c, nz, rows_.GetPtr(), vals_.GetPtr());
        rows = rows_.GetPtr();
        vals = vals_.GetPtr();
        return nz;
    }
    TVO_CATCH
}

}  // namespace tvo
