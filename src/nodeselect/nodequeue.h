// The per-worker queue of open search nodes, each with five scores, kept in four orders at once so
// that node selection takes the best node under several criteria without sorting; the scores of a
// new node; and node selection itself: dives, their limits, the sibling jump, dive roots and the
// branch direction.
//
// Split by concern:
//   nodequeue.cpp          construction, rules, insertion, removal, score lookup
//   nodequeue_score.cpp    the five scores of a new node under the queue's rule
//   nodequeue_select.cpp   the node request, the four dive forms and the dive control
//   nodequeue_diveroot.cpp new dive roots (bound walk, adaptive walk, score fronts), the branch
//                          direction
//
// The queue does not own its nodes: they belong to the search tree. It is used only on the master
// thread of the search while its worker is idle, and has no lock.
#ifndef TVO_NODESELECT_NODEQUEUE_H
#define TVO_NODESELECT_NODEQUEUE_H

#include <algorithm>
#include <cmath>

#include <boost/multi_index/hashed_index.hpp>
#include <boost/multi_index/identity.hpp>
#include <boost/multi_index/mem_fun.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index_container.hpp>

#include "memmanager/memstl.h"
#include "memmanager/memstl_pool.h"
#include "tarvo.h"
#include "tools/tools.h"

namespace tvo {

class Node;
class TreeWorker;

// One queued node, its id (the node index's key, kept here so that a lookup reads no node)
// and its five scores (what they hold depends on the queue's rule). The fourth and fifth have no
// order of their own: they only decide ties of the score order. The node's LP bound, depth and
// fractional count are copies taken at insertion, for the bound walk: a queued node is never in
// process (it leaves every queue first), so they stay the node's values while it is queued.
struct NodeQueueElem {
    Node* node;
    long long id;
    double score1;
    double score2;
    double score3;
    double score4;
    double score5;
    double lpBound;
    long long depth;
    int numFrac;

    double GetScore2() const { return score2; }
    double GetScore3() const { return score3; }
};

// Score index order: the first four scores in turn, each compared with a tolerance (equal when
// within 1e-8 absolute or 1e-5 relative to max(|u|, |v|, 1)); four equal scores are decided by the
// fifth. Values that are identical compare equal first, so two infinite scores never produce a NaN
// comparison. The tolerance makes the equivalence non-transitive, so the index serves insertion
// and front iteration only, never a lookup by score.
// Inline: the score index calls it at every step of an insertion.
struct NodeQueueScoreLess {
    static bool SameScore(double u, double v) {
        if (u == v) return true;
        const double d = std::fabs(u - v);
        if (d <= 1e-8) return true;
        return d / std::max(std::max(std::fabs(u), std::fabs(v)), 1.0) <= 1e-5;
    }
    bool operator()(const NodeQueueElem& a, const NodeQueueElem& b) const {
        if (!SameScore(a.score1, b.score1)) return a.score1 < b.score1;
        if (!SameScore(a.score2, b.score2)) return a.score2 < b.score2;
        if (!SameScore(a.score3, b.score3)) return a.score3 < b.score3;
        if (!SameScore(a.score4, b.score4)) return a.score4 < b.score4;
        return a.score5 < b.score5;
    }
};

namespace nodequeueindex {
namespace bmi = boost::multi_index;
struct ByNode {};
struct ByScore {};
struct ByScore2 {};
struct ByScore3 {};

// The node index is only looked up, never walked: hashed, a lookup reads a bucket instead of a
// path of tree nodes.
typedef bmi::multi_index_container<
    NodeQueueElem,
    bmi::indexed_by<
        bmi::hashed_unique<bmi::tag<ByNode>, bmi::member<NodeQueueElem, long long, &NodeQueueElem::id>>,
        bmi::ordered_non_unique<bmi::tag<ByScore>, bmi::identity<NodeQueueElem>, NodeQueueScoreLess>,
        bmi::ordered_non_unique<bmi::tag<ByScore2>,
                                bmi::const_mem_fun<NodeQueueElem, double, &NodeQueueElem::GetScore2>>,
        bmi::ordered_non_unique<bmi::tag<ByScore3>,
                                bmi::const_mem_fun<NodeQueueElem, double, &NodeQueueElem::GetScore3>>>,
    MemStlPooled<NodeQueueElem>>
    Container;
}  // namespace nodequeueindex

class NodeQueue {
public:
    // The queue's own context takes the parent's environment and log settings and is sized to the
    // owner's row and column capacities, which must be ready.
    NodeQueue(Tools& parent, TreeWorker& owner);
    NodeQueue(const NodeQueue&) = delete;
    NodeQueue& operator=(const NodeQueue&) = delete;
    // Drops every queued element; the nodes themselves are untouched.
    ~NodeQueue();

