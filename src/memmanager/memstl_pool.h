// An allocator adapter for node-based containers (ordered indices, lists) whose elements come and
// go all the time: a freed single element goes on a free list and the next insertion takes it
// back, so a container that is emptied and refilled stops allocating once it has reached its
// largest size, and a growing one allocates a chunk of elements at a time. The kept blocks stay
// charged to their statistic class until the list is dropped.
#ifndef TVO_MEMMANAGER_MEMSTL_POOL_H
#define TVO_MEMMANAGER_MEMSTL_POOL_H

#include <cstddef>

#include "memmanager/memalloc.h"
#include "memmanager/memstl.h"
#include "tools/assertion.h"
#include "tools/exc.h"

namespace tvo {

// The free blocks of one element size, carved from chunks that grow geometrically, so that a
// growing container takes few blocks from the allocator. It must outlive every container that
// allocates through it (declare it before them); its destructor gives the chunks back, which
// holds every block the containers took.
class MemFreeList {
public:
    MemFreeList(MemAlloc* alloc, MemStatTypes stat) noexcept : alloc_(alloc), stat_(stat) {}
    MemFreeList(const MemFreeList&) = delete;
    MemFreeList& operator=(const MemFreeList&) = delete;
    ~MemFreeList() {
        while (chunks_ != nullptr) {
            Link* c = chunks_;
            chunks_ = c->next;
            release_(alloc_, c, stat_);
        }
    }

    MemAlloc* GetMemAlloc() const noexcept { return alloc_; }
    MemStatTypes GetStat() const noexcept { return stat_; }

    // One element of type T. The first type taken decides the list's block size; elements of
    // other types bypass the list.
    template <class T>
    T* Take() {
        if (release_ == nullptr && sizeof(T) >= sizeof(Link) && alignof(T) >= alignof(Link)) {
            size_ = sizeof(T);
            align_ = alignof(T);
            release_ = &ReleaseAs<T>;
        }
        if (!Serves<T>()) return alloc_->template AllocCWay<T>(1, __FILE__, __LINE__, stat_);
        if (head_ == nullptr) Grow<T>();
        Link* p = head_;
        head_ = p->next;
        return reinterpret_cast<T*>(p);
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

private:
    struct Link {
        Link* next;
    };
    static constexpr std::size_t kFirstChunk = 8;
    static constexpr std::size_t kLargestChunk = 1024;

    template <class T>
    bool Serves() const noexcept {
        return release_ != nullptr && sizeof(T) == size_ && alignof(T) == align_;
    }

    // A new chunk: its first element links the chunks, the others go on the free list.
    template <class T>
    void Grow() {
        T* chunk = alloc_->template AllocCWay<T>(chunkSize_ + 1, __FILE__, __LINE__, stat_);
        Link* c = reinterpret_cast<Link*>(chunk);
        c->next = chunks_;
        chunks_ = c;
        for (std::size_t k = chunkSize_; k >= 1; --k) {
            Link* l = reinterpret_cast<Link*>(chunk + k);
            l->next = head_;
            head_ = l;
        }
        if (chunkSize_ < kLargestChunk) chunkSize_ *= 2;
    }

    template <class T>
    static void ReleaseAs(MemAlloc* alloc, void* p, MemStatTypes stat) noexcept {
        alloc->DeAllocCWay(static_cast<T*>(p), __FILE__, __LINE__, stat);
    }

    MemAlloc* alloc_;
    MemStatTypes stat_;
    Link* head_ = nullptr;
    Link* chunks_ = nullptr;
    std::size_t chunkSize_ = kFirstChunk;
    std::size_t size_ = 0;
    std::size_t align_ = 0;
    void (*release_)(MemAlloc*, void*, MemStatTypes) = nullptr;
};

// Allocates single elements through a free list and arrays (the few a node container makes)
// directly from the list's allocator and class. Copies and rebound adapters share the list.
template <class T>
class MemStlPooled : public CountedAllocatorTypes<MemStlPooled, T> {
public:
    typedef std::size_t size_type;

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
            return MemStl<T>(list_->GetMemAlloc(), list_->GetStat()).allocate(n);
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
            MemStl<T>(list_->GetMemAlloc(), list_->GetStat()).deallocate(p, n);
    }

    size_type max_size() const noexcept { return MemStl<T>().max_size(); }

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
