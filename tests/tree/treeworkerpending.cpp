// Test-only bodies of the tree worker methods that the worker's own bodies call and that later
// work builds. Each group names the concern whose bodies will replace it; delete a definition
// here when its real body exists.
#include "tree/treeworkerpending.h"

#include "mip/branchcut.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tree/improvesolution.h"
#include "tree/treeworker.h"

namespace tvo {

PendingImproveHook& PendingImprove() {
    static PendingImproveHook hook;
    return hook;
}

// Primal heuristics: the improvement step.
bool ImproveSolution(Tools&, int, int, const RowColData&, const RowColData&, const Matrix&, double,
                     const Matrix&, const Sol<double>& sol, double* rowOut, double* colOut, long long) {
    return PendingImprove() ? PendingImprove()(sol, rowOut, colOut) : false;
}

// Local bounds and types: the item's local key and bounds (rows first, then columns) are set as
// given, nothing else follows them.
void TreeWorker::SetLocalBnd(int idx, char key, double lo, double up, bool, bool, bool, bool, bool) {
    const int m = GetNumCons();
    if (idx < 0 || idx >= m + GetNumVars()) TVO_THROW(TvoRetPosBug);
    RowColData& d = idx < m ? GetLocalCons() : GetLocalVars();
    const int i = idx < m ? idx : idx - m;
    d.GetKeysRW()[i] = key;
    d.GetLosRW()[i] = lo;
    d.GetUpsRW()[i] = up;
}
void TreeWorker::SetLocalType(int idx, char type, bool, bool, bool) {
    const int m = GetNumCons();
    if (idx < 0 || idx >= m + GetNumVars()) TVO_THROW(TvoRetPosBug);
    RowColData& d = idx < m ? GetLocalCons() : GetLocalVars();
    d.GetTypesRW()[idx < m ? idx : idx - m] = type;
}
// Local bounds: the status key of a row or column of the node solution.
void TreeWorker::SetSolution(int j, char statusKey, double, double) {
    const int m = GetNumCons();
    Sol<double>& s = GetSolNodeLp();
    if (j >= 0 && j < m)
        s.ModifyKs()[j] = statusKey;
    else if (j >= m && j < m + GetNumVars())
        s.ModifyKx()[j - m] = statusKey;
    else
        TVO_THROW(TvoRetPosBug);
}

// Bound intervals: spreading an inference observation to the ancestors records nothing here.
void TreeWorker::UpdateInferencePath(int, int, int, int, int, bool) {}

// Heuristics dispatch: the fractional list stays empty.
void TreeWorker::GetFracList(TvoVector<int>& vars, TvoVector<int>& basisPos, TvoVector<double>& fractions,
                             TvoVector<double>& widths, TvoVector<double>& scores, double& sum, bool) {
    vars.clear();
    basisPos.clear();
    fractions.clear();
    widths.clear();
    scores.clear();
    sum = 0.0;
}

// Branch-and-cut driver: the problem's data (the tests build workers without a driver).
RowColData& BranchCut::GetCons() {
    TVO_THROW(TvoRetPosBug);
}
RowColData& BranchCut::GetVars() {
    TVO_THROW(TvoRetPosBug);
}

}  // namespace tvo
