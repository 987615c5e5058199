// Backward solve, first stage: y U = x with the row-wise U, steps in increasing order, by a dense
// scan, by the step bitmap or by depth-first search. The result goes out as a row list with a
// dense value array; the input values are left all zero.
#include "simplex/lu/lu.h"
#include "simplex/lu/lumem.h"
#include "simplex/lu/lupool.h"
#include "simplex/lu/lusolveutil.h"

namespace tvo {

using lusolve::Dropped;

namespace {

// One substitution step at row r: takes x[r] out of the input values and, unless the solution
// value drops, records it and eliminates its row.
template <class LuReal>
inline void SolveStep(const UMatrix<LuReal>& row, const LuReal* invdiag, int r, LuReal* x, LuReal tol,
                      int* outList, LuReal* y, int& nzOut, long long& touch) {
    const LuReal v = x[r];
    // Cleared before either exit below, so a row that yields no result still leaves its input
    // value at zero.
    x[r] = 0;
    if (v == LuReal(0)) return;
    // The tolerance applies to the scaled value: with tol 1e-11, v = 1e-12 and an inverse pivot of
    // 1e4 give 1e-8, which is kept.
    const LuReal yv = invdiag[r] * v;
    if (Dropped(yv, tol)) return;
    // y is written only for rows that enter outList; at other rows it keeps what the caller had
    // there.
    y[r] = yv;
    outList[nzOut++] = r;
    touch += row.size_[r];
    lusolve::EliminateLine(row, r, yv, x);
}

}  // namespace

// Scans all steps from the earliest listed one to the end. Row entries of U lead only to later
// steps, so nothing before minStep can become nonzero. With m = 1000 and listed steps 700 and 940,
// steps 700 to 999 are visited.
template <class LuReal>
void Lu<LuReal>::BtranDenseU(int nzIn, const int* list, LuReal* x, int& nzOut, int* outList, LuReal* y,
                             LuSolveWhere where, LuReal tol) {
    const int m = dim_;
    const UMatrix<LuReal>& row = u_.row_;
    // An empty list leaves minStep at m, so the scan does not run and nzOut becomes 0.
    int minStep = m;
    for (int p = 0; p < nzIn; ++p)
        if (rowperm_.invperm_[list[p]] < minStep) minStep = rowperm_.invperm_[list[p]];
    // A local count: the row list's stores could otherwise alias it.
    int n = 0;
    long long touch = 0;
    for (int s = minStep; s < m; ++s)
        SolveStep(row, invdiag_, rowperm_.perm_[s], x, tol, outList, y, n, touch);
    nzOut = n;
    CountSolve(where, LuStatModuleU, LuStatCalls, LuStatCounterCount + LuStatCalls, nzIn, nzOut, touch);
    AddStat(where, LuStatModuleU, LuStatDense, 1);
}

// Same substitution as the dense scan, but only at steps marked in the bitmap: first those of the
// input, then those the elimination fills in.
template <class LuReal>
void Lu<LuReal>::BtranSemiSparseU(int nzIn, const int* list, LuReal* x, int& nzOut, int* outList, LuReal* y,
                                  LuSolveWhere where, LuReal tol) {
    TVO_TRY {
        const int m = dim_;
        const UMatrix<LuReal>& row = u_.row_;
        const int* stepOf = rowperm_.invperm_;
        LuZeroVec<int> inPool(tools_, m, __FILE__, __LINE__);
        int* inBitmap = inPool.Get();
        int* bitmap = solvemarks_;
        int minStep = m;
        for (int p = 0; p < nzIn; ++p) {
            const int r = list[p];
            // The unscaled input value is tested here, before the row is marked; the dense scan
            // tests only the value after scaling.
            if (Dropped(x[r], tol)) {
                x[r] = 0;
                continue;
            }
            const int s = stepOf[r];
            lusolve::StepBitmapMark(bitmap, s);
            inBitmap[r] = 1;
            if (s < minStep) minStep = s;
        }
        nzOut = 0;
        long long touch = 0;
        if (minStep < m) {
            // The walk begins at the block holding minStep, for example block 10 for step 700.
            // Bits set during the walk belong to later steps than the current one, possibly in the
            // same block, and have to be visited too.
            lusolve::StepBitmapWalk(bitmap, minStep / 64, lusolve::StepBitmapBlocks(m), [&](int s) {
                const int r = rowperm_.perm_[s];
                const LuReal v = x[r];
                x[r] = 0;
                inBitmap[r] = 0;
                // A row stays marked even if its updates cancel to exactly zero, so a marked row
                // can have nothing to solve.
                if (v == LuReal(0)) return;
                const LuReal yv = invdiag_[r] * v;
                if (Dropped(yv, tol)) return;
                y[r] = yv;
                outList[nzOut++] = r;
                touch += row.size_[r];
                const long long b = row.begin_[r];
                const long long e = b + row.size_[r];
                for (long long q = b; q < e; ++q) {
                    const int t = row.idx_[q];
                    x[t] -= row.val_[q] * yv;
                    // The flag spares looking up and marking the step again when several rows
                    // update the same t; the value itself is updated each time.
                    if (inBitmap[t] == 0) {
                        inBitmap[t] = 1;
                        lusolve::StepBitmapMark(bitmap, stepOf[t]);
                    }
                }
            });
        }
        CountSolve(where, LuStatModuleU, LuStatCalls, LuStatCounterCount + LuStatCalls, nzIn, nzOut, touch);
        AddStat(where, LuStatModuleU, LuStatSemiSparse, 1);
    }
    TVO_CATCH
}

// Lets ReachU collect the reachable rows first, then substitutes over them. dfsList holds two
// groups: rows with entries from the front, in an order to be read backward, and rows without
// entries at the back end.
template <class LuReal>
void Lu<LuReal>::BtranUDFS(int nzIn, const int* list, LuReal* x, int& nzOut, int* outList, LuReal* y,
                           LuSolveWhere where, LuReal tol) {
    TVO_TRY {
        const int m = dim_;
        const UMatrix<LuReal>& row = u_.row_;
        LuCheckRowPool(tools_, m);
        SmartPtrPool<int> dfsPool(tools_, 0, __FILE__, __LINE__);
        int* dfsList = dfsPool.GetPtr();
        const lusolve::UReach reach = lusolve::ReachU(
            tools_, row, m, nzIn, list, dfsList,
            [&](int r) {
                // True tells the search to skip this root. Its value is zeroed here, so if another
                // root reaches the row, only the updates count, unlike the search for L, which
                // keeps the small value.
                if (!Dropped(x[r], tol)) return false;
                x[r] = 0;
                return true;
            },
            [](int) { return false; });
        const int numNodes = reach.numNodes;
        const int numLeaves = reach.numLeaves;
        const long long symbolic = reach.symbolic;
        AddStat(where, LuStatModuleU, LuStatDfsNzOut, numNodes);
        AddStat(where, LuStatModuleU, LuStatDfsNzTouch, symbolic);
        AddStat(where, LuStatModuleU, LuStatNzTouch, symbolic);

        nzOut = 0;
        long long touch = 0;
        for (int q = numNodes - 1; q >= 0; --q)
            SolveStep(row, invdiag_, dfsList[q], x, tol, outList, y, nzOut, touch);
        for (int q = m - numLeaves; q < m; ++q) {
            // The leaves fill the last numLeaves places: with m = 10 and 3 leaves, places 7 to 9.
            // They eliminate nothing, so their order is free, but they must wait until the loop
            // above has applied its updates to them.
            const int r = dfsList[q];
            const LuReal v = x[r];
            x[r] = 0;
            if (v == LuReal(0)) continue;
            const LuReal yv = invdiag_[r] * v;
            // Scaling and drop test match SolveStep; only the elimination and its touch count are
            // left out, as the row has no entries.
            if (Dropped(yv, tol)) continue;
            outList[nzOut++] = r;
            y[r] = yv;
        }
        CountSolve(where, LuStatModuleU, LuStatCalls, LuStatCounterCount + LuStatCalls, nzIn, nzOut, touch);
        AddStat(where, LuStatModuleU, LuStatDfs, 1);
    }
    TVO_CATCH
}

#define TVO_LU_INSTANTIATE(T)                                                                    \
    template void Lu<T>::BtranDenseU(int, const int*, T*, int&, int*, T*, LuSolveWhere, T);      \
    template void Lu<T>::BtranSemiSparseU(int, const int*, T*, int&, int*, T*, LuSolveWhere, T); \
    template void Lu<T>::BtranUDFS(int, const int*, T*, int&, int*, T*, LuSolveWhere, T);
// As the definitions live in this source file, each LuReal type in use needs its own instantiation
// here.
TVO_LU_INSTANTIATE(double)
TVO_LU_INSTANTIATE(long double)
#undef TVO_LU_INSTANTIATE

}  // namespace tvo
