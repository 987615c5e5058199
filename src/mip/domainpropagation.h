// Domain propagation: the state one thread keeps to tighten the bounds of a problem's variables
// and constraints (local copies of the data, row activities with infinite-term counts, objective
// figures, row dual bounds and column dual sums, partitioned matrices and work lists).
//
// Items: constraint i is item i, variable j is item m + j.
//
// Ownership: the attached constraint and variable data, both matrices, the tight references, the
// LP solution and the logic stores belong to the caller. The two matrices are partitioned in
// place (active entries first within each row and column); owners needing the original entry
// order pass copies. The pooled lists are taken from the memory manager's row and column pools at
// construction and held for the object's life, so owners size the pools first.
//
// After any exception thrown by an operation the owner discards the object: a half-updated state
// is never reused.
#ifndef TVO_MIP_DOMAINPROPAGATION_H
#define TVO_MIP_DOMAINPROPAGATION_H

#include <cstdint>
#include <cstring>
#include <vector>

#include "memmanager/memstl.h"
#include "mip/gcdtree.h"
#include "rowcol/rowcoldata.h"
#include "tools/assertion.h"
#include "tools/exc.h"
#include "vector/sparsevector.h"

namespace tvo {

class Tools;
class Matrix;
class Logics;
class TreeWorker;
class BranchCut;
class CoverGraph;
template <class T>
class Param;
template <class SolReal>
class Sol;

// The rounding error of a row's activity sums relative to the row's magnitude (its largest side
// or the sum of its terms' magnitudes): some thousands of times the double's epsilon, enough for
// sums of many terms and for the fixed activity carried along from earlier changes. A candidate
// is a difference of such sums divided by one coefficient, so a small coefficient in a row of
// large terms magnifies that error past the integrality tolerance (an entry of 3e-3 beside terms
// of 6e7: an error of 4e-9 in the sums is 1.2e-6 in the column), and an integer bound rounded
// from it would pass over a feasible value.
constexpr double kPropSumRelErr = 1e-12;

enum DomainPropRet : int {
    DomainPropRetNone = 0,
    DomainPropRetCutOff = 1,
    DomainPropRetPrimalInfeasible = 2,
    DomainPropRetDualInfeasible = 3,
    DomainPropRetReduced = 5,
};

enum DomainPropStatItemInt : int {
    DomainPropStatCalled = 0,
    DomainPropStatReduced = 1,
    DomainPropStatInfeasible = 2,
    DomainPropStatCutoffs = 3,
    DomainPropStatNewBounds = 4,
    DomainPropStatNewBoundsInteger = 5,
    DomainPropStatTight = 6,
    DomainPropStatTightInteger = 7,
    DomainPropStatFix = 8,
    DomainPropStatFixInteger = 9,
    DomainPropStatFixBin = 10,
    DomainPropStatFreeCons = 11,
    DomainPropStatTightCons = 12,
    DomainPropStatFreeBndOnCons = 13,
    DomainPropStatRowSingTights = 14,
    DomainPropStatGcdTights = 15,
    DomainPropStatEmptyRows = 16,
    DomainPropStatEmptyCols = 17,
    DomainPropStatFixedByDual = 18,
    DomainPropStatTightenByCutoff = 19,
    DomainPropStatImpliedInteger = 20,
};

// Tightens the upper (lower) bound of column j of vars to value when that is a tightening by
// more than roundTol (always when the side is missing): integer columns are rounded inwards with
// roundTol, and a ranged column whose bounds come within fixTol is fixed. With apply false
// nothing is written. Returns whether it is a tightening.
bool TightenVarUpBound(RowColData& vars, int j, bool apply, double value, double roundTol, double fixTol);
bool TightenVarLoBound(RowColData& vars, int j, bool apply, double value, double roundTol, double fixTol);

class DomainPropagation {
public:
    static constexpr int kStatCount = 21;

    DomainPropagation(Tools* tools, int m, int n, const RowColData* consRef, const RowColData* varsRef,
                      double objOffset, Matrix* colMatrix, Matrix* rowMatrix, Param<double>* dbParams);
    DomainPropagation(const DomainPropagation&) = delete;
    DomainPropagation& operator=(const DomainPropagation&) = delete;
    ~DomainPropagation();
    // Puts the object in the state the constructor with these arguments gives, keeping the
    // storage of its tables and lists. False, with nothing changed, when a side was built empty
    // and is not now (its pooled lists have no storage).
    bool Reset(int m, int n, const RowColData* consRef, const RowColData* varsRef, double objOffset,
               Matrix* colMatrix, Matrix* rowMatrix, Param<double>* dbParams);

    // ---- Set-up (domainprop_init.cpp) ----
    // Loads the attached tables into the local copies and rebuilds every derived figure; the
    // recomputation is not charged to the work counter.
    void Init(const RowColData& cons, const RowColData& vars);
    void InitRowMatrix();
    void InitColMatrix();
    void Clear();
    // Queues every non-free row and non-fixed column and recomputes all sums from scratch.
    void RecalcAllSums();
    void ReCalcAllSums() { RecalcAllSums(); }
    // Copy the changed row and column lists aside (before probing) and back.
    void SaveChangeLists();
    void RestoreChangeLists();
    int GetNumInt() const { return numInt_; }
    int GetNumBin() const { return numBin_; }

