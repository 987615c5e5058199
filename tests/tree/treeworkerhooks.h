// Test-only definitions of the tree worker methods whose bodies come with later work, and the
// hooks through which the tests steer them.
#ifndef TVO_TESTS_TREE_TREEWORKERPENDING_H
#define TVO_TESTS_TREE_TREEWORKERPENDING_H

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tvo {

class Tools;
template <class SolReal>
class Sol;

// When set, the improvement step of the heuristics calls it (row and column outputs of the
// problem's sizes); unset, it reports no improvement.
using PendingImproveHook = std::function<bool(const Sol<double>& sol, double* rowOut, double* colOut)>;
PendingImproveHook& PendingImprove();

// A cut of the tests, dense over the problem's columns.
struct PendingCut {
    std::vector<double> coef;
    char key;
    double lo;
    double up;
};

// One call of a primal heuristic: its name, method, the caller's two integers, its ratios and
// cutoff, and its limits, in the order of its arguments.
struct PendingHeuristicCall {
    std::string name;
    int method;
    int a;
    int b;
    std::vector<double> ratios;
    std::vector<long long> limits;
};
// When set, every primal heuristic entry calls it and returns its result; unset, they report
// nothing (HeuRetNone).
using PendingHeuristicHook = std::function<int(const PendingHeuristicCall& call)>;
PendingHeuristicHook& PendingHeuristic();

}  // namespace tvo

#endif  // TVO_TESTS_TREE_TREEWORKERPENDING_H
