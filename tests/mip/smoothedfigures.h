// Reading the four smoothed figures of Inference and BranchLog in tests: one index or the
// averages of one side, through the class's Down or Up member.
#ifndef TVO_TESTS_MIP_SMOOTHEDFIGURES_H
#define TVO_TESTS_MIP_SMOOTHEDFIGURES_H

#include <gtest/gtest.h>

#include <vector>

#include "mip/indexstats.h"

namespace tvo {

struct SmoothedFigures {
    long long count;  // -1 for averages, which have none
    double v[4];
};

template <class S>
using IndexReader = void (S::*)(int, long long*, double*, double*, double*, double*, int) const;
template <class S>
using AverageReader = void (S::*)(double*, double*, double*, double*) const;

template <class S>
SmoothedFigures ReadFigures(const S& s, IndexReader<S> down, IndexReader<S> up, int side, int idx,
                            int minCount) {
    SmoothedFigures x{};
    (s.*(side == StatsDown ? down : up))(idx, &x.count, &x.v[0], &x.v[1], &x.v[2], &x.v[3], minCount);
    return x;
}

template <class S>
SmoothedFigures ReadAverages(const S& s, AverageReader<S> down, AverageReader<S> up, int side) {
    SmoothedFigures x{-1, {0, 0, 0, 0}};
    (s.*(side == StatsDown ? down : up))(&x.v[0], &x.v[1], &x.v[2], &x.v[3]);
    return x;
}

// count -1 leaves the count unchecked.
inline void ExpectFigures(const SmoothedFigures& x, long long count, double v0, double v1, double v2,
                          double v3) {
    const double tol = 1e-12;
    if (count >= 0) {
        EXPECT_EQ(x.count, count);
    }
    EXPECT_NEAR(x.v[0], v0, tol);
    EXPECT_NEAR(x.v[1], v1, tol);
    EXPECT_NEAR(x.v[2], v2, tol);
    EXPECT_NEAR(x.v[3], v3, tol);
}

// Every index of both sides (the up side read with upMinCount) and both sides' averages.
template <class S>
void AppendAllFigures(const S& s, IndexReader<S> down, IndexReader<S> up, AverageReader<S> avgDown,
                      AverageReader<S> avgUp, int upMinCount, std::vector<double>& out) {
    for (int i = 0; i < s.GetSize(); ++i) {
        for (int side : {StatsDown, StatsUp}) {
            const SmoothedFigures x = ReadFigures(s, down, up, side, i, side == StatsUp ? upMinCount : 1);
            out.insert(out.end(), {double(x.count), x.v[0], x.v[1], x.v[2], x.v[3]});
        }
    }
    for (int side : {StatsDown, StatsUp}) {
        const SmoothedFigures x = ReadAverages(s, avgDown, avgUp, side);
        out.insert(out.end(), x.v, x.v + 4);
    }
}

// The four figures of every index of both sides: one index at a time with minCount, or through
// the list readers of the two sides, held at once.
template <class S>
std::vector<double> IndexFigures(const S& s, IndexReader<S> down, IndexReader<S> up, int minCount) {
    std::vector<double> out;
    for (int i = 0; i < s.GetSize(); ++i)
        for (int side : {StatsDown, StatsUp}) {
            const SmoothedFigures x = ReadFigures(s, down, up, side, i, minCount);
            out.insert(out.end(), x.v, x.v + 4);
        }
    return out;
}

template <class Reader>
std::vector<double> ListFigures(int size, const Reader& down, const Reader& up) {
    std::vector<double> out;
    for (int i = 0; i < size; ++i)
        for (const Reader* r : {&down, &up}) {
            const double* v = r->Source(i);
            out.insert(out.end(), v, v + 4);
        }
    return out;
}

}  // namespace tvo

#endif  // TVO_TESTS_MIP_SMOOTHEDFIGURES_H
