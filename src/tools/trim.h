// Giving back the spare capacity of a counted vector.
#ifndef TVO_TOOLS_TRIM_H
#define TVO_TOOLS_TRIM_H

#include <vector>

#include "memmanager/memstl.h"
#include "tools/exc.h"

namespace tvo {

// When the capacity of v exceeds trunc(trigger * n), reallocates v to exactly trunc(n * target)
// elements, through its own allocator and class, and leaves its size at n. The spare slots n ...
// capacity - 1 hold fill; elements added below n are zero. n must be 0 or more.
template <class T>
void TrimVectorCapacity(std::vector<T, MemStl<T>>& v, int n, double trigger, double target, T fill) {
    TVO_TRY {
        // Truncated in 64 bits: the products may exceed the int range for large n.
        const unsigned long capacity = v.capacity();
        const long long trig = static_cast<long long>(trigger * n);
        if (static_cast<long long>(capacity) <= trig) return;
        const long long t = static_cast<long long>(n * target);
        if (static_cast<long long>(capacity) <= t) return;
        v.resize(static_cast<size_t>(t));
        for (long long i = n; i < t; ++i) v[static_cast<size_t>(i)] = fill;
        {
            // A copy is allocated to exactly its size (none when t is 0); the old block goes back
            // when the copy, now holding it, is destroyed.
            std::vector<T, MemStl<T>> exact(v);
            exact.swap(v);
        }
        v.resize(static_cast<size_t>(n));
    }
    TVO_CATCH
}

}  // namespace tvo

#endif  // TVO_TOOLS_TRIM_H
