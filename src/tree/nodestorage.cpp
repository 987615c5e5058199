// Node storage: the branching change of a node and its difference record.
#include "tree/nodestorage.h"

#include <algorithm>
#include <new>

#include "memmanager/memman.h"
#include "tools/exc.h"
#include "tools/tools.h"
#include "tree/blockshelf.h"
#include "tree/nodediff.h"

namespace tvo {

namespace {

constexpr const char* kStorageFile = "../tree/nodestorage";

// With n of 0 the result is an owned zero-length array, not null, and src is never read. A
// negative n has to be stopped earlier, since the cast to size_t would turn it into a huge length.
template <class T>
std::unique_ptr<T[]> CopyOf(int n, const T* src) {
    std::unique_ptr<T[]> out(new T[static_cast<size_t>(n)]);
    if (n > 0) std::copy(src, src + n, out.get());
    return out;
}

}  // namespace

NodeStorage::NodeStorage(Tools* tools)
    : tools_(tools),
      branchVar_(-1),
      branchVarX_(0.0),
      oldKey_(TvoBndFr),
      oldLo_(0.0),
      oldUp_(0.0),
      newKey_(TvoBndFr),
      newLo_(0.0),
      newUp_(0.0),
      nodeDiff_(nullptr) {}

// The record was built by placement new in an allocator block, so its destructor is called by hand
// and the block goes back under MemStatMipTree, the class it was taken with.
NodeStorage::~NodeStorage() {
    if (nodeDiff_ != nullptr) {
        NodeDiff* diff = nodeDiff_;
        nodeDiff_ = nullptr;
        diff->~NodeDiff();
        tools_->GetMem()->GetMemAlloc().DeAllocCWay(diff, kStorageFile, __LINE__, MemStatMipTree);
    }
    branchList_.reset();
}

void NodeStorage::SetBranchList(int n, const int* idx, const double* x, const char* oldKey,
                                const double* oldLo, const double* oldUp, const char* newKey,
                                const double* newLo, const double* newUp) {
    // A stored list of 0 entries counts too, so a second call throws even then.
    if (branchList_ != nullptr || n < 0) TVO_THROW(TvoRetPosBug);
    TVO_TRY {
        // Built aside and stored last: a failed allocation stores nothing.
        auto list = std::make_unique<NodeBranchList>();
        list->n = n;
        list->idx = CopyOf(n, idx);
        list->x = CopyOf(n, x);
        list->oldKey = CopyOf(n, oldKey);
        list->oldLo = CopyOf(n, oldLo);
        list->oldUp = CopyOf(n, oldUp);
        list->newKey = CopyOf(n, newKey);
        list->newLo = CopyOf(n, newLo);
        list->newUp = CopyOf(n, newUp);
        branchList_ = std::move(list);
    }
    TVO_CATCH
}

// The arrays stay owned by the node and keep their addresses until it is destroyed, because a
// stored list is never replaced.
void NodeStorage::GetBranchList(int& n, const int*& idx, const double*& x, const char*& oldKey,
                                const double*& oldLo, const double*& oldUp, const char*& newKey,
                                const double*& newLo, const double*& newUp) const {
    if (branchList_ == nullptr) TVO_THROW(TvoRetPosBug);
    const NodeBranchList& l = *branchList_;
    n = l.n;
    idx = l.idx.get();
    x = l.x.get();
    oldKey = l.oldKey.get();
    oldLo = l.oldLo.get();
    oldUp = l.oldUp.get();
    newKey = l.newKey.get();
    newLo = l.newLo.get();
    newUp = l.newUp.get();
}

// GetBranchVar and GetBranchVarX do not look at the list: once one is stored they still return
// what was set here before, or -1 and 0.0.
void NodeStorage::SetBranchInfo(int var, double x, char oldKey, double oldLo, double oldUp, char newKey,
                                double newLo, double newUp) {
    if (branchList_ != nullptr) TVO_THROW(TvoRetPosBug);
    branchVar_ = var;
    branchVarX_ = x;
    oldKey_ = oldKey;
    oldLo_ = oldLo;
    oldUp_ = oldUp;
    newKey_ = newKey;
    newLo_ = newLo;
    newUp_ = newUp;
}

// Leaves the keys and bounds alone: GetBranchInfo then returns those of an earlier full call, or
// the constructor's free keys and zero bounds.
void NodeStorage::SetBranchInfo(int var, double x) {
    if (branchList_ != nullptr) TVO_THROW(TvoRetPosBug);
    branchVar_ = var;
    branchVarX_ = x;
}

void NodeStorage::GetBranchInfo(char& oldKey, double& oldLo, double& oldUp, char& newKey, double& newLo,
                                double& newUp) const {
    if (branchList_ != nullptr) TVO_THROW(TvoRetPosBug);
    oldKey = oldKey_;
    oldLo = oldLo_;
    oldUp = oldUp_;
    newKey = newKey_;
    newLo = newLo_;
    newUp = newUp_;
}

NodeDiff& NodeStorage::GetNodeDiff() {
    if (nodeDiff_ == nullptr) TVO_THROW(TvoRetPosBug);
    return *nodeDiff_;
}

void NodeStorage::CreateNodeDiff(int ncons, int nvars, BlockShelf<NodeDiff>* shelf, ColumnShelves* columns) {
    if (nodeDiff_ != nullptr) return;
    TVO_TRY {
        // A shelf's blocks are blocks of this allocator and class: the destructor gives either
        // kind back the same way.
        MemAlloc& alloc = tools_->GetMem()->GetMemAlloc();
        NodeDiff* room = shelf != nullptr
                             ? shelf->Take(kStorageFile, __LINE__)
                             : alloc.AllocCWay<NodeDiff>(1, kStorageFile, __LINE__, MemStatMipTree);
        try {
            // nodeDiff_ is assigned only once the constructor has finished. If it throws, the
            // block is given back below and the node still has no record, so a later call can try
            // again.
            nodeDiff_ = new (room) NodeDiff(tools_, ncons, nvars, columns);
        } catch (...) {
            alloc.DeAllocCWay(room, kStorageFile, __LINE__, MemStatMipTree);
            throw;
        }
    }
    TVO_CATCH
}

// The returned pointer is bare storage whose object has ended: it may be reused or given back as a
// block, not read as a NodeDiff. Clearing nodeDiff_ keeps the destructor from ending the record
// twice and lets CreateNodeDiff build a new one.
NodeDiff* NodeStorage::ReleaseNodeDiff() {
    NodeDiff* diff = nodeDiff_;
    if (diff == nullptr) return nullptr;
    nodeDiff_ = nullptr;
    diff->~NodeDiff();
    return diff;
}

}  // namespace tvo
