// Appending columns and rows whatever the storage order, keeping the cache paired with the stored
// vectors. The forms with entries switch the storage to the kind they append.
#include <algorithm>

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
        RoomMemo rooms(*this);
        for (int v = 0; v < n; ++v) {
            const int k = lengths[v];
            const int* idx = indices + start;
            const double* val = values + start;
            start += k;
            // ApiAppendVar's steps where the vector fits the room and its input is sound; any
            // other vector takes ApiAppendVar itself, which refuses it or makes the room.
            const long long first = vecnum_ > 0 ? begin_[vecnum_] : 0;
            const bool fits = colorder_ && k >= 0 && cache_.GetVecNum() == vecnum_ && vecnum_ < maxvecnum_ &&
                              k <= maxnz_ - first && (k == 0 || (idx != nullptr && val != nullptr));
            const int largest = fits ? LargestValidIndex(k, idx) : kBadIndex;
            if (largest == kBadIndex) {
                ApiAppendVar(k, idx, val);
                continue;
            }
            FollowNewVectors(1);
            AppendVecInRoom(k, idx, val, rooms(k));
            if (k > 0) sizenum_ = std::max(sizenum_, largest + 1);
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
