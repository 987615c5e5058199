// Behaviour that the list and the map storage share, run on both.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "names/nameslist.h"
#include "names/namesmap.h"
#include "names_testutil.h"

namespace tvo {
namespace {

// Holds one storage of the type under test and its own context. Storage needs the calls that both
// classes share, with the same meaning. Tests reach members through this->, because the base class
// depends on the type parameter and plain names would not be looked up in it.
template <class Storage>
class NameStorageTest : public ::testing::Test {
protected:
    NameStorageTest() : store_(ctx_.tools) {}

    void AddNames(std::initializer_list<const wchar_t*> names) {
        for (const wchar_t* n : names) store_.AddName(n);
    }

    std::vector<std::wstring> Contents() const {
        std::vector<std::wstring> out;
        for (int i = 0; i < store_.GetCount(); ++i) {
            const wchar_t* n = store_.GetName(i);
            out.push_back(n == nullptr ? L"<none>" : n);
        }
        return out;
    }

    // Must come before store_, which is built from these tools and has to be destroyed first.
    CapturedContext ctx_;
    Storage store_;
};

// Each TYPED_TEST below runs once for each type, so names within one storage must differ: the map
// refuses duplicates even though the list accepts them.
typedef ::testing::Types<NamesList, NamesMap> Storages;
TYPED_TEST_SUITE(NameStorageTest, Storages);

TYPED_TEST(NameStorageTest, NewStorageIsEmptyAndRefusesItemZero) {
    EXPECT_EQ(this->store_.GetCount(), 0);
    EXPECT_EQ(CodeOf([&] { this->store_.GetName(0); }), TvoRetPosBug);
    EXPECT_EQ(CodeOf([&] { this->store_.GetNameSize(0, false); }), TvoRetPosBug);
    EXPECT_EQ(CodeOf([&] { this->store_.ChangeName(0, L"x"); }), TvoRetPosBug);
    // A bad position is reported by its code alone, with nothing written to the log.
    EXPECT_TRUE(this->ctx_.log.empty());
}

TYPED_TEST(NameStorageTest, EmptyItemsHaveNoName) {
    this->store_.AddEmpty(0);
    EXPECT_EQ(this->store_.GetCount(), 0);
    this->store_.AddEmpty(3);
    ASSERT_EQ(this->store_.GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(this->store_.GetName(i), nullptr);
        EXPECT_EQ(this->store_.GetNameSize(i, false), 0);
        EXPECT_EQ(this->store_.GetNameSize(i, true), 0);
    }
    this->store_.ChangeName(1, L"x");
    // Null and empty text both take the name away when renaming. AddName differs: it accepts an
    // empty text and adds an unnamed item, but refuses null.
    this->store_.ChangeName(1, nullptr);
    EXPECT_EQ(this->store_.GetName(1), nullptr);
    this->store_.ChangeName(2, L"y");
    this->store_.ChangeName(2, L"");
    EXPECT_EQ(this->store_.GetName(2), nullptr);
    this->store_.AddName(L"");
    EXPECT_EQ(this->store_.GetName(3), nullptr);
}

TYPED_TEST(NameStorageTest, RefusesNegativeCountsAndNullNames) {
    this->AddNames({L"a"});
    EXPECT_EQ(CodeOf([&] { this->store_.AddEmpty(-1); }), TvoRetPosBug);
    EXPECT_EQ(CodeOf([&] { this->store_.AddName(nullptr); }), TvoRetPosBug);
    // The refused calls must not leave a half-added item behind.
    EXPECT_EQ(this->Contents(), (std::vector<std::wstring>{L"a"}));
}

TYPED_TEST(NameStorageTest, NameSizesInWideCharactersAndUtf8Bytes) {
    struct Case {
        std::wstring name;
        int wide;
        int utf8;
    };
    // The byte counts cover both sides of a UTF-8 boundary: U+07FF is the last character of two
    // bytes and U+0800 the first of three. The mixed name gives 1 + 3 + 4 = 8. Counting U+1F600 as
    // one wide character requires a 32-bit wchar_t; with 16 bits it would be two.
    const std::vector<Case> cases = {
        {L"abc", 3, 3},
        {L"\u00e9", 1, 2},
        {L"\u07ff", 1, 2},
        {L"\u0800", 1, 3},
        {L"\u20ac", 1, 3},
        {L"\U0001F600", 1, 4},
        {L"a\u20ac\U0001F600", 3, 8},
        // Far beyond any fixed conversion buffer.
        {std::wstring(600, L'\u20ac'), 600, 1800},
    };
    for (const Case& c : cases) this->store_.AddName(c.name.c_str());
    for (int i = 0; i < static_cast<int>(cases.size()); ++i) {
        EXPECT_EQ(this->store_.GetNameSize(i, false), cases[i].wide) << i;
        EXPECT_EQ(this->store_.GetNameSize(i, true), cases[i].utf8) << i;
    }
}

TYPED_TEST(NameStorageTest, NameWithoutUtf8FormGivesCode34) {
    // A lone surrogate is a valid wchar_t value but has no UTF-8 encoding, so the name can be
    // stored and counted, and only the UTF-8 size fails.
    const wchar_t surrogate[] = {0xD800, 0};
    this->store_.AddName(surrogate);
    EXPECT_EQ(this->store_.GetNameSize(0, false), 1);
    EXPECT_EQ(CodeOf([&] { this->store_.GetNameSize(0, true); }), TvoRetUtf8Conversion);
    EXPECT_EQ(this->store_.GetCount(), 1);
}

TYPED_TEST(NameStorageTest, DeleteFromToOnFiveNames) {
    struct Case {
        int from, to;
        int code;
        std::vector<std::wstring> left;
    };
    const std::vector<std::wstring> all = {L"a", L"b", L"c", L"d", L"e"};
    // The range includes from and excludes to, so {1, 3} removes "b" and "c". An empty or reversed
    // range inside the storage does nothing and gives code 0, but {6, 6} is refused although it is
    // empty, because 6 lies beyond the count of 5.
    const std::vector<Case> cases = {
        {1, 3, 0, {L"a", L"d", L"e"}},
        {0, 5, 0, {}},
        {5, 5, 0, all},
        {2, 2, 0, all},
        {3, 1, 0, all},
        {4, 5, 0, {L"a", L"b", L"c", L"d"}},
        {0, 1, 0, {L"b", L"c", L"d", L"e"}},
        {6, 6, TvoRetPosBug, all},
        {0, 6, TvoRetPosBug, all},
        {-1, 2, TvoRetPosBug, all},
    };
    for (const Case& c : cases) {
        // Starts each case from the same five names whatever the previous one removed. The map
        // could not take the names again without it.
        this->store_.Clear();
        this->AddNames({L"a", L"b", L"c", L"d", L"e"});
        EXPECT_EQ(CodeOf([&] { this->store_.DeleteFromTo(c.from, c.to); }), c.code) << c.from << "," << c.to;
        EXPECT_EQ(this->Contents(), c.left) << c.from << "," << c.to;
    }
}

TYPED_TEST(NameStorageTest, DeleteLastItems) {
    struct Case {
        int num;
        int code;
        int left;
    };
    const std::vector<Case> cases = {
        {0, 0, 3}, {1, 0, 2}, {3, 0, 0}, {4, TvoRetPosBug, 3}, {-1, TvoRetPosBug, 3}};
    for (const Case& c : cases) {
        this->store_.Clear();
        this->AddNames({L"a", L"b", L"c"});
        // Delete takes a number of items from the end, so 3 of 3 is the most allowed and 4 is
        // refused without removing any.
        EXPECT_EQ(CodeOf([&] { this->store_.Delete(c.num); }), c.code) << c.num;
        EXPECT_EQ(this->store_.GetCount(), c.left) << c.num;
    }
    this->store_.Clear();
    this->AddNames({L"a", L"b", L"c"});
    // Del takes the position of the first item to go, not a number: Del(1) leaves one name, where
    // Delete(1) would leave two.
    this->store_.Del(1);
    EXPECT_EQ(this->Contents(), (std::vector<std::wstring>{L"a"}));
}

TYPED_TEST(NameStorageTest, ClearGivesStorageBackAndRestartsNumbering) {
    const long long before = this->ctx_.NamesBytes();
    // Clearing a storage that never held an item must work as well.
    this->store_.Clear();
    this->AddNames({L"a", L"b"});
    this->store_.HintSize(50);
    EXPECT_EQ(this->store_.GetCount(), 2);
    EXPECT_GT(this->ctx_.NamesBytes(), before);
    this->store_.Clear();
    EXPECT_EQ(this->store_.GetCount(), 0);
    this->AddNames({L"c"});
    EXPECT_EQ(this->Contents(), (std::vector<std::wstring>{L"c"}));
    // Room for 50 items makes the memory that Clear returns visible beside the bucket array that
    // the map keeps.
    this->store_.HintSize(50);
    const long long full = this->ctx_.NamesBytes();
    this->store_.Clear();
    // The map keeps its bucket array; every other vector is given back.
    EXPECT_LT(this->ctx_.NamesBytes(), full);
}

}  // namespace
}  // namespace tvo
