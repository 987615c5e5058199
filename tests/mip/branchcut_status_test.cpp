// The driver's solution status at the end of a search and its information items.
#include <gtest/gtest.h>

#include <cfloat>
#include <utility>

#include "mip/mipdriverfixture.h"
#include "mip/mipinfotables.h"
#include "support/testsupport.h"

namespace tvo {
namespace {

// Checks how the end of a search becomes a solution status and a set of information items.
// SetUpSolutionStatus decides the status from the tree, the solutions and the unbounded flag, and
// writes it to the information table and the pool. SetUpInfoItems turns the driver's internal
// slots into reported values, undoing the objective scale and sense. The tests prepare the tree,
// pool and slots by hand before either call, because no search runs here.
TEST(BranchCutStatusTest, StatusByTreeStatePoolAndUnboundedness) {
    struct Case {
        const char* name;
        bool finished;
        int solutions;
        bool unbounded;
        TvoSolStatus status;
        TvoSolStatus poolStatus;
    };
    // An unbounded problem with exactly one solution still ends optimal, while none or two give
    // the unbounded status. Without unboundedness, a finished tree decides between optimal and
    // integer infeasible, and an unfinished one between feasible and unknown.
    const Case cases[] = {
        {"finished, pooled solution", true, 1, false, TvoSolStatOpt, TvoSolStatOpt},
        {"unfinished, pooled solution", false, 1, false, TvoSolStatIntFeas, TvoSolStatIntFeas},
        {"finished, no solution", true, 0, false, TvoSolStatIntInf, TvoSolStatIntInf},
        {"unbounded, no solution", true, 0, true, TvoSolStatIntUnBndInf, TvoSolStatIntUnBndInf},
        {"unfinished, no solution", false, 0, false, TvoSolStatUnk, TvoSolStatUnk},
        {"unbounded, one solution", true, 1, true, TvoSolStatOpt, TvoSolStatOpt},
        {"unbounded, two solutions", true, 2, true, TvoSolStatIntUnBndInf, TvoSolStatIntUnBndInf},
        {"finished, two solutions", true, 2, false, TvoSolStatOpt, TvoSolStatOpt},
        {"unfinished, two solutions", false, 2, false, TvoSolStatIntFeas, TvoSolStatIntFeas},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Tree, pool and solution count build up over a run, so each case needs a fresh problem.
        DriverProblem p;
        BranchCut& b = p.MakeDriver();
        Node& root = p.GrowTree(0);
        // The root is the only node here, so pruning it leaves nothing open and the tree counts as
        // finished.
        if (c.finished) root.SetType(TvoNodeTypePrune);
        b.StatSetDb(BranchCutStatDbObjScale, 1.0);
        // The first component differs for each k, so the pool receives distinct points.
        for (int k = 0; k < c.solutions; ++k) ASSERT_TRUE(p.Pool({static_cast<double>(k), 0, 1}));
        // Adding to the pool does not raise the driver's own count of solutions, so the test does
        // it.
        b.StatAddInt(BranchCutStatIntNumSol, c.solutions);
        b.StatSetDb(BranchCutStatDbIncumbent, c.solutions > 0 ? 3.0 : DBL_MAX);
        b.StatSetDb(BranchCutStatDbBound, 2.0);
        b.SetUpSolutionStatus(c.unbounded);
        EXPECT_EQ(p.intInfo.Item(TvoInfoIntMipSolSta).Value(), c.status);
        EXPECT_EQ(p.pool.GetSolStatus(), c.poolStatus);
        if (c.solutions > 0) {
            // Only the first pooled solution is raised to optimal, and that follows the finished
            // tree even where the pool as a whole is reported unbounded. The others stay feasible.
            EXPECT_EQ(p.pool.GetSolution(0).GetSolStatus(), c.finished ? TvoSolStatOpt : TvoSolStatIntFeas);
            for (int k = 1; k < c.solutions; ++k)
                EXPECT_EQ(p.pool.GetSolution(k).GetSolStatus(), TvoSolStatIntFeas);
            // The slots hold 3 and 2, a gap of 1. A finished search reports 0 all the same.
            EXPECT_EQ(p.dbInfo.Item(TvoInfoDbMipGapAbs).Value(), c.finished ? 0.0 : 1.0);
        }
    }
}

TEST(BranchCutStatusTest, UnfinishedAtZeroGapStaysFeasible) {
    DriverProblem p;
    BranchCut& b = p.MakeDriver();
    // Two open leaves keep the search unfinished. Equal incumbent and bound close the gap but do
    // not prove optimality for the status, which depends on the tree.
    p.GrowTree(2);
    b.StatSetDb(BranchCutStatDbObjScale, 1.0);
    ASSERT_TRUE(p.Pool({0, 0, 1}));
    b.StatAddInt(BranchCutStatIntNumSol, 1);
    b.StatSetDb(BranchCutStatDbIncumbent, 3.0);
    b.StatSetDb(BranchCutStatDbBound, 3.0);
    b.SetUpSolutionStatus(false);
    EXPECT_EQ(p.intInfo.Item(TvoInfoIntMipSolSta).Value(), TvoSolStatIntFeas);
    EXPECT_EQ(p.dbInfo.Item(TvoInfoDbMipGapAbs).Value(), 0.0);
}

TEST(BranchCutStatusTest, InfoItemsWithoutIncumbentBySense) {
    for (int sense : {0, 1}) {
        SCOPED_TRACE(sense);
        DriverProblem p;
        // The sense must be in the parameters before the driver is made and the items are set up.
        p.intParams.GetElem(TvoPrmIntObjSense).Get(1) = sense;
        BranchCut& b = p.MakeDriver(2);
        p.GrowTree(0);
        b.StatSetDb(BranchCutStatDbObjScale, 1.0);
        b.SetUpInfoItems(p.intInfo, p.dbInfo);
        EXPECT_EQ(p.dbInfo.Item(TvoInfoDbMipGapAbs).Value(), DBL_MAX);
        EXPECT_EQ(p.dbInfo.Item(TvoInfoDbMipGapRel).Value(), DBL_MAX);
        // Internally a missing incumbent is DBL_MAX and a missing bound is -DBL_MAX. Sense 1
        // reports both with the sign turned, sense 0 as they are.
        EXPECT_EQ(p.dbInfo.Item(TvoInfoDbMipBoundInt).Value(), sense == 1 ? -DBL_MAX : DBL_MAX);
        EXPECT_EQ(p.dbInfo.Item(TvoInfoDbMipBoundLP).Value(), sense == 1 ? DBL_MAX : -DBL_MAX);
        EXPECT_EQ(p.intInfo.Item(TvoInfoIntMipIntFeas).Value(), 0);
        // Without a solution, SetUpInfoItems alone leaves the status at 0. The unknown status of
        // the first test comes from SetUpSolutionStatus.
        EXPECT_EQ(p.intInfo.Item(TvoInfoIntMipSolSta).Value(), 0);
        EXPECT_EQ(p.intInfo.Item(TvoInfoIntMipIntBestFound).Value(), 0);
        // The level is the argument given to MakeDriver above.
        EXPECT_EQ(p.intInfo.Item(TvoInfoIntMipSubMipCurrentLevel).Value(), 2);
        EXPECT_EQ(p.intInfo.Item(TvoInfoIntMipNodes).Value(), 1);
    }
}

TEST(BranchCutStatusTest, InfoItemsFromTheSlotsWithAnIncumbent) {
    DriverProblem p;
    p.intParams.GetElem(TvoPrmIntObjSense).Get(1) = TvoObjSenseMax;
    BranchCut& b = p.MakeDriver();
    p.GrowTree(3);
    ASSERT_TRUE(p.Pool({1, 0, 1}, SolFoundRins));
    b.StatAddInt(BranchCutStatIntNumSol, 1);
    b.StatSetDb(BranchCutStatDbObjScale, 2.0);
    // Reported objective values are the slot divided by the scale, with the sign turned for
    // maximization: -100 / 2 = -50 becomes 50, and likewise -110 becomes 55 and -120 becomes 60.
    b.StatSetDb(BranchCutStatDbIncumbent, -100.0);
    b.StatSetDb(BranchCutStatDbBound, -110.0);
    b.StatSetDb(BranchCutStatDbRootInitialBound, -120.0);
    b.StatSetDb(BranchCutStatDbRootFinalSumInf, 0.75);
    b.StatSetInt(BranchCutStatIntSimIter, 40);
    b.StatSetPrevInt(BranchCutStatIntSimIter, 2);
    b.StatSetInt(BranchCutStatIntRootSimIter, 9);
    // A large carried value on purpose: if the root iterations added it, the item would read 109
    // instead of 9.
    b.StatSetPrevInt(BranchCutStatIntRootSimIter, 100);
    b.StatSetInt(BranchCutStatIntNodeCutFirst + 3, 5);  // Gomory at the nodes
    b.SetUpInfoItems(p.intInfo, p.dbInfo);
    EXPECT_EQ(p.dbInfo.Item(TvoInfoDbMipBoundInt).Value(), 50.0);
    EXPECT_EQ(p.dbInfo.Item(TvoInfoDbMipBoundLP).Value(), 55.0);
    EXPECT_EQ(p.dbInfo.Item(TvoInfoDbMipGapAbs).Value(), 5.0) << "scaled";
    // The divisor is the bound's magnitude, 110, as the larger of the two.
    EXPECT_NEAR_REL(p.dbInfo.Item(TvoInfoDbMipGapRel).Value(), 100.0 * 10.0 / 110.0, 1e-12) << "not scaled";
    EXPECT_EQ(p.dbInfo.Item(TvoInfoDbMipRootInitialBound).Value(), 60.0);
    // An infeasibility sum is not an objective value, so neither scale nor sense touches it.
    EXPECT_EQ(p.dbInfo.Item(TvoInfoDbMipRootFinalSumInf).Value(), 0.75);
    EXPECT_EQ(p.intInfo.Item(TvoInfoIntMipIntFeas).Value(), 1);
    EXPECT_EQ(p.intInfo.Item(TvoInfoIntMipSolSta).Value(), TvoSolStatIntFeas);
    // The item repeats the tag the solution was pooled with.
    EXPECT_EQ(p.intInfo.Item(TvoInfoIntMipIntBestFound).Value(), SolFoundRins);
    EXPECT_EQ(p.intInfo.Item(TvoInfoIntMipNumSolInPool).Value(), 1);
    EXPECT_EQ(p.intInfo.Item(TvoInfoIntMipSimIter).Value(), 42) << "with the carried total";
    EXPECT_EQ(p.intInfo.Item(TvoInfoIntMipRootSimIter).Value(), 9) << "this run only";
    EXPECT_EQ(p.intInfo.Item(TvoInfoIntMipNodeCutGomory).Value(), 5);
    EXPECT_EQ(p.intInfo.Item(TvoInfoIntMipNodes).Value(), 4);
    EXPECT_EQ(p.intInfo.Item(TvoInfoIntMipNodesLeaf).Value(), 3);
    EXPECT_EQ(p.dbInfo.Item(TvoInfoDbMipSubMippingTime).Value(),
              p.dbInfo.Item(TvoInfoDbMipHeuristicSubMipTime).Value());
}

TEST(BranchCutStatusTest, UpperBoundMethodNeedsASolutionOfThisRun) {
    DriverProblem p;
    BranchCut& b = p.MakeDriver();
    // Pool and count are both empty here. The next check fills only the pool, which shows that a
    // pooled solution is not enough until this run has counted one.
    EXPECT_EQ(test::ExcCodeOf([&] { b.StatGetUpperBoundMethod(); }), TvoRetPosBug);
    ASSERT_TRUE(p.Pool({0, 0, 1}, SolFoundDiving));
    EXPECT_EQ(test::ExcCodeOf([&] { b.StatGetUpperBoundMethod(); }), TvoRetPosBug) << "slot 75 is still 0";
    b.StatAddInt(BranchCutStatIntNumSol, 1);
    EXPECT_EQ(b.StatGetUpperBoundMethod(), SolFoundDiving);
}

// The time items: each slot-backed one with its slot plus the carried total of earlier runs (two
// items share slot 12), the clocks with their offsets.
TEST(BranchCutStatusTest, InfoTimeItemsFromTheirSlotsAndTheClocks) {
    DriverProblem p;
    BranchCut& b = p.MakeDriver();
    p.GrowTree(0);
    b.StatSetDb(BranchCutStatDbObjScale, 1.0);
    for (int t = 0; t < kBranchCutTimeSlots; ++t) {
        b.StatSetTimeSlot(t, t + 1.0);
        // Own time t + 1 plus carried 100 * (t + 1) makes 101 * (t + 1), so each slot has its own
        // total and a wrong mapping is caught. Slot 3, for example, gives 404.
        b.StatSetPrevTimeSlot(t, 100.0 * (t + 1));
    }
    b.SetTimeOffset(true, 7.0);
    b.SetTimeOffset(false, 3.0);
    b.SetUpInfoItems(p.intInfo, p.dbInfo);
    const std::pair<TvoInfoDb, double> expected[] = {
        {TvoInfoDbMipLpTime, 101.0},          {TvoInfoDbMipLpLexTime, 202.0},
        {TvoInfoDbMipTreeMoveTime, 404.0},    {TvoInfoDbMipHeuristicTime, 505.0},
        {TvoInfoDbMipSelectBasisTime, 909.0}, {TvoInfoDbMipNodeCompressTime, 1212.0},
        {TvoInfoDbMipSubMippingTime, 1313.0}, {TvoInfoDbMipHeuristicSubMipTime, 1313.0},
    };
    for (const auto& [item, seconds] : expected) EXPECT_EQ(p.dbInfo.Item(item).Value(), seconds) << item;
    int slotItems = 0;
    for (const mipinfo::TimeItemSlot& t : mipinfo::kTimeItemSlots) {
        // Entries with a negative slot have no stored time to compare.
        if (t.slot < 0) continue;
        ++slotItems;
        EXPECT_EQ(p.dbInfo.Item(t.item).Value(), 101.0 * (t.slot + 1)) << t.item;
    }
    // Guards against a table that lost entries, which the loop alone would pass.
    EXPECT_EQ(slotItems, 14);
    EXPECT_GE(p.dbInfo.Item(TvoInfoDbMipTime).Value(), 7.0);
    EXPECT_GE(p.dbInfo.Item(TvoInfoDbMipBranchCutTime).Value(), 3.0);
    // The upper limit catches a clock that reports absolute time instead of time elapsed, with 600
    // seconds left for slow machines.
    EXPECT_LT(p.dbInfo.Item(TvoInfoDbMipBranchCutTime).Value(), 3.0 + 600.0);
}

}  // namespace
}  // namespace tvo
