// The branch-and-cut driver: one run of the search over the presolved problem. It owns its own
// context, parameter and data copies, the global propagation, the branching statistics and logic
// store of the run, the statistic slots, the bound records and the worker machinery; the tree,
// pools, cut pools, information tables and matrices are its creator's.
//
// This one header declares the whole class; each concern's bodies live in branchcut_*.cpp.
#ifndef TVO_MIP_BRANCHCUT_H
#define TVO_MIP_BRANCHCUT_H

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "memmanager/memstl.h"
#include "mip/miphistory.h"
#include "model/callbackhandle.h"
#include "solution/solutionpool.h"
#include "tools/param.h"
#include "tree/treeworker.h"

namespace tvo {

class NotificationQueue;
class ThreadPool;

class BranchLog;
class CutPool;
class DomainPropagation;
class ExceptionTransfer;
class Inference;
class Log;
class Logics;
class Matrix;
class Node;
class PseudoCost;
class RowColData;
class ThreadWorker;
class Tools;
class Tree;
template <class T>
class Info;
template <class SolReal>
class Sol;

// Integer statistic slots of the driver (and of a Mip). Slots not named here are counters whose
// writers name them by number.
enum BranchCutStatItemInt : int {
    BranchCutStatIntRootSimIter = 2,
    BranchCutStatIntRootSimPumpIter = 6,
    BranchCutStatIntRootInitialNumInf = 7,
    BranchCutStatIntRootFinalNumInf = 8,
    BranchCutStatIntRootNumCuts = 11,
    BranchCutStatIntRootCutFirst = 12,  // 12-24: root cuts by family
    BranchCutStatIntNodeNumCuts = 25,
    BranchCutStatIntNodeCutFirst = 26,  // 26-38: node cuts by family
    BranchCutStatIntNodesAtLastGenerate = 39,
    BranchCutStatIntNodesAtLastFilter = 40,
    BranchCutStatIntSimIter = 41,
    BranchCutStatIntLexIter = 43,
    BranchCutStatIntNodesSolvedLP = 45,
    BranchCutStatIntSimPumpIter = 47,
    BranchCutStatIntNodesCutOff = 48,
    BranchCutStatIntNodesInf = 49,
    BranchCutStatIntNodesOpt = 50,
    BranchCutStatIntNodesNumerical = 51,
    BranchCutStatIntHeurFirst = 54,  // 54-58: heuristic counts
    BranchCutStatIntFoundBranch = 62,
    BranchCutStatIntFoundStrongBranch = 63,
    BranchCutStatIntFoundHeuristic = 64,
    // 65-74 and 76 are read from the tree and the pool, never stored.
    BranchCutStatIntNodes = 65,
    BranchCutStatIntNodesLeaf = 66,
    BranchCutStatIntDownNodes = 67,
    BranchCutStatIntUpNodes = 68,
    BranchCutStatIntDownLeaves = 69,
    BranchCutStatIntUpLeaves = 70,
    BranchCutStatIntNodesSolved = 71,
    BranchCutStatIntMaxNumNodes = 72,
    BranchCutStatIntTreeMaxDepth = 73,
    BranchCutStatIntTreeCurMaxDepth = 74,
    BranchCutStatIntNumSol = 75,
    BranchCutStatIntNumSolInPool = 76,
    BranchCutStatIntFixFirst = 77,      // 77-85: fixings in the search
    BranchCutStatIntRootFixFirst = 86,  // 86-94: the same at the root
    BranchCutStatIntNumStrongBranch = 95,
    BranchCutStatIntSubMipLevel = 96,
    BranchCutStatIntNumWorkers = 97,  // tree workers of the run
    BranchCutStatIntCount = 98
};

// Double statistic slots: internal objective values (divide by the scale for the user's).
enum BranchCutStatItemDb : int {
    BranchCutStatDbBound = 0,
    BranchCutStatDbIncumbent = 1,
    BranchCutStatDbRootInitialBound = 2,
    BranchCutStatDbRootFinalBound = 3,
    BranchCutStatDbRootLpObjCopy = 4,
    BranchCutStatDbRootLpObj = 5,
    BranchCutStatDbRootInitialSumInf = 6,
    BranchCutStatDbRootFinalSumInf = 7,
    BranchCutStatDbGapAbs = 8,
    BranchCutStatDbGapRel = 9,
    BranchCutStatDbCutOffUser = 10,
    BranchCutStatDbCutOff = 11,
    BranchCutStatDbObjScale = 12,
    BranchCutStatDbCount = 13
};

// The absolute or relative (percent) gap between an incumbent and a bound; DBL_MAX while either
// is missing (DBL_MAX).
double SearchGap(BranchCutStatItemDb item, double incumbent, double bound);

// Number of time slots of the driver, a Mip and a tree worker.
constexpr int kBranchCutTimeSlots = 13;

// What the driver knows of one tree worker.
enum BranchCutWorkerState : int {
    BranchCutWorkerNeverStarted = 0,
    BranchCutWorkerIdle = 1,   // its last result collected, or the workers stopped
    BranchCutWorkerBusy = 2,   // handed a node whose result is not collected yet
    BranchCutWorkerNoNode = 3  // its queue offered no node; not handed one again in the run
};

class BranchCut {
public:
    BranchCut(Tools& parent, const Log& log, int numCons, int numVars, Param<int>& intParams, double objConst,
              Param<double>& dbParams, RowColData& consData, RowColData& varsData, Matrix& matrixByCol,
              Matrix& matrixByRow, MipHistory& history, Sol<double>& lpSol, SolutionPool& solPool,
              SolutionPool& hotPool, Tree& tree, CutPool& cutPoolA, CutPool& cutPoolB,
              Info<long long>& intInfo, Info<double>& dbInfo, int subMipLevel, Sol<double>* debugSol,
              OptimizeCallback callback, void* callbackContext, void* userData);
    BranchCut(const BranchCut&) = delete;
    BranchCut& operator=(const BranchCut&) = delete;
    // Stops the workers, clears the tree and releases everything the driver built; never throws.
    ~BranchCut();

