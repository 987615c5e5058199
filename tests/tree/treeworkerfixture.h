// A small mixed-integer problem with everything a tree worker is built over, and a peer that reads
// the worker's private state.
#ifndef TVO_TESTS_TREE_TREEWORKERFIXTURE_H
#define TVO_TESTS_TREE_TREEWORKERFIXTURE_H

#include "mip/workerthreads.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <climits>
#include <memory>
#include <utility>
#include <vector>

#include "cuts/cutpool/cutpool.h"
#include "matrix/matrix.h"
#include "rowcol/rowcolbounds.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "solution/solutionpool.h"
#include "transform/lptestproblem.h"
#include "tree/tree.h"
#include "tree/treeworker.h"
#include "tree/treeworker_items.h"
#include "tree/treeworkerhooks.h"
#include "vector/sparsevector.h"

namespace tvo {

// Builds tree workers over a small four-row, three-column problem and lets tests read or force a
// worker's private state without running a tree search. WorkerProblem fills matrix, bounds and
// column types in its constructor; Make then hands pointers to that data and its queue through
// MakeWorker, so keep the problem alive longer than the worker. The peer has no state of its own
// and acts on the worker passed in. Helpers that change a layout or a bound update several tied
// fields in one call, while the plain setters write their field alone and leave consistency to the
// test.
class TreeWorkerTestPeer {
public:
    static int MaxCuts(const TreeWorker& w) { return w.maxCuts_; }
    static std::size_t BndCacheSize(const TreeWorker& w) { return w.globalBndCache_->size(); }
    // The entry is returned by value and k is not range checked, so it must stay below
    // BndCacheSize.
    static TvoBoundSet BndCacheEntry(const TreeWorker& w, std::size_t k) { return (*w.globalBndCache_)[k]; }
    // This and the next two return whole arrays by value, so a test can take a snapshot before an
    // action and compare it afterwards.
    static std::array<long long, TreeWorker::kNumStatInt> StatInt(const TreeWorker& w) { return w.statInt_; }
    static std::array<double, TreeWorker::kNumStatDb> StatDb(const TreeWorker& w) { return w.statDb_; }
    static std::array<double, TreeWorker::kNumTimers> TimeSlots(const TreeWorker& w) { return w.timeSlots_; }
    static std::size_t RowShiftSize(const TreeWorker& w) { return w.lpRowShift_.size(); }
    // Calls f(name, vector) for each of the worker's work arrays.
    template <class F>
    static void ForEachWorkArray(const TreeWorker& w, F f) {
        // Element types differ between the arrays (keys, ints, doubles, cut ids), so f must be a
        // generic callable. The list is kept by hand: a work array added to the worker is not
        // visited until it gets a line here.
        f("startKeysCons", w.startKeysCons_);
        f("startKeysVars", w.startKeysVars_);
        f("lpInvPermCons", w.lpInvPermCons_);
        f("lpInvPermVars", w.lpInvPermVars_);
        f("colWork", w.colWork_);
        f("lpPermCons", w.lpPermCons_);
        f("lpPermVars", w.lpPermVars_);
        f("lpRowShift", w.lpRowShift_);
        f("dualWeights", w.dualWeights_);
        f("loadWeights", w.loadWeights_);
        f("rowMaxBnd", w.rowMaxBnd_);
        f("rowMinBnd", w.rowMinBnd_);
        f("varMaxBnd", w.varMaxBnd_);
        f("varMinBnd", w.varMinBnd_);
        f("savedDualWeights", w.savedDualWeights_);
        f("downPath", w.downPath_);
        f("upPath", w.upPath_);
        f("cutOrder", w.cutOrder_);
        f("lpCutIds", w.lpCutIds_);
        f("cutRowStats", w.cutRowStats_);
        f("cutsToAdd", w.cutsToAdd_);
        f("newGlobalCuts", w.newGlobalCuts_);
        f("newGlobalUserCuts", w.newGlobalUserCuts_);
        f("shufflePerm", w.shufflePerm_);
        f("shuffleInvPerm", w.shuffleInvPerm_);
        f("fracVars", w.fracVars_);
        f("fracBasisPos", w.fracBasisPos_);
        f("fracValues", w.fracValues_);
        f("fracWidths", w.fracWidths_);
        f("fracScores", w.fracScores_);
        f("scoreVars", w.scoreVars_);
        f("scoreValues", w.scoreValues_);
        // The last two are held through pointers and are dereferenced here, so both must exist
        // when the walk runs.
        f("branchVars", *w.branchVars_);
        f("globalBndCache", *w.globalBndCache_);
    }
    // Writes the array that TimeSlots copies out; the start marks read by TimerMark live in a
    // separate array and stay as they were.
    static void SetTimeSlot(TreeWorker& w, int i, double v) { w.timeSlots_[static_cast<std::size_t>(i)] = v; }
    static Info<long long>& IntInfo(TreeWorker& w) { return w.intInfo_; }
    static Info<double>& DbInfo(TreeWorker& w) { return w.dbInfo_; }
    static void SetBase(TreeWorker& w, int item, long long v) {
        w.statIntBase_[static_cast<std::size_t>(item)] = v;
    }
    static bool LocalInfeasible(const TreeWorker& w) { return w.localInfeasible_; }
    static void SetLocalInfeasible(TreeWorker& w, bool v) { w.localInfeasible_ = v; }
    static void SetValidFlags(TreeWorker& w, bool v) { w.primValid_ = w.dualValid_ = w.luValid_ = v; }
    static void SetDebugSolObj(TreeWorker& w, double obj) { w.debugSolObj_ = obj; }
    // Chosen for a const worker, and gives a copy. A call with a non-const worker picks the
    // overload further down, which returns a live reference, so store that result by value when a
    // snapshot is wanted.
    static std::array<long long, 8> CompressCounts(const TreeWorker& w) { return w.compressCounts_; }
    // Row i no longer counts as relevant to the node LP: its activity is taken as given.
    static void RemoveLocalRow(TreeWorker& w, int i) { w.localRowList_->RemoveIdx(i); }
    static void RemoveGlobalRow(TreeWorker& w, int i) { w.globalRowList_->RemoveIdx(i); }
    // A compressed node LP: columns permVars[0..lpCols) in the LP, one cut row below the rows,
    // row 0 shifted by shift0.
    static void Compress(TreeWorker& w, int lpCols, const std::vector<int>& permVars, double shift0) {
        // permVars maps a node-LP position to a problem column and the inverse maps back. With
        // lpCols 2 and permVars {0, 2, 1}, column 2 gets position 1 and is in the LP, while column
        // 1 gets position 2, which is not below lpVars_, and is outside.
        w.lpVars_ = lpCols;
        for (std::size_t k = 0; k < permVars.size(); ++k) {
            w.lpPermVars_[k] = permVars[k];
            w.lpInvPermVars_[static_cast<std::size_t>(permVars[k])] = static_cast<int>(k);
        }
        // Comes after the count and both permutations are written, so the refresh sees the
        // finished layout.
        w.RefreshLpColsInOrder();
        w.lpRowShift_[0] = shift0;
        // Only the count changes; no cut row is written here.
        w.numLpCuts_ = 1;
    }

