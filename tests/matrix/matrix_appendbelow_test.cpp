/*
 * Appends the rows of one matrix below another, for each pairing of storage orders. A column-wise
 * target lengthens its existing vectors, with the row indices shifted by its old row count, while
 * a row-wise target gains new vectors. The tests also follow the memory layout: whether vectors
 * stay in place or are laid out again, and whether pending changes stay in the cache. Mismatched
 * column counts must be refused with the target left as it was.
 */
#include "matrix_layouts.h"

namespace tvo {
namespace {

class AppendBelowTest : public MatrixTest {};

// The 1 x 2 matrix {5.0, 0} in either storage order.
void FillOther(Matrix& other, bool colorder) {
    // Column-wise, the second column exists only because an empty vector is listed for it;
    // row-wise, the 2 gives the column count.
    if (colorder)
        Fill(other, true, 1, {{{0, 5.0}}, {}});
    else
        Fill(other, false, 2, {{{0, 5.0}}});
}

TEST_F(AppendBelowTest, ColumnWiseTargetGrowsEveryVector) {
    for (bool otherColOrder : {true, false}) {
        Matrix m(tools_, MemStatMatrix);
        MatrixPeer p(m);
        Fill(m, true, 2, {{{0, 1.0}}, {{1, 2.0}}});
        Matrix other(tools_, MemStatMatrix);
        FillOther(other, otherColOrder);
        m.AddMatrixBelow(other);
        EXPECT_EQ(3, p.sizenum());
        // Row 0 of the other matrix becomes row 2, as the target already had two rows.
        EXPECT_EQ(Entries({{0, 1.0}, {2, 5.0}}), p.Vec(0));
        EXPECT_EQ(Entries({{1, 2.0}}), p.Vec(1));
        EXPECT_EQ(3, p.nz());
        EXPECT_TRUE(p.colorder());
    }
}

TEST_F(AppendBelowTest, RowWiseTargetGetsNewVectors) {
    for (bool otherColOrder : {true, false}) {
        Matrix m(tools_, MemStatMatrix);
        MatrixPeer p(m);
        Fill(m, false, 3, {{{2, 1.0}}});
        Matrix other(tools_, MemStatMatrix);
        // Both branches describe the same rows, {0, 6, 0} and {4, 5, 7}, so one expected result
        // serves both.
        if (otherColOrder)
            Fill(other, true, 2, {{{1, 4.0}}, {{1, 5.0}, {0, 6.0}}, {{1, 7.0}}});
        else
            Fill(other, false, 3, {{{1, 6.0}}, {{2, 7.0}, {0, 4.0}, {1, 5.0}}});
        m.AddMatrixBelow(other);
        EXPECT_EQ(3, p.vecnum());
        EXPECT_EQ(Dense({{0.0, 0.0, 1.0}, {0.0, 6.0, 0.0}, {4.0, 5.0, 7.0}}), DenseOf(m));
        if (otherColOrder) {
            EXPECT_EQ(Entries({{0, 4.0}, {1, 5.0}, {2, 7.0}}), p.Vec(2));  // ascending columns
        }
    }
}

TEST_F(AppendBelowTest, RowWiseVectorsKeepTheOtherSpacingWhenTheyFit) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    // Room for 8 vectors and 40 entries is set aside first, so that the 2 + 2 rows fit without the
    // storage being laid out again.
    m.SetCapacity(8, 40);
    Fill(m, false, 4, {{{0, 1.0}}, {{3, 2.0}}});
    m.ApiSetIJ(0, 1, 9.0, true);
    const std::vector<long long> before = p.Begins();
    // The address of the index array is kept to show later that the append did not reallocate it.
    const int* idx = p.idxPtr();

    Matrix other(tools_, MemStatMatrix);
    other.SetCapacity(4, 20);
    Fill(other, false, 4, {{{1, 3.0}, {2, 4.0}}, {{0, 5.0}}});
    m.AddMatrixBelow(other);
    EXPECT_EQ(idx, p.idxPtr());
    EXPECT_EQ(before[1], p.begin(1));
    // Rooms 3 and 2 as in the other matrix, behind the old end 4.
    EXPECT_EQ(std::vector<long long>({0, 2, 4, 7, 9}), p.Begins());
    EXPECT_EQ(Entries({{1, 3.0}, {2, 4.0}}), p.Vec(2));
    EXPECT_EQ(Entries({{1, 9.0}}), p.cachePeer().Changes(0));  // untouched
}

TEST_F(AppendBelowTest, ColumnWithoutRoomReLaysOnce) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    m.SetCapacity(4, 40);
    Fill(m, true, 2, {{{0, 1.0}}, {{1, 2.0}}});  // rooms 2 and 2
    m.ApiSetIJ(1, 0, 9.0, true);
    Matrix other(tools_, MemStatMatrix);
    // Column 0 needs 1 + 2 = 3 places and has 2, which forces a new layout, although column 1
    // gains nothing.
    Fill(other, true, 2, {{{0, 3.0}, {1, 4.0}}, {}});
    m.AddMatrixBelow(other);
    // Room for 1 + 2 and 1 + 0 entries by the room rule: ceil(3.45), ceil(1.15).
    EXPECT_EQ(std::vector<long long>({0, 4, 6}), p.Begins());
    EXPECT_EQ(Entries({{0, 1.0}, {2, 3.0}, {3, 4.0}}), p.Vec(0));
    EXPECT_EQ(2, p.vecnum());
    EXPECT_EQ(Entries({{1, 9.0}}), p.cachePeer().Changes(0));
}

