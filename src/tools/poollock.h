// The reader-writer lock of the pools that several worker threads share, and the wrappers that run
// a body under it. Boost's shared mutex: readers never wait for one another, a writer waits until
// the lock is free, and new readers wait while a writer is waiting. A pool used by one thread only
// passes lockOn false and takes no lock. Included by the pools' own files only.
#ifndef TVO_TOOLS_POOLLOCK_H
#define TVO_TOOLS_POOLLOCK_H

#include <boost/thread/locks.hpp>
#include <boost/thread/shared_mutex.hpp>

namespace tvo {

class PoolMutex : public boost::shared_mutex {};

template <class F>
auto RunExclusive(PoolMutex& mutex, bool lockOn, F&& body) -> decltype(body()) {
    boost::unique_lock<boost::shared_mutex> lock(mutex, boost::defer_lock);
    if (lockOn) lock.lock();
    return body();
}

template <class F>
auto RunShared(PoolMutex& mutex, bool lockOn, F&& body) -> decltype(body()) {
    boost::shared_lock<boost::shared_mutex> lock(mutex, boost::defer_lock);
    if (lockOn) lock.lock();
    return body();
}

}  // namespace tvo

#endif  // TVO_TOOLS_POOLLOCK_H
