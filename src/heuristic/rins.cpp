// RINS: decides from the worker's statistics whether a sub-MIP attempt pays, lets the filter fix
// what the references agree on, solves the rest as a nested MIP over the worker's global problem
// and offers its solutions to the worker's pool.
#include "heuristic/rins.h"

#include <cfloat>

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

namespace {

// The share of simplex work below which an attempt pays, by nodes solved since the last attempt.
double ShareThreshold(long long d, bool incumbentRule) {
    // The longer the worker has gone without an attempt, the larger the share it may have spent on
    // sub-MIPs. With 1000 sub-MIP iterations and 9200 in total the share is 1000 / 10000 = 0.1:
    // too much after 150 nodes, where the threshold is 0.1 and the test is strict, but fine after
    // 300, where it is 0.2.
    if (d > 20000) return 2.0;
    if (d > 1000) return 0.5;
    if (d > 500) return 0.4;
    if (d > 200) return 0.2;
    // Only the incumbent rule has the stricter step for fewer than 50 nodes; the other rule never
    // goes below 0.1.
    if (!incumbentRule || d >= 50) return 0.1;
    return 0.05;
}

// Decides from statistics alone and changes none of them. Rins writes the node count of the last
// attempt and the call and run counters per method, so the two methods are throttled separately,
// while the iteration totals are shared by both.
bool ShouldAttempt(TreeWorker& w, HeuristicMethod method, int level, int poolSize) {
    const bool root = w.IsRootNode();
    const long long lastNodes = w.HeurStatGetInt(method, HeuStatLastNodes);
    const long long d = w.StatGetInt(TreeWorkerStatItemIntNodesSolved, true) - lastNodes;
    const long long calls = w.HeurStatGetInt(method, HeuStatCalls);
    const long long runs = w.HeurStatGetInt(method, HeuStatRuns);
    const long long found = w.HeurStatGetInt(method, HeuStatFound);
    const double subIter =
        static_cast<double>(w.StatGetInt(TreeWorkerStatItemIntHeurSubMippingSimIter, true));
    const double allIter = static_cast<double>(w.StatGetInt(TreeWorkerStatItemIntSimIter, true));
    // The added 800 keeps the quotient defined before the first iteration and damps it early on:
    // 200 sub-MIP iterations out of 200 give 0.2 and not 1.
    const double share = subIter / (allIter + 800.0);
    if (method == HeuMethodRinsIncumbent) {
        if (level < 4) return false;
        if (root) return subIter / (allIter + 1000.0) < 0.5;
        if (calls == 0) return true;
        // After ten calls, more than one find per ten runs is required, so 1 in 10 is refused and
        // 2 in 10 passes. Runs can still be zero when the filter refused every time, hence the
        // divisor of at least 1.
        if (calls >= 10 && static_cast<double>(found) / static_cast<double>(std::max(runs, 1LL)) <= 0.1)
            return false;
        if (!(share < ShareThreshold(d, true))) return false;
        // Calls also grow when the filter refuses, runs only after an accepted nested run. After
        // more than 100 calls at least a tenth must have become runs: 14 out of 150 stop the
        // method, 15 let it go on.
        return calls <= 100 || static_cast<double>(runs) / static_cast<double>(calls) >= 0.1;
    }
    if (w.IsDiving() && !root) return false;
    // An empty pool relaxes the waiting time: below the root 51 nodes are enough instead of 101,
    // and at the root an attempt is possible right away while the recorded node count is under 5.
    const bool considered =
        d > 100 || (root && lastNodes < 5 && poolSize == 0) || (!root && d > 50 && poolSize == 0);
    if (!considered) return false;
    // The first call and an empty pool skip the share test, since without any solution the effort
    // is accepted whatever it has cost so far.
    return calls == 0 || ShareThreshold(d, false) > share || poolSize == 0;
}

}  // namespace

