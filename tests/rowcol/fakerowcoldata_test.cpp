/*
 * Checks a view laid over a bound table, which can replace the keys, objective, lower or upper
 * bounds with its own copies while the table stays unchanged. Parts not installed are read
 * straight from the table, so the tests compare pointers as well as values. Each number is kept
 * both in an array and in a per-item record, and both must agree. The copies come from memory
 * pools chosen by the view's second argument, which must be free again after the last revert or
 * the destructor.
 */
#include "rowcol/fakerowcoldata.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rowcol_testutil.h"

namespace tvo {
namespace {

class FakeRowColDataTest : public ::testing::Test {
protected:
    // All numbers differ from item to item, so a value taken from the wrong place shows.
    FakeRowColDataTest() : t_(ctx_.tools, MemStatRowColData) {
        const TvoBoundKey keys[] = {TvoBndLo, TvoBndRa, TvoBndFr, TvoBndUp};
        const double c[] = {1, 2, 3, 4};
        const double lo[] = {-1, -2, -3, -4};
        const double up[] = {10, 20, 30, 40};
        t_.Expand(4, nullptr, keys, c, lo, up, nullptr);
    }

    long long PoolBytes() const { return ctx_.Bytes(MemStatStaticMemoryPools); }
    // Looks at pool 0, the one most views here are built on.
    bool RowPoolsInUse() { return ctx_.tools.GetMem()->PoolsInUse(0, false); }

