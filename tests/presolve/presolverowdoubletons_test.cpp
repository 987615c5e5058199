// Equality doubletons holding a column singleton: the singleton's bounds moved onto the other
// column, the easy pass that finds and clears such rows, and the cheap pass over all its lists.
#include <gtest/gtest.h>

#include <vector>

#include "presolvefixture.h"

namespace tvo {
namespace {

// Row 0 is aS·S + aO·O under the given bounds; row 1 (O + z <= 100) gives O a second entry. S is
// column 0, O column 1, z column 2 (z >= 0, cost 1).
class DoubletonProblem : public PresolveProblem {
public:
    DoubletonProblem(LpItem row, LpItem s, double aS, LpItem o, double aO, bool mip = false,
                     TvoVarType typeS = TvoVarTypeCont, TvoVarType typeO = TvoVarTypeCont,
                     bool slackBasis = false)
        : aS_(aS), aO_(aO) {
        Build({row, {TvoBndUp, 0, 100, 0}}, {s, o, {TvoBndLo, 0, 0, 1}}, {{aS, aO, 0}, {0, 1, 1}});
        vars.GetTypesRW()[0] = static_cast<char>(typeS);
        vars.GetTypesRW()[1] = static_cast<char>(typeO);
        if (slackBasis) {
            for (int i = 0; i < 2; ++i) sol.ModifyKs()[i] = TvoStaBa;
            for (int j = 0; j < 3; ++j)
                sol.ModifyKx()[j] = vars.GetKeys()[j] == TvoBndFr ? TvoStaSb : TvoStaLo;
        }
        Make().isMip_ = mip;
        PublishAsGiven(*presolve);
        work = MakeWorkWithSums();
    }
    // Hands row 0 to the reduction as the easy pass does, with the current column data.
    void HandOnWith(PresolveRowDoubletonWithSingleton& d) {
        d.Presolve(0, 0, vars.GetKeys()[0], vars.GetLos()[0], vars.GetUps()[0], aS_, 1, vars.GetKeys()[1],
                   vars.GetLos()[1], vars.GetUps()[1], aO_, presolve->stats_, *work, true);
    }
    void HandOn() {
        action = presolve->TakeAction<PresolveRowDoubletonWithSingleton>();
        HandOnWith(*action);
        presolve->PushAction(action);
    }
    void EasyDoubletons() {
        std::vector<int> rows = Listed(work->dblSingletonCons_);
        rows.resize(2, -1);
        presolve->PresolveDoRowDoubletons(static_cast<int>(work->dblSingletonCons_.size_), rows.data(), *work,
                                          true);
    }
    // rc = c - Aᵀ·dual for the three columns.
    void ExpectPricesConsistent() {
        const double* y = sol.GetDualCons();
        const double c[] = {vars.GetObj()[0], vars.GetObj()[1], vars.GetObj()[2]};
        EXPECT_NEAR(sol.GetRc()[0], c[0] - aS_ * y[0], 1e-12);
        EXPECT_NEAR(sol.GetRc()[1], c[1] - aO_ * y[0] - y[1], 1e-12);
        EXPECT_NEAR(sol.GetRc()[2], c[2] - y[1], 1e-12);
    }
    double aS_, aO_;
    std::unique_ptr<PresolveWorkWrapper> work;
    PresolveRowDoubletonWithSingleton* action = nullptr;
};

TEST(RowDoubletonSingletonTest, SingletonBoundsMoveOntoTheOtherColumn) {
    struct Case {
        LpItem s;
        double aS;
        LpItem o;
        double aO, b;
        TvoVarType typeO;
        char key;
        double lo, up;
    };
    const TvoVarType cont = TvoVarTypeCont;
    const std::vector<Case> cases = {
        {{TvoBndRa, 0, 4, 1}, 1, {TvoBndRa, 0, 10, 2}, 1, 6, cont, TvoBndRa, 2, 6},
        // Candidates equal to O's bounds are not taken.
        {{TvoBndRa, 0, 4, 1}, 1, {TvoBndRa, 2, 6, 2}, 1, 6, cont, TvoBndRa, 2, 6},
        // A free S moves nothing.
        {{TvoBndFr, 0, 0, 1}, 1, {TvoBndRa, 0, 10, 2}, 1, 6, cont, TvoBndRa, 0, 10},
        // A free O takes both sides.
        {{TvoBndRa, 0, 4, 1}, 1, {TvoBndFr, 0, 0, 2}, 1, 6, cont, TvoBndRa, 2, 6},
        {{TvoBndRa, 0, 4, 1}, -1, {TvoBndFr, 0, 0, 2}, 1, 0, cont, TvoBndRa, 0, 4},
        {{TvoBndLo, 1, 0, 1}, 2, {TvoBndUp, 0, 10, 2}, -1, 4, cont, TvoBndRa, -2, 10},
        // An integer O rounds inward.
        {{TvoBndRa, 0, 4.5, 1}, 1, {TvoBndRa, 0, 10, 2}, 1, 6, TvoVarTypeInt, TvoBndRa, 2, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.s.key) << " " << c.aS << " " << int(c.o.key) << " " << c.b);
        DoubletonProblem pr({TvoBndFx, c.b, c.b, 0}, c.s, c.aS, c.o, c.aO, false, TvoVarTypeCont, c.typeO);
        pr.HandOn();
        CheckPresolveWork(*pr.work, pr.presolve->stats_, true);
        EXPECT_TRUE(pr.presolve->IsUndecided());
        EXPECT_EQ(pr.StackTypes(),
                  (std::vector<int>{ActFreeRow, ActColumnSingleton, ActRowDoubletonWithSingleton}));
        EXPECT_EQ(pr.vars.GetKeys()[1], c.key);
        EXPECT_DOUBLE_EQ(pr.vars.GetLos()[1], c.lo);
        EXPECT_DOUBLE_EQ(pr.vars.GetUps()[1], c.up);
        EXPECT_EQ(pr.vars.GetKeys()[0], TvoBndFx);
        EXPECT_EQ(pr.cons.GetKeys()[0], TvoBndFr);
        // S's cost moved onto O and the constant.
        EXPECT_DOUBLE_EQ(pr.vars.GetObj()[1], 2 - c.aO / c.aS);
        EXPECT_DOUBLE_EQ(pr.presolve->objConst_, c.b / c.aS);
        pr.UndoStack();
        EXPECT_EQ(pr.presolve->objConst_, 0.0);
        for (int j = 0; j < 2; ++j) {
            const LpItem& it = j == 0 ? c.s : c.o;
            EXPECT_EQ(pr.vars.GetKeys()[j], it.key) << j;
            EXPECT_EQ(pr.vars.GetLos()[j], it.lo) << j;
            EXPECT_EQ(pr.vars.GetUps()[j], it.up) << j;
            EXPECT_EQ(pr.vars.GetObj()[j], it.obj) << j;
        }
        EXPECT_EQ(pr.cons.GetKeys()[0], TvoBndFx);
    }
}

TEST(RowDoubletonSingletonTest, CrossingBoundsEndPresolveWithoutNestedRecords) {
    for (const bool mip : {false, true}) {
        SCOPED_TRACE(mip);
        // S in [0, 4] forces O = 6 - S <= 6, below O's lower bound 7.
        DoubletonProblem pr({TvoBndFx, 6, 6, 0}, {TvoBndRa, 0, 4, 1}, 1, {TvoBndRa, 7, 10, 2}, 1, mip);
        pr.HandOn();
        EXPECT_EQ(pr.presolve->status_, mip ? TvoSolStatIntInf : TvoSolStatPrimInf);
        EXPECT_EQ(pr.StackTypes(), std::vector<int>{ActRowDoubletonWithSingleton});
        EXPECT_FALSE(pr.action->singletonActionPushed);
        EXPECT_FALSE(pr.action->fixActionPushed);
        EXPECT_EQ(pr.presolve->actionCount_[ActRowDoubletonWithSingleton], 0);
        EXPECT_EQ(pr.vars.GetKeys()[0], TvoBndRa);
    }
}

TEST(RowDoubletonSingletonTest, FixedColumnIsAnInternalErrorWithNothingChanged) {
    for (const int fixedCol : {0, 1}) {
        SCOPED_TRACE(fixedCol);
        const LpItem fixed = {TvoBndFx, 2, 2, 1}, ranged = {TvoBndRa, 0, 10, 2};
        DoubletonProblem pr({TvoBndFx, 6, 6, 0}, fixedCol == 0 ? fixed : ranged, 1,
                            fixedCol == 1 ? fixed : ranged, 1);
        PresolveRowDoubletonWithSingleton* d = pr.presolve->TakeAction<PresolveRowDoubletonWithSingleton>();
        EXPECT_EQ(RaisedCode([&] { pr.HandOnWith(*d); }), TvoRetPosBug);
        pr.presolve->FreeStackItem(d);
        EXPECT_TRUE(pr.presolve->stack_.empty());
        EXPECT_EQ(pr.vars.GetKeys()[1 - fixedCol], TvoBndRa);
        EXPECT_EQ(pr.vars.GetUps()[1 - fixedCol], 10.0);
        EXPECT_EQ(pr.cons.GetKeys()[0], TvoBndFx);
    }
}

TEST(RowDoubletonSingletonTest, ClosedRangeFixesTheOtherColumnAtItsLowerBound) {
    DoubletonProblem pr({TvoBndFx, 6, 6, 0}, {TvoBndRa, 2, 2 + 1e-8, 1}, 1, {TvoBndRa, 0, 10, 2}, 1);
    pr.HandOn();
    CheckPresolveWork(*pr.work, pr.presolve->stats_, true);
    EXPECT_EQ(pr.StackTypes(), (std::vector<int>{ActFreeRow, ActColumnSingleton, ActFixVariable,
                                                 ActRowDoubletonWithSingleton}));
    EXPECT_EQ(pr.vars.GetKeys()[1], TvoBndFx);
    // Fixed at 4 - 1e-8 with its cost 2 - 1 after S's cost moved onto it.
    EXPECT_NEAR(pr.presolve->objConst_, 6 + (4 - 1e-8), 1e-12);
    pr.sol.ModifyXx()[2] = 0.0;
    pr.UndoStack();
    EXPECT_EQ(pr.presolve->objConst_, 0.0);
    EXPECT_EQ(pr.vars.GetKeys()[1], TvoBndRa);
    EXPECT_NEAR(pr.sol.GetXx()[1] + pr.sol.GetXx()[0], 6.0, 1e-12);
}

TEST(RowDoubletonSingletonTest, PostsolveMakesOBasicOnlyAtAnImpliedBound) {
    struct Case {
        LpItem o;
        char kxO;
        double xO, dual1;
        bool repaired;
    };
    // S in [0, 4], 6 = S + O: O's implied range is [2, 6].
    const std::vector<Case> cases = {
        {{TvoBndRa, 0, 10, 2}, TvoStaLo, 2, 0, true},
        {{TvoBndRa, 0, 10, 2}, TvoStaUp, 6, 1.5, true},
        {{TvoBndRa, 0, 10, 2}, TvoStaBa, 3, 1, false},
        // A bound O had of its own is no implied one.
        {{TvoBndRa, 2, 10, 2}, TvoStaLo, 2, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kxO) << " " << c.o.lo);
        DoubletonProblem pr({TvoBndFx, 6, 6, 0}, {TvoBndRa, 0, 4, 1}, 1, c.o, 1);
        pr.HandOn();
        // The reduced problem's solution, priced with O's cost 2 - 1: O at xO, z at 0, row 1 basic
        // unless O is.
        pr.sol.ModifyXx()[1] = c.xO;
        pr.sol.ModifyKx()[1] = c.kxO;
        pr.sol.ModifyDualCons()[1] = c.dual1;
        pr.sol.ModifyRc()[1] = 1.0 - c.dual1;
        pr.sol.ModifyKs()[1] = c.kxO == TvoStaBa ? TvoStaUp : TvoStaBa;
        pr.sol.ModifyXx()[2] = 0.0;
        pr.sol.ModifyKx()[2] = TvoStaLo;
        pr.sol.ModifyRc()[2] = 1.0 - c.dual1;
        pr.UndoStack();
        pr.ExpectPricesConsistent();
        EXPECT_DOUBLE_EQ(pr.sol.GetXx()[0], 6 - c.xO);
        EXPECT_EQ(pr.sol.GetKs()[0], TvoStaFx);
        if (c.repaired) {
            EXPECT_EQ(pr.sol.GetKx()[1], TvoStaBa);
            EXPECT_EQ(pr.sol.GetRc()[1], 0.0);
            // O at the bound S's upper (lower) side implied puts S there.
            EXPECT_EQ(pr.sol.GetKx()[0], c.kxO == TvoStaLo ? TvoStaUp : TvoStaLo);
        } else {
            EXPECT_EQ(pr.sol.GetKx()[1], c.kxO);
            EXPECT_EQ(pr.sol.GetKx()[0], TvoStaBa);
            EXPECT_EQ(pr.sol.GetRc()[0], 0.0);
        }
        int basic = 0;
        for (int i = 0; i < 2; ++i) basic += pr.sol.GetKs()[i] == TvoStaBa;
        for (int j = 0; j < 3; ++j) basic += pr.sol.GetKx()[j] == TvoStaBa;
        EXPECT_EQ(basic, 2);
    }
}

