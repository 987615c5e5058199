// Recycling pool of fixed-length slots of T, carved from blocks of a counted allocator. Slots
// given back are handed out again (last in, first out); memory goes back to the allocator only
// when the pool releases everything at once.
#ifndef TVO_MEMMANAGER_MEMBLOCKPOOL_H
#define TVO_MEMMANAGER_MEMBLOCKPOOL_H

#include <algorithm>
#include <limits>
#include <new>
#include <type_traits>
#include <vector>

#include "memmanager/memalloc.h"
#include "tools/assertion.h"
#include "tools/exc.h"

namespace tvo {

template <class T>
class MemBlockPool {
public:
    MemBlockPool() : alloc_(nullptr), dim_(0), blocksize_(0), zero_(false) {}
    ~MemBlockPool();
    MemBlockPool(const MemBlockPool&) = delete;
    MemBlockPool& operator=(const MemBlockPool&) = delete;

    // The allocator blocks come from, and whether blocks are zero-filled.
    void Init(MemAlloc* alloc, bool zero) {
        alloc_ = alloc;
        zero_ = zero;
    }

    // Slot length and slots per block. Refused with code 3 while a slot is handed out; otherwise
    // every block is freed, even when the sizes do not change.
    void SetSize(unsigned long dim, unsigned long blocksize);

    // Frees every block, including slots still handed out; runs no destructor of T.
    void ReleaseMem();

    bool InUse() const { return inUse_ != 0; }

    // One slot, its first element default-initialised; null while the pool is unsized.
    T* new_();

    // Gives a slot back after destroying its first element; null is ignored.
    void delete_(T* p);

    unsigned long GetDim() const { return dim_; }
    unsigned long GetBlockSize() const { return blocksize_; }

    // Calls f on the first element of every slot carved so far, handed out or free.
    template <class F>
    void ForEachSlot(F f) const {
        for (T* block : blocks_)
            for (unsigned long k = 0; k < blocksize_; ++k) f(block + k * dim_);
    }

private:
    void allocate_block();
    void DeAllocBlock(T* block);

    MemAlloc* alloc_;
    std::vector<T*> blocks_;
    unsigned long dim_;
    unsigned long blocksize_;
    bool zero_;
    // The free slots are free_[0, numFree_), the next one handed out last. free_ has a place for
    // every slot carved, so a give-back is a plain store.
    std::vector<T*> free_;
    size_t numFree_ = 0;
    unsigned long inUse_ = 0;
};

template <class T>
MemBlockPool<T>::~MemBlockPool() {
    // Nothing here can fail in correct use; a destructor must not throw in any case.
    try {
        ReleaseMem();
    } catch (...) {
        numFree_ = 0;
        inUse_ = 0;
    }
}

template <class T>
void MemBlockPool<T>::SetSize(unsigned long dim, unsigned long blocksize) {
    TVO_TRY {
        if (inUse_ != 0) TVO_THROW(TvoRetSpaceLeak);
        ReleaseMem();
        dim_ = dim;
        blocksize_ = blocksize;
    }
    TVO_CATCH
}

template <class T>
void MemBlockPool<T>::ReleaseMem() {
    TVO_TRY {
        for (T*& block : blocks_) {
            T* b = block;
            block = nullptr;
            DeAllocBlock(b);
        }
        numFree_ = 0;
        inUse_ = 0;
        blocks_.clear();
    }
    TVO_CATCH
}

template <class T>
T* MemBlockPool<T>::new_() {
    TVO_TRY {
        if (dim_ * blocksize_ == 0) return nullptr;
        if (numFree_ == 0) allocate_block();
        T* p = free_[--numFree_];
        ++inUse_;
        // Default-initialisation of a trivial type writes nothing: skipping it keeps a recycled
        // slot's contents without doubt.
        if constexpr (!std::is_trivially_default_constructible<T>::value) new (static_cast<void*>(p)) T;
        return p;
    }
    TVO_CATCH
}

template <class T>
void MemBlockPool<T>::delete_(T* p) {
    TVO_TRY {
        if (p == nullptr) return;
        // A give-back with nothing handed out is a double free: it would overfill the free list.
        TVO_ASSERT(inUse_ != 0);
        if constexpr (!std::is_trivially_destructible<T>::value) p->~T();
        --inUse_;
        free_[numFree_++] = p;
    }
    TVO_CATCH
}

// Runs only when the free list is empty. The block and the larger free list are both obtained
// before anything changes, so a refusal leaves the pool as it was.
template <class T>
void MemBlockPool<T>::allocate_block() {
    TVO_TRY {
        TVO_ASSERT(alloc_ != nullptr);
        if (blocksize_ != 0 && dim_ > std::numeric_limits<unsigned long>::max() / blocksize_)
            throw std::bad_alloc();
        // The free list and the block record grow geometrically (a pool that takes one slot a
        // block would otherwise copy them on every new block), from room for sixteen slots and
        // sixteen blocks: few pools ever hold more vectors at once, and every new context starts
        // its pools afresh.
        constexpr size_t kFirstRoom = 16;
        const size_t slots = inUse_ + blocksize_;
        if (slots > free_.size()) free_.resize(std::max({slots, 2 * free_.size(), kFirstRoom}));
        if (blocks_.size() == blocks_.capacity())
            blocks_.reserve(std::max<size_t>(2 * blocks_.size(), kFirstRoom));

        const unsigned long n = dim_ * blocksize_;
        T* block = zero_ ? alloc_->template AllocZero<T>(n, __FILE__, __LINE__, MemStatStaticMemoryPools)
                         : alloc_->template AllocCWay<T>(n, __FILE__, __LINE__, MemStatStaticMemoryPools);
        blocks_.push_back(block);  // cannot throw: room was reserved above

        // Nothing below allocates. The block's last slot ends up on top, so it is handed out first.
        for (unsigned long k = 0; k < blocksize_; ++k) free_[numFree_++] = block + k * dim_;
    }
    TVO_CATCH
}

template <class T>
void MemBlockPool<T>::DeAllocBlock(T* block) {
    if (block == nullptr) return;
    if (zero_)
        alloc_->DeAllocZero(block, __FILE__, __LINE__, MemStatStaticMemoryPools);
    else
        alloc_->DeAllocCWay(block, __FILE__, __LINE__, MemStatStaticMemoryPools);
}

}  // namespace tvo

#endif  // TVO_MEMMANAGER_MEMBLOCKPOOL_H
