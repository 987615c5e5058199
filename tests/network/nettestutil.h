// Small network problems and a fixture that runs the network simplex on them the way the
// optimizer does: arcs built from the rows and columns, shuffled unless a start point is given,
// one extra constraint for the root in the solution during the run.
#ifndef TVO_TESTS_NETWORK_NETTESTUTIL_H
#define TVO_TESTS_NETWORK_NETTESTUTIL_H

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "memmanager/memman.h"
#include "network/netlu.h"
#include "network/primalnetwork.h"
#include "refmincostflow.h"
#include "solution/sol.h"
#include "tools/info.h"
#include "tools/param.h"
#include "tools/tools.h"

namespace tvo {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Bounds of one row or column; the key decides which of lo and up count.
struct NetBound {
    TvoBoundKey key;
    double lo;
    double up;
};

inline NetBound Lo(double lo) {
    return {TvoBndLo, lo, kInf};
}
inline NetBound Up(double up) {
    return {TvoBndUp, -kInf, up};
}
inline NetBound Ra(double lo, double up) {
    return {TvoBndRa, lo, up};
}
inline NetBound Fx(double v) {
    return {TvoBndFx, v, v};
}
inline NetBound Fr() {
    return {TvoBndFr, -kInf, kInf};
}

// Constraint i bounds its activity: the inflow minus the outflow of node i.
struct NetProblem {
    std::vector<NetBound> cons;
    struct Var {
        int from;  // row of the -1
        int to;    // row of the +1
        NetBound bound;
        double cost;
    };
    std::vector<Var> vars;
    double objConst = 0;

    int M() const { return static_cast<int>(cons.size()); }
    int N() const { return static_cast<int>(vars.size()); }
    void AddVar(int from, int to, NetBound b, double cost) { vars.push_back({from, to, b, cost}); }

    // The same problem for the reference: the slack arcs run from their nodes to the root.
    RefResult Reference() const {
        std::vector<RefArc> arcs;
        for (int i = 0; i < M(); ++i) arcs.push_back({i, M(), LoOf(cons[i]), UpOf(cons[i]), 0});
        for (const Var& v : vars) arcs.push_back({v.from, v.to, LoOf(v.bound), UpOf(v.bound), v.cost});
        RefResult r = RefMinCostFlow().Solve(M() + 1, arcs);
        r.objective += objConst;
        return r;
    }

    static double LoOf(const NetBound& b) {
        return (b.key == TvoBndLo || b.key == TvoBndRa || b.key == TvoBndFx) ? b.lo : -kInf;
    }
    static double UpOf(const NetBound& b) {
        return (b.key == TvoBndUp || b.key == TvoBndRa || b.key == TvoBndFx) ? b.up : kInf;
    }
};

// The record of an arc as the optimizer builds it: infinite bounds travel as large numbers.
inline NetEdge<double> MakeArc(const NetBound& b, double cost, int from, int to) {
    NetEdge<double> e{};
    e.boundKey = b.key;
    e.status = TvoStaUn;
    e.lo = std::isfinite(b.lo) ? b.lo : -1e30;
    e.up = std::isfinite(b.up) ? b.up : 1e30;
    e.cost = cost;
    e.from = from;
    e.to = to;
    return e;
}

struct NetRun {
    int status = -1;
    long long iterations = 0;
    double reportedObj = 0;
};

class NetFixture : public ::testing::Test {
protected:
    void SetUp() override {
        intParams_.SetUpParams();
        dbParams_.SetUpParams();
        intInfo_.SetUp();
        dbInfo_.SetUp();
        tools_.SetLogLevel(0);
        Tools::ResetCtrlC();
    }

    // Every pooled work vector went back, whatever path the run took, and the factor freed its arrays.
    void TearDown() override {
        for (int kind = 0; kind < MemManager::kKinds; ++kind)
            EXPECT_FALSE(tools_.GetMem()->PoolsInUse(kind, false));
        EXPECT_EQ(tools_.GetMem()->GetMemAlloc().GetStats().GetCurBytes(MemStatLuFactor), 0);
    }

    double& DbPrm(TvoParamDb p) { return dbParams_.GetElem(p).Get(ParamCur); }
    int& IntPrm(TvoParamInt p) { return intParams_.GetElem(p).Get(ParamCur); }

