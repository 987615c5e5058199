// Implied free columns: dropping the bounds a column's rows imply, and the search for implied free
// doubleton columns of two equality rows, paired with their rows for the column doubletons.
#include <cmath>
#include <vector>

#include "matrix/matrix.h"
#include "presolve/internpresolve.h"
#include "presolve/postsolveworkwrapper.h"
#include "presolve/presolveimpliedfree.h"
#include "presolve/presolvenested.h"
#include "presolve/presolveterms.h"
#include "presolve/presolveworkvector.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/binheap.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"

namespace tvo {

namespace {

// A column entry of this absolute value or less is passed over, both when a column's rows are
// counted and when its second row is looked up. The two places must share the threshold, or the
// lookup could miss a row that was counted.
constexpr double kTolCoef = 1e-4;

}  // namespace

// Frees a column by changing only its key; the numbers in the bound arrays stay. The old key and
// bounds are saved first, since the statistics, the activity sums and Postsolve all need them. The
// caller must already have shown that the rows imply each finite bound, as nothing is checked
// here.
void PresolveImpliedFreeVar::Presolve(int col_, PresolveStats& stats, PresolveWorkWrapper& work,
                                      bool updateSums) {
    TVO_TRY {
        RowColData& vars = *work.varsData_;
        col = col_;
        origKey = vars.GetKeys()[col];
        origLo = vars.GetLos()[col];
        origUp = vars.GetUps()[col];
        vars.SetKeyI(col, TvoBndFr);
        const int j = col;
        work.ForEachSol([j](Sol<double>& s) {
            // A free column has no bound to rest on, so every status but basic becomes TvoStaSb.
            // Postsolve looks for exactly this status to decide whether a bound status must be
            // given back.
            if (s.GetKx()[j] != TvoStaBa) s.ModifyKx()[j] = TvoStaSb;
        });
        work.UpdateBoundStatsVar(col, origKey, TvoBndFr, stats, false, 0, 0);
        if (updateSums)
            work.presolve_->UpdatePrimalImpliedSums(col, origKey, TvoBndFr, work, 0, origLo, origUp,
                                                    vars.GetLos()[col], vars.GetUps()[col], nullptr, nullptr);
        work.ForEachSol([this, &work](Sol<double>& s) { PresolveSol(s, work); });
        work.presolve_->CountAction(ActImpliedFreeVar);
    }
    TVO_CATCH
}

// Changes no entry itself: the results of the calls are dropped, and the status rewrite has
// already been done in Presolve.
void PresolveImpliedFreeVar::PresolveSol(Sol<double>& sol, PresolveWorkWrapper& /*work*/) {
    sol.ModifyKs();
    sol.ModifyKx();
    sol.ModifyXs();
    sol.ModifyXx();
}

// Puts the key and both bounds back, then turns TvoStaSb into a bound status where the value lies
// on a restored bound.
void PresolveImpliedFreeVar::Postsolve(PresolveStats& /*stats*/, PostsolveWorkWrapper& post) {
    TVO_TRY {
        RowColData& vars = *post.vars_;
        vars.SetKeyI(col, origKey);
        vars.SetLoI(col, origLo);
        vars.SetUpI(col, origUp);
        const double tol = post.tolPrim_;
        post.ForEachSol([&](Sol<double>& s) {
            // A column that has become basic, or holds a bound status already, keeps it.
            if (s.GetKx()[col] != TvoStaSb) return;
            const double x = s.GetXx()[col];
            // The lower bound is tested first and wins if both are within tol. With bounds [0,
            // 10], a value of 0 gives TvoStaLo, 10 gives TvoStaUp, and 4 leaves TvoStaSb.
            if (HasLoBound(origKey) && std::fabs(x - origLo) < tol)
                s.ModifyKx()[col] = TvoStaLo;
            else if (HasUpBound(origKey) && std::fabs(origUp - x) < tol)
                s.ModifyKx()[col] = TvoStaUp;
        });
    }
    TVO_CATCH
}

// Works in two phases. The first marks each qualifying column, counts the marked columns per row
// and drops the column's bounds at once. The second matches rows with marked columns through a
// heap, so that no row and no column is in two pairs, and hands the pairs to
// PresolveColumnDoubletons. The argument count grows only if that reduction is run.
void InternPresolve::ImpliedFreeDoubletonVars(int /*unused*/, int& count, long double* rowMin,
                                              long double* rowMax, int* minInf, int* maxInf,
                                              PresolveWorkWrapper& work, PresolveStats& stats,
                                              bool updateSums) {
    TVO_TRY {
        const int m = *work.numCons_;
        const int n = *work.numVars_;
        const RowColData& cons = *work.consData_;
        const RowColData& vars = *work.varsData_;
        const Matrix& a = *work.matrix_;
        const Matrix& at = *work.matrixT_;
        const Sol<double>& s = *work.sol_;
        const double t = work.tolPrim_;
        TvoVector<int> rowCands = PresolveWorkVector<int>(*tools_, static_cast<std::size_t>(m), 0);
        TvoVector<char> marked = PresolveWorkVector<char>(*tools_, static_cast<std::size_t>(n), 0);
        int numCands = 0;

        for (int j = 0; j < n; ++j) {
            if (work.varsCount_[j] != 2) continue;
            const char type = vars.GetTypes()[j];
            if (type != TvoVarTypeCont && type != TvoVarTypeSemiCont) continue;
            const char k = vars.GetKeys()[j];
            if (k == TvoBndFx) continue;
            // With a full warm start only columns resting at a bound are taken, and below only
            // rows whose status is basic.
            if (warmStartFull_ && (s.GetKx()[j] == TvoStaBa || s.GetKx()[j] == TvoStaSb)) continue;
            const int len = a.GetVecLen(j);
            const int* idx = a.GetVecIdx(j);
            const double* val = a.GetVecVal(j);
            if (k != TvoBndFr) {
                int loRow, upRow;
                double iLo, iUp;
                // A lower-bounded column reads only the implied lower bound, an upper-bounded one
                // only the upper one.
                ImpliedColumnBounds(
                    j, cons, vars, rowMin, rowMax, minInf, maxInf, loRow, upRow, iLo, iUp,
                    [&](auto f) {
                        for (int q = 0; q < len; ++q) f(idx[q], val[q]);
                    },
                    HasLoBound(k), HasUpBound(k));
                // A bound is implied when the rows give one at least as tight, up to t; a row
                // index of -1 means that no row gives one. A lower bound of 0 is implied by iLo =
                // 0.5.
                const bool loImplied = loRow != -1 && vars.GetLos()[j] - t <= iLo;
                const bool upImplied = upRow != -1 && iUp <= vars.GetUps()[j] + t;
                bool pass = false;
                // Being implied is not enough: the implied bounds must also show the column's
                // sign. A lower bound of -5 with iLo = -3 is implied, yet the column is refused
                // because -3 is not above -t.
                if (k == TvoBndLo) pass = loImplied && iLo > -t;
                if (k == TvoBndUp) pass = upImplied && iUp < t;
                if (k == TvoBndRa) pass = loImplied && upImplied && (iLo > -t || iUp < t);
                if (!pass) continue;
            }
            // A third row, or one of the two that does not qualify, fails the column at once.
            int rowsFound[2] = {-1, -1};
            int entries = 0;
            bool ok = true;
            for (int q = 0; q < len; ++q) {
                const int i = idx[q];
                const char rk = cons.GetKeys()[i];
                if (!(std::fabs(val[q]) > kTolCoef) || rk == TvoBndFr || work.consCount_[i] <= 0) continue;
                // Testing entries first also keeps a third row from being written past the end of
                // rowsFound.
                if (entries == 2 || rk != TvoBndFx || (warmStartFull_ && s.GetKs()[i] != TvoStaBa)) {
                    ok = false;
                    break;
                }
                rowsFound[entries++] = i;
            }
            if (!ok || entries != 2) continue;
            ++rowCands[static_cast<std::size_t>(rowsFound[0])];
            ++rowCands[static_cast<std::size_t>(rowsFound[1])];
            marked[static_cast<std::size_t>(j)] = 1;
            ++numCands;
            // The sums are updated here even if updateSums is false, and before the next column is
            // tested. Otherwise two columns of one row could each count as implied by the bound
            // the other gives up.
            if (k != TvoBndFr)
                RunAndPush<PresolveImpliedFreeVar>(
                    *this, [&](PresolveImpliedFreeVar& f) { f.Presolve(j, stats, work, true); });
        }

        TvoVector<int> pivotRows = PresolveWorkVector<int>(*tools_);
        TvoVector<int> pairCols = PresolveWorkVector<int>(*tools_);
        if (numCands > 0) {
            // Holds each row that has marked columns, keyed by their number. If c1 lies in rows 1
            // and 2 and c2 in rows 2 and 3, the counts are 1, 2, 1. Starting with row 1 gives two
            // pairs; starting with row 2 would use up both columns for one.
            BinaryHeap<int, int, BinCmpMin<int>> heap(tools_, false, 0);
            heap.Init();
            for (int i = 0; i < m; ++i)
                if (rowCands[static_cast<std::size_t>(i)] > 0)
                    heap.Update(i, rowCands[static_cast<std::size_t>(i)]);
            while (heap.Size() > 0) {
                int r, key;
                heap.Pop(r, key);
                // Cleared before the scan, so that the search for a column's other row cannot find
                // r itself.
                rowCands[static_cast<std::size_t>(r)] = 0;
                int rowCol = -1;
                for (int q = 0; q < at.GetVecLen(r); ++q) {
                    const int c = at.GetVecIdx(r)[q];
                    if (marked[static_cast<std::size_t>(c)] == 0) continue;
                    if (rowCol < 0) rowCol = c;
                    // Every marked column of r is used up, though only the first becomes its
                    // partner; a column left marked could be paired again through its other row.
                    marked[static_cast<std::size_t>(c)] = 0;
                    int other = -1;
                    for (int p = 0; p < a.GetVecLen(c) && other < 0; ++p) {
                        const int i = a.GetVecIdx(c)[p];
                        if (std::fabs(a.GetVecVal(c)[p]) > kTolCoef &&
                            rowCands[static_cast<std::size_t>(i)] != 0)
                            other = i;
                    }
                    // A marked column still counts in both its rows, so the row that is not r must
                    // have a nonzero count.
                    if (other < 0) TVO_THROW(TvoRetPosBug);
                    int& oc = rowCands[static_cast<std::size_t>(other)];
                    --oc;
                    // A row without marked columns must leave the heap, since popping it would
                    // find no partner and throw below.
                    if (oc == 0)
                        heap.Remove(other);
                    else
                        heap.Update(other, oc);
                }
                if (rowCol < 0) TVO_THROW(TvoRetPosBug);
                // The two vectors run in parallel: entry q of one belongs to entry q of the other.
                pivotRows.push_back(r);
                pairCols.push_back(rowCol);
            }
            heap.Release();
        }

        const int pairs = static_cast<int>(pivotRows.size());
        const int threshold = static_cast<int>(n * 0.001);
        if ((pairs > threshold || isMip_) && IsUndecided()) {
            // Outside a MIP the pairs must exceed a thousandth of the columns: with n = 5000 at
            // least 6 are needed. If the step is skipped, the bounds dropped above stay dropped.
            RunAndPush<PresolveColumnDoubletons>(*this, [&](PresolveColumnDoubletons& d) {
                d.Presolve(pairs, pivotRows.data(), pairs, pairCols.data(), stats, work, updateSums);
            });
            count += pairs;
        }
        CountAction(61);
    }
    TVO_CATCH
}

}  // namespace tvo
