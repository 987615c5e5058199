// Test-only bodies of tree worker methods the heuristic entries call.
#include "heuristic/heuristicpending.h"

#include "tree/treeworker.h"

namespace tvo {

FracListRecord& FracListCalls() {
    static FracListRecord record;
    return record;
}

// Rebuilding the fractional list: recorded; the lists become one marker entry.
void TreeWorker::GetFracList(TvoVector<int>& vars, TvoVector<int>& basisPos, TvoVector<double>& fractions,
                             TvoVector<double>& widths, TvoVector<double>& scores, double& sum,
                             bool shuffle) {
    ++FracListCalls().calls;
    FracListCalls().shuffle = shuffle;
    vars.assign(1, 42);
    basisPos.assign(1, 0);
    fractions.assign(1, 0.5);
    widths.assign(1, 1.0);
    scores.assign(1, 0.0);
    sum = 0.5;
}

}  // namespace tvo
