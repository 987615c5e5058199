// Tree worker: clearing the per-node counters and writing the worker's information items, which
// the user callback reads during a node.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "solution/solutionpool.h"
#include "tools/info.h"
#include "tree/node.h"
#include "tree/treeworker.h"

namespace tvo {

namespace {

// An information item written from a worker item, with the carried total or without.
struct InfoFromItem {
    // Destination in the worker's integer information, which is overwritten with the value read
    // from the worker item.
    TvoInfoInt info;
    TreeWorkerStatItemInt item;
    // Handed unchanged to StatGetInt as its second argument; false publishes the worker's value
    // without the carried total.
    bool withCarried;
};

// LogUpdateInfos walks this table once per call, so an integer item that is a plain copy needs
// just one row here. Items that depend on the node, on the root test or on a solution being
// present are written separately in that method and must stay out of the table, or two writes
// would compete for one item.
constexpr InfoFromItem kWorkerInfoItems[] = {
    {TvoInfoIntMipNodes, TreeWorkerStatItemIntNodes, false},
    {TvoInfoIntMipNodesLeaf, TreeWorkerStatItemIntNodesLeaf, true},
    {TvoInfoIntMipNodesSolved, TreeWorkerStatItemIntNodesSolved, true},
    {TvoInfoIntMipNodesSolvedLP, TreeWorkerStatItemIntNodesSolvedLp, true},
    {TvoInfoIntMipTreeMaxDepth, TreeWorkerStatItemIntTreeMaxDepth, true},
    {TvoInfoIntMipTreeCurMaxDepth, TreeWorkerStatItemIntTreeCurMaxDepth, false},
    {TvoInfoIntMipSimIter, TreeWorkerStatItemIntSimIter, true},
    {TvoInfoIntMipSimPumpIter, TreeWorkerStatItemIntPumpIter, true},
    {TvoInfoIntSimLexIter, TreeWorkerStatItemIntLexIter, true},
    {TvoInfoIntMipRootSimIter, TreeWorkerStatItemIntRootSimIter, false},
    {TvoInfoIntMipRootSimPumpIter, TreeWorkerStatItemIntRootRoundLpIter, false},
    {TvoInfoIntMipRootInitialNumInf, TreeWorkerStatItemIntRootInitialNumInf, false},
    {TvoInfoIntMipRootFinalNumInf, TreeWorkerStatItemIntRootFinalNumInf, false},
    {TvoInfoIntMipHeurSimIter, TreeWorkerStatItemIntHeurSimIter, true},
    {TvoInfoIntMipHeurDivingSimIter, TreeWorkerStatItemIntHeurDivingSimIter, true},
    {TvoInfoIntMipHeurSubMipping, TreeWorkerStatItemIntHeurSubMipping, true},
    {TvoInfoIntMipHeurSubMippingSimIter, TreeWorkerStatItemIntHeurSubMippingSimIter, true},
    {TvoInfoIntMipHeurSubMippingNodes, TreeWorkerStatItemIntHeurSubMippingNodes, true},
    {TvoInfoIntMipNumStrongFixes, TreeWorkerStatItemIntNumStrongFixes, true},
    {TvoInfoIntMipNumStrongNewBnd, TreeWorkerStatItemIntNumStrongNewBnd, true},
    {TvoInfoIntMipNumStrongTightBnd, TreeWorkerStatItemIntNumStrongTightBnd, true},
    {TvoInfoIntMipNumDomFixes, TreeWorkerStatItemIntNumDomFixes, true},
    {TvoInfoIntMipNumDomNewBnd, TreeWorkerStatItemIntNumDomNewBnd, true},
    {TvoInfoIntMipNumDomTightBnd, TreeWorkerStatItemIntNumDomTightBnd, true},
    {TvoInfoIntMipNumRCFixes, TreeWorkerStatItemIntNumRCFixes, true},
    {TvoInfoIntMipNumRCNewBnd, TreeWorkerStatItemIntNumRCNewBnd, true},
    {TvoInfoIntMipNumRCTightBnd, TreeWorkerStatItemIntNumRCTightBnd, true},
    {TvoInfoIntMipNumSol, TreeWorkerStatItemIntNumSol, false},
    {TvoInfoIntMipNumSolInPool, TreeWorkerStatItemIntNumSolInPool, false},
    {TvoInfoIntMipCutsAddedRound, TreeWorkerStatItemIntCutsAddedRound, false},
    {TvoInfoIntMipCutsRemovedRound, TreeWorkerStatItemIntCutsRemovedRound, false},
    {TvoInfoIntMipSubMipCurrentLevel, TreeWorkerStatItemIntSubMipLevel, false},
    {TvoInfoIntMipRootCutImpliedBound, TreeWorkerStatItemIntRootCutImpliedBound, false},
    {TvoInfoIntMipRootCutUser, TreeWorkerStatItemIntRootCutUser, false},
    {TvoInfoIntMipRootCutImpliedSlackBound, TreeWorkerStatItemIntRootCutImpliedSlackBound, false},
    {TvoInfoIntMipRootCutGomory, TreeWorkerStatItemIntRootCutGomory, false},
    {TvoInfoIntMipRootCutGomoryFractional, TreeWorkerStatItemIntRootCutGomoryFractional, false},
    {TvoInfoIntMipRootCutMir, TreeWorkerStatItemIntRootCutMir, false},
    {TvoInfoIntMipRootCutTwoMir, TreeWorkerStatItemIntRootCutTwoMir, false},
    {TvoInfoIntMipRootCutTightCoeff, TreeWorkerStatItemIntRootCutTightCoeff, false},
    {TvoInfoIntMipRootCutKnapsackCoverCuts, TreeWorkerStatItemIntRootCutKnapsackCover, false},
    {TvoInfoIntMipRootCutClique, TreeWorkerStatItemIntRootCutClique, false},
    {TvoInfoIntMipRootCutFlowCover, TreeWorkerStatItemIntRootCutFlowCover, false},
    {TvoInfoIntMipRootCutZeroHalf, TreeWorkerStatItemIntRootCutZeroHalf, false},
    {TvoInfoIntMipRootCutDantzig, TreeWorkerStatItemIntRootCutDantzig, false},
    {TvoInfoIntMipNodeNumCuts, TreeWorkerStatItemIntNodeNumCuts, false},
    {TvoInfoIntMipNodeCutImpliedBound, TreeWorkerStatItemIntNodeCutImpliedBound, false},
    {TvoInfoIntMipNodeCutUser, TreeWorkerStatItemIntNodeCutUser, false},
    {TvoInfoIntMipNodeCutImpliedSlackBound, TreeWorkerStatItemIntNodeCutImpliedSlackBound, false},
    {TvoInfoIntMipNodeCutGomory, TreeWorkerStatItemIntNodeCutGomory, false},
    {TvoInfoIntMipNodeCutGomoryFractional, TreeWorkerStatItemIntNodeCutGomoryFractional, false},
    {TvoInfoIntMipNodeCutMir, TreeWorkerStatItemIntNodeCutMir, false},
    {TvoInfoIntMipNodeCutTwoMir, TreeWorkerStatItemIntNodeCutTwoMir, false},
    {TvoInfoIntMipNodeCutTightCoeff, TreeWorkerStatItemIntNodeCutTightCoeff, false},
    {TvoInfoIntMipNodeCutKnapsackCoverCuts, TreeWorkerStatItemIntNodeCutKnapsackCover, false},
    {TvoInfoIntMipNodeCutClique, TreeWorkerStatItemIntNodeCutClique, false},
    {TvoInfoIntMipNodeCutFlowCover, TreeWorkerStatItemIntNodeCutFlowCover, false},
    {TvoInfoIntMipNodeCutZeroHalf, TreeWorkerStatItemIntNodeCutZeroHalf, false},
    {TvoInfoIntMipNodeCutDantzig, TreeWorkerStatItemIntNodeCutDantzig, false},
};

// Both ends are included, and a first above last clears nothing. The range follows the declaration
// order of the item enumeration: an enumerator inserted between the two ends is cleared as well,
// and one moved outside them stops being cleared.
void ZeroItems(std::array<long long, TreeWorker::kNumStatInt>& items, int first, int last) {
    for (int i = first; i <= last; ++i) items[static_cast<std::size_t>(i)] = 0;
}

}  // namespace

// Clears three ranges of statInt_. With keepNodeCounters set, the first two survive and just the
// last is zeroed. Items declared between the ranges keep their values in either mode, so the
// ranges cannot simply be merged into one.
void TreeWorker::StatResetNode(bool keepNodeCounters) {
    if (!keepNodeCounters) {
        ZeroItems(statInt_, TreeWorkerStatItemIntNodeNumCutsDelta, TreeWorkerStatItemIntNumRCTightBndDelta);
        ZeroItems(statInt_, TreeWorkerStatItemIntStrongCallsDelta, TreeWorkerStatItemIntSubMipLevel);
    }
    // Outside the condition on purpose: these cut items start from zero even when the other node
    // counters are kept.
    ZeroItems(statInt_, TreeWorkerStatItemIntCutsAppendedDelta, TreeWorkerStatItemIntLastGenerateCuts);
}

// Overwrites the information items from the current statistics and accumulates nothing, so it can
// be called repeatedly within a node. It needs a current node, because node_ is read without a
// test.
void TreeWorker::LogUpdateInfos() {
    Info<long long>& ii = intInfo_;
    Info<double>& di = dbInfo_;
    const bool max = intParam_.GetElem(TvoPrmIntObjSense).Get(1) == TvoObjSenseMax;
    const double s = statDb_[TreeWorkerStatItemDbObjScale];
    // Turns an internal objective value into the user's sense and scale: the sign flips for
    // maximization, then the scale is divided out. With maximization and scale 2, an internal -50
    // becomes 25. Subtracting from 0.0 keeps a zero positive, where a plain negation would give
    // -0.0. The scale must not be zero.
    const auto user = [max, s](double internal) { return (max ? 0.0 - internal : internal) / s; };

    for (const InfoFromItem& p : kWorkerInfoItems)
        ii.Item(p.info).Value() = StatGetInt(p.item, p.withCarried);
    // At the root the count is taken live from the node LP; at other nodes the stored root count
    // is used, since the LP then holds that node's cuts.
    ii.Item(TvoInfoIntMipRootNumCuts).Value() =
        IsRootNode() ? GetNumLpCuts() : StatGetInt(TreeWorkerStatItemIntRootNumCuts, false);
    ii.Item(TvoInfoIntMipCurrentNode).Value() = node_->GetNodeNumber();
    ii.Item(TvoInfoIntMipCurrentWorker).Value() = workerIdx_;

    // The infeasibility sums are copied as they are; the two root bounds below are objective
    // values and need the conversion.
    di.Item(TvoInfoDbMipRootInitialSumInf).Value() = statDb_[TreeWorkerStatItemDbRootInitialSumInf];
    di.Item(TvoInfoDbMipRootFinalSumInf).Value() = statDb_[TreeWorkerStatItemDbRootFinalSumInf];
    di.Item(TvoInfoDbMipRootInitialBound).Value() = user(statDb_[TreeWorkerStatItemDbRootInitialBound]);
    di.Item(TvoInfoDbMipRootFinalBound).Value() = user(statDb_[TreeWorkerStatItemDbRootFinalBound]);

    // This one test decides all solution-dependent items below. It also guards the pool: entry 0
    // is asked for its method only when the count is at least 1.
    const bool hasSolution = StatGetInt(TreeWorkerStatItemIntNumSol, false) >= 1;
    ii.Item(TvoInfoIntMipIntBestFound).Value() = hasSolution ? GetSolutionPool().GetFoundMethod(0) : 0;
    ii.Item(TvoInfoIntMipSolSta).Value() = 0;
    // Written before the split because the LP bound is reported with or without a solution.
    const double bound = user(statDb_[TreeWorkerStatItemDbBoundLp]);
    di.Item(TvoInfoDbMipBoundLP).Value() = bound;
    // Sets each item that the solution branch would set, so no value from an earlier call remains
    // visible after the return.
    if (!hasSolution) {
        ii.Item(TvoInfoIntMipIntFeas).Value() = 0;
        ii.Item(TvoInfoIntMipSolSta).Value() = 0;
        di.Item(TvoInfoDbMipGapAbs).Value() = DBL_MAX;
        di.Item(TvoInfoDbMipGapRel).Value() = DBL_MAX;
        // The worst possible objective for the sense. It bypasses the conversion, where dividing
        // by a scale below 1 would overflow it to infinity.
        di.Item(TvoInfoDbMipBoundInt).Value() = max ? -DBL_MAX : DBL_MAX;
        return;
    }
    // The status stays at integer feasible whatever the gap, even when it is zero.
    ii.Item(TvoInfoIntMipSolSta).Value() = TvoSolStatIntFeas;
    ii.Item(TvoInfoIntMipIntFeas).Value() = 1;
    const double incumbent = user(statDb_[TreeWorkerStatItemDbIncumbent]);
    di.Item(TvoInfoDbMipBoundInt).Value() = incumbent;
    // Both values are already in user terms, so the subtraction follows the user's sense.
    // Minimizing with incumbent 105 and bound 100 gives 5, as does maximizing with incumbent 100
    // and bound 105. A bound that has passed the incumbent gives 0, not a negative gap.
    const double gap = std::max(0.0, max ? bound - incumbent : incumbent - bound);
    // A percentage of the larger magnitude: incumbent 105 and bound 100 give 100 * 5 / 105, about
    // 4.76. The floor of 1e-6 avoids dividing zero by zero when both values are 0.
    di.Item(TvoInfoDbMipGapRel).Value() =
        100.0 * gap / std::max(std::max(std::fabs(incumbent), std::fabs(bound)), 1e-6);
    // Written with a solution too, as the driver does: a host reading it mid-search sees the gap.
    di.Item(TvoInfoDbMipGapAbs).Value() = gap;
}

}  // namespace tvo
