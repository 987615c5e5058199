// Search tree: construction, statistics and the worker registry.
#include "tree/tree.h"

#include <algorithm>
#include <cfloat>
#include <new>

#include "branchselect/branchlog.h"
#include "cuts/cutpool/cutpool.h"
#include "memmanager/memman.h"
#include "mip/branchcut.h"
#include "mip/inference.h"
#include "mip/logics.h"
#include "mip/pseudocost.h"
#include "tools/exc.h"
#include "tools/tools.h"
#include "tree/nodediff.h"
#include "tree/treeworker.h"

namespace tvo {

namespace {

// Goes with __LINE__ to the allocator on both the allocating and the freeing call of the two
// helpers below.
constexpr const char* kTreeFile = "../tree/tree";
// Blocks of freed nodes the tree keeps for new ones.
constexpr std::size_t kKeptNodeBlocks = 4096;
// Large column blocks of freed bound differences kept per column type.
constexpr std::size_t kKeptColumnBlocks = 4096;

// Shared by the helpers below and by the containers of the tree, so that the tree's own objects
// and its sequences draw on one allocator.
MemAlloc& TreeAlloc(Tools& tools) {
    return tools.GetMem()->GetMemAlloc();
}

// One object in a counted block of class MemStatMipTree; the block goes back when construction fails.
template <class T, class... Args>
T* CreateCounted(Tools& tools, Args&&... args) {
    // The block is taken before the try: if the allocation itself throws there is nothing to give
    // back, while a throwing constructor of T leads to the catch, which returns the raw block
    // without running a destructor.
    MemAlloc& alloc = TreeAlloc(tools);
    T* room = alloc.AllocCWay<T>(1, kTreeFile, __LINE__, MemStatMipTree);
    try {
        return new (room) T(std::forward<Args>(args)...);
    } catch (...) {
        alloc.DeAllocCWay(room, kTreeFile, __LINE__, MemStatMipTree);
        throw;
    }
}

template <class T>
void DestroyCounted(Tools& tools, T* p) {
    // Null is accepted because AddTreeWorker's cleanup passes pointers whose objects may not have
    // been created yet.
    if (p == nullptr) return;
    p->~T();
    // The memory class has to be the one CreateCounted charged, otherwise the per-class totals
    // drift apart.
    TreeAlloc(tools).DeAllocCWay(p, kTreeFile, __LINE__, MemStatMipTree);
}

}  // namespace

// Expands to use a variable called tools, so it works only where one is in scope; it is undefined
// again right after the constructor.
#define TVO_TREE_ALLOC(T) MemStl<T>(&TreeAlloc(tools), MemStatMipTree)

// Leaves the tree without a driver, so SetBranchAndCut must run before AddTreeWorker, GetNumCons
// or GetNumVars, which throw until then. The pools are only referenced and have to outlive their
// use here. A null root is allowed and can be supplied later through SetRoot.
Tree::Tree(Tools& tools, Node* root, CutPool& cutPoolA, CutPool& cutPoolB)
    : tools_(&tools),
      branchCut_(nullptr),
      root_(root),
      nodeBestSet_(NodeBestSet::ctor_args_list(), TVO_TREE_ALLOC(NodeBestElem)),
      nodeBranchSet_(NodeBranchSet::ctor_args_list(), TVO_TREE_ALLOC(NodeBranchElem)),
      leafSet_(LeafSet::ctor_args_list(), TVO_TREE_ALLOC(Node*)),
      leavesAtDepth_(TVO_TREE_ALLOC(long long)),
      curMaxDepth_(0),
      treeWorkers_(TVO_TREE_ALLOC(TreeWorker*)),
      pseudoCosts_(TVO_TREE_ALLOC(PseudoCost*)),
      inferences_(TVO_TREE_ALLOC(Inference*)),
      branchLogs_(TVO_TREE_ALLOC(BranchLog*)),
      logics_(TVO_TREE_ALLOC(Logics*)),
      activityVecs_(TVO_TREE_ALLOC(Seq<TreeWorkerActivity>)),
      cutIdsA_(TVO_TREE_ALLOC(Seq<unsigned long>)),
      cutIdsB_(TVO_TREE_ALLOC(Seq<unsigned long>)),
      boundSets_(TVO_TREE_ALLOC(Seq<TvoBoundSet>)),
      catchUpStamps_(TVO_TREE_ALLOC(CatchUpStamp)),
      pruneSet_(PruneSet::ctor_args_list(), TVO_TREE_ALLOC(PruneElem)),
      cutPoolA_(&cutPoolA),
      cutPoolB_(&cutPoolB),
      bestBound_(DBL_MAX),
      upperBound_(DBL_MAX),
      numNodes_(0),
      numNodesCreated_(0),
      numDownNodes_(0),
      numUpNodes_(0),
      numDownLeaves_(0),
      numUpLeaves_(0),
      maxNumNodes_(0),
      maxDepth_(0),
      nodeBlocks_(TreeAlloc(tools), MemStatMipTreeNode, MemStatMipTree, kKeptNodeBlocks),
      diffBlocks_(TreeAlloc(tools), MemStatMipTree, MemStatMipTree, kKeptNodeBlocks),
      columnBlocks_(TreeAlloc(tools), kKeptColumnBlocks) {
    // These settings change the caller's pools, not copies. The exchange between workers
    // identifies a cut by its id and looks that id up in the pool again after appending it.
    cutPoolA.SetScaleCuts(false);
    cutPoolB.SetScaleCuts(false);
    cutPoolA.SetCheckDupCuts(false);
    cutPoolB.SetCheckDupCuts(false);
    cutPoolA.SetMergeCuts(false);
    cutPoolB.SetMergeCuts(false);
    // Called from the body, when the index sets, counters and shelves are all constructed.
    if (root != nullptr) SetRoot(*root);
}

#undef TVO_TREE_ALLOC

long long Tree::GetCurMaxDepth() const {
    return curMaxDepth_;
}

// Grows the table on demand, with zeros for the depths skipped. With counts for depths 0 to 2, a
// leaf at depth 5 resizes the table to 6 entries, sets entry 5 to 1 and raises curMaxDepth_ to 5.
void Tree::CountLeafIn(const Node& leaf) {
    const long long d = leaf.GetDepth();
    if (d < 0) TVO_THROW(TvoRetPosBug);
    const size_t k = static_cast<size_t>(d);
    if (k >= leavesAtDepth_.size()) leavesAtDepth_.resize(k + 1, 0);
    ++leavesAtDepth_[k];
    if (d > curMaxDepth_) curMaxDepth_ = d;
}

// The reverse of CountLeafIn. When the last leaf at the deepest level goes, the loop walks up past
// empty levels: with leaves left at depth 2 only, a maximum of 5 drops through 4 and 3 to 2. It
// stops at 0 when no leaf remains.
void Tree::CountLeafOut(const Node& leaf) {
    const long long d = leaf.GetDepth();
    const size_t k = static_cast<size_t>(d);
    // Tested before the decrement, so a leaf that was never counted throws and leaves the counts
    // unchanged. The sign test comes first because a negative depth turns into a huge unsigned k.
    if (d < 0 || k >= leavesAtDepth_.size() || leavesAtDepth_[k] <= 0) TVO_THROW(TvoRetPosBug);
    --leavesAtDepth_[k];
    while (curMaxDepth_ > 0 && leavesAtDepth_[static_cast<size_t>(curMaxDepth_)] == 0) --curMaxDepth_;
}

// AddTreeWorker appends one entry to each of these sequences and DelWorker erases one from each,
// so between calls all ten lengths equal the number of workers. The caller provides room for ten
// values.
void Tree::GetRegistrySizes(size_t sizes[10]) const {
    sizes[0] = treeWorkers_.size();
    sizes[1] = pseudoCosts_.size();
    sizes[2] = inferences_.size();
    sizes[3] = branchLogs_.size();
    sizes[4] = logics_.size();
    sizes[5] = activityVecs_.size();
    sizes[6] = cutIdsA_.size();
    sizes[7] = cutIdsB_.size();
    sizes[8] = boundSets_.size();
    sizes[9] = catchUpStamps_.size();
}

TreeWorker& Tree::GetTreeWorker(int i) const {
    // The range test also covers an empty registry, where every index throws.
    if (i < 0 || i >= GetNumWorkers()) TVO_THROW(TvoRetPosBug);
    return *treeWorkers_[i];
}

BranchCut& Tree::GetBranchAndCut() const {
    if (branchCut_ == nullptr) TVO_THROW(TvoRetPosBug);
    return *branchCut_;
}

int Tree::GetNumCons() const {
    return GetBranchAndCut().GetNumCons();
}

int Tree::GetNumVars() const {
    return GetBranchAndCut().GetNumVars();
}

Node& Tree::GetRoot() const {
    if (root_ == nullptr) TVO_THROW(TvoRetPosBug);
    return *root_;
}

// Builds a worker and its four caches, then registers them under the same index n in all ten
// sequences. The tree owns the objects; the returned pointer stays valid until DelWorker or
// clearing destroys the worker.
TreeWorker* Tree::AddTreeWorker(Param<int>& intParam, Param<double>& dbParam, Info<long long>& intInfo,
                                Info<double>& dbInfo, int numCons, int numVars, RowColData* cons,
                                RowColData* vars, Matrix* matCol, Matrix* matRow, RowColData* cons2,
                                RowColData* vars2, Sol<double>& sol1, Sol<double>& sol2,
                                SolutionPool* intPool, SolutionPool* startPool,
                                NotificationQueue& finishedQueue, OptimizeCallback callback, void* userData,
                                double objConst) {
    Tools& tools = *tools_;
    const int n = GetNumWorkers();
    // Throws when no driver is bound, before anything has been reserved or created.
    BranchCut& driver = GetBranchAndCut();
    // Room in every sequence first, so the appends at the end cannot fail and a failure on the
    // way leaves no entry anywhere.
    const size_t want = static_cast<size_t>(n) + 1;
    treeWorkers_.reserve(want);
    pseudoCosts_.reserve(want);
    inferences_.reserve(want);
    branchLogs_.reserve(want);
    logics_.reserve(want);
    activityVecs_.reserve(want);
    cutIdsA_.reserve(want);
    cutIdsB_.reserve(want);
    boundSets_.reserve(want);
    catchUpStamps_.reserve(want);

    // Starting from null lets the catch block destroy all five, whichever creation failed.
    TreeWorker* worker = nullptr;
    PseudoCost* pc = nullptr;
    Inference* inf = nullptr;
    BranchLog* bl = nullptr;
    Logics* lg = nullptr;
    try {
        worker = CreateCounted<TreeWorker>(tools, tools, &driver, n, this, root_, intParam, dbParam, intInfo,
                                           dbInfo, numCons, numVars, cons, vars, matCol, matRow, cons2, vars2,
                                           sol1, sol2, intPool, startPool, finishedQueue, callback, userData,
                                           objConst);
        if (driver.HasWorkerStartValues()) {
            // The driver holds one weight per row and column; the worker's cut-row entries
            // behind them keep their start values.
            const TvoVector<double>& from = driver.GetWorkerStartValues();
            TvoVector<double>& to = worker->GetDualWeights();
            // The shorter side sets the length: with 30 driver weights and 34 worker entries, the
            // first 30 are overwritten and the last 4 stay.
            std::copy_n(from.begin(), std::min(from.size(), to.size()), to.begin());
        }
        worker->SetWorkerIdx(n);
        pc = CreateCounted<PseudoCost>(tools, tools, numCons, numVars);
        inf = CreateCounted<Inference>(tools, tools, numCons, numVars);
        bl = CreateCounted<BranchLog>(tools, tools, numCons, numVars);
        lg = CreateCounted<Logics>(tools, &tools, numCons, numVars);
        // Seeds the caches with what the driver has gathered so far. The worker's own statistics
        // are not touched here; WorkerApplyActivityVec merges the caches into them.
        pc->UpdatePseudoCostIdx(driver.GetPseudoCost(), nullptr);
        inf->UpdateInferenceIdx(driver.GetInference(), nullptr);
        bl->UpdateBranchLogIdx(driver.GetBranchLog(), nullptr);
        lg->Append(driver.GetLogics(), nullptr, nullptr);
    } catch (...) {
        // Reverse order of creation. Nothing has been appended yet, so no sequence can hold one of
        // these pointers.
        DestroyCounted(tools, lg);
        DestroyCounted(tools, bl);
        DestroyCounted(tools, inf);
        DestroyCounted(tools, pc);
        DestroyCounted(tools, worker);
        throw;
    }
    pseudoCosts_.push_back(pc);
    inferences_.push_back(inf);
    branchLogs_.push_back(bl);
    logics_.push_back(lg);
    treeWorkers_.push_back(worker);
    // The new worker's lists start empty: cut ids, queue changes and bounds recorded before this
    // point went to the earlier workers only.
    cutIdsA_.push_back(Seq<unsigned long>(MemStl<unsigned long>(&TreeAlloc(tools), MemStatMipTree)));
    cutIdsB_.push_back(Seq<unsigned long>(MemStl<unsigned long>(&TreeAlloc(tools), MemStatMipTree)));
    activityVecs_.push_back(
        Seq<TreeWorkerActivity>(MemStl<TreeWorkerActivity>(&TreeAlloc(tools), MemStatMipTree)));
    boundSets_.push_back(Seq<TvoBoundSet>(MemStl<TvoBoundSet>(&TreeAlloc(tools), MemStatMipTree)));
    // Its caches hold the driver's figures, which its first catch-up takes.
    catchUpStamps_.push_back(CatchUpStamp{1, 0});
    return worker;
}

void Tree::DelTreeWorker(int idx) {
    // False means that removing the last worker needs a bound driver, and throws without one.
    DelWorker(idx, false);
}

// Removes slot idx from all ten sequences together, because a worker and its caches and lists are
// matched by position alone.
void Tree::DelWorker(int idx, bool destructorPath) {
    Tools& tools = *tools_;
    TreeWorker& worker = GetTreeWorker(idx);
    const int n = GetNumWorkers();
    // The last worker's statistics go to the driver; on the destructor path a driver that has
    // unbound itself is gone and must not be touched.
    if (n == 1 && !(destructorPath && branchCut_ == nullptr)) {
        // Done before anything is destroyed, since the figures are read from the worker itself.
        BranchCut& driver = GetBranchAndCut();
        driver.GetPseudoCost().UpdatePseudoCostIdx(worker.GetPseudoCost(), nullptr);
        driver.GetInference().UpdateInferenceIdx(worker.GetInference(), nullptr);
        driver.GetBranchLog().UpdateBranchLogIdx(worker.GetBranchLog(), nullptr);
    }
    // Workers behind the gap move down one, as their slots will. Removing index 1 of four turns 2
    // into 1 and 3 into 2, and CheckedWorkerIdx keeps finding each worker in its own slot. The
    // loop reads every worker, so it has to run before the destruction below.
    for (int i = 0; i < n; ++i) {
        const int wi = treeWorkers_[i]->GetWorkerIdx();
        if (wi > idx) treeWorkers_[i]->SetWorkerIdx(wi - 1);
    }
    DestroyCounted(tools, &worker);
    treeWorkers_.erase(treeWorkers_.begin() + idx);
    // These sequences hold raw pointers, so the object is destroyed first and its slot erased
    // afterwards; the lists further down release their contents on erase.
    DestroyCounted(tools, pseudoCosts_[idx]);
    pseudoCosts_.erase(pseudoCosts_.begin() + idx);
    DestroyCounted(tools, branchLogs_[idx]);
    branchLogs_.erase(branchLogs_.begin() + idx);
    DestroyCounted(tools, inferences_[idx]);
    inferences_.erase(inferences_.begin() + idx);
    DestroyCounted(tools, logics_[idx]);
    logics_.erase(logics_.begin() + idx);
    activityVecs_.erase(activityVecs_.begin() + idx);
    cutIdsA_.erase(cutIdsA_.begin() + idx);
    cutIdsB_.erase(cutIdsB_.begin() + idx);
    boundSets_.erase(boundSets_.begin() + idx);
    catchUpStamps_.erase(catchUpStamps_.begin() + idx);
}

}  // namespace tvo
