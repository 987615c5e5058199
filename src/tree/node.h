// One node of the branch-and-cut search tree: its place in the tree (parent, intrusive child list
// in creation order, depth, creation number), its atomic type and state, the LP values node
// processing reports, subtree statistics for the adaptive choice, and a storage created on first
// use for the branching change and the node difference.
//
// Split by concern:
//   node.cpp          construction, child list, the explicit link checks, freeing
//   node_storage.cpp  storage access and the node-difference forwarders, destruction
//   node_query.cpp    open-child and sibling queries, subtree statistics, adaptive choice
#ifndef TVO_TREE_NODE_H
#define TVO_TREE_NODE_H

#include <atomic>

#include <boost/intrusive/list.hpp>

#include "cuts/cutpool/cutpool.h"
#include "memmanager/memstat.h"
#include "tree/treeworker.h"

namespace tvo {

template <class T>
class BlockShelf;
struct ColumnShelves;
class NodeDiff;
class NodeStorage;
class Tools;

// The node's type and state; 5 to 12 are the prune states.
enum TvoNodeType {
    TvoNodeTypeProcess = 0,
    TvoNodeTypeFork = 1,
    TvoNodeTypeLeaf = 2,
    TvoNodeTypeNumerical = 3,
    TvoNodeTypeDelay = 4,
    TvoNodeTypePrune = 5,
    TvoNodeTypePruneInf = 6,
    TvoNodeTypePruneInfDomain = 7,
    TvoNodeTypePruneInfCuts = 8,
    TvoNodeTypePruneCutOff = 9,
    TvoNodeTypePruneBound = 10,
    TvoNodeTypePruneInt = 11,
    TvoNodeTypePruneRedCost = 12,
    TvoNodeTypeFakeRoot = 13
};

typedef boost::intrusive::list_base_hook<boost::intrusive::link_mode<boost::intrusive::safe_link>> NodeHook;

class Node : public NodeHook {
public:
    typedef boost::intrusive::list<Node, boost::intrusive::constant_time_size<true>,
                                   boost::intrusive::size_type<unsigned long>>
        ChildList;

    static constexpr int kMaxChildren = 127;

    // With a parent the node appends itself to the parent's children (code 33 when the parent
    // has had 127) and starts with its upper bound, fractional count and sum and solution count.
    Node(Tools& tools, long long id, char type, Node* parent, double lpBound, bool down);
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    // Releases the storage and unlinks (does not destroy) the children. Never throws: a node
    // still linked is reported and taken out of its parent's list.
    ~Node();

    // A node in a counted block of the context, charged to stat, and its release. Free refuses
    // (internal error, nothing destroyed) a node still in its parent's child list.
    static Node* Create(Tools& tools, MemStatTypes stat, long long id, char type, Node* parent,
                        double lpBound, bool down);
    static void Free(Node* node, MemStatTypes stat);
    // As Free, but the block stays with the caller (to be reused for another node).
    static void Destroy(Node* node);

    // ---- Child list (a child linked twice, or unlinked while not linked, is an internal
    // error). ----
    void AddChild(Node& child);
    // Takes the node out of its parent's list; with clearParent it becomes a root.
    void RemoveFromParent(bool clearParent);
    // The most recently added child; code 33 without children.
    const Node& GetAChild() const;
    const ChildList& GetChildList() const { return children_; }
    ChildList& GetChildListRW() { return children_; }
    // The parent's child list (this node included); code 33 at the root.
    const ChildList& GetSiblingList() const;
    ChildList& GetSiblingListRW();

    // ---- Record and state ----
    long long GetId() const { return id_; }
    long long GetNodeNumber() const { return id_; }
    bool operator<(const Node& other) const { return id_ < other.id_; }
    bool IsRoot() const { return parent_ == nullptr; }
    const Node* GetParent() const { return parent_; }
    Node* GetParentRW() { return parent_; }
    long long GetDepth() const { return depth_; }
    bool IsDownBranch() const { return down_; }
    bool IsUpBranch() const { return !down_; }
    bool IsLeaf() const { return children_.empty(); }
    int GetNumChildren() const { return static_cast<int>(children_.size()); }
    int GetNumChildrenCreated() const { return childrenCreated_; }
    int GetNumSiblings() const { return parent_ == nullptr ? 0 : parent_->GetNumChildren() - 1; }
    char GetType() const { return type_.load(); }
    void SetType(char type) { type_.store(type); }
    bool IsInProcess() const { return GetType() == TvoNodeTypeProcess; }
    bool IsFork() const { return GetType() == TvoNodeTypeFork; }
    bool IsPushed() const {
        const char t = GetType();
        return t == TvoNodeTypeNumerical || t == TvoNodeTypeDelay;
    }
    bool IsPruned() const {
        const char t = GetType();
        return t >= TvoNodeTypePrune && t <= TvoNodeTypePruneRedCost;
    }
    double GetLPBound() const { return lpBound_.load(std::memory_order_relaxed); }
    void SetLPBound(double v) { lpBound_.store(v, std::memory_order_relaxed); }
    double GetUpperBound() const { return upperBound_; }
    void SetUpperBound(double v) { upperBound_ = v; }
    int GetNumFrac() const { return numFrac_.load(std::memory_order_relaxed); }
    void SetNumFrac(int v) { numFrac_.store(v, std::memory_order_relaxed); }
    double GetFracSum() const { return fracSum_; }
    void SetFracSum(double v) { fracSum_ = v; }
    int GetNumSols() const { return numSols_; }
    void SetNumSols(int v) { numSols_ = v; }

