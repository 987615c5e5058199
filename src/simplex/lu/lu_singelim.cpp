// Singletons inside the kernel: rows filed under length 1 and columns filed under count 1 are
// pivoted at once, without a search and without fill-in. Each routine walks its list from the
// head; an element that becomes a singleton meanwhile is appended at the tail and handled in the
// same call. Handled elements stay linked, marked -1, until the whole list is emptied at the end.
#include "simplex/lu/lu.h"
#include "simplex/lu/lu_pivotstep.h"
#include "simplex/lu/lumem.h"

namespace tvo {

// The pivot row holds nothing but its pivot, so clearing the rest of column c changes no other
// value: each other active row u just loses its entry in c, and the quotient goes into the L
// column of r. EliminateColSing is the mirror case, which writes no L at all.
template <class LuReal>
void Lu<LuReal>::EliminateRowSing() {
    TVO_TRY {
        UMatrix<LuReal>& urow = u_.row_;
        UMatrix<LuReal>& ucol = u_.col_;
        Markowitz<LuReal>& mk = marko_;
        MarkoList& list = mk.rowlist_[1];
        for (MarkoList::iterator it = list.begin(); it != list.end(); ++it) {
            MarkoListElem& elem = *it;
            const int r = elem.index_;

            // With length 1 the row's first slot is its whole content, so column c needs no
            // search.
            const long long p = urow.begin_[r];
            const int c = urow.idx_[p];
            const LuReal v = urow.val_[p];
            const int k = mk.numpiv_;
            ++mk.numpiv_;
            DoPivot(k, c, r, v);
            urow.size_[r] = 0;
            mk.UnfileCol(c);

            // n counts the active rows of column c, r among them, and they sit at the end of its
            // pattern. With n = 1 there is nothing to eliminate: shortening the pattern takes r
            // out and no L vector is opened.
            const int n = mk.colcount_[c];
            if (n <= 1) {
                ucol.size_[c] -= n;
            } else {
                // One L slot for each active row besides r: n = 4 reserves 3 slots, while the loop
                // scans 4 indices and skips r. If r were missing from the range, the fourth write
                // would hit slotEnd and throw.
                long long slot = l_.SetUpVec(n - 1, r, true);
                const long long slotEnd = slot + n - 1;
                // What stays in the pattern is the U part. Size 7 with n = 3 becomes 4, and the
                // scan covers offsets 4 to 6, whose indices are still in place behind the new end.
                ucol.size_[c] -= n;
                const long long from = ucol.begin_[c] + ucol.size_[c];
                for (long long q = from; q < from + n; ++q) {
                    const int u = ucol.idx_[q];
                    if (u == r) continue;
                    if (rowperm_.invperm_[u] >= 0) TVO_THROW(TvoRetPosBug);
                    const long long e = FindInRow(u, c);
                    if (e < 0 || slot >= slotEnd) TVO_THROW(TvoRetPosBug);
                    l_.idx_[slot] = u;
                    l_.val_[slot] = urow.val_[e] / v;
                    ++slot;
                    // The row's last entry fills the hole, so order within a row is not kept. The
                    // quotient must be taken before this, since val_[e] is overwritten here.
                    const long long last = urow.begin_[u] + --urow.size_[u];
                    urow.idx_[e] = urow.idx_[last];
                    urow.val_[e] = urow.val_[last];
                    const int len = urow.size_[u];
                    mk.UnfileRow(u);
                    // A row u that was itself a singleton in column c falls to length 0 here and
                    // so leaves the list being walked; it can no longer be pivoted on c.
                    mk.FileRow(u, len);
                    if (len >= 2)
                        mk.rowheap_.Update(u, len);
                    else
                        mk.rowheap_.Remove(u);
                    mk.meritheap_.Remove(u);
                    mk.rowmax_[u] = -1;
                }
            }

            elem.list_ = -1;
            elem.index_ = -1;
            mk.meritheap_.Remove(r);
            mk.rowheap_.Remove(r);
            mk.colheap_.Remove(c);
            if (Markowitz<LuReal>::IsFiled(mk.rowelem_[r]) || Markowitz<LuReal>::IsFiled(mk.colelem_[c]))
                TVO_THROW(TvoRetPosBug);
        }
        list.clear();
    }
    TVO_CATCH
}

// Column c has one active row, so the pivot needs no multipliers. Row r becomes a finished row of
// U, and each other column it meets loses one active entry, which may bring that column to count
// 1.
template <class LuReal>
void Lu<LuReal>::EliminateColSing() {
    TVO_TRY {
        UMatrix<LuReal>& urow = u_.row_;
        UMatrix<LuReal>& ucol = u_.col_;
        Markowitz<LuReal>& mk = marko_;
        MarkoList& list = mk.collist_[1];
        for (MarkoList::iterator it = list.begin(); it != list.end(); ++it) {
            MarkoListElem& elem = *it;
            const int c = elem.index_;

            // The column's only active row is the last index of its pattern.
            const int r = ucol.idx_[ucol.begin_[c] + --ucol.size_[c]];
            mk.UnfileRow(r);
            const int oldLen = urow.size_[r];
            const long long last = urow.begin_[r] + --urow.size_[r];
            bool pivoted = false;
            // From the last entry backwards, so the entry moved into the pivot's place has been
            // seen already.
            for (int k = oldLen - 1; k >= 0; --k) {
                const long long q = urow.begin_[r] + k;
                const int h = urow.idx_[q];
                if (h != c) {
                    // The call lowers colcount_[h], so the count is read after it and the column
                    // refiled under the new value.
                    MoveToUPart(h, r);
                    const int count = mk.colcount_[h];
                    mk.UnfileCol(h);
                    mk.FileCol(h, count);
                    if (count >= 2)
                        mk.colheap_.Update(h, count);
                    else
                        mk.colheap_.Remove(h);
                    continue;
                }
                if (pivoted) TVO_THROW(TvoRetPosBug);
                const int p = mk.numpiv_;
                ++mk.numpiv_;
                DoPivot(p, c, r, urow.val_[q]);
                mk.meritheap_.Remove(r);
                mk.rowheap_.Remove(r);
                mk.colheap_.Remove(c);
                // Row (a, c, b): b is handled at k = 2, c is pivoted at k = 1 and overwritten by
                // b, a is handled at k = 0, leaving (a, b) at length 2. A pivot in the last slot
                // is copied onto itself.
                urow.idx_[q] = urow.idx_[last];
                urow.val_[q] = urow.val_[last];
                pivoted = true;
            }
            if (!pivoted) TVO_THROW(TvoRetPosBug);

            elem.list_ = -1;
            elem.index_ = -1;
            if (Markowitz<LuReal>::IsFiled(mk.rowelem_[r]) || Markowitz<LuReal>::IsFiled(mk.colelem_[c]))
                TVO_THROW(TvoRetPosBug);
        }
        list.clear();
    }
    TVO_CATCH
}

#define TVO_LU_INSTANTIATE(T)                \
    template void Lu<T>::EliminateRowSing(); \
    template void Lu<T>::EliminateColSing();
TVO_LU_INSTANTIATE(double)
TVO_LU_INSTANTIATE(long double)
#undef TVO_LU_INSTANTIATE

}  // namespace tvo
