// Solution record: display of all constraints or all variables, block after block in index order.
// Included by sol.cpp only.
#include "solution/sol.h"
#include "tools/exc.h"

namespace tvo {

template <class SolReal>
void Sol<SolReal>::DisplayCons(TvoStream stream, const Names* names) const {
    TVO_TRY {
        for (int i = 0; i < numCons_; ++i) DisplayConsI(stream, i, names);
    }
    TVO_CATCH
}

template <class SolReal>
void Sol<SolReal>::DisplayVars(TvoStream stream, const Names* names) const {
    TVO_TRY {
        for (int j = 0; j < numVars_; ++j) DisplayVarsI(stream, j, names);
    }
    TVO_CATCH
}

}  // namespace tvo