    // --- node-LP state ---
    static Tools& LpTools(TreeWorker& w) { return *w.lpTools_; }
    static void SetFlags(TreeWorker& w, bool prim, bool dual, bool lu) {
        w.primValid_ = prim;
        w.dualValid_ = dual;
        w.luValid_ = lu;
    }
    static std::array<long long, 8>& CompressCounts(TreeWorker& w) { return w.compressCounts_; }
    // lpRow is a position in the node LP, not a problem row. The two differ as soon as SetLpRows
    // has permuted the rows.
    static void SetRowShift(TreeWorker& w, int lpRow, double v) {
        w.lpRowShift_[static_cast<std::size_t>(lpRow)] = v;
    }
    static double RowShift(const TreeWorker& w, int lpRow) {
        return w.lpRowShift_[static_cast<std::size_t>(lpRow)];
    }
    static TvoVector<double>& SavedWeights(TreeWorker& w) { return w.savedDualWeights_; }
    static bool SavedLuValid(const TreeWorker& w) { return w.savedLuValid_; }
    static void SetLpCuts(TreeWorker& w, int numLpCuts) { w.numLpCuts_ = numLpCuts; }
    // Column j leaves / joins the local relevance list; item joins the root path.
    static void RemoveLocalCol(TreeWorker& w, int j) { w.localColList_->RemoveIdx(j); }
    static void AddToRootPath(TreeWorker& w, int item) { w.rootPath_->AddIdx(item, 1); }
    static bool InLocalColList(const TreeWorker& w, int j) { return w.localColList_->IsInVec(j); }
    static bool InGlobalColList(const TreeWorker& w, int j) { return w.globalColList_->IsInVec(j); }
    static bool InLocalRowList(const TreeWorker& w, int i) { return w.localRowList_->IsInVec(i); }
    static bool InGlobalRowList(const TreeWorker& w, int i) { return w.globalRowList_->IsInVec(i); }
    // Local bounds of column j; a fixed column stands fixed in the node solution.
    static void SetLocalColBounds(TreeWorker& w, int j, double lo, double up) {
        // Through the item setters, as the worker writes bounds: arrays and records together.
        RowColData& v = *w.localVars_;
        // Exact equality decides: 3 and 3 give a fixed column, 0 and 3 a range. One-sided and free
        // columns cannot be expressed, so both bounds are expected to be real limits.
        const char key = lo == up ? TvoBndFx : TvoBndRa;
        WriteItemBounds(v, j, key, lo, up);
        // Only fixing touches the node solution. A later call with a wider range leaves the status
        // and value of the earlier fixing in place.
        if (lo == up) {
            w.nodeLpSol_->ModifyKx()[j] = TvoStaFx;
            w.nodeLpSol_->ModifyXx()[j] = lo;
        }
        // The local data is indexed by problem column but the node-LP data by position, so the
        // column is looked up first. A position at or beyond lpVars_ means the column is outside
        // the node LP, and there is no LP bound to write.
        const int col = w.lpInvPermVars_[static_cast<std::size_t>(j)];
        if (col < w.lpVars_) WriteItemBounds(*w.lpVarsData_, col, key, lo, up);
        // The stored primal, dual and factor states were for the old bounds, so none of them may
        // be reused.
        w.primValid_ = w.dualValid_ = w.luValid_ = false;
        // Items number the rows first and the columns after them: with four rows, column 2 is item
        // 6. The call comes last so that it finds the new bounds and value.
        w.UpdateActivityAndSol(w.numCons_ + j);
    }
    // Column j fixed at value in the whole tree (and so at the node).
    static void FixGlobally(TreeWorker& w, int j, double value) {
        WriteItemBounds(*w.globalVars_, j, TvoBndFx, value, value);
        // Equal bounds take the fixed branch there, so the node solution receives the value too.
        SetLocalColBounds(w, j, value, value);
    }
    // The cut goes to the worker's global pool and into the node LP as the next cut row (its id;
    // 0 when it stays out); the next compression rebuilds the node LP with it.
    static std::uint64_t ActivateCut(TreeWorker& w, const DenseCut& cut) {
        // The dense coefficients become index and value pairs without the zeros: {1, 0, -2} gives
        // indices {0, 2} and values {1, -2}.
        std::vector<int> idx;
        std::vector<double> val;
        for (std::size_t j = 0; j < cut.coef.size(); ++j)
            if (cut.coef[j] != 0.0) {
                idx.push_back(static_cast<int>(j));
                val.push_back(cut.coef[j]);
            }
        // A cut the pool already holds (the same redundant row drawn twice) or one beyond the
        // worker's cut rows stays out.
        std::uint64_t id = 0;
        // The order of the two tests matters. The append runs first and fills id, and the row
        // limit is checked only when it succeeds. A cut turned away by the limit is therefore
        // already in the pool although 0 is returned.
        if (!w.CutsAppend(TreeWorkerCutMethodValidGlobal, CutMethodMir, id, cut.key, cut.lo, cut.up,
                          static_cast<int>(idx.size()), idx.data(), val.data(), false) ||
            static_cast<int>(w.activeCuts_.size()) >= w.maxCuts_)
            return 0;
        w.CutsActivate(id, false);
        return id;
    }
    // --- cut record, cut rows and their hand-over ---
    static const TvoVector<std::uint64_t>& LpCutIds(const TreeWorker& w) { return w.lpCutIds_; }
    static TvoVector<std::uint64_t>& CutOrder(TreeWorker& w) { return w.cutOrder_; }
    static int NumLpCuts(const TreeWorker& w) { return w.numLpCuts_; }
    static void SetNumLpCuts(TreeWorker& w, int k) { w.numLpCuts_ = k; }
    static int FreeRows(const TreeWorker& w) { return w.freeCutRows_->size_; }
    static bool IsFreeRow(const TreeWorker& w, int r) { return w.freeCutRows_->IsInVec(r); }
    static int RowOf(const TreeWorker& w, std::uint64_t id) {
        // An id without a cut row gives -1, which cannot be mistaken for row 0.
        const auto it = w.cutRowOf_.find(id);
        return it == w.cutRowOf_.end() ? -1 : it->second;
    }
    static std::size_t RowOfSize(const TreeWorker& w) { return w.cutRowOf_.size(); }
    static std::vector<std::uint64_t> Activated(const TreeWorker& w) { return Keys(w.activatedHere_); }
    static std::vector<std::uint64_t> InActivated(const TreeWorker& w) { return Keys(w.inactivatedHere_); }
    static std::vector<std::uint64_t> ActiveIds(const TreeWorker& w) { return Keys(w.activeCuts_); }
    static int NewCutValue(const TreeWorker& w, std::uint64_t id) {
        // A missing id gives -1, so it stays distinct from a cut stored with value 0.
        const auto it = w.newCuts_.find(id);
        return it == w.newCuts_.end() ? -1 : static_cast<int>(it->second);
    }
    static std::size_t NumNewCuts(const TreeWorker& w) { return w.newCuts_.size(); }
    static std::size_t NumCutRowStats(const TreeWorker& w) { return w.cutRowStats_.size(); }
    // k is a position in the statistics vector, not a cut id, and must be below NumCutRowStats.
    static CutRowStat& RowStat(TreeWorker& w, int k) { return w.cutRowStats_[static_cast<std::size_t>(k)]; }
    static bool Dirty(const TreeWorker& w) { return w.cutMatrixDirty_; }
    static void SetDirty(TreeWorker& w, bool d) { w.cutMatrixDirty_ = d; }
    static Matrix& CutMatrix(TreeWorker& w) { return *w.cutMatrix_; }
    static RowColData& CutRows(TreeWorker& w) { return *w.cutRowsData_; }
    static CutPool& GlobalPool(TreeWorker& w) { return *w.globalCutPool_; }
    static CutPool& LocalPool(TreeWorker& w) { return *w.localCutPool_; }
    static Sol<double>& CutSol2(TreeWorker& w) { return *w.cutSol2_; }
    // Node-LP columns: problem columns perm[0..lpCols) in the LP, the others after them.
    static void SetLpCols(TreeWorker& w, int lpCols, const std::vector<int>& perm) {
        // Sets the same column mapping as Compress but leaves row shifts and the cut count alone.
        // perm should name each problem column once, since one left out keeps its earlier inverse
        // entry.
        w.lpVars_ = lpCols;
        for (std::size_t k = 0; k < perm.size(); ++k) {
            w.lpPermVars_[k] = perm[k];
            w.lpInvPermVars_[static_cast<std::size_t>(perm[k])] = static_cast<int>(k);
        }
        w.RefreshLpColsInOrder();
    }
    static bool LpColsInOrder(const TreeWorker& w) { return w.lpColsInOrder_; }

