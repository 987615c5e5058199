// Column singletons substituted out through their equality row, and computed back at postsolve.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "presolve/postsolveworkwrapper.h"
#include "presolvefixture.h"

namespace tvo {
namespace {

// Row 0 (x + y <= 100) is freed and removed first, so x's first stored entry lies in a removed row. Row 1:
// a·x + 3y = 6 with objective entry 0.5; row 2: y <= 8. x is free with cost cx, y in [0, 10], cost 1.
class ColSingletonProblem : public PresolveProblem {
public:
    explicit ColSingletonProblem(double a = 2.0, double cx = 4.0) {
        Build({{TvoBndUp, 0, 100, 0}, {TvoBndFx, 6, 6, 0.5}, {TvoBndUp, 0, 8, 0}},
              {{TvoBndFr, 0, 0, cx}, {TvoBndRa, 0, 10, 1}},
              {{1, 1}, {std::fabs(a) < 1e-300 ? 1 : a, 3}, {0, 1}});
        sol.ModifyXx()[0] = 1.5;
        sol.ModifyXx()[1] = 1.0;
        sol.ModifyXs()[1] = 6.0;
        sol.ModifyXs()[2] = 1.0;
        InternPresolve& p = Make();
        PublishAsGiven(p);
        work = MakeWork();
        p.CalcPrimalImpliedSums(work->actMin_, work->actMax_, work->actMinInf_, work->actMaxInf_, *work, vars,
                                false, false);
        work->sumsKept_ = true;
        work->UpdateBoundStatsCon(0, TvoBndUp, TvoBndFr, p.stats_, false, 0, 0);
        cons.SetKeyI(0, TvoBndFr);
        const int removed[] = {0};
        p.PresolveDoFreeCons(1, removed, *work, true);
        // A zero or subnormal pivot, written once the work state is counted: a matrix read drops a
        // stored zero from the vector, so a zero entry can exist only behind the reads.
        for (int t = 0; t < cols.GetVecLen(0) && std::fabs(a) < 1e-300; ++t)
            if (cols.GetVecIdx(0)[t] == 1) const_cast<double*>(cols.GetVecVal(0))[t] = a;
    }
    int Reduce() {
        action = presolve->TakeAction<PresolveColumnSingleton>();
        const int code = RaisedCode([&] { action->Presolve(0, presolve->stats_, *work, true); });
        if (code != 0)
            presolve->FreeStackItem(action);
        else
            presolve->PushAction(action);
        return code;
    }
    std::unique_ptr<PresolveWorkWrapper> work;
    PresolveColumnSingleton* action = nullptr;
};

TEST(ColSingletonTest, CostMovesThroughTheRowAndComesBack) {
    ColSingletonProblem pr;
    ASSERT_EQ(pr.Reduce(), 0);
    EXPECT_EQ(pr.action->row, 1);  // the first live entry, not the removed row 0
    EXPECT_DOUBLE_EQ(pr.presolve->objConst_, (4.0 / 2 + 0.5) * 6);
    EXPECT_DOUBLE_EQ(pr.vars.GetObj()[1], 1.0 - 3 * 4.0 / 2);
    EXPECT_EQ(pr.cons.GetKeys()[1], TvoBndFr);
    EXPECT_EQ(pr.vars.GetKeys()[0], TvoBndFx);
    EXPECT_EQ(pr.vars.GetObj()[0], 0.0);
    EXPECT_EQ(pr.work->varsCount_[0], 0);
    EXPECT_DOUBLE_EQ(pr.sol.GetXs()[1], 3.0);  // x's term left the row activity

    // The presolved problem is solved with y = 0.4 (a value with no exact binary form).
    pr.sol.ModifyXx()[1] = 0.4;
    pr.UndoStack();
    EXPECT_EQ(pr.presolve->objConst_, 0.0);
    EXPECT_DOUBLE_EQ(pr.vars.GetObj()[1], 1.0);
    EXPECT_EQ(pr.vars.GetObj()[0], 4.0);
    EXPECT_EQ(pr.cons.GetKeys()[1], TvoBndFx);
    EXPECT_EQ(pr.cons.GetObj()[1], 0.5);
    EXPECT_DOUBLE_EQ(pr.sol.GetXx()[0], (6 - 3 * 0.4) / 2);
    EXPECT_EQ(pr.sol.GetXs()[1], 6.0);  // exactly b
    EXPECT_EQ(pr.sol.GetKx()[0], TvoStaBa);
    EXPECT_EQ(pr.sol.GetKs()[1], TvoStaFx);
    // The row's dual prices x at zero reduced cost; y[i] = d + dual[i].
    EXPECT_DOUBLE_EQ(pr.sol.GetDualCons()[1], 2.0);
    EXPECT_DOUBLE_EQ(pr.sol.GetY()[1], 2.5);
    EXPECT_EQ(pr.sol.GetRc()[0], 0.0);
}

TEST(ColSingletonTest, ZeroOrTinyPivotChangesNothing) {
    struct Case {
        double a, cx;
        int code;
    };
    // A cost over a zero or subnormal pivot is refused (its quotient is not finite); 0/0 and a cost
    // that is not a number raise 27.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case& c : {Case{1e-320, 1.0, 0}, Case{-1e-320, 2.0, 0}, Case{0.0, 1.0, 0}, Case{0.0, 0.0, 27},
                          Case{2.0, nan, 27}}) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.cx);
        ColSingletonProblem pr(c.a, c.cx);
        EXPECT_EQ(pr.Reduce(), c.code);
        if (c.code == 0) {
            EXPECT_TRUE(pr.action->Refused());
            pr.UndoStack();  // a refused record undoes nothing
        }
        EXPECT_EQ(pr.presolve->objConst_, 0.0);
        EXPECT_EQ(pr.cons.GetKeys()[1], TvoBndFx);
        EXPECT_EQ(pr.cons.GetObj()[1], 0.5);
        EXPECT_EQ(pr.vars.GetKeys()[0], TvoBndFr);
        if (!std::isnan(c.cx)) {
            EXPECT_EQ(pr.vars.GetObj()[0], c.cx);
        }
        EXPECT_DOUBLE_EQ(pr.sol.GetXx()[0], 1.5);
    }
}

}  // namespace
}  // namespace tvo
