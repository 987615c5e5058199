// The tree worker: processes one node of the branch-and-cut search at a time on a private copy of
// the problem (local and global bounds, a compressed node LP with cut rows, its factor and
// solutions, propagation, logic stores, branching statistics, pools and statistic tables).
//
// Index spaces. Items are addressed by a combined index: constraints first, then variables
// (item m + j is column j). The node LP has GetNumConsLpNoCuts() constraint rows, then the cut
// rows, and GetNumVarsLp() columns; GetLpPermCons / GetLpPermVars map node-LP rows and columns to
// problem items and the Inv forms map back. ConvertIndex converts between all of these.
//
// This one header declares the whole class; each concern's bodies live in treeworker_*.cpp.
// Members are declared in the order the constructor builds them, the work-object slots, the
// bound optimizer and the timers last, so that the implicit destructor releases the work objects
// first and every member in the reverse order of its construction.
#ifndef TVO_TREE_TREEWORKER_H
#define TVO_TREE_TREEWORKER_H

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

#include "cuts/cutpool/cutpool.h"
#include "memmanager/memstl.h"
#include "model/callbackhandle.h"
#include "solution/solutionpool.h"
#include "tools/assertion.h"
#include "tools/info.h"
#include "tools/param.h"
#include "tools/simhistory.h"

