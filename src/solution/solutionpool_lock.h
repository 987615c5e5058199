// The solution pool's wrappers that run a body under its reader-writer lock. Included by the pool's
// own files only.
#ifndef TVO_SOLUTION_SOLUTIONPOOL_LOCK_H
#define TVO_SOLUTION_SOLUTIONPOOL_LOCK_H

#include "solution/solutionpool.h"
#include "tools/poollock.h"

namespace tvo {

template <class F>
auto SolutionPool::Exclusive(F&& body) -> decltype(body()) {
    return RunExclusive(*mutex_, useLocking_, static_cast<F&&>(body));
}

template <class F>
auto SolutionPool::Shared(F&& body) const -> decltype(body()) {
    return RunShared(*mutex_, useLocking_, static_cast<F&&>(body));
}

}  // namespace tvo

#endif  // TVO_SOLUTION_SOLUTIONPOOL_LOCK_H
