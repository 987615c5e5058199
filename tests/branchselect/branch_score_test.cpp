// The candidate score before and after strong branching, over explicit inputs: the terms the
// rules add, the draws each score makes, the guarded ratios and the host's branch weights.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "branchselect/branchscore.h"
#include "support/testsupport.h"
#include "tools/randomgenerator.h"
#include "tools/tools.h"

namespace tvo {
namespace {

constexpr std::uint32_t kScoreSeed = 4242;

// A candidate with every statistic neutral: unit averages, nothing known about implications,
// inference or branching history, no width, fractionality or tight-row figures, at its root value.
CandidateScoreInput NeutralCandidate() {
    CandidateScoreInput in;
    in.f = 0.5;
    for (CandidateSide* s : {&in.down, &in.up}) {
        s->meanGain = 1;
        s->avgGain = 1;
        s->meanChange = 1;
        s->avgChange = 1;
    }
    in.width = 0;
    in.meanWidth = 1;
    return in;
}

struct ScoreRun {
    double score;
    double firstDraw;  // the first value the seeded generator gives
};

// Scores in under a freshly seeded context; also reports how many draws the score took.
ScoreRun SeededScore(const CandidateScoreInput& in, const BranchWeights& w, int rule, bool afterStrong,
                     int* draws = nullptr) {
    Tools tools(nullptr);
    tools.SetSeed(kScoreSeed);
    const double score = CandidateScore(in, w, rule, afterStrong, tools.GetGenerator());
    Tools twin(nullptr);
    twin.SetSeed(kScoreSeed);
    const double first = twin.GetGenerator()();
    if (draws != nullptr) {
        const double next = tools.GetGenerator()();
        *draws = -1;
        twin.SetSeed(kScoreSeed);
        for (int k = 0; k < 10; ++k)
            if (twin.GetGenerator()() == next) {
                *draws = k;
                break;
            }
    }
    return {score, first};
}

TEST(BranchScoreTest, FractionalityTermsOfTheInfeasibilityRules) {
    BranchWeights noFrac = DefaultBranchWeights();
    noFrac[16] = 0;
    struct Case {
        int rule;
        double f;
        double term;
    } cases[] = {
        {TvoMipBranchMaxInfeasible, 0.5, 10.0 / 3},  {TvoMipBranchMaxInfeasible, 0.1, 10.0 / 11},
        {TvoMipBranchMinInfeasible, 0.5, -20.0 / 3}, {TvoMipBranchMinInfeasible, 0.1, 0.0},
        {TvoMipBranchMinInfeasible, 0.9, 0.0},       {0, 0.5, 0.0},
    };
    for (const Case& c : cases) {
        CandidateScoreInput in = NeutralCandidate();
        in.f = c.f;
        const ScoreRun base = SeededScore(in, noFrac, 0, false);
        const ScoreRun with = SeededScore(in, noFrac, c.rule, false);
        const double factor = 1 + 0.01 * base.firstDraw;
        EXPECT_NEAR((with.score - base.score) / factor, c.term, 1e-12) << "rule " << c.rule << " f " << c.f;
    }
    // The light term of the other rules.
    CandidateScoreInput in = NeutralCandidate();
    const ScoreRun base = SeededScore(in, noFrac, 0, false);
    const ScoreRun light = SeededScore(in, DefaultBranchWeights(), 0, false);
    EXPECT_NEAR((light.score - base.score) / (1 + 0.01 * base.firstDraw), 1e-5 / 3, 1e-15);
}

TEST(BranchScoreTest, AllButIntegralCandidatesAreScaledDown) {
    CandidateScoreInput in = NeutralCandidate();
    in.f = 5e-5;
    in.tolInt = 1e-9;
    const double plain = SeededScore(in, DefaultBranchWeights(), 0, false).score;
    in.tolInt = 1e-6;  // g = 5e-5 < 100 * tolInt
    const double scaled = SeededScore(in, DefaultBranchWeights(), 0, false).score;
    EXPECT_NEAR(scaled, plain * 1e-5, 1e-15);
}

TEST(BranchScoreTest, FractionalCountRatio) {
    struct Case {
        double h, k, ratio;
    } cases[] = {{0, 0, 1.0}, {2, -1, 1.0 / 3}, {-2, 1, 3.0},       {0, 0.5, 500.0},
                 {2, 4, 2.0}, {-2, -4, 0.5},    {-0.0001, -1, 1e-3}};
    for (const Case& c : cases) EXPECT_NEAR(FracChangeRatio(c.h, c.k), c.ratio, 1e-12) << c.h << " " << c.k;
}

// The move away from zero at its edges: both zeros, the bound itself on either side, values just
// inside it, infinities and NaN, which is neither kept nor negative.
TEST(BranchScoreTest, AwayFromZeroEdges) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double v, moved;
    } cases[] = {{0.0, 0.001},
                 {-0.0, 0.001},
                 {0.001, 0.001},
                 {-0.001, -0.001},
                 {0.000999, 0.001},
                 {-0.000999, -0.001},
                 {1e-300, 0.001},
                 {-1e-300, -0.001},
                 {2.5, 2.5},
                 {-2.5, -2.5},
                 {inf, inf},
                 {-inf, -inf},
                 {std::numeric_limits<double>::quiet_NaN(), 0.001}};
    for (const Case& c : cases) {
        const double moved = AwayFromZero(c.v);
        EXPECT_EQ(std::signbit(moved), std::signbit(c.moved)) << c.v;
        EXPECT_EQ(moved, c.moved) << c.v;  // a value kept or a bound, never arithmetic
    }
}

