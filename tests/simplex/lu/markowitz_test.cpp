/*
 * Checks how a Markowitz object files the rows and columns of a 4 by 4 problem by entry count, and
 * what set-up, release, re-initialization and clearing each leave behind. The fixture marks one
 * row and one column as pivoted, and its helpers load the counts and compare the filed state. Init
 * has to come before the counts are written, because it zeroes them, and SetUp then reads them.
 * The cases run for double and long double.
 */
#include "simplex/lu/markowitz.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "memmanager/memman.h"
#include "simplex/lu/perm.h"
#include "tools/tools.h"

namespace tvo {
namespace {

// Indices come out in list order, so comparing with a vector checks the order within a list as
// well as its members.
std::vector<int> Members(const MarkoList& list) {
    std::vector<int> v;
    for (const MarkoListElem& e : list) v.push_back(e.index_);
    return v;
}

template <class R>
class MarkowitzTest : public ::testing::Test {
protected:
    MarkowitzTest() : tools(nullptr), rowperm(&tools), colperm(&tools) {
        // The pools are sized before the Markowitz object is made, because its constructor already
        // takes heap storage from them.
        tools.GetMem()->SetSize(m, m, 2 * m);
        marko.reset(new Markowitz<R>(&tools));
        rowperm.SetDim(m);
        colperm.SetDim(m);
        // In invperm_, -1 stands for not yet pivoted and 0 or more for the pivot step.
        for (int i = 0; i < m; ++i) rowperm.invperm_[i] = colperm.invperm_[i] = -1;
        rowperm.invperm_[3] = 0;  // row 3 and column 1 are pivoted
        colperm.invperm_[1] = 0;
    }

    void Fill() {
        Markowitz<R>& mk = *marko;
        mk.Init(m);
        // Column 1 is pivoted, so its count of 9 must not be used for filing: the last list is
        // number 4.
        const int counts[m] = {4, 9, 1, 2};
        for (int j = 0; j < m; ++j) mk.colcount_[j] = counts[j];
        mk.mark_[1] = 1;
    }

    void ExpectFiled() {
        Markowitz<R>& mk = *marko;
        EXPECT_EQ(Members(mk.rowlist_[0]), std::vector<int>{0});
        EXPECT_EQ(Members(mk.rowlist_[1]), std::vector<int>{1});
        EXPECT_EQ(Members(mk.rowlist_[2]), std::vector<int>{2});
        EXPECT_TRUE(mk.rowlist_[3].empty());
        EXPECT_FALSE(mk.rowelem_[3].is_linked());
        EXPECT_EQ(Members(mk.collist_[4]), std::vector<int>{0});  // a count of m takes the last list
        EXPECT_EQ(Members(mk.collist_[1]), std::vector<int>{2});
        EXPECT_EQ(Members(mk.collist_[2]), std::vector<int>{3});
        EXPECT_FALSE(mk.colelem_[1].is_linked());
        // The heaps are keyed by index and take only counts of 2 or more: row 2 with 2 entries,
        // columns 0 and 3 with 4 and 2. Row 1 and column 2, with one entry each, are in lists
        // only.
        EXPECT_EQ(mk.rowheap_.Size(), 1);
        EXPECT_TRUE(mk.rowheap_.Contains(2));
        EXPECT_EQ(mk.colheap_.Size(), 2);
        EXPECT_TRUE(mk.colheap_.Contains(0));
        EXPECT_TRUE(mk.colheap_.Contains(3));
        EXPECT_EQ(mk.meritheap_.Size(), 0);
        for (int i : {0, 1, 2}) EXPECT_EQ(mk.rowmax_[i], R(-1));
        EXPECT_EQ(mk.mark_[0], 0);
        EXPECT_EQ(mk.mark_[1], 1);  // a pivoted column keeps its mark
    }

