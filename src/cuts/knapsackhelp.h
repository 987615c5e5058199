// The library's 0-1 knapsack service, for the exact lifting of knapsack covers and for presolve's
// knapsack reductions: maximize the profit of binary items under one or more rows "weight times x
// at most the capacity".
//
// KnapsackMultiSolver takes double data, makes it integral by a common scale per row (and one for
// the profits), routes the problem by its shape and maps the answer back:
//   - subset-sum problems (profit equal to weight) of any size: SubsetSumSolver, a list-based
//     dynamic programme under the caller's work limit;
//   - other single rows of at most 15 or 64 items: the exact integer searches of
//     knapsackhelp_exact.h;
//   - a single row that cannot be made integral, or more than 64 items: KnapsackBranchAndBound,
//     a depth-first branch-and-bound on the doubles;
//   - several rows: the generic exact integer search.
// True from SingleSolve always means a proven optimal packing that meets every row within 1e-6
// in the caller's units: presolve tightens rows with the answer.
#ifndef TVO_CUTS_KNAPSACKHELP_H
#define TVO_CUTS_KNAPSACKHELP_H

#include <cstdint>

#include "cuts/knapsackhelp_exact.h"
#include "memmanager/memman.h"
#include "memmanager/memstl.h"
#include "smartptr/smartptr.h"
#include "tools/tools.h"

namespace tvo {

// A work array of at least n entries: a pooled rows-plus-columns vector of the context when n
// fits into that length, else an array of its own from the counted allocator. Given back when
// the scope ends, by any exit.
template <class T>
class KnapsackWork {
public:
    KnapsackWork(Tools& tools, unsigned long n)
        : tools_(&tools), own_(&tools, MemStatMipCuts), ptr_(nullptr), pooled_(false) {
        if (n == 0) return;
        if (n <= tools.GetMem()->GetSize(2)) {
            ptr_ = tools.GetMem()->AllocVec<T>(2, __FILE__, __LINE__);
            pooled_ = ptr_ != nullptr;
        }
        if (ptr_ == nullptr) {
            own_.AllocPtr(n, __FILE__, __LINE__);
            ptr_ = own_.GetPtr();
        }
    }
    KnapsackWork(const KnapsackWork&) = delete;
    KnapsackWork& operator=(const KnapsackWork&) = delete;
    ~KnapsackWork() {
        if (!pooled_) return;
        try {
            tools_->GetMem()->FreeVec(ptr_, 2, __FILE__, __LINE__);
        } catch (...) {
        }
    }

    T* Get() const { return ptr_; }

private:
    Tools* tools_;
    SmartPtr<T> own_;
    T* ptr_;
    bool pooled_;
};

// Largest sum of chosen weights that does not exceed the capacity. Starts from the greedy packing
// in the caller's order and grows two lists of reachable sums: one by taking items out before the
// break item (the first that did not fit), one by adding items from the break item on, until a
// pair fills the capacity exactly or every item has been considered. The lists are kept from
// solve to solve.
class SubsetSumSolver {
public:
    explicit SubsetSumSolver(Tools* tools);
    SubsetSumSolver(const SubsetSumSolver&) = delete;
    SubsetSumSolver& operator=(const SubsetSumSolver&) = delete;

    // Weights and capacity at least 0, with the sum of the weights and the capacity plus one
    // inside the 64-bit range. On success (Ok()) x holds the chosen items as 0/1 and best their
    // sum; when the work limit is reached best is 0 and x is not to be used.
    void Solve(int n, const int64_t* weights, int* x, int64_t capacity, int64_t& best);

    bool Ok() const { return ok_; }
    void SetWorkLimit(int64_t limit) { workLimit_ = limit; }
    // Units spent by the last solve.
    int64_t GetWork() const { return work_; }

private:
    struct Item {
        int64_t weight;
        int* out;
    };
    // A reachable sum and the item whose removal (left) or addition (right) created it; -1 at
    // the root.
    struct State {
        int64_t sum;
        int item;
    };
    typedef TvoVector<State> StateList;

    // Adds units of work; false (and ok_ false) once the limit is reached.
    bool Spend(int64_t units);
    void Start();
    void Scan();
    template <class Before>
    void MergeShifted(StateList& list, int64_t delta, int item, int64_t sentinel, Before before);
    void AddRightItem(int t);
    void AddLeftItem(int s);
    void BackWalk();

    int numItems_;
    int64_t capacity_;
    int64_t best_;  // -1 before the first scan
    TvoVector<Item> items_;
    int breakItem_;
    int nextLeft_;
    int nextRight_;
    int64_t breakWeight_;
    int64_t totalWeight_;
    StateList leftStates_;   // strictly decreasing sums
    StateList rightStates_;  // strictly increasing sums
    StateList merged_;       // the list a merge builds; swapped in when the merge completes
    int bestLeft_;           // positions of the pair that sums to best_
    int bestRight_;
    bool ok_;
    int64_t workLimit_;
    int64_t work_;

