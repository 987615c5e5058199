// The presolve of a MIP solve: the statistics handed over, the presolve run and its debug report,
// under the handler that maps back what the presolve has done when it fails.
#include <ostream>

#include "mip/mip.h"
#include "mip/mipstatsmove.h"
#include "presolve/internpresolve.h"
#include "solution/sol.h"
#include "solution/solutionpool.h"
#include "tools/exc.h"
#include "transform/miptransform.h"

namespace tvo {

// Hands this Mip's search statistics to the presolve, runs it and picks up the debug solution it
// ends with. Any failure passes through the outer handler, which for some error codes runs the
// postsolve before the exception goes on to the caller.
void Mip::PresolveStage(MipTransform& transform, InternPresolve& presolve) {
    try {
        CheckWorkSizes(*presolve.GetTools(), presolve.GetNumCons(), presolve.GetNumVars());

        // The first argument receives, so the statistics must move before PreSolveMIP runs on
        // them.
        MoveStatsIfHeld(presolve.GetPseudoCost(), pseudoCost_);
        MoveStatsIfHeld(presolve.GetInference(), inference_);
        MoveStatsIfHeld(presolve.GetBranchLog(), branchLog_);
        MoveStatsIfHeld(presolve.GetLogics(), logics_);

        try {
            presolve.PreSolveMIP();
        } catch (...) {
            // Taken here already, because a throw from PostSolveMIP in the outer handler would
            // skip the assignment there.
            debugSol_ = presolve.GetDebugSol();
            throw;
        }
        if (Sol<double>* debug = presolve.GetDebugSol()) {
            presolve.GetTools()->Logs(TvoStrDebug, LogSrcMip, __FILE__, __LINE__, false)
                << L"Debug sol in mip after presolve : " << std::endl;
            debug->DisplayQuality(TvoStrDebug, presolve.GetNumCons(), presolve.GetNumVars(),
                                  *presolve.GetConsData(), *presolve.GetVarsData(), *presolve.GetMatrix(),
                                  *presolve.GetMatrixTranspose(), presolve.GetObjConst(), 1e-6, 1e-6, 1e-6,
                                  true, false, nullptr, nullptr, nullptr);
        }
        debugSol_ = presolve.GetDebugSol();
    } catch (...) {
        if (MapsBack(ExcCurrentCode())) {
            // The pool gets its status before PostSolveMIP runs, from the solution the transform
            // holds.
            presolve.GetSolPool().SetSolStatus(transform.GetSol()->GetSolStatus());
            presolve.PostSolveMIP();
        }
        // Read again, since the postsolve may have run after the inner handler's read.
        debugSol_ = presolve.GetDebugSol();
        throw;
    }
}

}  // namespace tvo
