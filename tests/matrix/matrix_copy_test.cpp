/*
 * Compares the ways to duplicate or exchange a matrix: interface copies, assignment, copy
 * constructor, sub-matrix constructor and swap. DenseOf compares values regardless of storage,
 * while MatrixPeer and Rooms look at the layout. The routes differ in whether pending changes are
 * merged, how much room is left behind the vectors, and whether the new cache is already paired
 * with the matrix. A change to one route must keep these differences.
 */
#include "matrix_layouts.h"

namespace tvo {
namespace {

class CopyTest : public MatrixTest {};

// Slots from each vector's start to the next one's, so entries plus gap. Begins() closes with the
// end of the last vector; n vectors therefore give n rooms, and a matrix without vectors gives
// none.
std::vector<long long> Rooms(const MatrixPeer& p) {
    std::vector<long long> b = p.Begins();
    std::vector<long long> rooms;
    for (std::size_t k = 1; k < b.size(); ++k) rooms.push_back(b[k] - b[k - 1]);
    return rooms;
}

TEST_F(CopyTest, InterfaceCopiesWithAndWithoutPendingChanges) {
    Matrix src(tools_, MemStatMatrix);
    Fill(src, true, 2, {{{0, 1.0}}, {{1, 2.0}}});
    src.ApiSetIJ(1, 0, 3.0, true);

    Matrix plain(tools_, MemStatMatrix);
    MatrixPeer pp(plain);
    Fill(plain, false, 5, {{{4, 9.0}}});
    plain.ApiSetIJ(0, 0, 8.0, true);  // the destination's own change is dropped
    // ApiCopyR takes the stored entries and leaves the source alone: element (1, 0) is 0 in the
    // copy, and its 3.0 stays pending in the source. The destination's size and contents are
    // replaced and its cache is resized to 2 vectors.
    plain.ApiCopyR(src);
    EXPECT_EQ(Dense({{1.0, 0.0}, {0.0, 2.0}}), DenseOf(plain));
    EXPECT_EQ(0, plain.GetCacheNz());
    EXPECT_EQ(2, pp.cachePeer().vecnum());
    EXPECT_EQ(1, src.GetCacheNz());

    Matrix full(tools_, MemStatMatrix);
    MatrixPeer pf(full);
    // ApiCopy merges the source's pending change first, so it modifies the source too: 3.0 reaches
    // the copy and the source's cache is empty afterwards.
    full.ApiCopy(src);
    EXPECT_EQ(Dense({{1.0, 0.0}, {3.0, 2.0}}), DenseOf(full));
    EXPECT_EQ(0, src.GetCacheNz());
    EXPECT_EQ(2, pf.cachePeer().vecnum());

    // The copies own their storage.
    src.ApiSetIJ(0, 0, 5.0, false);
    EXPECT_EQ(1.0, full.GetCoef(0, 0));
    EXPECT_EQ(1.0, plain.GetCoef(0, 0));

    // With itself: ApiCopyR changes nothing, ApiCopy and ApiSwap apply the pending change.
    src.ApiSetIJ(1, 1, 6.0, true);
    src.ApiCopyR(src);
    EXPECT_EQ(1, src.GetCacheNz());
    src.ApiCopy(src);
    EXPECT_EQ(0, src.GetCacheNz());
    EXPECT_EQ(6.0, src.GetCoef(1, 1));
    src.ApiSetIJ(1, 1, 7.0, true);
    src.ApiSwap(src);
    EXPECT_EQ(7.0, src.GetCoef(1, 1));
}

TEST_F(CopyTest, AssignmentReLaysByTheSourcesRoomRule) {
    Matrix src(tools_, MemStatMatrix);
    MatrixPeer ps(src);
    Entries ten;
    for (int k = 0; k < 10; ++k) ten.push_back({k, 1.0 + k});
    Fill(src, false, 10, {{}, {{3, 1.0}}, ten});
    ps.SetMinGap(2);

    Matrix dst(tools_, MemStatMatrix);
    MatrixPeer pd(dst);
    dst = src;
    // Room is ceil(length * 1.15) + 2, which for the lengths 0, 1 and 10 gives 2, 4 and 14,
    // together 20.
    EXPECT_EQ(std::vector<long long>({2, 4, 14}), Rooms(pd));
    EXPECT_FALSE(pd.colorder());
    EXPECT_EQ(2, pd.mingap());
    EXPECT_EQ(4, pd.maxvecnum());  // ceil(3 * 1.15)
    EXPECT_EQ(23, pd.maxnz());     // ceil(20 * 1.15)
    // Assignment leaves the cache without vectors, which is why ResizeCache comes before the
    // pending change further down.
    EXPECT_EQ(0, pd.cachePeer().vecnum());
    EXPECT_EQ(DenseOf(src), DenseOf(dst));

    src.SetGapFactor(0.0);
    dst = src;
    // With a gap factor of 0 the copy is packed; the source's minimum gap of 2 does not count
    // here.
    EXPECT_EQ(std::vector<long long>({0, 1, 10}), Rooms(pd));

    // Self-assignment keeps everything, pending changes included.
    dst.ResizeCache();
    dst.ApiSetIJ(0, 0, 4.0, true);
    dst = dst;
    EXPECT_EQ(1, dst.GetCacheNz());
}

TEST_F(CopyTest, CopyConstructorPacksOnlyAPackedSourceWithoutGrowth) {
    Matrix packed(tools_, MemStatMatrix);
    packed.SetGrowthFactor(0.0);
    packed.SetGapFactor(0.0);
    Fill(packed, true, 3, {{{0, 1.0}, {2, 2.0}}, {{1, 3.0}}});
    // Raised after filling, so the storage itself is still packed. The copy is exact and gets 0
    // for both factors, although the source's gap factor is 0.15 by now.
    packed.SetGapFactor(0.15);
    Matrix exact(packed);
    MatrixPeer pe(exact);
    EXPECT_EQ(2, pe.maxvecnum());
    EXPECT_EQ(3, pe.maxnz());
    EXPECT_EQ(0.0, pe.gapfactor());
    EXPECT_EQ(0.0, pe.growthfactor());
    EXPECT_EQ(0, pe.cachePeer().vecnum());
    EXPECT_EQ(DenseOf(packed), DenseOf(exact));

    Matrix gapped(tools_, MemStatMatrix);
    MatrixPeer pg(gapped);
    FillGapped(gapped);
    pg.SetMinGap(3);
    Matrix same(gapped);
    MatrixPeer ps(same);
    // Gaps are carried over, so the starts agree, but the minimum gap of 3 is not.
    EXPECT_EQ(pg.Begins(), ps.Begins());
    EXPECT_EQ(0, ps.mingap());
    EXPECT_EQ(5, ps.maxvecnum());  // ceil(1.15 * 4)
    EXPECT_EQ(14, ps.maxnz());     // ceil(12 * 1.15)
    EXPECT_EQ(DenseOf(gapped), DenseOf(same));

    Matrix empty(tools_, MemStatMatrix);
    Matrix emptyCopy(empty);
    MatrixPeer pc(emptyCopy);
    // Even without vectors there is one start, the closing 0, while the entry arrays do not exist.
    EXPECT_EQ(std::vector<long long>({0}), pc.Begins());
    EXPECT_EQ(0, pc.maxnz());
    EXPECT_EQ(nullptr, pc.idxPtr());
}

TEST_F(CopyTest, SubMatrixRenumbersByListSlot) {
    Matrix src(tools_, MemStatMatrix);
    Fill(src, true, 3, {{{0, 1.0}, {2, 2.0}}, {{2, 3.0}, {1, 4.0}}, {{1, 5.0}}});
    // Row 2 is listed twice and row 1 not at all. The 3.0 of source column 1 therefore lands in
    // row slots 2 and 0, and that column's 4.0 is left out.
    const int rows[] = {2, 0, 2};
    const int cols[] = {1, 0};
    Matrix sub(src, 3, rows, 2, cols, 0.0, 0);
    MatrixPeer p(sub);
    EXPECT_EQ(Dense({{3.0, 2.0}, {0.0, 1.0}, {3.0, 2.0}}), DenseOf(sub));
    // Copies of one entry come with the higher row slot first; packed storage.
    EXPECT_EQ(Entries({{2, 3.0}, {0, 3.0}}), p.Vec(0));
    EXPECT_EQ(std::vector<long long>({0, 2, 5}), p.Begins());
    EXPECT_EQ(5, p.maxnz());
    EXPECT_EQ(0, p.cachePeer().vecnum());

    // Null lists take every row and column; room by the gap factor and minimum gap.
    Matrix all(src, 3, nullptr, 3, nullptr, 0.5, 1);
    MatrixPeer pa(all);
    EXPECT_EQ(DenseOf(src), DenseOf(all));
    EXPECT_EQ(std::vector<long long>({0, 4, 8, 11}), pa.Begins());  // 2 + 1 + 1, 2 + 1 + 1, 1 + 1 + 1
    EXPECT_EQ(1, pa.mingap());
    EXPECT_EQ(13, pa.maxnz());  // trunc(3 + 5 * 1.5 + 3)
}

TEST_F(CopyTest, SubMatrixOfARowWiseSourceAndEmptyRequests) {
    Matrix src(tools_, MemStatMatrix);
    Fill(src, false, 3, {{{0, 1.0}, {2, 2.0}}, {{1, 3.0}}});
    const int rows[] = {1};
    const int cols[] = {1, 2};
    // The result keeps the row-wise order of its source. Source row 1 has 3.0 in column 1, which
    // is slot 0 of the list, and nothing in column 2.
    Matrix sub(src, 1, rows, 2, cols, 0.15, 0);
    MatrixPeer p(sub);
    EXPECT_FALSE(p.colorder());
    EXPECT_EQ(Dense({{3.0, 0.0}}), DenseOf(sub));

    // With no rows requested the result is column-wise although the source is row-wise. The 4
    // columns are accepted here even though the source has 3, and the minimum gap of 2 yields no
    // room.
    Matrix none(src, 0, nullptr, 4, nullptr, 0.15, 2);
    MatrixPeer pn(none);
    EXPECT_TRUE(pn.colorder());
    EXPECT_EQ(4, pn.vecnum());
    EXPECT_EQ(0, pn.sizenum());
    EXPECT_EQ(std::vector<long long>({0, 0, 0, 0, 0}), pn.Begins());
    EXPECT_EQ(0, pn.maxnz());
}

TEST_F(CopyTest, SubMatrixRejectsIndicesOutsideTheSource) {
    Matrix src(tools_, MemStatMatrix);
    Fill(src, true, 3, {{{0, 1.0}}, {{1, 2.0}}});
    const int colOutside[] = {2};
    const int rowNegative[] = {0, -1};
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { Matrix m(src, 3, nullptr, 1, colOutside, 0.0, 0); }));
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { Matrix m(src, 2, rowNegative, 2, nullptr, 0.0, 0); }));
    // A null list stands for rows 0 to count - 1, so a count above the source's 3 rows is out of
    // range too.
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { Matrix m(src, 4, nullptr, 2, nullptr, 0.0, 0); }));
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { Matrix m(src, -1, nullptr, 2, nullptr, 0.0, 0); }));
    Matrix noRows(tools_, MemStatMatrix);
    // Two columns but no rows, so not even row 0 may be requested.
    noRows.SetDim(0, 2, true);
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { Matrix m(noRows, 1, nullptr, 1, nullptr, 0.0, 0); }));
}

