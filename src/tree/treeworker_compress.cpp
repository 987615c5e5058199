// Tree worker: the compressed node LP. Full rebuilds and partial compressions, the solution carried
// between the node LP and the problem's index space, the basis head kept consistent with the
// status keys, and status keys of items that are no longer fixed.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>

#include "matrix/matrix.h"
#include "memmanager/memstl.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/permute.h"
#include "tools/tools.h"
#include "tree/treeworker.h"
#include "tree/treeworker_items.h"
#include "vector/sparsevector.h"

namespace tvo {

namespace {

constexpr double kCompressMinIterPerNode = 100.0;
constexpr int kCompressMinDropped = 20;
constexpr int kTimerCompress = 11;

std::size_t Z(int i) {
    return static_cast<std::size_t>(i);
}

// Sizes sol to rows constraints and cols variables, keeping the leading entries.
void FitSol(Sol<double>& sol, int rows, int cols) {
    if (sol.GetNumCons() < rows) sol.ExpandCons(rows - sol.GetNumCons());
    if (sol.GetNumCons() > rows) sol.DeleteCons(sol.GetNumCons() - rows);
    if (sol.GetNumVars() < cols) sol.ExpandVars(cols - sol.GetNumVars());
    if (sol.GetNumVars() > cols) sol.DeleteVars(sol.GetNumVars() - cols);
}

// xs[i] = from[i] - shift[i] into the node LP, from[i] + shift[i] out of it. Two entries per
// operation, four per step: each lane is the scalar operation, so the values are the same.
template <bool kIntoLp>
void ShiftValues(int count, const double* from, const double* shift, double* xs) {
    int i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= count; i += 4) {
        const __m128d a = _mm_loadu_pd(from + i);
        const __m128d b = _mm_loadu_pd(from + i + 2);
        const __m128d sa = _mm_loadu_pd(shift + i);
        const __m128d sb = _mm_loadu_pd(shift + i + 2);
        _mm_storeu_pd(xs + i, kIntoLp ? _mm_sub_pd(a, sa) : _mm_add_pd(a, sa));
        _mm_storeu_pd(xs + i + 2, kIntoLp ? _mm_sub_pd(b, sb) : _mm_add_pd(b, sb));
    }
#endif
    for (; i < count; ++i) xs[i] = kIntoLp ? from[i] - shift[i] : from[i] + shift[i];
}

// The row part of the solution copies between the node LP and the problem's space; with the rows
// in order the copies run straight. The shift is subtracted into the node LP, added out of it.
template <bool kIntoLp>
void CopyRows(int count, bool inOrder, const int* perm, const char* fromKs, const double* fromDual,
              const double* fromSlack, const double* fromXs, const double* shift, char* ks, double* dual,
              double* slack, double* xs) {
    if (inOrder) {
        std::copy(fromKs, fromKs + count, ks);
        std::copy(fromDual, fromDual + count, dual);
        std::copy(fromSlack, fromSlack + count, slack);
        ShiftValues<kIntoLp>(count, fromXs, shift, xs);
        return;
    }
    for (int i = 0; i < count; ++i) {
        const int r = perm[i];
        if (kIntoLp) {
            ks[i] = fromKs[r];
            dual[i] = fromDual[r];
            slack[i] = fromSlack[r];
            xs[i] = fromXs[r] - shift[i];
        } else {
            ks[r] = fromKs[i];
            dual[r] = fromDual[i];
            slack[r] = fromSlack[i];
            xs[r] = fromXs[i] + shift[i];
        }
    }
}

// The column part of the copies: keys, reduced costs and values, straight with the columns in
// order, else through perm (node-LP column k is problem column perm[k]).
template <bool kIntoLp>
void CopyCols(int count, bool inOrder, const int* perm, const char* fromKx, const double* fromRc,
              const double* fromXx, char* kx, double* rc, double* xx) {
    if (inOrder) {
        std::copy(fromKx, fromKx + count, kx);
        std::copy(fromRc, fromRc + count, rc);
        std::copy(fromXx, fromXx + count, xx);
        return;
    }
    // A compression keeps the columns' order, so node-LP columns k, k + 1, ... mostly map to
    // consecutive problem columns: such a run goes as three block copies. Short runs go entry by
    // entry, as a block copy's call would cost more than it moves.
    constexpr int kBlockRun = 8;
    int k = 0;
    while (k < count) {
        const int c = perm[k];
        int len = 1;
        while (k + len < count && perm[k + len] == c + len) ++len;
        const int from = kIntoLp ? c : k;
        const int to = kIntoLp ? k : c;
        if (len >= kBlockRun) {
            std::copy(fromKx + from, fromKx + from + len, kx + to);
            std::copy(fromRc + from, fromRc + from + len, rc + to);
            std::copy(fromXx + from, fromXx + from + len, xx + to);
        } else {
            for (int q = 0; q < len; ++q) {
                kx[to + q] = fromKx[from + q];
                rc[to + q] = fromRc[from + q];
                xx[to + q] = fromXx[from + q];
            }
        }
        k += len;
    }
}

// Key, cost and bounds go through the one-item setters: the simplex reads the item records,
// and a record left at its appended defaults would hand it other bounds than the arrays hold.
void CopyItem(const RowColData& from, int i, RowColData& to, int k) {
    to.GetTypesRW()[k] = from.GetTypes()[i];
    to.SetObjI(k, from.GetObj()[i]);
    to.SetKeyI(k, from.GetKeys()[i]);
    to.SetLoI(k, from.GetLos()[i]);
    to.SetUpI(k, from.GetUps()[i]);
    to.GetBranchWeightsRW()[k] = from.GetBranchWeights()[i];
}

// Row i of the node LP gets the shifted sides of (key, lo, up), in its arrays and its record.
void WriteShiftedRow(RowColData& to, int i, char key, double lo, double up, double shift) {
    double lpLo = 0.0;
    double lpUp = 0.0;
    ShiftRowBounds(key, lo, up, shift, lpLo, lpUp);
    to.SetLoI(i, lpLo);
    to.SetUpI(i, lpUp);
}

// Calls f(i) for each i < count with keys[i] == key, in ascending order; sixteen keys per step,
// the last step ending at count without the keys the steps before it saw.
template <class F>
void ForEachKeyOf(int count, const char* keys, char key, F f) {
    int i = 0;
#if defined(__SSE2__)
    if (count >= 16) {
        const __m128i wanted = _mm_set1_epi8(key);
        auto matches = [&](int at) {
            const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + at));
            return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(k, wanted)));
        };
        auto visit = [&](int at, unsigned bits) {
            for (; bits != 0; bits &= bits - 1) f(at + __builtin_ctz(bits));
        };
        for (; i + 16 <= count; i += 16) visit(i, matches(i));
        if (i < count) visit(count - 16, matches(count - 16) & (~0u << (i - (count - 16))));
        return;
    }
