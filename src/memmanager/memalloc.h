// The counted allocator of a context: blocks of at most 128 bytes come from 128 exact-size pools,
// larger ones from the system; every block is charged to a statistic class.
//
// A block of n elements of T is 8 + n * sizeof(T) bytes: an 8-byte header holding n, then the
// elements. Every release reads n back, so a block goes back with the element type it came with.
#ifndef TVO_MEMMANAGER_MEMALLOC_H
#define TVO_MEMMANAGER_MEMALLOC_H

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "memmanager/mempool.h"
#include "memmanager/memstat.h"
#include "tools/exc.h"

namespace tvo {

class Tools;

// Test support, never exported: the k-th counted allocation from now on (over every allocator)
// fails as if the system had no memory; k <= 0 disarms. CountedAllocations gives how many counted
// allocations were asked for since the last arming.
void FailCountedAllocation(long long k);
long long CountedAllocations();
// Whether a failed allocation was met by a way that needs no memory (a freed block given back
// instead of kept) since the last call; the solve then goes on as if nothing had failed.
bool TakeAbsorbedAllocationFailure();

namespace detail {
extern std::atomic<bool> allocFailureArmed;
// Counts one allocation; true when it is the one that must fail.
bool CountAllocation();
// Notes that a failed allocation was absorbed (see TakeAbsorbedAllocationFailure).
void NoteAbsorbedAllocationFailure();
}  // namespace detail

class MemAlloc {
public:
    static constexpr uint64_t kHeader = 8;            // element count in front of every block
    static constexpr uint64_t kMaxPooled = 128;       // largest block served from a pool
    static constexpr unsigned long kPoolCharge = 10;  // extra bytes charged for a pooled block

    explicit MemAlloc(Tools* owner);
    ~MemAlloc();
    MemAlloc(const MemAlloc&) = delete;
    MemAlloc& operator=(const MemAlloc&) = delete;

    // Raw storage for n elements, not initialised; null for n = 0. The caller's file and line are
    // not kept.
    template <class T>
    T* AllocCWay(unsigned long n, const char* file, int line, MemStatTypes stat);

    // Gives back a block of AllocCWay; null is ignored.
    template <class T>
    void DeAllocCWay(T* p, const char* file, int line, MemStatTypes stat);

    // The block resized to newn elements: the first min(oldn, newn) kept, new ones zero bytes.
    // For plain value types only.
    template <class T>
    T* ReAllocCWay(T* p, unsigned long oldn, unsigned long newn, const char* file, int line,
                   MemStatTypes stat);

    // As AllocCWay and DeAllocCWay, constructing (value-initialised) and destroying the elements.
    template <class T>
    T* Alloc(unsigned long n, const char* file, int line, MemStatTypes stat);
    template <class T>
    void DeAlloc(T* p, const char* file, int line, MemStatTypes stat);

    // As AllocCWay with the storage zero-filled, and its release.
    template <class T>
    T* AllocZero(unsigned long n, const char* file, int line, MemStatTypes stat);
    template <class T>
    void DeAllocZero(T* p, const char* file, int line, MemStatTypes stat);

    const MemStats& GetStats() const { return stats_; }

private:
    // Large blocks of over-aligned types (long double) start this far into the system block, so
    // that the elements keep their alignment behind the 8-byte header.
    template <class T>
    static constexpr uint64_t SystemOffset() {
        static_assert(alignof(T) <= 16, "element types are at most 16-byte aligned");
        return alignof(T) > kHeader ? alignof(T) - kHeader : 0;
    }

