// Records that a reduction pushes beneath its own: taken from the pool, filled and pushed in one
// step (given back when filling fails), and at postsolve popped, checked by type code, undone and
// given back by the record that owns them.
#ifndef TVO_PRESOLVE_PRESOLVENESTED_H
#define TVO_PRESOLVE_PRESOLVENESTED_H

#include "presolve/internpresolve.h"
#include "presolve/postsolveworkwrapper.h"
#include "tools/exc.h"

namespace tvo {

// Takes a record of class A, lets f fill it and pushes it; a failure gives it back to its pool.
template <class A, class F>
A* FillAndPush(InternPresolve& presolve, F f) {
    A* action = presolve.TakeAction<A>();
    try {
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

}  // namespace tvo

#endif  // TVO_PRESOLVE_PRESOLVENESTED_H
