// The presolve object: carries one presolve of one problem from the first reduction to the end of
// postsolve. It copies nothing: it holds the creator's problem pieces by address, and presolve
// changes them in place; postsolve grows them back. Besides, it owns the tolerances every
// reduction uses, the action stack with one record pool per action class, the pass bookkeeping,
// the statistics, the copies postsolve checks against, the MIP objects and the verdict.
//
// The working state is open to the reductions and the two work wrappers, which read and write it
// directly; the creators read the presolved problem through the accessors.
//
#ifndef TVO_PRESOLVE_INTERNPRESOLVE_H
#define TVO_PRESOLVE_INTERNPRESOLVE_H

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "memmanager/memstl.h"
#include "model/callbackhandle.h"
#include "presolve/activitysums.h"
#include "presolve/presolveaction.h"
#include "presolve/presolveactionpools.h"
#include "presolve/presolvestats.h"
#include "smartptr/smartptr.h"
#include "solution/solutionpool.h"
#include "tarvo.h"

namespace tvo {

class Tools;
class RowColData;
class Matrix;
class SimHistory;
class PresolveWorkWrapper;
template <class T>
class Param;
template <class T>
class Info;
template <class T>
class Lu;
template <class T>
class Sol;
// MIP objects; a presolve without them (every LP presolve) holds null.
class Logics;
class PseudoCost;
class Inference;
class BranchLog;

// An owned object of a class that this file only declares: the deleter is made where the class
// is complete, when the object is installed.
template <class T>
class OwnedByPresolve {
public:
    OwnedByPresolve() = default;
    OwnedByPresolve(const OwnedByPresolve&) = delete;
    OwnedByPresolve& operator=(const OwnedByPresolve&) = delete;
    ~OwnedByPresolve() { Reset(); }

    // Takes p over; a held object is not deleted (the creator hands each object over once).
    template <class U>
    void Install(U* p) {
        static_assert(std::is_same<U, T>::value, "install the declared class");
        ptr_ = p;
        deleter_ = [](T* q) { delete static_cast<U*>(q); };
    }
    void Reset() {
        T* p = ptr_;
        ptr_ = nullptr;
        if (p != nullptr && deleter_ != nullptr) deleter_(p);
    }
    T* Get() const { return ptr_; }

private:
    T* ptr_ = nullptr;
    void (*deleter_)(T*) = nullptr;
};

class InternPresolve;

// What the compression asks of the MIP objects, written against the logic store's class, which
// this file only declares (presolvemipremap.h).
enum class MipRemapStep { CheckDebugSol, Compress, Expand };
template <class L>
void RemapMipObjects(InternPresolve& presolve, MipRemapStep step, const int* map, int numCons, int numVars);
template <class L>
void LogicsPermanentFix(InternPresolve& presolve, int literal, bool binary, double value);
template <class L>
void LogicsDelVar(InternPresolve& presolve, int literal, bool binary);

class InternPresolve {
public:
    template <class T>
    using Vec = std::vector<T, MemStl<T>>;

    // Over the caller's problem; the pool and the debug solution may be null (an LP presolve has
    // neither). Only the per-row and per-column stamps are allocated here (code 2 when that fails).
    InternPresolve(Tools& tools, int numCons, int numVars, Param<int>& intParams, Param<double>& dbParams,
                   double objConst, RowColData& consData, RowColData& varsData, Matrix& matrixCols,
                   Matrix& matrixRows, SimHistory& simHistory, Lu<double>& lu, Lu<long double>& luQuad,
                   Sol<double>& sol, Sol<long double>& solQuad, SolutionPool* solPool,
                   Info<long long>& intInfo, Info<double>& dbInfo, Sol<double>* debugSol,
                   OptimizeCallback callback, CallbackHandle* callbackHandle, void* callbackUserData);
    // Gives every record still on the stack back to its pool and deletes the MIP objects.
    ~InternPresolve();
    InternPresolve(const InternPresolve&) = delete;
    InternPresolve& operator=(const InternPresolve&) = delete;

    // Presolves the problem in place as far as the presolve level allows and publishes the result
    // through the accessors (presolvedriver.cpp). Afterwards either IsUndecided holds and the
    // presolved problem is to be solved, or the verdict is final and the working solution carries
    // it. A stop by the user raises 32, a used-up time limit (SetTimeLimitTest) 30, each with the
    // views set to the current problem.
    void PreSolveLP();
    // PreSolveLP in MIP mode, with the debug solution carried along (presolvemip.cpp); the pool
    // is neither resized nor touched beyond what the reductions map.
    void PreSolveMIP();
    // PostSolveLP, then the logic store's fixings rebuilt from the restored bounds.
    void PostSolveMIP();
    // Undoes every record last in first out and rebuilds the host's solution, basis head and bounds
    // (postsolvelp.cpp).
    void PostSolveLP();

