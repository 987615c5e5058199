// The solve history: its reset rules and its copies.
#include <gtest/gtest.h>

#include "mip/miphistory.h"

namespace tvo {

// Gives the tests direct access to the stored records and the four per-flag arrays, so a value can
// be planted in each and read back one by one.
class MipHistoryTestPeer {
public:
    // Appends records instead of replacing them, so a second call would add to the first.
    // iteration_ and value2_ keep what the MipCmd constructor gave them; the one value goes to
    // value1_ and to every entry of all four arrays.
    static void Fill(MipHistory& h, int records, std::int32_t value) {
        for (int k = 0; k < records; ++k) {
            MipCmd c;
            c.value1_ = value;
            c.everSet_ = 5;
            h.records_.push_back(c);
        }
        h.lastSet_.fill(value);
        h.lastUnset_.fill(value);
        h.periodCount_.fill(value);
        h.totalCount_.fill(value);
    }
    static const MipCmd& Record(const MipHistory& h, int i) {
        return h.records_[static_cast<std::size_t>(i)];
    }
    static std::size_t Capacity(const MipHistory& h) { return h.records_.capacity(); }
    static int LastSet(const MipHistory& h, int i) { return h.lastSet_[static_cast<std::size_t>(i)]; }
    static int LastUnset(const MipHistory& h, int i) { return h.lastUnset_[static_cast<std::size_t>(i)]; }
    static int Period(const MipHistory& h, int i) { return h.periodCount_[static_cast<std::size_t>(i)]; }
    static int Total(const MipHistory& h, int i) { return h.totalCount_[static_cast<std::size_t>(i)]; }
};

namespace {

// The expected total is a parameter because the totals are the one array that Clear(false) leaves
// alone.
void ExpectReset(const MipHistory& h, int total) {
    for (int i = 0; i < MipHistory::kNumFlags; ++i) {
        EXPECT_EQ(MipHistoryTestPeer::LastSet(h, i), -1);
        EXPECT_EQ(MipHistoryTestPeer::LastUnset(h, i), -1);
        EXPECT_EQ(MipHistoryTestPeer::Period(h, i), 0);
        EXPECT_EQ(MipHistoryTestPeer::Total(h, i), total);
    }
}

TEST(MipHistoryTest, NewHistoryIsEmptyAtItsResetValues) {
    MipHistory h;
    EXPECT_EQ(h.Size(), 0);
    // Room for 1000 records is there before the first one is added.
    EXPECT_EQ(MipHistoryTestPeer::Capacity(h), 1000u);
    ExpectReset(h, 0);
    h.Clear(false);
    h.Clear(true);
    EXPECT_EQ(h.Size(), 0);
    ExpectReset(h, 0);
}

TEST(MipHistoryTest, ClearKeepsOrZeroesTheTotals) {
    for (bool all : {false, true}) {
        SCOPED_TRACE(all);
        MipHistory h;
        MipHistoryTestPeer::Fill(h, 3, 7);
        h.Clear(all);
        EXPECT_EQ(h.Size(), 3) << "the records stay, reset";
        for (int k = 0; k < 3; ++k) {
            const MipCmd& c = MipHistoryTestPeer::Record(h, k);
            EXPECT_EQ(c.value1_, 0);
            EXPECT_EQ(c.iteration_, -1);
            EXPECT_EQ(c.value2_, -1);
            EXPECT_EQ(c.everSet_, 0u);
        }
        // With the planted 7, Clear(false) must leave each total at 7 and Clear(true) must bring
        // it to 0; the other three arrays are reset either way.
        ExpectReset(h, all ? 0 : 7);
    }
}

TEST(MipHistoryTest, CopyIsIndependent) {
    MipHistory source;
    MipHistoryTestPeer::Fill(source, 2, 4);
    MipHistory copy(source);
    EXPECT_EQ(copy.Size(), 2);
    // A vector's own copy need not carry over spare capacity, so a copy holding 2 records shows
    // 1000 only if the room is reserved again.
    EXPECT_EQ(MipHistoryTestPeer::Capacity(copy), 1000u);
    EXPECT_EQ(MipHistoryTestPeer::Record(copy, 1).value1_, 4);
    // Clearing the copy with its totals touches both kinds of storage. The source still reading 4
    // in a record and in a total shows that neither is shared.
    copy.Clear(true);
    EXPECT_EQ(MipHistoryTestPeer::Record(source, 0).value1_, 4);
    EXPECT_EQ(MipHistoryTestPeer::Total(source, 0), 4);
    EXPECT_EQ(MipHistoryTestPeer::Total(copy, 0), 0);
}

}  // namespace
}  // namespace tvo
