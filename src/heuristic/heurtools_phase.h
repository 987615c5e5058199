// Which part of a sub-MIP heuristic the calling thread is in: its set-up and hand-back around the
// nested search, or the nested search itself. Nothing in the solver reads it; it lets a measurement
// (the allocation count per node) tell the sub-MIPs' cost from the outer search's own.
#ifndef TVO_HEURISTIC_HEURTOOLS_PHASE_H
#define TVO_HEURISTIC_HEURTOOLS_PHASE_H

#include <atomic>

namespace tvo {

enum class SubMipPhase { None, SetUp, Nested };

// Per thread: a nested solve runs on the thread of the worker that started it.
inline thread_local SubMipPhase tSubMipPhase = SubMipPhase::None;
// Sub-MIP heuristic runs entered (set-up started), and those that reached their nested search.
inline std::atomic<long long> gSubMipRuns{0};
inline std::atomic<long long> gSubMipNestedRuns{0};

inline SubMipPhase CurrentSubMipPhase() {
    return tSubMipPhase;
}
inline long long SubMipRuns() {
    return gSubMipRuns.load(std::memory_order_relaxed);
}
inline long long SubMipNestedRuns() {
    return gSubMipNestedRuns.load(std::memory_order_relaxed);
}

// Sets the thread's phase for its lifetime and restores the one before.
class SubMipPhaseScope {
public:
    explicit SubMipPhaseScope(SubMipPhase phase) : before_(tSubMipPhase) {
        if (phase == SubMipPhase::SetUp) gSubMipRuns.fetch_add(1, std::memory_order_relaxed);
        if (phase == SubMipPhase::Nested) gSubMipNestedRuns.fetch_add(1, std::memory_order_relaxed);
        tSubMipPhase = phase;
    }
    SubMipPhaseScope(const SubMipPhaseScope&) = delete;
    SubMipPhaseScope& operator=(const SubMipPhaseScope&) = delete;
    ~SubMipPhaseScope() { tSubMipPhase = before_; }

private:
    SubMipPhase before_;
};

}  // namespace tvo

#endif  // TVO_HEURISTIC_HEURTOOLS_PHASE_H
