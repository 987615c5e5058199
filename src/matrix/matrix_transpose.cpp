// Storage order: regrouping the entries into vectors of the other dimension, relabelling the
// stored vectors, and transposed copies.
#include <algorithm>
#include <cstring>

#include "matrix/matrix.h"
#include "matrix/matrixutil.h"
#include "memmanager/memman.h"
#include "tools/assertion.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

// The pending changes are recorded by old vector number and Transpose regroups stored entries
// only, so they must be merged first. Afterwards the cache has to follow the new number of
// vectors: a column-ordered matrix of 3 rows and 5 columns goes from 5 vectors to 3.
void Matrix::ApiTranspose() {
    TVO_TRY {
        CheckCache();
        ApiApplyCache();
        Transpose(false);
        cache_.SetSize(vecnum_);
        CheckCache();
    }
    TVO_CATCH
}

// The pending changes are merged even when the storage already is in column order.
void Matrix::ApiSetColumnOrder() {
    TVO_TRY {
        CheckCache();
        ApiApplyCache();
        if (!colorder_) ApiTranspose();
        CheckCache();
    }
    TVO_CATCH
}

void Matrix::ApiSetRowOrder() {
    TVO_TRY {
        CheckCache();
        ApiApplyCache();
        if (colorder_) ApiTranspose();
        CheckCache();
    }
    TVO_CATCH
}

// Moves no entry, so the matrix itself becomes its transpose: entry 7 of stored vector 2 was row
// 7, column 2 in column order and is row 2, column 7 afterwards. If the order already matches, it
// returns without merging pending changes.
void Matrix::ApiChangeOrder(bool colOrder) {
    TVO_TRY {
        CheckCache();
        if (colorder_ == colOrder) return;
        ApiApplyCache();
        colorder_ = colOrder;
        CheckCache();
    }
    TVO_CATCH
}

// Builds the result in a separate matrix and swaps it in at the end, so the old entries stay
// readable throughout and both storages exist for a while. The factors are copied first because
// TransposeCopy sizes its arrays by them.
void Matrix::Transpose(bool colOrder) {
    TVO_TRY {
        Matrix regrouped(tools_, stat_);
        regrouped.growthfactor_ = growthfactor_;
        regrouped.gapfactor_ = gapfactor_;
        regrouped.TransposeCopy(*this, colOrder);
        Swap(regrouped);
    }
    TVO_CATCH
}

