/*
 * Sets up the pools behind the allocator and keeps process-wide atomic counters that make one
 * chosen allocation fail.
 */
#include "memmanager/memalloc.h"

namespace tvo {

namespace detail {
std::atomic<bool> allocFailureArmed(false);
namespace {
std::atomic<long long> allocationsLeft(0);
std::atomic<long long> allocationsCounted(0);
std::atomic<bool> failureAbsorbed(false);
}  // namespace

void NoteAbsorbedAllocationFailure() {
    failureAbsorbed.store(true, std::memory_order_relaxed);
}

bool CountAllocation() {
    allocationsCounted.fetch_add(1, std::memory_order_relaxed);
    // fetch_sub returns the value before the decrement: armed with 3, successive calls see 3, 2,
    // 1, so only the third returns true.
    return allocationsLeft.fetch_sub(1, std::memory_order_relaxed) == 1;
}
}  // namespace detail

void FailCountedAllocation(long long k) {
    detail::allocationsCounted.store(0, std::memory_order_relaxed);
    detail::allocationsLeft.store(k > 0 ? k : 0, std::memory_order_relaxed);
    detail::allocFailureArmed.store(k > 0, std::memory_order_relaxed);
}

// Stays 0 after disarming, because AllocCWay counts only while the flag is set.
long long CountedAllocations() {
    return detail::allocationsCounted.load(std::memory_order_relaxed);
}

bool TakeAbsorbedAllocationFailure() {
    return detail::failureAbsorbed.exchange(false, std::memory_order_relaxed);
}

MemAlloc::MemAlloc(Tools* owner) : owner_(owner), stats_(owner) {
    // Pool k - 1 serves k-byte blocks: three 4-byte ints need 8 + 12 = 20 bytes, hence pools_[19].
    TVO_TRY {
        for (unsigned long k = 1; k <= kMaxPooled; ++k) pools_[k - 1].SetSize(k, 100);
    }
    TVO_CATCH
}

MemAlloc::~MemAlloc() {}

}  // namespace tvo
