// The tree worker: processes one node of the branch-and-cut search at a time on a private copy of
// the problem (local and global bounds, a compressed node LP with cut rows, its factor and
// solutions, propagation, logic stores, branching statistics, pools and statistic tables).
//
// Items are addressed by a combined index: constraints first, then variables (j >= GetNumCons()).
// Node-LP rows and columns map to problem items through GetLpPermCons / GetLpPermVars.
//
// This one header declares the whole class; each concern's bodies live in treeworker_*.cpp.
#ifndef TVO_TREE_TREEWORKER_H
#define TVO_TREE_TREEWORKER_H

#include <cstdint>

#include "cuts/cutpool/cutpool.h"
#include "memmanager/memstl.h"
#include "model/callbackhandle.h"

namespace Poco {
class NotificationQueue;
}  // namespace Poco

namespace tvo {

class BranchCut;
class BranchLog;
class CutPool;
class Logics;
class Matrix;
class Node;
class DomainPropagation;
class Inference;
class PseudoCost;
class RowColData;
class SolutionPool;
class Tools;
class Tree;
struct TvoBoundSet;
template <class T>
class Info;
template <class T>
class Param;
template <class SolReal>
class Sol;
template <class T>
class Info;
template <class LuReal>
class Lu;
template <class VecReal, bool Compressed>
class SparseVector;

// --- the branching decision: result codes of the worker's own operations -----------------------
// Declared without their names here; the worker defines the enumerations. Values the decision
// reads are named in the branching code.
enum DomainPropRet : int;
enum OptimizeRet : int;
enum HeuristicWhere : int;
enum HeuristicRet : int;
enum BasisSelectRet : int;
enum TreeWorkerStatItemInt : int;
enum TreeWorkerStatItemDb : int;

// --- what the cut rounds use (cut steps, validity of a cut, statistic items) ---------------------

// Result of a cut round and of the worker's other cut steps.
enum CutRet {
    CutRetNone = 0,
    CutRetBounds = 1,
    CutRetAdded = 2,
    CutRetLpChanged = 3,
    CutRetInfeasible = 4,
    CutRetDoFilter = 5,
    CutRetDoGenerate = 6,
    CutRetStop = 7,
    // The cut rounds' own names for the same values.
    CutRetCuts = CutRetAdded,
    CutRetAbort = CutRetInfeasible,
    CutRetStopChanged = CutRetDoFilter,
    CutRetTerminate = CutRetStop
};

// Where a cut is valid, and so which worker pool holds it.
enum TreeWorkerCutMethodValid : int {
    TreeWorkerCutMethodValidGlobal = 0,
    TreeWorkerCutMethodValidGlobalUser = 1,
    TreeWorkerCutMethodValidLocal = 2,
    TreeWorkerCutMethodValidLocalUser = 3
};

// Statistic item enumerations of the worker (items addressed by number here).
enum TreeWorkerStatItemInt : int;
enum TreeWorkerStatItemDb : int;

class TreeWorker {
public:
    // --- node state -------------------------------------------------------------------------

    // True when a node is being processed and it is the root.
    bool IsRootNode() const;

    // --- sizes --------------------------------------------------------------------------------

    int GetNumCons() const;
    int GetNumVars() const;

    // --- compressed node LP -----------------------------------------------------------------

    // Rows of the node LP that are model constraints; cut rows follow them.
    int GetNumConsLpModel() const;
    // Bound shift of a model row of the node LP (its bounds are the constraint's minus the shift).
    double GetLpRowShift(int lpRow) const;
    // Per node-LP row / column the problem item it stands for (may be empty).
    const TvoVector<int>& GetLpPermCons() const;
    const TvoVector<int>& GetLpPermVars() const;

    // --- local and global bounds and types ----------------------------------------------------

    void SetLocalBnd(int idx, char key, double lo, double up, bool ignored, bool toPropagation, bool updateLp,
                     bool keepGlobal, bool syncLogics);
    void SetLocalType(int idx, char type, bool ignored, bool toPropagation, bool keepGlobal);
    void SetGlobalType(int idx, char type);
    bool UpdateGlobalBnd(int idx, char key, double lo, double up, bool syncLogics);

