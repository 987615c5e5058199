// Search tree: freeing nodes without recursion, removing the workers, clearing and destruction.
#include "tools/assertion.h"
#include "tools/exc.h"
#include "tree/nodediff.h"
#include "tree/tree.h"
#include "tree/treeworker.h"

namespace tvo {

namespace {

constexpr const char* kTreeClearFile = "../tree/tree_clear";

}  // namespace

void Tree::FreeNode(Node& node) {
    TVO_TRY {
        // The root belongs to the driver.
        if (&node == root_) return;
        diffBlocks_.Keep(node.ReleaseNodeDiff(), kTreeClearFile, __LINE__);
        Node::Destroy(&node);
        nodeBlocks_.Keep(&node, kTreeClearFile, __LINE__);
    }
    TVO_CATCH
}

void Tree::FreeSubTree(Node& top) {
    TVO_TRY {
        // Two pointers and the parent links: no stack, whatever the depth.
        Node* cur = &top;
        for (;;) {
            while (cur->GetNumChildren() > 0) cur = &cur->GetChildListRW().back();
            if (cur == &top) break;
            Node* parent = cur->GetParentRW();
            if (!cur->IsPruned()) cur->RemoveFromParent(false);
            FreeNode(*cur);
            cur = parent;
        }
        top.RemoveFromParent(false);
        FreeNode(top);
    }
    TVO_CATCH
}

void Tree::Clear() {
    ClearTree(false);
}

void Tree::ClearTree(bool destructorPath) {
    // Every entry is checked before anything is freed, so a failure leaves the tree as it was and
    // a later Clear cannot free a node twice.
    for (const PruneElem& e : pruneSet_.get<ById>())
        if (e.node == nullptr) TVO_THROW(TvoRetPosBug);
    if (root_ != nullptr) FreeSubTree(*root_);
    auto& pruneById = pruneSet_.get<ById>();
    while (!pruneById.empty()) {
        Node* node = pruneById.begin()->node;
        pruneById.erase(pruneById.begin());
        FreeNode(*node);
    }
    // Their entries point at freed nodes now.
    nodeBestSet_.clear();
    nodeBranchSet_.clear();
    leafSet_.clear();
    leavesAtDepth_.clear();
    curMaxDepth_ = 0;
    while (!treeWorkers_.empty()) DelWorker(GetNumWorkers() - 1, destructorPath);
    root_ = nullptr;
    nodeBlocks_.Release();
    diffBlocks_.Release();
    columnBlocks_.Release();
}

Tree::~Tree() {
    try {
        ClearTree(true);
    } catch (...) {
        TvoAssertionFailedNoThrow("Tree::Clear", __PRETTY_FUNCTION__, __FILE__, __LINE__);
    }
}

}  // namespace tvo
