/*
 * Checks the ways a Matrix changes between row-wise and column-wise storage. ApiTranspose regroups
 * the entries by the other dimension and keeps the matrix, whereas ApiChangeOrder just changes the
 * label and so yields the transpose. The order setters merge pending changes and regroup if the
 * order differs, and the copy methods build the regrouped entries in another matrix. The tests
 * compare the vectors before and after, and check that the cache follows the new number of vectors
 * where the Api calls are used.
 */
#include "matrix_peer.h"

namespace tvo {
namespace {

class TransposeTest : public MatrixTest {
protected:
    // Row-wise, 2 rows over 3 columns: row 0 = 1.0 at column 0 and 2.0 at column 2,
    // row 1 = 3.0 at column 1.
    void FillSmall(Matrix& m) { Fill(m, false, 3, {{{0, 1.0}, {2, 2.0}}, {{1, 3.0}}}); }
};

TEST_F(TransposeTest, RegroupingKeepsTheMatrix) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    FillSmall(m);
    m.ApiTranspose();
    EXPECT_TRUE(p.colorder());
    EXPECT_EQ(3, p.vecnum());
    EXPECT_EQ(2, p.sizenum());
    EXPECT_EQ(Entries({{0, 1.0}}), p.Vec(0));
    EXPECT_EQ(Entries({{1, 3.0}}), p.Vec(1));
    EXPECT_EQ(Entries({{0, 2.0}}), p.Vec(2));
    EXPECT_EQ(3, p.nz());
    // The cache must follow three vectors now instead of two, since later calls refuse a matrix
    // and cache that disagree.
    EXPECT_EQ(3, p.cachePeer().vecnum());
    EXPECT_EQ(2.0, m.GetCoef(0, 2));
}

TEST_F(TransposeTest, RelabellingGivesTheTranspose) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    FillSmall(m);
    const int* idx = p.idxPtr();
    m.ApiChangeOrder(true);
    EXPECT_TRUE(p.colorder());
    EXPECT_EQ(2, m.GetVars());
    EXPECT_EQ(3, m.GetCons());
    // The entries stay where they are. Row 0 is simply read as column 0, so the 2.0 at (0, 2) is
    // now found at (2, 0).
    EXPECT_EQ(idx, p.idxPtr());
    EXPECT_EQ(Entries({{0, 1.0}, {2, 2.0}}), p.Vec(0));
    EXPECT_EQ(2.0, m.GetCoef(2, 0));
    EXPECT_EQ(3.0, m.GetCoef(1, 1));
}

TEST_F(TransposeTest, SameOrderChangesNothing) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    FillSmall(m);
    m.ApiSetIJ(1, 2, 5.0, true);
    // The matrix is already row-wise, so this returns without touching the pending change.
    m.ApiChangeOrder(false);
    EXPECT_EQ(1, m.GetCacheNz());
    m.ApiSetRowOrder();  // merges, does not regroup
    EXPECT_EQ(0, m.GetCacheNz());
    EXPECT_FALSE(p.colorder());
    EXPECT_EQ(Entries({{1, 3.0}, {2, 5.0}}), p.Vec(1));

    Matrix c(tools_, MemStatMatrix);
    MatrixPeer pc(c);
    Fill(c, true, 3, {{{2, 1.0}, {0, 2.0}}});
    c.ApiSetIJ(1, 0, 4.0, true);
    c.ApiSetColumnOrder();
    EXPECT_TRUE(pc.colorder());
    EXPECT_EQ(0, c.GetCacheNz());
    // The merged change sits at the end and rows 2 and 0 keep their unsorted order, which shows
    // that no regrouping took place.
    EXPECT_EQ(Entries({{2, 1.0}, {0, 2.0}, {1, 4.0}}), pc.Vec(0));
}

TEST_F(TransposeTest, OrderSettersRegroupWhenNeeded) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    FillSmall(m);
    m.ApiSetColumnOrder();
    EXPECT_TRUE(p.colorder());
    EXPECT_EQ(3, p.vecnum());
    m.ApiSetRowOrder();
    EXPECT_FALSE(p.colorder());
    EXPECT_EQ(Entries({{0, 1.0}, {2, 2.0}}), p.Vec(0));
}

