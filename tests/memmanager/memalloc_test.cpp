/*
 * Checks an allocator through its own statistics: a test takes memory, compares the bytes charged
 * with a sum worked out by hand, and gives the memory back. A block is an 8-byte element count
 * followed by the elements; one of up to 128 bytes in total is pooled and charged 10 bytes extra.
 * The tests charge one class, kStat, and the fixture demands zero counters when a test ends, so a
 * test must release what it takes with the call that matches the allocation.
 */
#include "memmanager/memalloc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

using tvo::MemAlloc;
using tvo::MemStatTypes;

const MemStatTypes kStat = tvo::MemStatLuFactor;

class MemAllocTest : public ::testing::Test {
protected:
    // Runs after the test body but before alloc_ is destroyed, so the statistics can still be
    // read; the number printed on failure is the class that did not balance.
    ~MemAllocTest() override {
        // Balanced use leaves every current counter at zero.
        for (int s = 0; s < tvo::MemStatCount; ++s) {
            EXPECT_EQ(Stats().GetCurAllocs(MemStatTypes(s)), 0) << s;
            EXPECT_EQ(Stats().GetCurBytes(MemStatTypes(s)), 0) << s;
        }
    }

    const tvo::MemStats& Stats() const { return alloc_.GetStats(); }
    int64_t Bytes() const { return Stats().GetCurBytes(kStat); }

    MemAlloc alloc_{nullptr};
};

// The expected charge is 8 + elemSize * n, plus 10 if that sum is at most 128. For {4, 3} it is 8
// + 12 = 20, which is pooled, so 30.
struct ChargeCase {
    int elemSize;
    unsigned long n;
    int64_t charged;
};

TEST_F(MemAllocTest, SmallBlocksComeFromPoolsChargedTenBytesMoreLargeOnesAtTheirSize) {
    const ChargeCase cases[] = {
        {8, 15, 138},   // 8 + 120 = 128 bytes: the largest pooled block
        {8, 16, 136},   // 136 bytes from the system
        {1, 1, 19},     // 9 bytes from pool 8
        {1, 120, 138},  // the largest pooled char block
        {1, 121, 129}, {4, 3, 30},
    };
    for (const ChargeCase& c : cases) {
        void* p = nullptr;
        // The element type must be fixed at compile time, so one branch per size selects it, and
        // the release below has to select the same type.
        if (c.elemSize == 8) p = alloc_.AllocCWay<double>(c.n, __FILE__, __LINE__, kStat);
        if (c.elemSize == 4) p = alloc_.AllocCWay<int>(c.n, __FILE__, __LINE__, kStat);
        if (c.elemSize == 1) p = alloc_.AllocCWay<char>(c.n, __FILE__, __LINE__, kStat);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(Bytes(), c.charged) << c.elemSize << " x " << c.n;
        EXPECT_EQ(Stats().GetCurBytes(tvo::MemStatTotal), c.charged);
        uint64_t header;
        // The element count, not the byte count, lies in the 8 bytes just before the returned
        // pointer.
        std::memcpy(&header, static_cast<char*>(p) - 8, 8);
        EXPECT_EQ(header, c.n);
        // Fills the elements and leaves the header alone: DeAllocCWay is given no count, yet the
        // charge must drop to exactly 0.
        std::memset(p, 0x5a, c.n * c.elemSize);
        if (c.elemSize == 8) alloc_.DeAllocCWay(static_cast<double*>(p), __FILE__, __LINE__, kStat);
        if (c.elemSize == 4) alloc_.DeAllocCWay(static_cast<int*>(p), __FILE__, __LINE__, kStat);
        if (c.elemSize == 1) alloc_.DeAllocCWay(static_cast<char*>(p), __FILE__, __LINE__, kStat);
        EXPECT_EQ(Bytes(), 0);
    }
    // The peak equals the largest single charge because the blocks were live one at a time.
    EXPECT_EQ(Stats().GetMaxBytes(kStat), 138);
}