namespace tvo {

class NotificationQueue;

class BndOpt;
class Branch;
class BranchCut;
class BranchLog;
class BranchVar;
class Cover;
class CoverGraph;
struct DiveStore;
struct FilterPropStore;
class CutPool;
class CutQueue;
class DomainPropagation;
class Inference;
class Logics;
class Matrix;
class Node;
class NodeQueue;
struct NodeSolveStores;
class PseudoCost;
class RowColBounds;
class RowColData;
class SolutionPool;
struct StrongBoundLists;
class Tools;
class Tree;
struct TvoBoundSet;
template <class LuReal>
class Lu;
template <class SolReal>
class Sol;
template <class VecReal, bool Compressed>
class SparseVector;

enum DomainPropRet : int;
enum BranchRet : int;

// --- result codes of the worker's own operations --------------------------------------------

// Outcome of one node run (TreeWorker::BasisSelection); value 12 is never produced.
enum BasisSelectRet : int {
    BasisSelectRetBranched = 0,
    BasisSelectRetUserTerm = 1,
    BasisSelectRetBranchFailed = 2,
    BasisSelectRetPruned = 3,
    BasisSelectRetCutOff = 4,
    BasisSelectRetInfeasible = 5,
    BasisSelectRetIntegral = 6,
    BasisSelectRetStrongSolved = 7,
    BasisSelectRetUnbounded = 8,
    BasisSelectRetIterLimit = 9,
    BasisSelectRetTimeLimit = 10,
    BasisSelectRetNumerical = 11
};

// Outcome of a node-LP solve (TreeWorker::Optimize) and of each strong-branching trial.
enum OptimizeRet : int {
    OptimizeRetUnknown = 0,
    OptimizeRetIntFeas = 1,
    OptimizeRetUserTerm = 2,
    OptimizeRetTimeLimit = 3,
    OptimizeRetNumerical = 4,
    OptimizeRetOptimal = 5,
    OptimizeRetPrimInf = 6,
    OptimizeRetDualInf = 7,
    OptimizeRetCutOff = 8,
    OptimizeRetIterLimit = 9
};

// One direction of a strong-branching trial as the strong-branching test hook answers it.
struct StrongTrialAnswer {
    OptimizeRet ret = OptimizeRetOptimal;
    bool primFeas = true;
    bool dualFeas = true;
    double obj = 0.0;  // starts at the node LP's objective
    int numFrac = 0;
    long long iters = 0;
};
// Test hook: answers both trials of candidate item at LP value value (iteration limit and cutoff as
// the trials would use them) in place of solving them.
using StrongTrialTestHook = std::function<void(int item, double value, long long iterLimit, double cutoff,
                                               StrongTrialAnswer& down, StrongTrialAnswer& up)>;

// Result of a cut round and of the worker's other cut steps.
enum CutRet : int {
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

// Where in the node sequence the heuristics dispatch is called.
enum HeuristicWhere : int {
    HeuristicWhereBeforeSolve = 0,
    HeuristicWhereAfterSolve = 1,
    HeuristicWhereNewIncumbent = 2,
    HeuristicWhereBeforeBranching = 3,
    HeuristicWhereEndOfPass = 4,
    HeuristicWhereBeforeResolve = 5,
    HeuristicWhereAfterResolve = 6,
    HeuristicWhereBeforeGenerate = 7,
    HeuristicWhereAfterGenerate = 8,
    HeuristicWhereBeforeFilter = 9,
    HeuristicWhereAfterFilter = 10
};

// Result of a primal heuristic and of the dispatch.
enum HeuristicRet : int {
    HeuRetNone = 0,
    HeuRetSolved = 1,
    HeuRetImproved = 2,
    HeuRetPartial = 3,
    HeuRetFound = 4,
    HeuRetTightened = 5,
    HeuRetCutoff = 6,
    HeuRetInfeasible = 7,
    HeuRetTimeLimit = 8,
    HeuRetUserTerm = 9
};

// The statistics row and work-object slot of a heuristic (rows 0 to 14; unnamed rows stay at
// their reset values).
enum HeuristicMethod : int {
    HeuMethodTightFractional = 2,
    HeuMethodDiving = 7,
    HeuMethodFeasPump = 8,
    HeuMethodRins = 9,
    HeuMethodSins = 10,
    HeuMethodRinsIncumbent = 11,
    HeuMethodRens = 13
};

// Integer statistic items of a heuristic row: counters (0, 4, 6, 8) and node stamps.
enum HeuristicMethodStatInt : int {
    HeuStatCalls = 0,
    HeuStatLastNodes = 1,
    HeuStatLastPass = 2,
    HeuStatLastNodeLps = 3,
    HeuStatRuns = 4,
    HeuStatLastRunNodes = 5,
    HeuStatFound = 6,
    HeuStatLastFoundNodes = 7,
    HeuStatImproved = 8,
    HeuStatLastImprovedNodes = 9
};

// Double statistic items of a heuristic row: 0 a minimum, 1 to 9 running means (2 to 9 are
// per-run figures of the heuristic itself).
enum HeuristicMethodStatDb : int { HeuStatDbBestObj = 0, HeuStatDbFoundObj = 1 };

// Integer statistic slots of the worker (0 to 136).
enum TreeWorkerStatItemInt : int {
    TreeWorkerStatItemIntCopiedA = 0,
    TreeWorkerStatItemIntRootFirstLpIter = 1,
    TreeWorkerStatItemIntRootSimIter = 2,
    TreeWorkerStatItemIntRootCutLpIter = 3,
    TreeWorkerStatItemIntRootStrongIter = 4,
    TreeWorkerStatItemIntRootRoundLpIter = 5,
    TreeWorkerStatItemIntRootInitialNumInf = 6,
    TreeWorkerStatItemIntRootFinalNumInf = 7,
    TreeWorkerStatItemIntCopiedB = 8,
    TreeWorkerStatItemIntCopiedC = 9,
    TreeWorkerStatItemIntRootNumCuts = 10,
    TreeWorkerStatItemIntRootCutImpliedBound = 11,
    TreeWorkerStatItemIntRootCutUser = 12,
    TreeWorkerStatItemIntRootCutImpliedSlackBound = 13,
    TreeWorkerStatItemIntRootCutGomory = 14,
    TreeWorkerStatItemIntRootCutGomoryFractional = 15,
    TreeWorkerStatItemIntRootCutMir = 16,
    TreeWorkerStatItemIntRootCutTwoMir = 17,
    TreeWorkerStatItemIntRootCutTightCoeff = 18,
    TreeWorkerStatItemIntRootCutKnapsackCover = 19,
    TreeWorkerStatItemIntRootCutClique = 20,
    TreeWorkerStatItemIntRootCutFlowCover = 21,
    TreeWorkerStatItemIntRootCutZeroHalf = 22,
    TreeWorkerStatItemIntRootCutDantzig = 23,
    TreeWorkerStatItemIntNodeNumCuts = 24,
    TreeWorkerStatItemIntNodeCutImpliedBound = 25,
    TreeWorkerStatItemIntNodeCutUser = 26,
    TreeWorkerStatItemIntNodeCutImpliedSlackBound = 27,
    TreeWorkerStatItemIntNodeCutGomory = 28,
    TreeWorkerStatItemIntNodeCutGomoryFractional = 29,
    TreeWorkerStatItemIntNodeCutMir = 30,
    TreeWorkerStatItemIntNodeCutTwoMir = 31,
    TreeWorkerStatItemIntNodeCutTightCoeff = 32,
    TreeWorkerStatItemIntNodeCutKnapsackCover = 33,
    TreeWorkerStatItemIntNodeCutClique = 34,
    TreeWorkerStatItemIntNodeCutFlowCover = 35,
    TreeWorkerStatItemIntNodeCutZeroHalf = 36,
    TreeWorkerStatItemIntNodeCutDantzig = 37,
    TreeWorkerStatItemIntFirstLpIter = 38,
    TreeWorkerStatItemIntSimIter = 39,
    TreeWorkerStatItemIntCutLpIter = 40,
    TreeWorkerStatItemIntLexIter = 41,
    TreeWorkerStatItemIntStrongIter = 42,
    TreeWorkerStatItemIntPumpIter = 43,
    TreeWorkerStatItemIntNumericLevel = 44,
    TreeWorkerStatItemIntNodesAtLastGenerate = 45,
    TreeWorkerStatItemIntNodesAtLastFilter = 46,
    TreeWorkerStatItemIntNumStrongFixes = 47,
    TreeWorkerStatItemIntNumStrongNewBnd = 48,
    TreeWorkerStatItemIntNumStrongTightBnd = 49,
    TreeWorkerStatItemIntNumDomFixes = 50,
    TreeWorkerStatItemIntNumDomNewBnd = 51,
    TreeWorkerStatItemIntNumDomTightBnd = 52,
    TreeWorkerStatItemIntNumRCFixes = 53,
    TreeWorkerStatItemIntNumRCNewBnd = 54,
    TreeWorkerStatItemIntNumRCTightBnd = 55,
    TreeWorkerStatItemIntHeurSimIter = 56,
    TreeWorkerStatItemIntHeurDivingSimIter = 57,
    TreeWorkerStatItemIntHeurSubMipping = 58,
    TreeWorkerStatItemIntHeurSubMippingSimIter = 59,
    TreeWorkerStatItemIntHeurSubMippingNodes = 60,
    TreeWorkerStatItemIntLocalCutNz = 61,
    TreeWorkerStatItemIntGenerateRounds = 62,
    TreeWorkerStatItemIntFilterRounds = 63,
    TreeWorkerStatItemIntCutsInLp = 64,
    TreeWorkerStatItemIntCutsAppended = 65,
    TreeWorkerStatItemIntNodes = 66,
    TreeWorkerStatItemIntNodesLeaf = 67,
    TreeWorkerStatItemIntCopiedD = 68,
    TreeWorkerStatItemIntCopiedE = 69,
    TreeWorkerStatItemIntCopiedF = 70,
    TreeWorkerStatItemIntCopiedG = 71,
    TreeWorkerStatItemIntNodesSolved = 72,
    TreeWorkerStatItemIntTreeCurMaxDepth = 73,
    TreeWorkerStatItemIntNumSol = 74,
    TreeWorkerStatItemIntNumSolInPool = 75,
    TreeWorkerStatItemIntTreeMaxDepth = 76,
    TreeWorkerStatItemIntNodesSolvedLp = 77,
    TreeWorkerStatItemIntNodeNumCutsDelta = 78,
    TreeWorkerStatItemIntNodeCutImpliedBoundDelta = 79,
    TreeWorkerStatItemIntNodeCutUserDelta = 80,
    TreeWorkerStatItemIntNodeCutImpliedSlackBoundDelta = 81,
    TreeWorkerStatItemIntNodeCutGomoryDelta = 82,
    TreeWorkerStatItemIntNodeCutGomoryFractionalDelta = 83,
    TreeWorkerStatItemIntNodeCutMirDelta = 84,
    TreeWorkerStatItemIntNodeCutTwoMirDelta = 85,
    TreeWorkerStatItemIntNodeCutTightCoeffDelta = 86,
    TreeWorkerStatItemIntNodeCutKnapsackCoverDelta = 87,
    TreeWorkerStatItemIntNodeCutCliqueDelta = 88,
    TreeWorkerStatItemIntNodeCutFlowCoverDelta = 89,
    TreeWorkerStatItemIntNodeCutZeroHalfDelta = 90,
    TreeWorkerStatItemIntNodeCutDantzigDelta = 91,
    TreeWorkerStatItemIntFirstLpIterNode = 92,
    TreeWorkerStatItemIntSimIterDelta = 93,
    TreeWorkerStatItemIntCutLpIterDelta = 94,
    TreeWorkerStatItemIntLexIterDelta = 95,
    TreeWorkerStatItemIntStrongIterDelta = 96,
    TreeWorkerStatItemIntRoundLpIterDelta = 97,
    TreeWorkerStatItemIntNodeInitialNumInf = 98,
    TreeWorkerStatItemIntNodeNumInf = 99,
    TreeWorkerStatItemIntGenerateRoundsDelta = 100,
    TreeWorkerStatItemIntFilterRoundsDelta = 101,
    TreeWorkerStatItemIntNodesSolvedLpDelta = 102,
    TreeWorkerStatItemIntNumStrongFixesDelta = 103,
    TreeWorkerStatItemIntNumStrongNewBndDelta = 104,
    TreeWorkerStatItemIntNumStrongTightBndDelta = 105,
    TreeWorkerStatItemIntNumDomFixesDelta = 106,
    TreeWorkerStatItemIntNumDomNewBndDelta = 107,
    TreeWorkerStatItemIntNumDomTightBndDelta = 108,
    TreeWorkerStatItemIntNumRCFixesDelta = 109,
    TreeWorkerStatItemIntNumRCNewBndDelta = 110,
    TreeWorkerStatItemIntNumRCTightBndDelta = 111,
    TreeWorkerStatItemIntStrongCalls = 112,
    TreeWorkerStatItemIntStrongCallsDelta = 113,
    TreeWorkerStatItemIntHeurSimIterDelta = 114,
    TreeWorkerStatItemIntHeurDivingSimIterDelta = 115,
    TreeWorkerStatItemIntHeurSubMippingDelta = 116,
    TreeWorkerStatItemIntHeurSubMippingSimIterDelta = 117,
    TreeWorkerStatItemIntHeurSubMippingNodesDelta = 118,
    TreeWorkerStatItemIntSubMipLevel = 119,
    TreeWorkerStatItemIntSpare = 120,
    TreeWorkerStatItemIntFilterStallRounds = 121,
    TreeWorkerStatItemIntFilterLastGoodRound = 122,
    TreeWorkerStatItemIntCutsAppendedDelta = 123,
    TreeWorkerStatItemIntCutsInLpDelta = 124,
    TreeWorkerStatItemIntLocalCutNzDelta = 125,
    TreeWorkerStatItemIntNumSolDelta = 126,
    TreeWorkerStatItemIntLastGenerateRound = 127,
    TreeWorkerStatItemIntLastFilterRound = 128,
    TreeWorkerStatItemIntLastSolveRound = 129,
    TreeWorkerStatItemIntLastHeurRound = 130,
    TreeWorkerStatItemIntCutsAddedRound = 131,
    TreeWorkerStatItemIntCutsRemovedRound = 132,
    TreeWorkerStatItemIntLastGenerateCuts = 133,
    TreeWorkerStatItemIntNodeNumInfFirstFilter = 134,
    TreeWorkerStatItemIntNodeNumInfLastFilter = 135,
    TreeWorkerStatItemIntNodeFinalNumInf = 136,
};

// Double statistic slots of the worker (0 to 22); 5 and 6 are no slots, 10 is computed.
enum TreeWorkerStatItemDb : int {
    TreeWorkerStatItemDbRootInitialBound = 0,
    TreeWorkerStatItemDbRootFinalBound = 1,
    TreeWorkerStatItemDbRootLpObj = 2,
    TreeWorkerStatItemDbRootInitialSumInf = 3,
    TreeWorkerStatItemDbRootFinalSumInf = 4,
    TreeWorkerStatItemDbInvalidA = 5,
    TreeWorkerStatItemDbInvalidB = 6,
    TreeWorkerStatItemDbBoundLp = 7,
    TreeWorkerStatItemDbIncumbent = 8,
    TreeWorkerStatItemDbCutOffUser = 9,
    TreeWorkerStatItemDbCutOff = 10,
    TreeWorkerStatItemDbNodeInitialBound = 11,
    TreeWorkerStatItemDbNodeBound = 12,
    TreeWorkerStatItemDbNodeLpObj = 13,
    TreeWorkerStatItemDbNodeInitialSumInf = 14,
    TreeWorkerStatItemDbNodeSumInf = 15,
    TreeWorkerStatItemDbObjScale = 16,
    TreeWorkerStatItemDbFilterFirstBound = 17,
    TreeWorkerStatItemDbFilterLastBound = 18,
    TreeWorkerStatItemDbNodeFinalBound = 19,
    TreeWorkerStatItemDbFilterFirstValue = 20,
    TreeWorkerStatItemDbFilterPrevValue = 21,
    TreeWorkerStatItemDbFilterLastValue = 22,
};

// Where a cut is valid, and so which worker pool holds it (0, 1: global pool; 2, 3: local pool).
enum TreeWorkerCutMethodValid : int {
    TreeWorkerCutMethodValidGlobal = 0,
    TreeWorkerCutMethodValidGlobalUser = 1,
    TreeWorkerCutMethodValidLocal = 2,
    TreeWorkerCutMethodValidLocalUser = 3
};

// Activity counters of one cut row of the node LP.
struct CutRowStat {
    long long rootRow = -1;       // 0 when the row got its cut at the root node
    long long nodeId = 0;         // node where the row got its cut
    long long activeCount = 0;    // solves with a non-zero dual
    long long inactiveCount = 0;  // solves with a zero dual
    long long lastActive = 0;     // activeCount + inactiveCount after the last active solve
};

// The index spaces of the worker, for ConvertIndex.
enum class WorkerIndexSpace {
    Item,       // problem items: rows 0..m-1, then column j as m + j, then cut k as m + n + k
    LpRow,      // node-LP rows: constraint rows, then cut row k at GetNumConsLpNoCuts() + k
    LpCol,      // node-LP columns
    BasisHead,  // node-LP basis head: rows first, then columns (lpRows + column)
    DualWeight  // dual-weight slots: rows 0..m-1, columns m..m+n-1, cut row k at m + n + k
};

// An object owned through a deleter chosen by whoever made it, so that the class that holds the
// pointer needs neither the object's type nor an out-of-line destructor.
template <class T>
struct OwnedDelete {
    void (*destroy)(T*) = nullptr;
    void operator()(T* p) const {
        if (destroy != nullptr) destroy(p);
    }
};
template <class T>
using Owned = std::unique_ptr<T, OwnedDelete<T>>;

// A work object stored by a cut generator or a heuristic, with the function that destroys it as
// what it is (a class object by its destructor, a plain block by free).
using WorkObjectDestroy = void (*)(void*);
template <class T>
inline void DestroyWorkObject(void* p) {
    delete static_cast<T*>(p);
}
template <>
inline void DestroyWorkObject<void>(void* p) {
    std::free(p);
}

// Slots 0..N-1 of work objects; destruction releases each stored object once, in slot order.
template <int N>
class WorkObjectSlots {
public:
    WorkObjectSlots() = default;
    WorkObjectSlots(const WorkObjectSlots&) = delete;
    WorkObjectSlots& operator=(const WorkObjectSlots&) = delete;
    ~WorkObjectSlots() { Release(); }
    void* Get(int i) const { return objects_[i]; }
    void Store(int i, void* object, WorkObjectDestroy destroy) {
        objects_[i] = object;
        destroys_[i] = destroy;
    }
    void Release() {
        for (int i = 0; i < N; ++i) {
            void* p = objects_[i];
            objects_[i] = nullptr;
            if (p != nullptr && destroys_[i] != nullptr) destroys_[i](p);
        }
    }

private:
    std::array<void*, N> objects_{};
    std::array<WorkObjectDestroy, N> destroys_{};
};

template <class K, class V>
using TvoMap = std::map<K, V, std::less<K>, MemStl<std::pair<const K, V>>>;

class TreeWorker {
public:
    static constexpr int kNumStatInt = 137;
    static constexpr int kNumStatDb = 23;
    static constexpr int kNumTimers = 13;
    static constexpr int kNumCutMethods = 13;
    static constexpr int kCutPrmInt = 14;
    static constexpr int kCutPrmDb = 6;
    static constexpr int kCutStatInt = 15;
    static constexpr int kCutStatDb = 3;
    static constexpr int kNumHeuristicMethods = 15;
    static constexpr int kHeuristicStatItems = 10;
    static constexpr int kNumDiveSelect = 5;

