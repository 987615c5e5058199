// Reading and writing single coefficients a(i, j), i a row and j a column, whatever the storage
// order.
#include <algorithm>
#include <cstring>

#include "matrix/matrix.h"
#include "matrix/matrixutil.h"
#include "memmanager/memman.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

void Matrix::CheckElement(int v, int p) const {
    TVO_TRY {
        if (v < 0 || v >= vecnum_) TVO_THROW(TvoRetPosBug);
        if (p < 0 || p >= sizenum_) TVO_THROW(TvoRetPosBug);
    }
    TVO_CATCH
}

double Matrix::GetCoef(int i, int j) const {
    TVO_TRY {
        int v, p;
        ElementSlot(i, j, v, p);
        CheckElement(v, p);
        const int* idx = VecIdx(v);
        for (int k = 0; k < size_[v]; ++k) {
            if (idx[k] == p) return VecVal(v)[k];
        }
        return 0.0;
    }
    TVO_CATCH
}

void Matrix::ApiGetIJ(const int& i, const int& j, double* out) {
    TVO_TRY {
        CheckCache();
        *out = GetCoef(i, j);
        int v, p;
        ElementSlot(i, j, v, p);
        cache_.GetLatest(v, p, out);
        CheckCache();
    }
    TVO_CATCH
}

void Matrix::ApiSetIJ(const int& i, const int& j, double value, bool useCache) {
    TVO_TRY {
        CheckCache();
        // Superseded changes are swept now and then, and a cache that is mostly free hooks is
        // merged.
        if (cache_.GetAddNum() > 10LL * cache_.GetVecNum()) ApiCleanLists();
        const long long freeHooks = cache_.GetFreeNum();
        const long long half = MatrixTruncToLong(static_cast<double>(cache_.GetPendingNum()) * 0.5);
        if (freeHooks > std::max(10000LL, half)) ApiApplyCache();

        int v, p;
        ElementSlot(i, j, v, p);
        if (useCache) {
            CheckElement(v, p);
            cache_.Add(p, v, value, true, nullptr, nullptr);
        } else {
            ModifyCoef(i, j, value, false);
            // An older pending change must not overwrite the direct one later.
            cache_.DropPosition(v, p);
        }
        CheckCache();
    }
    TVO_CATCH
}

void Matrix::ModifyCoef(int i, int j, double value, bool keepZero) {
    TVO_TRY {
        int v, p;
        ElementSlot(i, j, v, p);
        CheckElement(v, p);
        const bool remove = value == 0.0 && !keepZero;

        int* idx = VecIdx(v);
        int found = -1;
        for (int k = 0; k < size_[v]; ++k) {
            if (idx[k] == p) {
                found = k;
                break;
            }
        }
        if (found >= 0) {
            if (remove) {
                // The entries behind move one slot down; the freed slot becomes spare room.
                const int tail = size_[v] - found - 1;
                std::memmove(idx + found, idx + found + 1, sizeof(int) * static_cast<std::size_t>(tail));
                double* val = VecVal(v);
                std::memmove(val + found, val + found + 1, sizeof(double) * static_cast<std::size_t>(tail));
                --size_[v];
                --nz_;
            } else {
                VecVal(v)[found] = value;
            }
            return;
        }
        if (remove) return;

        if (begin_[v] + size_[v] >= begin_[v + 1]) {
            CountedArray<int> extra(tools_.GetMem()->GetMemAlloc(), stat_,
                                    static_cast<unsigned long>(vecnum_), __FILE__, __LINE__);
            std::fill(extra.Get(), extra.Get() + vecnum_, 0);
            extra.Get()[v] = 1;
            ResizeSizeIntern(extra.Get());
        }
        // Behind the last entry, counted from the end, whose position is below p: a vector
        // sorted by position stays sorted.
        idx = VecIdx(v);
        double* val = VecVal(v);
        int slot = size_[v] - 1;
        while (slot >= 0 && idx[slot] > p) {
            idx[slot + 1] = idx[slot];
            val[slot + 1] = val[slot];
            --slot;
        }
        idx[slot + 1] = p;
        val[slot + 1] = value;
        ++size_[v];
        ++nz_;
    }
    TVO_CATCH
}

}  // namespace tvo