    // Sizes the pools and builds the arcs (natural order) for a problem.
    void Prepare(const NetProblem& p) {
        const int m = p.M();
        const int n = p.N();
        tools_.GetMem()->SetSize(m + 1, n, m + n + 1);
        arcs_.assign(m + n, NetEdge<double>{});
        for (int i = 0; i < m; ++i) arcs_[i] = MakeArc(p.cons[i], 0, i, m);
        for (int j = 0; j < n; ++j)
            arcs_[m + j] = MakeArc(p.vars[j].bound, p.vars[j].cost, p.vars[j].from, p.vars[j].to);
        arcIndex_.resize(m + n);
        arcPos_.resize(m + n);
        for (int k = 0; k < m + n; ++k) arcIndex_[k] = arcPos_[k] = k;
    }

    // Random arc order as the optimizer draws it.
    void Shuffle() {
        const int total = static_cast<int>(arcs_.size());
        std::vector<NetEdge<double>> natural = arcs_;
        for (int k = total - 1; k >= 1; --k) std::swap(arcIndex_[k], arcIndex_[tools_.Uniform(k + 1)]);
        for (int k = 0; k < total; ++k) {
            arcs_[k] = natural[arcIndex_[k]];
            arcPos_[arcIndex_[k]] = k;
        }
    }

    // One whole run. `sol` may hold a start point; it ends with m constraints again.
    NetRun Run(const NetProblem& p, Sol<double>& sol, bool shuffle = true) {
        const int m = p.M();
        const int n = p.N();
        Prepare(p);
        if (sol.GetNumCons() == 0 && sol.GetNumVars() == 0) {
            sol.ExpandCons(m);
            sol.ExpandVars(n);
        }
        if (!sol.IsDefined() && shuffle) Shuffle();
        intInfo_.Reset();
        dbInfo_.Reset();
        sol.ExpandCons(1);
        NetLu<double> lu(tools_, tools_.GetLog());
        lu.SetDim(m);
        NetRun run;
        try {
            PrimalNetwork<double> net(tools_, tools_.GetLog(), m, n, intParams_, p.objConst, dbParams_,
                                      arcIndex_.data(), arcPos_.data(), arcs_.data(), lu, sol, intInfo_,
                                      dbInfo_);
            net.Optimize();
            run.status = net.GetStatus();
        } catch (...) {
            sol.DeleteCons(1);
            throw;
        }
        sol.SetSolStatus(static_cast<TvoSolStatus>(run.status));
        sol.SetDefined();
        sol.DeleteCons(1);
        run.iterations = intInfo_.Item(TvoInfoIntSimPrimIter).Value();
        run.reportedObj = dbInfo_.Item(TvoInfoDbPrimObj).Value();
        return run;
    }

