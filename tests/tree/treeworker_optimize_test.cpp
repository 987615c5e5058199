// Tree worker node-LP solve: results against known optima, the retries after numerical trouble,
// the cutoff rule, and the tuned parameters and branch weights put back on every path.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <functional>
#include <vector>

#include "optimize/nodeoptimize.h"
#include "optimize/nodeoptimizerpeer.h"
#include "support/testsupport.h"
#include "tools/exc.h"
#include "tree/node.h"
#include "tree/treeworker_nodesolve.h"
#include "tree/treeworkerfixture.h"

namespace tvo {
namespace {

// What one node solve saw of the worker's parameters.
struct SeenSolve {
    int internal1;
    int internal3;
    int maxIter;
    double marko;
    double timeLimit;
    double tolDual;
    double tolPivot;
};

// Installs itself as the node-solve observer for its lifetime; records every solve and runs the
// test's steering before and after each.
struct SolveWatch {
    explicit SolveWatch(TreeWorker& w) : worker(w) { SetNodeSolveObserver(&SolveWatch::Call, this); }
    ~SolveWatch() { SetNodeSolveObserver(nullptr, nullptr); }
    SolveWatch(const SolveWatch&) = delete;
    SolveWatch& operator=(const SolveWatch&) = delete;

    static void Call(NodeOptimizer& o, bool after, void* user) {
        auto* self = static_cast<SolveWatch*>(user);
        if (!after) {
            Param<int>& ip = self->worker.GetIntParam();
            Param<double>& dp = self->worker.GetDbParam();
            self->seen.push_back(
                {ip.GetElem(TvoPrmIntInternal1).Get(ParamCur), ip.GetElem(TvoPrmIntInternal3).Get(ParamCur),
                 ip.GetElem(TvoPrmIntSimMaxIter).Get(ParamCur), dp.GetElem(TvoPrmDbSimTolMarko).Get(ParamCur),
                 dp.GetElem(TvoPrmDbSimTimeLimit).Get(ParamCur), dp.GetElem(TvoPrmDbSimTolDual).Get(ParamCur),
                 dp.GetElem(TvoPrmDbSimTolPivot).Get(ParamCur)});
            if (self->forceStatus != 0) NodeOptimizerPeer::ForceStatus(o, self->forceStatus);
        }
        if (self->steer) self->steer(o, after);
    }

