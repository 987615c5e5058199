// Key lists, statistics, the split by type and the printing of a table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "names/names.h"
#include "rowcol/rowcoldata.h"
#include "rowcol_testutil.h"
#include "vector/sparsevector.h"

namespace tvo {
namespace {

// Text that already has w characters or more is returned whole, never cut.
std::wstring Pad(const std::wstring& s, std::size_t w) {
    return s.size() >= w ? s : s + std::wstring(w - s.size(), L' ');
}

// "label<padded to 30>value\n"
std::wstring Line(const std::wstring& label, const std::wstring& value) {
    // A label of 30 characters or more would run straight into the value, as no separator is added
    // here.
    return Pad(label, 30) + value + L"\n";
}

// A line of the single-item display: label padded to 30, " : ", value padded to 30.
std::wstring ItemLine(const std::wstring& label, const std::wstring& value) {
    return Pad(label, 30) + L" : " + Pad(value, 30) + L"\n";
}

// Splits the table's key list for comparison. The first n_ entries hold item indices grouped by
// bound key, and the rest hold them grouped by variable type.
class RowColKeysTest : public ::testing::Test {
protected:
    RowColKeysTest() : t_(ctx_.tools, MemStatRowColData) {}

    // The key list must have been built for the current items, as by GetTypeSize. With fewer than
    // n_ entries the iterator would run past its end.
    std::vector<int> KeyPart() {
        const std::vector<int> all = RowColDataPeer::KeyList(t_);
        return {all.begin(), all.begin() + t_.n_};
    }
    std::vector<int> TypePart() {
        const std::vector<int> all = RowColDataPeer::KeyList(t_);
        return {all.begin() + t_.n_, all.end()};
    }

