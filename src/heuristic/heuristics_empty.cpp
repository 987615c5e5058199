// The heuristic entry that does nothing.
#include "heuristic/heuristics.h"

namespace tvo {

HeuristicRet EmptyHeuristic(TreeWorker& /*worker*/, bool /*flag*/, int /*pass*/, int /*level*/) {
    return HeuRetNone;
}

}  // namespace tvo
