// A heuristic's work object in its worker slot, made on first use.
#ifndef TVO_HEURISTIC_HEURTOOLS_WORKOBJECT_H
#define TVO_HEURISTIC_HEURTOOLS_WORKOBJECT_H

#include "tools/exc.h"
#include "tree/treeworker.h"

namespace tvo {

// The object of type Data in the worker's slot method; a new Data(worker) is stored there when the
// slot is empty, and the worker owns it from then on.
template <class Data>
Data& HeuristicWorkObject(TreeWorker& worker, HeuristicMethod method) {
    auto* data = static_cast<Data*>(worker.GetHeuristicData(method));
    if (data != nullptr) return *data;
    auto* made = new Data(worker);
    worker.SetHeuristicData(method, made);
    data = static_cast<Data*>(worker.GetHeuristicData(method));
    if (data != made) TVO_THROW(TvoRetPosBug);
    return *data;
}

}  // namespace tvo

#endif  // TVO_HEURISTIC_HEURTOOLS_WORKOBJECT_H
