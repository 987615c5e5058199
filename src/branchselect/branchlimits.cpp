// The limits of strong branching in one decision.
#include "branchselect/branchlimits.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "tools/helpernum.h"

namespace tvo {

namespace {

long long Ceil64(double v) {
    return SaturatingIntCast<long long>(std::ceil(v));
}

}  // namespace

// The order matters: the iteration limit divides by sbCands after thinning, and the reliability
// threshold needs the final sbBudget.
StrongBranchLimits ComputeStrongBranchLimits(int rule, int branchCall, int numFrac,
                                             const StrongBranchStats& s) {
    StrongBranchLimits lim;
    // Repeated calls get fewer candidates: branchCall 0 allows 80 and 25, 1 allows 32 and 10.
    const double shrink = 1.0 + 1.5 * branchCall;
    lim.rootCands = SaturatingIntCast<int>(std::ceil(80.0 / shrink));
    lim.sbCands = SaturatingIntCast<int>(std::ceil(25.0 / shrink));
    lim.patience = s.isRoot ? 20 : 6;
    lim.relBase = 6.0;
    lim.reEvalAge = DBL_MAX;
    lim.staleAge = 30;
    if (rule == 3) {
        lim.rootCands *= 5;
        lim.sbCands *= 5;
        lim.patience *= 5;
        lim.relBase = 24.0;
    }
    // Otherwise the age stays DBL_MAX. A sum of 5000 gives 250.
    if (rule == 3 || (s.nodeClock + 1) % 100 == 0)
        lim.reEvalAge = std::min(800.0, std::max(100.0, 0.05 * (static_cast<double>(s.ageBase) +
                                                                static_cast<double>(s.nodeClock))));
    // Keeps the number from before the thinning.
    lim.sbCandsBase = lim.sbCands;

    const double sbTotal = static_cast<double>(s.sbItersTotal);
    const double lpNotSb = static_cast<double>(s.allLpIters) - sbTotal;
    lim.sbBudget =
        SaturatingIntCast<long long>(5.0 * static_cast<double>(s.rootSbIters) + 10000.0 + 2.0 * lpNotSb);
    // Spreads the spending over the nodes: with 4000 other LP iterations, clock 40 and factor 4,
    // at most 400 more than already spent.
    if (s.nodeClock > 20) {
        const double c = s.diving ? 1.3 : 4.0;
        const long long paced = SaturatingIntCast<long long>(
            sbTotal + static_cast<double>(Ceil64(c * lpNotSb / static_cast<double>(s.nodeClock))));
        lim.sbBudget = std::max(50LL, std::min(lim.sbBudget, paced));
    }

    // Thinning by rule.
    const bool strongInitOn = s.strongInit != 0;
    if (rule == 1 || rule == 2) {
        lim.sbCands = 0;
    } else if (rule == 4 && (!s.isRoot || !strongInitOn)) {
        lim.sbCands = 0;
    } else if (rule != 3 && s.sbItersTotal > lim.sbBudget) {
        if (rule == 4)
            lim.sbCands = 0;
        else if (s.nodeClock % 4 == 0)
            lim.sbCands = 2;
    }

    double iterLimit = 0;
    if (s.isRoot) {
        // Overrides the thinning above, except for rule 4 without strongInit, which keeps 0
        // candidates.
        if (rule != 4 || strongInitOn) {
            lim.sbCands = lim.rootCands;
            iterLimit = std::ceil(6.0 * static_cast<double>(s.rootLpIters) /
                                  (std::min(numFrac, lim.rootCands) + 1.0));
        }
    } else {
        const double r = static_cast<double>(s.nodeLpIters) - static_cast<double>(s.rootLpIters);
        const double clock1 = static_cast<double>(s.nodeClock) + 1.0;
        // Early nodes share a minimum effort: r = 50 at clock 4 gives 200 / 5 = 40 iterations.
        if (s.nodeClock < 10)
            iterLimit = std::ceil(2.0 * std::max(100.0, r) / clock1);
        else
            iterLimit = std::ceil(4.0 * r / clock1 / (std::min(numFrac, lim.sbCands) + 1.0));
    }
    lim.lpIterLimit = SaturatingIntCast<long long>(iterLimit);
    if (s.depth > 5) {
        // Deeper nodes get less: depth 10 with depthRef 19 gives 0.7. The factor can turn
        // negative; the floor of 20 below catches that.
        const double factor = 1.2 - static_cast<double>(s.depth) / (static_cast<double>(s.depthRef) + 1.0);
        lim.lpIterLimit = Ceil64(static_cast<double>(lim.lpIterLimit) * factor);
    }
    if (lim.lpIterLimit < 20) lim.lpIterLimit = 20;
    if (lim.lpIterLimit >= 500) lim.lpIterLimit = 500;

    const double q =
        rule == 3 ? 100.0 : std::min(1.0, (static_cast<double>(lim.sbBudget) - sbTotal) / (sbTotal + 1.0));
    double d = std::max(q, (0.5 * static_cast<double>(s.allLpIters) - sbTotal) / (sbTotal + 1.0));
    d = std::min(1.0, std::max(0.0, d));
    // Slides from 1 when the budget is used up (d = 0) to relBase when it is ample (d = 1); d =
    // 0.5 with base 6 gives 3.
    lim.relThreshold = SaturatingIntCast<int>(std::floor((1.0 - d) + lim.relBase * d));
    if (rule == 3) lim.relThreshold *= 10;
    return lim;
}

// Iterations for one node: 25 candidates, 10 listed and a limit of 100 give 600. The result is
// never below 100, and the cap never below 1000.
long long StrongBranchNodeBudget(const StrongBranchLimits& lim, long long rootLpIters, long long listed) {
    const double n = static_cast<double>(std::min<long long>(lim.sbCands, listed));
    const long long perCall =
        std::max(100LL, SaturatingIntCast<long long>(0.6 * n * static_cast<double>(lim.lpIterLimit)));
    const long long cap =
        std::max(1000LL, SaturatingIntCast<long long>(10.0 * static_cast<double>(rootLpIters)));
    return std::min(cap, perCall);
}

// Absolute for small scores, relative for large: the margin is 0.0001 at 10 and 0.01 at 1000.
bool BranchScoresTie(double a, double b) {
    return std::fabs(a - b) < std::max(1e-4, 1e-5 * std::max(std::fabs(a), std::fabs(b)));
}

}  // namespace tvo
