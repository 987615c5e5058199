// The presolve's logic store taking in the store of a finished search.
#include "mip/logics.h"
#include "presolve/internpresolve.h"
#include "tools/exc.h"

namespace tvo {

void InternPresolve::MergeLogics(Logics& other) {
    TVO_TRY {
        Logics* logics = logics_.Get();
        if (logics == nullptr) TVO_THROW(TvoRetPosBug);
        logics->Append(other, nullptr, nullptr);
        // The search's store may predate fixings of the presolved problem.
        logics->FixFromBounds(*consPre_, *varsPre_, false);
    }
    TVO_CATCH
}

}  // namespace tvo
