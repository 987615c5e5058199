// Test-only bodies of the tree worker methods that the worker's own bodies call and that later
// work builds. Each group names the concern whose bodies will replace it; delete a definition
// here when its real body exists.
#include "tree/treeworkerpending.h"

#include <chrono>

#include "mip/branchcut.h"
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

}  // namespace tvo
