/*
 * Exercises the tables of solver information, where a slot holds a value and a flag telling
 * whether it was set. SetUp gives a table its size and names; Item hands out a slot and sets its
 * flag, even for a read. The tests therefore ask IsSet before they touch a slot through Item.
 */
#include "tools/info.h"

#include <gtest/gtest.h>

#include "interface/enums.h"

namespace tvo {

class InfoPeer {
public:
    // Changes the size of items_ directly, so that a test can start from a table longer than SetUp
    // leaves it.
    template <class T>
    static void Resize(Info<T>& t, std::size_t n) {
        t.items_.resize(n);
    }
};

namespace {

template <class T>
void ExpectAllUnsetZero(const Info<T>& t) {
    // Looks at the flags alone, since reading the values through Item would set every slot.
    for (std::size_t i = 0; i < t.Size(); ++i) {
        EXPECT_FALSE(t.IsSet(i)) << i;
    }
}

TEST(Info, SetUpSizesAndNamesBothTables) {
    Info<long long> ints;
    Info<double> dbs;
    EXPECT_EQ(ints.Size(), 0u);
    EXPECT_EQ(ints.GetNames(), nullptr);
    ints.SetUp();
    dbs.SetUp();
    EXPECT_EQ(ints.Size(), 112u);
    EXPECT_EQ(dbs.Size(), 41u);
    EXPECT_EQ(ints.GetNames(), EnumMemberNames[EnumIdxTvoInfoInt]);
    EXPECT_EQ(dbs.GetNames(), EnumMemberNames[EnumIdxTvoInfoDb]);
    ExpectAllUnsetZero(ints);
    ExpectAllUnsetZero(dbs);
    // Slot 98 has no member but behaves like every other slot.
    ints.Item(98).Value() = 7;
    EXPECT_TRUE(ints.IsSet(98));
    EXPECT_EQ(ints.Item(98).Value(), 7);
}

TEST(Info, ReadingThroughItemMarksSet) {
    Info<double> t;
    t.SetUp();
    EXPECT_FALSE(t.IsSet(TvoInfoDbMipGapRel));
    EXPECT_EQ(t.Item(TvoInfoDbMipGapRel).Value(), 0.0);
    EXPECT_TRUE(t.IsSet(TvoInfoDbMipGapRel));
    EXPECT_FALSE(t.IsSet(TvoInfoDbMipGapAbs));
}

TEST(Info, SetUpCutsLongTableKeepingItems) {
    Info<long long> t;
    InfoPeer::Resize(t, 200);
    t.Item(5).Value() = 11;
    // Lies beyond the 112 slots that SetUp keeps, so this item is dropped while slot 5 survives.
    t.Item(150).Value() = 3;
    t.SetUp();
    EXPECT_EQ(t.Size(), 112u);
    EXPECT_TRUE(t.IsSet(5));
    EXPECT_EQ(t.Item(5).Value(), 11);
    EXPECT_FALSE(t.IsSet(6));
    Info<double> d;
    InfoPeer::Resize(d, 200);
    d.MarkSet(40);
    d.SetUp();
    EXPECT_EQ(d.Size(), 41u);
    EXPECT_TRUE(d.IsSet(40));
}

TEST(Info, MarkSetKeepsValueAndResetClears) {
    Info<long long> t;
    t.SetUp();
    t.Item(3).Value() = 42;
    t.Reset();
    // Reset has already cleared the 42, so marking the slot shows 0. Slot 4 below is marked while
    // it holds 9 and keeps it.
    t.MarkSet(3);
    EXPECT_TRUE(t.IsSet(3));
    EXPECT_EQ(t.Item(3).Value(), 0);
    t.Item(4).Value() = 9;
    t.MarkSet(4);
    EXPECT_EQ(t.Item(4).Value(), 9);
    t.Reset();
    t.MarkAllSet();
    for (std::size_t i = 0; i < t.Size(); ++i) {
        EXPECT_TRUE(t.IsSet(i));
        EXPECT_EQ(t.Item(i).Value(), 0);
    }
}

TEST(Info, CopyItemsKeepsOwnNames) {
    Info<double> src;
    src.SetUp();
    src.Item(40).Value() = 2.5;
    Info<double> dst;
    // The target was never set up: it takes over size, values and flags, but its names stay null.
    dst.CopyItems(src);
    EXPECT_EQ(dst.Size(), 41u);
    EXPECT_EQ(dst.GetNames(), nullptr);
    EXPECT_TRUE(dst.IsSet(40));
    EXPECT_EQ(dst.Item(40).Value(), 2.5);
    EXPECT_FALSE(dst.IsSet(0));
}

TEST(Info, SwapMovesNamesAndItems) {
    Info<double> a;
    a.SetUp();
    a.Item(1).Value() = 3.0;
    Info<double> b;
    // Swapping a table with itself must leave it unchanged.
    a.Swap(a);
    EXPECT_EQ(a.Size(), 41u);
    EXPECT_EQ(a.Item(1).Value(), 3.0);
    a.Swap(b);
    EXPECT_EQ(a.Size(), 0u);
    EXPECT_EQ(a.GetNames(), nullptr);
    EXPECT_EQ(b.Size(), 41u);
    EXPECT_EQ(b.GetNames(), EnumMemberNames[EnumIdxTvoInfoDb]);
    EXPECT_EQ(b.Item(1).Value(), 3.0);
}

}  // namespace
}  // namespace tvo