    // ---- Activities and dual sums (domainprop_sums.cpp) ----
    void CalcPrimalSums();
    void CalcPrimalI(int i);
    void CalcDualSums(bool save);
    void CalcDualI(int j, bool save);
    void ReCalcDualConsI(int i);
    void CalcLocksVarsI(int j, int& upLocks, int& downLocks) const;

    // ---- Row dual bound updates (domainprop_dual.cpp) ----
    // Carry a change of row i's dual lower (upper) bound into the dual sums of its columns; the
    // caller stores the row's new bound and source itself. Inline: most calls change nothing.
    void UpdateDualBoundsLo(int i, double oldValue, double newValue, int oldSource, int newSource) {
        if (oldValue == newValue && oldSource == newSource) return;
        UpdateDualBounds(i, oldValue, newValue, oldSource, newSource, true);
    }
    void UpdateDualBoundsUp(int i, double oldValue, double newValue, int oldSource, int newSource) {
        if (oldValue == newValue && oldSource == newSource) return;
        UpdateDualBounds(i, oldValue, newValue, oldSource, newSource, false);
    }
    // Row i's dual bounds from its key in the attached data; column sums are not touched.
    void ResetRowDualSource(int i);

    // ---- Freeing rows and fixing columns (domainprop_matrix.cpp) ----
    // Take row i (column j) out of the active parts of the matrices or put it back; called with
    // the old key still in the local data.
    void FreeConsInMatrix(int i);
    void UnFreeConsInMatrix(int i);
    void FixVarsInMatrix(int j, double value);
    void UnFixVarsInMatrix(int j, double value);

    // ---- Bound and type updates (domainprop_update.cpp) ----
    // The old values must be those the current sums were built from; they are trusted, as is a
    // finite value on every present side. Items below 0 or at or above m + n raise code 33.
    // Inline: every bound change of the search comes through here.
    void UpdatePrimalBounds(int item, char oldKey, double oldLo, double oldUp, char newKey, double newLo,
                            double newUp, bool record, bool updateDual) {
        if (item < 0 || item >= numCons_ + numVars_) TVO_THROW(TvoRetPosBug);
        if (item < numCons_)
            UpdatePrimalBoundsSlack(item, oldKey, oldLo, oldUp, newKey, newLo, newUp, record, updateDual);
        else
            UpdatePrimalBoundsOrg(item - numCons_, oldKey, oldLo, oldUp, newKey, newLo, newUp, record);
    }
    void UpdatePrimalBoundsSlack(int i, char oldKey, double oldLo, double oldUp, char newKey, double newLo,
                                 double newUp, bool record, bool updateDual);
    void UpdatePrimalBoundsSlackLo(int i, char oldKey, char newKey, double oldBound, double newBound,
                                   bool updateDual);
    void UpdatePrimalBoundsSlackUp(int i, char oldKey, char newKey, double oldBound, double newBound,
                                   bool updateDual);
    void UpdatePrimalBoundsOrg(int j, char oldKey, double oldLo, double oldUp, char newKey, double newLo,
                               double newUp, bool record);
    void UpdatePrimalBoundsOrgLo(int j, char oldKey, char newKey, double oldLo, double newLo);
    void UpdatePrimalBoundsOrgUp(int j, char oldKey, char newKey, double oldUp, double newUp);
    void UpdatePrimalTypes(int item, char oldType, char newType, bool record);
    // The same with the item's current local key, bounds or type as the old values.
    void UpdatePrimalBounds(int item, char newKey, double newLo, double newUp, bool record, bool updateDual);
    void UpdatePrimalTypes(int item, char newType, bool record);
    void UpdatePrimalTypesOrg(int j, char oldType, char newType, bool record);
    // Whether a candidate bound is worth applying; nothing changes. Neither accepts a bound that
    // does not move the current one by more than kBoundGainTol.
    static constexpr double kBoundGainTol = 1e-6;
    bool DoTightVarLoBound(int item, char type, char key, double lo, double up, double newLo) const;
    bool DoTightVarUpBound(int item, char type, char key, double lo, double up, double newUp) const;

    // ---- Hand-over of the recorded changes (domainprop_push.cpp, domainprop_search.cpp) ----
    // Each walks a pooled copy of the recorded lists, constraints first, bounds before type; the
    // propagation object itself is not changed. Into the worker's node bounds: a as updateLp, b
    // (or the root) as keepGlobal, c in the place the worker does not read.
    void UpdateActivity(TreeWorker& w, bool a, bool b, bool c);
    // The same for a propagation built on the worker's compressed node LP: rows and columns map
    // through the worker's node-LP permutations, cut rows are passed over.
    void UpdateActivityFromCom(TreeWorker& w, bool a, bool b, bool c);
    // Into the driver's global bounds and types.
    void UpdateActivity(BranchCut& bc);
    // Into the two tables; the indices whose type, key or used bounds changed are reported once
    // each (consIdx and varsIdx hold m and n entries).
    void UpdateActivity(RowColData& cons, RowColData& vars, int* nCons, int* consIdx, int* nVars,
                        int* varsIdx);

