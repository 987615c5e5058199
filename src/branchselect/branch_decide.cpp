// The branching decision of one node: the rounding probe over the candidates, the preparation of
// scores and jittered weights, ranking and strong branching (branch_rank.cpp, branch_strong.cpp),
// the host's callback at the decision, and the children of the chosen candidate.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "branchselect/branchdecision.h"
#include "branchselect/branchlog.h"
#include "mip/covers.h"
#include "mip/domainpropagation.h"
#include "mip/inference.h"
#include "mip/logics.h"
#include "mip/pseudocost.h"
#include "model/callbackhandle.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/helpernum.h"
#include "tools/param.h"
#include "tools/tools.h"
#include "tree/node.h"
#include "tree/treeworker.h"

namespace tvo {

// Tells whether the clique and cover graphs, global and local, let item c take value v. One
// graph's refusal is enough to say no, unless the cover it names passes a second test against the
// current local bounds. The result is true only once all four graphs have been passed. c counts
// constraints first and variables after them, which is why numCons goes along to CheckFix.
bool LogicsAllowFix(TreeWorker& w, int c, double v) {
    const int numCons = w.GetNumCons();
    CoverGraph* graphs[4] = {&w.GetLogics().GetCliqueGraph(), &w.GetLocalLogics().GetCliqueGraph(),
                             &w.GetLogics().GetCoverGraph(), &w.GetLocalLogics().GetCoverGraph()};
    const RowColData& cons = w.GetLocalCons();
    const RowColData& vars = w.GetLocalVars();
    for (CoverGraph* g : graphs) {
        const Cover* blocking = nullptr;
        if (g->CanFix(c, v, &blocking)) continue;
        // A refusal that names no cover is final. With a cover named, CheckFix decides from the
        // node's local keys and bounds, and a pass only moves on to the next graph, which may
        // still refuse.
        if (blocking != nullptr &&
            blocking->CheckFix(c, numCons, cons.GetKeys(), cons.GetLos(), cons.GetUps(), v, vars.GetKeys(),
                               vars.GetLos(), vars.GetUps()))
            continue;
        return false;
    }
    return true;
}

namespace {

// Fills one statistics view, with slot 0 of avg for the down side and slot 1 for the up side. The
// view keeps plain pointers to the three objects, so they have to outlive it. DoBranch calls this
// twice, for the full statistics and for the difference statistics.
void ReadAverages(PseudoCost& pc, Inference& inf, BranchLog& log, BranchStatsView& v) {
    v.pc = &pc;
    v.inf = &inf;
    v.log = &log;
    // The floor keeps a nearly empty history from giving a vanishing gain: an average of 0.02 is
    // stored as 0.08, one of 0.5 stays. The fractional changes below are stored without a floor.
    v.avg[0].gain = std::max(0.08, pc.GetAvgPseudoCostDown());
    v.avg[1].gain = std::max(0.08, pc.GetAvgPseudoCostUp());
    v.avg[0].change = pc.GetAvgFracChangeDown();
    v.avg[1].change = pc.GetAvgFracChangeUp();
    inf.GetAvgInferenceDown(&v.avg[0].inf[0], &v.avg[0].inf[1], &v.avg[0].inf[2], &v.avg[0].inf[3]);
    inf.GetAvgInferenceUp(&v.avg[1].inf[0], &v.avg[1].inf[1], &v.avg[1].inf[2], &v.avg[1].inf[3]);
    log.GetAvgBranchLogDown(&v.avg[0].log[0], &v.avg[0].log[1], &v.avg[0].log[2], &v.avg[0].log[3]);
    log.GetAvgBranchLogUp(&v.avg[1].log[0], &v.avg[1].log[1], &v.avg[1].log[2], &v.avg[1].log[3]);
    for (BranchSideAverages& a : v.avg) {
        for (int k = 0; k < 4; ++k) {
            a.inf[k] = std::max(0.1, a.inf[k]);
            a.log[k] = std::max(0.1, a.log[k]);
        }
    }
}

long long Sum4(const long long (&v)[4]) {
    return v[0] + v[1] + v[2] + v[3];
}

}  // namespace

// Tries both roundings of each fractional variable by propagation before any scoring is done. One
// failing side tightens the variable's bound towards the other side, and the loop goes on to the
// remaining candidates. Two failing sides end the probe at once, and bounds tightened for earlier
// candidates stay in place. BranchRetBranched means that nothing was learned and the decision can
// go on.
BranchRet Branch::RoundingProbe(BranchDecision& d) {
    // Pool kind 2 holds vectors over all constraints and variables.
    const int total = d.numCons + d.numVars;
    SparseVector<char, false> keys(tools_, total, 2);
    SparseVector<double, false> los(tools_, total, 2);
    SparseVector<double, false> ups(tools_, total, 2);
    // A tenth of the larger dimension: 2000 constraints and 500 variables give an effort of 200.
    const long long effort = SaturatingIntCast<long long>(std::max(0.1 * d.numCons, 0.1 * d.numVars));
    DomainPropagation& prop = worker_->GetDomainPropagation();
    BranchRet result = BranchRetBranched;
    for (int p = 0; p < d.numFrac; ++p) {
        const int c = (*d.vars)[static_cast<std::size_t>(p)];
        if (c < d.numCons) continue;  // constraint activities are not probed
        const int j = c - d.numCons;
        const double x = worker_->GetSolNodeLp().GetXx()[j];
        // The tolerance lets a nearly whole value count as whole: with tolInt 1e-6, x = 2.4 gives
        // 2 and 3, while x = 2.9999999 gives 3 on both sides.
        double xDown = std::floor(x + d.tolInt);
        double xUp = std::ceil(x - d.tolInt);
        const bool binary = worker_->GetLocalVars().GetTypes()[j] == TvoVarTypeBin;

        bool cutDown = false;
        // Only binaries are put to the logic graphs. A refusal there skips the propagation and
        // leaves cutDown false, so the side counts as failed but not as cut off.
        bool okDown = !binary || LogicsAllowFix(*worker_, c, xDown);
        if (okDown) {
            // The three vectors serve both sides of every candidate, so they are emptied before
            // each propagation to keep one probe's entries out of the next.
            keys.Clear();
            los.Clear();
            ups.Clear();
            okDown = prop.SimpleRoundDownRecursive(c, xDown, 0, 3, 30, effort, keys, los, ups, cutDown);
        }
        bool cutUp = false;
        bool okUp = !binary || LogicsAllowFix(*worker_, c, xUp);
        if (okUp) {
            keys.Clear();
            los.Clear();
            ups.Clear();
            okUp = prop.SimpleRoundUpRecursive(c, xUp, 0, 3, 30, effort, keys, los, ups, cutUp);
        }
        const bool downFails = !okDown || cutDown;
        const bool upFails = !okUp || cutUp;
        // This test has to come first: two cut-off sides also satisfy the next condition and would
        // be reported as infeasible instead. One side cut off and the other merely failed gives
        // BranchRetInfeasible.
        if (cutDown && cutUp) return BranchRetCutOff;
        if (downFails && upFails) return BranchRetInfeasible;
        if (downFails) {
            // With the down side ruled out, x = 2.4 raises the lower bound to 3. The caller then
            // gets BranchRetReduced and leaves without making children.
            worker_->UpdateLocalLoBnd(c, xUp, d.isRoot, true, true, true);
            result = BranchRetReduced;
        } else if (upFails) {
            worker_->UpdateLocalUpBnd(c, xDown, d.isRoot, true, true, true);
            result = BranchRetReduced;
        }
    }
    return result;
}

// Hands the decision to the host, if it registered a callback. Without one the result is
// BranchRetBranched, so DoBranch goes on to make children; any other result makes it skip them.
// The handle lives on the stack and is valid only during the call.
BranchRet Branch::CallDecisionCallback(BranchDecision&) {
    OptimizeCallback callback = worker_->GetOptimizeCallback();
    if (callback == nullptr) return BranchRetBranched;
    // A negative index means no choice by the host, as MakeChildren tests for a value from 0 up.
    userBranchIdx_ = -1;
    CallbackHandle handle{};
    handle.where = TvoWhereOptMipBranchDecision;
    handle.intInfo = &worker_->GetIntInfo();
    handle.dbInfo = &worker_->GetDbInfo();
    handle.tools = tools_;
    handle.worker = worker_;
    handle.branch = this;
    if (callback(TvoWhereOptMipBranchDecision, &handle, worker_->GetOptimizeCallbackUserData()) != 0)
        return BranchRetStopped;
    return static_cast<BranchRet>(handle.branchResult);
}

// Turns the decision into children: it settles the index, then each side's bound, then makes
// clique children if enabled and plain ones for whatever side is left. Needs d.best.index to be
// non-negative, which DoBranch checks.
void Branch::MakeChildren(BranchDecision& d) {
    int c = d.best.index;
    bool strongBranched = d.best.strongBranched;
    if (userBranchIdx_ >= 0 && userBranchIdx_ < d.numVars) {
        // The host's choice is taken only where branching makes progress and cuts off nothing.
        const int j = userBranchIdx_;
        const RowColData& vars = worker_->GetLocalVars();
        const double xj = worker_->GetSolNodeLp().GetXx()[j];
        if (IsIntegerType(vars.GetTypes()[j]) && vars.GetKeys()[j] != TvoBndFx &&
            std::fabs(xj - std::round(xj)) > d.tolInt) {
            // The host counts variables alone, while the code below uses the joint numbering, so
            // variable 3 with 10 constraints becomes 13.
            c = d.numCons + j;
            // The strong branching objectives in d.best belong to the ranked candidate and prove
            // nothing about another variable, so both children fall back to the node's bound.
            strongBranched = false;
        } else {
            tools_->Logs(TvoStrWarning, LogSrcGeneral, false)
                << L"Branching variable " << j
                << L" chosen in the callback is ignored: it is not a fractional integer variable"
                << std::endl;
        }
    }

    const bool isCons = c < d.numCons;
    const int li = isCons ? c : c - d.numCons;
    const double x = isCons ? worker_->GetSolNodeLp().GetXs()[li] : worker_->GetSolNodeLp().GetXx()[li];
    double downBound = d.nodeBound;
    double upBound = d.nodeBound;
    if (strongBranched) {
        // A side's bound is only ever raised: with a node bound of 10, a valid objective of 12.5
        // gives the child 12.5, and one of 9 leaves it at 10.
        if (d.best.downValid && d.best.downObj > downBound) downBound = d.best.downObj;
        if (d.best.upValid && d.best.upObj > upBound) upBound = d.best.upObj;
    }

    bool needDown = true;
    bool needUp = true;
    // Marks where this call's entries begin, so that the rotation below leaves earlier ones where
    // they are.
    const std::size_t before = branchVars_.size();
    if (!isCons && worker_->GetIntParam().GetElem(TvoPrmIntMipBranchOnCliques).Get(ParamCur) == 1) {
        bool downMade = false;
        bool upMade = false;
        if (AddCliqueChildren(c, downBound, upBound, &downMade, &upMade)) {
            // The clique can yield a single side, when the other has no free member; the missing
            // side is then made as a plain child.
            needDown = !downMade;
            needUp = !upMade;
        }
    }
    // The down child comes first also when the clique made only the up side.
    if (needDown) {
        AddPlainChild(c, x, true, d.tolInt, d.tolFeas, downBound);
        // Moves the entry just appended to the front of this call's entries: an up child followed
        // by the new down child becomes down, up. If the clique made nothing, the range holds one
        // entry and stays as it is.
        std::rotate(branchVars_.begin() + static_cast<std::ptrdiff_t>(before), branchVars_.end() - 1,
                    branchVars_.end());
    }
    if (needUp) AddPlainChild(c, x, false, d.tolInt, d.tolFeas, upBound);
}

// Makes one side of an ordinary split of a variable or constraint. With x = 2.4 on [0, 5] the down
// child gets [0, 2] and the up child [3, 5]. If the domain has since shrunk to [3, 5], the down
// child becomes the crossed [3, 2] and the up child keeps [3, 5].
void Branch::AddPlainChild(int c, double x, bool down, double tolInt, double tolFeas, double childBound) {
    const int numCons = worker_->GetNumCons();
    const bool isCons = c < numCons;
    const RowColData& local = isCons ? worker_->GetLocalCons() : worker_->GetLocalVars();
    const int li = isCons ? c : c - numCons;
    const char k = local.GetKeys()[li];
    const double lo = local.GetLos()[li];
    const double up = local.GetUps()[li];
    // The children split the item's current domain. Bounds tightened since the LP solve can put x
    // outside it: the child on the far side then crosses (and is pruned), the other keeps the
    // domain, and a fixed item never gets a second value.
    if (down) {
        double newUp = std::floor(x + tolInt);
        if (HasUpBound(k) && newUp > up) newUp = up;
        // The new upper bound changes the kind of domain: one with only a lower bound becomes a
        // range, a free one gets only an upper bound, and the other kinds already have an upper
        // side.
        char newKey =
            k == TvoBndLo ? static_cast<char>(TvoBndRa) : (k == TvoBndFr ? static_cast<char>(TvoBndUp) : k);
        double newLo = lo;
        // Only a child that keeps a lower bound can meet it.
        if ((newKey == TvoBndRa || newKey == TvoBndFx) && std::fabs(newUp - lo) < tolFeas) {
            // On [2, 5] with x = 2.4 the new upper bound 2 meets the lower one, so the child is
            // fixed at 2. Copying newUp makes both bounds exactly equal rather than equal within
            // tolFeas.
            newKey = TvoBndFx;
            newLo = newUp;
        }
        AddBranchVar(c, k, newKey, true, x, lo, up, newLo, newUp, childBound);
    } else {
        double newLo = std::ceil(x - tolInt);
        if (HasLoBound(k) && newLo < lo) newLo = lo;
        char newKey =
            k == TvoBndUp ? static_cast<char>(TvoBndRa) : (k == TvoBndFr ? static_cast<char>(TvoBndLo) : k);
        double newUp = up;
        // Mirror of the down side: the old upper bound counts only if the child's key still has
        // one. On [0, 1] with x = 0.4 the new lower bound 1 meets it and the child is fixed at 1.
        if ((newKey == TvoBndRa || newKey == TvoBndFx) && std::fabs(up - newLo) < tolFeas) {
            newKey = TvoBndFx;
            newUp = newLo;
        }
        AddBranchVar(c, k, newKey, false, x, lo, up, newLo, newUp, childBound);
    }
}

// Replaces the branch list with two children of c that part its domain at a whole number, without
// an LP value. A split of 4 gives x = 4.5, so the down child ends at 4 and the up child starts at
// 5. Both children get the same bound.
void Branch::SplitDomain(int c, double split, double childBound) {
    TVO_TRY {
        const Param<double>& prm = worker_->GetDbParam();
        const double tolInt = prm.GetElem(TvoPrmDbMipTolInt).Get(ParamCur);
        const double tolFeas = prm.GetElem(TvoPrmDbSimTolPrim).Get(ParamCur);
        branchVars_.clear();
        // The value between the two whole numbers: its floor and ceiling are the children's new
        // bounds, and the distance to either side, which the pseudo-costs divide by, is not nothing.
        const double x = split + 0.5;
        AddPlainChild(c, x, true, tolInt, tolFeas, childBound);
        AddPlainChild(c, x, false, tolInt, tolFeas, childBound);
    }
    TVO_CATCH
}

// Runs one decision from probe to children. Children are made only while the result is still
// BranchRetBranched; each earlier step can replace it and so end the decision. widths and scores
// must hold at least one entry more than vars, fractions at least as many. noLookahead skips both
// the rounding probe and strong branching, leaving the choice to the ranking and the host.
BranchRet Branch::DoBranch(int rule, TvoVector<int>& vars, TvoVector<double>& fractions,
                           TvoVector<double>& widths, TvoVector<double>& scores, double&, int&,
                           int& numInfeasible, int& numCutOff, long long& sbIters, bool stopOnFixings,
                           bool noLookahead, int branchCall, int heurArg) {
    TVO_TRY {
        // Checked before the probe can change any bound.
        if (rule < 0 || rule > 5) TVO_THROW(TvoRetPosBug);
        // A choice left from an earlier decision must not steer this one.
        userBranchIdx_ = -1;
        BranchDecision d(*decisionStore_);
        d.rule = rule;
        d.vars = &vars;
        d.fractions = &fractions;
        d.widths = &widths;
        d.scores = &scores;
        d.numInfeasible = &numInfeasible;
        d.numCutOff = &numCutOff;
        d.sbIters = &sbIters;
        d.stopOnFixings = stopOnFixings;
        d.branchCall = branchCall;
        d.heurArg = heurArg;
        d.numCons = worker_->GetNumCons();
        d.numVars = worker_->GetNumVars();
        d.numFrac = SaturatingIntCast<int>(static_cast<double>(vars.size()));
        if (fractions.size() < vars.size() || widths.size() <= vars.size() || scores.size() <= vars.size())
            TVO_THROW(TvoRetPosBug);
        Param<double>& prmDb = worker_->GetDbParam();
        d.tolInt = prmDb.GetElem(TvoPrmDbMipTolInt).Get(ParamCur);
        d.tolFeas = prmDb.GetElem(TvoPrmDbSimTolPrim).Get(ParamCur);
        d.isRoot = worker_->IsRootNode();
        d.node = worker_->GetNodeRW();
        d.lpBound = d.node != nullptr ? d.node->GetLPBound() : -DBL_MAX;
        d.nodeBound = d.lpBound;

        // Step 1: the rounding probe.
        if (!noLookahead) {
            const BranchRet r = RoundingProbe(d);
            // Leaves before the weights are jittered, so there is nothing to restore, and the
            // statistics and the node's LP bound at the end are not written.
            if (r != BranchRetBranched) return r;
        }

        // Step 2: preparation. The weights come back on every way out.
        ResetStrongBranch();
        CalcImplicationScores(worker_->GetLogics(), d.implMeanA, d.implMeanB, d.implDownA, d.implDownB,
                              d.implUpA, d.implUpB, true);
        CalcImplicationScores(worker_->GetLocalLogics(), d.implMeanA, d.implMeanB, d.implDownA, d.implDownB,
                              d.implUpA, d.implUpB, false);
        WeightsRestorer restorer(weights_);
        JitterBranchWeights(weights_, kBranchJitterOrder, kBranchJitterCount, tools_->GetGenerator());
        rule_ = rule;
        branchVars_.clear();
        candScores_.clear();
        sbListNoData_.clear();
        sbListUnreliable_.clear();
        sbDoneVar_.clear();
        sbDoneX_.clear();
        sbDoneDownRet_.clear();
        sbDoneUpRet_.clear();
        sbDoneDownObj_.clear();
        sbDoneUpObj_.clear();
        ReadAverages(worker_->GetPseudoCost(), worker_->GetInference(), worker_->GetBranchLog(), d.full);
        ReadAverages(worker_->GetPseudoCostDiff(), worker_->GetInferenceDiff(), worker_->GetBranchLogDiff(),
                     d.diff);

        // Steps 3 to 6: limits and ranking; step 7: strong branching.
        ComputeLimits(d);
        RankCandidates(d);
        BranchRet result = BranchRetBranched;
        if (!noLookahead && d.limits.sbCands > 0) result = StrongBranchLoop(d);
        // Step 8.
        if (result == BranchRetBranched && d.fixCount != 0) result = BranchRetReduced;
        // Step 9: the host's callback.
        if (result == BranchRetBranched) result = CallDecisionCallback(d);
        // Steps 10 and 11: the choice and its children.
        if (result == BranchRetBranched) {
            // Without a ranked candidate no children are made, even if the host named a variable,
            // and the result stays BranchRetBranched. The history is still added, unless the flag
            // shows that this was already done.
            if (d.best.index < 0) {
                if (!d.historyAdded) AddHistory(d.itersThisCall);
            } else {
                MakeChildren(d);
            }
        }

        // Step 12.
        worker_->StatSetInt(
            static_cast<TreeWorkerStatItemInt>(kStatIntBoundChanges),
            worker_->StatGetInt(static_cast<TreeWorkerStatItemInt>(kStatIntBoundChanges), false) +
                Sum4(d.counts.total));
        worker_->StatSetInt(
            static_cast<TreeWorkerStatItemInt>(kStatIntBoundsTightened),
            worker_->StatGetInt(static_cast<TreeWorkerStatItemInt>(kStatIntBoundsTightened), false) +
                Sum4(d.counts.tightened));
        worker_->StatSetInt(
            static_cast<TreeWorkerStatItemInt>(kStatIntBoundsFixedOrNew),
            worker_->StatGetInt(static_cast<TreeWorkerStatItemInt>(kStatIntBoundsFixedOrNew), false) +
                Sum4(d.counts.fixedOrNew));
        if (d.node != nullptr) d.node->SetLPBound(d.nodeBound);
        return result;
    }
    TVO_CATCH
}

}  // namespace tvo
