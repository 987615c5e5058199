/*
 * Checks what happens to stored and pending entries when whole columns or rows of a Matrix are
 * replaced. The tests set up a small matrix, often through FillRoom3, queue changes in its cache,
 * call a replacement and compare the stored entries with the pending ones. A replacement fills the
 * slots the vector already owns in input order, and the Api calls turn the rest into pending
 * changes that ApiApplyCache merges later. Older changes of the replaced vector disappear, while
 * those of other vectors stay pending unless the storage order must switch or too many are
 * waiting.
 */
#include <functional>
#include <string>

#include "matrix_layouts.h"

namespace tvo {
namespace {

class ReplaceTest : public MatrixTest {};

// Column 0 has room for 3 entries (2 stored, ceil(2 * 1.15) = 3 slots), column 1 one entry.
void FillRoom3(Matrix& m) {
    m.SetCapacity(4, 40);
    // Vectors have length 6, so row 5 is the last valid position and 6 the first one outside.
    Fill(m, true, 6, {{{0, 1.0}, {1, 1.0}}, {{0, 9.0}}});
}

TEST_F(ReplaceTest, OverflowBecomesPendingChangesOfTheVector) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    FillRoom3(m);
    m.ApiSetIJ(4, 0, 3.0, true);  // an earlier change of a position the new entries do not name
    m.ApiSetIJ(2, 1, 8.0, true);  // another column's change stays
    const long long begin1 = p.begin(1);

    const int rows[] = {5, 3, 1, 0, 2};
    const double vals[] = {1.5, 2.5, 3.5, 4.5, 5.5};
    m.ApiSetVarI(0, 5, rows, vals);
    // The first three entries take the three slots in input order, unsorted. Rows 0 and 2 no
    // longer fit and become pending, and the older change of row 4 is gone.
    EXPECT_EQ(Entries({{5, 1.5}, {3, 2.5}, {1, 3.5}}), p.Vec(0));
    EXPECT_EQ(Entries({{0, 4.5}, {2, 5.5}}), p.cachePeer().Changes(0));
    EXPECT_EQ(Entries({{2, 8.0}}), p.cachePeer().Changes(1));
    EXPECT_EQ(begin1, p.begin(1));  // no other vector moved
    EXPECT_EQ(4, p.nz());
    for (int t = 0; t < 5; ++t) {
        double out = 0.0;
        // ApiGetIJ sees pending changes, while GetCoef below reads stored entries alone: row 0
        // gives 4.5 here but 0.0 there until the cache is applied.
        m.ApiGetIJ(rows[t], 0, &out);
        EXPECT_EQ(vals[t], out);
    }
    double out = -1.0;
    m.ApiGetIJ(4, 0, &out);
    EXPECT_EQ(0.0, out);
    EXPECT_EQ(0.0, m.GetCoef(0, 0));

    m.ApiApplyCache();
    EXPECT_EQ(5, p.size(0));
    for (int t = 0; t < 5; ++t) EXPECT_EQ(vals[t], m.GetCoef(rows[t], 0));
    EXPECT_EQ(8.0, m.GetCoef(2, 1));
    EXPECT_EQ(0.0, m.GetCoef(4, 0));
}

TEST_F(ReplaceTest, ZerosAreNeitherStoredNorPending) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    FillRoom3(m);
    const int rows[] = {0, 1, 2, 3};
    const double vals[] = {2.0, 0.0, -0.0, 5.0};
    // The result counts input entries used up, not entries stored: all four are consumed although
    // the zeros of rows 1 and 2 take no slot.
    EXPECT_EQ(4, m.ReplaceVec(0, 4, rows, vals, false, false));
    EXPECT_EQ(Entries({{0, 2.0}, {3, 5.0}}), p.Vec(0));
    EXPECT_EQ(3, p.nz());

    m.AcolSetVarI(0, 4, rows, vals);
    EXPECT_EQ(0, m.GetCacheNz());

    // Kept zeros count like any other entry, up to the room.
    EXPECT_EQ(3, m.ReplaceVec(0, 4, rows, vals, false, true));
    // Rows 0, 1 and 2 fill the room of 3, so the call stops there and row 3 is left over. The
    // total is 3 plus the one entry of column 1.
    EXPECT_EQ(Entries({{0, 2.0}, {1, 0.0}, {2, -0.0}}), p.Vec(0));
    EXPECT_EQ(4, p.nz());
}