    // --- what the cut queue reads -------------------------------------------------------------
    // The worker's own context, its double parameters, its global variable data (bounds, keys,
    // objective and types valid in the whole tree) and its node-LP solution in the index space of
    // its problem.
    Tools& GetTools();
    Param<double>& GetDbParam();
    RowColData& GetGlobalVars();
    Sol<double>& GetSolNodeLp();
    // The worker's cut pool and user cut pool.
    CutPool& GetCutPool();
    CutPool& GetCutPoolUser();
    // Whether the cut id is in the node LP, and whether the worker has in-validated it.
    bool IsCutActive(unsigned long id) const;
    bool IsCutInValidated(unsigned long id) const;
    // The worker's propagation; the cut queue reads its row lengths.
    DomainPropagation& GetDomainPropagation();

    // --- what branching's scores and children read --------------------------------------------
    // The worker's full branching statistics (used for decisions).
    PseudoCost& GetPseudoCost();
    Inference& GetInference();
    BranchLog& GetBranchLog();
    // The node-local constraint and variable data (keys, bounds, types, branch weights).
    RowColData& GetLocalCons();
    RowColData& GetLocalVars();
    // The list of fractional items of the node: combined indices, and per item its domain width
    // and fractionality score, each with the list's mean appended as the last element.
    TvoVector<int>& GetFracVars();
    TvoVector<double>& GetFracWidths();
    TvoVector<double>& GetFracScores();
    // The tight-row score of the down and the up side of a combined index.
    double GetTightRowScoreDown(int idx);
    double GetTightRowScoreUp(int idx);
    // The global logic store (extracted at the root) and the node-local one.
    Logics& GetLogics();
    Logics& GetLocalLogics();
    // The loaded debug solution: whether it applies to the node, the flag that it still lies in
    // the node, and whether the current local and global bounds contain it.
    bool IsDebugSolValid();
    void SetDebugSolOnPath(bool onPath);
    bool DebugSolCheck();

    // --- what moving through node differences calls --------------------------------------------
    // Status key and primal value of combined entry j of the LP solution (cut rows after the
    // variables); clears the solution-valid flags.
    void SetSolution(int j, char statusKey, double value, double dual);
    // The dual pricing weights, indexed by combined entry; changed in place.
    TvoVector<double>& GetDualWeights();
    // Puts a valid cut into the node LP / takes an active one out.
    void CutsActivate(unsigned long id, bool record);
    void CutsInActivate(unsigned long id, bool record);
    // Makes every cut of the pool valid / no longer valid for the worker; the pool is only read.
    void CutsValidate(TreeWorkerCutMethodValid valid, CutPool& pool);
    void CutsInValidate(TreeWorkerCutMethodValid valid, CutPool& pool);
    // The cut id wanted in cut row pos; oldId is not used.
    void CutsReOrder(int pos, unsigned long oldId, unsigned long newId);

    // --- what the cut rounds read and write ---------------------------------------------------
    // Parameters, node, statistics and the cut timer slot.
    Param<int>& GetIntParam();
    const Node* GetNode() const;
    long long StatGetInt(TreeWorkerStatItemInt item, bool withBase);
    double StatGetDb(TreeWorkerStatItemDb item);
    void StartTimer(int i);
    void StopTimer(int i);
    // Per-family cut settings (13 x 14 integer, 13 x 6 double) and statistics (13 x 15, 13 x 3).
    long long CutPrmGetInt(CutMethod method, int item);
    double CutPrmGetDb(CutMethod method, int item);
    long long CutStatGetInt(CutMethod method, int item);
    void CutStatIncInt(CutMethod method, int item, long long delta);
    void CutStatSetInt(CutMethod method, int item, long long value);
    void CutStatSetDb(CutMethod method, int item, double value);
    // The per-family generator objects (owned by the worker).
    void* GetCutGenerator(CutMethod method);
    void SetCutGenerator(CutMethod method, void* generator);
    // Problem data beyond the above: logic stores, row and column data, row-ordered matrix.
    RowColData& GetGlobalCons();
    Matrix& GetMatrixByRow();
    int GetMaxRows() const;
    int GetMaxCols() const;
    // The node LP.
    int GetNumConsLp() const;
    int GetNumVarsLp() const;
    RowColData& GetLpCons();
    RowColData& GetLpVars();
    Matrix& GetLpMatrixByCol();
    Matrix& GetLpMatrixByRow();
    Sol<double>& GetLpSol();
    // The fractional list of the node-LP solution, rebuilt into the worker's own vectors.
    void GetFracList(TvoVector<int>& vars, TvoVector<int>& basisPos, TvoVector<double>& fractions,
                     TvoVector<double>& widths, TvoVector<double>& scores, double& sum, bool shuffle);
    TvoVector<int>& GetFracBasisPos();
    TvoVector<double>& GetFracValues();
    // The CG/MIR standard form: the node-LP column of a problem column (not below GetNumVarsLp()
    // when the column is not in the node LP).
    const TvoVector<int>& GetLpInvPermVars() const;
    // Bounds: recorded extremes, one-sided tightening (item = GetNumCons() + column).
    double GetVarMinBnd(int j) const;
    double GetVarMaxBnd(int j) const;
    bool UpdateGlobalLoBnd(int item, double& lo, bool localFixRecorded);
    bool UpdateGlobalUpBnd(int item, double& up, bool localFixRecorded);
    bool UpdateLocalLoBnd(int item, double& lo, bool alsoGlobal, bool unused, bool updatePropagation,
                          bool updateLogics);
    bool UpdateLocalUpBnd(int item, double& up, bool alsoGlobal, bool unused, bool updatePropagation,
                          bool updateLogics);
    // Hands a cut in problem columns to a worker pool; id receives the cut's id.
    bool CutsAppend(TreeWorkerCutMethodValid valid, CutMethod method, unsigned long& id, char key, double lo,
                    double up, int nz, int* idx, double* val, bool record);

