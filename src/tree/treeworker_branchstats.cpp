// Tree worker: observations of the branching statistics (pseudo-costs, branch log, inference),
// each recorded in the since-node-start and the full statistics, and their decaying copies along
// a dive path.
#include <algorithm>
#include <cmath>

#include "branchselect/branchlog.h"
#include "mip/inference.h"
#include "mip/pseudocost.h"
#include "tools/exc.h"
#include "tree/treeworker.h"
#include "tree/treeworker_spread.h"

namespace tvo {

namespace {

// Divided by t this gives the weight of a dive step: about 0.0167 for the last step, 0.0083 for
// the one before and 0.0042 for the third from the end. However long the path, the weights sum to
// less than 0.034.
constexpr double kDiveBaseWeight = 0.05;
constexpr double kDiveFirstDivisor = 3.0;
// Doubling from 3 stays within this limit for 39 steps (3 * 2^38 is about 8.2e11), so on a longer
// dive the steps nearest the root get no update.
constexpr double kDiveLastDivisor = 1e12;

// Plain char may be unsigned, where a stored -1 reads as 255; the cast restores the sign before
// the comparison. Every value other than -1 counts as an up step, 0 included.
bool IsDownStep(char direction) {
    return static_cast<signed char>(direction) == -1;
}

// Whether the three dive vectors describe the same steps.
void CheckDivePath(const TvoVector<int>& vars, const TvoVector<double>& values, const TvoVector<char>& dirs) {
    // The dive loops index all three vectors from vars.size() - 1 downwards, so a shorter values
    // or dirs would be read past its end. Longer ones pass, and their extra entries are ignored.
    if (values.size() < vars.size() || dirs.size() < vars.size()) TVO_THROW(TvoRetPosBug);
}

}  // namespace

// --- single observations ---

static void PseudoCostObservation(TreeWorker& w, int idx, bool down, bool strong, bool ancestors, double gain,
                                  double fracChange, double dist) {
    // The gain is turned into a gain per unit of distance: 2.0 over 0.25 gives 8.0. The floor of
    // 1e-6 keeps a zero distance from dividing by zero, and fracChange is passed on undivided.
    const double perUnit = gain / std::max(dist, 1e-6);
    const long long stamp = w.StatGetInt(TreeWorkerStatItemIntNodesSolved, false);
    if (down) {
        // Both stores must receive identical arguments, or the two statistics drift apart. The
        // closing 1.0 is the full weight of a direct observation, against the small fractions used
        // along a dive.
        w.GetPseudoCostDiff().UpdatePseudoCostDownI(idx, perUnit, fracChange, stamp, strong, 1.0);
        w.GetPseudoCost().UpdatePseudoCostDownI(idx, perUnit, fracChange, stamp, strong, 1.0);
    } else {
        w.GetPseudoCostDiff().UpdatePseudoCostUpI(idx, perUnit, fracChange, stamp, strong, 1.0);
        w.GetPseudoCost().UpdatePseudoCostUpI(idx, perUnit, fracChange, stamp, strong, 1.0);
    }
    // The ancestors receive the raw gain, not perUnit.
    if (ancestors) w.UpdatePseudoCostAncestors(gain, fracChange, 0, strong);
}

// The counts go to both stores as they are, without division by n, and an n of zero is still
// passed on to them.
static void BranchLogObservation(TreeWorker& w, int idx, bool down, int n, int a, int b, int c, int d,
                                 bool ancestors, bool fromNode) {
    if (down) {
        w.GetBranchLogDiff().UpdateBranchLogDownI(idx, n, a, b, c, d, 1.0);
        w.GetBranchLog().UpdateBranchLogDownI(idx, n, a, b, c, d, 1.0);
    } else {
        w.GetBranchLogDiff().UpdateBranchLogUpI(idx, n, a, b, c, d, 1.0);
        w.GetBranchLog().UpdateBranchLogUpI(idx, n, a, b, c, d, 1.0);
    }
    // Ancestors are updated only for a positive n, whatever the caller asked for.
    if (ancestors && n > 0) w.UpdateBranchLogAncestors(0, n, a, b, c, d, fromNode);
}

// Rows and variables share one index space in the statistics, rows first, so a slack's index k is
// used unchanged.
void TreeWorker::UpdatePseudoCostSlackDown(int k, bool strong, bool ancestors, double gain, double fracChange,
                                           double dist) {
    TVO_TRY {
        PseudoCostObservation(*this, k, true, strong, ancestors, gain, fracChange, dist);
    }
    TVO_CATCH
}
void TreeWorker::UpdatePseudoCostSlackUp(int k, bool strong, bool ancestors, double gain, double fracChange,
                                         double dist) {
    TVO_TRY {
        PseudoCostObservation(*this, k, false, strong, ancestors, gain, fracChange, dist);
    }
    TVO_CATCH
}
// Variable j sits behind the rows at numCons_ + j: with 10 rows, variable 3 is entry 13. Passing j
// alone would update a row's entry.
void TreeWorker::UpdatePseudoCostVarDown(int j, bool strong, bool ancestors, double gain, double fracChange,
                                         double dist) {
    TVO_TRY {
        PseudoCostObservation(*this, numCons_ + j, true, strong, ancestors, gain, fracChange, dist);
    }
    TVO_CATCH
}
void TreeWorker::UpdatePseudoCostVarUp(int j, bool strong, bool ancestors, double gain, double fracChange,
                                       double dist) {
    TVO_TRY {
        PseudoCostObservation(*this, numCons_ + j, false, strong, ancestors, gain, fracChange, dist);
    }
    TVO_CATCH
}

// Same indexing as for the pseudo-costs: k as it stands for a slack, numCons_ + j for a variable.
void TreeWorker::UpdateBranchLogSlackDown(int k, int n, int a, int b, int c, int d, bool ancestors,
                                          bool fromNode) {
    TVO_TRY {
        BranchLogObservation(*this, k, true, n, a, b, c, d, ancestors, fromNode);
    }
    TVO_CATCH
}
void TreeWorker::UpdateBranchLogSlackUp(int k, int n, int a, int b, int c, int d, bool ancestors,
                                        bool fromNode) {
    TVO_TRY {
        BranchLogObservation(*this, k, false, n, a, b, c, d, ancestors, fromNode);
    }
    TVO_CATCH
}
void TreeWorker::UpdateBranchLogVarDown(int j, int n, int a, int b, int c, int d, bool ancestors,
                                        bool fromNode) {
    TVO_TRY {
        BranchLogObservation(*this, numCons_ + j, true, n, a, b, c, d, ancestors, fromNode);
    }
    TVO_CATCH
}
void TreeWorker::UpdateBranchLogVarUp(int j, int n, int a, int b, int c, int d, bool ancestors,
                                      bool fromNode) {
    TVO_TRY {
        BranchLogObservation(*this, numCons_ + j, false, n, a, b, c, d, ancestors, fromNode);
    }
    TVO_CATCH
}

// --- dive paths: from the last step back, weight 0.05 / t with t = 3, 6, 12, ... up to 1e12 ---

void TreeWorker::UpdatePseudoCostDivePath(const TvoVector<int>& vars, const TvoVector<double>& values,
                                          const TvoVector<char>& directions, bool apply, double gain,
                                          double fracChange) {
    // Returning here also skips the path check, so vectors of unequal length throw only when the
    // update is switched on.
    if (!apply || intParam_.GetElem(TvoPrmIntMipAdvancedPseudoCost).Get(1) != 1) return;
    TVO_TRY {
        CheckDivePath(vars, values, directions);
        double t = kDiveFirstDivisor;
        for (std::size_t s = vars.size(); s-- > 0 && t <= kDiveLastDivisor; t *= 2.0) {
            const bool down = IsDownStep(directions[s]);
            // Each step has its own distance, taken from its value and direction, so the one gain
            // and fracChange of the whole dive are rescaled anew for every step.
            const double q = BranchDistance(values[s], down);
            SpreadPseudoCost(*pseudoCost_, *pseudoCostDiff_, vars[s], down, gain / q, fracChange / q,
                             kDiveBaseWeight / t);
        }
    }
    TVO_CATCH
}

void TreeWorker::UpdateBranchLogDivePath(int n, int a, int b, int c, int d, const TvoVector<int>& vars,
                                         const TvoVector<double>& values, const TvoVector<char>& directions,
                                         bool apply) {
    // Besides the switches, n < 1 must return here because the rates below divide by n.
    if (!apply || n < 1 || intParam_.GetElem(TvoPrmIntMipAdvancedPseudoCost).Get(1) != 1) return;
    // With n = 4 and a = 2 the first rate is 0.5; the cast comes before the division, which would
    // otherwise truncate to 0. The rates stay fixed along the path, while running is set up once
    // outside the loop, so what SpreadCounts leaves in it carries over to the next earlier step.
    // The step values serve only the length check.
    TVO_TRY {
        CheckDivePath(vars, values, directions);
        const double rates[4] = {static_cast<double>(a) / n, static_cast<double>(b) / n,
                                 static_cast<double>(c) / n, static_cast<double>(d) / n};
        int running[4] = {a, b, c, d};
        double t = kDiveFirstDivisor;
        for (std::size_t s = vars.size(); s-- > 0 && t <= kDiveLastDivisor; t *= 2.0) {
            SpreadCounts(*branchLog_, *branchLogDiff_, vars[s], IsDownStep(directions[s]), rates, running,
                         kDiveBaseWeight / t);
        }
    }
    TVO_CATCH
}

// The inference twin of the branch log update: there is no observation count to divide by, so the
// four counts themselves serve as rates and no n guard is needed.
void TreeWorker::UpdateInferenceDivePath(int c1, int c2, int c3, int c4, int /*unused1*/, int /*unused2*/,
                                         const TvoVector<int>& vars, const TvoVector<double>& values,
                                         const TvoVector<char>& directions, bool apply) {
    if (!apply || intParam_.GetElem(TvoPrmIntMipAdvancedPseudoCost).Get(1) != 1) return;
    TVO_TRY {
        CheckDivePath(vars, values, directions);
        const double rates[4] = {static_cast<double>(c1), static_cast<double>(c2), static_cast<double>(c3),
                                 static_cast<double>(c4)};
        int running[4] = {c1, c2, c3, c4};
        double t = kDiveFirstDivisor;
        for (std::size_t s = vars.size(); s-- > 0 && t <= kDiveLastDivisor; t *= 2.0) {
            // Steps are visited from the last to the first; s-- > 0 tests before it decrements, so
            // an empty path does nothing and the unsigned index never wraps inside the body.
            SpreadCounts(*inference_, *inferenceDiff_, vars[s], IsDownStep(directions[s]), rates, running,
                         kDiveBaseWeight / t);
        }
    }
    TVO_CATCH
}

}  // namespace tvo
