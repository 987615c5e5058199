// Replacing whole stored vectors. The new entries go into the room the vector already owns; what
// does not fit becomes pending changes of that vector, so no other vector ever moves here.
//
// The input is checked before anything changes: a position outside [0, sizenum_) or repeated in
// one vector, a negative count, or a missing or repeated vector would corrupt the storage or
// mix two replacements, so it is refused with code 33.
#include <algorithm>
#include <climits>
#include <cstring>

#include "matrix/matrix.h"
#include "matrix/matrixutil.h"
#include "memmanager/memman.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// Entries of listed vector t: counts[t] when given, else the difference of its starts.
long long ListedCount(int t, const long long* starts, const int* counts) {
    // With starts 0, 3, 7 and no counts, vector 1 has 7 - 3 = 4 entries, and starts must hold one
    // element more than there are vectors. With counts that last element is not read, and the
    // vectors may lie apart.
    return counts != nullptr ? counts[t] : starts[t + 1] - starts[t];
}

}  // namespace

// Uses the shared mark array, which must be all 0 on entry and is handed back all 0 on success and
// on refusal. An empty vector passes with null pointers.
void Matrix::CheckVecEntries(int k, const int* positions, const double* values) {
    TVO_TRY {
        if (k < 0) TVO_THROW(TvoRetPosBug);
        if (k == 0) return;
        if (positions == nullptr || values == nullptr) TVO_THROW(TvoRetPosBug);
        PrepareMarks();
        int* mark = workmark_.data();
        int t = 0;
        for (; t < k; ++t) {
            const int p = positions[t];
            // Leaves the loop rather than throwing, so that the marks set so far are cleared
            // first. Positions 4, 2, 4 stop at t = 2, the marks of 4 and 2 are reset, and only
            // then is the input refused. A mark left behind would make a later check see a repeat
            // that is not there.
            if (p < 0 || p >= sizenum_ || mark[p] != 0) break;
            mark[p] = 1;
        }
        for (int u = 0; u < t; ++u) mark[positions[u]] = 0;
        if (t < k) TVO_THROW(TvoRetPosBug);
    }
    TVO_CATCH
}

// The whole list is checked before the caller replaces its first vector, so a bad last vector does
// not leave the earlier ones already replaced.
void Matrix::CheckVecsEntries(int n, const int* which, const long long* starts, const int* positions,
                              const double* values, const int* counts) {
    TVO_TRY {
        if (n < 0) TVO_THROW(TvoRetPosBug);
        if (n == 0) return;
        if (which == nullptr || starts == nullptr) TVO_THROW(TvoRetPosBug);
        CountedArray<char> listed(tools_.GetMem()->GetMemAlloc(), stat_, static_cast<unsigned long>(vecnum_),
                                  __FILE__, __LINE__);
        if (vecnum_ > 0) std::memset(listed.Get(), 0, static_cast<std::size_t>(vecnum_));
        for (int t = 0; t < n; ++t) {
            const int v = which[t];
            if (v < 0 || v >= vecnum_ || listed.Get()[v] != 0) TVO_THROW(TvoRetPosBug);
            listed.Get()[v] = 1;
            const long long k = ListedCount(t, starts, counts);
            // Callers cast the count to int after this check, hence the upper limit. A negative
            // start would point before the arrays.
            if (k < 0 || k > INT_MAX || starts[t] < 0) TVO_THROW(TvoRetPosBug);
            if (k > 0) CheckVecEntries(static_cast<int>(k), positions + starts[t], values + starts[t]);
        }
    }
    TVO_CATCH
}

// Returns how many input entries were consumed, not how many were stored. With room for 2 and
// values 5, 0, 7, 8, it stores 5 and 7, skips the 0 and returns 3, so the caller still has to
// place entry 3. The entries are not checked here. With lastVec the room reaches to maxnz_ and the
// end of the vector moves to its new length.
int Matrix::ReplaceVecRaw(int vec, int k, const int* positions, const double* values, bool lastVec,
                          bool keepZero) {
    TVO_TRY {
        if (vec < 0 || vec >= vecnum_) TVO_THROW(TvoRetPosBug);
        // Beyond the last vector the room would overrun the next vector's entries.
        if (lastVec && vec != vecnum_ - 1) TVO_THROW(TvoRetPosBug);
        const long long end = lastVec ? maxnz_ : begin_[vec + 1];
        const long long room = end - begin_[vec];
        nz_ -= size_[vec];
        const int cap = static_cast<int>(std::max(0LL, std::min(room, static_cast<long long>(k))));
        int* idx = VecIdx(vec);
        double* val = VecVal(vec);
        int used = 0;
        if (keepZero) {
            // An empty vector may come with null pointers, which must not reach memcpy.
            if (cap > 0) {
                std::memcpy(idx, positions, sizeof(int) * static_cast<std::size_t>(cap));
                std::memcpy(val, values, sizeof(double) * static_cast<std::size_t>(cap));
            }
            size_[vec] = cap;
            used = cap;
        } else {
            int written = 0;
            // Stops once the room is full, so zeros behind the last stored entry may stay
            // unconsumed and go back to the caller with the rest.
            while (used < k && written < cap) {
                if (values[used] != 0.0) {
                    idx[written] = positions[used];
                    val[written] = values[used];
                    ++written;
                }
                ++used;
            }
            size_[vec] = written;
        }
        if (lastVec) begin_[vec + 1] = begin_[vec] + size_[vec];
        nz_ += size_[vec];
        return used;
    }
    TVO_CATCH
}