TEST_F(MemAllocTest, ZeroCountAndNullPointerDoNothing) {
    EXPECT_EQ(alloc_.AllocCWay<double>(0, __FILE__, __LINE__, kStat), nullptr);
    EXPECT_EQ(alloc_.AllocZero<double>(0, __FILE__, __LINE__, kStat), nullptr);
    alloc_.DeAllocCWay<double>(nullptr, __FILE__, __LINE__, kStat);
    alloc_.DeAlloc<double>(nullptr, __FILE__, __LINE__, kStat);
    // The peak is tested because a block taken and freed again would leave the current counters at
    // zero.
    EXPECT_EQ(Stats().GetMaxAllocs(tvo::MemStatTotal), 0);
}

TEST_F(MemAllocTest, ReAllocKeepsPrefixAndZeroFillsGrowth) {
    int* p = alloc_.AllocCWay<int>(3, __FILE__, __LINE__, kStat);
    p[0] = 7, p[1] = 8, p[2] = 9;
    // The result replaces p, since the old pointer must not be used after the call. The old count
    // tells which elements to keep and where the zeros begin.
    p = alloc_.ReAllocCWay(p, 3, 5, __FILE__, __LINE__, kStat);
    EXPECT_EQ(std::vector<int>(p, p + 5), (std::vector<int>{7, 8, 9, 0, 0}));
    p = alloc_.ReAllocCWay(p, 5, 2, __FILE__, __LINE__, kStat);
    EXPECT_EQ(std::vector<int>(p, p + 2), (std::vector<int>{7, 8}));
    EXPECT_EQ(Bytes(), 8 + 2 * 4 + 10);
    // A new count of 0 releases the block, so p must not be used after this.
    EXPECT_EQ(alloc_.ReAllocCWay(p, 2, 0, __FILE__, __LINE__, kStat), nullptr);
    EXPECT_EQ(Bytes(), 0);

    // Null with an old count of 0 is a valid start and acts as a zero-filled allocation.
    int* q = alloc_.ReAllocCWay<int>(nullptr, 0, 4, __FILE__, __LINE__, kStat);
    EXPECT_EQ(std::vector<int>(q, q + 4), (std::vector<int>{0, 0, 0, 0}));
    alloc_.DeAllocCWay(q, __FILE__, __LINE__, kStat);
}

TEST_F(MemAllocTest, ReAllocOfNullWithOldCountIsAnInternalError) {
    try {
        // A null pointer cannot hold 3 old elements, so the call throws instead of allocating 5.
        alloc_.ReAllocCWay<int>(nullptr, 3, 5, __FILE__, __LINE__, kStat);
        FAIL() << "no exception";
    } catch (const tvo::Exc& e) {
        EXPECT_EQ(e.code_, TvoRetPosBug);
        ASSERT_NE(e.GetBackTrace(), nullptr);
        // The first trace entry names the place that raised the error, not the __FILE__ passed by
        // the caller.
        EXPECT_EQ(e.GetBackTrace()->front().file, "memalloc.h");
        EXPECT_NE(e.GetBackTrace()->front().function.find("ReAllocCWay"), std::string::npos);
    }
}

TEST_F(MemAllocTest, OversizedRequestIsOutOfMemoryWithNothingCharged) {
    // With a 64-bit unsigned long, the first two counts are both 2^61 - 1: times 8 bytes that is
    // 2^64 - 8, and adding the 8-byte header would wrap to 0. The third already wraps in the
    // multiplication.
    const unsigned long counts[] = {std::numeric_limits<unsigned long>::max() / 8,
                                    (std::numeric_limits<unsigned long>::max() - 8) / 8 + 1,
                                    std::numeric_limits<unsigned long>::max()};
    for (unsigned long n : counts) {
        try {
            alloc_.AllocCWay<double>(n, __FILE__, __LINE__, kStat);
            FAIL() << "no exception for " << n;
        } catch (const tvo::Exc& e) {
            EXPECT_EQ(e.code_, TvoRetSpace);
            ASSERT_NE(e.GetBackTrace(), nullptr);
            EXPECT_NE(e.GetBackTrace()->front().function.find("AllocCWay"), std::string::npos);
        }
    }
    EXPECT_EQ(Stats().GetMaxAllocs(tvo::MemStatTotal), 0);
}

