/*
 * Finds common divisors and multiples of doubles holding near-integers, and multipliers that turn
 * a fractional value into an integer within a tolerance. FindIntegralMultiplier defines the search
 * and its order; MultiplierSearch tabulates the same products once, so that many values can be
 * tried quickly, and falls back to the plain search where the quick test does not apply. Both must
 * keep trying multipliers in the same order, or their answers would differ.
 */
#include "tools/helpernum.h"

#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tvo {

namespace {

constexpr double kInt32Max = 2147483647.0;

constexpr int kSearchBlock = 8;

}  // namespace

// The order is the order of preference. 10 is absent because the powers pass reaches it as 1 * 10.
const double MultiplierCandidates[MultiplierCandidateCount] = {1,  2,  3,  4,  5,  6,  7,  8,  9, 11,
                                                               12, 13, 14, 15, 16, 17, 18, 19, 25};

double RoundHalfAway(double x) {
    return x > 0 ? std::floor(x + 0.5) : std::ceil(x - 0.5);
}

double SquaredNorm(int n, const double* v) {
    double sum = 0;
    for (int i = 0; i < n; ++i) sum += v[i] * v[i];
    return sum;
}

std::uint64_t CStringLength(const char* s) {
    return std::strlen(s);
}

double Gcd(double a, double b) {
    const double ra = RoundHalfAway(std::fabs(a));
    const double rb = RoundHalfAway(std::fabs(b));
    // Outside the 32-bit range (NaN and infinities included) no divisor is defined: 1 stops
    // every caller's search.
    if (!(ra <= kInt32Max) || !(rb <= kInt32Max)) return 1;
    std::uint32_t u = static_cast<std::uint32_t>(ra);
    std::uint32_t v = static_cast<std::uint32_t>(rb);
    // Zero is neutral: Gcd(0, 6) is 6 and Gcd(0, 0) is 0. Returning here also keeps zero from
    // __builtin_ctz, which is undefined for it.
    if (u == 0 || v == 0) return static_cast<double>(u + v);
    // Binary gcd: the common power of two aside, then the odd parts only.
    const int shift = __builtin_ctz(u | v);
    u >>= __builtin_ctz(u);
    do {
        // u and v are both odd after this, so their difference is even and shrinks again next
        // round. For 12 and 18, shift is 1, u is 3, v runs 18, 9, 6, 3, 0, and 3 << 1 gives 6.
        v >>= __builtin_ctz(v);
        if (u > v) {
            const std::uint32_t t = u;
            u = v;
            v = t;
        }
        v -= u;
    } while (v != 0);
    return static_cast<double>(u << shift);
}

double GcdOfValues(int n, const double* v, double scale) {
    if (n <= 0) return 1;
    // A scale of 0 means the values are taken unscaled.
    auto value = [&](int i) { return scale != 0 ? std::fabs(v[i] * scale) : std::fabs(v[i]); };
    double g = RoundHalfAway(value(0));
    for (int i = 1; i < n && g != 1; ++i) g = Gcd(g, value(i));
    return g;
}

double FindIntegralMultiplier(int ncand, const double* cand, bool withPowers, double value, double maxMult,
                              double tol) {
    if (value == 0) return -1;
    for (int k = 0; k < ncand; ++k) {
        if (IsIntegral(cand[k] * value, tol)) return std::fabs(cand[k]);
    }
    if (withPowers) {
        // The first hit wins, not the smallest: for 0.05 with the standard candidates, 1 reaches
        // 100 before 2 is tried at 20.
        for (int k = 0; k < ncand; ++k) {
            // Only growing, finite multipliers: anything else would never pass maxMult. The
            // candidate itself failed above (cand[k] * value is value * cand[k]).
            for (double m = cand[k] * 10; m > 0 && m <= maxMult && std::isfinite(m); m *= 10) {
                if (IsIntegral(value * m, tol)) return m;
            }
        }
    }
    return -1;
}

// The candidate array is kept by pointer for Find's fallback, so it must outlive this object.
MultiplierSearch::MultiplierSearch(int ncand, const double* cand, bool withPowers, double maxMult)
    : ncand_(ncand), cand_(cand), withPowers_(withPowers), maxMult_(maxMult) {
    auto add = [this](double mult, double result) {
        mult_.push_back(mult);
        result_.push_back(result);
        // fmax ignores a NaN operand, so the padding leaves largest_ unchanged.
        largest_ = std::fmax(largest_, std::fabs(mult));
    };
    for (int k = 0; k < ncand; ++k) add(cand[k], std::fabs(cand[k]));
    if (withPowers) {
        for (int k = 0; k < ncand; ++k)
            for (double m = cand[k] * 10; m > 0 && m <= maxMult && std::isfinite(m); m *= 10) add(m, m);
    }
    // A NaN product never passes, so the padding needs no test of its own.
    while (mult_.size() % kSearchBlock != 0) add(std::numeric_limits<double>::quiet_NaN(), -1);
}

double MultiplierSearch::Find(double value, double tol) const {
    // Only where every product takes IsIntegral's quick test; the general search elsewhere.
    if (value == 0 || !(tol < 0.25) || !(std::fabs(value) * largest_ < kShiftLimit))
        return FindIntegralMultiplier(ncand_, cand_, withPowers_, value, maxMult_, tol);
    const int n = static_cast<int>(mult_.size());
    const double* m = mult_.data();
    for (int i = 0; i < n; i += kSearchBlock) {
#if defined(__SSE2__)
        const __m128d v = _mm_set1_pd(value);
        const __m128d shift = _mm_set1_pd(kRoundShift);
        const __m128d limit = _mm_set1_pd(tol);
        const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
        __m128d any = _mm_setzero_pd();
        for (int k = i; k < i + kSearchBlock; k += 2) {
            const __m128d x = _mm_mul_pd(v, _mm_loadu_pd(m + k));
            // Adding and subtracting the constant rounds to the nearest integer without a branch;
            // compiling with reassociation of floating-point sums would cancel it.
            const __m128d nearest = _mm_sub_pd(_mm_add_pd(x, shift), shift);
            const __m128d dist = _mm_and_pd(_mm_sub_pd(x, nearest), magnitude);
            any = _mm_or_pd(any, _mm_cmple_pd(dist, limit));
        }
        // The block test only tells that some product passed; the scalar loop below then picks the
        // first one in table order.
        if (_mm_movemask_pd(any) == 0) continue;
#endif
        for (int k = i; k < i + kSearchBlock; ++k)
            if (IsIntegral(value * m[k], tol)) return result_[k];
    }
    return -1;
}

double Lcm(double a, double b) {
    const double g = Gcd(a, b);
    // The divisor is zero only when both operands round to zero.
    if (g == 0) return 0;
    // Dividing first keeps the intermediate small: 12 / 6 * 18 = 36.
    return a / g * b;
}

double FindIntegralScale(int n, const double* v, int ncand, const double* cand, bool withPowers,
                         double maxMult, double tol) {
    return FindIntegralScaleOver(n, [v](int k) { return v[k]; }, ncand, cand, withPowers, maxMult, tol);
}

}  // namespace tvo
