// Tree worker: the one entry of integer solutions into the worker's pool, the repair of status
// keys against the bounds, and the incumbent.
#include <algorithm>
#include <cmath>

#include "matrix/matrix.h"
#include "mip/branchcut.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "solution/solmeasures.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tree/improvesolution.h"
#include "tree/node.h"
#include "tree/rowresiduals.h"
#include "tree/treeworker.h"
#include "tree/treeworker_heuristicstandin.h"
#include "vector/sparsevector.h"

namespace tvo {

namespace {

ImproveSolutionStandIn g_improveStandIn = nullptr;
void* g_improveStandInUser = nullptr;

// The status key s of an item with value v, bound key k and bounds lo, up, made consistent with
// where v lies (tolerance tol).
char CorrectStatusKey(char s, char k, double v, double lo, double up, double tol) {
    switch (s) {
        case TvoStaFx: {
            if (k == TvoBndFx) return s;
            char ns = HasLoBound(k) && v - tol < lo ? TvoStaLo : TvoStaSb;
            if (HasUpBound(k) && up < v + tol) ns = TvoStaUp;
            return ns;
        }
        case TvoStaLo:
            if (HasLoBound(k)) return lo < v - tol ? static_cast<char>(TvoStaSb) : s;
            if (k == TvoBndUp) return v + tol >= up ? TvoStaUp : TvoStaSb;
            return TvoStaSb;
        case TvoStaUp:
            if (HasUpBound(k)) return v + tol < up ? static_cast<char>(TvoStaSb) : s;
            if (k == TvoBndLo) return lo < v - tol ? TvoStaSb : TvoStaLo;
            return TvoStaSb;
        default:
            return s;
    }
}

void CorrectKeys(char* keys, const double* values, const RowColData& d, int count, double tol) {
    const char* bk = d.GetKeys();
    const double* lo = d.GetLos();
    const double* up = d.GetUps();
    for (int i = 0; i < count; ++i) keys[i] = CorrectStatusKey(keys[i], bk[i], values[i], lo[i], up[i], tol);
}

double RowActivity(const Matrix& byRow, int i, const double* x) {
    const int* idx = byRow.GetVecIdx(i);
    const double* val = byRow.GetVecVal(i);
    double a = 0.0;
    for (int k = 0; k < byRow.GetVecLen(i); ++k) a += val[k] * x[idx[k]];
    return a;
}

// Written so that a NaN value or bound fails.
bool WithinBounds(char k, double v, double lo, double up, double tol) {
    if (!(v == v)) return false;
    if (HasLoBound(k) && !(v >= lo - tol)) return false;
    if (HasUpBound(k) && !(v <= up + tol)) return false;
    return true;
}

// Share of a row's term magnitude (the sum of |a_ij x_j|) its recomputed activity may differ from
// the stored one by beyond the absolute limit: the node LP's activities come from its scaled and
// shifted rows, and on a row whose terms reach 1e8 their rounding alone exceeds an absolute 1e-5.
constexpr double kRelResidual = 1e-9;

// Share of a row's term magnitude its activity from the columns may miss a side by beyond the
// tolerance: the rounding of double sums over terms of 1e7-1e8 (a few thousand units in the last
// place), where an absolute 1e-6 asks for a relative 1e-14. A miss such as 2e-3 on terms of 4e5
// (a column 2e-7 past what the row allows, under an entry of 1e4) stays refused.
constexpr double kRelSide = 1e-12;

// Row i's activity at the columns xx and the sum of its terms' magnitudes, both in long double.
void RowActivityAndMagnitude(const Matrix& byRow, int i, const double* xx, long double& activity,
                             long double& magnitude) {
    const int* idx = byRow.GetVecIdx(i);
    const double* val = byRow.GetVecVal(i);
    activity = 0.0L;
    magnitude = 0.0L;
    for (int k = 0; k < byRow.GetVecLen(i); ++k) {
        const long double term = static_cast<long double>(val[k]) * xx[idx[k]];
        activity += term;
        magnitude += std::fabs(term);
    }
}

// Whether row i of byRow, with bound key key and sides lo, up, holds at the columns xx: its
// activity from the columns, summed in long double, within tol of each side and kRelSide of the
// sum of its terms' magnitudes.
bool RowWithinSidesByTerms(const Matrix& byRow, int i, const double* xx, char key, double lo, double up,
                           double tol) {
    long double activity = 0.0L;
    long double magnitude = 0.0L;
    RowActivityAndMagnitude(byRow, i, xx, activity, magnitude);
    const long double allowance = tol + kRelSide * magnitude;
    if (!(activity == activity)) return false;
    if (HasLoBound(key) && !(activity >= lo - allowance)) return false;
    if (HasUpBound(key) && !(activity <= up + allowance)) return false;
    return true;
}

// Whether s passes the primal test against cons and vars: every row residual within maxResidual
// (relative to the row's terms on large rows), and every row and column value within its bounds
// (tolerance tol; a row's activity from the columns may also miss a side by the rounding of its
// terms). The bounds tests cover every item, the basic ones among them.
bool SolPassesPrimalTest(Tools& tools, int m, int n, const RowColData& cons, const RowColData& vars,
                         const Matrix& byCol, const Matrix& byRow, double tol, const Sol<double>& s,
                         double maxResidual) {
    double maxBasViol = 0.0;
    double maxNonBasDist = 0.0;
    double maxSuperBasic = 0.0;
    double residual = 0.0;
    int numBasViol = 0;
    int numInvalidKeys = 0;
    int numResidual = 0;
    CalcSolPrimalQuality(&tools, m, n, cons, vars, byCol, tol, s, &maxBasViol, &maxNonBasDist, &maxSuperBasic,
                         &residual, &numBasViol, &numInvalidKeys, &numResidual);
    if (residual != residual) return false;
    if (!(residual <= maxResidual) && !RowResidualsWithin(m, byRow, s, maxResidual)) return false;
    const double* xs = s.GetXs();
    const double* xx = s.GetXx();
    const char* keys = cons.GetKeys();
    for (int i = 0; i < m; ++i)
        if (!WithinBounds(keys[i], xs[i], cons.GetLos()[i], cons.GetUps()[i], tol) &&
            !RowWithinSidesByTerms(byRow, i, xx, keys[i], cons.GetLos()[i], cons.GetUps()[i], tol))
            return false;
    for (int j = 0; j < n; ++j)
        if (!WithinBounds(vars.GetKeys()[j], xx[j], vars.GetLos()[j], vars.GetUps()[j], tol)) return false;
    return true;
}

// Rounds the integer columns of xx half away from zero; returns the largest distance moved.
double RoundIntegerColumns(int n, const char* types, double* xx) {
    double moved = 0.0;
    for (int j = 0; j < n; ++j) {
        if (!IsIntegerType(types[j])) continue;
        const double x = xx[j];
        xx[j] = x > 0 ? std::floor(x + 0.5) : std::ceil(x - 0.5);
        moved = std::max(moved, std::fabs(x - xx[j]));
    }
    return moved;
}

}  // namespace

bool RowResidualsWithin(int m, const Matrix& byRow, const Sol<double>& s, double maxResidual) {
    const double* xx = s.GetXx();
    const double* xs = s.GetXs();
    for (int i = 0; i < m; ++i) {
        long double activity = 0.0L;
        long double magnitude = 0.0L;
        RowActivityAndMagnitude(byRow, i, xx, activity, magnitude);
        const long double limit = maxResidual + kRelResidual * magnitude;
        if (!(std::fabs(activity - xs[i]) <= limit)) return false;
    }
    return true;
}

void SetImproveSolutionStandIn(ImproveSolutionStandIn standIn, void* user) {
    g_improveStandIn = standIn;
    g_improveStandInUser = user;
}

bool TreeWorker::InLocalRowList(int i) const {
    return localRowList_->IsInVec(i);
}

bool TreeWorker::AddSol2Pool(const Sol<double>& sol, SolFound method, double obj, bool force, bool inLpSpace,
                             bool improve, bool polish, bool* refused) {
    if (refused != nullptr) *refused = false;
    const int m = numCons_;
    const int n = numVars_;
    SolutionPool& pool = *ownPool_;
    const int size = pool.GetSize();
    const double threshold = size >= 6  ? pool.GetObj(4)
                             : size > 0 ? pool.GetObj(size - 1)
                                        : statDb_[TreeWorkerStatItemDbIncumbent];
    if (!force && !(obj < threshold)) return false;

    // An offer of the problem's space that the pool would refuse costs no converted copy.
    if (!inLpSpace && !improve && PoolRefusesConverted(sol)) {
        statInt_[TreeWorkerStatItemIntNumSolInPool] = pool.GetSize();
        return false;
    }

    const double tol = dbParam_.GetElem(TvoPrmDbSimTolPrim).Get(1);
    const TvoSolStatus status = sol.GetSolStatus();
    Sol<double> s(tools_.get());
    if (!inLpSpace) {
        s.Copy(sol, false);
    } else {
        // Node-LP rows and columns back to the problem's; cut rows are dropped, rows the
        // compression took out keep the node solution's values and columns it took out sit at
        // their fixed values.
        s.Copy(*nodeLpSol_, false);
        char* ks = s.ModifyKs();
        double* xs = s.ModifyXs();
        double* dualCons = s.ModifyDualCons();
        double* y = s.ModifyY();
        char* kx = s.ModifyKx();
        double* xx = s.ModifyXx();
        double* rc = s.ModifyRc();
        for (int i = 0; i < lpCons_; ++i) {
            const int r = ConvertIndex(WorkerIndexSpace::LpRow, WorkerIndexSpace::Item, i);
            ks[r] = sol.GetKs()[i];
            dualCons[r] = sol.GetDualCons()[i];
            y[r] = sol.GetY()[i];
            xs[r] = lpRowShift_[static_cast<std::size_t>(i)] + sol.GetXs()[i];
        }
        for (int j = 0; j < lpVars_; ++j) {
            const int c = ConvertIndex(WorkerIndexSpace::LpCol, WorkerIndexSpace::Item, j) - m;
            kx[c] = sol.GetKx()[j];
            xx[c] = sol.GetXx()[j];
            rc[c] = sol.GetRc()[j];
        }
        SetLeftOutColumns(xx);
        s.SetSolStatus(status);
    }
    ConvertSolToGlobal(s);

    // No solution enters the pool without passing the rows and bounds test. A solution found
    // here is tested against the tree's global bounds, and its integer columns are rounded and
    // must then be integral; one handed over (pooled by the search or given) is tested against
    // the problem's own rows and bounds, which the global bounds may have tightened by the
    // incumbent's cutoff.
    bool accept = true;
    const double* xx0 = s.GetXx();
    const double* xs0 = s.GetXs();
    for (int j = 0; j < n && accept; ++j) accept = std::isfinite(xx0[j]);
    for (int i = 0; i < m && accept; ++i) accept = std::isfinite(xs0[i]);
    const bool finite = accept;
    accept = accept && SolPassesPrimalTest(*tools_, m, n, improve ? *globalCons_ : ProblemCons(),
                                           improve ? *globalVars_ : ProblemVars(), *matrixByCol_,
                                           *matrixByRow_, tol, s, kRowResidualTols * tol);
    // A point found here whose stored row activities agree with its columns but miss a side is
    // tried once more rounded, its activities taken again from the rounded columns: a big-M row
    // (x - M y <= b) misses its side by M times y's distance from its integer, beyond the row
    // tolerance, while the rounded point meets it. The rounded point passes the same test.
    bool roundedTaken = false;
    if (finite && !accept && improve && RowResidualsWithin(m, *matrixByRow_, s, kRowResidualTols * tol)) {
        const char* types = localVars_->GetTypes();
        const double tolInt = dbParam_.GetElem(TvoPrmDbMipTolInt).Get(1);
        Sol<double> rounded(s);
        double* xx = rounded.ModifyXx();
        if (RoundIntegerColumns(n, types, xx) <= tolInt) {
            double* xs = rounded.ModifyXs();
            for (int i = 0; i < m; ++i) xs[i] = RowActivity(*matrixByRow_, i, xx);
            if (SolPassesPrimalTest(*tools_, m, n, *globalCons_, *globalVars_, *matrixByCol_, *matrixByRow_,
                                    tol, rounded, kRowResidualTols * tol)) {
                s = rounded;
                roundedTaken = accept = true;
            }
        }
    }
    if (accept && improve && !roundedTaken) {
        // Integer columns rounded half away from zero, kept only when the rows stay exact.
        Sol<double> unrounded(s);
        const char* types = localVars_->GetTypes();
        RoundIntegerColumns(n, types, s.ModifyXx());
        double maxBasViol = 0.0, maxNonBasDist = 0.0, maxSuperBasic = 0.0, residual = 0.0;
        int numBasViol = 0, numInvalidKeys = 0, numResidual = 0;
        CalcSolPrimalQuality(tools_.get(), m, n, *globalCons_, *globalVars_, *matrixByCol_, tol, s,
                             &maxBasViol, &maxNonBasDist, &maxSuperBasic, &residual, &numBasViol,
                             &numInvalidKeys, &numResidual);
        if (!(residual <= 1e-7)) s = unrounded;
        // A column of integer type that is still fractional is no integer solution.
        const double tolInt = dbParam_.GetElem(TvoPrmDbMipTolInt).Get(1);
        const double* xr = s.GetXx();
        for (int j = 0; j < n && accept; ++j)
            if (IsIntegerType(types[j])) accept = std::fabs(xr[j] - std::round(xr[j])) <= tolInt;
    }
    if (!accept) {
        if (refused != nullptr) *refused = true;
        statInt_[TreeWorkerStatItemIntNumSolInPool] = pool.GetSize();
        return false;
    }

    const long long nodeId = node_ != nullptr ? node_->GetId() : 0;
    const long long nodesSolved = statInt_[TreeWorkerStatItemIntNodesSolved];
    const bool took = pool.Add(s, *globalCons_, *globalVars_, objConst_, nodeId, nodesSolved, method, true);
    if (took) {
        ++statInt_[TreeWorkerStatItemIntNumSol];
        ++statInt_[TreeWorkerStatItemIntNumSolDelta];
        nodeSolPool_->Add(s, *globalCons_, *globalVars_, objConst_, nodeId, nodesSolved, method, true);
    }
    if (took && polish) {
        MemAlloc* alloc = &tools_->GetMem()->GetMemAlloc();
        TvoVector<double> rows(static_cast<std::size_t>(m), 0.0,
                               MemStl<double>(alloc, MemStatMipTreeWorkers));
        TvoVector<double> cols(static_cast<std::size_t>(n), 0.0,
                               MemStl<double>(alloc, MemStatMipTreeWorkers));
        const long long nz = matrixByCol_->ApiGetNz();
        const long long limit = std::max(10 * nz, 30 * (static_cast<long long>(m) + n));
        const bool improved = g_improveStandIn != nullptr
                                  ? g_improveStandIn(s, rows.data(), cols.data(), g_improveStandInUser)
                                  : ImproveSolution(*tools_, m, n, *globalCons_, *globalVars_, *matrixByCol_,
                                                    tol, *matrixByRow_, s, rows.data(), cols.data(), limit);
        if (improved) {
            Sol<double> better(tools_.get());
            better.ExpandCons(m);
            better.ExpandVars(n);
            char* ks = better.ModifyKs();
            char* kx = better.ModifyKx();
            double* xs = better.ModifyXs();
            double* xx = better.ModifyXx();
            const double* c = localVars_->GetObj();
            double v = objConst_;
            for (int i = 0; i < m; ++i) {
                ks[i] = TvoStaSb;
                xs[i] = rows[static_cast<std::size_t>(i)];
            }
            for (int j = 0; j < n; ++j) {
                kx[j] = TvoStaSb;
                xx[j] = cols[static_cast<std::size_t>(j)];
                v += c[j] * xx[j];
            }
            better.SetDefined();
            AddSol2Pool(better, SolFoundImprove, v, false, false, true, false);
        }
    }
    statInt_[TreeWorkerStatItemIntNumSolInPool] = pool.GetSize();
    if (took) StatSetDb(TreeWorkerStatItemDbIncumbent, pool.GetObj(0));
    return took;
}

const RowColData& TreeWorker::ProblemCons() const {
    return branchCut_ != nullptr ? *branchCut_->GetConsData() : *globalCons_;
}

const RowColData& TreeWorker::ProblemVars() const {
    return branchCut_ != nullptr ? *branchCut_->GetVarsData() : *globalVars_;
}

void TreeWorker::ConvertSolToGlobal(Sol<double>& sol) {
    const int m = numCons_;
    const int n = numVars_;
    const double tol = dbParam_.GetElem(TvoPrmDbSimTolPrim).Get(1);
    const RowColData& problemCons = ProblemCons();
    const RowColData& problemVars = ProblemVars();

    // In place against the local data.
    CorrectKeys(sol.ModifyKx(), sol.GetXx(), *localVars_, n, tol);
    {
        char* ks = sol.ModifyKs();
        double* xs = sol.ModifyXs();
        double* dualCons = sol.ModifyDualCons();
        double* y = sol.ModifyY();
        const double* xx = sol.GetXx();
        for (int i = 0; i < m; ++i) {
            if (!InLocalRowList(i)) continue;
            ks[i] = TvoStaBa;
            xs[i] = RowActivity(*matrixByRow_, i, xx);
            dualCons[i] = 0.0;
            y[i] = 0.0;
        }
        CorrectKeys(ks, xs, *localCons_, m, tol);
    }

    // A cleared solution of the problem's sizes, against the problem's own data; the worker keeps
    // its storage.
    Sol<double>& out = *convertSol_;
    out.Clear(false);
    out.ExpandCons(m);
    out.ExpandVars(n);
    char* kx = out.ModifyKx();
    double* xx = out.ModifyXx();
    double* rc = out.ModifyRc();
    std::copy(sol.GetKx(), sol.GetKx() + n, kx);
    std::copy(sol.GetXx(), sol.GetXx() + n, xx);
    std::copy(sol.GetRc(), sol.GetRc() + n, rc);
    CorrectKeys(kx, xx, problemVars, n, tol);
    char* ks = out.ModifyKs();
    double* xs = out.ModifyXs();
    double* dualCons = out.ModifyDualCons();
    double* y = out.ModifyY();
    for (int i = 0; i < m; ++i) {
        if (InLocalRowList(i)) {
            ks[i] = TvoStaBa;
            xs[i] = RowActivity(*matrixByRow_, i, xx);
            dualCons[i] = 0.0;
            y[i] = 0.0;
        } else {
            ks[i] = sol.GetKs()[i];
            xs[i] = sol.GetXs()[i];
            dualCons[i] = sol.GetDualCons()[i];
            y[i] = sol.GetY()[i];
        }
    }
    CorrectKeys(ks, xs, problemCons, m, tol);
    // The caller's solution keeps its own storage.
    sol.Copy(out, false);
    sol.SetDefined();
    sol.SetSolStatus(TvoSolStatUnk);
}

bool TreeWorker::PoolRefusesConverted(const Sol<double>& sol) {
    // The conversion keeps the column values and gives the local rows their activities; the
    // other rows keep sol's values. Only rows with a cost reach the objective: a row without one
    // adds a zero, or a NaN when its value is not finite, and a point with a value that is not
    // finite fails the bounds test after the conversion anyway, so the offer is refused either
    // way and the row's value is not needed. Without any row cost the rows add nothing at all
    // (at most the sign of a zero objective moves, which no refusal test sees).
    const int m = numCons_;
    const int n = numVars_;
    const double* xx = sol.GetXx();
    const double* xs = sol.GetXs();
    const double* rowCost = globalCons_->GetObj();
    // The table's own record of a nonzero cost spares the scan at every offer; the table holds
    // exactly the problem's rows.
    const bool rowsCost = globalCons_->GetSize() == m
                              ? globalCons_->HasNonzeroObj()
                              : std::any_of(rowCost, rowCost + m, [](double c) { return c != 0.0; });
    if (rowsCost) {
        offerRows_.resize(static_cast<std::size_t>(m));
        for (int i = 0; i < m; ++i) {
            double v = 0.0;
            if (rowCost[i] != 0.0) v = InLocalRowList(i) ? RowActivity(*matrixByRow_, i, xx) : xs[i];
            offerRows_[static_cast<std::size_t>(i)] = v;
        }
    }
    const double obj = SolutionPool::Objective(*globalCons_, *globalVars_, objConst_, rowsCost ? m : 0,
                                               offerRows_.data(), n, xx);
    return ownPool_->Refuses(xx, n, obj, true);
}

void TreeWorker::TakeSolutionsOffered(const SolutionPool& source) {
    SolutionPool& own = *ownPool_;
    RefusedOfferRound& last = refusedOffers_;
    auto sameState = [&] {
        return last.source == &source && last.sourceGeneration == source.GetGeneration() &&
               last.ownGeneration == own.GetGeneration() &&
               last.consObjGeneration == globalCons_->GetObjGeneration() &&
               last.varsObjGeneration == globalVars_->GetObjGeneration() && last.objConst == objConst_;
    };
    if (last.valid && sameState()) {
        // The refusal's only trace, written again.
        if (last.offered) statInt_[TreeWorkerStatItemIntNumSolInPool] = own.GetSize();
        return;
    }
    // A round can be repeated from its outcome only when the refusal read nothing but the pools,
    // the costs and the constant: not with row costs, whose row values come from the local rows.
    bool repeatable = globalCons_->GetSize() == numCons_ && !globalCons_->HasNonzeroObj();
    bool offered = false;
    for (int i = 0; i < source.GetSize(); ++i) {
        if (own.HasSolId(source.GetSolId(i))) continue;
        offered = true;
        const Sol<double>& sol = source.ViewSolution(i);
        // The pool's own refusal test first, as AddSol2Pool starts with it for such an offer.
        if (PoolRefusesConverted(sol)) {
            statInt_[TreeWorkerStatItemIntNumSolInPool] = own.GetSize();
            continue;
        }
        repeatable = false;
        AddSol2Pool(sol, source.GetFoundMethod(i), source.GetObj(i), true, false, false, false);
    }
    last.valid = repeatable;
    if (!repeatable) return;
    last.offered = offered;
    last.source = &source;
    last.sourceGeneration = source.GetGeneration();
    last.ownGeneration = own.GetGeneration();
    last.consObjGeneration = globalCons_->GetObjGeneration();
    last.varsObjGeneration = globalVars_->GetObjGeneration();
    last.objConst = objConst_;
}

const Sol<double>& TreeWorker::GetIncumbent() const {
    if (ownPool_->GetSize() == 0) TVO_THROW(TvoRetPosBug);
    return ownPool_->ViewSolution(0);
}

}  // namespace tvo
