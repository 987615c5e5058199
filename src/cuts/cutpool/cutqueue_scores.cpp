// Cut queue: the eight scores, the full rescoring, the incremental updates as the LP point moves,
// the filter, and the best cut of a score type.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "cuts/cutpool/cutpool.h"
#include "cuts/cutpool/cutqueue.h"
#include "memmanager/memman.h"
#include "mip/domainpropagation.h"
#include "rowcol/rowcoldata.h"
#include "smartptr/smartptr.h"
#include "tools/exc.h"
#include "tools/helpernum.h"
#include "tools/tools.h"
#include "tree/treeworker.h"

namespace tvo {

namespace {

// A candidate with a NaN activity or score cannot be ranked: the orderings need comparable keys.
bool HasNaN(const CutQueueElem& e, double activity) {
    // A NaN makes the filter's comparisons false, so it would pass them and needs this test of its
    // own.
    if (std::isnan(activity)) return true;
    for (double s : e.score)
        if (std::isnan(s)) return true;
    return false;
}

}  // namespace

// Works from the statistics of q that RecalcScores gathered and UpdateSol keeps current, so
// activity_, normSq_, objDot_ and the counts must be filled first. Only the bounds are fetched
// from the pool. Nothing is stored: the caller decides what to keep of out.
void CutQueue::CalcScore(int q, double* out) {
    TVO_TRY {
        CheckQueueIndex(q);
        if (status_[q] != CutQueueStatusQueued && status_[q] != CutQueueStatusTouched)
            TVO_THROW(TvoRetPosBug);
        int local = 0;
        CutPool& pool = PoolOf(q, local);
        char key = 0;
        double lo = 0;
        double up = 0;
        pool.GetCutBnd(local, key, lo, up);
        const double act = activity_[q];
        double v = 0;
        switch (key) {
            case TvoBndLo:
                // Violation is positive when the bound is broken: with lower bound 10 and activity
                // 7 it is 3.
                v = lo - act;
                break;
            case TvoBndUp:
                v = act - up;
                break;
            case TvoBndRa:
            case TvoBndFx:
                // At most one side can be broken when lo <= up, and the maximum picks it: for the
                // range 2 to 5 and activity 7, max(-5, 2) gives 2.
                v = std::max(lo - act, act - up);
                break;
            case TvoBndFr:
                v = 0;
                break;
            default:
                // An unknown key gives the lowest finite violation, so the filter drops the cut.
                v = -DBL_MAX;
        }
        // A hardly violated cut is damped in every score.
        const double f = v < 0.001 ? 0.2 : 1.0;
        const double norm = normSq_[q];
        out[0] = v;
        out[1] = std::fabs(norm) > 1e-8 ? (v / norm) * f : 0;
        out[2] = std::fabs(objDot_[q]) * f / std::max(objSum_ * norm, 1e-6);
        out[3] = elems_[q].score[CutQueueScoreTypeOrthogonality] * f;
        out[4] = elems_[q].score[CutQueueScoreTypeNumeric] / f;
        out[5] = intCount_[q] * f / std::max(1, nzCount_[q]);
        out[6] = (1 / f) * nzCount_[q] / refRowLen_;
        double w = 0;
        w += weights_[0] * out[0];
        w += weights_[1] * out[1];
        w += weights_[2] * out[2];
        w += weights_[3] * out[3];
        w -= weights_[4] * out[4];
        w += weights_[5] * out[5];
        w -= weights_[6] * out[6];
        out[7] = w;
    }
    TVO_CATCH
}

// Numbers the cuts of both pools afresh, so queue indices taken before this call lose their
// meaning. The order of the steps counts: matrix, statuses, statistics of the queued cuts,
// orthogonality against the active cuts, then filter and insertion. It clears needRebuild_ and
// matrixStale_ but leaves scoresValid_ to SetScoresValid.
void CutQueue::RecalcScores() {
    TVO_TRY {
        const double tol = PrimalTol();
        SmartPtrPool<int> idxPtr(&tools_, 1, __FILE__, __LINE__);
        SmartPtrPool<double> valPtr(&tools_, 1, __FILE__, __LINE__);
        int* idx = idxPtr.GetPtr();
        double* val = valPtr.GetPtr();
        const int capacity = static_cast<int>(tools_.GetMem()->GetSize(1));

        const int w = cutPool_.GetNumCuts();
        const int u = cutPoolUser_.GetNumCuts();
        numCuts_ = w + u;
        numPoolCuts_ = w;
        numQueued_ = 0;
        queue_.clear();
        changedList_.clear();
        touchedList_.clear();
        objSum_ = 0;
        const std::size_t n = static_cast<std::size_t>(numCuts_);
        objDot_.assign(n, 0.0);
        normSq_.assign(n, 0.0);
        intCount_.assign(n, 0);
        nzCount_.assign(n, 0);
        activity_.assign(n, 0.0);
        dotProd_.assign(n, 0.0);
        status_.assign(n, CutQueueStatusQueued);
        inChanged_.assign(n, 0);
        elems_.assign(n, CutQueueElem{0, {0, 0, 0, 0, 0, 0, 0, 0}});

        // The mean number of active entries per constraint of the worker's propagation.
        double rowSum = 0;
        const auto& rowLen = worker_.GetDomainPropagation().GetRowLengths();
        const int rows = std::min(numCons_, static_cast<int>(rowLen.size()));
        for (int i = 0; i < rows; ++i) rowSum += rowLen[i];
        refRowLen_ = rows > 0 ? std::max(1.0, rowSum / rows) : 1.0;

        sol_ = nodeLpSol_;
        if (sol_.GetNumVars() < numVars_ || globalVars_.GetSize() < numVars_) TVO_THROW(TvoRetPosBug);

        cutPool_.GetCopyColMatrix(cutMatrix_, false);
        cutPoolUser_.GetCopyColMatrix(cutMatrix_, true);
        matrixStale_ = false;

        for (int q = 0; q < numCuts_; ++q) {
            // User cuts follow the cut pool's, the same order in which the two matrices were
            // joined above, so row q of cutMatrix_ is cut q here.
            const unsigned long id = q < w ? cutPool_.GetCutId(q) : cutPoolUser_.GetCutId(q - w);
            // Invalid is tested before active, so a cut that is both takes no part in the
            // orthogonality passes either.
            if (worker_.IsCutInValid(id)) {
                status_[q] = CutQueueStatusInvalid;
            } else if (worker_.IsCutActive(id)) {
                status_[q] = CutQueueStatusActive;
            } else {
                ++numQueued_;
            }
        }

        const char* keys = globalVars_.GetKeys();
        const char* types = globalVars_.GetTypes();
        const double* obj = globalVars_.GetObj();
        for (int j = 0; j < numVars_; ++j)
            if (keys[j] != TvoBndFx && obj[j] != 0) objSum_ += obj[j];

        const double* x = sol_.GetXx();
        for (int q = 0; q < numCuts_; ++q) {
            // Active cuts are skipped because OrthogonalityPass sets their squared norm. Invalid
            // ones keep their zeros.
            if (status_[q] != CutQueueStatusQueued) continue;
            // The counts are read again because ReadCut splits the index by the pools' current
            // counts, not by those saved at the start.
            if (q >= cutPool_.GetNumCuts() + cutPoolUser_.GetNumCuts()) TVO_THROW(TvoRetPosBug);
            int nz = 0;
            ReadCut(q, nz, idx, val, capacity);
            double act = 0;
            double norm = 0;
            double dot = 0;
            int ints = 0;
            int count = 0;
            double minAbs = DBL_MAX;
            double maxAbs = -DBL_MAX;
            for (int k = 0; k < nz; ++k) {
                const int j = idx[k];
                if (j < 0 || j >= numVars_) TVO_THROW(TvoRetPosBug);
                const double a = val[k];
                // Fixed variables still add to the activity, which is compared with the cut's full
                // bounds, so this line has to stay ahead of the skip below. They are left out of
                // the norm, the products and the counts.
                act += x[j] * a;
                if (keys[j] == TvoBndFx) continue;
                norm += a * a;
                dot += obj[j] * a;
                if (IsIntegral(a, 1e-8)) ++ints;
                // The points add up: a whole-number coefficient gives 1, an integer or
                // semi-integer variable 1 more, a binary one 2 more. Coefficient 3 on a binary
                // variable thus counts 3, coefficient 0.5 on a continuous one 0.
                if (types[j] == TvoVarTypeInt || types[j] == TvoVarTypeSemiInt) ints += 1;
                if (types[j] == TvoVarTypeBin) ints += 2;
                ++count;
                minAbs = std::min(minAbs, std::fabs(a));
                maxAbs = std::max(maxAbs, std::fabs(a));
            }
            activity_[q] = act;
            normSq_[q] = norm;
            objDot_[q] = dot;
            intCount_[q] = ints;
            nzCount_[q] = count;
            double out[kCutQueueScores];
            CalcScore(q, out);
            // Orthogonality starts at 1.0, the best value, and the passes below can only lower it.
            // The numeric score is the spread of the coefficients: sizes 0.5 and 100 give 200, and
            // the floor 1e-10 prevents a division by zero.
            elems_[q] = CutQueueElem{
                q, {out[0], out[1], out[2], 1.0, maxAbs / std::max(minAbs, 1e-10), out[5], out[6], out[7]}};
        }

        for (int b = 0; b < numCuts_; ++b) {
            // This loop must follow the one above, because each pass divides by the squared norms
            // of the queued cuts and lowers the orthogonality set there.
            if (status_[b] != CutQueueStatusActive) continue;
            if (b >= cutPool_.GetNumCuts() + cutPoolUser_.GetNumCuts()) TVO_THROW(TvoRetPosBug);
            int nz = 0;
            ReadCut(b, nz, idx, val, capacity);
            // Nothing is noted as changed, since the loop below looks at every queued cut anyway.
            OrthogonalityPass(b, nz, idx, val, false);
        }

        for (int q = 0; q < numCuts_; ++q) {
            if (status_[q] != CutQueueStatusQueued) continue;
            const CutQueueElem& e = elems_[q];
            // A violation equal to the tolerance stays queued, although IsViolated, which is
            // strict, returns false for it.
            if (minOrthogonality_ > e.score[CutQueueScoreTypeOrthogonality] ||
                tol > e.score[CutQueueScoreTypeAbsViolate] || HasNaN(e, activity_[q])) {
                status_[q] = CutQueueStatusDiscarded;
                --numQueued_;
            } else {
                // The container holds its own copy of the element. Later changes to elems_ do not
                // reach the orderings until UpdateScores replaces that copy.
                queue_.insert(e);
            }
        }
        needRebuild_ = false;
    }
    TVO_CATCH
}

// Costs only the columns of variables that moved, instead of reading each cut again. It needs the
// matrix, statuses and activities of an earlier RecalcScores, and sol_ is the point those
// activities belong to.
void CutQueue::UpdateSol() {
    TVO_TRY {
        if (sol_.GetNumVars() < numVars_ || nodeLpSol_.GetNumVars() < numVars_ ||
            cutMatrix_.GetVars() < numVars_)
            TVO_THROW(TvoRetPosBug);
        const double* now = nodeLpSol_.GetXx();
        for (int j = 0; j < numVars_; ++j) {
            const double old = sol_.GetXx()[j];
            const double x = now[j];
            if (old == x) continue;
            const double delta = x - old;
            const int len = cutMatrix_.GetVecLen(j);
            const int* rows = cutMatrix_.GetVecIdx(j);
            const double* coef = cutMatrix_.GetVecVal(j);
            for (int e = 0; e < len; ++e) {
                const int r = rows[e];
                // Only candidates are kept current. Noting an active or discarded cut as changed
                // would make UpdateScores throw.
                if (status_[r] != CutQueueStatusQueued && status_[r] != CutQueueStatusTouched) continue;
                // A variable moving from 0.25 to 0.75 with coefficient 4 raises the activity by 2.
                activity_[r] += delta * coef[e];
                NoteChanged(r);
            }
            // Storing the new value at once keeps sol_ in step with activity_, so the same move is
            // not added again by the next call.
            sol_.ModifyXx()[j] = x;
        }
        UpdateScores();
    }
    TVO_CATCH
}

void CutQueue::UpdateScores() {
    TVO_TRY {
        const double tol = PrimalTol();
        auto& byCut = queue_.get<0>();
        const std::size_t count = changedList_.size();
        for (std::size_t k = 0; k < count; ++k) {
            const int r = changedList_[k];
            // DropFromChanged takes a cut off the list when it is activated or discarded, so
            // finding one here means that list and statuses disagree.
            if (status_[r] == CutQueueStatusDiscarded || status_[r] == CutQueueStatusActive)
                TVO_THROW(TvoRetPosBug);
            double out[kCutQueueScores];
            CalcScore(r, out);
            CutQueueElem& e = elems_[r];
            e.cut = r;
            std::copy(out, out + kCutQueueScores, e.score);
            if (minOrthogonality_ > e.score[CutQueueScoreTypeOrthogonality] ||
                tol > e.score[CutQueueScoreTypeAbsViolate] || HasNaN(e, activity_[r])) {
                // DropFromChanged would erase from the list being walked and shift the positions,
                // so only the flag is reset below and the list is cleared at the end.
                DiscardQueued(r);
            } else {
                const auto it = byCut.find(r);
                if (it == byCut.end()) TVO_THROW(TvoRetPosBug);
                // Elements of the container are constant in place. Replacing one moves it within
                // all nine orderings, and as its queue index stays the same, the unique ordering
                // has no reason to refuse it.
                byCut.replace(it, e);
            }
            inChanged_[r] = 0;
        }
        changedList_.clear();
    }
    TVO_CATCH
}

namespace {

// N is the number of the ordering, whose first element is the best. The pointer refers into the
// container and is valid only until that element is erased.
template <int N>
const CutQueueElem* FirstOf(const CutQueueSet& set) {
    const auto& index = set.get<N>();
    return index.empty() ? nullptr : &*index.begin();
}

}  // namespace

// Ranks by the copies in queue_, so changes noted since the last UpdateScores or RecalcScores do
// not show yet. The cut stays queued: asking twice gives the same one until it is activated or
// discarded.
void CutQueue::GetBestScore(CutQueueScoreType type, int& q, double* scores) {
    TVO_TRY {
        if (numQueued_ <= 0) {
            // An empty queue is a normal result and not an error, so callers must test q before
            // using it as an index.
            q = -1;
            std::fill(scores, scores + kCutQueueScores, 0.0);
            return;
        }
        const CutQueueElem* best = nullptr;
        switch (type) {
            case CutQueueScoreTypeAbsViolate:
                // Ordering 0 sorts by queue index, so each score type uses the ordering one above
                // its own number: type 0 takes ordering 1, type 7 ordering 8.
                best = FirstOf<1>(queue_);
                break;
            case CutQueueScoreTypeRelViolate:
                best = FirstOf<2>(queue_);
                break;
            case CutQueueScoreTypeObjParallel:
                best = FirstOf<3>(queue_);
                break;
            case CutQueueScoreTypeOrthogonality:
                best = FirstOf<4>(queue_);
                break;
            case CutQueueScoreTypeNumeric:
                best = FirstOf<5>(queue_);
                break;
            case CutQueueScoreTypeInteger:
                best = FirstOf<6>(queue_);
                break;
            case CutQueueScoreTypeSparsity:
                best = FirstOf<7>(queue_);
                break;
            case CutQueueScoreTypeWeighted:
                best = FirstOf<8>(queue_);
                break;
            default:
                TVO_THROW(TvoRetPosBug);
        }
        if (best == nullptr) TVO_THROW(TvoRetPosBug);
        q = best->cut;
        std::copy(best->score, best->score + kCutQueueScores, scores);
    }
    TVO_CATCH
}

}  // namespace tvo
