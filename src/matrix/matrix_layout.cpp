// Laying the entry storage out anew by the growth rule and the room rule.
#include <algorithm>
#include <cstring>

#include "matrix/matrix.h"
#include "matrix/matrixutil.h"
#include "memmanager/memman.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

// With gapfactor_ 0 a vector gets exactly s slots and mingap_ is not added. Otherwise s is scaled,
// rounded up and mingap_ added: s = 5, gapfactor_ 0.5 and mingap_ 2 give 7.5, then 8, then 10, and
// an empty vector still gets 2.
long long Matrix::RoomFor(long long s) const {
    TVO_TRY {
        if (gapfactor_ == 0.0) return s;
        return static_cast<long long>(MatrixCeilToInt(static_cast<double>(s) * (1.0 + gapfactor_))) + mingap_;
    }
    TVO_CATCH
}

// Gives each vector v room for size_[v] + extra[v] entries; extra must hold vecnum_ values. The
// members are replaced only after all four new arrays are allocated and filled, so an exception
// before Destroy leaves the old storage in use. Pointers taken earlier from VecIdx or VecVal are
// stale afterwards, which is why ModifyCoef fetches them again.
void Matrix::ResizeSizeIntern(const int* extra) {
    TVO_TRY {
        MemAlloc& alloc = tools_.GetMem()->GetMemAlloc();
        const int newMaxVecs =
            std::max(maxvecnum_, MatrixCeilToInt(static_cast<double>(vecnum_) * (1.0 + growthfactor_)));
        CountedArray<long long> begins(alloc, stat_, static_cast<unsigned long>(newMaxVecs) + 1, __FILE__,
                                       __LINE__);
        CountedArray<int> sizes(alloc, stat_, static_cast<unsigned long>(newMaxVecs), __FILE__, __LINE__);
        long long* nb = begins.Get();
        nb[0] = 0;
        for (int v = 0; v < vecnum_; ++v) {
            nb[v + 1] = nb[v] + RoomFor(static_cast<long long>(size_[v]) + extra[v]);
            // The extra entries count as room, not as size: size 3 and extra 1 with gapfactor_ 0
            // reserve 4 slots but keep size 3. The caller raises size_ once it has written the
            // entry.
            sizes.Get()[v] = size_[v];
        }
        const long long newMaxNz =
            std::max(maxnz_, MatrixCeilToLong(static_cast<double>(nb[vecnum_]) * (1.0 + growthfactor_)));
        CountedArray<int> idx(alloc, stat_, static_cast<unsigned long>(newMaxNz), __FILE__, __LINE__);
        CountedArray<double> val(alloc, stat_, static_cast<unsigned long>(newMaxNz), __FILE__, __LINE__);
        for (int v = 0; v < vecnum_; ++v) {
            if (size_[v] == 0) continue;
            std::memcpy(idx.Get() + nb[v], VecIdx(v), sizeof(int) * static_cast<std::size_t>(size_[v]));
            std::memcpy(val.Get() + nb[v], VecVal(v), sizeof(double) * static_cast<std::size_t>(size_[v]));
        }
        // The cache is untouched: its changes are recorded by vector and position.
        Destroy(true);
        begin_ = begins.Release();
        size_ = sizes.Release();
        idx_ = idx.Release();
        val_ = val.Release();
        maxvecnum_ = newMaxVecs;
        maxnz_ = newMaxNz;
    }
    TVO_CATCH
}

// Lays out the present vectors and nadd more behind them, with sizes giving the entry counts of
// the new ones; for nadd 0 it is not read. vecnum_ and nz_ are not assigned here, so that is left
// to the caller. The total is added in long long and cannot wrap before MatrixCheckedInt gets it.
void Matrix::ResizeVecsIntern(int nadd, const int* sizes, bool keepCache) {
    TVO_TRY {
        MemAlloc& alloc = tools_.GetMem()->GetMemAlloc();
        const int total = MatrixCheckedInt(static_cast<long long>(vecnum_) + nadd);
        const int newMaxVecs =
            std::max(maxvecnum_, MatrixCeilToInt(static_cast<double>(total) * (1.0 + growthfactor_)));
        CountedArray<long long> begins(alloc, stat_, static_cast<unsigned long>(newMaxVecs) + 1, __FILE__,
                                       __LINE__);
        CountedArray<int> newSizes(alloc, stat_, static_cast<unsigned long>(newMaxVecs), __FILE__, __LINE__);
        int* ns = newSizes.Get();
        if (vecnum_ > 0) std::memcpy(ns, size_, sizeof(int) * static_cast<std::size_t>(vecnum_));
        if (nadd > 0) std::memcpy(ns + vecnum_, sizes, sizeof(int) * static_cast<std::size_t>(nadd));
        long long* nb = begins.Get();
        nb[0] = 0;
        for (int v = 0; v < total; ++v) nb[v + 1] = nb[v] + RoomFor(ns[v]);
        const long long newMaxNz =
            std::max(maxnz_, MatrixCeilToLong(static_cast<double>(nb[total]) * (1.0 + growthfactor_)));
        CountedArray<int> idx(alloc, stat_, static_cast<unsigned long>(newMaxNz), __FILE__, __LINE__);
        CountedArray<double> val(alloc, stat_, static_cast<unsigned long>(newMaxNz), __FILE__, __LINE__);
        for (int v = vecnum_ - 1; v >= 0; --v) {
            if (size_[v] == 0) continue;
            // Only the old vectors have entries to copy. Old sizes 3 and 1 plus a new vector of 4,
            // with gapfactor_ 0, give the begins 0, 3, 4 and 8; slots 4 to 7 are not written here.
            std::memcpy(idx.Get() + nb[v], VecIdx(v), sizeof(int) * static_cast<std::size_t>(size_[v]));
            std::memcpy(val.Get() + nb[v], VecVal(v), sizeof(double) * static_cast<std::size_t>(size_[v]));
        }
        Destroy(keepCache);
        begin_ = begins.Release();
        size_ = newSizes.Release();
        idx_ = idx.Release();
        val_ = val.Release();
        maxvecnum_ = newMaxVecs;
        maxnz_ = newMaxNz;
    }
    TVO_CATCH
}

}  // namespace tvo
