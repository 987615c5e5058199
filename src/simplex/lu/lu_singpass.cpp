// Singleton passes over the whole basis, between the set-up and the kernel: column singletons
// (U entries only), then row singletons (one L column each). No pivot is chosen by magnitude.
#include "simplex/lu/lu.h"
#include "simplex/lu/lu_pivotstep.h"
#include "simplex/lu/lumem.h"
#include "smartptr/smartptr.h"

namespace tvo {

template <class LuReal>
void Lu<LuReal>::DoColumnSing() {
    TVO_TRY {
        // Nothing is reallocated here: the arrays in locals, which the stores through int
        // pointers would otherwise reload.
        const long long* rowBegin = u_.row_.begin_;
        const int* rowSize = u_.row_.size_;
        const int* rowIdx = u_.row_.idx_;
        const long long* colBegin = u_.col_.begin_;
        int* colSize = u_.col_.size_;
        int* colIdx = u_.col_.idx_;
        int* colCount = marko_.colcount_;
        // The set-up's maps between row slots and column positions, kept up to date with every
        // move below.
        long long* posOfSlot = posofslot_;
        long long* slotOfPos = slotofpos_;
        // Column c's active part ends at end and holds one entry: unless its row is pivoted at a
        // position still to come (which takes the column to count 0 then), that entry becomes a
        // pivot and leaves its row. Rare, and out of line: inlined, it took the registers of the
        // loop below, which then reloaded its arrays from the stack on every entry.
        auto pivotLone = [this](int c, long long end) __attribute__((noinline)) {
            const long long* rowBegin = u_.row_.begin_;
            int* rowSize = u_.row_.size_;
            int* rowIdx = u_.row_.idx_;
            LuReal* rowVal = u_.row_.val_;
            long long* posOfSlot = posofslot_;
            long long* slotOfPos = slotofpos_;
            const int rr = u_.col_.idx_[end - 1];
            if (rowperm_.invperm_[rr] >= 0) return;
            --u_.col_.size_[c];
            // The lone active entry's slot in its row, which leaves the row.
            const long long e = slotOfPos[end - 1];
            if (e < rowBegin[rr] || e >= rowBegin[rr] + rowSize[rr] || rowIdx[e] != c)
                TVO_THROW(TvoRetPosBug);
            // The step is the next free one, rr was found free above, and c is free: a column
            // pivoted in the set-up has no row entries, and one pivoted here reached count 1
            // before, which a count that only falls does not reach twice.
            RecordPivot(marko_.numpiv_, c, rr, rowVal[e]);
            marko_.mark_[c] = 1;
            ++marko_.numpiv_;
            const long long last = rowBegin[rr] + --rowSize[rr];
            rowIdx[e] = rowIdx[last];
            rowVal[e] = rowVal[last];
            const long long lastPos = posOfSlot[last];
            posOfSlot[e] = lastPos;
            slotOfPos[lastPos] = e;
        };
        // A queue over pivot positions: pivots made here are processed by the same loop.
        for (int k = 0; k < marko_.numpiv_; ++k) {
            const int r = rowperm_.perm_[k];
            if (r < 0) TVO_THROW(TvoRetPosBug);
            const long long b = rowBegin[r];
            const int len = rowSize[r];
            for (long long p = b; p < b + len; ++p) {
                const int c = rowIdx[p];
                // r leaves the active part of column c (it joins the U part): it changes places
                // with the part's first entry.
                const long long end = colBegin[c] + colSize[c];
                const long long front = end - colCount[c];
                const long long q = posOfSlot[p];
                if (q < front || q >= end || colIdx[q] != r) TVO_THROW(TvoRetPosBug);
                // Only the maps of active entries are read again: the entry of slot p, now in
                // the U part, keeps its stale ones.
                const long long frontSlot = slotOfPos[front];
                colIdx[q] = colIdx[front];
                colIdx[front] = r;
                slotOfPos[q] = frontSlot;
                posOfSlot[frontSlot] = q;
                if (--colCount[c] == 1) pivotLone(c, end);
            }
        }
        if (marko_.numpiv_ > dim_) TVO_THROW(TvoRetPosBug);
    }
    TVO_CATCH
}

template <class LuReal>
void Lu<LuReal>::DoRowSing() {
    TVO_TRY {
        const int m = dim_;
        UMatrix<LuReal>& urow = u_.row_;
        UMatrix<LuReal>& ucol = u_.col_;
        LuCheckRowPool(tools_, m);
        // A row joins the queue when its length is 1 at the start or falls to 1 on the way; a
        // length only falls, so no row joins twice and m slots suffice.
        SmartPtrPool<int> queuePool(tools_, 0, __FILE__, __LINE__);
        int* queue = queuePool.GetPtr();
        int head = 0;
        int tail = 0;
        for (int r = 0; r < m; ++r)
            if (rowperm_.invperm_[r] < 0 && urow.size_[r] == 1) queue[tail++] = r;
        while (head < tail) {
            const int r = queue[head++];
            if (rowperm_.invperm_[r] >= 0 || urow.size_[r] != 1) continue;
            const long long p = urow.begin_[r];
            const int c = urow.idx_[p];
            const LuReal v = urow.val_[p];
            DoPivot(marko_.numpiv_, c, r, v);
            ++marko_.numpiv_;
            marko_.mark_[c] = 1;
            urow.size_[r] = 0;
            const int n = marko_.colcount_[c];
            long long slot = l_.SetUpVec(n - 1, r, true);
            const long long slotEnd = slot + n - 1;
            ucol.size_[c] -= n;
            const long long from = ucol.begin_[c] + ucol.size_[c];
            for (long long q = from; q < from + n; ++q) {
                const int rr = ucol.idx_[q];
                if (rr == r) continue;
                const long long e = FindInRow(rr, c);
                if (e < 0 || slot >= slotEnd) TVO_THROW(TvoRetPosBug);
                l_.idx_[slot] = rr;
                l_.val_[slot] = urow.val_[e] / v;
                ++slot;
                const long long last = urow.begin_[rr] + --urow.size_[rr];
                urow.idx_[e] = urow.idx_[last];
                urow.val_[e] = urow.val_[last];
                if (urow.size_[rr] == 1) queue[tail++] = rr;
            }
        }
    }
    TVO_CATCH
}

#define TVO_LU_INSTANTIATE(T)            \
    template void Lu<T>::DoColumnSing(); \
    template void Lu<T>::DoRowSing();
TVO_LU_INSTANTIATE(double)
TVO_LU_INSTANTIATE(long double)
#undef TVO_LU_INSTANTIATE

}  // namespace tvo
