// The two-step MIR round: called by the cut step, it generates nothing.
#include "cuts/cutround.h"

namespace tvo {

CutRet TwoMir(TreeWorker& worker, int pass, int effort, int budget, int& numCuts, int& numBounds) {
    (void)worker, (void)pass, (void)effort, (void)budget, (void)numCuts, (void)numBounds;
    return CutRetNone;
}

}  // namespace tvo
