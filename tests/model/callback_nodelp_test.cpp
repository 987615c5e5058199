// Callback queries that copy the worker's node LP, node problem or root problem into a host's
// model.
#include <gtest/gtest.h>

#include <vector>

#include "model/callbackworkerfixture.h"

namespace tvo {
namespace {

const double kZero = 0.0;

struct CallbackNodeLpTest : public CallbackWorkerFixture {
    TvoEnv env = nullptr;
    TvoModel model = nullptr;

    void SetUp() override {
        CallbackWorkerFixture::SetUp();
        ASSERT_EQ(TvoMakeEnv(&env), 0);
        ASSERT_EQ(TvoMakeModel(env, &model), 0);
        // Something of the host's own that a refused copy must leave in place.
        const int none[] = {0};
        const double noValue[] = {0.0};
        ASSERT_EQ(TvoAddVar(model, 5.0, TvoBndRa, 0, 1, 0, none, noValue), 0);
    }
    void TearDown() override {
        TvoFreeModel(env, &model);
        TvoFreeEnv(&env);
    }
    int Cons() {
        int m = -1;
        EXPECT_EQ(TvoGetCons(model, &m), 0);
        return m;
    }
    int Vars() {
        int n = -1;
        EXPECT_EQ(TvoGetVars(model, &n), 0);
        return n;
    }
    std::vector<double> Obj() {
        std::vector<double> c(static_cast<std::size_t>(Vars()));
        EXPECT_EQ(TvoGetObjVars(model, c.data()), 0);
        return c;
    }
};

TEST_F(CallbackNodeLpTest, TheNodeLpCopyEndsWithTheCutRows) {
    TreeWorkerTestPeer::ActivateCut(*w, {{1, 1, 0}, TvoBndUp, -1e30, 8.0});
    w->DoLocalCompress();
    int rows = 0;
    ASSERT_EQ(TvoCallbackGetCons(H(), 1, &rows), 0);
    ASSERT_EQ(TvoCallbackGetNodeLp(H(), 1, model), 0);
    EXPECT_EQ(Cons(), rows);
    EXPECT_EQ(Vars(), w->GetNumVarsLp());
    // The last row is the cut x0 + x1 <= 8.
    TvoBoundKey key = TvoBndFr;
    double up = 0;
    ASSERT_EQ(TvoGetKeyConsI(model, rows - 1, &key), 0);
    ASSERT_EQ(TvoGetUpConsI(model, rows - 1, &up), 0);
    EXPECT_EQ(key, TvoBndUp);
    EXPECT_NEAR(up - w->GetLpRowShift(rows - 1), 8.0, 1e-9);
    // The copy is the host's own: optimized as a linear program it reaches the node LP's optimum
    // (2), and the worker's node LP stays as it was.
    const int lpRows = w->GetNumConsLp();
    ASSERT_EQ(TvoConvertToLp(model), 0);
    ASSERT_EQ(TvoOptimize(model), 0);
    double obj = 0;
    ASSERT_EQ(TvoGetDbInfo(model, TvoInfoDbPrimObj, &obj), 0);
    EXPECT_NEAR(obj + 0.0, 2.0, 1e-9);
    EXPECT_EQ(w->GetNumConsLp(), lpRows);
}

TEST_F(CallbackNodeLpTest, AMaximizationCopyCarriesTheHostsObjectiveTwiceAlike) {
    // The worker holds max -x0 - 2 x1 - 3 x2 + 4 as min x0 + 2 x1 + 3 x2 - 4.
    w->GetIntParam().GetElem(TvoPrmIntObjSense).Get(ParamCur) = TvoObjSenseMax;
    const std::vector<double> workerObj(w->GetLocalVars().GetObj(), w->GetLocalVars().GetObj() + p.n);
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(TvoCallbackGetNodeLp(H(), 0, model), 0);
        EXPECT_EQ(Cons(), p.m);
        EXPECT_EQ(Obj(), (std::vector<double>{-1, -2, -3}));
        int sense = -1;
        ASSERT_EQ(TvoGetIntParam(model, TvoPrmIntObjSense, &sense), 0);
        EXPECT_EQ(sense, TvoObjSenseMax);
    }
    // The worker's objective is as it was.
    EXPECT_EQ(std::vector<double>(w->GetLocalVars().GetObj(), w->GetLocalVars().GetObj() + p.n), workerObj);
}

TEST_F(CallbackNodeLpTest, TheRootCopyTakesTheBoundsOfTheWholeTree) {
    TreeWorkerTestPeer::SetLocalColBounds(*w, 0, 2.0, 5.0);
    ASSERT_EQ(TvoCallbackGetRootLp(H(), model), 0);
    double lo = -1, up = -1;
    ASSERT_EQ(TvoGetLoVarsI(model, 0, &lo), 0);
    ASSERT_EQ(TvoGetUpVarsI(model, 0, &up), 0);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(up, 10.0);
    ASSERT_EQ(TvoCallbackGetNodeLp(H(), 0, model), 0);
    ASSERT_EQ(TvoGetLoVarsI(model, 0, &lo), 0);
    EXPECT_EQ(lo, 2.0);
}

TEST_F(CallbackNodeLpTest, RefusedCopiesLeaveTheHostsModel) {
    EXPECT_EQ(TvoCallbackGetNodeLp(H(), 1, nullptr), TvoRetNullPtr);
    EXPECT_EQ(TvoCallbackGetRootLp(H(), nullptr), TvoRetNullPtr);
    h.worker = nullptr;
    h.where = TvoWhereOptMipNodeProcessStart;
    EXPECT_EQ(TvoCallbackGetRootLp(H(), model), TvoRetUserMisplacedCallback);
    EXPECT_EQ(TvoCallbackGetNodeLp(H(), 0, model), TvoRetUserMisplacedCallback);
    EXPECT_EQ(Cons(), 0);
    EXPECT_EQ(Obj(), std::vector<double>{5.0});
}

// The model being optimized is never exchanged under the optimizer: a node-LP copy into it from
// inside its own optimization is refused and the solve goes on to its optimum.
struct BusyTarget {
    CallbackWorkerFixture* fixture;
    TvoModel model;
    std::vector<int> codes;
    static int Call(TvoWhere where, void*, void* user) {
        auto* self = static_cast<BusyTarget*>(user);
        if (where == TvoWhereOptSimDualLog)
            self->codes.push_back(TvoCallbackGetNodeLp(self->fixture->H(), 0, self->model));
        return 0;
    }
};

TEST_F(CallbackNodeLpTest, TheModelBeingOptimizedIsRefused) {
    // min x + y with x + y >= 2 over [0, 10]: optimum 2.
    ASSERT_EQ(TvoSetObjVars(model, std::vector<double>{1.0}.data()), 0);
    const int idx[] = {0, 1};
    ASSERT_EQ(TvoAddVar(model, 1.0, TvoBndRa, 0, 10, 0, idx, &kZero), 0);
    const double val[] = {1.0, 1.0};
    ASSERT_EQ(TvoAddCon(model, TvoBndLo, 2.0, 0.0, 2, idx, val), 0);
    ASSERT_EQ(TvoSetIntParam(model, TvoPrmIntSimLogLevel, 4), 0);
    ASSERT_EQ(TvoSetIntParam(model, TvoPrmIntPresolve, 0), 0);
    BusyTarget target{this, model, {}};
    ASSERT_EQ(TvoSetOptimizeCallback(model, &BusyTarget::Call, &target), 0);
    ASSERT_EQ(TvoOptimize(model), 0);
    ASSERT_FALSE(target.codes.empty());
    for (int code : target.codes) EXPECT_EQ(code, TvoRetUserError);
    double obj = 0;
    ASSERT_EQ(TvoGetDbInfo(model, TvoInfoDbPrimObj, &obj), 0);
    EXPECT_NEAR(obj, 2.0, 1e-9);
    EXPECT_EQ(Cons(), 1);
    // After the optimization the same copy is taken.
    EXPECT_EQ(TvoCallbackGetNodeLp(H(), 0, model), 0);
    EXPECT_EQ(Cons(), p.m);
}

}  // namespace
}  // namespace tvo
