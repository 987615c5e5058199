// A block of implied free substitutions: the touched rows are saved once before the first, each
// candidate is given its pivot row under fill and stability limits, and postsolve puts the rows and
// the changed objective coefficients back exactly.
#include <algorithm>
#include <cmath>
#include <vector>

#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "presolve/internpresolve.h"
#include "presolve/postsolveworkwrapper.h"
#include "presolve/presolveimpliedfree.h"
#include "presolve/presolvenested.h"
#include "presolve/presolvevecreader.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// Runs a list of candidate columns under one shared record. Presolve first copies the live rows
// the candidates meet, then picks a pivot row per candidate from current counts and values and
// hands the pair to a PresolveImpliedFreeElim pushed above this record. Those substitutions share
// the mark array and the objCols/objVals lists, so an objective coefficient is saved at its first
// change. Postsolve relies on the stack order: the substitutions are undone before it, and it then
// overwrites their recomputed rows and coefficients with the saved ones.
constexpr double kTolCoef = 1e-4;
// Largest ratio allowed between the column's biggest usable entry and its pivot, as a relatively
// small pivot magnifies the multiples added to other rows. Entries 2000 and 0.5 give 4000, which
// rules out 0.5 as the pivot.
constexpr double kMaxPivotRatio = 1000.0;

// Count 3 through a row of count 5 gives 2 * 4 - 5 - 3 = 0; count 2 gives -3 whatever the row
// count.
int BlockFill(int c, int r) {
    return (c - 1) * (r - 1) - r - c;
}

}  // namespace

PresolveImpliedFreeElimBlock::~PresolveImpliedFreeElimBlock() {
    try {
        Release();
    } catch (...) {
    }
    tools = nullptr;
}

// Called from Postsolve and again from the destructor: pointers are nulled as they are freed, so
// the second call finds nothing left to free.
void PresolveImpliedFreeElimBlock::Release() {
    delete savedRows;
    savedRows = nullptr;
    if (tools != nullptr) {
        FreeRecordArray(tools, savedRowIdx);
        FreeRecordArray(tools, savedRowLo);
        FreeRecordArray(tools, savedRowUp);
    }
}

