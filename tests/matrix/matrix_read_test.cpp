/*
 * Checks reads of whole vectors, which also tidy the matrix. Api calls name a row or column and
 * switch the storage to that order first, while Acol calls take a stored vector as it lies. A read
 * drops the vector's stored zeros and merges its pending removals and value changes into the
 * storage; new positions reach the output but stay in the cache. Tests therefore compare output,
 * slots and cache counters after reading.
 */
#include "matrix_peer.h"

namespace tvo {
namespace {

class ReadTest : public MatrixTest {
protected:
    // Reads stored vector v through the cache.
    Entries Read(Matrix& m, int v) {
        // -7 marks slots that the read did not write; 16 slots exceed the longest vector read
        // here.
        std::vector<int> idx(16, -7);
        std::vector<double> val(16, -7.0);
        int nz = -1;
        m.AcolGetVarI(v, nz, idx.data(), val.data());
        Entries out;
        for (int k = 0; k < nz; ++k) out.emplace_back(idx[k], val[k]);
        return out;
    }
};

TEST_F(ReadTest, ReadingSwitchesTheWholeMatrixToTheOrderRead) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, false, 3, {{{0, 1.0}, {2, 2.0}}, {{2, 3.0}}});
    m.ApiSetIJ(1, 0, 5.0, true);
    std::vector<int> idx(3);
    std::vector<double> val(3);
    int nz = 0;
    // The row-wise storage must be turned first, and turning applies the whole cache, even the
    // change to (1, 0) outside column 2.
    m.ApiGetVarI(2, nz, idx.data(), val.data());
    ASSERT_EQ(2, nz);
    EXPECT_EQ(0, idx[0]);
    EXPECT_EQ(2.0, val[0]);
    EXPECT_EQ(1, idx[1]);
    EXPECT_EQ(3.0, val[1]);
    EXPECT_TRUE(p.colorder());
    EXPECT_EQ(0, m.GetCacheNz());

    m.ApiGetConI(1, nz, idx.data(), val.data());
    EXPECT_FALSE(p.colorder());
    ASSERT_EQ(2, nz);
    EXPECT_EQ(Entries({{0, 5.0}, {2, 3.0}}), Entries({{idx[0], val[0]}, {idx[1], val[1]}}));
}

TEST_F(ReadTest, EmptyVectorLeavesOutputUntouched) {
    Matrix m(tools_, MemStatMatrix);
    Fill(m, true, 3, {{}});
    std::vector<int> idx(2, -7);
    int nz = -1;
    // A null value array does here because an empty vector writes nothing.
    m.AcolGetVarI(0, nz, idx.data(), nullptr);
    EXPECT_EQ(0, nz);
    EXPECT_EQ(-7, idx[0]);
}

TEST_F(ReadTest, StoredZerosLeaveTheStorage) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, true, 4, {{{0, 1.0}, {1, 0.0}, {2, 2.0}, {3, 0.0}}, {{1, 0.0}}});
    const long long begin1 = p.begin(1);
    EXPECT_EQ(Entries({{0, 1.0}, {2, 2.0}}), Read(m, 0));
    EXPECT_EQ(2, p.size(0));
    // Two of the five stored entries are gone; their slots become a gap, so vector 1 keeps its
    // start.
    EXPECT_EQ(3, p.nz());
    EXPECT_EQ(begin1, p.begin(1));
    EXPECT_EQ(Entries(), Read(m, 1));
    EXPECT_EQ(2, p.nz());
    // The marks are scratch state kept in the matrix between reads; one left set would carry over
    // into the next read.
    EXPECT_TRUE(p.MarksClear());
}

TEST_F(ReadTest, PendingChangesMergeIntoOutputAndStorage) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, true, 9, {{{0, 1.0}, {1, 2.0}, {2, 3.0}}, {{4, 4.0}}});
    m.ApiSetIJ(0, 0, 0.0, true);  // removes a stored entry: the last one takes its place
    m.ApiSetIJ(1, 0, 6.0, true);  // changes a stored value in place
    for (double x : {2.0, 5.0, 7.0}) m.ApiSetIJ(8, 0, x, true);  // a new position
    m.ApiSetIJ(5, 1, 9.0, true);
    // Position 2 moves into the slot of the removed 0, and of 2.0, 5.0 and 7.0 queued for position
    // 8 the newest counts.
    EXPECT_EQ(Entries({{2, 3.0}, {1, 6.0}, {8, 7.0}}), Read(m, 0));
    EXPECT_EQ(Entries({{2, 3.0}, {1, 6.0}}), p.Vec(0));
    // Two entries of vector 0 and one of vector 1; the new position 8 is not stored yet.
    EXPECT_EQ(3, p.nz());
    // The new position stays pending (its superseded changes swept), the other vector's too.
    EXPECT_EQ(Entries({{8, 7.0}}), p.cachePeer().Changes(0));
    EXPECT_EQ(2, m.GetCacheNz());
    EXPECT_EQ(Entries({{2, 3.0}, {1, 6.0}, {8, 7.0}}), Read(m, 0));
    EXPECT_TRUE(p.MarksClear());
}

