#include "names/nameslist.h"

#include <gtest/gtest.h>

#include <string>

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
        NamesList moved(b.tools, list);
        EXPECT_EQ(NameOf(moved, 1), L"b");
        EXPECT_GT(b.NamesBytes(), bBefore);
    }
    EXPECT_EQ(b.NamesBytes(), bBefore);
}

}  // namespace
}  // namespace tvo
