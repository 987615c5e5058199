// The hand-out of one node to a free worker: the stopping rules tested before it, the master's
// propagation, the progress line, the restart rule, and taking and starting the node.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "mip/branchcut_search.h"
#include "mip/domainpropagation.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/info.h"
#include "tools/tools.h"
#include "tree/node.h"
#include "tree/tree.h"

namespace tvo {

namespace branchcutsearch {

// Picks the row for the log level, then widens the iteration interval for small models, where
// simplex iterations pass quickly. The caller compares with a strict greater-than, so at level 10,
// with intervals of 1, a count must grow by 2 before it brings a line.
LogIntervals ProgressIntervals(int level, long long size) {
    static constexpr LogIntervals kByLevel[] = {{1000, 4000}, {800, 2000}, {600, 1000}, {400, 800},
                                                {300, 500},   {100, 200},  {50, 100},   {20, 50},
                                                {10, 10},     {1, 1}};
    // Levels count from 1, hence the minus one. A level outside 1 to 10 takes the same pair as
    // level 5, so the index never leaves the table.
    LogIntervals r = level >= 1 && level <= 10 ? kByLevel[level - 1] : LogIntervals{300, 500};
    // From level 7 up the table value stands whatever the size. Below that a size of 999
    // multiplies by 50, 1000 by 20, 49999 by 10, and 50000 leaves the value alone. The node
    // interval is not scaled.
    if (level < 7) {
        if (size < 1000)
            r.iterations *= 50;
        else if (size < 10000)
            r.iterations *= 20;
        else if (size < 50000)
            r.iterations *= 10;
    }
    return r;
}

// Tells whether a restart is worth testing at this hand-out, before the costlier count of free
// variables is made.
bool RestartTestDue(long long lastNodeId, bool nodeIsRoot, long long nodesSolved, double relGapPercent) {
    // LLONG_MAX is the start-up value of the search state and means that no node has been taken
    // yet.
    if (lastNodeId == LLONG_MAX || nodeIsRoot) return false;
    // Due right after the node with id 0, or early on while the gap is wide: 19 nodes solved and a
    // gap of 12 percent qualify, 20 nodes solved do not.
    return lastNodeId == 0 || (nodesSolved < 20 && relGapPercent > 10.0);
}

// Needs a positive freeAtStart, since it divides by it; RestartDue returns before the call when
// there is none.
bool RestartWanted(int freeAtStart, int freeNow, double rootInitialBound, double rootFinalBound) {
    // More than five percent of the integer variables fixed is enough alone: with 200 free at the
    // start, 189 left gives 0.945 and a restart.
    if (static_cast<double>(freeNow) / static_cast<double>(freeAtStart) < 0.95) return true;
    // Only a rise of the bound counts; a fall is taken as no movement.
    const double moved = std::max(0.0, rootFinalBound - rootInitialBound);
    // The floor of 1e-6 keeps the division below defined when both bounds are zero.
    const double size = std::max(1e-6, std::max(std::fabs(rootFinalBound), std::fabs(rootInitialBound)));
    // The bound must move by more than its own larger magnitude. From -10 to 15 it moves 25
    // against 15, about 167 percent, and restarts; from 10 to 25 it moves 15 against 25, 60
    // percent, and does not.
    return moved * 100.0 / size > 100.0;
}

}  // namespace branchcutsearch

void BranchCut::OfferPoolToWorker(TreeWorker& worker) {
    worker.TakeSolutionsOffered(*solPool_);
}

// True only when a node was started on a worker. On false the caller learns the reason from the
// state: s.outcome for a limit or an interrupt, restartFlag_ for a restart, a pruned root for a
// finished search, and none of these when there was no free worker or no node.
bool BranchCut::HandOutNode(SearchState& s) {
    TreeWorker* worker = GetFreeWorker(false, true);
    if (worker == nullptr) return false;
    // The free worker is idle: it catches up with the tree before anything else.
    tree_->WorkerApplyActivityVec(*worker, lpSol_.get());
    tree_->WorkerShareResults(*worker);
    OfferPoolToWorker(*worker);
    // The limit tests below read these items, so they are brought up to date first.
    SetUpInfoItems(*intInfo_, *dbInfo_);

    if (HandOutLimitReached(s) || ObjectiveCutReached(s)) return false;
    // The propagation runs on request only. It can end the hand-out with s.outcome still TvoRetOk,
    // when it has pruned the root; the loop then stops on the pruned root.
    if (s.masterPropagation && MasterPropagationEnds(s)) return false;
    if (ProgressLineAndTimeLimit(s)) return false;

    // Must come before the selection, so that the worker chooses from the current tree.
    PrepareWorker(*worker);
    Node* node = worker->SelectNode(false);
    if (node == nullptr) {
        workerStates_[static_cast<std::size_t>(worker->GetWorkerIdx())] = BranchCutWorkerNoNode;
    } else {
        // Tested before TakeNode, while the node is still queued and s.lastNodeId still names the
        // node taken before it.
        if (RestartDue(s, *node)) {
            tools_->Logs(TvoStrInfo, LogSrcMip, false)
                << L"Restarting branch and cut optimizer due to reductions" << std::endl;
            // The outcome stays TvoRetOk; the loop sees the flag at the head of its next pass and
            // breaks.
            restartFlag_ = true;
            return false;
        }
        TakeNode(s, *node);
    }
    // Tested whether or not a node was found, so an interrupt is reported in both cases.
    if (InterruptRequested()) {
        s.outcome = TvoRetUserTerm;
        return false;
    }
    if (node == nullptr) return false;

    worker->MoveSerial(node, true, true);
    worker->UpdateStatsFromBranchCut(*this);
    const bool root = node->IsRoot();
    // Both the root event and its callback depend on a non-zero log level.
    if (root && intParams_.GetElem(TvoPrmIntMipLogLevel).Get(ParamCur) != 0) {
        SetUpInfoItems(*intInfo_, *dbInfo_);
        LogEvent(TvoWhereOptMipRootSolveStart, false);
        if (callback_ != nullptr && CallbackStops(TvoWhereOptMipRootSolveStart)) {
            s.outcome = TvoRetUserTerm;
            return false;
        }
    }
    // What kind of node the worker processes: a put-back node, the root, or any other.
    worker->StatSetInt(static_cast<TreeWorkerStatItemInt>(44), s.pushedBefore ? 10 : (root ? 8 : 6));
    intInfo_->Item(TvoInfoIntMipCurrentNode).Value() = worker->GetNodeRW()->GetNodeNumber();
    // Raised for the root as well, after its own root event above.
    if (callback_ != nullptr && CallbackStops(TvoWhereOptMipNodeProcessStart)) {
        s.outcome = TvoRetUserTerm;
        return false;
    }
    // The last step, reached only when neither an interrupt nor a callback has ended the hand-out.
    StartBasisSelection(*worker);
    return true;
}

// The tests form one chain and the first that applies decides the outcome. While there is no
// solution the chain ends at the stall test, so the gap and the solution count are looked at only
// once one exists.
bool BranchCut::HandOutLimitReached(SearchState& s) {
    Info<long long>& ii = *intInfo_;
    const long long stall = intParams_.GetElem(TvoPrmIntMipStallLimit).Get(ParamCur);
    const long long solved = StatGetInt(BranchCutStatIntNodesSolved, false);
    // Adds nodesSolvedBefore_ to this run's nodes, so the limit covers their sum.
    if (ii.Item(TvoInfoIntMipNodesSolved).Value() + nodesSolvedBefore_ >= s.maxNodes) {
        s.outcome = TvoRetMaxNodes;
    } else if (ii.Item(TvoInfoIntMipSimIter).Value() >= s.maxSimIter) {
        s.outcome = TvoRetSimIterLimit;
    } else if (statInt_[BranchCutStatIntNumSol] <= 0) {
        // Without a solution the whole search counts as stalling.
        if (solved >= stall) s.outcome = TvoRetMaxNodes;
    } else if (solPool_->GetSize() > 0 && solved - solPool_->GetNodeProcessId(0) >= stall) {
        // The stall is counted from the best solution in the pool: with a limit of 100, 350 nodes
        // solved and a best solution recorded at 240, the 110 nodes since then stop the search.
        s.outcome = TvoRetMaxNodes;
    } else if (StatGetDb(BranchCutStatDbGapAbs) / s.scale <= s.absGapTol ||
               StatGetDb(BranchCutStatDbGapRel) <= s.relGapTol) {
        // The absolute gap is divided by the objective scale to compare in the user's units; the
        // relative gap has no unit.
        s.outcome = TvoRetMipGap;
    } else if (statInt_[BranchCutStatIntNumSol] >= intParams_.GetElem(TvoPrmIntMipSolStopNum).Get(ParamCur)) {
        s.outcome = TvoRetMipMaxNumSol;
    }
    // The loop enters with TvoRetOk, so any other value was set by the chain above.
    return s.outcome != TvoRetOk;
}

// Compares the incumbent, in the user's units and sense as SetUpInfoItems wrote it, with the cut
// on the improving side. Minimizing with a lower cut of 50, an incumbent of 48 or exactly 50 stops
// and 52 goes on.
bool BranchCut::ObjectiveCutReached(SearchState& s) {
    if (intInfo_->Item(TvoInfoIntMipIntFeas).Value() != 1) return false;
    const double bound = dbInfo_->Item(TvoInfoDbMipBoundInt).Value();
    if (intParams_.GetElem(TvoPrmIntObjSense).Get(ParamCur) == TvoObjSenseMax) {
        if (bound >= dbParams_.GetElem(TvoPrmDbMipObjUpCut).Get(ParamCur)) {
            tools_->Logs(TvoStrInfo, LogSrcMip, false)
                << L"Mixed integer optimizer stopped due to upper objective cut" << std::endl;
            s.outcome = TvoRetObjLimit;
        }
    } else if (bound <= dbParams_.GetElem(TvoPrmDbMipObjLoCut).Get(ParamCur)) {
        tools_->Logs(TvoStrInfo, LogSrcMip, false)
            << L"Mixed integer optimizer stopped due to lower objective cut" << std::endl;
        s.outcome = TvoRetObjLimit;
    }
    return s.outcome != TvoRetOk;
}

// True ends the hand-out, either with an error code in s.outcome or with the root pruned.
// Otherwise the request is cleared and the hand-out goes on.
bool BranchCut::MasterPropagationEnds(SearchState& s) {
    Node& root = tree_->GetRoot();
    bool pruneRoot = false;
    char reason = 0;
    bool unbounded = false;
    int a = 0, b = 0, c = 0, d = 0;
    const DomainPropRet r = DoDomainPropagation(a, b, c, d);
    if (r == DomainPropRetPrimalInfeasible || r == DomainPropRetDualInfeasible) {
        pruneRoot = true;
        reason = TvoNodeTypePruneInf;
        // Both infeasibilities prune the root for the same reason; only the dual one also marks
        // the problem unbounded.
        unbounded = r == DomainPropRetDualInfeasible;
    } else if (r == DomainPropRetCutOff) {
        pruneRoot = true;
        reason = TvoNodeTypePruneCutOff;
    } else if (r == DomainPropRetReduced &&
               intParams_.GetElem(TvoPrmIntMipReducedCostStrengthRoot).Get(ParamCur) == 1) {
        bool primalInfeasible = false, dualInfeasible = false, lpIntegral = false;
        const TvoReturn ret = RootReducedCostFixing(primalInfeasible, dualInfeasible, lpIntegral, true);
        if (ret != TvoRetOk) {
            // A failed fixing ends the search with its own code and leaves the root as it is.
            s.outcome = ret;
            return true;
        }
        if (primalInfeasible || dualInfeasible) {
            pruneRoot = true;
            reason = TvoNodeTypePruneInf;
        }
        unbounded = dualInfeasible;
        if (lpIntegral) {
            // Stored before the root is pruned below, so that SetUpSolutionStatus finds the
            // solution in the pool and can mark it optimal.
            AddIntegralRootLp();
            pruneRoot = true;
            reason = TvoNodeTypePruneInt;
        }
    }
    // The close-down settles the status once more: a proof of dual infeasibility must reach it.
    s.unbounded = s.unbounded || unbounded;
    if (pruneRoot) {
        // The status below reads whether the root is pruned, so the pruning comes first; a root
        // already pruned keeps its reason.
        if (!root.IsPruned()) tree_->PruneNode(root, reason);
        SetUpSolutionStatus(unbounded);
        if (root.IsPruned()) return true;
    }
    // Clears the request, or every later hand-out would propagate again.
    s.masterPropagation = false;
    return false;
}

void BranchCut::AddIntegralRootLp() {
    Sol<double>& lp = *lpSol_;
    AdjustStatusKeys(lp);
    const double obj = lp.GetPrimalObj(numCons_, numVars_, *consData_, *varsData_, objConst_);
    // The tree takes the bound even when the pool turns the solution down.
    tree_->SetUpperBound(obj);
    if (solPool_->Add(lp, *consData_, *varsData_, objConst_, 0,
                      StatGetInt(BranchCutStatIntNodesSolved, false), SolFoundRootReducedCost, true)) {
        // A found solution like any other: counted, and the incumbent when it is the best.
        ++statInt_[BranchCutStatIntNumSol];
        // Objectives are minimized internally, so smaller is better and a worse one leaves the
        // incumbent alone.
        if (obj < statDb_[BranchCutStatDbIncumbent]) StatSetDb(BranchCutStatDbIncumbent, obj);
    }
}

bool BranchCut::ProgressLineAndTimeLimit(SearchState& s) {
    const int level = intParams_.GetElem(TvoPrmIntMipLogLevel).Get(ParamCur);
    if (level < 1) return false;
    // Compared by id, so a new best solution brings a line even when neither interval has passed.
    const bool newIncumbent = solPool_->GetSize() > 0 && solPool_->GetSolId(0) != s.lastLoggedSolId;
    const branchcutsearch::LogIntervals every =
        branchcutsearch::ProgressIntervals(level, static_cast<long long>(numCons_) + numVars_);
    const long long nodes = intInfo_->Item(TvoInfoIntMipNodes).Value();
    const long long iterations = intInfo_->Item(TvoInfoIntMipSimIter).Value();
    // Nothing is written in the loop's first pass, where the iteration count is still zero.
    if (s.iterations > 0 && (s.firstLine || newIncumbent || nodes - s.lastLoggedNodes > every.nodes ||
                             iterations - s.lastLoggedIterations > every.iterations)) {
        s.firstLine = false;
        // Both counters restart whichever condition brought the line, so the next intervals run
        // from here.
        s.lastLoggedNodes = nodes;
        s.lastLoggedIterations = iterations;
        if (solPool_->GetSize() > 0) s.lastLoggedSolId = solPool_->GetSolId(0);
        LogEvent(newIncumbent ? TvoWhereOptMipBetterIntSolFound : TvoWhereOptMipLog, false);
    }
    Info<double>& di = *dbInfo_;
    // The line's clock started with the driver; the limit counts the whole MIP solve.
    di.Item(TvoInfoDbMipTime).Value() = StatGetTime(TvoInfoDbMipTime, true);
    if (di.Item(TvoInfoDbMipTime).Value() > dbParams_.GetElem(TvoPrmDbMipTimeLimit).Get(ParamCur)) {
        tools_->Logs(TvoStrInfo, LogSrcMip, false)
            << L"Aborting mixed integer optimizer due to time limit reached" << std::endl;
        s.outcome = TvoRetTimeLimit;
    } else if (di.Item(TvoInfoDbOptTime).Value() > dbParams_.GetElem(TvoPrmDbOptTimeLimit).Get(ParamCur)) {
        tools_->Logs(TvoStrInfo, LogSrcMip, false)
            << L"Aborting mixed integer optimizer due to optimizer maximum time limit reached" << std::endl;
        s.outcome = TvoRetTimeLimit;
    }
    return s.outcome != TvoRetOk;
}

// Order matters: the worker's statistics and times go to the driver first, then its node
// statistics are reset, and then it takes the driver's current figures.
void BranchCut::PrepareWorker(TreeWorker& worker) {
    worker.UpdateBranchCutStats(*this, true);
    worker.MoveTimesToBranchCut(*this);
    worker.StatResetNode(false);
    worker.UpdateStatsFromBranchCut(*this);
    SetUpInfoItems(worker.GetIntInfo(), worker.GetDbInfo());
    // Anything written to the tree since the catch-up of the hand-out (by the master's propagation
    // or a callback, say) is taken before the node is chosen.
    if (!tree_->WorkerCaughtUp(worker)) tree_->WorkerApplyActivityVec(worker, lpSol_.get());
    // The bound records are copied only when the worker does not hold this stamp yet. Whoever
    // changes the records must change the stamp too, or workers keep the old ones.
    if (!worker.HoldsBndRecords(bndRecordsStamp_)) {
        worker.RecordBnds(numCons_, consMaxBnd_.data(), consMinBnd_.data(), numVars_, varsMaxBnd_.data(),
                          varsMinBnd_.data());
        worker.MarkBndRecordsHeld(bndRecordsStamp_);
    }
}

bool BranchCut::RestartDue(SearchState& s, const Node& node) {
    if (!branchcutsearch::RestartTestDue(s.lastNodeId, node.IsRoot(),
                                         StatGetInt(BranchCutStatIntNodesSolved, false),
                                         StatGetDb(BranchCutStatDbGapRel)))
        return false;
    // Walks all variables, so it runs only after the cheap test above has passed.
    const int freeNow = CountFreeIntVars();
    // No restart without free integer variables at the start, beyond the permitted number of
    // restarts, or inside a sub-MIP.
    if (s.freeIntAtStart <= 0 || restartCount_ >= intParams_.GetElem(TvoPrmIntMipMaxRestarts).Get(ParamCur) ||
        statInt_[BranchCutStatIntSubMipLevel] != 0)
        return false;
    return branchcutsearch::RestartWanted(s.freeIntAtStart, freeNow, statDb_[BranchCutStatDbRootInitialBound],
                                          statDb_[BranchCutStatDbRootFinalBound]);
}

void BranchCut::TakeNode(SearchState& s, Node& node) {
    // Kept for the restart test of the next hand-out.
    s.lastNodeId = node.GetId();
    tree_->WorkerRemoveFromQueue(&node);
    // Only a leaf can be processed; anything else is an internal error and is thrown.
    if (!node.IsLeaf()) TVO_THROW(TvoRetPosBug);
    // Read before the node becomes in process, which overwrites its put-back state.
    s.pushedBefore = node.IsPushed();
    node.SetType(TvoNodeTypeProcess);
    // Every worker has its own queue, so the node leaves all of them; otherwise another worker
    // could select it again.
    for (int i = 0; i < tree_->GetNumWorkers(); ++i) tree_->GetTreeWorker(i).RemoveFromQueue(node);
}

}  // namespace tvo
