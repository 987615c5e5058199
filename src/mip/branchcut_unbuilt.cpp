// Heuristics of the search whose bodies are still being written. Until they exist they find
// nothing, so a search runs with the other heuristics instead of failing.
#include "tree/heuristicentries.h"

namespace tvo {

HeuristicRet TightFractional(TreeWorker&, int, int) {
    return HeuRetNone;
}
HeuristicRet Rins(TreeWorker&, HeuristicMethod, int, int, double, double, double, double, long long,
                  long long, long long) {
    return HeuRetNone;
}
HeuristicRet Rens(TreeWorker&, int, int, double, double, double, double, long long, long long, long long) {
    return HeuRetNone;
}

}  // namespace tvo