    // No final verdict (LP: status 4 or 5; MIP: 7 or 8) and not stopped.
    // Inline: the reductions test it in their loops over every row and column.
    bool IsUndecided() const {
        if (stopped_) return false;
        if (isMip_) return status_ != TvoSolStatIntInf && status_ != TvoSolStatIntUnBndInf;
        return status_ != TvoSolStatPrimInf && status_ != TvoSolStatDualInf;
    }
    bool NeedsCleanup() const { return needsCleanup_; }

    // The presolved problem.
    Tools* GetTools() const { return tools_; }
    int GetNumCons() const { return numConsPre_; }
    int GetNumVars() const { return numVarsPre_; }
    Param<int>* GetIntParams() const { return intParams_; }
    Param<double>* GetDbParams() const { return dbParams_; }
    RowColData* GetConsData() const { return consPre_; }
    RowColData* GetVarsData() const { return varsPre_; }
    double GetObjConst() const { return objConstPre_; }
    Matrix* GetMatrix() const { return matrixPre_; }
    Matrix* GetMatrixTranspose() const { return matrixTPre_; }
    SimHistory* GetSimHistory() const { return simHistory_; }
    Lu<double>* GetLu() const { return lu_; }
    Lu<long double>* GetLuQuad() const { return luQuad_; }
    Sol<long double>* GetSolQuad() const { return solQuadPre_; }
    Info<long long>* GetIntInfo() const { return intInfo_; }
    Info<double>* GetDbInfo() const { return dbInfo_; }
    Sol<double>* GetDebugSol() const { return debugSol_; }
    double GetObjScale() const { return objScale_; }
    // The presolved solution; 33 before it was published.
    Sol<double>* GetLpSol() const;
    // The solution pool; 33 for a presolve without one.
    SolutionPool& GetSolPool() const;

    // The clock of the creator's solve, asked at every stop check: true once its time limit is
    // used up. None is held by default (a presolve on its own runs to its end).
    void SetTimeLimitTest(std::function<bool()> test) { timeLimitTest_ = std::move(test); }

    Logics* GetLogics() const { return logics_.Get(); }
    // Appends another logic store to the presolve's (no index maps) and fixes the presolved
    // problem's fixed binaries in it again; code 33 without a store of its own.
    void MergeLogics(Logics& other);
    PseudoCost* GetPseudoCost() const { return pseudoCost_.Get(); }
    Inference* GetInference() const { return inference_.Get(); }
    BranchLog* GetBranchLog() const { return branchLog_.Get(); }
    // The object passes into this presolve's ownership; nothing held is deleted.
    template <class U>
    void SetLogics(U* p) {
        logics_.Install(p);
        remapMip_ = &RemapMipObjects<U>;
        logicsPermanentFix_ = &LogicsPermanentFix<U>;
        logicsDelVar_ = &LogicsDelVar<U>;
    }
    // Installs new MIP objects in place of the held ones, which are deleted.
    template <class U>
    void ReplaceLogics(U* p) {
        logics_.Reset();
        SetLogics(p);
    }
    template <class U>
    void ReplacePseudoCost(U* p) {
        pseudoCost_.Reset();
        pseudoCost_.Install(p);
    }
    template <class U>
    void ReplaceInference(U* p) {
        inference_.Reset();
        inference_.Install(p);
    }
    template <class U>
    void ReplaceBranchLog(U* p) {
        branchLog_.Reset();
        branchLog_.Install(p);
    }
    // Renumbers the MIP objects through a map over rows then columns (null while no logic store is
    // held); set with the logic store, so it knows the store's class.
    void (*remapMip_)(InternPresolve&, MipRemapStep, const int*, int, int) = nullptr;
    // Tells a held logic store that a literal (a row's index, or the row count plus a column's
    // index) is fixed for good at a value; nothing without a store.
    void PermanentFixInLogics(int literal, bool binary, double value) {
        if (logicsPermanentFix_ != nullptr && logics_.Get() != nullptr)
            logicsPermanentFix_(*this, literal, binary, value);
    }
    // Drops a removed row from a held logic store; nothing without a store.
    void DelFromLogics(int row);
    void (*logicsPermanentFix_)(InternPresolve&, int, bool, double) = nullptr;
    void (*logicsDelVar_)(InternPresolve&, int, bool) = nullptr;
    template <class U>
    void SetPseudoCost(U* p) {
        pseudoCost_.Install(p);
    }
    template <class U>
    void SetInference(U* p) {
        inference_.Install(p);
    }
    template <class U>
    void SetBranchLog(U* p) {
        branchLog_.Install(p);
    }

