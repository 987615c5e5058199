/*
 * Records, averages and merges branching outcomes, kept apart for the down and the up side. An
 * update packs its four values into one array and hands it to the base class's Record along with
 * the side's own storage. The public updates and the reset run their ST counterpart inside one of
 * the base class's Exclusive calls, and the ST forms take no such step themselves. A merge replays
 * another log's figures through the same Record, so merged and direct observations are treated
 * alike.
 */
#include "branchselect/branchlog.h"

#include "tools/helpernum.h"

namespace tvo {

BranchLog::BranchLog(Tools& tools, int numCons, int numVars)
    : SmoothedStats(tools, numCons, numVars), down_(*this), up_(*this) {}

void BranchLog::ResetLazy() {
    ExclusiveBoth([this] { ResetLazyST(); });
}

void BranchLog::ResetLazyST() {
    Clear(StatsDown, down_);
    Clear(StatsUp, up_);
}

void BranchLog::UpdateBranchLogDownI(int idx, int n, int limit, int infeasible, int cutoff, int iterations,
                                     double weight) {
    ExclusiveSide(StatsDown,
                  [&] { UpdateBranchLogDownIST(idx, n, limit, infeasible, cutoff, iterations, weight); });
}

void BranchLog::UpdateBranchLogDownIST(int idx, int n, int limit, int infeasible, int cutoff, int iterations,
                                       double weight) {
    // The slot order is a contract: ReadIndex takes figures 0 to 3 as limit, infeasible, cut-off
    // and iterations, and the up side must pack them the same way.
    const int x[kFigures] = {limit, infeasible, cutoff, iterations};
    Record(StatsDown, down_, idx, n, x, weight);
}

void BranchLog::UpdateBranchLogUpI(int idx, int n, int limit, int infeasible, int cutoff, int iterations,
                                   double weight) {
    ExclusiveSide(StatsUp,
                  [&] { UpdateBranchLogUpIST(idx, n, limit, infeasible, cutoff, iterations, weight); });
}

void BranchLog::UpdateBranchLogUpIST(int idx, int n, int limit, int infeasible, int cutoff, int iterations,
                                     double weight) {
    const int x[kFigures] = {limit, infeasible, cutoff, iterations};
    Record(StatsUp, up_, idx, n, x, weight);
}

void BranchLog::GetAvgBranchLogDown(double* limitRate, double* infeasibleRate, double* cutoffRate,
                                    double* iterations) const {
    SharedSide(StatsDown, [&] { Averages(down_, limitRate, infeasibleRate, cutoffRate, iterations); });
}

void BranchLog::GetAvgBranchLogUp(double* limitRate, double* infeasibleRate, double* cutoffRate,
                                  double* iterations) const {
    SharedSide(StatsUp, [&] { Averages(up_, limitRate, infeasibleRate, cutoffRate, iterations); });
}

void BranchLog::UpdateBranchLogIdx(BranchLog& other, const int* map) {
    // Both sides are merged within one exclusive section over the two objects, so the down and up
    // figures of other come from the same state.
    ExclusiveMerge(other, [&] {
        MergeBranchLog(StatsDown, down_, other.down_, other, map);
        MergeBranchLog(StatsUp, up_, other.up_, other, map);
    });
}

template <class Count>
void BranchLog::MergeBranchLog(int side, Side<Count>& to, const Side<Count>& from, BranchLog& other,
                               const int* map) {
    // Here j is the index in other and t the index it maps to in this object.
    ForEachMergeTarget(side, other, map, [&](int j, int t) {
        // Only whole observations move, as their figures truncated.
        const int m = SaturatingIntCast(from.count[j]);
        // A count below 1 has no whole observation to pass on.
        if (m < 1) return;
        int x[kFigures];
        const double* figures = from.FiguresOf(j);
        // Truncation also hits the rates: with N = 3, a cut-off rate of 0.8 and 41.9 iterations,
        // three observations move with cut-off 0 and 41 iterations.
        for (int f = 0; f < kFigures; ++f) x[f] = SaturatingIntCast(figures[f]);
        Record(side, to, t, m, x, 1.0);
    });
}

}  // namespace tvo