    // ---- Changed items and queries (domainprop_query.cpp, domainprop_search.cpp) ----
    // The recorded items whose type, key or used bounds differ from the attached data, with the
    // attached values (before this propagation); the arrays hold as many entries as the list.
    void GetChangedCons(int& n, int* idx, char* type, char* key, double* lo, double* up);
    void GetChangedVars(int& n, int* idx, char* type, char* key, double* lo, double* up);
    // Put reported values back into the worker's node bounds and types.
    void SetLocalCons(TreeWorker& w, int n, const int* idx, const char* type, const char* key,
                      const double* lo, const double* up);
    void SetLocalVars(TreeWorker& w, int n, const int* idx, const char* type, const char* key,
                      const double* lo, const double* up);
    // Records every non-free constraint and non-fixed variable, in increasing order.
    void DoAll();
    // Queries for internal callers: indices are not checked (debug builds assert).
    bool AllObjVarsInteger() const;
    bool IsRowIntegral(int row) const;
    void GetImpliedBounds(int i, double* up, double* lo, double* step) const;
    bool CanSetUpBound(int i, double x) const;
    bool CanSetLoBound(int i, double x) const;
    double GetTightRowScoreDown(int i, const Sol<double>& sol) const;
    double GetTightRowScoreUp(int i, const Sol<double>& sol) const;

    // ---- Objective lattice and cutoff (domainprop_cutoff.cpp) ----
    // The cutoff a new solution must beat, lowered onto the objective lattice when one is known
    // and capped a little above the largest objective value the bounds allow.
    double GetCutOff();
    bool IsObjCoeffInteger();
    bool CanScaleObjCoeffInteger();
    void RecalcObjGcd();
    // The gcd over the support in its order at the current scale, as RecalcObjGcd without the tree.
    void RecalcObjGcdByLoop();

    // ---- Recorded row and cutoff propagation (domainprop_rowprop.cpp) ----
    // The arrays of the row and column tables. Bound changes write into them in place, so a pass
    // takes them once and hands them to each row.
    struct PropTables {
        const char* rowKeys;
        const double* rowLos;
        const double* rowUps;
        const char* types;
        const char* keys;
        const double* los;
        const double* ups;
    };
    PropTables GetPropTables() const {
        return {cons_.GetKeys(), cons_.GetLos(), cons_.GetUps(), vars_.GetTypes(),
                vars_.GetKeys(), vars_.GetLos(), vars_.GetUps()};
    }
    // Tentative column bounds from row i's activity range, written into the local variable data;
    // each changed column is listed once in touched with its key and bounds from before (items
    // m + j). The row sums, matrices and lists are not touched: the caller settles the recording.
    DomainPropRet DoPrimalBoundReductionDom(int row, const PropTables& tab, IntVector& touched,
                                            SparseVector<char, false>& keys, SparseVector<double, false>& los,
                                            SparseVector<double, false>& ups);
    // The same with the tables taken for this row alone.
    DomainPropRet DoPrimalBoundReductionDom(int row, IntVector& touched, SparseVector<char, false>& keys,
                                            SparseVector<double, false>& los,
                                            SparseVector<double, false>& ups) {
        return DoPrimalBoundReductionDom(row, GetPropTables(), touched, keys, los, ups);
    }
    // The same over the objective cutoff constraint; clears and settles its own recording.
    DomainPropRet DoPrimalBoundReductionDomObj(IntVector& touched, SparseVector<char, false>& keys,
                                               SparseVector<double, false>& los,
                                               SparseVector<double, false>& ups);
    // Commits every recorded item through the bound updates, or writes the saved values back when
    // the outcome is infeasible or a cutoff; settled items are marked and passed over next time.
    DomainPropRet SettleRecordedBounds(DomainPropRet outcome, IntVector& touched,
                                       SparseVector<char, false>& keys, SparseVector<double, false>& los,
                                       SparseVector<double, false>& ups, bool objective);

    // ---- Row reductions (domainprop_rowreduce.cpp) ----
    DomainPropRet DoRowEmpty();
    DomainPropRet DoRowSingletons();
    DomainPropRet DoImpliedIntegers();

    // ---- Primal bound reduction (domainprop_primal.cpp) ----
    // keepSides: rows listed with -1 keep their lower side, +1 their upper side, else both, in the
    // plain slack relaxation.
    DomainPropRet DoPrimalBoundReduction(SparseVector<int, false>& keepSides);
    DomainPropRet DoEasyPrimalBoundReduction(SparseVector<int, false>& keepSides, int maxRounds);

    // ---- Recursive simple rounding (domainprop_rounding.cpp) ----
    // Probes column idx - m with a tentative upper (lower) bound value: false when that proves
    // infeasible; cutOffFound is set when it cuts the node off. Everything is put back before the
    // return except, at depth 0, columns listed in keys (reset to the attached data); keys, los and
    // ups are not written.
    bool SimpleRoundDownRecursive(int idx, double value, int depth, int maxDepth, int maxRows,
                                  long long effort, SparseVector<char, false>& keys,
                                  SparseVector<double, false>& los, SparseVector<double, false>& ups,
                                  bool& cutOffFound);
    bool SimpleRoundUpRecursive(int idx, double value, int depth, int maxDepth, int maxRows, long long effort,
                                SparseVector<char, false>& keys, SparseVector<double, false>& los,
                                SparseVector<double, false>& ups, bool& cutOffFound);
    // Whether the tentative bound of item idx lifts the smallest objective above the cutoff.
    bool IsCutOffByUpBound(int idx, double newUp);
    bool IsCutOffByLoBound(int idx, double newLo);
    // Whether GetCutOff, called again on unchanged inputs, gives the same value without effects.
    bool CutOffRepeats() const;
    // Whether column j's range of width w may be closed onto its upper end (keepUpper) or its lower
    // one: w is within the fixing tolerance, and each of the column's rows but skipRow (one that
    // the kept end cannot make worse, or -1) is either moved by no more than the primal tolerance
    // or cannot reach, over the current bounds, the side that the move goes towards.
    // Inline: the row propagation asks it for every bound it applies, and most are closed exactly.
    bool ClosableRange(int j, double w, bool keepUpper, int skipRow) const {
        if (!(w < tolFix_)) return false;
        // A range closed exactly shifts no row: every entry's shift |a| * 0 is 0 (NaN for an
        // infinite entry), which no tolerance of at least 0 exceeds. Most closings are such
        // (binaries fixed).
        if (w == 0 && !(tolPrim_ < 0)) return true;
        return ClosableRangeRows(j, w, keepUpper, skipRow);
    }

