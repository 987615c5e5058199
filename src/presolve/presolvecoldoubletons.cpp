// Column doubletons: for each pair (pivot row w, free doubleton column c) a multiple of w is added
// to c's other equality row e so that c leaves e. The rows are combined in working copies, written
// back in one replacement and the column-wise matrix rebuilt once; postsolve restores the saved
// rows and right-hand sides and maps the duals back through the row operations in reverse.
#include <algorithm>
#include <cmath>
#include <vector>

#include "matrix/matrix.h"
#include "presolve/internpresolve.h"
#include "presolve/postsolveworkwrapper.h"
#include "presolve/presolveimpliedfree.h"
#include "presolve/presolveworkvector.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "vector/sparsevector.h"

namespace tvo {

namespace {

// Serves as the smallest coefficient accepted in an elimination and as the tolerance handed to the
// row addition.
constexpr double kDropTol = 1e-8;

// Whether the reduced cost u of column j breaks dual feasibility by its status or bound key.
bool BreaksDual(double u, char status, char key, double t) {
    // Basic columns need a reduced cost of zero within t; at the lower bound it may not be
    // negative, at the upper bound not positive.
    if ((status == TvoStaBa || status == TvoStaSb) && std::fabs(u) > t) return true;
    if (status == TvoStaLo && u < -t) return true;
    if (status == TvoStaUp && u > t) return true;
    // The bound key is tested whatever the status says: a column with just a lower bound cannot
    // take u = -1, even if its status passed. Keys with two bounds are judged by status alone.
    if (key == TvoBndLo && u < -t) return true;
    if (key == TvoBndUp && u > t) return true;
    return key == TvoBndFr && std::fabs(u) > t;
}

}  // namespace

PresolveColumnDoubletons::~PresolveColumnDoubletons() {
    // An exception leaving a destructor would end the program, so failures while freeing are
    // swallowed.
    try {
        Release();
    } catch (...) {
    }
}

void PresolveColumnDoubletons::Release() {
    delete savedMatrix;
    savedMatrix = nullptr;
    // Presolve sets tools before it allocates any array, so a null pointer means there is nothing
    // more to free.
    if (tools == nullptr) return;
    FreeRecordArray(tools, pivotRows);
    FreeRecordArray(tools, cols);
    FreeRecordArray(tools, savedRows);
    FreeRecordArray(tools, savedRhs);
    FreeRecordArray(tools, targetRows);
    FreeRecordArray(tools, factors);
}

// Saves the affected rows, sizes working copies, eliminates pivot by pivot in the given order,
// then writes the rows back. When it is processed, a pivot row must hold exactly one column still
// marked, and that column must also lie in another saved row; otherwise the call throws. The order
// counts because the target of one pivot may be the pivot row of a later one.
void PresolveColumnDoubletons::Presolve(int numPivots_, const int* pivotRows_, int numCols_, const int* cols_,
                                        PresolveStats& stats, PresolveWorkWrapper& work, bool updateSums) {
    TVO_TRY {
        InternPresolve& p = *work.presolve_;
        tools = work.tools_;
        numPivots = numPivots_;
        numCols = numCols_;
        savedMatrix = new Matrix(*tools, MemStatMatrix);
        if (numCols > 0) {
            const int m = *work.numCons_;
            const int n = *work.numVars_;
            RowColData& cons = *work.consData_;
            const RowColData& vars = *work.varsData_;
            Matrix& a = *work.matrix_;
            Matrix& at = *work.matrixT_;
            pivotRows = AllocRecordArray<int>(tools, numPivots);
            cols = AllocRecordArray<int>(tools, numCols);
            std::copy(pivotRows_, pivotRows_ + numPivots, pivotRows);
            std::copy(cols_, cols_ + numCols, cols);
            // A doubleton column touches two active rows, so 2 * numCols slots suffice; the guard
            // below throws if more turn up.
            savedRows = AllocRecordArray<int>(tools, 2 * numCols);
            savedRhs = AllocRecordArray<double>(tools, 2 * numCols);
            targetRows = AllocRecordArray<int>(tools, numPivots);
            factors = AllocRecordArray<double>(tools, numPivots);

            TvoVector<int> rowSeen = PresolveWorkVector<int>(*tools, static_cast<std::size_t>(m), 0);
            TvoVector<int> rowPos = PresolveWorkVector<int>(*tools, static_cast<std::size_t>(m), -1);
            TvoVector<char> marked = PresolveWorkVector<char>(*tools, static_cast<std::size_t>(n), 0);
            long long total = 0;
            for (int t = 0; t < numCols; ++t) {
                const int c = cols[t];
                marked[static_cast<std::size_t>(c)] = 1;
                for (int q = 0; q < a.GetVecLen(c); ++q) {
                    const int r = a.GetVecIdx(c)[q];
                    // Free and empty rows do not count as one of the column's two rows and are
                    // neither saved nor changed.
                    if (cons.GetKeys()[r] == TvoBndFr || work.consCount_[r] <= 0) continue;
                    if (rowSeen[static_cast<std::size_t>(r)] == 0) {
                        if (p.GetLogics() != nullptr) p.DelFromLogics(r);
                        if (numSavedRows >= 2 * numCols) TVO_THROW(TvoRetPosBug);
                        savedRows[numSavedRows] = r;
                        // One value per row is enough, as these rows are equalities; Postsolve
                        // writes it back to both sides.
                        savedRhs[numSavedRows] = cons.GetLos()[r];
                        ++numSavedRows;
                        total += at.GetVecLen(r);
                    }
                    ++rowSeen[static_cast<std::size_t>(r)];
                }
            }
            // The saved matrix holds one vector per saved row, in the order of savedRows, so
            // position k links the row index, its right-hand side and its entries.
            savedMatrix->ApiHintVars(numSavedRows);
            savedMatrix->ApiSetMaxNz(total);
            savedMatrix->ApiAppendEmptyCons(n);
            TvoVector<int> size = PresolveWorkVector<int>(*tools, static_cast<std::size_t>(numSavedRows));
            for (int k = 0; k < numSavedRows; ++k) {
                const int r = savedRows[k];
                rowPos[static_cast<std::size_t>(r)] = k;
                size[static_cast<std::size_t>(k)] = at.GetVecLen(r);
                savedMatrix->ApiAppendVar(at.GetVecLen(r), at.GetVecIdx(r), at.GetVecVal(r));
            }

            // The marked column of pivot row w in its entries (idx/val of len), unmarked; 33 unless
            // exactly one.
            auto takeColumn = [&](int w, int len, const int* idx) {
                int c = -1;
                for (int q = 0; q < len; ++q)
                    if (marked[static_cast<std::size_t>(idx[q])] != 0) {
                        if (c >= 0) TVO_THROW(TvoRetPosBug);
                        c = idx[q];
                    }
                if (c < 0 || len == 0 || w < 0) TVO_THROW(TvoRetPosBug);
                marked[static_cast<std::size_t>(c)] = 0;
                return c;
            };
            auto targetOf = [&](int c, int w) {
                // Searches the column-wise matrix, which keeps the original pattern until it is
                // rebuilt after the loop. Eliminations done in the working copies therefore do not
                // affect which row is found.
                for (int q = 0; q < a.GetVecLen(c); ++q) {
                    const int r = a.GetVecIdx(c)[q];
                    if (r != w && rowSeen[static_cast<std::size_t>(r)] > 0) return r;
                }
                TVO_THROW(TvoRetPosBug);
            };
            auto posOf = [&](int r) {
                const int k = rowPos[static_cast<std::size_t>(r)];
                if (k < 0) TVO_THROW(TvoRetPosBug);
                return static_cast<std::size_t>(k);
            };
            // Dry run for the capacity of each working row. A target may take in the whole pivot
            // row, so sizes add up, capped at n: 4 plus 3 entries reserve 7. It follows the same
            // pivot order as the real loop, so that growth passes on when a target later acts as
            // pivot.
            for (int t = 0; t < numPivots; ++t) {
                const int w = pivotRows[t];
                const int c = takeColumn(w, at.GetVecLen(w), at.GetVecIdx(w));
                const int e = targetOf(c, w);
                size[posOf(e)] = std::min(n, size[posOf(e)] + size[posOf(w)]);
            }
            TvoVector<long long> begin =
                PresolveWorkVector<long long>(*tools, static_cast<std::size_t>(numSavedRows) + 1, 0);
            for (int k = 0; k < numSavedRows; ++k)
                begin[static_cast<std::size_t>(k) + 1] =
                    begin[static_cast<std::size_t>(k)] + size[static_cast<std::size_t>(k)];
            TvoVector<int> idx = PresolveWorkVector<int>(*tools, static_cast<std::size_t>(begin.back()));
            TvoVector<double> val = PresolveWorkVector<double>(*tools, idx.size());
            // The dry run cleared the marks, and the elimination needs them once more.
            for (int t = 0; t < numCols; ++t) marked[static_cast<std::size_t>(cols[t])] = 1;
            for (int k = 0; k < numSavedRows; ++k) {
                const int r = savedRows[k];
                const std::size_t b = static_cast<std::size_t>(begin[static_cast<std::size_t>(k)]);
                std::copy(at.GetVecIdx(r), at.GetVecIdx(r) + at.GetVecLen(r),
                          idx.begin() + static_cast<long>(b));
                std::copy(at.GetVecVal(r), at.GetVecVal(r) + at.GetVecLen(r),
                          val.begin() + static_cast<long>(b));
                // From here on size is the actual length, while begin keeps the reserved room.
                size[static_cast<std::size_t>(k)] = at.GetVecLen(r);
            }

            SparseVector<double, false> sv(tools, n, 1);
            const Sol<double>& s = *work.sol_;
            for (int t = 0; t < numPivots; ++t) {
                const int w = pivotRows[t];
                const std::size_t pw = posOf(w);
                // These pointers stay valid because idx and val are not resized, and targetOf
                // returns a row other than w, so the pivot row is not overwritten while it is
                // read.
                const int* wIdx = idx.data() + begin[pw];
                const double* wVal = val.data() + begin[pw];
                const int wLen = size[pw];
                const int c = takeColumn(w, wLen, wIdx);
                const int e = targetOf(c, w);
                targetRows[t] = e;
                // A skipped pivot keeps factor 0, which makes its step in Postsolve add nothing.
                factors[t] = 0.0;
                const std::size_t pe = posOf(e);
                for (int q = 0; q < size[pe]; ++q)
                    sv.AddIdx(idx[static_cast<std::size_t>(begin[pe] + q)],
                              val[static_cast<std::size_t>(begin[pe] + q)]);
                const double ae = sv.IsInVec(c) ? sv.Get(c) : 0.0;
                double aw = 0.0;
                for (int q = 0; q < wLen; ++q)
                    if (wIdx[q] == c) aw = wVal[q];
                bool skip = std::fabs(ae) < kDropTol || std::fabs(aw) < kDropTol;
                // Chosen so that c cancels in e: with ae = 6 and aw = 2 the factor is -3, and 6 +
                // 2 * -3 = 0.
                const double factor = skip ? 0.0 : -ae / aw;
                // Adding factor times row w to row e lowers the reduced cost of j by that term
                // times the dual of e. With a dual warm start the pivot is given up if any reduced
                // cost would turn infeasible; the test comes before any update, so a refused pivot
                // leaves everything as it was.
                if (!skip && p.warmStartDual_) {
                    const double de = s.GetDualCons()[e];
                    for (int q = 0; q < wLen && !skip; ++q) {
                        const int j = wIdx[q];
                        const double u = s.GetRc()[j] - wVal[q] * factor * de;
                        skip = BreaksDual(u, s.GetKx()[j], vars.GetKeys()[j], work.tolDual_);
                    }
                }
                if (!skip) {
                    factors[t] = factor;
                    for (int q = 0; q < wLen; ++q) {
                        const int j = wIdx[q];
                        const double v = wVal[q] * factor;
                        sv.AddEps(j, v, kDropTol);
                        // Keeps each carried solution in line with the new row e: its activity
                        // gains v times x_j, and the reduced costs lose v times its dual.
                        work.ForEachSol([&](Sol<double>& so) {
                            so.ModifyRc()[j] -= v * so.GetDualCons()[e];
                            so.ModifyXs()[e] += v * so.GetXx()[j];
                        });
                    }
                    // Rounding can leave a small remainder at c, so the entry is taken out
                    // explicitly.
                    sv.RemoveIdx(c);
                    if (sv.size_ > n) TVO_THROW(TvoRetPosBug);
                    for (int q = 0; q < sv.size_; ++q) {
                        idx[static_cast<std::size_t>(begin[pe] + q)] = sv.items_[q].idx;
                        val[static_cast<std::size_t>(begin[pe] + q)] = sv.items_[q].val;
                    }
                    size[pe] = sv.size_;
                    // The sides take the same row operation as the entries. They use the current
                    // sides of w, which already include any earlier elimination into w, just as
                    // its working copy does.
                    cons.SetLoI(e, cons.GetLos()[e] + factor * cons.GetLos()[w]);
                    cons.SetUpI(e, cons.GetUps()[e] + factor * cons.GetUps()[w]);
                }
                // Needed after skipped pivots too, because row e was loaded before the decision.
                sv.Clear();
            }

            // Rows are replaced in one go, with begin and size describing the gaps between them.
            // The column-wise matrix must be rebuilt from this result, not before it.
            at.ApiSetVarsIdx(numSavedRows, savedRows, begin.data(), idx.data(), val.data(), size.data());
            at.ApiFreeCache();
            a.ApiTransposeCopy(at, true);
            a.ApiApplyCache();
            savedMatrix->ApiApplyCache();
            savedMatrix->ElimGaps(-1.0);
            savedMatrix->ApiFreeCache();
            a.ApiFreeCache();
            // The saved rows are copied into a new matrix and swapped in. If copying fails, the
            // temporary is freed before the exception goes on.
            Matrix* fresh = new Matrix(*tools, MemStatMatrix);
            try {
                fresh->ApiCopy(*savedMatrix);
                savedMatrix->ApiSwap(*fresh);
            } catch (...) {
                delete fresh;
                throw;
            }
            delete fresh;
            // The row operations change the pattern of many columns at once, so the counts are
            // taken anew; the activity sums are recomputed only when the caller asks.
            work.ResetCounting(stats, true);
            if (updateSums)
                p.CalcPrimalImpliedSums(work.actMin_, work.actMax_, work.actMinInf_, work.actMaxInf_, work,
                                        vars, false, true);
        }
        work.ForEachSol([this, &work](Sol<double>& so) { PresolveSol(so, work); });
        p.CountAction(ActColumnDoubletons);
    }
    TVO_CATCH
}

void PresolveColumnDoubletons::PresolveSol(Sol<double>& sol, PresolveWorkWrapper& /*work*/) {
    // No values are computed here, as Presolve has already updated the activities and reduced
    // costs pivot by pivot.
    sol.ModifyKs();
    sol.ModifyKx();
    sol.ModifyXs();
    sol.ModifyXx();
}

void PresolveColumnDoubletons::Postsolve(PresolveStats& /*stats*/, PostsolveWorkWrapper& post) {
    TVO_TRY {
        if (numSavedRows == 0) return;
        InternPresolve& p = *post.presolve_;
        RowColData& cons = *post.cons_;
        for (int k = 0; k < numSavedRows; ++k) {
            const int r = savedRows[k];
            if (p.GetLogics() != nullptr) p.DelFromLogics(r);
            // The activity moves by the same amount as the right-hand side, so the residual of the
            // row is unchanged: going from 4 back to 10 adds 6 to both.
            const double shift = savedRhs[k] - cons.GetLos()[r];
            cons.SetLoI(r, savedRhs[k]);
            cons.SetUpI(r, savedRhs[k]);
            post.ForEachSol([&](Sol<double>& s) { s.ModifyXs()[r] += shift; });
        }
        post.ForEachSol([&](Sol<double>& s) {
            // Since the new row e is e + factor * w, its dual also acts on w, which gains factor
            // times that dual: with factor -3, duals 2 for e and 1 for w give 1 - 6 = -5. Going
            // backwards matters when a target was itself a later pivot, because its own dual must
            // be corrected before it is passed on.
            for (int t = numPivots - 1; t >= 0; --t) {
                const double moved = factors[t] * s.GetDualCons()[targetRows[t]];
                s.ModifyDualCons()[pivotRows[t]] += moved;
                s.ModifyY()[pivotRows[t]] += moved;
            }
        });
        savedMatrix->ApiApplyCache();
        Matrix& at = *post.matrixT_;
        at.ApiSetVarsIdx(numSavedRows, savedRows, savedMatrix->GetVecStarts(),
                         savedMatrix->GetVecIdx(0) - savedMatrix->GetVecStart(0),
                         savedMatrix->GetVecVal(0) - savedMatrix->GetVecStart(0), savedMatrix->GetVecLens());
        post.matrix_->ApiTransposeCopy(at, true);
    }
    TVO_CATCH
}

}  // namespace tvo
