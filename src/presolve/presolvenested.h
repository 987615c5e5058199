// Records that a reduction creates on its way: pushed by the reduction itself, so they lie directly
// beneath their owner, whose postsolve undoes and frees them.
#ifndef TVO_PRESOLVE_PRESOLVENESTED_H
#define TVO_PRESOLVE_PRESOLVENESTED_H

#include "presolve/internpresolve.h"
#include "presolve/postsolveworkwrapper.h"
#include "tools/exc.h"

namespace tvo {

// Marks a reduction as running for the debug solution checks while in scope.
class RunningAction {
public:
    explicit RunningAction(InternPresolve& presolve) : presolve_(presolve) { presolve_.EnterAction(); }
    ~RunningAction() { presolve_.LeaveAction(); }
    RunningAction(const RunningAction&) = delete;
    RunningAction& operator=(const RunningAction&) = delete;

private:
    InternPresolve& presolve_;
};

// Takes a record of class A, runs f on it and pushes it; a failure gives the record back.
template <class A, class F>
A* RunAndPush(InternPresolve& presolve, F f) {
    A* action = presolve.TakeAction<A>();
    try {
        RunningAction running(presolve);
        f(*action);
    } catch (...) {
        presolve.FreeStackItem(action);
        throw;
    }
    presolve.PushAction(action);
    return action;
}

// The top record, which must have the type code (33 otherwise).
inline PresolveAction& NestedTop(int type, PostsolveWorkWrapper& post) {
    if (post.stack_->empty() || post.stack_->back()->type != type) TVO_THROW(TvoRetPosBug);
    return *post.stack_->back();
}

// Pops the top record, which must have the type code (33 otherwise), undoes and frees it.
inline void UndoNested(int type, PresolveStats& stats, PostsolveWorkWrapper& post) {
    TVO_TRY {
        PresolveAction* inner = &NestedTop(type, post);
        post.stack_->pop_back();
        try {
            inner->Postsolve(stats, post);
        } catch (...) {
            post.presolve_->FreeStackItem(inner);
            throw;
        }
        post.presolve_->FreeStackItem(inner);
    }
    TVO_CATCH
}

// Substitutes a column singleton out through its equality row and pushes the record; false, with
// nothing changed and nothing pushed, when the reduction refuses the pivot.
inline bool SubstituteColumnSingleton(InternPresolve& presolve, int col, PresolveWorkWrapper& work,
                                      bool updateSums) {
    PresolveColumnSingleton* c = presolve.TakeAction<PresolveColumnSingleton>();
    try {
        RunningAction running(presolve);
        c->Presolve(col, presolve.stats_, work, updateSums);
    } catch (...) {
        presolve.FreeStackItem(c);
        throw;
    }
    if (c->Refused()) {
        presolve.FreeStackItem(c);
        return false;
    }
    presolve.PushAction(c);
    return true;
}

}  // namespace tvo

#endif  // TVO_PRESOLVE_PRESOLVENESTED_H
