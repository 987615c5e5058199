// The deterministic random generator of a working context (Tools::GetGenerator): the linear
// congruential engine with multiplier 48271 and modulus 2147483647 (the minimal standard one),
// drawn as a uniform real on [0, 1). Only files that make draws include this header.
#ifndef TVO_TOOLS_RANDOMGENERATOR_H
#define TVO_TOOLS_RANDOMGENERATOR_H

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>

namespace tvo {

// x <- 48271 x mod (2^31 - 1). As 2^31 = 1 modulo the modulus, the product's high part adds to
// its low 31 bits, and the sum, below twice the modulus, needs at most one subtraction.
class MinStdEngine {
public:
    typedef std::uint32_t result_type;
    static constexpr std::uint32_t kMultiplier = 48271u;
    static constexpr std::uint32_t kModulus = 2147483647u;

    MinStdEngine() { seed(1u); }
    explicit MinStdEngine(std::uint32_t x) { seed(x); }

    static constexpr result_type min() { return 1u; }
    static constexpr result_type max() { return kModulus - 1; }

    // x modulo the modulus; 0 becomes 1.
    void seed(std::uint32_t x) {
        x_ = x % kModulus;
        if (x_ == 0) x_ = 1;
    }

    result_type operator()() {
        x_ = Step(x_, kMultiplier);
        return x_;
    }

    // The state two steps on is the state times the squared multiplier, so both steps of a pair can
    // start from one state.
    static constexpr std::uint32_t kMultiplierSquared = 182605794u;
    static_assert(kMultiplierSquared == static_cast<std::uint64_t>(kMultiplier) * kMultiplier % kModulus,
                  "48271^2 mod (2^31 - 1)");
    // The third and fourth powers, for four steps from one state.
    static constexpr std::uint32_t kMultiplierCubed = 1291394886u;
    static constexpr std::uint32_t kMultiplierFourth = 1914720637u;
    static_assert(kMultiplierCubed == static_cast<std::uint64_t>(kMultiplierSquared) * kMultiplier % kModulus,
                  "48271^3 mod (2^31 - 1)");
    static_assert(kMultiplierFourth ==
                      static_cast<std::uint64_t>(kMultiplierSquared) * kMultiplierSquared % kModulus,
                  "48271^4 mod (2^31 - 1)");

    // mult x mod the modulus, for a state x and a multiplier below the modulus.
    static std::uint32_t Step(std::uint32_t x, std::uint32_t mult) {
        const std::uint64_t t = static_cast<std::uint64_t>(mult) * x;
        std::uint64_t r = (t & kModulus) + (t >> 31);
        if (r >= kModulus) r -= kModulus;
        return static_cast<std::uint32_t>(r);
    }
    std::uint32_t State() const { return x_; }
    void SetState(std::uint32_t x) { x_ = x; }

private:
    std::uint32_t x_;
};

// r mod d by two multiplications instead of a division, for every 32-bit r and d >= 1: the low
// 64 bits of r times ceil(2^64 / d) are the fraction r / d - floor(r / d) in 64 bits, and that times d,
// shifted down by 64, is the remainder.
class Remainder32 {
public:
    explicit Remainder32(std::uint32_t d) : d_(d), m_(~std::uint64_t{0} / d + 1) {}
    std::uint32_t Of(std::uint32_t r) const {
        const std::uint64_t fraction = m_ * r;
        return static_cast<std::uint32_t>((static_cast<unsigned __int128>(fraction) * d_) >> 64);
    }

private:
    std::uint64_t d_;
    std::uint64_t m_;
};

class RandomGenerator {
public:
    typedef MinStdEngine Engine;

    RandomGenerator() : engine_() {}
    RandomGenerator(const RandomGenerator&) = delete;
    RandomGenerator& operator=(const RandomGenerator&) = delete;