// A view gives what the copying read gives and leaves the storage as that read leaves it; only a
// vector without pending changes is handed out where it is stored.
TEST_F(ReadTest, ViewMatchesTheCopyingRead) {
    struct Case {
        const char* name;
        std::vector<Entries> vecs;
        std::vector<std::pair<int, double>> changes;  // of vector 0
        bool stored;                                  // the view points into the storage
    };
    const std::vector<Case> cases = {
        {"plain", {{{0, 1.0}, {2, 2.0}}, {{1, 3.0}}}, {}, true},
        {"stored zeros", {{{0, 0.0}, {1, 1.0}, {2, 0.0}, {3, 2.0}}, {{1, 0.0}}}, {}, true},
        {"zeros behind entries", {{{0, 1.0}, {1, 2.0}, {2, -0.0}}, {{0, 3.0}, {3, 0.0}}}, {}, true},
        {"empty", {{}, {{1, 3.0}}}, {}, true},
        {"pending", {{{0, 1.0}, {1, 0.0}, {2, 2.0}}, {{1, 3.0}}}, {{0, 0.0}, {2, 5.0}, {3, 4.0}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two matrices with the same content, since a read changes the storage and a second one
        // would start from the tidied state.
        Matrix copied(tools_, MemStatMatrix);
        Matrix viewed(tools_, MemStatMatrix);
        MatrixPeer pc(copied);
        MatrixPeer pv(viewed);
        for (Matrix* m : {&copied, &viewed}) {
            Fill(*m, true, 4, c.vecs);
            for (const auto& [i, x] : c.changes) m->ApiSetIJ(i, 0, x, true);
        }
        for (int v = 0; v < 2; ++v) {
            const Entries expected = Read(copied, v);
            std::vector<int> idx(16, -7);
            std::vector<double> val(16, -7.0);
            int nz = -1;
            const int* vi = nullptr;
            const double* vv = nullptr;
            // idx and val give room for a merged result; without pending changes vi and vv point
            // into the storage. For vector 0 of the pending case the view is {2, 5.0}, {3, 4.0},
            // of which position 2 alone is stored.
            viewed.AcolViewVarI(v, nz, idx.data(), val.data(), vi, vv);
            Entries got;
            for (int k = 0; k < nz; ++k) got.emplace_back(vi[k], vv[k]);
            EXPECT_EQ(expected, got);
            // Changes go to vector 0 alone, so vector 1 must be viewed in place in every case.
            EXPECT_EQ(v > 0 || c.stored, vi == viewed.GetVecIdx(v) && vv == viewed.GetVecVal(v));
            EXPECT_EQ(pc.Vec(v), pv.Vec(v));
        }
        EXPECT_EQ(pc.nz(), pv.nz());
        EXPECT_EQ(copied.GetCacheNz(), viewed.GetCacheNz());
        EXPECT_TRUE(pv.MarksClear());
    }
    Matrix m(tools_, MemStatMatrix);
    Fill(m, true, 3, {{{0, 1.0}}});
    int nz = 0;
    std::vector<int> idx(3);
    std::vector<double> val(3);
    const int* vi = nullptr;
    const double* vv = nullptr;
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.AcolViewVarI(1, nz, idx.data(), val.data(), vi, vv); }));
}

TEST_F(ReadTest, ListsOfVectors) {
    Matrix m(tools_, MemStatMatrix);
    Fill(m, true, 3, {{{0, 1.0}}, {{1, 2.0}, {2, 3.0}}, {}});
    long long begin[4] = {-1, -1, -1, -1};
    std::vector<int> idx(8);
    std::vector<double> val(8);
    // A count of 0 still sets begin[0], and nothing behind it.
    m.ApiGetVarsIdx(0, nullptr, begin, idx.data(), val.data());
    EXPECT_EQ(0, begin[0]);
    EXPECT_EQ(-1, begin[1]);
    const int which[] = {1, 2, 1};
    // A repeated number is copied again: begin becomes 0, 2, 2, 4, with two equal starts around
    // the empty vector 2.
    m.ApiGetVarsIdx(3, which, begin, idx.data(), val.data());
    EXPECT_EQ(0, begin[0]);
    EXPECT_EQ(2, begin[1]);
    EXPECT_EQ(2, begin[2]);
    EXPECT_EQ(4, begin[3]);
    EXPECT_EQ(std::vector<int>({1, 2, 1, 2}), std::vector<int>(idx.begin(), idx.begin() + 4));
    m.ApiGetConsIdx(2, which, begin, idx.data(), val.data());
    EXPECT_EQ(1, begin[1]);
    EXPECT_EQ(2, begin[2]);
    EXPECT_EQ(1, idx[0]);
}

TEST_F(ReadTest, CountsApplyEveryPendingChange) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, true, 3, {{{0, 1.0}}, {{1, 2.0}}});
    m.ApiSetIJ(2, 1, 4.0, true);
    int nz = 0;
    std::vector<int> idx(3);
    std::vector<double> val(3);
    m.ApiGetVarI(0, nz, idx.data(), val.data());
    // Reading column 0 leaves the change of column 1 queued. The count below applies the whole
    // cache, although column 0 itself has no change.
    EXPECT_EQ(1, m.GetCacheNz());
    EXPECT_EQ(1, m.ApiGetVarNz(0));
    EXPECT_EQ(0, m.GetCacheNz());
    EXPECT_EQ(2, m.ApiGetVarNz(1));
    EXPECT_EQ(1, m.ApiGetConNz(2));
    EXPECT_FALSE(p.colorder());
}

TEST_F(ReadTest, BadNumbersAreRefused) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, true, 3, {{{0, 1.0}}});
    int nz = 0;
    std::vector<int> idx(3);
    std::vector<double> val(3);
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.AcolGetVarI(1, nz, idx.data(), val.data()); }));
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.ApiGetVarI(-1, nz, idx.data(), val.data()); }));
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.ApiGetVarNz(1); }));
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.ApiGetConNz(3); }));
    // A cache of two vectors against one in the matrix makes even a read of the existing column
    // fail.
    p.cache().SetSize(2);
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.ApiGetVarI(0, nz, idx.data(), val.data()); }));
    EXPECT_EQ(TvoRetPosBug,
              test::ExcCodeOf([&] { m.ApiGetVarsIdx(0, nullptr, nullptr, idx.data(), val.data()); }));
}

}  // namespace
}  // namespace tvo
