// The branch-and-cut driver's construction, teardown and small accessors.
#include "mip/branchcut.h"

#include <algorithm>
#include <cfloat>

#include "branchselect/branchlog.h"
#include "memmanager/memman.h"
#include "memmanager/memstat.h"
#include "mip/domainpropagation.h"
#include "mip/inference.h"
#include "mip/logics.h"
#include "mip/pseudocost.h"
#include "mip/workerthreads.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/assertion.h"
#include "tools/exc.h"
#include "tools/tools.h"
#include "tree/node.h"
#include "tree/tree.h"
#include "tree/treeworker_make.h"

namespace tvo {

namespace {

// Unbinds the driver from its tree unless the tree was given another one since.
void UnbindFromTree(Tree* tree, BranchCut* driver) noexcept {
    // The tree is still null when construction fails before tree_ is assigned, so the
    // constructor's handler can call this at any stage.
    if (tree == nullptr) return;
    try {
        // Comparing addresses matters because another driver may have bound itself to the same
        // tree in the meantime. Clearing without the check would cut that driver off.
        if (&tree->GetBranchAndCut() == driver) tree->SetBranchAndCut(nullptr);
    } catch (...) {
        // No driver bound: nothing to undo.
    }
}

}  // namespace

// The try block sits inside the body, so the handler still runs with live members and can read
// tree_. A constructor that throws gets no destructor call, which is why the handler does the
// unbinding itself.
BranchCut::BranchCut(Tools& parent, const Log& log, int numCons, int numVars, Param<int>& intParams,
                     double objConst, Param<double>& dbParams, RowColData& consData, RowColData& varsData,
                     Matrix& matrixByCol, Matrix& matrixByRow, MipHistory& history, Sol<double>& lpSol,
                     SolutionPool& solPool, SolutionPool& hotPool, Tree& tree, CutPool& cutPoolA,
                     CutPool& cutPoolB, Info<long long>& intInfo, Info<double>& dbInfo, int subMipLevel,
                     Sol<double>* debugSol, OptimizeCallback callback, void* callbackContext,
                     void* userData) {
    try {
        // Comes first because the allocator and the objects below are built on this context. As
        // the first declared member it is also destroyed last, after the members that use it.
        tools_ = MakeOwned<Tools>(parent.GetEnv(), log, numCons, numVars);
        Tools& tools = *tools_;
        MemAlloc& alloc = tools.GetMem()->GetMemAlloc();
        // Makes an empty vector on the driver's allocator, charged to the given class. The
        // argument is a null pointer that is never dereferenced and only names the element type:
        // static_cast<Node**>(nullptr) yields a vector of Node*.
        auto list = [&alloc](auto* tag, MemStatTypes stat) {
            using T = std::remove_pointer_t<decltype(tag)>;
            return TvoVector<T>(MemStl<T>(&alloc, stat));
        };

        parentLog_ = &log;
        numCons_ = numCons;
        numVars_ = numVars;
        consData_ = &consData;
        varsData_ = &varsData;
        objConst_ = objConst;
        // Both copies must exist before the propagation is built, because it is handed their raw
        // addresses. Replacing these objects later would leave it with dangling pointers;
        // assigning new contents into them does not.
        consCopy_ = MakeOwned<RowColData>(tools, MemStatMipBranchCut);
        varsCopy_ = MakeOwned<RowColData>(tools, MemStatMipBranchCut);
        *consCopy_ = consData;
        *varsCopy_ = varsData;
        matrixByCol_ = &matrixByCol;
        matrixByRow_ = &matrixByRow;
        history_ = &history;
        // Built over the caller's parameter table: the driver's own copy is filled below.
        domainPropagation_ =
            MakeOwned<DomainPropagation>(&tools, numCons, numVars, consCopy_.get(), varsCopy_.get(), objConst,
                                         &matrixByCol, &matrixByRow, &dbParams);

        lpSol_ = MakeOwned<Sol<double>>(&tools);
        lpSol_->Copy(lpSol, false);
        solPool_ = &solPool;
        hotPool_ = &hotPool;
        intInfo_ = &intInfo;
        dbInfo_ = &dbInfo;
        cutPoolA_ = &cutPoolA;
        cutPoolB_ = &cutPoolB;
        rootCuts_ = MakeOwned<TvoMap<std::uint64_t, bool>>(
            std::less<std::uint64_t>(),
            MemStl<std::pair<const std::uint64_t, bool>>(&alloc, MemStatMipBranchCut));
        // Set well before the tree learns of this driver. If a step in between throws, the address
        // comparison in UnbindFromTree leaves the tree's binding as it was.
        tree_ = &tree;

        pseudoCost_ = MakeOwned<PseudoCost>(tools, numCons, numVars);
        inference_ = MakeOwned<Inference>(tools, numCons, numVars);
        branchLog_ = MakeOwned<BranchLog>(tools, numCons, numVars);
        logics_ = MakeOwned<Logics>(&tools, numCons, numVars);

        rcFixChanged_ = list(static_cast<int*>(nullptr), MemStatMipBranchCut);
        rcFixPrune_ = list(static_cast<Node**>(nullptr), MemStatMipBranchCut);
        consMaxBnd_ = list(static_cast<double*>(nullptr), MemStatMipBranchCut);
        consMinBnd_ = list(static_cast<double*>(nullptr), MemStatMipBranchCut);
        varsMaxBnd_ = list(static_cast<double*>(nullptr), MemStatMipBranchCut);
        varsMinBnd_ = list(static_cast<double*>(nullptr), MemStatMipBranchCut);
        workerStartValues_ = list(static_cast<double*>(nullptr), MemStatMipTree);
        // One value per row and column: 3 rows and 5 columns give 8 entries of 1.0. Each count is
        // widened before the addition, so the sum cannot overflow int. workerStartValuesSet_ stays
        // false, which tells these defaults from values handed in later.
        workerStartValues_.assign(static_cast<std::size_t>(numCons) + static_cast<std::size_t>(numVars), 1.0);
        callback_ = callback;
        callbackContext_ = callbackContext;
        userData_ = userData;
        workerStates_ = list(static_cast<int*>(nullptr), MemStatMipBranchCut);
        resultFlags_ = list(static_cast<std::shared_ptr<std::atomic<bool>>*>(nullptr), MemStatMipBranchCut);
        workerNodes_ = list(static_cast<Node**>(nullptr), MemStatMipBranchCut);
        exceptions_ = list(static_cast<std::shared_ptr<ExceptionTransfer>*>(nullptr), MemStatMipBranchCut);
        threadWorkers_ = list(static_cast<std::shared_ptr<ThreadWorker>*>(nullptr), MemStatMipBranchCut);
        finishedQueue_ = MakeOwned<NotificationQueue>();
        debugSol_ = debugSol;

        intParams_.SetUpParams();
        intParams_.CopyValues(intParams);
        dbParams_.SetUpParams();
        dbParams_.CopyValues(dbParams);
        // Reads the limit from the driver's own table, so it has to follow CopyValues.
        solPool.SetMaxSol(intParams_.GetElem(TvoPrmIntMipMaxSol).Get(1));
        // From here on the tree holds this object's address, and a failure in any later step has
        // to take it back.
        tree.SetBranchAndCut(this);

        statInt_.fill(0);
        statIntPrev_.fill(0);
        statDb_.fill(0.0);
        timeSlots_.fill(0.0);
        timeSlotsPrev_.fill(0.0);
        // The loosest possible pair: any finite bound is larger and any finite incumbent is
        // smaller.
        statDb_[BranchCutStatDbBound] = -DBL_MAX;
        statDb_[BranchCutStatDbIncumbent] = DBL_MAX;
        mipTimeOffset_ = 0.0;
        branchCutTimeOffset_ = 0.0;

        // The incumbent slot was written directly above, bypassing StatSetDb, which also passes
        // the cutoff on. The propagation is therefore given the same starting value here.
        domainPropagation_->SetCutOff(DBL_MAX);
        domainPropagation_->Init(consData, varsData);
        domainPropagation_->SetAcceptAnyTight(false);
        domainPropagation_->SetLpSol(lpSol_.get());
        domainPropagation_->SetLogics(logics_.get(), true);

        // Maxima start at the lowest value and minima at the highest, so the first value seen
        // replaces both: 2.5 becomes the maximum and the minimum. A maximum below its minimum
        // marks an entry without a value so far.
        consMaxBnd_.assign(static_cast<std::size_t>(numCons), -DBL_MAX);
        consMinBnd_.assign(static_cast<std::size_t>(numCons), DBL_MAX);
        varsMaxBnd_.assign(static_cast<std::size_t>(numVars), -DBL_MAX);
        varsMinBnd_.assign(static_cast<std::size_t>(numVars), DBL_MAX);
        bndRecordsStamp_ = TreeWorker::NewBndRecordsStamp();
        // Has to come after statInt_.fill(0), which would wipe the level.
        statInt_[BranchCutStatIntSubMipLevel] = subMipLevel;
    } catch (...) {
        // The members built so far go with the unwinding; the tree must not keep our address.
        UnbindFromTree(tree_, this);
        ExcCatch(__FILE__, __PRETTY_FUNCTION__, __LINE__);
    }
}

// Tears down in dependency order: workers, threads, tree, root node, binding. The steps that may
// throw have their own try blocks, so a failure is reported and the later steps still run; an
// exception leaving a destructor would end the program.
BranchCut::~BranchCut() {
    // The context is the first thing built, so without it there is nothing to undo, and tree_
    // would still be null at the Clear call below.
    if (!tools_) return;
    try {
        StopWorkers();
    } catch (...) {
        TvoAssertionFailedNoThrow("BranchCut::StopWorkers", __PRETTY_FUNCTION__, __FILE__, __LINE__);
    }
    // Runs even if StopWorkers threw, so the threads are told to stop before the nodes go. The
    // pool is null when the run never needed more than one worker.
    if (threadPool_) threadPool_->stopAll();
    try {
        tree_->Clear();
    } catch (...) {
        TvoAssertionFailedNoThrow("Tree::Clear", __PRETTY_FUNCTION__, __FILE__, __LINE__);
    }
    // The tree releases the nodes below the root; the root itself is the driver's.
    if (rootNode_ != nullptr) {
        try {
            Node::Free(rootNode_, MemStatMipTree);
        } catch (...) {
            TvoAssertionFailedNoThrow("Node::Free", __PRETTY_FUNCTION__, __FILE__, __LINE__);
        }
        rootNode_ = nullptr;
    }
    UnbindFromTree(tree_, this);
    workerStartValues_ = TvoVector<double>();
    finishedQueue_.reset();
    // The pool goes before the list of thread workers, so the list's shared references outlast it.
    threadPool_.reset();
    threadWorkers_.clear();
}

int BranchCut::GetStopCode() const {
    return stopCode_;
}
int BranchCut::GetNumCons() const {
    return numCons_;
}
int BranchCut::GetNumVars() const {
    return numVars_;
}
RowColData* BranchCut::GetConsData() {
    return consData_;
}
RowColData* BranchCut::GetVarsData() {
    return varsData_;
}
// The propagation works on this same object, so a change made through the reference is a change to
// its data too.
RowColData& BranchCut::GetConsCopy() {
    return *consCopy_;
}
RowColData& BranchCut::GetVarsCopy() {
    return *varsCopy_;
}
double BranchCut::GetObjConst() const {
    return objConst_;
}
Matrix* BranchCut::GetMatrixByCol() {
    return matrixByCol_;
}
Matrix* BranchCut::GetMatrixByRow() {
    return matrixByRow_;
}
// The driver's own table: changing it does not alter the one passed to the constructor.
Param<int>& BranchCut::GetIntParam() {
    return intParams_;
}
Param<double>& BranchCut::GetDbParam() {
    return dbParams_;
}
Logics& BranchCut::GetLogics() {
    return *logics_;
}
PseudoCost& BranchCut::GetPseudoCost() {
    return *pseudoCost_;
}
Inference& BranchCut::GetInference() {
    return *inference_;
}
BranchLog& BranchCut::GetBranchLog() {
    return *branchLog_;
}
// Writing through this reference does not raise the flag that HasWorkerStartValues reports;
// SetWorkerStartValues does.
TvoVector<double>& BranchCut::GetWorkerStartValues() {
    return workerStartValues_;
}
bool BranchCut::HasWorkerStartValues() const {
    return workerStartValuesSet_;
}
// Counts distinct cut ids, since the map holds an id once however often it is added.
int BranchCut::GetNumRootCuts() const {
    return static_cast<int>(rootCuts_->size());
}
void BranchCut::SetRestartCount(int count) {
    restartCount_ = count;
}
void BranchCut::SetNodesSolvedBefore(long long nodes) {
    nodesSolvedBefore_ = nodes;
}
bool BranchCut::GetRestartFlag() const {
    return restartFlag_;
}
SolutionPool* BranchCut::GetSolutionPool() {
    return solPool_;
}

// The fixing comes first so that the appended store already reflects the run's global bounds. It
// works on the caller's store, which is therefore changed by the call.
void BranchCut::AddLogics(Logics& other) {
    TVO_TRY {
        other.FixFromBounds(*consCopy_, *varsCopy_, true);
        logics_->Append(other, nullptr, nullptr);
    }
    TVO_CATCH
}

// Weights of the wrong length are dropped silently, as in SetWorkerStartValues.
void BranchCut::SetRootDualWeights(const TvoVector<double>& weights) {
    SetWorkerStartValues(weights);
}

// With 3 rows and 5 columns only a list of 8 is taken; any other length returns without an error,
// leaving the old values and the flag as they were. The values are copied, so the caller keeps its
// list.
void BranchCut::SetWorkerStartValues(const TvoVector<double>& v) {
    TVO_TRY {
        if (v.size() != static_cast<std::size_t>(numCons_) + static_cast<std::size_t>(numVars_)) return;
        workerStartValues_.assign(v.begin(), v.end());
        workerStartValuesSet_ = true;
    }
    TVO_CATCH
}

void BranchCut::UpdateBndRecords(TreeWorker& worker) {
    // The records change: a new stamp first, which no other worker holds. The folding worker, if
    // it held the records before, holds them after: each extreme is its own or was already within
    // its own.
    const bool held = worker.HoldsBndRecords(bndRecordsStamp_);
    // The held test has to be made before this line, since it compares against the old stamp. If
    // the stamp goes from 7 to 8, workers still marked 7 no longer count as holding the records.
    bndRecordsStamp_ = TreeWorker::NewBndRecordsStamp();
    worker.FoldBndsInto(numCons_, consMaxBnd_.data(), consMinBnd_.data(), numVars_, varsMaxBnd_.data(),
                        varsMinBnd_.data());
    // A worker that did not hold the records stays unmarked: with a recorded maximum of 5 and its
    // own of 3, the record remains 5, a value that worker does not have.
    if (held) worker.MarkBndRecordsHeld(bndRecordsStamp_);
}

}  // namespace tvo
