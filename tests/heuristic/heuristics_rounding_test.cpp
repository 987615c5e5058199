// The three rounding heuristics on hand-made LP points of small problems.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "heuristic/roundingcase.h"
#include "heuristic/roundingdata.h"

namespace tvo {
namespace {

// Columns x0 (binary, cost c0), x1 (integer 0..5), x2 (integer 0..3), y (continuous 0..10); rows
// x0 + x1 <= 10 (out of reach), x1 >= 1, x2 - y = 0. x0 and x2 are basic beside row 0.
void BuildLockCase(RoundingCase& c, double c0, double x2) {
    c.Build({{TvoBndUp, 0, 10, 0}, {TvoBndLo, 1, 0, 0}, {TvoBndFx, 0, 0, 0}},
            {{TvoBndRa, 0, 1, c0}, {TvoBndRa, 0, 5, 0}, {TvoBndRa, 0, 3, 0}, {TvoBndRa, 0, 10, 0}},
            {{1, 1, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, -1}},
            {TvoVarTypeBin, TvoVarTypeInt, TvoVarTypeInt, TvoVarTypeCont});
    c.SetPoint({0.5, 1.0, x2, x2}, {0, 3, 5}, {TvoStaBa, TvoStaLo, TvoStaFx},
               {TvoStaBa, TvoStaLo, TvoStaBa, TvoStaSb});
}

TEST(LockRounding, UnlockedCandidatesAtNoCostSolveThePoint) {
    RoundingCase c;
    BuildLockCase(c, -1.0, 2.0);
    ASSERT_EQ(c.count, 1);
    EXPECT_EQ(c.Lock(), HeuRetSolved);
    EXPECT_EQ(c.X(0), 1.0);
    EXPECT_EQ(c.p.sol.GetXb()[1], 1.0);  // basis position of x0
    EXPECT_EQ(c.p.sol.GetXs()[0], 2.0);
    EXPECT_EQ(c.p.sol.GetKs()[1], TvoStaLo);
}

TEST(LockRounding, CandidateLockedBothWaysStaysFractional) {
    RoundingCase c;
    BuildLockCase(c, 0.0, 1.5);
    ASSERT_EQ(c.count, 2);
    EXPECT_EQ(c.Lock(), HeuRetImproved);
    EXPECT_EQ(c.X(0), 1.0);
    EXPECT_EQ(c.X(2), 1.5);
}

TEST(LockRounding, RaisedObjectiveOrMovedRowGivesFoundOrPartial) {
    RoundingCase all;
    BuildLockCase(all, 1.0, 2.0);  // rounding up x0 costs 1
    EXPECT_EQ(all.Lock(), HeuRetFound);
    RoundingCase some;
    BuildLockCase(some, 1.0, 1.5);
    EXPECT_EQ(some.Lock(), HeuRetPartial);
}

TEST(LockRounding, NegativeValuesRoundToIntegers) {
    // x0 integer in [-5, 5] at -0.3 with cost -1 and no row in reach: rounded up to 0, not to 0.4.
    RoundingCase c;
    c.Build({{TvoBndUp, 0, 10, 0}}, {{TvoBndRa, -5, 5, -1}}, {{1}}, {TvoVarTypeInt});
    c.SetPoint({-0.3}, {1}, {TvoStaBa}, {TvoStaBa});
    ASSERT_EQ(c.count, 1);
    EXPECT_EQ(c.Lock(), HeuRetSolved);
    EXPECT_NEAR(c.X(0), 0.0, 1e-12);
}

TEST(ShiftRounding, PositiveCostRoundsUp) {
    RoundingCase c;
    c.Build({{TvoBndLo, 1.5, 0, 0}}, {{TvoBndRa, 0, 5, 1}}, {{1}}, {TvoVarTypeInt});
    c.SetPoint({1.5}, {1}, {TvoStaLo}, {TvoStaBa});
    ASSERT_EQ(c.Shift(), HeuRetFound);
    EXPECT_EQ(c.X(0), 2.0);
    EXPECT_EQ(c.p.sol.GetXs()[0], 2.0);
    EXPECT_EQ(c.p.sol.GetKs()[0], TvoStaBa);
}

TEST(ShiftRounding, UnrepairableRowGivesNothing) {
    // x0 + x1 = 1 and x0 - x1 = 0 have no integer point.
    RoundingCase c;
    c.Build({{TvoBndFx, 1, 1, 0}, {TvoBndFx, 0, 0, 0}}, {{TvoBndRa, 0, 5, 1}, {TvoBndRa, 0, 5, 1}},
            {{1, 1}, {1, -1}}, {TvoVarTypeInt, TvoVarTypeInt});
    c.SetPoint({0.5, 0.5}, {2, 3}, {TvoStaFx, TvoStaFx}, {TvoStaBa, TvoStaBa});
    EXPECT_EQ(c.Shift(), HeuRetNone);
    EXPECT_EQ(c.X(0), 0.5);
}

TEST(ShiftRounding, SingletonColumnRepairsTheRow) {
    // Rounding x0 up breaks x0 + s <= 2; the singleton s shifts down by a half to repair it (x0 also
    // sits in x0 <= 3, so it is no singleton).
    RoundingCase c;
    c.Build({{TvoBndUp, 0, 2, 0}, {TvoBndUp, 0, 3, 0}}, {{TvoBndRa, 0, 5, 1}, {TvoBndRa, 0, 4, 0}},
            {{1, 1}, {1, 0}}, {TvoVarTypeInt, TvoVarTypeCont});
    c.SetPoint({1.5, 0.5}, {2, 1}, {TvoStaUp, TvoStaBa}, {TvoStaBa, TvoStaSb});
    ASSERT_EQ(c.Shift(), HeuRetFound);
    EXPECT_EQ(c.X(0), 2.0);
    EXPECT_NEAR(c.X(1), 0.0, 1e-12);
    EXPECT_LE(c.p.sol.GetXs()[0], 2.0 + 1e-9);
}

TEST(ShiftRounding, ContinuousShiftRepairsWhatNoSingletonCan) {
    // x0 + x2 + y <= 3 and x0 + x2 + y <= 10, no singleton column. Rounding x0 up breaks the first
    // row by a half; only the continuous y may shift for it (the integral x2 stays), down to 0.
    RoundingCase c;
    c.Build({{TvoBndUp, 0, 3, 0}, {TvoBndUp, 0, 10, 0}},
            {{TvoBndRa, 0, 5, 1}, {TvoBndRa, 0, 5, 0}, {TvoBndRa, 0, 4, 0}}, {{1, 1, 1}, {1, 1, 1}},
            {TvoVarTypeInt, TvoVarTypeInt, TvoVarTypeCont});
    c.SetPoint({1.5, 1.0, 0.5}, {2, 1}, {TvoStaUp, TvoStaBa}, {TvoStaBa, TvoStaSb, TvoStaSb});
    ASSERT_EQ(c.Shift(), HeuRetFound);
    EXPECT_EQ(c.X(0), 2.0);
    EXPECT_EQ(c.X(1), 1.0);
    EXPECT_NEAR(c.X(2), 0.0, 1e-12);
    EXPECT_LE(c.p.sol.GetXs()[0], 3.0 + 1e-9);
}

TEST(ShiftRounding, BoundsTheKeysLackAreNeverRead) {
    // The side a key lacks holds a value that would be violated were it a bound: x0 (integer,
    // lower bound only) at 1.5 below its unused upper field, y (upper bound only) below its unused
    // lower field, and row x0 + y <= 10 below its unused lower field. Only x0 moves.
    RoundingCase c;
    c.Build({{TvoBndUp, 50, 10, 0}}, {{TvoBndLo, 0, -7, 1}, {TvoBndUp, 20, 10, 0}}, {{1, 1}},
            {TvoVarTypeInt, TvoVarTypeCont});
    c.SetPoint({1.5, 1.0}, {1}, {TvoStaSb}, {TvoStaBa, TvoStaSb});
    ASSERT_EQ(c.Shift(), HeuRetFound);
    EXPECT_EQ(c.X(0), 2.0);
    EXPECT_EQ(c.X(1), 1.0);
    EXPECT_EQ(c.p.sol.GetXs()[0], 3.0);
}

TEST(ShiftRounding, OnlyAPointBelowTheBoundIsWrittenBack) {
    // Costs on both rows and columns, so the bar's objective must sum the same terms as the
    // solution's own objective to the last bit: just above it the point is taken, at it refused.
    auto build = [](RoundingCase& c) {
        c.Build({{TvoBndUp, 0, 3, 0.3}, {TvoBndUp, 0, 10, -0.7}},
                {{TvoBndRa, 0, 5, 0.1}, {TvoBndRa, 0, 5, 0.0}, {TvoBndRa, 0, 4, 0.7}}, {{1, 1, 1}, {1, 1, 1}},
                {TvoVarTypeInt, TvoVarTypeInt, TvoVarTypeCont});
        c.SetPoint({1.5, 1.0, 0.5}, {2, 1}, {TvoStaUp, TvoStaBa}, {TvoStaBa, TvoStaSb, TvoStaSb});
    };
    const double start[] = {1.5, 1.0, 0.5};
    const double objConst = 0.25;
    RoundingCase plain;
    build(plain);
    ASSERT_EQ(plain.Shift(), HeuRetFound);
    const double v = plain.p.sol.GetPrimalObj(plain.p.m, plain.p.n, plain.p.cons, plain.p.vars, objConst);
    const struct {
        double bound;
        bool taken;
    } cases[] = {{std::nextafter(v, DBL_MAX), true}, {DBL_MAX, true}, {v, false}, {v - 1.0, false}};
    for (const auto& t : cases) {
        RoundingCase c;
        build(c);
        EXPECT_EQ(c.ShiftBelow(objConst, t.bound), t.taken ? HeuRetFound : HeuRetNone) << t.bound;
        for (int j = 0; j < c.p.n; ++j) EXPECT_EQ(c.X(j), t.taken ? plain.X(j) : start[j]);
        EXPECT_EQ(c.p.sol.GetXs()[0], t.taken ? plain.p.sol.GetXs()[0] : 3.0);
    }
}

TEST(ShiftRounding, StartPointClipsToTheBoundsTheKeyHas) {
    // One continuous column in y <= 1e6: the point starts from the LP value clipped into the
    // bounds the key has (a field the key lacks holds a value that would clip were it read), and
    // the basic value follows the basic item, the column or the row.
    const struct {
        TvoBoundKey key;
        double lo, up, v, expected;
    } cases[] = {
        {TvoBndLo, 0, -7, -1, 0}, {TvoBndLo, 0, -7, 5, 5},  {TvoBndUp, 20, 10, 12, 10},
        {TvoBndUp, 20, 10, 3, 3}, {TvoBndRa, 1, 4, 0.5, 1}, {TvoBndRa, 1, 4, 4.5, 4},
        {TvoBndRa, 1, 4, 2, 2},   {TvoBndFx, 2, 2, 3, 2},   {TvoBndFx, 2, 2, -3, 2},
        {TvoBndFr, 5, -5, 0, 0},  {TvoBndFr, 5, -5, 7, 7},  {TvoBndFr, 5, -5, -7, -7},
    };
    for (const auto& t : cases) {
        for (const int basic : {0, 1}) {
            RoundingCase c;
            c.Build({{TvoBndUp, 0, 1e6, 0}}, {{t.key, t.lo, t.up, 0}}, {{1}}, {TvoVarTypeCont});
            c.SetPoint({t.v}, {basic}, {basic == 0 ? TvoStaBa : TvoStaSb},
                       {basic == 1 ? TvoStaBa : TvoStaSb});
            ASSERT_EQ(c.Shift(), HeuRetFound) << t.key << " " << t.v;
            EXPECT_EQ(c.X(0), t.expected) << t.key << " " << t.v;
            EXPECT_EQ(c.p.sol.GetXs()[0], t.expected) << t.key << " " << t.v;
            EXPECT_EQ(c.p.sol.GetXb()[0], t.expected) << t.key << " " << t.v << " basic " << basic;
        }
    }
}

TEST(ShiftRounding, RoundsIntegerTypesButNotFixedColumns) {
    // In x0 + x1 + x2 + x3 + y <= 100: binary x0 and semi-integer x3 with cost 1 round up,
    // integer x2 with cost -1 rounds down, the fixed integer x1 (cost 0, which would draw a
    // direction) keeps its value and the continuous y its own.
    RoundingCase c;
    c.Build({{TvoBndUp, 0, 100, 0}},
            {{TvoBndRa, 0, 1, 1},
             {TvoBndFx, 1.5, 1.5, 0},
             {TvoBndRa, 0, 5, -1},
             {TvoBndRa, 0, 5, 1},
             {TvoBndRa, 0, 9, 0}},
            {{1, 1, 1, 1, 1}},
            {TvoVarTypeBin, TvoVarTypeInt, TvoVarTypeInt, TvoVarTypeSemiInt, TvoVarTypeCont});
    c.SetPoint({0.5, 1.5, 2.5, 0.5, 0.25}, {0}, {TvoStaBa},
               {TvoStaSb, TvoStaFx, TvoStaSb, TvoStaSb, TvoStaSb});
    ASSERT_EQ(c.Shift(), HeuRetFound);
    const double expected[] = {1.0, 1.5, 2.0, 1.0, 0.25};
    for (int j = 0; j < 5; ++j) EXPECT_EQ(c.X(j), expected[j]) << j;
    EXPECT_NEAR(c.p.sol.GetXs()[0], 5.75, 1e-12);
}

TEST(RoundingRowScan, FindsTheRowsOutsideTheirFieldsInOrder) {
    // The scan reads two rows at a time: a row in either lane, in a row count's odd last place, at
    // a field within tau or with a NaN activity or infinite fields must come out as the plain tests
    // of activity against lo - tau and up + tau give it.
    const double tau = 1e-6;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        std::vector<double> act, lo, up;
        std::vector<int> outside;
    } cases[] = {
        {{}, {}, {}, {}},
        {{-1}, {0}, {5}, {0}},
        {{0}, {0}, {5}, {}},
        {{1, 7}, {0, 0}, {5, 5}, {1}},
        {{-1, 2, 6}, {0, 0, 0}, {5, 5, 5}, {0, 2}},
        {{-5e-7, 5 + 5e-7, 0}, {0, 0, 0}, {5, 5, 5}, {}},
        {{nan, 1e300, -1e300, 3}, {0, -inf, -inf, 4}, {5, inf, inf, 5}, {3}},
        {{1, 1, -2, 9, 1}, {0, 0, 0, 0, 0}, {5, 5, 5, 5, 5}, {2, 3}},
    };
    for (const auto& c : cases) {
        const int m = static_cast<int>(c.act.size());
        std::vector<int> found;
        for (int i = NextRowOutside(0, m, c.lo.data(), c.up.data(), c.act.data(), tau); i < m;
             i = NextRowOutside(i + 1, m, c.lo.data(), c.up.data(), c.act.data(), tau))
            found.push_back(i);
        EXPECT_EQ(found, c.outside) << "rows " << m;
    }
}

// x0 integer 0..3 with cost 1 in x0 + y <= 5 (reachable: one up-lock, no down-lock).
void BuildGreedyCase(RoundingCase& c) {
    c.Build({{TvoBndUp, 0, 5, 0}}, {{TvoBndRa, 0, 3, 1}, {TvoBndRa, 0, 10, 0}}, {{1, 1}},
            {TvoVarTypeInt, TvoVarTypeCont});
    c.SetPoint({0.5, 1.0}, {1}, {TvoStaBa}, {TvoStaBa, TvoStaSb});
}

TEST(GreedyRounding, StopsWhenTheObjectiveReachesTheCutoff) {
    RoundingCase cut;
    BuildGreedyCase(cut);
    ASSERT_EQ(cut.count, 1);
    EXPECT_EQ(cut.Greedy(10.0, 10.2), HeuRetNone);
    RoundingCase open;
    BuildGreedyCase(open);
    ASSERT_EQ(open.Greedy(10.0, DBL_MAX), HeuRetFound);
    // More up-locks than down-locks: rounded up.
    EXPECT_EQ(open.X(0), 1.0);
    EXPECT_EQ(open.p.sol.GetXb()[0], 1.0);
    EXPECT_EQ(open.p.sol.GetXs()[0], 2.0);
}

TEST(GreedyRounding, AnUnusedLowerFieldViolatesNoRow) {
    // x0 integer 0..3 at a half in x0 + y <= 5, x0 - y >= -1 and x0 - y >= -2 (y at 1 in 0..10):
    // one up-lock, two down-locks, so it is rounded down. The first row's unused lower field holds
    // 50: read as a bound, the row would look violated and its repair would round x0 up.
    RoundingCase c;
    c.Build({{TvoBndUp, 50, 5, 0}, {TvoBndLo, -1, 0, 0}, {TvoBndLo, -2, 0, 0}},
            {{TvoBndRa, 0, 3, 0}, {TvoBndRa, 0, 10, 0}}, {{1, 1}, {1, -1}, {1, -1}},
            {TvoVarTypeInt, TvoVarTypeCont});
    c.SetPoint({0.5, 1.0}, {2, 1, 3}, {TvoStaSb, TvoStaBa, TvoStaBa}, {TvoStaBa, TvoStaSb});
    ASSERT_EQ(c.count, 1);
    ASSERT_EQ(c.Greedy(0.0, DBL_MAX), HeuRetFound);
    EXPECT_EQ(c.X(0), 0.0);
    EXPECT_EQ(c.p.sol.GetXs()[0], 1.0);
}

TEST(GreedyRounding, SlackCandidateGivesNothing) {
    RoundingCase c;
    BuildGreedyCase(c);
    c.p.sol.ModifyBasisHead()[0] = 0;  // the row is basic now
    EXPECT_EQ(c.Greedy(0.0, DBL_MAX), HeuRetNone);
    EXPECT_EQ(c.X(0), 0.5);
}

}  // namespace
}  // namespace tvo
