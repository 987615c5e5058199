// Construction, destruction, exchange, exact capacities, dimensions and entry counts.
#include "matrix/matrix.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "matrix/matrixutil.h"
#include "memmanager/memman.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// Starting value of both growthfactor_ and gapfactor_. As a gap factor, with mingap_ 0, a re-laid
// vector of 10 entries gets ceil(10 * 1.15) = 12 slots.
const double kDefaultFactor = 0.15;

MemAlloc& ContextAlloc(Tools& tools) {
    return tools.GetMem()->GetMemAlloc();
}

}  // namespace

// begin_ gets one element even without vectors, because begin_[vecnum_] is read as the end of the
// used region and must exist when vecnum_ is 0. The other three arrays stay null until a capacity
// is set.
Matrix::Matrix(Tools& tools, MemStatTypes stat)
    : tools_(tools),
      colorder_(true),
      vecnum_(0),
      maxvecnum_(0),
      sizenum_(0),
      growthfactor_(kDefaultFactor),
      nz_(0),
      maxnz_(0),
      gapfactor_(kDefaultFactor),
      mingap_(0),
      begin_(nullptr),
      size_(nullptr),
      idx_(nullptr),
      val_(nullptr),
      stat_(stat),
      cache_(tools, MemStatMatrix),
      workidx_(MemStl<int>(&ContextAlloc(tools), stat)),
      worklist_(MemStl<int>(&ContextAlloc(tools), stat)),
      workval_(MemStl<double>(&ContextAlloc(tools), stat)),
      workmark_(MemStlZero<int>(&ContextAlloc(tools), stat)) {
    TVO_TRY{
        begin_ = ContextAlloc(tools_).AllocCWay<long long>(1, __FILE__, __LINE__, stat_);
        begin_[0] = 0;
    }  // namespace tvo
    TVO_CATCH
}

Matrix::~Matrix() {
    try {
        Destroy(false);
    } catch (...) {
        // Reported by the handler that raised it; a destructor must not throw.
    }
}

// The capacities keep their old values along with the counts, so a later SetCapacity within them
// would allocate nothing and leave the pointers null. Whoever goes on using the matrix must reset
// them too.
void Matrix::Destroy(bool keepCache) {
    TVO_TRY {
        MemAlloc& alloc = ContextAlloc(tools_);
        alloc.DeAllocCWay(size_, __FILE__, __LINE__, stat_);
        size_ = nullptr;
        alloc.DeAllocCWay(begin_, __FILE__, __LINE__, stat_);
        begin_ = nullptr;
        alloc.DeAllocCWay(val_, __FILE__, __LINE__, stat_);
        val_ = nullptr;
        alloc.DeAllocCWay(idx_, __FILE__, __LINE__, stat_);
        idx_ = nullptr;
        if (!keepCache) {
            cache_.Clear();
            cache_.SetSize(0);
        }
    }
    TVO_CATCH
}

// The replacement is built completely before the exchange, so a failure while building it leaves
// this matrix as it was. The old arrays leave with fresh when it goes out of scope.
void Matrix::ApiClear() {
    TVO_TRY {
        Matrix fresh(tools_, stat_);
        fresh.gapfactor_ = gapfactor_;
        fresh.growthfactor_ = growthfactor_;
        Swap(fresh);
    }
    TVO_CATCH
}

// Only pointers and counts change hands, no entry is copied. stat_ travels with the arrays because
// Destroy must release them under the kind they were counted under. Each matrix keeps its own
// tools_, through which it later frees the arrays it received, so both must use the same
// allocator.
void Matrix::Swap(Matrix& other) {
    TVO_TRY {
        if (&other == this) return;
        std::swap(stat_, other.stat_);
        std::swap(colorder_, other.colorder_);
        std::swap(gapfactor_, other.gapfactor_);
        std::swap(mingap_, other.mingap_);
        std::swap(growthfactor_, other.growthfactor_);
        std::swap(idx_, other.idx_);
        std::swap(val_, other.val_);
        std::swap(begin_, other.begin_);
        std::swap(size_, other.size_);
        std::swap(vecnum_, other.vecnum_);
        std::swap(sizenum_, other.sizenum_);
        std::swap(nz_, other.nz_);
        std::swap(maxvecnum_, other.maxvecnum_);
        std::swap(maxnz_, other.maxnz_);
        cache_.Swap(other.cache_);
    }
    TVO_CATCH
}

