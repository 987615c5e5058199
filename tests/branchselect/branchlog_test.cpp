// Branching history: the smoothed recording, the reader's fall-back to the side averages, lazy
// reset and the merge fold.
#include "branchselect/branchlog.h"

#include <gtest/gtest.h>

#include <vector>

#include "mip/indexstatstestpeer.h"
#include "mip/smoothedfigures.h"
#include "tools/tools.h"

namespace tvo {
namespace {

SmoothedFigures Read(const BranchLog& log, int side, int idx) {
    return ReadFigures(log, &BranchLog::GetBranchLogDownI, &BranchLog::GetBranchLogUpI, side, idx, 1);
}

SmoothedFigures Averages(const BranchLog& log, int side) {
    return ReadAverages(log, &BranchLog::GetAvgBranchLogDown, &BranchLog::GetAvgBranchLogUp, side);
}

class BranchLogTest : public ::testing::Test {
protected:
    Tools tools_{nullptr};
    // Two rows and three columns give items 0 to 4, so index 4 in the tests below is the last
    // column.
    BranchLog log_{tools_, 2, 3};
};

TEST_F(BranchLogTest, FreshObjectReadsTheAveragesOfAnEmptySide) {
    for (int side : {StatsDown, StatsUp}) {
        // The figures run count, limit, infeasible, cutoff, iterations. An empty side answers 1
        // for the last four, and an index without data reads the same with a count of 0; the
        // averages carry no count, hence -1.
        ExpectFigures(Read(log_, side, 2), 0, 1, 1, 1, 1);
        ExpectFigures(Averages(log_, side), -1, 1, 1, 1, 1);
    }
}

TEST_F(BranchLogTest, RecordingSmoothsEachFigure) {
    struct Case {
        double weight;
        double infeasible, cutoff, iterations, count;
    };
    // A second observation moves each figure by 0.44 times its weight towards the new value. From
    // 250 towards 150 iterations that is 44 down to 206 at weight 1, and 22 down to 228 at weight
    // 0.5.
    for (const Case& c : {Case{1.0, 0.56, 0.44, 206, 2}, Case{0.5, 0.78, 0.22, 228, 1.5}}) {
        SCOPED_TRACE(c.weight);
        BranchLog log(tools_, 2, 3);
        log.UpdateBranchLogDownI(4, 1, 0, 1, 0, 250, 1.0);
        ExpectFigures(Read(log, StatsDown, 4), 1, 0, 1, 0, 250);
        EXPECT_EQ(IndexStatsTestPeer::Touched(log, StatsDown), std::vector<int>{4});
        log.UpdateBranchLogDownI(4, 1, 0, 0, 1, 150, c.weight);
        // The count is read truncated, so the accumulated 1.5 of the second case reads as 1.
        ExpectFigures(Read(log, StatsDown, 4), static_cast<long long>(c.count), 0, c.infeasible, c.cutoff,
                      c.iterations);
        // Index 4 is the only one with data on the down side, so the side averages equal its own
        // figures, and the up side still answers as empty.
        ExpectFigures(Averages(log, StatsDown), -1, 0, c.infeasible, c.cutoff, c.iterations);
        ExpectFigures(Averages(log, StatsUp), -1, 1, 1, 1, 1);
        ExpectFigures(Read(log, StatsUp, 4), 0, 1, 1, 1, 1);
    }
}

// An index whose N truncates to 0 is in the side's data count and totals but reads the averages.
TEST_F(BranchLogTest, LightIndexReadsTheSideAverages) {
    log_.UpdateBranchLogUpI(1, 1, 0, 1, 0, 100, 1.0);
    log_.UpdateBranchLogUpI(2, 1, 1, 0, 0, 300, 0.4);
    // The averages weigh both indices alike: (100 + 300) / 2 = 200 iterations, although index 2
    // was recorded at weight 0.4. The count of 2 is the number of indices with data on the side.
    ExpectFigures(Read(log_, StatsUp, 2), 2, 0.5, 0.5, 0, 200);
    ExpectFigures(Read(log_, StatsUp, 1), 1, 0, 1, 0, 100);
    ExpectFigures(Read(log_, StatsUp, 0), 2, 0.5, 0.5, 0, 200);
    log_.UpdateBranchLogUpI(1, 1, 0, 1, 0, 100, 0.7);
    // N is now 1.7, which still truncates to 1.
    EXPECT_EQ(Read(log_, StatsUp, 1).count, 1);
    log_.UpdateBranchLogUpI(1, 1, 0, 1, 0, 100, 1.0);
    EXPECT_EQ(Read(log_, StatsUp, 1).count, 2);  // N 2.7

    log_.ResetLazy();
    for (int side : {StatsDown, StatsUp}) {
        for (int i : {0, 1, 2}) ExpectFigures(Read(log_, side, i), 0, 1, 1, 1, 1);
        ExpectFigures(Averages(log_, side), -1, 1, 1, 1, 1);
        EXPECT_TRUE(IndexStatsTestPeer::Touched(log_, side).empty());
    }
}

// Only whole observations move, as N truncated observations of the figures truncated.
TEST_F(BranchLogTest, MergeFoldsWholeObservationsOfTruncatedFigures) {
    log_.UpdateBranchLogDownI(0, 1, 0, 3, 0, 100, 1.0);
    // At weight 1.5 the new value has a share of 0.44 * 1.5 = 0.66, so infeasible goes from 3 to 3
    // * 0.34 = 1.02 and iterations from 100 to 100 + 0.66 * 51 = 133.66.
    log_.UpdateBranchLogDownI(0, 1, 1, 0, 1, 151, 1.5);  // N 2.5, figures 0.66, 1.02, 0.66, 133.66
    ExpectFigures(Read(log_, StatsDown, 0), 2, 0.66, 1.02, 0.66, 133.66);
    log_.UpdateBranchLogDownI(1, 1, 0, 0, 1, 80, 0.4);
    BranchLog to(tools_, 2, 3);
    to.UpdateBranchLogIdx(log_, nullptr);
    ExpectFigures(Read(to, StatsDown, 0), 2, 0, 1, 0, 133);
    // Index 1 has an N of 0.4, which truncates to no observation at all, so the merge does not
    // even mark it as touched in the target.
    EXPECT_EQ(IndexStatsTestPeer::Touched(to, StatsDown), std::vector<int>{0});

    to.UpdateBranchLogIdx(log_, nullptr);  // into existing data: n = 2, weight 1
    const double it = 0.7 * (2 * 133 + 133) / 4 + 0.3 * 133;
    ExpectFigures(Read(to, StatsDown, 0), 4, 0, 0.7 * 3 / 4 + 0.3, 0, it);
}

}  // namespace
}  // namespace tvo
