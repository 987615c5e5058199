// The gcd tree: building and single-slot changes.
#include "mip/gcdtree.h"

#include "tools/helpernum.h"

namespace tvo {

namespace {

// 0 is an empty side.
double Combine(double a, double b) {
    // A 0 hands back the other side unchanged, so two empty sides give 0.
    if (a == 0) return b;
    if (b == 0) return a;
    return Gcd(a, b);
}

}  // namespace

void GcdTree::Reset(int n) {
    n_ = n;
    node_.assign(static_cast<std::size_t>(2) * static_cast<std::size_t>(n > 0 ? n : 0) + 1, 0.0);
}

void GcdTree::Set(int j, double v) {
    std::size_t k = static_cast<std::size_t>(n_) + static_cast<std::size_t>(j);
    if (node_[k] == v) return;
    node_[k] = v;
    // With n = 1 the leaf is node 1 itself and the loop does not run.
    for (k /= 2; k >= 1; k /= 2) {
        const double g = Combine(node_[2 * k], node_[2 * k + 1]);
        // Ancestors depend on this node only through its value: turning {4, 6} into {4, 10} keeps
        // 2 and stops here.
        if (node_[k] == g) return;
        node_[k] = g;
    }
}

void GcdTree::Assign(const double* values) {
    const std::size_t n = static_cast<std::size_t>(n_);
    for (std::size_t j = 0; j < n; ++j) node_[n + j] = values[j];
    // Descending order has both children ready; n > 1 guards the wrapped n - 1 of an empty tree.
    for (std::size_t k = n - 1; k >= 1 && n > 1; --k) node_[k] = Combine(node_[2 * k], node_[2 * k + 1]);
}

}  // namespace tvo
