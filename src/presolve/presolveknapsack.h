// Knapsack row reductions of a MIP: InternPresolve::KnapsackAdvanced(PresolveWorkWrapper&,
// PresolveStats&, int&, int&, int&, int&, int&), a member of the presolve object declared with it
// in internpresolve.h; the round loop calls it under its round limit.
#ifndef TVO_PRESOLVE_PRESOLVEKNAPSACK_H
#define TVO_PRESOLVE_PRESOLVEKNAPSACK_H

#include "presolve/internpresolve.h"

#endif  // TVO_PRESOLVE_PRESOLVEKNAPSACK_H
