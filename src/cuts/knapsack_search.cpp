// Cover searches of the knapsack cover separator: greedy, minimal covers of the separation
// knapsack (LP rounding or exact), and the two lifted-cover (JE) greedies.
#include <algorithm>
#include <cmath>

#include "cuts/knapsack.h"
#include "cuts/knapsackhelp.h"
#include "smartptr/smartptr.h"
#include "tools/tools.h"
#include "vector/vectors.h"

namespace tvo {

namespace {

// Reorders vec by the keys (one per position), largest key first; equal keys in no set order.
void PermuteByKeyDesc(SparseVector<double, false>& vec, IdxPair<double>* pairs, int* perm) {
    // Each pair holds an old position and its key, so after sorting perm lists the old positions
    // in their new order: keys 0.2, 0.9, 0.5 give 1, 2, 0.
    const int n = vec.size_;
    std::sort(pairs, pairs + n, IdxPairCmpDesc);
    for (int p = 0; p < n; ++p) perm[p] = pairs[p].idx;
    vec.Permute(perm);
}

double WeightSum(const SparseVector<double, false>& vec) {
    double sum = 0;
    for (int p = 0; p < vec.size_; ++p) sum += vec.items_[p].val;
    return sum;
}

}  // namespace

KnapsackCover::KnapsackCover(Tools& tools_, TreeWorker* worker_, int numVars_)
    : tools(&tools_), worker(worker_), numVars(numVars_), cutPool(tools_, 0, numVars_) {}

// Takes fractional items in the order of knap until they outweigh rhs. With weights 5, 4, 3, rhs 8
// and x at 0.9, 0.8, 0.7, the first two weigh 9 and their LP sum 1.7 exceeds 1, so they form a
// violated cover and the third goes to rest. Items at one are not taken off rhs, so the cover
// holds without them.
bool KnapsackCover::GreedyCover(Vec& knap, double& rhs, const double* x, Vec& cover, Vec& rest) {
    cover.Clear();
    rest.Clear();
    double weight = 0;
    double lpSum = 0;
    bool full = false;
    for (int p = 0; p < knap.size_; ++p) {
        const int j = knap.items_[p].idx;
        const double w = knap.items_[p].val;
        if (x[j] < tolZero || x[j] > tolOne || full) {
            rest.AddIdx(j, w);
            continue;
        }
        cover.AddIdx(j, w);
        weight += w;
        lpSum += x[j];
        if (weight > rhs + tolViol) full = true;
    }
    return full && cover.size_ >= 2 && lpSum > (cover.size_ - 1) + tolViol;
}

// Moves items from the end of cover to rest while the others still outweigh the threshold. Weights
// 6, 5, 3 with threshold 9 lose the 3 (11 is left) but keep the 5, since 6 alone would fit.
// Stopping at the first item that must stay relies on falling weights: heavier ones cannot be
// dropped either.
void KnapsackCover::MinimiseCover(Vec& cover, Vec& rest, double threshold) {
    cover.Sort(false);
    double weight = WeightSum(cover);
    while (cover.size_ > 0) {
        const IdxPair<double> last = cover.items_[cover.size_ - 1];
        if (!(weight - last.val > threshold)) break;
        weight -= last.val;
        rest.AddIdx(last.idx, last.val);
        cover.RemovePos(cover.size_ - 1);
    }
}

// Orders knap in place so that the items best left out of a cover come first: those with much
// slack 1 - x per unit of weight. Returns false when all items together fit into rhs, as no cover
// exists then.
bool KnapsackCover::RatioOrder(Vec& knap, double rhs, const double* x, double& total) {
    total = WeightSum(knap);
    if (total < rhs + tolZero) return false;
    SmartPtrPool<IdxPair<double>> pairs(tools, 1, __FILE__, __LINE__);
    SmartPtrPool<int> perm(tools, 1, __FILE__, __LINE__);
    for (int p = 0; p < knap.size_; ++p) {
        const double a = knap.items_[p].val;
        pairs.GetPtr()[p] = {p, std::fabs(a) <= tolZero ? 0.0 : (1.0 - x[knap.items_[p].idx]) / a};
    }
    PermuteByKeyDesc(knap, pairs.GetPtr(), perm.GetPtr());
    return true;
}

bool KnapsackCover::SearchMinzcovLP(Vec& knap, double& rhs, const double* x, Vec& cover, Vec& rest) {
    double total = 0;
    if (!RatioOrder(knap, rhs, x, total)) return false;
    // The search is turned round: it picks what to leave out, and that may weigh at most this much
    // if the remaining items are to outweigh rhs. With total 14 and rhs 9 the room is just under
    // 5.
    const double room = total - tolZero - rhs;
    const int n = knap.size_;
    int critical = -1;
    double running = 0;
    // Items before the critical one are left out. The critical item no longer fits whole, so it
    // stays in the cover with all items after it.
    for (int p = 0; p < n; ++p) {
        running += knap.items_[p].val;
        if (running > room) {
            critical = p;
            break;
        }
    }
    // This needs a capacity of about -tolZero or less, which ConstructKnapsack lets through within
    // its tolerance.
    if (critical < 0) return false;
    double slack = 0;
    for (int p = critical; p < n; ++p) slack += 1.0 - x[knap.items_[p].idx];
    // A cover cut is violated exactly when the slacks 1 - x of its items sum to less than 1.
    // MinimiseCover can only lower that sum, so testing before it is enough.
    if (slack > 1.0 - tolZero) return false;
    double weight = 0;
    for (int p = critical; p < n; ++p) {
        cover.AddIdx(knap.items_[p].idx, knap.items_[p].val);
        weight += knap.items_[p].val;
    }
    for (int p = 0; p < critical; ++p) rest.AddIdx(knap.items_[p].idx, knap.items_[p].val);
    if (weight <= rhs + (std::fabs(rhs) + 1.0) * 1e-8) return false;
    MinimiseCover(cover, rest, rhs + 1e-12);
    return cover.size_ >= 2;
}

// Solves the same leave-out problem as SearchMinzcovLP, but exactly: profit is the slack 1 - x,
// and packing the most slack into the room leaves the cover with the least.
bool KnapsackCover::SearchMinzcov(Vec& knap, double rhs, const double* x, Vec& cover, Vec& rest) {
    double total = 0;
    if (!RatioOrder(knap, rhs, x, total)) return false;
    const int n = knap.size_;
    SmartPtrPool<double> profit(tools, 1, __FILE__, __LINE__);
    SmartPtrPool<double> weight(tools, 1, __FILE__, __LINE__);
    SmartPtrPool<int> packed(tools, 1, __FILE__, __LINE__);
    double profitSum = 0;
    for (int p = 0; p < n; ++p) {
        profit.GetPtr()[p] = 1.0 - x[knap.items_[p].idx];
        weight.GetPtr()[p] = knap.items_[p].val;
        profitSum += profit.GetPtr()[p];
    }
    double best = 0;
    if (!SolveKnapsack(n, total - tolZero - rhs, profit.GetPtr(), weight.GetPtr(), best, packed.GetPtr()))
        return false;
    // profitSum - best is the least slack of a cover that keeps more than rhs + tolZero.
    if (profitSum - best >= 1.0) return false;
    double coverWeight = 0;
    for (int p = 0; p < n; ++p) {
        // Packed items are the ones left out, so the cover is what the solver did not choose.
        const bool inCover = packed.GetPtr()[p] == 0;
        (inCover ? cover : rest).AddIdx(knap.items_[p].idx, knap.items_[p].val);
        if (inCover) coverWeight += knap.items_[p].val;
    }
    // The solver meets its capacity only within 1e-6, more than the margin of tolZero that the
    // capacity keeps: items left out may then weigh no more than rhs and be no cover at all.
    if (coverWeight <= rhs) return false;
    if (cover.size_ > 0) MinimiseCover(cover, rest, rhs);
    return true;
}

// Reorders frac by falling x and returns how many leading items form a cover of capacity r, or 0
// if all of them fit. It takes items until some remaining one is heavier than the capacity left,
// then adds one more. For r = 10 and weights 4, 3, 2, 5 it takes 4 and 3, leaving 3, skips the 2,
// swaps the 5 forward and returns 3.
int KnapsackCover::JEGreedy(Vec& frac, double r, const double* x, double& t) {
    const int n = frac.size_;
    if (n == 0) return 0;
    SmartPtrPool<IdxPair<double>> pairs(tools, 1, __FILE__, __LINE__);
    SmartPtrPool<int> perm(tools, 1, __FILE__, __LINE__);
    for (int p = 0; p < n; ++p) pairs.GetPtr()[p] = {p, x[frac.items_[p].idx]};
    PermuteByKeyDesc(frac, pairs.GetPtr(), perm.GetPtr());
    // The first heaviest item at or after `from`; -1 when none is left.
    auto heaviestFrom = [&frac, n](int from) {
        int at = -1;
        double heaviest = 0;
        for (int p = from; p < n; ++p)
            if (frac.items_[p].val > heaviest) {
                heaviest = frac.items_[p].val;
                at = p;
            }
        return at;
    };
    int m = heaviestFrom(0);
    t = r;
    int taken = 0;
    for (int j = 0; j < n; ++j) {
        // Keeps m on an item after j, so the test below compares the capacity left with items not
        // yet taken.
        if (j == m) m = heaviestFrom(j + 1);
        t -= frac.items_[j].val;
        const double heavy = m >= 0 ? frac.items_[m].val : 0.0;
        if (heavy > t + tolViol) {
            taken = j + 1;
            break;
        }
        if (j == n - 1) return 0;
    }
    if (taken < n) {
        // Brings in the first remaining item that fills the capacity left.
        int w = taken;
        while (w < n && frac.items_[w].val < t) ++w;
        if (w < n) {
            for (int p = 0; p < n; ++p) perm.GetPtr()[p] = p;
            std::swap(perm.GetPtr()[taken], perm.GetPtr()[w]);
            frac.Permute(perm.GetPtr());
        }
        ++taken;
    }
    return taken;
}

// Builds a cover from fractional items for the capacity that the items at one leave, then adds
// those items and minimises against the full rhs. On failure rest may hold part of the items, so
// the caller clears it before the next search.
bool KnapsackCover::SearchHeuristicJECover(Vec& knap, double& rhs, const double* x, Vec& cover, Vec& rest) {
    Vec atOne(tools, numVars, 1);
    Vec frac(tools, numVars, 1);
    double r = rhs;
    for (int p = 0; p < knap.size_; ++p) {
        const int j = knap.items_[p].idx;
        const double a = knap.items_[p].val;
        if (x[j] > tolOne) {
            atOne.AddIdx(j, a);
            r -= a;
        } else if (x[j] < tolZero) {
            rest.AddIdx(j, a);
        } else {
            frac.AddIdx(j, a);
        }
    }
    double t = 0;
    const int b = JEGreedy(frac, r, x, t);
    if (b == 0) return false;
    double lpSum = 0;
    double weight = 0;
    for (int p = 0; p < b; ++p) {
        lpSum += x[frac.items_[p].idx];
        weight += frac.items_[p].val;
    }
    // The items at one add next to no slack, so violation is judged on the fractional part alone.
    if (lpSum <= b - 1 || weight <= r + tolViol) return false;
    for (int p = b; p < frac.size_; ++p) rest.AddIdx(frac.items_[p].idx, frac.items_[p].val);
    cover.Clear();
    for (int p = 0; p < b; ++p) cover.AddIdx(frac.items_[p].idx, frac.items_[p].val);
    for (int p = 0; p < atOne.size_; ++p) cover.AddIdx(atOne.items_[p].idx, atOne.items_[p].val);
    MinimiseCover(cover, rest, rhs);
    return cover.size_ >= 2;
}

// Unlike the heuristic search, this keeps the items at one apart and makes no violation test,
// because BinaryUpDownLifting checks the activity after lifting. atOne and rest must come in
// empty, as they are only appended to.
bool KnapsackCover::SearchJECover(Vec& knap, double& rhs, const double* x, Vec& cover, Vec& atOne,
                                  Vec& rest) {
    Vec frac(tools, numVars, 1);
    double r = rhs;
    for (int p = 0; p < knap.size_; ++p) {
        const int j = knap.items_[p].idx;
        const double a = knap.items_[p].val;
        if (x[j] > tolOne) {
            atOne.AddIdx(j, a);
            r -= a;
        } else if (x[j] < tolZero) {
            rest.AddIdx(j, a);
        } else {
            frac.AddIdx(j, a);
        }
    }
    double t = 0;
    const int b = JEGreedy(frac, r, x, t);
    if (b == 0) return false;
    double weight = 0;
    for (int p = 0; p < b; ++p) weight += frac.items_[p].val;
    if (weight <= r + tolViol) return false;
    for (int p = b; p < frac.size_; ++p) rest.AddIdx(frac.items_[p].idx, frac.items_[p].val);
    cover.Clear();
    for (int p = 0; p < b; ++p) cover.AddIdx(frac.items_[p].idx, frac.items_[p].val);
    cover.Sort(false);
    return cover.size_ >= 2;
}

// Solves a single 0-1 knapsack with the multi-knapsack solver. best and packed are written only on
// success, and packed needs room for n entries.
bool KnapsackCover::SolveKnapsack(int n, double capacity, const double* profit, const double* weight,
                                  double& best, int* packed) {
    KnapsackMultiSolver solver(*tools);
    solver.Resize(1, n);
    solver.SetCapacity(0, capacity);
    for (int k = 0; k < n; ++k) solver.SetProfit(k, profit[k]);
    solver.SetWeights(0, weight);
    if (!solver.SingleSolve()) return false;
    SmartPtrPool<double> solution(tools, 1, __FILE__, __LINE__);
    solver.GetSolution(solution.GetPtr());
    // The answer is used as a packing, so it must meet the capacity in these units.
    double used = 0;
    for (int k = 0; k < n; ++k)
        if (solution.GetPtr()[k] > 0.5) used += weight[k];
    if (used > capacity + 1e-6) return false;
    for (int k = 0; k < n; ++k) packed[k] = solution.GetPtr()[k] > 0.5 ? 1 : 0;
    best = solver.GetObjective();
    return true;
}

}  // namespace tvo
