// Appending stored vectors, whatever they stand for.
//
// The input is validated before anything changes: a negative count, a start array that does not
// begin at 0 or decreases, a vector longer than an int, or a negative index would corrupt the
// storage later, so they are refused with code 33.
#include <algorithm>
#include <climits>
#include <cstring>

#include "matrix/matrix.h"
#include "matrix/matrixutil.h"
#include "memmanager/memman.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// Largest index of the k indices (-1 for none); every index must lie in [0, INT_MAX).
int CheckIndices(long long k, const int* indices) {
    const int largest = LargestValidIndex(k, indices);
    if (largest == kBadIndex) TVO_THROW(TvoRetPosBug);
    return largest;
}

// Validates n vectors in compressed form appended behind vecnum stored ones; returns the largest
// index (-1 for none).
int CheckVecsInput(int vecnum, int n, const long long* starts, const int* indices, const double* values) {
    if (n < 0 || static_cast<long long>(vecnum) + n > INT_MAX) TVO_THROW(TvoRetPosBug);
    if (starts == nullptr) {
        if (n > 0) TVO_THROW(TvoRetPosBug);
        return -1;
    }
    if (starts[0] != 0) TVO_THROW(TvoRetPosBug);
    for (int i = 0; i < n; ++i) {
        const long long len = starts[i + 1] - starts[i];
        if (len < 0 || len > INT_MAX) TVO_THROW(TvoRetPosBug);
    }
    const long long total = starts[n];
    if (total > 0 && (indices == nullptr || values == nullptr)) TVO_THROW(TvoRetPosBug);
    return CheckIndices(total, indices);
}

}  // namespace

void Matrix::AcolAppendVar(int k, const int* indices, const double* values) {
    TVO_TRY {
        AppendVec(k, indices, values, true);
    }
    TVO_CATCH
}

void Matrix::AcolAppendVars(int n, const long long* starts, const int* indices, const double* values) {
    TVO_TRY {
        if (AppendVec(n, starts, indices, values, true, -1) > 0) TVO_THROW(TvoRetPosBug);
    }
    TVO_CATCH
}

void Matrix::AcolAppendEmptyVars(int n, bool keepCache) {
    TVO_TRY {
        SetDim(sizenum_, MatrixCheckedInt(static_cast<long long>(vecnum_) + n), keepCache);
    }
    TVO_CATCH
}

void Matrix::AcolAppendEmptyCons(int n, bool keepCache) {
    TVO_TRY {
        SetDim(MatrixCheckedInt(static_cast<long long>(sizenum_) + n), vecnum_, keepCache);
    }
    TVO_CATCH
}

int Matrix::AppendVec(int n, const long long* starts, const int* indices, const double* values,
                      bool keepCache, int bound) {
    TVO_TRY {
        const int largest = CheckVecsInput(vecnum_, n, starts, indices, values);
        if (n == 0) return 0;
        const long long total = starts[n];
        const long long first = vecnum_ > 0 ? begin_[vecnum_] : 0;

        if (static_cast<long long>(vecnum_) + n > maxvecnum_ || first + total > maxnz_) {
            CountedArray<int> lengths(tools_.GetMem()->GetMemAlloc(), stat_, static_cast<unsigned long>(n),
                                      __FILE__, __LINE__);
            for (int i = 0; i < n; ++i) lengths.Get()[i] = static_cast<int>(starts[i + 1] - starts[i]);
            ResizeVecsIntern(n, lengths.Get(), keepCache);
        } else {
            // Back to back from the end of the used region; the spare capacity stays at the end.
            for (int i = 0; i < n; ++i) {
                const int len = static_cast<int>(starts[i + 1] - starts[i]);
                begin_[vecnum_ + i + 1] = begin_[vecnum_ + i] + len;
                size_[vecnum_ + i] = len;
            }
        }

        int rejected = 0;
        if (bound > 0) {
            rejected = CopyVecsChecked(n, starts, indices, values, bound);
        } else if (gapfactor_ == 0.0) {
            // Packed either way: one block per array.
            if (total > 0) {
                std::memcpy(idx_ + begin_[vecnum_], indices, sizeof(int) * static_cast<std::size_t>(total));
                std::memcpy(val_ + begin_[vecnum_], values, sizeof(double) * static_cast<std::size_t>(total));
            }
        } else {
            for (int i = 0; i < n; ++i) {
                const int len = size_[vecnum_ + i];
                if (len == 0) continue;
                std::memcpy(VecIdx(vecnum_ + i), indices + starts[i],
                            sizeof(int) * static_cast<std::size_t>(len));
                std::memcpy(VecVal(vecnum_ + i), values + starts[i],
                            sizeof(double) * static_cast<std::size_t>(len));
            }
        }

        // Every stored position stays below sizenum_, checked copy included.
        sizenum_ = std::max(sizenum_, largest + 1);
        vecnum_ += n;
        nz_ += total;
        return rejected;
    }
    TVO_CATCH
}

