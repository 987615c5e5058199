// Decaying copies of a branching observation, as the tree worker spreads them to the branchings
// of a node's ancestors and to the earlier steps of a dive. A copy is recorded only where it
// says more than what the full statistics already hold.
#ifndef TVO_TREE_TREEWORKER_SPREAD_H
#define TVO_TREE_TREEWORKER_SPREAD_H

#include <algorithm>
#include <cmath>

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

// The four rates of a branch-log or inference observation against those recorded for item u: when
// a rate is above its recorded value, every running count whose recorded value is above its rate
// takes that value (truncated), and one observation of the running counts is recorded with
// weight w on the since-node-start and then the full statistics. The running counts carry over
// to the next item.
template <class Stats>
struct CountSpread {
    using Get = void (Stats::*)(int, long long*, double*, double*, double*, double*, int) const;
    using Update = void (Stats::*)(int, int, int, int, int, int, double);
    Get getDown;
    Get getUp;
    Update updateDown;
    Update updateUp;

    void operator()(Stats& full, Stats& diff, int u, bool down, const double rates[4], int running[4],
                    double w) const {
        long long count = 0;
        double o[4] = {0.0, 0.0, 0.0, 0.0};
        (full.*(down ? getDown : getUp))(u, &count, &o[0], &o[1], &o[2], &o[3], 0);
        bool exceeds = false;
        for (int r = 0; r < 4; ++r) exceeds = exceeds || rates[r] > o[r];
        if (!exceeds) return;
        for (int r = 0; r < 4; ++r)
            if (o[r] > rates[r]) running[r] = static_cast<int>(o[r]);
        const Update update = down ? updateDown : updateUp;
        (diff.*update)(u, 1, running[0], running[1], running[2], running[3], w);
        (full.*update)(u, 1, running[0], running[1], running[2], running[3], w);
    }
};

}  // namespace tvo

#endif  // TVO_TREE_TREEWORKER_SPREAD_H
