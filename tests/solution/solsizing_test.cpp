// Solution record: appending, pre-sizing and deleting constraints and variables.
//
// The full clear of the marks happens once in about 2^31 index-list deletions; the wrap is tested
// by setting the stamp directly rather than by that many calls.
#include <gtest/gtest.h>

#include <vector>

#include "solution/sol.h"
#include "solution/soltestpeer.h"
#include "tools/tools.h"

namespace tvo {
namespace {

// Runs the sizing tests in both precisions. Most of them fill a solution with distinct values,
// resize it, and compare what is left with copies taken beforehand; SolTestPeer gives access to
// the vectors and flags that the public calls do not expose.
template <class R>
class SolSizingTest : public ::testing::Test {
protected:
    // The solutions are locals of the test bodies and are gone by now, so their blocks must all
    // have been returned to tools_.
    void TearDown() override { EXPECT_EQ(SolBlocks(tools_), 0); }

    // Distinct values let a test tell which entry moved where after a deletion; equal values would
    // hide a wrong shift.
    Sol<R> Filled(int m, int n, R start = 1) {
        Sol<R> s(&tools_);
        s.ExpandCons(m);
        s.ExpandVars(n);
        FillDistinct(s, start);
        return s;
    }

    // Sets the basis head and the defined flag; keys and values stay.
    static void SetHead(Sol<R>& s, const std::vector<int>& head, bool defined) {
        // An entry below the number of constraints m names a constraint, and m + j names variable
        // j. The list replaces the whole head, so it needs m entries for the lengths to stay
        // consistent.
        SolTestPeer::BasisHead(s).assign(head.begin(), head.end());
        SolTestPeer::Defined(s) = defined;
    }

    // Every vector holds exactly its count of entries.
    static void ExpectLengths(Sol<R>& s) {
        const std::size_t m = s.GetNumCons();
        const std::size_t n = s.GetNumVars();
        for (std::size_t len :
             {SolTestPeer::Ks(s).size(), SolTestPeer::BasisHead(s).size(), SolTestPeer::Xb(s).size(),
              SolTestPeer::Xs(s).size(), SolTestPeer::DualCons(s).size(), SolTestPeer::Y(s).size()})
            EXPECT_EQ(len, m);
        for (std::size_t len :
             {SolTestPeer::Kx(s).size(), SolTestPeer::Xx(s).size(), SolTestPeer::Rc(s).size()})
            EXPECT_EQ(len, n);
        // The marks are shared by constraints and variables, so this vector changes length with
        // either count.
        EXPECT_EQ(SolTestPeer::Mark(s).size(), m + n);
    }

    // Raises the two flags without building anything. A later false shows that the call under test
    // cleared them; a true says nothing about the cached contents.
    static void Validate(Sol<R>& s) {
        SolTestPeer::KeyListValid(s) = true;
        SolTestPeer::StatsValid(s) = true;
    }