    // --- construction and identity ------------------------------------------------------------
    // A worker of the driver with index idx on the tree, standing on start (may be null). The
    // problem data (cons, vars, both matrices, the global pair cons2, vars2) are required; sol1
    // is the root LP solution, sol2 the start of the node solutions; intPool holds the driver's
    // integer solutions and startPool its infeasible start solutions (either may be null).
    TreeWorker(Tools& parent, BranchCut* branchCut, int idx, Tree* tree, Node* start, Param<int>& intParam,
               Param<double>& dbParam, Info<long long>& intInfo, Info<double>& dbInfo, int numCons,
               int numVars, RowColData* cons, RowColData* vars, Matrix* matCol, Matrix* matRow,
               RowColData* cons2, RowColData* vars2, Sol<double>& sol1, Sol<double>& sol2,
               SolutionPool* intPool, SolutionPool* startPool, NotificationQueue& finishedQueue,
               OptimizeCallback callback, void* userData, double objConst);
    // Workers built without a problem (the stand-ins of the tests).
    TreeWorker() = default;
    TreeWorker(const TreeWorker&) = delete;
    TreeWorker& operator=(const TreeWorker&) = delete;

    Tools& GetTools();
    Owned<DiveStore>& GetDiveStoreSlot() { return diveStore_; }
    Owned<FilterPropStore>& GetFilterPropStoreSlot() { return filterPropStore_; }
    int GetLastResult() const;
    bool IsInDive() const;
    void SetInDive(bool inDive);
    int GetNumCons() const;
    int GetNumVars() const;
    // m + the cut capacity, and n: the node LP's largest dimensions.
    int GetMaxRows() const;
    int GetMaxCols() const;
    int GetWorkerIdx() const;
    void SetWorkerIdx(int idx);
    Tree* GetTree();
    const Node* GetNode() const;
    Node* GetNodeRW();
    void SetNode(Node* node);
    // True when a node is being processed and it is the root.
    bool IsRootNode() const;
    // Whether the node is a child of the node processed before.
    bool IsDiving();
    void SetDiving(bool diving);
    // Posts the finished notification (worker index, node number) on the driver's finish queue.
    void NotifyFinished();
    // Posts a termination request (worker index, node number, TvoRetInterrupted) on the worker's
    // own queue; the master may call it while the worker runs.
    void PostTerminationNotification();

    // --- the worker's node queue and moving between nodes ----------------------------------------
    long long GetQueueSize() const;
    // The next node of the queue; null when the queue is empty and force is false.
    Node* SelectNode(bool force);
    void SetQueueRoot(Node* root);
    void CalcNodeScoreSerial(TreeWorker& scoringWorker, Node& n, double& s0, double& s1, double& s2,
                             double& s3, double& s4);
    void InsertNodeScoreSerial(Node& n, double s0, double s1, double s2, double s3, double s4);
    void RemoveFromQueue(Node& n);
    void MoveSerial(Node* target, bool applyTargetBranch, bool unused);
    void AddToRootPath(Node& node);
    void RemoveFromRootPath(Node& node);

    // --- parameters, information items, host links ----------------------------------------------
    Param<int>& GetIntParam();
    Param<double>& GetDbParam();
    Info<long long>& GetIntInfo();
    Info<double>& GetDbInfo();
    // The host's optimize callback (null when none) and its user pointer.
    OptimizeCallback GetOptimizeCallback();
    void* GetOptimizeCallbackUserData();

