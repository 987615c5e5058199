/*
 * Exercises the pool allocator through Malloc, Free and SetSize, and checks the bookkeeping behind
 * them by way of a friend-style peer that reads private members. The tests fill blocks of known
 * element counts, free chosen elements, and then look at which block slots are still live. Byte
 * figures count 8 extra bytes per element on top of the requested size. Freed pointers are
 * compared with later ones, because the order in which elements come back is part of what is
 * tested.
 */
#include "memmanager/mempool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tools/excinfo.h"

namespace tvo {

class MemPoolPeer {
public:
    static size_t Slots(const MemPool& p) { return p.blocks_.size(); }
    // A released block leaves a null entry in its slot, so the number of slots can exceed the
    // number of live blocks.
    static size_t LiveBlocks(const MemPool& p) {
        size_t n = 0;
        for (char* b : p.blocks_) n += b != nullptr;
        return n;
    }
    static uint64_t EmptyBlocks(const MemPool& p) { return p.emptyblocks_; }
    static uint64_t InUse(const MemPool& p) { return p.inuse_; }
    static char* Block(const MemPool& p, size_t slot) { return p.blocks_[slot]; }
    static size_t Hooks(const MemPool& p) { return p.hooks_.size(); }
    // Compared as an address only, to show whether the hook vector was reallocated.
    static const void* HookStorage(const MemPool& p) { return p.hooks_.data(); }
};

}  // namespace tvo

