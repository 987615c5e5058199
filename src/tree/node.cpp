// Search-tree node: construction, the child list with explicit link checks, creation and freeing
// in counted blocks.
#include "tree/node.h"

#include <cfloat>
#include <new>

#include "memmanager/memman.h"
#include "tools/assertion.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

namespace {

constexpr const char* kNodeFile = "../tree/node";

}  // namespace

Node::Node(Tools& tools, long long id, char type, Node* parent, double lpBound, bool down)
    : tools_(&tools),
      id_(id),
      childrenCreated_(0),
      down_(down),
      branchVar_(-1),
      depth_(0),
      parent_(parent),
      branchVarX_(0.0),
      lpBound_(lpBound),
      upperBound_(DBL_MAX),
      numFrac_(0),
      fracSum_(0.0),
      numSols_(0),
      eventCount_(0),
      subtreeScore_(lpBound),
      storage_(nullptr),
      subtreeSize_(0),
      subtreeDepth_(0),
      subtreeLeaves_(0) {
    type_.store(type);
    // A root keeps the initial values, so its depth is 0 and its upper bound DBL_MAX.
    if (parent == nullptr) return;
    // AddChild makes its checks before it links, so a refusal leaves this half-built node out of
    // the parent's list and Create can release its block.
    parent->AddChild(*this);
    depth_ = parent->depth_ + 1;
    upperBound_ = parent->upperBound_;
    SetNumFrac(parent->GetNumFrac());
    fracSum_ = parent->fracSum_;
    numSols_ = parent->numSols_;
}

Node* Node::Create(Tools& tools, MemStatTypes stat, long long id, char type, Node* parent, double lpBound,
                   bool down) {
    TVO_TRY {
        MemAlloc& alloc = tools.GetMem()->GetMemAlloc();
        Node* room = alloc.AllocCWay<Node>(1, kNodeFile, __LINE__, stat);
        try {
            return new (room) Node(tools, id, type, parent, lpBound, down);
        } catch (...) {
            // Only the raw block goes back here: the constructor did not finish, so there is no
            // Node to destroy.
            alloc.DeAllocCWay(room, kNodeFile, __LINE__, stat);
            throw;
        }
    }
    TVO_CATCH
}

void Node::Free(Node* node, MemStatTypes stat) {
    if (node == nullptr) return;
    // Read before Destroy, because the node's fields are gone once its destructor has run, while
    // the block still has to be returned.
    Tools* tools = node->tools_;
    Destroy(node);
    tools->GetMem()->GetMemAlloc().DeAllocCWay(node, kNodeFile, __LINE__, stat);
}

void Node::Destroy(Node* node) {
    if (node == nullptr) return;
    // Checked in every build, before anything is destroyed: the parent's list would point into
    // freed memory.
    if (node->is_linked())
        TvoAssertionFailedMsg("!node->is_linked()", __PRETTY_FUNCTION__, __FILE__, __LINE__);
    node->~Node();
}

void Node::AddChild(Node& child) {
    if (child.is_linked())
        TvoAssertionFailedMsg("!child.is_linked()", __PRETTY_FUNCTION__, __FILE__, __LINE__);
    // A node stands in its own parent's list only: unlinking goes through the parent pointer.
    if (child.parent_ != this)
        TvoAssertionFailedMsg("child.parent_==this", __PRETTY_FUNCTION__, __FILE__, __LINE__);
    // The count covers children ever added and is not lowered by RemoveFromParent: a node that had
    // 127 children and lost 100 still refuses another. The limit also keeps the signed char
    // counter from overflowing.
    if (childrenCreated_ >= kMaxChildren) TVO_THROW(TvoRetPosBug);
    // The intrusive list links the child itself and makes no copy, so the child must stay at its
    // address until it is unlinked.
    children_.push_back(child);
    ++childrenCreated_;
}

// Without clearParent the parent pointer survives the unlinking, so the ancestors stay reachable,
// but a second call then fails the link check. On a root nothing is unlinked.
void Node::RemoveFromParent(bool clearParent) {
    if (parent_ != nullptr) {
        if (!is_linked()) TvoAssertionFailedMsg("is_linked()", __PRETTY_FUNCTION__, __FILE__, __LINE__);
        // Safe-mode erase resets this node's link to unlinked.
        parent_->children_.erase(parent_->children_.iterator_to(*this));
    }
    if (clearParent) parent_ = nullptr;
}

const Node& Node::GetAChild() const {
    if (children_.empty()) TVO_THROW(TvoRetPosBug);
    return children_.back();
}

// After RemoveFromParent(false) this still returns the former parent's list, which no longer holds
// this node.
const Node::ChildList& Node::GetSiblingList() const {
    if (parent_ == nullptr) TVO_THROW(TvoRetPosBug);
    return parent_->children_;
}

Node::ChildList& Node::GetSiblingListRW() {
    if (parent_ == nullptr) TVO_THROW(TvoRetPosBug);
    return parent_->children_;
}

}  // namespace tvo
