// The working state of one Branch::DoBranch call, shared by its steps (branch_decide.cpp,
// branch_rank.cpp, branch_strong.cpp). Everything here lives for one call only.
#ifndef TVO_BRANCHSELECT_BRANCHDECISION_H
#define TVO_BRANCHSELECT_BRANCHDECISION_H

#include <algorithm>
#include <cfloat>

#include "branchselect/branch.h"
#include "branchselect/branchlimits.h"
#include "memmanager/memman.h"
#include "rowcol/rowcolbounds.h"
#include "tools/tools.h"

namespace tvo {

class BranchLog;
class Inference;
class Node;
class PseudoCost;
class TreeWorker;

// Whether the logic stores of the worker allow binary item c (m + column) to take value v: the
// clique and cover graphs of the global and the node-local store in turn; a refusing cover is
// asked once more against the node's current keys and bounds.
bool LogicsAllowFix(TreeWorker& w, int c, double v);

// OptimizeRet values as the decision reads them.
enum : int {
    kOptNone = 0,
    kOptIntegral = 1,
    kOptStopped = 2,
    kOptTimeLimit = 3,
    kOptOptimal = 5,
    kOptInfeasible = 6,
    kOptUnbounded = 7,
    kOptCutOff = 8,
    kOptIterLimit = 9
};

inline bool SideClosed(int ret) {
    return ret == kOptIntegral || ret == kOptInfeasible || ret == kOptCutOff;
}
inline bool SideBounding(int ret) {
    return ret == kOptIntegral || ret == kOptTimeLimit || ret == kOptOptimal || ret == kOptCutOff ||
           ret == kOptIterLimit;
}

// Worker statistic slots the decision reads and writes.
enum : int {
    kStatIntRootLpIters = 1,
    kStatIntRootSbIters = 4,
    kStatIntNodeLpIters = 38,
    kStatIntAllLpIters = 39,
    kStatIntSbItersTotal = 42,
    kStatIntAgeBase = 66,
    kStatIntNodeClock = 72,
    kStatIntDepthRef = 73,
    kStatIntBoundChanges = 103,
    kStatIntBoundsTightened = 104,
    kStatIntBoundsFixedOrNew = 105,
    kStatDbIncumbent = 8,
    kStatDbCutOff = 10,
    kStatDbBoundIntervals = 13
};

// The averages that scale one side's statistics.
struct BranchSideAverages {
    double gain = 0.08;
    double change = 0;
    double inf[4] = {0.1, 0.1, 0.1, 0.1};
    double log[4] = {0.1, 0.1, 0.1, 0.1};
};

// A full or since-node statistics set with its averages per side ([0] down, [1] up).
struct BranchStatsView {
    PseudoCost* pc = nullptr;
    Inference* inf = nullptr;
    BranchLog* log = nullptr;
    BranchSideAverages avg[2];
};

// The best or second-best candidate of the ranking.
struct BranchCandidate {
    double score = -DBL_MAX;
    int index = -1;  // combined index
    int pos = -1;
    bool needsSB = false;
    double tie = 1e50;  // |ceil(x)| (best only)
    bool strongBranched = false;
    double downObj = -DBL_MAX;
    double upObj = -DBL_MAX;
    bool downValid = false;
    bool upValid = false;
};

template <class T>
MemStl<T> BranchWorkAlloc(Tools& tools) {
    return MemStl<T>(&tools.GetMem()->GetMemAlloc(), MemStatMipBranch);
}

// The per-item stores of a decision. Branch owns one and keeps it across its calls, so that a
// node's decision refills storage of the earlier nodes instead of allocating its own.
struct BranchDecisionStore {
    explicit BranchDecisionStore(Tools& tools)
        : implDownA(BranchWorkAlloc<double>(tools)),
          implDownB(BranchWorkAlloc<double>(tools)),
          implUpA(BranchWorkAlloc<double>(tools)),
          implUpB(BranchWorkAlloc<double>(tools)),
          candPos(BranchWorkAlloc<int>(tools)),
          blocked(BranchWorkAlloc<int>(tools)),
          intervalVars(tools, MemStatMipBranch) {}

    TvoVector<double> implDownA, implDownB, implUpA, implUpB;
    TvoVector<int> candPos;
    TvoVector<int> blocked;
    RowColBounds intervalVars;
};

// v holds n copies of value: filled in place when it already has n entries (a pattern fill the
// compiler makes a block write of; assign's element loop costs several times more here), else
// assigned.
template <class T>
void FillWhole(TvoVector<T>& v, std::size_t n, T value) {
    if (v.size() == n)
        std::fill(v.begin(), v.end(), value);
    else
        v.assign(n, value);
}

struct BranchDecision {
    // Starts from the store with the interval store emptied (its capacity kept) to grow from
    // empty; the vectors keep what the last decision left and are filled whole (FillWhole) by the
    // steps that use them before anything reads them.
    explicit BranchDecision(BranchDecisionStore& store)
        : implDownA(store.implDownA),
          implDownB(store.implDownB),
          implUpA(store.implUpA),
          implUpB(store.implUpB),
          candPos(store.candPos),
          blocked(store.blocked),
          intervalVars(store.intervalVars) {
        intervalVars.Clear();
    }
    BranchDecision(const BranchDecision&) = delete;
    BranchDecision& operator=(const BranchDecision&) = delete;

    // Arguments.
    int rule = 0;
    TvoVector<int>* vars = nullptr;
    TvoVector<double>* fractions = nullptr;
    TvoVector<double>* widths = nullptr;
    TvoVector<double>* scores = nullptr;
    int* numInfeasible = nullptr;
    int* numCutOff = nullptr;
    long long* sbIters = nullptr;
    bool stopOnFixings = false;
    int branchCall = 0;
    int heurArg = 0;

    int numCons = 0;
    int numVars = 0;
    int numFrac = 0;
    double tolInt = 1e-6;
    double tolFeas = 1e-6;
    bool isRoot = false;
    Node* node = nullptr;
    double lpBound = 0;    // the node's LP bound when the call started
    double nodeBound = 0;  // raised by strong branching, written to the node at the end
    long long fixCount = 0;
    BoundChangeCounts counts;
    BranchRet result = BranchRetBranched;

    StrongBranchStats stats;
    StrongBranchLimits limits;
    long long sbNodeBudget = 0;
    int minBlocked = 0;

    TvoVector<double>&implDownA, &implDownB, &implUpA, &implUpB;
    double implMeanA = 0;
    double implMeanB = 0;
    BranchStatsView full;
    BranchStatsView diff;
    double maxPeak[2] = {0, 0};
    double maxSmooth[2] = {0, 0};
    double avgTight[2] = {0, 0};
    double avgWeight = 1;
    TvoVector<int>& candPos;  // combined index -> candidate position, -1 for none
    TvoVector<int>& blocked;  // blocked sides per combined index
    RowColBounds& intervalVars;

    BranchCandidate best;
    BranchCandidate second;

    // Strong branching of the call.
    long long itersThisCall = 0;
    int numSB = 0;
    int lastImprove = 0;
    double cutoff = DBL_MAX;  // read before each candidate's child LPs
    bool historyAdded = false;
};

}  // namespace tvo

#endif  // TVO_BRANCHSELECT_BRANCHDECISION_H
