/*
 * Checks the helper that cuts a vector's excess capacity once it passes a trigger factor times the
 * needed length. Vectors are built with a chosen capacity and size, trimmed, and then compared for
 * capacity, contents and charged memory.
 */
#include "tools/trim.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using tvo::MemAlloc;
using tvo::MemStl;

struct TrimCase {
    size_t capacity;
    int n;
    size_t expectedCapacity;
};

class TrimTest : public ::testing::Test {
protected:
    // Returning by value keeps the reserved capacity and the adapter, whether the vector is moved
    // or built in place.
    std::vector<double, MemStl<double>> Vector(size_t capacity, size_t size) {
        std::vector<double, MemStl<double>> v(MemStl<double>(&alloc_, tvo::MemStatNames));
        v.reserve(capacity);
        for (size_t k = 0; k < size; ++k) v.push_back(double(k) + 0.5);
        return v;
    }
    MemAlloc alloc_{nullptr};
};

TEST_F(TrimTest, CapacityIsTrimmedToTargetOnlyBeyondTheTrigger) {
    const TrimCase cases[] = {
        {200, 100, 105},  // 200 > 120: trimmed to 105
        {100, 90, 100},   // 100 <= 108: unchanged
        {107, 90, 107},   // 107 <= 108: unchanged
        {110, 90, 94},    // trunc(94.5)
        {50, 0, 0},       // emptied and released
    };
    for (const TrimCase& c : cases) {
        auto v = Vector(c.capacity, c.n);
        // The cases depend on reserve giving exactly the requested capacity, so that is confirmed
        // first.
        ASSERT_EQ(v.capacity(), c.capacity);
        tvo::TrimVectorCapacity(v, c.n, 1.2, 1.05, -1.0);
        EXPECT_EQ(v.capacity(), c.expectedCapacity) << c.capacity << " / " << c.n;
        ASSERT_EQ(v.size(), size_t(c.n));
        for (int k = 0; k < c.n; ++k) ASSERT_EQ(v[k], k + 0.5);
        EXPECT_EQ(v.get_allocator().GetStat(), tvo::MemStatNames);
    }
    EXPECT_EQ(alloc_.GetStats().GetCurAllocs(tvo::MemStatNames), 0);
    EXPECT_EQ(alloc_.GetStats().GetCurBytes(tvo::MemStatTotal), 0);
}

TEST_F(TrimTest, TrimmedBlockIsChargedAtItsNewSize) {
    auto v = Vector(200, 100);
    tvo::TrimVectorCapacity(v, 100, 1.2, 1.05, 0.0);
    EXPECT_EQ(alloc_.GetStats().GetCurAllocs(tvo::MemStatNames), 1);
    // One block of 8 + 105 * 8 = 848 bytes remains; the block of 200 has been returned.
    EXPECT_EQ(alloc_.GetStats().GetCurBytes(tvo::MemStatNames), int64_t(8 + 105 * sizeof(double)));
}

TEST_F(TrimTest, ShortVectorIsGrownToNWithZerosWhenTrimmed) {
    auto v = Vector(300, 40);
    tvo::TrimVectorCapacity(v, 100, 1.2, 1.05, 7.0);
    EXPECT_EQ(v.capacity(), 105u);
    ASSERT_EQ(v.size(), 100u);
    // The added elements are 0.0 although the last argument is 7.0, so that argument is not the
    // fill value.
    for (int k = 40; k < 100; ++k) EXPECT_EQ(v[k], 0.0);

    // Capacity 110 is below the trigger of 1.2 * 100 = 120, so the size is not raised to 100
    // either.
    auto untouched = Vector(110, 40);
    tvo::TrimVectorCapacity(untouched, 100, 1.2, 1.05, 7.0);
    EXPECT_EQ(untouched.size(), 40u);
    EXPECT_EQ(untouched.capacity(), 110u);
}

}  // namespace
