// Test-only definitions of the tree worker methods whose bodies come with later work, and the
// hooks through which the tests steer them.
#ifndef TVO_TESTS_TREE_TREEWORKERPENDING_H
#define TVO_TESTS_TREE_TREEWORKERPENDING_H

#include <functional>
#include <vector>

namespace tvo {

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

}  // namespace tvo

#endif  // TVO_TESTS_TREE_TREEWORKERPENDING_H
