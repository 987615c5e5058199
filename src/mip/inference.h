// Inference figures: for every constraint and variable, the domain reductions that propagation
// found after branching on it down or up. An observation carries a count n, four values (the
// search passes the reductions, the new bounds, the fixings and the fixings of general integers)
// and a weight; per index and side the object keeps the observation count N and the four
// figures R, B, F, I as smoothed values.
#ifndef TVO_MIP_INFERENCE_H
#define TVO_MIP_INFERENCE_H

#include <algorithm>
#include <vector>

#include "mip/smoothedstats.h"
#include "tools/helpernum.h"

namespace tvo {

class Inference : public SmoothedStats {
public:
    Inference(Tools& tools, int numCons, int numVars);

    // Both sides back to empty, visiting the touched indices only.
    void ResetLazy();
    void ResetLazyST();

    // n observations of idx on the side; n <= 0 or a weight not above 0 changes nothing.
    void UpdateInferenceDownI(int idx, int n, int reductions, int newBounds, int fixings, int intFixings,
                              double weight);
    void UpdateInferenceDownIST(int idx, int n, int reductions, int newBounds, int fixings, int intFixings,
                                double weight);
    void UpdateInferenceUpI(int idx, int n, int reductions, int newBounds, int fixings, int intFixings,
                            double weight);
    void UpdateInferenceUpIST(int idx, int n, int reductions, int newBounds, int fixings, int intFixings,
                              double weight);

    // count is max(1, N) saturated to an int; below minCount the side averages stand in and count
    // is the side's data count, otherwise the index's figures.
    void GetInferenceDownI(int idx, long long* count, double* reductions, double* newBounds, double* fixings,
                           double* intFixings, int minCount) const;
    void GetInferenceUpI(int idx, long long* count, double* reductions, double* newBounds, double* fixings,
                         double* intFixings, int minCount) const;

    // The four figures of idx on the side as GetInference*I gives them with minCount 0 (the
    // index's own figures, never the averages), without the count. All four are read before the
    // first store, which could otherwise alias the figure arrays and make each read reload them.
    void GetFiguresI(StatsSide side, int idx, double out[kFigures]) const {
        SharedSide(side, [&] {
            const double* f = side_[side].FiguresOf(idx);
            const double v[kFigures] = {f[0], f[1], f[2], f[3]};
            for (int k = 0; k < kFigures; ++k) out[k] = v[k];
        });
    }

    // The reader of many indices of the side, each as GetInference*I reads it with minCount.
    FigureReader Figures(StatsSide side, int minCount) const {
        return FigureReader(*this, side, side_[side], minCount > 1, minCount);
    }

    // Side averages over the indices with data; 1.0 each without any.
    void GetAvgInferenceDown(double* reductions, double* newBounds, double* fixings,
                             double* intFixings) const;
    void GetAvgInferenceUp(double* reductions, double* newBounds, double* fixings, double* intFixings) const;

    // Adds other's figures: every touched index counts max(1, N) observations of its figures
    // truncated (map null or empty: none).
    void UpdateInferenceIdx(Inference& other, const int* map);
    template <class A>
    void UpdateInferenceIdx(Inference& other, const std::vector<int, A>& map) {
        UpdateInferenceIdx(other, MapOf(map, other));
    }

private:
    void ReadIndex(int side, int idx, long long* count, double* reductions, double* newBounds,
                   double* fixings, double* intFixings, int minCount) const;
    void MergeInference(int side, Inference& other, const int* map);

    Side<long long> side_[2];
};

// Inline: the branching and diving scores read them for every candidate of every node.
inline void Inference::GetInferenceDownI(int idx, long long* count, double* reductions, double* newBounds,
                                         double* fixings, double* intFixings, int minCount) const {
    SharedSide(StatsDown, [&] {
        ReadIndex(StatsDown, idx, count, reductions, newBounds, fixings, intFixings, minCount);
    });
}

inline void Inference::GetInferenceUpI(int idx, long long* count, double* reductions, double* newBounds,
                                       double* fixings, double* intFixings, int minCount) const {
    SharedSide(StatsUp,
               [&] { ReadIndex(StatsUp, idx, count, reductions, newBounds, fixings, intFixings, minCount); });
}

inline void Inference::ReadIndex(int side, int idx, long long* count, double* reductions, double* newBounds,
                                 double* fixings, double* intFixings, int minCount) const {
    const Side<long long>& s = side_[side];
    // N against the whole number minCount decides as its truncation would; the truncation, a
    // library call, is left to the count of an index with data.
    const double n = std::max(1.0, s.count[idx]);
    if (n < minCount) {
        Averages(s, reductions, newBounds, fixings, intFixings);
        *count = s.dataCount;
        return;
    }
    *count = SaturatingIntCast(n);
    const double* figures = s.FiguresOf(idx);
    *reductions = figures[0];
    *newBounds = figures[1];
    *fixings = figures[2];
    *intFixings = figures[3];
}

}  // namespace tvo

#endif  // TVO_MIP_INFERENCE_H
