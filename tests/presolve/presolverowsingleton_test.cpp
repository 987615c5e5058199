// Singleton rows turned into column bounds, and what postsolve gives back.
#include <gtest/gtest.h>

#include <vector>

#include "presolve/postsolveworkwrapper.h"
#include "presolvefixture.h"

namespace tvo {
namespace {

// Row 0 is the singleton a·x0 under the given bounds; row 1 (x0 + x1 <= 10) keeps x0 alive.
class SingletonProblem : public PresolveProblem {
public:
    void SetUpRow(LpItem row, double a, LpItem col, TvoVarType type = TvoVarTypeCont) {
        Build({row, {TvoBndUp, 0, 10, 0}}, {col, {TvoBndLo, 0, 0, 1}}, {{a, 0}, {1, 1}});
        vars.GetTypesRW()[0] = static_cast<char>(type);
        for (int i = 0; i < 2; ++i) sol.ModifyKs()[i] = TvoStaBa;
        InternPresolve& p = Make();
        PublishAsGiven(p);
        work = MakeWork();
        p.CalcPrimalImpliedSums(work->actMin_, work->actMax_, work->actMinInf_, work->actMaxInf_, *work, vars,
                                false, false);
        work->sumsKept_ = true;
    }
    void Run() {
        std::vector<int> rows = {0, 1};
        presolve->PresolveDoRowSingletons(1, rows.data(), *work, true);
    }
    std::unique_ptr<PresolveWorkWrapper> work;
};

TEST(RowSingletonTest, RowBecomesColumnBounds) {
    struct Case {
        LpItem row;
        double a;
        LpItem col;
        TvoVarType type;
        char key;
        double lo, up;
        char typeAfter;
    };
    const std::vector<Case> cases = {
        {{TvoBndUp, 0, 6, 0}, 2, {TvoBndLo, 0, 0, 0}, TvoVarTypeCont, TvoBndRa, 0, 3, TvoVarTypeCont},
        {{TvoBndLo, -6, 0, 0}, -2, {TvoBndLo, 0, 0, 0}, TvoVarTypeCont, TvoBndRa, 0, 3, TvoVarTypeCont},
        {{TvoBndLo, 2, 0, 0}, 3, {TvoBndRa, 0, 10, 0}, TvoVarTypeInt, TvoBndRa, 1, 10, TvoVarTypeInt},
        // An integer column ending at [0, 1] becomes a binary; a continuous one does not.
        {{TvoBndUp, 0, 1, 0}, 1, {TvoBndLo, 0, 0, 0}, TvoVarTypeInt, TvoBndRa, 0, 1, TvoVarTypeBin},
        {{TvoBndUp, 0, 1, 0}, 1, {TvoBndLo, 0, 0, 0}, TvoVarTypeCont, TvoBndRa, 0, 1, TvoVarTypeCont},
        // An integer bound is rounded with a slack that lets the row miss its side by at most the
        // primal tolerance: 2.1 / 0.3 is 7 and a little, and the big-M row -1e6 x <= -25.5 needs
        // x >= 2.55e-5, which for an integer is 1, not the 0 that a slack of 100 tolInt gives.
        {{TvoBndLo, 2.1, 0, 0}, 0.3, {TvoBndRa, 0, 20, 0}, TvoVarTypeInt, TvoBndRa, 7, 20, TvoVarTypeInt},
        {{TvoBndUp, 0, -25.5, 0}, -1e6, {TvoBndRa, 0, 5, 0}, TvoVarTypeInt, TvoBndRa, 1, 5, TvoVarTypeInt},
        {{TvoBndLo, 25.5, 0, 0}, 1e6, {TvoBndRa, -5, 5, 0}, TvoVarTypeInt, TvoBndRa, 1, 5, TvoVarTypeInt},
        {{TvoBndUp, 0, -25.5, 0}, 1e6, {TvoBndRa, -5, 5, 0}, TvoVarTypeInt, TvoBndRa, -5, -1, TvoVarTypeInt},
        // Bounds meeting within tolBound fix the column.
        {{TvoBndRa, 4, 4, 0}, 2, {TvoBndLo, 0, 0, 0}, TvoVarTypeCont, TvoBndFx, 0, 0, TvoVarTypeCont},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a * 10 + c.row.lo + c.row.up);
        SingletonProblem pr;
        pr.SetUpRow(c.row, c.a, c.col, c.type);
        pr.Run();
        EXPECT_TRUE(pr.presolve->IsUndecided());
        EXPECT_EQ(pr.cons.GetKeys()[0], TvoBndFr);
        EXPECT_EQ(pr.vars.GetKeys()[0], c.key);
        if (c.key != TvoBndFx) {
            EXPECT_DOUBLE_EQ(pr.vars.GetLos()[0], c.lo);
            EXPECT_DOUBLE_EQ(pr.vars.GetUps()[0], c.up);
        }
        EXPECT_EQ(pr.vars.GetTypes()[0], c.typeAfter);
        // A fixing leaves row 1 a singleton of x1, reduced in the same call.
        EXPECT_EQ(pr.presolve->actionCount_[ActRowSingleton], c.key == TvoBndFx ? 2 : 1);
        pr.UndoStack();  // the round trip gives the problem back, conversion included
        EXPECT_EQ(pr.cons.GetKeys()[0], c.row.key);
        EXPECT_EQ(pr.cons.GetLos()[0], c.row.lo);
        EXPECT_EQ(pr.cons.GetUps()[0], c.row.up);
        EXPECT_EQ(pr.vars.GetKeys()[0], c.col.key);
        EXPECT_EQ(pr.vars.GetLos()[0], c.col.lo);
        EXPECT_EQ(pr.vars.GetUps()[0], c.col.up);
        EXPECT_EQ(pr.vars.GetTypes()[0], c.type);
    }
}

TEST(RowSingletonTest, RangeClosedWithinTheToleranceIsFixedAtTheRowsBound) {
    // x0 in [1, 2] and a row that leaves it a range narrower than tolBound: x0 is fixed at the
    // bound the row gave, which row 1 (x0 + x1 <= 10) then passes on to x1 as 10 - x0.
    const double w = 0.5e-6;
    struct Case {
        LpItem row;
        double fixedAt;
    };
    const Case cases[] = {{{TvoBndUp, 0, 1 + w, 0}, 1 + w}, {{TvoBndLo, 2 - w, 0, 0}, 2 - w}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixedAt);
        SingletonProblem pr;
        pr.SetUpRow(c.row, 1, {TvoBndRa, 1, 2, 0});
        ASSERT_LT(w, pr.work->tolBound_);
        pr.Run();
        EXPECT_TRUE(pr.presolve->IsUndecided());
        EXPECT_EQ(pr.vars.GetKeys()[0], TvoBndFx);
        EXPECT_EQ(pr.vars.GetKeys()[1], TvoBndRa);
        EXPECT_NEAR(pr.vars.GetUps()[1], 10 - c.fixedAt, 1e-12);
    }
}

