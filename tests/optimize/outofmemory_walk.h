// Out of memory at chosen counted allocations of a call, and the memory a model holds: what the
// out-of-memory walks of the LP and the MIP path share.
#ifndef TVO_TESTS_OPTIMIZE_OUTOFMEMORY_WALK_H
#define TVO_TESTS_OPTIMIZE_OUTOFMEMORY_WALK_H

#include <gtest/gtest.h>

#include <functional>

#include "memmanager/memalloc.h"
#include "memmanager/memman.h"
#include "optimize/optimize_testutil.h"
#include "tools/tools.h"

namespace tvo {

// Disarms the failure on every way out of a test.
struct DisarmAllocationFailure {
    ~DisarmAllocationFailure() { FailCountedAllocation(0); }
};

// Runs call with the k-th counted allocation failing, for k = first, first + stride, ... until a
// run needs fewer allocations than k; check sees each run's code and whether the failure was met.
// Returns how many allocations the complete run took.
inline long long WalkAllocations(const std::function<int()>& call,
                                 const std::function<void(long long, int, bool)>& check, long long stride = 1,
                                 long long first = 1) {
    DisarmAllocationFailure disarm;
    for (long long k = first;; k += stride) {
        FailCountedAllocation(k);
        const int code = call();
        const long long counted = CountedAllocations();
        const bool failed = counted >= k;
        FailCountedAllocation(0);
        check(k, code, failed);
        if (!failed || ::testing::Test::HasFatalFailure()) return counted;
    }
}

struct MemState {
    long long allocs;
    long long bytes;
    bool operator==(const MemState& o) const { return allocs == o.allocs && bytes == o.bytes; }
};

// What the model's own allocator holds now, in all classes or in one.
inline MemState StateOf(TvoModel model, MemStatTypes stat = MemStatTotal) {
    const MemStats& stats = ModelPeer::GetTools(*ModelOf(model)).GetMem()->GetMemAlloc().GetStats();
    return MemState{stats.GetCurAllocs(stat), stats.GetCurBytes(stat)};
}

}  // namespace tvo

#endif  // TVO_TESTS_OPTIMIZE_OUTOFMEMORY_WALK_H
