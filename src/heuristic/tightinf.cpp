// Fractional tightening, entry and phase 1: each fractional item of the node LP is rounded down
// and up by the propagation's recursive rounding; a direction that fails moves the item to the
// other side with what that side implied. Phase 2 (tightinf_probing.cpp) runs when phase 1 changed
// nothing and the throttle lets it through.
#include "heuristic/tightinf.h"

#include <algorithm>
#include <cmath>

#include "branchselect/branchdecision.h"
#include "heuristic/heurtools_workobject.h"
#include "memmanager/memman.h"
#include "memmanager/memstat.h"
#include "mip/domainpropagation.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/param.h"
#include "tools/tools.h"
#include "tree/heuristicentries.h"
#include "tree/node.h"
#include "vector/sparsevector.h"

namespace tvo {

namespace {

constexpr int kTimerTightFractional = 10;
constexpr int kRoundDepthLimit = 3;
constexpr int kRoundTriesPerLevel = 30;
constexpr int kItemKind = 2;  // vectors over rows plus columns

// Builds one entry per item, rows first and then columns, all set to start, with storage taken
// from the Tools allocator and booked under the heuristics' memory statistic.
TvoVector<long long> ItemVector(Tools& tools, int size, long long start) {
    return TvoVector<long long>(static_cast<std::size_t>(size), start,
                                MemStl<long long>(&tools.GetMem()->GetMemAlloc(), MemStatMipHeuristics));
}

// Applies a trial's derived bounds to the node; returns the number of updates made.
int ApplyTrial(TreeWorker& w, RoundingTrialVectors& t, bool root) {
    const int m = w.GetNumCons();
    int updates = 0;
    // The trial lists hold column numbers, so m is added to get the item number the bound setters
    // expect. A column can give two updates, and each setter call counts as one whether or not it
    // made the node's bound tighter.
    for (int p = 0; p < t.keys.size_; ++p) {
        const int c = t.keys.items_[p].idx;
        const char key = t.keys.items_[p].val;
        if (HasLoBound(key)) {
            double lo = t.los.Get(c);
            w.UpdateLocalLoBnd(m + c, lo, root, true, true, true);
            ++updates;
        }
        if (HasUpBound(key)) {
            double up = t.ups.Get(c);
            w.UpdateLocalUpBnd(m + c, up, root, true, true, true);
            ++updates;
        }
    }
    return updates;
}

// Rounds item j down (or up) to value by the propagation's recursive rounding into t; false when
// the direction fails, which for a binary includes a fixing the logic store refuses.
bool RoundingTrial(TreeWorker& w, DomainPropagation& prop, int j, double value, bool down, bool binary,
                   long long workLimit, RoundingTrialVectors& t, bool& cut) {
    // Clearing comes before the logic check, so a refused fixing leaves t empty instead of holding
    // the previous item's bounds.
    t.Clear();
    if (binary && !LogicsAllowFix(w, j, value)) return false;
    // cut is an answer of its own beside the return value: the caller treats the direction as
    // failed if the call returns false or if cut is set.
    return down ? prop.SimpleRoundDownRecursive(j, value, 0, kRoundDepthLimit, kRoundTriesPerLevel, workLimit,
                                                t.keys, t.los, t.ups, cut)
                : prop.SimpleRoundUpRecursive(j, value, 0, kRoundDepthLimit, kRoundTriesPerLevel, workLimit,
                                              t.keys, t.los, t.ups, cut);
}

// Phase 1; returns the number of bound updates and stops made.
int RoundingTrials(TreeWorker& w, TightFractionalData& data, int m, int n, double tol, HeuristicRet& result) {
    // The return value is 0 exactly when result was left untouched; the caller relies on this to
    // start phase 2 with HeuRetNone.
    const TvoVector<int>& items = w.GetFracVars();
    const int k = static_cast<int>(items.size());
    const bool root = w.IsRootNode();
    // A tenth of the larger of the row and column counts, cut to an integer: 200 rows and 5000
    // columns give 500.
    const long long workLimit = static_cast<long long>(std::max(0.1 * m, 0.1 * n));
    RoundingTrialVectors& down = data.trialDown;
    RoundingTrialVectors& up = data.trialUp;
    DomainPropagation& prop = w.GetDomainPropagation();
    const Sol<double>& lp = w.GetSolNodeLp();
    int count = 0;
    for (int i = 0; i < k; ++i) {
        const int j = items[static_cast<std::size_t>(i)];
        const double x = j < m ? lp.GetXs()[j] : lp.GetXx()[j - m];
        // With x = 2.4 and a tolerance of 1e-6 this gives d = 2 and u = 3. The tolerance takes a
        // value such as 2.9999999 to 3 in both directions, so that numerical noise does not send
        // it down to 2.
        double d = std::floor(x + tol);
        double u = std::ceil(x - tol);
        // The row test has to come first, because j - m is a negative index for a row.
        const bool binary = j >= m && w.GetLocalVars().GetTypes()[j - m] == TvoVarTypeBin;

        bool cutDown = false;
        bool cutUp = false;
        // Both directions are tried even when the first one fails, because the bounds derived by
        // the surviving one are applied below.
        const bool downOut = !RoundingTrial(w, prop, j, d, true, binary, workLimit, down, cutDown) || cutDown;
        const bool upOut = !RoundingTrial(w, prop, j, u, false, binary, workLimit, up, cutUp) || cutUp;
        // This test must precede the next one, since two cut directions also make downOut and
        // upOut true. One cut direction with one that failed otherwise gives HeuRetInfeasible. The
        // added 1 keeps the return value above 0, which stops the caller from starting phase 2.
        if (cutDown && cutUp) {
            result = HeuRetCutoff;
            return count + 1;
        }
        if (downOut && upOut) {
            result = HeuRetInfeasible;
            return count + 1;
        }
        // If x = 2.4 cannot go down to 2, the item is at least 3 and what the up trial derived
        // holds for the node as well. When neither direction fails, the derived bounds are
        // dropped, because each set holds only under its own rounding.
        if (downOut) {
            w.UpdateLocalLoBnd(j, u, root, true, true, true);
            count += 1 + ApplyTrial(w, up, root);
            result = HeuRetTightened;
        } else if (upOut) {
            w.UpdateLocalUpBnd(j, d, root, true, true, true);
            count += 1 + ApplyTrial(w, down, root);
            result = HeuRetTightened;
        }
    }
    return count;
}

// Whether phase 2 is held back away from the root.
bool ProbingThrottled(const TightFractionalData& data, const TightProbeCall& call, bool diving) {
    if (call.nodeId == data.lastProbingNode || diving) return true;
    // Eleven skipped calls open the throttle whatever the other statistics say; it is also open as
    // long as no probing has recorded a positive node LP count.
    if (data.skippedNodes >= 11 || data.nodeLpsAtLastProbing == 0) return false;
    // Both differences must be small: 50 more simplex iterations with 2 more node LPs is little
    // work, 250 with 2 is not.
    const bool littleWork =
        call.simIter - data.simIterAtLastProbing < 100 && call.nodeLps - data.nodeLpsAtLastProbing < 5;
    return data.fruitlessProbes < 6 || littleWork;
}

}  // namespace

// owner is declared first in the class and therefore initialised first; the vectors take their
// allocator from it. itemLastNode starts at -1 because 0 can be a node id: the entry function uses
// 0 when there is no node, and a start value of 0 would make the items look probed there already.
TightFractionalData::TightFractionalData(TreeWorker& worker)
    : owner(&worker.GetTools()),
      itemCutoffs(ItemVector(*owner, worker.GetNumCons() + worker.GetNumVars(), 0)),
      itemFixings(ItemVector(*owner, worker.GetNumCons() + worker.GetNumVars(), 0)),
      itemProbes(ItemVector(*owner, worker.GetNumCons() + worker.GetNumVars(), 0)),
      itemLastNode(ItemVector(*owner, worker.GetNumCons() + worker.GetNumVars(), -1)),
      itemTightened(ItemVector(*owner, worker.GetNumCons() + worker.GetNumVars(), 0)),
      itemNewSides(ItemVector(*owner, worker.GetNumCons() + worker.GetNumVars(), 0)),
      itemNewFixings(ItemVector(*owner, worker.GetNumCons() + worker.GetNumVars(), 0)),
      itemIntFixings(ItemVector(*owner, worker.GetNumCons() + worker.GetNumVars(), 0)),
      itemImplications(ItemVector(*owner, worker.GetNumCons() + worker.GetNumVars(), 0)),
      candidates(MemStl<IdxPair<double>>(&owner->GetMem()->GetMemAlloc(), MemStatMipHeuristics)),
      trialDown(owner, worker.GetNumCons() + worker.GetNumVars()),
      trialUp(owner, worker.GetNumCons() + worker.GetNumVars()) {}

RoundingTrialVectors::RoundingTrialVectors(Tools* tools, int dim)
    : keys(tools, dim, kItemKind), los(tools, dim, kItemKind), ups(tools, dim, kItemKind) {}

// The parameter that switches the heuristic differs between the root and the other nodes, and 0
// turns off both phases. At the root, phase 2 ignores the throttle and depends only on phase 1
// having made no update.
HeuristicRet TightFractional(TreeWorker& worker, int /*pass*/, int level) {
    TVO_TRY {
        if (level < 1) return HeuRetNone;
        const bool root = worker.IsRootNode();
        const TvoParamInt gate = root ? TvoPrmIntMipPresolveRootProbing : TvoPrmIntMipLocalNodeProbing;
        if (worker.GetIntParam().GetElem(gate).Get(ParamCur) == 0) return HeuRetNone;

        worker.StartTimer(kTimerTightFractional);
        auto* data = &HeuristicWorkObject<TightFractionalData>(worker, HeuMethodTightFractional);

        TightProbeCall call;
        call.changeCountAtEntry = data->changeCount;
        call.m = worker.GetNumCons();
        call.n = worker.GetNumVars();
        const Node* node = worker.GetNode();
        call.nodeId = node != nullptr ? node->GetId() : 0;
        call.depth = node != nullptr ? node->GetDepth() : 0;
        call.simIter = worker.StatGetInt(TreeWorkerStatItemIntSimIter, false);
        call.maxDepth = worker.StatGetInt(TreeWorkerStatItemIntTreeCurMaxDepth, false);
        call.nodeLps = worker.StatGetInt(TreeWorkerStatItemIntNodesSolvedLp, false);
        call.root = root;
        const bool diving = worker.IsDiving();
        call.tol = worker.GetDbParam().GetElem(TvoPrmDbMipTolInt).Get(ParamCur);
        call.ptol = worker.GetDbParam().GetElem(TvoPrmDbSimTolPrim).Get(ParamCur);

        HeuristicRet result = HeuRetNone;
        const int decided = RoundingTrials(worker, *data, call.m, call.n, call.tol, result);
        const bool probe = decided == 0 && (root || !ProbingThrottled(*data, call, diving));
        if (probe) {
            TightFractionalProbe(worker, *data, call, result);
        } else if (!diving && call.nodeId != data->lastProbingNode) {
            // Counts throttled calls and calls where phase 1 already decided something, but not
            // dives or repeated calls at the node probed last. Phase 2 sets it back to 0.
            ++data->skippedNodes;
        }
        worker.StopTimer(kTimerTightFractional);
        return result;
    }
    TVO_CATCH
}

}  // namespace tvo
