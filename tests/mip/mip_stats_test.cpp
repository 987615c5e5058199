// The statistics hand-over between a Mip and its drivers, and from a Mip to the nested Mip of its
// restart.
#include <gtest/gtest.h>

#include <cfloat>
#include <chrono>
#include <thread>

#include "mip/mipdriverfixture.h"
#include "support/testsupport.h"

namespace tvo {
namespace {

// Every integer, double and time slot of the Mip set to a value of its own.
void FillMip(Mip& mip, long long base) {
    for (int i = 0; i < BranchCutStatIntCount; ++i) MipTestPeer::Int(mip, i) = base + i;
    for (int i = 0; i < BranchCutStatDbCount; ++i)
        MipTestPeer::Db(mip, i) = 0.5 * static_cast<double>(base + i);
    for (int i = 0; i < kBranchCutTimeSlots; ++i)
        MipTestPeer::Time(mip, i) = 0.25 * static_cast<double>(base + i);
    MipTestPeer::Db(mip, BranchCutStatDbObjScale) = 1.0;
}

TEST(MipStatsTest, ReverseUpdateStatsSeedsANewDriver) {
    DriverProblem p;
    auto mip = p.MakeMip(3);
    FillMip(*mip, 10);
    MipTestPeer::Int(*mip, BranchCutStatIntSubMipLevel) = 3;
    BranchCut& b = p.MakeDriver();
    for (int i = 0; i < BranchCutStatIntCount; ++i) {
        BranchCutTestPeer::SetInt(b, i, 7);
        b.StatSetPrevInt(i, 9);
    }
    mip->ReverseUpdateStats(b, 1.0);
    for (int i = 0; i < BranchCutStatIntCount; ++i) {
        EXPECT_EQ(BranchCutTestPeer::Int(b, i), i == BranchCutStatIntSubMipLevel ? 3 : 0) << i;
        EXPECT_EQ(b.StatGetPrevInt(i), 0) << i;
    }
    for (int i = 0; i < BranchCutStatDbCount; ++i)
        EXPECT_EQ(BranchCutTestPeer::Db(b, i), MipTestPeer::Db(*mip, i));
    for (int i = 0; i < kBranchCutTimeSlots; ++i) {
        EXPECT_EQ(b.StatGetTimeSlot(i, false), 0.0) << i;
        EXPECT_EQ(b.StatGetTimeSlot(i, true), MipTestPeer::Time(*mip, i)) << i;
    }
}

// The new driver's MIP time goes on from the Mip's: the time of earlier runs and of this one so
// far, not the running clock a second time (the wait lets that clock run up to tell the two apart).
TEST(MipStatsTest, ANewDriverContinuesTheMipTime) {
    DriverProblem p;
    auto mip = p.MakeMip(3);
    MipTestPeer::MipOffset(*mip) = 50.0;
    BranchCut& b = p.MakeDriver();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    mip->ReverseUpdateStats(b, 1.0);
    EXPECT_NEAR(b.StatGetTime(TvoInfoDbMipTime, true), mip->StatGetTime(TvoInfoDbMipTime, true), 0.1);
    EXPECT_NEAR(b.StatGetTime(TvoInfoDbMipBranchCutTime, true),
                mip->StatGetTime(TvoInfoDbMipBranchCutTime, true), 0.1);
}

// A restarted search may run with another objective scale than the run before it: what the
// earlier run found bounds the new one only in the new units.
TEST(MipStatsTest, ReverseUpdateStatsHandsObjectiveValuesOverInTheNewScale) {
    DriverProblem p;
    auto mip = p.MakeMip();
    FillMip(*mip, 10);
    MipTestPeer::Db(*mip, BranchCutStatDbObjScale) = 1e-3;
    MipTestPeer::Db(*mip, BranchCutStatDbBound) = -DBL_MAX;
    BranchCut& b = p.MakeDriver();
    mip->ReverseUpdateStats(b, 1.0);
    EXPECT_EQ(BranchCutTestPeer::Db(b, BranchCutStatDbObjScale), 1.0);
    EXPECT_EQ(BranchCutTestPeer::Db(b, BranchCutStatDbBound), -DBL_MAX) << "no bound stays none";
    for (int i : {1, 2, 3, 4, 5, 8, 10, 11})
        EXPECT_NEAR_REL(BranchCutTestPeer::Db(b, i), 0.5 * (10 + i) * 1e3, 1e-12) << i;
    for (int i : {6, 7, 9}) EXPECT_EQ(BranchCutTestPeer::Db(b, i), 0.5 * (10 + i)) << i;
    EXPECT_EQ(MipTestPeer::Db(*mip, BranchCutStatDbIncumbent), 0.5 * 11) << "the Mip keeps its own units";
}

TEST(MipStatsTest, UpdateStatsSumsCountersAndKeepsTheLatestBounds) {
    DriverProblem p;
    auto mip = p.MakeMip(2);
    BranchCut& b = p.MakeDriver(2);
    for (int i = 0; i < BranchCutStatIntCount; ++i) BranchCutTestPeer::SetInt(b, i, 100 + i);
    for (int i = 0; i < kBranchCutTimeSlots; ++i) b.StatSetTimeSlot(i, 1.5);
    b.StatSetDb(BranchCutStatDbBound, 3.0);
    b.StatSetDb(BranchCutStatDbIncumbent, 5.0);
    mip->UpdateStats(b);
    b.StatSetDb(BranchCutStatDbIncumbent, 4.0);
    mip->UpdateStats(b);
    for (int i = 0; i < BranchCutStatIntCount; ++i) {
        const auto item = static_cast<BranchCutStatItemInt>(i);
        if (item == BranchCutStatIntNumSolInPool) continue;
        const long long run = b.StatGetInt(item, false);
        // The tree's counts of what it holds now, its depths and its largest size are the run's
        // (the same run twice here): only the second run's tree is left.
        const bool taken = item == BranchCutStatIntSubMipLevel ||
                           (item >= BranchCutStatIntNodes && item <= BranchCutStatIntUpLeaves) ||
                           (item >= BranchCutStatIntMaxNumNodes && item <= BranchCutStatIntTreeCurMaxDepth);
        EXPECT_EQ(MipTestPeer::Int(*mip, i), taken ? run : 2 * run) << i;
    }
    for (int i = 0; i < kBranchCutTimeSlots; ++i) EXPECT_EQ(MipTestPeer::Time(*mip, i), 3.0) << i;
    EXPECT_EQ(MipTestPeer::Db(*mip, BranchCutStatDbIncumbent), 4.0);
    EXPECT_EQ(MipTestPeer::Db(*mip, BranchCutStatDbGapAbs), 1.0) << "computed by the read";
}

TEST(MipStatsTest, UpdateInfoFromRestartContinuesThePreviousTotals) {
    for (long long nodes : {1LL, 5LL}) {
        DriverProblem p;
        auto previous = p.MakeMip();
        FillMip(*previous, 10);
        auto nested = p.MakeMip();
        FillMip(*nested, 1000);
        p.intInfo.Item(TvoInfoIntMipNodes).Value() = nodes;
        nested->UpdateInfoFromRestart(*previous);
        for (int i = 0; i < BranchCutStatIntCount; ++i) {
            if (i == BranchCutStatIntNumSolInPool) continue;
            const bool root = nodes >= 2 ? (i >= 2 && i <= 5) || (i >= 7 && i <= 24) : i == 7;
            const bool taken = i == 0 || i == 1 || i == BranchCutStatIntSubMipLevel || root;
            const long long want = taken ? 10 + i : 1010 + 2 * i;
            EXPECT_EQ(MipTestPeer::Int(*nested, i), want) << nodes << " nodes, slot " << i;
        }
        for (int i = 0; i < BranchCutStatDbCount; ++i)
            EXPECT_EQ(MipTestPeer::Db(*nested, i), MipTestPeer::Db(*previous, i));
        for (int i = 0; i < kBranchCutTimeSlots; ++i)
            EXPECT_EQ(MipTestPeer::Time(*nested, i), MipTestPeer::Time(*previous, i) + 0.25 * (1000 + i));
        EXPECT_GE(MipTestPeer::MipOffset(*nested), 0.0);
        EXPECT_EQ(p.intInfo.Item(TvoInfoIntMipNodes).Value(),
                  10 + BranchCutStatIntNodes + 1000 + BranchCutStatIntNodes)
            << "the items are written from the continued totals";
    }
}

TEST(MipStatsTest, AfterARestartTheNestedTotalsAreTakenOverInThisMipsUnits) {
    DriverProblem p;
    auto first = p.MakeMip();
    auto nested = p.MakeMip();
    FillMip(*first, 10);
    FillMip(*nested, 1000);
    MipTestPeer::Db(*first, BranchCutStatDbObjScale) = 2.0;
    MipTestPeer::Db(*nested, BranchCutStatDbObjScale) = 4.0;
    MipTestPeer::Db(*nested, BranchCutStatDbIncumbent) = DBL_MAX;
    MipTestPeer::Db(*nested, BranchCutStatDbBound) = -DBL_MAX;
    MipTestPeer::TakeOverNestedStats(*first, *nested);
    for (int i = 0; i < BranchCutStatIntCount; ++i) EXPECT_EQ(MipTestPeer::Int(*first, i), 1000 + i) << i;
    for (int i = 0; i < kBranchCutTimeSlots; ++i)
        EXPECT_EQ(MipTestPeer::Time(*first, i), 0.25 * (1000 + i)) << i;
    EXPECT_EQ(MipTestPeer::Db(*first, BranchCutStatDbIncumbent), DBL_MAX) << "no incumbent stays none";
    EXPECT_EQ(MipTestPeer::Db(*first, BranchCutStatDbBound), -DBL_MAX);
    for (int i : {2, 3, 4, 5, 8, 10, 11}) EXPECT_EQ(MipTestPeer::Db(*first, i), 0.5 * (1000 + i) * 0.5) << i;
    for (int i : {6, 7, 9}) EXPECT_EQ(MipTestPeer::Db(*first, i), 0.5 * (1000 + i)) << i;
    EXPECT_EQ(MipTestPeer::Db(*first, BranchCutStatDbObjScale), 2.0);
}

}  // namespace
}  // namespace tvo
