// The queries a host calls from inside its optimize callback, over the callback handle the
// library passed to it. Each exported TvoCallback function builds a CallbackQuery over its handle
// and calls the method of its name without the prefix; failures are Exc codes, which the export
// turns into return codes. The methods never write to the log.
//
// Arguments are checked in every mode before anything is read or written: indices against their
// enumeration or item family (21 below, 20 above), status and bound keys against their
// enumeration, a single bound value that is not a number (27), null outputs (26). The costlier NaN
// and duplicate scans of whole arrays run only when the worker's TvoPrmIntDebug is 1.
//
// Bodies by concern: callback_info.cpp (environment, information items, parameters, sizes),
// callback_solutions.cpp (pool and node solutions), callback_bounds.cpp (bounds, permutations),
// callback_nodelp.cpp (copies of the node and root problem), callback_cuts.cpp (cuts, pruning,
// branching).
#ifndef TVO_MODEL_CALLBACKQUERY_H
#define TVO_MODEL_CALLBACKQUERY_H

#include "model/callbackhandle.h"
#include "tarvo.h"

namespace tvo {

class Model;
class RowColData;
class Matrix;
template <class SolReal>
class Sol;

inline CallbackHandle& CallbackOf(void* handle) {
    return *static_cast<CallbackHandle*>(handle);
}

class CallbackQuery {
public:
    explicit CallbackQuery(CallbackHandle& handle) : h_(handle) {}

    // ---- Environment, information items, parameters, sizes (callback_info.cpp) ----
    void GetEnv(TvoEnv* env);
    // Items above 2147483647 read as 2147483647.
    void GetIntInfo(TvoInfoInt item, int* value);
    void GetIntInfo64(TvoInfoInt item, long long* value);
    void GetDbInfo(TvoInfoDb item, double* value);
    // Only the calling worker's own parameter table changes; a value outside the parameter's
    // range is clamped to it. Without a worker nothing changes.
    void SetIntParam(TvoParamInt param, int value);
    void SetDbParam(TvoParamDb param, double value);
    // lp 1: the node LP (cut rows included), else the worker problem; 0 without a worker.
    void GetCons(int lp, int* num);
    void GetVars(int lp, int* num);

    // ---- Pool and node solutions (callback_solutions.cpp) ----
    void GetSolPoolSize(int* size);
    void GetSolPoolObj(int k, double* obj);
    void GetSolPool(int maxCount, int* count, double* xs, double* xx);
    // Offered through the worker's checked path; 0 whether the pool took it or not.
    void AppendSolPool(int lp, const double* xs, const double* xx);
    void GetSolNodeLp(int lp, TvoStatusKey* ks, double* xs, double* y, TvoStatusKey* kx, double* xx,
                      double* rc);
    void SetSolNodeLp(int lp, const TvoStatusKey* ks, const double* xs, const double* y,
                      const TvoStatusKey* kx, const double* xx, const double* rc);
    void GetSolRootLp(TvoStatusKey* ks, double* xs, double* y, TvoStatusKey* kx, double* xx, double* rc);

    // ---- Bounds and node-LP permutations (callback_bounds.cpp) ----
    void GetGlobalBoundsCons(TvoBoundKey* keys, double* lo, double* up);
    void GetLocalBoundsCons(TvoBoundKey* keys, double* lo, double* up);
    void GetGlobalBoundsVars(TvoBoundKey* keys, double* lo, double* up);
    void GetLocalBoundsVars(TvoBoundKey* keys, double* lo, double* up);
    // Tightenings only: a looser bound changes nothing.
    void SetGlobalBoundsConsI(int i, TvoBoundKey key, double lo, double up);
    void SetLocalBoundsConsI(int i, TvoBoundKey key, double lo, double up);
    void SetGlobalBoundsVarsI(int j, TvoBoundKey key, double lo, double up);
    void SetLocalBoundsVarsI(int j, TvoBoundKey key, double lo, double up);
    // Cut rows have no constraint of the worker problem: their entries are -1.
    void GetNodeLpPermCons(int* perm);
    void GetNodeLpPermVars(int* perm);

    // ---- Copies of the node and root problem (callback_nodelp.cpp) ----
    // The host's model takes a copy of the problem; a model in use by an optimization is refused
    // (52) and left alone.
    void GetNodeLp(int lp, Model* model);
    void GetRootLp(Model* model);

    // ---- Cuts, pruning, branching (callback_cuts.cpp) ----
    void AddCut(int global, TvoBoundKey key, int nz, const int* idx, double lo, double up, const double* val);
    void GetNumPoolCuts(int* num);
    void GetNumLpCuts(int* num);
    void GetCut(int k, int* inFirstPool, int* active, unsigned long long* id, TvoBoundKey* key, double* lo,
                double* up, int* nz, int* idx, double* val);
    void PruneNode();
    void GetBranchList(int* count, int* vars, double* scores);
    void SetBranchVar(int j);

private:
    // The handle's worker; 53 when the location has none.
    TreeWorker& Worker();
    // Whether the worker's TvoPrmIntDebug asks for the array scans.
    bool DebugScans();
    // A bound the key offers must be a number (27); the other side is not read.
    static void RequireOfferedBounds(TvoBoundKey key, double lo, double up);
    void GetBounds(bool vars, bool global, TvoBoundKey* keys, double* lo, double* up);
    void SetBounds(bool vars, bool global, int k, TvoBoundKey key, double lo, double up);
    void CopyProblem(bool nodeLp, bool root, Model* model);
    // The worker's node-LP solution (lp) or node solution, with its counts; 33 when the solution
    // holds fewer items than the counts.
    Sol<double>& NodeSolution(int lp, int& m, int& n);

    CallbackHandle& h_;
};

}  // namespace tvo

#endif  // TVO_MODEL_CALLBACKQUERY_H
