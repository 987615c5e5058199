// The MIP cut-off that the solution pool gives before presolve changes the problem.
#include <cmath>
#include <limits>

#include "matrix/matrix.h"
#include "presolve/internpresolve.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "solution/solmeasures.h"
#include "solution/solutionpool.h"
#include "tools/exc.h"
#include "tools/param.h"

namespace tvo {

namespace {

// A cut-off of this magnitude or more is no cut-off.
constexpr double kNoCutOff = 1e50;

// Whether a non-basic status key may stay with the bound key; basic and other keys always may.
bool KeyFitsBound(char status, char bound) {
    switch (status) {
        case TvoStaLo:
            return bound == TvoBndLo || bound == TvoBndRa || bound == TvoBndFx;
        case TvoStaUp:
            return bound == TvoBndUp || bound == TvoBndRa || bound == TvoBndFx;
        // The match runs one way: a TvoBndFx item also accepts TvoStaLo and TvoStaUp, but TvoStaFx
        // on a TvoBndRa item does not fit.
        case TvoStaFx:
            return bound == TvoBndFx;
        default:
            return true;
    }
}

// Works in place and looks at the key types alone, not at values: TvoStaLo on a TvoBndUp item
// becomes TvoStaSb. TvoStaSb itself fits every bound key, so a second pass changes nothing.
void RepairKeys(char* keys, const char* bounds, int count) {
    for (int i = 0; i < count; ++i)
        if (!KeyFitsBound(keys[i], bounds[i])) keys[i] = TvoStaSb;
}

}  // namespace

// Re-evaluates each pool solution against the present problem, in place, and derives the cut-off
// from the smallest objective among those that pass the feasibility test. The cut-off leaves a
// margin above that objective: 250 gives 251, 2000 gives 2020 and -2000 gives -1980. If no
// solution passes, the pool is still updated and sorted, but the parameter keeps its value.
void InternPresolve::BestPoolObjective() {
    TVO_TRY {
        if (solPool_ == nullptr) return;
        const int m = numCons_;
        const int n = numVars_;
        const char* consKeys = cons_->GetKeys();
        const char* varsKeys = vars_->GetKeys();
        const double* consLo = cons_->GetLos();
        const double* consUp = cons_->GetUps();
        matrix_->ApiSetColumnOrder();
        matrix_->ApiApplyCache();

        double best = std::numeric_limits<double>::max();
        int feasible = 0;
        const int size = solPool_->GetSize();
        for (int p = 0; p < size; ++p) {
            Sol<double>& s = solPool_->GetSolution(p);
            char* ks = s.ModifyKs();
            RepairKeys(ks, consKeys, m);
            RepairKeys(s.ModifyKx(), varsKeys, n);

            // The stored activities are discarded and rebuilt from xx column by column, which
            // relies on the column order set above. With xx = (2, 0, 3) and row 0 holding 1, 7 and
            // 4, xs[0] becomes 2 + 12 = 14.
            double* xs = s.ModifyXs();
            const double* xx = s.GetXx();
            for (int i = 0; i < m; ++i) xs[i] = 0.0;
            for (int j = 0; j < n; ++j) {
                if (xx[j] == 0.0) continue;
                const int len = matrix_->GetVecLen(j);
                const int* idx = matrix_->GetVecIdx(j);
                const double* val = matrix_->GetVecVal(j);
                for (int t = 0; t < len; ++t) xs[idx[t]] += xx[j] * val[t];
            }
            // A constraint key must also agree with the new activity, so this pass needs the
            // finished xs and must precede the quality calculation. With a tolerance of 1e-6,
            // TvoStaLo at activity 5.1 and lower bound 5 becomes TvoStaSb. Variables get only the
            // key check above.
            for (int i = 0; i < m; ++i) {
                const char key = ks[i];
                if (key == TvoStaBa) continue;
                bool stays;
                if (key == TvoStaLo)
                    stays = KeyFitsBound(key, consKeys[i]) && std::fabs(xs[i] - consLo[i]) < tolPrim_;
                else if (key == TvoStaUp)
                    stays = KeyFitsBound(key, consKeys[i]) && std::fabs(xs[i] - consUp[i]) < tolPrim_;
                else
                    stays =
                        key == TvoStaFx && consKeys[i] == TvoBndFx && std::fabs(xs[i] - consLo[i]) < tolPrim_;
                if (!stays) ks[i] = TvoStaSb;
            }

            double basViol = 0.0, nonBasDist = 0.0, superBasic = 0.0, residual = 0.0;
            int numBasViol = 0, numInvalidKeys = 0, numResidual = 0;
            CalcSolPrimalQuality(tools_, m, n, *cons_, *vars_, *matrix_, tolPrim_, s, &basViol, &nonBasDist,
                                 &superBasic, &residual, &numBasViol, &numInvalidKeys, &numResidual);
            const double obj = s.GetPrimalObj(m, n, *cons_, *vars_, objConst_) / objScale_;
            // Sorted once after the loop: a sort inside it would move entries past the loop index.
            solPool_->UpdateObj(p, obj, false);
            // A solution that fails here keeps its updated objective in the pool but cannot set
            // the cut-off. The residual may reach ten times the tolerance, so 1e-5 for a tolerance
            // of 1e-6; nonBasDist and superBasic play no part.
            if (numBasViol == 0 && numResidual == 0 && numInvalidKeys == 0 && residual <= 10.0 * tolPrim_) {
                ++feasible;
                best = std::min(best, obj);
            }
        }
        solPool_->SortObj();
        if (feasible == 0 || !(best < 1e30)) return;

        double cutOff;
        if (std::fabs(best) < 1000.0)
            cutOff = best + 1.0;
        else
            cutOff = best > 0 ? best * 1.01 : best * 0.99;
        const bool maximize = intParams_->GetElem(TvoPrmIntObjSense).Get(ParamCur) == 1;
        if (maximize) cutOff = -cutOff;
        double& current = dbParams_->GetElem(TvoPrmDbMipCutOff).Get(ParamCur);
        // Keep the stronger cut-off: the smaller for a minimization, the larger for a maximization.
        if (std::fabs(current) >= kNoCutOff || (maximize ? cutOff > current : cutOff < current))
            current = cutOff;
    }
    TVO_CATCH
}

}  // namespace tvo
