/*
 * Forwards pool and queue calls to the plug-in's table of C functions and turns its result codes
 * back into exceptions. A pool fetches the table when constructed, a queue with its first note.
 * Notes and tasks cross as void pointers, and the callbacks ReleaseNote and RunTask restore their
 * types.
 */
#include "mip/workerthreads.h"

#include <mutex>
#include <new>

#include "mip/workerthreads_plugin.h"
#include "tools/assertion.h"
#include "tools/exc.h"
#include "tools/plugin.h"

namespace tvo {

namespace {

// A function added to the table needs a term here as well.
bool Complete(const TvoThreadsPluginApi& api) {
    return api.poolCreate && api.poolDestroy && api.poolAddCapacity && api.poolStart && api.poolStopAll &&
           api.queueCreate && api.queueDestroy && api.queueEnqueue && api.queueDequeue &&
           api.queueWakeUpAll && api.queueSize;
}

const TvoThreadsPluginApi& Api() {
    std::string why;
    const TvoThreadsPluginApi* api = WorkerThreadsPlugin(why);
    if (api == nullptr) TVO_THROW(TvoRetUnkError);
    return *api;
}

// The plug-in catches its exceptions and reports codes; memory exhaustion becomes std::bad_alloc
// again here.
void Check(int result) {
    if (result == TVO_THREADS_NO_MEMORY) throw std::bad_alloc();
    if (result != TVO_THREADS_OK) TVO_THROW(TvoRetPosBug);
}

// The cast must name Notification, the type the pointer had when enqueueNotification passed it on.
void ReleaseNote(void* note) {
    delete static_cast<Notification*>(note);
}

void RunTask(void* task) {
    try {
        static_cast<Runnable*>(task)->run();
    } catch (...) {
        TvoAssertionFailedNoThrow("Runnable::run", __PRETTY_FUNCTION__, __FILE__, __LINE__);
    }
}

}  // namespace

const TvoThreadsPluginApi* WorkerThreadsPlugin(std::string& why) {
    // Only a success is kept: a failure may have been passing (out of memory, a file being
    // installed), and an opened plug-in is never closed.
    static std::mutex loadMutex;
    static const TvoThreadsPluginApi* loaded = nullptr;
    const std::lock_guard<std::mutex> lock(loadMutex);
    if (loaded == nullptr)
        loaded = OpenPluginTable<TvoThreadsPluginApi>(TVO_THREADS_PLUGIN_FILE, TVO_THREADS_PLUGIN_ENTRY,
                                                      TVO_THREADS_PLUGIN_ABI, "The worker-thread plug-in",
                                                      Complete, why);
    return loaded;
}

NotificationQueue::NotificationQueue() = default;

// Notes still queued are deleted through ReleaseNote.
NotificationQueue::~NotificationQueue() {
    TvoNoteQueue* queue = queue_.load(std::memory_order_acquire);
    if (queue != nullptr) api_->queueDestroy(queue);
}

TvoNoteQueue* NotificationQueue::Open() {
    TvoNoteQueue* queue = queue_.load(std::memory_order_acquire);
    if (queue != nullptr) return queue;
    const std::lock_guard<std::mutex> lock(openMutex_);
    // Another thread may have made the queue while this one waited; the mutex already orders this
    // read, so relaxed is enough.
    queue = queue_.load(std::memory_order_relaxed);
    if (queue == nullptr) {
        const TvoThreadsPluginApi& api = Api();
        Check(api.queueCreate(ReleaseNote, &queue));
        api_ = &api;
        // Published last: a thread that sees the pointer through an acquire load also sees api_.
        // If creation raises, queue_ stays null and the next call tries again.
        queue_.store(queue, std::memory_order_release);
    }
    return queue;
}

void NotificationQueue::enqueueNotification(Notification* note) {
    TvoNoteQueue* queue = nullptr;
    try {
        queue = Open();
    } catch (...) {
        delete note;
        throw;
    }
    // No delete on failure here: the plug-in has already released the note, and a second delete
    // would free it twice.
    Check(api_->queueEnqueue(queue, note));
}

// A queue that was never made holds nothing, and nobody can wait on it.
std::unique_ptr<Notification> NotificationQueue::dequeueNotification() {
    TvoNoteQueue* queue = queue_.load(std::memory_order_acquire);
    if (queue == nullptr) return nullptr;
    return std::unique_ptr<Notification>(static_cast<Notification*>(api_->queueDequeue(queue)));
}

void NotificationQueue::wakeUpAll() {
    TvoNoteQueue* queue = queue_.load(std::memory_order_acquire);
    if (queue != nullptr) api_->queueWakeUpAll(queue);
}

int NotificationQueue::size() const {
    const TvoNoteQueue* queue = queue_.load(std::memory_order_acquire);
    return queue != nullptr ? api_->queueSize(queue) : 0;
}

ThreadPool::ThreadPool(int minCapacity, int maxCapacity, int idleSeconds) : api_(Api()) {
    // On failure the constructor raises and the destructor does not run; the plug-in leaves no
    // pool behind.
    Check(api_.poolCreate(minCapacity, maxCapacity, idleSeconds, &pool_));
}

ThreadPool::~ThreadPool() {
    api_.poolDestroy(pool_);
}

void ThreadPool::addCapacity(int n) {
    Check(api_.poolAddCapacity(pool_, n));
}

void ThreadPool::start(Runnable& target) {
    // Poco's pool throws when it is full and no thread is free, which surfaces here as
    // TvoRetPosBug, with the task not run.
    Check(api_.poolStart(pool_, RunTask, &target));
}

void ThreadPool::stopAll() {
    api_.poolStopAll(pool_);
}

}  // namespace tvo
