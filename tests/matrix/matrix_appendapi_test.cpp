/*
 * Appends columns (variables) and rows (constraints) to a matrix stored column-wise or row-wise,
 * with changes pending in a cache beside the storage. MatrixPeer exposes the storage order, the
 * dimensions and the cache, so the tests can see when an append regroups the storage, when it
 * merges pending changes and when it leaves them waiting. Through all of this the cache must keep
 * as many vectors as the storage, and appends are refused when the two differ.
 */
#include "matrix_peer.h"

namespace tvo {
namespace {

class AppendApiTest : public MatrixTest {};

const int kIdx[] = {0, 1, 2};
const double kVal[] = {1.5, 2.5, 3.5};

TEST_F(AppendApiTest, ColumnsOnRowWiseStorageSwitchOrderEvenForNone) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, false, 2, {{{0, 1.0}}, {{1, 2.0}}});
    m.ApiSetIJ(0, 1, 4.0, true);
    const long long starts[] = {0};
    // A count of 0 reads no entries, so null arrays are accepted. The storage still turns
    // column-wise, and the pending 4.0 moves from the cache into it on the way.
    m.ApiAppendVars(0, starts, nullptr, nullptr);
    EXPECT_TRUE(p.colorder());
    EXPECT_EQ(2, p.vecnum());
    EXPECT_EQ(0, m.GetCacheNz());
    EXPECT_EQ(4.0, m.GetCoef(0, 1));
    m.ApiAppendEmptyVars(0);
    m.ApiAppendEmptyCons(0);
    EXPECT_EQ(2, p.vecnum());
    EXPECT_EQ(2, p.sizenum());
}

TEST_F(AppendApiTest, AppendInStorageOrderKeepsPendingChanges) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, true, 3, {{{0, 1.0}}});
    m.ApiSetIJ(2, 0, 4.0, true);
    m.ApiAppendVar(2, kIdx, kVal);
    EXPECT_EQ(1, m.GetCacheNz());
    EXPECT_EQ(2, p.vecnum());
    // The cache gains an empty vector for each appended column, which keeps the two in step while
    // the change stays pending.
    EXPECT_EQ(2, p.cachePeer().vecnum());
    // Vector k takes the entries from starts[k] up to starts[k + 1]: the first gets {0, 1.5}, the
    // second gets {1, 2.5} and {2, 3.5}.
    const long long starts[] = {0, 1, 3};
    m.ApiAppendVars(2, starts, kIdx, kVal);
    EXPECT_EQ(1, m.GetCacheNz());
    EXPECT_EQ(4, p.cachePeer().vecnum());
    EXPECT_EQ(Entries({{1, 2.5}, {2, 3.5}}), p.Vec(3));

    Matrix r(tools_, MemStatMatrix);
    MatrixPeer pr(r);
    Fill(r, false, 3, {{{0, 1.0}}});
    r.ApiSetIJ(0, 2, 4.0, true);
    // A single row merges the pending change into the storage, unlike the single column above. The
    // batch of rows further down leaves its change pending.
    r.ApiAppendCon(1, kIdx, kVal);
    EXPECT_EQ(0, r.GetCacheNz());
    EXPECT_EQ(Entries({{0, 1.0}, {2, 4.0}}), pr.Vec(0));
    EXPECT_EQ(Entries({{0, 1.5}}), pr.Vec(1));
    r.ApiSetIJ(1, 1, 5.0, true);
    r.ApiAppendCons(1, starts, kIdx, kVal);
    EXPECT_EQ(1, r.GetCacheNz());
    EXPECT_EQ(3, pr.vecnum());
}

