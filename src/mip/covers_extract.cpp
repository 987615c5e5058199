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
                              const RowColData& vars, const Matrix& colMatrix, const Matrix& rowMatrix, double tol,
                              Sol<double>* debugSol) {
    (void)colMatrix;
    (void)debugSol;
    TVO_TRY {
        CheckLogicRowInputs(graph.GetDimension(), nCons, nVars, cons, vars, rowMatrix);
        long long count = 0;
        Cover scratch(&tools, nCons + nVars);
        TvoVector<int> members(MemStl<int>(&tools.GetMem()->GetMemAlloc(), kLogicStat));
        TvoVector<int> dirs(MemStl<int>(&tools.GetMem()->GetMemAlloc(), kLogicStat));
        const char* rowKeys = cons.GetKeys();
        const double* rowLos = cons.GetLos();
        const double* rowUps = cons.GetUps();
        const char* keys = vars.GetKeys();
        const char* types = vars.GetTypes();
        const double* los = vars.GetLos();
        const double* ups = vars.GetUps();
        for (int i = 0; i < nCons; ++i) {
            if (rowKeys[i] == TvoBndFr) continue;
            const int len = rowMatrix.GetVecLen(i);
            const int* idx = rowMatrix.GetVecIdx(i);
            const double* val = rowMatrix.GetVecVal(i);
            scratch.Reset();
            members.clear();
            dirs.clear();

            double s = 1.0;
            for (int p = 0; p < len; ++p) {
                const int j = idx[p];
                CheckLogicRowEntry(j, nVars);
                if (keys[j] != TvoBndFx && types[j] == TvoVarTypeBin && std::fabs(val[p]) > tol) {
                    s = 1.0 / std::fabs(val[p]);
                    break;
                }
            }
            RowSides sides(rowKeys[i], rowLos[i], rowUps[i], s);
            int numPos = 0;
            int numNeg = 0;
            bool abandoned = false;
            for (int p = 0; p < len && !abandoned; ++p) {
                const int j = idx[p];
                CheckLogicRowEntry(j, nVars);
                const double g = s * val[p];
                if (keys[j] == TvoBndFx) {
                    sides.SubtractFixed(g * los[j]);
                } else if (std::fabs(g) <= tol) {
                    // negligible: neither a member nor moved
                } else if (types[j] != TvoVarTypeBin || std::fabs(std::fabs(g) - 1.0) > tol) {
                    sides.MoveTerm(g, keys[j], los[j], ups[j]);
                    abandoned = !sides.AnyUsable();
                } else {
                    members.push_back(nCons + j);
                    // Direction on the upper side: 1 - x for a positive member, x for a negative one.
                    dirs.push_back(g > 0 ? 1 : 0);
                    ++(g > 0 ? numPos : numNeg);
                }
            }
            const int m = static_cast<int>(members.size());
            if (abandoned || m < 2) continue;
            const int rhsUp = sides.upOk ? CoverRhs(std::floor(sides.up + 1e-6) + numNeg, m, tol) : 0;
            const int rhsLo = sides.loOk ? CoverRhs(std::floor(1e-6 - sides.lo) + numPos, m, tol) : 0;
            if (rhsUp > 0) {
                scratch.Init(Cover::PairVec(MemStl<std::pair<int, int>>(members.get_allocator())), m, members.data(),
                             dirs.data(), rhsUp, i);
                if (graph.AddCover(scratch)) ++count;
                scratch.Reset();
            }
            if (rhsLo > 0) {
                // Init keeps members and directions paired, so flipping in place gives the lower side.
                for (int& d : dirs) d = d == 1 ? 0 : 1;
                scratch.Init(Cover::PairVec(MemStl<std::pair<int, int>>(members.get_allocator())), m, members.data(),
                             dirs.data(), rhsLo, i);
                if (graph.AddCover(scratch)) ++count;
                scratch.Reset();
            }
        }
        return count;
    }
    TVO_CATCH
}

long long ExtractCoversKnapSack(Tools&, CoverGraph&, int, int, const RowColData&, const RowColData&, const Matrix&,
                                const Matrix&, double, double, Sol<double>*) {
    return 0;
}

void CoverGraph::FindCovering(int offset, int n, const int* vars, const int* signs, std::vector<Cover*>& found,
                              std::vector<TvoVector<int>>& positions, bool onlyRowless, bool onlyOtherRows, int row,
                              long long maxWork, long long maxFound) {
    TVO_TRY {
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
