// The models the library makes for its sub-problems: the parent's data, log and parameters.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "build_testutil.h"
#include "support/testsupport.h"

namespace tvo {
namespace {

class SubModelTest : public BuildTest {
protected:
    // A sub-model of the fixture's model with its own data and parameters.
    Model* MakeSub() {
        Model& p = M();
        return new Model(nullptr, ModelPeer::GetTools(p), ModelPeer::NumCons(p), ModelPeer::NumVars(p),
                         ModelPeer::ConsData(p), ModelPeer::VarsData(p), ModelPeer::ObjFix(p),
                         ModelPeer::A(p), ModelPeer::PrmInt(p), ModelPeer::PrmDb(p));
    }
};

TEST_P(SubModelTest, TakesTheParentsDataAndParameters) {
    Build(3, 4);
    ASSERT_EQ(TvoSetObjFix(model_, 2.5), TvoRetOk);
    ASSERT_EQ(TvoSetNameConsI(model_, 0, "named"), TvoRetOk);
    ASSERT_EQ(TvoAddEmptySos(model_, 1), TvoRetOk);
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntMipMaxSol, 3), TvoRetOk);
    ASSERT_EQ(TvoSetDbParam(model_, TvoPrmDbWrnLargeA, 1e7), TvoRetOk);
    std::unique_ptr<Model> sub(MakeSub());
    TvoModel h = HandleOf(sub.get());

    int m = 0, n = 0;
    EXPECT_EQ(TvoGetCons(h, &m), TvoRetOk);
    EXPECT_EQ(TvoGetVars(h, &n), TvoRetOk);
    EXPECT_EQ(m, 3);
    EXPECT_EQ(n, 4);
    Snapshot parent = Snap(M());
    Snapshot copy = Snap(*sub);
    EXPECT_EQ(copy.cons, parent.cons);
    EXPECT_EQ(copy.vars, parent.vars);
    EXPECT_EQ(copy.rows, parent.rows);
    EXPECT_EQ(copy.objFix, 2.5);
    // No names, no sets, an empty pool.
    EXPECT_EQ(copy.consNames[0], L"");
    EXPECT_EQ(copy.sos, 0);
    EXPECT_FALSE(copy.hasSosMat);
    EXPECT_EQ(ModelPeer::Pool(*sub).GetSize(), 0);
    EXPECT_EQ(ModelPeer::SolPoolMax(*sub), 3);
    int maxSol = 0;
    double large = 0.0;
    EXPECT_EQ(TvoGetIntParam(h, TvoPrmIntMipMaxSol, &maxSol), TvoRetOk);
    EXPECT_EQ(maxSol, 3);
    EXPECT_EQ(TvoGetDbParam(h, TvoPrmDbWrnLargeA, &large), TvoRetOk);
    EXPECT_EQ(large, 1e7);
    // The debug parameter came along too: the sub-model checks its own sizes when it is on.
    EXPECT_EQ(TvoDelCons(h, 1), TvoRetOk);
    EXPECT_EQ(ModelPeer::NumCons(M()), 3);
}

TEST_P(SubModelTest, AnEmptySubModelIsValid) {
    std::unique_ptr<Model> sub(MakeSub());
    int m = -1;
    EXPECT_EQ(TvoGetCons(HandleOf(sub.get()), &m), TvoRetOk);
    EXPECT_EQ(m, 0);
}

TEST_P(SubModelTest, DataThatDisagreeWithTheCountsAreRefused) {
    Build(2, 2);
    Model& p = M();
    try {
        Model sub(nullptr, ModelPeer::GetTools(p), 3, 2, ModelPeer::ConsData(p), ModelPeer::VarsData(p), 0.0,
                  ModelPeer::A(p), ModelPeer::PrmInt(p), ModelPeer::PrmDb(p));
        ADD_FAILURE() << "a sub-model was built";
    } catch (const Exc& e) {
        EXPECT_EQ(e.code_, TvoRetPosBug);
    }
    // The report went where the parent logs.
    EXPECT_TRUE(Has(L"Tarvo returned : "));
}

TEST_P(SubModelTest, LogsWhereTheParentLogs) {
    // One file per instance and process: ctest runs the parameter instances at the same time.
    const std::string path = ::testing::TempDir() + "tvo_submodel_log_" + std::to_string(GetParam()) + "_" +
                             std::to_string(getpid()) + ".txt";
    const std::wstring wpath(path.begin(), path.end());
    Tools& parentLog = ModelPeer::GetTools(M());
    parentLog.SetFileLog(wpath.c_str());
    parentLog.Logs(TvoStrInfo, LogSrcGeneral, false) << L"parent line" << std::endl;
    {
        std::unique_ptr<Model> sub(MakeSub());
        ModelPeer::GetTools(*sub).Logs(TvoStrInfo, LogSrcGeneral, false) << L"sub line" << std::endl;
    }
    parentLog.SetFileLog(nullptr);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("parent line"), std::string::npos);
    EXPECT_NE(text.str().find("sub line"), std::string::npos);
    // The parent's callback receives the sub-model's lines as well.
    EXPECT_TRUE(Has(L"sub line"));
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(DebugOffOn, SubModelTest, ::testing::Values(0, 1));

}  // namespace
}  // namespace tvo
