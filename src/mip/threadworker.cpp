// The thread side of the driver's workers: a node processed on a pool thread, and its exception
// kept for the master.
#include "mip/threadworker.h"

#include "tree/treeworker.h"

namespace tvo {

void ExceptionTransfer::SetException(std::exception_ptr& e) {
    std::lock_guard<std::mutex> lock(mutex_);
    exception_ = e;
    hasException_ = true;
    stored_.notify_all();
}

bool ExceptionTransfer::HasException() {
    std::lock_guard<std::mutex> lock(mutex_);
    return hasException_;
}

std::exception_ptr ExceptionTransfer::WaitForException() {
    std::unique_lock<std::mutex> lock(mutex_);
    stored_.wait(lock, [this] { return hasException_; });
    return exception_;
}

void ExceptionTransfer::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    exception_ = nullptr;
    hasException_ = false;
}

ThreadWorker::ThreadWorker(TreeWorker& worker, std::shared_ptr<std::atomic<bool>>& finishedFlag,
                           std::shared_ptr<std::atomic<bool>>& resultFlag,
                           std::shared_ptr<ExceptionTransfer>& exception)
    : worker_(worker), finishedFlag_(finishedFlag), resultFlag_(resultFlag), exception_(exception) {}

ThreadWorker::~ThreadWorker() = default;

void ThreadWorker::run() {
    // Own references to the two flags: once the result flag is up the master may collect the
    // worker and end the driver, so the last step must not read through the driver's slots.
    const std::shared_ptr<std::atomic<bool>> result = resultFlag_;
    const std::shared_ptr<std::atomic<bool>> finished = finishedFlag_;
    result->exchange(false);
    // Nothing may leave this function: the master waits for the flags below, and the pool thread
    // has no one to report to.
    try {
        worker_.BasisSelection();
    } catch (...) {
        std::exception_ptr e = std::current_exception();
        try {
            exception_->SetException(e);
        } catch (...) {
            // The holder's lock failed: the node still ends, without its exception.
        }
    }
    try {
        worker_.NotifyFinished();
    } catch (...) {
        // The notification is only a wake-up; a failure to post it is the node's failure unless
        // the node failed already.
        try {
            if (!exception_->HasException()) {
                std::exception_ptr e = std::current_exception();
                exception_->SetException(e);
            }
        } catch (...) {
        }
    }
    // The result flag first: once the master sees it, this thread no longer touches the worker.
    result->exchange(true);
    finished->exchange(true);
}

}  // namespace tvo
