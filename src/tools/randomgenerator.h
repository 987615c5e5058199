// The deterministic random generator of a working context (Tools::GetGenerator): the linear
// congruential engine with multiplier 48271 and modulus 2147483647 (the minimal standard one),
// drawn as a uniform real on [0, 1). Only files that make draws include this header.
#ifndef TVO_TOOLS_RANDOMGENERATOR_H
#define TVO_TOOLS_RANDOMGENERATOR_H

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
        const std::uint64_t t = static_cast<std::uint64_t>(kMultiplier) * x_;
        std::uint64_t r = (t & kModulus) + (t >> 31);
        if (r >= kModulus) r -= kModulus;
        x_ = static_cast<std::uint32_t>(r);
        return x_;
    }

private:
    std::uint32_t x_;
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
    double operator()() { return Real(engine_() - Engine::min()); }
    // A value in 0 .. n-1 from one draw, spread over 0 .. 1073741823 first (the real draw times
    // 1073741823.5, truncated; never negative, so truncation is the floor); n must be at least 1.
    // Inline: the simplex's chunked scans make hundreds of these per iteration. For every offset
    // below kHalvingExact the two roundings give exactly half the offset (checked over every
    // state of the engine), so only the top few hundred states take the floating-point steps.
    int Below(int n) {
        const std::uint32_t offset = engine_() - Engine::min();
        const int spread = offset < kHalvingExact ? static_cast<int>(offset >> 1)
                                                  : static_cast<int>(Real(offset) * 1073741823.5);
        return spread % n;
    }
    // Sets the engine's state; x must lie in 1 .. 2147483646.
    void Seed(std::uint32_t x) { engine_.seed(x); }

private:
    // The first offset from the engine's minimum whose spread draw is not half the offset.
    static constexpr std::uint32_t kHalvingExact = 2147483263u;

    // The draw of an offset from the engine's minimum.
    static double Real(std::uint32_t offset) {
        constexpr double divisor = static_cast<double>(Engine::max() - Engine::min()) + 1;
        return static_cast<double>(offset) / divisor;
    }

    Engine engine_;

    friend class ToolsPeer;
};

}  // namespace tvo

#endif  // TVO_TOOLS_RANDOMGENERATOR_H
