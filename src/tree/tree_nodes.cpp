// Search tree: the root, children from branching decisions, LP bound re-keying, pruning and leaf
// removal. Every operation keeps nodeBestSet and leafSet holding exactly the leaves.
#include <cfloat>
#include <cmath>
#include <new>

#include "memmanager/memman.h"
#include "tools/exc.h"
#include "tools/tools.h"
#include "tree/tree.h"
#include "tree/treeworker.h"

namespace tvo {

namespace {

constexpr const char* kTreeNodesFile = "../tree/tree";

// Keys other than these three carry no lower side, so callers never read the lo that comes with
// them; HasUpperSide does the same for up.
bool HasLowerSide(char key) {
    return key == TvoBndLo || key == TvoBndRa || key == TvoBndFx;
}

bool HasUpperSide(char key) {
    return key == TvoBndUp || key == TvoBndRa || key == TvoBndFx;
}

// Whether a node's branching range [newLo, newUp] with newKey contradicts the global range.
bool RangeConflicts(char key, double lo, double up, char newKey, double newLo, double newUp, double tol) {
    // Ranges that only touch do not conflict: with tol 1e-6 a global upper bound of 3 conflicts
    // with a new lower bound of 4 (3 < 3.999999), but not with a new lower bound of 3.
    if (HasUpperSide(key) && HasLowerSide(newKey) && up < newLo - tol) return true;
    return HasLowerSide(key) && HasUpperSide(newKey) && lo - tol > newUp;
}

}  // namespace

// With leaves present the bound is the first entry in ascending order. With none left it becomes
// upperBound_ if that is below DBL_MAX; otherwise the previous value is kept.
void Tree::RefreshBestBound() {
    if (!nodeBestSet_.empty())
        bestBound_ = nodeBestSet_.get<ByBoundAsc>().begin()->bound;
    else if (upperBound_ < DBL_MAX)
        bestBound_ = upperBound_;
}

void Tree::UpdateAncestors(Node* from) {
    if (from != nullptr) from->UpdateStatsToRoot();
}

// The root must have no children. The node totals are set to 1 outright, but the direction
// counters are incremented, so they have to be 0 on entry. All workers stand on the root before
// the add activity is appended and applied to them.
void Tree::SetRoot(Node& root) {
    TVO_TRY {
        root_ = &root;
        if (root.GetNumChildren() > 0) TVO_THROW(TvoRetPosBug);
        numNodes_ = 1;
        numNodesCreated_ = 1;
        maxNumNodes_ = 1;
        // The root is counted by its direction like every other node, so removing it brings the
        // direction counters back to 0.
        if (root.IsDownBranch()) {
            ++numDownNodes_;
            ++numDownLeaves_;
        } else {
            ++numUpNodes_;
            ++numUpLeaves_;
        }
        nodeBestSet_.insert(NodeBestElem{&root, root.GetLPBound(), root.GetId()});
        if (leafSet_.get<InSequence>().push_front(&root).second) CountLeafIn(root);
        const double zeros[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
        for (int i = 0; i < GetNumWorkers(); ++i) treeWorkers_[i]->SetNode(&root);
        AppendActivity(&root, true, false, false, zeros);
        for (int i = 0; i < GetNumWorkers(); ++i) WorkerApplyActivityVec(*treeWorkers_[i], nullptr);
    }
    TVO_CATCH
}

// Creates a leaf under parent and moves every leaf structure along with it. A null idx stores the
// single bound change given by oldKey to newUp; otherwise the n list entries are stored. The
// sibling is looked up before the child is built, because afterwards the back of the child list
// may be the child itself.
Node& Tree::AddNode(TreeWorker& worker, Node* parent, double lpBound, bool down, int var, double x,
                    char oldKey, double oldLo, double oldUp, char newKey, double newLo, double newUp, int n,
                    const int* idx, const double* xs, const char* oldKeys, const double* oldLos,
                    const double* oldUps, const char* newKeys, const double* newLos, const double* newUps) {
    TVO_TRY {
        // Refused before anything changes: a child without parent could never be linked, and a
        // NaN key would break the bound orders.
        if (parent == nullptr || std::isnan(lpBound)) TVO_THROW(TvoRetPosBug);
        Node* sibling = parent->GetNumChildren() > 0 ? &parent->GetChildListRW().back() : nullptr;

        Node* room = nodeBlocks_.Take(kTreeNodesFile, __LINE__);
        Node* child = nullptr;
        try {
            child = new (room) Node(*tools_, numNodesCreated_, TvoNodeTypeLeaf, parent, lpBound, down);
        } catch (...) {
            // The constructor did not finish, so there is no object to destroy: only the raw block
            // goes back to nodeBlocks_ before the exception travels on.
            nodeBlocks_.Discard(room, kTreeNodesFile, __LINE__);
            throw;
        }
        child->TakeDiffBlocksFrom(&diffBlocks_, &columnBlocks_);
        if (!parent->IsFork()) parent->SetType(TvoNodeTypeFork);

        ++numNodesCreated_;
        ++numNodes_;
        if (child->IsDownBranch()) {
            // The node counters cover every node in the tree, the leaf counters only its leaves; a
            // parent that gets its first child leaves the second group but stays in the first.
            ++numDownNodes_;
            ++numDownLeaves_;
        } else {
            ++numUpNodes_;
            ++numUpLeaves_;
        }
        if (numNodes_ > maxNumNodes_) maxNumNodes_ = numNodes_;
        if (child->GetDepth() > maxDepth_) maxDepth_ = child->GetDepth();

        nodeBestSet_.insert(NodeBestElem{child, lpBound, child->GetId()});

        if (parent->GetNumChildren() == 0) TVO_THROW(TvoRetPosBug);
        auto& byNode = leafSet_.get<ByNode>();
        if (parent->GetNumChildren() == 1) {
            // The first child ends the parent's time as a leaf. For a down parent with a first up
            // child, numUpLeaves_ has risen by 1 above and numDownLeaves_ falls by 1 here, so the
            // number of leaves is unchanged.
            if (parent->IsDownBranch())
                --numDownLeaves_;
            else
                --numUpLeaves_;
            auto& bestById = nodeBestSet_.get<ById>();
            auto pb = bestById.find(parent->GetId());
            if (pb == bestById.end()) TVO_THROW(TvoRetPosBug);
            bestById.erase(pb);
            auto pl = byNode.find(parent);
            if (pl == byNode.end()) TVO_THROW(TvoRetPosBug);
            // Replacing in place gives the child the parent's position in the leaf sequence, which
            // an erase followed by an insert would lose.
            if (!byNode.replace(pl, child)) TVO_THROW(TvoRetPosBug);
            // The child is counted first: the parent leaving first would send the deepest-leaf
            // scan down a long chain of only children and back.
            CountLeafIn(*child);
            CountLeafOut(*parent);
        } else {
            // The latest sibling must still be a leaf. Once it has children of its own it is no
            // longer in leafSet, and adding another child to this parent throws.
            auto sl = byNode.find(sibling);
            if (sl == byNode.end()) TVO_THROW(TvoRetPosBug);
            auto& seq = leafSet_.get<InSequence>();
            // The new child goes directly in front of its elder sibling: a sequence X, P, Y
            // becomes X, A, Y after child A and X, B, A, Y after child B.
            seq.insert(leafSet_.project<InSequence>(sl), child);
            CountLeafIn(*child);
        }

        if (idx == nullptr) {
            child->SetBranchInfo(var, x, oldKey, oldLo, oldUp, newKey, newLo, newUp);
        } else {
            child->SetBranchInfo(var, x);
            child->SetBranchList(n, idx, xs, oldKeys, oldLos, oldUps, newKeys, newLos, newUps);
        }

        for (int i = 0; i < GetNumWorkers(); ++i) {
            double s[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
            // Each worker gets its own five scores and its own add entry in its activity vector,
            // computed after the branching data is set on the child.
            treeWorkers_[i]->CalcNodeScoreSerial(worker, *child, s[0], s[1], s[2], s[3], s[4]);
            child->SetSubtreeScore(s[0]);
            child->CountEvent();
            UpdateAncestors(parent);
            activityVecs_[i].push_back(
                TreeWorkerActivity{child, true, false, false, {s[0], s[1], s[2], s[3], s[4]}});
            MarkWritten(i);
        }

        RefreshBestBound();
        return *child;
    }
    TVO_CATCH
}

Node& Tree::AddNode(TreeWorker& worker, Node* parent, double lpBound, bool down, int var, double x, int n,
                    const int* idx, const double* xs, const char* oldKeys, const double* oldLos,
                    const double* oldUps, const char* newKeys, const double* newLos, const double* newUps) {
    // Entry 0 of the list stands in for the single change; an empty or missing list has none.
    if (n < 1 || idx == nullptr || xs == nullptr || oldKeys == nullptr || oldLos == nullptr ||
        oldUps == nullptr || newKeys == nullptr || newLos == nullptr || newUps == nullptr)
        TVO_THROW(TvoRetPosBug);
    // idx is not null here, so the child stores the whole list through SetBranchList.
    return AddNode(worker, parent, lpBound, down, var, x, oldKeys[0], oldLos[0], oldUps[0], newKeys[0],
                   newLos[0], newUps[0], n, idx, xs, oldKeys, oldLos, oldUps, newKeys, newLos, newUps);
}

// RemoveLeaf looks up every non-root node that has storage in this set and throws when it is
// absent, so a node given storage must be entered here before it can be pruned.
std::pair<NodeBranchSet::iterator, bool> Tree::AddBranchNode(Node* node) {
    // The index key takes the branching variable, which a node holds only with its storage.
    if (node == nullptr || !node->HasNodeStorage()) TVO_THROW(TvoRetPosBug);
    return nodeBranchSet_.insert(NodeBranchElem{node, node->GetId(), node->GetBranchVar()});
}

// Accepts only a childless node with an entry in nodeBestSet_. The bound is held twice, in the
// node and in the entry's key, and both must change together. bestBound_ is not touched here; it
// follows at the next RefreshBestBound.
void Tree::UpdateNodeLPBound(Node& node, double bound) {
    TVO_TRY {
        if (node.GetNumChildren() != 0 || std::isnan(bound)) TVO_THROW(TvoRetPosBug);
        node.SetLPBound(bound);
        auto& byId = nodeBestSet_.get<ById>();
        auto it = byId.find(node.GetId());
        if (it == byId.end()) TVO_THROW(TvoRetPosBug);
        // The same bound, to the sign of a zero, leaves the entry where it is in both bound
        // orders: nothing to re-key (often so, when the node's LP kept its parent's bound).
        if (it->bound == bound && std::signbit(it->bound) == std::signbit(bound)) return;
        if (!byId.replace(it, NodeBestElem{&node, bound, node.GetId()})) TVO_THROW(TvoRetPosBug);
    }
    TVO_CATCH
}

// Prunes leaves from the largest bound down until one lies below objBound - tol. With objBound 100
// and tol 1, leaves at 99.5 and 99 go and one at 98 stays. The first entry is read anew each round
// because PruneNode changes the set; it removes at least that leaf, so the loop ends.
void Tree::PruneByObjBound(double objBound, double tol) {
    TVO_TRY {
        const double t = objBound - tol;
        // A NaN threshold compares false with every bound and would prune the whole tree.
        if (std::isnan(t)) return;
        const auto& byDesc = nodeBestSet_.get<ByBoundDesc>();
        while (!byDesc.empty() && !(t > byDesc.begin()->bound))
            PruneNode(*byDesc.begin()->node, TvoNodeTypePruneBound);
    }
    TVO_CATCH
}

// Only collects: conflicting nodes are appended to nodes, which is not cleared, and the return
// value counts those added by this call. No node is pruned here, so the iterators stay valid
// during the scan.
long long Tree::BranchRangePrune(int var, char key, double lo, double up, TvoVector<Node*>& nodes,
                                 double tol) {
    const auto& byVar = nodeBranchSet_.get<ByBranchVar>();
    // The two bounds enclose exactly the entries keyed by var; nodes keyed by another variable are
    // not visited.
    auto first = byVar.lower_bound(var);
    auto last = byVar.upper_bound(var);
    long long count = 0;
    for (auto it = first; it != last; ++it) {
        Node* node = it->node;
        // The key was copied when AddBranchNode inserted the entry, so a branching variable
        // changed since then shows up here as a mismatch.
        if (node == nullptr || node->GetBranchVar() != var) TVO_THROW(TvoRetPosBug);
        bool marked = false;
        if (node->HasBranchList()) {
            int n = 0;
            const int* idx = nullptr;
            const double* xs = nullptr;
            const char* oldKeys = nullptr;
            const double* oldLos = nullptr;
            const double* oldUps = nullptr;
            const char* newKeys = nullptr;
            const double* newLos = nullptr;
            const double* newUps = nullptr;
            node->GetBranchList(n, &idx, &xs, &oldKeys, &oldLos, &oldUps, &newKeys, &newLos, &newUps);
            // A list can name several variables; only entries for var are compared with its global
            // range, and the first conflict settles the node.
            for (int k = 0; k < n && !marked; ++k)
                if (idx[k] == var)
                    marked = RangeConflicts(key, lo, up, newKeys[k], newLos[k], newUps[k], tol);
        } else {
            char oldKey = 0;
            char newKey = 0;
            double oldLo = 0.0;
            double oldUp = 0.0;
            double newLo = 0.0;
            double newUp = 0.0;
            node->GetBranchInfo(oldKey, oldLo, oldUp, newKey, newLo, newUp);
            marked = RangeConflicts(key, lo, up, newKey, newLo, newUp, tol);
        }
        if (marked) {
            nodes.push_back(node);
            ++count;
        }
    }
    return count;
}

// Removes the node, its whole subtree and every ancestor that would be left without children. If
// root R has children A and B, and A has the single child C, pruning C removes C and A while R
// keeps B. Without B, the root goes as well.
void Tree::PruneNode(Node& node, char reason) {
    TVO_TRY {
        // A removed node is out of its parent's list: climbing or descending from it would reach
        // nodes that are still in the tree.
        if (node.IsPruned()) TVO_THROW(TvoRetPosBug);
        Node* top = &node;
        Node* parent = top->GetParentRW();
        if (parent == nullptr || parent->GetNumChildren() <= 1) {
            // Climbs while the current node is an only child, so top ends as the root or as a node
            // whose parent keeps another child.
            while (top->GetParentRW() != nullptr && top->GetParentRW()->GetNumChildren() <= 1) {
                top = top->GetParentRW();
                if (top->GetNumChildren() > 1) TVO_THROW(TvoRetPosBug);
            }
        }
        Node* cur = top;
        for (;;) {
            while (cur->GetNumChildren() > 0) cur = &cur->GetChildListRW().back();
            // Leaves are taken bottom-up, last child first, without recursion. Being back at top
            // means that its children are all gone and it is a leaf itself.
            if (cur == top) break;
            // The parent is read first because RemoveLeaf unlinks the node from it.
            Node* up = cur->GetParentRW();
            RemoveLeaf(*cur);
            cur->SetType(reason);
            cur = up;
        }
        RemoveLeaf(*top);
        top->SetType(reason);
        UpdateAncestors(top);
    }
    TVO_CATCH
}

// Takes one childless node out of all sets and counters. The node is not destroyed: its pointer
// moves to pruneSet_, which is why PruneNode can still set its type afterwards. Unlinking from the
// parent comes last, since the test for an only child needs the leaf still counted there.
void Tree::RemoveLeaf(Node& leaf) {
    TVO_TRY {
        if (leaf.GetNumChildren() != 0) TVO_THROW(TvoRetPosBug);
        const double zeros[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
        AppendActivity(&leaf, false, false, false, zeros);
        auto& byNode = leafSet_.get<ByNode>();
        auto ll = byNode.find(&leaf);
        if (ll == byNode.end()) TVO_THROW(TvoRetPosBug);
        Node* p = leaf.GetParentRW();
        const bool parentTakesPlace = p != nullptr && p->GetNumChildren() <= 1;
        if (parentTakesPlace) {
            // An only child hands its position in the sequence back to the parent, the reverse of
            // what AddNode does for a first child.
            if (!byNode.replace(ll, p)) TVO_THROW(TvoRetPosBug);
            // A parent that is being processed keeps its type, though it becomes a leaf in the
            // sets all the same.
            if (!p->IsInProcess()) p->SetType(TvoNodeTypeLeaf);
            CountLeafIn(*p);
        } else {
            // The parent still has other children, so it does not become a leaf.
            byNode.erase(ll);
        }
        CountLeafOut(leaf);
        if (!leaf.IsRoot() && leaf.HasNodeStorage()) {
            auto& branchById = nodeBranchSet_.get<ById>();
            auto bl = branchById.find(leaf.GetId());
            if (bl == branchById.end()) TVO_THROW(TvoRetPosBug);
            branchById.erase(bl);
        }
        auto& bestById = nodeBestSet_.get<ById>();
        auto bb = bestById.find(leaf.GetId());
        if (bb == bestById.end()) TVO_THROW(TvoRetPosBug);
        bestById.erase(bb);
        RefreshBestBound();
        if (parentTakesPlace) {
            // Only the leaf counter rises: the parent never left the tree, so its node counter
            // already includes it.
            if (p->IsDownBranch())
                ++numDownLeaves_;
            else
                ++numUpLeaves_;
            // The parent enters after the refresh, so bestBound_ does not count it yet. In
            // PruneNode such a parent is always removed later in the same call, and that removal
            // refreshes the bound again.
            nodeBestSet_.insert(NodeBestElem{p, p->GetLPBound(), p->GetId()});
        }
        --numNodes_;
        if (leaf.IsDownBranch()) {
            --numDownNodes_;
            --numDownLeaves_;
        } else {
            --numUpNodes_;
            --numUpLeaves_;
        }
        if (pruneSet_.get<ById>().count(leaf.GetId()) != 0) TVO_THROW(TvoRetPosBug);
        pruneSet_.insert(PruneElem{leaf.GetId(), &leaf, 0});
        MarkAllWritten();
        leaf.RemoveFromParent(false);
    }
    TVO_CATCH
}

}  // namespace tvo
