// Test doubles of the primal heuristic entries the worker's heuristics dispatch runs, for the
// worker tests: each reports what the test steers through PendingHeuristic() and records its call.
// (The heuristic tests link the real entries instead.)
#include "tree/heuristicentries.h"
#include "tree/treeworkerpending.h"

namespace tvo {

// Primal heuristics: each entry reports nothing unless the test steers it; every call is recorded.
PendingHeuristicHook& PendingHeuristic() {
    static PendingHeuristicHook hook;
    return hook;
}
namespace {
HeuristicRet RunPendingHeuristic(const PendingHeuristicCall& call) {
    return PendingHeuristic() ? static_cast<HeuristicRet>(PendingHeuristic()(call)) : HeuRetNone;
}
}  // namespace
HeuristicRet Sins(TreeWorker&, int a, int b, long long nodeLimit, long long iterLimit, long long solLimit) {
    return RunPendingHeuristic({"Sins", HeuMethodSins, a, b, {}, {nodeLimit, iterLimit, solLimit}});
}
HeuristicRet Diving(TreeWorker&, int a, int b, HeuristicMethod method) {
    return RunPendingHeuristic({"Diving", method, a, b, {}, {}});
}
HeuristicRet TightFractional(TreeWorker&, int a, int b) {
    return RunPendingHeuristic({"TightFractional", HeuMethodTightFractional, a, b, {}, {}});
}
HeuristicRet Rins(TreeWorker&, HeuristicMethod method, int a, int b, double r1, double r2, double r3,
                  double cutoff, long long l1, long long l2, long long l3) {
    return RunPendingHeuristic({"Rins", method, a, b, {r1, r2, r3, cutoff}, {l1, l2, l3}});
}
HeuristicRet Rens(TreeWorker&, int a, int b, double r1, double r2, double r3, double cutoff, long long l1,
                  long long l2, long long l3) {
    return RunPendingHeuristic({"Rens", HeuMethodRens, a, b, {r1, r2, r3, cutoff}, {l1, l2, l3}});
}
HeuristicRet PumpFeas(TreeWorker&, int a, int b) {
    return RunPendingHeuristic({"PumpFeas", HeuMethodFeasPump, a, b, {}, {}});
}

}  // namespace tvo
