// The tree worker tests' hooks on the worker's heuristic and improvement stand-in points. They are
// installed for the whole program: the worker tests check the worker's dispatch and bookkeeping,
// not what the heuristics find, so an unset hook reports nothing.
#include "tree/treeworkerhooks.h"

#include "tree/treeworker_heuristicstandin.h"

namespace tvo {

ImproveHookFn& ImproveHook() {
    static ImproveHookFn hook;
    return hook;
}

HeuristicHookFn& HeuristicHook() {
    static HeuristicHookFn hook;
    return hook;
}

namespace {

bool ForwardImprove(const Sol<double>& sol, double* rowOut, double* colOut, void*) {
    return ImproveHook() ? ImproveHook()(sol, rowOut, colOut) : false;
}

HeuristicRet ForwardHeuristic(const HeuristicEntryCall& call, TreeWorker&, void*) {
    if (!HeuristicHook()) return HeuRetNone;
    const HeuristicHookCall c{call.name,
                              call.method,
                              call.a,
                              call.b,
                              std::vector<double>(call.ratios, call.ratios + call.numRatios),
                              std::vector<long long>(call.limits, call.limits + call.numLimits)};
    return static_cast<HeuristicRet>(HeuristicHook()(c));
}

const bool kHooksInstalled = [] {
    SetImproveSolutionStandIn(ForwardImprove, nullptr);
    SetHeuristicEntryStandIn(ForwardHeuristic, nullptr);
    return true;
}();

}  // namespace

}  // namespace tvo
