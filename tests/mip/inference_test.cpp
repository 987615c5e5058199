// Inference figures: the smoothed recording, the reader's count and threshold, averages, lazy
// reset and the merge fold.
#include "mip/inference.h"

#include <gtest/gtest.h>

#include <vector>

#include "mip/indexstatstestpeer.h"
#include "mip/smoothedfigures.h"
#include "tools/tools.h"

namespace tvo {
namespace {

SmoothedFigures Read(const Inference& inf, int side, int idx, int minCount = 1) {
    return ReadFigures(inf, &Inference::GetInferenceDownI, &Inference::GetInferenceUpI, side, idx, minCount);
}

SmoothedFigures Averages(const Inference& inf, int side) {
    return ReadAverages(inf, &Inference::GetAvgInferenceDown, &Inference::GetAvgInferenceUp, side);
}

class InferenceTest : public ::testing::Test {
protected:
    Tools tools_{nullptr};
    Inference inf_{tools_, 2, 3};
};

TEST_F(InferenceTest, FreshObjectReadsCountOneAndZeros) {
    for (int side : {StatsDown, StatsUp}) {
        ExpectFigures(Read(inf_, side, 4), 1, 0, 0, 0, 0);
        ExpectFigures(Read(inf_, side, 4, 5), 0, 1, 1, 1, 1);
        ExpectFigures(Averages(inf_, side), -1, 1, 1, 1, 1);
    }
}

// A second observation blends the running mean (weight 0.7) with smoothing by 0.3, scaled by the
// weight: R from 3 with the value 1 becomes 2.12, or 2.56 at weight 0.5.
TEST_F(InferenceTest, RecordingSmoothsEachFigure) {
    struct Case {
        double weight;
        double r, count;
    };
    for (const Case& c : {Case{1.0, 2.12, 2}, Case{0.5, 2.56, 1.5}}) {
        SCOPED_TRACE(c.weight);
        Inference inf(tools_, 2, 3);
        inf.UpdateInferenceDownI(3, 1, 3, 1, 0, 0, 1.0);
        ExpectFigures(Read(inf, StatsDown, 3), 1, 3, 1, 0, 0);
        ExpectFigures(Averages(inf, StatsDown), -1, 3, 1, 0, 0);
        inf.UpdateInferenceDownI(3, 1, 1, 1, 0, 0, c.weight);
        ExpectFigures(Read(inf, StatsDown, 3), static_cast<long long>(c.count), c.r, 1, 0, 0);
        ExpectFigures(Averages(inf, StatsDown), -1, c.r, 1, 0, 0);
        EXPECT_EQ(IndexStatsTestPeer::Touched(inf, StatsDown), std::vector<int>{3});
        ExpectFigures(Averages(inf, StatsUp), -1, 1, 1, 1, 1);
        ExpectFigures(Read(inf, StatsUp, 3), 1, 0, 0, 0, 0);

        // minCount 2: N 2 reads the index (count 2), N 1.5 truncates below it and reads the
        // averages, here the same figures, with the side's data count 1.
        ExpectFigures(Read(inf, StatsDown, 3, 2), c.count >= 2 ? 2 : 1, c.r, 1, 0, 0);

        // minCount above the count: the side's averages with the side's data count.
        inf.UpdateInferenceDownI(0, 1, 5, 3, 2, 1, 1.0);
        ExpectFigures(Read(inf, StatsDown, 3, 5), 2, (c.r + 5) / 2, 2, 1, 0.5);
    }
}

TEST_F(InferenceTest, CountIsTheObservationCountTruncatedAndAtLeastOne) {
    for (int k = 0; k < 3; ++k) inf_.UpdateInferenceUpI(1, 1, 2, 0, 0, 0, 1.0);
    inf_.UpdateInferenceUpI(1, 1, 2, 0, 0, 0, 0.7);
    inf_.UpdateInferenceUpI(2, 1, 4, 0, 0, 0, 0.4);
    EXPECT_EQ(Read(inf_, StatsUp, 1).count, 3);
    ExpectFigures(Read(inf_, StatsUp, 2), 1, 4, 0, 0, 0);
    inf_.UpdateInferenceUpI(0, 1, 0, 0, 0, 0, 2147483648.0);
    EXPECT_EQ(Read(inf_, StatsUp, 0).count, 2147483647);
}

// The figures-only read gives what the reader gives with minCount 0: the index's own figures,
// zeros without observations, never the side averages.
TEST_F(InferenceTest, FiguresReadMatchesReaderWithoutThreshold) {
    inf_.UpdateInferenceDownI(1, 1, 3, 1, 1, 0, 1.0);
    inf_.UpdateInferenceDownI(1, 1, 1, 2, 0, 4, 0.5);
    inf_.UpdateInferenceUpI(4, 1, 2, 2, 0, 1, 1.0);
    for (int side : {StatsDown, StatsUp}) {
        for (int idx : {0, 1, 4}) {
            SCOPED_TRACE(::testing::Message() << "side " << side << " index " << idx);
            const SmoothedFigures expected = Read(inf_, side, idx, 0);
            double got[4];
            inf_.GetFiguresI(side == StatsDown ? StatsDown : StatsUp, idx, got);
            ExpectFigures(SmoothedFigures{expected.count, {got[0], got[1], got[2], got[3]}}, expected.count,
                          expected.v[0], expected.v[1], expected.v[2], expected.v[3]);
        }
    }
}

TEST_F(InferenceTest, ResetLazyEmptiesBothSides) {
    inf_.UpdateInferenceDownI(1, 1, 3, 1, 1, 0, 1.0);
    inf_.UpdateInferenceUpI(4, 1, 2, 2, 0, 1, 1.0);
    inf_.ResetLazy();
    for (int side : {StatsDown, StatsUp}) {
        ExpectFigures(Averages(inf_, side), -1, 1, 1, 1, 1);
        ExpectFigures(Read(inf_, side, 1), 1, 0, 0, 0, 0);
        ExpectFigures(Read(inf_, side, 4), 1, 0, 0, 0, 0);
        ExpectFigures(Read(inf_, side, 4, 5), 0, 1, 1, 1, 1);
        EXPECT_TRUE(IndexStatsTestPeer::Touched(inf_, side).empty());
    }
    inf_.UpdateInferenceDownI(1, 1, 6, 0, 0, 0, 1.0);  // a first observation again
    ExpectFigures(Read(inf_, StatsDown, 1), 1, 6, 0, 0, 0);
}

// Every touched index moves as max(1, N) observations of its figures truncated.
TEST_F(InferenceTest, MergeFoldsTruncatedFigures) {
    inf_.UpdateInferenceDownI(2, 1, 5, 1, 0, 9, 1.0);
    inf_.UpdateInferenceDownI(2, 1, 1, 3, 4, 0, 1.5);  // N 2.5, figures 2.36, 2.32, 2.64, 3.06
    ExpectFigures(Read(inf_, StatsDown, 2), 2, 2.36, 2.32, 2.64, 3.06);
    inf_.UpdateInferenceUpI(0, 1, 7, 0, 0, 0, 0.2);
    Inference to(tools_, 2, 3);
    to.UpdateInferenceIdx(inf_, nullptr);
    ExpectFigures(Read(to, StatsDown, 2), 2, 2, 2, 2, 3);
    ExpectFigures(Read(to, StatsUp, 0), 1, 7, 0, 0, 0);

    // Into existing data: one recording with n = 2 and weight 1.
    Inference again(tools_, 2, 3);
    again.UpdateInferenceDownI(2, 1, 4, 0, 0, 0, 1.0);
    again.UpdateInferenceIdx(inf_, nullptr);
    const double r = 4 + ((0.7 * (4 + 2) / 3 - 4) + 0.3 * (0.3 * 2 + 0.7 * 4));
    ExpectFigures(Read(again, StatsDown, 2), 3, r, 0.7 * 2 / 3 + 0.3 * 0.3 * 2, 0.7 * 2 / 3 + 0.3 * 0.3 * 2,
                  0.7 * 3 / 3 + 0.3 * 0.3 * 3);
}

}  // namespace
}  // namespace tvo
