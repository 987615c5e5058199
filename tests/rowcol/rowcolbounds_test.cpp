// The copy of a table's types, keys and bounds.
#include <gtest/gtest.h>

#include "rowcol/rowcolbounds.h"
#include "rowcol_testutil.h"

namespace tvo {
namespace {

// Each copy holds the table it was taken from, item for item, also after a longer one; an empty
// table leaves an empty copy that reads null like the table.
TEST(RowColBounds, CopyHoldsTheTypesKeysAndBoundsOfTheLastTable) {
    CapturedContext ctx;
    RowColBounds copy(ctx.tools, MemStatMipTreeWorkers);
    RowColData wide(ctx.tools, MemStatRowColData);
    wide.Expand(4);
    wide.SetKeyI(1, TvoBndRa);
    wide.SetLoI(1, -2);
    wide.SetUpI(1, 5);
    wide.GetTypesRW()[3] = TvoVarTypeBin;
    RowColData narrow(ctx.tools, MemStatRowColData);
    narrow.Expand(2);
    narrow.SetKeyI(0, TvoBndFx);
    narrow.SetLoI(0, 3);
    narrow.SetUpI(0, 3);
    RowColData empty(ctx.tools, MemStatRowColData);
    for (const RowColData* t : {&wide, &narrow, &empty}) {
        copy.Assign(*t);
        ASSERT_EQ(copy.GetSize(), t->GetSize());
        for (int i = 0; i < t->GetSize(); ++i) {
            EXPECT_EQ(copy.GetTypes()[i], t->GetTypes()[i]) << i;
            EXPECT_EQ(copy.GetKeys()[i], t->GetKeys()[i]) << i;
            EXPECT_EQ(copy.GetLos()[i], t->GetLos()[i]) << i;
            EXPECT_EQ(copy.GetUps()[i], t->GetUps()[i]) << i;
        }
    }
    EXPECT_EQ(copy.GetKeys(), nullptr);
    EXPECT_EQ(copy.GetLos(), nullptr);
}

}  // namespace
}  // namespace tvo
