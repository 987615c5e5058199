// The branch-and-cut driver's workers: their creation, and the hand-over of a node to a worker
// with its share of the threads, inline with one worker and on a pool thread with more.
#include <cmath>
#include <string>

#include "mip/branchcut.h"
#include "mip/threadworker.h"
#include "mip/workerthreads.h"
#include "tools/assertion.h"
#include "tools/exc.h"
#include "tools/tools.h"
#include "tools/utf.h"
#include "tree/tree.h"
#include "tree/treeworker_make.h"

namespace tvo {

namespace {

// The pool's shape before SetupWorkers' raise: the dependency's defaults, threads idle for a
// minute before they end.
constexpr int kPoolMinCapacity = 2;
constexpr int kPoolMaxCapacity = 16;
constexpr int kPoolIdleSeconds = 60;

// Opens the worker-thread plug-in, which only nodes on pool threads need; a plug-in that cannot be
// opened is a fault of the installation, told with its reason.
void RequireWorkerThreads(Tools& tools) {
    std::string why;
    if (WorkerThreadsPlugin(why) != nullptr) return;
    std::wstring text;
    TvoFromUtf8(why, text);
    tools.Logs(TvoStrError, LogSrcMip, false) << text << std::endl;
    TVO_THROW(TvoRetUnkError);
}

// The threads a node may use: all n at the root, otherwise an even share of what is not handed
// out among the open nodes. Taken in double so that no leaf count or shortfall can overflow or
// divide by zero on the way; anything below one thread (or not a number) is one.
int NodeThreadBudget(bool root, int n, int handedOut, long long leaves) {
    const double share = root ? static_cast<double>(n)
                              : std::trunc((static_cast<double>(n) - static_cast<double>(handedOut)) /
                                           static_cast<double>(leaves));
    if (!(share >= 1.0) || std::isinf(share)) return 1;
    return static_cast<int>(share);
}

}  // namespace

void BranchCut::SetupWorkers(int n) {
    TVO_TRY {
        // The thread workers refer into the per-worker lists, so the lists are filled once, over a
        // tree whose worker indices start at 0.
        if (n < 1 || !workerStates_.empty() || tree_->GetNumWorkers() != 0) TVO_THROW(TvoRetPosBug);
        finishedFlag_ = std::make_shared<std::atomic<bool>>(false);
        // The pool is built at the first threaded hand-over and gets the raise by n then.
        const std::size_t count = static_cast<std::size_t>(n);
        workerStates_.reserve(count);
        workerNodes_.reserve(count);
        resultFlags_.reserve(count);
        exceptions_.reserve(count);
        threadWorkers_.reserve(count);
        for (int k = 0; k < n; ++k) {
            tree_->AddTreeWorker(intParams_, dbParams_, *intInfo_, *dbInfo_, numCons_, numVars_, consData_,
                                 varsData_, matrixByCol_, matrixByRow_, consData_, varsData_, *lpSol_,
                                 *lpSol_, solPool_, hotPool_, *finishedQueue_, callback_, userData_,
                                 objConst_);
            exceptions_.push_back(std::make_shared<ExceptionTransfer>());
            resultFlags_.push_back(std::make_shared<std::atomic<bool>>(false));
            workerStates_.push_back(BranchCutWorkerNeverStarted);
            workerNodes_.push_back(nullptr);
        }
        for (std::size_t i = 0; i < count; ++i)
            threadWorkers_.push_back(std::make_shared<ThreadWorker>(
                tree_->GetTreeWorker(static_cast<int>(i)), finishedFlag_, resultFlags_[i], exceptions_[i]));
        statInt_[BranchCutStatIntNumWorkers] = n;
    }
    TVO_CATCH
}

void BranchCut::StartBasisSelection(TreeWorker& worker) {
    TVO_TRY {
        const int i = worker.GetWorkerIdx();
        const int n = tree_->GetNumWorkers();
        if (i < 0 || i >= n) TVO_THROW(TvoRetPosBug);
        const std::size_t k = static_cast<std::size_t>(i);
        TVO_ASSERT(k < workerStates_.size() && k < threadWorkers_.size());
        // Only the tree's own worker of that index has the driver's records, a busy worker still
        // holds a node, and a worker without a node has nothing to process.
        if (&tree_->GetTreeWorker(i) != &worker || workerStates_[k] == BranchCutWorkerBusy ||
            worker.GetNodeRW() == nullptr)
            TVO_THROW(TvoRetPosBug);
        if (n >= 2 && !threadPool_) {
            RequireWorkerThreads(*tools_);
            threadPool_ = MakeOwned<ThreadPool>(kPoolMinCapacity, kPoolMaxCapacity, kPoolIdleSeconds);
            threadPool_->addCapacity(n);
        }

        const int budget = NodeThreadBudget(worker.IsRootNode(), n, threadsHandedOut_, tree_->GetNumLeaves());
        worker.GetIntParam().GetElem(TvoPrmIntNumThreads).Get(ParamCur) = budget;
        threadsHandedOut_ += budget;

        std::atomic<bool>* result = resultFlags_[k].get();
        TVO_ASSERT(result != nullptr);
        const int stateBefore = workerStates_[k];
        Node* nodeBefore = workerNodes_[k];
        if (n >= 2) {
            TVO_ASSERT(threadWorkers_[k] != nullptr && exceptions_[k] != nullptr && finishedFlag_ != nullptr);
            const bool raisedBefore = result->exchange(false);
            exceptions_[k]->Clear();
            workerStates_[k] = BranchCutWorkerBusy;
            workerNodes_[k] = worker.GetNodeRW();
            ++busyCount_;
            try {
                threadPool_->start(*threadWorkers_[k]);
            } catch (...) {
                // No thread took the node: the worker is as before, so nothing waits for it.
                result->exchange(raisedBefore);
                workerStates_[k] = stateBefore;
                workerNodes_[k] = nodeBefore;
                --busyCount_;
                threadsHandedOut_ -= budget;
                throw;
            }
            return;
        }

        workerStates_[k] = BranchCutWorkerBusy;
        workerNodes_[k] = worker.GetNodeRW();
        ++busyCount_;
        try {
            worker.BasisSelection();
        } catch (...) {
            // The worker is idle again before the failure goes on, so stopping finds nothing running.
            result->exchange(true);
            workerStates_[k] = BranchCutWorkerIdle;
            --busyCount_;
            throw;
        }
        result->exchange(true);
    }
    TVO_CATCH
}

}  // namespace tvo
