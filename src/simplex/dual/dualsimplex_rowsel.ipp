// The dual simplex's entry points to the active row selector, and its count of dual
// infeasibilities against the problem's own bound keys.
#include "rowcol/rowcoldata.h"
#include "simplex/dual/dualsimplex.h"
#include "tools/exc.h"

namespace tvo {

template <class SimReal>
int DualSimplex<SimReal>::SelectRow() {
    TVO_TRY {
        return AppSteepEdgeActive() ? SelectRowIntern(appSteepEdgeSelector_)
                                    : SelectRowIntern(steepEdgeSelector_);
    }
    TVO_CATCH
}

template <class SimReal>
template <class Selector>
int DualSimplex<SimReal>::SelectRowIntern(Selector& selector) {
    TVO_TRY {
        return selector.SelectRow();
    }
    TVO_CATCH
}

template <class SimReal>
void DualSimplex<SimReal>::RecalcQueue() {
    TVO_TRY {
        const bool app = AppSteepEdgeActive();
        const SimReal tol = static_cast<SimReal>(
            prmdb_->GetElem(simcmd_.IsSet(SimCmdIsPhaseOne) ? TvoPrmDbSimTolPrim : TvoPrmDbSimTolDual)
                .Get(ParamCur));
        if (app)
            appSteepEdgeSelector_.RecalcQueue(tol);
        else
            steepEdgeSelector_.RecalcQueue(tol);
    }
    TVO_CATCH
}

template <class SimReal>
void DualSimplex<SimReal>::CheckDualFeasible(int& count, SimReal& sum, SimReal& max, bool all) {
    TVO_TRY {
        count = 0;
        sum = 0;
        max = 0;
        const SimReal tol = static_cast<SimReal>(prmdb_->GetElem(TvoPrmDbSimTolDual).Get(ParamCur));
        // Phase one installs temporary keys in the views; the count is taken against the real ones.
        const char* keysCons = fakecons_->GetRowColData()->GetKeys();
        const char* keysVars = fakevars_->GetRowColData()->GetKeys();
        const SimReal* y = sol_->GetY();
        const SimReal* rc = sol_->GetRc();
        const char* ks = sol_->ModifyKs();
        const char* kx = sol_->ModifyKx();
        auto check = [&](char key, char status, SimReal d) {
            if (!all && status == TvoStaBa) return;
            SimReal a = 0;
            if ((key == TvoBndLo || key == TvoBndFr) && d < -tol)
                a = -d;
            else if ((key == TvoBndUp || key == TvoBndFr) && d > tol)
                a = d;
            else
                return;
            ++count;
            sum += a;
            if (a > max) max = a;
        };
        for (int i = 0; i < cons_; ++i) check(keysCons[i], ks[i], y[i]);
        for (int j = 0; j < vars_; ++j) check(keysVars[j], kx[j], rc[j]);
    }
    TVO_CATCH
}

}  // namespace tvo
