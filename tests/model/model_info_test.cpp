// Information items.
#include "model_testutil.h"

namespace tvo {
namespace {

// Checks how information items are read: unset ones, large values and indices outside the table.
// Reading an unset item succeeds with zero and logs a warning once per item, until a clear makes
// the item unset again. Tests that need a stored value write it through ModelPeer and read it back
// through the public calls. Bad indices and null pointers are refused alike with debug mode off
// and on.
class InfoTest : public ModelTest {};

TEST_F(InfoTest, UnsetItemReadsZeroAndIsReportedOnce) {
    long long value = -1;
    EXPECT_EQ(TvoGetIntInfo64(model_, TvoInfoIntSimIter, &value), TvoRetOk);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(Count(L"<Warning> Accessing unset TvoInfoInt : TvoInfoIntSimIter\n"), 1);
    EXPECT_EQ(TvoGetIntInfo64(model_, TvoInfoIntSimIter, &value), TvoRetOk);
    // The log is not emptied between the two reads, so a count of 1 means that the second read
    // added no warning.
    EXPECT_EQ(Count(L"Accessing unset"), 1);

    double db = -1;
    EXPECT_EQ(TvoGetDbInfo(model_, TvoInfoDbOptTime, &db), TvoRetOk);
    EXPECT_EQ(db, 0.0);
    EXPECT_EQ(Count(L"Accessing unset TvoInfoDb : TvoInfoDbOptTime\n"), 1);

    // A clear makes every item unset again.
    ASSERT_EQ(TvoClear(model_), TvoRetOk);
    int narrow = -1;
    EXPECT_EQ(TvoGetIntInfo(model_, TvoInfoIntSimIter, &narrow), TvoRetOk);
    EXPECT_EQ(narrow, 0);
    // One warning dates from before the clear and one from after it, hence 2.
    EXPECT_EQ(Count(L"Accessing unset TvoInfoInt : TvoInfoIntSimIter\n"), 2);
}

TEST_F(InfoTest, WarningNamesTheItemAndNothingForTheGap) {
    // Item 98 lies inside the table but has no name. Reading it still succeeds, and its warning
    // ends after the colon, while 97 and 99 on either side are named.
    const struct {
        int item;
        const wchar_t* line;
    } cases[] = {
        {97, L"Accessing unset TvoInfoInt : TvoInfoIntMipNodeCutKnapsackCoverCuts\n"},
        {98, L"Accessing unset TvoInfoInt : \n"},
        {99, L"Accessing unset TvoInfoInt : TvoInfoIntMipNodeCutGomoryFractional\n"},
        {111, L"Accessing unset TvoInfoInt : TvoInfoIntMipRootCutDantzig\n"},
    };
    for (const auto& c : cases) {
        long long value = -1;
        EXPECT_EQ(TvoGetIntInfo64(model_, static_cast<TvoInfoInt>(c.item), &value), TvoRetOk);
        EXPECT_EQ(Count(c.line), 1) << c.item;
    }
}

TEST_F(InfoTest, NarrowFormSaturatesLargeValues) {
    const struct {
        long long stored;
        int narrow;
    } cases[] = {
        {3000000000LL, 2147483647},
        {2147483648LL, 2147483647},
        {2147483647LL, 2147483647},
        {-1, -1},
        {42, 42},
    };
    for (const auto& c : cases) {
        // Storing through Value() also marks the item as set, which is why no warning is expected
        // after the loop.
        ModelPeer::InfoInt(M()).Item(TvoInfoIntMipNodes).Value() = c.stored;
        long long wide = 0;
        int narrow = 0;
        EXPECT_EQ(TvoGetIntInfo64(model_, TvoInfoIntMipNodes, &wide), TvoRetOk);
        // The narrow form clamps instead of wrapping: 2147483648, one above the int maximum, reads
        // as 2147483647, and -1 passes through unchanged.
        EXPECT_EQ(TvoGetIntInfo(model_, TvoInfoIntMipNodes, &narrow), TvoRetOk);
        EXPECT_EQ(wide, c.stored);
        EXPECT_EQ(narrow, c.narrow);
    }
    EXPECT_FALSE(Has(L"Accessing unset"));
}

TEST_F(InfoTest, ItemOutsideTheTableIsRefusedInEveryModeWithResultUntouched) {
    for (int debug : {0, 1}) {
        SCOPED_TRACE(debug);
        SetDebug(debug);
        long long wide = 5;
        int narrow = 5;
        double db = 5;
        // The End value itself is already out of range. The results start at 5 so that a refused
        // call that wrote zero would be noticed.
        EXPECT_EQ(TvoGetIntInfo64(model_, TvoInfoIntEnd, &wide), TvoRetIndexLarge);
        EXPECT_EQ(TvoGetIntInfo(model_, TvoInfoIntEnd, &narrow), TvoRetIndexLarge);
        EXPECT_EQ(TvoGetDbInfo(model_, TvoInfoDbEnd, &db), TvoRetIndexLarge);
        EXPECT_EQ(TvoGetDbInfo(model_, TvoInfoDbOptTime, nullptr), TvoRetNullPtr);
        EXPECT_EQ(wide, 5);
        EXPECT_EQ(narrow, 5);
        EXPECT_EQ(db, 5);
    }
}

// A C host may pass any int as an enumeration value.
TEST_F(InfoTest, NegativeEnumValueIsRefusedInEveryMode) {
    for (int debug : {0, 1}) {
        SCOPED_TRACE(debug);
        SetDebug(debug);
        long long wide = 5;
        int narrow = 5;
        double db = 5;
        // A negative index has its own code, TvoRetIndexSmall, distinct from the TvoRetIndexLarge
        // given at the upper end.
        EXPECT_EQ(TvoGetIntInfo64(model_, static_cast<TvoInfoInt>(-1), &wide), TvoRetIndexSmall);
        EXPECT_EQ(TvoGetIntInfo(model_, static_cast<TvoInfoInt>(-1), &narrow), TvoRetIndexSmall);
        EXPECT_EQ(TvoGetDbInfo(model_, static_cast<TvoInfoDb>(-1), &db), TvoRetIndexSmall);
        EXPECT_EQ(wide, 5);
        EXPECT_EQ(narrow, 5);
        EXPECT_EQ(db, 5);
    }
}

}  // namespace
}  // namespace tvo
