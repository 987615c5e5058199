/*
 * Accumulates branching observations per index, separately for the down and the up side, and
 * answers means and averages from them. Record adds one weighted observation and Fold a merged
 * block; both keep the side's sums of per-index means in step, so a side average costs one
 * division instead of a scan. An index joins the touched list when it gets its first weight, and
 * reset, rescaling and merging walk that list instead of every index. The ST methods take no lock
 * scope themselves; their namesakes wrap them in one.
 */
#include "mip/pseudocost.h"

#include <algorithm>

#include "tools/helpernum.h"

namespace tvo {

// A stamp of -1 stands for none; all other figures start at 0, and a weight of 0 is what marks an
// index as not yet counted in dataCount.
PseudoCost::Side::Side(const PseudoCost& owner)
    : weight(owner.NewArray(0.0)),
      strong(owner.NewArray(0LL)),
      gainSum(owner.NewArray(0.0)),
      smoothGain(owner.NewArray(0.0)),
      peakGain(owner.NewArray(0.0)),
      changeSum(owner.NewArray(0.0)),
      stamp(owner.NewArray(-1LL)),
      dataCount(0),
      sumMeanGain(0),
      sumMeanChange(0),
      strongTotal(0) {}

// The IndexStats base is built before side_, which matters because each Side calls the owner's
// NewArray while it is constructed.
PseudoCost::PseudoCost(Tools& tools, int numCons, int numVars)
    : IndexStats(tools, numCons, numVars), smoothStep_(0.3), side_{Side(*this), Side(*this)} {}

void PseudoCost::ResetLazy() {
    ExclusiveBoth([this] { ResetLazyST(); });
}

void PseudoCost::ResetLazyST() {
    ClearSide(StatsDown);
    ClearSide(StatsUp);
}

// Weights and side totals have to be cleared together: Record and Fold take a zero weight as the
// sign to raise dataCount, so a total left over would count the index twice in the averages.
void PseudoCost::ClearSide(int side) {
    Side& s = side_[side];
    ClearTouched(side, [&s](int i) {
        s.weight[i] = 0;
        s.strong[i] = 0;
        s.gainSum[i] = 0;
        s.smoothGain[i] = 0;
        s.peakGain[i] = 0;
        s.changeSum[i] = 0;
        s.stamp[i] = 0;
    });
    s.dataCount = 0;
    s.sumMeanGain = 0;
    s.sumMeanChange = 0;
    s.strongTotal = 0;
}

void PseudoCost::UpdatePseudoCostDownI(int idx, double gain, double change, long long stamp, bool strong,
                                       double weight) {
    ExclusiveSide(StatsDown, [&] { UpdatePseudoCostDownIST(idx, gain, change, stamp, strong, weight); });
}

void PseudoCost::UpdatePseudoCostDownIST(int idx, double gain, double change, long long stamp, bool strong,
                                         double weight) {
    Record(StatsDown, idx, gain, change, stamp, strong, weight);
}

void PseudoCost::UpdatePseudoCostUpI(int idx, double gain, double change, long long stamp, bool strong,
                                     double weight) {
    ExclusiveSide(StatsUp, [&] { UpdatePseudoCostUpIST(idx, gain, change, stamp, strong, weight); });
}

void PseudoCost::UpdatePseudoCostUpIST(int idx, double gain, double change, long long stamp, bool strong,
                                       double weight) {
    Record(StatsUp, idx, gain, change, stamp, strong, weight);
}

// The steps depend on order: the mean sums are corrected from the old gainSum, changeSum and
// weight, and only then are these three advanced.
void PseudoCost::Record(int side, int idx, double gain, double change, long long stamp, bool strong,
                        double weight) {
    // A weightless observation would put the index on the touched list without raising its weight
    // sum, so that its next observation counted it a second time.
    if (!(weight > 0)) return;
    Side& s = side_[side];
    const double w = weight;
    const double W = s.weight[idx];
    double& E = s.smoothGain[idx];
    // First weight for this index: its mean is the observation itself, whatever w is, and the
    // smoothed gain starts there instead of climbing from 0.
    if (W == 0) {
        ++s.dataCount;
        s.sumMeanGain += gain;
        s.sumMeanChange += change;
        Touch(side, idx);
        E = gain;
    } else {
        // Swaps the index's old mean for its new one in the side's sum. With gainSum 4 and W 2, a
        // gain of 5 at weight 1 takes out 2 and puts in 9 / 3 = 3; dataCount stays, as the index
        // is already counted.
        s.sumMeanGain -= s.gainSum[idx] / W;
        s.sumMeanGain += (s.gainSum[idx] + w * gain) / (W + w);
        s.sumMeanChange -= s.changeSum[idx] / W;
        s.sumMeanChange += (s.changeSum[idx] + w * change) / (W + w);
        // Moves E towards gain by w times smoothStep_ of the distance. From E = 2 and gain = 5,
        // weight 1 gives 2.9 and weight 0.5 gives 2.45.
        E = E + w * ((smoothStep_ * gain + (1 - smoothStep_) * E) - E);
    }
    s.gainSum[idx] += w * gain;
    s.changeSum[idx] += w * change;
    // A negative stamp means none, so the last real one is kept.
    if (stamp >= 0) s.stamp[idx] = stamp;
    s.weight[idx] = W + w;
    double& P = s.peakGain[idx];
    // The peak goes only halfway to a higher gain and is not lowered by a smaller one. Starting
    // from 0, gains of 4, 5 and 1 leave it at 2, 3.5 and 3.5.
    if (gain > P) P = (gain + P) * 0.5;
    // Strong observations are counted whole, whatever their weight.
    if (strong) {
        ++s.strong[idx];
        ++s.strongTotal;
    }
}

// The peak and smoothed readers return the stored figure, 0 for an index that never had an
// observation; unlike the mean readers they do not fall back on the side average.
double PseudoCost::GetPeakPseudoCostDownI(int idx) const {
    return SharedSide(StatsDown, [&] { return side_[StatsDown].peakGain[idx]; });
}

double PseudoCost::GetPeakPseudoCostUpI(int idx) const {
    return SharedSide(StatsUp, [&] { return side_[StatsUp].peakGain[idx]; });
}

double PseudoCost::GetSmoothPseudoCostDownI(int idx) const {
    return SharedSide(StatsDown, [&] { return side_[StatsDown].smoothGain[idx]; });
}

double PseudoCost::GetSmoothPseudoCostUpI(int idx) const {
    return SharedSide(StatsUp, [&] { return side_[StatsUp].smoothGain[idx]; });
}

void PseudoCost::GetPseudoCostDownIdx(int n, const int* idx, long long* count, long long* strong,
                                      double* meanGain, double* meanChange, long long* stamp,
                                      int minCount) const {
    SharedSide(StatsDown,
               [&] { GetPseudoCostDownIdxST(n, idx, count, strong, meanGain, meanChange, stamp, minCount); });
}

void PseudoCost::GetPseudoCostDownIdxST(int n, const int* idx, long long* count, long long* strong,
                                        double* meanGain, double* meanChange, long long* stamp,
                                        int minCount) const {
    ReadList(StatsDown, n, idx, count, strong, meanGain, meanChange, stamp, minCount);
}

void PseudoCost::GetPseudoCostUpIdx(int n, const int* idx, long long* count, long long* strong,
                                    double* meanGain, double* meanChange, long long* stamp,
                                    int minCount) const {
    SharedSide(StatsUp,
               [&] { GetPseudoCostUpIdxST(n, idx, count, strong, meanGain, meanChange, stamp, minCount); });
}

void PseudoCost::GetPseudoCostUpIdxST(int n, const int* idx, long long* count, long long* strong,
                                      double* meanGain, double* meanChange, long long* stamp,
                                      int minCount) const {
    ReadList(StatsUp, n, idx, count, strong, meanGain, meanChange, stamp, minCount);
}

// Each output array is optional and advances on its own, so entry k of any array passed belongs to
// idx[k]. The side averages are worked out once, before the loop; the caller provides the lock
// scope.
void PseudoCost::ReadList(int side, int n, const int* idx, long long* count, long long* strong,
                          double* meanGain, double* meanChange, long long* stamp, int minCount) const {
    TVO_TRY {
        const Side& s = side_[side];
        const double avgGain = AvgGain(side);
        const double avgChange = AvgChange(side);
        const double threshold = minCount;
        for (int k = 0; k < n; ++k) {
            const int i = idx[k];
            const double W = s.weight[i];
            // Every count is read as an int; a weight sum that does not fit is an inconsistency.
            if (count != nullptr) {
                // A fractional weight below 1 is reported as 1, and larger ones are truncated: 0.5
                // gives 1 and 2.7 gives 2.
                const double c = std::max(1.0, W);
                if (!(c < 2147483648.0)) TVO_THROW(TvoRetPosBug);
                *count++ = static_cast<int>(c);
            }
            if (strong != nullptr) *strong++ = s.strong[i];
            // An index without any weight has no means, whatever minCount asks.
            const bool useAverage = threshold > W || W == 0;
            // With W = 0.5, a minCount of 1 selects the averages and a minCount of 0 the index's
            // own mean. The test for W == 0 also keeps both quotients from dividing by zero.
            if (meanGain != nullptr) *meanGain++ = useAverage ? avgGain : s.gainSum[i] / W;
            if (meanChange != nullptr) *meanChange++ = useAverage ? avgChange : s.changeSum[i] / W;
            if (stamp != nullptr) *stamp++ = s.stamp[i];
        }
    }
    TVO_CATCH
}

// Strong observations per index with data, not per observation: 6 of them over 4 such indices give
// 1.5.
double PseudoCost::AvgStrong(int side) const {
    const Side& s = side_[side];
    return s.dataCount == 0 ? 1.0 : static_cast<double>(s.strongTotal) / s.dataCount;
}

// The averages lock like writers.
double PseudoCost::GetAvgPseudoCostDown() const {
    return ExclusiveSide(StatsDown, [this] { return AvgGain(StatsDown); });
}

double PseudoCost::GetAvgPseudoCostUp() const {
    return ExclusiveSide(StatsUp, [this] { return AvgGain(StatsUp); });
}

double PseudoCost::GetAvgNumStrongDown() const {
    return ExclusiveSide(StatsDown, [this] { return AvgStrong(StatsDown); });
}

double PseudoCost::GetAvgNumStrongUp() const {
    return ExclusiveSide(StatsUp, [this] { return AvgStrong(StatsUp); });
}

double PseudoCost::GetAvgFracChangeDown() const {
    return ExclusiveSide(StatsDown, [this] { return AvgChange(StatsDown); });
}

double PseudoCost::GetAvgFracChangeUp() const {
    return ExclusiveSide(StatsUp, [this] { return AvgChange(StatsUp); });
}

// A ratio of 1 returns before any lock is taken.
void PseudoCost::RescaleGains(double ratio) {
    if (ratio == 1.0) return;
    ExclusiveBoth([&] {
        for (int side : {StatsDown, StatsUp}) {
            Side& s = side_[side];
            for (int i : Touched(side)) {
                s.gainSum[i] *= ratio;
                s.smoothGain[i] *= ratio;
                s.peakGain[i] *= ratio;
            }
            // Every mean in this sum is a gainSum over an unchanged weight, so scaling the sum
            // once matches scaling its terms, and no mean has to be recomputed.
            s.sumMeanGain *= ratio;
        }
    });
}

void PseudoCost::UpdatePseudoCostIdx(PseudoCost& other, const int* map) {
    ExclusiveMerge(other, [&] {
        MergePseudoCost(StatsDown, other, map);
        MergePseudoCost(StatsUp, other, map);
    });
}

// Here j is the index in other and t the one it lands on. The source's smoothed and peak gains are
// not handed over; Fold moves the target's own figures from the sums.
void PseudoCost::MergePseudoCost(int side, PseudoCost& other, const int* map) {
    const Side& from = other.side_[side];
    ForEachMergeTarget(side, other, map, [&](int j, int t) {
        // Only whole observations move; an index whose weights add up to less than 1 stays behind.
        const long long n = SaturatingIntCast<long long>(from.weight[j]);
        if (n <= 0) return;
        Fold(side, t, n, from.strong[j], from.gainSum[j], from.changeSum[j], from.stamp[j]);
    });
}

// Does for n observations at once what Record does for one, and likewise needs the old sums and
// weight until the mean sums are corrected.
void PseudoCost::Fold(int side, int idx, long long n, long long strong, double gainSum, double changeSum,
                      long long stamp) {
    if (n <= 0) return;
    Side& s = side_[side];
    const double count = static_cast<double>(n);
    const double W = s.weight[idx];
    double& E = s.smoothGain[idx];
    if (W == 0) {
        ++s.dataCount;
        s.sumMeanGain += gainSum / count;
        s.sumMeanChange += changeSum / count;
        Touch(side, idx);
        E = gainSum / count;
    } else {
        s.sumMeanGain -= s.gainSum[idx] / W;
        s.sumMeanGain += (s.gainSum[idx] + gainSum) / (W + count);
        s.sumMeanChange -= s.changeSum[idx] / W;
        s.sumMeanChange += (s.changeSum[idx] + changeSum) / (W + count);
        // The block counts as a single smoothing step towards its mean, however large n is: from E
        // = 2, three observations with gainSum 15 have mean 5 and give 2.9.
        E = smoothStep_ * gainSum / count + (1 - smoothStep_) * E;
    }
    s.gainSum[idx] += gainSum;
    s.changeSum[idx] += changeSum;
    if (stamp >= 0) s.stamp[idx] = stamp;
    s.strong[idx] += strong;
    s.strongTotal += strong;
    const double newW = W + count;
    s.weight[idx] = newW;
    double& P = s.peakGain[idx];
    // Compares the peak with the index's combined mean, so gainSum must already include the block.
    // With P = 1, a gainSum of 4 over weight 2 and a block of 15 over 3, the mean is 19 / 5 = 3.8
    // and the peak becomes 2.4.
    if (newW > 0 && s.gainSum[idx] / newW > P) P = (P + s.gainSum[idx] / newW) * 0.5;
}

}  // namespace tvo
