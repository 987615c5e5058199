// The counted bytes a piece of work holds of one statistic class at its peak: tests that show a
// work store is counted run the work that uses it and compare this with the store's size, so that
// a store taken out of the counted storage shows as a peak short of it.
#ifndef TVO_TESTS_SUPPORT_COUNTEDPEAK_H
#define TVO_TESTS_SUPPORT_COUNTEDPEAK_H

#include <cstdint>

#include "memmanager/memstat.h"

namespace tvo {
namespace memtest {

// The bytes of class `stat` that f held at its peak beyond what the class held when f started;
// -1 when the class never rose above its earlier peak while f ran, which hides f's own peak.
template <class F>
int64_t PeakGrowth(const MemStats& stats, MemStatTypes stat, F&& f) {
    const int64_t held = stats.GetCurBytes(stat);
    const int64_t earlierPeak = stats.GetMaxBytes(stat);
    f();
    const int64_t peak = stats.GetMaxBytes(stat);
    return peak > earlierPeak ? peak - held : -1;
}

}  // namespace memtest
}  // namespace tvo

#endif  // TVO_TESTS_SUPPORT_COUNTEDPEAK_H
