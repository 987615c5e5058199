// Cliques from rows: set packing, covering and partitioning rows, and knapsack rows.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "logic_testutil.h"

namespace tvo {
namespace {

const double kTol = 1e-10;
const double kFeasTol = 1e-6;

class CliqueExtractTest : public ::testing::Test {
protected:
    CliqueExtractTest() : p_(ctx_.tools) {}

    // Variables 0 .. n-1 binary.
    void Bins(int n) {
        for (int k = 0; k < n; ++k) p_.Bin();
    }
    // Runs both routines on a fresh graph; the graph's cliques as (variable literals, rhs).
    void Run() {
        p_.Finish();
        const int m = p_.NumCons();
        graph_.reset(new CliqueGraph(&ctx_.tools, m + p_.NumVars()));
        fromMatrix_ = ExtractCliquesMatrix(ctx_.tools, *graph_, m, p_.NumVars(), p_.cons, p_.vars, p_.cols,
                                           p_.rows, kTol, nullptr);
        afterMatrix_ = Vars(Stored(*graph_));
        fromKnapsack_ = ExtractCliquesKnapSack(ctx_.tools, *graph_, m, p_.NumVars(), p_.cons, p_.vars,
                                               p_.cols, p_.rows, kTol, kFeasTol, nullptr);
        all_ = Vars(Stored(*graph_));
        ASSERT_TRUE(CoverTestPeer::Check(*graph_));
    }
    // Members renumbered to variable indices.
    CoverSet Vars(CoverSet s) const {
        for (auto& c : s)
            for (Lit& l : c.first) l.first -= p_.NumCons();
        return s;
    }