TEST(BranchScoreTest, FractionalPartOfNegativeValues) {
    EXPECT_NEAR(FractionalPart(2.25), 0.25, 1e-15);
    EXPECT_NEAR(FractionalPart(-0.3), 0.7, 1e-15);
    EXPECT_NEAR(FractionalPart(-2.75), 0.25, 1e-15);
    EXPECT_EQ(FractionalPart(-3.0), 0.0);
}

TEST(BranchScoreTest, DrawsOneWithoutPeakDataAndFiveWithIt) {
    CandidateScoreInput in = NeutralCandidate();
    int draws = 0;
    const ScoreRun none = SeededScore(in, DefaultBranchWeights(), 0, false, &draws);
    EXPECT_EQ(draws, 1);
    // Without peak data the base term is 0.85 W r(G / A): here G / A = 1; both gains are positive
    // but not above half their averages, so W = 1.2 * 1.005^2.
    const double W = 1.2 * 1.005 * 1.005;
    const double expected =
        W * 0.07500000000000001 * (1.0 / 3 + 0.5 / 3) + 0.05 * 0.75 + 0.5 + 0.85 * W * 0.5 + 1e-5 / 3;
    EXPECT_NEAR(none.score, expected * (1 + 0.01 * none.firstDraw), 1e-12);

    in.down.maxPeak = in.up.maxPeak = in.down.maxSmooth = in.up.maxSmooth = 2;
    EXPECT_EQ((SeededScore(in, DefaultBranchWeights(), 0, false, &draws), draws), 5);
    EXPECT_EQ((SeededScore(in, DefaultBranchWeights(), 0, true, &draws), draws), 5);
    in.up.maxSmooth = 1e-6;  // one maximum unknown: no peak terms
    EXPECT_EQ((SeededScore(in, DefaultBranchWeights(), 0, false, &draws), draws), 1);
}

TEST(BranchScoreTest, PseudoCostRuleAveragesBeforeAndMultipliesAfterStrongBranching) {
    CandidateScoreInput in = NeutralCandidate();
    in.down.meanGain = 2;  // f = 0.5: gains 1 and 2 before strong branching
    in.up.meanGain = 4;
    const ScoreRun before = SeededScore(in, DefaultBranchWeights(), TvoMipBranchPseudoCost, false);
    // W = 12; G = 1.5, A = 0.5 -> r = 0.75.
    const double tail = 0.05 * 0.75 + 0.5 + 1e-5 / 3;
    EXPECT_NEAR(before.score,
                (12 * 0.07500000000000001 * (0.5 + 0.5 * 2.0 / 3) + tail + 0.85 * 12 * 0.75) *
                    (1 + 0.01 * before.firstDraw),
                1e-12);
    in.down.meanGain = 1;  // the strong-branching gains themselves
    in.up.meanGain = 2;
    const ScoreRun after = SeededScore(in, DefaultBranchWeights(), TvoMipBranchPseudoCost, true);
    // G = 2, A = 0.25 -> r = 8 / 9.
    EXPECT_NEAR(after.score,
                (12 * 0.07500000000000001 * (0.5 + 0.5 * 2.0 / 3) + tail + 0.85 * 12 * 8.0 / 9) *
                    (1 + 0.01 * after.firstDraw),
                1e-12);
}

