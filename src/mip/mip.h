// One MIP solve: its own copy of the problem, the branching statistics, logic store and history
// that live across its branch-and-cut runs, the statistics that add up those runs, and the
// caller's solution, pool, information tables and callback through which results leave it.
//
// Used only by the thread that created it.
#ifndef TVO_MIP_MIP_H
#define TVO_MIP_MIP_H

#include <array>
#include <memory>

#include "branchselect/branchlog.h"
#include "matrix/matrix.h"
#include "memmanager/memstl.h"
#include "mip/branchcut.h"
#include "mip/inference.h"
#include "mip/logics.h"
#include "mip/miphistory.h"
#include "mip/pseudocost.h"
#include "model/callbackhandle.h"
#include "rowcol/rowcoldata.h"
#include "tools/param.h"
#include "tools/tools.h"

namespace tvo {

class InternPresolve;
class MipTransform;
class Model;
class SolutionPool;
template <class T>
class Info;
template <class SolReal>
class Sol;

class Mip {
public:
    // Copies the problem (the matrix without its pending changes, plus its transpose) and the
    // history; keeps the other arguments' addresses. Solves nothing.
    Mip(Tools& creator, int numCons, int numVars, Param<int>& intParams, Param<double>& dbParams,
        double objConst, RowColData& consData, RowColData& varsData, Matrix& matrix, int numSos,
        TvoVector<int>* sosTypes, Matrix* sosMatrix, MipHistory& history, Sol<double>* sol,
        SolutionPool* solPool, Info<long long>* intInfo, Info<double>* dbInfo, int subMipLevel,
        Sol<double>* debugSol, OptimizeCallback callback, void* callbackContext, void* userData);
    Mip(const Mip&) = delete;
    Mip& operator=(const Mip&) = delete;
    // Frees a restart model still held; the caller's objects stay.
    ~Mip();

    // --- accessors (mip.cpp) ------------------------------------------------------------------------
    int GetNumCons() const { return numCons_; }
    int GetNumVars() const { return numVars_; }
    // The given objective is the user's times f (a sub-MIP's is its worker's, already scaled).
    void SetObjFactor(double f) { objFactor_ = f; }
    Param<int>& GetIntParams() { return intParams_; }
    Param<double>& GetDbParams() { return dbParams_; }
    Info<long long>* GetIntInfo() { return intInfo_; }
    Sol<double>* GetSol() { return sol_; }
    SolutionPool* GetSolPool() { return solPool_; }
    void SetReturnCode(int code) { returnCode_ = code; }
    int GetReturnCode() const { return returnCode_; }
    // Gains in the units of the given objective.
    PseudoCost& GetPseudoCost() { return pseudoCost_; }
    Inference& GetInference() { return inference_; }
    BranchLog& GetBranchLog() { return branchLog_; }
    void SetRestartCount(int count) { restartCount_ = count; }
    // Slot 76 is the pool's current size; every other slot its stored total. A Mip keeps no
    // carried bank, so withCarried changes nothing.
    long long StatGetInt(BranchCutStatItemInt item, bool withCarried) const;

    // The Mip is its own context: log, memory manager and random generator of the solve.
    Tools& GetTools() { return tools_; }

    // --- the solve (mip_optimize.cpp, mip_presolve.cpp, mip_branchcut.cpp) -----------------------------
    // One whole solve: reformulation, presolve, branch-and-cut with its restarts, postsolve and the
    // information items. The result goes to the caller's solution, pool and tables; failures are Exc
    // after the return code has taken their code.
    void Optimize();

    // --- statistics across runs (mip_stats.cpp) ---------------------------------------------------------
    // Seeds a new driver whose objective scale is objScale: its counters at 0, the earlier runs'
    // times as carried values and offsets, their bounds, incumbent and cutoffs in its units.
    void ReverseUpdateStats(BranchCut& driver, double objScale);
    // Adds a finished driver's counters and times; its bounds and gaps, and its tree's present
    // size and depth, become the Mip's; the largest tree size and depth are the maxima over runs.
    void UpdateStats(BranchCut& driver);
    // Merges the finished driver's branching statistics into the Mip's.
    void CopyBranchInfo(BranchCut& driver);
    // On a new nested Mip: continues the statistics of the Mip whose restart it serves.
    void UpdateInfoFromRestart(Mip& previous);

    // --- restarts (mip_restart.cpp) ---------------------------------------------------------------------
    // Builds the restart problem from a driver that ended asking for a restart.
    void SetUpRestart(BranchCut& driver);
    // Solves the restart problem with a nested Mip and brings its results into the presolved space.
    void DoRestart();

    // --- hot start (mip_hotstart.cpp) ---------------------------------------------------------------------
    // Repairs the presolved pool's solutions against the presolved problem and moves the ones that
    // are not feasible into hotPool.
    void SetUpHotSolutionPool(InternPresolve& presolve, SolutionPool& hotPool);

