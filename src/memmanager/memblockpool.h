// Recycling pool of fixed-length slots of T, carved from blocks of a counted allocator. Slots
// given back are handed out again (last in, first out); memory goes back to the allocator only
// when the pool releases everything at once.
#ifndef TVO_MEMMANAGER_MEMBLOCKPOOL_H
#define TVO_MEMMANAGER_MEMBLOCKPOOL_H

#include <algorithm>
#include <boost/intrusive/slist.hpp>
#include <limits>
#include <new>
#include <type_traits>
#include <vector>

#include "memmanager/memalloc.h"
#include "tools/assertion.h"
#include "tools/exc.h"

namespace tvo {

// Stands for one slot. Records in the use list are interchangeable carriers: a give-back stores
// the slot in whichever record it takes. Copies are unlinked.
template <class T>
struct TvoMemBlockPoolHook
    : public boost::intrusive::slist_base_hook<boost::intrusive::link_mode<boost::intrusive::safe_link>> {
    TvoMemBlockPoolHook(T* ptr, bool isFree) : ptr_(ptr), free_(isFree) {}

    T* ptr_;
    bool free_;  // belongs on the free list; lets both lists be rebuilt after the records moved
};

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

    bool InUse() const { return !uselist_.empty(); }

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
    typedef TvoMemBlockPoolHook<T> Hook;
    typedef boost::intrusive::slist<Hook, boost::intrusive::constant_time_size<false>,
                                    boost::intrusive::linear<false>, boost::intrusive::cache_last<false>>
        HookList;

    void allocate_block();
    void DeAllocBlock(T* block);

    MemAlloc* alloc_;
    std::vector<T*> blocks_;
    unsigned long dim_;
    unsigned long blocksize_;
    bool zero_;
    HookList freelist_;
    HookList uselist_;
    std::vector<Hook> hooks_;
};

template <class T>
MemBlockPool<T>::~MemBlockPool() {
    // Nothing here can fail in correct use; a destructor must not throw in any case.
    try {
        ReleaseMem();
    } catch (...) {
        freelist_.clear();
        uselist_.clear();
    }
}

template <class T>
void MemBlockPool<T>::SetSize(unsigned long dim, unsigned long blocksize) {
    TVO_TRY {
        if (uselist_.size() != 0) TVO_THROW(TvoRetSpaceLeak);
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
        freelist_.clear();
        uselist_.clear();
        hooks_.clear();
        blocks_.clear();
    }
    TVO_CATCH
}

template <class T>
T* MemBlockPool<T>::new_() {
    TVO_TRY {
        if (dim_ * blocksize_ == 0) return nullptr;
        if (freelist_.empty()) allocate_block();
        Hook& h = freelist_.front();
        h.free_ = false;
        freelist_.pop_front();
        uselist_.push_front(h);
        // Default-initialisation of a trivial type writes nothing: skipping it keeps a recycled
        // slot's contents without doubt.
        if constexpr (!std::is_trivially_default_constructible<T>::value) new (static_cast<void*>(h.ptr_)) T;
        return h.ptr_;
    }
    TVO_CATCH
}

template <class T>
void MemBlockPool<T>::delete_(T* p) {
    TVO_TRY {
        if (p == nullptr) return;
        // A give-back with nothing handed out is a double free: it would write into the list root.
        TVO_ASSERT(!uselist_.empty());
        if constexpr (!std::is_trivially_destructible<T>::value) p->~T();
        Hook& h = uselist_.front();
        uselist_.pop_front();
        h.ptr_ = p;
        h.free_ = true;
        freelist_.push_front(h);
    }
    TVO_CATCH
}

// Runs only when the free list is empty. The block and the larger record vector are both obtained
// before any list changes, so a refusal leaves the pool as it was.
template <class T>
void MemBlockPool<T>::allocate_block() {
    TVO_TRY {
        TVO_ASSERT(alloc_ != nullptr);
        if (blocksize_ != 0 && dim_ > std::numeric_limits<unsigned long>::max() / blocksize_)
            throw std::bad_alloc();
        const size_t m = hooks_.size();
        std::vector<Hook> moved;
        const bool grow = m + blocksize_ > hooks_.capacity();
        // The record vector grows geometrically: growing it to the exact new size would copy every
        // record and relink both lists on every new block, quadratic in the slots of a pool that
        // takes one slot a block.
        if (grow) moved.reserve(std::max<size_t>(m + blocksize_, 2 * hooks_.capacity()));

        const unsigned long n = dim_ * blocksize_;
        T* block = zero_ ? alloc_->template AllocZero<T>(n, __FILE__, __LINE__, MemStatStaticMemoryPools)
                         : alloc_->template AllocCWay<T>(n, __FILE__, __LINE__, MemStatStaticMemoryPools);
        try {
            blocks_.push_back(block);
        } catch (...) {
            DeAllocBlock(block);
            throw;
        }

        // Nothing below allocates.
        if (grow) {
            freelist_.clear();
            uselist_.clear();
            moved.insert(moved.end(), hooks_.begin(), hooks_.end());
            hooks_.swap(moved);
            for (Hook& h : hooks_) {
                if (h.free_)
                    freelist_.push_front(h);
                else
                    uselist_.push_front(h);
            }
        }
        // The block's last slot ends up at the front, so it is handed out first.
        for (unsigned long k = 0; k < blocksize_; ++k) {
            hooks_.emplace_back(block + k * dim_, true);
            freelist_.push_front(hooks_.back());
        }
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
