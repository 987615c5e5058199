// The stand-in point of the primal heuristic entries the tree worker's heuristics dispatch runs and
// of the improvement step it runs on an accepted solution. When a heuristic stand-in is installed,
// the dispatch calls it in place of each entry (Sins, Diving, TightFractional, Rins, Rens,
// PumpFeas) with the entry's name and arguments; when an improvement stand-in is installed, it
// replaces ImproveSolution. Tests steer the results through them. Install them only while no worker
// runs heuristics; null (the default) calls the real routines.
#ifndef TVO_TREE_TREEWORKER_HEURISTICSTANDIN_H
#define TVO_TREE_TREEWORKER_HEURISTICSTANDIN_H

#include "heuristic/heuristics.h"

namespace tvo {

class TreeWorker;
template <class SolReal>
class Sol;

// One call of a heuristic entry: the caller's two integers (pass and level), then the entry's
// ratios and cutoff and its limits, in the order of its arguments.
struct HeuristicEntryCall {
    const char* name;
    HeuristicMethod method;
    int a;
    int b;
    int numRatios;
    double ratios[4];
    int numLimits;
    long long limits[3];
};

using HeuristicEntryStandIn = HeuristicRet (*)(const HeuristicEntryCall& call, TreeWorker& worker,
                                               void* user);
void SetHeuristicEntryStandIn(HeuristicEntryStandIn standIn, void* user);

// Fills rowOut and colOut (the problem's row activities and column values) and returns true when
// it reports a better solution than sol.
using ImproveSolutionStandIn = bool (*)(const Sol<double>& sol, double* rowOut, double* colOut, void* user);
void SetImproveSolutionStandIn(ImproveSolutionStandIn standIn, void* user);

}  // namespace tvo

#endif  // TVO_TREE_TREEWORKER_HEURISTICSTANDIN_H
