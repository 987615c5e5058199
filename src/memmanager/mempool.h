// Pool of fixed-size elements carved from larger system blocks; gives emptied blocks back to the
// system once too many have accumulated.
#ifndef TVO_MEMMANAGER_MEMPOOL_H
#define TVO_MEMMANAGER_MEMPOOL_H

#include <boost/intrusive/slist.hpp>
#include <cstdint>
#include <vector>

namespace tvo {

// Stands for one element: in the free list while the element is free (block_ = block index + 1),
// otherwise a spare in the use list (block_ = 0). Copies are unlinked.
struct TvoMemPoolHook
    : public boost::intrusive::slist_base_hook<boost::intrusive::link_mode<boost::intrusive::safe_link>> {
    TvoMemPoolHook(char* ptr, uint64_t block) : ptr_(ptr), block_(block) {}

    char* ptr_;       // start of the element (its 8-byte block-index prefix)
    uint64_t block_;  // block index + 1 while free, 0 for a spare
};

class MemPool {
public:
    MemPool();
    ~MemPool();
    MemPool(const MemPool&) = delete;
    MemPool& operator=(const MemPool&) = delete;

    // Usable bytes of an element and elements per block. Refused with code 3 while elements are
    // handed out; otherwise every block is given back first.
    void SetSize(unsigned long size, unsigned long elemsPerBlock);

    // One element, or null while the pool is not sized.
    void* Malloc();

    // Gives back an element of this pool; null is ignored.
    void Free(void* p);

    // Gives every block back to the system and forgets all elements.
    void ReleaseMem();

private:
    friend class MemPoolPeer;

    typedef boost::intrusive::slist<TvoMemPoolHook, boost::intrusive::constant_time_size<false>,
                                    boost::intrusive::linear<false>, boost::intrusive::cache_last<false>>
        HookList;

    void allocate_block();
    void Compact();
    void RebuildLists();

    std::vector<char*> blocks_;        // block starts by slot; null once given back
    std::vector<uint64_t> freeslots_;  // slots of blocks given back; the last is reused first
    std::vector<int64_t> used_;        // elements handed out, per slot
    uint64_t emptyblocks_;             // allocated blocks with nothing handed out
    uint64_t inuse_;                   // bytes handed out
    uint64_t elemsize_;                // usable size + 8
    uint64_t blocksize_;               // elements per block
    HookList freelist_;
    HookList uselist_;
    std::vector<TvoMemPoolHook> hooks_;  // blocksize_ hooks per allocated block
};

}  // namespace tvo

#endif  // TVO_MEMMANAGER_MEMPOOL_H
