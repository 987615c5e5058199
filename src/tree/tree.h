// The search tree of one branch-and-cut run as the master thread sees it: the nodes (reached from
// the root and through four ordered index sets), the tree workers with their caches and pending
// work, the two shared cut pools, the best bound and the node counters.
//
// Split by concern:
//   tree.cpp           construction, getters, worker registry
//   tree_nodes.cpp     root and child creation, LP bounds, pruning and leaf removal
//   tree_exchange.cpp  activity records, activity exchange with the workers, push-back
//   tree_clear.cpp     freeing nodes and workers, clearing, destruction
#ifndef TVO_TREE_TREE_H
#define TVO_TREE_TREE_H

#include <cstdint>
#include <utility>

#include <boost/multi_index/hashed_index.hpp>
#include <boost/multi_index/identity.hpp>
#include <boost/multi_index/mem_fun.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/sequenced_index.hpp>
#include <boost/multi_index_container.hpp>

#include "memmanager/memstl.h"
#include "model/callbackhandle.h"
#include "tree/blockshelf.h"
#include "tree/columnshelf.h"
#include "tree/node.h"

namespace tvo {

class NotificationQueue;

class BranchCut;
class BranchLog;
class CutPool;
class Inference;
class Logics;
class Matrix;
class PseudoCost;
class RowColData;
class SolutionPool;
class Tools;
class TreeWorker;
template <class T>
class Info;
template <class T>
class Param;
template <class SolReal>
class Sol;

// A pending change of one worker's node queue, or a notice that the node left the tree. Kind, in
// this order: insert == 1 or pushed: insertion with the scores; taken: removal from the queue;
// none set: removal notice.
struct TreeWorkerActivity {
    Node* node;
    bool insert;
    bool taken;
    bool pushed;
    double scores[5];
};

// The complete new state of one row (index < numCons) or column (numCons + variable) of the
// global problem.
struct TvoBoundSet {
    int index = -1;
    char type = 0;
    char key = 0;
    double lo = 0.0;
    double up = 0.0;
};

// The index keys are copies of the node's fixed id and branching variable, so that ordering by
// them reads no node.
struct NodeBestElem {
    Node* node;
    double bound;
    long long id;
    long long GetId() const { return id; }
};

struct NodeBranchElem {
    Node* node;
    long long id;
    int branchVar;
    long long GetId() const { return id; }
    int GetBranchVar() const { return branchVar; }
};

struct PruneElem {
    long long id;
    Node* node;
    int32_t count;
};

// Index tags.
struct ById {};
struct ByBoundDesc {};
struct ByBoundAsc {};
struct ByBranchVar {};
struct InSequence {};
struct ByNode {};
struct ByCountDesc {};

namespace treeindex {
namespace bmi = boost::multi_index;

// Ordered non-unique indices keep equal keys in entry order: Boost inserts behind equal keys.
// The id and node indices of the best, branch and leaf sets are only looked up, never walked:
// hashed, a lookup reads a bucket instead of a path of tree nodes.
typedef bmi::multi_index_container<
    NodeBestElem,
    bmi::indexed_by<
        bmi::hashed_unique<bmi::tag<ById>, bmi::const_mem_fun<NodeBestElem, long long, &NodeBestElem::GetId>>,
        bmi::ordered_non_unique<bmi::tag<ByBoundDesc>,
                                bmi::member<NodeBestElem, double, &NodeBestElem::bound>,
                                std::greater<double>>,
        bmi::ordered_non_unique<bmi::tag<ByBoundAsc>, bmi::member<NodeBestElem, double, &NodeBestElem::bound>,
                                std::less<double>>>,
    MemStl<NodeBestElem>>
    NodeBestSet;

typedef bmi::multi_index_container<
    NodeBranchElem,
    bmi::indexed_by<
        bmi::hashed_unique<bmi::tag<ById>,
                           bmi::const_mem_fun<NodeBranchElem, long long, &NodeBranchElem::GetId>>,
        bmi::ordered_non_unique<bmi::tag<ByBranchVar>,
                                bmi::const_mem_fun<NodeBranchElem, int, &NodeBranchElem::GetBranchVar>>>,
    MemStl<NodeBranchElem>>
    NodeBranchSet;

typedef bmi::multi_index_container<
    Node*,
    bmi::indexed_by<bmi::sequenced<bmi::tag<InSequence>>,
                    bmi::hashed_unique<bmi::tag<ByNode>, bmi::identity<Node*>>>,
    MemStl<Node*>>
    LeafSet;

typedef bmi::multi_index_container<
    PruneElem,
    bmi::indexed_by<
        bmi::ordered_unique<bmi::tag<ById>, bmi::member<PruneElem, long long, &PruneElem::id>>,
        bmi::ordered_non_unique<bmi::tag<ByCountDesc>, bmi::member<PruneElem, int32_t, &PruneElem::count>,
                                std::greater<int32_t>>>,
    MemStl<PruneElem>>
    PruneSet;
}  // namespace treeindex

typedef treeindex::NodeBestSet NodeBestSet;
typedef treeindex::NodeBranchSet NodeBranchSet;
typedef treeindex::LeafSet LeafSet;
typedef treeindex::PruneSet PruneSet;

class Tree {
public:
    Tree(Tools& tools, Node* root, CutPool& cutPoolA, CutPool& cutPoolB);
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;
    // Clears the tree; never throws (a failure is reported as an internal error and dropped).
    ~Tree();

