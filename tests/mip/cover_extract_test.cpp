// Covers from rows, and the row covering search with its work budget.
#include <gtest/gtest.h>

#include <vector>

#include "logic_testutil.h"

namespace tvo {
namespace {

// Checks which rows become covers, and how the covering search matches a row's literals against
// stored covers. A stored pair (i, 0) counts when variable i is 0 and (i, 1) when it is 1, and a
// cover allows at most rhs of its pairs to count. The extraction cases compare a row with the
// covers expected from it. The search cases fill a graph by hand, look for covers of which more
// than rhs literals appear in the row, and vary the row filters, the work budget and the limit on
// results.
TEST(CoverExtract, Rows) {
    const std::vector<std::pair<int, double>> four = {{0, 1}, {1, 1}, {2, 1}, {3, 1}};
    const std::vector<std::pair<int, double>> five = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}};
    // A lower side is turned into a count of zeros: at least 2 of five at 1 means at most 5 - 2 =
    // 3 at 0. A negative coefficient complements its variable: x0 + x1 - x2 - x3 <= 0 becomes x0 +
    // x1 + (1 - x2) + (1 - x3) <= 2. Rows with rhs 1 yield nothing here.
    CheckRowCases(
        Extraction::CoversMatrix,
        {
            {"at most two", TvoBndUp, 0, 2, four, {{{{0, 1}, {1, 1}, {2, 1}, {3, 1}}, 2}}},
            {"a clique", TvoBndUp, 0, 1, {{0, 1}, {1, 1}, {2, 1}}, {}},
            {"at least two, scaled",
             TvoBndLo,
             4,
             0,
             {{0, 2}, {1, 2}, {2, 2}, {3, 2}},
             {{{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 2}}},
            {"rhs not below the members", TvoBndUp, 0, 3, {{0, 1}, {1, 1}, {2, 1}, {5, 1}}, {}},
            {"free term abandons", TvoBndUp, 0, 2, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {6, 1}}, {}},
            {"huge bound", TvoBndUp, 0, 1e20, four, {}},
            {"huge negative bound", TvoBndLo, -1e300, 0, four, {}},
            {"first binary negligible",
             TvoBndUp,
             0,
             4,
             {{4, 1e-12}, {0, 2}, {1, 2}, {2, 2}, {3, 2}},
             {{{{0, 1}, {1, 1}, {2, 1}, {3, 1}}, 2}}},
            {"both sides",
             TvoBndRa,
             2,
             3,
             five,
             {{{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}, 3}, {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, 3}}},
            {"negative members",
             TvoBndUp,
             0,
             0,
             {{0, 1}, {1, 1}, {2, -1}, {3, -1}},
             {{{{0, 1}, {1, 1}, {2, 0}, {3, 0}}, 2}}},
            {"free row", TvoBndFr, 0, 0, four, {}},
        });
}

// Any three of the four items weigh at least 2 + 2 + 3 = 7, above the capacity 5, so a cover with
// rhs 2 would be valid. The routine still has to report 0 and leave the graph empty.
TEST(CoverExtract, KnapsackCoversAreNotExtracted) {
    LogicContext ctx;
    RowProblem p(ctx.tools);
    for (int k = 0; k < 4; ++k) p.Bin();
    p.AddRow(TvoBndUp, 0, 5, {{0, 2}, {1, 2}, {2, 3}, {3, 3}});
    p.Finish();
    CoverGraph g(&ctx.tools, 5);
    EXPECT_EQ(
        0, ExtractCoversKnapSack(ctx.tools, g, 1, 4, p.cons, p.vars, p.cols, p.rows, 1e-10, 1e-6, nullptr));
    EXPECT_EQ(0, g.GetNumCovers());
}

class FindCoveringTest : public ::testing::Test {
protected:
    FindCoveringTest() : g_(&ctx_.tools, 20) {}

    // Literals 5, 6, 7 plain, searched from row 0 among covers of other rows.
    std::vector<std::vector<int>> Search(long long maxWork, long long maxFound, bool onlyRowless = false,
                                         bool onlyOtherRows = true, int row = 0) {
        const int vars[] = {5, 6, 7};
        const int signs[] = {1, 1, 1};
        // The results are members so that a test can look at them after the search; clearing them
        // lets every search be judged alone.
        found_.clear();
        positions_.clear();
        g_.FindCovering(0, 3, vars, signs, found_, positions_, onlyRowless, onlyOtherRows, row, maxWork,
                        maxFound);
        std::vector<std::vector<int>> out;
        for (const auto& p : positions_) out.emplace_back(p.begin(), p.end());
        EXPECT_EQ(found_.size(), positions_.size());
        return out;
    }

    LogicContext ctx_;
    CoverGraph g_;
    // found_[k] points at the graph's own cover, and positions_[k] holds places in the searched
    // row, not variable indices: {0, 1} means literals 5 and 6.
    std::vector<Cover*> found_;
    std::vector<TvoVector<int>> positions_;
};

TEST_F(FindCoveringTest, ReportsTheGroupThatEndsTheLists) {
    ASSERT_TRUE(Add(ctx_.tools, g_, {{5, 0}, {6, 0}}, 1, 3));
    EXPECT_EQ((std::vector<std::vector<int>>{{0, 1}}), Search(1000, 1000));
    EXPECT_EQ(tvo::Find(ctx_.tools, g_, {{5, 0}, {6, 0}}), found_[0]);
    EXPECT_EQ(1, CoverTestPeer::PosSorted(g_, 5));
    EXPECT_EQ(1, CoverTestPeer::PosSorted(g_, 7)) << "an empty list is marked";
}

