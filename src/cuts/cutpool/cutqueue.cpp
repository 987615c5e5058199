// Cut queue: construction, the notices of pool and LP changes, activating and discarding cuts, and
// the accessors.
#include "cuts/cutpool/cutqueue.h"

#include <algorithm>
#include <cmath>

#include "cuts/cutpool/cutpool.h"
#include "memmanager/memman.h"
#include "rowcol/rowcoldata.h"
#include "smartptr/smartptr.h"
#include "tools/exc.h"
#include "tools/param.h"
#include "tools/tools.h"
#include "tree/treeworker.h"

namespace tvo {

namespace {

// The queue's vectors and its multi-index set all allocate through this, so their memory is
// counted under MemStatMipTreeWorkers.
template <class T>
MemStl<T> CutQueueAlloc(Tools& tools) {
    return MemStl<T>(&tools.GetMem()->GetMemAlloc(), MemStatMipTreeWorkers);
}

}  // namespace

// Members are initialised in the order the class declares them, so tools_ must stay ahead of the
// vectors that allocate through it, and numCons_ ahead of refRowLen_. Until RecalcScores has
// numbered the cuts, numCuts_ is 0 and every checked index throws.
CutQueue::CutQueue(TreeWorker& worker)
    : worker_(worker),
      tools_(worker.GetTools()),
      numCuts_(0),
      numQueued_(0),
      numCons_(worker.GetNumCons()),
      numVars_(worker.GetNumVars()),
      globalVars_(worker.GetGlobalVars()),
      nodeLpSol_(worker.GetSolNodeLp()),
      cutPool_(worker.GetCutPool()),
      cutPoolUser_(worker.GetCutPoolUser()),
      objSum_(0),
      objDot_(CutQueueAlloc<double>(tools_)),
      normSq_(CutQueueAlloc<double>(tools_)),
      intCount_(CutQueueAlloc<int>(tools_)),
      nzCount_(CutQueueAlloc<int>(tools_)),
      activity_(CutQueueAlloc<double>(tools_)),
      elems_(CutQueueAlloc<CutQueueElem>(tools_)),
      changedList_(CutQueueAlloc<int>(tools_)),
      inChanged_(CutQueueAlloc<int>(tools_)),
      touchedList_(CutQueueAlloc<int>(tools_)),
      dotProd_(CutQueueAlloc<double>(tools_)),
      status_(CutQueueAlloc<CutQueueStatus>(tools_)),
      weights_{1e-4, 1.0, 0.1, 2.0, 1e-8, 0.01, 0.005},
      scoresValid_(false),
      sol_(&tools_),
      queue_(CutQueueSet::ctor_args_list(), CutQueueAlloc<CutQueueElem>(tools_)),
      needRebuild_(true),
      matrixStale_(true),
      cutMatrix_(tools_, MemStatMatrix),
      refRowLen_(static_cast<double>(numCons_)),
      minOrthogonality_(0.4),
      numPoolCuts_(0) {}

CutQueue::~CutQueue() = default;

// Clearing scoresValid_ matters as much as asking for the rebuild: ActivateCut then returns before
// its matrixStale_ test, which would throw.
void CutQueue::AppendCut() {
    needRebuild_ = true;
    matrixStale_ = true;
    scoresValid_ = false;
}

// The id is not needed, because the cut keeps its old status here until RecalcScores asks the
// worker about each cut again.
void CutQueue::InActivateCut(unsigned long id) {
    (void)id;
    AppendCut();
}

void CutQueue::CheckQueueIndex(int cut) const {
    if (cut < 0 || cut >= numCuts_) TVO_THROW(TvoRetPosBug);
}

bool CutQueue::IsDiscarded(int cut) const {
    TVO_TRY {
        CheckQueueIndex(cut);
        return status_[cut] == CutQueueStatusDiscarded;
    }
    TVO_CATCH
}

double CutQueue::PrimalTol() const {
    return worker_.GetDbParam().GetElem(TvoPrmDbSimTolPrim).Get(1);
}

bool CutQueue::IsViolated(int cut) const {
    TVO_TRY {
        CheckQueueIndex(cut);
        return PrimalTol() < elems_[cut].score[CutQueueScoreTypeAbsViolate];
    }
    TVO_CATCH
}

// Outside UpdateScores, inChanged_ is 1 exactly for the cuts on changedList_, so past this test
// the search finds the cut and erase never receives end().
void CutQueue::DropFromChanged(int cut) {
    if (inChanged_[cut] == 0) return;
    changedList_.erase(std::find(changedList_.begin(), changedList_.end(), cut));
    inChanged_[cut] = 0;
}

// Element, status and numQueued_ change together, which keeps numQueued_ equal to the size of
// queue_. The changed list is left to the caller because UpdateScores calls this while walking
// that list by position.
void CutQueue::DiscardQueued(int cut) {
    if (status_[cut] != CutQueueStatusQueued) TVO_THROW(TvoRetPosBug);
    auto& byCut = queue_.get<0>();
    const auto it = byCut.find(cut);
    if (it == byCut.end()) TVO_THROW(TvoRetPosBug);
    byCut.erase(it);
    status_[cut] = CutQueueStatusDiscarded;
    --numQueued_;
}

void CutQueue::DiscardCut(int cut) {
    TVO_TRY {
        CheckQueueIndex(cut);
        DiscardQueued(cut);
        // A candidate no longer queued has nothing to re-rank.
        DropFromChanged(cut);
    }
    TVO_CATCH
}

// With 5 cuts in the cut pool, index 6 is cut 1 of the user pool. The split uses the current
// count, so an index from the last rebuild means another cut once that count has changed.
CutPool& CutQueue::PoolOf(int q, int& local) {
    const int w = cutPool_.GetNumCuts();
    if (q < w) {
        local = q;
        return cutPool_;
    }
    local = q - w;
    return cutPoolUser_;
}

// The pool compares the cut's length with capacity before copying and throws when it is longer, so
// idx and val are not overrun. The key and bounds it also returns are dropped here.
void CutQueue::ReadCut(int q, int& nz, int* idx, double* val, int capacity) {
    int local = 0;
    CutPool& pool = PoolOf(q, local);
    char key = 0;
    double lo = 0;
    double up = 0;
    pool.GetCutI(local, key, lo, up, nz, idx, val, capacity);
}

bool CutQueue::IsFixedVar(int j) const {
    return globalVars_.GetKeys()[j] == TvoBndFx;
}

void CutQueue::NoteChanged(int r) {
    if (inChanged_[r] != 0) return;
    changedList_.push_back(r);
    inChanged_[r] = 1;
}

// Cut b must not have status queued, or it would find itself in the matrix and lower its own
// orthogonality. ActivateCut therefore marks it active first.
void CutQueue::OrthogonalityPass(int b, int nz, const int* idx, const double* val, bool noteChanged) {
    const int cols = cutMatrix_.GetVars();
    double nb = 0;
    for (int k = 0; k < nz; ++k) {
        const int j = idx[k];
        if (j < 0 || j >= cols || j >= globalVars_.GetSize()) TVO_THROW(TvoRetPosBug);
        if (IsFixedVar(j)) continue;
        const double bj = val[k];
        nb += bj * bj;
        // Column j of cutMatrix_ holds the cuts that contain variable j, and its row numbers are
        // queue indices.
        const int len = cutMatrix_.GetVecLen(j);
        const int* rows = cutMatrix_.GetVecIdx(j);
        const double* coef = cutMatrix_.GetVecVal(j);
        for (int e = 0; e < len; ++e) {
            const int r = rows[e];
            // The touched mark puts a candidate on the list once, however many variables it shares
            // with b.
            if (status_[r] == CutQueueStatusQueued) {
                touchedList_.push_back(r);
                status_[r] = CutQueueStatusTouched;
            }
            // This is a second test and not an else branch, so the entry that first touches a
            // candidate is counted too.
            if (status_[r] == CutQueueStatusTouched) dotProd_[r] += coef[e] * bj;
        }
    }
    for (const int r : touchedList_) {
        // Squared norms on purpose: the full rescoring and the activation use the same measure.
        const double d = std::fabs(nb * normSq_[r]);
        if (d > 1e-5) {
            double& orth = elems_[r].score[CutQueueScoreTypeOrthogonality];
            // For squared norms 4 and 1 and dot product 2, d is 4 and the value 1 - 2/4 = 0.5.
            // Taking the minimum keeps the worst value over all cuts in the LP.
            orth = std::min(orth, 1 - std::fabs(dotProd_[r]) / d);
        }
        if (noteChanged) NoteChanged(r);
        // Mark and dot product are reset so that the next pass starts from queued candidates and
        // zero sums.
        status_[r] = CutQueueStatusQueued;
        dotProd_[r] = 0;
    }
    touchedList_.clear();
    normSq_[b] = nb;
}

void CutQueue::ActivateCut(unsigned long id) {
    TVO_TRY {
        if (!scoresValid_) return;
        if (matrixStale_) TVO_THROW(TvoRetPosBug);
        int p = cutPool_.GetCutIdx(id);
        if (p < 0) {
            const int k = cutPoolUser_.GetCutIdx(id);
            if (k < 0) TVO_THROW(TvoRetPosBug);
            p = k + cutPool_.GetNumCuts();
        }
        // A cut the last rebuild did not number (or numbered under other pool counts) has no
        // entry of its own here: the next rebuild takes it up.
        if (p >= numCuts_ || cutPool_.GetNumCuts() != numPoolCuts_ ||
            cutPool_.GetNumCuts() + cutPoolUser_.GetNumCuts() != numCuts_) {
            // The entry at p may belong to another cut, so nothing is changed under that index.
            needRebuild_ = true;
            scoresValid_ = false;
            return;
        }
        if (status_[p] != CutQueueStatusDiscarded) {
            // A discarded cut left queue_ and numQueued_ when it was dropped. Any other must still
            // have its element, so activating a cut that is already active, or invalid, throws.
            auto& byCut = queue_.get<0>();
            const auto it = byCut.find(p);
            if (it == byCut.end()) TVO_THROW(TvoRetPosBug);
            byCut.erase(it);
            --numQueued_;
        }
        status_[p] = CutQueueStatusActive;
        DropFromChanged(p);

        SmartPtrPool<int> idxPtr(&tools_, 1, __FILE__, __LINE__);
        SmartPtrPool<double> valPtr(&tools_, 1, __FILE__, __LINE__);
        const int capacity = static_cast<int>(tools_.GetMem()->GetSize(1));
        int nz = 0;
        ReadCut(p, nz, idxPtr.GetPtr(), valPtr.GetPtr(), capacity);
        OrthogonalityPass(p, nz, idxPtr.GetPtr(), valPtr.GetPtr(), true);
    }
    TVO_CATCH
}

}  // namespace tvo
