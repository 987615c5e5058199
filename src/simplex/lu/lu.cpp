// The factor object: construction, sizing, emptying, freeing, swapping and copying.
#include "simplex/lu/lu.h"

#include <algorithm>

#include "simplex/lu/lumem.h"

namespace tvo {

namespace {

// Words of the step bitmap: 9 per block of 64 steps, and never fewer than 2m + 1.
long long StepBitmapWords(int m) {
    // The block count rounds up: m = 100 has 2 blocks, and 201 words outweigh 18. The 9 words of a
    // block decide only for very small m, such as m = 1 with 9 against 3. For m = 0 one word
    // remains.
    const long long blocks = (static_cast<long long>(m) + 63) / 64;
    return std::max(2LL * m + 1, 9 * blocks);
}

// Whole arrays: one block move.
template <class T>
void CopyArray(T* to, const T* from, long long n) {
    if (n > 0) std::copy_n(from, n, to);
}

// The few entries of one vector: a loop, cheaper than a call for each.
template <class T>
void CopyEntries(T* to, const T* from, long long n) {
    for (long long k = 0; k < n; ++k) to[k] = from[k];
}

}  // namespace

// Starting dim_ at -1 makes SetDim(0) run its full path, which also allocates the step bitmap. The
// growth factors are handed to the two stores of U with a lower limit of 1, since a smaller factor
// would ask for less room than is in use.
template <class LuReal>
Lu<LuReal>::Lu(Tools* tools, const Matrix* amatrix)
    : tools_(tools),
      amatrix_(amatrix),
      basishead_(nullptr),
      status_(LuResNone),
      dim_(-1),
      basisnz_(0),
      numupdates_(0),
      slackcolsingend_(0),
      colsingend_(0),
      rowsingend_(0),
      slackrowsingend_(0),
      maxupdates_(300),
      markotol_(0.008),
      droptol_(1e-15),
      searchdepth_(40),
      rowperm_(tools),
      colperm_(tools),
      l_(tools),
      invdiag_(nullptr),
      u_(tools),
      work_(nullptr),
      marko_(tools),
      maxabsbasis_(0),
      maxabsu_(0),
      numsing_(0),
      sing_(nullptr),
      basisperm_(nullptr),
      posofslot_(nullptr),
      slotofpos_(nullptr),
      slotmapcap_(0),
      isfactorized_(false),
      hashvalid_(false),
      colhashes_(nullptr),
      dualweightskind_(4),
      dualweights_(nullptr),
      dualweightsversion_(0),
      urowgrowth_(1.2),
      ucolgrowth_(1.2),
      lgrowth_(1.2),
      solvemarks_(nullptr),
      keptclock_(0),
      forcedmethod_{-1, -1, -1} {
    TVO_TRY {
        SetDim(0);
        ResetSolveStats();
        u_.row_.growth_ = std::max<LuReal>(urowgrowth_, 1.0);
        u_.col_.growth_ = std::max<LuReal>(ucolgrowth_, 1.0);
    }
    TVO_CATCH
}

template <class LuReal>
Lu<LuReal>::~Lu() {
    // A destructor must not throw; a failed release has been reported by its handler. The parts
    // free themselves in reverse order of declaration, without the fresh start Clear gives them.
    try {
        FreeOwnArrays();
    } catch (...) {
    }
}

// The factor's own arrays are replaced only when the dimension changes; with an unchanged m the
// weights and the basis head survive, while the permutations and the L and U parts still get the
// call and decide for themselves. Clear has set dim_ to 0, and it takes the new value only after
// the allocations, so a failure midway does not leave the object claiming a dimension it has no
// arrays for.
template <class LuReal>
void Lu<LuReal>::SetDim(int m) {
    TVO_TRY {
        if (m < 0) TVO_THROW(TvoRetPosBug);
        if (m != dim_) {
            Clear();
            if (m > 0) {
                work_ = LuAlloc<LuReal>(tools_, m, __FILE__, __LINE__);
                invdiag_ = LuAlloc<LuReal>(tools_, m, __FILE__, __LINE__);
                dualweights_ = LuAlloc<LuReal>(tools_, m, __FILE__, __LINE__);
                basishead_ = LuAlloc<int>(tools_, m, __FILE__, __LINE__);
                basisperm_ = LuAlloc<int>(tools_, m, __FILE__, __LINE__);
                sing_ = LuAlloc<IdxPair<int>>(tools_, m, __FILE__, __LINE__);
                colhashes_ = LuAlloc<unsigned long>(tools_, m, __FILE__, __LINE__);
            }
            // This one is allocated outside the test for m > 0, since its size is at least one
            // word, and it must start out zeroed.
            solvemarks_ = LuAllocZero<int>(tools_, StepBitmapWords(m), __FILE__, __LINE__);
            for (int i = 0; i < m; ++i) {
                dualweights_[i] = 1.0;
                basishead_[i] = 0;
            }
            dim_ = m;
            ++dualweightsversion_;
        }
        colperm_.SetDim(m);
        rowperm_.SetDim(m);
        u_.SetDim(m);
        l_.SetDim(m, 0);
    }
    TVO_CATCH
}

// Ends at dimension 0, which is what makes the next SetDim with a positive m allocate everything
// again. Kept factors are cleared too but their objects stay, so they can be filled again. The
// version of the dual weights goes up because the weights are gone.
template <class LuReal>
void Lu<LuReal>::Clear() {
    TVO_TRY {
        hashvalid_ = false;
        isfactorized_ = false;
        dualweightskind_ = 4;
        ++dualweightsversion_;
        FreeOwnArrays();
        for (KeptFactor& k : kept_)
            if (k.lu != nullptr) k.lu->Clear();
        rowperm_.Clear();
        colperm_.Clear();
        marko_.Clear();
        l_.Clear(false);
        u_.Clear();
        dim_ = 0;
        numsing_ = 0;
    }
    TVO_CATCH
}

// Shared by Clear and the destructor, so a new array owned directly by this object must be
// released here.
template <class LuReal>
void Lu<LuReal>::FreeOwnArrays() {
    TVO_TRY {
        LuFree(tools_, work_, __FILE__, __LINE__);
        LuFree(tools_, invdiag_, __FILE__, __LINE__);
        LuFree(tools_, sing_, __FILE__, __LINE__);
        LuFree(tools_, basisperm_, __FILE__, __LINE__);
        LuFree(tools_, dualweights_, __FILE__, __LINE__);
        LuFree(tools_, colhashes_, __FILE__, __LINE__);
        LuFree(tools_, solvemarks_, __FILE__, __LINE__);
        LuFree(tools_, basishead_, __FILE__, __LINE__);
        LuFree(tools_, posofslot_, __FILE__, __LINE__);
        LuFree(tools_, slotofpos_, __FILE__, __LINE__);
        slotmapcap_ = 0;
        for (KeptFactor& k : kept_) {
            // The entry is marked invalid before its input arrays go, so it cannot count as usable
            // while they are missing.
            k.valid = false;
            LuFree(tools_, k.input, __FILE__, __LINE__);
            LuFree(tools_, k.colsize, __FILE__, __LINE__);
            LuFree(tools_, k.colidx, __FILE__, __LINE__);
            LuFree(tools_, k.colval, __FILE__, __LINE__);
            k.colcap = 0;
        }
    }
    TVO_CATCH
}

// Drops the factor but keeps the dimension and the storage of L, unlike Clear, so that a new
// factorization can start without allocating L again.
template <class LuReal>
void Lu<LuReal>::TrashLu() {
    TVO_TRY {
        TrashFactor(false);
    }
    TVO_CATCH
}

// With refill true the stores of U are emptied by the shorter way, and the caller must then write
// their starts, counts and rooms itself before they are used. L needs no such choice: zero counts
// and a zero first start are enough, as SetUpVec appends from there.
template <class LuReal>
void Lu<LuReal>::TrashFactor(bool refill) {
    TVO_TRY {
        hashvalid_ = false;
        l_.numfact_ = 0;
        l_.numupd_ = 0;
        // The index of the update etas describes etas that are gone now.
        l_.ResetUpdateIndex();
        l_.nz_ = 0;
        l_.factnz_ = 0;
        if (l_.begin_ != nullptr) l_.begin_[0] = 0;
        if (l_.rowbegin_ != nullptr) l_.rowbegin_[0] = 0;
        if (refill) {
            u_.col_.Empty();
            u_.row_.Empty();
        } else {
            u_.col_.Reset();
            u_.row_.Reset();
        }
        marko_.Trash();
        basisnz_ = 0;
        numsing_ = 0;
        isfactorized_ = false;
    }
    TVO_CATCH
}

template <class LuReal>
void Lu<LuReal>::Swap(Lu& other) {
    TVO_TRY {
        if (&other == this) return;
        other.Clear();
        Clear();
    }
    TVO_CATCH
}

// Builds the row-wise copy of L anew from the copied etas, so it relies only on the source's
// column etas and permutation copies.
template <class LuReal>
void Lu<LuReal>::Copy(const Lu& other) {
    CopyWhole(other, false);
}

// Takes the row-wise copy of L as it stands, which saves the rebuild. It requires that the saved
// factor's row-wise copy still belongs to its factorization etas.
template <class LuReal>
void Lu<LuReal>::RestoreCopy(const Lu& saved) {
    CopyWhole(saved, true);
}

// Adds the dual weights and solve statistics to what CopyFactor transfers. CopyFactor must come
// first: it gives dim_ and the weight array the source's size. The weights are copied even when
// the source is not factorized.
template <class LuReal>
void Lu<LuReal>::CopyWhole(const Lu& other, bool freshSource) {
    TVO_TRY {
        if (&other == this) return;
        CopyFactor(other, freshSource);
        CopyArray(dualweights_, other.dualweights_, dim_);
        ++dualweightsversion_;
        solvestats_.CopyFrom(other.solvestats_);
    }
    TVO_CATCH
}

// The factor is dropped before SetDim, so no old etas or flags remain if the source is not
// factorized; in that case the basis, permutations, L, U and tolerances are not transferred. The
// constraint matrix is shared by pointer, so it must outlive both objects.
template <class LuReal>
void Lu<LuReal>::CopyFactor(const Lu& other, bool freshSource) {
    TVO_TRY {
        // A factorized source's U stores are copied whole below, starts, counts and rooms too:
        // they need no zeroing first.
        TrashFactor(other.isfactorized_);
        SetDim(other.dim_);
        const int m = dim_;
        isfactorized_ = other.isfactorized_;
        status_ = other.status_;
        amatrix_ = other.amatrix_;
        if (other.isfactorized_) {
            CopyArray(basishead_, other.basishead_, m);
            basisnz_ = other.basisnz_;
            numupdates_ = other.numupdates_;
            slackcolsingend_ = other.slackcolsingend_;
            colsingend_ = other.colsingend_;
            rowsingend_ = other.rowsingend_;
            slackrowsingend_ = other.slackrowsingend_;
            maxupdates_ = other.maxupdates_;
            markotol_ = other.markotol_;
            droptol_ = other.droptol_;
            searchdepth_ = other.searchdepth_;
            maxabsu_ = other.maxabsu_;

            // Both directions of each permutation are copied, which spares inverting them again.
            Perm* perms[2] = {&rowperm_, &colperm_};
            const Perm* from[2] = {&other.rowperm_, &other.colperm_};
            for (int k = 0; k < 2; ++k) {
                perms[k]->SetDim(from[k]->dim_);
                if (from[k]->dim_ > 0) {
                    CopyArray(perms[k]->perm_, from[k]->perm_, from[k]->dim_);
                    CopyArray(perms[k]->invperm_, from[k]->invperm_, from[k]->dim_);
                }
            }

            const L<LuReal>& ol = other.l_;
            // Must precede the counts below, because SetDim sets numfact_ and numupd_ back to 0.
            // Asking for the source's eta room lets begin_ and piv_ take all its etas without
            // growing.
            l_.SetDim(ol.dim_, static_cast<int>(ol.maxvec_));
            l_.Reserve(ol.maxnz_);
            l_.numfact_ = ol.numfact_;
            l_.numupd_ = ol.numupd_;
            l_.firstpos_ = ol.firstpos_;
            l_.factnz_ = ol.factnz_;
            l_.nz_ = ol.nz_;
            const int etas = ol.numfact_ + ol.numupd_;
            // One start more than there are etas: three etas with starts 0, 2 and 5 need the
            // fourth value, say 9, as the end of the last one and as the length of the block
            // copied below.
            CopyArray(l_.begin_, ol.begin_, etas + 1LL);
            // The etas lie back to back, each ending where the next begins: one block.
            if (etas > 0) {
                const long long from = ol.begin_[0];
                CopyArray(l_.idx_ + from, ol.idx_ + from, ol.begin_[etas] - from);
                CopyArray(l_.val_ + from, ol.val_ + from, ol.begin_[etas] - from);
            }
            CopyArray(l_.piv_, ol.piv_, etas);
            if (m > 0) CopyArray(l_.vecof_, ol.vecof_, m);
            if (freshSource)
                l_.CopyRowsOf(ol);
            else
                l_.SetUpRow(ol.perm_, ol.inv_);
            l_.nz_ = ol.nz_;  // the row-wise build counts only the factorization's etas

            u_.SetDim(other.u_.dim_);
            UMatrix<LuReal>* stores[2] = {&u_.col_, &u_.row_};
            const UMatrix<LuReal>* ostores[2] = {&other.u_.col_, &other.u_.row_};
            for (int k = 0; k < 2; ++k) {
                UMatrix<LuReal>& s = *stores[k];
                const UMatrix<LuReal>& o = *ostores[k];
                s.growth_ = o.growth_;
                // The store is sized before its starts and counts are written. The larger of the
                // two source capacities is requested, so indices and values both fit whichever of
                // them has more room.
                s.SetDim(o.dim_);
                // Everything the store held is overwritten: larger blocks need not keep it.
                s.EnsureMemFresh(std::max(o.maxnz_, o.maxval_), true);
                // A store that held only a pattern may have fewer values than indices; the copy
                // writes values for every entry.
                if (s.maxval_ < s.maxnz_) s.EnsureMemValsFresh(s.maxnz_);
                // used_ counts the reserved part with its gaps, nz_ the real entries, so used_ is
                // the length for block copies.
                s.used_ = o.used_;
                s.nz_ = o.nz_;
                CopyArray(s.begin_, o.begin_, o.dim_ + 1LL);
                CopyArray(s.size_, o.size_, o.dim_ + 1LL);
                CopyArray(s.room_, o.room_, o.dim_ + 1LL);
                // Every vector lies within the reserved part [0, used_): copied as one block, gaps
                // and all (a gap is never read before it is written). A pattern store's values may
                // end before it; then each vector's values are copied alone.
                CopyArray(s.idx_, o.idx_, o.used_);
                // With used_ 100 and maxval_ 60, a block copy would read 40 values past the end of
                // the source's array.
                if (o.maxval_ >= o.used_) {
                    CopyArray(s.val_, o.val_, o.used_);
                } else {
                    for (int j = 0; j < o.dim_; ++j)
                        CopyEntries(s.val_ + o.begin_[j], o.val_ + o.begin_[j], o.size_[j]);
                }
                s.order_.CopyFrom(o.order_);
            }
            CopyArray(invdiag_, other.invdiag_, m);
        }
        // The pivot search's work arrays are no part of the factor: they stay, as after a
        // factorization, for this factor's next one.
        marko_.Trash();
        maxabsbasis_ = other.maxabsbasis_;
        if (isfactorized_) {
            // Only the first numsing_ pairs carry meaning, though the array has room for m. For a
            // source without a factor the count stays 0, as TrashFactor left it.
            numsing_ = other.numsing_;
            CopyArray(sing_, other.sing_, numsing_);
            CopyArray(basisperm_, other.basisperm_, m);
            hashvalid_ = other.hashvalid_;
            // The hashes are copied only when the source vouches for them; otherwise the flag
            // stays false and the old array contents are ignored.
            if (hashvalid_) CopyArray(colhashes_, other.colhashes_, m);
        }
        urowgrowth_ = other.urowgrowth_;
        ucolgrowth_ = other.ucolgrowth_;
        lgrowth_ = other.lgrowth_;
    }
    TVO_CATCH
}

template <class LuReal>
void Lu<LuReal>::ResetSolveStats() {
    solvestats_.Zero();
}

// Limits t to the range from 1e-5 to 0.95: 0 becomes 1e-5 and 2 becomes 0.95. Each comparison
// keeps t only when it holds, so a value that is not a number fails the first one and comes out as
// 0.95.
template <class LuReal>
LuReal Lu<LuReal>::ClampMarkoTol(LuReal t) {
    t = t < 0.95 ? t : LuReal(0.95);
    t = t > 1e-5 ? t : LuReal(1e-5);
    return t;
}

template Lu<double>::Lu(Tools*, const Matrix*);
template Lu<long double>::Lu(Tools*, const Matrix*);
template Lu<double>::~Lu();
template Lu<long double>::~Lu();
// Members are instantiated one by one. CopyWhole and FreeOwnArrays come along through their
// callers here; a new member defined here and called from another source needs its own line.
#define TVO_LU_INSTANTIATE(T)                            \
    template void Lu<T>::SetDim(int);                    \
    template void Lu<T>::Clear();                        \
    template void Lu<T>::TrashLu();                      \
    template void Lu<T>::TrashFactor(bool);              \
    template void Lu<T>::Swap(Lu<T>&);                   \
    template void Lu<T>::Copy(const Lu<T>&);             \
    template void Lu<T>::RestoreCopy(const Lu<T>&);      \
    template void Lu<T>::CopyFactor(const Lu<T>&, bool); \
    template void Lu<T>::ResetSolveStats();              \
    template T Lu<T>::ClampMarkoTol(T);
TVO_LU_INSTANTIATE(double)
TVO_LU_INSTANTIATE(long double)
#undef TVO_LU_INSTANTIATE

}  // namespace tvo