    // --- construction state and small accessors (branchcut.cpp) ------------------------------------
    int GetStopCode() const;
    int GetNumCons() const;
    int GetNumVars() const;
    // The problem's rows and columns as the creator handed them over.
    RowColData* GetConsData();
    RowColData* GetVarsData();
    // The driver's own copies, which hold the global bounds of the run.
    RowColData& GetConsCopy();
    RowColData& GetVarsCopy();
    double GetObjConst() const;
    Matrix* GetMatrixByCol();
    Matrix* GetMatrixByRow();
    Param<int>& GetIntParam();
    Param<double>& GetDbParam();
    Logics& GetLogics();
    // Fixes the other store's fixed binaries permanently from the driver's copies, then appends it.
    void AddLogics(Logics& other);
    PseudoCost& GetPseudoCost();
    Inference& GetInference();
    BranchLog& GetBranchLog();
    TvoVector<double>& GetWorkerStartValues();
    bool HasWorkerStartValues() const;
    // Takes v (and raises the flag) only when it has one value per row and column.
    void SetWorkerStartValues(const TvoVector<double>& v);
    // The root node run hands its rows' and columns' dual pricing weights; they become the worker
    // start values that every worker created afterwards starts from.
    void SetRootDualWeights(const TvoVector<double>& weights);
    int GetNumRootCuts() const;
    void SetRestartCount(int count);
    // Nodes processed by the earlier runs of the same solve (before restarts): the node limit
    // counts them with this run's, as the reported count of processed nodes does.
    void SetNodesSolvedBefore(long long nodes);
    bool GetRestartFlag() const;
    // Merges the worker's extreme row and column values into the driver's records.
    void UpdateBndRecords(TreeWorker& worker);
    SolutionPool* GetSolutionPool();

    // --- statistic slots and timings (branchcut_stats.cpp, branchcut_infos.cpp) ----------------------
    // Items are used as indices: 0 to 97 for integer slots, 0 to 12 for double and time slots.
    void StatSetInt(int item, long long value);
    // Adds delta to the current value (the computed one for the tree and pool slots).
    void StatAddInt(int item, long long delta);
    long long StatGetInt(BranchCutStatItemInt item, bool withPrev);
    long long StatGetPrevInt(int item) const;
    void StatSetPrevInt(int item, long long value);
    // The exchange with a worker moves many slots at once: StatGetInt(slots[k], false) into
    // values[items[k]] and StatGetPrevInt(slots[k]) into prevs[items[k]]; and StatAddInt(slots[k],
    // deltas[k]) in the order of k.
    void StatGetInts(int n, const int* slots, const int* items, long long* values, long long* prevs);
    void StatAddInts(int n, const int* slots, const long long* deltas);
    // Slot 1 also becomes the propagation's cutoff, slot 10 its user cutoff.
    void StatSetDb(int item, double value);
    // Slots 8, 9 and 11 are computed on read (11 is stored too).
    double StatGetDb(BranchCutStatItemDb item);
    double StatGetTimeSlot(int item, bool withPrev) const;
    void StatSetTimeSlot(int item, double seconds);
    void StatSetPrevTimeSlot(int item, double seconds);
    void StatAddTimeSlot(int item, double seconds);
    // The MIP time offset when mip is set, else the branch-and-cut time offset.
    void SetTimeOffset(bool mip, double seconds);
    double GetTimeOffset(bool mip) const;
    // Seconds of a MIP time item; code 33 for any other item.
    double StatGetTime(TvoInfoDb item, bool withPrev);
    // The method that found the best pooled solution; code 33 without one.
    SolFound StatGetUpperBoundMethod();
    void SetUpInfoItems(Info<long long>& intInfo, Info<double>& dbInfo);
    // The integer items of the MIP information that are statistic slots, each as StatGetInt reads it.
    void SetUpIntInfoSlots(Info<long long>& intInfo);
    // Settles the pool's and the solutions' statuses at the end of the search, then the items.
    void SetUpSolutionStatus(bool unbounded);

