// The elimination pass: the substitutions through equality rows (implied free column doubletons,
// blocks of equality doubletons and tripletons, blocks of implied free columns) in a fixed order,
// with the cheap pass and a refresh of the activity sums between them. The pass is a record of its
// own because the doubleton and tripleton blocks write what their postsolve needs into a scratch
// matrix that must live until postsolve; pushed before the reductions it runs, it is undone after
// all of them.
#ifndef TVO_PRESOLVE_PRESOLVEELIMINATOR_H
#define TVO_PRESOLVE_PRESOLVEELIMINATOR_H

#include "presolve/presolveaction.h"

namespace tvo {

class Matrix;
class PresolveWorkWrapper;
template <class T>
class Sol;

class PresolveEliminator : public PresolveAction {
public:
    PresolveEliminator() : PresolveAction(ActEliminator) {}
    ~PresolveEliminator() override;

    // One pass over the working problem of work; the record must already be on the stack.
    void Presolve(PresolveStats& stats, PresolveWorkWrapper& work);
    // Takes write access to the keys and values of s, which marks it defined with unknown status.
    void PresolveSol(Sol<double>& s, PresolveWorkWrapper& work);
    // Applies and frees the change caches the reductions of the pass left, then drops the matrix.
    void Postsolve(PresolveStats& stats, PostsolveWorkWrapper& work) override;

    Matrix* elimMatrix = nullptr;  // owned; one row per working row when the pass ran

private:
    void FreeMatrix();
};

}  // namespace tvo

#endif  // TVO_PRESOLVE_PRESOLVEELIMINATOR_H