    // A MIP cut-off from the best feasible pool solution, after repairing the pool's status keys and
    // objectives; nothing without a pool (internpresolve_pool.cpp).
    void BestPoolObjective();

    // A record of class A from its pool, not yet on the stack.
    template <class A>
    A* TakeAction() {
        return pools_.Take<A>();
    }
    // Puts a record on the stack; one that finds no room there goes back to its pool.
    void PushAction(PresolveAction* action) {
        try {
            stack_.push_back(action);
        } catch (...) {
            FreeStackItem(action);
            throw;
        }
        if (debugCopy_) CheckDebugCopy(action->type);
    }
    // Gives a record back to the pool of its type code; 33 outside 1..36.
    void FreeStackItem(PresolveAction* action) { pools_.Give(action); }
    bool ActionsHandedOut() const { return pools_.InUse(); }

    // Copies of the objective entries and bounds that postsolve checks and restores the problem from.
    void SaveOrigData();
    // From here on the debug solution is an owned copy, mapped along with the other solutions;
    // postsolve drops it and the creator's own solution is the debug solution again.
    void MapDebugSolCopy();
    // The working solution, every pool solution in pool order, then the mapped debug copy.
    template <class F>
    void ForEachSol(F f) {
        f(*sol_);
        if (solPool_ != nullptr)
            for (int i = 0; i < solPool_->GetSize(); ++i) f(solPool_->GetSolution(i));
        if (debugCopy_) f(*debugCopy_);
    }

    // Puts back the bounds presolve removed as infinite or merged into an equality.
    void RestoreBounds();

    // ---- Debug solution checks (presolvedebugsol.cpp): with a debug copy, the first reduction
    // that leaves it outside a column's bounds or a row's sides, or fixes a column away from it,
    // names itself on the debug stream; an infeasible verdict is reported too. ----
    // A reduction starts (ends) its work, before (or after) its record is pushed.
    void EnterAction() { ++runningActions_; }
    void LeaveAction() { --runningActions_; }
    // Checks the debug copy against the working problem after a record of the type was pushed or
    // its reduction finished, and remembers the record after which it stays cut off. A record of
    // a running reduction is checked with its owner: until the owner has finished, the problem
    // may be half changed (and so may it be between an owner and a record it pushes after it).
    void CheckDebugCopy(int type);
    // Between two reductions of the round loop, where the problem is whole: a debug copy still
    // cut off is reported with the record it has stayed cut off since.
    void ConfirmDebugCopy();
    // A column is fixed at the value: the fixing overwrites the copy's value, so a fixing away
    // from it, or one whose cost moves the copy's objective beyond the tolerance, is noted here,
    // for the reduction that made it.
    void NoteDebugFixing(int col, double value);
    // Reports a verdict of infeasibility, which a debug solution contradicts.
    void CheckDebugVerdict();

    // ---- The driver (presolvedriver.cpp, presolveloop.cpp, presolveprimalphase.cpp) ----
    // Drops bounds beyond 1e20 (a lower one below -1e20, an upper one above 1e20) and turns ranges
    // narrower than the primal tolerance into equalities, saving what RestoreBounds puts back.
    void RemoveHugeBounds();
    // One presolve run: the start pass, the round loop, empty items, verdict or compression.
    void PreSolveLPInternal();
    // The start pass: counts, bound conflicts, integer repair, free rows, fixed columns, cheap pass.
    void PreSolveLPInit(PresolveWorkWrapper& work);
    // Asks the user callback, the interrupt counter and the time limit test whether to stop; sets
    // stopped_ (and stoppedByClock_ for the time limit) if so.
    void PollStop();
    // The first ranged row, else the first ranged column, whose bounds cross beyond the primal
    // tolerance: one line, the infeasibility certificate and the final verdict.
    void PresolveDoInfeasibleBounds();
    // Removes the columns fixed by their key or by a range narrower than tolBound_.
    void PresolveDoFixedVars(PresolveWorkWrapper& work);
    // Takes a column out of its rows when a bound tightening has just fixed it (oldKey is its key
    // before): the counts never hold a fixed column. The tightening has moved its activity terms.
    void RemoveColumnFixedByTightening(int col, char oldKey, PresolveStats& stats, PresolveWorkWrapper& work);
    // One round of the primal reductions; tightened and strengthened receive their counts.
    void PrimalPhase(PresolveWorkWrapper& work, PresolveStats& stats, bool withBounds, bool impliedBounds,
                     bool refreshSums, int& tightened, int& strengthened, bool noCoeff);
    // The line that reports a final status (nothing for another status).
    void WriteVerdictLine();
    // Publishes the working problem, with `nonzeros` entries, as the presolved one through the views.
    void PublishViews(long long nonzeros);
    // Sizes the record pools for the working problem; with fixingsOnly the two a MIP without
    // presolve uses.
    void SizeActionPools(bool fixingsOnly);
    // Fills the logic store from the current rows (a MIP with a store, while undecided).
    void ExtractLogics();

