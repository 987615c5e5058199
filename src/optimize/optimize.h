// The driver that one optimization of a model runs through.
//
// The model's optimize entry builds one Optimizer on its stack per attempt, over references to the
// model's own members, runs one frame, reads the return code and lets the object go. The
// Optimizer owns nothing: every member is a plain value copied at construction or a reference to
// an object of the model that outlives it.
//
// Statuses of a solve (limits, user stop, numerical trouble) are carried in the return code, not
// thrown. The frames change current values in the parameter tables they are given; the model's
// optimize entry restores the tables after the run.
//
//   optimize.cpp      construction, the frame prologue and epilogue, the LP frame
//   optimizemip.cpp   the MIP frame
//   frameguards.h     the frame's closing and maximization guards
//   optimizelp.cpp    the simplex passes of the LP frame and its clean-up re-solve
//   networksolve.cpp  the network solve (SolveNetwork)
//   feasibilitycheck.cpp  the primal feasibility check behind an unbounded verdict
#ifndef TVO_OPTIMIZE_OPTIMIZE_H
#define TVO_OPTIMIZE_OPTIMIZE_H

#include "memmanager/memstl.h"
#include "mip/mipsolver.h"
#include "model/callbackhandle.h"

namespace tvo {

class Tools;
class RowColData;
class Matrix;
class SimHistory;
class MipHistory;
class SolutionPool;
class LpTransform;
template <class T>
class Param;
template <class T>
class Info;
template <class T>
class Lu;
template <class T>
class Sol;

class Optimizer {
public:
    // The members in their order; returnCode and restartLevel start at 0. Nothing is copied or
    // checked.
    Optimizer(Tools& tools, int numCons, int numVars, Param<int>& intParams, Param<double>& dbParams,
              RowColData& consData, RowColData& varsData, double objConst, Matrix& matrixCols,
              Matrix& matrixRows, int numSos, TvoVector<int>& sosTypes, Matrix* sosMatrix,
              SimHistory& simHistory, MipHistory& mipHistory, Lu<double>& lu, Lu<long double>& luQuad,
              Sol<double>& sol, Sol<long double>& solQuad, SolutionPool& solPool, Info<long long>& intInfo,
              Info<double>& dbInfo, Sol<double>* debugSol, OptimizeCallback callback, void* callbackUserData);
    ~Optimizer() = default;
    Optimizer(const Optimizer&) = delete;
    Optimizer& operator=(const Optimizer&) = delete;

    void SetRestartLevel(int level) { restartLevel_ = level; }
    // The matrices were shuffled on purpose: presolve keeps their entry order.
    void SetKeepEntryOrder(bool keep) { keepEntryOrder_ = keep; }
    // The last non-zero status of any pass of the run; 0 when the run ended normally (also for an
    // infeasible or unbounded problem: the solution's status tells).
    int GetReturnCode() const { return returnCode_; }

    // The LP frame: presolve, dualization and scaling, the simplex in double or long double,
    // undoing of the transforms, postsolve and a clean-up re-solve when needed. A maximization
    // is solved as the minimization of the negated objective and handed back in the host's sense.
    void OptimizeLP();
    // The MIP frame: hands the solve to one MIP solver over the model's members; a maximization
    // is solved as the minimization of the negated objective (rows, columns, pool, solution and
    // constant flipped, and flipped back on every way out).
    void OptimizeMIP();
    // Solves a problem whose every column is a network arc with the network simplex.
    void SolveNetwork();

    // True when there is a column and every column has exactly two entries above 1e-12 in
    // magnitude, one within 1e-12 of +1 and one within 1e-12 of -1.
    bool IsNetworkProblem() const;

private:
    friend class OptimizerPeer;
    class FrameClose;
    class MaximizationFlip;

    // The prologue and epilogue that every frame runs between; mip resets the whole simplex
    // history and clears the MIP history.
    void FramePrologue(bool mip);
    void FrameEpilogue();
    // Whether the network test runs for this start-point state.
    bool NetworkTestWanted(bool startPoint) const;
    // Presolve, transforms, simplex, undo, postsolve and clean-up (steps after the network test).
    void SolveThroughPresolve(bool quad);
    // One simplex solve of the transformed problem in the run's precision; records statuses.
    // Returns the start-point flag of the clean-up pass (for a long double run: the given one).
    bool SolveTransformed(LpTransform& transform, bool quad, bool startPoint);
    // The long double re-solve of the model's own problem from the postsolved solution.
    void CleanUpSolve(bool quad, bool startPoint);
    // Solves the problem once more from scratch with its objective at zero (relax: also with every
    // column continuous), silently and on scratch state of its own, and logs what that shows.
    // True when it proves that there is no feasible point; with keepProof the solution and the
    // information items then hold that proof. In every other case the solution, the items and
    // the return code stay as they were.
    bool ProvePrimalInfeasible(bool relax, bool keepProof);
    // Solves the LP relaxation with its own objective in the same way and logs what that shows:
    // true when it has a finite optimum, so that no ray lowers the objective.
    bool RelaxationIsBounded();
    // The solve behind both checks (zeroObjective: with the objective at zero) into sol and the
    // items given; returns its return code.
    int SolveAside(bool relax, bool zeroObjective, Sol<double>& sol, Info<long long>& intInfo,
                   Info<double>& dbInfo);
    // A dual infeasible verdict of a run that ended normally stands only with a feasible point;
    // without one the problem is reported primal infeasible.
    void ConfirmDualInfeasibleLP();
    // An "integer infeasible or unbounded" verdict without any integer solution becomes integer
    // infeasible when the LP relaxation has no feasible point or a finite optimum.
    void ConfirmUnboundedMIP();
    void RecordStatus(int status) {
        if (status != 0) returnCode_ = status;
    }
    int IntParam(int which) const;
    double DbParam(int which) const;

    Tools& tools_;
    int returnCode_;
    int numCons_;
    int numVars_;
    Param<int>& intParams_;
    Param<double>& dbParams_;
    RowColData& consData_;
    RowColData& varsData_;
    double objConst_;
    Matrix& matrixCols_;
    Matrix& matrixRows_;
    int numSos_;
    TvoVector<int>& sosTypes_;
    Matrix* sosMatrix_;
    SimHistory& simHistory_;
    MipHistory& mipHistory_;
    Lu<double>& lu_;
    Lu<long double>& luQuad_;
    Sol<double>& sol_;
    Sol<long double>& solQuad_;
    SolutionPool& solPool_;
    Info<long long>& intInfo_;
    Info<double>& dbInfo_;
    int restartLevel_;
    bool keepEntryOrder_ = false;
    Sol<double>* debugSol_;
    OptimizeCallback callback_;
    void* callbackUserData_;
    // Builds the MIP frame's solver.
    MipFactory mipFactory_ = &MakeMip;
};

}  // namespace tvo

#endif  // TVO_OPTIMIZE_OPTIMIZE_H
