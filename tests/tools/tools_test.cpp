#include "tools/tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <boost/random/linear_congruential.hpp>
#include <boost/random/uniform_real.hpp>
#include <boost/random/variate_generator.hpp>

#include "env/env.h"
#include "memmanager/memman.h"
#include "tools/randomgenerator.h"

namespace tvo {

class ToolsPeer {
public:
    // The next output of a copy of the engine: the context itself does not advance.
    static std::uint32_t Next(const Tools& t) {
        RandomGenerator::Engine copy = t.generator_->engine_;
        return copy();
    }
    static std::uint32_t Seed(const Tools& t) { return t.seed_; }
};

namespace {

// The engine's state, from its next output stepped back by the multiplier's inverse.
std::uint32_t StateOf(const Tools& t) {
    std::uint64_t next = ToolsPeer::Next(t);
    // next = 48271 * state mod m  =>  state = next * 48271^-1 mod m
    const std::uint64_t m = 2147483647ULL;
    const std::uint64_t inverse = 1899818559ULL;  // 48271 * 1899818559 = 1 (mod m)
    return static_cast<std::uint32_t>(next * inverse % m);
}

TEST(ToolsRandomTest, NewContextStartsFromSeed1234) {
    Env env;
    Tools tools(&env);
    EXPECT_EQ(1234u, StateOf(tools));
    EXPECT_EQ(1234u, ToolsPeer::Seed(tools));
    double u = tools.GetGenerator()();
    EXPECT_NEAR(0.0277377726, u, 1e-10);
    EXPECT_EQ((59566414.0 - 1.0) / 2147483646.0, u);
    EXPECT_EQ(59566414u, StateOf(tools));

    Tools other(&env, tools, 3, 4);
    EXPECT_EQ(1234u, StateOf(other));
    EXPECT_EQ(6, other.Uniform(10));
    EXPECT_EQ(59566414u, StateOf(other));
}

TEST(ToolsRandomTest, SeedsReduceModuloTheEngineModulus) {
    Tools tools(nullptr);
    for (std::uint32_t seed : {0u, 2147483647u, 4294967294u, 4294967295u}) {
        tools.SetSeed(seed);
        EXPECT_EQ(1u, StateOf(tools)) << seed;
        EXPECT_EQ(seed, ToolsPeer::Seed(tools));
        tools.GetGenerator()();
        tools.Reseed();
        EXPECT_EQ(1u, StateOf(tools)) << seed;
    }
    tools.SetSeed(2147483648u);
    EXPECT_EQ(1u, StateOf(tools));
    tools.SetSeed(2147483649u);
    EXPECT_EQ(2u, StateOf(tools));
}

TEST(ToolsRandomTest, ReseedRepeatsTheSequence) {
    Tools tools(nullptr);
    tools.SetSeed(987654321u);
    std::vector<double> first;
    std::vector<int> firstInts;
    for (int i = 0; i < 50; ++i) {
        first.push_back(tools.GetGenerator()());
        firstInts.push_back(tools.Uniform(7));
    }
    tools.Reseed();
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(first[i], tools.GetGenerator()());
        EXPECT_EQ(firstInts[i], tools.Uniform(7));
    }
}

TEST(ToolsRandomTest, UniformFollowsTheHalfModulusScale) {
    Tools tools(nullptr);
    // Uniform(1) is always 0 and still advances the engine.
    EXPECT_EQ(0, tools.Uniform(1));
    EXPECT_EQ(59566414u, StateOf(tools));
    // Against the formula on a copy of the stream of draws.
    Tools reference(nullptr);
    reference.GetGenerator()();
    for (int i = 0; i < 1000; ++i) {
        double u = reference.GetGenerator()();
        int r = static_cast<int>(std::floor(u * 1073741823.5));
        int n = 1 + i % 97;
        EXPECT_EQ(r % n, tools.Uniform(n));
    }
}

// The draws behind the simplex's chunk shuffles: a long stream from an independent engine, floor
// of the half-modulus scale, over seeds and ranges up to the scale itself.
TEST(ToolsRandomTest, UniformMatchesAnIndependentEngineOverLongStreams) {
    for (std::uint32_t seed : {1u, 1234u, 2147483646u}) {
        Tools tools(nullptr);
        tools.SetSeed(seed);
        boost::random::minstd_rand engine(seed);
        for (int i = 0; i < 200000; ++i) {
            const double u = static_cast<double>(engine() - 1) / 2147483646.0;
            const int r = static_cast<int>(std::floor(u * 1073741823.5));
            const int n = i % 3 == 0 ? 1 + i % 200 : (i % 3 == 1 ? 1073741823 : 1 + (i * 7919) % 1000003);
            const int got = i % 2 == 0 ? tools.Uniform(n) : tools.GetGenerator().Below(n);
            ASSERT_EQ(r % n, got) << "seed " << seed << " draw " << i;
        }
    }
}

// The spread draw against its floating-point definition on the states where the two may part:
// every offset from the top of the engine's range down past the first one that does not halve,
// and a few ordinary ones; each state is set so that the next output is the offset's.
TEST(ToolsRandomTest, BelowMatchesTheScaledRealDrawAtTheTopOfTheRange) {
    const std::uint64_t m = 2147483647ULL;
    const std::uint64_t inverse = 1899818559ULL;  // 48271 * 1899818559 = 1 (mod m)
    std::vector<std::uint32_t> offsets = {0u, 1u, 2u, 3u, 1073741822u, 1073741823u, 2147483000u};
    for (std::uint32_t u = 2147482900u; u <= 2147483645u; ++u) offsets.push_back(u);
    for (const std::uint32_t u : offsets) {
        const double real = static_cast<double>(u) / 2147483646.0;
        const int spread = static_cast<int>(std::floor(real * 1073741823.5));
        for (const int n : {1, 2, 7, 97, 1073741823}) {
            RandomGenerator g;
            g.Seed(static_cast<std::uint32_t>((u + 1ULL) * inverse % m));
            ASSERT_EQ(spread % n, g.Below(n)) << "offset " << u << " n " << n;
        }
    }
}

// The paired draws of the chunk shuffles against Below drawn one at a time: equal values and equal
// end states, over long streams and from every state near the top of the range, where the integer
// scale hands over to the floating one (each such state drawn as the first and as the second of a
// pair), for the chunk counts the scans use and the extreme ranges.
TEST(ToolsRandomTest, PairedDrawsMatchSingleDraws) {
    const std::uint64_t m = 2147483647ULL;
    const std::uint64_t inverse = 1899818559ULL;  // 48271^-1 mod m
    const int ranges[] = {1, 2, 3, 4, 10, 50, 199, 200, 1000003, 1073741823};
    auto compare = [](std::uint32_t seed, int n, int pairs) {
        RandomGenerator paired;
        RandomGenerator single;
        paired.Seed(seed);
        single.Seed(seed);
        bool same = true;
        paired.BelowPairs(n, pairs, [&](int a, int b) {
            const int wantA = single.Below(n);
            const int wantB = single.Below(n);
            same = same && a == wantA && b == wantB;
        });
        return same && paired() == single();
    };
    for (int n : ranges) {
        for (std::uint32_t seed : {1u, 1234u, 48271u, 2147483646u})
            ASSERT_TRUE(compare(seed, n, 50000)) << "seed " << seed << " range " << n;
        for (std::uint64_t x = 2147482000ULL; x < m; ++x) {
            const std::uint64_t firstAt = x * inverse % m;
            const std::uint64_t secondAt = firstAt * inverse % m;
            ASSERT_TRUE(compare(static_cast<std::uint32_t>(firstAt), n, 1))
                << "state " << x << " range " << n;
            ASSERT_TRUE(compare(static_cast<std::uint32_t>(secondAt), n, 1))
                << "state " << x << " range " << n;
        }
    }
}

// The shuffle's descending draws against Below(k + 1) drawn one at a time for k = top .. 1: equal
// values in the same order and equal end states, for no draw, one, odd and even counts, from
// ordinary seeds and from every state near the top of the range (as the first and as the second
// of a pair), where the integer scale hands over to the floating one.
TEST(ToolsRandomTest, DescendingDrawsMatchSingleDraws) {
    const std::uint64_t m = 2147483647ULL;
    const std::uint64_t inverse = 1899818559ULL;  // 48271^-1 mod m
    auto compare = [](std::uint32_t seed, int top) {
        RandomGenerator descending;
        RandomGenerator single;
        descending.Seed(seed);
        single.Seed(seed);
        bool same = true;
        int want = top;
        descending.BelowDescending(top, [&](int k, int value) {
            same = same && k == want && value == single.Below(k + 1);
            --want;
        });
        return same && want == std::min(top, 0) && descending() == single();
    };
    for (const int top : {-1, 0, 1, 2, 3, 4, 95, 96, 5000})
        for (const std::uint32_t seed : {1u, 1234u, 48271u, 2147483646u})
            ASSERT_TRUE(compare(seed, top)) << "seed " << seed << " top " << top;
    ASSERT_TRUE(compare(1234u, 3000001));  // ranges in the millions
    for (std::uint64_t x = 2147482000ULL; x < m; ++x) {
        const std::uint64_t firstAt = x * inverse % m;
        const std::uint64_t secondAt = firstAt * inverse % m;
        for (const int top : {1, 2, 3}) {
            ASSERT_TRUE(compare(static_cast<std::uint32_t>(firstAt), top)) << "state " << x << " top " << top;
            ASSERT_TRUE(compare(static_cast<std::uint32_t>(secondAt), top))
                << "state " << x << " top " << top;
        }
    }
}

// Remainder32 against the % operator: edge numerators (0, around d and its multiples, around 2^31,
// the top of the range) and a stream of mixed ones, for small, prime and power-of-two divisors, the
// engine's modulus and the ends of the range.
TEST(ToolsRandomTest, MultipliedRemainderMatchesTheOperator) {
    const std::uint32_t divisors[] = {1u,          2u,          3u,          7u,          199u,
                                      200u,        4093u,       65521u,      1000003u,    1073741824u,
                                      2147483629u, 2147483647u, 2147483648u, 4294967291u, 4294967295u};
    const std::uint32_t top = 0xffffffffu;
    for (const std::uint32_t d : divisors) {
        const Remainder32 remainder(d);
        const std::uint32_t edges[] = {0u,
                                       1u,
                                       d - 1,
                                       d,
                                       d + 1,
                                       2 * d - 1,
                                       2 * d,
                                       top / d * d,
                                       top / d * d - 1,
                                       1u << 30,
                                       (1u << 31) - 1,
                                       1u << 31,
                                       (1u << 31) + 1,
                                       top - d,
                                       top - 1,
                                       top};
        for (const std::uint32_t a : edges) ASSERT_EQ(remainder.Of(a), a % d) << a << " mod " << d;
        std::uint64_t state = 88172645463325252ULL ^ d;
        for (int i = 0; i < 100000; ++i) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            const auto a = static_cast<std::uint32_t>(state >> (i % 3 == 0 ? 34 : 32));
            ASSERT_EQ(remainder.Of(a), a % d) << a << " mod " << d;
        }
    }
}

