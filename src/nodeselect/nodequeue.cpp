// Node queue: construction, the selection rules, insertion, removal and the score lookup.
#include "nodeselect/nodequeue.h"

#include <cfloat>

#include "memmanager/memman.h"
#include "tools/exc.h"
#include "tools/randomgenerator.h"
#include "tree/node.h"
#include "tree/treeworker.h"

namespace tvo {

// Builds an empty queue without a rule, then adds, drops and looks up open nodes by id. A rule
// must be set before GetSelectRule is called. Insert and Remove change the container and numnodes_
// together, so the count can stand for the container's size. queue_ allocates from queueBlocks_,
// which takes its memory from tools_; the declaration order in the class makes each exist before
// the next and outlive it.
NodeQueue::NodeQueue(Tools& parent, TreeWorker& owner)
    : tools_(parent.GetEnv(), parent.GetLog(), owner.GetMaxRows(), owner.GetMaxCols()),
      numnodes_(0),
      rule_(-1),
      childrule_(-1),
      worker_(&owner),
      queueBlocks_(&tools_.GetMem()->GetMemAlloc(), MemStatMipNodeQueue),
      queue_(Container::ctor_args_list(), MemStlPooled<NodeQueueElem>(&queueBlocks_)),
      rootnode_(nullptr),
      diverootbound_(-DBL_MAX),
      diverootdepth_(0),
      diverootid_(-1),
      divesteps_(0),
      detours_(0),
      maxdivedepth_(-1),
      mindivesteps_(-1),
      boundtol_(0.25),
      lastid_(-1),
      lastdepth_(0),
      lastbound_(-DBL_MAX),
      childweights_{0.0005, 0.05, 0.1, 0.8, 0.1, 0.8, 0.8, 0.1},
      queuepicks_(0) {}

NodeQueue::~NodeQueue() = default;

void NodeQueue::SetSelectRule(int rule) {
    // Entries keep the scores given at insertion, and these are not recomputed. A change now would
    // mix two meanings in one order: best first, for example, swaps the first two scores.
    if (numnodes_ > 0) TVO_THROW(TvoRetPosBug);
    if (rule < TvoMipNodeAuto || rule > TvoMipNodeAdaptive) TVO_THROW(TvoRetPosBug);
    rule_ = rule;
    queuepicks_ = 0;
}

TvoMipNode NodeQueue::GetSelectRule() const {
    if (rule_ < 0) TVO_THROW(TvoRetPosBug);
    return static_cast<TvoMipNode>(rule_);
}

void NodeQueue::Insert(Node& node, double score1, double score2, double score3, double score4,
                       double score5) {
    // The node index refuses a node that is already queued; the count follows the container.
    const NodeQueueElem e{&node,  node.GetId(),      score1,          score2,           score3, score4,
                          score5, node.GetLPBound(), node.GetDepth(), node.GetNumFrac()};
    if (queue_.insert(e).second) ++numnodes_;
}

void NodeQueue::Remove(Node& node, bool ignoremissing) {
    auto& byNode = queue_.get<nodequeueindex::ByNode>();
    const auto it = byNode.find(node.GetId());
    if (it == byNode.end()) {
        if (ignoremissing) return;
        TVO_THROW(TvoRetPosBug);
    }
    // Erasing through the id index also drops the entry from the three ordered indexes, so the
    // tolerant score comparison never has to find it.
    byNode.erase(it);
    --numnodes_;
}

double NodeQueue::GetNodeScore(const Node& node) const {
    if (!node.IsLeaf()) TVO_THROW(TvoRetPosBug);
    const auto& byNode = queue_.get<nodequeueindex::ByNode>();
    const auto it = byNode.find(node.GetId());
    if (it == byNode.end()) TVO_THROW(TvoRetPosBug);
    return it->score1;
}

double NodeQueue::NextDraw() {
    return tools_.GetGenerator()();
}

}  // namespace tvo
