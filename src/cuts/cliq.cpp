// The clique round: called by the cut step, it generates nothing; once its gates pass it only
// starts and stops the cut timer.
#include "cuts/cutround.h"

namespace tvo {

CutRet Cliq(TreeWorker& worker, int pass, int effort, int budget, int& numCuts, int& numBounds) {
    (void)pass, (void)budget, (void)numCuts, (void)numBounds;
    if (effort > 0 && CutsSwitchedOn(worker)) CutTimerScope timer(worker);
    return CutRetNone;
}

}  // namespace tvo
