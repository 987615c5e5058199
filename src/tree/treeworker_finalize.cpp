// Tree worker: the master thread writes what a finished node run changed (bounds, types, status
// keys, dual weights) into the node's stored differences, or keeps the root's weights.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "memmanager/memman.h"
#include "mip/branchcut.h"
#include "rowcol/rowcolbounds.h"
#include "rowcol/rowcoldata.h"
#include "simplex/lu/lu.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/tools.h"
#include "tree/node.h"
#include "tree/nodediff.h"
#include "tree/sameitemblock.h"
#include "tree/treeworker.h"
#include "tree/treeworker_headitem.h"

namespace tvo {

namespace {

// Exact comparison where a NaN on either side counts as a change.
bool Differs(double a, double b) {
    return !(a == b);
}

// A bound change matters when the key changed or a bound that the start key uses moved.
bool BoundChanged(char startKey, char key, double startLo, double lo, double startUp, double up) {
    if (startKey != key) return true;
    if (HasLoBound(startKey) && Differs(startLo, lo)) return true;
    return HasUpBound(startKey) && Differs(startUp, up);
}

// Room for count entries in the work list, whose storage stays for the next node.
int* WorkList(TvoVector<int>& list, int count) {
    if (list.size() < static_cast<std::size_t>(count)) list.resize(static_cast<std::size_t>(count));
    return list.data();
}

// The value of entry i of values when the solution holds it, else 0.
double ValueOr0(const double* values, int count, int i) {
    return values != nullptr && i < count ? values[i] : 0.0;
}

// Lists base + i for every i < count with from[i] != to[i], in order, at list[listed] on, and
// returns the new length. Few keys change: eight are compared at once, and only a group that
// differs is looked at key by key. The list needs room for listed + count entries.
int ListChangedKeys(const char* from, const char* to, int count, int base, int* list, int listed) {
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint64_t a = 0;
        std::uint64_t b = 0;
        std::memcpy(&a, from + i, sizeof a);
        std::memcpy(&b, to + i, sizeof b);
        if (a == b) continue;
        for (int k = i; k < i + 8; ++k) {
            list[listed] = base + k;
            listed += static_cast<int>(from[k] != to[k]);
        }
    }
    for (; i < count; ++i) {
        list[listed] = base + i;
        listed += static_cast<int>(from[i] != to[i]);
    }
    return listed;
}

// Lists the items whose keys moved from the start keys (either may be null: that family is not
// looked at), rows before columns, and returns their count. The list needs room for m + n.
int ListMovedKeys(const Sol<double>& sol, int m, int n, const char* startRowKeys, const char* startColKeys,
                  int* list) {
    if (startRowKeys != nullptr && sol.GetNumCons() < m) TVO_THROW(TvoRetPosBug);
    if (startColKeys != nullptr && sol.GetNumVars() < n) TVO_THROW(TvoRetPosBug);
    int listed = 0;
    if (startRowKeys != nullptr) listed = ListChangedKeys(startRowKeys, sol.GetKs(), m, 0, list, listed);
    if (startColKeys != nullptr) listed = ListChangedKeys(startColKeys, sol.GetKx(), n, m, list, listed);
    return listed;
}

const char* DataOrNull(const TvoVector<char>& v) {
    return v.empty() ? nullptr : v.data();
}

}  // namespace