    // --- problem data: local and global rows and columns, matrices ------------------------------
    RowColData& GetLocalCons();
    RowColData& GetLocalVars();
    // The node's bound tables as pointers: null while the worker holds no problem.
    const RowColData* GetLocalConsTable() const { return localCons_.get(); }
    const RowColData* GetLocalVarsTable() const { return localVars_.get(); }
    RowColData& GetGlobalCons();
    RowColData& GetGlobalVars();
    double GetObjConst() const;
    Matrix& GetMatrixByCol();
    Matrix& GetMatrixByRow();
    // Sum of squares of the objective coefficients of the local columns.
    double GetObjSquaredNorm();
    // The global rows (types, keys, lo, up, weights) and columns (types, objective, keys, lo, up,
    // weights), each vector resized to m or n.
    void CopyGlobalRowColData(TvoVector<char>& rowTypes, TvoVector<char>& rowKeys, TvoVector<double>& rowLo,
                              TvoVector<double>& rowUp, TvoVector<double>& rowWeights,
                              TvoVector<char>& colTypes, TvoVector<double>& colObj, TvoVector<char>& colKeys,
                              TvoVector<double>& colLo, TvoVector<double>& colUp,
                              TvoVector<double>& colWeights);
    // The same from the node LP (rows with the cut rows, columns of the node LP).
    void ComGetBoundData(TvoVector<char>& rowTypes, TvoVector<char>& rowKeys, TvoVector<double>& rowLo,
                         TvoVector<double>& rowUp, TvoVector<double>& rowWeights, TvoVector<char>& colTypes,
                         TvoVector<double>& colObj, TvoVector<char>& colKeys, TvoVector<double>& colLo,
                         TvoVector<double>& colUp, TvoVector<double>& colWeights);
    // Extremes of row activities and column values seen in node-LP solutions.
    double GetVarMinBnd(int j) const;
    double GetVarMaxBnd(int j) const;
    double GetConsMinBnd(int i) const;
    double GetConsMaxBnd(int i) const;
    void RecordVarBnd(int j, double v);
    void RecordConsBnd(int i, double v);
    // Another record of the same items (the branch-and-cut master's, -DBL_MAX / DBL_MAX where it
    // has none): its extremes recorded here, each finite one as RecordConsBnd / RecordVarBnd takes
    // it; and this worker's extremes folded into it. One pass each over the first m rows and n
    // columns.
    void RecordBnds(int m, const double* consMax, const double* consMin, int n, const double* varsMax,
                    const double* varsMin);
    void FoldBndsInto(int m, double* consMax, double* consMin, int n, double* varsMax, double* varsMin) const;
    // A driver stamps each state of its record with a number never handed out before; a worker
    // marked with the stamp holds every extreme of that state (each lies within the worker's own),
    // so recording it again would change nothing. The records only ever widen.
    static long long NewBndRecordsStamp();
    bool HoldsBndRecords(long long stamp) const { return bndRecordsStamp_ == stamp; }
    void MarkBndRecordsHeld(long long stamp) { bndRecordsStamp_ = stamp; }

    // --- the compressed node LP and its index spaces -----------------------------------------------
    // Rows of the node LP with / without the cut rows, its columns and cut rows.
    int GetNumConsLp() const;
    int GetNumConsLpNoCuts() const;
    int GetNumVarsLp() const;
    int GetNumLpCuts() const;
    RowColData& GetLpCons();
    RowColData& GetLpVars();
    Matrix& GetLpMatrixByCol();
    Matrix& GetLpMatrixByRow();
    double GetLpObjConst() const;
    // Bound shift of a node-LP row (its bounds are the local ones minus the shift).
    double GetLpRowShift(int lpRow) const;
    double GetLpRowSquaredNorm(int lpRow);
    Sol<double>& GetLpSol();
    Lu<double>& GetLu();
    const TvoVector<int>& GetLpPermCons() const;
    const TvoVector<int>& GetLpInvPermCons() const;
    const TvoVector<int>& GetLpPermVars() const;
    // The node-LP column of a problem column (not below GetNumVarsLp() when it is not in the LP).
    const TvoVector<int>& GetLpInvPermVars() const;
    // The random permutation of the m + n items fixed at construction, and its inverse.
    const TvoVector<int>& GetShufflePerm() const;
    const TvoVector<int>& GetShuffleInvPerm() const;
    // Index idx of space from in space to; -1 when it has no counterpart there.
    int ConvertIndex(WorkerIndexSpace from, WorkerIndexSpace to, int idx) const;
    // Validity of the kept primal values, dual values and LU factor of the node LP.
    bool GetPrimValid();
    bool GetDualValid();
    bool GetLuValid();
    // The dual pricing weights, indexed like the dual-weight slots; changed in place.
    TvoVector<double>& GetDualWeights();
    // Row r of the basis inverse of the node LP (requires a valid factor).
    void ComGetInvRowB(int r, SparseVector<double, false>& out);

    // --- solutions and the solution pools ---------------------------------------------------------
    Sol<double>& GetSolRootLp();
    void SetSolRootLp(const Sol<double>& s);
    // The node-LP solution in the index space of the problem.
    Sol<double>& GetSolNodeLp();
    // The best solution of the worker's pool (code 33 when the pool is empty).
    const Sol<double>& GetIncumbent() const;
    SolutionPool& GetSolutionPool();
    SolutionPool& GetNodeSolPool();
    SolutionPool& GetInfeasibleSolutionPool();
    // The single entry of integer solutions into the worker's pool; true when the pool took sol.
    // With refused given, *refused tells whether sol failed the rows, bounds and integrality test
    // (as against a pool that held it already or had no room for it).
    bool AddSol2Pool(const Sol<double>& sol, SolFound method, double obj, bool force, bool inLpSpace,
                     bool improve, bool polish, bool* refused = nullptr);
    // Offers the worker's pool every solution of source whose id it does not hold, each as
    // AddSol2Pool with force on, of the problem's space.
    void TakeSolutionsOffered(const SolutionPool& source);
    // Repairs the status keys of sol against the local and the problem's bounds.
    void ConvertSolToGlobal(Sol<double>& sol);
    // Whether the worker's pool would refuse sol, of the problem's space, once converted.
    bool PoolRefusesConverted(const Sol<double>& sol);
    // The rows and columns of the problem the search solves, before the tree's reductions.
    const RowColData& ProblemCons() const;
    const RowColData& ProblemVars() const;
    // The m row and n column status keys of the node solution (null arrays allowed).
    void CopyInitialSol(char* consKeys, char* varsKeys);

    // --- statistics, timers and the exchange with the driver ----------------------------------------
    void StatSetInt(TreeWorkerStatItemInt item, long long value);
    long long StatGetInt(TreeWorkerStatItemInt item, bool withBase);
    void StatIncInt(TreeWorkerStatItemInt item, long long delta);
    double StatGetDb(TreeWorkerStatItemDb item);
    void StatSetDb(TreeWorkerStatItemDb item, double value);
    void StatResetNode(bool keepNodeCounters);
    void UpdateStatsFromBranchCut(BranchCut& driver);
    void UpdateBranchCutStats(BranchCut& driver, bool skipRoot);
    void MoveTimesToBranchCut(BranchCut& driver);
    void LogUpdateInfos();
    // Timers 0 to 12; both do nothing unless timing is on.
    void StartTimer(int i);
    void StopTimer(int i);
    // Seconds of the whole MIP solve so far: the worker's clock plus what it missed before it got
    // its node (presolve, earlier runs).
    double MipTime();
    // The one time-limit test of the search: true once the MIP time is past TvoPrmDbMipTimeLimit or
    // the optimizer time past TvoPrmDbOptTimeLimit; refreshes the MIP time item. Every step that can
    // run long asks it (through TimeLimitWatch inside loops of cheap steps) and ends with its
    // time-limit result.
    bool TimeLimitReached();

    // --- per cut family and per heuristic: settings, statistics, work objects -----------------------
    long long CutPrmGetInt(CutMethod method, int item);
    double CutPrmGetDb(CutMethod method, int item);
    long long CutStatGetInt(CutMethod method, int item);
    void CutStatIncInt(CutMethod method, int item, long long delta);
    // Inline: the node set-up zeroes the per-node counters of every method.
    void CutStatSetInt(CutMethod method, int item, long long value) {
        TVO_DEBUG_ASSERT(method >= 0 && method < kNumCutMethods && item >= 0 && item < kCutStatInt);
        cutStatInt_[static_cast<std::size_t>(method * kCutStatInt + item)] = value;
    }
    void CutStatSetDb(CutMethod method, int item, double value);
    // The family's generator object (null until one was stored). Storing passes ownership: the
    // worker destroys the object as a Generator.
    void* GetCutGenerator(CutMethod method);
    template <class Generator>
    void SetCutGenerator(CutMethod method, Generator* generator) {
        StoreCutGenerator(method, generator, &DestroyWorkObject<Generator>);
    }
    void StoreCutGenerator(CutMethod method, void* generator, WorkObjectDestroy destroy);
    long long HeurStatGetInt(HeuristicMethod h, HeuristicMethodStatInt item);
    void HeurStatSetInt(HeuristicMethod h, HeuristicMethodStatInt item, long long value);
    void HeurStatIncInt(HeuristicMethod h, HeuristicMethodStatInt item, long long add);
    double HeurStatGetDb(HeuristicMethod h, HeuristicMethodStatDb item);
    void HeurStatIncDb(HeuristicMethod h, HeuristicMethodStatDb item, double value);
    // The heuristic's work object; a plain block is stored as void* and freed, not destroyed.
    void* GetHeuristicData(HeuristicMethod h);
    template <class Data>
    void SetHeuristicData(HeuristicMethod h, Data* data) {
        StoreHeuristicData(h, data, &DestroyWorkObject<Data>);
    }
    void StoreHeuristicData(HeuristicMethod h, void* data, WorkObjectDestroy destroy);
    // Start values of the heuristic and dive statistics and of the cut-family settings.
    void HeurStatInit();
    void CutPrmInit();

