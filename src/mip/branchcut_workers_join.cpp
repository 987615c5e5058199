// The branch-and-cut driver's workers seen from the master: which one has finished or is free,
// waiting for one, a worker thread's exception carried over, and stopping them all.
#include <exception>

#include "mip/branchcut.h"
#include "mip/threadworker.h"
#include "mip/workerthreads.h"
#include "tools/assertion.h"
#include "tools/exc.h"
#include "tree/tree.h"

namespace tvo {

namespace {

bool IsRaised(const std::shared_ptr<std::atomic<bool>>& flag) {
    TVO_ASSERT(flag != nullptr);
    return flag->load();
}

// Visits 0 .. n-1, or n-1 .. 0, until visit returns true; the index it stopped at, or -1.
template <class Visit>
int ScanWorkers(std::size_t n, bool ascending, Visit visit) {
    for (std::size_t step = 0; step < n; ++step) {
        const std::size_t k = ascending ? step : n - 1 - step;
        if (visit(k)) return static_cast<int>(k);
    }
    return -1;
}

// The first busy worker with its result flag up, in the given order; -1 when none.
int FindFinished(const TvoVector<int>& states, const TvoVector<std::shared_ptr<std::atomic<bool>>>& flags,
                 bool ascending) {
    return ScanWorkers(states.size(), ascending,
                       [&](std::size_t k) { return states[k] == BranchCutWorkerBusy && IsRaised(flags[k]); });
}

}  // namespace

bool BranchCut::HasFinishedWorker() {
    TVO_TRY {
        return FindFinished(workerStates_, resultFlags_, true) >= 0;
    }
    TVO_CATCH
}

TreeWorker* BranchCut::GetFinishedWorker(bool ascending) {
    TVO_TRY {
        const int i = FindFinished(workerStates_, resultFlags_, ascending);
        if (i < 0) return nullptr;
        const std::size_t k = static_cast<std::size_t>(i);
        // The result flag stays up: collecting the result reads it.
        workerStates_[k] = BranchCutWorkerIdle;
        workerNodes_[k] = nullptr;
        --busyCount_;
        return &tree_->GetTreeWorker(i);
    }
    TVO_CATCH
}

TreeWorker* BranchCut::GetFreeWorker(bool anyQueue, bool ascending) {
    TVO_TRY {
        const int i = ScanWorkers(workerStates_.size(), ascending, [this, anyQueue](std::size_t k) {
            const int state = workerStates_[k];
            if (state != BranchCutWorkerNeverStarted && state != BranchCutWorkerIdle) return false;
            return anyQueue || tree_->GetTreeWorker(static_cast<int>(k)).GetQueueSize() > 0;
        });
        return i < 0 ? nullptr : &tree_->GetTreeWorker(i);
    }
    TVO_CATCH
}

void BranchCut::WaitForOneWorker() {
    TVO_TRY {
        TVO_ASSERT(finishedFlag_ != nullptr);
        std::atomic<bool>& finished = *finishedFlag_;
        // A finished node is noticed at the next read: the master spins rather than sleeps.
        while (!finished.load()) {
        }
        finished.exchange(false);
        // Only a wake-up: the decisions are taken on the workers' result flags, so one
        // notification is taken whatever worker posted it, and none may be there yet.
        const std::unique_ptr<Notification> note = finishedQueue_->dequeueNotification();
        if (note != nullptr && dynamic_cast<FinishedBasisSelectionNotification*>(note.get()) == nullptr)
            TVO_THROW(TvoRetPosBug);
    }
    TVO_CATCH
}

void BranchCut::CheckWorkerExceptions() {
    TVO_TRY {
        const int i = ScanWorkers(workerStates_.size(), true, [this](std::size_t k) {
            if (workerStates_[k] != BranchCutWorkerBusy || !IsRaised(resultFlags_[k])) return false;
            TVO_ASSERT(exceptions_[k] != nullptr);
            return exceptions_[k]->HasException();
        });
        if (i < 0) return;
        const std::size_t k = static_cast<std::size_t>(i);
        workerStates_[k] = BranchCutWorkerIdle;
        resultFlags_[k]->exchange(false);
        --busyCount_;
        // Raised here as it was on the worker thread: an Exc keeps its code and back-trace and
        // gains this function's entry on its way out.
        std::rethrow_exception(exceptions_[k]->WaitForException());
    }
    TVO_CATCH
}

void BranchCut::StopWorkers() {
    TVO_TRY {
        if (busyCount_ == 0) return;
        InterruptWorkers();
        JoinAllWorkers();
        // Results not collected yet are dropped with the states.
        for (int& state : workerStates_) state = BranchCutWorkerIdle;
        busyCount_ = 0;
        finishedQueue_->wakeUpAll();
    }
    TVO_CATCH
}

void BranchCut::InterruptWorkers() {
    TVO_TRY {
        for (std::size_t k = 0; k < workerStates_.size(); ++k)
            if (workerStates_[k] == BranchCutWorkerBusy && !IsRaised(resultFlags_[k]))
                tree_->GetTreeWorker(static_cast<int>(k)).PostTerminationNotification();
    }
    TVO_CATCH
}

void BranchCut::JoinAllWorkers() {
    TVO_TRY {
        const auto running = [this] {
            for (std::size_t k = 0; k < workerStates_.size(); ++k)
                if (workerStates_[k] == BranchCutWorkerBusy && !IsRaised(resultFlags_[k])) return true;
            return false;
        };
        while (running()) WaitForOneWorker();
    }
    TVO_CATCH
}

}  // namespace tvo
