// Strong branching in a branching decision: the records of the evaluated candidates, the loop
// that solves both child LPs of each unreliable candidate through the worker and turns the
// outcomes into fixings, node closures, a raised node bound and fresh scores, the re-check after
// a new incumbent and the feedback into the pseudo-costs and branching histories.
#include <algorithm>
#include <boost/thread/thread.hpp>
#include <cfloat>
#include <climits>
#include <cmath>

#include "branchselect/branchdecision.h"
#include "matrix/matrix.h"
#include "mip/domainpropagation.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/helpernum.h"
#include "tools/param.h"
#include "tools/stablesort.h"
#include "tree/node.h"
#include "tree/treeworker.h"

namespace tvo {

namespace {

// HeuristicRet values the decision acts upon, and where 2 of DoHeuristics.
constexpr int kHeuSolved = 1;
constexpr int kHeuCutOff = 6;
constexpr int kHeuInfeasible = 7;
constexpr int kHeuStopped = 9;
constexpr int kHeuWhereNewIncumbent = 2;
// Compared with the result of DoReduceCoststrengthening, unlike the kHeu values above; a match
// makes StrongBranchResult return BranchRetInfeasible.
constexpr int kRedCostInfeasible = 5;

// DBL_MAX and -DBL_MAX are markers for "no objective". A fresh record starts at -DBL_MAX on both
// sides, so UpdatePseudoCosts passes over a side that was never evaluated or whose objective is no
// valid bound.
bool IsFiniteObj(double v) {
    return v != DBL_MAX && v != -DBL_MAX;
}

double Incumbent(TreeWorker& w) {
    return w.StatGetDb(static_cast<TreeWorkerStatItemDb>(kStatDbIncumbent));
}

// The smaller of two statistics, so a cut-off slot tighter than the incumbent wins. It changes
// when a trial LP or a heuristic finds a solution, which is why the loop reads it again instead of
// keeping one value.
double CutOffOf(TreeWorker& w) {
    return std::min(Incumbent(w), w.StatGetDb(static_cast<TreeWorkerStatItemDb>(kStatDbCutOff)));
}

// Ranged and fixed keys pass both this test and the one for upper bounds.
bool KeyHasLowerBound(char key) {
    return key == TvoBndLo || key == TvoBndRa || key == TvoBndFx;
}

bool KeyHasUpperBound(char key) {
    return key == TvoBndUp || key == TvoBndRa || key == TvoBndFx;
}

}  // namespace

// A candidate without a record is ignored, while an index out of range or a record that belongs to
// another variable throws.
void Branch::AddSbImplication(int cand, OptimizeRet&, double&, bool, bool, int, double, double, double,
                              bool) {
    TVO_TRY {
        if (cand < 0 || cand >= sbPos_.dim_) TVO_THROW(TvoRetPosBug);
        if (!sbPos_.IsInVec(cand)) return;
        const int p = sbPos_.Get(cand);
        if (p < 0 || static_cast<std::size_t>(p) >= sbElems_.size() ||
            sbElems_[static_cast<std::size_t>(p)].var != cand)
            TVO_THROW(TvoRetPosBug);
        // Nothing reads the implications of strong branching: checked, then dropped.
    }
    TVO_CATCH
}

// Appends the record the SetStrongBranch methods fill, as they write to the last element. The
// position is stored before push_back because the old size is the index of the new element.
void Branch::AddStrongBranchElem(int var) {
    TVO_TRY {
        sbPos_.ChangeIdx(var, static_cast<int>(sbElems_.size()));
        sbElems_.push_back(StrongBranchElem{var, 0.0, 0, 0, -DBL_MAX, -DBL_MAX, 0.0, 0.0, 0.0, 0.0});
    }
    TVO_CATCH
}

// Writes to the newest record, so AddStrongBranchElem must have run for this candidate first;
// without any record it throws. frac is shared by both sides and must be the same in the down and
// the up call.
void Branch::SetStrongBranchDown(int ret, double frac, double obj, double gain, double fracChange) {
    if (sbElems_.empty()) TVO_THROW(TvoRetPosBug);
    StrongBranchElem& e = sbElems_.back();
    e.frac = frac;
    e.downRet = ret;
    e.downObj = obj;
    e.downGain = gain;
    e.downFracChange = fracChange;
}

void Branch::SetStrongBranchUp(int ret, double frac, double obj, double gain, double fracChange) {
    if (sbElems_.empty()) TVO_THROW(TvoRetPosBug);
    StrongBranchElem& e = sbElems_.back();
    e.frac = frac;
    e.upRet = ret;
    e.upObj = obj;
    e.upGain = gain;
    e.upFracChange = fracChange;
}

void Branch::SetStrongBranch(int downRet, int upRet, double frac, double downObj, double downGain,
                             double downFracChange, double upObj, double upGain, double upFracChange) {
    SetStrongBranchDown(downRet, frac, downObj, downGain, downFracChange);
    SetStrongBranchUp(upRet, frac, upObj, upGain, upFracChange);
}

// var is a combined index: rows take 0 to numCons - 1 and columns follow. With 100 rows, 99 is
// logged as row 99 and 103 as column 3.
void Branch::LogBranchDown(int var, int limit, int infeasible, int cutOff, int iterations) {
    const int numCons = worker_->GetNumCons();
    if (var < numCons)
        worker_->UpdateBranchLogSlackDown(var, 1, limit, infeasible, cutOff, iterations, true, true);
    else
        worker_->UpdateBranchLogVarDown(var - numCons, 1, limit, infeasible, cutOff, iterations, true, true);
}

void Branch::LogBranchUp(int var, int limit, int infeasible, int cutOff, int iterations) {
    const int numCons = worker_->GetNumCons();
    if (var < numCons)
        worker_->UpdateBranchLogSlackUp(var, 1, limit, infeasible, cutOff, iterations, true, true);
    else
        worker_->UpdateBranchLogVarUp(var - numCons, 1, limit, infeasible, cutOff, iterations, true, true);
}

// Feeds the records of the whole call into the pseudo-costs in one go, after the loop has ended,
// so the scores computed during the loop don't see the gains through the pseudo-costs. Each side
// is judged by itself: one usable objective is enough for that side.
void Branch::UpdatePseudoCosts() {
    const int numCons = worker_->GetNumCons();
    for (const StrongBranchElem& e : sbElems_) {
        if (e.var < 0) continue;
        if (IsFiniteObj(e.downObj)) {
            if (e.var < numCons)
                worker_->UpdatePseudoCostSlackDown(e.var, true, true, e.downGain, e.downFracChange, e.frac);
            else
                worker_->UpdatePseudoCostVarDown(e.var - numCons, true, true, e.downGain, e.downFracChange,
                                                 e.frac);
        }
        // frac is the distance to the lower integer, so the up side uses the rest: a fraction of
        // 0.3 gives 0.3 for down and 0.7 for up.
        if (IsFiniteObj(e.upObj)) {
            if (e.var < numCons)
                worker_->UpdatePseudoCostSlackUp(e.var, true, true, e.upGain, e.upFracChange, 1.0 - e.frac);
            else
                worker_->UpdatePseudoCostVarUp(e.var - numCons, true, true, e.upGain, e.upFracChange,
                                               1.0 - e.frac);
        }
    }
}

// Moves one local bound and books the change by kind. Returns false, with fixCount and counts
// untouched, when the worker reports that the bound didn't change.
bool Branch::TightenBound(int c, double value, bool lower, long long& fixCount, BoundChangeCounts& counts) {
    const int numCons = worker_->GetNumCons();
    RowColData& local = c < numCons ? worker_->GetLocalCons() : worker_->GetLocalVars();
    const int li = c < numCons ? c : c - numCons;
    // Read before the update, since the update may change the key in place and the classification
    // below needs both states.
    const char oldKey = local.GetKeys()[li];
    const bool isRoot = worker_->IsRootNode();
    const bool changed = lower ? worker_->UpdateLocalLoBnd(c, value, isRoot, true, true, true)
                               : worker_->UpdateLocalUpBnd(c, value, isRoot, true, true, true);
    if (!changed) return false;
    ++fixCount;
    // Slot 0 is a row's lower bound, 1 a row's upper, 2 a column's lower and 3 a column's upper.
    const int side = (c < numCons ? 0 : 2) + (lower ? 0 : 1);
    const char newKey = local.GetKeys()[li];
    const bool hadBound = lower ? KeyHasLowerBound(oldKey) : KeyHasUpperBound(oldKey);
    ++counts.total[side];
    // A bound that fixes the item or is the first on its side counts as fixedOrNew, any other as
    // tightened, so the two always add up to total for that side.
    if (newKey == TvoBndFx || !hadBound)
        ++counts.fixedOrNew[side];
    else
        ++counts.tightened[side];
    return true;
}

// The node bound when one side is integral and the other closed: the smaller objective when both
// are integral, else the larger of the node's bound and the integral side's objective; never
// below the incumbent.
static double SolvedNodeBound(Node* node, int downRet, int upRet, double downObj, double upObj,
                              double incumbent) {
    // With down integral at 12, up infeasible and a node bound of 10 the result is 12; with both
    // integral at 12 and 15 it is 12 as well. A null node counts as -DBL_MAX, so it can't win the
    // maximum.
    double bound;
    if (downRet == kOptIntegral && upRet == kOptIntegral) {
        bound = std::min(downObj, upObj);
    } else {
        const double integral = downRet == kOptIntegral ? downObj : upObj;
        bound = std::max(node != nullptr ? node->GetLPBound() : -DBL_MAX, integral);
    }
    return std::max(bound, incumbent);
}

// Goes through the candidates evaluated earlier in this call again, because an improved incumbent
// can cut off a child that was open when it was solved. Returns BranchRetSolved when that settles
// the node, else 0. best is set to -1 if the current choice got a closed side, and the caller must
// then reset its own candidate.
int Branch::RecheckStrongBranch(int& best, double& nodeBound, long long& fixCount,
                                BoundChangeCounts& counts) {
    const double incumbent = Incumbent(*worker_);
    const double tolInt = worker_->GetDbParam().GetElem(TvoPrmDbMipTolInt).Get(ParamCur);
    for (std::size_t j = 0; j < sbDoneVar_.size(); ++j) {
        int downRet = sbDoneDownRet_[j];
        int upRet = sbDoneUpRet_[j];
        const double downObj = sbDoneDownObj_[j];
        const double upObj = sbDoneUpObj_[j];
        bool changed = false;
        // Only sides that ended optimal or at the iteration limit can turn into cut-offs. An
        // objective that was no valid bound was stored as -DBL_MAX and so never reaches the
        // incumbent. With an incumbent of 100, a side at 100 or 104 closes and one at 99.9 stays
        // open.
        if ((downRet == kOptOptimal || downRet == kOptIterLimit) && downObj >= incumbent) {
            downRet = kOptCutOff;
            changed = true;
        }
        if ((upRet == kOptOptimal || upRet == kOptIterLimit) && upObj >= incumbent) {
            upRet = kOptCutOff;
            changed = true;
        }
        // Without a newly closed side there is nothing to gain: what followed from the old outcome
        // was done when the candidate was evaluated.
        if (!changed) continue;
        const int var = sbDoneVar_[j];
        if (var == best) best = -1;
        if ((downRet == kOptIntegral && SideClosed(upRet)) ||
            (upRet == kOptIntegral && SideClosed(downRet))) {
            Node* node = worker_->GetNodeRW();
            nodeBound = SolvedNodeBound(node, downRet, upRet, downObj, upObj, incumbent);
            if (node != nullptr) node->SetLPBound(nodeBound);
            return BranchRetSolved;
        }
        const double x = sbDoneX_[j];
        // A closed down side leaves only values from the next integer up: x = 3.4 gives a lower
        // bound of 4, and a closed up side an upper bound of 3. tolInt keeps x = 4.0000001 at 4
        // instead of rounding it up to 5.
        if (SideClosed(downRet)) TightenBound(var, std::ceil(x - tolInt), true, fixCount, counts);
        if (SideClosed(upRet)) TightenBound(var, std::floor(x + tolInt), false, fixCount, counts);
    }
    return 0;
}

// Turns one candidate's two outcomes into actions, in a fixed order: record, early stops, solved
// node, counters, closed node, raised bound, fixings, new score. BranchRetBranched means that the
// loop may go on; any other value ends it. i is the place in the evaluation order, p the position
// in the candidate list and c the combined index.
BranchRet Branch::StrongBranchResult(BranchDecision& d, int i, int p, int c, double x, int downRet, int upRet,
                                     double downObj, bool downValid, double upObj, bool upValid, int downFrac,
                                     int upFrac, long long downIters, long long upIters, double incBefore,
                                     double incAfter) {
    const double f = (*d.fractions)[static_cast<std::size_t>(p)];
    const double numFrac = d.numFrac;
    // Kept at 1 or more to avoid dividing by zero. With 20 fractionals in the node and 15 in the
    // child the change is (15 - 20) / 20 = -0.25.
    const double fracBase = std::max(1, d.numFrac);
    const int downItersInt = SaturatingIntCast<int>(static_cast<double>(downIters));
    const int upItersInt = SaturatingIntCast<int>(static_cast<double>(upIters));
    // An objective that doesn't bound its child is replaced by the marker, so that neither
    // RecheckStrongBranch nor UpdatePseudoCosts uses it.
    const double downObjRec = downValid ? downObj : -DBL_MAX;
    const double upObjRec = upValid ? upObj : -DBL_MAX;

    // These six lists are parallel and must grow together, since RecheckStrongBranch reads them
    // with one index.
    sbDoneVar_.push_back(c);
    sbDoneX_.push_back(x);
    sbDoneDownRet_.push_back(downRet);
    sbDoneUpRet_.push_back(upRet);
    sbDoneDownObj_.push_back(downObjRec);
    sbDoneUpObj_.push_back(upObjRec);

    // Stops come before the counters and logs below, so an aborted evaluation adds nothing to
    // them.
    if (downRet == kOptTimeLimit || upRet == kOptTimeLimit) return BranchRetTimeLimit;
    if (downRet == kOptStopped || upRet == kOptStopped) return BranchRetStopped;

    // One side has an integral solution and the other needs no more search, so the node is
    // finished. Only an integral side is written to the record; the other keeps -DBL_MAX and gives
    // no pseudo-cost.
    if ((downRet == kOptIntegral && SideClosed(upRet)) || (upRet == kOptIntegral && SideClosed(downRet))) {
        d.nodeBound = SolvedNodeBound(d.node, downRet, upRet, downObj, upObj, Incumbent(*worker_));
        if (d.node != nullptr) d.node->SetLPBound(d.nodeBound);
        if (downRet == kOptIntegral)
            SetStrongBranchDown(kOptIntegral, f, downObj, std::max(0.0, downObj - d.lpBound), numFrac);
        if (upRet == kOptIntegral)
            SetStrongBranchUp(kOptIntegral, f, upObj, std::max(0.0, upObj - d.lpBound), numFrac);
        LogBranchDown(c, 0, downRet == kOptInfeasible, downRet == kOptCutOff, downItersInt);
        LogBranchUp(c, 0, upRet == kOptInfeasible, upRet == kOptCutOff, upItersInt);
        return BranchRetSolved;
    }

    if (incAfter > incBefore + d.tolFeas) {
        int fixed = 0, a = 0, newKey = 0, b = 0, sameKey = 0, e = 0;
        const int r = worker_->DoReduceCoststrengthening(fixed, a, newKey, b, sameKey, e, true, true, true,
                                                         true, DBL_MAX, -DBL_MAX, 0.2, true);
        if (r == kRedCostInfeasible) return BranchRetInfeasible;
        if (d.node != nullptr) d.node->SetUpperBound(Incumbent(*worker_));
    }
    const double downFracChange = downValid ? (downFrac - numFrac) / fracBase : 0.0;
    const double upFracChange = upValid ? (upFrac - numFrac) / fracBase : 0.0;
    ++d.numSB;
    // Counted per side: two infeasible children add 2 to the counter.
    for (int ret : {downRet, upRet}) {
        if (ret == kOptInfeasible) ++*d.numInfeasible;
        if (ret == kOptCutOff) ++*d.numCutOff;
    }
    // The loop compares this sum with the node budget before it takes the next candidate.
    d.itersThisCall += downIters + upIters;
    *d.sbIters += downIters + upIters;

    if (downRet == kOptUnbounded || upRet == kOptUnbounded) return BranchRetUnbounded;
    // With both children cut off nothing below the node can beat the cut-off. The gains are
    // recorded as 0.
    if (downRet == kOptCutOff && upRet == kOptCutOff) {
        SetStrongBranch(kOptCutOff, kOptCutOff, f, downObj, 0, 0, upObj, 0, 0);
        LogBranchDown(c, 0, 0, 1, downItersInt);
        LogBranchUp(c, 0, 0, 1, upItersInt);
        return BranchRetCutOff;
    }
    // At least one side is infeasible and the other infeasible or cut off. Both sides are then
    // recorded and logged as infeasible, and the -DBL_MAX objectives keep them out of the
    // pseudo-costs.
    if ((downRet == kOptCutOff && upRet == kOptInfeasible) ||
        (downRet == kOptInfeasible && (upRet == kOptInfeasible || upRet == kOptCutOff))) {
        SetStrongBranch(kOptInfeasible, kOptInfeasible, f, -DBL_MAX, 0, 0, -DBL_MAX, 0, 0);
        LogBranchDown(c, 0, 1, 0, downItersInt);
        LogBranchUp(c, 0, 1, 0, upItersInt);
        return BranchRetInfeasible;
    }
    const double downGain = downValid ? std::max(0.0, downObj - d.lpBound) : 0.0;
    const double upGain = upValid ? std::max(0.0, upObj - d.lpBound) : 0.0;
    const int downLimit = downRet == kOptIterLimit;
    const int upLimit = upRet == kOptIterLimit;
    // Every closed side that isn't a cut-off sets this flag, so an integral side beside an open
    // one is logged here too.
    const int downInf = SideClosed(downRet) && downRet != kOptCutOff;
    const int upInf = SideClosed(upRet) && upRet != kOptCutOff;
    // Every solution of the node lies in one of the two children, so the weaker child objective
    // bounds the node. With a node bound of 10 and children at 12 and 15 it rises to 12. Both
    // objectives must be valid, or the minimum proves nothing.
    if (SideBounding(downRet) && SideBounding(upRet) && downValid && upValid) {
        d.nodeBound = std::max(d.nodeBound, std::min(downObj, upObj));
        // The raised bound has reached the cut-off, so the node can be dropped although neither
        // child was closed by itself.
        if (d.nodeBound >= d.cutoff - 1e-10) {
            SetStrongBranch(downRet, upRet, f, downObj, downGain, downFracChange, upObj, upGain,
                            upFracChange);
            LogBranchDown(c, downLimit, downInf, downRet == kOptCutOff, downItersInt);
            LogBranchUp(c, upLimit, upInf, upRet == kOptCutOff, upItersInt);
            return BranchRetCutOff;
        }
    }

    // At most one side can be closed from here on, as each pair of closed sides has returned
    // above. So only one of the two TightenBound calls below runs for a candidate.
    bool fixed = false;
    if (SideClosed(downRet)) {
        TightenBound(c, std::ceil(x - d.tolInt), true, d.fixCount, d.counts);
        fixed = true;
    }
    SetStrongBranchDown(downRet, f, downObjRec, downGain, downFracChange);
    LogBranchDown(c, downLimit, downInf, downRet == kOptCutOff, downItersInt);
    if (SideClosed(upRet)) {
        TightenBound(c, std::floor(x + d.tolInt), false, d.fixCount, d.counts);
        fixed = true;
    }
    SetStrongBranchUp(upRet, f, upObjRec, upGain, upFracChange);
    LogBranchUp(c, upLimit, upInf, upRet == kOptCutOff, upItersInt);

    // Rescoring from this evaluation, the full statistics read again and the full averages.
    CandidateScoreInput in;
    FillScoreInput(d, p, false, in);
    // The record just written replaces the averages from the statistics: the measured gains of
    // this candidate say more than its history.
    const StrongBranchElem& rec = sbElems_.back();
    in.down.meanGain = rec.downGain;
    in.down.meanChange = rec.downFracChange;
    in.up.meanGain = rec.upGain;
    in.up.meanChange = rec.upFracChange;
    double score = GetBranchScoreStrong(in);
    const char type = c < d.numCons ? worker_->GetLocalCons().GetTypes()[c]
                                    : worker_->GetLocalVars().GetTypes()[c - d.numCons];
    // Binaries get a 20 percent bonus, so a score of 10 competes as 12.
    if (type == TvoVarTypeBin) score *= 1.2;
    // Comparisons with NaN are false, so it would silently spoil the choice of the best candidate.
    if (std::isnan(score)) TVO_THROW(TvoRetPosBug);
    const int pos = d.candPos[static_cast<std::size_t>(c)];
    if (pos >= 0) candScores_[static_cast<std::size_t>(pos)].val = score;

    // Smaller is better when scores tie: x = 3.4 gives 4 and x = -0.5 gives 0.
    const double tie = std::fabs(std::ceil(x));
    if (!fixed) {
        // A candidate that is already the best is replaced by its fresh score even when that is
        // lower, since the old one is outdated. On nearly equal scores the smaller tie value
        // decides: 9.99995 can still displace 10.
        if (score >= d.best.score || d.best.index == c ||
            (BranchScoresTie(score, d.best.score) && tie < d.best.tie)) {
            d.best = BranchCandidate();
            d.best.score = score;
            d.best.index = c;
            d.best.pos = p;
            d.best.tie = tie;
            d.best.strongBranched = true;
            d.best.downObj = downObj;
            d.best.upObj = upObj;
            d.best.downValid = downValid;
            d.best.upValid = upValid;
            // Restarts the patience count of the loop.
            d.lastImprove = i;
        }
    } else if (d.best.index == c) {
        // A candidate with a closed side is never branched on.
        d.best = BranchCandidate();
    }
    return BranchRetBranched;
}

// Evaluates candidates in order of promise until a result settles the node, a budget runs out or
// no better one turns up for a while. BranchRetBranched means that the node is still open and
// d.best holds the choice, if there is one.
BranchRet Branch::StrongBranchLoop(BranchDecision& d) {
    if ((sbListNoData_.empty() && sbListUnreliable_.empty()) || d.numFrac < 2) return BranchRetBranched;
    const auto byScore = [](const IdxPair<double>& a, const IdxPair<double>& b) { return a.val > b.val; };
    StableSortKept(sbListNoData_, sbSortBuffer_, byScore);
    StableSortKept(sbListUnreliable_, sbSortBuffer_, byScore);
    // Takes from both sorted lists in turn, starting with the candidates that have no data. Lists
    // 7, 2, 9 and 4 with room for three give 7, 4, 2. The entries are positions in the candidate
    // list, not combined indices.
    sbOrder_.clear();
    const std::size_t want = static_cast<std::size_t>(std::max(0, d.limits.sbCands));
    for (std::size_t k = 0; sbOrder_.size() < want; ++k) {
        // The only exit when both lists together are shorter than the wanted number.
        if (k >= sbListNoData_.size() && k >= sbListUnreliable_.size()) break;
        if (k < sbListNoData_.size()) sbOrder_.push_back(sbListNoData_[k].idx);
        if (sbOrder_.size() < want && k < sbListUnreliable_.size())
            sbOrder_.push_back(sbListUnreliable_[k].idx);
    }

    Param<int>& prmInt = worker_->GetIntParam();
    const bool deterministic = prmInt.GetElem(TvoPrmIntMipDeterministic).Get(ParamCur) != 0;
    const bool propagate = prmInt.GetElem(TvoPrmIntMipLocalNodePresolve).Get(ParamCur) > 2;
    const long long workLimit = 3 * worker_->GetLpMatrixByCol().GetStoredNz() + d.numVars;

    BranchRet result = BranchRetBranched;
    // Paired with EndStrongBranch after the loop. The exits inside are breaks, not returns, so
    // that the pair stays closed; a new exit must do the same.
    worker_->BeginStrongBranch();
    for (std::size_t i = 0; i < sbOrder_.size() && result == BranchRetBranched; ++i) {
        // Not asked in deterministic mode, where the course of the search must not depend on when
        // another thread prunes the node.
        if (!deterministic && d.node != nullptr && d.node->IsPruned()) {
            result = BranchRetPruned;
            break;
        }
        // An interruption request arrives as an exception and is turned into a result, so the loop
        // ends through the common path below.
        try {
            boost::this_thread::interruption_point();
        } catch (const boost::thread_interrupted&) {
            result = BranchRetInterrupted;
            break;
        }
        // Compared after the evaluation to see whether cover propagation has new fixings to work
        // on.
        const long long fixBefore = d.fixCount;
        // The fourth fixing is enough to return, so that the caller can go on with the reduced
        // node.
        if (d.stopOnFixings && d.fixCount > 3) {
            result = BranchRetReduced;
            break;
        }
        // Running out of budget or patience is no failure: result stays BranchRetBranched and the
        // findings are kept. Rule 3 ignores the total budget but not the one of this node. With a
        // patience of 6 and the last improvement at i = 2, the loop still evaluates i = 8 and
        // stops at 9.
        if (d.itersThisCall > d.sbNodeBudget ||
            (d.rule != 3 && d.itersThisCall + d.stats.sbItersTotal > d.limits.sbBudget) ||
            static_cast<long long>(i) - d.lastImprove > d.limits.patience)
            break;
        const int p = sbOrder_[i];
        const int c = (*d.vars)[static_cast<std::size_t>(p)];
        // Added before the skip below, so a skipped candidate leaves a record too; its -DBL_MAX
        // objectives keep it out of the pseudo-costs.
        AddStrongBranchElem(c);
        ++sbCount_[static_cast<std::size_t>(c)];

        // Earlier fixings of this call may have moved the candidate: nothing to learn then.
        const bool isCons = c < d.numCons;
        const RowColData& local = isCons ? worker_->GetLocalCons() : worker_->GetLocalVars();
        const int li = isCons ? c : c - d.numCons;
        const char key = local.GetKeys()[li];
        const double x = isCons ? worker_->GetSolNodeLp().GetXs()[li] : worker_->GetSolNodeLp().GetXx()[li];
        if (key == TvoBndFx || (KeyHasLowerBound(key) && x < local.GetLos()[li] - 1e-6) ||
            (KeyHasUpperBound(key) && x > local.GetUps()[li] + 1e-6))
            continue;

        // Compared with the value after the trials, because solving a child can itself find a new
        // incumbent.
        const double incBefore = Incumbent(*worker_);
        d.cutoff = CutOffOf(*worker_);
        OptimizeRet downRetE = static_cast<OptimizeRet>(0);
        OptimizeRet upRetE = static_cast<OptimizeRet>(0);
        bool downPrim = false, downDual = false, upPrim = false, upDual = false;
        double downObj = d.lpBound;
        double upObj = d.lpBound;
        int downFrac = 0;
        int upFrac = 0;
        long long downIters = 0;
        long long upIters = 0;
        long long numViolated = 0;
        long long learnt[16] = {};
        worker_->OptimizeStrong(c, x, downRetE, upRetE, downPrim, downDual, upPrim, upDual, downObj, upObj,
                                downFrac, upFrac, downIters, upIters, d.limits.lpIterLimit, d.lpBound,
                                d.cutoff, worker_->GetPrimValid(), worker_->GetDualValid(),
                                worker_->GetLuValid(), propagate, workLimit, true, numViolated, d.fixCount,
                                learnt[0], learnt[1], learnt[2], learnt[3], learnt[4], learnt[5], learnt[6],
                                learnt[7], learnt[8], learnt[9], learnt[10], learnt[11], learnt[12],
                                learnt[13], learnt[14], learnt[15]);
        int downRet = downRetE;
        int upRet = upRetE;
        // A trial's objective bounds its child when the trial's LP solution is dual feasible.
        const bool downValid = downDual;
        const bool upValid = upDual;
        const double incAfter = Incumbent(*worker_);
        const int ii = static_cast<int>(i);

        if (incAfter < incBefore - 1e-10) {
            const double f = (*d.fractions)[static_cast<std::size_t>(p)];
            // The heuristics are left out only at the root, and there only when the node bound has
            // already reached the cut-off.
            if (d.nodeBound < CutOffOf(*worker_) - 1e-10 || !d.isRoot) {
                const int h = worker_->DoHeuristics(static_cast<HeuristicWhere>(kHeuWhereNewIncumbent),
                                                    d.branchCall, d.heurArg);
                if (h == kHeuSolved) result = BranchRetSolved;
                if (h == kHeuCutOff) result = BranchRetCutOff;
                if (h == kHeuInfeasible) result = BranchRetInfeasible;
                if (h == kHeuStopped) result = BranchRetStopped;
                if (result != BranchRetBranched) break;
            }
            // Read again because both the trial and the heuristics may have lowered it.
            d.cutoff = CutOffOf(*worker_);
            if (d.nodeBound < d.cutoff - 1e-10) {
                int bestIdx = d.best.index;
                // Covers the earlier candidates only: the current one isn't in the lists yet, so
                // its two sides are tested against the new cut-off right below.
                const int r = RecheckStrongBranch(bestIdx, d.nodeBound, d.fixCount, d.counts);
                if (bestIdx < 0) d.best = BranchCandidate();
                // An infeasible side keeps its status, as that is the stronger statement; an
                // integral one can become a cut-off.
                if (downValid && downObj >= d.cutoff + 1e-10 && downRet != kOptInfeasible)
                    downRet = kOptCutOff;
                if (upValid && upObj >= d.cutoff + 1e-10 && upRet != kOptInfeasible) upRet = kOptCutOff;
                if (r != 0) {
                    result = BranchRetSolved;
                    break;
                }
            } else {
                // The new incumbent has closed the whole node. Both sides are booked as cut off,
                // with the rise of the node bound over the LP bound as their gain.
                const double gain = d.nodeBound - d.lpBound;
                SetStrongBranch(kOptCutOff, kOptCutOff, f, downValid ? downObj : -DBL_MAX, gain, 0,
                                upValid ? upObj : -DBL_MAX, gain, 0);
                LogBranchDown(c, 0, 0, 1, SaturatingIntCast<int>(static_cast<double>(downIters)));
                LogBranchUp(c, 0, 0, 1, SaturatingIntCast<int>(static_cast<double>(upIters)));
                result = BranchRetCutOff;
                break;
            }
        }
        result = StrongBranchResult(d, ii, p, c, x, downRet, upRet, downObj, downValid, upObj, upValid,
                                    downFrac, upFrac, downIters, upIters, incBefore, incAfter);
        if (result != BranchRetBranched) break;

        // New bounds can imply more through the covers. What propagation fixes is added to
        // fixCount, so it counts for the limit tested at the top of the next round.
        if (d.fixCount != fixBefore) {
            int n = 0;
            const int r = worker_->DoCoverPropagation(n, LLONG_MAX);
            if (r == 5) result = BranchRetReduced;
            if (r == 2) result = BranchRetInfeasible;
            if (r == 1) result = BranchRetCutOff;
            d.fixCount += n;
        }
    }
    worker_->EndStrongBranch();
    // After a stop or an unbounded child the records may be incomplete or useless, so the
    // pseudo-costs are left as they are. Running out of budget isn't in this list and does give
    // feedback.
    const bool noFeedback = result == BranchRetStopped || result == BranchRetTimeLimit ||
                            result == BranchRetInterrupted || result == BranchRetPruned ||
                            result == BranchRetUnbounded;
    if (!noFeedback) UpdatePseudoCosts();
    // Only a call that left the node open and got past at least one evaluation enters the history;
    // skipped candidates don't raise numSB.
    if (result == BranchRetBranched && d.numSB > 0) {
        AddHistory(d.itersThisCall);
        d.historyAdded = true;
    }
    return result;
}

}  // namespace tvo
