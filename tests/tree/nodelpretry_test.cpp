#include "tree/nodelpretry.h"

#include <gtest/gtest.h>

#include <vector>

#include "rowcol/rowcol_testutil.h"
#include "support/rowcolrecords.h"
#include "tools/helperbounds.h"

namespace tvo {
namespace {

// One item of each key, continuous and integer, widened by 0.5 (continuous) and 0.25 (an integer
// item's integral side; its other sides as a continuous item's), and put back exactly on leaving,
// with the records mirroring the arrays throughout.
TEST(WidenedSidesTest, WidensEachSideByItsTypeAndPutsEveryItemBack) {
    CapturedContext ctx;
    RowColData t(ctx.tools, MemStatRowColData);
    const TvoVarType types[] = {TvoVarTypeCont, TvoVarTypeCont, TvoVarTypeCont, TvoVarTypeInt,
                                TvoVarTypeInt,  TvoVarTypeCont, TvoVarTypeBin,  TvoVarTypeInt};
    const TvoBoundKey keys[] = {TvoBndLo, TvoBndUp, TvoBndFx, TvoBndFx,
                                TvoBndRa, TvoBndFr, TvoBndRa, TvoBndRa};
    const double c[] = {1, 2, 3, 4, 5, 6, 7, 8};
    const double lo[] = {-1, -2, 3, 4, -5, -6, 0, -1.5};
    const double up[] = {10, 20, 3, 4, 50, 60, 1, 2};
    t.Expand(8, types, keys, c, lo, up, nullptr);
    const std::vector<Item> before = Items(t);

    struct Expected {
        char key;
        double lo, up;
    };
    const Expected widened[] = {{TvoBndLo, -1.5, 10},    {TvoBndUp, -2, 20.5},     {TvoBndRa, 2.5, 3.5},
                                {TvoBndRa, 3.75, 4.25},  {TvoBndRa, -5.25, 50.25}, {TvoBndFr, -6, 60},
                                {TvoBndRa, -0.25, 1.25}, {TvoBndRa, -2, 2.25}};
    {
        WidenedSides sides(t, 8, t.GetTypes(), 0.5, 0.25);
        for (int i = 0; i < 8; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(t.GetKeys()[i], widened[i].key);
            if (HasLoBound(widened[i].key)) {
                EXPECT_DOUBLE_EQ(t.GetLos()[i], widened[i].lo);
            }
            if (HasUpBound(widened[i].key)) {
                EXPECT_DOUBLE_EQ(t.GetUps()[i], widened[i].up);
            }
        }
        ExpectRecordsFollowArrays(t, 8, "widened");
    }
    EXPECT_EQ(Items(t), before);
    ExpectRecordsFollowArrays(t, 8, "put back");
}

// Rows carry no types: every side moves by the one amount, and only the first `count` items do.
TEST(WidenedSidesTest, RowsWidenByOneAmountAndItemsBeyondTheCountStay) {
    CapturedContext ctx;
    RowColData t(ctx.tools, MemStatRowColData);
    const TvoBoundKey keys[] = {TvoBndFx, TvoBndRa, TvoBndLo};
    const double c[] = {0, 0, 0};
    const double lo[] = {7, 1, 2};
    const double up[] = {7, 3, 2};
    t.Expand(3, nullptr, keys, c, lo, up, nullptr);
    {
        WidenedSides sides(t, 2, nullptr, 1e-6, 0.0);
        EXPECT_EQ(t.GetKeys()[0], TvoBndRa);
        EXPECT_EQ(t.GetLos()[0], 7 - 1e-6);
        EXPECT_EQ(t.GetUps()[0], 7 + 1e-6);
        EXPECT_EQ(t.GetLos()[1], 1 - 1e-6);
        EXPECT_EQ(t.GetUps()[1], 3 + 1e-6);
        EXPECT_EQ(t.GetKeys()[2], TvoBndLo);
        EXPECT_EQ(t.GetLos()[2], 2.0);
    }
    EXPECT_EQ(t.GetKeys()[0], TvoBndFx);
    EXPECT_EQ(t.GetLos()[0], 7.0);
    EXPECT_EQ(t.GetUps()[0], 7.0);
    EXPECT_EQ(t.GetUps()[1], 3.0);
}

}  // namespace
}  // namespace tvo