TEST(RowSingletonTest, CrossingBoundsEndPresolveWithTheProblemUnchanged) {
    SingletonProblem pr;
    pr.SetUpRow({TvoBndLo, 10, 0, 0}, 2, {TvoBndRa, 0, 3, 0});
    pr.Run();
    EXPECT_EQ(pr.presolve->status_, TvoSolStatPrimInf);
    // Only the record itself, holding nothing to undo.
    ASSERT_EQ(pr.presolve->stack_.size(), 1u);
    EXPECT_EQ(pr.presolve->stack_[0]->type, ActRowSingleton);
    EXPECT_EQ(pr.cons.GetKeys()[0], TvoBndLo);
    EXPECT_EQ(pr.vars.GetUps()[0], 3.0);
    EXPECT_DOUBLE_EQ(pr.sol.GetRayCons2()[0], 0.5);
    EXPECT_DOUBLE_EQ(pr.sol.GetRayVars2()[0], -1.0);
}

TEST(RowSingletonTest, ColumnAtTheRowsBoundBecomesBasicAndTheRangedRowNonbasic) {
    // 2·x in [2, 6] on a free x: x in [1, 3]. In the final solution x = 3 sits at the bound the
    // row gave, with reduced cost -4: it becomes basic, the row takes the dual -4/2, and a row
    // activity exactly midway between its bounds is keyed Up.
    SingletonProblem pr;
    pr.SetUpRow({TvoBndRa, 2, 6, 0}, 2, {TvoBndFr, 0, 0, 0});
    pr.Run();
    ASSERT_EQ(pr.vars.GetKeys()[0], TvoBndRa);
    pr.sol.ModifyXx()[0] = 3.0;
    pr.sol.ModifyKx()[0] = TvoStaUp;
    pr.sol.ModifyRc()[0] = -4.0;
    pr.UndoStack();
    EXPECT_EQ(pr.sol.GetKx()[0], TvoStaBa);
    EXPECT_DOUBLE_EQ(pr.sol.GetXs()[0], 6.0);
    // The free row's postsolve made the activity 6, at the upper bound.
    EXPECT_EQ(pr.sol.GetKs()[0], TvoStaUp);
    EXPECT_DOUBLE_EQ(pr.sol.GetDualCons()[0], -2.0);
    EXPECT_DOUBLE_EQ(pr.sol.GetRc()[0], 0.0);

    SingletonProblem mid;
    mid.SetUpRow({TvoBndRa, 2, 6, 0}, 2, {TvoBndFr, 0, 0, 0});
    mid.Run();
    mid.sol.ModifyXx()[0] = 2.0;
    mid.sol.ModifyKx()[0] = TvoStaLo;
    mid.sol.ModifyRc()[0] = 1.0;  // keyed at a bound the row gave: basic
    mid.UndoStack();
    EXPECT_EQ(mid.sol.GetKx()[0], TvoStaBa);
    EXPECT_DOUBLE_EQ(mid.sol.GetXs()[0], 4.0);
    EXPECT_EQ(mid.sol.GetKs()[0], TvoStaUp);
}

TEST(RowSingletonTest, KeptStartBasisLeavesNonbasicSingletonRow) {
    SingletonProblem pr;
    pr.SetUpRow({TvoBndUp, 0, 6, 0}, 2, {TvoBndLo, 0, 0, 0});
    pr.presolve->warmStartFull_ = true;
    pr.sol.ModifyKs()[0] = TvoStaUp;
    pr.work->singletonCons_.AddIfAbsent(0);
    pr.Run();
    EXPECT_EQ(pr.cons.GetKeys()[0], TvoBndUp);
    EXPECT_TRUE(pr.presolve->stack_.empty());
    // Still a row of count 1: it stays listed.
    EXPECT_TRUE(pr.work->singletonCons_.IsInVec(0));
}

}  // namespace
}  // namespace tvo
