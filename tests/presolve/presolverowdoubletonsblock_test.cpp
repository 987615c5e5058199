// Aggregation of equality doubletons: A's bounds moved onto B, A's column and cost folded into B's,
// the postsolve of values, duals and status keys, and the block that scores, orders and chains
// the rows.
#include <gtest/gtest.h>

#include <vector>

#include "mip/logics.h"
#include "presolveaggregationfixture.h"

namespace tvo {
namespace {

const LpItem kEq10{TvoBndFx, 10, 10, 0};

TEST(RowDoubletonAggregation, CrossingImpliedBoundsEndInfeasibleAndRestoreTheKeptColumnAlone) {
    AggregationProblem t({kEq10}, {{TvoBndRa, 0, 2, 1}, {TvoBndRa, 0, 5, 1}}, {{1, 1}});
    PresolveRowDoubletons& d = t.Aggregate(0, 0, 1);
    EXPECT_EQ(t.presolve->status_, TvoSolStatPrimInf);
    EXPECT_FALSE(d.freeRowPushed);
    EXPECT_EQ(t.StackTypes(), std::vector<int>{ActRowDoubletons});
    EXPECT_EQ(t.vars.GetLos()[1], 8.0);  // the candidate that crossed
    t.UndoStack();
    EXPECT_EQ(t.vars.GetKeys()[1], TvoBndRa);
    EXPECT_EQ(t.vars.GetLos()[1], 0.0);
    EXPECT_EQ(t.vars.GetUps()[1], 5.0);
    EXPECT_EQ(t.cons.GetKeys()[0], TvoBndFx);
    EXPECT_EQ(t.vars.GetUps()[0], 2.0);
}

// x0 = 3 - x1 moves row 1's activity by 3; a variable bound on it (one probing found before a
// restart) would cut off the shifted problem's points. Row 2 holds no x0 and keeps its bound.
TEST(RowDoubletonAggregation, ShiftedRowsLoseTheirVariableBounds) {
    const LpItem ten{TvoBndRa, 0, 10, 0};
    AggregationProblem t({{TvoBndFx, 3, 3, 0}, {TvoBndLo, 1, 0, 0}, {TvoBndUp, 0, 5, 0}},
                         {ten, ten, ten, ten}, {{1, 1, 0, 0}, {1, 0, 1, 0}, {0, 0, 1, 1}});
    t.presolve->SetLogics(new Logics(&t.tools, t.m, t.n));
    Logics& logics = *t.presolve->GetLogics();
    const int y = t.m + 3;
    logics.AddVariableBound(1, false, y, 1.0, 0.0);  // x0 + x2 >= x3
    logics.AddVariableBound(2, true, y, 1.0, 5.0);   // x2 + x3 <= x3 + 5
    t.Aggregate(0, 0, 1);
    ASSERT_TRUE(t.presolve->IsUndecided());
    EXPECT_DOUBLE_EQ(t.cons.GetLos()[1], -2.0);
    EXPECT_EQ(logics.GetVarBoundsLo().GetVariableBounds(1).GetNum(), 0);
    EXPECT_EQ(logics.GetVarBoundsUp().GetVariableBounds(2).GetNum(), 1);
}

// x + 1e6 y = 1e6 + 5 with x in [0, 4] leaves the integer y in [1.000001, 1.000005]: no integer.
// A rounding slack of 100 tolInt would fix y at 1, and x = 5 would pass its bound by 1.
TEST(RowDoubletonAggregation, BigMEntryKeepsTheIntegerRoundingWithinThePrimalTolerance) {
    AggregationProblem t({{TvoBndFx, 1e6 + 5, 1e6 + 5, 0}}, {{TvoBndRa, 0, 4, 0}, {TvoBndRa, 0, 5, 0}},
                         {{1, 1e6}}, {TvoVarTypeCont, TvoVarTypeInt});
    t.work->tolInt_ = 1e-6;
    t.Aggregate(0, 0, 1);
    EXPECT_FALSE(t.presolve->IsUndecided());
    EXPECT_EQ(t.vars.GetLos()[1], 2.0);
    EXPECT_EQ(t.vars.GetUps()[1], 1.0);
}

TEST(RowDoubletonAggregation, BoundsMoveOntoTheKeptColumn) {
    struct Case {
        const char* what;
        LpItem elim, kept;
        char keptType;
        char key;
        double lo, up;
    } cases[] = {
        // x + y = 10 with x in [7.00000001, 8.9999999]: y in [1.0000001, 2.99999999], rounded.
        {"integer kept column rounds with 100 tolInt",
         {TvoBndRa, 7.00000001, 8.9999999, 0},
         {TvoBndRa, 0, 5, 0},
         TvoVarTypeInt,
         TvoBndRa,
         1,
         3},
        {"free eliminated column transfers nothing",
         {TvoBndFr, 0, 0, 0},
         {TvoBndLo, 0, 0, 0},
         TvoVarTypeCont,
         TvoBndLo,
         0,
         0},
        {"one-sided A gives B its other side",
         {TvoBndLo, 4, 0, 0},
         {TvoBndFr, 0, 0, 0},
         TvoVarTypeCont,
         TvoBndUp,
         0,
         6},
        {"a weaker candidate is not taken",
         {TvoBndRa, 0, 20, 0},
         {TvoBndRa, 1, 2, 0},
         TvoVarTypeCont,
         TvoBndRa,
         1,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AggregationProblem t({kEq10, {TvoBndUp, 0, 100, 0}}, {c.elim, c.kept, {TvoBndLo, 0, 0, 1}},
                             {{1, 1, 0}, {1, 1, 1}}, {TvoVarTypeCont, c.keptType, TvoVarTypeCont});
        t.work->tolInt_ = 1e-6;
        t.Aggregate(0, 0, 1);
        ASSERT_TRUE(t.presolve->IsUndecided());
        t.Check();
        EXPECT_EQ(t.vars.GetKeys()[1], c.key);
        if (HasLoBound(c.key)) {
            EXPECT_NEAR(t.vars.GetLos()[1], c.lo, 1e-12);
        }
        if (HasUpBound(c.key)) {
            EXPECT_NEAR(t.vars.GetUps()[1], c.up, 1e-12);
        }
        t.UndoStack();
        EXPECT_EQ(t.vars.GetKeys()[1], c.kept.key);
        EXPECT_EQ(t.vars.GetKeys()[0], c.elim.key);
    }
}

TEST(RowDoubletonAggregation, AClosedRangeFixesTheKeptColumnAndPostsolveUndoesThatFirst) {
    // x in [2, 2 + 1e-8]: y in [8 - 1e-8, 8], narrower than the bound tolerance.
    AggregationProblem t({kEq10, {TvoBndUp, 0, 100, 0}},
                         {{TvoBndRa, 2, 2 + 1e-8, 1}, {TvoBndRa, 0, 20, 3}, {TvoBndLo, 0, 0, 1}},
                         {{1, 1, 0}, {0, 1, 1}});
    PresolveRowDoubletons& d = t.Aggregate(0, 0, 1);
    EXPECT_TRUE(d.fixActionPushed);
    EXPECT_EQ(t.StackTypes(), (std::vector<int>{ActFreeRow, ActFixVariable, ActRowDoubletons}));
    EXPECT_EQ(t.vars.GetKeys()[1], TvoBndFx);
    t.Check();
    t.UndoStack();
    EXPECT_EQ(t.vars.GetKeys()[1], TvoBndRa);
    EXPECT_EQ(t.vars.GetUps()[1], 20.0);
    EXPECT_EQ(t.vars.GetObj()[1], 3.0);
    EXPECT_NEAR(t.cons.GetUps()[1], 100.0, 1e-12);
    EXPECT_EQ(t.Coef(1, 1), 1.0);
}

TEST(RowDoubletonAggregation, AMipFixesAClosedKeptRangeOnlyWhereTheObjectiveCannotMove) {
    // x + y = 10 with x in [2, 2 + 1e-8]: y in [8 - 1e-8, 8] with the folded cost c(y) - c(x).
    // Neither end need be y's feasible value, and a fixing moves the objective by up to the width
    // times that cost: a MIP's bound would rest on it, so a MIP fixes y only at a zero folded cost.
    struct Case {
        bool mip;
        double keptCost;
        bool fixed;
    };
    const Case cases[] = {{false, 3, true}, {true, 3, false}, {true, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mip " << c.mip << " kept cost " << c.keptCost);
        AggregationProblem t({kEq10, {TvoBndUp, 0, 100, 0}},
                             {{TvoBndRa, 2, 2 + 1e-8, 1}, {TvoBndRa, 0, 20, c.keptCost}, {TvoBndLo, 0, 0, 1}},
                             {{1, 1, 0}, {0, 1, 1}}, {}, c.mip);
        PresolveRowDoubletons& d = t.Aggregate(0, 0, 1);
        ASSERT_TRUE(t.presolve->IsUndecided());
        EXPECT_EQ(c.fixed, d.fixActionPushed);
        EXPECT_EQ(t.vars.GetKeys()[1], c.fixed ? TvoBndFx : TvoBndRa);
        t.Check();
        t.UndoStack();
        EXPECT_EQ(t.vars.GetKeys()[1], TvoBndRa);
        EXPECT_EQ(t.vars.GetUps()[1], 20.0);
        EXPECT_EQ(t.vars.GetObj()[1], c.keptCost);
    }
}

TEST(RowDoubletonAggregation, ANarrowRangeTimesALargeFoldedEntryKeepsTheKeptColumnRanged) {
    // x + 10y = 10 with x in [2, 2 + 5e-6]: y in [0.8 - 5e-7, 0.8] is narrower than the bound
    // tolerance, but y's folded entry 2 - 4 * 10 = -38 in row 1 turns that width into 1.9e-5 of
    // the row's activity: a fixing at either end could cut off the points of the range.
    AggregationProblem t({kEq10, {TvoBndLo, 1, 0, 0}},
                         {{TvoBndRa, 2, 2 + 5e-6, 0}, {TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 1, 0}},
                         {{1, 10, 0}, {4, 2, 1}});
    PresolveRowDoubletons& d = t.Aggregate(0, 0, 1);
    ASSERT_TRUE(t.presolve->IsUndecided());
    EXPECT_FALSE(d.fixActionPushed);
    EXPECT_EQ(t.StackTypes(), (std::vector<int>{ActFreeRow, ActRowDoubletons}));
    EXPECT_EQ(t.vars.GetKeys()[1], TvoBndRa);
    EXPECT_NEAR(t.vars.GetLos()[1], 0.8 - 5e-7, 1e-12);
    EXPECT_NEAR(t.vars.GetUps()[1], 0.8, 1e-12);
    EXPECT_NEAR(t.Coef(1, 1), -38.0, 1e-12);
    t.Check();
    t.UndoStack();
    EXPECT_EQ(t.vars.GetLos()[1], 0.0);
    EXPECT_EQ(t.vars.GetUps()[1], 1.0);
    EXPECT_EQ(t.Coef(1, 1), 2.0);
}

TEST(RowDoubletonAggregation, FoldsTheColumnAndTheCostAndRestoresThemExactly) {
    // Row 0: x + y = 10 (x eliminated). Row 1: x + y + z <= 20 loses both x and y. Row 2:
    // 2x + z >= 1 gains y. Row 3: x <= 50 was removed before, as a row singleton.
    AggregationProblem t({kEq10, {TvoBndUp, 0, 20, 0}, {TvoBndLo, 1, 0, 0}, {TvoBndUp, 0, 50, 0}},
                         {{TvoBndRa, 0, 100, 3}, {TvoBndRa, 0, 100, 1}, {TvoBndLo, 0, 0, 1}},
                         {{1, 1, 0}, {1, 1, 1}, {2, 0, 1}, {1, 0, 0}});
    PresolveRowSingleton* s = t.presolve->TakeAction<PresolveRowSingleton>();
    s->Presolve(3, t.presolve->stats_, *t.work, true);
    t.presolve->PushAction(s);
    const int rowCount1 = t.work->consCount_[1], rowCount2 = t.work->consCount_[2];
    PresolveRowDoubletons& d = t.Aggregate(0, 0, 1);
    ASSERT_TRUE(t.presolve->IsUndecided());
    t.Check();
    EXPECT_EQ(t.Coef(1, 1), 0.0);
    EXPECT_EQ(t.CoefT(1, 1), 0.0);
    EXPECT_EQ(t.work->consCount_[1], rowCount1 - 2);
    EXPECT_EQ(t.Saved(1, d.elimMatrixCol), 1.0);
    EXPECT_EQ(t.Coef(2, 1), -2.0);
    EXPECT_EQ(t.CoefT(2, 1), -2.0);
    EXPECT_EQ(t.work->consCount_[2], rowCount2);
    EXPECT_EQ(t.Saved(2, d.elimMatrixCol + 1), 1.0);
    EXPECT_EQ(t.cons.GetUps()[1], 10.0);
    EXPECT_EQ(t.cons.GetLos()[2], -19.0);
    EXPECT_EQ(t.vars.GetObj()[1], 1.0 - 3.0);
    EXPECT_EQ(*t.work->objConst_, 30.0);
    EXPECT_EQ(t.vars.GetObj()[0], 0.0);
    EXPECT_EQ(t.work->varsCount_[0], 0);
    EXPECT_EQ(t.work->varsCount_[1], 1);

    t.UndoStack();
    EXPECT_EQ(DenseOf(t.cols), (Dense{{1, 1, 0}, {1, 1, 1}, {2, 0, 1}, {1, 0, 0}}));
    EXPECT_EQ(Transposed(DenseOf(t.rows)), (Dense{{1, 1, 0}, {1, 1, 1}, {2, 0, 1}, {1, 0, 0}}));
    EXPECT_EQ(t.cons.GetUps()[1], 20.0);
    EXPECT_EQ(t.cons.GetLos()[2], 1.0);
    EXPECT_EQ(t.cons.GetKeys()[3], TvoBndUp);
    EXPECT_EQ(t.cons.GetUps()[3], 50.0);
    EXPECT_EQ(t.vars.GetObj()[0], 3.0);
    EXPECT_EQ(t.vars.GetObj()[1], 1.0);
    EXPECT_EQ(t.presolve->objConst_, 0.0);
    EXPECT_EQ(t.vars.GetUps()[0], 100.0);
}

TEST(RowDoubletonAggregation, ParallelColumnsCancelAndPostsolveKeepsOneBasicItemForTheRow) {
    // x + 2y = 4, x + 2y <= 6 and -x - 2y <= 10: y's column is twice x's.
    for (const char keptStatus : {TvoStaBa, TvoStaSb}) {
        SCOPED_TRACE(static_cast<int>(keptStatus));
        AggregationProblem t({{TvoBndFx, 4, 4, 0}, {TvoBndUp, 0, 6, 0}, {TvoBndUp, 0, 10, 0}},
                             {{TvoBndRa, 0, 4, 1}, {TvoBndRa, 0, 3, 1}}, {{1, 2}, {1, 2}, {-1, -2}});
        PresolveRowDoubletons& d = t.Aggregate(0, 0, 1);
        ASSERT_TRUE(t.presolve->IsUndecided());
        EXPECT_EQ(d.parallelRatio, 2.0);
        EXPECT_EQ(t.work->varsCount_[1], 0);
        EXPECT_EQ(t.Coef(1, 1), 0.0);
        EXPECT_EQ(t.Coef(2, 1), 0.0);
        t.Check();
        // The reduced problem leaves y, whose column is empty, inside its range.
        t.sol.ModifyXx()[1] = 1.5;
        t.sol.ModifyKx()[1] = keptStatus;
        t.sol.ModifyRc()[1] = 0;
        t.UndoStack();
        const double x = t.sol.GetXx()[0], y = t.sol.GetXx()[1];
        EXPECT_NEAR(x + 2 * y, 4.0, 1e-12);
        EXPECT_GE(x, 0.0);
        EXPECT_LE(x, 4.0);
        // Removing the row and x took exactly one basic item with them.
        const int basic =
            (t.sol.GetKs()[0] == TvoStaBa) + (t.sol.GetKx()[0] == TvoStaBa) + (t.sol.GetKx()[1] == TvoStaBa);
        EXPECT_EQ(basic, keptStatus == TvoStaBa ? 2 : 1);
        if (keptStatus == TvoStaBa) {
            // The pair moved onto a bound of one of the two; the row is basic.
            EXPECT_EQ(t.sol.GetKs()[0], TvoStaBa);
            const bool xAtBound =
                (t.sol.GetKx()[0] == TvoStaLo && x == 0) || (t.sol.GetKx()[0] == TvoStaUp && x == 4);
            const bool yAtBound =
                (t.sol.GetKx()[1] == TvoStaLo && y == 0) || (t.sol.GetKx()[1] == TvoStaUp && y == 3);
            EXPECT_NE(xAtBound, yAtBound);
        }
    }
}

TEST(RowDoubletonAggregation, AKeptColumnAtAnImpliedBoundTurnsBasic) {
    // x + y = 10, x in [0, 8], cost 1; y in [0, 20], cost 4: y >= 2 comes from x <= 8.
    AggregationProblem t({kEq10}, {{TvoBndRa, 0, 8, 1}, {TvoBndRa, 0, 20, 4}}, {{1, 1}});
    t.Aggregate(0, 0, 1);
    ASSERT_EQ(t.vars.GetLos()[1], 2.0);
    t.sol.ModifyXx()[1] = 2;
    t.sol.ModifyKx()[1] = TvoStaLo;
    t.sol.ModifyRc()[1] = 3;
    t.UndoStack();
    EXPECT_EQ(t.sol.GetXx()[0], 8.0);
    EXPECT_EQ(t.sol.GetKx()[1], TvoStaBa);
    EXPECT_EQ(t.sol.GetKx()[0], TvoStaUp);
    EXPECT_EQ(t.sol.GetKs()[0], TvoStaFx);
    EXPECT_EQ(t.sol.GetRc()[1], 0.0);
    EXPECT_EQ(t.sol.GetDualCons()[0], 4.0);
    EXPECT_EQ(t.sol.GetRc()[0], 1.0 - 4.0);
}

TEST(RowDoubletonAggregation, BrokenPreconditionsRaise33BeforeAnyChange) {
    AggregationProblem t({{TvoBndUp, 0, 10, 0}, kEq10}, {{TvoBndRa, 0, 8, 1}, {TvoBndRa, 0, 20, 4}},
                         {{1, 1}, {1, 1}});
    auto run = [&](int row, int a, int b) {
        return RaisedCode([&] {
            PresolveRowDoubletons* d = t.presolve->TakeAction<PresolveRowDoubletons>();
            long long c = 0, u = 0;
            double v = 0;
            try {
                d->Presolve(row, a, 1, b, 1, t.presolve->stats_, *t.work, c, u, v, &t.elim, true, false);
            } catch (...) {
                t.presolve->FreeStackItem(d);
                throw;
            }
            t.presolve->FreeStackItem(d);
        });
    };
    EXPECT_EQ(run(0, 0, 1), TvoRetPosBug);  // not an equality
    EXPECT_EQ(run(1, 0, 0), TvoRetPosBug);  // one column twice
    EXPECT_TRUE(t.presolve->stack_.empty());
    EXPECT_EQ(t.vars.GetUps()[1], 20.0);
}

TEST(RowDoubletonBlock, CandidateAndEliminationChoice) {
    struct Case {
        const char* what;
        double q1, q0, c;
        char type1, type0;
        double other0;  // a second coefficient of column 1 in row 1
        int elim;       // -1: no reduction
    } cases[] = {
        {"coefficients 1e8 apart make no candidate", 1, 1e8, 5, TvoVarTypeCont, TvoVarTypeCont, 0, -1},
        {"m0 above 1e4 rejects though m1 is small", 1, 1, 5, TvoVarTypeCont, TvoVarTypeCont, 2e4, -1},
        {"the column creating smaller coefficients goes", 1, 1, 5, TvoVarTypeCont, TvoVarTypeCont, 50, 0},
        {"an integer column is kept before a continuous one", 1, 1, 5, TvoVarTypeInt, TvoVarTypeCont, 0, 1},
        {"a semi-continuous column counts as continuous", 1, 1, 5, TvoVarTypeInt, TvoVarTypeSemiCont, 0, 1},
        {"integer 2x + 4y = 8 eliminates x", 2, 4, 8, TvoVarTypeInt, TvoVarTypeInt, 0, 0},
        {"integer 4x + 2y = 8 eliminates y", 4, 2, 8, TvoVarTypeInt, TvoVarTypeInt, 0, 1},
        {"integer 2x + 3y = 6 is rejected", 2, 3, 6, TvoVarTypeInt, TvoVarTypeInt, 0, -1},
        {"integer 2x + 4y = 9 is rejected", 2, 4, 9, TvoVarTypeInt, TvoVarTypeInt, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AggregationProblem t({{TvoBndFx, c.c, c.c, 0}, {TvoBndUp, 0, 1e6, 0}},
                             {{TvoBndRa, -100, 100, 1}, {TvoBndRa, -100, 100, 1}, {TvoBndLo, 0, 0, 1}},
                             {{c.q1, c.q0, 0}, {0, c.other0, 1}}, {c.type1, c.type0, TvoVarTypeCont});
        const int counter = t.Block({0});
        t.Check();
        ASSERT_EQ(counter, c.elim < 0 ? 0 : 1);
        if (c.elim >= 0) {
            EXPECT_EQ(t.Records().at(0)->elimCol, c.elim);
        }
    }
}

TEST(RowDoubletonBlock, RowsThatWereNeverCandidatesAreNotReachedThroughAChain) {
    // Row 0: x + y = 2 keeps y. Row 1: y + 1e9 z = 3 is no candidate; in a chain through y it would
    // lose z, but as a row of the second pass, with z's two stored entries, it loses y.
    AggregationProblem t(
        {{TvoBndFx, 2, 2, 0}, {TvoBndFx, 3, 3, 0}, {TvoBndUp, 0, 100, 0}},
        {{TvoBndRa, 0, 10, 0}, {TvoBndRa, -1e12, 1e12, 0}, {TvoBndRa, -1e3, 1e3, 0}, {TvoBndLo, 0, 0, 1}},
        {{1, 1, 0, 0}, {0, 1, 1e9, 0}, {0, 0, 1, 1}});
    EXPECT_EQ(t.Block({0, 1}), 2);
    const auto r = t.Records();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0]->row, 0);
    EXPECT_EQ(r[0]->elimCol, 0);
    EXPECT_EQ(r[1]->row, 1);
    EXPECT_EQ(r[1]->elimCol, 1);
}

TEST(RowDoubletonBlock, AnInfeasibleRowInAChainEndsTheCallWithOneRecord) {
    // Row 0: x + y = 10 with x in [0, 2], y in [0, 5]; rows 1..11: y + z_k = 1 chain through y.
    const int m = 12, n = 13;
    std::vector<LpItem> rowItems{kEq10}, colItems{{TvoBndRa, 0, 2, 0}, {TvoBndRa, 0, 5, 0}};
    Dense a(m, std::vector<double>(n, 0.0));
    a[0][0] = a[0][1] = 1;
    for (int k = 1; k < m; ++k) {
        rowItems.push_back({TvoBndFx, 1, 1, 0});
        colItems.push_back({TvoBndRa, 0, 10, 1});
        a[static_cast<std::size_t>(k)][1] = 1;
        a[static_cast<std::size_t>(k)][static_cast<std::size_t>(k + 1)] = 1;
    }
    AggregationProblem t(rowItems, colItems, a);
    std::vector<int> all(m);
    for (int i = 0; i < m; ++i) all[static_cast<std::size_t>(i)] = i;
    t.Block(all);
    EXPECT_EQ(t.presolve->status_, TvoSolStatPrimInf);
    int forRow0 = 0;
    for (const PresolveRowDoubletons* d : t.Records()) forRow0 += d->row == 0;
    EXPECT_EQ(forRow0, 1);
    t.UndoStack();
    EXPECT_EQ(DenseOf(t.cols), a);
    EXPECT_EQ(t.vars.GetUps()[1], 5.0);
}

}  // namespace
}  // namespace tvo