void PresolveImpliedFreeElimBlock::Presolve(int count, const int* cols, int maxFill, PresolveStats& stats,
                                            PresolveWorkWrapper& work) {
    TVO_TRY {
        InternPresolve& p = *work.presolve_;
        tools = work.tools_;
        const int m = *work.numCons_;
        const int n = *work.numVars_;
        RowColData& cons = *work.consData_;
        const RowColData& vars = *work.varsData_;
        Matrix& a = *work.matrix_;
        Matrix& at = *work.matrixT_;
        numSavedRows = 0;
        savedRowIdx = AllocRecordArray<int>(tools, m);

        // One mark array serves the rows here, then the columns (of the larger dimension).
        SmartPtrPool<MarkArray> markHolder(tools, m > n ? 0 : 1, __FILE__, __LINE__);
        MarkArray& marks = *markHolder.GetPtr();
        marks.IncMarker(1);
        PresolveVecReader colReader(tools, 0), rowReader(tools, 1);
        for (int t = 0; t < count; ++t) {
            colReader.Read(a, cols[t]);
            for (int q = 0; q < colReader.Size(); ++q) {
                const int i = colReader.Idx(q);
                // The mark keeps a row shared by several candidates from being saved twice. This
                // list covers the whole run: a substitution changes rows holding its column, so a
                // later candidate can gain entries only in rows already listed.
                if (work.consCount_[i] <= 0 || marks.IsMarked(i)) continue;
                marks.marks_[i] = marks.marker_;
                savedRowIdx[numSavedRows++] = i;
            }
        }
        marks.IncMarker(1);

        if (numSavedRows > 0) {
            // Saved row k becomes vector k of this matrix, over n columns, so Postsolve can read a
            // whole row by its position in savedRowIdx.
            savedRows = new Matrix(*tools, MemStatMatrix);
            savedRowLo = AllocRecordArray<double>(tools, numSavedRows);
            savedRowUp = AllocRecordArray<double>(tools, numSavedRows);
            savedRows->ApiHintVars(numSavedRows);
            savedRows->ApiAppendEmptyCons(n);
            for (int k = 0; k < numSavedRows; ++k) {
                const int i = savedRowIdx[k];
                rowReader.Read(at, i);
                std::vector<int> idx(static_cast<std::size_t>(rowReader.Size()));
                std::vector<double> val(idx.size());
                for (int q = 0; q < rowReader.Size(); ++q) {
                    idx[static_cast<std::size_t>(q)] = rowReader.Idx(q);
                    val[static_cast<std::size_t>(q)] = rowReader.Val(q);
                }
                savedRows->ApiAppendVar(rowReader.Size(), idx.data(), val.data());
                savedRowLo[k] = cons.GetLos()[i];
                savedRowUp[k] = cons.GetUps()[i];
            }

            const Sol<double>& s = *work.sol_;
            for (int t = 0; t < count; ++t) {
                if (!p.IsUndecided()) break;
                const int j = cols[t];
                const char type = vars.GetTypes()[j];
                // Earlier substitutions may have changed this count since the list was drawn up,
                // so it is tested again here and the column is read anew below.
                if (work.varsCount_[j] <= 1 || type == TvoVarTypeInt || type == TvoVarTypeBin ||
                    type == TvoVarTypeSemiInt)
                    continue;
                const int cnt = work.varsCount_[j];
                colReader.Read(a, j);
                double amax = 0.0;
                int eligible = 0, r = -1;
                double piv = 0.0;
                for (int q = 0; q < colReader.Size(); ++q) {
                    const int i = colReader.Idx(q);
                    const double v = colReader.Val(q);
                    if (work.consCount_[i] <= 0 || !(std::fabs(v) > kTolCoef)) continue;
                    amax = std::max(amax, std::fabs(v));
                    if (cons.GetKeys()[i] != TvoBndFx || cons.GetObj()[i] != 0.0) continue;
                    // With a kept basis exactly one of row and column must be basic: removing the
                    // pair then takes one row and one basic member, and the basis size still
                    // equals the row count.
                    if (p.warmStartFull_ && (s.GetKs()[i] == TvoStaBa) == (s.GetKx()[j] == TvoStaBa))
                        continue;
                    if (p.warmStartDual_ && !(std::fabs(s.GetDualCons()[i]) <= work.tolDual_)) continue;
                    ++eligible;
                    // For a given column the fill does not fall as the row gets longer, so the
                    // shortest eligible row is the first choice; on a tie the row read first
                    // stays.
                    if (r < 0 || work.consCount_[i] < work.consCount_[r]) {
                        r = i;
                        piv = v;
                    }
                }
                if (eligible == 0) continue;
                if (cnt > 2 && BlockFill(cnt, work.consCount_[r]) > maxFill) continue;
                if (amax / std::fabs(piv) > kMaxPivotRatio) {
                    if (eligible < 2) continue;
                    // The shortest row's pivot was too small, so the largest eligible entry is
                    // tried instead. Resetting r lets the first eligible row replace the old piv,
                    // however large that was.
                    r = -1;
                    for (int q = 0; q < colReader.Size(); ++q) {
                        const int i = colReader.Idx(q);
                        const double v = colReader.Val(q);
                        if (work.consCount_[i] <= 0 || !(std::fabs(v) > kTolCoef)) continue;
                        if (cons.GetKeys()[i] != TvoBndFx || cons.GetObj()[i] != 0.0) continue;
                        if (p.warmStartFull_ && (s.GetKs()[i] == TvoStaBa) == (s.GetKx()[j] == TvoStaBa))
                            continue;
                        if (p.warmStartDual_ && !(std::fabs(s.GetDualCons()[i]) <= work.tolDual_)) continue;
                        if (work.consCount_[i] >= n) continue;
                        if (r < 0 || std::fabs(v) > std::fabs(piv)) {
                            r = i;
                            piv = v;
                        }
                    }
                    // The new row may be longer, and its entry may still be small beside one in an
                    // ineligible row, which amax includes, so both limits are tested again.
                    if (r < 0 || BlockFill(cnt, work.consCount_[r]) > maxFill ||
                        amax / std::fabs(piv) > kMaxPivotRatio)
                        continue;
                }
                // A free column passes at once. For others the test uses the activity bounds as
                // they stand now, since earlier substitutions have rewritten them.
                if (vars.GetKeys()[j] != TvoBndFr &&
                    !p.IsImpliedFreeVar(j, work.actMin_, work.actMax_, work.actMinInf_, work.actMaxInf_, -1,
                                        work, stats, true, true))
                    continue;
                PresolveImpliedFreeElim* e = p.TakeAction<PresolveImpliedFreeElim>();
                // Pushed before its Presolve runs, so the free-row record made inside lands above
                // it and is undone first.
                p.PushAction(e);
                {
                    RunningAction running(p);
                    e->Presolve(r, j, piv, marks, objCols, objVals, stats, work);
                }
                p.CheckDebugCopy(e->type);
            }
            marks.IncMarker(1);

            savedRows->ApiApplyCache();
            savedRows->ApiFreeCache();
            savedRows->ElimGaps(-1.0);
            // After the swap savedRows holds the copy and fresh the old storage, which is deleted
            // with it. fresh is a bare pointer, so the failing path must delete it too.
            Matrix* fresh = new Matrix(*tools, MemStatMatrix);
            try {
                fresh->ApiCopy(*savedRows);
                savedRows->ApiSwap(*fresh);
            } catch (...) {
                delete fresh;
                throw;
            }
            delete fresh;
        }
        work.ForEachSol([this, &work](Sol<double>& sol) { PresolveSol(sol, work); });
        p.CountAction(ActImpliedFreeElimBlock);
    }
    TVO_CATCH
}