    // How often each step of the round loop ran in the last run, and the rounds begun.
    struct LoopTally {
        int rounds = 0;
        int knapsack = 0;
        int normalization = 0;
        int convert2Bin = 0;
        int convert2Int = 0;
        int primalPhase = 0;
        int dualPhase = 0;
        int colDuplicates = 0;
        int rowDuplicates = 0;
        int rowSparsify = 0;
        int elimination = 0;
        int logicExtraction = 0;         // counted slots of the loop, whether or not a store was filled
        int logicExtractionRuns = 0;     // extractions into a store, the ones around the loop included
        int zeroObjSingletonPasses = 0;  // cheap passes that treat costless column singletons
        int firstZeroObjRound = 0;       // the round of the first such pass, 0 if none
    };
    LoopTally loopTally_;

    // ---- Row activity bounds (presolvesums.cpp) ----
    // Recomputes per row the finite parts and infinite-term counts of the minimum and maximum
    // activity over the bounds of `vars` (fixed columns count nothing). With checkChanges, rows
    // whose values moved are stamped with their columns.
    void CalcPrimalImpliedSums(long double* minFin, long double* maxFin, int* minInf, int* maxInf,
                               PresolveWorkWrapper& work, const RowColData& vars, bool readByApi,
                               bool checkChanges);
    // Copies the wrapper's activity bounds into the four row arrays and derives per column the
    // tightest bound each single row side implies, with the side as source (row i for its lower
    // side, numCons + i for its upper side, noSource where none). A negative count raises 33.
    // With the four column arrays null only the row arrays are filled (and the counts checked).
    void CalcPrimalImpliedVars(long double* minFin, long double* maxFin, int* minInf, int* maxInf,
                               long double* impliedLo, long double* impliedUp, int* impliedLoSource,
                               int* impliedUpSource, int noSource, PresolveWorkWrapper& work);
    // Moves one column's terms in the activity sums from its old key and bounds to the new ones,
    // stamping the column and its non-free rows; entries from idx/val (count of them) or, with both
    // null, from the column-wise matrix. Nothing at all when key and held bounds are unchanged.
    void UpdatePrimalImpliedSums(int col, char oldKey, char newKey, PresolveWorkWrapper& work, int count,
                                 double oldLo, double oldUp, double newLo, double newUp, const int* idx,
                                 const double* val);

    // ---- Driver steps over candidate lists (presolveempty.cpp) ----
    // Removes the listed rows that are free; stops once the verdict is final.
    void PresolveDoFreeCons(int n, const int* rows, PresolveWorkWrapper& work, bool updateColCounts);
    // Tests and removes the listed empty rows (columns); stops once the verdict is final.
    void PresolveDoEmptyCons(int n, const int* rows, PresolveWorkWrapper& work);
    void PresolveDoEmptyVars(int n, const int* cols, PresolveWorkWrapper& work);

    // ---- Conversion to binary (presolveconvert2bin.cpp) ----
    // Turns every integer or semi-integer column of range one into a shifted binary (nothing once
    // the verdict is final) and returns how many; the scan is counted as kind 51 either way.
    int PresolveDoConvert2Bin(PresolveWorkWrapper& work, PresolveStats& stats, bool updateSums);
    // Counts one application of a record kind (type code) or driver step in the current pass.
    void CountAction(int kind) {
        actionLastRound_[kind] = pass_;
        ++actionCount_[kind];
    }

