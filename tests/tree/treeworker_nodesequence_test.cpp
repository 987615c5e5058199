// Tree worker node sequence: entry and callbacks, the outcomes of a node, and the node LP bound
// after the root's cut rounds on small binary programs.
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <random>
#include <vector>

#include "branchselect/branch.h"
#include "branchselect/branchlog.h"
#include "optimize/nodeoptimizerpeer.h"
#include "simplex/dense_reference_lp.h"
#include "support/testsupport.h"
#include "tools/helperbounds.h"
#include "tree/node.h"
#include "tree/treeworker_nodesolve.h"
#include "tree/treeworkerfixture.h"

namespace tvo {
namespace {

using Peer = TreeWorkerTestPeer;

// Puts the worker on the node with no incumbent and no cutoff yet.
void StartWithoutIncumbent(TreeWorker& w, Node& node) {
    w.SetNode(&node);
    w.StatSetDb(TreeWorkerStatItemDbIncumbent, DBL_MAX);
    w.StatSetDb(TreeWorkerStatItemDbCutOffUser, DBL_MAX);
}

// Records every where code; returns stopAt's answer (1) at the stopAt-th call of where stopWhere.
struct CallbackScript {
    std::vector<int> wheres;
    int stopWhere = -1;
    int stopAt = 1;
    int seen = 0;
    static int Call(TvoWhere where, void*, void* user) {
        auto* self = static_cast<CallbackScript*>(user);
        self->wheres.push_back(where);
        if (where == self->stopWhere && ++self->seen == self->stopAt) return 1;
        return 0;
    }
    std::vector<int> NodeLevel() const {
        std::vector<int> out;
        for (int x : wheres)
            if (x == TvoWhereOptMipNodeOptStart || x == TvoWhereOptMipRootSolveStart ||
                x == TvoWhereOptMipNodeOptEnd || x == TvoWhereOptMipBetterIntSolFound ||
                x == TvoWhereOptMipLog)
                out.push_back(x);
        return out;
    }
    int Count(int where) const {
        int k = 0;
        for (int x : wheres) k += x == where ? 1 : 0;
        return k;
    }
};

struct NodeSequenceFixture : public ::testing::Test {
    WorkerProblem p;
    CallbackScript script;
    std::unique_ptr<TreeWorker> w;
    Node root{p.tools, 0, TvoNodeTypeProcess, nullptr, -DBL_MAX, false};

