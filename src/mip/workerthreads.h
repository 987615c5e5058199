// The branch-and-cut driver's thread pool and notification queues. They are Poco's, reached
// through the worker-thread plug-in (mip/workerthreads_plugin.h), which the library opens when a
// search first builds one, so that a process that never searches never loads Poco.
#ifndef TVO_MIP_WORKERTHREADS_H
#define TVO_MIP_WORKERTHREADS_H

#include <memory>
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
    const TvoThreadsPluginApi& api_;
    TvoNoteQueue* queue_ = nullptr;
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

// The plug-in's table, opened on the first call; null with the reason in why when it cannot be
// found, loaded or is of another revision. The queue and the pool raise TvoRetPosBug then.
const TvoThreadsPluginApi* WorkerThreadsPlugin(std::string& why);

}  // namespace tvo

#endif  // TVO_MIP_WORKERTHREADS_H