void TreeWorker::FinalizeNodeSerial(BasisSelectRet result) {
    TVO_TRY {
        if (node_ == nullptr) TVO_THROW(TvoRetPosBug);
        CutsFinalizeNodeSerial();
        if (!node_->HasNodeDiff()) node_->CreateNodeDiff(numCons_, numVars_);
        NodeDiff& diff = node_->GetNodeDiff();

        const Sol<double>& sol = *nodeLpSol_;
        for (int pass = 0; pass < 2; ++pass) {
            const bool rows = pass == 0;
            const RowColBounds& start = rows ? *startCons_ : *startVars_;
            const RowColData& local = rows ? *localCons_ : *localVars_;
            const int count = rows ? numCons_ : numVars_;
            if (start.GetSize() < count || local.GetSize() < count) TVO_THROW(TvoRetPosBug);
            const double* values = rows ? sol.GetXs() : sol.GetXx();
            const int numValues = rows ? sol.GetNumCons() : sol.GetNumVars();
            // The arrays are read through pointers taken once: recording a change writes only the
            // node's difference.
            const char* startKeys = start.GetKeys();
            const double* startLos = start.GetLos();
            const double* startUps = start.GetUps();
            const char* startTypes = start.GetTypes();
            const char* localKeys = local.GetKeys();
            const double* localLos = local.GetLos();
            const double* localUps = local.GetUps();
            const char* localTypes = local.GetTypes();
            // Type changes go to a record of their own and are rare: one comparison of the arrays
            // finds whether there are any to look for.
            if (count > 0 && std::memcmp(startTypes, localTypes, static_cast<std::size_t>(count)) != 0) {
                for (int i = 0; i < count; ++i) {
                    const char st = startTypes[i];
                    const char lt = localTypes[i];
                    if (st == lt) continue;
                    if (rows)
                        diff.AddChangesTypeCons(i, st, lt);
                    else
                        diff.AddChangesTypeVars(i, st, lt);
                }
            }
            // The changed items first, so that the node's record is stored at its exact size. Few
            // items change: a block of four that agrees in keys and bounds has none, the others
            // are tested item by item.
            int* changed = WorkList(changedItems_, count);
            int numChanged = 0;
            const ItemBoundArrays startBounds{startKeys, startLos, startUps};
            const ItemBoundArrays localBounds{localKeys, localLos, localUps};
            int i = 0;
            while (i < count) {
                if (i + 4 <= count && SameKeysAndBoundsFour(startBounds, localBounds, i)) {
                    i += 4;
                    continue;
                }
                for (const int end = std::min(i + 4, count); i < end; ++i) {
                    changed[numChanged] = i;
                    numChanged += static_cast<int>(BoundChanged(startKeys[i], localKeys[i], startLos[i],
                                                                localLos[i], startUps[i], localUps[i]));
                }
            }
            diff.ReserveBndChanges(rows, numChanged);
            for (int p = 0; p < numChanged; ++p) {
                const int i = changed[p];
                const double x = ValueOr0(values, numValues, i);
                if (rows)
                    diff.AddChangesBndCons(i, startKeys[i], localKeys[i], startLos[i], localLos[i],
                                           startUps[i], localUps[i], x);
                else
                    diff.AddChangesBndVars(i, startKeys[i], localKeys[i], startLos[i], localLos[i],
                                           startUps[i], localUps[i], x);
            }
        }

        const bool kept = result == BasisSelectRetBranched || result == BasisSelectRetIntegral;
        if (!node_->IsRoot()) {
            if (kept) {
                SetLPSolDiffSerial(DataOrNull(startKeysCons_), DataOrNull(startKeysVars_));
                SetDualWeightsDiffSerial();
                node_->CompressNodeDiff(numCons_, numVars_);
            } else {
                LoadKeySolutionSerial(DataOrNull(startKeysCons_), DataOrNull(startKeysVars_));
            }
        } else if (kept) {
            StoreDualWeightsSerial();
        }
        StoreCutOrderDiffSerial();
    }
    TVO_CATCH
}

void TreeWorker::SetLPSolDiffSerial(const char* startRowKeys, const char* startColKeys) {
    TVO_TRY {
        if (node_ == nullptr) TVO_THROW(TvoRetPosBug);
        if (!node_->HasNodeDiff()) node_->CreateNodeDiff(numCons_, numVars_);
        NodeDiff& diff = node_->GetNodeDiff();
        const Sol<double>& sol = *nodeLpSol_;
        // One pass lists the changed items, rows before columns; the record is sized, then filled.
        const int m = numCons_;
        int* changed = WorkList(changedItems_, m + numVars_);
        const int numChanged = ListMovedKeys(sol, m, numVars_, startRowKeys, startColKeys, changed);
        diff.GetSolDiffRW().ReserveStatKeys(numChanged);
        for (int p = 0; p < numChanged; ++p) {
            const int item = changed[p];
            if (item < m)
                diff.AddChangesStatKey(item, startRowKeys[item], sol.GetKs()[item]);
            else
                diff.AddChangesStatKey(item, startColKeys[item - m], sol.GetKx()[item - m]);
        }
    }
    TVO_CATCH
}

void TreeWorker::LoadKeySolutionSerial(const char* startRowKeys, const char* startColKeys) {
    TVO_TRY {
        const Sol<double>& sol = *nodeLpSol_;
        // The items whose keys moved are listed first, rows before columns; setting one item's
        // key touches no other item's.
        const int m = numCons_;
        int* changed = WorkList(changedItems_, m + numVars_);
        const int numChanged = ListMovedKeys(sol, m, numVars_, startRowKeys, startColKeys, changed);
        for (int p = 0; p < numChanged; ++p) {
            const int item = changed[p];
            SetSolution(item, item < m ? startRowKeys[item] : startColKeys[item - m], 0.0, 0.0);
        }
    }
    TVO_CATCH
}

