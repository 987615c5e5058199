// The worker count of the branch-and-cut search and its test hook.
#include "mip/branchcut_workerhook.h"

#include <atomic>

namespace tvo {

namespace {

// 0: not set. Atomic because independent searches may run on several host threads.
std::atomic<int> hookedWorkerCount{0};

}  // namespace

int BranchCutWorkerCount() {
    const int n = hookedWorkerCount.load();
    return n > 0 ? n : 1;
}

void SetBranchCutWorkerCount(int n) {
    hookedWorkerCount.store(n > 0 ? n : 0);
}

}  // namespace tvo
