// Generation numbers: a process-wide counter that hands out a new number at every call, so that a
// record that takes one at each change can be compared with a number read earlier, whichever
// object the number came from.
#ifndef TVO_TOOLS_GENERATION_H
#define TVO_TOOLS_GENERATION_H

#include <atomic>

namespace tvo {

inline unsigned long long NextGeneration() {
    static std::atomic<unsigned long long> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace tvo

#endif  // TVO_TOOLS_GENERATION_H
