// The basis-change update (Forrest-Tomlin): the U column of the leaving basis position is replaced
// by the spike. When the spike reaches past the column's pivot step, the column moves to the last
// step of its spike, the leftover row is eliminated with the U rows in between (one row eta of L)
// and the new pivot is checked against the simplex's pivot element.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "matrix/matrix.h"
#include "simplex/lu/lu.h"
#include "simplex/lu/lumatrixcols.h"
#include "simplex/lu/lumem.h"
#include "simplex/lu/lupool.h"
#include "simplex/lu/lusolveutil.h"

namespace tvo {

using lusolve::Dropped;

namespace {

// The update's step shift renumbers the whole inverse order in one pass, instead of step by step,
// in a factor of at least this many rows when the shift spans more than 1 / kDenseShiftRatio of
// them; a smaller factor's order stays in the cache.
constexpr int kDenseShiftMinDim = 1000;
constexpr int kDenseShiftRatio = 6;

}  // namespace

template <class LuReal>
void Lu<LuReal>::RemoveEntry(UMatrix<LuReal>& s, int v, int j) {
    TVO_TRY {
        const long long b = s.begin_[v];
        const long long last = b + s.size_[v] - 1;
        for (long long q = b; q <= last; ++q) {
            if (s.idx_[q] != j) continue;
            s.idx_[q] = s.idx_[last];
            s.val_[q] = s.val_[last];
            --s.size_[v];
            return;
        }
        // The two copies of U disagree.
        TVO_THROW(TvoRetPosBug);
    }
    TVO_CATCH
}

template <class LuReal>
void Lu<LuReal>::ShiftSteps(int p, int t) {
    const int m = dim_;
    int* perm = rowperm_.perm_;
    int* stepOf = rowperm_.invperm_;
    const int pos = perm[p];
    if (m >= kDenseShiftMinDim && static_cast<long long>(kDenseShiftRatio) * (t - p) > m) {
        // A long shift in a large factor: its stores to the inverse land all over an array the
        // solves keep evicting, and each missed line is waited for. One sequential pass over the
        // whole inverse (four rows a vector instruction) costs less from about a sixth of the
        // rows on.
        std::memmove(perm + p, perm + p + 1, sizeof(int) * static_cast<size_t>(t - p));
        const unsigned span = static_cast<unsigned>(t - p);
        for (int r = 0; r < m; ++r) {
            const int s = stepOf[r];
            // s - p - 1 below the span: s in p+1..t (s = p wraps to the largest unsigned).
            stepOf[r] = s - (static_cast<unsigned>(s - p - 1) < span ? 1 : 0);
        }
    } else {
        // The steps p+1..t each move down one, the inverse rewritten as the order shifts: one
        // pass, no read of the old steps.
#pragma GCC unroll 4
        for (int s = p; s < t; ++s) {
            const int item = perm[s + 1];
            perm[s] = item;
            stepOf[item] = s;
        }
    }
    perm[t] = pos;
    stepOf[pos] = t;
}

template <class LuReal>
long long Lu<LuReal>::VarColumnNz(int var) const {
    TVO_TRY {
        if (var < dim_) return 1;
        return LuMatrixColumns::ColumnNz(*amatrix_, var - dim_);
    }
    TVO_CATCH
}

template <class LuReal>
LuRes Lu<LuReal>::Update(int pos, int enteringVar, LuReal alpha, SparseVector<LuReal, true>& spike,
                         LuReal tol) {
    TVO_TRY {
        const int m = dim_;
        if (amatrix_ == nullptr) TVO_THROW(TvoRetPosBug);
        if (pos < 0 || pos >= m || enteringVar < 0 || enteringVar - m >= amatrix_->GetVars())
            TVO_THROW(TvoRetPosBug);
        // A zero or negative tolerance would store zeros and accept a zero pivot.
        if (!(tol > 0)) TVO_THROW(TvoRetPosBug);
        // Only a factor of the present basis can be updated.
        if (!isfactorized_)
            return status_ == LuResOk || status_ == LuResUpdateLimit ? LuResSingular : status_;
        if (status_ != LuResOk && status_ != LuResUpdateLimit) return status_;

        UMatrix<LuReal>& ucol = u_.col_;
        UMatrix<LuReal>& urow = u_.row_;
        int* perm = rowperm_.perm_;
        int* stepOf = rowperm_.invperm_;
        hashvalid_ = false;
        const LuReal uOld = LuReal(1) / invdiag_[pos];
        LuReal maxAbs = maxabsu_;

        // The old column leaves both stores.
        {
            const int len = ucol.size_[pos];
            const long long b = ucol.begin_[pos];
            for (long long q = b; q < b + len; ++q) RemoveEntry(urow, ucol.idx_[q], pos);
            ucol.nz_ -= len;
            urow.nz_ -= len;
            ucol.size_[pos] = 0;
        }

        // The spike becomes column pos.
        if (ucol.room_[pos] < spike.size_) ucol.UpdateFindRoom(pos, spike.size_);
        int last = 0;   // largest step of a stored entry
        int first = m;  // smallest step of a stored entry
        bool withPivot = false;
        int stored = 0;
        for (int p = 0; p < spike.size_; ++p) {
            const int i = spike.items_[p].idx;
            const LuReal v = spike.items_[p].val;
            if (Dropped(v, tol)) continue;
            maxAbs = std::max(maxAbs, static_cast<LuReal>(std::fabs(v)));
            const long long cs = ucol.begin_[pos] + stored++;
            ucol.idx_[cs] = i;
            ucol.val_[cs] = v;
            if (urow.size_[i] >= urow.room_[i]) urow.UpdateFindRoom(i, urow.size_[i] + 1);
            const long long rs = urow.begin_[i] + urow.size_[i]++;
            urow.idx_[rs] = pos;
            urow.val_[rs] = v;
            last = std::max(last, stepOf[i]);
            first = std::min(first, stepOf[i]);
            if (i == pos) withPivot = true;
        }
        spike.size_ = 0;
        ucol.size_[pos] = stored;
        ucol.nz_ += stored;
        urow.nz_ += stored;

        const int p = stepOf[pos];
        const int t = last;
        if (t < p || (t == p && !withPivot)) {
            // Nothing at or after the column's step: the new basis is singular here.
            status_ = LuResSingular;
        } else if (t == p) {
            // In place: no step moves, no eta.
            const long long rs = urow.begin_[pos] + urow.size_[pos] - 1;
            if (urow.idx_[rs] != pos) TVO_THROW(TvoRetPosBug);
            invdiag_[pos] = LuReal(1) / urow.val_[rs];
            --urow.size_[pos];
            RemoveEntry(ucol, pos, pos);
            --ucol.nz_;
            --urow.nz_;
            if (ucol.size_[pos] == 0) {
                if (invdiag_[pos] != LuReal(-1)) {
                    slackrowsingend_ = std::min(slackrowsingend_, p);
                    slackcolsingend_ = std::min(slackcolsingend_, p);
                }
            } else {
                slackrowsingend_ = std::min(slackrowsingend_, first);
                rowsingend_ = std::min(rowsingend_, first);
                slackcolsingend_ = std::min(slackcolsingend_, p);
                colsingend_ = std::min(colsingend_, p);
            }
        } else {
            // Forrest-Tomlin: pos moves from step p to step t, the steps between move down one.
            int* ends[4] = {&colsingend_, &slackcolsingend_, &rowsingend_, &slackrowsingend_};
            for (int* e : ends)
                if (*e > p) --*e;
            ShiftSteps(p, t);
            const int firstMoved = first > p ? first - 1 : first;
            slackrowsingend_ = std::min(slackrowsingend_, firstMoved);
            rowsingend_ = std::min(rowsingend_, firstMoved);

            LuZeroVec<LuReal> wPool(tools_, m, __FILE__, __LINE__);
            SmartPtrPool<int> listPool(tools_, 0, __FILE__, __LINE__);
            LuReal* w = wPool.Get();
            int* list = listPool.GetPtr();
            try {
                // Row pos leaves both stores into w.
                int n = 0;
                int fs = p;
                {
                    const long long b = urow.begin_[pos];
                    const int len = urow.size_[pos];
                    for (long long q = b; q < b + len; ++q) {
                        const int j = urow.idx_[q];
                        list[n++] = j;
                        w[j] = urow.val_[q];
                        fs = std::min(fs, stepOf[j]);
                        RemoveEntry(ucol, j, pos);
                    }
                    ucol.nz_ -= len;
                    urow.nz_ -= len;
                    urow.size_[pos] = 0;
                }

                const long long start = l_.SetUpVec(t - p, pos, false);
                long long etaEnd = start;
                BtranAutoUUpdate(n, list, w, fs, p, t, maxAbs, etaEnd, tol);
                if (etaEnd == start) {
                    --l_.numupd_;  // every multiplier fell below tol
                } else {
                    l_.begin_[l_.numfact_ + l_.numupd_] = etaEnd;
                    l_.nz_ += etaEnd - start;
                }

                const LuReal uNew = w[pos];
                w[pos] = 0;
                if (Dropped(uNew, tol)) {
                    status_ = LuResSingular;
                    for (int k = 0; k < n; ++k) w[list[k]] = 0;
                } else {
                    if (ucol.size_[pos] > 0) {
                        slackcolsingend_ = std::min(slackcolsingend_, t);
                        colsingend_ = std::min(colsingend_, t);
                    } else if (uNew != LuReal(-1)) {
                        slackcolsingend_ = std::min(slackcolsingend_, t);
                    }
                    invdiag_[pos] = LuReal(1) / uNew;

                    // The new row pos, reserved once for every candidate.
                    int need = 0;
                    for (int k = 0; k < n; ++k)
                        if (list[k] != pos) ++need;
                    if (urow.room_[pos] < need) urow.UpdateFindRoom(pos, need);
                    int added = 0;
                    for (int k = 0; k < n; ++k) {
                        const int j = list[k];
                        if (j == pos) continue;  // the pivot is not an off-diagonal entry
                        const LuReal v = w[j];
                        w[j] = 0;
                        if (Dropped(v, tol)) continue;
                        const long long rs = urow.begin_[pos] + urow.size_[pos]++;
                        urow.idx_[rs] = j;
                        urow.val_[rs] = v;
                        if (ucol.size_[j] >= ucol.room_[j]) ucol.UpdateFindRoom(j, ucol.size_[j] + 1);
                        const long long cs = ucol.begin_[j] + ucol.size_[j]++;
                        ucol.idx_[cs] = pos;
                        ucol.val_[cs] = v;
                        maxAbs = std::max(maxAbs, static_cast<LuReal>(std::fabs(v)));
                        slackcolsingend_ = std::min(slackcolsingend_, stepOf[j]);
                        colsingend_ = std::min(colsingend_, stepOf[j]);
                        ++added;
                    }
                    ucol.nz_ += added;
                    urow.nz_ += added;
                    if (urow.size_[pos] > 0) {
                        slackrowsingend_ = std::min(slackrowsingend_, t);
                        rowsingend_ = std::min(rowsingend_, t);
                    } else if (uNew != LuReal(-1)) {
                        slackrowsingend_ = std::min(slackrowsingend_, t);
                    }
                }
            } catch (...) {
                // The work vector goes back to its zero pool clean whatever failed.
                for (int i = 0; i < m; ++i) w[i] = 0;
                throw;
            }
        }

        if (status_ == LuResOk) {
            const LuReal uNew = LuReal(1) / invdiag_[perm[t]];
            if (std::fabs(alpha - uNew / uOld) > static_cast<LuReal>(1e-06) * std::fabs(alpha))
                status_ = LuResUpdateFailed;
            else if (numupdates_ > maxupdates_)
                status_ = LuResUpdateLimit;
        }
        if (status_ == LuResOk || status_ == LuResUpdateLimit) {
            maxabsu_ = maxAbs;
            ++numupdates_;
            basisnz_ += VarColumnNz(enteringVar) - VarColumnNz(basishead_[pos]);
            basishead_[pos] = enteringVar;
        } else {
            isfactorized_ = false;
        }
        return status_;
    }
    TVO_CATCH
}

#define TVO_LU_INSTANTIATE(T)                                \
    template void Lu<T>::RemoveEntry(UMatrix<T>&, int, int); \
    template void Lu<T>::ShiftSteps(int, int);               \
    template long long Lu<T>::VarColumnNz(int) const;        \
    template LuRes Lu<T>::Update(int, int, T, SparseVector<T, true>&, T);
TVO_LU_INSTANTIATE(double)
TVO_LU_INSTANTIATE(long double)
#undef TVO_LU_INSTANTIATE

}  // namespace tvo
