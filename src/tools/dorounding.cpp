// Rounding of a model's own LP solution through the rounding heuristics.
#include "tools/dorounding.h"

#include <cfloat>
#include <vector>

#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "memmanager/memstl.h"
#include "mip/domainpropagation.h"
#include "rowcol/rowcoldata.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

// Supplies the library's own three heuristics and leaves the work to the overload below. An Exc
// from there gains a second trace entry here.
HeuristicRet DoRounding(Tools& tools, int nCons, int nVars, const RowColData& cons, const RowColData& vars,
                        const Matrix& colMatrix, const Matrix& rowMatrix, double objConst,
                        Param<int>& intParams, Param<double>& dblParams, Sol<double>& sol) {
    TVO_TRY {
        const RoundingHeuristics real{&LockRounding, &ShiftRounding, &GreedyRounding};
        return DoRounding(real, tools, nCons, nVars, cons, vars, colMatrix, rowMatrix, objConst, intParams,
                          dblParams, sol);
    }
    TVO_CATCH
}

// Each heuristic changes work, and sol receives only what accept keeps, so a heuristic that throws
// leaves sol at the last kept point. Without fractional entries in the first list nothing runs and
// the result is HeuRetNone. HeuRetSolved or HeuRetFound ends the sequence, while HeuRetImproved is
// kept and the next heuristic starts from it. The objective value is taken before any rounding, so
// greedy rounding gets that of the incoming point even after a partial rounding was kept.
HeuristicRet DoRounding(const RoundingHeuristics& heuristics, Tools& tools, int nCons, int nVars,
                        const RowColData& cons, const RowColData& vars, const Matrix& colMatrix,
                        const Matrix& rowMatrix, double objConst, Param<int>& /*intParams*/,
                        Param<double>& dblParams, Sol<double>& sol) {
    // The work copy, the pools and the vectors live inside this block, so they are destroyed
    // before a handler adds its trace entry.
    TVO_TRY {
        const double objValue = sol.GetPrimalObj(nCons, nVars, cons, vars, objConst);
        const double tolInt = dblParams.GetElem(TvoPrmDbMipTolInt).Get(ParamCur);
        Sol<double> work(&tools);
        work.Copy(sol, false);
        // The propagation only reads the matrices for the lock counts.
        DomainPropagation dp(&tools, nCons, nVars, &cons, &vars, objConst, const_cast<Matrix*>(&colMatrix),
                             const_cast<Matrix*>(&rowMatrix), &dblParams);
        dp.Init(cons, vars);
        SmartPtrPool<int> posPool(&tools, 0, __FILE__, __LINE__);
        SmartPtrPool<double> fracPool(&tools, 0, __FILE__, __LINE__);
        int* positions = posPool.GetPtr();
        double* fractions = fracPool.GetPtr();
        int count = 0;
        work.GetFracBasicList(cons, vars, &count, positions, fractions, tolInt);

        MemStl<int> alloc(&tools.GetMem()->GetMemAlloc(), MemStatMipTreeWorkers);
        std::vector<int, MemStl<int>> rowMap(static_cast<std::size_t>(nCons), 0, alloc);
        std::vector<int, MemStl<int>> colMap(static_cast<std::size_t>(nVars), 0, alloc);
        for (int i = 0; i < nCons; ++i) rowMap[static_cast<std::size_t>(i)] = i;
        for (int j = 0; j < nVars; ++j) colMap[static_cast<std::size_t>(j)] = j;
        // The column lock counts depend on the rows and the propagation only: lock and greedy
        // rounding share them.
        std::vector<int, MemStl<int>> upLocks(static_cast<std::size_t>(nVars), -1, alloc);
        std::vector<int, MemStl<int>> downLocks(static_cast<std::size_t>(nVars), -1, alloc);

        HeuristicRet result = HeuRetNone;
        auto accept = [&](HeuristicRet r) {
            // Any other code leaves both sol and result alone, so an earlier success survives a
            // later miss: lock rounding giving HeuRetImproved and the other two HeuRetNone still
            // returns HeuRetImproved, with the partial point of lock rounding in sol.
            if (r != HeuRetSolved && r != HeuRetImproved && r != HeuRetFound) return false;
            sol.Copy(work, false);
            result = r;
            return true;
        };
        auto refill = [&]() {
            // Starting from sol instead of the last work drops the changes of a heuristic that was
            // not accepted and carries over those of one that was.
            work.Copy(sol, false);
            // The list must be rebuilt with the point, since a kept partial rounding can change
            // which entries are fractional. It overwrites the same two arrays and count, which
            // greedy rounding reads later; shift rounding is not handed the list.
            work.GetFracBasicList(cons, vars, &count, positions, fractions, tolInt);
        };

        const int first = count;
        if (first > 0)
            accept(heuristics.lock(tools, nCons, nCons, nVars, count, positions, fractions, rowMap.data(),
                                   colMap.data(), cons, vars, colMatrix, work, dp, upLocks.data(),
                                   downLocks.data()));
        if (result == HeuRetSolved || result == HeuRetFound || first <= 0) return result;

        refill();
        const int refilled = count;
        const HeuristicRet shifted =
            heuristics.shift(tools, dblParams, nCons, nVars, cons, vars, colMatrix, rowMatrix, work);
        if ((shifted == HeuRetSolved || shifted == HeuRetFound) && accept(shifted)) return result;
        if (shifted == HeuRetImproved) accept(shifted);

        // A partial point kept by now is where greedy rounding starts.
        if (refilled <= 0) return result;
        refill();
        accept(heuristics.greedy(objValue, DBL_MAX, dblParams, rowMatrix, tools, nCons, nCons, nVars, count,
                                 positions, fractions, rowMap.data(), colMap.data(), cons, vars, colMatrix,
                                 work, dp, upLocks.data(), downLocks.data()));
        return result;
    }
    // A failed allocation of the maps or lock arrays that arrives as bad_alloc leaves here as
    // TvoRetSpace.
    TVO_CATCH
}

}  // namespace tvo