    // ---- Coefficient strengthening (presolvecoeffstrengthen.cpp) ----
    // Moves coefficients of integer columns towards zero in rows with a side that never binds or
    // with one side only, and cuts binary knapsack rows down to what they can use; one
    // tight-coefficient record holds every change. Returns the number of changed coefficients;
    // counted as kind 33 either way. The flag is not used.
    int PresolveDoCoeffStrengthen(PresolveWorkWrapper& work, PresolveStats& stats, bool flag);
    // The easy knapsack step on one row of binaries with integral coefficients; the changes go to
    // the ends of the caller's lists, removed drops by the entries taken out. Returns the number of
    // changed coefficients; counted as kind 41 on every call. The flag is not used.
    int DoEasyKnapsackTight(int row, Vec<double>& oldVals, Vec<double>& newVals, Vec<int>& rows,
                            Vec<int>& cols, Vec<double>& rowLos, Vec<double>& rowUps, long long& removed,
                            PresolveWorkWrapper& work, PresolveStats& stats, bool flag);

    // ---- Bound conflicts (presolveboundconflict.cpp) ----
    // A singleton row implied crossing bounds of its column: the final verdict and a certificate
    // from the row (coef its entry) and the finite side of the column's derived bounds.
    void PresolveDoInfeasibleBoundsSingletonVar(int row, int col, bool loFinite, bool upFinite, double lo,
                                                double up, double coef);
    // A ranged column whose bounds cross beyond the primal tolerance: a logged line and the
    // certificate of every crossed range; the verdict is the caller's.
    void PresolveDoInfeasibleBoundVarI(int col);

    // ---- Row singletons (presolverowsingleton.cpp) ----
    // Reduces the listed singleton rows and those that become singletons meanwhile; rows (of the
    // row count's dimension) is overwritten with later batches. Stops once the verdict is final.
    void PresolveDoRowSingletons(int count, int* rows, PresolveWorkWrapper& work, bool updateSums);

    // ---- Normalization, conversion to integer, integer bound repair ----
    // Row, column and objective factors towards integral, balanced numbers and a fixed row
    // orientation, then rounded bounds of integral rows; returns the number of factor changes
    // (presolvenormalize.cpp). The scan is counted as kind 62 either way.
    int PresolveDoNormalization(PresolveWorkWrapper& work, PresolveStats& stats, bool unused);
    // Declares integer (or binary) the continuous columns that equality rows force to integral
    // values, scaling rows and columns where needed; returns how many (presolveconvert2int.cpp).
    int PresolveDoConvert2Int(PresolveWorkWrapper& work, PresolveStats& stats);
    // Rounds the bounds of integer columns inwards and clips those of binaries to [0, 1]; a column
    // no admissible value fits gives the final verdict (presolveintbounds.cpp). Kind 54.
    void PresolveDoIntInfeasibleBounds(PresolveWorkWrapper& work, bool updateSums, bool removeFixed);

    // ---- Costless column singletons (presolvezeroobjsingleton.cpp) ----
    // Folds the listed continuous zero-cost column singletons into their rows, then those that
    // become candidates meanwhile; list must hold as many entries as the candidate list's dimension.
    // Stops once the verdict is final.
    void PresolveDoZeroObjSingletons(int count, int* list, PresolveWorkWrapper& work, bool updateSums);

    // ---- Equality doubletons of the easy pass (presolverowdoubletons.cpp) ----
    // Works through the listed equality doubletons holding a column singleton, and those that
    // become candidates meanwhile (rows, of the row count's dimension, is overwritten); every row
    // not reduced leaves the candidate list. Ends once the verdict is final.
    void PresolveDoRowDoubletons(int n, int* rows, PresolveWorkWrapper& work, bool updateSums);

    // ---- Aggregation of equality doubletons and tripletons ----
    // Scores and orders the listed rows, then aggregates equality doubletons in chains through
    // their kept columns (rows, of the doubleton list's dimension, is reordered and overwritten);
    // counter grows by one a reduction.
    // elimMatrix keeps what postsolve restores (presolverowdoubletons_block.cpp).
    void PresolveDoRowDoubletonsBlock(int n, int* rows, int& counter, Matrix& elimMatrix,
                                      PresolveWorkWrapper& work, bool updateSums);
    // Aggregates the listed equality tripletons that hold an implied free column, sweeping while
    // sweeps reduce; rows must hold as many entries as the tripleton list's dimension. The
    // activity sums are not kept: updateSums must be false (presolverowtripletons.cpp).
    void PresolveDoRowTripletonsBlock(int n, int* rows, int& counter, Matrix& elimMatrix,
                                      PresolveWorkWrapper& work, bool updateSums);