TEST_F(TransposeTest, NoVectorsBecomeEmptyVectors) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    // Four rows and no columns: column-wise there are no vectors at all, but regrouped there must
    // be four empty ones.
    m.SetDim(4, -1, true);
    m.ApiTranspose();
    EXPECT_FALSE(p.colorder());
    EXPECT_EQ(4, p.vecnum());
    EXPECT_EQ(0, p.sizenum());
    EXPECT_EQ(std::vector<long long>(5, 0), p.Begins());
    EXPECT_EQ(4, p.cachePeer().vecnum());
}

TEST_F(TransposeTest, PendingChangesAreTransposedToo) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    FillSmall(m);
    m.ApiSetIJ(1, 0, 7.0, true);
    // A recorded zero deletes the stored 2.0, so column 2 comes out empty.
    m.ApiSetIJ(0, 2, 0.0, true);
    m.ApiTranspose();
    EXPECT_EQ(Entries({{0, 1.0}, {1, 7.0}}), p.Vec(0));
    EXPECT_EQ(Entries(), p.Vec(2));
    EXPECT_EQ(0, m.GetCacheNz());
}

TEST_F(TransposeTest, TwoRegroupingsSortEveryVector) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, true, 6, {{{5, 1.0}, {3, 2.0}, {0, 3.0}}, {{4, 4.0}, {1, 5.0}}});
    m.ApiTranspose();
    // Regrouping lists positions in ascending order, so two passes restore the storage order and
    // sort on the way: column 0 goes from rows 5, 3, 0 to 0, 3, 5.
    m.ApiTranspose();
    EXPECT_TRUE(p.colorder());
    EXPECT_EQ(Entries({{0, 3.0}, {3, 2.0}, {5, 1.0}}), p.Vec(0));
    EXPECT_EQ(Entries({{1, 5.0}, {4, 4.0}}), p.Vec(1));
    EXPECT_EQ(0, p.mingap());
}

TEST_F(TransposeTest, PairingMismatchIsRefused) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    FillSmall(m);
    // The cache follows five vectors and the matrix has two.
    p.cache().SetSize(5);
    EXPECT_EQ(TvoRetPosBug, CodeOf([&] { m.ApiTranspose(); }));
    EXPECT_EQ(TvoRetPosBug, CodeOf([&] { m.ApiSetColumnOrder(); }));
    // The matrix is row-wise already, yet the mismatch is still refused: the check does not depend
    // on whether regrouping is needed.
    EXPECT_EQ(TvoRetPosBug, CodeOf([&] { m.ApiSetRowOrder(); }));
    EXPECT_EQ(TvoRetPosBug, CodeOf([&] { m.ApiChangeOrder(true); }));
    EXPECT_FALSE(p.colorder());
    // The refusal comes before any regrouping, so order and vector count are as they were.
    EXPECT_EQ(2, p.vecnum());
}

TEST_F(TransposeTest, TransposedCopyByFlag) {
    // Column-wise, 2 rows over 3 columns; column 0 lists its rows descending.
    Matrix src(tools_, MemStatMatrix);
    Fill(src, true, 2, {{{1, 4.0}, {0, 1.0}}, {{1, 5.0}}, {{0, 3.0}}});
    for (bool flag : {true, false}) {
        Matrix dst(tools_, MemStatMatrix);
        MatrixPeer pd(dst);
        // The entries are grouped by row for either flag; the flag decides how the groups are
        // labelled. Labelled as rows they are the same matrix, labelled as columns they are its
        // transpose.
        dst.TransposeCopy(src, flag);
        EXPECT_EQ(flag, pd.colorder());
        EXPECT_EQ(2, pd.vecnum());
        EXPECT_EQ(3, pd.sizenum());
        EXPECT_EQ(Entries({{0, 1.0}, {2, 3.0}}), pd.Vec(0));
        EXPECT_EQ(Entries({{0, 4.0}, {1, 5.0}}), pd.Vec(1));
        EXPECT_EQ(3, pd.maxvecnum());  // ceil(2 * 1.15)
        // TransposeCopy leaves the cache of the target alone, so it still follows no vectors.
        EXPECT_EQ(0, pd.cachePeer().vecnum());
    }
    // A row-wise source comes out column-wise either way.
    Matrix rows(tools_, MemStatMatrix);
    Fill(rows, false, 3, {{{0, 1.0}, {2, 2.0}}});
    Matrix dst(tools_, MemStatMatrix);
    MatrixPeer pd(dst);
    // The flag matters for a column-wise source alone: passing false still gives column-wise
    // storage here.
    dst.TransposeCopy(rows, false);
    EXPECT_TRUE(pd.colorder());
    EXPECT_EQ(Entries({{0, 2.0}}), pd.Vec(2));
}

