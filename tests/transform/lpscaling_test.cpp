// LpTransform scaling: when it scales, what the factors do, and that unscaling gives the problem
// and its solution back.
#include <gtest/gtest.h>

#include <cmath>

#include "lptestproblem.h"

namespace tvo {
namespace {

const double kInf = 1e30;

LpItem Lo(double l, double c = 0.0) { return {TvoBndLo, l, kInf, c}; }
LpItem Up(double u, double c = 0.0) { return {TvoBndUp, -kInf, u, c}; }
LpItem Ra(double l, double u, double c = 0.0) { return {TvoBndRa, l, u, c}; }
LpItem Fr(double c = 0.0) { return {TvoBndFr, -kInf, kInf, c}; }

void ExpectRel(double expected, double actual, const char* what, int k) {
    EXPECT_LE(std::fabs(expected - actual), 1e-12 * std::max(1.0, std::fabs(expected))) << what << " " << k;
}

void ExpectDenseRel(const Dense& expected, const Dense& actual) {
    ASSERT_EQ(expected.size(), actual.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        for (std::size_t j = 0; j < expected[i].size(); ++j)
            ExpectRel(expected[i][j], actual[i][j], "entry", static_cast<int>(i * 100 + j));
}

TEST(LpScaleDecision, WhenScalingApplies) {
    struct Case {
        const char* name;
        std::vector<LpItem> rows;
        std::vector<LpItem> cols;
        Dense a;
        bool scaled;
        double objScale;
    };
    const Case cases[] = {
        {"unit costs, moderate ratios and bounds", {Lo(1), Up(2)}, {Lo(0, 1), Lo(0, -1)}, {{1, 2}, {3, 100}}, false, 1},
        {"mixed costs are dropped", {Lo(1)}, {Lo(0, 0.5), Lo(0, 3)}, {{1, 2}}, false, 1},
        {"no costs", {Lo(1)}, {Lo(0), Lo(0)}, {{1, 2}}, false, 1},
        {"equal costs: objective only", {Lo(1)}, {Lo(0, 4), Lo(0, -4)}, {{1, 2}}, true, 0.25},
        {"no rows, costs all 3", {}, {Lo(0, 3), Up(5, -3), Fr(3)}, Dense(), true, 1.0 / 3.0},
        {"no rows, unit costs", {}, {Lo(0, 1), Lo(0, -1)}, Dense(), false, 1},
        {"no rows, unequal costs", {}, {Lo(0, 2), Lo(0, 3)}, Dense(), false, 1},
        {"large ratio", {Lo(1)}, {Lo(0, 1), Lo(0, 1)}, {{1, 501}}, true, 1},
        {"small row bound", {Lo(1e-4)}, {Lo(0, 1), Lo(0, 1)}, {{1, 2}}, true, 1},
        {"large costs above 1", {Lo(1)}, {Lo(0, 2), Lo(0, 1e6)}, {{1, 2}}, true, 0.5},
        {"large costs not all above 1", {Lo(1)}, {Lo(0, 0.5), Lo(0, 1e6)}, {{1, 2}}, false, 1},
    };
    for (const Case& c : cases) {
        LpTestProblem p;
        p.Build(c.rows, c.cols, c.a);
        const Dense before = DenseOf(p.cols);
        std::unique_ptr<LpTransform> t = p.Make();
        t->Scale(false);
        EXPECT_EQ(c.scaled, LpTransformPeer::IsScaled(*t)) << c.name;
        EXPECT_DOUBLE_EQ(c.objScale, t->GetObjScale()) << c.name;
        if (!c.scaled) {
            EXPECT_EQ(nullptr, t->GetScaleCons()) << c.name;
            EXPECT_EQ(nullptr, t->GetScaleVars()) << c.name;
            EXPECT_EQ(before, DenseOf(p.cols)) << c.name;
        }
    }
}

TEST(LpScaleObjectiveOnly, WithoutRowsTheCostsBecomeUnitsAndNothingElseChanges) {
    LpTestProblem p;
    p.Build({}, {Lo(-2, 3), Up(5, -3), Fr(3)}, Dense());
    std::unique_ptr<LpTransform> t = p.Make();
    t->Scale(false);
    ASSERT_TRUE(LpTransformPeer::IsScaled(*t));
    const double expected[3] = {1, -1, 1};
    for (int j = 0; j < 3; ++j) {
        EXPECT_DOUBLE_EQ(expected[j], p.vars.GetObj()[j]) << j;
        EXPECT_DOUBLE_EQ(expected[j], p.vars.GetElems()[j].c) << j;
        EXPECT_EQ(1.0, t->GetScaleVars()[j]);
    }
    EXPECT_EQ(-2.0, p.vars.GetLos()[0]);
    EXPECT_EQ(5.0, p.vars.GetUps()[1]);
    t->UndoScale(1e-6, 1e-6, 1e-8, 1e-8);
    EXPECT_FALSE(LpTransformPeer::IsScaled(*t));
    EXPECT_DOUBLE_EQ(1.0 / 3.0, t->GetObjScale());  // kept after the undo
    for (int j = 0; j < 3; ++j) EXPECT_DOUBLE_EQ(3.0 * expected[j], p.vars.GetObj()[j]) << j;
}

// Row costs and row duals are scaled with the objective and come back unchanged.
TEST(LpScaleObjectiveOnly, RowCostsAndDualsSurviveTheRoundTrip) {
    LpTestProblem p;
    p.Build({Lo(1, 2), Up(4, -2)}, {Lo(0, 2), Lo(0, -2)}, {{1, 2}, {3, 1}});
    p.sol.ModifyDualCons()[0] = 1.5;
    p.sol.ModifyY()[1] = -0.5;
    p.sol.ModifyRc()[1] = 4.0;
    std::unique_ptr<LpTransform> t = p.Make();
    const Dense before = DenseOf(p.cols);
    t->Scale(false);
    ASSERT_TRUE(LpTransformPeer::IsScaled(*t));
    EXPECT_DOUBLE_EQ(0.5, t->GetObjScale());
    EXPECT_DOUBLE_EQ(1.0, p.cons.GetObj()[0]);
    EXPECT_DOUBLE_EQ(-1.0, p.cons.GetObj()[1]);
    EXPECT_DOUBLE_EQ(0.75, p.sol.GetDualCons()[0]);
    EXPECT_DOUBLE_EQ(2.0, p.sol.GetRc()[1]);
    EXPECT_EQ(before, DenseOf(p.cols));
    t->UndoScale(1e-6, 1e-6, 1e-8, 1e-8);
    ExpectRel(2.0, p.cons.GetObj()[0], "row cost", 0);
    ExpectRel(-2.0, p.cons.GetObj()[1], "row cost", 1);
    ExpectRel(2.0, p.cons.GetElems()[0].c, "row record", 0);
    ExpectRel(1.5, p.sol.GetDualCons()[0], "row dual", 0);
    ExpectRel(-0.5, p.sol.GetY()[1], "row slack dual", 1);
    ExpectRel(4.0, p.sol.GetRc()[1], "reduced cost", 1);
    EXPECT_EQ(before, DenseOf(p.cols));
}

class LpScaleRoundTrip : public ::testing::TestWithParam<bool> {};

// A badly scaled problem with a start solution: the factors are applied consistently to both
// matrix copies, and unscaling restores matrix, bounds, costs and solution.
TEST_P(LpScaleRoundTrip, UnscalingRestoresProblemAndSolution) {
    const bool randomise = GetParam();
    LpTestProblem p;
    const Dense a = {{1e-3, 2, 0, 40}, {0, 5e3, 7, 0}, {3, 0, 1e-2, 8}};
    p.Build({Lo(2e-4, 1.5), Ra(-3, 7e4), Up(12)}, {Lo(-1, 3), Ra(0, 50, -7), Up(9, 1e3), Fr(0.25)}, a);
    const double xs[3] = {0.5, -2, 11}, y[3] = {1, -3, 0.5}, xx[4] = {1, 2, -3, 4}, rc[4] = {0.1, -2, 3, 0};
    for (int i = 0; i < 3; ++i) {
        p.sol.ModifyXs()[i] = xs[i];
        p.sol.ModifyDualCons()[i] = y[i];
        p.sol.ModifyY()[i] = -y[i];
    }
    for (int j = 0; j < 4; ++j) {
        p.sol.ModifyXx()[j] = xx[j];
        p.sol.ModifyRc()[j] = rc[j];
    }
    p.sol.SetSolStatus(TvoSolStatPrimFeas);
    RowColData cons0(p.cons), vars0(p.vars);
    std::unique_ptr<LpTransform> t = p.Make();
    t->Scale(randomise);
    ASSERT_TRUE(LpTransformPeer::IsScaled(*t));
    EXPECT_EQ(TvoSolStatUnk, p.sol.GetSolStatus());
    const double* r = t->GetScaleCons();
    const double* s = t->GetScaleVars();
    const double f = t->GetObjScale();
    if (randomise) {
        EXPECT_GE(f, 1.0);
        EXPECT_LT(f, 6.0);
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(r[i] >= 1.0 && r[i] < 6.0) << i;
    }
    Dense scaled(3, std::vector<double>(4, 0.0));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) scaled[i][j] = r[i] * s[j] * a[i][j];
    ExpectDenseRel(scaled, DenseOf(p.cols));
    ExpectDenseRel(Transposed(scaled), DenseOf(p.rows));
    for (int i = 0; i < 3; ++i) {
        ExpectRel(r[i] * cons0.GetLos()[i], p.cons.GetLos()[i], "row lo", i);
        ExpectRel(f * cons0.GetObj()[i] / r[i], p.cons.GetObj()[i], "row cost", i);
        ExpectRel(r[i] * xs[i], p.sol.GetXs()[i], "activity", i);
        ExpectRel(f * y[i] / r[i], p.sol.GetDualCons()[i], "row dual", i);
    }
    for (int j = 0; j < 4; ++j) {
        ExpectRel(vars0.GetUps()[j] / s[j], p.vars.GetUps()[j], "col up", j);
        ExpectRel(f * s[j] * vars0.GetObj()[j], p.vars.GetObj()[j], "col cost", j);
        ExpectRel(xx[j] / s[j], p.sol.GetXx()[j], "value", j);
    }

    p.sol.SetSolStatus(TvoSolStatPrimFeas);
    t->UndoScale(1e-6, 1e-6, 1e-8, 1e-8);
    EXPECT_FALSE(LpTransformPeer::IsScaled(*t));
    EXPECT_EQ(nullptr, t->GetScaleCons());
    EXPECT_EQ(TvoSolStatPrimFeas, p.sol.GetSolStatus());
    ExpectDenseRel(a, DenseOf(p.cols));
    ExpectDenseRel(Transposed(a), DenseOf(p.rows));
    for (int i = 0; i < 3; ++i) {
        ExpectRel(cons0.GetLos()[i], p.cons.GetLos()[i], "row lo", i);
        ExpectRel(cons0.GetUps()[i], p.cons.GetUps()[i], "row up", i);
        ExpectRel(cons0.GetObj()[i], p.cons.GetObj()[i], "row cost", i);
        ExpectRel(cons0.GetLos()[i], p.cons.GetElems()[i].lo, "row record", i);
        ExpectRel(xs[i], p.sol.GetXs()[i], "activity", i);
        ExpectRel(y[i], p.sol.GetDualCons()[i], "row dual", i);
        ExpectRel(-y[i], p.sol.GetY()[i], "row slack dual", i);
    }
    for (int j = 0; j < 4; ++j) {
        ExpectRel(vars0.GetLos()[j], p.vars.GetLos()[j], "col lo", j);
        ExpectRel(vars0.GetUps()[j], p.vars.GetUps()[j], "col up", j);
        ExpectRel(vars0.GetObj()[j], p.vars.GetObj()[j], "col cost", j);
        ExpectRel(vars0.GetUps()[j], p.vars.GetElems()[j].up, "col record", j);
        ExpectRel(xx[j], p.sol.GetXx()[j], "value", j);
        ExpectRel(rc[j], p.sol.GetRc()[j], "reduced cost", j);
    }
}

INSTANTIATE_TEST_SUITE_P(Deterministic, LpScaleRoundTrip, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(Random, LpScaleRoundTrip, ::testing::Values(true));

// One row with entries 1 and 2 and lower bound 1e-4: the columns are equilibrated first (row
// ratio 2 beats column ratio 1), then the row factor makes the small bound 1.
TEST(LpScaleFactors, SmallRowBoundGetsTheReciprocalFactor) {
    LpTestProblem p;
    p.Build({Lo(1e-4)}, {Lo(0, 1), Lo(0, 1)}, {{1, 2}});
    std::unique_ptr<LpTransform> t = p.Make();
    t->Scale(false);
    ASSERT_TRUE(LpTransformPeer::IsScaled(*t));
    EXPECT_DOUBLE_EQ(1.0, t->GetScaleVars()[0]);
    EXPECT_DOUBLE_EQ(0.5, t->GetScaleVars()[1]);
    EXPECT_DOUBLE_EQ(1e4, t->GetScaleCons()[0]);
    EXPECT_DOUBLE_EQ(1.0, p.cons.GetLos()[0]);
}

TEST(LpScaleFactors, RandomFactorsFollowTheGenerator) {
    double first[2];
    for (double& factor : first) {
        LpTestProblem p;
        p.Build({Lo(1)}, {Lo(0, 1)}, {{2}});
        p.tools.Reseed();
        std::unique_ptr<LpTransform> t = p.Make();
        t->Scale(true);
        factor = t->GetScaleVars()[0] * t->GetScaleCons()[0] * t->GetObjScale();
    }
    EXPECT_EQ(first[0], first[1]);
}

// min 3x with x >= 1 through a row: the optimal solution passes the test after unscaling, a
// solution off its row fails it and asks for a clean-up solve while that is switched on.
TEST(LpScaleQuality, UnscaledOptimalSolutionIsTested) {
    struct Case {
        double x;
        int solveUnscaled;
        bool extra;
    };
    const Case cases[] = {{1.0, 1, false}, {2.0, 1, true}, {2.0, 0, false}};
    for (const Case& c : cases) {
        LpTestProblem p;
        p.Build({Lo(1)}, {Lo(0, 3)}, {{1}});
        p.intParams.GetElem(TvoPrmIntSimSolveUnscaled).Get(1) = c.solveUnscaled;
        p.sol.ModifyKs()[0] = TvoStaLo;
        p.sol.ModifyKx()[0] = TvoStaBa;
        p.sol.ModifyXs()[0] = 1.0;
        p.sol.ModifyXx()[0] = c.x;
        p.sol.ModifyDualCons()[0] = 3.0;
        p.sol.ModifyY()[0] = 3.0;
        p.sol.ModifyRc()[0] = 0.0;
        p.sol.ModifyBasisHead()[0] = 1;
        std::unique_ptr<LpTransform> t = p.Make();
        t->Scale(false);
        ASSERT_TRUE(LpTransformPeer::IsScaled(*t));
        p.sol.SetSolStatus(TvoSolStatOpt);
        t->UndoScale(1e-6, 1e-6, 1e-8, 1e-8);
        EXPECT_EQ(TvoSolStatOpt, p.sol.GetSolStatus());
        EXPECT_EQ(c.extra, t->NeedExtraSolve()) << c.x << " " << c.solveUnscaled;
    }
}

TEST(LpScaleLifecycle, DestroyingAScaledTransformUnscales) {
    LpTestProblem p;
    const Dense a = {{1e-3, 2}, {5e3, 7}};
    p.Build({Lo(1), Up(3)}, {Lo(0, 1), Ra(0, 5, 2)}, a);
    {
        std::unique_ptr<LpTransform> t = p.Make();
        t->Scale(false);
        ASSERT_TRUE(LpTransformPeer::IsScaled(*t));
    }
    ExpectDenseRel(a, DenseOf(p.cols));
    ExpectRel(5.0, p.vars.GetUps()[1], "col up", 1);
}

}  // namespace
}  // namespace tvo

namespace tvo {
namespace {

std::int64_t PresolveBlocks(Tools& tools) {
    return tools.GetMem()->GetMemAlloc().GetStats().GetCurAllocs(MemStatPresolve);
}

// The two factor arrays are counted while they live; an empty dimension allocates nothing.
TEST(LpScaleLifecycle, FactorArraysAreCountedAndFreed) {
    struct Case {
        std::vector<LpItem> rows;
        std::int64_t blocks;
    };
    const Case cases[] = {{{Lo(1e-4)}, 2}, {{}, 1}};
    for (const Case& c : cases) {
        LpTestProblem p;
        p.Build(c.rows, {Lo(0, 3), Lo(0, 3)}, c.rows.empty() ? Dense() : Dense{{1, 2}});
        const std::int64_t base = PresolveBlocks(p.tools);
        {
            std::unique_ptr<LpTransform> t = p.Make();
            t->Scale(false);
            ASSERT_TRUE(LpTransformPeer::IsScaled(*t));
            EXPECT_EQ(base + c.blocks, PresolveBlocks(p.tools));
            t->UndoScale(1e-6, 1e-6, 1e-8, 1e-8);
            EXPECT_EQ(base, PresolveBlocks(p.tools));
            t->UndoScale(1e-6, 1e-6, 1e-8, 1e-8);  // nothing left to undo
        }
        EXPECT_EQ(base, PresolveBlocks(p.tools));
    }
}

}  // namespace
}  // namespace tvo
