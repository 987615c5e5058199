// Variable-bound store and implication store: replacement rules, ordering, deletion, range
// checks, merges across index spaces, memory release and the debug-solution check.
#include "mip/implication.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "logic_testutil.h"
#include "solution/sol.h"

namespace tvo {
namespace {

// Flat copy of one stored relation, partner k with coefficient a and constant b. Equality on the
// doubles is exact, which suits these tests because they use values that are stored unchanged; an
// entry holding NaN would never match.
struct VbEntry {
    int k;
    double a, b;
    bool operator==(const VbEntry& o) const { return k == o.k && a == o.a && b == o.b; }
};

// Reads the element's parallel arrays in stored order, so comparing the result with a literal
// vector checks the ordering rule as well as the contents.
std::vector<VbEntry> Entries(const VariableBounds& s, int j) {
    const VariableBoundsElem& e = s.GetVariableBounds(j);
    std::vector<VbEntry> out;
    for (int p = 0; p < e.GetNum(); ++p) out.push_back({e.GetIdx()[p], e.GetCoef()[p], e.GetConst()[p]});
    return out;
}

// Recounts the entries element by element, giving an independent value to hold against
// GetNumBounds().
std::int64_t Sum(const VariableBounds& s) {
    std::int64_t n = 0;
    for (int j = 0; j < s.GetSize(); ++j) n += s.GetVariableBounds(j).GetNum();
    return n;
}

// Pairs of partner index and implied bound; as with the variable bounds, comparing two lists also
// compares their order.
typedef std::vector<std::pair<int, double>> ImplList;

ImplList List(const ImplicationElem& e) {
    ImplList out;
    for (int p = 0; p < e.GetNum(); ++p) out.push_back({e.GetIdx()[p], e.GetBound()[p]});
    return out;
}

// The second constructor argument selects the kind of store, and 1 gives upper bounds. Relations
// a*x + b with the same partner and sign class compete by their minimum over x in [0, 1]: (2, 1)
// gives 1, (3, 0) gives 0 and replaces it, and (5, 1) gives 1 and is refused. An equal value does
// not replace.
TEST(VariableBoundsTest, UpperStoreKeepsSmallerMinimum) {
    LogicContext ctx;
    VariableBounds s(&ctx.tools, 1, 10);
    EXPECT_TRUE(s.Add(2, 5, 2, 1));
    EXPECT_FALSE(s.Add(2, 5, 2, 1)) << "the same relation again";
    EXPECT_TRUE(s.Add(2, 5, 3, 0)) << "minimum 0 < 1";
    EXPECT_EQ(1, s.GetNumBounds());
    EXPECT_FALSE(s.Add(2, 5, 5, 1));
    EXPECT_EQ((std::vector<VbEntry>{{5, 3, 0}}), Entries(s, 2));
}

// With kind 0 the comparison turns round: the relation with the larger maximum over x in [0, 1]
// wins. One partner can hold two entries, one with a non-negative and one with a negative
// coefficient, and the two classes do not compete.
TEST(VariableBoundsTest, LowerStoreSignClassesAndOrder) {
    LogicContext ctx;
    VariableBounds s(&ctx.tools, 0, 10);
    ASSERT_TRUE(s.Add(1, 5, 2, 1));
    // The maximum of (1, 3) is 1 + 3 = 4, against 2 + 1 = 3 for the stored (2, 1), so the entry is
    // overwritten in place and the count does not grow.
    EXPECT_TRUE(s.Add(1, 5, 1, 3)) << "maximum 4 > 3";
    EXPECT_FALSE(s.Add(1, 5, 3, 0)) << "3 is not above 4";
    EXPECT_TRUE(s.Add(1, 5, -1, 5)) << "negative class goes after";
    EXPECT_EQ((std::vector<VbEntry>{{5, 1, 3}, {5, -1, 5}}), Entries(s, 1));

    // The reverse insertion order: the negative entry is there first, so the new non-negative one
    // has to be placed in front of it.
    ASSERT_TRUE(s.Add(3, 5, -1, 5));
    EXPECT_TRUE(s.Add(3, 5, 4, 0)) << "non-negative class goes before";
    EXPECT_EQ((std::vector<VbEntry>{{5, 4, 0}, {5, -1, 5}}), Entries(s, 3));

    ASSERT_TRUE(s.Add(4, 6, 0, 1));
    EXPECT_TRUE(s.Add(4, 6, 2, 0)) << "zero counts as non-negative: compared, 2 > 1";
    EXPECT_EQ((std::vector<VbEntry>{{6, 2, 0}}), Entries(s, 4));

    // Partners arrive unsorted around the existing 6 and must end up in ascending order.
    for (int k : {9, 2, 7, 0}) s.Add(4, k, 1, 0);
    EXPECT_EQ((std::vector<int>{0, 2, 6, 7, 9}), std::vector<int>(s.GetVariableBounds(4).GetIdx().begin(),
                                                                  s.GetVariableBounds(4).GetIdx().end()));
    EXPECT_EQ(Sum(s), s.GetNumBounds());
}

TEST(VariableBoundsTest, DeleteOneEntryPerCallAndRangeChecks) {
    LogicContext ctx;
    VariableBounds s(&ctx.tools, 1, 6);
    // Baseline taken after construction, so that storage made by the constructor is not counted
    // against the deletions below.
    const long long empty = ctx.Allocs();
    s.Add(2, 4, 2, 1);
    s.Add(2, 4, -2, 3);
    s.Add(3, 4, 1, 1);
    // Partner 4 has one entry in each sign class, so removing it completely takes two calls; a
    // third finds nothing and returns false.
    EXPECT_TRUE(s.Del(2, 4));
    EXPECT_EQ((std::vector<VbEntry>{{4, -2, 3}}), Entries(s, 2)) << "the non-negative entry goes first";
    EXPECT_TRUE(s.Del(2, 4));
    EXPECT_FALSE(s.Del(2, 4));
    EXPECT_EQ(1, s.GetNumBounds());
    // The values just outside the valid range 0 to 5. The second equals the size, which catches an
    // off-by-one check.
    for (int bad : {-1, 6}) {
        EXPECT_EQ(TvoRetPosBug, CodeOf([&] { s.Add(bad, 1, 1, 1); }));
        EXPECT_EQ(TvoRetPosBug, CodeOf([&] { s.Add(1, bad, 1, 1); })) << "partner index";
        EXPECT_EQ(TvoRetPosBug, CodeOf([&] { s.Del(bad, 1); }));
        EXPECT_EQ(TvoRetPosBug, CodeOf([&] { s.Del(bad); }));
        EXPECT_EQ(TvoRetPosBug, CodeOf([&] { s.GetVariableBounds(bad); }));
    }
    EXPECT_EQ(1, s.GetNumBounds());
    s.Del(3);
    // Element 2 was already emptied by the single deletions, so this also covers clearing an empty
    // element.
    s.Del(2);
    EXPECT_EQ(0, s.GetNumBounds());
    // The two written-index tables are made at the first write and kept for the next fill.
    EXPECT_EQ(empty + 2, ctx.Allocs())
        << "emptied elements hold no memory beyond the two written-index tables";
}

TEST(VariableBoundsTest, InconsistentSecondEntryIsABug) {
    LogicContext ctx;
    VariableBounds s(&ctx.tools, 0, 4);
    s.Add(0, 1, 1, 0);
    s.Add(0, 1, -1, 0);
    // Corrupts the stored coefficient in place. NaN is neither negative nor non-negative, so the
    // second entry no longer fits the expected pair of sign classes, and the next Add for that
    // partner must raise the error without changing the count.
    const_cast<double&>(s.GetVariableBounds(0).GetCoef()[1]) = NAN;
    EXPECT_EQ(TvoRetPosBug, CodeOf([&] { s.Add(0, 1, -2, 0); }));
    EXPECT_EQ(2, s.GetNumBounds());
}

TEST(VariableBoundsTest, AppendSameSpaceAndAcrossSpaces) {
    LogicContext ctx;
    VariableBounds a(&ctx.tools, 1, 8);
    a.Add(5, 6, 2, 1);
    a.Add(5, 6, -1, 0);
    a.Add(7, 3, 1, 0);
    VariableBounds b(&ctx.tools, 1, 8);
    // A null map keeps the indices as they are.
    b.Append(a, nullptr);
    EXPECT_EQ(a.GetNumBounds(), b.GetNumBounds());
    for (int j = 0; j < 8; ++j) EXPECT_EQ(Entries(a, j), Entries(b, j));
    // Merging again goes through the same replacement rule: each relation meets its equal and is
    // refused, so the count stays 3 instead of becoming 6.
    b.Append(a, nullptr);
    EXPECT_EQ(3, b.GetNumBounds());

    // A map value outside the store (negative or size) drops the relation.
    const int map[8] = {0, 1, 2, -1, 4, 5, 8, 7};
    VariableBounds c(&ctx.tools, 1, 8);
    // Partner 6 maps to 8, the size, which drops both relations of element 5. Partner 3 maps to
    // -1, which drops the one of element 7.
    c.Append(a, map);
    EXPECT_EQ(0, c.GetNumBounds());

    // 5 constraints + 3 variables into 3 constraints + 3 variables.
    VariableBounds wide(&ctx.tools, 0, 8);
    wide.Add(5, 6, 1, 0);  // variables 0 and 1
    wide.Add(7, 3, 1, 0);  // involves constraint 3
    wide.Add(4, 6, 1, 0);  // element of constraint 4
    wide.Add(2, 7, 1, 0);  // constraint 2 stays
    VariableBounds narrow(&ctx.tools, 0, 6);
    // Variables are numbered after the constraints, so they shift when the constraint count
    // changes: source 5 is variable 0 and becomes 3 + 0 = 3, and 6 becomes 4. Constraints 3 and 4
    // have no place among the three target constraints, so relations naming them are dropped on
    // either side.
    narrow.Append(wide, 3, 3, 5, 3, nullptr);
    EXPECT_EQ(2, narrow.GetNumBounds());
    EXPECT_EQ((std::vector<VbEntry>{{4, 1, 0}}), Entries(narrow, 3));
    EXPECT_EQ((std::vector<VbEntry>{{5, 1, 0}}), Entries(narrow, 2));
}

// The second argument of Add picks the list: 0 is the lower side, where a larger bound is tighter,
// and 1 the upper side, where a smaller one is. An equal bound is not an improvement, and neither
// is NaN, since comparisons with it are false.
TEST(ImplicationsTest, TighteningRuleCountsAndOrder) {
    LogicContext ctx;
    Implications s(&ctx.tools, 0, 10);
    EXPECT_TRUE(s.Add(2, 0, 4, 2.0));
    EXPECT_EQ(1, s.GetNumImplicationsLo(2));
    EXPECT_EQ(0, s.GetNumImplicationsUp(2));
    EXPECT_EQ(1, s.GetNumImplications());
    EXPECT_FALSE(s.Add(2, 0, 4, 1.0));
    EXPECT_FALSE(s.Add(2, 0, 4, 2.0));
    EXPECT_FALSE(s.Add(2, 0, 4, NAN));
    EXPECT_TRUE(s.Add(2, 0, 4, 3.0));
    EXPECT_EQ(3.0, s.GetImpliedBound(2, 0, 4));
    EXPECT_EQ(1, s.GetNumImplications());

    EXPECT_TRUE(s.Add(2, 1, 4, 3.0)) << "the up list is independent";
    EXPECT_TRUE(s.Add(2, 1, 4, 2.5));
    EXPECT_FALSE(s.Add(2, 1, 4, 4.0));
    EXPECT_FALSE(s.Add(2, 1, 4, NAN));
    EXPECT_EQ(2.5, s.GetImpliedBound(2, 1, 4));
    EXPECT_TRUE(s.DelLo(2, 4));
    EXPECT_FALSE(s.DelLo(2, 4));
    EXPECT_EQ(2.5, s.GetImpliedBound(2, 1, 4));

    for (int k : {7, 3, 5}) s.Add(6, 1, k, k * 10.0);
    EXPECT_EQ((ImplList{{3, 30.0}, {5, 50.0}, {7, 70.0}}), List(s.GetImplicationsUp(6)));
    const std::int64_t before = s.GetNumImplications();
    // Deleting a whole list returns how many entries went, while the form with a partner index
    // returns whether one was found.
    EXPECT_EQ(3, s.DelUp(6));
    EXPECT_EQ(before - 3, s.GetNumImplications());
    EXPECT_EQ(0, s.DelUp(6));
    // A missing implication reads as the weakest bound of its side, so a caller can use the result
    // without checking for presence first.
    EXPECT_EQ(-DBL_MAX, s.GetImpliedBound(6, 0, 3));
    EXPECT_EQ(DBL_MAX, s.GetImpliedBound(6, 1, 3));
}

TEST(ImplicationsTest, RangeAndKeyChecksLeaveStoreUnchanged) {
    LogicContext ctx;
    Implications s(&ctx.tools, 1, 4);
    s.Add(1, 0, 2, 1.0);
    // Both ends of the valid range 0 to 3 are tested, for reading as well as for changing calls.
    for (int bad : {-1, 4}) {
        EXPECT_EQ(TvoRetPosBug, CodeOf([&] { s.Add(bad, 0, 1, 1.0); }));
        EXPECT_EQ(TvoRetPosBug, CodeOf([&] { s.DelLo(bad, 1); }));
        EXPECT_EQ(TvoRetPosBug, CodeOf([&] { s.DelUp(bad); }));
        EXPECT_EQ(TvoRetPosBug, CodeOf([&] { s.GetNumImplicationsLo(bad); }));
        EXPECT_EQ(TvoRetPosBug, CodeOf([&] { s.GetImplicationsUp(bad); }));
        EXPECT_EQ(TvoRetPosBug, CodeOf([&] { s.GetImpliedBound(bad, 0, 1); }));
    }
    // Indices 1 and 3 are valid here; it is the side key 2, neither 0 nor 1, that is rejected.
    EXPECT_EQ(TvoRetPosBug, CodeOf([&] { s.Add(1, 2, 3, 1.0); }));
    EXPECT_EQ(1, s.GetNumImplications());
    EXPECT_EQ((ImplList{{2, 1.0}}), List(s.GetImplicationsLo(1)));
}

TEST(ImplicationsTest, ClearingKeepsTheStorageForTheRefill) {
    LogicContext ctx;
    {
        Implications s(&ctx.tools, 0, 5);
        const long long empty = ctx.Allocs();
        auto fill = [&] {
            for (int k = 0; k < 5; ++k) s.Add(1, 0, k, 1.0 + k);
            s.Add(3, 1, 2, 1.0);
        };
        fill();
        const long long filled = ctx.Allocs();
        EXPECT_GT(filled, empty);
        s.DelLo(1);
        EXPECT_LT(ctx.Allocs(), filled) << "deleting one index's list gives it back";
        // Rebuilds the freed list of index 1. The entry of index 3 is still present with the same
        // bound, so adding it again is refused.
        fill();
        s.Clear();
        EXPECT_EQ(0, s.GetNumImplications());
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(0, s.GetNumImplicationsLo(i));
            EXPECT_EQ(0, s.GetNumImplicationsUp(i));
            EXPECT_EQ(-DBL_MAX, s.GetImpliedBound(i, 0, 2));
        }
        EXPECT_EQ(filled, ctx.Allocs()) << "cleared lists keep their storage";
        // The lists were emptied but not released, so the same six entries must fit into the
        // storage already there. A refill that allocated would show here as a higher count.
        fill();
        EXPECT_EQ(filled, ctx.Allocs()) << "the refill allocates nothing";
        EXPECT_EQ(6, s.GetNumImplications());
        EXPECT_EQ((ImplList{{2, 1.0}}), List(s.GetImplicationsUp(3)));
    }
    EXPECT_EQ(0, ctx.Bytes());
}

TEST(VariableBoundsTest, ClearingKeepsTheStorageForTheRefill) {
    LogicContext ctx;
    {
        VariableBounds s(&ctx.tools, 1, 6);
        auto fill = [&] {
            for (int k = 0; k < 4; ++k) s.Add(2, k, 1.0, k);
            // Gives a second element an entry, so the clear has to reach more than one list.
            s.Add(5, 4, -2, 3);
        };
        fill();
        const long long filled = ctx.Allocs();
        s.Clear();
        EXPECT_EQ(0, s.GetNumBounds());
        for (int j = 0; j < 6; ++j) EXPECT_EQ(0, s.GetVariableBounds(j).GetNum());
        fill();
        EXPECT_EQ(filled, ctx.Allocs()) << "the refill allocates nothing";
        EXPECT_EQ(5, s.GetNumBounds());
        EXPECT_EQ((std::vector<VbEntry>{{4, -2, 3}}), Entries(s, 5));
    }
    EXPECT_EQ(0, ctx.Bytes());
}

TEST(ImplicationsTest, AppendAfterClearCarriesOnlyTheCurrentEntries) {
    LogicContext ctx;
    Implications a(&ctx.tools, 1, 6);
    VariableBounds va(&ctx.tools, 0, 6);
    a.Add(0, 0, 1, 1.0);
    a.Add(4, 1, 2, 0.0);
    va.Add(0, 1, 2.0, 1.0);
    // From here the first entries may survive only as unused storage. Append must go by the
    // current counts, or it would carry them into the target.
    a.Clear();
    va.Clear();
    a.Add(5, 0, 3, 1.0);
    a.Add(2, 1, 0, 0.0);
    va.Add(3, 5, -1.0, 4.0);
    Implications b(&ctx.tools, 1, 6);
    VariableBounds vb(&ctx.tools, 0, 6);
    // An entry the target held beforehand, which the merge has to leave alone: 1 + 2 = 3.
    b.Add(0, 1, 4, 0.0);
    b.Append(a, nullptr);
    vb.Append(va, nullptr);
    EXPECT_EQ(3, b.GetNumImplications());
    EXPECT_EQ(1, vb.GetNumBounds());
    EXPECT_EQ((ImplList{{3, 1.0}}), List(b.GetImplicationsLo(5)));
    EXPECT_EQ((ImplList{{0, 0.0}}), List(b.GetImplicationsUp(2)));
    EXPECT_EQ((ImplList{{4, 0.0}}), List(b.GetImplicationsUp(0)));
    // The slots that the cleared entries would have landed in.
    EXPECT_TRUE(b.GetImplicationsLo(0).GetNum() == 0 && b.GetImplicationsUp(4).GetNum() == 0);
    EXPECT_EQ((std::vector<VbEntry>{{5, -1.0, 4.0}}), Entries(vb, 3));
    EXPECT_EQ(0, vb.GetVariableBounds(0).GetNum());
}

TEST(ImplicationsTest, AppendSameAndOtherSpace) {
    LogicContext ctx;
    Implications a(&ctx.tools, 0, 7);  // 3 constraints, 4 variables
    a.Add(3, 0, 4, 1.0);
    a.Add(3, 1, 2, 0.0);  // names constraint 2
    a.Add(2, 0, 5, 1.0);  // item constraint 2
    a.Add(6, 1, 0, 0.5);
    Implications b(&ctx.tools, 0, 7);
    b.Append(a, nullptr);
    EXPECT_EQ(4, b.GetNumImplications());
    b.Append(a, nullptr);
    EXPECT_EQ(4, b.GetNumImplications());
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(List(a.GetImplicationsLo(i)), List(b.GetImplicationsLo(i)));
        EXPECT_EQ(List(a.GetImplicationsUp(i)), List(b.GetImplicationsUp(i)));
    }