    LogicContext ctx_;
    RowProblem p_;
    std::unique_ptr<CliqueGraph> graph_;
    long long fromMatrix_ = -1;
    long long fromKnapsack_ = -1;
    CoverSet afterMatrix_;
    CoverSet all_;
};

TEST_F(CliqueExtractTest, PartitioningRowGivesBothSides) {
    Bins(2);
    p_.AddRow(TvoBndFx, 1, 1, {{0, 1}, {1, 1}});
    Run();
    EXPECT_EQ((CoverSet{{{{0, 0}, {1, 0}}, 1}}), afterMatrix_) << "the lower side";
    EXPECT_EQ(1, fromMatrix_);
    EXPECT_EQ(1, fromKnapsack_) << "the upper side; its lower side is held already";
    EXPECT_EQ((CoverSet{{{{0, 0}, {1, 0}}, 1}, {{{0, 1}, {1, 1}}, 1}}), all_);
    EXPECT_EQ(0, CoverTestPeer::Slots(*graph_)[1]->GetRow());
}

TEST(CliqueExtractRows, MatrixRows) {
    CheckRowCases(
        Extraction::CliquesMatrix,
        {
            {"packing", TvoBndUp, 0, 1, {{0, 1}, {1, 1}, {2, 1}}, {{{{0, 1}, {1, 1}, {2, 1}}, 1}}},
            {"scaled", TvoBndUp, 0, 2, {{0, 2}, {1, 2}}, {{{{0, 1}, {1, 1}}, 1}}},
            {"covering", TvoBndLo, 1, 0, {{0, 1}, {1, 1}}, {{{{0, 0}, {1, 0}}, 1}}},
            {"two of three", TvoBndLo, 2, 0, {{0, 1}, {1, 1}, {2, 1}}, {{{{0, 0}, {1, 0}, {2, 0}}, 1}}},
            {"implication", TvoBndUp, 0, 0, {{0, 1}, {1, -1}}, {{{{0, 1}, {1, 0}}, 1}}},
            {"not a clique", TvoBndUp, 0, 2, {{0, 1}, {1, 1}, {2, 1}}, {}},
            {"one binary", TvoBndUp, 0, 1, {{0, 1}, {5, 1}}, {}},
            {"free row", TvoBndFr, 0, 0, {{0, 1}, {1, 1}}, {}},
        });
}

TEST_F(CliqueExtractTest, ContinuousTermsMoveOrAbandon) {
    Bins(2);
    const int y = p_.AddVar(TvoVarTypeCont, TvoBndRa, 0, 5);
    const int f = p_.AddVar(TvoVarTypeCont, TvoBndFr, 0, 0);
    p_.AddRow(TvoBndUp, 0, 1, {{0, 1}, {1, 1}, {y, 1}});
    p_.AddRow(TvoBndUp, 0, 1, {{0, 1}, {1, 1}, {f, 1}});
    Run();
    EXPECT_EQ((CoverSet{{{{0, 1}, {1, 1}}, 1}}), all_);
    EXPECT_EQ(0, CoverTestPeer::Slots(*graph_)[0]->GetRow()) << "the free term abandons row 1";
}

TEST(CliqueExtractRows, KnapsackRows) {
    CheckRowCases(
        Extraction::CliquesKnapSack,
        {
            {"sweep", TvoBndUp, 0, 6, {{0, 5}, {1, 4}, {2, 3}, {3, 1}}, {{{{0, 1}, {1, 1}, {2, 1}}, 1}}},
            {"equal weights", TvoBndUp, 0, 6, {{0, 4}, {1, 4}, {2, 4}}, {{{{0, 1}, {1, 1}, {2, 1}}, 1}}},
            {"single", TvoBndUp, 0, 6, {{0, 7}, {1, 7}}, {{{{0, 1}, {1, 1}}, 1}}},
            {"loose", TvoBndUp, 0, 2, {{0, 1}, {1, 1}, {2, 1}}, {}},
            // 3 x0 + 3 x1 + 2 x2 + 2 x3 >= 8: the lower side counts the items at 0, and no two of
            // them may be at 0 together.
            {"lower",
             TvoBndLo,
             8,
             0,
             {{0, 3}, {1, 3}, {2, 2}, {3, 2}},
             {{{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 1}}},
            // Weights 1 2 3 5 6 and capacity 6: the heavy block grows as the light item moves up.
            {"growing block",
             TvoBndUp,
             0,
             6,
             {{0, 1}, {1, 2}, {2, 3}, {3, 5}, {4, 6}},
             {{{{0, 1}, {4, 1}}, 1}, {{{1, 1}, {3, 1}, {4, 1}}, 1}, {{{2, 1}, {3, 1}, {4, 1}}, 1}}},
            {"free term", TvoBndUp, 0, 1, {{0, 1}, {1, 1}, {6, 1}}, {}},
            // Pairs must exceed the capacity by more than the feasibility tolerance.
            {"within the tolerance", TvoBndUp, 0, 6, {{0, 3}, {1, 3.0000005}, {2, 1}}, {}},
            {"weights at the capacity",
             TvoBndUp,
             0,
             6,
             {{0, 6}, {1, 6}, {2, 6}},
             {{{{0, 1}, {1, 1}, {2, 1}}, 1}}},
            // Only the two largest weights exceed the capacity, wherever they stand in the row.
            {"largest pair only", TvoBndUp, 0, 6, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}, {{{{2, 1}, {3, 1}}, 1}}},
            {"largest pair first", TvoBndUp, 0, 6, {{0, 3}, {1, 4}, {2, 1}}, {{{{0, 1}, {1, 1}}, 1}}},
            {"largest pair apart", TvoBndUp, 0, 6, {{0, 4}, {1, 1}, {2, 2}, {3, 3}}, {{{{0, 1}, {3, 1}}, 1}}},
            // Ranged rows where one side stores nothing and the other a clique.
            {"ranged, lower side only",
             TvoBndRa,
             8,
             100,
             {{0, 3}, {1, 3}, {2, 2}, {3, 2}},
             {{{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 1}}},
            {"ranged, upper side only",
             TvoBndRa,
             0,
             6,
             {{0, 1}, {1, 2}, {2, 3}, {3, 4}},
             {{{{2, 1}, {3, 1}}, 1}}},
        });
}

// A fixed term with a fractional value comes off the capacity before the rounding: x0 + x1 +
// 0.5 z <= 2.5 with z fixed at 1 leaves x0 + x1 <= 2, which is no clique.
TEST_F(CliqueExtractTest, FractionalFixedTermIsTakenOffBeforeRounding) {
    Bins(2);
    const int z = p_.AddVar(TvoVarTypeCont, TvoBndFx, 1, 1);
    p_.AddRow(TvoBndUp, 0, 2.5, {{0, 1}, {1, 1}, {z, 0.5}});
    p_.AddRow(TvoBndLo, 0.5, 0, {{0, 1}, {1, 1}, {z, -0.5}});  // x0 + x1 >= 1: a covering clique
    Run();
    EXPECT_EQ((CoverSet{{{{0, 0}, {1, 0}}, 1}}), all_);
}

TEST_F(CliqueExtractTest, FreeRowsAreSkipped) {
    Bins(2);
    p_.AddRow(TvoBndFr, 0, 0, {{0, 7}, {1, 7}});
    Run();
    EXPECT_EQ(0, fromMatrix_ + fromKnapsack_);
}

}  // namespace
}  // namespace tvo
