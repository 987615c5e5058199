// Whole-matrix copies: exchange through the interface, copy assignment and the interface copies,
// the copy constructor with its two layouts, and the sub-matrix constructor. Every copy is deep.
//
// New arrays are taken before the old ones are released, so a copy that fails part-way leaves
// no dangling pointer: the matrix can still be cleared or destroyed.
#include <algorithm>
#include <cstring>

#include "matrix/matrix.h"
#include "matrix/matrixutil.h"
#include "memmanager/memman.h"
#include "tools/assertion.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// Length of vector v: given, or the difference of its starts.
int LengthOf(int v, const long long* starts, const int* lengths) {
    // The null case reads starts[v + 1], so it needs an end marker behind the last vector and
    // counts a vector's spare slots as entries. Starts 0, 3, 5 give lengths 3 and 2, which is
    // right only when the vectors lie without gaps.
    return lengths != nullptr ? lengths[v] : static_cast<int>(starts[v + 1] - starts[v]);
}

}  // namespace

// The handlers around a constructor body confuse the formatter.
// clang-format off
Matrix::Matrix(const Matrix& source) : Matrix(source.tools_, source.stat_) {
    // The delegated constructor has finished before this body runs, so the members already hold a
    // valid state, and an exception leaving the body still runs the destructor. Only stored
    // entries are copied; changes pending in the source's cache are not looked at.
    TVO_TRY {
        // A NaN growth factor counts as not 0.
        if (source.nz_ < source.begin_[source.vecnum_] || !(source.growthfactor_ == 0.0)) {
            // An end marker above nz_ means unused slots between or behind the vectors: with 7
            // entries and an end marker of 9, two slots are spare. Lengths then cannot be read off
            // the starts, so size_ is passed along.
            MakeCopy(source.colorder_, source.sizenum_, source.vecnum_, source.nz_, source.val_, source.idx_,
                     source.begin_, source.size_, source.growthfactor_, source.gapfactor_);
        } else {
            // Here the entries fill all slots up to the end marker and no growth is asked for, so
            // the starts alone describe the layout and size_ is not needed.
            MakeCopyNoGaps(source.colorder_, source.sizenum_, source.vecnum_, source.val_, source.idx_,
                           source.begin_);
        }
    }
    TVO_CATCH
}
// clang-format on

Matrix& Matrix::operator=(const Matrix& source) {
    // Self-assignment has to return before Destroy, which would otherwise release the very arrays
    // to be copied. The factors are taken over before MakeCopyEq because it sizes the new arrays
    // from the members, not from parameters.
    TVO_TRY {
        if (&source == this) return *this;
        Destroy(false);
        gapfactor_ = source.gapfactor_;
        mingap_ = source.mingap_;
        growthfactor_ = source.growthfactor_;
        MakeCopyEq(source.colorder_, source.sizenum_, source.vecnum_, source.nz_, source.val_, source.idx_,
                   source.begin_, source.size_);
        return *this;
    }
    TVO_CATCH
}

// Both caches are merged before the exchange, so neither matrix has a change left that refers to
// storage now held by the other.
void Matrix::ApiSwap(Matrix& other) {
    TVO_TRY {
        CheckCache();
        other.CheckCache();
        ApiApplyCache();
        other.ApiApplyCache();
        Swap(other);
        CheckCache();
        other.CheckCache();
    }
    TVO_CATCH
}

// The source is not const because its pending changes are first merged into its own storage; the
// assignment reads stored entries only and would miss them. The cache keeps data per vector, so it
// is re-sized once the new vecnum_ is known.
void Matrix::ApiCopy(Matrix& source) {
    TVO_TRY {
        CheckCache();
        source.CheckCache();
        source.ApiApplyCache();
        *this = source;
        cache_.SetSize(vecnum_);
        CheckCache();
        source.CheckCache();
    }
    TVO_CATCH
}

// The const counterpart of ApiCopy: the source cannot be merged here, so changes still pending in
// its cache do not reach the copy. A caller that needs them applies the source's cache first.
void Matrix::ApiCopyR(const Matrix& source) {
    TVO_TRY {
        CheckCache();
        *this = source;
        cache_.SetSize(vecnum_);
        CheckCache();
    }
    TVO_CATCH
}

