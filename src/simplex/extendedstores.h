// Stores of extended (x87, 80-bit) values that leave the x87 unit out: its store of an extended
// value is microcoded and several times slower than one 16-byte store of the same bits. Each
// store writes the 10 value bytes and zeroes the 6 bytes of padding after them. Without the x87
// layout (or without SSE2) the plain assignments run.
#ifndef TVO_SIMPLEX_EXTENDEDSTORES_H
#define TVO_SIMPLEX_EXTENDEDSTORES_H

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "tools/extendedlayout.h"

namespace tvo {
namespace extended {

#if defined(__SSE2__)
constexpr bool kSseStores = kLongDoubleIsX87;
#else
constexpr bool kSseStores = false;
#endif

#if defined(__SSE2__)
// The 16 bytes of v as one store writes them.
inline __m128i Bits(long double v) {
    unsigned char b[16] = {};
    std::memcpy(b, &v, 10);
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
}

// The bits of d widened, for a normal d (no zero, subnormal, infinity or NaN): the exponent
// rebiased, the integer bit made explicit.
inline __m128i NormalBits(double d) {
    std::uint64_t u;
    std::memcpy(&u, &d, sizeof(u));
    const std::uint64_t significand = (std::uint64_t{1} << 63) | (u << 11);
    const std::uint64_t signexp = ((u >> 63) << 15) | (((u >> 52) & 0x7ff) + (16383 - 1023));
    return _mm_set_epi64x(static_cast<long long>(signexp), static_cast<long long>(significand));
}

inline void StoreBits(long double* p, __m128i bits) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), bits);
}
#endif

inline void Zero(long double* p) {
#if defined(__SSE2__)
    if constexpr (kSseStores) {
        StoreBits(p, _mm_setzero_si128());
        return;
    }
#endif
    *p = 0;
}

inline void Fill(long double* first, int n, long double v) {
#if defined(__SSE2__)
    if constexpr (kSseStores) {
        const __m128i bits = Bits(v);
        for (int i = 0; i < n; ++i) StoreBits(first + i, bits);
        return;
    }
#endif
    for (int i = 0; i < n; ++i) first[i] = v;
}

// to[i] = from[i] widened, then hi where it is not at most hi (not a number included), then lo
// where it is below lo; returns whether every value lay within [lo, hi] (none was replaced). The
// fast way compares in double against the doubles that bound the same sets, which needs
// 0 < lo <= hi, both finite, with lo at least the smallest normal double.
inline bool WidenWithin(const double* from, int n, long double lo, long double hi, long double* to) {
    bool within = true;
#if defined(__SSE2__)
    if constexpr (kSseStores) {
        if (lo >= static_cast<long double>(DBL_MIN) && lo <= hi && hi <= static_cast<long double>(DBL_MAX)) {
            // The largest double at most hi and the smallest at least lo.
            double below = static_cast<double>(hi);
            if (static_cast<long double>(below) > hi) below = std::nextafter(below, 0.0);
            double above = static_cast<double>(lo);
            if (static_cast<long double>(above) < lo) above = std::nextafter(above, DBL_MAX);
            const __m128i hibits = Bits(hi);
            const __m128i lobits = Bits(lo);
            for (int i = 0; i < n; ++i) {
                const double d = from[i];
                if (!(d <= below)) {
                    StoreBits(to + i, hibits);
                    within = false;
                } else if (d < above) {
                    StoreBits(to + i, lobits);
                    within = false;
                } else {
                    StoreBits(to + i, NormalBits(d));
                }
            }
            return within;
        }
    }
#endif
    for (int i = 0; i < n; ++i) {
        const long double w = static_cast<long double>(from[i]);
        if (!(w <= hi)) {
            to[i] = hi < lo ? lo : hi;
            within = false;
        } else if (w < lo) {
            to[i] = lo;
            within = false;
        } else {
            to[i] = w;
        }
    }
    return within;
}

}  // namespace extended
}  // namespace tvo

#endif  // TVO_SIMPLEX_EXTENDEDSTORES_H
