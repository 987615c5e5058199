// The list-based subset-sum programme (see knapsackhelp.h).
//
// Both lists hold distinct sums only; a merge that meets a sum already written drops the newer
// state, so the state of a sum is always the oldest one and its predecessor (heavier on the left,
// lighter on the right) is still in the final list for the back-walk.
#include <algorithm>

#include "cuts/knapsackhelp.h"
#include "tools/exc.h"

namespace tvo {

SubsetSumSolver::SubsetSumSolver(Tools* tools)
    : numItems_(0),
      capacity_(0),
      best_(-1),
      items_(KnapsackAlloc<Item>(tools)),
      breakItem_(0),
      nextLeft_(-1),
      nextRight_(0),
      breakWeight_(0),
      totalWeight_(0),
      leftStates_(KnapsackAlloc<State>(tools)),
      rightStates_(KnapsackAlloc<State>(tools)),
      merged_(KnapsackAlloc<State>(tools)),
      bestLeft_(-1),
      bestRight_(-1),
      ok_(true),
      workLimit_(INT64_MAX),
      work_(0) {}

bool SubsetSumSolver::Spend(int64_t units) {
    work_ += units;
    if (work_ >= workLimit_) ok_ = false;
    return ok_;
}

// Greedy packing in the caller's order up to the first item that does not fit.
void SubsetSumSolver::Start() {
    int64_t packed = 0;
    int j = 0;
    for (; j < numItems_ && items_[j].weight <= capacity_ - packed; ++j) {
        packed += items_[j].weight;
        if (!Spend(1)) return;
    }
    breakItem_ = j;
    breakWeight_ = packed;
    nextLeft_ = j - 1;
    nextRight_ = j;
    totalWeight_ = packed;
    for (; j < numItems_; ++j) {
        totalWeight_ += items_[j].weight;
        if (!Spend(1)) return;
    }
    leftStates_.reserve(1 + 1);
    rightStates_.reserve(1 + 1);
    leftStates_.push_back({breakWeight_, -1});
    rightStates_.push_back({0, -1});
}

// Best pair not above the capacity: the left sums fall, so the right cursor only moves forward.
void SubsetSumSolver::Scan() {
    best_ = -1;
    const size_t numRight = rightStates_.size();
    size_t c = 0;
    for (size_t l = 0; l < leftStates_.size(); ++l) {
        if (!Spend(1)) return;
        const int64_t left = leftStates_[l].sum;
        // Past the last right state stands the sentinel capacity + 1, which never fits.
        while (c < numRight && left + rightStates_[c].sum <= capacity_) {
            const int64_t total = left + rightStates_[c].sum;
            if (total > best_) {
                best_ = total;
                bestLeft_ = static_cast<int>(l);
                bestRight_ = static_cast<int>(c);
            }
            ++c;
            if (!Spend(1)) return;
        }
    }
}

// Merges the list (in the order `before`) with its copy shifted by delta, each shifted state
// recording item, in the same order. On equal sums the old state goes first and the shifted one
// is dropped. The merge ends where both streams reach the sentinel: states from there on are
// dropped. When the work limit is reached the old list stays.
template <class Before>
void SubsetSumSolver::MergeShifted(StateList& list, int64_t delta, int item, int64_t sentinel,
                                   Before before) {
    const size_t size = list.size();
    if (!Spend(2 * static_cast<int64_t>(size))) return;
    merged_.clear();
    merged_.reserve(2 * size + 1);
    size_t a = 0;  // old states
    size_t b = 0;  // old states shifted
    while (true) {
        const int64_t sa = a < size ? list[a].sum : sentinel;
        const int64_t sb = b < size ? list[b].sum + delta : sentinel;
        if (!before(sa, sentinel) && !before(sb, sentinel)) break;
        if (!before(sb, sa)) {
            merged_.push_back(list[a++]);
        } else {
            if (merged_.empty() || merged_.back().sum != sb) merged_.push_back({sb, item});
            ++b;
        }
        if (!Spend(1)) return;
    }
    list.swap(merged_);
}

// Right sums grow: none passes the capacity.
void SubsetSumSolver::AddRightItem(int t) {
    MergeShifted(rightStates_, items_[t].weight, t, capacity_ + 1,
                 [](int64_t x, int64_t y) { return x < y; });
}

// Left sums fall: a sum below the bound cannot reach best_ even with every item from the break
// item on.
void SubsetSumSolver::AddLeftItem(int s) {
    const int64_t bound = std::max<int64_t>(0, best_ - (totalWeight_ - breakWeight_));
    MergeShifted(leftStates_, -items_[s].weight, s, bound - 1, [](int64_t x, int64_t y) { return x > y; });
}

// Rebuilds the chosen items of the best pair from the states' recorded items.
void SubsetSumSolver::BackWalk() {
    for (int j = 0; j < breakItem_; ++j) *items_[j].out = 1;
    int pos = bestLeft_;
    int64_t sum = leftStates_[pos].sum;
    while (sum != breakWeight_) {
        const int item = leftStates_[pos].item;
        TVO_ASSERT(item >= 0);
        *items_[item].out = 0;
        sum += items_[item].weight;
        while (pos > 0 && leftStates_[pos].sum != sum) --pos;
        TVO_ASSERT(leftStates_[pos].sum == sum);
    }
    pos = bestRight_;
    sum = rightStates_[pos].sum;
    while (sum != 0) {
        const int item = rightStates_[pos].item;
        TVO_ASSERT(item >= 0);
        *items_[item].out = 1;
        sum -= items_[item].weight;
        while (pos > 0 && rightStates_[pos].sum != sum) --pos;
        TVO_ASSERT(rightStates_[pos].sum == sum);
    }
}

void SubsetSumSolver::Solve(int n, const int64_t* weights, int* x, int64_t capacity, int64_t& best) {
    TVO_TRY {
        TVO_DEBUG_ASSERT(n >= 0 && capacity >= 0);
        work_ = 0;
        leftStates_.clear();
        rightStates_.clear();
        numItems_ = n;
        capacity_ = capacity;
        items_.resize(n);
        for (int j = 0; j < n; ++j) {
            TVO_DEBUG_ASSERT(weights[j] >= 0);
            items_[j] = {weights[j], x + j};
            x[j] = 0;
        }
        ok_ = true;
        best_ = -1;
        bestLeft_ = bestRight_ = -1;
        best = 0;
        if (!Spend(2 * static_cast<int64_t>(n))) return;
        Start();
        while (ok_) {
            Scan();
            if (!ok_ || best_ == capacity_) break;
            const bool right = nextRight_ < numItems_;
            const bool left = nextLeft_ >= 0;
            if (!right && !left) break;
            if (right) AddRightItem(nextRight_++);
            if (ok_ && left) AddLeftItem(nextLeft_--);
            if (ok_) Spend(1);
        }
        if (!ok_) return;
        BackWalk();
        best = best_;
    }
    TVO_CATCH
}

}  // namespace tvo
