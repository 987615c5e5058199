/*
 * Checks NamesMap, which gives each named item a position and finds it again by name through a
 * hash index. The tests change the map by public calls, then ask NamesMapPeer to compare its
 * names, records, marks and index with each other, so a change that updates one and not the others
 * shows up. Refused calls are checked for their code and for leaving the contents as they were.
 * Several tests rely on exact bucket counts and on the stamp that DeleteIdx advances.
 */
#include "names/namesmap.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "names_testutil.h"

namespace tvo {

// Stands outside the unnamed namespace, so it is tvo::NamesMapPeer itself and can be named from
// other files.
class NamesMapPeer {
public:
    static std::size_t Buckets(const NamesMap& m) { return m.index_.bucket_count(); }
    static std::size_t BucketCapacity(const NamesMap& m) { return m.buckets_.capacity(); }
    static std::size_t RecordCapacity(const NamesMap& m) { return m.records_.capacity(); }
    // Returns a reference so a test can move the stamp close to its limit without making billions
    // of deletions.
    static int& Stamp(NamesMap& m) { return m.markStamp_; }
    static const std::vector<int, MemStl<int>>& Marks(const NamesMap& m) { return m.marks_; }

    // Every data-model invariant of the map.
    static void ExpectConsistent(const NamesMap& m) {
        // These three are ASSERTs because the loop below indexes all three vectors up to count_.
        ASSERT_EQ(m.names_.size(), static_cast<std::size_t>(m.count_));
        ASSERT_EQ(m.records_.size(), static_cast<std::size_t>(m.count_));
        ASSERT_EQ(m.marks_.size(), static_cast<std::size_t>(m.count_));
        EXPECT_EQ(m.index_.bucket_count(), m.buckets_.size());
        std::size_t named = 0;
        for (int i = 0; i < m.count_; ++i) {
            const NamesElem& rec = m.records_[i];
            EXPECT_EQ(rec.idx_, i);
            EXPECT_EQ(rec.name_, m.names_[i]);
            // An item is in the index exactly when it has a name, so looking up an empty text
            // can't find an unnamed item.
            EXPECT_EQ(rec.is_linked(), !rec.name_.empty()) << i;
            if (!rec.name_.empty()) {
                ++named;
                // Finding each name at its own position shows both that no two items share a name
                // and that positions were renumbered after a deletion.
                EXPECT_EQ(m.GetIdx(rec.name_.c_str()), i);
            }
            // A mark ahead of the stamp could equal a later stamp and make an unlisted item look
            // listed.
            EXPECT_LE(m.marks_[i], m.markStamp_);
        }
        EXPECT_EQ(m.index_.size(), named);
        // There is at least one bucket for each named item, so the load never exceeds one.
        EXPECT_LE(named, m.index_.bucket_count());
    }
};

namespace {

std::vector<std::wstring> Contents(const NamesMap& m) {
    std::vector<std::wstring> out;
    for (int i = 0; i < m.GetCount(); ++i) {
        const wchar_t* n = m.GetName(i);
        out.push_back(n == nullptr ? L"<none>" : n);
    }
    return out;
}

class NamesMapTest : public ::testing::Test {
protected:
    NamesMapTest() : map_(ctx_.tools) {}

    void AddAbcde() {
        for (const wchar_t* n : {L"a", L"b", L"c", L"d", L"e"}) map_.AddName(n);
    }

