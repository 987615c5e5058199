// The hot-start pool: the solutions the presolve carried into the presolved problem are checked
// against it; the feasible ones stay as incumbents, the others move to a pool of hints.
#include <cmath>

#include "memmanager/memman.h"
#include "mip/mip.h"
#include "presolve/internpresolve.h"
#include "solution/sol.h"
#include "solution/solmeasures.h"
#include "solution/solutionpool.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"

namespace tvo {

namespace {

constexpr char kSuperBasic = TvoStaSb;

// A non-basic key that the item's bounds cannot carry becomes super-basic.
char RepairedKey(char key, char boundKey) {
    switch (key) {
        case TvoStaLo:
            return HasLoBound(boundKey) ? key : kSuperBasic;
        case TvoStaUp:
            return HasUpBound(boundKey) ? key : kSuperBasic;
        case TvoStaFx:
            return boundKey == TvoBndFx ? key : kSuperBasic;
        default:
            return key;
    }
}

// A row's key must also agree with its recomputed activity (which covers what RepairedKey asks).
char RowKeyForActivity(char key, char boundKey, double activity, double lo, double up, double tol) {
    switch (key) {
        case TvoStaBa:
            return key;
        case TvoStaLo:
            return HasLoBound(boundKey) && std::fabs(activity - lo) < tol ? key : kSuperBasic;
        case TvoStaUp:
            return HasUpBound(boundKey) && std::fabs(activity - up) < tol ? key : kSuperBasic;
        case TvoStaFx:
            return boundKey == TvoBndFx && std::fabs(activity - lo) < tol ? key : kSuperBasic;
        default:
            return kSuperBasic;
    }
}

// Whether every column value lies within its bounds (a semi-continuous or semi-integer one may
// also be 0). The quality figures measure a non-basic column only by its distance to the bound
// its key names, so a column keyed at a bound that the presolve has since moved past its value
// would pass them.
bool ColumnsWithinBounds(const RowColData& vars, const double* xx, int n, double tol) {
    const char* keys = vars.GetKeys();
    const char* types = vars.GetTypes();
    const double* lo = vars.GetLos();
    const double* up = vars.GetUps();
    for (int j = 0; j < n; ++j) {
        const bool semi = types[j] == TvoVarTypeSemiCont || types[j] == TvoVarTypeSemiInt;
        if (semi && std::fabs(xx[j]) < tol) continue;
        if (!(xx[j] == xx[j])) return false;
        if (HasLoBound(keys[j]) && xx[j] < lo[j] - tol) return false;
        if (HasUpBound(keys[j]) && xx[j] > up[j] + tol) return false;
    }
    return true;
}

}  // namespace

void Mip::SetUpHotSolutionPool(InternPresolve& presolve, SolutionPool& hotPool) {
    TVO_TRY {
        SolutionPool& pool = presolve.GetSolPool();
        const int m = presolve.GetNumCons();
        const int n = presolve.GetNumVars();
        const RowColData& cons = *presolve.GetConsData();
        const RowColData& vars = *presolve.GetVarsData();
        const Matrix& a = *presolve.GetMatrix();
        const double objConst = presolve.GetObjConst();
        const double tol = dbParams_.GetElem(TvoPrmDbSimTolPrim).Get(ParamCur);
        TvoVector<long long> flagged(
            MemStl<long long>(&tools_.GetMem()->GetMemAlloc(), MemStatMipTreeWorkers));

        const int size = pool.GetSize();
        for (int e = 0; e < size; ++e) {
            Sol<double>& sol = pool.GetSolution(e);
            if (sol.GetNumCons() != m || sol.GetNumVars() != n) TVO_THROW(TvoRetPosBug);

            char* ks = sol.ModifyKs();
            char* kx = sol.ModifyKx();
            for (int j = 0; j < n; ++j) kx[j] = RepairedKey(kx[j], vars.GetKeys()[j]);

            double* xs = sol.ModifyXs();
            for (int i = 0; i < m; ++i) xs[i] = 0.0;
            const double* xx = sol.GetXx();
            for (int j = 0; j < n; ++j) {
                if (xx[j] == 0.0) continue;
                const int* idx = a.GetVecIdx(j);
                const double* val = a.GetVecVal(j);
                for (int p = 0; p < a.GetVecLen(j); ++p) xs[idx[p]] += val[p] * xx[j];
            }
            for (int i = 0; i < m; ++i)
                ks[i] = RowKeyForActivity(ks[i], cons.GetKeys()[i], xs[i], cons.GetLos()[i], cons.GetUps()[i],
                                          tol);

            double maxBasViol = 0.0;
            double maxNonBasDist = 0.0;
            double maxSuperBasic = 0.0;
            double maxResidual = 0.0;
            int numBasViol = 0;
            int numInvalidKeys = 0;
            int numResidual = 0;
            CalcSolPrimalQuality(&tools_, m, n, cons, vars, a, tol, sol, &maxBasViol, &maxNonBasDist,
                                 &maxSuperBasic, &maxResidual, &numBasViol, &numInvalidKeys, &numResidual);
            pool.UpdateObj(e, sol.GetPrimalObj(m, n, cons, vars, objConst), false);
            if (numBasViol > 0 || numResidual > 0 || maxResidual > 10.0 * tol || numInvalidKeys > 0 ||
                !ColumnsWithinBounds(vars, sol.GetXx(), n, tol))
                flagged.push_back(pool.GetSolId(e));
        }

        pool.SortObj();
        for (long long id : flagged) {
            const int k = pool.FindSolId(id);
            if (k < 0) TVO_THROW(TvoRetPosBug);
            hotPool.Add(pool.GetSolution(k), cons, vars, objConst, 0, 0, SolFoundGiven, false);
            pool.Del(k);
        }
    }
    TVO_CATCH
}

}  // namespace tvo
