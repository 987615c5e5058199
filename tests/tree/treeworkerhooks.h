// The hooks through which the tree worker tests steer the worker's primal heuristic entries and its
// improvement step (installed on the library's stand-in points for the whole test program), and a
// dense cut of the tests.
#ifndef TVO_TESTS_TREE_TREEWORKERHOOKS_H
#define TVO_TESTS_TREE_TREEWORKERHOOKS_H

#include <functional>
#include <string>
#include <vector>

namespace tvo {

template <class SolReal>
class Sol;

// When set, the improvement step calls it (row and column outputs of the problem's sizes); unset,
// it reports no improvement.
using ImproveHookFn = std::function<bool(const Sol<double>& sol, double* rowOut, double* colOut)>;
ImproveHookFn& ImproveHook();

// A cut of the tests, dense over the problem's columns.
struct DenseCut {
    std::vector<double> coef;
    char key;
    double lo;
    double up;
};

// One call of a primal heuristic entry: its name, method, the caller's two integers, its ratios
// and cutoff, and its limits, in the order of its arguments.
struct HeuristicHookCall {
    std::string name;
    int method;
    int a;
    int b;
    std::vector<double> ratios;
    std::vector<long long> limits;
};
// When set, every primal heuristic entry the worker runs calls it and returns its result; unset,
// they report nothing (HeuRetNone).
using HeuristicHookFn = std::function<int(const HeuristicHookCall& call)>;
HeuristicHookFn& HeuristicHook();

}  // namespace tvo

#endif  // TVO_TESTS_TREE_TREEWORKERHOOKS_H
