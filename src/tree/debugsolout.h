// The node lines of the debug-solution trace: written by every worker thread to standard output
// as UTF-8 text, one node's lines at a time.
#ifndef TVO_TREE_DEBUGSOLOUT_H
#define TVO_TREE_DEBUGSOLOUT_H

#include "cuts/cutpool/cutpool.h"
#include "tree/treeworker.h"

namespace tvo {

// How far a bound may pass the debug solution's value x before a check reports it: relative to
// the value, since rows are compared in the worker's scaled units and values near 1e9 carry
// rounding far above 1e-6.
inline double DebugSolTol(double x) {
    return 1e-6 * (x < 0 ? (x < -1 ? -x : 1) : (x > 1 ? x : 1));
}

// Names the step that runs in the scope in the worker's debug checks; the outer name comes back
// at its end.
class DebugSourceScope {
public:
    DebugSourceScope(TreeWorker& worker, const wchar_t* source)
        : worker_(worker), saved_(worker.GetDebugSource()) {
        worker_.SetDebugSource(source);
    }
    ~DebugSourceScope() { worker_.SetDebugSource(saved_); }
    DebugSourceScope(const DebugSourceScope&) = delete;
    DebugSourceScope& operator=(const DebugSourceScope&) = delete;

private:
    TreeWorker& worker_;
    const wchar_t* saved_;
};

// The family name of a cut method in the debug log's lines.
const wchar_t* CutMethodDebugName(CutMethod method);

// "Node : " id " valid : " 0/1 " isup : " 0/1 " var : " var " x : " x, then, for a node with a
// parent, "Children : " the parent's number of children " active : " the number it still has.
void WriteDebugNodeLines(long long nodeId, bool valid, bool isUp, int var, double x, bool hasParent,
                         long long numChildren, long long numActive);

}  // namespace tvo

#endif  // TVO_TREE_DEBUGSOLOUT_H