    // ---- Dual bound tightening and reduction (domainprop_dualred.cpp) ----
    // Row dual bounds derived from a column (source m + col); each tightened row is added to rows.
    DomainPropRet CalcDualBoundsFromSingleton(int col, IntVector& rows);
    DomainPropRet ImproveDualBoundFromRCJ(int col, IntVector& rows);
    DomainPropRet TightenDual(IntVector& rows);
    // Empty columns and dual fixing; with tighten the derived row dual bounds live only during
    // the call. A failure of the tightening goes to the propagation status.
    DomainPropRet DoDualBoundReduction(SparseVector<int, false>& keepSides, bool tighten);

    // ---- Implication and cover propagation (domainprop_implication*.cpp, domainprop_cover.cpp) ----
    // Bounds implied by fixed binaries; with a worker they go into its node (and global) bounds.
    DomainPropRet DoImplicationPropagation(int& numChanges, int& numNewBounds, int& numFixed,
                                           int& numFixedInteger, long long workLimit, TreeWorker* worker,
                                           bool allItems);
    DomainPropRet DoCoverPropagation(int& numFixed, long long workLimit);

    // ---- Propagation loops (domainprop_loop.cpp) ----
    DomainPropRet DoDomainPropagation(int& numChanges, int& numNewBounds, int& numFixed,
                                      int& numFixedInteger);
    DomainPropRet DoEasyDomainPropagation(int& numChanges, int& numNewBounds, int& numFixed,
                                          int& numFixedInteger, int maxRounds);
    DomainPropRet DoLpDomainPropagation(int& numChanges, int& numNewBounds, int& numFixed,
                                        int& numFixedInteger, int maxRounds);

    // ---- Probing (domainprop_probing.cpp) ----
    // Propagates item with its upper bound lowered to downUp, then with its lower bound raised to
    // upLo, and puts everything back. cons and vars are the attached tables; the arrays hold m and
    // n entries. A probe ending in 1, 2 or 3 leaves its lists empty.
    void DoProbing(RowColData& cons, RowColData& vars, int& item, double downUp, double upLo,
                   DomainPropRet& downResult, int& downNumCons, int* downConsIdx, char* downConsType,
                   char* downConsKey, double* downConsLo, double* downConsUp, int& downNumVars,
                   int* downVarsIdx, char* downVarsType, char* downVarsKey, double* downVarsLo,
                   double* downVarsUp, int& downCount1, int& downCount2, int& downCount3, int& downCount4,
                   DomainPropRet& upResult, int& upNumCons, int* upConsIdx, char* upConsType, char* upConsKey,
                   double* upConsLo, double* upConsUp, int& upNumVars, int* upVarsIdx, char* upVarsType,
                   char* upVarsKey, double* upVarsLo, double* upVarsUp, int& upCount1, int& upCount2,
                   int& upCount3, int& upCount4, bool easy, int easyRounds, bool keepSlackSettings);
    // The recorded items that differ from the attached data, with their local values.
    void GetChangedConsLocal(int& n, int* idx, char* type, char* key, double* lo, double* up);
    void GetChangedVarsLocal(int& n, int* idx, char* type, char* key, double* lo, double* up);

    // Where implied bounds go when not into the local data (the tree worker's bounds).
    class ImpliedBoundTarget {
    public:
        virtual ~ImpliedBoundTarget() = default;
        // Tightens the global bound; b receives the bound kept. True when it changed.
        virtual bool Global(int item, double& b, bool lower) = 0;
        virtual bool Local(int item, double b, bool lower, bool alsoGlobal, bool noEffect, bool updateProp,
                           bool updateLogics) = 0;
        virtual bool IsRoot() = 0;
    };
    DomainPropRet RunImplicationPropagation(int& numChanges, int& numNewBounds, int& numFixed,
                                            int& numFixedInteger, ImpliedBoundTarget* target, bool allItems);

    // A known solution that every bound the propagation commits, and the bound that proves a call
    // infeasible, is checked against (a developer's aid). The owner sets it only around a call on
    // a problem the solution must stay feasible for; each step names itself (and its row) for the
    // reports. A failed check raises code 33.
    class DebugSolCheck {
    public:
        virtual ~DebugSolCheck() = default;
        // False when the bounds of item cut the solution off; the check has said where.
        virtual bool Bounds(int item, char key, double lo, double up, const wchar_t* step, int row) = 0;
        // The call ends in verdict (infeasible or a cutoff), found by step at row (-1: none).
        virtual void Verdict(DomainPropRet verdict, const wchar_t* step, int row) = 0;
    };
    void SetDebugSolCheck(DebugSolCheck* check) { debugCheck_ = check; }

