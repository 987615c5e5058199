// Aggregation of equality tripletons holding an implied free column: which rows and which column
// qualify, the fold into the kept columns with its cancellations, and the postsolve of keys.
#include <gtest/gtest.h>

#include <vector>

#include "mip/logics.h"
#include "presolveaggregationfixture.h"

namespace tvo {
namespace {

const LpItem kFree{TvoBndFr, 0, 0, 0};
const LpItem kUnit{TvoBndRa, 0, 1, 0};
const LpItem kTen{TvoBndRa, 0, 10, 0};

std::vector<const PresolveRowTripletons*> Tripletons(const AggregationProblem& t) {
    return t.RecordsOf<PresolveRowTripletons>(ActRowTripletons);
}

// x2 = 3 - x0 - x1 moves row 1's activity by 3: its variable bound goes, row 2's (no x2) stays.
TEST(RowTripletonBlock, ShiftedRowsLoseTheirVariableBounds) {
    AggregationProblem t({{TvoBndFx, 3, 3, 0}, {TvoBndLo, 1, 0, 0}, {TvoBndUp, 0, 5, 0}},
                         {kTen, kTen, kFree, kTen}, {{1, 1, 1, 0}, {0, 0, 1, 1}, {1, 0, 0, 1}});
    t.presolve->SetLogics(new Logics(&t.tools, t.m, t.n));
    Logics& logics = *t.presolve->GetLogics();
    const int y = t.m + 3;
    logics.AddVariableBound(1, false, y, 1.0, 0.0);  // x2 + x3 >= x3
    logics.AddVariableBound(2, true, y, 1.0, 5.0);   // x0 + x3 <= x3 + 5
    ASSERT_EQ(t.TripletonBlock({0}), 1);
    ASSERT_EQ(Tripletons(t)[0]->elimCol, 2);
    EXPECT_DOUBLE_EQ(t.cons.GetLos()[1], -2.0);
    EXPECT_EQ(logics.GetVarBoundsLo().GetVariableBounds(1).GetNum(), 0);
    EXPECT_EQ(logics.GetVarBoundsUp().GetVariableBounds(2).GetNum(), 1);
}

TEST(RowTripletonBlock, WhichRowsAndColumnsQualify) {
    const char cont = TvoVarTypeCont, integer = TvoVarTypeInt;
    struct Case {
        const char* what;
        std::vector<double> row;  // over k1, k2, E (and a fourth column w)
        double b, rowObj;
        std::vector<char> types;
        bool reduced;
    } cases[] = {
        {"an implied free E is substituted", {1, 1, 1, 0}, 3, 0, {cont, cont, cont, cont}, true},
        {"an entry of 1e-5 does not count", {1, 1, 0, 1e-5}, 3, 0, {cont, cont, cont, cont}, false},
        {"an entry of exactly 1e-4 does not count", {1, 1, 0, 1e-4}, 3, 0, {cont, cont, cont, cont}, false},
        {"a row with a cost is never reduced", {1, 1, 1, 0}, 3, 1, {cont, cont, cont, cont}, false},
        {"a1 = 20000 next to E's largest coefficient 1 is too large",
         {20000, 1, 1, 0},
         3,
         0,
         {cont, cont, cont, cont},
         false},
        {"a1 = 2 is fine", {2, 1, 1, 0}, 3, 0, {cont, cont, cont, cont}, true},
        {"integer E next to integer columns", {1, 1, 1, 0}, 4, 0, {integer, integer, integer, cont}, true},
        {"integer E next to a continuous column", {1, 1, 1, 0}, 4, 0, {cont, integer, integer, cont}, false},
        {"integer E with b/a3 = 2.5", {2, 2, 2, 0}, 5, 0, {integer, integer, integer, cont}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AggregationProblem t({{TvoBndFx, c.b, c.b, c.rowObj}}, {kTen, kTen, kFree, kTen}, {c.row}, c.types);
        const int counter = t.TripletonBlock({0});
        EXPECT_EQ(counter, c.reduced ? 1 : 0);
        const auto r = Tripletons(t);
        ASSERT_EQ(r.size(), c.reduced ? 1u : 0u);
        if (c.reduced) {
            EXPECT_EQ(r[0]->elimCol, 2);
            EXPECT_EQ(t.cons.GetKeys()[0], TvoBndFr);
            EXPECT_EQ(t.vars.GetKeys()[2], TvoBndFx);
        }
        t.UndoStack();
        EXPECT_EQ(DenseOf(t.cols), Dense{c.row});
    }
}

TEST(RowTripletonBlock, AnEntryOfARemovedColumnDoesNotCount) {
    // k1 + k2 + e + w = 3 with w fixed and removed: three entries count.
    AggregationProblem t({{TvoBndFx, 3, 3, 0}}, {kTen, kTen, kFree, {TvoBndRa, 0, 1, 0}}, {{1, 1, 1, 1}});
    PresolveFixVariable* f = t.presolve->TakeAction<PresolveFixVariable>();
    f->Presolve(3, t.presolve->stats_, *t.work, true, true, TvoBndRa, 0, 1, true, false, false);
    t.presolve->PushAction(f);
    ASSERT_EQ(t.work->consCount_[0], 3);
    ASSERT_EQ(t.TripletonBlock({0}), 1);
    EXPECT_EQ(Tripletons(t).at(0)->elimCol, 2);
    t.UndoStack();
    EXPECT_EQ(DenseOf(t.cols), (Dense{{1, 1, 1, 1}}));
}

TEST(RowTripletonBlock, ACancelledEntryIsDeletedAndSaved) {
    // Row 0: k1 + k2 + e = 3 eliminates e with K1 = k2, K2 = k1. Row 1: k1 + 2 k2 + 2 e + w <= 10
    // becomes -k1 + w <= 4: k2's entry cancels.
    const Dense a{{1, 1, 1, 0}, {1, 2, 2, 1}};
    AggregationProblem t({{TvoBndFx, 3, 3, 0}, {TvoBndUp, 0, 10, 0}},
                         {{TvoBndRa, 0, 1, 1}, {TvoBndRa, 0, 1, 2}, {TvoBndFr, 0, 0, 3}, {TvoBndLo, 0, 0, 1}},
                         a);
    ASSERT_EQ(t.TripletonBlock({0}), 1);
    const PresolveRowTripletons& r = *Tripletons(t).at(0);
    EXPECT_EQ(r.keptCol1, 1);
    EXPECT_EQ(r.keptCol2, 0);
    EXPECT_EQ(r.elimCol, 2);
    EXPECT_EQ(t.Coef(1, 1), 0.0);
    EXPECT_EQ(t.CoefT(1, 1), 0.0);
    EXPECT_EQ(t.Coef(1, 0), -1.0);
    EXPECT_EQ(t.work->consCount_[1], 2);
    EXPECT_EQ(t.Saved(1, r.elimMatrixCol), 2.0);
    EXPECT_EQ(t.Saved(1, r.elimMatrixCol + 2), 1.0);
    EXPECT_EQ(t.cons.GetUps()[1], 4.0);
    EXPECT_EQ(t.vars.GetObj()[0], 1.0 - 3.0);
    EXPECT_EQ(t.vars.GetObj()[1], 2.0 - 3.0);
    EXPECT_EQ(*t.work->objConst_, 9.0);
    CheckPresolveWork(*t.work, t.presolve->stats_, false);
    t.UndoStack();
    EXPECT_EQ(DenseOf(t.cols), a);
    EXPECT_EQ(Transposed(DenseOf(t.rows)), a);
    EXPECT_EQ(t.cons.GetUps()[1], 10.0);
    EXPECT_EQ(t.vars.GetObj()[2], 3.0);
    EXPECT_EQ(t.presolve->objConst_, 0.0);
}

TEST(RowTripletonBlock, UpdatingTheActivitySumsIsRefused) {
    AggregationProblem t({{TvoBndFx, 3, 3, 0}}, {kTen, kTen, kFree}, {{1, 1, 1}});
    std::vector<int> rows{0};
    int counter = 0;
    EXPECT_EQ(RaisedCode([&] {
                  t.presolve->PresolveDoRowTripletonsBlock(1, rows.data(), counter, t.elim, *t.work, true);
              }),
              TvoRetPosBug);
    EXPECT_TRUE(t.presolve->stack_.empty());
    EXPECT_EQ(t.cons.GetKeys()[0], TvoBndFx);
}

TEST(RowTripletonPostsolve, StatusKeysOfTheRowAndE) {
    // k1 + k2 + e = 3 with k1, k2 in [0, 1] and e in [1, 3]: e is implied free.
    struct Case {
        const char* what;
        double cost1, cost2, costE;  // of K1 = k2, K2 = k1 and E
        char key1;                   // K1's key in the reduced solution
        char rowKey, eKey, k1Key;    // expected
    } cases[] = {
        {"K1 basic makes E basic", 0, 0, 0, TvoStaBa, TvoStaFx, TvoStaBa, TvoStaBa},
        {"all nonbasic, E at its bound", -1, -1, 0, TvoStaUp, TvoStaBa, TvoStaLo, TvoStaUp},
        {"the dual repair makes K1 basic", 1, -1, -1, TvoStaUp, TvoStaFx, TvoStaLo, TvoStaBa},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AggregationProblem t(
            {{TvoBndFx, 3, 3, 0}},
            {{TvoBndRa, 0, 1, c.cost2}, {TvoBndRa, 0, 1, c.cost1}, {TvoBndRa, 1, 3, c.costE}}, {{1, 1, 1}});
        ASSERT_EQ(t.TripletonBlock({0}), 1);
        const PresolveRowTripletons& r = *Tripletons(t).at(0);
        ASSERT_EQ(r.keptCol1, 1);
        ASSERT_EQ(r.elimCol, 2);
        for (int j = 0; j < 2; ++j) t.sol.ModifyXx()[j] = 1;
        t.sol.ModifyKx()[0] = TvoStaUp;
        t.sol.ModifyKx()[1] = c.key1;
        t.UndoStack();
        EXPECT_EQ(t.sol.GetXx()[2], 1.0);
        EXPECT_EQ(t.sol.GetKs()[0], c.rowKey);
        EXPECT_EQ(t.sol.GetKx()[2], c.eKey);
        EXPECT_EQ(t.sol.GetKx()[1], c.k1Key);
        // Prices stay consistent: rc = c - a·dual for the three columns.
        const double y = t.sol.GetDualCons()[0];
        EXPECT_NEAR(t.sol.GetRc()[0], c.cost2 - y, 1e-12);
        EXPECT_NEAR(t.sol.GetRc()[1], c.cost1 - y, 1e-12);
        EXPECT_NEAR(t.sol.GetRc()[2], c.costE - y, 1e-12);
    }
}

}  // namespace
}  // namespace tvo
