// The compression action: the rows and columns presolve removed leave the working problem for
// good, with copies kept for postsolve (postsolvecompress.cpp).
#include <algorithm>
#include <vector>

#include "matrix/matrix.h"
#include "memmanager/memalloc.h"
#include "memmanager/memman.h"
#include "memmanager/memstat.h"
#include "presolve/internpresolve.h"
#include "presolve/presolveterms.h"
#include "presolve/presolveworkvector.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// Gives null for an empty list, so the saved arrays may be null when their count is zero.
// FreeSaved accepts that.
template <class T>
T* AllocSaved(Tools* tools, int n) {
    return n > 0 ? tools->GetMem()->GetMemAlloc().Alloc<T>(static_cast<unsigned long>(n), __FILE__, __LINE__,
                                                           MemStatPresolve)
                 : nullptr;
}

template <class T>
void FreeSaved(Tools* tools, T*& p) {
    // The owner's pointer is cleared before the release, so an exception cannot leave it pointing
    // at memory that was given back.
    T* q = p;
    p = nullptr;
    if (q != nullptr) tools->GetMem()->GetMemAlloc().DeAlloc(q, __FILE__, __LINE__, MemStatPresolve);
}

void Expect(bool ok) {
    if (!ok) TVO_THROW(TvoRetPosBug);
}

// Checks that both matrices are stored by columns with the given shape (matrix rows x cols).
void CheckShape(Matrix& a, Matrix& t, int rows, int cols) {
    Expect(a.IsColOrder() && t.IsColOrder());
    // The second matrix is the transpose, so its columns are the rows of the problem.
    Expect(a.GetCons() == rows && a.GetVars() == cols && t.GetCons() == cols && t.GetVars() == rows);
}

// The removed items of one table, ascending, with the summed lengths of their vectors in `other`.
TvoVector<int> Removed(Tools& tools, const RowColData& data, int count, bool rows, Matrix& vecs,
                       long long& nz) {
    // Collects the indices in ascending order, in the numbering before anything is deleted.
    TvoVector<int> out = PresolveWorkVector<int>(tools);
    nz = 0;
    const char* keys = data.GetKeys();
    const double* obj = data.GetObj();
    const double* lo = data.GetLos();
    for (int i = 0; i < count; ++i) {
        // A row must be free with zero cost, a column fixed at zero with zero cost. Such items
        // affect neither the objective nor a row activity. A column fixed at 2, say, stays,
        // because taking it out would change the activities of its rows.
        const bool dead = rows ? keys[i] == TvoBndFr && obj[i] == 0.0
                               : keys[i] == TvoBndFx && lo[i] == 0.0 && obj[i] == 0.0;
        if (!dead) continue;
        // The first read applies the cache (the storage is column-wise already); the lengths of
        // the others are then read as stored.
        nz += out.empty() ? vecs.ApiGetVarNz(i) : vecs.GetVecLen(i);
        out.push_back(i);
    }
    return out;
}

// Copies the listed vectors of `from` into `to`, which gets `size` empty positions first. All are
// read before the first is appended, so that `to` is sized once for all of them.
void SaveVectors(Tools* tools, Matrix& from, Matrix& to, int size, const int* list, int count, long long nz,
                 int kind) {
    // The empty rows come first because the saved vectors keep their old indices, which must fall
    // within the size of the copy.
    to.ApiSetMaxNz(nz);
    to.ApiAppendEmptyCons(size);
    PresolveVecReader reader(tools, kind);
    TvoVector<int> lengths = PresolveWorkVector<int>(*tools);
    TvoVector<int> idx = PresolveWorkVector<int>(*tools);
    TvoVector<double> val = PresolveWorkVector<double>(*tools);
    lengths.reserve(static_cast<std::size_t>(count));
    idx.reserve(static_cast<std::size_t>(nz));
    val.reserve(static_cast<std::size_t>(nz));
    for (int k = 0; k < count; ++k) {
        const std::size_t before = idx.size();
        ForEachEntry(from, list[k], true, reader, [&](int p, double v) {
            idx.push_back(p);
            val.push_back(v);
        });
        // Counts the entries the reader delivered, so that lengths, indices and values agree when
        // they are appended together.
        lengths.push_back(static_cast<int>(idx.size() - before));
    }
    to.ApiAppendVarsOneByOne(count, lengths.data(), idx.data(), val.data());
}

}  // namespace