    // --- scratch vectors ------------------------------------------------------------------------
    // The fractional list of the node: combined indices, basis positions, fractional parts,
    // domain widths and fractionality scores.
    TvoVector<int>& GetFracVars();
    TvoVector<int>& GetFracBasisPos();
    TvoVector<double>& GetFracValues();
    TvoVector<double>& GetFracWidths();
    TvoVector<double>& GetFracScores();
    // Node-queue scoring: the indices asked for, and counts and values (down then up).
    TvoVector<int>& GetScoreVars();
    TvoVector<long long>& GetScoreCounts();
    TvoVector<double>& GetScoreValues();

    // --- propagation, logic stores and branching objects --------------------------------------------
    DomainPropagation& GetDomainPropagation();
    const DomainPropagation& GetDomainPropagation() const;
    // The global logic store (extracted at the root), the node-local one, and the logic found
    // since the tree last collected it.
    Logics& GetLogics();
    Logics& GetLocalLogics();
    Logics& GetNewLogics();
    // Branching statistics since the tree last merged them, and the full ones used for decisions.
    PseudoCost& GetPseudoCostDiff();
    Inference& GetInferenceDiff();
    BranchLog& GetBranchLogDiff();
    PseudoCost& GetPseudoCost();
    Inference& GetInference();
    BranchLog& GetBranchLog();
    // The branching decisions of the last node, one record per child.
    int GetNumBranches();
    BranchVar& GetBranch(int i);
    double GetBranchScoreDownDive(int a, int b, double c, double d, double e);
    double GetBranchScoreUpDive(int a, int b, double c, double d, double e);
    double GetBranchScoreDownDiveInf(int a, int b, double c, double d, double e);
    double GetBranchScoreUpDiveInf(int a, int b, double c, double d, double e);
    // The tight-row score of the down and the up side of a combined index.
    double GetTightRowScoreDown(int idx);
    double GetTightRowScoreUp(int idx);

    // --- local bounds, types and node propagation ----------------------------------------------------
    void SetLocalType(int idx, char type, bool ignored, bool toPropagation, bool keepGlobal);
    void SetLocalBnd(int idx, char key, double lo, double up, bool ignored, bool toPropagation, bool updateLp,
                     bool keepGlobal, bool syncLogics);
    bool UpdateLocalBnd(int idx, char& key, double& lo, double& up, bool alsoGlobal, bool ignored,
                        bool updatePropagation, bool updateTracking, bool updateLogics);
    bool UpdateLocalLoBnd(int item, double& lo, bool alsoGlobal, bool unused, bool updatePropagation,
                          bool updateLogics);
    bool UpdateLocalUpBnd(int item, double& up, bool alsoGlobal, bool unused, bool updatePropagation,
                          bool updateLogics);
    void GetLocalBnd(int idx, char& key, double& lo, double& up);
    bool IsLocalBndCrossed(int idx, double tol);
    void UpdateActivityAndSol(int idx);
    // Status key and primal value of combined entry j of the node solution (cut rows after the
    // variables); clears the solution-valid flags.
    void SetSolution(int j, char statusKey, double value, double dual);
    void SetLocalOrgBndIdx(int num, int* vars, char* types, char* keys, double* lo, double* up,
                           long long& numItems, long long& numTightened, long long& numNewSides,
                           long long& numNewFixed, long long& numNewFixedInt, bool ignored,
                           bool updatePropagation, bool tightenByGlobal);
    void SetLocalSlackBndIdx(int num, int* cons, char* types, char* keys, double* lo, double* up,
                             long long& numItems, long long& numTightened, long long& numNewSides,
                             long long& numNewFixed, long long& numNewFixedInt, bool ignored,
                             bool updatePropagation);
    void ApplyOrgBounds(SparseVector<char, false>& keys, SparseVector<double, false>& los,
                        SparseVector<double, false>& ups, bool alsoGlobal);
    DomainPropRet DoDomainPropagation(int& c1, int& c2, int& c3, int& c4, long long work, bool onNodeLp);
    // Cover propagation over the pending changes of both logic stores; fixings counted in fixed.
    DomainPropRet DoCoverPropagation(int& fixed, long long work);
    DomainPropRet DoImplicationPropagation(int& c1, int& c2, int& c3, int& c4, long long work);
    BasisSelectRet CheckInfBounds();
    bool CheckBranchInfGlobal(int idx, char key, double lo, double up, double tol);
    BasisSelectRet ApplyGlobalBndCache();

    // --- global bounds, types and implications -------------------------------------------------------
    bool UpdateGlobalBnd(int idx, char key, double lo, double up, bool syncLogics);
    bool UpdateGlobalLoBnd(int item, double& lo, bool localFixRecorded);
    bool UpdateGlobalUpBnd(int item, double& up, bool localFixRecorded);
    void SetGlobalType(int idx, char type);
    void UpdateGlobalOrgBndIdx(int num, int* vars, char* types, char* keys, double* lo, double* up,
                               bool updateLogics);
    void UpdateGlobalSlackBndIdx(int num, int* cons, char* types, char* keys, double* lo, double* up);
    bool AddImplication(int j, char side, char impliedKey, int k, double value, bool* changed, bool ignored);
    bool TightImplication(int k, int j, bool ignored);
    // Global bound changes of other workers, applied at the next node start; the list is emptied
    // once taken (while in a dive it is left for a later call).
    void AddGlobalBnd(TvoVector<TvoBoundSet>& list);
    // Called after a tentative fix; always false.
    bool CheckFixImplications();
    void AppendLogics(Logics& cached);
    void UpdateFromRoot(TreeWorker& root);

    // --- bound intervals and reduced-cost strengthening ---------------------------------------------
    BasisSelectRet DoReduceCoststrengthening(int& numCons, int* consIdx, char* consKeys, double* consLo,
                                             double* consUp, int& numVars, int* varIdx, char* varKeys,
                                             double* varLo, double* varUp, bool validateDual,
                                             bool allowValidate, double factor, bool roundInt,
                                             bool keptGap = false);
    BasisSelectRet DoReduceCoststrengthening(int& fixed, int& a, int& newKey, int& b, int& sameKey, int& c,
                                             bool fromDual, bool validate, bool d, bool toPropagation,
                                             double cutOff, double e, double factor, bool f,
                                             bool keptGap = false);
    // The column types, keys and bounds that hold at the node after propagation, into vars.
    BasisSelectRet DoBoundIntervals(double incumbent, BasisSelectRet& ret, RowColBounds& vars);

    // --- node run: sequence, node LP, validation, compression ----------------------------------------
    BasisSelectRet BasisSelection();
    OptimizeRet Optimize(long long iterLimit, double cutoff, long long& iterations, double& objValue,
                         bool& primFeas, bool& dualFeas, bool quiet, bool usePrimValid, bool useDualValid,
                         bool useLuValid, bool quadPrecision, bool internalFlag, int perturbLevel,
                         bool shifting, int scale, int scaleHotstart, int numericLevel,
                         bool inCompressedSpace, int roundingLevel, bool useIncumbentCutoff);
    // The bound the node LP's solution proves: the lower of its primal and dual objectives, less
    // what its wrong-signed duals allow (WrongSignAllowance); -inf when they allow any amount.
    double LpSolBound(double primalObj);
    // The dual objective and the allowance of the last LpSolBound; valid when Optimize ended on
    // the point and tables they were worked out from (nothing written since). Either form of
    // DoReduceCoststrengthening called with keptGap right after the solve takes them, once.
    struct KeptGapParts {
        bool valid = false;
        double dualObj = 0;
        double allowance = 0;
    };
    // lpObj is lpSol's objective (GetPrimalObj with these rows, columns and constant).
    HeuristicRet HeuristicsRounding(int level, int numCons, int numVars, int lpRows, int lpCols,
                                    RowColData& lpCons, RowColData& lpVars, Matrix& lpMatrixByCol,
                                    Matrix& lpMatrixByRow, double objConst, Sol<double>& lpSol, double lpObj);
    void ValidatePrimSol(bool copyBack);
    void ValidateDualSol(bool copyBack);
    void ValidateSolAndLu(bool luOnly);
    bool SolIsDualFeas();
    void DoLocalCompress();
    void ComSetUpBasIdx();
    void ComCopySol2Compression(bool unused);
    void ComCopySol2Original();
    // Writes the columns left out of the node LP at the value the LP holds them at, their fixed
    // lower bound (the row shifts and the objective constant carry it). A value kept from before
    // the fixing would hand on a point that is not the LP's.
    void SetLeftOutColumns(double* xx) const;
    void CorrectFixSol();
    bool IsCutsInLpValid();
    void UpdateDebugSolOnPath();
    void FinishBasisSelection(BasisSelectRet result);
    void LoadDualWeights();
    // The factor's dimension as LoadDualWeights leaves it (with its checks), the weights not
    // loaded.
    void SizeFactorForDualWeights();
    void StoreCutOrder();

