// A dense LP of the reference solver loaded and solved through the exported interface: the tests
// that compare the library with the dense reference build their problems once, in its form.
#ifndef TVO_TESTS_SUPPORT_DENSELPSOLVE_H
#define TVO_TESTS_SUPPORT_DENSELPSOLVE_H

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "simplex/dense_reference_lp.h"
#include "tarvo.h"

namespace tvo {
namespace denselp {

// Bounds at or beyond it in magnitude are infinite, as for the reference.
constexpr double kInf = 1e30;

inline TvoBoundKey KeyOf(double lo, double up) {
    if (lo <= -kInf) return up >= kInf ? TvoBndFr : TvoBndUp;
    if (up >= kInf) return TvoBndLo;
    return lo == up ? TvoBndFx : TvoBndRa;
}

// A problem from its matrix (rows of entries), row bounds, costs and column bounds.
inline refsolver::DenseLp Make(std::vector<std::vector<double>> a, std::vector<double> rowLo,
                               std::vector<double> rowUp, std::vector<double> c, std::vector<double> colLo,
                               std::vector<double> colUp) {
    refsolver::DenseLp lp;
    lp.m = static_cast<int>(a.size());
    lp.n = static_cast<int>(c.size());
    lp.a = std::move(a);
    lp.rowLo = std::move(rowLo);
    lp.rowUp = std::move(rowUp);
    lp.c = std::move(c);
    lp.colLo = std::move(colLo);
    lp.colUp = std::move(colUp);
    return lp;
}

struct Outcome {
    int code = -1;
    TvoSolStatus status = TvoSolStatUnk;
    double objective = 0;
    std::vector<double> x;  // the column values, read only for an optimal solve
};

using IntParams = std::vector<std::pair<TvoParamInt, int>>;

// The LP through the public interface, with integer parameters set before the solve; with integer
// set, every column is an integer column and the problem is solved as a MIP.
inline Outcome Solve(const refsolver::DenseLp& lp, const IntParams& params, bool integer = false) {
    Outcome out;
    TvoModel model = nullptr;
    EXPECT_EQ(TvoMakeModel(nullptr, &model), TvoRetOk);
    EXPECT_EQ(TvoSetIntParam(model, TvoPrmIntLogLevel, 0), TvoRetOk);
    EXPECT_EQ(TvoAddEmptyVars(model, lp.n), TvoRetOk);
    for (int j = 0; j < lp.n; ++j) {
        EXPECT_EQ(TvoSetKeyVarsI(model, j, KeyOf(lp.colLo[j], lp.colUp[j])), TvoRetOk);
        EXPECT_EQ(TvoSetLoVarsI(model, j, lp.colLo[j]), TvoRetOk);
        EXPECT_EQ(TvoSetUpVarsI(model, j, lp.colUp[j]), TvoRetOk);
        EXPECT_EQ(TvoSetObjVarsI(model, j, lp.c[j]), TvoRetOk);
    }
    for (int i = 0; i < lp.m; ++i) {
        std::vector<int> idx;
        std::vector<double> val;
        for (int j = 0; j < lp.n; ++j) {
            if (lp.a[i][j] == 0) continue;
            idx.push_back(j);
            val.push_back(lp.a[i][j]);
        }
        // An empty row still passes arrays, which the model requires.
        int noIdx = 0;
        double noVal = 0.0;
        EXPECT_EQ(TvoAddCon(model, KeyOf(lp.rowLo[i], lp.rowUp[i]), lp.rowLo[i], lp.rowUp[i],
                            static_cast<int>(idx.size()), idx.empty() ? &noIdx : idx.data(),
                            val.empty() ? &noVal : val.data()),
                  TvoRetOk);
    }
    if (integer) {
        for (int j = 0; j < lp.n; ++j) EXPECT_EQ(TvoSetTypeVarsI(model, j, TvoVarTypeInt), TvoRetOk);
    }
    for (const auto& p : params) EXPECT_EQ(TvoSetIntParam(model, p.first, p.second), TvoRetOk);
    out.code = TvoOptimize(model);
    EXPECT_EQ(TvoGetSolStatus(model, &out.status), TvoRetOk);
    EXPECT_EQ(TvoGetDbInfo(model, TvoInfoDbPrimObj, &out.objective), TvoRetOk);
    if (out.status == TvoSolStatOpt && lp.n > 0) {
        out.x.assign(static_cast<std::size_t>(lp.n), 0.0);
        EXPECT_EQ(TvoGetSolPrimVars(model, out.x.data()), TvoRetOk);
    }
    TvoFreeModel(nullptr, &model);
    return out;
}

}  // namespace denselp
}  // namespace tvo

#endif  // TVO_TESTS_SUPPORT_DENSELPSOLVE_H
