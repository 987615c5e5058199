// The branch-and-cut master loop: start-up, the iterations (hand out, collect, callbacks), the
// end of a search that cannot progress, and the close-down with its messages.
#include <boost/thread/thread.hpp>

#include <cfloat>
#include <cmath>
#include <new>

#include "mip/branchcut_search.h"
#include "mip/branchcut_workerhook.h"
#include "mip/domainpropagation.h"
#include "mip/logiccounts.h"
#include "mip/logics.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/excinfo.h"
#include "tools/info.h"
#include "tools/tools.h"
#include "tree/node.h"
#include "tree/tree.h"

namespace tvo {

// Runs the three phases on one state object that lives for this call. When the iterations throw,
// the close-down is skipped, and their own handler stops the workers and closes the log.
void BranchCut::BranchAndCut() {
    TVO_TRY {
        // One driver runs one search: a second root would strand the first.
        if (rootNode_ != nullptr) TVO_THROW(TvoRetPosBug);
        SearchState s;
        SearchStartUp(s);
        SearchIterations(s);
        SearchCloseDown(s);
    }
    TVO_CATCH
}

// Settles parameters, cutoff and incumbent first, then creates the workers, and the root last,
// since each worker's queue is given the root.
void BranchCut::SearchStartUp(SearchState& s) {
    Info<long long>& ii = *intInfo_;
    ii.Item(TvoInfoIntOptSizeCons).Value() = numCons_;
    ii.Item(TvoInfoIntOptSizeVars).Value() = numVars_;
    ii.Item(TvoInfoIntOptSizeAnz).Value() = matrixByCol_->GetStoredNz();
    ii.Item(TvoInfoIntOptSizeBin).Value() = domainPropagation_->GetNumBin();
    ii.Item(TvoInfoIntOptSizeInt).Value() = domainPropagation_->GetNumInt();

    const auto intPrm = [this](TvoParamInt p) { return intParams_.GetElem(p).Get(ParamCur); };
    const auto dbPrm = [this](TvoParamDb p) { return dbParams_.GetElem(p).Get(ParamCur); };
    const bool maximize = intPrm(TvoPrmIntObjSense) == TvoObjSenseMax;

    if (debugSol_ != nullptr) {
        tools_->Logs(TvoStrDebug, LogSrcMip, __FILE__, __LINE__, false)
            << L"Debug sol in branch and cut initial : " << std::endl;
        debugSol_->DisplayQuality(TvoStrDebug, numCons_, numVars_, *consData_, *varsData_, *matrixByCol_,
                                  *matrixByRow_, objConst_, dbPrm(TvoPrmDbSimTolPrim),
                                  dbPrm(TvoPrmDbSimTolDual), dbPrm(TvoPrmDbMipTolInt), true, maximize,
                                  nullptr, nullptr, nullptr);
    }

    s.propagationAllowed = intPrm(TvoPrmIntMipLocalNodePresolve) != 0;
    s.masterPropagation = false;
    const bool moduleMessages = intPrm(TvoPrmIntLogNoModuleMessage) == 0;
    // The second argument silences the event: the opening line appears only in the first run, not
    // after a restart, and only with module messages on.
    LogEvent(TvoWhereOptMipBranchCutStart, !(moduleMessages && restartCount_ == 0));

    // An incumbent without a pooled solution behind it is no incumbent.
    if (statDb_[BranchCutStatDbIncumbent] < DBL_MAX && solPool_->GetSize() == 0)
        StatSetDb(BranchCutStatDbIncumbent, DBL_MAX);

    const double scale = statDb_[BranchCutStatDbObjScale];
    const double cutoff = dbPrm(TvoPrmDbMipCutOff);
    // A cutoff of magnitude 1e50 or more counts as none.
    if (std::fabs(cutoff) >= 1e50) {
        StatSetDb(BranchCutStatDbCutOffUser, DBL_MAX);
    } else {
        // Brought to the internal scale and sense: maximizing with a cutoff of 100 and scale 2
        // gives -200.
        StatSetDb(BranchCutStatDbCutOffUser, scale * (maximize ? -cutoff : cutoff));
        // Only a cutoff tighter than the incumbent is worth propagating. The request set here is
        // served by the first hand-out that reaches it, if node presolve is allowed.
        if (statDb_[BranchCutStatDbCutOffUser] < statDb_[BranchCutStatDbIncumbent]) {
            domainPropagation_->SetCutOff(statDb_[BranchCutStatDbCutOffUser]);
            s.masterPropagation = s.propagationAllowed;
        }
    }

    // Pooled solutions count as found and the best is the incumbent.
    const int pooled = solPool_->GetSize();
    if (pooled > 0) {
        // Added to the count, not assigned, so solutions counted before are kept.
        statInt_[BranchCutStatIntNumSol] += pooled;
        const double best = solPool_->GetObj(0);
        // The tree hears of the pooled solution only when it beats the incumbent already known.
        if (best < statDb_[BranchCutStatDbIncumbent]) {
            tree_->SetUpperBound(best);
            StatSetDb(BranchCutStatDbIncumbent, best);
        }
    }

    // A reference into the parameters, so the choice made below replaces the automatic setting for
    // every later reader.
    int& nodeSelect = intParams_.GetElem(TvoPrmIntMipNodeSelect).Get(ParamCur);
    // The feasibility focus fills in automatic settings only; an explicit choice of the user
    // stands.
    if (intPrm(TvoPrmIntMipFeasFocus) == 1) {
        int& childSelect = intParams_.GetElem(TvoPrmIntMipNodeChildSelect).Get(ParamCur);
        if (nodeSelect == TvoMipNodeAuto) nodeSelect = TvoMipNodeDepthFirst;
        if (childSelect == TvoMipNodeChildAuto) childSelect = TvoMipNodeChildGuided;
    }
    // Must follow the focus above: done earlier, it would leave no automatic setting for the focus
    // to turn into depth first.
    if (nodeSelect == TvoMipNodeAuto) nodeSelect = TvoMipNodeAdaptive;

    s.absGapTol = dbPrm(TvoPrmDbMipTolAbsGap);
    s.relGapTol = dbPrm(TvoPrmDbMipTolRelGap);
    s.scale = scale;
    s.maxSimIter = intPrm(TvoPrmIntMipMaxSimIter);
    s.maxNodes = intPrm(TvoPrmIntMipMaxNodes);
    // hardware_concurrency returns 0 when the number of cores cannot be found, which matters only
    // when the thread count is left at 0.
    if (intPrm(TvoPrmIntNumThreads) == 0 && boost::thread::hardware_concurrency() == 0)
        tools_->Logs(TvoStrWarning, LogSrcMip, false)
            << L"Tarvo could not detect number of available cores, defaulting to one" << std::endl;

    if (restartCount_ == 0)
        tools_->Logs(TvoStrInfo, LogSrcMip, false)
            << L"Using " << BranchCutWorkerCount() << L" treeworker in branch and cut" << std::endl;
    if (pooled > 0)
        tools_->Logs(TvoStrInfo, LogSrcMip, false)
            << L"Reusing " << pooled << L" integer solution(s) in branch and cut" << std::endl;
    if (hotPool_->GetSize() > 0)
        tools_->Logs(TvoStrInfo, LogSrcMip, false)
            << L"Saving " << hotPool_->GetSize() << L" infeasible solution(s) in branch and cut" << std::endl;
    const LogicCounts logic = CountLogics(logics_.get());
    if (moduleMessages && intPrm(TvoPrmIntMipLogLevel) > 2 && logic.Any()) {
        // This summary's labels are wider than the other summaries'.
        static const wchar_t* const kLabels[4] = {
            L" - Covers                : ", L" - Cliques               : ", L" - Implications          : ",
            L" - Variable bounds       : "};
        tools_->Logs(TvoStrInfo, LogSrcMip, false) << L"Branch and cut initial   : " << std::endl;
        WriteLogicCounts(*tools_, logic, kLabels);
    }

    // The workers must exist before the loop below can give each of them the root.
    SetupWorkers(BranchCutWorkerCount());

    // The root has no LP bound yet: the lowest one, so that nothing bounds or prunes it before its
    // node LP is solved (the node processing keeps the larger of the old and the new bound).
    rootNode_ = Node::Create(*tools_, MemStatMipTree, 0, TvoNodeTypeLeaf, nullptr, -DBL_MAX, true);
    for (int i = 0; i < tree_->GetNumWorkers(); ++i) {
        TreeWorker& worker = tree_->GetTreeWorker(i);
        worker.SetQueueRoot(rootNode_);
        worker.SetDebugSol(debugSol_);
    }
    tree_->SetRoot(*rootNode_);

    // The reference count for RestartDue; a restart is judged against the integer variables still
    // free at this point.
    s.freeIntAtStart = CountFreeIntVars();
    // No node taken yet; RestartTestDue never asks for a restart while this value stands.
    s.lastNodeId = LLONG_MAX;
    s.iterations = 0;
    s.outcome = TvoRetOk;
    s.unbounded = false;
}

// Each pass starts at most one node and collects at most one result. The loop ends on an outcome
// other than TvoRetOk, a restart, a pruned root, a stall, or when CollectResult asks for it.
void BranchCut::SearchIterations(SearchState& s) {
    try {
        while (s.outcome == TvoRetOk) {
            // Cleared in each pass, since only TakeNode sets it and a pass may take no node.
            s.pushedBefore = false;
            if (restartFlag_) break;
            if (InterruptRequested()) {
                s.outcome = TvoRetUserTerm;
                break;
            }
            if (tree_->GetRoot().IsPruned()) break;
            CheckWorkerExceptions();

            const int workers = tree_->GetNumWorkers();
            // The master waits only when no worker can take a node and no result is ready. The
            // test for a busy worker keeps it from waiting when nobody is left to finish.
            if ((workers == threadsHandedOut_ || workers == busyCount_ ||
                 GetFreeWorker(false, true) == nullptr) &&
                !HasFinishedWorker() && busyCount_ > 0)
                WaitForOneWorker();

            // A finished result goes first: while one is ready no new node is handed out, so the
            // next choice is made with that result known.
            const bool started = !HasFinishedWorker() && HandOutNode(s);

            if (InterruptRequested()) {
                s.outcome = TvoRetUserTerm;
                break;
            }
            CheckWorkerExceptions();
            TreeWorker* finished = GetFinishedWorker(true);
            if (finished != nullptr && CollectResult(s, *finished)) break;

            // A stall needs all of this at once: nothing started, nothing collected, nobody busy,
            // and no other reason to end. A busy worker could still bring new nodes.
            if (!started && finished == nullptr && busyCount_ == 0 && s.outcome == TvoRetOk &&
                !restartFlag_ && !tree_->GetRoot().IsPruned()) {
                EndStalledSearch(s);
                // When the stall handling pruned the root or set an outcome instead, the tests at
                // the head of the loop end the search.
                if (s.stalled) break;
            }

            if (callback_ != nullptr && CallbackStops(TvoWhereOptMipNodeProcessEnd)) {
                s.outcome = TvoRetUserTerm;
                break;
            }
            // Counted at the end of the pass, so the progress line sees zero throughout the first
            // one.
            ++s.iterations;
        }
    } catch (...) {
        // Whatever ends the loop by an exception, the workers are stopped and the log closed before
        // it goes on; a failure on that way must not replace it.
        int code = TvoRetPosBug;
        try {
            // Rethrown only to find its type; the handlers below turn it into a code, and an
            // unknown type keeps TvoRetPosBug.
            throw;
        } catch (const Exc& e) {
            code = e.code_;
        } catch (const std::bad_alloc&) {
            code = TvoRetSpace;
        } catch (...) {
        }
        try {
            StopWorkers();
            if (!restartFlag_) {
                LogEvent(TvoWhereOptMipLog, false);
                LogEvent(TvoWhereOptMipStatus, false);
            }
            const bool moduleMessages = intParams_.GetElem(TvoPrmIntLogNoModuleMessage).Get(ParamCur) == 0;
            LogEvent(TvoWhereOptMipBranchCutEnd, !(moduleMessages && !restartFlag_));
        } catch (...) {
        }
        stopCode_ = code;
        // The inner handlers are done, so this passes on the exception that ended the loop, not
        // one from the clean-up.
        throw;
    }
}

// Leaves one of three results: the root pruned, the outcome set to the gap limit, or s.stalled set
// with the gap open.
void BranchCut::EndStalledSearch(SearchState& s) {
    // No worker can be handed a node although the root is open. Leaves whose bound cannot beat the
    // incumbent go first; an empty tree is then a finished search.
    Node& root = tree_->GetRoot();
    const double tol = dbParams_.GetElem(TvoPrmDbSimTolPrim).Get(ParamCur);
    const double incumbent = statDb_[BranchCutStatDbIncumbent];
    // Without an incumbent there is no objective to prune by.
    if (incumbent < DBL_MAX && tree_->GetNumLeaves() > 0) {
        const long long before = StatGetInt(BranchCutStatIntNodes, false);
        // The limit lies a tenth of the tolerance below the incumbent: at 100 with a tolerance of
        // 1e-6 it is 99.9999999.
        tree_->PruneByObjBound(incumbent - 0.1 * tol, tol);
        // The nodes lost by the pruning, taken as the difference of the count before and after,
        // are booked as cut off.
        statInt_[BranchCutStatIntNodesCutOff] += before - StatGetInt(BranchCutStatIntNodes, false);
    }
    if (tree_->GetNumLeaves() == 0) {
        if (!root.IsPruned())
            tree_->PruneNode(root, incumbent < DBL_MAX ? TvoNodeTypePruneBound : TvoNodeTypePruneInt);
        return;
    }
    // The driver takes the tree's bound before the gap is tested, so that the test and the final
    // report use the current one.
    if (tree_->GetBestBound() != statDb_[BranchCutStatDbBound])
        statDb_[BranchCutStatDbBound] = tree_->GetBestBound();
    if (statInt_[BranchCutStatIntNumSol] > 0 && (StatGetDb(BranchCutStatDbGapAbs) / s.scale <= s.absGapTol ||
                                                 StatGetDb(BranchCutStatDbGapRel) <= s.relGapTol)) {
        s.outcome = TvoRetMipGap;
        return;
    }
    // Open nodes that no worker will take: no limit stopped the search, so none is reported; the
    // status says what is known (an incumbent or nothing) and the bound stays the tree's.
    s.stalled = true;
    tools_->Logs(TvoStrWarning, LogSrcMip, false) << L"Branch and cut found no node to process while the "
                                                     L"search is not finished; it ends with the gap open"
                                                  << std::endl;
}

// The workers stop first, so nothing moves while the final items, status and messages are made.
void BranchCut::SearchCloseDown(SearchState& s) {
    StopWorkers();
    SetUpInfoItems(*intInfo_, *dbInfo_);
    SetUpSolutionStatus(s.unbounded);
    // Only a real stop is written; after a normal end stopCode_ keeps the value it had.
    if (s.outcome != TvoRetOk) stopCode_ = s.outcome;
    // A restart is not the end for the user, so the final log lines are left out.
    if (!restartFlag_) {
        LogEvent(TvoWhereOptMipLog, false);
        LogEvent(TvoWhereOptMipStatus, false);
    }
    if (stopCode_ == TvoRetMipGap) {
        // The absolute gap is tested first, so one message appears even when both tolerances are
        // met.
        if (StatGetDb(BranchCutStatDbGapAbs) / s.scale <= s.absGapTol)
            tools_->Logs(TvoStrInfo, LogSrcMip, false)
                << L"Mixed integer optimizer stopped due to absolute gap limit" << std::endl;
        else if (StatGetDb(BranchCutStatDbGapRel) <= s.relGapTol)
            tools_->Logs(TvoStrInfo, LogSrcMip, false)
                << L"Mixed integer optimizer stopped due to relative gap limit" << std::endl;
    } else if (stopCode_ == TvoRetMaxNodes) {
        tools_->Logs(TvoStrInfo, LogSrcMip, false)
            << L"Mixed integer optimizer stopped due to maximum node limit" << std::endl;
    }
    const bool moduleMessages = intParams_.GetElem(TvoPrmIntLogNoModuleMessage).Get(ParamCur) == 0;
    const LogicCounts logic = CountLogics(logics_.get());
    if (moduleMessages && intParams_.GetElem(TvoPrmIntMipLogLevel).Get(ParamCur) > 2 && logic.Any()) {
        tools_->Logs(TvoStrInfo, LogSrcMip, false) << L"Branch and cut end   : " << std::endl;
        WriteLogicCounts(*tools_, logic);
    }
    LogEvent(TvoWhereOptMipBranchCutEnd, !(moduleMessages && !restartFlag_));
}

// Counts on the driver's copy, so variables fixed globally during the search drop out. Integer,
// binary and semi-integer types count; RestartDue compares the result with the count at the start.
int BranchCut::CountFreeIntVars() const {
    const RowColData& vars = *varsCopy_;
    int count = 0;
    for (int j = 0; j < numVars_; ++j) {
        const char type = vars.GetTypes()[j];
        if (vars.GetKeys()[j] != TvoBndFx &&
            (type == TvoVarTypeInt || type == TvoVarTypeBin || type == TvoVarTypeSemiInt))
            ++count;
    }
    return count;
}

// An interrupt counts only when the user has switched its handling on; otherwise a Ctrl-C seen by
// the tools is ignored here.
bool BranchCut::InterruptRequested() {
    return intParams_.GetElem(TvoPrmIntUseCtrlC).Get(ParamCur) == 1 && Tools::GetCtrlC() != 0;
}

// A quiet event still goes through Logs with its parameters and items, but gets no line end.
void BranchCut::LogEvent(TvoWhere where, bool quiet) {
    std::wostream& os =
        tools_->Logs(TvoStrLog, LogSrcMip, where, intParams_, dbParams_, *intInfo_, *dbInfo_, quiet);
    if (!quiet) os << L"" << std::endl;
}

// The callback must be set; callers test that first. The items are refreshed before the call so
// that it sees current figures, and any non-zero return asks to stop.
bool BranchCut::CallbackStops(TvoWhere where) {
    SetUpInfoItems(*intInfo_, *dbInfo_);
    return callback_(where, callbackContext_, userData_) != 0;
}

}  // namespace tvo
