// The compression of a MIP renumbers the branching statistics and the logic store: relations of
// kept items follow the new numbering, those of removed items go, and the store's fixings and
// deletions reach it. Checked through the store's own counts and queries.
#include <gtest/gtest.h>

#include <vector>

#include "mip/logics.h"
#include "presolve/postsolveworkwrapper.h"
#include "presolve/presolveelementary.h"
#include "presolvefixture.h"

namespace tvo {
namespace {

// Rows 0..3 (1 and 3 dead), columns 0..2 (0 dead).
class CompressMipTest : public PresolveFixture {
protected:
    void SetUp() override {
        Build({{TvoBndLo, 0, 0, 0}, {TvoBndFr, 0, 0, 0}, {TvoBndUp, 0, 3, 0}, {TvoBndFr, 0, 0, 0}},
              {{TvoBndFx, 0, 0, 0}, {TvoBndLo, 0, 0, 1}, {TvoBndRa, 0, 1, 1}},
              {{1, 1, 0}, {0, 1, 1}, {1, 0, 1}, {1, 1, 1}});
    }
    void Install(InternPresolve& p) {
        p.isMip_ = true;
        p.SetPseudoCost(new PseudoCost(tools, m, n));
        p.SetInference(new Inference(tools, m, n));
        p.SetBranchLog(new BranchLog(tools, m, n));
        p.SetLogics(new Logics(&tools, m, n));
    }
    // Items are rows 0..m-1, then columns m..m+n-1.
    static int VarItem(int m, int col) { return m + col; }
};

TEST_F(CompressMipTest, StatisticsAndStoreFollowTheNumbering) {
    Sol<double> debug(&tools);
    debug.ExpandCons(m);
    debug.ExpandVars(n);
    InternPresolve& p = Make(nullptr, &debug);
    Install(p);
    // One relation between kept columns 1 and 2, one on the removed column 0.
    p.GetLogics()->AddVariableBound(VarItem(m, 2), false, VarItem(m, 1), 1.0, 0.0);
    p.GetLogics()->AddVariableBound(VarItem(m, 1), false, VarItem(m, 0), 2.0, 0.0);
    ASSERT_EQ(p.GetLogics()->GetNumVariableBounds(), 2);
    PublishAsGiven(p);
    const PseudoCost* oldPc = p.GetPseudoCost();
    const Logics* oldLogics = p.GetLogics();
    auto w = MakeWork();
    PresolveCompress* c = p.TakeAction<PresolveCompress>();
    c->Presolve(p.stats_, *w, true, true);
    p.PushAction(c);
    // Kept rows 0, 2 and columns 1, 2: a store of 2 + 2 items holding the kept relation only.
    ASSERT_NE(p.GetLogics(), oldLogics);
    EXPECT_EQ(p.GetLogics()->GetNumCons(), 2);
    EXPECT_EQ(p.GetLogics()->GetNumVars(), 2);
    EXPECT_EQ(p.GetLogics()->GetNumVariableBounds(), 1);
    EXPECT_NE(p.GetPseudoCost(), oldPc);
    EXPECT_NE(p.GetInference(), nullptr);
    EXPECT_NE(p.GetBranchLog(), nullptr);
    EXPECT_EQ(p.GetPseudoCost()->GetNumCons(), 2);
    EXPECT_EQ(p.GetPseudoCost()->GetNumVars(), 2);

    w.reset();
    PostsolveWorkWrapper post(p);
    p.stack_.pop_back();
    c->Postsolve(p.stats_, post);
    p.FreeStackItem(c);
    // Back at the host's sizes, the kept relation with it.
    EXPECT_EQ(p.GetLogics()->GetNumCons(), 4);
    EXPECT_EQ(p.GetLogics()->GetNumVars(), 3);
    EXPECT_EQ(p.GetLogics()->GetNumVariableBounds(), 1);
}

TEST_F(CompressMipTest, NothingRemovedStillRebuildsThroughTheIdentity) {
    vars.SetObjI(0, 1.0);
    cons.SetObjI(1, 1.0);
    cons.SetObjI(3, 1.0);
    InternPresolve& p = Make();
    Install(p);
    p.GetLogics()->AddVariableBound(VarItem(m, 2), false, VarItem(m, 0), 1.0, 0.0);
    PublishAsGiven(p);
    const Logics* before = p.GetLogics();
    auto w = MakeWork();
    PresolveCompress* c = p.TakeAction<PresolveCompress>();
    c->Presolve(p.stats_, *w, true, true);
    p.PushAction(c);
    EXPECT_EQ(c->numDelCons + c->numDelVars, 0);
    EXPECT_EQ(c->numDelNz, 0);
    const Logics* rebuilt = p.GetLogics();
    EXPECT_NE(rebuilt, before);
    EXPECT_EQ(rebuilt->GetNumCons(), 4);
    EXPECT_EQ(rebuilt->GetNumVars(), 3);
    EXPECT_EQ(rebuilt->GetNumVariableBounds(), 1);
    // Postsolve returns at once.
    PostsolveWorkWrapper post(p);
    c->Postsolve(p.stats_, post);
    EXPECT_EQ(p.GetLogics(), rebuilt);

    // An LP compression never touches them.
    p.isMip_ = false;
    PresolveCompress* lp = p.TakeAction<PresolveCompress>();
    lp->Presolve(p.stats_, *w, true, true);
    p.PushAction(lp);
    EXPECT_EQ(p.GetLogics(), rebuilt);
}

TEST_F(CompressMipTest, FixingsAndRemovedRowsReachTheStore) {
    InternPresolve& p = Make();
    Install(p);
    // A relation on each of columns 1 and 2 and rows 1 and 3, all on row 0 (which stays).
    Logics& logics = *p.GetLogics();
    for (int item : {VarItem(m, 1), VarItem(m, 2), 1, 3}) logics.AddVariableBound(item, false, 0, 1.0, 0.0);
    ASSERT_EQ(logics.GetNumVariableBounds(), 4);
    PublishAsGiven(p);
    vars.GetTypesRW()[1] = TvoVarTypeBin;
    vars.GetTypesRW()[2] = TvoVarTypeBin;
    cons.GetTypesRW()[1] = TvoVarTypeBin;
    auto w = MakeWork();
    auto fix = [&](int col, char oldKey, bool skip) {
        PresolveFixVariable* f = p.TakeAction<PresolveFixVariable>();
        f->Presolve(col, p.stats_, *w, true, false, oldKey, 0, 0, true, false, skip);
        p.PushAction(f);
    };
    fix(1, TvoBndLo, true);  // skipped
    EXPECT_EQ(logics.GetNumVariableBounds(), 4);
    vars.SetKeyI(2, TvoBndRa);
    // A tightening that closes the range fixes column 2 in the store (its relation goes); fixing
    // the now Fx column does not report it again.
    PresolveTightBounds* t = p.TakeAction<PresolveTightBounds>();
    t->Presolve(2, TvoBndFx, 1, 1, false, p.stats_, *w, false);
    p.PushAction(t);
    EXPECT_EQ(logics.GetNumVariableBounds(), 3);
    fix(2, TvoBndFx, false);
    EXPECT_EQ(logics.GetNumVariableBounds(), 3);

    // The free rows 1 and 3 leave the store; row 0 is not free and keeps its part.
    const int rows[] = {0, 1, 3};
    p.PresolveDoFreeCons(3, rows, *w, true);
    EXPECT_EQ(logics.GetNumVariableBounds(), 1);
}

}  // namespace
}  // namespace tvo
