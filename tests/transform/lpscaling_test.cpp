// LpTransform scaling: when it scales, what the factors do, and that unscaling gives the problem
// and its solution back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "lptestproblem.h"
#include "support/testsupport.h"
#include "tools/excinfo.h"
#include "tools/randomgenerator.h"
#include "transform/lpscalestore.h"

namespace tvo {
namespace {

// Each test builds a small LpTestProblem, lets an LpTransform scale its tables in place, and
// compares what it reads from those tables with values worked out in the test. Build comes first,
// then Make, then Scale, and the data comes back through UndoScale or through destroying the
// transform. Solution values that should be scaled must be set before Scale, and snapshots of the
// original data taken before it. The first half checks decisions, factors and formulas, mostly to
// within rounding; the later tests compare bits and count memory blocks.
const double kInf = 1e30;

// The open side is filled with kInf, so Lo(1e-4) becomes {TvoBndLo, 1e-4, 1e30, 0}. The other
// three helpers follow the same pattern, with -kInf for an open lower side.
LpItem Lo(double l, double c = 0.0) {
    return {TvoBndLo, l, kInf, c};
}
LpItem Up(double u, double c = 0.0) {
    return {TvoBndUp, -kInf, u, c};
}
LpItem Ra(double l, double u, double c = 0.0) {
    return {TvoBndRa, l, u, c};
}
LpItem Fr(double c = 0.0) {
    return {TvoBndFr, -kInf, kInf, c};
}

// Takes the expected value first, while the macro takes the actual value first; swapped arguments
// would still compile. The index k serves only to label a failure.
void ExpectRel(double expected, double actual, const char* what, int k) {
    EXPECT_NEAR_REL(actual, expected, 1e-12) << what << " " << k;
}

// A failed size check leaves only this helper, not the calling test. Only the number of rows is
// compared, so both arguments must have rows of equal length. The label packs the position: row 2,
// column 3 is reported as entry 203.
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
    // The cases come in pairs around each trigger. A largest column ratio of 100 / 2 = 50 does not
    // start scaling, a row ratio of 501 does. Equal absolute costs of 4 give the objective scale 1
    // / 4 = 0.25, whatever their signs. Costs 2 and 1e6 give 1 / 2, from the smallest cost, but
    // with 0.5 among them nothing is scaled. Without rows only the costs can decide.
    const Case cases[] = {
        {"unit costs, moderate ratios and bounds",
         {Lo(1), Up(2)},
         {Lo(0, 1), Lo(0, -1)},
         {{1, 2}, {3, 100}},
         false,
         1},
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
        // Taken before Scale, because the transform writes into p.cols itself.
        const Dense before = DenseOf(p.cols);
        std::unique_ptr<LpTransform> t = p.Make();
        t->Scale(false);
        EXPECT_EQ(c.scaled, LpTransformPeer::IsScaled(*t)) << c.name;
        EXPECT_DOUBLE_EQ(c.objScale, t->GetObjScale()) << c.name;
        // A declined scaling must leave no factor arrays behind, and the matrix must be exactly
        // equal, not just close.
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
    // The objective scale is 1 / 3, so the costs 3, -3, 3 become 1, -1, 1 with their signs kept.
    const double expected[3] = {1, -1, 1};
    for (int j = 0; j < 3; ++j) {
        // Each cost is stored twice, in the cost array and in the item's record, and scaling has
        // to change both alike.
        EXPECT_DOUBLE_EQ(expected[j], p.vars.GetObj()[j]) << j;
        EXPECT_DOUBLE_EQ(expected[j], p.vars.GetElems()[j].c) << j;
        // The column factors exist even when only the objective is scaled; they are then exactly
        // 1, which is why the bounds below are compared without a tolerance.
        EXPECT_EQ(1.0, t->GetScaleVars()[j]);
    }
    EXPECT_EQ(-2.0, p.vars.GetLos()[0]);
    EXPECT_EQ(5.0, p.vars.GetUps()[1]);
    t->UndoScale(1e-6, 1e-6, 1e-8, 1e-8);
    EXPECT_FALSE(LpTransformPeer::IsScaled(*t));
    EXPECT_DOUBLE_EQ(1.0 / 3.0, t->GetObjScale());  // kept after the undo
    // Multiplying the unit costs by 3 gives the costs that Build was given.
    for (int j = 0; j < 3; ++j) EXPECT_DOUBLE_EQ(3.0 * expected[j], p.vars.GetObj()[j]) << j;
}

// Row costs and row duals are scaled with the objective and come back unchanged.
TEST(LpScaleObjectiveOnly, RowCostsAndDualsSurviveTheRoundTrip) {
    LpTestProblem p;
    p.Build({Lo(1, 2), Up(4, -2)}, {Lo(0, 2), Lo(0, -2)}, {{1, 2}, {3, 1}});
    // The duals are set before Scale so that they go through the scaling with the costs.
    p.sol.ModifyDualCons()[0] = 1.5;
    p.sol.ModifyY()[1] = -0.5;
    p.sol.ModifyRc()[1] = 4.0;
    std::unique_ptr<LpTransform> t = p.Make();
    const Dense before = DenseOf(p.cols);
    t->Scale(false);
    ASSERT_TRUE(LpTransformPeer::IsScaled(*t));
    // All row and column costs have absolute value 2, so the scale is 1 / 2. Row costs 2 and -2
    // become 1 and -1, the row dual 1.5 becomes 0.75 and the reduced cost 4 becomes 2.
    EXPECT_DOUBLE_EQ(0.5, t->GetObjScale());
    EXPECT_DOUBLE_EQ(1.0, p.cons.GetObj()[0]);
    EXPECT_DOUBLE_EQ(-1.0, p.cons.GetObj()[1]);
    EXPECT_DOUBLE_EQ(0.75, p.sol.GetDualCons()[0]);
    EXPECT_DOUBLE_EQ(2.0, p.sol.GetRc()[1]);
    // Row and column factors are 1 here, so the matrix stays exactly as it was.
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

// The parameter is the flag handed to Scale: true for random factors, false for deterministic
// ones.
class LpScaleRoundTrip : public ::testing::TestWithParam<bool> {};

// A badly scaled problem with a start solution: the factors are applied consistently to both
// matrix copies, and unscaling restores matrix, bounds, costs and solution.
TEST_P(LpScaleRoundTrip, UnscalingRestoresProblemAndSolution) {
    const bool randomise = GetParam();
    LpTestProblem p;
    // The nonzero entries reach from 1e-3 to 5e3, far beyond the ratio that starts scaling. The
    // zeros check that no entry appears where none was stored.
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
    // These copies hold the unscaled tables. They must be made before Scale, which overwrites
    // p.cons and p.vars.
    RowColData cons0(p.cons), vars0(p.vars);
    std::unique_ptr<LpTransform> t = p.Make();
    t->Scale(randomise);
    ASSERT_TRUE(LpTransformPeer::IsScaled(*t));
    // Scaling changes the stored solution, so the status set above does not survive it.
    EXPECT_EQ(TvoSolStatUnk, p.sol.GetSolStatus());
    // These pointers belong to the live scaling. They are read only up to UndoScale, after which
    // the transform reports null.
    const double* r = t->GetScaleCons();
    const double* s = t->GetScaleVars();
    const double f = t->GetObjScale();
    // Random objective and row factors lie in [1, 6). For the deterministic run no range is
    // asserted, and column factors are checked only through their effect below.
    if (randomise) {
        EXPECT_GE(f, 1.0);
        EXPECT_LT(f, 6.0);
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(r[i] >= 1.0 && r[i] < 6.0) << i;
    }
    // Entry (i, j) must become r[i] * s[j] * a[i][j]. Both the column-wise and the row-wise copy
    // are tested against this, since a factor missed in one would leave two different problems.
    Dense scaled(3, std::vector<double>(4, 0.0));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) scaled[i][j] = r[i] * s[j] * a[i][j];
    ExpectDenseRel(scaled, DenseOf(p.cols));
    ExpectDenseRel(Transposed(scaled), DenseOf(p.rows));
    // Row bounds and activities are multiplied by r[i], row costs and duals divided by it and
    // multiplied by f. The product of cost and activity therefore changes by f alone.
    for (int i = 0; i < 3; ++i) {
        ExpectRel(r[i] * cons0.GetLos()[i], p.cons.GetLos()[i], "row lo", i);
        ExpectRel(f * cons0.GetObj()[i] / r[i], p.cons.GetObj()[i], "row cost", i);
        ExpectRel(r[i] * xs[i], p.sol.GetXs()[i], "activity", i);
        ExpectRel(f * y[i] / r[i], p.sol.GetDualCons()[i], "row dual", i);
    }
    // Columns go the other way: bounds and values are divided by s[j] and costs multiplied by it.
    // In a row activity s[j] then cancels, as (r * a * s) * (x / s) = r * a * x.
    for (int j = 0; j < 4; ++j) {
        ExpectRel(vars0.GetUps()[j] / s[j], p.vars.GetUps()[j], "col up", j);
        ExpectRel(f * s[j] * vars0.GetObj()[j], p.vars.GetObj()[j], "col cost", j);
        ExpectRel(xx[j] / s[j], p.sol.GetXx()[j], "value", j);
    }

    // Scale reset the status, so it is set again here to see that the undo leaves this one alone.
    p.sol.SetSolStatus(TvoSolStatPrimFeas);
    t->UndoScale(1e-6, 1e-6, 1e-8, 1e-8);
    EXPECT_FALSE(LpTransformPeer::IsScaled(*t));
    EXPECT_EQ(nullptr, t->GetScaleCons());
    EXPECT_EQ(TvoSolStatPrimFeas, p.sol.GetSolStatus());
    // A tolerance is enough here; exact restoring of the problem data is tested separately further
    // down.
    ExpectDenseRel(a, DenseOf(p.cols));
    ExpectDenseRel(Transposed(a), DenseOf(p.rows));
    for (int i = 0; i < 3; ++i) {
        ExpectRel(cons0.GetLos()[i], p.cons.GetLos()[i], "row lo", i);
        ExpectRel(cons0.GetUps()[i], p.cons.GetUps()[i], "row up", i);
        ExpectRel(cons0.GetObj()[i], p.cons.GetObj()[i], "row cost", i);
        // The record is checked beside the arrays, as an undo that restored only one of them would
        // leave the table inconsistent.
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
    // Dividing the columns by 1 and 2 gives factors 1 and 0.5 and a row of ones. The row factor is
    // then 1 / 1e-4 = 1e4, and the bound becomes 1e-4 * 1e4 = 1.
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
        // The generator is reset before the scaling, so both passes must draw the same numbers,
        // and the product of the three factors has to agree exactly.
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
    // With x = 1 the row holds. With x = 2 the row's stored activity of 1 is off by 1, which calls
    // for an extra solve only while the parameter is 1.
    const Case cases[] = {{1.0, 1, false}, {2.0, 1, true}, {2.0, 0, false}};
    for (const Case& c : cases) {
        LpTestProblem p;
        p.Build({Lo(1)}, {Lo(0, 3)}, {{1}});
        p.intParams.GetElem(TvoPrmIntSimSolveUnscaled).Get(1) = c.solveUnscaled;
        p.sol.ModifyKs()[0] = TvoStaLo;
        p.sol.ModifyKx()[0] = TvoStaBa;
        p.sol.ModifyXs()[0] = 1.0;
        p.sol.ModifyXx()[0] = c.x;
        // The dual side is consistent in each case: the reduced cost is 3 - 1 * 3 = 0, so only the
        // primal value x can fail the test.
        p.sol.ModifyDualCons()[0] = 3.0;
        p.sol.ModifyY()[0] = 3.0;
        p.sol.ModifyRc()[0] = 0.0;
        p.sol.ModifyBasisHead()[0] = 1;
        std::unique_ptr<LpTransform> t = p.Make();
        t->Scale(false);
        ASSERT_TRUE(LpTransformPeer::IsScaled(*t));
        // Set after Scale, which resets the status, to stand for a solver that found the scaled
        // problem optimal.
        p.sol.SetSolStatus(TvoSolStatOpt);
        t->UndoScale(1e-6, 1e-6, 1e-8, 1e-8);
        // The status stays optimal even for the point off its row; the failed test shows only in
        // NeedExtraSolve.
        EXPECT_EQ(TvoSolStatOpt, p.sol.GetSolStatus());
        EXPECT_EQ(c.extra, t->NeedExtraSolve()) << c.x << " " << c.solveUnscaled;
    }
}

TEST(LpScaleLifecycle, DestroyingAScaledTransformUnscales) {
    LpTestProblem p;
    const Dense a = {{1e-3, 2}, {5e3, 7}};
    p.Build({Lo(1), Up(3)}, {Lo(0, 1), Ra(0, 5, 2)}, a);
    {
        // The transform ends with this block and UndoScale is not called, so the checks after it
        // see what the destructor restored. The problem itself lives on.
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

// Counts live allocations, not bytes, in the one category the scaling uses. Other code may hold
// blocks there too, so callers compare with a count taken beforehand.
std::int64_t PresolveBlocks(Tools& tools) {
    return tools.GetMem()->GetMemAlloc().GetStats().GetCurAllocs(MemStatPresolve);
}

// The two factor arrays and the saved copies of the problem data (four arrays per non-empty table,
// one per matrix whose values change) are counted while they live; an empty dimension allocates
// nothing.
TEST(LpScaleLifecycle, FactorArraysAreCountedAndFreed) {
    struct Case {
        std::vector<LpItem> rows;
        std::int64_t blocks;
    };
    // One row and two columns take 2 factor arrays, 4 copies for each of the two tables and 2 for
    // the matrices, 12 in all. Without rows there remain 1 factor array and 4 copies of the column
    // table, 5 in all.
    const Case cases[] = {{{Lo(1e-4)}, 2 + 4 + 4 + 2}, {{}, 1 + 4}};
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
            // The blocks must be gone right after the undo, while the transform is still alive.
            EXPECT_EQ(base, PresolveBlocks(p.tools));
            t->UndoScale(1e-6, 1e-6, 1e-8, 1e-8);  // nothing left to undo
        }
        EXPECT_EQ(base, PresolveBlocks(p.tools));
    }
}

}  // namespace
}  // namespace tvo

namespace tvo {
namespace {

// Comparing bits is stricter than ==, which treats 0.0 and -0.0 as equal. Copying with memcpy
// avoids the undefined behaviour of reading a double through an integer pointer.
std::uint64_t Bits(double x) {
    std::uint64_t b = 0;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// The stored vectors exactly as stored: lengths, positions and value bits.
struct MatrixImage {
    std::vector<int> lens;
    std::vector<int> idx;
    std::vector<std::uint64_t> val;
    bool operator==(const MatrixImage& o) const { return lens == o.lens && idx == o.idx && val == o.val; }
};

// Reads the vectors in stored order and, unlike DenseOf, does not apply the matrix cache. Two
// matrices with equal entries in a different order therefore give different images.
MatrixImage ImageOf(const Matrix& a) {
    MatrixImage img;
    for (int v = 0; v < a.GetVecNum(); ++v) {
        img.lens.push_back(a.GetVecLen(v));
        for (int t = 0; t < a.GetVecLen(v); ++t) {
            img.idx.push_back(a.GetVecIdx(v)[t]);
            img.val.push_back(Bits(a.GetVecVal(v)[t]));
        }
    }
    return img;
}

// Costs, bounds and the per-item records, as bits.
std::vector<std::uint64_t> ImageOf(const RowColData& d) {
    std::vector<std::uint64_t> img;
    for (int k = 0; k < d.n_; ++k) {
        const RowColElem& e = d.GetElems()[k];
        // The array values and the record's own copies are both recorded, so a difference in
        // either one shows.
        for (double x : {d.GetObj()[k], d.GetLos()[k], d.GetUps()[k], e.c, e.lo, e.up})
            img.push_back(Bits(x));
        img.push_back(static_cast<std::uint64_t>(e.key));
    }
    return img;
}

struct ProblemImage {
    MatrixImage cols, rows;
    std::vector<std::uint64_t> cons, vars;
    Dense dense;
};

// The images are copies, so they stay valid while the transform changes the tables. The problem is
// not const because DenseOf applies the matrix cache.
ProblemImage ImageOf(LpTestProblem& p) {
    return ProblemImage{ImageOf(p.cols), ImageOf(p.rows), ImageOf(p.cons), ImageOf(p.vars), DenseOf(p.cols)};
}

void ExpectSameBits(const ProblemImage& before, const ProblemImage& after, const std::string& what) {
    // Whole images are compared as one condition, so a failure names the table that differs
    // instead of printing long lists of bits.
    EXPECT_TRUE(before.cols == after.cols) << what << ": column-wise matrix";
    EXPECT_TRUE(before.rows == after.rows) << what << ": row-wise matrix";
    EXPECT_TRUE(before.cons == after.cons) << what << ": rows";
    EXPECT_TRUE(before.vars == after.vars) << what << ": columns";
}

// Values of the scaled problem that dividing by the factors again would not give back exactly:
// matrix entries, costs and finite bounds.
int InexactByDivision(const LpTransform& t, LpTestProblem& p, const Dense& a, const std::vector<LpItem>& rows,
                      const std::vector<LpItem>& cols) {
    // Call this only while the problem is scaled; the factor arrays are null otherwise.
    const double* r = t.GetScaleCons();
    const double* s = t.GetScaleVars();
    const double f = t.GetObjScale();
    int count = 0;
    for (int j = 0; j < p.cols.GetVecNum(); ++j)
        for (int k = 0; k < p.cols.GetVecLen(j); ++k) {
            const int i = p.cols.GetVecIdx(j)[k];
            // The comparison is exact on purpose, and each mismatch adds 1. A stored entry is a *
            // r * s, so plain division by s * r would be the obvious way back.
            count += p.cols.GetVecVal(j)[k] / (s[j] * r[i]) != a[i][j];
        }
    for (int i = 0; i < p.m; ++i) {
        // Inverts the row formulas: a cost was multiplied by f / r[i], a lower bound by r[i].
        count += r[i] * p.cons.GetObj()[i] / f != rows[i].obj;
        count += p.cons.GetLos()[i] / r[i] != rows[i].lo;
    }
    for (int j = 0; j < p.n; ++j) {
        // Inverts the column formulas: a cost was multiplied by f * s[j], an upper bound divided
        // by s[j].
        count += p.vars.GetObj()[j] / s[j] / f != cols[j].obj;
        count += p.vars.GetUps()[j] * s[j] != cols[j].up;
    }
    return count;
}

// Entries such as 3, 7 and 0.1 with factors that are plain quotients: the undo, explicit or by
// destruction, gives the caller's matrices, bounds and costs back bit for bit.
TEST(LpScaleExactRestore, ProblemDataComesBackBitForBit) {
    // Row 1 holds 0.1 and 7e3, a ratio of 70000, which makes the deterministic runs scale.
    const Dense a = {{3, 7, 0.1, 0}, {0.1, 0, 3, 7e3}, {7, 0.3, 0, 0.1}};
    const std::vector<LpItem> rows = {Lo(0.1, 0.3), Ra(-0.7, 3.3, 7), Up(7)};
    const std::vector<LpItem> cols = {Lo(0.1, 0.3), Ra(-3, 7, 0.7), Up(0.1, 3), Fr(0.1)};
    struct Case {
        const char* name;
        bool randomise;
        bool undo;  // false: the transform is dropped while scaled
    };
    const Case cases[] = {
        {"equilibrated, undone", false, true},
        {"equilibrated, dropped", false, false},
        {"random, undone", true, true},
        {"random, dropped", true, false},
    };
    for (const Case& c : cases) {
        LpTestProblem p;
        p.Build(rows, cols, a);
        const ProblemImage before = ImageOf(p);
        const std::int64_t blocks = PresolveBlocks(p.tools);
        {
            std::unique_ptr<LpTransform> t = p.Make();
            t->Scale(c.randomise);
            ASSERT_TRUE(LpTransformPeer::IsScaled(*t)) << c.name;
            // Guards the test itself. With factors that are powers of two, division would normally
            // restore the data exactly, and the bit comparison could not tell division from saved
            // copies.
            EXPECT_GT(InexactByDivision(*t, p, a, rows, cols), 0)
                << c.name << ": the factors must not round-trip";
            if (c.undo) {
                t->UndoScale(1e-6, 1e-6, 1e-8, 1e-8);
                // Checked inside the block to prove that the undo alone restores the data. The
                // same check after the block covers the dropped case, and shows that destroying an
                // undone transform changes nothing more.
                ExpectSameBits(before, ImageOf(p), c.name);
            }
        }
        ExpectSameBits(before, ImageOf(p), c.name);
        EXPECT_EQ(blocks, PresolveBlocks(p.tools)) << c.name << ": factors and copies freed";
    }
}

// Equal costs of 0.9: only the objective is scaled, and the costs come back exactly although
// 0.9 * (1 / 0.9) / (1 / 0.9) is not 0.9.
TEST(LpScaleExactRestore, ObjectiveOnlyScalingRestoresTheCosts) {
    // Both ways of ending a scaling are run, as the explicit undo and the destructor must each
    // restore the costs.
    for (bool undo : {true, false}) {
        LpTestProblem p;
        p.Build({Lo(1, 0.9)}, {Lo(0.1, 0.9), Up(7, -0.9), Fr(0.9)}, {{3, 7, 0.1}});
        const ProblemImage before = ImageOf(p);
        {
            std::unique_ptr<LpTransform> t = p.Make();
            t->Scale(false);
            ASSERT_TRUE(LpTransformPeer::IsScaled(*t));
            const double f = t->GetObjScale();
            // Evaluated from left to right as (f * 0.9) / f. If this gave 0.9 again, the bit
            // comparison below would prove nothing.
            EXPECT_NE(0.9, f * 0.9 / f) << "the objective scale must not round-trip";
            if (undo) t->UndoScale(1e-6, 1e-6, 1e-8, 1e-8);
        }
        ExpectSameBits(before, ImageOf(p), undo ? "undone" : "dropped");
    }
}

// Scaling on the dual: the dual's own tables and the reinterpreted matrices are restored exactly
// by UndoScale, and the given problem comes back exactly after UndoDualize or after dropping the
// transform while both changes are live.
TEST(LpScaleExactRestore, ScalingOfTheDualIsRestoredExactly) {
    const Dense a = {{3, 0.1, 7}, {0.1, 7e3, 0}, {7, 0, 0.3}, {0, 3, 0.1}, {0.7, 0.1, 3}};
    const std::vector<LpItem> rows = {Lo(0.1), Ra(-0.7, 3.3), Up(7), Lo(0.3), Ra(0.1, 7)};
    const std::vector<LpItem> cols = {Lo(0.1, 0.3), Ra(-3, 7, 0.7), Up(0.1, 3)};
    for (bool randomise : {false, true}) {
        for (bool undo : {true, false}) {
            const std::string name =
                std::string(randomise ? "random" : "equilibrated") + (undo ? ", undone" : ", dropped");
            LpTestProblem p;
            p.Build(rows, cols, a);
            // The given matrices are kept in dense form, so the final check compares values
            // exactly but not the order of entries within a vector. The row and column tables are
            // still compared as bits.
            const Dense givenCols = DenseOf(p.cols);
            const Dense givenRows = DenseOf(p.rows);
            const std::vector<std::uint64_t> givenCons = ImageOf(p.cons);
            const std::vector<std::uint64_t> givenVars = ImageOf(p.vars);
            {
                std::unique_ptr<LpTransform> t = p.Make();
                t->Dualize();
                // Taken between Dualize and Scale, as this is the state UndoScale must return to.
                // The dual's tables are read through the transform, while p.cons and p.vars belong
                // to the given problem.
                const MatrixImage dualCols = ImageOf(p.cols);
                const MatrixImage dualRows = ImageOf(p.rows);
                const std::vector<std::uint64_t> dualCons = ImageOf(*t->GetConsData());
                const std::vector<std::uint64_t> dualVars = ImageOf(*t->GetVarsData());
                t->Scale(randomise);
                ASSERT_TRUE(LpTransformPeer::IsScaled(*t)) << name;
                if (undo) {
                    t->UndoScale(1e-6, 1e-6, 1e-8, 1e-8);
                    EXPECT_TRUE(dualCols == ImageOf(p.cols)) << name;
                    EXPECT_TRUE(dualRows == ImageOf(p.rows)) << name;
                    EXPECT_TRUE(dualCons == ImageOf(*t->GetConsData())) << name;
                    EXPECT_TRUE(dualVars == ImageOf(*t->GetVarsData())) << name;
                    // The changes are undone in reverse order: the scaling first, then the dual.
                    t->UndoDualize();
                } else {
                    // Out of order: refused, and the destruction still restores everything.
                    try {
                        t->UndoDualize();
                        // Reached only if UndoDualize did not throw. After the expected exception
                        // the scaling is still live, and leaving the block makes the destructor
                        // undo both changes.
                        ADD_FAILURE() << name << ": undoing the dual under a live scaling must fail";
                    } catch (const Exc& e) {
                        EXPECT_EQ(TvoRetPosBug, e.code_) << name;
                    }
                }
            }
            EXPECT_EQ(givenCols, DenseOf(p.cols)) << name;
            EXPECT_EQ(givenRows, DenseOf(p.rows)) << name;
            EXPECT_TRUE(givenCons == ImageOf(p.cons)) << name;
            EXPECT_TRUE(givenVars == ImageOf(p.vars)) << name;
        }
    }
}

// A store kept across transforms (the node LPs' scalings): the same factors and the same exact
// restore as a transform's own copy, and once its arrays have been taken, later scalings of the
// problem allocate nothing; the store gives everything back when it goes. Two problems go through
// the same rounds, one with the store (the random factors follow each problem's own generator).
TEST(LpScaleStore, KeptArraysServeLaterScalingsWithTheSameResults) {
    const Dense a = {{3, 7, 0.1, 0}, {0.1, 0, 3, 7e3}, {7, 0.3, 0, 0.1}};
    const std::vector<LpItem> rows = {Lo(0.1, 0.3), Ra(-0.7, 3.3, 7), Up(7)};
    const std::vector<LpItem> cols = {Lo(0.1, 0.3), Ra(-3, 7, 0.7), Up(0.1, 3), Fr(0.1)};
    LpTestProblem own;
    LpTestProblem kept;
    own.Build(rows, cols, a);
    kept.Build(rows, cols, a);
    // Counted before the store exists, so the last check can show that the store frees what it
    // took.
    const std::int64_t base = PresolveBlocks(kept.tools);
    {
        // Declared outside the loop so that it outlives each transform that uses it.
        LpScaleStore store(kept.tools);
        // A value of -1 means not yet measured. The first round sets both counts and later rounds
        // must match them.
        std::int64_t scaledBlocks = -1;
        std::int64_t keptBlocks = -1;
        // Each pair is {randomise, undo}, and the four rounds cover all combinations. The first
        // one drops its transform while scaled, so the store is reused after that ending too.
        const bool rounds[][2] = {{false, true}, {true, false}, {false, false}, {true, true}};
        int k = 0;
        for (const auto& round : rounds) {
            const bool randomise = round[0], undo = round[1];
            // Each round starts from other data, so a copy left from an earlier round shows.
            ++k;
            for (LpTestProblem* p : {&own, &kept}) {
                // Array and record, and both matrix copies, get the same new value to keep the
                // problem consistent. Round 1 uses bound 0.1, cost 7 and entry 3.1, round 2 uses
                // 0.2, 3.5 and 3.2.
                p->vars.GetLosRW()[0] = p->vars.GetElemsRW()[0].lo = 0.1 * k;
                p->cons.GetObjRW()[1] = p->cons.GetElemsRW()[1].c = 7.0 / k;
                p->cols.ModifyVecVal(0)[0] = p->rows.ModifyVecVal(0)[0] = 3.0 + 0.1 * k;
            }
            const ProblemImage before = ImageOf(kept);
            std::unique_ptr<LpTransform> t = own.Make();
            std::unique_ptr<LpTransform> u = kept.Make();
            // The store is attached before Scale, so that the first scaling already takes its
            // arrays from it.
            u->SetScaleStore(&store);
            t->Scale(randomise);
            u->Scale(randomise);
            ASSERT_TRUE(LpTransformPeer::IsScaled(*u));
            for (int i = 0; i < kept.m; ++i)
                EXPECT_EQ(Bits(t->GetScaleCons()[i]), Bits(u->GetScaleCons()[i]));
            for (int j = 0; j < kept.n; ++j)
                EXPECT_EQ(Bits(t->GetScaleVars()[j]), Bits(u->GetScaleVars()[j]));
            EXPECT_TRUE(ImageOf(own.cols) == ImageOf(kept.cols));
            if (scaledBlocks < 0) scaledBlocks = PresolveBlocks(kept.tools);
            EXPECT_EQ(scaledBlocks, PresolveBlocks(kept.tools)) << "a later scaling allocated";
            if (undo) {
                t->UndoScale(1e-6, 1e-6, 1e-8, 1e-8);
                u->UndoScale(1e-6, 1e-6, 1e-8, 1e-8);
                ExpectSameBits(before, ImageOf(kept), "undone");
            }
            t.reset();
            u.reset();
            // After a dropped round this is the first check of the restored data; after an undone
            // round it shows that destruction leaves the data alone.
            ExpectSameBits(before, ImageOf(kept), "after the transform");
            if (keptBlocks < 0) keptBlocks = PresolveBlocks(kept.tools);
            // The transforms are gone here, so the blocks still counted are those held by the
            // store.
            EXPECT_EQ(keptBlocks, PresolveBlocks(kept.tools));
        }
        EXPECT_EQ(scaledBlocks, keptBlocks) << "the store keeps what a scaling takes";
    }
    EXPECT_EQ(base, PresolveBlocks(kept.tools));
}

}  // namespace
}  // namespace tvo
