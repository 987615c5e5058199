// A stop asked for while presolve runs: TvoOptimize answers 32 and the host's problem comes back
// exactly as it went in, whichever check point of presolve saw the stop and however it was asked.
#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "optimize_testutil.h"
#include "tools/tools.h"

namespace tvo {
namespace {

// What the host can read of its problem.
struct HostData {
    std::vector<TvoBoundKey> consKey, varsKey;
    std::vector<double> consLo, consUp, varsLo, varsUp, obj;
    std::vector<double> a;
    int sense = 0;
    bool operator==(const HostData& o) const {
        return consKey == o.consKey && varsKey == o.varsKey && consLo == o.consLo && consUp == o.consUp &&
               varsLo == o.varsLo && varsUp == o.varsUp && obj == o.obj && a == o.a && sense == o.sense;
    }
};

HostData ReadHost(TvoModel model) {
    HostData d;
    int m = 0, n = 0;
    EXPECT_EQ(TvoGetCons(model, &m), TvoRetOk);
    EXPECT_EQ(TvoGetVars(model, &n), TvoRetOk);
    d.consKey.resize(static_cast<std::size_t>(m));
    d.consLo.resize(static_cast<std::size_t>(m));
    d.consUp.resize(static_cast<std::size_t>(m));
    d.varsKey.resize(static_cast<std::size_t>(n));
    d.varsLo.resize(static_cast<std::size_t>(n));
    d.varsUp.resize(static_cast<std::size_t>(n));
    d.obj.resize(static_cast<std::size_t>(n));
    EXPECT_EQ(TvoGetKeyCons(model, d.consKey.data()), TvoRetOk);
    EXPECT_EQ(TvoGetLoCons(model, d.consLo.data()), TvoRetOk);
    EXPECT_EQ(TvoGetUpCons(model, d.consUp.data()), TvoRetOk);
    EXPECT_EQ(TvoGetKeyVars(model, d.varsKey.data()), TvoRetOk);
    EXPECT_EQ(TvoGetLoVars(model, d.varsLo.data()), TvoRetOk);
    EXPECT_EQ(TvoGetUpVars(model, d.varsUp.data()), TvoRetOk);
    EXPECT_EQ(TvoGetObjVars(model, d.obj.data()), TvoRetOk);
    EXPECT_EQ(TvoGetIntParam(model, TvoPrmIntObjSense, &d.sense), TvoRetOk);
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j) {
            double v = 0.0;
            EXPECT_EQ(TvoGetAIJ(model, i, j, &v), TvoRetOk);
            d.a.push_back(v);
        }
    return d;
}

// Stops at the k-th presolve check, by its return value or by the interrupt counter.
struct StopAt {
    int k = 0;
    int calls = 0;
    bool viaInterrupt = false;
};

int StopCallback(TvoWhere where, void*, void* user) {
    StopAt& s = *static_cast<StopAt*>(user);
    if (where != TvoWhereOptSimPreLog) return 0;
    if (++s.calls != s.k) return 0;
    if (!s.viaInterrupt) return 1;
    Tools::CtrlCHandler(SIGINT);
    return 0;
}

class PresolveStopTest : public OptimizeTest {
protected:
    // min x0 + 2x1 - x2 + x3 over rows that the reductions work on: a singleton row, an equality
    // doubleton, a duplicate pair and a row with a free column; or the small maximization.
    void Build(bool maximization) {
        if (maximization) {
            BuildSmallLp();
            ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntObjSense, TvoObjSenseMax), TvoRetOk);
            return;
        }
        const double cost[] = {1.0, 2.0, -1.0, 1.0};
        const TvoBoundKey key[] = {TvoBndLo, TvoBndRa, TvoBndUp, TvoBndFr};
        const double lo[] = {0.0, -1.0, 0.0, 0.0};
        const double up[] = {0.0, 4.0, 3.0, 0.0};
        for (int j = 0; j < 4; ++j)
            ASSERT_EQ(TvoAddVar(model_, cost[j], key[j], lo[j], up[j], 0, kNoIdx, kNoVal), TvoRetOk);
        auto row = [&](TvoBoundKey k, double l, double u, std::vector<int> idx, std::vector<double> val) {
            ASSERT_EQ(TvoAddCon(model_, k, l, u, static_cast<int>(idx.size()), idx.data(), val.data()),
                      TvoRetOk);
        };
        row(TvoBndLo, 1.0, 0.0, {0}, {2.0});
        row(TvoBndFx, 3.0, 3.0, {0, 1}, {1.0, 1.0});
        row(TvoBndUp, 0.0, 5.0, {1, 2}, {1.0, 2.0});
        row(TvoBndUp, 0.0, 10.0, {1, 2}, {2.0, 4.0});
        row(TvoBndRa, -2.0, 8.0, {0, 2, 3}, {1.0, 1.0, 1.0});
        row(TvoBndLo, 0.0, 0.0, {1, 3}, {1.0, -1.0});
    }
};

