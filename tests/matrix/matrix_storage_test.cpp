/*
 * Checks how a Matrix lays out, grows and exchanges its storage. The tests fill small matrices,
 * call the sizing methods and read begins, sizes and capacities through MatrixPeer. Vector v
 * starts at begin(v), and begin(vecnum) marks the end, so there is one more begin than vectors.
 * Two factors drive the expected numbers: the gap factor gives room inside a vector when vectors
 * are laid out again, and the growth factor gives spare capacity at the end. Sizes are rounded up,
 * so several expectations depend on exact floating-point products.
 */
#include <cmath>
#include <limits>

#include "matrix/matrixutil.h"
#include "matrix_peer.h"

namespace tvo {
namespace {

class StorageTest : public MatrixTest {};

TEST_F(StorageTest, NewMatrixIsEmptyAndColumnWise) {
    Matrix m(tools_, MemStatPresolve);
    MatrixPeer p(m);
    EXPECT_EQ(0, m.GetVars());
    EXPECT_EQ(0, m.GetCons());
    EXPECT_EQ(0, p.nz());
    EXPECT_TRUE(p.colorder());
    EXPECT_EQ(std::vector<long long>({0}), p.Begins());
    // With no positions to count there is no array to hand out, so the result is null.
    EXPECT_EQ(nullptr, m.GetSizeNz());
    EXPECT_EQ(0, p.cachePeer().vecnum());
}

TEST_F(StorageTest, SetDimGrowsByTheGrowthRule) {
    for (bool colorder : {true, false}) {
        Matrix m(tools_, MemStatMatrix);
        MatrixPeer p(m);
        p.SetColOrder(colorder);
        // A dimension of -1 means leave it as it is.
        m.SetDim(-1, -1, true);
        EXPECT_EQ(0, p.vecnum());
        m.SetDim(3, 2, true);
        EXPECT_EQ(3, m.GetCons());
        EXPECT_EQ(2, m.GetVars());
        // Rows are the vector length of a column-wise matrix and the vector count of a row-wise
        // one, so the same call fills the two numbers the other way round.
        EXPECT_EQ(colorder ? 3 : 2, p.sizenum());
        EXPECT_EQ(colorder ? 2 : 3, p.vecnum());
        EXPECT_EQ(colorder ? 3 : 4, p.maxvecnum());  // ceil(2 * 1.15), ceil(3 * 1.15)
        EXPECT_EQ(std::vector<long long>(p.vecnum() + 1, 0), p.Begins());
        EXPECT_EQ(0, p.maxnz());
    }
}

TEST_F(StorageTest, SetDimRefusesToShrink) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    m.SetDim(3, 2, true);
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.SetDim(2, 2, true); }));
    // More rows but fewer columns is refused as a whole: the row count stays 3 and does not move
    // to 5.
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.SetDim(5, 1, true); }));
    EXPECT_EQ(3, p.sizenum());
    EXPECT_EQ(2, p.vecnum());
    // More rows only raise the vector length of a column-wise matrix.
    const long long* before = p.beginPtr();
    m.SetDim(7, -1, true);
    EXPECT_EQ(7, p.sizenum());
    EXPECT_EQ(2, p.vecnum());
    EXPECT_EQ(before, p.beginPtr());
}

TEST_F(StorageTest, SetDimAppendsEmptyVectorsInPlaceWhenCapacitySuffices) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, true, 4, {{{0, 1.0}, {2, 2.0}}});
    m.SetCapacity(10, 20);
    const long long end = p.begin(1);
    const int* idx = p.idxPtr();
    m.SetDim(-1, 4, true);
    EXPECT_EQ(4, p.vecnum());
    EXPECT_EQ(idx, p.idxPtr());
    // An empty vector starts where the one before it ends, so the new begins all repeat the old
    // end and no entry moves.
    for (int v = 1; v <= 4; ++v) EXPECT_EQ(end, p.begin(v));
    for (int v = 1; v < 4; ++v) EXPECT_EQ(0, p.size(v));
}

// Room of one re-laid vector under the room rule, in binary floating point.
struct RoomCase {
    // The room is entries * (1 + gap) rounded up, but at least mingap, and mingap counts only when
    // gap is above 0. With gap 0.1, 100 entries give 110.00000000000001 and hence 111.
    double gap;
    int mingap;
    int entries;
    long long room;
};

