/*
 * Checks the flag record SimCmd and the ring SimHistory that collects such records. A flag can be
 * set and unset, while WasSet remembers it until the flags are cleared, and Add counts by that
 * memory. The history holds at most 1000 records: period counts cover the records held, total
 * counts go on past them, and Reset clears the first and, if asked, the second.
 */
#include "tools/simhistory.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace tvo {
namespace {

// Returns the text of the std::out_of_range that f throws; another kind of exception escapes and
// fails the test.
template <class F>
std::string OutOfRangeMessage(F f) {
    try {
        f();
    } catch (const std::out_of_range& e) {
        return e.what();
    }
    return "";
}

TEST(SimCmd, FlagsAndFields) {
    SimCmd c;
    EXPECT_EQ(c.state_, 0);
    EXPECT_EQ(c.iteration_, -1);
    EXPECT_EQ(c.index1_, -1);
    EXPECT_EQ(c.index2_, -1);
    EXPECT_EQ(c.value_, 0.0);
    c.Set(SimCmdRefac);
    EXPECT_TRUE(c.IsSet(SimCmdRefac));
    c.Unset(SimCmdRefac);
    EXPECT_FALSE(c.IsSet(SimCmdRefac));
    EXPECT_TRUE(c.WasSet(SimCmdRefac));
    c.iteration_ = 9;
    c.value_ = 2.5;
    c.ClearFlags();
    EXPECT_FALSE(c.WasSet(SimCmdRefac));
    EXPECT_EQ(c.iteration_, 9);
    EXPECT_EQ(c.value_, 2.5);
    c.Set(SimCmdRaiseMarko);
    c.Clear();
    EXPECT_EQ(c.iteration_, -1);
    EXPECT_EQ(c.value_, 0.0);
    EXPECT_FALSE(c.WasSet(SimCmdRaiseMarko));
}

TEST(SimCmd, IndexOutsideTheFlagsThrowsOutOfRange) {
    SimCmd c;
    // rfind with position 0 matches only at the start, so a result of 0 means the message begins
    // with the name of the std::bitset member.
    EXPECT_EQ(OutOfRangeMessage([&] { c.Set(32); }).rfind("bitset::set", 0), 0u);
    EXPECT_EQ(OutOfRangeMessage([&] { c.Set(-1); }).rfind("bitset::set", 0), 0u);
    EXPECT_EQ(OutOfRangeMessage([&] { c.IsSet(32); }).rfind("bitset::test", 0), 0u);
    EXPECT_EQ(OutOfRangeMessage([&] { c.WasSet(32); }).rfind("bitset::test", 0), 0u);
    EXPECT_EQ(OutOfRangeMessage([&] { c.Unset(32); }).rfind("bitset::reset", 0), 0u);
}

TEST(SimHistory, NewAndOneRecord) {
    SimHistory h;
    EXPECT_EQ(h.Size(), 0);
    for (int i = 0; i < SimCmdPseudoEnd; ++i) {
        EXPECT_EQ(h.GetLastSet(i), -1);
        EXPECT_EQ(h.GetLastUnset(i), -1);
        EXPECT_EQ(h.GetPeriodCount(i), 0);
        EXPECT_EQ(h.GetTotalCount(i), 0);
    }
    SimCmd c;
    c.iteration_ = 5;
    c.Set(10);
    c.Set(12);
    c.Unset(12);  // handled in the same iteration: still counts
    h.Add(c);
    EXPECT_EQ(h.Size(), 1);
    for (int i = 0; i < SimCmdPseudoEnd; ++i) {
        const bool flagged = i == 10 || i == 12;
        EXPECT_EQ(h.GetPeriodCount(i), flagged ? 1 : 0) << i;
        EXPECT_EQ(h.GetTotalCount(i), flagged ? 1 : 0) << i;
        EXPECT_EQ(h.GetLastSet(i), flagged ? 5 : -1) << i;
        // Flag 12 is already unset when the record arrives, yet it counts as set at iteration 5
        // and its last-unset iteration stays -1.
        EXPECT_EQ(h.GetLastUnset(i), flagged ? -1 : 5) << i;
    }
}

TEST(SimHistory, RingWindowAndResets) {
    SimHistory h;
    SimCmd c;
    c.Set(SimCmdFailedFeasibility);
    // One record more than the ring holds: the oldest leaves, so the period count stops at 1000
    // while the total reaches 1001.
    for (int k = 0; k < 1001; ++k) {
        c.iteration_ = k;
        h.Add(c);
    }
    EXPECT_EQ(h.Size(), 1000);
    EXPECT_EQ(h.GetPeriodCount(17), 1000);
    EXPECT_EQ(h.GetTotalCount(17), 1001);
    EXPECT_EQ(h.GetLastSet(17), 1000);

    // A record without the flag pushes a flagged one out.
    SimCmd plain;
    plain.iteration_ = 1001;
    h.Add(plain);
    EXPECT_EQ(h.GetPeriodCount(17), 999);
    EXPECT_EQ(h.GetLastUnset(17), 1001);

    h.Reset(false);
    EXPECT_EQ(h.Size(), 1000);
    EXPECT_EQ(h.GetPeriodCount(17), 0);
    EXPECT_EQ(h.GetTotalCount(17), 1001);
    EXPECT_EQ(h.GetLastSet(17), -1);
    // Cleared records leaving the ring never drive a count below the flagged records held.
    for (int k = 0; k < 1500; ++k) h.Add(k % 2 == 0 ? c : plain);
    EXPECT_EQ(h.GetPeriodCount(17), 500);
    h.Reset(true);
    EXPECT_EQ(h.GetTotalCount(17), 0);
    EXPECT_EQ(h.Size(), 1000);

    // A reset of a ring not yet full: its cleared records leave first once the ring fills.
    SimHistory part;
    for (int k = 0; k < 10; ++k) part.Add(c);
    part.Reset(false);
    // With the 10 cleared records this makes 1005, so five of those leave; the last five records
    // added carry the flag.
    for (int k = 0; k < 995; ++k) part.Add(k < 990 ? plain : c);
    EXPECT_EQ(part.Size(), 1000);
    EXPECT_EQ(part.GetPeriodCount(17), 5);
    // Pushes out the five cleared and the 990 plain records, which leaves the flagged five as the
    // oldest; five more additions remove them.
    for (int k = 0; k < 995; ++k) part.Add(plain);
    EXPECT_EQ(part.GetPeriodCount(17), 5);
    for (int k = 0; k < 5; ++k) part.Add(plain);
    EXPECT_EQ(part.GetPeriodCount(17), 0);
}

// Resets between runs of different lengths: every flagged record a reset leaves behind would
// later leave the ring and drive the count below zero.
TEST(SimHistory, ResetsBetweenRunsClearEveryFlaggedRecord) {
    SimCmd flagged;
    flagged.Set(SimCmdRefac);
    const SimCmd plain;
    // Flagged records before the first reset, flagged records between the resets, then plain ones.
    // The plain count is at least 1000, so the earlier records have all left the ring when the
    // count is read.
    const int runs[][3] = {{300, 0, 1000}, {1000, 200, 1000}, {1200, 999, 1000}, {50, 1000, 1500}};
    for (const auto& run : runs) {
        SimHistory h;
        for (int k = 0; k < run[0]; ++k) h.Add(flagged);
        h.Reset(false);
        for (int k = 0; k < run[1]; ++k) h.Add(flagged);
        h.Reset(false);
        for (int k = 0; k < run[2]; ++k) h.Add(plain);
        EXPECT_EQ(h.GetPeriodCount(SimCmdRefac), 0) << run[0] << " " << run[1];
        EXPECT_EQ(h.GetTotalCount(SimCmdRefac), run[0] + run[1]);
    }
}

}  // namespace
}  // namespace tvo
