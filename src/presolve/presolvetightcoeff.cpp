// The tight-coefficient record: the column-wise copy follows the strengthened rows, and postsolve
// brings back every coefficient, removed entry and row bound.
#include "presolve/presolvetightcoeff.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "presolve/internpresolve.h"
#include "presolve/postsolveworkwrapper.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "solution/solutionpool.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// The buffer of zero positions is taken with this kind and its capacity is asked for with the same
// kind, so the two uses must agree.
constexpr int kRowKind = 0;

// The records of an action's arrays, in a counted array that is given back on every exit.
class StrengthRecords {
public:
    // Each record keeps its place k in the action as pos, which lets a later sort bring back the
    // order in which the changes were made.
    StrengthRecords(Tools* tools, const PresolveTightCoeff& a)
        : items_(static_cast<std::size_t>(a.count), StrengthSortStruct{},
                 MemStl<StrengthSortStruct>(&tools->GetMem()->GetMemAlloc(), MemStatPresolve)) {
        for (long long k = 0; k < a.count; ++k)
            items_[static_cast<std::size_t>(k)] = {static_cast<int>(k), a.rows[k],   a.cols[k],  a.oldVals[k],
                                                   a.newVals[k],        a.rowLos[k], a.rowUps[k]};
    }
    // std::sort is not stable, so the comparators must settle ties between records of one entry
    // themselves; they do it by pos.
    template <class C>
    void Sort(C cmp) {
        std::sort(items_.begin(), items_.end(), cmp);
    }
    // Sorting works in place and the array never grows, so a pointer taken here stays valid across
    // later sorts. Postsolve relies on this.
    StrengthSortStruct* Data() { return items_.data(); }
    long long Size() const { return static_cast<long long>(items_.size()); }

private:
    InternPresolve::Vec<StrengthSortStruct> items_;
};

// The bytes are copied, so T must be trivially copyable. The caller owns the result and gives it
// back through FreeArray with the same tools; zero elements give null.
template <class T>
T* CopyArray(Tools* tools, long long n, const T* src) {
    if (n == 0) return nullptr;
    T* p = tools->GetMem()->GetMemAlloc().Alloc<T>(static_cast<unsigned long>(n), __FILE__, __LINE__,
                                                   MemStatPresolve);
    std::memcpy(p, src, sizeof(T) * static_cast<std::size_t>(n));
    return p;
}

// Exceptions are swallowed because this also runs from the destructor. The pointer is cleared even
// then, so a second call does nothing.
template <class T>
void FreeArray(Tools* tools, T*& p) noexcept {
    if (p == nullptr) return;
    try {
        tools->GetMem()->GetMemAlloc().DeAlloc(p, __FILE__, __LINE__, MemStatPresolve);
    } catch (...) {
    }
    p = nullptr;
}

// Walks one sorted vector backwards from its end: the entry of `target`, or -1 (position kept).
int FindBackwards(const Matrix& m, int vec, int& pos, int target) {
    const int* idx = m.GetVecIdx(vec);
    while (pos >= 0 && idx[pos] > target) --pos;
    // A miss leaves pos on the next smaller index, so targets must come in descending order. With
    // indices 1, 4, 7 and pos 2, target 5 stops at pos 1 and gives -1; a following target 4 then
    // gives 1.
    return pos >= 0 && idx[pos] == target ? pos : -1;
}

}  // namespace

// Records of one entry end up side by side, in the order of their changes. Going backwards
// therefore meets the earliest change last, and its old value is the one that stays.
bool StrengthSortByCol(const StrengthSortStruct& a, const StrengthSortStruct& b) {
    if (a.col != b.col) return a.col < b.col;
    if (a.row != b.row) return a.row < b.row;
    return a.pos < b.pos;
}

bool StrengthSortByRow(const StrengthSortStruct& a, const StrengthSortStruct& b) {
    if (a.row != b.row) return a.row < b.row;
    if (a.col != b.col) return a.col < b.col;
    return a.pos < b.pos;
}

bool StrengthSortByPos(const StrengthSortStruct& a, const StrengthSortStruct& b) {
    return a.pos < b.pos;
}

bool FirstIntDesc(const void* a, const void* b) {
    int ka, kb;
    std::memcpy(&ka, a, sizeof(int));
    std::memcpy(&kb, b, sizeof(int));
    return ka > kb;
}

PresolveTightCoeff::~PresolveTightCoeff() {
    FreeArrays();
}

// Null tools mean that no arrays were ever taken. The count is reset with the arrays so that no
// loop over it reads a null pointer.
void PresolveTightCoeff::FreeArrays() noexcept {
    if (tools == nullptr) return;
    FreeArray(tools, rows);
    FreeArray(tools, cols);
    FreeArray(tools, oldVals);
    FreeArray(tools, newVals);
    FreeArray(tools, rowLos);
    FreeArray(tools, rowUps);
    count = 0;
}