// An exception leaving a destructor would end the program, so a failed release is swallowed.
PresolveCompress::~PresolveCompress() {
    try {
        Release();
    } catch (...) {
    }
}

// The tools pointer doubles as the mark that something is held, and clearing it first makes a
// second call do nothing. The matrices are detached from the record before they are deleted, for
// the same reason.
void PresolveCompress::Release() {
    TVO_TRY {
        if (tools == nullptr) return;
        Tools* t = tools;
        tools = nullptr;
        Matrix* a = delVarsMatrix;
        delVarsMatrix = nullptr;
        delete a;
        a = delConsMatrix;
        delConsMatrix = nullptr;
        delete a;
        FreeSaved(t, delVars);
        FreeSaved(t, delCons);
        FreeSaved(t, delVarsTypes);
        FreeSaved(t, delConsTypes);
        FreeSaved(t, delVarsWeights);
        FreeSaved(t, delConsWeights);
    }
    TVO_CATCH
}

// Finds the removed rows and columns, copies their vectors, types and weights, then deletes them
// from both matrices, both tables and the solutions. The matrix and its transpose must change
// together, and the shape checks at the start and the end hold them to it. The statistics, the
// logic store and the problem sizes follow last. With nothing to remove, the matrices stay as they
// are, even if a fresh copy was asked for.
void PresolveCompress::Presolve(PresolveStats& stats, PresolveWorkWrapper& work, bool elimGaps,
                                bool freshCopy) {
    TVO_TRY {
        tools = work.tools_;
        InternPresolve& presolve = *work.presolve_;
        if (presolve.remapMip_ != nullptr)
            presolve.remapMip_(presolve, MipRemapStep::CheckDebugSol, nullptr, 0, 0);
        const int m = *work.numCons_;
        const int n = *work.numVars_;
        numDelNz = 0;
        delVarsMatrix = new Matrix(*tools, MemStatMatrix);
        delConsMatrix = new Matrix(*tools, MemStatMatrix);
        Matrix& a = *work.matrix_;
        Matrix& t = *work.matrixT_;
        CheckShape(a, t, m, n);

        RowColData& cons = *work.consData_;
        RowColData& vars = *work.varsData_;
        long long rowNz = 0;
        long long colNz = 0;
        const TvoVector<int> rows = Removed(*tools, cons, m, true, t, rowNz);
        const TvoVector<int> cols = Removed(*tools, vars, n, false, a, colNz);
        numDelCons = static_cast<int>(rows.size());
        numDelVars = static_cast<int>(cols.size());
        delCons = AllocSaved<int>(tools, numDelCons);
        delVars = AllocSaved<int>(tools, numDelVars);
        delConsTypes = AllocSaved<char>(tools, numDelCons);
        delVarsTypes = AllocSaved<char>(tools, numDelVars);
        delConsWeights = AllocSaved<double>(tools, numDelCons);
        delVarsWeights = AllocSaved<double>(tools, numDelVars);
        for (int k = 0; k < numDelCons; ++k) {
            delCons[k] = rows[static_cast<std::size_t>(k)];
            // Copied now because the table entries are deleted further down.
            delConsTypes[k] = cons.GetTypes()[delCons[k]];
            delConsWeights[k] = cons.GetBranchWeights()[delCons[k]];
        }
        for (int k = 0; k < numDelVars; ++k) {
            delVars[k] = cols[static_cast<std::size_t>(k)];
            delVarsTypes[k] = vars.GetTypes()[delVars[k]];
            delVarsWeights[k] = vars.GetBranchWeights()[delVars[k]];
        }

        if (numDelCons + numDelVars > 0) {
            // Holds the number of entries before the deletion until the count afterwards is
            // subtracted: 10 before and 7 after give 3. Adding the lengths of the saved vectors
            // would count an entry twice where a removed row and a removed column cross.
            numDelNz = a.ApiGetNz();
            // Both copies are made before either deletion. Deleting the rows first would shorten
            // the columns, and the saved columns would lack their entries in removed rows.
            SaveVectors(tools, t, *delConsMatrix, n, delCons, numDelCons, rowNz, 1);
            SaveVectors(tools, a, *delVarsMatrix, m, delVars, numDelVars, colNz, 0);
            delConsMatrix->ApiApplyCache();
            delConsMatrix->ApiFreeCache();
            delVarsMatrix->ApiApplyCache();
            delVarsMatrix->ApiFreeCache();
            if (numDelCons > 0) {
                // Rows are whole vectors in the transpose but only indices in the column matrix,
                // hence the two different calls. For the columns below the roles are swapped.
                t.ApiDeleteVarsIdx(numDelCons, delCons);
                a.DelSize(numDelCons, delCons);
                cons.DeleteIdx(numDelCons, delCons);
                const int r = numDelCons;
                const int* list = delCons;
                work.ForEachSol([r, list](Sol<double>& s) { s.DeleteConsIdx(r, list); });
            }
            if (numDelVars > 0) {
                a.ApiDeleteVarsIdx(numDelVars, delVars);
                t.DelSize(numDelVars, delVars);
                vars.DeleteIdx(numDelVars, delVars);
                const int c = numDelVars;
                const int* list = delVars;
                work.ForEachSol([c, list](Sol<double>& s) { s.DeleteVarsIdx(c, list); });
            }
            // The pending deletions are applied to both matrices before gaps are closed, copies
            // are made or entries are counted.
            t.ApiApplyCache();
            a.ApiApplyCache();
            t.ApiFreeCache();
            a.ApiFreeCache();
            if (elimGaps) {
                a.ElimGaps(-1.0);
                t.ElimGaps(-1.0);
            }
            if (freshCopy) {
                // Copying and swapping gives both matrices newly built storage. After the first
                // swap temp holds the old storage of a, which the copy of t then replaces; what
                // temp holds at the end goes with it.
                Matrix temp(*tools, MemStatMatrix);
                temp.ApiCopy(a);
                a.ApiSwap(temp);
                temp.ApiCopy(t);
                t.ApiSwap(temp);
            }
            numDelNz -= a.ApiGetNz();
            // Removed rows have the free key and removed columns the fixed key, so these are the
            // two counters they were part of.
            stats.current.consFr -= numDelCons;
            stats.current.varsFx -= numDelVars;
        }
        const int m2 = m - numDelCons;
        const int n2 = n - numDelVars;
        Expect(cons.GetSize() == m2 && work.sol_->GetNumCons() == m2);
        Expect(vars.GetSize() == n2 && work.sol_->GetNumVars() == n2);
        CheckShape(a, t, m2, n2);
        if (presolve.isMip_ && presolve.remapMip_ != nullptr && presolve.GetLogics() != nullptr) {
            // The map uses the old sizes, with rows first and columns after them, so it needs m
            // and n as they were before the deletion.
            TvoVector<int> map = PresolveWorkVector<int>(*tools, static_cast<std::size_t>(m + n));
            if (m + n > 0) CompressMap(m, n, delCons, numDelCons, delVars, numDelVars, map.data());
            presolve.remapMip_(presolve, MipRemapStep::Compress, m + n > 0 ? map.data() : nullptr, m2, n2);
        }
        *work.numCons_ = m2;
        *work.numVars_ = n2;
        work.ForEachSol([this, &work](Sol<double>& s) { PresolveSol(s, work); });
    }
    TVO_CATCH
}

// Gives the surviving items consecutive new positions in their old order. Removed items share one
// value, the number of survivors, which is one past the last new position. With 3 rows and 2
// columns, removing row 1 and column 0 leaves 3 items and gives the map 0, 3, 1, 3, 2.
void PresolveCompress::CompressMap(int m, int n, const int* delCons, int r, const int* delVars, int c,
                                   int* map) {
    const int removed = m - r + n - c;
    // The value -1 marks survivors until the last loop. It cannot be confused with the mark for
    // removed items, which is zero or more even if nothing survives.
    std::fill(map, map + m + n, -1);
    for (int k = 0; k < r; ++k) map[delCons[k]] = removed;
    for (int k = 0; k < c; ++k) map[m + delVars[k]] = removed;
    int next = 0;
    for (int i = 0; i < m + n; ++i) map[i] = map[i] < 0 ? next++ : removed;
}

// Runs after the solutions have been cut to the new size and changes no value itself.
void PresolveCompress::PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work) {
    (void)work;
    sol.ModifyKs();
    sol.ModifyXs();
    sol.ModifyXx();
    sol.ModifyKx();
}

}  // namespace tvo
