// The optimize callback over whole branch-and-cut searches of small integer programs: refused
// arguments at every location, a solution of the host's at the first node, and a stop request.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "mip/branchcut_workerhook.h"
#include "mip/searchfixture.h"
#include "model/callbackhandle.h"
#include "model/callbackprobe.h"

namespace tvo {
namespace {

// Restores one worker when the test ends, however it ends.
struct TwoWorkers {
    TwoWorkers() { SetBranchCutWorkerCount(2); }
    ~TwoWorkers() { SetBranchCutWorkerCount(0); }
};

// The problem's driver with a callback, its master locations given a handle over the problem's
// context and information tables, as the MIP frame gives them.
struct Search {
    CallbackHandle master{};
    BranchCut& Make(SearchProblem& p, OptimizeCallback callback, void* user) {
        master.intInfo = &p.intInfo;
        master.dbInfo = &p.dbInfo;
        master.tools = &p.tools;
        return p.MakeDriver(callback, user, 0, &master);
    }
};

// A host model with an environment that takes the probe's node-problem copies.
struct Scratch {
    TvoEnv env = nullptr;
    TvoModel model = nullptr;
    Scratch() {
        TvoMakeEnv(&env);
        TvoMakeModel(env, &model);
    }
    ~Scratch() {
        TvoFreeModel(env, &model);
        TvoFreeEnv(&env);
    }
};

TEST(CallbackSearchTest, RefusedArgumentsAtEveryLocationLeaveTheSearchesAlone) {
    std::mt19937 gen(99);
    bool sawBranch = false;
    for (int trial = 0; trial < 8; ++trial) {
        SCOPED_TRACE(trial);
        RandomMip r(gen);
        SearchProblem& p = *r.p;
        if (trial % 2 == 0) p.SetInt(TvoPrmIntMipCuts, TvoMipCutsOff);
        Scratch scratch;
        CallbackProbe probe(scratch.model);
        {
            std::unique_ptr<TwoWorkers> two(trial % 4 == 3 ? new TwoWorkers : nullptr);
            Search search;
            BranchCut& d = search.Make(p, &CallbackProbe::Call, &probe);
            d.BranchAndCut();
            EXPECT_EQ(d.GetStopCode(), TvoRetOk);
        }
        ASSERT_GT(p.pool.GetSize(), 0);
        EXPECT_NEAR(p.pool.GetObj(0), r.optimum, 1e-6);
        EXPECT_TRUE(probe.sawWorker);
        EXPECT_TRUE(probe.wheres.count(TvoWhereOptMipNodeProcessEnd));
        EXPECT_TRUE(probe.failures.empty()) << probe.failures.front();
        sawBranch = sawBranch || probe.sawBranch;
    }
    EXPECT_TRUE(sawBranch);
}

// Appends the host's solution at the first node start; the incumbent value the master loop
// reports at each node end from then on.
struct AppendAtFirstNode {
    std::vector<double> xs, xx;
    bool appended = false;
    int code = -1;
    std::vector<double> boundsAfter;
    static int Call(TvoWhere where, void* h, void* user) {
        auto* self = static_cast<AppendAtFirstNode*>(user);
        if (where == TvoWhereOptMipNodeOptStart && !self->appended) {
            self->appended = true;
            self->code = TvoCallbackAppendSolPool(h, 0, self->xs.data(), self->xx.data());
        } else if (where == TvoWhereOptMipNodeProcessEnd && self->appended) {
            double bound = 0;
            if (TvoCallbackGetDbInfo(h, TvoInfoDbMipBoundInt, &bound) == 0)
                self->boundsAfter.push_back(bound);
        }
        return 0;
    }
};

TEST(CallbackSearchTest, AnOptimumAppendedAtTheFirstNodeIsTheIncumbentFromThenOn) {
    std::mt19937 gen(7);
    int checked = 0;
    for (int trial = 0; trial < 6; ++trial) {
        SCOPED_TRACE(trial);
        std::mt19937 again = gen;
        RandomMip first(gen);
        first.p->SetInt(TvoPrmIntMipCuts, TvoMipCutsOff);
        first.p->MakeDriver().BranchAndCut();
        ASSERT_GT(first.p->pool.GetSize(), 0);
        ASSERT_NEAR(first.p->pool.GetObj(0), first.optimum, 1e-6);
        const Sol<double>& best = first.p->pool.GetSolution(0);
        AppendAtFirstNode append;
        append.xs.assign(best.GetXs(), best.GetXs() + first.p->m);
        append.xx.assign(best.GetXx(), best.GetXx() + first.p->n);

        RandomMip second(again);
        second.p->SetInt(TvoPrmIntMipCuts, TvoMipCutsOff);
        Search search;
        BranchCut& d = search.Make(*second.p, &AppendAtFirstNode::Call, &append);
        d.BranchAndCut();
        EXPECT_EQ(d.GetStopCode(), TvoRetOk);
        ASSERT_TRUE(append.appended);
        EXPECT_EQ(append.code, 0);
        for (double bound : append.boundsAfter) EXPECT_NEAR(bound, first.optimum, 1e-6);
        checked += append.boundsAfter.empty() ? 0 : 1;
        ASSERT_GT(second.p->pool.GetSize(), 0);
        EXPECT_NEAR(second.p->pool.GetObj(0), first.optimum, 1e-6);
    }
    EXPECT_GT(checked, 0);
}

struct StopAtNodeEnd {
    int stopAt = 0;
    int seen = 0;
    static int Call(TvoWhere where, void*, void* user) {
        auto* self = static_cast<StopAtNodeEnd*>(user);
        return where == TvoWhereOptMipNodeProcessEnd && ++self->seen == self->stopAt ? 1 : 0;
    }
};

TEST(CallbackSearchTest, AStopAtANodeEndLeavesOnlyFeasiblePooledSolutions) {
    std::mt19937 gen(5);
    int stopped = 0;
    for (int trial = 0; trial < 12; ++trial) {
        SCOPED_TRACE(trial);
        RandomMip r(gen);
        SearchProblem& p = *r.p;
        p.SetInt(TvoPrmIntMipCuts, TvoMipCutsOff);
        StopAtNodeEnd stop;
        stop.stopAt = 1 + trial % 3;
        Search search;
        BranchCut& d = search.Make(p, &StopAtNodeEnd::Call, &stop);
        d.BranchAndCut();
        if (stop.seen < stop.stopAt) {
            EXPECT_EQ(d.GetStopCode(), TvoRetOk);
            continue;
        }
        ++stopped;
        EXPECT_EQ(stop.seen, stop.stopAt);
        EXPECT_EQ(d.GetStopCode(), TvoRetUserTerm);
        const Dense a = DenseOf(p.cols);
        for (int k = 0; k < p.pool.GetSize(); ++k) {
            const Sol<double>& s = p.pool.GetSolution(k);
            for (int j = 0; j < p.n; ++j) {
                const double x = s.GetXx()[j];
                EXPECT_GE(x, p.vars.GetLos()[j] - 1e-9);
                EXPECT_LE(x, p.vars.GetUps()[j] + 1e-9);
                EXPECT_NEAR(x, std::round(x), 1e-9);
            }
            for (int i = 0; i < p.m; ++i) {
                double act = 0.0;
                for (int j = 0; j < p.n; ++j) act += a[i][j] * s.GetXx()[j];
                EXPECT_LE(act, p.cons.GetUps()[i] + 1e-6);
            }
        }
    }
    EXPECT_GT(stopped, 0);
}

}  // namespace
}  // namespace tvo
