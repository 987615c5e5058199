// Test-only bodies of the tree worker methods that the worker's own bodies call and that later
// work builds. Each group names the concern whose bodies will replace it; delete a definition
// here when its real body exists.
#include "tree/treeworkerpending.h"

#include <chrono>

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

// Primal heuristics: the improvement step.
bool ImproveSolution(Tools&, int, int, const RowColData&, const RowColData&, const Matrix&, double,
                     const Matrix&, const Sol<double>& sol, double* rowOut, double* colOut, long long) {
    return PendingImprove() ? PendingImprove()(sol, rowOut, colOut) : false;
}

// Worker defaults: the start values of the heuristic statistics and cut settings stay zero.
void TreeWorker::HeurStatInit() {}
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
void TreeWorker::CutsSetUpCutMatrix(int) {
    numLpCuts_ = static_cast<int>(activeCuts_.size());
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
