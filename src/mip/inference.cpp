/*
 * Keeps the down and up inference figures of each index current and folds one object's figures
 * into another. Updates, whether direct or from a merge, end in Record on one element of side_,
 * and the average getters read the same elements through Averages. The public methods wrap their
 * work in the Exclusive or Shared helpers, while the ST variants and MergeInference take no lock
 * themselves, so their caller must already have exclusive access.
 */
#include "mip/inference.h"

#include <algorithm>

#include "tools/helpernum.h"

namespace tvo {

// The base is constructed before side_, so each Side can be built from this object.
Inference::Inference(Tools& tools, int numCons, int numVars)
    : SmoothedStats(tools, numCons, numVars), side_{Side<long long>(*this), Side<long long>(*this)} {}

void Inference::ResetLazy() {
    ExclusiveBoth([this] { ResetLazyST(); });
}

void Inference::ResetLazyST() {
    Clear(StatsDown, side_[StatsDown]);
    Clear(StatsUp, side_[StatsUp]);
}

void Inference::UpdateInferenceDownI(int idx, int n, int reductions, int newBounds, int fixings,
                                     int intFixings, double weight) {
    ExclusiveSide(StatsDown, [&] {
        UpdateInferenceDownIST(idx, n, reductions, newBounds, fixings, intFixings, weight);
    });
}

void Inference::UpdateInferenceDownIST(int idx, int n, int reductions, int newBounds, int fixings,
                                       int intFixings, double weight) {
    // The order is fixed: ReadIndex and GetFiguresI take figures 0 to 3 as reductions, new bounds,
    // fixings and integer fixings.
    const int x[kFigures] = {reductions, newBounds, fixings, intFixings};
    Record(StatsDown, side_[StatsDown], idx, n, x, weight);
}

void Inference::UpdateInferenceUpI(int idx, int n, int reductions, int newBounds, int fixings, int intFixings,
                                   double weight) {
    ExclusiveSide(StatsUp,
                  [&] { UpdateInferenceUpIST(idx, n, reductions, newBounds, fixings, intFixings, weight); });
}

void Inference::UpdateInferenceUpIST(int idx, int n, int reductions, int newBounds, int fixings,
                                     int intFixings, double weight) {
    const int x[kFigures] = {reductions, newBounds, fixings, intFixings};
    Record(StatsUp, side_[StatsUp], idx, n, x, weight);
}

void Inference::GetAvgInferenceDown(double* reductions, double* newBounds, double* fixings,
                                    double* intFixings) const {
    SharedSide(StatsDown, [&] { Averages(side_[StatsDown], reductions, newBounds, fixings, intFixings); });
}

void Inference::GetAvgInferenceUp(double* reductions, double* newBounds, double* fixings,
                                  double* intFixings) const {
    SharedSide(StatsUp, [&] { Averages(side_[StatsUp], reductions, newBounds, fixings, intFixings); });
}

void Inference::UpdateInferenceIdx(Inference& other, const int* map) {
    // One exclusive section spans both sides, so the down and up merges are not split by another
    // update.
    ExclusiveMerge(other, [&] {
        MergeInference(StatsDown, other, map);
        MergeInference(StatsUp, other, map);
    });
}

void Inference::MergeInference(int side, Inference& other, const int* map) {
    const Side<long long>& from = other.side_[side];
    // Here j is the index in other and t the one it maps to in this object.
    ForEachMergeTarget(side, other, map, [&](int j, int t) {
        // Every touched index moves, as at least one whole observation of its figures truncated.
        const int m = SaturatingIntCast(std::max(1.0, from.count[j]));
        // For example, a count of 3.8 with a reductions figure of 2.7 is recorded as 3
        // observations of 2, and a count of 0.4 as one.
        int x[kFigures];
        const double* figures = from.FiguresOf(j);
        for (int f = 0; f < kFigures; ++f) x[f] = SaturatingIntCast(figures[f]);
        Record(side, side_[side], t, m, x, 1.0);
    });
}

}  // namespace tvo
