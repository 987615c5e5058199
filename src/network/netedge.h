// The two arc records of the network simplex.
//
// A network has one node per constraint plus a root (node m). Every constraint i owns a slack arc
// from i to the root; variable j is the arc from the row where its column holds -1 to the row
// where it holds +1. An arc's reduced cost for node duals y is cost + y[from] - y[to], y[m] = 0.
#ifndef TVO_NETWORK_NETEDGE_H
#define TVO_NETWORK_NETEDGE_H

#include "tarvo.h"

namespace tvo {

// One arc of the network, owned by the caller in arc-position order. Value-initialisation gives
// an all-zero record.
template <class SimReal>
struct NetEdge {
    TvoBoundKey boundKey;
    TvoStatusKey status;  // TvoStaUn until the network simplex resolves it
    SimReal up;
    SimReal lo;
    SimReal cost;
    int from;  // node where the column holds -1
    int to;    // node where the column holds +1
};

// The record of the basic arc at one basis position. `cost` and `boundKey` are working copies:
// the phase-one methods put penalty or infeasibility costs here and may relax a fixed key.
template <class NetDataType>
struct BasEdge {
    NetDataType up;
    NetDataType lo;
    NetDataType cost;
    int from;
    int to;
    int pos;  // this record's basis position, fixed once the tree is built
    int boundKey;
};

inline bool NetHasLower(int key) {
    return key == TvoBndLo || key == TvoBndRa || key == TvoBndFx;
}
inline bool NetHasUpper(int key) {
    return key == TvoBndUp || key == TvoBndRa || key == TvoBndFx;
}

}  // namespace tvo

#endif  // TVO_NETWORK_NETEDGE_H