#endif
    for (; i < count; ++i)
        if (keys[i] == key) f(i);
}

}  // namespace

void TreeWorker::RefreshLpColsInOrder() {
    lpColsInOrder_ = true;
    for (int k = 0; k < lpVars_; ++k)
        if (lpPermVars_[Z(k)] != k) {
            lpColsInOrder_ = false;
            return;
        }
}

void TreeWorker::DoLocalCompress() {
    TVO_TRY {
        // Full rebuild: every row, the globally relevant columns and the root path.
        auto fullRebuild = [&]() {
            const int m = numCons_;
            const int n = numVars_;
            Sol<double>& lp = *lpSol_;
            const Sol<double>& node = *nodeLpSol_;
            if (numLpCuts_ > 0 && !cutMatrixDirty_) {
                for (int k = 0; k < numLpCuts_; ++k) {
                    const int i = lpCons_ + k;
                    cutSol_->ModifyKs()[k] = lp.GetKs()[i];
                    cutSol_->ModifyDualCons()[k] = lp.GetDualCons()[i];
                    cutSol_->ModifyY()[k] = lp.GetY()[i];
                    cutSol_->ModifyXs()[k] = lp.GetXs()[i];
                }
            }
            luValid_ = primValid_ = dualValid_ = false;

            // Orders: every row; the globally relevant columns and those on the root path first.
            lpCons_ = m;
            int kept = 0;
            for (int j = 0; j < n; ++j)
                if (globalColList_->IsInVec(j) || rootPath_->IsInVec(m + j)) lpPermVars_[Z(kept++)] = j;
            int out = kept;
            for (int j = 0; j < n; ++j)
                if (!(globalColList_->IsInVec(j) || rootPath_->IsInVec(m + j))) lpPermVars_[Z(out++)] = j;
            if (out != n) TVO_THROW(TvoRetPosBug);
            lpVars_ = kept;
            RefreshLpColsInOrder();
            for (int i = 0; i < m; ++i) lpPermCons_[Z(i)] = lpInvPermCons_[Z(i)] = i;
            lpRowsInOrder_ = true;
            for (int k = 0; k < n; ++k) lpInvPermVars_[Z(lpPermVars_[Z(k)])] = k;

            const int numCuts = static_cast<int>(activeCuts_.size());
            lp.Clear(false);
            lp.ExpandCons(lpCons_ + numCuts);
            lp.ExpandVars(lpVars_);
            lpConsData_->Clear(false);
            lpConsData_->Expand(lpCons_ + numCuts);
            lpVarsData_->Clear(false);
            lpVarsData_->Expand(lpVars_);

            for (int i = 0; i < lpCons_; ++i) {
                const int r = lpPermCons_[Z(i)];
                CopyItem(*localCons_, r, *lpConsData_, i);
                lp.ModifyKs()[i] = node.GetKs()[r];
                lp.ModifyDualCons()[i] = node.GetDualCons()[r];
                lp.ModifyY()[i] = node.GetY()[r];
                lp.ModifyXs()[i] = node.GetXs()[r];
            }
            std::fill(lpRowShift_.begin(), lpRowShift_.end(), 0.0);

            CutsSetUpCutMatrix(lpVars_);
            if (numCuts != numLpCuts_ || numCuts > cutRowsData_->GetSize()) TVO_THROW(TvoRetPosBug);
            for (int k = 0; k < numCuts; ++k) {
                const int i = lpCons_ + k;
                CopyItem(*cutRowsData_, k, *lpConsData_, i);
                lp.ModifyKs()[i] = cutSol_->GetKs()[k];
                lp.ModifyDualCons()[i] = cutSol_->GetDualCons()[k];
                lp.ModifyY()[i] = cutSol_->GetY()[k];
                lp.ModifyXs()[i] = cutSol_->GetXs()[k];
                lpPermCons_[Z(i)] = m;
            }
            for (int k = 0; k < lpVars_; ++k) {
                const int c = lpPermVars_[Z(k)];
                CopyItem(*localVars_, c, *lpVarsData_, k);
                lp.ModifyKx()[k] = node.GetKx()[c];
                lp.ModifyRc()[k] = node.GetRc()[c];
                lp.ModifyXx()[k] = node.GetXx()[c];
            }
            lp.SetSolStatus(node.GetSolStatus());
            if (node.IsDefined())
                lp.SetDefined();
            else
                lp.Undefine();

            // Matrices on the LP rows and columns, the cut rows below.
            {
                Matrix sub(*matrixByCol_, lpCons_, lpPermCons_.data(), lpVars_, lpPermVars_.data(), 0.0, 0);
                *lpMatrixByCol_ = sub;
                lpMatrixByCol_->ResizeCache();
            }
            if (numCuts > 0) {
                cutMatrix_->ResizeCache();
                cutMatrix_->ApiApplyCache();
                lpMatrixByCol_->AddMatrixBelow(*cutMatrix_);
                lpMatrixByCol_->ResizeCache();
                lpMatrixByCol_->ApiApplyCache();
                if (!lpMatrixByCol_->IsColOrder()) lpMatrixByCol_->ApiTranspose();
                lpMatrixByRow_->TransposeCopy(*lpMatrixByCol_, matrixByRow_->IsColOrder());
                lpMatrixByRow_->ResizeCache();
            } else {
                for (std::uint64_t& id : lpCutIds_) id = 0;
                // The row-wise copy lists the rows as its stored vectors, under either orientation flag.
                Matrix sub = matrixByRow_->IsColOrder() ? Matrix(*matrixByRow_, lpVars_, lpPermVars_.data(),
                                                                 lpCons_, lpPermCons_.data(), 0.0, 0)
                                                        : Matrix(*matrixByRow_, lpCons_, lpPermCons_.data(),
                                                                 lpVars_, lpPermVars_.data(), 0.0, 0);
                *lpMatrixByRow_ = sub;
                lpMatrixByRow_->ResizeCache();
            }

            // Columns taken out move into the objective constant and the row shifts.
            lpObjConst_ = objConst_;
            const double* obj = localVars_->GetObj();
            const double* lo = localVars_->GetLos();
            for (int k = lpVars_; k < n; ++k) {
                const int c = lpPermVars_[Z(k)];
                const double v = lo[c];
                if (v == 0.0) continue;
                lpObjConst_ += obj[c] * v;
                const int* idx = matrixByCol_->GetVecIdx(c);
                const double* val = matrixByCol_->GetVecVal(c);
                for (int p = 0; p < matrixByCol_->GetVecLen(c); ++p)
                    lpRowShift_[Z(lpInvPermCons_[Z(idx[p])])] += val[p] * v;
            }
            if (lpVars_ < n) {
                for (int i = 0; i < lpCons_; ++i) {
                    const int r = lpPermCons_[Z(i)];
                    WriteShiftedRow(*lpConsData_, i, localCons_->GetKeys()[r], localCons_->GetLos()[r],
                                    localCons_->GetUps()[r], lpRowShift_[Z(i)]);
                }
            }

            if (lp.IsDefined()) {
                ComSetUpBasIdx();
                ValidateSolAndLu(true);
                ValidatePrimSol(true);
                ValidateDualSol(true);
            }
            if (!lpMatrixByCol_->IsColOrder()) TVO_THROW(TvoRetPosBug);
            colWork_ = lpInvPermVars_;
        };
        // Partial compression: the columns no longer relevant locally leave the current LP.
        auto partialCompress = [&]() {
            const int m = numCons_;
            luValid_ = primValid_ = dualValid_ = false;
            const int r0 = lpCons_;
            const int c0 = lpVars_;
            const int rows = r0 + numLpCuts_;
            std::fill(lpRowShift_.begin() + rows, lpRowShift_.end(), 0.0);

            MemStl<int> intAlloc(&lpTools_->GetMem()->GetMemAlloc(), MemStatMipTreeWorkers);
            std::vector<int, MemStl<int>> rowOrder(intAlloc);
            std::vector<int, MemStl<int>> colOrder(intAlloc);
            rowOrder.resize(Z(rows));
            for (int i = 0; i < rows; ++i) rowOrder[Z(i)] = i;
            auto keep = [&](int k) {
                const int j = lpPermVars_[Z(k)];
                return localColList_->IsInVec(j) || rootPath_->IsInVec(m + j);
            };
            for (int k = 0; k < c0; ++k)
                if (keep(k)) colOrder.push_back(k);
            const int kept = static_cast<int>(colOrder.size());
            for (int k = 0; k < c0; ++k)
                if (!keep(k)) colOrder.push_back(k);

            PermuteProblem(*lpTools_, rowOrder, colOrder, rows, c0, rows, kept, *lpConsData_, *lpVarsData_,
                           *lpMatrixByCol_, *lpMatrixByRow_, *lpSol_, false);
            {
                std::vector<int, MemStl<int>> oldPerm(lpPermVars_.begin(), lpPermVars_.begin() + c0,
                                                      intAlloc);
                for (int k = 0; k < c0; ++k) lpPermVars_[Z(k)] = oldPerm[Z(colOrder[Z(k)])];
            }
            lpVars_ = kept;
            RefreshLpColsInOrder();
            for (int k = 0; k < numVars_; ++k) lpInvPermVars_[Z(lpPermVars_[Z(k)])] = k;
            for (int i = 0; i < r0; ++i) lpInvPermCons_[Z(lpPermCons_[Z(i)])] = i;
            if (lpCons_ > r0 || lpVars_ > c0) TVO_THROW(TvoRetPosBug);
            lpSol_->DeleteVars(c0 - lpVars_);
            lpVarsData_->Delete(c0 - lpVars_);

            // The dropped columns' fixed values move into the objective constant and the row shifts.
            const double* obj = localVars_->GetObj();
            const double* lo = localVars_->GetLos();
            bool cutMatrixReady = false;
            for (int k = lpVars_; k < c0; ++k) {
                const int j = lpPermVars_[Z(k)];
                const double v = lo[j];
                if (v == 0.0) continue;
                lpObjConst_ += obj[j] * v;
                const int* idx = matrixByCol_->GetVecIdx(j);
                const double* val = matrixByCol_->GetVecVal(j);
                for (int p = 0; p < matrixByCol_->GetVecLen(j); ++p) {
                    const int i = lpInvPermCons_[Z(idx[p])];
                    if (i < lpCons_) lpRowShift_[Z(i)] += val[p] * v;
                }
                if (numLpCuts_ == 0) continue;
                if (!cutMatrixReady) {
                    if (numLpCuts_ > m + maxCuts_) TVO_THROW(TvoRetPosBug);
                    cutMatrix_->ResizeCache();
                    cutMatrix_->ApiApplyCache();
                    if (!cutMatrix_->IsColOrder()) cutMatrix_->ApiTranspose();
                    if (cutMatrix_->GetCons() != numLpCuts_) TVO_THROW(TvoRetPosBug);
                    cutMatrixReady = true;
                }
                const int cc = colWork_[Z(j)];
                if (cc < 0 || cc >= cutMatrix_->GetVecNum()) TVO_THROW(TvoRetPosBug);
                const int* cidx = cutMatrix_->GetVecIdx(cc);
                const double* cval = cutMatrix_->GetVecVal(cc);
                for (int p = 0; p < cutMatrix_->GetVecLen(cc); ++p)
                    lpRowShift_[Z(lpCons_ + cidx[p])] += cval[p] * v;
            }

            for (int i = 0; i < lpCons_ + numLpCuts_; ++i) {
                if (i < lpCons_) {
                    const int r = lpPermCons_[Z(i)];
                    WriteShiftedRow(*lpConsData_, i, localCons_->GetKeys()[r], localCons_->GetLos()[r],
                                    localCons_->GetUps()[r], lpRowShift_[Z(i)]);
                    continue;
                }
                const int k = i - lpCons_;
                if (k < 0 || k >= numLpCuts_) TVO_THROW(TvoRetPosBug);
                const char key = cutRowsData_->GetKeys()[k];
                lpConsData_->SetKeyI(i, key);
                WriteShiftedRow(*lpConsData_, i, key, cutRowsData_->GetLos()[k], cutRowsData_->GetUps()[k],
                                lpRowShift_[Z(i)]);
            }

            if (lpSol_->IsDefined()) {
                ComSetUpBasIdx();
                ValidateSolAndLu(false);
                ValidatePrimSol(true);
                ValidateDualSol(true);
            }
        };
        StartTimer(kTimerCompress);
        const double perNode = static_cast<double>(StatGetInt(TreeWorkerStatItemIntSimIter, false)) /
                               static_cast<double>(StatGetInt(TreeWorkerStatItemIntNodesSolved, false) + 1);
        // Counters 0, 2, 4, 6 count insertions of items that were outside the node LP.
        bool insertions = false;
        for (std::size_t c = 0; c < compressCounts_.size(); c += 2)
            insertions = insertions || compressCounts_[c] != 0;
        if (insertions || !IsCutsInLpValid()) {
            fullRebuild();
        } else if (perNode > kCompressMinIterPerNode &&
                   lpVars_ - static_cast<int>(localColList_->size_) > kCompressMinDropped) {
            partialCompress();
        }
        if (!lpMatrixByCol_->IsColOrder()) TVO_THROW(TvoRetPosBug);
        compressCounts_.fill(0);
        cutMatrixDirty_ = false;
        StopTimer(kTimerCompress);
    }
    TVO_CATCH
}

