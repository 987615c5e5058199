// Domain propagation: implication propagation into a tree worker's node and global bounds.
#include "mip/domainpropagation.h"
#include "tree/treeworker.h"

namespace tvo {

namespace {

// Redirects implied bounds from the local data to a tree worker: DoImplicationPropagation wraps
// the worker in an adapter and runs the shared propagation with it, or runs it without a target
// when no worker is given. The adapter holds only a reference, so the worker must outlive it.
class WorkerBoundTarget : public DomainPropagation::ImpliedBoundTarget {
public:
    explicit WorkerBoundTarget(TreeWorker& w) : w_(w) {}
    // As b is a reference, a value adjusted here would be the one the propagation then passes to
    // Local.
    bool Global(int item, double& b, bool lower) override {
        return lower ? w_.UpdateGlobalLoBnd(item, b, true) : w_.UpdateGlobalUpBnd(item, b, true);
    }
    bool Local(int item, double b, bool lower, bool alsoGlobal, bool noEffect, bool updateProp,
               bool updateLogics) override {
        return lower ? w_.UpdateLocalLoBnd(item, b, alsoGlobal, noEffect, updateProp, updateLogics)
                     : w_.UpdateLocalUpBnd(item, b, alsoGlobal, noEffect, updateProp, updateLogics);
    }
    bool IsRoot() override { return w_.IsRootNode(); }

private:
    TreeWorker& w_;
};

}  // namespace

DomainPropRet DomainPropagation::DoImplicationPropagation(int& numChanges, int& numNewBounds, int& numFixed,
                                                          int& numFixedInteger, long long workLimit,
                                                          TreeWorker* worker, bool allItems) {
    (void)workLimit;  // the candidates are few; every one is visited
    if (worker == nullptr)
        return RunImplicationPropagation(numChanges, numNewBounds, numFixed, numFixedInteger, nullptr,
                                         allItems);
    // A stack object is enough, since the propagation uses the target only during the call and
    // stores no pointer to it.
    WorkerBoundTarget target(*worker);
    return RunImplicationPropagation(numChanges, numNewBounds, numFixed, numFixedInteger, &target, allItems);
}

}  // namespace tvo
