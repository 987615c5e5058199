// Fractional tightening: rules out rounding directions of the node LP's fractional items by cheap
// recursive rounding trials and, when those change nothing, by full probing of a few items chosen
// by score. It looks for no solution; it tightens the node's (and at the root the global) domain,
// records implications at the root and proves cut-offs and infeasibility.
#ifndef TVO_HEURISTIC_TIGHTINF_H
#define TVO_HEURISTIC_TIGHTINF_H

#include "memmanager/memstl.h"
#include "tree/treeworker.h"
#include "vector/sparsevector.h"
#include "vector/vectors.h"

namespace tvo {

class Tools;

// The keys and bounds one rounding trial of phase 1 derived for the columns it touched. A trial
// clears what the last one set; the storage stays with the worker.
struct RoundingTrialVectors {
    RoundingTrialVectors(Tools* tools, int dim);
    void Clear() {
        keys.Clear();
        los.Clear();
        ups.Clear();
    }
    SparseVector<char, false> keys;
    SparseVector<double, false> los;
    SparseVector<double, false> ups;
};

// The per-worker memory of fractional tightening: probe counts and outcomes over all nodes, in
// total and per item (rows 0 .. m-1, then columns m .. m+n-1), which steer the probing score and
// its throttle. Lives in the worker's slot HeuMethodTightFractional.
class TightFractionalData {
public:
    explicit TightFractionalData(TreeWorker& worker);
    TightFractionalData(const TightFractionalData&) = delete;
    TightFractionalData& operator=(const TightFractionalData&) = delete;

    Tools* owner;
    long long probeCount = 0;
    long long skippedNodes = 0;  // calls without probing since probing last ran
    long long fruitlessProbes = 0;
    long long lastProbingNode = -1;
    long long nodeLpsAtLastProbing = 0;
    long long simIterAtLastProbing = 0;
    long long cutoffCount = 0;  // probes where both directions failed
    long long fixingCount = 0;  // probes where one direction failed
    // The five counters the worker's local bound setters raise, in their order (the first also
    // counts phase 2's own changes).
    long long changeCount = 0;
    long long tightenedSides = 0;
    long long newSides = 0;
    long long newFixings = 0;
    long long integerFixings = 0;
    long long implicationCount = 0;

    TvoVector<long long> itemCutoffs;
    TvoVector<long long> itemFixings;
    TvoVector<long long> itemProbes;
    TvoVector<long long> itemLastNode;
    TvoVector<long long> itemTightened;
    TvoVector<long long> itemNewSides;
    TvoVector<long long> itemNewFixings;
    TvoVector<long long> itemIntFixings;
    TvoVector<long long> itemImplications;
    // Phase 2's scored candidates, refilled at every probing call with their storage kept.
    TvoVector<IdxPair<double>> candidates;
    // Phase 1's two directions of one item.
    RoundingTrialVectors trialDown;
    RoundingTrialVectors trialUp;
};

// What phase 2 reads of the call.
struct TightProbeCall {
    int m = 0;
    int n = 0;
    long long nodeId = 0;
    long long depth = 0;
    long long simIter = 0;   // worker statistic 39
    long long maxDepth = 0;  // worker statistic 73
    long long nodeLps = 0;   // worker statistic 77
    bool root = false;
    double tol = 0.0;   // integrality
    double ptol = 0.0;  // primal feasibility
    long long changeCountAtEntry = 0;
};

// How many of the front and back candidates phase 2 probes (the whole front group, topped up from
// the back group by a count that shrinks on deep nodes; every candidate on the first run).
int TightProbeCount(const TightProbeCall& call, int front, int back, bool firstRun);

// Phase 2 of fractional tightening: probes chosen fractional items both ways; result is the
// result so far (HeuRetNone) and becomes HeuRetTightened, HeuRetCutoff or HeuRetInfeasible.
void TightFractionalProbe(TreeWorker& worker, TightFractionalData& data, const TightProbeCall& call,
                          HeuristicRet& result);

}  // namespace tvo

#endif  // TVO_HEURISTIC_TIGHTINF_H
