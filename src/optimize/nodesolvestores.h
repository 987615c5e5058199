// Storage that the node solves of one search worker keep from one solve to the next, so a node
// LP's scaling and bound-tightened copies refill kept arrays instead of allocating new ones, and
// the perturbation reuses what it derived from unchanged costs, and the dual check's copy of its
// inputs fills kept storage.
#ifndef TVO_OPTIMIZE_NODESOLVESTORES_H
#define TVO_OPTIMIZE_NODESOLVESTORES_H

#include "simplex/boundtightspares.h"
#include "simplex/dualcheckmemo.h"
#include "simplex/perturbmemo.h"
#include "transform/lpscalestore.h"

namespace tvo {

class Tools;

struct NodeSolveStores {
    explicit NodeSolveStores(Tools& tools) : scale(tools) {}
    BoundTightSpares tight;
    PerturbMemo perturb;
    DualCheckMemo dualCheck;
    LpScaleStore scale;
};

}  // namespace tvo

#endif  // TVO_OPTIMIZE_NODESOLVESTORES_H
