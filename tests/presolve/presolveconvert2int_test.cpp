// Continuous columns that equality rows force to integral values, declared integer or binary.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "memmanager/memalloc.h"
#include "memmanager/memman.h"
#include "presolvemipfixture.h"
#include "support/countedpeak.h"

namespace tvo {
namespace {

constexpr char kI = TvoVarTypeInt;
constexpr char kC = TvoVarTypeCont;

class Convert2IntTest : public ::testing::Test, public MipPresolveProblem {
public:
    int Convert() { return presolve->PresolveDoConvert2Int(*work, presolve->stats_); }
    std::vector<double> Row(int i) { return DenseOf(cols)[static_cast<std::size_t>(i)]; }
};

TEST_F(Convert2IntTest, IntegralRowDeclaresItsContinuousColumnInteger) {
    // x + 2y - z = 4 with y, z integer: x keeps its fractional bounds.
    SetUpMip({{TvoBndFx, 4, 4, 0}}, {{TvoBndRa, 0.5, 10.5, 1}, {TvoBndRa, 0, 5, 0}, {TvoBndRa, 0, 5, 0}},
             {{1, 2, -1}}, {kC, kI, kI});
    EXPECT_EQ(Convert(), 1);
    EXPECT_EQ(vars.GetTypes()[0], TvoVarTypeInt);
    EXPECT_EQ(vars.GetLos()[0], 0.5);
    EXPECT_EQ(vars.GetUps()[0], 10.5);
    EXPECT_EQ(StackTypes(), std::vector<int>{ActConvert2Int});
    EXPECT_EQ(presolve->actionCount_[ActConvert2Int], 2);  // the record and the scan
    CheckPresolveWork(*work, presolve->stats_, true);
    UndoAll();
    EXPECT_EQ(vars.GetTypes()[0], TvoVarTypeCont);
}

// The per-row counts of integer, integral and zero entries and the candidate rows' positions are
// counted in the presolve's class while the scan runs: the row x + 2y - z = 4 above, under a tall
// stack of rows on y alone.
TEST_F(Convert2IntTest, PerRowCountsAreCountedInThePresolveClass) {
    const int rowsBelow = 300;
    std::vector<LpItem> rowItems = {{TvoBndFx, 4, 4, 0}};
    Dense a = {{1, 2, -1}};
    rowItems.resize(rowsBelow + 1, LpItem{TvoBndUp, 0, 4, 0});
    a.resize(rowsBelow + 1, std::vector<double>{0, 1, 0});
    SetUpMip(rowItems, {{TvoBndRa, 0.5, 10.5, 1}, {TvoBndRa, 0, 5, 0}, {TvoBndRa, 0, 5, 0}}, a, {kC, kI, kI});
    int converted = 0;
    const int64_t grown = memtest::PeakGrowth(tools.GetMem()->GetMemAlloc().GetStats(), MemStatPresolve,
                                              [&] { converted = Convert(); });
    EXPECT_EQ(converted, 1);
    EXPECT_EQ(vars.GetTypes()[0], TvoVarTypeInt);
    EXPECT_GE(grown, static_cast<int64_t>(4 * sizeof(int)) * m);
}

TEST_F(Convert2IntTest, FractionalCoefficientsScaleRowThenColumn) {
    // 0.5y + 0.5z + x = 1, x in [0, 1.2]: y + z + 2x = 2, then x' = 2x in [0, 2.4] rounded to [0, 2].
    SetUpMip({{TvoBndFx, 1, 1, 0}}, {{TvoBndRa, 0, 5, 0}, {TvoBndRa, 0, 5, 0}, {TvoBndRa, 0, 1.2, 3}},
             {{0.5, 0.5, 1}}, {kI, kI, kC});
    EXPECT_EQ(Convert(), 1);
    EXPECT_EQ(StackTypes(), (std::vector<int>{ActScaleRow, ActScaleVar, ActTightBounds, ActConvert2Int}));
    EXPECT_EQ(Row(0), (std::vector<double>{1, 1, 1}));
    EXPECT_DOUBLE_EQ(cons.GetLos()[0], 2.0);
    EXPECT_EQ(vars.GetUps()[2], 2.0);
    EXPECT_EQ(vars.GetTypes()[2], TvoVarTypeInt);
    EXPECT_DOUBLE_EQ(vars.GetObj()[2], 1.5);
    CheckPresolveWork(*work, presolve->stats_, true);

    // The type record alone restores only the type.
    PostsolveWorkWrapper post(*presolve);
    PresolveAction* top = presolve->stack_.back();
    presolve->stack_.pop_back();
    top->Postsolve(presolve->stats_, post);
    presolve->FreeStackItem(top);
    EXPECT_EQ(vars.GetTypes()[2], TvoVarTypeCont);
    EXPECT_EQ(vars.GetUps()[2], 2.0);
    UndoAll();
    EXPECT_EQ(Row(0), (std::vector<double>{0.5, 0.5, 1}));
    EXPECT_DOUBLE_EQ(vars.GetUps()[2], 1.2);
}

TEST_F(Convert2IntTest, FractionalRightHandSideScalesTheRow) {
    // 3y + x = 2.5: 6y + 2x = 5, then x' = 2x.
    SetUpMip({{TvoBndFx, 2.5, 2.5, 0}}, {{TvoBndRa, 0, 5, 0}, {TvoBndRa, 0, 3, 0}}, {{3, 1}}, {kI, kC});
    EXPECT_EQ(Convert(), 1);
    EXPECT_EQ(StackTypes(), (std::vector<int>{ActScaleRow, ActScaleVar, ActConvert2Int}));
    EXPECT_EQ(Row(0), (std::vector<double>{6, 1}));
    EXPECT_DOUBLE_EQ(cons.GetLos()[0], 5.0);
    EXPECT_DOUBLE_EQ(vars.GetUps()[1], 6.0);
    EXPECT_EQ(vars.GetTypes()[1], TvoVarTypeInt);
}

// y integer, x continuous in a * y + c * x = b. The column scaled by c' (its coefficient in the
// row once the row is integral) has integrality tolerance tolInt / c' in x's unit; past the
// multiplier bound 1000 that is below the LP's rounding on the scaled column's large values, so
// such a column stays continuous (and the row unscaled by the right-hand side's factor).
TEST_F(Convert2IntTest, ColumnScaleStaysWithinTheMultiplierBound) {
    struct ScaleCase {
        double a, c, b;
        bool converted;
    };
    const ScaleCase cases[] = {
        {1, 1000, 5, true},        // c' = 1000
        {1, 2000, 4000, false},    // c' = 2000 without scaling
        {3, 8, 2.5, true},         // row * 2: c' = 16
        {0.5, 8, 63.876, false},   // row * 2, then * 1000 for the right-hand side: c' = 16000
        {0.25, 0.5, 0.125, true},  // row * 4, then * 2: c' = 4
    };
    for (const ScaleCase& k : cases) {
        MipPresolveProblem t;
        t.SetUpMip({{TvoBndFx, k.b, k.b, 0}}, {{TvoBndRa, 0, 5, 0}, {TvoBndRa, 0, 10, 0}}, {{k.a, k.c}},
                   {kI, kC});
        EXPECT_EQ(t.presolve->PresolveDoConvert2Int(*t.work, t.presolve->stats_), k.converted ? 1 : 0)
            << k.a << " " << k.c << " " << k.b;
        EXPECT_EQ(t.vars.GetTypes()[1], k.converted ? TvoVarTypeInt : TvoVarTypeCont) << k.c;
        if (!k.converted) {
            EXPECT_EQ(t.vars.GetUps()[1], 10.0) << k.c;  // not scaled
        }
        EXPECT_EQ(RaisedCode([&] { CheckPresolveWork(*t.work, t.presolve->stats_, true); }), 0);
    }
}

TEST_F(Convert2IntTest, TinyCoefficientIsNoCandidate) {
    SetUpMip({{TvoBndFx, 1, 1, 0}}, {{TvoBndRa, 0, 5, 0}, {TvoBndRa, 0, 3, 0}}, {{1, 0.0005}}, {kI, kC});
    EXPECT_EQ(Convert(), 0);
    EXPECT_TRUE(presolve->stack_.empty());
}

TEST_F(Convert2IntTest, UnitRangeBecomesBinary) {
    for (const char type : {TvoVarTypeCont, TvoVarTypeSemiCont}) {
        for (const double up : {1.0, 2.0}) {
            MipPresolveProblem t;
            t.SetUpMip({{TvoBndFx, 1, 1, 0}}, {{TvoBndRa, 0, 5, 0}, {TvoBndRa, 0, up, 0}}, {{1, 1}},
                       {kI, type});
            EXPECT_EQ(t.presolve->PresolveDoConvert2Int(*t.work, t.presolve->stats_), 1);
            EXPECT_EQ(t.vars.GetTypes()[1], up == 1.0 ? TvoVarTypeBin : TvoVarTypeInt)
                << int(type) << " " << up;
            EXPECT_EQ(RaisedCode([&] { CheckPresolveWork(*t.work, t.presolve->stats_, true); }), 0);
        }
    }
}

TEST_F(Convert2IntTest, ConvertedColumnMakesItsNeighbourACandidate) {
    // Row 0: x + y = 2 (y integer); row 1: x + w + z = 3 holds two continuous columns until x is
    // declared integer.
    SetUpMip({{TvoBndFx, 2, 2, 0}, {TvoBndFx, 3, 3, 0}},
             {{TvoBndRa, 0, 4, 0}, {TvoBndRa, 0, 4, 0}, {TvoBndRa, 0, 4, 0}, {TvoBndRa, 0, 4, 0}},
             {{1, 1, 0, 0}, {1, 0, 1, 1}}, {kC, kI, kC, kI});
    EXPECT_EQ(Convert(), 2);
    EXPECT_EQ(vars.GetTypes()[0], TvoVarTypeInt);
    EXPECT_EQ(vars.GetTypes()[2], TvoVarTypeInt);
}

TEST_F(Convert2IntTest, SecondContinuousEntryIsAnInternalError) {
    // Counters that miss one continuous entry of the row.
    SetUpMip({{TvoBndFx, 2, 2, 0}}, {{TvoBndRa, 0, 4, 0}, {TvoBndRa, 0, 4, 0}, {TvoBndRa, 0, 4, 0}},
             {{1, 1, 1}}, {kC, kC, kI});
    work->consCount_[0] = 2;
    EXPECT_EQ(RaisedCode([&] { Convert(); }), TvoRetPosBug);
}

TEST_F(Convert2IntTest, ScaledRangeWithoutIntegerIsInfeasible) {
    // y + 0.5x = 1 with x in [0.6, 0.8]: x' = x / 2 must be integral but lies in [0.3, 0.4].
    SetUpMip({{TvoBndFx, 1, 1, 0}}, {{TvoBndRa, 0, 5, 0}, {TvoBndRa, 0.6, 0.8, 0}}, {{1, 0.5}}, {kI, kC});
    EXPECT_EQ(Convert(), 0);
    EXPECT_EQ(presolve->status_, TvoSolStatIntInf);
    EXPECT_EQ(vars.GetTypes()[1], TvoVarTypeCont);
}

TEST_F(Convert2IntTest, ColumnFixedByItsIntegralBoundsLeavesItsRows) {
    // y + 0.5x = 1 (y integer), x + w = 3, x in [1.6, 2.4], w in [0, 4]: x' = x / 2 lies in
    // [0.8, 1.2] and is fixed at 1, so x = 2, y = 0 and w = 1. Taken out of both rows, x needs no
    // type; it leaves w alone in the second row, which makes w integer (the one integer column added).
    SetUpMip({{TvoBndFx, 1, 1, 0}, {TvoBndFx, 3, 3, 0}},
             {{TvoBndRa, 0, 5, 0}, {TvoBndRa, 1.6, 2.4, 0}, {TvoBndRa, 0, 4, 0}}, {{1, 0.5, 0}, {0, 1, 1}},
             {kI, kC, kC});
    const int intVars = presolve->numInt_;
    EXPECT_EQ(Convert(), 1);
    EXPECT_EQ(presolve->numInt_, intVars + 1);
    EXPECT_EQ(vars.GetKeys()[1], TvoBndFx);
    EXPECT_EQ(vars.GetTypes()[1], TvoVarTypeCont);
    EXPECT_EQ(work->varsCount_[1], 0);
    EXPECT_EQ(work->consCount_[0], 1);
    EXPECT_EQ(work->consCount_[1], 1);
    // The fixed value has moved into the row sides: y = 0 and w' = 3 - 2.
    EXPECT_NEAR(cons.GetLos()[0], 0.0, 1e-12);
    EXPECT_NEAR(cons.GetLos()[1], 1.0, 1e-12);
    EXPECT_EQ(vars.GetTypes()[2], TvoVarTypeInt);
    EXPECT_EQ(RaisedCode([&] { CheckPresolveWork(*work, presolve->stats_, true); }), 0);
    UndoAll();
    EXPECT_EQ(vars.GetKeys()[1], TvoBndRa);
    EXPECT_DOUBLE_EQ(vars.GetLos()[1], 1.6);
    EXPECT_DOUBLE_EQ(vars.GetUps()[1], 2.4);
    EXPECT_EQ(vars.GetTypes()[1], TvoVarTypeCont);
    EXPECT_EQ(vars.GetTypes()[2], TvoVarTypeCont);
    EXPECT_DOUBLE_EQ(cons.GetLos()[1], 3.0);
}

TEST_F(Convert2IntTest, DecidedPresolveOnlyCounts) {
    SetUpMip({{TvoBndFx, 4, 4, 0}}, {{TvoBndRa, 0.5, 10.5, 1}, {TvoBndRa, 0, 5, 0}}, {{1, 2}}, {kC, kI});
    presolve->status_ = TvoSolStatIntInf;
    EXPECT_EQ(Convert(), 0);
    EXPECT_EQ(vars.GetTypes()[0], TvoVarTypeCont);
    EXPECT_EQ(presolve->actionCount_[ActConvert2Int], 1);
    EXPECT_EQ(presolve->actionLastRound_[ActConvert2Int], 2);
}

}  // namespace
}  // namespace tvo
