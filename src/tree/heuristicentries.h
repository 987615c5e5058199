// The primal heuristics that the tree worker's heuristics dispatch runs at a node, besides the
// sub-problem and pump entries of heuristic/heuristics.h. Each offers what it finds through
// TreeWorker::AddSol2Pool and returns a HeuristicRet; the two integers a and b are the caller's
// pass and level, handed on unchanged.
#ifndef TVO_TREE_HEURISTICENTRIES_H
#define TVO_TREE_HEURISTICENTRIES_H

#include "heuristic/heuristics.h"
#include "tree/treeworker.h"

namespace tvo {

HeuristicRet Diving(TreeWorker& worker, int a, int b, HeuristicMethod method);
HeuristicRet TightFractional(TreeWorker& worker, int a, int b);
HeuristicRet Rins(TreeWorker& worker, HeuristicMethod method, int a, int b, double fixRatio,
                  double minFixRatio, double minImprove, double cutoff, long long iterLimit,
                  long long nodeLimit, long long solLimit);
HeuristicRet Rens(TreeWorker& worker, int a, int b, double fixRatio, double minFixRatio, double minImprove,
                  double cutoff, long long iterLimit, long long nodeLimit, long long solLimit);

}  // namespace tvo

#endif  // TVO_TREE_HEURISTICENTRIES_H
