// One-item writers of a row or column table.
#include <gtest/gtest.h>

#include "rowcol_testutil.h"

namespace tvo {
namespace {

// A context and table of its own keep this test apart from the fixtures. Both flags are brought to
// true first, so the false one after SetObjI comes from that call alone.
TEST(RowColItem, WritersKeepArraysAndRecordsTogetherAndMarkWhatTurnsStale) {
    CapturedContext ctx;
    RowColData t(ctx.tools, MemStatRowColData);
    t.Expand(3);
    t.SetUpKeyList();
    t.SetUpStats();
    t.SetObjI(1, 2.5);
    EXPECT_TRUE(RowColDataPeer::KeyListsValid(t));  // an objective entry leaves the key lists alone
    EXPECT_FALSE(RowColDataPeer::StatsValid(t));
    EXPECT_EQ(t.GetObj()[1], 2.5);

    struct Case {
        void (*write)(RowColData&);
    };
    const Case cases[] = {{[](RowColData& d) { d.SetKeyI(2, TvoBndRa); }},
                          {[](RowColData& d) { d.SetLoI(0, -4); }},
                          {[](RowColData& d) { d.SetUpI(2, 8); }}};
    // Rebuilding both derived states at the top of each round keeps one writer's effect from
    // hiding behind the last one's.
    for (const Case& c : cases) {
        t.SetUpKeyList();
        t.SetUpStats();
        c.write(t);
        EXPECT_FALSE(RowColDataPeer::KeyListsValid(t));
        EXPECT_FALSE(RowColDataPeer::StatsValid(t));
    }
    EXPECT_EQ(t.GetKeys()[2], TvoBndRa);
    EXPECT_EQ(t.GetLos()[0], -4);
    EXPECT_EQ(t.GetUps()[2], 8);
    // Checked once after all four writes, so a writer that updated only its array would show here.
    ExpectMirrored(t);
}

}  // namespace
}  // namespace tvo
