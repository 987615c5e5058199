// Pair-shift improvement on small integer problems whose improvements are known by hand.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "heuristic/heurtools.h"
#include "transform/lptestproblem.h"

namespace tvo {
namespace {

struct PairShiftCase {
    LpTestProblem p;
    std::vector<double> rows;
    std::vector<double> cols;

    void Build(const std::vector<LpItem>& rowItems, const std::vector<LpItem>& colItems, const Dense& a,
               TvoVarType type, const std::vector<double>& x) {
        p.Build(rowItems, colItems, a);
        for (int j = 0; j < p.n; ++j) {
            p.vars.GetTypesRW()[j] = static_cast<char>(type);
            p.sol.ModifyXx()[j] = x[static_cast<std::size_t>(j)];
        }
        rows.assign(static_cast<std::size_t>(p.m), 0.0);
        cols.assign(static_cast<std::size_t>(p.n), 0.0);
    }
    bool Run() {
        return PairShiftImprove(p.tools, p.m, p.n, p.cons, p.vars, p.cols, 1e-6, p.rows, p.sol, rows.data(),
                                cols.data(), 1000000);
    }
};

const LpItem kIntCol{TvoBndRa, 0, 5, 1};

TEST(PairShiftImprove, NothingToShiftGivesFalse) {
    PairShiftCase fixed;
    fixed.Build({}, {{TvoBndFx, 3, 3, 1}, {TvoBndFx, 3, 3, 1}}, {}, TvoVarTypeInt, {3, 3});
    EXPECT_FALSE(fixed.Run());
    PairShiftCase continuous;
    continuous.Build({}, {kIntCol, kIntCol}, {}, TvoVarTypeCont, {3, 3});
    EXPECT_FALSE(continuous.Run());
}

TEST(PairShiftImprove, ShiftsOnlyInPairs) {
    // One column alone could improve by going down, but every move needs a partner.
    PairShiftCase single;
    single.Build({}, {kIntCol}, {}, TvoVarTypeInt, {3});
    EXPECT_FALSE(single.Run());
    PairShiftCase pair;
    pair.Build({}, {kIntCol, kIntCol}, {}, TvoVarTypeInt, {3, 3});
    ASSERT_TRUE(pair.Run());
    EXPECT_EQ(pair.cols, (std::vector<double>{2, 2}));
}

TEST(PairShiftImprove, PartnerRepairsTheRowTheFirstShiftBreaks) {
    // x0 - x1 = 0 with costs 1 and 2 and x2 (cost -1) free of rows: moving x0 down needs x1 down.
    PairShiftCase c;
    c.Build({{TvoBndFx, 0, 0, 0}}, {{TvoBndRa, 0, 5, 1}, {TvoBndRa, 0, 5, 2}, {TvoBndRa, 0, 5, -1}},
            {{1, -1, 0}}, TvoVarTypeInt, {3, 3, 5});
    ASSERT_TRUE(c.Run());
    EXPECT_EQ(c.cols[0], c.cols[1]);
    EXPECT_LT(c.cols[0] + 2 * c.cols[1] - c.cols[2], 3 + 6 - 5);
    EXPECT_EQ(c.rows[0], 0.0);
}

TEST(PairShiftImprove, RoundedStartOutsideARowGivesFalse) {
    // x0 = 0.4 rounds to 0, which breaks x0 + x1 >= 3.4 by 0.4.
    PairShiftCase c;
    c.Build({{TvoBndLo, 3.4, 1e30, 0}}, {kIntCol, kIntCol}, {{1, 1}}, TvoVarTypeInt, {0.4, 3.0});
    EXPECT_FALSE(c.Run());
    EXPECT_EQ(c.cols[0], 0.0);
    EXPECT_EQ(c.cols[1], 3.0);  // no search ran
}

TEST(PairShiftImprove, EqualChangesGoToTheFirstPartnerInListOrder) {
    // Three equal columns without rows: every pair down changes the objective by -2. The list
    // order is the generator's shuffle; replay it from the same seed.
    PairShiftCase c;
    c.Build({}, {kIntCol, kIntCol, kIntCol}, {}, TvoVarTypeInt, {3, 3, 3});
    c.p.tools.SetSeed(12345);
    std::vector<int> order{0, 1, 2};
    for (int p = 2; p >= 1; --p)
        std::swap(order[static_cast<std::size_t>(p)],
                  order[static_cast<std::size_t>(c.p.tools.Uniform(p + 1))]);
    c.p.tools.SetSeed(12345);
    ASSERT_TRUE(c.Run());
    // The first pairs with the second, then the second (moved, still above its bound) with the third.
    EXPECT_EQ(c.cols[static_cast<std::size_t>(order[0])], 2.0);
    EXPECT_EQ(c.cols[static_cast<std::size_t>(order[1])], 1.0);
    EXPECT_EQ(c.cols[static_cast<std::size_t>(order[2])], 2.0);
}

}  // namespace
}  // namespace tvo