    // --- information items and timings (mip_infos.cpp) -------------------------------------------------
    // Seconds of a MIP time item (the two clocks with the earlier Mips' time when withOffsets);
    // code 33 for any other item.
    double StatGetTime(TvoInfoDb item, bool withOffsets) const;
    // Writes the MIP information items of the whole solve into the creator's tables.
    void UpdateInfo();
    // Whether the solve has used up its MIP time limit (earlier Mips' time included) or the
    // optimizer's.
    bool TimeLimitUsedUp() const;

private:
    friend class MipTestPeer;

    // Stages of Optimize, each with its own failure handler.
    void WriteModuleEvent(TvoWhere where);
    void CheckSizes(Tools& tools, int numCons, int numVars, const RowColData& cons, const RowColData& vars,
                    const Matrix& byCol, const Matrix& byRow) const;
    // Code 33 unless the memory manager's work areas are sized for numCons rows and numVars columns.
    static void CheckWorkSizes(const Tools& tools, int numCons, int numVars);
    // Whether a stage that failed with code maps its work back: never after 2 or 33.
    static bool MapsBack(int code) { return code != TvoRetSpace && code != TvoRetPosBug; }
    void OptimizeReformulated(MipTransform& transform);
    // The solve's verdict (mip_status.cpp), after the search (searched) or the presolve decided it:
    // the pool's status, checked against the search's incumbent and bound, goes to the solution and
    // the MIP status items alike.
    void SettleStatus(InternPresolve& presolve, bool searched);
    // Brings the incumbent and the bound in line with the pool's best solution; an "optimal" whose
    // gap is open becomes integer feasible. Each inconsistency is a warning; true when one was found.
    bool CheckSearchVerdict(SolutionPool& pool);
    // Whether two objective values of the search meet within the gap tolerances.
    bool WithinGapTolerances(double a, double b) const;
    void OptimizePresolved(MipTransform& transform, InternPresolve& presolve);
    // Checks the postsolved pool against the problem the presolve was built over: a solution
    // outside its rows or bounds is mended by a solve of its continuous part or dropped, and the
    // verdict follows a changed best solution (mip_postsolvecheck.cpp).
    void CheckPostsolvedPool(MipTransform& transform);
    // Solves the continuous part of sol with its integer columns fixed, from its basis; true when
    // the result is optimal and within the problem.
    bool RepairPostsolvedSol(MipTransform& transform, Sol<double>& sol);
    void PresolveStage(MipTransform& transform, InternPresolve& presolve);
    void BranchCutStage(InternPresolve& presolve);
    void RunDriver(InternPresolve& presolve, SolutionPool& hotPool, bool& restart);
    // Brings the objective-valued double slots from the scale slot 12 holds to toScale (each value
    // converted once) and sets slot 12 to it.
    static void RescaleObjectiveSlots(std::array<double, BranchCutStatDbCount>& slots, double toScale);
    // After a restart: the nested Mip's totals, which include this Mip's, become this Mip's.
    void TakeOverNestedStats(const Mip& nested);
    // The key a column of a restart solution gets back in the presolved problem, where the bounds
    // the first run tightened are open again.
    static char RestartColumnKey(char key, char boundKey, double x, double lo, double up, double tol);

    Tools tools_;
    Log* log_;
    int returnCode_;
    int numCons_;
    int numVars_;
    int subMipLevel_;
    Param<int> intParams_;
    Param<double> dbParams_;
    RowColData consData_;
    RowColData varsData_;
    double objConst_;
    double objFactor_;
    Matrix matrixByCol_;
    Matrix matrixByRow_;
    MipHistory history_;
    MipCmd mipCmd_;
    int numSos_;
    TvoVector<int>* sosTypes_;  // borrowed
    Matrix* sosMatrix_;         // borrowed, may be null
    Sol<double>* sol_;          // borrowed
    SolutionPool* solPool_;     // borrowed
    Info<long long>* intInfo_;  // borrowed
    Info<double>* dbInfo_;      // borrowed
    PseudoCost pseudoCost_;
    Inference inference_;
    BranchLog branchLog_;
    Logics logics_;
    OptimizeCallback callback_;
    void* callbackContext_;  // borrowed
    void* userData_;         // borrowed
    std::array<long long, BranchCutStatIntCount> statInt_;
    std::array<double, BranchCutStatDbCount> statDb_;
    std::array<double, kBranchCutTimeSlots> timeSlots_;
    double mipTimeOffset_;
    double branchCutTimeOffset_;
    int restartCount_;
    std::unique_ptr<Model> restartModel_;
    Sol<double>* debugSol_;       // borrowed, may be null
    Sol<double>* savedDebugSol_;  // borrowed
    InternPresolve* presolve_;    // borrowed, only while a solve runs
    // The converted debug solution of the restart problem, while SetUpRestart's swap is in place.
    std::unique_ptr<Sol<double>> restartDebugSol_;
};

}  // namespace tvo

#endif  // TVO_MIP_MIP_H
