/*
 * Checks two ways of merging bound changes into a list, plus the integral scale taken over an
 * index list. TvoMergeAndTight joins two explicit lists, while TvoMergeAndTightIdx takes its
 * second side from sparse change vectors laid over full bound tables. Both tighten entries that
 * match and append the others behind the existing ones. The scale test uses the same sparse vector
 * type to choose entries of a dense array.
 */
#include "tools/helpersparse.h"

#include <gtest/gtest.h>

#include <vector>

#include "env/env.h"
#include "memmanager/memman.h"
#include "tools/exc.h"
#include "tools/helpernum.h"
#include "tools/tools.h"

namespace tvo {
namespace {

constexpr double kTol = 1e-6;

// A bound-change list with room to grow.
struct BoundList {
    std::vector<int> idx;
    std::vector<char> types, keys;
    std::vector<double> lo, up;
    int n = 0;

    // The arrays hold 16 entries and never grow. The merges append through raw pointers, so own
    // entries plus appended ones must stay within 16.
    BoundList() : idx(16), types(16), keys(16), lo(16), up(16) {}
    void Add(int i, char type, char key, double l, double u) {
        idx[n] = i;
        types[n] = type;
        keys[n] = key;
        lo[n] = l;
        up[n] = u;
        ++n;
    }
};

class HelperSparse : public ::testing::Test {
protected:
    HelperSparse() : tools_(&env_) { tools_.GetMem()->SetSize(20, 20, 40); }

    bool Merge(BoundList& a, const BoundList& b) {
        // The work vector covers indices 0 to 19, so item numbers in both lists must stay below
        // 20.
        SparseVector<int, false> work(&tools_, 20, 0);
        return TvoMergeAndTight(a.n, a.idx.data(), a.types.data(), a.keys.data(), a.lo.data(), a.up.data(),
                                kTol, b.n, b.idx.data(), b.types.data(), b.keys.data(), b.lo.data(),
                                b.up.data(), work);
    }

    // Must be declared before tools_, which is constructed with its address.
    Env env_;
    Tools tools_;
};

TEST_F(HelperSparse, MergeKeepsTheTighterBounds) {
    BoundList a, b;
    // Integer bounds are rounded inward when merged: 0.2 goes up to 1 and 3.7 down to 3.
    a.Add(1, TvoVarTypeInt, TvoBndRa, 0.2, 3.7);
    // Both bounds lie within kTol of 3, so rounding inward gives 3 and 3 instead of an empty
    // range, and the key turns into TvoBndFx.
    a.Add(2, TvoVarTypeInt, TvoBndRa, 2.9999995, 3.0000004);
    a.Add(3, TvoVarTypeCont, TvoBndUp, 0, 5);
    a.Add(4, TvoVarTypeCont, TvoBndRa, 0, 10);
    b.Add(9, TvoVarTypeCont, TvoBndFx, 7, 7);  // only in the second list
    // The larger lower bound and the smaller upper bound win: max(0, 1) = 1 and min(10, 12) = 10.
    b.Add(4, TvoVarTypeCont, TvoBndRa, 1, 12);
    // An upper bound in one list and a lower bound in the other make the range [2, 5]. The zeros
    // in the unused fields must not take part, or the upper bound would drop to 0.
    b.Add(3, TvoVarTypeCont, TvoBndLo, 2, 0);
    b.Add(2, TvoVarTypeInt, TvoBndRa, -5, 5);
    b.Add(1, TvoVarTypeInt, TvoBndRa, -5, 5);
    EXPECT_FALSE(Merge(a, b));
    ASSERT_EQ(a.n, 5);
    EXPECT_EQ(a.keys[0], TvoBndRa);
    EXPECT_EQ(a.lo[0], 1);
    EXPECT_EQ(a.up[0], 3);
    EXPECT_EQ(a.keys[1], TvoBndFx);
    EXPECT_EQ(a.lo[1], 3);
    EXPECT_EQ(a.up[1], 3);
    EXPECT_EQ(a.keys[2], TvoBndRa);
    EXPECT_EQ(a.lo[2], 2);
    EXPECT_EQ(a.up[2], 5);
    EXPECT_EQ(a.keys[3], TvoBndRa);
    EXPECT_EQ(a.lo[3], 1);
    EXPECT_EQ(a.up[3], 10);
    EXPECT_EQ(a.idx[4], 9);
    EXPECT_EQ(a.keys[4], TvoBndFx);
    EXPECT_EQ(a.lo[4], 7);
}

TEST_F(HelperSparse, MergeWithEmptyLists) {
    BoundList a, none;
    a.Add(1, TvoVarTypeInt, TvoBndRa, 0.2, 3.7);
    Merge(a, none);
    ASSERT_EQ(a.n, 1);
    EXPECT_EQ(a.lo[0], 0.2);  // no match, no rounding
    BoundList empty, b;
    b.Add(5, TvoVarTypeBin, TvoBndUp, 0, 1);
    b.Add(6, TvoVarTypeCont, TvoBndLo, -1, 0);
    // With nothing to match, the entries are appended in the order of the second list.
    Merge(empty, b);
    ASSERT_EQ(empty.n, 2);
    EXPECT_EQ(empty.idx[1], 6);
    EXPECT_EQ(empty.keys[1], TvoBndLo);
}

// Sets up 20 continuous items with range [1, 10] and a map that reverses the numbering, so a
// mix-up of local indices and item numbers shows up in the results.
class MergeIdx : public HelperSparse {
protected:
    MergeIdx()
        : keyChanges_(&tools_, 20, 0),
          loChanges_(&tools_, 20, 0),
          upChanges_(&tools_, 20, 0),
          work_(&tools_, 20, 0) {
        for (int t = 0; t < 20; ++t) {
            allTypes_[t] = TvoVarTypeCont;
            allKeys_[t] = TvoBndRa;
            allLo_[t] = 1;
            allUp_[t] = 10;
            indexMap_[t] = 19 - t;  // local index j is item 19 - j
        }
    }

