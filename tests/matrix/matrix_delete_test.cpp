/*
 * Deletes vectors and positions from a matrix and checks starts, rooms, numbering and the cache
 * afterwards. DelVec removes vectors, either a number of them from the end or those in a list, and
 * works through starts and lengths; DelSize removes positions and has to renumber the entries
 * inside the vectors. The Api forms first bring the matrix into the order that matches what is
 * deleted, merge pending changes, and leave the cache paired. Many expectations build on
 * FillGapped, whose four columns start at 0, 3, 5 and 9 in 12 slots.
 */
#include <functional>

#include "matrix_layouts.h"

namespace tvo {
namespace {

class DeleteTest : public MatrixTest {};

TEST_F(DeleteTest, RemovingTheLastVectorsSetsTheRoomOfTheNewLastOne) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    FillGapped(m);
    m.DelVec(1);
    EXPECT_EQ(3, p.vecnum());
    EXPECT_EQ(6, p.nz());
    // min(5 + ceil(3 * 1.15) + 0, 12)
    EXPECT_EQ(std::vector<long long>({0, 3, 5, 9}), p.Begins());
    EXPECT_EQ(12, p.maxnz());

    // mingap_ counts also with a gap factor of 0, and the room is cut at the capacity.
    m.SetGapFactor(0.0);
    p.SetMinGap(2);
    // Vector 1 becomes the last one; it starts at 3 with one entry, so its room ends at 3 + 1 + 2
    // = 6.
    m.DelVec(1);
    EXPECT_EQ(std::vector<long long>({0, 3, 6}), p.Begins());
    p.SetMinGap(20);
    // Vector 0 would take 2 + 20 = 22 slots and gets the 12 that exist.
    m.DelVec(1);
    EXPECT_EQ(std::vector<long long>({0, 12}), p.Begins());
}

TEST_F(DeleteTest, RemovingListedVectorsMovesOnlyStartsAndLengths) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    FillGapped(m);
    // The list needs no order. Vectors 1 and 3 survive as 0 and 1, with 1 + 2 = 3 entries.
    const int list[] = {2, 0};
    m.DelVec(2, list);
    EXPECT_EQ(2, p.vecnum());
    EXPECT_EQ(3, p.nz());
    // The new first vector moves to slot 0; the new last keeps slot 9, room min(9 + 3, 12).
    EXPECT_EQ(std::vector<long long>({0, 9, 12}), p.Begins());
    EXPECT_EQ(Entries({{2, 3.0}}), p.Vec(0));
    EXPECT_EQ(Entries({{0, 7.0}, {4, 8.0}}), p.Vec(1));

    Matrix n(tools_, MemStatMatrix);
    MatrixPeer q(n);
    FillGapped(n);
    const int middle[] = {1, 3};
    n.DelVec(2, middle);
    // Vector 0 inherits the slots of the removed vector 1, up to 5. The new last vector stays at 5
    // with 3 entries, so its room ends at min(5 + ceil(3.45), 12) = 9.
    EXPECT_EQ(std::vector<long long>({0, 5, 9}), q.Begins());
    EXPECT_EQ(Entries({{0, 1.0}, {1, 2.0}}), q.Vec(0));
    EXPECT_EQ(Entries({{1, 4.0}, {3, 5.0}, {4, 6.0}}), q.Vec(1));
    EXPECT_EQ(5, q.nz());
}

TEST_F(DeleteTest, RemovingEveryVectorReleasesTheEntryArrays) {
    for (int form = 0; form < 2; ++form) {
        Matrix m(tools_, MemStatMatrix);
        MatrixPeer p(m);
        FillGapped(m);
        // A complete list in mixed order has to end in the same state as the bare count of 4.
        const int all[] = {3, 1, 0, 2};
        if (form == 0)
            m.DelVec(4);
        else
            m.DelVec(4, all);
        EXPECT_EQ(0, p.vecnum());
        EXPECT_EQ(0, p.maxvecnum());
        EXPECT_EQ(0, p.nz());
        EXPECT_EQ(0, p.maxnz());
        EXPECT_EQ(nullptr, p.idxPtr());
        EXPECT_EQ(std::vector<long long>({0}), p.Begins());
        EXPECT_EQ(5, p.sizenum());
        // The matrix is usable again.
        const int rows[] = {4};
        const double vals[] = {1.0};
        // Has to allocate afresh, since the entry arrays are gone. Row 4 is still valid because
        // the length stayed at 5.
        m.AcolAppendVar(1, rows, vals);
        EXPECT_EQ(1.0, m.GetCoef(4, 0));
    }
}

TEST_F(DeleteTest, RemovingPositionsRenumbersTheOthers) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, true, 5, {{{1, 1.0}, {2, 2.0}, {4, 3.0}}, {{3, 4.0}, {0, 5.0}}});
    const long long begin1 = p.begin(1);
    const int list[] = {3, 1};
    // Rows 0, 2 and 4 become 0, 1 and 2. Each vector closes its holes within its own slots, so
    // begin(1) does not move, and 5 - 2 = 3 entries are left.
    m.DelSize(2, list);
    EXPECT_EQ(3, p.sizenum());
    EXPECT_EQ(Entries({{1, 2.0}, {2, 3.0}}), p.Vec(0));
    EXPECT_EQ(Entries({{0, 5.0}}), p.Vec(1));
    EXPECT_EQ(begin1, p.begin(1));
    EXPECT_EQ(3, p.nz());

    const int rest[] = {0, 2, 1};
    // A length of 0 leaves no valid position. Both vectors remain but are empty, and with the
    // entry arrays released each start is 0.
    m.DelSize(3, rest);
    EXPECT_EQ(0, p.sizenum());
    EXPECT_EQ(2, p.vecnum());
    EXPECT_EQ(0, p.nz());
    EXPECT_EQ(0, p.maxnz());
    EXPECT_EQ(std::vector<long long>({0, 0, 0}), p.Begins());
}