    // ---- Storage access (node_storage.cpp). Setters create the storage; getters need it (code
    // 33 without). numCons and numVars size a node difference being created. ----
    void SetBranchInfo(int var, double x, char oldKey, double oldLo, double oldUp, char newKey, double newLo,
                       double newUp);
    void SetBranchInfo(int var, double x);
    void SetBranchList(int n, const int* idx, const double* x, const char* oldKey, const double* oldLo,
                       const double* oldUp, const char* newKey, const double* newLo, const double* newUp);
    // Read from the node's own copies: the ancestor walks read them at every level, and the
    // storage is one more dependent load away.
    int GetBranchVar() const {
        if (storage_ == nullptr) FailWithoutStorage();
        return branchVar_;
    }
    double GetBranchVarX() const {
        if (storage_ == nullptr) FailWithoutStorage();
        return branchVarX_;
    }
    void GetBranchInfo(char& oldKey, double& oldLo, double& oldUp, char& newKey, double& newLo,
                       double& newUp) const;
    bool HasBranchList() const;
    void GetBranchList(int& n, const int** idx, const double** x, const char** oldKey, const double** oldLo,
                       const double** oldUp, const char** newKey, const double** newLo,
                       const double** newUp) const;
    NodeDiff& GetNodeDiff();
    bool HasNodeStorage() const { return storage_ != nullptr; }
    const NodeStorage* GetNodeStorage() const { return storage_; }
    bool HasNodeDiff() const;
    void CreateNodeDiff(int numCons, int numVars);
    // Where the node's difference record takes its block and its columns' large blocks (null:
    // the allocator); the owner of the shelves outlives the node.
    void TakeDiffBlocksFrom(BlockShelf<NodeDiff>* shelf, ColumnShelves* columns) {
        diffBlocks_ = shelf;
        columnBlocks_ = columns;
    }
    // Destroys the difference record and hands its block to the caller; null when there is none.
    NodeDiff* ReleaseNodeDiff();
    bool AddCut(int numCons, int numVars, TreeWorkerCutMethodValid valid, CutMethod method, unsigned long id,
                double lo, double up, char key, int nz, const int* idx, const double* val);
    void AddCutOrder(int numCons, int numVars, int pos, unsigned long oldId, unsigned long newId);
    void AddCutActivate(int numCons, int numVars, int k, unsigned long id);
    void AddCutInActivate(int numCons, int numVars, int k, unsigned long id);
    // Compresses the node difference when there is one.
    void CompressNodeDiff(int numCons, int numVars);

    // ---- Queries and subtree statistics (node_query.cpp). Open: no children, not in process,
    // not pruned. Best: smallest LP bound, bounds closer than 0.001 decided by fewer fractional
    // variables. ----
    int GetNumOpenChildren() const;
    const Node* GetBestOpenChild() const;
    // Among the children neither in process nor pruned (with or without children).
    const Node* GetBestChild() const;
    Node* GetBestChildRW();
    int GetNumOpenSiblings() const;
    // Among the open siblings, this node included; code 33 at the root.
    const Node* GetBestOpenSibling() const;
    // Made by a branch list, or its branching fixed the entry; code 33 without storage.
    bool IsFixingBranch() const;
    // The candidate child (not in process, not pruned) with the smallest adaptive score; null when
    // none. numFrac and wFrac add the same term to every child and are not used.
    const Node* SelectAdaptiveChild(double norm, bool useLpBound, double wSize, double wLeaves, double wDepth,
                                    double wEvents, double wFrac, int numFrac) const;
    double GetSubtreeScore() const { return subtreeScore_; }
    void SetSubtreeScore(double v) { subtreeScore_ = v; }
    long long GetSubtreeSize() const { return subtreeSize_; }
    long long GetSubtreeDepth() const { return subtreeDepth_; }
    long long GetSubtreeLeaves() const { return subtreeLeaves_; }
    long long GetEventCount() const { return eventCount_; }
    // One event on a node not in process.
    void CountEvent();
    // Size, depth, leaves and score from the children not in process; nothing in process.
    void UpdateSubtreeStats();
    // UpdateSubtreeStats, then CountEvent, on this node and on each ancestor up to the root.
    void UpdateStatsToRoot();

private:
    // Inline, with its two callers in node_query.cpp.
    inline void RefreshSubtreeStats();
    NodeStorage& EnsureStorage();
    NodeDiff& EnsureNodeDiff(int numCons, int numVars);
    const NodeStorage& StorageOrFail() const;
    [[noreturn]] static void FailWithoutStorage();

    std::atomic<char> type_;
    Tools* tools_;
    long long id_;
    signed char childrenCreated_;
    bool down_;
    // Copies of the storage's branching variable and its value, written with it.
    int branchVar_;
    long long depth_;
    Node* parent_;
    ChildList children_;
    double branchVarX_;
    // The worker on the node writes these two while the master may read them: to prune the node
    // early by the incumbent without determinism, and to queue it for another worker from an
    // activity record older than the hand-out (the record of the hand-out removes it again). Any
    // recent value serves either read.
    std::atomic<double> lpBound_;
    double upperBound_;
    std::atomic<int> numFrac_;
    double fracSum_;
    int numSols_;
    long long eventCount_;
    double subtreeScore_;
    NodeStorage* storage_;                        // counted allocation of the context, class MemStatMipTree
    BlockShelf<NodeDiff>* diffBlocks_ = nullptr;  // borrowed
    ColumnShelves* columnBlocks_ = nullptr;       // borrowed
    long long subtreeSize_;
    long long subtreeDepth_;
    long long subtreeLeaves_;
};

}  // namespace tvo

#endif  // TVO_TREE_NODE_H
