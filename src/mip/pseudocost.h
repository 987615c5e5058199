// Pseudo-costs: for every constraint and variable, what branching on it down or up has cost so
// far. An observation carries the objective gain per unit of distance, the change of the number
// of fractional variables, a stamp (negative: none), whether it came from strong branching, and a
// weight (1 for an ordinary observation, less for the copies spread to ancestor branchings).
//
// Per index and side: the weight sum W, the strong count S, the gain sum G, the smoothed gain E,
// the peak gain P, the change sum F and the last stamp T. An index has data for the one-index
// reader when W >= 1; the side averages stand in for an index without data.
#ifndef TVO_MIP_PSEUDOCOST_H
#define TVO_MIP_PSEUDOCOST_H

#include <emmintrin.h>

#include <vector>

#include "mip/indexstats.h"
#include "tools/helpernum.h"

namespace tvo {

class PseudoCost : public IndexStats {
public:
    // Empty: every weight sum 0, every stamp -1.
    PseudoCost(Tools& tools, int numCons, int numVars);

    // Both sides back to empty, visiting the touched indices only; a reset index holds stamp 0.
    void ResetLazy();
    void ResetLazyST();

    // One observation of idx on the side. A weight that is not above 0 changes nothing.
    void UpdatePseudoCostDownI(int idx, double gain, double change, long long stamp, bool strong,
                               double weight);
    void UpdatePseudoCostDownIST(int idx, double gain, double change, long long stamp, bool strong,
                                 double weight);
    void UpdatePseudoCostUpI(int idx, double gain, double change, long long stamp, bool strong,
                             double weight);
    void UpdatePseudoCostUpIST(int idx, double gain, double change, long long stamp, bool strong,
                               double weight);

    // The figures of one index: count is W truncated; with W >= 1 the index's means and stamp,
    // otherwise the side averages and stamp -1.
    void GetPseudoCostDownI(int idx, long long* count, long long* strong, double* meanGain,
                            double* meanChange, long long* stamp) const;
    void GetPseudoCostUpI(int idx, long long* count, long long* strong, double* meanGain, double* meanChange,
                          long long* stamp) const;
    double GetPeakPseudoCostDownI(int idx) const;
    double GetPeakPseudoCostUpI(int idx) const;
    double GetSmoothPseudoCostDownI(int idx) const;
    double GetSmoothPseudoCostUpI(int idx) const;

    // The mean gain and change of many indices of one side, each as GetPseudoCost*I gives them,
    // with the side averages worked out once; nothing may change the object while it lives.
    class MeanReader;
    MeanReader Means(StatsSide side) const;

    // The figures of n listed indices into the non-null arrays: count max(1, W) (code 33 when
    // that reaches 2^31), the means or, when W is below minCount or 0, the side averages, and the
    // stamp as stored.
    void GetPseudoCostDownIdx(int n, const int* idx, long long* count, long long* strong, double* meanGain,
                              double* meanChange, long long* stamp, int minCount) const;
    void GetPseudoCostDownIdxST(int n, const int* idx, long long* count, long long* strong, double* meanGain,
                                double* meanChange, long long* stamp, int minCount) const;
    void GetPseudoCostUpIdx(int n, const int* idx, long long* count, long long* strong, double* meanGain,
                            double* meanChange, long long* stamp, int minCount) const;
    void GetPseudoCostUpIdxST(int n, const int* idx, long long* count, long long* strong, double* meanGain,
                              double* meanChange, long long* stamp, int minCount) const;

    // Adds other's figures, index by index, in whole observations (map null or empty: none).
    void UpdatePseudoCostIdx(PseudoCost& other, const int* map);
    template <class A>
    void UpdatePseudoCostIdx(PseudoCost& other, const std::vector<int, A>& map) {
        UpdatePseudoCostIdx(other, MapOf(map, other));
    }

    // Multiplies every objective-valued figure (gain sums, smoothed and peak gains, and with them
    // the side averages) by ratio, for figures moving to an objective scaled by ratio; the weights,
    // strong counts, changes and stamps stay. Visits the touched indices only.
    void RescaleGains(double ratio);

    // Side averages over the indices with data; 1.0 without any.
    double GetAvgPseudoCostDown() const;
    double GetAvgPseudoCostUp() const;
    double GetAvgNumStrongDown() const;
    double GetAvgNumStrongUp() const;
    double GetAvgFracChangeDown() const;
    double GetAvgFracChangeUp() const;

private:
    struct Side {
        explicit Side(const PseudoCost& owner);
        TvoVector<double> weight;      // W
        TvoVector<long long> strong;   // S
        TvoVector<double> gainSum;     // G
        TvoVector<double> smoothGain;  // E
        TvoVector<double> peakGain;    // P
        TvoVector<double> changeSum;   // F
        TvoVector<long long> stamp;    // T
        int dataCount;
        double sumMeanGain;  // of G / W over the touched indices
        double sumMeanChange;
        long long strongTotal;
    };

