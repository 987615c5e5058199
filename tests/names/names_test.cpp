/*
 * Exercises a name table in its two forms, a list that accepts duplicate names and a map form that
 * refuses them. A lookup or DeleteIdx switches a list to maps, and this is when duplicates already
 * present come to light. The tests compare the names by position before and after such switches,
 * and also after failed ones, copies, swaps and clearing. The captured context supplies the log
 * text and the count of bytes held for names.
 */
#include "names/names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "names_testutil.h"

namespace tvo {
namespace {

// Reads by position, which also works while the list holds duplicates. Unnamed items, whose name
// is null, become a visible marker so that they take part in comparisons.
std::vector<std::wstring> Contents(const Names& t) {
    std::vector<std::wstring> out;
    for (int i = 0; i < t.GetSize(); ++i) {
        const wchar_t* n = t.GetName(i);
        out.push_back(n == nullptr ? L"<none>" : n);
    }
    return out;
}

class NamesTest : public ::testing::Test {
protected:
    NamesTest() : names_(ctx_.tools) {}

    // Declared before names_, because the table is built on its tools and must be destroyed before
    // them.
    CapturedContext ctx_;
    Names names_;
};

TEST_F(NamesTest, LookupSwitchesToMapMode) {
    EXPECT_FALSE(names_.IsMapMode());
    EXPECT_EQ(names_.GetSize(), 0);
    names_.AddEmpty(3);
    names_.ChangeName(1, L"x");
    EXPECT_EQ(names_.GetName(0), nullptr);
    EXPECT_EQ(names_.GetIdx(L"x"), 1);
    EXPECT_TRUE(names_.IsMapMode());
    EXPECT_EQ(names_.GetIdx(L"y"), -1);
    EXPECT_EQ(names_.GetIdx(L""), -1);
    EXPECT_EQ(names_.GetName(0), nullptr);
    EXPECT_EQ(names_.GetName(2), nullptr);
    EXPECT_EQ(Contents(names_), (std::vector<std::wstring>{L"<none>", L"x", L"<none>"}));
}

TEST_F(NamesTest, DuplicatesFromListModeAreReportedAtTheSwitch) {
    names_.AddName(L"a");
    names_.AddName(L"b");
    // List mode takes the second "a" without complaint; the conflict appears only at the lookup
    // below.
    names_.ChangeName(1, L"a");
    EXPECT_EQ(CodeOf([&] { names_.GetIdx(L"a"); }), TvoRetNameDup);
    EXPECT_NE(ctx_.log.find(L"Tarvo found a duplicate name : a\n"), std::wstring::npos) << ctx_.log;
    EXPECT_FALSE(names_.IsMapMode());
    EXPECT_EQ(Contents(names_), (std::vector<std::wstring>{L"a", L"a"}));
    const int none[] = {0};
    // DeleteIdx switches to maps before it deletes, so it fails on the same duplicate and both
    // items remain.
    EXPECT_EQ(CodeOf([&] { names_.DeleteIdx(1, none); }), TvoRetNameDup);
    EXPECT_EQ(names_.GetSize(), 2);

    names_.ChangeName(1, L"b");
    EXPECT_EQ(names_.GetIdx(L"b"), 1);
    EXPECT_TRUE(names_.IsMapMode());
    // In map mode the conflict is reported by the renaming itself, not by a later lookup.
    EXPECT_EQ(CodeOf([&] { names_.ChangeName(0, L"b"); }), TvoRetNameDup);
    names_.ChangeName(0, nullptr);
    names_.ChangeName(1, L"");
    EXPECT_EQ(Contents(names_), (std::vector<std::wstring>{L"<none>", L"<none>"}));
}

TEST_F(NamesTest, AFailedSwitchGivesEveryNameBackInPlace) {
    // The duplicate comes last, after names and an unnamed item have moved to the map form.
    names_.AddName(L"a");
    names_.AddEmpty(1);
    names_.AddName(L"b");
    names_.AddName(L"c");
    names_.AddName(L"b");
    const std::vector<std::wstring> before = Contents(names_);
    // The name looked up is unique, but the switch takes in the whole table and meets "b" at items
    // 2 and 4.
    EXPECT_EQ(CodeOf([&] { names_.GetIdx(L"c"); }), TvoRetNameDup);
    EXPECT_FALSE(names_.IsMapMode());
    EXPECT_EQ(Contents(names_), before);

    // Renaming the second "b" removes the conflict, so the same lookup now succeeds with all
    // positions unchanged.
    names_.ChangeName(4, L"d");
    EXPECT_EQ(names_.GetIdx(L"c"), 3);
    EXPECT_EQ(names_.GetIdx(L"d"), 4);
    EXPECT_EQ(Contents(names_), (std::vector<std::wstring>{L"a", L"<none>", L"b", L"c", L"d"}));
}

TEST_F(NamesTest, DeleteIdxOfNothingStillSwitchesMode) {
    names_.AddName(L"a");
    names_.DeleteIdx(0, nullptr);
    EXPECT_TRUE(names_.IsMapMode());
    EXPECT_EQ(Contents(names_), (std::vector<std::wstring>{L"a"}));
    // The size stays 1, so the 0 is not taken as the index of an item to remove.
    names_.Delete(0);
    EXPECT_EQ(names_.GetSize(), 1);
}

TEST_F(NamesTest, SwitchesBackAndForthKeepNames) {
    names_.AddName(L"a");
    names_.AddEmpty(1);
    names_.AddName(L"c");
    names_.SwitchToList();  // already list mode
    // Switching to the mode already in use is allowed and changes nothing.
    names_.SwitchToMaps();
    names_.SwitchToMaps();
    EXPECT_TRUE(names_.IsMapMode());
    names_.SwitchToList();
    EXPECT_FALSE(names_.IsMapMode());
    EXPECT_EQ(Contents(names_), (std::vector<std::wstring>{L"a", L"<none>", L"c"}));
}

TEST_F(NamesTest, CopyOfMapModeTableIsInListMode) {
    names_.AddName(L"a");
    names_.AddName(L"b");
    ASSERT_EQ(names_.GetIdx(L"b"), 1);
    Names copy(names_);
    EXPECT_FALSE(copy.IsMapMode());
    EXPECT_TRUE(names_.IsMapMode());
    EXPECT_EQ(Contents(copy), Contents(names_));
    copy.ChangeName(0, L"z");
    // Comparing with a wstring compares the text, not the pointers. The original keeps "a", so the
    // copy owns its names.
    EXPECT_EQ(names_.GetName(0), std::wstring(L"a"));
}

TEST_F(NamesTest, SwapExchangesNamesUnderEachOwnContext) {
    CapturedContext other;
    // Taken before the second table exists, so that its whole use of memory lies above this
    // baseline.
    const long long otherBaseline = other.NamesBytes();
    {
        Names theirs(other.tools);
        names_.AddName(L"p");
        names_.AddName(L"q");
        ASSERT_EQ(names_.GetIdx(L"q"), 1);
        theirs.AddName(L"x");
        theirs.AddEmpty(1);
        theirs.AddName(L"z");

        // Swapping a table with itself must not lose its names.
        names_.Swap(names_);
        EXPECT_EQ(Contents(names_), (std::vector<std::wstring>{L"p", L"q"}));

        // One table is in map mode and the other in list mode; both come out as lists.
        names_.Swap(theirs);
        EXPECT_FALSE(names_.IsMapMode());
        EXPECT_FALSE(theirs.IsMapMode());
        EXPECT_EQ(Contents(names_), (std::vector<std::wstring>{L"x", L"<none>", L"z"}));
        EXPECT_EQ(Contents(theirs), (std::vector<std::wstring>{L"p", L"q"}));
        // The two names that moved over are now counted in the other context. The block ends here
        // to destroy that table before the final count.
        EXPECT_GT(other.NamesBytes(), otherBaseline);
    }
    // Everything the other table held was counted, and given back, under its own context.
    EXPECT_EQ(other.NamesBytes(), otherBaseline);
}

TEST_F(NamesTest, ClearKeepsTheMode) {
    names_.AddName(L"a");
    names_.GetIdx(L"a");
    names_.Clear();
    EXPECT_TRUE(names_.IsMapMode());
    EXPECT_EQ(names_.GetSize(), 0);
    // The first "a" is accepted, so the maps kept nothing from before Clear(); the second is
    // refused at once because map mode remained.
    names_.AddName(L"a");
    EXPECT_EQ(CodeOf([&] { names_.AddName(L"a"); }), TvoRetNameDup);

    Names list(ctx_.tools);
    list.AddName(L"a");
    list.Clear();
    EXPECT_FALSE(list.IsMapMode());
    EXPECT_EQ(list.GetSize(), 0);
}

}  // namespace
}  // namespace tvo
