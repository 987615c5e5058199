// Callback queries at the locations of a linear program's solve (presolve, dual simplex), where
// the handle has no tree worker, through the exported interface.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/callbackprobe.h"
#include "tarvo.h"

namespace tvo {
namespace {

// Solves the afiro linear program through the exported interface with a host callback installed.
// Each callback object is passed as the user pointer and gets it back in its static Call function;
// the queries' answers are collected there during the solve and checked by the test once
// TvoOptimize has returned. Reaching this known optimum afterwards shows that queries without a
// worker did not disturb the solve.
const double kAfiroOptimum = -464.753142857;

struct CallbackLpTest : public ::testing::Test {
    TvoEnv env = nullptr;
    TvoModel model = nullptr;
    // A second model, never loaded or solved here, that the probe can use without touching the one
    // being optimized.
    TvoModel scratch = nullptr;

    void SetUp() override {
        ASSERT_EQ(TvoMakeEnv(&env), 0);
        ASSERT_EQ(TvoMakeModel(env, &model), 0);
        ASSERT_EQ(TvoMakeModel(env, &scratch), 0);
        ASSERT_EQ(TvoSetLoggingToConsole(model, TvoOff), 0);
        const std::string file = std::string(TVO_EXAMPLE_MODELS_DIR) + "/afiro.mps";
        ASSERT_EQ(TvoReadProblem(model, file.c_str()), 0);
    }
    void TearDown() override {
        // Models are freed through the environment, so the environment has to go last.
        TvoFreeModel(env, &scratch);
        TvoFreeModel(env, &model);
        TvoFreeEnv(&env);
    }
    double Objective() {
        double obj = 0;
        EXPECT_EQ(TvoGetDbInfo(model, TvoInfoDbPrimObj, &obj), 0);
        return obj;
    }
};

// What the queries answer where the handle has neither a worker nor a branching object.
struct NoWorkerAnswers {
    // Call compares against these two, so the test fills them in before the solve starts.
    TvoEnv expectedEnv = nullptr;
    TvoModel host = nullptr;
    std::vector<std::string> failures;
    int calls = 0;
    int presolveCalls = 0;

    static int Call(TvoWhere where, void* h, void* user) {
        auto* self = static_cast<NoWorkerAnswers*>(user);
        ++self->calls;
        // Notes a failure with its location number and carries on, so one wrong answer neither
        // ends the solve nor hides later ones.
        auto expect = [&](bool ok, const char* what) {
            if (!ok) self->failures.push_back(std::string(what) + " at " + std::to_string(where));
        };
        TvoEnv env = nullptr;
        expect(TvoCallbackGetEnv(h, &env) == 0 && env == self->expectedEnv, "GetEnv");
        // Starts at -1, which fails the check for at least 0 unless the call writes a count.
        long long iterations = -1;
        expect(TvoCallbackGetIntInfo64(h, TvoInfoIntSimDualIter, &iterations) == 0 && iterations >= 0,
               "items");
        int count = -1;
        expect(TvoCallbackGetCons(h, 0, &count) == 0 && count == 0, "GetCons");
        expect(TvoCallbackGetSolPoolSize(h, &count) == 0 && count == 0, "GetSolPoolSize");
        int before = 0, after = 0;
        // The parameter is read from the host's model on both sides of the call. The offered value
        // is one higher than the current one, so a change that got through would show.
        TvoGetIntParam(self->host, TvoPrmIntMipMaxSol, &before);
        expect(TvoCallbackSetIntParam(h, TvoPrmIntMipMaxSol, before + 1) == 0, "SetIntParam");
        TvoGetIntParam(self->host, TvoPrmIntMipMaxSol, &after);
        expect(after == before, "SetIntParam changed the model");
        const int idx[] = {0, 1};
        const double val[] = {1.0, 1.0};
        expect(TvoCallbackAddCut(h, 1, 0, TvoBndLo, 2, idx, 1.0, 0.0, val) == 0, "AddCut");
        // Afiro has 27 rows and 32 columns, so 32 entries cover either side.
        TvoStatusKey ks[32], kx[32];
        double v[32];
        expect(TvoCallbackGetSolRootLp(h, ks, v, v, kx, v, v) == TvoRetUserMisplacedCallback, "GetSolRootLp");
        expect(TvoCallbackGetRootLp(h, self->host) == TvoRetUserMisplacedCallback, "GetRootLp");
        expect(TvoCallbackPruneNode(h) == TvoRetUserMisplacedCallback, "PruneNode");
        expect(TvoCallbackSetBranchVar(h, 0) == TvoRetUserMisplacedCallback, "SetBranchVar");
        if (where == TvoWhereOptSimPreLog) ++self->presolveCalls;
        // Zero lets the solve go on; a non-zero answer would end it, as the last test shows.
        return 0;
    }
};

TEST_F(CallbackLpTest, WithoutAWorkerTheQueriesReadTheContextAndChangeNothing) {
    NoWorkerAnswers answers;
    answers.expectedEnv = env;
    answers.host = model;
    ASSERT_EQ(TvoSetOptimizeCallback(model, &NoWorkerAnswers::Call, &answers), 0);
    ASSERT_EQ(TvoOptimize(model), 0);
    EXPECT_GT(answers.calls, 0);
    // Presolve's log points are among them.
    EXPECT_GT(answers.presolveCalls, 0);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(answers.failures.empty()) << answers.failures.front();
    EXPECT_NEAR(Objective(), kAfiroOptimum, 1e-6);
    int m = 0;
    ASSERT_EQ(TvoGetCons(model, &m), 0);
    // The cut offered at each call has added no row to the host's model.
    EXPECT_EQ(m, 27);
}

TEST_F(CallbackLpTest, RefusedArgumentsAtEveryLocationLeaveTheSolveAlone) {
    CallbackProbe probe(scratch);
    ASSERT_EQ(TvoSetOptimizeCallback(model, &CallbackProbe::Call, &probe), 0);
    ASSERT_EQ(TvoOptimize(model), 0);
    EXPECT_TRUE(probe.wheres.count(TvoWhereOptSimDualLog));
    EXPECT_FALSE(probe.sawWorker);
    EXPECT_TRUE(probe.failures.empty()) << probe.failures.front();
    EXPECT_NEAR(Objective(), kAfiroOptimum, 1e-6);
}

struct StopAfter {
    int calls = 0;
    static int Call(TvoWhere where, void*, void* user) {
        auto* self = static_cast<StopAfter*>(user);
        // The counter moves only at the dual simplex log location, because && skips the increment
        // elsewhere. The first such call answers 1 and a later one would answer 0.
        return where == TvoWhereOptSimDualLog && ++self->calls == 1 ? 1 : 0;
    }
};

TEST_F(CallbackLpTest, ANonZeroAnswerStopsTheSolveWithUserTerm) {
    StopAfter stop;
    ASSERT_EQ(TvoSetIntParam(model, TvoPrmIntPresolve, 0), 0);
    ASSERT_EQ(TvoSetOptimizeCallback(model, &StopAfter::Call, &stop), 0);
    EXPECT_EQ(TvoOptimize(model), TvoRetUserTerm);
    // A count of 2 would mean that the solve came back to the log location after being told to
    // stop.
    EXPECT_EQ(stop.calls, 1);
}

}  // namespace
}  // namespace tvo
