// Node selection: the worker's node request, the four dive forms, the common dive control with its
// limits, detours and bound-ratio test, the sibling jump and the dive continuation.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include "nodeselect/nodequeue.h"
#include "nodeselect/nodequeue_worker.h"
#include "tools/exc.h"
#include "tree/node.h"

namespace tvo {

using namespace nodequeueworker;

namespace {

// A node qualifies only if it is unbranched, not being worked on and not pruned. The sibling jump
// and the pick of a first child both rely on this, since either result goes straight out as a node
// to process.
bool IsOpenLeaf(const Node& n) {
    return n.IsLeaf() && !n.IsInProcess() && !n.IsPruned();
}

// Among the siblings of n other than n itself that are open leaves, the one with the smallest LP
// bound; bounds closer than 0.001 are decided by strictly fewer fractional variables.
const Node* BestOpenSiblingOf(const Node& n) {
    const Node* best = nullptr;
    double b = DBL_MAX;
    int f = INT_MAX;
    for (const Node& s : n.GetSiblingList()) {
        if (&s == &n || !IsOpenLeaf(s)) continue;
        const double x = s.GetLPBound();
        // Each sibling is compared with the current best, not with the smallest bound seen, so
        // list order can matter: bounds 5.0000, 5.0008 and 5.0016 with 8, 5 and 3 fractional
        // variables end at the third. The start value INT_MAX lets a first sibling with a bound of
        // DBL_MAX still be taken.
        const bool replace = std::fabs(x - b) < 0.001 ? s.GetNumFrac() < f : x < b;
        if (replace) {
            best = &s;
            b = x;
            f = s.GetNumFrac();
        }
    }
    return best;
}

}  // namespace

// The two modes differ on an empty result: the subtree search may hand null to the caller, while
// the search by rule treats null as an internal error and throws.
Node* NodeQueue::SelectNodeRW(bool subtree) {
    if (subtree) return SelectSubtreeRW();
    Node* r = nullptr;
    switch (GetSelectRule()) {
        case TvoMipNodeDepthFirst:
            r = SelectDepthFirstRW(false);
            break;
        case TvoMipNodeBestFirst:
            r = SelectBestFirstRW(false);
            break;
        case TvoMipNodePseudoCost:
            r = SelectPseudoCostRW(false);
            break;
        case TvoMipNodeAuto:
        case TvoMipNodeHybrid:
        case TvoMipNodeAdaptive:
            r = SelectHybridRW(false);
            break;
        default:
            TVO_THROW(TvoRetPosBug);
    }
    if (r == nullptr) TVO_THROW(TvoRetPosBug);
    return r;
}

NodeQueue::DiveForm NodeQueue::FormDepthFirst() const {
    // With no depth limit and no bound test, a dive of this form ends only through a pushed node,
    // a dive without steps, the detour rule, or a descent that finds no open leaf.
    return DiveForm{LLONG_MAX, 0, 100, false, true};
}

NodeQueue::DiveForm NodeQueue::FormBestFirst() const {
    const double d = static_cast<double>(StatInt(*worker_, kStatIntMaxDepth));
    // The floors keep the limits usable in shallow trees: a maximum depth of 10 gives limits 10
    // and 1, a maximum depth of 100 gives 20 and 5.
    return DiveForm{std::max(10LL, static_cast<long long>(std::trunc(0.2 * d))),
                    std::max(1LL, static_cast<long long>(std::trunc(0.05 * d))), 10, true, false};
}

NodeQueue::DiveForm NodeQueue::FormPseudoCost() const {
    DiveForm form = FormBestFirst();
    form.period = 20;
    return form;
}

NodeQueue::DiveForm NodeQueue::FormHybrid() {
    const long long nodes = StatInt(*worker_, kStatIntNodes);
    const double d = static_cast<double>(StatInt(*worker_, kStatIntMaxDepth));
    bool boundtest = true;
    // Up to 100 nodes the bound test is on; beyond that a draw below 0.1 turns it off for this
    // call.
    if (nodes > 100) boundtest = NextDraw() >= 0.1;
    // The period is a fifth of the maximum depth held within 2 to 7, and a small gap can only
    // raise it. At depth 50 it is 7; a gap of 4 percent lifts it to 10, while one of 8 percent
    // asks for 6 and leaves it at 7.
    long long period = static_cast<long long>(std::trunc(0.2 * d));
    if (period <= 2) period = 2;
    if (period >= 7) period = 7;
    if (nodes < 10) {
        period = 1;
    } else {
        const double ub = StatDb(*worker_, kStatDbIncumbent);
        if (HasIncumbent(ub)) {
            const double lb = StatDb(*worker_, kStatDbLowerBound);
            // The gap is a percentage of the larger magnitude of the two bounds, and 1e-6 keeps
            // the divisor above zero when both are zero. An incumbent of 200 with a lower bound of
            // 190 gives exactly 5, which falls in the second band.
            const double gap =
                std::max(0.0, ub - lb) * 100.0 / std::max(std::max(1e-6, std::fabs(ub)), std::fabs(lb));
            if (gap < 5)
                period = std::max(period, 10LL);
            else if (gap < 10)
                period = std::max(period, 6LL);
            else if (gap < 20)
                period = std::max(period, 5LL);
            else if (gap < 30)
                period = std::max(period, 4LL);
        }
    }
    return DiveForm{static_cast<long long>(std::ceil(0.6 * d)), static_cast<long long>(std::floor(0.1 * d)),
                    period, boundtest, false};
}

// The nodes belong to the tree, which hands them out for writing; the dive control only reads them.
Node* NodeQueue::SelectByForm(const DiveForm& form, bool flag) {
    return const_cast<Node*>(
        SelectBase(form.maxdivedepth, form.mindivesteps, form.period, flag, form.boundtest, form.detourrule));
}

Node* NodeQueue::SelectDepthFirstRW(bool flag) {
    return SelectByForm(FormDepthFirst(), flag);
}

Node* NodeQueue::SelectHybridRW(bool flag) {
    return SelectByForm(FormHybrid(), flag);
}

Node* NodeQueue::SelectPseudoCostRW(bool flag) {
    return SelectByForm(FormPseudoCost(), flag);
}

Node* NodeQueue::SelectBestFirstRW(bool flag) {
    return SelectByForm(FormBestFirst(), flag);
}

const Node* NodeQueue::SelectBase(long long maxdivedepth, long long mindivesteps, long long period, bool flag,
                                  bool boundtest, bool detourrule) {
    (void)flag;
    // A negative member means that no limit is set yet. Limits stay as they were when the dive
    // began, even if the form computes others as the tree grows; only a restart below replaces
    // them. Period and bound test, in contrast, come fresh with each call.
    if (maxdivedepth_ < 0) maxdivedepth_ = maxdivedepth;
    if (mindivesteps_ < 0) mindivesteps_ = mindivesteps;
    const Node* cur = worker_->GetNode();
    if (cur == nullptr) TVO_THROW(TvoRetPosBug);

    // The sibling jump: early in a dive, at its root and every seventh step.
    const Node* r = nullptr;
    if (cur->GetId() != lastid_) {
        ++detours_;
    } else if (!cur->IsRoot() &&
               (cur->GetId() == diverootid_ || divesteps_ <= 3 || (divesteps_ + 3) % 7 == 0)) {
        r = ChooseDiveRoot();
        // The call above may have moved the worker to a sibling of the old node, so the current
        // node must be read again before its id, depth or bound is used.
        cur = worker_->GetNode();
        if (cur == nullptr) TVO_THROW(TvoRetPosBug);
        if (cur->GetId() == diverootid_) diverootbound_ = cur->GetLPBound();
    }
    // Kept before the last pick is overwritten below, because the diving flag at the end needs the
    // earlier id.
    const long long previd = lastid_;
    const long long curid = cur->GetId();

    if (r == nullptr) {
        long long margin = 1;
        const long long nodes = StatInt(*worker_, kStatIntNodes);
        if (nodes > 10000) {
            const long long leaves = StatInt(*worker_, kStatIntOpenLeaves);
            // In a large tree the margin says how many levels the search may rise above the last
            // pick before that counts as leaving the dive. With 20000 nodes, 8000 open leaves give
            // 2, 5000 give 3 and 3000 give 1.
            margin = nodes < 3 * leaves ? 2 : (nodes < 5 * leaves ? 3 : 1);
        }
        if (cur->IsPruned()) TVO_THROW(TvoRetPosBug);
        bool restart = cur->IsPushed();
        const bool unbranchedRoot = cur->IsRoot() && cur->IsLeaf();
        if (unbranchedRoot) {
            r = cur;
        } else {
            // Apart from an unbranched root, a leaf can be the current node here only if it was
            // pushed; otherwise there would be nothing below it to dive into.
            if (!restart && cur->IsLeaf()) TVO_THROW(TvoRetPosBug);
            const long long depth = cur->GetDepth();
            if (divesteps_ >= mindivesteps_) {
                if (depth - diverootdepth_ > maxdivedepth_) {
                    restart = true;
                } else if (divesteps_ - std::min(detours_, maxdivedepth_ / 2) > maxdivedepth_) {
                    restart = true;
                }
                if (boundtest && !restart) {
                    const double ub = StatDb(*worker_, kStatDbIncumbent);
                    if (diverootbound_ > -DBL_MAX && lastbound_ > -DBL_MAX && HasIncumbent(ub)) {
                        const double lb = StatDb(*worker_, kStatDbLowerBound);
                        // Both ratios measure how far the last bound has risen towards the
                        // incumbent, from the global bound and from the dive root. With bounds 100
                        // and 120, last bound 150 and incumbent 200 they are 0.5 and 0.375, so the
                        // dive ends if the tolerance is below a third. The floors of 0.1 keep tiny
                        // rises from deciding and the divisor from reaching zero.
                        const double r1 = std::max((lastbound_ - lb) / std::max(ub - lb, 1e-10), 0.1);
                        const double r2 = std::max(
                            (lastbound_ - diverootbound_) / std::max(ub - diverootbound_, 1e-10), 0.1);
                        if (r1 / r2 > 1.0 + boundtol_) restart = true;
                    }
                }
            }
            if (!restart) {
                bool goOn = false;
                if (divesteps_ == 0) {
                    restart = true;
                } else if (!detourrule) {
                    if (curid == lastid_)
                        goOn = true;
                    else if (depth < lastdepth_ - margin && cur->GetNumOpenChildren() > 0)
                        restart = true;
                    else if (depth >= diverootdepth_)
                        goOn = true;
                    else
                        restart = true;
                } else if (curid == lastid_ || (depth >= lastdepth_ - margin && depth >= diverootdepth_)) {
                    goOn = true;
                } else if (period <= 0) {
                    goOn = true;
                } else if ((queuepicks_ + 1) % period == 0) {
                    restart = true;
                } else {
                    if (depth >= diverootdepth_) ++queuepicks_;
                    goOn = true;
                }
                if (goOn) {
                    r = SelectActiveLeaf(*cur);
                    if (r == nullptr)
                        restart = true;
                    else
                        ++divesteps_;
                }
            }
            // Tested after the descent rather than as its alternative, because a descent without
            // an open leaf also falls back to the queue.
            if (restart) {
                r = SelectFromQueue(cur, period, false);
                detours_ = 0;
                maxdivedepth_ = maxdivedepth;
                mindivesteps_ = mindivesteps;
            }
        }

        if (!r->IsLeaf()) TVO_THROW(TvoRetPosBug);
        if (!unbranchedRoot && r->GetNumSiblings() > 0) {
            r = SelectBestSibling(*r);
            if (!r->IsLeaf()) TVO_THROW(TvoRetPosBug);
        }
        // Recorded after the sibling exchange, so that the next call compares its node with the
        // one really handed out.
        lastid_ = r->GetId();
        lastdepth_ = r->GetDepth();
        lastbound_ = r->GetLPBound();
    }

    worker_->SetDiving(false);
    // Diving means that the worker still stands on the last pick and continues with a child of it.
    if (r != nullptr && previd == curid && r->GetParent() == cur) worker_->SetDiving(true);
    return r;
}

// Either returns an open sibling to process next, or returns null after possibly moving the
// worker, in which case the caller continues its ordinary selection from the worker's node.
const Node* NodeQueue::ChooseDiveRoot() {
    Node* cur = worker_->GetNodeRW();
    if (cur == nullptr || cur->IsRoot()) TVO_THROW(TvoRetPosBug);
    if (cur->GetNumOpenSiblings() > 0) {
        const Node* s = BestOpenSiblingOf(*cur);
        if (s != nullptr) return s;
    }
    // Go on below the sibling (or cur itself) whose open child scores best.
    double best = DBL_MAX;
    Node* target = cur;
    for (Node& p : cur->GetSiblingListRW()) {
        if (p.GetNumOpenChildren() <= 0) continue;
        for (const Node& c : p.GetChildList()) {
            if (!c.IsLeaf() || c.IsPruned() || c.IsInProcess()) continue;
            // Lower scores are better, and a tie keeps the child found first.
            const double s = GetNodeScore(c);
            if (s < best) {
                best = s;
                target = &p;
            }
        }
    }
    if (target != cur) worker_->MoveSerial(target, true, false);
    return nullptr;
}

// Follows best children down until a node has an open child, and gives null when the path runs
// out. The leaf returned is merely the first open one in list order; the caller then exchanges it
// for the best sibling.
const Node* NodeQueue::SelectActiveLeaf(const Node& node) {
    const Node* n = &node;
    if (n->GetNumOpenChildren() <= 0) {
        while (n->GetBestOpenChild() == nullptr) {
            n = n->GetBestChild();
            if (n == nullptr) return nullptr;
        }
    }
    return SelectFirstChild(*n);
}

const Node* NodeQueue::SelectFirstChild(const Node& node) {
    for (const Node& c : node.GetChildList())
        if (IsOpenLeaf(c)) return &c;
    return nullptr;
}

Node* NodeQueue::SelectSubtreeRW() {
    if (rootnode_ == nullptr) TVO_THROW(TvoRetPosBug);
    Node* n = worker_->GetNodeRW();
    // Null tells the caller that the worker has risen above the subtree root's level, so the
    // subtree offers nothing from here.
    if (n == nullptr || n->GetDepth() < rootnode_->GetDepth()) return nullptr;
    if (n->GetNumOpenChildren() > 0) return n->GetBestChildRW();
    while (n->GetBestOpenChild() == nullptr) {
        n = n->GetBestChildRW();
        if (n == nullptr) return nullptr;
    }
    // The descent stops at a branched node with an open leaf child: its best one can be processed.
    return const_cast<Node*>(n->GetBestOpenChild());
}

}  // namespace tvo