    // ---- The cheap pass (presolveeasy.cpp) ----
    // Drains the enabled candidate lists (row singletons, free column singletons, costless column
    // singletons, equality doubletons) until all are empty or the verdict is final; updateSums is
    // handed to the reductions that keep the activity sums. False when no enabled list held
    // anything on entry: nothing was called and nothing changed.
    bool EasyPresolve(PresolveWorkWrapper& work, bool updateSums, bool rowSingletons, bool freeColSingletons,
                      bool zeroObjSingletons, bool eqDoubletons);

    // ---- Forcing, implied free and implied bound rows (presolveforcingrow.cpp, presolveimpliedrow.cpp) ----
    // Over every row against the given activity bounds: the forcing test (row bounds tightened to
    // the activity with isMip), then the implied free test; stops once the verdict is final.
    void ImpliedFreeAndForcingRows(long double* rowMin, long double* rowMax, int* minInf, int* maxInf,
                                   PresolveWorkWrapper& work, PresolveStats& stats, bool isMip,
                                   bool isImpliedFree, bool isForcing);
    // True when it recorded a forcing row or a row-bound tightening; false otherwise, also when it
    // proved the problem infeasible (the verdict is then set).
    bool CheckForcingConstraint(int row, long double* rowMin, long double* rowMax, int* minInf, int* maxInf,
                                bool tightenRows, PresolveWorkWrapper& work, PresolveStats& stats);
    // 0 nothing, 2 the row freed, -1 its lower side dropped, 1 its upper side dropped. The fourth
    // argument has no effect.
    int CheckImpliedFreeConstraint(int row, long double* minAct, long double* maxAct, int* minInf,
                                   int* maxInf, PresolveWorkWrapper& work, PresolveStats& stats, bool unused,
                                   bool useLower, bool useUpper, bool freeTwoSided, bool allowBndRow);

    // ---- Duplicate column singletons (presolvedupsingletons.cpp) ----
    // Stuffs the rows of the listed columns (singletons neither fixed nor free) side by side and
    // records the outcome as bound tightenings and fixings; the bool is not read.
    void PresolveDoDupColumnSingletons(int count, int* list, PresolveWorkWrapper& work, bool unused);

    // ---- Objective tightening (presolveobjtight.cpp) ----
    // Column bounds from the MIP cut-off (nothing while none is set); count receives the number of
    // bound changes. A minimum of the objective beyond the cut-off sets the infeasible verdict.
    void ObjTight(PresolveWorkWrapper& work, PresolveStats& stats, int& count);

    // ---- Dual bounds and dual fixing (presolvedualfixing.cpp) ----
    // A column's dual activity over the given row dual bounds; a bound whose source is the column
    // itself or noSource counts as infinite.
    ActivitySums CalcDualImpliedSumsOfVar(int col, long double* dualLo, long double* dualUp, int* dualLoSrc,
                                          int* dualUpSrc, int noSource, PresolveWorkWrapper& work);
    // The dual bound a continuous singleton column gives its row (found into row): -1 a lower one,
    // 1 an upper one, 0 none. A column without a live entry raises 33.
    int CalcDualImpliedBoundsFromSingleton(int col, int& row, long double* dualLo, long double* dualUp,
                                           int* dualLoSrc, int* dualUpSrc, int noSource,
                                           PresolveWorkWrapper& work);
    // Rebuilds the row dual bounds: row keys, then singleton columns, then up to three sweeps over
    // the columns with more entries; marks in colUsedForDual (noSource) every column used.
    void CalcDualImpliedBoundsOnY(long double* dualLo, long double* dualUp, int* dualLoSrc, int* dualUpSrc,
                                  int* colUsedForDual, int noSource, PresolveWorkWrapper& work,
                                  bool fromSingletons, bool fromColumns);
    // Fixes the columns of two or more (one) entries whose reduced cost has one sign over the dual
    // bounds in the work state; numFixed receives how many. The int and bool have no effect.
    void DualFixingVars(int& numFixed, int* colUsedForDual, int unused, PresolveWorkWrapper& work,
                        PresolveStats& stats, bool unused2);
    void DualFixingSingletonVar(int& numFixed, int* colUsedForDual, int unused, PresolveWorkWrapper& work,
                                PresolveStats& stats);
    // Two rounds of dual bounds and fixing, the second with the bounds propagated through columns.
    // True when it fixed nothing and left the verdict open: it then changed only the dual bounds
    // in the work state and its action counts, and a run on the same problem repeats exactly that.
    bool DualFixing(PresolveWorkWrapper& work, PresolveStats& stats);
    // The action counts of a DualFixing run that fixes nothing and leaves the verdict open.
    void CountDualFixingWithoutFixes();