    // ---- Consistency check (domainprop.cpp) ----
    // Verifies the structure, recomputes every sum (as RecalcAllSums) and compares; with true the
    // local data is first compared with the attached data. Code 33 at the first disagreement.
    void Debug(bool withRef);

    // ---- Undo (domainprop_revert.cpp) ----
    // Puts the attached key and bounds back for every recorded row and column whose local values
    // differ, and the first old type of every column whose type changed; nothing is recorded.
    void RevertActivity(bool updateDual);

    // ---- Settings and accessors ----
    RowColData& GetConsData() { return cons_; }
    RowColData& GetVarsData() { return vars_; }
    template <class T>
    using Vec = std::vector<T, MemStl<T>>;
    Vec<int>& GetRowLengths() { return rowLen_; }
    Vec<int>& GetColLengths() { return colLen_; }
    Vec<int>& GetDualInfCountLo() { return dualActLoInf_; }
    Vec<int>& GetDualInfCountUp() { return dualActUpInf_; }
    void SetTightRefs(const double* rowUp, const double* rowLo, const double* colUp, const double* colLo) {
        rowUpRef_ = rowUp;
        rowLoRef_ = rowLo;
        colUpRef_ = colUp;
        colLoRef_ = colLo;
    }
    void GetTightRefs(const double*& rowUp, const double*& rowLo, const double*& colUp,
                      const double*& colLo) const {
        rowUp = rowUpRef_;
        rowLo = rowLoRef_;
        colUp = colUpRef_;
        colLo = colLoRef_;
    }
    void SetLogics(Logics* logics, bool first) { (first ? logicsFirst_ : logicsSecond_) = logics; }
    void GetLogics(Logics*& logics, bool first) const { logics = first ? logicsFirst_ : logicsSecond_; }
    void SetDoCoverPropagation(bool on) { doCoverProp_ = on; }
    bool GetDoCoverPropagation() const { return doCoverProp_; }
    void SetWorkLimit(long long limit) { workLimit_ = limit; }
    long long GetWorkLimit() const { return workLimit_; }
    void SetCutOff(double v) {
        cutOff_ = v;
        objPropNeeded_ = true;
    }
    void SetCutOffUser(double v) {
        cutOffUser_ = v;
        objPropNeeded_ = true;
    }
    void SetDualFromSingletons(bool on) { dualFromSingletons_ = on; }
    bool GetDualFromSingletons() const { return dualFromSingletons_; }
    void SetDualFromRC(bool on) { dualFromRC_ = on; }
    bool GetDualFromRC() const { return dualFromRC_; }
    void SetTightSlacks(bool on) { tightSlacks_ = on; }
    bool GetTightSlacks() const { return tightSlacks_; }
    void SetTightSlacksTested(bool on) { tightSlacksTested_ = on; }
    bool GetTightSlacksTested() const { return tightSlacksTested_; }
    void SetLpSol(Sol<double>* sol) { lpSol_ = sol; }
    void SetAcceptAnyTight(bool on) { acceptAnyTight_ = on; }
    bool GetAcceptAnyTight() const { return acceptAnyTight_; }
    // Items outside 0..20 raise code 33 and change nothing.
    void StatSetInt(DomainPropStatItemInt item, long long value);
    long long StatGetInt(DomainPropStatItemInt item) const;

    // ---- State (read directly by the propagation steps and their tests) ----
    Tools* tools_;
    // The row and column counts the pooled lists were built for.
    int listRows_;
    int listCols_;
    int numCons_;
    int numVars_;
    int numInt_;
    int numBin_;
    DomainPropRet status_;

    const RowColData* consRef_;
    const RowColData* varsRef_;
    Matrix* colMatrix_;
    Matrix* rowMatrix_;

    RowColData cons_;
    RowColData vars_;
    double objConst_;
    double objConstFixed_;
    Vec<int> rowLen_;
    Vec<int> colLen_;

    // Row summaries.
    Vec<double> minActFin_;
    Vec<double> maxActFin_;
    Vec<int> minActInf_;
    Vec<int> maxActInf_;
    Vec<double> fixedAct_;
    Vec<double> rowNegRange_;
    Vec<double> rowPosRange_;
    Vec<int> nonUnitCnt_;
    Vec<int> intCnt_;
    Vec<int> binCnt_;
    Vec<int> nonIntCoefCnt_;
    Vec<double> rowGcd_;  // 0: none yet; -1: stale, recomputed by its users
    // Per row, steps of the current primal reduction call that found nothing in the row, valid
    // while (entry >> 3) equals quietEpoch_: kQuietSingleton, and in bits 1-2 the recorded row
    // propagation with the work it counted (1: none, 2: the row length, 3: twice it). Every move
    // of a row's bounds, sums, entries or of its columns' bounds or types clears the entry.
    Vec<unsigned> rowQuiet_;
    unsigned quietEpoch_ = 0;

