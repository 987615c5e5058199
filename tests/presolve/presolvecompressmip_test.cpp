// The compression of a MIP renumbers the branching statistics and the logic store. The store's
// class is a recording stand-in here, with the members the compression calls.
#include <gtest/gtest.h>

#include <vector>

#include "presolve/postsolveworkwrapper.h"
#include "presolve/presolveelementary.h"
#include "presolvefixture.h"

namespace tvo {

class Logics {
public:
    struct Calls {
        std::vector<std::vector<int>> appendMaps;  // the map of each Append, over the source space
        std::vector<bool> fixFromBounds;           // the permanent flag of each call
        int debugChecks = 0;
        std::vector<std::pair<int, double>> fixes;  // literal and value of each PermanentFix
        std::vector<std::pair<int, bool>> deleted;  // literal and binary flag of each DelVar
        int graphDeletes = 0;
        std::vector<std::pair<int, int>> sizes;  // of every store made
    };
    static Calls calls;

    Logics(Tools*, int numCons, int numVars) : m_(numCons), n_(numVars) { calls.sizes.push_back({m_, n_}); }
    void Append(const Logics& other, const int* consMap, const int* varsMap) {
        EXPECT_EQ(consMap, varsMap);
        const int size = other.m_ + other.n_;
        calls.appendMaps.push_back(consMap == nullptr ? std::vector<int>()
                                                      : std::vector<int>(consMap, consMap + size));
    }
    void FixFromBounds(const RowColData&, const RowColData&, bool permanent) {
        calls.fixFromBounds.push_back(permanent);
    }
    void DebugSol(const Sol<double>&) { ++calls.debugChecks; }
    void PermanentFix(int idx, bool binary, int, bool graphsOnly, bool keepVarBounds, double value) {
        EXPECT_FALSE(graphsOnly);
        EXPECT_FALSE(keepVarBounds);
        EXPECT_TRUE(binary);
        calls.fixes.push_back({idx, value});
    }
    void DelVar(int idx, bool binary) { calls.deleted.push_back({idx, binary}); }
    void DelVarGraphs(int idx) {
        EXPECT_EQ(calls.deleted.back().first, idx);
        ++calls.graphDeletes;
    }

private:
    int m_, n_;
};
Logics::Calls Logics::calls;

namespace {

// Rows 0..3 (1 and 3 dead), columns 0..2 (0 dead).
class CompressMipTest : public PresolveFixture {
protected:
    void SetUp() override {
        Logics::calls = Logics::Calls();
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
};

TEST_F(CompressMipTest, StatisticsAndStoreFollowTheNumbering) {
    Sol<double> debug(&tools);
    debug.ExpandCons(m);
    debug.ExpandVars(n);
    InternPresolve& p = Make(nullptr, &debug);
    Install(p);
    p.PreSolveLP();
    const PseudoCost* oldPc = p.GetPseudoCost();
    auto w = MakeWork();
    PresolveCompress* c = p.TakeAction<PresolveCompress>();
    c->Presolve(p.stats_, *w, true, true);
    p.PushAction(c);
    EXPECT_EQ(Logics::calls.debugChecks, 1);
    ASSERT_EQ(Logics::calls.appendMaps.size(), 1u);
    // Kept rows 0, 2 -> 0, 1; kept columns 1, 2 -> 2, 3; removed -> 4.
    EXPECT_EQ(Logics::calls.appendMaps[0], (std::vector<int>{0, 4, 1, 4, 4, 2, 3}));
    EXPECT_EQ(Logics::calls.fixFromBounds, std::vector<bool>{false});
    EXPECT_EQ(Logics::calls.sizes.back(), std::make_pair(2, 2));
    EXPECT_NE(p.GetPseudoCost(), oldPc);
    EXPECT_NE(p.GetInference(), nullptr);
    EXPECT_NE(p.GetBranchLog(), nullptr);

    w.reset();
    PostsolveWorkWrapper post(p);
    p.stack_.pop_back();
    c->Postsolve(p.stats_, post);
    p.FreeStackItem(c);
    ASSERT_EQ(Logics::calls.appendMaps.size(), 2u);
    EXPECT_EQ(Logics::calls.appendMaps[1], (std::vector<int>{0, 2, 5, 6}));
    EXPECT_EQ(Logics::calls.fixFromBounds.size(), 1u);  // not at postsolve
    EXPECT_EQ(Logics::calls.sizes.back(), std::make_pair(4, 3));
}

TEST_F(CompressMipTest, NothingRemovedStillRebuildsThroughTheIdentity) {
    vars.SetObjI(0, 1.0);
    cons.SetObjI(1, 1.0);
    cons.SetObjI(3, 1.0);
    InternPresolve& p = Make();
    Install(p);
    p.PreSolveLP();
    auto w = MakeWork();
    PresolveCompress* c = p.TakeAction<PresolveCompress>();
    c->Presolve(p.stats_, *w, true, true);
    p.PushAction(c);
    EXPECT_EQ(c->numDelCons + c->numDelVars, 0);
    EXPECT_EQ(c->numDelNz, 0);
    ASSERT_EQ(Logics::calls.appendMaps.size(), 1u);
    EXPECT_EQ(Logics::calls.appendMaps[0], (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Logics::calls.debugChecks, 0);  // no debug solution
    // Postsolve returns at once.
    PostsolveWorkWrapper post(p);
    c->Postsolve(p.stats_, post);
    EXPECT_EQ(Logics::calls.appendMaps.size(), 1u);

    // An LP compression never touches them.
    p.isMip_ = false;
    PresolveCompress* lp = p.TakeAction<PresolveCompress>();
    lp->Presolve(p.stats_, *w, true, true);
    p.PushAction(lp);
    EXPECT_EQ(Logics::calls.appendMaps.size(), 1u);
}

TEST_F(CompressMipTest, FixingsAndRemovedRowsReachTheStore) {
    InternPresolve& p = Make();
    Install(p);
    p.PreSolveLP();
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
    EXPECT_TRUE(Logics::calls.fixes.empty());
    vars.SetKeyI(2, TvoBndRa);
    // A tightening that closes the range reports the fixing; fixing the now Fx column does not again.
    PresolveTightBounds* t = p.TakeAction<PresolveTightBounds>();
    t->Presolve(2, TvoBndFx, 1, 1, false, p.stats_, *w, false);
    p.PushAction(t);
    fix(2, TvoBndFx, false);
    EXPECT_EQ(Logics::calls.fixes, (std::vector<std::pair<int, double>>{{4 + 2, 1.0}}));

    const int rows[] = {0, 1, 3};
    p.PresolveDoFreeCons(3, rows, *w, true);
    EXPECT_EQ(Logics::calls.deleted, (std::vector<std::pair<int, bool>>{{1, true}, {3, false}}));
    EXPECT_EQ(Logics::calls.graphDeletes, 2);
}

}  // namespace
}  // namespace tvo