TEST_F(CopyTest, SwapAppliesBothCachesAndExchangesContents) {
    Matrix a(tools_, MemStatMatrix);
    Matrix b(tools_, MemStatMatrix);
    MatrixPeer pa(a);
    Fill(a, true, 2, {{{0, 1.0}}});
    Fill(b, false, 3, {{{2, 5.0}}, {}});
    a.ApiSetIJ(1, 0, 2.0, true);
    b.ApiSetIJ(1, 1, 6.0, true);
    // Each matrix merges its own pending change before the exchange, and the storage order travels
    // with the contents, so a becomes row-wise.
    a.ApiSwap(b);
    EXPECT_EQ(Dense({{0.0, 0.0, 5.0}, {0.0, 6.0, 0.0}}), DenseOf(a));
    EXPECT_EQ(Dense({{1.0}, {2.0}}), DenseOf(b));
    EXPECT_FALSE(pa.colorder());
    EXPECT_EQ(0, a.GetCacheNz() + b.GetCacheNz());
    // b holds one vector now, so a cache of size 0 does not pair with it. The swap is refused and
    // b keeps its contents.
    MatrixPeer(b).cache().SetSize(0);
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { a.ApiSwap(b); }));
    EXPECT_EQ(Dense({{1.0}, {2.0}}), DenseOf(b));
}

}  // namespace
}  // namespace tvo
