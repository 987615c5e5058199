// Deleting stored vectors and positions of the other dimension. No storage is given back: the
// freed slots become spare room of the vectors that stay, until the storage is packed or re-laid;
// only removing every vector, or every position, releases the entry arrays.
//
// Counts and index lists are checked before anything changes (range, repetitions): a bad list
// would shift begin_ and size_ past their ends or count a vector twice.
#include <algorithm>
#include <cstring>
#include <memory>

#include "matrix/matrix.h"
#include "matrix/matrixutil.h"
#include "memmanager/memman.h"
#include "tools/exc.h"
#include "tools/helperarray.h"
#include "tools/tools.h"

namespace tvo {

void Matrix::ApiDeleteVars(int num) {
    TVO_TRY {
        CheckCache();
        if (num < 0 || num > GetVars()) TVO_THROW(TvoRetPosBug);
        ApiApplyCache();
        if (!colorder_) ApiTranspose();
        AcolDeleteVars(num);
        cache_.SetSize(vecnum_);
        CheckCache();
    }
    TVO_CATCH
}

void Matrix::ApiDeleteVarsIdx(int n, const int* list) {
    TVO_TRY {
        CheckCache();
        if (n < 0 || n > GetVars()) TVO_THROW(TvoRetPosBug);
        ApiApplyCache();
        if (!colorder_) ApiTranspose();
        AcolDeleteVarsIdx(n, list);
        cache_.SetSize(vecnum_);
        CheckCache();
    }
    TVO_CATCH
}

void Matrix::ApiDeleteCons(int num) {
    TVO_TRY {
        CheckCache();
        if (num < 0 || num > GetCons()) TVO_THROW(TvoRetPosBug);
        ApiApplyCache();
        if (colorder_) ApiTranspose();
        AcolDeleteVars(num);
        cache_.SetSize(vecnum_);
        CheckCache();
    }
    TVO_CATCH
}

void Matrix::ApiDeleteConsIdx(int n, const int* list) {
    TVO_TRY {
        CheckCache();
        if (n < 0 || n > GetCons()) TVO_THROW(TvoRetPosBug);
        ApiApplyCache();
        if (colorder_) ApiTranspose();
        AcolDeleteVarsIdx(n, list);
        cache_.SetSize(vecnum_);
        CheckCache();
    }
    TVO_CATCH
}

void Matrix::AcolDeleteVars(int num) {
    TVO_TRY {
        if (num == 0) return;
        DelVec(num);
    }
    TVO_CATCH
}

void Matrix::AcolDeleteVarsIdx(int n, const int* list) {
    TVO_TRY {
        if (n == 0) return;
        DelVec(n, list);
    }
    TVO_CATCH
}

// The room behind the new last vector is set afresh: ceil(size * (1 + gapfactor_)) + mingap_
// (mingap_ also with a gap factor of 0), cut at the entry capacity.
void Matrix::SetEndMarker() {
    TVO_TRY {
        const int m = vecnum_;
        const long long room = MatrixCeilToInt(static_cast<double>(size_[m - 1]) * (1.0 + gapfactor_));
        begin_[m] = std::min(begin_[m - 1] + room + mingap_, maxnz_);
    }
    TVO_CATCH
}

void Matrix::ReleaseAllVecs() {
    TVO_TRY {
        MemAlloc& alloc = tools_.GetMem()->GetMemAlloc();
        CountedArray<long long> begins(alloc, stat_, 1, __FILE__, __LINE__);
        begins.Get()[0] = 0;
        alloc.DeAllocCWay(size_, __FILE__, __LINE__, stat_);
        size_ = nullptr;
        alloc.DeAllocCWay(begin_, __FILE__, __LINE__, stat_);
        begin_ = begins.Release();
        alloc.DeAllocCWay(idx_, __FILE__, __LINE__, stat_);
        idx_ = nullptr;
        alloc.DeAllocCWay(val_, __FILE__, __LINE__, stat_);
        val_ = nullptr;
        vecnum_ = 0;
        maxvecnum_ = 0;
        nz_ = 0;
        maxnz_ = 0;
    }
    TVO_CATCH
}

void Matrix::DelVec(int num) {
    TVO_TRY {
        if (num < 0 || num > vecnum_) TVO_THROW(TvoRetPosBug);
        if (num == vecnum_) {
            ReleaseAllVecs();
            return;
        }
        long long removed = 0;
        for (int v = vecnum_ - num; v < vecnum_; ++v) removed += size_[v];
        vecnum_ -= num;
        SetEndMarker();
        nz_ -= removed;
    }
    TVO_CATCH
}

void Matrix::DelVec(int n, const int* list) {
    TVO_TRY {
        if (n < 0 || n > vecnum_) TVO_THROW(TvoRetPosBug);
        if (n == 0) {
            if (vecnum_ == 0) ReleaseAllVecs();
            return;
        }
        if (list == nullptr) TVO_THROW(TvoRetPosBug);
        std::unique_ptr<int[]> sortedCopy(SortedCopyIfUnsorted(n, list));
        const int* sorted = sortedCopy ? sortedCopy.get() : list;
        if (sorted[0] < 0 || sorted[n - 1] >= vecnum_) TVO_THROW(TvoRetPosBug);
        for (int k = 1; k < n; ++k) {
            if (sorted[k] == sorted[k - 1]) TVO_THROW(TvoRetPosBug);
        }
        if (n == vecnum_) {
            ReleaseAllVecs();
            return;
        }

        // Only begin_ and size_ move; each survivor moves down by the number removed before it.
        long long removed = 0;
        for (int k = 0; k < n - 1; ++k) {
            removed += size_[sorted[k]];
            for (int x = sorted[k] + 1; x < sorted[k + 1]; ++x) {
                begin_[x - k - 1] = begin_[x];
                size_[x - k - 1] = size_[x];
            }
        }
        removed += size_[sorted[n - 1]];
        for (int x = sorted[n - 1] + 1; x < vecnum_; ++x) {
            begin_[x - n] = begin_[x];
            size_[x - n] = size_[x];
        }
        vecnum_ -= n;
        SetEndMarker();
        nz_ -= removed;
        if (sorted[0] == 0) {
            // The first vector starts at slot 0 again.
            const std::size_t len = static_cast<std::size_t>(size_[0]);
            if (len > 0) {
                std::memmove(idx_, VecIdx(0), sizeof(int) * len);
                std::memmove(val_, VecVal(0), sizeof(double) * len);
            }
            begin_[0] = 0;
        }
    }
    TVO_CATCH
}

void Matrix::DelSize(int n, const int* list) {
    TVO_TRY {
        if (n < 0 || n > sizenum_) TVO_THROW(TvoRetPosBug);
        if (n == 0 && sizenum_ > 0) return;
        if (n > 0 && list == nullptr) TVO_THROW(TvoRetPosBug);
        // Pending changes name positions by their old numbers.
        if (n > 0 && GetCacheNz() > 0) ApiApplyCache();

        MemAlloc& alloc = tools_.GetMem()->GetMemAlloc();
        CountedArray<int> renumber(alloc, stat_, static_cast<unsigned long>(sizenum_), __FILE__, __LINE__);
        int* map = renumber.Get();
        std::fill(map, map + sizenum_, 0);
        for (int k = 0; k < n; ++k) {
            const int p = list[k];
            if (p < 0 || p >= sizenum_ || map[p] == -1) TVO_THROW(TvoRetPosBug);
            map[p] = -1;
        }

        if (n == sizenum_) {
            // Every position goes: the vectors stay, empty and without room.
            for (int v = 0; v < vecnum_; ++v) {
                size_[v] = 0;
                begin_[v] = 0;
            }
            begin_[vecnum_] = 0;
            alloc.DeAllocCWay(idx_, __FILE__, __LINE__, stat_);
            idx_ = nullptr;
            alloc.DeAllocCWay(val_, __FILE__, __LINE__, stat_);
            val_ = nullptr;
            sizenum_ = 0;
            nz_ = 0;
            maxnz_ = 0;
            return;
        }

        int next = 0;
        for (int p = 0; p < sizenum_; ++p) {
            if (map[p] != -1) map[p] = next++;
        }
        long long removed = 0;
        for (int v = 0; v < vecnum_; ++v) {
            int* idx = VecIdx(v);
            double* val = VecVal(v);
            int kept = 0;
            for (int k = 0; k < size_[v]; ++k) {
                const int p = map[idx[k]];
                if (p < 0) continue;
                idx[kept] = p;
                val[kept] = val[k];
                ++kept;
            }
            removed += size_[v] - kept;
            size_[v] = kept;
        }
        sizenum_ -= n;
        nz_ -= removed;
    }
    TVO_CATCH
}

}  // namespace tvo
