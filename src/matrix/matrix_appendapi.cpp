// Appending columns and rows whatever the storage order, keeping the cache paired with the stored
// vectors. The forms with entries switch the storage to the kind they append.
#include "matrix/matrix.h"
#include "matrix/matrixutil.h"
#include "tools/exc.h"

namespace tvo {

namespace {

void CheckCount(int n) {
    if (n < 0) TVO_THROW(TvoRetPosBug);
}

}  // namespace

// The cache follows the new vectors while they are appended. When the append is refused or fails,
// it goes back to the vectors that exist, so the pairing survives.
void Matrix::FollowNewVectors(int count) {
    TVO_TRY {
        cache_.SetSize(MatrixCheckedInt(static_cast<long long>(vecnum_) + count));
    }
    TVO_CATCH
}

void Matrix::UnfollowNewVectors() noexcept {
    try {
        cache_.SetSize(vecnum_);
    } catch (...) {
        // Dropping the followed vectors again allocates nothing and cannot fail.
    }
}

void Matrix::ApiAppendVar(int k, const int* indices, const double* values) {
    TVO_TRY {
        CheckCache();
        CheckCount(k);
        if (!colorder_) {
            ApiApplyCache();
            ApiTranspose();
        }
        FollowNewVectors(1);
        try {
            AcolAppendVar(k, indices, values);
        } catch (...) {
            UnfollowNewVectors();
            throw;
        }
        CheckCache();
    }
    TVO_CATCH
}

void Matrix::ApiAppendVarsOneByOne(int n, const int* lengths, const int* indices, const double* values) {
    TVO_TRY {
        // A row-wise matrix is transposed by the first append; only stored columns can be sized.
        if (colorder_) {
            ReserveAppends(n, lengths);
            cache_.ReserveFollow(MatrixCheckedInt(static_cast<long long>(vecnum_) + n));
        }
        long long start = 0;
        for (int v = 0; v < n; ++v) {
            ApiAppendVar(lengths[v], indices + start, values + start);
            start += lengths[v];
        }
    }
    TVO_CATCH
}

void Matrix::ApiAppendVars(int n, const long long* starts, const int* indices, const double* values) {
    TVO_TRY {
        CheckCache();
        CheckCount(n);
        if (!colorder_) {
            ApiApplyCache();
            ApiTranspose();
        }
        FollowNewVectors(n);
        try {
            AcolAppendVars(n, starts, indices, values);
        } catch (...) {
            UnfollowNewVectors();
            throw;
        }
        CheckCache();
    }
    TVO_CATCH
}

void Matrix::ApiAppendCon(int k, const int* indices, const double* values) {
    TVO_TRY {
        CheckCache();
        CheckCount(k);
        ApiApplyCache();
        if (colorder_) ApiTranspose();
        FollowNewVectors(1);
        try {
            AppendVec(k, indices, values, true);
        } catch (...) {
            UnfollowNewVectors();
            throw;
        }
        CheckCache();
    }
    TVO_CATCH
}

void Matrix::ApiAppendCons(int n, const long long* starts, const int* indices, const double* values) {
    TVO_TRY {
        CheckCache();
        CheckCount(n);
        if (colorder_) {
            ApiApplyCache();
            ApiTranspose();
        }
        FollowNewVectors(n);
        try {
            AcolAppendVars(n, starts, indices, values);
        } catch (...) {
            UnfollowNewVectors();
            throw;
        }
        CheckCache();
    }
    TVO_CATCH
}

void Matrix::ApiAppendEmptyVars(int n) {
    TVO_TRY {
        CheckCache();
        CheckCount(n);
        if (!colorder_) {
            ApiApplyCache();
            SetDim(vecnum_, MatrixCheckedInt(static_cast<long long>(sizenum_) + n), true);
        } else {
            AcolAppendEmptyVars(n, true);
        }
        cache_.SetSize(vecnum_);
        CheckCache();
    }
    TVO_CATCH
}

void Matrix::ApiAppendEmptyCons(int n) {
    TVO_TRY {
        CheckCache();
        CheckCount(n);
        if (!colorder_) {
            SetDim(MatrixCheckedInt(static_cast<long long>(vecnum_) + n), sizenum_, true);
        } else {
            AcolAppendEmptyCons(n, true);
        }
        cache_.SetSize(vecnum_);
        CheckCache();
    }
    TVO_CATCH
}

}  // namespace tvo
