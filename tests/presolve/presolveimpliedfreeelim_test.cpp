// Implied free column elimination: the implied bound test, the candidate search, the pivot choice
// of a block, one substitution and its postsolve, and round trips on random LPs.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "presolve/presolveimpliedfree.h"
#include "presolvefixture.h"
#include "presolveroundtrip.h"

namespace tvo {
namespace {

class ElimBench : public PresolveProblem {
public:
    void Load(const std::vector<LpItem>& r, const std::vector<LpItem>& c, const Dense& a, bool mip = false) {
        Build(r, c, a);
        InternPresolve& p = Make();
        p.isMip_ = mip;
        PublishAsGiven(p);
        p.SaveOrigData();
        work = MakeWorkWithSums();
    }
    bool ImpliedFree(int col, bool requireSign = true) {
        return presolve->IsImpliedFreeVar(col, work->actMin_, work->actMax_, work->actMinInf_,
                                          work->actMaxInf_, -1, *work, presolve->stats_, true, requireSign);
    }
    int Search() {
        int total = 0;
        presolve->PresolveDoImpliedFreeElim(*work, total, false);
        return total;
    }
    // The eliminated (fixed) columns, in the order of their records.
    std::vector<int> Eliminated() const {
        std::vector<int> out;
        for (const PresolveAction* a : presolve->stack_)
            if (a->type == ActImpliedFreeElim)
                out.push_back(static_cast<const PresolveImpliedFreeElim*>(a)->col);
        return out;
    }
    std::vector<int> Pivots() const {
        std::vector<int> out;
        for (const PresolveAction* a : presolve->stack_)
            if (a->type == ActImpliedFreeElim)
                out.push_back(static_cast<const PresolveImpliedFreeElim*>(a)->row);
        return out;
    }
    std::unique_ptr<PresolveWorkWrapper> work;
};

class ImpliedFreeElimTest : public ::testing::Test, public ElimBench {};

const LpItem kEq0{TvoBndFx, 0.0, 0.0, 0.0};
LpItem Eq(double b) {
    return {TvoBndFx, b, b, 0.0};
}

TEST_F(ImpliedFreeElimTest, ImpliedFreeNeedsEveryBoundImpliedAndOneSignUnderRequireSign) {
    // Row 0: x + y = 0 with y in [-1, 1] implies x in [-1, 1] exactly; row 1: u + v = 4 with v in
    // [0, 4] implies u in [0, 4].
    Load({Eq(0.0), Eq(4.0)},
         {{TvoBndRa, -1.0, 1.0, 0.0},
          {TvoBndRa, -1.0, 1.0, 0.0},
          {TvoBndRa, 0.0, 10.0, 0.0},
          {TvoBndRa, 0.0, 4.0, 0.0},
          {TvoBndFr, 0.0, 0.0, 0.0},
          {TvoBndFx, 1.0, 1.0, 0.0}},
         {{1, 1, 0, 0, 0, 0}, {0, 0, 1, 1, 0, 0}});
    int loRow, upRow;
    double lo, up;
    GetImpliedVarBounds(2, work->actMin_, work->actMax_, work->actMinInf_, work->actMaxInf_, loRow, upRow, lo,
                        up, presolve->stats_, *work, false);
    EXPECT_DOUBLE_EQ(0.0, lo);
    EXPECT_DOUBLE_EQ(4.0, up);
    EXPECT_EQ(1, loRow);
    EXPECT_EQ(1, upRow);
    EXPECT_FALSE(ImpliedFree(0));
    EXPECT_TRUE(ImpliedFree(0, false));
    EXPECT_TRUE(ImpliedFree(2));
    EXPECT_FALSE(ImpliedFree(4));  // free and fixed columns are the callers' business
    EXPECT_FALSE(ImpliedFree(5));
}

TEST_F(ImpliedFreeElimTest, CandidatesByCountTypeRowsAndIntegerNeighbours) {
    // Free columns over four equality rows; MIP mode, so one candidate is enough for a block.
    //   col 0: count 1 (never); col 1: count 2, integer (never); col 2: count 2 in rows 2 and 3, one
    //   with a row cost and one of entry 1e-4 (no row counts); col 3: count 2 sharing row 1 with the
    //   integer column (rejected); col 4: count 2 semi-continuous over rows 2 and 3 (a candidate).
    Load({Eq(1.0), Eq(1.0), {TvoBndFx, 1.0, 1.0, 2.0}, Eq(1.0)},
         std::vector<LpItem>(5, {TvoBndFr, 0.0, 0.0, 0.0}),
         {{1, 1, 0, 1, 0}, {0, 1, 0, 1, 0}, {0, 0, 1, 0, 1}, {0, 0, 1e-4, 0, 1}}, true);
    vars.GetTypesRW()[1] = TvoVarTypeInt;
    vars.GetTypesRW()[4] = TvoVarTypeSemiCont;
    work = MakeWorkWithSums();
    EXPECT_EQ(1, Search());
    EXPECT_EQ((std::vector<int>{4}), Eliminated());
    EXPECT_EQ((std::vector<int>{3}), Pivots());
}

TEST_F(ImpliedFreeElimTest, LpNeedsMoreCandidatesThanTheLimit) {
    // 300 rows (limit 3): three free doubleton columns are not enough, four are.
    for (int cands : {3, 4}) {
        SCOPED_TRACE(cands);
        const int m = 300;
        std::vector<LpItem> rows(m, Eq(1.0)),
            cols(static_cast<std::size_t>(cands), {TvoBndFr, 0.0, 0.0, 0.0});
        Dense a(m, std::vector<double>(static_cast<std::size_t>(cands), 0.0));
        for (int j = 0; j < cands; ++j) a[2 * j][j] = a[2 * j + 1][j] = 1.0;
        ElimBench b;
        b.Load(rows, cols, a);
        EXPECT_EQ(cands == 4 ? 4 : 0, b.Search());
        EXPECT_EQ(1, b.presolve->actionCount_[ActImpliedFreeElim] - static_cast<int>(b.Eliminated().size()));
    }
}

TEST_F(ImpliedFreeElimTest, NegativeFillEstimatesComeBeforeZero) {
    // Column 0: count 3 over rows 0-2 of count 5 each (estimate 2·4 - 5 - 3 = 0); column 1: count 2
    // over rows 3-4 of count 2 (estimate -3): column 1 goes first although its index is higher.
    const Dense a = {{1, 0, 1, 2, 3, 4, 0},
                     {1, 0, 2, 3, 4, 1, 0},
                     {1, 0, 3, 4, 1, 2, 0},
                     {0, 1, 0, 0, 0, 0, 1},
                     {0, 1, 0, 0, 0, 0, -1}};
    std::vector<LpItem> colItems(7, {TvoBndRa, 0.0, 1.0, 0.0});
    colItems[0] = colItems[1] = {TvoBndFr, 0.0, 0.0, 0.0};
    Load(std::vector<LpItem>(5, Eq(1.0)), colItems, a, true);
    EXPECT_EQ(2, Search());
    EXPECT_EQ((std::vector<int>{1, 0}), Eliminated());
}

TEST_F(ImpliedFreeElimTest, PivotIsTheShortestEligibleRowUnlessUnstable) {
    struct Case {
        std::vector<double> colEntries;  // the column's coefficients in rows 0..3
        std::vector<int> rowFill;        // extra entries of each row (its count is 1 + fill)
        int pivotRow;                    // -1: skipped
        int costRow;                     // a row with a cost, never eligible (-1: none)
    };
    const std::vector<Case> cases = {
        {{1, 1, 1, 0}, {2, 1, 1, 0}, 1, -1},     // fewest entries wins, the first on a tie
        {{-1, 1, 0, 0}, {0, 0, 0, 0}, 0, -1},    // a negative pivot by its magnitude
        {{1e-4, 1, 0, 0}, {0, 3, 0, 0}, 1, -1},  // 1e-4 is no pivot
        {{2e-3, 3, 0, 0}, {0, 1, 0, 0}, 1, -1},  // 2e-3 beside 3: the largest of two eligible
        {{2e-3, 3, 0, 0}, {0, 1, 0, 0}, -1, 1},  // ... but with one eligible the column is skipped
        {{1e-3, 0, 0, 0}, {0, 0, 0, 0}, 0, -1},  // only one entry: count 1, skipped
    };
    for (std::size_t t = 0; t < cases.size(); ++t) {
        SCOPED_TRACE(t);
        const Case& c = cases[t];
        const int extra = 4;
        std::vector<LpItem> cols(1 + extra, {TvoBndFr, 0.0, 0.0, 0.0});
        Dense a(4, std::vector<double>(1 + extra, 0.0));
        int count = 0;
        for (int i = 0; i < 4; ++i) {
            a[static_cast<std::size_t>(i)][0] = c.colEntries[static_cast<std::size_t>(i)];
            count += c.colEntries[static_cast<std::size_t>(i)] != 0.0;
            for (int f = 0; f < c.rowFill[static_cast<std::size_t>(i)]; ++f)
                a[static_cast<std::size_t>(i)][static_cast<std::size_t>(1 + f)] = 1.0 + i;
        }
        std::vector<LpItem> rowItems(4, Eq(1.0));
        if (c.costRow >= 0) rowItems[static_cast<std::size_t>(c.costRow)].obj = 1.0;
        ElimBench b;
        b.Load(rowItems, cols, a, true);
        PresolveImpliedFreeElimBlock* block = b.presolve->TakeAction<PresolveImpliedFreeElimBlock>();
        b.presolve->PushAction(block);
        const int list[] = {0};
        block->Presolve(1, list, 6, b.presolve->stats_, *b.work);
        const std::vector<int> piv = b.Pivots();
        if (c.pivotRow < 0 || count < 2) {
            EXPECT_TRUE(piv.empty());
        } else {
            EXPECT_EQ((std::vector<int>{c.pivotRow}), piv);
        }
    }
}

TEST_F(ImpliedFreeElimTest, SubstitutionCancelsAndPostsolveRestoresRowAndReducedCost) {
    // x free with cost 2 in x + y + z = 3 (pivot, row 0) and x + y - w = 1 (row 1): substituting x
    // cancels y from row 1 and creates z, with row 1 becoming -z - w = -2.
    Load({Eq(3.0), Eq(1.0)},
         {{TvoBndFr, 0.0, 0.0, 2.0},
          {TvoBndRa, 0.0, 5.0, 1.0},
          {TvoBndRa, 0.0, 5.0, 0.0},
          {TvoBndRa, 0.0, 5.0, 0.0}},
         {{1, 1, 1, 0}, {1, 1, 0, -1}});
    PresolveImpliedFreeElimBlock* block = presolve->TakeAction<PresolveImpliedFreeElimBlock>();
    presolve->PushAction(block);
    const int list[] = {0};
    block->Presolve(1, list, 6, presolve->stats_, *work);
    cols.ApiApplyCache();
    rows.ApiApplyCache();
    CheckPresolveWork(*work, presolve->stats_, true);
    EXPECT_EQ((std::vector<int>{ActImpliedFreeElimBlock, ActImpliedFreeElim, ActFreeRow}), StackTypes());
    EXPECT_EQ(0.0, cols.GetCoef(1, 1));
    EXPECT_EQ(-1.0, cols.GetCoef(1, 2));
    EXPECT_EQ(0, work->varsCount_[1]);
    EXPECT_EQ(2, work->consCount_[1]);
    EXPECT_DOUBLE_EQ(-2.0, cons.GetLos()[1]);
    EXPECT_DOUBLE_EQ(-1.0, vars.GetObj()[1]);
    EXPECT_DOUBLE_EQ(-2.0, vars.GetObj()[2]);
    EXPECT_DOUBLE_EQ(6.0, presolve->objConst_);
    EXPECT_EQ(TvoBndFr, cons.GetKeys()[0]);
    EXPECT_EQ(TvoBndFx, vars.GetKeys()[0]);

    // A reduced solution: z = 1, w = 1, y = 0.5; row 1's dual 0.25.
    sol.ModifyXx()[1] = 0.5;
    sol.ModifyXx()[2] = 1.0;
    sol.ModifyXx()[3] = 1.0;
    sol.ModifyDualCons()[1] = 0.25;
    sol.ModifyY()[1] = 0.25;
    work.reset();
    UndoStack();
    EXPECT_EQ(TvoStaBa, sol.GetKx()[0]);
    EXPECT_DOUBLE_EQ(1.5, sol.GetXx()[0]);  // x + 0.5 + 1 = 3
    EXPECT_DOUBLE_EQ(3.0, sol.GetXs()[0]);
    EXPECT_EQ(TvoStaFx, sol.GetKs()[0]);
    const double d0 = sol.GetDualCons()[0], d1 = sol.GetDualCons()[1];
    EXPECT_NEAR(sol.GetRc()[0], 2.0 - (d0 + d1), 1e-12);
    EXPECT_NEAR(0.0, sol.GetRc()[0], 1e-12);  // basic
    EXPECT_EQ((Dense{{1, 1, 1, 0}, {1, 1, 0, -1}}), DenseOf(cols));
    EXPECT_EQ((Dense{{1, 1}, {1, 1}, {1, 0}, {0, -1}}), DenseOf(rows));
    EXPECT_DOUBLE_EQ(1.0, cons.GetLos()[1]);
    EXPECT_DOUBLE_EQ(1.0, vars.GetObj()[1]);
    EXPECT_DOUBLE_EQ(0.0, vars.GetObj()[2]);
    EXPECT_DOUBLE_EQ(0.0, presolve->objConst_);
}

TEST_F(ImpliedFreeElimTest, KeptDualsNeedSmallDualsAndARowOfTheOtherBasisStatus) {
    struct Case {
        char colStatus;
        char rowStatus[2];
        double rc;
        double dual;
        int total;
    };
    const std::vector<Case> cases = {
        // Only row 0 is accepted (row 1 ties its fill estimate).
        {TvoStaBa, {TvoStaFx, TvoStaBa}, 0.0, 0.0, 1},  // a nonbasic row for a basic column
        {TvoStaBa, {TvoStaBa, TvoStaFx}, 0.0, 0.0, 0},  // the accepted row is basic too
        {TvoStaSb, {TvoStaBa, TvoStaFx}, 0.0, 0.0, 1},  // a basic row for a nonbasic column
        {TvoStaBa, {TvoStaFx, TvoStaBa}, 1.0, 0.0, 0},  // reduced cost too large
        {TvoStaBa, {TvoStaFx, TvoStaBa}, 0.0, 1.0, 0},  // no row of small dual
    };
    for (std::size_t t = 0; t < cases.size(); ++t) {
        SCOPED_TRACE(t);
        const Case& c = cases[t];
        ElimBench b;
        b.Load({Eq(1.0), Eq(2.0)}, {{TvoBndFr, 0.0, 0.0, 0.0}, {TvoBndRa, 0.0, 3.0, 0.0}}, {{1, 1}, {1, 0}},
               true);
        b.presolve->warmStartDual_ = true;
        b.sol.ModifyKx()[0] = c.colStatus;
        b.sol.ModifyRc()[0] = c.rc;
        for (int i = 0; i < 2; ++i) {
            b.sol.ModifyKs()[i] = c.rowStatus[i];
            b.sol.ModifyDualCons()[i] = c.dual;
        }
        EXPECT_EQ(c.total, b.Search());
    }
}

TEST_F(ImpliedFreeElimTest, BlockWithoutLiveRowsSavesAndRestoresNothing) {
    Load({{TvoBndFr, 0.0, 0.0, 0.0}}, {{TvoBndFr, 0.0, 0.0, 1.0}}, {{1}});
    FreeRows(*presolve, *work);
    PresolveImpliedFreeElimBlock* block = presolve->TakeAction<PresolveImpliedFreeElimBlock>();
    presolve->PushAction(block);
    const int list[] = {0};
    block->Presolve(1, list, 6, presolve->stats_, *work);
    EXPECT_EQ(0, block->numSavedRows);
    EXPECT_EQ(nullptr, block->savedRows);
    EXPECT_EQ(1, presolve->actionCount_[ActImpliedFreeElimBlock]);
    UndoStack();
    EXPECT_DOUBLE_EQ(1.0, vars.GetObj()[0]);
}

// A random LP with some rows turned into equalities at an optimal point and free or wide-bounded
// continuous columns of 2 to 6 entries added over them.
PlainLp RandomLpWithFreeColumns(std::mt19937& rng, int m, int n, int maxCount) {
    PlainLp lp = RandomLp(rng, m, n);
    const PlainSol s = SolvePlain(lp);
    if (s.status != TvoSolStatOpt) return lp;
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<int> eqRows;
    for (int i = 0; i < m; ++i) {
        LpItem& r = lp.rows[static_cast<std::size_t>(i)];
        if (u(rng) < 0.6) {
            r = {TvoBndFx, s.xs[static_cast<std::size_t>(i)], s.xs[static_cast<std::size_t>(i)], 0.0};
        }
        if (r.key == TvoBndFx) eqRows.push_back(i);
    }
    if (eqRows.size() < 2) return lp;
    const int extra = 1 + static_cast<int>(u(rng) * 4);
    for (int e = 0; e < extra; ++e) {
        const int cnt =
            std::min(static_cast<int>(eqRows.size()), 2 + static_cast<int>(u(rng) * (maxCount - 1)));
        const double key = u(rng);
        LpItem c = key < 0.5
                       ? LpItem{TvoBndFr, 0.0, 0.0, 0.0}
                       : (key < 0.75 ? LpItem{TvoBndLo, -1e3, 0.0, 0.0} : LpItem{TvoBndRa, -1e3, 1e3, 0.0});
        c.obj = std::round((u(rng) * 4 - 2) * 2) / 2;
        lp.cols.push_back(c);
        for (auto& row : lp.a) row.push_back(0.0);
        std::vector<int> pick = eqRows;
        std::shuffle(pick.begin(), pick.end(), rng);
        for (int t = 0; t < cnt; ++t)
            lp.a[static_cast<std::size_t>(pick[static_cast<std::size_t>(t)])].back() =
                std::round((u(rng) * 6 - 3) * 2) / 2 + (u(rng) < 0.5 ? 0.25 : -0.25);
    }
    return lp;
}

PlainLp RandomLpWithImpliedFree(std::mt19937& rng, int m, int n) {
    return RandomLpWithFreeColumns(rng, m, n, 6);
}

PlainLp RandomLpWithFreeDoubletons(std::mt19937& rng, int m, int n) {
    return RandomLpWithFreeColumns(rng, m, n, 2);
}

void ElimStep(InternPresolve& p, PresolveWorkWrapper& w) {
    int total = 0;
    p.PresolveDoImpliedFreeElim(w, total, false);
    p.matrix_->ApiApplyCache();
    p.matrixT_->ApiApplyCache();
    p.matrix_->ApiFreeCache();
    p.matrixT_->ApiFreeCache();
}

TEST(ImpliedFreeElimRoundTrip, RandomLpsRestoreTheOptimumAndABasis) {
    const RoundTripTally tally = RunRoundTrips(4040u, 120, 7, RandomLpWithImpliedFree, ElimStep);
    EXPECT_GT(tally.solved, 40);
    EXPECT_GT(tally.records[ActImpliedFreeElim], 20);
}

// The implied free doubleton columns paired and combined out of one row each; with easy, the easy
// pass then removes the free column singletons left behind.
void DoubletonStep(InternPresolve& p, PresolveWorkWrapper& w, bool easy) {
    int count = 0;
    p.ImpliedFreeDoubletonVars(0, count, w.actMin_, w.actMax_, w.actMinInf_, w.actMaxInf_, w, p.stats_, true);
    if (easy) p.EasyPresolve(w, true, true, true, true, true);
}

TEST(ImpliedFreeDoubletonRoundTrip, RandomLpsRestoreTheOptimumAndABasis) {
    for (bool easy : {false, true}) {
        SCOPED_TRACE(easy);
        const RoundTripTally tally =
            RunRoundTrips(4041u, 120, 7, RandomLpWithFreeDoubletons,
                          [easy](InternPresolve& p, PresolveWorkWrapper& w) { DoubletonStep(p, w, easy); });
        EXPECT_GT(tally.solved, 40);
        EXPECT_GT(tally.records[ActColumnDoubletons], 20);
        if (easy) {
            EXPECT_GT(tally.records[ActColumnSingleton], 10);
        }
    }
}

// Implied bounds of every continuous column dropped (up to six entries), then the elimination.
void ImpliedBoundsStep(InternPresolve& p, PresolveWorkWrapper& w) {
    int numFree = 0, other = 0;
    p.ImpliedPrimalFree(numFree, other, 1, 6, w.actMin_, w.actMax_, w.actMinInf_, w.actMaxInf_, -1, w,
                        p.stats_, true, true);
    ElimStep(p, w);
}

TEST(ImpliedBoundsRoundTrip, RandomLpsRestoreTheOptimumAndABasis) {
    const RoundTripTally tally = RunRoundTrips(4042u, 120, 7, RandomLpWithImpliedFree, ImpliedBoundsStep);
    EXPECT_GT(tally.solved, 40);
    EXPECT_GT(tally.records[ActImpliedFreeVar], 10);
    EXPECT_GT(tally.records[ActImpliedBndVar], 5);
}

}  // namespace
}  // namespace tvo