    Tools tools_{nullptr};
};

typedef ::testing::Types<double, long double> Precisions;
TYPED_TEST_SUITE(SolSizingTest, Precisions);

TYPED_TEST(SolSizingTest, ExpandConsRenumbersVariablesOnlyWhenDefined) {
    typedef TypeParam R;
    for (bool defined : {true, false}) {
        SCOPED_TRACE(defined);
        Sol<R> s = this->Filled(2, 1);
        // With two constraints, entry 2 means variable 0. After two more constraints variable 0 is
        // number 4, so a defined solution gets 4 there, while an undefined one keeps 2. The new
        // slots hold their own constraint numbers, 2 and 3, in both cases.
        this->SetHead(s, {2, 0}, defined);
        this->Validate(s);
        s.ExpandCons(2);
        EXPECT_EQ(s.GetNumCons(), 4);
        EXPECT_EQ(Plain(SolTestPeer::BasisHead(s)),
                  defined ? (std::vector<int>{4, 0, 2, 3}) : (std::vector<int>{2, 0, 2, 3}));
        EXPECT_EQ(SolTestPeer::Ks(s)[2], TvoStaBa);
        EXPECT_EQ(SolTestPeer::Ks(s)[3], TvoStaBa);
        for (const R* v : {s.GetXb(), s.GetXs(), s.GetDualCons(), s.GetY()}) {
            EXPECT_EQ(v[2], 0);
            EXPECT_EQ(v[3], 0);
        }
        EXPECT_FALSE(SolTestPeer::KeyListValid(s));
        EXPECT_FALSE(SolTestPeer::StatsValid(s));
        EXPECT_EQ(s.IsDefined(), defined);
        this->ExpectLengths(s);
    }
}

TYPED_TEST(SolSizingTest, ExpandVarsAppendsUnsetKeysAndLeavesTheBasis) {
    typedef TypeParam R;
    Sol<R> s = this->Filled(2, 1);
    const std::vector<int> head = Plain(SolTestPeer::BasisHead(s));
    const std::vector<R> xb = Values(s.GetXb(), 2);
    const R x0 = s.GetXx()[0];
    // Variables are numbered after the constraints, so appending more of them shifts no existing
    // number and the basis head can stay as it is.
    s.ExpandVars(3);
    EXPECT_EQ(s.GetNumVars(), 4);
    EXPECT_EQ(Values(s.GetXx(), 4), (std::vector<R>{x0, 0, 0, 0}));
    for (int j = 1; j < 4; ++j) {
        EXPECT_EQ(s.GetKx()[j], TvoStaUn);
        EXPECT_EQ(s.GetRc()[j], 0);
    }
    EXPECT_EQ(Plain(SolTestPeer::BasisHead(s)), head);
    EXPECT_EQ(Values(s.GetXb(), 2), xb);
    this->ExpectLengths(s);
}

TYPED_TEST(SolSizingTest, ExpandByZeroOnlyMakesCachesStale) {
    typedef TypeParam R;
    Sol<R> s = this->Filled(2, 2);
    const std::vector<R> xs = Values(s.GetXs(), 2);
    this->Validate(s);
    s.ExpandCons(0);
    EXPECT_FALSE(SolTestPeer::KeyListValid(s));
    // The first call has already cleared both flags, so they are raised again; otherwise the
    // second check would pass whatever ExpandVars does.
    this->Validate(s);
    s.ExpandVars(0);
    EXPECT_FALSE(SolTestPeer::StatsValid(s));
    EXPECT_EQ(s.GetNumCons(), 2);
    EXPECT_EQ(s.GetNumVars(), 2);
    EXPECT_EQ(Values(s.GetXs(), 2), xs);
}

TYPED_TEST(SolSizingTest, HintsReserveWithoutChangingLengths) {
    typedef TypeParam R;
    Sol<R> s = this->Filled(3, 2);
    const std::size_t capXs = SolTestPeer::Xs(s).capacity();
    // A hint is a total and not an increment: 3 equals the present number of constraints and 1 is
    // below the present 2 variables, so nothing grows.
    s.HintCons(3);
    s.HintVars(1);
    EXPECT_EQ(SolTestPeer::Xs(s).capacity(), capXs);

    s.HintCons(40);
    s.HintVars(30);
    this->ExpectLengths(s);
    EXPECT_GE(SolTestPeer::Y(s).capacity(), 40u);
    EXPECT_GE(SolTestPeer::Rc(s).capacity(), 30u);
    // The hint of 40 constraints came while there were 2 variables, so the shared marks need room
    // for 40 + 2.
    EXPECT_GE(SolTestPeer::Mark(s).capacity(), 42u);
    // The expansions that follow do not move the storage.
    const R* xs = s.GetXs();
    const R* rc = s.GetRc();
    // 3 + 37 and 2 + 28 reach the hinted totals exactly, the largest sizes for which the room is
    // promised. Equal addresses afterwards prove that nothing was reallocated.
    s.ExpandCons(37);
    s.ExpandVars(28);
    this->ExpectLengths(s);
    EXPECT_EQ(s.GetXs(), xs);
    EXPECT_EQ(s.GetRc(), rc);
}

TYPED_TEST(SolSizingTest, DeleteLastConstraints) {
    typedef TypeParam R;
    Sol<R> s = this->Filled(3, 1);
    // Entry 3 is variable 0. Deleting the last constraint renumbers it to 2 and cuts the last slot
    // of the head, whatever that slot holds, which leaves 2, 1.
    this->SetHead(s, {3, 1, 2}, true);
    const std::vector<R> xs = Values(s.GetXs(), 2);
    s.DeleteCons(1);
    EXPECT_EQ(s.GetNumCons(), 2);
    EXPECT_EQ(Plain(SolTestPeer::BasisHead(s)), (std::vector<int>{2, 1}));
    EXPECT_EQ(Values(s.GetXs(), 2), xs);
    this->ExpectLengths(s);

    this->Validate(s);
    // Deleting none from the end still makes the caches stale, unlike an empty range or an empty
    // list, which leave them valid.
    s.DeleteCons(0);
    EXPECT_EQ(s.GetNumCons(), 2);
    EXPECT_FALSE(SolTestPeer::KeyListValid(s));
}

TYPED_TEST(SolSizingTest, DeleteConstraintRange) {
    typedef TypeParam R;
    Sol<R> s = this->Filled(3, 1);
    this->SetHead(s, {3, 1, 2}, true);
    const std::vector<R> xs = Values(s.GetXs(), 3);
    const std::vector<R> y = Values(s.GetY(), 3);

    this->Validate(s);
    // The range includes its start and excludes its end, so 1, 1 is empty and returns without
    // touching the flags, while 0, 1 below removes constraint 0.
    s.DeleteConsFromTo(1, 1);
    EXPECT_EQ(s.GetNumCons(), 3);
    EXPECT_TRUE(SolTestPeer::KeyListValid(s));
    EXPECT_TRUE(SolTestPeer::StatsValid(s));

    s.DeleteConsFromTo(0, 1);
    EXPECT_EQ(s.GetNumCons(), 2);
    EXPECT_EQ(Values(s.GetXs(), 2), (std::vector<R>{xs[1], xs[2]}));
    EXPECT_EQ(Values(s.GetY(), 2), (std::vector<R>{y[1], y[2]}));
    EXPECT_EQ(Plain(SolTestPeer::BasisHead(s)),
              (std::vector<int>{1, 2}));  // the variable entry 3 became 2 and left
    EXPECT_FALSE(SolTestPeer::StatsValid(s));
    this->ExpectLengths(s);
}

TYPED_TEST(SolSizingTest, DeleteConstraintListCountsRepeatsOnce) {
    typedef TypeParam R;
    for (bool defined : {true, false}) {
        SCOPED_TRACE(defined);
        Sol<R> s = this->Filled(4, 2);
        this->SetHead(s, {1, 4, 3, 5}, defined);
        const std::vector<R> xs = Values(s.GetXs(), 4);
        const std::vector<R> xb = Values(s.GetXb(), 4);
        const std::vector<char> ks(s.GetKs(), s.GetKs() + 4);
        // Unsorted and with a repeat: constraints 0 and 2 go, and 1 and 3 move up in their old
        // order.
        const int list[] = {2, 0, 2};
        s.DeleteConsIdx(3, list);
        EXPECT_EQ(s.GetNumCons(), 2);
        EXPECT_EQ(Values(s.GetXs(), 2), (std::vector<R>{xs[1], xs[3]}));
        EXPECT_EQ(Values(s.GetXb(), 2), (std::vector<R>{xb[1], xb[3]}));
        EXPECT_EQ(s.GetKs()[0], ks[1]);
        EXPECT_EQ(s.GetKs()[1], ks[3]);
        // Variable entries drop by the number of constraints removed, once.
        EXPECT_EQ(Plain(SolTestPeer::BasisHead(s)),
                  defined ? (std::vector<int>{2, 3}) : (std::vector<int>{4, 5}));
        this->ExpectLengths(s);
    }
}

TYPED_TEST(SolSizingTest, ListDeletionWithoutEntriesOnlyTakesAStamp) {
    typedef TypeParam R;
    Sol<R> s = this->Filled(2, 3);
    this->Validate(s);
    const int stamp = SolTestPeer::MarkStamp(s);
    // With a count of zero or below the list is not read, so null is accepted.
    s.DeleteVarsIdx(0, nullptr);
    EXPECT_EQ(SolTestPeer::MarkStamp(s), stamp + 1);
    EXPECT_EQ(s.GetNumVars(), 3);
    EXPECT_TRUE(SolTestPeer::KeyListValid(s));
    s.DeleteConsIdx(-1, nullptr);
    EXPECT_EQ(SolTestPeer::MarkStamp(s), stamp + 2);
}

TYPED_TEST(SolSizingTest, StampWrapClearsOldMarks) {
    typedef TypeParam R;
    Sol<R> s = this->Filled(3, 4);
    const std::vector<R> xx = Values(s.GetXx(), 4);
    // One below the largest int. The next deletion does not step on to the maximum but clears the
    // marks and starts again at stamp 1.
    SolTestPeer::MarkStamp(s) = 2147483646;
    // The 7 marks cover 3 constraints and 4 variables. If they were not cleared, all of them would
    // match the new stamp 1 and every variable would be taken as listed, not just number 3.
    SolTestPeer::Mark(s).assign(7, 1);  // stale marks equal to the stamp that comes next
    const int list[] = {3};
    s.DeleteVarsIdx(1, list);
    EXPECT_EQ(SolTestPeer::MarkStamp(s), 1);
    EXPECT_EQ(s.GetNumVars(), 3);
    EXPECT_EQ(Values(s.GetXx(), 3), (std::vector<R>{xx[0], xx[1], xx[2]}));
    this->ExpectLengths(s);
}

TYPED_TEST(SolSizingTest, VariableDeletionsLeaveTheBasisHead) {
    typedef TypeParam R;
    Sol<R> s = this->Filled(2, 6);
    // With two constraints, entries 7 and 3 are variables 5 and 1. Both are deleted below, and the
    // head still keeps its numbers.
    this->SetHead(s, {7, 3}, true);
    const std::vector<R> xx = Values(s.GetXx(), 6);
    const std::vector<R> rc = Values(s.GetRc(), 6);

    s.DeleteVars(1);
    EXPECT_EQ(Values(s.GetXx(), 5), (std::vector<R>(xx.begin(), xx.begin() + 5)));
    s.DeleteVarsFromTo(1, 3);
    EXPECT_EQ(Values(s.GetXx(), 3), (std::vector<R>{xx[0], xx[3], xx[4]}));
    // Indices refer to the numbering at the time of the call: variables 0, 3 and 4 of the original
    // six remain, so 2 and 0 remove the original 4 and 0.
    const int list[] = {2, 0};
    s.DeleteVarsIdx(2, list);
    EXPECT_EQ(Values(s.GetXx(), 1), (std::vector<R>{xx[3]}));
    EXPECT_EQ(Values(s.GetRc(), 1), (std::vector<R>{rc[3]}));
    EXPECT_EQ(Plain(SolTestPeer::BasisHead(s)), (std::vector<int>{7, 3}));
    this->ExpectLengths(s);
}

TYPED_TEST(SolSizingTest, SizingLeavesStatusRaysAndCachedDataAlone) {
    typedef TypeParam R;
    Sol<R> s = this->Filled(3, 3);
    s.SetSolStatus(TvoSolStatPrimInf);
    // The values written here are markers, not a real key list; they only have to be found
    // unchanged at the end.
    SolTestPeer::KeyList(s).assign({2, 0, 1, 0, 1, 2});
    SolTestPeer::NumKeyCons(s)[1] = 2;
    SolTestPeer::StatVars(s)[5] = 9;
    const int list[] = {1};
    s.ExpandCons(2);
    s.DeleteConsFromTo(0, 2);
    s.DeleteConsIdx(1, list);
    s.ExpandVars(4);
    s.DeleteVars(2);
    EXPECT_EQ(s.GetSolStatus(), TvoSolStatPrimInf);
    EXPECT_TRUE(s.IsDefined());
    // There are now 2 constraints and 5 variables, but the rays keep the length 3 they got when
    // the status was set.
    EXPECT_EQ(SolTestPeer::RayCons1(s).size(), 3u);
    EXPECT_EQ(SolTestPeer::RayVars2(s).size(), 3u);
    EXPECT_EQ(Plain(SolTestPeer::KeyList(s)), (std::vector<int>{2, 0, 1, 0, 1, 2}));
    EXPECT_EQ(SolTestPeer::NumKeyCons(s)[1], 2);
    EXPECT_EQ(SolTestPeer::StatVars(s)[5], 9);
}

TYPED_TEST(SolSizingTest, DeletionGivesIdleStorageBack) {
    auto s = this->Filled(100, 100);
    s.DeleteConsFromTo(10, 100);
    // Ten entries remain of 100, so the storage is replaced by one of 1.05 x 10 entries, rounded
    // down to 10. The marks give 115.5, rounded down to 115.
    EXPECT_EQ(SolTestPeer::Xs(s).capacity(), 10u);
    EXPECT_EQ(SolTestPeer::Mark(s).capacity(), 115u);  // 110 entries, 1.05 x 110
    s.DeleteVars(5);
    EXPECT_EQ(SolTestPeer::Rc(s).capacity(), 100u);  // 100 <= 1.2 x 95: kept
}

}  // namespace
}  // namespace tvo
