// A MIP solve as a host drives it through the public header: the model read from a file with
// integer parameters set, the solve, and what a host reads back afterwards. Every call of the
// header is expected to succeed.
#ifndef TVO_TESTS_SUPPORT_MIPSOLVE_H
#define TVO_TESTS_SUPPORT_MIPSOLVE_H

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tarvo.h"

namespace tvo {
namespace hosttest {

using IntParams = std::vector<std::pair<TvoParamInt, int>>;

struct MipOutcome {
    int rc = -1;  // of the solve
    TvoSolStatus status = TvoSolStatUnk;
    long long mipStatus = -1;  // the MIP status item
    long long intFeas = -1;
    long long nodes = -1;
    long long iters = -1;    // simplex iterations of the search
    double objective = 0.0;  // of the solution, read only when the status claims one
    double incumbent = 0.0;  // the search's integer bound
    double bound = 0.0;      // the search's LP bound
};

inline void SetIntParams(TvoModel model, const IntParams& params) {
    for (const auto& p : params) EXPECT_EQ(TvoSetIntParam(model, p.first, p.second), TvoRetOk) << p.first;
}

// Callers wrap it in ASSERT_NO_FATAL_FAILURE: a model that did not read is not solved.
inline void ReadWithParams(TvoModel model, const std::string& path, const IntParams& params = {}) {
    ASSERT_EQ(TvoReadProblem(model, path.c_str()), TvoRetOk) << path;
    SetIntParams(model, params);
}

inline MipOutcome OptimizeAndReadBack(TvoModel model) {
    MipOutcome out;
    out.rc = TvoOptimize(model);
    EXPECT_EQ(TvoGetSolStatus(model, &out.status), TvoRetOk);
    EXPECT_EQ(TvoGetIntInfo64(model, TvoInfoIntMipSolSta, &out.mipStatus), TvoRetOk);
    EXPECT_EQ(TvoGetIntInfo64(model, TvoInfoIntMipIntFeas, &out.intFeas), TvoRetOk);
    EXPECT_EQ(TvoGetIntInfo64(model, TvoInfoIntMipNodes, &out.nodes), TvoRetOk);
    EXPECT_EQ(TvoGetIntInfo64(model, TvoInfoIntMipSimIter, &out.iters), TvoRetOk);
    EXPECT_EQ(TvoGetDbInfo(model, TvoInfoDbMipBoundInt, &out.incumbent), TvoRetOk);
    EXPECT_EQ(TvoGetDbInfo(model, TvoInfoDbMipBoundLP, &out.bound), TvoRetOk);
    if (out.status == TvoSolStatOpt || out.status == TvoSolStatIntFeas) {
        EXPECT_EQ(TvoGetDbInfo(model, TvoInfoDbPrimObj, &out.objective), TvoRetOk);
    }
    return out;
}

}  // namespace hosttest
}  // namespace tvo

#endif  // TVO_TESTS_SUPPORT_MIPSOLVE_H
