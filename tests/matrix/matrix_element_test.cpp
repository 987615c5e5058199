/*
 * Checks reading and writing of single elements, both in the stored vectors and through the cache
 * of pending changes. Tests lay out vectors with Fill, change elements with ApiSetIJ or
 * ModifyCoef, and compare GetCoef, which sees the storage, with ApiGetIJ, which also sees the
 * cache. The last argument of ApiSetIJ picks the path: true queues the change, false writes it
 * into the storage at once. MatrixPeer shows slots and counters, which tell an edit in place from
 * a new layout.
 */
#include <cmath>
#include <limits>

#include "matrix_peer.h"

namespace tvo {
namespace {

class ElementTest : public MatrixTest {};

TEST_F(ElementTest, GetCoefReadsTheStorageOnly) {
    for (bool colorder : {true, false}) {
        Matrix m(tools_, MemStatMatrix);
        Fill(m, colorder, 4, {{{1, 2.0}, {3, 5.0}, {1, 9.0}}});
        // Swaps row and column with the storage order, so that both rounds hit position 1 of
        // vector 0.
        const int i = colorder ? 1 : 0, j = colorder ? 0 : 1;
        EXPECT_EQ(2.0, m.GetCoef(i, j));  // the lower of two slots
        EXPECT_EQ(0.0, m.GetCoef(colorder ? 2 : 0, colorder ? 0 : 2));
        m.ApiSetIJ(i, j, 7.0, true);
        EXPECT_EQ(2.0, m.GetCoef(i, j));
    }
}

TEST_F(ElementTest, LatestPendingChangeWins) {
    Matrix m(tools_, MemStatMatrix);
    Fill(m, true, 3, {{{0, 3.0}}, {}});
    m.ApiSetIJ(2, 1, 5.0, true);
    m.ApiSetIJ(2, 1, 7.0, true);
    double out = -1.0;
    m.ApiGetIJ(2, 1, &out);
    EXPECT_EQ(7.0, out);
    EXPECT_EQ(0.0, m.GetCoef(2, 1));

    // A pending 0 is a removal and must hide the stored 3.0 from ApiGetIJ, while the storage keeps
    // it until the cache is applied.
    m.ApiSetIJ(0, 0, 0.0, true);
    m.ApiGetIJ(0, 0, &out);
    EXPECT_EQ(0.0, out);
    EXPECT_EQ(3.0, m.GetCoef(0, 0));
    m.ApiApplyCache();
    EXPECT_EQ(0.0, m.GetCoef(0, 0));
    EXPECT_EQ(7.0, m.GetCoef(2, 1));
}

TEST_F(ElementTest, DirectSetDropsPendingChangesOfTheElement) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, true, 3, {{{0, 1.0}}, {{1, 2.0}}});
    m.ApiSetIJ(2, 1, 9.0, true);
    m.ApiSetIJ(0, 1, 8.0, true);
    // Drops the queued 9.0 for (2, 1); the 8.0 for (0, 1) sits in the same vector and must
    // survive.
    m.ApiSetIJ(2, 1, 4.0, false);
    EXPECT_EQ(4.0, m.GetCoef(2, 1));
    EXPECT_EQ(Entries({{0, 8.0}}), p.cachePeer().Changes(1));
    m.ApiSetIJ(0, 1, 6.0, false);
    EXPECT_TRUE(p.cachePeer().Active().empty());
    EXPECT_EQ(2, p.cachePeer().freenum());
    // Nothing is left to apply; a stale 9.0 or 8.0 would overwrite the direct values here.
    m.ApiApplyCache();
    EXPECT_EQ(4.0, m.GetCoef(2, 1));
    EXPECT_EQ(6.0, m.GetCoef(0, 1));
    // A direct 0 removes the stored entry.
    m.ApiSetIJ(1, 1, 0.0, false);
    EXPECT_EQ(Entries({{0, 6.0}, {2, 4.0}}), p.Vec(1));
}

TEST_F(ElementTest, ModifyCoefRemovesKeepingOrder) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, true, 9, {{{1, 1.0}, {3, 3.0}, {6, 6.0}, {8, 8.0}}});
    const long long end = p.begin(1);
    m.ModifyCoef(3, 0, 0.0, false);
    EXPECT_EQ(Entries({{1, 1.0}, {6, 6.0}, {8, 8.0}}), p.Vec(0));
    EXPECT_EQ(3, p.nz());
    // The removal closes up inside the vector and leaves the freed slot as a gap, so the end of
    // its range stays.
    EXPECT_EQ(end, p.begin(1));
    // With true, a zero is kept as an explicit entry instead of being removed.
    m.ModifyCoef(6, 0, 0.0, true);
    EXPECT_EQ(Entries({{1, 1.0}, {6, 0.0}, {8, 8.0}}), p.Vec(0));
    const int* idx = p.idxPtr();
    m.ModifyCoef(2, 0, -0.0, false);  // absent: nothing happens
    EXPECT_EQ(idx, p.idxPtr());
    EXPECT_EQ(3, p.size(0));
    // NaN compares unequal to zero, so it is stored and not taken for a removal.
    m.ModifyCoef(8, 0, std::numeric_limits<double>::quiet_NaN(), false);
    EXPECT_TRUE(std::isnan(p.Vec(0)[2].second));
}

struct InsertCase {
    std::vector<int> before;
    std::vector<int> after;
};

