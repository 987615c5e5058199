// Tree worker: its node queue, the moves between nodes of the tree and the root path.
#include "nodeselect/nodequeue.h"
#include "tools/exc.h"
#include "tree/node.h"
#include "tree/nodediff.h"
#include "tree/nodestorage.h"
#include "tree/treeworker.h"
#include "vector/sparsevector.h"

namespace tvo {

namespace {

// The branching change that created a node: a list of entries or one item.
struct BranchChange {
    // Leaving a node writes the old values back and entering it writes the new ones, so one record
    // serves both directions of a move.
    int item = -1;
    int count = 0;
    // Null marks a single-item change, which is how SetBounds tells the two forms apart. The
    // record holds pointers to the node's arrays rather than copies, so it must not be used after
    // the node drops them.
    const int* idx = nullptr;
    const char* oldKeys = nullptr;
    const double* oldLos = nullptr;
    const double* oldUps = nullptr;
    const char* newKeys = nullptr;
    const double* newLos = nullptr;
    const double* newUps = nullptr;
    char oldKey = TvoBndFr;
    double oldLo = 0.0;
    double oldUp = 0.0;
    char newKey = TvoBndFr;
    double newLo = 0.0;
    double newUp = 0.0;
};

BranchChange ReadBranchChange(const Node& node) {
    if (!node.HasNodeStorage()) TVO_THROW(TvoRetPosBug);
    BranchChange c;
    c.item = node.GetBranchVar();
    if (node.HasBranchList()) {
        const double* x = nullptr;
        node.GetBranchList(c.count, &c.idx, &x, &c.oldKeys, &c.oldLos, &c.oldUps, &c.newKeys, &c.newLos,
                           &c.newUps);
        // The single-value fields repeat the first entry because UpdateNodeUp and UpdateNodeDown
        // are handed both forms. An empty list leaves them at free with zero bounds.
        if (c.count > 0) {
            c.oldKey = c.oldKeys[0];
            c.oldLo = c.oldLos[0];
            c.oldUp = c.oldUps[0];
            c.newKey = c.newKeys[0];
            c.newLo = c.newLos[0];
            c.newUp = c.newUps[0];
        }
    } else {
        node.GetBranchInfo(c.oldKey, c.oldLo, c.oldUp, c.newKey, c.newLo, c.newUp);
    }
    return c;
}

// Writes one side of the change into the worker's local bounds. A list with a non-null index array
// and a count of 0 writes nothing.
void SetBounds(TreeWorker& w, const BranchChange& c, bool newSide) {
    if (c.idx != nullptr) {
        for (int k = 0; k < c.count; ++k) {
            if (newSide)
                w.SetLocalBnd(c.idx[k], c.newKeys[k], c.newLos[k], c.newUps[k], false, true, true, true,
                              true);
            else
                w.SetLocalBnd(c.idx[k], c.oldKeys[k], c.oldLos[k], c.oldUps[k], false, true, true, true,
                              true);
        }
    } else if (newSide) {
        w.SetLocalBnd(c.item, c.newKey, c.newLo, c.newUp, false, true, true, true, true);
    } else {
        w.SetLocalBnd(c.item, c.oldKey, c.oldLo, c.oldUp, false, true, true, true, true);
    }
}

bool HasDiff(const Node& node) {
    return node.GetNodeStorage() != nullptr && node.GetNodeStorage()->HasNodeDiff();
}

}  // namespace

// --- the node queue ---

long long TreeWorker::GetQueueSize() const {
    // A worker without a queue reports 0, so an unforced SelectNode returns null there, while a
    // forced one throws.
    return nodeQueue_ ? nodeQueue_->GetQueueSize() : 0;
}

Node* TreeWorker::SelectNode(bool force) {
    if (!force && GetQueueSize() == 0) return nullptr;
    TVO_TRY {
        if (!nodeQueue_) TVO_THROW(TvoRetPosBug);
        StartTimer(7);
        Node* node = nodeQueue_->SelectNodeRW(force);
        StopTimer(7);
        return node;
    }
    TVO_CATCH
}

void TreeWorker::SetQueueRoot(Node* root) {
    if (!nodeQueue_) TVO_THROW(TvoRetPosBug);
    nodeQueue_->SetRootNode(root);
}

// The five scores come back through the references. The queue is this worker's own, whichever
// worker does the scoring.
void TreeWorker::CalcNodeScoreSerial(TreeWorker& scoringWorker, Node& n, double& s0, double& s1, double& s2,
                                     double& s3, double& s4) {
    TVO_TRY {
        if (!nodeQueue_) TVO_THROW(TvoRetPosBug);
        nodeQueue_->CalcNodeScore(scoringWorker, n, s0, s1, s2, s3, s4);
    }
    TVO_CATCH
}

void TreeWorker::InsertNodeScoreSerial(Node& n, double s0, double s1, double s2, double s3, double s4) {
    TVO_TRY {
        if (!nodeQueue_) TVO_THROW(TvoRetPosBug);
        nodeQueue_->Insert(n, s0, s1, s2, s3, s4);
    }
    TVO_CATCH
}

void TreeWorker::RemoveFromQueue(Node& n) {
    TVO_TRY {
        if (!nodeQueue_) TVO_THROW(TvoRetPosBug);
        nodeQueue_->Remove(n, true);
    }
    TVO_CATCH
}

// --- moving between nodes ---

// Leaves every node up to the common ancestor (undoing its differences), then enters every node
// down to the target. An error part way leaves the worker between nodes: the search ends then.
void TreeWorker::MoveSerial(Node* target, bool applyTargetBranch, bool /*unused*/) {
    // When the target is already the current node, no bound is written, whatever applyTargetBranch
    // says.
    TVO_TRY {
        StartTimer(4);
        if (target != node_) {
            downPath_.clear();
            upPath_.clear();
            Node* a = target;
            Node* b = node_;
            // The deeper end climbs, and on equal depths the current node's side does. From depth
            // 2 to a target at depth 3 with the common ancestor at depth 1, downPath_ gets the
            // nodes at depths 3 and 2, upPath_ the one at depth 2. Running out of parents means
            // the two nodes share no tree.
            while (a != b) {
                if (a == nullptr || b == nullptr) TVO_THROW(TvoRetPosBug);
                if (b->GetDepth() < a->GetDepth()) {
                    downPath_.push_back(a);
                    a = a->GetParentRW();
                } else {
                    upPath_.push_back(b);
                    b = b->GetParentRW();
                }
            }
            // The deepest node comes first, so changes are undone in reverse. If an upper bound
            // went from 10 to 6 and then to 3, leaving writes 6 and then 10; the other order would
            // end on 6.
            for (Node* leave : upPath_) {
                RemoveFromRootPath(*leave);
                const BranchChange c = ReadBranchChange(*leave);
                if (HasDiff(*leave))
                    leave->GetNodeDiff().UpdateNodeUp(*this, c.item, c.oldKey, c.oldLo, c.oldUp, c.count,
                                                      c.idx, c.oldKeys, c.oldLos, c.oldUps);
                else
                    SetBounds(*this, c, false);
            }
            // downPath_ was collected from the target upwards, so it is read backwards to apply a
            // parent's bounds before its child's.
            for (auto it = downPath_.rbegin(); it != downPath_.rend(); ++it) {
                Node* enter = *it;
                AddToRootPath(*enter);
                const BranchChange c = ReadBranchChange(*enter);
                // applyTargetBranch matters only for a target without a stored difference: if
                // false, that target's branching bounds are not written, while those of the nodes
                // above it still are.
                if (HasDiff(*enter))
                    enter->GetNodeDiff().UpdateNodeDown(*this, c.item, c.newKey, c.newLo, c.newUp, c.count,
                                                        c.idx, c.newKeys, c.newLos, c.newUps);
                else if (enter != target || applyTargetBranch)
                    SetBounds(*this, c, true);
            }
            node_ = target;
            // If the loop has just entered the target, its item is already on the path and this
            // call changes nothing.
            if (!target->IsRoot()) AddToRootPath(*target);
        }
        StopTimer(4);
    }
    TVO_CATCH
}

// --- the root path: items branched on from the root down to the worker's node ---

void TreeWorker::AddToRootPath(Node& node) {
    if (node.IsRoot()) return;
    const int item = node.GetBranchVar();
    if (item < 0 || item >= rootPath_->dim_) TVO_THROW(TvoRetPosBug);
    if (rootPath_->IsInVec(item)) return;
    // The stored value is the depth of the first node that branched on the item. With item 7
    // branched on at depths 2 and 5, the entry holds 2: leaving depth 5 keeps it, leaving depth 2
    // removes it.
    rootPath_->AddIdx(item, static_cast<int>(node.GetDepth()));
}

void TreeWorker::RemoveFromRootPath(Node& node) {
    if (node.IsRoot()) return;
    const int item = node.GetBranchVar();
    if (item < 0 || item >= rootPath_->dim_) TVO_THROW(TvoRetPosBug);
    const int p = rootPath_->InVec(item);
    // Entering a node puts its item on the path, so a missing entry means that moves and path no
    // longer agree.
    if (p < 0) TVO_THROW(TvoRetPosBug);
    // A shallower node on the path that branched on the same item keeps the entry.
    if (rootPath_->items_[p].val == static_cast<int>(node.GetDepth())) rootPath_->RemovePos(p);
}

}  // namespace tvo
