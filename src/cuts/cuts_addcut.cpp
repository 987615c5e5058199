// AddCut: the common exit of a generated cut (and of a host's own cut): scaling, strengthening,
// propagation, then the worker's pool or, for a single column, bound changes.
#include <cmath>

#include "cuts/cuts.h"
#include "rowcol/rowcoldata.h"
#include "smartptr/smartptr.h"
#include "tools/assertion.h"
#include "tools/helperbounds.h"
#include "tools/param.h"
#include "tree/treeworker.h"

namespace tvo {

namespace {

// The single-column cut a * x_j within its sides as bound changes; true when any bound moved.
bool ApplyCutAsBounds(TreeWorker& worker, char key, double a, int j, double lo, double up, bool local,
                      double tolInt) {
    // Bound updates number rows first and columns after them, so column j is item GetNumCons() +
    // j; with 50 rows, column 3 is item 53.
    const int k = worker.GetNumCons() + j;
    const double refLo = worker.GetVarMinBnd(j);
    const double refUp = worker.GetVarMaxBnd(j);
    RowColData& lv = worker.GetLocalVars();
    RowColData& gv = worker.GetGlobalVars();
    bool changed = false;
    const bool keyLo = HasLoBound(key);
    const bool keyUp = HasUpBound(key);
    // Dividing by a negative a swaps the sides: -2x <= 6 gives x >= -3, a lower bound taken from
    // the upper side. With a = 0 neither block runs and the result is false.
    if ((keyLo && a > 0) || (keyUp && a < 0)) {
        const double bound = keyLo && a > 0 ? lo / a : up / a;
        // The tolerance is taken off before rounding up, so with tolInt 1e-6 a bound of 2.0000001
        // gives 2 and not 3, while 2.3 still gives 3.
        double l = IsIntegerType(lv.GetTypes()[j]) ? std::ceil(bound - tolInt) : bound;
        if (IsLoBoundTighterRef(k, lv.GetTypes()[j], lv.GetKeys()[j], lv.GetLos()[j], lv.GetUps()[j], l,
                                refLo, refUp, 0.1, 1e-6))
            changed |= worker.UpdateLocalLoBnd(k, l, worker.IsRootNode(), true, true, true);
        // A cut that is not local is tested a second time against the global bounds, which may be
        // looser than the node's, so the global bound can move even where the local one does not.
        if (!local) {
            double g = IsIntegerType(gv.GetTypes()[j]) ? std::ceil(bound - tolInt) : bound;
            if (IsLoBoundTighterRef(k, gv.GetTypes()[j], gv.GetKeys()[j], gv.GetLos()[j], gv.GetUps()[j], g,
                                    refLo, refUp, 0.1, 1e-6) &&
                worker.UpdateGlobalLoBnd(k, g, true)) {
                changed = true;
                // The global bound is carried over to the node; the return value is not needed,
                // because changed is already set.
                worker.UpdateLocalLoBnd(k, g, false, false, true, false);
            }
        }
    }
    // Mirror case, rounding down. A row with both sides runs both blocks: 3 <= 2x <= 9 on an
    // integer column gives x >= 2 above and x <= 4 here.
    if ((keyLo && a < 0) || (keyUp && a > 0)) {
        const double bound = keyUp && a > 0 ? up / a : lo / a;
        double u = IsIntegerType(lv.GetTypes()[j]) ? std::floor(bound + tolInt) : bound;
        if (IsUpBoundTighterRef(k, lv.GetTypes()[j], lv.GetKeys()[j], lv.GetLos()[j], lv.GetUps()[j], u,
                                refLo, refUp, 0.1, 1e-6))
            changed |= worker.UpdateLocalUpBnd(k, u, worker.IsRootNode(), true, true, true);
        if (!local) {
            double g = IsIntegerType(gv.GetTypes()[j]) ? std::floor(bound + tolInt) : bound;
            if (IsUpBoundTighterRef(k, gv.GetTypes()[j], gv.GetKeys()[j], gv.GetLos()[j], gv.GetUps()[j], g,
                                    refLo, refUp, 0.1, 1e-6) &&
                worker.UpdateGlobalUpBnd(k, g, true)) {
                changed = true;
                worker.UpdateLocalUpBnd(k, g, false, false, true, false);
            }
        }
    }
    return changed;
}

}  // namespace

// Returns 2 when the pool took the cut, 1 when a single-column cut moved a bound and 0 otherwise.
// Bounds moved by propagation show up in numTightened and not in the result, so 0 does not mean
// that nothing changed. The arrays idx and val serve as work space.
int AddCut(TreeWorker& worker, CutMethod method, char key, int nz, int* idx, double* val, double lo,
           double up, bool useLocalData, bool local, int& numTightened) {
    numTightened = 0;
    Param<double>& db = worker.GetDbParam();
    const double tolPrim = db.GetElem(TvoPrmDbSimTolPrim).Get(1);
    const double tolInt = db.GetElem(TvoPrmDbMipTolInt).Get(1);
    if (nz < 1) return 0;
#ifndef NDEBUG
    for (int i = 0; i < nz; ++i) TVO_DEBUG_ASSERT(idx[i] >= 0 && idx[i] < worker.GetNumVars());
#endif
    // The two flags act separately: useLocalData picks the bounds used for strengthening and
    // propagation, while local decides how the cut is registered and whether global bounds may
    // move at the end.
    const RowColData& vars = useLocalData ? worker.GetLocalVars() : worker.GetGlobalVars();
    ScaleCutIntegral(key, lo, up, nz, idx, val, tolInt, 1e-12, vars);
    TightenCutCoefs(key, lo, up, nz, idx, val, tolPrim, tolInt, 1e-12, vars);
    // The check comes after scaling and strengthening, so it sees the row in its changed form and
    // before propagation moves bounds with it.
    DebugSolCheckCutRow(worker, method, local, nz, idx, val, key, lo, up);
    int count = 0;
    // PropagateCut takes this flag by reference, so it gets a copy and the caller's choice still
    // decides the validity below.
    bool propLocal = local;
    PropagateCut(worker, key, lo, up, nz, idx, val, useLocalData, false, propLocal, count, tolPrim, tolInt,
                 1e-12);
    numTightened += count;
    // The count is read again here because scaling and strengthening can drop entries: a row that
    // came in with two columns may now have one or none.
    if (nz >= 2) {
        unsigned long id = 0;
        const TreeWorkerCutMethodValid valid =
            local ? TreeWorkerCutMethodValidLocal : TreeWorkerCutMethodValidGlobal;
        return worker.CutsAppend(valid, method, id, key, lo, up, nz, idx, val, true) ? 2 : 0;
    }
    if (nz == 0) return 0;
    return ApplyCutAsBounds(worker, key, val[0], idx[0], lo, up, local, tolInt) ? 1 : 0;
}

// Works on array copies and does not write the strengthened row back into cut; lo and up are
// passed by value, so the caller's sides stay as they were too.
int AddCut(TreeWorker& worker, CutMethod method, SparseVector<double, false>& cut, char key,
           bool useLocalData, bool local, double lo, double up, int& numTightened) {
    Tools& tools = worker.GetTools();
    SmartPtrPool<int> idx(&tools, 1, __FILE__, __LINE__);
    SmartPtrPool<double> val(&tools, 1, __FILE__, __LINE__);
    const int nz = CopyCutToArrays(cut, idx.GetPtr(), val.GetPtr());
    return AddCut(worker, method, key, nz, idx.GetPtr(), val.GetPtr(), lo, up, useLocalData, local,
                  numTightened);
}

}  // namespace tvo