TEST_F(DeleteTest, RemovingPositionsAppliesPendingChangesFirst) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, true, 5, {{{0, 1.0}}});
    m.ApiSetIJ(4, 0, 7.0, true);
    const int list[] = {1};
    // The pending change names row 4, which turns into row 3 when row 1 goes. Merged after the
    // removal, it would carry an index outside the new length of 4.
    m.DelSize(1, list);
    EXPECT_EQ(0, m.GetCacheNz());
    EXPECT_EQ(7.0, m.GetCoef(3, 0));
    // The cache still pairs with the matrix and takes new changes at the new positions.
    m.ApiSetIJ(3, 0, 8.0, true);
    m.ApiApplyCache();
    EXPECT_EQ(8.0, m.GetCoef(3, 0));
}

TEST_F(DeleteTest, ApiFormsDeleteInTheirOrderAndKeepTheCachePaired) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, false, 3, {{{0, 1.0}}, {{1, 2.0}}, {{2, 3.0}}});
    m.ApiSetIJ(0, 2, 4.0, true);
    // A count of 0 deletes nothing, yet the matrix still switches to column order and merges the
    // pending change.
    m.ApiDeleteVars(0);
    EXPECT_TRUE(p.colorder());
    EXPECT_EQ(0, m.GetCacheNz());
    EXPECT_EQ(Dense({{1.0, 0.0, 4.0}, {0.0, 2.0, 0.0}, {0.0, 0.0, 3.0}}), DenseOf(m));

    m.ApiSetIJ(2, 0, 5.0, true);
    const int rows[] = {1};
    // Deleting rows needs row order, so the matrix switches back; the cache then has one list for
    // each of the 2 remaining rows.
    m.ApiDeleteConsIdx(1, rows);
    EXPECT_FALSE(p.colorder());
    EXPECT_EQ(2, p.cachePeer().vecnum());
    EXPECT_EQ(Dense({{1.0, 0.0, 4.0}, {5.0, 0.0, 3.0}}), DenseOf(m));

    const int cols[] = {0};
    m.ApiDeleteVarsIdx(1, cols);
    // By count, the last row goes, so what is left is the first row without its former column 0.
    m.ApiDeleteCons(1);
    EXPECT_FALSE(p.colorder());
    EXPECT_EQ(1, p.cachePeer().vecnum());
    EXPECT_EQ(Dense({{0.0, 4.0}}), DenseOf(m));
}

TEST_F(DeleteTest, BadCountsAndListsAreRefusedBeforeAnythingChanges) {
    const int repeated[] = {1, 1};
    const int outside[] = {0, 4};
    const int negative[] = {-1};
    const int fourRepeated[] = {0, 1, 1, 3};
    const int rowOutside[] = {5};
    struct Case {
        const char* what;
        std::function<void(Matrix&)> call;
    };
    // The matrix has 4 columns and 5 rows. Where a count of 6 comes with the two-element list, the
    // count must be checked before the list is read. Four listed vectors with a repetition must
    // not pass for the removal of everything just because the count matches.
    const Case cases[] = {
        {"count above vecnum", [](Matrix& m) { m.DelVec(5); }},
        {"negative count", [](Matrix& m) { m.DelVec(-1); }},
        {"repeated vector", [&](Matrix& m) { m.DelVec(2, repeated); }},
        {"vector outside", [&](Matrix& m) { m.DelVec(2, outside); }},
        {"negative vector", [&](Matrix& m) { m.AcolDeleteVarsIdx(1, negative); }},
        {"every vector with a repetition", [&](Matrix& m) { m.DelVec(4, fourRepeated); }},
        {"repeated position", [&](Matrix& m) { m.DelSize(2, repeated); }},
        {"position outside", [&](Matrix& m) { m.DelSize(1, rowOutside); }},
        {"too many positions", [&](Matrix& m) { m.DelSize(6, outside); }},
        {"api count above columns", [](Matrix& m) { m.ApiDeleteVars(5); }},
        {"api list above rows", [&](Matrix& m) { m.ApiDeleteConsIdx(6, outside); }},
        {"unpaired cache",
         [](Matrix& m) {
             // Three cache lists against 4 vectors break the pairing, which must be noticed before
             // a vector is removed.
             MatrixPeer(m).cache().SetSize(3);
             m.ApiDeleteVars(1);
         }},
    };
    for (const Case& c : cases) {
        Matrix m(tools_, MemStatMatrix);
        MatrixPeer p(m);
        FillGapped(m);
        const Dense before = DenseOf(m);
        const std::vector<long long> begins = p.Begins();
        EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { c.call(m); })) << c.what;
        EXPECT_EQ(before, DenseOf(m)) << c.what;
        EXPECT_EQ(begins, p.Begins()) << c.what;
        // Deleting rows would switch the matrix to row order, so an unchanged order shows that the
        // refusal came before the switch.
        EXPECT_TRUE(p.colorder()) << c.what;
    }
}

}  // namespace
}  // namespace tvo
