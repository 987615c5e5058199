// The store a dive keeps its snapshots and work vectors in: a worker keeps one for its dives, and a
// dive inside another makes its own.
#ifndef TVO_HEURISTIC_DIVESTORE_H
#define TVO_HEURISTIC_DIVESTORE_H

#include <utility>

#include "heuristic/diveengine.h"
#include "memmanager/memman.h"
#include "rowcol/rowcoldata.h"
#include "simplex/lu/lu.h"
#include "solution/sol.h"
#include "tools/tools.h"

namespace tvo {

// What a dive puts back at its end: the node's local bounds and the copy of the node LP's basis.
struct DiveStore {
    explicit DiveStore(Tools& tools)
        : rowSnap(tools, MemStatMipTreeWorkers),
          colSnap(tools, MemStatMipTreeWorkers),
          sol(&tools),
          lu(&tools, nullptr),
          weights(DiveVector<double>(tools)),
          pathVars(DiveVector<int>(tools)),
          pathValues(DiveVector<double>(tools)),
          pathDirs(DiveVector<char>(tools)),
          chosenStamp(DiveVector<long long>(tools)),
          chosenDir(DiveVector<char>(tools)),
          failedDown(DiveVector<char>(tools)),
          failedUp(DiveVector<char>(tools)),
          inCols(DiveVector<char>(tools)),
          undo(DiveVector<DiveEngine::Undo>(tools)),
          changedIdx(DiveVector<int>(tools)),
          changedType(DiveVector<char>(tools)),
          changedKey(DiveVector<char>(tools)),
          changedLo(DiveVector<double>(tools)),
          changedUp(DiveVector<double>(tools)),
          order(DiveVector<std::pair<double, int>>(tools)),
          orderMerge(DiveVector<std::pair<double, int>>(tools)) {}
    RowColData rowSnap;
    RowColData colSnap;
    Sol<double> sol;
    Lu<double> lu;
    TvoVector<double> weights;
    // The work vectors of the dive itself.
    TvoVector<int> pathVars;
    TvoVector<double> pathValues;
    TvoVector<char> pathDirs;
    TvoVector<long long> chosenStamp;
    TvoVector<char> chosenDir;
    TvoVector<char> failedDown;
    TvoVector<char> failedUp;
    TvoVector<char> inCols;
    TvoVector<DiveEngine::Undo> undo;
    // What the propagation changed after a fixing (written before every read, so never emptied),
    // and the pre-dive cycles' fixing order with its sort's merge room.
    TvoVector<int> changedIdx;
    TvoVector<char> changedType;
    TvoVector<char> changedKey;
    TvoVector<double> changedLo;
    TvoVector<double> changedUp;
    TvoVector<std::pair<double, int>> order;
    TvoVector<std::pair<double, int>> orderMerge;
};

}  // namespace tvo

#endif  // TVO_HEURISTIC_DIVESTORE_H