// The cheap refusals come first and leave every counter untouched. Once an attempt starts, the
// node count is recorded before the filter runs, so a refused filter also restarts the waiting
// time, and the attempt counts as a call whatever its result. Both methods refill the one work
// object in slot HeuMethodRins, so nothing in it may be expected to survive from one attempt to
// the next.
HeuristicRet Rins(TreeWorker& worker, HeuristicMethod method, int pass, int level, double freeFraction,
                  double binaryFraction, double integerFraction, double spareLimit, long long simIterLimit,
                  long long nodeLimit, long long stallLimit) {
    TVO_TRY {
        if (level < 1) return HeuRetNone;
        if (worker.StatGetInt(TreeWorkerStatItemIntSubMipLevel, false) >=
            worker.GetIntParam().GetElem(TvoPrmIntMipSubMippingLevel).Get(ParamCur))
            return HeuRetNone;
        const bool root = worker.IsRootNode();
        const TvoParamInt onOff = root ? TvoPrmIntMipRootHeuristicRins : TvoPrmIntMipLocalNodeHeuristicRins;
        if (worker.GetIntParam().GetElem(onOff).Get(ParamCur) == 0) return HeuRetNone;
        const SubMipTimer timer(worker);

        const int poolSize = worker.GetSolutionPool().GetSize();
        if (!ShouldAttempt(worker, method, level, poolSize)) return HeuRetNone;
        const SubMipPhaseScope phase(SubMipPhase::SetUp);

        HeuristicRins& data = HeuristicWorkObject<HeuristicRins>(worker, HeuMethodRins);
        data.Override(freeFraction, binaryFraction, integerFraction, spareLimit);

        SubMippingGlobal env(worker.GetTools(), worker, worker.GetOptimizeCallback());
        SubMipVectors& v = data.vectors;
        v.FillGlobal(worker);
        worker.HeurStatSetInt(method, HeuStatLastNodes,
                              worker.StatGetInt(TreeWorkerStatItemIntNodesSolved, true));
        worker.HeurStatSetInt(method, HeuStatLastNodeLps,
                              worker.StatGetInt(TreeWorkerStatItemIntNodesSolvedLpDelta, false));
        worker.HeurStatSetInt(HeuMethodRins, HeuStatLastPass, pass);

        HeuristicRet result = HeuRetNone;
        if (data.Filter(method, v)) {
            LogSubMip(worker, root ? L"Starting sub-mip root improvement heuristic"
                                   : L"Starting sub-mip node improvement heuristic");
            // The nested problem is built from the vectors as the filter left them, which is
            // allowed only after it returned true.
            env.SetUpMip(v);
            Mip& mip = *env.GetMip();
            // The nested run gets the tighter of the worker's two objective limits.
            const double c = std::min(worker.StatGetDb(TreeWorkerStatItemDbIncumbent),
                                      worker.StatGetDb(TreeWorkerStatItemDbCutOff));
            SetNestedParameters(worker, mip, c, false, simIterLimit, nodeLimit, stallLimit);
            RunNested(mip);
            if (NestedRunAccepted(mip.GetReturnCode())) {
                // Only a run that counts records the problem's integral columns.
                int integral = 0;
                int binaries = 0;
                // The same counters pass through both calls, rows first and columns second. They
                // describe the worker's global problem and not the vectors, whose types and bounds
                // the filter may have changed.
                CountIntegral(worker.GetGlobalCons(), integral, binaries);
                CountIntegral(worker.GetGlobalVars(), integral, binaries);
                RecordNestedRun(worker, method, mip, data.numCons, data.numVars, integral, binaries);
                // The nested solutions belong to the reduced problem, so each is converted through
                // env before it is offered; env and its mip must therefore still be alive here.
                const int n = HandOverSolutions(
                    worker, method, mip, [&](const Sol<double>& s) { return env.ConvertSol(s); },
                    SolFoundRins, false, false);
                // An accepted run without a solution handed over still returns HeuRetNone,
                // although it is counted as a run below.
                if (n > 0) result = HeuRetFound;
                env.UpdateWorker(true, true, true);
                if (worker.GetIntParam().GetElem(TvoPrmIntMipLogLevel).Get(ParamCur) >= 9)
                    worker.GetTools().GetLog().Logs(TvoStrInfo, LogSrcMip, false)
                        << L"- heuristic found " << n << L" solutions(s)." << std::endl;
                LogSubMip(worker,
                          root ? L"Ending sub-mip improvement heuristic, continue working on root node.."
                               : L"Ending sub-mip node improvement heuristic.");
                worker.HeurStatIncInt(method, HeuStatRuns, 1);
            }
        } else if (worker.TimeLimitReached()) {
            // The filter gave up at the time limit.
            result = HeuRetTimeLimit;
        }
        worker.HeurStatIncInt(method, HeuStatCalls, 1);
        return result;
    }
    TVO_CATCH
}

}  // namespace tvo
