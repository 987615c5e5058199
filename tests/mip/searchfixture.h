// Branch-and-cut searches in the tests: a peer that runs the master loop's steps one by one, a
// problem of any shape with everything a driver is built over, and a log catcher.
#ifndef TVO_TESTS_MIP_SEARCHFIXTURE_H
#define TVO_TESTS_MIP_SEARCHFIXTURE_H

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cuts/cutpool/cutpool.h"
#include "mip/branchcut.h"
#include "mip/branchcut_search.h"
#include "mip/miphistory.h"
#include "solution/solutionpool.h"
#include "transform/lptestproblem.h"
#include "tree/heuristicentries.h"
#include "tree/node.h"
#include "tree/tree.h"
#include "tree/treeworker_heuristicstandin.h"

namespace tvo {

class BranchCutSearchTestPeer {
public:
    using State = BranchCut::SearchState;
    static void StartUp(BranchCut& b, State& s) { b.SearchStartUp(s); }
    static void Iterate(BranchCut& b, State& s) { b.SearchIterations(s); }
    static void CloseDown(BranchCut& b, State& s) { b.SearchCloseDown(s); }
    static bool LimitReached(BranchCut& b, State& s) { return b.HandOutLimitReached(s); }
    static bool ObjectiveCut(BranchCut& b, State& s) { return b.ObjectiveCutReached(s); }
    static bool ProgressLine(BranchCut& b, State& s) { return b.ProgressLineAndTimeLimit(s); }
    static void TakeNode(BranchCut& b, State& s, Node& node) { b.TakeNode(s, node); }
    static bool Apply(BranchCut& b, State& s, TreeWorker& w, int result) {
        return b.ApplyResult(s, w, result);
    }
    static void AddIntegralRootLp(BranchCut& b) { b.AddIntegralRootLp(); }
    static Sol<double>& LpSol(BranchCut& b) { return *b.lpSol_; }
    static double& Db(BranchCut& b, int i) { return b.statDb_[static_cast<std::size_t>(i)]; }
    static long long& Int(BranchCut& b, int i) { return b.statInt_[static_cast<std::size_t>(i)]; }
};

// Appends every log text to the string behind handle.
inline void CatchLog(TvoStream, const wchar_t* text, void* handle) {
    *static_cast<std::wstring*>(handle) += text;
}

inline int Occurrences(const std::wstring& text, const std::wstring& what) {
    int k = 0;
    for (std::size_t p = text.find(what); p != std::wstring::npos; p = text.find(what, p + 1)) ++k;
    return k;
}

// The heuristic entries of the searches here: the dive, the pump and SINS run as in the library;
// RINS, RENS and fractional tightening report nothing.
inline HeuristicRet SearchHeuristics(const HeuristicEntryCall& call, TreeWorker& worker, void*) {
    const std::string name = call.name;
    if (name == "Sins") return Sins(worker, call.a, call.b, call.limits[0], call.limits[1], call.limits[2]);
    if (name == "Diving") return Diving(worker, call.a, call.b, call.method);
    if (name == "PumpFeas") return PumpFeas(worker, call.a, call.b);
    return HeuRetNone;
}

// A problem given by rows, columns, matrix and column types, with pools, cut pools, a tree and a
// driver over it; the driver's objective scale is 1 and its log goes to `log`.
struct SearchProblem : public LpTestProblem {
    SearchProblem(const std::vector<LpItem>& rowItems, const std::vector<LpItem>& colItems, const Dense& a,
                  const std::vector<char>& types)
        : pool(&tools), hotPool(&tools) {
        Build(rowItems, colItems, a);
        for (int j = 0; j < n; ++j) vars.GetTypesRW()[j] = types[static_cast<std::size_t>(j)];
        pool.SetMaxSol(10);
        // A restart hands the search back to its Mip: the searches here run to their end.
        SetInt(TvoPrmIntMipMaxRestarts, 0);
        tools.SetConsole(false);
        tools.SetCallbackW(&CatchLog, &log);
        if (LiveProblems()++ == 0) SetHeuristicEntryStandIn(&SearchHeuristics, nullptr);
    }
    ~SearchProblem() {
        driver.reset();
        tree.reset();
        // A test may replace its problem: the entries stay installed while any problem lives.
        if (--LiveProblems() == 0) SetHeuristicEntryStandIn(nullptr, nullptr);
    }
    static int& LiveProblems() {
        static int live = 0;
        return live;
    }

