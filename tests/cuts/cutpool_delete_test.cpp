// Cut pool: deleting cuts by index, checked against a plain model of the pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "cuts/cutpool/cutpool.h"
#include "cuts/cutpooltestpeer.h"
#include "memmanager/memalloc.h"
#include "support/testsupport.h"

namespace tvo {
namespace {

using cutpooltest::AppendCut;
using cutpooltest::ReadBack;
using cutpooltest::SizedTools;

// Three cuts on distinct variables, ids 30, 10, 20.
void FillThree(CutPool& p) {
    // Each cut bounds a different variable, so none is taken for a copy of another, and the bounds
    // 1, 2 and 3 tell them apart after a move. A failed ASSERT here leaves just this helper, not
    // the calling test.
    ASSERT_TRUE(AppendCut(p, TvoBndUp, 0, 1, {0}, {1}, 30, true));
    ASSERT_TRUE(AppendCut(p, TvoBndUp, 0, 2, {1}, {1}, 10, true));
    ASSERT_TRUE(AppendCut(p, TvoBndUp, 0, 3, {2}, {1}, 20, true));
}

// Deleting index 0 must shift the later cuts down by one and keep the lookup by id in step with
// the new positions.
TEST(CutPoolDeleteTest, RemainingCutsMoveDownWithTheirIds) {
    SizedTools t;
    CutPool p(t.tools, 0, 4);
    FillThree(p);
    const int first = 0;
    p.Del(1, &first);
    ASSERT_EQ(p.GetNumCuts(), 2);
    EXPECT_EQ(p.GetCutId(0), 10UL);
    EXPECT_EQ(p.GetCutId(1), 20UL);
    EXPECT_EQ(p.GetCutIdx(30), -1);
    EXPECT_EQ(p.GetCutIdx(20), 1);
    // Bound and variable are checked too, since the ids could move correctly while the rows stayed
    // behind.
    EXPECT_DOUBLE_EQ(ReadBack(p, 1).up, 3);
    EXPECT_EQ(ReadBack(p, 1).entries[0].first, 2);
    EXPECT_TRUE(CutPoolTestPeer::Consistent(p));
    // With a count of 0 the list is not needed, so null is accepted and nothing changes.
    p.Del(0, nullptr);
    EXPECT_EQ(p.GetNumCuts(), 2);
}

// Both lists name the same two cuts and leave the one with id 10, so the resulting pools must have
// equal snapshots, whichever index comes first.
TEST(CutPoolDeleteTest, ListOrderDoesNotMatter) {
    std::vector<std::string> results;
    for (const std::vector<int>& list : {std::vector<int>{2, 0}, std::vector<int>{0, 2}}) {
        SizedTools t;
        CutPool p(t.tools, 0, 4);
        FillThree(p);
        p.Del(2, list.data());
        EXPECT_EQ(p.GetNumCuts(), 1);
        EXPECT_EQ(p.GetCutId(0), 10UL);
        EXPECT_TRUE(CutPoolTestPeer::Consistent(p));
        results.push_back(CutPoolTestPeer::Snapshot(p));
    }
    EXPECT_EQ(results[0], results[1]);
}

// Emptying the pool must also empty the duplicate test's buckets. An entry left there could make
// the pool refuse a copy of a cut that it no longer holds.
TEST(CutPoolDeleteTest, EmptiedPoolStartsAgainAndTakesCopies) {
    SizedTools t;
    CutPool p(t.tools, 0, 4);
    FillThree(p);
    // Taken after the three appends, so the single append below must give exactly one more.
    const std::uint64_t counted = CutPoolTestPeer::AppendCount(p);
    const std::vector<int> all = {1, 2, 0};
    p.Del(3, all.data());
    EXPECT_EQ(p.GetNumCuts(), 0);
    EXPECT_EQ(CutPoolTestPeer::NumBuckets(p), 0u);
    // The exact copy of a deleted cut is stored again, at index 0; the counter keeps counting.
    EXPECT_TRUE(AppendCut(p, TvoBndUp, 0, 2, {1}, {1}, 10, true));
    EXPECT_EQ(p.GetCutIdx(10), 0);
    EXPECT_EQ(CutPoolTestPeer::AppendCount(p), counted + 1);
    EXPECT_TRUE(CutPoolTestPeer::Consistent(p));
}

// An index list is checked as a whole before the first cut goes. In {0, 3} the first index is
// valid, so deleting while checking would lose cut 0 before the 3 is refused.
TEST(CutPoolDeleteTest, BadListsAreRefusedBeforeAnyChange) {
    for (bool dup : {true, false}) {
        SizedTools t;
        CutPool p(t.tools, 0, 4);
        // Has to come before the first append: the setting is refused once the pool holds a cut.
        p.SetCheckDupCuts(dup);
        FillThree(p);
        const std::string before = CutPoolTestPeer::Snapshot(p);
        // One past the end, negative, valid then invalid, repeated side by side, and repeated with
        // another index between.
        const std::vector<std::vector<int>> bad = {{3}, {-1}, {0, 3}, {1, 1}, {2, 0, 2}};
        for (const auto& list : bad) {
            EXPECT_EQ(test::ExcCodeOf([&] { p.Del(static_cast<int>(list.size()), list.data()); }),
                      TvoRetPosBug);
            EXPECT_EQ(CutPoolTestPeer::Snapshot(p), before);
        }
        EXPECT_EQ(test::ExcCodeOf([&] { p.DelST(3); }), TvoRetPosBug);
        EXPECT_EQ(CutPoolTestPeer::Snapshot(p), before);
    }
}

// Random appends (some ids repeated, some cuts parallel) and deletions against a list of the
// expected (id, upper bound) per index.
TEST(CutPoolDeleteTest, RandomSequenceKeepsTheModel) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        SizedTools t(8, 6);
        CutPool p(t.tools, 0, 6);
        std::vector<std::pair<unsigned long, double>> model;
        for (int step = 0; step < 300; ++step) {
            // An empty model forces an append; otherwise about two steps in three append and the
            // rest delete.
            if (model.empty() || rng() % 3 != 0) {
                const int a = static_cast<int>(rng() % 6);
                // The offset is 1 to 5 modulo 6, so b differs from a. For a = 4 and a draw of 3, b
                // = (4 + 1 + 3) % 6 = 2.
                const int b = (a + 1 + static_cast<int>(rng() % 5)) % 6;
                const double up = 1 + static_cast<double>(rng() % 7);
                // With 40 possible ids, repeats are expected, so the checks below go by index and
                // not by id.
                const unsigned long id = rng() % 40;
                // Scaling divides the cut by its largest coefficient: {1, 2} with bound 5 becomes
                // {0.5, 1} with bound 2.5, which is why the model keeps up / 2.
                const bool stored = AppendCut(p, TvoBndUp, 0, up, {a, b}, {1, 2}, id, true);
                // Stored when no parallel cut of the same pattern is as tight.
                if (stored) model.emplace_back(id, up / 2);
            } else {
                std::vector<int> list;
                // Takes each index with a chance of about one in three, so the list may also come
                // out empty.
                for (int i = 0; i < static_cast<int>(model.size()); ++i)
                    if (rng() % 3 == 0) list.push_back(i);
                std::shuffle(list.begin(), list.end(), rng);
                p.Del(static_cast<int>(list.size()), list.data());
                // The expected result keeps the survivors in their old relative order, whatever
                // the order of the list.
                std::vector<bool> gone(model.size(), false);
                for (int i : list) gone[i] = true;
                std::vector<std::pair<unsigned long, double>> kept;
                for (std::size_t i = 0; i < model.size(); ++i)
                    if (!gone[i]) kept.push_back(model[i]);
                model.swap(kept);
            }
            ASSERT_TRUE(CutPoolTestPeer::Consistent(p));
            // Must stop the test on a mismatch, because the loop below uses the pool's indices on
            // the model.
            ASSERT_EQ(p.GetNumCuts(), static_cast<int>(model.size()));
            for (int i = 0; i < p.GetNumCuts(); ++i) {
                ASSERT_EQ(p.GetCutId(i), model[i].first);
                char key = 0;
                double lo = 0;
                double up = 0;
                p.GetCutBnd(i, key, lo, up);
                ASSERT_DOUBLE_EQ(up, model[i].second);
            }
        }
    }
}

}  // namespace
}  // namespace tvo