    // Objective summaries.
    double objMinFin_;
    int objMinInf_;
    double objMaxFin_;
    int objMaxInf_;
    IntVector objSupport_;
    int numIntObj_;
    int numIntegralObj_;
    double objGcd_;
    double objScale_;
    long long objScaleCall_;
    // The objective gcd at scale 1 kept for RecalcObjGcd: per column its slot's kind, the tree of
    // the members' rounded values, the columns whose membership or type moved since the tree
    // last followed (flag and list), and the counts of bad and odd members. Reset and the full
    // sums drop the tree; the next use builds it from the support.
    static constexpr char kObjGcdEmpty = 0;  // not a member, or a member the loop passes over
    static constexpr char kObjGcdValue = 1;  // a value in [1, 2^31 - 1]
    static constexpr char kObjGcdBad = 2;    // the loop ends at it with a gcd of 0
    static constexpr char kObjGcdOdd = 3;    // 0 or outside the 32-bit range after rounding
    GcdTree objGcdTree_;
    Vec<char> objGcdKind_;
    Vec<double> objGcdValues_;
    Vec<char> objGcdDirtyFlag_;
    Vec<int> objGcdDirty_;
    int objGcdBad_ = 0;
    int objGcdOdd_ = 0;
    bool objGcdTreeOk_ = false;
    // Column j's membership or type moved: the tree takes it again at its next use.
    void MarkObjGcdDirty(int j) {
        if (!objGcdTreeOk_ || objGcdDirtyFlag_[j] != 0) return;
        objGcdDirtyFlag_[j] = 1;
        objGcdDirty_.push_back(j);
    }

    // Dual summaries.
    Vec<double> dualLo_;
    Vec<double> dualUp_;
    Vec<int> dualLoSrc_;  // -1 none; i the row's own key; m + j derived from column j
    Vec<int> dualUpSrc_;
    Vec<double> dualActLoFin_;
    Vec<double> dualActUpFin_;
    Vec<int> dualActLoInf_;  // -1 in both counts: a finished column
    Vec<int> dualActUpInf_;
    IntVector dualChgCols_;
    SparseVector<double, false> savedDualActLoFin_;
    SparseVector<double, false> savedDualActUpFin_;
    SparseVector<int, false> savedDualActLoInf_;
    SparseVector<int, false> savedDualActUpInf_;

    // Lists and saved values.
    IntVector impliedIntRows_;
    IntVector singletonRows_;
    IntVector singletonCols_;
    IntVector emptyRows_;
    IntVector emptyCols_;
    IntVector chgRows_;
    IntVector chgCols_;
    IntVector savedChgRows_;
    IntVector savedChgCols_;
    IntVector chgCons_;  // rows changed with recording on
    IntVector chgVars_;  // columns changed with recording on
    SparseVector<char, false> savedConsTypes_;
    SparseVector<char, false> savedVarsTypes_;
    Vec<int> unfixedBins_;
    // The row queue of the primal bound reduction and the row recording (items m + j with their
    // key and bounds from before), kept between calls so that no call builds them; each call leaves
    // the queue empty and clears the recording before each use. The primal bound reduction and the
    // recursive rounding share the recording: neither runs inside the other.
    struct Recording {
        Recording(Tools* tools, int dim);
        void Clear();
        IntVector touched;
        SparseVector<char, false> keys;
        SparseVector<double, false> los;
        SparseVector<double, false> ups;
    };
    IntVector primalQueue_;
    Recording rowRec_;
    IntVector dualRows_;  // rows given derived dual bounds by one dual reduction call

    // Work, cutoffs and settings.
    long long workLimit_;
    long long work_;
    double cutOff_;
    double cutOffUser_;
    bool objPropNeeded_;
    Sol<double>* lpSol_;
    bool tightSlacks_;
    bool tightSlacksTested_;
    bool acceptAnyTight_;
    bool dualFromSingletons_;
    bool dualFromRC_;
    bool lpMode_;
    bool doCoverProp_;
    const double* rowUpRef_;
    const double* rowLoRef_;
    const double* colUpRef_;
    const double* colLoRef_;
    Logics* logicsFirst_;
    Logics* logicsSecond_;
    bool gcdTighten_;
    int gcdPeriod_;

    // Tolerances, read once at construction.
    double tolPrim_;
    double tolDual_;
    double tolInt_;
    double tolFix_;
    double tolCoef_ = 1e-10;
    double infBound_ = 1e12;
    double tightFactor_ = 0.2;
    double tolIntCoef_ = 1e-12;

