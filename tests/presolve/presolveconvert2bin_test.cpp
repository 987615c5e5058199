// Integer columns of two values turned into shifted binaries, and back at postsolve.
#include <gtest/gtest.h>

#include <vector>

#include "mip/logics.h"
#include "presolve/postsolveworkwrapper.h"
#include "presolvefixture.h"

namespace tvo {
namespace {

// One problem with its presolve and work state; each case builds its own.
class ConvertProblem : public PresolveProblem {
public:
    // Rows: 2x + y <= 10, x - y >= -2, a free row x + y; x has the given type and bounds, y Int [0, 5].
    void SetUpColumn(TvoVarType type, TvoBoundKey key, double lo, double up) {
        Build({{TvoBndUp, 0, 10, 0}, {TvoBndRa, -2, 7, 0}, {TvoBndFr, 0, 0, 0}},
              {{key, lo, up, 2.0}, {TvoBndRa, 0, 5, 1.0}}, {{2, 1}, {1, -1}, {1, 1}});
        vars.GetTypesRW()[0] = static_cast<char>(type);
        vars.GetTypesRW()[1] = TvoVarTypeInt;
        sol.ModifyXx()[0] = lo;
        sol.ModifyXx()[1] = 1.0;
        sol.ModifyXs()[0] = 2 * lo + 1;
        sol.ModifyXs()[1] = lo - 1;
        sol.ModifyXs()[2] = lo + 1;
        InternPresolve& p = Make();
        p.isMip_ = true;
        PublishAsGiven(p);
        work = MakeWork();
        p.CalcPrimalImpliedSums(work->actMin_, work->actMax_, work->actMinInf_, work->actMaxInf_, *work, vars,
                                false, false);
        work->sumsKept_ = true;
        p.pass_ = 3;
    }
    int Scan() { return presolve->PresolveDoConvert2Bin(*work, presolve->stats_, true); }
    void UndoTop() {
        PostsolveWorkWrapper post(*presolve);
        PresolveAction* a = presolve->stack_.back();
        presolve->stack_.pop_back();
        ASSERT_EQ(a->type, ActConvert2Bin);
        a->Postsolve(presolve->stats_, post);
        presolve->FreeStackItem(a);
    }

