// The Optimizer: construction, the prologue and epilogue of a frame, and the LP frame's outer
// steps (precision, maximization, network test, hand-over to presolve and the simplex).
#include "optimize/optimize.h"

#include <iomanip>
#include <ostream>
#include <sstream>

#include "matrix/matrix.h"
#include "optimize/networksolve.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/info.h"
#include "tools/param.h"
#include "tools/simhistory.h"
#include "tools/tools.h"

namespace tvo {

// Closes the frame on every way out: on the normal path the caller runs the epilogue itself; an
// exception leaving the frame still gets the end event, the time line and the log level back,
// written best-effort so that the exception passing through is not replaced.
class Optimizer::FrameClose {
public:
    explicit FrameClose(Optimizer& optimizer) : optimizer_(optimizer), closed_(false) {}
    ~FrameClose() {
        if (closed_) return;
        try {
            optimizer_.FrameEpilogue();
        } catch (...) {
            optimizer_.tools_.SetLogLevel(optimizer_.IntParam(TvoPrmIntLogLevel));
        }
    }
    FrameClose(const FrameClose&) = delete;
    FrameClose& operator=(const FrameClose&) = delete;

    void Close() {
        closed_ = true;
        optimizer_.FrameEpilogue();
    }

private:
    Optimizer& optimizer_;
    bool closed_;
};

// Solves a maximization as the minimization of the negated objective: objective of rows and
// columns, solution and objective constant change sign on entry and change back on every way out.
class Optimizer::MaximizationFlip {
public:
    MaximizationFlip(Optimizer& optimizer, bool maximize) : optimizer_(optimizer), flipped_(false) {
        if (maximize) {
            Flip();
            flipped_ = true;
        }
    }
    ~MaximizationFlip() {
        try {
            Undo();
        } catch (...) {
            // Negating arrays in place allocates nothing; nothing to report here.
        }
    }
    MaximizationFlip(const MaximizationFlip&) = delete;
    MaximizationFlip& operator=(const MaximizationFlip&) = delete;

    void Undo() {
        if (!flipped_) return;
        flipped_ = false;
        Flip();
    }

private:
    void Flip() {
        optimizer_.consData_.NegateObj();
        optimizer_.varsData_.NegateObj();
        optimizer_.sol_.Maximization();
        optimizer_.objConst_ = -optimizer_.objConst_;
    }

    Optimizer& optimizer_;
    bool flipped_;
};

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

int Optimizer::IntParam(int which) const {
    return intParams_.GetElem(which).Get(ParamCur);
}

double Optimizer::DbParam(int which) const {
    return dbParams_.GetElem(which).Get(ParamCur);
}

void Optimizer::FramePrologue() {
    TVO_TRY {
        tools_.SetLogLevel(IntParam(TvoPrmIntSimLogLevel));
        intInfo_.Reset();
        dbInfo_.Reset();
        intInfo_.MarkAllSet();
        dbInfo_.MarkAllSet();
        simHistory_.Reset(false);
        const bool silent = IntParam(TvoPrmIntLogNoModuleMessage) != 0;
        std::wostream& os = tools_.Logs(TvoStrLog, LogSrcOptimizer, TvoWhereOptStart, intParams_, dbParams_,
                                        intInfo_, dbInfo_, silent);
        if (!silent) os << L"" << std::endl;
        tools_.Reseed();
    }
    TVO_CATCH
}

void Optimizer::FrameEpilogue() {
    TVO_TRY {
        const bool silent = IntParam(TvoPrmIntLogNoModuleMessage) != 0;
        std::wostream& os = tools_.Logs(TvoStrLog, LogSrcOptimizer, TvoWhereOptEnd, intParams_, dbParams_,
                                        intInfo_, dbInfo_, silent);
        if (!silent) os << L"" << std::endl;
        // Formatted apart so that the log stream keeps its own number format.
        std::wostringstream time;
        time << std::left << std::setw(12) << std::fixed << std::setprecision(3)
             << dbInfo_.Item(TvoInfoDbOptTime).Value();
        tools_.Logs(TvoStrLog, LogSrcOptimizer, false) << L"Optimizer Time  : " << time.str() << std::endl;
        tools_.SetLogLevel(IntParam(TvoPrmIntLogLevel));
    }
    TVO_CATCH
}

bool Optimizer::NetworkTestWanted(bool startPoint) const {
    return (IntParam(TvoPrmIntSimUseNetwork) == 1 && !startPoint) ||
           (IntParam(TvoPrmIntSimUseNetworkHotstart) == 1 && startPoint);
}

bool Optimizer::IsNetworkProblem() const {
    if (numVars_ == 0) return false;
    // The frame's caller brought the matrix into column order with its changes applied.
    if (!matrixCols_.IsColOrder()) return false;
    for (int j = 0; j < numVars_; ++j) {
        int from = 0;
        int to = 0;
        if (!NetworkArcEnds(matrixCols_.GetVecLen(j), matrixCols_.GetVecIdx(j), matrixCols_.GetVecVal(j),
                            from, to)) {
            return false;
        }
    }
    return true;
}

void Optimizer::OptimizeLP() {
    TVO_TRY {
        FramePrologue();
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
                SolveNetwork();
            } else {
                SolveThroughPresolve(quad);
            }

            flip.Undo();
        }
        close.Close();
    }
    TVO_CATCH
}

}  // namespace tvo