// Arrays of an earlier call are released before tools is replaced, since they belong to the old
// one. The caller's arrays are copied, so they may be reused afterwards.
void PresolveTightCoeff::Presolve(int n, int* rows_, int* cols_, double* oldVals_, double* newVals_,
                                  double* rowLos_, double* rowUps_, PresolveStats& stats,
                                  PresolveWorkWrapper& work) {
    (void)stats;
    TVO_TRY {
        FreeArrays();
        tools = work.tools_;
        rows = CopyArray(tools, n, rows_);
        cols = CopyArray(tools, n, cols_);
        oldVals = CopyArray(tools, n, oldVals_);
        newVals = CopyArray(tools, n, newVals_);
        rowLos = CopyArray(tools, n, rowLos_);
        rowUps = CopyArray(tools, n, rowUps_);
        count = n;

        StrengthRecords records(tools, *this);
        records.Sort(StrengthSortByCol);
        Matrix& m = *work.matrix_;
        std::vector<IdxValPair> sortWork;
        SmartPtrPool<int> zeroBuf(tools, kRowKind, __FILE__, __LINE__);
        int* zeros = zeroBuf.GetPtr();
        int numZeros = 0;
        long long removed = 0;
        // Swaps the column's zeroed entries out, last remembered first.
        auto finishColumn = [&](int col) {
            // Positions were remembered in ascending order, so going backwards never moves a zero
            // that is still waiting. With zeros at 1 and 3 of five entries, 3 is swapped with 4
            // and dropped, then 1 is swapped with 3 and dropped, which leaves three entries.
            for (int z = numZeros - 1; z >= 0; --z) {
                const int p = zeros[z];
                const int last = m.GetVecLen(col) - 1;
                const double* val = m.GetVecVal(col);
                // Also raises when a later record gave a remembered entry a nonzero value again,
                // or when the column ends in a stored zero that was not remembered.
                if (val[p] != 0.0 || (p != last && val[last] == 0.0)) TVO_THROW(TvoRetPosBug);
                m.SwapVecEntries(col, p, last);
                m.DropLastVecEntry(col);
                // Counts downwards because AddStoredNz is given a change: three dropped entries
                // pass -3.
                --removed;
            }
            numZeros = 0;
        };
        const StrengthSortStruct* r = records.Data();
        int col = -1;
        int pos = 0;
        for (long long k = 0; k < records.Size(); ++k) {
            // The remembered positions belong to one column, so its zeros are swapped out before
            // the next column starts. Doing it earlier would break the index order that the
            // forward search needs.
            if (r[k].col != col) {
                if (col >= 0) finishColumn(col);
                col = r[k].col;
                // With column and records both in ascending row order, one forward pass finds
                // every record's entry. The position is not advanced after a match, so a second
                // record of the same entry finds it again.
                m.SortMatrixI(col, sortWork);
                pos = 0;
            }
            const int len = m.GetVecLen(col);
            const int* idx = m.GetVecIdx(col);
            while (pos < len && idx[pos] != r[k].row) ++pos;
            if (pos >= len) TVO_THROW(TvoRetPosBug);
            m.ModifyVecVal(col)[pos] = r[k].newVal;
            if (r[k].newVal == 0.0) {
                if (zeros == nullptr || numZeros >= static_cast<int>(tools->GetMem()->GetSize(kRowKind)))
                    TVO_THROW(TvoRetPosBug);
                // A second record of one entry remembers it once.
                if (numZeros == 0 || zeros[numZeros - 1] != pos) zeros[numZeros++] = pos;
            }
        }
        if (col >= 0) finishColumn(col);
        m.AddStoredNz(removed);
        *work.numTightCoeff_ += n;

        work.ForEachSol([&](Sol<double>& s) { PresolveSol(s, work); });
        work.presolve_->CountAction(ActTightCoeff);
    }
    TVO_CATCH
}

void PresolveTightCoeff::PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work) {
    (void)work;
    sol.ModifyKs();
    sol.ModifyXs();
    sol.ModifyXx();
    sol.ModifyKx();
}

