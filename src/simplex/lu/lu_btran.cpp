// Backward solve driver: y B = c in the stages U, transposed update etas (newest first) and L,
// each kernel stage chosen from the statistics of the solve's purpose, and the result delivered
// into the caller's sparse vector.
#include "simplex/lu/lu.h"
#include "simplex/lu/lumem.h"
#include "simplex/lu/lupool.h"
#include "simplex/lu/lusolveutil.h"

namespace tvo {

using lusolve::Dropped;

// Turns a sparse right-hand side into the scattered form (values in x, their rows in list) and
// leaves the solve to BtranAutoDirect. The scratch x is borrowed zeroed from the pool, and the U
// stage clears it again while consuming it, so no clean-up follows the call.
template <class LuReal>
template <bool CompressedIn, bool CompressedOut>
void Lu<LuReal>::BtranAuto(const SparseVector<LuReal, CompressedIn>& in,
                           SparseVector<LuReal, CompressedOut>& out, LuSolveWhere where, LuReal tol,
                           bool allowSwap) {
    TVO_TRY {
        if (amatrix_ == nullptr) TVO_THROW(TvoRetPosBug);
        LuZeroVec<LuReal> xPool(tools_, dim_, __FILE__, __LINE__);
        SmartPtrPool<int> listPool(tools_, 0, __FILE__, __LINE__);
        LuReal* x = xPool.Get();
        int* list = listPool.GetPtr();
        const int nz = lusolve::ScatterInput(in, tol, x, list);
        BtranAutoDirect(nz, list, x, out, where, tol, allowSwap);
    }
    TVO_CATCH
}

// The vector moves through three holders: the U kernel empties x into work and lists the result
// rows in workList, the update etas change work in place and may lengthen workList, and the L
// kernel empties work into pairs. Each stage relies on the count nOut and the list left by the one
// before, and the L method is picked from nOut after the update etas, not from the original nz.
template <class LuReal>
template <bool Compressed>
void Lu<LuReal>::BtranAutoDirect(int nz, const int* list, LuReal* x, SparseVector<LuReal, Compressed>& out,
                                 LuSolveWhere where, LuReal tol, bool allowSwap) {
    TVO_TRY {
        const int m = dim_;
        LuZeroVec<LuReal> workPool(tools_, m, __FILE__, __LINE__);
        SmartPtrPool<int> workListPool(tools_, 0, __FILE__, __LINE__);
        LuReal* work = workPool.Get();
        int* workList = workListPool.GetPtr();
        int nOut = 0;
        // Item arrays are exchanged only between vectors of the same context's row pools.
        const bool exchange = allowSwap && out.tools_ == tools_ && out.kind_ == 0;

        (this->*lusolve::KernelFor(PickMethod(LuStatModuleU, where, nz), &Lu::BtranUDFS,
                                   &Lu::BtranSemiSparseU, &Lu::BtranDenseU))(nz, list, x, nOut, workList,
                                                                             work, where, tol);
        if (l_.numupd_ > 0) BtranLUpdates(nOut, workList, work, where, tol);

        if (l_.numfact_ < 1) {
            // No L etas: the result is in work.
            lusolve::DiscardEntries(out);
            // A short result is gathered through its list, a longer one by scanning all rows. With
            // out.dim_ = 1000, 200 listed rows take the list walk and 400 take the scan. The scan
            // adds entries in ascending row order, the walk in list order, so callers cannot count
            // on sorted rows.
            if (static_cast<double>(nOut) < 0.3 * static_cast<double>(out.dim_)) {
                for (int p = 0; p < nOut; ++p) {
                    const int r = workList[p];
                    // The value is read and its slot cleared before the drop test, so that dropped
                    // entries are wiped as well and work ends all zero.
                    const LuReal v = work[r];
                    work[r] = 0;
                    if (!Dropped(v, tol)) out.AddIdx(r, v);
                }
            } else {
                // Positions beyond the factor's dimension hold 0.
                for (int r = 0; r < m; ++r) {
                    const LuReal v = work[r];
                    work[r] = 0;
                    if (!Dropped(v, tol)) out.AddIdx(r, v);
                }
            }
            // This path adds the entries one by one, so allowSwap has no effect on it.
            return;
        }
        SmartPtrPool<IdxPair<LuReal>> pairs(tools_, 0, __FILE__, __LINE__);
        int count = 0;
        (this->*lusolve::KernelFor(PickMethod(LuStatModuleL, where, nOut), &Lu::BtranLDFS,
                                   &Lu::BtranSemiSparseL, &Lu::BtranDenseL))(nOut, workList, work, count,
                                                                             pairs.GetPtr(), where, tol);
        lusolve::DeliverItems(out, pairs, count, exchange);
    }
    TVO_CATCH
}

// Applies each update eta k as x[i] -= val * x[piv_[k]] over its entries. On entry every non-zero
// of x must be listed; nz never shrinks, so on return the list may also name rows whose value has
// become zero.
template <class LuReal>
void Lu<LuReal>::BtranLUpdates(int& nz, int* list, LuReal* x, LuSolveWhere where, LuReal tol) {
    TVO_TRY {
        LuCheckRowPool(tools_, dim_);
        SmartPtrPool<MarkArray> listedPool(tools_, 0, __FILE__, __LINE__);
        MarkArray* listed = listedPool.GetPtr();
        int* marks = listed->GetMarks();
        const int stamp = listed->marker_;
        AddStat(where, LuStatModuleLUpd, LuStatCalls, 1);
        long long touched = 0;
        for (int k = l_.numfact_ + l_.numupd_ - 1; k >= l_.numfact_; --k) {
            // Read only when the eta's turn comes, because newer etas may already have changed
            // this value; this is why the loop must run downwards.
            const LuReal a = x[l_.piv_[k]];
            // A pivot value below tol is not propagated, but it stays in x.
            if (Dropped(a, tol)) continue;
            const long long b = l_.begin_[k];
            const long long e = l_.begin_[k + 1];
            for (long long q = b; q < e; ++q) {
                const int i = l_.idx_[q];
                // The old value decides whether the row is already listed, so it is kept before
                // x[i] is overwritten. Example: old = 1, multiplier 0.5 and a = 2 give 0; the row
                // is marked here, and if an older eta fills it again, the mark prevents a second
                // listing.
                const LuReal old = x[i];
                const LuReal now = old - l_.val_[q] * a;
                // A position holding a non-zero is on the list: marking it keeps it from being
                // listed again once it has been zeroed.
                if (old != LuReal(0))
                    marks[i] = stamp;
                else if (marks[i] != stamp && !Dropped(now, tol)) {
                    list[nz++] = i;
                    marks[i] = stamp;
                }
                x[i] = Dropped(now, tol) ? LuReal(0) : now;
            }
            // Skipped etas add nothing, so the statistic reflects the entries really visited.
            touched += e - b;
        }
        listed->IncMarker(1);
        AddStat(where, LuStatModuleLUpd, LuStatNzTouch, touched);
    }
    TVO_CATCH
}

// The template bodies live in this source file, so each combination used elsewhere needs an
// explicit instantiation here. The macro covers compressed input and output; BtranLUpdates does
// not depend on the vector form and appears only here.
#define TVO_LU_INSTANTIATE(T)                                                                             \
    template void Lu<T>::BtranAuto(const SparseVector<T, true>&, SparseVector<T, true>&, LuSolveWhere, T, \
                                   bool);                                                                 \
    template void Lu<T>::BtranAutoDirect(int, const int*, T*, SparseVector<T, true>&, LuSolveWhere, T,    \
                                         bool);                                                           \
    template void Lu<T>::BtranLUpdates(int&, int*, T*, LuSolveWhere, T);
TVO_LU_INSTANTIATE(double)
TVO_LU_INSTANTIATE(long double)
#undef TVO_LU_INSTANTIATE
// The indexed forms serve the double simplex only.
template void Lu<double>::BtranAuto(const SparseVector<double, false>&, SparseVector<double, false>&,
                                    LuSolveWhere, double, bool);
template void Lu<double>::BtranAutoDirect(int, const int*, double*, SparseVector<double, false>&,
                                          LuSolveWhere, double, bool);

}  // namespace tvo