    void Record(int side, int idx, double gain, double change, long long stamp, bool strong, double weight);
    void ReadIndex(int side, int idx, long long* count, long long* strong, double* meanGain,
                   double* meanChange, long long* stamp) const;
    void ReadList(int side, int n, const int* idx, long long* count, long long* strong, double* meanGain,
                  double* meanChange, long long* stamp, int minCount) const;
    double AvgGain(int side) const;
    double AvgChange(int side) const;
    double AvgStrong(int side) const;
    void ClearSide(int side);

    // The merge over other's touched list of the side, and the fold of one merged entry: n whole
    // observations with their strong count, gain and change sums and stamp.
    void MergePseudoCost(int side, PseudoCost& other, const int* map);
    void Fold(int side, int idx, long long n, long long strong, double gainSum, double changeSum,
              long long stamp);

    double smoothStep_;  // how far one unit of weight moves the smoothed gain towards a new gain
    Side side_[2];
};

// Inline: the branching and diving scores read them for every candidate of every node.
inline void PseudoCost::GetPseudoCostDownI(int idx, long long* count, long long* strong, double* meanGain,
                                           double* meanChange, long long* stamp) const {
    SharedSide(StatsDown, [&] { ReadIndex(StatsDown, idx, count, strong, meanGain, meanChange, stamp); });
}

inline void PseudoCost::GetPseudoCostUpI(int idx, long long* count, long long* strong, double* meanGain,
                                         double* meanChange, long long* stamp) const {
    SharedSide(StatsUp, [&] { ReadIndex(StatsUp, idx, count, strong, meanGain, meanChange, stamp); });
}

inline void PseudoCost::ReadIndex(int side, int idx, long long* count, long long* strong, double* meanGain,
                                  double* meanChange, long long* stamp) const {
    const Side& s = side_[side];
    const double W = s.weight[idx];
    *count = SaturatingIntCast<long long>(W);
    *strong = s.strong[idx];
    if (W >= 1) {
        *meanGain = s.gainSum[idx] / W;
        *meanChange = s.changeSum[idx] / W;
        *stamp = s.stamp[idx];
    } else {
        *meanGain = AvgGain(side);
        *meanChange = AvgChange(side);
        *stamp = -1;
    }
}

class PseudoCost::MeanReader {
public:
    MeanReader(const PseudoCost& pc, StatsSide side)
        : scope_(pc, side),
          weight_(pc.side_[side].weight.data()),
          gainSum_(pc.side_[side].gainSum.data()),
          changeSum_(pc.side_[side].changeSum.data()),
          avgGain_(pc.AvgGain(side)),
          avgChange_(pc.AvgChange(side)) {}

    // Without a branch: the node-LP weighting reads indices with and without data in no
    // pattern. Both quotients in one two-lane division (each lane rounded as the scalar), taken
    // where W >= 1 (never for a NaN weight), the averages elsewhere.
    void Read(int idx, double& meanGain, double& meanChange) const {
        const __m128d W = _mm_set1_pd(weight_[idx]);
        const __m128d has = _mm_cmpge_pd(W, _mm_set1_pd(1.0));
        const __m128d means = _mm_div_pd(_mm_set_pd(changeSum_[idx], gainSum_[idx]), W);
        const __m128d read =
            _mm_or_pd(_mm_and_pd(has, means), _mm_andnot_pd(has, _mm_set_pd(avgChange_, avgGain_)));
        meanGain = _mm_cvtsd_f64(read);
        meanChange = _mm_cvtsd_f64(_mm_unpackhi_pd(read, read));
    }

    // Whether Read gives idx the side averages (as it does an index without data), and those.
    bool ReadsAverages(int idx) const { return !(weight_[idx] >= 1); }
    void ReadAverages(double& meanGain, double& meanChange) const {
        meanGain = avgGain_;
        meanChange = avgChange_;
    }

private:
    ReadScope scope_;  // first: the averages are read under the lock
    const double* weight_;
    const double* gainSum_;
    const double* changeSum_;
    double avgGain_;
    double avgChange_;
};

inline PseudoCost::MeanReader PseudoCost::Means(StatsSide side) const {
    return MeanReader(*this, side);
}

inline double PseudoCost::AvgGain(int side) const {
    const Side& s = side_[side];
    return s.dataCount == 0 ? 1.0 : s.sumMeanGain / s.dataCount;
}

inline double PseudoCost::AvgChange(int side) const {
    const Side& s = side_[side];
    return s.dataCount == 0 ? 1.0 : s.sumMeanChange / s.dataCount;
}

}  // namespace tvo

#endif  // TVO_MIP_PSEUDOCOST_H
