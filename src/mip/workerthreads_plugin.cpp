// The worker-thread plug-in: Poco's thread pool and notification queue behind the plain C table
// of mip/workerthreads_plugin.h.
#include <Poco/AutoPtr.h>
#include <Poco/Notification.h>
#include <Poco/NotificationQueue.h>
#include <Poco/Runnable.h>
#include <Poco/ThreadPool.h>

#include <exception>
#include <memory>
#include <new>

#include "mip/workerthreads_plugin.h"

struct TvoThreadPool {
    TvoThreadPool(int minCapacity, int maxCapacity, int idleSeconds)
        : pool(minCapacity, maxCapacity, idleSeconds) {}
    Poco::ThreadPool pool;
};

struct TvoNoteQueue {
    explicit TvoNoteQueue(TvoThreadsReleaseFn releaseFn) : release(releaseFn) {}
    Poco::NotificationQueue queue;
    TvoThreadsReleaseFn release;
};

namespace {

// A note of the library's in a Poco notification: released with the notification unless taken.
class CarriedNote : public Poco::Notification {
public:
    CarriedNote(void* note, TvoThreadsReleaseFn release) : note_(note), release_(release) {}
    void* Take() {
        void* note = note_;
        note_ = nullptr;
        return note;
    }

private:
    ~CarriedNote() override {
        if (note_ != nullptr) release_(note_);
    }
    void* note_;
    TvoThreadsReleaseFn release_;
};

// One task on a pool thread. It frees itself when the task returns: the pool no longer touches
// its target once run() has returned.
class Task : public Poco::Runnable {
public:
    Task(TvoThreadsRunFn run, void* task) : run_(run), task_(task) {}
    void run() override {
        const std::unique_ptr<Task> self(this);
        run_(task_);
    }

private:
    TvoThreadsRunFn run_;
    void* task_;
};

template <class F>
int Guarded(F&& f) {
    try {
        f();
        return TVO_THREADS_OK;
    } catch (const std::bad_alloc&) {
        return TVO_THREADS_NO_MEMORY;
    } catch (...) {
        return TVO_THREADS_FAILED;
    }
}

int PoolCreate(int minCapacity, int maxCapacity, int idleSeconds, TvoThreadPool** pool) {
    *pool = nullptr;
    return Guarded([&] { *pool = new TvoThreadPool(minCapacity, maxCapacity, idleSeconds); });
}

void PoolDestroy(TvoThreadPool* pool) {
    delete pool;
}

int PoolAddCapacity(TvoThreadPool* pool, int n) {
    return Guarded([&] { pool->pool.addCapacity(n); });
}

int PoolStart(TvoThreadPool* pool, TvoThreadsRunFn run, void* task) {
    return Guarded([&] {
        std::unique_ptr<Task> target(new Task(run, task));
        pool->pool.start(*target);
        target.release();  // the thread frees it
    });
}

void PoolStopAll(TvoThreadPool* pool) {
    Guarded([&] { pool->pool.stopAll(); });
}

int QueueCreate(TvoThreadsReleaseFn release, TvoNoteQueue** queue) {
    *queue = nullptr;
    return Guarded([&] { *queue = new TvoNoteQueue(release); });
}

void QueueDestroy(TvoNoteQueue* queue) {
    delete queue;
}

int QueueEnqueue(TvoNoteQueue* queue, void* note) {
    CarriedNote* carried = nullptr;
    const int rc = Guarded([&] { carried = new CarriedNote(note, queue->release); });
    if (rc != TVO_THREADS_OK) {
        queue->release(note);
        return rc;
    }
    // The queue takes the only reference; it releases the notification (and so the note) itself
    // should it fail to store it.
    return Guarded([&] { queue->queue.enqueueNotification(Poco::AutoPtr<Poco::Notification>(carried)); });
}

void* QueueDequeue(TvoNoteQueue* queue) {
    void* note = nullptr;
    Guarded([&] {
        Poco::AutoPtr<Poco::Notification> taken(queue->queue.dequeueNotification());
        auto* carried = dynamic_cast<CarriedNote*>(taken.get());
        if (carried != nullptr) note = carried->Take();
    });
    return note;
}

void QueueWakeUpAll(TvoNoteQueue* queue) {
    Guarded([&] { queue->queue.wakeUpAll(); });
}

int QueueSize(const TvoNoteQueue* queue) {
    return queue->queue.size();
}

const TvoThreadsPluginApi kApi = {
    TVO_THREADS_PLUGIN_ABI,
    sizeof(TvoThreadsPluginApi),
    PoolCreate,
    PoolDestroy,
    PoolAddCapacity,
    PoolStart,
    PoolStopAll,
    QueueCreate,
    QueueDestroy,
    QueueEnqueue,
    QueueDequeue,
    QueueWakeUpAll,
    QueueSize,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const TvoThreadsPluginApi* TvoThreadsPluginEntry(
    unsigned abi) {
    return abi == TVO_THREADS_PLUGIN_ABI ? &kApi : nullptr;
}
