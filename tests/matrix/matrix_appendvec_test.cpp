/*
 * Appends vectors to a sparse matrix and checks the storage that results slot by slot: starts, the
 * room behind each vector, capacities, vector length and entry count. Appends go in through the
 * one-vector form or the block form with a starts array, and a MatrixPeer on the same matrix reads
 * the internal state. The default expectations fit a factor of 0.15 for both gap and growth,
 * rounded up. Further checks cover refused input, the cache of pending changes when storage grows,
 * and reserving ahead of a run of appends.
 */
#include "matrix_peer.h"

namespace tvo {
namespace {

class AppendVecTest : public MatrixTest {};

const int kIdx[] = {0, 2, 1, 3, 4, 5};
const double kVal[] = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0};

TEST_F(AppendVecTest, OneVectorGetsRoomBehindIt) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    m.AppendVec(3, kIdx, kVal, true);
    // One vector asks for ceil(1 * 1.15) = 2 vector slots. Its 3 entries get ceil(3.45) = 4 entry
    // slots, and the capacity grows from those 4, not from 3: ceil(4.6) = 5. The length 3 is the
    // highest index, 2, plus one.
    EXPECT_EQ(2, p.maxvecnum());
    EXPECT_EQ(4, p.begin(1));
    EXPECT_EQ(5, p.maxnz());
    EXPECT_EQ(3, p.nz());
    EXPECT_EQ(1, p.vecnum());
    EXPECT_EQ(3, p.sizenum());
    EXPECT_EQ(Entries({{0, 1.0}, {2, 2.0}, {1, 3.0}}), p.Vec(0));
}

TEST_F(AppendVecTest, SeveralVectorsLieBackToBackAfterGrowth) {
    for (bool oneVectorForm : {true, false}) {
        Matrix m(tools_, MemStatMatrix);
        MatrixPeer p(m);
        const long long starts[] = {0, 3, 5};
        // When storage is re-laid, each vector of the block gets its own room: 3 entries take
        // ceil(3.45) = 4 slots and 2 entries take ceil(2.3) = 3. That gives the starts 0, 4, 7 and
        // a capacity of ceil(7 * 1.15) = 9.
        EXPECT_EQ(0, m.AppendVec(2, starts, kIdx, kVal, true, -1));
        EXPECT_EQ(3, p.maxvecnum());
        EXPECT_EQ(std::vector<long long>({0, 4, 7}), p.Begins());
        EXPECT_EQ(9, p.maxnz());
        EXPECT_EQ(Entries({{3, 4.0}, {4, 5.0}}), p.Vec(1));
        EXPECT_EQ(5, p.sizenum());

        // A third vector of one entry fits without growth.
        const int* idx = p.idxPtr();
        const int one[] = {1};
        const double six[] = {6.0};
        if (oneVectorForm) {
            m.AppendVec(1, one, six, true);
            EXPECT_EQ(9, p.begin(3));  // min(7 + ceil(1.15) + 0, 9)
        } else {
            const long long s1[] = {0, 1};
            m.AppendVec(1, s1, one, six, true, -1);
            // Without growth the block form packs: 7 + 1 = 8, with no room behind the vector,
            // whereas the one-vector form above takes ceil(1.15) = 2 slots.
            EXPECT_EQ(8, p.begin(3));
        }
        // The same address as before shows that the entry array was not reallocated in either
        // form.
        EXPECT_EQ(idx, p.idxPtr());
        EXPECT_EQ(7, p.begin(2));
        EXPECT_EQ(Entries({{1, 6.0}}), p.Vec(2));
        EXPECT_EQ(6, p.nz());
    }
}

TEST_F(AppendVecTest, RoomIsCutAtTheCapacity) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    m.SetCapacity(4, 10);
    p.SetMinGap(3);
    m.AppendVec(5, kIdx, kVal, true);
    EXPECT_EQ(9, p.begin(1));  // ceil(5 * 1.15) + 3
    // Null arrays are valid for a vector without entries, which still takes its minimum gap.
    m.AppendVec(0, nullptr, nullptr, true);
    EXPECT_EQ(10, p.begin(2));  // 9 + 0 + 3, cut at the capacity
    EXPECT_EQ(10, p.maxnz());
    // An empty vector gets mingap_ slots of room.
    Matrix e(tools_, MemStatMatrix);
    MatrixPeer pe(e);
    e.SetCapacity(4, 10);
    pe.SetMinGap(2);
    e.AppendVec(0, nullptr, nullptr, true);
    EXPECT_EQ(2, pe.begin(1));
    EXPECT_EQ(0, pe.sizenum());
}

