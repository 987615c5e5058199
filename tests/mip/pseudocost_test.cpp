// Pseudo-costs: recording, the one-index and list readers, averages, lazy reset and the merge fold.
#include "mip/pseudocost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <vector>

#include "mip/indexstatstestpeer.h"
#include "tools/tools.h"

namespace tvo {
namespace {

// An absolute bound, fit for figures near 1; tests with larger figures scale it along.
constexpr double kTol = 1e-12;

// The five figures a reader reports for one index on one side, gathered so that both readers can
// be checked by the same function.
struct Reading {
    long long count, strong;
    double gain, change;
    long long stamp;
};

// Goes through the one-index reader, which takes no minimum count. Any side other than StatsDown
// is read as up.
Reading Read(const PseudoCost& pc, int side, int idx) {
    Reading r{};
    if (side == StatsDown)
        pc.GetPseudoCostDownI(idx, &r.count, &r.strong, &r.gain, &r.change, &r.stamp);
    else
        pc.GetPseudoCostUpI(idx, &r.count, &r.strong, &r.gain, &r.change, &r.stamp);
    return r;
}

// Asks the list reader for a list of length one, so the addresses of idx and of the fields serve
// as arrays. The two readers differ for an index with little or no data, which is why the tests
// call both.
Reading ReadListed(const PseudoCost& pc, int side, int idx, int minCount) {
    Reading r{};
    if (side == StatsDown)
        pc.GetPseudoCostDownIdx(1, &idx, &r.count, &r.strong, &r.gain, &r.change, &r.stamp, minCount);
    else
        pc.GetPseudoCostUpIdx(1, &idx, &r.count, &r.strong, &r.gain, &r.change, &r.stamp, minCount);
    return r;
}

// Counts and stamps must match exactly; gain and change are means, often not exact in binary, and
// get the tolerance.
void ExpectReading(const Reading& r, long long count, long long strong, double gain, double change,
                   long long stamp) {
    EXPECT_EQ(r.count, count);
    EXPECT_EQ(r.strong, strong);
    EXPECT_NEAR(r.gain, gain, kTol);
    EXPECT_NEAR(r.change, change, kTol);
    EXPECT_EQ(r.stamp, stamp);
}

// A side without data reports 1.0 for each of its three averages, not 0, and lists no touched
// index.
void ExpectSideFresh(const PseudoCost& pc, int side) {
    const bool down = side == StatsDown;
    EXPECT_EQ(down ? pc.GetAvgPseudoCostDown() : pc.GetAvgPseudoCostUp(), 1.0);
    EXPECT_EQ(down ? pc.GetAvgNumStrongDown() : pc.GetAvgNumStrongUp(), 1.0);
    EXPECT_EQ(down ? pc.GetAvgFracChangeDown() : pc.GetAvgFracChangeUp(), 1.0);
    EXPECT_TRUE(IndexStatsTestPeer::Touched(pc, side).empty());
}

// Each test starts with its own empty object; the tests use indices 0 to 4 of this shape.
class PseudoCostTest : public ::testing::Test {
protected:
    Tools tools_{nullptr};
    PseudoCost pc_{tools_, 2, 3};
};

TEST_F(PseudoCostTest, FreshObjectReadsTheDefaults) {
    for (int side : {StatsDown, StatsUp}) {
        ExpectSideFresh(pc_, side);
        for (int i = 0; i < pc_.GetSize(); ++i) {
            ExpectReading(Read(pc_, side, i), 0, 0, 1.0, 1.0, -1);
            // For an index without data the list reader reports a count of 1 where the one-index
            // reader reports 0. Gain, change and stamp agree.
            ExpectReading(ReadListed(pc_, side, i, 1), 1, 0, 1.0, 1.0, -1);
        }
    }
    EXPECT_EQ(pc_.GetPeakPseudoCostDownI(4), 0);
    EXPECT_EQ(pc_.GetSmoothPseudoCostUpI(4), 0);
}

TEST_F(PseudoCostTest, ObservationsMoveMeansPeakAndSmoothedGain) {
    // The first observation sets the smoothed gain to 4 itself, while the peak moves only halfway
    // from 0, to 2.
    pc_.UpdatePseudoCostDownI(1, 4, 0.5, 7, true, 1);
    ExpectReading(Read(pc_, StatsDown, 1), 1, 1, 4, 0.5, 7);
    EXPECT_EQ(pc_.GetPeakPseudoCostDownI(1), 2);
    EXPECT_EQ(pc_.GetSmoothPseudoCostDownI(1), 4);
    EXPECT_EQ(pc_.GetAvgPseudoCostDown(), 4);
    EXPECT_EQ(pc_.GetAvgNumStrongDown(), 1);
    EXPECT_EQ(pc_.GetAvgFracChangeDown(), 0.5);
    ExpectSideFresh(pc_, StatsUp);
    ExpectReading(Read(pc_, StatsUp, 1), 0, 0, 1.0, 1.0, -1);

    pc_.UpdatePseudoCostDownI(1, 10, 0.5, -1, false, 1);
    ExpectReading(Read(pc_, StatsDown, 1), 2, 1, 7, 0.5, 7);  // a stamp of -1 keeps the stored one
    // Smoothing gives the new gain a weight of 0.3: 0.3 * 10 + 0.7 * 4 = 5.8. The peak again goes
    // halfway, from 2 towards 10, which is 6.
    EXPECT_NEAR(pc_.GetSmoothPseudoCostDownI(1), 5.8, kTol);
    EXPECT_EQ(pc_.GetPeakPseudoCostDownI(1), 6);
    EXPECT_EQ(pc_.GetAvgPseudoCostDown(), 7);
    EXPECT_EQ(pc_.GetAvgNumStrongDown(), 1);
    EXPECT_EQ(IndexStatsTestPeer::Touched(pc_, StatsDown), std::vector<int>{1});

    // A second index: the averages are over indices, not observations.
    pc_.UpdatePseudoCostDownI(3, 1, -1, 2, false, 1);
    // Index 1 has mean 7 and index 3 mean 1, so the average is (7 + 1) / 2 = 4; over the three
    // observations it would be 5. In the same way the change is (0.5 - 1) / 2 and the strong count
    // (1 + 0) / 2.
    EXPECT_EQ(pc_.GetAvgPseudoCostDown(), 4);
    EXPECT_EQ(pc_.GetAvgFracChangeDown(), -0.25);
    EXPECT_EQ(pc_.GetAvgNumStrongDown(), 0.5);
    EXPECT_EQ(IndexStatsTestPeer::Touched(pc_, StatsDown), (std::vector<int>{1, 3}));
}

TEST_F(PseudoCostTest, GainsThatNeverExceedZeroLeaveThePeakAtZero) {
    // The peak starts at 0 and moves only for a gain above it, so neither -3 nor 0 shifts it. The
    // later gain of 1 takes it halfway, to 0.5.
    pc_.UpdatePseudoCostUpI(0, -3, 0, 4, false, 1);
    pc_.UpdatePseudoCostUpI(0, 0, 0, -1, false, 1);
    EXPECT_EQ(pc_.GetPeakPseudoCostUpI(0), 0);
    EXPECT_EQ(Read(pc_, StatsUp, 0).stamp, 4);
    pc_.UpdatePseudoCostUpI(0, 1, 0, -1, false, 1);
    EXPECT_EQ(pc_.GetPeakPseudoCostUpI(0), 0.5);
}

// Weights adding up to less than 1 count in the side but not in the index's own reader.
TEST_F(PseudoCostTest, LightWeightsMoveTheAveragesButNotTheIndex) {
    pc_.UpdatePseudoCostDownI(0, 3, 1, 5, false, 0.4);
    pc_.UpdatePseudoCostDownI(0, 6, 1, -1, false, 0.5);
    // The weighted sum 1.2 + 3 over the weight 0.9 gives about 4.667. The side takes this mean as
    // that of a full index, so with index 2 at 1 the average is about 2.833.
    const double mean0 = (0.4 * 3 + 0.5 * 6) / 0.9;
    EXPECT_NEAR(pc_.GetAvgPseudoCostDown(), mean0, kTol);
    pc_.UpdatePseudoCostDownI(2, 1, 0, 8, false, 1);
    const double avg = (mean0 + 1) / 2;
    EXPECT_NEAR(pc_.GetAvgPseudoCostDown(), avg, kTol);
    // With a weight of 0.9, below 1, the one-index reader treats index 0 as having no data: count
    // 0, stamp -1 and the side averages.
    ExpectReading(Read(pc_, StatsDown, 0), 0, 0, avg, 0.5, -1);
    // The list reader also falls back to the averages, as 0.9 is below the minimum of 1, but it
    // reports the index's own stamp.
    ExpectReading(ReadListed(pc_, StatsDown, 0, 1), 1, 0, avg, 0.5, 5);
    EXPECT_EQ(IndexStatsTestPeer::Touched(pc_, StatsDown), (std::vector<int>{0, 2}));

    PseudoCost to(tools_, 2, 3);
    to.UpdatePseudoCostIdx(pc_, nullptr);
    // A merge moves whole observations only. The weight 0.9 holds none, so index 0 is left out and
    // does not even become touched.
    EXPECT_EQ(IndexStatsTestPeer::Touched(to, StatsDown), std::vector<int>{2});
}

TEST_F(PseudoCostTest, ResetLazyEmptiesBothSidesAndLeavesStampZero) {
    pc_.UpdatePseudoCostDownI(1, 4, 0.5, 9, true, 1);
    pc_.UpdatePseudoCostUpI(2, 3, 0.5, 4, false, 1);
    pc_.ResetLazy();
    for (int side : {StatsDown, StatsUp}) {
        ExpectSideFresh(pc_, side);
        for (int i = 0; i < pc_.GetSize(); ++i) ExpectReading(Read(pc_, side, i), 0, 0, 1.0, 1.0, -1);
    }
    EXPECT_EQ(pc_.GetPeakPseudoCostDownI(1), 0);
    EXPECT_EQ(pc_.GetSmoothPseudoCostDownI(1), 0);
    // An index that had data before the reset keeps a stored stamp of 0, which the list reader
    // shows; index 0, never touched, still has -1. The one-index reader hides the difference,
    // since it reports -1 while the count is 0.
    EXPECT_EQ(ReadListed(pc_, StatsDown, 1, 1).stamp, 0);
    EXPECT_EQ(ReadListed(pc_, StatsUp, 2, 1).stamp, 0);
    EXPECT_EQ(ReadListed(pc_, StatsDown, 0, 1).stamp, -1);

    pc_.UpdatePseudoCostDownI(1, 2, 0, -1, false, 1);
    // The gain is 2 and not a mean with the old 4, so nothing recorded before the reset leaks in.
    // The stamp of -1 keeps the stored one, now 0.
    ExpectReading(Read(pc_, StatsDown, 1), 1, 0, 2, 0, 0);
}

TEST_F(PseudoCostTest, ListReaderFillsOnlyWhatIsAsked) {
    pc_.UpdatePseudoCostUpI(3, 4, 2, 6, true, 1);
    pc_.UpdatePseudoCostUpI(3, 8, 0, 6, true, 1);
    pc_.UpdatePseudoCostUpI(4, 2, 1, 5, false, 1);  // up averages: gain 4, change 1
    const int idx[] = {3, 0};
    // The value -7 is none that the readers would report here, so an entry still holding it was
    // not written.
    long long count[2] = {-7, -7}, strong[2] = {-7, -7}, stamp[2] = {-7, -7};
    double gain[2] = {-7, -7}, change[2] = {-7, -7};

    // A list length of zero or below writes nothing, although all the output arrays are given.
    for (int n : {0, -1}) pc_.GetPseudoCostUpIdx(n, idx, count, strong, gain, change, stamp, 1);
    EXPECT_EQ(count[0], -7);
    EXPECT_EQ(gain[0], -7);

    // A null output array is skipped and the others are filled. Index 0 has no data and gets the
    // average gain (6 + 2) / 2 = 4 with a count of 1.
    pc_.GetPseudoCostUpIdx(2, idx, count, nullptr, gain, nullptr, stamp, 1);
    EXPECT_EQ(count[0], 2);
    EXPECT_EQ(count[1], 1);
    EXPECT_EQ(gain[0], 6);
    EXPECT_EQ(gain[1], 4);
    EXPECT_EQ(stamp[0], 6);
    EXPECT_EQ(stamp[1], -1);
    EXPECT_EQ(strong[0], -7);
    EXPECT_EQ(change[0], -7);

    struct Case {
        int minCount;
        double gain0, gain1;
    };
    // Index 3 has weight 2; index 0 none, so it never has means of its own, even for minCount 0.
    for (const Case& c : {Case{3, 4, 4}, Case{2, 6, 4}, Case{0, 6, 4}}) {
        SCOPED_TRACE(c.minCount);
        // Below the minimum count only the means give way to the averages: for minCount 3, index 3
        // with weight 2 reads gain 4 instead of its own 6, yet its strong count stays 2.
        pc_.GetPseudoCostUpIdxST(2, idx, nullptr, strong, gain, change, nullptr, c.minCount);
        EXPECT_EQ(gain[0], c.gain0);
        EXPECT_EQ(gain[1], c.gain1);
        EXPECT_EQ(strong[0], 2);
        EXPECT_EQ(strong[1], 0);
    }
}

TEST_F(PseudoCostTest, ListReaderRefusesAWeightSumBeyondTheIntRange) {
    // One observation carries the largest int as its weight, so the limit is reached without a
    // long loop. This sum is still accepted; one more observation of weight 1 passes it.
    pc_.UpdatePseudoCostDownI(2, 1, 0, -1, false, 2147483647.0);
    int i = 2;
    long long count = 0;
    pc_.GetPseudoCostDownIdx(1, &i, &count, nullptr, nullptr, nullptr, nullptr, 1);
    EXPECT_EQ(count, 2147483647);
    pc_.UpdatePseudoCostDownI(2, 1, 0, -1, false, 1);
    EXPECT_EQ(
        StatsCodeOf([&] { pc_.GetPseudoCostDownIdx(1, &i, &count, nullptr, nullptr, nullptr, nullptr, 1); }),
        TvoRetPosBug);
    // The one-index reader reports the same sum in full, so the range check belongs to the list
    // reader's count.
    EXPECT_EQ(Read(pc_, StatsDown, 2).count, 2147483648LL);
    double gain = 0;  // without the count the list is read
    pc_.GetPseudoCostDownIdx(1, &i, nullptr, nullptr, &gain, nullptr, nullptr, 1);
    EXPECT_EQ(gain, 1);
}

TEST_F(PseudoCostTest, WeightlessObservationsChangeNothing) {
    // NaN needs its own case: every ordered comparison with it is false, so a guard written as w
    // <= 0 would let it through and spoil the sums.
    for (double w : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        pc_.UpdatePseudoCostDownI(1, 4, 1, 3, true, w);
        pc_.UpdatePseudoCostUpI(1, 4, 1, 3, true, w);
    }
    for (int side : {StatsDown, StatsUp}) {
        ExpectSideFresh(pc_, side);
        ExpectReading(ReadListed(pc_, side, 1, 1), 1, 0, 1.0, 1.0, -1);
    }
}

// Merging into a fresh object of the same shape reproduces whole-weight indices; the smoothed gain
// starts at the merged mean and the peak halfway to it.
TEST_F(PseudoCostTest, MergeIntoAFreshObjectReproducesTheSource) {
    pc_.UpdatePseudoCostDownI(1, 4, 0.5, 7, true, 1);
    pc_.UpdatePseudoCostDownI(1, 10, 1.5, 8, false, 1);
    pc_.UpdatePseudoCostUpI(4, 2, -0.5, -1, true, 1);
    PseudoCost to(tools_, 2, 3);
    // An empty map, like the null pointer other tests pass, matches each index with the same index
    // of the source.
    std::vector<int> noMap;
    to.UpdatePseudoCostIdx(pc_, noMap);

    for (int side : {StatsDown, StatsUp}) {
        for (int i = 0; i < pc_.GetSize(); ++i) {
            const Reading a = Read(pc_, side, i), b = Read(to, side, i);
            ExpectReading(b, a.count, a.strong, a.gain, a.change, a.stamp);
        }
    }
    EXPECT_EQ(to.GetAvgPseudoCostDown(), pc_.GetAvgPseudoCostDown());
    EXPECT_EQ(to.GetAvgNumStrongUp(), pc_.GetAvgNumStrongUp());
    EXPECT_EQ(to.GetAvgFracChangeUp(), pc_.GetAvgFracChangeUp());
    // These two figures are not copied: the source has 5.8 and 6 after its gains of 4 and 10. The
    // target sees one step with the mean 7, so smoothing starts at 7 and the peak goes halfway
    // from 0, to 3.5.
    EXPECT_EQ(to.GetSmoothPseudoCostDownI(1), 7);
    EXPECT_EQ(to.GetPeakPseudoCostDownI(1), 3.5);
    EXPECT_EQ(to.GetPeakPseudoCostUpI(4), 1);
    ExpectReading(Read(pc_, StatsDown, 1), 2, 1, 7, 1, 8);  // the source is only read
}

TEST_F(PseudoCostTest, MergeFoldsWholeObservationsIntoExistingData) {
    PseudoCost to(tools_, 2, 3);
    to.UpdatePseudoCostDownI(1, 2, 1, 3, true, 1);
    pc_.UpdatePseudoCostDownI(1, 4, 0, 8, true, 1);
    pc_.UpdatePseudoCostDownI(1, 10, 0, -1, true, 1);
    to.UpdatePseudoCostIdx(pc_, nullptr);
    // One observation with gain 2 joins two whose gains sum to 14, giving 16 / 3; the changes sum
    // to 1, giving 1 / 3. The source's stamp 8 replaces 3.
    ExpectReading(Read(to, StatsDown, 1), 3, 3, 16.0 / 3, 1.0 / 3, 8);
    EXPECT_NEAR(to.GetAvgPseudoCostDown(), 16.0 / 3, kTol);
    EXPECT_EQ(to.GetAvgNumStrongDown(), 3);
    // Smoothing folds in the source's mean of 7, giving 3.5, while the peak moves from 1 halfway
    // towards the merged mean 16 / 3, to about 3.17.
    EXPECT_NEAR(to.GetSmoothPseudoCostDownI(1), 0.3 * 7 + 0.7 * 2, kTol);
    EXPECT_NEAR(to.GetPeakPseudoCostDownI(1), (1 + 16.0 / 3) / 2, kTol);

    // A source weight of 2.5 moves as 2 observations carrying the whole sums.
    PseudoCost light(tools_, 2, 3), fresh(tools_, 2, 3);
    light.UpdatePseudoCostUpI(0, 4, 0, -1, false, 1);
    light.UpdatePseudoCostUpI(0, 6, 0, -1, false, 1.5);
    fresh.UpdatePseudoCostIdx(light, nullptr);
    // The sums 4 + 1.5 * 6 = 13 are divided by 2, giving 6.5; the source's own mean is 13 / 2.5 =
    // 5.2.
    ExpectReading(Read(fresh, StatsUp, 0), 2, 0, 6.5, 0, -1);
}

// A rescale multiplies the gains of every touched index and the side averages; weights, strong
// counts, changes and stamps stay, an untouched index and a side without data keep their defaults,
// and the rescaled figures fold on as if recorded in the new units.
TEST_F(PseudoCostTest, RescaleGainsScalesOnlyTheObjectiveValuedFigures) {
    pc_.UpdatePseudoCostDownI(1, 4, 0.5, 7, true, 1);
    pc_.UpdatePseudoCostDownI(1, 10, 1.5, -1, false, 1);
    pc_.UpdatePseudoCostDownI(3, 2, -1, 2, false, 1);
    pc_.UpdatePseudoCostDownI(0, 8, 1, 5, false, 0.5);
    // The figures are taken before the rescale, as they are the base of the checks after it.
    const double avgDown = pc_.GetAvgPseudoCostDown();
    const double peak = pc_.GetPeakPseudoCostDownI(1), smooth = pc_.GetSmoothPseudoCostDownI(1);
    const double avgChange = pc_.GetAvgFracChangeDown(), avgStrong = pc_.GetAvgNumStrongDown();
    const long long visits = IndexStatsTestPeer::Visits(pc_);

    pc_.RescaleGains(1e3);
    ExpectReading(Read(pc_, StatsDown, 1), 2, 1, 7e3, 1, 7);
    ExpectReading(Read(pc_, StatsDown, 3), 1, 0, 2e3, -1, 2);
    // The light index reads the side average; listed, its own mean.
    ExpectReading(ReadListed(pc_, StatsDown, 0, 0), 1, 0, 8e3, 1, 5);
    // The tolerance grows with the figures, because rounding errors scale with them.
    EXPECT_NEAR(pc_.GetPeakPseudoCostDownI(1), 1e3 * peak, 1e3 * kTol);
    EXPECT_NEAR(pc_.GetSmoothPseudoCostDownI(1), 1e3 * smooth, 1e3 * kTol);
    EXPECT_NEAR(pc_.GetAvgPseudoCostDown(), 1e3 * avgDown, 1e3 * kTol);
    EXPECT_EQ(pc_.GetAvgFracChangeDown(), avgChange);
    EXPECT_EQ(pc_.GetAvgNumStrongDown(), avgStrong);
    EXPECT_EQ(pc_.GetPeakPseudoCostDownI(2), 0);
    // An untouched index has no gain of its own to scale; it follows the side average, which is
    // now 1000 times larger.
    ExpectReading(Read(pc_, StatsDown, 2), 0, 0, 1e3 * avgDown, avgChange, -1);
    // The 1.0 of a side without data is a default and not a measured gain, so it must not become
    // 1000.
    ExpectSideFresh(pc_, StatsUp);
    ExpectReading(Read(pc_, StatsUp, 1), 0, 0, 1.0, 1.0, -1);
    // The touched list is in the order of first use, not sorted, and includes index 0 with its
    // light weight.
    EXPECT_EQ(IndexStatsTestPeer::Touched(pc_, StatsDown), (std::vector<int>{1, 3, 0}));
    EXPECT_EQ(IndexStatsTestPeer::Visits(pc_), visits) << "a rescale is no reset or merge";

    pc_.UpdatePseudoCostDownI(1, 1e3, 0, -1, false, 1);
    // Two gains with mean 7000 and a new one of 1000 give 15000 / 3 = 5000, which holds only if
    // the stored sum was scaled and the weight was not. The changes give 2 / 3.
    ExpectReading(Read(pc_, StatsDown, 1), 3, 1, 5e3, 2.0 / 3, 7);

    // Back by the inverse ratio, merged into a fresh object: the original figures.
    pc_.RescaleGains(1e-3);
    PseudoCost to(tools_, 2, 3);
    to.UpdatePseudoCostIdx(pc_, nullptr);
    EXPECT_NEAR(Read(to, StatsDown, 1).gain, 5, kTol);
    EXPECT_NEAR(Read(to, StatsDown, 3).gain, 2, kTol);
}

// Shared, the readers of an index share the side lock while the averages wait for it alone.
TEST_F(PseudoCostTest, AveragesLockLikeWriters) {
    // Set before the first update, so that writers and readers on this object take the side lock.
    IndexStatsTestPeer::Shared(pc_) = true;
    pc_.UpdatePseudoCostDownI(1, 4, 0, -1, false, 1);
    boost::shared_mutex& lock = IndexStatsTestPeer::SideLock(pc_, StatsDown);
    // Held in shared mode by this thread: other shared holders can still enter, an exclusive one
    // has to wait.
    lock.lock_shared();
    std::future<Reading> reader = std::async(std::launch::async, [&] { return Read(pc_, StatsDown, 1); });
    // The reader is awaited before the average starts, since a waiting exclusive request may hold
    // back new readers. EXPECT lets the test go on to the unlock; leaving early would destroy the
    // futures, whose destructors wait for their threads, with the lock still held.
    EXPECT_EQ(reader.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    std::future<double> average = std::async(std::launch::async, [&] { return pc_.GetAvgPseudoCostDown(); });
    EXPECT_EQ(average.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    // Must come before average.get(), which would otherwise wait forever for a lock this thread
    // holds.
    lock.unlock_shared();
    EXPECT_EQ(reader.get().gain, 4);
    EXPECT_EQ(average.get(), 4);
}

}  // namespace
}  // namespace tvo
