// The Markowitz kernel: what the singleton passes leave is eliminated pivot by pivot, singletons
// first, otherwise by a threshold search on weighted Markowitz merits; fill-in is stored unless it
// falls below the drop tolerance. Rows and columns left without entries become singular pairs.
#include <cmath>

#include "simplex/lu/lu.h"
#include "simplex/lu/lu_pivotstep.h"
#include "simplex/lu/lumem.h"

namespace tvo {

// Has to run before EliminateKernel, which takes the count lists, active counts and heaps of
// marko_ as given. They are built from the permutations and row sizes that the earlier passes
// left.
template <class LuReal>
void Lu<LuReal>::SetUpMarko() {
    TVO_TRY {
        marko_.SetUp(colperm_, rowperm_, u_.row_.size_);
    }
    TVO_CATCH
}

// Repeats until one pivot is left or none is acceptable. The last pivot is taken separately,
// because its row and column are singletons at the same time.
template <class LuReal>
void Lu<LuReal>::EliminateKernel(LuReal droptol, LuReal threshold) {
    TVO_TRY {
        const int m = dim_;
        Markowitz<LuReal>& mk = marko_;
        while (mk.numpiv_ < m - 1) {
            // The loop restarts after each singleton, so one that an elimination has just created
            // is used before any search. Singletons come first because they cause no fill-in.
            if (!mk.rowlist_[1].empty()) {
                EliminateRowSing();
                continue;
            }
            if (!mk.collist_[1].empty()) {
                EliminateColSing();
                continue;
            }
            int r, c, pos;
            FindPivot(r, c, pos, threshold);
            // No remaining row offers an acceptable entry, so elimination stops short of m pivots.
            if (r < 0 || c < 0 || pos < 0) break;
            EliminatePivot(r, c, pos, droptol);
            // A used row or column still filed under a count could be chosen a second time.
            if (Markowitz<LuReal>::IsFiled(mk.rowelem_[r]) || Markowitz<LuReal>::IsFiled(mk.colelem_[c]))
                TVO_THROW(TvoRetPosBug);
        }

        // The last pivot: one row and one column left, both singletons.
        if (mk.numpiv_ < m && !mk.rowlist_[1].empty() && !mk.collist_[1].empty()) {
            // Only one entry is left, so it sits at the start of its row. It is read before the
            // sizes shrink and goes to DoPivot as the pivot, no longer counted in the row or
            // column store.
            const int r = mk.rowlist_[1].front().index_;
            const int c = mk.collist_[1].front().index_;
            UMatrix<LuReal>& urow = u_.row_;
            const LuReal v = urow.val_[urow.begin_[r]];
            urow.size_[r] = 0;
            --u_.col_.size_[c];
            DoPivot(mk.numpiv_, c, r, v);
            mk.UnfileRow(r);
            mk.UnfileCol(c);
            ++mk.numpiv_;
        }

        // Rows and columns left without entries: each empty row is paired with an empty column.
        if (!mk.rowlist_[0].empty() || !mk.collist_[0].empty()) {
            numsing_ = 0;
            status_ = LuResSingular;
            for (MarkoListElem& e : mk.rowlist_[0]) {
                // Every empty row needs a partner; running out of empty columns means the counts
                // have gone wrong.
                if (mk.collist_[0].empty() || numsing_ >= m) TVO_THROW(TvoRetPosBug);
                MarkoListElem& col = mk.collist_[0].front();
                // A pair holds the row in idx and the column in val. The column is unlinked
                // afterwards so that the next row gets a different one.
                sing_[numsing_].idx = e.index_;
                sing_[numsing_].val = col.index_;
                ++numsing_;
                col.unlink();
            }
            // Rows are cleared only after the loop, since unlinking them inside it would disturb
            // the list being walked.
            mk.rowlist_[0].clear();
        }
    }
    TVO_CATCH
}

// The reference magnitude of a row whose largest entry magnitude is x: entries below the
// threshold times it are not acceptable as pivots.
template <class LuReal>
static LuReal ReferenceMagnitude(LuReal x) {
    // The larger the largest entry, the more the reference is relaxed: 2000 gives 100, so with a
    // threshold of 0.1 entries from 10 up are acceptable; 10 gives 5. The result never exceeds x,
    // so with a threshold of at most 1 the largest entry itself qualifies.
    if (x > 100000) return LuReal(0.01) * x;
    if (x > 1000) return LuReal(0.05) * x;
    if (x > 10) return LuReal(0.1) * x;
    if (x > 0.01) return LuReal(0.5) * x;
    if (x > 0.001) return LuReal(0.8) * x;
    return x;
}

// Returns a position within the row, not a column index, or -1 when no entry reaches the bound.
// EvaluateRow uses it to rate a row, and FindPivot again to settle the final pivot.
template <class LuReal>
int Lu<LuReal>::ChooseInRow(int i, LuReal bound) const {
    // From the last stored entry to the first: the smallest column count wins, then the larger
    // magnitude; on a full tie the entry met first stays.
    const UMatrix<LuReal>& urow = u_.row_;
    const long long b = urow.begin_[i];
    int chosen = -1;
    // Larger than any column count, so the first acceptable entry always replaces it.
    int bestCount = dim_ + 1;
    LuReal bestMag = -1;
    for (int k = urow.size_[i] - 1; k >= 0; --k) {
        const LuReal mag = std::fabs(urow.val_[b + k]);
        // Written as a negation so that a not-a-number entry is refused too.
        if (!(mag >= bound)) continue;
        const int count = marko_.colcount_[urow.idx_[b + k]];
        // With column counts 3, 2, 2 and magnitudes 9, 1, 4 the last entry wins: count 2 beats 3,
        // then 4 beats 1.
        if (count < bestCount || (count == bestCount && mag > bestMag)) {
            chosen = k;
            bestCount = count;
            bestMag = mag;
        }
    }
    return chosen;
}

// Moves row i from the heap of unevaluated rows to the heap of merits. The heap key is weighted by
// how far the chosen entry exceeds the reference, while best takes the unweighted merit: factor 2
// and a column count of 4 give merit 6, and a reference of 1 against a chosen 2 halves the key to
// 3. The weight is capped at 0.99.
template <class LuReal>
void Lu<LuReal>::EvaluateRow(int i, long double factor, LuReal threshold, long double& best) {
    TVO_TRY {
        const UMatrix<LuReal>& urow = u_.row_;
        const long long b = urow.begin_[i];
        LuReal x = 0;
        for (int k = 0; k < urow.size_[i]; ++k) {
            // A not-a-number magnitude fails the comparison and does not enter the maximum.
            const LuReal mag = std::fabs(urow.val_[b + k]);
            if (mag > x) x = mag;
        }
        const LuReal s = ReferenceMagnitude(x);
        marko_.rowmax_[i] = s;
        const int k = ChooseInRow(i, threshold * s);
        marko_.rowheap_.Remove(i);
        if (k < 0) return;  // nothing acceptable (not-a-number entries): the row waits for a change
        const LuReal chosenMag = std::fabs(urow.val_[b + k]);
        LuReal ratio = s / chosenMag;
        if (!(ratio < LuReal(0.99))) ratio = LuReal(0.99);
        const long double merit = factor * static_cast<long double>(marko_.colcount_[urow.idx_[b + k]] - 1);
        marko_.meritheap_.Update(i, merit * static_cast<long double>(ratio));
        if (merit < best) best = merit;
    }
    TVO_CATCH
}

// Unevaluated rows wait in rowheap_ and columns in colheap_, both by count, and evaluated rows in
// meritheap_. The heaps persist between calls, so only rows that UpdateRow has changed need rating
// again. When no pivot is found, all three outputs stay -1.
template <class LuReal>
void Lu<LuReal>::FindPivot(int& row, int& col, int& pos, LuReal threshold) {
    TVO_TRY {
        row = -1;
        col = -1;
        pos = -1;
        Markowitz<LuReal>& mk = marko_;
        const int m = dim_;
        long double best = static_cast<long double>(m) * static_cast<long double>(m);
        if (mk.meritheap_.Size() > 0) {
            int top;
            // Rows rated in earlier calls give the starting bound; without them it is m squared,
            // above any possible product of reduced counts.
            mk.meritheap_.Top(top, best);
        }
        for (;;) {
            // Evaluate rows until no unevaluated candidate can beat the best merit seen.
            for (;;) {
                // Columns only serve to find unevaluated rows, so with none left their heap is
                // emptied as well.
                if (mk.rowheap_.Size() == 0) {
                    mk.colheap_.Clear();
                    break;
                }
                int ri, kr;
                mk.rowheap_.Top(ri, kr);
                bool rowPath = true;
                int kc = 0;
                if (mk.colheap_.Size() > 0) {
                    int ci;
                    mk.colheap_.Top(ci, kc);
                    // The smallest row and column counts bound what is still unseen: counts 3 and
                    // 4 give 2 * 3 = 6, so a best of 6 ends the evaluation. With no columns in the
                    // heap this test is skipped and rows are rated until they run out.
                    if (static_cast<long double>(kr - 1) * static_cast<long double>(kc - 1) >= best) break;
                    rowPath = kr <= kc;
                }
                if (rowPath) {
                    int i, key;
                    mk.rowheap_.Pop(i, key);
                    EvaluateRow(i, static_cast<long double>(kr - 1), threshold, best);
                    continue;
                }
                int c, key;
                mk.colheap_.Pop(c, key);
                const UMatrix<LuReal>& ucol = u_.col_;
                const long long end = ucol.begin_[c] + ucol.size_[c];
                // The active rows of a column are its last colcount_ entries, behind its U part:
                // with size 7 and count 3 they are at offsets 4 to 6.
                for (long long q = end - mk.colcount_[c]; q < end; ++q) {
                    const int i = ucol.idx_[q];
                    // Rows outside this heap have already been rated since their last change.
                    if (!mk.rowheap_.Contains(i)) continue;
                    const long double rowMerit =
                        static_cast<long double>(u_.row_.size_[i] - 1) * static_cast<long double>(kc - 1);
                    if (best > rowMerit) EvaluateRow(i, static_cast<long double>(kc - 1), threshold, best);
                }
            }
            // Final choice: the evaluated row of least weighted merit, re-checked against the
            // current counts.
            if (mk.meritheap_.Size() == 0) return;
            int r;
            long double key;
            mk.meritheap_.Pop(r, key);
            // Column counts may have changed since the row was rated, so the entry is chosen anew,
            // against the stored reference. If none qualifies, the row is already off the heap and
            // the next best one is tried.
            const int k = ChooseInRow(r, mk.rowmax_[r] * threshold);
            if (k >= 0) {
                const int c = u_.row_.idx_[u_.row_.begin_[r] + k];
                mk.colheap_.Remove(c);
                row = r;
                col = c;
                pos = k;
                return;
            }
        }
    }
    TVO_CATCH
}

// Removes the pivot from its row, records it, spreads the rest of the row over work_ and mark_,
// and lets UpdateRow subtract it from each other active row of column c. Both arrays must be zero
// on entry and are zeroed again before the end. One L entry per updated row is reserved
// beforehand.
template <class LuReal>
void Lu<LuReal>::EliminatePivot(int r, int c, int pos, LuReal droptol) {
    TVO_TRY {
        UMatrix<LuReal>& urow = u_.row_;
        UMatrix<LuReal>& ucol = u_.col_;
        Markowitz<LuReal>& mk = marko_;

        const long long b = urow.begin_[r];
        if (pos < 0 || pos >= urow.size_[r] || urow.idx_[b + pos] != c) TVO_THROW(TvoRetPosBug);
        const LuReal v = urow.val_[b + pos];
        const long long last = b + --urow.size_[r];
        urow.idx_[b + pos] = urow.idx_[last];
        urow.val_[b + pos] = urow.val_[last];

        const int p = mk.numpiv_;
        ++mk.numpiv_;
        DoPivot(p, c, r, v);

        long long slot = 0;
        const int others = mk.colcount_[c] - 1;
        if (others > 0) slot = l_.SetUpVec(others, r, true);
        const long long slotEnd = slot + (others > 0 ? others : 0);

        // Scatter the pivot row; its entries pass into the U part of their columns.
        for (int k = 0; k < urow.size_[r]; ++k) {
            const long long q = urow.begin_[r] + k;
            const int j = urow.idx_[q];
            // A mark of 1 tells UpdateRow that column j occurs in the pivot row. The column leaves
            // its count list now, because drops and fill-in will change its count, and is filed
            // again after all rows are done.
            mk.mark_[j] = 1;
            work_[j] = urow.val_[q];
            mk.UnfileCol(j);
            MoveToUPart(j, r);
        }

        // Update the other active rows of the pivot column. A room request may move any vector
        // of either store, so starts and arrays are read afresh each time.
        for (int k = 0; k < mk.colcount_[c]; ++k) {
            // The active tail of column c keeps its length during the loop: c is no longer in the
            // pivot row, and UpdateRow takes the entry out of row i but not out of the column. The
            // tail is cut off afterwards in one step.
            const long long q = ucol.begin_[c] + ucol.size_[c] - mk.colcount_[c] + k;
            const int i = ucol.idx_[q];
            if (i == r) continue;
            // More rows than reserved entries would write past this pivot's vector in L.
            if (slot >= slotEnd) TVO_THROW(TvoRetPosBug);
            slot = UpdateRow(i, slot, r, c, v, droptol);
        }

        ucol.size_[c] -= mk.colcount_[c];

        for (int k = 0; k < urow.size_[r]; ++k) {
            const int j = urow.idx_[urow.begin_[r] + k];
            work_[j] = 0;
            mk.mark_[j] = 0;
            mk.FileCol(j, mk.colcount_[j]);
            // The heap holds only columns with at least two active entries; single ones are found
            // through the count lists.
            if (mk.colcount_[j] >= 2)
                mk.colheap_.Update(j, mk.colcount_[j]);
            else
                mk.colheap_.Remove(j);
        }

        if (mk.rowelem_[r].is_linked()) mk.UnfileRow(r);
        if (mk.colelem_[c].is_linked()) mk.UnfileCol(c);
        mk.meritheap_.Remove(r);
        mk.rowheap_.Remove(r);
        mk.colheap_.Remove(c);
    }
    TVO_CATCH
}

// Subtracts a multiple of the pivot row from row i and returns the next free L entry. With pivot 4
// and an entry of 2 in the pivot column, the multiplier is 0.5; a 6 in the pivot row then turns a
// 5 into 2, or creates fill-in of -3 where row i had nothing.
template <class LuReal>
long long Lu<LuReal>::UpdateRow(int i, long long slot, int r, int c, LuReal v, LuReal droptol) {
    TVO_TRY {
        UMatrix<LuReal>& urow = u_.row_;
        UMatrix<LuReal>& ucol = u_.col_;
        Markowitz<LuReal>& mk = marko_;

        // Take out the entry in the pivot column; its multiplier goes to L.
        const long long e = FindInRow(i, c);
        if (e < 0) TVO_THROW(TvoRetPosBug);
        const LuReal mult = urow.val_[e] / v;
        l_.idx_[slot] = i;
        l_.val_[slot] = mult;
        {
            const long long last = urow.begin_[i] + --urow.size_[i];
            urow.idx_[e] = urow.idx_[last];
            urow.val_[e] = urow.val_[last];
        }

        // Entries of row i in columns of the pivot row: update, drop what falls below droptol.
        int fill = urow.size_[r];
        for (int k = urow.size_[i] - 1; k >= 0; --k) {
            // Going backwards makes removal simple: the last entry, moved into the gap, has
            // already been visited.
            const long long q = urow.begin_[i] + k;
            const int j = urow.idx_[q];
            if (mk.mark_[j] != 1) continue;
            // Clearing the mark records that row i has this column, so the second pass creates no
            // fill-in there. What remains in fill is the number of possible new entries.
            mk.mark_[j] = 0;
            --fill;
            urow.val_[q] -= work_[j] * mult;
            if (std::fabs(urow.val_[q]) < droptol) {
                const long long last = urow.begin_[i] + --urow.size_[i];
                urow.idx_[q] = urow.idx_[last];
                urow.val_[q] = urow.val_[last];
                --mk.colcount_[j];
                const long long cb = ucol.begin_[j];
                const long long cend = cb + ucol.size_[j];
                // The count has just been lowered, so this is the start of the active tail as it
                // was: with cend 10 and a count reduced from 3 to 2 the search starts at 7.
                long long t = cend - 1 - mk.colcount_[j];
                while (t < cend && ucol.idx_[t] != i) ++t;
                if (t == cend) TVO_THROW(TvoRetPosBug);
                // Order within the active tail is free, so the last entry can fill the gap without
                // touching the U part.
                ucol.idx_[t] = ucol.idx_[cend - 1];
                --ucol.size_[j];
            }
        }

        // Room for every possible fill-in, before their drop test.
        if (urow.size_[i] + fill > urow.room_[i]) urow.FindRoom(i, urow.size_[i] + fill, true);

        for (int k = 0; k < urow.size_[r]; ++k) {
            const int j = urow.idx_[urow.begin_[r] + k];
            if (mk.mark_[j] == 0) {
                // Restores the mark for the next row, which needs to find every pivot row column
                // at 1 again.
                mk.mark_[j] = 1;
                continue;
            }
            // Row i held nothing in this column, so the new value is zero minus the product.
            const LuReal g = -work_[j] * mult;
            if (!(std::fabs(g) < droptol)) {
                const long long q = urow.begin_[i] + urow.size_[i]++;
                urow.idx_[q] = j;
                urow.val_[q] = g;
                // Column j may move to gain room, so its start is read only after the request. The
                // room of row i was secured for all candidates before this loop.
                if (ucol.size_[j] >= ucol.room_[j]) ucol.FindRoom(j, ucol.size_[j] + 1, false);
                ucol.idx_[ucol.begin_[j] + ucol.size_[j]++] = i;
                ++mk.colcount_[j];
            }
            if (mk.colcount_[j] >= 2)
                mk.colheap_.Update(j, mk.colcount_[j]);
            else
                mk.colheap_.Remove(j);
        }

        const int len = urow.size_[i];
        if (mk.rowelem_[i].is_linked()) {
            // Files the row under its new length, so a singleton is picked up next and an empty
            // row ends in list 0. Its old merit is then discarded, and the row waits in rowheap_
            // for FindPivot to rate it again.
            mk.UnfileRow(i);
            mk.FileRow(i, len);
        }
        if (len >= 1)
            mk.rowheap_.Update(i, len);
        else
            mk.rowheap_.Remove(i);
        mk.meritheap_.Remove(i);
        mk.rowmax_[i] = -1;
        return slot + 1;
    }
    TVO_CATCH
}

// The member definitions are in this source file, so both precisions are instantiated here for use
// from other sources.
#define TVO_LU_INSTANTIATE(T)                                            \
    template void Lu<T>::SetUpMarko();                                   \
    template void Lu<T>::EliminateKernel(T, T);                          \
    template int Lu<T>::ChooseInRow(int, T) const;                       \
    template void Lu<T>::EvaluateRow(int, long double, T, long double&); \
    template void Lu<T>::FindPivot(int&, int&, int&, T);                 \
    template void Lu<T>::EliminatePivot(int, int, int, T);               \
    template long long Lu<T>::UpdateRow(int, long long, int, int, T, T);
TVO_LU_INSTANTIATE(double)
TVO_LU_INSTANTIATE(long double)
#undef TVO_LU_INSTANTIATE

}  // namespace tvo
