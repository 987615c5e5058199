// Appending the rows of one matrix below another with the same columns. In the step names, Size
// means a column-wise target (every stored vector grows, sizenum_ grows) and Vec a row-wise one
// (new stored vectors); 1 means the other matrix has the target's storage order, 2 the other one.
//
// A matrix cannot be appended below itself: the steps read the other matrix while they re-lay
// and extend the target.
#include <algorithm>
#include <cstring>

#include "matrix/matrix.h"
#include "matrix/matrixutil.h"
#include "memmanager/memman.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

void Matrix::ApiAddTransposeBelow(Matrix& other) {
    TVO_TRY {
        if (&other == this) TVO_THROW(TvoRetPosBug);
        CheckCache();
        other.CheckCache();
        // Checked here so that a mismatch leaves both matrices as they were.
        if (other.sizenum_ != GetVars()) TVO_THROW(TvoRetPosBug);
        ApiApplyCache();
        other.ApiApplyCache();
        const bool otherColOrder = other.colorder_;
        // Column-wise, with the former stored vectors as its rows.
        other.Transpose(true);
        other.cache_.SetSize(other.vecnum_);
        AddMatrixBelow(other);
        other.Transpose(otherColOrder);
        other.cache_.SetSize(other.vecnum_);
        cache_.SetSize(vecnum_);
        CheckCache();
        other.CheckCache();
    }
    TVO_CATCH
}

void Matrix::AddMatrixBelow(const Matrix& other) {
    TVO_TRY {
        if (colorder_) {
            if (other.colorder_)
                AppendSize1(other);
            else
                AppendSize2(other);
        } else {
            if (other.colorder_)
                AppendVec2(other, false);
            else
                AppendVec1(other, false);
        }
    }
    TVO_CATCH
}

void Matrix::AppendSize1(const Matrix& other) {
    TVO_TRY {
        if (&other == this || vecnum_ != other.vecnum_) TVO_THROW(TvoRetPosBug);
        if (other.sizenum_ == 0) return;
        const int newSizeNum = MatrixCheckedInt(static_cast<long long>(sizenum_) + other.sizenum_);
        for (int v = vecnum_ - 1; v >= 0; --v) {
            if (begin_[v] + size_[v] + other.size_[v] > begin_[v + 1]) {
                ResizeSizeIntern(other.size_);
                break;
            }
        }
        for (int v = 0; v < vecnum_; ++v) {
            const int add = other.size_[v];
            int* idx = VecIdx(v) + size_[v];
            double* val = VecVal(v) + size_[v];
            const int* oidx = other.VecIdx(v);
            for (int k = 0; k < add; ++k) idx[k] = oidx[k] + sizenum_;
            if (add > 0) std::memcpy(val, other.VecVal(v), sizeof(double) * static_cast<std::size_t>(add));
            size_[v] += add;
        }
        sizenum_ = newSizeNum;
        nz_ += other.nz_;
    }
    TVO_CATCH
}

void Matrix::AppendSize2(const Matrix& other) {
    TVO_TRY {
        if (&other == this || vecnum_ != other.sizenum_) TVO_THROW(TvoRetPosBug);
        if (other.vecnum_ == 0) return;
        MatrixCheckedInt(static_cast<long long>(sizenum_) + other.vecnum_);
        {
            CountedArray<int> counts(tools_.GetMem()->GetMemAlloc(), stat_,
                                     static_cast<unsigned long>(vecnum_), __FILE__, __LINE__);
            other.GetSizeNz(counts.Get());
            for (int v = vecnum_ - 1; v >= 0; --v) {
                if (begin_[v] + size_[v] + counts.Get()[v] > begin_[v + 1]) {
                    ResizeSizeIntern(counts.Get());
                    break;
                }
            }
        }
        // Each stored row of the other matrix becomes row sizenum_ of the target.
        for (int j = 0; j < other.vecnum_; ++j) {
            const int* oidx = other.VecIdx(j);
            const double* oval = other.VecVal(j);
            for (int k = 0; k < other.size_[j]; ++k) {
                const int c = oidx[k];
                const long long slot = begin_[c] + size_[c];
                val_[slot] = oval[k];
                idx_[slot] = sizenum_;
                ++size_[c];
            }
            ++sizenum_;
        }
        nz_ += other.nz_;
    }
    TVO_CATCH
}

void Matrix::AppendVec1(const Matrix& other, bool keepCache) {
    TVO_TRY {
        if (&other == this || sizenum_ != other.sizenum_) TVO_THROW(TvoRetPosBug);
        const int n = other.vecnum_;
        if (n == 0) return;
        const int total = MatrixCheckedInt(static_cast<long long>(vecnum_) + n);
        const long long used = vecnum_ > 0 ? begin_[vecnum_] : 0;
        if (total <= maxvecnum_ && used + other.begin_[n] <= maxnz_) {
            // The new vectors keep the other matrix's spacing; nothing existing moves.
            for (int i = 0; i < n; ++i) {
                const int v = vecnum_ + i;
                size_[v] = other.size_[i];
                begin_[v + 1] = begin_[v] + (other.begin_[i + 1] - other.begin_[i]);
            }
        } else {
            ResizeVecsIntern(n, other.size_, keepCache);
        }
        for (int i = 0; i < n; ++i) {
            const int len = other.size_[i];
            if (len == 0) continue;
            std::memcpy(VecIdx(vecnum_ + i), other.VecIdx(i), sizeof(int) * static_cast<std::size_t>(len));
            std::memcpy(VecVal(vecnum_ + i), other.VecVal(i), sizeof(double) * static_cast<std::size_t>(len));
        }
        vecnum_ = total;
        nz_ += other.nz_;
    }
    TVO_CATCH
}

void Matrix::AppendVec2(const Matrix& other, bool keepCache) {
    TVO_TRY {
        if (&other == this || sizenum_ != other.vecnum_) TVO_THROW(TvoRetPosBug);
        if (other.vecnum_ == 0) return;
        const int k = other.sizenum_;
        const int total = MatrixCheckedInt(static_cast<long long>(vecnum_) + k);
        CountedArray<int> rowCounts(tools_.GetMem()->GetMemAlloc(), stat_, static_cast<unsigned long>(k),
                                    __FILE__, __LINE__);
        int* counts = rowCounts.Get();
        other.GetSizeNz(counts);
        if (total > maxvecnum_) {
            ResizeVecsIntern(k, counts, keepCache);
        } else {
            for (int i = 0; i < k; ++i) {
                const int v = vecnum_ + i;
                begin_[v + 1] = begin_[v] +
                                MatrixCeilToInt(static_cast<double>(counts[i]) * (1.0 + gapfactor_)) +
                                mingap_;
            }
            if (begin_[total] > maxnz_) ResizeVecsIntern(k, counts, keepCache);
        }
        for (int i = 0; i < k; ++i) size_[vecnum_ + i] = 0;
        // Columns in order, so every new row lists its entries by ascending column.
        for (int j = 0; j < other.vecnum_; ++j) {
            const int* oidx = other.VecIdx(j);
            const double* oval = other.VecVal(j);
            for (int e = 0; e < other.size_[j]; ++e) {
                const int v = vecnum_ + oidx[e];
                const long long slot = begin_[v] + size_[v];
                idx_[slot] = j;
                val_[slot] = oval[e];
                ++size_[v];
            }
        }
        vecnum_ = total;
        nz_ += other.nz_;
    }
    TVO_CATCH
}

}  // namespace tvo
