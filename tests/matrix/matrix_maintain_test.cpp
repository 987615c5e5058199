/*
 * Checks the upkeep of stored vectors: packing, merging repeated positions, sorting and shuffling.
 * The tests build a known layout with FillGapped or Fill, run an operation and read slots, starts
 * and counts back through MatrixPeer. ElimGaps moves the vector starts together, whereas ElimDup
 * leaves them and so opens gaps. Both take a tolerance for dropping small entries, but treat 0
 * differently.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "matrix_layouts.h"
#include "tools/randomgenerator.h"

namespace tvo {
namespace {

class MaintainTest : public MatrixTest {};

TEST_F(MaintainTest, PackingMovesTheVectorsBehindTheFirstGap) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    FillGapped(m);
    const Dense before = DenseOf(m);
    // A negative tolerance drops nothing. With sizes 2, 1, 3 and 2 the starts 0, 3, 5, 9 become
    // the running sums 0, 2, 3, 6, and the capacity of 12 stays.
    m.ElimGaps(-1.0);
    EXPECT_EQ(std::vector<long long>({0, 2, 3, 6, 8}), p.Begins());
    EXPECT_EQ(8, p.nz());
    EXPECT_EQ(12, p.maxnz());
    EXPECT_EQ(before, DenseOf(m));
    EXPECT_EQ(Entries({{1, 4.0}, {3, 5.0}, {4, 6.0}}), p.Vec(2));
    m.ElimGaps(-1.0);  // already packed
    EXPECT_EQ(std::vector<long long>({0, 2, 3, 6, 8}), p.Begins());
}

TEST_F(MaintainTest, PackingWithATolDropsSmallEntries) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    FillGapped(m);
    p.val()[p.begin(2) + 1] = 0.0;
    m.ElimGaps(-1.0);
    EXPECT_EQ(3, p.size(2));

    Matrix n(tools_, MemStatMatrix);
    MatrixPeer q(n);
    FillGapped(n);
    q.val()[q.begin(2) + 1] = 0.0;
    q.val()[q.begin(3)] = std::numeric_limits<double>::quiet_NaN();
    // Tolerance 0 already drops the stored zero; the NaN stays because |NaN| <= tol is false.
    n.ElimGaps(0.0);
    EXPECT_EQ(std::vector<long long>({0, 2, 3, 5, 7}), q.Begins());
    EXPECT_EQ(Entries({{1, 4.0}, {4, 6.0}}), q.Vec(2));
    EXPECT_EQ(7, q.nz());

    n.ElimGaps(4.0);  // magnitude <= tol goes, the NaN stays
    // The values were 1, 2 in vector 0, 3 in vector 1, 4, 6 in vector 2 and NaN, 8 in vector 3; 6,
    // NaN and 8 remain, so the first two vectors are empty.
    EXPECT_EQ(std::vector<long long>({0, 0, 0, 1, 3}), q.Begins());
    EXPECT_EQ(3, q.nz());
    EXPECT_TRUE(std::isnan(q.Vec(3)[0].second));
}

TEST_F(MaintainTest, PackingRefusesAStorageShorterThanItsEntries) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    FillGapped(m);
    // Seven slots cannot hold the eight entries, and the call must fail before it moves a start.
    p.beginMut()[4] = 7;
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.ElimGaps(-1.0); }));
    EXPECT_EQ(std::vector<long long>({0, 3, 5, 9, 7}), p.Begins());
}

TEST_F(MaintainTest, MergingRepeatedPositions) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, true, 6, {{{2, 1.0}, {5, 3.0}, {2, 4.0}}, {{0, 1e-13}, {1, 2.0}}});
    const std::vector<long long> begins = p.Begins();
    // The first slot of position 2 takes the sum 1 + 4 and the later one is set to 0. Unlike in
    // ElimGaps, tolerance 0 removes nothing here.
    EXPECT_EQ(0, m.ElimDup(0.0));
    EXPECT_EQ(Entries({{2, 5.0}, {5, 3.0}, {2, 0.0}}), p.Vec(0));
    EXPECT_EQ(5, p.nz());

    // Now the emptied slot and the 1e-13 go, which gives the count 2.
    EXPECT_EQ(2, m.ElimDup(1e-12));
    EXPECT_EQ(Entries({{2, 5.0}, {5, 3.0}}), p.Vec(0));
    EXPECT_EQ(Entries({{1, 2.0}}), p.Vec(1));
    EXPECT_EQ(3, p.nz());
    EXPECT_EQ(begins, p.Begins());
}

TEST_F(MaintainTest, SortingByPosition) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, true, 5, {{{4, 2.0}, {1, 7.0}, {4, 1.0}}, {{1, 7.0}, {4, 2.0}, {4, 1.0}}, {{3, 1.0}, {0, 2.0}}});
    // A count of 0 with no list sorts all vectors. Vector 0 is out of order, so its two entries at
    // position 4 also get ordered by value.
    m.SortMatrix(0, nullptr);
    EXPECT_EQ(Entries({{1, 7.0}, {4, 1.0}, {4, 2.0}}), p.Vec(0));
    EXPECT_EQ(Entries({{1, 7.0}, {4, 2.0}, {4, 1.0}}), p.Vec(1));  // already in order: untouched
    EXPECT_EQ(Entries({{0, 2.0}, {3, 1.0}}), p.Vec(2));

    Matrix n(tools_, MemStatMatrix);
    MatrixPeer q(n);
    Fill(n, true, 5, {{{3, 1.0}, {0, 2.0}}, {{4, 1.0}, {2, 2.0}}});
    int which[] = {1};
    n.SortMatrix(1, which);
    EXPECT_EQ(Entries({{3, 1.0}, {0, 2.0}}), q.Vec(0));
    EXPECT_EQ(Entries({{2, 2.0}, {4, 1.0}}), q.Vec(1));
    std::vector<IdxValPair> work;
    n.SortMatrixI(0, work);
    EXPECT_EQ(Entries({{0, 2.0}, {3, 1.0}}), q.Vec(0));
    EXPECT_GE(work.capacity(), 5u);
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { n.SortMatrixI(2, work); }));
}

TEST_F(MaintainTest, ShufflingPermutesEntriesWithOneDrawPerSwap) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Entries many;
    for (int k = 0; k < 12; ++k) many.push_back({k, 10.0 + k});
    Fill(m, true, 12, {{}, {{3, 1.0}}, many});
    m.ShuffleMatrix();
    Entries shuffled = p.Vec(2);
    EXPECT_NE(many, shuffled);
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(many, shuffled);
    EXPECT_EQ(Entries({{3, 1.0}}), p.Vec(1));

    // 11 draws for the vector of 12 entries, none for the others.
    Tools reference(nullptr);
    // Both generators start in the same state, so equal next draws show that the shuffle used n -
    // 1 = 11 draws.
    for (int k = 0; k < 11; ++k) reference.GetGenerator()();
    EXPECT_EQ(reference.GetGenerator()(), tools_.GetGenerator()());
}

TEST_F(MaintainTest, PairComparatorsAreStrict) {
    const IdxPair<double> a{1, 2.0}, b{2, 1.0};
    EXPECT_TRUE(LessPairSecond(b, a));
    // std::sort needs a strict order, in which no element is less than itself.
    EXPECT_FALSE(LessPairSecond(a, a));
    EXPECT_TRUE(LessPairFirst(a, b));
    EXPECT_FALSE(LessPairFirst(IdxValPair(1, 5.0), IdxValPair(1, 6.0)));
    EXPECT_TRUE(LessPairSecond(IdxValPair(1, 5.0), IdxValPair(1, 6.0)));
}

}  // namespace
}  // namespace tvo
