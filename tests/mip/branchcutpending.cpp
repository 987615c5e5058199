// Test-only bodies of the driver methods that the driver's bodies call and that later work
// builds. Delete a definition here when its real body exists.
#include <memory>

#include "mip/branchcut.h"
#include "mip/branchcut_workerhook.h"
#include "mip/domainpropagation.h"
#include "tools/exc.h"
#include "tree/tree.h"
#include "tree/treeworker.h"

namespace tvo {

// Worker threads: one worker, processing its node inline on the master thread.
int BranchCutWorkerCount() {
    return 1;
}

void BranchCut::SetupWorkers(int n) {
    if (n != 1 || !workerStates_.empty()) TVO_THROW(TvoRetPosBug);
    finishedFlag_ = std::make_shared<std::atomic<bool>>(false);
    tree_->AddTreeWorker(intParams_, dbParams_, *intInfo_, *dbInfo_, numCons_, numVars_, consData_, varsData_,
                         matrixByCol_, matrixByRow_, consData_, varsData_, *lpSol_, *lpSol_, solPool_,
                         hotPool_, *finishedQueue_, callback_, userData_, objConst_);
    resultFlags_.push_back(std::make_shared<std::atomic<bool>>(false));
    workerStates_.push_back(0);
    workerNodes_.push_back(nullptr);
}

void BranchCut::StartBasisSelection(TreeWorker& worker) {
    const int i = worker.GetWorkerIdx();
    if (i != 0) TVO_THROW(TvoRetPosBug);
    worker.GetIntParam().GetElem(TvoPrmIntNumThreads).Get(ParamCur) = 1;
    ++threadsHandedOut_;
    workerStates_[0] = 2;
    workerNodes_[0] = worker.GetNodeRW();
    ++busyCount_;
    try {
        worker.BasisSelection();
    } catch (...) {
        resultFlags_[0]->exchange(true);
        workerStates_[0] = 1;
        --busyCount_;
        throw;
    }
    resultFlags_[0]->exchange(true);
}

bool BranchCut::HasFinishedWorker() {
    return !workerStates_.empty() && workerStates_[0] == 2 && resultFlags_[0]->load();
}

TreeWorker* BranchCut::GetFinishedWorker(bool) {
    if (!HasFinishedWorker()) return nullptr;
    workerStates_[0] = 1;
    workerNodes_[0] = nullptr;
    --busyCount_;
    return &tree_->GetTreeWorker(0);
}

TreeWorker* BranchCut::GetFreeWorker(bool anyQueue, bool) {
    if (workerStates_.empty() || (workerStates_[0] != 0 && workerStates_[0] != 1)) return nullptr;
    TreeWorker& w = tree_->GetTreeWorker(0);
    return anyQueue || w.GetQueueSize() > 0 ? &w : nullptr;
}

void BranchCut::WaitForOneWorker() {}
void BranchCut::CheckWorkerExceptions() {}
void BranchCut::StopWorkers() {
    for (int& state : workerStates_) state = 1;
    busyCount_ = 0;
}

// Root processing: no global propagation, no fixing, keys and bounds left as the worker has them.
DomainPropRet BranchCut::DoDomainPropagation(int&, int&, int&, int&) {
    return DomainPropRetNone;
}
TvoReturn BranchCut::RootReducedCostFixing(bool& primalInfeasible, bool& dualInfeasible, bool& lpIntegral,
                                           bool) {
    primalInfeasible = dualInfeasible = lpIntegral = false;
    // The effective cutoff is read first, as the fixing does.
    StatGetDb(BranchCutStatDbCutOff);
    return TvoRetOk;
}
void BranchCut::AdjustStatusKeys(Sol<double>&) {}

// Global bounds from the driver's propagation, which the stand-in above never runs.
void BranchCut::SetGlobalSlackType(int, char) {
    TVO_THROW(TvoRetPosBug);
}
void BranchCut::SetGlobalOrgType(int, char) {
    TVO_THROW(TvoRetPosBug);
}
void BranchCut::SetGlobalSlackBnd(int, char, bool, double, double) {
    TVO_THROW(TvoRetPosBug);
}
void BranchCut::SetGlobalOrgBnd(int, char, bool, double, double) {
    TVO_THROW(TvoRetPosBug);
}
void BranchCut::RootUpdateAfterSolve(TreeWorker&) {}

}  // namespace tvo
