// The optimize callback over a whole branch-and-cut search through the exported interface:
// solutions of the host's, a stop request, refused arguments at every location, and a copy into
// the model being optimized.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/callbackprobe.h"
#include "support/datafiles.h"
#include "tarvo.h"
#include "tools/helperbounds.h"

namespace tvo {
namespace {

const double kP0033Optimum = 3089.0;

struct CallbackMipTest : public ::testing::Test {
    TvoEnv env = nullptr;
    TvoModel model = nullptr;
    int m = 0;
    int n = 0;

    void SetUp() override {
        const std::string file = datatest::ExistingDataFile("mip/p0033.mps.gz");
        if (file.empty()) GTEST_SKIP() << "mip/p0033.mps.gz is not in the data folder";
        ASSERT_EQ(TvoMakeEnv(&env), 0);
        ASSERT_EQ(TvoMakeModel(env, &model), 0);
        ASSERT_EQ(TvoSetLoggingToConsole(model, TvoOff), 0);
        ASSERT_EQ(TvoReadProblem(model, file.c_str()), 0);
        // The search works on the problem as given, so the host's solutions fit its index space.
        ASSERT_EQ(TvoSetIntParam(model, TvoPrmIntPresolve, 0), 0);
        ASSERT_EQ(TvoGetCons(model, &m), 0);
        ASSERT_EQ(TvoGetVars(model, &n), 0);
    }
    void TearDown() override {
        if (model != nullptr) TvoFreeModel(env, &model);
        if (env != nullptr) TvoFreeEnv(&env);
    }
    double Objective() {
        double obj = 0;
        EXPECT_EQ(TvoGetDbInfo(model, TvoInfoDbPrimObj, &obj), 0);
        return obj;
    }
    // The largest violation of a row or column bound, or of integrality, by the values x.
    double Violation(const std::vector<double>& x) {
        std::vector<TvoBoundKey> keys(static_cast<std::size_t>(m));
        std::vector<double> lo(keys.size()), up(keys.size());
        EXPECT_EQ(TvoGetKeyCons(model, keys.data()), 0);
        EXPECT_EQ(TvoGetLoCons(model, lo.data()), 0);
        EXPECT_EQ(TvoGetUpCons(model, up.data()), 0);
        double worst = 0.0;
        std::vector<int> idx(static_cast<std::size_t>(n));
        std::vector<double> val(static_cast<std::size_t>(n));
        for (int i = 0; i < m; ++i) {
            int nz = 0;
            EXPECT_EQ(TvoGetAConsI(model, i, &nz, idx.data(), val.data()), 0);
            double act = 0.0;
            for (int t = 0; t < nz; ++t) act += val[t] * x[idx[t]];
            if (HasLoBound(static_cast<char>(keys[i]))) worst = std::max(worst, lo[i] - act);
            if (HasUpBound(static_cast<char>(keys[i]))) worst = std::max(worst, act - up[i]);
        }
        std::vector<double> vlo(static_cast<std::size_t>(n)), vup(vlo.size());
        std::vector<TvoVarType> types(vlo.size());
        EXPECT_EQ(TvoGetLoVars(model, vlo.data()), 0);
        EXPECT_EQ(TvoGetUpVars(model, vup.data()), 0);
        EXPECT_EQ(TvoGetTypeVars(model, types.data()), 0);
        for (int j = 0; j < n; ++j) {
            worst = std::max({worst, vlo[j] - x[j], x[j] - vup[j]});
            if (types[j] != TvoVarTypeCont) worst = std::max(worst, std::fabs(x[j] - std::round(x[j])));
        }
        return worst;
    }
};

// Appends the host's solution at the first node start, then reads the incumbent value the
// master loop reports at each node end from then on.
struct AppendOptimum {
    std::vector<double> xs, xx;
    bool appended = false;
    int appendCode = -1;
    int sizeMismatch = 0;
    std::vector<double> boundsAfter;
    static int Call(TvoWhere where, void* h, void* user) {
        auto* self = static_cast<AppendOptimum*>(user);
        if (where == TvoWhereOptMipNodeOptStart && !self->appended) {
            int m = 0, n = 0;
            TvoCallbackGetCons(h, 0, &m);
            TvoCallbackGetVars(h, 0, &n);
            if (m != static_cast<int>(self->xs.size()) || n != static_cast<int>(self->xx.size())) {
                ++self->sizeMismatch;
                return 0;
            }
            self->appended = true;
            self->appendCode = TvoCallbackAppendSolPool(h, 0, self->xs.data(), self->xx.data());
        } else if (where == TvoWhereOptMipNodeProcessEnd && self->appended) {
            double bound = 0;
            if (TvoCallbackGetDbInfo(h, TvoInfoDbMipBoundInt, &bound) == 0)
                self->boundsAfter.push_back(bound);
        }
        return 0;
    }
};

TEST_F(CallbackMipTest, TheHostsOptimumAppendedAtTheFirstNodeIsTheIncumbentFromThenOn) {
    ASSERT_EQ(TvoOptimize(model), 0);
    ASSERT_NEAR(Objective(), kP0033Optimum, 1e-6);
    AppendOptimum append;
    append.xs.resize(static_cast<std::size_t>(m));
    append.xx.resize(static_cast<std::size_t>(n));
    ASSERT_EQ(TvoGetSolPrimCons(model, append.xs.data()), 0);
    ASSERT_EQ(TvoGetSolPrimVars(model, append.xx.data()), 0);

    ASSERT_EQ(TvoSetOptimizeCallback(model, &AppendOptimum::Call, &append), 0);
    ASSERT_EQ(TvoOptimize(model), 0);
    EXPECT_EQ(append.sizeMismatch, 0);
    ASSERT_TRUE(append.appended);
    EXPECT_EQ(append.appendCode, 0);
    EXPECT_FALSE(append.boundsAfter.empty());
    for (double bound : append.boundsAfter) EXPECT_NEAR(bound, kP0033Optimum, 1e-6);
    EXPECT_NEAR(Objective(), kP0033Optimum, 1e-6);
}

struct StopAtNodeEnd {
    int stopAt = 5;
    int seen = 0;
    static int Call(TvoWhere where, void*, void* user) {
        auto* self = static_cast<StopAtNodeEnd*>(user);
        return where == TvoWhereOptMipNodeProcessEnd && ++self->seen == self->stopAt ? 1 : 0;
    }
};

TEST_F(CallbackMipTest, AStopAtTheFifthNodeEndLeavesOnlyFeasiblePooledSolutions) {
    StopAtNodeEnd stop;
    ASSERT_EQ(TvoSetOptimizeCallback(model, &StopAtNodeEnd::Call, &stop), 0);
    EXPECT_EQ(TvoOptimize(model), TvoRetUserTerm);
    EXPECT_EQ(stop.seen, 5);
    int size = 0;
    ASSERT_EQ(TvoGetSolPoolSize(model, &size), 0);
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int k = 0; k < size; ++k) {
        ASSERT_EQ(TvoSetSolPoolPtr(model, k), 0);
        ASSERT_EQ(TvoGetSolPrimVars(model, x.data()), 0);
        EXPECT_LE(Violation(x), 1e-6) << k;
    }
}

TEST_F(CallbackMipTest, RefusedArgumentsAtEveryLocationLeaveTheSearchAlone) {
    TvoModel scratch = nullptr;
    ASSERT_EQ(TvoMakeModel(env, &scratch), 0);
    {
        CallbackProbe probe(scratch);
        ASSERT_EQ(TvoSetOptimizeCallback(model, &CallbackProbe::Call, &probe), 0);
        ASSERT_EQ(TvoOptimize(model), 0);
        EXPECT_TRUE(probe.sawWorker);
        EXPECT_TRUE(probe.sawBranch);
        EXPECT_TRUE(probe.wheres.count(TvoWhereOptMipNodeProcessEnd));
        EXPECT_TRUE(probe.failures.empty()) << probe.failures.front();
        EXPECT_NEAR(Objective(), kP0033Optimum, 1e-6);
    }
    TvoFreeModel(env, &scratch);
}

// A node copy into the model being optimized is refused every time and the search ends at the
// optimum.
struct CopyIntoSelf {
    TvoModel model = nullptr;
    std::vector<int> codes;
    static int Call(TvoWhere where, void* h, void* user) {
        auto* self = static_cast<CopyIntoSelf*>(user);
        if (where == TvoWhereOptMipNodeOptStart)
            self->codes.push_back(TvoCallbackGetNodeLp(h, 0, self->model));
        return 0;
    }
};

TEST_F(CallbackMipTest, TheModelBeingOptimizedIsNeverReplaced) {
    const int rows = m;
    CopyIntoSelf copy;
    copy.model = model;
    ASSERT_EQ(TvoSetOptimizeCallback(model, &CopyIntoSelf::Call, &copy), 0);
    ASSERT_EQ(TvoOptimize(model), 0);
    ASSERT_FALSE(copy.codes.empty());
    for (int code : copy.codes) EXPECT_EQ(code, TvoRetUserError);
    EXPECT_NEAR(Objective(), kP0033Optimum, 1e-6);
    // The host's model keeps the rows it was read with.
    ASSERT_EQ(TvoGetCons(model, &m), 0);
    EXPECT_EQ(m, rows);
}

// Offers one cut at the first node start and keeps the code of the call.
struct OfferCutOnce {
    std::vector<int> idx;
    std::vector<double> val;
    double up = 0.0;
    int code = -1;
    static int Call(TvoWhere where, void* h, void* user) {
        auto* self = static_cast<OfferCutOnce*>(user);
        if (where == TvoWhereOptMipNodeOptStart && self->code == -1)
            self->code = TvoCallbackAddCut(h, 1, 0, TvoBndUp, static_cast<int>(self->idx.size()),
                                           self->idx.data(), 0.0, self->up, self->val.data());
        return 0;
    }
};

// A cut whose entries name a column twice: with the duplicate scan on (debug) the call refuses it
// with the duplicate code; without it the entries of a column are added up. The model stays as it
// was read, and the search ends where the merged cut allows: at the optimum of the model with the
// merged row added (the optimum itself for a cut that every binary point meets).
TEST_F(CallbackMipTest, ACutNamingAColumnTwiceIsRefusedInDebugModeAndMergedOtherwise) {
    ASSERT_EQ(TvoOptimize(model), 0);
    std::vector<double> best(static_cast<std::size_t>(n));
    ASSERT_EQ(TvoGetSolPrimVars(model, best.data()), 0);
    // Every column, column 0 named a second time, with a right-hand side two below what the optimum
    // gives it: cuts the optimum off.
    std::vector<int> all{0};
    std::vector<double> allVal{1.0};
    double ones = 0.0;
    for (int j = 0; j < n; ++j) {
        all.push_back(j);
        allVal.push_back(1.0);
        ones += std::round(best[static_cast<std::size_t>(j)]) * (j == 0 ? 2.0 : 1.0);
    }
    ASSERT_GT(ones, 1.0);

    struct Case {
        int debug;
        std::vector<int> idx;
        std::vector<double> val;
        double up;
        int code;
    };
    // Over binary columns x0 + x0 <= 2, x0 + x0 + x1 <= 3 and x0 - x0 + x1 + x2 <= 2 always hold.
    const Case cases[] = {
        {0, {0, 0}, {1.0, 1.0}, 2.0, 0},
        {0, {0, 0, 1}, {1.0, 1.0, 1.0}, 3.0, 0},
        {0, {0, 1, 0, 2}, {1.0, 1.0, -1.0, 1.0}, 2.0, 0},
        {0, all, allVal, ones - 2.0, 0},
        {1, {0, 0, 1}, {1.0, 1.0, 1.0}, 3.0, TvoRetIndexDup},
        {1, all, allVal, ones - 2.0, TvoRetIndexDup},
    };
    int nz = 0;
    ASSERT_EQ(TvoGetANz(model, &nz), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "debug " << c.debug << " entries " << c.idx.size());
        // The reference: the model read afresh with the merged row, when the call takes the cut.
        double expected = kP0033Optimum;
        TvoSolStatus expectedStatus = TvoSolStatOpt;
        if (c.code == 0) {
            std::vector<double> merged(static_cast<std::size_t>(n), 0.0);
            for (std::size_t k = 0; k < c.idx.size(); ++k)
                merged[static_cast<std::size_t>(c.idx[k])] += c.val[k];
            std::vector<int> rowIdx;
            std::vector<double> rowVal;
            for (int j = 0; j < n; ++j) {
                if (merged[static_cast<std::size_t>(j)] == 0.0) continue;
                rowIdx.push_back(j);
                rowVal.push_back(merged[static_cast<std::size_t>(j)]);
            }
            TvoModel reference = nullptr;
            ASSERT_EQ(TvoMakeModel(env, &reference), 0);
            ASSERT_EQ(TvoSetLoggingToConsole(reference, TvoOff), 0);
            const std::string file = datatest::ExistingDataFile("mip/p0033.mps.gz");
            ASSERT_EQ(TvoReadProblem(reference, file.c_str()), 0);
            ASSERT_EQ(TvoAddCon(reference, TvoBndUp, 0.0, c.up, static_cast<int>(rowIdx.size()),
                                rowIdx.data(), rowVal.data()),
                      0);
            ASSERT_EQ(TvoOptimize(reference), 0);
            ASSERT_EQ(TvoGetDbInfo(reference, TvoInfoDbPrimObj, &expected), 0);
            ASSERT_EQ(TvoGetSolStatus(reference, &expectedStatus), 0);
            TvoFreeModel(env, &reference);
        }

        ASSERT_EQ(TvoSetIntParam(model, TvoPrmIntDebug, c.debug), 0);
        OfferCutOnce offer;
        offer.idx = c.idx;
        offer.val = c.val;
        offer.up = c.up;
        ASSERT_EQ(TvoSetOptimizeCallback(model, &OfferCutOnce::Call, &offer), 0);
        // Each solve starts afresh: a kept incumbent would prove the search done before any node.
        ASSERT_EQ(TvoSetIntParam(model, TvoPrmIntMipHotstart, 0), 0);
        ASSERT_EQ(TvoOptimize(model), 0);
        EXPECT_EQ(offer.code, c.code);
        TvoSolStatus status = TvoSolStatUnk;
        ASSERT_EQ(TvoGetSolStatus(model, &status), 0);
        EXPECT_EQ(status, expectedStatus);
        if (status == TvoSolStatOpt) {
            EXPECT_NEAR(Objective(), expected, 1e-6);
        }
        int rows = 0, cols = 0, nzAfter = 0;
        ASSERT_EQ(TvoGetCons(model, &rows), 0);
        ASSERT_EQ(TvoGetVars(model, &cols), 0);
        ASSERT_EQ(TvoGetANz(model, &nzAfter), 0);
        EXPECT_EQ(rows, m);
        EXPECT_EQ(cols, n);
        EXPECT_EQ(nzAfter, nz);
        // The host's arrays stay as they were given.
        EXPECT_EQ(offer.idx, c.idx);
        EXPECT_EQ(offer.val, c.val);
    }
}

}  // namespace
}  // namespace tvo
