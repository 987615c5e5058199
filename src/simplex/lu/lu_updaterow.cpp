// The elimination inside a Forrest-Tomlin update: the replaced row's entries at the steps before
// its new step are eliminated with the rows of U. The multipliers form the update's row eta (written
// straight into L); what is left at the new step and after is the new U row. Depth-first,
// bitmap or dense, chosen by the expected size of the result.
#include <algorithm>
#include <cmath>

#include "simplex/lu/lu.h"
#include "simplex/lu/lumem.h"
#include "simplex/lu/lupool.h"
#include "simplex/lu/lusolveutil.h"

namespace tvo {

using lusolve::Dropped;

namespace {

// One elimination step at row i: takes val[i] out and, unless its multiplier drops, stores the
// multiplier, records its size and eliminates with row i of U.
template <class LuReal, class Store>
inline void EliminateStep(const UMatrix<LuReal>& row, const LuReal* invdiag, int i, LuReal* val, LuReal tol,
                          LuReal& maxAbs, long long& touch, Store store) {
    // Example: v = 6 with pivot 2 gives invdiag 0.5 and multiplier 3; an entry 4 of row i in
    // column j then lowers val[j] by 12. The U row holds no pivot, so eliminating with it would
    // not clear val[i]; that is done here, before either early return.
    const LuReal v = val[i];
    val[i] = 0;
    if (v == LuReal(0)) return;
    const LuReal mult = invdiag[i] * v;
    if (Dropped(mult, tol)) return;
    store(i, mult);
    maxAbs = std::max(maxAbs, static_cast<LuReal>(std::fabs(mult)));
    touch += row.size_[i];
    lusolve::EliminateLine(row, i, mult, val);
}

}  // namespace

// On entry idx lists the n positions of the replaced row and val holds their values. On return val
// is zero at the steps before newStep, idx lists the n positions left from newStep on, and etaEnd
// has moved past the multipliers written. Update reserves newStep - oldStep slots for them, enough
// for one multiplier per step. The methods differ in how they find the rows to eliminate; each
// must take a row after the rows that change its value.
template <class LuReal>
void Lu<LuReal>::BtranAutoUUpdate(int& n, int* idx, LuReal* val, int firstStep, int oldStep, int newStep,
                                  LuReal& maxAbs, long long& etaEnd, LuReal tol) {
    TVO_TRY {
        const int m = dim_;
        const LuSolveWhere where = BtranUUpdate;
        const double d = m;
        int h;
        if (m < 10000)
            h = std::min(400, static_cast<int>(0.06 * d));
        else if (m < 50000)
            h = std::min(1600, static_cast<int>(0.05 * d));
        else if (m < 100000)
            h = std::min(2000, static_cast<int>(0.04 * d));
        else
            h = std::min(4000, static_cast<int>(0.03 * d));
        // Growth of earlier update rows, the counters read through their low 32 bits.
        const LuCounter* c = solvestats_.site[where].module[LuStatModuleU].cur;
        const int in = c[LuStatNzIn].AsInt();
        double ratio = c[LuStatNzOut].AsInt();
        if (in > 0) ratio /= in;
        if (ratio < 1) ratio = 1;
        const double estimate = std::trunc(static_cast<double>(n) * ratio);

        int method = forcedmethod_[2];
        if (method < 0) {
            // With m = 20000, h is 1000. 300 entries at an earlier growth of 2 give an estimate of
            // 600: depth-first. An estimate of 1200 goes to the bitmap when newStep is 5000 (limit
            // 1500) and to the dense loop when newStep is 15000 (limit 500). A forced method of 0
            // or more skips the choice.
            if (estimate < h)
                method = static_cast<int>(LuSolveMethod::Dfs);
            else if (estimate < static_cast<int>(0.1 * static_cast<double>(m - newStep)))
                method = static_cast<int>(LuSolveMethod::SemiSparse);
            else
                method = static_cast<int>(LuSolveMethod::Dense);
        }
        if (method == static_cast<int>(LuSolveMethod::Dfs)) {
            BtranUDFS(n, idx, val, oldStep, newStep, maxAbs, etaEnd, where, tol);
            return;
        }
        if (method == static_cast<int>(LuSolveMethod::SemiSparse)) {
            BtranSemiSparseU(n, idx, val, firstStep, oldStep, newStep, maxAbs, etaEnd, where, tol);
            return;
        }

        const UMatrix<LuReal>& row = u_.row_;
        const int nIn = n;
        const long long etaStart = etaEnd;
        long long touch = 0;
        auto store = [&](int i, LuReal mult) { StoreMultiplier(etaEnd, i, mult); };
        for (int s = firstStep; s < newStep; ++s)
            EliminateStep(row, invdiag_, rowperm_.perm_[s], val, tol, maxAbs, touch, store);
        n = 0;
        for (int s = newStep; s < m; ++s) {
            // The dense loop records no fill as it appears, so the list is rebuilt from the
            // values, in step order. Dropped values must be zeroed here: Update clears its work
            // vector through this list, and one left off it would return to the zero pool with a
            // value in it.
            const int i = rowperm_.perm_[s];
            if (Dropped(val[i], tol))
                val[i] = 0;
            else
                idx[n++] = i;
        }
        CountSolve(where, LuStatModuleU, LuStatCalls, LuStatCounterCount + LuStatCalls, nIn,
                   n + static_cast<int>(etaEnd - etaStart), touch);
        AddStat(where, LuStatModuleU, LuStatDense, 1);
    }
    TVO_CATCH
}

// Visits the marked steps in ascending order, marking fill as it appears. U's rows reach later
// steps only, so a new mark lies ahead of the walk and a value is final when its step comes up.
// Unlike the dense loop, this leaves values below tol on the list; Update drops them when it
// stores the row.
template <class LuReal>
void Lu<LuReal>::BtranSemiSparseU(int& n, int* idx, LuReal* val, int firstStep, int oldStep, int newStep,
                                  LuReal& maxAbs, long long& etaEnd, LuSolveWhere where, LuReal tol) {
    TVO_TRY {
        (void)oldStep;
        const int m = dim_;
        const UMatrix<LuReal>& row = u_.row_;
        const int* stepOf = rowperm_.invperm_;
        LuZeroVec<int> inPool(tools_, m, __FILE__, __LINE__);
        int* inBitmap = inPool.Get();  // 1: marked in the bitmap, 2: on the list
        int* bitmap = solvemarks_;
        const int nIn = n;
        const long long etaStart = etaEnd;
        n = 0;
        for (int p = 0; p < nIn; ++p) {
            const int i = idx[p];
            if (stepOf[i] < newStep) {
                // Bits stand for steps, not rows, so that the walk meets them in elimination
                // order; inBitmap is indexed by row.
                lusolve::StepBitmapMark(bitmap, stepOf[i]);
                inBitmap[i] = 1;
            } else {
                inBitmap[i] = 2;
                // Compacts idx in place: n never passes p, so no unread entry is overwritten.
                idx[n++] = i;
            }
        }
        if (firstStep < newStep) {
            // The walk starts at the 64-step block that holds firstStep, so firstStep = 130 begins
            // at block 2. Marks set by the callback can fall into the block being walked and have
            // to be visited as well.
            lusolve::StepBitmapWalk(bitmap, firstStep / 64, lusolve::StepBitmapBlocks(newStep), [&](int s) {
                const int i = rowperm_.perm_[s];
                const LuReal v = val[i];
                val[i] = 0;
                // Resets the flag as the walk goes, since the array returns to a pool of zeros;
                // the flags of listed rows are reset after the walk. Row i cannot be marked again,
                // because the rows still to come reach later steps only.
                inBitmap[i] = 0;
                // Fill can cancel to exactly zero, and such a row needs no multiplier.
                if (v == LuReal(0)) return;
                const LuReal mult = invdiag_[i] * v;
                if (Dropped(mult, tol)) return;
                StoreMultiplier(etaEnd, i, mult);
                maxAbs = std::max(maxAbs, static_cast<LuReal>(std::fabs(mult)));
                for (long long q = row.begin_[i]; q < row.begin_[i] + row.size_[i]; ++q) {
                    const int j = row.idx_[q];
                    // The value changes whether or not j is known already; the flag decides just
                    // whether j is recorded, so a position enters the list once and idx cannot
                    // outgrow m.
                    val[j] -= row.val_[q] * mult;
                    if (inBitmap[j] != 0) continue;
                    if (stepOf[j] < newStep) {
                        lusolve::StepBitmapMark(bitmap, stepOf[j]);
                        inBitmap[j] = 1;
                    } else {
                        inBitmap[j] = 2;
                        idx[n++] = j;
                    }
                }
            });
        }
        for (int p = 0; p < n; ++p) inBitmap[idx[p]] = 0;
        CountSolve(where, LuStatModuleU, LuStatCalls, LuStatCounterCount + LuStatCalls, nIn,
                   n + static_cast<int>(etaEnd - etaStart), 0);
        AddStat(where, LuStatModuleU, LuStatSemiSparse, 1);
    }
    TVO_CATCH
}

// The symbolic half of the depth-first method: finds which rows the elimination can reach,
// touching val only to zero dropped starts. Rows with entries go to the front of dfsList, rows
// without entries to its back, and positions from newStep on back into idx. Each row is stamped
// when recorded, so the two ends of dfsList cannot meet within dim slots.
template <class LuReal>
void Lu<LuReal>::BtranUDFSReach(LuReal tol, Tools* tools, int dim, int oldStep, int newStep, int& n, int* idx,
                                LuReal* val, int& numNodes, int& numLeaves, int* dfsList,
                                const long long* uStart, const int* uIdx, const int* uLen, const int* stepOf,
                                long long& touch) {
    TVO_TRY {
        (void)oldStep;
        LuCheckRowPool(tools, dim);
        SmartPtrPool<MarkArray> visitedPool(tools, 0, __FILE__, __LINE__);
        SmartPtrPool<int> stackPool(tools, 0, __FILE__, __LINE__);
        SmartPtrPool<int> nextPool(tools, 0, __FILE__, __LINE__);
        SmartPtrPool<int> fillPool(tools, 0, __FILE__, __LINE__);
        MarkArray* visited = visitedPool.GetPtr();
        int* marks = visited->GetMarks();
        const int stamp = visited->marker_;
        int* stack = stackPool.GetPtr();
        int* next = nextPool.GetPtr();
        int* fill = fillPool.GetPtr();
        int numFill = 0;
        int kept = 0;
        touch = 0;
        auto leaf = [&](int i) {
            marks[i] = stamp;
            // Leaves grow downward from the end: with dim = 10 the first goes to slot 9 and the
            // second to slot 8, and BtranUDFS reads them from dim - numLeaves up.
            dfsList[dim - ++numLeaves] = i;
        };
        auto begin = [uStart](int i) { return uStart[i]; };
        auto len = [uLen](int i) { return uLen[i]; };
        // Rows from the new step on are not searched: they are collected as fill.
        auto descend = [&](int j) {
            if (stepOf[j] >= newStep) {
                marks[j] = stamp;
                // Fill waits in its own buffer because idx still holds starts that have not been
                // read.
                fill[numFill++] = j;
                return false;
            }
            // A row with no entries changes nothing when eliminated; it yields a multiplier at
            // most, so it needs no place in the order.
            if (uLen[j] == 0) {
                leaf(j);
                return false;
            }
            touch += uLen[j];
            return true;
        };
        auto finish = [&](int i) {
            marks[i] = stamp;
            // A row is recorded after all it reaches. If row 1 leads to 2 and 2 to 3, the list
            // reads 3, 2, 1, and the backward pass in BtranUDFS eliminates 1, 2, 3. Stamping this
            // late is enough: U has no cycles, so no path returns to a row still on the stack.
            dfsList[numNodes++] = i;
        };
        for (int p = 0; p < n; ++p) {
            const int i = idx[p];
            // A dropped start is not stamped, so another start may still reach it; its value then
            // builds up from zero.
            if (Dropped(val[i], tol)) {
                val[i] = 0;
                continue;
            }
            // Also covers a start from newStep on that an earlier search collected as fill, which
            // would otherwise be listed twice.
            if (marks[i] == stamp) continue;
            if (stepOf[i] >= newStep) {
                marks[i] = stamp;
                // kept never exceeds p, so this overwrites no unread start; the fill is appended
                // behind the kept positions after the loop.
                idx[kept++] = i;
                continue;
            }
            if (uLen[i] == 0) {
                leaf(i);
                continue;
            }
            touch += uLen[i];
            lusolve::DepthFirstPostorder(i, uIdx, begin, len, stack, next, marks, stamp, descend, finish);
        }
        for (int p = 0; p < numFill; ++p) idx[kept + p] = fill[p];
        n = kept + numFill;
        visited->IncMarker(1);
    }
    TVO_CATCH
}

// The numeric half: BtranUDFSReach fixes the rows and their order, then the nodes are eliminated
// from the back of the post-order and the leaves follow. The list may still hold positions whose
// values cancelled or fall below tol, which Update sorts out.
template <class LuReal>
void Lu<LuReal>::BtranUDFS(int& n, int* idx, LuReal* val, int oldStep, int newStep, LuReal& maxAbs,
                           long long& etaEnd, LuSolveWhere where, LuReal tol) {
    TVO_TRY {
        const int m = dim_;
        const UMatrix<LuReal>& row = u_.row_;
        LuCheckRowPool(tools_, m);
        SmartPtrPool<int> dfsPool(tools_, 0, __FILE__, __LINE__);
        int* dfsList = dfsPool.GetPtr();
        const int nIn = n;
        int numNodes = 0;
        int numLeaves = 0;
        long long touch = 0;
        BtranUDFSReach(tol, tools_, m, oldStep, newStep, n, idx, val, numNodes, numLeaves, dfsList,
                       row.begin_, row.idx_, row.size_, rowperm_.invperm_, touch);
        AddStat(where, LuStatModuleU, LuStatDfsNzOut, numNodes);
        AddStat(where, LuStatModuleU, LuStatDfsNzTouch, touch);
        AddStat(where, LuStatModuleU, LuStatNzTouch, touch);

        // The search only passes through rows before the new step; checked before any value moves.
        for (int k = 0; k < numNodes; ++k)
            if (rowperm_.invperm_[dfsList[k]] >= newStep) TVO_THROW(TvoRetPosBug);
        const long long etaStart = etaEnd;
        long long touch2 = 0;
        auto store = [&](int i, LuReal mult) { StoreMultiplier(etaEnd, i, mult); };
        for (int k = numNodes - 1; k >= 0; --k)
            EliminateStep(row, invdiag_, dfsList[k], val, tol, maxAbs, touch2, store);
        for (int k = m - numLeaves; k < m; ++k) {
            // Leaves come after all nodes because a node can still change their values; among
            // themselves their order is free. The value is cleared even when the multiplier drops,
            // as these positions are not in idx and Update would not clear them.
            const int i = dfsList[k];
            const LuReal v = val[i];
            val[i] = 0;
            if (v == LuReal(0)) continue;
            const LuReal mult = invdiag_[i] * v;
            if (!Dropped(mult, tol)) StoreMultiplier(etaEnd, i, mult);
        }
        CountSolve(where, LuStatModuleU, LuStatCalls, LuStatCounterCount + LuStatCalls, nIn,
                   n + static_cast<int>(etaEnd - etaStart), touch2);
        CountSolve(where, LuStatModuleU, LuStatDfs, LuStatCounterCount + LuStatDfs, 0, 0, 0);
    }
    TVO_CATCH
}

#define TVO_LU_INSTANTIATE(T)                                                                              \
    template void Lu<T>::BtranAutoUUpdate(int&, int*, T*, int, int, int, T&, long long&, T);               \
    template void Lu<T>::BtranSemiSparseU(int&, int*, T*, int, int, int, T&, long long&, LuSolveWhere, T); \
    template void Lu<T>::BtranUDFSReach(T, Tools*, int, int, int, int&, int*, T*, int&, int&, int*,        \
                                        const long long*, const int*, const int*, const int*, long long&); \
    template void Lu<T>::BtranUDFS(int&, int*, T*, int, int, T&, long long&, LuSolveWhere, T);
// The member templates are defined in this source file, so the two number types in use must be
// instantiated here for other sources to link against them.
TVO_LU_INSTANTIATE(double)
TVO_LU_INSTANTIATE(long double)
#undef TVO_LU_INSTANTIATE

}  // namespace tvo
