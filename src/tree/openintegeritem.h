// The node's open integer items: the one a split at a point takes, and whether any is left. The
// node sequence splits at an integral point whose bound stays unproven; the node-LP solve tries
// harder where no split is left.
#ifndef TVO_TREE_OPENINTEGERITEM_H
#define TVO_TREE_OPENINTEGERITEM_H

namespace tvo {

class RowColData;
template <class SolReal>
class Sol;

// The integer item of the node whose domain, holding two whole numbers or more, is the widest (a
// missing bound makes it unlimited; the first of equals), as a combined index, and the whole
// number to split it at: the point's value, moved inside so that both sides keep a part of the
// domain. -1 when every integer item is fixed.
int WidestOpenIntegerItem(int numCons, int numVars, const RowColData& cons, const RowColData& vars,
                          const Sol<double>& point, double tolFeas, double& split);

}  // namespace tvo

#endif
