// Tree worker: conversions between its index spaces. Every other file converts through here.
#include "tree/treeworker.h"
#include "tree/treeworker_headitem.h"

namespace tvo {

namespace {

// Problem item of an index of another space (-1: none); problem items are the pivot.
int ToItem(WorkerIndexSpace from, int idx, int m, int n, int lpCons, int numLpCuts, int lpVars,
           const TvoVector<int>& lpPermCons, const TvoVector<int>& lpPermVars) {
    const int lpRows = lpCons + numLpCuts;
    switch (from) {
        case WorkerIndexSpace::Item:
        case WorkerIndexSpace::DualWeight:
            return idx >= 0 && idx < m + n + numLpCuts ? idx : -1;
        case WorkerIndexSpace::LpRow:
            if (idx >= 0 && idx < lpCons) return lpPermCons[static_cast<std::size_t>(idx)];
            if (idx >= lpCons && idx < lpRows) return m + n + (idx - lpCons);
            return -1;
        case WorkerIndexSpace::LpCol:
            return idx >= 0 && idx < lpVars ? m + lpPermVars[static_cast<std::size_t>(idx)] : -1;
        case WorkerIndexSpace::BasisHead:
            return static_cast<int>(HeadItem<false>(idx, HeadRanges(lpCons, numLpCuts, lpVars, m, n),
                                                    lpPermCons.data(), lpPermVars.data()));
    }
    return -1;
}

}  // namespace

// Items: rows 0..m-1, column j as m + j, cut row k as m + n + k (the dual-weight slots use the
// same layout). Node-LP rows: constraint rows, then cut row k at lpCons + k. Basis head: node-LP
// rows first, then node-LP column c as lpRows + c.
int TreeWorker::ConvertIndex(WorkerIndexSpace from, WorkerIndexSpace to, int idx) const {
    const int m = numCons_;
    const int n = numVars_;
    const int item = ToItem(from, idx, m, n, lpCons_, numLpCuts_, lpVars_, lpPermCons_, lpPermVars_);
    if (item < 0) return -1;
    const int lpRows = lpCons_ + numLpCuts_;
    switch (to) {
        case WorkerIndexSpace::Item:
        case WorkerIndexSpace::DualWeight:
            return item;
        case WorkerIndexSpace::LpRow:
        case WorkerIndexSpace::BasisHead: {
            int row = -1;
            if (item < m)
                row = lpInvPermCons_[static_cast<std::size_t>(item)];
            else if (item >= m + n)
                row = lpCons_ + (item - m - n);
            if (row >= 0 || to == WorkerIndexSpace::LpRow) return row;
            const int col = lpInvPermVars_[static_cast<std::size_t>(item - m)];
            return col < lpVars_ ? lpRows + col : -1;
        }
        case WorkerIndexSpace::LpCol: {
            if (item < m || item >= m + n) return -1;
            const int col = lpInvPermVars_[static_cast<std::size_t>(item - m)];
            return col < lpVars_ ? col : -1;
        }
    }
    return -1;
}

}  // namespace tvo
