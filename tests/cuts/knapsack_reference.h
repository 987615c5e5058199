// An exhaustive 0-1 knapsack reference for small instances, the context the knapsack tests run
// in, and the peers that read the solvers' insides.
#ifndef TVO_TESTS_CUTS_KNAPSACK_REFERENCE_H
#define TVO_TESTS_CUTS_KNAPSACK_REFERENCE_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "cuts/knapsackhelp.h"
#include "env/env.h"
#include "memmanager/memman.h"
#include "tools/tools.h"

namespace tvo {

struct KnapsackMultiSolverPeer {
    static double Capacity(const KnapsackMultiSolver& k, int r) { return k.capacity_[r]; }
    static int64_t ScaledCapacity(const KnapsackMultiSolver& k, int r) { return k.scaledCapacity_[r]; }
    static int64_t ScaledWeight(const KnapsackMultiSolver& k, int j) { return k.scaledWeight_[j]; }
    static int64_t Work(const KnapsackMultiSolver& k) { return k.work_; }
};

struct SubsetSumSolverPeer {
    static std::vector<int64_t> LeftSums(const SubsetSumSolver& s) { return Sums(s.leftStates_); }
    static std::vector<int64_t> RightSums(const SubsetSumSolver& s) { return Sums(s.rightStates_); }
    static int BreakItem(const SubsetSumSolver& s) { return s.breakItem_; }

private:
    template <class L>
    static std::vector<int64_t> Sums(const L& list) {
        std::vector<int64_t> out;
        for (const auto& st : list) out.push_back(st.sum);
        return out;
    }
};

// Every subset of the n items (n <= 20): the best profit of those whose activity in every row is
// at most the capacity + tol, and whether any activity falls just above that, inside
// (capacity + tol, capacity + zone], where solvers with looser tolerances may differ.
struct KnapsackReference {
    bool feasible = false;
    long double best = 0;
    std::vector<int> x;
    bool ambiguous = false;

    static KnapsackReference Solve(const std::vector<double>& profits,
                                   const std::vector<std::vector<double>>& rows,
                                   const std::vector<double>& caps, double tol = 1e-9, double zone = 2e-6) {
        KnapsackReference ref;
        const int n = static_cast<int>(profits.size());
        const int m = static_cast<int>(rows.size());
        std::vector<long double> act(m, 0);
        long double profit = 0;
        uint32_t mask = 0;
        auto visit = [&] {
            bool fits = true;
            for (int r = 0; r < m; ++r) {
                if (act[r] > caps[r] + tol) fits = false;
                if (act[r] > caps[r] + tol && act[r] <= caps[r] + zone) ref.ambiguous = true;
            }
            if (fits && (!ref.feasible || profit > ref.best)) {
                ref.feasible = true;
                ref.best = profit;
                ref.x.assign(n, 0);
                for (int j = 0; j < n; ++j) ref.x[j] = (mask >> j) & 1u;
            }
        };
        visit();
        for (uint32_t g = 1; g < (1u << n); ++g) {
            const int j = __builtin_ctz(g);
            mask ^= 1u << j;
            const long double sign = ((mask >> j) & 1u) ? 1 : -1;
            for (int r = 0; r < m; ++r) act[r] += sign * rows[r][j];
            profit += sign * profits[j];
            visit();
        }
        return ref;
    }
};

// Largest activity of x in each row minus the capacity (<= 0 when every row holds).
inline double WorstRowExcess(const std::vector<double>& x, const std::vector<std::vector<double>>& rows,
                             const std::vector<double>& caps) {
    double worst = -HUGE_VAL;
    for (size_t r = 0; r < rows.size(); ++r) {
        double a = 0;
        for (size_t j = 0; j < x.size(); ++j) a += rows[r][j] * x[j];
        worst = std::max(worst, a - caps[r]);
    }
    return worst;
}

// A context whose rows-plus-columns pools hold `both` entries at least.
class KnapsackContext {
public:
    explicit KnapsackContext(unsigned long rows = 100, unsigned long cols = 200) : tools_(&env_) {
        tools_.GetMem()->SetSize(rows, cols, rows + cols);
    }
    Tools& tools() { return tools_; }
    bool AnyPoolInUse() {
        for (int kind = 0; kind < MemManager::kKinds; ++kind)
            if (tools_.GetMem()->PoolsInUse(kind, false)) return true;
        return false;
    }
    int64_t CutBytes() const { return tools_.GetMem()->GetMemAlloc().GetStats().GetCurBytes(MemStatMipCuts); }

private:
    Env env_;
    Tools tools_;
};

}  // namespace tvo

#endif  // TVO_TESTS_CUTS_KNAPSACK_REFERENCE_H
