// The simplex scans key, cost and bounds in a table's per-item records, not in its arrays: every
// writer must keep the two in step. Shared check for the code that rebuilds tables in place.
#ifndef TVO_TESTS_SUPPORT_ROWCOLRECORDS_H
#define TVO_TESTS_SUPPORT_ROWCOLRECORDS_H

#include <gtest/gtest.h>

#include "rowcol/rowcoldata.h"

namespace tvo {

inline void ExpectRecordsFollowArrays(const RowColData& d, int count, const char* what) {
    for (int i = 0; i < count; ++i) {
        const RowColElem& e = d.GetElems()[i];
        EXPECT_EQ(e.key, d.GetKeys()[i]) << what << ' ' << i;
        EXPECT_EQ(e.c, d.GetObj()[i]) << what << ' ' << i;
        EXPECT_EQ(e.lo, d.GetLos()[i]) << what << ' ' << i;
        EXPECT_EQ(e.up, d.GetUps()[i]) << what << ' ' << i;
    }
}

}  // namespace tvo

#endif  // TVO_TESTS_SUPPORT_ROWCOLRECORDS_H
