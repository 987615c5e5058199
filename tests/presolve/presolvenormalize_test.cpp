// Normalization of rows, columns and the objective, and the rounding of integral row bounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "memmanager/memalloc.h"
#include "memmanager/memman.h"
#include "presolvemipfixture.h"
#include "support/countedpeak.h"
#include "support/testsupport.h"

namespace tvo {
namespace {

constexpr char kInt = TvoVarTypeInt;
constexpr char kCont = TvoVarTypeCont;
constexpr int kNormalizationKind = 62;

class NormalizeTest : public ::testing::Test, public MipPresolveProblem {
public:
    int Normalize() { return presolve->PresolveDoNormalization(*work, presolve->stats_, false); }
    // The row as it now stands in the column-wise matrix.
    std::vector<double> Row(int i) { return DenseOf(cols)[static_cast<std::size_t>(i)]; }
};

TEST_F(NormalizeTest, IntegerRowIsDividedByItsGcdAndItsBoundRounded) {
    // 2x + 4y <= 7 over integer columns.
    SetUpMip({{TvoBndUp, 0, 7, 0}}, {{TvoBndRa, 0, 5, 0}, {TvoBndRa, 0, 5, 0}}, {{2, 4}}, {kInt, kInt});
    EXPECT_GT(Normalize(), 0);
    EXPECT_EQ(Row(0), (std::vector<double>{1, 2}));
    EXPECT_EQ(cons.GetKeys()[0], TvoBndUp);
    EXPECT_EQ(cons.GetUps()[0], 3.0);
    EXPECT_EQ(StackTypes(), (std::vector<int>{ActScaleRow, ActScaleAll, ActTightBounds}));
    CheckPresolveWork(*work, presolve->stats_, true);
    UndoAll();
    EXPECT_EQ(Row(0), (std::vector<double>{2, 4}));
    EXPECT_EQ(cons.GetUps()[0], 7.0);
}

TEST_F(NormalizeTest, ANearlyIntegralEntryOnAWideColumnKeepsTheRowBoundsUnrounded) {
    // 2x + y + a z >= 38.223 over integer columns: a within 1e-4 of an integer passes the entry
    // test, but the activity is integral only when a z stays within the tolerances of an integer.
    struct Case {
        const char* what;
        double a;
        double zUp;
        double lo;  // the lower bound after the call
    };
    const Case cases[] = {
        {"1.6e-5 on z up to 7e5: a z reaches 11", 1.6e-5, 7e5, 38.223},
        {"1 + 1e-9 on z up to 10: a z is integral within 1e-8", 1 + 1e-9, 10, 39},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MipPresolveProblem t;
        t.SetUpMip({{TvoBndLo, 38.223, 0, 0}},
                   {{TvoBndRa, 0, 5, 0}, {TvoBndRa, 0, 5, 0}, {TvoBndRa, 0, c.zUp, 0}}, {{2, 1, c.a}},
                   {kInt, kInt, kInt});
        t.presolve->PresolveDoNormalization(*t.work, t.presolve->stats_, false);
        EXPECT_EQ(t.cons.GetKeys()[0], TvoBndLo);
        EXPECT_NEAR(t.cons.GetLos()[0], c.lo, 1e-12);
    }
}

TEST_F(NormalizeTest, RowWithNegativeRightHandSideIsTurned) {
    // -x - y <= -1 over continuous columns with this single entry each.
    SetUpMip({{TvoBndUp, 0, -1, 0}}, {{TvoBndRa, 0, 5, 1}, {TvoBndRa, 0, 5, 1}}, {{-1, -1}}, {kCont, kCont});
    EXPECT_EQ(Normalize(), 1);
    EXPECT_EQ(Row(0), (std::vector<double>{1, 1}));
    EXPECT_EQ(cons.GetKeys()[0], TvoBndLo);
    EXPECT_EQ(cons.GetLos()[0], 1.0);
    EXPECT_EQ(vars.GetLos()[0], 0.0);  // the column step changed nothing
    EXPECT_EQ(vars.GetUps()[0], 5.0);
    EXPECT_EQ(StackTypes(), (std::vector<int>{ActScaleRow, ActScaleAll}));
}

TEST_F(NormalizeTest, ColumnOfOneMagnitudeGetsEntriesOfOne) {
    // Column 0 has entries 3 and -3 (an equality and a free row keep the rows unchanged); column 1
    // only an upper bound, so its factor turns negative.
    for (const TvoBoundKey key : {TvoBndRa, TvoBndUp}) {
        SCOPED_TRACE(key);
        MipPresolveProblem t;
        t.SetUpMip({{TvoBndFx, 1, 1, 0}, {TvoBndFx, 1, 1, 0}}, {{key, 0, 6, 0}, {TvoBndRa, 0, 1, 0}},
                   {{3, 1}, {-3, 1}}, {kCont, kCont});
        const int changes = t.presolve->PresolveDoNormalization(*t.work, t.presolve->stats_, false);
        EXPECT_EQ(changes, 1);
        ASSERT_EQ(t.StackTypes(), (std::vector<int>{ActScaleVar, ActScaleAll}));
        const PresolveScaleAll* all = static_cast<PresolveScaleAll*>(t.presolve->stack_.back());
        EXPECT_DOUBLE_EQ(all->colFactors[0], key == TvoBndUp ? -1.0 / 3 : 1.0 / 3);
        EXPECT_EQ(all->colFactors[1], 1.0);
        EXPECT_EQ(all->rowFactors[0], 1.0);
        EXPECT_EQ(all->rowFactors[1], 1.0);
        EXPECT_DOUBLE_EQ(std::fabs(DenseOf(t.cols)[0][0]), 1.0);
        EXPECT_EQ(t.vars.GetKeys()[0], key == TvoBndUp ? TvoBndLo : TvoBndRa);
        if (key == TvoBndUp)
            EXPECT_DOUBLE_EQ(t.vars.GetLos()[0], -18.0);
        else
            EXPECT_DOUBLE_EQ(t.vars.GetUps()[0], 18.0);
    }
}

TEST_F(NormalizeTest, ColumnFactorKeepsTheCostAboveTheDualTolerance) {
    // x of entry 1e4 and y integer in one equality row: the column step would divide x by 1e4,
    // its cost with it, and widen its range to 1e4. A cost that would fall below the dual
    // tolerance reads as none to the LP, so that factor stays off.
    struct Case {
        double cost;
        double costAfter;
        double upAfter;
    };
    const Case cases[] = {{0.12345, 1.2345e-5, 1e4}, {1.23e-3, 1.23e-3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cost);
        MipPresolveProblem t;
        t.SetUpMip({{TvoBndFx, 1, 1, 0}}, {{TvoBndRa, 0, 1, c.cost}, {TvoBndRa, 0, 3, 1}}, {{1e4, 1}},
                   {kCont, kInt});
        t.presolve->PresolveDoNormalization(*t.work, t.presolve->stats_, false);
        EXPECT_NEAR_REL(t.vars.GetObj()[0], c.costAfter, 1e-12);
        EXPECT_NEAR_REL(t.vars.GetUps()[0], c.upAfter, 1e-12);
        CheckPresolveWork(*t.work, t.presolve->stats_, true);
    }
}

TEST_F(NormalizeTest, ColumnTurnAloneChangesNothing) {
    SetUpMip({{TvoBndFx, 1, 1, 0}}, {{TvoBndUp, 0, 6, 0}}, {{1}}, {kCont});
    EXPECT_EQ(Normalize(), 0);
    EXPECT_TRUE(presolve->stack_.empty());
    EXPECT_EQ(vars.GetKeys()[0], TvoBndUp);
    EXPECT_EQ(presolve->actionCount_[kNormalizationKind], 1);
}

TEST_F(NormalizeTest, RowChangeDiscardsColumnFactors) {
    // Column 0 has entries of magnitude 2; row 1 is turned, so the column factor is dropped.
    SetUpMip({{TvoBndFx, 2, 2, 0}, {TvoBndUp, 0, -4, 0}}, {{TvoBndRa, 0, 6, 0}, {TvoBndRa, 0, 1, 0}},
             {{2, 1}, {-2, -1}}, {kCont, kCont});
    EXPECT_GT(Normalize(), 0);
    ASSERT_FALSE(presolve->stack_.empty());
    const PresolveScaleAll* all = static_cast<PresolveScaleAll*>(presolve->stack_.back());
    ASSERT_EQ(all->type, ActScaleAll);
    EXPECT_EQ(all->colFactors[0], 1.0);
    EXPECT_EQ(all->colFactors[1], 1.0);
    EXPECT_EQ(vars.GetUps()[0], 6.0);
}

TEST_F(NormalizeTest, ObjectiveFactors) {
    struct Case {
        std::vector<double> obj;
        char type;
        std::vector<double> expected;
    };
    const std::vector<Case> cases = {
        {{3, 6, 9}, kInt, {1, 2, 3}},
        {{0.5, 0.25}, kInt, {2, 1}},
        {{0.5, 0.25}, kCont, {0.5, 0.25}},
        // The factor 0.001 for the large cost would take the small one below the dual tolerance.
        {{1e5, 1, 5e-4}, kInt, {1e5, 1, 5e-4}},
    };
    for (const Case& c : cases) {
        MipPresolveProblem t;
        std::vector<LpItem> colItems;
        for (double v : c.obj) colItems.push_back({TvoBndRa, 0, 3, v});
        // One row that needs no factor keeps the columns active.
        const Dense a = {std::vector<double>(c.obj.size(), 1.0)};
        t.SetUpMip({{TvoBndLo, 0, 0, 0}}, colItems, a, std::vector<char>(c.obj.size(), c.type));
        t.presolve->PresolveDoNormalization(*t.work, t.presolve->stats_, false);
        for (std::size_t j = 0; j < c.obj.size(); ++j)
            EXPECT_DOUBLE_EQ(t.vars.GetObj()[j], c.expected[j]) << c.obj[0] << " " << j;
    }
}

TEST_F(NormalizeTest, ObjectiveFactorKeepsAnEmptyColumnsCostAboveTheDualTolerance) {
    // Costs 1e5, 1 and 5e-3 in one row ask for the factor 0.001 (the table above); z, in no row,
    // costs -5e-4, which the factor would take to -5e-7: the empty-column step that fixes z reads
    // that as no cost and fixes z at its lower bound instead of its upper one. So the factor stays
    // off; without z it is taken.
    for (const bool withEmpty : {false, true}) {
        SCOPED_TRACE(withEmpty);
        MipPresolveProblem t;
        std::vector<LpItem> cols = {{TvoBndRa, 0, 3, 1e5}, {TvoBndRa, 0, 3, 1}, {TvoBndRa, 0, 3, 5e-3}};
        Dense a = {{1, 1, 1}};
        if (withEmpty) {
            cols.push_back({TvoBndRa, 0, 3, -5e-4});
            a[0].push_back(0);
        }
        t.SetUpMip({{TvoBndLo, 0, 0, 0}}, cols, a, std::vector<char>(cols.size(), kInt));
        t.presolve->PresolveDoNormalization(*t.work, t.presolve->stats_, false);
        EXPECT_DOUBLE_EQ(t.vars.GetObj()[0], withEmpty ? 1e5 : 100);
        if (withEmpty) {
            EXPECT_DOUBLE_EQ(t.vars.GetObj()[3], -5e-4);
        }
    }
}

TEST_F(NormalizeTest, CrossingRoundedEqualityIsInfeasible) {
    // 2x + 2y = 3 over integer columns.
    SetUpMip({{TvoBndFx, 3, 3, 0}}, {{TvoBndRa, 0, 5, 0}, {TvoBndRa, 0, 5, 0}}, {{2, 2}}, {kInt, kInt});
    Normalize();
    EXPECT_EQ(presolve->status_, TvoSolStatIntInf);
    EXPECT_EQ(presolve->actionCount_[kNormalizationKind], 1);
    const int before = static_cast<int>(presolve->stack_.size());
    // With the verdict final only the call is counted.
    EXPECT_EQ(Normalize(), 0);
    EXPECT_EQ(static_cast<int>(presolve->stack_.size()), before);
    EXPECT_EQ(presolve->actionCount_[kNormalizationKind], 2);
    EXPECT_EQ(presolve->actionLastRound_[kNormalizationKind], 2);
}

TEST_F(NormalizeTest, NoRowsLeavesEmptyColumnsAlone) {
    // Without rows no column is active: nothing to normalize, the call is still counted.
    SetUpMip({}, {{TvoBndRa, 0, 3, 4}, {TvoBndRa, 0, 3, 8}}, {}, {kInt, kInt});
    EXPECT_EQ(Normalize(), 0);
    EXPECT_EQ(vars.GetObj()[0], 4.0);
    EXPECT_TRUE(presolve->stack_.empty());
    EXPECT_EQ(presolve->actionCount_[kNormalizationKind], 1);
}

// The row and column factors of the call and the values a row's integral multiplier is searched
// over are counted in the presolve's class: one long row over integer columns of entries 1 and 0.5
// keeps its factor and has every entry searched, and the factors stand beside those the scaling
// record keeps.
TEST_F(NormalizeTest, FactorsAndSearchedValuesAreCountedInThePresolveClass) {
    const int n = 200;
    std::vector<LpItem> colItems(static_cast<std::size_t>(n), LpItem{TvoBndRa, 0, 5, 0});
    std::vector<double> row(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) row[static_cast<std::size_t>(j)] = j % 2 == 0 ? 1.0 : 0.5;
    SetUpMip({{TvoBndUp, 0, 100, 0}}, colItems, {row}, std::vector<char>(static_cast<std::size_t>(n), kInt));
    const int64_t grown =
        memtest::PeakGrowth(tools.GetMem()->GetMemAlloc().GetStats(), MemStatPresolve, [&] { Normalize(); });
    EXPECT_GE(grown, static_cast<int64_t>(sizeof(double)) * (2 * (m + n) + n));
    EXPECT_EQ(Row(0)[1], 1.0) << "the searched multiplier 2 makes the row integral";
}

// Every allocation of a call failing in turn: the call raises code 2 and leaves nothing behind
// (the sanitizer build checks the leaks), until it has memory enough to finish.
TEST(NormalizeOutOfMemoryTest, EachFailingAllocationRaisesTwo) {
    bool finished = false;
    for (long long k = 1; k <= 200 && !finished; ++k) {
        SCOPED_TRACE(k);
        MipPresolveProblem t;
        t.SetUpMip({{TvoBndUp, 0, 7, 0}, {TvoBndFx, 3, 3, 0}},
                   {{TvoBndRa, 0, 5, 3}, {TvoBndRa, 0, 5, 6}, {TvoBndUp, 0, 2, 0}}, {{2, 4, 0}, {0.5, 0, 3}},
                   {kInt, kInt, kCont});
        FailCountedAllocation(k);
        const int code =
            RaisedCode([&] { t.presolve->PresolveDoNormalization(*t.work, t.presolve->stats_, false); });
        FailCountedAllocation(0);
        if (code == 0)
            finished = true;
        else
            EXPECT_EQ(code, TvoRetSpace);
    }
    EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace tvo