TEST_F(AppendBelowTest, DifferentColumnCountsAreRefused) {
    for (bool targetColOrder : {true, false}) {
        for (bool otherColOrder : {true, false}) {
            Matrix m(tools_, MemStatMatrix);
            MatrixPeer p(m);
            if (targetColOrder)
                Fill(m, true, 2, {{{0, 1.0}}, {{1, 2.0}}});
            else
                Fill(m, false, 2, {{{0, 1.0}}, {{1, 2.0}}});
            Matrix other(tools_, MemStatMatrix);
            if (otherColOrder)
                Fill(other, true, 1, {{{0, 5.0}}, {}, {}});
            else
                Fill(other, false, 3, {{{0, 5.0}}});
            const Dense before = DenseOf(m);
            const std::vector<long long> begins = p.Begins();
            EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.AddMatrixBelow(other); }));
            // Here the vectors of the other matrix would become rows. They are 1 or 3 long
            // depending on its order, and neither fits the target's 2 columns.
            EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.ApiAddTransposeBelow(other); }));
            EXPECT_EQ(before, DenseOf(m));
            EXPECT_EQ(begins, p.Begins());
        }
    }
    Matrix m(tools_, MemStatMatrix);
    Fill(m, true, 2, {{{0, 1.0}}, {{1, 2.0}}});
    // Appending a matrix to itself is refused even though the column counts agree.
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.AddMatrixBelow(m); }));
}

TEST_F(AppendBelowTest, OtherWithoutRowsChangesNothing) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, true, 2, {{{0, 1.0}}, {{1, 2.0}}});
    const std::vector<long long> begins = p.Begins();
    Matrix other(tools_, MemStatMatrix);
    // Zero rows but the matching two columns, so the call is accepted and leaves the layout alone.
    other.SetDim(0, 2, true);
    m.AddMatrixBelow(other);
    EXPECT_EQ(2, p.sizenum());
    EXPECT_EQ(begins, p.Begins());
}

TEST_F(AppendBelowTest, TransposeBelowAppendsTheOtherVectorsAsRows) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, true, 1, {{{0, 1.0}}, {}, {}, {{0, 2.0}}});
    m.ApiSetIJ(0, 1, 3.0, true);
    Matrix other(tools_, MemStatMatrix);
    MatrixPeer po(other);
    Fill(other, true, 4, {{{3, 4.0}, {0, 5.0}}, {{2, 6.0}}});
    other.ApiSetIJ(1, 1, 7.0, true);
    // Each column of the other matrix becomes a row: column 0, with 5.0 in row 0 and 4.0 in row 3,
    // turns into {5, 0, 0, 4}. The pending 3.0 and 7.0 both count in the result.
    m.ApiAddTransposeBelow(other);
    EXPECT_EQ(Dense({{1.0, 3.0, 0.0, 2.0}, {5.0, 0.0, 0.0, 4.0}, {0.0, 7.0, 6.0, 0.0}}), DenseOf(m));
    EXPECT_EQ(4, p.cachePeer().vecnum());
    // The other matrix is the same matrix in the same order, its vectors sorted.
    EXPECT_TRUE(po.colorder());
    EXPECT_EQ(Entries({{0, 5.0}, {3, 4.0}}), po.Vec(0));
    // The 7.0 that was pending in the other matrix now sits in its storage, so the call changes
    // how its argument is held but not its values.
    EXPECT_EQ(Entries({{1, 7.0}, {2, 6.0}}), po.Vec(1));
    EXPECT_EQ(2, po.cachePeer().vecnum());

    // A row-wise other matrix gives its rows; a row-wise target takes them as new vectors.
    Matrix rows(tools_, MemStatMatrix);
    MatrixPeer pr(rows);
    Fill(rows, false, 4, {{{1, 8.0}}});
    m.ApiSetRowOrder();
    m.ApiAddTransposeBelow(rows);
    EXPECT_FALSE(pr.colorder());
    EXPECT_EQ(4, p.vecnum());
    // The target had three rows by now, so the new one has index 3.
    EXPECT_EQ(8.0, m.GetCoef(3, 1));
    EXPECT_EQ(4, p.cachePeer().vecnum());
}

}  // namespace
}  // namespace tvo
