// The cut pool's reader-writer lock and the wrappers that run a body under it. Boost's shared
// mutex: readers never wait for one another, a writer waits until the lock is free, and new
// readers wait while a writer is waiting. Included by the pool's own files only.
#ifndef TVO_CUTS_CUTPOOL_CUTPOOL_LOCK_H
#define TVO_CUTS_CUTPOOL_CUTPOOL_LOCK_H

#include <boost/thread/locks.hpp>
#include <boost/thread/shared_mutex.hpp>

#include "cuts/cutpool/cutpool.h"

namespace tvo {

class CutPoolMutex : public boost::shared_mutex {};

template <class F>
auto CutPool::Exclusive(F&& body) -> decltype(body()) {
    boost::unique_lock<boost::shared_mutex> lock(*mutex_, boost::defer_lock);
    if (shared_) lock.lock();
    return body();
}

template <class F>
auto CutPool::Shared(F&& body) const -> decltype(body()) {
    boost::shared_lock<boost::shared_mutex> lock(*mutex_, boost::defer_lock);
    if (shared_) lock.lock();
    return body();
}

}  // namespace tvo

#endif  // TVO_CUTS_CUTPOOL_CUTPOOL_LOCK_H
