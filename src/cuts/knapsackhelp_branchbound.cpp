// The depth-first branch-and-bound on doubles (see knapsackhelp.h).
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "cuts/knapsackhelp.h"
#include "tools/exc.h"
#include "vector/vectors.h"

namespace tvo {

namespace {

// Place of an item in the search order: weight 0 with positive profit (packed up front), positive
// weight and profit (searched by ratio), the rest (never packed).
int OrderClass(double w, double p) {
    if (!(p > 0)) return 2;
    return w == 0 ? 0 : 1;
}

// Whether the items already stand in the search order: classes ascending, ratios non-increasing
// inside the searched class.
bool InSearchOrder(int n, const double* w, const double* p) {
    int last = 0;
    double lastRatio = 0;
    for (int k = 0; k < n; ++k) {
        const int c = OrderClass(w[k], p[k]);
        if (c < last) return false;
        if (c == 1) {
            const double ratio = p[k] / w[k];
            if (last == 1 && ratio > lastRatio) return false;
            lastRatio = ratio;
        }
        last = c;
    }
    return true;
}

}  // namespace

bool KnapsackBranchAndBound(double capacity, Tools& tools, int n, int* index, const double* weights,
                            const double* profits, double& incumbent, int* x, int64_t workLimit,
                            int64_t& work, bool requireSorted) {
    TVO_TRY {
        TVO_DEBUG_ASSERT(n >= 0);
        std::fill(x, x + n, 0);
        if (!std::isfinite(capacity)) return false;
        for (int k = 0; k < n; ++k)
            if (!std::isfinite(weights[k]) || !std::isfinite(profits[k]) || weights[k] < 0) return false;

        const unsigned long len = static_cast<unsigned long>(n) + 1;
        KnapsackWork<int> curWork(tools, len);
        KnapsackWork<double> weightWork(tools, len);
        KnapsackWork<double> profitWork(tools, len);
        int* cur = curWork.Get();
        double* w = weightWork.Get();
        double* p = profitWork.Get();
        std::copy(weights, weights + n, w);
        std::copy(profits, profits + n, p);
        work += n;

        if (!InSearchOrder(n, w, p)) {
            if (requireSorted) return false;
            KnapsackWork<IdxPair<double>> pairWork(tools, len);
            IdxPair<double>* pairs = pairWork.Get();
            int count = 0;
            for (int cls = 0; cls < 3; ++cls) {
                const int first = count;
                for (int k = 0; k < n; ++k)
                    if (OrderClass(w[k], p[k]) == cls) pairs[count++] = {k, cls == 1 ? p[k] / w[k] : 0.0};
                // Only finite positive ratios are sorted: no weight 0, no NaN.
                if (cls == 1) std::sort(pairs + first, pairs + count, IdxPairCmpDesc);
            }
            for (int pos = 0; pos < n; ++pos) cur[pos] = index[pairs[pos].idx];
            std::copy(cur, cur + n, index);
            for (int pos = 0; pos < n; ++pos) {
                w[pos] = weights[pairs[pos].idx];
                p[pos] = profits[pairs[pos].idx];
            }
            work += 3 * static_cast<int64_t>(n);
        }

        // Rounding the critical item's share down is exact only when every profit is integral.
        bool integral = true;
        for (int k = 0; k < n && integral; ++k) integral = p[k] == std::floor(p[k]);

        double cap = capacity + 1e-6;
        if (cap < 0) return false;  // not even the empty packing fits
        double z = 0;
        int begin = 0;  // the searched items stand at [begin, end)
        while (begin < n && OrderClass(w[begin], p[begin]) == 0) {
            cur[begin] = 1;
            z += p[begin++];
        }
        int end = begin;
        while (end < n && OrderClass(w[end], p[end]) == 1) ++end;
        std::fill(cur + begin, cur + n + 1, 0);

        int j = begin;
        int start = 0;  // where a backtrack starts its downward search
        bool backtrack = false;
        while (true) {
            if (!backtrack) {
                // Bound at j: whole items while they fit, then the share of the critical item; past
                // the last searched item stands a sentinel that never fits and adds nothing.
                work += 1;
                double packedWeight = 0;
                double packedProfit = 0;
                int k = j;
                while (k < end && packedWeight + w[k] <= cap) {
                    packedWeight += w[k];
                    packedProfit += p[k];
                    ++k;
                    work += 1;
                }
                double share = k < end ? (cap - packedWeight) * p[k] / w[k] : 0.0;
                // Widened before rounding so that a product rounded just below an integer keeps it.
                if (integral) share = std::floor(share + std::fabs(share) * 1e-12 + 1e-9);
                const double bound = share + z + packedProfit;
                if (work >= workLimit) return false;
                if (incumbent >= bound) {
                    start = j - 2;  // item j - 1 is always 0 here
                    backtrack = true;
                    continue;
                }
                // Forward: take items while they fit, skip the first that does not; the last item
                // alone is settled in the same step.
                do {
                    while (j < end && w[j] <= cap) {
                        cap -= w[j];
                        z += p[j];
                        cur[j++] = 1;
                        work += 1;
                    }
                    if (j < end) cur[j++] = 0;
                    if (work >= workLimit) return false;
                } while (j == end - 1);
                if (j < end - 1) continue;
                // A complete assignment.
                if (z > incumbent) {
                    incumbent = z;
                    std::copy(cur, cur + n, x);
                    work += n;
                    if (work >= workLimit) return false;
                }
                // Taking the last item out only loses profit: undo it and go on before it.
                if (end - 1 >= begin && cur[end - 1] == 1) {
                    z -= p[end - 1];
                    cap += w[end - 1];
                    cur[end - 1] = 0;
                }
                start = end - 2;
                backtrack = true;
            }
            int i = start;
            while (i >= begin && cur[i] == 0) {
                --i;
                work += 1;
                if (work >= workLimit) return false;
            }
            if (i < begin) return true;
            z -= p[i];
            cap += w[i];
            cur[i] = 0;
            j = i + 1;
            backtrack = false;
        }
    }
    TVO_CATCH
}

}  // namespace tvo