// Keeps the head when every position names a distinct basic item; otherwise rebuilds it from the
// status keys, rows first, and marks the positions left over with the placeholder N + lpVars_.
void TreeWorker::ComSetUpBasIdx() {
    TVO_TRY {
        Sol<double>& sol = *lpSol_;
        if (!sol.IsDefined()) return;
        const int rows = lpCons_ + numLpCuts_;
        const int total = rows + lpVars_;
        if (sol.GetNumCons() != rows || sol.GetNumVars() != lpVars_) TVO_THROW(TvoRetPosBug);
        if (rows == 0) return;
        const char* ks = sol.GetKs();
        const char* kx = sol.GetKx();
        const double* xs = sol.GetXs();
        const double* xx = sol.GetXx();
        // An item is seen when its mark holds this call's stamp: no clearing per call, and all
        // marks are cleared once when the stamp wraps.
        if (headMarks_.size() < static_cast<std::size_t>(total))
            headMarks_.resize(static_cast<std::size_t>(total), 0);
        if (++headStamp_ == 0) {
            std::fill(headMarks_.begin(), headMarks_.end(), 0u);
            headStamp_ = 1;
        }
        unsigned* marks = headMarks_.data();
        const unsigned stamp = headStamp_;
        int* h = sol.ModifyBasisHead();
        double* xb = sol.ModifyXb();
        const char* const keyArrays[2] = {ks, kx};
        const double* const valueArrays[2] = {xs, xx};
        // The check writes the basic values of a fitting head as it goes; a rebuild below writes
        // every position again.
        auto headFits = [&]() {
            for (int p = 0; p < rows; ++p) {
                const int b = h[p];
                // One unsigned test for 0 <= b < total.
                if (static_cast<unsigned>(b) >= static_cast<unsigned>(total) || marks[b] == stamp)
                    return false;
                marks[b] = stamp;
                // Row or column by indexing the family's arrays, not by a branch: rows and
                // columns follow each other in the head without a pattern.
                const int col = b >= rows ? 1 : 0;
                const int k = b - col * rows;
                if (keyArrays[col][k] != TvoStaBa) return false;
                xb[p] = valueArrays[col][k];
            }
            return true;
        };
        if (headFits()) return;
        // Each item is written at the next position, which moves on only for a basic one: an
        // entry written for a nonbasic item is written over by the next one or by the fill below.
        int p = 0;
        for (int i = 0; i < rows && p < rows; ++i) {
            h[p] = i;
            xb[p] = xs[i];
            p += ks[i] == TvoStaBa ? 1 : 0;
        }
        const int lpVars = lpVars_;
        for (int k = 0; k < lpVars && p < rows; ++k) {
            h[p] = rows + k;
            xb[p] = xx[k];
            p += kx[k] == TvoStaBa ? 1 : 0;
        }
        for (; p < rows; ++p) {
            h[p] = total;
            xb[p] = 0.0;
        }
        luValid_ = false;
    }
    TVO_CATCH
}

