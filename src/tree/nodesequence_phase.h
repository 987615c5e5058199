// Whether the calling thread is inside a node's processing, from its set-up to the branching
// decision. Nothing in the solver reads it; it lets a measurement (the allocation count per node)
// tell the node sequence's own cost from that of the tree around it: the node records, the
// children and the queue that grow while the open nodes grow.
#ifndef TVO_TREE_NODESEQUENCE_PHASE_H
#define TVO_TREE_NODESEQUENCE_PHASE_H

namespace tvo {

// Per thread: the mark follows the thread that runs the sequence.
inline thread_local bool tInNodeSequence = false;

inline bool InNodeSequence() {
    return tInNodeSequence;
}

// Sets the thread's mark for its lifetime and restores the one before. A nested search starts
// outside any node sequence of its own, though the node that runs it is inside one.
class NodeSequenceMark {
public:
    explicit NodeSequenceMark(bool inside) : before_(tInNodeSequence) { tInNodeSequence = inside; }
    NodeSequenceMark(const NodeSequenceMark&) = delete;
    NodeSequenceMark& operator=(const NodeSequenceMark&) = delete;
    ~NodeSequenceMark() { tInNodeSequence = before_; }

private:
    bool before_;
};

}  // namespace tvo

#endif  // TVO_TREE_NODESEQUENCE_PHASE_H