// The records are sorted three times: by column for one matrix copy, by row for the other and for
// the missing entries, and by pos for the row bounds. The solutions come last because their
// statuses are tested against the restored bounds.
void PresolveTightCoeff::Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) {
    TVO_TRY {
        StrengthRecords records(post.tools_, *this);
        StrengthSortStruct* r = records.Data();
        const long long n = records.Size();
        std::vector<IdxValPair> sortWork;
        Matrix& mc = *post.matrix_;
        Matrix& mr = *post.matrixT_;

        // Entries still present take their old values; the earliest record is met last.
        records.Sort(StrengthSortByCol);
        int vec = -1;
        int pos = -1;
        for (long long k = n - 1; k >= 0; --k) {
            if (r[k].oldVal == 0.0) TVO_THROW(TvoRetPosBug);
            if (r[k].col != vec) {
                vec = r[k].col;
                mc.SortMatrixI(vec, sortWork);
                pos = mc.GetVecLen(vec) - 1;
            }
            // The entry was dropped when it became zero. The row pass below puts it back into both
            // copies, and does the same for an entry the search here does not find.
            if (r[k].newVal == 0.0) continue;
            const int at = FindBackwards(mc, vec, pos, r[k].row);
            if (at >= 0) mc.ModifyVecVal(vec)[at] = r[k].oldVal;
        }

        // The same over the rows; entries missing there come back through the caches, once per
        // entry with the earliest record's old value (the records of one entry are adjacent here).
        records.Sort(StrengthSortByRow);
        InternPresolve::Vec<long long> reinsert(
            MemStl<long long>(&post.tools_->GetMem()->GetMemAlloc(), MemStatPresolve));
        vec = -1;
        for (long long k = n - 1; k >= 0; --k) {
            if (r[k].row != vec) {
                vec = r[k].row;
                mr.SortMatrixI(vec, sortWork);
                pos = mr.GetVecLen(vec) - 1;
            }
            bool missing = r[k].newVal == 0.0;
            if (!missing) {
                const int at = FindBackwards(mr, vec, pos, r[k].col);
                if (at >= 0)
                    mr.ModifyVecVal(vec)[at] = r[k].oldVal;
                else
                    missing = true;
            }
            if (!missing) continue;
            // For an entry changed from 8 to 3 and then to 0, the record with old value 3 is met
            // first and remembered. The earlier record replaces it, so the entry comes back once,
            // with 8.
            if (!reinsert.empty()) {
                const StrengthSortStruct& prev = r[reinsert.back()];
                if (prev.row == r[k].row && prev.col == r[k].col) {
                    reinsert.back() = k;  // an earlier record of the same entry
                    continue;
                }
            }
            reinsert.push_back(k);
        }
        if (!reinsert.empty()) {
            // The list was filled backwards, so reading it in reverse queues the entries by
            // ascending row and column.
            for (auto it = reinsert.rbegin(); it != reinsert.rend(); ++it) {
                const StrengthSortStruct& s = r[*it];
                mc.ApiSetIJ(s.row, s.col, s.oldVal, true);
                // The row-wise copy stores rows as vectors, so the two indices change places.
                mr.ApiSetIJ(s.col, s.row, s.oldVal, true);
            }
            mc.ApiApplyCache();
            mr.ApiApplyCache();
        }

        // Row bounds, the first change of each row applied last.
        records.Sort(StrengthSortByPos);
        RowColData& cons = *post.cons_;
        for (long long k = n - 1; k >= 0; --k) {
            // For an upper bound that went from 10 to 8 to 6, the records hold 10 and 8; 8 is
            // written first and 10 last. A side the key lacks is left alone.
            const char key = cons.GetKeys()[r[k].row];
            if (HasLoBound(key)) cons.SetLoI(r[k].row, r[k].rowLo);
            if (HasUpBound(key)) cons.SetUpI(r[k].row, r[k].rowUp);
        }

        PostsolveSol(*post.sol_, r, stats, post);
        if (post.solPool_ != nullptr)
            for (int s = 0; s < post.solPool_->GetSize(); ++s)
                PostsolveSol(post.solPool_->GetSolution(s), r, stats, post);
    }
    TVO_CATCH
}

void PresolveTightCoeff::PostsolveSol(Sol<double>& sol, const StrengthSortStruct* records,
                                      PresolveStats& stats, PostsolveWorkWrapper& post) {
    (void)stats;
    char* ks = sol.ModifyKs();
    double* xs = sol.ModifyXs();
    double* xx = sol.ModifyXx();
    sol.ModifyKx();
    sol.ModifyDualCons();
    sol.ModifyY();
    sol.ModifyRc();
    // Without statuses, row activities or column values there is nothing to correct.
    if (ks == nullptr || xs == nullptr || xx == nullptr) return;
    const RowColData& cons = *post.cons_;
    const double tol = post.tolPrim_;
    for (long long k = 0; k < count; ++k) {
        const StrengthSortStruct& r = records[k];
        const int i = r.row;
        // Moves the activity from the new coefficient back to the old one. With 8 lowered to 3 and
        // a column value of 1, an activity of 3 becomes 3 - (3 - 8) * 1 = 8. Several records of
        // one entry add up to the whole change.
        xs[i] -= (r.newVal - r.oldVal) * xx[r.col];
        if (ks[i] == TvoStaBa || ks[i] == TvoStaSb) continue;
        const char key = cons.GetKeys()[i];
        // A side counts as reached when the activity is within the tolerance of it or beyond it.
        // With an upper side of 10, no lower side and an activity of 8, neither test holds and the
        // status becomes TvoStaSb.
        const bool loOk = HasLoBound(key) && xs[i] - cons.GetLos()[i] <= tol;
        const bool upOk = HasUpBound(key) && cons.GetUps()[i] - xs[i] <= tol;
        if (!loOk && !upOk) ks[i] = TvoStaSb;
    }
}

}  // namespace tvo
