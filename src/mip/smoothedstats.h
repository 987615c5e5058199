// The figures that Inference and BranchLog keep alike: per index and side an observation count N
// and four figures, each moved by every observation towards a blend of the running mean and an
// exponential smoothing of the values observed; per side the number of indices with data and the
// four totals of the figures over them, from which the averages come without a pass. An index
// with N = 0 holds four zero figures: only an observation writes them, and it makes N positive.
//
// The two classes differ in how they read an index and in how a merge folds another object's
// entry; those rules stay in the classes.
#ifndef TVO_MIP_SMOOTHEDSTATS_H
#define TVO_MIP_SMOOTHEDSTATS_H

#include "mip/indexstats.h"

namespace tvo {

class SmoothedStats : public IndexStats {
public:
    // The four figures of many indices of one side, each as its class's one-index reader gives
    // them, with the side averages worked out once; nothing may change the object while a reader
    // lives. An index reads the averages when its count N is not at least minCount (never when
    // checked is false). The classes hand them out.
    class FigureReader;

protected:
    static constexpr int kFigures = 4;

    // One side; Count is the type of its data count.
    template <class Count>
    struct Side {
        explicit Side(const SmoothedStats& owner)
            : count(owner.NewArray(0.0)),
              figures(owner.NewArray(0.0, kFigures)),
              dataCount(0),
              total{0, 0, 0, 0} {}
        // The four figures of idx, side by side: an observation and a read touch one block.
        double* FiguresOf(int idx) { return figures.data() + static_cast<std::size_t>(kFigures) * idx; }
        const double* FiguresOf(int idx) const {
            return figures.data() + static_cast<std::size_t>(kFigures) * idx;
        }
        TvoVector<double> count;  // N, the weighted number of observations
        TvoVector<double> figures;
        Count dataCount;
        alignas(16) double total[kFigures];
    };

    SmoothedStats(Tools& tools, int numCons, int numVars);
    ~SmoothedStats() = default;

    // n observations of the values x with weight w folded into idx; with n <= 0 or a weight not
    // above 0 nothing changes (the index would be counted without its N growing, and counted
    // again at its next observation).
    template <class Count>
    void Record(int side, Side<Count>& s, int idx, int n, const int x[kFigures], double w);
    // Record's first observation of idx: the figures taken as they are, the index counted and
    // listed. Out of line, so that the frequent update of an index with data saves no registers.
    template <class Count>
    [[gnu::noinline]] void RecordFirst(int side, Side<Count>& s, int idx, const int x[kFigures]);
    // The touched indices of the side to zero, its list, data count and totals emptied.
    template <class Count>
    void Clear(int side, Side<Count>& s);
    // Each total over the data count; 1.0 each without data.
    template <class Count>
    static void Averages(const Side<Count>& s, double* out0, double* out1, double* out2, double* out3);

private:
    double alpha_;  // weight of a new value in the smoothing term
    double beta_;   // weight of the running-mean term against the smoothing term
};

class SmoothedStats::FigureReader {
public:
    template <class Count>
    FigureReader(const SmoothedStats& owner, int side, const Side<Count>& s, bool checked, double minCount)
        : scope_(owner, side),
          count_(s.count.data()),
          figures_(s.figures.data()),
          checked_(checked),
          minCount_(minCount),
          defaultIsAverage_(checked && !(0.0 >= minCount)) {
        Averages(s, &average_[0], &average_[1], &average_[2], &average_[3]);
    }

    // Inline: the node-LP weighting reads every column before each solve, straight from where
    // the figures lie. The kFigures figures of idx: its own block, or the side averages. Valid
    // while the reader lives.
    const double* Source(int idx) const {
        return checked_ && !(count_[idx] >= minCount_) ? average_
                                                       : figures_ + static_cast<std::size_t>(kFigures) * idx;
    }
    // The side averages, which Read gives an index whose count is short of minCount.
    void ReadAverages(double out[kFigures]) const {
        for (int k = 0; k < kFigures; ++k) out[k] = average_[k];
    }
    // What Read gives an index without observations: the averages when those stand in for it,
    // four zero figures otherwise.
    void ReadDefault(double out[kFigures]) const {
        for (int k = 0; k < kFigures; ++k) out[k] = defaultIsAverage_ ? average_[k] : 0.0;
    }
    // Whether Read gives idx exactly what ReadDefault gives (bit for bit); may miss an index
    // whose own figures happen to equal the averages. An index's count tells whether it holds
    // the four zero figures.
    bool ReadsDefault(int idx) const {
        const bool average = checked_ && !(count_[idx] >= minCount_);
        if (defaultIsAverage_) return average;
        return !average && count_[idx] == 0;
    }

private:
    ReadScope scope_;  // first: the averages are read under the lock
    const double* count_;
    const double* figures_;  // kFigures per index
    bool checked_;
    double minCount_;
    bool defaultIsAverage_;  // an index without observations (N = 0) reads the averages
    double average_[kFigures];
};

// Inline: the classes' per-index readers fall back on it for every candidate of every node.
template <class Count>
inline void SmoothedStats::Averages(const Side<Count>& s, double* out0, double* out1, double* out2,
                                    double* out3) {
    if (s.dataCount == 0) {
        *out0 = *out1 = *out2 = *out3 = 1.0;
        return;
    }
    const double n = static_cast<double>(s.dataCount);
    *out0 = s.total[0] / n;
    *out1 = s.total[1] / n;
    *out2 = s.total[2] / n;
    *out3 = s.total[3] / n;
}

}  // namespace tvo

#endif  // TVO_MIP_SMOOTHEDSTATS_H
