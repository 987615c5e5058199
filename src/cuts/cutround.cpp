// The parts of the cut round frame that are not templates.
#include "cuts/cutround.h"

#include <cmath>

#include "tools/helpernum.h"
#include "tools/param.h"
#include "tree/node.h"

namespace tvo {

bool CutsSwitchedOn(TreeWorker& worker) {
    Param<int>& prm = worker.GetIntParam();
    const int item = worker.IsRootNode() ? TvoPrmIntMipCuts : TvoPrmIntMipLocalNodeCuts;
    return prm.GetElem(item).Get(1) != 0;
}

long long CutRoundCap(TreeWorker& worker, CutMethod method, long long floor) {
    const bool root = worker.IsRootNode();
    const double perFrac =
        worker.CutPrmGetDb(method, root ? CutPrmDbCutsPerFracRoot : CutPrmDbCutsPerFracNode);
    const long long numFrac =
        worker.StatGetInt(static_cast<TreeWorkerStatItemInt>(CutWorkerStatNumFrac), false);
    long long n = SaturatingIntCast<long long>(perFrac * static_cast<double>(numFrac));
    if (n < floor + 1) n = floor;
    const long long maxCuts = worker.CutPrmGetInt(method, root ? CutPrmIntMaxCutsRoot : CutPrmIntMaxCutsNode);
    return n < maxCuts ? n : maxCuts;
}

long long CutNodeId(TreeWorker& worker) {
    const Node* node = worker.GetNode();
    return node != nullptr ? node->GetId() : -1;
}

}  // namespace tvo