TEST_F(ReplaceTest, ShrinkingKeepsTheRoomAndEmptyingDropsPendingChanges) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    FillRoom3(m);
    const int rows[] = {2, 4, 5};
    const double vals[] = {1.0, 2.0, 3.0};
    m.ApiSetVarI(0, 1, rows, vals);
    // Going down to one entry gave no slots back, so three entries fit again without overflowing
    // into the cache.
    m.ApiSetVarI(0, 3, rows, vals);
    EXPECT_EQ(0, m.GetCacheNz());
    EXPECT_EQ(Entries({{2, 1.0}, {4, 2.0}, {5, 3.0}}), p.Vec(0));

    m.ApiSetIJ(0, 0, 7.0, true);
    // Null arrays are accepted because the count is 0.
    m.ApiSetVarI(0, 0, nullptr, nullptr);
    EXPECT_EQ(0, p.size(0));
    EXPECT_EQ(0, m.GetCacheNz());
    EXPECT_TRUE(p.cachePeer().Active().empty());
    EXPECT_EQ(1, p.nz());
}

TEST_F(ReplaceTest, ReplacingTheOtherKindSwitchesTheStorageOrder) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, true, 3, {{{0, 1.0}, {2, 2.0}}, {{1, 3.0}}});
    m.ApiSetIJ(1, 0, 4.0, true);
    const int cols[] = {1};
    const double vals[] = {6.0};
    // Replacing a row needs row-wise storage, so the matrix is regrouped first. That merges the
    // pending (1, 0) = 4, which is why it shows up in the result and the cache is empty.
    m.ApiSetConI(2, 1, cols, vals);  // row 2 becomes {(2, 1) = 6}
    EXPECT_FALSE(p.colorder());
    EXPECT_EQ(0, m.GetCacheNz());
    EXPECT_EQ(Dense({{1.0, 0.0}, {4.0, 3.0}, {0.0, 6.0}}), DenseOf(m));

    m.ApiSetIJ(0, 1, 5.0, true);
    const int rows[] = {1};
    // The switch now runs the other way and merges (0, 1) = 5. Column 0 held 1 and 4 and ends with
    // just 6 in row 1.
    m.ApiSetVarI(0, 1, rows, vals);
    EXPECT_TRUE(p.colorder());
    EXPECT_EQ(Dense({{0.0, 5.0}, {6.0, 3.0}, {0.0, 6.0}}), DenseOf(m));
}

TEST_F(ReplaceTest, ListFormsTakeEachVectorsEntries) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, true, 4, {{{0, 1.0}}, {{1, 1.0}}, {{2, 1.0}}});
    m.ApiSetIJ(3, 2, 9.0, true);
    m.ApiSetIJ(3, 1, 7.0, true);
    // With counts, the slots between the vectors belong to none of them.
    const long long starts[] = {0, 4};
    const int counts[] = {2, 1};
    const int which[] = {2, 0};
    // Column 2 takes slots 0 and 1, column 0 takes slot 4. A check that ran over slots 2 and 3
    // would refuse the rows -5.
    const int rows[] = {3, 1, -5, -5, 0};
    const double vals[] = {2.0, 3.0, 99.0, 99.0, 4.0};
    m.ApiSetVarsIdx(2, which, starts, rows, vals, counts);
    double out = 0.0;
    m.ApiGetIJ(3, 2, &out);
    EXPECT_EQ(2.0, out);
    m.ApiApplyCache();
    // The pending 9 at (3, 2) gave way to the new 2, but the 7 at (3, 1) belongs to column 1,
    // which was not listed, and is merged.
    EXPECT_EQ(Dense({{4.0, 0.0, 0.0}, {0.0, 1.0, 3.0}, {0.0, 0.0, 0.0}, {0.0, 7.0, 2.0}}), DenseOf(m));

    // Rows from the starts alone.
    const long long rowStarts[] = {0, 1, 3};
    // Without counts one more start than vectors is needed: row 0 owns slot 0, row 3 owns slots 1
    // and 2.
    const int rowList[] = {0, 3};
    const int cols[] = {2, 0, 1};
    const double rowVals[] = {5.0, 6.0, 8.0};
    m.ApiSetConsIdx(2, rowList, rowStarts, cols, rowVals);
    EXPECT_FALSE(p.colorder());
    EXPECT_EQ(Dense({{0.0, 0.0, 5.0}, {0.0, 1.0, 3.0}, {0.0, 0.0, 0.0}, {6.0, 8.0, 0.0}}), DenseOf(m));

    // n = 0 replaces nothing but still switches the order.
    m.ApiSetVarsIdx(0, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(p.colorder());
}

