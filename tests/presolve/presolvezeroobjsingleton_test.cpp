// Costless column singletons folded into their rows' bounds, and chosen back at postsolve.
#include <gtest/gtest.h>

#include <vector>

#include "presolvefixture.h"

namespace tvo {
namespace {

// Row 0 holds a·x0 + x1 under the given bounds and row cost; row 1 (x1 <= 10) keeps x1 alive.
// x0, the candidate, has no other entry.
class ZeroObjProblem : public PresolveProblem {
public:
    ZeroObjProblem(LpItem row, double a, LpItem col, bool mip = false) {
        Build({row, {TvoBndUp, 0, 10, 0}}, {col, {TvoBndLo, 0, 0, 1}}, {{a, 1}, {0, 1}});
        for (int i = 0; i < 2; ++i) sol.ModifyKs()[i] = TvoStaBa;
        Make().isMip_ = mip;
        PublishAsGiven(*presolve);
        work = MakeWorkWithSums();
    }
    void Run() {
        std::vector<int> list = {0, -1};
        presolve->PresolveDoZeroObjSingletons(1, list.data(), *work, true);
        CheckPresolveWork(*work, presolve->stats_, true);
    }
    std::unique_ptr<PresolveWorkWrapper> work;
};

TEST(ZeroObjSingletonTest, ColumnRangeMovesIntoTheRow) {
    const double tP = 1e-6;  // the default primal tolerance
    struct Case {
        LpItem row;
        double a;
        LpItem col;
        char key;
        double lo, up;
    };
    const std::vector<Case> cases = {
        {{TvoBndFx, 6, 6, 0}, 2, {TvoBndRa, 1, 2, 0}, TvoBndRa, 2, 4},
        {{TvoBndFx, 6, 6, 0}, -2, {TvoBndRa, 1, 2, 0}, TvoBndRa, 8, 10},
        // Narrower than the primal tolerance: an equality again, at the side that moved last.
        {{TvoBndFx, 6, 6, 0}, 2, {TvoBndRa, 1, 1 + tP / 4, 0}, TvoBndFx, 4, 4},
        // A missing column bound drops the row side it would relax.
        {{TvoBndFx, 6, 6, 0}, 2, {TvoBndLo, 0, 0, 0}, TvoBndUp, 0, 6},
        {{TvoBndLo, 6, 0, 0}, -2, {TvoBndLo, 1, 0, 0}, TvoBndLo, 8, 0},
        {{TvoBndRa, 2, 6, 0}, 2, {TvoBndUp, 0, 1, 0}, TvoBndLo, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.row.key) << " a " << c.a << " col " << int(c.col.key));
        ZeroObjProblem pr(c.row, c.a, c.col);
        ASSERT_EQ(pr.presolve->tolPrim_, tP);
        pr.Run();
        EXPECT_EQ(pr.StackTypes(), std::vector<int>{ActZeroObjColumnSingletons});
        EXPECT_EQ(pr.presolve->actionCount_[ActZeroObjColumnSingletons], 1);
        EXPECT_EQ(pr.cons.GetKeys()[0], c.key);
        if (HasLoBound(c.key)) {
            EXPECT_DOUBLE_EQ(pr.cons.GetLos()[0], c.lo);
        }
        if (HasUpBound(c.key)) {
            EXPECT_DOUBLE_EQ(pr.cons.GetUps()[0], c.up);
        }
        EXPECT_EQ(pr.vars.GetKeys()[0], TvoBndFx);
        EXPECT_EQ(pr.work->consCount_[0], 1);
        pr.UndoStack();
        EXPECT_EQ(pr.cons.GetKeys()[0], c.row.key);
        EXPECT_EQ(pr.cons.GetLos()[0], c.row.lo);
        EXPECT_EQ(pr.cons.GetUps()[0], c.row.up);
        EXPECT_EQ(pr.vars.GetKeys()[0], c.col.key);
        EXPECT_EQ(pr.vars.GetLos()[0], c.col.lo);
        EXPECT_EQ(pr.vars.GetUps()[0], c.col.up);
    }
}

TEST(ZeroObjSingletonTest, FreeColumnFreesItsRowAboveTheRecord) {
    ZeroObjProblem pr({TvoBndFx, 6, 6, 0}, 2, {TvoBndFr, 0, 0, 0});
    pr.Run();
    EXPECT_EQ(pr.StackTypes(), (std::vector<int>{ActZeroObjColumnSingletons, ActFreeRow}));
    EXPECT_EQ(pr.cons.GetKeys()[0], TvoBndFr);
    EXPECT_EQ(pr.work->consCount_[0], 0);
    EXPECT_EQ(pr.work->varsCount_[1], 1);
    pr.UndoStack();
    EXPECT_EQ(pr.cons.GetKeys()[0], TvoBndFx);
    EXPECT_EQ(pr.vars.GetKeys()[0], TvoBndFr);
}

TEST(ZeroObjSingletonTest, SmallEntryOrRowCostLeavesTheColumn) {
    struct Case {
        double a, rowObj;
    };
    for (const Case& c : {Case{1e-4, 0}, Case{-1e-4, 0}, Case{2, 0.5}}) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.rowObj);
        ZeroObjProblem pr({TvoBndFx, 6, 6, c.rowObj}, c.a, {TvoBndRa, 1, 2, 0});
        pr.Run();
        EXPECT_TRUE(pr.presolve->stack_.empty());
        EXPECT_EQ(pr.vars.GetKeys()[0], TvoBndRa);
        EXPECT_EQ(pr.cons.GetKeys()[0], TvoBndFx);
    }
}

