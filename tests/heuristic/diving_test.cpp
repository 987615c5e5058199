// Diving and the dive engine on real tree workers: every pooled find is feasible for the problem,
// and the node is back exactly as it was after every dive, also when a dive LP fails or throws.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "heuristic/diveengine.h"
#include "heuristic/divestore.h"
#include "mip/domainpropagation.h"
#include "optimize/nodeoptimize.h"
#include "optimize/nodeoptimizerpeer.h"
#include "support/testsupport.h"
#include "tree/heuristicentries.h"
#include "tree/node.h"
#include "tree/treeworker_nodesolve.h"
#include "tree/treeworkerfixture.h"

namespace tvo {

namespace {

struct DiveRow {
    TvoBoundKey key;
    double lo;
    double up;
};

// A small pure-integer problem whose LP optimum is fractional.
struct DiveCase {
    const char* name;
    std::vector<DiveRow> rows;
    std::vector<double> cost;
    std::vector<double> colUp;
    std::vector<std::vector<double>> a;  // a[i][j]
};

const DiveCase kDiveCases[] = {
    // min -(5 x0 + 4 x1 + 3 x2) over a knapsack pair, x integer in [0, 3].
    {"Knapsacks", {{TvoBndUp, 0, 7.5}, {TvoBndUp, 0, 8.5}}, {-5, -4, -3}, {3, 3, 3}, {{3, 2, 2}, {2, 3, 4}}},
    // A covering problem: min x0 + x1 + x2 + x3 over pairs summing to at least 1.5.
    {"Covering",
     {{TvoBndLo, 1.5, 0}, {TvoBndLo, 1.5, 0}, {TvoBndLo, 1.5, 0}},
     {1, 1, 1, 1},
     {4, 4, 4, 4},
     {{1, 1, 0, 0}, {0, 1, 1, 0}, {0, 0, 1, 1}}},
    // Binary columns under one equality-like range.
    {"BinaryRange",
     {{TvoBndRa, 2.5, 3.5}, {TvoBndUp, 0, 2.5}},
     {-3, -2, -4, -1},
     {1, 1, 1, 1},
     {{1, 1, 1, 1}, {1, 0, 1, 1}}},
};

struct DiveProblem : public LpTestProblem {
    explicit DiveProblem(const DiveCase& c) : shape(c) {
        std::vector<LpItem> r;
        for (const DiveRow& row : c.rows) r.push_back({row.key, row.lo, row.up, 0});
        std::vector<LpItem> v;
        for (std::size_t j = 0; j < c.cost.size(); ++j) v.push_back({TvoBndRa, 0, c.colUp[j], c.cost[j]});
        Build(r, v, c.a);
        for (std::size_t j = 0; j < c.cost.size(); ++j) vars.GetTypesRW()[j] = TvoVarTypeInt;
    }
    // Integral and inside every row and column bound of the problem.
    bool Feasible(const Sol<double>& s) const {
        const double tol = 1e-6;
        for (std::size_t j = 0; j < shape.cost.size(); ++j) {
            const double x = s.GetXx()[j];
            if (std::fabs(x - std::round(x)) > tol || x < -tol || x > shape.colUp[j] + tol) return false;
        }
        for (std::size_t i = 0; i < shape.rows.size(); ++i) {
            double act = 0.0;
            for (std::size_t j = 0; j < shape.cost.size(); ++j) act += shape.a[i][j] * s.GetXx()[j];
            const DiveRow& row = shape.rows[i];
            if (row.key != TvoBndUp && act < row.lo - tol) return false;
            if (row.key != TvoBndLo && act > row.up + tol) return false;
        }
        return true;
    }
    const DiveCase& shape;
    NotificationQueue queue;
};

// Everything of the node a dive may change and must put back.
struct NodeState {
    explicit NodeState(TreeWorker& w) : cons(w.GetLocalCons()), vars(w.GetLocalVars()), inDive(w.IsInDive()) {
        DomainPropagation& dp = w.GetDomainPropagation();
        switches = {dp.GetTightSlacks(), dp.GetTightSlacksTested(), dp.GetDualFromSingletons(),
                    dp.GetDualFromRC(), dp.GetAcceptAnyTight()};
        dp.GetTightRefs(refs[0], refs[1], refs[2], refs[3]);
        const Sol<double>& lp = w.GetSolNodeLp();
        keys.assign(lp.GetKx(), lp.GetKx() + w.GetNumVars());
    }
    static std::vector<double> Of(const RowColData& d) {
        std::vector<double> all;
        for (int i = 0; i < d.GetSize(); ++i) {
            all.push_back(d.GetTypes()[i]);
            all.push_back(d.GetKeys()[i]);
            all.push_back(d.GetLos()[i]);
            all.push_back(d.GetUps()[i]);
        }
        return all;
    }
    void ExpectSame(TreeWorker& w) const {
        EXPECT_EQ(Of(w.GetLocalCons()), Of(cons));
        EXPECT_EQ(Of(w.GetLocalVars()), Of(vars));
        EXPECT_EQ(w.IsInDive(), inDive);
        const NodeState now(w);
        EXPECT_EQ(now.switches, switches);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(now.refs[k], refs[k]);
        EXPECT_EQ(now.keys, keys);
    }
    RowColData cons;
    RowColData vars;
    bool inDive;
    std::vector<bool> switches;
    const double* refs[4] = {nullptr, nullptr, nullptr, nullptr};
    std::vector<char> keys;
};

// A worker at the root node with its node LP solved to a fractional optimum.
struct RootWorker {
    explicit RootWorker(DiveProblem& p)
        : w(MakeWorker(p, p.queue)), root(p.tools, 0, 0, nullptr, -DBL_MAX, false) {
        w->StatSetDb(TreeWorkerStatItemDbIncumbent, DBL_MAX);
        w->StatSetDb(TreeWorkerStatItemDbCutOffUser, DBL_MAX);
        w->SetNode(&root);
        EXPECT_EQ(SolveWorkerNodeLp(*w), OptimizeRetOptimal);
    }
    ~RootWorker() { w->SetNode(nullptr); }
    int NumFrac() {
        Tools& t = w->GetTools();
        TvoVector<int> v = DiveVector<int>(t), pos = DiveVector<int>(t);
        TvoVector<double> f = DiveVector<double>(t), wd = DiveVector<double>(t), sc = DiveVector<double>(t);
        double sum = 0.0;
        w->GetFracList(v, pos, f, wd, sc, sum, false);
        return static_cast<int>(v.size());
    }
    std::unique_ptr<TreeWorker> w;
    Node root;
};

void ExpectPoolFeasible(DiveProblem& p, TreeWorker& w) {
    SolutionPool& pool = w.GetSolutionPool();
    for (int k = 0; k < pool.GetSize(); ++k) EXPECT_TRUE(p.Feasible(pool.GetSolution(k))) << "entry " << k;
}

TEST(Diving, FirstDiveAtTheRootRunsThreeDivesOffersOnlyFeasiblePointsAndRestoresTheNode) {
    for (const DiveCase& c : kDiveCases) {
        SCOPED_TRACE(c.name);
        DiveProblem p(c);
        RootWorker r(p);
        TreeWorker& w = *r.w;
        ASSERT_GT(r.NumFrac(), 0);
        const NodeState before(w);
        const HeuristicRet ret = Diving(w, 0, 0, HeuMethodDiving);
        // Each of these small problems dives to an integral LP point.
        EXPECT_EQ(ret, HeuRetFound);
        EXPECT_EQ(w.HeurStatGetInt(HeuMethodDiving, HeuStatCalls), 3);
        EXPECT_EQ(w.HeurStatGetInt(HeuMethodDiving, HeuStatRuns), 3);
        EXPECT_GT(w.HeurStatGetInt(HeuMethodDiving, HeuStatFound), 0);
        EXPECT_GT(w.StatGetInt(TreeWorkerStatItemIntHeurDivingSimIter, true), 0);
        EXPECT_GT(w.GetSolutionPool().GetSize(), 0);  // these problems always round or dive to a point
        ExpectPoolFeasible(p, w);
        before.ExpectSame(w);
    }
}

TEST(Diving, GateAtTheRootAndWithoutFractionalVariables) {
    DiveProblem p(kDiveCases[0]);
    RootWorker r(p);
    TreeWorker& w = *r.w;
    ASSERT_EQ(Diving(w, 0, 0, HeuMethodDiving) == HeuRetUserTerm, false);
    ASSERT_EQ(w.HeurStatGetInt(HeuMethodDiving, HeuStatCalls), 3);
    // Three dives run: the root never dives again.
    w.StatSetInt(TreeWorkerStatItemIntGenerateRoundsDelta, 10);
    Diving(w, 20, 0, HeuMethodDiving);
    EXPECT_EQ(w.HeurStatGetInt(HeuMethodDiving, HeuStatCalls), 3);

    // After a single dive (stamps as left by it), later root calls dive only more than 10 passes
    // after the last diving call and at a cut-generation count divisible by 5, up to 3 dives.
    w.HeurStatSetInt(HeuMethodDiving, HeuStatCalls, 1);
    w.HeurStatSetInt(HeuMethodDiving, HeuStatLastPass, 0);
    w.StatSetInt(TreeWorkerStatItemIntGenerateRoundsDelta, 5);
    Diving(w, 10, 0, HeuMethodDiving);
    EXPECT_EQ(w.HeurStatGetInt(HeuMethodDiving, HeuStatCalls), 1);  // pass not beyond 0 + 10
    w.StatSetInt(TreeWorkerStatItemIntGenerateRoundsDelta, 6);
    Diving(w, 11, 0, HeuMethodDiving);
    EXPECT_EQ(w.HeurStatGetInt(HeuMethodDiving, HeuStatCalls), 1);  // count not divisible by 5
    w.StatSetInt(TreeWorkerStatItemIntGenerateRoundsDelta, 10);
    Diving(w, 11, 0, HeuMethodDiving);
    EXPECT_EQ(w.HeurStatGetInt(HeuMethodDiving, HeuStatCalls), 2);  // a later dive runs once
    EXPECT_EQ(w.HeurStatGetInt(HeuMethodDiving, HeuStatLastPass), 11);
    Diving(w, 21, 0, HeuMethodDiving);
    EXPECT_EQ(w.HeurStatGetInt(HeuMethodDiving, HeuStatCalls), 2);  // not more than 10 after 11
    Diving(w, 22, 0, HeuMethodDiving);
    EXPECT_EQ(w.HeurStatGetInt(HeuMethodDiving, HeuStatCalls), 3);
    Diving(w, 40, 0, HeuMethodDiving);
    EXPECT_EQ(w.HeurStatGetInt(HeuMethodDiving, HeuStatCalls), 3);
    ExpectPoolFeasible(p, w);

    // A switched-off root never dives.
    DiveProblem q(kDiveCases[1]);
    RootWorker off(q);
    off.w->GetIntParam().GetElem(TvoPrmIntMipRootHeuristicDiving).Get(ParamCur) = 0;
    EXPECT_EQ(Diving(*off.w, 0, 0, HeuMethodDiving), HeuRetNone);
    EXPECT_EQ(off.w->HeurStatGetInt(HeuMethodDiving, HeuStatCalls), 0);
}

TEST(Diving, AfterTenFruitlessDivesWithAPooledSolutionOnlyCheapDivesRun) {
    DiveProblem p(kDiveCases[1]);
    RootWorker r(p);
    TreeWorker& w = *r.w;
    // The root's first dives pooled a solution.
    ASSERT_EQ(Diving(w, 0, 0, HeuMethodDiving), HeuRetFound);
    ASSERT_GT(w.GetSolutionPool().GetSize(), 0);
    Node child(p.tools, 1, 0, &r.root, -DBL_MAX, false);
    w.SetNode(&child);
    w.SetDiving(false);
    // Ten dives, none of them counted as a find.
    w.HeurStatSetInt(HeuMethodDiving, HeuStatCalls, 10);
    w.HeurStatSetInt(HeuMethodDiving, HeuStatFound, 0);
    w.StatSetInt(TreeWorkerStatItemIntNodesSolved, 1000);
    w.StatSetInt(TreeWorkerStatItemIntSimIter, 100000);
    struct Step {
        long long diveIters;
        long long callsAfter;
    };
    // 5 % of all iterations and more: no dive; below: one dive.
    for (const Step& s : {Step{5000, 10}, Step{7000, 10}, Step{4999, 11}}) {
        w.StatSetInt(TreeWorkerStatItemIntHeurDivingSimIter, s.diveIters);
        Diving(w, 0, 0, HeuMethodDiving);
        EXPECT_EQ(w.HeurStatGetInt(HeuMethodDiving, HeuStatCalls), s.callsAfter) << s.diveIters;
    }
    // A node whose parent the worker processed just before never dives.
    w.SetDiving(true);
    w.StatSetInt(TreeWorkerStatItemIntHeurDivingSimIter, 0);
    Diving(w, 0, 0, HeuMethodDiving);
    EXPECT_EQ(w.HeurStatGetInt(HeuMethodDiving, HeuStatCalls), 11);
    ExpectPoolFeasible(p, w);
    w.SetNode(nullptr);
    child.RemoveFromParent(false);
}

TEST(Diving, IntegralNodeLpNeverDives) {
    // min x0 + x1 over x0 + x1 >= 2: the LP optimum is integral.
    const DiveCase integral{"Integral", {{TvoBndLo, 2, 0}}, {1, 1}, {5, 5}, {{1, 1}}};
    DiveProblem p(integral);
    RootWorker r(p);
    ASSERT_EQ(r.NumFrac(), 0);
    EXPECT_EQ(Diving(*r.w, 0, 0, HeuMethodDiving), HeuRetNone);
    EXPECT_EQ(r.w->HeurStatGetInt(HeuMethodDiving, HeuStatCalls), 0);
}

// Installs itself as the node-solve observer while it lives; forces every solve's status, or
// throws from the solve of the given number.
struct DiveSolveWatch {
    DiveSolveWatch() { SetNodeSolveObserver(&DiveSolveWatch::Call, this); }
    ~DiveSolveWatch() { SetNodeSolveObserver(nullptr, nullptr); }
    DiveSolveWatch(const DiveSolveWatch&) = delete;
    DiveSolveWatch& operator=(const DiveSolveWatch&) = delete;
    static void Call(NodeOptimizer& o, bool after, void* user) {
        auto* self = static_cast<DiveSolveWatch*>(user);
        if (after) return;
        ++self->solves;
        if (self->throwAt == self->solves) throw std::runtime_error("injected");
        if (self->forceStatus != 0) NodeOptimizerPeer::ForceStatus(o, self->forceStatus);
    }
    int solves = 0;
    int throwAt = 0;
    int forceStatus = 0;
};

TvoVector<int> AllColumns(TreeWorker& w) {
    TvoVector<int> cols = DiveVector<int>(w.GetTools());
    for (int j = 0; j < w.GetNumVars(); ++j) cols.push_back(j);
    return cols;
}

TEST(DiveEngine, FailingOrThrowingDiveLpsLeaveTheNodeExactlyAsItWas) {
    for (const DiveCase& c : kDiveCases) {
        SCOPED_TRACE(c.name);
        for (bool preDive : {false, true}) {
            // Every dive LP fails numerically: each step is backtracked.
            {
                DiveProblem p(c);
                RootWorker r(p);
                const NodeState before(*r.w);
                DiveSolveWatch watch;
                watch.forceStatus = TvoRetNumerical;
                DiveEngine engine(*r.w);
                engine.preDive = preDive;
                const HeuristicRet ret = engine.Dive(HeuMethodDiving, AllColumns(*r.w));
                EXPECT_EQ(ret, HeuRetNone);
                EXPECT_GT(watch.solves, 0);
                before.ExpectSame(*r.w);
                EXPECT_EQ(r.w->HeurStatGetInt(HeuMethodDiving, HeuStatFound), 0);
            }
            // The first, second or third dive LP throws: the exception passes, the node is restored.
            for (int at = 1; at <= 3; ++at) {
                SCOPED_TRACE(at);
                DiveProblem p(c);
                RootWorker r(p);
                const NodeState before(*r.w);
                DiveSolveWatch watch;
                watch.throwAt = at;
                DiveEngine engine(*r.w);
                engine.preDive = preDive;
                bool thrown = false;
                try {
                    engine.Dive(HeuMethodDiving, AllColumns(*r.w));
                } catch (...) {
                    thrown = true;
                }
                if (watch.solves >= at) {
                    EXPECT_TRUE(thrown);
                }
                before.ExpectSame(*r.w);
            }
        }
    }
}

TEST(DiveEngine, RestrictedDivesKeepTheNodeAndPoolOnlyFeasiblePoints) {
    for (const DiveCase& c : kDiveCases) {
        SCOPED_TRACE(c.name);
        for (int mode = 0; mode < 3; ++mode) {
            DiveProblem p(c);
            RootWorker r(p);
            const NodeState before(*r.w);
            DiveEngine engine(*r.w);
            engine.downOnly = mode == 1;
            engine.upOnly = mode == 2;
            engine.maxBacktracks = 5;
            const HeuristicRet ret = engine.Dive(HeuMethodDiving, AllColumns(*r.w));
            EXPECT_TRUE(ret == HeuRetNone || ret == HeuRetPartial || ret == HeuRetFound) << ret;
            if (ret == HeuRetFound) {
                EXPECT_EQ(r.w->HeurStatGetInt(HeuMethodDiving, HeuStatFound), 1);
            }
            ExpectPoolFeasible(p, *r.w);
            before.ExpectSame(*r.w);
        }
    }
}

// The test's hands on a worker's kept dive store.
struct DiveStorePeer {
    // The store's undo records (a type private to the engine).
    using DiveStoreUndo = decltype(DiveStore::undo)::value_type;
    // Drops the kept store: the next dive makes a fresh one, outside any other dive.
    static void ForceFreshStore(TreeWorker& w) { w.GetDiveStoreSlot().reset(); }
    // Leaves every kept work vector longer than a dive of the problem fills it, with NaN values and
    // wrong indices and keys, so that anything a dive reads before writing shows in its result.
    static void FillWithJunk(TreeWorker& w) {
        ASSERT_NE(w.GetDiveStoreSlot(), nullptr);
        DiveStore& k = *w.GetDiveStoreSlot();
        const std::size_t size = 2 * static_cast<std::size_t>(w.GetNumCons() + w.GetNumVars()) + 7;
        const double nan = std::nan("");
        const char junk = 0x7f;
        k.weights.assign(size, nan);
        k.pathVars.assign(size, 0);
        k.pathValues.assign(size, nan);
        k.pathDirs.assign(size, junk);
        k.chosenStamp.assign(size, LLONG_MAX);
        k.chosenDir.assign(size, junk);
        k.failedDown.assign(size, 1);
        k.failedUp.assign(size, 1);
        k.inCols.assign(size, 1);
        k.undo.assign(size, DiveStoreUndo{0, junk, junk, nan, nan, 1});
        k.changedIdx.assign(size, 0);
        k.changedType.assign(size, junk);
        k.changedKey.assign(size, junk);
        k.changedLo.assign(size, nan);
        k.changedUp.assign(size, nan);
        k.order.assign(size, {nan, 0});
        k.orderMerge.assign(size, {nan, 0});
    }
};

// A worker's dives share one kept store (bound snapshots, basis copy, path, marks, change buffers,
// fixing order) whose buffers an earlier dive left filled. Two twin workers dive alike; then the
// kept store of one is filled with junk beyond what the first dive left, the other's is dropped
// for a fresh one, and both dive again: what was left in the kept buffers must not show.
TEST(DiveEngine, ADiveThroughTheKeptStoreEndsAsOneThroughAFreshStore) {
    auto dive = [](TreeWorker& w, bool preDive, bool downOnly) {
        DiveEngine engine(w);
        engine.preDive = preDive;
        engine.downOnly = downOnly;
        engine.maxBacktracks = 5;
        return engine.Dive(HeuMethodDiving, AllColumns(w));
    };
    for (const DiveCase& c : kDiveCases) {
        SCOPED_TRACE(c.name);
        for (bool preDive : {false, true}) {
            SCOPED_TRACE(preDive);
            DiveProblem pa(c);
            DiveProblem pb(c);
            RootWorker a(pa);
            RootWorker b(pb);
            ASSERT_EQ(dive(*a.w, true, true), dive(*b.w, true, true));
            const NodeState before(*a.w);
            DiveStorePeer::FillWithJunk(*a.w);
            const HeuristicRet kept = dive(*a.w, preDive, false);
            DiveStorePeer::ForceFreshStore(*b.w);
            const HeuristicRet fresh = dive(*b.w, preDive, false);
            EXPECT_EQ(kept, fresh);
            before.ExpectSame(*a.w);
            for (HeuristicMethodStatInt item : {HeuStatFound, HeuStatLastFoundNodes})
                EXPECT_EQ(a.w->HeurStatGetInt(HeuMethodDiving, item),
                          b.w->HeurStatGetInt(HeuMethodDiving, item));
            EXPECT_EQ(a.w->StatGetInt(TreeWorkerStatItemIntHeurDivingSimIter, true),
                      b.w->StatGetInt(TreeWorkerStatItemIntHeurDivingSimIter, true));
            SolutionPool& poolA = a.w->GetSolutionPool();
            SolutionPool& poolB = b.w->GetSolutionPool();
            ASSERT_EQ(poolA.GetSize(), poolB.GetSize());
            for (int k = 0; k < poolA.GetSize(); ++k) {
                EXPECT_EQ(poolA.GetObj(k), poolB.GetObj(k)) << "entry " << k;
                const double* xa = poolA.GetSolution(k).GetXx();
                const double* xb = poolB.GetSolution(k).GetXx();
                EXPECT_EQ(std::vector<double>(xa, xa + a.w->GetNumVars()),
                          std::vector<double>(xb, xb + b.w->GetNumVars()))
                    << "entry " << k;
            }
            ExpectPoolFeasible(pa, *a.w);
        }
    }
}

}  // namespace
}  // namespace tvo
