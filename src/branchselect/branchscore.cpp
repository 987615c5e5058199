/*
 * Turns the figures gathered for a branching candidate or a dive into one number by adding
 * weighted saturating ratios of each figure to its average. CandidateScore does this in one call,
 * before or after strong branching, while the DiveScorer constructor works out the shared terms
 * and leaves the per-index ones to the inline scoring in the header. The weights come in as an
 * array, usually the defaults after a temporary jitter. Random draws are taken in a fixed
 * sequence, so adding, dropping or reordering one changes later scores from the same generator.
 */
#include "branchselect/branchscore.h"

#include <algorithm>
#include <cmath>

#include "tools/randomgenerator.h"

namespace tvo {

namespace {

// Ratios whose denominator is this small in magnitude carry no information and are left out.
constexpr double kTinyDenominator = 1e-10;

// weight * r(num / den), or 0 when the denominator is too small.
double RatioTerm(double weight, double num, double den) {
    // The test comes before the division, so a zero average drops the term instead of producing an
    // infinity or NaN.
    if (std::fabs(den) <= kTinyDenominator) return 0.0;
    return weight * SaturatingRatio(num / den);
}

}  // namespace

const BranchWeights& DefaultBranchWeights() {
    // A function-local static is built once, on first use, even when several threads arrive
    // together.
    static const BranchWeights defaults = [] {
        BranchWeights w{};
        // The position is the weight's index. Entries 7 and 12 are read by both the candidate and
        // the dive score, so changing either moves both.
        const double values[kNumBranchWeights] = {
            0.0, 1.0,  0.5,    0.1,   2e-05,  5e-05, 0.0003, 0.0006, 0.01,  1.2,   0.05,  0.05, 0.2,
            0.2, 0.02, 0.0001, 1e-05, 0.0005, 0.05,  0.05,   1.0,    0.002, 0.005, 0.003, 0.0,  0.0,
            0.5, 0.05, 0.05,   0.0,   0.3,    0.02,  0.0001, 0.5,    0.005, 0.5,   0.0};
        std::copy(values, values + kNumBranchWeights, w.begin());
        return w;
    }();
    return defaults;
}

double EffectiveBranchWeight(double w) {
    // Finiteness is tested first, so minus infinity gives 1 and not 0.
    if (!std::isfinite(w)) return 1.0;
    return w < 0 ? 0.0 : w;
}

void JitterBranchWeights(BranchWeights& w, const int* order, int n, Tools::Generator& gen) {
    for (int i = 0; i < n; ++i) {
        // Separate statements fix which draw is u1; inside one expression the order would be
        // unspecified. Draws of 0.2 and 0.7 scale the weight by 1.005, and a zero weight stays
        // zero.
        const double u1 = gen();
        const double u2 = gen();
        w[order[i]] *= 1.0 + 0.01 * (u2 - u1);
    }
}

double CandidateScore(const CandidateScoreInput& in, const BranchWeights& w, int rule, bool afterStrong,
                      Tools::Generator& gen) {
    const CandidateSide& dn = in.down;
    const CandidateSide& up = in.up;
    const double f = in.f;
    // Distance to the nearest integer, at most 0.5, which keeps the divisor 1.1 - g of the
    // least-infeasible rule at 0.6 or more.
    const double g = std::min(f, 1.0 - f);
    const bool pseudoCostRule = rule == TvoMipBranchPseudoCost;

    // Gains of the two sides and their combination against the averages.
    const double dG = afterStrong ? dn.meanGain : f * dn.meanGain;
    // Before strong branching a mean gain is scaled by the distance the branch moves the variable:
    // with f = 0.3 and means of 2, down gives 0.6 and up 1.4. Strong-branching gains are used
    // unscaled.
    const double uG = afterStrong ? up.meanGain : (1.0 - f) * up.meanGain;
    // The floor keeps a side without gain from zeroing the product, so the other side still ranks
    // such candidates.
    const double a = std::max(1e-7, dG);
    const double b = std::max(1e-7, uG);
    const double aAvg = std::max(1e-7, 0.5 * dn.avgGain);
    const double bAvg = std::max(1e-7, 0.5 * up.avgGain);
    double G = a * b;
    double A = aAvg * bAvg;
    // The mean lets one strong side make up for a weak one: gains 0.6 and 1.4 give 1.0 here but
    // 0.84 as a product. A must change form with G, or their ratio would compare unlike
    // quantities.
    if (pseudoCostRule && !afterStrong) {
        G = (a + b) / 2;
        A = (aAvg + bAvg) / 2;
    }

    // The pseudo-cost weight.
    double W = w[9];
    if (pseudoCostRule) {
        W = 10 * w[9];
    } else if (!afterStrong) {
        // Two gains above half their averages get a fixed 1.1, independent of w[9] and its jitter.
        // Otherwise each side with a real gain raises W by half a percent, 1.2 becoming about
        // 1.212 with both.
        if (dG > 0.5 * dn.avgGain && uG > 0.5 * up.avgGain) {
            W = 1.1;
        } else {
            if (dG > 1e-6) W *= 1.005;
            if (uG > 1e-6) W *= 1.005;
        }
    }

    // The base term, with the peak and smoothed gains when every maximum is known.
    double base;
    // These bounds also protect the four divisions by the maxima below.
    if (std::fabs(dn.maxPeak) > 1e-6 && std::fabs(up.maxPeak) > 1e-6 && std::fabs(dn.maxSmooth) > 1e-6 &&
        std::fabs(up.maxSmooth) > 1e-6) {
        const double u1 = gen();
        const double u2 = gen();
        const double u3 = gen();
        const double u4 = gen();
        const double down = SaturatingRatio(dn.smooth / dn.maxSmooth) * (0.99 + 0.01 * u1) +
                            SaturatingRatio(dn.peak / dn.maxPeak) * (0.99 + 0.01 * u3);
        const double upv = SaturatingRatio(up.smooth / up.maxSmooth) * (0.99 + 0.01 * u2) +
                           SaturatingRatio(up.peak / up.maxPeak) * (0.99 + 0.01 * u4);
        base = W * (0.1275 * (in.wD * down + in.wU * upv) + 0.425 * SaturatingRatio(G / A));
    } else {
        base = 0.85 * W * SaturatingRatio(G / A);
    }

    // Both weights are cleaned before dividing, so the ratio is never negative or NaN.
    const double bw = EffectiveBranchWeight(in.branchWeight);
    const double avgWeight = EffectiveBranchWeight(in.avgWeight);
    double weightRatio;
    if (avgWeight > kTinyDenominator)
        weightRatio = bw / avgWeight;
    else
        weightRatio = bw > 0 ? HUGE_VAL : 0.0;  // r(+inf) = 1: the only weighted candidate

    double s = W * 0.07500000000000001 *
                   (in.wD * SaturatingRatio(dG / dn.avgGain) + in.wU * SaturatingRatio(uG / up.avgGain)) +
               w[10] * (in.wD * SaturatingRatio(FracChangeRatio(dn.meanChange, dn.avgChange)) +
                        in.wU * SaturatingRatio(FracChangeRatio(up.meanChange, up.avgChange))) +
               w[1] * SaturatingRatio(weightRatio) + base;

    // Ratio terms, each left out when its denominator is too small.
    const CandidateSide* sides[2] = {&dn, &up};
    const double sideWeights[2] = {in.wD, in.wU};
    for (int k = 0; k < 2; ++k) {
        const CandidateSide& sd = *sides[k];
        // The terms are summed in a set order because floating-point addition rounds differently
        // when regrouped, which could change the order of nearly equal candidates.
        s += sideWeights[k] * RatioTerm(w[2], sd.implA, in.implMeanA);
        s += sideWeights[k] * RatioTerm(w[3], sd.implB, in.implMeanB);
        for (int i = 0; i < 4; ++i) s += sideWeights[k] * RatioTerm(w[4 + i], sd.inf[i], sd.infAvg[i]);
    }
    for (int k = 0; k < 2; ++k) {
        const CandidateSide& sd = *sides[k];
        // Hitting the iteration limit and needing many iterations count against a candidate,
        // infeasible and cut-off children for it. A cut-off rate of 0.2 against an average of 0.1
        // earns w[13] * 2/3.
        s -= sideWeights[k] * RatioTerm(w[11], sd.log[0], sd.logAvg[0]);
        s += sideWeights[k] * RatioTerm(w[12], sd.log[1], sd.logAvg[1]);
        s += sideWeights[k] * RatioTerm(w[13], sd.log[2], sd.logAvg[2]);
        s -= sideWeights[k] * RatioTerm(w[14], sd.log[3], sd.logAvg[3]);
    }
    // The mean is the numerator here, so narrow domains score higher: width 1 against a mean of 3
    // gives r(3) = 0.75.
    s += RatioTerm(w[15], in.meanWidth, in.width);
    s += RatioTerm(w[17], in.fracScore, in.meanScore);
    s += RatioTerm(w[18], dn.tight, dn.avgTight);
    s += RatioTerm(w[18], up.tight, up.avgTight);

    // Fractionality: most or least infeasible first under their rules, a light touch otherwise.
    if (rule == TvoMipBranchMaxInfeasible)
        s += 10 * SaturatingRatio(g);
    else if (rule == TvoMipBranchMinInfeasible)
        s += 10 * (1 - 1 / (1.1 - g));
    else
        s += w[16] * SaturatingRatio(g);

    const double rootDist =
        0.5 * std::fabs(in.x - in.xRoot) * std::max({1.0, std::fabs(in.x), std::fabs(in.xRoot)});
    // Unlike the ratio terms this penalty is unbounded: x = 10 with root value 8 gives a distance
    // of 10 and costs 0.5 at the default weight.
    s -= w[19] * rootDist;

    // With a tolerance of 1e-6, values within 1e-4 of an integer have their score scaled almost to
    // zero.
    if (g < 100 * in.tolInt) s *= 1e-5;
    return s * (1 + 0.01 * gen());
}

DiveScorer::DiveScorer(int mode, double dist, const DiveScoreInput& shared, const BranchWeights& w)
    : dist_(dist),
      avgGain_(shared.avgGain),
      constTerm_(SaturatingRatio(1) * w[20]),
      avgChange_(AwayFromZero(shared.avgChange)),
      gainChangeWeight_{w[26], w[27]},
      widthTerm_(RatioTerm(w[32], shared.meanWidth, shared.width)),
      fracTerm_(RatioTerm(w[34], shared.fracScore, shared.meanFracScore)),
      tightTerm_(RatioTerm(w[35], shared.tight, shared.tightNorm)) {
    // These map ratio slots to weight indices, in the order of the inf and log figures.
    static const int infWeights[4] = {21, 22, 23, 7};
    static const int logWeights[4] = {28, 12, 30, 31};
    for (int i = 0; i < 4; ++i) {
        // Slots 0 to 3 hold inference and 4 to 7 the branch log; UnjitteredOf adds the first four
        // and subtracts the rest, so the halves must not be swapped.
        ratioWeight_[i] = w[infWeights[i]];
        ratioDen_[i] = shared.infAvg[i];
        ratioWeight_[4 + i] = w[logWeights[i]];
        ratioDen_[4 + i] = shared.logAvg[i];
    }
    // UnjitteredOf divides without testing, and a zero mask then wipes whatever a tiny denominator
    // produced, matching RatioTerm's cut-off.
    for (int i = 0; i < 8; ++i)
        ratioMask_[i] = std::fabs(ratioDen_[i]) <= kTinyDenominator ? 0 : ~std::uint64_t{0};
    // Mode 2 rewards a larger dist and mode 1 a smaller one: there dist 0.1 gives 0 and 0.5 gives
    // about -0.67, and dist must stay below 1.1. Other modes add a mild reward, about 0.17 at 0.5
    // with the default weight.
    if (mode == 2)
        distTerm_ = 10 * SaturatingRatio(dist);
    else if (mode == 1)
        distTerm_ = 1 - 1 / (1.1 - dist);
    else
        distTerm_ = w[33] * SaturatingRatio(dist);
}

}  // namespace tvo
