/*
 * Stores the etas of L back to back in growing arrays and derives two row-oriented views from
 * them. SetDim sizes or empties the factor, then SetUpVec appends etas, first those of the
 * factorization and later those of updates, while the caller fills in their entries. SetUpRow
 * turns the factorization etas into a row-wise copy, which CopyRowsOf can take over from an equal
 * factor instead. IndexUpdates chains the update entries by row and continues where its last call
 * stopped. Emptying the factor resets the eta counts and that index together, since the index
 * refers to etas by number.
 */
#include "simplex/lu/lmatrix.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "simplex/lu/lumem.h"

namespace tvo {

// The dimension starts at -1 so that SetDim(0, 0) does not take its early return: begin_ and
// rowbegin_ then exist, each starting with 0, even for an empty factor.
template <class LuReal>
L<LuReal>::L(Tools* tools)
    : tools_(tools),
      dim_(-1),
      maxvec_(0),
      maxnz_(0),
      nz_(0),
      factnz_(0),
      begin_(nullptr),
      idx_(nullptr),
      val_(nullptr),
      numfact_(0),
      numupd_(0),
      firstpos_(0),
      piv_(nullptr),
      vecof_(nullptr),
      rowfirstpos_(0),
      rowbegin_(nullptr),
      rowmaxnz_(0),
      rowidx_(nullptr),
      rowval_(nullptr),
      perm_(nullptr),
      inv_(nullptr),
      numlrows_(0),
      minlrowstep_(0),
      maxlrowstep_(-1),
      updhead_(nullptr),
      updnext_(nullptr),
      updeta_(nullptr),
      updcap_(0),
      updbits_(nullptr),
      updbitwords_(0),
      updindexed_(0),
      updexact_(true) {
    TVO_TRY {
        SetDim(0, 0);
    }
    TVO_CATCH
}

template <class LuReal>
L<LuReal>::~L() {
    // A destructor must not throw; a failed release has been reported by its handler.
    try {
        Clear(true);
    } catch (...) {
    }
}

// The default room for m = 200 is 1200 etas; a maxvec of 5000 raises it to 5000. Any call that
// gets past the first test drops all etas, so counts and entries must be written after it, not
// before.
template <class LuReal>
void L<LuReal>::SetDim(int m, int maxvec) {
    TVO_TRY {
        if (m == dim_ && maxvec == 0) return;
        if (m < 0) TVO_THROW(TvoRetPosBug);
        numfact_ = 0;
        numupd_ = 0;
        ResetUpdateIndex();
        const long long want = std::max<long long>(m + 1000LL, maxvec);
        if (m == dim_ && maxvec_ >= want) {
            // SetUpVec reads the start of a new eta from begin_, so the first start must be 0
            // again before anything is appended.
            begin_[0] = 0;
            rowbegin_[0] = 0;
            rowfirstpos_ = 0;
            return;
        }
        Clear(true);
        maxvec_ = want;
        try {
            piv_ = LuAlloc<int>(tools_, maxvec_, __FILE__, __LINE__);
            begin_ = LuAlloc<long long>(tools_, maxvec_ + 1, __FILE__, __LINE__);
            rowbegin_ = LuAlloc<long long>(tools_, m + 1LL, __FILE__, __LINE__);
            if (m > 0) {
                vecof_ = LuAlloc<int>(tools_, m, __FILE__, __LINE__);
                perm_ = LuAlloc<int>(tools_, m, __FILE__, __LINE__);
                inv_ = LuAlloc<int>(tools_, m, __FILE__, __LINE__);
            }
        } catch (...) {
            // Called from the constructor too, where no destructor would free what was taken.
            Clear(true);
            throw;
        }
        begin_[0] = 0;
        rowbegin_[0] = 0;
        dim_ = m;
    }
    TVO_CATCH
}

// Leaves dimension and capacities at 0, so a later SetDim for a positive m allocates anew. The
// single entry kept when final is false agrees with the rule that begin_ has maxvec_ + 1 entries.
template <class LuReal>
void L<LuReal>::Clear(bool final) {
    TVO_TRY {
        LuFree(tools_, begin_, __FILE__, __LINE__);
        if (!final) begin_ = LuAlloc<long long>(tools_, 1, __FILE__, __LINE__);
        LuFree(tools_, idx_, __FILE__, __LINE__);
        LuFree(tools_, val_, __FILE__, __LINE__);
        LuFree(tools_, piv_, __FILE__, __LINE__);
        LuFree(tools_, vecof_, __FILE__, __LINE__);
        LuFree(tools_, rowbegin_, __FILE__, __LINE__);
        if (!final) rowbegin_ = LuAlloc<long long>(tools_, 1, __FILE__, __LINE__);
        LuFree(tools_, rowidx_, __FILE__, __LINE__);
        LuFree(tools_, rowval_, __FILE__, __LINE__);
        rowmaxnz_ = 0;
        LuFree(tools_, perm_, __FILE__, __LINE__);
        LuFree(tools_, inv_, __FILE__, __LINE__);
        LuFree(tools_, updhead_, __FILE__, __LINE__);
        LuFree(tools_, updnext_, __FILE__, __LINE__);
        LuFree(tools_, updeta_, __FILE__, __LINE__);
        updcap_ = 0;
        LuFree(tools_, updbits_, __FILE__, __LINE__);
        updbitwords_ = 0;
        ResetUpdateIndex();
        if (!final) {
            begin_[0] = 0;
            rowbegin_[0] = 0;
        }
        numfact_ = 0;
        numupd_ = 0;
        maxvec_ = 0;
        dim_ = 0;
        maxnz_ = 0;
        rowfirstpos_ = 0;
    }
    TVO_CATCH
}

// With 1000 entries of capacity, a request for 1001 gives 1301. The margin keeps a series of
// appended etas from reallocating at each one.
template <class LuReal>
void L<LuReal>::AllocMem(long long n) {
    TVO_TRY {
        if (n <= maxnz_) return;
        Reserve(static_cast<long long>(static_cast<double>(n) + 0.3 * static_cast<double>(maxnz_)));
    }
    TVO_CATCH
}

// The capacity is raised only after both arrays have grown, so maxnz_ never promises more than
// either of them holds.
template <class LuReal>
void L<LuReal>::Reserve(long long n) {
    TVO_TRY {
        if (n <= maxnz_) return;
        idx_ = LuRealloc(tools_, idx_, maxnz_, n, __FILE__, __LINE__);
        val_ = LuRealloc(tools_, val_, maxnz_, n, __FILE__, __LINE__);
        maxnz_ = n;
    }
    TVO_CATCH
}

// The new eta's number is the count of all etas so far, so factorization etas must be finished
// before the first update eta: a later one would shift the border at numfact_. Growth may move
// idx_ and val_, so pointers into them taken before the call must be fetched again. The end of the
// eta is recorded here already; its entries hold nothing meaningful until the caller writes them.
template <class LuReal>
long long L<LuReal>::SetUpVec(int len, int piv, bool fromfactor) {
    TVO_TRY {
        const long long n = static_cast<long long>(numfact_) + numupd_;
        const long long reach = std::max<long long>(n, dim_);
        if (maxvec_ <= reach) {
            // With 1200 etas in a factor of dimension 200 the room grows to 2200. begin_ gets one
            // entry more than piv_, because it also holds the end of the last eta.
            const long long grown = reach + 1000;
            begin_ = LuRealloc(tools_, begin_, maxvec_ + 1, grown + 1, __FILE__, __LINE__);
            piv_ = LuRealloc(tools_, piv_, maxvec_, grown, __FILE__, __LINE__);
            maxvec_ = grown;
        }
        const long long start = begin_[n];
        if (len <= 0) TVO_THROW(TvoRetPosBug);
        if (piv < 0 || piv >= dim_) TVO_THROW(TvoRetPosBug);
        AllocMem(start + len);
        if (start + len > maxnz_ || n + 1 > maxvec_) TVO_THROW(TvoRetPosBug);
        piv_[n] = piv;
        if (fromfactor) {
            // Only factorization etas are entered: several update etas may share a pivot row, and
            // vecof_ has one place for each row.
            vecof_[piv] = static_cast<int>(n);
            ++numfact_;
        } else {
            ++numupd_;
        }
        begin_[n + 1] = start + len;
        return start;
    }
    TVO_CATCH
}

// The old arrays are released before the new ones are taken, as their contents are not needed. The
// capacity is 0 in between, so a failed allocation does not leave a size without storage.
template <class LuReal>
void L<LuReal>::ReserveRowStore(long long t) {
    TVO_TRY {
        if (t <= rowmaxnz_) return;
        // Grown as idx_ and val_ are: refactorizations of one basis size then find room.
        const long long cap =
            static_cast<long long>(static_cast<double>(t) + 0.3 * static_cast<double>(rowmaxnz_));
        LuFree(tools_, rowidx_, __FILE__, __LINE__);
        LuFree(tools_, rowval_, __FILE__, __LINE__);
        rowmaxnz_ = 0;
        rowidx_ = LuAlloc<int>(tools_, cap, __FILE__, __LINE__);
        rowval_ = LuAlloc<LuReal>(tools_, cap, __FILE__, __LINE__);
        rowmaxnz_ = cap;
    }
    TVO_CATCH
}

// A counting sort by row. Take m = 3, eta 0 with pivot row 0 and entries in rows 1 and 2, eta 1
// with pivot row 1 and an entry in row 2. The counts turn rowbegin_ into 0 0 1 2, the running sum
// into 0 0 0 1, and the fill into 0 0 1 3, with rowidx_ 0 0 1. Within a row the entries keep the
// order of their etas. Update etas are left out.
template <class LuReal>
void L<LuReal>::SetUpRow(const int* perm, const int* inv) {
    TVO_TRY {
        ResetUpdateIndex();
        const int m = dim_;
        const long long t = begin_ != nullptr ? begin_[numfact_] : 0;
        ReserveRowStore(t);

        // Array by array: for all the compiler knows the arrays overlap, so a joint loop would
        // store element by element.
        std::fill_n(rowbegin_, m + 1, 0LL);
        if (m > 0) {
            std::copy_n(perm, m, perm_);
            std::copy_n(inv, m, inv_);
        }
        // Row r's count is gathered in rowbegin_[r + 1], which then holds the row's start and
        // serves as its fill cursor: once filled it holds the row's end, the next row's start.
        long long* const rowNext = rowbegin_ + 1;
        for (int k = 0; k < numfact_; ++k)
            for (long long p = begin_[k]; p < begin_[k + 1]; ++p) ++rowNext[idx_[p]];
        firstpos_ = m;
        for (int k = 0; k < numfact_; ++k) firstpos_ = std::min(firstpos_, inv_[piv_[k]]);

        // Counts to starts; the same pass finds the rows that have entries.
        rowfirstpos_ = m;
        numlrows_ = 0;
        minlrowstep_ = m;
        maxlrowstep_ = -1;
        long long sum = 0;
        for (int r = 0; r < m; ++r) {
            // The count must be read before the start overwrites it in the same slot. The bounds
            // are taken over positions inv_[r], not row numbers, so the loop order over r does not
            // matter for them.
            const long long count = rowNext[r];
            rowNext[r] = sum;
            sum += count;
            if (count > 0) {
                ++numlrows_;
                rowfirstpos_ = std::min(rowfirstpos_, inv_[r]);
                maxlrowstep_ = std::max(maxlrowstep_, inv_[r]);
            }
        }
        minlrowstep_ = rowfirstpos_;

        nz_ = 0;
        for (int k = 0; k < numfact_; ++k) {
            nz_ += begin_[k + 1] - begin_[k];
            for (long long p = begin_[k]; p < begin_[k + 1]; ++p) {
                // Taking the slot and advancing the cursor in one step is what leaves each row's
                // end behind. The bound check stops a write past the t reserved entries, and the
                // test after the loops confirms that the ends add up.
                const long long q = rowNext[idx_[p]]++;
                if (q >= t) TVO_THROW(TvoRetPosBug);
                rowidx_[q] = piv_[k];
                rowval_[q] = val_[p];
            }
        }
        if (m >= 1 && (rowbegin_[m] != t || rowbegin_[0] != 0)) TVO_THROW(TvoRetPosBug);
    }
    TVO_CATCH
}

// The number of entries comes from the source's rowbegin_, which covers factorization etas only,
// so update etas on either side play no part. nz_ is not touched and stays the caller's to set.
template <class LuReal>
void L<LuReal>::CopyRowsOf(const L& other) {
    TVO_TRY {
        ResetUpdateIndex();
        const int m = dim_;
        if (other.dim_ != m) TVO_THROW(TvoRetPosBug);
        const long long t = m > 0 ? other.rowbegin_[m] : 0;
        ReserveRowStore(t);
        std::copy_n(other.rowbegin_, m + 1, rowbegin_);
        if (m > 0) {
            std::copy_n(other.perm_, m, perm_);
            std::copy_n(other.inv_, m, inv_);
        }
        if (t > 0) {
            std::copy_n(other.rowidx_, t, rowidx_);
            std::copy_n(other.rowval_, t, rowval_);
        }
        firstpos_ = other.firstpos_;
        rowfirstpos_ = other.rowfirstpos_;
        numlrows_ = other.numlrows_;
        minlrowstep_ = other.minlrowstep_;
        maxlrowstep_ = other.maxlrowstep_;
    }
    TVO_CATCH
}

// Only the counters change. The old chains need no clearing, because IndexUpdates refills updhead_
// with -1 when it starts again from the first eta.
template <class LuReal>
void L<LuReal>::ResetUpdateIndex() {
    updindexed_ = 0;
    updexact_ = true;
}

// Each new entry becomes the head of its row's chain. If eta 0 has entries in rows 4 and 2 and eta
// 1 one in row 4, they are numbered 0, 1 and 2; the chain of row 4 then runs 2, 0 and that of row
// 2 is just 1. Calls without new etas return at once.
template <class LuReal>
bool L<LuReal>::IndexUpdates() {
    TVO_TRY {
        // Fewer etas than indexed: the updates were dropped without a factorization's reset.
        if (updindexed_ > numupd_) ResetUpdateIndex();
        if (!updexact_) return false;
        if (updindexed_ == numupd_) return true;
        const long long base = begin_[numfact_];
        const long long need = begin_[numfact_ + numupd_] - base;
        if (need > std::numeric_limits<int>::max()) {
            // Chain links are stored as int, so entry numbers beyond that range cannot be
            // represented; the flag keeps later calls from trying again until a reset.
            updexact_ = false;
            return false;
        }
        if (updhead_ == nullptr && dim_ > 0) updhead_ = LuAlloc<int>(tools_, dim_, __FILE__, __LINE__);
        if (need > updcap_) {
            const long long cap = std::min<long long>(
                std::numeric_limits<int>::max(),
                static_cast<long long>(static_cast<double>(need) + 0.3 * static_cast<double>(updcap_)));
            // Contents must survive the growth, because the etas indexed by earlier calls are not
            // chained again.
            updnext_ = LuRealloc(tools_, updnext_, updcap_, cap, __FILE__, __LINE__);
            updeta_ = LuRealloc(tools_, updeta_, updcap_, cap, __FILE__, __LINE__);
            updcap_ = cap;
        }
        const long long words = (numupd_ + 63LL) / 64;
        if (words > updbitwords_) {
            // New words come zeroed, as the solves leave the old ones.
            const long long grown = words + 4;
            // For 65 update etas two words are needed and six are taken, so the next growth comes
            // only after 384 etas.
            updbits_ = LuRealloc(tools_, updbits_, updbitwords_, grown, __FILE__, __LINE__);
            updbitwords_ = grown;
        }
        if (updindexed_ == 0 && dim_ > 0) std::fill_n(updhead_, dim_, -1);
        for (int k = updindexed_; k < numupd_; ++k) {
            for (long long q = begin_[numfact_ + k]; q < begin_[numfact_ + k + 1]; ++q) {
                // Earlier entries of this eta may be chained already. That does no harm, since
                // updexact_ stays false and the index is not offered again before it is rebuilt
                // from empty.
                if (!std::isfinite(val_[q])) {
                    updexact_ = false;
                    return false;
                }
                const int e = static_cast<int>(q - base);
                const int r = idx_[q];
                updnext_[e] = updhead_[r];
                updeta_[e] = k;
                updhead_[r] = e;
            }
            updindexed_ = k + 1;
        }
        return true;
    }
    TVO_CATCH
}

// The member definitions are visible only in this source, so another element type needs its own
// line here to link.
template class L<double>;
template class L<long double>;

}  // namespace tvo
