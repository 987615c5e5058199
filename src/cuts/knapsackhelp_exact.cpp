// The exact integer knapsack searches (see knapsackhelp_exact.h).
#include "cuts/knapsackhelp_exact.h"

#include <algorithm>
#include <limits>

#include "tools/assertion.h"
#include "tools/exc.h"

namespace tvo {

// Finds the best packing of a knapsack in one calling sequence: Init copies the data, Solve clears
// the last answer and runs the virtual Search, and BestSolutionContains reads the chosen items. A
// search reports through best_, bestProfit_ and its return value. One that gives up can leave
// best_ partly filled, so a caller has to check IsSolved before reading items or the returned
// profit. The arrays take their memory from the Tools object's allocator, which therefore has to
// outlive the solver.
KnapsackIntSolver::KnapsackIntSolver(Tools* tools)
    : tools_(tools),
      n_(0),
      numRows_(0),
      profits_(Alloc<int64_t>()),
      weights_(Alloc<int64_t>()),
      capacities_(Alloc<int64_t>()),
      best_(Alloc<char>()),
      bestProfit_(0),
      solved_(false) {}

KnapsackIntSolver::~KnapsackIntSolver() = default;

// The caller may release its arrays afterwards. The cast comes before the product so that it is
// formed in size_t: 50000 rows of 50000 items would overflow an int.
void KnapsackIntSolver::Init(int n, int numRows, const int64_t* profits, const int64_t* weights,
                             const int64_t* capacities) {
    TVO_TRY {
        TVO_DEBUG_ASSERT(n >= 0 && numRows >= 0);
        n_ = n;
        numRows_ = numRows;
        profits_.assign(profits, profits + n);
        weights_.assign(weights, weights + static_cast<size_t>(n) * numRows);
        capacities_.assign(capacities, capacities + numRows);
        best_.assign(n, 0);
        bestProfit_ = 0;
        solved_ = false;
    }
    TVO_CATCH
}

// A returned 0 can also be a true optimum, such as the empty packing; only IsSolved tells the two
// apart. Two packed items of profit 2^62 sum to 2^63, which is returned as 2^63 - 1.
int64_t KnapsackIntSolver::Solve() {
    TVO_TRY {
        std::fill(best_.begin(), best_.end(), 0);
        bestProfit_ = 0;
        solved_ = Search();
        if (!solved_) return 0;
        if (bestProfit_ > std::numeric_limits<int64_t>::max()) return std::numeric_limits<int64_t>::max();
        if (bestProfit_ < std::numeric_limits<int64_t>::min()) return std::numeric_limits<int64_t>::min();
        return static_cast<int64_t>(bestProfit_);
    }
    TVO_CATCH
}

bool KnapsackIntSolver::BestSolutionContains(int item) const {
    TVO_DEBUG_ASSERT(item >= 0 && item < n_);
    return best_[item] != 0;
}

// Keeps the activity of each row and the profit as running totals and remembers the best subset as
// a mask. best_ is written only after the full walk, so it stays all zero when this search gives
// up.
bool KnapsackBruteForceSolver::Search() {
    TVO_TRY {
        if (n_ > kMaxItems) return false;
        TvoVector<int64_t> activity(numRows_, 0, Alloc<int64_t>());
        int64_t profit = 0;
        uint32_t mask = 0;
        auto feasible = [&] {
            for (int r = 0; r < numRows_; ++r)
                if (activity[r] > capacities_[r]) return false;
            return true;
        };
        bool found = feasible();  // the empty packing
        uint32_t bestMask = 0;
        int64_t bestProfit = 0;
        // Gray code: step g flips the item of g's lowest set bit, so every sum seen is the sum of
        // one subset and one checked add or subtract reaches it.
        const uint32_t count = 1u << n_;
        for (uint32_t g = 1; g < count; ++g) {
            // g starts at 1 because __builtin_ctz(0) is undefined. For g = 1, 2, 3, 4 the flipped
            // items are 0, 1, 0, 2 and the masks become 1, 3, 2, 6.
            const int j = __builtin_ctz(g);
            mask ^= 1u << j;
            const bool in = (mask >> j) & 1u;
            for (int r = 0; r < numRows_; ++r) {
                const int64_t w = Weight(r, j);
                const bool overflow = in ? __builtin_add_overflow(activity[r], w, &activity[r])
                                         : __builtin_sub_overflow(activity[r], w, &activity[r]);
                // The builtins store the wrapped result, so after an overflow the totals no longer
                // match the subset in mask. It ends the search even if that subset would not have
                // been feasible.
                if (overflow) return false;
            }
            const bool overflow = in ? __builtin_add_overflow(profit, profits_[j], &profit)
                                     : __builtin_sub_overflow(profit, profits_[j], &profit);
            if (overflow) return false;
            // A negative capacity rules out the empty packing; the first feasible subset is then
            // accepted even at a negative profit. Later ones must be strictly better, and testing
            // the profit first spares the loop over the rows.
            if ((!found || profit > bestProfit) && feasible()) {
                found = true;
                bestProfit = profit;
                bestMask = mask;
            }
        }
        if (!found) return false;
        for (int j = 0; j < n_; ++j) best_[j] = (bestMask >> j) & 1u;
        bestProfit_ = bestProfit;
        return true;
    }
    TVO_CATCH
}

KnapsackSmallSolver::KnapsackSmallSolver(Tools* tools)
    : KnapsackIntSolver(tools),
      order_(Alloc<int>()),
      sumWeight_(Alloc<KnapsackWide>()),
      sumProfit_(Alloc<KnapsackWide>()),
      numSearched_(0),
      nodes_(0),
      bestZ_(0),
      bestMask_(0) {}

// Dantzig bound of the items from position i on with residual capacity cap: whole items in ratio
// order while they fit, then the share of the first that does not, rounded down.
KnapsackWide KnapsackSmallSolver::Bound(int i, KnapsackWide cap, KnapsackWide z) const {
    const KnapsackWide target = sumWeight_[i] + cap;
    const auto first = sumWeight_.begin() + i;
    const auto last = sumWeight_.begin() + numSearched_ + 1;
    // Finds the last prefix sum not above target; one exists because cap is never negative.
    // Weights 4, 5 and profits 8, 6 with i = 0, cap = 7, z = 0 give prefix sums 0, 4, 9, so k = 1
    // and the bound is 8 + 3 * 6 / 5 = 11.
    const int k = static_cast<int>(std::upper_bound(first, last, target) - sumWeight_.begin()) - 1;
    KnapsackWide u = z + sumProfit_[k] - sumProfit_[i];
    if (k < numSearched_) {
        const int item = order_[k];
        // The room left is smaller than this item's weight, so the product of two values below
        // 2^63 fits. Rounding down loses nothing, since every packing has an integer profit.
        u += (target - sumWeight_[k]) * profits_[item] / Weight(0, item);
    }
    return u;
}

// Decides the item at position i of order_, taking it first if it fits. Bit i of mask stands for
// that position, not for the item's own index. A false result passes straight up through all
// callers and ends the search.
bool KnapsackSmallSolver::Dive(int i, KnapsackWide cap, KnapsackWide z, uint64_t mask) {
    if (++nodes_ > kNodeLimit) return false;
    // Every node is itself a packing with the remaining items left out, so the best is updated
    // here and not just at the leaves. An early good value makes the bound cut more.
    if (z > bestZ_) {
        bestZ_ = z;
        bestMask_ = mask;
    }
    if (i == numSearched_ || Bound(i, cap, z) <= bestZ_) return true;
    const int item = order_[i];
    const int64_t w = Weight(0, item);
    if (w <= cap && !Dive(i + 1, cap - w, z + profits_[item], mask | (uint64_t{1} << i))) return false;
    return Dive(i + 1, cap, z, mask);
}

bool KnapsackSmallSolver::Search() {
    TVO_TRY {
        if (numRows_ != 1 || n_ > kMaxItems || capacities_[0] < 0) return false;
        KnapsackWide fixedProfit = 0;
        order_.clear();
        for (int j = 0; j < n_; ++j) {
            const int64_t w = Weight(0, j);
            // Tested before the profit, because even an unprofitable item of negative weight could
            // make room for others, which this search does not model.
            if (w < 0) return false;
            if (profits_[j] <= 0) continue;  // never worth packing
            if (w == 0) {
                // Kept out of order_ because Bound divides by the weight. Its profit is added once
                // at the end and is not part of bestZ_.
                best_[j] = 1;
                fixedProfit += profits_[j];
            } else {
                order_.push_back(j);
            }
        }
        // Exact ratio order by cross products; the products fit into 128 bits.
        std::sort(order_.begin(), order_.end(), [this](int a, int b) {
            // Profit 6 at weight 4 goes before profit 7 at weight 5, as 6 * 5 = 30 exceeds 7 * 4 =
            // 28. Equal ratios compare false both ways, as std::sort requires.
            return static_cast<KnapsackWide>(profits_[a]) * Weight(0, b) >
                   static_cast<KnapsackWide>(profits_[b]) * Weight(0, a);
        });
        numSearched_ = static_cast<int>(order_.size());
        sumWeight_.assign(numSearched_ + 1, 0);
        sumProfit_.assign(numSearched_ + 1, 0);
        for (int k = 0; k < numSearched_; ++k) {
            sumWeight_[k + 1] = sumWeight_[k] + Weight(0, order_[k]);
            sumProfit_[k + 1] = sumProfit_[k] + profits_[order_[k]];
        }
        nodes_ = 0;
        bestZ_ = 0;  // the packing of the items fixed up front
        bestMask_ = 0;
        if (!Dive(0, capacities_[0], 0, 0)) return false;
        for (int k = 0; k < numSearched_; ++k) best_[order_[k]] = (bestMask_ >> k) & 1u;
        bestProfit_ = fixedProfit + bestZ_;
        return true;
    }
    TVO_CATCH
}

KnapsackGenericSolver::KnapsackGenericSolver(Tools* tools)
    : KnapsackIntSolver(tools),
      order_(Alloc<int>()),
      minRest_(Alloc<KnapsackWide>()),
      posRest_(Alloc<KnapsackWide>()),
      activity_(Alloc<KnapsackWide>()),
      choice_(Alloc<char>()),
      tried_(Alloc<char>()) {}

// Whether every row can still be met after the item at this depth is set to take.
bool KnapsackGenericSolver::Fits(int depth, int item, int take) const {
    const size_t stride = static_cast<size_t>(n_) + 1;
    for (int r = 0; r < numRows_; ++r) {
        // Adds the least that the later items can contribute. With activity 5, a later minimum of
        // -3, weight 4 and capacity 6, taking the item gives 6 and still fits.
        KnapsackWide a = activity_[r] + minRest_[r * stride + depth + 1];
        if (take) a += Weight(r, item);
        if (a > capacities_[r]) return false;
    }
    return true;
}

// Walks the tree with a loop instead of recursion. tried_[depth] counts the branches already tried
// at a depth, and activity_ and z always match the choices above the current depth. Each step down
// must therefore be undone exactly on the way back.
bool KnapsackGenericSolver::Search() {
    TVO_TRY {
        const int n = n_;
        const size_t stride = static_cast<size_t>(n) + 1;
        order_.resize(n);
        for (int j = 0; j < n; ++j) order_[j] = j;
        std::stable_sort(order_.begin(), order_.end(),
                         [this](int a, int b) { return profits_[a] > profits_[b]; });
        minRest_.assign(stride * numRows_, 0);
        for (int r = 0; r < numRows_; ++r)
            for (int k = n - 1; k >= 0; --k)
                minRest_[r * stride + k] =
                    minRest_[r * stride + k + 1] + std::min<int64_t>(0, Weight(r, order_[k]));
        posRest_.assign(stride, 0);
        for (int k = n - 1; k >= 0; --k)
            posRest_[k] = posRest_[k + 1] + std::max<int64_t>(0, profits_[order_[k]]);
        activity_.assign(numRows_, 0);
        for (int r = 0; r < numRows_; ++r)
            if (minRest_[r * stride] > capacities_[r]) return false;  // no packing at all
        choice_.assign(stride, 0);
        tried_.assign(stride, 0);

        int64_t nodes = 0;
        bool found = false;
        KnapsackWide z = 0;
        int depth = 0;
        while (true) {
            bool back = false;
            if (tried_[depth] == 0) {  // entering the node
                if (++nodes > kNodeLimit) return false;
                if (depth == n) {
                    if (!found || z > bestProfit_) {
                        found = true;
                        bestProfit_ = z;
                        for (int k = 0; k < n; ++k) best_[order_[k]] = choice_[k];
                    }
                    back = true;
                } else if (found && z + posRest_[depth] <= bestProfit_) {
                    back = true;
                }
            }
            if (!back && tried_[depth] < 2) {
                // A profit of 7 gives take = 1 and then 0; a profit of -2 gives 0 and then 1.
                const int item = order_[depth];
                // Positive profit: take first; otherwise leave first.
                const int take = ((tried_[depth] == 0) == (profits_[item] > 0)) ? 1 : 0;
                // Counted before the fit test, so a branch that does not fit is not tried again
                // and the loop moves on to the other branch or back up.
                ++tried_[depth];
                if (Fits(depth, item, take)) {
                    choice_[depth] = static_cast<char>(take);
                    if (take) {
                        for (int r = 0; r < numRows_; ++r) activity_[r] += Weight(r, item);
                        z += profits_[item];
                    }
                    ++depth;
                    tried_[depth] = 0;
                }
                continue;
            }
            if (depth == 0) break;
            --depth;
            // Only a taken item changed the sums; a left one has nothing to undo.
            if (choice_[depth]) {
                const int item = order_[depth];
                for (int r = 0; r < numRows_; ++r) activity_[r] -= Weight(r, item);
                z -= profits_[item];
                choice_[depth] = 0;
            }
        }
        return found;
    }
    TVO_CATCH
}

}  // namespace tvo
