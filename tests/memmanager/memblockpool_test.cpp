/*
 * Checks a pool that cuts blocks from the allocator into slots of a fixed length and keeps
 * returned slots for reuse, last in, first out. A pool is set up by Init and then SetSize(slot
 * length, slots per block); memory is taken only when new_ finds no free slot, and returning slots
 * does not give it back. The tests read the allocator's counters for the pools' class to see when
 * blocks come and go, and compare pointers to see which slot is handed out.
 */
#include "memmanager/memblockpool.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

using tvo::MemAlloc;
using tvo::MemBlockPool;

class MemBlockPoolTest : public ::testing::Test {
protected:
    int64_t Blocks() const { return alloc_.GetStats().GetCurAllocs(tvo::MemStatStaticMemoryPools); }
    int64_t Bytes() const { return alloc_.GetStats().GetCurBytes(tvo::MemStatStaticMemoryPools); }

    // Pools are locals of the test bodies, so they end before this allocator, whose address Init
    // receives.
    MemAlloc alloc_{nullptr};
};

TEST_F(MemBlockPoolTest, UnsizedOrZeroSizedPoolHandsOutNullAndAllocatesNothing) {
    MemBlockPool<double> pool;
    pool.Init(&alloc_, false);
    EXPECT_EQ(pool.new_(), nullptr);
    // Either number being 0 is enough to leave the pool empty: slots of no length, or blocks of no
    // slots.
    for (auto sizes : {std::make_pair(0ul, 5ul), std::make_pair(5ul, 0ul)}) {
        pool.SetSize(sizes.first, sizes.second);
        EXPECT_EQ(pool.new_(), nullptr);
        EXPECT_FALSE(pool.InUse());
    }
    pool.delete_(nullptr);
    EXPECT_EQ(alloc_.GetStats().GetMaxAllocs(tvo::MemStatTotal), 0);
}

TEST_F(MemBlockPoolTest, FreshBlockHandsOutSlotsLastToFirstThenAllocatesAnother) {
    MemBlockPool<int> pool;
    pool.Init(&alloc_, false);
    pool.SetSize(3, 5);
    std::vector<int*> slots;
    for (int k = 0; k < 5; ++k) slots.push_back(pool.new_());
    EXPECT_EQ(Blocks(), 1);
    // One block holds 5 * 3 = 15 ints: 8 + 60 = 68 bytes, pooled by the allocator, so 78 are
    // charged.
    EXPECT_EQ(Bytes(), int64_t(8 + 15 * sizeof(int)) + 10);
    for (int k = 1; k < 5; ++k) EXPECT_EQ(slots[k - 1] - slots[k], 3);  // slots 4, 3, 2, 1, 0
    int* sixth = pool.new_();
    EXPECT_EQ(Blocks(), 2);
    // slots[4] is the lowest slot and slots[0] + 2 the last int of the highest, so the sixth slot
    // must lie outside the first block.
    EXPECT_TRUE(sixth < slots[4] || sixth > slots[0] + 2);
    EXPECT_TRUE(pool.InUse());
}

TEST_F(MemBlockPoolTest, GivenBackSlotIsTheNextHandedOut) {
    MemBlockPool<double> pool;
    pool.Init(&alloc_, false);
    pool.SetSize(4, 5);
    double* a = pool.new_();
    double* b = pool.new_();
    pool.delete_(a);
    EXPECT_EQ(pool.new_(), a);
    // a is returned after b, so a is on top and must come out first, although b was also free.
    pool.delete_(b);
    pool.delete_(a);
    EXPECT_FALSE(pool.InUse());
    EXPECT_EQ(pool.new_(), a);
}

TEST_F(MemBlockPoolTest, SlotLengthFiveBlockSizeOneAllocatesPerSlot) {
    MemBlockPool<int> pool;
    pool.Init(&alloc_, false);
    pool.SetSize(5, 1);
    EXPECT_FALSE(pool.InUse());
    int* a = pool.new_();
    EXPECT_TRUE(pool.InUse());
    int* b = pool.new_();
    EXPECT_EQ(Blocks(), 2);
    pool.delete_(a);
    EXPECT_TRUE(pool.InUse());
    pool.delete_(b);
    EXPECT_FALSE(pool.InUse());
    EXPECT_EQ(Blocks(), 2);  // memory stays until the pool is released
}

TEST_F(MemBlockPoolTest, SetSizeRefusedWhileASlotIsOutAndPoolUnchanged) {
    MemBlockPool<int> pool;
    pool.Init(&alloc_, false);
    pool.SetSize(3, 5);
    int* first = pool.new_();
    try {
        // Even unchanged sizes are refused while a slot is out, because SetSize would drop the
        // blocks, as the last lines show.
        pool.SetSize(3, 5);
        FAIL() << "no exception";
    } catch (const tvo::Exc& e) {
        EXPECT_EQ(e.code_, TvoRetSpaceLeak);
        ASSERT_NE(e.GetBackTrace(), nullptr);
        EXPECT_EQ(e.GetBackTrace()->front().file, "memblockpool.h");
    }
    EXPECT_EQ(Blocks(), 1);
    // first is the highest slot, so the next lies 3 ints lower; the failed call has not disturbed
    // the free slots.
    EXPECT_EQ(pool.new_(), first - 3);  // the order of hand-out goes on
    pool.delete_(first);
    pool.delete_(first - 3);
    pool.SetSize(3, 5);
    EXPECT_EQ(Blocks(), 0);
    EXPECT_EQ(Bytes(), 0);
}

