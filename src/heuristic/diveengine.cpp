// The dive engine: start and end of a dive, its restoration, and the shared helpers.
#include "heuristic/diveengine.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "heuristic/divestore.h"
#include "mip/domainpropagation.h"
#include "simplex/lu/lu.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/tools.h"
#include "tree/treeworker_make.h"

namespace tvo {

namespace {

// The worker's kept store, made on first use: dives at later nodes copy into its storage.
DiveStore& KeptDiveStore(TreeWorker& w) {
    Owned<DiveStore>& slot = w.GetDiveStoreSlot();
    if (slot == nullptr) slot = MakeOwned<DiveStore>(w.GetTools());
    return *slot;
}

}  // namespace

// Puts back everything a dive changed; runs on every way out of Dive.
class DiveEngine::Restorer {
public:
    Restorer(DiveEngine& engine, TreeWorker& w)
        : engine_(engine),
          w_(w),
          dp_(w.GetDomainPropagation()),
          basis_(*engine.store_),
          inDive_(w.IsInDive()) {
        engine_.SaveBounds();
        // From here on the destructor puts back whatever was changed, should a step below fail.
        active_ = true;
        w_.SetInDive(true);
        // The basis is copied into the store because MainPhase calls SaveBasis after accepted
        // steps and so replaces the one the worker has saved; Run brings this copy back.
        w_.GetBasis(basis_.sol, basis_.lu, basis_.weights, primValid_, dualValid_, luValid_);
        basisCopied_ = true;
        w_.SaveBasis(true, false);
        dp_.SaveChangeLists();
        listsSaved_ = true;
    }
    ~Restorer() {
        if (!active_) return;
        // An exception is on its way out: restore what can be restored and let it pass.
        try {
            Run();
        } catch (...) {
        }
    }
    // Belongs before the phases, since they run with these settings. Each old value is read before
    // it is overwritten. Cover propagation is saved but not changed here, because MainPhase
    // switches it on itself.
    void SetSwitches() {
        tightSlacks_ = dp_.GetTightSlacks();
        tightTested_ = dp_.GetTightSlacksTested();
        fromSingletons_ = dp_.GetDualFromSingletons();
        fromRc_ = dp_.GetDualFromRC();
        acceptAny_ = dp_.GetAcceptAnyTight();
        cover_ = dp_.GetDoCoverPropagation();
        dp_.GetTightRefs(refs_[0], refs_[1], refs_[2], refs_[3]);
        // Set before the first switch changes, so that Run reinstates them all even if one of the
        // setters below throws.
        switchesSaved_ = true;
        dp_.SetTightSlacks(false);
        dp_.SetTightSlacksTested(true);
        dp_.SetDualFromSingletons(false);
        dp_.SetDualFromRC(false);
        dp_.SetAcceptAnyTight(false);
        dp_.SetTightRefs(nullptr, nullptr, nullptr, nullptr);
    }
    // The normal end of a dive.
    void Run() {
        // Cleared first, so that the destructor does not restore a second time after the normal
        // end or after an exception raised from here.
        active_ = false;
        if (switchesSaved_) {
            dp_.SetTightSlacks(tightSlacks_);
            dp_.SetTightSlacksTested(tightTested_);
            dp_.SetDualFromSingletons(fromSingletons_);
            dp_.SetDualFromRC(fromRc_);
            dp_.SetAcceptAnyTight(acceptAny_);
            dp_.SetDoCoverPropagation(cover_);
            dp_.SetTightRefs(refs_[0], refs_[1], refs_[2], refs_[3]);
        }
        // Every step below runs even when one before it fails; the first failure is raised after.
        std::exception_ptr first;
        auto attempt = [&first](auto&& f) {
            try {
                f();
            } catch (...) {
                if (!first) first = std::current_exception();
            }
        };
        // The order counts: first the bounds, then the basis that belongs to them, then the
        // fractional list, which has to describe the restored LP point and not the last one of the
        // dive. The change lists follow after the last bound change.
        attempt([&] { engine_.RestoreBounds(true); });
        if (basisCopied_)
            attempt([&] {
                w_.SetBasis(basis_.sol, basis_.lu, basis_.weights, primValid_, dualValid_, luValid_);
            });
        attempt([&] { engine_.RefreshFracList(); });
        if (listsSaved_) attempt([&] { dp_.RestoreChangeLists(); });
        // Goes back to the earlier value rather than to false: a dive inside another one has to
        // leave the flag set for the outer dive.
        w_.SetInDive(inDive_);
        if (first) std::rethrow_exception(first);
    }

private:
    DiveEngine& engine_;
    TreeWorker& w_;
    DomainPropagation& dp_;
    DiveStore& basis_;
    bool primValid_ = false;
    bool dualValid_ = false;
    bool luValid_ = false;
    bool inDive_;
    bool active_ = false;
    bool basisCopied_ = false;
    bool listsSaved_ = false;
    bool switchesSaved_ = false;
    bool tightSlacks_ = false;
    bool tightTested_ = false;
    bool fromSingletons_ = false;
    bool fromRc_ = false;
    bool acceptAny_ = false;
    bool cover_ = false;
    const double* refs_[4] = {nullptr, nullptr, nullptr, nullptr};
};

// ownStore_, store_ and the references into the store are initialized in the order of their
// declaration, and each depends on the one before, so that order in the class must not change.
// Engines built on one worker outside a dive share the kept store, and building a second one
// empties the vectors of the first.
DiveEngine::DiveEngine(TreeWorker& worker)
    : worker_(&worker),
      tools_(&worker.GetTools()),
      work_(&worker.GetTools()),
      // A dive started inside another keeps its own store: the outer one's must survive.
      ownStore_(worker.IsInDive() ? MakeOwned<DiveStore>(worker.GetTools()) : nullptr),
      store_(ownStore_ != nullptr ? ownStore_.get() : &KeptDiveStore(worker)),
      fracVars_(worker.GetFracVars()),
      fracPos_(worker.GetFracBasisPos()),
      fracParts_(worker.GetFracValues()),
      fracWidths_(worker.GetFracWidths()),
      fracScores_(worker.GetFracScores()),
      pathVars_(store_->pathVars),
      pathValues_(store_->pathValues),
      pathDirs_(store_->pathDirs),
      chosenStamp_(store_->chosenStamp),
      chosenDir_(store_->chosenDir),
      failedDown_(store_->failedDown),
      failedUp_(store_->failedUp),
      inCols_(store_->inCols),
      undo_(store_->undo),
      changedIdx_(store_->changedIdx),
      changedType_(store_->changedType),
      changedKey_(store_->changedKey),
      changedLo_(store_->changedLo),
      changedUp_(store_->changedUp),
      order_(store_->order),
      orderMerge_(store_->orderMerge) {
    // A dive starts from empty vectors, as if they were its own.
    pathVars_.clear();
    pathValues_.clear();
    pathDirs_.clear();
    chosenStamp_.clear();
    chosenDir_.clear();
    failedDown_.clear();
    failedUp_.clear();
    inCols_.clear();
    undo_.clear();
}

DiveEngine::~DiveEngine() = default;

// Overwrites the previous snapshot. RestoreBounds can go back to it repeatedly, which the pre-dive
// phases use to return to the start of the dive.
void DiveEngine::SaveBounds() {
    store_->rowSnap = worker_->GetLocalCons();
    store_->colSnap = worker_->GetLocalVars();
}

// Writes only entries that differ from the snapshot by exact comparison, so untouched rows and
// columns cost no setter call. The setters count rows first and then columns: with 10 rows, column
// 3 has index 13.
void DiveEngine::RestoreBounds(bool toPropagation) {
    const int m = worker_->GetNumCons();
    for (int pass = 0; pass < 2; ++pass) {
        const RowColData& snap = pass == 0 ? store_->rowSnap : store_->colSnap;
        const RowColData& now = pass == 0 ? worker_->GetLocalCons() : worker_->GetLocalVars();
        const int base = pass == 0 ? 0 : m;
        for (int i = 0; i < snap.GetSize(); ++i) {
            if (now.GetTypes()[i] != snap.GetTypes()[i])
                worker_->SetLocalType(base + i, snap.GetTypes()[i], false, toPropagation, false);
            if (now.GetKeys()[i] != snap.GetKeys()[i] || now.GetLos()[i] != snap.GetLos()[i] ||
                now.GetUps()[i] != snap.GetUps()[i])
                worker_->SetLocalBnd(base + i, snap.GetKeys()[i], snap.GetLos()[i], snap.GetUps()[i], false,
                                     toPropagation, true, false, false);
        }
    }
}

void DiveEngine::RefreshFracList() {
    worker_->GetFracList(fracVars_, fracPos_, fracParts_, fracWidths_, fracScores_, fracSum_, false);
}

// The solves of both the pre-dive phases and the main phase go through here, so iterations spent
// before the main phase also count against iterBudget there. The fractional list is refreshed
// whatever the outcome, which lets callers test fracVars_ right after the call, once they have
// checked the return code.
DiveEngine::Solve DiveEngine::SolveLp(long long limit, bool quiet) {
    Solve s{OptimizeRetUnknown, 0, 0.0, false};
    bool dualFeas = false;
    s.ret = worker_->Optimize(limit, cutoff, s.iterations, s.obj, s.primFeas, dualFeas, quiet, true, true,
                              true, false, true, -1, true, -1, -1, 6, false, 5, false);
    iterUsed_ += s.iterations;
    worker_->StatIncInt(TreeWorkerStatItemIntHeurSimIter, s.iterations);
    worker_->StatIncInt(TreeWorkerStatItemIntHeurDivingSimIter, s.iterations);
    worker_->StatIncInt(TreeWorkerStatItemIntHeurSimIterDelta, s.iterations);
    worker_->StatIncInt(TreeWorkerStatItemIntHeurDivingSimIterDelta, s.iterations);
    RefreshFracList();
    return s;
}

// Reads the bounds in force at the moment, so it has to be called before SetBoundChecked moves
// them.
void DiveEngine::RecordUndo(int idx, int dir) {
    const int m = worker_->GetNumCons();
    const RowColData& d = idx < m ? worker_->GetLocalCons() : worker_->GetLocalVars();
    const int k = idx < m ? idx : idx - m;
    undo_.push_back({idx, d.GetTypes()[k], d.GetKeys()[k], d.GetLos()[k], d.GetUps()[k], dir});
}

// Raises the lower bound (or lowers the upper bound) of column or row idx to value, with the key
// that the new pair of bounds calls for.
void DiveEngine::SetBoundChecked(int idx, bool raiseLower, double value) {
    const int m = worker_->GetNumCons();
    const RowColData& d = idx < m ? worker_->GetLocalCons() : worker_->GetLocalVars();
    const int k = idx < m ? idx : idx - m;
    const double tol = worker_->GetDbParam().GetElem(TvoPrmDbSimTolPrim).Get(ParamCur);
    char key = d.GetKeys()[k];
    double lo = d.GetLos()[k];
    double up = d.GetUps()[k];
    // Only these keys have both bounds, so only for them is the opposite side compared. Raising
    // the lower bound of [0, 1] to 1 gives an entry fixed at 1; raising that of [0, 5] to 3 leaves
    // the range [3, 5].
    const bool twoSided = key == TvoBndRa || key == TvoBndFx;
    if (raiseLower) {
        lo = value;
        key = twoSided && std::fabs(up - value) < tol ? static_cast<char>(TvoBndFx) : KeyWithLoBound(key);
    } else {
        up = value;
        key = twoSided && std::fabs(value - lo) < tol ? static_cast<char>(TvoBndFx) : KeyWithUpBound(key);
    }
    if (key == TvoBndFx) lo = up = value;
    worker_->SetLocalBnd(idx, key, lo, up, false, true, true, false, false);
}

// Takes back the current step, newest record first, so that an entry recorded twice ends at its
// oldest bounds. The failed marks stay until the end of the dive and keep SelectVariable from
// trying that direction again. With an empty list, as after a fixing the propagation refused, only
// the basis is reloaded.
void DiveEngine::UndoStep() {
    const int m = worker_->GetNumCons();
    for (auto it = undo_.rbegin(); it != undo_.rend(); ++it) {
        const RowColData& d = it->idx < m ? worker_->GetLocalCons() : worker_->GetLocalVars();
        const int k = it->idx < m ? it->idx : it->idx - m;
        if (d.GetTypes()[k] != it->type) worker_->SetLocalType(it->idx, it->type, false, true, false);
        worker_->SetLocalBnd(it->idx, it->key, it->lo, it->up, false, true, true, false, false);
        if (it->idx >= m) {
            // Columns only the propagation moved count as failed downwards.
            if (it->dir > 0)
                failedUp_[static_cast<std::size_t>(k)] = 1;
            else
                failedDown_[static_cast<std::size_t>(k)] = 1;
        }
    }
    undo_.clear();
    // This is the basis of the last accepted step, or that of the start of the dive while no step
    // has been accepted.
    worker_->LoadBasis(true);
}

// Takes the node-LP point as it stands, so it must be called before bounds or basis are put back,
// and only when no fractional entry is left. result becomes HeuRetFound whatever the pool does
// with the point.
void DiveEngine::Find(HeuristicMethod method, double obj, HeuristicRet& result) {
    const long long nodes = worker_->StatGetInt(TreeWorkerStatItemIntNodesSolved, true);
    worker_->HeurStatIncDb(method, HeuStatDbFoundObj, obj);
    worker_->HeurStatIncInt(method, HeuStatFound, 1);
    worker_->HeurStatSetInt(method, HeuStatLastFoundNodes, nodes);
    worker_->HeurStatSetInt(method, HeuStatLastImprovedNodes, nodes);
    work_.Copy(worker_->GetSolNodeLp(), false);
    worker_->AddSol2Pool(work_, SolFoundDiving, obj, false, true, true, true);
    result = HeuRetFound;
}

HeuristicRet DiveEngine::Dive(HeuristicMethod method, const TvoVector<int>& cols) {
    TVO_TRY {
        TreeWorker& w = *worker_;
        Restorer restorer(*this, w);
        HeuristicRet result = HeuRetNone;
        RefreshFracList();
        const int f0 = static_cast<int>(fracVars_.size());
        if (f0 > 0) {
            restorer.SetSwitches();
            const int n = w.GetNumVars();
            inCols_.assign(static_cast<std::size_t>(n), 0);
            for (int j : cols)
                if (j >= 0 && j < n) inCols_[static_cast<std::size_t>(j)] = 1;
            // Steps count from 1, so a stamp of -1 marks no column as chosen.
            chosenStamp_.assign(static_cast<std::size_t>(n), -1);
            chosenDir_.assign(static_cast<std::size_t>(n), 0);
            failedDown_.assign(static_cast<std::size_t>(n), 0);
            failedUp_.assign(static_cast<std::size_t>(n), 0);
            iterUsed_ = 0;
            // Average simplex iterations per solved node; the added 1 keeps the division defined
            // before a node has been solved.
            const long long a = w.StatGetInt(TreeWorkerStatItemIntSimIterDelta, true) /
                                (w.StatGetInt(TreeWorkerStatItemIntNodesSolved, true) + 1);
            // With an average of 3000 the cap is 10000 at the root, where half the average is less
            // than that, and 10 * 3001 = 30010 elsewhere.
            perLpCap_ = w.IsRootNode() ? std::max<long long>(10000, static_cast<long long>((a + 1) * 0.5))
                                       : std::max<long long>(10000, 10 * (a + 1));
            if (preDive) result = PreDivePhases(method);
            // PreDivePhases ends at the starting point again, so f0 still fits. A point already
            // found, the time limit or a user stop in the pre-dive phases skips the main phase.
            if (result == HeuRetNone) result = MainPhase(method, f0);
        }
        restorer.Run();
        return result;
    }
    TVO_CATCH
}

}  // namespace tvo
