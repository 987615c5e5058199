// Crossing column bounds found by a reduction: the verdict and the infeasibility certificate that
// the library returns for a primal infeasible problem, written into the carried solution.
#include "logging/log.h"
#include "presolve/internpresolve.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/param.h"
#include "tools/tools.h"

namespace tvo {

void InternPresolve::PresolveDoInfeasibleBoundsSingletonVar(int row, int col, bool loFinite, bool upFinite,
                                                            double lo, double up, double coef) {
    (void)lo;
    (void)up;
    TVO_TRY {
        // The ray direction comes from the finite side; a conflict needs one.
        if (!loFinite && !upFinite) TVO_THROW(TvoRetPosBug);
        Sol<double>& s = *sol_;
        s.ModifyDualCons();
        s.ModifyY();
        s.ModifyRc();
        s.ModifyKs();
        s.ModifyKx();
        s.ModifyXs();
        s.ModifyXx();
        int* head = s.ModifyBasisHead();
        status_ = isMip_ ? TvoSolStatIntInf : TvoSolStatPrimInf;
        s.SetSolStatus(TvoSolStatPrimInf);
        double* rayCons1 = s.GetRayCons1();
        double* rayCons2 = s.GetRayCons2();
        double* rayVars1 = s.GetRayVars1();
        double* rayVars2 = s.GetRayVars2();
        for (int i = 0; i < numCons_; ++i) {
            head[i] = i;
            rayCons1[i] = 0.0;
            rayCons2[i] = 0.0;
        }
        for (int j = 0; j < numVars_; ++j) {
            rayVars1[j] = 0.0;
            rayVars2[j] = 0.0;
        }
        const double t = loFinite ? -1.0 : 1.0;
        const double y = t / coef;
        if (y >= 0.0)
            rayCons1[row] = y;
        else
            rayCons2[row] = -y;
        const double r = coef * y;
        if (r > 0.0)
            rayVars1[col] = -r;
        else
            rayVars2[col] = r;
    }
    TVO_CATCH
}

void InternPresolve::PresolveDoInfeasibleBoundVarI(int col) {
    TVO_TRY {
        Sol<double>& s = *sol_;
        s.ModifyDualCons();
        s.ModifyY();
        s.ModifyRc();
        char* ks = s.ModifyKs();
        char* kx = s.ModifyKx();
        double* xs = s.ModifyXs();
        double* xx = s.ModifyXx();
        // Only a range holds two bounds that can cross; other keys keep stale values.
        auto crossed = [this](const RowColData& data, int k) {
            return data.GetKeys()[k] == TvoBndRa && data.GetUps()[k] + tolPrim_ < data.GetLos()[k];
        };
        if (!crossed(*vars_, col)) return;
        if (intParams_->GetElem(TvoPrmIntLogLevel).Get(ParamCur) > 0)
            tools_->Logs(TvoStrInfo, LogSrcPresolve, false)
                << L"Primal infeasible due to bound conflict found i.e variable " << col
                << L" has a larger lower bound than upper." << std::endl;
        int* head = s.ModifyBasisHead();
        s.SetSolStatus(TvoSolStatPrimInf);
        double* rayCons1 = s.GetRayCons1();
        double* rayCons2 = s.GetRayCons2();
        double* rayVars1 = s.GetRayVars1();
        double* rayVars2 = s.GetRayVars2();
        for (int i = 0; i < numCons_; ++i) {
            xs[i] = 0.0;
            ks[i] = TvoStaBa;
            head[i] = i;
            rayCons1[i] = rayCons2[i] = crossed(*cons_, i) ? 1.0 : 0.0;
        }
        for (int j = 0; j < numVars_; ++j) {
            xx[j] = 0.0;
            kx[j] = TvoStaUn;
            rayVars1[j] = rayVars2[j] = crossed(*vars_, j) ? 1.0 : 0.0;
        }
    }
    TVO_CATCH
}

}  // namespace tvo
