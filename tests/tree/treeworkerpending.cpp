// Test-only bodies of the tree worker methods that the worker's own bodies call and that later
// work builds. Each group names the concern whose bodies will replace it; delete a definition
// here when its real body exists.
#include "tree/treeworkerpending.h"

#include <chrono>

#include "matrix/matrix.h"
#include "mip/branchcut.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tree/improvesolution.h"
#include "tree/treeworker.h"

namespace tvo {

PendingImproveHook& PendingImprove() {
    static PendingImproveHook hook;
    return hook;
}

std::map<std::uint64_t, PendingCut>& PendingCuts() {
    static std::map<std::uint64_t, PendingCut> cuts;
    return cuts;
}

// Primal heuristics: the improvement step.
bool ImproveSolution(Tools&, int, int, const RowColData&, const RowColData&, const Matrix&, double,
                     const Matrix&, const Sol<double>& sol, double* rowOut, double* colOut, long long) {
    return PendingImprove() ? PendingImprove()(sol, rowOut, colOut) : false;
}

// Worker defaults: the cut settings stay zero.
void TreeWorker::CutPrmInit() {}

// Worker defaults: closing a timer into its time slot.
void TreeWorker::StopTimer(int i) {
    if (!doTiming_) return;
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    timeSlots_[static_cast<std::size_t>(i)] += static_cast<double>(now - timers_[i]) / 1e9;
    timers_[i] = now;
}

// Worker cuts: whether the node LP's cut rows match the cut bookkeeping, and the cut matrix over
// the node LP's columns (the tests build cut rows through the peer, so the matrix is kept).
bool TreeWorker::IsCutsInLpValid() {
    return !cutMatrixDirty_ && static_cast<int>(activeCuts_.size()) == numLpCuts_;
}
// The cut rows over the node LP's columns; the columns out of the LP stand at their local lower
// bounds and leave the row bounds.
void TreeWorker::CutsSetUpCutMatrix(int lpCols) {
    numLpCuts_ = static_cast<int>(activeCuts_.size());
    std::vector<const PendingCut*> rows(static_cast<std::size_t>(numLpCuts_), nullptr);
    lpCutIds_.assign(static_cast<std::size_t>(numLpCuts_), 0);
    for (const auto& [id, row] : activeCuts_) {
        rows.at(static_cast<std::size_t>(row)) = &PendingCuts().at(id);
        lpCutIds_[static_cast<std::size_t>(row)] = id;
    }
    Matrix cuts(*tools_, MemStatMipTreeWorkers);
    cuts.ApiAppendEmptyCons(numLpCuts_);
    for (int c = 0; c < lpCols; ++c) {
        std::vector<int> idx;
        std::vector<double> val;
        for (int k = 0; k < numLpCuts_; ++k) {
            const double a = rows[static_cast<std::size_t>(k)]
                                 ->coef[static_cast<std::size_t>(lpPermVars_[static_cast<std::size_t>(c)])];
            if (a != 0.0) {
                idx.push_back(k);
                val.push_back(a);
            }
        }
        cuts.ApiAppendVar(static_cast<int>(idx.size()), idx.data(), val.data());
    }
    *cutMatrix_ = cuts;
    for (int k = 0; k < numLpCuts_; ++k) {
        const PendingCut& cut = *rows[static_cast<std::size_t>(k)];
        double shift = 0.0;
        for (int pos = lpCols; pos < numVars_; ++pos) {
            const int j = lpPermVars_[static_cast<std::size_t>(pos)];
            shift += cut.coef[static_cast<std::size_t>(j)] * localVars_->GetLos()[j];
        }
        cutRowsData_->GetTypesRW()[k] = TvoVarTypeCont;
        cutRowsData_->GetObjRW()[k] = 0.0;
        cutRowsData_->GetKeysRW()[k] = cut.key;
        cutRowsData_->GetLosRW()[k] = cut.lo - shift;
        cutRowsData_->GetUpsRW()[k] = cut.up - shift;
        cutRowsData_->GetBranchWeightsRW()[k] = 1.0;
    }
}

// Local bounds: the tracking rule of one item (insertion counters at even entries, removals at
// odd ones, per list: global rows, local rows, global columns, local columns).
void TreeWorker::UpdateActivityAndSol(int j) {
    const int m = numCons_;
    Sol<double>& node = *nodeLpSol_;
    auto track = [&](IndexStampList& list, int idx, bool relevant, bool inLp, int counter) {
        if (relevant && !list.IsInVec(idx)) {
            list.AddIdx(idx, passCount_);
            if (!inLp) ++compressCounts_[static_cast<std::size_t>(counter)];
        } else if (!relevant && list.IsInVec(idx)) {
            list.RemoveIdx(idx);
            ++compressCounts_[static_cast<std::size_t>(counter + 1)];
        }
    };
    if (j < m) {
        const bool basic = node.GetKs()[j] == TvoStaBa;
        auto relevant = [&](const RowColData& d) {
            return !(d.GetTypes()[j] == TvoVarTypeCont && d.GetObj()[j] == 0.0 &&
                     d.GetKeys()[j] == TvoBndFr && basic);
        };
        const bool inLp = lpInvPermCons_[static_cast<std::size_t>(j)] < lpCons_;
        track(*globalRowList_, j, relevant(*globalCons_), inLp, 0);
        track(*localRowList_, j, relevant(*localCons_), inLp, 2);
        return;
    }
    const int v = j - m;
    const int col = lpInvPermVars_[static_cast<std::size_t>(v)];
    const bool inLp = col < lpVars_;
    if (globalVars_->GetKeys()[v] == TvoBndFx && node.IsDefined() && node.GetKx()[v] != TvoStaBa)
        node.ModifyKx()[v] = TvoStaFx;
    if (inLp && localVars_->GetKeys()[v] == TvoBndFx && lpSol_->IsDefined() && node.GetKx()[v] != TvoStaBa)
        lpSol_->ModifyKx()[col] = TvoStaFx;
    const bool fixedNonBasic = node.GetKx()[v] == TvoStaFx;
    track(*globalColList_, v, !(globalVars_->GetKeys()[v] == TvoBndFx && fixedNonBasic), inLp, 4);
    track(*localColList_, v, !(localVars_->GetKeys()[v] == TvoBndFx && fixedNonBasic), inLp, 6);
}

// Branch-and-cut driver: the problem's data (the tests build workers without a driver).
RowColData& BranchCut::GetCons() {
    TVO_THROW(TvoRetPosBug);
}
RowColData& BranchCut::GetVars() {
    TVO_THROW(TvoRetPosBug);
}

}  // namespace tvo