TEST_F(AppendVecTest, GapFactorZeroPacksBlocks) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    m.SetGapFactor(0.0);
    // Vector 1 is empty, from 2 to 2. With no gap it shares its start with vector 2, so the stored
    // starts equal the given ones.
    const long long starts[] = {0, 2, 2, 6};
    m.AppendVec(3, starts, kIdx, kVal, true, -1);
    EXPECT_EQ(std::vector<long long>({0, 2, 2, 6}), p.Begins());
    EXPECT_EQ(Entries({{1, 3.0}, {3, 4.0}, {4, 5.0}, {5, 6.0}}), p.Vec(2));
    EXPECT_EQ(6, p.nz());
}

TEST_F(AppendVecTest, EmptyAppendsKeepTheVectorLength) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    // The length is 4 before anything is stored. Appends without entries carry no index to derive
    // a length from, so they must leave it at 4 and not lower it to 0.
    m.SetDim(4, -1, true);
    const long long zero[] = {0};
    EXPECT_EQ(0, m.AppendVec(0, zero, nullptr, nullptr, true, -1));
    EXPECT_EQ(0, p.vecnum());
    const long long empties[] = {0, 0, 0};
    m.AppendVec(2, empties, nullptr, nullptr, true, -1);
    EXPECT_EQ(2, p.vecnum());
    EXPECT_EQ(4, p.sizenum());
    EXPECT_EQ(0, p.nz());
}

TEST_F(AppendVecTest, CheckingCopyCountsRepeatsWithinOneVector) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    const int idx[] = {1, 3, 1, 5, 7, 1, 2};
    const double val[] = {1, 2, 3, 4, 5, 6, 7};
    const long long starts[] = {0, 5, 7};
    // The limit 4 turns the counting on. Vector 0 holds 1, 3, 1, 5, 7: one repeat, plus 5 and 7,
    // which are not below 4, add up to 3. The 1 in the second vector is no repeat, since each
    // vector is judged alone. Counted entries are stored all the same, hence 7.
    EXPECT_EQ(3, m.AppendVec(2, starts, idx, val, true, 4));
    EXPECT_EQ(7, p.nz());
    EXPECT_EQ(5, p.size(0));
    EXPECT_EQ(Entries({{1, 6.0}, {2, 7.0}}), p.Vec(1));
    // Every stored position stays below the vector length.
    EXPECT_EQ(8, p.sizenum());
    // The stored-vector append checks nothing of the kind: a repeat is stored.
    const long long s1[] = {0, 2};
    const int twice[] = {1, 1};
    // The code -1 stands for a call that threw nothing.
    EXPECT_EQ(-1, test::ExcCodeOf([&] { m.AcolAppendVars(1, s1, twice, val); }));
    EXPECT_EQ(Entries({{1, 1.0}, {1, 2.0}}), p.Vec(2));
}

// One malformed block append. Where n is valid, starts holds n + 1 positions; what names the case
// in a failure message.
struct BadInput {
    const char* what;
    int n;
    std::vector<long long> starts;
    std::vector<int> idx;
};

TEST_F(AppendVecTest, BrokenInputIsRefusedBeforeAnythingChanges) {
    const BadInput cases[] = {
        {"negative count", -1, {0}, {}},
        {"first start not 0", 1, {1, 2}, {0, 1}},
        {"decreasing starts", 2, {0, 2, 1}, {0, 1}},
        {"negative index", 1, {0, 2}, {0, -1}},
        {"index at the int limit", 1, {0, 1}, {2147483647}},
    };
    // Each case runs without a limit (-1) and with one (4), since both ways of copying have to
    // refuse it. The length is one above the highest index, so the index 2147483647 would overflow
    // an int. Count, length and starts compared afterwards show the earlier vector untouched.
    for (const BadInput& c : cases) {
        Matrix m(tools_, MemStatMatrix);
        MatrixPeer p(m);
        Fill(m, true, 2, {{{0, 1.0}}});
        const std::vector<long long> begins = p.Begins();
        std::vector<double> val(c.idx.size(), 1.0);
        EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] {
                      m.AppendVec(c.n, c.starts.data(), c.idx.data(), val.data(), true, -1);
                  }))
            << c.what;
        EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] {
                      m.AppendVec(c.n, c.starts.data(), c.idx.data(), val.data(), true, 4);
                  }))
            << c.what;
        EXPECT_EQ(1, p.vecnum()) << c.what;
        EXPECT_EQ(2, p.sizenum()) << c.what;
        EXPECT_EQ(begins, p.Begins()) << c.what;
    }
    Matrix m(tools_, MemStatMatrix);
    // The first index is fine and the second is not, so a copy that checked while storing could
    // leave half a vector behind; GetVars() of 0 rules that out.
    const int neg[] = {3, -2};
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.AppendVec(2, neg, kVal, true); }));
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.AppendVec(-1, kIdx, kVal, true); }));
    EXPECT_EQ(0, m.GetVars());
}

