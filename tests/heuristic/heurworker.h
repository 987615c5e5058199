// Small problems for the heuristics' tests and a tree worker standing on their root (or a child
// of it) with the node LP solved and the fractional list built.
#ifndef TVO_TESTS_HEURISTIC_HEURWORKER_H
#define TVO_TESTS_HEURISTIC_HEURWORKER_H

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <vector>

#include "solution/sol.h"
#include "solution/solutionpool.h"
#include "tree/node.h"
#include "tree/treeworkerfixture.h"

namespace tvo {

// A problem over rows a[i] x (keys and bounds per row) and columns with bounds, cost and type.
struct HeurCol {
    double lo;
    double up;
    double cost;
    TvoVarType type;
};
struct HeurRow {
    TvoBoundKey key;
    double lo;
    double up;
};

// pad empty continuous columns in [0, 1] follow the given ones: work limits that grow with the
// column count (the rounding trials') let small problems be propagated.
struct HeurProblem : public LpTestProblem {
    HeurProblem(const std::vector<HeurRow>& r, const std::vector<HeurCol>& c, Dense a, int pad = 100) {
        std::vector<LpItem> rows;
        for (const HeurRow& row : r) rows.push_back({row.key, row.lo, row.up, 0});
        std::vector<LpItem> cols;
        for (const HeurCol& col : c) cols.push_back({TvoBndRa, col.lo, col.up, col.cost});
        for (int k = 0; k < pad; ++k) cols.push_back({TvoBndRa, 0, 1, 0});
        for (auto& row : a) row.resize(cols.size(), 0.0);
        Build(rows, cols, a);
        for (std::size_t j = 0; j < c.size(); ++j) vars.GetTypesRW()[j] = c[j].type;
    }
    NotificationQueue queue;
};

// Columns x_0 .. x_{k-1} as given, each tied to a continuous partner p_j by the row
// x_j + a p_j = 0 (rows 0 .. k-1; partners are columns k .. 2k-1, in [-up_j / a, -lo_j / a]) and
// costing a times as much, so that each pair's objective is 0: every x_j is locked both ways and
// has no reduced cost, propagation never fixes one by a dual argument, and the rows imply no
// tighter bounds. With a = 2 the partner of an integral x_j is no implied integer.
struct PairedProblem : public HeurProblem {
    explicit PairedProblem(const std::vector<HeurCol>& cols, double a = 1.0)
        : HeurProblem(std::vector<HeurRow>(cols.size(), HeurRow{TvoBndFx, 0, 0}), WithPartners(cols, a),
                      PairRows(cols.size(), a), 0) {}
    static std::vector<HeurCol> WithPartners(const std::vector<HeurCol>& cols, double a) {
        std::vector<HeurCol> all = cols;
        for (const HeurCol& c : cols) all.push_back({-c.up / a, -c.lo / a, a * c.cost, TvoVarTypeCont});
        return all;
    }
    static Dense PairRows(std::size_t k, double a) {
        Dense rows(k, std::vector<double>(2 * k, 0.0));
        for (std::size_t i = 0; i < k; ++i) {
            rows[i][i] = 1.0;
            rows[i][k + i] = a;
        }
        return rows;
    }
};

// A worker standing on the root (or on its child, id 7 at depth 1) with its node LP solved and its
// fractional list built.
struct HeurWorker {
    explicit HeurWorker(HeurProblem& p, bool atRoot = true)
        : w(MakeWorker(p, p.queue)),
          root(p.tools, 0, 0, nullptr, -DBL_MAX, false),
          child(p.tools, 7, 0, &root, -DBL_MAX, true) {
        w->StatSetDb(TreeWorkerStatItemDbIncumbent, DBL_MAX);
        w->StatSetDb(TreeWorkerStatItemDbCutOffUser, DBL_MAX);
        child.SetBranchInfo(p.m + 1, 0.5);
        w->SetNode(atRoot ? &root : &child);
        EXPECT_EQ(SolveWorkerNodeLp(*w), OptimizeRetOptimal);
        RebuildFracList();
    }
    ~HeurWorker() {
        w->SetNode(nullptr);
        child.RemoveFromParent(false);
    }
    void RebuildFracList() {
        double sum = 0.0;
        w->GetFracList(w->GetFracVars(), w->GetFracBasisPos(), w->GetFracValues(), w->GetFracWidths(),
                       w->GetFracScores(), sum, false);
    }
    double LocalLo(int j) { return w->GetLocalVars().GetLos()[j]; }
    double LocalUp(int j) { return w->GetLocalVars().GetUps()[j]; }
    std::unique_ptr<TreeWorker> w;
    Node root;
    Node child;
};

// The paired columns take nodeValues in the node LP point and poolValues in a pooled solution,
// their partners -value / a; the pooled objective is raised by poolObj.
inline void SetReferences(TreeWorker& w, const std::vector<double>& nodeValues,
                          const std::vector<double>& poolValues, double poolObj = 0.0, double a = 1.0) {
    const std::size_t k = nodeValues.size();
    Sol<double>& node = w.GetSolNodeLp();
    for (std::size_t j = 0; j < k; ++j) {
        node.ModifyXx()[j] = nodeValues[j];
        node.ModifyXx()[k + j] = -nodeValues[j] / a;
    }
    Sol<double> pooled(node);
    for (std::size_t j = 0; j < k; ++j) {
        pooled.ModifyXx()[j] = poolValues[j];
        pooled.ModifyXx()[k + j] = -poolValues[j] / a;
    }
    pooled.SetDefined();
    ASSERT_TRUE(w.GetSolutionPool().Add(pooled, w.GetGlobalCons(), w.GetGlobalVars(), poolObj, 0, 0,
                                        SolFoundGiven, false));
}

}  // namespace tvo

#endif  // TVO_TESTS_HEURISTIC_HEURWORKER_H
