// Changing the constraint matrix: single elements, whole constraints and variables.
#include <climits>
#include <vector>

#include "model/model_attr_testutil.h"

namespace tvo {
namespace {

// 4 constraints over 5 variables: row i holds (j, 10 i + j + 1) for every j with i + j odd.
class AttrMatrixWriteTest : public AttrTest {
protected:
    void SetUp() override {
        AttrTest::SetUp();
        // The tests below lean on the built values: row 0 is (1, 2.0), (3, 4.0) and row 1 is (0,
        // 11.0), (2, 13.0), (4, 15.0).
        Build(4, 5);
    }
    // Row and Col take the matrix itself, not model_, so the expected contents are not read
    // through the public getters.
    Entries Row(int i) { return RowOf(A(), i); }
    Entries Col(int j) { return ColOf(A(), j); }
};

TEST_P(AttrMatrixWriteTest, AReplacedVectorHoldsExactlyTheNonZeroEntries) {
    ASSERT_EQ(Row(1), (Entries{{0, 11.0}, {2, 13.0}, {4, 15.0}}));
    const int idx[] = {0, 1, 2};
    const double val[] = {1.5, 0.0, -2.0};
    // The explicit 0.0 for column 1 is not stored, and the old entries in columns 1 and 3 are
    // gone: a set replaces the vector and does not merge into it.
    ASSERT_EQ(TvoSetAConsI(model_, 0, 3, idx, val), TvoRetOk);
    EXPECT_EQ(Row(0), (Entries{{0, 1.5}, {2, -2.0}}));
    // Negative zero compares equal to zero, so it must be dropped in the same way.
    const double negZero[] = {-0.0, 4.0, 1.0};
    ASSERT_EQ(TvoSetAConsI(model_, 1, 3, idx, negZero), TvoRetOk);
    EXPECT_EQ(Row(1), (Entries{{1, 4.0}, {2, 1.0}}));
    ASSERT_EQ(TvoSetAConsI(model_, 2, 0, nullptr, nullptr), TvoRetOk);
    EXPECT_TRUE(Row(2).empty());
    // The indices of a vector need not be ascending.
    const int rows[] = {3, 0};
    const double colVal[] = {-1.0, 2.0};
    ASSERT_EQ(TvoSetAVarsI(model_, 4, 2, rows, colVal), TvoRetOk);
    EXPECT_EQ(Col(4), (Entries{{0, 2.0}, {3, -1.0}}));
    EXPECT_FALSE(RowWise());
}

TEST_P(AttrMatrixWriteTest, ElementsGoThroughTheChangeCache) {
    ASSERT_TRUE(Row(0).size() == 2u && RowWise());
    ASSERT_EQ(TvoSetAIJ(model_, 0, 1, 0.0), TvoRetOk);
    // This position has no stored entry and is set twice. The later value has to win, so 2.0 is
    // expected below.
    ASSERT_EQ(TvoSetAIJ(model_, 0, 2, 1.0), TvoRetOk);
    ASSERT_EQ(TvoSetAIJ(model_, 0, 2, 2.0), TvoRetOk);
    EXPECT_TRUE(RowWise());
    EXPECT_GT(Pending(), 0);
    double v = -1.0;
    ASSERT_EQ(TvoGetAIJ(model_, 0, 1, &v), TvoRetOk);
    EXPECT_EQ(v, 0.0);
    ASSERT_EQ(TvoGetAIJ(model_, 0, 2, &v), TvoRetOk);
    EXPECT_EQ(v, 2.0);
    int nz = 0;
    // Row 0 now counts columns 2 and 3. The entry zeroed at column 1 no longer counts, although
    // the model held it as 2.0.
    ASSERT_EQ(TvoGetANzConsI(model_, 0, &nz), TvoRetOk);
    EXPECT_EQ(nz, 2);
    // Column 1 started with rows 0 and 2 and lost row 0, so 1 is left.
    ASSERT_EQ(TvoGetANzVarsI(model_, 1, &nz), TvoRetOk);
    EXPECT_EQ(nz, 1);
    // Replacing the row drops its pending change.
    ASSERT_EQ(TvoSetAIJ(model_, 1, 1, 5.0), TvoRetOk);
    const int idx[] = {4};
    const double val[] = {3.0};
    ASSERT_EQ(TvoSetAConsI(model_, 1, 1, idx, val), TvoRetOk);
    EXPECT_EQ(Row(1), (Entries{{4, 3.0}}));
}

TEST_P(AttrMatrixWriteTest, ListAndRangeFormsOfBothOffsetWidthsAgree) {
    const int which[] = {3, 1};
    const long long begin64[] = {0, 2, 3};
    const int begin32[] = {0, 2, 3};
    const int idx[] = {4, 0, 2};
    const double val[] = {1.0, 2.0, 3.0};
    // Offsets follow the list, not the row numbers: entries 0 and 1 go to row 3, and entry 2 goes
    // to row 1.
    ASSERT_EQ(TvoSetAConsIdx64(model_, 2, which, begin64, idx, val), TvoRetOk);
    const Snapshot wide = Snap(M());
    EXPECT_EQ(Row(3), (Entries{{0, 2.0}, {4, 1.0}}));
    EXPECT_EQ(Row(1), (Entries{{2, 3.0}}));
    // The same change through int offsets on a fresh copy of the model.
    ASSERT_EQ(TvoClear(model_), TvoRetOk);
    Build(4, 5);
    ASSERT_EQ(TvoSetAConsIdx(model_, 2, which, begin32, idx, val), TvoRetOk);
    // The snapshot of the 64-bit result is the reference, so both widths must leave the same
    // model.
    EXPECT_TRUE(Snap(M()) == wide);

    // Row 2 occurs twice, but once for each column. Only a repeat inside one vector is a
    // duplicate.
    const int rows[] = {0, 2, 2};
    ASSERT_EQ(TvoSetAVarsFromTo(model_, 3, 5, begin32, rows, val), TvoRetOk);
    EXPECT_EQ(Col(3), (Entries{{0, 1.0}, {2, 2.0}}));
    EXPECT_EQ(Col(4), (Entries{{2, 3.0}}));
    ASSERT_EQ(TvoSetAVarsFromTo64(model_, 0, 2, begin64, rows, val), TvoRetOk);
    EXPECT_EQ(Col(0), (Entries{{0, 1.0}, {2, 2.0}}));
    EXPECT_EQ(Col(1), (Entries{{2, 3.0}}));
    const int colWhich[] = {2};
    // One column uses only the first two offsets, 0 and 2, so the third entry of rows and val is
    // ignored.
    ASSERT_EQ(TvoSetAVarsIdx64(model_, 1, colWhich, begin64, rows, val), TvoRetOk);
    EXPECT_EQ(Col(2), (Entries{{0, 1.0}, {2, 2.0}}));
    // Four rows need five offsets. Rows 0 to 2 have equal start and end and are emptied, and row 3
    // takes the single entry (4, 1.0).
    const long long all[] = {0, 0, 0, 0, 1};
    ASSERT_EQ(TvoSetAConsFromTo64(model_, 0, 4, all, idx, val), TvoRetOk);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Row(i).empty());
    EXPECT_EQ(Row(3), (Entries{{4, 1.0}}));
}

TEST_P(AttrMatrixWriteTest, EmptyVectorSetsChangeNoCoefficientButTakeTheOrientation) {
    const Snapshot before = Snap(M());
    // Variable and constraint calls alternate, so each orientation check would fail if the call
    // before it had done nothing.
    ASSERT_EQ(TvoSetAVarsIdx64(model_, 0, nullptr, nullptr, nullptr, nullptr), TvoRetOk);
    EXPECT_FALSE(RowWise());
    ASSERT_EQ(TvoSetAConsFromTo64(model_, 4, 4, nullptr, nullptr, nullptr), TvoRetOk);
    EXPECT_TRUE(RowWise());
    ASSERT_EQ(TvoSetAVarsIdx(model_, 0, nullptr, nullptr, nullptr, nullptr), TvoRetOk);
    EXPECT_FALSE(RowWise());
    ASSERT_EQ(TvoSetAConsFromTo(model_, 2, 2, nullptr, nullptr, nullptr), TvoRetOk);
    EXPECT_TRUE(RowWise());
    ASSERT_EQ(TvoSetAConsFromTo(model_, 0, 0, nullptr, nullptr, nullptr), TvoRetOk);
    EXPECT_TRUE(Snap(M()) == before);
}

TEST_P(AttrMatrixWriteTest, RefusalsLeaveTheModelAsItWas) {
    const Snapshot before = Snap(M());
    const int which[] = {0, 2};
    const int idx[] = {0, 1, 2, 3};
    const double val[] = {1.0, 2.0, 3.0, 4.0};
    // Offsets must start at 0 and never decrease. This array breaks the first rule and the next
    // one, with 3 followed by 2, breaks the second.
    const long long badFirst[] = {1, 2, 3};
    const long long decreasing[] = {0, 3, 2};
    const long long fine[] = {0, 2, 4};
    const int outside[] = {0, 5, 1, 2};
    // Index 0 appears twice within the first vector, entries 0 and 1, which is refused, as is the
    // same row listed twice in twice.
    const int repeated[] = {0, 0, 1, 2};
    const int twice[] = {2, 2};
    EXPECT_EQ(TvoSetAConsIdx64(model_, 1, which, badFirst, idx, val), TvoRetBeginWrong);
    EXPECT_EQ(TvoSetAConsIdx64(model_, 2, which, decreasing, idx, val), TvoRetBeginWrong);
    EXPECT_EQ(TvoSetAConsIdx64(model_, 2, which, fine, outside, val), TvoRetIndexLarge);
    EXPECT_EQ(TvoSetAConsIdx64(model_, 2, which, fine, repeated, val), TvoRetIndexDup);
    EXPECT_EQ(TvoSetAConsIdx64(model_, 2, twice, fine, idx, val), TvoRetIndexDup);
    EXPECT_EQ(TvoSetAConsIdx64(model_, 2, nullptr, fine, idx, val), TvoRetNullPtr);
    // The begin array is null too, so the result shows that the length is tested first. The
    // reversed range 3 to 1 below likewise wins over its null begin.
    EXPECT_EQ(TvoSetAConsIdx(model_, -5, which, nullptr, idx, val), TvoRetIndexSmall);
    EXPECT_EQ(TvoSetAConsIdx(model_, 2, which, nullptr, idx, val), TvoRetNullPtr);
    EXPECT_EQ(TvoSetAConsFromTo(model_, 3, 1, nullptr, idx, val), TvoRetFromToWrong);
    EXPECT_EQ(TvoSetAConsFromTo(model_, 1, 3, nullptr, idx, val), TvoRetNullPtr);
    EXPECT_EQ(TvoSetAVarsFromTo64(model_, 4, 6, fine, idx, val), TvoRetIndexLarge);
    EXPECT_EQ(TvoSetAIJ(model_, 4, 0, 1.0), TvoRetIndexLarge);
    EXPECT_EQ(TvoSetAIJ(model_, 0, -1, 1.0), TvoRetIndexSmall);
    // A row over 5 variables cannot hold this many entries, so the count alone must cause the
    // refusal. Reading idx that far would run past its 4 elements.
    EXPECT_EQ(TvoSetAConsI(model_, 0, INT_MAX, idx, val), TvoRetIndexLarge);
    EXPECT_EQ(TvoSetAConsI(model_, 0, -1, idx, val), TvoRetIndexSmall);
    EXPECT_EQ(TvoSetAConsI(model_, 4, 1, idx, val), TvoRetIndexLarge);
    EXPECT_EQ(TvoSetAConsI(model_, 0, 2, idx, nullptr), TvoRetNullPtr);
    // Skipping the first element passes rows 5 and 1, and row 5 does not exist among 4
    // constraints.
    EXPECT_EQ(TvoSetAVarsI(model_, 0, 2, outside + 1, val), TvoRetIndexLarge);
    // One comparison covers all the refusals, so a call that changed anything before failing shows
    // up here.
    EXPECT_TRUE(Snap(M()) == before);
}

TEST_P(AttrMatrixWriteTest, NaNIsRefusedInDebugModeOnlyAndNeverForAnElement) {
    const int which[] = {1};
    const long long begin[] = {0, 2};
    const int idx[] = {0, 2};
    const double val[] = {1.0, kAttrNaN};
    const Snapshot before = Snap(M());
    const int expected = Debug() ? TvoRetNan : TvoRetOk;
    EXPECT_EQ(TvoSetAConsIdx64(model_, 1, which, begin, idx, val), expected);
    // Column 3 gets NaN in row 2, so row 1, which is inspected below, is not affected by this
    // call.
    EXPECT_EQ(TvoSetAVarsI(model_, 3, 2, idx, val), expected);
    if (Debug()) {
        EXPECT_TRUE(Snap(M()) == before);
    } else {
        const Entries row = Row(1);
        ASSERT_EQ(row.size(), 2u);
        // NaN is the only value that differs from itself, so this proves it was stored. An
        // equality check could never succeed.
        EXPECT_NE(row[1].second, row[1].second);
    }
    // Setting a single element accepts NaN in both modes, and the getter returns it unchanged.
    ASSERT_EQ(TvoSetAIJ(model_, 0, 0, kAttrNaN), TvoRetOk);
    double v = 0.0;
    ASSERT_EQ(TvoGetAIJ(model_, 0, 0, &v), TvoRetOk);
    EXPECT_NE(v, v);
}

TEST_P(AttrMatrixWriteTest, WritersLeaveEverythingButTheMatrix) {
    FakeSolve();
    const Snapshot before = Snap(M());
    const int idx[] = {0};
    const double val[] = {8.0};
    ASSERT_EQ(TvoSetAConsI(model_, 3, 1, idx, val), TvoRetOk);
    ASSERT_EQ(TvoSetAIJ(model_, 0, 0, 9.0), TvoRetOk);
    Snapshot after = Snap(M());
    EXPECT_TRUE(after.cons == before.cons && after.vars == before.vars);
    // The matrix part is expected to differ, so it is overwritten with the old one. The comparison
    // that follows then covers whatever else the snapshot holds.
    after.rows = before.rows;
    EXPECT_TRUE(after == before);
    EXPECT_TRUE(StillSolved());
}

// A parameterized suite runs only when instantiated. The values 0 and 1 run each test with debug
// mode off and then on.
INSTANTIATE_TEST_SUITE_P(DebugOffOn, AttrMatrixWriteTest, ::testing::Values(0, 1));

}  // namespace
}  // namespace tvo