TEST_F(AppendVecTest, GrowthWithoutKeepingTheCacheDropsIt) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, true, 3, {{{0, 1.0}}, {{1, 2.0}}});
    m.ApiSetIJ(2, 1, 5.0, true);
    // The last argument decides what becomes of the cache when storage grows. With false the
    // pending 5.0 is lost, not merged: vector 1 still holds just its own entry and the cache has
    // no vectors left.
    m.AppendVec(6, kIdx, kVal, false);
    EXPECT_EQ(0, m.GetCacheNz());
    EXPECT_EQ(0, p.cachePeer().vecnum());
    EXPECT_EQ(Entries({{1, 2.0}}), p.Vec(1));

    Matrix k(tools_, MemStatMatrix);
    MatrixPeer pk(k);
    Fill(k, true, 3, {{{0, 1.0}}, {{1, 2.0}}});
    k.ApiSetIJ(2, 1, 5.0, true);
    k.AppendVec(6, kIdx, kVal, true);
    EXPECT_EQ(1, k.GetCacheNz());
    // The cache survives with its 2 vectors while the matrix now has 3. The append does not extend
    // it, so ResizeCache has to pair the two again before changes are applied.
    EXPECT_EQ(2, pk.cachePeer().vecnum());
}

TEST_F(AppendVecTest, EmptyColumnsAndRows) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, true, 3, {{{0, 1.0}}});
    m.AcolAppendEmptyVars(2, true);
    EXPECT_EQ(3, p.vecnum());
    EXPECT_EQ(0, p.size(2));
    // New rows lengthen the vectors of a column-wise matrix, 3 + 4 = 7, and leave their number
    // alone. Adding 2147483647 to 7 would overflow an int and is refused below.
    m.AcolAppendEmptyCons(4, true);
    EXPECT_EQ(7, p.sizenum());
    EXPECT_EQ(3, p.vecnum());
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.AcolAppendEmptyVars(-1, true); }));
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.AcolAppendEmptyCons(2147483647, true); }));
    EXPECT_EQ(7, p.sizenum());
}

// Appending one vector at a time after ReserveAppends must end in the storage the appends alone
// reach through their re-layouts: starts, capacities and entries alike.
TEST_F(AppendVecTest, ReservedAppendsEndInTheSameStorage) {
    struct Case {
        std::vector<int> sizes;
        int maxVecs;
        long long maxNz;
        double gapFactor;
        int minGap;
    };
    const Case cases[] = {
        {{3, 0, 5, 1, 0, 0, 7, 2, 6, 1, 1, 4}, 0, 0, 0.15, 0},
        {{6, 6, 6, 0, 0, 6, 1, 1, 1, 1, 1, 1, 1, 1, 6}, 2, 10, 0.15, 0},
        {{5, 0, 0, 2, 4, 0, 3, 3, 0}, 4, 10, 0.15, 3},
        {{2, 4, 0, 1, 6, 6, 3}, 1, 20, 0.0, 0},
        {{2, 4, 0, 1, 6, 6, 3}, 0, 0, 0.0, 2},
        {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 0, 7, 0.5, 1},
    };
    // Every size in the cases is at most 7, so one pair of arrays serves them all by its leading
    // part. The indices descend from 7, so the first non-empty vector already fixes the length at
    // 8.
    std::vector<int> idx(8);
    std::vector<double> val(8);
    for (int t = 0; t < 8; ++t) {
        idx[t] = 7 - t;
        val[t] = 1.0 + t;
    }
    for (const Case& c : cases) {
        Matrix plain(tools_, MemStatMatrix);
        Matrix reserved(tools_, MemStatMatrix);
        // Both matrices get the same settings before the reservation is made, so a difference at
        // the end can come only from ReserveAppends.
        for (Matrix* m : {&plain, &reserved}) {
            m->SetCapacity(c.maxVecs, c.maxNz);
            m->SetGapFactor(c.gapFactor);
            MatrixPeer(*m).SetMinGap(c.minGap);
        }
        // Takes the sizes in the order in which the loop then appends them, because the final
        // capacities depend on where the re-layouts would have fallen.
        reserved.ReserveAppends(static_cast<int>(c.sizes.size()), c.sizes.data());
        for (int k : c.sizes) {
            plain.AppendVec(k, idx.data(), val.data(), true);
            reserved.AppendVec(k, idx.data(), val.data(), true);
        }
        MatrixPeer a(plain);
        MatrixPeer b(reserved);
        EXPECT_EQ(a.Begins(), b.Begins());
        EXPECT_EQ(a.maxvecnum(), b.maxvecnum());
        EXPECT_EQ(a.maxnz(), b.maxnz());
        EXPECT_EQ(a.nz(), b.nz());
        for (int v = 0; v < a.vecnum(); ++v) EXPECT_EQ(a.Vec(v), b.Vec(v)) << "vector " << v;
    }
}

}  // namespace
}  // namespace tvo