    const int map[7] = {0, 1, 2, -1, 4, 5, 7};
    Implications c(&ctx.tools, 0, 7);
    // Item 3 maps to -1 and item 6 to 7, the size, so the entries of both are dropped.
    c.Append(a, map);
    EXPECT_EQ(1, c.GetNumImplications()) << "only the entry of item 2 onto 5 has a place";
    EXPECT_EQ(1.0, c.GetImpliedBound(2, 0, 5));

    Implications d(&ctx.tools, 0, 6);  // 2 constraints, 4 variables
    // Items shift down by one constraint: 3 and 4 become 2 and 3, and 6 becomes 5. The two entries
    // involving constraint 2 are dropped because the target has only constraints 0 and 1.
    d.Append(a, 2, 4, 3, 4, nullptr);
    EXPECT_EQ(2, d.GetNumImplications());
    EXPECT_EQ(1.0, d.GetImpliedBound(2, 0, 3));
    EXPECT_EQ(0.5, d.GetImpliedBound(5, 1, 0));
}

TEST(ImplicationsTest, EmptyStoresAndMappedMergesAcrossSpaces) {
    LogicContext ctx;
    Implications none(&ctx.tools, 0, 0);
    VariableBounds noBounds(&ctx.tools, 1, 0);
    EXPECT_EQ(0, none.GetNumImplications());
    // In a store of size 0 even index 0 is out of range.
    EXPECT_EQ(TvoRetPosBug, CodeOf([&] { none.GetImplicationsLo(0); }));

    // 3 + 3 items into 2 + 3 through a map: negative and too large values are skipped.
    Implications a(&ctx.tools, 1, 6);
    a.Add(3, 0, 4, 1.0);
    a.Add(3, 1, 5, 0.0);
    a.Add(5, 1, 0, 0.0);
    const int map[6] = {0, 1, -1, 2, 3, 5};
    Implications b(&ctx.tools, 1, 5);
    // Here the map gives the target index directly: entry (3, 4) lands on (2, 3). Item 5 maps to
    // 5, the target size, which drops the other two, once as partner and once as the item itself.
    b.Append(a, 2, 3, 3, 3, map);
    EXPECT_EQ(1, b.GetNumImplications());
    EXPECT_EQ(1.0, b.GetImpliedBound(2, 0, 3));
    // Merging into an empty store drops everything quietly; it is not an error, unlike a direct
    // Add with a bad index.
    none.Append(a, 0, 0, 3, 3, nullptr);
    EXPECT_EQ(0, none.GetNumImplications());

    VariableBounds vb(&ctx.tools, 1, 6);
    vb.Add(3, 4, 1.0, 0.0);
    vb.Add(3, 5, 1.0, 0.0);
    vb.Add(4, 2, 1.0, 0.0);
    VariableBounds into(&ctx.tools, 1, 5);
    // Partner 5 maps to the target size and partner 2 to -1, leaving only the relation of 3 with
    // 4.
    into.Append(vb, 2, 3, 3, 3, map);
    EXPECT_EQ(1, into.GetNumBounds());
    EXPECT_EQ((std::vector<VbEntry>{{3, 1.0, 0.0}}), Entries(into, 2));
    noBounds.Append(vb, 0, 0, 3, 3, nullptr);
    EXPECT_EQ(0, noBounds.GetNumBounds());
}

