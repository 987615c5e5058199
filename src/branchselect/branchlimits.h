// The limits of strong branching in one branching decision: how many candidates, how many simplex
// iterations per child LP, per decision and over the whole search, how long to wait for a better
// candidate, and how many observations make a candidate reliable. Pure arithmetic over the
// worker's statistics, so every rule can be checked without a worker.
#ifndef TVO_BRANCHSELECT_BRANCHLIMITS_H
#define TVO_BRANCHSELECT_BRANCHLIMITS_H

namespace tvo {

// What the limits read of the worker and its node.
struct StrongBranchStats {
    long long rootLpIters = 0;   // simplex iterations of the root node LPs
    long long rootSbIters = 0;   // strong-branching iterations at the root
    long long nodeLpIters = 0;   // simplex iterations of node LPs
    long long allLpIters = 0;    // all simplex iterations
    long long sbItersTotal = 0;  // strong-branching iterations so far
    long long nodeClock = 0;     // the clock that stamps pseudo-cost observations
    long long depthRef = 0;      // reference depth
    long long ageBase = 0;       // added to the clock for the re-evaluation age
    long long depth = 0;         // depth of the node
    bool isRoot = false;
    bool diving = false;
    int strongInit = 1;  // TvoPrmIntMipStrongInit
};

struct StrongBranchLimits {
    int rootCands = 0;  // before the thinning and root rules, as sbCands
    int sbCandsBase = 0;
    int sbCands = 0;  // candidates to strong-branch
    int patience = 0;
    double relBase = 6.0;
    double reEvalAge = 0;       // age after which a reliable candidate is evaluated again
    long long staleAge = 30;    // the same for an unreliable one with two observations per side
    long long sbBudget = 0;     // strong-branching iterations allowed over the search so far
    long long lpIterLimit = 0;  // simplex iterations of one child LP, 20 .. 500
    int relThreshold = 0;       // strong observations per side that make a candidate reliable
};

// The limits of a decision under rule (TvoMipBranch 0 .. 5) at the branchCall-th attempt.
StrongBranchLimits ComputeStrongBranchLimits(int rule, int branchCall, int numFrac,
                                             const StrongBranchStats& s);

// The iteration budget of one decision once the lists to strong-branch hold listed candidates.
long long StrongBranchNodeBudget(const StrongBranchLimits& lim, long long rootLpIters, long long listed);

// Whether two scores tie: closer than max(1e-4, 1e-5 max(|a|, |b|)).
bool BranchScoresTie(double a, double b);

}  // namespace tvo

#endif  // TVO_BRANCHSELECT_BRANCHLIMITS_H
