// The working state of one presolve run: views of the presolve object's problem and bookkeeping
// (a change made through a view is a change of the presolve object), plus what only the run needs
// and owns: the lists of rows and columns by active nonzero count, the active counts themselves,
// and the row activity and dual-bound sums. Built once per run, handed to every reduction.
//
// An entry of a row is active while its column is not fixed, an entry of a column while its row
// is not free. Between reductions: consCount_ and varsCount_ hold the active counts, each list
// holds the items of its count (the three derived lists are candidate lists that consumers check
// again), activeCons_ and activeVars_ count the non-empty rows and columns, and the activity sums
// agree with the bounds of every row that is not free (presolveworkwrapper_check.cpp tests this).
#ifndef TVO_PRESOLVE_PRESOLVEWORKWRAPPER_H
#define TVO_PRESOLVE_PRESOLVEWORKWRAPPER_H

#include <algorithm>
#include <cmath>
#include <vector>

#include "presolve/internpresolve.h"
#include "presolve/presolvestats.h"
#include "vector/sparsevector.h"

namespace tvo {

class PresolveWorkWrapper {
public:
    // Lists and arrays for numCons rows and numVars columns (none for a count of 0); the views
    // point at the presolve object's members, the tolerances are copies. Code 2 when memory runs out.
    PresolveWorkWrapper(Tools* tools, InternPresolve* presolve, bool hasSol, int numCons, int numVars,
                        double tolPrim, double tolDual, double tolInt, double tolBound, double tolZero,
                        double tolPivot);
    ~PresolveWorkWrapper();
    PresolveWorkWrapper(const PresolveWorkWrapper&) = delete;
    PresolveWorkWrapper& operator=(const PresolveWorkWrapper&) = delete;

    // A row's (column's) key changes from oldKey to newKey, and with typeChanged its type from
    // oldType to newType: key counters of stats.current, stamp, key-dependent lists and integer
    // counters follow. The caller writes the key itself. A key outside 0..4 raises 33.
    void UpdateBoundStatsCon(int row, char oldKey, char newKey, PresolveStats& stats, bool typeChanged,
                             char oldType, char newType);
    void UpdateBoundStatsVar(int col, char oldKey, char newKey, PresolveStats& stats, bool typeChanged,
                             char oldType, char newType);

    // Sets a row's active count; nothing at all when it is unchanged and force is false. With force
    // an unchanged row leaves its class and enters it again (its list membership re-evaluated).
    void UpdateCountCon(int row, int count, PresolveStats& stats, bool force);
    // Sets a column's active count; nothing at all when it is unchanged.
    void UpdateCountVar(int col, int count, PresolveStats& stats);
    // Recounts everything from the matrices and keys into stats.current (current) or stats.initial.
    void ResetCounting(PresolveStats& stats, bool current);

    // Puts a filled record on the action stack (given back to its pool when there is no room).
    void PushAction(PresolveAction* action) { presolve_->PushAction(action); }
    // Called by the round loop after each reduction it ran: debug builds check every invariant of
    // the work state (with the activity sums once the driver keeps them); release builds do nothing.
    void AfterAction(const PresolveStats& stats);

    // The working solution, every pool solution in pool order, then the mapped debug copy: the one
    // place where a reduction's change reaches every carried solution.
    template <class F>
    void ForEachSol(F f) {
        presolve_->ForEachSol(f);
    }

    Tools* tools_;
    InternPresolve* presolve_;
    bool hasSol_;  // the working solution held a point when the run began
    int* numCons_;
    int* numVars_;
    long long* numNz_;  // active nonzeros, kept by the row count updates
    int* remCons_;
    int* remVars_;
    int* numBinVars_;
    int* numIntVars_;
    int* numImpliedInt_;
    long long* numTightCoeff_;
    long long* remNz_;
    Param<int>* intParams_;
    Param<double>* dbParams_;
    Info<long long>* intInfo_;
    Info<double>* dbInfo_;
    RowColData* consData_;
    RowColData* varsData_;
    double* objConst_;
    Sol<double>* sol_;
    SolutionPool* solPool_;
    Matrix* matrix_;   // by columns
    Matrix* matrixT_;  // by rows

    IntVector singletonCons_;
    IntVector doubletonCons_;
    IntVector dblSingletonCons_;  // equality doubletons holding a singleton column
    IntVector tripletonCons_;
    IntVector singletonVars_;
    IntVector zeroObjSingletonVars_;
    IntVector freeSingletonVars_;
    IntVector doubletonVars_;

    // Row activity bounds: finite part and number of infinite terms.
    long double* actMin_;
    long double* actMax_;
    int* actMinInf_;
    int* actMaxInf_;
    // Implied row dual bounds and what supplies them.
    long double* dualLo_;
    long double* dualUp_;
    int* dualLoSrc_;
    int* dualUpSrc_;
    int* consCount_;
    int* varsCount_;
    int activeCons_;
    int activeVars_;
    bool sumsKept_;  // the activity sums are computed and kept current

    std::vector<PresolveAction*>* actions_;
    int* pass_;
    int* consStamp_;
    int* varsStamp_;
    long long* consChangeCount_;
    long long* varsChangeCount_;
    int* lastRowChangePass_;
    int* lastColChangePass_;
    int* actionLastRound_;
    int* actionCount_;

    double tolPrim_;
    double tolDual_;
    double tolInt_;
    double tolBound_;
    double tolZero_;
    double tolPivot_;

    // How far the rows' implied bounds may fall short of a side or bound that is then dropped as
    // implied. A MIP allows rounding noise only: a shortfall up to the primal tolerance would let
    // the search's points pass the dropped side by that much, and the search's bound would rest
    // on them. An LP answer that misses one is solved again in the problem as given, so an LP
    // keeps the primal tolerance.
    double ImpliedAllowance(bool isMip, double side) const {
        return isMip ? tolZero_ * std::max(1.0, std::fabs(side)) : tolPrim_;
    }

    // How far an integer column's implied bound may be passed when it is rounded to the integers.
    // What the bound came from (a row's side, an eliminated column's bound) moves by `rate` per unit
    // of the column: the slack never lets it be missed by more than the primal tolerance, which a
    // big-M entry would otherwise turn into a dropped row.
    double IntegerRoundingSlack(double rate) const {
        return std::min(100.0 * tolInt_, tolPrim_ / std::fabs(rate));
    }

private:
    void FreeArrays();
    // Moves the integer counters away from (sign -1) or to (sign +1) one item of the type.
    void CountIntType(char type, int sign);
    // The first row of a column with count 2 and key Fx, or -1.
    int FirstEqDoubletonRow(int col);
    // Whether a row has an entry in a count-1 column other than `except`.
    bool HasSingletonColumn(int row, int except);

    int dimCons_;
    int dimVars_;
};

// Checks the invariants of a work state against a full recount: active counts, the five lists
// defined by a count, the free-singleton list, the non-empty counts, the nonzero total and the
// current key and count statistics; with sums, also the row activity bounds. Raises 33 at the
// first difference. Tests and debug builds run it after every action.
void CheckPresolveWork(PresolveWorkWrapper& work, const PresolveStats& stats, bool sums);

}  // namespace tvo

#endif  // TVO_PRESOLVE_PRESOLVEWORKWRAPPER_H
