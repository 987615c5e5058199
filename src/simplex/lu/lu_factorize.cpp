// The factorization driver: empties the factor, loads the basis, runs the singleton passes and the
// kernel, completes a singular basis with slack pivots, renumbers the basis positions to their
// pivot rows and builds the row-wise L and the valued column-wise U for the solves.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "simplex/lu/lu.h"
#include "simplex/lu/lu_pivotstep.h"
#include "simplex/lu/lumatrixcols.h"
#include "simplex/lu/lumem.h"
#include "smartptr/smartptr.h"

namespace tvo {

namespace {

// Bases up to this many rows keep copies of their last few factorizations: node LPs give the
// same start basis to sibling nodes, and a copy costs a small factor's size, not a large one's.
constexpr int kKeepFactorMaxDim = 1000;

// A hash of a basis head that tells most different heads apart before they are compared.
unsigned long long HeadHash(const int* head, int m) {
    unsigned long long h = 14695981039346656037ULL;
    for (int i = 0; i < m; ++i) h = (h ^ static_cast<unsigned>(head[i])) * 1099511628211ULL;
    return h;
}

}  // namespace

template <class LuReal>
LuRes Lu<LuReal>::Factorize(int* basis, bool permuteweights) {
    TVO_TRY {
        const int m = dim_;
        const bool keep = m > 0 && m <= kKeepFactorMaxDim;
        int slot = -1;
        if (keep) {
            const unsigned long long hash = HeadHash(basis, m);
            const int found = FindKeptFactor(basis, hash);
            if (found >= 0) {
                TakeKeptFactor(found, basis, permuteweights);
                return status_;
            }
            slot = KeptSlotFor(hash);
            std::copy_n(basis, m, kept_[slot].input);
        }
        numupdates_ = 0;
        colsingend_ = 0;
        slackcolsingend_ = 0;
        rowsingend_ = 0;
        slackrowsingend_ = 0;
        hashvalid_ = false;
        if (m > 0) std::copy_n(basis, m, basishead_);
        try {
            TrashFactor(true);
            status_ = LuResOk;
            marko_.Init(m);
            if (m > 0) {
                std::fill_n(rowperm_.perm_, m, -1);
                std::fill_n(rowperm_.invperm_, m, -1);
                std::fill_n(colperm_.perm_, m, -1);
                std::fill_n(colperm_.invperm_, m, -1);
            }
            InitFactor(droptol_);

            DoColumnSing();
            const int p = marko_.numpiv_;
            colsingend_ = p;
            for (int k = 0; k < p; ++k)
                if (u_.col_.size_[colperm_.perm_[k]] != 0) {
                    colsingend_ = k;
                    break;
                }
            slackcolsingend_ = colsingend_;
            for (int k = 0; k < colsingend_; ++k)
                if (invdiag_[rowperm_.perm_[k]] != LuReal(-1)) {
                    slackcolsingend_ = k;
                    break;
                }

            DoRowSing();
            const int q = marko_.numpiv_;
            rowsingend_ = q;
            for (int k = 0; k < q; ++k)
                if (u_.row_.size_[rowperm_.perm_[k]] != 0) {
                    rowsingend_ = k;
                    break;
                }
            slackrowsingend_ = rowsingend_;
            for (int k = 0; k < rowsingend_; ++k)
                if (invdiag_[rowperm_.perm_[k]] != LuReal(-1)) {
                    slackrowsingend_ = k;
                    break;
                }

            if (q < m) {
                SetUpMarko();
                EliminateKernel(droptol_, markotol_);
                if (status_ == LuResSingular)
                    PatchSingular();
                else if (status_ != LuResOk)
                    TVO_THROW(TvoRetPosBug);
                marko_.Trash();
            }
            // Every position must hold a pivot before the renumbering reads them.
            if (marko_.numpiv_ != m) TVO_THROW(TvoRetPosBug);

            PermuteTrick(basis);
            if (status_ == LuResOk) {
                l_.SetUpRow(rowperm_.perm_, rowperm_.invperm_);
                SetUpUCol();
            }
            l_.factnz_ = l_.nz_;
            if (permuteweights && status_ == LuResOk) MoveWeightsWithBasis();
            if (status_ == LuResOk) isfactorized_ = true;
            marko_.Trash();
            if (slot >= 0 && status_ == LuResOk) KeepFactor(slot);
            return status_;
        } catch (...) {
            // Give the heaps' pooled storage back; the original failure is the one to report.
            // The U stores were only emptied for this factorization: a failed one leaves them
            // zeroed, as an unfactorized object's are.
            try {
                marko_.Trash();
                u_.col_.Reset();
                u_.row_.Reset();
            } catch (...) {
            }
            isfactorized_ = false;
            throw;
        }
    }
    TVO_CATCH
}

template <class LuReal>
int Lu<LuReal>::FindKeptFactor(const int* basis, unsigned long long hash) {
    TVO_TRY {
        const int m = dim_;
        for (int s = 0; s < kNumKeptFactors; ++s) {
            const KeptFactor& e = kept_[s];
            if (!e.valid || e.inputhash != hash) continue;
            const Lu& k = *e.lu;
            // Everything a factorization reads besides the basis columns: the dimension, the
            // matrix, the thresholds, the search depth and the growth factors of the stores.
            if (k.dim_ != m || k.amatrix_ != amatrix_ || amatrix_ == nullptr) continue;
            if (!(k.droptol_ == droptol_ && k.markotol_ == markotol_ && k.searchdepth_ == searchdepth_ &&
                  k.urowgrowth_ == urowgrowth_ && k.ucolgrowth_ == ucolgrowth_ && k.lgrowth_ == lgrowth_ &&
                  k.u_.row_.growth_ == u_.row_.growth_ && k.u_.col_.growth_ == u_.col_.growth_))
                continue;
            if (!std::equal(basis, basis + m, e.input)) continue;
            LuMatrixColumns cols(tools_, *amatrix_);
            if (cols.NumCols() != e.numcols || cols.NumStored() != e.numstored) continue;
            bool same = true;
            long long at = 0;
            for (int i = 0; i < m && same; ++i) {
                const int c = basis[i] - m;
                if (c < 0 || c >= e.numcols) continue;
                if (c >= e.numstored) {
                    same = false;
                    break;
                }
                const int* rows;
                const double* vals;
                const int n = cols.Stored(c, rows, vals);
                if (n != e.colsize[i]) {
                    same = false;
                    break;
                }
                // Bit for bit: the factorization would read exactly these entries.
                if (n > 0 &&
                    (std::memcmp(rows, e.colidx + at, sizeof(int) * static_cast<size_t>(n)) != 0 ||
                     std::memcmp(vals, e.colval + at, sizeof(double) * static_cast<size_t>(n)) != 0)) {
                    same = false;
                    break;
                }
                at += n;
            }
            if (same) return s;
        }
        return -1;
    }
    TVO_CATCH
}

template <class LuReal>
int Lu<LuReal>::KeptSlotFor(unsigned long long hash) {
    TVO_TRY {
        const int m = dim_;
        int s = 0;
        for (int t = 0; t < kNumKeptFactors; ++t) {
            if (!kept_[t].valid) {
                s = t;
                break;
            }
            if (kept_[t].lastuse < kept_[s].lastuse) s = t;
        }
        KeptFactor& e = kept_[s];
        e.valid = false;
        e.inputhash = hash;
        if (e.input == nullptr) e.input = LuAlloc<int>(tools_, m, __FILE__, __LINE__);
        if (e.colsize == nullptr) e.colsize = LuAlloc<int>(tools_, m, __FILE__, __LINE__);
        return s;
    }
    TVO_CATCH
}

template <class LuReal>
void Lu<LuReal>::TakeKeptFactor(int k, int* basis, bool permuteweights) {
    TVO_TRY {
        const int m = dim_;
        kept_[k].lastuse = ++keptclock_;
        // The update limit is no input of a factorization: it stays.
        const int maxUpdates = maxupdates_;
        CopyFactor(*kept_[k].lu, true);
        maxupdates_ = maxUpdates;
        // What the factorization does beside the factor: it starts the current solve counts
        // afresh, returns the renumbered head and moves the weights with it.
        solvestats_.ZeroCurrent();
        std::copy_n(basishead_, m, basis);
        if (permuteweights) MoveWeightsWithBasis();
    }
    TVO_CATCH
}

template <class LuReal>
void Lu<LuReal>::MoveWeightsWithBasis() {
    TVO_TRY {
        const int m = dim_;
        LuCheckRowPool(tools_, m);
        SmartPtrPool<LuReal> movedPool(tools_, 0, __FILE__, __LINE__);
        LuReal* moved = movedPool.GetPtr();
        for (int j = 0; j < m; ++j) moved[basisperm_[j]] = dualweights_[j];
        std::copy_n(moved, m, dualweights_);
        ++dualweightsversion_;
    }
    TVO_CATCH
}

template <class LuReal>
void Lu<LuReal>::KeepFactor(int k) {
    TVO_TRY {
        const int m = dim_;
        KeptFactor& e = kept_[k];
        LuMatrixColumns cols(tools_, *amatrix_);
        const int numCols = cols.NumCols();
        const int numStored = cols.NumStored();
        long long at = 0;
        for (int i = 0; i < m; ++i) {
            const int c = e.input[i] - m;
            e.colsize[i] = 0;
            if (c < 0 || c >= numCols) continue;
            // A factorization reading a column beyond the stored ones fails.
            if (c >= numStored) TVO_THROW(TvoRetPosBug);
            const int* rows;
            const double* vals;
            const int n = cols.Stored(c, rows, vals);
            if (at + n > e.colcap) {
                const long long cap = std::max<long long>(at + n, e.colcap + e.colcap / 2 + 64);
                e.colidx = LuRealloc(tools_, e.colidx, e.colcap, cap, __FILE__, __LINE__);
                e.colval = LuRealloc(tools_, e.colval, e.colcap, cap, __FILE__, __LINE__);
                e.colcap = cap;
            }
            e.colsize[i] = n;
            if (n > 0) {
                std::memcpy(e.colidx + at, rows, sizeof(int) * static_cast<size_t>(n));
                std::memcpy(e.colval + at, vals, sizeof(double) * static_cast<size_t>(n));
            }
            at += n;
        }
        e.numcols = numCols;
        e.numstored = numStored;
        if (e.lu == nullptr) e.lu = std::make_unique<Lu>(tools_, amatrix_);
        e.lu->CopyFactor(*this, true);
        e.lastuse = ++keptclock_;
        e.valid = true;
    }
    TVO_CATCH
}

template <class LuReal>
void Lu<LuReal>::PatchSingular() {
    TVO_TRY {
        if (numsing_ < 1) return;
        const int m = dim_;
        UMatrix<LuReal>& urow = u_.row_;

        // Rebuild the row store contiguously in row order without the columns left unpivoted.
        long long kept = 0;
        for (int i = 0; i < m; ++i)
            for (long long q = urow.begin_[i]; q < urow.begin_[i] + urow.size_[i]; ++q)
                if (colperm_.invperm_[urow.idx_[q]] >= 0) ++kept;
        SmartPtr<int> idx(tools_, MemStatLuFactor, static_cast<unsigned long>(kept), __FILE__, __LINE__);
        SmartPtr<LuReal> val(tools_, MemStatLuFactor, static_cast<unsigned long>(kept), __FILE__, __LINE__);
        long long t = 0;
        for (int i = 0; i < m; ++i) {
            const long long b = urow.begin_[i];
            const int len = urow.size_[i];
            urow.begin_[i] = t;
            for (long long q = b; q < b + len; ++q) {
                if (colperm_.invperm_[urow.idx_[q]] < 0) continue;
                idx.GetPtr()[t] = urow.idx_[q];
                val.GetPtr()[t] = urow.val_[q];
                ++t;
            }
            urow.size_[i] = static_cast<int>(t - urow.begin_[i]);
            urow.room_[i] = urow.size_[i];
        }
        for (long long q = 0; q < kept; ++q) {
            urow.idx_[q] = idx.GetPtr()[q];
            urow.val_[q] = val.GetPtr()[q];
        }
        urow.room_[m] = 0;
        urow.used_ = kept;
        urow.order_.clear();
        urow.order_.AppendAll();

        for (int k = 0; k < numsing_; ++k) {
            DoPivot(marko_.numpiv_, sing_[k].val, sing_[k].idx, LuReal(-1));
            ++marko_.numpiv_;
        }
        if (marko_.numpiv_ != m) TVO_THROW(TvoRetPosBug);
    }
    TVO_CATCH
}

template <class LuReal>
void Lu<LuReal>::PermuteTrick(int* basis) {
    TVO_TRY {
        const int m = dim_;
        UMatrix<LuReal>& ucol = u_.col_;
        UMatrix<LuReal>& urow = u_.row_;

        // Column store: counts and rooms move with the renumbering; the columns are laid out
        // afresh in pivot order from the start of the first one. The entries stay where they are:
        // the valued column copy is rebuilt from the rows. A complete factor's column counts and
        // its rows' column numbers are left to that rebuild (SetUpUCol), which zeroes the one
        // and reads the other entry by entry anyway.
        const bool complete = status_ == LuResOk;
        LuCheckRowPool(tools_, m);
        SmartPtrPool<int> roomPool(tools_, 0, __FILE__, __LINE__);
        int* rooms = roomPool.GetPtr();
        if (complete) {
            for (int j = 0; j < m; ++j) {
                const int to = rowperm_.perm_[colperm_.invperm_[j]];
                basisperm_[j] = to;
                rooms[to] = ucol.room_[j];
            }
        } else {
            SmartPtrPool<int> sizePool(tools_, 0, __FILE__, __LINE__);
            int* sizes = sizePool.GetPtr();
            for (int j = 0; j < m; ++j) {
                const int to = rowperm_.perm_[colperm_.invperm_[j]];
                basisperm_[j] = to;
                sizes[to] = ucol.size_[j];
                rooms[to] = ucol.room_[j];
            }
            if (m > 0) std::copy_n(sizes, m, ucol.size_);
        }
        if (m > 0) std::copy_n(rooms, m, ucol.room_);
        if (!ucol.order_.empty()) {
            long long start = ucol.begin_[ucol.order_.front()];
            ucol.order_.clear();
            for (int k = 0; k < m; ++k) {
                const int j = rowperm_.perm_[k];
                ucol.begin_[j] = start;
                start += ucol.room_[j];
                ucol.order_.push_back(j);
            }
        }

        if (!complete) {
            // The bounds in locals: the stores through int pointers would otherwise reload them.
            const long long* rowBegin = urow.begin_;
            const int* rowSize = urow.size_;
            int* rowIdx = urow.idx_;
            const int* toPos = basisperm_;
            for (int i = 0; i < m; ++i) {
                const long long end = rowBegin[i] + rowSize[i];
                for (long long q = rowBegin[i]; q < end; ++q) rowIdx[q] = toPos[rowIdx[q]];
            }
        }

        PermuteB(basis);

        if (m > 0) {
            std::copy_n(rowperm_.perm_, m, colperm_.perm_);
            std::copy_n(rowperm_.invperm_, m, colperm_.invperm_);
        }
        for (int k = 0; k < numsing_; ++k) sing_[k].val = basisperm_[sing_[k].val];
    }
    TVO_CATCH
}

template <class LuReal>
void Lu<LuReal>::PermuteB(int* basis) {
    const int m = dim_;
    for (int j = 0; j < m; ++j) basishead_[basisperm_[j]] = basis[j];
    if (m > 0) std::copy_n(basishead_, m, basis);
}

template <class LuReal>
long long Lu<LuReal>::SetUpUCol() {
    TVO_TRY {
        const int m = dim_;
        UMatrix<LuReal>& ucol = u_.col_;
        UMatrix<LuReal>& urow = u_.row_;
        // The column store held a pattern: its values are all written below.
        ucol.EnsureMemValsFresh(ucol.maxnz_);
        std::fill_n(ucol.size_, m + 1, 0);
        long long count = 0;
        LuReal maxabs = 0;
        // The arrays in locals: the stores through int pointers would otherwise reload them.
        const long long* rowBegin = urow.begin_;
        const int* rowSize = urow.size_;
        int* rowIdx = urow.idx_;
        const LuReal* rowVal = urow.val_;
        const long long* colBegin = ucol.begin_;
        const int* colRoom = ucol.room_;
        int* colSize = ucol.size_;
        int* colIdx = ucol.idx_;
        LuReal* colVal = ucol.val_;
        const int* toPos = basisperm_;
        for (int i = 0; i < m; ++i) {
            const long long end = rowBegin[i] + rowSize[i];
            for (long long q = rowBegin[i]; q < end; ++q) {
                // The row's entry gets its column's new number here, in the same pass.
                const int j = toPos[rowIdx[q]];
                rowIdx[q] = j;
                // Each column's room holds its U part of the elimination pattern.
                if (colSize[j] >= colRoom[j]) TVO_THROW(TvoRetPosBug);
                const long long slot = colBegin[j] + colSize[j]++;
                colIdx[slot] = i;
                colVal[slot] = rowVal[q];
                const LuReal mag = std::fabs(rowVal[q]);
                if (mag > maxabs) maxabs = mag;
                ++count;
            }
        }
        maxabsu_ = maxabs;
        const long long n = m + count;
        ucol.nz_ = n;
        urow.nz_ = n;
        return n;
    }
    TVO_CATCH
}

#define TVO_LU_INSTANTIATE(T)                                           \
    template LuRes Lu<T>::Factorize(int*, bool);                        \
    template int Lu<T>::FindKeptFactor(const int*, unsigned long long); \
    template int Lu<T>::KeptSlotFor(unsigned long long);                \
    template void Lu<T>::TakeKeptFactor(int, int*, bool);               \
    template void Lu<T>::KeepFactor(int);                               \
    template void Lu<T>::MoveWeightsWithBasis();                        \
    template void Lu<T>::PatchSingular();                               \
    template void Lu<T>::PermuteTrick(int*);                            \
    template void Lu<T>::PermuteB(int*);                                \
    template long long Lu<T>::SetUpUCol();
TVO_LU_INSTANTIATE(double)
TVO_LU_INSTANTIATE(long double)
#undef TVO_LU_INSTANTIATE

}  // namespace tvo
