// Simplex: the structural part of the pivot row, alpha_j = -rho^T a_j, column-wise against a dense
// copy of rho or row-wise as a combination of the rows of rho's entries. (The slack part of the
// pivot row is rho itself.) Included by simplex.cpp only.
#include <cmath>

#include "simplex/scaniterators.h"
#include "simplex/simplex.h"
#include "simplex/storedvectors.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "tools/assertion.h"
#include "tools/exc.h"
#include "tools/randomgenerator.h"
#include "tools/tools.h"

namespace tvo {

template <class SimReal>
template <bool CompressedInv, bool CompressedUp>
void Simplex<SimReal>::SimCalcUpdatedRowA(const Matrix& colmatrix, const Matrix& rowmatrix,
                                          SparseVector<SimReal, CompressedInv>& rho,
                                          SparseVector<SimReal, CompressedUp>& alpha, int leaving,
                                          SimShuffleLevel level, SimReal droptol, bool withbasic) {
    TVO_TRY {
        TVO_ASSERT(level >= SimShuffleNone && level <= SimShuffleMax);
        const int m = cons_;
        const int n = vars_;
        const int k = rho.size_;
        const double h = static_cast<double>(n + 1) / static_cast<double>(m + 1);

        bool bycolumns = false;
        if (k > 0.3 * m) {
            bycolumns = true;
        } else if ((k > 0.15 * m && h > 50) || h > 100) {
            // Work of the row-wise way against the non-zeros outside the basis.
            const StoredVectors rows = ReadStoredVectors(rowmatrix);
            long long work = 0;
            for (int t = 0; t < k; ++t)
                if (std::fabs(rho.items_[t].val) >= droptol) work += rows.Size(rho.items_[t].idx);
            bycolumns = rows.nz - lu_->GetBasisNz() < 6 * work;
        }

        if (bycolumns) {
            const char* kx = sol_->ModifyKx();
            const StoredVectors cols = ReadStoredVectors(colmatrix);
            SmartPtrPoolZero<SimReal> pool(tools_, 0, __FILE__, __LINE__);
            SimReal* dense = pool.GetPtr();
            for (int t = 0; t < k; ++t) dense[rho.items_[t].idx] = rho.items_[t].val;
            const int leavingcol = leaving - m;
            for (int j = 0; j < n; ++j) {
                if (!withbasic && kx[j] == TvoStaBa && j != leavingcol) continue;
                const int* idx = cols.Idx(j);
                const double* val = cols.Val(j);
                SimReal sum = 0;
#pragma GCC unroll 2
                for (int e = 0, c = cols.Size(j); e < c; ++e)
                    sum += dense[idx[e]] * static_cast<SimReal>(val[e]);
                const SimReal s = -sum;
                if (std::fabs(s) > droptol) alpha.AddIdx(j, s);
            }
            for (int t = 0; t < k; ++t) dense[rho.items_[t].idx] = 0;
            return;
        }

        typedef IdxPair<SimReal> Entry;
        if (level == SimShuffleNone) {
            SimCalcUpdatedRowAInternal<FastIterator<Entry>>(colmatrix, rowmatrix, rho, alpha, droptol);
            return;
        }
        static const int chunklength[] = {0, 1000, 500, 100, 50};
        const long long t = chunklength[level];
        const double u = tools_->GetGenerator()();
        const bool reverse = u > 0.5;
        int chunks = 2;
        if (k > 200 * t)
            chunks = 200;
        else if (k > 50 * t)
            chunks = 50;
        else if (k > 10 * t)
            chunks = 10;
        else if (k > 8 * t)
            chunks = 8;
        else if (k > 4 * t)
            chunks = 4;

#define TVO_ROWA_CHUNKS(N)                                                                                \
    case N:                                                                                               \
        if (reverse)                                                                                      \
            SimCalcUpdatedRowAInternal<ReverseRandomIterator<Entry, N>>(colmatrix, rowmatrix, rho, alpha, \
                                                                        droptol);                         \
        else                                                                                              \
            SimCalcUpdatedRowAInternal<ForwardRandomIterator<Entry, N>>(colmatrix, rowmatrix, rho, alpha, \
                                                                        droptol);                         \
        break;
        switch (chunks) {
            TVO_ROWA_CHUNKS(2)
            TVO_ROWA_CHUNKS(4)
            TVO_ROWA_CHUNKS(8)
            TVO_ROWA_CHUNKS(10)
            TVO_ROWA_CHUNKS(50)
            TVO_ROWA_CHUNKS(200)
            default:
                break;
        }
#undef TVO_ROWA_CHUNKS
    }
    TVO_CATCH
}

// Gathers sparsely through a stamped mark array until more than 0.8 n row entries have been
// touched, then finishes in a dense array.
template <class SimReal>
template <class iteratortype, bool CompressedInv, bool CompressedUp>
void Simplex<SimReal>::SimCalcUpdatedRowAInternal(const Matrix& /*colmatrix*/, const Matrix& rowmatrix,
                                                  SparseVector<SimReal, CompressedInv>& rho,
                                                  SparseVector<SimReal, CompressedUp>& alpha,
                                                  SimReal droptol) {
    TVO_TRY {
        const int n = vars_;
        iteratortype it(rho.items_, rho.size_, tools_);
        if (it.IsEnd() || n <= 0) return;  // no column to gather into
        const StoredVectors rows = ReadStoredVectors(rowmatrix);
        SmartPtrPool<MarkArray> markpool(tools_, 1, __FILE__, __LINE__);
        MarkArray* marks = markpool.GetPtr();
        int* mark = marks->GetMarks();
        const int stamp = marks->marker_;
        int next = stamp;
        const long long limit = static_cast<long long>(0.8 * n);
        long long work = 0;
        bool densify = false;
        // The entries are appended through locals: the stores into the mark array and the entries
        // would otherwise make the vector's fields be reloaded for every row entry.
        IdxPair<SimReal>* items = alpha.items_;
        const int size0 = alpha.size_;
        int size = size0;
        [[maybe_unused]] int* amark = nullptr;
        if constexpr (!CompressedUp) amark = alpha.mark_->GetMarks();
        // The rows are met in the order of rho, no order of the storage: the rows of the entries
        // stored some places further on (mostly the iterator's next ones) are asked for ahead.
        constexpr int kAhead = 8;
        const IdxPair<SimReal>* const rhoEnd = rho.items_ + rho.size_;
        for (; !it.IsEnd();) {
            const IdxPair<SimReal>& entry = it.Current();
            if (&entry + 2 * kAhead < rhoEnd) rows.PrefetchHead((&entry)[2 * kAhead].idx);
            if (&entry + kAhead < rhoEnd) rows.PrefetchEntries((&entry)[kAhead].idx);
            if (std::fabs(entry.val) < droptol) {
                it.Next();
                continue;
            }
            const int i = entry.idx;
            const SimReal ri = entry.val;
            const int* idx = rows.Idx(i);
            const double* val = rows.Val(i);
            const int c = rows.Size(i);
            work += c;
            for (int e = 0; e < c; ++e) {
                const int j = idx[e];
                const SimReal v = (SimReal(0) - static_cast<SimReal>(val[e])) * ri;
                if (mark[j] < stamp) {
                    if constexpr (!CompressedUp) amark[j] = alpha.nextmarker_ + (size - size0);
                    items[size].idx = j;
                    items[size].val = v;
                    ++size;
                    mark[j] = next++;
                } else {
                    items[mark[j] - stamp].val += v;
                }
            }
            it.Next();
            if (work > limit) {
                densify = true;
                break;
            }
        }
        alpha.nextmarker_ += size - size0;
        alpha.size_ = size;
        marks->IncMarker(alpha.size_ + 1);
        if (!densify) return;

        SmartPtrPoolZero<SimReal> pool(tools_, 1, __FILE__, __LINE__);
        SimReal* dense = pool.GetPtr();
        for (int t = 0; t < alpha.size_; ++t) dense[alpha.items_[t].idx] = alpha.items_[t].val;
        for (; !it.IsEnd(); it.Next()) {
            const IdxPair<SimReal>& entry = it.Current();
            if (std::fabs(entry.val) < droptol) continue;
            const SimReal ri = entry.val;
            const int* idx = rows.Idx(entry.idx);
            const double* val = rows.Val(entry.idx);
            for (int e = 0, c = rows.Size(entry.idx); e < c; ++e)
                dense[idx[e]] -= static_cast<SimReal>(val[e]) * ri;
        }
        if constexpr (CompressedUp)
            alpha.size_ = 0;
        else
            alpha.Clear();
        for (int j = 0; j < n; ++j) {
            if (std::fabs(dense[j]) >= droptol) alpha.AddIdx(j, dense[j]);
            dense[j] = 0;
        }
    }
    TVO_CATCH
}

}  // namespace tvo
