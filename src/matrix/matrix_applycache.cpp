// The matrix's side of its change cache: merging every pending change in one rebuild, sweeping,
// releasing and re-sizing the cache, and the sizing operations that apply it first.
#include <algorithm>
#include <cstddef>

#include "matrix/matrix.h"
#include "matrix/matrixutil.h"
#include "memmanager/memman.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

void Matrix::ResizeMarks() {
    TVO_TRY {
        worklist_.resize(static_cast<std::size_t>(sizenum_));
        workmark_.resize(static_cast<std::size_t>(sizenum_));
    }
    TVO_CATCH
}

void Matrix::PrepareWork(long long need) {
    TVO_TRY {
        PrepareMarks();
        // A stored vector may repeat a position, so one merged vector can pass sizenum_ entries.
        const std::size_t len = static_cast<std::size_t>(std::max(need, static_cast<long long>(sizenum_)));
        if (workidx_.size() < len) workidx_.resize(len);
        if (workval_.size() < len) workval_.resize(len);
    }
    TVO_CATCH
}

void Matrix::AppendMerged(Matrix& merged) {
    TVO_TRY {
        // The vectors with changes are merged into the work vectors first, one behind the other:
        // with every merged length known the merged matrix is sized once instead of re-laid while
        // it fills.
        PrepareWork(cache_.GetMergeRoom(size_));
        MemAlloc& alloc = tools_.GetMem()->GetMemAlloc();
        const unsigned long vecs = static_cast<unsigned long>(vecnum_);
        CountedArray<int> lengths(alloc, stat_, vecs, __FILE__, __LINE__);
        // Where a merged vector starts in the work vectors; -1 for a vector without changes.
        CountedArray<long long> workStart(alloc, stat_, vecs, __FILE__, __LINE__);
        long long used = 0;
        for (int v = 0; v < vecnum_; ++v) {
            int n = size_[v];
            if (cache_.GetVecPendingNum(v) == 0) {
                lengths.Get()[v] = n;
                workStart.Get()[v] = -1;
                continue;
            }
            int nOut = 0;
            // The stored entries of v change in place here; the old storage is discarded anyway.
            cache_.CalcVecI(v, worklist_.data(), workmark_.data(), n, VecIdx(v), VecVal(v), nOut,
                            workidx_.data() + used, workval_.data() + used);
            lengths.Get()[v] = nOut;
            workStart.Get()[v] = used;
            used += nOut;
        }
        merged.ReserveAppends(vecnum_, lengths.Get());
        // Stored and cached positions lie below sizenum_, which merged already has: no checks.
        // While the reserved capacity holds, the append is its body alone.
        RoomMemo rooms(merged);
        for (int v = 0; v < vecnum_; ++v) {
            const long long b = workStart.Get()[v];
            const int k = b < 0 ? size_[v] : lengths.Get()[v];
            const int* idx = b < 0 ? VecIdx(v) : workidx_.data() + b;
            const double* val = b < 0 ? VecVal(v) : workval_.data() + b;
            const int at = merged.vecnum_;
            const long long start = at > 0 ? merged.begin_[at] : 0;
            if (at == merged.maxvecnum_ || k > merged.maxnz_ - start)
                merged.AppendVecUnchecked(k, idx, val, false);
            else
                merged.AppendVecInRoom(k, idx, val, rooms(k));
        }
    }
    TVO_CATCH
}

void Matrix::ApiApplyCache() {
    TVO_TRY {
        CheckCache();
        const long long pending = GetCacheNz();
        if (pending <= 0) return;

        Matrix merged(tools_, stat_);
        merged.gapfactor_ = gapfactor_;
        merged.growthfactor_ = growthfactor_;
        merged.SetCapacity(maxvecnum_, nz_ + pending);
        merged.SetDim(sizenum_, 0, false);
        AppendMerged(merged);
        merged.colorder_ = colorder_;

        cache_.Clear();
        if (cache_.GetUsedNum() != cache_.GetFreeNum()) TVO_THROW(TvoRetPosBug);
        if (merged.cache_.GetUsedNum() != merged.cache_.GetFreeNum()) TVO_THROW(TvoRetPosBug);
        // Exchange the storage; the two cache swaps leave this matrix with its own cache object.
        cache_.Swap(merged.cache_);
        Swap(merged);
        CheckCache();
    }
    TVO_CATCH
}

void Matrix::ApiCleanLists() {
    TVO_TRY {
        PrepareMarks();
        cache_.EraseDuplicates(worklist_.data(), workmark_.data());
    }
    TVO_CATCH
}

void Matrix::ApiFreeCache() {
    TVO_TRY {
        ApiApplyCache();
        cache_.SetMaxNz(0, false, nullptr, nullptr);
    }
    TVO_CATCH
}

void Matrix::ApiReserveCacheSets(long long fewest, long long most) {
    TVO_TRY {
        // ApiSetIJ sweeps once the adds since the last sweep pass ten per vector, and merges
        // only a cache with free hooks, which only sweeps and drops make.
        if (cache_.GetFreeNum() != 0 || cache_.GetAddNum() + most - 1 > 10LL * cache_.GetVecNum()) return;
        cache_.ReserveAdds(fewest);
    }
    TVO_CATCH
}

void Matrix::ResizeCache() {
    TVO_TRY {
        cache_.SetSize(vecnum_);
    }
    TVO_CATCH
}

long long Matrix::GetCacheNz() const {
    return cache_.GetPendingNum();
}

void Matrix::ApiSetMaxNz(long long n) {
    TVO_TRY {
        ApiApplyCache();
        const long long hooks = std::max(MatrixTruncToLong(0.2 * static_cast<double>(n)) + 1,
                                         static_cast<long long>(vecnum_) + 1);
        cache_.SetMaxNz(hooks, false, nullptr, nullptr);
        SetCapacity(maxvecnum_, n);
    }
    TVO_CATCH
}

void Matrix::ApiHintVars(const int& n) {
    TVO_TRY {
        CheckCache();
        ApiApplyCache();
        if (n > maxvecnum_) SetCapacity(n, maxnz_);
        CheckCache();
    }
    TVO_CATCH
}

void Matrix::ApiHintCons(const int& n) {
    TVO_TRY {
        CheckCache();
        ApiApplyCache();
        if (!colorder_ && n > maxvecnum_) SetCapacity(n, maxnz_);
        CheckCache();
    }
    TVO_CATCH
}

long long Matrix::ApiGetNz() {
    TVO_TRY {
        ApiApplyCache();
        return nz_;
    }
    TVO_CATCH
}

}  // namespace tvo