    std::unique_ptr<PresolveWorkWrapper> work;
};

class Convert2BinTest : public ::testing::Test, public ConvertProblem {};

TEST_F(Convert2BinTest, RangeOfOneBecomesShiftedBinaryAndComesBack) {
    SetUpColumn(TvoVarTypeInt, TvoBndRa, 3, 4);
    const int freeRowStamp = work->consStamp_[2];
    EXPECT_EQ(Scan(), 1);
    EXPECT_EQ(vars.GetTypes()[0], TvoVarTypeBin);
    EXPECT_EQ(vars.GetKeys()[0], TvoBndRa);
    EXPECT_EQ(vars.GetLos()[0], 0.0);
    EXPECT_EQ(vars.GetUps()[0], 1.0);
    EXPECT_DOUBLE_EQ(presolve->objConst_, 6.0);  // 3 * c
    EXPECT_DOUBLE_EQ(cons.GetUps()[0], 4.0);     // 2x + y <= 10 with x = 3 + x'
    EXPECT_DOUBLE_EQ(cons.GetLos()[1], -5.0);
    EXPECT_DOUBLE_EQ(cons.GetUps()[1], 4.0);
    EXPECT_EQ(cons.GetLos()[2], 0.0);  // the free row is neither shifted nor stamped
    EXPECT_EQ(work->consStamp_[2], freeRowStamp);
    EXPECT_EQ(work->consStamp_[0], 3);
    EXPECT_DOUBLE_EQ(sol.GetXx()[0], 0.0);
    EXPECT_DOUBLE_EQ(sol.GetXs()[0], 1.0);
    EXPECT_DOUBLE_EQ(sol.GetXs()[2], 4.0);
    EXPECT_EQ(presolve->actionCount_[ActConvert2Bin], 1);
    EXPECT_EQ(presolve->actionLastRound_[51], 3);

    // The kept activity sums agree with a recount over the new bounds.
    std::vector<long double> mn(3), mx(3);
    std::vector<int> mnInf(3), mxInf(3);
    presolve->CalcPrimalImpliedSums(mn.data(), mx.data(), mnInf.data(), mxInf.data(), *work, vars, false,
                                    false);
    for (int i = 0; i < 2; ++i) {
        EXPECT_DOUBLE_EQ(static_cast<double>(work->actMin_[i]), static_cast<double>(mn[i])) << i;
        EXPECT_DOUBLE_EQ(static_cast<double>(work->actMax_[i]), static_cast<double>(mx[i])) << i;
    }

    // x' = 1 keyed Lo: back to 4, above its lower bound, so superbasic; row activity shifts back.
    sol.ModifyXx()[0] = 1.0;
    sol.ModifyXs()[0] = 3.0;
    sol.ModifyKx()[0] = TvoStaLo;
    UndoTop();
    EXPECT_DOUBLE_EQ(sol.GetXx()[0], 4.0);
    EXPECT_EQ(sol.GetKx()[0], TvoStaSb);
    EXPECT_DOUBLE_EQ(sol.GetXs()[0], 9.0);
    EXPECT_EQ(vars.GetTypes()[0], TvoVarTypeInt);
    EXPECT_EQ(vars.GetLos()[0], 3.0);
    EXPECT_EQ(vars.GetUps()[0], 4.0);
    EXPECT_DOUBLE_EQ(presolve->objConst_, 0.0);
    EXPECT_DOUBLE_EQ(cons.GetUps()[0], 10.0);
    EXPECT_DOUBLE_EQ(cons.GetLos()[1], -2.0);
}

TEST_F(Convert2BinTest, WhichColumnsQualify) {
    struct Case {
        TvoVarType type;
        TvoBoundKey key;
        double lo, up;
        bool converted;
    };
    const std::vector<Case> cases = {
        {TvoVarTypeInt, TvoBndRa, 0, 1, true},  {TvoVarTypeSemiInt, TvoBndRa, 5, 6, true},
        {TvoVarTypeInt, TvoBndRa, 0, 2, false}, {TvoVarTypeCont, TvoBndRa, 0, 1, false},
        {TvoVarTypeBin, TvoBndRa, 0, 1, false}, {TvoVarTypeInt, TvoBndLo, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type) * 10 + static_cast<int>(c.up));
        ConvertProblem pr;
        pr.SetUpColumn(c.type, c.key, c.lo, c.up);
        const double up0 = pr.cons.GetUps()[0];
        EXPECT_EQ(pr.Scan(), c.converted ? 1 : 0);
        EXPECT_EQ(pr.vars.GetTypes()[0], c.converted ? TvoVarTypeBin : c.type);
        EXPECT_DOUBLE_EQ(pr.cons.GetUps()[0], up0 - (c.converted ? 2 * c.lo : 0.0));
        // A column at its lower bound keeps its key through the round trip.
        pr.sol.ModifyKx()[0] = TvoStaLo;
        if (c.converted) pr.UndoTop();
        EXPECT_EQ(pr.sol.GetKx()[0], TvoStaLo);
        EXPECT_DOUBLE_EQ(pr.sol.GetXx()[0], c.lo);
    }
}

// A variable bound on a row is a bound on its activity, which the shift moves: kept, it would
// cut off points of the shifted problem (a restart's presolve receives such bounds from the tree).
TEST_F(Convert2BinTest, ShiftedRowsLoseTheirVariableBounds) {
    SetUpColumn(TvoVarTypeInt, TvoBndRa, 3, 4);
    presolve->SetLogics(new Logics(&tools, m, n));
    Logics& logics = *presolve->GetLogics();
    const int y = m + 1;
    logics.AddVariableBound(0, false, y, -1.0, 2.0);  // 2x + y >= 2 - y
    logics.AddVariableBound(1, true, y, 1.0, 5.0);    // x - y <= 5 + y
    logics.AddVariableBound(2, true, y, 1.0, 8.0);    // the free row keeps its activity
    ASSERT_EQ(logics.GetNumVariableBounds(), 3);
    EXPECT_EQ(Scan(), 1);
    EXPECT_EQ(logics.GetNumVariableBounds(), 1);
    EXPECT_EQ(logics.GetVarBoundsUp().GetVariableBounds(2).GetNum(), 1);
}

TEST_F(Convert2BinTest, DecidedScanConvertsNothingButIsCounted) {
    SetUpColumn(TvoVarTypeInt, TvoBndRa, 3, 4);
    presolve->status_ = TvoSolStatIntInf;
    EXPECT_EQ(Scan(), 0);
    EXPECT_EQ(vars.GetTypes()[0], TvoVarTypeInt);
    EXPECT_EQ(presolve->actionCount_[51], 1);
    EXPECT_EQ(presolve->actionLastRound_[51], 3);
    EXPECT_TRUE(presolve->stack_.empty());
}

TEST_F(Convert2BinTest, ColumnThatIsNotARangeOfOneIsAnInternalError) {
    SetUpColumn(TvoVarTypeInt, TvoBndRa, 0, 2);
    PresolveConvert2Bin* a = presolve->TakeAction<PresolveConvert2Bin>();
    EXPECT_EQ(RaisedCode([&] { a->Presolve(0, presolve->stats_, *work, true); }), TvoRetPosBug);
    presolve->FreeStackItem(a);
    EXPECT_EQ(vars.GetTypes()[0], TvoVarTypeInt);
    EXPECT_EQ(vars.GetUps()[0], 2.0);
}

}  // namespace
}  // namespace tvo
