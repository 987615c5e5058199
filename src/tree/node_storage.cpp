// Search-tree node: access to its storage (branching change, node difference), the forwarders that
// create and fill the node difference, and destruction.
#include <new>

#include "memmanager/memman.h"
#include "tools/assertion.h"
#include "tools/exc.h"
#include "tools/tools.h"
#include "tree/node.h"
#include "tree/nodediff.h"
#include "tree/nodestorage.h"

namespace tvo {

namespace {

// Creates a node's storage when something is first written to it, and frees it with the node.
// Writers go through EnsureStorage, or through EnsureNodeDiff when they record into the node
// difference. Readers create nothing: when the part they need is not there, they throw
// TvoRetPosBug or report its absence. The branching variable and its value are also kept in the
// node itself, beside what is handed to the storage.
constexpr const char* kNodeFile = "../tree/node";

}  // namespace

Node::~Node() {
    if (storage_ != nullptr) {
        NodeStorage* s = storage_;
        storage_ = nullptr;
        // The storage was built by placement new in memory from AllocCWay, so a plain delete would
        // not match: the destructor runs by hand, then the memory goes back to the same allocator.
        s->~NodeStorage();
        tools_->GetMem()->GetMemAlloc().DeAllocCWay(s, kNodeFile, __LINE__, MemStatMipTree);
    }
    // The children live on, unlinked; their memory is their owner's.
    children_.clear();
    if (is_linked()) {
        // A destructor must not throw: report, and take the node out of the list so that the
        // parent keeps no link into freed memory.
        TVO_ASSERT_NOTHROW(!is_linked());
        if (parent_ != nullptr) parent_->children_.erase(parent_->children_.iterator_to(*this));
    }
}

// storage_ is set only after the constructor has returned, so a failed creation leaves the node
// without storage and a later call tries again.
NodeStorage& Node::EnsureStorage() {
    if (storage_ != nullptr) return *storage_;
    TVO_TRY {
        MemAlloc& alloc = tools_->GetMem()->GetMemAlloc();
        NodeStorage* room = alloc.AllocCWay<NodeStorage>(1, kNodeFile, __LINE__, MemStatMipTree);
        storage_ = new (room) NodeStorage(tools_);
        return *storage_;
    }
    TVO_CATCH
}

// Runs for each recorded cut entry, so many times for one node.
NodeDiff& Node::EnsureNodeDiff(int numCons, int numVars) {
    NodeStorage& s = EnsureStorage();
    s.CreateNodeDiff(numCons, numVars, diffBlocks_, columnBlocks_);
    return s.GetNodeDiff();
}

// A node without storage gives null here, where GetNodeDiff throws.
NodeDiff* Node::ReleaseNodeDiff() {
    return storage_ != nullptr ? storage_->ReleaseNodeDiff() : nullptr;
}

const NodeStorage& Node::StorageOrFail() const {
    if (storage_ == nullptr) FailWithoutStorage();
    return *storage_;
}

void Node::FailWithoutStorage() {
    TVO_THROW(TvoRetPosBug);
}

// The storage is written first: if that throws, branchVar_ and branchVarX_ still hold their former
// values.
void Node::SetBranchInfo(int var, double x, char oldKey, double oldLo, double oldUp, char newKey,
                         double newLo, double newUp) {
    TVO_TRY {
        EnsureStorage().SetBranchInfo(var, x, oldKey, oldLo, oldUp, newKey, newLo, newUp);
        branchVar_ = var;
        branchVarX_ = x;
    }
    TVO_CATCH
}

void Node::SetBranchInfo(int var, double x) {
    TVO_TRY {
        EnsureStorage().SetBranchInfo(var, x);
        branchVar_ = var;
        branchVarX_ = x;
    }
    TVO_CATCH
}

// Leaves branchVar_ and branchVarX_ as they were, unlike the two SetBranchInfo forms.
void Node::SetBranchList(int n, const int* idx, const double* x, const char* oldKey, const double* oldLo,
                         const double* oldUp, const char* newKey, const double* newLo, const double* newUp) {
    TVO_TRY {
        EnsureStorage().SetBranchList(n, idx, x, oldKey, oldLo, oldUp, newKey, newLo, newUp);
    }
    TVO_CATCH
}

void Node::GetBranchInfo(char& oldKey, double& oldLo, double& oldUp, char& newKey, double& newLo,
                         double& newUp) const {
    TVO_TRY {
        StorageOrFail().GetBranchInfo(oldKey, oldLo, oldUp, newKey, newLo, newUp);
    }
    TVO_CATCH
}

// Throws without storage instead of answering false, unlike HasNodeDiff, so IsFixingBranch may
// only be asked of a node that has storage.
bool Node::HasBranchList() const {
    return StorageOrFail().HasBranchList();
}

// The pointer arguments are dereferenced and must not be null. Without storage or without a list
// it throws before an output is written.
void Node::GetBranchList(int& n, const int** idx, const double** x, const char** oldKey, const double** oldLo,
                         const double** oldUp, const char** newKey, const double** newLo,
                         const double** newUp) const {
    const NodeStorage& s = StorageOrFail();
    if (!s.HasBranchList()) TVO_THROW(TvoRetPosBug);
    s.GetBranchList(n, *idx, *x, *oldKey, *oldLo, *oldUp, *newKey, *newLo, *newUp);
}

NodeDiff& Node::GetNodeDiff() {
    if (storage_ == nullptr || !storage_->HasNodeDiff()) TVO_THROW(TvoRetPosBug);
    return storage_->GetNodeDiff();
}

bool Node::HasNodeDiff() const {
    return storage_ != nullptr && storage_->HasNodeDiff();
}

void Node::CreateNodeDiff(int numCons, int numVars) {
    TVO_TRY {
        EnsureNodeDiff(numCons, numVars);
    }
    TVO_CATCH
}

// The difference is created before valid is looked at, so a call that returns false can still
// leave a new node difference behind.
bool Node::AddCut(int numCons, int numVars, TreeWorkerCutMethodValid valid, CutMethod method,
                  unsigned long id, double lo, double up, char key, int nz, const int* idx,
                  const double* val) {
    TVO_TRY {
        // The node's id seeds the ids of a node cut pool created here.
        return EnsureNodeDiff(numCons, numVars)
            .CutsAppend(static_cast<unsigned long>(id_), numVars, valid, method, id, lo, up, key, nz, idx,
                        val);
    }
    TVO_CATCH
}

void Node::AddCutOrder(int numCons, int numVars, int pos, unsigned long oldId, unsigned long newId) {
    TVO_TRY {
        EnsureNodeDiff(numCons, numVars).AddChangesCutOrder(pos, oldId, newId);
    }
    TVO_CATCH
}

void Node::AddCutActivate(int numCons, int numVars, int k, unsigned long id) {
    TVO_TRY {
        EnsureNodeDiff(numCons, numVars).AddChangesCutActivate(k, id);
    }
    TVO_CATCH
}

void Node::AddCutInActivate(int numCons, int numVars, int k, unsigned long id) {
    TVO_TRY {
        EnsureNodeDiff(numCons, numVars).AddChangesCutInActivate(k, id);
    }
    TVO_CATCH
}

// A node without a difference stays without one; none is created just to be compressed.
void Node::CompressNodeDiff(int numCons, int numVars) {
    TVO_TRY {
        if (HasNodeDiff()) storage_->GetNodeDiff().Compress(numCons, numVars);
    }
    TVO_CATCH
}

}  // namespace tvo
