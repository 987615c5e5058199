// Covers from constraint rows, and the search for the stored covers that a row's literals
// overfill (presolve's row sparsification and knapsack reductions).
#include <cmath>

#include "memmanager/memman.h"
#include "mip/coverheap.h"
#include "mip/covers.h"
#include "mip/logicrows.h"
#include "smartptr/smartptr.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// The right-hand side a side's count t gives: 0 when t is a clique (1 within tol) or is not in
// [2, members). Compared in double, so a huge or infinite t is never converted.
int CoverRhs(double t, int members, double tol) {
    if (std::fabs(t - 1.0) < tol) return 0;
    if (!(t >= 2.0 && t < static_cast<double>(members))) return 0;
    return static_cast<int>(t);
}

}  // namespace

long long ExtractCoversMatrix(Tools& tools, CoverGraph& graph, int nCons, int nVars, const RowColData& cons,
                              const RowColData& vars, const Matrix& colMatrix, const Matrix& rowMatrix,
                              double tol, Sol<double>* debugSol) {
    (void)colMatrix;
    (void)debugSol;
    TVO_TRY {
        const LogicRows rows(graph.GetDimension(), nCons, nVars, cons, vars, rowMatrix);
        long long count = 0;
        Cover scratch(&tools, nCons + nVars);
        TvoVector<int> members(MemStl<int>(&tools.GetMem()->GetMemAlloc(), kLogicStat));
        TvoVector<int> dirs(members.get_allocator());
        UnitRow row;
        for (int i = 0; i < nCons; ++i) {
            if (rows.RowKey(i) == TvoBndFr) continue;
            scratch.Reset();
            members.clear();
            dirs.clear();
            if (!rows.ReadUnitRow(i, tol, row, members, dirs)) continue;
            const int m = static_cast<int>(members.size());
            if (m < 2) continue;
            // Upper side: the literals 1 - x of positive and x of negative members, at most
            // floor(up) + N of them at zero; the lower side the other way round.
            const int rhsUp =
                row.sides.upOk ? CoverRhs(std::floor(row.sides.up + 1e-6) + row.numNeg, m, tol) : 0;
            const int rhsLo =
                row.sides.loOk ? CoverRhs(std::floor(1e-6 - row.sides.lo) + row.numPos, m, tol) : 0;
            if (rhsUp > 0) {
                scratch.Init(Cover::PairVec(members.get_allocator()), m, members.data(), dirs.data(), rhsUp,
                             i);
                if (graph.AddCover(scratch)) ++count;
                scratch.Reset();
            }
            if (rhsLo > 0) {
                // Init keeps members and directions paired, so flipping in place gives the lower side.
                for (int& d : dirs) d = d == 1 ? 0 : 1;
                scratch.Init(Cover::PairVec(members.get_allocator()), m, members.data(), dirs.data(), rhsLo,
                             i);
                if (graph.AddCover(scratch)) ++count;
                scratch.Reset();
            }
        }
        return count;
    }
    TVO_CATCH
}

long long ExtractCoversKnapSack(Tools&, CoverGraph&, int, int, const RowColData&, const RowColData&,
                                const Matrix&, const Matrix&, double, double, Sol<double>*) {
    return 0;
}

void CoverGraph::FindCovering(int offset, int n, const int* vars, const int* signs,
                              std::vector<Cover*>& found, std::vector<TvoVector<int>>& positions,
                              bool onlyRowless, bool onlyOtherRows, int row, long long maxWork,
                              long long maxFound) {
    TVO_TRY {
        Settle();
        for (int t = 0; t < n; ++t) {
            const int idx = offset + vars[t];
            CheckIndex(idx);
            SortList(idx, signs[t] == 0);
        }
        if (n < 1 || static_cast<unsigned long>(n) > tools_->GetMem()->GetSize(2)) return;

        auto acceptable = [&](const Cover* c) {
            if (!c->IsActive()) return false;
            if (onlyOtherRows) return c->row_ >= 0 && c->row_ != row;
            if (onlyRowless) return c->row_ < 0;
            return true;
        };
        long long work = n;
        // Moves cursor t to the next acceptable entry at or after its position, one unit per skip.
        SmartPtrPool<int> cursorVec(tools_, 2, __FILE__, __LINE__);
        int* cursor = cursorVec.GetPtr();
        auto settle = [&](int t) {
            const CoverList& list = List(offset + vars[t], signs[t] == 0);
            while (cursor[t] < static_cast<int>(list.size()) && !acceptable(list[cursor[t]])) {
                ++cursor[t];
                ++work;
            }
            return cursor[t] < static_cast<int>(list.size()) ? list[cursor[t]] : nullptr;
        };
        CoverMinHeap heap(tools_, false, 2);
        heap.Init();
        for (int t = 0; t < n; ++t) {
            cursor[t] = 0;
            if (Cover* c = settle(t)) heap.Update(t, c);
        }

        TvoVector<int> group{MemStl<int>(Alloc())};
        long long reported = 0;
        while (heap.Size() > 0 && work < maxWork && reported < maxFound) {
            int t;
            void* top;
            heap.Top(t, top);
            Cover* const current = static_cast<Cover*>(top);
            group.clear();
            work += 2;
            for (; heap.Size() > 0 && top == current; heap.Top(t, top)) {
                group.push_back(t);
                ++cursor[t];
                if (Cover* next = settle(t))
                    heap.Update(t, next);
                else
                    heap.Remove(t);
                work += 2;
            }
            const int k = static_cast<int>(group.size());
            if (k > 1 && current->rhs_ < k) {
                found.push_back(current);
                positions.push_back(group);
                work += k;
                ++reported;
            }
        }
    }
    TVO_CATCH
}

}  // namespace tvo