    long long stats_[kStatCount];
    // Undo log of the rounding probe: a row and its two finite activity sums before a change.
    struct RoundLogEntry {
        int row;
        double minAct;
        double maxAct;
    };
    Vec<RoundLogEntry> roundLog_;
    Vec<int> roundIntB_;
    // The rows one rounding probe lists for its sampling.
    Vec<int> roundRowList_;
    // Cross positions: for each stored entry of the row (column) matrix, by storage position, the
    // position of the same entry within its column (row) vector; -1 where unknown. They let a fix
    // or a free find the partner entry without scanning a long vector. Rebuilt by Init; a stale
    // value is only a missed shortcut, as every use checks it against the matrix.
    Vec<int> crossPosRow_;
    Vec<int> crossPosCol_;
    // Work vectors of the cross-position build, kept with their storage across builds.
    Vec<long long> crossFirst_;
    Vec<long long> crossFill_;
    Vec<int> crossBucketCol_;
    Vec<int> crossBucketPos_;
    Vec<int> crossPosInRow_;

private:
    // Inline: the items are the library's own constants, so the range check of the setters is not
    // needed, and the passes bump once per change.
    void BumpStat(DomainPropStatItemInt item) {
        TVO_DEBUG_ASSERT(item >= 0 && item < kStatCount);
        ++stats_[item];
    }
    // Writes key and bounds of local item k (row or column table) to the arrays and the record.
    // Inline: the row propagation and the rounding probe write every tentative bound through it.
    static void WriteBounds(RowColData& d, int k, char key, double lo, double up) {
        d.SetKeyI(k, key);
        d.SetLoI(k, lo);
        d.SetUpI(k, up);
    }
    // The local column data and the activity range of one row view (a row or the objective
    // cutoff constraint) while its columns are tightened.
    struct RowPropView {
        const char* types;
        const char* keys;
        const double* los;
        const double* ups;
        int infMax;
        int infMin;
        double actMax;
        double actMin;
        bool loSide;  // the row's lower side exists and is finite (its upper side likewise)
        bool upSide;
        double lo;
        double up;
        // What the rounding of the view's sums can be off by, in the row's units; a candidate is
        // widened by it over its coefficient.
        double err;
        // The view's row where it has one side only (a range closed onto the bound it had moves
        // the row away from that side), else -1.
        int oneSidedRow;
    };
    // One column of one row view; the sums and counts of the view follow each applied bound.
    // Defined inline in domainprop_rowprop.cpp, its only user.
    DomainPropRet DoPrimalBoundReductionDomVar(IntVector& touched, SparseVector<char, false>& keys,
                                               SparseVector<double, false>& los,
                                               SparseVector<double, false>& ups, int j, double a,
                                               RowPropView& view);
    // The part of a row view that an applied bound moves. The view itself is handed to no call,
    // so that its fields stay in registers across the entries of a row; an applied candidate
    // gets a copy of these and the view takes them back.
    struct RowPropSums {
        int infMax;
        int infMin;
        double actMax;
        double actMin;
    };
    // Applies candidate bound t (already rounded for an integer column) of column j, coefficient
    // a in the view, when it is worth it; false when it crosses the other bound (infeasible).
    // type, key, cl and cu are the column's current type, key and bounds.
    bool ApplyRowPropLo(IntVector& touched, SparseVector<char, false>& keys, SparseVector<double, false>& los,
                        SparseVector<double, false>& ups, int j, char type, char key, double cl, double cu,
                        double a, double t, RowPropSums& sums, int oneSidedRow);
    bool ApplyRowPropUp(IntVector& touched, SparseVector<char, false>& keys, SparseVector<double, false>& los,
                        SparseVector<double, false>& ups, int j, char type, char key, double cl, double cu,
                        double a, double t, RowPropSums& sums, int oneSidedRow);
    // ClosableRange's test of the column's rows.
    bool ClosableRangeRows(int j, double w, bool keepUpper, int skipRow) const;
    // Column j's slot in the objective gcd tree at scale 1 (its kind, and its value for a value).
    char ObjGcdSlot(int j, double& value) const;
    void SyncObjGcdTree();
    // One side of the rounding probe; up selects the lower-bound (up) routine.
    bool SimpleRoundRecursive(bool up, int idx, double value, int depth, int maxDepth, int maxRows,
                              long long effort, SparseVector<char, false>& keys,
                              SparseVector<double, false>& los, SparseVector<double, false>& ups,
                              bool& cutOffFound);
    // Whether the bound value on item idx (an upper bound when upper) lifts the least objective
    // above cutoff c.
    bool IsCutOffByBound(int idx, double value, bool upper, double c) const;
    // Row pass steps of the primal bound reduction; false ends the pass.
    void ForceRow(int i, bool atMin);
    // Whether fixing row i's columns at its extreme activity, slack short of the side it meets,
    // keeps every other row within the primal tolerance.
    bool ForcingMovesWithinTol(int i, double slack);
    void RelaxOrTightenSlacks(int i, SparseVector<int, false>* keepSides, DomainPropRet& state, bool* again);
    void RoundIntegralRow(int i, DomainPropRet& state);
    // How far the activity of len entries (columns idx, coefficients val) can lie off the lattice
    // that the multiplier s makes of them, at the columns' extreme values: the entries' distances to
    // integers after scaling, over s, times the largest magnitude their columns take (DBL_MAX when a
    // column with such an entry has an infinite bound).
    double LatticeDrift(int len, const int* idx, const double* val, double s) const;
    // Exact fixed activity of row i over its inactive entries, stored; mag, when given, takes the
    // sum of the entries' magnitudes at those bounds.
    double RecalcFixedAct(int i, double* mag = nullptr);
    // The same with row i's index and value arrays already at hand.
    double RecalcFixedAct(int i, const int* idx, const double* val);
    // Quiet rows (rowQuiet_): a new epoch for each primal reduction call, whose steps run with
    // fixed parameters and tables.
    static constexpr unsigned kQuietSingleton = 1;
    void BeginQuietRows();
    void MarkRowMoved(int i) { rowQuiet_[i] = 0; }
    unsigned QuietBits(int i) const {
        const unsigned v = rowQuiet_[i];
        return (v >> 3) == quietEpoch_ ? (v & 7u) : 0u;
    }
    void NoteRowQuiet(int i, unsigned bits) { rowQuiet_[i] = (quietEpoch_ << 3) | QuietBits(i) | bits; }
    // Stores row i's fixed activity; a value that differs in any bit moves the row.
    void StoreFixedAct(int i, double f) {
        if (std::memcmp(&f, &fixedAct_[i], sizeof f) != 0) MarkRowMoved(i);
        fixedAct_[i] = f;
    }
    // Recorded propagation of every queued row, settled one by one.
    void RecordedRowPass(IntVector& queue, IntVector& touched, SparseVector<char, false>& keys,
                         SparseVector<double, false>& los, SparseVector<double, false>& ups,
                         DomainPropRet& state, bool* again);

