// Four items of two item tables at once: whether their keys and bounds agree. The scans that look
// for the few items that differ (the node finish's bound changes, the bound intervals' restore)
// skip a block that agrees and look at the others item by item.
#ifndef TVO_TREE_SAMEITEMBLOCK_H
#define TVO_TREE_SAMEITEMBLOCK_H

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstdint>
#include <cstring>

namespace tvo {

// The keys and bounds of one table.
struct ItemBoundArrays {
    const char* keys;
    const double* los;
    const double* ups;
};

// Whether items i to i + 3 have the same keys and bounds in a and b, the bounds compared with the
// equality of double == (a NaN differs, -0 equals +0).
[[gnu::always_inline]] inline bool SameKeysAndBoundsFour(const ItemBoundArrays& a, const ItemBoundArrays& b,
                                                         int i) {
    std::uint32_t ka = 0;
    std::uint32_t kb = 0;
    std::memcpy(&ka, a.keys + i, sizeof ka);
    std::memcpy(&kb, b.keys + i, sizeof kb);
#if defined(__SSE2__)
    const __m128d eq =
        _mm_and_pd(_mm_and_pd(_mm_cmpeq_pd(_mm_loadu_pd(a.los + i), _mm_loadu_pd(b.los + i)),
                              _mm_cmpeq_pd(_mm_loadu_pd(a.ups + i), _mm_loadu_pd(b.ups + i))),
                   _mm_and_pd(_mm_cmpeq_pd(_mm_loadu_pd(a.los + i + 2), _mm_loadu_pd(b.los + i + 2)),
                              _mm_cmpeq_pd(_mm_loadu_pd(a.ups + i + 2), _mm_loadu_pd(b.ups + i + 2))));
    return _mm_movemask_pd(eq) == 3 && ka == kb;
#else
    bool same = ka == kb;
    for (int k = i; k < i + 4; ++k) same = same && a.los[k] == b.los[k] && a.ups[k] == b.ups[k];
    return same;
#endif
}

}  // namespace tvo

#endif  // TVO_TREE_SAMEITEMBLOCK_H
