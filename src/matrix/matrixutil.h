// Small helpers shared by the matrix sources: checked numeric conversions of the sizing rules, an
// owning holder for arrays from the counting allocator, and the append into reserved room.
#ifndef TVO_MATRIX_MATRIXUTIL_H
#define TVO_MATRIX_MATRIXUTIL_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "matrix/matrix.h"
#include "memmanager/memalloc.h"
#include "memmanager/memstat.h"
#include "tools/exc.h"

namespace tvo {

// ceil(x) as int (truncation, plus one for a remainder); outside the int range (or NaN) an error.
inline int MatrixCeilToInt(double x) {
    if (!(x > -2147483649.0 && x <= 2147483647.0)) TVO_THROW(TvoRetPosBug);
    const int t = static_cast<int>(x);
    return static_cast<double>(t) < x ? t + 1 : t;
}

// ceil(x) as long long; a value outside the 64-bit range (or NaN) is an internal error.
inline long long MatrixCeilToLong(double x) {
    double c = std::ceil(x);
    if (!(c >= -9223372036854775808.0 && c < 9223372036854775808.0)) TVO_THROW(TvoRetPosBug);
    return static_cast<long long>(c);
}

// x truncated toward zero as int, range-checked.
inline int MatrixTruncToInt(double x) {
    if (!(x > -2147483649.0 && x < 2147483648.0)) TVO_THROW(TvoRetPosBug);
    return static_cast<int>(x);
}

// x truncated toward zero as long long, range-checked.
inline long long MatrixTruncToLong(double x) {
    if (!(x > -9223372036854775809.0 && x < 9223372036854775808.0)) TVO_THROW(TvoRetPosBug);
    return static_cast<long long>(x);
}

// A 64-bit count that must fit an int (vector counts, lengths, positions).
inline int MatrixCheckedInt(long long x) {
    if (x < INT_MIN || x > INT_MAX) TVO_THROW(TvoRetPosBug);
    return static_cast<int>(x);
}

inline void Matrix::PrepareMarks() {
    const std::size_t marks = static_cast<std::size_t>(sizenum_);
    if (worklist_.size() != marks || workmark_.size() != marks) ResizeMarks();
}

inline long long Matrix::AppendRoom(int k) const {
    return MatrixCeilToInt(static_cast<double>(k) * (1.0 + gapfactor_)) + mingap_;
}

// AppendRoom of a matrix whose two gap settings stay as they are while it lives; the short
// sizes most vectors have are worked out once each.
class Matrix::RoomMemo {
public:
    explicit RoomMemo(const Matrix& m) : m_(m) { std::fill(memo_, memo_ + kShort, -1LL); }
    RoomMemo(const RoomMemo&) = delete;
    RoomMemo& operator=(const RoomMemo&) = delete;
    long long operator()(int k) {
        if (k < 0 || k >= kShort) return m_.AppendRoom(k);
        if (memo_[k] < 0) memo_[k] = m_.AppendRoom(k);
        return memo_[k];
    }

private:
    static constexpr int kShort = 32;
    const Matrix& m_;
    long long memo_[kShort];
};

// The largest of k vector indices (-1 for none), or kBadIndex when one is negative or INT_MAX.
constexpr int kBadIndex = -2;
inline int LargestValidIndex(long long k, const int* indices) {
    int largest = -1;
    for (long long t = 0; t < k; ++t) {
        const int p = indices[t];
        if (p < 0 || p == INT_MAX) return kBadIndex;
        if (p > largest) largest = p;
    }
    return largest;
}

// Copies k entries; a short vector without the two library calls.
inline void MatrixCopyEntries(int k, const int* indices, const double* values, int* toIdx, double* toVal) {
    if (k > 8) {
        std::memcpy(toIdx, indices, sizeof(int) * static_cast<std::size_t>(k));
        std::memcpy(toVal, values, sizeof(double) * static_cast<std::size_t>(k));
        return;
    }
    for (int t = 0; t < k; ++t) {
        toIdx[t] = indices[t];
        toVal[t] = values[t];
    }
}

inline void Matrix::AppendVecInRoom(int k, const int* indices, const double* values, long long room) {
    const long long start = vecnum_ > 0 ? begin_[vecnum_] : 0;
    size_[vecnum_] = k;
    MatrixCopyEntries(k, indices, values, idx_ + start, val_ + start);
    if (vecnum_ == 0) begin_[0] = 0;
    // Room behind the vector, mingap_ included whatever the gap factor, cut at the capacity.
    begin_[vecnum_ + 1] = std::min(start + room, maxnz_);
    ++vecnum_;
    nz_ += k;
}

inline void Matrix::AppendVecInRoom(int k, const int* indices, const double* values) {
    AppendVecInRoom(k, indices, values, AppendRoom(k));
}

}  // namespace tvo

#endif  // TVO_MATRIX_MATRIXUTIL_H