// Real draws in pairs, two pairs at a time as lanes, against the draws one at a time: equal
// doubles bit for bit in the same order and equal end states, for odd and even counts (an odd one
// ends with a single pair), from small states and from states next to the modulus, where the
// lanes' products wrap.
TEST(ToolsRandomTest, PairedRealDrawsInLanesMatchSingleDraws) {
    for (std::uint32_t seed : {1u, 2u, 48271u, 1234567u, 2147483645u, 2147483646u}) {
        for (int count : {-1, 0, 1, 2, 3, 4, 63, 64, 100001}) {
            RandomGenerator paired;
            RandomGenerator single;
            paired.Seed(seed);
            single.Seed(seed);
            int pairs = 0;
            bool same = true;
            auto check = [&](double a, double b) {
                const double wantA = single();
                const double wantB = single();
                same =
                    same && std::memcmp(&a, &wantA, sizeof a) == 0 && std::memcmp(&b, &wantB, sizeof b) == 0;
                ++pairs;
            };
            int twos = 0;
            paired.UnitPairsByTwo(
                count,
                [&](__m128d firsts, __m128d seconds) {
                    alignas(16) double a[2];
                    alignas(16) double b[2];
                    _mm_store_pd(a, firsts);
                    _mm_store_pd(b, seconds);
                    check(a[0], b[0]);
                    check(a[1], b[1]);
                    ++twos;
                },
                [&](double a, double b) { check(a, b); });
            ASSERT_TRUE(same) << "seed " << seed << " count " << count;
            ASSERT_EQ(pairs, std::max(count, 0)) << "seed " << seed << " count " << count;
            ASSERT_EQ(twos, std::max(count, 0) / 2) << "seed " << seed << " count " << count;
            ASSERT_EQ(paired(), single()) << "seed " << seed << " count " << count;
        }
    }
}

