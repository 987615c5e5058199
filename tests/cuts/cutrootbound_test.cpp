// At the root of each small MIPLIB model: the cuts of the coefficient and implied bound rounds,
// separated at the solved LP relaxation and added as rows, give an LP bound between the plain LP
// bound and the known optimum.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cuts/cutqueueworker.h"
#include "cuts/cutround.h"
#include "cuts/knapsack.h"
#include "support/datafiles.h"
#include "tarvo.h"

namespace tvo {
namespace {

// The model's LP relaxation value, solved as an LP.
double RelaxationBound(TvoModel model) {
    EXPECT_EQ(TvoSetIntParam(model, TvoPrmIntMipSolveAsLP, 1), TvoRetOk);
    EXPECT_EQ(TvoOptimize(model), TvoRetOk);
    double obj = 0;
    EXPECT_EQ(TvoGetDbInfo(model, TvoInfoDbPrimObj, &obj), TvoRetOk);
    return obj;
}

// A stand-in worker at the root of the model, at the LP point x.
void FillWorker(CutQueueWorkerData& w, TvoModel model, const std::vector<double>& x) {
    const int m = w.numCons, n = w.numVars;
    std::vector<TvoVarType> types(n);
    std::vector<TvoBoundKey> keys(n), rowKeys(m);
    std::vector<double> lo(n), up(n), rowLo(m), rowUp(m);
    ASSERT_EQ(TvoGetTypeVars(model, types.data()), TvoRetOk);
    ASSERT_EQ(TvoGetKeyVars(model, keys.data()), TvoRetOk);
    ASSERT_EQ(TvoGetLoVars(model, lo.data()), TvoRetOk);
    ASSERT_EQ(TvoGetUpVars(model, up.data()), TvoRetOk);
    ASSERT_EQ(TvoGetKeyCons(model, rowKeys.data()), TvoRetOk);
    ASSERT_EQ(TvoGetLoCons(model, rowLo.data()), TvoRetOk);
    ASSERT_EQ(TvoGetUpCons(model, rowUp.data()), TvoRetOk);
    long long numFrac = 0;
    for (int j = 0; j < n; ++j) {
        w.SetVar(j, static_cast<char>(types[j]), static_cast<char>(keys[j]), lo[j], up[j]);
        w.SetValue(j, x[j]);
        const bool integer = types[j] == TvoVarTypeInt || types[j] == TvoVarTypeBin;
        if (integer && std::fabs(x[j] - std::round(x[j])) > 1e-6) {
            w.fracVars.push_back(m + j);
            ++numFrac;
        }
    }
    w.statInt[CutWorkerStatNumFrac] = numFrac;
    std::vector<int> idx(n);
    std::vector<double> val(n);
    for (int i = 0; i < m; ++i) {
        int nz = 0;
        ASSERT_EQ(TvoGetAConsI(model, i, &nz, idx.data(), val.data()), TvoRetOk);
        w.SetCons(i, static_cast<char>(rowKeys[i]), rowLo[i], rowUp[i],
                  std::vector<int>(idx.begin(), idx.begin() + nz),
                  std::vector<double>(val.begin(), val.begin() + nz));
    }
    w.BuildMatrices();
    w.logics.ExtractImpliedBounds(w.tools, m, n, w.globalCons, w.globalVars, w.lpByCol, w.matByRow, 1e-6,
                                  nullptr);
    w.logics.ExtractVariableBounds(w.tools, m, n, w.globalCons, w.globalVars, w.lpByCol, w.matByRow, 1e-6,
                                   nullptr);
}

TEST(CutRootBound, CutsKeepTheLpBoundBetweenRelaxationAndOptimum) {
    std::vector<datatest::KnownLp> mips;
    for (const datatest::KnownLp& k : datatest::KnownOptima("mip"))
        if (!datatest::ExistingDataFile(k.file).empty()) mips.push_back(k);
    if (mips.empty()) GTEST_SKIP() << "no MIP models with known optima under the data folder";
    int modelsWithCuts = 0;
    for (const datatest::KnownLp& mip : mips) {
        SCOPED_TRACE(mip.file);
        TvoEnv env = nullptr;
        TvoModel model = nullptr;
        ASSERT_EQ(TvoMakeEnv(&env), TvoRetOk);
        ASSERT_EQ(TvoMakeModel(env, &model), TvoRetOk);
        ASSERT_EQ(TvoReadProblem(model, datatest::DataPath(mip.file).c_str()), TvoRetOk);
        int sense = 0;
        ASSERT_EQ(TvoGetIntParam(model, TvoPrmIntObjSense, &sense), TvoRetOk);
        const double lpBound = RelaxationBound(model);
        int m = 0, n = 0;
        ASSERT_EQ(TvoGetCons(model, &m), TvoRetOk);
        ASSERT_EQ(TvoGetVars(model, &n), TvoRetOk);
        std::vector<double> x(n);
        ASSERT_EQ(TvoGetSolPrimVars(model, x.data()), TvoRetOk);
        int added = 0;
        {
            CutQueueWorkerData w(m, n);
            FillWorker(w, model, x);
            int cuts = 0, bounds = 0;
            Coeff(w.worker, 0, 5, 1000, cuts, bounds);
            Implied(w.worker, 0, 5, 1000, cuts, bounds);
            KnapSack(w.worker, 0, 5, 1000, cuts, bounds);
            const std::vector<CutQueueWorkerData::PoolCut> all = w.AllCuts();
            for (const auto& c : all) {
                ASSERT_EQ(TvoAddCon(model, static_cast<TvoBoundKey>(c.key), c.lo, c.up,
                                    static_cast<int>(c.idx.size()), c.idx.data(), c.val.data()),
                          TvoRetOk);
                ++added;
            }
        }
        if (added > 0) {
            ++modelsWithCuts;
            const double cutBound = RelaxationBound(model);
            const double scale = std::fmax(1.0, std::fabs(mip.optimum));
            if (sense == TvoObjSenseMin) {
                EXPECT_LE(cutBound, mip.optimum + 1e-6 * scale) << added << " cuts";
                EXPECT_GE(cutBound, lpBound - 1e-9 * std::fmax(1.0, std::fabs(lpBound))) << added << " cuts";
            } else {
                EXPECT_GE(cutBound, mip.optimum - 1e-6 * scale) << added << " cuts";
                EXPECT_LE(cutBound, lpBound + 1e-9 * std::fmax(1.0, std::fabs(lpBound))) << added << " cuts";
            }
        }
        ASSERT_EQ(TvoFreeModel(env, &model), TvoRetOk);
        ASSERT_EQ(TvoFreeEnv(&env), TvoRetOk);
    }
    EXPECT_GT(modelsWithCuts, 0) << "no model gave a cut";
}

}  // namespace
}  // namespace tvo
