// The node lines of the debug-solution trace: written by every worker thread to standard output
// as UTF-8 text, one node's lines at a time.
#ifndef TVO_TREE_DEBUGSOLOUT_H
#define TVO_TREE_DEBUGSOLOUT_H

#include "cuts/cutpool/cutpool.h"

namespace tvo {

// The family name of a cut method in the debug log's lines.
const wchar_t* CutMethodDebugName(CutMethod method);

// "Node : " id " valid : " 0/1 " isup : " 0/1 " var : " var " x : " x, then, for a node with a
// parent, "Children : " the parent's number of children " active : " the number it still has.
void WriteDebugNodeLines(long long nodeId, bool valid, bool isUp, int var, double x, bool hasParent,
                         long long numChildren, long long numActive);

}  // namespace tvo

#endif  // TVO_TREE_DEBUGSOLOUT_H