TEST_F(TransposeTest, TransposedCopyOfEmptySourceKeepsCapacity) {
    Matrix src(tools_, MemStatMatrix);
    Fill(src, true, 4, {{}, {}, {}});
    Matrix dst(tools_, MemStatMatrix);
    MatrixPeer pd(dst);
    dst.SetCapacity(2, 17);
    dst.TransposeCopy(src, true);
    EXPECT_EQ(4, pd.vecnum());
    EXPECT_EQ(3, pd.sizenum());
    // With no entries to copy, the vector capacity grows from 2 to exactly 4 and not to ceil(4 *
    // 1.15) = 5. The room for 17 entries is kept.
    EXPECT_EQ(4, pd.maxvecnum());
    EXPECT_EQ(17, pd.maxnz());
    EXPECT_EQ(std::vector<long long>(5, 0), pd.Begins());
}

TEST_F(TransposeTest, TransposedCopyOntoItselfFlipsTheOrder) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    FillSmall(m);
    // Source and target are the same object, so the entries must not be overwritten before they
    // have been read. The result is the same matrix, now column-wise.
    m.TransposeCopy(m, true);
    EXPECT_TRUE(p.colorder());
    EXPECT_EQ(3, p.vecnum());
    EXPECT_EQ(2.0, m.GetCoef(0, 2));
}

TEST_F(TransposeTest, ApiTransposedCopyTakesTheSourcesChangesOnly) {
    Matrix src(tools_, MemStatMatrix);
    Fill(src, true, 2, {{{0, 1.0}}, {{1, 2.0}}});
    src.ApiSetIJ(1, 0, 6.0, true);
    Matrix dst(tools_, MemStatMatrix);
    MatrixPeer pd(dst);
    Fill(dst, true, 2, {{{0, 9.0}}});
    dst.ApiSetIJ(1, 0, 8.0, true);
    dst.ApiTransposeCopy(src, false);
    // The pending 6.0 is merged into the source itself before copying. The target's old 9.0 and
    // its pending 8.0 are both discarded.
    EXPECT_EQ(0, src.GetCacheNz());
    EXPECT_EQ(0, dst.GetCacheNz());
    EXPECT_EQ(2, pd.cachePeer().vecnum());
    EXPECT_FALSE(pd.colorder());
    EXPECT_EQ(Entries({{0, 1.0}}), pd.Vec(0));
    EXPECT_EQ(Entries({{0, 6.0}, {1, 2.0}}), pd.Vec(1));
}

TEST_F(TransposeTest, SourceMustStartAtSlotZero) {
    Matrix src(tools_, MemStatMatrix);
    MatrixPeer ps(src);
    Fill(src, true, 2, {{{0, 1.0}, {1, 2.0}}});
    // Vector 0 made to start at slot 1, holding the entry there.
    ps.beginMut()[0] = 1;
    // Size 1 keeps the vector inside its two slots, so the start is the one thing wrong with it.
    ps.sizeMut()[0] = 1;
    Matrix dst(tools_, MemStatMatrix);
    // The failed condition is printed to stderr. Capturing must end before the expectations run,
    // or their own messages would be swallowed.
    testing::internal::CaptureStderr();
    const int code = CodeOf([&] { dst.TransposeCopy(src, false); });
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(TvoRetPosBug, code);
    EXPECT_NE(std::string::npos, err.find("begin[0] == 0"));
}

}  // namespace
}  // namespace tvo
