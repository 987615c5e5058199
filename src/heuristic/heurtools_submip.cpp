// The sub-MIP environments: compression of the problem the vectors describe, the shuffle, the
// seed from the worker's pool, the nested Mip, the way back of solutions and statistics.
#include "heuristic/heurtools_submip.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "branchselect/branchlog.h"
#include "heuristic/heurtools_filter.h"
#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "memmanager/memstat.h"
#include "mip/branchcut.h"
#include "mip/inference.h"
#include "mip/mip.h"
#include "mip/pseudocost.h"
#include "rowcol/rowcoldata.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/param.h"
#include "tools/randomgenerator.h"
#include "tree/treeworker.h"

namespace tvo {

namespace {

// The status key of a dropped row or fixed column: its new bounds (lo, up) against the bounds of
// the same item in the reference data (key g, lower L, upper U).
char DroppedItemStatus(char g, double lo, double up, double refLo, double refUp, double tol) {
    // The case follows the reference key g, not the item's new key. An item that is free in the
    // reference data has no bound to rest on, so it reaches the default and becomes superbasic.
    switch (g) {
        case TvoBndFx:
            return TvoStaFx;
        case TvoBndLo:
            return std::fabs(lo - refLo) < tol ? TvoStaLo : TvoStaSb;
        case TvoBndRa:
            // The lower bound is tested first and wins when both match. With reference bounds [0,
            // 10], a column fixed at 0 gets TvoStaLo, one fixed at 10 gets TvoStaUp and one fixed
            // at 4 gets TvoStaSb.
            if (std::fabs(lo - refLo) < tol) return TvoStaLo;
            return std::fabs(up - refUp) < tol ? TvoStaUp : TvoStaSb;
        case TvoBndUp:
            return std::fabs(up - refUp) < tol ? TvoStaUp : TvoStaSb;
        default:
            return TvoStaSb;
    }
}

// The current row count, which sizes the environment's row arrays. For the node LP the constructor
// hands tools_ the worker's maximum row count instead.
int EnvRows(TreeWorker& w, bool onNodeLp) {
    return onNodeLp ? w.GetNumConsLp() : w.GetNumCons();
}
int EnvCols(TreeWorker& w, bool onNodeLp) {
    return onNodeLp ? w.GetNumVarsLp() : w.GetNumVars();
}

// The nested solve's figures and the worker slots each is added to.
struct StatTransfer {
    // Just the first count entries of slots are meant. Shorter lists leave the remaining entries
    // zero, which must not be read as a slot.
    BranchCutStatItemInt nested;
    TreeWorkerStatItemInt slots[4];
    int count;
};
const BranchCutStatItemInt kNestedHeurSimIter = BranchCutStatIntHeurFirst;  // feeds TvoInfoIntMipHeurSimIter
// This constant and the two below are offsets from BranchCutStatIntHeurFirst, so they depend on
// the order of that enumeration. Inserting or moving an enumerator there would silently redirect
// the figures.
const BranchCutStatItemInt kNestedDivingSimIter =
    static_cast<BranchCutStatItemInt>(BranchCutStatIntHeurFirst + 1);
const BranchCutStatItemInt kNestedSubMipSimIter =
    static_cast<BranchCutStatItemInt>(BranchCutStatIntHeurFirst + 3);
const BranchCutStatItemInt kNestedSubMipNodes =
    static_cast<BranchCutStatItemInt>(BranchCutStatIntHeurFirst + 4);
// Several rows may feed the same slot, and their figures add up. If the nested solve reports 100
// simplex iterations and 30 under kNestedSubMipSimIter, the worker's
// TreeWorkerStatItemIntHeurSubMippingSimIter grows by 130.
const StatTransfer kTransfers[] = {
    {BranchCutStatIntSimIter,
     {TreeWorkerStatItemIntHeurSimIterDelta, TreeWorkerStatItemIntHeurSimIter,
      TreeWorkerStatItemIntHeurSubMippingSimIterDelta, TreeWorkerStatItemIntHeurSubMippingSimIter},
     4},
    {kNestedDivingSimIter,
     {TreeWorkerStatItemIntHeurDivingSimIterDelta, TreeWorkerStatItemIntHeurDivingSimIter},
     2},
    {kNestedSubMipSimIter,
     {TreeWorkerStatItemIntHeurSubMippingSimIterDelta, TreeWorkerStatItemIntHeurSubMippingSimIter},
     2},
    {kNestedSubMipNodes,
     {TreeWorkerStatItemIntHeurSubMippingNodesDelta, TreeWorkerStatItemIntHeurSubMippingNodes},
     2},
    {BranchCutStatIntNodesSolved,
     {TreeWorkerStatItemIntHeurSubMippingNodesDelta, TreeWorkerStatItemIntHeurSubMippingNodes},
     2},
};

}  // namespace

// Members are built in the order of their declaration, so tools_ exists before the solutions, the
// pool and the vectors that take it. Here rows_ and cols_ are fixed for the environment's life,
// and SetUpMip rejects key and bound vectors of other lengths. The nested Mip is not made yet.
SubMipEnvironment::SubMipEnvironment(Tools& parent, TreeWorker& worker, OptimizeCallback callback,
                                     bool onNodeLp)
    : tools_(parent.GetEnv(), parent, onNodeLp ? worker.GetMaxRows() : worker.GetNumCons(),
             onNodeLp ? worker.GetMaxCols() : worker.GetNumVars()),
      watchPoint_(tools_),
      worker_(&worker),
      onNodeLp_(onNodeLp),
      rows_(EnvRows(worker, onNodeLp)),
      cols_(EnvCols(worker, onNodeLp)),
      startSol_(&tools_),
      result_(&tools_),
      pool_(&tools_),
      handle_(),
      callback_(callback),
      fixedActivity_(HeuristicVector<double>(tools_)),
      rowPos_(HeuristicVector<int>(tools_)),
      colPos_(HeuristicVector<int>(tools_)),
      rowOrder_(HeuristicVector<int>(tools_)),
      colOrder_(HeuristicVector<int>(tools_)) {
    // The generator starts from the worker's random seed parameter, so the same parameter gives
    // each environment the same starting state. The handle stores addresses of members, which
    // holds because the environment cannot be copied and the handle dies with it.
    TVO_TRY {
        tools_.SetSeed(
            static_cast<std::uint32_t>(worker.GetIntParam().GetElem(TvoPrmIntRandomSeed).Get(ParamCur)));
        intInfo_.SetUp();
        dbInfo_.SetUp();
        handle_.intInfo = &intInfo_;
        handle_.dbInfo = &dbInfo_;
        handle_.tools = &tools_;
    }
    TVO_CATCH
}

// Defined here because the header merely forward-declares Mip, and deleting it needs the full
// type.
SubMipEnvironment::~SubMipEnvironment() {
    // The nested Mip was given pointers to the start solution, the pool, the info objects and the
    // handle, so it goes before any member is destroyed.
    mip_.reset();
}

// Compress compares dropped rows with these bounds. In the global case they are the worker's
// global bounds, whereas FreeTestCons reads the local ones.
const RowColData& SubMipEnvironment::RefCons() {
    return onNodeLp_ ? worker_->GetLpCons() : worker_->GetGlobalCons();
}
const RowColData& SubMipEnvironment::RefVars() {
    return onNodeLp_ ? worker_->GetLpVars() : worker_->GetGlobalVars();
}
const Matrix& SubMipEnvironment::ByCol() {
    return onNodeLp_ ? worker_->GetLpMatrixByCol() : worker_->GetMatrixByCol();
}
const Matrix& SubMipEnvironment::ByRow() {
    return onNodeLp_ ? worker_->GetLpMatrixByRow() : worker_->GetMatrixByRow();
}
// For the node LP this is the same data as RefCons. For the global problem it is the worker's
// local row data, so MapBack judges a dropped row by its local key.
const RowColData& SubMipEnvironment::FreeTestCons() {
    return onNodeLp_ ? worker_->GetLpCons() : worker_->GetLocalCons();
}

// Steps 3 to 7: orders, dropped and fixed items, shuffles, positions.
void SubMipEnvironment::Compress(const SubMipVectors& v, double tol, int& kept, int& free) {
    // Both order arrays are filled from two ends: items that stay go to the front, dropped or
    // fixed ones to the back. Positions below kept or free are therefore the nested indices, and
    // the rest is the tail that SetUpMip and MapBack walk separately.
    const int m = rows_;
    const int n = cols_;
    result_.ExpandCons(m);
    result_.ExpandVars(n);
    rowPos_.assign(static_cast<std::size_t>(m), 0);
    rowOrder_.assign(static_cast<std::size_t>(m), 0);
    colPos_.assign(static_cast<std::size_t>(n), 0);
    colOrder_.assign(static_cast<std::size_t>(n), 0);
    const RowColData& rc = RefCons();
    const RowColData& rv = RefVars();
    char* ks = result_.ModifyKs();
    double* xs = result_.ModifyXs();
    char* kx = result_.ModifyKx();
    double* xx = result_.ModifyXx();
    int front = 0;
    int back = m;
    for (int i = 0; i < m; ++i) {
        const auto at = static_cast<std::size_t>(i);
        // With five rows of which 1 and 3 are keyed free, rowOrder_ becomes 0, 2, 4, 3, 1 and kept
        // is 3. The tail ends up in descending order.
        if (v.consKeys[at] != TvoBndFr) {
            rowOrder_[static_cast<std::size_t>(front++)] = i;
            continue;
        }
        // Written straight into result_ under the original row number. MapBack fills in the kept
        // rows and leaves this entry alone unless the row is also free in FreeTestCons.
        ks[i] = DroppedItemStatus(rc.GetKeys()[i], v.consLos[at], v.consUps[at], rc.GetLos()[i],
                                  rc.GetUps()[i], tol);
        // A provisional activity: MapBack replaces it with the computed one for rows that are free
        // in FreeTestCons.
        xs[i] = v.consLos[at];
        rowOrder_[static_cast<std::size_t>(--back)] = i;
    }
    kept = front;
    front = 0;
    back = n;
    for (int j = 0; j < n; ++j) {
        const auto at = static_cast<std::size_t>(j);
        if (v.varKeys[at] != TvoBndFx) {
            colOrder_[static_cast<std::size_t>(front++)] = j;
            continue;
        }
        kx[j] = DroppedItemStatus(rv.GetKeys()[j], v.varLos[at], v.varUps[at], rv.GetLos()[j], rv.GetUps()[j],
                                  tol);
        // A fixed column's value is its lower bound. It stays in result_ for every later
        // conversion, and MapBack relies on it when it computes row activities.
        xx[j] = v.varLos[at];
        colOrder_[static_cast<std::size_t>(--back)] = j;
    }
    free = front;
    // Just the leading part is shuffled. Moving a tail entry forward would put a dropped row or
    // fixed column into the nested problem.
    ShuffleBackward(tools_, rowOrder_.data(), kept);
    ShuffleBackward(tools_, colOrder_.data(), free);
    // The inverse of the order, built after the shuffle and for all rows, dropped ones included.
    // For the order 0, 2, 4, 3, 1 the positions of rows 0 to 4 are 0, 4, 1, 3, 2.
    for (int k = 0; k < m; ++k) rowPos_[static_cast<std::size_t>(rowOrder_[static_cast<std::size_t>(k)])] = k;
    for (int k = 0; k < n; ++k) colPos_[static_cast<std::size_t>(colOrder_[static_cast<std::size_t>(k)])] = k;
}

// Step 13: the start solution from a pool entry of the worker, added to the environment's pool.
void SubMipEnvironment::Seed(int kept, int free, const RowColData& subCons, const RowColData& subVars) {
    // With an empty worker pool nothing is added, and the nested Mip starts with an empty pool_.
    SolutionPool& pool = worker_->GetSolutionPool();
    const int s = pool.GetSize();
    if (s < 1) return;
    int chosen = 0;
    if (!worker_->IsRootNode()) {
        // Away from the root an entry is drawn at random, rounding to the nearest index; at the
        // root entry 0 is taken without a draw. With four entries a draw of 0.5 gives 1.5, which
        // rounds to index 2. The minimum keeps the index inside the pool.
        const double x = (s - 1) * worker_->GetTools().GetGenerator()();
        chosen = std::min(static_cast<int>(x > 0 ? std::floor(x + 0.5) : std::ceil(x - 0.5)), s - 1);
    }
    // Read in place: nothing below changes the worker's pool.
    const Sol<double>& seed = pool.ViewSolution(chosen);
    const SolFound found = pool.GetFoundMethod(chosen);
    const int m = worker_->GetNumCons();
    char* ks = startSol_.ModifyKs();
    double* xs = startSol_.ModifyXs();
    char* kx = startSol_.ModifyKx();
    double* xx = startSol_.ModifyXx();
    const TvoVector<int>& permCons = worker_->GetLpPermCons();
    const TvoVector<int>& permVars = worker_->GetLpPermVars();
    // Here k is the nested row and r the row in the space of the vectors. fixedActivity_ is
    // already indexed by nested position, so it takes k, while the seed takes r or the worker row
    // behind it.
    for (int k = 0; k < kept; ++k) {
        const int r = rowOrder_[static_cast<std::size_t>(k)];
        const double fixed = fixedActivity_[static_cast<std::size_t>(k)];
        if (!onNodeLp_) {
            ks[k] = seed.GetKs()[r];
            xs[k] = seed.GetXs()[r] - fixed;
            continue;
        }
        // A node LP row is translated to its worker row before the seed is read, since the pool's
        // solutions are in the worker's space.
        const int wr = permCons[static_cast<std::size_t>(r)];
        if (wr < m) {
            // The node LP row's bounds are the worker row's less its shift.
            ks[k] = seed.GetKs()[wr];
            xs[k] = seed.GetXs()[wr] - worker_->GetLpRowShift(r) - fixed;
            continue;
        }
        // A cut row stands for no worker row: its activity at the seed's column values.
        int len = 0;
        const int* idx = nullptr;
        const double* val = nullptr;
        // The row's entries are node LP columns, so each index goes through permVars before the
        // seed's value is looked up. The sum covers the fixed columns too, which is why their
        // share is taken off afterwards.
        ByRow().GetVecPtr(r, len, idx, val);
        double act = 0.0;
        for (int t = 0; t < len; ++t)
            act += val[t] * seed.GetXx()[permVars[static_cast<std::size_t>(idx[t])]];
        // The seed holds no status for a cut row, so the row is entered as basic.
        ks[k] = TvoStaBa;
        xs[k] = act - fixed;
    }
    for (int k = 0; k < free; ++k) {
        const int c = colOrder_[static_cast<std::size_t>(k)];
        // For the global problem the column number is already the worker's; for the node LP it has
        // to be translated.
        const int wc = onNodeLp_ ? permVars[static_cast<std::size_t>(c)] : c;
        kx[k] = seed.GetKx()[wc];
        xx[k] = seed.GetXx()[wc];
    }
    // The entry is added against the nested bounds and objective constant, so Seed must run after
    // SetUpMip has moved the fixed columns' share into both.
    pool_.Add(startSol_, subCons, subVars, objConst_, 0, 0, found, true);
}

// The order of steps matters: Compress sets the permutations, the bounds are copied in nested
// order, the fixed columns are moved into the constant and the row bounds, and then Seed and the
// nested Mip use the finished data. The submatrix is cut with the same two order arrays, so its
// rows and columns match subCons and subVars.
void SubMipEnvironment::SetUpMip(const SubMipVectors& v) {
    TVO_TRY {
        TreeWorker& w = *worker_;
        const int m = rows_;
        const int n = cols_;
        const Matrix& byCol = ByCol();
        const double tol = w.GetDbParam().GetElem(TvoPrmDbSimTolPrim).Get(ParamCur);
        RowColData subCons(tools_, MemStatRowColData);
        RowColData subVars(tools_, MemStatRowColData);
        objConst_ = onNodeLp_ ? w.GetLpObjConst() : w.GetObjConst();

        if (static_cast<int>(v.consKeys.size()) != m || static_cast<int>(v.consLos.size()) != m ||
            static_cast<int>(v.consUps.size()) != m || static_cast<int>(v.varKeys.size()) != n ||
            static_cast<int>(v.varLos.size()) != n || static_cast<int>(v.varUps.size()) != n)
            TVO_THROW(TvoRetPosBug);
        int kept = 0;
        int free = 0;
        Compress(v, tol, kept, free);

        if (onNodeLp_) startSol_.Clear(true);
        startSol_.ExpandCons(kept);
        startSol_.ExpandVars(free);
        subCons.Expand(kept);
        subVars.Expand(free);
        char* ct = subCons.GetTypesRW();
        double* cw = subCons.GetBranchWeightsRW();
        for (int k = 0; k < kept; ++k) {
            const auto r = static_cast<std::size_t>(rowOrder_[static_cast<std::size_t>(k)]);
            ct[k] = v.consTypes[r];
            cw[k] = v.consWeights[r];
            // Key and bounds come from the vectors, not from the reference data, so any narrowing
            // done there reaches the nested problem.
            subCons.SetKeyI(k, v.consKeys[r]);
            subCons.SetObjI(k, 0.0);
            subCons.SetLoI(k, v.consLos[r]);
            subCons.SetUpI(k, v.consUps[r]);
        }
        char* vt = subVars.GetTypesRW();
        double* vw = subVars.GetBranchWeightsRW();
        for (int k = 0; k < free; ++k) {
            const auto c = static_cast<std::size_t>(colOrder_[static_cast<std::size_t>(k)]);
            vt[k] = v.varTypes[c];
            vw[k] = v.varWeights[c];
            subVars.SetKeyI(k, v.varKeys[c]);
            subVars.SetObjI(k, v.varObj[c]);
            subVars.SetLoI(k, v.varLos[c]);
            subVars.SetUpI(k, v.varUps[c]);
        }
        Matrix subMatrix(byCol, kept, rowOrder_.data(), free, colOrder_.data(), 0.0, 0);

        fixedActivity_.assign(static_cast<std::size_t>(m), 0.0);
        for (int k = free; k < n; ++k) {
            // The tail of colOrder_ holds the fixed columns. A column of any other kind here would
            // be lost from the nested problem, so it raises an error.
            const int c = colOrder_[static_cast<std::size_t>(k)];
            if (v.varKeys[static_cast<std::size_t>(c)] != TvoBndFx) TVO_THROW(TvoRetPosBug);
            const double value = v.varLos[static_cast<std::size_t>(c)];
            // A column fixed at zero adds nothing to the objective or to any row.
            if (value == 0.0) continue;
            // A column with cost 2 fixed at 3 adds 6 to the constant. With coefficient 4 in a row,
            // it also adds 12 to that row's fixed activity.
            objConst_ += v.varObj[static_cast<std::size_t>(c)] * value;
            int len = 0;
            const int* idx = nullptr;
            const double* val = nullptr;
            byCol.GetVecPtr(c, len, idx, val);
            // Amounts are stored by position in rowOrder_, not by row number. Dropped rows collect
            // theirs too, at positions from kept on, which is why the vector has m entries.
            for (int t = 0; t < len; ++t)
                fixedActivity_[static_cast<std::size_t>(rowPos_[static_cast<std::size_t>(idx[t])])] +=
                    val[t] * value;
        }
        if (free < n) {
            for (int k = 0; k < kept; ++k) {
                const char key = subCons.GetKeys()[k];
                const double shift = fixedActivity_[static_cast<std::size_t>(k)];
                // Only a side that the key says exists is shifted. A row bounded by [5, 20] with
                // fixed activity 12 becomes [-7, 8] over the free columns.
                if (HasLoBound(key)) subCons.SetLoI(k, subCons.GetLos()[k] - shift);
                if (HasUpBound(key)) subCons.SetUpI(k, subCons.GetUps()[k] - shift);
            }
        }
        if (!onNodeLp_ &&
            (subCons.GetSize() != kept || subVars.GetSize() != free || startSol_.GetNumCons() != kept ||
             startSol_.GetNumVars() != free || !subMatrix.IsColOrder() || subMatrix.GetVars() != free ||
             subMatrix.GetCons() != kept))
            TVO_THROW(TvoRetPosBug);

        Seed(kept, free, subCons, subVars);
        const int level = static_cast<int>(w.StatGetInt(TreeWorkerStatItemIntSubMipLevel, false)) + 1;
        // The nested Mip copies the worker's parameters into its own.
        mip_ = std::make_unique<Mip>(tools_, kept, free, w.GetIntParam(), w.GetDbParam(), objConst_, subCons,
                                     subVars, subMatrix, 0, nullptr, nullptr, history_, &startSol_, &pool_,
                                     &intInfo_, &dbInfo_, level, nullptr, callback_, &handle_,
                                     w.GetOptimizeCallbackUserData());
        watchPoint_.MarkNestedBuilt();
    }
    TVO_CATCH
}

// Needs SetUpMip to have run, since the sizes come from the nested Mip. Each call overwrites the
// kept rows and free columns of result_, so a caller must copy the result before converting the
// next solution.
void SubMipEnvironment::MapBack(const Sol<double>& subSol) {
    const int kept = mip_->GetNumCons();
    const int free = mip_->GetNumVars();
    char* ks = result_.ModifyKs();
    double* xs = result_.ModifyXs();
    char* kx = result_.ModifyKx();
    double* xx = result_.ModifyXx();
    for (int k = 0; k < kept; ++k) {
        const int r = rowOrder_[static_cast<std::size_t>(k)];
        ks[r] = subSol.GetKs()[k];
        // Undoes the shift of the row bounds: a nested activity of 8 with fixed activity 12 is 20
        // in the original row.
        xs[r] = fixedActivity_[static_cast<std::size_t>(k)] + subSol.GetXs()[k];
    }
    // Fixed columns are left out because Compress has already stored their status and value.
    for (int k = 0; k < free; ++k) {
        const int c = colOrder_[static_cast<std::size_t>(k)];
        kx[c] = subSol.GetKx()[k];
        xx[c] = subSol.GetXx()[k];
    }
    const RowColData& test = FreeTestCons();
    const Matrix& byRow = ByRow();
    // This must follow the column loop, because the activities are computed from the complete
    // column values, free and fixed.
    for (int k = kept; k < rows_; ++k) {
        const int r = rowOrder_[static_cast<std::size_t>(k)];
        // A dropped row that has a bound in this data keeps the status and value Compress gave it.
        if (test.GetKeys()[r] != TvoBndFr) continue;
        int len = 0;
        const int* idx = nullptr;
        const double* val = nullptr;
        byRow.GetVecPtr(r, len, idx, val);
        double act = 0.0;
        for (int t = 0; t < len; ++t) act += val[t] * xx[idx[t]];
        xs[r] = act;
        ks[r] = TvoStaBa;
    }
}

// result_ is a buffer shared by all conversions, so a copy is returned and stays valid when the
// next solution is mapped.
Sol<double> SubMippingGlobal::ConvertSol(const Sol<double>& subSol) {
    TVO_TRY {
        MapBack(subSol);
        result_.SetSolStatus(TvoSolStatIntFeas);
        result_.SetDefined();
        return Sol<double>(result_);
    }
    TVO_CATCH
}

// Statistics are handed over on every call, and added rather than set, so calling this twice for
// one solve would count it twice. The global environment also adds the nested heuristics'
// iterations to the worker's total. Merging the branching knowledge is the optional second part.
void SubMipEnvironment::UpdateWorker(bool inference, bool branchLog, bool pseudoCost) {
    TVO_TRY {
        TreeWorker& w = *worker_;
        Mip& mip = *mip_;
        const long long heurIter = mip.StatGetInt(kNestedHeurSimIter, false);
        if (!onNodeLp_) w.StatIncInt(TreeWorkerStatItemIntSimIter, heurIter);
        w.StatIncInt(TreeWorkerStatItemIntHeurSimIterDelta, heurIter);
        w.StatIncInt(TreeWorkerStatItemIntHeurSimIter, heurIter);
        for (const StatTransfer& t : kTransfers) {
            const long long x = mip.StatGetInt(t.nested, false);
            for (int s = 0; s < t.count; ++s) w.StatIncInt(t.slots[s], x);
        }
        w.StatIncInt(TreeWorkerStatItemIntHeurSubMippingDelta, 1);
        w.StatIncInt(TreeWorkerStatItemIntHeurSubMipping, 1);

        if (!(inference || branchLog || pseudoCost) || (!onNodeLp_ && !w.IsRootNode())) return;
        const int kept = mip.GetNumCons();
        const int free = mip.GetNumVars();
        const int m = w.GetNumCons();
        TvoVector<int> map = HeuristicVector<int>(tools_);
        map.resize(static_cast<std::size_t>(kept + free));
        for (int k = 0; k < kept; ++k) {
            // The map numbers rows first and columns after them, on both sides. With kept 3 and m
            // 5, nested column 0 standing for worker column 4 gives map[3] = 9.
            const int r = rowOrder_[static_cast<std::size_t>(k)];
            const int wr = onNodeLp_ ? w.GetLpPermCons()[static_cast<std::size_t>(r)] : r;
            // A cut row of the node LP has no worker row (its mapped index m would be column 0).
            map[static_cast<std::size_t>(k)] = wr < m ? wr : -1;
        }
        for (int k = 0; k < free; ++k) {
            const int c = colOrder_[static_cast<std::size_t>(k)];
            map[static_cast<std::size_t>(kept + k)] =
                m + (onNodeLp_ ? w.GetLpPermVars()[static_cast<std::size_t>(c)] : c);
        }
        if (inference) {
            // The same nested data goes into the difference store and the full store, here and in
            // the two blocks below. Updating just one would let them drift apart.
            w.GetInferenceDiff().UpdateInferenceIdx(mip.GetInference(), map);
            w.GetInference().UpdateInferenceIdx(mip.GetInference(), map);
        }
        if (branchLog) {
            w.GetBranchLogDiff().UpdateBranchLogIdx(mip.GetBranchLog(), map);
            w.GetBranchLog().UpdateBranchLogIdx(mip.GetBranchLog(), map);
        }
        if (pseudoCost) {
            w.GetPseudoCostDiff().UpdatePseudoCostIdx(mip.GetPseudoCost(), map);
            w.GetPseudoCost().UpdatePseudoCostIdx(mip.GetPseudoCost(), map);
        }
    }
    TVO_CATCH
}

}  // namespace tvo