TEST_F(AppendApiTest, EmptyItems) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, true, 3, {{{0, 1.0}}, {{2, 2.0}}});
    m.ApiSetIJ(1, 1, 4.0, true);
    // On column-wise storage empty rows only raise the other dimension, 3 + 2 = 5, and the pending
    // change can stay where it is.
    m.ApiAppendEmptyCons(2);
    EXPECT_EQ(5, p.sizenum());
    EXPECT_EQ(1, m.GetCacheNz());
    m.ApiAppendEmptyVars(3);
    EXPECT_EQ(5, p.vecnum());
    EXPECT_EQ(5, p.cachePeer().vecnum());
    EXPECT_EQ(1, m.GetCacheNz());

    Matrix r(tools_, MemStatMatrix);
    MatrixPeer pr(r);
    Fill(r, false, 3, {{{0, 1.0}}});
    r.ApiSetIJ(0, 1, 4.0, true);
    r.ApiAppendEmptyCons(2);
    EXPECT_EQ(3, pr.vecnum());
    EXPECT_EQ(1, r.GetCacheNz());
    // Empty columns on row-wise storage keep the storage order but merge the pending change,
    // unlike the empty rows on column-wise storage above.
    r.ApiAppendEmptyVars(4);
    EXPECT_FALSE(pr.colorder());
    EXPECT_EQ(7, pr.sizenum());
    EXPECT_EQ(0, r.GetCacheNz());
    EXPECT_EQ(4.0, r.GetCoef(0, 1));
}

TEST_F(AppendApiTest, RowOnColumnWiseStorageRegroups) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, true, 3, {{{0, 1.0}, {2, 2.0}}, {{1, 3.0}}});
    const int idx[] = {1, 0};
    const double val[] = {7.0, 8.0};
    m.ApiAppendCon(2, idx, val);
    EXPECT_FALSE(p.colorder());
    EXPECT_EQ(4, p.vecnum());
    EXPECT_EQ(2, p.sizenum());
    // The new row keeps its entries in the order given, column 1 before column 0; they are not
    // sorted.
    EXPECT_EQ(Entries({{1, 7.0}, {0, 8.0}}), p.Vec(3));
    EXPECT_EQ(Entries({{0, 2.0}}), p.Vec(2));
    EXPECT_EQ(4, p.cachePeer().vecnum());
}

TEST_F(AppendApiTest, PairingMismatchIsRefusedBeforeAnythingChanges) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, false, 3, {{{0, 1.0}}});
    // Gives the cache 4 vectors against 1 in the storage, the mismatch that every append below
    // must refuse.
    p.cache().SetSize(4);
    const long long starts[] = {0, 1};
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.ApiAppendVar(1, kIdx, kVal); }));
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.ApiAppendVars(1, starts, kIdx, kVal); }));
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.ApiAppendCon(1, kIdx, kVal); }));
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.ApiAppendCons(1, starts, kIdx, kVal); }));
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.ApiAppendEmptyVars(1); }));
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.ApiAppendEmptyCons(1); }));
    // Column appends would turn this row-wise storage around, so the unchanged order shows that
    // the check comes before the switch.
    EXPECT_FALSE(p.colorder());
    EXPECT_EQ(1, p.vecnum());
    EXPECT_EQ(3, p.sizenum());
}

TEST_F(AppendApiTest, RefusedInputLeavesTheCachePaired) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, true, 3, {{{0, 1.0}}});
    m.ApiSetIJ(1, 0, 4.0, true);
    // The first index is valid and the second is not, so the refusal comes in the middle of a
    // vector.
    const int bad[] = {1, -1};
    const long long starts[] = {0, 2};
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.ApiAppendVar(2, bad, kVal); }));
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.ApiAppendVars(1, starts, bad, kVal); }));
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.ApiAppendVars(-1, starts, kIdx, kVal); }));
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.ApiAppendEmptyVars(-2); }));
    EXPECT_EQ(1, p.vecnum());
    EXPECT_EQ(1, p.cachePeer().vecnum());
    EXPECT_EQ(1, m.GetCacheNz());
    // A valid append still works afterwards, which it would not if a refused call had left storage
    // and cache with different vector counts.
    m.ApiAppendVar(1, kIdx, kVal);
    EXPECT_EQ(2, p.vecnum());
}

