// Search-tree node: open-child and sibling queries, the subtree statistics the adaptive node
// selection reads, and the adaptive child choice.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include "tools/exc.h"
#include "tree/node.h"

namespace tvo {

namespace {

constexpr double kBoundTie = 0.001;

bool IsOpen(const Node& n) {
    return n.IsLeaf() && !n.IsInProcess() && !n.IsPruned();
}

bool IsCandidate(const Node& n) {
    return !n.IsInProcess() && !n.IsPruned();
}

// The smallest LP bound among the qualifying elements, in list order; bounds closer than the tie
// distance are decided by strictly fewer fractional variables. An infinite or NaN bound never wins.
template <class List, class Pred>
auto BestByBound(List& list, Pred qualifies) -> decltype(&*list.begin()) {
    decltype(&*list.begin()) best = nullptr;
    double b = DBL_MAX;
    int f = INT_MAX;
    for (auto& c : list) {
        if (!qualifies(c)) continue;
        const double x = c.GetLPBound();
        const int n = c.GetNumFrac();
        const bool replace = std::fabs(x - b) < kBoundTie ? n < f : x < b;
        if (replace) {
            best = &c;
            b = x;
            f = n;
        }
    }
    return best;
}

}  // namespace

int Node::GetNumOpenChildren() const {
    return static_cast<int>(std::count_if(children_.begin(), children_.end(), IsOpen));
}

const Node* Node::GetBestOpenChild() const {
    return BestByBound(children_, IsOpen);
}

const Node* Node::GetBestChild() const {
    return BestByBound(children_, IsCandidate);
}

Node* Node::GetBestChildRW() {
    return BestByBound(children_, IsCandidate);
}

int Node::GetNumOpenSiblings() const {
    if (parent_ == nullptr || parent_->GetNumChildren() - 1 <= 0) return 0;
    int count = 0;
    for (const Node& s : parent_->children_)
        if (s.id_ != id_ && IsOpen(s)) ++count;
    return count;
}

const Node* Node::GetBestOpenSibling() const {
    return BestByBound(GetSiblingList(), IsOpen);
}

bool Node::IsFixingBranch() const {
    if (HasBranchList()) return true;
    char oldKey, newKey;
    double oldLo, oldUp, newLo, newUp;
    GetBranchInfo(oldKey, oldLo, oldUp, newKey, newLo, newUp);
    return newKey == TvoBndFx;
}

void Node::CountEvent() {
    if (!IsInProcess()) ++eventCount_;
}

// Inline at both callers: the walk to the root runs it for every ancestor of each new node.
[[gnu::always_inline]] inline void Node::RefreshSubtreeStats() {
    if (IsInProcess()) return;
    long long size = static_cast<long long>(children_.size());
    long long depth = 0;
    long long leaves = 0;
    double score = DBL_MAX;
    if (!children_.empty()) {
        // Subtrees under a node in process keep what they had when it was taken.
        for (const Node& c : children_) {
            if (c.IsInProcess()) continue;
            depth = std::max(depth, c.subtreeDepth_);
            leaves += c.subtreeLeaves_ + (c.IsLeaf() ? 1 : 0);
            score = std::min(score, c.subtreeScore_);
            size += c.subtreeSize_;
        }
        subtreeScore_ = score;
    }
    subtreeSize_ = size;
    subtreeLeaves_ = leaves;
    subtreeDepth_ = depth + 1;
}

void Node::UpdateSubtreeStats() {
    RefreshSubtreeStats();
}

void Node::UpdateStatsToRoot() {
    for (Node* a = this; a != nullptr; a = a->parent_) {
        a->RefreshSubtreeStats();
        a->CountEvent();
    }
}

const Node* Node::SelectAdaptiveChild(double norm, bool useLpBound, double wSize, double wLeaves,
                                      double wDepth, double wEvents, double wFrac, int numFrac) const {
    (void)wFrac;
    (void)numFrac;
    const Node* best = nullptr;
    double bestScore = DBL_MAX;
    const double scale = std::fabs(norm);
    for (const Node& c : children_) {
        if (!IsCandidate(c)) continue;
        const double v = useLpBound ? c.GetLPBound() : c.subtreeScore_;
        double score = v / scale;
        score =
            score - wEvents * static_cast<double>(eventCount_) / (static_cast<double>(c.eventCount_) + 1.0);
        score = score +
                wDepth * static_cast<double>(subtreeDepth_) / (static_cast<double>(c.subtreeDepth_) + 1.0);
        score =
            score - wSize * static_cast<double>(subtreeSize_) / (static_cast<double>(c.subtreeSize_) + 1.0);
        score = score +
                wLeaves * static_cast<double>(subtreeLeaves_) / (static_cast<double>(c.subtreeLeaves_) + 1.0);
        if (score < bestScore) {
            best = &c;
            bestScore = score;
        }
    }
    return best;
}

}  // namespace tvo
