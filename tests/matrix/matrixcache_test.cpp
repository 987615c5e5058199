/*
 * Checks the MatrixCache, which holds changes of a matrix until they are merged. Each vector has a
 * list of hooks taken from one shared pool, and vectors with changes are linked in an active list.
 * SetSize sets how many vectors are followed, Add appends a change, and CalcVecI merges the
 * changes of one vector with its stored entries. Lists and pool grow separately, and growing has
 * side effects: a larger pool is compacted in active order, while larger lists reverse that order
 * and forget the free hooks. The tests read this state through MatrixCachePeer.
 */
#include <cmath>
#include <limits>
#include <string>

#include "matrix_peer.h"

namespace tvo {
namespace {

class CacheTest : public MatrixTest {
protected:
    // Marks and list arrays as the matrix hands them over: all 0.
    std::vector<int> list_ = std::vector<int>(64, 0);
    // Callers must pass marks that are all 0 and get them back that way, so the tests check the
    // marks after use.
    std::vector<int> mark_ = std::vector<int>(64, 0);
};

TEST_F(CacheTest, NewCacheSizes) {
    MatrixCache c(tools_, MemStatMatrix);
    MatrixCachePeer p(c);
    EXPECT_EQ(0, p.vecnum());
    EXPECT_EQ(75, p.maxvecnum());
    EXPECT_EQ(450, p.maxnz());
    // The 75 lists and the pool of 450 hooks are only announced: the first vector followed
    // builds the lists at that size, the first change the pool, and a pool re-sized while
    // nothing is pending waits for the next change again.
    EXPECT_EQ(0u, p.vecHookCount());
    EXPECT_EQ(0u, p.hookCount());
    EXPECT_EQ(0, p.nz());
    EXPECT_EQ(0, p.freenum());
    EXPECT_EQ(0, p.addnum());
    c.SetSize(0);
    EXPECT_EQ(0u, p.vecHookCount());
    c.SetSize(1);
    EXPECT_EQ(75, p.maxvecnum());
    EXPECT_EQ(75u, p.vecHookCount());
    EXPECT_EQ(0u, p.hookCount());
    c.Add(0, 0, 1.0, false, nullptr, nullptr);
    EXPECT_EQ(450u, p.hookCount());
    // The pool gets half as much again as asked, 600 * 1.5 = 900. The false drops the pending
    // change, which is why just one is left after the next Add.
    c.SetMaxNz(600, false, nullptr, nullptr);
    EXPECT_EQ(900, p.maxnz());
    EXPECT_EQ(0u, p.hookCount());
    c.Add(0, 0, 2.0, false, nullptr, nullptr);
    EXPECT_EQ(900u, p.hookCount());
    EXPECT_EQ(1, c.GetPendingNum());
}

TEST_F(CacheTest, AddRecordsZeroOnlyWhenAsked) {
    MatrixCache c(tools_, MemStatMatrix);
    MatrixCachePeer p(c);
    c.SetSize(2);
    // Add takes the position first and the vector second, so this is position 3 of vector 1.
    c.Add(3, 1, 0.0, false, nullptr, nullptr);
    c.Add(3, 1, -0.0, false, nullptr, nullptr);
    EXPECT_EQ(0, c.GetPendingNum());
    EXPECT_TRUE(p.Active().empty());

    c.Add(3, 1, 0.0, true, nullptr, nullptr);
    // NaN does not compare equal to zero, so it is recorded even without the flag.
    c.Add(4, 1, std::numeric_limits<double>::quiet_NaN(), false, nullptr, nullptr);
    ASSERT_EQ(2, c.GetPendingNum());
    EXPECT_EQ(std::vector<int>({1}), p.Active());
    EXPECT_EQ(3, p.Changes(1)[0].first);
    EXPECT_EQ(0.0, p.Changes(1)[0].second);
    // NaN is unequal to itself, so comparing the value directly would fail.
    EXPECT_TRUE(std::isnan(p.Changes(1)[1].second));
    EXPECT_EQ(2, p.addnum());
}

TEST_F(CacheTest, FullPoolGrowsAndCompactsByActiveOrder) {
    MatrixCache c(tools_, MemStatMatrix);
    MatrixCachePeer p(c);
    c.SetSize(100);
    // 450 changes, alternating between vectors 7 and 2, fill the pool.
    for (int k = 0; k < 450; ++k) c.Add(k % 50, k % 2 == 0 ? 7 : 2, 1.0 + k, false, nullptr, nullptr);
    ASSERT_EQ(450, p.nz());
    // The pool has no hook left, so this call grows it from 450 to 450 * 2.25 = 1012.5, cut to
    // 1012, before the change is recorded.
    c.Add(1, 5, 9.0, false, nullptr, nullptr);
    EXPECT_EQ(1012, p.maxnz());
    EXPECT_EQ(1012u, p.hookCount());
    EXPECT_EQ(451, c.GetPendingNum());
    // Compaction keeps each vector's order and puts its hooks side by side, vector 7 first.
    std::vector<long long> slots7 = p.Slots(7);
    ASSERT_EQ(225u, slots7.size());
    for (std::size_t k = 0; k < slots7.size(); ++k) EXPECT_EQ(static_cast<long long>(k), slots7[k]);
    // The 225 hooks of vector 7 take slots 0 to 224, so vector 2 begins at 225.
    EXPECT_EQ(225, p.Slots(2).front());
    EXPECT_EQ(1.0, p.Changes(7).front().second);
    // Vector 7 got the even k, the last being 448 with value 449.
    EXPECT_EQ(449.0, p.Changes(7).back().second);
    EXPECT_EQ(std::vector<int>({7, 2, 5}), p.Active());
}

TEST_F(CacheTest, EmptyPoolRegrowsFromVectorCount) {
    MatrixCache c(tools_, MemStatMatrix);
    MatrixCachePeer p(c);
    c.SetSize(100);
    // A pool of size 0 cannot grow by a factor, so the next Add derives the size from the number
    // of vectors: 100 vectors give 300 hooks.
    c.SetMaxNz(0, false, nullptr, nullptr);
    EXPECT_EQ(0, p.maxnz());
    c.Add(0, 0, 1.0, false, nullptr, nullptr);
    EXPECT_EQ(300, p.maxnz());
}

TEST_F(CacheTest, GrowthSweepsDuplicatesWhenGivenWorkArrays) {
    MatrixCache c(tools_, MemStatMatrix);
    MatrixCachePeer p(c);
    c.SetSize(1);
    for (int k = 0; k < 450; ++k) c.Add(k % 3, 0, 1.0 + k, false, nullptr, nullptr);
    // With work arrays the growth first sweeps out repeated changes. Of 450 changes on three
    // positions, the last of each stay: k = 447, 448 and 449 with values 448, 449 and 450.
    c.Add(5, 0, 2.0, false, list_.data(), mark_.data());
    // Only the latest change of positions 0, 1, 2 survived the sweep before compaction.
    EXPECT_EQ(Entries({{0, 448.0}, {1, 449.0}, {2, 450.0}, {5, 2.0}}), p.Changes(0));
    EXPECT_EQ(4, p.nz());
    EXPECT_EQ(0, p.freenum());
    for (int x : mark_) EXPECT_EQ(0, x);
}

TEST_F(CacheTest, SetMaxNzWithCurrentSize) {
    MatrixCache c(tools_, MemStatMatrix);
    MatrixCachePeer p(c);
    c.SetSize(3);
    c.Add(1, 2, 4.0, false, nullptr, nullptr);
    // The pool already has 450 hooks, so asking to keep the changes does nothing. Asking not to
    // keep them still empties the cache, without resizing it.
    c.SetMaxNz(450, true, nullptr, nullptr);
    EXPECT_EQ(1, c.GetPendingNum());
    c.SetMaxNz(450, false, nullptr, nullptr);
    EXPECT_EQ(0, c.GetPendingNum());
    EXPECT_TRUE(p.Active().empty());
    EXPECT_EQ(450, p.maxnz());
}

TEST_F(CacheTest, ListGrowthReversesActiveOrder) {
    MatrixCache c(tools_, MemStatMatrix);
    MatrixCachePeer p(c);
    c.SetSize(10);
    for (int v : {3, 1, 4}) c.Add(0, v, 1.0, false, nullptr, nullptr);
    c.SetMaxSize(200);
    EXPECT_EQ(300, p.maxvecnum());
    // Each rebuild of the lists reverses the active order, so a second growth restores it.
    // Compaction places hooks in this order, so the order also decides their slots.
    EXPECT_EQ(std::vector<int>({4, 1, 3}), p.Active());
    EXPECT_EQ(Entries({{0, 1.0}}), p.Changes(4));
    c.SetMaxSize(1000);
    EXPECT_EQ(std::vector<int>({3, 1, 4}), p.Active());
    c.SetMaxSize(5);  // already large enough
    EXPECT_EQ(std::vector<int>({3, 1, 4}), p.Active());
}

// Following vectors one at a time after ReserveFollow must end with the lists the calls alone
// grow to (same count, same charged bytes); with changes pending it leaves the growth to them.
TEST_F(CacheTest, ReservedFollowEndsInTheSameLists) {
    struct Case {
        int start;      // vectors followed before, 0 for a cache whose lists are only announced
        int target;     // vectors followed in the end
        int pendingAt;  // vector with a change before the reservation, -1 for none
    };
    const Case cases[] = {
        {0, 1, -1},   {0, 75, -1},    {0, 76, -1},    {0, 1000, -1}, {10, 10, -1},
        {75, 76, -1}, {113, 114, -1}, {40, 5000, -1}, {0, 400, -1},  {20, 400, 7},
    };
    // This reference shows live numbers, so each call below reads the bytes in use at that moment.
    const MemStats& st = tools_.GetMem()->GetMemAlloc().GetStats();
    for (const Case& k : cases) {
        MatrixCache plain(tools_, MemStatMatrix);
        MatrixCache reserved(tools_, MemStatMatrix);
        for (MatrixCache* c : {&plain, &reserved}) {
            if (k.start > 0) c->SetSize(k.start);
            if (k.pendingAt >= 0) c->Add(0, k.pendingAt, 1.0, false, nullptr, nullptr);
        }
        const int64_t before = st.GetCurBytes(MemStatMatrix);
        // Both caches charge the same statistics. The plain one must finish growing before the
        // reserved one starts, or the two byte counts could not be told apart.
        for (int v = k.start + 1; v <= k.target; ++v) plain.SetSize(v);
        const int64_t plainBytes = st.GetCurBytes(MemStatMatrix) - before;
        reserved.ReserveFollow(k.target);
        for (int v = k.start + 1; v <= k.target; ++v) reserved.SetSize(v);
        const int64_t reservedBytes = st.GetCurBytes(MemStatMatrix) - before - plainBytes;
        MatrixCachePeer a(plain);
        MatrixCachePeer b(reserved);
        EXPECT_EQ(a.vecnum(), b.vecnum()) << k.start << " -> " << k.target;
        EXPECT_EQ(a.maxvecnum(), b.maxvecnum()) << k.start << " -> " << k.target;
        EXPECT_EQ(a.vecHookCount(), b.vecHookCount()) << k.start << " -> " << k.target;
        // The bytes are compared as well as the counts, so a reservation that allocated too much
        // would be noticed.
        EXPECT_EQ(plainBytes, reservedBytes) << k.start << " -> " << k.target;
        EXPECT_EQ(a.Active(), b.Active()) << k.start << " -> " << k.target;
    }
}

// Reserving ahead of a run of changes ends where the changes alone end: same pool size, same
// counts, same changes per vector in the same order. A cache with free hooks is left alone (its
// growths would forget them).
TEST_F(CacheTest, ReservedAddsEndInTheSameState) {
    struct Case {
        int pendingBefore;  // changes made before the reservation
        int reserved;       // changes announced (at most those that follow)
        int adds;           // changes that follow
        bool withFree;      // a dropped change leaves a free hook before the reservation
    };
    // Several cases sit at the edge of the first pool of 450 hooks: 451 changes need one growth,
    // and 449 + 1 fill the pool exactly. Others announce fewer changes than follow, or none.
    const Case cases[] = {
        {0, 0, 10, false},  {0, 451, 451, false},     {0, 2000, 2000, false}, {300, 5000, 5000, false},
        {449, 1, 1, false}, {450, 1000, 3000, false}, {0, 2000, 2000, true},  {10, 0, 700, false},
    };
    for (const Case& k : cases) {
        MatrixCache plain(tools_, MemStatMatrix);
        MatrixCache reserved(tools_, MemStatMatrix);
        for (MatrixCache* c : {&plain, &reserved}) {
            c->SetSize(40);
            // 7 and 40 share no factor, so 40 steps in a row reach every vector once. The same
            // holds for the 11 used below.
            for (int t = 0; t < k.pendingBefore; ++t)
                c->Add(t % 13, (t * 7) % 40, 1.0 + t, true, nullptr, nullptr);
            if (k.withFree) {
                c->Add(5, 3, 2.0, true, nullptr, nullptr);
                // DropPosition takes the vector first and then the position, the reverse of Add.
                // It drops the change just made and leaves its hook free.
                c->DropPosition(3, 5);
            }
        }
        reserved.ReserveAdds(k.reserved);
        for (MatrixCache* c : {&plain, &reserved})
            for (int t = 0; t < k.adds; ++t) c->Add(t % 17, (t * 11) % 40, -1.0 - t, true, nullptr, nullptr);
        MatrixCachePeer a(plain);
        MatrixCachePeer b(reserved);
        const std::string at = std::to_string(k.pendingBefore) + " + " + std::to_string(k.adds);
        EXPECT_EQ(a.maxnz(), b.maxnz()) << at;
        EXPECT_EQ(a.nz(), b.nz()) << at;
        EXPECT_EQ(a.freenum(), b.freenum()) << at;
        EXPECT_EQ(a.addnum(), b.addnum()) << at;
        EXPECT_EQ(a.Active(), b.Active()) << at;
        // Comparing the changes vector by vector also checks their order, which decides which
        // value wins for a repeated position.
        for (int v = 0; v < 40; ++v) EXPECT_EQ(a.Changes(v), b.Changes(v)) << at << " vector " << v;
    }
}

TEST_F(CacheTest, ListGrowthForgetsFreeListButKeepsCount) {
    MatrixCache c(tools_, MemStatMatrix);
    MatrixCachePeer p(c);
    c.SetSize(4);
    for (int k = 0; k < 5; ++k) c.Add(k, 2, 1.0, false, nullptr, nullptr);
    c.Add(0, 3, 1.0, false, nullptr, nullptr);
    // Six hooks are in use, and the five of vector 2 are now free. They stay within the used
    // slots, so nz remains 6.
    c.EmptyCacheI(2, true);
    ASSERT_EQ(5u, p.freeListSize());
    c.SetMaxSize(100);
    EXPECT_EQ(0u, p.freeListSize());
    // The count has to survive although the free list is gone: pending changes are nz - freenum,
    // here 6 - 5 = 1. Resetting it would report six.
    EXPECT_EQ(5, p.freenum());
    EXPECT_EQ(1, p.nz() - p.freenum());
    // New changes take fresh slots; the forgotten hooks return at the next compaction.
    c.Add(1, 3, 2.0, false, nullptr, nullptr);
    // The free list is empty, so the new change takes slot 6 even though five slots are unused.
    EXPECT_EQ(7, p.nz());
    // Compaction copies just the hooks still linked to a vector, which leaves two and brings both
    // counts back in line.
    c.SetMaxNz(1000, true, nullptr, nullptr);
    EXPECT_EQ(2, p.nz());
    EXPECT_EQ(0, p.freenum());
    EXPECT_EQ(Entries({{0, 1.0}, {1, 2.0}}), p.Changes(3));
}

TEST_F(CacheTest, ShrinkingDropsChangesOfVectorsBeyond) {
    MatrixCache c(tools_, MemStatMatrix);
    MatrixCachePeer p(c);
    c.SetSize(6);
    c.Add(0, 5, 1.0, false, nullptr, nullptr);
    c.Add(0, 1, 1.0, false, nullptr, nullptr);
    c.Add(1, 4, 1.0, false, nullptr, nullptr);
    // Vectors 5 and 4 fall outside the new size and lose their changes. The lists themselves are
    // not shrunk.
    c.SetSize(3);
    EXPECT_EQ(std::vector<int>({1}), p.Active());
    EXPECT_EQ(1, c.GetPendingNum());
    EXPECT_EQ(75, p.maxvecnum());
    c.SetSize(6);
    // Following vector 5 again must not bring its old change back.
    EXPECT_TRUE(p.Changes(5).empty());
    EXPECT_EQ(1, c.GetPendingNum());
}

TEST_F(CacheTest, EraseDuplicatesKeepsLatestInOrder) {
    MatrixCache c(tools_, MemStatMatrix);
    MatrixCachePeer p(c);
    c.SetSize(2);
    c.Add(5, 1, 1.0, false, nullptr, nullptr);
    c.Add(6, 1, 2.0, false, nullptr, nullptr);
    c.Add(5, 1, 3.0, false, nullptr, nullptr);
    c.Add(5, 0, 4.0, false, nullptr, nullptr);
    c.EraseDuplicates(list_.data(), mark_.data());
    // The first change of position 5 is dropped and the later one keeps its place, so position 6
    // now comes first.
    EXPECT_EQ(Entries({{6, 2.0}, {5, 3.0}}), p.Changes(1));
    // Position 5 of vector 0 is a different entry from position 5 of vector 1, so duplicates are
    // judged within one vector.
    EXPECT_EQ(Entries({{5, 4.0}}), p.Changes(0));
    EXPECT_EQ(1u, p.freeListSize());
    EXPECT_EQ(1, p.freenum());
    // The count of added changes starts again from 0 after a sweep.
    EXPECT_EQ(0, p.addnum());
    for (int x : mark_) EXPECT_EQ(0, x);
}

TEST_F(CacheTest, FreedHooksAreReusedFirst) {
    MatrixCache c(tools_, MemStatMatrix);
    MatrixCachePeer p(c);
    c.SetSize(2);
    c.Add(1, 0, 1.0, false, nullptr, nullptr);
    c.Add(2, 0, 1.0, false, nullptr, nullptr);
    // The true flag puts the two hooks of vector 0 on the free list, and the vector leaves the
    // active list.
    c.EmptyCacheI(0, true);
    EXPECT_TRUE(p.Active().empty());
    c.Add(3, 1, 1.0, false, nullptr, nullptr);
    // No new slot was opened: slot 0 is taken from the free list and slot 1 remains free.
    EXPECT_EQ(2, p.nz());
    EXPECT_EQ(1, p.freenum());
    EXPECT_EQ(0, p.Slots(1)[0]);
}

TEST_F(CacheTest, ClearAndSwap) {
    // This object is declared outside the block so that it outlives the caches using its allocator
    // and can be asked for its count afterwards.
    Tools other(nullptr);
    {
        MatrixCache a(tools_, MemStatMatrix);
        MatrixCache b(other, MemStatMatrix);
        a.SetSize(3);
        a.Add(2, 1, 5.0, false, nullptr, nullptr);
        // The caches come from different allocators, so the swapped storage must still be released
        // through the allocator that made it.
        a.Swap(b);
        MatrixCachePeer pa(a), pb(b);
        EXPECT_EQ(0, pa.vecnum());
        EXPECT_EQ(3, pb.vecnum());
        EXPECT_EQ(Entries({{2, 5.0}}), pb.Changes(1));
        b.Swap(b);
        EXPECT_EQ(1, b.GetPendingNum());
        b.Clear();
        EXPECT_EQ(0, pb.nz());
        // Clearing drops the changes but keeps following the same three vectors.
        EXPECT_EQ(3, pb.vecnum());
        EXPECT_TRUE(pb.Active().empty());
    }
    // Each side gave its storage back to the allocator it came from.
    EXPECT_EQ(0, other.GetMem()->GetMemAlloc().GetStats().GetCurAllocs(MemStatTotal));
}

TEST_F(CacheTest, CalcVecIMergesDuplicatesOfANewPosition) {
    MatrixCache c(tools_, MemStatMatrix);
    MatrixCachePeer p(c);
    c.SetSize(1);
    // Four changes hit a position the stored vector lacks. The last one decides, so the zero in
    // between has no effect.
    for (double x : {1.0, 2.0, 0.0, 4.0}) c.Add(3, 0, x, true, nullptr, nullptr);
    std::vector<int> idx = {0, 7};
    std::vector<double> val = {1.5, 2.5};
    int n = 2, nOut = 0;
    // The output can need every stored entry plus every pending change, 2 + 4 = 6. The work arrays
    // are indexed by position and must cover the largest one, 7.
    std::vector<int> idxOut(6), work(10, 0), pos(10, 0);
    std::vector<double> valOut(6);
    c.CalcVecI(0, work.data(), pos.data(), n, idx.data(), val.data(), nOut, idxOut.data(), valOut.data());
    ASSERT_EQ(3, nOut);
    EXPECT_EQ(std::vector<int>({0, 7, 3}), std::vector<int>(idxOut.begin(), idxOut.begin() + 3));
    EXPECT_EQ(4.0, valOut[2]);
    // A new position goes to the output but not into the stored arrays, so n stays 2 and the
    // change stays pending. Its three older duplicates are freed.
    EXPECT_EQ(2, n);
    EXPECT_EQ(Entries({{3, 4.0}}), p.Changes(0));
    EXPECT_EQ(3, p.freenum());
    for (int x : pos) EXPECT_EQ(0, x);
}

TEST_F(CacheTest, CalcVecIAppliesStoredPositionsInPlace) {
    MatrixCache c(tools_, MemStatMatrix);
    MatrixCachePeer p(c);
    c.SetSize(2);
    // Position 4 is stored, so its zero removes the entry. Position 9 is not stored, so it goes to
    // the output and stays pending.
    c.Add(4, 1, 0.0, true, nullptr, nullptr);
    c.Add(9, 1, 2.5, true, nullptr, nullptr);
    std::vector<int> idx = {2, 7, 4};
    std::vector<double> val = {5.0, 0.0, 1.0};
    int n = 3, nOut = 0;
    std::vector<int> idxOut(5), work(10, 0), pos(10, 0);
    std::vector<double> valOut(5);
    c.CalcVecI(1, work.data(), pos.data(), n, idx.data(), val.data(), nOut, idxOut.data(), valOut.data());
    ASSERT_EQ(2, nOut);
    EXPECT_EQ(2, idxOut[0]);
    EXPECT_EQ(5.0, valOut[0]);
    EXPECT_EQ(9, idxOut[1]);
    EXPECT_EQ(2.5, valOut[1]);
    // The stored zero at position 7 is dropped as well, though no change names it. That leaves one
    // of the three entries.
    ASSERT_EQ(1, n);
    EXPECT_EQ(2, idx[0]);
    EXPECT_EQ(5.0, val[0]);
    EXPECT_EQ(Entries({{9, 2.5}}), p.Changes(1));
    EXPECT_EQ(1, p.freenum());
    for (int x : pos) EXPECT_EQ(0, x);
}

TEST_F(CacheTest, CalcVecIRemovalMovesLastEntryAndLeavesActiveList) {
    MatrixCache c(tools_, MemStatMatrix);
    MatrixCachePeer p(c);
    c.SetSize(1);
    c.Add(1, 0, 0.0, true, nullptr, nullptr);
    c.Add(3, 0, 8.0, true, nullptr, nullptr);
    std::vector<int> idx = {1, 2, 3};
    std::vector<double> val = {1.0, 2.0, 3.0};
    int n = 3, nOut = 0;
    std::vector<int> idxOut(5), work(4, 0), pos(4, 0);
    std::vector<double> valOut(5);
    c.CalcVecI(0, work.data(), pos.data(), n, idx.data(), val.data(), nOut, idxOut.data(), valOut.data());
    ASSERT_EQ(2, nOut);
    // Removing position 1 moves the last entry, position 3, into slot 0. The change to 8.0 must
    // still reach it there, so the recorded slot has to follow the move.
    EXPECT_EQ(std::vector<int>({3, 2}), std::vector<int>(idxOut.begin(), idxOut.begin() + 2));
    EXPECT_EQ(8.0, valOut[0]);
    EXPECT_EQ(2, n);
    EXPECT_EQ(std::vector<int>({3, 2}), std::vector<int>(idx.begin(), idx.begin() + 2));
    EXPECT_EQ(8.0, val[0]);
    // Both changes concerned stored positions and were written in place, so nothing is pending and
    // the vector leaves the active list.
    EXPECT_EQ(0, c.GetPendingNum());
    EXPECT_TRUE(p.Active().empty());
}

TEST_F(CacheTest, BadVectorNumbersAreRefused) {
    MatrixCache c(tools_, MemStatMatrix);
    int n = 0, nOut = 0;
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] {
                  // No vector is followed yet, so number 0 is already out of range. The null
                  // arrays work only because the number is checked before they are read.
                  c.CalcVecI(0, nullptr, nullptr, n, nullptr, nullptr, nOut, nullptr, nullptr);
              }));
    c.SetSize(2);
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { c.Add(0, 2, 1.0, false, nullptr, nullptr); }));
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { c.Add(0, -1, 1.0, false, nullptr, nullptr); }));
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { c.EmptyCacheI(2, true); }));
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { c.EmptyCacheI(-1, true); }));
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { c.SetSize(-1); }));
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] {
                  c.CalcVecI(2, nullptr, nullptr, n, nullptr, nullptr, nOut, nullptr, nullptr);
              }));
    EXPECT_EQ(0, c.GetPendingNum());
    // The refused SetSize(-1) must leave the two followed vectors as they were.
    EXPECT_EQ(2, c.GetVecNum());
}

