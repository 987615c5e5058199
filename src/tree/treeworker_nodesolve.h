// The watch point of the tree worker's node-LP solves. TreeWorker::Optimize calls the installed
// observer with each node optimizer it builds, just before the solve runs (after false) and right
// after it (after true), so that tests can steer and record individual solves. Install it only
// while no worker solves; null (the default) means none.
#ifndef TVO_TREE_TREEWORKER_NODESOLVE_H
#define TVO_TREE_TREEWORKER_NODESOLVE_H

namespace tvo {

class NodeOptimizer;

using NodeSolveObserver = void (*)(NodeOptimizer& optimizer, bool after, void* user);

void SetNodeSolveObserver(NodeSolveObserver observer, void* user);

}  // namespace tvo

#endif  // TVO_TREE_TREEWORKER_NODESOLVE_H
