// Maintenance of the stored entries: packing, merging repeated positions, sorting and shuffling.
// None of these reads or changes the cache, reallocates the storage or changes a capacity.
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "matrix/matrix.h"
#include "matrix/matrixutil.h"
#include "memmanager/memman.h"
#include "tools/assertion.h"
#include "tools/exc.h"
#include "tools/helperarray.h"
#include "tools/tools.h"

namespace tvo {

// A tol of 0 or more drops entries with |a| <= tol while packing, so 0 removes stored zeros. A
// negative tol, as PrintInfoPass passes, only closes the gaps and keeps each entry. Either way the
// vectors end up back to back and the spare room between them is gone.
void Matrix::ElimGaps(double tol) {
    TVO_TRY {
        if (tol >= 0.0) {
            if (begin_[0] != 0) TvoAssertionFailedMsg("!begin_[0]", __PRETTY_FUNCTION__, __FILE__, __LINE__);
            // Only entries known to be small are dropped; a NaN stays.
            long long write = 0;
            long long oldStart = 0;
            for (int v = 0; v < vecnum_; ++v) {
                // begin_[v + 1] is overwritten below, so the old start of the next vector has to
                // be saved first.
                const long long oldNext = begin_[v + 1];
                const long long newStart = write;
                // write never passes s, because it counts only entries kept from slots already
                // read. The move can therefore run forward in place.
                for (long long s = oldStart; s < oldStart + size_[v]; ++s) {
                    if (std::fabs(val_[s]) <= tol) continue;
                    idx_[write] = idx_[s];
                    val_[write] = val_[s];
                    ++write;
                }
                // The loop above still needs the old size_[v] as its bound, so the new size is
                // stored only now.
                size_[v] = static_cast<int>(write - newStart);
                begin_[v + 1] = write;
                oldStart = oldNext;
            }
            nz_ = write;
            return;
        }

        if (begin_[vecnum_] < nz_) TVO_THROW(TvoRetPosBug);
        // The packed prefix stays; the first vector behind a gap starts the move.
        long long size = 0;
        int first = -1;
        for (int k = 1; k <= vecnum_; ++k) {
            size += size_[k - 1];
            // With begins 0, 3, 8, 10 and sizes 3, 2, 2 the sums are 3 and 5. Since 5 < 8, vector
            // 2 is the first to move, from 8 to 5, and the end becomes 7. If only the last vector
            // has room behind it, first equals vecnum_ and just the end changes.
            if (size < begin_[k]) {
                first = k;
                break;
            }
        }
        if (first < 0) return;
        for (int v = first; v < vecnum_; ++v) {
            // The old start must be read before begin_[v] is replaced by the packed one.
            const long long from = begin_[v];
            begin_[v] = size;
            for (int k = 0; k < size_[v]; ++k) {
                if (!(size < nz_))
                    TvoAssertionFailedMsg("size < nz_", __PRETTY_FUNCTION__, __FILE__, __LINE__);
                idx_[size] = idx_[from + k];
                val_[size] = val_[from + k];
                ++size;
            }
        }
        if (size != nz_) TvoAssertionFailedMsg("size == nz_", __PRETTY_FUNCTION__, __FILE__, __LINE__);
        begin_[vecnum_] = size;
    }
    TVO_CATCH
}

// Adds repeated positions into their first occurrence, then drops entries with |a| < tol.
// Positions 4, 1, 4 with values 2, 5, 3 become 5, 5, 0, and any tol above 0 and up to 5 leaves 4,
// 1 with 5, 5. With tol 0 nothing is below the limit, so a merged repeat stays as a stored zero.
// begin_ is unchanged, so removed entries leave gaps. The positions must lie in 0 to sizenum_ - 1,
// as they index firstSlot.
int Matrix::ElimDup(double tol) {
    TVO_TRY {
        // firstSlot[p]: offset of position p's first occurrence in the current vector, -1 if none.
        CountedArray<int> firstSlots(tools_.GetMem()->GetMemAlloc(), stat_,
                                     static_cast<unsigned long>(sizenum_), __FILE__, __LINE__);
        int* firstSlot = firstSlots.Get();
        std::fill(firstSlot, firstSlot + sizenum_, -1);
        long long removed = 0;
        for (int v = 0; v < vecnum_; ++v) {
            int* idx = VecIdx(v);
            double* val = VecVal(v);
            const int len = size_[v];
            for (int k = 0; k < len; ++k) {
                const int p = idx[k];
                if (firstSlot[p] == -1) {
                    firstSlot[p] = k;
                } else {
                    val[firstSlot[p]] += val[k];
                    val[k] = 0.0;
                }
            }
            int kept = 0;
            for (int k = 0; k < len; ++k) {
                // Clearing only the positions this vector used spares a refill of the whole table
                // for the next one. It comes before the drop test so that dropped entries are
                // cleared too.
                firstSlot[idx[k]] = -1;
                // Only entries known to be below tol go; a NaN stays.
                if (std::fabs(val[k]) < tol) continue;
                idx[kept] = idx[k];
                val[kept] = val[k];
                ++kept;
            }
            removed += len - kept;
            size_[v] = kept;
        }
        nz_ -= removed;
        return static_cast<int>(std::min(removed, static_cast<long long>(INT_MAX)));
    }
    TVO_CATCH
}

// Sorts the n vectors listed in which, or all of them when which is null, and then n is ignored.
// The whole list is checked first, so a bad index throws before any vector has been reordered. A
// vector listed twice is found sorted the second time.
void Matrix::SortMatrix(int n, int* which) {
    TVO_TRY {
        if (which != nullptr) {
            if (n < 0) TVO_THROW(TvoRetPosBug);
            for (int k = 0; k < n; ++k) {
                if (which[k] < 0 || which[k] >= vecnum_) TVO_THROW(TvoRetPosBug);
            }
        }
        std::vector<IdxValPair> work;
        work.reserve(static_cast<std::size_t>(sizenum_));
        const int count = which != nullptr ? n : vecnum_;
        for (int k = 0; k < count; ++k) {
            const int v = which != nullptr ? which[k] : k;
            const int len = size_[v];
            if (len < 2 || IsSorted(VecIdx(v), len)) continue;
            SortIdxVal(work, VecIdx(v), VecIdx(v) + len, VecVal(v));
        }
    }
    TVO_CATCH
}

// Sorts one vector with a buffer owned by the caller. The buffer grows to sizenum_ pairs at most
// once, so a caller that sorts many vectors can pass the same one each time.
void Matrix::SortMatrixI(int vec, std::vector<IdxValPair>& work) {
    TVO_TRY {
        if (vec < 0 || vec >= vecnum_) TVO_THROW(TvoRetPosBug);
        if (work.capacity() < static_cast<std::size_t>(sizenum_))
            work.reserve(static_cast<std::size_t>(sizenum_));
        const int len = size_[vec];
        if (len < 2 || IsSorted(VecIdx(vec), len)) return;
        SortIdxVal(work, VecIdx(vec), VecIdx(vec) + len, VecVal(vec));
    }
    TVO_CATCH
}

// Reorders the entries inside each vector, index and value together; begin_, size_ and nz_ stay as
// they are. Afterwards nobody may count on sorted positions, though GetCoef still works because it
// scans the whole vector.
void Matrix::ShuffleMatrix() {
    TVO_TRY {
        std::vector<IdxValPair> work;
        work.reserve(static_cast<std::size_t>(sizenum_));
        for (int v = 0; v < vecnum_; ++v) {
            // A vector of one entry draws nothing.
            if (size_[v] < 2) continue;
            ShuffleIdxVal(work, VecIdx(v), VecIdx(v) + size_[v], VecVal(v), tools_);
        }
    }
    TVO_CATCH
}

}  // namespace tvo
