/*
 * Checks the counters that record allocations and bytes per memory class, plus a total across the
 * classes. Each test charges and releases made-up byte counts, with no real memory involved, and
 * compares current and maximum values. The total keeps its own maximum, and a refused request must
 * leave the figures as they were.
 */
#include "memmanager/memstat.h"

#include <gtest/gtest.h>

#include <climits>

#include "tools/excinfo.h"

namespace {

using tvo::MemStats;
using tvo::MemStatTypes;

struct Figures {
    int64_t cur, max, curBytes, maxBytes;
};

Figures Read(const MemStats& s, int stat) {
    const MemStatTypes t = static_cast<MemStatTypes>(stat);
    return {s.GetCurAllocs(t), s.GetMaxAllocs(t), s.GetCurBytes(t), s.GetMaxBytes(t)};
}

// The peak of 2 allocations and 150 bytes is reached before the release, which leaves 1 and 50.
TEST(MemStats, ClassAndTotalFollowAllocationsAndKeepTheirMaxima) {
    MemStats stats(nullptr);
    stats.Allocate(tvo::MemStatMatrix, 100);
    stats.Allocate(tvo::MemStatMatrix, 50);
    stats.DeAllocate(tvo::MemStatMatrix, 100);
    for (int stat : {int(tvo::MemStatMatrix), int(tvo::MemStatTotal)}) {
        const Figures f = Read(stats, stat);
        EXPECT_EQ(f.cur, 1) << stat;
        EXPECT_EQ(f.curBytes, 50) << stat;
        EXPECT_EQ(f.max, 2) << stat;
        EXPECT_EQ(f.maxBytes, 150) << stat;
    }
    // Starting at 1 skips MemStatMatrix, so this depends on that class having the value 0.
    for (int stat = 1; stat < tvo::MemStatTotal; ++stat) {
        const Figures f = Read(stats, stat);
        // The bitwise OR is zero only if all four figures are zero.
        EXPECT_EQ(f.cur | f.max | f.curBytes | f.maxBytes, 0) << stat;
    }
}

// Simplex peaks at 100 and is empty when Names takes 70, so the total goes 100, 0, 70, 80. Its
// maximum is 100, while the separate maxima add up to 170.
TEST(MemStats, TotalMaximumIsHighestSumHeldNotSumOfMaxima) {
    MemStats stats(nullptr);
    stats.Allocate(tvo::MemStatSimplex, 100);
    stats.DeAllocate(tvo::MemStatSimplex, 100);
    stats.Allocate(tvo::MemStatNames, 70);
    stats.Allocate(tvo::MemStatSimplex, 10);
    const Figures total = Read(stats, tvo::MemStatTotal);
    EXPECT_EQ(total.curBytes, 80);
    EXPECT_EQ(total.maxBytes, 100);
    EXPECT_EQ(total.max, 2);
    EXPECT_EQ(Read(stats, tvo::MemStatSimplex).maxBytes + Read(stats, tvo::MemStatNames).maxBytes, 170);
}

TEST(MemStats, ByteCountBeyondSigned64BitsIsRefusedWithCountersUnchanged) {
    MemStats stats(nullptr);
    stats.Allocate(tvo::MemStatOther, 8);
    // This is 2^63, one more than a signed 64-bit counter can hold; it needs an unsigned long of
    // 64 bits.
    const unsigned long tooLarge = static_cast<unsigned long>(LLONG_MAX) + 1;
    for (bool allocate : {true, false}) {
        try {
            if (allocate)
                stats.Allocate(tvo::MemStatOther, tooLarge);
            else
                stats.DeAllocate(tvo::MemStatOther, tooLarge);
            FAIL() << "no exception";
        } catch (const tvo::Exc& e) {
            EXPECT_EQ(e.code_, TvoRetPosBug);
            ASSERT_NE(e.GetBackTrace(), nullptr);
            EXPECT_EQ(e.GetBackTrace()->front().file, "memstat.cpp");
        }
        for (int stat : {int(tvo::MemStatOther), int(tvo::MemStatTotal)}) {
            const Figures f = Read(stats, stat);
            EXPECT_EQ(f.cur, 1);
            EXPECT_EQ(f.curBytes, 8);
            EXPECT_EQ(f.maxBytes, 8);
        }
    }
}

}  // namespace
