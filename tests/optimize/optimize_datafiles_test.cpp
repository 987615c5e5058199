// Every LP of the shared data folder solved through TvoOptimize to its known optimum, with scaling
// on and off and dualization forced on and off. Skipped when the folder is absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "interface/handles.h"
#include "model/model.h"
#include "read/mps_datafiles.h"
#include "read/mpshelper.h"
#include "support/datafiles.h"
#include "support/testsupport.h"
#include "tarvo.h"

namespace tvo {
namespace {

using datatest::kDataDir;
using datatest::KnownLp;
using datatest::KnownLps;
using mpstest::ReadGzipText;

struct Setting {
    const char* name;
    int scale;
    int simProb;  // TvoSimProbDual forces dualization, TvoSimProbPrim forbids it
};

const Setting kSettings[] = {
    {"scaled, dualized", 1, TvoSimProbDual},
    {"scaled, primal", 1, TvoSimProbPrim},
    {"unscaled, dualized", 0, TvoSimProbDual},
    {"unscaled, primal", 0, TvoSimProbPrim},
};

class OptimizeDataFilesTest : public ::testing::TestWithParam<KnownLp> {};

TEST_P(OptimizeDataFilesTest, ReachesItsKnownOptimum) {
    const KnownLp& lp = GetParam();
    if (!std::ifstream(kDataDir + "/" + lp.file).good()) GTEST_SKIP() << "file not present";
    const std::wstring text = ReadGzipText(kDataDir + "/" + lp.file);
    ASSERT_FALSE(text.empty()) << "the model file reads as empty";
    for (const Setting& s : kSettings) {
        SCOPED_TRACE(s.name);
        TvoModel handle = nullptr;
        ASSERT_EQ(TvoMakeModel(nullptr, &handle), TvoRetOk);
        Model& m = *ModelOf(handle);
        ASSERT_EQ(TvoSetIntParam(handle, TvoPrmIntLogLevel, 0), TvoRetOk);
        std::wistringstream in(text);
        MpsHelper mps(m, MpsModelTools(m), in);
        ReadMpsFile(m, mps, MpsModelTools(m), in, false, true);
        ASSERT_EQ(TvoSetIntParam(handle, TvoPrmIntSimScale, s.scale), TvoRetOk);
        ASSERT_EQ(TvoSetIntParam(handle, TvoPrmIntSimProb, s.simProb), TvoRetOk);
        ASSERT_EQ(TvoSetDbParam(handle, TvoPrmDbOptTimeLimit, 120.0), TvoRetOk);
        EXPECT_EQ(TvoOptimize(handle), TvoRetOk);
        TvoSolStatus status = TvoSolStatUnk;
        EXPECT_EQ(TvoGetSolStatus(handle, &status), TvoRetOk);
        EXPECT_EQ(status, TvoSolStatOpt);
        double obj = 0.0;
        EXPECT_EQ(TvoGetDbInfo(handle, TvoInfoDbPrimObj, &obj), TvoRetOk);
        EXPECT_NEAR_REL(obj, lp.optimum, 1e-6);
        TvoFreeModel(nullptr, &handle);
    }
}

std::string TestName(const ::testing::TestParamInfo<KnownLp>& info) {
    std::string name = info.param.file.substr(3);
    name = name.substr(0, name.find('.'));
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

void CollectLog(TvoStream, const wchar_t* text, void* handle) {
    static_cast<std::wstring*>(handle)->append(text);
}

// The dual of bore3d maps back to a solution that needs the clean-up re-solve; in a long double
// run that re-solve does not announce a change of precision.
TEST(OptimizeCleanUpTest, QuadRunCleansWithoutSwitchingPrecision) {
    const std::wstring text = ReadGzipText(kDataDir + "/lp/bore3d.mps.gz");
    if (text.empty()) GTEST_SKIP() << "no shared data folder";
    TvoModel handle = nullptr;
    ASSERT_EQ(TvoMakeModel(nullptr, &handle), TvoRetOk);
    Model& m = *ModelOf(handle);
    std::wstring log;
    MpsModelTools(m).SetCallbackW(&CollectLog, &log);
    std::wistringstream in(text);
    MpsHelper mps(m, MpsModelTools(m), in);
    ReadMpsFile(m, mps, MpsModelTools(m), in, false, true);
    ASSERT_EQ(TvoSetIntParam(handle, TvoPrmIntSimProb, TvoSimProbDual), TvoRetOk);
    ASSERT_EQ(TvoSetIntParam(handle, TvoPrmIntSimQuadPrecision, 1), TvoRetOk);
    // The dual of the problem as read: presolve would hand the simplex another problem.
    ASSERT_EQ(TvoSetIntParam(handle, TvoPrmIntPresolve, TvoPreOff), TvoRetOk);
    EXPECT_EQ(TvoOptimize(handle), TvoRetOk);
    double obj = 0.0;
    EXPECT_EQ(TvoGetDbInfo(handle, TvoInfoDbPrimObj, &obj), TvoRetOk);
    EXPECT_NEAR(obj, 1.3730803942E+03, 1e-6 * 1.3730803942E+03);
    EXPECT_NE(log.find(L"Solution needs cleaning"), std::wstring::npos)
        << "the dual's solution needed no cleaning";
    EXPECT_EQ(log.find(L"Improving numerical precision"), std::wstring::npos);
    TvoFreeModel(nullptr, &handle);
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(OptimizeDataFilesTest);
INSTANTIATE_TEST_SUITE_P(Lp, OptimizeDataFilesTest, ::testing::ValuesIn(KnownLps()), TestName);

}  // namespace
}  // namespace tvo
