// The diving heuristic: decides from the worker's statistics whether a dive pays at this node,
// sets its budgets and runs one dive (three on the worker's first) with the dive engine.
#include <algorithm>
#include <cfloat>

#include "heuristic/diveengine.h"
#include "heuristic/heurtools_workobject.h"
#include "tools/exc.h"
#include "tree/heuristicentries.h"
#include "tree/node.h"

namespace tvo {

namespace {

void LpColumns(TreeWorker& w, TvoVector<int>& cols) {
    cols.clear();
    const TvoVector<int>& pos = w.GetLpInvPermVars();
    const int lpCols = w.GetNumVarsLp();
    for (int j = 0; j < w.GetNumVars(); ++j)
        if (pos[static_cast<std::size_t>(j)] < lpCols) cols.push_back(j);
}

// The iteration budget of the dives over numFrac fractional items (doubled when the gate asks).
long long DiveBudget(TreeWorker& w, long long numFrac, bool doubled) {
    const long long nodes = w.StatGetInt(TreeWorkerStatItemIntNodesSolved, true);
    const long long iters = w.StatGetInt(TreeWorkerStatItemIntSimIter, true);
    const double a = static_cast<double>(iters) / static_cast<double>(nodes + 1);
    const long long budget =
        w.IsRootNode()
            ? std::max<long long>(1000, static_cast<long long>(0.5 * a))
            : std::max<long long>(500, static_cast<long long>(3.0 * static_cast<double>(numFrac) * a));
    return doubled ? 2 * budget : budget;
}

// The gate, from the statistics alone (it reads and changes nothing else, so it can run before
// the fractional list is built); doubled tells whether the budget doubles.
bool ShouldDive(TreeWorker& w, int pass, HeuristicMethod method, bool& doubled) {
    doubled = false;
    const bool root = w.IsRootNode();
    const long long nodes = w.StatGetInt(TreeWorkerStatItemIntNodesSolved, true);
    const long long iters = w.StatGetInt(TreeWorkerStatItemIntSimIter, true);
    const long long dives = w.HeurStatGetInt(method, HeuStatCalls);
    if (root) {
        if (dives >= 3) return false;
        return dives == 0 || (pass > w.HeurStatGetInt(method, HeuStatLastPass) + 10 &&
                              w.StatGetInt(TreeWorkerStatItemIntGenerateRoundsDelta, true) % 5 == 0);
    }
    if (w.IsDiving()) return false;
    const double n = static_cast<double>(nodes);
    const double leaves = static_cast<double>(w.StatGetInt(TreeWorkerStatItemIntNodesLeaf, true));
    const Node* node = w.GetNode();
    if (n <= std::min(100.0, 0.05 * n) + std::max(10.0, 0.1 * leaves) +
                 static_cast<double>(w.HeurStatGetInt(method, HeuStatLastNodes)) &&
        node != nullptr && node->GetDepth() > 1)
        return false;
    if (dives < 10) return true;
    const double used = static_cast<double>(w.StatGetInt(TreeWorkerStatItemIntHeurDivingSimIter, true));
    const double all = static_cast<double>(iters);
    if (10.0 * used >= all) return false;
    const long long found = w.HeurStatGetInt(method, HeuStatFound);
    const bool poolEmpty = w.GetSolutionPool().GetSize() == 0;
    if (found == 0 && !poolEmpty) {
        doubled = true;
        return 20.0 * used < all;
    }
    if ((static_cast<double>(found) / static_cast<double>(dives) >= 0.1 || poolEmpty) &&
        n <= std::max(100.0, 0.1 * n) +
                 static_cast<double>(w.HeurStatGetInt(method, HeuStatLastImprovedNodes)))
        return true;
    return 15.0 * used < all;
}

// The fractional list and the LP columns of a call, kept by the worker between calls so that a
// node's call refills the storage of the earlier ones.
struct DivingWork {
    explicit DivingWork(TreeWorker& worker)
        : fracVars(DiveVector<int>(worker.GetTools())),
          fracPos(DiveVector<int>(worker.GetTools())),
          parts(DiveVector<double>(worker.GetTools())),
          widths(DiveVector<double>(worker.GetTools())),
          scores(DiveVector<double>(worker.GetTools())),
          cols(DiveVector<int>(worker.GetTools())) {}
    TvoVector<int> fracVars;
    TvoVector<int> fracPos;
    TvoVector<double> parts;
    TvoVector<double> widths;
    TvoVector<double> scores;
    TvoVector<int> cols;
};

}  // namespace

HeuristicRet Diving(TreeWorker& worker, int pass, int /*level*/, HeuristicMethod method) {
    TVO_TRY {
        const TvoParamInt switchItem =
            worker.IsRootNode() ? TvoPrmIntMipRootHeuristicDiving : TvoPrmIntMipLocalNodeHeuristicDiving;
        if (worker.GetIntParam().GetElem(switchItem).Get(ParamCur) == 0) return HeuRetNone;
        DivingWork& work = HeuristicWorkObject<DivingWork>(worker, method);
        // The gate turns most calls away: the fractional list (only its length is needed) is built
        // after it.
        bool doubled = false;
        if (!ShouldDive(worker, pass, method, doubled)) return HeuRetNone;
        double sum = 0.0;
        worker.GetFracList(work.fracVars, work.fracPos, work.parts, work.widths, work.scores, sum, false);
        const long long numFrac = static_cast<long long>(work.fracVars.size());
        if (numFrac == 0) return HeuRetNone;
        const long long budget = DiveBudget(worker, numFrac, doubled);

        const long long nodes = worker.StatGetInt(TreeWorkerStatItemIntNodesSolved, true);
        const bool nodesMoved = worker.HeurStatGetInt(method, HeuStatLastNodes) != nodes;
        worker.HeurStatSetInt(method, HeuStatLastNodes, nodes);
        worker.HeurStatSetInt(method, HeuStatLastNodeLps,
                              worker.StatGetInt(TreeWorkerStatItemIntNodesSolvedLpDelta, true));
        worker.HeurStatSetInt(method, HeuStatLastPass, pass);
        const bool firstDive = worker.HeurStatGetInt(method, HeuStatCalls) == 0;
        const double cutoff = std::min(worker.StatGetDb(TreeWorkerStatItemDbIncumbent),
                                       worker.StatGetDb(TreeWorkerStatItemDbCutOff));

        TvoVector<int>& cols = work.cols;
        auto runDive = [&](bool preDive, bool downOnly, bool upOnly) {
            LpColumns(worker, cols);
            DiveEngine engine(worker);
            engine.stepBudget = 2 * numFrac;
            engine.iterBudget = budget;
            engine.maxBacktracks = 5;
            engine.cutoff = cutoff;
            engine.preDive = preDive;
            engine.downOnly = downOnly;
            engine.upOnly = upOnly;
            const HeuristicRet r = engine.Dive(method, cols);
            worker.HeurStatIncInt(method, HeuStatRuns, 1);
            worker.HeurStatIncInt(method, HeuStatCalls, 1);
            return r;
        };
        HeuristicRet result = runDive(nodesMoved, false, false);
        if (method == HeuMethodDiving && firstDive) {
            if (runDive(false, true, false) == HeuRetFound) result = HeuRetFound;
            if (runDive(false, false, true) == HeuRetFound) result = HeuRetFound;
        }
        return result;
    }
    TVO_CATCH
}

}  // namespace tvo