// Message callback that appends to the wide string passed as handle. Text accumulates across
// calls, so a test has to clear the string between checks.
struct LogSink {
    static void Capture(TvoStream, const wchar_t* text, void* handle) {
        *static_cast<std::wstring*>(handle) += text;
    }
};

TEST(ImplicationsTest, DebugReportsFirstViolation) {
    LogicContext ctx;
    std::wstring out;
    ctx.tools.SetCallbackW(&LogSink::Capture, &out);
    ctx.tools.SetPrefix(false);
    Implications s(&ctx.tools, 0, 6);
    s.Add(2, 0, 4, 1.0);
    Sol<double> sol(&ctx.tools);
    // Two constraints and four variables split the six items, so item 2 is variable 0 and item 4
    // is variable 2. The stored entry then says that variable 0 at zero forces variable 2 to at
    // least 1.
    sol.ExpandCons(2);
    sol.ExpandVars(4);
    s.Debug(2, 4, sol, true, true);
    EXPECT_EQ(L"", out) << "skip";
    // The zero test is strict, so a value equal to the tolerance does not trigger the implication.
    sol.ModifyXx()[0] = 1e-6;
    s.Debug(2, 4, sol, true, false);
    s.Debug(2, 4, sol, false, false);
    EXPECT_EQ(L"", out) << "exactly 1e-6 is no premise";
    // Now the premise holds while variable 2 is still 0, below the implied bound of 1, so the
    // check must log the entry and raise the error.
    sol.ModifyXx()[0] = 0.0;
    EXPECT_EQ(TvoRetPosBug, CodeOf([&] { s.Debug(2, 4, sol, true, false); }));
    EXPECT_NE(std::wstring::npos,
              out.find(L"Implication violating debugsol k : 2 idx : 4 bnd : 1.0000000e+00"))
        << std::string(out.begin(), out.end());
    EXPECT_NE(std::wstring::npos, out.find(L"-debugsol xi : 0.0000000e+00 xidx : 0.0000000e+00"));
    out.clear();
    // Variable 2 now meets the bound exactly, which satisfies the implication with its premise
    // still true.
    sol.ModifyXx()[2] = 1.0;
    s.Debug(2, 4, sol, true, false);
    EXPECT_EQ(L"", out);
    // The string is destroyed before the context, which was declared earlier, so the callback must
    // be detached before its handle dangles.
    ctx.tools.SetCallbackW(nullptr, nullptr);
}

}  // namespace
}  // namespace tvo
