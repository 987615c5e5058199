// The cut pool's wrappers that run a body under its reader-writer lock. Included by the pool's
// own files only.
#ifndef TVO_CUTS_CUTPOOL_CUTPOOL_LOCK_H
#define TVO_CUTS_CUTPOOL_CUTPOOL_LOCK_H

#include "cuts/cutpool/cutpool.h"
#include "tools/poollock.h"

namespace tvo {

template <class F>
auto CutPool::Exclusive(F&& body) -> decltype(body()) {
    return RunExclusive(*mutex_, shared_, static_cast<F&&>(body));
}

template <class F>
auto CutPool::Shared(F&& body) const -> decltype(body()) {
    return RunShared(*mutex_, shared_, static_cast<F&&>(body));
}

}  // namespace tvo

#endif  // TVO_CUTS_CUTPOOL_CUTPOOL_LOCK_H
