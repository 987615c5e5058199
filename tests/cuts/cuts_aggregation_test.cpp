// The CG/MIR generator's base rows: which rows enter with which side, the multipliers that are
// dropped or nudged, the knapsack range, the length limit and the coefficient range judgement.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "cuts/cuts.h"
#include "cuts/cutworkerfixture.h"

namespace tvo {
namespace {

// Builds the generator on the first call of Gen, because the matrices must be built after the test
// has set its rows. Rows set after that call are not built in. The generator works on m0 and m1
// themselves, so tests can see multipliers it drops or changes; declared last, it is also
// destroyed before them.
struct AggrFixture {
    AggrFixture(int cons, int vars) : w(cons, vars), m0(&w.tools, cons, 0), m1(&w.tools, cons, 0) {}
    CutsCgMirGenerator<double>& Gen() {
        if (!g) {
            w.BuildMatrices();
            g.emplace(w.worker, m0, m1);
        }
        return *g;
    }
    CutWorkerFixture w;
    SparseVector<double, false> m0, m1;
    std::optional<CutsCgMirGenerator<double>> g;
};

// The mixed-integer sum keeps the second row although its slack enters negatively.
TEST(CutsAggregation, TwoRowsWithTheirSidesAndTheKnapsackForm) {
    {
        // The index b selects the multiplier vector and the base row; the base result sits in slot
        // b and its knapsack form in slot b + 2.
        const int b = 0;
        AggrFixture f(2, 3);
        f.w.SetCons(0, TvoBndUp, 0, 4, {0, 1}, {1, 1});
        f.w.SetCons(1, TvoBndLo, 1, 0, {1, 2}, {1, -1});
        SparseVector<double, false>& m = b == 0 ? f.m0 : f.m1;
        m.AddIdx(0, 1);
        m.AddIdx(1, 2);
        CutsCgMirGenerator<double>& g = f.Gen();
        g.CreateBase(b);
        const auto slot = static_cast<CutsCgMirGeneratorCut>(b);
        const auto knap = static_cast<CutsCgMirGeneratorCut>(b + 2);
        EXPECT_EQ(g.GetRet(slot), CutGeneratorRetOk);
        char key = 0;
        double lo = 1, up = 0;
        g.GetBounds(slot, key, lo, up);
        EXPECT_EQ(key, TvoBndUp);
        // Row 0 enters with its upper side 4 and row 1, taken twice, with its lower side 1: 4 + 2
        // * 1 = 6. The coefficients add up the same way, for x1 as 1 + 2 * 1 = 3.
        EXPECT_DOUBLE_EQ(up, 6);
        const SparseVector<double, false>& v = g.GetCut(slot);
        EXPECT_EQ(v.size_, 3);
        EXPECT_DOUBLE_EQ(v.Get(0), 1);
        EXPECT_DOUBLE_EQ(v.Get(1), 3);
        EXPECT_DOUBLE_EQ(v.Get(2), -2);
        const SparseVector<int, false>& side = b == 0 ? g.aggrSide0 : g.aggrSide1;
        // The recorded side is 1 for a row that entered with its upper side and -1 for one that
        // entered with its lower side.
        EXPECT_EQ(side.Get(0), 1);
        EXPECT_EQ(side.Get(1), -1);
        g.GetBounds(knap, key, lo, up);
        // Row 0 has no lower side and row 1 no upper side, so the weighted sum is bounded at
        // neither end.
        EXPECT_EQ(key, TvoBndFr);
        const auto& base = b == 0 ? g.base0 : g.base1;
        EXPECT_TRUE(base.flag0) << "the first row's slack enters positively";
        EXPECT_TRUE(base.flag1) << "the second row's slack enters negatively";
    }
}

TEST(CutsAggregation, TinyMultiplierIsDroppedAndLongSumsRefused) {
    {
        AggrFixture f(1, 2);
        f.w.SetCons(0, TvoBndUp, 0, 4, {0, 1}, {1, 1});
        f.m0.AddIdx(0, 5e-11);
        CutsCgMirGenerator<double>& g = f.Gen();
        g.CreateBase(0);
        // The multiplier is removed from the caller's vector too, not merely skipped, so the
        // multipliers and the aggregated rows stay in step.
        EXPECT_EQ(f.m0.size_, 0);
        EXPECT_EQ(g.aggrRows0.size_, 0);
        EXPECT_EQ(g.GetCut(CutsCgMirGeneratorCutBase).size_, 0);
    }
    {
        AggrFixture f(3, 25);
        std::vector<int> idx;
        std::vector<double> val;
        // All rows share the same 25 columns with positive coefficients, so nothing cancels in the
        // sum and it stays long enough to be refused. The refusal must also leave the base row
        // empty.
        for (int j = 0; j < 25; ++j) idx.push_back(j), val.push_back(1 + j);
        for (int i = 0; i < 3; ++i) {
            f.w.SetCons(i, TvoBndUp, 0, 4, idx, val);
            f.m0.AddIdx(i, 1);
        }
        CutsCgMirGenerator<double>& g = f.Gen();
        g.SetIntPrm(0, 10);
        g.CreateBase(0);
        EXPECT_EQ(g.GetRet(CutsCgMirGeneratorCutBase), CutGeneratorRetTooLong);
        EXPECT_EQ(g.GetCut(CutsCgMirGeneratorCutBase).size_, 0);
    }
}

TEST(CutsAggregation, NegativeSlackOfANonIntegralRowIsDroppedInTheIntegerSum) {
    AggrFixture f(2, 4);
    f.w.SetVar(2, TvoVarTypeInt, TvoBndRa, 0, 5);
    f.w.SetVar(3, TvoVarTypeInt, TvoBndRa, 0, 5);
    f.w.SetCons(0, TvoBndUp, 0, 3, {0, 1}, {1, 0.5});
    f.w.SetCons(1, TvoBndUp, 0, 3, {2, 3}, {1, 2});
    // Both rows have an upper side only, so a negative multiplier makes their slacks enter
    // negatively. The integer sum tolerates that for row 1, whose columns and coefficients are
    // integral, but not for row 0 with its 0.5.
    f.m1.AddIdx(0, -1);
    f.m1.AddIdx(1, -1);
    CutsCgMirGenerator<double>& g = f.Gen();
    // Row integrality is read from the propagation data, which has to be set up after Gen has
    // built the matrices and before CreateBase uses it.
    f.w.prop.Init(f.w.globalCons, f.w.globalVars);
    ASSERT_FALSE(f.w.prop.IsRowIntegral(0));
    ASSERT_TRUE(f.w.prop.IsRowIntegral(1));
    g.CreateBase(1);
    EXPECT_EQ(g.GetRet(CutsCgMirGeneratorCutBaseCg), CutGeneratorRetOk);
    EXPECT_EQ(g.aggrRows1.size_, 1);
    EXPECT_FALSE(f.m1.IsInVec(0));
    EXPECT_EQ(g.aggrSide1.Get(1), 1);
    // Only row 1 is left: -1 times x2 + 2 x3 <= 3 contributes the side -3 and the coefficients -1
    // and -2.
    EXPECT_DOUBLE_EQ(g.base1.up, -3);
    EXPECT_DOUBLE_EQ(g.base1.vec.Get(2), -1);
    EXPECT_DOUBLE_EQ(g.base1.vec.Get(3), -2);
    EXPECT_FALSE(g.base1.vec.IsInVec(0));
}

TEST(CutsAggregation, EqualityRowSideFollowsTheMultiplierSign) {
    for (double u : {-1.0, 1.0}) {
        AggrFixture f(1, 2);
        f.w.SetCons(0, TvoBndFx, 2, 2, {0, 1}, {1, 1});
        f.m1.AddIdx(0, u);
        CutsCgMirGenerator<double>& g = f.Gen();
        g.CreateBase(1);
        EXPECT_EQ(g.aggrSide1.Get(0), u < 0 ? -1 : 1) << u;
        EXPECT_DOUBLE_EQ(g.base1.up, 2 * u);
        // An equality leaves no range, so the knapsack form is fixed at 2u: at -2 for u = -1 and
        // at 2 for u = 1.
        EXPECT_EQ(g.base1.knapKey, TvoBndFx);
        EXPECT_DOUBLE_EQ(g.base1.knapLo, 2 * u);
    }
}

TEST(CutsAggregation, MultiplierNudgedToCancelATinyCoefficient) {
    AggrFixture f(2, 2);
    f.w.SetCons(0, TvoBndUp, 0, 4, {0, 1}, {1, 1});
    f.w.SetCons(1, TvoBndUp, 0, 1, {0, 1}, {-1, 2});
    f.m0.AddIdx(0, 1);
    f.m0.AddIdx(1, 1 + 5e-11);
    CutsCgMirGenerator<double>& g = f.Gen();
    g.CreateBase(0);
    // With the given multipliers x0 would keep 1 - (1 + 5e-11), about -5e-11. Moving the second
    // multiplier to exactly 1 cancels it, and the rest follows from the new value: 1 + 2 = 3 for
    // x1 and 4 + 1 = 5 for the side.
    EXPECT_EQ(f.m0.Get(1), 1);
    EXPECT_FALSE(g.base0.vec.IsInVec(0));
    EXPECT_DOUBLE_EQ(g.base0.vec.Get(1), 3);
    EXPECT_DOUBLE_EQ(g.base0.up, 5);
}

TEST(CutsAggregation, CoefficientRangeIsJudged) {
    struct Case {
        double a;
        CutGeneratorRet want;
    };
    for (const Case& c : {Case{1e-5, CutGeneratorRetSmallCoef}, Case{2e5, CutGeneratorRetLargeCoef},
                          Case{3, CutGeneratorRetOk}}) {
        AggrFixture f(1, 2);
        f.w.SetCons(0, TvoBndUp, 0, 4, {0, 1}, {1, c.a});
        // The multiplier 1 passes the row on unchanged, so the coefficient a alone decides the
        // verdict next to the harmless 1. Only base 0 is created, which is why the CG base must
        // still report Ok.
        f.m0.AddIdx(0, 1);
        CutsCgMirGenerator<double>& g = f.Gen();
        g.CreateBase(0);
        EXPECT_EQ(g.GetRet(CutsCgMirGeneratorCutBase), c.want) << c.a;
        EXPECT_EQ(g.GetRet(CutsCgMirGeneratorCutBaseCg), CutGeneratorRetOk)
            << "the other base row keeps its result";
    }
}

}  // namespace
}  // namespace tvo
