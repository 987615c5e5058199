// The Optimizer: construction, the prologue and epilogue of a frame, and the LP frame's outer
// steps (precision, maximization, network test, hand-over to presolve and the simplex).
#include "optimize/optimize.h"

#include <ostream>

#include "matrix/matrix.h"
#include "mip/miphistory.h"
#include "optimize/frameguards.h"
#include "optimize/networksolve.h"
#include "optimize/solvehelpers.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/info.h"
#include "tools/param.h"
#include "tools/simhistory.h"
#include "tools/tools.h"

namespace tvo {

// Binds references and copies plain values; the two pointers for the SOS matrix and the debug
// solution are stored without being followed. keepEntryOrder_ and mipFactory_ are absent from the
// list because they take their defaults from the class.
Optimizer::Optimizer(Tools& tools, int numCons, int numVars, Param<int>& intParams, Param<double>& dbParams,
                     RowColData& consData, RowColData& varsData, double objConst, Matrix& matrixCols,
                     Matrix& matrixRows, int numSos, TvoVector<int>& sosTypes, Matrix* sosMatrix,
                     SimHistory& simHistory, MipHistory& mipHistory, Lu<double>& lu, Lu<long double>& luQuad,
                     Sol<double>& sol, Sol<long double>& solQuad, SolutionPool& solPool,
                     Info<long long>& intInfo, Info<double>& dbInfo, Sol<double>* debugSol,
                     OptimizeCallback callback, void* callbackUserData)
    : tools_(tools),
      returnCode_(0),
      numCons_(numCons),
      numVars_(numVars),
      intParams_(intParams),
      dbParams_(dbParams),
      consData_(consData),
      varsData_(varsData),
      objConst_(objConst),
      matrixCols_(matrixCols),
      matrixRows_(matrixRows),
      numSos_(numSos),
      sosTypes_(sosTypes),
      sosMatrix_(sosMatrix),
      simHistory_(simHistory),
      mipHistory_(mipHistory),
      lu_(lu),
      luQuad_(luQuad),
      sol_(sol),
      solQuad_(solQuad),
      solPool_(solPool),
      intInfo_(intInfo),
      dbInfo_(dbInfo),
      restartLevel_(0),
      debugSol_(debugSol),
      callback_(callback),
      callbackUserData_(callbackUserData) {}

// Gives the current value at the time of the call, so changes made by an earlier step of the frame
// are seen.
int Optimizer::IntParam(int which) const {
    return intParams_.GetElem(which).Get(ParamCur);
}

double Optimizer::DbParam(int which) const {
    return dbParams_.GetElem(which).Get(ParamCur);
}

// The log level is set first so that the start message already obeys the simplex level. Items are
// reset before they are marked as set, and the generator is reseeded so that each frame begins
// from the same random state.
void Optimizer::FramePrologue(bool mip) {
    TVO_TRY {
        tools_.SetLogLevel(IntParam(TvoPrmIntSimLogLevel));
        intInfo_.Reset();
        dbInfo_.Reset();
        intInfo_.MarkAllSet();
        dbInfo_.MarkAllSet();
        simHistory_.Reset(mip);
        if (mip) mipHistory_.Clear(true);
        const bool silent = IntParam(TvoPrmIntLogNoModuleMessage) != 0;
        std::wostream& os = tools_.Logs(TvoStrLog, LogSrcOptimizer, TvoWhereOptStart, intParams_, dbParams_,
                                        intInfo_, dbInfo_, silent);
        if (!silent) os << L"" << std::endl;
        tools_.Reseed();
    }
    TVO_CATCH
}

// Writes the end message and the time while the simplex log level still applies. The general level
// comes back last, so moving that step up would change which of these lines appear.
void Optimizer::FrameEpilogue() {
    TVO_TRY {
        const bool silent = IntParam(TvoPrmIntLogNoModuleMessage) != 0;
        std::wostream& os = tools_.Logs(TvoStrLog, LogSrcOptimizer, TvoWhereOptEnd, intParams_, dbParams_,
                                        intInfo_, dbInfo_, silent);
        if (!silent) os << L"" << std::endl;
        WriteOptimizerTime(tools_, LogSrcOptimizer, dbInfo_.Item(TvoInfoDbOptTime).Value());
        tools_.SetLogLevel(IntParam(TvoPrmIntLogLevel));
    }
    TVO_CATCH
}

// Each start state has its own switch, and only the value 1 turns it on. With
// TvoPrmIntSimUseNetwork at 1 and the hot-start switch at 0, a run with a start point skips the
// test.
bool Optimizer::NetworkTestWanted(bool startPoint) const {
    return (IntParam(TvoPrmIntSimUseNetwork) == 1 && !startPoint) ||
           (IntParam(TvoPrmIntSimUseNetworkHotstart) == 1 && startPoint);
}

// Stops at the first column that is no arc, so the full scan is paid only by real networks.
// Without columns the loop would accept the problem, hence the early false. A matrix not in column
// order is also refused, because the loop reads its vectors as columns.
bool Optimizer::IsNetworkProblem() const {
    if (numVars_ == 0) return false;
    // The frame's caller brought the matrix into column order with its changes applied.
    if (!matrixCols_.IsColOrder()) return false;
    for (int j = 0; j < numVars_; ++j) {
        // The ends are required by the call but not used here; only the verdict counts. Entries 1,
        // -1 and a stored 1e-13 make an arc, while 1 and -2 do not.
        int from = 0;
        int to = 0;
        if (!NetworkArcEnds(matrixCols_.GetVecLen(j), matrixCols_.GetVecIdx(j), matrixCols_.GetVecVal(j),
                            from, to)) {
            return false;
        }
    }
    return true;
}

// Whether a start point exists is read before any solve, since solving writes the same solution
// object. The closing guard is built before the flip and so is destroyed after it. The normal path
// keeps that order: the objective is turned back first, then the frame is closed.
void Optimizer::OptimizeLP() {
    TVO_TRY {
        FramePrologue(false);
        FrameClose close(*this);

        const bool quad = IntParam(TvoPrmIntSimQuadPrecision) == 1;
        const bool startPoint = sol_.IsDefined();
        const bool maximize = IntParam(TvoPrmIntObjSense) == TvoObjSenseMax;
        {
            MaximizationFlip flip(*this, maximize);
            tools_.Logs(TvoStrInfo, LogSrcOptimizer, false)
                << (maximize ? L"Solving LP problem as a maximization problem."
                             : L"Solving LP problem as a minimization problem.")
                << std::endl;

            if (NetworkTestWanted(startPoint) && IsNetworkProblem()) {
                tools_.Logs(TvoStrInfo, LogSrcOptimizer, false)
                    << L"Solving LP problem as a network problem." << std::endl;
                // This path takes no precision argument and skips the check of a dual infeasible
                // verdict.
                SolveNetwork();
            } else {
                // The network simplex proves unboundedness only from a feasible flow; presolve
                // and the dual simplex prove dual infeasibility alone.
                SolveThroughPresolve(quad);
                // Runs before the flip is undone, so the check sees the objective in the same
                // minimization form as the solve.
                ConfirmDualInfeasibleLP();
            }

            flip.Undo();
        }
        close.Close();
    }
    TVO_CATCH
}

}  // namespace tvo