// Records constructions, destructions and the order of the latter. The statics are not reset
// anywhere, so the exact counts hold only while a single test creates these objects.
struct Counted {
    Counted() : value(41) { ++built; }
    ~Counted() {
        ++destroyed;
        order.push_back(value);
    }
    int value;
    static int built, destroyed;
    static std::vector<int> order;
};
int Counted::built = 0;
int Counted::destroyed = 0;
std::vector<int> Counted::order;

TEST_F(MemAllocTest, AllocConstructsEveryElementAndDeAllocDestroysLastToFirst) {
    Counted* p = alloc_.Alloc<Counted>(3, __FILE__, __LINE__, kStat);
    EXPECT_EQ(Counted::built, 3);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(p[k].value, 41);
    // Each element gets its index as value, so the destructors write their own order: 2, 1, 0.
    for (int k = 0; k < 3; ++k) p[k].value = k;
    alloc_.DeAlloc(p, __FILE__, __LINE__, kStat);
    EXPECT_EQ(Counted::destroyed, 3);
    EXPECT_EQ(Counted::order, (std::vector<int>{2, 1, 0}));

    double* d = alloc_.Alloc<double>(4, __FILE__, __LINE__, kStat);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(d[k], 0.0);
    alloc_.DeAlloc(d, __FILE__, __LINE__, kStat);
}

TEST_F(MemAllocTest, AllocZeroFillsPooledAndLargeBlocks) {
    // 3 ints make a pooled block of 8 + 12 = 20 bytes; 1000 ints make 4008 bytes, beyond the
    // pools.
    for (unsigned long n : {3ul, 1000ul}) {
        // Dirty the memory the next block may reuse.
        int* dirty = alloc_.AllocCWay<int>(n, __FILE__, __LINE__, kStat);
        std::memset(dirty, 0xff, n * sizeof(int));
        alloc_.DeAllocCWay(dirty, __FILE__, __LINE__, kStat);
        int* p = alloc_.AllocZero<int>(n, __FILE__, __LINE__, kStat);
        for (unsigned long k = 0; k < n; ++k) ASSERT_EQ(p[k], 0);
        alloc_.DeAllocZero(p, __FILE__, __LINE__, kStat);
    }
}

TEST_F(MemAllocTest, LongDoubleBlocksAreAlignedForTheirType) {
    for (unsigned long n = 1; n <= 40; ++n) {
        long double* p = alloc_.AllocCWay<long double>(n, __FILE__, __LINE__, kStat);
        // The header takes only 8 bytes, so where long double needs 16-byte alignment the header
        // itself must start 8 bytes past such a boundary.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(long double), 0u) << n;
        for (unsigned long k = 0; k < n; ++k) p[k] = 1.5L * k;
        // Assumes a 16-byte long double: 7 elements give 120 bytes, pooled and charged 130, while
        // 8 give 136 with no extra.
        EXPECT_EQ(Bytes(), int64_t(8 + 16 * n + (8 + 16 * n <= 128 ? 10 : 0)));
        alloc_.DeAllocCWay(p, __FILE__, __LINE__, kStat);
    }
}

TEST_F(MemAllocTest, ManyInterleavedBlocksBalanceOut) {
    std::vector<double*> blocks;
    for (unsigned long n = 1; n < 400; ++n) {
        // Counts run from 1 to 37 doubles; up to 15 fit a pooled block, so both sources are mixed.
        blocks.push_back(alloc_.AllocCWay<double>(n % 37 + 1, __FILE__, __LINE__, kStat));
        blocks.back()[0] = double(n);
        if (n % 3 == 0) {
            // n / 2 differs for each multiple of 3 (1, 3, 4, 6, ...), so no block is freed twice.
            // The null stored next makes the final loop skip it.
            alloc_.DeAllocCWay(blocks[n / 2], __FILE__, __LINE__, kStat);
            blocks[n / 2] = nullptr;
        }
    }
    for (double* p : blocks) alloc_.DeAllocCWay(p, __FILE__, __LINE__, kStat);
    // Of 399 blocks 133 are freed on the way, so 266 are still live when the loop ends.
    EXPECT_GT(Stats().GetMaxAllocs(kStat), 100);
}

}  // namespace
