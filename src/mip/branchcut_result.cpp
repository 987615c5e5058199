// Applying a finished worker's result on the master thread: the node's outcome to the tree and
// the statistics, children of a branched node, put-back nodes, the worker's integer solutions and
// a better incumbent.
#include <cfloat>

#include "branchselect/branch.h"
#include "mip/branchcut_search.h"
#include "mip/domainpropagation.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/info.h"
#include "tools/tools.h"
#include "tree/node.h"
#include "tree/tree.h"

namespace tvo {

namespace {

// An outcome beyond the worker's own enumeration that the driver still knows: a node put off.
constexpr int kBasisSelectPostponed = 12;

}  // namespace

// The result is read only behind a raised flag: a bad worker index, an empty slot or a flag still
// down throws. The flag stays up here, and ApplyResult lowers it.
BasisSelectRet BranchCut::GetReturnCode(TreeWorker& worker) {
    TVO_TRY {
        const int i = worker.GetWorkerIdx();
        if (i < 0 || static_cast<std::size_t>(i) >= resultFlags_.size() ||
            !resultFlags_[static_cast<std::size_t>(i)] || !resultFlags_[static_cast<std::size_t>(i)]->load())
            TVO_THROW(TvoRetPosBug);
        return static_cast<BasisSelectRet>(worker.GetLastResult());
    }
    TVO_CATCH
}

// Counts under the same statistic as PushNumerical, so that number covers both kinds of put-back
// node. The caller sets the node's type afterwards.
void BranchCut::PushDelayed(Node* node) {
    TVO_TRY {
        if (node == nullptr) TVO_THROW(TvoRetPosBug);
        tree_->PushDelayed(node);
        ++statInt_[BranchCutStatIntNodesNumerical];
    }
    TVO_CATCH
}

void BranchCut::PushNumerical(Node* node) {
    TVO_TRY {
        if (node == nullptr) TVO_THROW(TvoRetPosBug);
        tree_->PushNumerical(node);
        ++statInt_[BranchCutStatIntNodesNumerical];
    }
    TVO_CATCH
}

// Needs the worker's flag to be up, since GetReturnCode throws otherwise; ApplyResult called
// directly makes no such check.
bool BranchCut::CollectResult(SearchState& s, TreeWorker& worker) {
    return ApplyResult(s, worker, GetReturnCode(worker));
}

// Returns true when the search must stop at once, with the cause in s.outcome. False does not mean
// success: TvoRetNumerical or an error from the root fixing stays in s.outcome while the rest of
// the function still runs, so a caller has to look at both. The result r is an int because
// kBasisSelectPostponed lies outside BasisSelectRet.
bool BranchCut::ApplyResult(SearchState& s, TreeWorker& worker, int r) {
    worker.FinalizeNodeSerial(static_cast<BasisSelectRet>(r));
    threadsHandedOut_ -= worker.GetIntParam().GetElem(TvoPrmIntNumThreads).Get(ParamCur);
    const int wi = worker.GetWorkerIdx();
    if (wi >= 0 && static_cast<std::size_t>(wi) < resultFlags_.size() &&
        resultFlags_[static_cast<std::size_t>(wi)])
        resultFlags_[static_cast<std::size_t>(wi)]->exchange(false);
    Node* node = worker.GetNodeRW();
    if (node == nullptr) TVO_THROW(TvoRetPosBug);

    UpdateBndRecords(worker);
    // The merge into the driver's statistics has to come before the reset of the worker's node
    // statistics on the next line.
    worker.UpdateBranchCutStats(*this, false);
    worker.StatResetNode(false);
    tree_->WorkerShareResults(worker);
    OfferPoolToWorker(worker);

    Node& root = tree_->GetRoot();
    const int logLevel = intParams_.GetElem(TvoPrmIntMipLogLevel).Get(ParamCur);
    if (node->IsRoot()) {
        Sol<double>& nodeLp = worker.GetSolNodeLp();
        // A node LP of other dimensions, for instance one with extra rows, is not copied, and
        // lpSol_ then keeps what it held.
        if (nodeLp.GetNumCons() == numCons_ && nodeLp.GetNumVars() == numVars_) {
            lpSol_->Copy(nodeLp, true);
            workerStartValuesSet_ = true;
        }
        if (!workerStates_.empty() && workerStates_[0] != BranchCutWorkerBusy)
            tree_->WorkerApplyActivityVec(tree_->GetTreeWorker(0), lpSol_.get());
        // Must follow the copy into lpSol_, because it hands that solution to the workers that are
        // not busy. After a time limit it takes over the bounds but does not announce new fixings
        // to the logic store.
        RootUpdateAfterSolve(worker, r == BasisSelectRetTimeLimit);
        if (logLevel != 0) {
            SetUpInfoItems(*intInfo_, *dbInfo_);
            LogEvent(TvoWhereOptMipRootSolveEnd, false);
            // A stop here leaves before the root's own outcome is applied, so the root is neither
            // branched nor pruned by this result.
            if (callback_ != nullptr && CallbackStops(TvoWhereOptMipRootSolveEnd)) {
                s.outcome = TvoRetUserTerm;
                return true;
            }
        }
    }

    // Cleared for each result, since a request left from an earlier one would prune the root
    // below.
    s.rootPruneRequest = false;
    bool prune = false;
    char reason = 0;
    bool putBack = false;
    // The node may have been pruned while its worker was still solving it, as the loop at the end
    // of this function does. Its result is then dropped: no children, no outcome and no solutions
    // are taken over.
    if (!node->IsPruned()) {
        const int b = worker.GetNumBranches();
        tree_->UpdateNodeLPBound(*node, node->GetLPBound());
        if (node->IsRoot()) statDb_[BranchCutStatDbBound] = node->GetLPBound();
        switch (r) {
            case BasisSelectRetBranched:
                ++statInt_[BranchCutStatIntNodesOpt];
                for (int i = 0; i < b; ++i) {
                    const BranchVar& bv = worker.GetBranch(i);
                    Node* child = nullptr;
                    // A branch either changes a whole list of bounds in one child or the bound of
                    // a single variable. The second form passes a count of zero and null arrays.
                    if (bv.HasBranchList()) {
                        int count = 0;
                        const int* idx = nullptr;
                        const double *xs = nullptr, *oldLos = nullptr, *oldUps = nullptr, *newLos = nullptr,
                                     *newUps = nullptr;
                        const char *oldKeys = nullptr, *newKeys = nullptr;
                        bv.GetBranchList(count, &idx, &xs, &oldKeys, &oldLos, &oldUps, &newKeys, &newLos,
                                         &newUps);
                        child = &tree_->AddNode(worker, node, bv.GetChildBound(), bv.IsDown(), bv.GetVar(),
                                                bv.GetX(), count, idx, xs, oldKeys, oldLos, oldUps, newKeys,
                                                newLos, newUps);
                    } else {
                        child =
                            &tree_->AddNode(worker, node, bv.GetChildBound(), bv.IsDown(), bv.GetVar(),
                                            bv.GetX(), bv.GetOldKey(), bv.GetOldLo(), bv.GetOldUp(),
                                            bv.GetNewKey(), bv.GetNewLo(), bv.GetNewUp(), 0, nullptr, nullptr,
                                            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
                    }
                    tree_->AddBranchNode(child);
                    child->SetType(TvoNodeTypeLeaf);
                }
                node->SetType(TvoNodeTypeFork);
                break;
            case BasisSelectRetCutOff:
                ++statInt_[BranchCutStatIntNodesCutOff];
                prune = true;
                reason = TvoNodeTypePruneCutOff;
                break;
            case BasisSelectRetInfeasible:
                ++statInt_[BranchCutStatIntNodesInf];
                prune = true;
                reason = TvoNodeTypePruneInf;
                break;
            case BasisSelectRetIntegral:
            case BasisSelectRetStrongSolved:
                ++statInt_[BranchCutStatIntNodesOpt];
                prune = true;
                reason = TvoNodeTypePruneInt;
                break;
            case BasisSelectRetUnbounded:
                prune = true;
                reason = TvoNodeTypePruneInf;
                // Unboundedness ends the whole tree, not just this node. The prune reason is the
                // same as for infeasibility, so s.unbounded is what tells the two apart.
                s.rootPruneRequest = true;
                s.rootPruneReason = TvoNodeTypePruneInf;
                s.unbounded = true;
                break;
            case BasisSelectRetUserTerm:
                s.outcome = TvoRetUserTerm;
                break;
            case BasisSelectRetIterLimit:
                s.outcome = TvoRetSimIterLimit;
                break;
            case BasisSelectRetTimeLimit: {
                Info<double>& di = *dbInfo_;
                // The two checks only choose the messages. Both, one or neither may be logged, and
                // the outcome is the time limit in each case.
                if (di.Item(TvoInfoDbMipTime).Value() > dbParams_.GetElem(TvoPrmDbMipTimeLimit).Get(ParamCur))
                    tools_->Logs(TvoStrInfo, LogSrcMip, false)
                        << L"Aborting mixed integer optimizer due to mixed integer optimizer maximum time "
                           L"limit "
                           L"reached"
                        << std::endl;
                if (di.Item(TvoInfoDbOptTime).Value() > dbParams_.GetElem(TvoPrmDbOptTimeLimit).Get(ParamCur))
                    tools_->Logs(TvoStrInfo, LogSrcMip, false)
                        << L"Aborting mixed integer optimizer due to optimizer maximum time limit reached"
                        << std::endl;
                s.outcome = TvoRetTimeLimit;
                break;
            }
            case BasisSelectRetNumerical:
            case kBasisSelectPostponed:
                // A node in trouble gets one more chance; the root, or a node already put back, none.
                if (s.pushedBefore || node->IsRoot()) {
                    s.outcome = TvoRetNumerical;
                } else if (r == BasisSelectRetNumerical) {
                    PushNumerical(node);
                    node->SetType(TvoNodeTypeNumerical);
                    putBack = true;
                } else {
                    PushDelayed(node);
                    node->SetType(TvoNodeTypeDelay);
                    putBack = true;
                }
                break;
            case BasisSelectRetBranchFailed:
            case BasisSelectRetPruned:
                // Nothing is set for these codes, so a node that is still in process after them
                // makes the check below throw.
                break;
            default:
                TVO_THROW(TvoRetPosBug);
        }

        // Runs before the node is pruned and whatever the outcome, so solutions found before a
        // time limit are kept. A new incumbent can prune this very node or the root, which is why
        // IsPruned is asked again below.
        if (!node->IsPruned()) TakeOverNodeSolutions(s, worker);

        if (s.outcome == TvoRetOk) {
            if (prune && !node->IsPruned()) tree_->PruneNode(*node, reason);
            // Once an outcome is applied the node may no longer be in process, unless it was put
            // back for a later try.
            if (!putBack && node->IsInProcess()) TVO_THROW(TvoRetPosBug);
            if (s.rootPruneRequest && !root.IsPruned()) tree_->PruneNode(root, s.rootPruneReason);
            if (!root.IsPruned() && tree_->GetBestBound() != statDb_[BranchCutStatDbBound])
                statDb_[BranchCutStatDbBound] = tree_->GetBestBound();
        } else if (s.outcome == TvoRetSimIterLimit || s.outcome == TvoRetTimeLimit ||
                   s.outcome == TvoRetUserTerm) {
            return true;
        }

        if (!root.IsPruned()) {
            // The root fixing may have changed global bounds and re-solved lpSol_, so workers
            // without a running node get the activities anew. Busy ones are left alone.
            for (int i = 0; i < tree_->GetNumWorkers(); ++i) {
                const int state = workerStates_[static_cast<std::size_t>(i)];
                if (state == BranchCutWorkerNeverStarted || state == BranchCutWorkerIdle)
                    tree_->WorkerApplyActivityVec(tree_->GetTreeWorker(i), lpSol_.get());
            }
        } else {
            StopWorkers();
        }
    }

    // Stands outside the block above so that a user stop also counts when the node had already
    // been pruned and the switch was skipped.
    if (InterruptRequested() || r == BasisSelectRetUserTerm) {
        s.outcome = TvoRetUserTerm;
        return true;
    }

    // Which nodes are busy at this moment depends on thread timing, so a deterministic run leaves
    // them to finish.
    if (intParams_.GetElem(TvoPrmIntMipDeterministic).Get(ParamCur) == 0) {
        for (std::size_t k = 0; k < workerStates_.size(); ++k) {
            Node* busy = workerNodes_[k];
            if (workerStates_[k] != BranchCutWorkerBusy || busy == nullptr || busy->IsPruned()) continue;
            // No tolerance is applied: with an incumbent of 100 a busy node with bound 100 is
            // pruned, one with 99.99 goes on.
            if (busy->GetLPBound() >= statDb_[BranchCutStatDbIncumbent]) {
                ++statInt_[BranchCutStatIntNodesCutOff];
                tree_->PruneNode(*busy, TvoNodeTypePruneCutOff);
            }
        }
    }
    return false;
}

// Does not prune the root for the fixing's findings itself but leaves requests in s, which
// ApplyResult carries out after it has dealt with the node. An empty pool changes nothing.
void BranchCut::TakeOverNodeSolutions(SearchState& s, TreeWorker& worker) {
    SolutionPool& found = worker.GetNodeSolPool();
    const int k = found.GetSize();
    if (k <= 0) return;
    Node& root = tree_->GetRoot();
    const double tol = dbParams_.GetElem(TvoPrmDbSimTolPrim).Get(ParamCur);
    // Relies on entry 0 having the lowest objective of the pool.
    const double best = found.GetObj(0);
    const double old = statDb_[BranchCutStatDbIncumbent];
    // The worker's solutions enter the pool first: an integral root LP the fixing below adds may
    // be the same point within the pool's tolerance, and the one taken first stays.
    for (int i = 0; i < k; ++i) {
        const SolFound method = found.GetFoundMethod(i);
        ++statInt_[method == SolFoundNodeLp
                       ? BranchCutStatIntFoundBranch
                       : (method == SolFoundStrongBranch ? BranchCutStatIntFoundStrongBranch
                                                         : BranchCutStatIntFoundHeuristic)];
        Sol<double>& sol = found.GetSolution(i);
        // The worker solved under its node's bounds, so a key can name a bound the problem does
        // not have. A variable at 3 marked TvoStaUp under a node bound of 3 becomes TvoStaSb when
        // the problem's upper bound is 10.
        AdjustStatusKeys(sol);
        solPool_->Add(sol, *consData_, *varsData_, objConst_, found.GetNodeId(i), found.GetNodeProcessId(i),
                      method, true);
    }
    if (best < old) {
        // Has to be set before the root fixing, which reads the incumbent for its cutoff.
        StatSetDb(BranchCutStatDbIncumbent, best);
        if (!root.IsPruned()) {
            if (s.propagationAllowed) s.masterPropagation = true;
            const long long before = StatGetInt(BranchCutStatIntNodes, false);
            // The bound passed lies a tenth of the tolerance below the incumbent: 49.9999999 for
            // an objective of 50 and a tolerance of 1e-6.
            tree_->PruneByObjBound(best - 0.1 * tol, tol);
            // The drop in the node count is what the pruning removed: 40 before and 33 after add 7
            // to the cut-off nodes.
            statInt_[BranchCutStatIntNodesCutOff] += before - StatGetInt(BranchCutStatIntNodes, false);
            // Only an improvement beyond the tolerance is worth fixing at the root, and only while
            // the search goes on: after the time limit nothing uses the fixings, which can take
            // long on a large model.
            if (!root.IsPruned() && best + tol < old && s.outcome != TvoRetTimeLimit &&
                intParams_.GetElem(TvoPrmIntMipReducedCostStrengthRoot).Get(ParamCur) == 1) {
                bool primalInfeasible = false, dualInfeasible = false, lpIntegral = false;
                // With the last argument true the first pass skips the reduced-cost step and
                // begins with propagation and a re-solve of the root LP. Reduced costs are used
                // only from the second pass on, and not at all if no re-solve takes place.
                const TvoReturn ret =
                    RootReducedCostFixing(primalInfeasible, dualInfeasible, lpIntegral, true);
                // An outcome already set by the node's result is not overwritten.
                if (ret != TvoRetOk && s.outcome == TvoRetOk) s.outcome = ret;
                if (primalInfeasible || dualInfeasible) {
                    s.rootPruneRequest = true;
                    s.rootPruneReason = TvoNodeTypePruneInf;
                }
                if (dualInfeasible) s.unbounded = true;
                if (lpIntegral) {
                    AddIntegralRootLp();
                    s.rootPruneRequest = true;
                    s.rootPruneReason = TvoNodeTypePruneInt;
                }
            }
            // Takes back the request made above when the new incumbent has closed the whole tree.
            if (root.IsPruned()) s.masterPropagation = false;
        }
    }
    // The tree keeps its own upper bound, so it is compared separately, even when the incumbent
    // did not improve.
    if (best < tree_->GetUpperBound()) tree_->SetUpperBound(best);
}

}  // namespace tvo
