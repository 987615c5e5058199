// Tree worker: which primal heuristics run at each point of a node, with which budgets, and how
// their results and a new incumbent are reported.
#include <cfloat>

#include "logging/logformat.h"
#include "solution/solutionpool.h"
#include "tools/exc.h"
#include "tools/tools.h"
#include "tree/debugsolout.h"
#include "tree/heuristicentries.h"
#include "tree/treeworker.h"
#include "tree/treeworker_callback.h"
#include "tree/treeworker_heuristicstandin.h"

namespace tvo {

namespace {

// An incumbent counts as new only when it is better than this.
constexpr double kImproveTol = 1e-6;

// The result of a heuristic as a dispatch keeps it: only the values that change what the node
// does; the rest count as nothing.
HeuristicRet Accepted(HeuristicRet r, bool boundsToo) {
    // Five results pass in every dispatch. Tightened bounds pass when the caller asks for them, as
    // the TightFractional step does; whatever else comes back is turned into HeuRetNone and lets a
    // chain continue.
    switch (r) {
        case HeuRetFound:
        case HeuRetCutoff:
        case HeuRetInfeasible:
        case HeuRetTimeLimit:
        case HeuRetUserTerm:
            return r;
        case HeuRetTightened:
            return boundsToo ? r : HeuRetNone;
        default:
            return HeuRetNone;
    }
}

// A chain of heuristics goes on while nothing or only a new incumbent was reported and there is
// time left; when there is none, the time limit becomes the chain's result.
bool ChainGoesOn(TreeWorker& worker, HeuristicRet& kept) {
    // Tested before the clock, so that a cutoff or a user stop is not replaced by the time limit.
    // A kept HeuRetFound can be replaced, but the solution is not lost: DoHeuristics recognises it
    // by the pool's objective.
    if (kept != HeuRetNone && kept != HeuRetFound) return false;
    if (!worker.TimeLimitReached()) return true;
    kept = HeuRetTimeLimit;
    return false;
}

// A heuristic's accepted result; a step that reports nothing leaves an earlier new incumbent
// standing.
void Keep(HeuristicRet& kept, HeuristicRet r, bool boundsToo = false) {
    // The last accepted result wins, so a cutoff after a new incumbent replaces it.
    const HeuristicRet a = Accepted(r, boundsToo);
    if (a != HeuRetNone) kept = a;
}

// The iteration budgets scale with the simplex iterations of the first root LP solve.
long long ScaledAtLeast100(long long rootIter, long long factor) {
    // The floor applies to the iteration count, before the factor: with factor 30, 40 root
    // iterations give 3000 and 250 give 7500.
    return factor * (rootIter > 100 ? rootIter : 100);
}
// Here the floor applies to the product: with factor 50, 0 or 1 root iterations give 100 and 40
// give 2000. ScaledAtLeast100 would give 5000 for all three.
long long ScaledOr100(long long rootIter, long long factor) {
    const long long v = factor * rootIter;
    return v <= 100 ? 100 : v;
}

// One pair for all workers. Null means that the Run functions below call the real heuristics.
HeuristicEntryStandIn g_heuristicStandIn = nullptr;
void* g_heuristicStandInUser = nullptr;

// The entries as the dispatch calls them: through the installed stand-in, if any.
HeuristicRet RunEntry(TreeWorker& worker, const HeuristicEntryCall& call) {
    // Calls the pointer without a test, so each caller checks it for null first.
    return g_heuristicStandIn(call, worker, g_heuristicStandInUser);
}
HeuristicRet RunSins(TreeWorker& worker, int pass, int level, long long l1, long long l2, long long l3) {
    // In these call records the number in front of a brace list is the count of its values: no
    // doubles and three integers here. Change both together.
    if (g_heuristicStandIn != nullptr)
        return RunEntry(worker, {"Sins", HeuMethodSins, pass, level, 0, {}, 3, {l1, l2, l3}});
    return Sins(worker, pass, level, l1, l2, l3);
}
HeuristicRet RunDiving(TreeWorker& worker, int pass, int level, HeuristicMethod method) {
    if (g_heuristicStandIn != nullptr) return RunEntry(worker, {"Diving", method, pass, level, 0, {}, 0, {}});
    return Diving(worker, pass, level, method);
}
HeuristicRet RunTightFractional(TreeWorker& worker, int pass, int level) {
    if (g_heuristicStandIn != nullptr)
        return RunEntry(worker, {"TightFractional", HeuMethodTightFractional, pass, level, 0, {}, 0, {}});
    return TightFractional(worker, pass, level);
}
// The method is an argument because two dispatches share this entry: the chain after a node solve
// and the run that follows a new incumbent.
HeuristicRet RunRins(TreeWorker& worker, HeuristicMethod method, int pass, int level, double r1, double r2,
                     double r3, double cutoff, long long l1, long long l2, long long l3) {
    if (g_heuristicStandIn != nullptr)
        return RunEntry(worker, {"Rins", method, pass, level, 4, {r1, r2, r3, cutoff}, 3, {l1, l2, l3}});
    return Rins(worker, method, pass, level, r1, r2, r3, cutoff, l1, l2, l3);
}
HeuristicRet RunRens(TreeWorker& worker, int pass, int level, double r1, double r2, double r3, double cutoff,
                     long long l1, long long l2, long long l3) {
    if (g_heuristicStandIn != nullptr)
        return RunEntry(worker,
                        {"Rens", HeuMethodRens, pass, level, 4, {r1, r2, r3, cutoff}, 3, {l1, l2, l3}});
    return Rens(worker, pass, level, r1, r2, r3, cutoff, l1, l2, l3);
}
HeuristicRet RunPumpFeas(TreeWorker& worker, int pass, int level) {
    if (g_heuristicStandIn != nullptr)
        return RunEntry(worker, {"PumpFeas", HeuMethodFeasPump, pass, level, 0, {}, 0, {}});
    return PumpFeas(worker, pass, level);
}

// An empty pool counts as DBL_MAX, so the first solution found is an improvement over it. Smaller
// values are better here, whatever the sense of the user's objective.
double BestObj(const SolutionPool& pool) {
    return pool.GetSize() > 0 ? pool.GetObj(0) : DBL_MAX;
}

// From 10 to 9.99 is an improvement; from 10 to 9.9999999 is not, as the gain stays below the
// tolerance. An empty pool has none.
bool Improved(const SolutionPool& pool, double before) {
    return pool.GetSize() > 0 && before - pool.GetObj(0) > kImproveTol;
}

}  // namespace

void SetHeuristicEntryStandIn(HeuristicEntryStandIn standIn, void* user) {
    g_heuristicStandIn = standIn;
    g_heuristicStandInUser = user;
}

// Runs the dispatch for this point, then a follow-up on a new incumbent, and last the user
// callback. Whether there is a new incumbent is judged by the pool against its objective on entry,
// not by the result, so a solution counts even when the heuristics' result was dropped or
// replaced.
HeuristicRet TreeWorker::DoHeuristics(HeuristicWhere where, int pass, int level) {
    DebugSourceScope named(*this, L"heuristics and node probing");
    TVO_TRY {
        SolutionPool& pool = GetSolutionPool();
        const double before = BestObj(pool);
        const bool root = IsRootNode();
        HeuristicRet result = HeuRetNone;
        switch (where) {
            case HeuristicWhereAfterSolve:
                result = DoHeuristicsAfterNodeSolve(pass, level);
                break;
            case HeuristicWhereNewIncumbent: {
                CallbackHandle handle{};
                // At this point the callback comes first and can stop the search before any
                // heuristic runs, by a nonzero return or through the handle. Other values in the
                // handle are ignored here. Without a callback the zeroed handle lets the dispatch
                // go ahead.
                if (optimizeCallback_ != nullptr &&
                    CallWorkerCallback(*this, TvoWhereOptMipBetterIntSolFound, handle) != 0) {
                    result = HeuRetUserTerm;
                } else if (handle.heuristicResult == HeuRetUserTerm) {
                    result = HeuRetUserTerm;
                } else {
                    result = DoHeuristicsNewIncumbent(pass, level);
                }
                break;
            }
            case HeuristicWhereBeforeBranching:
                result = DoHeuristicsBeforeBranching(pass, level);
                break;
            case HeuristicWhereBeforeResolve:
                result = DoHeuristicsBeforeCutsOpt(pass, level);
                break;
            case HeuristicWhereAfterResolve:
                result = DoHeuristicsAfterCutsOpt(pass, level);
                break;
            case HeuristicWhereBeforeGenerate:
            case HeuristicWhereBeforeFilter:
                // The return value is not taken, so result stays HeuRetNone at both of these
                // points.
                DoHeuristicsBeforeCuts(pass, level);
                break;
            case HeuristicWhereAfterGenerate:
                result = DoHeuristicsAfterCuts(pass, level);
                break;
            default:
                break;
        }

        auto reportAtRoot = [&] {
            if (!root || !Improved(pool, before) || intParam_.GetElem(TvoPrmIntMipLogLevel).Get(ParamCur) < 9)
                return;
            // The pool holds scaled values to be minimised, so the log undoes both. With a scale
            // of 2, a stored -30 becomes -15, and 15 is printed when the sense parameter is 1.
            double obj = pool.GetObj(0) / StatGetDb(TreeWorkerStatItemDbObjScale);
            if (intParam_.GetElem(TvoPrmIntObjSense).Get(ParamCur) == 1) obj = -obj;
            std::wostream& os = tools_->GetLog().Logs(TvoStrInfo, LogSrcMip, false);
            os << L"Heuristics found a new incumbent with objective ";
            logfmt::Scientific(os, obj, 7, 0, logfmt::Left);
            os << std::endl;
        };
        reportAtRoot();
        const bool nodeDone =
            (root && (result == HeuRetCutoff || result == HeuRetSolved)) || result == HeuRetTimeLimit;
        if (where != HeuristicWhereNewIncumbent && !nodeDone && Improved(pool, before)) {
            // Skipped at the new-incumbent point, whose dispatch has just run it, and when the
            // node is already done. A cutoff or time limit replaces the result; a further
            // incumbent needs no result of its own, since the checks below find it in the pool.
            const HeuristicRet r = DoHeuristicsNewIncumbent(pass, level);
            if (r == HeuRetCutoff || r == HeuRetTimeLimit) result = r;
        }
        reportAtRoot();
        if (where != HeuristicWhereNewIncumbent && Improved(pool, before) && optimizeCallback_ != nullptr) {
            CallbackHandle handle{};
            // Called after the follow-up, so the callback sees the pool with whatever that added.
            // A nonzero value left in the handle overrides the heuristics' result, even a cutoff.
            if (CallWorkerCallback(*this, TvoWhereOptMipBetterIntSolFound, handle) != 0)
                result = HeuRetUserTerm;
            else if (handle.heuristicResult != 0)
                result = static_cast<HeuristicRet>(handle.heuristicResult);
        }
        return result;
    }
    TVO_CATCH
}

HeuristicRet TreeWorker::DoHeuristicsBeforeCuts(int, int) {
    return HeuRetNone;
}
HeuristicRet TreeWorker::DoHeuristicsBeforeCutsOpt(int, int) {
    return HeuRetNone;
}
HeuristicRet TreeWorker::DoHeuristicsAfterCuts(int, int) {
    return HeuRetNone;
}
// Solving again after cuts gets the same chain, with the same budgets, as the first node solve.
HeuristicRet TreeWorker::DoHeuristicsAfterCutsOpt(int pass, int level) {
    return DoHeuristicsAfterNodeSolve(pass, level);
}

HeuristicRet TreeWorker::DoHeuristicsBeforeBranching(int pass, int level) {
    TVO_TRY {
        const long long rootIter = StatGetInt(TreeWorkerStatItemIntRootFirstLpIter, false);
        HeuristicRet kept = HeuRetNone;
        Keep(kept, RunSins(*this, pass, level, ScaledAtLeast100(rootIter, 30), 1000, 100));
        return kept;
    }
    TVO_CATCH
}

// Tightened bounds from diving are dropped here, so they neither end the chain nor reach the node.
HeuristicRet TreeWorker::DoDivingHeuristics(int pass, int level) {
    TVO_TRY {
        return Accepted(RunDiving(*this, pass, level, HeuMethodDiving), false);
    }
    TVO_CATCH
}

// The steps run in a fixed order until one reports something other than a new incumbent or time
// runs out. Tightened bounds from TightFractional therefore end the chain at once, and the later
// heuristics do not run.
HeuristicRet TreeWorker::DoHeuristicsAfterNodeSolve(int pass, int level) {
    TVO_TRY {
        const long long rootIter = StatGetInt(TreeWorkerStatItemIntRootFirstLpIter, false);
        auto rins = [&] {
            // A lambda because it can run twice: as its own step and again after a successful
            // Rens.
            return RunRins(*this, HeuMethodRins, pass, level, 0.6, 0.4, 0.3, DBL_MAX,
                           ScaledOr100(rootIter, 50), 800, 100);
        };
        HeuristicRet kept = HeuRetNone;
        Keep(kept, RunSins(*this, pass, level, ScaledAtLeast100(rootIter, 30), 1000, 100));
        if (ChainGoesOn(*this, kept)) Keep(kept, DoDivingHeuristics(pass, level));
        if (ChainGoesOn(*this, kept)) Keep(kept, RunTightFractional(*this, pass, level), true);
        if (ChainGoesOn(*this, kept)) Keep(kept, rins());
        if (ChainGoesOn(*this, kept)) {
            const HeuristicRet r =
                RunRens(*this, pass, level, 0.6, 0.3, 0.2, DBL_MAX, ScaledAtLeast100(rootIter, 50), 500, 30);
            Keep(kept, r);
            // Tests r and not kept, which may still hold an incumbent from an earlier step. The
            // time limit is not checked again before this run, only before the pump.
            if (r == HeuRetFound) Keep(kept, rins());
        }
        if (ChainGoesOn(*this, kept)) Keep(kept, RunPumpFeas(*this, pass, level));
        return kept;
    }
    TVO_CATCH
}

// The pool's first solution decides by the method that found it. An empty pool is a caller's error
// and throws.
HeuristicRet TreeWorker::DoHeuristicsNewIncumbent(int pass, int level) {
    TVO_TRY {
        SolutionPool& pool = GetSolutionPool();
        if (pool.GetSize() == 0) TVO_THROW(TvoRetPosBug);
        switch (pool.GetFoundMethod(0)) {
            // Solutions from these methods get the follow-up at any node, one from strong
            // branching just at the root. Any other origin ends with HeuRetNone and no run.
            case SolFoundNodeLp:
            case SolFoundLockRounding:
            case SolFoundGreedyRounding:
            case SolFoundShiftRounding:
            case SolFoundDiving:
            case SolFoundRens:
                break;
            case SolFoundStrongBranch:
                if (IsRootNode()) break;
                return HeuRetNone;
            default:
                return HeuRetNone;
        }
        const long long rootIter = StatGetInt(TreeWorkerStatItemIntRootFirstLpIter, false);
        return Accepted(RunRins(*this, HeuMethodRinsIncumbent, pass, level, 0.7, 0.7, 0.7, DBL_MAX,
                                ScaledOr100(rootIter, 50), 1000, 100),
                        false);
    }
    TVO_CATCH
}

}  // namespace tvo
