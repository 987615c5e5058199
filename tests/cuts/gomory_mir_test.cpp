// The Gomory and CG/MIR rounds on a real tree worker: gates and family choice, the skip counters of
// tableau rows, the dual weight of a processed basis position, and the CG/MIR row scores.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "cuts/cutround.h"
#include "cuts/cutworkerfixture.h"
#include "cuts/gomory.h"
#include "cuts/mir.h"

namespace tvo {
namespace {

// One free row a x0 over an integer column on [0, 3] at 0.5, basic in the node LP's factor (the
// row's slack superbasic): the only fractional basic variable, at basis position 0. Its tableau
// row is the free row, which never gives a cut.
struct GomoryFixture {
    explicit GomoryFixture(double a = 1) : w(1, 1) {
        w.SetVar(0, TvoVarTypeInt, TvoBndRa, 0, 3);
        w.SetValue(0, 0.5);
        w.SetCons(0, TvoBndFr, -DBL_MAX, DBL_MAX, {0}, {a});
        w.BuildMatrices();
        w.lpSol.ModifyKx()[0] = TvoStaBa;
        w.lpSol.ModifyKs()[0] = TvoStaSb;
        w.FactorNodeLpBasis();
        EXPECT_EQ(w.fracVars.size(), 1u);
        EXPECT_EQ(w.fracBasisPos.size(), 1u);
    }
    CutRet Run(int budget = 100) {
        int cuts = 0, bounds = 0;
        return Gomory(w.worker, 0, 5, budget, cuts, bounds);
    }
    CutsGomory& State() { return *static_cast<CutsGomory*>(w.Slot(CutMethodGomory)); }
    CutWorkerFixture w;
};

TEST(GomoryRound, WithoutFractionalCandidatesTheRoundStillRuns) {
    GomoryFixture f;
    ASSERT_EQ(f.w.fracVars.size(), 1u);
    EXPECT_EQ(f.w.fracVars[0], f.w.numCons);
    EXPECT_DOUBLE_EQ(f.w.fracValues[0], 0.5);
    f.w.fracValues[0] = 0.0005;  // below the lower fractionality bound 0.001
    EXPECT_EQ(f.Run(), CutRetNone);
    EXPECT_TRUE(f.w.CutTimerStarted());
    EXPECT_TRUE(f.w.CutTimerClosed());
    EXPECT_EQ(f.w.worker.CutStatGetInt(CutMethodGomory, CutStatIntRounds), 1);
    EXPECT_EQ(f.w.worker.CutStatGetInt(CutMethodGfc, CutStatIntRounds), 1);
    EXPECT_EQ(f.State().tryCount[f.w.numCons], 0);
    EXPECT_EQ(f.State().skipCount[f.w.numCons], 1);
    EXPECT_EQ(f.w.fracValues[0], 0.0005) << "valid duals: the list is used as it stands";
    // Stale dual values: the factor is checked and the fractional list rebuilt first.
    TreeWorkerTestPeer::SetFlags(f.w.worker, true, false, true);
    f.Run();
    EXPECT_TRUE(f.w.worker.GetLuValid());
    ASSERT_EQ(f.w.fracValues.size(), 1u);
    EXPECT_DOUBLE_EQ(f.w.fracValues[0], 0.5);
}

TEST(GomoryRound, OnlyFractionalCutsSwitchedOnSkipTheGmiFamily) {
    GomoryFixture f;
    f.w.IntPrm(TvoPrmIntMipGomoryCuts) = 0;
    f.Run();
    EXPECT_EQ(f.w.worker.CutStatGetInt(CutMethodGomory, CutStatIntSkipped), 1);
    EXPECT_EQ(f.w.worker.CutStatGetInt(CutMethodGomory, CutStatIntSkippedTotal), 1);
    EXPECT_EQ(f.w.worker.CutStatGetInt(CutMethodGomory, CutStatIntRounds), 0);
    EXPECT_EQ(f.w.worker.CutStatGetInt(CutMethodGfc, CutStatIntRounds), 1);
}

TEST(GomoryRound, BelowTheRootOnlyTwoFractionalRounds) {
    GomoryFixture f;
    f.w.BelowRoot();
    for (int round = 0; round < 3; ++round) f.Run();
    EXPECT_EQ(f.w.worker.CutStatGetInt(CutMethodGfc, CutStatIntRoundsNode), 2);
    EXPECT_EQ(f.w.worker.CutStatGetInt(CutMethodGomory, CutStatIntRounds), 0);
    EXPECT_EQ(f.w.worker.CutStatGetInt(CutMethodGomory, CutStatIntSkipped), 2);
    EXPECT_TRUE(f.w.CutTimerStarted());
    // Effort 0 touches nothing.
    GomoryFixture g;
    int cuts = 0, bounds = 0;
    EXPECT_EQ(Gomory(g.w.worker, 0, 0, 10, cuts, bounds), CutRetNone);
    EXPECT_FALSE(g.w.CutTimerStarted());
    EXPECT_EQ(g.w.Slot(CutMethodGomory), nullptr);
}

TEST(GomoryRound, UnproductiveRowIsLeftOutForElevenRoundsThenRetried) {
    GomoryFixture f;
    const int j = f.w.numCons;
    for (int round = 1; round <= 16; ++round) {
        f.Run();
        const int tries = f.State().tryCount[j];
        const int expected = round <= 3 ? round : (round < 15 ? 3 : 4);
        EXPECT_EQ(tries, expected) << "after round " << round;
    }
    EXPECT_EQ(f.State().skipCount[j], 1);
    EXPECT_EQ(f.State().hitCount[j], 0);
}

// The basis inverse row of x0 in the row a x0 is 1 / a: squared norm 1 / a^2.
TEST(GomoryRound, ProcessedBasisPositionGetsItsRowNormAsDualWeight) {
    {
        GomoryFixture f(1e5);  // squared norm 1e-10, below the floor 1e-8
        f.w.worker.GetLu().GetDualWeights()[0] = 7;
        f.Run();
        EXPECT_EQ(f.w.worker.GetLu().GetDualWeights()[0], 1e-8);
    }
    GomoryFixture f(1.0 / 3);
    f.w.worker.GetLu().GetDualWeights()[0] = 7;
    f.Run();
    EXPECT_NEAR(f.w.worker.GetLu().GetDualWeights()[0], 9, 1e-12);
}

// Rows over an integer column 0 (at 0.5) and a continuous column 1 (at 1): row 0 has both, row 1
// only the continuous one, row 2 a lower side at 1e9 and no upper side; every dual value is 0.
TEST(CgMirRowScores, OnlyRowsWithFractionalIntegersAndUsableSidesAreScored) {
    CutWorkerFixture w(3, 2);
    w.SetVar(0, TvoVarTypeInt, TvoBndRa, 0, 3);
    w.SetVar(1, TvoVarTypeCont, TvoBndRa, 0, 3);
    w.SetValue(0, 0.5);
    w.SetValue(1, 1);
    w.SetCons(0, TvoBndUp, -DBL_MAX, 4, {0, 1}, {2, 1});
    w.SetCons(1, TvoBndUp, -DBL_MAX, 4, {1}, {1});
    w.SetCons(2, TvoBndLo, 1e9, DBL_MAX, {0, 1}, {1, 1});
    w.BuildMatrices();
    w.lpSol.ModifyXs()[0] = 2;
    w.lpSol.ModifyXs()[1] = 1;
    w.lpSol.ModifyXs()[2] = 1.5;
    for (int i = 0; i < 3; ++i) w.prop.GetRowLengths()[i] = w.rowIdx[i].size();
    for (int run = 0; run < 2; ++run) {
        CgMirRound round(w.worker, 100, 5);
        round.SetUpColumns();
        round.ScoreRows();
        EXPECT_TRUE(std::isfinite(round.rowScore[0]));
        EXPECT_GT(round.rowScore[0], CgMirNoScore);
        EXPECT_EQ(round.rowScore[1], CgMirNoScore);
        EXPECT_EQ(round.rowScore[2], CgMirNoScore);
        EXPECT_EQ(round.rowHeap.Size(), 1);
        round.rowHeap.Clear();
    }
}

TEST(CgMirRound, DefaultsRunAtTheRootOnlyAtMostTenRounds) {
    CutWorkerFixture w(1, 1);
    w.SetVar(0, TvoVarTypeInt, TvoBndRa, 0, 3);
    w.SetValue(0, 0.5);
    w.SetCons(0, TvoBndUp, -DBL_MAX, 1, {0}, {2});
    w.BuildMatrices();
    int cuts = 3, bounds = 4;
    for (int round = 0; round < 11; ++round) CgMir(w.worker, round, 5, 1, cuts, bounds);
    EXPECT_EQ(w.worker.CutStatGetInt(CutMethodMir, CutStatIntRoundsNode), 10);
    EXPECT_TRUE(w.CutTimerStarted());
    EXPECT_TRUE(w.CutTimerClosed());
    EXPECT_EQ(cuts, 3);
    EXPECT_EQ(bounds, 4);
    w.BelowRoot();
    w.worker.CutStatSetInt(CutMethodMir, CutStatIntRoundsNode, 0);
    EXPECT_EQ(CgMir(w.worker, 0, 5, 1, cuts, bounds), CutRetNone);
    EXPECT_TRUE(w.CutTimerStarted());
}

}  // namespace
}  // namespace tvo