// Counts the entries of each new vector, lays out the starts, then scatters the entries. Only the
// stored entries of source are read, so its pending changes must be applied before. With colOrder
// false the order flips and the matrix stays the same; with colOrder true a column-ordered source
// gives its transpose, again in column order.
void Matrix::TransposeCopy(const Matrix& source, bool colOrder) {
    TVO_TRY {
        if (&source == this) {
            // Working in place would overwrite size_ and begin_ while the scatter still reads
            // them.
            Transpose(false);
            return;
        }
        MemAlloc& alloc = tools_.GetMem()->GetMemAlloc();
        colorder_ = colOrder || !source.colorder_;
        vecnum_ = source.sizenum_;
        sizenum_ = source.vecnum_;
        nz_ = source.nz_;

        if (source.nz_ == 0) {
            // Empty vectors without room; the entry arrays keep the destination's capacity.
            CountedArray<long long> begins(alloc, stat_, static_cast<unsigned long>(vecnum_) + 1, __FILE__,
                                           __LINE__);
            CountedArray<int> sizes(alloc, stat_, static_cast<unsigned long>(vecnum_), __FILE__, __LINE__);
            CountedArray<int> idx(alloc, stat_, static_cast<unsigned long>(maxnz_), __FILE__, __LINE__);
            CountedArray<double> val(alloc, stat_, static_cast<unsigned long>(maxnz_), __FILE__, __LINE__);
            // Equal starts mean no vector owns any room, so a later SetVecRaw turns all its
            // nonzero entries into pending changes.
            std::fill(begins.Get(), begins.Get() + vecnum_ + 1, 0LL);
            std::fill(sizes.Get(), sizes.Get() + vecnum_, 0);
            Destroy(true);
            begin_ = begins.Release();
            size_ = sizes.Release();
            idx_ = idx.Release();
            val_ = val.Release();
            maxvecnum_ = vecnum_;
            return;
        }

        const int wantVecs =
            std::max(maxvecnum_, MatrixCeilToInt(static_cast<double>(vecnum_) * (growthfactor_ + 1.0)));
        if (wantVecs > maxvecnum_) {
            // The old contents are not copied, since sizes and starts are computed anew below.
            // With 10 vectors and a growth factor of 0.5 there is room for 15, and begin_ gets 16
            // elements for the closing end.
            CountedArray<long long> begins(alloc, stat_, static_cast<unsigned long>(wantVecs) + 1, __FILE__,
                                           __LINE__);
            CountedArray<int> sizes(alloc, stat_, static_cast<unsigned long>(wantVecs), __FILE__, __LINE__);
            alloc.DeAllocCWay(begin_, __FILE__, __LINE__, stat_);
            alloc.DeAllocCWay(size_, __FILE__, __LINE__, stat_);
            begin_ = begins.Release();
            size_ = sizes.Release();
            maxvecnum_ = wantVecs;
        }

        source.GetSizeNz(size_);
        begin_[0] = 0;
        for (int j = 0; j < vecnum_; ++j) begin_[j + 1] = begin_[j] + RoomFor(size_[j]);

        const long long used = vecnum_ > 0 ? begin_[vecnum_] : 0;
        const long long wantNz =
            std::max(maxnz_, MatrixCeilToLong(static_cast<double>(used) * (growthfactor_ + 1.0)));
        if (wantNz > maxnz_) {
            CountedArray<int> idx(alloc, stat_, static_cast<unsigned long>(wantNz), __FILE__, __LINE__);
            CountedArray<double> val(alloc, stat_, static_cast<unsigned long>(wantNz), __FILE__, __LINE__);
            // Without a gap factor the vectors lie end to end and the scatter below writes every
            // slot before used: only the room behind them is cleared.
            const long long from = gapfactor_ == 0.0 ? used : 0;
            std::memset(idx.Get() + from, 0, sizeof(int) * static_cast<std::size_t>(wantNz - from));
            std::memset(val.Get() + from, 0, sizeof(double) * static_cast<std::size_t>(wantNz - from));
            alloc.DeAllocCWay(idx_, __FILE__, __LINE__, stat_);
            alloc.DeAllocCWay(val_, __FILE__, __LINE__, stat_);
            idx_ = idx.Release();
            val_ = val.Release();
            maxnz_ = wantNz;
        }

        if (source.begin_[0] != 0)
            TvoAssertionFailedMsg("begin[0] == 0", __PRETTY_FUNCTION__, __FILE__, __LINE__);

        // Scatter: every start advances past the entries written into its vector.
        for (int i = 0; i < source.vecnum_; ++i) {
            const int* sidx = source.VecIdx(i);
            const double* sval = source.VecVal(i);
            for (int k = 0; k < source.size_[i]; ++k) {
                // If vector 1 starts at 2 and has two entries, they go to slots 2 and 3 and its
                // start ends at 4; the loop below takes off the size, 4 - 2 = 2. Until then begin_
                // does not hold the starts. Source vectors are visited in ascending order, so
                // positions ascend within each new vector.
                const long long slot = begin_[sidx[k]]++;
                idx_[slot] = i;
                val_[slot] = sval[k];
            }
        }
        for (int j = 0; j < vecnum_; ++j) begin_[j] -= size_[j];
    }
    TVO_CATCH
}

// The source is not const because its pending changes are merged into it first. This matrix's own
// pending changes belong to the contents being replaced and are dropped.
void Matrix::ApiTransposeCopy(Matrix& source, bool colOrder) {
    TVO_TRY {
        CheckCache();
        source.CheckCache();
        source.ApiApplyCache();
        cache_.Clear();
        TransposeCopy(source, colOrder);
        cache_.SetSize(vecnum_);
        CheckCache();
        source.CheckCache();
    }
    TVO_CATCH
}

}  // namespace tvo
