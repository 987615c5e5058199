// Tree worker: the record of the cuts it knows (valid or not, in the node LP or not, which cut
// row), and the operations that change it.
#include <algorithm>
#include <cmath>

#include "cuts/cutpool/cutpool.h"
#include "cuts/cutpool/cutqueue.h"
#include "logging/log.h"
#include "memmanager/memman.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/tools.h"
#include "tree/debugsolout.h"
#include "tree/node.h"
#include "tree/treeworker.h"
#include "vector/sparsevector.h"

namespace tvo {

namespace {

// CutsAppend and CutsValidate pass the same three tolerances to the pool, so a cut that is brought
// back is judged by the measure used for a new one.
constexpr double kCutZeroTol = 1e-16;
constexpr double kCutParTol = 1e-8;
constexpr double kCutFeasTol = 1e-6;

// The two local kinds give false, which sends their cuts to the local pool.
bool IsGlobalValid(TreeWorkerCutMethodValid valid) {
    return valid == TreeWorkerCutMethodValidGlobal || valid == TreeWorkerCutMethodValidGlobalUser;
}

}  // namespace

// The method of a cut of either pool; CutMethodEnd when neither holds it.
static CutMethod MethodOfCut(CutPool& global, CutPool& local, std::uint64_t id) {
    int i = global.GetCutIdx(id);
    if (i >= 0) return global.GetCutTypeI(i);
    i = local.GetCutIdx(id);
    if (i >= 0) return local.GetCutTypeI(i);
    return CutMethodEnd;
}

// An id the worker has never seen gives false too, so false alone does not prove that a cut is
// valid.
bool TreeWorker::IsCutInValid(std::uint64_t id) const {
    return invalidCuts_.count(id) != 0;
}

// Gives a new cut an id, stores it in the pool that its validity selects and records it as valid
// but inactive; it reaches the node LP only through CutsActivate. False means that the id clashed
// twice or the pool refused the cut. The record is then unchanged, although id has been written.
bool TreeWorker::CutsAppend(TreeWorkerCutMethodValid valid, CutMethod method, std::uint64_t& id, char key,
                            double lo, double up, int nz, int* idx, double* val, bool record) {
    TVO_TRY {
        if (valid < TreeWorkerCutMethodValidGlobal || valid > TreeWorkerCutMethodValidLocalUser)
            TVO_THROW(TvoRetPosBug);
        if (debugSol_ != nullptr) {
            // A local cut may rightly remove the debug solution in a node that does not contain
            // it, or when the solution no longer improves on the incumbent by 1e-6. A globally
            // valid cut has no such excuse and is checked regardless.
            if (IsGlobalValid(valid) ||
                (debugOnPath_ && debugSolObj_ <= statDb_[TreeWorkerStatItemDbIncumbent] - 1e-6))
                DebugSolCheckCut(method, nz, idx, val, key, lo, up);
        }
        const long long appended = statInt_[TreeWorkerStatItemIntCutsAppendedDelta];
        const long long nodeId = node_ != nullptr ? node_->GetId() : 0;
        // At the root a local cut is valid in the whole tree.
        if (IsRootNode()) {
            // The kind is raised before the pool is chosen and before newCuts_ stores it, so both
            // see the global kind.
            if (valid == TreeWorkerCutMethodValidLocal) valid = TreeWorkerCutMethodValidGlobal;
            if (valid == TreeWorkerCutMethodValidLocalUser) valid = TreeWorkerCutMethodValidGlobalUser;
        }
        CutPool& pool = IsGlobalValid(valid) ? *globalCutPool_ : *localCutPool_;
        const auto a = static_cast<unsigned long>(nodeId + 1);
        const auto b = static_cast<unsigned long>(appended + 1);
        auto taken = [this](std::uint64_t c) {
            // Invalid ids count as taken as well, since CutsValidate can make such a cut valid
            // again under its old id.
            return validCuts_.count(c) != 0 || invalidCuts_.count(c) != 0 || activeCuts_.count(c) != 0;
        };
        id = pool.NewCutId(a, b);
        if (taken(id)) {
            // The id is asked for once more with the same two numbers; node 7 with 4 cuts appended
            // gives 8 and 5. A second clash ends the call before the cut is appended.
            pool.ResolveIdClash();
            id = pool.NewCutId(a, b);
            if (taken(id)) return false;
        }
        if (!pool.Append(method, key, lo, up, nz, idx, val, id, true, kCutZeroTol, kCutParTol, kCutFeasTol))
            return false;
        if (taken(id) || inactiveCuts_.count(id) != 0) TVO_THROW(TvoRetPosBug);
        validCuts_.emplace(id, -1);
        inactiveCuts_.emplace(id, -1);
        ++statInt_[TreeWorkerStatItemIntCutsAppended];
        ++statInt_[TreeWorkerStatItemIntCutsAppendedDelta];
        if (record) newCuts_[id] = valid;
        cutQueue_->AppendCut();
        CheckCutRecord();
        return true;
    }
    TVO_CATCH
}

// Evaluates the cut at the debug solution and throws when a side that the key bounds is passed by
// more than the tolerance. Without a debug solution it does nothing.
void TreeWorker::DebugSolCheckCut(CutMethod method, int nz, int* idx, double* val, char key, double lo,
                                  double up) {
    if (debugSol_ == nullptr) return;
    TVO_TRY {
        if (debugSol_->GetNumCons() != numCons_ || debugSol_->GetNumVars() != numVars_)
            TVO_THROW(TvoRetPosBug);
        const double* x = debugSol_->GetXx();
        double activity = 0.0;
        double magnitude = 1.0;
        for (int k = 0; k < nz; ++k) {
            if (idx[k] < 0 || idx[k] >= numVars_) TVO_THROW(TvoRetPosBug);
            activity += val[k] * x[idx[k]];
            // The largest single term sets the scale: a term of 2e6 gives a tolerance of 2, while
            // small terms keep it at 1e-6 because magnitude starts at 1.
            magnitude = std::max(magnitude, std::fabs(val[k] * x[idx[k]]));
        }
        // The activity of a row with terms near 1e9 carries rounding far above 1e-6.
        const double tol = 1e-6 * magnitude;
        const bool hasUp = key == TvoBndUp || key == TvoBndRa || key == TvoBndFx;
        const bool hasLo = key == TvoBndLo || key == TvoBndRa || key == TvoBndFx;
        const bool upViolated = hasUp && activity > up + tol;
        if (!upViolated && !(hasLo && activity < lo - tol)) return;
        tools_->GetLog().Logs(TvoStrDebug, LogSrcMip, __FILE__, __LINE__, false)
            << L"Cut is violating debug solution : " << CutMethodDebugName(method) << L" cut with " << nz
            << L" terms, activity : " << activity << (upViolated ? L" up : " : L" lo : ")
            << (upViolated ? up : lo) << std::endl;
        TVO_THROW(TvoRetPosBug);
    }
    TVO_CATCH
}

// Makes a cut with a known id valid. An id that is already valid throws, an invalid one is moved
// back, and an unknown one is appended to the pool. True is returned just for the append, so false
// covers both a restored cut and one the pool refused.
bool TreeWorker::CutsValidate(TreeWorkerCutMethodValid valid, CutMethod method, std::uint64_t id, char key,
                              double lo, double up, int nz, int* idx, double* val) {
    TVO_TRY {
        if (validCuts_.count(id) != 0) TVO_THROW(TvoRetPosBug);
        const auto invalid = invalidCuts_.find(id);
        if (invalid != invalidCuts_.end()) {
            // The cut kept its place in inactiveCuts_ while it was invalid, so changing sets is
            // enough here. The new entry is made first because it reads its value through the
            // iterator that is then erased.
            validCuts_.emplace(id, invalid->second);
            invalidCuts_.erase(invalid);
            CheckCutRecord();
            return false;
        }
        CutPool& pool = IsGlobalValid(valid) ? *globalCutPool_ : *localCutPool_;
        const bool added =
            pool.Append(method, key, lo, up, nz, idx, val, id, true, kCutZeroTol, kCutParTol, kCutFeasTol);
        if (added) {
            ++statInt_[TreeWorkerStatItemIntCutsAppended];
            ++statInt_[TreeWorkerStatItemIntCutsAppendedDelta];
            // The stored number is the negated pool count after the append, for example -3 when
            // the pool then counts 3 cuts. CutsInActivate later stores the LP row in
            // inactiveCuts_, or -1 for a cut without one.
            const int c = pool.GetNumCuts();
            validCuts_.emplace(id, -c);
            inactiveCuts_.emplace(id, -c);
        }
        CheckCutRecord();
        return added;
    }
    TVO_CATCH
}

// Feeds a whole pool through the single-cut version under the ids the cuts already carry, so cuts
// known as invalid are recognised and restored. A cut that is already valid makes the call throw.
// The two buffers serve all cuts in turn.
void TreeWorker::CutsValidate(TreeWorkerCutMethodValid valid, CutPool& pool) {
    TVO_TRY {
        const int count = pool.GetNumCuts();
        if (count == 0) return;
        MemAlloc& alloc = tools_->GetMem()->GetMemAlloc();
        TvoVector<int> idx(MemStl<int>(&alloc, MemStatMipTreeWorkers));
        TvoVector<double> val(MemStl<double>(&alloc, MemStatMipTreeWorkers));
        idx.resize(static_cast<std::size_t>(numVars_) + 1);
        val.resize(static_cast<std::size_t>(numVars_) + 1);
        for (int i = 0; i < count; ++i) {
            char key = TvoBndFr;
            double lo = 0.0;
            double up = 0.0;
            int nz = 0;
            pool.GetCutI(i, key, lo, up, nz, idx.data(), val.data(), numVars_);
            CutsValidate(valid, pool.GetCutTypeI(i), pool.GetCutIdI(i), key, lo, up, nz, idx.data(),
                         val.data());
        }
    }
    TVO_CATCH
}

// The cut must be valid. An active one is inactivated first, because an active cut may not be
// invalid; record is false there, so the lists of changes made here stay as they are. The pool is
// not touched, which lets CutsValidate restore the cut by id.
void TreeWorker::CutsInValidate(TreeWorkerCutMethodValid /*valid*/, std::uint64_t id) {
    TVO_TRY {
        const auto it = validCuts_.find(id);
        if (it == validCuts_.end() || invalidCuts_.count(id) != 0) TVO_THROW(TvoRetPosBug);
        if (activeCuts_.count(id) != 0) CutsInActivate(id, false);
        invalidCuts_.emplace(id, it->second);
        validCuts_.erase(it);
        CheckCutRecord();
    }
    TVO_CATCH
}

// Stops at the first id that is not valid; the cuts before it are then already invalidated.
void TreeWorker::CutsInValidate(TreeWorkerCutMethodValid valid, CutPool& pool) {
    TVO_TRY {
        const int count = pool.GetNumCuts();
        for (int i = 0; i < count; ++i) CutsInValidate(valid, pool.GetCutIdI(i));
    }
    TVO_CATCH
}

// Moves an inactive cut to the active ones. A cut whose freed row still waits takes that row back
// at once, keeping its place in the LP. A cut without a row is queued in cutsToAdd_ until
// CutsSetUpCutMatrix assigns one.
void TreeWorker::CutsActivate(std::uint64_t id, bool record) {
    TVO_TRY {
        // Every refusal comes before the first change, so a refused call leaves the record as it was.
        if (activeCuts_.size() >= static_cast<std::size_t>(std::max(maxCuts_, 0)) ||
            activeCuts_.count(id) != 0)
            TVO_THROW(TvoRetPosBug);
        const auto inactive = inactiveCuts_.find(id);
        if (inactive == inactiveCuts_.end()) TVO_THROW(TvoRetPosBug);
        const auto row = cutRowOf_.find(id);
        int freePos = -1;
        if (row != cutRowOf_.end()) {
            if (row->second < 0 || row->second >= freeCutRows_->dim_) TVO_THROW(TvoRetPosBug);
            freePos = freeCutRows_->InVec(row->second);
            // The free entry must still name this cut; otherwise taking it back would claim a row
            // freed by another cut.
            if (freePos >= 0 && freeCutRows_->items_[freePos].val != id) TVO_THROW(TvoRetPosBug);
        }

        const bool local = localCutPool_->GetCutIdx(id) >= 0;
        if (local) ++numActiveLocalCuts_;
        activeCuts_.emplace(id, inactive->second);
        inactiveCuts_.erase(inactive);
        if (record) {
            // Opposite changes cancel: a cut inactivated and then activated again with record set
            // leaves no entry in either list, so the lists hold the net change.
            const auto undone = inactivatedHere_.find(id);
            if (undone != inactivatedHere_.end())
                inactivatedHere_.erase(undone);
            else
                activatedHere_.emplace(id, 0);
        }
        // A cut that takes its freed row back counts as in the LP again, like one given a new row.
        if (row == cutRowOf_.end() || freePos >= 0) {
            ++statInt_[TreeWorkerStatItemIntCutsInLp];
            ++statInt_[TreeWorkerStatItemIntCutsInLpDelta];
            const CutMethod method = MethodOfCut(*globalCutPool_, *localCutPool_, id);
            if (method != CutMethodEnd) {
                // Entries 4 and 10 of the method grow here, 5 and 11 when CutsInActivate frees a
                // row.
                CutStatIncInt(method, 4, 1);
                CutStatIncInt(method, 10, 1);
            }
            // freePos was found before the changes above, and none of them alters the free rows,
            // so it still points at this cut's entry.
            if (row == cutRowOf_.end())
                cutsToAdd_.push_back(id);
            else
                freeCutRows_->RemovePos(freePos);
        }
        cutQueue_->ActivateCut(id);
        CheckCutRecord();
    }
    TVO_CATCH
}

// Takes a cut out of the active ones without removing its LP row at once. The row is listed as
// free under the cut's id, so that CutsActivate can hand it back or CutsSetUpCutMatrix can reuse
// or close it.
void TreeWorker::CutsInActivate(std::uint64_t id, bool record) {
    TVO_TRY {
        if (inactiveCuts_.count(id) != 0) TVO_THROW(TvoRetPosBug);
        const auto active = activeCuts_.find(id);
        if (active == activeCuts_.end()) TVO_THROW(TvoRetPosBug);
        const auto rowOf = cutRowOf_.find(id);
        int row = -1;
        if (rowOf != cutRowOf_.end()) {
            row = rowOf->second;
            // The row must hold this cut and must not be free yet; a second free entry would let
            // two new cuts claim the same row.
            if (row < 0 || static_cast<std::size_t>(row) >= lpCutIds_.size() ||
                lpCutIds_[static_cast<std::size_t>(row)] != id || row >= freeCutRows_->dim_ ||
                freeCutRows_->IsInVec(row))
                TVO_THROW(TvoRetPosBug);
            --statInt_[TreeWorkerStatItemIntCutsInLp];
            --statInt_[TreeWorkerStatItemIntCutsInLpDelta];
            freeCutRows_->AddIdx(row, id);
            const CutMethod method = MethodOfCut(*globalCutPool_, *localCutPool_, id);
            if (method != CutMethodEnd) {
                CutStatIncInt(method, 5, 1);
                CutStatIncInt(method, 11, 1);
            }
        }
        if (localCutPool_->GetCutIdx(id) >= 0) --numActiveLocalCuts_;
        inactiveCuts_.emplace(id, row);
        activeCuts_.erase(active);
        if (record) {
            // Mirror of the step in CutsActivate: undoing an activation recorded here erases it
            // and records nothing new.
            const auto undone = activatedHere_.find(id);
            if (undone != activatedHere_.end())
                activatedHere_.erase(undone);
            else
                inactivatedHere_.emplace(id, 0);
        }
        cutQueue_->InActivateCut(id);
        CheckCutRecord();
    }
    TVO_CATCH
}

// Positions at or beyond the LP's cut rows hold no cut yet (id 0).
void TreeWorker::CutsReOrder(int pos, std::uint64_t /*oldId*/, std::uint64_t newId) {
    if (pos < 0 || static_cast<std::size_t>(pos) >= cutOrder_.size()) TVO_THROW(TvoRetPosBug);
    cutOrder_[static_cast<std::size_t>(pos)] = newId;
    const bool inLp = pos < numLpCuts_ && static_cast<std::size_t>(pos) < lpCutIds_.size();
    const std::uint64_t current = inLp ? lpCutIds_[static_cast<std::size_t>(pos)] : 0;
    // A non-zero id at a position up to numLpCuts_ marks the layout dirty even when it equals the
    // current one. With 3 cut rows, writing id 0 at position 5 changes nothing and leaves the flag
    // alone.
    if (newId != current || (pos <= numLpCuts_ && newId != 0)) cutMatrixDirty_ = true;
}

// Position i counts within the pool that valid selects, so the same i names different cuts in the
// two pools. The caller owns idx and val and must give them room for the cut's terms.
void TreeWorker::CutsGetI(TreeWorkerCutMethodValid valid, int i, std::uint64_t& id, char& key, double& lo,
                          double& up, int& nz, int* idx, double* val) {
    TVO_TRY {
        CutPool& pool = IsGlobalValid(valid) ? *globalCutPool_ : *localCutPool_;
        id = pool.GetCutIdI(i);
        pool.GetCutI(i, key, lo, up, nz, idx, val);
    }
    TVO_CATCH
}

// Counts, for each cut row, the solves with a dual value beyond the tolerance and those without.
// It needs the LP solution and the row statistics to match the current cut rows, so it belongs
// after a solve and before the next change of layout.
void TreeWorker::CutsUpdateAfterSolve() {
    if (numLpCuts_ == 0) return;
    TVO_TRY {
        const double tol = dbParam_.GetElem(TvoPrmDbSimTolDual).Get(1);
        const double* y = lpSol_->GetDualCons();
        if (y == nullptr || lpSol_->GetNumCons() < lpCons_ + numLpCuts_ ||
            cutRowStats_.size() < static_cast<std::size_t>(numLpCuts_))
            TVO_THROW(TvoRetPosBug);
        for (int k = 0; k < numLpCuts_; ++k) {
            CutRowStat& s = cutRowStats_[static_cast<std::size_t>(k)];
            // Cut rows follow the problem's rows in the LP, so with 100 of those, cut row 2 has
            // its dual value at position 102.
            if (std::fabs(y[lpCons_ + k]) > tol) {
                ++s.activeCount;
                // The sum is the number of solves this row has seen: after 2 active and 3 inactive
                // ones, another active solve stores 6.
                s.lastActive = s.activeCount + s.inactiveCount;
            } else {
                ++s.inactiveCount;
            }
        }
    }
    TVO_CATCH
}

// The invariants of the cut record; the costly walk runs in debug builds only.
void TreeWorker::CheckCutRecord() const {
#ifndef NDEBUG
    auto fail = []() { TVO_THROW(TvoRetPosBug); };
    // Each known cut is counted once as valid or invalid and once as active or inactive: 5 valid
    // and 1 invalid agree with 2 active and 4 inactive.
    if (validCuts_.size() + invalidCuts_.size() != activeCuts_.size() + inactiveCuts_.size()) fail();
    for (const auto& e : validCuts_)
        if (invalidCuts_.count(e.first) != 0) fail();
    // Active cuts must be valid, which is why CutsInValidate inactivates before it moves the id.
    for (const auto& e : activeCuts_)
        if (inactiveCuts_.count(e.first) != 0 || validCuts_.count(e.first) == 0) fail();
    for (const auto& e : inactiveCuts_)
        if (validCuts_.count(e.first) == 0 && invalidCuts_.count(e.first) == 0) fail();
    if (activeCuts_.size() > static_cast<std::size_t>(std::max(maxCuts_, 0))) fail();
    for (const auto& e : activatedHere_)
        if (inactivatedHere_.count(e.first) != 0) fail();
    // Each mapped cut must be found again in its row. Freed cuts stay mapped until their row is
    // reused or closed, while an active cut that is still queued has no entry and is not reported.
    for (const auto& e : cutRowOf_) {
        const auto r = static_cast<std::size_t>(e.second);
        if (e.second < 0 || r >= lpCutIds_.size() || lpCutIds_[r] != e.first) fail();
    }
    // A free row still shows the inactive cut that left it; an active cut there would lose its row
    // at the next set-up.
    for (int p = 0; p < freeCutRows_->size_; ++p) {
        const auto& item = freeCutRows_->items_[p];
        const auto r = static_cast<std::size_t>(item.idx);
        if (r >= lpCutIds_.size() || lpCutIds_[r] != item.val || activeCuts_.count(item.val) != 0) fail();
    }
#endif
}

}  // namespace tvo