    // --- heuristics dispatch ----------------------------------------------------------------------
    HeuristicRet DoHeuristics(HeuristicWhere where, int pass, int level);
    HeuristicRet DoHeuristicsBeforeCuts(int pass, int level);
    HeuristicRet DoHeuristicsBeforeCutsOpt(int pass, int level);
    HeuristicRet DoHeuristicsAfterCutsOpt(int pass, int level);
    HeuristicRet DoHeuristicsAfterCuts(int pass, int level);
    HeuristicRet DoHeuristicsBeforeBranching(int pass, int level);
    HeuristicRet DoHeuristicsAfterNodeSolve(int pass, int level);
    HeuristicRet DoDivingHeuristics(int pass, int level);
    HeuristicRet DoHeuristicsNewIncumbent(int pass, int level);
    // The fractional list of the node-LP solution, rebuilt into the given vectors.
    void GetFracList(TvoVector<int>& vars, TvoVector<int>& basisPos, TvoVector<double>& fractions,
                     TvoVector<double>& widths, TvoVector<double>& scores, double& sum, bool shuffle);

    // --- cuts: bookkeeping of the node LP, rounds, hand-over --------------------------------------------
    CutPool& GetCutPool();
    CutPool& GetCutPoolUser();
    int GetNumPoolCuts();
    // Whether the cut id is in the node LP / known to the worker / in-validated for it.
    bool IsCutActive(std::uint64_t id) const;
    bool IsCutKnown(std::uint64_t id) const;
    bool IsCutInValid(std::uint64_t id) const;
    Sol<double>& GetCutSol();
    TvoVector<std::uint64_t>& GetLpCutIds();
    TvoVector<std::uint64_t>& GetNewGlobalCuts();
    TvoVector<std::uint64_t>& GetNewGlobalUserCuts();
    void ClearNewGlobalCuts();
    void ClearNewGlobalUserCuts();
    // Hands a cut in problem columns to a worker pool; id receives the cut's id.
    bool CutsAppend(TreeWorkerCutMethodValid valid, CutMethod method, std::uint64_t& id, char key, double lo,
                    double up, int nz, int* idx, double* val, bool record);
    void DebugSolCheckCut(CutMethod method, int nz, int* idx, double* val, char key, double lo, double up);
    bool CutsValidate(TreeWorkerCutMethodValid valid, CutMethod method, std::uint64_t id, char key, double lo,
                      double up, int nz, int* idx, double* val);
    // Makes every cut of the pool valid / no longer valid for the worker; the pool is only read.
    void CutsValidate(TreeWorkerCutMethodValid valid, CutPool& pool);
    void CutsInValidate(TreeWorkerCutMethodValid valid, std::uint64_t id);
    void CutsInValidate(TreeWorkerCutMethodValid valid, CutPool& pool);
    // Puts a valid cut into the node LP / takes an active one out.
    void CutsActivate(std::uint64_t id, bool record);
    void CutsInActivate(std::uint64_t id, bool record);
    // The cut id wanted in cut row pos; oldId is not used.
    void CutsReOrder(int pos, std::uint64_t oldId, std::uint64_t newId);
    void CutsGetI(TreeWorkerCutMethodValid valid, int i, std::uint64_t& id, char& key, double& lo, double& up,
                  int& nz, int* idx, double* val);
    void CutsUpdateAfterSolve();
    void CutsSetUpCutMatrix(int lpCols);
    CutRet DoGenerateCuts(int pass, int maxRounds);
    CutRet CheckDoGenerateCuts(int pass, int maxRounds);
    CutRet DoFilteringCuts(int pass, int maxRounds, bool stopAdding);
    CutRet CheckDoFilterCuts(int pass, int maxRounds, bool& stopAdding);
    void CutsFinalizeNodeSerial();
    void CutsWriteCachePoolSerial();
    void StoreCutOrderDiffSerial();

    // --- finishing a node on the master thread ---------------------------------------------------------
    void FinalizeNodeSerial(BasisSelectRet result);
    void StoreDualWeightsSerial();
    // Hands the stored weights of the rows and columns to the driver (after a root LP solve).
    void HandRootDualWeights();
    void SetLPSolDiffSerial(const char* startRowKeys, const char* startColKeys);
    void LoadKeySolutionSerial(const char* startRowKeys, const char* startColKeys);
    void SetDualWeightsDiffSerial();

    // --- saved bases and strong branching ---------------------------------------------------------------
    void SaveBasis(bool saveLu, bool keepSavedLu);
    void LoadBasis(bool loadLu);
    void GetBasis(Sol<double>& sol, Lu<double>& lu, TvoVector<double>& weights, bool& primValid,
                  bool& dualValid, bool& luValid);
    void SetBasis(Sol<double>& sol, Lu<double>& lu, TvoVector<double>& weights, bool& primValid,
                  bool& dualValid, bool& luValid);
    void UpdateTracking();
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
    BranchRet DoBranch(TvoVector<int>& vars, TvoVector<double>& fractions, TvoVector<double>& widths,
                       TvoVector<double>& scores, double sumFrac, long long& strongIter, int numNumerical,
                       int numInfeasible, int numCutOff, long long zero, bool a, bool b, int attempts,
                       int level);

    // --- branching statistics updates --------------------------------------------------------------
    // One observation of a combined index k (Slack) or of column j (Var, index m + j).
    void UpdatePseudoCostSlackDown(int k, bool strong, bool ancestors, double gain, double fracChange,
                                   double dist);
    void UpdatePseudoCostSlackUp(int k, bool strong, bool ancestors, double gain, double fracChange,
                                 double dist);
    void UpdatePseudoCostVarDown(int j, bool strong, bool ancestors, double gain, double fracChange,
                                 double dist);
    void UpdatePseudoCostVarUp(int j, bool strong, bool ancestors, double gain, double fracChange,
                               double dist);
    void UpdateBranchLogSlackDown(int k, int n, int a, int b, int c, int d, bool ancestors, bool fromNode);
    void UpdateBranchLogSlackUp(int k, int n, int a, int b, int c, int d, bool ancestors, bool fromNode);
    void UpdateBranchLogVarDown(int j, int n, int a, int b, int c, int d, bool ancestors, bool fromNode);
    void UpdateBranchLogVarUp(int j, int n, int a, int b, int c, int d, bool ancestors, bool fromNode);
    void UpdatePseudoCostAncestors(double gain, double fracChange, int unused, bool fromNode);
    void UpdateBranchLogAncestors(int unused, int n, int a, int b, int c, int d, bool fromNode);
    void UpdateInferenceBranch(int var, bool down, int c1, int c2, int c3, int c4, int unused1, int unused2,
                               int fromNode, bool ancestors);
    void UpdateInferencePath(int var, int c1, int c2, int c3, int c4, bool fromNode);
    void UpdatePseudoCostDivePath(const TvoVector<int>& vars, const TvoVector<double>& values,
                                  const TvoVector<char>& directions, bool apply, double gain,
                                  double fracChange);
    void UpdateBranchLogDivePath(int n, int a, int b, int c, int d, const TvoVector<int>& vars,
                                 const TvoVector<double>& values, const TvoVector<char>& directions,
                                 bool apply);
    void UpdateInferenceDivePath(int c1, int c2, int c3, int c4, int unused1, int unused2,
                                 const TvoVector<int>& vars, const TvoVector<double>& values,
                                 const TvoVector<char>& directions, bool apply);

