// The SINS entry: it runs no sub-problem; it keeps the propagation's change lists.
#include "heuristic/heuristics.h"
#include "mip/domainpropagation.h"
#include "tools/exc.h"

namespace tvo {

namespace {
constexpr int kTimerSins = 12;
}

HeuristicRet Sins(TreeWorker& worker, int /*pass*/, int /*level*/, long long /*budget1*/,
                  long long /*budget2*/, long long /*budget3*/) {
    TVO_TRY {
        worker.StartTimer(kTimerSins);
        worker.GetDomainPropagation().SaveChangeLists();
        worker.StopTimer(kTimerSins);
        return HeuRetNone;
    }
    TVO_CATCH
}

}  // namespace tvo