    // ---- Implied free columns (presolveimpliedfreeelim.cpp, presolveimpliedfreevar.cpp,
    // presolveimpliedbndvar.cpp) ----
    // Whether every finite bound of a column is implied by its rows (none from excludeRow); with
    // requireSign the implied range must also lie on one side of zero. Fx and Fr columns give false.
    bool IsImpliedFreeVar(int col, long double* minAct, long double* maxAct, int* minInf, int* maxInf,
                          int excludeRow, PresolveWorkWrapper& work, PresolveStats& stats, bool readByApi,
                          bool requireSign);
    // Hands the continuous implied free columns of 2 to 6 entries, best fill first, to one block of
    // substitutions; total grows by the number handed over. The bool is not read.
    void PresolveDoImpliedFreeElim(PresolveWorkWrapper& work, int& total, bool unused);

    // Frees the continuous doubleton columns of two equality rows whose bounds are implied, pairs
    // rows with them (rows of fewest candidates first) and hands the pairs to one column-doubleton
    // record (an LP only above 0.1 % of the columns); count grows by the pairs handed over. The
    // first int is not read.
    void ImpliedFreeDoubletonVars(int unused, int& count, long double* rowMin, long double* rowMax,
                                  int* minInf, int* maxInf, PresolveWorkWrapper& work, PresolveStats& stats,
                                  bool updateSums);
    // Drops the implied bounds of continuous columns of minCount..maxCount entries, freeing those
    // left without one (numImpliedFree counts them); noRow is what GetImpliedVarBounds gives for
    // no row. The second count is only zeroed.
    void ImpliedPrimalFree(int& numImpliedFree, int& unused, int minCount, int maxCount, long double* rowMin,
                           long double* rowMax, int* minInf, int* maxInf, int noRow,
                           PresolveWorkWrapper& work, PresolveStats& stats, bool signRule, bool doReduce);
    // ImpliedPrimalFree over the column singletons, counted as driver step 60.
    void ImpliedFreeSingletons(int& numImpliedFree, int& unused, long double* rowMin, long double* rowMax,
                               int* minInf, int* maxInf, PresolveWorkWrapper& work, PresolveStats& stats,
                               bool doReduce);

    // ---- Knapsack reductions (presolveknapsack.cpp) ----
    // Tightens the sides of rows over binaries changed since its last run to what a 0-1 knapsack
    // solve and the logic store's cliques and covers allow, and frees equality rows that can never
    // be violated; crossing bounds give the final verdict. c1 counts lower bounds tightened by a
    // solve, c3 upper bounds tightened by a solve and every bound from the logic bound; c2, c4 and
    // c5 are not touched. Counted as kind 40.
    void KnapsackAdvanced(PresolveWorkWrapper& work, PresolveStats& stats, int& c1, int& c2, int& c3, int& c4,
                          int& c5);

    // ---- Working state, open to the reductions and the work wrappers ----
    double tolPrim_;
    double tolDual_;
    double tolInt_;
    double tolBound_;  // where bounds are compared
    double tolZero_;
    double tolPivot_;  // least pivot magnitude of the implied-free eliminations

    Tools* tools_;
    int numCons_;
    int numVars_;
    int numConsOrig_;
    int numVarsOrig_;
    Param<int>* intParams_;
    Param<double>* dbParams_;
    RowColData* cons_;
    RowColData* vars_;
    double objConst_;
    Matrix* matrix_;   // by columns
    Matrix* matrixT_;  // by rows
    SimHistory* simHistory_;
    Lu<double>* lu_;
    Lu<long double>* luQuad_;
    Sol<double>* sol_;
    Sol<long double>* solQuad_;
    SolutionPool* solPool_;
    Info<long long>* intInfo_;
    Info<double>* dbInfo_;
    Sol<double>* debugSol_;
    Sol<double>* debugSolOrig_;
    OptimizeCallback callback_;
    CallbackHandle* callbackHandle_;
    void* userData_;

    // Views of the presolved problem, published by PreSolveLP.
    int numConsPre_;
    int numVarsPre_;
    RowColData* consPre_;
    RowColData* varsPre_;
    double objConstPre_;
    Matrix* matrixPre_;
    Matrix* matrixTPre_;
    Sol<double>* solPre_;
    Sol<long double>* solQuadPre_;
    SolutionPool* solPoolPre_;