    // --- the master loop (branchcut_loop*.cpp) ------------------------------------------------------
    void BranchAndCut();
    // Global bound and type updates from the driver's propagation (constraint i, variable j;
    // branchcut_global.cpp).
    void SetGlobalSlackType(int i, char type);
    void SetGlobalOrgType(int j, char type);
    void SetGlobalSlackBnd(int i, char key, bool permanentFix, double lo, double up);
    void SetGlobalOrgBnd(int j, char key, bool permanentFix, double lo, double up);

    // --- applying a worker's result (branchcut_result*.cpp) -------------------------------------------
    BasisSelectRet GetReturnCode(TreeWorker& worker);
    void PushDelayed(Node* node);
    void PushNumerical(Node* node);

    // --- worker threads and node hand-over (branchcut_workers*.cpp) -----------------------------------
    void SetupWorkers(int n);
    void StartBasisSelection(TreeWorker& worker);
    bool HasFinishedWorker();
    TreeWorker* GetFinishedWorker(bool ascending);
    TreeWorker* GetFreeWorker(bool anyQueue, bool ascending);
    void WaitForOneWorker();
    void CheckWorkerExceptions();
    void StopWorkers();

    // --- root node processing (branchcut_root*.cpp, branchcut_rcfix.cpp) ----------------------------
    DomainPropRet DoDomainPropagation(int& a, int& b, int& c, int& d);
    // A root reduced-cost fixing of column j (LP value x, reduced cost rc, gap to cutoff) that
    // cuts off the debug solution while it beats the cutoff: names it and stops.
    void DebugSolCheckRcFix(int j, double x, double rc, double gap, double cutoff);
    // A warm re-solve of the root LP during the fixing whose objective bound lies above the debug
    // solution while that beats the cutoff: names it and stops.
    void DebugSolCheckRootResolve(double lpBound, double cutoff);
    double DebugSolObjective() const;
    TvoReturn RootReducedCostFixing(bool& primalInfeasible, bool& dualInfeasible, bool& lpIntegral,
                                    bool propagateFirst);
    bool UpdateGlobalLoBnd(int j, bool updatePropagation, bool updateLogics, double value);
    bool RootResolveLp(int& status);
    void AdjustStatusKeys(Sol<double>& sol);
    // The root worker's bounds, cut pools and state handed to the tree and the other workers; after
    // a stop by the time limit (timeLimitStop) the fixings are not announced to the logic store,
    // which goes unused with the search.
    void RootUpdateAfterSolve(TreeWorker& root, bool timeLimitStop = false);
    RowColData GetRootCutSlacks();
    Matrix GetRootCutMatrix();

private:
    friend class BranchCutTestPeer;
    friend class BranchCutSearchTestPeer;

    // The local state of one search (branchcut_search.h).
    struct SearchState;

    // --- the master loop's steps (branchcut_loop.cpp, branchcut_handout.cpp, branchcut_result.cpp) ---
    void SearchStartUp(SearchState& s);
    void SearchIterations(SearchState& s);
    void SearchCloseDown(SearchState& s);
    // True when the iteration started a worker on a node.
    bool HandOutNode(SearchState& s);
    // Hand-out steps that may end the hand-out: true when they do.
    bool HandOutLimitReached(SearchState& s);
    bool ObjectiveCutReached(SearchState& s);
    bool MasterPropagationEnds(SearchState& s);
    bool ProgressLineAndTimeLimit(SearchState& s);
    void PrepareWorker(TreeWorker& worker);
    bool RestartDue(SearchState& s, const Node& node);
    void TakeNode(SearchState& s, Node& node);
    // Nothing was handed out or collected and no worker runs: ends the search with its best status.
    void EndStalledSearch(SearchState& s);
    // Collects a finished worker; true when the loop is to be left at once.
    bool CollectResult(SearchState& s, TreeWorker& worker);
    bool ApplyResult(SearchState& s, TreeWorker& worker, int result);
    void TakeOverNodeSolutions(SearchState& s, TreeWorker& worker);
    // The integral root LP solution into the pool (and as the incumbent when it is better).
    void AddIntegralRootLp();
    void OfferPoolToWorker(TreeWorker& worker);
    int CountFreeIntVars() const;
    bool InterruptRequested();
    void LogEvent(TvoWhere where, bool quiet);
    // Refreshes the information items and calls the user callback: true when it asks to stop.
    bool CallbackStops(TvoWhere where);