int Matrix::CopyVecsChecked(int n, const long long* starts, const int* indices, const double* values,
                            int bound) {
    TVO_TRY {
        CountedArray<char> marks(tools_.GetMem()->GetMemAlloc(), stat_, static_cast<unsigned long>(bound),
                                 __FILE__, __LINE__);
        char* mark = marks.Get();
        std::memset(mark, 0, static_cast<std::size_t>(bound));
        int rejected = 0;
        for (int i = 0; i < n; ++i) {
            long long slot = begin_[vecnum_ + i];
            for (long long t = starts[i]; t < starts[i + 1]; ++t, ++slot) {
                const int p = indices[t];
                idx_[slot] = p;
                val_[slot] = values[t];
                if (p < 0 || p >= bound || mark[p] != 0)
                    ++rejected;
                else
                    mark[p] = 1;
            }
            // Only a repetition within one vector counts.
            for (long long t = starts[i]; t < starts[i + 1]; ++t) {
                const int p = indices[t];
                if (p >= 0 && p < bound) mark[p] = 0;
            }
        }
        return rejected;
    }
    TVO_CATCH
}

void Matrix::AppendVec(int k, const int* indices, const double* values, bool keepCache) {
    TVO_TRY {
        if (k < 0 || vecnum_ == INT_MAX) TVO_THROW(TvoRetPosBug);
        if (k > 0 && (indices == nullptr || values == nullptr)) TVO_THROW(TvoRetPosBug);
        const int largest = CheckIndices(k, indices);
        AppendVecUnchecked(k, indices, values, keepCache);
        if (k > 0) sizenum_ = std::max(sizenum_, largest + 1);
    }
    TVO_CATCH
}

void Matrix::AppendVecUnchecked(int k, const int* indices, const double* values, bool keepCache) {
    TVO_TRY {
        const long long first = vecnum_ > 0 ? begin_[vecnum_] : 0;
        if (vecnum_ == maxvecnum_ || k > maxnz_ - first) ResizeVecsIntern(1, &k, keepCache);

        AppendVecInRoom(k, indices, values);
    }
    TVO_CATCH
}

void Matrix::ReserveAppends(int n, const int* sizes) {
    TVO_TRY {
        if (n <= 0 || vecnum_ != 0 || (gapfactor_ == 0.0 && mingap_ != 0)) return;
        // The appends of AppendVec replayed on the capacities alone: a re-layout (ResizeVecsIntern)
        // puts the vectors at the prefix sums of RoomFor, an append behind the last one.
        int maxVecs = maxvecnum_;
        long long maxNz = maxnz_;
        long long end = 0;
        long long relaid = 0;
        RoomMemo rooms(*this);
        for (int v = 0; v < n; ++v) {
            const int k = sizes[v];
            long long start = end;
            // RoomFor(k) as well: with no gap factor here mingap_ is 0 and the room is k.
            const long long roomFor = rooms(k);
            if (v == maxVecs || k > maxNz - end) {
                maxVecs =
                    std::max(maxVecs, MatrixCeilToInt(static_cast<double>(v + 1) * (1.0 + growthfactor_)));
                const long long laid = relaid + roomFor;
                maxNz = std::max(maxNz, MatrixCeilToLong(static_cast<double>(laid) * (1.0 + growthfactor_)));
                start = relaid;
            }
            end = std::min(start + roomFor, maxNz);
            relaid += roomFor;
        }
        SetCapacity(maxVecs, maxNz);
    }
    TVO_CATCH
}

}  // namespace tvo