// A batch appended one by one must end as the reserve and single appends it stands for: storage,
// dimensions and the cache alike, also where a vector outgrows the reserve, the cache holds a
// change, the storage is row-wise, or an index is refused part way.
TEST_F(AppendApiTest, OneByOneEndsAsReserveAndSingleAppends) {
    struct Case {
        std::vector<int> lengths;
        int maxVecs;
        long long maxNz;
        double gapFactor;
        int minGap;
        bool rowWise;   // the storage starts row-wise with two rows of one column
        bool pending;   // a change of the first column waits in the cache
        int badVector;  // vector whose first index is -1, or -1
    };
    // The third case appends four vectors to a capacity of three. The sixth is refused at vector
    // 2, after vectors 0 and 1 were valid.
    const Case cases[] = {
        {{3, 0, 5, 1, 2}, 0, 0, 0.1, 0, false, false, -1},
        {{2, 2, 2, 2, 2, 2}, 8, 40, 0.1, 0, false, false, -1},
        {{1, 4, 0, 3}, 3, 12, 0.0, 2, false, false, -1},
        {{2, 3, 1}, 6, 30, 0.1, 1, false, true, -1},
        {{2, 1, 3}, 0, 0, 0.1, 0, true, false, -1},
        {{2, 3, 1, 2}, 6, 30, 0.1, 0, false, false, 2},
        {{9, 10, 1}, 0, 0, 0.25, 1, false, false, -1},
    };
    for (const Case& c : cases) {
        std::vector<int> idx;
        std::vector<double> val;
        for (std::size_t v = 0; v < c.lengths.size(); ++v)
            for (int t = 0; t < c.lengths[v]; ++t) {
                const bool bad = static_cast<int>(v) == c.badVector && t == 0;
                // Steps of 3 modulo 11 give unsorted indices without duplicates for up to 11
                // entries; the longest vector has 10. Vector 1 runs 1, 4, 7, 10, 2 and so on.
                idx.push_back(bad ? -1 : (t * 3 + static_cast<int>(v)) % 11);
                // The values 2.0, 3.0 and onward are all distinct, so a misplaced entry shows up
                // in the comparison.
                val.push_back(1.0 + static_cast<double>(idx.size()));
            }
        const int n = static_cast<int>(c.lengths.size());
        Matrix single(tools_, MemStatMatrix);
        Matrix batch(tools_, MemStatMatrix);
        for (Matrix* m : {&single, &batch}) {
            if (c.rowWise) Fill(*m, false, 1, {{{0, 1.0}}, {{0, 2.0}}});
            m->SetCapacity(c.maxVecs, c.maxNz);
            m->SetGapFactor(c.gapFactor);
            MatrixPeer(*m).SetMinGap(c.minGap);
            if (c.pending) {
                const int first[] = {1, 4};
                const double firstVal[] = {0.5, 0.25};
                m->ApiAppendVar(2, first, firstVal);
                m->ApiSetIJ(0, 0, 7.0, true);
            }
        }
        MatrixPeer ps(single);
        MatrixPeer pb(batch);
        const int singleCode = test::ExcCodeOf([&] {
            // The lengths are those of columns, so they describe coming vectors only while the
            // storage is column-wise. For row-wise storage the first append has to regroup it, and
            // nothing is reserved.
            if (ps.colorder()) {
                single.ReserveAppends(n, c.lengths.data());
                ps.cache().ReserveFollow(ps.vecnum() + n);
            }
            std::size_t start = 0;
            for (int k : c.lengths) {
                single.ApiAppendVar(k, idx.data() + start, val.data() + start);
                start += static_cast<std::size_t>(k);
            }
        });
        const int batchCode = test::ExcCodeOf(
            [&] { batch.ApiAppendVarsOneByOne(n, c.lengths.data(), idx.data(), val.data()); });
        EXPECT_EQ(singleCode, batchCode);
        // A result of -1 means that no exception was thrown.
        EXPECT_EQ(c.badVector < 0 ? -1 : static_cast<int>(TvoRetPosBug), batchCode);
        EXPECT_EQ(ps.colorder(), pb.colorder());
        EXPECT_EQ(ps.vecnum(), pb.vecnum());
        EXPECT_EQ(ps.sizenum(), pb.sizenum());
        EXPECT_EQ(ps.Begins(), pb.Begins());
        // Capacities are compared as well as contents, so the batch must also grow its arrays to
        // the same sizes.
        EXPECT_EQ(ps.maxvecnum(), pb.maxvecnum());
        EXPECT_EQ(ps.maxnz(), pb.maxnz());
        EXPECT_EQ(ps.nz(), pb.nz());
        for (int v = 0; v < ps.vecnum(); ++v) EXPECT_EQ(ps.Vec(v), pb.Vec(v)) << "vector " << v;
        EXPECT_EQ(ps.cachePeer().vecnum(), pb.cachePeer().vecnum());
        EXPECT_EQ(ps.cachePeer().maxvecnum(), pb.cachePeer().maxvecnum());
        EXPECT_EQ(single.GetCacheNz(), batch.GetCacheNz());
    }
}

}  // namespace
}  // namespace tvo
