// Tree worker: the notifications of the driver's hand-over, posted to the driver's finish queue
// and to the worker's own queue.
#include "mip/threadworker.h"
#include "mip/workerthreads.h"
#include "tools/exc.h"
#include "tree/node.h"
#include "tree/treeworker.h"

namespace tvo {

namespace {

long long NodeNumberOf(const Node* node) {
    return node != nullptr ? node->GetNodeNumber() : -1;
}

}  // namespace

void TreeWorker::NotifyFinished() {
    TVO_TRY {
        if (finishQueue_ == nullptr) TVO_THROW(TvoRetPosBug);
        // The queue takes the only reference.
        finishQueue_->enqueueNotification(
            new FinishedBasisSelectionNotification(workerIdx_, NodeNumberOf(node_)));
    }
    TVO_CATCH
}

void TreeWorker::PostTerminationNotification() {
    TVO_TRY {
        if (!ownQueue_) TVO_THROW(TvoRetPosBug);
        // Reads only the index and the node's number, which the running node leaves alone, and
        // enqueues under the queue's own lock.
        ownQueue_->enqueueNotification(
            new TerminationNotification(workerIdx_, NodeNumberOf(node_), TvoRetInterrupted));
    }
    TVO_CATCH
}

}  // namespace tvo
