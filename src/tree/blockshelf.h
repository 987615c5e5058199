// Freed blocks of one object type kept for the next object of that type: a search that frees and
// makes nodes at the same pace then takes nothing from the allocator. The blocks come from a
// context's counted allocator and stay charged to their statistic class while they are kept.
#ifndef TVO_TREE_BLOCKSHELF_H
#define TVO_TREE_BLOCKSHELF_H

#include <cstddef>
#include <vector>

#include "memmanager/memalloc.h"
#include "memmanager/memstl.h"

namespace tvo {

template <class T>
class BlockShelf {
public:
    // The blocks are of class stat, the shelf's record of them of class recordStat. At most limit
    // blocks are kept; a block given back beyond them goes to the allocator.
    BlockShelf(MemAlloc& alloc, MemStatTypes stat, MemStatTypes recordStat, std::size_t limit)
        : alloc_(&alloc), stat_(stat), limit_(limit), blocks_(MemStl<T*>(&alloc, recordStat)) {}
    BlockShelf(const BlockShelf&) = delete;
    BlockShelf& operator=(const BlockShelf&) = delete;
    ~BlockShelf() {
        // A destructor must not throw; a failed release has been reported by its handler.
        try {
            Release();
        } catch (...) {
        }
    }

    // Raw storage for one T: a kept block, else a new one.
    T* Take(const char* file, int line) {
        if (blocks_.empty()) return alloc_->template AllocCWay<T>(1, file, line, stat_);
        T* p = blocks_.back();
        blocks_.pop_back();
        return p;
    }

    // Keeps the block of p, whose object is destroyed already; a block that finds no room on the
    // shelf goes back to the allocator.
    void Keep(T* p, const char* file, int line) {
        if (p == nullptr) return;
        if (blocks_.size() < limit_) {
            try {
                blocks_.push_back(p);
                return;
            } catch (...) {
                // No room for the record: the block goes back below and nothing is lost.
                detail::NoteAbsorbedAllocationFailure();
            }
        }
        alloc_->DeAllocCWay(p, file, line, stat_);
    }

    // Gives a block straight back to the allocator (one whose object could not be made).
    void Discard(T* p, const char* file, int line) { alloc_->DeAllocCWay(p, file, line, stat_); }

    // Gives every kept block back to the allocator, and the shelf's own record.
    void Release() {
        for (T* p : blocks_) alloc_->DeAllocCWay(p, __FILE__, __LINE__, stat_);
        std::vector<T*, MemStl<T*>>(blocks_.get_allocator()).swap(blocks_);
    }

    std::size_t GetNumKept() const { return blocks_.size(); }

private:
    MemAlloc* alloc_;
    MemStatTypes stat_;
    std::size_t limit_;
    std::vector<T*, MemStl<T*>> blocks_;
};

}  // namespace tvo

#endif  // TVO_TREE_BLOCKSHELF_H
