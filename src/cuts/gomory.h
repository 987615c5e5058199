// The Gomory round: GMI/MIR and CG/strengthened CG cuts from rows of the node LP's basis inverse
// at fractional basic integer variables, chosen by a randomised score with skip counters.
#ifndef TVO_CUTS_GOMORY_H
#define TVO_CUTS_GOMORY_H

#include "cuts/cuts.h"
#include "memmanager/memstl.h"
#include "tree/treeworker.h"
#include "vector/sparsevector.h"

namespace tvo {

class Tools;

// The round state kept in the worker's generator slot of CutMethodGomory for the worker's life.
class CutsGomory {
public:
    CutsGomory(Tools& tools, TreeWorker& worker);
    ~CutsGomory() = default;
    CutsGomory(const CutsGomory&) = delete;
    CutsGomory& operator=(const CutsGomory&) = delete;

    Tools& tools;
    TreeWorker& worker;
    // Per variable index of the fractional list: consecutive rounds left out, tableau rows
    // handed to the generator, and cuts of those rows that AddCut accepted.
    TvoVector<int> skipCount;
    TvoVector<int> tryCount;
    TvoVector<int> hitCount;
    // Multipliers of the generator's two base rows (a row of the basis inverse and its copy).
    SparseVector<double, false> multBase;
    SparseVector<double, false> multBaseCg;
    CutsCgMirGenerator<double> gen;
};

// A variable whose rows paid off rarely is left out for this many rounds in a row.
constexpr int GomorySkipRounds = 11;

CutRet Gomory(TreeWorker& worker, int pass, int effort, int budget, int& numCuts, int& numBounds);

}  // namespace tvo

#endif  // TVO_CUTS_GOMORY_H
