// Simplex: primal and dual feasibility of the run's solution against the run's views and
// tolerances. Included by simplex.cpp only.
#include "simplex/simplex.h"
#include "simplex/solfeas.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/param.h"

namespace tvo {

template <class SimReal>
void Simplex<SimReal>::SimCheckPrimFeas(SimReal& maxbasviol, SimReal& maxnonbasdev, SimReal& maxsbval,
                                        int& numbasviol, bool throwerr) {
    TVO_TRY {
        SimCopyXbToSol();
        const SimReal tol = prmdb_->GetElem(TvoPrmDbSimTolPrim).Get(ParamCur);
        int numstaterr = 0;
        CalcSolPrimalFeas<SimReal>(tools_, cons_, vars_, *fakecons_, *fakevars_, amatrix_, tol, *sol_,
                                   maxbasviol, maxnonbasdev, maxsbval, numbasviol, numstaterr);
        if (throwerr && numstaterr > 0) TVO_THROW(TvoRetPosBug);
    }
    TVO_CATCH
}

template <class SimReal>
void Simplex<SimReal>::SimCheckDualFeas(SimReal& maxnonbasinf, SimReal& maxbassignviol, int& numinf,
                                        int& numflips, bool flip, SimReal* objchange) {
    TVO_TRY {
        const SimReal tol = prmdb_->GetElem(TvoPrmDbSimTolDual).Get(ParamCur);
        CalcSolDualFeas<SimReal>(tools_, cons_, vars_, *fakecons_, *fakevars_, amatrix_, tol, *sol_,
                                 maxnonbasinf, maxbassignviol, numinf, numflips, flip, objchange);
    }
    TVO_CATCH
}

}  // namespace tvo
