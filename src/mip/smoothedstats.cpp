#include "mip/smoothedstats.h"

namespace tvo {

SmoothedStats::SmoothedStats(Tools& tools, int numCons, int numVars)
    : IndexStats(tools, numCons, numVars), alpha_(0.3), beta_(0.7) {}

template <class Count>
void SmoothedStats::Record(int side, Side<Count>& s, int idx, int n, const int x[kFigures], double w) {
    if (n <= 0 || !(w > 0)) return;
    const double c = s.count[idx];
    const double dn = n;
    if (c == 0) {
        for (int f = 0; f < kFigures; ++f) s.figure[f][idx] = x[f];
        ++s.dataCount;
        Touch(side, idx);
        for (int f = 0; f < kFigures; ++f) s.total[f] += s.figure[f][idx];
    } else {
        // The factors in locals: the stores through the figures could otherwise alias the members
        // and make every figure reload and recompute them.
        const double alpha = alpha_;
        const double beta = beta_;
        const double restAlpha = 1 - alpha;
        const double restBeta = 1 - beta;
        const double cn = c + dn;
        for (int f = 0; f < kFigures; ++f) {
            double& v = s.figure[f][idx];
            const double xf = x[f];
            s.total[f] -= v;
            v = v + w * ((beta * (c * v + xf) / cn - v) + restBeta * (alpha * xf + restAlpha * v));
            s.total[f] += v;
        }
    }
    s.count[idx] = c + w * dn;
}

template <class Count>
void SmoothedStats::Clear(int side, Side<Count>& s) {
    ClearTouched(side, [&s](int i) {
        s.count[i] = 0;
        for (int f = 0; f < kFigures; ++f) s.figure[f][i] = 0;
    });
    s.dataCount = 0;
    for (int f = 0; f < kFigures; ++f) s.total[f] = 0;
}

template void SmoothedStats::Record(int, Side<long long>&, int, int, const int*, double);
template void SmoothedStats::Record(int, Side<double>&, int, int, const int*, double);
template void SmoothedStats::Clear(int, Side<long long>&);
template void SmoothedStats::Clear(int, Side<double>&);

}  // namespace tvo