namespace tvo {
namespace {

// Every allocation of an append, a deletion and a rescoring may fail: the failure arrives as code 2
// and nothing leaks (the sanitizer build checks the latter).
TEST(CutPoolOutOfMemoryTest, FailuresArriveAsCodeTwo) {
    // Switches the planned failure off however the test ends, also when an ASSERT returns early,
    // so that later tests are not hit by it.
    struct Disarm {
        ~Disarm() { FailCountedAllocation(0); }
    } disarm;
    bool finished = false;
    int failures = 0;
    // Round k lets the k-th counted allocation fail, each time on a fresh pool. If the work needs
    // 12 allocations, rounds 1 to 12 fail and round 13 runs through and ends the loop.
    for (long long k = 1; k < 400 && !finished; ++k) {
        cutpooltest::SizedTools t;
        CutPool p(t.tools, 0, 6);
        // Filled before the failure is armed, so the setup itself cannot be hit.
        for (int c = 0; c < 4; ++c) ASSERT_TRUE(AppendCut(p, TvoBndUp, 0, 1, {c, c + 1}, {1, 2.0 + c}));
        FailCountedAllocation(k);
        const int code = test::ExcCodeOf([&] {
            AppendCut(p, TvoBndUp, 0, 1, {0, 5}, {1, 3});
            const std::vector<int> list = {3, 0};
            p.Del(2, list.data());
            Matrix out(t.tools, MemStatMatrix);
            p.GetCopyColMatrix(out, false);
        });
        // Fewer than k allocations means that the planned failure was never reached. The count has
        // to be read before the next line resets the switch.
        finished = CountedAllocations() < k;
        FailCountedAllocation(0);
        if (finished) {
            // -1 stands for a call that raised nothing.
            EXPECT_EQ(code, -1);
            EXPECT_TRUE(CutPoolTestPeer::Consistent(p));
        } else {
            EXPECT_EQ(code, TvoRetSpace) << k;
            ++failures;
        }
    }
    // Tells a real run to completion from a loop that merely hit its limit of 400.
    EXPECT_TRUE(finished);
    EXPECT_GT(failures, 3);
}

}  // namespace
}  // namespace tvo
