/*
 * Tests the mark array on its own, and the small index records with their sort predicates. A mark
 * minus the current stamp is a position, and a negative result means absent, so raising the stamp
 * invalidates older marks without touching them. The tests set stamps and marks directly to reach
 * the end of the int range, where the array has to be zeroed and the stamp restarted at 1.
 */
#include "vector/vectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <type_traits>
#include <vector>

namespace {

using tvo::IdxPair;
using tvo::MarkArray;

// A mark array over its own marks (the memory manager's pool in real use).
struct Marks {
    // The mark array works on this vector's buffer, so storage must not be reallocated afterwards;
    // the tests only assign lists of the same length.
    explicit Marks(unsigned long n) : storage(n, 0) { m.Init(n ? storage.data() : nullptr, n); }
    std::vector<int> storage;
    MarkArray m;
};

TEST(MarkArray, StampAdvancesUpToTheLimitAndResetsBeyondIt) {
    Marks a(10);  // limit 2147483644 - 30 = 2147483614
    a.m.marker_ = 2147483600;
    for (int k = 0; k < 10; ++k) a.storage[k] = 2147483600 + k;
    // 2147483600 + 14 lands exactly on the limit, which is still allowed; the following 20 would
    // pass it.
    a.m.IncMarker(14);
    EXPECT_EQ(a.m.marker_, 2147483614);
    EXPECT_EQ(a.storage[9], 2147483609);  // no reset at the limit itself
    a.m.IncMarker(20);
    EXPECT_EQ(a.m.marker_, 1);
    EXPECT_EQ(a.storage, std::vector<int>(10, 0));
}

TEST(MarkArray, StampArithmeticDoesNotWrapNearTheIntLimit) {
    Marks a(1);
    a.m.marker_ = 2147483000;
    a.storage[0] = 2147483000;
    a.m.IncMarker(INT_MAX);  // the sum exceeds 32 bits: a reset, not a negative stamp
    EXPECT_EQ(a.m.marker_, 1);
    EXPECT_EQ(a.storage[0], 0);
}

TEST(MarkArray, WithoutMarksNothingChanges) {
    MarkArray m;
    m.Init(nullptr, 0);
    m.IncMarker(5);
    EXPECT_EQ(m.marker_, 1);
    EXPECT_EQ(m.GetMarks(), nullptr);
}

TEST(MarkArray, OnlyMarksAtOrAboveTheStampArePositions) {
    Marks a(6);
    a.m.IncMarker(9);  // stamp 10
    ASSERT_EQ(a.m.marker_, 10);
    // With stamp 10 the mark 10 is position 0 and 13 is position 3, while 9 gives -1.
    a.storage = {-1, 0, 9, 10, 13, 4};
    EXPECT_LT(a.m.GetMarkIdx(0), 0);
    EXPECT_LT(a.m.GetMarkIdx(1), 0);
    EXPECT_LT(a.m.GetMarkIdx(2), 0);  // stamped under the previous stamp
    EXPECT_EQ(a.m.GetMarkIdx(3), 0);
    EXPECT_EQ(a.m.GetMarkIdx(4), 3);
    EXPECT_LT(a.m.GetMarkIdx(5), 0);
    // INT_MIN minus the stamp does not fit an int, and the answer still has to be negative instead
    // of wrapping to a large position.
    a.storage[0] = INT_MIN;
    EXPECT_LT(a.m.GetMarkIdx(0), 0);
    // The stamped test answers as the position's sign, also at the ends of the int range.
    const bool stamped[] = {false, false, false, true, true, false};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(a.m.IsMarked(i), stamped[i]) << i;
    // At the highest stamp only a mark of INT_MAX itself counts, as position 0.
    a.m.marker_ = INT_MAX;
    a.storage = {INT_MIN, INT_MAX - 1, INT_MAX, 0, -1, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(a.m.IsMarked(i), a.m.GetMarkIdx(i) >= 0) << i;
    EXPECT_TRUE(a.m.IsMarked(2));
}

// Trivial construction writes nothing, so stamps in reused pool memory survive. A default member
// initializer in one of these types would break that.
TEST(IndexRecords, AreTrivialSoPooledVectorsAndMarkArraysKeepTheirContents) {
    EXPECT_TRUE(std::is_trivially_default_constructible<MarkArray>::value);
    EXPECT_TRUE(std::is_trivially_default_constructible<IdxPair<double>>::value);
    EXPECT_TRUE(std::is_trivially_default_constructible<tvo::IdxTriplet<long double>>::value);
    EXPECT_TRUE(std::is_trivially_default_constructible<tvo::IdxFivelet<double>>::value);
    EXPECT_TRUE(std::is_trivially_default_constructible<tvo::ListElem<int>>::value);
}

TEST(IndexRecords, SortPredicatesOrderByDescendingValueOrMagnitude) {
    const std::vector<IdxPair<double>> entries = {{1, -5.0}, {2, 3.0}, {3, 4.0}};
    struct Case {
        bool (*cmp)(const IdxPair<double>&, const IdxPair<double>&);
        // Magnitudes 5, 4, 3 give the order 1 3 2; signed values 4, 3, -5 give 3 2 1.
        std::vector<int> order;
    } cases[] = {{tvo::IdxPairCmpAbsDesc, {1, 3, 2}}, {tvo::IdxPairCmpDesc, {3, 2, 1}}};
    for (const Case& c : cases) {
        std::vector<IdxPair<double>> sorted = entries;
        std::sort(sorted.begin(), sorted.end(), c.cmp);
        std::vector<int> order;
        for (const auto& e : sorted) order.push_back(e.idx);
        EXPECT_EQ(order, c.order);
    }
}

}  // namespace
