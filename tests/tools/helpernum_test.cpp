/*
 * Checks the numeric helpers against hand-computed values and, for two of them, against a slower
 * definition of the same result. IsIntegral is compared with the distance to RoundHalfAway, and
 * MultiplierSearch::Find with FindIntegralMultiplier, so in both cases the two sides have to
 * change together. The scale tests build on the multiplier and Lcm tests: a scale for several
 * values is the least common multiple of their single multipliers. Special inputs such as NaN,
 * infinities, zero and empty arrays have fixed results here, which callers can rely on.
 */
#include "tools/helpernum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tvo {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(HelperNum, RoundingAndIntegrality) {
    EXPECT_EQ(RoundHalfAway(2.5), 3);
    // Halves move away from zero, so -2.5 gives -3, where adding 0.5 and taking the floor would
    // give -2.
    EXPECT_EQ(RoundHalfAway(-2.5), -3);
    EXPECT_EQ(RoundHalfAway(-0.4), 0);
    EXPECT_FALSE(IsIntegral(2.5, 0));
    // The tolerance is inclusive: -2.5 lies exactly 0.5 from -3 and passes with 0.5.
    EXPECT_TRUE(IsIntegral(-2.5, 0.5));
    EXPECT_TRUE(IsIntegral(3.0000001, 1e-6));
    EXPECT_FALSE(IsIntegral(kNaN, 1));
    EXPECT_FALSE(IsIntegral(kInf, 1));
}

TEST(HelperNum, IntegralityAgreesWithTheDistanceToTheRoundedValue) {
    // Values next to integers and halves, at the edges of the exactly representable integers and
    // beyond, against |x - RoundHalfAway(x)| <= tol.
    const double two51 = std::ldexp(1.0, 51);
    const double two52 = std::ldexp(1.0, 52);
    // 0.49999999999999994 is the largest double below 0.5, and adding 0.5 to it rounds up to 1, so
    // a floor(x + 0.5) shortcut fails on it. From 2^51 to 2^52 doubles are 0.5 apart, so two51 +
    // 0.5 is still a half, while from 2^52 on every double is an integer and the distance must be
    // 0.
    const double values[] = {
        0.0,         -0.0,        1e-9,         -3e-9,          0.49999999999999994,
        0.5,         0.75,        0.9999999995, -7.0000000004,  123456.00000000003,
        1e10 + 2e-7, two51 - 0.5, two51 - 1,    -(two51 - 0.5), two51,
        two51 + 0.5, two52 + 1,   -(two52 + 3), 1e300,          std::numeric_limits<double>::denorm_min()};
    // The tolerances sit on and just beside 0.25 and 0.5. From 0.5 on every finite value passes,
    // since no number is farther than that from its nearest integer.
    const double tols[] = {0, 1e-12, 1e-9, 1e-6, 0.2, 0.2499, 0.25, 0.3, 0.5, 1};
    for (double x : values)
        for (double tol : tols)
            for (double sx : {x, -x})
                EXPECT_EQ(IsIntegral(sx, tol), std::fabs(sx - RoundHalfAway(sx)) <= tol) << sx << " " << tol;
}

TEST(HelperNum, SquaredNormAndStringLength) {
    const double v[] = {3, -4};
    EXPECT_EQ(SquaredNorm(2, v), 25);
    EXPECT_EQ(SquaredNorm(0, v), 0);
    // A count of zero or less gives 0 without reading the array, so a null pointer is allowed
    // here.
    EXPECT_EQ(SquaredNorm(-1, nullptr), 0);
    EXPECT_EQ(CStringLength(""), 0u);
    // The length ends at the first null character, so the embedded one hides the c.
    EXPECT_EQ(CStringLength("ab\0c"), 2u);
}

