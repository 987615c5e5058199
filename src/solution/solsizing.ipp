// Solution record: appending, pre-sizing and deleting constraints and variables. Status, defined
// flag, rays, key list and statistics are not touched; the caches become stale. Included by
// sol.cpp only.
#include <algorithm>
#include <cstddef>

#include "solution/sol.h"
#include "solution/solhelpers.h"
#include "tools/exc.h"
#include "tools/trim.h"

namespace tvo {

namespace {

// Removes the entries [from, to) of each vector, the later ones moving down.
template <class V>
void SolEraseRange(V& v, int from, int to) {
    v.erase(v.begin() + from, v.begin() + to);
}

// Adds delta to every basis-head entry that names a variable (value at least m).
inline void SolShiftVariableEntries(std::vector<int, MemStl<int>>& basisHead, int positions, int m,
                                    int delta) {
    for (int p = 0; p < positions; ++p) {
        if (basisHead[p] >= m) basisHead[p] += delta;
    }
}

}  // namespace

// New constraints get a basic slack in their own basis position and zero values.
template <class SolReal>
void Sol<SolReal>::ExpandCons(int k) {
    TVO_TRY {
        TVO_DEBUG_ASSERT(k >= 0);
        const int m = numCons_;
        const std::size_t newM = static_cast<std::size_t>(m) + k;
        const std::size_t newMark = newM + numVars_;
        SolReserveGrowth(ks_, newM);
        SolReserveGrowth(basisHead_, newM);
        SolReserveGrowth(xb_, newM);
        SolReserveGrowth(xs_, newM);
        SolReserveGrowth(dualCons_, newM);
        SolReserveGrowth(y_, newM);
        SolReserveGrowth(mark_, newMark);

        // Variables are numbered after the constraints in the basis head.
        if (defined_ && k > 0 && m > 0) SolShiftVariableEntries(basisHead_, m, m, k);
        ks_.resize(newM, static_cast<char>(TvoStaBa));
        basisHead_.resize(newM);
        for (std::size_t i = m; i < newM; ++i) basisHead_[i] = static_cast<int>(i);
        xb_.resize(newM, 0);
        xs_.resize(newM, 0);
        dualCons_.resize(newM, 0);
        y_.resize(newM, 0);
        mark_.resize(newMark, 0);
        numCons_ = static_cast<int>(newM);
        InvalidateCaches();
    }
    TVO_CATCH
}

// New variables are non-basic without a key (TvoStaUn) at zero.
template <class SolReal>
void Sol<SolReal>::ExpandVars(int k) {
    TVO_TRY {
        TVO_DEBUG_ASSERT(k >= 0);
        const std::size_t newN = static_cast<std::size_t>(numVars_) + k;
        const std::size_t newMark = static_cast<std::size_t>(numCons_) + newN;
        SolReserveGrowth(kx_, newN);
        SolReserveGrowth(xx_, newN);
        SolReserveGrowth(rc_, newN);
        SolReserveGrowth(mark_, newMark);

        kx_.resize(newN, static_cast<char>(TvoStaUn));
        xx_.resize(newN, 0);
        rc_.resize(newN, 0);
        mark_.resize(newMark, 0);
        numVars_ = static_cast<int>(newN);
        InvalidateCaches();
    }
    TVO_CATCH
}

template <class SolReal>
void Sol<SolReal>::HintCons(int k) {
    TVO_TRY {
        if (k <= numCons_) return;
        const std::size_t len = static_cast<std::size_t>(k);
        ks_.reserve(len);
        basisHead_.reserve(len);
        xb_.reserve(len);
        xs_.reserve(len);
        dualCons_.reserve(len);
        y_.reserve(len);
        mark_.reserve(len + numVars_);
    }
    TVO_CATCH
}

template <class SolReal>
void Sol<SolReal>::HintVars(int k) {
    TVO_TRY {
        if (k <= numVars_) return;
        const std::size_t len = static_cast<std::size_t>(k);
        kx_.reserve(len);
        xx_.reserve(len);
        rc_.reserve(len);
        mark_.reserve(static_cast<std::size_t>(numCons_) + len);
    }
    TVO_CATCH
}

// The basis positions of the removed constraints go with them.
template <class SolReal>
void Sol<SolReal>::DeleteCons(int k) {
    TVO_TRY {
        TVO_DEBUG_ASSERT(k >= 0 && k <= numCons_);
        const int m = numCons_;
        if (defined_ && k > 0) SolShiftVariableEntries(basisHead_, m, m, -k);
        numCons_ = m - k;
        const std::size_t newM = static_cast<std::size_t>(numCons_);
        ks_.resize(newM);
        basisHead_.resize(newM);
        xb_.resize(newM);
        xs_.resize(newM);
        dualCons_.resize(newM);
        y_.resize(newM);
        mark_.resize(newM + numVars_);
        InvalidateCaches();
        TrimCapacity();
    }
    TVO_CATCH
}

template <class SolReal>
void Sol<SolReal>::DeleteConsFromTo(int from, int to) {
    TVO_TRY {
        if (to <= from) return;
        TVO_DEBUG_ASSERT(from >= 0 && to <= numCons_);
        const int m = numCons_;
        const int k = to - from;
        if (defined_ && m > 0) SolShiftVariableEntries(basisHead_, m, m, -k);
        SolEraseRange(ks_, from, to);
        SolEraseRange(basisHead_, from, to);
        SolEraseRange(xb_, from, to);
        SolEraseRange(xs_, from, to);
        SolEraseRange(dualCons_, from, to);
        SolEraseRange(y_, from, to);
        numCons_ = m - k;
        mark_.resize(static_cast<std::size_t>(numCons_) + numVars_);
        InvalidateCaches();
        TrimCapacity();
    }
    TVO_CATCH
}

// A fresh stamp makes every earlier mark stale; the marks are cleared only when it wraps.
template <class SolReal>
void Sol<SolReal>::NewMarkStamp() {
    if (markStamp_ >= 2147483646) {
        std::fill(mark_.begin(), mark_.end(), 0);
        markStamp_ = 0;
    }
    ++markStamp_;
}

// Repeated indices count once. Survivors keep their order.
template <class SolReal>
void Sol<SolReal>::DeleteConsIdx(int num, const int* list) {
    TVO_TRY {
        NewMarkStamp();
        if (num <= 0) return;
        const int m = numCons_;
        int first = m;
        int count = 0;
        for (int l = 0; l < num; ++l) {
            const int i = list[l];
            TVO_DEBUG_ASSERT(i >= 0 && i < m);
            if (mark_[i] != markStamp_) {
                mark_[i] = markStamp_;
                ++count;
                first = std::min(first, i);
            }
        }
        if (count == 0) return;

        int gap = 0;
        for (int c = first; c < m; ++c) {
            if (mark_[c] == markStamp_) {
                ++gap;
            } else {
                ks_[c - gap] = ks_[c];
                basisHead_[c - gap] = basisHead_[c];
                xb_[c - gap] = xb_[c];
                xs_[c - gap] = xs_[c];
                dualCons_[c - gap] = dualCons_[c];
                y_[c - gap] = y_[c];
            }
        }
        const int newM = m - count;
        if (defined_) SolShiftVariableEntries(basisHead_, newM, m, -count);
        numCons_ = newM;
        ks_.resize(newM);
        basisHead_.resize(newM);
        xb_.resize(newM);
        xs_.resize(newM);
        dualCons_.resize(newM);
        y_.resize(newM);
        mark_.resize(static_cast<std::size_t>(newM) + numVars_);
        InvalidateCaches();
        TrimCapacity();
    }
    TVO_CATCH
}

// The basis head is left as it is.
template <class SolReal>
void Sol<SolReal>::DeleteVars(int k) {
    TVO_TRY {
        TVO_DEBUG_ASSERT(k >= 0 && k <= numVars_);
        numVars_ -= k;
        const std::size_t newN = static_cast<std::size_t>(numVars_);
        kx_.resize(newN);
        xx_.resize(newN);
        rc_.resize(newN);
        mark_.resize(static_cast<std::size_t>(numCons_) + newN);
        InvalidateCaches();
        TrimCapacity();
    }
    TVO_CATCH
}

template <class SolReal>
void Sol<SolReal>::DeleteVarsFromTo(int from, int to) {
    TVO_TRY {
        if (to <= from) return;
        TVO_DEBUG_ASSERT(from >= 0 && to <= numVars_);
        SolEraseRange(kx_, from, to);
        SolEraseRange(xx_, from, to);
        SolEraseRange(rc_, from, to);
        numVars_ -= to - from;
        mark_.resize(static_cast<std::size_t>(numCons_) + numVars_);
        InvalidateCaches();
        TrimCapacity();
    }
    TVO_CATCH
}

template <class SolReal>
void Sol<SolReal>::DeleteVarsIdx(int num, const int* list) {
    TVO_TRY {
        NewMarkStamp();
        if (num <= 0) return;
        const int n = numVars_;
        int first = n;
        int count = 0;
        for (int l = 0; l < num; ++l) {
            const int j = list[l];
            TVO_DEBUG_ASSERT(j >= 0 && j < n);
            if (mark_[j] != markStamp_) {
                mark_[j] = markStamp_;
                ++count;
                first = std::min(first, j);
            }
        }
        if (count == 0) return;

        int gap = 0;
        for (int c = first; c < n; ++c) {
            if (mark_[c] == markStamp_) {
                ++gap;
            } else {
                kx_[c - gap] = kx_[c];
                xx_[c - gap] = xx_[c];
                rc_[c - gap] = rc_[c];
            }
        }
        numVars_ = n - count;
        kx_.resize(numVars_);
        xx_.resize(numVars_);
        rc_.resize(numVars_);
        mark_.resize(static_cast<std::size_t>(numCons_) + numVars_);
        InvalidateCaches();
        TrimCapacity();
    }
    TVO_CATCH
}

}  // namespace tvo