    ~NodeSequenceFixture() override {
        if (w) w->SetNode(nullptr);
    }
    void Make(bool withCallback = true) {
        w = withCallback ? p.Make(nullptr, &CallbackScript::Call, &script) : p.Make();
        StartWithoutIncumbent(*w, root);
    }
};

TEST_F(NodeSequenceFixture, StopAtTheNodeStartEndsAtOnce) {
    script.stopWhere = TvoWhereOptMipNodeOptStart;
    Make();
    EXPECT_EQ(w->BasisSelection(), BasisSelectRetUserTerm);
    // Neither the node LP nor the end callback ran.
    EXPECT_EQ(script.wheres, std::vector<int>{TvoWhereOptMipNodeOptStart});
    EXPECT_EQ(w->StatGetInt(TreeWorkerStatItemIntNodesSolvedLpDelta, false), 0);
    EXPECT_EQ(w->GetLastResult(), BasisSelectRetUserTerm);
    EXPECT_FALSE(Peer::Busy(*w));
}

TEST_F(NodeSequenceFixture, AWorkerInADiveRefusesTheNode) {
    Make();
    w->SetInDive(true);
    EXPECT_EQ(test::ExcCodeOf([&] { w->BasisSelection(); }, 0), TvoRetPosBug);
    EXPECT_FALSE(Peer::Busy(*w));
    w->SetInDive(false);
}

// min x0 + 2 x1 + 3 x2 with x1 + x2 >= 1: the LP optimum x1 = 1 is integral.
TEST_F(NodeSequenceFixture, IntegralRootLpGoesToThePoolWithTheCallbacksInOrder) {
    Make();
    EXPECT_EQ(w->BasisSelection(), BasisSelectRetIntegral);
    ASSERT_GT(w->GetSolutionPool().GetSize(), 0);
    EXPECT_NEAR(w->GetSolutionPool().GetObj(0), 2.0, 1e-9);
    // Node start, the first LP start of the root, its end, the better solution, and the node end
    // (the simplex's own callbacks in between left out).
    EXPECT_EQ(script.NodeLevel(), (std::vector<int>{TvoWhereOptMipNodeOptStart, TvoWhereOptMipRootSolveStart,
                                                    TvoWhereOptMipNodeOptEnd, TvoWhereOptMipBetterIntSolFound,
                                                    TvoWhereOptMipNodeOptEnd}));
    EXPECT_EQ(w->StatGetInt(TreeWorkerStatItemIntNodesSolvedLpDelta, false), 1);
    EXPECT_FALSE(Peer::Busy(*w));
}

// The same integral LP point, but the problem's row x1 + x2 >= 1.5 (the tree's global rows, which
// the check reads) refuses it: the node's best solution is unknown, so the node must not close on
// the point's objective as an integral one and drop its subtree.
TEST_F(NodeSequenceFixture, IntegralLpPointTheCheckRefusesLeavesTheNodeUnsolved) {
    Make(false);
    w->GetGlobalCons().GetLosRW()[1] = 1.5;
    const BasisSelectRet r = w->BasisSelection();
    EXPECT_NE(r, BasisSelectRetIntegral);
    EXPECT_EQ(r, BasisSelectRetNumerical);
    EXPECT_EQ(w->GetSolutionPool().GetSize(), 0);
    // Solved once more on tighter tolerances before the node is given up; once only.
    EXPECT_EQ(w->StatGetInt(TreeWorkerStatItemIntNodesSolvedLpDelta, false), 2);
}

// The rows and costs of the worker problem, with the integers x0, x1 on the given bounds, and
// continuous columns y = z on [0, 1e10] of costs -5e-13 and 0 (the row y - z = 0 keeps the
// propagation from fixing y at an end). The cost of y lies below every dual tolerance the simplex
// takes, even tightened to its floor, so the LP optimum leaves y at 0, integral at x = (0, 1, 0)
// with objective 2, while its duals prove only 0.005 less, past the gap: the points y > 0 lie
// below it.
struct ShortBoundProgram : public LpTestProblem {
    ShortBoundProgram(LpItem x0, LpItem x1, double yCost = -5e-13, double yUp = 1e10) {
        Build({{TvoBndUp, 0, 4, 0},
               {TvoBndLo, 1, 0, 0},
               {TvoBndRa, -5, 5, 0},
               {TvoBndUp, 0, 10, 0},
               {TvoBndFx, 0, 0, 0}},
              {x0, x1, {TvoBndRa, 0, 10, 3}, {TvoBndRa, 0, yUp, yCost}, {TvoBndRa, 0, yUp, 0}},
              {{1, 1, 0, 0, 0}, {0, 1, 1, 0, 0}, {1, 0, -1, 0, 0}, {1, 1, 1, 0, 0}, {0, 0, 0, 1, -1}});
        vars.GetTypesRW()[0] = TvoVarTypeInt;
        vars.GetTypesRW()[1] = TvoVarTypeInt;
    }
    NotificationQueue queue;
};

// Puts every scaled node solve (the solve again of a short bound and the stable retries after it)
// in numerical trouble for its lifetime.
struct FailScaledSolves {
    explicit FailScaledSolves(TreeWorker& w) : worker(w) {
        SetNodeSolveObserver(&FailScaledSolves::Call, this);
    }
    ~FailScaledSolves() { SetNodeSolveObserver(nullptr, nullptr); }
    FailScaledSolves(const FailScaledSolves&) = delete;
    FailScaledSolves& operator=(const FailScaledSolves&) = delete;
    static void Call(NodeOptimizer& o, bool after, void* user) {
        auto* self = static_cast<FailScaledSolves*>(user);
        if (after || self->worker.GetIntParam().GetElem(TvoPrmIntSimScale).Get(ParamCur) != 1) return;
        ++self->failed;
        NodeOptimizerPeer::ForceStatus(o, TvoRetNumerical);
    }
    TreeWorker& worker;
    int failed = 0;
};

// The node may close on its integral point only where no integer column is left to split: it
// branches on the widest open integer column at the point's value instead, both children at the
// bound the duals prove, and a point at the end of its column's domain fixes the column on its
// side. A solve again in numerical trouble leaves the node as its first solve did, with the same
// outcome: given up instead, it would fail the same way at every try and end the search.
TEST(NodeSequenceShortBound, AnIntegralPointAboveItsProvenBoundSplitsAnOpenIntegerColumn) {
    struct Child {
        char key;
        double lo;
        double up;
    };
    struct Case {
        const char* what;
        LpItem x0;
        LpItem x1;
        int column;  // -1: the node closes on its point
        Child down;
        Child up;
    };
    const Case cases[] = {
        {"equal ranges after propagation (x0 + x1 <= 4): the first column, fixed at the point's 0 below",
         {TvoBndRa, 0, 10, 1},
         {TvoBndRa, 0, 10, 2},
         0,
         {TvoBndFx, 0, 0},
         {TvoBndRa, 1, 4}},
        {"the wider column, split at the point's 1",
         {TvoBndRa, 0, 2, 1},
         {TvoBndLo, 0, 0, 2},
         1,
         {TvoBndRa, 0, 1},
         {TvoBndRa, 2, 4}},
        {"the point at the top of the domain: split below it",
         {TvoBndFx, 0, 0, 1},
         {TvoBndRa, 0, 1, 2},
         1,
         {TvoBndFx, 0, 0},
         {TvoBndFx, 1, 1}},
        {"every integer column fixed: an LP, closed on its point",
         {TvoBndFx, 0, 0, 1},
         {TvoBndFx, 1, 1, 2},
         -1,
         {},
         {}},
    };
    for (const Case& c : cases)
        for (const bool failAgain : {false, true}) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(failAgain ? "solve again in numerical trouble" : "solve again optimal");
            ShortBoundProgram q(c.x0, c.x1);
            std::unique_ptr<TreeWorker> w = MakeWorker(q, q.queue);
            Node root{q.tools, 0, TvoNodeTypeProcess, nullptr, -DBL_MAX, false};
            StartWithoutIncumbent(*w, root);
            std::unique_ptr<FailScaledSolves> fail;
            if (failAgain) fail = std::make_unique<FailScaledSolves>(*w);
            const BasisSelectRet r = w->BasisSelection();
            if (fail) {
                EXPECT_GT(fail->failed, 0);
            }
            ASSERT_GT(w->GetSolutionPool().GetSize(), 0);
            EXPECT_NEAR(w->GetSolutionPool().GetObj(0), 2.0, 1e-9);
            if (c.column < 0) {
                EXPECT_EQ(r, BasisSelectRetIntegral);
            } else {
                ASSERT_EQ(r, BasisSelectRetBranched);
                ASSERT_EQ(w->GetNumBranches(), 2);
                const Child want[] = {c.down, c.up};
                for (int i = 0; i < 2; ++i) {
                    const BranchVar& b = w->GetBranch(i);
                    EXPECT_EQ(b.GetVar(), q.m + c.column) << i;
                    EXPECT_EQ(b.IsDown(), i == 0) << i;
                    EXPECT_EQ(b.GetNewKey(), want[i].key) << i;
                    if (HasLoBound(want[i].key)) {
                        EXPECT_EQ(b.GetNewLo(), want[i].lo) << i;
                    }
                    if (HasUpBound(want[i].key)) {
                        EXPECT_EQ(b.GetNewUp(), want[i].up) << i;
                    }
                    // No more than the duals prove.
                    EXPECT_LT(b.GetChildBound(), 2.0 - 1e-3) << i;
                }
            }
            w->SetNode(nullptr);
        }
}

// With every integer column fixed the node is an LP and closes on its point. A cost of -5e-11 on
// y, whose column reaches 1e9, lies below the general floor of the tightened dual tolerance but
// leaves 0.05 unproven: the solve again must refuse it, so that the node's point is the LP's
// optimum y = 1e9 at 1.95 and not y = 0 at 2, which would lose the better points with the node.
TEST(NodeSequenceShortBound, AWideDualAboveTheLeastToleranceIsRefusedWhereNoIntegerIsLeftToSplit) {
    ShortBoundProgram q({TvoBndFx, 0, 0, 1}, {TvoBndFx, 1, 1, 2}, -5e-11, 1e9);
    std::unique_ptr<TreeWorker> w = MakeWorker(q, q.queue);
    Node root{q.tools, 0, TvoNodeTypeProcess, nullptr, -DBL_MAX, false};
    StartWithoutIncumbent(*w, root);
    EXPECT_EQ(w->BasisSelection(), BasisSelectRetIntegral);
    ASSERT_GT(w->GetSolutionPool().GetSize(), 0);
    EXPECT_NEAR(w->GetSolutionPool().GetObj(0), 1.95, 1e-6);
    w->SetNode(nullptr);
}

TEST_F(NodeSequenceFixture, UserStopInTheNodeLpIsNoCutOff) {
    script.stopWhere = TvoWhereOptMipNodeOptEnd;
    Make();
    EXPECT_EQ(w->BasisSelection(), BasisSelectRetUserTerm);
    EXPECT_EQ(w->GetSolutionPool().GetSize(), 0);
    EXPECT_EQ(w->StatGetInt(TreeWorkerStatItemIntNodesSolvedLpDelta, false), 1);
}

TEST_F(NodeSequenceFixture, BranchingBoundAgainstTheGlobalBoundIsInfeasibleWithoutAnLp) {
    Make(false);
    const int x0 = p.m + 0;
    Node child{p.tools, 1, TvoNodeTypeProcess, &root, 0.0, false};
    child.SetBranchInfo(x0, 2.5, TvoBndRa, 0, 10, TvoBndRa, 3, 10);
    w->GetGlobalVars().GetUpsRW()[0] = 2.0;
    w->SetNode(&child);
    EXPECT_EQ(w->BasisSelection(), BasisSelectRetInfeasible);
    EXPECT_EQ(w->StatGetInt(TreeWorkerStatItemIntNodesSolvedLpDelta, false), 0);
    long long count = 0;
    double limitRate = 0.0, infeasibleRate = 0.0, cutOffRate = 0.0, iterations = 0.0;
    w->GetBranchLogDiff().GetBranchLogUpI(x0, &count, &limitRate, &infeasibleRate, &cutOffRate, &iterations,
                                          0);
    // One record of the node's own outcome and one of the finishing step, both infeasible.
    EXPECT_EQ(count, 2);
    EXPECT_GT(infeasibleRate, 0.0);
    w->SetNode(&root);
    child.RemoveFromParent(true);
}

// 2 (x0 + x1 + x2) = 3 over binaries: the LP is fractional and no integer point exists, so no
// heuristic closes the node and, without cuts, it ends by branching.
struct ParityProgram : public LpTestProblem {
    ParityProgram() {
        Build({{TvoBndFx, 3, 3, 0}}, {{TvoBndRa, 0, 1, 1}, {TvoBndRa, 0, 1, 2}, {TvoBndRa, 0, 1, 3}},
              {{2, 2, 2}});
        for (int j = 0; j < n; ++j) vars.GetTypesRW()[j] = TvoVarTypeBin;
        intParams.GetElem(TvoPrmIntMipCuts).Get(ParamCur) = TvoMipCutsOff;
    }
    NotificationQueue queue;
};

struct ParityRun {
    ParityProgram p;
    CallbackScript script;
    std::unique_ptr<TreeWorker> w;
    Node root{p.tools, 0, TvoNodeTypeProcess, nullptr, -DBL_MAX, false};
    Node child{p.tools, 1, TvoNodeTypeProcess, &root, 0.0, true};
    ParityRun() { child.SetBranchInfo(p.m + 0, 0.5, TvoBndRa, 0, 1, TvoBndFx, 0, 0); }
    ~ParityRun() {
        if (w) w->SetNode(nullptr);
        child.RemoveFromParent(true);
    }
    BasisSelectRet RunRoot() {
        w = MakeWorker(p, p.queue, nullptr, &CallbackScript::Call, &script);
        StartWithoutIncumbent(*w, root);
        return w->BasisSelection();
    }
};

TEST(NodeSequenceParity, StrengtheningOffAtNodesTakesOneMorePassBeforeBranching) {
    int passes[2] = {0, 0};
    for (int strengthen : {1, 0}) {
        ParityRun run;
        run.p.intParams.GetElem(TvoPrmIntMipReducedCostStrengthNode).Get(ParamCur) = strengthen;
        EXPECT_EQ(run.RunRoot(), BasisSelectRetBranched);
        EXPECT_GT(run.w->GetNumBranches(), 0);
        // At the root every pass ends with the progress point of the callback.
        passes[strengthen] = run.script.Count(TvoWhereOptMipLog);
        // Only the first LP start of the root is the root solve start.
        EXPECT_EQ(run.script.Count(TvoWhereOptMipRootSolveStart), 1);
    }
    EXPECT_EQ(passes[0], passes[1] + 1);
}

TEST(NodeSequenceParity, AutoLocalCutsRunNoCutRoundOffTheRoot) {
    ParityRun run;
    run.p.intParams.GetElem(TvoPrmIntMipCuts).Get(ParamCur) = TvoMipCutsAggressive;
    run.p.intParams.GetElem(TvoPrmIntMipLocalNodeCuts).Get(ParamCur) = TvoMipCutsAuto;
    run.RunRoot();
    // The root ran its rounds; the child runs none.
    ASSERT_GT(run.w->StatGetInt(TreeWorkerStatItemIntGenerateRounds, false), 0);
    run.w->MoveSerial(&run.child, true, false);
    const long long generateBefore = run.w->StatGetInt(TreeWorkerStatItemIntGenerateRounds, false);
    const long long filterBefore = run.w->StatGetInt(TreeWorkerStatItemIntFilterRounds, false);
    const BasisSelectRet r = run.w->BasisSelection();
    EXPECT_TRUE(r == BasisSelectRetBranched || r == BasisSelectRetInfeasible) << r;
    EXPECT_EQ(run.w->StatGetInt(TreeWorkerStatItemIntGenerateRounds, false), generateBefore);
    EXPECT_EQ(run.w->StatGetInt(TreeWorkerStatItemIntFilterRounds, false), filterBefore);
    run.w->MoveSerial(&run.root, false, false);
}

// --- the root's node LP bound after its cut rounds on small binary programs ---

// max c x over binaries with three knapsack rows (as the minimization of -c x).
struct BinaryProgram : public LpTestProblem {
    std::vector<std::vector<double>> a;
    std::vector<double> b;
    std::vector<double> c;
    explicit BinaryProgram(std::mt19937& gen) {
        const int rowsN = 5;
        const int colsN = 12;
        std::uniform_int_distribution<int> coef(1, 9);
        std::vector<LpItem> rowItems;
        std::vector<LpItem> colItems;
        for (int j = 0; j < colsN; ++j) {
            c.push_back(coef(gen));
            colItems.push_back({TvoBndRa, 0, 1, -c.back()});
        }
        for (int i = 0; i < rowsN; ++i) {
            std::vector<double> row;
            double sum = 0.0;
            for (int j = 0; j < colsN; ++j) {
                row.push_back(gen() % 4 == 0 ? 0.0 : coef(gen));
                sum += row.back();
            }
            a.push_back(row);
            b.push_back(std::floor(sum / 2.0));
            rowItems.push_back({TvoBndUp, 0, b.back(), 0});
        }
        Build(rowItems, colItems, a);
        for (int j = 0; j < colsN; ++j) vars.GetTypesRW()[j] = TvoVarTypeBin;
    }
    // The optimum (of the minimization) and every point attaining it, by enumeration.
    double Enumerate(std::vector<std::vector<double>>& best) const {
        double opt = DBL_MAX;
        for (int mask = 0; mask < (1 << n); ++mask) {
            std::vector<double> x(static_cast<std::size_t>(n));
            for (int j = 0; j < n; ++j) x[static_cast<std::size_t>(j)] = (mask >> j) & 1;
            bool feasible = true;
            for (int i = 0; i < m && feasible; ++i) {
                double act = 0.0;
                for (int j = 0; j < n; ++j)
                    act += a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] *
                           x[static_cast<std::size_t>(j)];
                feasible = act <= b[static_cast<std::size_t>(i)];
            }
            if (!feasible) continue;
            double obj = 0.0;
            for (int j = 0; j < n; ++j)
                obj -= c[static_cast<std::size_t>(j)] * x[static_cast<std::size_t>(j)];
            if (obj < opt - 1e-9) {
                opt = obj;
                best.clear();
            }
            if (obj < opt + 1e-9) best.push_back(x);
        }
        return opt;
    }
    double Relaxation() const {
        refsolver::DenseLp lp;
        lp.m = m;
        lp.n = n;
        lp.a = a;
        for (int j = 0; j < n; ++j) lp.c.push_back(-c[static_cast<std::size_t>(j)]);
        for (int i = 0; i < m; ++i) {
            lp.rowLo.push_back(-1e30);
            lp.rowUp.push_back(b[static_cast<std::size_t>(i)]);
        }
        lp.colLo.assign(static_cast<std::size_t>(n), 0.0);
        lp.colUp.assign(static_cast<std::size_t>(n), 1.0);
        const refsolver::RefResult r = refsolver::SolveReference(lp);
        EXPECT_EQ(r.status, refsolver::RefStatus::Optimal);
        return static_cast<double>(r.obj);
    }
    NotificationQueue queue;
};