TEST(HelperNum, Gcd) {
    struct Case {
        double a, b, g;
    };
    // Arguments are rounded and their sign is dropped before the division steps: 12.4 becomes 12,
    // and gcd(12, 18) is 6. A zero yields the other argument, and two zeros yield 0.
    const Case cases[] = {
        {12.4, 18, 6},
        {0, 7, 7},
        {0, 0, 0},
        {-4, 6, 2},
        {48, 180, 12},
        {17, 5, 1},
        {1024, 96, 32},
        {1073741824.0, 2147483646.0, 2},
        {1610612736.0, 805306368.0, 805306368.0},
        {2147483647.0, 2147483647.0, 2147483647.0},
        // Outside the 32-bit range, infinities and NaN: 1.
        {2147483648.0, 2, 1},
        {-1e12, 4, 1},
        {kInf, 4, 1},
        {kNaN, 4, 1},
        {0, kNaN, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(Gcd(c.a, c.b), c.g) << c.a << " " << c.b;
}

TEST(HelperNum, GcdOfValues) {
    const double a[] = {6, 10, 15};
    // Works pairwise: 6 and 10 give 2, then 2 and 15 give 1.
    EXPECT_EQ(GcdOfValues(3, a, 0), 1);
    const double b[] = {4, 8};
    // A last argument of 0 leaves the values as they are. Taken as a factor it would turn 4 and 8
    // into zeros, whose Gcd is 0.
    EXPECT_EQ(GcdOfValues(2, b, 0), 4);
    const double c[] = {0.5, 1.5};
    EXPECT_EQ(GcdOfValues(2, c, 2), 1);
    const double d[] = {-6.2, 9};
    EXPECT_EQ(GcdOfValues(2, d, 0), 3);
    EXPECT_EQ(GcdOfValues(1, d, 0), 6);
    // No values give 1, unlike Gcd(0, 0), so the result can still be used as a divisor.
    EXPECT_EQ(GcdOfValues(0, d, 0), 1);
    const double e[] = {6, kInf, 4};
    // The infinity brings the running divisor down to 1, and the 4 after it can't raise it again.
    EXPECT_EQ(GcdOfValues(3, e, 0), 1);
}

TEST(HelperNum, FindIntegralMultiplier) {
    const int n = MultiplierCandidateCount;
    const double* c = MultiplierCandidates;
    EXPECT_EQ(FindIntegralMultiplier(n, c, true, 1.0 / 3, 1e8, 1e-8), 3);
    EXPECT_EQ(FindIntegralMultiplier(n, c, true, 0.1, 1e8, 1e-8), 10);
    // No plain candidate makes 0.1 integral. The 10 found above needs the powers switched on.
    EXPECT_EQ(FindIntegralMultiplier(n, c, false, 0.1, 1e8, 1e-8), -1);
    EXPECT_EQ(FindIntegralMultiplier(n, c, true, 0.001, 1e8, 1e-8), 1000);
    EXPECT_EQ(FindIntegralMultiplier(n, c, true, 0.001, 100, 1e-8), -1);  // beyond maxMult
    // Zero counts as not found although any multiple of it is integral, so callers with zero
    // entries must skip them first.
    EXPECT_EQ(FindIntegralMultiplier(n, c, true, 0, 1e8, 1e-8), -1);
    EXPECT_EQ(FindIntegralMultiplier(n, c, true, M_PI, 1e8, 1e-8), -1);
    EXPECT_EQ(FindIntegralMultiplier(n, c, true, -0.25, 1e8, 1e-8), 4);
    EXPECT_EQ(FindIntegralMultiplier(n, c, true, kNaN, 1e8, 1e-8), -1);
    // Candidates that can never reach maxMult end the power search instead of looping.
    const double odd[] = {-3, 0.0};
    EXPECT_EQ(FindIntegralMultiplier(1, odd, true, 0.1, 1e8, 1e-8), -1);
    // With just the candidate at index 1 the answer is 20 (0.1 * 20 = 2), not the 10 that the full
    // list finds. An infinite limit has to end as well, both here and for the NaN below.
    EXPECT_EQ(FindIntegralMultiplier(1, MultiplierCandidates + 1, true, 0.1, kInf, 1e-8), 20);
    EXPECT_EQ(FindIntegralMultiplier(1, MultiplierCandidates + 2, true, kNaN, kInf, 1e-8), -1);
}

TEST(HelperNum, MultiplierSearchAgreesWithTheDirectSearch) {
    // Values that pass at a candidate, at a power, at the last place of a block, nowhere, and
    // values whose products leave the quick test's range, under several tolerances and limits.
    const double values[] = {1.0 / 3,   -0.25,      0.1, 0.001, 1.0 / 7, 1.0 / 2500, 0.123456789, 1e-9, M_PI,
                             -1.0 / 19, 7.0 / 11e6, 3e7, 1e12,  0.0,     kNaN,       kInf,        -kInf};
    struct Setting {
        int ncand;
        const double* cand;
        bool withPowers;
        double maxMult;
    };
    const double odd[] = {-3, 0.5, 7};
    const Setting settings[] = {{MultiplierCandidateCount, MultiplierCandidates, true, 1e8},
                                {MultiplierCandidateCount, MultiplierCandidates, false, 1e8},
                                {MultiplierCandidateCount, MultiplierCandidates, true, 1e4},
                                {3, odd, true, 1e10},
                                {1, MultiplierCandidates + 1, true, kInf}};
    for (const Setting& st : settings) {
        // One search object serves every value and tolerance of a setting, so Find must not carry
        // anything over from one call to the next.
        const MultiplierSearch search(st.ncand, st.cand, st.withPowers, st.maxMult);
        // Every comparison with a NaN tolerance is false, and both searches must treat that alike.
        for (double tol : {1e-8, 1e-3, 0.3, kNaN}) {
            for (double magnitude : values) {
                for (double v : {magnitude, -magnitude}) {
                    const double direct =
                        FindIntegralMultiplier(st.ncand, st.cand, st.withPowers, v, st.maxMult, tol);
                    EXPECT_EQ(search.Find(v, tol), direct) << v << " tol " << tol << " max " << st.maxMult;
                }
            }
        }
    }
}

TEST(HelperNum, Lcm) {
    EXPECT_EQ(Lcm(3, 2), 6);
    EXPECT_EQ(Lcm(4, 6), 12);
    EXPECT_EQ(Lcm(1, 25), 25);
    EXPECT_EQ(Lcm(0.2, 0.3), 0);  // both round to zero
}

TEST(HelperNum, FindIntegralScale) {
    const int n = MultiplierCandidateCount;
    const double* c = MultiplierCandidates;
    struct Case {
        std::vector<double> v;
        double scale;
    };
    // 1/3 needs 3 and 0.5 needs 2, which combine to 6; 0.1 and 1/3 need 10 and 3, which give 30.
    // Zeros place no demand on the scale, so a list of zeros or an empty one gives 1. A single
    // value without a multiplier, such as M_PI, makes the whole result -1.
    const Case cases[] = {
        {{2, 4, 0, 6}, 1}, {{0.5, 1.5}, 2},       {{1.0 / 3, 0.5}, 6},  {{0, 0}, 1},
        {{}, 1},           {{0, 0.25, -0.75}, 4}, {{0.1, 1.0 / 3}, 30}, {{0.5, M_PI}, -1},
    };
    for (const Case& k : cases) {
        const double got = FindIntegralScale(static_cast<int>(k.v.size()), k.v.data(), n, c, true, 1e8, 1e-8);
        EXPECT_NEAR(got, k.scale, 1e-9) << k.v.size();
    }
}

// Truncation toward zero inside the range; the limits beyond it, NaN to 0.
TEST(HelperNum, SaturatingIntCast) {
    struct Case {
        double x;
        int asInt;
        long long asInt64;
    };
    const long long max64 = std::numeric_limits<long long>::max();
    const long long min64 = std::numeric_limits<long long>::min();
    // 2147483647.9 still truncates into the int range, while 2147483648.0 is cut to the int
    // maximum but fits 64 bits. The minimum is written as -2147483647 - 1 because 2147483648 is no
    // int literal. The 64-bit maximum 2^63 - 1 has no exact double, so the upper limit has to be
    // tested against 2^63 itself.
    const Case cases[] = {
        {3.7, 3, 3},
        {-3.7, -3, -3},
        {-0.5, 0, 0},
        {2147483647.9, 2147483647, 2147483647LL},
        {2147483648.0, 2147483647, 2147483648LL},
        {-2147483648.9, -2147483647 - 1, -2147483648LL},
        {-2147483649.0, -2147483647 - 1, -2147483649LL},
        {9223372036854775808.0, 2147483647, max64},
        {-9223372036854775808.0, -2147483647 - 1, min64},
        {-9223372036854777856.0, -2147483647 - 1, min64},            // the next double below -2^63
        {9223372036854774784.0, 2147483647, 9223372036854774784LL},  // the largest double below 2^63
        {kInf, 2147483647, max64},
        {-kInf, -2147483647 - 1, min64},
        {kNaN, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(SaturatingIntCast(c.x), c.asInt);
        EXPECT_EQ(SaturatingIntCast<long long>(c.x), c.asInt64);
    }
}

}  // namespace
}  // namespace tvo
