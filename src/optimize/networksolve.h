// The parts of the network solve that stand on their own: the test that a column is a network arc,
// and the arc order drawn for a run without a start point.
//
// The network has one node per constraint plus an extra node (number m). Constraint i is the arc
// from i to the extra node; variable j is the arc from the row of its -1 to the row of its +1.
#ifndef TVO_OPTIMIZE_NETWORKSOLVE_H
#define TVO_OPTIMIZE_NETWORKSOLVE_H

#include "network/netedge.h"

namespace tvo {

class Tools;

// Entries at most this large in magnitude do not count; a counted entry is +1 or -1 when it lies
// this close to it.
constexpr double kNetworkArcTol = 1e-12;

// True when the column (len stored entries) is a network arc: exactly two entries count, one is
// +1 (its row becomes `to`) and one is -1 (its row becomes `from`). A column without stored
// entries is no arc. from and to are written only on success.
bool NetworkArcEnds(int len, const int* idx, const double* val, int& from, int& to);

// Draws the order of count arcs: on return positionMap[k] is the arc number (model order: the
// rows' slacks, then the columns) at position k and inverseMap the position of each arc number.
// The draws come from the context's generator, so a reseeded generator gives the same order.
void DrawNetworkArcOrder(Tools& tools, int count, int* positionMap, int* inverseMap);

}  // namespace tvo

#endif  // TVO_OPTIMIZE_NETWORKSOLVE_H