    // --- the debug solution -----------------------------------------------------------------------------
    Sol<double>* GetDebugSol();
    void SetDebugSol(Sol<double>* sol);
    void SetDebugOnPath(bool onPath);
    // Whether checks against the debug solution apply at the node.
    bool IsDebugSolValid();
    // Whether the debug solution is still strictly better than the incumbent. Only then must the
    // global bounds keep it: once a solution as good is known, reductions against the cutoff may
    // rightly remove it.
    bool DebugSolBeatsIncumbent() const;
    bool DebugSolCheckBoundI(int idx, char key, double lo, double up);
    void DebugSolCheckBound(int idx, char key, double lo, double up);
    // Whether the current local and global bounds contain the debug solution.
    bool DebugSolCheck();
    void DebugSolCheckAll();
    void DebugSolCheckImpl(int j, char side, char impliedKey, int k, double value);
    // Whether the node LP as the simplex sees it (its columns, the columns left out at their fixed
    // values, its shifted rows and cuts) contains the debug solution; logs the first violation and
    // gives the solution's objective in the LP when it passes.
    bool DebugSolCheckNodeLp(double* objective = nullptr);
    // A node LP on the debug solution's path reported it infeasible or cut off: names the item of
    // the LP that excludes the solution, or, when the LP accepts it, that the LP's verdict itself
    // is wrong. cutoff is the one the solve compared with.
    void DebugSolCheckNodeLpVerdict(OptimizeRet lpResult, double cutoff);
    // False when the debug solution lies in the node LP below the LP's claimed optimum.
    bool DebugSolCheckNodeLpOptimum(double lpObjective);
    // A strong branching trial on item (its bound key, lo, up) whose LP holds the debug solution
    // closed it or bounded it above the solution's objective: names it and stops.
    void DebugSolCheckTrialLp(int item, char key, double lo, double up, OptimizeRet lpResult,
                              double lpObjective, double cutoff);
    // The step whose bound changes and verdicts the debug checks name (null when none is set).
    const wchar_t* GetDebugSource() const { return debugSource_; }
    void SetDebugSource(const wchar_t* source) { debugSource_ = source; }

private:
    friend class TreeWorkerTestPeer;
    friend class NodeSequence;
    using IndexStampList = SparseVector<long long, false>;

    // Construction steps: the driver's solutions into the pools, the random permutation.
    void ConstructPools(SolutionPool* intPool, SolutionPool* startPool);
    void ConstructShuffle();
    // Whether row i is relevant to the node LP under the local data.
    bool InLocalRowList(int i) const;
    // Sets lpColsInOrder_ from lpPermVars_ and lpVars_; every writer of either calls it.
    void RefreshLpColsInOrder();
    // Debug builds: the cut record agrees with itself (code 33 when it does not).
    void CheckCutRecord() const;
    // Copies a local row's (isRow) or column's key and bounds to its node-LP slot, if it has one.
    // Inline in treeworker_localbounds.cpp, its only user.
    inline void MirrorToNodeLp(bool isRow, int k, char key, double lo, double up);
    // UpdateActivityAndSol for an index known to be valid; inline in treeworker_localbounds.cpp.
    inline void TrackItem(int idx);
    // TrackItem of the rows first .. last - 1 (the columns, by column index), in order; inline in
    // treeworker_localbounds.cpp.
    inline void TrackRows(int first, int last);
    inline void TrackCols(int first, int last);
    // The shared body of UpdateLocalUpBnd (upper) and UpdateLocalLoBnd.
    bool UpdateLocalSide(int item, double& bound, bool upper, bool alsoGlobal, bool updatePropagation,
                         bool updateLogics);
    // The shared body of UpdateGlobalUpBnd (upper) and UpdateGlobalLoBnd.
    bool UpdateGlobalSide(int item, double& bound, bool upper, bool localFixRecorded);
    // Tells both logic stores that item became fixed at w in the whole tree.
    void AnnouncePermanentFix(int item, double w, bool localFixRecorded);
    // Code 33 unless a debug solution of the worker's row and column counts is loaded.
    void CheckDebugSolSize() const;
    // The "-by : " line of a failed debug check when a step is named.
    void LogDebugSource();
    // Propagation steps: the propagation clock, domain propagation over the node LP, and one
    // tight or violated cover of graph (r is the result so far; returns the new one).
    void StartPropClock();
    void StopPropClock();
    DomainPropRet DoNodeLpDomainPropagation(int& c1, int& c2, int& c3, int& c4, long long work);
    DomainPropRet PropagateCover(CoverGraph& graph, Cover& cover, bool root, int& fixed, DomainPropRet r);

    // --- identity, sizes and links ---
    std::atomic<bool> busy_{false};
    int lastResult_ = 0;
    std::atomic<bool> inDive_{false};
    int numCons_ = 0;
    int numVars_ = 0;
    int maxCuts_ = 0;
    Owned<Tools> tools_;
    Owned<Tools> lpTools_;
    BranchCut* branchCut_ = nullptr;  // borrowed
    int workerIdx_ = 0;
    Tree* tree_ = nullptr;  // borrowed
    Node* node_ = nullptr;  // borrowed
    bool diving_ = false;
    Owned<NodeQueue> nodeQueue_;

    // --- problem data and node state (the problem's index space) ---
    Owned<RowColBounds> startCons_;
    Owned<RowColBounds> startVars_;
    TvoVector<char> startKeysCons_;
    TvoVector<char> startKeysVars_;
    int lpCons_ = 0;
    int lpVars_ = 0;
    Param<int> intParam_;
    Param<double> dbParam_;
    // The pivot tolerance the search was given: a failed small-pivot retry raises the table's
    // value for every later solve, and the last solve again of a failing node LP goes back to it.
    double givenTolPivot_ = 0.0;
    SimHistory simHistory_;
    Owned<RowColData> localCons_;
    Owned<RowColData> localVars_;
    double objConst_ = 0.0;
    Owned<Matrix> matrixByCol_;
    Owned<Matrix> matrixByRow_;
    Owned<RowColData> globalCons_;
    Owned<RowColData> globalVars_;
    long long passCount_ = 0;
    Owned<SparseVector<int, false>> rootPath_;
    Owned<IndexStampList> globalRowList_;
    Owned<IndexStampList> globalColList_;
    Owned<IndexStampList> localRowList_;
    Owned<IndexStampList> localColList_;
    std::array<long long, 8> compressCounts_{};  // per list (global rows, local rows, global
                                                 // columns, local columns): insertions, removals

    // --- node LP (compressed space) ---
    TvoVector<int> lpInvPermCons_;
    TvoVector<int> lpInvPermVars_;
    TvoVector<int> colWork_;
    TvoVector<int> lpPermCons_;
    TvoVector<int> lpPermVars_;
    // Whether node-LP row i is problem row i for every i < lpCons_ (the solution copies then run
    // straight); every writer of lpPermCons_ or lpCons_ sets it.
    bool lpRowsInOrder_ = true;
    // Whether node-LP column k is problem column k for every k < lpVars_ (RefreshLpColsInOrder).
    bool lpColsInOrder_ = true;
    // The basis-head check's marks of the items it has seen, by stamp (ComSetUpBasIdx).
    TvoVector<unsigned> headMarks_;
    unsigned headStamp_ = 0;
    Owned<RowColData> lpConsData_;
    Owned<RowColData> lpVarsData_;
    Owned<Matrix> lpMatrixByCol_;
    Owned<Matrix> lpMatrixByRow_;
    double lpObjConst_ = 0.0;
    TvoVector<double> lpRowShift_;
    Owned<Sol<double>> lpSol_;
    Owned<Sol<long double>> lpSolQuad_;
    Owned<Lu<double>> lu_;
    Owned<Lu<long double>> luQuad_;
    // The node solves' scaling copies and bound-tightened tables, kept from node to node.
    Owned<NodeSolveStores> nodeSolveStores_;
    TvoVector<double> dualWeights_;
    TvoVector<double> loadWeights_;  // the weights handed to the factor at a node start
    // The node-LP columns' branch weights while a solve blends them.
    TvoVector<double> keptBranchWeights_;
    // Work: the item lists of a finishing node (changed bounds, changed status keys, basic items);
    // keeps its storage across nodes.
    TvoVector<int> changedItems_;
    // Work: a cover's members, directions and free members while it is propagated (the
    // propagation may delete the cover); keeps its storage across calls.
    TvoVector<int> coverMembers_;
    TvoVector<bool> coverDirections_;
    TvoVector<int> coverFree_;
    int numLpCuts_ = 0;

    // --- propagation, logic and branching ---
    Owned<DomainPropagation> domainPropagation_;
    Owned<Logics> globalLogics_;
    Owned<Logics> localLogics_;
    Owned<Logics> newLogics_;
    Owned<Branch> branch_;
    // Strong branching's bound lists, kept across candidates while the dimensions stay.
    Owned<StrongBoundLists> strongLists_;
    // What the dives put back (bound snapshots, basis copy), kept across dives; made by the dive
    // engine on first use.
    Owned<DiveStore> diveStore_;
    // What the sub-MIP filters' propagation copies into, kept across calls (made on first use).
    Owned<FilterPropStore> filterPropStore_;
    Owned<TvoVector<BranchVar>> branchVars_;
    Owned<PseudoCost> pseudoCostDiff_;
    Owned<Inference> inferenceDiff_;
    Owned<BranchLog> branchLogDiff_;
    Owned<PseudoCost> pseudoCost_;
    Owned<Inference> inference_;
    Owned<BranchLog> branchLog_;
    Owned<TvoVector<TvoBoundSet>> globalBndCache_;
    long long bndRecordsStamp_ = 0;  // the driver record state this worker holds; 0 for none
    TvoVector<double> rowMaxBnd_;
    TvoVector<double> rowMinBnd_;
    TvoVector<double> varMaxBnd_;
    TvoVector<double> varMinBnd_;

