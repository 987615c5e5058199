// The flow cover round: gate, statistics, every tried row side of the view in index order, and
// the hand-over of the collected cuts to the worker.
#include <cfloat>
#include <vector>

#include "cuts/cutround.h"
#include "cuts/flow.h"
#include "matrix/matrix.h"
#include "rowcol/rowcoldata.h"
#include "smartptr/smartptr.h"
#include "tools/helperbounds.h"
#include "tools/param.h"
#include "tools/tools.h"

namespace tvo {

// Runs one flow cover round for a worker, from the checks that may refuse it to the delivery of
// its cuts. Flow tests the limits and settings, records the round in the statistics, and builds a
// FlowCover for the LP or the global view. GenerateCuts then classifies the rows and gathers cuts
// in that object's own pool until the cap is reached. Flow finally reads the pool back, translates
// LP columns to global ones and offers the cuts to the worker, whose acceptance decides the
// result.
void FlowCover::GenerateCuts() {
    if (maxCuts <= 0 || pool.GetNumCuts() >= maxCuts) return;
    ClassifyRows();
    const char* keys = rows->GetKeys();
    const double* los = rows->GetLos();
    const double* ups = rows->GetUps();
    std::vector<int> idx;
    std::vector<double> val;
    SparseVector<double, false> cut(tools, worker->GetMaxCols(), 1);
    for (int i = 0; i < numRows; ++i) {
        const int c0 = rowTypes[i];
        const int c1 = rowTypes[static_cast<size_t>(numRows) + i];
        if (!FlowRowTried(c0) && !FlowRowTried(c1)) continue;
        int len = 0;
        const int* ri = nullptr;
        const double* rv = nullptr;
        matrixByRow->GetVecPtr(i, len, ri, rv);
        // GenerateACut may negate the coefficients while it works, so it gets a copy; it restores
        // them on return, which lets both sides share one copy.
        idx.assign(ri, ri + len);
        val.assign(rv, rv + len);
        for (int side = 0; side < 2; ++side) {
            if (!FlowRowTried(side == 0 ? c0 : c1)) continue;
            // ClassifyRows marks a side without a bound as skipped, so the fallback 0 does not
            // reach a tried side.
            const double rhs =
                side == 0 ? (HasLoBound(keys[i]) ? los[i] : 0) : (HasUpBound(keys[i]) ? ups[i] : 0);
            cut.Clear();
            double cutRhs = 0;
            double violation = 0;
            if (!GenerateACut(len, idx.data(), val.data(), side == 0 ? 0 : 1, rhs, cutRhs, cut, violation,
                              false))
                continue;
            pool.Append(CutMethodFlow, TvoBndUp, -DBL_MAX, cutRhs, cut, 0, false, 1e-16, 1e-8, 1e-6);
            // The stop depends on the pool's own count rather than on the number of successful
            // calls.
            if (pool.GetNumCuts() >= maxCuts) return;
        }
        if (pool.GetNumCuts() >= maxCuts) return;
    }
}

CutRet Flow(TreeWorker& worker, int pass, int effort, int, int& numCuts, int&) {
    const CutMethod method = CutMethodFlow;
    const bool root = worker.IsRootNode();
    // The root and the other nodes have separate round limits, both compared with the per-node
    // round counter.
    const long long limit =
        worker.CutPrmGetInt(method, root ? CutPrmIntMaxRoundsRoot : CutPrmIntMaxRoundsNode);
    const long long cap = CutRoundCap(worker, method, 5);
    const bool useLp = worker.CutPrmGetInt(method, CutPrmIntLpSpace) > 0;
    // All refusals come before the timer and the counters, so a refused round leaves no trace in
    // the statistics.
    if (effort < 1 || worker.CutStatGetInt(method, CutStatIntRoundsNode) >= limit || cap < 1)
        return CutRetNone;
    if (worker.GetIntParam().GetElem(TvoPrmIntMipFlowCoverCuts).Get(1) == 0) return CutRetNone;
    if (!CutsSwitchedOn(worker)) return CutRetNone;

    CutTimerScope timer(worker);
    CutGeneratorOf<CutsFlow>(worker, method);
    worker.CutStatIncInt(method, CutStatIntRounds, 1);
    worker.CutStatIncInt(method, CutStatIntRoundsNode, 1);
    // The accepted flow cuts are counted by the worker's own statistics, not here.
    worker.CutStatIncInt(method, CutStatIntFound, 0);
    worker.CutStatIncInt(method, CutStatIntFoundNode, 0);
    worker.CutStatSetInt(method, CutStatIntLastNode, CutNodeId(worker));
    worker.CutStatSetInt(method, CutStatIntLastPass, pass);
    worker.CutStatSetDb(method, CutStatDbLastObj,
                        worker.StatGetDb(static_cast<TreeWorkerStatItemDb>(CutWorkerStatLpObj)));

    FlowCover cover(worker, useLp);
    cover.maxCuts = static_cast<int>(cap);
    cover.GenerateCuts();
    const int numPool = cover.pool.GetNumCuts();
    // The round is already counted at this point, even if it found nothing.
    if (numPool == 0) return CutRetNone;
    // Arrays of the pool's own column count, the capacity GetCutI may fill.
    std::vector<int> idx(static_cast<size_t>(cover.numCols) + 1);
    std::vector<double> val(static_cast<size_t>(cover.numCols) + 1);
    const TvoVector<int>* perm = useLp ? &worker.GetLpPermVars() : nullptr;
    // The LP view also draws on the local logics, so its cuts are handed over as local; those of
    // the global view are handed over as global.
    const TreeWorkerCutMethodValid valid =
        useLp ? TreeWorkerCutMethodValidLocal : TreeWorkerCutMethodValidGlobal;
    int appended = 0;
    for (int i = 0; i < numPool; ++i) {
        char key = 0;
        double lo = 0, up = 0;
        int nz = 0;
        cover.pool.GetCutI(i, key, lo, up, nz, idx.data(), val.data(), cover.numCols);
        // Pool indices of the LP view are LP positions: if the permutation maps 2 to 7, entry 2
        // becomes column 7.
        if (perm != nullptr)
            for (int p = 0; p < nz; ++p) idx[p] = (*perm)[idx[p]];
        unsigned long id = 0;
        // Only cuts the worker accepts are counted, so a filled pool can still end in CutRetNone.
        if (worker.CutsAppend(valid, method, id, key, lo, up, nz, idx.data(), val.data(), true)) ++appended;
    }
    // Added to the caller's count, not assigned, so earlier cuts stay counted.
    numCuts += appended;
    return appended > 0 ? CutRetCuts : CutRetNone;
}

}  // namespace tvo
