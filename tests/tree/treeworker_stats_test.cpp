// Tree worker statistics: range checks of the slots, the effective cutoff, the per-heuristic
// running figures, the cut-family tables and the timers.
#include <gtest/gtest.h>

#include <cfloat>
#include <functional>

#include "support/testsupport.h"
#include "tree/treeworkerfixture.h"

namespace tvo {
namespace {

// Every call must raise TvoRetPosBug, whether the item lies outside the slot range or is a named
// item that cannot be used that way. The effective cutoff belongs to the second kind: it can be
// read but not set, because it is worked out from the incumbent and the parameter cutoff.
TEST(TreeWorkerStatsTest, OutOfRangeAndNonSlotItemsRaiseAndChangeNothing) {
    WorkerProblem p;
    auto w = p.Make();
    w->StatSetInt(TreeWorkerStatItemIntNodes, 3);
    w->StatSetDb(TreeWorkerStatItemDbNodeBound, 1.5);
    // The snapshots follow the two setters, so the later comparison covers slots holding 3 and 1.5
    // and would show a reset to zero as well as a stray write.
    const auto ints = TreeWorkerTestPeer::StatInt(*w);
    const auto dbs = TreeWorkerTestPeer::StatDb(*w);
    const std::function<void()> calls[] = {
        [&] { w->StatSetInt(static_cast<TreeWorkerStatItemInt>(137), 9); },
        [&] { w->StatGetInt(static_cast<TreeWorkerStatItemInt>(-1), true); },
        [&] { w->StatIncInt(static_cast<TreeWorkerStatItemInt>(137), 1); },
        [&] { w->StatSetDb(static_cast<TreeWorkerStatItemDb>(23), 9.0); },
        [&] { w->StatGetDb(TreeWorkerStatItemDbInvalidA); },
        [&] { w->StatGetDb(TreeWorkerStatItemDbInvalidB); },
        [&] { w->StatSetDb(TreeWorkerStatItemDbInvalidB, 9.0); },
        [&] { w->StatSetDb(TreeWorkerStatItemDbCutOff, 9.0); },
    };
    // ExcCodeOf turns each exception into its code, so the loop reaches all the calls. The tables
    // are compared once afterwards, so a mismatch does not tell which call caused it.
    for (const auto& call : calls) EXPECT_EQ(test::ExcCodeOf(call), TvoRetPosBug);
    EXPECT_EQ(TreeWorkerTestPeer::StatInt(*w), ints);
    EXPECT_EQ(TreeWorkerTestPeer::StatDb(*w), dbs);
}

TEST(TreeWorkerStatsTest, BaseAddsOnlyWhenAskedAndIncrementsFollowTheSign) {
    WorkerProblem p;
    auto w = p.Make();
    // On a fresh worker the base adds nothing to any slot, which the sums below rely on.
    for (int i = 0; i < TreeWorker::kNumStatInt; ++i) {
        const auto item = static_cast<TreeWorkerStatItemInt>(i);
        ASSERT_EQ(w->StatGetInt(item, false), w->StatGetInt(item, true)) << i;
    }
    w->StatSetInt(TreeWorkerStatItemIntSimIter, 10);
    w->StatIncInt(TreeWorkerStatItemIntSimIter, 0);
    EXPECT_EQ(w->StatGetInt(TreeWorkerStatItemIntSimIter, false), 10);
    w->StatIncInt(TreeWorkerStatItemIntSimIter, -4);
    EXPECT_EQ(w->StatGetInt(TreeWorkerStatItemIntSimIter, false), 6);
    // With an own value of 6 and a base of 100, the read with the flag gives 106. The next
    // increment makes the own value 7, not 107.
    TreeWorkerTestPeer::SetBase(*w, TreeWorkerStatItemIntSimIter, 100);
    EXPECT_EQ(w->StatGetInt(TreeWorkerStatItemIntSimIter, true), 106);
    w->StatIncInt(TreeWorkerStatItemIntSimIter, 1);
    EXPECT_EQ(w->StatGetInt(TreeWorkerStatItemIntSimIter, false), 7) << "increments the own value only";
}

TEST(TreeWorkerStatsTest, EffectiveCutoffIsTheSmallerOfIncumbentAndParameterCutoff) {
    WorkerProblem p;
    auto w = p.Make();
    // Items 8 and 9 start at 0 until the driver's copy.
    EXPECT_LE(w->StatGetDb(TreeWorkerStatItemDbCutOff), 0.0);
    // Both slots have to be raised from 0, since the smaller one wins and a slot left at 0 would
    // hide the other.
    w->StatSetDb(TreeWorkerStatItemDbCutOffUser, 100.0);
    w->StatSetDb(TreeWorkerStatItemDbIncumbent, 7.25);
    EXPECT_EQ(w->StatGetDb(TreeWorkerStatItemDbCutOff), 7.25) << "the objective has a continuous column";
    w->StatSetDb(TreeWorkerStatItemDbCutOffUser, 5.0);
    EXPECT_EQ(w->StatGetDb(TreeWorkerStatItemDbCutOff), 5.0);
}

TEST(TreeWorkerStatsTest, HeuristicCountersAndRunningFigures) {
    WorkerProblem p;
    auto w = p.Make();
    const HeuristicMethod h = HeuMethodRens;
    w->HeurStatSetInt(h, HeuStatLastNodes, 17);
    // The node count of the last run can be set but not incremented, and the refused increment
    // must leave 17 in place.
    EXPECT_EQ(test::ExcCodeOf([&] { w->HeurStatIncInt(h, HeuStatLastNodes, 1); }), TvoRetPosBug);
    EXPECT_EQ(w->HeurStatGetInt(h, HeuStatLastNodes), 17);
    EXPECT_EQ(test::ExcCodeOf([&] { w->HeurStatIncDb(h, static_cast<HeuristicMethodStatDb>(10), 1.0); }),
              TvoRetPosBug);

    // The value is folded in before the run counter goes up, so the counter still holds the number
    // of earlier runs as the weight: 3, then (3 + 5) / 2 = 4, then (4 * 2 + 7) / 3 = 5.
    for (double x : {3.0, 5.0, 7.0}) {
        w->HeurStatIncDb(h, static_cast<HeuristicMethodStatDb>(2), x);
        w->HeurStatIncInt(h, HeuStatRuns, 1);
    }
    EXPECT_EQ(w->HeurStatGetDb(h, static_cast<HeuristicMethodStatDb>(2)), 5.0);
    EXPECT_EQ(w->HeurStatGetInt(h, HeuStatRuns), 3);

    // Item 1 is weighted by the find counter.
    w->HeurStatIncDb(h, HeuStatDbFoundObj, 4.0);
    // Raising the counter between the two folds gives the first value a weight of one: (4 * 1 + 8)
    // / 2 = 6.
    w->HeurStatIncInt(h, HeuStatFound, 1);
    w->HeurStatIncDb(h, HeuStatDbFoundObj, 8.0);
    EXPECT_EQ(w->HeurStatGetDb(h, HeuStatDbFoundObj), 6.0);

    // Item 0 keeps the smallest value folded in.
    double before = w->HeurStatGetDb(h, HeuStatDbBestObj);
    // The starting value is not pinned down, so the checks ask only that the figure never rises,
    // as 9 and 4 might make it, and ends at -1 or below.
    for (double x : {2.0, 9.0, -1.0, 4.0}) {
        w->HeurStatIncDb(h, HeuStatDbBestObj, x);
        const double now = w->HeurStatGetDb(h, HeuStatDbBestObj);
        EXPECT_LE(now, before);
        before = now;
    }
    EXPECT_LE(before, -1.0);
}

TEST(TreeWorkerStatsTest, CutFamilyTablesKeepNumbersPerRow) {
    WorkerProblem p;
    auto w = p.Make();
    // Only this family's entry 3 may become 40 + 2 = 42. The same entry of the other two families
    // read below stays 0, which a wrong row offset would break.
    w->CutStatSetInt(CutMethodMir, 3, 40);
    w->CutStatIncInt(CutMethodMir, 3, 2);
    w->CutStatSetDb(CutMethodFlow, 2, 0.5);
    EXPECT_EQ(w->CutStatGetInt(CutMethodMir, 3), 42);
    EXPECT_EQ(w->CutStatGetInt(CutMethodTwoMir, 3), 0);
    EXPECT_EQ(w->CutStatGetInt(CutMethodGfc, 3), 0);
}

TEST(TreeWorkerStatsTest, TimersStayIdleUnlessTimingIsOn) {
    for (int timing : {0, 1}) {
        WorkerProblem p;
        // The switch is set before the worker is built, so it is already in place for construction
        // and for every timer call.
        p.intParams.GetElem(TvoPrmIntMipDoTiming).Get(1) = timing;
        auto w = p.Make();
        for (int i = 0; i < TreeWorker::kNumTimers; ++i) {
            w->StartTimer(i);
            // The volatile variable keeps the compiler from removing the loop, so measurable time
            // passes between start and stop.
            volatile double spin = 0;
            for (int k = 0; k < 20000; ++k) spin = spin + 1.0;
            w->StopTimer(i);
        }
        for (double slot : TreeWorkerTestPeer::TimeSlots(*w)) {
            // The unbraced else is sound because the gtest macros guard against binding to the
            // wrong if.
            if (timing == 1)
                EXPECT_GT(slot, 0.0);
            else
                EXPECT_EQ(slot, 0.0);
        }
    }
}

}  // namespace
}  // namespace tvo
