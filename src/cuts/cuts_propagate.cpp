// Bound propagation with one cut row: every column's bound implied by the row's sides and the
// activity bounds of the other terms, handed to the worker's bound updates.
#include <cmath>

#include "cuts/cuts.h"
#include "rowcol/rowcoldata.h"
#include "smartptr/smartptr.h"
#include "tools/helperbounds.h"
#include "tree/debugsolout.h"
#include "tree/treeworker.h"

namespace tvo {

namespace {

// Where the row's derived bounds go.
struct PropagationTarget {
    TreeWorker& worker;
    // Set when the row was propagated with global bounds; the derived bounds then hold in the
    // whole tree and go to the global data as well as to the node.
    bool global;
    bool lpSpace;
    int numCons;
    // Null outside LP space, where Column returns its argument without touching it.
    const TvoVector<int>* perm;

    int Column(int j) const { return lpSpace ? (*perm)[j] : j; }

    // A global bound is written to both levels, the global one first, so that the node does not
    // keep a looser bound than the tree. A local bound goes to the node alone.
    void ApplyLo(int column, double value) const {
        const int k = numCons + column;
        double v = value;
        if (global) {
            worker.UpdateGlobalLoBnd(k, v, true);
            worker.UpdateLocalLoBnd(k, v, false, false, true, false);
        } else {
            worker.UpdateLocalLoBnd(k, v, worker.IsRootNode(), true, true, true);
        }
    }
    void ApplyUp(int column, double value) const {
        const int k = numCons + column;
        double v = value;
        if (global) {
            worker.UpdateGlobalUpBnd(k, v, true);
            worker.UpdateLocalUpBnd(k, v, false, false, true, false);
        } else {
            worker.UpdateLocalUpBnd(k, v, worker.IsRootNode(), true, true, true);
        }
    }
};

// Guard, relaxation and integer rounding of a derived bound; false when it is discarded.
bool FinishDerived(double& b, bool lower, bool onlyMissing, bool sameSideFinite, double a, double act,
                   bool integer, double tolInt) {
    // Applies where the activity lacked just this column's own term and the side being derived
    // already has a bound; far-out values are then refused. For a = 10 the limit is 1e4, for a =
    // 0.01 it is capped at 1e6.
    if (onlyMissing && sameSideFinite) {
        const double limit = std::fmin(1e5 / std::fabs(a), 1e6);
        if (lower ? b >= limit : b <= -limit) return false;
    }
    // Rounding noise around zero is removed first, which also exempts such a bound from the
    // relaxation that follows.
    if (std::fabs(b) < 1e-9) b = 0;
    // The error of the subtraction grows with the activity, so the bound is loosened in
    // proportion: an activity of 1e9 moves a lower bound down by 1.
    if (std::fabs(act) > 1e8 && b != 0) b += (lower ? -1e-9 : 1e-9) * std::fabs(act);
    // Integer rounding comes after the relaxation; the other way round, an integer column would
    // end up with a fractional bound.
    if (integer) b = lower ? std::ceil(b - tolInt) : std::floor(b + tolInt);
    return true;
}

}  // namespace

void DebugSolCheckCutRow(TreeWorker& worker, CutMethod method, bool local, int nz, int* idx, double* val,
                         char key, double lo, double up) {
    // A local cut may rightly exclude the debug solution once the node has branched away from it,
    // so it is checked only while that solution is still valid here.
    if (worker.GetDebugSol() == nullptr || (local && !worker.IsDebugSolValid())) return;
    worker.DebugSolCheckCut(method, nz, idx, val, key, lo, up);
}

// One pass over the row, in entry order, that uses bounds as soon as they are found. The row
// itself is not changed, and numTightened is reset, so callers add it to their own count.
void PropagateCut(TreeWorker& worker, char& key, double& lo, double& up, int& nz, int* idx, double* val,
                  bool useLocalData, bool lpSpace, bool& local, int& numTightened, double tolPrim,
                  double tolInt, double eps) {
    (void)local;
    (void)eps;
    numTightened = 0;
    DebugSourceScope named(worker, L"cut propagation");
    const RowColData& vars =
        !useLocalData ? worker.GetGlobalVars() : (lpSpace ? worker.GetLpVars() : worker.GetLocalVars());
    const PropagationTarget target{worker, !useLocalData, lpSpace, worker.GetNumCons(),
                                   lpSpace ? &worker.GetLpPermVars() : nullptr};
    const char* keys = vars.GetKeys();
    const char* types = vars.GetTypes();
    const double* los = vars.GetLos();
    const double* ups = vars.GetUps();
    // A side of 1e12 or more in size counts as absent, as do column bounds beyond that size
    // further down.
    const bool rowLo = HasLoBound(key) && lo > -1e12;
    const bool rowUp = HasUpBound(key) && up < 1e12;

    CutActivityRange act = CutRowActivityRange(nz, idx, val, vars);

    for (int i = 0; i < nz; ++i) {
        const double a = val[i];
        // A zero entry implies nothing (and would divide by zero).
        if (a == 0) continue;
        const int j = idx[i];
        const bool integer = IsIntegerType(types[j]);
        // Copies of the column's bounds that follow the updates below, so the row's second side
        // already works with what the first one derived.
        bool hasLo = HasLoBound(keys[j]);
        bool hasUp = HasUpBound(keys[j]);
        double loj = los[j];
        double upj = ups[j];
        for (int side = 0; side < 2; ++side) {
            const bool lowerSide = side == 0;
            if (lowerSide ? !rowLo : !rowUp) continue;
            // The lower side bounds the largest activity, the upper side the smallest.
            const double rhs = lowerSide ? lo : up;
            const double used = lowerSide ? act.maxAct : act.minAct;
            const int inf = lowerSide ? act.infMax : act.infMin;
            // The lower side with a > 0 and the upper side with a < 0 give a lower bound; the
            // other two pairings give an upper one.
            const bool derivesLower = (a > 0) == lowerSide;
            // The bound of this column that the activity used counts with.
            const bool termHas = derivesLower ? hasUp : hasLo;
            const double termBnd = derivesLower ? upj : loj;
            const bool termMissing = !termHas || (derivesLower ? upj > 1e12 : loj < -1e12);
            double b;
            bool onlyMissing = false;
            // Adding termBnd takes the column's own share out of the activity. For 2x + 3y <= 12
            // with x >= 1 and y >= 2 the smallest activity is 8, so x <= (12 - 8) / 2 + 1 = 3.
            if (inf == 0) {
                b = (rhs - used) / a + termBnd;
            } else if (inf == 1 && termMissing) {
                b = (rhs - used) / a;
                onlyMissing = true;
            } else {
                // Another column's term is unbounded, so this side implies nothing for column j.
                continue;
            }
            // The reference bounds and the updates use the problem's column numbers, while keys,
            // los and ups are read with the row's own index.
            const int column = target.Column(j);
            const double refLo = worker.GetVarMinBnd(column);
            const double refUp = worker.GetVarMaxBnd(column);
            const int item = target.numCons + column;
            if (derivesLower) {
                if (!FinishDerived(b, true, onlyMissing, hasLo, a, used, integer, tolInt)) continue;
                if (!IsLoBoundTighterRef(item, types[j], keys[j], loj, upj, b, refLo, refUp, 0.2, 1e-6))
                    continue;
                // The negated form also discards NaN, and a gain of 1e-12 or less is not worth an
                // update.
                if (!(b > -1e12) || (hasLo && !(b > loj + 1e-12))) continue;
                ++numTightened;
                if (hasUp && b > upj) {
                    // Bounds that cross clearly mean the row cannot be met, and the pass ends with
                    // this bound unapplied and earlier ones kept. With tolPrim 1e-6 and upj = 5, a
                    // bound of 5.00005 is within 1e-4 and is set to 5.
                    if (upj - b < -100 * tolPrim) return;
                    b = upj;
                }
                // The activity that counts this column at its lower bound moves with it.
                const bool wasMissing = !hasLo || loj < -1e12;
                // Keeps the activity current without summing again. For a = 2, raising the bound
                // from 1 to 3 adds 4; a bound that was missing had contributed 0, so a new bound
                // of 3 adds 6 and one infinite term goes away.
                const double delta = a * (b - (wasMissing ? 0 : loj));
                if (a > 0) {
                    act.minAct += delta;
                    if (wasMissing) --act.infMin;
                } else {
                    act.maxAct += delta;
                    if (wasMissing) --act.infMax;
                }
                // Must follow the delta above, which still needs the old bound.
                loj = b;
                hasLo = true;
                target.ApplyLo(column, b);
            } else {
                if (!FinishDerived(b, false, onlyMissing, hasUp, a, used, integer, tolInt)) continue;
                if (!IsUpBoundTighterRef(item, types[j], keys[j], loj, upj, b, refLo, refUp, 0.2, 1e-6))
                    continue;
                if (!(b < 1e12) || (hasUp && !(b < upj - 1e-12))) continue;
                ++numTightened;
                if (hasLo && b < loj) {
                    if (b - loj < -100 * tolPrim) return;
                    b = loj;
                }
                const bool wasMissing = !hasUp || upj > 1e12;
                const double delta = a * (b - (wasMissing ? 0 : upj));
                // The upper bound counts in the largest activity for a > 0 and in the smallest for
                // a < 0, the reverse of the lower bound case.
                if (a > 0) {
                    act.maxAct += delta;
                    if (wasMissing) --act.infMax;
                } else {
                    act.minAct += delta;
                    if (wasMissing) --act.infMin;
                }
                upj = b;
                hasUp = true;
                target.ApplyUp(column, b);
            }
        }
    }
}

// Wrapper for a sparse cut: the row goes through arrays and is filled back from them afterwards.
// Its flag argument is the LP space switch of the array version.
void PropagateCut(TreeWorker& worker, SparseVector<double, false>& cut, char& key, double& lo, double& up,
                  bool useLocalData, double tolPrim, double tolInt, double eps, bool flag,
                  int& numTightened) {
    Tools& tools = worker.GetTools();
    SmartPtrPool<int> idx(&tools, 1, __FILE__, __LINE__);
    SmartPtrPool<double> val(&tools, 1, __FILE__, __LINE__);
    int nz = CopyCutToArrays(cut, idx.GetPtr(), val.GetPtr());
    bool local = false;
    PropagateCut(worker, key, lo, up, nz, idx.GetPtr(), val.GetPtr(), useLocalData, flag, local, numTightened,
                 tolPrim, tolInt, eps);
    RefillCutFromArrays(cut, nz, idx.GetPtr(), val.GetPtr());
}

}  // namespace tvo