    CapturedContext ctx_;
    RowColData t_;
};

TEST_F(RowColKeysTest, KeyListGroupsByKeyThenType) {
    AddItems(
        t_, {TvoBndLo, TvoBndFx, TvoBndLo, TvoBndRa, TvoBndFr, TvoBndFx},
        {TvoVarTypeInt, TvoVarTypeCont, TvoVarTypeBin, TvoVarTypeCont, TvoVarTypeSemiCont, TvoVarTypeInt});
    // Adding items leaves the key lists stale, so this first query is expected to build them.
    EXPECT_EQ(t_.GetTypeSize(TvoVarTypeCont), 2);
    EXPECT_TRUE(RowColDataPeer::KeyListsValid(t_));
    // Groups come in the order Fx, Fr, Lo, Up, Ra, with indices ascending inside each: Fx {1, 5},
    // Fr {4}, Lo {0, 2}, Up empty, Ra {3}.
    EXPECT_EQ(KeyPart(), (std::vector<int>{1, 5, 4, 0, 2, 3}));
    // Cont 1, 3; Bin 2; Int 0, 5; the semi-continuous item has no type group.
    EXPECT_EQ(TypePart(), (std::vector<int>{1, 3, 2, 0, 5, 0}));
    // Eight counters: five by key (Fx 2, Fr 1, Lo 2, Up 0, Ra 1), then Cont 2, Bin 1 and Int 2.
    // The type counters add up to 5 of 6 items, because the semi-continuous one is not counted;
    // its unused slot in the type part reads 0.
    const int* counts = RowColDataPeer::Counts(t_);
    EXPECT_EQ(std::vector<int>(counts, counts + 8), (std::vector<int>{2, 1, 2, 0, 1, 2, 1, 2}));
    EXPECT_EQ(t_.GetTypeSize(TvoVarTypeInt), 2);
    EXPECT_EQ(t_.GetTypeSize(TvoVarTypeBin), 1);
    EXPECT_EQ(t_.GetTypeSize(TvoVarTypeSemiCont), 0);
    EXPECT_TRUE(t_.IsMIP());
}

TEST_F(RowColKeysTest, SemiIntegersAloneAreNoMip) {
    // An empty table must answer these queries as well, and the lists count as valid afterwards.
    EXPECT_FALSE(t_.IsMIP());
    EXPECT_EQ(t_.GetTypeSize(TvoVarTypeCont), 0);
    EXPECT_TRUE(RowColDataPeer::KeyListsValid(t_));
    AddItems(t_, {TvoBndLo, TvoBndRa}, {TvoVarTypeSemiInt, TvoVarTypeSemiInt});
    // Semi-integer items belong to no type group, so they neither make the table a MIP nor show up
    // in GetTypeSize. The type part keeps its two slots, both 0.
    EXPECT_FALSE(t_.IsMIP());
    EXPECT_EQ(t_.GetTypeSize(TvoVarTypeSemiInt), 0);
    EXPECT_EQ(TypePart(), (std::vector<int>{0, 0}));
}

TEST_F(RowColKeysTest, StatisticsOverNonzeroAbsoluteValues) {
    const TvoBoundKey keys[] = {TvoBndRa, TvoBndFx, TvoBndLo, TvoBndLo, TvoBndUp};
    const double c[] = {-4, 0, 0, 0, 7};
    // The lower bound 9 of the Up item is a decoy, as are the upper bounds 8 of the two Lo items.
    // A key's statistics must use only the bounds that the key makes active.
    const double lo[] = {-3, 2, 0, -0.5, 9};
    const double up[] = {5, 2, 8, 8, -6};
    t_.Expand(5, nullptr, keys, c, lo, up, nullptr);
    t_.SetUpStats();
    // Pairs of minimum and maximum, for costs and then bounds, in key order. Free items have no
    // bound pair, which gives 9 pairs or 18 values.
    const double* s = RowColDataPeer::Stats(t_);
    // The largest finite double. A group without any nonzero value shows it as the minimum and 0
    // as the maximum.
    const double none = 1.7976931348623157e308;
    const std::vector<double> expected = {
        none, 0,    // Fx c
        2,    2,    // Fx bound: the lower bound only
        none, 0,    // Fr c
        none, 0,    // Lo c: all zero
        0.5,  0.5,  // Lo bound: zero bounds take no part
        7,    7,    // Up c
        6,    6,    // Up bound
        4,    4,    // Ra c
        3,    5,    // Ra bounds, both sides
    };
    EXPECT_EQ(std::vector<double>(s, s + 18), expected);
    EXPECT_TRUE(RowColDataPeer::StatsValid(t_));
}

TEST_F(RowColKeysTest, SplitUnfixedByType) {
    // Item 1 is fixed and must appear in no list. Semi-integer item 2 goes with the integers, and
    // semi-continuous item 4 with the continuous ones.
    AddItems(t_, {TvoBndLo, TvoBndFx, TvoBndRa, TvoBndFr, TvoBndUp},
             {TvoVarTypeBin, TvoVarTypeInt, TvoVarTypeSemiInt, TvoVarTypeCont, TvoVarTypeSemiCont});
    IntVector bins(&ctx_.tools, 16, 1);
    IntVector ints(&ctx_.tools, 16, 1);
    IntVector conts(&ctx_.tools, 16, 1);
    auto contents = [](const IntVector& v) { return std::vector<int>(v.items_, v.items_ + v.size_); };
    for (int round = 0; round < 2; ++round) {  // the second round empties the lists first
        t_.SplitUnfixedByType(bins, ints, conts);
        EXPECT_EQ(contents(bins), (std::vector<int>{0}));
        EXPECT_EQ(contents(ints), (std::vector<int>{2}));
        EXPECT_EQ(contents(conts), (std::vector<int>{3, 4}));
        // The mark gives an item's position in the list: in {3, 4}, item 4 sits at 1. Items that
        // are not in the list read negative.
        EXPECT_EQ(conts.mark_->GetMarkIdx(4), 1);
        EXPECT_LT(conts.mark_->GetMarkIdx(0), 0);
    }
}

TEST_F(RowColKeysTest, DisplayStatsOfEmptyTable) {
    // Groups with no items print their count alone, without the minimum and maximum lines. The
    // call is also expected to build the key lists and the statistics.
    t_.DisplayStats(TvoStrInfo);
    const std::wstring expected =
        Line(L" Stats bounds       : ", L"") + Line(L" --Total size       : ", L"0") +
        Line(L" --Fixed            : ", L"0") + Line(L" --Free             : ", L"0") +
        Line(L" --Lower            : ", L"0") + Line(L" --Upper            : ", L"0") +
        Line(L" --Ranged           : ", L"0") + Line(L" --General Integers : ", L"0") +
        Line(L" --Binaries         : ", L"0") + L"\n";
    EXPECT_EQ(ctx_.log, expected);
    EXPECT_TRUE(RowColDataPeer::KeyListsValid(t_));
    EXPECT_TRUE(RowColDataPeer::StatsValid(t_));
}

TEST_F(RowColKeysTest, DisplayStatsWithPairs) {
    const TvoVarType types[] = {TvoVarTypeInt, TvoVarTypeCont, TvoVarTypeCont, TvoVarTypeBin};
    const TvoBoundKey keys[] = {TvoBndLo, TvoBndLo, TvoBndLo, TvoBndRa};
    // The three Lo items cost nothing, so their cost lines read "All zero" instead of showing the
    // sentinel minimum.
    const double c[] = {0, 0, 0, 1.5};
    // Among the Lo items, 2 and 0.25 give the bound range and the 0 is left out. The binary's
    // inputs are 0 and 0, but its bounds become 0 and 1, so its group reports 1 as both minimum
    // and maximum.
    const double lo[] = {2, 0.25, 0, 0};
    const double up[] = {0, 0, 0, 0};
    t_.Expand(4, types, keys, c, lo, up, nullptr);
    t_.DisplayStats(TvoStrInfo);
    const std::wstring expected =
        Line(L" Stats bounds       : ", L"") + Line(L" --Total size       : ", L"4") +
        Line(L" --Fixed            : ", L"0") + Line(L" --Free             : ", L"0") +
        Line(L" --Lower            : ", L"3") + Line(L"   --Min |c|        : ", L"All zero") +
        Line(L"   --Max |c|        : ", L"All zero") + Line(L"   --Min |bound|    : ", L"2.50000e-01") +
        Line(L"   --Max |bound|    : ", L"2.00000e+00") + Line(L" --Upper            : ", L"0") +
        Line(L" --Ranged           : ", L"1") + Line(L"   --Min |c|        : ", L"1.50000e+00") +
        Line(L"   --Max |c|        : ", L"1.50000e+00") + Line(L"   --Min |bound|    : ", L"1.00000e+00") +
        Line(L"   --Max |bound|    : ", L"1.00000e+00") + Line(L" --General Integers : ", L"1") +
        Line(L" --Binaries         : ", L"1") + L"\n";
    EXPECT_EQ(ctx_.log, expected);

    // NegateObj leaves the key lists valid; the next summary rebuilds only the statistics.
    t_.NegateObj();
    // The text must come out the same a second time, because the statistics use absolute values
    // and negation changes only signs.
    EXPECT_TRUE(RowColDataPeer::KeyListsValid(t_));
    // The capture appends to the log, so it has to be emptied before the second summary.
    ctx_.log.clear();
    t_.DisplayStats(TvoStrInfo);
    EXPECT_EQ(ctx_.log, expected);
}

TEST_F(RowColKeysTest, DisplayItems) {
    const TvoVarType types[] = {TvoVarTypeSemiInt, TvoVarTypeSemiCont, TvoVarTypeCont};
    // The key decides which bounds are printed: both for Ra, only the upper one for Up, none for
    // Fr. The weight line is expected for item 0 alone.
    const TvoBoundKey keys[] = {TvoBndRa, TvoBndUp, TvoBndFr};
    const double c[] = {1.5, -2, 0};
    const double lo[] = {-1, 0, 0};
    const double up[] = {3, 4, 0};
    const double w[] = {2, 1, 1};
    t_.Expand(3, types, keys, c, lo, up, w);
    Names names(ctx_.tools);
    names.AddName(L"alpha");
    // Items 1 and 2 exist in the name table but have no text, which prints as "unset".
    names.AddEmpty(2);

    t_.Display(TvoStrInfo, L"Variable", &names);
    const std::wstring expected =
        L" " + Pad(L"Variable", 29) + L" : 0\n" + ItemLine(L" --name ", L"alpha") +
        ItemLine(L" --Type          ", L"TvoVarTypeSemiInt") + ItemLine(L" --Key           ", L"TvoBndRa") +
        ItemLine(L" --C             ", L"1.50000e+00") + ItemLine(L" --Lo            ", L"-1.00000e+00") +
        ItemLine(L" --Up            ", L"3.00000e+00") + ItemLine(L" --Branch weight ", L"2.00000e+00") +
        L" " + Pad(L"Variable", 29) + L" : 1\n" + Pad(L" --name ", 30) + L" : unset\n" +
        ItemLine(L" --Type          ", L"TvoVarTypeSemiCont") + ItemLine(L" --Key           ", L"TvoBndUp") +
        ItemLine(L" --C             ", L"-2.00000e+00") + ItemLine(L" --Up            ", L"4.00000e+00") +
        L" " + Pad(L"Variable", 29) + L" : 2\n" + Pad(L" --name ", 30) + L" : unset\n" +
        ItemLine(L" --Type          ", L"TvoVarTypeCont") + ItemLine(L" --Key           ", L"TvoBndFr") +
        ItemLine(L" --C             ", L"0.00000e+00");
    EXPECT_EQ(ctx_.log, expected);

    ctx_.log.clear();
    // With null names the name line is left out altogether, instead of reading "unset".
    t_.DisplayI(TvoStrDebug, 2, L"Constraint", nullptr);
    EXPECT_EQ(ctx_.log.find(L"--name"), std::wstring::npos);
    // Position 0 means that the log starts with this heading, carrying the item's own index 2.
    EXPECT_EQ(ctx_.log.find(L" " + Pad(L"Constraint", 29) + L" : 2\n"), 0u);
}

TEST_F(RowColKeysTest, PrintingToAStreamThatIsNoneIsRefused) {
    EXPECT_EQ(CodeOf([&] { t_.DisplayStats(TvoStrAll); }), TvoRetPosBug);
}

}  // namespace
}  // namespace tvo