void PresolveImpliedFreeElimBlock::PresolveSol(Sol<double>& sol, PresolveWorkWrapper& /*work*/) {
    sol.ModifyKs();
    sol.ModifyKx();
    sol.ModifyXs();
    sol.ModifyXx();
}

void PresolveImpliedFreeElimBlock::Postsolve(PresolveStats& /*stats*/, PostsolveWorkWrapper& post) {
    TVO_TRY {
        Matrix& a = *post.matrix_;
        Matrix& at = *post.matrixT_;
        RowColData& cons = *post.cons_;
        RowColData& vars = *post.vars_;
        PresolveVecReader rowReader(post.tools_, 1);
        // Every entry the rows hold now is one change of a, every saved entry another: the cache's
        // pool is grown once for them rather than step by step. A row without pending changes
        // reads as its stored non-zeros; the rows with them read as their stored non-zeros less
        // and their stored entries plus the pending changes of at at most.
        const long long atPending = at.GetCacheNz();
        long long saved = 0, nonzeros = 0, stored = 0, pendingRowsNonzeros = 0;
        for (int k = 0; k < numSavedRows; ++k) {
            saved += savedRows->GetVecLen(k);
            const int i = savedRowIdx[k];
            const int len = at.GetVecLen(i);
            const double* val = at.GetVecVal(i);
            const long long nz = len - std::count(val, val + len, 0.0);
            nonzeros += nz;
            stored += len;
            // Example: 10 saved entries, 12 non-zeros in 14 stored slots, 5 of them in rows with
            // pending changes, and 3 pending changes in at give a reserve between 10 + 12 - 3 = 19
            // and 10 + 14 + 3 = 27.
            if (at.HasVecPending(i)) pendingRowsNonzeros += nz;
        }
        const long long fewest = saved + nonzeros - std::min(atPending, pendingRowsNonzeros);
        a.ApiReserveCacheSets(fewest, saved + stored + atPending);
        for (int k = 0; k < numSavedRows; ++k) {
            const int i = savedRowIdx[k];
            // Only a changes while the row's entries are read: they are viewed where they lie.
            rowReader.View(at, i);
            // Zeroing must come before the saved values are set. If the row now holds columns 2
            // and 5 and the saved one 2 and 7, column 5 is removed while 2 is zeroed and then set
            // again; the reverse order would lose column 2.
            for (int q = 0; q < rowReader.Size(); ++q) a.ApiSetIJ(i, rowReader.Idx(q), 0.0, true);
            const int len = savedRows->GetVecLen(k);
            const int* idx = savedRows->GetVecIdx(k);
            const double* val = savedRows->GetVecVal(k);
            at.ApiSetVarI(i, len, idx, val);
            for (int q = 0; q < len; ++q) a.ApiSetIJ(i, idx[q], val[q], true);
            // The substitutions' own postsolve shifts these bounds back by arithmetic, which can
            // leave rounding errors; the stored values replace the result.
            cons.SetLoI(i, savedRowLo[k]);
            cons.SetUpI(i, savedRowUp[k]);
        }
        for (std::size_t t = 0; t < objCols.size(); ++t) vars.SetObjI(objCols[t], objVals[t]);
        Release();
        numSavedRows = 0;
        a.ApiApplyCache();
        at.ApiApplyCache();
    }
    TVO_CATCH
}

}  // namespace tvo
