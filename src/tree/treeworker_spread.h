// Decaying copies of a branching observation, as the tree worker spreads them to the branchings
// of a node's ancestors and to the earlier steps of a dive. A copy is recorded only where it
// says more than what the full statistics already hold.
#ifndef TVO_TREE_TREEWORKER_SPREAD_H
#define TVO_TREE_TREEWORKER_SPREAD_H

#include <algorithm>
#include <cmath>

#include "branchselect/branchlog.h"
#include "mip/inference.h"
#include "mip/pseudocost.h"

namespace tvo {

// The distance of value x to the branching point on the side of the branch, at least 1e-6.
inline double BranchDistance(double x, bool down) {
    const double f = std::fabs(x - std::trunc(x));
    return std::max(down ? f : 1.0 - f, 1e-6);
}

// Gain g and fractionality change h per unit for item u: recorded, with weight w, when g is above
// the recorded gain or h below the recorded change, on the full and then the since-node-start
// pseudo-costs.
inline void SpreadPseudoCost(PseudoCost& full, PseudoCost& diff, int u, bool down, double g, double h,
                             double w) {
    long long count = 0;
    long long strong = 0;
    long long stamp = 0;
    double p = 0.0;
    double e = 0.0;
    if (down)
        full.GetPseudoCostDownI(u, &count, &strong, &p, &e, &stamp);
    else
        full.GetPseudoCostUpI(u, &count, &strong, &p, &e, &stamp);
    if (!(g > p || e > h)) return;
    const double gain = std::max(p, g);
    const double change = std::min(e, h);
    if (down) {
        full.UpdatePseudoCostDownI(u, gain, change, -1, false, w);
        diff.UpdatePseudoCostDownI(u, gain, change, -1, false, w);
    } else {
        full.UpdatePseudoCostUpI(u, gain, change, -1, false, w);
        diff.UpdatePseudoCostUpI(u, gain, change, -1, false, w);
    }
}

// One side of an index of the branch-log or inference statistics read and recorded, by overload:
// the callers below inline the readers.
inline void ReadCounts(const BranchLog& s, int u, bool down, double o[4]) {
    long long count = 0;
    if (down)
        s.GetBranchLogDownI(u, &count, &o[0], &o[1], &o[2], &o[3], 0);
    else
        s.GetBranchLogUpI(u, &count, &o[0], &o[1], &o[2], &o[3], 0);
}
inline void ReadCounts(const Inference& s, int u, bool down, double o[4]) {
    s.GetFiguresI(down ? StatsDown : StatsUp, u, o);
}
inline void RecordCounts(BranchLog& s, int u, bool down, const int r[4], double w) {
    if (down)
        s.UpdateBranchLogDownI(u, 1, r[0], r[1], r[2], r[3], w);
    else
        s.UpdateBranchLogUpI(u, 1, r[0], r[1], r[2], r[3], w);
}
inline void RecordCounts(Inference& s, int u, bool down, const int r[4], double w) {
    if (down)
        s.UpdateInferenceDownI(u, 1, r[0], r[1], r[2], r[3], w);
    else
        s.UpdateInferenceUpI(u, 1, r[0], r[1], r[2], r[3], w);
}

// The four rates of a branch-log or inference observation against those recorded for item u: when
// a rate is above its recorded value, every running count whose recorded value is above its rate
// takes that value (truncated), and one observation of the running counts is recorded with
// weight w on the since-node-start and then the full statistics. The running counts carry over
// to the next item.
template <class Stats>
inline void SpreadCounts(Stats& full, Stats& diff, int u, bool down, const double rates[4], int running[4],
                         double w) {
    double o[4] = {0.0, 0.0, 0.0, 0.0};
    ReadCounts(full, u, down, o);
    // The four tests have no side effects: all of them, without a branch per rate.
    const bool exceeds = (rates[0] > o[0]) | (rates[1] > o[1]) | (rates[2] > o[2]) | (rates[3] > o[3]);
    if (!exceeds) return;
    for (int r = 0; r < 4; ++r)
        if (o[r] > rates[r]) running[r] = static_cast<int>(o[r]);
    RecordCounts(diff, u, down, running, w);
    RecordCounts(full, u, down, running, w);
}

}  // namespace tvo

#endif  // TVO_TREE_TREEWORKER_SPREAD_H