void TreeWorker::ComCopySol2Compression(bool /*unused*/) {
    TVO_TRY {
        const Sol<double>& node = *nodeLpSol_;
        Sol<double>& lp = *lpSol_;
        if (!node.IsDefined()) {
            lp.Undefine();
            return;
        }
        FitSol(lp, lpCons_ + numLpCuts_, lpVars_);
        // Every array is read through a pointer taken once, and the counts are locals: stores
        // through the key pointers may alias anything, which would otherwise reload each source
        // array and each count per entry.
        const int lpCons = lpCons_;
        const int lpVars = lpVars_;
        const int numCuts = numLpCuts_;
        char* ks = lp.ModifyKs();
        double* dual = lp.ModifyDualCons();
        double* slack = lp.ModifyY();
        double* xs = lp.ModifyXs();
        const int* permCons = lpPermCons_.data();
        const int* permVars = lpPermVars_.data();
        const double* shift = lpRowShift_.data();
        CopyRows<true>(lpCons, lpRowsInOrder_, permCons, node.GetKs(), node.GetDualCons(), node.GetY(),
                       node.GetXs(), shift, ks, dual, slack, xs);
        if (lpVars > 0)
            CopyCols<true>(lpVars, lpColsInOrder_, permVars, node.GetKx(), node.GetRc(), node.GetXx(),
                           lp.ModifyKx(), lp.ModifyRc(), lp.ModifyXx());
        // Cut rows carry keys and duals; the activity is the kept one in node-LP terms, and the
        // validation after a compression recomputes basic rows.
        if (numCuts > 0) {
            const char* cutKs = cutSol_->GetKs();
            const double* cutDual = cutSol_->GetDualCons();
            const double* cutSlack = cutSol_->GetY();
            const double* cutXs = cutSol_->GetXs();
            for (int k = 0; k < numCuts; ++k) {
                const int i = lpCons + k;
                ks[i] = cutKs[k];
                dual[i] = cutDual[k];
                slack[i] = cutSlack[k];
                xs[i] = cutXs[k] - shift[i];
            }
        }
        lp.SetSolStatus(node.GetSolStatus());
        lp.SetDefined();
        ComSetUpBasIdx();
    }
    TVO_CATCH
}

