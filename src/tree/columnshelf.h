// Freed column blocks of the node differences, kept by element count for the next column of that
// length: the records of a search come and go at similar sizes, so a stored record then takes a
// block freed by an earlier one instead of one from the system. Only blocks beyond the
// allocator's pooled sizes are kept; every kept block stays charged to the class it came with.
#ifndef TVO_TREE_COLUMNSHELF_H
#define TVO_TREE_COLUMNSHELF_H

#include <cstddef>
#include <functional>
#include <limits>
#include <map>
#include <vector>

#include "memmanager/memalloc.h"
#include "memmanager/memstl.h"

namespace tvo {

// Kept blocks of one element type, by element count; all of one allocator and class.
template <class T>
class ColumnShelf {
public:
    ColumnShelf(MemAlloc& alloc, MemStatTypes stat, std::size_t limit)
        : alloc_(&alloc),
          stat_(stat),
          limit_(limit),
          kept_(0),
          byCount_(std::less<std::size_t>(),
                   MemStl<std::pair<const std::size_t, Blocks>>(&alloc, MemStatMipTree)) {}
    ColumnShelf(const ColumnShelf&) = delete;
    ColumnShelf& operator=(const ColumnShelf&) = delete;
    ~ColumnShelf() {
        // A destructor must not throw; a failed release has been reported by its handler.
        try {
            Release();
        } catch (...) {
        }
    }

    MemAlloc* GetMemAlloc() const { return alloc_; }
    MemStatTypes GetStat() const { return stat_; }
    std::size_t GetNumKept() const { return kept_; }

    // A kept block of exactly n elements, or null.
    T* Take(std::size_t n) {
        if (!Kept(n)) return nullptr;
        const auto it = byCount_.find(n);
        if (it == byCount_.end() || it->second.empty()) return nullptr;
        T* p = it->second.back();
        it->second.pop_back();
        --kept_;
        return p;
    }

    // Keeps a block of n elements; false when it is not kept (the caller gives it back).
    bool Keep(T* p, std::size_t n) noexcept {
        if (p == nullptr || !Kept(n) || kept_ >= limit_) return false;
        try {
            auto it = byCount_.find(n);
            if (it == byCount_.end())
                it = byCount_.emplace(n, Blocks(MemStl<T*>(alloc_, MemStatMipTree))).first;
            it->second.push_back(p);
        } catch (...) {
            // Without room on the shelf the block goes back to the allocator: nothing is lost.
            detail::NoteAbsorbedAllocationFailure();
            return false;
        }
        ++kept_;
        return true;
    }

    // Gives every kept block back to the allocator, and the shelf's own records.
    void Release() {
        for (auto& entry : byCount_)
            for (T* p : entry.second) alloc_->DeAllocCWay(p, __FILE__, __LINE__, stat_);
        byCount_.clear();
        kept_ = 0;
    }

private:
    typedef std::vector<T*, MemStl<T*>> Blocks;

    // Blocks the allocator pools itself are left to it.
    static bool Kept(std::size_t n) {
        return n > (MemAlloc::kMaxPooled - MemAlloc::kHeader) / sizeof(T) &&
               n < std::numeric_limits<std::size_t>::max() / sizeof(T);
    }

    MemAlloc* alloc_;
    MemStatTypes stat_;
    std::size_t limit_;
    std::size_t kept_;
    std::map<std::size_t, Blocks, std::less<std::size_t>, MemStl<std::pair<const std::size_t, Blocks>>>
        byCount_;
};

// The shelves of the difference records' columns: the one block of a bound part (held as
// doubles) and the two columns of the dual-weight part, each charged to its own class.
struct ColumnShelves {
    ColumnShelves(MemAlloc& alloc, std::size_t limit)
        : doubles(alloc, MemStatMipTreeNodeDiffBound, limit),
          weightIdx(alloc, MemStatMipTreeNodeDiffWei, limit),
          weightDelta(alloc, MemStatMipTreeNodeDiffWei, limit) {}
    void Release() {
        doubles.Release();
        weightIdx.Release();
        weightDelta.Release();
    }
    // The shelf of element type T and class stat; null for a column kind kept on none.
    template <class T>
    ColumnShelf<T>* For(MemStatTypes stat);

    ColumnShelf<double> doubles;
    ColumnShelf<int> weightIdx;
    ColumnShelf<double> weightDelta;
};

template <>
inline ColumnShelf<int>* ColumnShelves::For<int>(MemStatTypes stat) {
    return stat == weightIdx.GetStat() ? &weightIdx : nullptr;
}
template <>
inline ColumnShelf<double>* ColumnShelves::For<double>(MemStatTypes stat) {
    return stat == doubles.GetStat() ? &doubles : stat == weightDelta.GetStat() ? &weightDelta : nullptr;
}

// A counted allocator (as MemStl) that takes blocks from, and gives them to, the shelves when it
// has them; without shelves it is MemStl.
template <class T>
class ShelfStl : public CountedAllocatorTypes<ShelfStl, T> {
public:
    typedef std::size_t size_type;

    ShelfStl(MemAlloc* alloc, MemStatTypes stat, ColumnShelves* shelves) noexcept
        : alloc_(alloc), stat_(stat), shelves_(shelves) {}
    template <class U>
    ShelfStl(const ShelfStl<U>& other) noexcept
        : alloc_(other.GetMemAlloc()), stat_(other.GetStat()), shelves_(other.GetShelves()) {}

    T* allocate(size_type n) {
        if (ColumnShelf<T>* shelf = Shelf())
            if (T* p = shelf->Take(n)) return p;
        return MemStl<T>(alloc_, stat_).allocate(n);
    }
    void deallocate(T* p, size_type n) noexcept {
        ColumnShelf<T>* shelf = Shelf();
        if (shelf != nullptr && shelf->Keep(p, n)) return;
        MemStl<T>(alloc_, stat_).deallocate(p, n);
    }
    size_type max_size() const noexcept { return MemStl<T>(alloc_, stat_).max_size(); }

    MemAlloc* GetMemAlloc() const noexcept { return alloc_; }
    MemStatTypes GetStat() const noexcept { return stat_; }
    ColumnShelves* GetShelves() const noexcept { return shelves_; }

private:
    // Blocks on a shelf belong to its allocator and class; any other goes its own way.
    ColumnShelf<T>* Shelf() const noexcept {
        if (shelves_ == nullptr) return nullptr;
        ColumnShelf<T>* shelf = shelves_->template For<T>(stat_);
        return shelf != nullptr && shelf->GetMemAlloc() == alloc_ ? shelf : nullptr;
    }

    MemAlloc* alloc_;
    MemStatTypes stat_;
    ColumnShelves* shelves_;
};

template <class T, class U>
bool operator==(const ShelfStl<T>& a, const ShelfStl<U>& b) noexcept {
    return a.GetMemAlloc() == b.GetMemAlloc() && a.GetStat() == b.GetStat() &&
           a.GetShelves() == b.GetShelves();
}
template <class T, class U>
bool operator!=(const ShelfStl<T>& a, const ShelfStl<U>& b) noexcept {
    return !(a == b);
}

template <class T>
using ShelfVector = std::vector<T, ShelfStl<T>>;

}  // namespace tvo

#endif  // TVO_TREE_COLUMNSHELF_H
