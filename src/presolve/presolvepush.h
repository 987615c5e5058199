// One record taken from its pool, applied and pushed on the action stack; a record whose apply
// fails goes back to its pool instead.
#ifndef TVO_PRESOLVE_PRESOLVEPUSH_H
#define TVO_PRESOLVE_PRESOLVEPUSH_H

namespace tvo {

// presolve: the presolve object; apply(A&) runs the record's Presolve.
template <class A, class P, class F>
A* ApplyAndPush(P& presolve, F apply) {
    A* action = presolve.template TakeAction<A>();
    try {
        apply(*action);
    } catch (...) {
        presolve.FreeStackItem(action);
        throw;
    }
    presolve.PushAction(action);
    return action;
}

}  // namespace tvo

#endif  // TVO_PRESOLVE_PRESOLVEPUSH_H