void TreeWorker::SetLeftOutColumns(double* xx) const {
    const double* fixedAt = localVars_->GetLos();
    for (int k = lpVars_; k < numVars_; ++k) {
        const int c = lpPermVars_[Z(k)];
        xx[c] = fixedAt[c];
    }
}

void TreeWorker::ComCopySol2Original() {
    TVO_TRY {
        const int m = numCons_;
        const Sol<double>& lp = *lpSol_;
        Sol<double>& node = *nodeLpSol_;
        if (lp.GetNumCons() != lpCons_ + numLpCuts_ || lp.GetNumVars() != lpVars_) TVO_THROW(TvoRetPosBug);
        char* ks = node.ModifyKs();
        double* dual = node.ModifyDualCons();
        double* slack = node.ModifyY();
        double* xs = node.ModifyXs();
        // Pointers and counts taken once, as in ComCopySol2Compression.
        const int lpCons = lpCons_;
        const int lpVars = lpVars_;
        const int numCuts = numLpCuts_;
        const int* permCons = lpPermCons_.data();
        const int* permVars = lpPermVars_.data();
        const double* shift = lpRowShift_.data();
        for (int i = lpCons; i < m; ++i) {
            const int r = permCons[i];
            if (r < 0 || r >= m) continue;  // a cut row's marker
            ks[r] = TvoStaBa;
            dual[r] = slack[r] = xs[r] = 0.0;
        }
        const char* fromKs = lp.GetKs();
        const double* fromDual = lp.GetDualCons();
        const double* fromSlack = lp.GetY();
        const double* fromXs = lp.GetXs();
        if (numCuts > 0) {
            char* cutKs = cutSol_->ModifyKs();
            double* cutDual = cutSol_->ModifyDualCons();
            double* cutSlack = cutSol_->ModifyY();
            double* cutXs = cutSol_->ModifyXs();
            for (int k = 0; k < numCuts; ++k) {
                const int i = lpCons + k;
                cutKs[k] = fromKs[i];
                cutDual[k] = fromDual[i];
                cutSlack[k] = fromSlack[i];
                cutXs[k] = fromXs[i] + shift[i];
            }
        }
        CopyRows<false>(lpCons, lpRowsInOrder_, permCons, fromKs, fromDual, fromSlack, fromXs, shift, ks,
                        dual, slack, xs);
        double* xx = node.ModifyXx();
        CopyCols<false>(lpVars, lpColsInOrder_, permVars, lp.GetKx(), lp.GetRc(), lp.GetXx(), node.ModifyKx(),
                        node.ModifyRc(), xx);
        SetLeftOutColumns(xx);
        // Free rows left to the tracking are basic at the activity of the node's column values.
        const char* keys = localCons_->GetKeys();
        const IndexStampList& globalRows = *globalRowList_;
        const int numGlobalRows = globalRows.size_;
        const IndexStampList::Item* globalRowItems = globalRows.items_;
        const Matrix& byRow = *matrixByRow_;
        auto setFreeRow = [&](int r) {
            double act = 0.0;
            const int* idx = byRow.GetVecIdx(r);
            const double* val = byRow.GetVecVal(r);
            const int len = byRow.GetVecLen(r);
#pragma GCC unroll 4
            for (int q = 0; q < len; ++q) act += val[q] * xx[idx[q]];
            xs[r] = act;
            ks[r] = TvoStaBa;
        };
        // The list holds distinct rows below m, so at m entries it is every row: the keys are then
        // scanned in bulk. The rows are independent of each other, so their order does not matter.
        if (numGlobalRows == m) {
            ForEachKeyOf(m, keys, TvoBndFr, setFreeRow);
        } else {
            for (int p = 0; p < numGlobalRows; ++p) {
                const int r = globalRowItems[p].idx;
                if (keys[r] == TvoBndFr) setFreeRow(r);
            }
        }
        node.SetSolStatus(lp.GetSolStatus());
        if (lp.IsDefined()) node.SetDefined();
    }
    TVO_CATCH
}

