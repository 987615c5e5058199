// Domain propagation: taking freed rows and fixed columns out of the active parts of the matrices
// and putting them back, with the lengths, counts and lists that depend on the active entries.
#include <algorithm>
#include <cmath>

#include "matrix/matrix.h"
#include "mip/domainpropagation.h"
#include "tools/exc.h"
#include "tools/helpernum.h"

namespace tvo {

namespace {

bool IsIntType(char t) {
    return t == TvoVarTypeInt || t == TvoVarTypeBin || t == TvoVarTypeSemiInt;
}

// Position of index k among entries [from, to) of vector v, or -1; the position hint is tried
// first and the range scanned only when it misses. Inline: it runs for every moved entry, and the
// hint mostly hits.
[[gnu::always_inline]] inline int FindIn(const Matrix& mat, int v, int from, int to, int k, int hint) {
    const int* idx = mat.GetVecIdx(v);
    if (hint >= from && hint < to && idx[hint] == k) return hint;
    for (int p = from; p < to; ++p)
        if (idx[p] == k) return p;
    return -1;
}

// The length lists (singletons, empties) of vector v whose active length moved by one entry to
// len. A listed vector has the length its list says (Debug checks it): one that lost an entry can
// leave the singletons only at 0 and was not among the empties; one that gained an entry can leave
// the empties only at 1 and the singletons only at 2. The other removals would find nothing.
// Inline: they run once per moved entry.
[[gnu::always_inline]] inline void ListsAfterLoss(IntVector& singletons, IntVector& empties, int v, int len) {
    if (len == 1) {
        singletons.AddIfAbsent(v);
    } else if (len == 0) {
        singletons.RemoveIdx(v);
        empties.AddIfAbsent(v);
    }
}

[[gnu::always_inline]] inline void ListsAfterGain(IntVector& singletons, IntVector& empties, int v, int len) {
    if (len == 1) {
        singletons.AddIfAbsent(v);
        empties.RemoveIdx(v);
    } else if (len == 2) {
        singletons.RemoveIdx(v);
    }
}

// One past the last storage position any vector of mat uses.
long long StorageExtent(const Matrix& mat) {
    long long end = 0;
    for (int v = 0; v < mat.GetVecNum(); ++v) end = std::max(end, mat.GetVecStart(v) + mat.GetVecLen(v));
    return end;
}

}  // namespace

void DomainPropagation::BuildCrossPositions() {
    const Matrix& rows = *rowMatrix_;
    const Matrix& cols = *colMatrix_;
    crossPosRow_.assign(static_cast<std::size_t>(StorageExtent(rows)), -1);
    crossPosCol_.assign(static_cast<std::size_t>(StorageExtent(cols)), -1);
    const int m = std::min(numCons_, rows.GetVecNum());
    const int n = std::min(numVars_, cols.GetVecNum());
    // The column entries bucketed by row (column and position within it), in column order.
    Vec<long long>& first = crossFirst_;
    first.assign(static_cast<std::size_t>(m) + 1, 0);
    for (int j = 0; j < n; ++j) {
        const int* idx = cols.GetVecIdx(j);
        for (int p = 0; p < cols.GetVecLen(j); ++p)
            if (idx[p] >= 0 && idx[p] < m) ++first[idx[p] + 1];
    }
    for (int i = 0; i < m; ++i) first[i + 1] += first[i];
    Vec<int>& bucketCol = crossBucketCol_;
    Vec<int>& bucketPos = crossBucketPos_;
    Vec<long long>& fill = crossFill_;
    bucketCol.assign(static_cast<std::size_t>(first[m]), 0);
    bucketPos.assign(static_cast<std::size_t>(first[m]), 0);
    fill.assign(first.begin(), first.end() - 1);
    for (int j = 0; j < n; ++j) {
        const int* idx = cols.GetVecIdx(j);
        for (int p = 0; p < cols.GetVecLen(j); ++p) {
            if (idx[p] < 0 || idx[p] >= m) continue;
            const long long t = fill[idx[p]]++;
            bucketCol[t] = j;
            bucketPos[t] = p;
        }
    }

    // Row by row: where each column sits in the row, then both links of every shared entry.
    Vec<int>& posInRow = crossPosInRow_;
    posInRow.assign(static_cast<std::size_t>(n), -1);
    for (int i = 0; i < m; ++i) {
        const int len = rows.GetVecLen(i);
        const int* idx = rows.GetVecIdx(i);
        for (int q = 0; q < len; ++q)
            if (idx[q] >= 0 && idx[q] < n) posInRow[idx[q]] = q;
        for (long long t = first[i]; t < first[i + 1]; ++t) {
            const int j = bucketCol[t];
            const int q = posInRow[j];
            if (q < 0) continue;
            crossPosCol_[cols.GetVecStart(j) + bucketPos[t]] = q;
            crossPosRow_[rows.GetVecStart(i) + q] = bucketPos[t];
        }
        for (int q = 0; q < len; ++q)
            if (idx[q] >= 0 && idx[q] < n) posInRow[idx[q]] = -1;
    }
}

int DomainPropagation::CrossPos(bool rows, int v, int p) const {
    const Vec<int>& cross = rows ? crossPosRow_ : crossPosCol_;
    const long long s = (rows ? rowMatrix_ : colMatrix_)->GetVecStart(v) + p;
    return s < static_cast<long long>(cross.size()) ? cross[s] : -1;
}

// Inline at the fixing and freeing steps below, which call it for every entry they move.
[[gnu::always_inline]] inline void DomainPropagation::SwapEntries(bool rows, int v, int p, int q) {
    // An entry already in its place: the callers move entries to a partition's edge, which is
    // often where they are.
    if (p == q) return;
    Matrix& mat = rows ? *rowMatrix_ : *colMatrix_;
    mat.SwapVecEntries(v, p, q);
    Vec<int>& mine = rows ? crossPosRow_ : crossPosCol_;
    const long long s = mat.GetVecStart(v);
    if (s + std::max(p, q) >= static_cast<long long>(mine.size())) return;
    std::swap(mine[s + p], mine[s + q]);
    // The partner entries of both now point at their new places. A link is only a hint that
    // FindIn checks before use, so the partner's place is bounded by the link array alone and
    // the partner vector's length is not read.
    const Matrix& other = rows ? *colMatrix_ : *rowMatrix_;
    Vec<int>& theirs = rows ? crossPosCol_ : crossPosRow_;
    for (const int t : {p, q}) {
        const int u = mat.GetVecIdx(v)[t];
        const int x = mine[s + t];
        if (u < 0 || u >= other.GetVecNum() || x < 0) continue;
        const long long w = other.GetVecStart(u) + x;
        if (w < static_cast<long long>(theirs.size())) theirs[w] = t;
    }
}

// The two length-list updates for any length are inline at their callers below.
[[gnu::always_inline]] inline void DomainPropagation::UpdateRowLenLists(int i) {
    if (rowLen_[i] == 1)
        singletonRows_.AddIfAbsent(i);
    else
        singletonRows_.RemoveIdx(i);
    if (rowLen_[i] == 0)
        emptyRows_.AddIfAbsent(i);
    else
        emptyRows_.RemoveIdx(i);
}

[[gnu::always_inline]] inline void DomainPropagation::UpdateColLenLists(int j) {
    if (colLen_[j] == 1)
        singletonCols_.AddIfAbsent(j);
    else
        singletonCols_.RemoveIdx(j);
    if (colLen_[j] == 0)
        emptyCols_.AddIfAbsent(j);
    else
        emptyCols_.RemoveIdx(j);
}

namespace {

// The per-row entry counts, taken once by a pass that adds many entries.
struct RowCounts {
    int* intCnt;
    double* rowGcd;
    int* nonIntCoefCnt;
    int* binCnt;
    int* nonUnitCnt;
};

// Adds entry a of row i, of a column of the given type, to the counts. Inline: the unfixing of a
// column adds each of its entries.
[[gnu::always_inline]] inline void AddCounts(const RowCounts& c, int i, char type, double a,
                                             double tolIntCoef) {
    if (a == 0) return;
    const bool integral = IsIntegral(a, tolIntCoef);
    if (IsIntType(type)) {
        ++c.intCnt[i];
        if (integral) {
            if (c.rowGcd[i] == 0)
                c.rowGcd[i] = RoundHalfAway(std::fabs(a));
            else if (c.rowGcd[i] > 0)
                c.rowGcd[i] = Gcd(c.rowGcd[i], a);
        }
    }
    if (!integral) ++c.nonIntCoefCnt[i];
    if (type == TvoVarTypeBin) ++c.binCnt[i];
    if (std::fabs(a) != 1) ++c.nonUnitCnt[i];
}

}  // namespace

void DomainPropagation::AddRowCounts(int i, char type, double a) {
    const RowCounts c{intCnt_.data(), rowGcd_.data(), nonIntCoefCnt_.data(), binCnt_.data(),
                      nonUnitCnt_.data()};
    AddCounts(c, i, type, a, tolIntCoef_);
}

void DomainPropagation::FreeConsInMatrix(int i) {
    if (i < 0 || i >= numCons_ || cons_.GetKeys()[i] == TvoBndFr) TVO_THROW(TvoRetPosBug);
    work_ += rowLen_[i];
    const int* idx = rowMatrix_->GetVecIdx(i);
    for (int p = 0; p < rowLen_[i]; ++p) {
        const int c = idx[p];
        chgCols_.AddIfAbsent(c);
        work_ += colLen_[c];
        const int q = FindIn(*colMatrix_, c, 0, colLen_[c], i, CrossPos(true, i, p));
        if (q < 0) TVO_THROW(TvoRetPosBug);
        SwapEntries(false, c, q, colLen_[c] - 1);
        --colLen_[c];
        ListsAfterLoss(singletonCols_, emptyCols_, c, colLen_[c]);
    }
    intCnt_[i] = binCnt_[i] = nonUnitCnt_[i] = nonIntCoefCnt_[i] = 0;
    rowGcd_[i] = 0;
    rowLen_[i] = 0;
    MarkRowMoved(i);
    singletonRows_.RemoveIdx(i);
    emptyRows_.RemoveIdx(i);
    chgRows_.RemoveIdx(i);
    impliedIntRows_.RemoveIdx(i);
}

void DomainPropagation::UnFreeConsInMatrix(int i) {
    if (i < 0 || i >= numCons_) TVO_THROW(TvoRetPosBug);
    const int full = rowMatrix_->GetVecLen(i);
    rowLen_[i] = 0;
    MarkRowMoved(i);
    work_ += full;
    const char* vkeys = vars_.GetKeys();
    for (int p = 0; p < full; ++p) {
        const int c = rowMatrix_->GetVecIdx(i)[p];
        if (vkeys[c] == TvoBndFx) continue;
        SwapEntries(true, i, p, rowLen_[i]);
        ++rowLen_[i];
        chgCols_.AddIfAbsent(c);
    }
    UpdateRowLenLists(i);
    impliedIntRows_.RemoveIdx(i);

    work_ += rowLen_[i];
    intCnt_[i] = binCnt_[i] = nonUnitCnt_[i] = nonIntCoefCnt_[i] = 0;
    rowGcd_[i] = 0;
    const int* idx = rowMatrix_->GetVecIdx(i);
    const double* val = rowMatrix_->GetVecVal(i);
    for (int p = 0; p < rowLen_[i]; ++p) AddRowCounts(i, vars_.GetTypes()[idx[p]], val[p]);

    for (int p = 0; p < rowLen_[i]; ++p) {
        const int c = idx[p];
        const int cfull = colMatrix_->GetVecLen(c);
        work_ += cfull - colLen_[c];
        const int q = FindIn(*colMatrix_, c, colLen_[c], cfull, i, CrossPos(true, i, p));
        if (q < 0) TVO_THROW(TvoRetPosBug);
        SwapEntries(false, c, q, colLen_[c]);
        ++colLen_[c];
        ListsAfterGain(singletonCols_, emptyCols_, c, colLen_[c]);
    }
    UpdateRowLenLists(i);
    RetestImpliedInt(i);
}

void DomainPropagation::FixVarsInMatrix(int j, double value) {
    if (j < 0 || j >= numVars_) TVO_THROW(TvoRetPosBug);
    const int full = colMatrix_->GetVecLen(j);
    work_ += full;
    const char type = vars_.GetTypes()[j];
    const bool intType = IsIntType(type), bin = type == TvoVarTypeBin;
    const char* ckeys = cons_.GetKeys();
    // The pass writes elements of the row arrays and of the row matrix, never the arrays
    // themselves nor column j, so their pointers are taken once.
    const int* colIdx = colMatrix_->GetVecIdx(j);
    const double* colVal = colMatrix_->GetVecVal(j);
    double* fixedAct = fixedAct_.data();
    int* rowLen = rowLen_.data();
    int* intCnt = intCnt_.data();
    int* nonIntCoefCnt = nonIntCoefCnt_.data();
    double* rowGcd = rowGcd_.data();
    int* binCnt = binCnt_.data();
    int* nonUnitCnt = nonUnitCnt_.data();
    long long work = 0;
    for (int p = 0; p < full; ++p) {
        const int r = colIdx[p];
        const double a = colVal[p];
        fixedAct[r] += value * a;
        MarkRowMoved(r);
        if (ckeys[r] == TvoBndFr) continue;
        if (a != 0) {
            if (intType) --intCnt[r];
            if (!IsIntegral(a, tolIntCoef_)) --nonIntCoefCnt[r];
            rowGcd[r] = -1;
            if (bin) --binCnt[r];
            if (std::fabs(a) != 1) --nonUnitCnt[r];
        }
        chgRows_.AddIfAbsent(r);
        const int len = rowLen[r];
        work += len;
        const int q = FindIn(*rowMatrix_, r, 0, len, j, CrossPos(false, j, p));
        if (q < 0) TVO_THROW(TvoRetPosBug);
        SwapEntries(true, r, q, len - 1);
        rowLen[r] = len - 1;
        ListsAfterLoss(singletonRows_, emptyRows_, r, len - 1);
        RetestImpliedInt(r);
    }
    work_ += work;
    SaveDualOf(j);
    dualActLoFin_[j] = dualActUpFin_[j] = 0;
    dualActLoInf_[j] = dualActUpInf_[j] = 0;
    dualChgCols_.RemoveIdx(j);
    colLen_[j] = 0;
    singletonCols_.RemoveIdx(j);
    emptyCols_.RemoveIdx(j);
    chgCols_.RemoveIdx(j);
}

void DomainPropagation::UnFixVarsInMatrix(int j, double value) {
    if (j < 0 || j >= numVars_) TVO_THROW(TvoRetPosBug);
    const int full = colMatrix_->GetVecLen(j);
    int active = 0;
    work_ += full;
    const char type = vars_.GetTypes()[j];
    const char* ckeys = cons_.GetKeys();
    const RowCounts counts{intCnt_.data(), rowGcd_.data(), nonIntCoefCnt_.data(), binCnt_.data(),
                           nonUnitCnt_.data()};
    // The pass writes elements of the row arrays and of both matrices, never the arrays
    // themselves, so their pointers are taken once.
    const int* colIdx = colMatrix_->GetVecIdx(j);
    const double* colVal = colMatrix_->GetVecVal(j);
    double* fixedAct = fixedAct_.data();
    int* rowLen = rowLen_.data();
    // Each entry of an active row moves to the end of the column's active part and then enters
    // its row's active part. Its row is its own (a column meets a row once), and the later moves
    // in the column touch only positions past it, so taking each entry through both steps at
    // once leaves everything as the column pass followed by the row pass would.
    for (int p = 0; p < full; ++p) {
        const int r = colIdx[p];
        const double a = colVal[p];
        fixedAct[r] -= value * a;
        MarkRowMoved(r);
        if (ckeys[r] == TvoBndFr) continue;
        AddCounts(counts, r, type, a, tolIntCoef_);
        SwapEntries(false, j, p, active);
        chgRows_.AddIfAbsent(r);
        const int len = rowLen[r];
        const int q = FindIn(*rowMatrix_, r, len, rowMatrix_->GetVecLen(r), j, CrossPos(false, j, active));
        if (q < 0) TVO_THROW(TvoRetPosBug);
        SwapEntries(true, r, q, len);
        rowLen[r] = len + 1;
        ListsAfterGain(singletonRows_, emptyRows_, r, len + 1);
        RetestImpliedInt(r);
        ++active;
    }
    colLen_[j] = active;
    UpdateColLenLists(j);
    work_ += active;
}

}  // namespace tvo