    // Whether item k differs between the tables in its key or a bound its key uses (NaN differs).
    static bool BoundsDiffer(const RowColData& a, const RowColData& b, int k);
    void GetChangedItems(bool rows, bool local, int& n, int* idx, char* type, char* key, double* lo,
                         double* up);
    // Dual side helpers.
    bool DualBoundsCross(int i) const;
    bool TakeDualBound(int i, int j, double v, bool lower, IntVector& rows);
    void FinishDualColumn(int j);
    void FixColumnAt(int j, bool atLower);
    DomainPropRet DoColEmpty();
    DomainPropRet DoDualFixing();
    void TakeBackDerivedDualBounds(IntVector& rows);
    void ApplyImpliedBound(int k, double b, bool lower);
    // One cover from a graph's hash set; false when it cannot be satisfied.
    bool PropagateCover(CoverGraph& graph, std::uint64_t hash, int& numFixed, DomainPropRet& result);
    // Loop helpers.
    void CheckLoopSizes(bool withMatrices) const;
    bool ObjBoundTest();
    void OpenLoop();
    void ClearLoopRecords();
    void CloseLoop(bool stopped, bool countWork);
    // The outputs of one probe.
    struct ProbeOutput {
        int& numCons;
        int* consIdx;
        char* consType;
        char* consKey;
        double* consLo;
        double* consUp;
        int& numVars;
        int* varsIdx;
        char* varsType;
        char* varsKey;
        double* varsLo;
        double* varsUp;
        int* count[4];
    };
    DomainPropRet ProbeSide(RowColData& cons, RowColData& vars, int item, bool down, double value,
                            ProbeOutput& out, bool easy, int easyRounds);
    void PushToTable(bool rows, RowColData& table, int& n, int* out);
    bool CanSetBound(int i, double x, bool upper) const;
    double GetTightRowScore(int i, const Sol<double>& sol, bool down) const;
    // Adds entry (a, column j) to the counts and activity of row i.
    void AddRowEntry(int i, int j, double a);
    // Applies the implied-integer candidate rule to row i.
    void CheckImpliedIntCand(int i);
    void BuildCrossPositions();
    // Cross position of entry p of vector v of the row (rows) or column matrix, or -1.
    int CrossPos(bool rows, int v, int p) const;
    // Swaps entries p and q of vector v of the row (rows) or column matrix, cross positions kept.
    // This and the two length-list updates are inline in domainprop_matrix.cpp, their only user.
    inline void SwapEntries(bool rows, int v, int p, int q);
    inline void UpdateRowLenLists(int i);
    inline void UpdateColLenLists(int j);
    void RetestImpliedInt(int i);
    // Counts one entry (coefficient a, column type) into row i's integer, binary, non-unit and
    // fractional counts and its gcd; a stale gcd stays stale.
    void AddRowCounts(int i, char type, double a);
    // Row i's dual bounds and sources from newKey, carried into the column sums when asked.
    // Inline in domainprop_update.cpp, its only user.
    inline void RefreshRowDual(int i, char newKey, bool updateDual);
    // Moves column j's bound terms in the row and objective sums; the lower and upper sides
    // selected by lower and upper share one pass over the column, and a side whose key and value
    // stay is left alone.
    inline void UpdatePrimalBoundsOrgSides(int j, char oldKey, char newKey, bool lower, double oldLo,
                                           double newLo, bool upper, double oldUp, double newUp);
    // Stores column j's four dual values in the saved sets unless it is there already. Inline:
    // it runs for every entry of a row whose dual bound moves, and mostly finds j saved.
    void SaveDualOf(int j) {
        if (savedDualActLoFin_.IsInVec(j)) return;
        savedDualActLoFin_.AddIdx(j, dualActLoFin_[j]);
        savedDualActUpFin_.AddIdx(j, dualActUpFin_[j]);
        savedDualActLoInf_.AddIdx(j, dualActLoInf_[j]);
        savedDualActUpInf_.AddIdx(j, dualActUpInf_[j]);
    }
    void UpdateDualBounds(int i, double oldValue, double newValue, int oldSource, int newSource,
                          bool lowerBound);
    // Dual term of column j for one side, or false when that row bound is not usable. Inline in
    // domainprop_sums.cpp, its only user: it runs twice for every entry of a column summed.
    inline bool DualTerm(int i, int j, double a, bool minSide, double& term) const;
    // The step (and row, -1 for none) that the debug check's reports name.
    void DebugStep(const wchar_t* step, int row) {
        debugStep_ = step;
        debugRow_ = row;
    }
    // Item's new bounds through the debug check (set).
    void DebugCheckBounds(int item, char key, double lo, double up);

    DebugSolCheck* debugCheck_ = nullptr;
    const wchar_t* debugStep_ = nullptr;
    int debugRow_ = -1;
};

}  // namespace tvo

#endif  // TVO_MIP_DOMAINPROPAGATION_H