    // ---- Bounds and statistics ----
    double GetBestBound() const { return bestBound_; }
    double GetUpperBound() const { return upperBound_; }
    void SetUpperBound(double value) { upperBound_ = value; }
    long long GetNumNodes() const { return numNodes_; }
    // Blocks of freed nodes kept for new ones (still charged to the node class).
    std::size_t GetNumKeptNodeBlocks() const { return nodeBlocks_.GetNumKept(); }
    long long GetNumLeaves() const { return static_cast<long long>(nodeBestSet_.size()); }
    long long GetNumNodesCreated() const { return numNodesCreated_; }
    long long GetMaxDepth() const { return maxDepth_; }
    long long GetCurMaxDepth() const;
    long long GetNumDownNodes() const { return numDownNodes_; }
    long long GetNumUpNodes() const { return numUpNodes_; }
    long long GetNumDownLeaves() const { return numDownLeaves_; }
    long long GetNumUpLeaves() const { return numUpLeaves_; }
    long long GetMaxNumNodes() const { return maxNumNodes_; }

    // ---- Worker registry (code 33: an index outside the workers, no driver, no root) ----
    TreeWorker* AddTreeWorker(Param<int>& intParam, Param<double>& dbParam, Info<long long>& intInfo,
                              Info<double>& dbInfo, int numCons, int numVars, RowColData* cons,
                              RowColData* vars, Matrix* matCol, Matrix* matRow, RowColData* cons2,
                              RowColData* vars2, Sol<double>& sol1, Sol<double>& sol2, SolutionPool* intPool,
                              SolutionPool* startPool, NotificationQueue& finishedQueue,
                              OptimizeCallback callback, void* userData, double objConst);
    TreeWorker& GetTreeWorker(int i) const;
    int GetNumWorkers() const { return static_cast<int>(treeWorkers_.size()); }
    BranchCut& GetBranchAndCut() const;
    int GetNumCons() const;
    int GetNumVars() const;
    Node& GetRoot() const;

    // ---- Root and children ----
    // Null unbinds the driver (it does so before it dies).
    void SetBranchAndCut(BranchCut* branchCut) { branchCut_ = branchCut; }
    void SetRoot(Node& root);
    // Without a branch list (idx null) the single entry describes the branching; with one the
    // entry's keys and bounds are ignored.
    Node& AddNode(TreeWorker& worker, Node* parent, double lpBound, bool down, int var, double x, char oldKey,
                  double oldLo, double oldUp, char newKey, double newLo, double newUp, int n, const int* idx,
                  const double* xs, const char* oldKeys, const double* oldLos, const double* oldUps,
                  const char* newKeys, const double* newLos, const double* newUps);
    // A branch list of at least one entry; entry 0 gives the single keys and bounds.
    Node& AddNode(TreeWorker& worker, Node* parent, double lpBound, bool down, int var, double x, int n,
                  const int* idx, const double* xs, const char* oldKeys, const double* oldLos,
                  const double* oldUps, const char* newKeys, const double* newLos, const double* newUps);
    std::pair<NodeBranchSet::iterator, bool> AddBranchNode(Node* node);

    // ---- LP bounds, pruning, leaf removal ----
    void UpdateNodeLPBound(Node& node, double bound);
    void PruneByObjBound(double objBound, double tol);
    long long BranchRangePrune(int var, char key, double lo, double up, TvoVector<Node*>& nodes, double tol);
    void PruneNode(Node& node, char reason);
    void RemoveLeaf(Node& leaf);

    // ---- Records and exchange ----
    void WorkerRemoveFromQueue(Node* node);
    void AddGlobalBnd(int index, char type, char key, double lo, double up);
    void WorkerApplyActivityVec(TreeWorker& worker, Sol<double>* rootSolution);
    // Whether nothing the catch-up reads for the worker has been written since its last one.
    bool WorkerCaughtUp(TreeWorker& worker) const;
    void WorkerShareResults(TreeWorker& worker);
    void PushDelayed(Node* node);
    void PushNumerical(Node* node);

