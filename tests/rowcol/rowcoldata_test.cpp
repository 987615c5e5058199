/*
 * Exercises how a row or column table stores its items: growing, deleting, copying, assigning,
 * swapping and negating costs, and the answer it keeps on nonzero costs. Most tests share a
 * fixture with an empty table, fill it through AddFive or Expand, change it, and then compare
 * whole items or the cost array. ExpectMirrored follows many of the changes to show that records
 * and arrays still agree. The peer reads validity flags, marks, stamp and capacity, which tell
 * whether a change left the derived state as expected. Refused calls are caught by CodeOf and
 * compared by code.
 */
#include "rowcol/rowcoldata.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "rowcol_testutil.h"

namespace tvo {
namespace {

class RowColDataTest : public ::testing::Test {
protected:
    RowColDataTest() : t_(ctx_.tools, MemStatRowColData) {}

    // Five continuous Lo items with c = lo = i and up = 10 + i.
    void AddFive() {
        // Each item's cost equals its starting index, so after a deletion the costs left name the
        // survivors: {0, 2, 4} means that items 1 and 3 went.
        const TvoBoundKey keys[] = {TvoBndLo, TvoBndLo, TvoBndLo, TvoBndLo, TvoBndLo};
        const double v[] = {0, 1, 2, 3, 4};
        const double u[] = {10, 11, 12, 13, 14};
        t_.Expand(5, nullptr, keys, v, v, u, nullptr);
    }

    // On an empty table GetObj() is null and n_ is 0. Null plus zero is valid in C++, so the
    // pointer pair gives an empty vector.
    std::vector<double> Obj() const { return {t_.GetObj(), t_.GetObj() + t_.n_}; }

