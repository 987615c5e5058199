// The coefficient round and its generator.
#include "cuts/coeff.h"

#include <cfloat>
#include <cmath>

#include "cuts/cutround.h"
#include "cuts/cuts.h"
#include "matrix/matrix.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/helperbounds.h"
#include "tools/param.h"

namespace tvo {

namespace {

// The side "sum c_j x_j <= rhs" being tightened, with its maximal activity M over the column
// bounds and the number of terms whose needed bound is missing.
struct CoeffSide {
    // Together with maxAct this is kept current while coefficients change; the gap maxAct - rhs is
    // what decides every tightening.
    double rhs = 0;
    // Sums only the terms whose bound exists, so it is the true maximum only while ninf is 0.
    double maxAct = 0;
    int ninf = 0;
    // Counts nonzero terms on integer columns, fixed ones included; at 0 the side has nothing to
    // tighten.
    int numInt = 0;
};

}  // namespace

// Works on a sparse copy of each row side, so the LP rows stay untouched. Take 3x + 2y <= 4 with
// binary x and y: M is 5. For x, 5 - 3 < 4, so its coefficient becomes 5 - 4 = 1, the right side 4
// - 2 = 2 and M 3. For y, 3 - 2 < 2, so its coefficient becomes 1 and the right side 1. The result
// x + y <= 1 cuts off the LP point (1, 0.5), which the row allowed.
CutRet CutsCoeff::CenerateCuts(Logics& logics, int numCons, int numVars, const RowColData& cons,
                               const RowColData& vars, const Matrix& matByCol, const Matrix& matByRow,
                               Sol<double>& sol, TvoVector<int>& fracVars, TvoVector<double>& fracValues,
                               int& numCuts, int& numBounds, int limit, bool local,
                               TreeWorkerCutMethodValid valid) {
    (void)logics, (void)numVars, (void)matByCol, (void)fracVars, (void)fracValues, (void)limit, (void)valid;
    TreeWorker& worker = *worker_;
    numCuts = 0;
    numBounds = 0;
    const double tolPrim = worker.GetDbParam().GetElem(TvoPrmDbSimTolPrim).Get(1);
    // The size is the problem's column count, not the LP's, because mapped is filled with problem
    // column indices.
    const int dim = worker.GetNumVars();
    SparseVector<double, false> side(tools_, dim, 1);
    SparseVector<double, false> mapped(tools_, dim, 1);
    const char* rowKeys = cons.GetKeys();
    const double* rowLos = cons.GetLos();
    const double* rowUps = cons.GetUps();
    const char* keys = vars.GetKeys();
    const char* types = vars.GetTypes();
    const double* los = vars.GetLos();
    const double* ups = vars.GetUps();
    const TvoVector<int>* perm = local ? &worker.GetLpPermVars() : nullptr;

    for (int i = 0; i < numCons; ++i) {
        const int len = matByRow.GetVecLen(i);
        const int* ridx = matByRow.GetVecIdx(i);
        const double* rval = matByRow.GetVecVal(i);
        // The lower side is negated, so a x >= lo is handled as -a x <= -lo; a row with both
        // bounds gives two independent sides.
        for (int s = -1; s <= 1; s += 2) {
            if (s < 0 ? !HasLoBound(rowKeys[i]) : !HasUpBound(rowKeys[i])) continue;
            CoeffSide q;
            q.rhs = s < 0 ? -rowLos[i] : rowUps[i];
            side.Clear();
            for (int p = 0; p < len; ++p) {
                const double c = s * rval[p];
                const int j = ridx[p];
                if (!(std::fabs(c) > 1e-12)) continue;
                side.AddIdx(j, c);
                // The largest value of a term sits at the upper bound for a positive coefficient
                // and at the lower bound for a negative one.
                const bool has = c > 0 ? HasUpBound(keys[j]) : HasLoBound(keys[j]);
                if (has)
                    q.maxAct += c * (c > 0 ? ups[j] : los[j]);
                else
                    ++q.ninf;
                if (IsIntegerType(types[j])) ++q.numInt;
            }
            // A side that its column bounds cannot break is redundant, and without a finite M
            // there is no gap to shrink a coefficient to.
            if (q.numInt == 0 || q.ninf != 0 || !(q.maxAct > q.rhs + tolPrim)) continue;

            int sideChanges = 0;
            bool sweepChanged = true;
            // Each change moves rhs and maxAct by the same amount, so their gap stays the same. A
            // tightened coefficient equals that gap and fails the test below on the next sweep,
            // which is what ends the loop.
            while (sweepChanged && q.ninf == 0 && q.maxAct > q.rhs + tolPrim) {
                sweepChanged = false;
                for (int p = 0; p < len; ++p) {
                    const int j = ridx[p];
                    if (!IsIntegerType(types[j]) || keys[j] == TvoBndFx) continue;
                    // Read from side and not from the row, since an earlier sweep may have changed
                    // it.
                    const double c = side.Get(j);
                    if (!(std::fabs(c) > 1e-12) || q.ninf != 0 || !(q.maxAct > q.rhs + tolPrim)) continue;
                    double cNew;
                    // M - c is the largest activity with x_j one unit below its upper bound. If
                    // that is already below rhs, the coefficient can shrink to M - rhs, where the
                    // side is just tight at that point and no integer point is lost. The negative
                    // case mirrors this from the lower bound.
                    if (c > 1e-12 && q.maxAct - c < q.rhs - tolPrim)
                        cNew = std::fmax(q.maxAct - q.rhs, 0.0);
                    else if (c < -1e-12 && q.maxAct + c < q.rhs - tolPrim)
                        cNew = std::fmin(q.rhs - q.maxAct, 0.0);
                    else
                        continue;
                    const double absNew = std::fabs(cNew);
                    if (absNew < std::fabs(c)) {
                        // A shrunken value that is practically zero drops the column; one that is
                        // merely tiny, below 1e-4, would make a poorly scaled cut, so the old
                        // coefficient stays.
                        if (absNew < 1e-12)
                            cNew = 0;
                        else if (absNew < 1e-4)
                            continue;
                    } else if (absNew > 1e7) {
                        continue;
                    }
                    ++sideChanges;
                    sweepChanged = true;
                    if (std::fabs(cNew) <= 1e-12)
                        side.RemoveIdx(j);
                    else
                        side.ChangeIdx(j, cNew);
                    // cNew has the sign of c or is zero, so the same bound serves both. Shifting
                    // rhs by (cNew - c) * b leaves the side unchanged for x_j at that bound.
                    const double b = c > 0 ? ups[j] : los[j];
                    q.rhs += (cNew - c) * b;
                    q.maxAct -= c * b;
                    if (cNew != 0) q.maxAct += cNew * (cNew > 0 ? ups[j] : los[j]);
                }
            }
            // Without a change the side is only the LP row again.
            if (sideChanges == 0) continue;
            // Tested before the translation below, because sol is indexed by the same columns as
            // side.
            if (!(CutViolation(TvoBndUp, side, sol, -DBL_MAX, q.rhs) > 10 * tolPrim)) continue;
            SparseVector<double, false>* out = &side;
            if (local) {
                mapped.Clear();
                for (int p = 0; p < side.size_; ++p)
                    mapped.AddIdx((*perm)[side.items_[p].idx], side.items_[p].val);
                out = &mapped;
            }
            int tightened = 0;
            const int r =
                AddCut(worker, CutMethodTightCoeff, *out, TvoBndUp, local, local, -DBL_MAX, q.rhs, tightened);
            // Result 2 counts as a new cut and result 1 as one more bound change; the bounds
            // reported in tightened are added in every case.
            if (r == 2) {
                ++numCuts;
                numBounds += tightened;
            } else if (r == 1) {
                numBounds += tightened + 1;
            } else {
                numBounds += tightened;
            }
        }
    }
    return CutRetNone;
}

// Hands the generator to RootOnlyCutRound as a callback, which writes its counts through cuts and
// bounds.
CutRet Coeff(TreeWorker& worker, int pass, int effort, int budget, int& numCuts, int& numBounds) {
    return RootOnlyCutRound(worker, CutMethodTightCoeff, pass, effort, budget, numCuts, numBounds,
                            [&worker](int limit, bool, int& cuts, int& bounds) {
                                CutsCoeff& gen = CutGeneratorOf<CutsCoeff>(worker, CutMethodTightCoeff);
                                // All data passed here is the node LP's, so local must be true:
                                // otherwise LP column positions would reach AddCut as problem
                                // columns.
                                gen.CenerateCuts(worker.GetLogics(), worker.GetNumConsLp(),
                                                 worker.GetNumVarsLp(), worker.GetLpCons(),
                                                 worker.GetLpVars(), worker.GetLpMatrixByCol(),
                                                 worker.GetLpMatrixByRow(), worker.GetLpSol(),
                                                 worker.GetFracVars(), worker.GetFracValues(), cuts, bounds,
                                                 limit, true, TreeWorkerCutMethodValidGlobal);
                            });
}

}  // namespace tvo
