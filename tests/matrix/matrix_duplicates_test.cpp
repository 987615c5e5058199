/*
 * Searches for columns that agree up to a factor on a chosen set of rows, and checks the groups
 * reported. RunSearch prepares the output arrays, calls the plain or the Api form and returns the
 * outcome as a Search; ExpectRatiosHold then tests the factors against the matrix values. Columns
 * with several listed entries are grouped for a factor of 1 or -1 but not 2, while single listed
 * entries may differ by other nonzero factors. The order of members within a group is left open,
 * so sets are compared.
 */
#include <algorithm>
#include <cmath>
#include <set>

#include "matrix_layouts.h"
#include "tools/randomgenerator.h"

namespace tvo {
namespace {

class DuplicatesTest : public MatrixTest {};

// Group g has its members in vec from begin[g] up to, but not including, begin[g + 1], with ratio
// running parallel to vec. The first member represents the group and has ratio 1.
struct Search {
    int count = -1;
    std::vector<int> begin;
    std::vector<int> vec;
    std::vector<double> ratio;
};

// Runs the search over the listed columns and rows; output arrays start filled with -7.
Search RunSearch(Matrix& m, std::vector<int> cols, std::vector<int> rows, bool api = false) {
    Search s;
    // A group has at least two members, so n columns give at most n / 2 groups, plus one closing
    // position: 5 columns need 3 slots. A -7 left over shows which slots the search did not write.
    s.begin.assign(cols.size() / 2 + 1, -7);
    s.vec.assign(cols.size(), -7);
    s.ratio.assign(cols.size(), -7.0);
    if (api)
        m.ApiFindDuplicateVec(static_cast<int>(cols.size()), cols.data(), static_cast<int>(rows.size()),
                              rows.data(), s.count, s.begin.data(), s.vec.data(), s.ratio.data());
    else
        m.FindDuplicateVec(static_cast<int>(cols.size()), cols.data(), static_cast<int>(rows.size()),
                           rows.data(), s.count, s.begin.data(), s.vec.data(), s.ratio.data());
    return s;
}

// Every member's values on the listed rows, times its ratio, give the representative's.
void ExpectRatiosHold(const Matrix& m, const Search& s, const std::vector<int>& rows) {
    // Checks nothing when count is 0, so callers assert the count first.
    for (int g = 0; g < s.count; ++g) {
        const int rep = s.vec[s.begin[g]];
        EXPECT_EQ(1.0, s.ratio[s.begin[g]]);
        for (int k = s.begin[g] + 1; k < s.begin[g + 1]; ++k)
            for (int r : rows) EXPECT_NEAR(m.GetCoef(r, rep), s.ratio[k] * m.GetCoef(r, s.vec[k]), 1e-12);
    }
}

// Five columns over three rows: 0 and 1 equal, 2 their negation, 3 and 4 single entries in row 2.
void FillFive(Matrix& m) {
    // Column 1 is stored with its rows in descending order, so its equality with column 0 does not
    // show in a slot-by-slot comparison.
    Fill(m, true, 3,
         {{{0, 1.0}, {1, 2.0}}, {{1, 2.0}, {0, 1.0}}, {{0, -1.0}, {1, -2.0}}, {{2, 5.0}}, {{2, -2.0}}});
}

TEST_F(DuplicatesTest, FindsCopiesNegationsAndSinglesByPosition) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    FillFive(m);
    const Search s = RunSearch(m, {0, 1, 2, 3, 4}, {0, 1, 2});
    ASSERT_EQ(2, s.count);
    EXPECT_EQ(std::vector<int>({0, 3, 5}), s.begin);
    EXPECT_EQ(std::set<int>({0, 1, 2}), std::set<int>(s.vec.begin(), s.vec.begin() + 3));
    EXPECT_EQ(std::set<int>({3, 4}), std::set<int>(s.vec.begin() + 3, s.vec.end()));
    for (int k = 1; k < 3; ++k) EXPECT_EQ(1.0, std::fabs(s.ratio[k]));
    // The factor depends on which column represents the pair. With column 3 it is 5 / -2 = -2.5,
    // with column 4 it is -2 / 5 = -0.4.
    EXPECT_NEAR(s.vec[3] == 3 ? -2.5 : -0.4, s.ratio[4], 1e-15);
    ExpectRatiosHold(m, s, {0, 1, 2});
    // The compared vectors are sorted now.
    EXPECT_EQ(Entries({{0, 1.0}, {1, 2.0}}), p.Vec(1));
}

TEST_F(DuplicatesTest, OnlyListedPositionsCount) {
    Matrix m(tools_, MemStatMatrix);
    FillFive(m);
    // Columns 3 and 4 have entries in row 2 only, which is not listed. With nothing on the listed
    // rows they form no group, although they agree there.
    const Search s = RunSearch(m, {0, 1, 2, 3, 4}, {0, 1});
    ASSERT_EQ(1, s.count);
    EXPECT_EQ(std::set<int>({0, 1, 2}), std::set<int>(s.vec.begin(), s.vec.begin() + 3));
    EXPECT_EQ(3, s.begin[1]);
    ExpectRatiosHold(m, s, {0, 1});

    // Row 2 alone: the two single entries, whatever their values.
    const Search t = RunSearch(m, {3, 4}, {2});
    ASSERT_EQ(1, t.count);
    ExpectRatiosHold(m, t, {2});
}

TEST_F(DuplicatesTest, MultiplesAndZerosAreNotDuplicates) {
    Matrix m(tools_, MemStatMatrix);
    // Column 1 is twice column 0 in both rows, and with two entries a factor of 2 does not make a
    // group. Column 3 holds an explicit zero where column 2 has 3.0.
    Fill(m, true, 3, {{{0, 1.0}, {1, 2.0}}, {{0, 2.0}, {1, 4.0}}, {{2, 3.0}}, {{2, 0.0}}});
    const Search s = RunSearch(m, {0, 1}, {0, 1});
    EXPECT_EQ(0, s.count);
    EXPECT_EQ(0, s.begin[0]);
    // A stored zero never gives a factor.
    const Search z = RunSearch(m, {2, 3}, {2});
    EXPECT_EQ(0, z.count);
}

TEST_F(DuplicatesTest, TheRunOpenWhenTheKeysEndIsNotExamined) {
    Matrix m(tools_, MemStatMatrix);
    Fill(m, true, 3, {{{1, 1.0}}, {{1, 3.0}}, {{0, 2.0}}});
    const Search s = RunSearch(m, {0, 1, 2}, {1});
    EXPECT_EQ(0, s.count);
    // A search without a group still writes begin[0], while vec keeps its -7 because no member was
    // recorded.
    EXPECT_EQ(0, s.begin[0]);
    EXPECT_EQ(std::vector<int>({-7, -7, -7}), s.vec);
}

TEST_F(DuplicatesTest, EmptyListsWriteNothingAndDrawNothing) {
    Matrix m(tools_, MemStatMatrix);
    FillFive(m);
    Search s = RunSearch(m, {}, {0});
    EXPECT_EQ(0, s.count);
    // Unlike a search that finds no group, one with an empty list does not even write begin[0].
    EXPECT_EQ(std::vector<int>({-7}), s.begin);
    s = RunSearch(m, {0, 1}, {});
    EXPECT_EQ(0, s.count);
    EXPECT_EQ(std::vector<int>({-7, -7}), s.begin);
    // A fresh Tools starts its random generator from the same state, so equal first draws show
    // that neither search advanced the generator of tools_.
    Tools reference(nullptr);
    EXPECT_EQ(reference.GetGenerator()(), tools_.GetGenerator()());
}

TEST_F(DuplicatesTest, ApiFormWorksOnColumnsWithEveryChangeApplied) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, false, 2, {{{0, 1.0}, {1, 3.0}}, {{0, 2.0}, {1, 6.0}}});  // rows; columns (1, 2) and (3, 6)
    m.ApiSetIJ(1, 1, 2.0, true);
    m.ApiSetIJ(0, 1, 1.5, true);  // column 1 is (1.5, 2) now
    // The Api form switches to column order and merges both changes before comparing, so column 1
    // is judged as (1.5, 2) against (1, 2).
    const Search s = RunSearch(m, {0, 1}, {0, 1}, true);
    EXPECT_TRUE(p.colorder());
    EXPECT_EQ(0, m.GetCacheNz());
    ASSERT_EQ(0, s.count);

    m.ApiSetIJ(0, 1, 2.0, false);
    m.ApiSetIJ(1, 1, 4.0, false);  // twice column 0: no group
    EXPECT_EQ(0, RunSearch(m, {0, 1}, {0, 1}, true).count);
    m.ApiSetIJ(0, 1, -1.0, false);
    m.ApiSetIJ(1, 1, -2.0, false);
    const Search t = RunSearch(m, {0, 1}, {0, 1}, true);
    ASSERT_EQ(1, t.count);
    // Column 1 is (-1, -2) now. The factor -1 is its own inverse, so the value does not depend on
    // which column represents the group.
    EXPECT_EQ(-1.0, t.ratio[1]);
}

TEST_F(DuplicatesTest, BadListsAreRefused) {
    Matrix m(tools_, MemStatMatrix);
    FillFive(m);
    // Sized for all 5 columns: 5 / 2 + 1 = 3 starts, and 5 members with their ratios.
    int count = 0;
    int begin[3], vec[5];
    double ratio[5];
    int twice[] = {1, 1};
    int rows[] = {0, 1};
    int outside[] = {3};
    int vecOutside[] = {5};
    // Refused in turn are a repeated column, row 3 of a matrix with rows 0 to 2, and column 5
    // where 4 is the last. In the second call rows serves as a valid column list, so the row list
    // alone is at fault.
    EXPECT_EQ(TvoRetPosBug,
              test::ExcCodeOf([&] { m.FindDuplicateVec(2, twice, 2, rows, count, begin, vec, ratio); }));
    EXPECT_EQ(TvoRetPosBug,
              test::ExcCodeOf([&] { m.FindDuplicateVec(2, rows, 1, outside, count, begin, vec, ratio); }));
    EXPECT_EQ(TvoRetPosBug,
              test::ExcCodeOf([&] { m.FindDuplicateVec(1, vecOutside, 2, rows, count, begin, vec, ratio); }));
}

}  // namespace
}  // namespace tvo
