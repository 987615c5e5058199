// The bound-flipping ratio test: which ranged candidate enters and which flip, the slope floor,
// the tiny-step and small-pivot rules, and, over random rows, the consistency of the swap list
// and the reproducibility of every variant.
#include <algorithm>
#include <random>
#include <set>

#include "dualsimplextestsupport.h"

namespace tvo {
namespace {

template <class R>
class RatioSwapTest : public ::testing::Test {};

typedef ::testing::Types<double, long double> Precisions;
TYPED_TEST_SUITE(RatioSwapTest, Precisions);

typedef std::vector<std::pair<int, int>> Swaps;

// Leaving variable 7 of a 4 x 4 program with every item ranged [0, 1], above its upper bound by e:
// the fixed logical 3 carries the value that makes the recomputed infeasibility e.
template <class R>
RatioResult<R> RunAbove(DualFixture<R>& f, DualSimplex<R>& ds, std::vector<RowEntry> row, double e,
                        bool doshifting = false) {
    double sum = 0;
    for (const RowEntry& r : row) sum += r.alpha * r.x;
    row.push_back({3, 1, TvoStaFx, 0, 1 + e - sum});
    f.SetRow(ds, 7, row);
    return RunRatio<R>(ds, false, static_cast<R>(e), true, doshifting);
}

TYPED_TEST(RatioSwapTest, SingleOvershootingRecordEntersWithoutFlips) {
    typedef TypeParam R;
    auto f = DualFixture<R>::Uniform(4, 4, TvoBndRa);
    auto ds = f->Make();
    for (double e : {0.5, 2.0}) {  // flipping it alone would overshoot, or not
        RatioResult<R> res = RunAbove<R>(*f, *ds, {{0, -1, TvoStaLo, 0.01, 0}}, e);
        EXPECT_EQ(res.entering, 0);
        EXPECT_EQ(res.pivot, 1);
        EXPECT_TRUE(res.swaps.empty());
        EXPECT_NEAR(static_cast<double>(res.infeas), e, 1e-12);
    }
}

TYPED_TEST(RatioSwapTest, WithoutABoundedChoiceTheBestValuedFlipEnters) {
    typedef TypeParam R;
    auto f = DualFixture<R>::Uniform(4, 4, TvoBndRa);
    auto ds = f->Make();
    // Ratios 0.1, 0.2, 0.3 with pivots 1, 3, 0.5: values 0.15, 0.7, 0.15. The middle one enters,
    // the smaller ratio flips, the larger does not.
    for (bool atLower : {true, false}) {
        const TvoStatusKey st = atLower ? TvoStaLo : TvoStaUp;
        const double s = atLower ? -1 : 1;
        const double x = atLower ? 0 : 1;
        RatioResult<R> res = RunAbove<R>(
            *f, *ds,
            {{0, s * 1, st, -s * 0.1, x}, {1, s * 3, st, -s * 0.6, x}, {2, s * 0.5, st, -s * 0.15, x}}, 1000);
        EXPECT_EQ(res.entering, 1);
        EXPECT_EQ(res.pivot, 3);
        EXPECT_EQ(res.swaps, (Swaps{{0, atLower ? 1 : 0}}));
    }
}

TYPED_TEST(RatioSwapTest, FlipChoiceOnlyLooksAtRatiosAboveTheBound) {
    typedef TypeParam R;
    typedef DualSimplexTestPeer<R> P;
    auto f = DualFixture<R>::Uniform(4, 4, TvoBndRa);
    auto ds = f->Make();
    struct Case {
        double bound;
        int entering;  // 1-based
        Swaps swaps;
    };
    // Values min(theta, 1000) x min(|alpha| + 0.5, 1000): 0.2, 0.7 and 0.45 for ratios 0.1, 0.2, 0.3.
    const Case cases[] = {{0, 2, {{0, 1}}}, {0.25, 3, {{0, 1}, {1, 1}}}, {0.5, 3, {{0, 1}, {1, 1}}}};
    for (const Case& c : cases) {
        IdxFivelet<R> recs[] = {{1, R(0.1), R(1.5), R(1.5), R(0.1000001)},
                                {2, R(0.2), R(3), R(3), R(0.2000001)},
                                {3, R(0.3), R(1), R(1), R(0.3000001)}};
        int count = 3;
        int best = -1;
        R pivot = 0, score = 0, theta = 0;
        R bound = static_cast<R>(c.bound);
        P::NumSwaps(*ds) = 0;
        P::RangedSwap(*ds, best, pivot, score, bound, R(0.1000001), theta, R(1000), count, recs);
        EXPECT_EQ(best, c.entering) << c.bound;
        Swaps swaps;
        for (int k = 0; k < P::NumSwaps(*ds); ++k)
            swaps.push_back({P::SwapList(*ds)[k].idx, P::SwapList(*ds)[k].val});
        EXPECT_EQ(swaps, c.swaps) << c.bound;
    }
}

TYPED_TEST(RatioSwapTest, PhaseOneRaisesTheSlopeFloor) {
    typedef TypeParam R;
    typedef DualSimplexTestPeer<R> P;
    auto f = DualFixture<R>::Uniform(4, 4, TvoBndRa);
    auto ds = f->Make();
    // Flipping both uses up all but 0.5e-6 too much of e: acceptable above -1e-6 (phase two),
    // an overshoot below +1e-6 (phase one), where the second breakpoint enters.
    const std::vector<RowEntry> row = {{0, -10, TvoStaLo, 1, 0}, {1, -1, TvoStaLo, 0.2, 0}};
    RatioResult<R> two = RunAbove<R>(*f, *ds, row, 11 - 0.5e-6);
    EXPECT_EQ(two.entering, 0);
    EXPECT_TRUE(two.swaps.empty());
    P::Cmd(*ds).Set(SimCmdIsPhaseOne);
    RatioResult<R> one = RunAbove<R>(*f, *ds, row, 11 - 0.5e-6);
    EXPECT_EQ(one.entering, 1);
    EXPECT_EQ(one.swaps, (Swaps{{0, 1}}));
}

TYPED_TEST(RatioSwapTest, TinyStepAbandonsTheFlipsUnlessCostsArePerturbedOrShifted) {
    typedef TypeParam R;
    struct Case {
        double e;
        double step;  // the larger of the two ratios, which enters as the best-valued flip
        bool perturbed;
        bool shifting;
        bool abandoned;
    };
    // The step limit falls with e: 1e-6 up to 1e5, then 1e-7, 1e-8 and just below 1e-9 beyond 1e7.
    const Case cases[] = {{1000, 2e-7, false, false, true}, {1000, 2e-6, false, false, false},
                          {1000, 2e-7, true, false, false}, {1000, 2e-7, false, true, false},
                          {2e5, 5e-8, false, false, true},  {2e5, 2e-7, false, false, false},
                          {2e6, 5e-9, false, false, true},  {2e6, 2e-8, false, false, false},
                          {2e7, 5e-10, false, false, true}, {2e7, 2e-9, false, false, false}};
    for (const Case& c : cases) {
        auto f = DualFixture<R>::Uniform(4, 4, TvoBndRa);
        auto ds = f->Make();
        if (c.perturbed) ds->SetIsPerturbed();
        RatioResult<R> res = RunAbove<R>(
            *f, *ds, {{0, -1, TvoStaLo, c.step / 2, 0}, {1, -1, TvoStaLo, c.step, 0}}, c.e, c.shifting);
        if (c.abandoned) {
            // The fallback candidate, the record of the smallest ratio, enters instead.
            EXPECT_EQ(res.entering, 0) << c.e << " " << c.step;
            EXPECT_TRUE(res.swaps.empty());
        } else {
            EXPECT_EQ(res.entering, 1) << c.e << " " << c.step;
            EXPECT_EQ(res.swaps, (Swaps{{0, 1}}));
        }
    }
}

TYPED_TEST(RatioSwapTest, TinyStepKeepsABoundedChoiceThatOutscoresTheFallback) {
    typedef TypeParam R;
    auto f = DualFixture<R>::Mixed();
    auto ds = f->Make();
    // Harris base 5e-9: logical 1 (at a bound, pivot 0.005, ratio 1e-7) sets the bound 1.1e-7;
    // ranged logical 0 (pivot 1e-3, ratio 1.05e-7) would overshoot e = 5e-4 and is the ranged
    // choice. Pivots up to 0.01 are never replaced in the non-ranged pass, so the bounded choice
    // keeps its boosted pivot, which beats the ranged record's in every draw: the step of 1e-7 is
    // tiny, yet the bounded choice stays.
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        for (bool perturbed : {false, true}) {
            if (perturbed)
                ds->SetIsPerturbed();
            else
                ds->ClearIsPerturbed();
            f->tools.SetSeed(seed);
            const double e = 5e-4;
            f->SetRow(*ds, 6,
                      {{1, -0.005, TvoStaLo, 5e-10, 0},
                       {0, -1e-3, TvoStaLo, 1.05e-10, 0},
                       {3, 1, TvoStaFx, 0, 1 + e}});
            DualSimplexTestPeer<R>::NumSwaps(*ds) = 0;
            R alphaLeave, pivot, xLeave, rowNorm2;
            R infeas = static_cast<R>(e);
            const int q = ds->SelectColumn(0, alphaLeave, pivot, xLeave, infeas, false, rowNorm2,
                                           static_cast<R>(5e-9), true, true, false);
            EXPECT_EQ(q, 1) << seed << " " << perturbed;
            EXPECT_EQ(pivot, static_cast<R>(0.005));
            EXPECT_EQ(DualSimplexTestPeer<R>::NumSwaps(*ds), 0);
        }
    }
}

TYPED_TEST(RatioSwapTest, SmallPivotGivesWayToAFlipWithAClearlyLargerOne) {
    typedef TypeParam R;
    struct Case {
        double alpha0;
        int entering;
        double pivot;
        Swaps swaps;
    };
    // Item 1 (pivot 1e-5, ratio 0.2) overshoots and is the choice; item 0 (ratio 0.1) flips unless
    // its pivot exceeds three times 1e-5, in which case it enters instead.
    const Case cases[] = {
        {1e-3, 0, 1e-3, {}}, {3.5e-5, 0, 3.5e-5, {}}, {2.5e-5, 1, 1e-5, {{0, 1}}}, {2e-5, 1, 1e-5, {{0, 1}}}};
    for (const Case& c : cases) {
        auto f = DualFixture<R>::Uniform(4, 4, TvoBndRa);
        auto ds = f->Make();
        const double e = c.alpha0 + 5e-6;
        RatioResult<R> res = RunAbove<R>(
            *f, *ds, {{0, -c.alpha0, TvoStaLo, 0.1 * c.alpha0, 0}, {1, -1e-5, TvoStaLo, 2e-6, 0}}, e);
        EXPECT_EQ(res.entering, c.entering) << c.alpha0;
        EXPECT_EQ(res.pivot, static_cast<R>(c.pivot));
        EXPECT_EQ(res.swaps, c.swaps);
    }
}

// A random pivot row over a mixed program, run through every variant in turn.
template <class R>
struct RandomRun {
    std::vector<int> entering;
    std::vector<R> pivots;
    std::vector<Swaps> swaps;
    double nextDraw = 0;
};

template <class R>
RandomRun<R> RunRandomRows(std::uint32_t seed, bool onepass, bool checkProperties) {
    const double inf = std::numeric_limits<double>::infinity();
    const int m = 6, n = 6;
    std::vector<DualTestItem> items;
    const TvoBoundKey keys[] = {TvoBndRa, TvoBndRa, TvoBndLo, TvoBndUp, TvoBndRa, TvoBndFr};
    for (int k = 0; k < m + n; ++k) {
        const TvoBoundKey key = keys[k % 6];
        items.push_back(key == TvoBndRa   ? DItem(key, -1, 1 + k % 3, k)
                        : key == TvoBndLo ? DItem(key, 0, inf, k)
                        : key == TvoBndUp ? DItem(key, -inf, 0, k)
                                          : DItem(key, -inf, inf, k));
    }
    DualFixture<R> f(std::vector<DualTestItem>(items.begin(), items.begin() + m),
                     std::vector<DualTestItem>(items.begin() + m, items.end()), {1, 2, 3, 4, 5, 6});
    auto ds = f.Make();
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(0, 1);
    f.tools.SetSeed(seed);
    RandomRun<R> run;
    const int leaving = 10;  // ranged [-1, 2]
    const int helper = 3;    // fixed; carries the value that sets the infeasibility
    for (int call = 0; call < 16; ++call) {
        std::vector<RowEntry> row;
        double sum = 0;
        for (int k = 0; k < m + n; ++k) {
            if (k == leaving || k == helper || u(gen) < 0.25) continue;
            const DualTestItem& it = items[k];
            RowEntry e{k, 0, TvoStaFx, 0, 0};
            const double mag = std::pow(10.0, -5 + 6 * u(gen));
            e.alpha = u(gen) < 0.5 ? -mag : mag;
            const double p = u(gen);
            if (p < 0.1) {
                e.status = TvoStaBa;
            } else if (p < 0.2) {
                e.status = TvoStaFx;
            } else if (it.key == TvoBndFr) {
                e.status = TvoStaSb;
                e.x = u(gen) - 0.5;
                e.d = (u(gen) - 0.5) * 1e-6;
            } else {
                const bool lower = it.key == TvoBndLo || (it.key == TvoBndRa && u(gen) < 0.5);
                e.status = lower ? TvoStaLo : TvoStaUp;
                e.x = lower ? it.lo : it.up;
                // Mostly right-signed, sometimes slightly wrong-signed (within the shift limit).
                const double d = u(gen) < 0.15 ? -3e-7 : std::pow(10.0, -9 + 8 * u(gen));
                e.d = lower ? d : -d;
            }
            sum += e.alpha * e.x;
            row.push_back(e);
        }
        const double target = std::pow(10.0, -3 + 5 * u(gen));
        row.push_back({helper, 1, TvoStaFx, 0, items[leaving].up + target - sum});
        f.SetRow(*ds, leaving, row);
        const bool boundswap = call & 1;
        const bool shifting = call & 2;
        RatioResult<R> res = RunRatio<R>(*ds, false, static_cast<R>(target), boundswap, shifting, onepass);
        run.entering.push_back(res.entering);
        run.pivots.push_back(res.pivot);
        run.swaps.push_back(res.swaps);
        if (!checkProperties) continue;
        EXPECT_NE(res.entering, -2) << seed << " " << call;
        if (!boundswap) {
            EXPECT_TRUE(res.swaps.empty());
        }
        std::set<int> seen;
        for (const auto& s : res.swaps) {
            EXPECT_TRUE(seen.insert(s.first).second) << "listed twice: " << s.first;
            EXPECT_NE(s.first, res.entering);
            auto it =
                std::find_if(row.begin(), row.end(), [&](const RowEntry& r) { return r.item == s.first; });
            if (it == row.end()) {
                ADD_FAILURE() << "swap of an item outside the row: " << s.first;
                continue;
            }
            EXPECT_EQ(items[s.first].key, TvoBndRa);
            EXPECT_EQ(s.second, it->status == TvoStaLo ? 1 : 0);
            EXPECT_TRUE(it->status == TvoStaLo ? it->alpha < 0 : it->status == TvoStaUp && it->alpha > 0);
        }
        if (res.entering >= 0) {
            auto it = std::find_if(row.begin(), row.end(),
                                   [&](const RowEntry& r) { return r.item == res.entering; });
            if (it == row.end()) {
                ADD_FAILURE() << "entering item outside the row: " << res.entering;
                continue;
            }
            EXPECT_GT(std::fabs(it->alpha), 1e-9);
            const bool eligible = it->status == TvoStaSb || (it->status == TvoStaLo && it->alpha < 0) ||
                                  (it->status == TvoStaUp && it->alpha > 0);
            EXPECT_TRUE(eligible) << seed << " " << call;
            EXPECT_EQ(std::fabs(static_cast<double>(res.pivot)),
                      std::fabs(static_cast<double>(static_cast<R>(it->alpha))));
        }
    }
    run.nextDraw = DualNextDraw(f.tools);
    return run;
}

TYPED_TEST(RatioSwapTest, RandomRowsGiveConsistentChoicesAndSwapLists) {
    typedef TypeParam R;
    for (std::uint32_t seed = 1; seed <= 40; ++seed) RunRandomRows<R>(seed, true, true);
}

TYPED_TEST(RatioSwapTest, SameInputsAndSeedGiveTheSameRunWithTheOnePassFlagOnOrOff) {
    typedef TypeParam R;
    for (std::uint32_t seed = 1; seed <= 10; ++seed) {
        const RandomRun<R> a = RunRandomRows<R>(seed, true, false);
        const RandomRun<R> b = RunRandomRows<R>(seed, true, false);
        const RandomRun<R> c = RunRandomRows<R>(seed, false, false);
        EXPECT_EQ(a.entering, b.entering);
        EXPECT_EQ(a.pivots, b.pivots);
        EXPECT_EQ(a.swaps, b.swaps);
        EXPECT_EQ(a.nextDraw, b.nextDraw);
        EXPECT_EQ(a.entering, c.entering);
        EXPECT_EQ(a.pivots, c.pivots);
        EXPECT_EQ(a.swaps, c.swaps);
        EXPECT_EQ(a.nextDraw, c.nextDraw);
    }
}

}  // namespace
}  // namespace tvo