    // ---- Clearing ----
    void Clear();
    void FreeSubTree(Node& top);
    void FreeNode(Node& node);
    void DelTreeWorker(int idx);

    // ---- Read access for the driver's checks and for tests ----
    const NodeBestSet& GetNodeBestSet() const { return nodeBestSet_; }
    const NodeBranchSet& GetNodeBranchSet() const { return nodeBranchSet_; }
    const LeafSet& GetLeafSet() const { return leafSet_; }
    const PruneSet& GetPruneSet() const { return pruneSet_; }
    const TvoVector<TreeWorkerActivity>& GetActivityVec(int i) const { return activityVecs_.at(i); }
    const TvoVector<TvoBoundSet>& GetBoundSets(int i) const { return boundSets_.at(i); }
    const TvoVector<unsigned long>& GetCutIdsA(int i) const { return cutIdsA_.at(i); }
    const TvoVector<unsigned long>& GetCutIdsB(int i) const { return cutIdsB_.at(i); }
    const PseudoCost& GetPseudoCostCache(int i) const { return *pseudoCosts_.at(i); }
    const Inference& GetInferenceCache(int i) const { return *inferences_.at(i); }
    const BranchLog& GetBranchLogCache(int i) const { return *branchLogs_.at(i); }
    const Logics& GetLogicsCache(int i) const { return *logics_.at(i); }
    // Lengths of the ten per-worker sequences, in member order.
    void GetRegistrySizes(size_t sizes[10]) const;

private:
    template <class T>
    using Seq = TvoVector<T>;

    void AppendActivity(Node* node, bool insert, bool taken, bool pushed, const double* scores);
    // Every writer of what a worker's catch-up reads raises that worker's stamp: its lists and
    // caches below, or the prune set (every worker's).
    void MarkWritten(int w) { ++catchUpStamps_[static_cast<size_t>(w)].written; }
    void MarkAllWritten() {
        for (CatchUpStamp& s : catchUpStamps_) ++s.written;
    }
    void RefreshBestBound();
    void Push(Node* node, bool numerical);
    // The worker's index, checked against its slot (code 33).
    int CheckedWorkerIdx(TreeWorker& worker) const;
    void ApplyCuts(TreeWorker& worker, Seq<unsigned long>& ids, CutPool& pool,
                   TreeWorkerCutMethodValid valid);
    void ShareCuts(TreeWorker& worker, int w, Seq<unsigned long>& ids, CutPool& pool,
                   Seq<Seq<unsigned long>>& queues);
    void ClearTree(bool destructorPath);
    void DelWorker(int idx, bool destructorPath);
    static void UpdateAncestors(Node* from);
    // The per-depth leaf counts behind GetCurMaxDepth, kept with every change of the leaf set.
    void CountLeafIn(const Node& leaf);
    void CountLeafOut(const Node& leaf);

    Tools* tools_;
    BranchCut* branchCut_;
    Node* root_;
    NodeBestSet nodeBestSet_;
    NodeBranchSet nodeBranchSet_;
    LeafSet leafSet_;
    // leavesAtDepth_[d]: leaves at depth d; curMaxDepth_: the deepest with a leaf, 0 without any.
    Seq<long long> leavesAtDepth_;
    long long curMaxDepth_;
    Seq<TreeWorker*> treeWorkers_;
    Seq<PseudoCost*> pseudoCosts_;
    Seq<Inference*> inferences_;
    Seq<BranchLog*> branchLogs_;
    Seq<Logics*> logics_;
    Seq<Seq<TreeWorkerActivity>> activityVecs_;
    Seq<Seq<unsigned long>> cutIdsA_;
    Seq<Seq<unsigned long>> cutIdsB_;
    Seq<Seq<TvoBoundSet>> boundSets_;
    // Per worker: the count of writes to what its catch-up reads, and that count at its last
    // catch-up; equal, a catch-up has nothing to do.
    struct CatchUpStamp {
        unsigned long long written;
        unsigned long long caughtUp;
    };
    Seq<CatchUpStamp> catchUpStamps_;
    PruneSet pruneSet_;
    CutPool* cutPoolA_;
    CutPool* cutPoolB_;
    double bestBound_;
    double upperBound_;
    long long numNodes_;
    long long numNodesCreated_;
    long long numDownNodes_;
    long long numUpNodes_;
    long long numDownLeaves_;
    long long numUpLeaves_;
    long long maxNumNodes_;
    long long maxDepth_;
    // Blocks of freed nodes and of their difference records, taken again by new ones; a bounded
    // number of each is kept.
    BlockShelf<Node> nodeBlocks_;
    BlockShelf<NodeDiff> diffBlocks_;
    // The large column blocks of the bound parts of freed difference records.
    ColumnShelves columnBlocks_;
};

}  // namespace tvo

#endif  // TVO_TREE_TREE_H
