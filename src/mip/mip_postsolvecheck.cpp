// The MIP solutions the postsolve brought back, checked against the problem the presolve was built
// over. The search judged them in the presolved problem, whose rows the presolve may have scaled
// down: a point that a row divided by a factor lets pass within the feasibility tolerance misses
// the row as given by that factor times more. Such a point keeps its integer values and gets its
// continuous part solved again in the problem as given; a point that solve cannot mend leaves the
// pool.
#include <algorithm>
#include <cmath>

#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "mip/mip.h"
#include "rowcol/fakerowcoldata.h"
#include "rowcol/rowcoldata.h"
#include "simplex/lu/lu.h"
#include "simplex/simplex.h"
#include "solution/sol.h"
#include "solution/solutionpool.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/info.h"
#include "tools/param.h"
#include "tools/simhistory.h"
#include "transform/miptransform.h"

namespace tvo {

namespace {

// Whether v lies within the bounds of item k, allowing the tolerance relative beyond magnitude 1.
bool WithinItemBounds(const RowColData& data, int k, double v, double tol) {
    const char key = data.GetKeys()[k];
    if (key == TvoBndFr) return true;
    const double lo = data.GetLos()[k];
    const double up = data.GetUps()[k];
    if (HasLoBound(key) && v < lo - tol * std::max(1.0, std::fabs(lo))) return false;
    if (HasUpBound(key) && v > up + tol * std::max(1.0, std::fabs(up))) return false;
    return true;
}

// Whether the point meets every column bound (a semi-continuous or semi-integer column may also
// be 0) and every row, with the rows' activities computed from the columns.
bool PointWithinProblem(Tools& tools, int m, int n, const RowColData& cons, const RowColData& vars,
                        const Matrix& byCol, const double* x, double tol) {
    const char* types = vars.GetTypes();
    for (int j = 0; j < n; ++j) {
        if (!(x[j] == x[j])) return false;
        const bool semi = types[j] == TvoVarTypeSemiCont || types[j] == TvoVarTypeSemiInt;
        if (semi && std::fabs(x[j]) <= tol) continue;
        if (!WithinItemBounds(vars, j, x[j], tol)) return false;
    }
    TvoVector<long double> activity(static_cast<std::size_t>(m), 0.0L,
                                    MemStl<long double>(&tools.GetMem()->GetMemAlloc(), MemStatMipBranchCut));
    for (int j = 0; j < n; ++j) {
        if (x[j] == 0.0) continue;
        const int* idx = byCol.GetVecIdx(j);
        const double* val = byCol.GetVecVal(j);
        for (int p = 0; p < byCol.GetVecLen(j); ++p)
            activity[static_cast<std::size_t>(idx[p])] += static_cast<long double>(val[p]) * x[j];
    }
    for (int i = 0; i < m; ++i)
        if (!WithinItemBounds(cons, i, static_cast<double>(activity[static_cast<std::size_t>(i)]), tol))
            return false;
    return true;
}

}  // namespace

bool Mip::RepairPostsolvedSol(MipTransform& transform, Sol<double>& sol) {
    TVO_TRY {
        Tools& tools = *transform.GetTools();
        const int m = transform.GetNumCons();
        const int n = transform.GetNumVars();
        RowColData& cons = *transform.GetConsData();
        RowColData& vars = *transform.GetVarsData();
        Matrix& byCol = *transform.GetMatrixCols();
        Matrix& byRow = *transform.GetMatrixRows();

        const double tol = transform.GetDbParams()->GetElem(TvoPrmDbSimTolPrim).Get(ParamCur);
        // The integer columns fixed at their rounded values, in a copy of the column table.
        RowColData fixedVars(vars);
        double* x = sol.ModifyXx();
        char* kx = sol.ModifyKx();
        for (int j = 0; j < n; ++j) {
            const char type = vars.GetTypes()[j];
            const bool semi = type == TvoVarTypeSemiCont || type == TvoVarTypeSemiInt;
            // A semi-continuous column at 0 is fixed there; one away from 0 keeps its range.
            double v = 0.0;
            if (semi && std::fabs(x[j]) <= tol) {
                v = 0.0;
            } else if (IsIntegerType(type)) {
                v = std::round(x[j]);
                const char key = vars.GetKeys()[j];
                if (HasLoBound(key)) v = std::max(v, vars.GetLos()[j]);
                if (HasUpBound(key)) v = std::min(v, vars.GetUps()[j]);
            } else {
                continue;
            }
            fixedVars.SetKeyI(j, TvoBndFx);
            fixedVars.SetLoI(j, v);
            fixedVars.SetUpI(j, v);
            x[j] = v;
            if (kx[j] != TvoStaBa) kx[j] = TvoStaFx;
        }

        // The solve starts from the point's basis and keeps its log quiet; its information items
        // are its own.
        Param<int> ints(*transform.GetIntParams());
        ints.GetElem(TvoPrmIntSimLogLevel).Get(ParamCur) = 0;
        Info<long long> intInfo(*intInfo_);
        Info<double> dbInfo(*dbInfo_);
        SimHistory history;
        Lu<double> lu(&tools, &byCol);
        lu.SetDim(m);
        FakeRowColData fakeCons(cons, 0);
        FakeRowColData fakeVars(fixedVars, 1);
        int status = 0;
        {
            Simplex<double> simplex(&tools, &tools.GetLog(), m, n, &ints, transform.GetDbParams(), &fakeCons,
                                    &fakeVars, transform.GetObjConst(), &byCol, &byRow, &history, &lu, &sol,
                                    &intInfo, &dbInfo, nullptr, nullptr, nullptr, nullptr, true, true);
            simplex.SetOrgRowColData(&cons, &fixedVars);
            simplex.SetHotStart(true);
            simplex.SetRemovePerturbAtOpt();
            simplex.Optimize();
            status = simplex.GetStatus();
        }
        // The solve's verdict is read before the keys are rewritten: writing them makes the
        // record's status unknown.
        const bool optimal = status == 0 && sol.GetSolStatus() == TvoSolStatOpt;
        // The fixed columns' keys as their own bounds read them.
        const double* solved = sol.GetXx();
        char* keys = sol.ModifyKx();
        for (int j = 0; j < n; ++j)
            if (fixedVars.GetKeys()[j] != vars.GetKeys()[j])
                keys[j] = RestartColumnKey(keys[j], vars.GetKeys()[j], solved[j], vars.GetLos()[j],
                                           vars.GetUps()[j], tol);
        return optimal && PointWithinProblem(tools, m, n, cons, vars, byCol, sol.GetXx(), tol);
    }
    TVO_CATCH
}

void Mip::CheckPostsolvedPool(MipTransform& transform) {
    TVO_TRY {
        SolutionPool& pool = *transform.GetSolPool();
        if (pool.GetSize() == 0) return;
        Tools& tools = *transform.GetTools();
        const int m = transform.GetNumCons();
        const int n = transform.GetNumVars();
        const RowColData& cons = *transform.GetConsData();
        const RowColData& vars = *transform.GetVarsData();
        Matrix& byCol = *transform.GetMatrixCols();
        const double tol = transform.GetDbParams()->GetElem(TvoPrmDbSimTolPrim).Get(ParamCur);
        // The columns are read where they are stored.
        if (!byCol.IsColOrder() || byCol.GetCacheNz() > 0) {
            byCol.ApiSetColumnOrder();
            byCol.ApiApplyCache();
        }

        const long long bestId = pool.GetSolId(0);
        const double bestObj = pool.GetObj(0);
        TvoVector<long long> failing(MemStl<long long>(&tools_.GetMem()->GetMemAlloc(), MemStatMipBranchCut));
        for (int e = 0; e < pool.GetSize(); ++e) {
            const Sol<double>& s = pool.ViewSolution(e);
            if (s.GetNumCons() < m || s.GetNumVars() < n) TVO_THROW(TvoRetPosBug);
            if (!PointWithinProblem(tools, m, n, cons, vars, byCol, s.GetXx(), tol))
                failing.push_back(pool.GetSolId(e));
        }
        if (failing.empty()) return;

        long long dropped = 0;
        for (long long id : failing) {
            const int k = pool.FindSolId(id);
            if (k < 0) TVO_THROW(TvoRetPosBug);
            Sol<double> repaired(&tools);
            repaired = pool.GetSolution(k);
            const long long nodeId = pool.GetNodeId(k);
            const long long processId = pool.GetNodeProcessId(k);
            const SolFound found = pool.GetFoundMethod(k);
            const TvoSolStatus entryStatus = pool.GetSolution(k).GetSolStatus();
            pool.Del(k);
            if (!RepairPostsolvedSol(transform, repaired)) {
                ++dropped;
                continue;
            }
            repaired.SetSolStatus(entryStatus);
            pool.Add(repaired, cons, vars, transform.GetObjConst(), nodeId, processId, found, false);
        }
        // Solutions the search reported are not changed or lost without a word.
        const long long mended = static_cast<long long>(failing.size()) - dropped;
        tools_.Logs(TvoStrWarning, LogSrcMip, false)
            << failing.size()
            << L" solution(s) of the search missed the problem as given beyond the tolerances: " << mended
            << L" kept with their continuous part solved again, " << dropped << L" dropped" << std::endl;

        const TvoSolStatus status = pool.GetSolStatus();
        Sol<double>& current = *transform.GetSol();
        Info<long long>& ii = *intInfo_;
        if (pool.GetSize() == 0) {
            // The search claimed solutions of which none holds in the problem as given.
            const TvoSolStatus none =
                status == TvoSolStatOpt || status == TvoSolStatIntFeas ? TvoSolStatUnk : status;
            pool.SetSolStatus(none);
            current.SetSolStatus(none);
            ii.Item(TvoInfoIntMipSolSta).Value() = none;
            ii.Item(TvoInfoIntMipIntFeas).Value() = 0;
            return;
        }
        if (pool.GetSolId(0) == bestId && pool.GetObj(0) == bestObj) return;
        // The best solution has changed: an optimal verdict stands only within the gap tolerances.
        const double s = statDb_[BranchCutStatDbObjScale];
        double& incumbent = statDb_[BranchCutStatDbIncumbent];
        incumbent = pool.GetObj(0) * s;
        TvoSolStatus settled = status;
        if (status == TvoSolStatOpt && !WithinGapTolerances(incumbent, statDb_[BranchCutStatDbBound]))
            settled = TvoSolStatIntFeas;
        pool.SetSolStatus(settled);
        pool.GetSolution(0).SetSolStatus(settled);
        current = pool.GetSolution(0);
        current.SetSolStatus(settled);
        ii.Item(TvoInfoIntMipSolSta).Value() = settled;
    }
    TVO_CATCH
}

}  // namespace tvo