    // Declared before map_, because the map is built from its tools and must be destroyed while
    // they still exist.
    CapturedContext ctx_;
    NamesMap map_;
};

TEST(NameHashTest, KnownValues) {
    EXPECT_EQ(NameHash(L""), 0u);
    EXPECT_EQ(NameHash(L"a"), 2654435866u);
    EXPECT_EQ(NameHash(L"abc"), 45253553885666u);
    // The same value as the line above, in hexadecimal. It needs more than 32 bits, so a hash cut
    // to 32 bits would fail.
    EXPECT_EQ(NameHash(L"abc"), 0x29286A0111E2u);
}

TEST_F(NamesMapTest, GrowsByTheFactorOneAndAFifthOneNameAtATime) {
    EXPECT_EQ(NamesMapPeer::Buckets(map_), 1u);
    EXPECT_EQ(map_.GetIdx(L"x"), -1);
    // (items after which the index was rebuilt, bucket count after it)
    std::vector<std::pair<int, std::size_t>> rebuilds;
    std::size_t capacity = NamesMapPeer::RecordCapacity(map_);
    for (int k = 1; k <= 39; ++k) {
        map_.AddName((L"n" + std::to_wstring(k)).c_str());
        // Record capacity signals the rebuild because the bucket count can't: it is 1 both before
        // and after the first name.
        if (NamesMapPeer::RecordCapacity(map_) != capacity) {
            capacity = NamesMapPeer::RecordCapacity(map_);
            rebuilds.emplace_back(k, NamesMapPeer::Buckets(map_));
        }
    }
    // The bucket count is 1.2 times the item count, rounded down: 5 items give 6 and 7 give 8
    // (from 8.4). The next rebuild comes with the first item past that number, so 6 buckets last
    // until item 7.
    const std::vector<std::pair<int, std::size_t>> expected = {
        {1, 1},   {2, 2},   {3, 3},   {4, 4},   {5, 6},   {7, 8},   {9, 10},
        {11, 13}, {14, 16}, {17, 20}, {21, 25}, {26, 31}, {32, 38}, {39, 46}};
    EXPECT_EQ(rebuilds, expected);
    EXPECT_EQ(NamesMapPeer::BucketCapacity(map_), NamesMapPeer::Buckets(map_));
    NamesMapPeer::ExpectConsistent(map_);
}

TEST_F(NamesMapTest, AddEmptySizesIndexAndRecords) {
    map_.AddEmpty(3);
    EXPECT_EQ(NamesMapPeer::Buckets(map_), 3u);
    EXPECT_EQ(map_.GetIdx(L""), -1);
    NamesMapPeer::ExpectConsistent(map_);

    CapturedContext other;
    NamesMap big(other.tools);
    big.AddEmpty(100);
    // The same factor gives 120 buckets for 100 items, while the records get exactly 100 places
    // when added in one call.
    EXPECT_EQ(NamesMapPeer::Buckets(big), 120u);
    EXPECT_EQ(NamesMapPeer::RecordCapacity(big), 100u);
}

TEST_F(NamesMapTest, DuplicateAddIsLoggedRefusedAndLeavesNothingBehind) {
    map_.AddName(L"a");
    map_.AddName(L"b");
    EXPECT_EQ(map_.GetIdx(L"b"), 1);
    EXPECT_EQ(CodeOf([&] { map_.AddName(L"a"); }), TvoRetNameDup);
    EXPECT_NE(ctx_.log.find(L"Tarvo found a duplicate name : a\n"), std::wstring::npos) << ctx_.log;
    EXPECT_EQ(map_.GetCount(), 2);
    EXPECT_EQ(map_.GetIdx(L"a"), 0);
    EXPECT_EQ(map_.GetIdx(L"b"), 1);
    NamesMapPeer::ExpectConsistent(map_);
    // The refused name used up no position, so the next one gets 2.
    map_.AddName(L"c");
    EXPECT_EQ(map_.GetIdx(L"c"), 2);
    NamesMapPeer::ExpectConsistent(map_);
}

TEST_F(NamesMapTest, RenamingKeepsTheIndexExact) {
    map_.AddName(L"x");
    map_.AddName(L"b");
    // The duplicate check must not count the item being renamed as its own rival.
    map_.ChangeName(0, L"x");  // its own name again
    EXPECT_EQ(map_.GetIdx(L"x"), 0);

    EXPECT_EQ(CodeOf([&] { map_.ChangeName(1, L"x"); }), TvoRetNameDup);
    // The refused item keeps its old name, still indexed.
    EXPECT_EQ(Contents(map_), (std::vector<std::wstring>{L"x", L"b"}));
    EXPECT_EQ(map_.GetIdx(L"b"), 1);
    EXPECT_EQ(map_.GetIdx(L"x"), 0);
    NamesMapPeer::ExpectConsistent(map_);

    map_.ChangeName(0, nullptr);
    EXPECT_EQ(map_.GetIdx(L"x"), -1);
    // This succeeds only if clearing item 0 also took its name out of the index.
    map_.ChangeName(1, L"x");  // the name is free now
    EXPECT_EQ(map_.GetIdx(L"x"), 1);
    map_.ChangeName(1, L"");
    EXPECT_EQ(map_.GetIdx(L"x"), -1);
    NamesMapPeer::ExpectConsistent(map_);
}

TEST_F(NamesMapTest, DeleteIdxRemovesListedItemsOnce) {
    AddAbcde();
    // Position 3 is listed twice but removes one item, so three entries take two of the five
    // items. The rest move down in order, and "e" goes from 4 to 2.
    const int idx[] = {3, 1, 3};
    map_.DeleteIdx(3, idx);
    EXPECT_EQ(Contents(map_), (std::vector<std::wstring>{L"a", L"c", L"e"}));
    EXPECT_EQ(map_.GetIdx(L"e"), 2);
    EXPECT_EQ(map_.GetIdx(L"b"), -1);
    NamesMapPeer::ExpectConsistent(map_);

    // Position 0 is valid but 3 is not, as three items remain. The whole call must be refused
    // before anything is removed, which the contents check below confirms.
    const int outside[] = {0, 3};
    EXPECT_EQ(CodeOf([&] { map_.DeleteIdx(2, outside); }), TvoRetPosBug);
    map_.DeleteIdx(0, nullptr);
    EXPECT_EQ(Contents(map_), (std::vector<std::wstring>{L"a", L"c", L"e"}));
    NamesMapPeer::ExpectConsistent(map_);
    EXPECT_EQ(CodeOf([&] { map_.DeleteIdx(1, nullptr); }), TvoRetPosBug);
}

TEST_F(NamesMapTest, DeleteIdxStampWrapResetsMarks) {
    AddAbcde();
    map_.AddEmpty(1);
    // One below the largest 32-bit int. The next DeleteIdx starts the stamp over at 1, so old
    // marks have to be reset with it.
    NamesMapPeer::Stamp(map_) = 2147483646;
    const int idx[] = {4, 0, 5};
    map_.DeleteIdx(3, idx);
    EXPECT_EQ(NamesMapPeer::Stamp(map_), 1);
    EXPECT_EQ(Contents(map_), (std::vector<std::wstring>{L"b", L"c", L"d"}));
    NamesMapPeer::ExpectConsistent(map_);
    // The next deletion uses stamp 2 and still takes only what it lists.
    const int next[] = {1};
    map_.DeleteIdx(1, next);
    EXPECT_EQ(Contents(map_), (std::vector<std::wstring>{L"b", L"d"}));
    NamesMapPeer::ExpectConsistent(map_);
}

TEST_F(NamesMapTest, DeletionsKeepIndexExactOverAMix) {
    for (int k = 0; k < 200; ++k) {
        if (k % 7 == 3) {
            map_.AddEmpty(1);
        } else {
            map_.AddName((L"v" + std::to_wstring(k)).c_str());
        }
    }
    map_.DeleteFromTo(10, 60);
    std::vector<int> idx;
    // 150 items are left after the range is cut, so this lists 50 of them. Position 10 then holds
    // v60 and 11 holds v61; four lower positions (0, 3, 6, 9) are removed, which brings them to 6
    // and 7.
    for (int i = 0; i < map_.GetCount(); i += 3) idx.push_back(i);
    map_.DeleteIdx(static_cast<int>(idx.size()), idx.data());
    map_.Delete(20);
    NamesMapPeer::ExpectConsistent(map_);
    EXPECT_EQ(map_.GetName(0), std::wstring(L"v1"));
    EXPECT_EQ(map_.GetIdx(L"v0"), -1);
    // After the range went, positions 0, 3, 6, ... went: v0, v9, v62, ... with them.
    EXPECT_EQ(map_.GetIdx(L"v9"), -1);
    EXPECT_EQ(map_.GetIdx(L"v60"), 6);
    EXPECT_EQ(map_.GetIdx(L"v61"), 7);
    EXPECT_EQ(map_.GetIdx(L"v62"), -1);
}

TEST_F(NamesMapTest, HintBelowCountIsRefused) {
    AddAbcde();
    EXPECT_EQ(CodeOf([&] { map_.HintSize(4); }), TvoRetPosBug);
    // A hint equal to the count is allowed; only a smaller one is refused.
    map_.HintSize(5);
    map_.HintSize(64);
    EXPECT_EQ(map_.GetCount(), 5);
    NamesMapPeer::ExpectConsistent(map_);
}

TEST_F(NamesMapTest, NullLookupIsRefused) {
    EXPECT_EQ(CodeOf([&] { map_.GetIdx(nullptr); }), TvoRetPosBug);
}

TEST_F(NamesMapTest, ClearKeepsBucketsAndAcceptsNamesAgain) {
    for (int k = 0; k < 11; ++k) map_.AddName((L"n" + std::to_wstring(k)).c_str());
    EXPECT_EQ(NamesMapPeer::Buckets(map_), 13u);
    map_.Clear();
    EXPECT_EQ(map_.GetCount(), 0);
    // 11 names gave 13 buckets (13.2 rounded down), and clearing keeps them although the items are
    // gone.
    EXPECT_EQ(NamesMapPeer::Buckets(map_), 13u);
    EXPECT_EQ(NamesMapPeer::Stamp(map_), 0);
    // The name was in the map before Clear, so accepting it shows that the old index entries went
    // too.
    map_.AddName(L"n3");
    EXPECT_EQ(map_.GetIdx(L"n3"), 0);
    EXPECT_EQ(CodeOf([&] { map_.AddName(L"n3"); }), TvoRetNameDup);
    NamesMapPeer::ExpectConsistent(map_);
}

TEST(NamesMapMemoryTest, EverythingIsCountedUnderNamesAndGivenBack) {
    CapturedContext ctx;
    const long long before = ctx.NamesBytes();
    {
        NamesMap map(ctx.tools);
        for (int k = 0; k < 50; ++k) map.AddName((L"some longer name " + std::to_wstring(k)).c_str());
        EXPECT_GT(ctx.NamesBytes(), before);
    }
    // The map has been destroyed here, so even the bucket array that Clear keeps must have been
    // given back.
    EXPECT_EQ(ctx.NamesBytes(), before);
}

}  // namespace
}  // namespace tvo
