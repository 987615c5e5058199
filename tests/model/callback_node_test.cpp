// Callback queries from inside a tree worker's node processing: pruning at the node start, the
// host's solutions at the new-incumbent point, and the branching decision.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "branchselect/branch.h"
#include "model/callbackprobe.h"
#include "tree/node.h"
#include "tree/treeworker_heuristicstandin.h"
#include "tree/treeworkerfixture.h"

namespace tvo {
namespace {

// Runs action at every call of where.
struct Script {
    TvoWhere where = TvoWhereEnd;
    std::function<void(void*)> action;
    int calls = 0;
    static int Call(TvoWhere where, void* handle, void* user) {
        auto* self = static_cast<Script*>(user);
        if (where == self->where) {
            ++self->calls;
            if (self->action) self->action(handle);
        }
        return 0;
    }
};

// The primal heuristic entries find nothing while it lives: these tests are about the callback,
// not about what the heuristics find.
struct QuietHeuristics {
    QuietHeuristics() { SetHeuristicEntryStandIn(&None, nullptr); }
    ~QuietHeuristics() { SetHeuristicEntryStandIn(nullptr, nullptr); }
    QuietHeuristics(const QuietHeuristics&) = delete;
    QuietHeuristics& operator=(const QuietHeuristics&) = delete;
    static HeuristicRet None(const HeuristicEntryCall&, TreeWorker&, void*) { return HeuRetNone; }
};

// A root node of a problem, run by a worker with the script's callback.
template <class Problem>
struct RootRun {
    QuietHeuristics quiet;
    Problem p;
    std::unique_ptr<TreeWorker> w;
    Node root{p.tools, 0, TvoNodeTypeProcess, nullptr, -DBL_MAX, false};
    ~RootRun() {
        if (w) w->SetNode(nullptr);
    }
    BasisSelectRet Run(OptimizeCallback callback, void* user) {
        w = MakeWorker(p, queue, nullptr, callback, user);
        w->SetNode(&root);
        w->StatSetDb(TreeWorkerStatItemDbIncumbent, DBL_MAX);
        w->StatSetDb(TreeWorkerStatItemDbCutOffUser, DBL_MAX);
        return w->BasisSelection();
    }
    std::vector<int> BranchVars() {
        std::vector<int> vars;
        for (int i = 0; i < w->GetNumBranches(); ++i) vars.push_back(w->GetBranch(i).GetVar());
        return vars;
    }
    NotificationQueue queue;
};

// 2 (x0 + x1 + x2) = 3 over binaries: a fractional LP, no integer point, no cuts: the root branches.
struct ParityProgram : public LpTestProblem {
    ParityProgram() {
        Build({{TvoBndFx, 3, 3, 0}}, {{TvoBndRa, 0, 1, 1}, {TvoBndRa, 0, 1, 2}, {TvoBndRa, 0, 1, 3}},
              {{2, 2, 2}});
        for (int j = 0; j < n; ++j) vars.GetTypesRW()[j] = TvoVarTypeBin;
        intParams.GetElem(TvoPrmIntMipCuts).Get(ParamCur) = TvoMipCutsOff;
    }
};

TEST(CallbackNodeTest, PruningAtTheNodeStartEndsTheNodeWithoutItsLp) {
    RootRun<WorkerProblem> run;
    Script script;
    script.where = TvoWhereOptMipNodeOptStart;
    script.action = [](void* h) { EXPECT_EQ(TvoCallbackPruneNode(h), 0); };
    EXPECT_EQ(run.Run(&Script::Call, &script), BasisSelectRetInfeasible);
    EXPECT_EQ(script.calls, 1);
    EXPECT_EQ(run.w->StatGetInt(TreeWorkerStatItemIntNodesSolvedLpDelta, false), 0);
}

TEST(CallbackNodeTest, NodeBoundsAtTheNodeStartLieWithinTheGlobalOnes) {
    RootRun<WorkerProblem> run;
    run.p.vars.GetUpsRW()[0] = 6.0;
    Script script;
    script.where = TvoWhereOptMipNodeOptStart;
    script.action = [&](void* h) {
        std::vector<TvoBoundKey> gk(3), lk(3);
        std::vector<double> gl(3), gu(3), ll(3), lu(3);
        ASSERT_EQ(TvoCallbackGetGlobalBoundsVars(h, gk.data(), gl.data(), gu.data()), 0);
        ASSERT_EQ(TvoCallbackGetLocalBoundsVars(h, lk.data(), ll.data(), lu.data()), 0);
        EXPECT_EQ(gu[0], 6.0);
        for (int j = 0; j < 3; ++j) {
            EXPECT_GE(ll[j], gl[j]);
            EXPECT_LE(lu[j], gu[j]);
        }
    };
    run.Run(&Script::Call, &script);
    EXPECT_EQ(script.calls, 1);
}

TEST(CallbackNodeTest, ASolutionAppendedAtTheNewIncumbentPointIsPooled) {
    RootRun<WorkerProblem> plain;
    ASSERT_EQ(plain.Run(nullptr, nullptr), BasisSelectRetIntegral);
    RootRun<WorkerProblem> run;
    Script script;
    script.where = TvoWhereOptMipBetterIntSolFound;
    script.action = [](void* h) {
        // x = (3, 1, 0): feasible, objective 5; worse than the LP's integral optimum 2.
        const double xx[] = {3, 1, 0};
        const double xs[] = {4, 1, 3, 4};
        int before = 0, after = 0;
        EXPECT_EQ(TvoCallbackGetSolPoolSize(h, &before), 0);
        EXPECT_EQ(TvoCallbackAppendSolPool(h, 0, xs, xx), 0);
        EXPECT_EQ(TvoCallbackGetSolPoolSize(h, &after), 0);
        EXPECT_GT(after, before);
    };
    EXPECT_EQ(run.Run(&Script::Call, &script), BasisSelectRetIntegral);
    EXPECT_GE(script.calls, 1);
    EXPECT_GT(run.w->GetSolutionPool().GetSize(), plain.w->GetSolutionPool().GetSize());
    // The best pooled solution is still the optimum.
    EXPECT_NEAR(run.w->GetSolutionPool().GetObj(0), 2.0, 1e-9);
}

TEST(CallbackNodeTest, TheBranchListIsRankedAndStable) {
    RootRun<ParityProgram> run;
    Script script;
    script.where = TvoWhereOptMipBranchDecision;
    std::vector<int> vars[2];
    std::vector<double> scores[2];
    script.action = [&](void* h) {
        for (int pass = 0; pass < 2; ++pass) {
            int count = -1;
            std::vector<int> v(3, -1);
            std::vector<double> s(3, 0.0);
            ASSERT_EQ(TvoCallbackGetBranchList(h, &count, v.data(), s.data()), 0);
            ASSERT_GT(count, 0);
            vars[pass].assign(v.begin(), v.begin() + count);
            scores[pass].assign(s.begin(), s.begin() + count);
        }
    };
    EXPECT_EQ(run.Run(&Script::Call, &script), BasisSelectRetBranched);
    ASSERT_EQ(script.calls, 1);
    EXPECT_EQ(vars[0], vars[1]);
    EXPECT_EQ(scores[0], scores[1]);
    for (std::size_t k = 0; k < vars[0].size(); ++k) {
        EXPECT_GE(vars[0][k], 0);
        EXPECT_LT(vars[0][k], 3);
        if (k > 0) {
            EXPECT_GE(scores[0][k - 1], scores[0][k]);
        }
    }
}

// The host's choice is a request: taken for the fractional variable, ignored (with a warning) for
// the integral ones, whose decisions then branch on the fractional one all the same.
TEST(CallbackNodeTest, TheHostsBranchingVariableIsARequest) {
    // The parity program's LP optimum has exactly one fractional variable.
    std::vector<int> fractional;
    {
        RootRun<ParityProgram> run;
        Script script;
        script.where = TvoWhereOptMipBranchDecision;
        script.action = [&](void* h) {
            std::vector<TvoStatusKey> ks(1), kx(3);
            std::vector<double> xs(1), y(1), xx(3), rc(3);
            ASSERT_EQ(TvoCallbackGetSolNodeLp(h, 0, ks.data(), xs.data(), y.data(), kx.data(), xx.data(),
                                              rc.data()),
                      0);
            for (int j = 0; j < 3; ++j)
                if (std::fabs(xx[j] - std::round(xx[j])) > 1e-6) fractional.push_back(j);
        };
        EXPECT_EQ(run.Run(&Script::Call, &script), BasisSelectRetBranched);
    }
    ASSERT_EQ(fractional.size(), 1u);
    for (int j = 0; j < 3; ++j) {
        RootRun<ParityProgram> run;
        Script script;
        script.where = TvoWhereOptMipBranchDecision;
        script.action = [j](void* h) { EXPECT_EQ(TvoCallbackSetBranchVar(h, j), 0); };
        EXPECT_EQ(run.Run(&Script::Call, &script), BasisSelectRetBranched);
        ASSERT_GT(run.w->GetNumBranches(), 0);
        for (int var : run.BranchVars()) EXPECT_EQ(var, run.p.m + fractional[0]) << j;
    }
}

TEST(CallbackNodeTest, APruneOrABoundChangeAtTheBranchingDecisionMakesNoChildren) {
    {
        RootRun<ParityProgram> run;
        Script script;
        script.where = TvoWhereOptMipBranchDecision;
        script.action = [](void* h) {
            EXPECT_EQ(TvoCallbackPruneNode(h), 0);
            EXPECT_EQ(TvoCallbackSetBranchVar(h, 0), 0);
        };
        EXPECT_NE(run.Run(&Script::Call, &script), BasisSelectRetBranched);
        EXPECT_EQ(run.w->GetNumBranches(), 0);
    }
    {
        // x0 fixed at 0 at the first decision: the node goes on under it and branches later on the
        // others.
        RootRun<ParityProgram> run;
        Script script;
        script.where = TvoWhereOptMipBranchDecision;
        script.action = [&](void* h) {
            if (script.calls == 1) {
                EXPECT_EQ(TvoCallbackSetLocalBoundsVarsI(h, 0, TvoBndUp, 0, 0), 0);
            }
        };
        const BasisSelectRet ret = run.Run(&Script::Call, &script);
        EXPECT_GE(script.calls, 2);
        if (ret == BasisSelectRetBranched) {
            for (int var : run.BranchVars()) EXPECT_NE(var, run.p.m + 0);
        }
    }
}

template <class Problem>
void ExpectProbeChangesNothing() {
    RootRun<Problem> plain;
    const BasisSelectRet expected = plain.Run(nullptr, nullptr);
    TvoEnv env = nullptr;
    TvoModel scratch = nullptr;
    ASSERT_EQ(TvoMakeEnv(&env), 0);
    ASSERT_EQ(TvoMakeModel(env, &scratch), 0);
    {
        CallbackProbe probe(scratch);
        RootRun<Problem> run;
        EXPECT_EQ(run.Run(&CallbackProbe::Call, &probe), expected);
        EXPECT_TRUE(probe.sawWorker);
        EXPECT_TRUE(probe.failures.empty()) << probe.failures.front();
        EXPECT_EQ(run.BranchVars(), plain.BranchVars());
        ASSERT_EQ(run.w->GetSolutionPool().GetSize(), plain.w->GetSolutionPool().GetSize());
        if (plain.w->GetSolutionPool().GetSize() > 0) {
            EXPECT_NEAR(run.w->GetSolutionPool().GetObj(0), plain.w->GetSolutionPool().GetObj(0), 1e-9);
        }
    }
    TvoFreeModel(env, &scratch);
    TvoFreeEnv(&env);
}

TEST(CallbackNodeTest, RefusedArgumentsAtEveryWorkerLocationLeaveTheNodeAlone) {
    ExpectProbeChangesNothing<WorkerProblem>();
    ExpectProbeChangesNothing<ParityProgram>();
}

}  // namespace
}  // namespace tvo
