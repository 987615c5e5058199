#include "simplex/lu/lumatrixcols.h"

#include "matrix/matrix.h"

namespace tvo {

namespace {

// The factor is handed a const matrix, but its owner may have left changes pending or the storage
// row-wise; bringing it into the stored column form changes the storage, not the matrix.
const Matrix& ColumnWise(const Matrix& a) {
    if (a.GetCacheNz() > 0 || !a.IsColOrder()) const_cast<Matrix&>(a).ApiSetColumnOrder();
    return a;
}

}  // namespace

LuMatrixColumns::LuMatrixColumns(Tools* tools, const Matrix& a)
    : nvec_(ColumnWise(a).GetVecNum()),
      ncols_(a.GetVars()),
      nrows_(a.GetCons()),
      stored_(ReadStoredVectors(a)),
      rows_(tools, MemStatLuFactor),
      vals_(tools, MemStatLuFactor) {}

int LuMatrixColumns::NonZerosOf(int n, const int*& rows, const double*& vals, bool* direct) {
    TVO_TRY {
        if (direct != nullptr) *direct = false;
        int zeros = 0;
        for (int e = 0; e < n; ++e)
            if (vals[e] == 0.0) ++zeros;
        // Stored zeros are no entries: the others are copied in storage order.
        const unsigned long need = static_cast<unsigned long>(n - zeros);
        if (need > rows_.count_) {
            rows_.AllocPtr(need, __FILE__, __LINE__);
            vals_.AllocPtr(need, __FILE__, __LINE__);
        }
        int k = 0;
        for (int e = 0; e < n; ++e) {
            if (vals[e] == 0.0) continue;
            rows_.GetPtr()[k] = rows[e];
            vals_.GetPtr()[k] = vals[e];
            ++k;
        }
        rows = rows_.GetPtr();
        vals = vals_.GetPtr();
        return k;
    }
    TVO_CATCH
}

int LuMatrixColumns::ColumnNz(const Matrix& a, int c) {
    TVO_TRY {
        const Matrix& w = ColumnWise(a);
        if (c < 0 || c >= w.GetVecNum()) TVO_THROW(TvoRetPosBug);
        return w.GetVecLen(c);
    }
    TVO_CATCH
}

}  // namespace tvo