TEST_F(PresolveStopTest, StopAtEveryEarlyCheckLeavesTheProblemAsGiven) {
    for (bool viaInterrupt : {false, true}) {
        for (bool maximization : {false, true}) {
            for (int k = 1; k <= 6; ++k) {
                SCOPED_TRACE(::testing::Message()
                             << "interrupt " << viaInterrupt << " max " << maximization << " check " << k);
                ASSERT_EQ(TvoClear(model_), TvoRetOk);
                Build(maximization);
                ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntLogLevel, 0), TvoRetOk);
                ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntUseCtrlC, viaInterrupt ? 1 : 0), TvoRetOk);
                const HostData before = ReadHost(model_);
                StopAt stop;
                stop.k = k;
                stop.viaInterrupt = viaInterrupt;
                ModelPeer::SetCallback(M(), &StopCallback, &stop);
                log_.clear();
                EXPECT_EQ(Optimize(), TvoRetUserTerm);
                EXPECT_EQ(Count(L"Abort presolve due to user request"), 1);
                EXPECT_TRUE(ReadHost(model_) == before);
                EXPECT_EQ(Tools::GetCtrlC(), 0);
                ModelPeer::SetCallback(M(), nullptr, nullptr);
                // Nothing of the stopped run stays behind: the next run solves.
                EXPECT_EQ(Optimize(), TvoRetOk);
                TvoSolStatus status = TvoSolStatUnk;
                EXPECT_EQ(TvoGetSolStatus(model_, &status), TvoRetOk);
                EXPECT_EQ(status, TvoSolStatOpt);
                if (maximization) {
                    EXPECT_NEAR(Objective(), 16.0, 1e-9);
                }
            }
        }
    }
}

// A MIP whose time limit is used up before presolve ends: the presolve stops at its next check with
// TvoRetTimeLimit, nothing is reported as found, and the host's problem comes back as given.
TEST_F(PresolveStopTest, UsedUpTimeLimitStopsAMipPresolveAndLeavesTheProblemAsGiven) {
    for (TvoParamDb limit : {TvoPrmDbOptTimeLimit, TvoPrmDbMipTimeLimit}) {
        SCOPED_TRACE(limit);
        ASSERT_EQ(TvoClear(model_), TvoRetOk);
        Build(false);
        ASSERT_EQ(TvoSetTypeVarsI(model_, 1, TvoVarTypeInt), TvoRetOk);
        ASSERT_EQ(TvoSetTypeVarsI(model_, 2, TvoVarTypeInt), TvoRetOk);
        const HostData before = ReadHost(model_);
        double lifted = 0.0;
        ASSERT_EQ(TvoGetDbParam(model_, limit, &lifted), TvoRetOk);
        ASSERT_EQ(TvoSetDbParam(model_, limit, 0.0), TvoRetOk);
        log_.clear();
        EXPECT_EQ(Optimize(), TvoRetTimeLimit);
        EXPECT_EQ(Count(L"Abort presolve due to time limit reached"), 1);
        EXPECT_TRUE(ReadHost(model_) == before);
        TvoSolStatus status = TvoSolStatOpt;
        EXPECT_EQ(TvoGetSolStatus(model_, &status), TvoRetOk);
        EXPECT_EQ(status, TvoSolStatUnk);
        int nodes = -1;
        EXPECT_EQ(TvoGetIntInfo(model_, TvoInfoIntMipNodes, &nodes), TvoRetOk);
        EXPECT_EQ(nodes, 0);

        // The limit held for that solve only: with it lifted the same model is solved.
        ASSERT_EQ(TvoSetDbParam(model_, limit, lifted), TvoRetOk);
        EXPECT_EQ(Optimize(), TvoRetOk);
        EXPECT_EQ(TvoGetSolStatus(model_, &status), TvoRetOk);
        EXPECT_EQ(status, TvoSolStatOpt);
        EXPECT_NEAR(Objective(), -10.0, 1e-9);
    }
}

}  // namespace
}  // namespace tvo