// The sizing rules' ceil agrees with std::ceil wherever that lies in the int range, and refuses
// the rest.
TEST_F(StorageTest, CeilToIntIsCeilInsideTheIntRange) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> inRange = {
        0.0,  -0.0, 0.25,         1.0,          1.0000000001,  2.5,           -0.5,          -1.0,
        -1.5, 4.6,  2147483646.5, 2147483647.0, -2147483648.0, -2147483648.5, -2147483648.9, 1e-300};
    for (double x : inRange) {
        SCOPED_TRACE(x);
        EXPECT_EQ(static_cast<int>(std::ceil(x)), MatrixCeilToInt(x));
    }
    for (double x : {2147483647.25, 2147483648.0, -2147483649.0, 1e300, -1e300, inf, -inf,
                     std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { (void)MatrixCeilToInt(x); }));
    }
}

TEST_F(StorageTest, RoomRule) {
    const RoomCase cases[] = {{0.1, 0, 100, 111}, {0.15, 0, 20, 23}, {0.15, 0, 100, 115}, {0.15, 0, 10, 12},
                              {0.15, 0, 0, 0},    {0.15, 2, 0, 2},   {0.0, 2, 0, 0},      {0.0, 5, 7, 7}};
    for (const RoomCase& c : cases) {
        Matrix m(tools_, MemStatMatrix);
        MatrixPeer p(m);
        Entries e;
        for (int k = 0; k < c.entries; ++k) e.emplace_back(k, 1.0 + k);
        Fill(m, true, c.entries, {e});
        m.SetGapFactor(c.gap);
        p.SetMinGap(c.mingap);
        const int extra = 0;
        m.ResizeSizeIntern(&extra);
        // Vector 0 starts at 0, so begin(1) is its room.
        EXPECT_EQ(c.room, p.begin(1)) << c.gap << " " << c.mingap << " " << c.entries;
        EXPECT_EQ(e, p.Vec(0));
    }
}

TEST_F(StorageTest, ResizeSizeInternKeepsEntriesCountsAndCache) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, true, 5, {{{4, 1.0}, {0, 2.0}}, {}, {{1, 3.0}, {4, 4.0}, {2, 5.0}}});
    m.ApiSetIJ(3, 1, 9.0, true);
    std::vector<int> before(5);
    m.GetSizeNz(before.data());
    // Extra slots are added before the gap: (2 + 2) * 1.15 and (3 + 1) * 1.15 are both 4.6 and
    // give 5. The empty vector gets none, and the total of 10 grows to ceil(11.5) = 12.
    const int extra[] = {2, 0, 1};
    m.ResizeSizeIntern(extra);
    EXPECT_EQ(std::vector<long long>({0, 5, 5, 10}), p.Begins());  // ceil(4.6), 0, ceil(4.6)
    EXPECT_EQ(12, p.maxnz());
    EXPECT_EQ(Entries({{4, 1.0}, {0, 2.0}}), p.Vec(0));
    EXPECT_EQ(Entries({{1, 3.0}, {4, 4.0}, {2, 5.0}}), p.Vec(2));
    EXPECT_EQ(5, p.nz());
    std::vector<int> after(5);
    m.GetSizeNz(after.data());
    EXPECT_EQ(before, after);
    // Entries are counted per position over the stored vectors. Position 4 occurs twice, and the
    // pending change at position 3 is not counted.
    EXPECT_EQ(std::vector<int>({1, 1, 1, 0, 2}), after);
    EXPECT_EQ(1, m.GetCacheNz());

    // Without a gap factor the storage is packed.
    m.SetGapFactor(0.0);
    const int none[] = {0, 0, 0};
    m.ResizeSizeIntern(none);
    EXPECT_EQ(p.nz(), p.begin(3));
}

TEST_F(StorageTest, ResizeVecsInternPacksWithoutGapFactor) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, true, 3, {{{0, 1.0}, {2, 2.0}}});
    m.SetGapFactor(0.0);
    const int* idx = p.idxPtr();
    const int sizes[] = {3, 0};
    m.ResizeVecsIntern(2, sizes, true);
    // Room is reserved for two more vectors, but the vector count stays 1. Their begins are
    // already written: 2 and then 2 + 3 = 5.
    EXPECT_EQ(1, p.vecnum());
    EXPECT_EQ(4, p.maxvecnum());  // ceil(3 * 1.15)
    EXPECT_EQ(0, p.begin(0));
    EXPECT_EQ(2, p.begin(1));
    EXPECT_EQ(5, p.begin(2));
    EXPECT_EQ(6, p.maxnz());  // ceil(5 * 1.15)
    EXPECT_NE(idx, p.idxPtr());
    EXPECT_EQ(Entries({{0, 1.0}, {2, 2.0}}), p.Vec(0));
}

