// Tree worker: construction of the private problem copy, the node LP, the pools and the tables.
#include <cfloat>
#include <chrono>
#include <cmath>
#include <utility>

#include "branchselect/branch.h"
#include "branchselect/branchlog.h"
#include "cuts/cutpool/cutqueue.h"
#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "mip/domainpropagation.h"
#include "mip/inference.h"
#include "mip/logics.h"
#include "mip/pseudocost.h"
#include "mip/workerthreads.h"
#include "nodeselect/nodequeue.h"
#include "optimize/nodesolvestores.h"
#include "rowcol/rowcolbounds.h"
#include "rowcol/rowcoldata.h"
#include "simplex/lu/lu.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/tools.h"
#include "tree/node.h"
#include "tree/tree.h"
#include "tree/treeworker.h"
#include "tree/treeworker_make.h"
#include "vector/sparsevector.h"

namespace tvo {

namespace {

// Sizes the spare rows for cuts from the row count, counting at least 10 rows so that a tiny
// problem still gets room. With factor 0.5, m = 3 gives floor(10 * 0.5) = 5 and m = 201 gives
// floor(100.5) = 100. A factor of 0 gives no cut rows, a case the constructor handles further
// down.
int CutCapacity(int m, double factor) {
    return static_cast<int>(std::floor(static_cast<double>(std::max(m, 10)) * factor));
}

}  // namespace

// Builds in dependency order: memory first, then copied problem data, then objects that take
// addresses of those copies, then settings and pools that read the copied parameters. Problem
// data, parameters and solutions are copied, whereas branchCut, tree, start, finishedQueue and
// userData are kept as plain addresses and have to stay valid while the worker uses them.
TreeWorker::TreeWorker(Tools& parent, BranchCut* branchCut, int idx, Tree* tree, Node* start,
                       Param<int>& intParam, Param<double>& dbParam, Info<long long>& intInfo,
                       Info<double>& dbInfo, int numCons, int numVars, RowColData* cons, RowColData* vars,
                       Matrix* matCol, Matrix* matRow, RowColData* cons2, RowColData* vars2,
                       Sol<double>& sol1, Sol<double>& sol2, SolutionPool* intPool, SolutionPool* startPool,
                       NotificationQueue& finishedQueue, OptimizeCallback callback, void* userData,
                       double objConst)
    : numCons_(numCons), numVars_(numVars) {
    // These pointers are dereferenced unconditionally below, so a null one stops construction
    // before anything is allocated. Counts of zero pass. A null start or a null solution pool is
    // accepted by ConstructPools and is not an error here.
    if (cons == nullptr || vars == nullptr || matCol == nullptr || matRow == nullptr || cons2 == nullptr ||
        vars2 == nullptr || numCons < 0 || numVars < 0)
        TVO_THROW(TvoRetPosBug);
    const int m = numCons;
    const int n = numVars;
    // Read from the caller's parameters because dbParam_ is filled only further down, while the
    // row capacity is already needed to size the tools and almost every row array.
    maxCuts_ = CutCapacity(m, dbParam.GetElem(TvoPrmDbMipCutMaxAdd).Get(1));
    const int rows = m + maxCuts_;

    // Two separate tool sets: one carries the node and global data, the other the LP copy with its
    // solutions and factorisations. Both are sized for the original rows plus all cut rows.
    tools_ = MakeOwned<Tools>(parent.GetEnv(), parent, rows, n);
    lpTools_ = MakeOwned<Tools>(parent.GetEnv(), parent, rows, n);
    Tools& tools = *tools_;
    Tools& lpTools = *lpTools_;
    MemAlloc& alloc = tools.GetMem()->GetMemAlloc();
    // The pointer argument only carries the element type and is never read, which is why callers
    // pass a typed null. The memory comes from the allocator inside tools_, so containers made
    // here must be released before tools_ is.
    auto vecOf = [&alloc](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        return TvoVector<T>(MemStl<T>(&alloc, MemStatMipTreeWorkers));
    };
    auto mapOf = [&alloc](auto* tag) {
        using V = std::remove_pointer_t<decltype(tag)>;
        return TvoMap<std::uint64_t, V>(std::less<std::uint64_t>(), MemStl<std::pair<const std::uint64_t, V>>(
                                                                        &alloc, MemStatMipTreeWorkers));
    };
    // The first argument decides which tool set owns the copy. The same source is copied once per
    // tool set below, giving independent node and LP versions.
    auto rowColCopy = [&](Tools& on, const RowColData& src) {
        Owned<RowColData> copy = MakeOwned<RowColData>(on, MemStatMipTreeWorkers);
        *copy = src;
        return copy;
    };
    // Copies with their change caches sized (pending changes of the source are applied first).
    auto matrixCopy = [&](Tools& on, Matrix& src) {
        Owned<Matrix> copy = MakeOwned<Matrix>(on, MemStatMipTreeWorkers);
        copy->ApiCopy(src);
        return copy;
    };
    auto solCopy = [](Tools& on, const Sol<double>& src) {
        Owned<Sol<double>> copy = MakeOwned<Sol<double>>(&on);
        copy->Copy(src, false);
        return copy;
    };

    // Links.
    branchCut_ = branchCut;
    workerIdx_ = idx;
    tree_ = tree;
    node_ = start;
    optimizeCallback_ = callback;
    optimizeCallbackUserData_ = userData;
    finishQueue_ = &finishedQueue;
    // The queue receives a worker whose remaining members are still unset, so its constructor can
    // rely only on the tools and the links assigned above. The same care applies wherever *this is
    // passed on during construction.
    nodeQueue_ = MakeOwned<NodeQueue>(tools, *this);

    // Problem data and node state.
    startCons_ = MakeOwned<RowColBounds>(tools, MemStatMipTreeWorkers);
    startVars_ = MakeOwned<RowColBounds>(tools, MemStatMipTreeWorkers);
    {
        // The start data holds default items until the first node sets it.
        RowColData consDefaults(tools, MemStatMipTreeWorkers);
        RowColData varsDefaults(tools, MemStatMipTreeWorkers);
        // Only the m original rows get start bounds. The key arrays set up below are longer, with
        // one entry for each possible cut row as well.
        consDefaults.Expand(m);
        varsDefaults.Expand(n);
        startCons_->Assign(consDefaults);
        startVars_->Assign(varsDefaults);
    }
    startKeysCons_ = vecOf(static_cast<char*>(nullptr));
    startKeysCons_.assign(static_cast<std::size_t>(rows), static_cast<char>(TvoStaUn));
    startKeysVars_ = vecOf(static_cast<char*>(nullptr));
    changedItems_ = vecOf(static_cast<int*>(nullptr));
    coverMembers_ = vecOf(static_cast<int*>(nullptr));
    coverDirections_ = vecOf(static_cast<bool*>(nullptr));
    coverFree_ = vecOf(static_cast<int*>(nullptr));
    headMarks_ = vecOf(static_cast<unsigned*>(nullptr));
    startKeysVars_.assign(static_cast<std::size_t>(n), static_cast<char>(TvoStaUn));
    // The LP begins with the original rows alone. Row arrays hold rows = m + maxCuts_ entries, so
    // positions from m upwards are spare until cuts use them.
    lpCons_ = m;
    lpVars_ = n;
    intParam_.SetUpParams();
    intParam_.CopyValues(intParam);
    dbParam_.SetUpParams();
    dbParam_.CopyValues(dbParam);
    // Has to follow CopyValues, so that it records the pivot tolerance passed in by the caller and
    // not the one from the set-up.
    givenTolPivot_ = dbParam_.GetElem(TvoPrmDbSimTolPivot).Get(ParamCur);
    // Local data comes from cons and vars, global data from cons2 and vars2. The two may differ,
    // so the sources must not be swapped.
    localCons_ = rowColCopy(tools, *cons);
    localVars_ = rowColCopy(tools, *vars);
    objConst_ = objConst;
    matrixByCol_ = matrixCopy(tools, *matCol);
    matrixByRow_ = matrixCopy(tools, *matRow);
    globalCons_ = rowColCopy(tools, *cons2);
    globalVars_ = rowColCopy(tools, *vars2);
    // Rows and columns share one index range here, hence the length rows + n.
    rootPath_ = MakeOwned<SparseVector<int, false>>(&tools, rows + n, 2);
    globalRowList_ = MakeOwned<IndexStampList>(&tools, rows, 0);
    globalColList_ = MakeOwned<IndexStampList>(&tools, n, 1);
    localRowList_ = MakeOwned<IndexStampList>(&tools, rows, 0);
    localColList_ = MakeOwned<IndexStampList>(&tools, n, 1);

    // Node LP: identity permutations, every row and column relevant with stamp 0.
    lpInvPermCons_ = vecOf(static_cast<int*>(nullptr));
    lpInvPermCons_.assign(static_cast<std::size_t>(rows), 0);
    lpInvPermVars_ = vecOf(static_cast<int*>(nullptr));
    lpInvPermVars_.assign(static_cast<std::size_t>(n), 0);
    colWork_ = vecOf(static_cast<int*>(nullptr));
    colWork_.assign(static_cast<std::size_t>(n), 0);
    lpPermCons_ = vecOf(static_cast<int*>(nullptr));
    lpPermCons_.assign(static_cast<std::size_t>(rows), 0);
    lpPermVars_ = vecOf(static_cast<int*>(nullptr));
    lpPermVars_.assign(static_cast<std::size_t>(n), 0);
    // Stops at m, not rows: the cut positions stay out of both index lists and keep 0 in the
    // permutations.
    for (int i = 0; i < m; ++i) {
        globalRowList_->AddIdx(i, 0);
        localRowList_->AddIdx(i, 0);
        lpInvPermCons_[static_cast<std::size_t>(i)] = i;
        lpPermCons_[static_cast<std::size_t>(i)] = i;
    }
    for (int j = 0; j < n; ++j) {
        globalColList_->AddIdx(j, 0);
        localColList_->AddIdx(j, 0);
        lpInvPermVars_[static_cast<std::size_t>(j)] = j;
        lpPermVars_[static_cast<std::size_t>(j)] = j;
    }
    RefreshLpColsInOrder();
    // A second copy, owned by the LP tools, so changes made to the LP's bounds or matrix leave
    // localCons_, localVars_ and the node matrices untouched.
    lpConsData_ = rowColCopy(lpTools, *cons);
    lpVarsData_ = rowColCopy(lpTools, *vars);
    lpMatrixByCol_ = matrixCopy(lpTools, *matCol);
    lpMatrixByRow_ = matrixCopy(lpTools, *matRow);
    lpObjConst_ = objConst;
    lpRowShift_ = vecOf(static_cast<double*>(nullptr));
    lpRowShift_.assign(static_cast<std::size_t>(rows), 0.0);

    // Solutions: the node solutions start from sol2, the root LP solution is sol1.
    nodeLpSol_ = solCopy(tools, sol2);
    lpSol_ = solCopy(lpTools, *nodeLpSol_);
    nodeLpSol_->KeepRayStorage();
    lpSol_->KeepRayStorage();
    // Filled from the double solution, so the long double version starts with values of double
    // accuracy only; extra digits can come only from later computation.
    lpSolQuad_ = MakeOwned<Sol<long double>>(&lpTools);
    lpSolQuad_->KeepRayStorage();
    lpSolQuad_->Copy(*nodeLpSol_, false);
    // Both factorisations are given the address of the LP's column matrix. Update that matrix in
    // place; replacing the object would leave them pointing at freed memory.
    lu_ = MakeOwned<Lu<double>>(&lpTools, lpMatrixByCol_.get());
    luQuad_ = MakeOwned<Lu<long double>>(&lpTools, lpMatrixByCol_.get());
    nodeSolveStores_ = MakeOwned<NodeSolveStores>(lpTools);
    dualWeights_ = vecOf(static_cast<double*>(nullptr));
    // One weight per row and column, cut rows included. Equal weights of 1.0 favour no candidate
    // at the start.
    dualWeights_.assign(static_cast<std::size_t>(rows + n), 1.0);
    loadWeights_ = vecOf(static_cast<double*>(nullptr));
    // Uses the allocator of lpTools_ instead of the one behind vecOf, so this vector depends on
    // the lifetime of the LP tools.
    keptBranchWeights_ =
        TvoVector<double>(MemStl<double>(&lpTools.GetMem()->GetMemAlloc(), MemStatMipTreeWorkers));

    // Propagation, logic and branching.
    domainPropagation_ =
        MakeOwned<DomainPropagation>(&tools, m, n, localCons_.get(), localVars_.get(), objConst_,
                                     matrixByCol_.get(), matrixByRow_.get(), &dbParam_);
    // The propagator is linked to the global and local stores in the last two statements of the
    // constructor; newLogics_ is not passed to it.
    globalLogics_ = MakeOwned<Logics>(&tools, m, n);
    localLogics_ = MakeOwned<Logics>(&tools, m, n);
    newLogics_ = MakeOwned<Logics>(&tools, m, n);
    branch_ = MakeOwned<Branch>(tools, *this);
    branchVars_ = MakeOwned<TvoVector<BranchVar>>(MemStl<BranchVar>(&alloc, MemStatMipTreeWorkers));
    pseudoCostDiff_ = MakeOwned<PseudoCost>(tools, m, n);
    inferenceDiff_ = MakeOwned<Inference>(tools, m, n);
    branchLogDiff_ = MakeOwned<BranchLog>(tools, m, n);
    pseudoCost_ = MakeOwned<PseudoCost>(tools, m, n);
    inference_ = MakeOwned<Inference>(tools, m, n);
    branchLog_ = MakeOwned<BranchLog>(tools, m, n);
    globalBndCache_ = MakeOwned<TvoVector<TvoBoundSet>>(MemStl<TvoBoundSet>(&alloc, MemStatMipTreeWorkers));
    rowMaxBnd_ = vecOf(static_cast<double*>(nullptr));
    rowMinBnd_ = vecOf(static_cast<double*>(nullptr));
    varMaxBnd_ = vecOf(static_cast<double*>(nullptr));
    varMinBnd_ = vecOf(static_cast<double*>(nullptr));

    rootLpSol_ = solCopy(tools, sol1);
    ownPool_ = MakeOwned<SolutionPool>(&lpTools);
    nodeSolPool_ = MakeOwned<SolutionPool>(&lpTools);
    infeasPool_ = MakeOwned<SolutionPool>(&lpTools);
    offerRows_ = vecOf(static_cast<double*>(nullptr));
    intervalCons_ = MakeOwned<RowColBounds>(tools, MemStatMipTreeWorkers);
    intervalVars_ = MakeOwned<RowColBounds>(tools, MemStatMipTreeWorkers);
    nodeLpPropCons_ = MakeOwned<RowColData>(tools, MemStatMipTreeWorkers);
    nodeLpPropVars_ = MakeOwned<RowColData>(tools, MemStatMipTreeWorkers);
    intervalIdx_ = vecOf(static_cast<int*>(nullptr));
    intervalKeys_ = vecOf(static_cast<char*>(nullptr));
    intervalLos_ = vecOf(static_cast<double*>(nullptr));
    intervalUps_ = vecOf(static_cast<double*>(nullptr));
    roundSol_ = solCopy(tools, sol2);
    convertSol_ = MakeOwned<Sol<double>>(tools_.get());
    intInfo_.SetUp();
    intInfo_.CopyItems(intInfo);
    dbInfo_.SetUp();
    dbInfo_.CopyItems(dbInfo);

    // Saved basis over the problem matrix given to the constructor.
    savedLu_ = MakeOwned<Lu<double>>(&lpTools, matCol);
    savedSol_ = MakeOwned<Sol<double>>(&lpTools);
    savedDualWeights_ = vecOf(static_cast<double*>(nullptr));
    savedDualWeights_.assign(static_cast<std::size_t>(rows + n), 1.0);
    downPath_ = vecOf(static_cast<Node**>(nullptr));
    upPath_ = vecOf(static_cast<Node**>(nullptr));

    // Cut bookkeeping.
    cutRowsData_ = MakeOwned<RowColData>(tools, MemStatMipTreeWorkers);
    // Sized for cut rows alone: valid indices run from 0 to maxCuts_ - 1, without an offset for
    // the m original rows.
    cutRowsData_->Expand(maxCuts_);
    cutSol_ = MakeOwned<Sol<double>>(&tools);
    cutSol_->ExpandCons(maxCuts_);
    cutSol2_ = MakeOwned<Sol<double>>(&tools);
    cutSol2_->ExpandCons(maxCuts_);
    // With no cut capacity there is no key array to write, so the access is skipped altogether.
    if (maxCuts_ > 0) {
        char* keys = cutSol2_->ModifyKs();
        for (int k = 0; k < maxCuts_; ++k) keys[k] = static_cast<char>(TvoStaUn);
    }
    cutOrder_ = vecOf(static_cast<std::uint64_t*>(nullptr));
    // Covers all rows, original ones included, in contrast to the cut solutions above, which cover
    // only the cuts.
    cutOrder_.assign(static_cast<std::size_t>(rows), 0);
    lpCutIds_ = vecOf(static_cast<std::uint64_t*>(nullptr));
    cutRowStats_ = vecOf(static_cast<CutRowStat*>(nullptr));
    cutRowOf_ = mapOf(static_cast<int*>(nullptr));
    validCuts_ = mapOf(static_cast<int*>(nullptr));
    invalidCuts_ = mapOf(static_cast<int*>(nullptr));
    activeCuts_ = mapOf(static_cast<int*>(nullptr));
    inactiveCuts_ = mapOf(static_cast<int*>(nullptr));
    newCuts_ = mapOf(static_cast<TreeWorkerCutMethodValid*>(nullptr));
    activatedHere_ = mapOf(static_cast<int*>(nullptr));
    inactivatedHere_ = mapOf(static_cast<int*>(nullptr));
    freeCutRows_ = MakeOwned<SparseVector<std::uint64_t, false>>(&tools, rows, 0);
    cutsToAdd_ = vecOf(static_cast<std::uint64_t*>(nullptr));
    newGlobalCuts_ = vecOf(static_cast<std::uint64_t*>(nullptr));
    newGlobalUserCuts_ = vecOf(static_cast<std::uint64_t*>(nullptr));
    cutMatrix_ = MakeOwned<Matrix>(tools, MemStatMipTreeWorkers);
    globalCutPool_ = MakeOwned<CutPool>(tools, 0UL, n);
    localCutPool_ = MakeOwned<CutPool>(tools, 0UL, n);

    shufflePerm_ = vecOf(static_cast<int*>(nullptr));
    shuffleInvPerm_ = vecOf(static_cast<int*>(nullptr));
    fracVars_ = vecOf(static_cast<int*>(nullptr));
    fracBasisPos_ = vecOf(static_cast<int*>(nullptr));
    fracValues_ = vecOf(static_cast<double*>(nullptr));
    fracWidths_ = vecOf(static_cast<double*>(nullptr));
    fracScores_ = vecOf(static_cast<double*>(nullptr));
    scoreVars_ = vecOf(static_cast<int*>(nullptr));
    scoreCounts_ = vecOf(static_cast<long long*>(nullptr));
    scoreValues_ = vecOf(static_cast<double*>(nullptr));
    ownQueue_ = MakeOwned<NotificationQueue>();

    // Settings from the copied parameters; everything random in the worker repeats run to run.
    doTiming_ = intParam_.GetElem(TvoPrmIntMipDoTiming).Get(1) == 1;
    const int maxSol = intParam_.GetElem(TvoPrmIntMipMaxSol).Get(1);
    // The limit is in place before ConstructPools adds the start solutions; that method sets the
    // limits of the other two pools before filling them.
    infeasPool_->SetMaxSol(maxSol);
    // The cast wraps a negative setting instead of failing: -1 becomes 4294967295. Seeding has to
    // precede ConstructShuffle, which draws from tools_.
    const auto seed = static_cast<std::uint32_t>(intParam_.GetElem(TvoPrmIntRandomSeed).Get(1));
    tools.SetSeed(seed);
    lpTools.SetSeed(seed);

    // Statistics are zero from their initialisers; the timers start now.
    timers_.reset(new std::int64_t[kNumTimers]);
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    for (int i = 0; i < kNumTimers; ++i) timers_[i] = now;

    // Needs the copied parameters, the global bounds, objConst_ and the finished pool objects, so
    // it cannot move above their set-up.
    ConstructPools(intPool, startPool);

    nodeQueue_->SetSelectRule(intParam_.GetElem(TvoPrmIntMipNodeSelect).Get(1));
    nodeQueue_->SetSelectChildRule(intParam_.GetElem(TvoPrmIntMipNodeChildSelect).Get(1));

    for (CutPool* pool : {globalCutPool_.get(), localCutPool_.get()}) {
        pool->SetCheckDupCuts(true);
        pool->SetScaleCuts(true);
        pool->SetMergeCuts(false);
        // Room for twice the cut rows the LP can hold: a capacity of 100 gives a hint of 200.
        pool->HintSize(2 * maxCuts_);
    }
    // Created after both cut pools exist and are configured, since it is handed the whole worker.
    cutQueue_ = MakeOwned<CutQueue>(*this);

    // The propagator was constructed over the local data, but is initialised here from the global
    // bounds.
    domainPropagation_->Init(*globalCons_, *globalVars_);
    domainPropagation_->SetLpSol(nodeLpSol_.get());

    HeurStatInit();
    CutPrmInit();

    // Inverted extremes, so the first recorded value replaces both: after a single value of 3,
    // maximum and minimum are both 3. An entry whose maximum is still below its minimum has
    // recorded nothing.
    rowMaxBnd_.assign(static_cast<std::size_t>(m), -DBL_MAX);
    rowMinBnd_.assign(static_cast<std::size_t>(m), DBL_MAX);
    varMaxBnd_.assign(static_cast<std::size_t>(n), -DBL_MAX);
    varMinBnd_.assign(static_cast<std::size_t>(n), DBL_MAX);

    // The permutation depends on the generator's state at this point, so any draw from tools_
    // added between the seeding and this call changes it.
    ConstructShuffle();

    domainPropagation_->SetLogics(globalLogics_.get(), true);
    domainPropagation_->SetLogics(localLogics_.get(), false);
}

// The driver's solutions in pool order, each offered once: integer solutions through the pool
// entry (forced, as given), infeasible start solutions as they are. Ids number the entries of one
// pool only, so a driver id says nothing about the worker's own pool: an id test against it
// would drop driver solutions at random.
void TreeWorker::ConstructPools(SolutionPool* intPool, SolutionPool* startPool) {
    const int maxSol = intParam_.GetElem(TvoPrmIntMipMaxSol).Get(1);
    ownPool_->SetMaxSol(maxSol);
    nodeSolPool_->SetMaxSol(maxSol);
    if (intPool != nullptr) {
        for (int i = 0; i < intPool->GetSize(); ++i) {
            AddSol2Pool(intPool->GetSolution(i), intPool->GetFoundMethod(i), intPool->GetObj(i), true, false,
                        false, false);
        }
    }
    if (startPool != nullptr) {
        // Without a start node the solutions are filed under node id 0.
        const long long nodeId = node_ != nullptr ? node_->GetId() : 0;
        for (int i = 0; i < startPool->GetSize(); ++i) {
            infeasPool_->Add(startPool->GetSolution(i), *globalCons_, *globalVars_, objConst_, nodeId,
                             statInt_[TreeWorkerStatItemIntNodesSolved], startPool->GetFoundMethod(i), true);
        }
    }
}

// A random permutation of the m + n items, drawn backwards from the worker's own generator.
void TreeWorker::ConstructShuffle() {
    const int total = numCons_ + numVars_;
    shufflePerm_.resize(static_cast<std::size_t>(total));
    shuffleInvPerm_.resize(static_cast<std::size_t>(total));
    for (int i = 0; i < total; ++i) shufflePerm_[static_cast<std::size_t>(i)] = i;
    // Fisher-Yates shuffle: position k is swapped with a position from 0 to k and then stays
    // fixed. For three items the draws have 3 and then 2 outcomes, giving 6 orders. It ends at k =
    // 1 because a lone item has no choice left, and with zero or one item it does not run.
    for (int k = total - 1; k >= 1; --k) {
        const int r = tools_->Uniform(k + 1);
        std::swap(shufflePerm_[static_cast<std::size_t>(k)], shufflePerm_[static_cast<std::size_t>(r)]);
    }
    // Built only after the last swap, as each swap would make it stale. A permutation {2, 0, 1}
    // yields the inverse {1, 2, 0}: item 2 sits at position 0, so entry 2 is 0.
    for (int i = 0; i < total; ++i)
        shuffleInvPerm_[static_cast<std::size_t>(shufflePerm_[static_cast<std::size_t>(i)])] = i;
}

}  // namespace tvo