    static constexpr int m = 4;
    // Declared first so that it is destroyed last, after the members built on it.
    Tools tools;
    Perm rowperm;
    Perm colperm;
    std::unique_ptr<Markowitz<R>> marko;
};

typedef ::testing::Types<double, long double> Reals;
TYPED_TEST_SUITE(MarkowitzTest, Reals);

TYPED_TEST(MarkowitzTest, SetUpFilesUnpivotedRowsAndColumnsByCount) {
    this->Fill();
    // Row 3 has length 3 but is pivoted, so list 3 must stay empty.
    const int rowlen[4] = {0, 1, 2, 3};
    this->marko->SetUp(this->colperm, this->rowperm, rowlen);
    this->ExpectFiled();
    // A second set-up starts from scratch and gives the same state.
    this->marko->SetUp(this->colperm, this->rowperm, rowlen);
    this->ExpectFiled();
}

TYPED_TEST(MarkowitzTest, SetUpEmptiesTheListsTheKernelFiledUnder) {
    Markowitz<TypeParam>& mk = *this->marko;
    this->Fill();
    // Every count at most 1 at the set-up; the kernel then files a row and a column higher up.
    for (int j = 0; j < 4; ++j) mk.colcount_[j] = 1;
    const int rowlen[4] = {0, 1, 1, 0};
    mk.SetUp(this->colperm, this->rowperm, rowlen);
    // Lists 4 and 3 lie above every count passed to SetUp, so emptying only the lists up to the
    // largest current count would leave row 2 and column 3 linked there.
    mk.UnfileRow(2);
    mk.FileRow(2, 4);
    mk.UnfileCol(3);
    mk.FileCol(3, 3);
    mk.SetUp(this->colperm, this->rowperm, rowlen);
    EXPECT_TRUE(mk.rowlist_[4].empty());
    EXPECT_TRUE(mk.collist_[3].empty());
    EXPECT_EQ(Members(mk.rowlist_[0]), std::vector<int>{0});
    EXPECT_EQ(Members(mk.rowlist_[1]), (std::vector<int>{1, 2}));
    EXPECT_EQ(Members(mk.collist_[1]), (std::vector<int>{0, 2, 3}));
}

TYPED_TEST(MarkowitzTest, TrashReleasesHeapsAndKeepsTheRest) {
    Markowitz<TypeParam>& mk = *this->marko;
    MemManager& mem = *this->tools.GetMem();
    EXPECT_TRUE(mem.PoolsInUse(0, false));  // a new object holds pooled heap storage
    this->Fill();
    const int rowlen[4] = {0, 1, 2, 3};
    mk.SetUp(this->colperm, this->rowperm, rowlen);
    mk.numpiv_ = 2;
    mk.Trash();
    EXPECT_FALSE(mem.PoolsInUse(0, false));
    EXPECT_EQ(mk.rowheap_.Size(), 0);
    EXPECT_EQ(Members(mk.rowlist_[2]), std::vector<int>{2});
    EXPECT_EQ(mk.colcount_[3], 2);

    // Init at the same dimension zeroes counts and marks and leaves the rest.
    mk.Init(4);
    // Neither Init at an unchanged dimension nor Clear resets numpiv_, so a caller cannot rely on
    // them for a zero pivot count.
    EXPECT_EQ(mk.numpiv_, 2);
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(mk.colcount_[j], 0);
        EXPECT_EQ(mk.mark_[j], 0);
    }
    EXPECT_EQ(Members(mk.rowlist_[2]), std::vector<int>{2});
    EXPECT_FALSE(mem.PoolsInUse(0, false));

    mk.Clear();
    EXPECT_EQ(mk.dim_, 0);
    EXPECT_EQ(mk.colcount_, nullptr);
    EXPECT_EQ(mk.numpiv_, 2);
    // The permutations are cleared as well before the allocation count for the LU factor is
    // expected to be zero.
    this->rowperm.Clear();
    this->colperm.Clear();
    EXPECT_EQ(this->tools.GetMem()->GetMemAlloc().GetStats().GetCurAllocs(MemStatLuFactor), 0);
}

TYPED_TEST(MarkowitzTest, DimensionZero) {
    Markowitz<TypeParam>& mk = *this->marko;
    mk.Init(0);
    Perm empty(&this->tools);
    // With no rows to visit, the null length array is never read.
    mk.SetUp(empty, empty, nullptr);
    EXPECT_TRUE(this->tools.GetMem()->PoolsInUse(0, false));  // fresh heap storage
    mk.Trash();
    EXPECT_FALSE(this->tools.GetMem()->PoolsInUse(0, false));
    mk.Clear();
    EXPECT_EQ(mk.dim_, 0);
}

}  // namespace
}  // namespace tvo