    // --- what the node queue's scoring and selection call -------------------------------------
    // Scratch arrays of node scoring: indices, pseudo-cost counts and values (down half, up half).
    TvoVector<int>& GetScoreVars();
    TvoVector<long long>& GetScoreCounts();
    TvoVector<double>& GetScoreValues();
    // Tells the worker that the node it gets next is a child of the node it processed last.
    void SetDiving(bool diving);
    // The best solution of the solution pool in use.
    Sol<double>& GetIncumbent();

    // --- what the tableau and aggregation cut rounds read (Gomory, CG/MIR) ------------------------
    // The LU factor of the node LP, whose dual pricing weights the Gomory round updates.
    Lu<double>& GetLu();
    // Row of the node LP's basis inverse at basis position r, over node-LP rows (out is emptied).
    void ComGetInvRowB(int r, SparseVector<double, false>& out);
    // Per combined row/column index its position in the worker's random permutation.
    const TvoVector<int>& GetRandomOrderPos() const;
    // Refactors and checks the node LP's factor (and, unless luOnly, its primal and dual values).
    void ValidateSolAndLu(bool luOnly);
    // The squared Euclidean norm of node-LP row r.
    double GetLpRowSqNorm(int r);

    // --- what the search tree calls: construction, queue, exchange ------------------------------
    // A worker of the driver with index idx on the tree, standing on start (may be null).
    TreeWorker(Tools& parent, BranchCut* branchCut, int idx, Tree* tree, Node* start, Param<int>& intParam,
               Param<double>& dbParam, Info<long long>& intInfo, Info<double>& dbInfo, int numCons,
               int numVars, RowColData* cons, RowColData* vars, Matrix* matCol, Matrix* matRow,
               RowColData* cons2, RowColData* vars2, Sol<double>& sol1, Sol<double>& sol2,
               SolutionPool* intPool, SolutionPool* startPool, Poco::NotificationQueue& finishedQueue,
               OptimizeCallback callback, void* userData, double objConst);
    // Workers built without a problem (the stand-ins of the tests).
    TreeWorker() = default;
    int GetWorkerIdx() const;
    void SetWorkerIdx(int idx);
    void SetNode(Node* node);
    Node* GetNodeRW();
    void MoveSerial(Node* target, bool flag1, bool flag2);
    void CalcNodeScoreSerial(TreeWorker& scoringWorker, Node& n, double& s0, double& s1, double& s2,
                             double& s3, double& s4);
    void InsertNodeScoreSerial(Node& n, double s0, double s1, double s2, double s3, double s4);
    void RemoveFromQueue(Node& n);
    void AddGlobalBnd(TvoVector<TvoBoundSet>& list);
    void AppendLogics(Logics& l);
    PseudoCost& GetPseudoCostDiff();
    Inference& GetInferenceDiff();
    BranchLog& GetBranchLogDiff();
    Logics& GetLogicsDiff();
    TvoVector<unsigned long>& GetNewCutIds();
    TvoVector<unsigned long>& GetNewUserCutIds();
    void ClearNewCutIds();
    void ClearNewUserCutIds();
    bool IsCutKnown(unsigned long id) const;
    bool CutsValidate(TreeWorkerCutMethodValid kind, CutMethod method, unsigned long id, char key, double lo,
                      double up, int nz, int* idx, double* val);
    void SetSolRootLp(const Sol<double>& s);

