// Rounding of a model's own LP solution: the rounding heuristics run in a fixed order on a work
// copy, and the first useful result is written back.
#ifndef TVO_TOOLS_DOROUNDING_H
#define TVO_TOOLS_DOROUNDING_H

#include "heuristic/heuristics.h"

namespace tvo {

// The three heuristics DoRounding runs; tests substitute their own.
struct RoundingHeuristics {
    decltype(&LockRounding) lock;
    decltype(&ShiftRounding) shift;
    decltype(&GreedyRounding) greedy;
};

// Rounds sol in place: 0 nothing kept (sol untouched), 1 or 4 a complete rounding kept, 2 a
// partial rounding kept. colMatrix is stored by columns, rowMatrix is its row-wise copy.
HeuristicRet DoRounding(Tools& tools, int nCons, int nVars, const RowColData& cons, const RowColData& vars,
                        const Matrix& colMatrix, const Matrix& rowMatrix, double objConst,
                        Param<int>& intParams, Param<double>& dblParams, Sol<double>& sol);
HeuristicRet DoRounding(const RoundingHeuristics& heuristics, Tools& tools, int nCons, int nVars,
                        const RowColData& cons, const RowColData& vars, const Matrix& colMatrix,
                        const Matrix& rowMatrix, double objConst, Param<int>& intParams,
                        Param<double>& dblParams, Sol<double>& sol);

}  // namespace tvo

#endif
