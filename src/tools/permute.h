// Rewrites a linear program in place in a new order of its constraints and variables: both item
// tables, the constraint matrix and its transposed copy, and the solution with its basis head.
#ifndef TVO_TOOLS_PERMUTE_H
#define TVO_TOOLS_PERMUTE_H

#include <vector>

#include "memmanager/memstl.h"

namespace tvo {

class Tools;
class RowColData;
class Matrix;
template <class SolReal>
class Sol;

// New constraint i is old constraint rowOrder[i] (i < m), new variable j old variable colOrder[j]
// (j < n); each order is a permutation of the old indices and is not checked (debug builds assert
// it). The tables and the solution keep all m constraints and n variables. Only the leading mk
// constraints and nk variables may enter the new basis head: the basic ones among them, constraints
// first as i, then variables as mk + j, each group ascending, at most m in all; positions left over
// keep their own slack. Basic values start at 0 and the solution keeps its status. Unless
// keepMatrices, both matrices are cut down to those leading mk rows and nk columns in the new
// order (the transposed copy: nk rows, mk columns). The temporaries live on `tools`.
void PermuteProblem(Tools& tools, const std::vector<int, MemStl<int>>& rowOrder,
                    const std::vector<int, MemStl<int>>& colOrder, int m, int n, int mk, int nk,
                    RowColData& rows, RowColData& cols, Matrix& matrix, Matrix& transposed,
                    Sol<double>& solution, bool keepMatrices);

}  // namespace tvo

#endif  // TVO_TOOLS_PERMUTE_H
