// Search tree: the per-worker records of queue changes and global bounds, bringing an idle worker
// up to date, sharing a worker's results with the others and the driver, and putting processed
// nodes back into every queue.
#include "branchselect/branchlog.h"
#include "cuts/cutpool/cutpool.h"
#include "memmanager/memman.h"
#include "mip/branchcut.h"
#include "mip/inference.h"
#include "mip/logics.h"
#include "mip/pseudocost.h"
#include "tools/exc.h"
#include "tools/tools.h"
#include "tree/tree.h"
#include "tree/treeworker.h"

namespace tvo {

namespace {

// Zero-filled room for one cut of numVars entries, counted with the workers' memory.
struct CutScratch {
    // Sized by the number of columns, which lets one instance serve every cut of a loop instead of
    // allocating for each.
    CutScratch(Tools& tools, int numVars)
        : idx(static_cast<size_t>(numVars), 0,
              MemStl<int>(&tools.GetMem()->GetMemAlloc(), MemStatMipTreeWorkers)),
          val(static_cast<size_t>(numVars), 0.0,
              MemStl<double>(&tools.GetMem()->GetMemAlloc(), MemStatMipTreeWorkers)) {}
    TvoVector<int> idx;
    TvoVector<double> val;
};

}  // namespace

// Each worker gets its own copy of the record, to be replayed at its next catch-up. The scores
// pointer must lead to five values, which are copied, so the caller's array may be temporary.
void Tree::AppendActivity(Node* node, bool insert, bool taken, bool pushed, const double* scores) {
    for (auto& list : activityVecs_)
        list.push_back(TreeWorkerActivity{
            node, insert, taken, pushed, {scores[0], scores[1], scores[2], scores[3], scores[4]}});
    MarkAllWritten();
}

void Tree::WorkerRemoveFromQueue(Node* node) {
    // Removal reads no scores; the zeros only fill the record.
    const double zeros[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
    AppendActivity(node, false, true, false, zeros);
}

// Queued per worker in call order. Without the raised stamps, WorkerCaughtUp would report the
// workers as up to date and the bound could stay unread.
void Tree::AddGlobalBnd(int index, char type, char key, double lo, double up) {
    for (auto& list : boundSets_) list.push_back(TvoBoundSet{index, type, key, lo, up});
    MarkAllWritten();
}

int Tree::CheckedWorkerIdx(TreeWorker& worker) const {
    const int w = worker.GetWorkerIdx();
    // The range is tested before the slot is read, and the pointer comparison rejects a worker of
    // another tree whose index happens to fit.
    if (w < 0 || w >= GetNumWorkers() || treeWorkers_[w] != &worker) TVO_THROW(TvoRetPosBug);
    return w;
}

void Tree::ApplyCuts(TreeWorker& worker, Seq<unsigned long>& ids, CutPool& pool,
                     TreeWorkerCutMethodValid valid) {
    // Avoids allocating the scratch room when nothing is queued.
    if (ids.empty()) return;
    const int numVars = GetNumVars();
    CutScratch scratch(*tools_, numVars);
    for (unsigned long id : ids) {
        // A cut the worker already has is skipped without reading the pool.
        if (worker.IsCutKnown(id)) continue;
        const int k = pool.GetCutIdx(id);
        // ShareCuts queues an id only after finding it in the pool, so a miss here is an internal
        // error.
        if (k < 0) TVO_THROW(TvoRetPosBug);
        char key = 0;
        double lo = 0.0;
        double up = 0.0;
        int nz = 0;
        pool.GetCutI(k, key, lo, up, nz, scratch.idx.data(), scratch.val.data(), numVars);
        const CutMethod method = pool.GetCutTypeI(k);
        const unsigned long cutId = pool.GetCutIdI(k);
        worker.CutsValidate(valid, method, cutId, key, lo, up, nz, scratch.idx.data(), scratch.val.data());
    }
    // Emptied only after the whole loop, so an exception leaves the ids queued.
    ids.clear();
}

// Replays what was recorded for this worker since its last catch-up: queue changes, then cuts,
// bounds and statistics. Rows for other workers stay untouched, except that the shared prune
// counts rise.
void Tree::WorkerApplyActivityVec(TreeWorker& worker, Sol<double>* rootSolution) {
    const int w = CheckedWorkerIdx(worker);
    Seq<TreeWorkerActivity>& list = activityVecs_[w];
    auto& pruneById = pruneSet_.get<ById>();
    // Records are replayed in the order written, because one node can be inserted by one record
    // and taken out by a later one.
    for (size_t r = 0; r < list.size(); ++r) {
        const TreeWorkerActivity& a = list[r];
        if (a.insert || a.pushed) {
            worker.InsertNodeScoreSerial(*a.node, a.scores[0], a.scores[1], a.scores[2], a.scores[3],
                                         a.scores[4]);
        } else if (a.taken) {
            worker.RemoveFromQueue(*a.node);
        } else {
            auto it = pruneById.find(a.node->GetId());
            if (it == pruneById.end()) TVO_THROW(TvoRetPosBug);
            // Elements of a multi-index container are read-only through iterators; replacing the
            // element also moves it to its new place in the count order.
            PruneElem counted = *it;
            ++counted.count;
            if (!pruneById.replace(it, counted)) TVO_THROW(TvoRetPosBug);
            // A worker still standing on the removed node steps to the parent first, as the node
            // may be freed below.
            if (worker.GetNode() == a.node && !a.node->IsRoot())
                worker.MoveSerial(a.node->GetParentRW(), false, false);
            worker.RemoveFromQueue(*a.node);
        }
    }
    // Cleared before the freeing below, so this list keeps no pointer to a freed node.
    list.clear();

    auto& byCount = pruneSet_.get<ByCountDesc>();
    // The order is by descending count, so checking the front is enough. With three workers, a
    // node at count 2 stays alive for the worker that has not seen its notice; that worker's
    // catch-up raises it to 3 and the node is freed.
    while (!byCount.empty() && byCount.begin()->count == GetNumWorkers()) {
        Node* node = byCount.begin()->node;
        if (node == nullptr) TVO_THROW(TvoRetPosBug);
        if (node != root_) FreeNode(*node);
        byCount.erase(byCount.begin());
    }

    ApplyCuts(worker, cutIdsA_[w], *cutPoolA_, TreeWorkerCutMethodValidGlobal);
    ApplyCuts(worker, cutIdsB_[w], *cutPoolB_, TreeWorkerCutMethodValidGlobalUser);

    if (!boundSets_[w].empty()) {
        worker.AddGlobalBnd(boundSets_[w]);
        if (rootSolution != nullptr) worker.SetSolRootLp(*rootSolution);
    }

    worker.GetPseudoCost().UpdatePseudoCostIdx(*pseudoCosts_[w], nullptr);
    worker.GetInference().UpdateInferenceIdx(*inferences_[w], nullptr);
    worker.GetBranchLog().UpdateBranchLogIdx(*branchLogs_[w], nullptr);
    worker.AppendLogics(*logics_[w]);

    // The caches have been merged into the worker just above; left filled, they would be counted a
    // second time at the next catch-up.
    pseudoCosts_[w]->ResetLazy();
    inferences_[w]->ResetLazy();
    branchLogs_[w]->ResetLazy();
    logics_[w]->Clear();
    // The catch-up's own writes (the prune counts, the emptied lists) leave it nothing to redo.
    CatchUpStamp& stamp = catchUpStamps_[static_cast<size_t>(w)];
    // Reached only when every step succeeded; an exception leaves the stamp as it was.
    stamp.caughtUp = stamp.written;
}

bool Tree::WorkerCaughtUp(TreeWorker& worker) const {
    // A new worker's stamp is written 1, caughtUp 0, so it counts as behind. Its first catch-up
    // sets caughtUp to 1, and the next write raises written to 2 and makes it behind again.
    const CatchUpStamp& stamp = catchUpStamps_[static_cast<size_t>(CheckedWorkerIdx(worker))];
    return stamp.caughtUp == stamp.written;
}

void Tree::ShareCuts(TreeWorker& worker, int w, Seq<unsigned long>& ids, CutPool& pool,
                     Seq<Seq<unsigned long>>& queues) {
    if (ids.empty()) return;
    const int numVars = GetNumVars();
    CutScratch scratch(*tools_, numVars);
    CutPool& own = worker.GetCutPool();
    for (unsigned long id : ids) {
        // An id already in the shared pool is not queued again.
        if (pool.GetCutIdx(id) >= 0) continue;
        const int k = own.GetCutIdx(id);
        if (k < 0) TVO_THROW(TvoRetPosBug);
        char key = 0;
        double lo = 0.0;
        double up = 0.0;
        int nz = 0;
        own.GetCutI(k, key, lo, up, nz, scratch.idx.data(), scratch.val.data(), numVars);
        const CutMethod method = own.GetCutTypeI(k);
        pool.Append(method, key, lo, up, nz, scratch.idx.data(), scratch.val.data(), id, true, 1e-16, 1e-8,
                    1e-6);
        // Only an id the pool now holds may be announced: the receivers read the cut from it.
        if (pool.GetCutIdx(id) < 0) continue;
        // The sender is left out: with three workers and w equal to 1, the id goes to queues 0 and
        // 2.
        for (int i = 0; i < GetNumWorkers(); ++i)
            if (i != w) queues[i].push_back(id);
    }
}

// Spreads the worker's new figures to the other workers' caches, not to the workers themselves,
// which take them at their own catch-up.
void Tree::WorkerShareResults(TreeWorker& worker) {
    const int w = CheckedWorkerIdx(worker);
    for (int i = 0; i < GetNumWorkers(); ++i) {
        if (i == w) continue;
        pseudoCosts_[i]->UpdatePseudoCostIdx(worker.GetPseudoCostDiff(), nullptr);
        inferences_[i]->UpdateInferenceIdx(worker.GetInferenceDiff(), nullptr);
        branchLogs_[i]->UpdateBranchLogIdx(worker.GetBranchLogDiff(), nullptr);
        logics_[i]->Append(worker.GetNewLogics(), nullptr, nullptr);
        // For the caches above and the cut ids queued below.
        MarkWritten(i);
    }
    if (!worker.GetNewGlobalCuts().empty()) {
        ShareCuts(worker, w, worker.GetNewGlobalCuts(), *cutPoolA_, cutIdsA_);
        worker.ClearNewGlobalCuts();
    }
    if (!worker.GetNewGlobalUserCuts().empty()) {
        ShareCuts(worker, w, worker.GetNewGlobalUserCuts(), *cutPoolB_, cutIdsB_);
        worker.ClearNewGlobalUserCuts();
    }
    // The driver gets the same figures, which is how a worker added later receives them through
    // its seeded caches.
    BranchCut& driver = GetBranchAndCut();
    driver.GetPseudoCost().UpdatePseudoCostIdx(worker.GetPseudoCostDiff(), nullptr);
    driver.GetInference().UpdateInferenceIdx(worker.GetInferenceDiff(), nullptr);
    driver.GetBranchLog().UpdateBranchLogIdx(worker.GetBranchLogDiff(), nullptr);
    driver.AddLogics(worker.GetNewLogics());
}

// Unlike AppendActivity, every worker scores the node itself, so the records differ between
// workers. With scores 1, 2, 3, 4, 5 the record holds 1e50, 1, 2, 3 and then 4, or 5 for a
// numerical push.
void Tree::Push(Node* node, bool numerical) {
    for (int i = 0; i < GetNumWorkers(); ++i) {
        TreeWorker& scorer = *treeWorkers_[i];
        double s[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
        scorer.CalcNodeScoreSerial(scorer, *node, s[0], s[1], s[2], s[3], s[4]);
        activityVecs_[i].push_back(
            TreeWorkerActivity{node, false, false, true, {1e50, s[0], s[1], s[2], numerical ? s[4] : s[3]}});
        MarkWritten(i);
    }
    // Runs once per push, after all workers have scored the node.
    UpdateAncestors(node);
}

void Tree::PushDelayed(Node* node) {
    // Checked here because Push dereferences the node.
    if (node == nullptr) TVO_THROW(TvoRetPosBug);
    Push(node, false);
}

void Tree::PushNumerical(Node* node) {
    if (node == nullptr) TVO_THROW(TvoRetPosBug);
    Push(node, true);
}

}  // namespace tvo
