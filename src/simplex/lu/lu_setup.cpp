// Factorization set-up: the basis columns are read from the constraint matrix, entries below the
// drop tolerance left out, U laid out by rows (with values) and by columns (pattern) with exact
// room, and every column with a single kept entry pivoted at once while its row is free.
#include <algorithm>
#include <cmath>

#include "simplex/lu/lu.h"
#include "simplex/lu/lu_pivotstep.h"
#include "simplex/lu/lumatrixcols.h"
#include "simplex/lu/lumem.h"
#include "smartptr/smartptr.h"

namespace tvo {

namespace {

// Rows from which the set-up gives cache hints for the basis columns it reads.
constexpr int kPrefetchMinDim = 1000;

}  // namespace

template <class LuReal>
void Lu<LuReal>::ResetParams() {
    maxupdates_ = 300;
    searchdepth_ = std::max(1, std::min(dim_, 40));
    markotol_ = ClampMarkoTol(0.008);
}

template <class LuReal>
void Lu<LuReal>::InitFactor(LuReal droptol) {
    TVO_TRY {
        const int m = dim_;
        UMatrix<LuReal>& urow = u_.row_;
        UMatrix<LuReal>& ucol = u_.col_;

        solvestats_.ZeroCurrent();
        l_.numfact_ = 0;
        l_.numupd_ = 0;
        l_.begin_[0] = 0;
        l_.rowbegin_[0] = 0;
        for (int r = 0; r < m; ++r) l_.vecof_[r] = -1;
        // The stores come here emptied but with their starts, counts and rooms as the last factor
        // left them. The row store's counts and rooms are summed into, so they start at 0; the
        // column store's are written below for every position, and its gap entry here.
        std::fill_n(urow.size_, m + 1, 0);
        std::fill_n(urow.room_, m + 1, 0);
        ucol.begin_[m] = 0;
        ucol.size_[m] = 0;
        ucol.room_[m] = 0;
        LuCheckRowPool(tools_, m);
        SmartPtrPool<int> orderPool(tools_, 0, __FILE__, __LINE__);
        int* order = orderPool.GetPtr();
        // A row met twice among a column's kept entries would count twice in every store and
        // leave L and U inconsistent: per row, the last position whose entries named it.
        SmartPtrPool<int> seenPool(tools_, 0, __FILE__, __LINE__);
        int* seen = seenPool.GetPtr();
        for (int r = 0; r < m; ++r) seen[r] = -1;
        // Per structural position, whether the first pass read its column straight from the
        // matrix: the second pass then takes the same arrays without a second scan.
        SmartPtrPool<int> directPool(tools_, 0, __FILE__, __LINE__);
        int* direct = directPool.GetPtr();
        if (amatrix_ == nullptr) TVO_THROW(TvoRetPosBug);
        LuMatrixColumns cols(tools_, *amatrix_);
        const int n = cols.NumCols();
        auto negligibleValue = [droptol](double v) { return std::fabs(static_cast<LuReal>(v)) < droptol; };
        // With a positive drop tolerance a stored zero is negligible like any tiny value: the
        // columns are read as stored, their zeros left out with the negligible entries, and no
        // column is scanned for zeros first. The kept entries and their order are the same.
        const bool zerosNegligible = negligibleValue(0.0);
        auto readColumn = [&](int i, int c, const int*& rows, const double*& vals) {
            if (zerosNegligible) {
                if (c >= cols.NumStored()) TVO_THROW(TvoRetPosBug);
                return cols.Stored(c, rows, vals);
            }
            bool fromMatrix;
            const int k = cols.Column(c, rows, vals, &fromMatrix);
            direct[i] = fromMatrix ? 1 : 0;
            return k;
        };

        // The basis columns are read in position order, which is no order in the matrix: each
        // column's length and start are asked for two hint distances ahead, its entries one
        // (inlined early, or g++ drops the hints as calls without effect). A small basis's
        // columns stay in the cache between factorizations, and the hints would only cost.
        const bool hints = m >= kPrefetchMinDim;
        auto prefetch = [&](int pos, bool entries) __attribute__((always_inline)) {
            const int c = basishead_[pos] - m;
            if (c < 0 || c >= n) return;
            if (entries)
                cols.PrefetchEntries(c);
            else
                cols.PrefetchHead(c);
        };
        constexpr int kAhead = 16;

        // First pass: exact counts, so that U is laid out with exact room. A row's room counts
        // its entries in the columns that keep two or more; a column's lone kept entry is taken
        // back off again. The columns' starts and the placing order follow in the same pass:
        // slacks first in position order, then the structural positions from the last to the
        // first.
        const bool slackKept = !negligibleValue(-1.0);
        int* rowRoom = urow.room_;
        long long negligible = 0;
        long long nnz = 0;
        long long basisnz = 0;
        long long colStart = 0;
        int front = 0;
        int back = m - 1;
        for (int i = 0; i < m; ++i) {
            if (hints) {
                if (i + 2 * kAhead < m) prefetch(i + 2 * kAhead, false);
                if (i + kAhead < m) prefetch(i + kAhead, true);
            }
            const int j = basishead_[i];
            if (j < 0) TVO_THROW(TvoRetPosBug);
            int c = 0;
            int colSize = 0;
            if (j < m) {
                order[front++] = i;
                if (slackKept)
                    c = 1;
                else
                    ++negligible;
            } else {
                order[back--] = i;
                if (j - m < n) {
                    const int* rows;
                    const double* vals;
                    const int k = readColumn(i, j - m, rows, vals);
                    int kept = -1;
                    for (int e = 0; e < k; ++e) {
                        const int r = rows[e];
                        if (static_cast<unsigned>(r) >= static_cast<unsigned>(m)) TVO_THROW(TvoRetPosBug);
                        if (negligibleValue(vals[e])) {
                            ++negligible;
                            continue;
                        }
                        if (seen[r] == i) TVO_THROW(TvoRetPosBug);
                        seen[r] = i;
                        ++c;
                        ++rowRoom[r];
                        kept = r;
                    }
                    if (c >= 2) {
                        colSize = c;
                        nnz += c;
                    } else if (c == 1) {
                        --rowRoom[kept];
                    }
                }
            }
            ucol.size_[i] = colSize;
            ucol.room_[i] = colSize;
            ucol.begin_[i] = colStart;
            colStart += colSize;
            basisnz += c;
        }
        basisnz_ += basisnz;

        // Both stores are empty: a larger block need not keep the old entries.
        urow.EnsureMemFresh(static_cast<long long>(urowgrowth_ * static_cast<LuReal>(nnz)), true);
        ucol.EnsureMemFresh(static_cast<long long>(ucolgrowth_ * static_cast<LuReal>(nnz)), false);
        l_.AllocMem(static_cast<long long>(static_cast<LuReal>(nnz) * lgrowth_));
        if (nnz > slotmapcap_) {
            LuFree(tools_, posofslot_, __FILE__, __LINE__);
            LuFree(tools_, slotofpos_, __FILE__, __LINE__);
            slotmapcap_ = 0;
            posofslot_ = LuAlloc<long long>(tools_, nnz, __FILE__, __LINE__);
            slotofpos_ = LuAlloc<long long>(tools_, nnz, __FILE__, __LINE__);
            slotmapcap_ = nnz;
        }

        long long s = 0;
        for (int r = 0; r < m; ++r) {
            urow.begin_[r] = s;
            s += urow.room_[r];
        }
        urow.order_.AppendAll();
        ucol.order_.AppendAll();
        if (m > 0) {
            urow.begin_[m] = 0;
            urow.room_[m] = 0;
        }
        urow.used_ = s;

        marko_.numpiv_ = 0;

        // The largest magnitude in a local: the value stores would otherwise reload it.
        double maxAbs = 0;
        long long placed = 0;
        // A position left without an entry in U's column store, or pivoted at once, needs no
        // stores of its own: the first pass gave it size and room 0, and Init count 0.
        // Its pivot is free by construction: each position is placed once, the steps follow
        // each other, and the row was just found free.
        auto single = [&](int i, int r, LuReal v) __attribute__((always_inline)) {
            if (rowperm_.invperm_[r] < 0) {
                RecordPivot(marko_.numpiv_, i, r, v);
                marko_.mark_[i] = 1;
                ++marko_.numpiv_;
            }
        };

        // Second pass: place. The slacks come first in the order, each the single entry -1.
        const int numSlacks = front;
        if (numSlacks > 0) maxAbs = 1.0;
        // A slack's position has no column to read: the hints start where they reach the
        // structural positions behind the slacks.
        const int quietEnd = hints ? std::max(0, numSlacks - 2 * kAhead) : numSlacks;
        for (int t = 0; t < quietEnd; ++t) {
            const int i = order[t];
            single(i, basishead_[i], LuReal(-1.0));
        }
        for (int t = quietEnd; t < numSlacks; ++t) {
            if (t + 2 * kAhead < m) prefetch(order[t + 2 * kAhead], false);
            if (t + kAhead < m) prefetch(order[t + kAhead], true);
            const int i = order[t];
            single(i, basishead_[i], LuReal(-1.0));
        }
        const long long* rowBegin = urow.begin_;
        int* rowSize = urow.size_;
        int* rowIdx = urow.idx_;
        LuReal* rowVal = urow.val_;
        long long* posOfSlot = posofslot_;
        long long* slotOfPos = slotofpos_;
        for (int t = numSlacks; t < m; ++t) {
            if (hints) {
                if (t + 2 * kAhead < m) prefetch(order[t + 2 * kAhead], false);
                if (t + kAhead < m) prefetch(order[t + kAhead], true);
            }
            const int i = order[t];
            const int j = basishead_[i];
            if (j - m >= n) continue;
            const int* rows;
            const double* vals;
            const int k = zerosNegligible || direct[i] != 0 ? cols.Stored(j - m, rows, vals)
                                                            : cols.Column(j - m, rows, vals);
            int c = k;
            if (negligible > 0) {
                c = 0;
                for (int e = 0; e < k; ++e)
                    if (!negligibleValue(vals[e])) ++c;
            }
            if (c >= 2) {
                const long long first = ucol.begin_[i];
                int* colIdx = ucol.idx_ + first;
                long long* colSlot = slotOfPos + first;
                // The column's own largest magnitude, merged after the loop: a running maximum
                // over all columns lives across calls and went through memory on every entry.
                // Magnitudes are not negative, so the merged maximum is the same.
                double colMax = 0;
                int at = 0;
                auto place = [&](int e) __attribute__((always_inline)) {
                    const int r = rows[e];
                    const long long slot = rowBegin[r] + rowSize[r];
                    ++rowSize[r];
                    colIdx[at] = r;
                    posOfSlot[slot] = first + at;
                    colSlot[at] = slot;
                    ++at;
                    rowIdx[slot] = i;
                    rowVal[slot] = static_cast<LuReal>(vals[e]);
                    colMax = std::max(colMax, std::fabs(vals[e]));
                };
                // Entries left out in the first pass are left out again.
                if (negligible > 0) {
                    for (int e = 0; e < k; ++e)
                        if (!negligibleValue(vals[e])) place(e);
                } else {
                    for (int e = 0; e < k; ++e) place(e);
                }
                maxAbs = std::max(maxAbs, colMax);
                // Size and room are the first pass's count already.
                placed += c;
                marko_.colcount_[i] = c;
            } else if (c == 1) {
                int e = 0;
                while (negligibleValue(vals[e])) ++e;
                maxAbs = std::max(maxAbs, std::fabs(vals[e]));
                single(i, rows[e], static_cast<LuReal>(vals[e]));
            }
        }
        ucol.used_ = placed;
        maxabsbasis_ = maxAbs;
    }
    TVO_CATCH
}

#define TVO_LU_INSTANTIATE(T)           \
    template void Lu<T>::ResetParams(); \
    template void Lu<T>::InitFactor(T);
TVO_LU_INSTANTIATE(double)
TVO_LU_INSTANTIATE(long double)
#undef TVO_LU_INSTANTIATE

}  // namespace tvo
