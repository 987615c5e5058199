/*
 * Checks three integer knapsack searches against an enumeration of every subset, on random
 * problems small enough for that. RandomProblem draws the data; CheckAgainstEnumeration calls
 * Init, then Solve, then reads IsSolved and the chosen items and compares them with
 * KnapsackReference. One solver object serves all trials of a test, so nothing of an earlier
 * problem may show in a later answer. The last three tests use shapes, sums and a hard instance
 * that have to end unsolved.
 */
#include "cuts/knapsackhelp_exact.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "cuts/knapsack_reference.h"

namespace tvo {
namespace {

struct IntProblem {
    std::vector<int64_t> profits;
    std::vector<std::vector<int64_t>> rows;
    std::vector<int64_t> caps;

    std::vector<int64_t> Flat() const {
        std::vector<int64_t> f;
        for (const auto& r : rows) f.insert(f.end(), r.begin(), r.end());
        return f;
    }
};

// Solves with the solver and checks a solved answer against every subset.
void CheckAgainstEnumeration(KnapsackIntSolver& solver, const IntProblem& pr, const char* what, int trial) {
    const int n = static_cast<int>(pr.profits.size());
    const int m = static_cast<int>(pr.rows.size());
    const std::vector<int64_t> flat = pr.Flat();
    solver.Init(n, m, pr.profits.data(), flat.data(), pr.caps.data());
    const int64_t best = solver.Solve();
    std::vector<double> p(pr.profits.begin(), pr.profits.end());
    std::vector<std::vector<double>> rows;
    for (const auto& r : pr.rows) rows.emplace_back(r.begin(), r.end());
    std::vector<double> caps(pr.caps.begin(), pr.caps.end());
    const KnapsackReference ref = KnapsackReference::Solve(p, rows, caps, 0.0, 0.0);
    // IsSolved is false both when nothing packs and when a search gives up, so at these sizes a
    // search must finish whenever a packing exists. A failed ASSERT returns from this helper only;
    // the caller's loop goes on with the next trial.
    ASSERT_EQ(ref.feasible, solver.IsSolved()) << what << " trial " << trial;
    if (!ref.feasible) return;
    EXPECT_EQ(static_cast<int64_t>(ref.best), best) << what << " trial " << trial;
    std::vector<double> x(n);
    int64_t value = 0;
    for (int j = 0; j < n; ++j) {
        x[j] = solver.BestSolutionContains(j) ? 1 : 0;
        if (x[j] != 0) value += pr.profits[j];
    }
    EXPECT_EQ(best, value) << what << " trial " << trial;
    EXPECT_LE(WorstRowExcess(x, rows, caps), 0.0) << what << " trial " << trial;
}

IntProblem RandomProblem(std::mt19937& rng, int n, int m, bool negativeWeights) {
    IntProblem pr;
    // Both ends are included: draw(-20, 60) takes rng() % 81, which is 0 to 80, and adds -20.
    auto draw = [&](int lo, int hi) {
        return static_cast<int64_t>(lo + static_cast<int>(rng() % (hi - lo + 1)));
    };
    for (int j = 0; j < n; ++j) pr.profits.push_back(draw(-20, 60));
    pr.rows.resize(m);
    for (int r = 0; r < m; ++r) {
        int64_t total = 0;
        for (int j = 0; j < n; ++j) {
            const int64_t w = rng() % 7 == 0 ? 0 : draw(negativeWeights ? -30 : 1, 50);
            pr.rows[r].push_back(w);
            total += w > 0 ? w : 0;
        }
        const int kind = static_cast<int>(rng() % 5);
        // Kind 2 lets everything fit, since total, the sum of the positive weights, is the largest
        // load a packing can reach. Kind 1 gives -10 to -1, which no packing meets unless some
        // weight is negative, so infeasible problems come up too. The last draw may exceed total
        // by one.
        pr.caps.push_back(kind == 0   ? 0
                          : kind == 1 ? -draw(1, 10)
                          : kind == 2 ? total
                                      : draw(0, static_cast<int>(total) + 1));
    }
    return pr;
}

class KnapsackExactTest : public ::testing::Test {
protected:
    KnapsackContext ctx_;
};

TEST_F(KnapsackExactTest, BruteForceMatchesEnumeration) {
    KnapsackBruteForceSolver solver(&ctx_.tools());
    std::mt19937 rng(120);
    for (int trial = 0; trial < 300; ++trial) {
        const int n = static_cast<int>(rng() % 16);
        const int m = 1 + static_cast<int>(rng() % 3);
        CheckAgainstEnumeration(solver, RandomProblem(rng, n, m, trial % 2 == 0), "brute force", trial);
    }
}

TEST_F(KnapsackExactTest, SmallSolverMatchesEnumeration) {
    KnapsackSmallSolver solver(&ctx_.tools());
    std::mt19937 rng(64);
    for (int trial = 0; trial < 300; ++trial) {
        const int n = static_cast<int>(rng() % 19);
        CheckAgainstEnumeration(solver, RandomProblem(rng, n, 1, false), "64 items", trial);
    }
}

TEST_F(KnapsackExactTest, GenericSolverMatchesEnumeration) {
    KnapsackGenericSolver solver(&ctx_.tools());
    std::mt19937 rng(7);
    for (int trial = 0; trial < 300; ++trial) {
        const int n = static_cast<int>(rng() % 17);
        // m can be 0: with no row to limit it, the best packing is every item of positive profit.
        const int m = static_cast<int>(rng() % 4);
        CheckAgainstEnumeration(solver, RandomProblem(rng, n, m, trial % 2 == 0), "generic", trial);
    }
}

TEST_F(KnapsackExactTest, ShapesOutsideASearchAreNotSolved) {
    KnapsackBruteForceSolver brute(&ctx_.tools());
    KnapsackSmallSolver small(&ctx_.tools());
    // Profits and weights are all 1 and both capacities are 5, so packings exist and only the
    // shape can leave a search unsolved.
    const std::vector<int64_t> p16(16, 1), w16(16, 1), p65(65, 1), w65(65, 1), two(2, 5);
    brute.Init(16, 1, p16.data(), w16.data(), two.data());
    brute.Solve();
    EXPECT_FALSE(brute.IsSolved());
    small.Init(65, 1, p65.data(), w65.data(), two.data());
    small.Solve();
    EXPECT_FALSE(small.IsSolved());
    small.Init(16, 2, p16.data(), std::vector<int64_t>(32, 1).data(), two.data());
    small.Solve();
    EXPECT_FALSE(small.IsSolved());
    const std::vector<int64_t> negative = {1, -1};
    small.Init(2, 1, p16.data(), negative.data(), two.data());
    small.Solve();
    EXPECT_FALSE(small.IsSolved());
}

TEST_F(KnapsackExactTest, OverflowingSumsLeaveBruteForceUnsolved) {
    KnapsackBruteForceSolver brute(&ctx_.tools());
    // big is 2^62, so the first two profits add up to 2^63, one above INT64_MAX. The weights total
    // 3 and fit, so only the profits overflow.
    const int64_t big = INT64_MAX / 2 + 1;
    const std::vector<int64_t> p = {big, big, 1};
    const std::vector<int64_t> w = {1, 1, 1};
    const int64_t cap = 3;
    brute.Init(3, 1, p.data(), w.data(), &cap);
    brute.Solve();
    EXPECT_FALSE(brute.IsSolved());
}

// Even weights under an odd capacity with profit equal to weight: the bound never meets the best
// packing, so the search runs into its node budget. (The 64-items search meets the same budget
// through the wrapper's tests.)
TEST_F(KnapsackExactTest, NodeBudgetEndsUnsolved) {
    std::mt19937 rng(99);
    std::vector<int64_t> w(60);
    int64_t total = 0;
    for (auto& v : w) {
        v = 2 * (1000000 + static_cast<int64_t>(rng() % 1000000));
        total += v;
    }
    // Every packing weighs an even amount, while | 1 makes the capacity odd: a total of 10 would
    // give 5, one of 12 would give 7. The second row repeats the first, which makes a two-row
    // problem without changing which packings fit.
    const int64_t caps[2] = {(total / 2) | 1, (total / 2) | 1};
    std::vector<int64_t> rows(w);
    rows.insert(rows.end(), w.begin(), w.end());
    KnapsackGenericSolver generic(&ctx_.tools());
    generic.Init(60, 2, w.data(), rows.data(), caps);
    generic.Solve();
    EXPECT_FALSE(generic.IsSolved());
}

}  // namespace
}  // namespace tvo