    void Run(BoundList& list) {
        TvoMergeAndTightIdx(allTypes_, allKeys_, allLo_, allUp_, indexMap_, list.n, list.idx.data(),
                            list.types.data(), list.keys.data(), list.lo.data(), list.up.data(), keyChanges_,
                            loChanges_, upChanges_, work_, kTol);
    }

    char allTypes_[20], allKeys_[20];
    double allLo_[20], allUp_[20];
    int indexMap_[20];
    SparseVector<char, false> keyChanges_;
    SparseVector<double, false> loChanges_, upChanges_;
    SparseVector<int, false> work_;
};

TEST_F(MergeIdx, AppendsChangesOfItemsNotInTheList) {
    BoundList list;
    keyChanges_.AddIdx(0, TvoBndLo);  // item 19
    // The change brings just a lower bound. The upper bound 10 comes from the full tables, which
    // makes the key a range.
    loChanges_.AddIdx(0, 4);
    keyChanges_.AddIdx(1, TvoBndLo);  // item 18
    // The new lower bound is 5e-7 below the upper bound 10. That is within kTol, so the item
    // becomes fixed and takes 10 for both sides.
    loChanges_.AddIdx(1, 10 - 5e-7);
    Run(list);
    ASSERT_EQ(list.n, 2);
    EXPECT_EQ(list.idx[0], 19);
    EXPECT_EQ(list.keys[0], TvoBndRa);
    EXPECT_EQ(list.lo[0], 4);
    EXPECT_EQ(list.up[0], 10);
    EXPECT_EQ(list.idx[1], 18);
    EXPECT_EQ(list.keys[1], TvoBndFx);
    EXPECT_EQ(list.lo[1], 10);
    EXPECT_EQ(list.up[1], 10);
}

TEST_F(MergeIdx, MissingValueMergesZeroInTheListAndIsAnInternalErrorOutside) {
    BoundList list;
    list.Add(19, TvoVarTypeCont, TvoBndUp, 0, 5);
    keyChanges_.AddIdx(0, TvoBndLo);  // item 19, no value in loChanges
    Run(list);
    ASSERT_EQ(list.n, 1);
    EXPECT_EQ(list.keys[0], TvoBndRa);
    // The absent value is read as 0, so the upper bound 5 from the list becomes the range [0, 5].
    EXPECT_EQ(list.lo[0], 0);

    BoundList other;
    testing::internal::CaptureStderr();
    try {
        // keyChanges_ still holds the change from the first run, but item 19 is not in this list,
        // so the missing value raises the exception.
        Run(other);
        FAIL() << "no exception";
    } catch (const Exc& e) {
        EXPECT_EQ(e.code_, TvoRetPosBug);
    }
    testing::internal::GetCapturedStderr();
}

TEST_F(MergeIdx, NoChangesLeavesTheListAlone) {
    BoundList list;
    list.Add(3, TvoVarTypeInt, TvoBndRa, 0.5, 2.5);
    Run(list);
    EXPECT_EQ(list.n, 1);
    // Without changes even an integer entry keeps its fractional bound, as rounding belongs to the
    // merge of a match.
    EXPECT_EQ(list.lo[0], 0.5);
}

TEST_F(HelperSparse, FindIntegralScaleOverAnIndexList) {
    IntVector idx(&tools_, 20, 0);
    double dense[20] = {};
    dense[3] = 1.0 / 3;
    dense[7] = 0.5;
    dense[9] = 0.0;
    // The order of the list is free and the zero at 9 is passed over: 1/3 needs 3 and 0.5 needs 2,
    // together 6.
    for (int i : {3, 9, 7}) {
        idx.items_[idx.size_++] = i;
    }
    EXPECT_NEAR(
        FindIntegralScale(idx, dense, MultiplierCandidateCount, MultiplierCandidates, true, 1e8, 1e-8), 6,
        1e-12);
    // Shortening the list leaves index 3 alone, so the 0.5 no longer counts and the scale falls to
    // 3.
    idx.size_ = 1;
    EXPECT_NEAR(
        FindIntegralScale(idx, dense, MultiplierCandidateCount, MultiplierCandidates, true, 1e8, 1e-8), 3,
        1e-12);
    idx.size_ = 0;
}

}  // namespace
}  // namespace tvo
