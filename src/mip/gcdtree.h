// The gcd of a set of positive integers kept under changes of single members: n slots, each
// empty or holding an integer in [1, 2^31 - 1], in a binary tree whose inner nodes hold the gcd of
// their subtrees. Reading the gcd of every filled slot is constant time; changing one slot costs
// at most the tree's height in gcd steps, and stops where a node's value stays.
#ifndef TVO_MIP_GCDTREE_H
#define TVO_MIP_GCDTREE_H

#include <vector>

#include "memmanager/memstl.h"

namespace tvo {

class GcdTree {
public:
    explicit GcdTree(const MemStl<double>& alloc) : node_(alloc) {}
    // n empty slots.
    void Reset(int n);
    int Size() const { return n_; }
    // Slot j takes v: 0 empties it, any other value must be an integer in [1, 2^31 - 1].
    void Set(int j, double v);
    // Sets every slot from values (n entries, as Set) and builds the inner nodes once.
    void Assign(const double* values);
    // The gcd of the filled slots; 0 when none is filled.
    double Get() const { return n_ == 0 ? 0 : node_[1]; }

private:
    // Leaves at n_ .. 2 n_ - 1, inner node k over 2k and 2k + 1: with a commutative operation
    // node 1 covers every leaf for any n.
    int n_ = 0;
    std::vector<double, MemStl<double>> node_;
};

}  // namespace tvo

#endif  // TVO_MIP_GCDTREE_H
