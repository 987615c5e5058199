// Backward solve, last stage: y L = x with the row-wise copy of the factorization's etas, steps in
// decreasing order, by a dense scan, by the step bitmap over reversed steps or by depth-first
// search. The result goes out as (row, value) pairs; the input values are left all zero.
#include "simplex/lu/lu.h"
#include "simplex/lu/lumem.h"
#include "simplex/lu/lupool.h"
#include "simplex/lu/lusolveutil.h"

namespace tvo {

using lusolve::Dropped;
using lusolve::Emit;

namespace {

// Rows of the row-wise copy lie back to back by row number, not by step, so a row ends where the
// next one begins and rowbegin_ needs one end mark past the last row.
template <class LuReal>
inline long long RowLen(const L<LuReal>& l, int r) {
    return l.rowbegin_[r + 1] - l.rowbegin_[r];
}

// x[pivot row] -= value * v for every entry of row r of the row-wise copy.
template <class LuReal>
inline void ApplyRow(const L<LuReal>& l, int r, LuReal v, LuReal* x) {
#pragma GCC unroll 2
    for (long long q = l.rowbegin_[r]; q < l.rowbegin_[r + 1]; ++q) x[l.rowidx_[q]] -= l.rowval_[q] * v;
}

}  // namespace

// Scans the steps from the last down to the first. nzOut is set to the count of this call and out
// is filled from index 0, whereas the other two variants append at nzOut. On return list is
// unchanged.
template <class LuReal>
void Lu<LuReal>::BtranDenseL(int nzIn, int* list, LuReal* x, int& nzOut, IdxPair<LuReal>* out,
                             LuSolveWhere where, LuReal tol) {
    // Without etas this returns before anything is read or written: x, out and nzOut stay as the
    // caller passed them.
    if (l_.numfact_ < 1) return;
    const int m = dim_;
    const int* stepRow = l_.perm_;
    const int* stepOf = l_.inv_;
    // The count and the step bounds live in locals: the result's stores could otherwise alias them
    // and force a reload per step.
    const int firstPos = l_.firstpos_;
    // Steps below this one have no row entries to apply, which is why the scan below is split in
    // two.
    const int minRowStep = l_.minlrowstep_;
    int n = 0;
    int lowStep = 0;
    int maxStep = m - 1;
    // Reading the list pays only when it is short. With m = 1000, up to 99 listed rows take this
    // branch; from 100 on all steps are scanned and the list is not read.
    if (0.1 * static_cast<double>(m) > static_cast<double>(nzIn)) {
        lowStep = firstPos;
        // If every listed value is dropped or emitted here, maxStep stays -1 and the elimination
        // loop does not run.
        maxStep = -1;
        for (int p = 0; p < nzIn; ++p) {
            const int r = list[p];
            if (Dropped(x[r], tol)) {
                x[r] = 0;
            } else if (stepOf[r] < firstPos) {
                // Emitting at once relies on no eta row leading to a step below firstpos_. The
                // scans start at firstpos_ in this branch, so a later update to such a row would
                // stay behind in x.
                Emit(out, n, r, x[r]);
                x[r] = 0;
            } else if (stepOf[r] > maxStep) {
                maxStep = stepOf[r];
            }
        }
    }
    long long touch = 0;
    // Decreasing order matters: an update from row r goes to rows of lower steps, so x[r] is final
    // when its step comes up. With x[r] = 2 and an entry 0.5 in column t, x[t] falls by 1 before t
    // is read.
    for (int s = maxStep; s >= minRowStep; --s) {
        const int r = stepRow[s];
        const LuReal v = x[r];
        x[r] = 0;
        // A dropped value is neither emitted nor applied, but x[r] is already zeroed, so the work
        // vector still ends up clean.
        if (Dropped(v, tol)) continue;
        touch += RowLen(l_, r);
        ApplyRow(l_, r, v, x);
        Emit(out, n, r, v);
    }
    // These rows update nothing, so their order among themselves is free, but they must follow the
    // loop above, which can still change their values.
    for (int s = lowStep; s < minRowStep; ++s) {
        const int r = stepRow[s];
        const LuReal v = x[r];
        x[r] = 0;
        if (!Dropped(v, tol)) Emit(out, n, r, v);
    }
    nzOut = n;
    CountSolve(where, LuStatModuleL, LuStatCalls, LuStatCounterCount + LuStatCalls, nzIn, nzOut, touch);
    AddStat(where, LuStatModuleL, LuStatDense, 1);
}

// Visits only the steps marked in a bitmap, plus a short list of rows below minlrowstep_ that need
// no elimination. That short list is kept at the front of list, so the caller's row list is
// overwritten. Results are appended to out from the incoming nzOut.
template <class LuReal>
void Lu<LuReal>::BtranSemiSparseL(int nzIn, int* list, LuReal* x, int& nzOut, IdxPair<LuReal>* out,
                                  LuSolveWhere where, LuReal tol) {
    TVO_TRY {
        if (l_.numfact_ < 1) return;
        const int m = dim_;
        const int* stepOf = l_.inv_;
        const int lowL = l_.minlrowstep_;
        LuZeroVec<int> inPool(tools_, m, __FILE__, __LINE__);
        int* inBitmap = inPool.Get();
        int* bitmap = solvemarks_;
        const int nzStart = nzOut;
        int keep = 0;  // the short list of steps below minlrowstep_, at the front of list
        const int maxStep =
            lusolve::SortInputBySteps(nzIn, list, x, tol, stepOf, l_.firstpos_, lowL, m, inBitmap, bitmap,
                                      keep, [&](int r, LuReal v) { Emit(out, nzOut, r, v); });
        long long touch = 0;
        if (maxStep >= 0) {
            const int blocks = lusolve::StepBitmapBlocks(static_cast<long long>(m) - lowL);
            // Bit q stands for step m - 1 - q, so walking the bits upward takes the steps
            // downward. With m = 200 and maxStep = 150 the first bit is 49 and the walk starts in
            // block 0; step 20 is bit 179, in block 2.
            lusolve::StepBitmapWalk(bitmap, (m - 1 - maxStep) / 64, blocks, [&](int q) {
                const int r = l_.perm_[m - 1 - q];
                const LuReal v = x[r];
                x[r] = 0;
                // The flag is cleared before the drop test, so a row whose value is dropped leaves
                // no flag behind.
                inBitmap[r] = 0;
                if (Dropped(v, tol)) return;
                touch += RowLen(l_, r);
                // New marks belong to lower steps and so to higher bits, ahead of the walk. The
                // short list is passed along too and can still grow here, so it is emptied only
                // after the walk.
                lusolve::ScatterBySteps(l_.rowidx_, l_.rowval_, l_.rowbegin_[r], l_.rowbegin_[r + 1], v, x,
                                        stepOf, lowL, m, inBitmap, bitmap, list, keep);
                Emit(out, nzOut, r, v);
            });
        }
        for (int p = 0; p < keep; ++p) {
            const int r = list[p];
            const LuReal v = x[r];
            x[r] = 0;
            inBitmap[r] = 0;
            if (!Dropped(v, tol)) Emit(out, nzOut, r, v);
        }
        CountSolve(where, LuStatModuleL, LuStatCalls, LuStatCounterCount + LuStatCalls, nzIn, nzOut - nzStart,
                   touch);
        AddStat(where, LuStatModuleL, LuStatSemiSparse, 1);
    }
    TVO_CATCH
}

// Finds the rows that can become nonzero from the pattern alone, then eliminates just those. The
// search settles a row after all rows it leads to, so reading dfsList from the back puts each row
// before the rows it updates. If row 5 leads to 2 and 7, and 7 leads to 2, the list is 2, 7, 5 and
// the elimination runs 5, 7, 2.
template <class LuReal>
void Lu<LuReal>::BtranLDFS(int nzIn, int* list, LuReal* x, int& nzOut, IdxPair<LuReal>* out,
                           LuSolveWhere where, LuReal tol) {
    TVO_TRY {
        if (l_.numfact_ < 1) return;
        const int m = dim_;
        const int* stepOf = l_.inv_;
        LuCheckRowPool(tools_, m);
        SmartPtrPool<int> dfsPool(tools_, 0, __FILE__, __LINE__);
        int* dfsList = dfsPool.GetPtr();
        int numList = 0;
        long long symbolic = 0;
        const int nzStart = nzOut;
        {
            SmartPtrPool<int> stackPool(tools_, 0, __FILE__, __LINE__);
            SmartPtrPool<int> nextPool(tools_, 0, __FILE__, __LINE__);
            SmartPtrPool<MarkArray> visitedPool(tools_, 0, __FILE__, __LINE__);
            int* stack = stackPool.GetPtr();
            int* next = nextPool.GetPtr();
            MarkArray* visited = visitedPool.GetPtr();
            int* marks = visited->GetMarks();
            const int stamp = visited->marker_;
            // Childless rows and finished rows share one list, in the order they are settled.
            auto settle = [&](int t) {
                dfsList[numList++] = t;
                marks[t] = stamp;
            };
            auto begin = [this](int u) { return l_.rowbegin_[u]; };
            auto len = [this](int u) { return static_cast<int>(RowLen(l_, u)); };
            auto descend = [&](int t) {
                // Returning true makes the search go into the row; a childless row is settled on
                // the spot and needs no place on the stack.
                if (RowLen(l_, t) > 0) {
                    symbolic += RowLen(l_, t);
                    return true;
                }
                settle(t);
                return false;
            };
            for (int p = 0; p < nzIn; ++p) {
                const int r = list[p];
                // A small value starts no search but is left in x, because another search may
                // still reach its row and add to it.
                if (marks[r] == stamp || Dropped(x[r], tol)) continue;
                if (stepOf[r] < l_.firstpos_) {
                    Emit(out, nzOut, r, x[r]);
                    x[r] = 0;
                    continue;
                }
                if (RowLen(l_, r) == 0) {
                    settle(r);
                    continue;
                }
                symbolic += RowLen(l_, r);
                lusolve::DepthFirstPostorder(r, l_.rowidx_, begin, len, stack, next, marks, stamp, descend,
                                             settle);
            }
            visited->IncMarker(1);
        }
        AddStat(where, LuStatModuleL, LuStatDfsNzOut, numList);
        AddStat(where, LuStatModuleL, LuStatDfsNzTouch, symbolic);
        AddStat(where, LuStatModuleL, LuStatNzTouch, symbolic);

        long long touch = 0;
        for (int q = numList - 1; q >= 0; --q) {
            // Rows from later searches come first. That is the right way round: a later search can
            // lead into rows settled earlier, but an earlier one never reached a row settled
            // later.
            const int r = dfsList[q];
            const LuReal v = x[r];
            x[r] = 0;
            if (Dropped(v, tol)) continue;
            Emit(out, nzOut, r, v);
            // Counts only rows really applied, while symbolic counts the entries of all rows
            // searched, including those whose value is dropped here.
            touch += RowLen(l_, r);
            ApplyRow(l_, r, v, x);
        }
        // A listed value below tol that no search reached is still in x: the work vector goes
        // back to its zero pool clean.
        for (int p = 0; p < nzIn; ++p) x[list[p]] = 0;
        CountSolve(where, LuStatModuleL, LuStatCalls, LuStatCounterCount + LuStatCalls, nzIn, nzOut - nzStart,
                   touch);
        AddStat(where, LuStatModuleL, LuStatDfs, 1);
    }
    TVO_CATCH
}

#define TVO_LU_INSTANTIATE(T)                                                                 \
    template void Lu<T>::BtranDenseL(int, int*, T*, int&, IdxPair<T>*, LuSolveWhere, T);      \
    template void Lu<T>::BtranSemiSparseL(int, int*, T*, int&, IdxPair<T>*, LuSolveWhere, T); \
    template void Lu<T>::BtranLDFS(int, int*, T*, int&, IdxPair<T>*, LuSolveWhere, T);
// The member templates are defined in this source file, so other files can link only against the
// types instantiated here; a new LuReal type or a changed signature has to be entered in the macro
// as well.
TVO_LU_INSTANTIATE(double)
TVO_LU_INSTANTIATE(long double)
#undef TVO_LU_INSTANTIATE

}  // namespace tvo