namespace {

using tvo::MemPool;
using Peer = tvo::MemPoolPeer;

char* Take(MemPool& pool) {
    return static_cast<char*>(pool.Malloc());
}

TEST(MemPool, UnsizedPoolHandsOutNothing) {
    MemPool pool;
    EXPECT_EQ(pool.Malloc(), nullptr);
    pool.Free(nullptr);
    EXPECT_EQ(Peer::Slots(pool), 0u);
}

// With 100 elements of 24 bytes, the first pointer lies at offset 99 * 24 + 8 = 2384 of the block
// and the hundredth at offset 8. The 101st request finds nothing free and opens a second block.
TEST(MemPool, FreshBlockHandsOutLastElementFirstAndReusesLastFreed) {
    MemPool pool;
    pool.SetSize(16, 100);
    std::vector<char*> out;
    for (int k = 0; k < 100; ++k) out.push_back(Take(pool));
    EXPECT_EQ(Peer::Slots(pool), 1u);
    // Elements of 16 + 8 bytes, from the block's end towards its start.
    for (int k = 1; k < 100; ++k) EXPECT_EQ(out[k - 1] - out[k], 24);
    EXPECT_EQ(out[99] - 8, Peer::Block(pool, 0));
    for (char* p : out) std::memset(p, 0xab, 16);  // every element has 16 usable bytes

    char* extra = Take(pool);
    EXPECT_EQ(Peer::Slots(pool), 2u);
    EXPECT_EQ(extra - 8, Peer::Block(pool, 1) + 99 * 24);

    pool.Free(out[42]);
    EXPECT_EQ(Take(pool), out[42]);
    EXPECT_EQ(Peer::InUse(pool), 101u * 24);
}

// Two of two blocks are empty, far above a tenth of the slots, yet both stay. The share of empty
// blocks alone therefore does not decide a release.
TEST(MemPool, TwoEmptiedBlocksStayAllocated) {
    MemPool pool;
    pool.SetSize(8, 2);
    std::vector<char*> out;
    for (int k = 0; k < 4; ++k) out.push_back(Take(pool));
    for (char* p : out) pool.Free(p);
    EXPECT_EQ(Peer::LiveBlocks(pool), 2u);
    EXPECT_EQ(Peer::EmptyBlocks(pool), 2u);
    EXPECT_EQ(Peer::InUse(pool), 0u);
}

// One empty block among five exceeds 0.1 x 5 = 0.5, so freeing the second element of slot 2
// releases its block.
TEST(MemPool, WithFiveSlotsAnEmptiedBlockGoesBackAtOnceAndItsSlotIsReused) {
    MemPool pool;
    pool.SetSize(8, 2);
    std::vector<char*> out;
    for (int k = 0; k < 10; ++k) out.push_back(Take(pool));
    ASSERT_EQ(Peer::Slots(pool), 5u);
    // Elements 4 and 5 came from the third block (slot 2).
    pool.Free(out[4]);
    EXPECT_EQ(Peer::LiveBlocks(pool), 5u);
    pool.Free(out[5]);
    EXPECT_EQ(Peer::LiveBlocks(pool), 4u);
    EXPECT_EQ(Peer::EmptyBlocks(pool), 0u);
    EXPECT_EQ(Peer::Block(pool, 2), nullptr);
    // Four live blocks of two elements each leave 8 hooks; those of the released block are gone.
    EXPECT_EQ(Peer::Hooks(pool), 8u);

    char* again = Take(pool);
    EXPECT_EQ(Peer::Slots(pool), 5u);
    ASSERT_NE(Peer::Block(pool, 2), nullptr);
    EXPECT_EQ(again - 8, Peer::Block(pool, 2) + 16);  // last element of the new block
    // Elements 4 and 5 are skipped because their block was released and the old pointers dangle.
    for (int k = 0; k < 10; ++k)
        if (k != 4 && k != 5) pool.Free(out[k]);
    pool.Free(again);
}

// One element per block makes each Free empty a block. The second one gives 2 > 1, and both empty
// blocks go, leaving 8 of 10.
TEST(MemPool, WithTenSlotsTheSecondEmptyBlockTriggersCompaction) {
    MemPool pool;
    pool.SetSize(8, 1);
    std::vector<char*> out;
    for (int k = 0; k < 10; ++k) out.push_back(Take(pool));
    pool.Free(out[3]);
    EXPECT_EQ(Peer::LiveBlocks(pool), 10u);  // 1 is not more than 0.1 x 10
    EXPECT_EQ(Peer::EmptyBlocks(pool), 1u);
    pool.Free(out[7]);
    EXPECT_EQ(Peer::LiveBlocks(pool), 8u);
    EXPECT_EQ(Peer::EmptyBlocks(pool), 0u);
    // The survivors are still handed back and out correctly.
    pool.Free(out[0]);
    char* p = Take(pool);
    std::memset(p, 1, 8);
    for (int k : {1, 2, 4, 5, 6, 8, 9}) pool.Free(out[k]);
    pool.Free(p);
    EXPECT_EQ(Peer::InUse(pool), 0u);
}

// Three blocks need 6 hooks. Compaction drops to 4, and refilling returns to 6 within the capacity
// already held, so the storage address must not move.
TEST(MemPool, ABlockEmptiedAndRefilledAroundCompactionReusesTheHookStorage) {
    MemPool pool;
    pool.SetSize(8, 2);
    std::vector<char*> out;
    for (int k = 0; k < 6; ++k) out.push_back(Take(pool));
    const void* hooks = Peer::HookStorage(pool);
    for (int round = 0; round < 3; ++round) {
        pool.Free(out[4]);
        pool.Free(out[5]);
        ASSERT_EQ(Peer::LiveBlocks(pool), 2u);
        ASSERT_EQ(Peer::Hooks(pool), 4u);
        out[4] = Take(pool);
        out[5] = Take(pool);
        EXPECT_EQ(Peer::LiveBlocks(pool), 3u);
        EXPECT_EQ(Peer::HookStorage(pool), hooks);
        for (char* p : out) std::memset(p, round, 8);
    }
    // Every element goes back exactly once, through lists rebuilt in place.
    for (char* p : out) pool.Free(p);
    EXPECT_EQ(Peer::InUse(pool), 0u);
}

// Even an unchanged size is refused while an element is out. The refusal must leave the block and
// its 24 bytes in use; once the element is back, the same call succeeds and drops the slots.
TEST(MemPool, SetSizeRefusedWhileAnElementIsOut) {
    MemPool pool;
    pool.SetSize(16, 100);
    char* p = Take(pool);
    try {
        pool.SetSize(16, 100);
        FAIL() << "no exception";
    } catch (const tvo::Exc& e) {
        EXPECT_EQ(e.code_, TvoRetSpaceLeak);
        ASSERT_NE(e.GetBackTrace(), nullptr);
        EXPECT_EQ(e.GetBackTrace()->front().file, "mempool.cpp");
        EXPECT_NE(e.GetBackTrace()->front().function.find("MemPool::SetSize"), std::string::npos);
    }
    EXPECT_EQ(Peer::LiveBlocks(pool), 1u);
    EXPECT_EQ(Peer::InUse(pool), 24u);
    pool.Free(p);
    pool.SetSize(16, 100);
    EXPECT_EQ(Peer::Slots(pool), 0u);
}

TEST(MemPool, DoubleFreeIsReportedWithoutThrowingAndLeavesTheListsIntact) {
    MemPool pool;
    pool.SetSize(8, 4);
    char* p = Take(pool);
    pool.Free(p);
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(pool.Free(p));
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("An internal error in Tarvo occurred."), std::string::npos);
    // Had the second Free linked the element again, the two following requests would both return
    // p.
    EXPECT_EQ(Take(pool), p);
    char* q = Take(pool);
    EXPECT_NE(q, p);
    pool.Free(q);
    pool.Free(p);
    EXPECT_EQ(Peer::InUse(pool), 0u);
}

}  // namespace