// Inserts position 4 without sorting: in {6, 1, 8} the last smaller position is 1, so 4 goes
// between 1 and 8; with none smaller, as in {7, 9}, it goes to the front.
TEST_F(ElementTest, InsertLandsBehindTheLastSmallerPosition) {
    const InsertCase cases[] = {
        {{1, 3, 6, 8}, {1, 3, 4, 6, 8}}, {{6, 1, 8}, {6, 1, 4, 8}}, {{}, {4}}, {{7, 9}, {4, 7, 9}}};
    for (const InsertCase& c : cases) {
        Matrix m(tools_, MemStatMatrix);
        MatrixPeer p(m);
        Entries e;
        for (int pos : c.before) e.emplace_back(pos, 1.0 + pos);
        Fill(m, true, 10, {e, {{0, 1.0}}});
        m.ModifyCoef(4, 0, 4.5, false);
        std::vector<int> got;
        for (const auto& pv : p.Vec(0)) got.push_back(pv.first);
        EXPECT_EQ(c.after, got);
        EXPECT_EQ(4.5, m.GetCoef(4, 0));
        EXPECT_EQ(Entries({{0, 1.0}}), p.Vec(1));
        EXPECT_EQ(static_cast<long long>(c.before.size()) + 2, p.nz());
    }
}

TEST_F(ElementTest, InsertIntoAFullVectorReLaysOnce) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, true, 6, {{{0, 1.0}, {2, 2.0}}, {{1, 3.0}}});
    m.SetGapFactor(0.0);
    const int none[] = {0, 0};
    m.ResizeSizeIntern(none);  // packed: no room behind vector 0
    ASSERT_EQ(2, p.begin(1));
    m.SetGapFactor(0.5);
    m.ModifyCoef(5, 0, 9.0, false);
    // Vector 0 now counts three entries: ceil(4.5) slots; vector 1 ceil(1.5).
    EXPECT_EQ(std::vector<long long>({0, 5, 7}), p.Begins());
    EXPECT_EQ(Entries({{0, 1.0}, {2, 2.0}, {5, 9.0}}), p.Vec(0));
    const int* idx = p.idxPtr();
    m.ModifyCoef(4, 0, 8.0, false);
    EXPECT_EQ(idx, p.idxPtr());
    EXPECT_EQ(Entries({{0, 1.0}, {2, 2.0}, {4, 8.0}, {5, 9.0}}), p.Vec(0));
}

TEST_F(ElementTest, OutOfRangeElementsAreRefused) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, true, 3, {{{0, 1.0}}, {}});
    double out = 0.0;
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.GetCoef(3, 0); }));
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.GetCoef(0, -1); }));
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.ModifyCoef(0, 2, 1.0, false); }));
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.ApiGetIJ(-1, 0, &out); }));
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.ApiSetIJ(0, 2, 1.0, true); }));
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.ApiSetIJ(3, 0, 1.0, true); }));
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.ApiSetIJ(3, 0, 1.0, false); }));
    EXPECT_EQ(0, m.GetCacheNz());
    // The cache now counts three vectors against the matrix's two, and this mismatch makes even
    // the valid element (0, 0) fail.
    p.cache().SetSize(3);
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.ApiGetIJ(0, 0, &out); }));
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.ApiSetIJ(0, 0, 1.0, true); }));
}

// Three vectors allow 30 queued changes. The 31st passes the limit, and the next set sweeps the
// superseded ones, leaving one change and addnum 0.
TEST_F(ElementTest, CleaningRunsAfterTenChangesPerVector) {
    for (long long already : {30LL, 31LL}) {
        Matrix m(tools_, MemStatMatrix);
        MatrixPeer p(m);
        Fill(m, true, 4, {{}, {}, {}});
        for (long long k = 0; k < already; ++k) m.ApiSetIJ(1, 2, 1.0 + static_cast<double>(k), true);
        ASSERT_EQ(already, p.cachePeer().addnum());
        // Goes directly to another vector, so it drops no queued change itself and a fall in the
        // counters comes from cleaning.
        m.ApiSetIJ(0, 0, 5.0, false);
        if (already == 31) {
            EXPECT_EQ(0, p.cachePeer().addnum());
            EXPECT_EQ(1, m.GetCacheNz());
        } else {
            EXPECT_EQ(30, p.cachePeer().addnum());
            EXPECT_EQ(30, m.GetCacheNz());
        }
    }
}

TEST_F(ElementTest, ManyFreeHooksTriggerAMerge) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    // 2000 vectors put the cleaning limit of ten changes per vector at 20000, so the 10002 changes
    // below stay until ApiCleanLists.
    Fill(m, true, 2, std::vector<Entries>(2000));
    // 10001 superseded changes of one element, swept into the free list.
    for (int k = 0; k <= 10001; ++k) m.ApiSetIJ(1, 7, 1.0 + k, true);
    m.ApiCleanLists();
    ASSERT_EQ(10001, p.cachePeer().freenum());
    m.ApiSetIJ(0, 3, 2.0, true);
    // The merge runs before the new change is queued: 10002.0 is now stored, and the change to (0,
    // 3) alone is pending.
    EXPECT_EQ(1, m.GetCacheNz());
    EXPECT_EQ(10002.0, m.GetCoef(1, 7));
    EXPECT_EQ(0.0, m.GetCoef(0, 3));
}

}  // namespace
}  // namespace tvo
