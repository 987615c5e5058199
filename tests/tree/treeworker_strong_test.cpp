// Tree worker: strong-branching trials (their bounds, outcomes and the way back to the node) and
// what the trials prove at the node.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "mip/domainpropagation.h"
#include "mip/implication.h"
#include "mip/logics.h"
#include "support/testsupport.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tree/node.h"
#include "tree/treeworker_nodesolve.h"
#include "tree/treeworkerfixture.h"

namespace tvo {
namespace {

struct Bounds {
    char key;
    double lo;
    double up;
    bool operator==(const Bounds& o) const { return key == o.key && lo == o.lo && up == o.up; }
};

Bounds LocalOf(TreeWorker& w, int item) {
    const bool isCons = item < w.GetNumCons();
    const RowColData& d = isCons ? w.GetLocalCons() : w.GetLocalVars();
    const int i = isCons ? item : item - w.GetNumCons();
    return {d.GetKeys()[i], d.GetLos()[i], d.GetUps()[i]};
}

// Installed as the node-solve observer for its lifetime: counts the node-LP solves and runs the
// test's hook before each (a hook may throw to make the solve fail).
struct TrialWatch {
    TrialWatch() { SetNodeSolveObserver(&TrialWatch::Call, this); }
    ~TrialWatch() { SetNodeSolveObserver(nullptr, nullptr); }
    TrialWatch(const TrialWatch&) = delete;
    TrialWatch& operator=(const TrialWatch&) = delete;
    static void Call(NodeOptimizer&, bool after, void* user) {
        auto* self = static_cast<TrialWatch*>(user);
        if (after) return;
        ++self->solves;
        if (self->before) self->before();
    }
    int solves = 0;
    std::function<void()> before;
};

// The outputs of one OptimizeStrong call (1000 iterations, no cutoff, no start-point validity,
// work limit 1000000); the change counter adds up over calls.
struct StrongCall {
    void Run(TreeWorker& w, int item, double value, double lpObj, bool propagate, bool learn) {
        w.OptimizeStrong(item, value, downRet, upRet, downPrim, downDual, upPrim, upDual, downObj, upObj,
                         downFrac, upFrac, downIter, upIter, 1000, lpObj, DBL_MAX, false, false, false,
                         propagate, 1000000, learn, numViolated, numChanges, cnt[0], cnt[1], cnt[2], cnt[3],
                         cnt[4], cnt[5], cnt[6], cnt[7], cnt[8], cnt[9], cnt[10], cnt[11], cnt[12], cnt[13],
                         cnt[14], cnt[15]);
    }
    OptimizeRet downRet = OptimizeRetUnknown, upRet = OptimizeRetUnknown;
    bool downPrim = true, downDual = true, upPrim = true, upDual = true;
    double downObj = 0, upObj = 0;
    int downFrac = -1, upFrac = -1;
    long long downIter = -1, upIter = -1;
    long long numViolated = -1, numChanges = 0;
    long long cnt[16] = {};
};

// A worker over the problem at the root, ready for strong branching once SolveNode has solved its
// node LP; outputs of its OptimizeStrong calls.
template <class Problem>
struct StrongNodeOf : StrongCall {
    StrongNodeOf() : w(MakeWorker(p, p.queue)) {
        w->GetIntParam().GetElem(TvoPrmIntSimLogLevel).Get(1) = 0;
        root = Node::Create(p.tools, MemStatMipTreeNode, 0, TvoNodeTypeLeaf, nullptr, -DBL_MAX, true);
        w->SetNode(root);
        w->StatSetDb(TreeWorkerStatItemDbIncumbent, DBL_MAX);
        w->StatSetDb(TreeWorkerStatItemDbCutOffUser, DBL_MAX);
        w->GetDomainPropagation().SetWorkLimit(1000000);
    }
    // Item's local bounds, in the node LP as well.
    void Local(int item, char key, double lo, double up) {
        w->SetLocalBnd(item, key, lo, up, false, true, true, false, true);
    }
    void SolveNode() {
        long long it = 0;
        bool pf = false, df = false;
        ASSERT_EQ(w->Optimize(LLONG_MAX, DBL_MAX, it, lpObj, pf, df, true, false, false, false, false, true,
                              -1, true, -1, -1, 0, true, 5, true),
                  OptimizeRetOptimal);
        watch.solves = 0;
    }
    // Records the candidate's local bounds at each trial solve.
    void WatchTrials(int item) {
        watch.before = [this, item] { trials.push_back(LocalOf(*w, item)); };
    }
    void Run(int item, double value, bool propagate, bool learn) {
        StrongCall::Run(*w, item, value, lpObj, propagate, learn);
    }
    ~StrongNodeOf() {
        w->SetNode(nullptr);
        Node::Free(root, MemStatMipTreeNode);
    }
    StrongNodeOf(const StrongNodeOf&) = delete;
    StrongNodeOf& operator=(const StrongNodeOf&) = delete;
    Problem p;
    std::unique_ptr<TreeWorker> w;
    TrialWatch watch;
    Node* root = nullptr;
    double lpObj = 0.0;
    std::vector<Bounds> trials;
};
using StrongNode = StrongNodeOf<WorkerProblem>;

TEST(TreeWorkerStrongTest, TrialBoundsFollowTheLocalKey) {
    struct Case {
        const char* name;
        Bounds local;
        double value;
        std::vector<Bounds> trials;  // the candidate's bounds at each trial LP
        OptimizeRet downRet;
    };
    const double tolInt = 1e-5;
    const std::vector<Case> cases = {
        {"binary range", {TvoBndRa, 0, 1}, 0.4, {{TvoBndFx, 0, 0}, {TvoBndFx, 1, 1}}, OptimizeRetUnknown},
        {"down crosses the lower bound",
         {TvoBndRa, 3, 7},
         3 + tolInt / 2,
         {{TvoBndRa, 4, 7}},
         OptimizeRetPrimInf},
        {"lower bound only",
         {TvoBndLo, 3, 1e30},
         3 + tolInt / 2,
         {{TvoBndRa, 3, 2}, {TvoBndLo, 4, 1e30}},
         OptimizeRetUnknown},
        {"free",
         {TvoBndFr, -1e30, 1e30},
         2.5,
         {{TvoBndUp, -1e30, 2}, {TvoBndLo, 3, 1e30}},
         OptimizeRetUnknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StrongNode t;
        t.w->GetDbParam().GetElem(TvoPrmDbMipTolInt).Get(1) = tolInt;
        t.SolveNode();
        const int item = t.p.m + 0;
        t.Local(item, c.local.key, c.local.lo, c.local.up);
        t.w->BeginStrongBranch();
        t.WatchTrials(item);
        t.Run(item, c.value, false, false);
        EXPECT_EQ(t.trials, c.trials);
        EXPECT_EQ(t.watch.solves, static_cast<int>(c.trials.size()));
        if (c.downRet != OptimizeRetUnknown) {
            EXPECT_EQ(t.downRet, c.downRet);
        }
        EXPECT_EQ(LocalOf(*t.w, item), c.local);
        EXPECT_FALSE(t.w->IsInDive());
        EXPECT_EQ(t.w->StatGetInt(TreeWorkerStatItemIntStrongCalls, false), 1);
        t.w->EndStrongBranch();
    }
}

TEST(TreeWorkerStrongTest, IntegralTrialsAreReportedAndOfferedToThePool) {
    StrongNode t;
    t.SolveNode();
    // min x0 + 2 x1 + 3 x2 with x1 + x2 >= 1: x0 <= 0 gives 2 (x1 = 1), x0 >= 1 gives 3.
    t.w->BeginStrongBranch();
    const int poolBefore = t.w->GetSolutionPool().GetSize();
    t.Run(t.p.m + 0, 0.5, false, false);
    EXPECT_EQ(t.downRet, OptimizeRetIntFeas);
    EXPECT_NEAR(t.downObj, 2.0, 1e-9);
    EXPECT_TRUE(t.downPrim && t.downDual);
    EXPECT_EQ(t.downFrac, 0);
    // The down trial's solution is the new incumbent, so the up trial (objective 3) is cut off.
    EXPECT_LE(t.w->StatGetDb(TreeWorkerStatItemDbCutOff), 2.0 + 1e-9);
    EXPECT_EQ(t.upRet, OptimizeRetCutOff);
    EXPECT_GT(t.w->GetSolutionPool().GetSize(), poolBefore);
    EXPECT_NEAR(t.w->GetSolutionPool().GetObj(0), 2.0, 1e-9);
}

TEST(TreeWorkerStrongTest, InfeasibleDownPropagationMakesTheUpFindingsHoldAtTheNode) {
    StrongNode t;
    // x2 <= 0.5, so x1 + x2 >= 1 leaves no room for x1 = 0.
    t.Local(t.p.m + 2, TvoBndRa, 0, 0.5);
    t.SolveNode();
    t.w->BeginStrongBranch();
    const int item = t.p.m + 1;
    t.Run(item, 0.7, true, true);
    EXPECT_EQ(t.downRet, OptimizeRetPrimInf);
    EXPECT_FALSE(t.downPrim);
    EXPECT_FALSE(t.downDual);
    EXPECT_EQ(t.downObj, t.lpObj);
    EXPECT_EQ(t.watch.solves, 1);
    EXPECT_NE(t.upRet, OptimizeRetUnknown);
    // x1 >= 1 now holds at the node (and, at the root, globally), counted on the up side only.
    EXPECT_GE(t.w->GetGlobalVars().GetLos()[1], 1.0);
    EXPECT_TRUE(HasLoBound(t.w->GetGlobalVars().GetKeys()[1]));
    EXPECT_GE(LocalOf(*t.w, item).lo, 1.0);
    EXPECT_TRUE(HasLoBound(LocalOf(*t.w, item).key));
    EXPECT_GT(t.numChanges, 0);
    EXPECT_GT(t.cnt[12], 0);  // variables, only the up direction open
    for (int k : {0, 1, 2, 3, 8, 9, 10, 11}) EXPECT_EQ(t.cnt[k], 0) << k;
    EXPECT_GE(t.numViolated, 0);
    EXPECT_FALSE(t.w->IsInDive());
}

// Rows: x1 + x3 >= 1, x1 - x3 = 0, x2 - x0 <= 5. Columns: x0 binary (cost 0), x1, x2, x3 integer
// in [0, 10] (costs 1, 0, 1). Both values of x0 leave the LP optimum x1 = x3 = 0.5, fractional;
// x0 = 0 gives x2 <= 5 and x0 = 1 gives x2 <= 6. (x2 is integer so that its tighter bound counts
// whatever values the LP solutions gave it.)
struct BothOpenProblem : public LpTestProblem {
    BothOpenProblem() {
        Build({{TvoBndLo, 1, 0, 0}, {TvoBndFx, 0, 0, 0}, {TvoBndUp, 0, 5, 0}},
              {{TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 10, 1}, {TvoBndRa, 0, 10, 0}, {TvoBndRa, 0, 10, 1}},
              {{0, 1, 0, 1}, {0, 1, 0, -1}, {-1, 0, 1, 0}});
        vars.GetTypesRW()[0] = TvoVarTypeBin;
        vars.GetTypesRW()[1] = TvoVarTypeInt;
        vars.GetTypesRW()[2] = TvoVarTypeInt;
        vars.GetTypesRW()[3] = TvoVarTypeInt;
    }
    NotificationQueue queue;
};

TEST(TreeWorkerStrongTest, BothOpenKeepTheUnionAndABinaryCandidateRecordsImplications) {
    StrongNodeOf<BothOpenProblem> t;
    t.SolveNode();
    TreeWorker& w = *t.w;
    const BothOpenProblem& p = t.p;
    w.BeginStrongBranch();
    // What x0 at 0 implies for x2's upper bound in the global logic store: x2 is not binary, so the
    // store keeps it as a variable bound x2 <= coef x0 + cst, the bound at x0 = 0 being cst.
    auto impliedUpOfX2 = [&] {
        const VariableBoundsElem& e = w.GetLogics().GetVarBoundsUp().At(p.m + 2);
        double best = DBL_MAX;
        for (int q = 0; q < e.GetNum(); ++q)
            if (e.GetIdx()[static_cast<std::size_t>(q)] == p.m + 0)
                best = std::min(best, e.GetConst()[static_cast<std::size_t>(q)]);
        return best;
    };
    const double impliedBefore = impliedUpOfX2();
    t.Run(p.m + 0, 0.5, true, true);
    EXPECT_EQ(t.downRet, OptimizeRetOptimal);
    EXPECT_EQ(t.upRet, OptimizeRetOptimal);
    // The weaker of the two upper bounds of x2 holds at the node; x0 itself stays open.
    EXPECT_EQ(LocalOf(w, p.m + 2), (Bounds{TvoBndRa, 0, 6}));
    EXPECT_EQ(LocalOf(w, p.m + 0), (Bounds{TvoBndRa, 0, 1}));
    EXPECT_GT(t.numChanges, 0);
    EXPECT_GE(t.numViolated, 0);
    for (long long q : t.cnt) EXPECT_EQ(q, 0);  // the one-sided counters stay
    // At the root the binary candidate's down trial is recorded: x0 = 0 implies x2 <= 5, tighter
    // than the node's new bound 6 (the up trial's x2 <= 6 is not).
    EXPECT_GT(impliedBefore, 5.0);
    EXPECT_NEAR(impliedUpOfX2(), 5.0, 1e-9);

    // A constraint candidate (x1 + x3 at activity 1.5) records no implication (the store refuses
    // implications of anything but a binary column with code 33).
    t.Run(0, 1.5, true, true);
    EXPECT_NEAR(impliedUpOfX2(), 5.0, 1e-9);
    EXPECT_NE(t.downRet, OptimizeRetUnknown);
    EXPECT_NE(t.upRet, OptimizeRetUnknown);
    EXPECT_FALSE(w.IsInDive());
    w.EndStrongBranch();
}

TEST(TreeWorkerStrongTest, LearningWithoutPropagationLeavesTheNodeAlone) {
    StrongNode t;
    t.Local(t.p.m + 2, TvoBndRa, 0, 0.5);
    t.SolveNode();
    const RowColData vars(t.w->GetLocalVars());
    const RowColData cons(t.w->GetLocalCons());
    const std::vector<double> x(t.w->GetLpSol().GetXx(), t.w->GetLpSol().GetXx() + t.p.n);
    t.w->BeginStrongBranch();
    t.Run(t.p.m + 1, 0.7, false, true);
    for (int j = 0; j < t.p.n; ++j) {
        EXPECT_EQ(LocalOf(*t.w, t.p.m + j), (Bounds{vars.GetKeys()[j], vars.GetLos()[j], vars.GetUps()[j]}));
        EXPECT_EQ(t.w->GetLpSol().GetXx()[j], x[static_cast<std::size_t>(j)]);
    }
    for (int i = 0; i < t.p.m; ++i)
        EXPECT_EQ(LocalOf(*t.w, i), (Bounds{cons.GetKeys()[i], cons.GetLos()[i], cons.GetUps()[i]}));
    EXPECT_EQ(t.numChanges, 0);
    EXPECT_EQ(t.numViolated, -1);  // untouched while nothing was learnt
    EXPECT_TRUE(t.w->GetPrimValid());
    EXPECT_TRUE(t.w->GetDualValid());
}

TEST(TreeWorkerStrongTest, FailingTrialPutsTheDiveFlagAndPropagationSettingsBack) {
    StrongNode t;
    t.SolveNode();
    DomainPropagation& prop = t.w->GetDomainPropagation();
    prop.SetTightSlacks(true);
    prop.SetTightSlacksTested(false);
    prop.SetDualFromSingletons(true);
    prop.SetDualFromRC(true);
    prop.SetWorkLimit(77);
    const double refs[1] = {0.0};
    prop.SetTightRefs(refs, refs, refs, refs);
    t.w->BeginStrongBranch();
    t.watch.before = [] { TVO_THROW(TvoRetNumerical); };
    EXPECT_EQ(test::ExcCodeOf([&] { t.Run(t.p.m + 0, 0.5, true, true); }), TvoRetNumerical);
    EXPECT_FALSE(t.w->IsInDive());
    EXPECT_TRUE(prop.GetTightSlacks());
    EXPECT_FALSE(prop.GetTightSlacksTested());
    EXPECT_TRUE(prop.GetDualFromSingletons());
    EXPECT_TRUE(prop.GetDualFromRC());
    EXPECT_EQ(prop.GetWorkLimit(), 77);
    const double* r[4] = {};
    prop.GetTightRefs(r[0], r[1], r[2], r[3]);
    for (const double* q : r) EXPECT_EQ(q, refs);
}

// Rows: x0 + x3 >= 1, x0 + x1 - x2 <= 1. Columns: x0, x1 binary (costs 1, -10), x2 in [0, 0.5] and
// x3 in [0, 0.7] continuous (costs 0.1, 2). The LP optimum -8.45 has x1 = 1 at its upper bound and
// x0 = x3 = 0.5 basic. x0 = 0 is infeasible (x3 <= 0.7); x0 = 1 forces x1 <= x2 <= 0.5, so x1 = 0.
// Both findings hold at the node, whose LP optimum is then 1 (x0 = 1, the rest 0).
struct LearntFixingProblem : public LpTestProblem {
    LearntFixingProblem() {
        Build({{TvoBndLo, 1, 0, 0}, {TvoBndUp, 0, 1, 0}},
              {{TvoBndRa, 0, 1, 1}, {TvoBndRa, 0, 1, -10}, {TvoBndRa, 0, 0.5, 0.1}, {TvoBndRa, 0, 0.7, 2}},
              {{1, 0, 0, 1}, {1, 1, -1, 0}});
        vars.GetTypesRW()[0] = TvoVarTypeBin;
        vars.GetTypesRW()[1] = TvoVarTypeBin;
    }
    NotificationQueue queue;
};

// Learning fixes x1, nonbasic at its upper bound, at 0: the kept solution moves x1 but not the
// basic values and row activities that depended on it, so it may no longer count as primal valid.
// Otherwise the next solve warm starts from stale values and can report a wrong bound or cutoff.
TEST(TreeWorkerStrongTest, AFixingThatMovesANonbasicValueInvalidatesTheKeptPrimal) {
    StrongNodeOf<LearntFixingProblem> t;
    t.SolveNode();
    TreeWorker& w = *t.w;
    const int m = t.p.m;
    ASSERT_NEAR(t.lpObj, -8.45, 1e-9);
    ASSERT_EQ(w.GetSolNodeLp().GetKx()[1], TvoStaUp);
    ASSERT_NEAR(w.GetSolNodeLp().GetXx()[0], 0.5, 1e-9);
    w.BeginStrongBranch();
    t.Run(m + 0, 0.5, true, true);
    ASSERT_EQ(t.downRet, OptimizeRetPrimInf);
    ASSERT_EQ(LocalOf(w, m + 1), (Bounds{TvoBndFx, 0, 0}));
    w.EndStrongBranch();

    const Sol<double>& s = w.GetSolNodeLp();
    EXPECT_EQ(s.GetXx()[1], 0.0);
    if (w.GetPrimValid()) {
        const double* x = s.GetXx();
        EXPECT_NEAR(s.GetXs()[0], x[0] + x[3], 1e-9);
        EXPECT_NEAR(s.GetXs()[1], x[0] + x[1] - x[2], 1e-9);
    }
    // The node LP solved from the kept basis, with a cutoff just above its optimum.
    long long it = 0;
    double obj = 0.0;
    bool pf = false, df = false;
    ASSERT_EQ(w.Optimize(LLONG_MAX, 1.0 + 1e-3, it, obj, pf, df, true, true, true, true, false, true, -1,
                         true, -1, -1, 0, true, 0, false),
              OptimizeRetOptimal);
    EXPECT_NEAR(obj, 1.0, 1e-7);
    EXPECT_NEAR(w.GetSolNodeLp().GetXx()[0], 1.0, 1e-7);
    EXPECT_NEAR(w.GetSolNodeLp().GetXx()[1], 0.0, 1e-7);
}

// --- what any of the strengthening steps derives never cuts off an optimal point ---

// A binary program min c x, A x <= b with a known feasible point, its feasible points by
// enumeration and its optimum.
struct BinaryProgram : public LpTestProblem {
    explicit BinaryProgram(std::mt19937& rng) {
        const int nv = 4 + static_cast<int>(rng() % 2);
        const int nr = 2 + static_cast<int>(rng() % 2);
        std::uniform_int_distribution<int> coef(-3, 3), slack(0, 2), bit(0, 1);
        // Costs off every lattice, so that the cutoff is not rounded onto one.
        std::uniform_real_distribution<double> cost(-5.0, 5.0);
        std::vector<double> seed(static_cast<std::size_t>(nv));
        for (double& s : seed) s = bit(rng);
        Dense a(static_cast<std::size_t>(nr), std::vector<double>(static_cast<std::size_t>(nv)));
        std::vector<LpItem> rowItems, colItems;
        for (auto& row : a) {
            double act = 0;
            for (std::size_t j = 0; j < row.size(); ++j) {
                row[j] = coef(rng);
                act += row[j] * seed[j];
            }
            rowItems.push_back({TvoBndUp, 0, act + slack(rng), 0});
        }
        for (int j = 0; j < nv; ++j) colItems.push_back({TvoBndRa, 0, 1, cost(rng)});
        Build(rowItems, colItems, a);
        std::fill_n(vars.GetTypesRW(), nv, static_cast<char>(TvoVarTypeBin));
        for (int mask = 0; mask < (1 << nv); ++mask) {
            std::vector<double> x(static_cast<std::size_t>(nv));
            double obj = 0;
            for (int j = 0; j < nv; ++j) {
                x[static_cast<std::size_t>(j)] = (mask >> j) & 1;
                obj += colItems[static_cast<std::size_t>(j)].obj * x[static_cast<std::size_t>(j)];
            }
            bool ok = true;
            for (int i = 0; i < nr && ok; ++i) {
                double act = 0;
                for (int j = 0; j < nv; ++j)
                    act += a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] *
                           x[static_cast<std::size_t>(j)];
                ok = act <= rowItems[static_cast<std::size_t>(i)].up + 1e-9;
            }
            if (!ok) continue;
            points.push_back(x);
            objs.push_back(obj);
            best = std::min(best, obj);
        }
    }
    std::vector<std::vector<double>> points;
    std::vector<double> objs;
    double best = DBL_MAX;
    NotificationQueue queue;
};

bool Contains(char key, double lo, double up, double x) {
    return !(HasLoBound(key) && x < lo - 1e-9) && !(HasUpBound(key) && x > up + 1e-9);
}

// The feasible points inside the local column bounds whose objective is below limit.
std::vector<std::vector<double>> PointsAtNode(TreeWorker& w, const BinaryProgram& bp, double limit) {
    std::vector<std::vector<double>> in;
    const RowColData& v = w.GetLocalVars();
    for (std::size_t k = 0; k < bp.points.size(); ++k) {
        if (!(bp.objs[k] < limit)) continue;
        bool inside = true;
        for (int j = 0; j < bp.n; ++j)
            inside = inside && Contains(v.GetKeys()[j], v.GetLos()[j], v.GetUps()[j],
                                        bp.points[k][static_cast<std::size_t>(j)]);
        if (inside) in.push_back(bp.points[k]);
    }
    return in;
}

// A worker at a random node of the program (some columns fixed), its node LP solved, with the
// cutoff above the optimum; false when the node LP is not optimal.
bool RandomNode(std::mt19937& rng, BinaryProgram& bp, std::unique_ptr<TreeWorker>& w, Node* root) {
    w = MakeWorker(bp, bp.queue);
    w->GetIntParam().GetElem(TvoPrmIntSimLogLevel).Get(1) = 0;
    w->GetDomainPropagation().SetWorkLimit(1000000);
    w->SetNode(root);
    w->StatSetDb(TreeWorkerStatItemDbIncumbent, DBL_MAX);
    w->StatSetDb(TreeWorkerStatItemDbCutOffUser, bp.best + 0.5);
    for (int j = 0; j < bp.n; ++j) {
        const unsigned r = rng() % 6;
        if (r < 2) w->SetLocalBnd(bp.m + j, TvoBndFx, r, r, false, true, true, false, true);
    }
    long long it = 0;
    double obj = 0;
    bool pf = false, df = false;
    return w->Optimize(LLONG_MAX, DBL_MAX, it, obj, pf, df, true, false, false, false, false, true, -1, true,
                       -1, -1, 0, true, 5, true) == OptimizeRetOptimal;
}

TEST(TreeWorkerStrengtheningProperty, NoDerivedBoundExcludesAnOptimalPointOfTheNode) {
    std::mt19937 rng(20261218);
    Tools tools(nullptr);
    Node* root = Node::Create(tools, MemStatMipTreeNode, 0, TvoNodeTypeLeaf, nullptr, -DBL_MAX, true);
    int checkedList = 0, checkedIntervals = 0, checkedCounts = 0, checkedStrong = 0;
    long long learnt = 0;
    for (int round = 0; round < 150; ++round) {
        BinaryProgram bp(rng);
        SCOPED_TRACE(round);
        std::unique_ptr<TreeWorker> w;
        // List form.
        if (RandomNode(rng, bp, w, root)) {
            const auto optimal = PointsAtNode(*w, bp, bp.best + 1e-7);
            int nc = 0, nv = 0;
            std::vector<int> idx(static_cast<std::size_t>(bp.n));
            std::vector<char> keys(static_cast<std::size_t>(bp.n));
            std::vector<double> lo(static_cast<std::size_t>(bp.n)), up(static_cast<std::size_t>(bp.n));
            const BasisSelectRet r =
                w->DoReduceCoststrengthening(nc, nullptr, nullptr, nullptr, nullptr, nv, idx.data(),
                                             keys.data(), lo.data(), up.data(), true, true, 0.0, true);
            if (r == BasisSelectRetInfeasible) {
                EXPECT_TRUE(optimal.empty());
            }
            for (const auto& x : optimal)
                for (int k = 0; k < nv; ++k)
                    EXPECT_TRUE(Contains(keys[k], lo[k], up[k], x[static_cast<std::size_t>(idx[k])]))
                        << "list " << idx[k];
            checkedList += !optimal.empty() && nv > 0;
        }
        // Bound intervals.
        if (RandomNode(rng, bp, w, root)) {
            const auto optimal = PointsAtNode(*w, bp, bp.best + 1e-7);
            RowColBounds vars(bp.tools, MemStatRowColData);
            BasisSelectRet ret = BasisSelectRetBranched;
            w->DoBoundIntervals(bp.best + 0.5, ret, vars);
            // Propagation's dual reductions may drop some optimal points, never all of them.
            std::size_t kept = 0;
            for (const auto& x : optimal) {
                bool inside = true;
                for (int j = 0; j < bp.n; ++j)
                    inside = inside && Contains(vars.GetKeys()[j], vars.GetLos()[j], vars.GetUps()[j],
                                                x[static_cast<std::size_t>(j)]);
                kept += inside;
            }
            if (ret == BasisSelectRetInfeasible) {
                EXPECT_TRUE(optimal.empty());
            } else if (!optimal.empty()) {
                EXPECT_GT(kept, 0u);
            }
            checkedIntervals += !optimal.empty();
        }
        // Counting form, applied to the node.
        if (RandomNode(rng, bp, w, root)) {
            const auto optimal = PointsAtNode(*w, bp, bp.best + 1e-7);
            int c[6] = {};
            const BasisSelectRet r = w->DoReduceCoststrengthening(
                c[0], c[1], c[2], c[3], c[4], c[5], true, true, true, true, DBL_MAX, -DBL_MAX, 0.2, true);
            if (r == BasisSelectRetInfeasible) {
                EXPECT_TRUE(optimal.empty());
            } else {
                EXPECT_EQ(PointsAtNode(*w, bp, bp.best + 1e-7).size(), optimal.size());
            }
            checkedCounts += !optimal.empty() && c[0] + c[2] + c[4] > 0;
        }
        // Strong branching on each fractional column, learning at the node, until a trial makes an
        // optimal solution the incumbent.
        if (RandomNode(rng, bp, w, root)) {
            w->BeginStrongBranch();
            for (int j = 0; j < bp.n; ++j) {
                const double x = w->GetSolNodeLp().GetXx()[j];
                if (std::fabs(x - std::round(x)) < 1e-6) continue;
                const auto before = PointsAtNode(*w, bp, bp.best + 1e-7);
                StrongCall call;
                call.Run(*w, bp.m + j, x, 0.0, true, true);
                if (call.downRet == OptimizeRetDualInf || call.upRet == OptimizeRetDualInf) continue;
                // The optimum is never lost: an optimal point stays at the node, or a trial has
                // already made an optimal solution the incumbent (then learning may cut it off).
                const bool incumbentOptimal = !(w->StatGetDb(TreeWorkerStatItemDbIncumbent) > bp.best + 1e-7);
                if (!before.empty()) {
                    EXPECT_TRUE(incumbentOptimal || !PointsAtNode(*w, bp, bp.best + 1e-7).empty())
                        << "strong " << j;
                    ++checkedStrong;
                }
                learnt += call.numChanges;
                if (incumbentOptimal) break;
            }
            w->EndStrongBranch();
        }
    }
    Node::Free(root, MemStatMipTreeNode);
    EXPECT_GT(checkedList, 0);
    EXPECT_GT(checkedIntervals, 0);
    EXPECT_GT(checkedCounts, 0);
    EXPECT_GT(checkedStrong, 0);
    EXPECT_GT(learnt, 0);
}

}  // namespace
}  // namespace tvo