    // --- moves, node finish, defaults ---
    static std::vector<std::pair<int, int>> RootPath(const TreeWorker& w) {
        std::vector<std::pair<int, int>> out;
        // Only the first size_ entries are in use; the pairs come out in their storage order, not
        // sorted by item.
        for (int p = 0; p < w.rootPath_->size_; ++p)
            out.emplace_back(w.rootPath_->items_[p].idx, w.rootPath_->items_[p].val);
        return out;
    }
    static std::size_t DownPathSize(const TreeWorker& w) { return w.downPath_.size(); }
    static std::size_t UpPathSize(const TreeWorker& w) { return w.upPath_.size(); }
    static TvoVector<char>& StartKeysCons(TreeWorker& w) { return w.startKeysCons_; }
    static TvoVector<char>& StartKeysVars(TreeWorker& w) { return w.startKeysVars_; }
    static RowColBounds& StartVars(TreeWorker& w) { return *w.startVars_; }
    static RowColBounds& StartCons(TreeWorker& w) { return *w.startCons_; }
    static long long CutPrmInt(const TreeWorker& w, int method, int item) {
        // The table is flat, one block of kCutPrmInt entries per method: method 2, item 1 is entry
        // 2 * kCutPrmInt + 1. An item at or above the block width would silently land in the next
        // method's block.
        return w.cutPrmInt_[static_cast<std::size_t>(method * TreeWorker::kCutPrmInt + item)];
    }
    static double CutPrmDb(const TreeWorker& w, int method, int item) {
        return w.cutPrmDb_[static_cast<std::size_t>(method * TreeWorker::kCutPrmDb + item)];
    }
    static void SetCutPrmInt(TreeWorker& w, int method, int item, long long v) {
        w.cutPrmInt_[static_cast<std::size_t>(method * TreeWorker::kCutPrmInt + item)] = v;
    }
    static double CutStatDb(const TreeWorker& w, int method, int item) {
        // Same flat layout, but with this table's own block width; the widths are not
        // interchangeable.
        return w.cutStatDb_[static_cast<std::size_t>(method * TreeWorker::kCutStatDb + item)];
    }
    // Unlike the cut tables, k is the raw index here, with no method offset added.
    static long long DiveStatInt(const TreeWorker& w, std::size_t k) { return w.diveStatInt_[k]; }
    static double DiveStatDb(const TreeWorker& w, std::size_t k) { return w.diveStatDb_[k]; }
    static void SetTiming(TreeWorker& w, bool on) { w.doTiming_ = on; }
    // The clock reading timer i was last started at (0 when it never was).
    static std::int64_t TimerMark(const TreeWorker& w, int i) {
        return w.timers_[static_cast<std::size_t>(i)];
    }
    static bool DebugOnPath(const TreeWorker& w) { return w.debugOnPath_; }
    static bool Busy(const TreeWorker& w) { return w.busy_; }
    static NotificationQueue& OwnQueue(TreeWorker& w) { return *w.ownQueue_; }
    static NodeQueue& Queue(TreeWorker& w) { return *w.nodeQueue_; }
    static void SetLpCons(TreeWorker& w, int rows) {
        // The permutation and its inverse are not touched, so this suits shortening or lengthening
        // the row range. Use SetLpRows when rows move or leave.
        w.lpCons_ = rows;
        UpdateRowsInOrder(w);
    }
    static void UpdateRowsInOrder(TreeWorker& w) {
        // True when the first lpCons_ positions hold their own row number; later positions do not
        // count. For {0, 1, 3} the flag is false with three rows and true with two. An empty range
        // counts as in order.
        w.lpRowsInOrder_ = true;
        for (int k = 0; k < w.lpCons_; ++k)
            w.lpRowsInOrder_ = w.lpRowsInOrder_ && w.lpPermCons_[static_cast<std::size_t>(k)] == k;
    }
    // Node-LP model rows: problem rows perm[k] at node-LP row k, shifted by shifts[k]; the other
    // problem rows are outside the node LP.
    static void SetLpRows(TreeWorker& w, const std::vector<int>& perm, const std::vector<double>& shifts) {
        w.lpCons_ = static_cast<int>(perm.size());
        // Every problem row is first marked as outside by giving it a position equal to lpCons_,
        // which fails a "position < lpCons_" test. With four rows and perm {2, 0}, the inverse
        // becomes {1, 2, 0, 2}: rows 1 and 3 stay outside.
        std::fill(w.lpInvPermCons_.begin(), w.lpInvPermCons_.end(), w.lpCons_);
        for (std::size_t k = 0; k < perm.size(); ++k) {
            w.lpPermCons_[k] = perm[k];
            w.lpInvPermCons_[static_cast<std::size_t>(perm[k])] = static_cast<int>(k);
            // shifts is read in step with perm and so needs at least as many entries.
            w.lpRowShift_[k] = shifts[k];
        }
        UpdateRowsInOrder(w);
    }
    static void SetLpObjConst(TreeWorker& w, double c) { w.lpObjConst_ = c; }
    static Sol<double>& SavedSol(TreeWorker& w) { return *w.savedSol_; }
    // Cut ids known to the worker: in its node LP (active) or not (inactive).
    static void AddCut(TreeWorker& w, std::uint64_t id, bool active) {
        (active ? w.activeCuts_ : w.inactiveCuts_)[id] = 0;
    }
    static bool CutActive(const TreeWorker& w, std::uint64_t id) { return w.activeCuts_.count(id) != 0; }
    static TvoVector<int>& ShufflePerm(TreeWorker& w) { return w.shufflePerm_; }