    // ---- Rules and queue (nodequeue.cpp) ----
    // Only while the queue is empty, and only 0 to 5; otherwise code 33 with the rule unchanged.
    void SetSelectRule(int rule);
    // Code 33 until a rule was set.
    TvoMipNode GetSelectRule() const;
    // Stored for the owner; the queue's own operations do not consult it.
    void SetSelectChildRule(int rule) { childrule_ = rule; }
    int GetSelectChildRule() const { return childrule_; }
    long long GetQueueSize() const { return numnodes_; }
    void SetRootNode(Node* node) { rootnode_ = node; }
    // A node already queued is refused and changes nothing.
    void Insert(Node& node, double score1, double score2, double score3, double score4, double score5);
    // A node that is not queued is skipped with ignoremissing, else code 33.
    void Remove(Node& node, bool ignoremissing);
    // The first score of a queued leaf; code 33 for a node with children or one not queued.
    double GetNodeScore(const Node& node) const;
    // The queue's own context (its memory statistics and generator).
    Tools& GetTools() { return tools_; }

    // ---- Scores of a new node (nodequeue_score.cpp); each sets its five results to 0 first ----
    void CalcNodeScore(TreeWorker& creator, Node& node, double& score1, double& score2, double& score3,
                       double& score4, double& score5);
    void ScoreHybrid(TreeWorker& creator, Node& node, double& score1, double& score2, double& score3,
                     double& score4, double& score5);
    void ScorePseudoCost(TreeWorker& creator, Node& node, double& score1, double& score2, double& score3,
                         double& score4, double& score5);
    void ScoreDepthFirst(TreeWorker& creator, Node& node, double& score1, double& score2, double& score3,
                         double& score4, double& score5);
    void ScoreBestFirst(TreeWorker& creator, Node& node, double& score1, double& score2, double& score3,
                        double& score4, double& score5);

    // ---- Node selection (nodequeue_select.cpp) ----
    // The next node for the worker; subtree selection may give none, every other request gives a
    // node or raises code 33.
    Node* SelectNodeRW(bool subtree);
    Node* SelectDepthFirstRW(bool flag);
    Node* SelectHybridRW(bool flag);
    Node* SelectPseudoCostRW(bool flag);
    Node* SelectBestFirstRW(bool flag);
    Node* SelectSubtreeRW();
    const Node* SelectBase(long long maxdivedepth, long long mindivesteps, long long period, bool flag,
                           bool boundtest, bool detourrule);
    const Node* ChooseDiveRoot();
    const Node* SelectActiveLeaf(const Node& node);
    const Node* SelectFirstChild(const Node& node);

    // ---- Dive roots and branch direction (nodequeue_diveroot.cpp) ----
    const Node* SelectFromQueue(const Node* current, long long period, bool flag);
    const Node* SelectBestLP(const Node* current);
    const Node* FrontSecondScore() const;
    const Node* FrontScore() const;
    const Node* SelectAdaptive(const Node* current);
    const Node* SelectBestAdaptive(const Node* start);
    const Node* SelectBestSibling(const Node& node);
    double DirectionScore(double a1, double a2, double a3, double a4, double m1, double m2, double m3,
                          double m4, double b1, double b2, double b3, double b4, double c1, double c2,
                          double c3, double c4);

private:
    // What a dive form hands to the dive control.
    struct DiveForm {
        long long maxdivedepth;
        long long mindivesteps;
        long long period;
        bool boundtest;
        bool detourrule;
    };
    DiveForm FormDepthFirst() const;
    DiveForm FormBestFirst() const;
    DiveForm FormPseudoCost() const;
    DiveForm FormHybrid();
    Node* SelectByForm(const DiveForm& form, bool flag);
    void ScoreCommon(TreeWorker& creator, Node& node, bool withCounts, int& n, bool& agree);
    double NextDraw();

    typedef nodequeueindex::Container Container;

    Tools tools_;
    long long numnodes_;
    int rule_;
    int childrule_;
    TreeWorker* worker_;
    // The entries of nodes that left the queue, taken again by the nodes that join it.
    MemFreeList queueBlocks_;
    Container queue_;
    Node* rootnode_;
    double diverootbound_;
    long long diverootdepth_;
    long long diverootid_;
    long long divesteps_;
    long long detours_;
    long long maxdivedepth_;
    long long mindivesteps_;
    double boundtol_;
    long long lastid_;
    long long lastdepth_;
    double lastbound_;
    double childweights_[8];
    long long queuepicks_;

    friend class NodeQueuePeer;
};

}  // namespace tvo

#endif  // TVO_NODESELECT_NODEQUEUE_H
