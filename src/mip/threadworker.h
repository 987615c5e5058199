// The thread side of the branch-and-cut driver's workers: the runnable that processes a worker's
// node on a pool thread, the holder that carries its exception to the master thread, and the two
// notifications of the hand-over.
#ifndef TVO_MIP_THREADWORKER_H
#define TVO_MIP_THREADWORKER_H

#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

#include "mip/workerthreads.h"

namespace tvo {

class TreeWorker;

// The exception of a worker's last threaded run. Only the worker thread stores, only the master
// reads; the mutex orders the two.
class ExceptionTransfer {
public:
    // Stores e and wakes every waiter.
    void SetException(std::exception_ptr& e);
    bool HasException();
    // Waits until an exception is stored, then hands out a pointer to it (the holder keeps it).
    std::exception_ptr WaitForException();
    // Forgets a stored exception: the master does so before the worker's next threaded run.
    void Clear();

private:
    bool hasException_ = false;
    std::exception_ptr exception_;
    std::mutex mutex_;
    std::condition_variable stored_;
};

// Posted by a worker thread to the driver's queue each time it ends a node.
class FinishedBasisSelectionNotification : public Notification {
public:
    FinishedBasisSelectionNotification(int workerIdx, long long nodeNumber)
        : workerIdx_(workerIdx), nodeNumber_(nodeNumber) {}
    int GetWorkerIdx() const { return workerIdx_; }
    long long GetNodeNumber() const { return nodeNumber_; }

private:
    int workerIdx_;
    long long nodeNumber_;
};

// Posted by the master to a running worker's own queue when the workers are stopped.
class TerminationNotification : public Notification {
public:
    TerminationNotification(int workerIdx, long long nodeNumber, int code)
        : workerIdx_(workerIdx), nodeNumber_(nodeNumber), code_(code) {}
    int GetWorkerIdx() const { return workerIdx_; }
    long long GetNodeNumber() const { return nodeNumber_; }
    int GetCode() const { return code_; }

private:
    int workerIdx_;
    long long nodeNumber_;
    int code_;
};

// Processes its tree worker's current node on a pool thread. The three references point at the
// driver's slots, which stay in place while the driver lives.
class ThreadWorker : public Runnable {
public:
    ThreadWorker(TreeWorker& worker, std::shared_ptr<std::atomic<bool>>& finishedFlag,
                 std::shared_ptr<std::atomic<bool>>& resultFlag,
                 std::shared_ptr<ExceptionTransfer>& exception);
    ~ThreadWorker() override;
    void run() override;

private:
    TreeWorker& worker_;
    std::shared_ptr<std::atomic<bool>>& finishedFlag_;
    std::shared_ptr<std::atomic<bool>>& resultFlag_;
    std::shared_ptr<ExceptionTransfer>& exception_;
};

}  // namespace tvo

#endif  // TVO_MIP_THREADWORKER_H