TEST(ZeroObjSingletonTest, PostsolveRepairsTheRowWithinTolerance) {
    const double tP = 1e-6;
    struct Case {
        LpItem row;
        double a, r, activity;
    };
    // The upper repair acts within the tolerance (U - tP), the lower one only beyond it.
    const std::vector<Case> cases = {
        {{TvoBndUp, 0, 6, 0}, 2, 6 - tP / 2, 6},
        {{TvoBndLo, 6, 0, 0}, -2, 6 - tP / 2, 6 - tP / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        ZeroObjProblem pr(c.row, c.a, {TvoBndLo, 0, 0, 0});
        pr.Run();
        ASSERT_EQ(pr.StackTypes(), std::vector<int>{ActZeroObjColumnSingletons});
        pr.sol.ModifyXs()[0] = c.r;
        pr.sol.ModifyXx()[1] = 0.0;
        pr.UndoStack();
        EXPECT_EQ(pr.sol.GetXs()[0], c.activity);
        EXPECT_GE(pr.sol.GetXx()[0], 0.0);
        EXPECT_NEAR(pr.sol.GetXs()[0], c.a * pr.sol.GetXx()[0] + c.r, 1e-15);
    }
}

TEST(ZeroObjSingletonTest, MipReportsANonbasicColumnOffItsBoundSuperbasic) {
    for (const bool mip : {false, true}) {
        SCOPED_TRACE(mip);
        // Row 6 = 2·x0 + x1 becomes 2 <= x1 <= 4; the reduced row sits at 2 with a negative dual.
        ZeroObjProblem pr({TvoBndFx, 6, 6, 0}, 2, {TvoBndRa, 1, 2, 0}, mip);
        pr.Run();
        ASSERT_EQ(pr.StackTypes(), std::vector<int>{ActZeroObjColumnSingletons});
        pr.sol.ModifyXs()[0] = 2.0;
        pr.sol.ModifyKs()[0] = TvoStaLo;
        pr.sol.ModifyDualCons()[0] = -1.0;
        pr.sol.ModifyY()[0] = -1.0;
        pr.UndoStack();
        EXPECT_DOUBLE_EQ(pr.sol.GetXs()[0], 6.0);
        EXPECT_DOUBLE_EQ(pr.sol.GetXx()[0], 2.0);
        EXPECT_DOUBLE_EQ(pr.sol.GetRc()[0], 2.0);  // c - a·dual
        EXPECT_EQ(pr.sol.GetKs()[0], TvoStaFx);
        // The price sends x0 to its lower bound 1, but it sits at 2.
        EXPECT_EQ(pr.sol.GetKx()[0], mip ? TvoStaSb : TvoStaLo);
    }
}

}  // namespace
}  // namespace tvo
