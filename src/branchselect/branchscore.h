// The arithmetic of the branching scores, over explicit input records: the candidate score before
// and after strong branching, the dive score, the score weights and their jitter. The Branch frame
// gathers the inputs from its worker; everything here reads only its arguments and draws only from
// the generator it is given, so the same inputs and seed give the same score.
#ifndef TVO_BRANCHSELECT_BRANCHSCORE_H
#define TVO_BRANCHSELECT_BRANCHSCORE_H

#include <emmintrin.h>

#include <array>
#include <cmath>
#include <cstdint>

#include "tools/helpernum.h"
#include "tools/randomgenerator.h"
#include "tools/tools.h"

namespace tvo {

// Entry k of the score weights; entries 0, 24, 25, 29 and 36 hold no weight.
constexpr int kNumBranchWeights = 37;
typedef std::array<double, kNumBranchWeights> BranchWeights;

// The defaults every Branch starts with and returns to after each jitter.
const BranchWeights& DefaultBranchWeights();

// The saturating ratio r(t) = 1 - 1 / (t + 1): 0 at 0, 0.5 at 1, towards 1 as t grows.
inline double SaturatingRatio(double t) {
    return 1.0 - 1.0 / (t + 1.0);
}

// The fractional part of an LP value as every branching figure takes it: x - floor(x), in [0, 1)
// also for negative values (-0.3 has 0.7).
inline double FractionalPart(double x) {
    return x - std::floor(x);
}

// Moves a value smaller than 0.001 in magnitude to 0.001 with its sign (0 counts as positive).
// Without a branch: the node-LP weighting meets mean changes on both sides of the bound in no
// pattern. A NaN keeps nothing and is not negative, so it gives 0.001.
inline double AwayFromZero(double v) {
    return ChooseBits(std::fabs(v) >= 0.001, v, ChooseBits(v < 0, -0.001, 0.001));
}

// The numerator and denominator of FracChangeRatioAway, for a caller that divides them itself.
inline void FracChangeRatioParts(double h, double k, double& num, double& den) {
    h = AwayFromZero(h);
    if (h > 0 && k > 0) {
        num = k;
        den = h;
    } else if (h > 0) {
        num = -k;
        den = h - k;
    } else if (k > 0) {
        num = k - h;
        den = k;
    } else {
        num = h;
        den = k;
    }
}

// FracChangeRatio with k already moved away from zero.
inline double FracChangeRatioAway(double h, double k) {
    double num;
    double den;
    FracChangeRatioParts(h, k, num, den);
    return num / den;
}

// How the mean fractional-count change h of an index compares with the side's average k (each
// first moved to +-0.001 when smaller in magnitude); larger is better.
inline double FracChangeRatio(double h, double k) {
    return FracChangeRatioAway(h, AwayFromZero(k));
}

// The host's branch weight as the score reads it: not finite counts as 1 and negative as 0, so
// no host value can turn the weight term into the top score or into a NaN.
double EffectiveBranchWeight(double w);

// Weights 4 to 19 in the order every jitter of a decision or full dive score draws for them (16
// before 15).
constexpr int kBranchJitterCount = 16;
constexpr int kBranchJitterOrder[kBranchJitterCount] = {4,  5,  6,  7,  8,  9,  10, 11,
                                                        12, 13, 14, 16, 15, 17, 18, 19};

// Puts the weights back on every way out of a jittered call.
class WeightsRestorer {
public:
    explicit WeightsRestorer(BranchWeights& w) : w_(w), saved_(w) {}
    ~WeightsRestorer() { w_ = saved_; }
    WeightsRestorer(const WeightsRestorer&) = delete;
    WeightsRestorer& operator=(const WeightsRestorer&) = delete;

private:
    BranchWeights& w_;
    BranchWeights saved_;
};

// Multiplies each listed weight by 1 + 0.01 (u2 - u1), two draws per weight in list order.
void JitterBranchWeights(BranchWeights& w, const int* order, int n, Tools::Generator& gen);

// The figures of one side (down or up) of a candidate.
struct CandidateSide {
    double meanGain = 0;    // pseudo-cost mean gain; the strong-branching gain after strong branching
    double meanChange = 0;  // mean fractional-count change; the strong-branching change after it
    double avgGain = 0.08;  // side average gain (at least 0.08)
    double avgChange = 0;   // side average fractional-count change
    double peak = 0;        // peak and smoothed gain of the full pseudo-costs, and their maxima
    double smooth = 0;
    double maxPeak = 0;
    double maxSmooth = 0;
    double inf[4] = {0, 0, 0, 0};  // reductions, new bounds, fixings, integer fixings
    double infAvg[4] = {0.1, 0.1, 0.1, 0.1};
    double log[4] = {0, 0, 0, 0};  // iteration-limit rate, infeasible rate, cut-off rate, iterations
    double logAvg[4] = {0.1, 0.1, 0.1, 0.1};
    double implA = 0;  // implication count and cost scores of the candidate
    double implB = 0;
    double tight = 0;  // tight-row score and its average
    double avgTight = 0;
};

// Everything one candidate score reads.
struct CandidateScoreInput {
    double f = 0.5;  // fractional part of the LP value
    double x = 0;    // node and root LP values
    double xRoot = 0;
    CandidateSide down;
    CandidateSide up;
    double implMeanA = 1e-12;
    double implMeanB = 1e-12;
    double branchWeight = 1;  // the host's weight of the candidate and the mean over the candidates
    double avgWeight = 1;
    double width = 1;  // domain width and the candidates' mean width
    double meanWidth = 1;
    double fracScore = 0;  // fractionality score and the candidates' mean
    double meanScore = 0;
    double tolInt = 1e-6;
    double wD = 1.0;  // side weights
    double wU = 0.5;
};

// The candidate score under branching rule `rule`; afterStrong selects the form after strong
// branching (gains taken as given, sides multiplied, no adjustment of the pseudo-cost weight).
// Draws five values when the four peak and smoothed maxima exceed 1e-6, else one.
double CandidateScore(const CandidateScoreInput& in, const BranchWeights& w, int rule, bool afterStrong,
                      Tools::Generator& gen);

// Everything one dive score reads, for one index and one direction.
struct DiveScoreInput {
    double gain = 0;  // pseudo-cost mean gain, side average (at least 0.08), mean change, average
    double avgGain = 0.08;
    double change = 0;
    double avgChange = 0;
    double inf[4] = {0, 0, 0, 0};
    double infAvg[4] = {0.1, 0.1, 0.1, 0.1};
    double log[4] = {0, 0, 0, 0};
    double logAvg[4] = {0.1, 0.1, 0.1, 0.1};
    double width = 1;  // the candidate's width and the list's mean width
    double meanWidth = 1;
    double fracScore = 1;  // the candidate's fractionality score and the list's mean
    double meanFracScore = 1;
    double tight = 1;  // tight-row score and its divisor
    double tightNorm = 1;
};

// The dive scores of many indices that share their averages, weights, mode and distance (the
// node-LP weighting scores every column): the terms that do not depend on the index are worked
// out once, the others in the order and rounding of a single score.
class DiveScorer {
public:
    // shared holds the averages, widths, fractionality and tight-row figures; its per-index
    // figures are not read.
    DiveScorer(int mode, double dist, const DiveScoreInput& shared, const BranchWeights& w);

