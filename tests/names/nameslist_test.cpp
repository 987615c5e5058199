/*
 * Runs NamesList through its public calls and compares the items it reports with expected texts.
 * Each test builds its own CapturedContext first and hands its tools to the list, so log text and
 * counted bytes belong to that test alone. The short tests look at duplicates, size hints and
 * copies. The long one applies each change to both the list and a vector of strings, then lets
 * ExpectNames compare the two, so the vector must be changed in step with the list.
 */
#include "names/nameslist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "names_testutil.h"

namespace tvo {
namespace {

std::wstring NameOf(const NamesList& list, int i) {
    const wchar_t* n = list.GetName(i);
    return n == nullptr ? L"<none>" : n;
}

TEST(NamesListTest, AcceptsDuplicatesWithoutComplaint) {
    CapturedContext ctx;
    NamesList list(ctx.tools);
    list.AddName(L"a");
    list.AddName(L"a");
    list.AddEmpty(1);
    // Item 2 starts without a name, so a duplicate is also tried through a rename, not only
    // through AddName.
    list.ChangeName(2, L"a");
    EXPECT_EQ(list.GetCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(NameOf(list, i), L"a");
    EXPECT_TRUE(ctx.log.empty());
}

TEST(NamesListTest, HintSizeNeverChangesItems) {
    CapturedContext ctx;
    NamesList list(ctx.tools);
    list.AddName(L"a");
    list.AddName(L"b");
    // A hint below the current count of 2 is accepted here and drops nothing; NamesMap refuses the
    // same call.
    list.HintSize(1);
    list.HintSize(1000);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(NameOf(list, 1), L"b");
}

TEST(NamesListTest, CopiesAreIndependent) {
    CapturedContext ctx;
    NamesList list(ctx.tools);
    list.AddName(L"a");
    list.AddEmpty(1);
    list.AddName(L"c");
    NamesList copy(list);
    copy.ChangeName(0, L"z");
    // Item 1 has no name in the source, so this checks that naming it in the copy leaves the
    // source's item null.
    copy.ChangeName(1, L"y");
    EXPECT_EQ(NameOf(list, 0), L"a");
    EXPECT_EQ(NameOf(list, 1), L"<none>");
    EXPECT_EQ(NameOf(copy, 0), L"z");
    EXPECT_EQ(NameOf(copy, 2), L"c");
}

TEST(NamesListTest, CopyForAnotherContextIsCountedThere) {
    CapturedContext a;
    CapturedContext b;
    NamesList list(a.tools);
    list.AddName(L"a");
    list.AddName(L"b");
    const long long bBefore = b.NamesBytes();
    {
        // Despite its name this is a copy: the new list takes its memory from b's tools, so b's
        // byte count must rise.
        NamesList moved(b.tools, list);
        EXPECT_EQ(NameOf(moved, 1), L"b");
        EXPECT_GT(b.NamesBytes(), bBefore);
    }
    // The inner block has ended, so the copy is destroyed and its bytes must be back before this
    // comparison.
    EXPECT_EQ(b.NamesBytes(), bBefore);
}

// The names of a list against a vector of the expected texts ("" for no name).
void ExpectNames(NamesList& list, const std::vector<std::wstring>& expected, int step) {
    // A failed ASSERT leaves only this helper, not the calling test. It stops the loop from
    // indexing past the end of expected when the counts differ.
    ASSERT_EQ(list.GetCount(), static_cast<int>(expected.size())) << step;
    for (int i = 0; i < list.GetCount(); ++i) {
        const wchar_t* n = list.GetName(i);
        if (expected[i].empty()) {
            EXPECT_EQ(n, nullptr) << step << " item " << i;
        } else {
            ASSERT_NE(n, nullptr) << step << " item " << i;
            EXPECT_EQ(std::wstring(n), expected[i]) << step << " item " << i;
        }
        EXPECT_EQ(list.GetNameSize(i, false), static_cast<int>(expected[i].size())) << step << " item " << i;
    }
}

// Names that grow, shrink, vanish, come from the list itself and leave unused text behind, so
// that the text block is written in place, extended, moved and compacted.
TEST(NamesListTest, ChangesKeepEveryNameThroughTheTextBlock) {
    CapturedContext ctx;
    NamesList list(ctx.tools);
    std::vector<std::wstring> expected;
    enum Op { AddEmpty, Add, Change, CopyFrom, Cut, Drop };
    // The meaning of a and b depends on op: AddEmpty adds a items, Change renames item a, CopyFrom
    // gives item a the name of item b, Cut removes items a up to but not including b, and Drop
    // keeps the first a items.
    struct Step {
        Op op;
        int a;
        int b;
        const wchar_t* text;
    };
    // The order matters, because later steps use positions left by earlier ones. After the twelfth
    // step there are five items; Cut 1,3 leaves three, Drop 2 leaves two, and the last Drop 0
    // empties the list, so the random part below starts from no items.
    const Step steps[] = {
        {AddEmpty, 3, 0, nullptr},
        {Change, 1, 0, L"middle"},
        {Change, 1, 0, L"mid"},
        {Change, 1, 0, L"longer than before"},
        {Add, 0, 0, L"d"},
        {Change, 0, 0, L""},
        {Change, 2, 0, L"x"},
        {CopyFrom, 0, 1, nullptr},
        {CopyFrom, 1, 1, nullptr},
        {CopyFrom, 3, 0, nullptr},
        {Change, 1, 0, nullptr},
        {Add, 0, 0, L"e"},
        {Cut, 1, 3, nullptr},
        {Drop, 2, 0, nullptr},
        {Change, 1, 0, L"\u00e9t\u00e9"},
        {AddEmpty, 0, 0, nullptr},
        {Cut, 0, 0, nullptr},
        {Drop, 0, 0, nullptr},
    };
    int stepNo = 0;
    for (const Step& st : steps) {
        switch (st.op) {
            case AddEmpty:
                list.AddEmpty(st.a);
                expected.resize(expected.size() + static_cast<std::size_t>(st.a));
                break;
            case Add:
                list.AddName(st.text);
                expected.push_back(st.text);
                break;
            case Change:
                list.ChangeName(st.a, st.text);
                // A null text and an empty one both mean no name, and a std::wstring can't be
                // assigned from null.
                expected[st.a] = st.text == nullptr ? L"" : st.text;
                break;
            case CopyFrom:
                // The source is the list's own text, which a longer name may move.
                list.ChangeName(st.a, list.GetName(st.b));
                expected[st.a] = expected[st.b];
                break;
            case Cut:
                list.DeleteFromTo(st.a, st.b);
                expected.erase(expected.begin() + st.a, expected.begin() + st.b);
                break;
            case Drop:
                list.Del(st.a);
                expected.resize(static_cast<std::size_t>(st.a));
                break;
        }
        ExpectNames(list, expected, stepNo++);
    }
    // Many changes of growing and shrinking length over a few hundred items.
    list.AddEmpty(300);
    expected.resize(300);
    // A fixed seed and unsigned arithmetic, which wraps by definition, make every run repeat the
    // same changes.
    unsigned seed = 12345;
    for (int round = 0; round < 3000; ++round) {
        seed = seed * 1103515245u + 12345u;
        const int i = static_cast<int>((seed >> 8) % 300u);
        // Lengths run from 0 to 39, and 0 makes the item unnamed. Item and length come from
        // different bits of the seed.
        const std::size_t length = (seed >> 20) % 40u;
        std::wstring text(length, static_cast<wchar_t>(L'a' + round % 26));
        if (length > 0) text[0] = static_cast<wchar_t>(L'A' + i % 26);
        list.ChangeName(i, text.c_str());
        expected[static_cast<std::size_t>(i)] = text;
        if (round % 500 == 0) ExpectNames(list, expected, 1000 + round);
        // The full comparison for round 1500 has just run. Removing items 10 to 199 leaves 110,
        // and adding 190 restores 300, so i stays in range in later rounds.
        if (round == 1500) {
            list.DeleteFromTo(10, 200);
            expected.erase(expected.begin() + 10, expected.begin() + 200);
            list.AddEmpty(190);
            expected.resize(300);
        }
    }
    ExpectNames(list, expected, 9999);
    NamesList copy(list);
    ExpectNames(copy, expected, 10000);
}

}  // namespace
}  // namespace tvo
