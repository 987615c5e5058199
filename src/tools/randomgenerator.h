// The deterministic random generator of a working context (Tools::GetGenerator): the linear
// congruential engine with multiplier 48271 and modulus 2147483647, drawn as a uniform real on
// [0, 1). Only files that make draws include this header, so Boost.Random stays
// out of everything that merely passes a context along.
#ifndef TVO_TOOLS_RANDOMGENERATOR_H
#define TVO_TOOLS_RANDOMGENERATOR_H

#include <cstdint>

#include <boost/random/linear_congruential.hpp>

namespace tvo {

class RandomGenerator {
public:
    typedef boost::random::minstd_rand Engine;

    RandomGenerator() : engine_() {}
    RandomGenerator(const RandomGenerator&) = delete;
    RandomGenerator& operator=(const RandomGenerator&) = delete;

    // One double in [0, 1); advances the engine. The uniform real distribution's own steps on
    // [0, 1), (x - min) / (max - min + 1) * 1 + 0, without its per-call range checks: the product
    // by 1 and the sum with 0 leave a non-negative quotient as it is.
    double operator()() {
        const double divisor = static_cast<double>((Engine::max)() - (Engine::min)()) + 1;
        for (;;) {
            const double u = static_cast<double>(engine_() - (Engine::min)()) / divisor;
            if (u < 1.0) return u;
        }
    }
    // A value in 0 .. n-1 from one draw, spread over 0 .. 1073741823 first; n must be at least 1.
    // Inline: the simplex's chunked scans make hundreds of these per iteration. The scaled draw is
    // never negative, so truncation is the floor.
    int Below(int n) { return static_cast<int>((*this)() * 1073741823.5) % n; }
    // Sets the engine's state; x must lie in 1 .. 2147483646.
    void Seed(std::uint32_t x) { engine_.seed(x); }

private:
    Engine engine_;

    friend class ToolsPeer;
};

}  // namespace tvo

#endif  // TVO_TOOLS_RANDOMGENERATOR_H
