// Branching history: for every constraint and variable, how the LPs turned out when the search
// branched on it down or up. An observation carries a count n, four values (the search passes 1
// when the LP stopped at its iteration limit, 1 when it was infeasible or integral, 1 when the
// branch was cut off, and the LP's iterations) and a weight; per index and side the object keeps
// the observation count N and the limit, infeasible and cut-off rates and the iterations as
// smoothed values.
#ifndef TVO_BRANCHSELECT_BRANCHLOG_H
#define TVO_BRANCHSELECT_BRANCHLOG_H

#include <vector>

#include "mip/smoothedstats.h"
#include "tools/helpernum.h"

namespace tvo {

class BranchLog : public SmoothedStats {
public:
    BranchLog(Tools& tools, int numCons, int numVars);

    // Both sides back to empty (down first), visiting the touched indices only.
    void ResetLazy();
    void ResetLazyST();

    // n observations of idx on the side; n <= 0 or a weight not above 0 changes nothing.
    void UpdateBranchLogDownI(int idx, int n, int limit, int infeasible, int cutoff, int iterations,
                              double weight);
    void UpdateBranchLogDownIST(int idx, int n, int limit, int infeasible, int cutoff, int iterations,
                                double weight);
    void UpdateBranchLogUpI(int idx, int n, int limit, int infeasible, int cutoff, int iterations,
                            double weight);
    void UpdateBranchLogUpIST(int idx, int n, int limit, int infeasible, int cutoff, int iterations,
                              double weight);

    // With N of at least 1: count N truncated and the index's figures; otherwise the side's data
    // count and averages. minCount is not used.
    void GetBranchLogDownI(int idx, long long* count, double* limitRate, double* infeasibleRate,
                           double* cutoffRate, double* iterations, int minCount) const;
    void GetBranchLogUpI(int idx, long long* count, double* limitRate, double* infeasibleRate,
                         double* cutoffRate, double* iterations, int minCount) const;

    // The reader of many indices of the side, each as GetBranchLog*I reads it.
    FigureReader Figures(StatsSide side) const {
        if (side == StatsDown) return FigureReader(*this, side, down_, true, 1.0);
        return FigureReader(*this, side, up_, true, 1.0);
    }

    // Side averages over the indices with data; 1.0 each without any.
    void GetAvgBranchLogDown(double* limitRate, double* infeasibleRate, double* cutoffRate,
                             double* iterations) const;
    void GetAvgBranchLogUp(double* limitRate, double* infeasibleRate, double* cutoffRate,
                           double* iterations) const;

    // Adds other's figures: an index with N of at least 1 counts N truncated observations of its
    // figures truncated; the others stay behind (map null or empty: none).
    void UpdateBranchLogIdx(BranchLog& other, const int* map);
    template <class A>
    void UpdateBranchLogIdx(BranchLog& other, const std::vector<int, A>& map) {
        UpdateBranchLogIdx(other, MapOf(map, other));
    }

private:
    template <class Count>
    void ReadIndex(const Side<Count>& s, int idx, long long* count, double* limitRate, double* infeasibleRate,
                   double* cutoffRate, double* iterations) const;
    template <class Count>
    void MergeBranchLog(int side, Side<Count>& to, const Side<Count>& from, BranchLog& other, const int* map);

    Side<long long> down_;
    Side<double> up_;  // a whole number held in a double
};

// Inline: the branching and diving scores read them for every candidate of every node.
inline void BranchLog::GetBranchLogDownI(int idx, long long* count, double* limitRate, double* infeasibleRate,
                                         double* cutoffRate, double* iterations, int minCount) const {
    (void)minCount;
    SharedSide(StatsDown,
               [&] { ReadIndex(down_, idx, count, limitRate, infeasibleRate, cutoffRate, iterations); });
}

inline void BranchLog::GetBranchLogUpI(int idx, long long* count, double* limitRate, double* infeasibleRate,
                                       double* cutoffRate, double* iterations, int minCount) const {
    (void)minCount;
    SharedSide(StatsUp,
               [&] { ReadIndex(up_, idx, count, limitRate, infeasibleRate, cutoffRate, iterations); });
}

template <class Count>
inline void BranchLog::ReadIndex(const Side<Count>& s, int idx, long long* count, double* limitRate,
                                 double* infeasibleRate, double* cutoffRate, double* iterations) const {
    // N below 1 (or NaN) is what truncates below 1; the truncation, a library call, is left to
    // the count of an index with data.
    if (!(s.count[idx] >= 1)) {
        Averages(s, limitRate, infeasibleRate, cutoffRate, iterations);
        *count = static_cast<long long>(s.dataCount);
        return;
    }
    *count = SaturatingIntCast<long long>(s.count[idx]);
    const double* figures = s.FiguresOf(idx);
    *limitRate = figures[0];
    *infeasibleRate = figures[1];
    *cutoffRate = figures[2];
    *iterations = figures[3];
}

}  // namespace tvo

#endif  // TVO_BRANCHSELECT_BRANCHLOG_H