void Matrix::SetCapacity(int maxVecs, long long maxNz) {
    TVO_TRY {
        MemAlloc& alloc = ContextAlloc(tools_);
        if (maxVecs > maxvecnum_) {
            // Both new arrays exist and are filled before the old ones are released, so a failed
            // allocation leaves the matrix usable.
            CountedArray<int> sizes(alloc, stat_, static_cast<unsigned long>(maxVecs), __FILE__, __LINE__);
            CountedArray<long long> begins(alloc, stat_, static_cast<unsigned long>(maxVecs) + 1, __FILE__,
                                           __LINE__);
            begins.Get()[0] = 0;
            // Without vectors size_ may still be null and there is nothing to copy; the zero
            // written to begins above is then the whole content.
            if (vecnum_ > 0) {
                std::memcpy(sizes.Get(), size_, sizeof(int) * static_cast<std::size_t>(vecnum_));
                std::memcpy(begins.Get(), begin_,
                            sizeof(long long) * (static_cast<std::size_t>(vecnum_) + 1));
            }
            alloc.DeAllocCWay(size_, __FILE__, __LINE__, stat_);
            alloc.DeAllocCWay(begin_, __FILE__, __LINE__, stat_);
            size_ = sizes.Release();
            begin_ = begins.Release();
            maxvecnum_ = maxVecs;
        }
        if (maxNz > maxnz_) {
            CountedArray<int> idx(alloc, stat_, static_cast<unsigned long>(maxNz), __FILE__, __LINE__);
            CountedArray<double> val(alloc, stat_, static_cast<unsigned long>(maxNz), __FILE__, __LINE__);
            // Each vector keeps its start, so begin_ stays valid and the gaps are kept but not
            // copied. With vectors of 2 and 3 entries starting at 0 and 4, slots 0-1 and 4-6 are
            // written.
            for (int v = 0; v < vecnum_; ++v) {
                if (size_[v] == 0) continue;
                std::memcpy(idx.Get() + begin_[v], VecIdx(v),
                            sizeof(int) * static_cast<std::size_t>(size_[v]));
                std::memcpy(val.Get() + begin_[v], VecVal(v),
                            sizeof(double) * static_cast<std::size_t>(size_[v]));
            }
            alloc.DeAllocCWay(idx_, __FILE__, __LINE__, stat_);
            alloc.DeAllocCWay(val_, __FILE__, __LINE__, stat_);
            idx_ = idx.Release();
            val_ = val.Release();
            maxnz_ = maxNz;
        }
    }
    TVO_CATCH
}

// Dimensions only grow; a smaller non-negative value raises TvoRetPosBug before anything changes.
// A column-wise 3 x 4 matrix set to 5 x 6 gets sizenum_ 5 and two empty columns.
void Matrix::SetDim(int rows, int cols, bool keepCache) {
    TVO_TRY {
        const int curRows = GetCons();
        if (rows < 0) rows = curRows;
        if (rows < curRows) TVO_THROW(TvoRetPosBug);
        const int curCols = GetVars();
        if (cols < 0) cols = curCols;
        if (cols < curCols) TVO_THROW(TvoRetPosBug);

        int add;
        if (colorder_) {
            // Growing this dimension touches no storage, since every stored position stays in
            // range.
            sizenum_ = rows;
            add = cols - curCols;
        } else {
            sizenum_ = cols;
            add = rows - curRows;
        }
        if (add <= 0) return;

        if (static_cast<long long>(vecnum_) + add > maxvecnum_) {
            CountedArray<int> zeros(ContextAlloc(tools_), stat_, static_cast<unsigned long>(add), __FILE__,
                                    __LINE__);
            std::fill(zeros.Get(), zeros.Get() + add, 0);
            ResizeVecsIntern(add, zeros.Get(), keepCache);
        } else {
            // Empty vectors without room at the end of the used region; nothing moves.
            const long long end = begin_[vecnum_];
            for (int v = vecnum_; v < vecnum_ + add; ++v) {
                size_[v] = 0;
                begin_[v] = end;
            }
            // The end marker moves along with the vector count. With 4 vectors ending at 12 and
            // add 2, begin_[4] to begin_[6] all become 12, and the old last vector keeps its spare
            // room. The cache is not resized on this path.
            begin_[vecnum_ + add] = end;
        }
        vecnum_ += add;
    }
    TVO_CATCH
}

void Matrix::GetSizeNz(int* counts) const {
    TVO_TRY {
        std::fill(counts, counts + sizenum_, 0);
        if (vecnum_ == 0) return;
        if (begin_[vecnum_] == nz_) {
            // The used region ends exactly at nz_, so there are no gaps and the entries can be
            // walked as one flat array.
            for (long long s = 0; s < nz_; ++s) {
                const int p = idx_[s];
                // Checked before counting, as a bad position would write outside counts. On
                // failure counts is left partly filled.
                if (p < 0 || p >= sizenum_) TVO_THROW(TvoRetPosBug);
                ++counts[p];
            }
        } else {
            // Slots behind a vector's size_[v] entries hold no valid positions, so each vector is
            // walked by its own length.
            for (int v = 0; v < vecnum_; ++v) {
                const int* idx = VecIdx(v);
                for (int k = 0; k < size_[v]; ++k) {
                    const int p = idx[k];
                    if (p < 0 || p >= sizenum_) TVO_THROW(TvoRetPosBug);
                    ++counts[p];
                }
            }
        }
    }
    TVO_CATCH
}

int* Matrix::GetSizeNz() const {
    TVO_TRY {
        CountedArray<int> counts(ContextAlloc(tools_), stat_, static_cast<unsigned long>(sizenum_), __FILE__,
                                 __LINE__);
        if (counts.Get() == nullptr) return nullptr;
        GetSizeNz(counts.Get());
        return counts.Release();
    }
    TVO_CATCH
}

// Fails after vecnum_ has changed without the cache being told, until ResizeCache brings the two
// together again.
void Matrix::CheckCache() const {
    TVO_TRY {
        if (cache_.GetVecNum() != vecnum_) TVO_THROW(TvoRetPosBug);
    }
    TVO_CATCH
}

}  // namespace tvo
