// The local state of one branch-and-cut search and the pure rules of its loop (log-line intervals,
// restart test). Private to the driver's loop, hand-out and result files, and their tests.
#ifndef TVO_MIP_BRANCHCUT_SEARCH_H
#define TVO_MIP_BRANCHCUT_SEARCH_H

#include <climits>

#include "mip/branchcut.h"

namespace tvo {

struct BranchCut::SearchState {
    // The code that ends the loop; the loop runs while it is 0.
    int outcome = TvoRetOk;
    long long iterations = 0;
    // Run the driver's global propagation before the next hand-out (only when allowed).
    bool masterPropagation = false;
    bool propagationAllowed = false;
    // A node LP or the root propagation proved dual infeasibility.
    bool unbounded = false;
    // No node could be handed out while the root was open: the search ended without a verdict.
    bool stalled = false;
    // Set by the collection of one result: the root is then pruned with the reason.
    bool rootPruneRequest = false;
    char rootPruneReason = 0;
    long long lastNodeId = LLONG_MAX;
    int freeIntAtStart = 0;
    long long lastLoggedIterations = 0;
    long long lastLoggedNodes = 0;
    long long lastLoggedSolId = -1;
    bool firstLine = true;
    // The node handed out in this iteration had been put back before.
    bool pushedBefore = false;
    // Limits read once at start-up.
    double absGapTol = 0.0;
    double relGapTol = 0.0;
    double scale = 1.0;
    long long maxSimIter = LLONG_MAX;
    long long maxNodes = LLONG_MAX;
};

namespace branchcutsearch {

// Nodes and simplex iterations after which the next progress line is due.
struct LogIntervals {
    long long nodes;
    long long iterations;
};

// By the MIP log level; below level 7 small problems (size = rows + columns) get a longer
// iteration interval, as their nodes are cheap.
LogIntervals ProgressIntervals(int level, long long size);

// Whether the restart rule looks at the node about to be handed out: never before the first
// hand-out or for the root; right after the root, or while few nodes are solved and the gap is
// still above 10 %.
bool RestartTestDue(long long lastNodeId, bool nodeIsRoot, long long nodesSolved, double relGapPercent);

// Whether the reductions since the start are worth a restart: at least 5 % of the free integer
// variables got fixed, or the root bound moved by more than its own size.
bool RestartWanted(int freeAtStart, int freeNow, double rootInitialBound, double rootFinalBound);

}  // namespace branchcutsearch

}  // namespace tvo

#endif  // TVO_MIP_BRANCHCUT_SEARCH_H
