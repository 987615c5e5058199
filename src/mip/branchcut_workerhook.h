// How many tree workers the branch-and-cut search creates. The search runs one worker, inline on
// the calling thread; tests raise the count to run the threaded hand-over of the worker machinery.
#ifndef TVO_MIP_BRANCHCUT_WORKERHOOK_H
#define TVO_MIP_BRANCHCUT_WORKERHOOK_H

namespace tvo {

// The worker count of the next search: 1 unless a test set another.
int BranchCutWorkerCount();

// Test hook: the worker count of the searches that follow; 0 or less restores 1.
void SetBranchCutWorkerCount(int n);

}  // namespace tvo

#endif  // TVO_MIP_BRANCHCUT_WORKERHOOK_H
