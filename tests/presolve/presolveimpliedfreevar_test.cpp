// Implied free columns and implied column bounds: the doubleton search and pairing, the column
// doubleton combination and its postsolve, dropping implied bounds and their postsolve.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "memmanager/memalloc.h"
#include "presolve/presolveimpliedfree.h"
#include "presolvefixture.h"
#include "support/countedpeak.h"

namespace tvo {
namespace {

class FreeVarBench : public PresolveProblem {
public:
    void Load(const std::vector<LpItem>& r, const std::vector<LpItem>& c, const Dense& a, bool mip = false) {
        Build(r, c, a);
        InternPresolve& p = Make();
        p.isMip_ = mip;
        PublishAsGiven(p);
        p.SaveOrigData();
        work = MakeWorkWithSums();
    }
    int Doubletons() {
        int count = 0;
        presolve->ImpliedFreeDoubletonVars(0, count, work->actMin_, work->actMax_, work->actMinInf_,
                                           work->actMaxInf_, *work, presolve->stats_, true);
        return count;
    }
    int PrimalFree() {
        int numFree = -1, other = -1;
        presolve->ImpliedFreeSingletons(numFree, other, work->actMin_, work->actMax_, work->actMinInf_,
                                        work->actMaxInf_, *work, presolve->stats_, true);
        return numFree;
    }
    const PresolveColumnDoubletons* DoubletonRecord() const {
        for (const PresolveAction* a : presolve->stack_)
            if (a->type == ActColumnDoubletons) return static_cast<const PresolveColumnDoubletons*>(a);
        return nullptr;
    }
    std::unique_ptr<PresolveWorkWrapper> work;
};

void RunAndPushImpliedBnd(InternPresolve& p, PresolveWorkWrapper& w, int index, bool lower) {
    PresolveImpliedBndVar* a = p.TakeAction<PresolveImpliedBndVar>();
    a->Presolve(index, lower, p.stats_, w, true);
    p.PushAction(a);
}

class ImpliedFreeVarTest : public ::testing::Test, public FreeVarBench {};

LpItem EqRow(double b) {
    return {TvoBndFx, b, b, 0.0};
}
const LpItem kFree{TvoBndFr, 0.0, 0.0, 0.0};

TEST_F(ImpliedFreeVarTest, DoubletonCandidatesByKeyImpliedSignAndEntrySize) {
    // Rows 0-1 and 2-3 and 4-5 are equality pairs; the columns:
    //   0: free in rows 0, 1 (a candidate, no record of its own);
    //   1: Lo -5 in rows 2, 3 beside y in [-2, 3]: implied -2 >= -5 but negative: not a candidate;
    //   2: Lo 0 in rows 4 and 5, its second entry 1e-4: not a candidate; 3: Fx; 4: y in [-2, 3].
    Load({EqRow(1.0), EqRow(1.0), EqRow(1.0), EqRow(1.0), EqRow(1.0), EqRow(1.0)},
         {kFree,
          {TvoBndLo, -5.0, 0.0, 0.0},
          {TvoBndLo, 0.0, 0.0, 0.0},
          {TvoBndFx, 1.0, 1.0, 0.0},
          {TvoBndRa, -2.0, 3.0, 0.0}},
         {{1, 0, 0, 0, 0},
          {1, 0, 0, 0, 0},
          {0, 1, 0, 0, 1},
          {0, 1, 0, 0, 1},
          {0, 0, 1, 0, 0},
          {0, 0, 1e-4, 1, 0}},
         true);
    EXPECT_EQ(1, Doubletons());
    EXPECT_EQ((std::vector<int>{ActColumnDoubletons}), StackTypes());
    const PresolveColumnDoubletons* d = DoubletonRecord();
    ASSERT_NE(nullptr, d);
    ASSERT_EQ(1, d->numPivots);
    EXPECT_EQ(0, d->cols[0]);
    EXPECT_EQ(TvoBndLo, vars.GetKeys()[1]);
    EXPECT_EQ(TvoBndLo, vars.GetKeys()[2]);
    EXPECT_EQ(1, presolve->actionCount_[61]);
}

TEST_F(ImpliedFreeVarTest, MipRecordsAnEmptyActionWithoutPairsAnLpNothing) {
    for (bool mip : {true, false}) {
        SCOPED_TRACE(mip);
        FreeVarBench b;
        b.Load({EqRow(1.0)}, {{TvoBndRa, 0.0, 1.0, 0.0}}, {{1}}, mip);
        EXPECT_EQ(0, b.Doubletons());
        EXPECT_EQ(mip ? std::vector<int>{ActColumnDoubletons} : std::vector<int>{}, b.StackTypes());
        EXPECT_EQ(1, b.presolve->actionCount_[61]);
        b.work.reset();
        b.UndoStack();
        EXPECT_EQ((Dense{{1}}), DenseOf(b.cols));
    }
}

TEST_F(ImpliedFreeVarTest, TwoCandidatesSharingBothRowsFormOnePair) {
    // x and y, both Lo 0, in x + y = 2 and x - y = 0 with nothing else: each has implied bounds
    // from the other's; both are freed, only one is paired.
    Load({EqRow(2.0), EqRow(0.0)}, {{TvoBndLo, 0.0, 0.0, 1.0}, {TvoBndRa, 0.0, 5.0, 1.0}}, {{1, 1}, {1, -1}});
    EXPECT_EQ(1, Doubletons());
    EXPECT_EQ(TvoBndFr, vars.GetKeys()[0]);
    const PresolveColumnDoubletons* d = DoubletonRecord();
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(1, d->numPivots);
    // The paired column left its target row; the other column counts in both rows still.
    const int c = d->cols[0], e = d->targetRows[0];
    EXPECT_EQ(0.0, cols.GetCoef(e, c));
    EXPECT_EQ(1, work->varsCount_[c]);
    EXPECT_EQ(2, work->varsCount_[1 - c]);
    CheckPresolveWork(*work, presolve->stats_, true);
}

TEST_F(ImpliedFreeVarTest, LpHandsOverOnlyMoreThanATenthOfAPercentOfTheColumns) {
    for (int pairs : {10, 11}) {
        SCOPED_TRACE(pairs);
        const int n = 10000;
        std::vector<LpItem> rows(static_cast<std::size_t>(2 * pairs), EqRow(1.0));
        std::vector<LpItem> colItems(n, {TvoBndRa, 0.0, 1.0, 0.0});
        Dense a(rows.size(), std::vector<double>(n, 0.0));
        for (int j = 0; j < pairs; ++j) {
            colItems[static_cast<std::size_t>(j)] = kFree;
            a[static_cast<std::size_t>(2 * j)][static_cast<std::size_t>(j)] = 1.0;
            a[static_cast<std::size_t>(2 * j + 1)][static_cast<std::size_t>(j)] = 2.0;
        }
        FreeVarBench b;
        b.Load(rows, colItems, a);
        EXPECT_EQ(pairs == 11 ? 11 : 0, b.Doubletons());
        EXPECT_EQ(pairs == 11, b.DoubletonRecord() != nullptr);
    }
}

TEST_F(ImpliedFreeVarTest, ColumnDoubletonsSkipSmallPivotsAndCancelEntries) {
    // Row 0 (pivot): c + y + z = 1; row 1 (target): 2c - 2y + w = 4 → + (-2) row 0: -4y - 2z + w = 2.
    // Row 2 (pivot) with c2 of 1e-9 in it is skipped.
    Load({EqRow(1.0), EqRow(4.0), EqRow(1.0), EqRow(1.0)},
         {kFree, {TvoBndRa, 0.0, 1.0, 0.0}, {TvoBndRa, 0.0, 1.0, 0.0}, {TvoBndRa, 0.0, 5.0, 0.0}, kFree},
         {{1, 1, 1, 0, 0}, {2, -2, 0, 1, 0}, {0, 0, 0, 1, 1e-9}, {0, 0, 1, 0, 1}});
    PresolveColumnDoubletons* d = presolve->TakeAction<PresolveColumnDoubletons>();
    const int piv[] = {0, 3}, cs[] = {0, 4};
    d->Presolve(2, piv, 2, cs, presolve->stats_, *work, true);
    presolve->PushAction(d);
    CheckPresolveWork(*work, presolve->stats_, true);
    EXPECT_DOUBLE_EQ(-2.0, d->factors[0]);
    EXPECT_EQ(1, d->targetRows[0]);
    EXPECT_DOUBLE_EQ(-4.0, cols.GetCoef(1, 1));
    EXPECT_DOUBLE_EQ(-2.0, cols.GetCoef(1, 2));
    EXPECT_EQ(0.0, cols.GetCoef(1, 0));
    EXPECT_DOUBLE_EQ(2.0, cons.GetLos()[1]);
    EXPECT_EQ(0.0, d->factors[1]);
    EXPECT_EQ(2, d->targetRows[1]);
    EXPECT_DOUBLE_EQ(1e-9, cols.GetCoef(2, 4));
    EXPECT_DOUBLE_EQ(1.0, cons.GetLos()[2]);

    // Postsolve: rows and right-hand sides back; the pivot row's dual takes factor × target's dual.
    sol.ModifyDualCons()[0] = 0.5;
    sol.ModifyDualCons()[1] = 0.25;
    sol.ModifyXs()[1] = 2.0;
    work.reset();
    UndoStack();
    EXPECT_EQ((Dense{{1, 1, 1, 0, 0}, {2, -2, 0, 1, 0}, {0, 0, 0, 1, 1e-9}, {0, 0, 1, 0, 1}}), DenseOf(cols));
    EXPECT_DOUBLE_EQ(4.0, cons.GetLos()[1]);
    EXPECT_DOUBLE_EQ(4.0, cons.GetUps()[1]);
    EXPECT_DOUBLE_EQ(4.0, sol.GetXs()[1]);
    EXPECT_DOUBLE_EQ(0.5 - 2.0 * 0.25, sol.GetDualCons()[0]);
}

TEST_F(ImpliedFreeVarTest, TargetRowThatBecomesAPivotRowIsCombinedUpdated) {
    // Pair (row 0, c0) turns row 1 into c1 - 2 x2 + x3 = 1; pair (row 1, c1) then subtracts that
    // updated row from row 2 (c1 - x2 + x3 = 0), leaving x2 = -1 with x3 cancelled.
    const Dense a = {{1, 0, 1, 0}, {2, 1, 0, 1}, {0, 1, -1, 1}};
    const std::vector<double> c = {0, 0, 1, 2};
    Load({EqRow(1.0), EqRow(3.0), EqRow(0.0)},
         {kFree, kFree, {TvoBndRa, -5.0, 5.0, c[2]}, {TvoBndRa, -5.0, 5.0, c[3]}}, a);
    PresolveColumnDoubletons* d = presolve->TakeAction<PresolveColumnDoubletons>();
    const int piv[] = {0, 1}, cs[] = {0, 1};
    d->Presolve(2, piv, 2, cs, presolve->stats_, *work, true);
    presolve->PushAction(d);
    CheckPresolveWork(*work, presolve->stats_, true);
    EXPECT_DOUBLE_EQ(-2.0, d->factors[0]);
    EXPECT_DOUBLE_EQ(-1.0, d->factors[1]);
    EXPECT_EQ((Dense{{1, 0, 1, 0}, {0, 1, -2, 1}, {0, 0, 1, 0}}), DenseOf(cols));
    EXPECT_DOUBLE_EQ(-1.0, cons.GetLos()[2]);

    // Duals of the reduced problem and reduced costs priced by them; postsolve must give duals that
    // price the original rows to the same reduced costs.
    const Dense reduced = DenseOf(cols);
    const double y[] = {0.5, 0.25, -0.75};
    for (int i = 0; i < 3; ++i) sol.ModifyDualCons()[i] = y[i];
    for (int j = 0; j < 4; ++j) {
        double rc = c[static_cast<std::size_t>(j)];
        for (int i = 0; i < 3; ++i)
            rc -= reduced[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] * y[i];
        sol.ModifyRc()[j] = rc;
    }
    work.reset();
    UndoStack();
    EXPECT_EQ(a, DenseOf(cols));
    EXPECT_DOUBLE_EQ(1.0, sol.GetDualCons()[1]);   // 0.25 + (-1)(-0.75), undone first
    EXPECT_DOUBLE_EQ(-1.5, sol.GetDualCons()[0]);  // 0.5 + (-2)(1.0) with the restored dual
    for (int j = 0; j < 4; ++j) {
        double rc = c[static_cast<std::size_t>(j)];
        for (int i = 0; i < 3; ++i)
            rc -= a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] * sol.GetDualCons()[i];
        EXPECT_NEAR(rc, sol.GetRc()[j], 1e-12) << j;
    }
}

TEST_F(ImpliedFreeVarTest, ColumnDoubletonsEmptyCallAndDualGuard) {
    // An empty call records an action whose postsolve does nothing.
    Load({EqRow(1.0), EqRow(2.0)}, {kFree, {TvoBndLo, 0.0, 0.0, 1.0}}, {{1, 1}, {1, -1}});
    PresolveColumnDoubletons* d = presolve->TakeAction<PresolveColumnDoubletons>();
    d->Presolve(0, nullptr, 0, nullptr, presolve->stats_, *work, true);
    presolve->PushAction(d);
    EXPECT_EQ(1, presolve->actionCount_[ActColumnDoubletons]);
    EXPECT_EQ(0, d->numSavedRows);
    UndoStack();

    // Combining row 0 into row 1 with factor -1 moves y's reduced cost by -(-1)(-1)·dual1 = -dual1:
    // at its lower bound with rc 0 and dual 1 it would become -1, so with kept duals the pair is
    // skipped; with only the basis kept it is made.
    for (bool keepDuals : {true, false}) {
        SCOPED_TRACE(keepDuals);
        FreeVarBench b;
        b.Load({EqRow(1.0), EqRow(2.0)}, {kFree, {TvoBndLo, 0.0, 0.0, 1.0}}, {{1, 1}, {1, -1}});
        b.presolve->warmStartDual_ = keepDuals;
        b.presolve->warmStartFull_ = !keepDuals;
        b.sol.ModifyKx()[1] = TvoStaLo;
        b.sol.ModifyRc()[1] = 0.0;
        b.sol.ModifyDualCons()[1] = 1.0;
        PresolveColumnDoubletons* r = b.presolve->TakeAction<PresolveColumnDoubletons>();
        const int piv[] = {0}, cs[] = {0};
        r->Presolve(1, piv, 1, cs, b.presolve->stats_, *b.work, true);
        b.presolve->PushAction(r);
        EXPECT_EQ(keepDuals ? 0.0 : -1.0, r->factors[0]);
    }
}

// The search's candidate count per row and the column doubletons' row marks and positions are
// counted in the presolve's class: over a tall problem with one pair, all three per-row lists are
// alive together while the pair is combined.
TEST_F(ImpliedFreeVarTest, DoubletonSearchAndCombinationCountTheirRowListsInThePresolveClass) {
    const int m = 400;
    std::vector<LpItem> rows = {EqRow(1.0), EqRow(4.0)};
    rows.resize(static_cast<std::size_t>(m), LpItem{TvoBndUp, 0.0, 10.0, 0.0});
    Dense a = {{1, 1, 0}, {2, 0, 1}};
    a.resize(static_cast<std::size_t>(m), std::vector<double>{0, 1, 1});
    Load(rows, {kFree, {TvoBndRa, 0.0, 1.0, 0.0}, {TvoBndRa, 0.0, 5.0, 0.0}}, a);
    int pairs = 0;
    const int64_t grown = memtest::PeakGrowth(tools.GetMem()->GetMemAlloc().GetStats(), MemStatPresolve,
                                              [&] { pairs = Doubletons(); });
    ASSERT_EQ(pairs, 1);
    ASSERT_NE(DoubletonRecord(), nullptr);
    EXPECT_GE(grown, static_cast<int64_t>(3 * sizeof(int)) * m);
}

TEST_F(ImpliedFreeVarTest, FreedColumnStatusAfterPostsolve) {
    // x Lo 0 in x + y = 1 with y in [-2, 0]: implied [1, 3], freed by the singleton pass.
    for (double x : {0.0 + 1e-9, 0.5}) {
        SCOPED_TRACE(x);
        FreeVarBench b;
        b.Load({EqRow(1.0)}, {{TvoBndLo, 0.0, 0.0, 0.0}, {TvoBndRa, -2.0, 0.0, 0.0}}, {{1, 0}, {1, 1}});
        // y's count is 2 (two rows), x is the singleton.
        b.sol.ModifyKx()[0] = TvoStaLo;
        EXPECT_EQ(1, b.PrimalFree());
        EXPECT_EQ(TvoBndFr, b.vars.GetKeys()[0]);
        EXPECT_EQ(TvoStaSb, b.sol.GetKx()[0]);
        b.sol.ModifyXx()[0] = x;
        b.work.reset();
        b.UndoStack();
        EXPECT_EQ(TvoBndLo, b.vars.GetKeys()[0]);
        EXPECT_EQ(x < 0.1 ? TvoStaLo : TvoStaSb, b.sol.GetKx()[0]);
    }
}

TEST_F(ImpliedFreeVarTest, ImpliedBoundsOfSingletonColumns) {
    // x (the singleton) and y in x + y = 1, y in a second row so it is no singleton.
    struct Case {
        LpItem x;
        LpItem y;
        char type;
        char keyAfter;
        int numFree;
        std::vector<int> stack;
    };
    const std::vector<Case> cases = {
        {{TvoBndRa, -5, 10, 0}, {TvoBndRa, -2, 3, 0}, TvoVarTypeCont, TvoBndUp, 0, {ActImpliedBndVar}},
        {{TvoBndRa, -5, 10, 0}, {TvoBndRa, -2, 0, 0}, TvoVarTypeCont, TvoBndFr, 1, {ActImpliedFreeVar}},
        {{TvoBndLo, 0, 0, 0}, {TvoBndRa, -2, 0, 0}, TvoVarTypeCont, TvoBndFr, 1, {ActImpliedFreeVar}},
        {{TvoBndRa, 0, 5, 0}, {TvoBndRa, -2, 10, 0}, TvoVarTypeCont, TvoBndLo, 0, {ActImpliedBndVar}},
        {{TvoBndRa, 0, 1, 0}, {TvoBndRa, 0.5, 5, 0}, TvoVarTypeBin, TvoBndRa, 0, {}},
        {{TvoBndRa, -5, 10, 0}, {TvoBndRa, -2, 3, 0}, TvoVarTypeInt, TvoBndRa, 0, {}},
        {{TvoBndRa, -5, 10, 0}, {TvoBndRa, -2, 3, 0}, TvoVarTypeSemiCont, TvoBndUp, 0, {ActImpliedBndVar}},
    };
    for (std::size_t t = 0; t < cases.size(); ++t) {
        SCOPED_TRACE(t);
        const Case& c = cases[t];
        FreeVarBench b;
        b.Build({EqRow(1.0), {TvoBndLo, -100.0, 0.0, 0.0}}, {c.x, c.y}, {{1, 1}, {0, 1}});
        b.vars.GetTypesRW()[0] = c.type;
        InternPresolve& p = b.Make();
        p.isMip_ = c.type != TvoVarTypeCont && c.type != TvoVarTypeSemiCont;
        PublishAsGiven(p);
        p.SaveOrigData();
        b.work = b.MakeWorkWithSums();
        EXPECT_EQ(c.numFree, b.PrimalFree());
        EXPECT_EQ(c.keyAfter, b.vars.GetKeys()[0]);
        EXPECT_EQ(c.stack, b.StackTypes());
        CheckPresolveWork(*b.work, p.stats_, true);
        EXPECT_EQ(1, p.actionCount_[60]);
        b.work.reset();
        b.UndoStack();
        EXPECT_EQ(c.x.key, b.vars.GetKeys()[0]);
        EXPECT_EQ(c.x.lo, b.vars.GetLos()[0]);
        EXPECT_EQ(c.x.up, b.vars.GetUps()[0]);
        EXPECT_EQ(c.type, b.vars.GetTypes()[0]);
    }
}

TEST_F(ImpliedFreeVarTest, ABoundTheRowsImplyOnlyWithinTheToleranceStaysInAMip) {
    // x + y = 1 with x in [0, 10] and y in [-2, 1 + s]: the row implies x in [-s, 3]. An LP drops
    // the lower bound 0 within the primal tolerance and frees x; a MIP drops it only when the row
    // reaches it: x could otherwise take -s, which its cost would carry into the search's bound.
    struct Case {
        bool mip;
        double shortfall;  // in primal tolerances
        char keyAfter;
    };
    const Case cases[] = {{false, 0.5, TvoBndFr}, {true, 0.5, TvoBndLo}, {true, 0.0, TvoBndFr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mip " << c.mip << " shortfall " << c.shortfall);
        FreeVarBench b;
        const double s = c.shortfall * 1e-6;
        b.Load({EqRow(1.0), {TvoBndLo, -100.0, 0.0, 0.0}}, {{TvoBndRa, 0, 10, 1}, {TvoBndRa, -2, 1 + s, 0}},
               {{1, 1}, {0, 1}}, c.mip);
        ASSERT_EQ(1e-6, b.work->tolPrim_);
        b.PrimalFree();
        EXPECT_EQ(c.keyAfter, b.vars.GetKeys()[0]);
        CheckPresolveWork(*b.work, b.presolve->stats_, true);
        b.work.reset();
        b.UndoStack();
        EXPECT_EQ(TvoBndRa, b.vars.GetKeys()[0]);
        EXPECT_EQ(0.0, b.vars.GetLos()[0]);
        EXPECT_EQ(10.0, b.vars.GetUps()[0]);
    }
}

TEST_F(ImpliedFreeVarTest, BinaryLosingABoundBecomesIntegerFirst) {
    Load({EqRow(1.0)}, {{TvoBndRa, 0.0, 1.0, 0.0}, {TvoBndRa, 0.5, 5.0, 0.0}}, {{1, 1}}, true);
    vars.GetTypesRW()[0] = TvoVarTypeBin;
    work = MakeWorkWithSums();
    RunAndPushImpliedBnd(*presolve, *work, 1, false);
    EXPECT_EQ((std::vector<int>{ActConvert2Int, ActImpliedBndVar}), StackTypes());
    EXPECT_EQ(TvoVarTypeInt, vars.GetTypes()[0]);
    EXPECT_EQ(TvoBndLo, vars.GetKeys()[0]);
    CheckPresolveWork(*work, presolve->stats_, true);
    work.reset();
    UndoStack();
    EXPECT_EQ(TvoVarTypeBin, vars.GetTypes()[0]);
    EXPECT_EQ(TvoBndRa, vars.GetKeys()[0]);
    EXPECT_EQ(1.0, vars.GetUps()[0]);
}

TEST_F(ImpliedFreeVarTest, KeptBasisKeepsTheBoundAColumnSitsAt) {
    Load({EqRow(1.0)}, {{TvoBndLo, 0.0, 0.0, 0.0}, {TvoBndRa, -2.0, 0.0, 0.0}}, {{1, 1}});
    presolve->warmStartFull_ = true;
    sol.ModifyKx()[0] = TvoStaLo;
    sol.ModifyKx()[1] = TvoStaLo;
    EXPECT_EQ(0, PrimalFree());
    EXPECT_EQ(TvoBndLo, vars.GetKeys()[0]);
    EXPECT_TRUE(presolve->stack_.empty());
}

TEST_F(ImpliedFreeVarTest, DroppingABoundTheKeyLacksRaisesBeforeAnyChange) {
    Load({EqRow(1.0)}, {{TvoBndLo, 0.0, 0.0, 0.0}, {TvoBndUp, 0.0, 4.0, 0.0}, kFree}, {{1, 1, 1}});
    const std::vector<std::pair<int, bool>> bad = {{1, true}, {2, false}, {3, true}, {3, false}};
    for (const auto& [index, lower] : bad) {
        PresolveImpliedBndVar* a = presolve->TakeAction<PresolveImpliedBndVar>();
        EXPECT_EQ(TvoRetPosBug,
                  RaisedCode([&] { a->Presolve(index, lower, presolve->stats_, *work, true); }));
        presolve->FreeStackItem(a);
    }
    EXPECT_EQ(TvoBndLo, vars.GetKeys()[0]);
    EXPECT_EQ(TvoBndUp, vars.GetKeys()[1]);
    EXPECT_EQ(TvoBndFr, vars.GetKeys()[2]);
    EXPECT_EQ(TvoBndFx, cons.GetKeys()[0]);
    CheckPresolveWork(*work, presolve->stats_, true);
}

}  // namespace
}  // namespace tvo
