// The information items of a whole MIP solve and its time items.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "mip/mipdriverfixture.h"
#include "support/testsupport.h"

namespace tvo {
namespace {

// Fills a Mip's statistics and time slots by hand through the test peer, calls UpdateInfo and
// compares the items that arrive in the problem's information arrays. Objective values are kept
// inside the Mip scaled and as a minimization; on the way out they are divided by the objective
// scale and change sign for a maximization. Items about the pool come from the pool itself, not
// from a stored slot. Slots must be set before UpdateInfo, which is what carries them over.
TEST(MipInfosTest, IncumbentBoundsAndGapsBySense) {
    struct Case {
        int sense;
        bool incumbent;
        double boundInt;
    };
    // The stored incumbent is -40 in each case: a minimization reports -40, a maximization 40.
    // Without a solution the worst value of the sense is reported, DBL_MAX when minimizing and
    // -DBL_MAX when maximizing.
    const Case cases[] = {
        {TvoObjSenseMax, true, 40.0},
        {TvoObjSenseMax, false, -DBL_MAX},
        {TvoObjSenseMin, false, DBL_MAX},
        {TvoObjSenseMin, true, -40.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sense << " " << c.incumbent);
        DriverProblem p;
        p.intParams.GetElem(TvoPrmIntObjSense).Get(1) = c.sense;
        auto mip = p.MakeMip();
        MipTestPeer::Db(*mip, BranchCutStatDbObjScale) = 1.0;
        MipTestPeer::Db(*mip, BranchCutStatDbIncumbent) = -40.0;
        // The solution count decides whether there is an incumbent. With the count at 0 the -40
        // stored above must not show.
        if (c.incumbent) MipTestPeer::Int(*mip, BranchCutStatIntNumSol) = 1;
        mip->UpdateInfo();
        EXPECT_EQ(p.dbInfo.Item(TvoInfoDbMipBoundInt).Value(), c.boundInt);
        if (!c.incumbent) {
            EXPECT_EQ(p.dbInfo.Item(TvoInfoDbMipGapAbs).Value(), DBL_MAX);
            EXPECT_EQ(p.dbInfo.Item(TvoInfoDbMipGapRel).Value(), DBL_MAX);
        }
    }
}

TEST(MipInfosTest, RelativeGapUnscaledAbsoluteGapScaled) {
    DriverProblem p;
    auto mip = p.MakeMip();
    MipTestPeer::Int(*mip, BranchCutStatIntNumSol) = 2;
    // With scale 4 the incumbent 20 becomes 5, the bound 8 becomes 2, the absolute gap 12 becomes
    // 3 and the root bound 6 becomes 1.5. The relative gap, 100 * 12 / 20 = 60, is a ratio in
    // which the scale cancels, so it must pass unchanged.
    MipTestPeer::Db(*mip, BranchCutStatDbObjScale) = 4.0;
    MipTestPeer::Db(*mip, BranchCutStatDbIncumbent) = 20.0;
    MipTestPeer::Db(*mip, BranchCutStatDbBound) = 8.0;
    MipTestPeer::Db(*mip, BranchCutStatDbGapAbs) = 12.0;
    MipTestPeer::Db(*mip, BranchCutStatDbGapRel) = 60.0;
    MipTestPeer::Db(*mip, BranchCutStatDbRootFinalBound) = 6.0;
    mip->UpdateInfo();
    EXPECT_EQ(p.dbInfo.Item(TvoInfoDbMipGapAbs).Value(), 3.0);
    EXPECT_EQ(p.dbInfo.Item(TvoInfoDbMipGapRel).Value(), 60.0);
    EXPECT_EQ(p.dbInfo.Item(TvoInfoDbMipBoundInt).Value(), 5.0);
    EXPECT_EQ(p.dbInfo.Item(TvoInfoDbMipBoundLP).Value(), 2.0);
    EXPECT_EQ(p.dbInfo.Item(TvoInfoDbMipRootFinalBound).Value(), 1.5);
}

TEST(MipInfosTest, IntegerItemsFromTheStoredTotals) {
    DriverProblem p;
    auto mip = p.MakeMip(1);
    // A different value in each slot makes a mixed-up mapping visible: 1065 can only have come
    // from slot 65.
    for (int i = 0; i < BranchCutStatIntCount; ++i) MipTestPeer::Int(*mip, i) = 1000 + i;
    mip->UpdateInfo();
    struct Pair {
        TvoInfoInt item;
        int slot;
    };
    const Pair pairs[] = {{TvoInfoIntMipNodes, 65},
                          {TvoInfoIntMipNodesSolved, 71},
                          {TvoInfoIntMipTreeMaxDepth, 73},
                          {TvoInfoIntSimLexIter, 43},
                          {TvoInfoIntMipRootCutUser, 12},
                          {TvoInfoIntMipRootCutDantzig, 24},
                          {TvoInfoIntMipNodeNumCuts, 25},
                          {TvoInfoIntMipNodeCutImpliedBound, 27},
                          {TvoInfoIntMipNumRCTightBnd, 85},
                          {TvoInfoIntMipNumRootStrongFixes, 86},
                          {TvoInfoIntMipNumStrongBranch, 95},
                          {TvoInfoIntMipIntFoundHeuristic, 64},
                          {TvoInfoIntMipIntFoundBranch, 62},
                          {TvoInfoIntMipNumSol, 75},
                          {TvoInfoIntMipHeurSubMippingNodes, 58}};
    for (const Pair& q : pairs) EXPECT_EQ(p.intInfo.Item(q.item).Value(), 1000 + q.slot) << q.item;
    EXPECT_EQ(p.intInfo.Item(TvoInfoIntMipNumSolInPool).Value(), 0) << "an empty pool, whatever slot 75 says";
    EXPECT_EQ(p.intInfo.Item(TvoInfoIntMipIntBestFound).Value(), 0);
    EXPECT_FALSE(p.intInfo.IsSet(TvoInfoIntMipSolSta)) << "the driver's status stays";
    // The slots still hold their values from 1000 up, so the count 1 and the found method expected
    // below must come from the pool entry.
    ASSERT_TRUE(p.Pool({0, 0, 1}, SolFoundRens));
    mip->UpdateInfo();
    EXPECT_EQ(p.intInfo.Item(TvoInfoIntMipNumSolInPool).Value(), 1);
    EXPECT_EQ(p.intInfo.Item(TvoInfoIntMipIntBestFound).Value(), SolFoundRens);
}

TEST(MipInfosTest, TimeItemsAndTheirOffsets) {
    DriverProblem p;
    auto mip = p.MakeMip();
    // Slot t holds 10 + t, so a result names its slot: 13.0 is slot 3, 14.0 is slot 4.
    for (int t = 0; t < kBranchCutTimeSlots; ++t) MipTestPeer::Time(*mip, t) = 10.0 + t;
    MipTestPeer::MipOffset(*mip) = 30.0;
    EXPECT_EQ(mip->StatGetTime(TvoInfoDbMipLpTime, true), mip->StatGetTime(TvoInfoDbMipLpTime, false));
    EXPECT_EQ(mip->StatGetTime(TvoInfoDbMipLpTime, true), 10.0);
    EXPECT_EQ(mip->StatGetTime(TvoInfoDbMipTreeMoveTime, false), 13.0);
    EXPECT_EQ(mip->StatGetTime(TvoInfoDbMipHeuristicTime, false), 14.0);
    // The flag adds the offset of 30 to the total time, while the LP time above is the same with
    // and without it. The two calls read a running clock at different moments, hence the wide
    // tolerance.
    EXPECT_NEAR(mip->StatGetTime(TvoInfoDbMipTime, true) - mip->StatGetTime(TvoInfoDbMipTime, false), 30.0,
                1.0);
    // An item that is no time, or a number cast to the enum that names no time item, fails instead
    // of returning some slot.
    EXPECT_EQ(test::ExcCodeOf([&] { mip->StatGetTime(TvoInfoDbMipBoundLP, true); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { mip->StatGetTime(static_cast<TvoInfoDb>(26), false); }), TvoRetPosBug);
    mip->UpdateInfo();
    // Both items report the value of slot 12, 10 + 12 = 22.
    EXPECT_EQ(p.dbInfo.Item(TvoInfoDbMipSubMippingTime).Value(), 22.0);
    EXPECT_EQ(p.dbInfo.Item(TvoInfoDbMipHeuristicSubMipTime).Value(), 22.0);
}

TEST(MipInfosTest, FreshMipWritesOnlyFiniteDoubles) {
    for (int sense : {TvoObjSenseMin, TvoObjSenseMax}) {
        DriverProblem p;
        p.intParams.GetElem(TvoPrmIntObjSense).Get(1) = sense;
        auto mip = p.MakeMip();
        mip->UpdateInfo();
        for (std::size_t i = 0; i < p.dbInfo.Size(); ++i) {
            // Items never written are skipped. The others need care in a fresh Mip: DBL_MAX minus
            // a bound of -DBL_MAX would overflow to infinity if the gap were simply subtracted.
            if (p.dbInfo.IsSet(i)) {
                EXPECT_TRUE(std::isfinite(p.dbInfo.Item(i).Value())) << i;
            }
        }
    }
}

}  // namespace
}  // namespace tvo
