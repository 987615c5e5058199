// A real tree worker over a small problem of binary columns, at a root node of the fixture's, for
// the branching tests: the branching frame is the worker's own, and the decision's answers the
// tests script come through the worker's seams (its strong-branching test hook, the heuristic
// entries' stand-in point, the host callback).
#ifndef TVO_TESTS_BRANCHSELECT_BRANCHWORKERFIXTURE_H
#define TVO_TESTS_BRANCHSELECT_BRANCHWORKERFIXTURE_H

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "branchselect/branch.h"
#include "branchselect/branchlog.h"
#include "mip/domainpropagation.h"
#include "mip/inference.h"
#include "mip/logics.h"
#include "mip/pseudocost.h"
#include "solution/sol.h"
#include "transform/lptestproblem.h"
#include "tree/node.h"
#include "tree/treeworker.h"
#include "tree/treeworkerfixture.h"

namespace tvo {

// One scripted strong-branching trial.
struct StrongTrial {
    int ret = OptimizeRetOptimal;
    double obj = 0;
    bool dualFeas = true;
    int numFrac = 0;
    long long iters = 10;
};

// One column of the problem: binary on [0, 1] with objective 10 unless told otherwise. The
// objective keeps the scripted trial objectives below the largest attainable one, which caps the
// worker's cutoff.
struct BranchColumn {
    char type = TvoVarTypeBin;
    TvoBoundKey key = TvoBndRa;
    double lo = 0;
    double up = 1;
    double obj = 10;
};

std::vector<BranchColumn> BinaryColumns(int n);
// Column j of n binary columns replaced by c.
std::vector<BranchColumn> ColumnsWith(int n, int j, const BranchColumn& c);
// Rows without entries, free.
std::vector<LpItem> FreeRows(int cons);

// The node LP is not solved unless a test solves it (its values are what the test writes), and
// until then the node-LP objective item gives the bound-interval pre-pass no cutoff.
struct BranchWorkerData {
    // Rows without entries, free, over binary columns; node-LP values 0.
    BranchWorkerData(int cons, int vars, std::uint32_t seed = 7);
    // The given rows over the columns with the dense matrix (rows x columns).
    BranchWorkerData(const std::vector<LpItem>& rowItems, const std::vector<BranchColumn>& columns,
                     const Dense& a, std::uint32_t seed = 7);
    ~BranchWorkerData();
    BranchWorkerData(const BranchWorkerData&) = delete;
    BranchWorkerData& operator=(const BranchWorkerData&) = delete;

    double* X() { return worker.GetSolNodeLp().ModifyXx(); }
    double* Activities() { return worker.GetSolNodeLp().ModifyXs(); }
    void SetIncumbent(double v) { worker.StatSetDb(TreeWorkerStatItemDbIncumbent, v); }
    double Incumbent() { return worker.StatGetDb(TreeWorkerStatItemDbIncumbent); }
    // A solution with column values x enters the worker's pool as found by strong branching.
    void OfferSolution(const std::vector<double>& x);
    // The debug solution x applies from now on.
    void SetDebugSolution(const std::vector<double>& x);
    // Strong-branching observations of item c on one side in the worker's pseudo-costs.
    long long StrongObservations(int c, bool up);
    // From now on strong branching solves its trials on the worker's node LP.
    void SolveTrialsForReal() { TreeWorkerTestPeer::SetStrongTrialHook(worker, nullptr); }
    // Solves the node LP on the worker, sets the node's bound to its objective and makes the
    // solution's fractional list the candidates (their fractions in fractions); false when the LP
    // is not optimal.
    bool SolveNodeLp(TvoVector<double>& fractions);

    LpTestProblem problem;
    NotificationQueue queue;
    std::unique_ptr<TreeWorker> owned;
    TreeWorker& worker;
    int m;
    int n;
    Tools& tools;
    RowColData& vars;  // the local bounds at the node
    Param<int>& intParams;
    Param<double>& dbParams;
    Logics& logics;
    Logics& localLogics;
    PseudoCost& pseudoCost;
    TvoVector<int>& fracVars;
    TvoVector<double>& fracWidths;  // the list's mean appended last
    TvoVector<double>& fracScores;
    std::unique_ptr<Node> node;
    Branch* branch;  // the worker's own

    // Scripted strong branching: trials per (combined index, up); a missing script is an optimal
    // trial at the node bound. solveTrial, when set, replaces the scripts; afterTrial runs after
    // each candidate's two trials (it may, for instance, offer a new incumbent). strongCalls lists
    // the candidates in the order they were strong-branched.
    std::map<std::pair<int, bool>, StrongTrial> trials;
    std::function<StrongTrial(int c, bool up)> solveTrial;
    std::function<void(int c)> afterTrial;
    std::vector<int> strongCalls;
    // What each primal heuristic entry the worker runs reports, and how many ran.
    int heuristicRet = 0;
    int heuristicCalls = 0;

private:
    void Start(std::uint32_t seed);
    std::unique_ptr<Sol<double>> debugSol_;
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

#endif  // TVO_TESTS_BRANCHSELECT_BRANCHWORKERFIXTURE_H