    // callbackContext is what the callback gets as its context, as the MIP frame hands over a handle.
    BranchCut& MakeDriver(OptimizeCallback callback = nullptr, void* userData = nullptr, int subMipLevel = 0,
                          void* callbackContext = nullptr) {
        poolA = std::make_unique<CutPool>(tools, 1, n);
        poolB = std::make_unique<CutPool>(tools, 2, n);
        tree = std::make_unique<Tree>(tools, nullptr, *poolA, *poolB);
        driver =
            std::make_unique<BranchCut>(tools, tools, m, n, intParams, objConst, dbParams, cons, vars, cols,
                                        rows, history, sol, pool, hotPool, *tree, *poolA, *poolB, intInfo,
                                        dbInfo, subMipLevel, nullptr, callback, callbackContext, userData);
        driver->StatSetDb(BranchCutStatDbObjScale, 1.0);
        return *driver;
    }

    void SetInt(TvoParamInt p, int v) { intParams.GetElem(p).Get(ParamCur) = v; }
    void SetDb(TvoParamDb p, double v) { dbParams.GetElem(p).Get(ParamCur) = v; }

    std::wstring log;
    SolutionPool pool;
    SolutionPool hotPool;
    MipHistory history;
    std::unique_ptr<CutPool> poolA;
    std::unique_ptr<CutPool> poolB;
    std::unique_ptr<Tree> tree;
    std::unique_ptr<BranchCut> driver;
};

// min c x with 2 (x0 + x1 + x2 + x3) <= rhs over binaries and no cuts. With c = -1 and rhs 5 the
// root LP bound -2.5 is fractional and the optimum -2; with c = (-1, -1.25, -1.5, -1.75) the root
// has to branch (bound -3.875, optimum -3.25); with rhs 4 the root LP is integral.
inline const std::vector<double> kBranchingCosts = {-1, -1.25, -1.5, -1.75};

inline std::unique_ptr<SearchProblem> KnapsackProblem(const std::vector<double>& c = {-1, -1, -1, -1},
                                                      double rhs = 5.0) {
    auto p = std::make_unique<SearchProblem>(
        std::vector<LpItem>{{TvoBndUp, 0, rhs, 0}},
        std::vector<LpItem>{
            {TvoBndRa, 0, 1, c[0]}, {TvoBndRa, 0, 1, c[1]}, {TvoBndRa, 0, 1, c[2]}, {TvoBndRa, 0, 1, c[3]}},
        Dense{{2, 2, 2, 2}}, std::vector<char>(4, TvoVarTypeBin));
    p->SetInt(TvoPrmIntMipCuts, TvoMipCutsOff);
    return p;
}

// A random pure integer program: min c x, A x <= b, 0 <= x <= u; returns the optimum by
// enumeration (1.7976931348623157e308 when infeasible).
struct RandomMip {
    std::unique_ptr<SearchProblem> p;
    double optimum = 1.7976931348623157e308;

    explicit RandomMip(std::mt19937& gen) {
        const int m = 4;
        const int n = 8;
        std::uniform_int_distribution<int> coef(-3, 6);
        std::uniform_int_distribution<int> cost(-9, 4);
        std::uniform_int_distribution<int> tenths(0, 9);
        std::uniform_int_distribution<int> upper(1, 3);
        std::vector<LpItem> rows, cols;
        Dense a(m, std::vector<double>(n, 0.0));
        std::vector<int> ups;
        std::vector<char> types;
        for (int j = 0; j < n; ++j) {
            ups.push_back(upper(gen));
            // Costs off the integers: no objective lattice closes the root at once.
            cols.push_back({TvoBndRa, 0.0, static_cast<double>(ups.back()), cost(gen) + 0.1 * tenths(gen)});
            types.push_back(ups.back() == 1 ? TvoVarTypeBin : TvoVarTypeInt);
        }
        std::vector<double> b;
        for (int i = 0; i < m; ++i) {
            double sum = 0.0;
            for (int j = 0; j < n; ++j) {
                a[i][j] = coef(gen);
                sum += std::max(0.0, a[i][j]) * ups[j];
            }
            b.push_back(std::floor(sum / 3.0));
            rows.push_back({TvoBndUp, 0.0, b.back(), 0.0});
        }
        p = std::make_unique<SearchProblem>(rows, cols, a, types);
        std::vector<int> x(n, 0);
        for (;;) {
            bool feasible = true;
            for (int i = 0; i < m && feasible; ++i) {
                double act = 0.0;
                for (int j = 0; j < n; ++j) act += a[i][j] * x[j];
                feasible = act <= b[i];
            }
            if (feasible) {
                double obj = 0.0;
                for (int j = 0; j < n; ++j) obj += cols[j].obj * x[j];
                optimum = std::min(optimum, obj);
            }
            int j = 0;
            while (j < n && x[j] == ups[j]) x[j++] = 0;
            if (j == n) break;
            ++x[j];
        }
    }
};

}  // namespace tvo

#endif  // TVO_TESTS_MIP_SEARCHFIXTURE_H