TEST_F(MemBlockPoolTest, ZeroModeSlotsStartZeroAndAreNotClearedOnReturn) {
    MemBlockPool<long double> pool;
    pool.Init(&alloc_, true);
    pool.SetSize(6, 2);
    long double* p = pool.new_();
    long double* q = pool.new_();
    for (long double* s : {p, q})
        for (int k = 0; k < 6; ++k) EXPECT_EQ(s[k], 0.0L);
    p[2] = 3.5L;
    pool.delete_(p);
    // Zeros are promised only for slots of a fresh block. A user who relies on them must clear a
    // slot before returning it, or the next taker finds 3.5 here.
    EXPECT_EQ(pool.new_()[2], 3.5L);
}

TEST_F(MemBlockPoolTest, ReleaseMemFreesSlotsStillOutWithoutDestroyingThem) {
    MemBlockPool<int> pool;
    pool.Init(&alloc_, false);
    pool.SetSize(10, 2);
    // Three slots at two per block take two blocks; ReleaseMem frees both, and pointers into them
    // are then invalid.
    pool.new_();
    pool.new_();
    pool.new_();
    pool.ReleaseMem();
    EXPECT_FALSE(pool.InUse());
    EXPECT_EQ(Blocks(), 0);
    EXPECT_NE(pool.new_(), nullptr);  // sizes are kept
}

TEST_F(MemBlockPoolTest, RecordsSurviveManyBlocksAndEverySlotComesBackOnce) {
    MemBlockPool<double> pool;
    pool.Init(&alloc_, false);
    pool.SetSize(2, 3);
    std::vector<double*> out;
    for (int k = 0; k < 40; ++k) out.push_back(pool.new_());
    for (int k = 0; k < 40; k += 2) pool.delete_(out[k]);
    for (int k = 1; k < 40; k += 2) pool.delete_(out[k]);
    EXPECT_FALSE(pool.InUse());
    std::vector<double*> again;
    for (int k = 0; k < 40; ++k) again.push_back(pool.new_());
    // 40 slots at 3 per block need 14 blocks, with 2 slots left over. The returned slots lie above
    // those 2, so the second round reuses exactly the first 40 and adds no block.
    EXPECT_EQ(Blocks(), 14);
    EXPECT_EQ(std::set<double*>(again.begin(), again.end()), std::set<double*>(out.begin(), out.end()));
    EXPECT_EQ(again.front(), out[39]);  // last in, first out
}

TEST_F(MemBlockPoolTest, DoubleGiveBackIsAnInternalErrorAndLeavesThePoolUsable) {
    MemBlockPool<int> pool;
    pool.Init(&alloc_, false);
    pool.SetSize(4, 2);
    int* p = pool.new_();
    pool.delete_(p);
    testing::internal::CaptureStderr();
    try {
        // p was the only slot out, so the count of slots in use is already 0 and the check named
        // in the message below fails.
        pool.delete_(p);
        FAIL() << "no exception";
    } catch (const tvo::Exc& e) {
        EXPECT_EQ(e.code_, TvoRetPosBug);
    }
    EXPECT_NE(testing::internal::GetCapturedStderr().find("inUse_ != 0"), std::string::npos);
    // p comes out once and then a different slot, so the refused return did not put p on the free
    // list a second time.
    EXPECT_EQ(pool.new_(), p);
    EXPECT_NE(pool.new_(), p);
}

// The constructor sets type, so reading 17 shows that it ran on the slot's raw memory. The static
// counts are shared with derived objects, whose destruction also runs this destructor.
struct Action {
    Action() : type(17) { ++built; }
    virtual ~Action() { ++destroyed; }
    int type;
    static int built, destroyed;
};
int Action::built = 0;
int Action::destroyed = 0;

struct MergeAction : Action {
    ~MergeAction() override { ++merged; }
    static int merged;
};
int MergeAction::merged = 0;

TEST_F(MemBlockPoolTest, ObjectPoolConstructsOnTakeAndDestroysOnceOnGiveBack) {
    MemBlockPool<MergeAction> pool;
    pool.Init(&alloc_, false);
    pool.SetSize(1, 8);
    MergeAction* a = pool.new_();
    EXPECT_EQ(a->type, 17);
    // One construction although the block has 8 slots: objects are built when taken, not when the
    // block is allocated.
    EXPECT_EQ(Action::built, 1);
    pool.delete_(a);
    EXPECT_EQ(Action::destroyed, 1);
    EXPECT_EQ(MergeAction::merged, 1);
    pool.delete_(nullptr);
    EXPECT_EQ(Action::destroyed, 1);
    pool.new_();
    pool.ReleaseMem();  // objects still out are not destroyed
    EXPECT_EQ(Action::destroyed, 1);
}

}  // namespace
