// The LP frame behind the network test: presolve, dualization and scaling, the simplex in the
// run's precision (switching to long double when the double run asks for it), undoing of the
// transforms, postsolve and the long double clean-up re-solve of the model's own problem.
#include <algorithm>
#include <ostream>

#include "optimize/optimize.h"
#include "optimize/solvehelpers.h"
#include "presolve/internpresolve.h"
#include "rowcol/fakerowcoldata.h"
#include "rowcol/rowcoldata.h"
#include "simplex/lu/lu.h"
#include "simplex/simplex.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/excinfo.h"
#include "tools/info.h"
#include "tools/param.h"
#include "tools/tools.h"
#include "transform/lptransform.h"

namespace tvo {

namespace {

// The tolerances handed to the unscaling never go below this.
constexpr double kUnscaleTolFloor = 1e-6;
// Passed to the unscaling for its two further tolerances, which have no effect.
constexpr double kUnscaleTolUnused = 1e-8;

}  // namespace

// Presolve works on the model's own arrays, and the transform then wraps the smaller problem
// presolve exposes. Undoing runs strictly backwards: unscale, undualize, postsolve. The clean-up
// comes last because it reads the model's full-size data and the solution postsolve has restored.
// Both early returns go through PostSolveLP too, so the model is not left in its reduced form.
void Optimizer::SolveThroughPresolve(bool quad) {
    TVO_TRY {
        CallbackHandle presolveHandle = MakeHandle(&intInfo_, &dbInfo_, &tools_);
        InternPresolve presolve(tools_, numCons_, numVars_, intParams_, dbParams_, objConst_, consData_,
                                varsData_, matrixCols_, matrixRows_, simHistory_, lu_, luQuad_, sol_,
                                solQuad_, nullptr, intInfo_, dbInfo_, nullptr, callback_, &presolveHandle,
                                callbackUserData_);
        presolve.keepEntryOrder_ = keepEntryOrder_;
        try {
            presolve.PreSolveLP();
        } catch (const Exc& e) {
            // Codes other than a user stop go on to the outer handler without a postsolve here.
            if (e.code_ != TvoRetUserTerm) throw;
            // A stop in presolve: the host's problem comes back whole, the stop as a return code.
            presolve.PostSolveLP();
            // Recorded after the postsolve, which has to run first even though the run is being
            // given up.
            RecordStatus(TvoRetUserTerm);
            return;
        }
        if (!presolve.IsUndecided()) {
            // Infeasible, unbounded or aborted in presolve: no simplex runs.
            presolve.PostSolveLP();
            // No status is recorded on this path; what PostSolveLP leaves is the outcome.
            return;
        }

        const bool startPoint = sol_.IsDefined();
        LpTransform transform(&tools_, presolve.GetNumCons(), presolve.GetNumVars(), presolve.GetIntParams(),
                              presolve.GetDbParams(), presolve.GetConsData(), presolve.GetVarsData(),
                              presolve.GetObjConst(), presolve.GetMatrix(), presolve.GetMatrixTranspose(),
                              presolve.GetSimHistory(), presolve.GetLu(), presolve.GetLuQuad(),
                              presolve.GetLpSol(), presolve.GetSolQuad(), presolve.GetIntInfo(),
                              presolve.GetDbInfo());
        bool scale = startPoint ? IntParam(TvoPrmIntSimScaleHotstart) == 1 : IntParam(TvoPrmIntSimScale) == 1;
        const bool dualize = transform.DoDualize();
        if (dualize) transform.Dualize();
        if (scale) transform.Scale(false);
        // Read now: while dualized the two tolerances are exchanged.
        auto undoScale = [&] {
            // The larger of the parameter and the floor is handed over: a tolerance of 1e-9
            // becomes 1e-6, while 1e-5 stays 1e-5. The parameters are looked up when the lambda is
            // called, so each call has to come before UndoDualize.
            transform.UndoScale(std::max(DbParam(TvoPrmDbSimTolPrim), kUnscaleTolFloor),
                                std::max(DbParam(TvoPrmDbSimTolDual), kUnscaleTolFloor), kUnscaleTolUnused,
                                kUnscaleTolUnused);
        };

        bool cleanUpStart = SolveTransformed(transform, quad, startPoint);
        if (scale && transform.GetSol()->GetSolStatus() == TvoSolStatDualInf) {
            // Scaling can leave reduced costs a few tolerances wrong where the problem as given
            // has none: the verdict stands only when the unscaled problem, continued from the
            // same basis, ends with it too.
            undoScale();
            // Cleared so that the common exit path below does not unscale a second time.
            scale = false;
            cleanUpStart = SolveTransformed(transform, quad, true);
        }

        if (scale) undoScale();
        if (dualize) {
            // Comes after the unscaling because scaling was applied on top of the dualized
            // problem.
            transform.UndoDualize();
            // The dualized problem has its own row count, and a switch to long double sizes the
            // factor by it. The dimension goes back to the model's rows before postsolve and the
            // clean-up use lu_.
            lu_.SetDim(numCons_);
        }
        presolve.PostSolveLP();
        if (presolve.NeedsCleanup() || transform.NeedExtraSolve()) CleanUpSolve(quad, cleanUpStart);
    }
    TVO_CATCH
}

// Solves the transformed problem once and leaves the result in the transform's double solution,
// whichever precision ran. The return value is not a success flag: it is the start flag for a
// later CleanUpSolve. A long double run gives back startPoint; a double run gives back whether
// sol_ was defined just before the simplex started.
bool Optimizer::SolveTransformed(LpTransform& transform, bool quad, bool startPoint) {
    TVO_TRY {
        CallbackHandle handle = MakeHandle(transform.GetIntInfo(), transform.GetDbInfo(), &tools_);
        FakeRowColData fakeCons(*transform.GetConsData(), 0);
        FakeRowColData fakeVars(*transform.GetVarsData(), 1);

        if (quad) {
            // The long double factor and solution must be sized and filled from the double ones
            // before the simplex starts on them.
            PrepareQuad(transform);
            Simplex<long double> simplex(
                &tools_, &tools_.GetLog(), transform.GetNumCons(), transform.GetNumVars(),
                transform.GetIntParams(), transform.GetDbParams(), &fakeCons, &fakeVars,
                transform.GetObjConst(), transform.GetMatrixCols(), transform.GetMatrixRows(),
                transform.GetSimHistory(), transform.GetLuQuad(), transform.GetSolQuad(),
                transform.GetIntInfo(), transform.GetDbInfo(), &transform, callback_, &handle,
                callbackUserData_, false, false);
            simplex.SetHotStart(startPoint);
            // The simplex is built on the FakeRowColData wrappers; the real row and column data
            // behind them is handed over separately here.
            simplex.SetOrgRowColData(transform.GetConsData(), transform.GetVarsData());
            simplex.SetIsQuad();
            simplex.Optimize();
            RecordStatus(simplex.GetStatus());
            // A result such as a reduced cost of 1e310 fits a wider long double but no double. It
            // is reported as numerical trouble after the simplex's own status has been recorded.
            if (!CopyBackFromQuad(transform)) RecordStatus(TvoRetNumerical);
            return startPoint;
        }

        Simplex<double> simplex(&tools_, &tools_.GetLog(), transform.GetNumCons(), transform.GetNumVars(),
                                transform.GetIntParams(), transform.GetDbParams(), &fakeCons, &fakeVars,
                                transform.GetObjConst(), transform.GetMatrixCols(), transform.GetMatrixRows(),
                                transform.GetSimHistory(), transform.GetLu(), transform.GetSol(),
                                transform.GetIntInfo(), transform.GetDbInfo(), &transform, callback_, &handle,
                                callbackUserData_, false, false);
        simplex.SetHotStart(startPoint);
        simplex.SetOrgRowColData(transform.GetConsData(), transform.GetVarsData());
        const bool cleanUpStart = sol_.IsDefined();
        simplex.Optimize();
        RecordStatus(simplex.GetStatus());

        if (simplex.GetSwitchToQuad()) {
            tools_.Logs(TvoStrInfo, LogSrcOptimizer, false) << L"Improving numerical precision" << std::endl;
            // The request is reset before this object's state is passed on to the long double
            // simplex.
            simplex.ClearSwitchToQuad();
            // Called after the double run, so the copied solution, dual weights and factor
            // parameters are those it stopped with, and its work is continued rather than
            // repeated.
            PrepareQuad(transform);
            // The second to last argument is true here and false in the direct long double run
            // above. CleanUpSolve passes !quad in the same place, so it is true where a long
            // double run follows a double one.
            Simplex<long double> quadSimplex(
                &tools_, &tools_.GetLog(), transform.GetNumCons(), transform.GetNumVars(),
                transform.GetIntParams(), transform.GetDbParams(), &fakeCons, &fakeVars,
                transform.GetObjConst(), transform.GetMatrixCols(), transform.GetMatrixRows(),
                transform.GetSimHistory(), transform.GetLuQuad(), transform.GetSolQuad(),
                transform.GetIntInfo(), transform.GetDbInfo(), &transform, callback_, &handle,
                callbackUserData_, true, false);
            // Reads from the double simplex, which therefore has to stay alive until this call is
            // done.
            quadSimplex.SimUpdateNonInputs(simplex);
            quadSimplex.SetIsQuad();
            quadSimplex.Optimize();
            RecordStatus(quadSimplex.GetStatus());
            if (!CopyBackFromQuad(transform)) RecordStatus(TvoRetNumerical);
        }
        return cleanUpStart;
    }
    TVO_CATCH
}

// Re-solves the model's own problem in long double, whatever precision the main run used. It needs
// the postsolved solution in sol_, which seeds the long double copy, and passes no transform
// because all of them are undone by now. Only factor parameters are exchanged with lu_, not the
// dual weights that PrepareQuad also copies. A result too large for double ends as
// TvoRetNumerical.
void Optimizer::CleanUpSolve(bool quad, bool startPoint) {
    // The perturbation level is zeroed before the simplex is built on the same parameter table.
    // The inner block destroys the simplex before its factor parameters and solution are copied
    // back.
    TVO_TRY {
        tools_.Logs(TvoStrInfo, LogSrcOptimizer, false) << L"Solution needs cleaning" << std::endl;
        // No perturbation in the re-solve; the model's optimize entry restores the table.
        intParams_.GetElem(TvoPrmIntSimPerturbLevel).Get(ParamCur) = 0;
        FakeRowColData fakeCons(consData_, 0);
        FakeRowColData fakeVars(varsData_, 1);
        CallbackHandle handle = MakeHandle(&intInfo_, &dbInfo_, &tools_);
        if (!quad)
            tools_.Logs(TvoStrInfo, LogSrcOptimizer, false) << L"Improving numerical precision" << std::endl;

        luQuad_.SetDim(numCons_);
        solQuad_.Copy(sol_, false);
        luQuad_.CopyParams(lu_);
        {
            Simplex<long double> simplex(&tools_, &tools_.GetLog(), numCons_, numVars_, &intParams_,
                                         &dbParams_, &fakeCons, &fakeVars, objConst_, &matrixCols_,
                                         &matrixRows_, &simHistory_, &luQuad_, &solQuad_, &intInfo_, &dbInfo_,
                                         nullptr, callback_, &handle, callbackUserData_, !quad, false);
            simplex.SetOrgRowColData(&consData_, &varsData_);
            simplex.SetIsQuad();
            simplex.SetHotStart(startPoint);
            simplex.ClearUseBoundTight();
            simplex.SetRemovePerturbAtOpt();
            simplex.Optimize();
            RecordStatus(simplex.GetStatus());
        }
        lu_.CopyParams(luQuad_);
        if (!CopySolFromQuad(sol_, solQuad_)) RecordStatus(TvoRetNumerical);
    }
    TVO_CATCH
}

}  // namespace tvo
