// The figures node selection reads from its worker: the search statistics the driver copied into
// the worker before asking for a node, and the worker's own parameters.
#ifndef TVO_NODESELECT_NODEQUEUE_WORKER_H
#define TVO_NODESELECT_NODEQUEUE_WORKER_H

#include <cfloat>

#include "tarvo.h"
#include "tools/param.h"
#include "tree/treeworker.h"

namespace tvo {
namespace nodequeueworker {

// Statistic slots of the worker.
constexpr int kStatIntNodes = 66;       // nodes in the tree
constexpr int kStatIntOpenLeaves = 67;  // open leaves
constexpr int kStatIntProcessed = 72;   // processed nodes (created minus open leaves)
constexpr int kStatIntMaxDepth = 76;    // largest depth a node has reached
constexpr int kStatDbLowerBound = 7;    // global lower bound
constexpr int kStatDbIncumbent = 8;     // incumbent objective; not below DBL_MAX: none

inline long long StatInt(TreeWorker& w, int item) {
    return w.StatGetInt(static_cast<TreeWorkerStatItemInt>(item), false);
}
inline double StatDb(TreeWorker& w, int item) {
    return w.StatGetDb(static_cast<TreeWorkerStatItemDb>(item));
}
inline bool HasIncumbent(double ub) {
    return ub < DBL_MAX;
}
inline int IntParam(TreeWorker& w, int k) {
    return w.GetIntParam().GetElem(k).Get(1);
}
inline double DbParam(TreeWorker& w, int k) {
    return w.GetDbParam().GetElem(k).Get(1);
}

}  // namespace nodequeueworker
}  // namespace tvo

#endif  // TVO_NODESELECT_NODEQUEUE_WORKER_H