    // The score of the index whose gain, change, inf and log figures `in` holds. Draws one value.
    double Score(const DiveScoreInput& in, Tools::Generator& gen) const {
        return Jitter(Unjittered(in), gen);
    }

    // The score before its jitter: a function of the index's figures alone, so indices with the
    // same figures share it.
    double Unjittered(const DiveScoreInput& in) const {
        return UnjitteredOf(in.gain, in.change, in.inf, in.log);
    }
    // The same from the index's figures where they lie: the mean gain and change, and its four
    // inference and four branch-log figures.
    double UnjitteredOf(double gain, double change, const double* inf, const double* log) const;
    // The jitter every score gets last. Draws one value.
    static double Jitter(double unjittered, Tools::Generator& gen) { return JitterBy(unjittered, gen()); }
    // The jitter of the draw u.
    static double JitterBy(double unjittered, double u) { return unjittered * (1 + 0.01 * u); }
    // The same of two scores and draws, each lane as the scalar.
    static __m128d JitterBy(__m128d unjittered, __m128d u) {
        return _mm_mul_pd(unjittered, _mm_add_pd(_mm_set1_pd(1.0), _mm_mul_pd(_mm_set1_pd(0.01), u)));
    }

private:
    double dist_;
    double avgGain_;
    double constTerm_;  // r(1) w[20]
    double avgChange_;  // moved away from zero
    // The gain and change terms' weights, and the inference and branch-log ratio terms w * r(num
    // / den) over their shared denominators, as pairs for two-lane arithmetic: each lane makes the
    // very operations of the scalar term. A term whose denominator is too small has a zero mask
    // and adds 0.
    alignas(16) double gainChangeWeight_[2];
    alignas(16) double ratioWeight_[8];  // inference 0..3, branch log 0..3
    alignas(16) double ratioDen_[8];
    alignas(16) std::uint64_t ratioMask_[8];
    double widthTerm_;  // the width, fractionality and tight-row terms
    double fracTerm_;
    double tightTerm_;
    double distTerm_;  // the mode's distance term
};

// Inline, always: the node-LP weighting scores both sides of every column before each solve, and
// as a call its index's figures went through memory and its caller's registers to the stack. The
// divisions dominate: two lanes at a time halve them, with each lane rounded as a scalar would be.
[[gnu::always_inline]] inline double DiveScorer::UnjitteredOf(double gain, double change, const double* inf,
                                                              const double* log) const {
    const __m128d one = _mm_set1_pd(1.0);
    // r(t) = 1 - 1 / (t + 1) of two ratios num / den at once, times their weights.
    auto weightedRatios = [one](__m128d num, __m128d den, __m128d weight) {
        const __m128d t = _mm_div_pd(num, den);
        return _mm_mul_pd(_mm_sub_pd(one, _mm_div_pd(one, _mm_add_pd(t, one))), weight);
    };
    double changeNum;
    double changeDen;
    FracChangeRatioParts(change, avgChange_, changeNum, changeDen);
    alignas(16) double gainChange[2];
    _mm_store_pd(gainChange, weightedRatios(_mm_set_pd(changeNum, dist_ * gain),
                                            _mm_set_pd(changeDen, avgGain_), _mm_load_pd(gainChangeWeight_)));
    alignas(16) double terms[8];
    auto ratioPair = [&](const double* num, int i) {
        const __m128d term =
            weightedRatios(_mm_loadu_pd(num), _mm_load_pd(ratioDen_ + i), _mm_load_pd(ratioWeight_ + i));
        const __m128d mask =
            _mm_castsi128_pd(_mm_load_si128(reinterpret_cast<const __m128i*>(ratioMask_ + i)));
        _mm_store_pd(terms + i, _mm_and_pd(term, mask));
    };
    ratioPair(inf, 0);
    ratioPair(inf + 2, 2);
    ratioPair(log, 4);
    ratioPair(log + 2, 6);
    // The terms in the order of the score's definition: each rounding as it always was.
    double s = 0;
    s -= gainChange[0];
    s += constTerm_;
    s += gainChange[1];
    for (int i = 0; i < 4; ++i) s += terms[i];
    for (int i = 4; i < 8; ++i) s -= terms[i];
    s += widthTerm_;
    s += fracTerm_;
    s -= tightTerm_;
    s += distTerm_;
    return s;
}

// The combined dive score; mode selects the distance term. Draws one value.
inline double CalcDiveScore(int mode, double dist, const DiveScoreInput& in, const BranchWeights& w,
                            Tools::Generator& gen) {
    return DiveScorer(mode, dist, in, w).Score(in, gen);
}

}  // namespace tvo

#endif  // TVO_BRANCHSELECT_BRANCHSCORE_H