TEST(BranchScoreTest, PseudoCostWeightAdjustmentsOnlyBeforeStrongBranching) {
    CandidateScoreInput in = NeutralCandidate();
    in.down.meanGain = in.up.meanGain = 0.5;  // gains 0.25, at most half the averages
    const ScoreRun before = SeededScore(in, DefaultBranchWeights(), 0, false);
    const ScoreRun after = SeededScore(in, DefaultBranchWeights(), 0, true);
    const double rBefore = SaturatingRatio((0.25 * 0.25) / 0.25);  // W = 1.2 * 1.005^2
    const double rAfter = SaturatingRatio((0.5 * 0.5) / 0.25);     // W = 1.2
    const double wBefore = 1.2 * 1.005 * 1.005;
    const double tail = 0.05 * 0.75 + 0.5 + 1e-5 / 3;
    EXPECT_NEAR(
        before.score,
        (wBefore * 0.07500000000000001 * 1.5 * SaturatingRatio(0.25) + tail + 0.85 * wBefore * rBefore) *
            (1 + 0.01 * before.firstDraw),
        1e-12);
    EXPECT_NEAR(after.score,
                (1.2 * 0.07500000000000001 * 1.5 * SaturatingRatio(0.5) + tail + 0.85 * 1.2 * rAfter) *
                    (1 + 0.01 * after.firstDraw),
                1e-12);
}

TEST(BranchScoreTest, RatioTermsWithTinyDenominatorsAreLeftOut) {
    const BranchWeights& w = DefaultBranchWeights();
    CandidateScoreInput in = NeutralCandidate();
    const double base = SeededScore(in, w, 0, false).score;
    // No implications anywhere: the means are tiny and the terms vanish whatever the entries.
    CandidateScoreInput tiny = in;
    tiny.down.implA = 5;
    tiny.up.implB = 3;
    tiny.down.inf[2] = 4;
    tiny.down.infAvg[2] = 1e-10;
    tiny.up.log[1] = 2;
    tiny.up.logAvg[1] = -1e-11;
    tiny.down.tight = 1;
    tiny.down.avgTight = 0;
    tiny.fracScore = 1;
    tiny.meanScore = 0;
    EXPECT_EQ(SeededScore(tiny, w, 0, false).score, base);
    // With real denominators they count: down implication count r(1) * 0.5 and up cut-off r(1) * 0.2 * 0.5.
    CandidateScoreInput real = in;
    real.implMeanA = 1;
    real.down.implA = 1;
    real.up.log[2] = 0.1;
    const ScoreRun r = SeededScore(real, w, 0, false);
    EXPECT_NEAR((r.score - base) / (1 + 0.01 * r.firstDraw), 0.5 * 0.5 + 0.5 * 0.2 * 0.5, 1e-12);
}

TEST(BranchScoreTest, RootDistanceIsSubtracted) {
    CandidateScoreInput in = NeutralCandidate();
    const ScoreRun base = SeededScore(in, DefaultBranchWeights(), 0, false);
    in.x = 4;
    in.xRoot = 2;  // 0.5 * 2 * 4 = 4
    const ScoreRun moved = SeededScore(in, DefaultBranchWeights(), 0, false);
    EXPECT_NEAR((moved.score - base.score) / (1 + 0.01 * base.firstDraw), -0.05 * 4, 1e-12);
}

TEST(BranchScoreTest, HostWeightsThatAreNotFiniteOrNegative) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto scoreWith = [](double bw, double avg) {
        CandidateScoreInput in = NeutralCandidate();
        in.branchWeight = bw;
        in.avgWeight = avg;
        return SeededScore(in, DefaultBranchWeights(), 0, false).score;
    };
    EXPECT_EQ(scoreWith(nan, 1), scoreWith(1, 1));
    EXPECT_EQ(scoreWith(inf, 1), scoreWith(1, 1));
    EXPECT_EQ(scoreWith(-inf, 1), scoreWith(1, 1));  // infinite either way counts as 1
    EXPECT_EQ(scoreWith(-1, 1), scoreWith(0, 1));
    EXPECT_LT(scoreWith(0, 1), scoreWith(1, 1));
    const double values[] = {nan, inf, -inf, -1, -1e-300, 0, DBL_MIN, 1, 1e308};
    for (double bw : values)
        for (double avg : values) EXPECT_FALSE(std::isnan(scoreWith(bw, avg))) << bw << " / " << avg;
}

TEST(BranchScoreTest, SameSeedSameScore) {
    CandidateScoreInput in = NeutralCandidate();
    in.down.maxPeak = in.up.maxPeak = in.down.maxSmooth = in.up.maxSmooth = 3;
    in.down.peak = 1;
    in.up.smooth = 2;
    for (int rule = 0; rule <= 5; ++rule)
        EXPECT_EQ(SeededScore(in, DefaultBranchWeights(), rule, false).score,
                  SeededScore(in, DefaultBranchWeights(), rule, false).score);
}

}  // namespace
}  // namespace tvo