namespace {

// The status key that replaces TvoStaFx of an item whose bound key is no longer fixed.
char UnfixedKey(char boundKey, double lo, double up, double x, double dualSlack, double tolPrim,
                double tolDual) {
    switch (boundKey) {
        case TvoBndLo:
            return TvoStaLo;
        case TvoBndUp:
            return TvoStaUp;
        case TvoBndFr:
            return TvoStaSb;
        case TvoBndRa: {
            const double dL = std::fabs(lo - x);
            const double dU = std::fabs(up - x);
            if (std::fabs(dL - dU) > tolPrim) return dL >= dU ? TvoStaUp : TvoStaLo;
            return dualSlack <= tolDual ? TvoStaUp : TvoStaLo;
        }
        default:
            return TvoStaFx;
    }
}

}  // namespace

void TreeWorker::CorrectFixSol() {
    TVO_TRY {
        const double tolPrim = dbParam_.GetElem(TvoPrmDbSimTolPrim).Get(1);
        const double tolDual = dbParam_.GetElem(TvoPrmDbSimTolDual).Get(1);
        Sol<double>& node = *nodeLpSol_;
        Sol<double>& lp = *lpSol_;
        auto touched = [](Sol<double>& s) {
            s.SetDefined();
            s.SetSolStatus(TvoSolStatUnk);
        };
        for (int i = 0; i < numCons_; ++i) {
            if (node.GetKs()[i] != TvoStaFx) continue;
            const char key =
                UnfixedKey(localCons_->GetKeys()[i], localCons_->GetLos()[i], localCons_->GetUps()[i],
                           node.GetXs()[i], node.GetY()[i], tolPrim, tolDual);
            if (key == TvoStaFx) continue;
            node.ModifyKs()[i] = key;
            touched(node);
            const int row = lpInvPermCons_[Z(i)];
            if (row < lpCons_) {
                lp.ModifyKs()[row] = key;
                touched(lp);
            }
        }
        for (int j = 0; j < numVars_; ++j) {
            if (node.GetKx()[j] != TvoStaFx) continue;
            const char key =
                UnfixedKey(localVars_->GetKeys()[j], localVars_->GetLos()[j], localVars_->GetUps()[j],
                           node.GetXx()[j], node.GetRc()[j], tolPrim, tolDual);
            if (key == TvoStaFx) continue;
            node.ModifyKx()[j] = key;
            touched(node);
            const int col = lpInvPermVars_[Z(j)];
            if (col < lpVars_) {
                lp.ModifyKx()[col] = key;
                touched(lp);
            }
        }
    }
    TVO_CATCH
}

}  // namespace tvo
