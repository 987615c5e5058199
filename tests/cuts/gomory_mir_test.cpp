// The Gomory and CG/MIR rounds on the test worker: gates and family choice, the skip counters of
// tableau rows, the dual weight of a processed basis position, and the CG/MIR row scores.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "cuts/cutqueueworker.h"
#include "cuts/cutround.h"
#include "cuts/gomory.h"
#include "cuts/mir.h"

namespace tvo {
namespace {

// One free row over one integer column at 0.5, listed as the only fractional basic variable at
// basis position 0: its tableau row (a unit row here) never gives a cut.
struct GomoryFixture {
    GomoryFixture() : w(1, 1) {
        w.SetVar(0, TvoVarTypeInt, TvoBndRa, 0, 3);
        w.SetValue(0, 0.5);
        w.SetCons(0, TvoBndFr, -DBL_MAX, DBL_MAX, {0}, {1});
        w.BuildMatrices();
        w.fracVars.push_back(w.numCons + 0);
        w.fracBasisPos.push_back(0);
        w.fracValues.push_back(0.5);
        w.fracScores.push_back(0.5);
        w.statInt[CutWorkerStatNumFrac] = 1;
    }
    CutRet Run(int budget = 100) {
        int cuts = 0, bounds = 0;
        return Gomory(w.worker, 0, 5, budget, cuts, bounds);
    }
    CutsGomory& State() { return *static_cast<CutsGomory*>(w.slots[CutMethodGomory]); }
    CutQueueWorkerData w;
};

TEST(GomoryRound, WithoutFractionalCandidatesTheRoundStillRuns) {
    GomoryFixture f;
    f.w.fracValues[0] = 0.0005;  // below the lower fractionality bound 0.001
    EXPECT_EQ(f.Run(), CutRetNone);
    EXPECT_EQ(f.w.timerStarts[CutTimerSlot], 1);
    EXPECT_EQ(f.w.timerStops[CutTimerSlot], 1);
    EXPECT_EQ(f.w.cutStatInt[CutMethodGomory][CutStatIntRounds], 1);
    EXPECT_EQ(f.w.cutStatInt[CutMethodGfc][CutStatIntRounds], 1);
    EXPECT_EQ(f.State().tryCount[f.w.numCons], 0);
    EXPECT_EQ(f.State().skipCount[f.w.numCons], 1);
    EXPECT_EQ(f.w.validateCalls, 0);
    // Stale dual values: the factor is checked and the fractional list rebuilt first.
    f.w.dualValid = false;
    f.Run();
    EXPECT_EQ(f.w.validateCalls, 1);
    EXPECT_EQ(f.w.fracListCalls, 1);
}

TEST(GomoryRound, OnlyFractionalCutsSwitchedOnSkipTheGmiFamily) {
    GomoryFixture f;
    f.w.IntPrm(TvoPrmIntMipGomoryCuts) = 0;
    f.Run();
    EXPECT_EQ(f.w.cutStatInt[CutMethodGomory][CutStatIntSkipped], 1);
    EXPECT_EQ(f.w.cutStatInt[CutMethodGomory][CutStatIntSkippedTotal], 1);
    EXPECT_EQ(f.w.cutStatInt[CutMethodGomory][CutStatIntRounds], 0);
    EXPECT_EQ(f.w.cutStatInt[CutMethodGfc][CutStatIntRounds], 1);
}

TEST(GomoryRound, BelowTheRootOnlyTwoFractionalRounds) {
    GomoryFixture f;
    f.w.root = false;
    for (int round = 0; round < 3; ++round) f.Run();
    EXPECT_EQ(f.w.cutStatInt[CutMethodGfc][CutStatIntRoundsNode], 2);
    EXPECT_EQ(f.w.cutStatInt[CutMethodGomory][CutStatIntRounds], 0);
    EXPECT_EQ(f.w.cutStatInt[CutMethodGomory][CutStatIntSkipped], 2);
    EXPECT_EQ(f.w.timerStarts[CutTimerSlot], 2);
    // Effort 0 touches nothing.
    GomoryFixture g;
    int cuts = 0, bounds = 0;
    EXPECT_EQ(Gomory(g.w.worker, 0, 0, 10, cuts, bounds), CutRetNone);
    EXPECT_EQ(g.w.timerStarts[CutTimerSlot], 0);
    EXPECT_EQ(g.w.slots[CutMethodGomory], nullptr);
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

TEST(GomoryRound, ProcessedBasisPositionGetsItsRowNormAsDualWeight) {
    GomoryFixture f;
    f.w.worker.GetLu().GetDualWeights()[0] = 7;
    f.w.invRowB = [](int r, SparseVector<double, false>& out) {
        out.AddIdx(r, 1e-5);  // squared norm below the floor 1e-8
    };
    f.Run();
    EXPECT_EQ(f.w.worker.GetLu().GetDualWeights()[0], 1e-8);
    f.w.invRowB = [](int r, SparseVector<double, false>& out) { out.AddIdx(r, 3); };
    f.Run();
    EXPECT_EQ(f.w.worker.GetLu().GetDualWeights()[0], 9);
}

// Rows over an integer column 0 (at 0.5) and a continuous column 1 (at 1): row 0 has both, row 1
// only the continuous one, row 2 a lower side at 1e9 and no upper side; every dual value is 0.
TEST(CgMirRowScores, OnlyRowsWithFractionalIntegersAndUsableSidesAreScored) {
    CutQueueWorkerData w(3, 2);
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
    CutQueueWorkerData w(1, 1);
    w.SetVar(0, TvoVarTypeInt, TvoBndRa, 0, 3);
    w.SetValue(0, 0.5);
    w.SetCons(0, TvoBndUp, -DBL_MAX, 1, {0}, {2});
    w.BuildMatrices();
    int cuts = 3, bounds = 4;
    for (int round = 0; round < 11; ++round) CgMir(w.worker, round, 5, 1, cuts, bounds);
    EXPECT_EQ(w.cutStatInt[CutMethodMir][CutStatIntRoundsNode], 10);
    EXPECT_EQ(w.timerStarts[CutTimerSlot], 10);
    EXPECT_EQ(w.timerStops[CutTimerSlot], 10);
    EXPECT_EQ(cuts, 3);
    EXPECT_EQ(bounds, 4);
    w.root = false;
    w.cutStatInt[CutMethodMir][CutStatIntRoundsNode] = 0;
    EXPECT_EQ(CgMir(w.worker, 0, 5, 1, cuts, bounds), CutRetNone);
    EXPECT_EQ(w.timerStarts[CutTimerSlot], 10);
}

}  // namespace
}  // namespace tvo
