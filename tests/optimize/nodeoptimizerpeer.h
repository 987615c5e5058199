// Tests' reach into a node optimizer: a status forced on its solve, whatever the simplex ends in.
#ifndef TVO_TESTS_OPTIMIZE_NODEOPTIMIZERPEER_H
#define TVO_TESTS_OPTIMIZE_NODEOPTIMIZERPEER_H

#include "optimize/nodeoptimize.h"

namespace tvo {

class NodeOptimizerPeer {
public:
    static void ForceStatus(NodeOptimizer& o, int status) { o.forcedStatus_ = status; }
};

}  // namespace tvo

#endif  // TVO_TESTS_OPTIMIZE_NODEOPTIMIZERPEER_H
