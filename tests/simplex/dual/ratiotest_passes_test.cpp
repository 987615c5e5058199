// The second pass of the ratio test: draws per record, boost factors, strict comparisons, the
// replacement of the large-pivot choice, and the ranged pass without flipping.
#include "dualsimplextestsupport.h"
#include "simplex/dual/ratiotestscore.ipp"

namespace tvo {
namespace {

// The fixture holds no state. It only carries the precision R, and each test that runs a pass
// builds its own program, simplex and seeded generator.
template <class R>
class RatioPassesTest : public ::testing::Test {};

typedef ::testing::Types<double, long double> Precisions;
TYPED_TEST_SUITE(RatioPassesTest, Precisions);

// The brace list fills IdxTriplet by position, so the arguments must stay in the order of its
// members. idx is 1-based: 7 means item 6.
template <class R>
IdxTriplet<R> Triplet(int idx, double theta, double alpha) {
    return IdxTriplet<R>{idx, static_cast<R>(theta), static_cast<R>(alpha)};
}

// Also filled by position. In the records built below, harris lies slightly above theta, while dec
// stays at 1.
template <class R>
IdxFivelet<R> Fivelet(int idx, double theta, double dec, double alpha, double harris) {
    return IdxFivelet<R>{idx, static_cast<R>(theta), static_cast<R>(dec), static_cast<R>(alpha),
                         static_cast<R>(harris)};
}

// The cases sit on both sides of each limit to show that a limit belongs to the lower range. With
// u = 0.25, a pivot of 10 scores 10 * (1 + 0.7 * 0.25) = 11.75, while 10.000001 takes factor 50
// and scores about 135.
TYPED_TEST(RatioPassesTest, BoostFactorsByPivotSize) {
    typedef TypeParam R;
    struct Case {
        double a;
        double k;
    };
    const Case cases[] = {{0.5, 0.7},       {10, 0.7},  {10.000001, 50},    {1000, 50},
                          {1000.0001, 100}, {1e6, 100}, {1.0000001e6, 1000}};
    for (const Case& c : cases)
        for (double u : {0.0, 0.25, 0.999}) {
            const RatioScores<R> s = ScoreCandidate<R>(static_cast<R>(c.a), 3, u);
            const double magnitude = c.a * (1 + c.k * u);
            // The tolerance scales with the magnitude because the expected values run from 0.5 to
            // about 1e9.
            EXPECT_NEAR(static_cast<double>(s.magnitude), magnitude, 1e-12 * magnitude) << c.a << " " << u;
            EXPECT_NEAR(static_cast<double>(s.sparsity), -(1 + 1.5 * u) * 3, 1e-12);
            EXPECT_NEAR(static_cast<double>(s.balance), magnitude / ((u + 0.1) * 3 + 1), 1e-12 * magnitude);
        }
}

TYPED_TEST(RatioPassesTest, AcceptablePivotsAreNeverNegative) {
    typedef TypeParam R;
    struct Case {
        double p;
        double p1;
        bool ok;
    };
    const Case cases[] = {{0.02, 0.1, true}, {0.02, 0.3, false}, {0.2, 0.3, true},    {2, 150, true},
                          {2, 250, false},   {1001, 2e4, true},  {2e5, 3e7, true},    {0.01, 0.01, false},
                          {-5, -5, false},   {-5, -100, false},  {-1e6, -1e9, false}, {5, -5, true}};
    for (const Case& c : cases)
        EXPECT_EQ(RatioPivotAcceptable<R>(static_cast<R>(c.p), static_cast<R>(c.p1)), c.ok)
            << c.p << " " << c.p1;
}

TYPED_TEST(RatioPassesTest, EqualScoresKeepTheEarlierWinner) {
    typedef TypeParam R;
    RatioWinner<R> w;
    w.Offer(3, 1, 5, 0.1);
    // A tie at 5 must not displace item 3, although the other values differ; otherwise the choice
    // among equal scores would change.
    w.Offer(4, 2, 5, 0.2);
    EXPECT_EQ(w.item, 3);
    w.Offer(5, 2, static_cast<R>(5.0000001), 0.2);
    EXPECT_EQ(w.item, 5);
    RatioWinner<R> first;
    first.Offer(7, 1, -3, 0.1);  // an empty winner takes any score, negative included
    EXPECT_EQ(first.item, 7);
}

TYPED_TEST(RatioPassesTest, EmptyListsAndRecordsBeyondTheBoundChangeNothingButTheDraws) {
    typedef TypeParam R;
    typedef DualSimplexTestPeer<R> P;
    auto f = DualFixture<R>::Mixed();
    auto ds = f->Make();
    const IdxTriplet<R> triplets[] = {Triplet<R>(2, 0.5, 1), Triplet<R>(6, 0.7, 2), Triplet<R>(8, 0.9, -3)};
    const IdxFivelet<R> fivelets[] = {Fivelet<R>(1, 0.5, 1, 1, 0.6), Fivelet<R>(-5, 0.7, 1, 2, 0.8)};
    for (int count : {0, 2, 3}) {
        // The helper seeds again after drawing, so the pass starts from ref[0]. Four draws are
        // needed because ref[count] is read with count up to 3.
        const std::vector<double> ref = DualDrawsAfterSeed(f->tools, 3, 4);
        // Distinctive starting values make any write by the pass visible.
        int best = 4;
        R pivot = 9, score = 11, theta = 0.125;
        P::Nonranged(*ds, best, pivot, score, static_cast<R>(0.25), theta, count, triplets);
        EXPECT_EQ(best, 4);
        EXPECT_EQ(pivot, 9);
        EXPECT_EQ(score, 11);
        EXPECT_EQ(theta, static_cast<R>(0.125));
        // This also shows that the later rules draw nothing when no record lies within the bound.
        EXPECT_EQ(DualNextDraw(f->tools), ref[count]);  // one draw per record

        // Seeding again is needed because the first pass has advanced the generator.
        const std::vector<double> ref2 = DualDrawsAfterSeed(f->tools, 3, 4);
        best = -1;
        // The count is capped at 2, the length of fivelets.
        P::RangedNoSwap(*ds, best, pivot, score, static_cast<R>(0.25), std::min(count, 2), fivelets);
        EXPECT_EQ(best, -1);
        EXPECT_EQ(DualNextDraw(f->tools), ref2[std::min(count, 2)]);
    }
}

TYPED_TEST(RatioPassesTest, SingleRecordIsReplacedByItselfUnderTheOtherRules) {
    typedef TypeParam R;
    typedef DualSimplexTestPeer<R> P;
    auto f = DualFixture<R>::Mixed();
    auto ds = f->Make();
    // Variable 6 (item 6, 1-based 7) has a column of 3 entries.
    for (double alpha : {5.0, -5.0, 0.005})
        for (std::uint32_t seed = 1; seed <= 40; ++seed) {
            const std::vector<double> u = DualDrawsAfterSeed(f->tools, seed, 4);
            const IdxTriplet<R> rec = Triplet<R>(7, 0.1, alpha);
            int best = -1;
            R pivot = 0, score = 0, theta = 0;
            P::Nonranged(*ds, best, pivot, score, static_cast<R>(1), theta, 1, &rec);
            EXPECT_EQ(best, 7);
            EXPECT_EQ(pivot, static_cast<R>(alpha));
            EXPECT_EQ(theta, static_cast<R>(0.1));
            const double a = std::fabs(alpha);
            const double magnitude = a * (1 + 0.7 * u[0]);
            double expected = magnitude;
            // u[1] decides whether a replacement is tried and u[2] which rule makes it. The record
            // replaces itself, so only the score reveals the rule. For alpha 5 and u[0] = 0.5, the
            // score is 6.75 without replacement, -5.25 by the short-column rule and 6.75 / 2.8,
            // about 2.41, by the balanced one.
            if (u[1] >= 0.01 && alpha > 0.01) {
                expected = u[2] > 0.01 ? -(1 + 1.5 * u[0]) * 3 : magnitude / ((u[0] + 0.1) * 3 + 1);
            }
            EXPECT_NEAR(static_cast<double>(score), expected, 1e-12 * std::fabs(expected))
                << alpha << " " << seed;
            EXPECT_EQ(DualNextDraw(f->tools), u[3]);  // one draw for the record, two for the rules
        }
}

TYPED_TEST(RatioPassesTest, LargePivotWinsUnlessAShortColumnIsAcceptable) {
    typedef TypeParam R;
    typedef DualSimplexTestPeer<R> P;
    auto f = DualFixture<R>::Mixed();
    auto ds = f->Make();
    // A logical with pivot 1 (length 1) and variable 7 (item 7, length 4) with pivot 1000: the
    // large pivot wins the first rule, the logical the short-column rule, and the logical's pivot
    // is too small to replace it, so the outcome depends only on the third rule.
    const IdxTriplet<R> list[] = {Triplet<R>(2, 0.1, 1), Triplet<R>(8, 0.2, 1000)};
    // For draws from 0 to 1 the balanced score of the logical stays below 2, while variable 7
    // reaches at least 1000 / 1.4, about 714, so no seed changes the winner.
    for (std::uint32_t seed = 1; seed <= 30; ++seed) {
        f->tools.SetSeed(seed);
        int best = -1;
        R pivot = 0, score = 0, theta = 0;
        P::Nonranged(*ds, best, pivot, score, static_cast<R>(1), theta, 2, list);
        EXPECT_EQ(best, 8) << seed;
        EXPECT_EQ(pivot, 1000);
        EXPECT_EQ(theta, static_cast<R>(0.2));
    }
    // A running choice from an earlier list competes with its score; its pivot is too large for
    // either record to replace it.
    for (std::uint32_t seed = 1; seed <= 30; ++seed) {
        f->tools.SetSeed(seed);
        int best = 3;
        // The boosted pivots reach at most 1000 * (1 + 50) = 51000, far below the running score of
        // 1e9.
        R pivot = static_cast<R>(1e6), score = static_cast<R>(1e9), theta = static_cast<R>(0.05);
        P::Nonranged(*ds, best, pivot, score, static_cast<R>(1), theta, 2, list);
        EXPECT_EQ(best, 3);
        EXPECT_EQ(pivot, static_cast<R>(1e6));
        EXPECT_EQ(theta, static_cast<R>(0.05));
    }
}

TYPED_TEST(RatioPassesTest, RangedPassPrefersTheLargerBoostedPivotWithinTheBound) {
    typedef TypeParam R;
    typedef DualSimplexTestPeer<R> P;
    auto f = DualFixture<R>::Mixed();
    auto ds = f->Make();
    const IdxFivelet<R> list[] = {Fivelet<R>(-2, 0.1, 1, 1, 0.2), Fivelet<R>(3, 0.3, 1, 50, 0.4),
                                  Fivelet<R>(4, 0.2, 1, 10, 0.25)};
    for (std::uint32_t seed = 1; seed <= 30; ++seed) {
        const std::vector<double> u = DualDrawsAfterSeed(f->tools, seed, 3);
        int best = -1;
        R pivot = 0, score = 0;
        P::RangedNoSwap(*ds, best, pivot, score, static_cast<R>(0.25), 3, list);
        // The pivot of 50 is beyond the bound; 10 x (1 + u) always beats 1 x (1 + u).
        EXPECT_EQ(best, 4);
        EXPECT_EQ(pivot, 10);
        // The winner is the third record, so its draw is u[2]: the second one uses up a draw even
        // though it is beyond the bound.
        EXPECT_NEAR(static_cast<double>(score), 10 * (1 + u[2]), 1e-12);
    }
}

}  // namespace
}  // namespace tvo
