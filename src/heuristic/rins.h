// RINS: the sub-MIP improvement heuristic. It fixes the integral variables on which an LP
// solution and pooled solutions agree, and solves what remains as a nested MIP over the worker's
// global problem.
#ifndef TVO_HEURISTIC_RINS_H
#define TVO_HEURISTIC_RINS_H

#include "heuristic/heurtools_filter.h"
#include "tree/treeworker.h"

namespace tvo {

// The one RINS work object of a worker (slot HeuMethodRins), shared by both RINS calls; it holds
// the fractions of the most recent attempt and the vectors every attempt refills.
class HeuristicRins : public SubMipFilterSettings {
public:
    explicit HeuristicRins(TreeWorker& worker);

    // Fixes, in the vectors (a copy of the worker's global data), every integral variable on
    // which the references of method agree, propagating the consequences; true when what stays
    // free is small enough for a nested MIP. After false the vectors are not to be used.
    bool Filter(HeuristicMethod method, SubMipVectors& v);

    // The attempts' copy of the worker's global data: each attempt overwrites all of it
    // (FillGlobal), so keeping it only keeps the storage.
    SubMipVectors vectors;

private:
    // The filter's shuffled column order, rebuilt by every attempt.
    TvoVector<int> order_;
};

}  // namespace tvo

#endif  // TVO_HEURISTIC_RINS_H
