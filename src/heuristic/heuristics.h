// The rounding heuristics: three cheap ways to turn the fractional point of an LP solution into an
// integral one. They work on a private copy of the LP point (the work point) and on the problem
// data the caller passes; none of them keeps state between calls.
//
// Shared arguments: m and n are the LP's row and column counts; count, positions and fractions
// list the basis positions whose basic item is integer typed and fractional (Sol::GetFracBasicList);
// propRows is the number of rows the propagation knows, and permCons / permVars map LP rows and
// columns to the propagation's (an LP row mapped at or beyond propRows is a row only the LP holds).
#ifndef TVO_HEURISTIC_HEURISTICS_H
#define TVO_HEURISTIC_HEURISTICS_H

#include "tools/param.h"
#include "tree/treeworker.h"

namespace tvo {

class DomainPropagation;
class Matrix;
class RowColData;
class Tools;
template <class T>
class Sol;

// upLocks and downLocks of the lock and greedy rounding: column-length lock counts that one call
// of the rounding heuristics shares (the rows and the propagation stay as they are), -1 where a
// column is not counted yet; the heuristics count the columns they need.

// Rounds every candidate column in the direction that no row locks. Gives 1 (all rounded, no row
// moved, objective not raised), 2 (some rounded at no cost), 3 (some rounded, rows moved or cost
// changed), 4 (all rounded, rows moved or cost changed) or 0 (none rounded, point untouched).
HeuristicRet LockRounding(Tools& tools, int propRows, int m, int n, int count, const int* positions,
                          const double* fractions, const int* permCons, const int* permVars,
                          const RowColData& cons, const RowColData& vars, const Matrix& colMatrix,
                          Sol<double>& work, const DomainPropagation& dp, int* upLocks, int* downLocks);

// Rounds every fractional integer column, repairs the rows by shifting singleton columns and then
// by shift passes; 4 with the repaired point in work, else 0 with work untouched.
HeuristicRet ShiftRounding(Tools& tools, Param<double>& dbParams, int m, int n, const RowColData& cons,
                           const RowColData& vars, const Matrix& colMatrix, const Matrix& rowMatrix,
                           Sol<double>& work);

// Shift rounding for a caller that takes only points whose objective (objConst plus the point's
// row and column terms, as Sol::GetPrimalObj gives it) is below bound: a repaired point that is not
// gives 0 with work untouched, so the caller neither reads nor restores it.
HeuristicRet ShiftRoundingBelow(Tools& tools, Param<double>& dbParams, int m, int n, const RowColData& cons,
                                const RowColData& vars, const Matrix& colMatrix, const Matrix& rowMatrix,
                                double objConst, double bound, Sol<double>& work);

// Rounds the candidates one at a time, each further rounding chosen to repair the rows the earlier
// ones violated, while the running objective (from objValue) stays below cutoff; 4 or 0.
HeuristicRet GreedyRounding(double objValue, double cutoff, Param<double>& dbParams, const Matrix& rowMatrix,
                            Tools& tools, int propRows, int m, int n, int count, const int* positions,
                            const double* fractions, const int* permCons, const int* permVars,
                            const RowColData& cons, const RowColData& vars, const Matrix& colMatrix,
                            Sol<double>& work, const DomainPropagation& dp, int* upLocks, int* downLocks);

// ---- Entries the worker's processing steps call (pass: the node's cut-loop pass; level: the effort
// the step grants, 0 none) ----

// The entry that does nothing: HeuRetNone, nothing touched. The flag is not read.
HeuristicRet EmptyHeuristic(TreeWorker& worker, bool flag, int pass, int level);

// The sub-problem entry: saves the propagation's change lists under its timer and finds nothing.
// The three budgets are not read.
HeuristicRet Sins(TreeWorker& worker, int pass, int level, long long budget1, long long budget2,
                  long long budget3);

// The pump entry: at the root, while its switch is on, rebuilds the worker's fractional list in a
// new random order; finds nothing.
HeuristicRet PumpFeas(TreeWorker& worker, int pass, int level);

// The lock counts of LP column j into upLocks[j] and downLocks[j] unless counted already
// (upLocks[j] >= 0): the propagation's, plus the rows of the column that only the LP holds
// counted directly.
void RoundingColumnLocks(const DomainPropagation& dp, int propRows, const int* permCons, const int* permVars,
                         const RowColData& cons, const Matrix& colMatrix, int j, int* upLocks,
                         int* downLocks);

}  // namespace tvo

#endif
