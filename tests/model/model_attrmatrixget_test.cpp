// Counting and reading the constraint matrix: forms, begin arrays, orientation and pending changes.
#include <algorithm>
#include <vector>

#include "model/model_attr_testutil.h"

namespace tvo {
namespace {

// 6 constraints over 4 variables: row i holds (j, 10 i + j + 1) for every j with i + j odd.
class AttrMatrixReadTest : public AttrTest {
protected:
    void SetUp() override {
        AttrTest::SetUp();
        // Each row gets 2 entries and each column 3, which makes 12 in total. Row 4, for example,
        // holds columns 1 and 3, and column 0 holds rows 1, 3 and 5.
        Build(6, 4);
    }
    // Entries k of a compressed read between begin[v] and begin[v + 1], by index.
    static Entries Slice(const long long* begin, int v, const int* idx, const double* val) {
        Entries e;
        for (long long p = begin[v]; p < begin[v + 1]; ++p) e.emplace_back(idx[p], val[p]);
        // Sorting by index keeps the comparisons independent of the order in which a read returns
        // the entries of one vector.
        std::sort(e.begin(), e.end());
        return e;
    }
    // Goes through the public getter, so calling it is not neutral: it can turn the matrix
    // row-wise and merge pending changes. Tests that check RowWise() or Pending() depend on when
    // it is called.
    Entries ConsRow(int i) {
        int nz = -1;
        int idx[8];
        double val[8];
        // The ASSERT macros need a function returning void, so EXPECT is used here. If the read
        // fails without setting nz, it stays -1 and the result is empty.
        EXPECT_EQ(TvoGetAConsI(model_, i, &nz, idx, val), TvoRetOk);
        Entries e;
        for (int k = 0; k < nz; ++k) e.emplace_back(idx[k], val[k]);
        std::sort(e.begin(), e.end());
        return e;
    }
};

TEST_P(AttrMatrixReadTest, AListedRowIsReadOncePerOccurrence) {
    const int cols[] = {0, 1, 3};
    const double vals[] = {5.0, 6.0, 7.0};
    // Row 5 gets 3 entries in place of its 2, so its length differs from that of the other rows.
    ASSERT_EQ(TvoSetAConsI(model_, 5, 3, cols, vals), TvoRetOk);
    const int which[] = {5, 5};
    long long begin[3] = {-1, -1, -1};
    int idx[6];
    double val[6];
    // Listing row 5 twice yields two full copies, so begin becomes 0, 3, 6 and idx and val need
    // room for 6 entries, not 3.
    ASSERT_EQ(TvoGetAConsIdx64(model_, 2, which, begin, idx, val), TvoRetOk);
    EXPECT_EQ(std::vector<long long>(begin, begin + 3), (std::vector<long long>{0, 3, 6}));
    const Entries row5 = {{0, 5.0}, {1, 6.0}, {3, 7.0}};
    EXPECT_EQ(Slice(begin, 0, idx, val), row5);
    EXPECT_EQ(Slice(begin, 1, idx, val), row5);
    int nz = 0;
    // The count treats repeats like the read does, 3 + 3, so it can be used to size the arrays for
    // the same list.
    ASSERT_EQ(TvoGetANzConsIdx(model_, 2, which, &nz), TvoRetOk);
    EXPECT_EQ(nz, 6);
    int begin32[3] = {-1, -1, -1};
    ASSERT_EQ(TvoGetAConsIdx(model_, 2, which, begin32, idx, val), TvoRetOk);
    EXPECT_EQ(std::vector<int>(begin32, begin32 + 3), (std::vector<int>{0, 3, 6}));
}

TEST_P(AttrMatrixReadTest, ARangeIsReadFromItsFirstItem) {
    const int one[] = {4};
    const double oneVal[] = {9.0};
    const int four[] = {0, 1, 2, 5};
    const double fourVal[] = {1.0, 2.0, 3.0, 4.0};
    // Columns 2 and 3 get 1 and 4 entries. The unequal lengths make a wrong starting column
    // visible in the offsets.
    ASSERT_EQ(TvoSetAVarsI(model_, 2, 1, one, oneVal), TvoRetOk);
    ASSERT_EQ(TvoSetAVarsI(model_, 3, 4, four, fourVal), TvoRetOk);
    long long begin[3];
    int idx[5];
    double val[5];
    // Offsets count from the start of the output, not from the start of the matrix: begin[0] is 0
    // although the range starts at column 2, then 0 + 1 = 1 and 1 + 4 = 5. Two columns need three
    // offsets.
    ASSERT_EQ(TvoGetAVarsFromTo64(model_, 2, 4, begin, idx, val), TvoRetOk);
    EXPECT_EQ(std::vector<long long>(begin, begin + 3), (std::vector<long long>{0, 1, 5}));
    EXPECT_EQ(Slice(begin, 0, idx, val), (Entries{{4, 9.0}}));
    EXPECT_EQ(Slice(begin, 1, idx, val), (Entries{{0, 1.0}, {1, 2.0}, {2, 3.0}, {5, 4.0}}));
    int begin32[3];
    ASSERT_EQ(TvoGetAVarsFromTo(model_, 2, 4, begin32, idx, val), TvoRetOk);
    EXPECT_EQ(std::vector<int>(begin32, begin32 + 3), (std::vector<int>{0, 1, 5}));
    long long nz = 7;
    ASSERT_EQ(TvoGetANzVarsFromTo64(model_, 2, 4, &nz), TvoRetOk);
    EXPECT_EQ(nz, 5);
}

TEST_P(AttrMatrixReadTest, CountsOfEveryForm) {
    int total = -1;
    long long total64 = -1;
    ASSERT_EQ(TvoGetANz(model_, &total), TvoRetOk);
    ASSERT_EQ(TvoGetANz64(model_, &total64), TvoRetOk);
    EXPECT_EQ(total, 12);
    EXPECT_EQ(total64, 12);
    long long rows = 7, cols = 7;
    // All rows and all columns cover the same matrix, so both sums must match the total: 6 rows of
    // 2 and 4 columns of 3.
    ASSERT_EQ(TvoGetANzConsFromTo64(model_, 0, 6, &rows), TvoRetOk);
    const int all[] = {0, 1, 2, 3};
    ASSERT_EQ(TvoGetANzVarsIdx64(model_, 4, all, &cols), TvoRetOk);
    EXPECT_EQ(rows, 12);
    EXPECT_EQ(cols, 12);
    int one = -1;
    ASSERT_EQ(TvoGetANzVarsI(model_, 0, &one), TvoRetOk);
    EXPECT_EQ(one, 3);
    ASSERT_EQ(TvoGetANzConsI(model_, 4, &one), TvoRetOk);
    EXPECT_EQ(one, 2);
}

TEST_P(AttrMatrixReadTest, AnElementIsReadWithItsPendingChange) {
    double v = -1.0;
    // The sum 0 + 0 is even, so this position has no stored entry and reads as 0.0 without an
    // error.
    ASSERT_EQ(TvoGetAIJ(model_, 0, 0, &v), TvoRetOk);
    EXPECT_EQ(v, 0.0);
    ASSERT_EQ(TvoSetAIJ(model_, 0, 0, 2.5), TvoRetOk);
    ASSERT_EQ(TvoGetAIJ(model_, 0, 0, &v), TvoRetOk);
    EXPECT_EQ(v, 2.5);
    // Reading one element looks at the pending changes without applying them, so the change is
    // still waiting.
    EXPECT_GT(Pending(), 0);
    // Here a stored entry, 11.0, is set to zero. The read must prefer the pending zero to the
    // stored value, and both changes remain pending.
    ASSERT_EQ(TvoSetAIJ(model_, 1, 0, 0.0), TvoRetOk);
    ASSERT_EQ(TvoGetAIJ(model_, 1, 0, &v), TvoRetOk);
    EXPECT_EQ(v, 0.0);
    EXPECT_EQ(Pending(), 2);
}

TEST_P(AttrMatrixReadTest, ReadsOfRowsThenColumnsSeePendingChangesAndEndColumnWise) {
    // One change adds an entry at (0, 0) and the next replaces the stored 2.0 at (0, 1), so the
    // row read has to handle both kinds.
    ASSERT_EQ(TvoSetAIJ(model_, 0, 0, 2.5), TvoRetOk);
    ASSERT_EQ(TvoSetAIJ(model_, 0, 1, -1.0), TvoRetOk);
    EXPECT_EQ(ConsRow(0), (Entries{{0, 2.5}, {1, -1.0}, {3, 4.0}}));
    EXPECT_TRUE(RowWise());
    int nz = 0, idx[6];
    double val[6];
    // Reading a column turns the storage column-wise. The 2.5 set before the row read must survive
    // that turn next to the built entries 11.0, 31.0 and 51.0.
    ASSERT_EQ(TvoGetAVarsI(model_, 0, &nz, idx, val), TvoRetOk);
    Entries col;
    for (int k = 0; k < nz; ++k) col.emplace_back(idx[k], val[k]);
    std::sort(col.begin(), col.end());
    EXPECT_EQ(col, (Entries{{0, 2.5}, {1, 11.0}, {3, 31.0}, {5, 51.0}}));
    EXPECT_FALSE(RowWise());
    EXPECT_EQ(Pending(), 0);
}

// Reading a row of a row-wise matrix merges only that row's changes of stored entries; debug mode
// counts the row first, which applies every pending change.
TEST_P(AttrMatrixReadTest, ARowReadMergesPendingChangesByMode) {
    // This first read makes the matrix row-wise before any change is pending, which the
    // mode-dependent count below needs.
    EXPECT_EQ(ConsRow(0).size(), 2u);
    ASSERT_TRUE(RowWise());
    // Position (1, 1) has no stored entry, while (2, 1) holds 22.0. Reading row 2 without debug
    // mode therefore merges the second change and leaves the first one pending.
    ASSERT_EQ(TvoSetAIJ(model_, 1, 1, 3.0), TvoRetOk);
    ASSERT_EQ(TvoSetAIJ(model_, 2, 1, 5.0), TvoRetOk);
    EXPECT_EQ(ConsRow(2), (Entries{{1, 5.0}, {3, 24.0}}));
    EXPECT_EQ(Pending(), Debug() ? 0 : 1);
    EXPECT_EQ(ConsRow(1), (Entries{{0, 11.0}, {1, 3.0}, {2, 13.0}}));
}

TEST_P(AttrMatrixReadTest, EmptySelectionsKeepTheStorageAsItIs) {
    ASSERT_EQ(TvoSetAIJ(model_, 0, 0, 1.0), TvoRetOk);
    const bool rowWise = RowWise();
    int nz = 7;
    // The result is known to be 0 without touching the matrix, so the pending change and the
    // orientation stay. The marker 7 shows that the zero is written.
    ASSERT_EQ(TvoGetANzConsFromTo(model_, 3, 3, &nz), TvoRetOk);
    EXPECT_EQ(nz, 0);
    ASSERT_EQ(TvoGetANzConsIdx(model_, 0, nullptr, &nz), TvoRetOk);
    EXPECT_EQ(nz, 0);
    EXPECT_EQ(RowWise(), rowWise);
    EXPECT_EQ(Pending(), 1);
    // A compressed read always writes begin[0] and takes the orientation of its family.
    long long begin = -1;
    ASSERT_EQ(TvoGetAConsIdx64(model_, 0, nullptr, &begin, nullptr, nullptr), TvoRetOk);
    EXPECT_EQ(begin, 0);
    EXPECT_TRUE(RowWise());
    // The begin array is required even for an empty selection, because begin[0] is always written.
    EXPECT_EQ(TvoGetAConsIdx64(model_, 0, nullptr, nullptr, nullptr, nullptr), TvoRetNullPtr);
}

TEST_P(AttrMatrixReadTest, AVectorIsWrittenOnlyWhenItHasEntries) {
    const int none[] = {0};
    ASSERT_EQ(TvoSetAConsI(model_, 3, 0, none, nullptr), TvoRetOk);
    int nz = -1;
    // The row is empty now, so there is nothing to write and both arrays may be null.
    ASSERT_EQ(TvoGetAConsI(model_, 3, &nz, nullptr, nullptr), TvoRetOk);
    EXPECT_EQ(nz, 0);
    // A null array for a row with entries is refused in every mode, after counting the row.
    int idx[4];
    EXPECT_EQ(TvoGetAConsI(model_, 2, &nz, idx, nullptr), TvoRetNullPtr);
    // The count is delivered although the call is refused, so nz tells how much room the row
    // needs.
    EXPECT_EQ(nz, 2);
    EXPECT_EQ(TvoGetAVarsI(model_, 1, &nz, nullptr, nullptr), TvoRetNullPtr);
    EXPECT_EQ(nz, 3);
    EXPECT_EQ(TvoGetAConsI(model_, 2, nullptr, idx, nullptr), TvoRetNullPtr);
}

TEST_P(AttrMatrixReadTest, RefusalsWriteNothingAndKeepTheStorage) {
    ASSERT_EQ(TvoSetAIJ(model_, 0, 0, 1.0), TvoRetOk);
    const bool rowWise = RowWise();
    const long long pending = Pending();
    int nz = 7;
    double v = 7.0;
    EXPECT_EQ(TvoGetANzConsI(model_, -1, &nz), TvoRetIndexSmall);
    EXPECT_EQ(TvoGetANzConsI(model_, 6, &nz), TvoRetIndexLarge);
    EXPECT_EQ(TvoGetAIJ(model_, 0, 4, &v), TvoRetIndexLarge);
    EXPECT_EQ(TvoGetAIJ(model_, -1, 0, &v), TvoRetIndexSmall);
    // Index 1 is valid and 6 is one past the last constraint, so a count that added up rows while
    // checking could leave a partial sum in nz.
    const int bad[] = {1, 6};
    EXPECT_EQ(TvoGetANzConsIdx(model_, 2, bad, &nz), TvoRetIndexLarge);
    EXPECT_EQ(TvoGetANzVarsFromTo(model_, 0, 5, &nz), TvoRetIndexLarge);
    EXPECT_EQ(nz, 7);
    EXPECT_EQ(v, 7.0);
    int begin32[4] = {-9, -9, -9, -9};
    long long begin[4] = {-9, -9, -9, -9};
    int idx[12];
    double val[12];
    EXPECT_EQ(TvoGetAConsFromTo(model_, 5, 2, begin32, idx, val), TvoRetFromToWrong);
    EXPECT_EQ(TvoGetAVarsFromTo64(model_, 0, 5, begin, idx, val), TvoRetIndexLarge);
    // A negative length is refused: begin[-1] is never written.
    EXPECT_EQ(TvoGetAConsIdx(model_, -1, bad, begin32 + 1, idx, val), TvoRetIndexSmall);
    EXPECT_EQ(TvoGetAVarsIdx64(model_, -1, bad, begin + 1, idx, val), TvoRetIndexSmall);
    EXPECT_EQ(TvoGetAConsIdx64(model_, 2, bad, begin, idx, val), TvoRetIndexLarge);
    // Index 6 is too large for 4 variables as well, so this result shows that null arrays are
    // tested before the listed indices.
    EXPECT_EQ(TvoGetAVarsIdx(model_, 2, bad, begin32, idx, nullptr), TvoRetNullPtr);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(begin32[k], -9);
        EXPECT_EQ(begin[k], -9);
    }
    EXPECT_EQ(RowWise(), rowWise);
    EXPECT_EQ(Pending(), pending);
}

TEST_P(AttrMatrixReadTest, AModelWithoutConstraintsHasAnEmptyMatrix) {
    ASSERT_EQ(TvoClear(model_), TvoRetOk);
    ASSERT_EQ(TvoAddEmptyVars(model_, 2), TvoRetOk);
    int nz = -1;
    ASSERT_EQ(TvoGetANz(model_, &nz), TvoRetOk);
    EXPECT_EQ(nz, 0);
    int begin[2] = {-1, -1};
    // Zero rows still produce one offset. The untouched -1 in begin[1] shows that no second one is
    // written.
    ASSERT_EQ(TvoGetAConsFromTo(model_, 0, 0, begin, nullptr, nullptr), TvoRetOk);
    EXPECT_EQ(begin[0], 0);
    EXPECT_EQ(begin[1], -1);
    EXPECT_EQ(TvoGetAConsFromTo(model_, 0, 0, nullptr, nullptr, nullptr), TvoRetNullPtr);
    long long cols[3] = {-1, -1, -1};
    int idx[1];
    double val[1];
    // Two columns without entries give three equal offsets.
    ASSERT_EQ(TvoGetAVarsFromTo64(model_, 0, 2, cols, idx, val), TvoRetOk);
    EXPECT_EQ(std::vector<long long>(cols, cols + 3), (std::vector<long long>{0, 0, 0}));
}

TEST_P(AttrMatrixReadTest, ReadsLeaveTheSolution) {
    FakeSolve();
    ASSERT_EQ(TvoSetAIJ(model_, 0, 0, 1.0), TvoRetOk);
    // Row 0 has its 2 built entries plus the pending one at (0, 0). Merging it must not discard
    // the solution.
    EXPECT_EQ(ConsRow(0).size(), 3u);
    long long nz = 0;
    ASSERT_EQ(TvoGetANz64(model_, &nz), TvoRetOk);
    EXPECT_TRUE(StillSolved());
}

// A selection whose vectors could together exceed the int range is counted before the 32-bit
// read; with few entries it reads as usual.
TEST_P(AttrMatrixReadTest, ALargeSparseSelectionReadsThroughIntOffsets) {
    ASSERT_EQ(TvoClear(model_), TvoRetOk);
    ASSERT_EQ(TvoAddEmptyVars(model_, 40000), TvoRetOk);
    ASSERT_EQ(TvoAddEmptyCons(model_, 1), TvoRetOk);
    const int cols[] = {7, 39999};
    const double vals[] = {1.0, 2.0};
    ASSERT_EQ(TvoSetAConsI(model_, 0, 2, cols, vals), TvoRetOk);
    // 60000 times a possible row length of 40000 is 2.4 billion, above the int limit of
    // 2147483647, but the listed row has only 2 entries, so the real total is 120000.
    const int n = 60000;
    const std::vector<int> which(n, 0);
    std::vector<int> begin(n + 1, -1), idx(2 * n);
    std::vector<double> val(2 * n);
    ASSERT_EQ(TvoGetAConsIdx(model_, n, which.data(), begin.data(), idx.data(), val.data()), TvoRetOk);
    for (int k = 0; k <= n; ++k) ASSERT_EQ(begin[k], 2 * k) << k;
    // Adding the last two indices checks the final copy of the row whichever order its entries
    // come in.
    EXPECT_EQ(idx[2 * n - 1] + idx[2 * n - 2], 7 + 39999);
}

INSTANTIATE_TEST_SUITE_P(DebugOffOn, AttrMatrixReadTest, ::testing::Values(0, 1));

}  // namespace
}  // namespace tvo