    // --- solutions and pools ---
    Owned<Sol<double>> rootLpSol_;
    Owned<Sol<double>> nodeLpSol_;
    Owned<SolutionPool> ownPool_;
    Owned<SolutionPool> nodeSolPool_;
    Owned<SolutionPool> infeasPool_;
    // The row values of a solution offered to the pool, kept across offers.
    TvoVector<double> offerRows_;
    // The state after the last offer round in which the pool refused every offer outright: while
    // both pools, the costs and the objective constant are unchanged, a new round refuses the same
    // offers the same way.
    struct RefusedOfferRound {
        bool valid = false;
        bool offered = false;
        const SolutionPool* source = nullptr;
        unsigned long long sourceGeneration = 0;
        unsigned long long ownGeneration = 0;
        unsigned long long consObjGeneration = 0;
        unsigned long long varsObjGeneration = 0;
        double objConst = 0.0;
    };
    RefusedOfferRound refusedOffers_;
    // What DoBoundIntervals puts back (the local data it found) and the column changes it reads,
    // kept across calls.
    Owned<RowColBounds> intervalCons_;
    Owned<RowColBounds> intervalVars_;
    // The node-LP rows and columns a node-LP propagation works on, kept across calls.
    Owned<RowColData> nodeLpPropCons_;
    Owned<RowColData> nodeLpPropVars_;
    // The propagator over them, reset for each call; dropped after a failed call.
    Owned<DomainPropagation> nodeLpProp_;
    TvoVector<int> intervalIdx_;
    TvoVector<char> intervalKeys_;
    TvoVector<double> intervalLos_;
    TvoVector<double> intervalUps_;
    Owned<Sol<double>> roundSol_;
    // The problem-space copy that ConvertSolToGlobal builds, kept across calls.
    Owned<Sol<double>> convertSol_;
    Info<long long> intInfo_;
    Info<double> dbInfo_;

    // --- flags of the node-LP state ---
    bool localInfeasible_ = true;
    bool primValid_ = false;
    bool dualValid_ = false;
    bool luValid_ = false;
    KeptGapParts keptGap_;
    // The kept parts for one reader, dropped here: whatever runs next may write the point or the tables.
    KeptGapParts TakeKeptGap() {
        const KeptGapParts kept = keptGap_;
        keptGap_.valid = false;
        return kept;
    }
    // Set for the node-LP solves of a node whose integral optimum could not close it (see
    // NodeSequence::CloseLp): on tighter tolerances where the solution check refused the point,
    // on the scaled LP where the LP's proven bound fell short of the point's objective.
    bool tightSolve_ = false;
    bool scaledSolve_ = false;

    // --- saved basis and the bound-change collector of a node-LP solve ---
    // Written only by Lu::Copy (SaveBasis, SetBasis) and never solved with, so LoadBasis may
    // take it back with Lu::RestoreCopy.
    Owned<Lu<double>> savedLu_;
    Owned<Sol<double>> savedSol_;
    TvoVector<double> savedDualWeights_;
    bool savedPrimValid_ = false;
    bool savedDualValid_ = false;
    bool savedLuValid_ = false;
    int lpBndChangeCount_ = 0;
    SparseVector<char, false>* lpBndChangeKeys_ = nullptr;  // the caller's, around a solve
    SparseVector<double, false>* lpBndChangeLo_ = nullptr;
    SparseVector<double, false>* lpBndChangeUp_ = nullptr;
    TvoVector<Node*> downPath_;
    TvoVector<Node*> upPath_;

    // --- cut bookkeeping ---
    Owned<RowColData> cutRowsData_;
    Owned<Sol<double>> cutSol_;
    Owned<Sol<double>> cutSol2_;
    bool cutMatrixDirty_ = false;
    TvoVector<std::uint64_t> cutOrder_;
    TvoVector<std::uint64_t> lpCutIds_;
    TvoVector<CutRowStat> cutRowStats_;
    TvoMap<std::uint64_t, int> cutRowOf_;
    TvoMap<std::uint64_t, int> validCuts_;
    TvoMap<std::uint64_t, int> invalidCuts_;
    TvoMap<std::uint64_t, int> activeCuts_;
    TvoMap<std::uint64_t, int> inactiveCuts_;
    int numActiveLocalCuts_ = 0;
    TvoMap<std::uint64_t, TreeWorkerCutMethodValid> newCuts_;
    TvoMap<std::uint64_t, int> activatedHere_;
    TvoMap<std::uint64_t, int> inactivatedHere_;
    Owned<SparseVector<std::uint64_t, false>> freeCutRows_;
    TvoVector<std::uint64_t> cutsToAdd_;
    TvoVector<std::uint64_t> newGlobalCuts_;
    TvoVector<std::uint64_t> newGlobalUserCuts_;
    Owned<Matrix> cutMatrix_;
    Owned<CutPool> globalCutPool_;
    Owned<CutPool> localCutPool_;
    Owned<CutQueue> cutQueue_;

    // --- random permutation of the items ---
    TvoVector<int> shufflePerm_;
    TvoVector<int> shuffleInvPerm_;

    // --- statistics ---
    std::array<long long, kNumStatInt> statInt_{};
    std::array<long long, kNumStatInt> statIntBase_{};
    std::array<double, kNumStatDb> statDb_{};
    std::array<double, kNumTimers> timeSlots_{};
    double mipTimeOffset_ = 0.0;
    // The driver's time totals (with earlier runs) and its branch-and-cut time offset, as last
    // copied from the driver.
    std::array<double, kNumTimers> driverTimeSlots_{};
    double branchCutTimeOffset_ = 0.0;
    bool doTiming_ = false;
    std::int64_t propClock_ = 0;  // steady-clock reading (ns) when propagation last started
    double propTime_ = 0.0;       // seconds spent in domain and implication propagation

    // --- scratch and hand-over vectors ---
    TvoVector<int> fracVars_;
    TvoVector<int> fracBasisPos_;
    TvoVector<double> fracValues_;
    TvoVector<double> fracWidths_;
    TvoVector<double> fracScores_;
    TvoVector<int> scoreVars_;
    TvoVector<long long> scoreCounts_;
    TvoVector<double> scoreValues_;

    // --- host and driver links ---
    OptimizeCallback optimizeCallback_ = nullptr;  // borrowed
    void* optimizeCallbackUserData_ = nullptr;     // borrowed
    NotificationQueue* finishQueue_ = nullptr;     // borrowed
    Owned<NotificationQueue> ownQueue_;

    // Test hook, set only through the test peer; empty in every search.
    StrongTrialTestHook strongTrialTestHook_;

    // --- debug solution ---
    bool debugOnPath_ = false;
    Sol<double>* debugSol_ = nullptr;  // the driver's
    double debugSolObj_ = 0.0;
    const wchar_t* debugSource_ = nullptr;

    // --- per cut family and per heuristic tables (rows by CutMethod / HeuristicMethod) ---
    std::array<long long, kNumCutMethods * kCutPrmInt> cutPrmInt_{};
    std::array<double, kNumCutMethods * kCutPrmDb> cutPrmDb_{};
    std::array<long long, kNumCutMethods * kCutStatInt> cutStatInt_{};
    std::array<double, kNumCutMethods * kCutStatDb> cutStatDb_{};
    std::array<long long, kNumHeuristicMethods * kHeuristicStatItems> heurStatInt_{};
    std::array<double, kNumHeuristicMethods * kHeuristicStatItems> heurStatDb_{};
    std::array<long long, kNumHeuristicMethods * kNumDiveSelect * kHeuristicStatItems> diveStatInt_{};
    std::array<double, kNumHeuristicMethods * kNumDiveSelect * kHeuristicStatItems> diveStatDb_{};

    // --- released first, in this order: generators, heuristic objects, bound optimizer, timers ---
    std::unique_ptr<std::int64_t[]> timers_;  // steady-clock readings in nanoseconds
    Owned<BndOpt> bndOpt_;
    WorkObjectSlots<kNumHeuristicMethods> heuristicData_;
    WorkObjectSlots<kNumCutMethods> cutGenerators_;
};

// The worker's time-limit test for a loop of many cheap steps: reads the clock on every stride-th
// call only.
class TimeLimitWatch {
public:
    TimeLimitWatch(TreeWorker& worker, int stride) : worker_(worker), stride_(stride) {}
    bool Reached() {
        if (++calls_ < stride_) return false;
        calls_ = 0;
        return worker_.TimeLimitReached();
    }

private:
    TreeWorker& worker_;
    int stride_;
    int calls_ = 0;
};

}  // namespace tvo

#endif  // TVO_TREE_TREEWORKER_H