// Allocates the entry arrays and fills them vector by vector. begin_, size_, vecnum_, maxvecnum_
// and growthfactor_ must already describe the new layout, because the capacity comes from the end
// marker: 10 used slots and a growth factor of 0.5 give maxnz_ = 15. The parameter starts holds
// the source's layout, which may differ from begin_.
void Matrix::CopyEntriesAtBegins(MemAlloc& alloc, const double* values, const int* positions,
                                 const long long* starts) {
    TVO_TRY {
        const long long used = maxvecnum_ < 1 ? 0 : begin_[vecnum_];
        maxnz_ = MatrixCeilToLong(static_cast<double>(used) * (growthfactor_ + 1.0));
        if (maxnz_ < 1) return;
        CountedArray<double> val(alloc, stat_, static_cast<unsigned long>(maxnz_), __FILE__, __LINE__);
        CountedArray<int> idx(alloc, stat_, static_cast<unsigned long>(maxnz_), __FILE__, __LINE__);
        alloc.DeAllocCWay(idx_, __FILE__, __LINE__, stat_);
        idx_ = idx.Release();
        alloc.DeAllocCWay(val_, __FILE__, __LINE__, stat_);
        val_ = val.Release();
        // The last vector must fit in the new arrays before anything is copied.
        if (vecnum_ > 0 && !(maxnz_ >= begin_[vecnum_ - 1] + size_[vecnum_ - 1]))
            TvoAssertionFailedMsg("maxnz_ >= begin_[vecnum_-1]+size_[vecnum_-1]", __PRETTY_FUNCTION__,
                                  __FILE__, __LINE__);
        for (int v = vecnum_ - 1; v >= 0; --v) {
            // An empty vector is skipped, so no source address is formed for it, even where the
            // source has no entry arrays.
            if (size_[v] == 0) continue;
            // Written at the new start of v but read at its old one; after MakeCopyEq the two can
            // differ. Only size_[v] entries move, so the contents of spare slots are not carried
            // over.
            std::memcpy(VecIdx(v), positions + starts[v], sizeof(int) * static_cast<std::size_t>(size_[v]));
            std::memcpy(VecVal(v), values + starts[v], sizeof(double) * static_cast<std::size_t>(size_[v]));
        }
    }
    TVO_CATCH
}

// Copies with a fresh layout: each start is the previous one plus RoomFor of the previous length,
// so the source's own gaps are dropped. Growth and gap settings are those already in this matrix.
// The vector capacity includes growth: 4 vectors with a growth factor of 0.5 get arrays for 6.
void Matrix::MakeCopyEq(bool colOrder, int sizeNum, int vecNum, long long nz, const double* values,
                        const int* positions, const long long* starts, const int* lengths) {
    TVO_TRY {
        if (vecNum < 0) TVO_THROW(TvoRetPosBug);
        MemAlloc& alloc = tools_.GetMem()->GetMemAlloc();
        colorder_ = colOrder;
        vecnum_ = vecNum;
        sizenum_ = sizeNum;
        nz_ = nz;
        maxvecnum_ = MatrixCeilToInt(static_cast<double>(vecnum_) * (growthfactor_ + 1.0));
        if (maxvecnum_ < vecnum_) TVO_THROW(TvoRetPosBug);
        if (maxvecnum_ < 1) {
            // Even without vectors one start is kept, so begin_[vecnum_] can be read for an empty
            // matrix, as the copy constructor does.
            CountedArray<long long> begins(alloc, stat_, 1, __FILE__, __LINE__);
            begins.Get()[0] = 0;
            alloc.DeAllocCWay(begin_, __FILE__, __LINE__, stat_);
            begin_ = begins.Release();
        } else {
            CountedArray<int> sizes(alloc, stat_, static_cast<unsigned long>(maxvecnum_), __FILE__, __LINE__);
            CountedArray<long long> begins(alloc, stat_, static_cast<unsigned long>(maxvecnum_) + 1, __FILE__,
                                           __LINE__);
            int* s = sizes.Get();
            long long* b = begins.Get();
            b[0] = 0;
            // The running sum also sets the end marker in b[vecnum_]. If RoomFor returns 5 and 4
            // for two vectors, the starts are 0, 5 and 9, and CopyEntriesAtBegins takes 9 as the
            // used slots. Elements beyond vecnum_ are growth room and are not set here.
            for (int v = 0; v < vecnum_; ++v) {
                s[v] = LengthOf(v, starts, lengths);
                b[v + 1] = b[v] + RoomFor(s[v]);
            }
            alloc.DeAllocCWay(size_, __FILE__, __LINE__, stat_);
            size_ = sizes.Release();
            alloc.DeAllocCWay(begin_, __FILE__, __LINE__, stat_);
            begin_ = begins.Release();
        }

        CopyEntriesAtBegins(alloc, values, positions, starts);
    }
    TVO_CATCH
}

