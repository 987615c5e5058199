// The sub-MIP environments of RINS (on the worker's global problem) and RENS (on the worker's node
// LP): a problem with some columns fixed and some rows dropped is compressed and shuffled into a
// nested Mip seeded from the worker's pool; the nested solutions map back to the worker's space,
// and the nested statistics and branching knowledge go back to the worker.
//
// An environment serves one heuristic run on the worker's thread: construct, SetUpMip, change the
// nested Mip's parameters and run it, ConvertSol per solution, UpdateWorker, destroy.
#ifndef TVO_HEURISTIC_HEURTOOLS_SUBMIP_H
#define TVO_HEURISTIC_HEURTOOLS_SUBMIP_H

#include <functional>
#include <memory>

#include "heuristic/heurtools_contextwatch.h"
#include "memmanager/memstl.h"
#include "mip/miphistory.h"
#include "model/callbackhandle.h"
#include "solution/sol.h"
#include "solution/solutionpool.h"
#include "tools/info.h"
#include "tools/tools.h"
#include "tree/treeworker.h"

namespace tvo {

class Matrix;
class Mip;
class RowColData;
struct SubMipVectors;

// What both environments share; onNodeLp selects the node LP (RENS) instead of the worker's
// global problem (RINS) as the problem the vectors describe.
class SubMipEnvironment {
public:
    SubMipEnvironment(const SubMipEnvironment&) = delete;
    SubMipEnvironment& operator=(const SubMipEnvironment&) = delete;
    ~SubMipEnvironment();

    // Builds the nested Mip from the vectors: rows keyed TvoBndFr are dropped, columns keyed
    // TvoBndFx fixed at their lower bound; code 33 (and no Mip) for vectors of the wrong length.
    void SetUpMip(const SubMipVectors& v);
    // The nested Mip (null before SetUpMip).
    Mip* GetMip() { return mip_.get(); }
    // Hands the nested solve's statistics to the worker and, with a flag set, merges its branching
    // statistics into the worker's (the global environment only at the root).
    void UpdateWorker(bool inference, bool branchLog, bool pseudoCost);

    // Read-only views for checks: the compression's orders and the start solution.
    const TvoVector<int>& GetRowOrder() const { return rowOrder_; }
    const TvoVector<int>& GetColOrder() const { return colOrder_; }
    const TvoVector<double>& GetFixedActivity() const { return fixedActivity_; }
    double GetObjConst() const { return objConst_; }
    const Sol<double>& GetStartSol() const { return startSol_; }
    SolutionPool& GetPool() { return pool_; }

protected:
    SubMipEnvironment(Tools& parent, TreeWorker& worker, OptimizeCallback callback, bool onNodeLp);
    // Steps 1 to 3 of mapping a nested solution back: kept rows and free columns, and the true
    // activity of the dropped free rows.
    void MapBack(const Sol<double>& subSol);

    Tools tools_;
    // Sees the context after every member below has been freed.
    SubMipContextWatchPoint watchPoint_;
    TreeWorker* worker_;
    bool onNodeLp_;
    int rows_;  // m (or the node LP's rows)
    int cols_;  // n (or the node LP's columns)
    MipHistory history_;
    Sol<double> startSol_;
    Sol<double> result_;
    SolutionPool pool_;
    Info<long long> intInfo_;
    Info<double> dbInfo_;
    CallbackHandle handle_;
    OptimizeCallback callback_;
    std::unique_ptr<Mip> mip_;
    double objConst_ = 0.0;
    TvoVector<double> fixedActivity_;
    TvoVector<int> rowPos_;
    TvoVector<int> colPos_;
    TvoVector<int> rowOrder_;
    TvoVector<int> colOrder_;

private:
    // The problem the vectors describe: reference data, matrices, objective constant.
    const RowColData& RefCons();
    const RowColData& RefVars();
    const Matrix& ByCol();
    const Matrix& ByRow();
    // Rows of the worker's problem whose free key drops them, in the data ConvertSol reads.
    const RowColData& FreeTestCons();
    void Compress(const SubMipVectors& v, double tol, int& kept, int& free);
    void Seed(int kept, int free, const RowColData& subCons, const RowColData& subVars);
};

class SubMippingGlobal : public SubMipEnvironment {
public:
    SubMippingGlobal(Tools& parent, TreeWorker& worker, OptimizeCallback callback)
        : SubMipEnvironment(parent, worker, callback, false) {}
    // The worker-space solution (m by n) of a nested solution.
    Sol<double> ConvertSol(const Sol<double>& subSol);
};

class SubMippingLocal : public SubMipEnvironment {
public:
    SubMippingLocal(Tools& parent, TreeWorker& worker, OptimizeCallback callback)
        : SubMipEnvironment(parent, worker, callback, true) {}
    // The node-LP-space solution of a nested solution, with a basis: the basic and superbasic
    // items farthest inside their bounds (integer columns first) become basic.
    Sol<double> ConvertSol(const Sol<double>& subSol);
};

// ---- Running a nested sub-MIP (RINS and RENS) ----

// The nested solve's settings: silent unless the worker logs its MIP above 6, easy presolve,
// pseudo-cost branching, no cuts, probing, strong-branching start or sub-MIP and pump heuristics,
// one thread, the cut-off below c (none when c is the largest double), the worker's remaining time
// and the three limits (each saturated to an int). noDiving also switches node diving off.
void SetNestedParameters(TreeWorker& worker, Mip& mip, double c, bool noDiving, long long simIterLimit,
                         long long nodeLimit, long long stallLimit);
// Runs the nested solve: out of memory, a user stop and an internal error leave as they are; any
// other failure becomes the nested return code.
void RunNested(Mip& mip);
// Whether a nested return code leaves results worth reading.
bool NestedRunAccepted(int code);
// Records a completed run in row method: the stamp, and the nested problem's sizes (divided by
// the given counts, each at least 1), nodes, iterations and node LPs as running figures 2 to 8.
void RecordNestedRun(TreeWorker& worker, HeuristicMethod method, Mip& mip, int numCons, int numVars,
                     int numInt, int numBin);
// Offers every nested solution, worst first, converted by convert; records the find and an
// improvement of the incumbent in row method. Returns the number of nested solutions.
int HandOverSolutions(TreeWorker& worker, HeuristicMethod method, Mip& mip,
                      const std::function<Sol<double>(const Sol<double>&)>& convert, SolFound found,
                      bool local, bool improve);
// One line on the info stream when the worker logs its MIP at 9 or more.
void LogSubMip(TreeWorker& worker, const wchar_t* text);
// Timer 12 of the worker, stopped however the heuristic leaves.
class SubMipTimer {
public:
    explicit SubMipTimer(TreeWorker& worker);
    SubMipTimer(const SubMipTimer&) = delete;
    SubMipTimer& operator=(const SubMipTimer&) = delete;
    ~SubMipTimer();

private:
    TreeWorker& worker_;
};

}  // namespace tvo

#endif  // TVO_HEURISTIC_HEURTOOLS_SUBMIP_H
