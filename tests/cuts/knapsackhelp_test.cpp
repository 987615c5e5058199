#include "cuts/knapsackhelp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "cuts/knapsack_reference.h"
#include "tools/helpernum.h"

namespace tvo {
namespace {

struct Knapsack {
    std::vector<double> profits;
    std::vector<std::vector<double>> rows;
    std::vector<double> caps;
    std::vector<char> types;  // empty: all binary

    int N() const { return static_cast<int>(profits.size()); }
};

void Load(KnapsackMultiSolver& s, const Knapsack& k) {
    s.Resize(static_cast<int>(k.rows.size()), k.N());
    s.SetProfits(k.profits.data());
    for (size_t r = 0; r < k.rows.size(); ++r) {
        s.SetWeights(static_cast<int>(r), k.rows[r].data());
        s.SetCapacity(static_cast<int>(r), k.caps[r]);
    }
    for (int j = 0; j < k.N(); ++j)
        s.SetItem(j, k.types.empty() ? static_cast<char>(TvoVarTypeBin) : k.types[j], TvoBndRa, 0.0, 1.0);
}

std::vector<double> Solution(const KnapsackMultiSolver& s, int n) {
    std::vector<double> x(n, -1.0);
    s.GetSolution(x.data());
    return x;
}

// Best profit of a single row with integer weights, by a table over capacities.
double ReferenceByTable(const std::vector<double>& p, const std::vector<double>& w, int cap) {
    std::vector<double> best(cap + 1, 0.0);
    for (size_t j = 0; j < p.size(); ++j) {
        const int wj = static_cast<int>(w[j]);
        for (int c = cap; c >= wj; --c) best[c] = std::max(best[c], best[c - wj] + p[j]);
    }
    return best[cap];
}

// Profit equal to weight: factor times (lo + a draw below spread), capacity about half the total.
Knapsack SubsetSumRow(int n, unsigned seed, double lo = 1, unsigned spread = 1000, double factor = 1) {
    std::mt19937 rng(seed);
    Knapsack k;
    k.rows.resize(1);
    double total = 0;
    for (int j = 0; j < n; ++j) {
        const double w = factor * (lo + static_cast<double>(rng() % spread));
        k.rows[0].push_back(w);
        k.profits.push_back(w);
        total += w;
    }
    k.caps.push_back(std::floor(total / 2) + 0.5);
    return k;
}

bool HasScale(const std::vector<double>& v) {
    return FindIntegralScale(static_cast<int>(v.size()), v.data(), MultiplierCandidateCount,
                             MultiplierCandidates, true, 1e10, 1e-10) > 0;
}

class KnapsackMultiSolverTest : public ::testing::Test {
protected:
    KnapsackMultiSolverTest() : solver_(ctx_.tools()) {}

    bool Solve(const Knapsack& k) {
        Load(solver_, k);
        const bool ok = solver_.SingleSolve();
        EXPECT_FALSE(ctx_.AnyPoolInUse());
        return ok;
    }

