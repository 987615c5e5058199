// Making, clearing and freeing models and environments.
#include "model_testutil.h"

namespace tvo {
namespace {

// Follows models and environments from creation through clearing to release. The free calls take
// the address of the handle and set it to null, which makes a second free a harmless success. A
// model does not depend on the environment it was made from, so the two can be freed in either
// order. The fixture tests then check the defaults of a new model, and what a clear removes and
// what it keeps.
TEST(ModelLifecycle, HandlesAreNullAfterFreeAndFreeingTwiceIsHarmless) {
    TvoEnv env = nullptr;
    ASSERT_EQ(TvoMakeEnv(&env), TvoRetOk);
    ASSERT_NE(env, nullptr);
    TvoModel model = nullptr;
    ASSERT_EQ(TvoMakeModel(env, &model), TvoRetOk);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(TvoFreeModel(env, &model), TvoRetOk);
    EXPECT_EQ(model, nullptr);
    EXPECT_EQ(TvoFreeModel(env, &model), TvoRetOk);
    EXPECT_EQ(TvoFreeEnv(&env), TvoRetOk);
    EXPECT_EQ(env, nullptr);
    EXPECT_EQ(TvoFreeEnv(&env), TvoRetOk);
}

TEST(ModelLifecycle, ModelMayOutliveItsEnvironment) {
    TvoEnv env = nullptr;
    TvoModel model = nullptr;
    ASSERT_EQ(TvoMakeEnv(&env), TvoRetOk);
    ASSERT_EQ(TvoMakeModel(env, &model), TvoRetOk);
    // The environment goes first here; the model must still answer queries and later be freed with
    // a null environment.
    ASSERT_EQ(TvoFreeEnv(&env), TvoRetOk);
    int n = -1;
    EXPECT_EQ(TvoGetVars(model, &n), TvoRetOk);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(TvoFreeModel(nullptr, &model), TvoRetOk);
}

class LifecycleTest : public ModelTest {};

TEST_F(LifecycleTest, NewModelWithoutEnvironmentIsEmptyWithDefaults) {
    int cons = -1, vars = -1;
    EXPECT_EQ(TvoGetCons(model_, &cons), TvoRetOk);
    EXPECT_EQ(TvoGetVars(model_, &vars), TvoRetOk);
    EXPECT_EQ(cons, 0);
    EXPECT_EQ(vars, 0);
    EXPECT_EQ(ModelPeer::ProbName(M()), L"TARVO_PROBLEM");
    EXPECT_EQ(ModelPeer::ObjName(M()), L"TARVO_OBJ");
    EXPECT_EQ(ModelPeer::SolPoolMax(M()), 10);
    EXPECT_EQ(M().GetRestarts(), 0);
    Param<int>& ints = ModelPeer::PrmInt(M());
    for (int p = 0; p < TvoPrmIntEnd; ++p) {
        int value = 0;
        ASSERT_EQ(TvoGetIntParam(model_, static_cast<TvoParamInt>(p), &value), TvoRetOk);
        // The value read through the public call is compared with the parameter's own stored
        // default, so a changed default needs no edit in this loop.
        EXPECT_EQ(value, ints.GetElem(p).Get(ParamDef)) << p;
    }
    // The loop would accept any default, so this line pins one of them to a fixed number.
    EXPECT_EQ(ints.GetElem(TvoPrmIntRandomSeed).Get(ParamCur), 1234);
    Param<double>& dbs = ModelPeer::PrmDb(M());
    for (int p = 0; p < TvoPrmDbEnd; ++p) {
        double value = -1;
        ASSERT_EQ(TvoGetDbParam(model_, static_cast<TvoParamDb>(p), &value), TvoRetOk);
        EXPECT_EQ(value, dbs.GetElem(p).Get(ParamDef)) << p;
    }
}

TEST_F(LifecycleTest, ClearRemovesDataAndKeepsSettings) {
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntMipMaxNodes, 77), TvoRetOk);
    ASSERT_EQ(TvoSetDbParam(model_, TvoPrmDbMipTolRelGap, 0.5), TvoRetOk);
    ModelPeer::AddCons(M(), 3, TvoVarTypeCont);
    ModelPeer::AddVars(M(), 4, TvoVarTypeBin);
    ModelPeer::SetCloud(M());
    ModelPeer::InfoInt(M()).Item(TvoInfoIntSimIter).Value() = 12;

    // Clear(false) empties the constraints but leaves the cloud setting in place; the TvoClear
    // call below removes that as well.
    M().Clear(false);
    EXPECT_EQ(ModelPeer::NumCons(M()), 0);
    EXPECT_FALSE(ModelPeer::CloudEmpty(M()));

    ModelPeer::AddVars(M(), 1, TvoVarTypeInt);
    ASSERT_EQ(TvoClear(model_), TvoRetOk);
    int cons = -1, vars = -1, nodes = 0;
    double gap = 0;
    // Starts as Mip so that the expected Lp must have been written by the call.
    TvoProType type = TvoProTypeMip;
    EXPECT_EQ(TvoGetCons(model_, &cons), TvoRetOk);
    EXPECT_EQ(TvoGetVars(model_, &vars), TvoRetOk);
    EXPECT_EQ(TvoGetProbType(model_, &type), TvoRetOk);
    EXPECT_EQ(cons, 0);
    EXPECT_EQ(vars, 0);
    EXPECT_EQ(type, TvoProTypeLp);
    EXPECT_TRUE(ModelPeer::CloudEmpty(M()));
    EXPECT_FALSE(ModelPeer::InfoInt(M()).IsSet(TvoInfoIntSimIter));
    EXPECT_EQ(ModelPeer::ProbName(M()), L"TARVO_PROBLEM");
    EXPECT_EQ(TvoGetIntParam(model_, TvoPrmIntMipMaxNodes, &nodes), TvoRetOk);
    EXPECT_EQ(TvoGetDbParam(model_, TvoPrmDbMipTolRelGap, &gap), TvoRetOk);
    // 77 and 0.5 were set before both clears, so parameters survive each kind.
    EXPECT_EQ(nodes, 77);
    EXPECT_EQ(gap, 0.5);
    // A cleared model is consistent.
    M().DebugCheckSizes();
}

TEST(Version, WritesOnlyThePointersGiven) {
    int build = 0;
    // Each pointer is optional: null ones are skipped, and the last call passes no pointer at all.
    TvoGetTarvoVersion(nullptr, nullptr, &build);
    EXPECT_EQ(build, 798);
    TvoGetTarvoVersion(nullptr, nullptr, nullptr);
}

}  // namespace
}  // namespace tvo
