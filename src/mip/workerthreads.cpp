#include "mip/workerthreads.h"

#include <mutex>
#include <new>

#include "mip/workerthreads_plugin.h"
#include "tools/assertion.h"
#include "tools/exc.h"
#include "tools/plugin.h"

namespace tvo {

namespace {

bool Complete(const TvoThreadsPluginApi& api) {
    return api.poolCreate && api.poolDestroy && api.poolAddCapacity && api.poolStart && api.poolStopAll &&
           api.queueCreate && api.queueDestroy && api.queueEnqueue && api.queueDequeue &&
           api.queueWakeUpAll && api.queueSize;
}

const TvoThreadsPluginApi& Api() {
    std::string why;
    const TvoThreadsPluginApi* api = WorkerThreadsPlugin(why);
    if (api == nullptr) TVO_THROW(TvoRetPosBug);
    return *api;
}

void Check(int result) {
    if (result == TVO_THREADS_NO_MEMORY) throw std::bad_alloc();
    if (result != TVO_THREADS_OK) TVO_THROW(TvoRetPosBug);
}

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
    // Loaded once: a failure is as lasting as the files beside the library.
    static std::mutex loadMutex;
    static bool tried = false;
    static const TvoThreadsPluginApi* loaded = nullptr;
    static std::string failure;
    const std::lock_guard<std::mutex> lock(loadMutex);
    if (!tried) {
        loaded = OpenPluginTable<TvoThreadsPluginApi>(TVO_THREADS_PLUGIN_FILE, TVO_THREADS_PLUGIN_ENTRY,
                                                      TVO_THREADS_PLUGIN_ABI, "The worker-thread plug-in",
                                                      Complete, failure);
        tried = true;
    }
    if (loaded == nullptr) why = failure;
    return loaded;
}

NotificationQueue::NotificationQueue() : api_(Api()) {
    Check(api_.queueCreate(ReleaseNote, &queue_));
}

NotificationQueue::~NotificationQueue() {
    api_.queueDestroy(queue_);
}

void NotificationQueue::enqueueNotification(Notification* note) {
    Check(api_.queueEnqueue(queue_, note));
}

std::unique_ptr<Notification> NotificationQueue::dequeueNotification() {
    return std::unique_ptr<Notification>(static_cast<Notification*>(api_.queueDequeue(queue_)));
}

void NotificationQueue::wakeUpAll() {
    api_.queueWakeUpAll(queue_);
}

int NotificationQueue::size() const {
    return api_.queueSize(queue_);
}

ThreadPool::ThreadPool(int minCapacity, int maxCapacity, int idleSeconds) : api_(Api()) {
    Check(api_.poolCreate(minCapacity, maxCapacity, idleSeconds, &pool_));
}

ThreadPool::~ThreadPool() {
    api_.poolDestroy(pool_);
}

void ThreadPool::addCapacity(int n) {
    Check(api_.poolAddCapacity(pool_, n));
}

void ThreadPool::start(Runnable& target) {
    Check(api_.poolStart(pool_, RunTask, &target));
}

void ThreadPool::stopAll() {
    api_.poolStopAll(pool_);
}

}  // namespace tvo
