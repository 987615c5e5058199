// The verdict of a MIP solve as its caller sees it: the pool's status, checked against the
// incumbent and the bound the search reports, written alike into the solution, the MIP status
// items and, when the check changes what the search logged, the log.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <ostream>

#include "mip/gaptolerances.h"
#include "mip/mip.h"
#include "presolve/internpresolve.h"
#include "solution/sol.h"
#include "solution/solutionpool.h"
#include "tools/exc.h"
#include "tools/info.h"

namespace tvo {

bool Mip::WithinGapTolerances(double a, double b) const {
    return tvo::WithinGapTolerances(a, b, statDb_[BranchCutStatDbObjScale],
                                    dbParams_.GetElem(TvoPrmDbMipTolAbsGap).Get(ParamCur),
                                    dbParams_.GetElem(TvoPrmDbMipTolRelGap).Get(ParamCur));
}

bool Mip::CheckSearchVerdict(SolutionPool& pool) {
    TVO_TRY {
        // All in the search's units (minimization): the pool's best is the incumbent that exists.
        const double best = pool.GetObj(0);
        double& incumbent = statDb_[BranchCutStatDbIncumbent];
        double& bound = statDb_[BranchCutStatDbBound];
        bool changed = false;
        auto warn = [&](const wchar_t* text) {
            tools_.Logs(TvoStrWarning, LogSrcMip, false) << text << std::endl;
            changed = true;
        };
        if (!WithinGapTolerances(incumbent, best))
            warn(
                L"The incumbent objective of the search differs from its best solution's; the solution's is "
                L"reported");
        incumbent = best;
        if (bound > best) {
            if (!WithinGapTolerances(bound, best))
                warn(
                    L"The best bound of the search lies beyond its incumbent; the incumbent is reported as "
                    L"the "
                    L"bound");
            bound = best;
        }
        if (pool.GetSolStatus() == TvoSolStatOpt && !WithinGapTolerances(best, bound)) {
            warn(L"The search ended as optimal with the gap open; the solution is reported integer feasible");
            pool.SetSolStatus(TvoSolStatIntFeas);
            pool.GetSolution(0).SetSolStatus(TvoSolStatIntFeas);
        }
        return changed;
    }
    TVO_CATCH
}

void Mip::SettleStatus(InternPresolve& presolve, bool searched) {
    TVO_TRY {
        SolutionPool& pool = presolve.GetSolPool();
        const bool found = pool.GetSize() > 0;
        const bool changed = searched && found && CheckSearchVerdict(pool);
        const TvoSolStatus status = pool.GetSolStatus();
        Sol<double>& sol = *presolve.GetLpSol();
        if (found) sol = pool.GetSolution(0);
        sol.SetSolStatus(status);
        if (searched) UpdateInfo();
        Info<long long>& ii = *intInfo_;
        ii.Item(TvoInfoIntMipSolSta).Value() = status;
        ii.Item(TvoInfoIntMipIntFeas).Value() = found ? 1 : 0;
        // The status line the search wrote is replaced by the settled one.
        if (changed) {
            std::wostream& os = tools_.Logs(TvoStrLog, LogSrcMip, TvoWhereOptMipStatus, intParams_, dbParams_,
                                            *intInfo_, *dbInfo_, false);
            os << L"" << std::endl;
        }
    }
    TVO_CATCH
}

}  // namespace tvo