    // --- what the branching decision calls ----------------------------------------------------
    // The root LP solution, indexed like the problem.
    Sol<double>& GetSolRootLp();
    // Sets an integer statistic slot (0 to 136).
    void StatSetInt(TreeWorkerStatItemInt item, long long value);
    // Whether the node is a child of the node processed before.
    bool IsDiving();
    // The host's optimize callback (null when none), its user pointer, the information tables.
    OptimizeCallback GetOptimizeCallback();
    void* GetOptimizeCallbackUserData();
    Info<long long>& GetIntInfo();
    Info<double>& GetDbInfo();
    // Validity of the kept primal values, dual values and LU factor of the node LP.
    bool GetPrimValid();
    bool GetDualValid();
    bool GetLuValid();
    // The keys and bounds that hold at the node after propagation, into cons and vars.
    BasisSelectRet DoBoundIntervals(double incumbent, BasisSelectRet& ret, RowColData& cons,
                                    RowColData& vars);
    // Strong branching: the saved basis around the candidates, and both trials of one candidate.
    void BeginStrongBranch();
    void EndStrongBranch();
    void OptimizeStrong(int item, double value, OptimizeRet& downRet, OptimizeRet& upRet, bool& downPrimFeas,
                        bool& downDualFeas, bool& upPrimFeas, bool& upDualFeas, double& downObj,
                        double& upObj, int& downNumFrac, int& upNumFrac, long long& downIter,
                        long long& upIter, long long iterLimit, double lpObj, double cutoff,
                        bool usePrimValid, bool useDualValid, bool useLuValid, bool propagate,
                        long long workLimit, bool learn, long long& numViolated, long long& numChanges,
                        long long& consDown0, long long& consDown1, long long& consDown2,
                        long long& consDown3, long long& consUp0, long long& consUp1, long long& consUp2,
                        long long& consUp3, long long& varsDown0, long long& varsDown1, long long& varsDown2,
                        long long& varsDown3, long long& varsUp0, long long& varsUp1, long long& varsUp2,
                        long long& varsUp3);
    // Reduced-cost tightening at the node (cutOff DBL_MAX: the worker's cutoff).
    BasisSelectRet DoReduceCoststrengthening(int& fixed, int& a, int& newKey, int& b, int& sameKey, int& c,
                                             bool fromDual, bool validate, bool d, bool toPropagation,
                                             double cutOff, double e, double factor, bool f);
    // Cover propagation over the pending changes of both logic stores; fixings counted in fixed.
    DomainPropRet DoCoverPropagation(int& fixed, long long work);
    HeuristicRet DoHeuristics(HeuristicWhere where, int a, int b);
    // One observation of a combined index (or a column with the Var forms) in the statistics.
    void UpdatePseudoCostDown(int idx, bool strong, bool toAncestors, double objGain, double second,
                              double frac);
    void UpdatePseudoCostUp(int idx, bool strong, bool toAncestors, double objGain, double second,
                            double frac);
    void UpdatePseudoCostDownVar(int j, bool strong, bool toAncestors, double objGain, double second,
                                 double frac);
    void UpdatePseudoCostUpVar(int j, bool strong, bool toAncestors, double objGain, double second,
                               double frac);
    void UpdateBranchLogDown(int idx, int n, int limit, int infeasible, int cutoff, int iterations,
                             bool toAncestors, bool strong);
    void UpdateBranchLogUp(int idx, int n, int limit, int infeasible, int cutoff, int iterations,
                           bool toAncestors, bool strong);
    void UpdateBranchLogDownVar(int j, int n, int limit, int infeasible, int cutoff, int iterations,
                                bool toAncestors, bool strong);
    void UpdateBranchLogUpVar(int j, int n, int limit, int infeasible, int cutoff, int iterations,
                              bool toAncestors, bool strong);
};

}  // namespace tvo

#endif  // TVO_TREE_TREEWORKER_H