// Skipped pairs end in the state that drawing them one at a time ends in: counts around the powers
// of two the square-and-multiply walks and the chunk counts of the scans, from small states and
// from states next to the modulus.
TEST(ToolsRandomTest, SkippedPairsEndWhereDrawnPairsEnd) {
    for (std::uint32_t seed : {1u, 2u, 48271u, 1234567u, 2147483645u, 2147483646u}) {
        for (int count : {0, 1, 2, 3, 4, 7, 8, 10, 50, 199, 200, 255, 256, 1000, 65537}) {
            RandomGenerator skipped;
            RandomGenerator drawn;
            skipped.Seed(seed);
            drawn.Seed(seed);
            skipped.SkipPairs(count);
            for (int k = 0; k < 2 * count; ++k) drawn();
            ASSERT_EQ(skipped(), drawn()) << "seed " << seed << " count " << count;
        }
    }
}

// The engine against Boost's minimal standard engine, seeding included: seeds at and around 0,
// the multiplier and the modulus, and the largest 32-bit seed.
TEST(ToolsRandomTest, EngineMatchesTheMinimalStandardEngine) {
    for (std::uint32_t seed : {0u, 1u, 2u, 48271u, 2147483646u, 2147483647u, 2147483648u, 4294967295u}) {
        RandomGenerator::Engine engine(seed);
        boost::random::minstd_rand reference(seed);
        for (int i = 0; i < 100000; ++i) ASSERT_EQ(reference(), engine()) << "seed " << seed << " step " << i;
    }
}

