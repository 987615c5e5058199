/*
 * Tests sparse vectors, indexed and packed, and the integer set's shuffle, together with the marks
 * behind their lookups. An indexed vector stores position plus stamp for each entry in a mark
 * array borrowed from the memory manager's pool, so a mark below the stamp means absent, and
 * emptying mainly has to raise the stamp. The fixture sizes the pool before a vector is built;
 * tests then change a vector and compare items, marks and stamp. Because mark arrays outlive the
 * vectors that use them, some tests also look at what a destroyed vector leaves to the next one.
 */
#include "vector/sparsevector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "env/env.h"
#include "memmanager/memman.h"
#include "tools/tools.h"

namespace tvo {
namespace {

constexpr int kRows = 10;  // kind-0 vectors get 11 entries

class SparseVectorTest : public ::testing::Test {
protected:
    // The pool must have its sizes before the first vector asks for storage, so this happens in
    // the constructor and not in the tests.
    SparseVectorTest() : tools_(&env_) { tools_.GetMem()->SetSize(kRows, 4, kRows + 4); }

    // Reads the size the manager really grants, which is 11 for the 10 asked, so loops and maps
    // over all indices use this and not kRows.
    int Len() const { return static_cast<int>(tools_.GetMem()->GetSize(0)); }

    // Every vector and mark array went back: only then can all three kinds be rebuilt.
    void ExpectAllReturned() {
        // The new size is more than three times the present kind 2 size, so the old arrays cannot
        // serve and the pools have to be rebuilt.
        const unsigned long n = 3 * tools_.GetMem()->GetSize(2) + 7;
        EXPECT_NO_THROW(tools_.GetMem()->SetSize(n, n, 2 * n));
    }

