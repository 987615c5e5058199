// Tree worker: bringing the kept node-LP solution, basis and factor back into agreement without a
// solve, the dual feasibility test of the kept duals, and rows of the basis inverse.
#include <cmath>

#include "matrix/matrix.h"
#include "rowcol/fakerowcoldata.h"
#include "rowcol/rowcoldata.h"
#include "simplex/lu/lu.h"
#include "simplex/simplex.h"
#include "simplex/solfeasitems.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/tools.h"
#include "tree/treeworker.h"
#include "vector/sparsevector.h"

namespace tvo {

namespace {

constexpr double kValidateDropTol = 1e-12;

// A double simplex over the worker's node-LP objects, working on its factor and solution in place.
struct NodeLpSimplex {
    NodeLpSimplex(Tools& tools, int rows, int cols, Param<int>& intParam, Param<double>& dbParam,
                  RowColData& cons, RowColData& vars, double objConst, Matrix& byCol, Matrix& byRow,
                  SimHistory& history, Lu<double>& lu, Sol<double>& sol, Info<long long>& intInfo,
                  Info<double>& dbInfo)
        : fakeCons(cons, 0),
          fakeVars(vars, 1),
          simplex(&tools, &tools.GetLog(), rows, cols, &intParam, &dbParam, &fakeCons, &fakeVars, objConst,
                  &byCol, &byRow, &history, &lu, &sol, &intInfo, &dbInfo, nullptr, nullptr, nullptr, nullptr,
                  true, true) {}
    FakeRowColData fakeCons;
    FakeRowColData fakeVars;
    Simplex<double> simplex;
};

}  // namespace

#define TVO_NODE_LP_SIMPLEX(name)                                                                      \
    NodeLpSimplex name(*lpTools_, lpCons_ + numLpCuts_, lpVars_, intParam_, dbParam_, *lpConsData_,    \
                       *lpVarsData_, lpObjConst_, *lpMatrixByCol_, *lpMatrixByRow_, simHistory_, *lu_, \
                       *lpSol_, intInfo_, dbInfo_)

void TreeWorker::ValidatePrimSol(bool copyBack) {
    TVO_TRY {
        if (!luValid_) TVO_THROW(TvoRetPosBug);
        if (primValid_) return;
        {
            TVO_NODE_LP_SIMPLEX(s);
            s.simplex.SimCalcPrimal(kValidateDropTol);
            s.simplex.SimCopyXbToSol();
        }
        primValid_ = true;
        if (copyBack) ComCopySol2Original();
    }
    TVO_CATCH
}

void TreeWorker::ValidateDualSol(bool copyBack) {
    TVO_TRY {
        if (!luValid_) TVO_THROW(TvoRetPosBug);
        if (dualValid_) return;
        {
            TVO_NODE_LP_SIMPLEX(s);
            s.simplex.SimCalcDual(kValidateDropTol);
            s.simplex.SimCalcDualSlacks();
        }
        dualValid_ = true;
        if (copyBack) ComCopySol2Original();
    }
    TVO_CATCH
}

// The simplex's start step reuses the factor when it is valid and of the node LP's dimension, and
// otherwise refactors it from the basis of the kept solution (repairing a singular one).
void TreeWorker::ValidateSolAndLu(bool luOnly) {
    TVO_TRY {
        TVO_NODE_LP_SIMPLEX(s);
        const int rows = lpCons_ + numLpCuts_;
        if (lu_->GetDim() != rows) {
            lu_->SetDim(rows);
            luValid_ = false;
        }
        s.simplex.SetLuValid(luValid_);
        if (!luOnly) {
            s.simplex.SetPrimValid(primValid_);
            s.simplex.SetDualValid(dualValid_);
        }
        TvoOptimizer dual = TvoOptDual;
        s.simplex.InitSolution(dual);
        luValid_ = s.simplex.GetLuValid();
        if (!luOnly && luValid_) {
            // The start step only settles the factor; the values whose flags are down come from it.
            if (!s.simplex.GetPrimValid()) {
                s.simplex.SimCalcPrimal(kValidateDropTol);
                s.simplex.SimCopyXbToSol();
                s.simplex.SetPrimValid(true);
            }
            if (!s.simplex.GetDualValid()) {
                s.simplex.SimCalcDual(kValidateDropTol);
                s.simplex.SimCalcDualSlacks();
                s.simplex.SetDualValid(true);
            }
        }
        if (!luOnly) {
            primValid_ = s.simplex.GetPrimValid();
            dualValid_ = s.simplex.GetDualValid();
        }
        if (!luValid_) TVO_THROW(TvoRetPosBug);
        // The next solve starts from the node solution, which must hold the values the flags now
        // vouch for: a warm start from stale basic values can misjudge the node LP as cut off.
        if (!luOnly) ComCopySol2Original();
    }
    TVO_CATCH
}

namespace {

// Whether no item of one family has a dual beyond tol (at least 0) by the simplex's per-item
// measure. That measure's maximum starts at 0 and only grows, so the first item beyond tol settles
// the answer.
bool DualsWithin(int count, const char* stat, const double* duals, const char* keys, double tol) {
#pragma GCC unroll 2
    for (int i = 0; i < count; ++i)
        if (feasitems::DualBeyond(stat[i], keys[i], duals[i], tol)) return false;
    return true;
}

}  // namespace

bool TreeWorker::SolIsDualFeas() {
    TVO_TRY {
        if (!dualValid_) TVO_THROW(TvoRetPosBug);
        // The factor reads the node LP, as a simplex on it sets.
        lu_->SetAMatrix(lpMatrixByCol_.get());
        // As the simplex's dual measure does, the record's arrays are taken for writing and its
        // status is set again: its key lists and statistics go stale.
        Sol<double>& sol = *lpSol_;
        const TvoSolStatus status = sol.GetSolStatus();
        sol.ModifyKs();
        sol.SetSolStatus(status);
        // Feasible when the largest measure is within the tolerance, which a negative or NaN
        // tolerance never is. The measure itself does not depend on the tolerance.
        const double tol = dbParam_.GetElem(TvoPrmDbSimTolDual).Get(ParamCur);
        if (!(tol >= 0.0)) return false;
        const int rows = lpCons_ + numLpCuts_;
        return DualsWithin(rows, sol.GetKs(), sol.GetY(), lpConsData_->GetKeys(), tol) &&
               DualsWithin(lpVars_, sol.GetKx(), sol.GetRc(), lpVarsData_->GetKeys(), tol);
    }
    TVO_CATCH
    return false;
}

#undef TVO_NODE_LP_SIMPLEX

void TreeWorker::ComGetInvRowB(int r, SparseVector<double, false>& out) {
    TVO_TRY {
        if (!luValid_) TVO_THROW(TvoRetPosBug);
        const int maxRows = GetMaxRows();
        if (r < 0 || r >= maxRows || r >= lu_->GetDim()) TVO_THROW(TvoRetPosBug);
        out.Clear();
        // The unit row comes from the worker's own pool and goes back on every path.
        SparseVector<double, false> unit(lpTools_.get(), maxRows, 0);
        unit.AddIdx(r, 1.0);
        lu_->BtranAuto(unit, out, BtranInvRow, kValidateDropTol, true);
    }
    TVO_CATCH
}

}  // namespace tvo