// Unlike MakeCopyEq, this takes the growth and gap factors as parameters and keeps the given
// starts, so the gaps of the source survive in place and RoomFor is not asked.
void Matrix::MakeCopy(bool colOrder, int sizeNum, int vecNum, long long nz, const double* values,
                      const int* positions, const long long* starts, const int* lengths, double growthFactor,
                      double gapFactor) {
    TVO_TRY {
        if (vecNum < 0) TVO_THROW(TvoRetPosBug);
        MemAlloc& alloc = tools_.GetMem()->GetMemAlloc();
        growthfactor_ = growthFactor;
        gapfactor_ = gapFactor;
        colorder_ = colOrder;
        vecnum_ = vecNum;
        sizenum_ = sizeNum;
        nz_ = nz;
        maxvecnum_ = MatrixCeilToInt((growthfactor_ + 1.0) * static_cast<double>(vecnum_));
        if (maxvecnum_ < vecnum_) TVO_THROW(TvoRetPosBug);
        if (maxvecnum_ < 1) {
            CountedArray<long long> begins(alloc, stat_, 1, __FILE__, __LINE__);
            begins.Get()[0] = 0;
            alloc.DeAllocCWay(size_, __FILE__, __LINE__, stat_);
            size_ = nullptr;
            alloc.DeAllocCWay(begin_, __FILE__, __LINE__, stat_);
            begin_ = begins.Release();
        } else {
            CountedArray<int> sizes(alloc, stat_, static_cast<unsigned long>(maxvecnum_), __FILE__, __LINE__);
            CountedArray<long long> begins(alloc, stat_, static_cast<unsigned long>(maxvecnum_) + 1, __FILE__,
                                           __LINE__);
            for (int v = 0; v < vecnum_; ++v) sizes.Get()[v] = LengthOf(v, starts, lengths);
            // The extra element is the end marker. It includes the room behind the last vector,
            // and CopyEntriesAtBegins derives the entry capacity from it.
            std::memcpy(begins.Get(), starts, sizeof(long long) * (static_cast<std::size_t>(vecnum_) + 1));
            alloc.DeAllocCWay(size_, __FILE__, __LINE__, stat_);
            size_ = sizes.Release();
            alloc.DeAllocCWay(begin_, __FILE__, __LINE__, stat_);
            begin_ = begins.Release();
        }

        // Every vector keeps the start it has in the source.
        CopyEntriesAtBegins(alloc, values, positions, starts);
    }
    TVO_CATCH
}

// For a source whose vectors touch each other and begin at slot 0. Then starts[vecNum] is the
// number of entries, lengths are differences of neighbouring starts, and the copy gets exactly the
// capacity it needs, with both factors 0.
void Matrix::MakeCopyNoGaps(bool colOrder, int sizeNum, int vecNum, const double* values,
                            const int* positions, const long long* starts) {
    TVO_TRY{
        if (vecNum < 0) TVO_THROW(TvoRetPosBug);
        MemAlloc& alloc = tools_.GetMem()->GetMemAlloc();
        vecnum_ = vecNum;
        colorder_ = colOrder;
        sizenum_ = sizeNum;
        nz_ = starts[vecnum_];
        gapfactor_ = 0.0;
        growthfactor_ = 0.0;
        maxvecnum_ = vecnum_;

        if (vecnum_ > 0 && starts[0] != 0)
            TvoAssertionFailedMsg("!begin[0]", __PRETTY_FUNCTION__, __FILE__, __LINE__);
        const long long total = vecnum_ > 0 ? starts[vecnum_] : 0;
        CountedArray<int> sizes(alloc, stat_, static_cast<unsigned long>(vecnum_), __FILE__, __LINE__);
        CountedArray<long long> begins(alloc, stat_, static_cast<unsigned long>(vecnum_) + 1, __FILE__,
                                       __LINE__);
        begins.Get()[0] = 0;
        for (int v = 0; v < vecnum_; ++v) {
            sizes.Get()[v] = static_cast<int>(starts[v + 1] - starts[v]);
            begins.Get()[v + 1] = starts[v + 1];
        }
        const unsigned long slots = total >= 1 ? static_cast<unsigned long>(total) : 0UL;
        CountedArray<double> val(alloc, stat_, slots, __FILE__, __LINE__);
        CountedArray<int> idx(alloc, stat_, slots, __FILE__, __LINE__);
        if (slots > 0) {
            // Since the starts stay the same and there are no gaps, one block copy per array moves
            // all vectors at once. It runs before Destroy, so the old storage is released only
            // when the new is complete.
            std::memcpy(idx.Get(), positions, sizeof(int) * slots);
            std::memcpy(val.Get(), values, sizeof(double) * slots);
        }
        Destroy(true);
        size_ = sizes.Release();
        begin_ = begins.Release();
        idx_ = idx.Release();
        val_ = val.Release();
        maxnz_ = total < 1 ? 0 : total;
    }
    TVO_CATCH
}