    // Must stay before t_: members are built in the order declared, and t_ uses the tools in ctx_.
    CapturedContext ctx_;
    RowColData t_;
};

TEST_F(FakeRowColDataTest, ObjectiveInstalledFromTheTableAndChangedItemByItem) {
    FakeRowColData view(t_, 0);
    EXPECT_EQ(view.GetObj(), t_.GetObj());
    EXPECT_EQ(view.GetElems(), t_.GetElems());
    // Single items can be changed only after the whole objective has been installed.
    EXPECT_EQ(CodeOf([&] { view.SetFakeObjI(0, 9.0); }), TvoRetPosBug);

    // A null array installs a copy of the table's own values.
    view.SetFakeObj(nullptr);
    EXPECT_TRUE(view.IsFakeObj());
    ASSERT_NE(view.GetObj(), t_.GetObj());
    EXPECT_EQ(std::vector<double>(view.GetObj(), view.GetObj() + 4), (std::vector<double>{1, 2, 3, 4}));
    view.SetFakeObjI(2, 9.0);
    EXPECT_EQ(view.GetObj()[2], 9.0);
    EXPECT_EQ(view.GetElems()[2].c, 9.0);
    EXPECT_EQ(t_.GetObj()[2], 3.0);
    EXPECT_EQ(t_.GetElems()[2].c, 3.0);
    // Valid indices are 0 to 3.
    EXPECT_EQ(CodeOf([&] { view.SetFakeObjI(4, 1.0); }), TvoRetPosBug);
    EXPECT_EQ(CodeOf([&] { view.SetFakeObjI(-1, 1.0); }), TvoRetPosBug);

    view.RevertFakesObj();
    EXPECT_FALSE(view.IsFakeObj());
    EXPECT_EQ(view.GetObj(), t_.GetObj());
    EXPECT_EQ(view.GetElems(), t_.GetElems());
    EXPECT_FALSE(RowPoolsInUse());
}

TEST_F(FakeRowColDataTest, RevertingOnePartKeepsTheOthers) {
    FakeRowColData view(t_, 0);
    const double los[] = {0, 0, 0, 0};
    const double ups[] = {1, 1, 1, 1};
    view.SetFakeLos(los);
    view.SetFakeUps(ups);
    view.RevertFakesLo();
    EXPECT_EQ(view.GetLos(), t_.GetLos());
    EXPECT_NE(view.GetUps(), t_.GetUps());
    EXPECT_EQ(view.GetUps()[3], 1.0);
    // The upper bounds are still installed, so the records stay private: item 3 now mixes lo -4
    // from the table with up 1 from the view.
    ASSERT_NE(view.GetElems(), t_.GetElems());
    EXPECT_EQ(view.GetElems()[3].lo, -4.0);
    EXPECT_EQ(view.GetElems()[3].up, 1.0);
    view.RevertFakesUp();
    EXPECT_EQ(view.GetElems(), t_.GetElems());
    EXPECT_FALSE(RowPoolsInUse());
}

TEST_F(FakeRowColDataTest, RevertOfAPartNeverInstalledRefreshesItsField) {
    FakeRowColData view(t_, 0);
    const char keys[] = {TvoBndFx, TvoBndFx, TvoBndFx, TvoBndFx};
    view.SetFakeKeys(keys);
    // The table also keeps the number twice, so both places are changed.
    t_.GetObjRW()[1] = 7.0;
    t_.GetElemsRW()[1].c = 7.0;
    // The objective was never installed, yet the call copies the table's new 7 into the private
    // records and leaves the installed keys alone.
    view.RevertFakesObj();
    EXPECT_TRUE(view.IsFakeKeys());
    EXPECT_EQ(view.GetElems()[1].key, TvoBndFx);
    EXPECT_EQ(view.GetElems()[1].c, 7.0);
    EXPECT_EQ(t_.GetKeys()[1], TvoBndRa);
}

TEST_F(FakeRowColDataTest, ReinstallingTakesNoNewStorage) {
    FakeRowColData view(t_, 0);
    view.RevertFakes();  // nothing installed: harmless
    EXPECT_EQ(view.GetElems(), t_.GetElems());

    const double first[] = {5, 6, 7, 8};
    const double second[] = {-5, -6, -7, -8};
    view.SetFakeObj(first);
    const double* array = view.GetObj();
    const RowColElem* records = view.GetElems();
    // Taken after the first install, so a second one that reserved more would show.
    const long long bytes = PoolBytes();
    view.SetFakeObj(second);
    EXPECT_EQ(view.GetObj(), array);
    EXPECT_EQ(view.GetElems(), records);
    EXPECT_EQ(PoolBytes(), bytes);
    EXPECT_EQ(view.GetElems()[3].c, -8.0);

    view.RevertFakes();
    EXPECT_FALSE(view.IsFakeObj());
    EXPECT_FALSE(RowPoolsInUse());
}

TEST_F(FakeRowColDataTest, AnotherTableIsReadForPartsNotInstalled) {
    RowColData other(ctx_.tools, MemStatRowColData);
    other.Expand(4);
    FakeRowColData view(t_, 0);
    view.SetFakeUps(nullptr);
    // The upper bounds were copied from t_ before the switch and stay at 20, while the other parts
    // now come from the new table, which has the same length.
    view.SetRowColData(&other);
    EXPECT_EQ(view.GetRowColData(), &other);
    EXPECT_EQ(view.GetTypes(), other.GetTypes());
    EXPECT_EQ(view.GetLos(), other.GetLos());
    EXPECT_EQ(view.GetUps()[1], 20.0);
    EXPECT_EQ(view.GetElems()[1].up, 20.0);
}

TEST_F(FakeRowColDataTest, TableLongerThanThePoolIsRefused) {
    RowColData big(ctx_.tools, MemStatRowColData);
    // One item more than pool 0 can hold; the refusal must leave nothing marked as installed.
    big.Expand(static_cast<int>(ctx_.tools.GetMem()->GetSize(0)) + 1);
    FakeRowColData view(big, 0);
    EXPECT_EQ(CodeOf([&] { view.SetFakeObj(nullptr); }), TvoRetPosBug);
    EXPECT_FALSE(view.IsFakeObj());
}

TEST_F(FakeRowColDataTest, DestructorGivesEverythingBack) {
    {
        // The inner block ends the view's life before the last check. It uses pool 1, so the index
        // is tested too.
        FakeRowColData view(t_, 1);
        view.SetFakeKeys(nullptr);
        view.SetFakeObj(nullptr);
        view.SetFakeLos(nullptr);
        view.SetFakeUps(nullptr);
        EXPECT_TRUE(ctx_.tools.GetMem()->PoolsInUse(1, false));
    }
    EXPECT_FALSE(ctx_.tools.GetMem()->PoolsInUse(1, false));
}

TEST_F(FakeRowColDataTest, DisplayReadsThroughTheView) {
    FakeRowColData view(t_, 0);
    const double los[] = {0.5, 0.5, 0.5, 0.5};
    view.SetFakeLos(los);
    view.DisplayI(TvoStrInfo, 1);
    view.DisplayI(TvoStrInfo, 2);
    // Pads the label to 30 characters; field does the same for values, and a longer text would
    // wrap the unsigned difference.
    auto line = [](const std::wstring& label, const std::wstring& value) {
        return label + std::wstring(30 - label.size(), L' ') + value + L"\n";
    };
    auto field = [](const std::wstring& v) { return v + std::wstring(30 - v.size(), L' '); };
    // Item 1 shows the view's 0.5 beside the table's 20. Item 2 has the key TvoBndFr, so no bound
    // lines appear, although a lower bound is installed.
    const std::wstring expected =
        line(L" Bound number   : ", L"1") + line(L" --Key          : ", field(L"TvoBndRa")) +
        line(L" --C            : ", field(L"2.00000e+00")) +
        line(L" --Lo           : ", field(L"5.00000e-01")) +
        line(L" --Up           : ", field(L"2.00000e+01")) + line(L" Bound number   : ", L"2") +
        line(L" --Key          : ", field(L"TvoBndFr")) + line(L" --C            : ", field(L"3.00000e+00"));
    EXPECT_EQ(ctx_.log, expected);
}

}  // namespace
}  // namespace tvo