TEST_F(ReplaceTest, ManyPendingChangesAreAppliedBeforeAReplacement) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, true, 2, {{{0, 1.0}}, {{1, 1.0}}});
    // These changes belong to vector 0 while the replacement targets vector 1, so the replacement
    // itself has no reason to drop them and just the bound decides.
    for (int k = 0; k < 1000; ++k) p.cache().Add(1, 0, 2.0 + k, true, nullptr, nullptr);
    const int rows[] = {0};
    const double vals[] = {5.0};
    m.ApiSetVarI(1, 1, rows, vals);
    EXPECT_EQ(1000, m.GetCacheNz());  // at the bound: still pending

    // The 1001st change passes the bound, so the cache is applied first. The latest value for the
    // position, 3.0, wins over the earlier thousand.
    p.cache().Add(1, 0, 3.0, true, nullptr, nullptr);
    m.ApiSetVarI(1, 1, rows, vals);
    EXPECT_EQ(0, m.GetCacheNz());
    EXPECT_EQ(3.0, m.GetCoef(1, 0));
}

TEST_F(ReplaceTest, BadInputIsRefusedBeforeAnythingChanges) {
    const int okRows[] = {0, 1};
    const double okVals[] = {1.0, 2.0};
    const int repeated[] = {1, 1};
    const int outside[] = {0, 6};
    const long long starts[] = {0, 2, 4};
    const int twoRows[] = {0, 1, 2, 3};
    const double twoVals[] = {1.0, 2.0, 3.0, 4.0};
    const int sameTwice[] = {1, 1};
    const int badCounts[] = {-1, 2};
    struct Case {
        const char* what;
        std::function<void(Matrix&)> call;
    };
    // The lambdas refer to the arrays above by reference, so those arrays must live until the loop
    // has finished.
    const Case cases[] = {
        {"position outside", [&](Matrix& m) { m.ApiSetVarI(0, 2, outside, okVals); }},
        {"repeated position", [&](Matrix& m) { m.ApiSetVarI(0, 2, repeated, okVals); }},
        {"negative count", [&](Matrix& m) { m.ApiSetVarI(0, -1, okRows, okVals); }},
        {"missing arrays", [&](Matrix& m) { m.ApiSetVarI(0, 2, nullptr, okVals); }},
        {"column outside", [&](Matrix& m) { m.ApiSetVarI(2, 2, okRows, okVals); }},
        {"row outside", [&](Matrix& m) { m.ApiSetConI(-1, 0, okRows, okVals); }},
        {"vector listed twice",
         [&](Matrix& m) { m.ApiSetVarsIdx(2, sameTwice, starts, twoRows, twoVals, nullptr); }},
        {"negative listed count",
         [&](Matrix& m) { m.AcolSetVarsIdx(2, twoRows, starts, twoRows, twoVals, badCounts); }},
        {"bad position in a later vector",
         [&](Matrix& m) {
             const int rows[] = {0, 1, 2, 9};
             const int which[] = {0, 1};
             // Column 0 gets valid rows and the bad row 9 comes with column 1, so the whole list
             // has to be checked before the first vector is written.
             m.ApiSetVarsIdx(2, which, starts, rows, twoVals, nullptr);
         }},
        {"room of a vector that is not the last",
         [&](Matrix& m) { m.ReplaceVec(0, 2, okRows, okVals, true, false); }},
    };
    for (const Case& c : cases) {
        Matrix m(tools_, MemStatMatrix);
        MatrixPeer p(m);
        FillRoom3(m);
        m.ApiSetIJ(5, 0, 3.0, true);
        m.ApiSetIJ(5, 1, 4.0, true);
        const Dense before = DenseOf(m);
        const std::vector<long long> begins = p.Begins();
        EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { c.call(m); })) << c.what;
        EXPECT_EQ(before, DenseOf(m)) << c.what;
        EXPECT_EQ(begins, p.Begins()) << c.what;
        EXPECT_EQ(2, m.GetCacheNz()) << c.what;
        // The marks must be clear after a refusal too, even one that comes partway through the
        // input.
        EXPECT_TRUE(p.MarksClear()) << c.what;
    }
}

TEST_F(ReplaceTest, UnpairedCacheIsRefused) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    FillRoom3(m);
    // The cache now follows one vector while the matrix has two. Column 0 exists for both, so the
    // refusal comes from the mismatch and not from the index.
    p.cache().SetSize(1);
    const int rows[] = {0};
    const double vals[] = {1.0};
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.ApiSetVarI(0, 1, rows, vals); }));
    EXPECT_EQ(Entries({{0, 1.0}, {1, 1.0}}), p.Vec(0));
}

}  // namespace
}  // namespace tvo
