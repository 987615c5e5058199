// Test-only bodies of the tree worker methods that the worker's own bodies call and that later
// work builds. Each group names the concern whose bodies will replace it; delete a definition
// here when its real body exists.
#include "tree/treeworkerpending.h"

#include <chrono>

#include "matrix/matrix.h"
#include "mip/branchcut.h"
#include "mip/domainpropagation.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tree/heuristicentries.h"
#include "tree/improvesolution.h"
#include "tree/treeworker.h"

namespace tvo {

PendingImproveHook& PendingImprove() {
    static PendingImproveHook hook;
    return hook;
}

// Primal heuristics: the improvement step.
bool ImproveSolution(Tools&, int, int, const RowColData&, const RowColData&, const Matrix&, double,
                     const Matrix&, const Sol<double>& sol, double* rowOut, double* colOut, long long) {
    return PendingImprove() ? PendingImprove()(sol, rowOut, colOut) : false;
}

// Local bounds and types: the item's local key and bounds (rows first, then columns) are set as
// given, nothing else follows them.
void TreeWorker::SetLocalBnd(int idx, char key, double lo, double up, bool, bool, bool, bool, bool) {
    const int m = GetNumCons();
    if (idx < 0 || idx >= m + GetNumVars()) TVO_THROW(TvoRetPosBug);
    RowColData& d = idx < m ? GetLocalCons() : GetLocalVars();
    const int i = idx < m ? idx : idx - m;
    d.GetKeysRW()[i] = key;
    d.GetLosRW()[i] = lo;
    d.GetUpsRW()[i] = up;
}
void TreeWorker::SetLocalType(int idx, char type, bool, bool, bool) {
    const int m = GetNumCons();
    if (idx < 0 || idx >= m + GetNumVars()) TVO_THROW(TvoRetPosBug);
    RowColData& d = idx < m ? GetLocalCons() : GetLocalVars();
    d.GetTypesRW()[idx < m ? idx : idx - m] = type;
}
// Local and global bounds, one side: a tighter bound is stored (in the global data too when asked),
// nothing else follows it.
namespace {
bool PendingTighten(RowColData& d, int i, double& bound, bool lower) {
    const char key = d.GetKeys()[i];
    const bool has = lower ? (key == TvoBndLo || key == TvoBndRa || key == TvoBndFx)
                           : (key == TvoBndUp || key == TvoBndRa || key == TvoBndFx);
    double& cur = lower ? d.GetLosRW()[i] : d.GetUpsRW()[i];
    if (has && (lower ? bound <= cur : bound >= cur)) {
        bound = cur;
        return false;
    }
    cur = bound;
    const bool other = lower ? (key == TvoBndUp || key == TvoBndRa || key == TvoBndFx)
                             : (key == TvoBndLo || key == TvoBndRa || key == TvoBndFx);
    d.GetKeysRW()[i] =
        other ? (d.GetLos()[i] == d.GetUps()[i] ? TvoBndFx : TvoBndRa) : (lower ? TvoBndLo : TvoBndUp);
    return true;
}
}  // namespace
bool TreeWorker::UpdateGlobalLoBnd(int item, double& lower, bool) {
    const int m = GetNumCons();
    return PendingTighten(item < m ? GetGlobalCons() : GetGlobalVars(), item < m ? item : item - m, lower,
                          true);
}
bool TreeWorker::UpdateGlobalUpBnd(int item, double& upper, bool) {
    const int m = GetNumCons();
    return PendingTighten(item < m ? GetGlobalCons() : GetGlobalVars(), item < m ? item : item - m, upper,
                          false);
}
bool TreeWorker::UpdateLocalLoBnd(int item, double& lower, bool alsoGlobal, bool, bool, bool) {
    if (alsoGlobal) UpdateGlobalLoBnd(item, lower, false);
    const int m = GetNumCons();
    return PendingTighten(item < m ? GetLocalCons() : GetLocalVars(), item < m ? item : item - m, lower,
                          true);
}
bool TreeWorker::UpdateLocalUpBnd(int item, double& upper, bool alsoGlobal, bool, bool, bool) {
    if (alsoGlobal) UpdateGlobalUpBnd(item, upper, false);
    const int m = GetNumCons();
    return PendingTighten(item < m ? GetLocalCons() : GetLocalVars(), item < m ? item : item - m, upper,
                          false);
}

// Local bounds: the status key of a row or column of the node solution.
void TreeWorker::SetSolution(int j, char statusKey, double, double) {
    const int m = GetNumCons();
    Sol<double>& s = GetSolNodeLp();
    if (j >= 0 && j < m)
        s.ModifyKs()[j] = statusKey;
    else if (j >= m && j < m + GetNumVars())
        s.ModifyKx()[j - m] = statusKey;
    else
        TVO_THROW(TvoRetPosBug);
}

// Bound intervals: spreading an inference observation to the ancestors records nothing here.
void TreeWorker::UpdateInferencePath(int, int, int, int, int, bool) {}

// Local bounds: the tracking rule of one item (insertion counters at even entries, removals at
// odd ones, per list: global rows, local rows, global columns, local columns).
void TreeWorker::UpdateActivityAndSol(int j) {
    const int m = numCons_;
    Sol<double>& node = *nodeLpSol_;
    auto track = [&](IndexStampList& list, int idx, bool relevant, bool inLp, int counter) {
        if (relevant && !list.IsInVec(idx)) {
            list.AddIdx(idx, passCount_);
            if (!inLp) ++compressCounts_[static_cast<std::size_t>(counter)];
        } else if (!relevant && list.IsInVec(idx)) {
            list.RemoveIdx(idx);
            ++compressCounts_[static_cast<std::size_t>(counter + 1)];
        }
    };
    if (j < m) {
        const bool basic = node.GetKs()[j] == TvoStaBa;
        auto relevant = [&](const RowColData& d) {
            return !(d.GetTypes()[j] == TvoVarTypeCont && d.GetObj()[j] == 0.0 &&
                     d.GetKeys()[j] == TvoBndFr && basic);
        };
        const bool inLp = lpInvPermCons_[static_cast<std::size_t>(j)] < lpCons_;
        track(*globalRowList_, j, relevant(*globalCons_), inLp, 0);
        track(*localRowList_, j, relevant(*localCons_), inLp, 2);
        return;
    }
    const int v = j - m;
    const int col = lpInvPermVars_[static_cast<std::size_t>(v)];
    const bool inLp = col < lpVars_;
    if (globalVars_->GetKeys()[v] == TvoBndFx && node.IsDefined() && node.GetKx()[v] != TvoStaBa)
        node.ModifyKx()[v] = TvoStaFx;
    if (inLp && localVars_->GetKeys()[v] == TvoBndFx && lpSol_->IsDefined() && node.GetKx()[v] != TvoStaBa)
        lpSol_->ModifyKx()[col] = TvoStaFx;
    const bool fixedNonBasic = node.GetKx()[v] == TvoStaFx;
    track(*globalColList_, v, !(globalVars_->GetKeys()[v] == TvoBndFx && fixedNonBasic), inLp, 4);
    track(*localColList_, v, !(localVars_->GetKeys()[v] == TvoBndFx && fixedNonBasic), inLp, 6);
}

// Branch-and-cut driver: the problem's data (the tests build workers without a driver).
RowColData& BranchCut::GetCons() {
    TVO_THROW(TvoRetPosBug);
}
RowColData& BranchCut::GetVars() {
    TVO_THROW(TvoRetPosBug);
}

// Primal heuristics: each entry reports nothing unless the test steers it; every call is recorded.
PendingHeuristicHook& PendingHeuristic() {
    static PendingHeuristicHook hook;
    return hook;
}
namespace {
HeuristicRet RunPendingHeuristic(const PendingHeuristicCall& call) {
    return PendingHeuristic() ? static_cast<HeuristicRet>(PendingHeuristic()(call)) : HeuRetNone;
}
}  // namespace
HeuristicRet Sins(TreeWorker&, int a, int b, long long nodeLimit, long long iterLimit, long long solLimit) {
    return RunPendingHeuristic({"Sins", HeuMethodSins, a, b, {}, {nodeLimit, iterLimit, solLimit}});
}
HeuristicRet Diving(TreeWorker&, int a, int b, HeuristicMethod method) {
    return RunPendingHeuristic({"Diving", method, a, b, {}, {}});
}
HeuristicRet TightFractional(TreeWorker&, int a, int b) {
    return RunPendingHeuristic({"TightFractional", HeuMethodTightFractional, a, b, {}, {}});
}
HeuristicRet Rins(TreeWorker&, HeuristicMethod method, int a, int b, double r1, double r2, double r3,
                  double cutoff, long long l1, long long l2, long long l3) {
    return RunPendingHeuristic({"Rins", method, a, b, {r1, r2, r3, cutoff}, {l1, l2, l3}});
}
HeuristicRet Rens(TreeWorker&, int a, int b, double r1, double r2, double r3, double cutoff, long long l1,
                  long long l2, long long l3) {
    return RunPendingHeuristic({"Rens", HeuMethodRens, a, b, {r1, r2, r3, cutoff}, {l1, l2, l3}});
}
HeuristicRet PumpFeas(TreeWorker&, int a, int b) {
    return RunPendingHeuristic({"PumpFeas", HeuMethodFeasPump, a, b, {}, {}});
}

// Strong branching: no candidate is tried; every trial reports an unknown outcome at the node's
// LP objective without iterations.
void TreeWorker::BeginStrongBranch() {}
void TreeWorker::EndStrongBranch() {}
void TreeWorker::OptimizeStrong(int, double, OptimizeRet& downRet, OptimizeRet& upRet, bool& downPrimFeas,
                                bool& downDualFeas, bool& upPrimFeas, bool& upDualFeas, double& downObj,
                                double& upObj, int& downNumFrac, int& upNumFrac, long long& downIter,
                                long long& upIter, long long, double lpObj, double, bool, bool, bool, bool,
                                long long, bool, long long& numViolated, long long& numChanges, long long& c0,
                                long long& c1, long long& c2, long long& c3, long long& c4, long long& c5,
                                long long& c6, long long& c7, long long& v0, long long& v1, long long& v2,
                                long long& v3, long long& v4, long long& v5, long long& v6, long long& v7) {
    downRet = upRet = OptimizeRetUnknown;
    downPrimFeas = downDualFeas = upPrimFeas = upDualFeas = false;
    downObj = upObj = lpObj;
    downNumFrac = upNumFrac = 0;
    downIter = upIter = 0;
    numViolated = numChanges = 0;
    c0 = c1 = c2 = c3 = c4 = c5 = c6 = c7 = 0;
    v0 = v1 = v2 = v3 = v4 = v5 = v6 = v7 = 0;
}

// Reduced-cost strengthening and bound intervals: nothing is tightened.
BasisSelectRet TreeWorker::DoReduceCoststrengthening(int& fixed, int& a, int& newKey, int& b, int& sameKey,
                                                     int& c, bool, bool, bool, bool, double, double, double,
                                                     bool) {
    fixed = a = newKey = b = sameKey = c = 0;
    return BasisSelectRetBranched;
}
BasisSelectRet TreeWorker::DoBoundIntervals(double, BasisSelectRet& ret, RowColData& cons, RowColData& vars) {
    ret = BasisSelectRetBranched;
    auto copy = [](const RowColData& from, RowColData& to, int n) {
        for (int i = 0; i < n; ++i) {
            to.GetKeysRW()[i] = from.GetKeys()[i];
            to.GetLosRW()[i] = from.GetLos()[i];
            to.GetUpsRW()[i] = from.GetUps()[i];
        }
    };
    copy(GetLocalCons(), cons, GetNumCons());
    copy(GetLocalVars(), vars, GetNumVars());
    return BasisSelectRetBranched;
}

// Node propagation: the cover graph fixes nothing.
DomainPropRet TreeWorker::DoCoverPropagation(int& fixed, long long) {
    fixed = 0;
    return DomainPropRetNone;
}

// Debug-solution checks: no debug solution is set.
bool TreeWorker::IsDebugSolValid() {
    return false;
}
bool TreeWorker::DebugSolCheck() {
    return true;
}

// Branch-and-cut driver: the information items stay as they are.
void TreeWorker::LogUpdateInfos() {}

}  // namespace tvo