namespace {

// The counting pass of the weight records: items[p] gets the row or column item of head
// position p (-1 for a cut row or none), and the positions whose stored weight moved by more
// than the record threshold are listed in moved. Returns their number.
template <bool kStraight>
int ListMovedWeights(int rows, const int* head, const HeadRanges& ranges, const int* permCons,
                     const int* permVars, const double* weights, const double* w, int* items, int* moved) {
    const int cutBase = static_cast<int>(ranges.cutBase);
    int numMoved = 0;
    for (int p = 0; p < rows; ++p) {
        int item = static_cast<int>(HeadItem<kStraight>(head[p], ranges, permCons, permVars));
        // Cut rows are carried by the cut order, not by weight records.
        if (item >= cutBase) item = -1;
        items[p] = item;
        if (item >= 0 && std::fabs(weights[item] - w[p]) > 0.001) moved[numMoved++] = p;
    }
    return numMoved;
}

}  // namespace

void TreeWorker::SetDualWeightsDiffSerial() {
    TVO_TRY {
        if (node_ == nullptr) TVO_THROW(TvoRetPosBug);
        if (!node_->HasNodeDiff()) node_->CreateNodeDiff(numCons_, numVars_);
        NodeDiff& diff = node_->GetNodeDiff();
        const int rows = lpCons_ + numLpCuts_;
        if (rows == 0) return;
        const int* head = lpSol_->GetBasisHead();
        const double* w = lu_->GetDualWeights();
        if (head == nullptr || w == nullptr || lpSol_->GetNumCons() < rows || lu_->GetDim() < rows)
            TVO_THROW(TvoRetPosBug);
        double* weights = dualWeights_.data();
        // The basis head names each item once, so the records can be counted and written before
        // any stored weight is replaced: the counting pass keeps each position's item and the
        // positions to record, in the work list's two halves.
        int* items = WorkList(changedItems_, 2 * rows);
        int* moved = items + rows;
        const HeadRanges ranges(lpCons_, numLpCuts_, lpVars_, numCons_, numVars_);
        const int numMoved = lpRowsInOrder_ && lpColsInOrder_
                                 ? ListMovedWeights<true>(rows, head, ranges, lpPermCons_.data(),
                                                          lpPermVars_.data(), weights, w, items, moved)
                                 : ListMovedWeights<false>(rows, head, ranges, lpPermCons_.data(),
                                                           lpPermVars_.data(), weights, w, items, moved);
        diff.GetSolDiffRW().ReserveWeights(numMoved);
        for (int q = 0; q < numMoved; ++q) {
            const int p = moved[q];
            const int item = items[p];
            diff.AddWeights(item, weights[item] - w[p]);
        }
        for (int p = 0; p < rows; ++p) {
            const int item = items[p];
            if (item >= 0) weights[item] = w[p];
        }
    }
    TVO_CATCH
}

void TreeWorker::StoreDualWeightsSerial() {
    TVO_TRY {
        const int rows = lpCons_ + numLpCuts_;
        if (rows == 0) return;
        const int* head = lpSol_->GetBasisHead();
        const double* w = lu_->GetDualWeights();
        if (head == nullptr || w == nullptr || lpSol_->GetNumCons() < rows || lu_->GetDim() < rows)
            TVO_THROW(TvoRetPosBug);
        const HeadRanges ranges(lpCons_, numLpCuts_, lpVars_, numCons_, numVars_);
        for (int p = 0; p < rows; ++p) {
            const auto item = HeadItem<false>(head[p], ranges, lpPermCons_.data(), lpPermVars_.data());
            if (item < 0 || static_cast<std::size_t>(item) >= dualWeights_.size()) continue;
            dualWeights_[static_cast<std::size_t>(item)] = w[p];
        }
    }
    TVO_CATCH
}

void TreeWorker::HandRootDualWeights() {
    TVO_TRY {
        if (branchCut_ == nullptr) return;
        const std::size_t items = static_cast<std::size_t>(numCons_) + static_cast<std::size_t>(numVars_);
        if (dualWeights_.size() < items) TVO_THROW(TvoRetPosBug);
        // The cut rows' weights behind them belong to this worker's cut positions.
        TvoVector<double> weights(dualWeights_.begin(),
                                  dualWeights_.begin() + static_cast<std::ptrdiff_t>(items),
                                  MemStl<double>(&tools_->GetMem()->GetMemAlloc(), MemStatMipTreeWorkers));
        branchCut_->SetRootDualWeights(weights);
    }
    TVO_CATCH
}

}  // namespace tvo
