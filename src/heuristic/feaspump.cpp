// The feasibility-pump entry: it runs no pump; at the root it refreshes the worker's fractional
// list in a new random order, which later steps of the worker see.
#include "heuristic/heuristics.h"
#include "tools/exc.h"

namespace tvo {

HeuristicRet PumpFeas(TreeWorker& worker, int /*pass*/, int /*level*/) {
    TVO_TRY {
        if (worker.GetIntParam().GetElem(TvoPrmIntMipRootNodeHeuristicPump).Get(ParamCur) == 0)
            return HeuRetNone;
        if (worker.HeurStatGetInt(HeuMethodFeasPump, HeuStatCalls) != 0) return HeuRetNone;
        if (!worker.IsRootNode()) return HeuRetNone;
        double sum = 0.0;
        worker.GetFracList(worker.GetFracVars(), worker.GetFracBasisPos(), worker.GetFracValues(),
                           worker.GetFracWidths(), worker.GetFracScores(), sum, true);
        return HeuRetNone;
    }
    TVO_CATCH
}

}  // namespace tvo