    Tools* owner_;  // handed to the statistics, never read
    MemPool pools_[kMaxPooled];
    MemStats stats_;
};

template <class T>
T* MemAlloc::AllocCWay(unsigned long n, const char* file, int line, MemStatTypes stat) {
    (void)file;
    (void)line;
    TVO_TRY {
        if (n == 0) return nullptr;
        if (detail::allocFailureArmed.load(std::memory_order_relaxed) && detail::CountAllocation())
            throw std::bad_alloc();
        constexpr uint64_t offset = SystemOffset<T>();
        if (n > (std::numeric_limits<uint64_t>::max() - kHeader - offset) / sizeof(T)) throw std::bad_alloc();
        const uint64_t s = kHeader + n * sizeof(T);
        char* block;
        if (s <= kMaxPooled) {
            block = static_cast<char*>(pools_[s - 1].Malloc());
            if (block == nullptr) throw std::bad_alloc();
            stats_.Allocate(stat, s + kPoolCharge);
        } else {
            char* raw = static_cast<char*>(std::malloc(s + offset));
            if (raw == nullptr) throw std::bad_alloc();
            block = raw + offset;
            try {
                stats_.Allocate(stat, s);
            } catch (...) {
                std::free(raw);
                throw;
            }
        }
        const uint64_t count = n;
        std::memcpy(block, &count, kHeader);
        return reinterpret_cast<T*>(block + kHeader);
    }
    TVO_CATCH
}

template <class T>
void MemAlloc::DeAllocCWay(T* p, const char* file, int line, MemStatTypes stat) {
    (void)file;
    (void)line;
    TVO_TRY {
        if (p == nullptr) return;
        char* block = reinterpret_cast<char*>(p) - kHeader;
        uint64_t n;
        std::memcpy(&n, block, kHeader);
        const uint64_t s = kHeader + n * sizeof(T);
        if (s <= kMaxPooled) {
            pools_[s - 1].Free(block);
            stats_.DeAllocate(stat, s + kPoolCharge);
        } else {
            std::free(block - SystemOffset<T>());
            stats_.DeAllocate(stat, s);
        }
    }
    TVO_CATCH
}

template <class T>
T* MemAlloc::ReAllocCWay(T* p, unsigned long oldn, unsigned long newn, const char* file, int line,
                         MemStatTypes stat) {
    TVO_TRY {
        if (newn == 0) {
            DeAllocCWay(p, file, line, stat);
            return nullptr;
        }
        if (p == nullptr && oldn != 0) TVO_THROW(TvoRetPosBug);
        T* q = AllocCWay<T>(newn, file, line, stat);
        if (p == nullptr) {
            std::memset(static_cast<void*>(q), 0, newn * sizeof(T));
            return q;
        }
        const unsigned long keep = oldn < newn ? oldn : newn;
        std::memcpy(static_cast<void*>(q), static_cast<const void*>(p), keep * sizeof(T));
        if (oldn < newn) std::memset(static_cast<void*>(q + oldn), 0, (newn - oldn) * sizeof(T));
        DeAllocCWay(p, file, line, stat);
        return q;
    }
    TVO_CATCH
}

template <class T>
T* MemAlloc::Alloc(unsigned long n, const char* file, int line, MemStatTypes stat) {
    TVO_TRY {
        T* p = AllocCWay<T>(n, file, line, stat);
        unsigned long built = 0;
        try {
            for (; built < n; ++built) new (static_cast<void*>(p + built)) T();
        } catch (...) {
            while (built > 0) p[--built].~T();
            DeAllocCWay(p, file, line, stat);
            throw;
        }
        return p;
    }
    TVO_CATCH
}

template <class T>
void MemAlloc::DeAlloc(T* p, const char* file, int line, MemStatTypes stat) {
    TVO_TRY {
        if (p == nullptr) return;
        uint64_t n;
        std::memcpy(&n, reinterpret_cast<char*>(p) - kHeader, kHeader);
        while (n > 0) p[--n].~T();
        DeAllocCWay(p, file, line, stat);
    }
    TVO_CATCH
}

template <class T>
T* MemAlloc::AllocZero(unsigned long n, const char* file, int line, MemStatTypes stat) {
    TVO_TRY {
        T* p = AllocCWay<T>(n, file, line, stat);
        if (p != nullptr) std::memset(static_cast<void*>(p), 0, n * sizeof(T));
        return p;
    }
    TVO_CATCH
}

template <class T>
void MemAlloc::DeAllocZero(T* p, const char* file, int line, MemStatTypes stat) {
    TVO_TRY {
        DeAllocCWay(p, file, line, stat);
    }
    TVO_CATCH
}

// Owns an array of n elements from a counting allocator until Release hands it over; frees it
// on the way out of a failed operation.
template <class T>
class CountedArray {
public:
    CountedArray(MemAlloc& alloc, MemStatTypes stat) : alloc_(alloc), stat_(stat), ptr_(nullptr) {}
    CountedArray(MemAlloc& alloc, MemStatTypes stat, unsigned long n, const char* file, int line)
        : alloc_(alloc), stat_(stat), ptr_(nullptr) {
        ptr_ = alloc_.template AllocCWay<T>(n, file, line, stat_);
    }
    CountedArray(const CountedArray&) = delete;
    CountedArray& operator=(const CountedArray&) = delete;
    ~CountedArray() {
        if (ptr_ != nullptr) alloc_.DeAllocCWay(ptr_, __FILE__, __LINE__, stat_);
    }

    T* Get() const { return ptr_; }
    T* Release() {
        T* p = ptr_;
        ptr_ = nullptr;
        return p;
    }

private:
    MemAlloc& alloc_;
    MemStatTypes stat_;
    T* ptr_;
};

}  // namespace tvo

#endif  // TVO_MEMMANAGER_MEMALLOC_H