    KnapsackContext ctx_;
    KnapsackMultiSolver solver_;
};

TEST_F(KnapsackMultiSolverTest, NegativeWeightIsComplementedAndTheCallersCapacityKept) {
    // Packing both items uses -3 + 7 = 4 <= 5; the second alone does not fit.
    ASSERT_TRUE(Solve({{-1, 4}, {{-3, 7}}, {5}, {}}));
    EXPECT_EQ(KnapsackPathBruteForce, solver_.LastPath());
    EXPECT_EQ(3, KnapsackMultiSolverPeer::ScaledWeight(solver_, 0));
    EXPECT_EQ(8, KnapsackMultiSolverPeer::ScaledCapacity(solver_, 0));
    EXPECT_EQ((std::vector<double>{1, 1}), Solution(solver_, 2));
    EXPECT_DOUBLE_EQ(3, solver_.GetObjective());
    EXPECT_EQ(5, KnapsackMultiSolverPeer::Capacity(solver_, 0));

    // The same on the real-valued path (profits no scale makes integral).
    ASSERT_TRUE(Solve({{-M_E / 10, M_PI}, {{-3, 7}}, {5}, {}}));
    EXPECT_EQ(KnapsackPathBranchAndBound, solver_.LastPath());
    EXPECT_EQ((std::vector<double>{1, 1}), Solution(solver_, 2));
    EXPECT_NEAR(M_PI - M_E / 10, solver_.GetObjective(), 1e-12);
    EXPECT_EQ(5, KnapsackMultiSolverPeer::Capacity(solver_, 0));
}

TEST_F(KnapsackMultiSolverTest, EmptyProblemAndNonBinaryItem) {
    solver_.SetProblemSize(1, 0);
    solver_.SetCapacity(0, 0.0);
    EXPECT_TRUE(solver_.SingleSolve());
    EXPECT_EQ(0, solver_.GetObjective());

    // Bounds 0 and 1 do not make an integer item binary.
    EXPECT_FALSE(Solve({{1, 2}, {{1, 1}}, {1}, {TvoVarTypeBin, TvoVarTypeInt}}));
    EXPECT_FALSE(Solve({{1, 2}, {{1, 1}, {1, 1}}, {1, 1}, {TvoVarTypeBin, TvoVarTypeInt}}));
}

TEST_F(KnapsackMultiSolverTest, ResizeResetsTheObjectiveAndFillsDefaults) {
    ASSERT_TRUE(Solve({{4, 5}, {{2, 3}}, {5}, {}}));
    EXPECT_EQ(9, solver_.GetObjective());
    solver_.Resize(1, 3);  // the new item: binary, profit and weight 0
    EXPECT_EQ(0, solver_.GetObjective());
    ASSERT_TRUE(solver_.SingleSolve());
    EXPECT_EQ(9, solver_.GetObjective());
    // A capacity the data cannot meet, then solves without a Resize: the objective left by an
    // earlier solve (9, then pi) must not hide the optimum of the real-valued search.
    solver_.SetCapacity(0, -1);
    EXPECT_FALSE(solver_.SingleSolve());
    const double p[3] = {M_PI, M_E, 0};
    solver_.SetProfits(p);
    solver_.SetCapacity(0, 2);
    for (int again = 0; again < 2; ++again) {
        ASSERT_TRUE(solver_.SingleSolve());
        EXPECT_EQ(KnapsackPathBranchAndBound, solver_.LastPath());
        EXPECT_DOUBLE_EQ(M_PI, solver_.GetObjective());
        EXPECT_EQ((std::vector<double>{1, 0, 0}), Solution(solver_, 3));
    }
}

TEST_F(KnapsackMultiSolverTest, RoutingByShape) {
    const Knapsack sub200 = SubsetSumRow(200, 1);
    ASSERT_TRUE(Solve(sub200));
    EXPECT_EQ(KnapsackPathSubsetSum, solver_.LastPath());
    const int cap200 = static_cast<int>(sub200.caps[0]);
    EXPECT_EQ(ReferenceByTable(sub200.profits, sub200.rows[0], cap200), solver_.GetObjective());

    Knapsack changed = sub200;
    changed.profits[7] += 1;
    ASSERT_TRUE(Solve(changed));
    EXPECT_EQ(KnapsackPathBranchAndBound, solver_.LastPath());
    EXPECT_EQ(ReferenceByTable(changed.profits, changed.rows[0], cap200), solver_.GetObjective());

    struct Case {
        int n;
        KnapsackPath path;
    };
    for (const Case& c : {Case{40, KnapsackPathSmall}, Case{10, KnapsackPathBruteForce}}) {
        Knapsack k = SubsetSumRow(c.n, 2);
        k.profits[3] += 1;
        ASSERT_TRUE(Solve(k)) << c.n;
        EXPECT_EQ(c.path, solver_.LastPath()) << c.n;
        EXPECT_EQ(ReferenceByTable(k.profits, k.rows[0], static_cast<int>(k.caps[0])),
                  solver_.GetObjective());
    }

    // Scales exist: 2 for the profits, 4 for the weights, and both give 1 and 3.
    ASSERT_TRUE(Solve({{0.5, 1.5}, {{0.25, 0.75}}, {0.8}, {}}));
    EXPECT_EQ(KnapsackPathSubsetSum, solver_.LastPath());
    EXPECT_EQ(1.5, solver_.GetObjective());

    // No scale for the profits: the real-valued search on one row, nothing on two.
    ASSERT_TRUE(Solve({{M_PI, M_E}, {{1, 1}}, {1}, {}}));
    EXPECT_EQ(KnapsackPathBranchAndBound, solver_.LastPath());
    EXPECT_DOUBLE_EQ(M_PI, solver_.GetObjective());
    EXPECT_FALSE(Solve({{M_PI, M_E}, {{1, 1}, {1, 0}}, {1, 1}, {}}));
    EXPECT_EQ(KnapsackPathNone, solver_.LastPath());

    ASSERT_TRUE(Solve({{3, 4, 5}, {{1, 2, 3}, {3, 2, 1}}, {4, 4}, {}}));
    EXPECT_EQ(KnapsackPathGeneric, solver_.LastPath());
    EXPECT_EQ(8, solver_.GetObjective());
}

TEST_F(KnapsackMultiSolverTest, ValuesBeyondTheExactRangeLeaveTheIntegerPaths) {
    // 2^60 and 2^60 + 2^9 are integers a double holds, but above 2^53.
    const double big = std::ldexp(1.0, 60);
    ASSERT_TRUE(Solve({{3, 4}, {{big, big + 512}}, {big + 600}, {}}));
    EXPECT_EQ(KnapsackPathBranchAndBound, solver_.LastPath());
    EXPECT_EQ(4, solver_.GetObjective());
    EXPECT_FALSE(Solve({{3, 4}, {{big, 1}, {1, 1}}, {big, 1}, {}}));
    // 600 values of 2^53 each: every one exact, but their sum passes 2^62. Without the guard this
    // subset-sum problem would go to the integer programme.
    const double top = std::ldexp(1.0, 53);
    Knapsack many{std::vector<double>(600, top), {std::vector<double>(600, top)}, {300 * top}, {}};
    ASSERT_TRUE(Solve(many));
    EXPECT_EQ(KnapsackPathBranchAndBound, solver_.LastPath());
    EXPECT_EQ(300 * top, solver_.GetObjective());
    many.caps[0] = 256 * top;  // 512 items: the sum reaches 2^62 and stays in range
    many.profits.resize(512);
    many.rows[0].resize(512);
    ASSERT_TRUE(Solve(many));
    EXPECT_EQ(KnapsackPathSubsetSum, solver_.LastPath());
    EXPECT_EQ(256 * top, solver_.GetObjective());
    // Capacities far beyond the weights are clamped, not converted.
    ASSERT_TRUE(Solve({{3, 4}, {{1, 2}}, {1e300}, {}}));
    EXPECT_EQ(7, solver_.GetObjective());
    ASSERT_TRUE(Solve({{3, 4}, {{1, 2}, {-1, 2}}, {INFINITY, 1e300}, {}}));
    EXPECT_EQ(7, solver_.GetObjective());
    EXPECT_FALSE(Solve({{3, 4}, {{1, 2}}, {-INFINITY}, {}}));
    EXPECT_FALSE(Solve({{3, 4}, {{1, 2}}, {NAN}, {}}));
    EXPECT_FALSE(Solve({{3, NAN}, {{1, 2}}, {5}, {}}));
}

TEST_F(KnapsackMultiSolverTest, PackingThatFillsTheCapacityExactlyFitsAfterScaling) {
    // Weights of a knapsack row read through variable bounds (multiples of 1/95 with rounding in
    // the last bits); the three together weigh exactly the capacity in doubles. The scale that
    // makes them integral is large enough for the rounded weights to add up past the rounded
    // capacity, which dropped the packing and gave a best of 2: a lifting that trusted that
    // bound cut off the points that fill the row.
    const double a = 4622.0000000000009;
    const double b = 8260.7368421052652;
    const double c = 23509.610526315799;
    const double cap = 36392.347368421062;
    ASSERT_EQ(cap, a + b + c);
    ASSERT_TRUE(Solve({{1, 1, 1}, {{a, b, c}}, {cap}, {}}));
    EXPECT_NEAR(3, solver_.GetObjective(), 1e-9);
    EXPECT_EQ((std::vector<double>{1, 1, 1}), Solution(solver_, 3));
}

TEST_F(KnapsackMultiSolverTest, WorkLimitOfTheOwnSolvers) {
    // Large distinct weights: the lists grow well past 500 units before an exact fill.
    const Knapsack k = SubsetSumRow(60, 500, 1e6, 1000000);
    solver_.SetWorkLimit(500);
    EXPECT_FALSE(Solve(k));
    EXPECT_EQ(KnapsackPathSubsetSum, solver_.LastPath());

    // 80 items with unrelated profits and weights: the real-valued search.
    Knapsack other = SubsetSumRow(80, 3);
    std::mt19937 rng(80);
    for (double& v : other.profits) v = 1 + static_cast<double>(rng() % 1000);
    other.profits[5] += 0.5;
    const Knapsack* const cases[] = {&k, &other};
    for (const Knapsack* p : cases) {
        solver_.SetWorkLimit(KnapsackMultiSolver::kNoWorkLimit);
        ASSERT_TRUE(Solve(*p));
        const KnapsackPath path = solver_.LastPath();
        const int64_t spent = KnapsackMultiSolverPeer::Work(solver_);
        const double objective = solver_.GetObjective();
        ASSERT_GT(spent, 0);
        solver_.SetWorkLimit(spent);
        EXPECT_FALSE(Solve(*p)) << path;
        solver_.SetWorkLimit(spent + 1);
        ASSERT_TRUE(Solve(*p)) << path;
        EXPECT_EQ(objective, solver_.GetObjective()) << path;
    }
}

// Even weights under an odd capacity, profit equal to weight but for one item: the Dantzig bound
// never meets the best packing, and the 64-items search gives up at its node budget.
TEST_F(KnapsackMultiSolverTest, NodeBudgetOfThe64ItemsSearchGivesFalse) {
    Knapsack k = SubsetSumRow(40, 40, 1000000, 1000000, 2);
    double total = 0;
    for (double w : k.rows[0]) total += w;
    k.profits[0] -= 2;
    k.caps[0] = 2 * std::floor(total / 4) + 1;
    EXPECT_FALSE(Solve(k));
    EXPECT_EQ(KnapsackPathSmall, solver_.LastPath());
}

// Profits whose common multiple is large, with an item of weight 0, on every path.
TEST_F(KnapsackMultiSolverTest, ReciprocalProfitsAndAWeightZeroItem) {
    const std::vector<double> p = {1.0 / 7, 1.0 / 11, 1.0 / 13, 1.0 / 17, 1.0 / 19, 1.0 / 7};
    const std::vector<std::vector<double>> weightRows = {
        {3, 4, 5, 6, 7, 0}, {0.3, 0.4, 0.5, 0.6, 0.7, 0}, {M_SQRT2, 4, 5, M_E, 7, 0}};
    for (const auto& w : weightRows) {
        for (double cap : {0.0, 9.0, 1.1, 30.0}) {
            for (int rows = 1; rows <= 2; ++rows) {
                Knapsack k{p, std::vector<std::vector<double>>(rows, w), std::vector<double>(rows, cap), {}};
                const KnapsackReference ref = KnapsackReference::Solve(k.profits, k.rows, k.caps);
                if (!Solve(k)) {
                    EXPECT_TRUE(rows == 2 && w[0] == M_SQRT2) << cap;  // no scale on two rows
                    continue;
                }
                EXPECT_NEAR(static_cast<double>(ref.best), solver_.GetObjective(), 1e-12) << cap;
                EXPECT_EQ(1.0, Solution(solver_, k.N())[5]) << cap;
            }
        }
    }
}

// Every vector the wrapper or the real-valued search takes goes back: pooled ones when the
// problem fits the context's pools, counted ones when it does not.
TEST_F(KnapsackMultiSolverTest, WorkVectorsGoBackPooledOrCounted) {
    KnapsackContext tiny(2, 3);
    const int64_t before = tiny.CutBytes();
    {
        KnapsackMultiSolver solver(tiny.tools());
        Knapsack k = SubsetSumRow(100, 4);
        std::mt19937 rng(4);
        for (double& v : k.profits) v = 1 + static_cast<double>(rng() % 1000) / 4;
        Load(solver, k);
        ASSERT_TRUE(solver.SingleSolve());
        EXPECT_EQ(KnapsackPathBranchAndBound, solver.LastPath());
        EXPECT_FALSE(tiny.AnyPoolInUse());
        Load(solver, SubsetSumRow(3, 5));  // fits the pools
        solver.SetProfit(0, 0.1);
        ASSERT_TRUE(solver.SingleSolve());
        EXPECT_EQ(KnapsackPathBruteForce, solver.LastPath());
        solver.SetProfit(0, M_PI);
        ASSERT_TRUE(solver.SingleSolve());
        EXPECT_EQ(KnapsackPathBranchAndBound, solver.LastPath());
        EXPECT_FALSE(tiny.AnyPoolInUse());
    }
    EXPECT_EQ(before, tiny.CutBytes());
}

// Random instances of at most 18 items on one or two rows against every subset: every true
// answer is a packing within 1e-6 whose objective is the optimum; false only where the data
// gives no scale on two rows or nothing packs.
TEST_F(KnapsackMultiSolverTest, MatchesEnumeration) {
    std::mt19937 rng(2026);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto integer = [&](int lo, int hi) { return lo + static_cast<int>(rng() % (hi - lo + 1)); };
    // kind 0 integral, 1 fractional with a small scale, 2 without any scale.
    auto value = [&](int kind, int lo, int hi) {
        const double base = integer(lo, hi);
        if (kind == 0) return base;
        if (kind == 1) return base / (rng() % 2 == 0 ? 4.0 : 10.0);
        return base + M_SQRT2 * unit(rng);
    };
    int checked = 0;
    int solved = 0;
    for (int trial = 0; trial < 800; ++trial) {
        Knapsack k;
        const int n = integer(0, 18);
        const int m = integer(1, 3) == 3 ? 2 : 1;
        const bool negative = integer(0, 2) == 0;
        const int profitKind = integer(0, 3);  // 3: profit equal to the first row's weight
        k.rows.resize(m);
        for (int r = 0; r < m; ++r) {
            const int weightKind = integer(0, 4) == 0 ? 2 : integer(0, 1);
            double positive = 0;
            double minimum = 0;
            for (int j = 0; j < n; ++j) {
                const double w = integer(0, 5) == 0 ? 0.0 : value(weightKind, negative ? -10 : 1, 30);
                k.rows[r].push_back(w);
                (w > 0 ? positive : minimum) += w;
            }
            const int capKind = integer(0, 5);
            const double cap = capKind == 0   ? 0.0
                               : capKind == 1 ? 1e-7
                               : capKind == 2 ? positive
                               : capKind == 3 ? positive - 0.5
                               : capKind == 4 ? -1.0
                                              : minimum + unit(rng) * (positive - minimum);
            k.caps.push_back(cap);
        }
        for (int j = 0; j < n; ++j)
            k.profits.push_back(profitKind == 3 ? k.rows[0][j] : value(profitKind, -5, 40));
        if (profitKind == 2 && m == 1 && n > 0 && integer(0, 1) == 0) k.profits[0] = 1.0 / 7;

        const KnapsackReference ref = KnapsackReference::Solve(k.profits, k.rows, k.caps);
        if (ref.ambiguous) continue;
        ++checked;
        // Without a scale (one value alone always has one) only a single row is solved.
        bool scalable = HasScale(k.profits);
        for (const auto& row : k.rows) scalable = scalable && HasScale(row);
        const std::string at = "trial " + std::to_string(trial);
        const bool ok = Solve(k);
        if (!ref.feasible || (m == 2 && !scalable)) {
            EXPECT_FALSE(ok) << at;
            continue;
        }
        ASSERT_TRUE(ok) << at << " path " << solver_.LastPath();
        ++solved;
        const std::vector<double> x = Solution(solver_, n);
        double value = 0;
        for (int j = 0; j < n; ++j) value += x[j] * k.profits[j];
        EXPECT_LE(WorstRowExcess(x, k.rows, k.caps), 1e-6) << at;
        const double best = static_cast<double>(ref.best);
        EXPECT_NEAR(best, solver_.GetObjective(), 1e-9 * std::max(1.0, std::fabs(best))) << at;
        EXPECT_NEAR(value, solver_.GetObjective(), 1e-9 * std::max(1.0, std::fabs(value))) << at;
    }
    EXPECT_GT(checked, 700);
    EXPECT_GT(solved, 400);
}

}  // namespace
}  // namespace tvo
