// The cheap pass on seeded random LPs rich in singletons and doubletons, cold, with a start basis and
// in MIP mode with a pool: reduced, solved and postsolved back to the solve without presolve.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "presolveroundtrip.h"

namespace tvo {
namespace {

// A feasible, bounded LP whose rows hold one to three entries, half of them equalities, with a
// private column singleton added to many rows and many costless columns.
PlainLp SparseSingletonLp(std::mt19937& rng, int m, int n) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    auto pick = [&](int k) { return static_cast<int>(u(rng) * k) % k; };
    const TvoBoundKey keys[] = {TvoBndLo, TvoBndUp, TvoBndRa, TvoBndFx, TvoBndFr};
    PlainLp lp;
    std::vector<double> x0;
    auto addCol = [&](bool free) {
        const double x = std::round((u(rng) * 4 - 2) * 4) / 4;
        x0.push_back(x);
        const TvoBoundKey key = free ? TvoBndFr : keys[pick(5)];
        const double lo = x - std::round(u(rng) * 3), up = x + std::round(u(rng) * 3);
        double c = u(rng) < 0.35 ? 0.0 : std::round((u(rng) * 6 - 3) * 2) / 2;
        if (key == TvoBndLo) c = std::fabs(c);
        if (key == TvoBndUp) c = -std::fabs(c);
        if (key == TvoBndFr) c = 0.0;
        lp.cols.push_back({key, key == TvoBndFx ? x : lo, key == TvoBndFx ? x : up, c});
    };
    for (int j = 0; j < n; ++j) addCol(false);
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < m; ++i) {
        std::vector<double> r(static_cast<std::size_t>(n), 0.0);
        const int len = 1 + pick(3);
        for (int t = 0; t < len; ++t)
            r[static_cast<std::size_t>(pick(n))] = std::round((u(rng) * 8 - 4) * 2) / 2;
        rows.push_back(r);
    }
    // Private singletons, each in one row only (some free, some bounded).
    for (int i = 0; i < m; ++i) {
        if (u(rng) < 0.5) continue;
        addCol(u(rng) < 0.4);
        for (int k = 0; k < m; ++k) rows[static_cast<std::size_t>(k)].push_back(0.0);
        double a = std::round((u(rng) * 8 - 4) * 2) / 2;
        if (a == 0.0) a = 1.5;
        rows[static_cast<std::size_t>(i)].back() = a;
    }
    const std::size_t cols = lp.cols.size();
    for (int i = 0; i < m; ++i) {
        std::vector<double>& r = rows[static_cast<std::size_t>(i)];
        double s = 0.0;
        for (std::size_t j = 0; j < cols; ++j) s += r[j] * x0[j];
        const TvoBoundKey key = u(rng) < 0.5 ? TvoBndFx : keys[pick(5)];
        lp.rows.push_back({key, key == TvoBndFx ? s : s - std::round(u(rng) * 4),
                           key == TvoBndFx ? s : s + std::round(u(rng) * 4), 0.0});
    }
    lp.a = rows;
    lp.objConst = std::round(u(rng) * 10);
    return lp;
}

void Easy(InternPresolve& p, PresolveWorkWrapper& w) {
    p.EasyPresolve(w, true, true, true, true, true);
}

TEST(EasyPresolveRoundTrip, RandomSingletonLpsReachTheOptimumWithoutPresolve) {
    std::mt19937 rng(37);
    int solved = 0;
    int kinds[kPresolveActionStatSlots] = {};
    for (int trial = 0; trial < 120; ++trial) {
        const int m = 1 + static_cast<int>(rng() % 20), n = 1 + static_cast<int>(rng() % 20);
        const PlainLp lp = SparseSingletonLp(rng, m, n);
        if (SolvePlain(lp).status != TvoSolStatOpt) continue;
        SCOPED_TRACE(trial);
        const int mode = trial % 4;  // cold LP, LP with values, LP with a kept slack basis, MIP
        RoundTrip rt(lp, mode == 3, mode == 0);
        if (mode == 2) {
            SlackBasis(rt);
            rt.presolve->warmStartFull_ = true;
            rt.presolve->warmStartDual_ = trial % 8 == 2;
        }
        rt.Apply(FixFixed);
        rt.Apply(FreeRows);
        rt.Apply(Easy);
        ASSERT_TRUE(rt.presolve->IsUndecided());
        // Every list the pass treats is drained.
        EXPECT_EQ(rt.work->singletonCons_.size_, 0);
        EXPECT_EQ(rt.work->dblSingletonCons_.size_, 0);
        EXPECT_EQ(rt.work->freeSingletonVars_.size_, 0);
        rt.Apply(EmptyItems);

        for (int k = 0; k < kPresolveActionStatSlots; ++k) kinds[k] += rt.presolve->actionCount_[k];
        rt.Compress();
        rt.SolveAndCheck();
        ++solved;
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GE(solved, 60);
    // The trials met every reduction of the pass.
    EXPECT_GT(kinds[ActRowSingleton], solved);
    EXPECT_GT(kinds[ActColumnSingleton], solved / 2);
    EXPECT_GT(kinds[ActZeroObjColumnSingletons], 40);
    EXPECT_GT(kinds[ActRowDoubletonWithSingleton], 15);
}

}  // namespace
}  // namespace tvo
