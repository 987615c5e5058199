// Forward solve driver: B x = b in three stages over one work vector (L etas of the factorization,
// update etas, U), each stage's kernel family chosen from the statistics of the solve's purpose,
// and the result delivered into the caller's sparse vector.
#include <algorithm>

#include "simplex/lu/lu.h"
#include "simplex/lu/lumem.h"
#include "simplex/lu/lupool.h"
#include "simplex/lu/lusolveutil.h"

namespace tvo {

using lusolve::Dropped;

// Predicts how many non-zeros the solve will end with, from nz and the averages that CountSolve
// gathered for this call site and module, and compares the estimate with two limits that depend on
// the dimension. A small estimate leads to depth-first search or the step bitmap, a middle one to
// the bitmap, a large one to the dense scan.
template <class LuReal>
LuSolveMethod Lu<LuReal>::ChooseSolveMethod(LuStatModule module, LuSolveWhere where, int nz) const {
    // Limits and ratios in double in both precisions.
    const double d = dim_;
    // The fraction shrinks as the dimension grows, and each bracket has its own cap: dim_ 9000
    // gives 540, capped to 400; dim_ 20000 gives 1000, uncapped; dim_ 200000 gives 6000, capped to
    // 4000.
    double sparse;
    if (dim_ < 10000)
        sparse = std::min(static_cast<double>(static_cast<int>(0.06 * d)), 400.0);
    else if (dim_ < 50000)
        sparse = std::min(static_cast<double>(static_cast<int>(0.05 * d)), 1600.0);
    else if (dim_ < 100000)
        sparse = std::min(static_cast<double>(static_cast<int>(0.04 * d)), 2000.0);
    else
        sparse = std::min(static_cast<double>(static_cast<int>(0.03 * d)), 4000.0);
    // With dim_ 1000 the limits are 60 and 100, so estimates from 60 to 99 fall in the bitmap's
    // band.
    const double dense = static_cast<int>(0.1 * d);
    const LuCounter* c = solvestats_.site[where].module[module].cur;
    const double n = nz;

    // Without a counted call there is no average, so a growth factor of 4 is assumed. With dim_
    // 1000, nz 10 gives 40 and depth-first search, nz 20 gives 80 and the bitmap, nz 25 gives 100
    // and the dense scan.
    if (!c[LuStatCalls].Positive()) {
        const double e = 4.0 * n;
        if (e < sparse) return LuSolveMethod::Dfs;
        return e < dense ? LuSolveMethod::SemiSparse : LuSolveMethod::Dense;
    }
    // The counters are read through their low 32 bits.
    const bool perRow = c[LuStatNzIn].Positive();
    // Used as a divisor only under perRow: calls may have been counted while no input non-zero
    // was, and then the totals stand undivided.
    const double in = c[LuStatNzIn].AsInt();
    double fill = c[LuStatNzOut].AsInt();
    if (perRow) fill /= in;
    // Truncation toward zero, kept in double so a huge estimate cannot overflow an int.
    const double est = std::trunc(std::max(fill, 1.0) * n);
    // The growth factor is floored at 1, so the estimate never falls below nz. With dim_ 1000, 50
    // non-zeros in and 200 out so far, the factor is 4, and nz 15 gives 60: the bitmap.
    if (est >= sparse) return est < dense ? LuSolveMethod::SemiSparse : LuSolveMethod::Dense;
    double work = c[LuStatNzTouch].AsInt();
    if (perRow) work /= in;
    // A sparse result alone does not justify the search: the expected number of touched entries,
    // times 15, must also stay below the dimension. With dim_ 1000 and nz 10, 5 entries per input
    // give 750 and the search, 7 give 1050 and the bitmap.
    return d > 15.0 * n * std::max(work, 1.0) ? LuSolveMethod::Dfs : LuSolveMethod::SemiSparse;
}

// A forced method is held per module, so L can be fixed while U still follows the statistics. Any
// negative value means automatic choice; other values are cast unchecked and must be valid
// LuSolveMethod numbers.
template <class LuReal>
LuSolveMethod Lu<LuReal>::PickMethod(LuStatModule module, LuSolveWhere where, int nz) const {
    const int forced = forcedmethod_[module];
    if (forced >= 0) return static_cast<LuSolveMethod>(forced);
    return ChooseSolveMethod(module, where, nz);
}

// Feeds the averages that ChooseSolveMethod reads on later solves, so a kernel that skipped this
// call would leave the choice to stale data.
template <class LuReal>
void Lu<LuReal>::CountSolve(LuSolveWhere where, int stage, int counter, int totCounter, int nzIn, int nzOut,
                            long long touch) {
    LuModuleStats& s = solvestats_.ModuleToAdd(where, stage);
    s.cur[counter].Add(1);
    // Callers pass totCounter shifted by LuStatCounterCount; the subtraction turns it back into an
    // index into tot.
    s.tot[totCounter - LuStatCounterCount].Add(1);
    if (nzIn > 0) s.Add(LuStatNzIn, nzIn);
    if (nzOut > 0) s.Add(LuStatNzOut, nzOut);
    if (touch > 0) s.Add(LuStatNzTouch, touch);
}

template <class LuReal>
template <bool CompressedIn, bool CompressedOut>
void Lu<LuReal>::FtranAuto(const SparseVector<LuReal, CompressedIn>& in,
                           SparseVector<LuReal, CompressedOut>& out, LuSolveWhere where, LuReal tol,
                           SparseVector<LuReal, true>* save, bool allowSwap) {
    TVO_TRY {
        LuZeroVec<LuReal> xPool(tools_, dim_, __FILE__, __LINE__);
        SmartPtrPool<int> listPool(tools_, 0, __FILE__, __LINE__);
        LuReal* x = xPool.Get();
        int* list = listPool.GetPtr();
        int nz = lusolve::ScatterInput(in, tol, x, list);
        FtranAutoDirect(nz, list, x, out, where, tol, save, allowSwap);
    }
    TVO_CATCH
}

// The caller supplies x with its non-zeros named by the first nz entries of list; both are working
// storage and are overwritten. The L stages change nz in place, so the method for U is picked from
// the count they leave, not from the input's.
template <class LuReal>
template <bool Compressed>
void Lu<LuReal>::FtranAutoDirect(int nz, int* list, LuReal* x, SparseVector<LuReal, Compressed>& out,
                                 LuSolveWhere where, LuReal tol, SparseVector<LuReal, true>* save,
                                 bool allowSwap) {
    TVO_TRY {
        LuCheckRowPool(tools_, dim_);
        // Item arrays are exchanged only between vectors of the same context's row pools.
        const bool exchange = allowSwap && out.tools_ == tools_ && out.kind_ == 0;
        if (l_.numfact_ >= 1) {
            (this->*lusolve::KernelFor(PickMethod(LuStatModuleL, where, nz), &Lu::FtranLDFS,
                                       &Lu::FtranSemiSparseL, &Lu::FtranDenseL))(nz, list, x, where, tol);
        }
        FtranLUpdates(nz, list, x, save, where, tol);
        const LuSolveMethod method = PickMethod(LuStatModuleU, where, nz);
        SmartPtrPool<IdxPair<LuReal>> items(tools_, 0, __FILE__, __LINE__);
        int k = 0;
        (this->*lusolve::KernelFor(method, &Lu::FtranUDFS, &Lu::FtranSemiSparseU, &Lu::FtranDenseU))(
            nz, list, x, k, items.GetPtr(), where, tol);
        lusolve::DeliverItems(out, items, k, exchange);
    }
    TVO_CATCH
}

#define TVO_LU_INSTANTIATE(T)                                                                              \
    template LuSolveMethod Lu<T>::ChooseSolveMethod(LuStatModule, LuSolveWhere, int) const;                \
    template LuSolveMethod Lu<T>::PickMethod(LuStatModule, LuSolveWhere, int) const;                       \
    template void Lu<T>::CountSolve(LuSolveWhere, int, int, int, int, int, long long);                     \
    template void Lu<T>::FtranAuto(const SparseVector<T, true>&, SparseVector<T, true>&, LuSolveWhere, T,  \
                                   SparseVector<T, true>*, bool);                                          \
    template void Lu<T>::FtranAuto(const SparseVector<T, true>&, SparseVector<T, false>&, LuSolveWhere, T, \
                                   SparseVector<T, true>*, bool);                                          \
    template void Lu<T>::FtranAutoDirect(int, int*, T*, SparseVector<T, true>&, LuSolveWhere, T,           \
                                         SparseVector<T, true>*, bool);                                    \
    template void Lu<T>::FtranAutoDirect(int, int*, T*, SparseVector<T, false>&, LuSolveWhere, T,          \
                                         SparseVector<T, true>*, bool);
TVO_LU_INSTANTIATE(double)
TVO_LU_INSTANTIATE(long double)
#undef TVO_LU_INSTANTIATE

}  // namespace tvo
