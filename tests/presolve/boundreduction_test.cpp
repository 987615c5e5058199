// Bound reduction by row activities: the dual column pass, the propagation, the restore after an
// infeasibility, snapping and relaxation, the solution update, and repeatability by seed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "presolve/boundreduction.h"
#include "presolve/boundreductionmemo.h"
#include "smartptr/smartptr.h"
#include "support/testsupport.h"
#include "tools/randomgenerator.h"
#include "transform/lptestproblem.h"

namespace tvo {
namespace {

const LpItem kFreeItem{TvoBndFr, 0.0, 0.0, 0.0};

struct BoundReductionRun {
    int relaxMode = 0;
    double tol = 1e-6;
    double coefThreshold = 1e-12;
    bool columnPass = true;
    bool roundIntegers = false;
    int numCand = -1;
    int workFactor = 10;
    BoundReductionMemo* memo = nullptr;
};

class BoundReductionTest : public ::testing::Test, public LpTestProblem {
protected:
    // Runs the reduction on working copies of the tables; the originals stay in cons and vars.
    template <class SolReal>
    void Run(const BoundReductionRun& o, Sol<SolReal>* s = nullptr) {
        wRows.reset(new RowColData(cons));
        wCols.reset(new RowColData(vars));
        SmartPtrPool<int> cand(&tools, 0, __FILE__, __LINE__);
        SmartPtrPool<int> changed(&tools, 2, __FILE__, __LINE__);
        for (int i = 0; i < o.numCand; ++i) cand.GetPtr()[i] = i;
        int numChanged = 0;
        sides.assign(static_cast<std::size_t>(m), 7);
        DoPrimalBoundReduction<SolReal>(tools, o.numCand, cand.GetPtr(), numChanged, changed.GetPtr(),
                                        sides.data(), m, n, cons, vars, *wRows, *wCols, cols, rows, s,
                                        o.workFactor, o.relaxMode, o.tol, o.coefThreshold, o.columnPass,
                                        o.roundIntegers, o.memo);
        changedList.assign(changed.GetPtr(), changed.GetPtr() + numChanged);
    }
    void Run(const BoundReductionRun& o) { Run<double>(o, nullptr); }

    char Key(int j) const { return wCols->GetKeys()[j]; }
    double Lo(int j) const { return wCols->GetLos()[j]; }
    double Up(int j) const { return wCols->GetUps()[j]; }
    void SetType(int j, TvoVarType t) { vars.GetTypesRW()[j] = static_cast<char>(t); }

    // Every array and record of a working table equals the table it was copied from, byte for byte.
    static void ExpectSameBytes(const RowColData& a, const RowColData& b, int count) {
        const std::size_t k = static_cast<std::size_t>(count);
        EXPECT_EQ(0, std::memcmp(a.GetKeys(), b.GetKeys(), k));
        EXPECT_EQ(0, std::memcmp(a.GetLos(), b.GetLos(), k * sizeof(double)));
        EXPECT_EQ(0, std::memcmp(a.GetUps(), b.GetUps(), k * sizeof(double)));
        for (int j = 0; j < count; ++j) {
            EXPECT_EQ(a.GetElems()[j].key, b.GetElems()[j].key);
            EXPECT_EQ(0, std::memcmp(&a.GetElems()[j].lo, &b.GetElems()[j].lo, sizeof(double)));
            EXPECT_EQ(0, std::memcmp(&a.GetElems()[j].up, &b.GetElems()[j].up, sizeof(double)));
        }
    }

