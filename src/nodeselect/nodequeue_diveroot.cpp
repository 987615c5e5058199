// Dive roots and branch direction: a new dive root from the queue (the bound walk, the adaptive
// tree walk or the front of a score order), and the choice between a node and its open siblings
// by the direction the child rule prefers for the branching variable.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "branchselect/branchlog.h"
#include "mip/inference.h"
#include "nodeselect/nodequeue.h"
#include "nodeselect/nodequeue_worker.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tree/node.h"

namespace tvo {

using namespace nodequeueworker;

namespace {

// Picks the next dive root and decides between a branched node and its siblings. SelectFromQueue
// routes a request to the bound walk, the adaptive walk or the front of a score order, then
// restarts the dive state at the pick. SelectBestSibling derives a wanted direction and scans the
// siblings for it. Picks stay in the queue, since nothing here removes a node. The random choices
// share the queue's generator, so adding or skipping one draw changes the later ones. The constant
// caps how many entries one bound walk reads.
constexpr int kBoundWalkLimit = 1000;

// The root of the search tree that holds n.
const Node* TreeRootOf(const Node* n) {
    while (n != nullptr && !n->IsRoot()) n = n->GetParent();
    return n;
}

// The root's best open child while the root still has one, unless the walk found a child of the
// root itself.
const Node* PreferRootChild(const Node* found, const Node* root) {
    if (found->GetParent() == root || root->GetNumOpenChildren() <= 0) return found;
    return root->GetBestOpenChild();
}

double ScaleOf(double v) {
    // Keeps the sign: -250 stays -250, while 1e-7 becomes 1.0, so the scale handed on is never
    // close to zero.
    return std::fabs(v) < 1e-6 ? 1.0 : v;
}

// Descends from start through the adaptive child choice to a leaf; null when a node on the way has
// no candidate child.
const Node* DescendAdaptive(const Node* n, double scale, bool bound, int numFrac) {
    // A start that is already a leaf is returned at once. The scale and fractional count are those
    // of the start and stay fixed on the way down.
    while (!n->IsLeaf()) {
        n = n->SelectAdaptiveChild(scale, bound, 0.01, 0.02, 0.05, 0.0007, 0.03, numFrac);
        if (n == nullptr) return nullptr;
    }
    return n;
}

double ValueOf(const Sol<double>& sol, int j, int m) {
    // Indexes below m address rows, the others columns shifted by m: with m = 5, j = 7 reads
    // GetXx()[2].
    return j < m ? sol.GetXs()[j] : sol.GetXx()[j - m];
}

}  // namespace

const Node* NodeQueue::SelectFromQueue(const Node* current, long long period, bool flag) {
    (void)flag;
    // Keeps the modulo below from dividing by zero. A period of 1 sends every pick to the bound
    // walk.
    if (period < 1) period = 1;
    bool bybound = current != nullptr && current->IsPushed();
    // With period 10, the picks made while queuepicks_ is 9, 19 and so on go by bound, even if
    // current was not pushed.
    if ((queuepicks_ + 1) % period == 0) bybound = true;
    // With nothing queued the caller gets its own node back, possibly null, and the dive state and
    // pick count stay as they were.
    if (numnodes_ <= 0) return current;

    const Node* r = nullptr;
    if (bybound) {
        r = SelectBestLP(current);
    } else {
        if (IntParam(*worker_, TvoPrmIntMipNodeSelect) == TvoMipNodeAdaptive) r = SelectAdaptive(current);
        // Also reached when the adaptive walk ends without a leaf, so the score orders serve as
        // its fallback. With period 5, the full score order is used when 9, 19, 29 nodes are
        // processed, the second score otherwise.
        if (r == nullptr) {
            const long long processed = StatInt(*worker_, kStatIntProcessed);
            r = (processed + 1) % (2 * period) == 0 ? FrontScore() : FrontSecondScore();
        }
    }
    if (!r->IsLeaf()) TVO_THROW(TvoRetPosBug);
    // The pick becomes the root of a new dive that already counts one step; its depth, id and
    // bound replace those of the previous dive.
    divesteps_ = 1;
    diverootdepth_ = r->GetDepth();
    diverootid_ = r->GetId();
    diverootbound_ = r->GetLPBound();
    ++queuepicks_;
    return r;
}

const Node* NodeQueue::SelectBestLP(const Node* current) {
    (void)current;
    const auto& byBound = queue_.get<nodequeueindex::ByScore3>();
    if (byBound.empty()) return nullptr;
    const Node* n0 = byBound.begin()->node;
    const double b0 = n0->GetLPBound();
    const double u = NextDraw();
    double threshold;
    // The threshold sets how far above the best bound the walk may go. A draw below 0.3 allows
    // only 1e-4; otherwise the margin is 0.1 percent, upwards for both signs: 2000 gives 2002 and
    // -2000 gives -1998.
    if (u < 0.3)
        threshold = b0 + 1e-4;
    else if (b0 > 0)
        threshold = 1.001 * b0;
    else if (b0 < 0)
        threshold = 0.999 * b0;
    else
        threshold = 1e-4;

    const Node* root = TreeRootOf(n0);
    // Open children of the root go first: the walk is skipped unless the front entry is itself a
    // child of the root.
    if (n0->GetParent() != root && root->GetNumOpenChildren() > 0) return root->GetBestOpenChild();

    const double d0 = static_cast<double>(n0->GetDepth());
    // The added 1 keeps the divisor nonzero when the subtree depth is 0.
    const double h0 = static_cast<double>(n0->GetSubtreeDepth() + 1);
    const double f0 = 0.8 * n0->GetNumFrac();
    const Node* best = n0;
    double bestscore = -DBL_MAX;
    double scale = std::max(std::fabs(b0), 1.0);
    int seen = 0;
    // The walk reads the entries' copies of the node values: no node is touched on the way.
    for (auto it = byBound.begin(); it != byBound.end() && seen < kBoundWalkLimit; ++it, ++seen) {
        const double b = it->lpBound;
        // Rewards depth and few fractional variables. If the front entry has depth 4, h0 = 1 and 9
        // fractionals (f0 = 7.2), an entry at depth 6 with 5 fractionals gets 0.1 * 2 + 7.2 / 6 =
        // 1.4.
        double score = 0.1 * (static_cast<double>(it->depth) - d0) / h0 + f0 / (it->numFrac + 1.0);
        const double boundTerm = 0.5 * std::max(std::fabs(b), 1.0) / scale;
        // Above zero a larger |b| is a worse bound and costs score; below zero it is a better one
        // and earns score.
        score = threshold > 0 ? score - boundTerm : score + boundTerm;
        if (b > threshold) break;
        if (score > bestscore) {
            best = it->node;
            bestscore = score;
            // Later entries are measured against the bound of the best one so far, so the outcome
            // depends on the walk order.
            scale = std::max(std::fabs(b), 1.0);
        }
    }
    return best;
}

const Node* NodeQueue::FrontSecondScore() const {
    const auto& idx = queue_.get<nodequeueindex::ByScore2>();
    return idx.empty() ? nullptr : idx.begin()->node;
}

const Node* NodeQueue::FrontScore() const {
    const auto& idx = queue_.get<nodequeueindex::ByScore>();
    return idx.empty() ? nullptr : idx.begin()->node;
}

const Node* NodeQueue::SelectAdaptive(const Node* current) {
    // Without a current node, a queued one serves merely as a way up to the root.
    const Node* root = TreeRootOf(current != nullptr ? current : FrontScore());
    if (root == nullptr) return nullptr;
    if (NextDraw() < 0.1) {
        const Node* r = SelectBestAdaptive(root);
        if (r != nullptr) return r;
    }
    const Node* w = root;
    const Node* own = worker_->GetNode();
    const double ownDepth = own != nullptr ? static_cast<double>(own->GetDepth()) : 0.0;
    // The number of levels to climb is 30 percent of the worker node's depth, cut to an integer
    // and capped at 10: depth 20 gives 6, depth 50 gives 10.
    const long long k = static_cast<long long>(std::trunc(std::min(10.0, 0.3 * ownDepth)));
    // The descent usually starts at the root. A draw below about 0.2 moves the start to current,
    // or, unless a second draw reaches 0.8, up to k levels above it. With a null current no draw
    // is consumed here.
    if (current != nullptr && NextDraw() < 0.19999999999999996) {
        if (NextDraw() >= 0.8) {
            w = current;
        } else {
            w = current;
            for (long long i = 0; i < k && !w->IsRoot(); ++i) w = w->GetParent();
        }
    }
    double scale = ScaleOf(w->GetSubtreeScore());
    bool bound = false;
    const int numFrac = w->GetNumFrac();
    // A draw below 0.05 switches the descent from subtree scores to LP bounds; the scale must
    // change with it, as both go to the child choice together.
    if (NextDraw() < 0.05) {
        bound = true;
        scale = ScaleOf(w->GetLPBound());
    }
    const Node* leaf = DescendAdaptive(w, scale, bound, numFrac);
    if (leaf == nullptr) return nullptr;
    return PreferRootChild(leaf, root);
}

const Node* NodeQueue::SelectBestAdaptive(const Node* start) {
    if (start == nullptr) return nullptr;
    return DescendAdaptive(start, ScaleOf(start->GetLPBound()), true, start->GetNumFrac());
}

double NodeQueue::DirectionScore(double a1, double a2, double a3, double a4, double m1, double m2, double m3,
                                 double m4, double b1, double b2, double b3, double b4, double c1, double c2,
                                 double c3, double c4) {
    // Equals a / (a + m), the value against its average: a = m gives 0.5, a = 3m gives 0.75. An
    // average near zero contributes nothing instead of dividing by it.
    const auto f = [](double a, double m) { return std::fabs(m) > 1e-10 ? 1.0 - 1.0 / (a / m + 1.0) : 0.0; };
    const double* w = childweights_;
    // The first four terms come from inferences, the last four from the branch log, where the
    // first and fourth count against the direction. When all values equal their averages, the sum
    // is 0.5 * (0.9505 + 1.4) = 1.17525.
    const double s = w[0] * f(a1, m1) + w[1] * f(a2, m2) + w[2] * f(a3, m3) + w[3] * f(a4, m4) -
                     w[4] * f(b1, c1) + w[5] * f(b2, c2) + w[6] * f(b3, c3) - w[7] * f(b4, c4);
    // Each call draws its own factor, so two directions with nearly equal scores can change places
    // from one call to the next.
    return s * (1.0 + 0.1 * NextDraw());
}

const Node* NodeQueue::SelectBestSibling(const Node& node) {
    TreeWorker& w = *worker_;
    const int rule = IntParam(w, TvoPrmIntMipNodeChildSelect);
    const double tolp = DbParam(w, TvoPrmDbSimTolPrim);
    const double toli = DbParam(w, TvoPrmDbMipTolInt);
    const long long processed = StatInt(w, kStatIntProcessed);
    const double lb = StatDb(w, kStatDbLowerBound);
    const double ub = StatDb(w, kStatDbIncumbent);
    const bool incumbent = HasIncumbent(ub);
    double gap = 0.0;
    // The gap is in percent, as the test against 50 below expects: bounds 90 and 100 give 10. The
    // 1e-6 floor prevents a division by zero.
    if (incumbent)
        gap = std::max(0.0, ub - lb) * 100.0 / std::max(std::max(1e-6, std::fabs(ub)), std::fabs(lb));
    const int j = node.GetBranchVar();

    double id[4], iu[4], bd[4], bu[4], avgI[4], avgB[4];
    const Inference& inference = w.GetInference();
    const BranchLog& branchLog = w.GetBranchLog();
    inference.GetAvgInferenceDown(&id[0], &id[1], &id[2], &id[3]);
    inference.GetAvgInferenceUp(&iu[0], &iu[1], &iu[2], &iu[3]);
    branchLog.GetAvgBranchLogDown(&bd[0], &bd[1], &bd[2], &bd[3]);
    branchLog.GetAvgBranchLogUp(&bu[0], &bu[1], &bu[2], &bu[3]);
    // Both directions are measured against the same mean, which keeps their scores comparable.
    // This must run before the calls below, which overwrite the arrays with the values of variable
    // j.
    for (int k = 0; k < 4; ++k) {
        avgI[k] = 0.5 * (id[k] + iu[k]);
        avgB[k] = 0.5 * (bd[k] + bu[k]);
    }
    long long count = 0;
    inference.GetInferenceDownI(j, &count, &id[0], &id[1], &id[2], &id[3], 1);
    inference.GetInferenceUpI(j, &count, &iu[0], &iu[1], &iu[2], &iu[3], 1);
    branchLog.GetBranchLogDownI(j, &count, &bd[0], &bd[1], &bd[2], &bd[3], 1);
    branchLog.GetBranchLogUpI(j, &count, &bu[0], &bu[1], &bu[2], &bu[3], 1);
    const double sdown = DirectionScore(id[0], id[1], id[2], id[3], avgI[0], avgI[1], avgI[2], avgI[3], bd[0],
                                        bd[1], bd[2], bd[3], avgB[0], avgB[1], avgB[2], avgB[3]);
    const double sup = DirectionScore(iu[0], iu[1], iu[2], iu[3], avgI[0], avgI[1], avgI[2], avgI[3], bu[0],
                                      bu[1], bu[2], bu[3], avgB[0], avgB[1], avgB[2], avgB[3]);

    const int m = w.GetNumCons();
    const double r = ValueOf(w.GetSolRootLp(), j, m);
    const double x = node.GetBranchVarX();
    // The tolerance lifts a value just under an integer: with 1e-6, 2.9999999 gives 3 rather than
    // 2.
    const double fl = std::floor(toli + x);
    const double v = incumbent ? ValueOf(w.GetIncumbent(), j, m) : 0.0;

    bool down;
    if (rule == TvoMipNodeChildUp) {
        down = false;
    } else if (rule == TvoMipNodeChildLo) {
        down = true;
    } else {
        // Default direction: down when the node's LP value has not risen above the root's. It
        // stands for the guided rule without an incumbent and wherever the auto rule decides
        // nothing else.
        down = x <= r + tolp;
        if (rule == TvoMipNodeChildGuided) {
            // Follows the side that holds the incumbent value: with floor 2, an incumbent value of
            // 2 means down and 3 means up.
            if (incumbent) down = v - tolp < fl;
        } else if (rule == TvoMipNodeChildAuto) {
            // Relative difference of the two scores: 1.2 against 1.0 gives about 0.17. The higher
            // score names the direction.
            const double q =
                std::fabs(sdown - sup) / std::max(std::max(std::fabs(sdown), std::fabs(sup)), 0.01);
            const bool byScore = sup < sdown;
            bool decided = false;
            if (incumbent && gap < 50) {
                // In this minority of cases the incumbent's side is taken, unless the scores
                // differ clearly and either the incumbent lies far from the floor or a further
                // draw favours the scores.
                if (NextDraw() < 0.1) {
                    decided = true;
                    down = v - tolp < fl;
                    if (q > 0.05) {
                        if (std::fabs(fl - v) > 2.01) {
                            down = byScore;
                        } else {
                            const double u2 = NextDraw();
                            if (u2 < 0.3 || q > 0.8) down = byScore;
                        }
                    }
                }
            }
            // Otherwise the scores replace the default if the LP value moved more than 2.01 from
            // the root's, or on a draw below 0.1.
            if (!decided && q > 0.01) {
                if (std::fabs(x - r) > 2.01) {
                    down = byScore;
                } else if (NextDraw() < 0.1) {
                    down = byScore;
                }
            }
        }
    }

    const Node* result = &node;
    // A node that already lies in the wanted direction is returned without looking at its
    // siblings.
    if (node.IsDownBranch() != down) {
        double min = GetNodeScore(node);
        const Node* cand = &node;
        bool differ = false;
        for (const Node& s : node.GetSiblingList()) {
            // The filter must come before GetNodeScore, which raises code 33 for a node that has
            // children or is not queued.
            if (&s == &node || s.IsInProcess() || s.IsPruned() || s.IsPushed() || !s.IsLeaf()) continue;
            if (!differ) differ = s.GetLPBound() != min;
            const double score = GetNodeScore(s);
            if (score < min) {
                min = score;
                cand = &s;
            }
            // The first match ends the scan, so cand covers just the siblings seen up to here.
            // Without a match, result stays the node itself.
            if (s.IsDownBranch() == down) {
                result = &s;
                break;
            }
        }
        if (rule == TvoMipNodeChildAuto && differ && (processed + 1) % 10 == 0) result = cand;
    }
    if (!result->IsLeaf()) TVO_THROW(TvoRetPosBug);
    return result;
}

}  // namespace tvo
