// The presolve of a MIP solve: the statistics handed over, the presolve run and its debug report,
// under the handler that maps back what the presolve has done when it fails.
#include <ostream>

#include "memmanager/memman.h"
#include "mip/mip.h"
#include "mip/mipstatsmove.h"
#include "presolve/internpresolve.h"
#include "solution/sol.h"
#include "solution/solutionpool.h"
#include "tools/exc.h"
#include "transform/miptransform.h"

namespace tvo {

void Mip::PresolveStage(MipTransform& transform, InternPresolve& presolve) {
    try {
        const MemManager& mem = *presolve.GetTools()->GetMem();
        const unsigned long m = static_cast<unsigned long>(presolve.GetNumCons());
        const unsigned long n = static_cast<unsigned long>(presolve.GetNumVars());
        if (mem.GetSize(0) < m || mem.GetSize(1) < n || mem.GetSize(2) < m + n) TVO_THROW(TvoRetPosBug);

        MoveStatsIfHeld(presolve.GetPseudoCost(), pseudoCost_);
        MoveStatsIfHeld(presolve.GetInference(), inference_);
        MoveStatsIfHeld(presolve.GetBranchLog(), branchLog_);
        MoveStatsIfHeld(presolve.GetLogics(), logics_);

        try {
            presolve.PreSolveMIP();
        } catch (...) {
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
        const int code = ExcCurrentCode();
        if (code != TvoRetSpace && code != TvoRetPosBug) {
            presolve.GetSolPool().SetSolStatus(transform.GetSol()->GetSolStatus());
            presolve.PostSolveMIP();
        }
        debugSol_ = presolve.GetDebugSol();
        throw;
    }
}

}  // namespace tvo