    // One double in [0, 1); advances the engine. A uniform real distribution's steps on [0, 1),
    // (x - min) / (max - min + 1) * 1 + 0, where the product by 1 and the sum with 0 leave the
    // non-negative quotient as it is, and the quotient is always below 1.
    double operator()() { return UnitOf(engine_()); }
    // A value in 0 .. n-1 from one draw, spread over 0 .. 1073741823 first (the real draw times
    // 1073741823.5, truncated; never negative, so truncation is the floor); n must be at least 1.
    // Inline: the simplex's chunked scans make hundreds of these per iteration.
    int Below(int n) { return static_cast<int>(ScaledOf(engine_())) % n; }
    // count pairs of Below(n) draws, each pair handed to use(a, b): the values and the end state of
    // 2 count calls of Below(n) in turn (use must not draw). The simplex's chunk shuffles make
    // hundreds per scan: here the two steps of a pair run side by side, and the remainder is an
    // integer operation instead of a division, all with Below's values.
    // use is taken by value so that what it captures stays in registers across its stores.
    template <class Use>
    void BelowPairs(int n, int count, Use use) {
        if (count <= 0) return;
        const Remainder32 remainder(static_cast<std::uint32_t>(n));
        std::uint32_t x = engine_.State();
        for (int t = 0; t < count; ++t) {
            const std::uint32_t first = Engine::Step(x, Engine::kMultiplier);
            const std::uint32_t second = Engine::Step(x, Engine::kMultiplierSquared);
            std::uint32_t a;
            std::uint32_t b;
            if (std::max(first, second) < kScaledExactBelow) {
                a = (first - Engine::min()) >> 1;
                b = (second - Engine::min()) >> 1;
            } else {
                a = ScaledOf(first);
                b = ScaledOf(second);
            }
            use(static_cast<int>(remainder.Of(a)), static_cast<int>(remainder.Of(b)));
            x = second;
        }
        engine_.SetState(x);
    }
    // count pairs of draws of operator(), two pairs at a time as two lanes: useTwo(firsts, seconds)
    // gets pairs t and t + 1 in lanes 0 and 1 (their first draws in firsts, their second in
    // seconds); an odd last pair goes to useOne(first, second). The values and the end state of
    // 2 count calls in turn (neither use may draw). The four states of two pairs are the state times the
    // multiplier's first four powers, so the chain waits for one step per two pairs; each lane's step,
    // conversion and division are the scalar ones.
    template <class UseTwo, class UseOne>
    void UnitPairsByTwo(int count, UseTwo useTwo, UseOne useOne) {
        if (count <= 0) return;
        const __m128i firstPowers = _mm_set_epi32(0, static_cast<int>(Engine::kMultiplierCubed), 0,
                                                  static_cast<int>(Engine::kMultiplier));
        const __m128i secondPowers = _mm_set_epi32(0, static_cast<int>(Engine::kMultiplierFourth), 0,
                                                   static_cast<int>(Engine::kMultiplierSquared));
        std::uint32_t x = engine_.State();
        int t = 0;
        for (; t + 2 <= count; t += 2) {
            const __m128i xs = _mm_set1_epi32(static_cast<int>(x));
            useTwo(UnitLanes(StepLanes(xs, firstPowers)), UnitLanes(StepLanes(xs, secondPowers)));
            x = Engine::Step(x, Engine::kMultiplierFourth);
        }
        if (t < count) {
            const std::uint32_t first = Engine::Step(x, Engine::kMultiplier);
            x = Engine::Step(x, Engine::kMultiplierSquared);
            useOne(UnitOf(first), UnitOf(x));
        }
        engine_.SetState(x);
    }
    // Below(k + 1) for k = top, top - 1, ..., 1 in turn, each value handed to use(k, value) (the
    // draws of a shuffle from the back): the values and the end state of those top calls of Below
    // (use must not draw). The state stays in a local across the calls, where use's stores through
    // int arrays, which may alias it, would otherwise store and reload it at every draw; the two
    // steps of a pair start from one state, so they do not wait for each other.
    template <class Use>
    void BelowDescending(int top, Use use) {
        std::uint32_t x = engine_.State();
        int k = top;
        for (; k >= 2; k -= 2) {
            const std::uint32_t first = Engine::Step(x, Engine::kMultiplier);
            const std::uint32_t second = Engine::Step(x, Engine::kMultiplierSquared);
            use(k, static_cast<int>(ScaledOf(first) % static_cast<std::uint32_t>(k + 1)));
            use(k - 1, static_cast<int>(ScaledOf(second) % static_cast<std::uint32_t>(k)));
            x = second;
        }
        if (k == 1) {
            x = Engine::Step(x, Engine::kMultiplier);
            use(1, static_cast<int>(ScaledOf(x) % 2u));
        }
        engine_.SetState(x);
    }
    // The end state of count pairs of draws without their values: 2 count steps are one product
    // with the multiplier's 2 count-th power (square and multiply on the squared multiplier), so a
    // chunk shuffle that is not needed leaves the generator where it would, in a few steps.
    void SkipPairs(int count) {
        if (count <= 0) return;
        std::uint32_t power = 1;
        std::uint32_t square = Engine::kMultiplierSquared;
        for (unsigned e = static_cast<unsigned>(count); e != 0; e >>= 1) {
            if ((e & 1u) != 0) power = Engine::Step(power, square);
            square = Engine::Step(square, square);
        }
        engine_.SetState(Engine::Step(engine_.State(), power));
    }
    // Sets the engine's state; x must lie in 1 .. 2147483646.
    void Seed(std::uint32_t x) { engine_.seed(x); }
    // The engine's state, which Seed takes back.
    std::uint32_t State() const { return engine_.State(); }

private:
    static double UnitOf(std::uint32_t x) {
        constexpr double divisor = static_cast<double>(Engine::max() - Engine::min()) + 1;
        return static_cast<double>(x - Engine::min()) / divisor;
    }
    // Step of the 32-bit lanes 0 and 2 of x by those of mult, in the 64-bit lanes. The sum of the
    // product's two parts lies below twice the modulus, so a second fold of the same kind takes
    // off the modulus where Step subtracts it (the sum is never the modulus itself: the state and
    // the multiplier are not multiples of the prime).
    static __m128i StepLanes(__m128i x, __m128i mult) {
        const __m128i modulus = _mm_set1_epi64x(Engine::kModulus);
        const __m128i t = _mm_mul_epu32(x, mult);
        const __m128i r = _mm_add_epi64(_mm_and_si128(t, modulus), _mm_srli_epi64(t, 31));
        return _mm_add_epi64(_mm_and_si128(r, modulus), _mm_srli_epi64(r, 31));
    }
    // UnitOf of the states in the 64-bit lanes of x; x - 1 fits an int, so the conversion is exact.
    static __m128d UnitLanes(__m128i x) {
        constexpr double divisor = static_cast<double>(Engine::max() - Engine::min()) + 1;
        const __m128i low = _mm_shuffle_epi32(x, _MM_SHUFFLE(3, 1, 2, 0));
        return _mm_div_pd(
            _mm_cvtepi32_pd(_mm_sub_epi32(low, _mm_set1_epi32(static_cast<int>(Engine::min())))),
            _mm_set1_pd(divisor));
    }
    // Below's scaled draw from the state x, floor(UnitOf(x) * 1073741823.5). The exact product lies
    // in [(x - 1) / 2, (x - 1) / 2 + 1/2), so the floor is (x - 1) / 2 rounded down wherever the two
    // roundings cannot reach the next integer: below kScaledExactBelow (found by checking every
    // state); above it 128 of the 383 states round up, and those states take the floating path.
    static constexpr std::uint32_t kScaledExactBelow = 2147483264u;
    static std::uint32_t ScaledOf(std::uint32_t x) {
        if (x < kScaledExactBelow) return (x - Engine::min()) >> 1;
        return static_cast<std::uint32_t>(UnitOf(x) * 1073741823.5);
    }

    Engine engine_;

    friend class ToolsPeer;
};

}  // namespace tvo

#endif  // TVO_TOOLS_RANDOMGENERATOR_H