TEST(EasyRowDoubletonsTest, FreeSingletonGoesByColumnSingleton) {
    // 2x + 3y = 6 with x a free column singleton and no start solution.
    DoubletonProblem pr({TvoBndFx, 6, 6, 0}, {TvoBndFr, 0, 0, 1}, 2, {TvoBndRa, 0, 10, 2}, 3);
    ASSERT_EQ(PresolveProblem::Listed(pr.work->dblSingletonCons_), std::vector<int>{0});
    pr.EasyDoubletons();
    CheckPresolveWork(*pr.work, pr.presolve->stats_, true);
    EXPECT_EQ(pr.StackTypes(), (std::vector<int>{ActFreeRow, ActColumnSingleton}));
    EXPECT_EQ(pr.presolve->actionCount_[ActRowDoubletonWithSingleton], 0);
    EXPECT_EQ(pr.work->dblSingletonCons_.size_, 0);
    EXPECT_EQ(pr.presolve->actionCount_[55], 1);
}

TEST(EasyRowDoubletonsTest, RowsLeaveTheListWhenNothingIsReduced) {
    // A MIP 2x + 3y = 5: x integer and free, y integer in [0, 10]; 5/2 is no integer.
    DoubletonProblem pr({TvoBndFx, 5, 5, 0}, {TvoBndFr, 0, 0, 1}, 2, {TvoBndRa, 0, 10, 2}, 3, true,
                        TvoVarTypeInt, TvoVarTypeInt);
    pr.presolve->pass_ = 3;
    pr.EasyDoubletons();
    EXPECT_TRUE(pr.presolve->stack_.empty());
    EXPECT_EQ(pr.work->dblSingletonCons_.size_, 0);
    EXPECT_EQ(pr.presolve->actionCount_[55], 1);
    EXPECT_EQ(pr.presolve->actionLastRound_[55], 3);
}

