// BoundReductionMemo: the answers of a bound reduction over all rows, kept with their inputs.
#include "presolve/boundreductionmemo.h"

#include <cstring>

#include "matrix/matrix.h"
#include "rowcol/rowcoldata.h"

namespace tvo {

namespace {

// Bitwise equality: a bound that turned from 0 into -0 counts as changed.
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

template <class T>
bool SameRange(const T* kept, const T* now, int len) {
    return len <= 0 || std::memcmp(kept, now, static_cast<std::size_t>(len) * sizeof(T)) == 0;
}

template <class T>
void Keep(std::vector<T>& kept, const T* now, int count) {
    kept.assign(now, now + count);
}

// Calls changed(v), in increasing order, for each vector v < count of a, which has the kept
// lengths, whose entries differ from the kept ones at starts[v]. The kept entries lie back to
// back; a run of vectors that lies back to back in a as well is compared at once, and vector by
// vector only where the run differs, so the same vectors are found as by a comparison vector by
// vector (most calls find none, and short vectors cost a comparison call each).
template <class Changed>
void ForEachChangedVector(const Matrix& a, int count, const std::vector<int>& lens,
                          const std::vector<std::size_t>& starts, const std::vector<int>& idx,
                          const std::vector<double>& val, Changed changed) {
    int v = 0;
    while (v < count) {
        if (lens[static_cast<std::size_t>(v)] <= 0) {
            ++v;
            continue;
        }
        const int first = v;
        const int* runIdx = a.GetVecIdx(first);
        const double* runVal = a.GetVecVal(first);
        std::size_t total = static_cast<std::size_t>(lens[static_cast<std::size_t>(first)]);
        int last = first + 1;
        for (; last < count; ++last) {
            const int len = lens[static_cast<std::size_t>(last)];
            if (len <= 0) continue;
            if (a.GetVecIdx(last) != runIdx + total || a.GetVecVal(last) != runVal + total) break;
            total += static_cast<std::size_t>(len);
        }
        const std::size_t at = starts[static_cast<std::size_t>(first)];
        if (!(std::memcmp(&idx[at], runIdx, total * sizeof(int)) == 0 &&
              std::memcmp(&val[at], runVal, total * sizeof(double)) == 0)) {
            for (int w = first; w < last; ++w) {
                const std::size_t sw = static_cast<std::size_t>(w);
                const int len = lens[sw];
                if (len <= 0) continue;
                if (SameRange(&idx[starts[sw]], a.GetVecIdx(w), len) &&
                    SameRange(&val[starts[sw]], a.GetVecVal(w), len))
                    continue;
                changed(w);
            }
        }
        v = last;
    }
}

// Whether vectors 0..count-1 of a matrix have the kept lengths.
bool SameLengths(const Matrix& a, int count, const std::vector<int>& lens) {
    if (static_cast<int>(lens.size()) != count) return false;
    for (int v = 0; v < count; ++v)
        if (a.GetVecLen(v) != lens[static_cast<std::size_t>(v)]) return false;
    return true;
}

void Pack(const Matrix& a, int count, std::vector<int>& lens, std::vector<int>& idx,
          std::vector<double>& val) {
    lens.resize(static_cast<std::size_t>(count));
    idx.clear();
    val.clear();
    for (int v = 0; v < count; ++v) {
        const int len = a.GetVecLen(v);
        lens[static_cast<std::size_t>(v)] = len;
        if (len <= 0) continue;
        idx.insert(idx.end(), a.GetVecIdx(v), a.GetVecIdx(v) + len);
        val.insert(val.end(), a.GetVecVal(v), a.GetVecVal(v) + len);
    }
}

}  // namespace

void BoundReductionMemo::Reset(int m, int n) {
    m_ = m;
    n_ = n;
    act_.assign(static_cast<std::size_t>(m), ActivitySums());
    actKnown_.assign(static_cast<std::size_t>(m), 0);
    quietRow_.assign(static_cast<std::size_t>(m), 0);
    quietCol_.assign(static_cast<std::size_t>(n), 0);
    taint_.assign(static_cast<std::size_t>(m), 0);
    forgetMark_.assign(static_cast<std::size_t>(m), 0);
    forgetRows_.clear();
    stamp_ = 1;
}

void BoundReductionMemo::ForgetRow(int r) {
    actKnown_[static_cast<std::size_t>(r)] = 0;
    quietRow_[static_cast<std::size_t>(r)] = 0;
    const std::size_t begin = rowStart_[static_cast<std::size_t>(r)];
    const std::size_t end = begin + static_cast<std::size_t>(rowLens_[static_cast<std::size_t>(r)]);
    for (std::size_t p = begin; p < end; ++p) quietCol_[static_cast<std::size_t>(rowIdx_[p])] = 0;
}

void BoundReductionMemo::Begin(int m, int n, const RowColData& rows, const char* keys, const double* los,
                               const double* ups, const double* obj, const char* types,
                               const Matrix& colMatrix, const Matrix& rowMatrix, const Settings& settings) {
    const char* rk = rows.GetKeys();
    const double* rl = rows.GetLos();
    const double* ru = rows.GetUps();
    const bool sameShape = valid_ && m == m_ && n == n_ && SameBits(settings.tol, settings_.tol) &&
                           SameBits(settings.coefThreshold, settings_.coefThreshold) &&
                           settings.roundIntegers == settings_.roundIntegers &&
                           SameLengths(rowMatrix, m, rowLens_) && SameLengths(colMatrix, n, colLens_);
    if (!sameShape) {
        valid_ = false;
        Reset(m, n);
        settings_ = settings;
        Keep(rowKeys_, rk, m);
        Keep(rowLos_, rl, m);
        Keep(rowUps_, ru, m);
        Keep(colKeys_, keys, n);
        Keep(colLos_, los, n);
        Keep(colUps_, ups, n);
        Keep(colObj_, obj, n);
        Keep(colTypes_, types, n);
        Pack(rowMatrix, m, rowLens_, rowIdx_, rowVal_);
        Pack(colMatrix, n, colLens_, colIdx_, colVal_);
        rowStart_.assign(static_cast<std::size_t>(m) + 1, 0);
        for (int r = 0; r < m; ++r)
            rowStart_[static_cast<std::size_t>(r) + 1] =
                rowStart_[static_cast<std::size_t>(r)] +
                static_cast<std::size_t>(rowLens_[static_cast<std::size_t>(r)]);
        colStart_.assign(static_cast<std::size_t>(n) + 1, 0);
        for (int j = 0; j < n; ++j)
            colStart_[static_cast<std::size_t>(j) + 1] =
                colStart_[static_cast<std::size_t>(j)] +
                static_cast<std::size_t>(colLens_[static_cast<std::size_t>(j)]);
        valid_ = true;
        return;
    }

    // Row vectors: a changed one changes the row's activity (its columns' answers read it).
    ForEachChangedVector(rowMatrix, m, rowLens_, rowStart_, rowIdx_, rowVal_, [&](int r) {
        const std::size_t sr = static_cast<std::size_t>(r);
        const std::size_t len = static_cast<std::size_t>(rowLens_[sr]);
        const std::size_t at = rowStart_[sr];
        ForgetRow(r);  // the columns of the old entries
        std::memcpy(&rowIdx_[at], rowMatrix.GetVecIdx(r), len * sizeof(int));
        std::memcpy(&rowVal_[at], rowMatrix.GetVecVal(r), len * sizeof(double));
        ForgetRow(r);  // and of the new ones
    });
    // Column vectors: a column's dual pass reads its own.
    ForEachChangedVector(colMatrix, n, colLens_, colStart_, colIdx_, colVal_, [&](int j) {
        const std::size_t sj = static_cast<std::size_t>(j);
        const std::size_t len = static_cast<std::size_t>(colLens_[sj]);
        const std::size_t at = colStart_[sj];
        quietCol_[sj] = 0;
        std::memcpy(&colIdx_[at], colMatrix.GetVecIdx(j), len * sizeof(int));
        std::memcpy(&colVal_[at], colMatrix.GetVecVal(j), len * sizeof(double));
    });
    // Row sides: the row's visit and its columns' dual passes read them.
    for (int r = 0; r < m; ++r) {
        const std::size_t sr = static_cast<std::size_t>(r);
        if (rk[r] == rowKeys_[sr] && SameBits(rl[r], rowLos_[sr]) && SameBits(ru[r], rowUps_[sr])) continue;
        quietRow_[sr] = 0;
        const std::size_t end = rowStart_[sr] + static_cast<std::size_t>(rowLens_[sr]);
        for (std::size_t p = rowStart_[sr]; p < end; ++p) quietCol_[static_cast<std::size_t>(rowIdx_[p])] = 0;
        rowKeys_[sr] = rk[r];
        rowLos_[sr] = rl[r];
        rowUps_[sr] = ru[r];
    }
    // Columns: bounds, keys and types enter the activities of the column's rows; the cost only
    // the column's own dual pass.
    for (int j = 0; j < n; ++j) {
        const std::size_t sj = static_cast<std::size_t>(j);
        if (!SameBits(obj[j], colObj_[sj])) {
            quietCol_[sj] = 0;
            colObj_[sj] = obj[j];
        }
        if (keys[j] == colKeys_[sj] && SameBits(los[j], colLos_[sj]) && SameBits(ups[j], colUps_[sj]) &&
            types[j] == colTypes_[sj])
            continue;
        quietCol_[sj] = 0;
        // A row shared by many changed columns is forgotten once, after the loop: forgetting only
        // clears answers, which nothing in this loop reads, so the result is the same.
        const std::size_t end = colStart_[sj] + static_cast<std::size_t>(colLens_[sj]);
        for (std::size_t p = colStart_[sj]; p < end; ++p) {
            const int r = colIdx_[p];
            if (forgetMark_[static_cast<std::size_t>(r)] != 0) continue;
            forgetMark_[static_cast<std::size_t>(r)] = 1;
            forgetRows_.push_back(r);
        }
        colKeys_[sj] = keys[j];
        colLos_[sj] = los[j];
        colUps_[sj] = ups[j];
        colTypes_[sj] = types[j];
    }
    for (int r : forgetRows_) {
        ForgetRow(r);
        forgetMark_[static_cast<std::size_t>(r)] = 0;
    }
    forgetRows_.clear();
    // A new call: no row is tainted.
    if (++stamp_ == 0) {
        taint_.assign(taint_.size(), 0);
        stamp_ = 1;
    }
}

void BoundReductionMemo::Taint(int j) {
    const std::size_t sj = static_cast<std::size_t>(j);
    const std::size_t end = colStart_[sj] + static_cast<std::size_t>(colLens_[sj]);
    for (std::size_t p = colStart_[sj]; p < end; ++p) taint_[static_cast<std::size_t>(colIdx_[p])] = stamp_;
}

}  // namespace tvo
