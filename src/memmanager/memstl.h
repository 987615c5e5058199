// Allocator adapters that let standard containers allocate through a context's counted allocator,
// charged to one statistic class.
#ifndef TVO_MEMMANAGER_MEMSTL_H
#define TVO_MEMMANAGER_MEMSTL_H

#include <cstddef>
#include <limits>
#include <type_traits>
#include <vector>

#include "memmanager/memalloc.h"
#include "tools/assertion.h"
#include "tools/exc.h"

namespace tvo {

// A copy of a container, or a rebound adapter, allocates from the same MemAlloc and class as its
// source. Swapping and move-assigning containers carry their adapters along, so storage always
// goes back to the allocator and class it was charged to.
// The member types every counted allocator adapter of the library shares: containers swap and
// move-assign their adapters along, a copy of a container takes its source's, and two adapters are
// equal only when they serve the same storage. A is the adapter's template, for rebinding.
template <template <class> class A, class T>
struct CountedAllocatorTypes {
    typedef T value_type;
    typedef std::size_t size_type;
    typedef std::ptrdiff_t difference_type;
    typedef std::true_type propagate_on_container_swap;
    typedef std::true_type propagate_on_container_move_assignment;
    typedef std::false_type propagate_on_container_copy_assignment;
    typedef std::false_type is_always_equal;
    template <class U>
    struct rebind {
        typedef A<U> other;
    };
};

template <class T>
class MemStl : public CountedAllocatorTypes<MemStl, T> {
public:
    typedef std::size_t size_type;

    // Without an allocator: any allocation is an internal error.
    MemStl() noexcept : alloc_(nullptr), stat_(MemStatOther) {}
    MemStl(MemAlloc* alloc, MemStatTypes stat) noexcept : alloc_(alloc), stat_(stat) {}
    template <class U>
    MemStl(const MemStl<U>& other) noexcept : alloc_(other.GetMemAlloc()), stat_(other.GetStat()) {}

    T* allocate(size_type n, const void* hint) {
        (void)hint;
        return allocate(n);
    }

    T* allocate(size_type n) {
        TVO_TRY {
            if (alloc_ == nullptr)
                TvoAssertionFailedMsg("alloc_!=__null", __PRETTY_FUNCTION__, __FILE__, __LINE__);
            return alloc_->template AllocCWay<T>(n, __FILE__, __LINE__, stat_);
        }
        TVO_CATCH
    }

    // The count is not needed: the block's header holds it. Runs inside container destructors,
    // so a missing allocator is reported without a throw.
    void deallocate(T* p, size_type n) noexcept {
        (void)n;
        if (alloc_ == nullptr) {
            TvoAssertionFailedNoThrow("alloc_!=__null", __PRETTY_FUNCTION__, __FILE__, __LINE__);
            return;
        }
        alloc_->DeAllocCWay(p, __FILE__, __LINE__, stat_);
    }

    size_type max_size() const noexcept {
        return (std::numeric_limits<size_type>::max() - MemAlloc::kHeader - 8) / sizeof(T);
    }

    MemAlloc* GetMemAlloc() const noexcept { return alloc_; }
    MemStatTypes GetStat() const noexcept { return stat_; }

private:
    MemAlloc* alloc_;
    MemStatTypes stat_;
};

template <class T, class U>
bool operator==(const MemStl<T>& a, const MemStl<U>& b) noexcept {
    return a.GetMemAlloc() == b.GetMemAlloc() && a.GetStat() == b.GetStat();
}
template <class T, class U>
bool operator!=(const MemStl<T>& a, const MemStl<U>& b) noexcept {
    return !(a == b);
}

// The same adapter over zero-filled blocks.
template <class T>
class MemStlZero : public MemStl<T> {
public:
    template <class U>
    struct rebind {
        typedef MemStlZero<U> other;
    };

    MemStlZero() noexcept = default;
    MemStlZero(MemAlloc* alloc, MemStatTypes stat) noexcept : MemStl<T>(alloc, stat) {}
    template <class U>
    MemStlZero(const MemStlZero<U>& other) noexcept : MemStl<T>(other.GetMemAlloc(), other.GetStat()) {}

    T* allocate(typename MemStl<T>::size_type n, const void* hint) {
        (void)hint;
        return allocate(n);
    }

    T* allocate(typename MemStl<T>::size_type n) {
        TVO_TRY {
            MemAlloc* alloc = this->GetMemAlloc();
            if (alloc == nullptr)
                TvoAssertionFailedMsg("alloc_!=__null", __PRETTY_FUNCTION__, __FILE__, __LINE__);
            return alloc->template AllocZero<T>(n, __FILE__, __LINE__, this->GetStat());
        }
        TVO_CATCH
    }

    void deallocate(T* p, typename MemStl<T>::size_type n) noexcept {
        (void)n;
        MemAlloc* alloc = this->GetMemAlloc();
        if (alloc == nullptr) {
            TvoAssertionFailedNoThrow("alloc_!=__null", __PRETTY_FUNCTION__, __FILE__, __LINE__);
            return;
        }
        alloc->DeAllocZero(p, __FILE__, __LINE__, this->GetStat());
    }
};

template <class T>
using TvoVector = std::vector<T, MemStl<T>>;

}  // namespace tvo

#endif  // TVO_MEMMANAGER_MEMSTL_H
