/*
 * Exercises the cache that collects single-element changes and the step that merges them into the
 * stored vectors. ApiSetIJ with true as its last argument leaves a change pending; ApiApplyCache
 * merges it, and so do calls such as ApiGetNz, ApiFreeCache and the hints. Merging relies on the
 * cache having one list per matrix vector, so some tests upset that pairing and repair it with
 * ResizeCache. MatrixPeer and its cachePeer read the counts on both sides.
 */
#include "matrix_peer.h"

namespace tvo {
namespace {

class ApplyCacheTest : public MatrixTest {};

TEST_F(ApplyCacheTest, MergesEveryPendingChange) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, true, 3, {{{0, 1.0}, {2, 2.0}}, {{1, 3.0}}});
    m.ApiSetIJ(2, 0, 0.0, true);
    m.ApiSetIJ(1, 0, 4.0, true);
    m.ApiSetIJ(0, 1, 5.0, true);
    m.ApiApplyCache();
    // A zero for a stored position deletes it, and new positions go behind the surviving entries:
    // 3 - 1 + 2 = 4. The emptied cache keeps its 2 vectors and so stays paired with the matrix.
    EXPECT_EQ(Entries({{0, 1.0}, {1, 4.0}}), p.Vec(0));
    EXPECT_EQ(Entries({{1, 3.0}, {0, 5.0}}), p.Vec(1));
    EXPECT_EQ(4, p.nz());
    EXPECT_EQ(0, m.GetCacheNz());
    EXPECT_EQ(0, p.cachePeer().nz());
    EXPECT_EQ(0, p.cachePeer().addnum());
    EXPECT_EQ(2, p.cachePeer().vecnum());
    EXPECT_TRUE(p.cachePeer().Active().empty());
    EXPECT_TRUE(p.colorder());
    EXPECT_TRUE(p.MarksClear());
}

TEST_F(ApplyCacheTest, RowWiseMatrixKeepsItsOrderAndVectorsWithoutChangesKeepZeros) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, false, 4, {{{3, 1.0}, {1, 0.0}}, {{0, 2.0}}});
    p.SetMinGap(3);
    m.ApiSetIJ(1, 2, 6.0, true);
    m.ApiApplyCache();
    EXPECT_FALSE(p.colorder());
    // Row 0 has no pending change and is carried over as it stands, stored zero included.
    EXPECT_EQ(Entries({{3, 1.0}, {1, 0.0}}), p.Vec(0));
    EXPECT_EQ(Entries({{0, 2.0}, {2, 6.0}}), p.Vec(1));
    // The rebuild resets the minimum gap. With 3 still in force the starts would be 0, 6, 12.
    EXPECT_EQ(0, p.mingap());
    EXPECT_EQ(4, p.sizenum());
    // Room behind each vector by the one-vector append: ceil(2.3) and ceil(2.3).
    EXPECT_EQ(std::vector<long long>({0, 3, 6}), p.Begins());
}

TEST_F(ApplyCacheTest, NothingPendingChangesNothing) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, true, 3, {{{0, 1.0}}, {{2, 2.0}}});
    p.SetMinGap(3);
    m.ApiSetIJ(1, 1, 5.0, true);
    m.ApiSetIJ(1, 1, 5.0, false);  // drops the pending change of the element
    ASSERT_EQ(0, m.GetCacheNz());
    ASSERT_EQ(1, p.cachePeer().freenum());
    // Taken after both calls, when the cache has been used but holds nothing pending. The checks
    // below show that no rebuild ran: the entry array keeps its address, the minimum gap is not
    // reset to 0 and the freed cache slot is not collected.
    const std::vector<long long> begins = p.Begins();
    const int* idx = p.idxPtr();
    const long long maxnz = p.maxnz();
    m.ApiApplyCache();
    EXPECT_EQ(idx, p.idxPtr());
    EXPECT_EQ(begins, p.Begins());
    EXPECT_EQ(maxnz, p.maxnz());
    EXPECT_EQ(3, p.mingap());
    EXPECT_EQ(1, p.cachePeer().freenum());
}

TEST_F(ApplyCacheTest, ZeroForAnAbsentPositionIsDropped) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, true, 3, {{{0, 1.0}}});
    // Position 2 is not stored, so there is nothing to delete, and the zero must not become a new
    // entry.
    m.ApiSetIJ(2, 0, 0.0, true);
    m.ApiApplyCache();
    EXPECT_EQ(Entries({{0, 1.0}}), p.Vec(0));
    EXPECT_EQ(1, p.nz());
    EXPECT_EQ(0, m.GetCacheNz());
}

TEST_F(ApplyCacheTest, VectorRepeatingPositionsMergesPastTheVectorLength) {
    // Five stored entries over two positions plus two new ones: the merge output is longer
    // than the vector length.
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, true, 4, {{{0, 1.0}, {1, 2.0}, {0, 3.0}, {1, 4.0}, {0, 5.0}}});
    // The pending changes name neither 0 nor 1, so the repeated entries come out one by one in
    // stored order, with the new ones behind them.
    m.ApiSetIJ(2, 0, 6.0, true);
    m.ApiSetIJ(3, 0, 7.0, true);
    m.ApiApplyCache();
    EXPECT_EQ(Entries({{0, 1.0}, {1, 2.0}, {0, 3.0}, {1, 4.0}, {0, 5.0}, {2, 6.0}, {3, 7.0}}), p.Vec(0));
    EXPECT_EQ(7, p.nz());
}

