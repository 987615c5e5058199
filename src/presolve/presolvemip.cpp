// Presolve and postsolve of a mixed-integer problem: the LP run in MIP mode, with the debug
// solution carried through as an owned copy that every reduction maps (the pool is left as the
// caller filled it), and the logic store checked against it and refreshed after postsolve.
#include "mip/logics.h"
#include "presolve/internpresolve.h"
#include "tools/exc.h"

namespace tvo {

void InternPresolve::PreSolveMIP() {
    TVO_TRY {
        MapDebugSolCopy();
        isMip_ = true;
        PreSolveLP();
        if (debugSol_ != nullptr && GetLogics() != nullptr) GetLogics()->DebugSol(*debugSol_);
    }
    TVO_CATCH
}

void InternPresolve::PostSolveMIP() {
    TVO_TRY {
        PostSolveLP();
        // The views are the restored problem now.
        if (GetLogics() != nullptr) GetLogics()->FixFromBounds(*consPre_, *varsPre_, false);
    }
    TVO_CATCH
}

}  // namespace tvo
