// Root propagation of every integer program of the shared data folder, with the logic store
// filled by extraction and a cutoff just above the known optimum: no cutoff or infeasibility is
// found, the state stays consistent, and the LP relaxation over the propagated bounds stays at
// or below the known optimum. Skipped when the folder is absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "interface/handles.h"
#include "matrix/matrix.h"
#include "mip/domainpropagation.h"
#include "mip/logics.h"
#include "model/model.h"
#include "optimize/optimize_testutil.h"
#include "read/mps_datafiles.h"
#include "read/mpshelper.h"
#include "support/datafiles.h"
#include "support/testsupport.h"
#include "tarvo.h"

namespace tvo {
namespace {

using datatest::KnownLp;

class DomainPropDataFilesTest : public ::testing::TestWithParam<KnownLp> {};

TEST_P(DomainPropDataFilesTest, RootPropagationKeepsTheOptimum) {
    const KnownLp& mip = GetParam();
    const std::string path = datatest::ExistingDataFile(mip.file);
    if (path.empty()) GTEST_SKIP() << "missing " << mip.file;
    const std::wstring text = mpstest::ReadGzipText(path);
    ASSERT_FALSE(text.empty()) << "the model file reads as empty";
    TvoModel handle = nullptr;
    ASSERT_EQ(TvoMakeModel(nullptr, &handle), TvoRetOk);
    Model& model = *ModelOf(handle);
    ASSERT_EQ(TvoSetIntParam(handle, TvoPrmIntLogLevel, 0), TvoRetOk);
    std::wistringstream in(text);
    MpsHelper mps(model, MpsModelTools(model), in);
    ReadMpsFile(model, mps, MpsModelTools(model), in, false, true);

    Tools& tools = ModelPeer::GetTools(model);
    RowColData& cons = ModelPeer::ConsData(model);
    RowColData& vars = ModelPeer::VarsData(model);
    const int m = cons.GetSize(), n = vars.GetSize();
    tools.GetMem()->SetSize(static_cast<unsigned long>(m), static_cast<unsigned long>(n),
                            static_cast<unsigned long>(m + n));
    {
        // The propagation reorders the entries of its matrices: it gets copies.
        // The extraction reads the rows in row order, the propagation its transposed copy by columns.
        Matrix cols(tools, MemStatMatrix), rows(tools, MemStatMatrix), rowOrder(tools, MemStatMatrix);
        cols.ApiCopy(ModelPeer::A(model));
        rows.ApiTransposeCopy(cols, true);
        rowOrder.ApiTransposeCopy(cols, false);
        Logics logics(&tools, m, n);
        const double tol = 1e-6;
        logics.ExtractCliquesMatrix(tools, m, n, cons, vars, cols, rowOrder, tol, nullptr);
        logics.ExtractCliquesKnapSack(tools, m, n, cons, vars, cols, rowOrder, tol, tol, nullptr);
        logics.ExtractCoversMatrix(tools, m, n, cons, vars, cols, rowOrder, tol, nullptr);
        logics.ExtractCoversKnapSack(tools, m, n, cons, vars, cols, rowOrder, tol, tol, nullptr);
        logics.ExtractVariableBounds(tools, m, n, cons, vars, cols, rowOrder, tol, nullptr);
        logics.ExtractImpliedBounds(tools, m, n, cons, vars, cols, rowOrder, tol, nullptr);

        DomainPropagation prop(&tools, m, n, &cons, &vars, 0.0, &cols, &rows, &ModelPeer::PrmDb(model));
        prop.Init(cons, vars);
        prop.SetLogics(&logics, true);
        prop.SetWorkLimit(100000000LL);
        prop.SetCutOff(mip.optimum + 1e-6 * std::max(1.0, std::fabs(mip.optimum)));
        int out[4];
        const DomainPropRet r = prop.DoDomainPropagation(out[0], out[1], out[2], out[3]);
        EXPECT_NE(r, DomainPropRetCutOff);
        EXPECT_NE(r, DomainPropRetPrimalInfeasible);
        EXPECT_NE(r, DomainPropRetDualInfeasible);
        EXPECT_EQ(test::ExcCodeOf([&] { prop.Debug(false); }, 0), 0);
        // Hand the bounds over to the model; then local and attached data agree.
        std::vector<int> consIdx(static_cast<std::size_t>(m) + 1), varsIdx(static_cast<std::size_t>(n) + 1);
        int nCons = 0, nVars = 0;
        prop.UpdateActivity(cons, vars, &nCons, consIdx.data(), &nVars, varsIdx.data());
        EXPECT_EQ(test::ExcCodeOf([&] { prop.Debug(true); }, 0), 0);
    }
    ASSERT_EQ(TvoSetIntParam(handle, TvoPrmIntMipSolveAsLP, 1), TvoRetOk);
    ASSERT_EQ(TvoSetDbParam(handle, TvoPrmDbOptTimeLimit, 120.0), TvoRetOk);
    ASSERT_EQ(TvoOptimize(handle), TvoRetOk);
    TvoSolStatus status = TvoSolStatUnk;
    EXPECT_EQ(TvoGetSolStatus(handle, &status), TvoRetOk);
    EXPECT_EQ(status, TvoSolStatOpt);
    double obj = 0.0;
    EXPECT_EQ(TvoGetDbInfo(handle, TvoInfoDbPrimObj, &obj), TvoRetOk);
    EXPECT_LE(obj, mip.optimum + 1e-6 * std::max(1.0, std::fabs(mip.optimum)));
    TvoFreeModel(nullptr, &handle);
}

std::string MipTestName(const ::testing::TestParamInfo<KnownLp>& info) {
    std::string name = info.param.file.substr(4);
    name = name.substr(0, name.find('.'));
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Mips, DomainPropDataFilesTest, ::testing::ValuesIn(datatest::KnownMips()),
                         MipTestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(DomainPropDataFilesTest);

}  // namespace
}  // namespace tvo
