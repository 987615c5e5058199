// The statistics exchange between a tree worker and the driver, and the worker's information
// items.
#include <gtest/gtest.h>

#include <cfloat>

#include "mip/mipdriverfixture.h"
#include "support/testsupport.h"
#include "tree/treeworker_exchange_tables.h"

namespace tvo {
namespace {

// The exchange tables store plain integers, so these two helpers turn an index into the enum type
// the accessors take.
TreeWorkerStatItemInt WItem(int i) {
    return static_cast<TreeWorkerStatItemInt>(i);
}
BranchCutStatItemInt DSlot(int i) {
    return static_cast<BranchCutStatItemInt>(i);
}

// Every transcribed pair, item by item: a distinct value in the source reaches exactly its target.
TEST(BranchCutExchangeTest, NodeCountersReachTheirSlotsPairByPair) {
    for (const workerexchange::ItemSlot& pair : workerexchange::kNodeCounters) {
        SCOPED_TRACE(testing::Message() << pair.item << " -> " << pair.slot);
        // A new problem, driver and worker for each pair keeps an earlier value from hiding a
        // missing or misdirected transfer.
        DriverProblem p;
        BranchCut& b = p.MakeDriver();
        auto w = p.Make();
        w->StatSetInt(WItem(pair.item), 7);
        w->UpdateBranchCutStats(b, false);
        for (int s = 0; s < BranchCutStatIntCount; ++s) {
            // Slots 65 to 76, apart from 75, are derived from the tree and the pool, so they need
            // not be zero here.
            if (s >= 65 && s <= 76 && s != 75) continue;
            EXPECT_EQ(BranchCutTestPeer::Int(b, s), s == pair.slot ? 7 : 0) << s;
        }
    }
}

// A root record reaches its slot only when the finished node is the root and skipRoot is false.
TEST(BranchCutExchangeTest, RootRecordsReachTheirSlotsPairByPair) {
    for (const workerexchange::ItemSlot& pair : workerexchange::kRootRecords) {
        SCOPED_TRACE(testing::Message() << pair.item << " -> " << pair.slot);
        // Index 0 holds the slots with the root skipped, index 1 those with it included. Node
        // counters and derived slots are the same in both runs and cancel out in the difference,
        // which leaves only the root record.
        std::vector<long long> added[2];
        for (bool skipRoot : {true, false}) {
            DriverProblem p;
            BranchCut& b = p.MakeDriver();
            // Growing by zero nodes gives a tree with just the root, which the worker then reports
            // as its finished node.
            Node& root = p.GrowTree(0);
            auto w = p.Make();
            w->SetNode(&root);
            w->StatSetInt(WItem(pair.item), 7);
            w->UpdateBranchCutStats(b, skipRoot);
            for (int s = 0; s < BranchCutStatIntCount; ++s)
                added[skipRoot ? 0 : 1].push_back(BranchCutTestPeer::Int(b, s));
        }
        for (int s = 0; s < BranchCutStatIntCount; ++s) {
            const auto k = static_cast<std::size_t>(s);
            EXPECT_EQ(added[1][k] - added[0][k], s == pair.slot ? 7 : 0) << s;
        }
    }
}

// Worker to driver uses root records, so the worker needs the root as its node. The other
// direction copies driver slots and works without a node.
TEST(BranchCutExchangeTest, DoublesBothWaysPairByPair) {
    for (const workerexchange::ItemSlot& pair : workerexchange::kRootDoubles) {
        SCOPED_TRACE(testing::Message() << "root " << pair.item << " -> " << pair.slot);
        DriverProblem p;
        BranchCut& b = p.MakeDriver();
        Node& root = p.GrowTree(0);
        auto w = p.Make();
        w->SetNode(&root);
        w->StatSetDb(static_cast<TreeWorkerStatItemDb>(pair.item), 2.5);
        w->UpdateBranchCutStats(b, false);
        EXPECT_EQ(BranchCutTestPeer::Db(b, pair.slot), 2.5);
    }
    for (const workerexchange::ItemSlot& pair : workerexchange::kDoubleCopies) {
        SCOPED_TRACE(testing::Message() << "copy " << pair.item << " <- " << pair.slot);
        DriverProblem p;
        BranchCut& b = p.MakeDriver();
        auto w = p.Make();
        b.StatSetDb(pair.slot, 3.5);
        w->UpdateStatsFromBranchCut(b);
        EXPECT_EQ(w->StatGetDb(static_cast<TreeWorkerStatItemDb>(pair.item)), 3.5);
    }
}

TEST(BranchCutExchangeTest, CopiesComeBackPairByPair) {
    for (const workerexchange::ItemSlot& pair : workerexchange::kCopies) {
        if (pair.slot >= 65 && pair.slot <= 76 && pair.slot != 75) continue;  // read from tree and pool
        SCOPED_TRACE(testing::Message() << pair.item << " <- " << pair.slot);
        DriverProblem p;
        BranchCut& b = p.MakeDriver();
        auto w = p.Make();
        // The current value 11 and the carried value 4 must arrive separately: reading without the
        // carried part gives 11, reading with it gives 15.
        b.StatSetInt(pair.slot, 11);
        b.StatSetPrevInt(pair.slot, 4);
        w->UpdateStatsFromBranchCut(b);
        EXPECT_EQ(w->StatGetInt(WItem(pair.item), false), 11);
        EXPECT_EQ(w->StatGetInt(WItem(pair.item), true), 15);
    }
}

// Uses a child of the root, so node counters are added without a root record being involved. The
// driver already holds 2 cuts and the worker adds 3, giving 5.
TEST(BranchCutExchangeTest, GomoryCutsAtANodeAndTheCopyBack) {
    DriverProblem p;
    BranchCut& b = p.MakeDriver();
    p.GrowTree(2);
    auto w = p.Make();
    w->SetNode(&p.tree->GetRoot().GetChildListRW().front());
    b.StatSetInt(BranchCutStatIntNodeNumCuts, 2);  // counted by another worker
    w->StatSetInt(TreeWorkerStatItemIntNodeCutGomoryDelta, 3);
    w->StatSetInt(TreeWorkerStatItemIntNodeNumCutsDelta, 3);
    w->UpdateBranchCutStats(b, false);
    EXPECT_EQ(b.StatGetInt(DSlot(29), false), 3);
    EXPECT_EQ(b.StatGetInt(BranchCutStatIntNodeNumCuts, false), 5);
    // Clears the worker's deltas, which have now been added to the driver. The 3 and 5 read after
    // the copy back are therefore the driver's totals, including the other worker's cuts.
    w->StatResetNode(false);
    w->UpdateStatsFromBranchCut(b);
    EXPECT_EQ(w->StatGetInt(TreeWorkerStatItemIntNodeCutGomory, false), 3);
    EXPECT_EQ(w->StatGetInt(TreeWorkerStatItemIntNodeNumCuts, false), 5);
    EXPECT_EQ(w->StatGetInt(TreeWorkerStatItemIntNodes, false), 3) << "the tree's node count";
    EXPECT_EQ(w->StatGetInt(TreeWorkerStatItemIntNodeCutGomoryDelta, false), 0);
}

// The running totals (93 iterations, 2 in slot 83) grow in both runs. Their root counterparts,
// slot 92 and the root objective with its copy are written only when skipRoot is false.
TEST(BranchCutExchangeTest, RootRecordsOnlyForAFinishedRoot) {
    for (bool skipRoot : {false, true}) {
        SCOPED_TRACE(skipRoot);
        DriverProblem p;
        BranchCut& b = p.MakeDriver();
        Node& root = p.GrowTree(0);
        auto w = p.Make();
        w->SetNode(&root);
        w->StatSetInt(TreeWorkerStatItemIntSimIterDelta, 93);
        w->StatSetInt(TreeWorkerStatItemIntNumRCFixesDelta, 2);
        w->StatSetDb(TreeWorkerStatItemDbNodeLpObj, 4.5);
        w->UpdateBranchCutStats(b, skipRoot);
        EXPECT_EQ(b.StatGetInt(BranchCutStatIntSimIter, false), 93);
        EXPECT_EQ(b.StatGetInt(BranchCutStatIntRootSimIter, false), skipRoot ? 0 : 93);
        EXPECT_EQ(b.StatGetInt(DSlot(83), false), 2);
        EXPECT_EQ(b.StatGetInt(DSlot(92), false), skipRoot ? 0 : 2);
        EXPECT_EQ(b.StatGetDb(BranchCutStatDbRootLpObj), skipRoot ? 0.0 : 4.5);
        EXPECT_EQ(b.StatGetDb(BranchCutStatDbRootLpObjCopy), skipRoot ? 0.0 : 4.5);
    }
}

// The sequence ends with its smallest value, so a plain overwrite would leave 0 and 1. Keeping the
// maximum gives 8 for the generation slot and 8 + 1 = 9 for the filter slot.
TEST(BranchCutExchangeTest, GenerationMaximaNeverDecrease) {
    DriverProblem p;
    BranchCut& b = p.MakeDriver();
    auto w = p.Make();
    for (long long v : {5LL, 3LL, 8LL, 0LL}) {
        w->StatSetInt(TreeWorkerStatItemIntNodesAtLastGenerate, v);
        w->StatSetInt(TreeWorkerStatItemIntNodesAtLastFilter, v + 1);
        w->UpdateBranchCutStats(b, true);
    }
    EXPECT_EQ(b.StatGetInt(BranchCutStatIntNodesAtLastGenerate, false), 8);
    EXPECT_EQ(b.StatGetInt(BranchCutStatIntNodesAtLastFilter, false), 9);
}

TEST(BranchCutExchangeTest, NodeResetKeepsOrClearsTheCounters) {
    DriverProblem p;
    auto w = p.Make();
    // Storing i + 1 makes each item nonzero, including item 0, so a cleared item can always be
    // told from a kept one.
    for (int i = 0; i < TreeWorker::kNumStatInt; ++i) w->StatSetInt(WItem(i), i + 1);
    // With true, only items 123 to 133 are cleared.
    w->StatResetNode(true);
    for (int i = 0; i < TreeWorker::kNumStatInt; ++i)
        EXPECT_EQ(w->StatGetInt(WItem(i), false), i >= 123 && i <= 133 ? 0 : i + 1) << i;
    // With false, items 78 to 111 and 113 to 119 are cleared as well. Item 112 and items 120 to
    // 122 survive both calls, so inserting an item into the enum shifts these ranges.
    w->StatResetNode(false);
    for (int i = 0; i < TreeWorker::kNumStatInt; ++i) {
        const bool cleared = (i >= 78 && i <= 111) || (i >= 113 && i <= 119) || (i >= 123 && i <= 133);
        EXPECT_EQ(w->StatGetInt(WItem(i), false), cleared ? 0 : i + 1) << i;
    }
}

TEST(BranchCutExchangeTest, TimesMoveWithSlotsThreeAndFourTraded) {
    DriverProblem p;
    BranchCut& b = p.MakeDriver();
    auto w = p.Make();
    // Worker timer i holds i + 1, so each value names its source: 5.0 in driver slot 3 came from
    // worker timer 4, and 4.0 in slot 4 from timer 3.
    for (int i = 0; i < TreeWorker::kNumTimers; ++i) TreeWorkerTestPeer::SetTimeSlot(*w, i, i + 1.0);
    w->MoveTimesToBranchCut(b);
    EXPECT_EQ(b.StatGetTimeSlot(3, false), 5.0);
    EXPECT_EQ(b.StatGetTimeSlot(4, false), 4.0);
    EXPECT_EQ(b.StatGetTimeSlot(12, false), 13.0);
    // The times are moved, not copied. With the worker's timers at zero, a later move cannot count
    // the same time twice.
    for (double t : TreeWorkerTestPeer::TimeSlots(*w)) EXPECT_EQ(t, 0.0);
}

// Both kinds of objective give the same gap: the distance 10 relative to the larger figure 110,
// about 9.09 percent. In the last case the bound of 120 has passed the incumbent of 100, and the
// gap is reported as 0, not as a negative number.
TEST(BranchCutExchangeTest, WorkerGapsBySense) {
    struct Case {
        int sense;
        double incumbent, bound, rel, abs;
    };
    // Reported values; the worker holds the internal ones (negated for a maximization).
    const Case cases[] = {
        {TvoObjSenseMax, 100.0, 110.0, 100.0 * 10.0 / 110.0, 10.0},
        {TvoObjSenseMin, 110.0, 100.0, 100.0 * 10.0 / 110.0, 10.0},
        {TvoObjSenseMin, 100.0, 100.0, 0.0, 0.0},
        {TvoObjSenseMin, 100.0, 120.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sense << " " << c.incumbent << " " << c.bound);
        DriverProblem p;
        // Set before MakeDriver, because the driver takes its own copy of the parameters.
        p.intParams.GetElem(TvoPrmIntObjSense).Get(1) = c.sense;
        p.MakeDriver();
        Node& root = p.GrowTree(0);
        ASSERT_TRUE(p.Pool({0, 0, 1}));
        auto w = p.Make(&p.pool);
        w->SetNode(&root);
        // A maximization with incumbent 100 and bound 110 is held as -100 and -110. The reported
        // incumbent must come out as 100 again, so the sign is undone on the way out.
        const double sign = c.sense == TvoObjSenseMax ? -1.0 : 1.0;
        w->StatSetDb(TreeWorkerStatItemDbObjScale, 1.0);
        w->StatSetDb(TreeWorkerStatItemDbIncumbent, sign * c.incumbent);
        w->StatSetDb(TreeWorkerStatItemDbBoundLp, sign * c.bound);
        w->StatSetInt(TreeWorkerStatItemIntNumSol, 1);
        w->LogUpdateInfos();
        Info<double>& di = TreeWorkerTestPeer::DbInfo(*w);
        EXPECT_NEAR_REL(di.Item(TvoInfoDbMipGapRel).Value(), c.rel, 1e-12);
        EXPECT_NEAR_REL(di.Item(TvoInfoDbMipGapAbs).Value(), c.abs, 1e-12);
        EXPECT_EQ(di.Item(TvoInfoDbMipBoundInt).Value(), c.incumbent);
        EXPECT_EQ(TreeWorkerTestPeer::IntInfo(*w).Item(TvoInfoIntMipSolSta).Value(), TvoSolStatIntFeas);
    }
}

// Without an incumbent there is no gap to compute, so both gaps are reported as the largest
// double. The integer bound takes the worst value for the sense: lowest for a maximization,
// highest for a minimization.
TEST(BranchCutExchangeTest, WorkerItemsWithoutASolution) {
    for (int sense : {TvoObjSenseMin, TvoObjSenseMax}) {
        DriverProblem p;
        p.intParams.GetElem(TvoPrmIntObjSense).Get(1) = sense;
        p.MakeDriver();
        Node& root = p.GrowTree(0);
        auto w = p.Make();
        w->SetNode(&root);
        w->StatSetDb(TreeWorkerStatItemDbObjScale, 1.0);
        w->StatSetInt(TreeWorkerStatItemIntNodesLeaf, 2);
        // Both node items get an own count of 2 and a carried base of 5. The leaf count reports
        // their sum, 7, while the node count reports 2, so the base must not be added uniformly.
        TreeWorkerTestPeer::SetBase(*w, TreeWorkerStatItemIntNodesLeaf, 5);
        w->StatSetInt(TreeWorkerStatItemIntNodes, 2);
        TreeWorkerTestPeer::SetBase(*w, TreeWorkerStatItemIntNodes, 5);
        w->LogUpdateInfos();
        Info<double>& di = TreeWorkerTestPeer::DbInfo(*w);
        Info<long long>& ii = TreeWorkerTestPeer::IntInfo(*w);
        EXPECT_EQ(di.Item(TvoInfoDbMipGapRel).Value(), DBL_MAX);
        EXPECT_EQ(di.Item(TvoInfoDbMipGapAbs).Value(), DBL_MAX);
        EXPECT_EQ(di.Item(TvoInfoDbMipBoundInt).Value(), sense == TvoObjSenseMax ? -DBL_MAX : DBL_MAX);
        EXPECT_EQ(ii.Item(TvoInfoIntMipSolSta).Value(), 0);
        EXPECT_EQ(ii.Item(TvoInfoIntMipIntBestFound).Value(), 0);
        EXPECT_EQ(ii.Item(TvoInfoIntMipNodesLeaf).Value(), 7) << "own + carried";
        EXPECT_EQ(ii.Item(TvoInfoIntMipNodes).Value(), 2) << "own only";
        EXPECT_EQ(ii.Item(TvoInfoIntMipCurrentNode).Value(), 0);
        EXPECT_EQ(ii.Item(TvoInfoIntMipRootNumCuts).Value(), 0) << "the root LP's cut rows";
    }
}

}  // namespace
}  // namespace tvo
