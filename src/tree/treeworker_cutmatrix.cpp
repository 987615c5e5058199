// Tree worker: which cut sits in which cut row of the node LP, and the cut rows themselves over
// the node LP's columns.
#include "cuts/cutpool/cutpool.h"
#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/tools.h"
#include "tree/node.h"
#include "tree/treeworker.h"
#include "vector/sparsevector.h"

namespace tvo {

namespace {

// Row k of the cut solution: status key, activity, dual value and dual slack.
void SetCutSolRow(Sol<double>& s, int k, char key, double x, double dual, double slack) {
    s.ModifyKs()[k] = key;
    s.ModifyXs()[k] = x;
    s.ModifyDualCons()[k] = dual;
    s.ModifyY()[k] = slack;
}

// All values are read from row l before row k is written, so both arguments may be the same
// solution; that is how the last row moves into a freed one.
void CopyCutSolRow(Sol<double>& to, int k, const Sol<double>& from, int l) {
    SetCutSolRow(to, k, from.GetKs()[l], from.GetXs()[l], from.GetDualCons()[l], from.GetY()[l]);
}

// Takes the first entry (row, id) of the free rows; the last entry moves into its place.
void PopFirstFree(SparseVector<std::uint64_t, false>& free, int& row, std::uint64_t& id) {
    // Row and id are read before RemovePos, which overwrites position 0. The list must not be
    // empty; both callers test size_ first.
    row = free.items_[0].idx;
    id = free.items_[0].val;
    free.RemovePos(0);
}

}  // namespace

// Brings the cut rows in line with activeCuts_, then writes them into the matrix. A clean record
// is patched: queued cuts fill freed rows and the gaps left over are closed from the end. Once
// CutsReOrder has set cutMatrixDirty_, the layout comes from cutOrder_ instead. Either way the row
// count must end equal to the number of active cuts, or the call throws. With lpCols below
// lpVars_, the columns in between count as outside the LP.
void TreeWorker::CutsSetUpCutMatrix(int lpCols) {
    TVO_TRY {
        const int a = static_cast<int>(activeCuts_.size());
        if (a > maxCuts_ || lpCols < 0 || lpCols > lpVars_) TVO_THROW(TvoRetPosBug);
        cutMatrix_->ApiClear();
        cutMatrix_->ApiAppendEmptyCons(a);
        cutMatrix_->ApiAppendEmptyVars(lpVars_);
        MemAlloc& alloc = tools_->GetMem()->GetMemAlloc();
        TvoVector<int> idx(MemStl<int>(&alloc, MemStatMipTreeWorkers));
        TvoVector<double> val(MemStl<double>(&alloc, MemStatMipTreeWorkers));
        idx.resize(static_cast<std::size_t>(numVars_) + 1);
        val.resize(static_cast<std::size_t>(numVars_) + 1);
        Sol<double>& sol = *cutSol_;
        auto freshStat = [this]() {
            // A row filled at the root starts with rootRow 0, any other with -1; without a current
            // node its nodeId is 0.
            CutRowStat s;
            s.rootRow = IsRootNode() ? 0 : -1;
            s.nodeId = node_ != nullptr ? node_->GetId() : 0;
            return s;
        };
        auto rowOfIs = [this](std::uint64_t id, int k) {
            const auto it = cutRowOf_.find(id);
            return it != cutRowOf_.end() && it->second == k;
        };
        auto lpIdIs = [this](int k, std::uint64_t id) {
            // The sign is tested before the cast, because a negative row would turn into a huge
            // index.
            return k >= 0 && static_cast<std::size_t>(k) < lpCutIds_.size() &&
                   lpCutIds_[static_cast<std::size_t>(k)] == id;
        };

        if (!cutMatrixDirty_) {
            // New cuts take free rows first, then rows at the end.
            for (const std::uint64_t id : cutsToAdd_) {
                // CutsInActivate leaves the queue alone, so a queued cut may be inactive again by
                // now. A cut activated, inactivated and activated once more before this call is
                // queued twice: the first entry gives it a row, and the second is skipped because
                // cutRowOf_ then holds it.
                if (activeCuts_.count(id) == 0 || cutRowOf_.count(id) != 0) continue;
                if (freeCutRows_->size_ == 0) {
                    const int k = static_cast<int>(lpCutIds_.size());
                    if (k >= maxCuts_) TVO_THROW(TvoRetPosBug);
                    lpCutIds_.push_back(id);
                    cutRowOf_[id] = k;
                    cutRowStats_.push_back(freshStat());
                    SetCutSolRow(sol, k, TvoStaBa, 0.0, 0.0, 0.0);
                } else {
                    int k = -1;
                    std::uint64_t old = 0;
                    PopFirstFree(*freeCutRows_, k, old);
                    // A freed row still belongs to its old cut in both directions, row to id and
                    // id to row. If either side disagrees, the row may have passed to another cut,
                    // and overwriting it would lose that cut.
                    if (!lpIdIs(k, old) || !rowOfIs(old, k)) TVO_THROW(TvoRetPosBug);
                    cutRowOf_[id] = k;
                    lpCutIds_[static_cast<std::size_t>(k)] = id;
                    cutRowStats_[static_cast<std::size_t>(k)] = freshStat();
                    SetCutSolRow(sol, k, TvoStaBa, 0.0, 0.0, 0.0);
                    // Until here the old cut could have taken its row back through CutsActivate.
                    // Once its entry is gone, activating it again queues it for a new row.
                    cutRowOf_.erase(old);
                }
            }
            cutsToAdd_.clear();
            // Close the remaining free rows by moving the last row into each.
            while (freeCutRows_->size_ > 0) {
                int k = -1;
                std::uint64_t old = 0;
                PopFirstFree(*freeCutRows_, k, old);
                if (cutRowOf_.count(old) == 0) continue;
                if (!rowOfIs(old, k) || !lpIdIs(k, old)) TVO_THROW(TvoRetPosBug);
                const int last = static_cast<int>(lpCutIds_.size()) - 1;
                // With rows A, B, C, D and row 1 free, the swap gives A, D, C, B; D is then mapped
                // to row 1 and B is dropped from the end, leaving A, D, C. The statistics and
                // solution values move along with D.
                std::swap(lpCutIds_[static_cast<std::size_t>(k)], lpCutIds_[static_cast<std::size_t>(last)]);
                std::swap(cutRowStats_[static_cast<std::size_t>(k)],
                          cutRowStats_[static_cast<std::size_t>(last)]);
                CopyCutSolRow(sol, k, sol, last);
                SetCutSolRow(sol, last, TvoStaUn, 0.0, 0.0, 0.0);
                const std::uint64_t moved = lpCutIds_[static_cast<std::size_t>(k)];
                // Equal ids mean the freed row was itself the last one, so it is just dropped.
                if (moved != old) {
                    // The last row was free itself: its free entry now names row k.
                    if (freeCutRows_->IsInVec(last)) {
                        // With rows 1 and 3 of A, B, C, D free, closing row 1 moves D there, and
                        // its free entry changes from row 3 to row 1. The next round then moves C
                        // into row 1, leaving A, C.
                        freeCutRows_->RemoveIdx(last);
                        freeCutRows_->AddIdx(k, moved);
                    }
                    cutRowOf_[moved] = k;
                }
                lpCutIds_.pop_back();
                cutRowStats_.pop_back();
                cutRowOf_.erase(old);
            }
        } else {
            // Lay the rows out as the replayed order asks.
            const int n = numLpCuts_;
            if (lpCutIds_.size() < static_cast<std::size_t>(n)) TVO_THROW(TvoRetPosBug);
            for (int k = 0; k < std::min(a, n); ++k) {
                const std::uint64_t had = lpCutIds_[static_cast<std::size_t>(k)];
                const std::uint64_t want = cutOrder_[static_cast<std::size_t>(k)];
                // The cut leaving row k loses its mapping, even when it was already given a lower
                // row. Going from A, B to B, A, step 0 maps B to row 0 and step 1 erases it again;
                // the loop that refills lpCutIds_ below restores it.
                if (had != want) {
                    if (cutRowOf_.erase(had) == 0) TVO_THROW(TvoRetPosBug);
                }
                cutRowOf_[want] = k;
            }
            // Rows past the new count disappear, so their cuts lose their mappings; one that moved
            // to a lower row gets its mapping back below.
            for (int k = a; k < n; ++k)
                if (cutRowOf_.erase(lpCutIds_[static_cast<std::size_t>(k)]) == 0) TVO_THROW(TvoRetPosBug);
            for (int k = n; k < a; ++k) cutRowOf_[cutOrder_[static_cast<std::size_t>(k)]] = k;
            for (int k = 0; k < a; ++k) CopyCutSolRow(sol, k, *cutSol2_, k);
            CutRowStat added;
            added.rootRow = -1;
            // A row the LP did not have got its cut where the order was replayed.
            added.nodeId = node_ != nullptr ? node_->GetId() : 0;
            lpCutIds_.resize(static_cast<std::size_t>(a), 0);
            cutRowStats_.resize(static_cast<std::size_t>(a), added);
            for (int k = 0; k < a; ++k) {
                lpCutIds_[static_cast<std::size_t>(k)] = cutOrder_[static_cast<std::size_t>(k)];
                cutRowOf_[cutOrder_[static_cast<std::size_t>(k)]] = k;
            }
            // An id left beyond the active cuts would mean that the replayed order names more cuts
            // than are active.
            for (int k = a; k < maxCuts_; ++k)
                if (cutOrder_[static_cast<std::size_t>(k)] != 0) TVO_THROW(TvoRetPosBug);
            freeCutRows_->Clear();
            cutsToAdd_.clear();
        }

        numLpCuts_ = static_cast<int>(lpCutIds_.size());
        if (numLpCuts_ != a) TVO_THROW(TvoRetPosBug);

        // Build the rows in node-LP column numbers; columns outside the LP move into the bounds.
        for (int k = 0; k < a; ++k) {
            // The global pool is asked first, the local one only when it does not know the id.
            const std::uint64_t id = lpCutIds_[static_cast<std::size_t>(k)];
            CutPool* pool = globalCutPool_.get();
            int i = pool->GetCutIdx(id);
            if (i < 0) {
                pool = localCutPool_.get();
                i = pool->GetCutIdx(id);
            }
            if (i < 0 || k >= cutRowsData_->GetSize()) TVO_THROW(TvoRetPosBug);
            char key = TvoBndFr;
            double lo = 0.0;
            double up = 0.0;
            int nz = 0;
            pool->GetCutI(i, key, lo, up, nz, idx.data(), val.data(), numVars_);
            double shift = 0.0;
            int kept = 0;
            const double* localLo = localVars_->GetLos();
            for (int e = 0; e < nz; ++e) {
                const int j = idx[static_cast<std::size_t>(e)];
                const int p = lpInvPermVars_[static_cast<std::size_t>(j)];
                // A column outside the LP is held at its local lower bound, so its term is a
                // constant that moves to the sides. For 2x + 3y <= 10 with y left out at lower
                // bound 1, shift is 3 and the row becomes 2x <= 7. Kept entries are packed to the
                // front of the same arrays; kept never passes e, so no unread entry is
                // overwritten.
                if (p < lpCols) {
                    idx[static_cast<std::size_t>(kept)] = p;
                    val[static_cast<std::size_t>(kept)] = val[static_cast<std::size_t>(e)];
                    ++kept;
                } else {
                    shift += val[static_cast<std::size_t>(e)] * localLo[j];
                }
            }
            cutRowsData_->SetKeyI(k, key);
            // A side that the key does not bound is stored as it came, without the shift.
            cutRowsData_->SetLoI(k, HasLoBound(key) ? lo - shift : lo);
            cutRowsData_->SetUpI(k, HasUpBound(key) ? up - shift : up);
            cutMatrix_->ApiSetConI(k, kept, idx.data(), val.data());
        }
        cutMatrix_->ApiApplyCache();
        CheckCutRecord();
    }
    TVO_CATCH
}

}  // namespace tvo
