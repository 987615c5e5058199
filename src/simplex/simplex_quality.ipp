// Simplex: primal and dual residuals, basic duals and the objective value of the run's solution.
// Included by simplex.cpp only.
#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "rowcol/fakerowcoldata.h"
#include "simplex/dualcheckmemo.h"
#include "simplex/simplex.h"
#include "simplex/solfeas.h"
#include "simplex/solfeasitems.h"
#include "simplex/storedvectors.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/param.h"

namespace tvo {

namespace {

// A row's start of the primal residual r = A xx - xs: -xs in long double.
template <class SimReal>
inline long double PrimalResidualStart(SimReal xs) {
    return -static_cast<long double>(xs);
}

template <class SimReal>
void StartPrimalResidual(int m, const SimReal* xs, long double* r) {
    for (int i = 0; i < m; ++i) r[i] = PrimalResidualStart(xs[i]);
}

// The largest magnitude of the residual r and its entries above tol. Each magnitude is rounded
// to SimReal before it is compared: rounding is monotone (and a NaN stays one, which no
// comparison takes), so the maximum is the rounded maximum of the long double magnitudes. For
// double the maximum then runs in SSE registers, not as an x87 compare-and-move chain.
template <class SimReal>
void MeasurePrimalResidual(int m, const long double* r, SimReal tol, SimReal& maxres, int& numres) {
    const long double ltol = tol;
    SimReal top = maxres;
    int count = numres;
#pragma GCC unroll 2
    for (int i = 0; i < m; ++i) {
        const long double a = std::fabs(r[i]);
        const SimReal rounded = static_cast<SimReal>(a);
        if (rounded > top) top = rounded;
        if (a > ltol) ++count;
    }
    maxres = top;
    numres = count;
}

// Column j's terms of the primal residual r alone, as ColumnResidualTerms adds them too.
template <class SimReal>
inline void ColumnPrimalTerms(const StoredVectors& cols, int j, SimReal xjs, long double* r) {
    if (xjs == 0) return;  // a NaN is processed
    const int* idx = cols.Idx(j);
    const double* val = cols.Val(j);
    const long double xj = xjs;
#pragma GCC unroll 4
    for (int e = 0, k = cols.Size(j); e < k; ++e) r[idx[e]] += xj * static_cast<long double>(val[e]);
}

// r = A xx - xs accumulated in long double: its largest magnitude and the entries above tol.
template <class SimReal>
void PrimalResidual(Tools* tools, int m, int n, const StoredVectors& cols, const SimReal* xs,
                    const SimReal* xx, SimReal tol, SimReal& maxres, int& numres) {
    if (m <= 0) return;
    SmartPtrPool<long double> pool(tools, 0, __FILE__, __LINE__);
    long double* r = pool.GetPtr();
    StartPrimalResidual(m, xs, r);
    for (int j = 0; j < n; ++j) ColumnPrimalTerms(cols, j, xx[j], r);
    MeasurePrimalResidual(m, r, tol, maxres, numres);
}

// A dual residual net of what rounding alone may leave: a unit in the last place of each value it
// compares. Duals near a node LP's infeasibility proof reach 1e14, where one unit of a long double
// is 1.5e-5: no refactorization brings the bare residual under the simplex's 1e-7, and every ratio
// test of the infeasible node failed on it until the run gave up in numerical trouble. A residual
// that is not finite stays as it is.
template <class SimReal>
inline SimReal BeyondRoundOff(SimReal e, long double allowance) {
    if (!std::isfinite(e)) return e;
    const long double net = static_cast<long double>(e) - allowance;
    return net > 0 ? static_cast<SimReal>(net) : SimReal(0);
}

// Whether a bare residual d, of values of magnitude up to big, can move neither the largest
// residual maxres nor the count above tol, read in SimReal alone. The residual net of its
// round-off lies between 0 and d (the allowance is not negative, and rounding is monotone), so d
// at most maxres and tol settles it. So does d within epsilon times big: each allowance below is
// at least that (its other terms are not negative), and the product is exact above the
// subnormal range. A NaN or an infinite d fails both tests. Nearly every item ends here, so the
// long double allowance is only taken where it may decide.
template <class SimReal>
inline bool ResidualCannotCount(SimReal d, SimReal big, SimReal maxres, SimReal tol) {
    if (d <= maxres && d <= tol) return true;
    constexpr SimReal eps = std::numeric_limits<SimReal>::epsilon();
    constexpr SimReal normalFloor = std::numeric_limits<SimReal>::min() / eps;
    return d == 0 || (big >= normalFloor && big <= std::numeric_limits<SimReal>::max() && d <= eps * big);
}

// The residual of y_i = c_i + pi_i net of its round-off, and its basic dual.
template <class SimReal>
inline void DualRowResidual(char ks, SimReal y, SimReal pi, double cs, SimReal tol, SimReal& maxbasdual,
                            SimReal& maxres, int& numres) {
    if (ks == TvoStaBa && std::fabs(y) > maxbasdual) maxbasdual = std::fabs(y);
    const SimReal d = std::fabs(y - static_cast<SimReal>(cs) - pi);
    if (ResidualCannotCount(d, std::max({std::fabs(y), std::fabs(static_cast<SimReal>(cs)), std::fabs(pi)}),
                            maxres, tol))
        return;
    const long double size = std::fabs(static_cast<long double>(y)) +
                             std::fabs(static_cast<long double>(cs)) +
                             std::fabs(static_cast<long double>(pi));
    const SimReal e = BeyondRoundOff(d, std::numeric_limits<SimReal>::epsilon() * size);
    if (e > maxres) maxres = e;
    if (e > tol) ++numres;
}

// The residuals of y = c + pi over the rows, and their largest basic dual.
template <class SimReal>
void DualRowResiduals(int m, const char* ks, const SimReal* y, const SimReal* pi, const double* cs,
                      SimReal tol, SimReal& maxbasdual, SimReal& maxres, int& numres) {
    for (int i = 0; i < m; ++i) DualRowResidual(ks[i], y[i], pi[i], cs[i], tol, maxbasdual, maxres, numres);
}

// The residual of rc_j = c_j - a_j^T pi from the column's sum a_j^T pi of k terms, net of its
// round-off (the sum's own in long double is taken on its value), and its basic dual.
template <class SimReal>
inline void DualColumnResidual(long double sum, int k, double cx, SimReal rc, char kx, SimReal tol,
                               SimReal& maxbasdual, SimReal& maxres, int& numres) {
    if (kx == TvoStaBa && std::fabs(rc) > maxbasdual) maxbasdual = std::fabs(rc);
    const SimReal s = static_cast<SimReal>(static_cast<long double>(cx) - sum);
    const SimReal d = std::fabs(rc - s);
    if (ResidualCannotCount(d, std::max(std::fabs(rc), std::fabs(s)), maxres, tol)) return;
    const long double allowance =
        (k + 2) * std::numeric_limits<long double>::epsilon() *
            (std::fabs(static_cast<long double>(cx)) + std::fabs(sum)) +
        std::numeric_limits<SimReal>::epsilon() *
            (std::fabs(static_cast<long double>(rc)) + std::fabs(static_cast<long double>(s)));
    const SimReal e = BeyondRoundOff(d, allowance);
    if (e > maxres) maxres = e;
    if (e > tol) ++numres;
}

// Residuals of y = c + pi (rows) and rc = c - a^T pi (columns), and the largest basic dual.
template <class SimReal>
void DualResiduals(int m, int n, const StoredVectors& cols, const char* ks, const char* kx, const SimReal* y,
                   const SimReal* rc, const SimReal* pi, const double* cs, const double* cx, SimReal tol,
                   SimReal& maxbasdual, SimReal& maxres, int& numres) {
    DualRowResiduals(m, ks, y, pi, cs, tol, maxbasdual, maxres, numres);
    for (int j = 0; j < n; ++j) {
        const int* idx = cols.Idx(j);
        const double* val = cols.Val(j);
        const int k = cols.Size(j);
        long double sum = 0;
#pragma GCC unroll 4
        for (int e = 0; e < k; ++e) sum += static_cast<long double>(val[e]) * pi[idx[e]];
        DualColumnResidual(sum, k, cx[j], rc[j], kx[j], tol, maxbasdual, maxres, numres);
    }
}

// Column j's terms of both residuals: its sum a_j^T pi for the dual residual as in DualResiduals,
// and its terms of the primal residual r as in PrimalResidual, each in the same order of
// operations.
template <class SimReal>
inline long double ColumnResidualTerms(const StoredVectors& cols, int j, const SimReal* pi, SimReal xjs,
                                       long double* r) {
    const int* idx = cols.Idx(j);
    const double* val = cols.Val(j);
    const int k = cols.Size(j);
    long double sum = 0;
    if (xjs == 0) {  // a NaN is processed
#pragma GCC unroll 4
        for (int e = 0; e < k; ++e) sum += static_cast<long double>(val[e]) * pi[idx[e]];
    } else {
        const long double xj = xjs;
#pragma GCC unroll 4
        for (int e = 0; e < k; ++e) {
            const int i = idx[e];
            const long double v = val[e];
            sum += v * pi[i];
            r[i] += xj * v;
        }
    }
    return sum;
}

// Everything the dual solution check reads besides the run's matrix, as its memo compares it:
// the tolerance, the matrix's address, duals, dual slacks and reduced costs, both costs, statuses
// and keys. The spans hold the addresses of tol and amatrix, which must outlive them.
constexpr int kDualCheckSpans = 11;

template <class SimReal>
void DualCheckInputs(const SimReal& tol, Matrix* const& amatrix, const Sol<SimReal>& sol,
                     const FakeRowColData& cons, const FakeRowColData& vars, int rows, int cols,
                     DualCheckMemo::Span (&spans)[kDualCheckSpans]) {
    const std::size_t m = static_cast<std::size_t>(rows > 0 ? rows : 0);
    const std::size_t n = static_cast<std::size_t>(cols > 0 ? cols : 0);
    spans[0] = {&tol, sizeof tol};
    spans[1] = {&amatrix, sizeof amatrix};
    spans[2] = {sol.GetY(), m * sizeof(SimReal)};
    spans[3] = {sol.GetRc(), n * sizeof(SimReal)};
    spans[4] = {sol.GetDualCons(), m * sizeof(SimReal)};
    spans[5] = {vars.GetObj(), n * sizeof(double)};
    spans[6] = {cons.GetObj(), m * sizeof(double)};
    spans[7] = {sol.GetKs(), m};
    spans[8] = {sol.GetKx(), n};
    spans[9] = {cons.GetKeys(), m};
    spans[10] = {vars.GetKeys(), n};
}

}  // namespace

template <class SimReal>
void Simplex<SimReal>::SimCheckPrimSolQuality(SimReal& maxbasviol, SimReal& maxnonbasdev, SimReal& maxsbval,
                                              SimReal& maxresidual, int& numbasviol, int& numresidual,
                                              bool raise) {
    TVO_TRY {
        const SimReal tol = prmdb_->GetElem(TvoPrmDbSimTolPrim).Get(ParamCur);
        maxbasviol = 0;
        maxnonbasdev = 0;
        maxsbval = 0;
        maxresidual = 0;
        numbasviol = 0;
        numresidual = 0;
        int numstaterr = 0;
        CalcSolPrimalFeas<SimReal>(tools_, cons_, vars_, *fakecons_, *fakevars_, amatrix_, tol, *sol_,
                                   maxbasviol, maxnonbasdev, maxsbval, numbasviol, numstaterr);
        if (cons_ > 0) {
            const StoredVectors cols = vars_ > 0 ? ReadStoredVectors(*amatrix_) : StoredVectors();
            PrimalResidual(tools_, cons_, vars_, cols, sol_->GetXs(), sol_->GetXx(), tol, maxresidual,
                           numresidual);
        }
        if (raise && numstaterr > 0) TVO_THROW(TvoRetPosBug);
    }
    TVO_CATCH
}

template <class SimReal>
void Simplex<SimReal>::SimCheckDualSolQuality(SimReal& maxnonbasinf, SimReal& maxbassignviol,
                                              SimReal& maxbasdual, SimReal& maxresidual, int& numinf,
                                              int& numresidual, int& numflips, bool flip,
                                              SimReal* objchange) {
    TVO_TRY {
        const SimReal tol = prmdb_->GetElem(TvoPrmDbSimTolDual).Get(ParamCur);
        maxnonbasinf = 0;
        maxbassignviol = 0;
        maxbasdual = 0;
        maxresidual = 0;
        numinf = 0;
        numresidual = 0;
        // Everything the figures are read from besides the run's matrix. Bound flips would come
        // from the statuses, keys and duals alone, so bounds and values need no copy: a check
        // that flipped nothing is kept, and equal inputs flip nothing again. With nothing to flip
        // the flipping and the plain check measure alike.
        DualCheckMemo* memo = dualcheckrun_ != 0 ? dualcheckmemo_ : nullptr;
        DualCheckMemo::Span spans[kDualCheckSpans];
        DualCheckInputs(tol, amatrix_, *sol_, *fakecons_, *fakevars_, cons_, vars_, spans);
        constexpr int numSpans = kDualCheckSpans;
        DualCheckMemo::Figures kept;
        if (memo != nullptr && memo->Find(dualcheckrun_, spans, numSpans, kept)) {
            // The record is marked as the check marks it.
            const TvoSolStatus status = sol_->GetSolStatus();
            sol_->ModifyKs();
            sol_->ModifyKx();
            sol_->ModifyXs();
            sol_->ModifyXx();
            if (!flip) sol_->SetSolStatus(status);
            maxnonbasinf = static_cast<SimReal>(kept.maxnonbasinf);
            maxbassignviol = static_cast<SimReal>(kept.maxbassignviol);
            maxbasdual = static_cast<SimReal>(kept.maxbasdual);
            maxresidual = static_cast<SimReal>(kept.maxresidual);
            numinf = kept.numinf;
            numresidual = kept.numresidual;
            numflips = 0;
            return;
        }
        CalcSolDualFeas<SimReal>(tools_, cons_, vars_, *fakecons_, *fakevars_, amatrix_, tol, *sol_,
                                 maxnonbasinf, maxbassignviol, numinf, numflips, flip, objchange);
        const StoredVectors cols = vars_ > 0 ? ReadStoredVectors(*amatrix_) : StoredVectors();
        DualResiduals(cons_, vars_, cols, sol_->GetKs(), sol_->GetKx(), sol_->GetY(), sol_->GetRc(),
                      sol_->GetDualCons(), fakecons_->GetObj(), fakevars_->GetObj(), tol, maxbasdual,
                      maxresidual, numresidual);
        if (memo != nullptr) {
            if (numflips == 0) {
                kept.maxnonbasinf = maxnonbasinf;
                kept.maxbassignviol = maxbassignviol;
                kept.maxbasdual = maxbasdual;
                kept.maxresidual = maxresidual;
                kept.numinf = numinf;
                kept.numresidual = numresidual;
                memo->Store(dualcheckrun_, spans, numSpans, kept);
            } else {
                memo->Forget();
            }
        }
    }
    TVO_CATCH
}

template <class SimReal>
void Simplex<SimReal>::SimCheckSolQuality(SimReal& maxnonbasinf, SimReal& maxbassignviol, SimReal& maxbasdual,
                                          SimReal& maxdualres, SimReal& maxbasviol, SimReal& maxnonbasdev,
                                          SimReal& maxsbval, SimReal& maxprimres) {
    TVO_TRY {
        const int m = cons_;
        const int n = vars_;
        if (m <= 0) {
            int numinf = 0, numdualres = 0, numflips = 0, numbasviol = 0, numprimres = 0;
            SimCheckDualSolQuality(maxnonbasinf, maxbassignviol, maxbasdual, maxdualres, numinf, numdualres,
                                   numflips, false, nullptr);
            SimCopyXbToSol();
            SimCheckPrimSolQuality(maxbasviol, maxnonbasdev, maxsbval, maxprimres, numbasviol, numprimres,
                                   true);
            return;
        }
        // The dual check, the residuals and the primal check in one pass over the rows and one over
        // the columns, each figure taking its items in the order of the separate checks. The dual
        // check reads no primal values, so it may follow the copy of the basic values; its record
        // on the solution (the status set again on leaving, which keeps or frees the rays) comes
        // first as before, and the copy then marks the solution changed as it does after the check.
        sol_->SetSolStatus(sol_->GetSolStatus());
        SimCopyXbToSol();
        const SimReal toldual = prmdb_->GetElem(TvoPrmDbSimTolDual).Get(ParamCur);
        const SimReal tolprim = prmdb_->GetElem(TvoPrmDbSimTolPrim).Get(ParamCur);
        SimReal nonbasinf = 0;
        SimReal bassignviol = 0;
        int numinf = 0;
        int numflips = 0;
        feasitems::PrimalTally<SimReal> prim{0, 0, 0, 0, 0};
        SimReal basdual = 0;
        SimReal dualres = 0;
        int numdualres = 0;
        // Without flips the dual rules write nothing: the status arrays are only read.
        char* ks = const_cast<char*>(sol_->GetKs());
        char* kx = const_cast<char*>(sol_->GetKx());
        const SimReal* xs = sol_->GetXs();
        const SimReal* xx = sol_->GetXx();
        const SimReal* y = sol_->GetY();
        const SimReal* rc = sol_->GetRc();
        const SimReal* pi = sol_->GetDualCons();
        const char* rowKeys = fakecons_->GetKeys();
        const char* rowTypes = fakecons_->GetTypes();
        const double* rowLos = fakecons_->GetLos();
        const double* rowUps = fakecons_->GetUps();
        const double* cs = fakecons_->GetObj();
        const char* colKeys = fakevars_->GetKeys();
        const char* colTypes = fakevars_->GetTypes();
        const double* colLos = fakevars_->GetLos();
        const double* colUps = fakevars_->GetUps();
        const double* cx = fakevars_->GetObj();

        // The dual figures of a check of these inputs kept by this run are the ones the dual half
        // would measure (without flips, as a check that flipped nothing is kept); the passes then
        // take the primal half alone.
        DualCheckMemo* memo = dualcheckrun_ != 0 ? dualcheckmemo_ : nullptr;
        DualCheckMemo::Figures kept;
        bool known = false;
        if (memo != nullptr) {
            DualCheckMemo::Span spans[kDualCheckSpans];
            DualCheckInputs(toldual, amatrix_, *sol_, *fakecons_, *fakevars_, cons_, vars_, spans);
            known = memo->Find(dualcheckrun_, spans, kDualCheckSpans, kept);
        }

        SmartPtrPool<long double> pool(tools_, 0, __FILE__, __LINE__);
        long double* r = pool.GetPtr();
        const StoredVectors cols = n > 0 ? ReadStoredVectors(*amatrix_) : StoredVectors();
        // Each pass is compiled with and without the type test of semi-continuous items, and with
        // and without the dual half.
        auto rowPass = [&](auto semi, auto dual) {
            for (int i = 0; i < m; ++i) {
                if constexpr (decltype(dual)::value) {
                    feasitems::DualItem<SimReal, false>(i, ks, nullptr, y[i], rowKeys, nullptr, nullptr,
                                                        nullptr, toldual, nullptr, nonbasinf, bassignviol,
                                                        numinf, numflips);
                    DualRowResidual(ks[i], y[i], pi[i], cs[i], toldual, basdual, dualres, numdualres);
                }
                feasitems::PrimalItem<SimReal, false, decltype(semi)::value>(
                    ks[i], rowKeys[i], xs[i], rowTypes, rowLos, rowUps, i, tolprim, prim);
                r[i] = PrimalResidualStart(xs[i]);
            }
        };
        auto columnPass = [&](auto semi, auto dual) {
            for (int j = 0; j < n; ++j) {
                if constexpr (decltype(dual)::value)
                    feasitems::DualItem<SimReal, false>(j, kx, nullptr, rc[j], colKeys, nullptr, nullptr,
                                                        nullptr, toldual, nullptr, nonbasinf, bassignviol,
                                                        numinf, numflips);
                feasitems::PrimalItem<SimReal, true, decltype(semi)::value>(
                    kx[j], colKeys[j], xx[j], colTypes, colLos, colUps, j, tolprim, prim);
                if constexpr (decltype(dual)::value) {
                    const long double sum = ColumnResidualTerms(cols, j, pi, xx[j], r);
                    DualColumnResidual(sum, cols.Size(j), cx[j], rc[j], kx[j], toldual, basdual, dualres,
                                       numdualres);
                } else {
                    ColumnPrimalTerms(cols, j, xx[j], r);
                }
            }
        };
        auto passes = [&](auto dual) {
            if (feasitems::AnySemi(m, rowTypes))
                rowPass(std::true_type(), dual);
            else
                rowPass(std::false_type(), dual);
            if (feasitems::AnySemi(n, colTypes))
                columnPass(std::true_type(), dual);
            else
                columnPass(std::false_type(), dual);
        };
        if (known) {
            passes(std::false_type());
            nonbasinf = static_cast<SimReal>(kept.maxnonbasinf);
            bassignviol = static_cast<SimReal>(kept.maxbassignviol);
            basdual = static_cast<SimReal>(kept.maxbasdual);
            dualres = static_cast<SimReal>(kept.maxresidual);
        } else {
            passes(std::true_type());
        }
        maxnonbasinf = nonbasinf;
        maxbassignviol = bassignviol;
        maxbasdual = basdual;
        maxdualres = dualres;
        maxbasviol = prim.maxbasviol;
        maxnonbasdev = prim.maxnonbasdev;
        maxsbval = prim.maxsbval;
        maxprimres = 0;
        int numprimres = 0;
        MeasurePrimalResidual(m, r, tolprim, maxprimres, numprimres);
        if (prim.numstaterr > 0) TVO_THROW(TvoRetPosBug);
    }
    TVO_CATCH
}

template <class SimReal>
SimReal Simplex<SimReal>::SimCalcObj(bool noconst) {
    TVO_TRY {
        const int m = cons_;
        const int* head = sol_->GetBasisHead();
        const SimReal* xb = sol_->GetXb();
        const SimReal* xs = sol_->GetXs();
        const SimReal* xx = sol_->GetXx();
        const char* ks = sol_->GetKs();
        const char* kx = sol_->GetKx();
        const double* cs = fakecons_->GetObj();
        const double* cx = fakevars_->GetObj();
        SimReal sum = 0;
        // Unrolled (the sum keeps its order): the objective is taken at every update of the run.
#pragma GCC unroll 2
        for (int p = 0; p < m; ++p) {
            const int h = head[p];
            sum += xb[p] * static_cast<SimReal>(h < m ? cs[h] : cx[h - m]);
            if (ks[p] != TvoStaBa) sum += xs[p] * static_cast<SimReal>(cs[p]);
        }
        const int n = vars_;
#pragma GCC unroll 2
        for (int j = 0; j < n; ++j)
            if (kx[j] != TvoStaBa) sum += xx[j] * static_cast<SimReal>(cx[j]);
        if (!noconst) sum += static_cast<SimReal>(objconst_);
        return sum;
    }
    TVO_CATCH
}

}  // namespace tvo
