// One MIP solve from its first module event to its last: the consistency checks, the
// reformulation of special ordered sets, the presolved part and the way back, with the handlers
// that decide what is mapped back when a stage fails.
//
// The handlers nest from the outside in: the function's guard; the outer handler (return code,
// end event); the reformulation handler (undo of the reformulation, information items); the
// presolve and search handlers (mip_presolve.cpp). Codes 2 and 33 skip every mapping back: after
// them nothing the failed stage left can be trusted.
#include <ostream>

#include "memmanager/memman.h"
#include "mip/mip.h"
#include "mip/mipstatsmove.h"
#include "presolve/internpresolve.h"
#include "simplex/lu/lu.h"
#include "solution/sol.h"
#include "solution/solutionpool.h"
#include "tools/exc.h"
#include "tools/info.h"
#include "tools/simhistory.h"
#include "transform/miptransform.h"

namespace tvo {

namespace {

// Forgets the running presolve on every way out of the stage that holds it.
struct RunningPresolve {
    InternPresolve*& slot;
    RunningPresolve(InternPresolve*& s, InternPresolve& presolve) : slot(s) { slot = &presolve; }
    RunningPresolve(const RunningPresolve&) = delete;
    RunningPresolve& operator=(const RunningPresolve&) = delete;
    ~RunningPresolve() { slot = nullptr; }
};

}  // namespace

void Mip::WriteModuleEvent(TvoWhere where) {
    TVO_TRY {
        // A quiet event writes nothing but keeps the MIP clock of the log running.
        const bool quiet =
            intParams_.GetElem(TvoPrmIntLogNoModuleMessage).Get(ParamCur) != 0 || restartCount_ != 0;
        std::wostream& os =
            tools_.Logs(TvoStrLog, LogSrcMip, where, intParams_, dbParams_, *intInfo_, *dbInfo_, quiet);
        if (!quiet) os << L"" << std::endl;
    }
    TVO_CATCH
}

void Mip::CheckSizes(Tools& tools, int numCons, int numVars, const RowColData& cons, const RowColData& vars,
                     const Matrix& byCol, const Matrix& byRow) const {
    TVO_TRY {
        if (cons.GetSize() != numCons || vars.GetSize() != numVars) TVO_THROW(TvoRetPosBug);
        if (byCol.GetCons() != numCons || byCol.GetVars() != numVars) TVO_THROW(TvoRetPosBug);
        // The row-ordered copy is the transpose: its variables are the constraints.
        if (byRow.GetVars() != numCons || byRow.GetCons() != numVars) TVO_THROW(TvoRetPosBug);
        CheckWorkSizes(tools, numCons, numVars);
    }
    TVO_CATCH
}

void Mip::CheckWorkSizes(const Tools& tools, int numCons, int numVars) {
    const MemManager& mem = *tools.GetMem();
    const unsigned long m = static_cast<unsigned long>(numCons);
    const unsigned long n = static_cast<unsigned long>(numVars);
    if (mem.GetSize(0) < m || mem.GetSize(1) < n || mem.GetSize(2) < m + n) TVO_THROW(TvoRetPosBug);
}

void Mip::Optimize() {
    TVO_TRY {
        WriteModuleEvent(TvoWhereOptMipStart);
        CheckSizes(tools_, numCons_, numVars_, consData_, varsData_, matrixByCol_, matrixByRow_);
        try {
            MipTransform transform(tools_, numCons_, numVars_, intParams_, dbParams_, objConst_, consData_,
                                   varsData_, matrixByCol_, matrixByRow_, numSos_, sosTypes_, sosMatrix_,
                                   sol_, solPool_, intInfo_, dbInfo_, debugSol_);
            transform.Reformulate();
            debugSol_ = transform.GetDebugSol();
            try {
                OptimizeReformulated(transform);
            } catch (...) {
                // The presolve and its inputs are gone by now; the reformulation is still here.
                const int code = ExcCurrentCode();
                returnCode_ = code;
                if (MapsBack(code)) {
                    transform.UndoReformulate();
                    debugSol_ = transform.GetDebugSol();
                }
                UpdateInfo();
                throw;
            }
        } catch (...) {
            returnCode_ = ExcCurrentCode();
            WriteModuleEvent(TvoWhereOptMipEnd);
            throw;
        }
        WriteModuleEvent(TvoWhereOptMipEnd);
    }
    TVO_CATCH
}

void Mip::OptimizeReformulated(MipTransform& transform) {
    Tools& tools = *transform.GetTools();
    const int m = transform.GetNumCons();
    const int n = transform.GetNumVars();
    CheckSizes(tools, m, n, *transform.GetConsData(), *transform.GetVarsData(), *transform.GetMatrixCols(),
               *transform.GetMatrixRows());

    // The presolve's inputs, destroyed in reverse order after the presolve.
    CallbackHandle presolveContext = CallbackHandle();
    presolveContext.intInfo = intInfo_;
    presolveContext.dbInfo = dbInfo_;
    presolveContext.tools = &tools;
    Sol<long double> solQuad(&tools);
    SolutionPool& pool = *transform.GetSolPool();
    Sol<double>& sol = *transform.GetSol();
    // Incoming solutions reach the presolve only when hot starts are on and there are any.
    if (intParams_.GetElem(TvoPrmIntMipHotstart).Get(ParamCur) == 0 || pool.GetSize() == 0) {
        pool.Clear();
        sol.Undefine();
    }
    solQuad.ExpandCons(m);
    solQuad.ExpandVars(n);
    Lu<double> lu(&tools, transform.GetMatrixCols());
    lu.SetDim(m);
    Lu<long double> luQuad(&tools, transform.GetMatrixCols());
    luQuad.SetDim(m);
    SimHistory simHistory;

    if (Sol<double>* debug = transform.GetDebugSol()) {
        tools.Logs(TvoStrDebug, LogSrcMip, __FILE__, __LINE__, false)
            << L"Debug sol in mip before presolve : " << std::endl;
        debug->DisplayQuality(TvoStrDebug, m, n, *transform.GetConsData(), *transform.GetVarsData(),
                              *transform.GetMatrixCols(), *transform.GetMatrixRows(), transform.GetObjConst(),
                              1e-6, 1e-6, 1e-6, true, false, nullptr, nullptr, nullptr);
    }

    InternPresolve presolve(tools, m, n, *transform.GetIntParams(), *transform.GetDbParams(),
                            transform.GetObjConst(), *transform.GetConsData(), *transform.GetVarsData(),
                            *transform.GetMatrixCols(), *transform.GetMatrixRows(), simHistory, lu, luQuad,
                            sol, solQuad, &pool, *intInfo_, *dbInfo_, transform.GetDebugSol(), callback_,
                            &presolveContext, userData_);
    RunningPresolve running(presolve_, presolve);
    // A long presolve looks at the solve's clock between its reductions, as the search does.
    presolve.SetTimeLimitTest([this] { return TimeLimitUsedUp(); });
    // Owned by the presolve from the moment each exists. They live in the presolve's index space,
    // the reformulated problem's (which the rows and columns of special ordered sets extend): the
    // presolve re-indexes them with its own maps and checks their sizes against its problem. The
    // moves between them and the Mip's own stores translate the two shapes.
    presolve.SetLogics(new Logics(&tools_, m, n));
    presolve.SetPseudoCost(new PseudoCost(tools_, m, n));
    presolve.SetInference(new Inference(tools_, m, n));
    presolve.SetBranchLog(new BranchLog(tools_, m, n));

    PresolveStage(transform, presolve);
    OptimizePresolved(transform, presolve);

    presolve_ = nullptr;
    UpdateInfo();
    transform.UndoReformulate();
    debugSol_ = transform.GetDebugSol();
}

void Mip::OptimizePresolved(MipTransform& transform, InternPresolve& presolve) {
    // Whether the postsolve has been entered: it maps back once, also when it fails itself.
    bool postsolveEntered = false;
    try {
        SolutionPool& pool = presolve.GetSolPool();
        const bool searched = presolve.IsUndecided();
        if (searched) {
            BranchCutStage(presolve);
        } else {
            pool.Clear();
            pool.SetSolStatus(transform.GetSol()->GetSolStatus());
        }
        SettleStatus(presolve, searched);
        postsolveEntered = true;
        presolve.PostSolveMIP();
        debugSol_ = presolve.GetDebugSol();
        if (searched) CheckPostsolvedPool(transform);
        MoveStatsIfHeld(pseudoCost_, presolve.GetPseudoCost());
        MoveStatsIfHeld(inference_, presolve.GetInference());
        MoveStatsIfHeld(branchLog_, presolve.GetBranchLog());
        MoveStatsIfHeld(logics_, presolve.GetLogics());
    } catch (...) {
        const int code = ExcCurrentCode();
        returnCode_ = code;
        if (MapsBack(code) && !postsolveEntered) presolve.PostSolveMIP();
        debugSol_ = presolve.GetDebugSol();
        throw;
    }
}

}  // namespace tvo