TEST_F(StorageTest, SetCapacityGrowsExactlyAndKeepsSlots) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, true, 3, {{{0, 1.0}}, {{1, 2.0}, {2, 3.0}}});
    const std::vector<long long> begins = p.Begins();
    const int maxvec = p.maxvecnum();
    const long long maxnz = p.maxnz();
    const int* idx = p.idxPtr();
    m.SetCapacity(maxvec, maxnz);
    // Requests below the present capacity are ignored, so storage neither shrinks nor moves.
    m.SetCapacity(1, 1);
    EXPECT_EQ(idx, p.idxPtr());
    EXPECT_EQ(maxvec, p.maxvecnum());
    m.SetCapacity(40, 100);
    // The capacity is taken as asked, without the growth factor: 40 and not 46.
    EXPECT_EQ(40, p.maxvecnum());
    EXPECT_EQ(100, p.maxnz());
    EXPECT_EQ(begins, p.Begins());
    EXPECT_EQ(Entries({{1, 2.0}, {2, 3.0}}), p.Vec(1));
    EXPECT_EQ(3, p.nz());
}

TEST_F(StorageTest, GetSizeNzRefusesPositionsOutsideTheVectorLength) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, true, 3, {{{0, 1.0}, {2, 2.0}}});
    int* counts = m.GetSizeNz();
    ASSERT_NE(nullptr, counts);
    EXPECT_EQ(1, counts[0]);
    EXPECT_EQ(0, counts[1]);
    EXPECT_EQ(1, counts[2]);
    // The form without an argument allocates the counts and leaves them to the caller, who must
    // release them under the same memory category.
    tools_.GetMem()->GetMemAlloc().DeAllocCWay(counts, __FILE__, __LINE__, MemStatMatrix);
    // Positions run from 0 to 2, so 3 is the first one outside. Both forms must refuse it, as it
    // would index past the counts.
    p.idx()[1] = 3;
    std::vector<int> out(3);
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.GetSizeNz(out.data()); }));
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.GetSizeNz(); }));
}

TEST_F(StorageTest, SwapExchangesContentsAndCaches) {
    Matrix a(tools_, MemStatMatrix);
    Matrix b(tools_, MemStatMatrix);
    MatrixPeer pa(a), pb(b);
    Fill(a, true, 3, {{{0, 1.0}}, {{2, 2.0}}});
    Fill(b, false, 4, {{{3, 5.0}}});
    a.ApiSetIJ(1, 0, 7.0, true);
    // Swapping a matrix with itself must leave it unchanged.
    a.Swap(a);
    EXPECT_EQ(2, pa.vecnum());
    a.Swap(b);
    EXPECT_FALSE(pa.colorder());
    EXPECT_EQ(1, pa.vecnum());
    EXPECT_EQ(Entries({{3, 5.0}}), pa.Vec(0));
    EXPECT_EQ(1, pa.cachePeer().vecnum());
    EXPECT_EQ(0, a.GetCacheNz());
    EXPECT_EQ(2, pb.vecnum());
    // The pending change moves along with the entries it belongs to; otherwise it would be applied
    // to the wrong matrix.
    EXPECT_EQ(1, b.GetCacheNz());
    EXPECT_EQ(Entries({{1, 7.0}}), pb.cachePeer().Changes(0));
}

TEST_F(StorageTest, ApiClearKeepsFactorsOnly) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, false, 3, {{{0, 1.0}}, {{2, 2.0}}});
    p.SetMinGap(3);
    m.SetGapFactor(0.1);
    m.SetGrowthFactor(0.1);
    m.ApiSetIJ(0, 1, 7.0, true);
    m.ApiClear();
    // Clearing goes back to column-wise even from row-wise storage. The minimum gap returns to 0,
    // unlike the two factors.
    EXPECT_TRUE(p.colorder());
    EXPECT_EQ(0, p.vecnum());
    EXPECT_EQ(0, p.sizenum());
    EXPECT_EQ(0, p.maxnz());
    EXPECT_EQ(0, p.mingap());
    EXPECT_EQ(0.1, p.gapfactor());
    EXPECT_EQ(0.1, p.growthfactor());
    EXPECT_EQ(0, p.cachePeer().vecnum());
    EXPECT_EQ(0, m.GetCacheNz());
}

}  // namespace
}  // namespace tvo
