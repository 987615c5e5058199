// Removed when the knapsack and sparsification reductions land: bodies that reduce nothing, so
// the round loop can call both under their limits already.
#include "presolve/presolveaction.h"
#include "presolve/presolveknapsack.h"

namespace tvo {

void InternPresolve::KnapsackAdvanced(PresolveWorkWrapper&, PresolveStats&, int&, int&, int&, int&, int&) {}

void PresolveRowSparsify::Presolve(PresolveStats&, PresolveWorkWrapper&) {}

}  // namespace tvo
