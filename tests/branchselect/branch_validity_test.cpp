// A branching decision never excludes an optimal integer point: on small random pure-binary
// problems the worker's strong-branching trials solve each child LP with the library's own LP
// solver (an integral child solution becoming the incumbent, as in the worker), and every
// fixing, closed node and raised bound is held against enumeration.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

#include "branchselect/branchworker.h"
#include "tarvo.h"

namespace tvo {
namespace {

struct BinaryMip {
    int m = 0;
    int n = 0;
    std::vector<std::vector<double>> a;  // rows a x <= b
    std::vector<double> b;
    std::vector<double> c;  // minimise c x
};

BinaryMip RandomBinaryMip(std::mt19937& gen) {
    BinaryMip p;
    p.n = 4 + static_cast<int>(gen() % 9);  // 4 .. 12
    p.m = 2 + static_cast<int>(gen() % 3);
    std::uniform_int_distribution<int> coef(0, 6);
    for (int i = 0; i < p.m; ++i) {
        std::vector<double> row(static_cast<std::size_t>(p.n));
        double sum = 0;
        for (double& v : row) sum += v = coef(gen);
        p.a.push_back(row);
        p.b.push_back(std::floor(sum * (0.3 + 0.4 * (gen() % 100) / 100.0)) + 0.5);
    }
    std::uniform_int_distribution<int> obj(-9, 2);
    for (int j = 0; j < p.n; ++j) p.c.push_back(obj(gen));
    return p;
}

// The LP relaxation over the given variable bounds: status, objective and solution.
struct LpOutcome {
    bool optimal = false;
    bool infeasible = false;
    double obj = 0;
    std::vector<double> x;
};

LpOutcome SolveRelaxation(const BinaryMip& p, const std::vector<double>& lo, const std::vector<double>& up) {
    LpOutcome out;
    TvoEnv env = nullptr;
    TvoModel model = nullptr;
    EXPECT_EQ(TvoMakeEnv(&env), 0);
    EXPECT_EQ(TvoMakeModel(env, &model), 0);
    TvoSetIntParam(model, TvoPrmIntLogLevel, 0);
    const int noIdx = 0;
    const double noVal = 0;
    for (int j = 0; j < p.n; ++j) {
        const TvoBoundKey key = lo[j] == up[j] ? TvoBndFx : TvoBndRa;
        EXPECT_EQ(TvoAddVar(model, p.c[j], key, lo[j], up[j], 0, &noIdx, &noVal), 0);
    }
    for (int i = 0; i < p.m; ++i) {
        std::vector<int> idx;
        std::vector<double> val;
        for (int j = 0; j < p.n; ++j)
            if (p.a[i][j] != 0) {
                idx.push_back(j);
                val.push_back(p.a[i][j]);
            }
        idx.push_back(0);  // never empty
        val.push_back(0);
        EXPECT_EQ(
            TvoAddCon(model, TvoBndUp, 0, p.b[i], static_cast<int>(idx.size()) - 1, idx.data(), val.data()),
            0);
    }
    EXPECT_EQ(TvoOptimize(model), 0);
    TvoSolStatus status = TvoSolStatUnk;
    TvoGetSolStatus(model, &status);
    out.optimal = status == TvoSolStatOpt;
    out.infeasible = status == TvoSolStatPrimInf;
    if (out.optimal) {
        TvoGetDbInfo(model, TvoInfoDbPrimObj, &out.obj);
        out.x.resize(static_cast<std::size_t>(p.n));
        TvoGetSolPrimVars(model, out.x.data());
    }
    TvoFreeModel(env, &model);
    TvoFreeEnv(&env);
    return out;
}

// The optimal points by enumeration, and their objective.
std::vector<std::vector<double>> OptimalPoints(const BinaryMip& p, double* best) {
    std::vector<std::vector<double>> points;
    *best = DBL_MAX;
    for (unsigned mask = 0; mask < (1u << p.n); ++mask) {
        std::vector<double> x(static_cast<std::size_t>(p.n));
        double obj = 0;
        for (int j = 0; j < p.n; ++j) obj += p.c[j] * (x[j] = (mask >> j) & 1u);
        bool feasible = true;
        for (int i = 0; i < p.m && feasible; ++i) {
            double act = 0;
            for (int j = 0; j < p.n; ++j) act += p.a[i][j] * x[j];
            feasible = act <= p.b[i] + 1e-9;
        }
        if (!feasible || obj > *best + 1e-9) continue;
        if (obj < *best - 1e-9) points.clear();
        *best = std::min(*best, obj);
        points.push_back(x);
    }
    return points;
}

int Fractional(const std::vector<double>& x) {
    int k = 0;
    for (double v : x) k += std::fabs(v - std::round(v)) > 1e-6 ? 1 : 0;
    return k;
}

bool Contains(const BranchWorkerData& d, const std::vector<double>& x) {
    for (int j = 0; j < d.n; ++j)
        if (x[j] < d.vars.GetLos()[j] - 1e-9 || x[j] > d.vars.GetUps()[j] + 1e-9) return false;
    return true;
}

TEST(BranchValidityTest, DecisionsKeepTheOptimalIntegerPoints) {
    std::mt19937 gen(20261218);
    int decided = 0;
    for (int instance = 0; instance < 120; ++instance) {
        const BinaryMip p = RandomBinaryMip(gen);
        double best = DBL_MAX;
        const std::vector<std::vector<double>> optima = OptimalPoints(p, &best);
        const LpOutcome root =
            SolveRelaxation(p, std::vector<double>(p.n, 0.0), std::vector<double>(p.n, 1.0));
        if (optima.empty() || !root.optimal || Fractional(root.x) < 2) continue;

        std::vector<LpItem> rows;
        for (int i = 0; i < p.m; ++i) rows.push_back(LpItem{TvoBndUp, 0, p.b[i], 0});
        BranchWorkerData d(rows, p.n, p.a, 5 + instance);
        for (int j = 0; j < p.n; ++j) d.vars.SetObjI(j, p.c[j]);
        d.RebuildPropagation();
        d.node->SetLPBound(root.obj);
        d.fracVars.clear();
        d.fracWidths.clear();
        d.fracScores.clear();
        TvoVector<double> fractions(d.fracWidths.get_allocator());
        for (int j = 0; j < p.n; ++j) {
            d.X()[j] = root.x[j];
            if (std::fabs(root.x[j] - std::round(root.x[j])) <= 1e-6) continue;
            d.fracVars.push_back(d.m + j);
            fractions.push_back(root.x[j] - std::floor(root.x[j]));
            d.fracWidths.push_back(1.0);
            d.fracScores.push_back(0.5);
        }
        d.fracWidths.push_back(1.0);
        d.fracScores.push_back(0.5);
        d.solveTrial = [&d, &p](int c, bool up) {
            std::vector<double> lo(d.vars.GetLos(), d.vars.GetLos() + p.n);
            std::vector<double> hi(d.vars.GetUps(), d.vars.GetUps() + p.n);
            const int j = c - d.m;
            if (up)
                lo[j] = std::ceil(d.X()[j]);
            else
                hi[j] = std::floor(d.X()[j]);
            const LpOutcome child = SolveRelaxation(p, lo, hi);
            StrongTrial t;
            t.iters = 5;
            if (child.infeasible || !child.optimal) {
                t.ret = 6;
                t.dualFeas = false;
                return t;
            }
            t.obj = child.obj;
            t.numFrac = Fractional(child.x);
            t.ret = t.numFrac == 0 ? 1 : 5;
            // An integral child solution enters the pool, as the worker's trials do.
            if (t.ret == 1) d.statDb[8] = std::min(d.statDb[8], child.obj);
            return t;
        };
        double spare1 = 0;
        int spare2 = 0;
        int numInfeasible = 0;
        int numCutOff = 0;
        long long sbIters = 0;
        const BranchRet r = d.branch->DoBranch(0, d.fracVars, fractions, d.fracWidths, d.fracScores, spare1,
                                               spare2, numInfeasible, numCutOff, sbIters, false, false, 0, 0);
        ++decided;
        SCOPED_TRACE(instance);
        const bool optimumKnown = d.statDb[8] <= best + 1e-6;
        EXPECT_TRUE(optimumKnown || (r != BranchRetInfeasible && r != BranchRetCutOff)) << r;
        EXPECT_LE(d.node->GetLPBound(), best + 1e-6);
        if (r == BranchRetSolved) continue;
        for (const std::vector<double>& x : optima) {
            // A point may leave the node once an equally good one is the incumbent.
            EXPECT_TRUE(Contains(d, x) || optimumKnown);
            if (r != BranchRetBranched || d.branch->GetNumBranchVars() != 2) continue;
            const BranchVar& down = d.branch->GetBranchVar(0);
            const BranchVar& upChild = d.branch->GetBranchVar(1);
            const int j = down.GetVar() - d.m;
            const BranchVar& holder = x[j] <= down.GetNewUp() ? down : upChild;
            EXPECT_TRUE(x[j] <= down.GetNewUp() || x[j] >= upChild.GetNewLo());
            EXPECT_LE(holder.GetChildBound(), best + 1e-6);
        }
    }
    EXPECT_GE(decided, 30);
}

}  // namespace
}  // namespace tvo