    // Declared before t_ because the table is built from ctx_.tools. Members are destroyed in
    // reverse order, so the table also goes before its context.
    CapturedContext ctx_;
    RowColData t_;
};

TEST_F(RowColDataTest, EmptyTableGivesNullAccessors) {
    EXPECT_EQ(t_.n_, 0);
    EXPECT_EQ(t_.GetTypes(), nullptr);
    EXPECT_EQ(t_.GetKeys(), nullptr);
    EXPECT_EQ(t_.GetObj(), nullptr);
    EXPECT_EQ(t_.GetLos(), nullptr);
    EXPECT_EQ(t_.GetUps(), nullptr);
    EXPECT_EQ(t_.GetBranchWeights(), nullptr);
    EXPECT_EQ(t_.GetElems(), nullptr);
    EXPECT_EQ(t_.GetKeysRW(), nullptr);
}

TEST_F(RowColDataTest, DefaultExpandAndFlags) {
    // Both states are made valid first, otherwise the false flags below would prove nothing. Even
    // an Expand by zero items is expected to drop them.
    t_.SetUpKeyList();
    t_.SetUpStats();
    t_.Expand(0);
    EXPECT_FALSE(RowColDataPeer::KeyListsValid(t_));
    EXPECT_FALSE(RowColDataPeer::StatsValid(t_));
    t_.Expand(2);
    const Item def{TvoVarTypeCont, TvoBndLo, 0, 0, 0, 1.0};
    EXPECT_EQ(Items(t_), (std::vector<Item>{def, def}));
    ExpectMirrored(t_);

    t_.SetUpKeyList();
    t_.SetUpStats();
    // Asking for the writable pointer is enough to drop both flags, though nothing is written
    // through it. This is broader than SetObjI, which leaves the key lists valid.
    t_.GetObjRW();
    EXPECT_FALSE(RowColDataPeer::KeyListsValid(t_));
    EXPECT_FALSE(RowColDataPeer::StatsValid(t_));
}

TEST_F(RowColDataTest, ExpandFromArrays) {
    const TvoVarType types[] = {TvoVarTypeBin, TvoVarTypeInt, TvoVarTypeBin};
    const TvoBoundKey keys[] = {TvoBndFr, TvoBndRa, TvoBndUp};
    const double obj[] = {1, 2, 3};
    const double lo[] = {-5, -6, -7};
    const double up[] = {5, 6, 7};
    const double w[] = {4, 5, 6};
    t_.Expand(3, types, keys, obj, lo, up, w);
    // Binaries get bounds 0 and 1 whatever the inputs say, their key comes from keys.
    EXPECT_EQ(Items(t_), (std::vector<Item>{{TvoVarTypeBin, TvoBndFr, 1, 0, 1, 4},
                                            {TvoVarTypeInt, TvoBndRa, 2, -6, 6, 5},
                                            {TvoVarTypeBin, TvoBndUp, 3, 0, 1, 6}}));
    ExpectMirrored(t_);

    // Without types, obj and weights: continuous, c 0, weight 1, bounds from the inputs.
    t_.Expand(2, nullptr, keys, nullptr, lo, up, nullptr);
    // The first Expand filled positions 0 to 2, so these two items were appended at 3 and 4.
    EXPECT_EQ(Items(t_)[3], (Item{TvoVarTypeCont, TvoBndFr, 0, -5, 5, 1}));
    EXPECT_EQ(Items(t_)[4], (Item{TvoVarTypeCont, TvoBndRa, 0, -6, 6, 1}));
    ExpectMirrored(t_);

    // Only binaries may come without bounds.
    const TvoVarType bins[] = {TvoVarTypeBin};
    t_.Expand(1, bins, keys, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(t_.n_, 6);
    // The refused call must leave the table as it was: 3 + 2 + 1 = 6 items before and after.
    EXPECT_EQ(CodeOf([&] { t_.Expand(1, nullptr, keys, nullptr, nullptr, nullptr, nullptr); }), TvoRetPosBug);
    EXPECT_EQ(t_.n_, 6);
}

TEST_F(RowColDataTest, DeleteIdxKeepsOrderAndCountsRepeatsOnce) {
    AddFive();
    // Index 3 appears twice and the list is unsorted. Two distinct items go, 5 - 2 = 3 stay, and
    // the last of them is old item 4 with upper bound 14.
    const int idx[] = {3, 1, 3};
    t_.DeleteIdx(3, idx);
    EXPECT_EQ(Obj(), (std::vector<double>{0, 2, 4}));
    EXPECT_EQ(t_.GetUps()[2], 14);
    ExpectMirrored(t_);

    t_.SetUpKeyList();
    const std::size_t cap = RowColDataPeer::ObjCapacity(t_);
    const int stamp = RowColDataPeer::Stamp(t_);
    // An empty deletion still uses up a stamp, but it must not invalidate the key lists or trim
    // the storage. The null index pointer is allowed because the count is 0.
    t_.DeleteIdx(0, nullptr);
    EXPECT_EQ(t_.n_, 3);
    EXPECT_EQ(RowColDataPeer::Stamp(t_), stamp + 1);
    EXPECT_TRUE(RowColDataPeer::KeyListsValid(t_));
    EXPECT_EQ(RowColDataPeer::ObjCapacity(t_), cap);
}

TEST_F(RowColDataTest, DeleteIdxStampWrap) {
    AddFive();
    // One below the largest int. The next stamp would be 2147483647, but the numbering is expected
    // to restart at 1, well before an increment could overflow.
    RowColDataPeer::Stamp(t_) = 2147483646;
    const int idx[] = {0};
    t_.DeleteIdx(1, idx);
    EXPECT_EQ(RowColDataPeer::Stamp(t_), 1);
    EXPECT_EQ(Obj(), (std::vector<double>{1, 2, 3, 4}));
    // A second deletion after the restart shows that marking still works with small stamps: from
    // costs {1, 2, 3, 4}, positions 3 and 0 go and {2, 3} stay.
    const int next[] = {3, 0};
    t_.DeleteIdx(2, next);
    EXPECT_EQ(RowColDataPeer::Stamp(t_), 2);
    EXPECT_EQ(Obj(), (std::vector<double>{2, 3}));
    ExpectMirrored(t_);
}

TEST_F(RowColDataTest, DeleteRanges) {
    struct Case {
        int from, to;
        std::vector<double> left;
    };
    // The range is half open: (1, 3) removes items 1 and 2 and keeps 3. Equal ends, and a start
    // beyond the end as in (3, 1), remove nothing and are no error.
    const std::vector<Case> cases = {{2, 2, {0, 1, 2, 3, 4}},
                                     {3, 1, {0, 1, 2, 3, 4}},
                                     {1, 3, {0, 3, 4}},
                                     {0, 5, {}},
                                     {4, 5, {0, 1, 2, 3}}};
    for (const Case& c : cases) {
        t_.Clear(true);
        AddFive();
        t_.DeleteFromTo(c.from, c.to);
        EXPECT_EQ(Obj(), c.left) << c.from << "," << c.to;
        // The marks array must shrink with the items, one mark for each item left.
        EXPECT_EQ(RowColDataPeer::Marks(t_).size(), c.left.size());
        ExpectMirrored(t_);
    }
    t_.Clear(true);
    AddFive();
    // Delete takes a count from the end, not an index: items 3 and 4 go.
    t_.Delete(2);
    EXPECT_EQ(Obj(), (std::vector<double>{0, 1, 2}));
    // With three items left, a count of 4, index 3 and a range ending at 4 each reach one past the
    // table. All three are refused and n_ stays 3.
    EXPECT_EQ(CodeOf([&] { t_.Delete(4); }), TvoRetPosBug);
    const int outside[] = {3};
    EXPECT_EQ(CodeOf([&] { t_.DeleteIdx(1, outside); }), TvoRetPosBug);
    EXPECT_EQ(CodeOf([&] { t_.DeleteFromTo(1, 4); }), TvoRetPosBug);
    EXPECT_EQ(t_.n_, 3);
}

TEST_F(RowColDataTest, DeletionsTrimCapacity) {
    t_.Expand(100);
    t_.Delete(90);
    // trunc(1.05 * 10) = 10
    EXPECT_EQ(RowColDataPeer::ObjCapacity(t_), 10u);
    // The keeping form leaves the storage for the next refill; the items left are the same.
    t_.Expand(90);
    // A value other than the default shows that item 3 survives the deletion below.
    t_.SetObjI(3, 7.0);
    t_.DeleteKeepingStorage(90);
    EXPECT_EQ(t_.n_, 10);
    // The table held 10 + 90 = 100 items before the deletion, so a capacity of at least 100 means
    // that nothing was trimmed.
    EXPECT_GE(RowColDataPeer::ObjCapacity(t_), 100u);
    EXPECT_EQ(t_.GetObj()[3], 7.0);
    ExpectMirrored(t_);
    t_.Expand(2);
    EXPECT_EQ(t_.GetObj()[11], 0.0);  // a new item is a default item again
}

TEST_F(RowColDataTest, CopiesAndAssignment) {
    AddFive();
    // This deletion moves the source's stamp away from 0, so the zero stamp expected in the copy
    // shows a reset and not a copied value.
    const int idx[] = {4};
    t_.DeleteIdx(1, idx);
    t_.SetUpKeyList();
    RowColData copy(t_);
    EXPECT_EQ(Items(copy), Items(t_));
    ExpectMirrored(copy);
    EXPECT_EQ(RowColDataPeer::Marks(copy), (std::vector<int>(4, 0)));
    EXPECT_EQ(RowColDataPeer::Stamp(copy), 0);
    // The copy constructor carries the valid flag over. Assignment below differs: the key list
    // entries arrive, yet the target's flag is expected to stay false.
    EXPECT_TRUE(RowColDataPeer::KeyListsValid(copy));

    RowColData target(ctx_.tools, MemStatRowColData);
    target.Expand(7);
    target = t_;
    EXPECT_EQ(Items(target), Items(t_));
    EXPECT_FALSE(RowColDataPeer::KeyListsValid(target));
    EXPECT_EQ(RowColDataPeer::KeyList(target), RowColDataPeer::KeyList(t_));
    EXPECT_EQ(RowColDataPeer::Stamp(target), 0);
    // Self-assignment must not clear the arrays it is about to read from.
    target = target;
    EXPECT_EQ(Items(target), Items(t_));
}

// The target's own length decides how its arrays are refilled (in place, grown, shrunk); every
// case gives the source's items, records and key list, cleared marks and an unmarked stamp.
TEST_F(RowColDataTest, AssignmentOverTargetsOfEveryLength) {
    AddFive();
    t_.SetUpKeyList();
    // Against a source of five items, 0 and 3 make the target grow, 5 fits exactly and 8 makes it
    // shrink.
    for (const int length : {0, 3, 5, 8}) {
        SCOPED_TRACE(length);
        RowColData target(ctx_.tools, MemStatRowColData);
        // One item more than wanted, because the deletion below takes one away and brings the
        // target to exactly the given length.
        target.Expand(length + 1);
        // These lower bounds are all negative while the source's run from 0 to 4, so an entry left
        // over from the target would show in the comparison.
        for (int i = 0; i <= length; ++i) target.SetLoI(i, -1.0 - i);
        const int first[] = {0};
        target.DeleteIdx(1, first);  // leaves marks and a stamp behind
        target = t_;
        EXPECT_EQ(Items(target), Items(t_));
        ExpectMirrored(target);
        EXPECT_EQ(RowColDataPeer::KeyList(target), RowColDataPeer::KeyList(t_));
        EXPECT_EQ(RowColDataPeer::Marks(target), (std::vector<int>(5, 0)));
        EXPECT_EQ(RowColDataPeer::Stamp(target), 0);
        EXPECT_EQ(target.n_, 5);
    }
}

TEST_F(RowColDataTest, NegateObjGivesPositiveZero) {
    const TvoBoundKey keys[] = {TvoBndLo, TvoBndLo, TvoBndLo};
    // Plain negation would turn the second entry, 0.0, into -0.0. Since -0.0 == 0.0 holds,
    // EXPECT_EQ cannot tell them apart and the test has to look at the sign bit.
    const double obj[] = {-0.0, 0.0, 2.5};
    const double b[] = {0, 0, 0};
    t_.Expand(3, nullptr, keys, obj, b, b, nullptr);
    t_.SetUpKeyList();
    t_.SetUpStats();
    t_.NegateObj();
    EXPECT_FALSE(std::signbit(t_.GetObj()[0]));
    EXPECT_FALSE(std::signbit(t_.GetObj()[1]));
    EXPECT_FALSE(std::signbit(t_.GetElems()[0].c));
    EXPECT_EQ(t_.GetObj()[2], -2.5);
    ExpectMirrored(t_);
    // Key lists group items by bound key and type, which a change of cost sign does not touch.
    EXPECT_TRUE(RowColDataPeer::KeyListsValid(t_));
    EXPECT_FALSE(RowColDataPeer::StatsValid(t_));
}

// The nonzero-cost answer is kept between calls: every kind of change to the costs must renew it,
// and changes to bounds must not hide a cost.
TEST_F(RowColDataTest, NonzeroObjFollowsEveryCostChange) {
    struct Case {
        const char* what;
        std::function<void(RowColData&)> change;
        bool expected;
    };
    const TvoBoundKey keys[] = {TvoBndLo, TvoBndLo};
    // The -0.0 entry must count as zero. The same array serves as costs and as bounds.
    const double zero[] = {0.0, -0.0};
    const double cost[] = {0.0, 3.0};
    // The expected flag is the answer after the change. Expanding at zero cost and clearing keep
    // it false, yet both still have to give a new generation.
    const std::vector<Case> cases = {
        {"SetObjI", [](RowColData& t) { t.SetObjI(4, 1.0); }, true},
        {"GetObjRW", [](RowColData& t) { t.GetObjRW()[0] = -2.0; }, true},
        {"Expand with cost", [&](RowColData& t) { t.Expand(2, nullptr, keys, cost, zero, zero, nullptr); },
         true},
        {"Expand at zero", [&](RowColData& t) { t.Expand(2, nullptr, keys, zero, zero, zero, nullptr); },
         false},
        {"bounds only", [](RowColData& t) { t.SetUpI(0, 5.0); }, false},
        {"Clear", [](RowColData& t) { t.Clear(false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RowColData t(ctx_.tools, MemStatRowColData);
        t.Expand(5);
        // Asked before the change on purpose: the table now holds an answer that would be out of
        // date if the change failed to renew it.
        EXPECT_FALSE(t.HasNonzeroObj());
        const unsigned long long generation = t.GetObjGeneration();
        c.change(t);
        EXPECT_EQ(t.HasNonzeroObj(), c.expected);
        // Only a write that may touch a cost gives a new number.
        EXPECT_EQ(t.GetObjGeneration() != generation, std::string(c.what) != "bounds only");
    }

    // A table with a cost loses it by deletion, and copies and swaps carry the answer along.
    AddFive();
    // AddFive gives costs 0 to 4. Zeroing positions 2, 3 and 4 leaves item 1, with cost 1, as the
    // only nonzero one, and deleting it must flip the answer.
    t_.SetObjI(0, 0.0);
    t_.SetObjI(2, 0.0);
    t_.SetObjI(3, 0.0);
    t_.SetObjI(4, 0.0);
    EXPECT_TRUE(t_.HasNonzeroObj());
    RowColData copy(t_);
    RowColData assigned(ctx_.tools, MemStatRowColData);
    assigned = t_;
    const int idx[] = {1};
    t_.DeleteIdx(1, idx);
    EXPECT_FALSE(t_.HasNonzeroObj());
    EXPECT_TRUE(copy.HasNonzeroObj());
    EXPECT_TRUE(assigned.HasNonzeroObj());
    // Now t_ has the five items with the one cost, and copy the four without.
    t_.Swap(copy);
    EXPECT_TRUE(t_.HasNonzeroObj());
    EXPECT_FALSE(copy.HasNonzeroObj());
    // Only item 0 is left and its cost is 0, so this form of deletion must renew the answer too.
    t_.DeleteKeepingStorage(4);
    EXPECT_FALSE(t_.HasNonzeroObj());
}

TEST(RowColDataSwapTest, EachSideKeepsItsOwnAllocator) {
    CapturedContext a;
    CapturedContext b;
    // Taken before any table exists, so the final comparison shows that each allocator got back
    // all that the tables took.
    const long long aBase = a.Bytes(MemStatRowColData);
    const long long bBase = b.Bytes(MemStatRowColData);
    {
        // The inner scope destroys both tables before the byte counts are compared.
        RowColData small(a.tools, MemStatRowColData);
        RowColData big(b.tools, MemStatRowColData);
        small.Expand(2);
        AddItems(big,
                 {TvoBndFx, TvoBndRa, TvoBndUp, TvoBndFr, TvoBndLo, TvoBndLo, TvoBndLo, TvoBndLo, TvoBndLo,
                  TvoBndLo, TvoBndLo, TvoBndLo, TvoBndLo, TvoBndLo, TvoBndLo, TvoBndLo, TvoBndLo, TvoBndLo},
                 {});
        // Only big has its key lists built, so the flags below show that validity travels with the
        // contents while the tools stay with each side.
        big.SetUpKeyList();
        const std::vector<Item> bigItems = Items(big);
        const std::vector<Item> smallItems = Items(small);
        const long long aSmall = a.Bytes(MemStatRowColData);

        small.Swap(big);
        EXPECT_EQ(Items(small), bigItems);
        EXPECT_EQ(Items(big), smallItems);
        ExpectMirrored(small);
        ExpectMirrored(big);
        EXPECT_TRUE(RowColDataPeer::KeyListsValid(small));
        EXPECT_FALSE(RowColDataPeer::KeyListsValid(big));
        EXPECT_EQ(&small.GetTools(), &a.tools);
        EXPECT_EQ(&big.GetTools(), &b.tools);
        // The 18 items now live in a's storage.
        EXPECT_GT(a.Bytes(MemStatRowColData), aSmall);
        // Swapping a table with itself must leave its contents alone.
        small.Swap(small);
        EXPECT_EQ(Items(small), bigItems);
    }
    EXPECT_EQ(a.Bytes(MemStatRowColData), aBase);
    EXPECT_EQ(b.Bytes(MemStatRowColData), bBase);
}

}  // namespace
}  // namespace tvo