// The real draws against Boost's own uniform real distribution on a separate engine: equal
// doubles, bit for bit, over long streams from the extreme and ordinary seeds.
TEST(ToolsRandomTest, DrawsMatchTheUniformRealDistributionBitForBit) {
    for (std::uint32_t seed : {1u, 1234u, 48271u, 2147483646u}) {
        Tools tools(nullptr);
        tools.SetSeed(seed);
        boost::random::minstd_rand engine(seed);
        boost::variate_generator<boost::random::minstd_rand&, boost::uniform_real<double>> reference(
            engine, boost::uniform_real<double>(0.0, 1.0));
        for (int i = 0; i < 300000; ++i) {
            const double want = reference();
            const double got = tools.GetGenerator()();
            ASSERT_EQ(std::memcmp(&want, &got, sizeof want), 0) << "seed " << seed << " draw " << i;
        }
    }
}

TEST(ToolsContextTest, ContextsKeepEnvAndCopyTheParentLog) {
    Env env;
    Tools parent(&env);
    parent.SetLogLevel(2);
    parent.SetConsole(false);
    Tools child(&env, parent);
    EXPECT_EQ(&env, child.GetEnv());
    EXPECT_EQ(2, child.GetLogLevel());
    EXPECT_FALSE(child.GetConsole());
    EXPECT_EQ(&child, &child.GetLog());
    EXPECT_NE(nullptr, child.GetMem());
    EXPECT_NE(parent.GetMem(), child.GetMem());

    Tools fresh(&env);
    EXPECT_EQ(5, fresh.GetLogLevel());
    EXPECT_TRUE(fresh.GetConsole());
}

}  // namespace
}  // namespace tvo
