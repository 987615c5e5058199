// Domain propagation: the propagation loops (full, easy and LP view) with their shared opening
// and closing steps.
#include <cfloat>
#include <climits>

#include "matrix/matrix.h"
#include "mip/domainpropagation.h"
#include "tools/exc.h"

namespace tvo {

namespace {

// Runs propagation rounds in three variants within one frame: sizes are checked, OpenLoop resets
// work and status, old records are cleared, the rounds run, CloseLoop settles the dual data and
// empties the queues, and SetOutputs forms the counts. The full loop combines the objective test,
// implications, optional covers and the primal and dual steps. The easy loop has the objective
// test and an easy primal step, and the LP loop pairs that primal step with the dual one. status_
// stays none while rounds may continue, and work_ is held against workLimit_ between steps.
constexpr int kRowPool = 0;

bool Going(DomainPropRet s) {
    return s == DomainPropRetNone || s == DomainPropRetReduced;
}

// This is not the opposite of Going: a result in neither group ends the rounds, but CloseLoop then
// does not treat the call as stopped.
bool Stopped(DomainPropRet s) {
    return s == DomainPropRetCutOff || s == DomainPropRetPrimalInfeasible || s == DomainPropRetDualInfeasible;
}

// The statistics the outputs are formed from, remembered at the start of a call.
struct OutputBase {
    long long newBounds, tight, fix, fixInt, tightCons;
};

}  // namespace

// Each matrix is stored by its own vectors, so the row matrix has one vector per row and its
// GetCons must equal the number of variables. The loops repeat the check without the matrices
// after closing.
void DomainPropagation::CheckLoopSizes(bool withMatrices) const {
    if (numCons_ != cons_.GetSize() || numCons_ != consRef_->GetSize()) TVO_THROW(TvoRetPosBug);
    if (numVars_ != vars_.GetSize() || numVars_ != varsRef_->GetSize()) TVO_THROW(TvoRetPosBug);
    if (!withMatrices) return;
    if (!colMatrix_->IsColOrder() || !rowMatrix_->IsColOrder()) TVO_THROW(TvoRetPosBug);
    if (colMatrix_->GetVecNum() != numVars_ || colMatrix_->GetCons() != numCons_) TVO_THROW(TvoRetPosBug);
    if (rowMatrix_->GetVecNum() != numCons_ || rowMatrix_->GetCons() != numVars_) TVO_THROW(TvoRetPosBug);
}

bool DomainPropagation::ObjBoundTest() {
    // The minimum leaves fixed columns out: their share is in the offset with the fixed part.
    const double bound = objMinInf_ != 0 ? -DBL_MAX : objMinFin_ + objConstFixed_;
    // With a cutoff of 10, a bound of 10 ends the call and one of 9.9 does not. Written as a
    // negated comparison, the test also returns false for a bound that is not a number.
    if (!(bound > GetCutOff() - 1e-10)) return false;
    status_ = DomainPropRetCutOff;
    return true;
}

void DomainPropagation::OpenLoop() {
    BumpStat(DomainPropStatCalled);
    work_ = 0;
    status_ = DomainPropRetNone;
}

// Must run before the first step: CloseLoop writes the saved sums back, and leftovers of an
// earlier call would overwrite newer values.
void DomainPropagation::ClearLoopRecords() {
    chgCons_.Clear();
    chgVars_.Clear();
    savedDualActLoFin_.Clear();
    savedDualActUpFin_.Clear();
    savedDualActLoInf_.Clear();
    savedDualActUpInf_.Clear();
    savedVarsTypes_.Clear();
}

// Settles the dual data and the outcome after the last step. When stopped is true, the saved sums
// of all recorded columns return, fixed ones included, and every recorded row has its dual bounds
// recalculated. With countWork the restoring is charged to work_.
void DomainPropagation::CloseLoop(bool stopped, bool countWork) {
    // 1. The column dual sums as they were before the call (fixed columns keep theirs on success).
    const char* keys = vars_.GetKeys();
    for (int side = 0; side < 4; ++side) {
        const int count = side == 0   ? savedDualActLoFin_.size_
                          : side == 1 ? savedDualActUpFin_.size_
                          : side == 2 ? savedDualActLoInf_.size_
                                      : savedDualActUpInf_.size_;
        if (countWork) work_ += count;
        for (int t = 0; t < count; ++t) {
            const int j = side == 0   ? savedDualActLoFin_.items_[t].idx
                          : side == 1 ? savedDualActUpFin_.items_[t].idx
                          : side == 2 ? savedDualActLoInf_.items_[t].idx
                                      : savedDualActUpInf_.items_[t].idx;
            // FixVarsInMatrix sets the sums of a column to zero when fixing it, and its old sums
            // would no longer match a column without active entries. After a stop they are
            // restored all the same.
            if (keys[j] == TvoBndFx && !stopped) continue;
            if (side == 0) {
                dualActLoFin_[j] = savedDualActLoFin_.items_[t].val;
            } else if (side == 1) {
                dualActUpFin_[j] = savedDualActUpFin_.items_[t].val;
            } else {
                const bool minCount = side == 2;
                int& own = minCount ? dualActLoInf_[j] : dualActUpInf_[j];
                own = minCount ? savedDualActLoInf_.items_[t].val : savedDualActUpInf_.items_[t].val;
                const int other = minCount ? dualActUpInf_[j] : dualActLoInf_[j];
                // A column leaves dualChgCols_ only when both counts are nonzero: 1 and 2 remove
                // it, 0 and 2 do not. The upper counts come last, so that pass compares against
                // lower counts already restored and corrects what the pass before decided on an
                // old value.
                if (own == 0)
                    dualChgCols_.AddIfAbsent(j);
                else if (other != 0)
                    dualChgCols_.RemoveIdx(j);
            }
        }
    }
    // 2. The outcome.
    bool rowPass = true;
    if (status_ == DomainPropRetPrimalInfeasible || status_ == DomainPropRetDualInfeasible) {
        BumpStat(DomainPropStatInfeasible);
        RevertActivity(false);
    } else if (status_ == DomainPropRetCutOff) {
        BumpStat(DomainPropStatCutoffs);
        RevertActivity(false);
    } else if (status_ == DomainPropRetNone) {
        // Steps that reduced something leave status_ at none, so the change records decide here
        // whether the call reports reduced. With no records there are no rows to treat, and the
        // row pass is skipped.
        if (chgCons_.size_ != 0 || chgVars_.size_ != 0) {
            BumpStat(DomainPropStatReduced);
            status_ = DomainPropRetReduced;
        } else {
            rowPass = false;
        }
    }
    // 3. The recorded rows get the dual bounds of their keys; a row whose key the call changed
    // keeps its derived dual bounds, but the column sums follow the attached key.
    if (rowPass) {
        if (countWork) work_ += chgCons_.size_;
        const char* localKeys = cons_.GetKeys();
        const char* refKeys = consRef_->GetKeys();
        for (int t = 0; t < chgCons_.size_; ++t) {
            const int i = chgCons_.items_[t];
            if (localKeys[i] == refKeys[i] || stopped) {
                ReCalcDualConsI(i);
                continue;
            }
            // The derived bounds and their sources are set aside before the reset. The two updates
            // receive both the reset and the derived values, so the members may be written back
            // only after them; earlier, old and new would be the same.
            const double lo = dualLo_[i], up = dualUp_[i];
            const int loSrc = dualLoSrc_[i], upSrc = dualUpSrc_[i];
            ResetRowDualSource(i);
            UpdateDualBoundsLo(i, dualLo_[i], lo, dualLoSrc_[i], loSrc);
            UpdateDualBoundsUp(i, dualUp_[i], up, dualUpSrc_[i], upSrc);
            dualLo_[i] = lo;
            dualUp_[i] = up;
            dualLoSrc_[i] = loSrc;
            dualUpSrc_[i] = upSrc;
        }
    }
    // 4. The work queues are consumed by the call.
    chgRows_.Clear();
    chgCols_.Clear();
}

namespace {

// The statistics run on across calls, so the outputs are differences from the remembered values.
// Increases of 2 new bounds, 3 tightenings and 1 row tightening give numChanges 6; fixings are
// reported separately and not added to that sum.
void SetOutputs(const DomainPropagation& p, const OutputBase& b, int& numChanges, int& numNewBounds,
                int& numFixed, int& numFixedInteger) {
    const long long nb = p.StatGetInt(DomainPropStatNewBounds) - b.newBounds;
    numChanges = static_cast<int>(nb + p.StatGetInt(DomainPropStatTight) - b.tight +
                                  p.StatGetInt(DomainPropStatTightCons) - b.tightCons);
    numNewBounds = static_cast<int>(nb);
    numFixed = static_cast<int>(p.StatGetInt(DomainPropStatFix) - b.fix);
    numFixedInteger = static_cast<int>(p.StatGetInt(DomainPropStatFixInteger) - b.fixInt);
}

// Must be taken before the first step, or the changes made until then would be missing from the
// outputs.
OutputBase Remember(const DomainPropagation& p) {
    return OutputBase{p.StatGetInt(DomainPropStatNewBounds), p.StatGetInt(DomainPropStatTight),
                      p.StatGetInt(DomainPropStatFix), p.StatGetInt(DomainPropStatFixInteger),
                      p.StatGetInt(DomainPropStatTightCons)};
}

}  // namespace

// Repeats rounds as long as one reduces something, no step ends the call and work remains. The
// sums are rebuilt once in every 500 calls so that they do not depend on updates alone. Tightening
// by gcd is thinned out: with gcdPeriod_ 10 it stays on through call 100 and is then used in calls
// 109, 119 and so on.
DomainPropRet DomainPropagation::DoDomainPropagation(int& numChanges, int& numNewBounds, int& numFixed,
                                                     int& numFixedInteger) {
    TVO_TRY {
        CheckLoopSizes(true);
        OpenLoop();
        const long long calls = StatGetInt(DomainPropStatCalled);
        const OutputBase base = Remember(*this);
        numChanges = numNewBounds = numFixed = numFixedInteger = 0;
        SparseVector<int, false> keepSides(tools_, numCons_, kRowPool);
        if ((calls + 1) % 500 == 0) RecalcAllSums();
        ClearLoopRecords();
        const bool gcdBefore = gcdTighten_;
        if (gcdTighten_ && (gcdPeriod_ <= 0 || (calls > 100 && (calls + 1) % gcdPeriod_ != 0)))
            gcdTighten_ = false;
        // Runs one step: its failure becomes the status; true when the loop goes on.
        bool reducedInRound = false;
        auto step = [&](DomainPropRet r) {
            // A reduction is remembered for the round and kept out of status_, because any status
            // other than none would end the loop.
            if (r == DomainPropRetReduced) reducedInRound = true;
            if (!Going(r)) status_ = r;
            return work_ < workLimit_ && status_ == DomainPropRetNone;
        };
        int round = 0;
        while (status_ == DomainPropRetNone) {
            if (work_ >= workLimit_) break;
            ++round;
            DebugStep(L"objective bound test", -1);
            if (ObjBoundTest()) break;
            if (work_ >= workLimit_ || status_ != DomainPropRetNone) break;
            reducedInRound = false;
            // These counts are discarded: without a target, ApplyImpliedBound raises the
            // statistics from which the outputs are formed.
            int c1 = 0, c2 = 0, c3 = 0, c4 = 0;
            DebugStep(L"implication propagation", -1);
            if (!step(RunImplicationPropagation(c1, c2, c3, c4, nullptr, false))) break;
            if (doCoverProp_) {
                int fixed = 0;
                DebugStep(L"cover propagation", -1);
                if (!step(DoCoverPropagation(fixed, LLONG_MAX))) break;
            }
            if (!step(DoPrimalBoundReduction(keepSides))) break;
            // The dual step's result decides the round even at the work limit.
            DebugStep(L"dual bound reduction", -1);
            // The flag passed on is true in the first round only. A further round needs both a
            // loop that may go on and a reduction by at least one step of this round.
            const bool goOn = step(DoDualBoundReduction(keepSides, round == 1));
            if (!goOn || !reducedInRound) break;
        }
        bool stopped = Stopped(status_);
        if (!stopped) {
            // The last steps may have raised the minimum since the round's opening test. Testing
            // once more before CloseLoop lets a cutoff found now take the stopped path, with its
            // reverting.
            DebugStep(L"objective bound test", -1);
            stopped = ObjBoundTest();
        }
        if (stopped && debugCheck_ != nullptr) debugCheck_->Verdict(status_, debugStep_, debugRow_);
        CloseLoop(stopped, false);
        SetOutputs(*this, base, numChanges, numNewBounds, numFixed, numFixedInteger);
        gcdTighten_ = gcdBefore;
        CheckLoopSizes(false);
        return status_;
    }
    TVO_CATCH
    return DomainPropRetNone;
}

// maxRounds limits the rounds and is also passed to the primal step. With 0 no round runs, yet
// CloseLoop still empties the change queues.
DomainPropRet DomainPropagation::DoEasyDomainPropagation(int& numChanges, int& numNewBounds, int& numFixed,
                                                         int& numFixedInteger, int maxRounds) {
    TVO_TRY {
        CheckLoopSizes(true);
        OpenLoop();
        const OutputBase base = Remember(*this);
        numChanges = numNewBounds = numFixed = numFixedInteger = 0;
        SparseVector<int, false> keepSides(tools_, numCons_, kRowPool);
        ClearLoopRecords();
        for (int round = 0; status_ == DomainPropRetNone && work_ < workLimit_ && round < maxRounds;
             ++round) {
            if (ObjBoundTest()) break;
            if (work_ >= workLimit_) break;
            const DomainPropRet r = DoEasyPrimalBoundReduction(keepSides, maxRounds);
            if (r == DomainPropRetNone) break;
            // A reduction leaves status_ at none so that the next round can run; CloseLoop turns
            // it into reduced from the change records.
            if (r != DomainPropRetReduced) status_ = r;
        }
        CloseLoop(Stopped(status_), true);
        SetOutputs(*this, base, numChanges, numNewBounds, numFixed, numFixedInteger);
        CheckLoopSizes(false);
        return status_;
    }
    TVO_CATCH
    return DomainPropRetNone;
}

// Alternates the easy primal step with the dual step while lpMode_ is set, and has no objective
// bound test of its own. It ends when neither step reduces anything, a step gives a final result,
// or the work or round limit is reached.
DomainPropRet DomainPropagation::DoLpDomainPropagation(int& numChanges, int& numNewBounds, int& numFixed,
                                                       int& numFixedInteger, int maxRounds) {
    TVO_TRY {
        CheckLoopSizes(true);
        OpenLoop();
        const OutputBase base = Remember(*this);
        numChanges = numNewBounds = numFixed = numFixedInteger = 0;
        SparseVector<int, false> keepSides(tools_, numCons_, kRowPool);
        ClearLoopRecords();
        const bool lpBefore = lpMode_;
        lpMode_ = true;
        try {
            int round = 0;
            while (status_ == DomainPropRetNone) {
                if (work_ >= workLimit_ || round >= maxRounds) break;
                ++round;
                const DomainPropRet primal = DoEasyPrimalBoundReduction(keepSides, maxRounds);
                if (!Going(primal)) {
                    status_ = primal;
                    break;
                }
                DomainPropRet dual = DomainPropRetNone;
                // If the primal step used up the work, the dual step is skipped and counts as no
                // change. A primal reduction then still leads back to the loop head, where the
                // limit ends the rounds.
                if (work_ < workLimit_) {
                    if (status_ != DomainPropRetNone) break;
                    // The flag is true for the first two rounds here, not just the first as in the
                    // full loop.
                    dual = DoDualBoundReduction(keepSides, round <= 2);
                    if (!Going(dual)) {
                        status_ = dual;
                        break;
                    }
                }
                if (status_ != DomainPropRetNone) break;
                if (primal != DomainPropRetReduced && dual != DomainPropRetReduced) break;
            }
            CloseLoop(Stopped(status_), true);
        } catch (...) {
            // lpMode_ is a member, so without this an exception from a step would leave it set for
            // later calls. It is put back before the exception goes on to the outer handler.
            lpMode_ = lpBefore;
            throw;
        }
        SetOutputs(*this, base, numChanges, numNewBounds, numFixed, numFixedInteger);
        CheckLoopSizes(false);
        lpMode_ = lpBefore;
        return status_;
    }
    TVO_CATCH
    return DomainPropRetNone;
}

}  // namespace tvo
