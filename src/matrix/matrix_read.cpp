// Reading whole columns and rows. A read in the storage order merges the pending changes of the
// vectors read only; a read in the other order transposes the whole storage first.
#include "matrix/matrix.h"
#include "matrix/matrixutil.h"
#include "tools/exc.h"

namespace tvo {

// Reading also tidies the storage: a pending change of a stored position is merged into it, while
// a change of a new position only reaches the output and stays pending. So size_[vec] can shrink
// but begin_ stays. With 5 stored entries, one of them 0, nz_ drops by 1.
void Matrix::AcolGetVarI(const int& vec, int& nz, int* idx, double* val) {
    TVO_TRY {
        if (vec < 0 || vec >= vecnum_) TVO_THROW(TvoRetPosBug);
        PrepareMarks();
        const int before = size_[vec];
        cache_.CalcVecI(vec, worklist_.empty() ? nullptr : worklist_.data(),
                        workmark_.empty() ? nullptr : workmark_.data(), size_[vec], VecIdx(vec), VecVal(vec),
                        nz, idx, val);
        // Stored zeros and removals leave the storage: nz_ follows the vector's new length.
        nz_ += size_[vec] - before;
    }
    TVO_CATCH
}

// The result is read through outIdx and outVal, never through idx and val, which are filled only
// when the vector has pending changes. Otherwise the pointers lead into the storage itself and
// hold only until that storage is next changed or regrouped.
void Matrix::AcolViewVarIAny(int vec, int& nz, int* idx, double* val, const int*& outIdx,
                             const double*& outVal) {
    TVO_TRY {
        if (vec < 0 || vec >= vecnum_) TVO_THROW(TvoRetPosBug);
        if (cache_.HasVecPending(vec)) {
            AcolGetVarI(vec, nz, idx, val);
            outIdx = idx;
            outVal = val;
            return;
        }
        // As the copying read: the marks are sized even though nothing looks them up.
        PrepareMarks();
        const int before = size_[vec];
        MatrixCache::DropStoredZeros(size_[vec], VecIdx(vec), VecVal(vec));
        nz_ += size_[vec] - before;
        nz = size_[vec];
        outIdx = VecIdx(vec);
        outVal = VecVal(vec);
    }
    TVO_CATCH
}

// begin needs n + 1 entries. Vectors of lengths 3, 0 and 2 give begin = 0, 3, 3, 5, so vector k
// lies in [begin[k], begin[k + 1]).
void Matrix::AcolGetVarsIdx(int n, const int* which, long long* begin, int* idx, double* val) {
    TVO_TRY {
        long long offset = 0;
        for (int k = 0; k < n; ++k) {
            int m = 0;
            AcolGetVarI(which[k], m, idx + offset, val + offset);
            begin[k] = offset;
            offset += m;
        }
        begin[n] = offset;
    }
    TVO_CATCH
}

// The storage stays in column order afterwards, so alternating column and row reads regroup all
// entries each time.
void Matrix::ApiGetVarI(const int& j, int& nz, int* idx, double* val) {
    TVO_TRY {
        CheckCache();
        if (!colorder_) ApiTranspose();
        AcolGetVarI(j, nz, idx, val);
        CheckCache();
    }
    TVO_CATCH
}

void Matrix::ApiGetConI(const int& i, int& nz, int* idx, double* val) {
    TVO_TRY {
        CheckCache();
        if (colorder_) ApiTranspose();
        AcolGetVarI(i, nz, idx, val);
        CheckCache();
    }
    TVO_CATCH
}

void Matrix::ApiGetVarsIdx(int n, const int* which, long long* begin, int* idx, double* val) {
    TVO_TRY {
        CheckCache();
        if (!colorder_) ApiTranspose();
        AcolGetVarsIdx(n, which, begin, idx, val);
        CheckCache();
    }
    TVO_CATCH
}

void Matrix::ApiGetConsIdx(int n, const int* which, long long* begin, int* idx, double* val) {
    TVO_TRY {
        CheckCache();
        if (colorder_) ApiTranspose();
        AcolGetVarsIdx(n, which, begin, idx, val);
        CheckCache();
    }
    TVO_CATCH
}

// Pending changes are applied first because size_ counts stored entries only. The index is checked
// after the transposition, when vecnum_ is the number of columns.
int Matrix::ApiGetVarNz(int j) {
    TVO_TRY {
        ApiApplyCache();
        if (!colorder_) ApiTranspose();
        if (j < 0 || j >= vecnum_) TVO_THROW(TvoRetPosBug);
        return size_[j];
    }
    TVO_CATCH
}

int Matrix::ApiGetConNz(int i) {
    TVO_TRY {
        CheckCache();
        ApiApplyCache();
        if (colorder_) ApiTranspose();
        CheckCache();
        if (i < 0 || i >= vecnum_) TVO_THROW(TvoRetPosBug);
        return size_[i];
    }
    TVO_CATCH
}

}  // namespace tvo
