// RENS: at the root, while no solution is known, the filter narrows and fixes the integral
// columns around the root LP point; the rest is solved as a nested MIP over the node LP, once per
// worker, and its solutions go to the worker's pool.
#include "heuristic/rens.h"

#include "heuristic/heurtools_phase.h"
#include "heuristic/heurtools_submip.h"
#include "heuristic/heurtools_workobject.h"
#include "mip/mip.h"
#include "rowcol/rowcoldata.h"
#include "solution/solutionpool.h"
#include "tools/exc.h"
#include "tools/param.h"
#include "tree/heuristicentries.h"

namespace tvo {

// The checks come first and return HeuRetNone without touching the call counter. Past them, a
// filter that declines or a nested code that is not accepted still counts as a call, but
// HeuStatRuns is not raised here, so a later pass at the root may try again. The timer starts
// before the checks, so declined calls are timed as well.
HeuristicRet Rens(TreeWorker& worker, int pass, int level, double freeFraction, double binaryFraction,
                  double integerFraction, double spareLimit, long long simIterLimit, long long nodeLimit,
                  long long stallLimit) {
    TVO_TRY {
        const SubMipTimer timer(worker);
        Param<int>& params = worker.GetIntParam();
        if (level < 1 ||
            worker.StatGetInt(TreeWorkerStatItemIntSubMipLevel, false) >=
                params.GetElem(TvoPrmIntMipSubMippingLevel).Get(ParamCur) ||
            !worker.IsRootNode() || params.GetElem(TvoPrmIntMipRootHeuristicRens).Get(ParamCur) == 0 ||
            worker.GetSolutionPool().GetSize() > 0 || worker.HeurStatGetInt(HeuMethodRens, HeuStatRuns) != 0)
            return HeuRetNone;
        const SubMipPhaseScope phase(SubMipPhase::SetUp);

        HeuristicRens& data = HeuristicWorkObject<HeuristicRens>(worker, HeuMethodRens);
        data.Override(freeFraction, binaryFraction, integerFraction, spareLimit);

        int integral = 0;
        int binaries = 0;
        CountIntegral(worker.GetLpCons(), integral, binaries);
        CountIntegral(worker.GetLpVars(), integral, binaries);

        SubMippingLocal env(worker.GetTools(), worker, worker.GetOptimizeCallback());
        SubMipVectors v(worker.GetTools());
        v.FillNodeLp(worker);
        worker.HeurStatSetInt(HeuMethodRens, HeuStatLastNodes,
                              worker.StatGetInt(TreeWorkerStatItemIntNodesSolved, true));
        worker.HeurStatSetInt(HeuMethodRens, HeuStatLastNodeLps,
                              worker.StatGetInt(TreeWorkerStatItemIntNodesSolvedLpDelta, false));
        worker.HeurStatSetInt(HeuMethodRens, HeuStatLastPass, pass);
        worker.ComCopySol2Compression(true);

        HeuristicRet result = HeuRetNone;
        if (data.Filter(v)) {
            LogSubMip(worker, L"Starting sub-mip root rounding heuristic");
            // Must come after the filter, which works on the same vectors: the fixings in v decide
            // what is compressed. GetMip would return null before this call.
            env.SetUpMip(v);
            Mip& mip = *env.GetMip();
            // The nested Mip holds its own copy of the parameters, so these settings do not alter
            // the worker's. The cut-off passed is the worker's user cut-off.
            SetNestedParameters(worker, mip, worker.StatGetDb(TreeWorkerStatItemDbCutOffUser), true,
                                simIterLimit, nodeLimit, stallLimit);
            // An exception that leaves here skips all the counters below, so neither a run nor a
            // call is recorded.
            RunNested(mip);
            if (NestedRunAccepted(mip.GetReturnCode())) {
                RecordNestedRun(worker, HeuMethodRens, mip, v.NumCons(), v.NumVars(), integral, binaries);
                // Each solution is mapped back through env, which must therefore outlive this
                // call; the lambda holds it by reference.
                const int n = HandOverSolutions(
                    worker, HeuMethodRens, mip, [&](const Sol<double>& s) { return env.ConvertSol(s); },
                    SolFoundRens, true, true);
                // The count is of nested solutions, so HeuRetFound does not say that the worker's
                // pool took one of them.
                if (n > 0) result = HeuRetFound;
                // Reads figures from the nested Mip, so it has to run while env is alive. All
                // three kinds of branching knowledge are merged.
                env.UpdateWorker(true, true, true);
                if (params.GetElem(TvoPrmIntMipLogLevel).Get(ParamCur) >= 9)
                    worker.GetTools().GetLog().Logs(TvoStrInfo, LogSrcMip, false)
                        << L"- heuristic found " << n << L" solutions(s)." << std::endl;
                LogSubMip(worker, L"Ending sub-mip root rounding heuristic, continue working on root node..");
                // Raising this closes the once-per-worker check at the top.
                worker.HeurStatIncInt(HeuMethodRens, HeuStatRuns, 1);
            }
        } else if (worker.TimeLimitReached()) {
            // The filter gave up at the time limit.
            result = HeuRetTimeLimit;
        }
        worker.HeurStatIncInt(HeuMethodRens, HeuStatCalls, 1);
        return result;
    }
    TVO_CATCH
}

}  // namespace tvo
