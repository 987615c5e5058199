// The branch-and-cut driver's thread pool and notification queues. They are Poco's, reached
// through the worker-thread plug-in (mip/workerthreads_plugin.h), which the library opens when a
// search first builds a pool or posts a note, so that a process that never runs nodes on threads
// (every search with one worker) never loads Poco nor needs the plug-in's file.
#ifndef TVO_MIP_WORKERTHREADS_H
#define TVO_MIP_WORKERTHREADS_H

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

struct TvoThreadPool;
struct TvoNoteQueue;
struct TvoThreadsPluginApi;

namespace tvo {

// A message between the driver and a worker thread. A queue owns the notifications it holds;
// whoever takes one out owns it.
class Notification {
public:
    virtual ~Notification() = default;
};

// A task the pool runs on one of its threads; run() must not raise.
class Runnable {
public:
    virtual ~Runnable() = default;
    virtual void run() = 0;
};

// The plug-in's queue is made with the first note: a queue that never holds one opens nothing.
class NotificationQueue {
public:
    NotificationQueue();
    ~NotificationQueue();
    NotificationQueue(const NotificationQueue&) = delete;
    NotificationQueue& operator=(const NotificationQueue&) = delete;
    // Takes the notification, also when it raises.
    void enqueueNotification(Notification* note);
    // The oldest notification, or null when the queue is empty; never waits.
    std::unique_ptr<Notification> dequeueNotification();
    void wakeUpAll();
    int size() const;

private:
    // The plug-in's queue, made on the first call.
    TvoNoteQueue* Open();

    std::mutex openMutex_;
    const TvoThreadsPluginApi* api_ = nullptr;  // set before queue_, read only after it
    std::atomic<TvoNoteQueue*> queue_{nullptr};
};

class ThreadPool {
public:
    ThreadPool(int minCapacity, int maxCapacity, int idleSeconds);
    // Stops the threads, waiting for the running tasks.
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;
    void addCapacity(int n);
    // Runs target.run() on a free thread; target must outlive the run.
    void start(Runnable& target);
    void stopAll();

private:
    const TvoThreadsPluginApi& api_;
    TvoThreadPool* pool_ = nullptr;
};

// The plug-in's table, opened on the first call that succeeds; null with the reason in why when it
// cannot be found, loaded or is of another revision, which the queue and the pool raise as
// TvoRetUnkError. A failure is not remembered: the next call tries again, so running out of
// memory while loading (raised as std::bad_alloc) spoils nothing for later.
const TvoThreadsPluginApi* WorkerThreadsPlugin(std::string& why);

}  // namespace tvo

#endif  // TVO_MIP_WORKERTHREADS_H