    TreeWorker& worker;
    std::vector<SeenSolve> seen;
    int forceStatus = 0;
    std::function<void(NodeOptimizer&, bool)> steer;
};

// The node sequence's call shape with the given iteration limit, cutoff and numeric level.
struct SolveResult {
    OptimizeRet ret;
    double obj;
    bool primFeas;
    bool dualFeas;
};
SolveResult NodeSolve(TreeWorker& w, double cutoff, int numericLevel = 6, long long iterLimit = LLONG_MAX) {
    long long iterations = 0;
    SolveResult r{};
    r.ret = w.Optimize(iterLimit, cutoff, iterations, r.obj, r.primFeas, r.dualFeas, true, true, true, true,
                       false, true, -1, true, -1, -1, numericLevel, false, 5, false);
    return r;
}

// The worker problem's LP optimum: x1 = 1, objective 2.
constexpr double kWorkerLpOpt = 2.0;

TEST(TreeWorkerOptimizeTest, SolvesTheNodeLpToItsOptimumAndKeepsTheBasis) {
    WorkerProblem p;
    auto w = p.Make();
    const SolveResult r = NodeSolve(*w, DBL_MAX);
    EXPECT_EQ(r.ret, OptimizeRetOptimal);
    EXPECT_NEAR(r.obj, kWorkerLpOpt, 1e-9);
    EXPECT_TRUE(r.primFeas);
    EXPECT_TRUE(r.dualFeas);
    EXPECT_NEAR(w->GetSolNodeLp().GetXx()[1], 1.0, 1e-9);
    EXPECT_NEAR(w->GetVarMaxBnd(1), 1.0, 1e-9);
    EXPECT_NEAR(w->GetConsMinBnd(1), 1.0, 1e-9);
    EXPECT_TRUE(w->GetLuValid());
    // A warm solve from the kept basis gives the same point.
    const SolveResult again = NodeSolve(*w, DBL_MAX);
    EXPECT_EQ(again.ret, OptimizeRetOptimal);
    EXPECT_NEAR(again.obj, kWorkerLpOpt, 1e-9);
}

TEST(TreeWorkerOptimizeTest, NumericalTroubleRetriesAtMostThreeTimesWithStableSettings) {
    WorkerProblem p;
    auto w = p.Make();
    const double marko = w->GetDbParam().GetElem(TvoPrmDbSimTolMarko).Get(ParamCur);
    SolveWatch watch(*w);
    watch.forceStatus = TvoRetNumerical;
    EXPECT_EQ(NodeSolve(*w, DBL_MAX, 5).ret, OptimizeRetNumerical);
    ASSERT_EQ(watch.seen.size(), 4u);
    for (std::size_t k = 2; k < 4; ++k) {
        EXPECT_GE(watch.seen[k].marko, 0.3);
        EXPECT_LE(watch.seen[k].marko, 0.6);
    }
    EXPECT_GE(watch.seen[1].marko, 0.15);
    EXPECT_FALSE(w->GetPrimValid());
    EXPECT_FALSE(w->GetDualValid());
    EXPECT_FALSE(w->GetLuValid());
    EXPECT_EQ(w->GetDbParam().GetElem(TvoPrmDbSimTolMarko).Get(ParamCur), marko);

    watch.seen.clear();
    EXPECT_EQ(NodeSolve(*w, DBL_MAX, 4).ret, OptimizeRetNumerical);
    EXPECT_EQ(watch.seen.size(), 1u);
}

TEST(TreeWorkerOptimizeTest, AfterEveryStableSolveFailedOneMoreSolveTakesTheGivenPivotTolerance) {
    // An earlier solve's failed small-pivot retry left the pivot tolerance raised. Where the first
    // solve and the three stable ones all fail, one more solve from scratch runs at the tolerance
    // the search was given and its verdict stands; the raised value is the later solves' again.
    // With the tolerance as given nothing more is tried.
    struct Case {
        const char* what;
        double tolPivot;  // the table's value before the node solve
        int failing;      // solves ending in numerical trouble
        OptimizeRet want;
        std::size_t solves;
    };
    constexpr double kRaised = 8e-7;
    const Case cases[] = {
        {"tolerance as given", -1, 5, OptimizeRetNumerical, 4},
        {"raised, the last solve fails too", kRaised, 5, OptimizeRetNumerical, 5},
        {"raised, the last solve succeeds", kRaised, 4, OptimizeRetOptimal, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkerProblem p;
        auto w = p.Make();
        double& tolPivot = w->GetDbParam().GetElem(TvoPrmDbSimTolPivot).Get(ParamCur);
        const double given = tolPivot;
        ASSERT_LT(given, kRaised);
        if (c.tolPivot > 0) tolPivot = c.tolPivot;
        const double before = tolPivot;
        SolveWatch watch(*w);
        watch.steer = [&](NodeOptimizer& o, bool after) {
            const int k = static_cast<int>(watch.seen.size()) - 1;
            if (!after) NodeOptimizerPeer::ForceStatus(o, k < c.failing ? TvoRetNumerical : 0);
        };
        const SolveResult r = NodeSolve(*w, DBL_MAX);
        EXPECT_EQ(r.ret, c.want);
        ASSERT_EQ(watch.seen.size(), c.solves);
        for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(watch.seen[k].tolPivot, before) << k;
        if (c.solves == 5) {
            EXPECT_EQ(watch.seen[4].tolPivot, given);
        }
        if (c.want == OptimizeRetOptimal) {
            EXPECT_NEAR(r.obj, kWorkerLpOpt, 1e-9);
        }
        EXPECT_EQ(tolPivot, before);
    }
}

TEST(TreeWorkerOptimizeTest, AnUnboundedClaimOnBoundedColumnsIsSolvedAgainThenNumerical) {
    // Every column of the worker problem is bounded, so its LP has no ray: a solve that claims one
    // (as the simplex did on rows with entries near 1e9) is solved again from scratch, and a claim
    // that repeats is numerical trouble, never an unbounded node (which would end the search).
    struct Case {
        int claims;  // solves that end with the claim
        OptimizeRet want;
        std::size_t solves;
    };
    for (const Case& c : {Case{1, OptimizeRetOptimal, 2}, Case{2, OptimizeRetNumerical, 2}}) {
        WorkerProblem p;
        auto w = p.Make();
        SolveWatch watch(*w);
        int left = c.claims;
        watch.steer = [&](NodeOptimizer&, bool after) {
            if (after && left > 0) {
                --left;
                w->GetLpSol().SetSolStatus(TvoSolStatDualInf);
            }
        };
        const SolveResult r = NodeSolve(*w, DBL_MAX);
        EXPECT_EQ(r.ret, c.want) << c.claims;
        EXPECT_EQ(watch.seen.size(), c.solves) << c.claims;
        if (c.want == OptimizeRetOptimal) {
            EXPECT_NEAR(r.obj, kWorkerLpOpt, 1e-9);
        }
    }
}

TEST(TreeWorkerOptimizeTest, AnUnprovenOptimumIsSolvedAgainBelowTheDualThatLeavesItUnproven) {
    // The first optimum keeps x0 (at its lower bound 0, room up to 10) with the wrong-signed
    // reduced cost -7.7e-10: the bound it proves lies 7.7e-9 below the objective, more than the
    // slack of 2e-9. A solve again whose dual tolerance still takes that reduced cost (1e-9, the
    // default 1e-6 tightened by the factor alone) ends on the same basis and leaves the bound
    // unproven; the tolerance goes below it.
    constexpr double kWrongSigned = -7.7e-10;
    WorkerProblem p;
    auto w = p.Make();
    SolveWatch watch(*w);
    watch.steer = [&](NodeOptimizer&, bool after) {
        if (after && watch.seen.size() == 1) {
            ASSERT_EQ(w->GetLpSol().GetKx()[0], TvoStaLo);
            // Writing a value leaves the status unknown; the solve's verdict stands.
            w->GetLpSol().ModifyRc()[0] = kWrongSigned;
            w->GetLpSol().SetSolStatus(TvoSolStatOpt);
        }
    };
    const SolveResult r = NodeSolve(*w, DBL_MAX);
    ASSERT_EQ(watch.seen.size(), 2u);
    EXPECT_LT(watch.seen[1].tolDual, -kWrongSigned);
    EXPECT_GE(watch.seen[1].tolDual, 1e-10);
    EXPECT_EQ(r.ret, OptimizeRetOptimal);
    EXPECT_NEAR(r.obj, kWorkerLpOpt, 1e-9);
    EXPECT_EQ(w->GetDbParam().GetElem(TvoPrmDbSimTolDual).Get(ParamCur), watch.seen[0].tolDual);
}

TEST(TreeWorkerOptimizeTest, FirstSolveWithoutInternalFlagsWhenNodesAreCheapRetriesWithThem) {
    WorkerProblem p;
    auto w = p.Make();
    SolveWatch watch(*w);
    watch.forceStatus = TvoRetNumerical;
    NodeSolve(*w, DBL_MAX, 5);
    ASSERT_EQ(watch.seen.size(), 4u);
    EXPECT_EQ(watch.seen[0].internal1, 0);
    EXPECT_EQ(watch.seen[0].internal3, 0);
    EXPECT_EQ(watch.seen[1].internal1, 1);
    EXPECT_EQ(watch.seen[1].internal3, 1);

    // Away from the root, expensive nodes keep the caller's flag from the first solve on.
    w->StatSetInt(TreeWorkerStatItemIntSimIter, 1000);
    watch.seen.clear();
    watch.forceStatus = 0;
    NodeSolve(*w, DBL_MAX, 5);
    ASSERT_EQ(watch.seen.size(), 1u);
    EXPECT_EQ(watch.seen[0].internal1, 1);

    // At the root the first solve runs without them however expensive the nodes are.
    Node root(p.tools, 0, 0, nullptr, -DBL_MAX, false);
    w->SetNode(&root);
    watch.seen.clear();
    NodeSolve(*w, DBL_MAX, 5);
    w->SetNode(nullptr);
    ASSERT_EQ(watch.seen.size(), 1u);
    EXPECT_EQ(watch.seen[0].internal1, 0);
    EXPECT_EQ(watch.seen[0].internal3, 0);
}

TEST(TreeWorkerOptimizeTest, CutoffRuleAndStopsAboveTheCutoff) {
    struct Case {
        double cutoff;
        int forced;
        OptimizeRet expected;
    };
    const Case cases[] = {
        {kWorkerLpOpt + 1e-9, 0, OptimizeRetCutOff},
        {kWorkerLpOpt + 1e-7, 0, OptimizeRetOptimal},
        {kWorkerLpOpt - 1.0, TvoRetTimeLimit, OptimizeRetCutOff},
        {kWorkerLpOpt + 1.0, TvoRetTimeLimit, OptimizeRetTimeLimit},
        {kWorkerLpOpt - 1.0, TvoRetUserTerm, OptimizeRetUserTerm},
        {kWorkerLpOpt + 1.0, TvoRetSimIterLimit, OptimizeRetIterLimit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cutoff);
        SCOPED_TRACE(c.forced);
        WorkerProblem p;
        auto w = p.Make();
        // The solution must be dual feasible at the stop: solve to the optimum first.
        ASSERT_EQ(NodeSolve(*w, DBL_MAX).ret, OptimizeRetOptimal);
        SolveWatch watch(*w);
        watch.forceStatus = c.forced;
        // The simplex itself must not stop at the cutoff, so it sees none.
        watch.steer = [&](NodeOptimizer&, bool after) {
            if (!after) w->GetDbParam().GetElem(TvoPrmDbSimObjUpCut).Get(ParamCur) = DBL_MAX;
        };
        EXPECT_EQ(NodeSolve(*w, c.cutoff).ret, c.expected);
    }
}

TEST(TreeWorkerOptimizeTest, IterationAndTimeLimitsAreClamped) {
    WorkerProblem p;
    auto w = p.Make();
    Param<double>& dp = w->GetDbParam();
    const double simTime = dp.GetElem(TvoPrmDbSimTimeLimit).Get(ParamCur);
    SolveWatch watch(*w);
    NodeSolve(*w, DBL_MAX, 6, LLONG_MAX);
    NodeSolve(*w, DBL_MAX, 6, 3000000000LL);
    NodeSolve(*w, DBL_MAX, 6, 17);
    ASSERT_EQ(watch.seen.size(), 3u);
    EXPECT_EQ(watch.seen[0].maxIter, INT_MAX);
    EXPECT_EQ(watch.seen[1].maxIter, INT_MAX);
    EXPECT_EQ(watch.seen[2].maxIter, 17);
    EXPECT_EQ(watch.seen[0].timeLimit, simTime);

    dp.GetElem(TvoPrmDbMipTimeLimit).Get(ParamCur) = 1e-9;
    NodeSolve(*w, DBL_MAX);
    ASSERT_EQ(watch.seen.size(), 4u);
    EXPECT_EQ(watch.seen[3].timeLimit, 0.0);
    EXPECT_EQ(dp.GetElem(TvoPrmDbSimTimeLimit).Get(ParamCur), simTime);
}

// The 12 integer and 3 double parameters a node solve tunes.
struct TunedParams {
    std::vector<int> ints;
    std::vector<double> dbs;
    bool operator==(const TunedParams& o) const { return ints == o.ints && dbs == o.dbs; }
};
TunedParams Tuned(TreeWorker& w) {
    TunedParams t;
    for (TvoParamInt q :
         {TvoPrmIntSimMaxIter, TvoPrmIntSimQuadPrecision, TvoPrmIntInternal1, TvoPrmIntInternal3,
          TvoPrmIntSimPerturbLevel, TvoPrmIntSimShifting, TvoPrmIntSimScale, TvoPrmIntSimScaleHotstart,
          TvoPrmIntSimUseQuadInf, TvoPrmIntSimLogLevel, TvoPrmIntLogNoModuleMessage, TvoPrmIntSimProb})
        t.ints.push_back(w.GetIntParam().GetElem(q).Get(ParamCur));
    for (TvoParamDb q : {TvoPrmDbSimObjUpCut, TvoPrmDbSimTolMarko, TvoPrmDbSimTimeLimit})
        t.dbs.push_back(w.GetDbParam().GetElem(q).Get(ParamCur));
    return t;
}
std::vector<double> BranchWeights(TreeWorker& w) {
    const double* bw = w.GetLpVars().GetBranchWeights();
    return std::vector<double>(bw, bw + w.GetNumVarsLp());
}

// Many more rows than columns and no start point: the node LP is solved in its dual form, whose
// many columns make the memory manager resize its pools while the branch weights are kept aside.
// Rows: x0 + x1 >= 1.5, x0 + 2 x1 >= 2, 2 x0 + x1 >= 2, x0 - x1 <= 2, x0 - x1 in [-3, 3].
// Columns: x0, x1 integer in [0, 10]; objective x0 + x1, LP optimum 1.5 at x0 = x1 = 0.75.
TEST(TreeWorkerOptimizeTest, TallNodeLpSolvedInDualFormKeepsTheBranchWeights) {
    LpTestProblem p;
    p.Build({{TvoBndLo, 1.5, 0, 0},
             {TvoBndLo, 2, 0, 0},
             {TvoBndLo, 2, 0, 0},
             {TvoBndUp, 0, 2, 0},
             {TvoBndRa, -3, 3, 0}},
            {{TvoBndRa, 0, 10, 1}, {TvoBndRa, 0, 10, 1}}, {{1, 1}, {1, 2}, {2, 1}, {1, -1}, {1, -1}});
    p.vars.GetTypesRW()[0] = TvoVarTypeInt;
    p.vars.GetTypesRW()[1] = TvoVarTypeInt;
    NotificationQueue queue;
    auto w = MakeWorker(p, queue);
    w->GetLpVars().GetBranchWeightsRW()[1] = 2.5;
    const std::vector<double> weights = BranchWeights(*w);
    w->GetLpSol().Undefine();

    SolveResult r{};
    ASSERT_EQ(test::ExcCodeOf([&] { r = NodeSolve(*w, DBL_MAX); }), -1);
    EXPECT_EQ(w->GetIntInfo().Item(TvoInfoIntWasDualized).Value(), 1);
    EXPECT_EQ(r.ret, OptimizeRetOptimal);
    EXPECT_NEAR(r.obj, 1.5, 1e-9);
    EXPECT_EQ(BranchWeights(*w), weights);
    // The next solve runs on pools sized back to the node LP.
    EXPECT_NEAR(NodeSolve(*w, DBL_MAX).obj, 1.5, 1e-9);
}

TEST(TreeWorkerOptimizeTest, ParametersAndBranchWeightsComeBackOnEveryPath) {
    enum Path { Normal, Thrown, NoSolution };
    for (Path path : {Normal, Thrown, NoSolution}) {
        SCOPED_TRACE(path);
        WorkerProblem p;
        auto w = p.Make();
        w->GetLpVars().GetBranchWeightsRW()[0] = 3.5;
        const TunedParams before = Tuned(*w);
        const std::vector<double> weights = BranchWeights(*w);
        SolveWatch watch(*w);
        bool sawBlended = false;
        watch.steer = [&](NodeOptimizer&, bool after) {
            if (after) {
                sawBlended = Tuned(*w).ints != before.ints;
                if (path == Thrown) TVO_THROW(TvoRetSpace);
                if (path == NoSolution) w->GetLpSol().Undefine();
            }
        };
        const int code = test::ExcCodeOf([&] { NodeSolve(*w, DBL_MAX); });
        EXPECT_EQ(code, path == Normal ? -1 : path == Thrown ? TvoRetSpace : TvoRetPosBug);
        EXPECT_TRUE(sawBlended);
        EXPECT_TRUE(Tuned(*w) == before);
        EXPECT_EQ(BranchWeights(*w), weights);
    }
}

}  // namespace
}  // namespace tvo