TEST_F(FindCoveringTest, RowFilters) {
    ASSERT_TRUE(Add(ctx_.tools, g_, {{5, 0}, {6, 0}, {9, 0}}, 1, 0));   // the searched row
    ASSERT_TRUE(Add(ctx_.tools, g_, {{6, 0}, {7, 0}, {9, 1}}, 1, -1));  // no row
    ASSERT_TRUE(Add(ctx_.tools, g_, {{5, 0}, {7, 1}}, 1, 2));           // the other direction of 7
    // Each cover fails for its own reason: the first belongs to the searched row, the second has
    // no row and so does not count as another row's, and the third matches just literal 5, which
    // is not more than its rhs 1.
    EXPECT_TRUE(Search(1000, 1000).empty());
    EXPECT_EQ((std::vector<std::vector<int>>{{1, 2}}), Search(1000, 1000, true, false));
    EXPECT_EQ(2u, Search(1000, 1000, false, false).size()) << "no filter: both covers of two literals";
}

TEST_F(FindCoveringTest, CoversThatDoNotRestrictAreSkipped) {
    ASSERT_TRUE(Add(ctx_.tools, g_, {{5, 0}, {6, 0}, {7, 0}}, 2, 3));  // 3 literals > rhs 2
    ASSERT_TRUE(Add(ctx_.tools, g_, {{5, 1}, {6, 0}}, 1, 3));
    EXPECT_EQ((std::vector<std::vector<int>>{{0, 1, 2}}), Search(1000, 1000));
    // Literals 6 and 7 match, and 2 is above rhs 1, but one member already at zero uses up the
    // rhs, so the count of results stays 1.
    ASSERT_TRUE(Add(ctx_.tools, g_, {{6, 0}, {7, 0}, {9, 0}}, 1, 3, 1));  // tight: not active
    EXPECT_EQ(1u, Search(1000, 1000).size());
}

TEST_F(FindCoveringTest, StopsAfterMaxFound) {
    ASSERT_TRUE(Add(ctx_.tools, g_, {{5, 0}, {6, 0}}, 1, 3));
    ASSERT_TRUE(Add(ctx_.tools, g_, {{6, 0}, {7, 0}}, 1, 4));
    EXPECT_EQ(2u, Search(1000, 1000).size());
    // With a limit of one, the cover added first is the one reported.
    EXPECT_EQ((std::vector<std::vector<int>>{{0, 1}}), Search(1000, 1));
}

// Units: n, one per skipped entry, two per group, two per entry taken, k per report. Here the
// start costs 3 + 1 (D is skipped at the head of 7's list); the group of A costs 2 + 2 * 2 + 2,
// so the second group starts only below a budget of 4 + 8 = 12.
TEST_F(FindCoveringTest, WorkBudgetInUnits) {
    ASSERT_TRUE(Add(ctx_.tools, g_, {{7, 0}, {10, 0}}, 1, 0));         // D: the searched row
    ASSERT_TRUE(Add(ctx_.tools, g_, {{5, 0}, {7, 0}}, 1, 3));          // A
    ASSERT_TRUE(Add(ctx_.tools, g_, {{5, 0}, {6, 0}, {9, 0}}, 1, 4));  // B
    ASSERT_TRUE(Add(ctx_.tools, g_, {{6, 0}, {8, 0}}, 1, 0));          // C: the searched row
    // The limits sit on both sides of each group start: with 4 units spent, 4 stops before A and 5
    // lets it begin; with 12 spent, 12 stops before B and 13 lets it begin. The budget is tested
    // between groups, so under a limit of 5 A is still finished and reported.
    struct Case {
        long long maxWork;
        std::size_t reports;
    } cases[] = {{4, 0}, {5, 1}, {12, 1}, {13, 2}};
    for (const Case& c : cases) EXPECT_EQ(c.reports, Search(c.maxWork, 1000).size()) << c.maxWork;
    // Positions in the order the heap releases them: B's equal keys leave as the heap holds them.
    EXPECT_EQ((std::vector<std::vector<int>>{{0, 2}, {1, 0}}), Search(13, 1000));
}

TEST_F(FindCoveringTest, NothingForAnEmptyOrOversizedRow) {
    // This cover would match a normal search, so the empty result below comes from the row length
    // 0.
    ASSERT_TRUE(Add(ctx_.tools, g_, {{5, 0}, {6, 0}}, 1, 3));
    g_.FindCovering(0, 0, nullptr, nullptr, found_, positions_, false, true, 0, 1000, 1000);
    EXPECT_TRUE(found_.empty());
    // Three literals do not fit this heap, and the search must then end quietly without results,
    // although all three literals of the cover match and exceed its rhs 1.
    LogicContext small(1, 1);  // a merge heap of 2 entries
    CoverGraph g(&small.tools, 20);
    ASSERT_TRUE(Add(small.tools, g, {{5, 0}, {6, 0}, {7, 0}}, 1, 3));
    const int vars[] = {5, 6, 7};
    const int signs[] = {1, 1, 1};
    g.FindCovering(0, 3, vars, signs, found_, positions_, false, true, 0, 1000, 1000);
    EXPECT_TRUE(found_.empty());
    EXPECT_EQ(TvoRetPosBug, CodeOf([&] {
                  // The graph has indices 0 to 19, so 20 is the first one out of range and, unlike
                  // a row that is too long, raises an error.
                  const int out[] = {20};
                  g.FindCovering(0, 1, out, signs, found_, positions_, false, true, 0, 1000, 1000);
              }));
}

}  // namespace
}  // namespace tvo
