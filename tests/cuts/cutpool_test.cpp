// Cut pool: construction, ids and lookup, appending with the duplicate test, merging and scaling,
// settings, memory accounting and the shared mode.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "cuts/cutpool/cutpool.h"
#include "cuts/cutpooltestpeer.h"
#include "support/testsupport.h"
#include "tools/randomgenerator.h"
#include "tools/tools.h"
#include "vector/sparsevector.h"

namespace tvo {
namespace {

using cutpooltest::AppendCut;
using cutpooltest::ReadBack;
using cutpooltest::SizedTools;

// Two contexts that start with equal generators show how many numbers the pool draws: the second
// one repeats by hand the draws expected of the first, and the next number of both must then
// agree. Other tests here use the same method.
TEST(CutPoolTest, NewPoolIsEmptyWithDefaultsAndDrawsOnce) {
    SizedTools a;
    SizedTools b;
    CutPool p(a.tools, 0, 5);
    EXPECT_EQ(p.GetNumCuts(), 0);
    EXPECT_FALSE(p.GetMergeCuts());
    EXPECT_TRUE(p.GetScaleCuts());
    EXPECT_TRUE(p.GetCheckDupCuts());
    // The pool's matrix holds cuts as columns and variables as rows, so a new pool for 5 variables
    // has 5 rows and no columns.
    EXPECT_EQ(CutPoolTestPeer::Cuts(p).GetCons(), 5);
    EXPECT_EQ(CutPoolTestPeer::Cuts(p).GetVars(), 0);
    // The twin context's first draw is the stamp's, its second the pool context's next one.
    const double u = b.tools.GetGenerator()();
    // The draw is scaled and cut to an integer: u = 0.25 would give 2500000000.
    EXPECT_EQ(CutPoolTestPeer::Stamp(p), static_cast<std::uint64_t>(1e10 * u));
    EXPECT_LT(CutPoolTestPeer::Stamp(p), 10000000000ULL);
    EXPECT_EQ(a.tools.GetGenerator()(), b.tools.GetGenerator()());

    // A pool for no variables is valid.
    CutPool none(a.tools, 0, 0);
    EXPECT_EQ(CutPoolTestPeer::Cuts(none).GetCons(), 0);
}

// Pins the hash and the ids to literal results, so any change to either formula shows up here. The
// stamp is planted, because otherwise it comes from a random draw.
TEST(CutPoolTest, HashAndIdsFollowTheirFormulas) {
    const std::vector<std::pair<std::vector<int>, std::uint64_t>> cases = {
        {{1, 2, 3}, 11093822460243ULL}, {{0}, 2654435769ULL}, {{-1, 5}, 175247769492ULL}};
    for (const auto& c : cases)
        EXPECT_EQ(CutPool::HashIndices(static_cast<int>(c.first.size()), c.first.data()), c.second);

    SizedTools t;
    CutPool p(t.tools, 0, 4);
    CutPoolTestPeer::Stamp(p) = 0;
    EXPECT_EQ(p.NewCutId(0, 0), 45253555441857UL);
    CutPoolTestPeer::Stamp(p) = 12345;
    EXPECT_EQ(p.NewCutId(1, 1), 45253561680304UL);
    // Raising the stamp by one lowers this id by one, from ...304 to ...303, so equal arguments
    // give new ids under a new stamp.
    CutPoolTestPeer::Stamp(p) = 12346;
    EXPECT_EQ(p.NewCutId(1, 1), 45253561680303UL);

    const unsigned long before = p.NewCutId(7, 9);
    p.ResolveIdClash();
    EXPECT_NE(p.NewCutId(7, 9), before);
}

// A draw that repeats the stamp still moves the id on.
TEST(CutPoolTest, ResolveIdClashAlwaysChangesTheStamp) {
    // The twin generator skips the draw made at construction; its second number is the one that
    // ResolveIdClash will get.
    SizedTools a;
    SizedTools b;
    CutPool p(a.tools, 0, 2);
    // The stamp the pool's next draw will give, planted beforehand.
    b.tools.GetGenerator()();
    // With this stamp in place the coming draw gives the same value again, so drawing alone would
    // leave the id unchanged.
    CutPoolTestPeer::Stamp(p) = static_cast<std::uint64_t>(1e10 * b.tools.GetGenerator()());
    const unsigned long before = p.NewCutId(3, 4);
    p.ResolveIdClash();
    EXPECT_NE(p.NewCutId(3, 4), before);
}

// Looks up ids in a pool that holds 50, 10 and 50 at indices 0, 1 and 2, so the order of the ids
// differs from that of the cuts and one id occurs twice.
TEST(CutPoolTest, LookupByIdWithEqualAndMissingIds) {
    SizedTools t;
    CutPool p(t.tools, 0, 4);
    EXPECT_EQ(p.GetCutIdx(5), -1);
    ASSERT_TRUE(AppendCut(p, TvoBndUp, 0, 1, {0}, {1}, 50, true));
    ASSERT_TRUE(AppendCut(p, TvoBndUp, 0, 1, {1}, {1}, 10, true));
    ASSERT_TRUE(AppendCut(p, TvoBndUp, 0, 1, {2}, {1}, 50, true));
    // An id equal to a stored one goes before the existing record: the newer cut is found.
    EXPECT_EQ(p.GetCutIdx(50), 2);
    EXPECT_EQ(p.GetCutIdx(10), 1);
    EXPECT_EQ(p.GetCutIdx(51), -1);
    // Larger than any stored id, so the search runs off the end; 3 below is smaller than all of
    // them. Both must give -1.
    EXPECT_EQ(p.GetCutIdx(~0UL), -1);
    EXPECT_EQ(p.GetCutIdx(3), -1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p.GetCutId(i), p.GetCutIdI(i));
    EXPECT_EQ(p.GetCutTypeI(1), CutMethodMir);
    EXPECT_TRUE(CutPoolTestPeer::Consistent(p));
    // Ids compare unsigned: the largest id sorts last.
    ASSERT_TRUE(AppendCut(p, TvoBndUp, 0, 1, {3}, {1}, ~0UL, true));
    // Compared as signed numbers this id would be -1 and sort first, which would break the order
    // of the records.
    EXPECT_EQ(p.GetCutIdx(~0UL), 3);
    EXPECT_TRUE(CutPoolTestPeer::Consistent(p));
}

TEST(CutPoolTest, IndexChecksRaiseInEveryMode) {
    SizedTools t;
    CutPool p(t.tools, 0, 3);
    ASSERT_TRUE(AppendCut(p, TvoBndUp, 0, 1, {0}, {1}));
    char key = 0;
    double lo = 0;
    double up = 0;
    // The nearest invalid index on either side of a pool with one cut.
    for (int i : {-1, 1}) {
        EXPECT_EQ(test::ExcCodeOf([&] { p.GetCutId(i); }), TvoRetPosBug);
        EXPECT_EQ(test::ExcCodeOf([&] { p.GetCutIdI(i); }), TvoRetPosBug);
        EXPECT_EQ(test::ExcCodeOf([&] { p.GetCutTypeI(i); }), TvoRetPosBug);
        EXPECT_EQ(test::ExcCodeOf([&] { p.GetCutBnd(i, key, lo, up); }), TvoRetPosBug);
    }
}

// A cut that is stored as new costs one random number, and a refused one costs none. The twin
// generator b follows along, so a stray draw shows up when the two are compared.
TEST(CutPoolTest, AppendStoresRefusesAndDrawsAsSpecified) {
    SizedTools a;
    SizedTools b;
    CutPool p(a.tools, 0, 3);
    // Matches the draw for the stamp.
    b.tools.GetGenerator()();
    // nz 0: refused, no draw.
    EXPECT_FALSE(p.Append(CutMethodMir, TvoBndUp, 0, 1, 0, nullptr, nullptr, 0, false, 1e-16, 1e-8, 1e-6));
    EXPECT_TRUE(AppendCut(p, TvoBndUp, 0, 4, {0, 1}, {1, 1}));
    b.tools.GetGenerator()();
    // The same cut and its double are refused without a draw.
    EXPECT_FALSE(AppendCut(p, TvoBndUp, 0, 4, {1, 0}, {1, 1}));
    // 2x + 2y <= 8 is x + y <= 4 after scaling, hence a copy.
    EXPECT_FALSE(AppendCut(p, TvoBndUp, 0, 8, {0, 1}, {2, 2}));
    EXPECT_EQ(p.GetNumCuts(), 1);
    EXPECT_EQ(a.tools.GetGenerator()(), b.tools.GetGenerator()());

    SizedTools c;
    CutPool copies(c.tools, 0, 3);
    // With the test off, equal cuts are stored side by side and no buckets are built.
    copies.SetCheckDupCuts(false);
    EXPECT_TRUE(AppendCut(copies, TvoBndUp, 0, 4, {0, 1}, {1, 1}));
    EXPECT_TRUE(AppendCut(copies, TvoBndUp, 0, 4, {0, 1}, {1, 1}));
    EXPECT_EQ(copies.GetNumCuts(), 2);
    EXPECT_EQ(CutPoolTestPeer::NumBuckets(copies), 0u);
}

// x + y <= 4, then -2x - 2y >= -6, which is x + y <= 3 in the stored cut's scale.
TEST(CutPoolTest, TighterParallelCutIsStoredOrMerged) {
    for (bool merge : {false, true}) {
        SCOPED_TRACE(merge ? "merge on" : "merge off");
        SizedTools a;
        SizedTools b;
        CutPool p(a.tools, 0, 3);
        // Has to be set while the pool is empty; with a cut inside it is refused.
        p.SetMergeCuts(merge);
        ASSERT_TRUE(AppendCut(p, TvoBndUp, -1e300, 4, {0, 1}, {1, 1}, 100, true));
        // One draw for the stamp and one for the first append, which draws although its id is
        // given.
        b.tools.GetGenerator()();
        b.tools.GetGenerator()();
        const std::uint64_t counted = CutPoolTestPeer::AppendCount(p);
        // Dividing by -2 turns the sense round: the lower side -6 becomes the upper side 3. The
        // 1e300 belongs to a side that the key leaves out, so it must not turn up in the result.
        EXPECT_TRUE(AppendCut(p, TvoBndLo, -6, 1e300, {0, 1}, {-2, -2}, 7, true));
        // Index 0 when merged and 1 when stored apart, so the checks below serve both cases.
        const int last = p.GetNumCuts() - 1;
        const auto r = ReadBack(p, last);
        EXPECT_EQ(r.key, TvoBndUp);
        EXPECT_DOUBLE_EQ(r.up, 3);
        ASSERT_EQ(r.entries.size(), 2u);
        EXPECT_DOUBLE_EQ(r.entries[0].second, 1);
        EXPECT_DOUBLE_EQ(r.entries[1].second, 1);
        // A merge counts as an append too, although the number of cuts stays the same.
        EXPECT_EQ(CutPoolTestPeer::AppendCount(p), counted + 1);
        if (merge) {
            // Merged into the stored cut, which takes the new id.
            EXPECT_EQ(p.GetNumCuts(), 1);
            EXPECT_EQ(p.GetCutId(0), 7UL);
            EXPECT_EQ(p.GetCutIdx(100), -1);
        } else {
            EXPECT_EQ(p.GetNumCuts(), 2);
            EXPECT_EQ(p.GetCutIdx(7), 1);
            // Without merging the older, weaker cut stays beside the new one with its bound
            // untouched.
            const auto first = ReadBack(p, 0);
            EXPECT_DOUBLE_EQ(first.up, 4);
        }
        // A tightening append never draws.
        EXPECT_EQ(a.tools.GetGenerator()(), b.tools.GetGenerator()());
        EXPECT_TRUE(CutPoolTestPeer::Consistent(p));
    }
}

// Merging a lower side into an upper cut makes a range, or a fixed row when the sides meet.
TEST(CutPoolTest, MergeBuildsRangesAndFixedRows) {
    // newLo is the lower side that is appended; the other fields are what the merged cut must
    // show.
    struct Case {
        double newLo;
        char key;
        double lo;
        double up;
    };
    // A lower side of 1 under the upper side 4 gives the range 1 to 4. A lower side of 4 meets the
    // upper side, so the row becomes fixed at 4.
    for (const Case& c : {Case{1, TvoBndRa, 1, 4}, Case{4, TvoBndFx, 4, 4}}) {
        SizedTools t;
        CutPool p(t.tools, 0, 2);
        p.SetMergeCuts(true);
        ASSERT_TRUE(AppendCut(p, TvoBndUp, 0, 4, {0, 1}, {1, 1}));
        // The upper argument 0 has no meaning under a lower key. Taken as a bound it would leave
        // no room above newLo.
        EXPECT_TRUE(AppendCut(p, TvoBndLo, c.newLo, 0, {0, 1}, {1, 1}));
        ASSERT_EQ(p.GetNumCuts(), 1);
        const auto r = ReadBack(p, 0);
        EXPECT_EQ(r.key, c.key);
        EXPECT_DOUBLE_EQ(r.lo, c.lo);
        EXPECT_DOUBLE_EQ(r.up, c.up);
    }
    // An empty merged range is not merged: the new cut is stored as a cut of its own.
    SizedTools t;
    CutPool p(t.tools, 0, 2);
    p.SetMergeCuts(true);
    ASSERT_TRUE(AppendCut(p, TvoBndUp, 0, 4, {0, 1}, {1, 1}));
    // The lower side 5 lies above the stored upper side 4, so a merged range would be empty.
    EXPECT_TRUE(AppendCut(p, TvoBndRa, 5, 6, {0, 1}, {1, 1}));
    EXPECT_EQ(p.GetNumCuts(), 2);
    EXPECT_DOUBLE_EQ(ReadBack(p, 0).up, 4);
}

// A raise must leave the pool as it was. The snapshot is taken once and compared after all the
// failing calls, so a change made by any of them is caught.
TEST(CutPoolTest, BadAppendsAndSettingsRaiseAndChangeNothing) {
    SizedTools t;
    CutPool p(t.tools, 0, 3);
    ASSERT_TRUE(AppendCut(p, TvoBndFr, 0, 0, {0, 1}, {1, 1}));
    const std::string before = CutPoolTestPeer::Snapshot(p);
    // A parallel cut with a bound needs the free partner's bound; an index at vars; too many.
    EXPECT_EQ(test::ExcCodeOf([&] { AppendCut(p, TvoBndUp, 0, 1, {0, 1}, {1, 1}); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { AppendCut(p, TvoBndUp, 0, 1, {0, 3}, {1, 1}); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { AppendCut(p, TvoBndUp, 0, 1, {-1}, {1}); }), TvoRetPosBug);
    // Four entries in a pool for three variables.
    EXPECT_EQ(test::ExcCodeOf([&] { AppendCut(p, TvoBndUp, 0, 1, {0, 1, 2, 0}, {1, 1, 1, 1}); }),
              TvoRetPosBug);
    // A free cut with a negative ratio has no sign to turn.
    EXPECT_EQ(test::ExcCodeOf([&] { AppendCut(p, TvoBndFr, 0, 0, {0, 1}, {-1, -1}); }), TvoRetPosBug);
    // Both settings are frozen once a cut is stored; stored cuts may lack the buckets or bounds
    // that another setting relies on.
    EXPECT_EQ(test::ExcCodeOf([&] { p.SetMergeCuts(true); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { p.SetCheckDupCuts(false); }), TvoRetPosBug);
    EXPECT_FALSE(p.GetMergeCuts());
    EXPECT_TRUE(p.GetCheckDupCuts());
    EXPECT_EQ(CutPoolTestPeer::Snapshot(p), before);
    // A free cut in the same scale tightens nothing and is refused.
    EXPECT_FALSE(AppendCut(p, TvoBndFr, 0, 0, {0, 1}, {2, 2}));
}

// Scaling multiplies the coefficients and the bound by the same positive factor, so the cut still
// describes the same set of points.
TEST(CutPoolTest, ScalingBringsCoefficientsIntoRange) {
    struct Case {
        // val and up are appended; scaled and scaledUp are what must be read back.
        std::vector<double> val;
        double up;
        std::vector<double> scaled;
        double scaledUp;
    };
    // In turn: the first case is multiplied by 1000, so its smallest coefficient becomes 1; the
    // second is divided by its largest, 4; the third is divided by 5, which gives 0.01 and 20; the
    // fourth is multiplied by 1e6. The fifth spans twelve powers of ten and stays as it is. The
    // sixth is divided by 3, not -3, so its sign and its sense are kept.
    const std::vector<Case> cases = {
        {{0.001, 0.002}, 1, {1, 2}, 1000},
        {{2, 4}, 8, {0.5, 1}, 2},
        {{0.05, 100}, 1, {0.01, 20}, 0.2},
        {{1e-7, 0.1}, 1, {0.1, 1e5}, 1e6},
        {{1e-7, 1e5}, 1, {1e-7, 1e5}, 1},
        {{-3}, 6, {-1}, 2},
        // Nothing above zeroTol: stored as given.
        {{1e-20, -1e-18}, 1, {1e-20, -1e-18}, 1},
    };
    for (const Case& c : cases) {
        SizedTools t;
        CutPool p(t.tools, 0, 2);
        std::vector<int> idx;
        for (std::size_t k = 0; k < c.val.size(); ++k) idx.push_back(static_cast<int>(k));
        ASSERT_TRUE(AppendCut(p, TvoBndUp, 0, c.up, idx, c.val));
        const auto r = ReadBack(p, 0);
        ASSERT_EQ(r.entries.size(), c.scaled.size());
        for (std::size_t k = 0; k < c.scaled.size(); ++k)
            EXPECT_NEAR_REL(r.entries[k].second, c.scaled[k], 1e-12);
        // The tolerance is relative, because an absolute 1e-12 would accept any wrong value in
        // place of 1e-20.
        EXPECT_NEAR_REL(r.up, c.scaledUp, 1e-12);
    }
}

// Tiny coefficients take no part in the parallel test, but the hash covers every index.
TEST(CutPoolTest, TinyCoefficientsAndBucketOrder) {
    SizedTools t;
    CutPool p(t.tools, 0, 3);
    // Scaling is off so that the tiny coefficients are stored as written.
    p.SetScaleCuts(false);
    ASSERT_TRUE(AppendCut(p, TvoBndUp, 0, 1, {0, 1}, {1, 1e-20}));
    // Without the tiny entry both cuts say x0 <= 1, but their index sets {0, 1} and {0} hash
    // differently, so they are not compared and this one is stored.
    EXPECT_TRUE(AppendCut(p, TvoBndUp, 0, 1, {0}, {1}));
    // Here the index set is the same and the tiny entries are ignored, so the cut counts as a
    // copy.
    EXPECT_FALSE(AppendCut(p, TvoBndUp, 0, 1, {0, 1}, {1, 1e-18}));
    EXPECT_EQ(p.GetNumCuts(), 2);
}

// The vector gets x3 before x1, and the cut reads back with x1 first. Division by the largest
// coefficient, 4, turns 4, 2 and the bound 8 into 1, 0.5 and 2.
TEST(CutPoolTest, SparseFormAppendsTheVectorsEntries) {
    SizedTools t;
    CutPool p(t.tools, 0, 4);
    SparseVector<double, false> v(&t.tools, 4, 1);
    v.AddIdx(3, 2);
    v.AddIdx(1, 4);
    EXPECT_TRUE(p.Append(CutMethodGomory, TvoBndUp, 0, 8, v, 9, true, 1e-16, 1e-8, 1e-6));
    const auto r = ReadBack(p, 0);
    ASSERT_EQ(r.entries.size(), 2u);
    EXPECT_EQ(r.entries[0].first, 1);
    EXPECT_DOUBLE_EQ(r.entries[0].second, 1);
    EXPECT_DOUBLE_EQ(r.entries[1].second, 0.5);
    EXPECT_DOUBLE_EQ(r.up, 2);
    EXPECT_EQ(p.GetCutTypeI(0), CutMethodGomory);
}

TEST(CutPoolTest, HintSizeChangesCapacityOnly) {
    SizedTools t;
    CutPool p(t.tools, 0, 3);
    ASSERT_TRUE(AppendCut(p, TvoBndUp, 0, 1, {0}, {1}));
    ASSERT_TRUE(AppendCut(p, TvoBndUp, 0, 1, {1}, {1}));
    const std::string before = CutPoolTestPeer::Snapshot(p);
    // A hint below the two stored cuts must not drop any of them.
    p.HintSize(1);
    p.HintSize(50);
    p.CleanMemCache();
    EXPECT_EQ(CutPoolTestPeer::Snapshot(p), before);
}

// Memory is booked per category, so the bytes under MemStatMipCuts must rise while the pool lives
// and return to the old value after it.
TEST(CutPoolTest, DestructionReturnsTheMemory) {
    SizedTools t;
    const MemStats& stats = t.tools.GetMem()->GetMemAlloc().GetStats();
    const auto cutsBefore = stats.GetCurBytes(MemStatMipCuts);
    {
        // The inner block ends the pool's life before the last check, while the allocator it used
        // still exists.
        CutPool p(t.tools, 0, 5);
        p.HintSize(20);
        // Cuts k and k + 5 use the same two variables but other ratios, for example {1, 1} and {1,
        // 6}, so none is refused as parallel.
        for (int k = 0; k < 10; ++k)
            ASSERT_TRUE(AppendCut(p, TvoBndUp, 0, k, {k % 5, (k + 1) % 5}, {1, 1.0 + k}));
        EXPECT_GT(stats.GetCurBytes(MemStatMipCuts), cutsBefore);
    }
    EXPECT_EQ(stats.GetCurBytes(MemStatMipCuts), cutsBefore);
}

// Under the shared switch every operation gives what it gives unshared and leaves the lock free.
TEST(CutPoolTest, SharedModeGivesTheSameResults) {
    // Runs one script twice, unshared and then shared, and compares the final snapshots. The calls
    // inside depend on each other: three cuts are stored, one is deleted, and the later indices
    // and row counts follow from that.
    std::vector<std::string> snapshots;
    for (bool shared : {false, true}) {
        SizedTools t;
        CutPool p(t.tools, 0, 4);
        CutPoolTestPeer::Shared(p) = shared;
        p.HintSize(8);
        EXPECT_TRUE(AppendCut(p, TvoBndUp, 0, 4, {0, 1}, {1, 1}));
        EXPECT_FALSE(AppendCut(p, TvoBndUp, 0, 8, {0, 1}, {2, 2}));
        EXPECT_TRUE(AppendCut(p, TvoBndLo, 1, 0, {2, 3}, {1, 3}));
        EXPECT_TRUE(AppendCut(p, TvoBndUp, 0, 2, {1, 3}, {1, 1}));
        // The first index is the variable and the second the cut: x1 in cut 2 changes from 1 to 7,
        // which the read below must see.
        CutPoolTestPeer::Cuts(p).ApiSetIJ(1, 2, 7, true);
        const auto r = ReadBack(p, 2);
        ASSERT_EQ(r.entries.size(), 2u);
        EXPECT_DOUBLE_EQ(r.entries[0].second, 7);
        EXPECT_EQ(p.GetCutIdx(p.GetCutId(1)), 1);
        EXPECT_NE(p.NewCutId(1, 2), 0UL);
        char key = 0;
        double lo = 0;
        double up = 0;
        p.GetCutBnd(1, key, lo, up);
        EXPECT_EQ(key, TvoBndLo);
        const int del = 0;
        // Leaves two cuts, at indices 0 and 1.
        p.Del(1, &del);
        Matrix out(t.tools, MemStatMatrix);
        p.GetCopyColMatrix(out, false);
        // Adds the same two cuts once more, which makes 4 rows.
        p.GetCopyColMatrix(out, true);
        EXPECT_EQ(out.GetCons(), 4);
        p.CleanMemCache();
        // Index 2 was valid until the deletion. The raise comes right before the lock check, so a
        // lock kept by a failing read would be seen.
        EXPECT_EQ(test::ExcCodeOf([&] { ReadBack(p, 2); }), TvoRetPosBug);
        EXPECT_TRUE(CutPoolTestPeer::LockIsFree(p));
        // Both snapshots are taken with the switch off, so the switch itself cannot make them
        // differ.
        CutPoolTestPeer::Shared(p) = false;
        snapshots.push_back(CutPoolTestPeer::Snapshot(p));
    }
    EXPECT_EQ(snapshots[0], snapshots[1]);
}

}  // namespace
}  // namespace tvo