TEST_F(CacheTest, ListLinkErrorsAreInternalErrors) {
    MatrixCache c(tools_, MemStatMatrix);
    c.SetSize(2);
    testing::internal::CaptureStderr();
    // Vector 1 has no changes and is not on the active list, so there is nothing to unlink.
    int erase = test::ExcCodeOf([&] { c.EraseActiveI(1); });
    c.Add(0, 1, 1.0, false, nullptr, nullptr);
    // Add has already linked vector 1, and linking it twice would corrupt the list.
    int add = test::ExcCodeOf([&] { c.AddActiveI(1); });
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(TvoRetPosBug, erase);
    EXPECT_EQ(TvoRetPosBug, add);
    EXPECT_NE(std::string::npos, err.find("An internal error in Tarvo occurred."));
    EXPECT_EQ(1, c.GetPendingNum());
}

TEST_F(CacheTest, TooManyVectorsIsAnInternalError) {
    MatrixCache c(tools_, MemStatMatrix);
    // The lists grow to one and a half times the request: 1431655766 * 1.5 = 2147483649 is above
    // the int maximum of 2147483647. The refusal comes before any change, so the size stays 75.
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { c.SetMaxSize(1431655766); }));
    EXPECT_EQ(75, MatrixCachePeer(c).maxvecnum());
}

}  // namespace
}  // namespace tvo