    friend struct SubsetSumSolverPeer;
};

// Depth-first branch-and-bound on doubles: maximize the profit of items under one row of weights
// that are not negative, over the items in decreasing order of profit per weight with the bound
// of the critical item. Items of weight 0 never enter the ratio order: they stand first and are
// packed up front when their profit is positive; items without positive profit stand last and
// are never packed.
//
// index holds the caller's item of every position (the identity going in) and comes back in the
// search order; x at position k answers for item index[k]. Only assignments strictly better than
// incumbent are taken; when none is, x stays all 0 and the result is still true. work counts
// units against workLimit (false once reached). False also for unsorted input under
// requireSorted, a capacity below -1e-6 (nothing packs), a negative weight and any value that is
// not finite. The weights and profits of the caller are not changed.
bool KnapsackBranchAndBound(double capacity, Tools& tools, int n, int* index, const double* weights,
                            const double* profits, double& incumbent, int* x, int64_t workLimit,
                            int64_t& work, bool requireSorted);

// Which solver the last SingleSolve handed its problem to; None when it ended before any.
enum KnapsackPath {
    KnapsackPathNone = 0,
    KnapsackPathSubsetSum = 1,
    KnapsackPathBranchAndBound = 2,
    KnapsackPathBruteForce = 3,
    KnapsackPathSmall = 4,
    KnapsackPathGeneric = 5
};

class KnapsackMultiSolver {
public:
    static constexpr int64_t kNoWorkLimit = INT64_MAX;

    explicit KnapsackMultiSolver(Tools& tools);
    ~KnapsackMultiSolver();
    KnapsackMultiSolver(const KnapsackMultiSolver&) = delete;
    KnapsackMultiSolver& operator=(const KnapsackMultiSolver&) = delete;

    // Units of work the own solvers may spend per solve.
    void SetWorkLimit(int64_t limit) { workLimit_ = limit; }

    // Sizes every array; existing entries keep their values, new ones take the defaults (binary
    // items with bounds 0 and 1, profits, weights and capacities 0). Resets the profit scale and
    // the objective. Indices are not checked by any setter.
    void Resize(int numRows, int numItems);
    void SetProblemSize(int dims, int items) { Resize(dims, items); }
    void SetCapacity(int row, double value);
    void SetItem(int item, char type, char boundKey, double lo, double up);
    void SetProfits(const double* values);
    void SetProfit(int item, double value);
    void SetWeights(int row, const double* values);

    // Solves the problem as set. True when an optimal packing was found that meets every row
    // within 1e-6; the solution and the objective then hold it.
    bool SingleSolve();

    double GetObjective() const { return objective_; }
    // numItems values 0.0 or 1.0.
    void GetSolution(double* x) const;

    KnapsackPath LastPath() const { return lastPath_; }

private:
    bool SolveMultiRow();
    bool SolveRealValued();
    // Profits: the scale (kept when they are integral) and the scaled values; false when they
    // cannot be made integral within the exact range.
    bool ScaleProfits();
    // Row r: its scale, scaled weights and scaled capacity; false as above.
    bool ScaleRow(int r);
    // Maps the integer solver's answer back (complementing flipped items) and checks row 0.
    bool FinishSingleRow(const KnapsackIntSolver* solver);
    // Objective and the check of every row from the current solution.
    bool FinishRows();

    Tools* tools_;
    int numRows_;
    int numItems_;
    TvoVector<double> capacity_;
    TvoVector<char> itemType_;
    TvoVector<char> itemBoundKey_;
    TvoVector<double> itemLo_;
    TvoVector<double> itemUp_;
    TvoVector<double> profit_;
    TvoVector<double> weight_;  // row-major, numRows x numItems
    TvoVector<char> flipped_;
    double profitScale_;
    TvoVector<double> rowScale_;
    TvoVector<int64_t> scaledProfit_;
    TvoVector<int64_t> scaledCapacity_;
    TvoVector<int64_t> scaledWeight_;  // row-major like weight_
    TvoVector<int> solution_;
    double objective_;
    int64_t workLimit_;
    int64_t work_;
    KnapsackBruteForceSolver bruteForceSolver_;
    KnapsackSmallSolver smallSolver_;
    KnapsackGenericSolver genericSolver_;
    SubsetSumSolver subsetSum_;
    KnapsackPath lastPath_;

    friend struct KnapsackMultiSolverPeer;
};

}  // namespace tvo

#endif  // TVO_CUTS_KNAPSACKHELP_H