    // The two steps of StopWorkers.
    void InterruptWorkers();
    void JoinAllWorkers();

    // --- context, problem and the run's own copies -------------------------------------------------
    Owned<Tools> tools_;
    int stopCode_ = 0;
    const Log* parentLog_ = nullptr;  // borrowed: its clocks give the MIP and branch-and-cut times
    Node* rootNode_ = nullptr;        // the tree's; released with the tree
    int numCons_ = 0;
    int numVars_ = 0;
    Param<int> intParams_;
    Param<double> dbParams_;
    RowColData* consData_ = nullptr;  // borrowed
    RowColData* varsData_ = nullptr;  // borrowed
    double objConst_ = 0.0;
    Owned<RowColData> consCopy_;
    Owned<RowColData> varsCopy_;
    Matrix* matrixByCol_ = nullptr;  // borrowed
    Matrix* matrixByRow_ = nullptr;  // borrowed
    MipHistory* history_ = nullptr;  // borrowed, never read on a worker thread
    MipCmd mipCmd_;
    Owned<DomainPropagation> domainPropagation_;
    Owned<Sol<double>> lpSol_;
    SolutionPool* solPool_ = nullptr;     // borrowed
    SolutionPool* hotPool_ = nullptr;     // borrowed
    Info<long long>* intInfo_ = nullptr;  // borrowed
    Info<double>* dbInfo_ = nullptr;      // borrowed
    CutPool* cutPoolA_ = nullptr;         // borrowed
    CutPool* cutPoolB_ = nullptr;         // borrowed
    // Root cut id -> true when the cut lives in the first cut pool.
    Owned<TvoMap<std::uint64_t, bool>> rootCuts_;
    Tree* tree_ = nullptr;  // borrowed
    Owned<PseudoCost> pseudoCost_;
    Owned<Inference> inference_;
    Owned<BranchLog> branchLog_;
    Owned<Logics> logics_;
    // Scratch of the root reduced-cost fixing: changed combined indices, nodes to prune.
    TvoVector<int> rcFixChanged_;
    TvoVector<Node*> rcFixPrune_;

    // --- statistics ---
    // StatGetInt's body, inline for the bulk readers of the slots.
    inline long long ReadStatInt(BranchCutStatItemInt item, bool withPrev);
    std::array<long long, BranchCutStatItemInt::BranchCutStatIntCount> statInt_{};
    std::array<long long, BranchCutStatItemInt::BranchCutStatIntCount> statIntPrev_{};
    std::array<double, BranchCutStatItemDb::BranchCutStatDbCount> statDb_{};
    std::array<double, kBranchCutTimeSlots> timeSlots_{};
    std::array<double, kBranchCutTimeSlots> timeSlotsPrev_{};
    double mipTimeOffset_ = 0.0;
    double branchCutTimeOffset_ = 0.0;

    // --- bound records per row and column (maxima start at -DBL_MAX, minima at +DBL_MAX) ---
    TvoVector<double> consMaxBnd_;
    TvoVector<double> consMinBnd_;
    TvoVector<double> varsMaxBnd_;
    TvoVector<double> varsMinBnd_;
    long long bndRecordsStamp_ = 0;  // the state of the four records, as TreeWorker stamps it

    int restartCount_ = 0;
    long long nodesSolvedBefore_ = 0;
    bool restartFlag_ = false;
    bool workerStartValuesSet_ = false;
    TvoVector<double> workerStartValues_;

    OptimizeCallback callback_ = nullptr;
    void* callbackContext_ = nullptr;  // borrowed
    void* userData_ = nullptr;         // borrowed

    // --- worker machinery (lists indexed by the worker index) ---
    int busyCount_ = 0;
    int threadsHandedOut_ = 0;
    TvoVector<int> workerStates_;
    TvoVector<std::shared_ptr<std::atomic<bool>>> resultFlags_;
    TvoVector<Node*> workerNodes_;
    TvoVector<std::shared_ptr<ExceptionTransfer>> exceptions_;
    TvoVector<std::shared_ptr<ThreadWorker>> threadWorkers_;
    std::shared_ptr<std::atomic<bool>> finishedFlag_;
    // Built on first use with two or more workers: a run with one worker starts no thread.
    Owned<ThreadPool> threadPool_;
    Owned<NotificationQueue> finishedQueue_;

    Sol<double>* debugSol_ = nullptr;  // borrowed, may be null
};

}  // namespace tvo

#endif  // TVO_MIP_BRANCHCUT_H
