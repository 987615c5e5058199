// An allocator adapter for node-based containers (ordered indices, lists) whose elements come and
// go all the time: a freed single element goes on a free list and the next insertion takes it
// back, so a container that is emptied and refilled stops allocating once it has reached its
// largest size. The kept blocks stay charged to their statistic class until the list is dropped.
#ifndef TVO_MEMMANAGER_MEMSTL_POOL_H
#define TVO_MEMMANAGER_MEMSTL_POOL_H

#include <cstddef>
#include <limits>
#include <type_traits>

#include "memmanager/memalloc.h"
#include "tools/assertion.h"
#include "tools/exc.h"

namespace tvo {

// The free blocks of one element size. It must outlive every container that allocates through
// it (declare it before them); its destructor gives the kept blocks back to the allocator.
class MemFreeList {
public:
    MemFreeList(MemAlloc* alloc, MemStatTypes stat) noexcept : alloc_(alloc), stat_(stat) {}
    MemFreeList(const MemFreeList&) = delete;
    MemFreeList& operator=(const MemFreeList&) = delete;
    ~MemFreeList() { Release(); }

    MemAlloc* GetMemAlloc() const noexcept { return alloc_; }
    MemStatTypes GetStat() const noexcept { return stat_; }

    // One element of type T: from the list when it holds blocks of T's size, else a new block.
    template <class T>
    T* Take() {
        if (head_ != nullptr && Serves<T>()) {
            Link* p = head_;
            head_ = p->next;
            return reinterpret_cast<T*>(p);
        }
        T* p = alloc_->template AllocCWay<T>(1, __FILE__, __LINE__, stat_);
        // The first type taken decides the list's block size; others bypass the list.
        if (release_ == nullptr) {
            size_ = sizeof(T);
            align_ = alignof(T);
            release_ = &ReleaseAs<T>;
        }
        return p;
    }

    // Keeps a block of one T that Take returned.
    template <class T>
    void Give(T* p) noexcept {
        if (!Serves<T>()) {
            alloc_->DeAllocCWay(p, __FILE__, __LINE__, stat_);
            return;
        }
        Link* l = reinterpret_cast<Link*>(p);
        l->next = head_;
        head_ = l;
    }

    // Gives every kept block back to the allocator.
    void Release() noexcept {
        while (head_ != nullptr) {
            Link* p = head_;
            head_ = p->next;
            release_(alloc_, p, stat_);
        }
    }

private:
    struct Link {
        Link* next;
    };

    template <class T>
    bool Serves() const noexcept {
        return sizeof(T) >= sizeof(Link) && alignof(T) >= alignof(Link) && sizeof(T) == size_ &&
               alignof(T) == align_;
    }

    template <class T>
    static void ReleaseAs(MemAlloc* alloc, void* p, MemStatTypes stat) noexcept {
        alloc->DeAllocCWay(static_cast<T*>(p), __FILE__, __LINE__, stat);
    }

    MemAlloc* alloc_;
    MemStatTypes stat_;
    Link* head_ = nullptr;
    std::size_t size_ = 0;
    std::size_t align_ = 0;
    void (*release_)(MemAlloc*, void*, MemStatTypes) = nullptr;
};

// Allocates single elements through a free list and arrays (the few a node container makes)
// directly from the list's allocator and class. Copies and rebound adapters share the list.
template <class T>
class MemStlPooled {
public:
    typedef T value_type;
    typedef std::size_t size_type;
    typedef std::ptrdiff_t difference_type;
    typedef std::true_type propagate_on_container_swap;
    typedef std::true_type propagate_on_container_move_assignment;
    typedef std::false_type propagate_on_container_copy_assignment;
    typedef std::false_type is_always_equal;
    template <class U>
    struct rebind {
        typedef MemStlPooled<U> other;
    };

    explicit MemStlPooled(MemFreeList* list) noexcept : list_(list) {}
    template <class U>
    MemStlPooled(const MemStlPooled<U>& other) noexcept : list_(other.GetFreeList()) {}

    T* allocate(size_type n, const void* hint) {
        (void)hint;
        return allocate(n);
    }

    T* allocate(size_type n) {
        TVO_TRY {
            if (list_ == nullptr)
                TvoAssertionFailedMsg("list_!=__null", __PRETTY_FUNCTION__, __FILE__, __LINE__);
            if (n == 1) return list_->template Take<T>();
            return list_->GetMemAlloc()->template AllocCWay<T>(n, __FILE__, __LINE__, list_->GetStat());
        }
        TVO_CATCH
    }

    void deallocate(T* p, size_type n) noexcept {
        if (list_ == nullptr) {
            TvoAssertionFailedNoThrow("list_!=__null", __PRETTY_FUNCTION__, __FILE__, __LINE__);
            return;
        }
        if (n == 1)
            list_->Give(p);
        else
            list_->GetMemAlloc()->DeAllocCWay(p, __FILE__, __LINE__, list_->GetStat());
    }

    size_type max_size() const noexcept {
        return (std::numeric_limits<size_type>::max() - MemAlloc::kHeader - 8) / sizeof(T);
    }

    MemFreeList* GetFreeList() const noexcept { return list_; }

private:
    MemFreeList* list_;
};

template <class T, class U>
bool operator==(const MemStlPooled<T>& a, const MemStlPooled<U>& b) noexcept {
    return a.GetFreeList() == b.GetFreeList();
}
template <class T, class U>
bool operator!=(const MemStlPooled<T>& a, const MemStlPooled<U>& b) noexcept {
    return !(a == b);
}

}  // namespace tvo

#endif  // TVO_MEMMANAGER_MEMSTL_POOL_H
