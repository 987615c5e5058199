// Exact 0-1 knapsack searches on 64-bit integer data: maximize the profit of a packing whose
// weight in every row stays within the row's capacity.
//
// One interface, three searches sized to the problem's shape: every subset (at most 15 items,
// any rows), a depth-first branch-and-bound with the Dantzig bound (one row, at most 64 items,
// weights not negative) and a depth-first search with per-row feasibility (any rows and items,
// weights of either sign). Profits may have either sign in all three.
//
// A search sets its solved flag only when it ran to its end and found a packing. An exhausted
// node budget, an overflowing sum, data outside the search's shape or a problem without any
// packing (a negative capacity over weights that are not negative) leave the flag unset; the
// answer is then not to be used.
#ifndef TVO_CUTS_KNAPSACKHELP_EXACT_H
#define TVO_CUTS_KNAPSACKHELP_EXACT_H

#include <cstdint>

#include "memmanager/memman.h"
#include "memmanager/memstl.h"
#include "tools/tools.h"

namespace tvo {

// Sums of many 64-bit values, wide enough never to overflow.
typedef __int128 KnapsackWide;

// The counted allocator of the knapsack solvers' arrays.
template <class T>
MemStl<T> KnapsackAlloc(Tools* tools) {
    return MemStl<T>(&tools->GetMem()->GetMemAlloc(), MemStatMipCuts);
}

class KnapsackIntSolver {
public:
    // Nodes a depth-first search may visit before it gives up unsolved.
    static constexpr int64_t kNodeLimit = 10000000;

    explicit KnapsackIntSolver(Tools* tools);
    virtual ~KnapsackIntSolver();
    KnapsackIntSolver(const KnapsackIntSolver&) = delete;
    KnapsackIntSolver& operator=(const KnapsackIntSolver&) = delete;

    // Copies n profits, numRows rows of n weights (row r from weights[r * n]) and numRows
    // capacities; clears the last answer.
    void Init(int n, int numRows, const int64_t* profits, const int64_t* weights, const int64_t* capacities);

    // Runs the search: the best profit when solved (saturated to the 64-bit range), else 0.
    int64_t Solve();

    bool BestSolutionContains(int item) const;
    bool IsSolved() const { return solved_; }

protected:
    // Fills best_ and bestProfit_; true when the search completed with a packing.
    virtual bool Search() = 0;

    template <class T>
    MemStl<T> Alloc() const {
        return KnapsackAlloc<T>(tools_);
    }

    int64_t Weight(int row, int item) const { return weights_[static_cast<size_t>(row) * n_ + item]; }

    Tools* tools_;
    int n_;
    int numRows_;
    TvoVector<int64_t> profits_;
    TvoVector<int64_t> weights_;
    TvoVector<int64_t> capacities_;
    TvoVector<char> best_;  // 0/1 per item
    KnapsackWide bestProfit_;
    bool solved_;
};

// Every subset, in Gray-code order so that each step adds or removes one item with checked
// 64-bit sums. At most 15 items.
class KnapsackBruteForceSolver : public KnapsackIntSolver {
public:
    static constexpr int kMaxItems = 15;
    explicit KnapsackBruteForceSolver(Tools* tools) : KnapsackIntSolver(tools) {}

protected:
    bool Search() override;
};

// Depth-first branch-and-bound over the items in decreasing order of profit per weight, with the
// Dantzig bound computed exactly in integers. One row of weights that are not negative, at most
// 64 items. Items of weight 0 and positive profit are packed up front; items without positive
// profit are never packed.
class KnapsackSmallSolver : public KnapsackIntSolver {
public:
    static constexpr int kMaxItems = 64;
    explicit KnapsackSmallSolver(Tools* tools);

protected:
    bool Search() override;

private:
    KnapsackWide Bound(int i, KnapsackWide cap, KnapsackWide z) const;
    // False when the node budget ran out.
    bool Dive(int i, KnapsackWide cap, KnapsackWide z, uint64_t mask);

    TvoVector<int> order_;               // searched items by decreasing ratio
    TvoVector<KnapsackWide> sumWeight_;  // prefix sums over order_
    TvoVector<KnapsackWide> sumProfit_;
    int numSearched_;
    int64_t nodes_;
    KnapsackWide bestZ_;
    uint64_t bestMask_;
};

// Depth-first search over the items in decreasing order of profit, taking an item of positive
// profit first. A branch is entered only when every row can still be met by the items left
// (their negative weights counted), so every leaf is a packing; a node whose profit plus the
// positive profits left cannot beat the best packing is cut.
class KnapsackGenericSolver : public KnapsackIntSolver {
public:
    explicit KnapsackGenericSolver(Tools* tools);

protected:
    bool Search() override;

private:
    bool Fits(int depth, int item, int take) const;

    TvoVector<int> order_;
    TvoVector<KnapsackWide> minRest_;  // row r, depth k at r * (n + 1) + k
    TvoVector<KnapsackWide> posRest_;  // positive profits from depth k on
    TvoVector<KnapsackWide> activity_;
    TvoVector<char> choice_;
    TvoVector<char> tried_;
};

}  // namespace tvo

#endif  // TVO_CUTS_KNAPSACKHELP_EXACT_H
