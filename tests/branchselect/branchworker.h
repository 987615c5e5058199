// A tree worker for the branching tests: the frame and its scores read a worker only through a
// few methods (context, sizes, parameters, local data, node-LP solution, statistics, fractional
// list, tight-row scores, logic stores, propagation, the debug-solution hooks, local bounds). This
// record holds what those methods return; branchworker.cpp defines them, for the tests only.
#ifndef TVO_TESTS_BRANCHSELECT_BRANCHWORKER_H
#define TVO_TESTS_BRANCHSELECT_BRANCHWORKER_H

#include <cstdint>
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
#include "tree/treeworker.h"

namespace tvo {

// Constraints are free rows without entries; variables are binary on [0, 1] with LP value 0.
// The Branch is built last, over the registered worker, with the generator seeded by seed.
struct BranchWorkerData : public LpTestProblem {
    BranchWorkerData(int cons, int vars, std::uint32_t seed = 7);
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
    std::vector<bool> onPathLog;  // every SetDebugSolOnPath argument
    int localBndCalls = 0;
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
    static double TightRowNormDown(const Branch& b) { return b.tightRowNormDown_; }
    static double TightRowNormUp(const Branch& b) { return b.tightRowNormUp_; }
};

}  // namespace tvo

#endif  // TVO_TESTS_BRANCHSELECT_BRANCHWORKER_H
