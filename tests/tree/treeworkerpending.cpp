// Test-only bodies of the tree worker methods that the worker's own bodies call and that later
// work builds. Each group names the concern whose bodies will replace it; delete a definition
// here when its real body exists.
#include "tree/treeworkerpending.h"

#include <chrono>
#include <cmath>

#include "matrix/matrix.h"
#include "mip/branchcut.h"
#include "mip/domainpropagation.h"
#include "optimize/nodeoptimize.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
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
// Branch-and-cut driver: the global bounds and types of the problem (domain propagation's hand-over
// to the driver is linked in with the worker's propagation steps; no test reaches it).
void BranchCut::SetGlobalSlackBnd(int, char, bool, double, double) {
    TVO_THROW(TvoRetPosBug);
}
void BranchCut::SetGlobalSlackType(int, char) {
    TVO_THROW(TvoRetPosBug);
}
void BranchCut::SetGlobalOrgBnd(int, char, bool, double, double) {
    TVO_THROW(TvoRetPosBug);
}
void BranchCut::SetGlobalOrgType(int, char) {
    TVO_THROW(TvoRetPosBug);
}

// Heuristics dispatch: no heuristic runs.
HeuristicRet TreeWorker::DoHeuristics(HeuristicWhere, int, int) {
    return HeuRetNone;
}

}  // namespace tvo
