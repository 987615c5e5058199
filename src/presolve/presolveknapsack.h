// Knapsack reductions of presolve: each side of a row over binaries read as a 0-1 knapsack, its
// bound tightened to what the binaries can really reach (by an exact knapsack solve, and by the
// cliques and covers of the logic store), and an equality row whose sides can never be violated
// freed. The entry point is InternPresolve::KnapsackAdvanced (internpresolve.h):
//
//   void KnapsackAdvanced(PresolveWorkWrapper& work, PresolveStats& stats, int& c1, int& c2, int& c3,
//                         int& c4, int& c5);
//
// c1 counts lower bounds tightened by a knapsack solve, c3 upper bounds tightened by a knapsack
// solve and bounds of either side tightened by the logic bound; c2, c4 and c5 are not touched.
#ifndef TVO_PRESOLVE_PRESOLVEKNAPSACK_H
#define TVO_PRESOLVE_PRESOLVEKNAPSACK_H

#include <vector>

#include "memmanager/memstl.h"
#include "presolve/internpresolve.h"
#include "tools/binheap.h"

namespace tvo {

class Tools;
class Cover;
class CoverGraph;

// Most items a knapsack row may have.
constexpr int kKnapsackMaxItems = 500;
// The driver's statistics slot of the knapsack reductions.
constexpr int kKnapsackKind = 40;

// Work storage of the logic bound, taken once per run and reused for every row side.
class KnapsackLogicScratch {
public:
    // The heaps hold up to rows plus columns entries: the context's pools must have that size.
    explicit KnapsackLogicScratch(Tools* tools);
    KnapsackLogicScratch(const KnapsackLogicScratch&) = delete;
    KnapsackLogicScratch& operator=(const KnapsackLogicScratch&) = delete;

    BinaryHeap<int, int, BinCmpMin<int>> cliqueHeap;
    BinaryHeap<int, double, BinCmpMin<double>> coverHeap;
    TvoVector<char> assigned;  // per item: counted by a clique or cover of this side
    TvoVector<int> occ;        // per item: returned cliques listing it
    TvoVector<int> shared;     // per clique: its items listed by another returned clique
    TvoVector<int> cols;       // the items offered to a stage, their flags and item positions
    TvoVector<int> flags;
    TvoVector<int> map;
    TvoVector<double> group;
    std::vector<Cover*> found;
    std::vector<TvoVector<int>> positions;
};

// The largest value the weighted sum of the items can take under the cliques and covers of the
// two graphs: the total weight lowered by every clique and cover that counts items no earlier one
// counted. Items are (cols[k], flags[k]) literals (flag 1: the complement), weights positive. Only
// logic not derived from row is used. The upper side also offers the covers of other rows, when
// the cliques leave the bound above cap + tol.
double KnapsackLogicBound(KnapsackLogicScratch& scratch, CoverGraph& cliques, CoverGraph& covers, int row,
                          int numRows, int n, const int* cols, const int* flags, const double* weights,
                          int coverLimit, double cap, double tol, bool upperSide);

}  // namespace tvo

#endif  // TVO_PRESOLVE_PRESOLVEKNAPSACK_H
