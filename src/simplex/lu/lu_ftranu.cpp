// Forward solve, last stage: back substitution with the column-wise U, steps in decreasing order,
// by depth-first search, by the step bitmap over reversed steps or by a dense scan. The result goes
// out as (row, value) pairs; the work vector is left all zero.
#include "simplex/lu/lu.h"
#include "simplex/lu/lumem.h"
#include "simplex/lu/lupool.h"
#include "simplex/lu/lusolveutil.h"

namespace tvo {

using lusolve::Dropped;
using lusolve::Emit;

namespace {

// One back-substitution step at row r: takes x[r] out of the work vector and, unless the solution
// value drops, emits it and eliminates its column.
template <class LuReal>
inline void SolveStep(const UMatrix<LuReal>& col, const LuReal* invdiag, int r, LuReal* x, LuReal tol,
                      IdxPair<LuReal>* out, int& nzOut, long long& touch) {
    // The value is taken out before any test, so both early returns leave x[r] at zero as well.
    const LuReal v = x[r];
    x[r] = 0;
    if (v == LuReal(0)) return;
    // The drop test looks at the solution value, not at the right-hand side: with tol 1e-9, a v of
    // 1e-10 and an inverse pivot of 1000 give 1e-7, which is kept.
    const LuReal xv = invdiag[r] * v;
    if (Dropped(xv, tol)) return;
    Emit(out, nzOut, r, xv);
    if (col.size_[r] > 0) {
        touch += col.size_[r];
        lusolve::EliminateLine(col, r, xv, x);
    }
}

}  // namespace

// The search fills dfsList from both ends: rows with a column to eliminate at the front, leaves at
// the back. Reading the front part backwards solves each row before the rows its column updates,
// which back substitution needs.
template <class LuReal>
void Lu<LuReal>::FtranUDFS(int nzIn, int* list, LuReal* x, int& nzOut, IdxPair<LuReal>* out,
                           LuSolveWhere where, LuReal tol) {
    TVO_TRY {
        const int m = dim_;
        const UMatrix<LuReal>& col = u_.col_;
        LuCheckRowPool(tools_, m);
        SmartPtrPool<int> dfsPool(tools_, 0, __FILE__, __LINE__);
        int* dfsList = dfsPool.GetPtr();
        nzOut = 0;
        const lusolve::UReach reach = lusolve::ReachU(
            tools_, col, m, nzIn, list, dfsList, [](int) { return false; },
            [&](int r) {
                // Rows of steps below rowsingend_ need only the scaling by their inverse pivot.
                // They are emitted and cleared at once, and returning true reports them as dealt
                // with.
                if (rowperm_.invperm_[r] >= rowsingend_) return false;
                Emit(out, nzOut, r, x[r] * invdiag_[r]);
                x[r] = 0;
                return true;
            });
        const int numNodes = reach.numNodes;
        const int numLeaves = reach.numLeaves;
        const long long symbolic = reach.symbolic;
        AddStat(where, LuStatModuleU, LuStatDfsNzTouch, symbolic);
        AddStat(where, LuStatModuleU, LuStatDfsNzListOut, numNodes);

        long long touch = 0;
        for (int q = numNodes - 1; q >= 0; --q)
            SolveStep(col, invdiag_, dfsList[q], x, tol, out, nzOut, touch);
        for (int q = m - numLeaves; q < m; ++q) {
            // Leaves have no column to eliminate, so their order among themselves is free, but
            // they must come after all nodes, whose eliminations may still change them.
            const int r = dfsList[q];
            const LuReal v = x[r];
            x[r] = 0;
            if (v != LuReal(0) && !Dropped(invdiag_[r] * v, tol)) Emit(out, nzOut, r, invdiag_[r] * v);
        }
        CountSolve(where, LuStatModuleU, LuStatCalls, LuStatCounterCount + LuStatCalls, nzIn, nzOut, touch);
        AddStat(where, LuStatModuleU, LuStatDfs, 1);
    }
    TVO_CATCH
}

// The input is parted by step: rows below rowsingend_ are emitted straight away, those up to
// colsingend_ wait in the front of list, and the rest are marked in the bitmap. Only the bitmap
// rows eliminate columns, so the waiting rows are final once the walk ends.
template <class LuReal>
void Lu<LuReal>::FtranSemiSparseU(int nzIn, int* list, LuReal* x, int& nzOut, IdxPair<LuReal>* out,
                                  LuSolveWhere where, LuReal tol) {
    TVO_TRY {
        const int m = dim_;
        const UMatrix<LuReal>& col = u_.col_;
        const int* stepOf = rowperm_.invperm_;
        LuZeroVec<int> inPool(tools_, m, __FILE__, __LINE__);
        int* inBitmap = inPool.Get();
        int* bitmap = solvemarks_;
        nzOut = 0;
        int keep = 0;  // the short list of steps below colsingend_, at the front of list
        const int maxStep = lusolve::SortInputBySteps(
            nzIn, list, x, tol, stepOf, rowsingend_, colsingend_, m, inBitmap, bitmap, keep,
            [&](int r, LuReal v) { Emit(out, nzOut, r, v * invdiag_[r]); });
        long long touch = 0;
        if (maxStep >= 0) {
            // Bit q stands for step m - 1 - q, so a walk over rising bits visits the steps in
            // decreasing order. With m 200 and maxStep 100 the first bit is 99, and the walk
            // starts in block 1. Steps below colsingend_ get no bit.
            const int blocks = lusolve::StepBitmapBlocks(static_cast<long long>(m) - colsingend_);
            lusolve::StepBitmapWalk(bitmap, (m - 1 - maxStep) / 64, blocks, [&](int q) {
                // Turns the reversed position back into its step, then into the row pivoted there.
                const int r = rowperm_.perm_[m - 1 - q];
                const LuReal xv = x[r] * invdiag_[r];
                x[r] = 0;
                // Cleared together with x[r] before the drop test, so a dropped row leaves neither
                // a value nor a flag behind.
                inBitmap[r] = 0;
                if (Dropped(xv, tol)) return;
                if (col.size_[r] > 0) {
                    touch += col.size_[r];
                    const long long b = col.begin_[r];
                    // A column of U reaches only lower steps, whose bits lie further on, so rows
                    // marked here are still met by the running walk. Rows below colsingend_ are
                    // appended to list instead, which is why keep can grow here.
                    lusolve::ScatterBySteps(col.idx_, col.val_, b, b + col.size_[r], xv, x, stepOf,
                                            colsingend_, m, inBitmap, bitmap, list, keep);
                }
                Emit(out, nzOut, r, xv);
            });
        }
        for (int p = 0; p < keep; ++p) {
            const int r = list[p];
            const LuReal v = x[r];
            x[r] = 0;
            inBitmap[r] = 0;
            if (v == LuReal(0)) continue;
            // In this range the solution value is the negated right-hand side, as for a pivot of
            // -1, so invdiag_ is not read.
            if (stepOf[r] < slackcolsingend_) {
                if (!Dropped(v, tol)) Emit(out, nzOut, r, static_cast<LuReal>(-v));
            } else {
                const LuReal xv = invdiag_[r] * v;
                if (!Dropped(xv, tol)) Emit(out, nzOut, r, xv);
            }
        }
        CountSolve(where, LuStatModuleU, LuStatCalls, LuStatCounterCount + LuStatCalls, nzIn, nzOut, touch);
        AddStat(where, LuStatModuleU, LuStatSemiSparse, 1);
    }
    TVO_CATCH
}

// The list serves only to narrow the scan when the input is short; otherwise it is ignored and the
// steps themselves are scanned. Steps from colsingend_ up eliminate columns and must go first, in
// decreasing order; the lower ones only scale what is left.
template <class LuReal>
void Lu<LuReal>::FtranDenseU(int nzIn, int* list, LuReal* x, int& nzOut, IdxPair<LuReal>* out,
                             LuSolveWhere where, LuReal tol) {
    const int m = dim_;
    const UMatrix<LuReal>& col = u_.col_;
    const int* stepOf = rowperm_.invperm_;
    // The count and the step bounds live in locals: the result's stores could otherwise alias them
    // and force a reload per step.
    const int colEnd = colsingend_;
    const int rowEnd = rowsingend_;
    int n = 0;
    int lowStep = 0;
    int maxStep = m - 1;
    // With m 1000, 99 input rows take this pass over the list, while 100 go straight to the full
    // scan.
    if (0.1 * static_cast<double>(m) > static_cast<double>(nzIn)) {
        lowStep = rowEnd;
        // Stays -1 when no input row lies at or above colEnd; the elimination loop then does not
        // run at all.
        maxStep = -1;
        for (int p = 0; p < nzIn; ++p) {
            const int r = list[p];
            const int s = stepOf[r];
            // The final loop starts at rowEnd in this case, so these rows have to be emitted and
            // cleared here or they would be missed.
            if (s < rowEnd) {
                Emit(out, n, r, x[r] * invdiag_[r]);
                x[r] = 0;
            } else if (s >= colEnd && s > maxStep) {
                // Steps above the highest one in the input hold zeros, and elimination only
                // reaches lower steps, so the scan can start here. Rows between rowEnd and colEnd
                // need no note, as the final loop visits that whole range.
                maxStep = s;
            }
        }
    }
    long long touch = 0;
    for (int s = maxStep; s >= colEnd; --s)
        SolveStep(col, invdiag_, rowperm_.perm_[s], x, tol, out, n, touch);
    const int slackEnd = slackcolsingend_;
    for (int s = lowStep; s < colEnd; ++s) {
        const int r = rowperm_.perm_[s];
        const LuReal v = x[r];
        x[r] = 0;
        if (Dropped(v, tol)) continue;
        const LuReal xv = s < slackEnd ? static_cast<LuReal>(-v) : invdiag_[r] * v;
        if (!Dropped(xv, tol)) Emit(out, n, r, xv);
    }
    nzOut = n;
    CountSolve(where, LuStatModuleU, LuStatCalls, LuStatCounterCount + LuStatCalls, nzIn, nzOut, touch);
    AddStat(where, LuStatModuleU, LuStatDense, 1);
}

#define TVO_LU_INSTANTIATE(T)                                                                 \
    template void Lu<T>::FtranUDFS(int, int*, T*, int&, IdxPair<T>*, LuSolveWhere, T);        \
    template void Lu<T>::FtranSemiSparseU(int, int*, T*, int&, IdxPair<T>*, LuSolveWhere, T); \
    template void Lu<T>::FtranDenseU(int, int*, T*, int&, IdxPair<T>*, LuSolveWhere, T);
TVO_LU_INSTANTIATE(double)
TVO_LU_INSTANTIATE(long double)
#undef TVO_LU_INSTANTIATE

}  // namespace tvo
