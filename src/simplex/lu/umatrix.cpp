#include "simplex/lu/umatrix.h"

#include <algorithm>
#include <cstddef>

#include "simplex/lu/lumem.h"

namespace tvo {

UOrder::~UOrder() {
    try {
        Free();
    } catch (...) {
    }
}

void UOrder::SetDim(Tools* tools, int m) {
    TVO_TRY {
        if (m < 0) TVO_THROW(TvoRetPosBug);
        Free();
        tools_ = tools;
        next_ = LuAlloc<int>(tools, m + 1LL, __FILE__, __LINE__);
        prev_ = LuAlloc<int>(tools, m + 1LL, __FILE__, __LINE__);
        dim_ = m;
        // Every link points into the arrays, also those never set by a push: a stale vector
        // handed to Erase is caught without a read outside them.
        for (int j = 0; j <= m; ++j) {
            next_[j] = m;
            prev_[j] = m;
        }
        count_ = 0;
    }
    TVO_CATCH
}

void UOrder::Free() {
    TVO_TRY {
        if (tools_ != nullptr) {
            LuFree(tools_, next_, __FILE__, __LINE__);
            LuFree(tools_, prev_, __FILE__, __LINE__);
        }
        dim_ = 0;
        count_ = 0;
    }
    TVO_CATCH
}

void UOrder::CopyFrom(const UOrder& other) {
    TVO_TRY {
        if (other.dim_ != dim_) TVO_THROW(TvoRetPosBug);
        count_ = other.count_;
        if (next_ == nullptr || other.next_ == nullptr) return;
        const std::size_t n = static_cast<std::size_t>(dim_) + 1;
        std::copy_n(other.next_, n, next_);
        std::copy_n(other.prev_, n, prev_);
    }
    TVO_CATCH
}

void UOrder::AppendAll() {
    TVO_TRY {
        if (count_ != 0) TVO_THROW(TvoRetPosBug);
        const int m = dim_;
        if (m == 0) return;
        for (int j = 0; j < m; ++j) {
            next_[j] = j + 1;
            prev_[j] = j - 1;
        }
        prev_[0] = m;
        next_[m] = 0;
        prev_[m] = m - 1;
        count_ = m;
    }
    TVO_CATCH
}

void UOrder::Erase(int j) {
    TVO_TRY {
        // Links of a vector outside the list are stale; meeting one is an internal error.
        if (count_ == 0 || j < 0 || j >= dim_ || next_[prev_[j]] != j || prev_[next_[j]] != j)
            TVO_THROW(TvoRetPosBug);
        next_[prev_[j]] = next_[j];
        prev_[next_[j]] = prev_[j];
        --count_;
    }
    TVO_CATCH
}

template <class LuReal>
UMatrix<LuReal>::UMatrix(Tools* tools)
    : tools_(tools),
      dim_(-1),
      used_(0),
      maxnz_(0),
      nz_(0),
      maxval_(0),
      idx_(nullptr),
      val_(nullptr),
      begin_(nullptr),
      size_(nullptr),
      room_(nullptr),
      order_(),
      growth_(1.2) {
    TVO_TRY {
        SetDim(0);
    }
    TVO_CATCH
}

template <class LuReal>
UMatrix<LuReal>::~UMatrix() {
    // A destructor must not throw; a failed release has been reported by its handler.
    try {
        Clear(true);
    } catch (...) {
    }
}

template <class LuReal>
void UMatrix<LuReal>::Clear(bool final) {
    TVO_TRY {
        LuFree(tools_, val_, __FILE__, __LINE__);
        LuFree(tools_, idx_, __FILE__, __LINE__);
        LuFree(tools_, begin_, __FILE__, __LINE__);
        LuFree(tools_, size_, __FILE__, __LINE__);
        LuFree(tools_, room_, __FILE__, __LINE__);
        if (!final) {
            begin_ = LuAlloc<long long>(tools_, 1, __FILE__, __LINE__);
            size_ = LuAlloc<int>(tools_, 1, __FILE__, __LINE__);
            room_ = LuAlloc<int>(tools_, 1, __FILE__, __LINE__);
            begin_[0] = 0;
            size_[0] = 0;
            room_[0] = 0;
        }
        order_.Free();
        dim_ = 0;
        used_ = 0;
        maxnz_ = 0;
        maxval_ = 0;
    }
    TVO_CATCH
}

template <class LuReal>
void UMatrix<LuReal>::Reset() {
    TVO_TRY {
        order_.clear();
        used_ = 0;
        nz_ = 0;
        if (begin_ != nullptr && size_ != nullptr && room_ != nullptr) {
            // One array at a time: the three may alias for all the compiler knows, so a joint
            // loop stores element by element.
            const std::size_t n = static_cast<std::size_t>(dim_) + 1;
            std::fill_n(begin_, n, 0LL);
            std::fill_n(size_, n, 0);
            std::fill_n(room_, n, 0);
        }
    }
    TVO_CATCH
}

template <class LuReal>
void UMatrix<LuReal>::Empty() {
    order_.clear();
    used_ = 0;
    nz_ = 0;
}

template <class LuReal>
void UMatrix<LuReal>::SetDim(int m) {
    TVO_TRY {
        if (m == dim_) return;
        if (m < 0) TVO_THROW(TvoRetPosBug);
        Clear(true);
        order_.SetDim(tools_, m);
        begin_ = LuAlloc<long long>(tools_, m + 1LL, __FILE__, __LINE__);
        size_ = LuAlloc<int>(tools_, m + 1LL, __FILE__, __LINE__);
        room_ = LuAlloc<int>(tools_, m + 1LL, __FILE__, __LINE__);
        dim_ = m;
        Reset();
    }
    TVO_CATCH
}

template <class LuReal>
void UMatrix<LuReal>::EnsureMem(long long n, bool withvals) {
    TVO_TRY {
        if (n <= maxnz_) return;
        if (withvals) EnsureMemVals(n);
        idx_ = LuRealloc(tools_, idx_, maxnz_, n, __FILE__, __LINE__);
        maxnz_ = n;
    }
    TVO_CATCH
}

template <class LuReal>
void UMatrix<LuReal>::EnsureMemVals(long long n) {
    TVO_TRY {
        // Each factorization asks again for the size it has: a copy into a new block of the same
        // size would change nothing but cost an allocation.
        if (n == maxval_ && val_ != nullptr) return;
        val_ = LuRealloc(tools_, val_, maxval_, n, __FILE__, __LINE__);
        maxval_ = n;
    }
    TVO_CATCH
}

template <class LuReal>
void UMatrix<LuReal>::EnsureMemFresh(long long n, bool withvals) {
    TVO_TRY {
        if (n <= maxnz_) return;
        // Freed first, so that the old and the new block are never held together. The capacity
        // is 0 until both blocks are there: after a failed request the next one starts afresh.
        LuFree(tools_, idx_, __FILE__, __LINE__);
        maxnz_ = 0;
        if (withvals) EnsureMemValsFresh(n);
        idx_ = LuAlloc<int>(tools_, n, __FILE__, __LINE__);
        maxnz_ = n;
    }
    TVO_CATCH
}

template <class LuReal>
void UMatrix<LuReal>::EnsureMemValsFresh(long long n) {
    TVO_TRY {
        if (n == maxval_ && val_ != nullptr) return;
        LuFree(tools_, val_, __FILE__, __LINE__);
        maxval_ = 0;
        val_ = LuAlloc<LuReal>(tools_, n, __FILE__, __LINE__);
        maxval_ = n;
    }
    TVO_CATCH
}

template <class LuReal>
U<LuReal>::U(Tools* tools) : tools_(tools), dim_(0), col_(tools), row_(tools) {}

// The two matrices free themselves; Clear would give them a fresh start first.
template <class LuReal>
U<LuReal>::~U() = default;

template <class LuReal>
void U<LuReal>::SetDim(int m) {
    TVO_TRY {
        col_.SetDim(m);
        row_.SetDim(m);
        dim_ = m;
    }
    TVO_CATCH
}

template <class LuReal>
void U<LuReal>::Clear() {
    TVO_TRY {
        col_.Clear(false);
        row_.Clear(false);
        dim_ = 0;
    }
    TVO_CATCH
}

template class UMatrix<double>;
template class UMatrix<long double>;
template class U<double>;
template class U<long double>;

}  // namespace tvo