    // Must stay declared before tools_, which is built from its address and has to be destroyed
    // first.
    Env env_;
    Tools tools_;
};

// The flag chooses the lookup: false keeps marks up to date, true leaves them alone and therefore
// accepts the same index twice.
typedef SparseVector<double, false> IndexedVector;
typedef SparseVector<double, true> PackedVector;

// The indexed invariants: positions found again, counting stamp, nothing else stamped.
template <class V>
::testing::AssertionResult Consistent(const V& v) {
    const int stamp = v.mark_->marker_;
    // The next mark to hand out is the stamp plus the size, so with stamp 5 and three entries the
    // marks are 5, 6 and 7 and the next is 8.
    if (v.nextmarker_ != stamp + v.size_)
        return ::testing::AssertionFailure()
               << "nextmarker " << v.nextmarker_ << " stamp " << stamp << " size " << v.size_;
    // Counts over the whole mark array, because a stale mark of a removed index would not show up
    // when only the listed entries are looked up.
    int stamped = 0;
    for (unsigned long i = 0; i < v.mark_->dim_; ++i)
        if (v.mark_->GetMarkIdx(static_cast<int>(i)) >= 0) ++stamped;
    if (stamped != v.size_)
        return ::testing::AssertionFailure() << stamped << " stamped for size " << v.size_;
    // This also rules out duplicates: an index has one mark, so it cannot answer with two
    // positions.
    for (int p = 0; p < v.size_; ++p)
        if (v.InVec(v.items_[p].idx) != p)
            return ::testing::AssertionFailure() << "entry " << p << " misplaced";
    return ::testing::AssertionSuccess();
}

std::vector<int> Indices(const IndexedVector& v) {
    std::vector<int> out;
    for (int p = 0; p < v.size_; ++p) out.push_back(v.items_[p].idx);
    return out;
}

// ChangeIdx and Add both insert an absent index, but on a present one the first overwrites and the
// second accumulates: index 7 goes from 2.0 to 3.0, index 3 from 1.5 to -4.0. All values are exact
// in binary, so plain equality is enough.
TEST_F(SparseVectorTest, LookupInsertAndAccumulate) {
    IndexedVector v(&tools_, Len(), 0);
    EXPECT_EQ(0.0, v.Get(3));
    EXPECT_FALSE(v.IsInVec(3));
    v.AddIdx(3, 1.5);
    v.ChangeIdx(7, 2.0);
    v.ChangeIdx(3, -4.0);
    v.Add(7, 1.0);
    v.Add(0, 0.5);
    v.AddPresent(0, 0.25);
    EXPECT_EQ(-4.0, v.Get(3));
    EXPECT_EQ(3.0, v.Get(7));
    EXPECT_EQ(0.75, v.Get(0));
    EXPECT_EQ(1, v.InVec(7));
    EXPECT_EQ(3, v.size_);
    EXPECT_TRUE(Consistent(v));
}

TEST_F(SparseVectorTest, AddEpsDropsStrictlySmallMagnitudes) {
    struct Case {
        double start;  // value present at index 2 (NaN: absent)
        double add;
        bool present;  // index 2 present afterwards
        double value;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {nan, 0.5, true, 0.5},     // magnitude equal to eps is kept
        {nan, -0.5, true, -0.5},   //
        {nan, 0.25, false, 0.0},   // smaller: nothing
        {1.0, -0.5, true, 0.5},    // sum equal to eps stays
        {1.0, -0.75, false, 0.0},  // sum below eps is removed
        {1.0, nan, true, nan},     // a NaN sum stays
    };
    for (const Case& c : cases) {
        IndexedVector v(&tools_, Len(), 0);
        if (!std::isnan(c.start)) v.AddIdx(2, c.start);
        // Two entries behind index 2 make its removal visible: 8 has to move from position 2 to
        // position 0, while 5 stays at position 1.
        v.AddIdx(5, 9.0);
        v.AddIdx(8, 7.0);
        v.AddEps(2, c.add, 0.5);
        ASSERT_EQ(c.present, v.IsInVec(2)) << c.start << " + " << c.add;
        if (c.present) {
            const double got = v.Get(2);
            // NaN is unequal even to itself, so the expected NaN needs its own test.
            EXPECT_TRUE(std::isnan(c.value) ? std::isnan(got) : got == c.value) << got;
        }
        if (!c.present && !std::isnan(c.start)) {
            EXPECT_EQ(8, v.items_[0].idx);  // the former last entry took the freed position
            EXPECT_EQ(0, v.InVec(8));
        }
        EXPECT_TRUE(Consistent(v));
    }
}

TEST_F(SparseVectorTest, RemovalMovesLastEntryIntoTheGap) {
    IndexedVector v(&tools_, Len(), 0);
    const int a = 4, b = 1, c = 9, d = 6;
    for (int i : {a, b, c, d}) v.AddIdx(i, i * 1.0);
    v.RemoveIdx(2);  // absent: nothing
    EXPECT_EQ(4, v.size_);
    std::vector<int> taken;
    // Removing the front each time turns 4 1 9 6 into 6 1 9, then 9 1, then 1, so the indices
    // leave in the order 4, 6, 9, 1.
    while (v.size_ > 0) {
        taken.push_back(v.items_[0].idx);
        v.RemovePos(0);
        // Removal has to overwrite the mark at once. The stamp does not move here, so the old mark
        // would still count as a position.
        EXPECT_EQ(-1, v.mark_->GetMarks()[taken.back()]);
        EXPECT_TRUE(Consistent(v));
    }
    EXPECT_EQ((std::vector<int>{a, d, c, b}), taken);
}

TEST_F(SparseVectorTest, ClearAndDestructionAdvanceStamp) {
    MarkArray* shared;
    int stamp;
    {
        IndexedVector v(&tools_, Len(), 0);
        // The pointer stays usable after the vector is gone, since the mark array belongs to the
        // pool.
        shared = v.mark_;
        stamp = shared->marker_;
        v.Clear();
        EXPECT_EQ(stamp, shared->marker_);  // empty: unchanged
        for (int i = 0; i < 3; ++i) v.AddIdx(i, 1.0);
        v.Clear();
        // Clearing advances the stamp by the size plus one, here 3 + 1, which puts the old marks,
        // at most stamp + 2, below it.
        EXPECT_EQ(stamp + 4, shared->marker_);
        EXPECT_EQ(0, v.size_);
        EXPECT_TRUE(Consistent(v));
        v.AddIdx(2, 5.0);
        v.AddIdx(7, 5.0);
        stamp = shared->marker_;
    }
    // The destructor clears in the same way: two entries plus one.
    EXPECT_EQ(stamp + 3, shared->marker_);
    {
        IndexedVector next(&tools_, Len(), 0);
        ASSERT_EQ(shared, next.mark_);  // the pool hands the same mark array out again
        EXPECT_EQ(0, next.size_);
        EXPECT_TRUE(Consistent(next));
    }
    ExpectAllReturned();
}

TEST_F(SparseVectorTest, CompressedVectorNeverTouchesMarks) {
    int stamp;
    std::vector<int> marks;
    {
        PackedVector v(&tools_, Len(), 0);
        stamp = v.mark_->marker_;
        // Copied before the first insertion, so that a single write to the marks would show in the
        // later comparison.
        marks.assign(v.mark_->GetMarks(), v.mark_->GetMarks() + Len());
        v.AddIdx(4, 1.0);
        v.AddIdx(2, 2.0);
        v.AddIdx(4, 3.0);
        v.AddIdx(6, 4.0);
        EXPECT_EQ(1.0, v.Get(4));  // first occurrence
        EXPECT_EQ(0.0, v.Get(5));
        // The entries are 4 2 4 6, and the last one fills the gap, giving 4 6 4.
        v.RemovePos(1);
        EXPECT_EQ(6, v.items_[1].idx);
        v.RemovePos(2);  // the last: nothing moves
        EXPECT_EQ(2, v.size_);
        // The counter still follows the size although no mark is written.
        EXPECT_EQ(stamp + 2, v.nextmarker_);
        EXPECT_EQ(std::vector<int>(v.mark_->GetMarks(), v.mark_->GetMarks() + Len()), marks);
    }
    IndexedVector after(&tools_, Len(), 0);
    // Two entries were left at destruction, yet the stamp has not moved, as a packed vector has no
    // marks to invalidate.
    EXPECT_EQ(stamp, after.mark_->marker_);
}

TEST_F(SparseVectorTest, SortPermuteReIndex) {
    IndexedVector v(&tools_, Len(), 0);
    v.AddIdx(1, -5.0);
    v.AddIdx(2, 3.0);
    v.AddIdx(3, 4.0);
    // True sorts by descending magnitude (5, 4, 3), false by descending signed value (4, 3, -5).
    // Both move entries, so the marks must be rewritten.
    v.Sort(true);
    EXPECT_EQ((std::vector<int>{1, 3, 2}), Indices(v));
    EXPECT_TRUE(Consistent(v));
    v.Sort(false);
    EXPECT_EQ((std::vector<int>{3, 2, 1}), Indices(v));
    EXPECT_TRUE(Consistent(v));

    v.Permute(nullptr);
    v.ReIndex(nullptr);
    EXPECT_EQ((std::vector<int>{3, 2, 1}), Indices(v));
    const int perm[] = {2, 0, 1};
    // Position p receives the entry formerly at perm[p]: from 3 2 1, position 0 takes old position
    // 2, which is index 1.
    v.Permute(perm);
    EXPECT_EQ((std::vector<int>{1, 3, 2}), Indices(v));
    EXPECT_EQ(-5.0, v.Get(1));
    EXPECT_TRUE(Consistent(v));

    std::vector<int> map(Len());
    // Reverses the index range, so 1 becomes 9, 2 becomes 8 and 3 becomes 7. The map is one to
    // one, as two entries on one index would share a mark.
    for (int i = 0; i < Len(); ++i) map[i] = Len() - 1 - i;
    v.ReIndex(map.data());
    EXPECT_EQ(-5.0, v.Get(Len() - 2));
    EXPECT_EQ(4.0, v.Get(Len() - 4));
    EXPECT_FALSE(v.IsInVec(1));
    EXPECT_TRUE(Consistent(v));
}

TEST_F(SparseVectorTest, CopyEpsKeepsOrderAndFilters) {
    IndexedVector src(&tools_, Len(), 0);
    IndexedVector dst(&tools_, Len(), 0);
    src.AddIdx(5, 0.0);
    src.AddIdx(1, 2.0);
    src.AddIdx(8, -0.1);
    src.AddIdx(3, -3.0);
    dst.AddIdx(9, 1.0);
    // The copy replaces the old contents. With a tolerance of 0 even the stored zero survives,
    // because its magnitude is not strictly below 0.
    dst.CopyEps(src, 0.0);
    EXPECT_EQ((std::vector<int>{5, 1, 8, 3}), Indices(dst));
    EXPECT_FALSE(dst.IsInVec(9));
    EXPECT_TRUE(Consistent(dst));
    dst.CopyEps(src, 0.5);
    EXPECT_EQ((std::vector<int>{1, 3}), Indices(dst));
    EXPECT_TRUE(Consistent(dst));
}

TEST_F(SparseVectorTest, StampResetForgetsEntries) {
    IndexedVector v(&tools_, Len(), 0);
    v.AddIdx(0, 1.0);
    v.AddIdx(4, 2.0);
    v.Clear();
    v.mark_->marker_ = 2147483610;  // the limit of an 11-mark array is 2147483611
    // Both counters move together while the vector is empty, otherwise the next insertion would
    // get a mark that does not match its position.
    v.nextmarker_ = v.mark_->marker_;
    v.AddIdx(2, 1.0);
    v.AddIdx(6, 1.0);
    // Two entries plus one would give 2147483613, two above the limit.
    v.Clear();  // the new stamp would pass the limit: marks reset, stamp 1
    EXPECT_EQ(1, v.mark_->marker_);
    EXPECT_TRUE(Consistent(v));
    v.AddIdx(6, 3.0);
    EXPECT_EQ(3.0, v.Get(6));
    EXPECT_FALSE(v.IsInVec(2));
    EXPECT_TRUE(Consistent(v));
}

TEST_F(SparseVectorTest, OtherElementTypes) {
    SparseVector<int, false> vi(&tools_, Len(), 1);
    vi.Add(2, -3);
    // The sum is -3 + 1 = -2, and a magnitude test is needed here, as a signed comparison alone
    // could not tell -2 from a large negative value.
    vi.AddEps(2, 1, 3);  // |-2| < 3: removed
    EXPECT_FALSE(vi.IsInVec(2));
    SparseVector<unsigned long, false> vu(&tools_, Len(), 2);
    vu.AddIdx(7, 5ul);
    vu.AddIdx(3, 9ul);
    vu.Sort(true);
    EXPECT_EQ(3, vu.items_[0].idx);
    SparseVector<long double, true> vl(&tools_, Len(), 0);
    vl.AddIdx(1, 2.5L);
    EXPECT_EQ(2.5L, vl.Get(1));
}

TEST_F(SparseVectorTest, NoDimensionMeansNoStorage) {
    // A dimension of zero or less takes nothing from the pool, and the destructors must cope with
    // the null pointers at the end of the test.
    IndexedVector v(&tools_, 0, 0);
    EXPECT_EQ(nullptr, v.items_);
    EXPECT_EQ(nullptr, v.mark_);
    IntVector iv(&tools_, -1, 0);
    EXPECT_EQ(nullptr, iv.items_);
}

TEST_F(SparseVectorTest, ShuffleFollowsContextGenerator) {
    // Lives outside the loop so that its sequence runs on across the sizes just as that of tools_
    // does.
    Tools twin(&env_);  // same default seed as tools_
    for (int n : {0, 1, 5, 11}) {
        IntVector v(&tools_, Len(), 0);
        std::vector<int> expected;
        for (int i = 0; i < n; ++i) {
            // Fills the set by hand, mark and item together. Doubling modulo 11 gives distinct
            // indices, for n = 11 the order 0 2 4 6 8 10 1 3 5 7 9.
            v.mark_->GetMarks()[2 * i % Len()] = v.nextmarker_++;
            v.items_[v.size_++] = 2 * i % Len();
            expected.push_back(2 * i % Len());
        }
        // The same swaps, from the back down to position 1, with one draw each; sizes 0 and 1 draw
        // nothing.
        for (int i = n - 1; i >= 1; --i) std::swap(expected[i], expected[twin.Uniform(i + 1)]);
        const int stamp = v.mark_->marker_;
        v.Shuffle();
        EXPECT_EQ(expected, std::vector<int>(v.items_, v.items_ + n)) << n;
        // Raising the stamp by n puts the old marks, stamp to stamp + n - 1, below it before the
        // new positions are written.
        EXPECT_EQ(stamp + n, v.mark_->marker_);
        for (int p = 0; p < n; ++p) EXPECT_EQ(p, v.mark_->GetMarkIdx(v.items_[p]));
        EXPECT_EQ(v.mark_->marker_ + n, v.nextmarker_);
    }
    // Both generators drew the same amount: the next draws agree.
    EXPECT_EQ(twin.Uniform(1000000), tools_.Uniform(1000000));
    ExpectAllReturned();
}

}  // namespace
}  // namespace tvo
