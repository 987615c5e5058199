// Test-only definitions of the tree worker methods whose bodies come with later work, and the
// hooks through which the tests steer them.
#ifndef TVO_TESTS_TREE_TREEWORKERPENDING_H
#define TVO_TESTS_TREE_TREEWORKERPENDING_H

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace tvo {

class Tools;
class TreeWorker;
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
// Calls into the test-only bodies of the bound, node-LP and cut methods, and a switch that makes
// the node-LP solve fail.
struct PendingWorkerCalls {
    int updateLocalBnd = 0;
    int globalItems = 0;
    int implications = 0;
    int validateDual = 0;
    int copyBack = 0;
    int compress = 0;
    int activate = 0;
    int loadBasis = 0;
    int optimize = 0;
    bool failOptimize = false;
    std::function<void(TreeWorker&)> beforeOptimize;  // called at the start of each node-LP solve
};
PendingWorkerCalls& PendingCalls();

}  // namespace tvo

#endif  // TVO_TESTS_TREE_TREEWORKERPENDING_H
