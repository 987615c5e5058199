// The driver's computed slots (gaps, effective cutoff, tree and pool counts) and time items.
#include <gtest/gtest.h>

#include <cfloat>

#include "mip/mipdriverfixture.h"
#include "support/testsupport.h"

namespace tvo {
namespace {

// Reads back statistics that the driver works out itself: the gaps, the effective cutoff, the tree
// and pool counts, and the times. A test writes raw slots through the setters, or grows a tree and
// fills the pool, and then reads the derived value through the matching getter. For counts and
// times, the getter's flag chooses between this run alone (false) and this run plus the total
// carried from earlier runs (true).
TEST(BranchCutStatsTest, GapsFromIncumbentAndBound) {
    struct Case {
        double u, l, abs, rel;
    };
    // The absolute gap is incumbent minus bound, and the relative gap is a percentage of the
    // larger magnitude: -200 and -250 give 50, then 100 * 50 / 250 = 20. With a zero incumbent the
    // divisor is held at 1e-6, so 100 * 1e-9 / 1e-6 = 0.1. DBL_MAX on either side makes both gaps
    // DBL_MAX.
    const Case cases[] = {
        {10.0, 9.5, 0.5, 5.0},        {0.0, -1e-9, 1e-9, 0.1},          {4.0, 4.0, 0.0, 0.0},
        {4.0, 6.0, 0.0, 0.0},  // a bound beyond the incumbent: no negative gap
        {-200.0, -250.0, 50.0, 20.0}, {DBL_MAX, 3.0, DBL_MAX, DBL_MAX}, {3.0, DBL_MAX, DBL_MAX, DBL_MAX},
    };
    DriverProblem p;
    BranchCut& b = p.MakeDriver();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.u << " " << c.l);
        b.StatSetDb(BranchCutStatDbIncumbent, c.u);
        b.StatSetDb(BranchCutStatDbBound, c.l);
        EXPECT_NEAR_REL(b.StatGetDb(BranchCutStatDbGapAbs), c.abs, 1e-12);
        EXPECT_NEAR_REL(b.StatGetDb(BranchCutStatDbGapRel), c.rel, 1e-12);
    }
}

TEST(BranchCutStatsTest, EffectiveCutoffIsStored) {
    DriverProblem p;
    BranchCut& b = p.MakeDriver();
    EXPECT_EQ(b.StatGetDb(BranchCutStatDbCutOff), 0.0) << "the settings' cutoff slot starts at 0";
    b.StatSetDb(BranchCutStatDbCutOffUser, 12.0);
    // The smaller of user cutoff and incumbent wins, so 20 leaves 12 in force and 8 replaces it.
    b.StatSetDb(BranchCutStatDbIncumbent, 20.0);
    EXPECT_EQ(b.StatGetDb(BranchCutStatDbCutOff), 12.0);
    b.StatSetDb(BranchCutStatDbIncumbent, 8.0);
    EXPECT_EQ(b.StatGetDb(BranchCutStatDbCutOff), 8.0);
    EXPECT_EQ(BranchCutTestPeer::Db(b, BranchCutStatDbCutOff), 8.0);
}

TEST(BranchCutStatsTest, TreeAndPoolSlotsIgnoreTheCarriedBank) {
    DriverProblem p;
    BranchCut& b = p.MakeDriver();
    p.GrowTree(4);
    p.Pool({0, 0, 1});
    // Slot i carries 1000 + i, so a computed slot that wrongly added its carried value would show
    // up.
    for (int i = 0; i < BranchCutStatIntCount; ++i) b.StatSetPrevInt(i, 1000 + i);
    // Slot 75, the number of solutions found, is left out because it is stored and counted by
    // hand.
    const int computed[] = {65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 76};
    for (int i : computed) {
        const auto item = static_cast<BranchCutStatItemInt>(i);
        EXPECT_EQ(b.StatGetInt(item, true), b.StatGetInt(item, false)) << i;
    }
    EXPECT_EQ(b.StatGetInt(BranchCutStatIntNodes, false), 5);
    EXPECT_EQ(b.StatGetInt(BranchCutStatIntNodesLeaf, false), 4);
    EXPECT_EQ(b.StatGetInt(BranchCutStatIntNodesSolved, false), 1) << "created minus leaves";
    // The root counts in one of the two directions as well, otherwise the sum would be 4.
    EXPECT_EQ(b.StatGetInt(BranchCutStatIntDownNodes, false) + b.StatGetInt(BranchCutStatIntUpNodes, false),
              5);
    EXPECT_EQ(b.StatGetInt(BranchCutStatIntMaxNumNodes, false), 5);
    EXPECT_EQ(b.StatGetInt(BranchCutStatIntTreeMaxDepth, false), 1);
    EXPECT_EQ(b.StatGetInt(BranchCutStatIntNumSolInPool, true), 1);
    EXPECT_EQ(b.StatGetInt(BranchCutStatIntSimIter, true), 1041) << "a stored slot adds its carried total";
}

TEST(BranchCutStatsTest, TimeItemsAndSlots) {
    DriverProblem p;
    BranchCut& b = p.MakeDriver();
    for (int t = 0; t < kBranchCutTimeSlots; ++t) {
        b.StatSetTimeSlot(t, t + 1.0);
        b.StatSetPrevTimeSlot(t, 100.0 * (t + 1));
    }
    b.StatAddTimeSlot(0, 0.5);
    EXPECT_EQ(b.StatGetTimeSlot(0, false), 1.5);
    EXPECT_EQ(b.StatGetTimeSlot(0, true), 101.5);
    EXPECT_EQ(b.StatGetTime(TvoInfoDbMipLpTime, false), 1.5);
    // Slot 3 holds 4 for this run and 400 carried.
    EXPECT_EQ(b.StatGetTime(TvoInfoDbMipTreeMoveTime, true), 404.0);
    EXPECT_EQ(b.StatGetTime(TvoInfoDbMipHeuristicTime, true), 505.0);
    EXPECT_EQ(b.StatGetTime(TvoInfoDbMipSubMippingTime, true),
              b.StatGetTime(TvoInfoDbMipHeuristicSubMipTime, true));
    EXPECT_EQ(b.StatGetTime(TvoInfoDbMipSubMippingTime, false), 13.0);
    b.SetTimeOffset(true, 7.0);
    b.SetTimeOffset(false, 3.0);
    EXPECT_EQ(b.GetTimeOffset(true), 7.0);
    EXPECT_EQ(b.GetTimeOffset(false), 3.0);
    // The carried offset of 7 enters only with the flag set. Both reads use a running clock, hence
    // the second of slack.
    EXPECT_GE(b.StatGetTime(TvoInfoDbMipTime, true) - b.StatGetTime(TvoInfoDbMipTime, false), 7.0 - 1.0);
    const TvoInfoDb notTimes[] = {TvoInfoDbMipBoundInt,       TvoInfoDbMipBoundLP,
                                  TvoInfoDbMipGapAbs,         TvoInfoDbMipRootFinalSumInf,
                                  static_cast<TvoInfoDb>(15), static_cast<TvoInfoDb>(41)};
    for (TvoInfoDb item : notTimes)
        EXPECT_EQ(test::ExcCodeOf([&] { b.StatGetTime(item, true); }), TvoRetPosBug) << item;
}

}  // namespace
}  // namespace tvo