    std::unique_ptr<RowColData> wRows;
    std::unique_ptr<RowColData> wCols;
    std::vector<int> sides;
    std::vector<int> changedList;
    int tightenedAny = 0;
};

TEST_F(BoundReductionTest, DualPassAndPropagationFixByObjectiveSign) {
    // x + y <= 10 with y fixed at 1 and x worth raising: x ends fixed at 9.
    Build({{TvoBndUp, 0.0, 10.0, 0.0}}, {{TvoBndRa, 0.0, 100.0, -1.0}, {TvoBndFx, 1.0, 1.0, 0.0}},
          {{1.0, 1.0}});
    Run({});
    EXPECT_EQ(TvoBndFx, Key(0));
    EXPECT_EQ(9.0, Lo(0));
    EXPECT_EQ(9.0, Up(0));
    EXPECT_EQ(std::vector<int>{0}, changedList);
    EXPECT_EQ(1, sides[0]);  // the upper side gave the bound
    EXPECT_EQ(TvoBndFx, wCols->GetElems()[0].key);
    EXPECT_EQ(9.0, wCols->GetElems()[0].up);
}

TEST_F(BoundReductionTest, DualPassLowersColumnWithPositiveCost) {
    // x + y >= 0 with y fixed at 1 and x worth lowering: the dual pass alone fixes x at 0.
    Build({{TvoBndLo, 0.0, 0.0, 0.0}}, {{TvoBndRa, 0.0, 100.0, 1.0}, {TvoBndFx, 1.0, 1.0, 0.0}},
          {{1.0, 1.0}});
    Run({});
    EXPECT_EQ(TvoBndFx, Key(0));
    EXPECT_EQ(0.0, Lo(0));
    EXPECT_EQ(0.0, Up(0));
    EXPECT_EQ(0, sides[0]);  // the propagation did not use the row
}

// An integer x in [0, 10] with an entry of 1e6 beside y in [0, 0.4], costing 1, in a >= row: the
// dual pass may push x only as far as the row allows with y at its worst, 5e-7 short of an
// integer. A tolerance of 1e-6 in x's units would take that integer and leave the row short by
// 0.1 at every y (the program came out infeasible), where its optimum lies at the integer before.
struct DualRoundCase {
    const char* what;
    double entry, side, cost;
    bool raised;
    double bound;
};
const DualRoundCase kDualRoundCases[] = {
    {"raised", -1e6, -4999999.5, -1.0, true, 4.0},
    {"lowered", 1e6, 4000000.5, 1.0, false, 5.0},
};

class BoundReductionDualRoundTest : public BoundReductionTest,
                                    public ::testing::WithParamInterface<DualRoundCase> {};

TEST_P(BoundReductionDualRoundTest, IntegerBoundRoundsByTheRowsTolerance) {
    const DualRoundCase& c = GetParam();
    Build({{TvoBndLo, c.side, 0.0, 0.0}}, {{TvoBndRa, 0.0, 10.0, c.cost}, {TvoBndRa, 0.0, 0.4, 1.0}},
          {{c.entry, 1.0}});
    SetType(0, TvoVarTypeInt);
    BoundReductionRun o;
    o.roundIntegers = true;
    Run(o);
    EXPECT_EQ(c.bound, c.raised ? Lo(0) : Up(0)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, BoundReductionDualRoundTest, ::testing::ValuesIn(kDualRoundCases));

TEST_F(BoundReductionTest, ForcedRowFixesBothColumnsFromItsLowerSide) {
    Build({{TvoBndLo, 2.0, 0.0, 0.0}}, {{TvoBndRa, 0.0, 1.0, 0.0}, {TvoBndRa, 0.0, 1.0, 0.0}}, {{1.0, 1.0}});
    Run({});
    for (int j = 0; j < 2; ++j) {
        EXPECT_EQ(TvoBndFx, Key(j));
        EXPECT_EQ(1.0, Lo(j));
        EXPECT_EQ(1.0, Up(j));
    }
    EXPECT_EQ(-1, sides[0]);
    EXPECT_EQ(2u, changedList.size());
}

TEST_F(BoundReductionTest, OwnMissingBoundIsTheOneInfiniteTerm) {
    // x free, y in [0, 4]: x + y <= 10 gives x <= 10; x + y + z <= 10 with z free gives nothing.
    Build({{TvoBndUp, 0.0, 10.0, 0.0}, {TvoBndUp, 0.0, 10.0, 0.0}},
          {kFreeItem, {TvoBndRa, 0.0, 4.0, 0.0}, kFreeItem, kFreeItem},
          {{1.0, 1.0, 0.0, 0.0}, {0.0, 0.0, 1.0, 1.0}});
    BoundReductionRun o;
    o.columnPass = false;
    Run(o);
    EXPECT_EQ(TvoBndUp, Key(0));
    EXPECT_EQ(10.0, Up(0));
    EXPECT_EQ(TvoBndFr, Key(2));
    EXPECT_EQ(TvoBndFr, Key(3));
}

TEST_F(BoundReductionTest, IntegerBoundsRoundWithTolerance) {
    Build({{TvoBndLo, 2.0000001, 0.0, 0.0}, {TvoBndUp, 0.0, 2.9999995, 0.0}}, {{TvoBndRa, 0.0, 10.0, 0.0}},
          {{1.0}, {1.0}});
    SetType(0, TvoVarTypeInt);
    BoundReductionRun o;
    o.columnPass = false;
    o.roundIntegers = true;
    Run(o);
    EXPECT_EQ(2.0, Lo(0));
    EXPECT_EQ(3.0, Up(0));
    o.roundIntegers = false;
    Run(o);
    EXPECT_DOUBLE_EQ(2.0000001, Lo(0));
    EXPECT_DOUBLE_EQ(2.9999995, Up(0));
}

TEST_F(BoundReductionTest, InfeasibleRowRestoresTablesByteForByte) {
    // z <= 5 and a cost would tighten z; x + y >= 21 over [0, 10] is infeasible beyond the margin.
    Build({{TvoBndUp, 0.0, 5.0, 0.0}, {TvoBndLo, 21.0, 0.0, 0.0}},
          {{TvoBndRa, 0.0, 10.0, 0.0}, {TvoBndRa, 0.0, 10.0, 0.0}, {TvoBndRa, 0.0, 10.0, -1.0}},
          {{0.0, 0.0, 1.0}, {1.0, 1.0, 0.0}});
    for (int seed = 1; seed <= 4; ++seed) {
        tools.GetGenerator().Seed(static_cast<std::uint32_t>(seed));
        Run({});
        ExpectSameBytes(*wCols, vars, n);
        ExpectSameBytes(*wRows, cons, m);
    }
}

TEST_F(BoundReductionTest, CrossingWithinMarginMeetsTheOtherBound) {
    // x + y >= 20.00005 over [0, 10]: within 100 tol of the maximum, so both end at 10, not undone.
    Build({{TvoBndLo, 20.00005, 0.0, 0.0}}, {{TvoBndRa, 0.0, 10.0, 0.0}, {TvoBndRa, 0.0, 10.0, 0.0}},
          {{1.0, 1.0}});
    BoundReductionRun o;
    o.columnPass = false;
    Run(o);
    for (int j = 0; j < 2; ++j) {
        EXPECT_EQ(TvoBndFx, Key(j));
        EXPECT_EQ(10.0, Lo(j));
        EXPECT_EQ(10.0, Up(j));
    }
}

// One row a x >= L (or <= U) over x in [l, u] and the bounds of x after the reduction.
struct EdgeCase {
    TvoBoundKey rowKey;
    double side;
    double a;
    double l;
    double u;
    double wantLo;
    double wantUp;
};

// Candidates well inside, just inside, within the 1e-12 margin of, at and beyond the bound, with
// both coefficient signs, and candidates within 1e-9 of zero, which snap to it (past a bound of
// -5e-10 or 5e-10).
const EdgeCase kEdgeCases[] = {
    {TvoBndLo, 0.5, 1.0, 0.0, 1.0, 0.5, 1.0},
    {TvoBndLo, 1e-13, 1.0, 0.0, 1.0, 0.0, 1.0},
    {TvoBndLo, 0.25 + 5e-13, 1.0, 0.25, 1.0, 0.25, 1.0},
    {TvoBndLo, 0.25 + 4e-12, 1.0, 0.25, 1.0, 0.25 + 4e-12, 1.0},
    {TvoBndLo, 0.25 - 1.5e-8, 1.0, 0.25, 1.0, 0.25, 1.0},
    {TvoBndLo, -6e-10, 1.0, -5e-10, 1.0, 0.0, 1.0},
    {TvoBndLo, -4e-10, 1.0, -5e-10, 1.0, 0.0, 1.0},
    {TvoBndLo, -1e6, 1.0, 0.0, 1.0, 0.0, 1.0},
    {TvoBndLo, 500.0, 1e-3, 0.0, 1e6, 5e5, 1e6},
    {TvoBndLo, -1.0, -2.0, 0.0, 1.0, 0.0, 0.5},
    {TvoBndLo, -1.0, -2.0, 0.0, 0.5, 0.0, 0.5},
    {TvoBndLo, -1.0 - 2e-9, -2.0, 0.0, 0.5, 0.0, 0.5},
    {TvoBndUp, 1.5, 3.0, 0.0, 1.0, 0.0, 0.5},
    {TvoBndUp, 3.0 + 1e-9, 3.0, 0.0, 1.0, 0.0, 1.0},
    {TvoBndUp, 3.0 - 6e-12, 3.0, 0.0, 1.0, 0.0, 1.0 - 2e-12},
    {TvoBndUp, 6e-10, 1.0, -1.0, 5e-10, -1.0, 0.0},
    {TvoBndUp, -2.0, -4.0, 0.0, 1.0, 0.5, 1.0},
    {TvoBndUp, 1e-7, -4.0, 0.0, 1.0, 0.0, 1.0},
};

class BoundReductionEdgeTest : public BoundReductionTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(BoundReductionEdgeTest, CandidateNearItsBound) {
    const EdgeCase& c = GetParam();
    const LpItem row =
        c.rowKey == TvoBndLo ? LpItem{TvoBndLo, c.side, 0.0, 0.0} : LpItem{TvoBndUp, 0.0, c.side, 0.0};
    Build({row}, {{TvoBndRa, c.l, c.u, 0.0}}, {{c.a}});
    BoundReductionRun o;
    o.columnPass = false;
    Run(o);
    EXPECT_NEAR(c.wantLo, Lo(0), 1e-15 * (1.0 + std::fabs(c.wantLo)));
    EXPECT_NEAR(c.wantUp, Up(0), 1e-15 * (1.0 + std::fabs(c.wantUp)));
    const bool moved = c.wantLo != c.l || c.wantUp != c.u;
    EXPECT_EQ(moved ? std::vector<int>{0} : std::vector<int>{}, changedList);
}

INSTANTIATE_TEST_SUITE_P(Table, BoundReductionEdgeTest, ::testing::ValuesIn(kEdgeCases));

// One row a0 x + a1 y over x, y in [0, 1] and the bounds of x and y after the reduction.
struct TwoEntryCase {
    LpItem row;
    double a0;
    double a1;
    double wantUpX;
    double wantLoY;
    double wantUpY;
};

// Entries of very different reach: the wide entry's column tightens while the narrow one's
// cannot, on either side and with either sign; a side whose slack is beyond every entry's reach
// tightens nothing, also beside a side that does.
const TwoEntryCase kTwoEntryCases[] = {
    {{TvoBndLo, 50.0, 0.0, 0.0}, 1.0, 100.0, 1.0, 0.49, 1.0},
    {{TvoBndUp, 0.0, 50.0, 0.0}, 1.0, 100.0, 1.0, 0.0, 0.5},
    {{TvoBndLo, -50.0, 0.0, 0.0}, -1.0, -100.0, 1.0, 0.0, 0.5},
    {{TvoBndRa, 0.0, 0.5, 0.0}, 1.0, 1.0, 0.5, 0.0, 0.5},
    {{TvoBndRa, -5.0, 5.0, 0.0}, 1.0, 1.0, 1.0, 0.0, 1.0},
};

class BoundReductionTwoEntryTest : public BoundReductionTest,
                                   public ::testing::WithParamInterface<TwoEntryCase> {};

TEST_P(BoundReductionTwoEntryTest, OnlyEntriesWithTheReachTighten) {
    const TwoEntryCase& c = GetParam();
    Build({c.row}, {{TvoBndRa, 0.0, 1.0, 0.0}, {TvoBndRa, 0.0, 1.0, 0.0}}, {{c.a0, c.a1}});
    BoundReductionRun o;
    o.columnPass = false;
    Run(o);
    EXPECT_EQ(0.0, Lo(0));
    EXPECT_NEAR(c.wantUpX, Up(0), 1e-15);
    EXPECT_NEAR(c.wantLoY, Lo(1), 1e-15);
    EXPECT_NEAR(c.wantUpY, Up(1), 1e-15);
}

INSTANTIATE_TEST_SUITE_P(Table, BoundReductionTwoEntryTest, ::testing::ValuesIn(kTwoEntryCases));

// A ranged row a x + a y over x and y in [0, 0.2] whose lower side moves a bound of x before its
// upper side takes the same entry, and the key and bounds x must end with (y keeps its own).
struct RangedCase {
    LpItem row;
    double a;
    LpItem x;
    TvoBoundKey wantKey;
    double wantLo;
    double wantUp;
};

// The upper side's candidate starts from the bound the lower side has just set: x + y in
// [1, 1.5] raises x to 0.8 and leaves its upper bound; -x - y in [-0.5, 0] lowers x to 0.5 and
// leaves its lower bound; a missing bound of x (whatever its stored value) is the one the lower
// side adds.
const RangedCase kRangedCases[] = {
    {{TvoBndRa, 1.0, 1.5, 0.0}, 1.0, {TvoBndRa, 0.0, 1.0, 0.0}, TvoBndRa, 0.8, 1.0},
    {{TvoBndRa, 1.0, 1.5, 0.0}, 1.0, {TvoBndUp, -5.0, 1.0, 0.0}, TvoBndRa, 0.8, 1.0},
    {{TvoBndRa, -0.5, 0.0, 0.0}, -1.0, {TvoBndRa, 0.0, 1.0, 0.0}, TvoBndRa, 0.0, 0.5},
    {{TvoBndRa, -0.5, 0.0, 0.0}, -1.0, {TvoBndLo, 0.0, 7.0, 0.0}, TvoBndRa, 0.0, 0.5},
};

class BoundReductionRangedTest : public BoundReductionTest,
                                 public ::testing::WithParamInterface<RangedCase> {};

TEST_P(BoundReductionRangedTest, UpperSideStartsFromTheLowerSidesBound) {
    const RangedCase& c = GetParam();
    Build({c.row}, {c.x, {TvoBndRa, 0.0, 0.2, 0.0}}, {{c.a, c.a}});
    BoundReductionRun o;
    o.columnPass = false;
    Run(o);
    EXPECT_EQ(c.wantKey, Key(0));
    EXPECT_NEAR(c.wantLo, Lo(0), 1e-12);
    EXPECT_NEAR(c.wantUp, Up(0), 1e-12);
    EXPECT_EQ(TvoBndRa, Key(1));
    EXPECT_EQ(0.0, Lo(1));
    EXPECT_EQ(0.2, Up(1));
    EXPECT_EQ(-1, sides[0]);  // only the lower side moved a bound
}

INSTANTIATE_TEST_SUITE_P(Table, BoundReductionRangedTest, ::testing::ValuesIn(kRangedCases));

TEST_F(BoundReductionTest, IntegerCandidateNearItsBoundKeepsTheOptimumThroughRoundOff) {
    // 0.001 x - 61452.92 y in [22888877.28, 25414961.04] (a row as normalization leaves it, to the
    // bit) over an integer x in [-358, -297] worth lowering and a continuous y in [-952, -304]
    // worth raising: the optimum has x at -358 and the row at its lower side. The dual pass
    // raises y to that optimum's value, rounded in double; the candidate for x from the same side
    // then sits 1.8e-6 above -358, beyond the tolerance, and rounding it up would cut off every
    // optimum.
    const double ax = 0x1.0624dd2f1a9fcp-10, ay = -0x1.e019d73d758b4p+15;
    const double L = 0x1.5d41ad47feb91p+24, U = 0x1.83cd3109865bdp+24;
    Build({{TvoBndRa, L, U, 0.0}}, {{TvoBndRa, -358.0, -297.0, 1934.0}, {TvoBndRa, -952.0, -304.0, -2319.0}},
          {{ax, ay}});
    SetType(0, TvoVarTypeInt);
    BoundReductionRun o;
    o.roundIntegers = true;
    Run(o);
    EXPECT_EQ(-358.0, Lo(0));
    const double y = (L - ax * -358.0) / ay;
    EXPECT_LE(Lo(1), y + 1e-9 * std::fabs(y));
    EXPECT_GE(Up(1), y - 1e-9 * std::fabs(y));
}

TEST_F(BoundReductionTest, IntegerPointWithinTheRowToleranceIsKept) {
    // -0.04 x + y <= 0.04 * 239 - 8e-7 over an integer x in [-239, -214] and y in [0, 1]: x = -239,
    // y = 0 leaves the row 8e-7 past its side, within the tolerance (a side that presolve reduced
    // from terms of 5e8 is off by that much). The candidate for x sits 2e-5 above -239: rounding
    // it up by a tolerance in x's units would cut that point off.
    Build({{TvoBndUp, 0.0, 0.04 * 239.0 - 8e-7, 0.0}},
          {{TvoBndRa, -239.0, -214.0, 0.0}, {TvoBndRa, 0.0, 1.0, 0.0}}, {{-0.04, 1.0}});
    SetType(0, TvoVarTypeInt);
    BoundReductionRun o;
    o.columnPass = false;
    o.roundIntegers = true;
    Run(o);
    EXPECT_EQ(-239.0, Lo(0));
}

TEST_F(BoundReductionTest, RandomRelaxationWidensByColumnLength) {
    // x (12 entries): 10 <= x <= 50 from two rows, ten loose rows x + y_i <= 1000. z (1 entry): a
    // ranged row 10 <= z <= 50. w (1 entry, no upper bound of its own): w <= 50.
    const int loose = 10;
    std::vector<LpItem> r = {{TvoBndLo, 10.0, 0.0, 0.0}, {TvoBndUp, 0.0, 50.0, 0.0}};
    for (int i = 0; i < loose; ++i) r.push_back({TvoBndUp, 0.0, 1000.0, 0.0});
    r.push_back({TvoBndRa, 10.0, 50.0, 0.0});
    r.push_back({TvoBndUp, 0.0, 50.0, 0.0});
    std::vector<LpItem> c = {
        {TvoBndRa, 0.0, 100.0, 0.0}, {TvoBndRa, 0.0, 100.0, 0.0}, {TvoBndLo, 0.0, 0.0, 0.0}};
    for (int i = 0; i < loose; ++i) c.push_back({TvoBndRa, 0.0, 1.0, 0.0});
    Dense a(r.size(), std::vector<double>(c.size(), 0.0));
    a[0][0] = a[1][0] = 1.0;
    for (int i = 0; i < loose; ++i) a[2 + i][0] = a[2 + i][3 + i] = 1.0;
    a[2 + loose][1] = 1.0;
    a[3 + loose][2] = 1.0;
    Build(r, c, a);
    BoundReductionRun o;
    o.columnPass = false;
    o.relaxMode = 5;
    Run(o);
    EXPECT_EQ(TvoBndRa, Key(0));
    EXPECT_GE(10.0 - Lo(0), 1e-4);
    EXPECT_LT(10.0 - Lo(0), 1.5e-4);
    EXPECT_GE(Up(0) - 50.0, 1e-4);
    EXPECT_LT(Up(0) - 50.0, 1.5e-4);
    EXPECT_NEAR(10.0 - Lo(0), Up(0) - 50.0, 1e-12);  // one draw for both sides
    EXPECT_GE(10.0 - Lo(1), 3.0);
    EXPECT_LT(10.0 - Lo(1), 4.5);
    EXPECT_GE(Up(1) - 50.0, 3.0);
    EXPECT_LT(Up(1) - 50.0, 4.5);
    // No upper bound before the call: a tenth of the widening, the lower bound stays at its origin.
    EXPECT_EQ(TvoBndRa, Key(2));
    EXPECT_EQ(0.0, Lo(2));
    EXPECT_GE(Up(2) - 50.0, 0.3);
    EXPECT_LT(Up(2) - 50.0, 0.45);
    for (int j = 3; j < n; ++j) EXPECT_EQ(TvoBndRa, Key(j)) << j;
}

TEST_F(BoundReductionTest, NoCandidatesStillRewritesRecords) {
    Build({{TvoBndUp, 0.0, 1.0, 0.0}}, {{TvoBndRa, 0.0, 10.0, 0.0}}, {{1.0}});
    // Arrays and records disagree before the call; the records follow the arrays afterwards.
    vars.GetElemsRW()[0].up = 77.0;
    vars.GetElemsRW()[0].key = TvoBndLo;
    BoundReductionRun o;
    o.numCand = 0;
    Run(o);
    EXPECT_EQ(10.0, Up(0));
    EXPECT_EQ(10.0, wCols->GetElems()[0].up);
    EXPECT_EQ(TvoBndRa, wCols->GetElems()[0].key);
    EXPECT_TRUE(changedList.empty());
}

TEST_F(BoundReductionTest, FreeRowIsNeverProcessed) {
    Build({{TvoBndFr, 1.0, 2.0, 0.0}}, {{TvoBndRa, 0.0, 10.0, -1.0}, {TvoBndRa, 0.0, 10.0, 1.0}},
          {{1.0, 1.0}});
    BoundReductionRun o;
    o.workFactor = 1;
    Run(o);
    ExpectSameBytes(*wCols, vars, n);
    EXPECT_EQ(0, sides[0]);
}

TEST_F(BoundReductionTest, DualPassSkipsSmallPositiveEntry) {
    // Read as negative, 1e-10 x + y >= -1e-9 would raise x's lower bound to 90.
    Build({{TvoBndLo, -1e-9, 0.0, 0.0}}, {{TvoBndRa, 0.0, 100.0, -1.0}, {TvoBndFx, 0.0, 0.0, 0.0}},
          {{1e-10, 1.0}});
    BoundReductionRun o;
    o.coefThreshold = 1e-9;
    Run(o);
    EXPECT_EQ(TvoBndRa, Key(0));
    EXPECT_EQ(0.0, Lo(0));
    EXPECT_EQ(100.0, Up(0));
}

TEST_F(BoundReductionTest, CostlessColumnWithCrossingPushesKeepsItsBounds) {
    // x free at cost 0 with 3 <= x <= 5: raising gives lower 5, lowering gives upper 3. The pass
    // leaves x alone; the propagation then gives [3, 5].
    Build({{TvoBndLo, 3.0, 0.0, 0.0}, {TvoBndUp, 0.0, 5.0, 0.0}}, {kFreeItem}, {{1.0}, {1.0}});
    Run({});
    EXPECT_EQ(TvoBndRa, Key(0));
    EXPECT_EQ(3.0, Lo(0));
    EXPECT_EQ(5.0, Up(0));
}

TEST_F(BoundReductionTest, HugeCoefficientsGiveNoCandidateAndRaiseNothing) {
    Build({{TvoBndUp, 0.0, 1e300, 0.0}}, {{TvoBndRa, -1e10, 1e10, -1.0}, {TvoBndRa, -1e10, 1e10, 1.0}},
          {{1e300, 1e300}});
    int code = test::ExcCodeOf([&] { Run({}); }, 0);
    EXPECT_EQ(0, code);
    ExpectSameBytes(*wCols, vars, n);
}

TEST_F(BoundReductionTest, SolutionFollowsFixedColumns) {
    Build({{TvoBndLo, 2.0, 0.0, 0.0}},
          {{TvoBndRa, 0.0, 1.0, 0.0}, {TvoBndRa, 0.0, 1.0, 0.0}, {TvoBndRa, 0.0, 1.0, 0.0}},
          {{1.0, 1.0, 0.0}});
    // x0 at its lower bound, x1 basic, x2 untouched.
    sol.ModifyKx()[0] = TvoStaLo;
    sol.ModifyKx()[1] = TvoStaBa;
    sol.ModifyKx()[2] = TvoStaLo;
    sol.ModifyXx()[0] = 0.0;
    sol.ModifyXx()[1] = 0.25;
    sol.ModifyXx()[2] = 0.0;
    BoundReductionRun o;
    o.columnPass = false;
    o.relaxMode = 0;
    Run<double>(o, &sol);
    EXPECT_EQ(TvoStaFx, sol.GetKx()[0]);
    EXPECT_EQ(1.0, sol.GetXx()[0]);
    EXPECT_EQ(TvoStaBa, sol.GetKx()[1]);
    EXPECT_EQ(0.25, sol.GetXx()[1]);
    EXPECT_EQ(TvoStaLo, sol.GetKx()[2]);
}

// A random sparse problem with mixed keys, for the repeatability check.
void BuildRandomProblem(LpTestProblem& p, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-5.0, 5.0);
    const int rowsN = 30, colsN = 25;
    std::vector<LpItem> r, c;
    for (int i = 0; i < rowsN; ++i) {
        const double lo = u(rng), w = std::fabs(u(rng));
        const TvoBoundKey keys[] = {TvoBndLo, TvoBndUp, TvoBndRa, TvoBndFr};
        r.push_back({keys[rng() % 4], lo, lo + w + 20.0, 0.0});
    }
    for (int j = 0; j < colsN; ++j) {
        const TvoBoundKey keys[] = {TvoBndLo, TvoBndUp, TvoBndRa, TvoBndRa, TvoBndFr};
        c.push_back({keys[rng() % 5], -10.0 + u(rng), 10.0 + u(rng), std::round(u(rng))});
    }
    Dense a(rowsN, std::vector<double>(colsN, 0.0));
    for (int i = 0; i < rowsN; ++i)
        for (int j = 0; j < colsN; ++j)
            if (rng() % 5 == 0) a[i][j] = std::round(u(rng) * 4.0) / 4.0;
    p.Build(r, c, a);
}

TEST_F(BoundReductionTest, SameSeedSameResultInBothPrecisions) {
    BuildRandomProblem(*this, 11);
    for (int mode : {0, 1, 5}) {
        BoundReductionRun o;
        o.relaxMode = mode;
        tools.GetGenerator().Seed(1234);
        Run<double>(o, nullptr);
        const RowColData firstCols(*wCols);
        const std::vector<int> firstList = changedList;
        const std::vector<int> firstSides = sides;
        tools.GetGenerator().Seed(1234);
        Run<long double>(o, nullptr);
        ExpectSameBytes(*wCols, firstCols, n);
        EXPECT_EQ(firstList, changedList) << mode;
        EXPECT_EQ(firstSides, sides) << mode;
    }
}

// A call that reuses the answers kept by the calls before it ends exactly as a fresh call, while
// bounds, keys, row sides, costs, types, coefficients and settings change between the calls: the
// working tables, the changed list, the used sides and the generator's next draw are equal. An
// answer kept for an input that changed would end differently.
TEST_F(BoundReductionTest, KeptAnswersEndAsAFreshCall) {
    {
        const unsigned seed = 11;
        BuildRandomProblem(*this, seed);
        bool anyTightened = false;
        BoundReductionMemo memo;
        // Coefficient q of column j, written in both matrices.
        auto setCoef = [&](int j, int q, double v) {
            const int i = cols.GetVecIdx(j)[q];
            cols.ModifyVecVal(j)[q] = v;
            for (int p = 0; p < rows.GetVecLen(i); ++p)
                if (rows.GetVecIdx(i)[p] == j) rows.ModifyVecVal(i)[p] = v;
        };
        const char key4 = vars.GetKeys()[4];
        const double lo4 = vars.GetLos()[4], up4 = vars.GetUps()[4];
        std::vector<std::function<void(BoundReductionRun&)>> steps = {
            [](BoundReductionRun&) {},
            [](BoundReductionRun&) {},  // the same inputs again
            [&](BoundReductionRun&) {
                vars.SetKeyI(3, TvoBndRa);
                vars.SetLoI(3, 0.0);
                vars.SetUpI(3, 0.5);
            },
            [&](BoundReductionRun&) {
                cons.SetKeyI(5, TvoBndRa);
                cons.SetLoI(5, -1.0);
                cons.SetUpI(5, 1.0);
            },
            [&](BoundReductionRun&) { vars.SetObjI(7, -vars.GetObj()[7] - 1.0); },
            [&](BoundReductionRun&) {
                for (int j = 0; j < n; ++j)
                    if (cols.GetVecLen(j) > 0) {
                        setCoef(j, 0, 3.0 * cols.GetVecVal(j)[0]);
                        break;
                    }
            },
            // Coefficients inside and at the end of the vectors that lie back to back, which the
            // memo compares a run at a time.
            [&](BoundReductionRun&) {
                const int j = n / 2;
                if (cols.GetVecLen(j) > 0) setCoef(j, cols.GetVecLen(j) - 1, -2.0 * cols.GetVecVal(j)[0]);
            },
            [&](BoundReductionRun&) {
                for (int j = n - 1; j >= 0; --j)
                    if (cols.GetVecLen(j) > 0) {
                        setCoef(j, cols.GetVecLen(j) - 1, 0.5 * cols.GetVecVal(j)[cols.GetVecLen(j) - 1]);
                        break;
                    }
            },
            [&](BoundReductionRun&) {
                vars.SetKeyI(4, TvoBndFx);
                vars.SetUpI(4, vars.GetLos()[4]);
            },
            [&](BoundReductionRun&) {
                vars.SetKeyI(4, key4);
                vars.SetLoI(4, lo4);
                vars.SetUpI(4, up4);
            },
            [&](BoundReductionRun& o) { o.tol = 1e-5; },
            [&](BoundReductionRun& o) {
                o.roundIntegers = true;
                SetType(1, TvoVarTypeInt);
            },
            [&](BoundReductionRun& o) {
                o.roundIntegers = true;
                SetType(2, TvoVarTypeInt);
            },
            [&](BoundReductionRun& o) { o.roundIntegers = true; },
        };
        int step = 0;
        for (auto& change : steps) {
            BoundReductionRun o;
            o.relaxMode = 5;
            change(o);
            tools.GetGenerator().Seed(99);
            Run(o);
            const RowColData rowsFresh(*wRows), colsFresh(*wCols);
            const std::vector<int> listFresh = changedList, sidesFresh = sides;
            const double drawFresh = tools.GetGenerator()();
            o.memo = &memo;
            tools.GetGenerator().Seed(99);
            Run(o);
            ExpectSameBytes(*wCols, colsFresh, n);
            ExpectSameBytes(*wRows, rowsFresh, m);
            EXPECT_EQ(listFresh, changedList) << seed << " step " << step;
            EXPECT_EQ(sidesFresh, sides) << seed << " step " << step;
            EXPECT_EQ(drawFresh, tools.GetGenerator()()) << seed << " step " << step;
            anyTightened = anyTightened || !listFresh.empty();
            ++step;
        }
        // The calls propagate, so the kept answers of tightening rows are in play.
        EXPECT_TRUE(anyTightened);
    }
}

TEST_F(BoundReductionTest, TightenedBoundsKeepEveryFeasiblePoint) {
    // Propagation only cuts off infeasible points: rows are built around a few sampled points of
    // the column bounds (tight on some sides), and every such point must stay within the new bounds.
    for (unsigned seed = 1; seed <= 8; ++seed) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> u(-5.0, 5.0);
        const int rowsN = 20, colsN = 15, numPoints = 4;
        std::vector<LpItem> c;
        for (int j = 0; j < colsN; ++j) {
            const TvoBoundKey keys[] = {TvoBndLo, TvoBndUp, TvoBndRa, TvoBndRa, TvoBndFr};
            c.push_back({keys[rng() % 5], -10.0 + u(rng), 10.0 + u(rng), 0.0});
        }
        std::vector<std::vector<double>> points(numPoints, std::vector<double>(colsN));
        for (auto& x : points)
            for (int j = 0; j < colsN; ++j) {
                const bool hasLo = c[j].key == TvoBndLo || c[j].key == TvoBndRa;
                const bool hasUp = c[j].key == TvoBndUp || c[j].key == TvoBndRa;
                const double lo = hasLo ? c[j].lo : -30.0, up = hasUp ? c[j].up : 30.0;
                x[j] = std::uniform_real_distribution<double>(lo, up)(rng);
            }
        Dense a(rowsN, std::vector<double>(colsN, 0.0));
        std::vector<LpItem> r;
        for (int i = 0; i < rowsN; ++i) {
            for (int j = 0; j < colsN; ++j)
                if (rng() % 4 == 0) a[i][j] = std::round(u(rng) * 4.0) / 4.0;
            double lo = 1e300, up = -1e300;
            for (const auto& x : points) {
                double s = 0.0;
                for (int j = 0; j < colsN; ++j) s += a[i][j] * x[j];
                lo = std::min(lo, s);
                up = std::max(up, s);
            }
            const TvoBoundKey keys[] = {TvoBndLo, TvoBndUp, TvoBndRa};
            r.push_back({keys[rng() % 3], lo - 1e-6, up + 1e-6, 0.0});
        }
        LpTestProblem p;
        p.Build(r, c, a);
        for (int mode : {0, 1}) {
            RowColData wr(p.cons), wc(p.vars);
            SmartPtrPool<int> cand(&p.tools, 0, __FILE__, __LINE__);
            SmartPtrPool<int> changed(&p.tools, 2, __FILE__, __LINE__);
            int numChanged = 0;
            DoPrimalBoundReduction<double>(p.tools, -1, cand.GetPtr(), numChanged, changed.GetPtr(), nullptr,
                                           p.m, p.n, p.cons, p.vars, wr, wc, p.cols, p.rows, nullptr, 10,
                                           mode, 1e-9, 1e-12, false, false);
            for (const std::vector<double>& x : points)
                for (int j = 0; j < p.n; ++j) {
                    const char k = wc.GetKeys()[j];
                    if (k == TvoBndLo || k == TvoBndRa || k == TvoBndFx) {
                        EXPECT_GE(x[j], wc.GetLos()[j] - 1e-7) << seed << " " << j;
                    }
                    if (k == TvoBndUp || k == TvoBndRa || k == TvoBndFx) {
                        EXPECT_LE(x[j], wc.GetUps()[j] + 1e-7) << seed << " " << j;
                    }
                }
            tightenedAny += numChanged;
        }
    }
    EXPECT_GT(tightenedAny, 0);
}

}  // namespace
}  // namespace tvo
