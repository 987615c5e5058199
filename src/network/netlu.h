// The basis factor of the network simplex: a network basis is a spanning tree rooted at node m.
//
// The tree is kept as parent, first-child and doubly linked sibling lists, with subtree sizes
// (descendants, the node itself not counted) and the orientation of each node's tree arc. The
// arrays are plain and public: pricing, ratio test and pivot read and change them in place.
#ifndef TVO_NETWORK_NETLU_H
#define TVO_NETWORK_NETLU_H

#include "memmanager/memstat.h"
#include "network/netedge.h"
#include "smartptr/smartptr.h"

namespace tvo {

class Log;
class Tools;

template <class NetDataType>
class NetLu {
public:
    NetLu(Tools& tools, Log& log);
    ~NetLu() = default;
    NetLu(const NetLu&) = delete;
    NetLu& operator=(const NetLu&) = delete;

    // Sizes the arrays for n non-root nodes (n + 1 entries each). Arrays are reallocated (all
    // zero) when n does not shrink, or shrinks to less than about half; otherwise they are kept.
    void SetDim(int n);
    // Frees the arrays.
    void Clear();

    // Builds the tree from basisHead (arc positions, the arcs already at status basic). A basis
    // that is no spanning tree is repaired: the arcs that close cycles leave the basis (status by
    // key; a free arc becomes superbasic) and the nodes left unreached enter with their slacks
    // (slackArcOf[i]: position of node i's slack arc), which also rewrites basisHead.
    void Factor(int* basisHead, const int* arcIndex, const int* slackArcOf, NetEdge<NetDataType>* arcs);

    // Tree flows for node imbalances: inValues (by node) of the inCount nodes in inNodes are taken
    // and zeroed; the flows land in outValues by basis position (entry m collects the root's
    // sum), the positions reached are listed in outPos and marked 1 in outMark. outValues and
    // outMark must be zero on entry; the caller clears the marks.
    void SparseFtran(int& inCount, int* inNodes, NetDataType* inValues, int& outCount, int* outPos,
                     int* outMark, NetDataType* outValues);

    int GetDim() const { return dim_; }

    // Cached addresses of the arrays below; none is a sentinel value equal to dim_.
    int* pred_;
    int* firstChild_;
    int* nextSibling_;
    int* prevSibling_;
    int* subtreeSize_;
    int* orient_;  // 1: the node is its tree arc's `from`
    BasEdge<NetDataType>** nodeEdge_;
    BasEdge<NetDataType>* edges_;  // by basis position

private:
    void RefreshAddresses();

    Tools& tools_;
    Log& log_;  // kept for the context; nothing is logged
    int dim_;
    SmartPtr<int> predPtr_;
    SmartPtr<int> firstChildPtr_;
    SmartPtr<int> nextSiblingPtr_;
    SmartPtr<int> prevSiblingPtr_;
    SmartPtr<int> subtreeSizePtr_;
    SmartPtr<int> orientPtr_;
    SmartPtr<BasEdge<NetDataType>*> nodeEdgePtr_;
    SmartPtr<BasEdge<NetDataType>> edgesPtr_;
};

extern template class NetLu<double>;

}  // namespace tvo

#endif  // TVO_NETWORK_NETLU_H
