// Integrality tests, a branch-free choice between two values, saturating integer casts, greatest common
// divisors and least common multiples of rounded values, the search for a multiplier or scale that makes
// numbers integral, a sum of squares and the length of a narrow string. Stateless and re-entrant; no
// allocation, no exception (a MultiplierSearch allocates its table once, when built).
#ifndef TVO_TOOLS_HELPERNUM_H
#define TVO_TOOLS_HELPERNUM_H

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

namespace tvo {

// The candidate multipliers every caller of the multiplier and scale searches passes: 1 to 9,
// 11 to 19 and 25 (powers of ten come from the search itself).
constexpr int MultiplierCandidateCount = 19;
extern const double MultiplierCandidates[MultiplierCandidateCount];

// a if c, else b, bit for bit. For double by masks on the bits: the compiler turns a choice
// between two doubles into a jump, which mispredicts where c varies from item to item.
template <class T>
[[gnu::always_inline]] inline T ChooseBits(bool c, T a, T b) {
    if constexpr (std::is_same_v<T, double>) {
        std::uint64_t ba;
        std::uint64_t bb;
        std::memcpy(&ba, &a, sizeof ba);
        std::memcpy(&bb, &b, sizeof bb);
        const std::uint64_t mask = std::uint64_t{0} - static_cast<std::uint64_t>(c);
        const std::uint64_t bits = (ba & mask) | (bb & ~mask);
        double r;
        std::memcpy(&r, &bits, sizeof r);
        return r;
    } else {
        return c ? a : b;
    }
}

// Nearest integer, halves away from zero.
double RoundHalfAway(double x);

// Sum of v[i]^2 for i < n; 0 for n <= 0.
double SquaredNorm(int n, const double* v);

// Bytes before the first zero byte.
std::uint64_t CStringLength(const char* s);

// Below kShiftLimit (2^51) in magnitude, adding and taking away kRoundShift (1.5 * 2^52) rounds x
// to its nearest integer in a few instructions. Within a tolerance below 0.25 that integer is
// RoundHalfAway(x), and farther away neither distance passes, so IsIntegral's answer is the same.
constexpr double kShiftLimit = 2251799813685248.0;
constexpr double kRoundShift = 6755399441055744.0;

// |x - round(x)| <= tol; a NaN is never integral.
inline bool IsIntegral(double x, double tol) {
    if (std::fabs(x) < kShiftLimit && tol < 0.25) {
        const double nearest = (x + kRoundShift) - kRoundShift;
        return std::fabs(x - nearest) <= tol;
    }
    return std::fabs(x - RoundHalfAway(x)) <= tol;
}

// x truncated toward zero and converted to the integer type T (int unless named): a value beyond
// the type's range gives the type's nearest limit, NaN gives 0. Never fails.
template <class T = int>
T SaturatingIntCast(double x) {
    static_assert(std::numeric_limits<T>::is_integer && std::numeric_limits<T>::is_signed,
                  "signed integer types");
    if (std::isnan(x)) return 0;
    const double bound = std::ldexp(1.0, std::numeric_limits<T>::digits);  // 2^31 for int, 2^63 for 64 bits
    if (x >= bound) return std::numeric_limits<T>::max();
    // Everything down to -bound - 1 (exclusive) truncates to -bound, the type's minimum.
    if (x <= -bound) return std::numeric_limits<T>::min();
    // In range the conversion itself truncates toward zero.
    return static_cast<T>(x);
}

// Greatest common divisor of |a| and |b| rounded to integers; Gcd(0, v) = v, Gcd(0, 0) = 0.
// Magnitudes of 2^31 or more, infinities and NaN give 1.
double Gcd(double a, double b);

// Gcd over |v[i] * scale| (|v[i]| for scale 0), stopping once it reaches 1; 1 for n <= 0.
double GcdOfValues(int n, const double* v, double scale);

// The first candidate c (then, with withPowers, c times a power of ten up to maxMult) that makes
// value * c integral within tol; -1 when none does or value is 0.
double FindIntegralMultiplier(int ncand, const double* cand, bool withPowers, double value, double maxMult,
                              double tol);

// FindIntegralMultiplier's search with its multipliers laid out once, in the order it tries them,
// for a caller that searches many values with one set of candidates: the same answers, with the
// tests run two at a time where the products are small enough for the quick integrality test.
// cand must outlive the search.
class MultiplierSearch {
public:
    MultiplierSearch(int ncand, const double* cand, bool withPowers, double maxMult);
    // FindIntegralMultiplier(ncand, cand, withPowers, value, maxMult, tol).
    double Find(double value, double tol) const;

private:
    int ncand_;
    const double* cand_;
    bool withPowers_;
    double maxMult_;
    double largest_ = 0;          // the largest |multiplier| tried
    std::vector<double> mult_;    // what the value is multiplied by, NaN-padded to whole blocks
    std::vector<double> result_;  // what a pass at that place returns
};

// a / Gcd(a, b) * b with a and b as given; 0 when both round to zero.
double Lcm(double a, double b);

// One positive multiplier that makes every non-zero v[i] integral within tol: 1 when they already
// are, |1 / first| when that suffices, else the Lcm of per-value multipliers; -1 when a value has
// none. 1 for n <= 0 or all zeros.
double FindIntegralScale(int n, const double* v, int ncand, const double* cand, bool withPowers,
                         double maxMult, double tol);

// The search of FindIntegralScale over n values given by value(k), k = 0 .. n-1.
template <class ValueAt>
double FindIntegralScaleOver(int n, ValueAt value, int ncand, const double* cand, bool withPowers,
                             double maxMult, double tol) {
    int first = 0;
    while (first < n && value(first) == 0) ++first;
    if (first >= n) return 1;
    const double f = value(first);
    bool allIntegral = IsIntegral(f, tol);
    double s = 1.0 / f;
    if (s < 0) s = -s;
    bool scaledIntegral = true;
    for (int k = first; k < n; ++k) {
        const double x = value(k);
        if (x == 0) continue;
        if (allIntegral && !IsIntegral(x, tol)) allIntegral = false;
        if (scaledIntegral && !IsIntegral(x * s, tol)) {
            scaledIntegral = false;
            s = 0;
        }
        if (!allIntegral && !scaledIntegral) break;
    }
    if (allIntegral) return 1;
    if (scaledIntegral) return s;
    double result = 1;
    for (int k = first; k < n; ++k) {
        const double x = value(k);
        if (x == 0) continue;
        const double m = FindIntegralMultiplier(ncand, cand, withPowers, x, maxMult, tol);
        if (m < 0) return -1;
        result = Lcm(result, m);
        if (!(result > 0)) return -1;  // a degenerate multiplier gives no scale
    }
    return result;
}

}  // namespace tvo

#endif  // TVO_TOOLS_HELPERNUM_H