TEST_F(ApplyCacheTest, PairingMismatchIsRefused) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, true, 3, {{{0, 1.0}}, {{1, 2.0}}});
    m.ApiSetIJ(2, 1, 9.0, true);
    // Gives the cache 3 lists against 2 matrix vectors. The calls that would merge refuse and keep
    // the pending change, so it can still be applied once the sizes agree again.
    p.cache().SetSize(3);
    const std::vector<long long> begins = p.Begins();
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.ApiApplyCache(); }));
    EXPECT_EQ(1, m.GetCacheNz());
    EXPECT_EQ(begins, p.Begins());
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.ApiHintVars(100); }));
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.ApiHintCons(100); }));
    // ResizeCache restores the pairing.
    m.ResizeCache();
    m.ApiApplyCache();
    EXPECT_EQ(Entries({{1, 2.0}, {2, 9.0}}), p.Vec(1));
}

TEST_F(ApplyCacheTest, ResizeCacheDropsChangesOfVectorsBeyond) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, true, 3, {{{0, 1.0}}, {{1, 2.0}}});
    p.cache().SetSize(4);
    // The second argument is the vector. The change of vector 3 goes when the cache shrinks to the
    // 2 vectors of the matrix; that of vector 1 stays.
    p.cache().Add(0, 3, 1.0, false, nullptr, nullptr);
    p.cache().Add(0, 1, 1.0, false, nullptr, nullptr);
    m.ResizeCache();
    EXPECT_EQ(2, p.cachePeer().vecnum());
    EXPECT_EQ(1, m.GetCacheNz());
}

TEST_F(ApplyCacheTest, CleanListsCountsLatestChangesOnly) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, true, 3, {{}});
    for (double x : {1.0, 2.0, 3.0}) m.ApiSetIJ(1, 0, x, true);
    // Each write of the same element adds a record, so three writes count as 3 until ApiCleanLists
    // leaves one.
    EXPECT_EQ(3, m.GetCacheNz());
    m.ApiCleanLists();
    EXPECT_EQ(1, m.GetCacheNz());
    EXPECT_EQ(0, p.cachePeer().addnum());
    EXPECT_TRUE(p.MarksClear());
}

TEST_F(ApplyCacheTest, FreeCacheReleasesThePool) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    std::vector<Entries> vecs(100);
    Fill(m, true, 3, vecs);
    m.ApiSetIJ(1, 5, 2.0, true);
    m.ApiFreeCache();
    // Pending work is merged before the pool is released, so column 5 holds the 2.0. The next
    // pending change allocates a new pool, here 300 slots for 100 vectors.
    EXPECT_EQ(0, p.cachePeer().maxnz());
    EXPECT_EQ(0, m.GetCacheNz());
    EXPECT_EQ(Entries({{1, 2.0}}), p.Vec(5));
    m.ApiSetIJ(0, 7, 1.0, true);
    EXPECT_EQ(300, p.cachePeer().maxnz());
}

TEST_F(ApplyCacheTest, HintsGrowTheVectorCapacityExactly) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, true, 3, std::vector<Entries>(8, Entries({{0, 1.0}})));
    m.SetCapacity(10, 0);
    m.ApiSetIJ(1, 0, 3.0, true);
    // Rows are not the vectors of a column-wise matrix, so this hint leaves the vector capacity at
    // 10, yet it merges the pending change. The hint for columns then sets exactly 100, with no
    // growth factor on top and no effect on the entry capacity.
    m.ApiHintCons(50);
    EXPECT_EQ(10, p.maxvecnum());
    EXPECT_EQ(0, m.GetCacheNz());
    const long long maxnz = p.maxnz();
    m.ApiHintVars(100);
    EXPECT_EQ(100, p.maxvecnum());
    EXPECT_EQ(maxnz, p.maxnz());

    Matrix r(tools_, MemStatMatrix);
    MatrixPeer pr(r);
    Fill(r, false, 3, {{{0, 1.0}}});
    // In a row-wise matrix the row hint does reach the vector capacity.
    r.ApiHintCons(40);
    EXPECT_EQ(40, pr.maxvecnum());
    r.ApiHintVars(60);
    EXPECT_EQ(60, pr.maxvecnum());
}

// The expected hooks fit max(n / 5, vectors) + 1 in each case below: 1000 / 5 + 1 = 201, 0 + 1 =
// 1, and 10 + 1 = 11 because 20 / 5 = 4 is less than the 10 vectors.
struct SetMaxNzCase {
    int vectors;
    long long n;
    long long hooks;
};

TEST_F(ApplyCacheTest, SetMaxNzSizesPoolAndCapacity) {
    const SetMaxNzCase cases[] = {{10, 1000, 201}, {0, 0, 1}, {10, 20, 11}};
    for (const SetMaxNzCase& c : cases) {
        Matrix m(tools_, MemStatMatrix);
        MatrixPeer p(m);
        Fill(m, true, 2, std::vector<Entries>(c.vectors));
        m.ApiSetMaxNz(c.n);
        EXPECT_EQ(c.hooks, p.cachePeer().maxnz()) << c.n;
        EXPECT_LE(c.n, p.maxnz()) << c.n;
    }
}

TEST_F(ApplyCacheTest, GetNzCountsPendingChanges) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, true, 3, {{{0, 1.0}}, {{2, 2.0}}});
    m.ApiSetIJ(1, 1, 4.0, true);
    EXPECT_EQ(2, p.nz());
    // Not a pure read: the count rises from 2 to 3 because the pending change is merged into
    // column 1 first.
    EXPECT_EQ(3, m.ApiGetNz());
    EXPECT_EQ(Entries({{2, 2.0}, {1, 4.0}}), p.Vec(1));
}

}  // namespace
}  // namespace tvo