// The entries from the returned index on are not stored anywhere, so the caller must place them.
// Pending changes of the vector are left as they are.
int Matrix::ReplaceVec(int vec, int k, const int* positions, const double* values, bool lastVec,
                       bool keepZero) {
    TVO_TRY {
        CheckVecEntries(k, positions, values);
        return ReplaceVecRaw(vec, k, positions, values, lastVec, keepZero);
    }
    TVO_CATCH
}

// With room for 3 and 5 nonzero entries, entries 0 to 2 are stored and 3 and 4 become pending;
// zeros among the rest are dropped by Add. Changes already pending for the vector are not touched
// here, and the Api forms drop them beforehand.
void Matrix::SetVecRaw(int vec, int k, const int* positions, const double* values) {
    TVO_TRY {
        const int used = ReplaceVecRaw(vec, k, positions, values, false, false);
        for (int t = used; t < k; ++t) cache_.Add(positions[t], vec, values[t], false, nullptr, nullptr);
    }
    TVO_CATCH
}

void Matrix::AcolSetVarI(const int& vec, const int& k, const int* positions, const double* values) {
    TVO_TRY {
        if (vec < 0 || vec >= vecnum_) TVO_THROW(TvoRetPosBug);
        CheckVecEntries(k, positions, values);
        SetVecRaw(vec, k, positions, values);
    }
    TVO_CATCH
}

void Matrix::AcolSetVarsIdx(int n, const int* which, const long long* starts, const int* positions,
                            const double* values, const int* counts) {
    TVO_TRY {
        CheckVecsEntries(n, which, starts, positions, values, counts);
        for (int t = 0; t < n; ++t) {
            const int k = static_cast<int>(ListedCount(t, starts, counts));
            SetVecRaw(which[t], k, k > 0 ? positions + starts[t] : positions,
                      k > 0 ? values + starts[t] : values);
        }
    }
    TVO_CATCH
}

// Keeps the pending changes below max(1000, 50 * (rows + columns)).
void Matrix::BoundCache() {
    TVO_TRY {
        const long long limit = std::max(1000LL, 50LL * (static_cast<long long>(vecnum_) + sizenum_));
        if (GetCacheNz() > limit) ApiApplyCache();
    }
    TVO_CATCH
}

// The index is checked against the column count before a transposition is paid for, but the
// entries only after it, because sizenum_ is the row count only in column order. Older pending
// changes of the column must go before the replacement, or a later merge would write them over the
// new entries.
void Matrix::ApiSetVarI(const int& j, const int& k, const int* positions, const double* values) {
    TVO_TRY {
        CheckCache();
        if (j < 0 || j >= GetVars()) TVO_THROW(TvoRetPosBug);
        if (!colorder_) ApiTranspose();
        CheckVecEntries(k, positions, values);
        BoundCache();
        cache_.EmptyCacheI(j, true);
        SetVecRaw(j, k, positions, values);
        CheckCache();
    }
    TVO_CATCH
}

void Matrix::ApiSetConI(const int& i, const int& k, const int* positions, const double* values) {
    TVO_TRY {
        CheckCache();
        if (i < 0 || i >= GetCons()) TVO_THROW(TvoRetPosBug);
        if (colorder_) ApiTranspose();
        CheckVecEntries(k, positions, values);
        BoundCache();
        cache_.EmptyCacheI(i, true);
        SetVecRaw(i, k, positions, values);
        CheckCache();
    }
    TVO_CATCH
}

// The list forms once the storage order is right: drop the listed vectors' pending changes,
// presize from the estimated entry count, replace, and keep the cache bounded.
void Matrix::SetVecsApi(int n, const int* which, const long long* starts, const int* positions,
                        const double* values, const int* counts) {
    TVO_TRY {
        CheckVecsEntries(n, which, starts, positions, values, counts);
        long long estimate = 0;
        for (int t = 0; t < n; ++t) {
            // Sums the growth of the listed vectors: with nz_ = 100, one vector going from 4 to 10
            // entries and another from 6 to 3, the estimate ends at 100 + 6 - 3 = 103. Input zeros
            // are counted although they will not be stored.
            estimate += ListedCount(t, starts, counts) - size_[which[t]];
            // Dropped before BoundCache, so that applying the cache does not merge changes that
            // are about to be replaced.
            cache_.EmptyCacheI(which[t], true);
        }
        estimate += nz_;
        if (estimate > maxnz_ + cache_.GetMaxNz()) ApiSetMaxNz(estimate);
        BoundCache();
        for (int t = 0; t < n; ++t) {
            // For an empty vector the pointers are passed without an offset, since they may be
            // null.
            const int k = static_cast<int>(ListedCount(t, starts, counts));
            SetVecRaw(which[t], k, k > 0 ? positions + starts[t] : positions,
                      k > 0 ? values + starts[t] : values);
        }
        BoundCache();
    }
    TVO_CATCH
}

// The order is switched before the input is checked, because the checks compare with vecnum_ and
// sizenum_, which must already be the column and row counts.
void Matrix::ApiSetVarsIdx(int n, const int* which, const long long* starts, const int* positions,
                           const double* values, const int* counts) {
    TVO_TRY {
        CheckCache();
        if (!colorder_) ApiTranspose();
        SetVecsApi(n, which, starts, positions, values, counts);
        CheckCache();
    }
    TVO_CATCH
}

// There are no counts here, so starts needs n + 1 elements.
void Matrix::ApiSetConsIdx(int n, const int* which, const long long* starts, const int* positions,
                           const double* values) {
    TVO_TRY {
        CheckCache();
        if (colorder_) ApiTranspose();
        SetVecsApi(n, which, starts, positions, values, nullptr);
        CheckCache();
    }
    TVO_CATCH
}

}  // namespace tvo