    // --- branching ---
    static Branch& OwnBranch(TreeWorker& w) { return *w.branch_; }
    static void SetStrongTrialHook(TreeWorker& w, StrongTrialTestHook hook) {
        w.strongTrialTestHook_ = std::move(hook);
    }
    static void SetOptimizeCallback(TreeWorker& w, OptimizeCallback callback, void* user) {
        // Callback and user pointer are replaced together, so a new callback is not paired with
        // the previous one's data.
        w.optimizeCallback_ = callback;
        w.optimizeCallbackUserData_ = user;
    }

private:
    template <class Map>
    static std::vector<std::uint64_t> Keys(const Map& m) {
        // Ids follow the container's own iteration order; sort them before comparing if that order
        // is not guaranteed.
        std::vector<std::uint64_t> out;
        for (const auto& e : m) out.push_back(e.first);
        return out;
    }
};

inline std::unique_ptr<TreeWorker> MakeWorker(LpTestProblem& p, NotificationQueue& queue,
                                              SolutionPool* intPool = nullptr,
                                              OptimizeCallback callback = nullptr, void* userData = nullptr) {
    // The problem's cons, vars and sol are each passed twice, so both arguments of a pair name the
    // same object. Addresses of p's members and a reference to queue go in, which is why neither
    // may be a temporary.
    return std::make_unique<TreeWorker>(p.tools, nullptr, 0, nullptr, nullptr, p.intParams, p.dbParams,
                                        p.intInfo, p.dbInfo, p.m, p.n, &p.cons, &p.vars, &p.cols, &p.rows,
                                        &p.cons, &p.vars, p.sol, p.sol, intPool, nullptr, queue, callback,
                                        userData, 0.0);
}

// The node sequence's call shape of the node-LP solve, without iteration limit or cutoff.
inline OptimizeRet SolveWorkerNodeLp(TreeWorker& w) {
    // These locals only complete the argument list and are dropped on return. A test that needs
    // the iteration count or objective has to call Optimize itself.
    long long iterations = 0;
    double obj = 0.0;
    bool primFeas = false;
    bool dualFeas = false;
    return w.Optimize(LLONG_MAX, DBL_MAX, iterations, obj, primFeas, dualFeas, true, true, true, true, false,
                      true, -1, true, -1, -1, 6, false, 5, false);
}

// Rows: x0 + x1 <= 4, x1 + x2 >= 1, x0 - x2 in [-5, 5], x0 + x1 + x2 <= 10.
// Columns: x0, x1 integer in [0, 10], x2 continuous in [0, 10]; objective x0 + 2 x1 + 3 x2.
struct WorkerProblem : public LpTestProblem {
    WorkerProblem() {
        // Each entry is key, lower, upper, objective, and the key decides which bounds count. In
        // {TvoBndUp, 0, 4, 0} the 0 is a filler, not a lower bound of zero; in {TvoBndLo, 1, 0, 0}
        // the upper 0 is one.
        Build({{TvoBndUp, 0, 4, 0}, {TvoBndLo, 1, 0, 0}, {TvoBndRa, -5, 5, 0}, {TvoBndUp, 0, 10, 0}},
              {{TvoBndRa, 0, 10, 1}, {TvoBndRa, 0, 10, 2}, {TvoBndRa, 0, 10, 3}},
              {{1, 1, 0}, {0, 1, 1}, {1, 0, -1}, {1, 1, 1}});
        // Must follow Build, which sets up the columns these types belong to, and must precede
        // Make. Column 2 keeps the type Build gave it.
        vars.GetTypesRW()[0] = TvoVarTypeInt;
        vars.GetTypesRW()[1] = TvoVarTypeInt;
    }
    std::unique_ptr<TreeWorker> Make(SolutionPool* intPool = nullptr, OptimizeCallback callback = nullptr,
                                     void* userData = nullptr) {
        // Workers made from one problem are handed the same data and the same queue, not copies
        // made here.
        return MakeWorker(*this, queue, intPool, callback, userData);
    }
    // Repeats the objective given to Build, so change both together. The point {0, 1, 0} used by
    // the tests gives 0 + 2 + 0 = 2.
    double Obj(const std::vector<double>& x) const { return x[0] + 2 * x[1] + 3 * x[2]; }
    // A member rather than a local of Make, because the worker is given a reference to it and
    // outlasts that call.
    NotificationQueue queue;
};

}  // namespace tvo

#endif  // TVO_TESTS_TREE_TREEWORKERFIXTURE_H