TEST(EasyRowDoubletonsTest, FixableOtherColumnIsFixedFirst) {
    struct Case {
        LpItem s;
        bool mip;
        TvoVarType typeS;
        std::vector<int> stack;
    };
    const double tB = 1e-6;
    // After O is fixed, a free S goes in the same step; a bounded one stays, and so does an
    // integer one of a MIP, which has no integer partner left.
    const std::vector<Case> cases = {
        {{TvoBndRa, 0, 10, 1}, false, TvoVarTypeCont, {ActFixVariable}},
        {{TvoBndFr, 0, 0, 1}, false, TvoVarTypeCont, {ActFixVariable, ActFreeRow, ActColumnSingleton}},
        {{TvoBndFr, 0, 0, 1}, true, TvoVarTypeInt, {ActFixVariable}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.s.key) << c.mip);
        DoubletonProblem pr({TvoBndFx, 6, 6, 0}, c.s, 1, {TvoBndRa, 4, 4 + tB / 2, 2}, 1, c.mip, c.typeS,
                            c.mip ? TvoVarTypeInt : TvoVarTypeCont);
        ASSERT_EQ(pr.presolve->tolBound_, tB);
        pr.EasyDoubletons();
        CheckPresolveWork(*pr.work, pr.presolve->stats_, true);
        EXPECT_EQ(pr.StackTypes(), c.stack);
        EXPECT_EQ(pr.vars.GetKeys()[1], TvoBndFx);
        EXPECT_EQ(pr.work->dblSingletonCons_.size_, 0);
    }
}