    Tools tools_{nullptr};
    Param<int> intParams_;
    Param<double> dbParams_;
    Info<long long> intInfo_;
    Info<double> dbInfo_;
    std::vector<NetEdge<double>> arcs_;
    std::vector<int> arcIndex_;
    std::vector<int> arcPos_;
};

inline double Objective(const NetProblem& p, const Sol<double>& s) {
    double obj = p.objConst;
    for (int j = 0; j < p.N(); ++j) obj += p.vars[j].cost * s.GetXx()[j];
    return obj;
}

// Primal feasibility (conservation at every node, bounds) of the solution's values.
inline ::testing::AssertionResult PrimalFeasible(const NetProblem& p, const Sol<double>& s, double tol) {
    std::vector<double> activity(p.M(), 0);
    for (int j = 0; j < p.N(); ++j) {
        const double x = s.GetXx()[j];
        activity[p.vars[j].to] += x;
        activity[p.vars[j].from] -= x;
        if (x < NetProblem::LoOf(p.vars[j].bound) - tol || x > NetProblem::UpOf(p.vars[j].bound) + tol)
            return ::testing::AssertionFailure() << "variable " << j << " = " << x << " out of bounds";
    }
    for (int i = 0; i < p.M(); ++i) {
        const double s_i = s.GetXs()[i];
        if (std::fabs(s_i - activity[i]) > tol)
            return ::testing::AssertionFailure()
                   << "node " << i << " activity " << s_i << " vs flow " << activity[i];
        if (s_i < NetProblem::LoOf(p.cons[i]) - tol || s_i > NetProblem::UpOf(p.cons[i]) + tol)
            return ::testing::AssertionFailure() << "constraint " << i << " = " << s_i << " out of bounds";
    }
    return ::testing::AssertionSuccess();
}

// Dual feasibility and complementary slackness: reduced costs from the duals, their signs by
// status key, nonbasic items at the bound their key names.
inline ::testing::AssertionResult OptimalityConditions(const NetProblem& p, const Sol<double>& s,
                                                       double tol) {
    const int m = p.M();
    const double* y = s.GetDualCons();
    auto dual = [&](int node) { return node == m ? 0.0 : y[node]; };
    auto check = [&](char key, const NetBound& b, double x, double d) {
        switch (key) {
            case TvoStaLo:
                if (d < -tol || std::fabs(x - b.lo) > tol) return false;
                break;
            case TvoStaUp:
                if (d > tol || std::fabs(x - b.up) > tol) return false;
                break;
            case TvoStaFx:
                if (std::fabs(x - b.lo) > tol) return false;
                break;
            case TvoStaBa:
            case TvoStaSb:
                if (std::fabs(d) > tol) return false;
                break;
            default:
                return false;
        }
        return true;
    };
    for (int j = 0; j < p.N(); ++j) {
        const NetProblem::Var& v = p.vars[j];
        const double d = v.cost + dual(v.from) - dual(v.to);
        if (std::fabs(d - s.GetRc()[j]) > tol)
            return ::testing::AssertionFailure()
                   << "reduced cost of " << j << ": " << s.GetRc()[j] << " vs " << d;
        if (!check(s.GetKx()[j], v.bound, s.GetXx()[j], d))
            return ::testing::AssertionFailure() << "variable " << j << " key " << int(s.GetKx()[j])
                                                 << " value " << s.GetXx()[j] << " reduced cost " << d;
    }
    for (int i = 0; i < m; ++i) {
        const double d = y[i];
        if (std::fabs(d - s.GetY()[i]) > tol)
            return ::testing::AssertionFailure()
                   << "dual slack of " << i << ": " << s.GetY()[i] << " vs " << d;
        if (!check(s.GetKs()[i], p.cons[i], s.GetXs()[i], d))
            return ::testing::AssertionFailure() << "constraint " << i << " key " << int(s.GetKs()[i])
                                                 << " value " << s.GetXs()[i] << " dual " << d;
    }
    return ::testing::AssertionSuccess();
}

// An unbounded direction in the solution's values: it keeps every node balanced, moves no item
// against a finite bound and lowers the cost.
inline ::testing::AssertionResult IsCostDecreasingRay(const NetProblem& p, const Sol<double>& s, double tol) {
    std::vector<double> activity(p.M(), 0);
    double cost = 0;
    auto direction = [&](const NetBound& b, double d) {
        if (std::isfinite(NetProblem::LoOf(b)) && d < -tol) return false;
        if (std::isfinite(NetProblem::UpOf(b)) && d > tol) return false;
        return true;
    };
    for (int j = 0; j < p.N(); ++j) {
        const double d = s.GetXx()[j];
        activity[p.vars[j].to] += d;
        activity[p.vars[j].from] -= d;
        cost += p.vars[j].cost * d;
        if (!direction(p.vars[j].bound, d))
            return ::testing::AssertionFailure() << "variable " << j << " moves " << d;
    }
    for (int i = 0; i < p.M(); ++i) {
        if (std::fabs(s.GetXs()[i] - activity[i]) > tol)
            return ::testing::AssertionFailure() << "node " << i << " unbalanced";
        if (!direction(p.cons[i], s.GetXs()[i]))
            return ::testing::AssertionFailure() << "constraint " << i << " moves";
    }
    if (!(cost < -tol)) return ::testing::AssertionFailure() << "ray cost " << cost;
    return ::testing::AssertionSuccess();
}

}  // namespace tvo

#endif  // TVO_TESTS_NETWORK_NETTESTUTIL_H
