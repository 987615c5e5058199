// Methods of the search whose bodies are still being written. Each reports an internal error if
// reached, so that the library links and a search that gets here fails loudly instead of silently.
#include "tools/exc.h"
#include "tree/heuristicentries.h"

namespace tvo {

HeuristicRet TightFractional(TreeWorker&, int, int) {
    TVO_THROW(TvoRetPosBug);
}
HeuristicRet Rins(TreeWorker&, HeuristicMethod, int, int, double, double, double, double, long long,
                  long long, long long) {
    TVO_THROW(TvoRetPosBug);
}
HeuristicRet Rens(TreeWorker&, int, int, double, double, double, double, long long, long long, long long) {
    TVO_THROW(TvoRetPosBug);
}

}  // namespace tvo