TEST(EasyRowDoubletonsTest, InfeasibleHandOnEndsTheCall) {
    DoubletonProblem pr({TvoBndFx, 6, 6, 0}, {TvoBndRa, 0, 4, 1}, 1, {TvoBndRa, 7, 10, 2}, 1);
    pr.EasyDoubletons();
    EXPECT_EQ(pr.presolve->status_, TvoSolStatPrimInf);
    EXPECT_EQ(pr.StackTypes(), std::vector<int>{ActRowDoubletonWithSingleton});
    EXPECT_EQ(pr.presolve->actionCount_[55], 1);
}

TEST(EasyPresolveTest, FreeColumnSingletonsByRowKeyAndStartBasis) {
    struct Case {
        LpItem row;
        bool slackBasis;
        char kxS;  // S's start key when there is a start basis
        bool reduced;
    };
    const std::vector<Case> cases = {
        {{TvoBndFx, 6, 6, 0}, false, TvoStaSb, true},
        // Not an equality: only taken off the list.
        {{TvoBndUp, 0, 6, 0}, false, TvoStaSb, false},
        // A start basis: exactly one of the row and the column basic.
        {{TvoBndFx, 6, 6, 0}, true, TvoStaSb, true},
        {{TvoBndFx, 6, 6, 0}, true, TvoStaBa, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.row.key) << c.slackBasis << int(c.kxS));
        DoubletonProblem pr(c.row, {TvoBndFr, 0, 0, 1}, 2, {TvoBndRa, 0, 10, 2}, 3, false, TvoVarTypeCont,
                            TvoVarTypeCont, c.slackBasis);
        if (c.slackBasis) pr.sol.ModifyKx()[0] = c.kxS;
        ASSERT_EQ(pr.work->hasSol_, c.slackBasis);
        pr.presolve->EasyPresolve(*pr.work, true, false, true, false, false);
        CheckPresolveWork(*pr.work, pr.presolve->stats_, true);
        EXPECT_EQ(pr.work->freeSingletonVars_.size_, 0);
        EXPECT_EQ(pr.vars.GetKeys()[0], c.reduced ? TvoBndFx : TvoBndFr);
    }
}