// clang-format off
Matrix::Matrix(const Matrix& source, int rowCount, const int* rows, int colCount, const int* cols, double gapFactor,
               int minGap)
    : Matrix(source.tools_, source.stat_) {
    // Picks the listed rows and columns in the source's own order. One pass counts the copies to
    // size the arrays, a second writes them. Lists may repeat an index, which duplicates that row
    // or column, and a null list stands for 0, 1, 2 and so on. Pending changes of the source are
    // not included.
    TVO_TRY {
        if (rowCount < 0 || colCount < 0) TVO_THROW(TvoRetPosBug);
        MemAlloc& alloc = tools_.GetMem()->GetMemAlloc();
        gapfactor_ = gapFactor;
        mingap_ = minGap;

        if (rowCount < 1 || colCount < 1) {
            // Empty and column-wise, whatever the source's order.
            CountedArray<long long> begins(alloc, stat_, static_cast<unsigned long>(colCount) + 1, __FILE__,
                                          __LINE__);
            CountedArray<int> sizes(alloc, stat_, static_cast<unsigned long>(colCount), __FILE__, __LINE__);
            // All starts, the end marker included, are 0, so the colCount vectors exist but own no
            // slots, and no entry arrays are taken.
            std::fill(begins.Get(), begins.Get() + colCount + 1, 0LL);
            if (colCount > 0) std::fill(sizes.Get(), sizes.Get() + colCount, 0);
            alloc.DeAllocCWay(begin_, __FILE__, __LINE__, stat_);
            begin_ = begins.Release();
            size_ = sizes.Release();
            colorder_ = true;
            vecnum_ = maxvecnum_ = colCount;
            sizenum_ = rowCount;
            return;
        }

        colorder_ = source.colorder_;
        const int vecCount = colorder_ ? colCount : rowCount;
        const int* vecList = colorder_ ? cols : rows;
        const int posCount = colorder_ ? rowCount : colCount;
        const int* posList = colorder_ ? rows : cols;
        vecnum_ = maxvecnum_ = vecCount;
        sizenum_ = posCount;
        if (source.vecnum_ < 1 || source.sizenum_ < 1) TVO_THROW(TvoRetPosBug);

        // lastSlot[p]: the last list slot naming source position p; prevSlot[k]: the slot before
        // k naming the same position (-1 ends the chain).
        CountedArray<int> lastSlots(alloc, stat_, static_cast<unsigned long>(source.sizenum_), __FILE__, __LINE__);
        CountedArray<int> prevSlots(alloc, stat_, static_cast<unsigned long>(posCount), __FILE__, __LINE__);
        int* lastSlot = lastSlots.Get();
        int* prevSlot = prevSlots.Get();
        std::fill(lastSlot, lastSlot + source.sizenum_, -1);
        int bad = 0;
        for (int k = 0; k < posCount; ++k) {
            const int p = posList != nullptr ? posList[k] : k;
            // Checked before p is used as an index into lastSlot. Bad entries are counted and the
            // throw follows after the loop.
            if (p < 0 || p >= source.sizenum_) {
                ++bad;
                prevSlot[k] = -1;
                continue;
            }
            // The old head must be saved before it is overwritten. For the list 4, 2, 4 this
            // leaves lastSlot[4] = 2, prevSlot[2] = 0 and prevSlot[0] = -1, so an entry at source
            // position 4 goes to new positions 2 and 0.
            prevSlot[k] = lastSlot[p];
            lastSlot[p] = k;
        }
        if (bad > 0) TVO_THROW(TvoRetPosBug);

        long long copied = 0;
        for (int j = 0; j < vecCount; ++j) {
            const int sv = vecList != nullptr ? vecList[j] : j;
            // Skipped before VecIdx and size_ are read with it. The second pass relies on this
            // check and does not repeat it.
            if (sv < 0 || sv >= source.vecnum_) {
                ++bad;
                continue;
            }
            const int* sidx = source.VecIdx(sv);
            for (int e = 0; e < source.size_[sv]; ++e) {
                // Adds one per list slot naming the entry's position. A position that is not
                // listed has -1 as its chain head and adds nothing.
                for (int s = lastSlot[sidx[e]]; s >= 0; s = prevSlot[s]) ++copied;
            }
        }
        if (bad > 0) TVO_THROW(TvoRetPosBug);

        if (gapfactor_ == 0.0 && mingap_ == 0) {
            // Without gaps the count is the exact need; the minimum of 1 keeps the arrays from
            // having length 0.
            maxnz_ = std::max(1LL, copied);
        } else {
            // The extra slot per vector covers rounding up each gap separately. Three vectors of
            // one entry, a gap factor of 0.5 and mingap_ 2 give 3 + 4.5 + 6 = 13.5, cut to 13,
            // while the fill below uses 3 * (1 + 1 + 2) = 12.
            const double need = static_cast<double>(vecCount) + static_cast<double>(copied) * (1.0 + gapfactor_) +
                                static_cast<double>(static_cast<long long>(vecCount) * mingap_);
            maxnz_ = std::max(1LL, MatrixTruncToLong(need));
        }

        CountedArray<long long> begins(alloc, stat_, static_cast<unsigned long>(vecCount) + 1, __FILE__, __LINE__);
        CountedArray<int> sizes(alloc, stat_, static_cast<unsigned long>(vecCount), __FILE__, __LINE__);
        CountedArray<int> idx(alloc, stat_, static_cast<unsigned long>(maxnz_), __FILE__, __LINE__);
        CountedArray<double> val(alloc, stat_, static_cast<unsigned long>(maxnz_), __FILE__, __LINE__);
        long long* b = begins.Get();
        b[0] = 0;
        nz_ = 0;
        for (int j = 0; j < vecCount; ++j) {
            const int sv = vecList != nullptr ? vecList[j] : j;
            const int* sidx = source.VecIdx(sv);
            const double* sval = source.VecVal(sv);
            long long w = b[j];
            for (int e = 0; e < source.size_[sv]; ++e) {
                for (int s = lastSlot[sidx[e]]; s >= 0; s = prevSlot[s]) {
                    if (w >= maxnz_) TVO_THROW(TvoRetPosBug);
                    // The new position is the list slot, not the source position. Entries keep the
                    // order they have in the source, so a list that is not ascending can leave the
                    // new vector unsorted: with the list 4, 2, source positions 2, 4 become 1, 0.
                    idx.Get()[w] = s;
                    val.Get()[w] = sval[e];
                    ++w;
                }
            }
            const int count = static_cast<int>(w - b[j]);
            // Three entries with a gap factor of 0.5 and mingap_ 2 end at b[j] + 3 + 2 + 2, seven
            // slots after the start.
            const long long end =
                w + MatrixCeilToInt(static_cast<double>(count) * gapfactor_) + static_cast<long long>(mingap_);
            if (end > maxnz_) TVO_THROW(TvoRetPosBug);
            // The end of this vector's room is the next vector's start; after the last vector it
            // serves as the end marker.
            b[j + 1] = end;
            sizes.Get()[j] = count;
            // nz_ counts entries only, so it stays below the end marker wherever room was left.
            nz_ += count;
        }
        alloc.DeAllocCWay(begin_, __FILE__, __LINE__, stat_);
        begin_ = begins.Release();
        size_ = sizes.Release();
        idx_ = idx.Release();
        val_ = val.Release();
    }
    TVO_CATCH
}
// clang-format on

}  // namespace tvo
