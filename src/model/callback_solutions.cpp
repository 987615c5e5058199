// Callback queries: the worker's solution pool, its node solutions and its root LP solution.
//
// Inside a worker a maximization is held as the minimization of the negated objective; node and
// root solutions go out and come in with the host's signs, pool entries as the pool stores them.
#include <cstddef>

#include "model/callbackquery.h"
#include "solution/sol.h"
#include "solution/solutionpool.h"
#include "tools/argcheck.h"
#include "tools/exc.h"
#include "tools/param.h"
#include "tree/treeworker.h"

namespace tvo {

namespace {

bool Maximizes(TreeWorker& w) {
    return w.GetIntParam().GetElem(TvoPrmIntObjSense).Get(ParamCur) == TvoObjSenseMax;
}

// The constraint arrays are needed when there are constraints, the variable arrays when there are
// variables.
template <class K, class V>
void RequireSolArrays(int m, int n, K* ks, V* xs, V* y, K* kx, V* xx, V* rc) {
    if (m > 0 && (ks == nullptr || xs == nullptr || y == nullptr)) TVO_THROW(TvoRetNullPtr);
    if (n > 0 && (kx == nullptr || xx == nullptr || rc == nullptr)) TVO_THROW(TvoRetNullPtr);
}

void RequireSize(const Sol<double>& s, int m, int n) {
    if (s.GetNumCons() < m || s.GetNumVars() < n) TVO_THROW(TvoRetPosBug);
}

// The duals and reduced costs go out negated for a maximization, as Sol::Maximization negates
// them; the worker's solution itself is only read.
void CopyOut(const Sol<double>& s, bool negateDuals, int m, int n, TvoStatusKey* ks, double* xs, double* y,
             TvoStatusKey* kx, double* xx, double* rc) {
    auto dual = [negateDuals](double v) { return negateDuals ? 0.0 - v : v; };
    for (int i = 0; i < m; ++i) {
        ks[i] = static_cast<TvoStatusKey>(s.GetKs()[i]);
        xs[i] = s.GetXs()[i];
        y[i] = dual(s.GetY()[i]);
    }
    for (int j = 0; j < n; ++j) {
        kx[j] = static_cast<TvoStatusKey>(s.GetKx()[j]);
        xx[j] = s.GetXx()[j];
        rc[j] = dual(s.GetRc()[j]);
    }
}

// Every key a status key (0 .. 5): 21 below, 20 above.
void CheckStatusKeys(int count, const TvoStatusKey* keys) {
    if (count > 0) TvoDebugArr(count, keys, TvoStaBegin, TvoStaEnd);
}

}  // namespace

Sol<double>& CallbackQuery::NodeSolution(int lp, int& m, int& n) {
    TreeWorker& w = Worker();
    Sol<double>& s = lp != 0 ? w.GetLpSol() : w.GetSolNodeLp();
    m = lp != 0 ? w.GetNumConsLp() : w.GetNumCons();
    n = lp != 0 ? w.GetNumVarsLp() : w.GetNumVars();
    RequireSize(s, m, n);
    return s;
}

void CallbackQuery::GetSolPoolSize(int* size) {
    TvoDebugNULL(size);
    *size = 0;
    if (h_.worker != nullptr) *size = h_.worker->GetSolutionPool().GetSize();
}

void CallbackQuery::GetSolPoolObj(int k, double* obj) {
    TvoDebugNULL(obj);
    // The pool refuses a position outside it (33).
    *obj = Worker().GetSolutionPool().GetObj(k);
}

void CallbackQuery::GetSolPool(int maxCount, int* count, double* xs, double* xx) {
    TvoDebugNULL(count);
    *count = 0;
    // Without a worker there is no pool to read.
    if (maxCount <= 0 || h_.worker == nullptr) return;
    SolutionPool& pool = h_.worker->GetSolutionPool();
    const int size = pool.GetSize();
    const int c = maxCount < size ? maxCount : size;
    bool missing = false;
    for (int k = 0; k < c && !missing; ++k) {
        const Sol<double>& s = pool.ViewSolution(k);
        const int m = s.GetNumCons();
        const int n = s.GetNumVars();
        if (xs != nullptr) {
            double* to = xs + static_cast<std::size_t>(k) * static_cast<std::size_t>(m);
            for (int i = 0; i < m; ++i) to[i] = s.GetXs()[i];
        } else if (m > 0) {
            missing = true;
        }
        if (xx != nullptr) {
            double* to = xx + static_cast<std::size_t>(k) * static_cast<std::size_t>(n);
            for (int j = 0; j < n; ++j) to[j] = s.GetXx()[j];
        } else if (n > 0) {
            missing = true;
        }
        ++*count;
    }
    if (missing) TVO_THROW(TvoRetNullPtr);
}

void CallbackQuery::AppendSolPool(int lp, const double* xs, const double* xx) {
    if (h_.worker == nullptr) return;
    TreeWorker& w = *h_.worker;
    const int m = w.GetNumCons();
    const int n = w.GetNumVars();
    if ((m > 0 && xs == nullptr) || (n > 0 && xx == nullptr)) TVO_THROW(TvoRetNullPtr);
    Sol<double> s(h_.tools != nullptr ? h_.tools : &w.GetTools());
    s.ExpandCons(m);
    s.ExpandVars(n);
    double* sx = s.ModifyXs();
    for (int i = 0; i < m; ++i) sx[i] = xs[i];
    double* vx = s.ModifyXx();
    for (int j = 0; j < n; ++j) vx[j] = xx[j];
    // Forced past the objective screen; checked (finite, feasible, integral) and improved.
    if (w.AddSol2Pool(s, SolFoundGiven, 0.0, true, lp == 1, true, true)) h_.heuristicResult = HeuRetFound;
}

void CallbackQuery::GetSolNodeLp(int lp, TvoStatusKey* ks, double* xs, double* y, TvoStatusKey* kx,
                                 double* xx, double* rc) {
    int m = 0;
    int n = 0;
    const Sol<double>& s = NodeSolution(lp, m, n);
    RequireSolArrays(m, n, ks, xs, y, kx, xx, rc);
    CopyOut(s, Maximizes(*h_.worker), m, n, ks, xs, y, kx, xx, rc);
}

void CallbackQuery::SetSolNodeLp(int lp, const TvoStatusKey* ks, const double* xs, const double* y,
                                 const TvoStatusKey* kx, const double* xx, const double* rc) {
    int m = 0;
    int n = 0;
    Sol<double>& s = NodeSolution(lp, m, n);
    RequireSolArrays(m, n, ks, xs, y, kx, xx, rc);
    CheckStatusKeys(m, ks);
    CheckStatusKeys(n, kx);
    if (DebugScans()) {
        TvoDebugVecA(m, xs, 1e30);
        TvoDebugVecA(m, y, 1e30);
        TvoDebugVecA(n, xx, 1e30);
        TvoDebugVecA(n, rc, 1e30);
    }
    char* sks = s.ModifyKs();
    double* sxs = s.ModifyXs();
    double* sy = s.ModifyY();
    double* sdual = s.ModifyDualCons();
    for (int i = 0; i < m; ++i) {
        sks[i] = static_cast<char>(ks[i]);
        sxs[i] = xs[i];
        sy[i] = y[i];
        sdual[i] = y[i];
    }
    char* skx = s.ModifyKx();
    double* sxx = s.ModifyXx();
    double* src = s.ModifyRc();
    for (int j = 0; j < n; ++j) {
        skx[j] = static_cast<char>(kx[j]);
        sxx[j] = xx[j];
        src[j] = rc[j];
    }
    if (Maximizes(*h_.worker)) s.Maximization();
}

void CallbackQuery::GetSolRootLp(TvoStatusKey* ks, double* xs, double* y, TvoStatusKey* kx, double* xx,
                                 double* rc) {
    TreeWorker& w = Worker();
    const int m = w.GetNumCons();
    const int n = w.GetNumVars();
    RequireSolArrays(m, n, ks, xs, y, kx, xx, rc);
    const Sol<double>& root = w.GetSolRootLp();
    RequireSize(root, m, n);
    CopyOut(root, Maximizes(w), m, n, ks, xs, y, kx, xx, rc);
}

}  // namespace tvo
