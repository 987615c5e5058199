// A tree worker for the branching tests: the frame and its scores read a worker only through a
// few methods (context, sizes, parameters, local data, node-LP solution, statistics, fractional
// list, tight-row scores, logic stores, propagation, the debug-solution hooks, local bounds). This
// record holds what those methods return; branchworker.cpp defines them, for the tests only.
#ifndef TVO_TESTS_BRANCHSELECT_BRANCHWORKER_H
#define TVO_TESTS_BRANCHSELECT_BRANCHWORKER_H

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "branchselect/branch.h"
#include "branchselect/branchlog.h"
#include "mip/domainpropagation.h"
#include "mip/inference.h"
#include "mip/logics.h"
#include "mip/pseudocost.h"
#include "transform/lptestproblem.h"
#include "tree/node.h"
#include "tree/treeworker.h"

namespace tvo {

// Constraints are free rows without entries; variables are binary on [0, 1] with LP value 0.
// The Branch is built last, over the registered worker, with the generator seeded by seed.
// One trial of a scripted strong-branching candidate, as OptimizeStrong hands it back.
struct StrongTrial {
    int ret = 5;  // OptimizeRet
    double obj = 0;
    bool dualFeas = true;
    int numFrac = 0;
    long long iters = 10;
};

// One logged call of the decision into its worker.
struct WorkerCall {
    std::string what;  // "strong", "lo", "up", "pcDown", "pcUp", "logDown", "logUp", "heur", "redcost",
                       // "cover", "begin", "end"
    int idx = -1;
    double value = 0;
    double second = 0;
    double third = 0;
};

struct BranchWorkerData : public LpTestProblem {
    BranchWorkerData(int cons, int vars, std::uint32_t seed = 7);
    // The same over the given rows and dense matrix (rows x vars).
    BranchWorkerData(const std::vector<LpItem>& rowItems, int vars, const Dense& a, std::uint32_t seed = 7);
    ~BranchWorkerData();
    BranchWorkerData(const BranchWorkerData&) = delete;
    BranchWorkerData& operator=(const BranchWorkerData&) = delete;

    double* X() { return sol.ModifyXx(); }
    double* Activities() { return sol.ModifyXs(); }
    // Fixes variable j at v in the local data.
    void FixVar(int j, double v);
    // Builds the propagation again over the current local data (its self-check compares them).
    void RebuildPropagation();

    PseudoCost pseudoCost;
    Inference inference;
    BranchLog branchLog;
    Logics logics;
    Logics localLogics;
    TvoVector<int> fracVars;
    TvoVector<double> fracWidths;  // the list's mean appended last
    TvoVector<double> fracScores;
    std::vector<double> tightDown;
    std::vector<double> tightUp;
    std::unique_ptr<DomainPropagation> prop;
    // The debug solution over the variables; it applies while debugValid is set.
    bool debugValid = false;
    bool debugOnPath = true;
    std::vector<double> debugX;
    std::vector<bool> onPathLog;  // every SetDebugOnPath argument
    int localBndCalls = 0;

    // What the decision reads and calls beyond the scores. The node is the root unless isRoot is
    // cleared; statistics slots are plain arrays; every strong-branching, bound, statistics and
    // heuristic call is logged in calls.
    bool isRoot = true;
    std::unique_ptr<Node> node;
    long long statInt[137] = {};
    double statDb[23] = {};
    bool diving = false;
    PseudoCost pseudoCostDiff;
    Inference inferenceDiff;
    BranchLog branchLogDiff;
    OptimizeCallback callback = nullptr;
    void* callbackUser = nullptr;
    std::vector<WorkerCall> calls;
    // Scripted strong branching: trials per (combined index, up); a missing script is an optimal
    // trial at the node bound. solveTrial, when set, replaces the scripts. afterTrial runs after
    // each candidate's two trials (it may, for instance, improve the incumbent).
    std::map<std::pair<int, bool>, StrongTrial> trials;
    std::function<StrongTrial(int c, bool up)> solveTrial;
    std::function<void(int c)> afterTrial;
    // Cover propagation: an action and its result; heuristics and reduced-cost strengthening
    // return the scripted values.
    std::function<void(int& fixed)> coverAction;
    int coverRet = 0;
    int heuristicRet = 0;
    int redCostRet = 0;
    // Key and bounds of each variable as DoBoundIntervals reports them; empty: the local data.
    std::map<int, LpItem> intervals;
    int Count(const std::string& what) const;

    TreeWorker worker;
    std::optional<Branch> branch;
};

// Reaches the members of a Branch that only the frame's own operations touch.
struct BranchTestPeer {
    static TvoVector<IdxPair<double>>& CandScores(Branch& b) { return b.candScores_; }
    static const TvoVector<int>& SbCount(const Branch& b) { return b.sbCount_; }
    static int SbPosDim(const Branch& b) { return b.sbPos_.dim_; }
    static SparseVector<int, false>& SbPos(Branch& b) { return b.sbPos_; }
    static TvoVector<StrongBranchElem>& SbElems(Branch& b) { return b.sbElems_; }
    static void SetRule(Branch& b, int rule) { b.rule_ = rule; }
    static BranchWeights& Weights(Branch& b) { return b.weights_; }
    static TvoVector<IdxPair<double>>& SbListNoData(Branch& b) { return b.sbListNoData_; }
    static TvoVector<IdxPair<double>>& SbListUnreliable(Branch& b) { return b.sbListUnreliable_; }
    static const TvoVector<int>& SbDoneVar(const Branch& b) { return b.sbDoneVar_; }
    static double TightRowNormDown(const Branch& b) { return b.tightRowNormDown_; }
    static double TightRowNormUp(const Branch& b) { return b.tightRowNormUp_; }
};

}  // namespace tvo

#endif  // TVO_TESTS_BRANCHSELECT_BRANCHWORKER_H
