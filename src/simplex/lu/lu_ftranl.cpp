// Forward solve, first two stages, in place on the work vector (nz, list, x): the column etas of
// the factorization by depth-first search, by the step bitmap or by a dense scan over the steps,
// then the row etas of the updates, optionally saving the result (the spike of an update).
#include <algorithm>

#include "simplex/lu/lu.h"
#include "simplex/lu/lumem.h"
#include "simplex/lu/lupool.h"
#include "simplex/lu/lusolveutil.h"

namespace tvo {

using lusolve::Dropped;

namespace {

// x[target] -= value * multiplier for every entry of eta k.
template <class LuReal>
inline void ApplyColumnEta(const L<LuReal>& l, int k, LuReal v, LuReal* x) {
#pragma GCC unroll 2
    for (long long e = l.begin_[k]; e < l.begin_[k + 1]; ++e) x[l.idx_[e]] -= l.val_[e] * v;
}

}  // namespace

template <class LuReal>
void Lu<LuReal>::FtranLDFS(int& nz, int* list, LuReal* x, LuSolveWhere where, LuReal tol) {
    TVO_TRY {
        if (l_.numfact_ < 1) return;
        const int m = dim_;
        LuCheckRowPool(tools_, m);
        SmartPtrPool<IdxPair<int>> dfsPool(tools_, 0, __FILE__, __LINE__);
        IdxPair<int>* dfsList = dfsPool.GetPtr();
        int numNodes = 0;
        int numLeaves = 0;
        long long symbolic = 0;
        const int nzIn = nz;
        nz = 0;
        {
            SmartPtrPool<IdxPair<int>> stackPool(tools_, 0, __FILE__, __LINE__);
            SmartPtrPool<int> nextPool(tools_, 0, __FILE__, __LINE__);
            SmartPtrPool<MarkArray> visitedPool(tools_, 0, __FILE__, __LINE__);
            IdxPair<int>* stack = stackPool.GetPtr();
            int* next = nextPool.GetPtr();
            MarkArray* visited = visitedPool.GetPtr();
            int* marks = visited->GetMarks();
            const int stamp = visited->marker_;
            auto etaLen = [this](int k) { return static_cast<int>(l_.begin_[k + 1] - l_.begin_[k]); };
            auto leaf = [&](int r) {
                marks[r] = stamp;
                ++numLeaves;
                dfsList[m - numLeaves].idx = r;
                dfsList[m - numLeaves].val = -1;
            };
            for (int p = 0; p < nzIn; ++p) {
                const int r = list[p];
                if (l_.inv_[r] < l_.firstpos_) {
                    list[nz++] = r;  // nz <= p: the input is read ahead of the output
                    continue;
                }
                if (marks[r] == stamp) continue;
                const int kr = l_.vecof_[r];
                if (kr < 0 || etaLen(kr) == 0) {
                    leaf(r);
                    continue;
                }
                symbolic += etaLen(kr);
                int top = 0;
                stack[0].idx = r;
                stack[0].val = kr;
                next[0] = 0;
                while (top >= 0) {
                    const int k = stack[top].val;
                    const long long b = l_.begin_[k];
                    const int len = etaLen(k);
                    bool pushed = false;
                    for (int e = next[top]; e < len; ++e) {
                        const int t = l_.idx_[b + e];
                        if (marks[t] == stamp) continue;
                        const int kt = l_.vecof_[t];
                        if (kt >= 0 && etaLen(kt) > 0) {
                            next[top] = e + 1;
                            symbolic += etaLen(kt);
                            ++top;
                            stack[top].idx = t;
                            stack[top].val = kt;
                            next[top] = 0;
                            pushed = true;
                            break;
                        }
                        leaf(t);
                    }
                    if (pushed) continue;
                    marks[stack[top].idx] = stamp;
                    dfsList[numNodes++] = stack[top];
                    --top;
                }
            }
            visited->IncMarker(1);
        }
        AddStat(where, LuStatModuleL, LuStatDfsNzListOut, numNodes);
        AddStat(where, LuStatModuleL, LuStatDfsNzTouch, symbolic);

        long long touch = 0;
        for (int q = numNodes - 1; q >= 0; --q) {
            const int r = dfsList[q].idx;
            const LuReal v = x[r];
            if (Dropped(v, tol)) {
                x[r] = 0;
                continue;
            }
            list[nz++] = r;
            const int k = dfsList[q].val;
            touch += l_.begin_[k + 1] - l_.begin_[k];
            ApplyColumnEta(l_, k, v, x);
        }
        for (int q = m - numLeaves; q < m; ++q) {
            const int r = dfsList[q].idx;
            if (Dropped(x[r], tol))
                x[r] = 0;
            else
                list[nz++] = r;
        }
        CountSolve(where, LuStatModuleL, LuStatCalls, LuStatCounterCount + LuStatCalls, nzIn, nz, touch);
        AddStat(where, LuStatModuleL, LuStatDfs, 1);
    }
    TVO_CATCH
}

template <class LuReal>
void Lu<LuReal>::FtranSemiSparseL(int& nz, int* list, LuReal* x, LuSolveWhere where, LuReal tol) {
    TVO_TRY {
        if (l_.numfact_ < 1) return;
        const int m = dim_;
        LuZeroVec<int> inPool(tools_, m, __FILE__, __LINE__);
        int* inBitmap = inPool.Get();
        int* bitmap = solvemarks_;
        const int nzIn = nz;
        int minStep = m;
        nz = 0;
        for (int p = 0; p < nzIn; ++p) {
            const int r = list[p];
            const int s = l_.inv_[r];
            if (s < l_.firstpos_) {
                list[nz++] = r;
                continue;
            }
            inBitmap[r] = 1;
            lusolve::StepBitmapMark(bitmap, s);
            if (s < minStep) minStep = s;
        }
        long long touch = 0;
        if (minStep < m) {
            lusolve::StepBitmapWalk(bitmap, minStep / 64, lusolve::StepBitmapBlocks(m), [&](int s) {
                const int r = l_.perm_[s];
                const LuReal v = x[r];
                inBitmap[r] = 0;
                if (Dropped(v, tol)) {
                    x[r] = 0;
                    return;
                }
                const int k = l_.vecof_[r];
                if (k >= 0) {
                    touch += l_.begin_[k + 1] - l_.begin_[k];
                    for (long long e = l_.begin_[k]; e < l_.begin_[k + 1]; ++e) {
                        const int t = l_.idx_[e];
                        x[t] -= l_.val_[e] * v;
                        if (inBitmap[t] == 0) {
                            inBitmap[t] = 1;
                            lusolve::StepBitmapMark(bitmap, l_.inv_[t]);
                        }
                    }
                }
                list[nz++] = r;
            });
        }
        CountSolve(where, LuStatModuleL, LuStatCalls, LuStatCounterCount + LuStatCalls, nzIn, nz, touch);
        AddStat(where, LuStatModuleL, LuStatSemiSparse, 1);
    }
    TVO_CATCH
}

template <class LuReal>
void Lu<LuReal>::FtranDenseL(int& nz, int* list, LuReal* x, LuSolveWhere where, LuReal tol) {
    if (l_.numfact_ < 1) return;
    const int m = dim_;
    const int nzIn = nz;
    // The count and the factor's arrays in locals: the list's stores could otherwise alias them
    // and force a reload per step.
    const int* const stepOf = l_.inv_;
    const int* const stepRow = l_.perm_;
    const int* const vecOf = l_.vecof_;
    const long long* const begin = l_.begin_;
    const int firstPos = l_.firstpos_;
    int n = 0;
    int minStep = m;
    for (int p = 0; p < nzIn; ++p) {
        const int r = list[p];
        const int s = stepOf[r];
        if (s < firstPos)
            list[n++] = r;
        else if (s < minStep)
            minStep = s;
    }
    long long touch = 0;
    for (int s = minStep; s < m; ++s) {
        const int r = stepRow[s];
        const LuReal v = x[r];
        if (Dropped(v, tol)) {
            x[r] = 0;
            continue;
        }
        const int k = vecOf[r];
        if (k >= 0) {
            touch += begin[k + 1] - begin[k];
            ApplyColumnEta(l_, k, v, x);
        }
        list[n++] = r;
    }
    nz = n;
    CountSolve(where, LuStatModuleL, LuStatCalls, LuStatCounterCount + LuStatCalls, nzIn, nz, touch);
    AddStat(where, LuStatModuleL, LuStatDense, 1);
}

template <class LuReal>
void Lu<LuReal>::FtranLUpdates(int& nz, int* list, LuReal* x, SparseVector<LuReal, true>* save,
                               LuSolveWhere where, LuReal tol) {
    TVO_TRY {
        const bool etas = l_.numupd_ >= 1;
        if (etas) {
            LuCheckRowPool(tools_, dim_);
            SmartPtrPool<MarkArray> listedPool(tools_, 0, __FILE__, __LINE__);
            MarkArray* listed = listedPool.GetPtr();
            int* marks = listed->GetMarks();
            const int stamp = listed->marker_;
            const int nzIn = nz;
            for (int p = 0; p < nz; ++p) {
                while (p < nz && x[list[p]] == LuReal(0)) list[p] = list[--nz];
            }
            const int first = l_.numfact_;
            const int end = l_.numfact_ + l_.numupd_;
            // Every eta is read whole: one for each and its entries, which lie end to end.
            const long long touch = (end - first) + (l_.begin_[end] - l_.begin_[first]);
            // Applies eta k; true when it turned a zero of x into a non-zero.
            auto apply = [&](int k) __attribute__((always_inline)) {
                const long long b = l_.begin_[k];
                const long long e = l_.begin_[k + 1];
                LuReal d = 0;
#pragma GCC unroll 8
                for (long long q = b; q < e; ++q) d += l_.val_[q] * x[l_.idx_[q]];
                if (Dropped(d, tol)) return false;
                const int r = l_.piv_[k];
                const LuReal old = x[r];
                const LuReal now = old - d;
                // A row holding a non-zero is on the list: marking it keeps a later eta from
                // listing it again once it has been zeroed.
                if (old != LuReal(0))
                    marks[r] = stamp;
                else if (marks[r] != stamp && !Dropped(now, tol)) {
                    list[nz++] = r;
                    marks[r] = stamp;
                }
                x[r] = Dropped(now, tol) ? LuReal(0) : now;
                return old == LuReal(0) && x[r] != LuReal(0);
            };
            // An eta whose entries all meet zeros of x sums finite multipliers times zeros to +0,
            // which a positive tol drops: it can be skipped. The index finds the others, visited in
            // the same order, so the sums are those of the full pass.
            // Few entries are read faster in a pass than found through the index, which costs a
            // set-up per solve and a look-up per listed row.
            const long long entries = l_.begin_[end] - l_.begin_[first];
            bool full =
                entries + 2LL * l_.numupd_ < 2LL * nz + 64 || !(tol > LuReal(0)) || !l_.IndexUpdates();
            if (!full) {
                unsigned long long* bits = l_.updbits_;
                const int* head = l_.updhead_;
                const int* next = l_.updnext_;
                const int* etaOf = l_.updeta_;
                long long marked = 0;
                // Sets the bits of the etas after eta `after` (counted from the first update) that
                // have an entry in row r; the chain holds the newest first.
                auto markRow = [&](int r, int after) {
                    for (int q = head[r]; q >= 0 && etaOf[q] > after; q = next[q]) {
                        bits[etaOf[q] >> 6] |= 1ULL << (etaOf[q] & 63);
                        ++marked;
                    }
                };
                // Marking more than half the entries costs about what the full pass does.
                const long long budget = entries / 2;
                for (int p = 0; p < nz && marked <= budget; ++p) markRow(list[p], -1);
                const int words = (l_.numupd_ + 63) / 64;
                if (marked > budget) {
                    std::fill_n(bits, words, 0ULL);
                    full = true;
                } else {
                    // The bits a visit sets lie after it: the walk meets them and leaves all zero.
                    for (int w = 0; w < words; ++w) {
                        while (bits[w] != 0) {
                            const int j = w * 64 + __builtin_ctzll(bits[w]);
                            bits[w] &= bits[w] - 1;
                            if (apply(first + j)) markRow(l_.piv_[first + j], j);
                        }
                    }
                }
            }
            if (full)
                for (int k = first; k < end; ++k) apply(k);
            listed->IncMarker(1);
            CountSolve(where, LuStatModuleLUpd, LuStatCalls, LuStatCounterCount + LuStatCalls, nzIn, nz,
                       touch);
            AddStat(where, LuStatModuleLUpd, LuStatSemiSparse, 1);
        }
        if (save != nullptr) {
            save->size_ = 0;
            if (0.3 * static_cast<double>(save->dim_) <= static_cast<double>(nz)) {
                const int n = save->dim_ < dim_ ? save->dim_ : dim_;  // rows beyond dim_ hold 0
                for (int r = 0; r < n; ++r)
                    if (!Dropped(x[r], tol)) save->AddIdx(r, x[r]);
            } else {
                for (int p = 0; p < nz; ++p)
                    if (!Dropped(x[list[p]], tol)) save->AddIdx(list[p], x[list[p]]);
            }
        }
    }
    TVO_CATCH
}

#define TVO_LU_INSTANTIATE(T)                                               \
    template void Lu<T>::FtranLDFS(int&, int*, T*, LuSolveWhere, T);        \
    template void Lu<T>::FtranSemiSparseL(int&, int*, T*, LuSolveWhere, T); \
    template void Lu<T>::FtranDenseL(int&, int*, T*, LuSolveWhere, T);      \
    template void Lu<T>::FtranLUpdates(int&, int*, T*, SparseVector<T, true>*, LuSolveWhere, T);
TVO_LU_INSTANTIATE(double)
TVO_LU_INSTANTIATE(long double)
#undef TVO_LU_INSTANTIATE

}  // namespace tvo
