// A node of the search tree. Only what the cut rounds read is declared so far: the node's id, its
// creation number.
#ifndef TVO_TREE_NODE_H
#define TVO_TREE_NODE_H

namespace tvo {

class Node {
public:
    long long GetId() const;
};

}  // namespace tvo

#endif  // TVO_TREE_NODE_H
