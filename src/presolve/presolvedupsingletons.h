// Duplicate column singletons: continuous columns with one live entry that share a row meet only
// there, so the row side a·x <= b decides them together. Columns that fill the row profitably are
// stuffed in order of their cost per unit of row (primal stuffing); columns that loosen the row at a
// cost are taken only as far as the row needs them (dual stuffing).
#ifndef TVO_PRESOLVE_PRESOLVEDUPSINGLETONS_H
#define TVO_PRESOLVE_PRESOLVEDUPSINGLETONS_H

namespace tvo {

class Tools;

// One row side a·x <= rhs over n entries held in plain arrays: kind 1 marks a continuous column
// singleton, -1 an integral one, 0 a column with more entries. On return key, lo and up hold the
// tightened and fixed bounds, changeCount[k] how often entry k changed and changes the total;
// infeasible tells that a column got an empty range. otherSide and col are not read. A candidate
// found without the bound it needs at the fixing step raises 33.
void DoPrimalDualSingletonStuffing(Tools& tools, double otherSide, double& rhs, int* kind, double* obj,
                                   char* key, double* lo, double* up, int n, int* col, double* coef,
                                   int& changes, int* changeCount, bool& infeasible, bool isMip,
                                   double zeroTol, double primalTol, double dualTol);

}  // namespace tvo

#endif  // TVO_PRESOLVE_PRESOLVEDUPSINGLETONS_H