TEST(EasyPresolveTest, ReturnsAtOnceWhenDecidedOrEmpty) {
    DoubletonProblem pr({TvoBndFx, 6, 6, 0}, {TvoBndFr, 0, 0, 1}, 2, {TvoBndRa, 0, 10, 2}, 3);
    const int listed = pr.work->dblSingletonCons_.size_ + pr.work->freeSingletonVars_.size_;
    ASSERT_GT(listed, 0);
    pr.presolve->status_ = TvoSolStatPrimInf;
    pr.presolve->EasyPresolve(*pr.work, true, true, true, true, true);
    EXPECT_TRUE(pr.presolve->stack_.empty());
    EXPECT_EQ(pr.work->dblSingletonCons_.size_ + pr.work->freeSingletonVars_.size_, listed);

    // Nothing enabled has entries: nothing happens.
    pr.presolve->status_ = TvoSolStatUnk;
    pr.presolve->EasyPresolve(*pr.work, true, true, false, true, false);
    EXPECT_TRUE(pr.presolve->stack_.empty());

    // Everything enabled: every list drains.
    pr.presolve->EasyPresolve(*pr.work, true, true, true, true, true);
    CheckPresolveWork(*pr.work, pr.presolve->stats_, true);
    EXPECT_FALSE(pr.presolve->stack_.empty());
    EXPECT_EQ(
        pr.work->dblSingletonCons_.size_ + pr.work->freeSingletonVars_.size_ + pr.work->singletonCons_.size_,
        0);
}

}  // namespace
}  // namespace tvo
