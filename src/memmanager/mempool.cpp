#include "memmanager/mempool.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "tools/assertion.h"
#include "tools/exc.h"

namespace tvo {

namespace {
constexpr uint64_t kPrefix = 8;  // bytes in front of each element: the index of its block
}

MemPool::MemPool() : emptyblocks_(0), inuse_(0), elemsize_(0), blocksize_(0) {}

MemPool::~MemPool() {
    ReleaseMem();
}

void MemPool::SetSize(unsigned long size, unsigned long elemsPerBlock) {
    TVO_TRY {
        if (uselist_.size() != 0) TVO_THROW(TvoRetSpaceLeak);
        ReleaseMem();
        emptyblocks_ = 0;
        inuse_ = 0;
        elemsize_ = size + kPrefix;
        blocksize_ = elemsPerBlock;
    }
    TVO_CATCH
}

void* MemPool::Malloc() {
    TVO_TRY {
        if (elemsize_ * blocksize_ == 0) return nullptr;
        if (freelist_.empty()) allocate_block();
        TvoMemPoolHook& h = freelist_.front();
        freelist_.pop_front();
        uselist_.push_front(h);
        inuse_ += elemsize_;
        const uint64_t block = h.block_ - 1;
        std::memcpy(h.ptr_, &block, kPrefix);
        h.block_ = 0;
        if (used_[block]++ == 0) --emptyblocks_;
        return h.ptr_ + kPrefix;
    }
    TVO_CATCH
}

// Every allocation (block, slot records, hook vector) is made before any list or record changes,
// so a refusal leaves the pool exactly as it was.
void MemPool::allocate_block() {
    TVO_TRY {
        if (elemsize_ > std::numeric_limits<uint64_t>::max() / blocksize_) throw std::bad_alloc();
        const uint64_t bytes = elemsize_ * blocksize_;
        // Capacities grow geometrically: growing the hook vector to the exact new size would copy
        // every hook on every new block, quadratic in the number of pooled elements. The slot
        // records start with room for four blocks.
        if (freeslots_.empty()) {
            if (blocks_.size() == blocks_.capacity()) blocks_.reserve(2 * blocks_.size() + 4);
            if (used_.size() == used_.capacity()) used_.reserve(2 * used_.size() + 4);
        }
        const size_t hookCount = hooks_.size() + blocksize_;
        std::vector<TvoMemPoolHook> moved;
        if (hookCount > hooks_.capacity()) moved.reserve(std::max(hookCount, 2 * hooks_.capacity()));

        char* block = static_cast<char*>(std::malloc(bytes));
        if (block == nullptr) throw std::bad_alloc();

        // Nothing below allocates.
        uint64_t slot;
        if (!freeslots_.empty()) {
            slot = freeslots_.back();
            freeslots_.pop_back();
            blocks_[slot] = block;
            used_[slot] = 0;
        } else {
            slot = blocks_.size();
            blocks_.push_back(block);
            used_.push_back(0);
        }
        if (hookCount > hooks_.capacity()) {
            freelist_.clear();
            uselist_.clear();
            moved.insert(moved.end(), hooks_.begin(), hooks_.end());
            hooks_.swap(moved);
            RebuildLists();
        }
        // The block's last element ends up at the front, so it is handed out first.
        for (uint64_t k = 0; k < blocksize_; ++k) {
            hooks_.emplace_back(block + k * elemsize_, slot + 1);
            freelist_.push_front(hooks_.back());
        }
        ++emptyblocks_;
    }
    TVO_CATCH
}

void MemPool::RebuildLists() {
    for (TvoMemPoolHook& h : hooks_) {
        if (h.block_ != 0)
            freelist_.push_front(h);
        else
            uselist_.push_front(h);
    }
}

void MemPool::Free(void* p) {
    if (p == nullptr) return;
    // A give-back with nothing handed out is a double free; refusing it keeps the lists intact.
    // Deallocation must not throw, so the check only reports.
    if (uselist_.empty()) {
        TvoAssertionFailedNoThrow("!uselist_.empty()", __PRETTY_FUNCTION__, __FILE__, __LINE__);
        return;
    }
    TvoMemPoolHook& h = uselist_.front();
    uselist_.pop_front();
    char* start = static_cast<char*>(p) - kPrefix;
    uint64_t block;
    std::memcpy(&block, start, kPrefix);
    if (--used_[block] == 0) ++emptyblocks_;
    h.block_ = block + 1;
    h.ptr_ = start;
    freelist_.push_front(h);
    inuse_ -= elemsize_;

    const size_t n = blocks_.size();
    if (n >= 3 && static_cast<double>(emptyblocks_) > 0.1 * static_cast<double>(n)) Compact();
}

// Gives every empty block back. The slot records are reserved first; when that is refused the
// empty blocks are simply kept until a later give-back, so freeing never throws. The surviving
// hooks close up in place, so the hook vector keeps its capacity for the blocks that follow: a
// pool that empties and refills a block around the threshold then allocates only the block.
void MemPool::Compact() {
    try {
        freeslots_.reserve(freeslots_.size() + emptyblocks_);
    } catch (const std::exception&) {
        return;
    }
    for (size_t i = 0; i < blocks_.size(); ++i) {
        if (used_[i] == 0 && blocks_[i] != nullptr) {
            freeslots_.push_back(i);
            std::free(blocks_[i]);
            blocks_[i] = nullptr;
        }
    }
    freelist_.clear();
    uselist_.clear();
    // Assigning a hook copies its element and leaves the link state of the target (unlinked).
    size_t kept = 0;
    for (size_t k = 0; k < hooks_.size(); ++k) {
        const TvoMemPoolHook& h = hooks_[k];
        if (h.block_ != 0 && blocks_[h.block_ - 1] == nullptr) continue;
        if (kept != k) hooks_[kept] = h;
        ++kept;
    }
    hooks_.erase(hooks_.begin() + static_cast<std::ptrdiff_t>(kept), hooks_.end());
    RebuildLists();
    emptyblocks_ = 0;
}

void MemPool::ReleaseMem() {
    for (char* block : blocks_) std::free(block);
    freelist_.clear();
    uselist_.clear();
    std::vector<char*>().swap(blocks_);
    std::vector<uint64_t>().swap(freeslots_);
    std::vector<int64_t>().swap(used_);
    std::vector<TvoMemPoolHook>().swap(hooks_);
    emptyblocks_ = 0;
    inuse_ = 0;
}

}  // namespace tvo