    long long numNonzerosOrig_;
    long long numNonzerosPre_;
    int numBinOrig_;
    int numIntOrig_;
    int numBin_;         // binary columns not fixed
    int numInt_;         // binary, integer and semi-integer columns not fixed
    int numImpliedInt_;  // columns made integer
    long long numTightCoeff_;

    int level_;
    bool keepEntryOrder_ = false;  // set by a creator whose matrices were shuffled on purpose
    bool isMip_;
    bool presolveOn_;
    bool primalPhaseOn_;
    bool dualPhaseOn_;
    bool warmStartFull_;  // keep the start basis a basis
    bool warmStartDual_;  // keep the start duals dual feasible
    TvoSolStatus status_;
    bool stopped_;
    bool stoppedByClock_ = false;
    std::function<bool()> timeLimitTest_;
    bool needsCleanup_;
    double objConstOrig_;
    double objScale_;

    // Pass bookkeeping: the pass of each row's and column's last change and their change counts.
    int pass_;
    long long numNonzeros_;  // active nonzeros of the working problem during a run
    // Running totals of the elimination passes; never reset within one presolve object.
    int impliedFreeDoubletonTotal_;
    int rowDoubletonBlockTotal_;
    int rowTripletonBlockTotal_;
    int impliedFreeElimTotal_;
    SmartPtr<int> consStamp_;
    SmartPtr<int> varsStamp_;
    SmartPtr<long long> consChangeCount_;
    SmartPtr<long long> varsChangeCount_;
    int lastRowChangePass_;
    int lastColChangePass_;
    int actionLastRound_[kPresolveActionStatSlots];  // -1 until the kind acted
    int actionCount_[kPresolveActionStatSlots];

    std::vector<PresolveAction*> stack_;
    PresolveActionPools pools_;
    PresolveStats stats_;

    SmartPtr<double> origConsObj_;
    SmartPtr<double> origVarsObj_;
    SmartPtr<double> origConsLo_;
    SmartPtr<double> origConsUp_;
    SmartPtr<double> origVarsLo_;
    SmartPtr<double> origVarsUp_;

    // Bounds presolve dropped as infinite or turned into an equality: index, key and value. An
    // upper-bound entry stored as the complement of its index marks a range that became fixed.
    Vec<int> savedConsLoIdx_;
    Vec<char> savedConsLoKey_;
    Vec<double> savedConsLoVal_;
    Vec<int> savedConsUpIdx_;
    Vec<char> savedConsUpKey_;
    Vec<double> savedConsUpVal_;
    Vec<int> savedVarsLoIdx_;
    Vec<char> savedVarsLoKey_;
    Vec<double> savedVarsLoVal_;
    Vec<int> savedVarsUpIdx_;
    Vec<char> savedVarsUpKey_;
    Vec<double> savedVarsUpVal_;

private:
    void DualFixingColumns(int& numFixed, int* colUsedForDual, PresolveWorkWrapper& work,
                           PresolveStats& stats, bool singletons);
    void FreeLocals();
    // The working solution becomes the certificate of every crossed range of rows and columns.
    void WriteBoundConflictCertificate();
    // Sets the status key of one row (column) that ends postsolve at Fx in every carried solution
    // from the sign of its dual slack (reduced cost).
    void RepairFixedRangeKey(int item, bool row);

    OwnedByPresolve<Logics> logics_;
    OwnedByPresolve<PseudoCost> pseudoCost_;
    OwnedByPresolve<Inference> inference_;
    OwnedByPresolve<BranchLog> branchLog_;
    std::unique_ptr<Sol<double>> debugCopy_;
    double debugObj_ = 0.0;  // the debug solution's objective in the problem as given
    // The work state of the running presolve (its counts tell the active items), for the checks.
    PresolveWorkWrapper* debugWork_ = nullptr;
    int runningActions_ = 0;
    // Where the debug copy lies outside the working problem, and the records named for it.
    struct DebugCutOff {
        bool found = false;
        bool isRow = false;
        int index = -1;
        double value = 0.0;
        double lo = 0.0;
        double up = 0.0;
        char key = 0;
        std::wstring by;
        bool lasting = false;  // a fixing: the copy no longer shows it, so it cannot heal
    };
    bool FindDebugCutOff(DebugCutOff& cut) const;
    DebugCutOff debugCandidate_;
    DebugCutOff debugFixing_;
    std::size_t debugStackMark_ = 0;  // the stack's size at the last check between reductions
    bool debugCutOffLogged_ = false;
};

}  // namespace tvo

#include "presolve/presolvemipremap.h"

#endif  // TVO_PRESOLVE_INTERNPRESOLVE_H
