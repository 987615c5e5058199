// A column merged into its parallel column (p = t x o) and split again by o's status.
#include <gtest/gtest.h>

#include <vector>

#include "presolve/presolveduplicates.h"
#include "presolve/presolvenested.h"
#include "presolvemipfixture.h"

namespace tvo {
namespace {

constexpr char kContCol = TvoVarTypeCont;

class ColDupElimProblem : public MipPresolveProblem {
public:
    // Column 0 is p = t x column 1 (o) in the rows 2x + ... ; o's merged bounds written afterwards.
    // withPool: a pooled copy of the solution (its keys patterned, o's at its lower bound).
    void Merge(double t, LpItem p, LpItem o, char mergedKey, double mergedLo, double mergedUp,
               bool withPool = true) {
        SetUpMip({{TvoBndUp, -1e30, 100, 0}, {TvoBndLo, -100, 1e30, 0}}, {p, o}, {{2 * t, 2}, {-t, -1}},
                 {kContCol, kContCol}, withPool);
        Apply(t, mergedKey, mergedLo, mergedUp);
    }
    void Apply(double t, char mergedKey, double mergedLo, double mergedUp) {
        RunAndPush<PresolveColumnDupElim>(
            *presolve, [&](PresolveColumnDupElim& a) { a.Presolve(0, 1, t, presolve->stats_, *work); });
        vars.SetKeyI(1, mergedKey);
        vars.SetLoI(1, mergedLo);
        vars.SetUpI(1, mergedUp);
    }
    void SetZ(double z, char status) {
        sol.ModifyXx()[1] = z;
        sol.ModifyKx()[1] = status;
    }
};

class ColDupElimTest : public ::testing::Test, public ColDupElimProblem {};

TEST_F(ColDupElimTest, LowerZPutsBothColumnsAtTheirLowerBounds) {
    Merge(1, {TvoBndRa, 0, 4, 0}, {TvoBndRa, 1, 5, 0}, TvoBndRa, 1, 9);
    EXPECT_EQ(vars.GetKeys()[0], TvoBndFx);
    EXPECT_EQ(vars.GetUps()[0], 0.0);
    SetZ(1, TvoStaLo);
    UndoAll();
    EXPECT_DOUBLE_EQ(sol.GetXx()[0], 0.0);
    EXPECT_EQ(sol.GetKx()[0], TvoStaLo);
    EXPECT_DOUBLE_EQ(sol.GetXx()[1], 1.0);
    EXPECT_EQ(sol.GetKx()[1], TvoStaLo);
    EXPECT_EQ(vars.GetKeys()[0], TvoBndRa);
    EXPECT_DOUBLE_EQ(vars.GetUps()[0], 4.0);
    EXPECT_DOUBLE_EQ(vars.GetUps()[1], 5.0);
}

TEST_F(ColDupElimTest, NegativeRatioAtUpperZTakesLowerBoundOfP) {
    Merge(-2, {TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 10, 0}, TvoBndRa, -2, 10);
    SetZ(10, TvoStaUp);
    UndoAll();
    EXPECT_DOUBLE_EQ(sol.GetXx()[0], 0.0);
    EXPECT_EQ(sol.GetKx()[0], TvoStaLo);
    EXPECT_DOUBLE_EQ(sol.GetXx()[1], 10.0);
    EXPECT_EQ(sol.GetKx()[1], TvoStaUp);
}

TEST_F(ColDupElimTest, BasicZInsideOKeepsOBasic) {
    Merge(1, {TvoBndRa, 0, 4, 0}, {TvoBndRa, 1, 5, 0}, TvoBndRa, 1, 9);
    SetZ(3, TvoStaBa);
    UndoAll();
    EXPECT_DOUBLE_EQ(sol.GetXx()[0], 0.0);
    EXPECT_EQ(sol.GetKx()[0], TvoStaLo);
    EXPECT_DOUBLE_EQ(sol.GetXx()[1], 3.0);
    EXPECT_EQ(sol.GetKx()[1], TvoStaBa);
}

TEST_F(ColDupElimTest, BasicZBeyondBothBoundsOfPPutsOAtItsBound) {
    Merge(1, {TvoBndRa, 0, 2, 0}, {TvoBndRa, 0, 0.2, 0}, TvoBndRa, 0, 2.2);
    SetZ(1.5, TvoStaBa);
    UndoAll();
    // p at 0 gives o = 1.5 (too big), p at 2 gives o = -0.5 (too small); o at 0 gives p = 1.5.
    EXPECT_DOUBLE_EQ(sol.GetXx()[1], 0.0);
    EXPECT_EQ(sol.GetKx()[1], TvoStaLo);
    EXPECT_DOUBLE_EQ(sol.GetXx()[0], 1.5);
    EXPECT_EQ(sol.GetKx()[0], TvoStaBa);
}

TEST_F(ColDupElimTest, SuperbasicZWithFreeOPutsPAtItsLowerBound) {
    Merge(2, {TvoBndRa, 2, 5, 0}, {TvoBndFr, -1e30, 1e30, 0}, TvoBndFr, -1e30, 1e30);
    SetZ(7, TvoStaSb);
    UndoAll();
    EXPECT_DOUBLE_EQ(sol.GetXx()[0], 2.0);
    EXPECT_EQ(sol.GetKx()[0], TvoStaLo);
    EXPECT_DOUBLE_EQ(sol.GetXx()[1], 3.0);
}

TEST_F(ColDupElimTest, SuperbasicZSplitsWithinBothColumnsBounds) {
    struct Case {
        const char* what;
        LpItem p, o;
        double z;
        double xp, xo;
    };
    const Case cases[] = {
        // o at its lower bound -1 would leave p = 4 above its upper bound 0: p takes that bound.
        {"p at its upper bound", {TvoBndUp, -1e30, 0, 0}, {TvoBndLo, -1, 1e30, 0}, 3, 0, 3},
        // p at 0 or 2 leaves o out of [0, 0.2]; o at 0 leaves p = 1.5.
        {"o at its lower bound", {TvoBndRa, 0, 2, 0}, {TvoBndRa, 0, 0.2, 0}, 1.5, 1.5, 0},
    };
    for (const Case& c : cases) {
        ColDupElimProblem t;
        t.Merge(1, c.p, c.o, TvoBndFr, -1e30, 1e30, false);
        t.SetZ(c.z, TvoStaSb);
        t.UndoAll();
        EXPECT_NEAR(t.sol.GetXx()[0], c.xp, 1e-12) << c.what;
        EXPECT_NEAR(t.sol.GetXx()[1], c.xo, 1e-12) << c.what;
    }
}

// The merged column keyed at its lower bound, which p (no lower bound) cannot give: a record
// without a solution's meaning, as after presolve's "infeasible or unbounded" verdict, still maps
// back, split within both columns' bounds.
TEST_F(ColDupElimTest, ZAtABoundPCannotProvideIsSplitWithinTheBounds) {
    Merge(1, {TvoBndUp, -1e30, 4, 0}, {TvoBndRa, 1, 5, 0}, TvoBndUp, -1e30, 9);
    SetZ(7, TvoStaLo);
    UndoAll();
    EXPECT_DOUBLE_EQ(sol.GetXx()[0], 4.0);
    EXPECT_EQ(sol.GetKx()[0], TvoStaUp);
    EXPECT_DOUBLE_EQ(sol.GetXx()[1], 3.0);
    EXPECT_EQ(sol.GetKx()[1], TvoStaSb);
}

TEST_F(ColDupElimTest, PresolveMovesTheValueOfPIntoO) {
    SetUpMip({{TvoBndUp, -1e30, 100, 0}}, {{TvoBndRa, 0, 5, 0}, {TvoBndRa, 0, 10, 0}}, {{4, 2}},
             {kContCol, kContCol});
    sol.ModifyXx()[0] = 3;
    sol.ModifyXx()[1] = 1;
    sol.ModifyKx()[0] = TvoStaBa;
    sol.ModifyXs()[0] = 14;
    Apply(2, TvoBndRa, 0, 20);
    EXPECT_DOUBLE_EQ(sol.GetXx()[1], 7.0);
    EXPECT_DOUBLE_EQ(sol.GetXx()[0], 0.0);
    EXPECT_EQ(sol.GetKx()[0], TvoStaFx);
    EXPECT_EQ(sol.GetKx()[1], TvoStaBa);
    EXPECT_DOUBLE_EQ(sol.GetXs()[0], 14.0);
    EXPECT_EQ(presolve->actionCount_[ActColumnDupElim], 1);
}

}  // namespace
}  // namespace tvo