TEST(NodeSequenceRootCuts, BoundBetweenRelaxationAndOptimumAndCutsKeepTheOptima) {
    std::mt19937 gen(7001);
    int branched = 0;
    int cutsChecked = 0;
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        BinaryProgram p(gen);
        p.intParams.GetElem(TvoPrmIntMipCuts).Get(ParamCur) = TvoMipCutsAggressive;
        std::vector<std::vector<double>> optima;
        const double opt = p.Enumerate(optima);
        const double relaxation = p.Relaxation();
        std::unique_ptr<TreeWorker> w = MakeWorker(p, p.queue);
        Node root{p.tools, 0, TvoNodeTypeProcess, nullptr, -DBL_MAX, false};
        StartWithoutIncumbent(*w, root);
        const BasisSelectRet r = w->BasisSelection();
        // The heuristics may find the optimum and close the root by the incumbent (directly, or
        // through strong branching trials that the incumbent cuts off on both sides); a root that
        // branched keeps its node LP bound between the relaxation and the optimum.
        const bool closedWithIncumbent =
            (r == BasisSelectRetIntegral || r == BasisSelectRetCutOff || r == BasisSelectRetInfeasible) &&
            w->GetSolutionPool().GetSize() > 0;
        ASSERT_TRUE(r == BasisSelectRetBranched || closedWithIncumbent) << r;
        if (r == BasisSelectRetBranched) {
            ++branched;
            const double bound = root.GetLPBound();
            EXPECT_GE(bound, relaxation - 1e-6);
            EXPECT_LE(bound, opt + 1e-6);
            EXPECT_GT(w->GetNumBranches(), 0);
        } else {
            ASSERT_GT(w->GetSolutionPool().GetSize(), 0);
            EXPECT_NEAR(w->GetSolutionPool().GetObj(0), opt, 1e-6);
        }
        // Once an incumbent exists, cuts may rest on its cutoff (bounds fixed by reduced costs) and
        // cut off points no better than it; optima strictly better than the incumbent (or all of
        // them, without one) are kept by every active cut.
        const SolutionPool& solutions = w->GetSolutionPool();
        if (solutions.GetSize() > 0 && !(solutions.GetObj(0) > opt + 1e-6)) {
            w->SetNode(nullptr);
            continue;
        }
        for (CutPool* pool : {&Peer::GlobalPool(*w), &Peer::LocalPool(*w)}) {
            for (int k = 0; k < pool->GetNumCuts(); ++k) {
                if (!w->IsCutActive(pool->GetCutIdI(k))) continue;
                char key = TvoBndFr;
                double lo = 0.0, up = 0.0;
                int nz = 0;
                std::vector<int> idx(static_cast<std::size_t>(p.n));
                std::vector<double> val(static_cast<std::size_t>(p.n));
                pool->GetCutI(k, key, lo, up, nz, idx.data(), val.data(), p.n);
                ++cutsChecked;
                for (const std::vector<double>& x : optima) {
                    double act = 0.0;
                    for (int e = 0; e < nz; ++e)
                        act += val[static_cast<std::size_t>(e)] *
                               x[static_cast<std::size_t>(idx[static_cast<std::size_t>(e)])];
                    const bool hasLo = key == TvoBndLo || key == TvoBndRa || key == TvoBndFx;
                    const bool hasUp = key == TvoBndUp || key == TvoBndRa || key == TvoBndFx;
                    EXPECT_TRUE(!hasLo || act >= lo - 1e-6) << act << " below " << lo;
                    EXPECT_TRUE(!hasUp || act <= up + 1e-6) << act << " above " << up;
                }
            }
        }
        w->SetNode(nullptr);
    }
    // The programs are small enough for the enumeration, large enough that some roots branch, and
    // some roots keep active cuts while their incumbent (from the node LP's rounding) is not optimal.
    EXPECT_GT(branched, 0);
    EXPECT_GT(cutsChecked, 0);
}

}  // namespace
}  // namespace tvo
