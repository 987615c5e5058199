// Solution record: construction, clearing, trimming, copies within one precision, swap, undefine.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "solution/sol.h"
#include "solution/soltestpeer.h"
#include "support/testsupport.h"
#include "tools/excinfo.h"
#include "tools/tools.h"

namespace tvo {
namespace {

template <class R>
class SolLifecycleTest : public ::testing::Test {
protected:
    // Every record must have given all its blocks back by the end of a test.
    void TearDown() override {
        // Blocks and bytes are checked separately, since a release with the wrong size would
        // balance the count but not the bytes.
        EXPECT_EQ(SolBlocks(tools_), 0);
        EXPECT_EQ(SolBytes(tools_), 0);
    }

    // m constraints and n variables, filled and defined.
    Sol<R> Filled(int m, int n, R start = 1) {
        Sol<R> s(&tools_);
        s.ExpandCons(m);
        // ExpandCons and ExpandVars add to the current dimensions, which are zero in a new record,
        // so the result is exactly m by n.
        s.ExpandVars(n);
        FillDistinct(s, start);
        return s;
    }

    Tools tools_{nullptr};
};

typedef ::testing::Types<double, long double> Precisions;

// The keys, basis and values of a 3 x 2 record copied from src.
template <class R>
void ExpectSameKeysAndValues(Sol<R>& dst, Sol<R>& src) {
    // The lengths 3 and 2 used below are fixed, so this helper serves records of that shape and
    // nothing else. Key lists are compared by contents; whether they count as valid is a separate
    // flag that callers check themselves.
    EXPECT_EQ(SolTestPeer::Ks(dst), SolTestPeer::Ks(src));
    EXPECT_EQ(SolTestPeer::Kx(dst), SolTestPeer::Kx(src));
    EXPECT_EQ(SolTestPeer::BasisHead(dst), SolTestPeer::BasisHead(src));
    EXPECT_EQ(SolTestPeer::KeyList(dst), SolTestPeer::KeyList(src));
    EXPECT_EQ(Values(dst.GetXb(), 3), Values(src.GetXb(), 3));
    EXPECT_EQ(Values(dst.GetXs(), 3), Values(src.GetXs(), 3));
    EXPECT_EQ(Values(dst.GetDualCons(), 3), Values(src.GetDualCons(), 3));
    EXPECT_EQ(Values(dst.GetY(), 3), Values(src.GetY(), 3));
    EXPECT_EQ(Values(dst.GetXx(), 2), Values(src.GetXx(), 2));
    EXPECT_EQ(Values(dst.GetRc(), 2), Values(src.GetRc(), 2));
}
TYPED_TEST_SUITE(SolLifecycleTest, Precisions);

TYPED_TEST(SolLifecycleTest, NewRecordIsEmptyAndAllocatesNothing) {
    typedef TypeParam R;
    Sol<R> s(&this->tools_);
    EXPECT_EQ(s.GetNumCons(), 0);
    EXPECT_EQ(s.GetNumVars(), 0);
    EXPECT_FALSE(s.IsDefined());
    EXPECT_EQ(s.GetSolStatus(), TvoSolStatUnk);
    EXPECT_FALSE(SolTestPeer::KeyListValid(s));
    EXPECT_FALSE(SolTestPeer::StatsValid(s));
    EXPECT_EQ(SolTestPeer::MarkStamp(s), 0);
    // Sizes of zero would not be enough here: a capacity above zero would mean that memory was
    // taken on construction.
    for (std::size_t c : SolTestPeer::Capacities(s)) EXPECT_EQ(c, 0u);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(SolTestPeer::NumKeyCons(s)[k], 0);
        EXPECT_EQ(SolTestPeer::NumKeyVars(s)[k], 0);
    }
    for (int k = 0; k < 20; ++k) {
        EXPECT_EQ(SolTestPeer::StatCons(s)[k], 0);
        EXPECT_EQ(SolTestPeer::StatVars(s)[k], 0);
    }
    // An empty vector is reported as a null pointer, which other tests rely on to tell that a
    // record has no rays.
    EXPECT_EQ(s.GetKs(), nullptr);
    EXPECT_EQ(s.GetXs(), nullptr);
    EXPECT_EQ(s.GetRayVars2(), nullptr);
    EXPECT_EQ(SolBlocks(this->tools_), 0);
    // Every vector charges the context's allocator under the class of solutions.
    EXPECT_EQ(SolTestPeer::Xs(s).get_allocator().GetMemAlloc(), &this->tools_.GetMem()->GetMemAlloc());
    EXPECT_EQ(SolTestPeer::Ks(s).get_allocator().GetStat(), MemStatSolutions);
}

TYPED_TEST(SolLifecycleTest, ClearReleasesStorageOnlyWhenTrimming) {
    typedef TypeParam R;
    for (bool trim : {true, false}) {
        SCOPED_TRACE(trim);
        Sol<R> s = this->Filled(4, 3);
        // One entry for each of the 4 constraints and 3 variables, so the list has storage whose
        // fate can be observed.
        SolTestPeer::KeyList(s).assign(7, 1);
        SolTestPeer::KeyListValid(s) = true;
        SolTestPeer::MarkStamp(s) = 9;
        // Creates the rays, so that their capacities are above zero before the call and their
        // release can be seen.
        s.SetSolStatus(TvoSolStatPrimInf);
        // Taken after the last step that allocates, as the loop below compares against these
        // numbers.
        const std::vector<std::size_t> before = SolTestPeer::Capacities(s);

        s.Clear(trim);

        EXPECT_EQ(s.GetNumCons(), 0);
        EXPECT_EQ(s.GetNumVars(), 0);
        EXPECT_FALSE(s.IsDefined());
        EXPECT_EQ(s.GetSolStatus(), TvoSolStatUnk);
        EXPECT_FALSE(SolTestPeer::KeyListValid(s));
        EXPECT_EQ(SolTestPeer::MarkStamp(s), 0);
        EXPECT_TRUE(SolTestPeer::KeyList(s).empty());
        const std::vector<std::size_t> after = SolTestPeer::Capacities(s);
        for (std::size_t v = 0; v < after.size(); ++v) {
            // Positions follow the order in which Capacities lists the vectors: 9 to 12 are the
            // rays and 14 is the key list. Adding or reordering vectors there means changing these
            // numbers too.
            const bool isRay = v >= 9 && v <= 12;
            const bool isKeyList = v == 14;
            // Rays lose their storage either way and the key list keeps its own either way. The
            // rest depends on trim: vector 0 goes to 0 with trim and stays at before[0] without
            // it.
            const std::size_t expected = isRay ? 0 : (trim && !isKeyList ? 0 : before[v]);
            EXPECT_EQ(after[v], expected) << "vector " << v;
        }
    }
}

TYPED_TEST(SolLifecycleTest, TrimCapacityCutsOnlyBeyondOnePointTwo) {
    typedef TypeParam R;
    // With 10 entries in use the limit is 1.2 x 10 = 12. A capacity of 12 is not beyond it and
    // stays, while 13 and 40 are cut down to the size, 10.
    struct Case {
        std::size_t capacity;
        std::size_t expected;
    } cases[] = {{12, 12}, {13, 10}, {40, 10}};
    for (const Case& c : cases) {
        Sol<R> s = this->Filled(10, 2);
        SolTestPeer::Xs(s).reserve(c.capacity);
        // The cases sit right at the limit, so the test only makes sense if reserve gives exactly
        // the capacity asked for.
        ASSERT_EQ(SolTestPeer::Xs(s).capacity(), c.capacity);
        // Cutting the capacity moves the values to new storage; this copy shows that they survive.
        const std::vector<R> xs = Values(s.GetXs(), 10);
        s.TrimCapacity();
        EXPECT_EQ(SolTestPeer::Xs(s).capacity(), c.expected) << c.capacity;
        EXPECT_EQ(Values(s.GetXs(), 10), xs);
    }
}

TYPED_TEST(SolLifecycleTest, CopyTakesEverythingButCaches) {
    typedef TypeParam R;
    Sol<R> src = this->Filled(3, 2);
    // Creates the rays, zeroed; the two writes below leave {0, 0, 5} and {-7, 0} to be found in
    // the copy.
    src.SetSolStatus(TvoSolStatPrimInf);
    src.GetRayCons1()[2] = 5;
    src.GetRayVars2()[0] = -7;
    SolTestPeer::KeyList(src).assign({1, 0, 2, 0, 1});
    SolTestPeer::KeyListValid(src) = true;
    SolTestPeer::StatsValid(src) = true;
    SolTestPeer::MarkStamp(src) = 4;
    // Equals the source's stamp, so it would be noticed if marks or stamp were carried over.
    SolTestPeer::Mark(src)[1] = 4;

    // Larger, and filled from 100 instead of 1, so leftovers of the target cannot pass for copied
    // values.
    Sol<R> dst = this->Filled(5, 5, 100);
    dst.Copy(src, false);

    EXPECT_EQ(dst.GetNumCons(), 3);
    EXPECT_EQ(dst.GetNumVars(), 2);
    EXPECT_TRUE(dst.IsDefined());
    EXPECT_EQ(dst.GetSolStatus(), TvoSolStatPrimInf);
    ExpectSameKeysAndValues(dst, src);
    EXPECT_EQ(Values(dst.GetRayCons1(), 3), (std::vector<R>{0, 0, 5}));
    EXPECT_EQ(Values(dst.GetRayVars2(), 2), (std::vector<R>{-7, 0}));
    // The key list contents did arrive, but the flag is down, so the target has to rebuild the
    // list before relying on it.
    EXPECT_FALSE(SolTestPeer::KeyListValid(dst));
    EXPECT_FALSE(SolTestPeer::StatsValid(dst));
    EXPECT_EQ(SolTestPeer::MarkStamp(dst), 0);
    // Five marks, for 3 constraints plus 2 variables, and none of the target's earlier length.
    EXPECT_EQ(Plain(SolTestPeer::Mark(dst)), (std::vector<int>(5, 0)));
    // The target keeps its own context.
    EXPECT_EQ(SolTestPeer::Context(dst), &this->tools_);
}

// Into a record whose room holds it, with rays on neither side, a copy is written in place: it
// takes the same as any copy and allocates nothing.
TYPED_TEST(SolLifecycleTest, CopyIntoRoomTakesEverythingButCachesAndAllocatesNothing) {
    typedef TypeParam R;
    Sol<R> src = this->Filled(3, 2);
    src.SetSolStatus(TvoSolStatOpt);
    SolTestPeer::KeyList(src).assign({1, 0, 2, 0, 1});
    SolTestPeer::KeyListValid(src) = true;
    SolTestPeer::StatsValid(src) = true;
    SolTestPeer::Mark(src)[1] = 4;
    Sol<R> dst = this->Filled(5, 5, 100);
    // Eight entries leave room for the five that are copied, so this vector need not grow either.
    SolTestPeer::KeyList(dst).assign(8, 3);
    SolTestPeer::KeyListValid(dst) = true;
    SolTestPeer::MarkStamp(dst) = 7;
    SolTestPeer::Mark(dst)[0] = 7;
    // Taken after the setup, so a block that Copy allocates, or frees and replaces with one of
    // another size, changes the numbers.
    const auto blocks = SolBlocks(this->tools_);
    const auto bytes = SolBytes(this->tools_);

    dst.Copy(src, false);

    EXPECT_EQ(SolBlocks(this->tools_), blocks);
    EXPECT_EQ(SolBytes(this->tools_), bytes);
    EXPECT_EQ(dst.GetNumCons(), 3);
    EXPECT_EQ(dst.GetNumVars(), 2);
    EXPECT_TRUE(dst.IsDefined());
    EXPECT_EQ(dst.GetSolStatus(), TvoSolStatOpt);
    ExpectSameKeysAndValues(dst, src);
    EXPECT_EQ(dst.GetRayCons1(), nullptr);
    EXPECT_FALSE(SolTestPeer::KeyListValid(dst));
    EXPECT_FALSE(SolTestPeer::StatsValid(dst));
    // Written in place, the target still loses its own stamp 7 and the mark that matched it, just
    // as it does in the copy that brings rays.
    EXPECT_EQ(SolTestPeer::MarkStamp(dst), 0);
    EXPECT_EQ(Plain(SolTestPeer::Mark(dst)), (std::vector<int>(5, 0)));
}

// A copy written since only through the key and primal value accessors comes back equal to
// the source, caches stale; a record of another shape takes the whole copy.
TYPED_TEST(SolLifecycleTest, RestorePrimalMakesWrittenCopyEqualToSource) {
    typedef TypeParam R;
    Sol<R> src = this->Filled(3, 2);
    src.SetSolStatus(TvoSolStatOpt);
    SolTestPeer::KeyList(src).assign({1, 0, 2, 0, 1});
    struct Case {
        const char* name;
        int m, n;
        // Tells apart a target that was copied from the source and then changed from one that has
        // never matched it.
        bool writeFirst;
    };
    const Case cases[] = {{"written copy", 3, 2, true}, {"other shape", 4, 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sol<R> dst = this->Filled(c.m, c.n, 100);
        if (c.writeFirst) {
            dst.Copy(src, false);
            // The writes touch ks, kx, xb, xs and xx and leave y, rc and dualCons alone. That is
            // the condition under which restoring the primal part is enough to make the records
            // equal.
            dst.ModifyKs()[1] = 4;
            dst.ModifyKx()[0] = 3;
            dst.ModifyXb()[2] = -1;
            dst.ModifyXs()[0] = -2;
            dst.ModifyXx()[1] = -3;
            // As if the caches had been refreshed from the written values.
            SolTestPeer::KeyListValid(dst) = true;
            SolTestPeer::StatsValid(dst) = true;
        }
        // For the 4 by 5 record the dual values differ as well, and it must still come out equal,
        // so the shape has to be compared before the short way is taken.
        dst.RestorePrimal(src);
        EXPECT_EQ(dst.GetNumCons(), 3);
        EXPECT_EQ(dst.GetNumVars(), 2);
        EXPECT_TRUE(dst.IsDefined());
        EXPECT_EQ(dst.GetSolStatus(), TvoSolStatOpt);
        ExpectSameKeysAndValues(dst, src);
        EXPECT_FALSE(SolTestPeer::KeyListValid(dst));
        EXPECT_FALSE(SolTestPeer::StatsValid(dst));
    }
}

TYPED_TEST(SolLifecycleTest, CopyFromRecordWithoutRaysDropsTargetRays) {
    typedef TypeParam R;
    Sol<R> src = this->Filled(2, 2);
    Sol<R> dst = this->Filled(2, 2);
    // Gives the target rays and a status that the source has not, and both must be gone after the
    // copy.
    dst.SetSolStatus(TvoSolStatDualInf);
    dst.Copy(src, false);
    EXPECT_EQ(dst.GetRayCons1(), nullptr);
    EXPECT_EQ(dst.GetRayVars1(), nullptr);
    // The ray storage is released and not just emptied, even though the copy was asked not to
    // trim.
    EXPECT_EQ(SolTestPeer::RayCons1(dst).capacity(), 0u);
    EXPECT_EQ(dst.GetSolStatus(), TvoSolStatUnk);
}

TYPED_TEST(SolLifecycleTest, CopyKeepsSpareCapacityOnlyWithoutTrim) {
    typedef TypeParam R;
    Sol<R> src = this->Filled(3, 3);
    for (bool trim : {false, true}) {
        Sol<R> dst = this->Filled(50, 50);
        // Xs gets more room than its 50 entries, so its expected capacity without trim is 80,
        // while Kx stays at 50. With trim both shrink to the 3 entries copied.
        SolTestPeer::Xs(dst).reserve(80);
        dst.Copy(src, trim);
        EXPECT_EQ(SolTestPeer::Xs(dst).capacity(), trim ? 3u : 80u);
        EXPECT_EQ(SolTestPeer::Kx(dst).capacity(), trim ? 3u : 50u);
        EXPECT_EQ(Values(dst.GetXs(), 3), Values(src.GetXs(), 3));
    }
}

TYPED_TEST(SolLifecycleTest, CopyWithUnequalRaysFailsAndLeavesPartialTarget) {
    typedef TypeParam R;
    Sol<R> src = this->Filled(3, 2);
    src.SetSolStatus(TvoSolStatPrimInf);
    // Shortens one constraint ray to 2 while the other keeps 3, which is the mismatch that Copy
    // refuses.
    SolTestPeer::RayCons2(src).resize(2);
    // A short, unusual list makes it visible that the key list was already copied when the failure
    // came.
    SolTestPeer::KeyList(src).assign({2, 1});

    Sol<R> dst = this->Filled(4, 4, 50);
    try {
        dst.Copy(src, true);
        FAIL() << "no exception";
    } catch (const Exc& e) {
        EXPECT_EQ(e.code_, TvoRetPosBug);
        ASSERT_NE(e.GetBackTrace(), nullptr);
        // A single entry naming Copy means the failure is recorded there once, with no further
        // caller added on the way out.
        ASSERT_EQ(e.GetBackTrace()->size(), 1u);
        EXPECT_NE(e.GetBackTrace()->front().function.find("Copy"), std::string::npos);
    }
    // The failure comes midway: dimensions, keys, basis head, basic values and key list are the
    // source's by then, while xs and rc are zero and hold neither side's values. The caller gets
    // neither the old record nor the new one, which is why it is marked undefined with unknown
    // status.
    EXPECT_EQ(dst.GetNumCons(), 3);
    EXPECT_EQ(dst.GetNumVars(), 2);
    EXPECT_EQ(SolTestPeer::Ks(dst), SolTestPeer::Ks(src));
    EXPECT_EQ(SolTestPeer::BasisHead(dst), SolTestPeer::BasisHead(src));
    EXPECT_EQ(Values(dst.GetXb(), 3), Values(src.GetXb(), 3));
    EXPECT_EQ(SolTestPeer::KeyList(dst), SolTestPeer::KeyList(src));
    EXPECT_EQ(Values(dst.GetXs(), 3), (std::vector<R>(3, 0)));
    EXPECT_EQ(Values(dst.GetRc(), 2), (std::vector<R>(2, 0)));
    EXPECT_EQ(dst.GetRayCons1(), nullptr);
    EXPECT_FALSE(dst.IsDefined());
    EXPECT_EQ(dst.GetSolStatus(), TvoSolStatUnk);

    // The conversion constructor makes the same check.
    if constexpr (std::is_same<R, double>::value) {
        EXPECT_EQ(test::ExcCodeOf([&] { Sol<long double> wide(src); }), TvoRetPosBug);
    } else {
        EXPECT_EQ(test::ExcCodeOf([&] { Sol<double> narrow(src); }), TvoRetPosBug);
    }
}

TYPED_TEST(SolLifecycleTest, SelfCopyAndSelfAssignmentChangeNothing) {
    typedef TypeParam R;
    Sol<R> s = this->Filled(3, 2);
    const std::vector<R> xs = Values(s.GetXs(), 3);
    const std::vector<R> rc = Values(s.GetRc(), 2);
    // Trimming is on, so a copy that cleared or shrank the target first would destroy its own
    // source; the values saved above would then differ.
    s.Copy(s, true);
    Sol<R>& alias = s;
    s = alias;
    EXPECT_EQ(s.GetNumCons(), 3);
    EXPECT_TRUE(s.IsDefined());
    EXPECT_EQ(Values(s.GetXs(), 3), xs);
    EXPECT_EQ(Values(s.GetRc(), 2), rc);
}

TYPED_TEST(SolLifecycleTest, CopyConstructorAndAssignmentDuplicate) {
    typedef TypeParam R;
    Sol<R> src = this->Filled(3, 2);
    src.SetSolStatus(TvoSolStatDualInf);
    SolTestPeer::StatsValid(src) = true;
    // A statistic that is recognisable in the duplicate, to show that cached numbers travel along
    // with their flag.
    SolTestPeer::StatCons(src)[3] = 8;

    Sol<R> dup(src);
    EXPECT_EQ(dup.GetSolStatus(), TvoSolStatDualInf);
    EXPECT_TRUE(SolTestPeer::StatsValid(dup));
    EXPECT_EQ(SolTestPeer::StatCons(dup)[3], 8);
    EXPECT_EQ(Values(dup.GetY(), 3), Values(src.GetY(), 3));
    // Equal values at different addresses: the duplicate has storage of its own.
    EXPECT_NE(dup.GetY(), src.GetY());
    EXPECT_NE(dup.GetRayCons1(), nullptr);

    Sol<R> assigned(&this->tools_);
    assigned = src;
    EXPECT_EQ(Values(assigned.GetXx(), 2), Values(src.GetXx(), 2));
    EXPECT_EQ(assigned.GetSolStatus(), TvoSolStatDualInf);
    // Assignment acts like Copy and drops the caches, whereas the copy constructor above keeps
    // them.
    EXPECT_FALSE(SolTestPeer::StatsValid(assigned));
}

TYPED_TEST(SolLifecycleTest, SwapAcrossContextsKeepsBlocksWithTheirAllocators) {
    typedef TypeParam R;
    Tools other(nullptr);
    {
        Sol<R> a = this->Filled(2, 1, 10);
        // Belongs to the other context, so its blocks are counted and freed by a different
        // allocator than those of a.
        Sol<R> b(&other);
        b.ExpandCons(3);
        b.ExpandVars(2);
        FillDistinct(b, R(500));
        b.SetSolStatus(TvoSolStatPrimInf);
        SolTestPeer::KeyListValid(b) = true;
        SolTestPeer::NumKeyCons(b)[4] = 3;
        // Keeps the old contents of a for comparison after the swap.
        Sol<R> aBefore(a);
        const std::int64_t otherBlocks = SolBlocks(other);

        a.Swap(b);

        EXPECT_EQ(a.GetNumCons(), 3);
        EXPECT_EQ(b.GetNumCons(), 2);
        EXPECT_EQ(a.GetSolStatus(), TvoSolStatPrimInf);
        EXPECT_EQ(b.GetSolStatus(), TvoSolStatUnk);
        EXPECT_NE(a.GetRayCons1(), nullptr);
        EXPECT_EQ(b.GetRayCons1(), nullptr);
        EXPECT_TRUE(SolTestPeer::KeyListValid(a));
        EXPECT_EQ(SolTestPeer::NumKeyCons(a)[4], 3);
        // FillDistinct gives xs[i] = start + 1 + 4i, so a start of 500 yields 501, 505 and 509.
        EXPECT_EQ(Values(a.GetXs(), 3), (std::vector<R>{501, 505, 509}));
        EXPECT_EQ(SolTestPeer::Xs(b), SolTestPeer::Xs(aBefore));
        // Contents change sides but contexts do not. Trading the blocks themselves would have them
        // freed through an allocator that did not hand them out, so the values have to move into
        // storage of the receiving side.
        EXPECT_EQ(SolTestPeer::Context(a), &this->tools_);
        EXPECT_EQ(SolTestPeer::Context(b), &other);
        EXPECT_EQ(SolTestPeer::Xs(a).get_allocator().GetMemAlloc(), &this->tools_.GetMem()->GetMemAlloc());
        EXPECT_EQ(SolTestPeer::Xs(b).get_allocator().GetMemAlloc(), &other.GetMem()->GetMemAlloc());
        EXPECT_NE(SolBlocks(other), otherBlocks);  // b now holds a's smaller contents
    }
    // Each context got back exactly what it handed out.
    EXPECT_EQ(SolBlocks(other), 0);
    EXPECT_EQ(SolBytes(other), 0);
}

TYPED_TEST(SolLifecycleTest, SwapWithinOneContextExchangesContents) {
    typedef TypeParam R;
    Sol<R> a = this->Filled(2, 1, 10);
    Sol<R> b = this->Filled(1, 3, 90);
    // Saved first, because after the swap b holds the contents of a.
    const std::vector<R> bx = Values(b.GetXx(), 3);
    a.Swap(b);
    EXPECT_EQ(a.GetNumVars(), 3);
    EXPECT_EQ(Values(a.GetXx(), 3), bx);
    EXPECT_EQ(b.GetNumVars(), 1);
}

TYPED_TEST(SolLifecycleTest, SwapRefusesShortDualsBeforeExchanging) {
    typedef TypeParam R;
    Sol<R> a = this->Filled(2, 1, 10);
    Sol<R> b = this->Filled(3, 2, 90);
    // Leaves b with 3 constraints but 2 dual values. The length check comes before anything is
    // exchanged, so both records keep their dimensions and a keeps its values 11 and 15.
    SolTestPeer::Y(b).resize(2);
    EXPECT_EQ(test::ExcCodeOf([&] { a.Swap(b); }), TvoRetPosBug);
    EXPECT_EQ(a.GetNumCons(), 2);
    EXPECT_EQ(b.GetNumCons(), 3);
    EXPECT_EQ(Values(a.GetXs(), 2), (std::vector<R>{11, 15}));
    // Swapping with itself checks nothing.
    EXPECT_EQ(test::ExcCodeOf([&] { b.Swap(b); }), -1);
}

TYPED_TEST(SolLifecycleTest, UndefineForgetsKeysValuesRaysAndStatus) {
    typedef TypeParam R;
    Sol<R> s = this->Filled(3, 2);
    s.SetSolStatus(TvoSolStatPrimInf);
    SolTestPeer::StatsValid(s) = true;
    SolTestPeer::MarkStamp(s) = 6;
    // The basis head and the basic values are saved because Undefine leaves them alone, unlike the
    // keys and the other values.
    const std::vector<int> head = Plain(SolTestPeer::BasisHead(s));
    const std::vector<R> xb = Values(s.GetXb(), 3);

    s.Undefine();

    EXPECT_EQ(s.GetNumCons(), 3);
    EXPECT_EQ(s.GetNumVars(), 2);
    // The expected vector takes the record's own allocator, as the vector type is tied to a
    // context. It is a temporary, so its block is given back before TearDown counts.
    EXPECT_EQ(SolTestPeer::Ks(s), typename Sol<R>::KeyVec(3, TvoStaUn, SolTestPeer::Ks(s).get_allocator()));
    EXPECT_EQ(SolTestPeer::Kx(s), typename Sol<R>::KeyVec(2, TvoStaUn, SolTestPeer::Kx(s).get_allocator()));
    for (const R* v : {s.GetXs(), s.GetDualCons(), s.GetY()}) EXPECT_EQ(Values(v, 3), (std::vector<R>(3, 0)));
    for (const R* v : {s.GetXx(), s.GetRc()}) EXPECT_EQ(Values(v, 2), (std::vector<R>(2, 0)));
    EXPECT_EQ(Plain(SolTestPeer::BasisHead(s)), head);
    EXPECT_EQ(Values(s.GetXb(), 3), xb);
    EXPECT_EQ(s.GetRayCons1(), nullptr);
    // The rays are freed and not just hidden; their capacity drops to zero.
    EXPECT_EQ(SolTestPeer::RayVars1(s).capacity(), 0u);
    EXPECT_FALSE(s.IsDefined());
    EXPECT_FALSE(SolTestPeer::StatsValid(s));
    EXPECT_EQ(s.GetSolStatus(), TvoSolStatUnk);
    // The stamp survives here, whereas Clear resets it to 0.
    EXPECT_EQ(SolTestPeer::MarkStamp(s), 6);
}

}  // namespace
}  // namespace tvo
