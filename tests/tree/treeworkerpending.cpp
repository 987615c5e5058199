// Test-only bodies of the tree worker methods that the worker's own bodies call and that later
// work builds. Each group names the concern whose bodies will replace it; delete a definition
// here when its real body exists.
#include "tree/treeworkerpending.h"

#include <chrono>

#include "matrix/matrix.h"
#include "mip/branchcut.h"
#include "mip/domainpropagation.h"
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

// Bound intervals: spreading an inference observation to the ancestors records nothing here.
void TreeWorker::UpdateInferencePath(int, int, int, int, int, bool) {}

// Strong branching: no candidate is tried; every trial reports an unknown outcome at the node's
// LP objective without iterations.
void TreeWorker::BeginStrongBranch() {}
void TreeWorker::EndStrongBranch() {}
void TreeWorker::OptimizeStrong(int, double, OptimizeRet& downRet, OptimizeRet& upRet, bool& downPrimFeas,
                                bool& downDualFeas, bool& upPrimFeas, bool& upDualFeas, double& downObj,
                                double& upObj, int& downNumFrac, int& upNumFrac, long long& downIter,
                                long long& upIter, long long, double lpObj, double, bool, bool, bool, bool,
                                long long, bool, long long& numViolated, long long& numChanges, long long& c0,
                                long long& c1, long long& c2, long long& c3, long long& c4, long long& c5,
                                long long& c6, long long& c7, long long& v0, long long& v1, long long& v2,
                                long long& v3, long long& v4, long long& v5, long long& v6, long long& v7) {
    downRet = upRet = OptimizeRetUnknown;
    downPrimFeas = downDualFeas = upPrimFeas = upDualFeas = false;
    downObj = upObj = lpObj;
    downNumFrac = upNumFrac = 0;
    downIter = upIter = 0;
    numViolated = numChanges = 0;
    c0 = c1 = c2 = c3 = c4 = c5 = c6 = c7 = 0;
    v0 = v1 = v2 = v3 = v4 = v5 = v6 = v7 = 0;
}

// Reduced-cost strengthening and bound intervals: nothing is tightened.
BasisSelectRet TreeWorker::DoReduceCoststrengthening(int& fixed, int& a, int& newKey, int& b, int& sameKey,
                                                     int& c, bool, bool, bool, bool, double, double, double,
                                                     bool) {
    fixed = a = newKey = b = sameKey = c = 0;
    return BasisSelectRetBranched;
}
BasisSelectRet TreeWorker::DoBoundIntervals(double, BasisSelectRet& ret, RowColData& cons, RowColData& vars) {
    ret = BasisSelectRetBranched;
    auto copy = [](const RowColData& from, RowColData& to, int n) {
        for (int i = 0; i < n; ++i) {
            to.GetKeysRW()[i] = from.GetKeys()[i];
            to.GetLosRW()[i] = from.GetLos()[i];
            to.GetUpsRW()[i] = from.GetUps()[i];
        }
    };
    copy(GetLocalCons(), cons, GetNumCons());
    copy(GetLocalVars(), vars, GetNumVars());
    return BasisSelectRetBranched;
}

}  // namespace tvo
