// The parts of the cut round frame that are not templates.
#include "cuts/cutround.h"

#include <cmath>

#include "tools/helpernum.h"
#include "tools/param.h"
#include "tree/node.h"

namespace tvo {

// Sets the limits a cut round works under and passes a family's settings to the CG/MIR generator.
// The switch, the cap's factor and its maximum are each read from one item at the root and another
// elsewhere, so the worker must already stand on the node being cut. A round takes its cap, tests
// the switch, and stores the node id with its statistics.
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
    // The maximum is applied after the floor and so wins: 0.5 cuts for 30 fractional variables
    // give 15, a floor of 50 raises that to 50, and a maximum of 40 returns 40.
    const long long maxCuts = worker.CutPrmGetInt(method, root ? CutPrmIntMaxCutsRoot : CutPrmIntMaxCutsNode);
    return n < maxCuts ? n : maxCuts;
}

long long CutNodeId(TreeWorker& worker) {
    const Node* node = worker.GetNode();
    return node != nullptr ? node->GetId() : -1;
}

void SetUpCgMirGenerator(CutsCgMirGenerator<double>& gen, TreeWorker& worker, CutMethod method, bool lpSpace,
                         long long maxNz) {
    gen.family = method;
    // This setting also selects the column space in which the generator reads keys, types and the
    // LP point, so row indices must match it.
    gen.SetIntPrm(2, lpSpace ? 1 : 0);
    gen.SetIntPrm(3, static_cast<int>(worker.CutPrmGetInt(method, CutPrmIntGenPrm3)));
    gen.SetIntPrm(4, 1);
    gen.SetIntPrm(1, static_cast<int>(maxNz));
    gen.SetIntPrm(0, static_cast<int>(maxNz));
    gen.SetDbPrm(0, 1e-12);
    gen.SetDbPrm(1, 1e-10);
    gen.SetDbPrm(2, 10000);
    gen.SetDbPrm(5, worker.CutPrmGetDb(method, CutPrmDbMaxCoef));
    gen.SetDbPrm(4, worker.CutPrmGetDb(method, CutPrmDbMinCoef));
    gen.SetDbPrm(7, worker.CutPrmGetDb(method, CutPrmDbMaxFrac));
    gen.SetDbPrm(6, worker.CutPrmGetDb(method, CutPrmDbMinFrac));
    gen.SetDbPrm(8, 1000000);
}

}  // namespace tvo
