#include "simplex/solfeas.h"

#include <cmath>

#include "rowcol/fakerowcoldata.h"
#include "solution/sol.h"
#include "tarvo.h"
#include "tools/exc.h"

namespace tvo {

namespace {

inline bool HasLower(char k) {
    return k == TvoBndLo || k == TvoBndRa || k == TvoBndFx;
}
inline bool HasUpper(char k) {
    return k == TvoBndUp || k == TvoBndRa || k == TvoBndFx;
}

template <class T>
inline void RaiseTo(T& m, T v) {
    if (v > m) m = v;
}

// The primal rules over one family of items (rows or columns).
template <class SimReal>
void PrimalFeasItems(int count, bool columns, const char* stat, const SimReal* x, const char* keys,
                     const double* los, const double* ups, const char* types, SimReal tol,
                     SimReal& maxbasviol, SimReal& maxnonbasdev, SimReal& maxsbval, int& numbasviol,
                     int& numstaterr) {
    for (int i = 0; i < count; ++i) {
        const char s = stat[i];
        const char k = keys[i];
        const SimReal xi = x[i];
        if (s == TvoStaSb && columns) RaiseTo(maxsbval, static_cast<SimReal>(std::fabs(xi)));
        const char t = types[i];
        if ((t == TvoVarTypeSemiCont || t == TvoVarTypeSemiInt) && std::fabs(xi) < tol) continue;
        const SimReal lo = los[i];
        const SimReal up = ups[i];
        switch (s) {
            case TvoStaBa:
                if (HasLower(k)) {
                    RaiseTo(maxbasviol, lo - xi);
                    if (xi < lo - tol) ++numbasviol;
                }
                if (HasUpper(k)) {
                    RaiseTo(maxbasviol, xi - up);
                    if (xi > up + tol) ++numbasviol;
                }
                break;
            case TvoStaSb:
                if ((HasLower(k) && xi < lo - tol) || (HasUpper(k) && xi > up + tol)) ++numstaterr;
                break;
            case TvoStaLo:
                if (HasLower(k))
                    RaiseTo(maxnonbasdev, static_cast<SimReal>(std::fabs(lo - xi)));
                else
                    ++numstaterr;
                break;
            case TvoStaUp:
                if (HasUpper(k))
                    RaiseTo(maxnonbasdev, static_cast<SimReal>(std::fabs(xi - up)));
                else
                    ++numstaterr;
                break;
            case TvoStaFx:
                if (k == TvoBndFx)
                    RaiseTo(maxnonbasdev, static_cast<SimReal>(std::fabs(lo - xi)));
                else
                    ++numstaterr;
                break;
            default:  // TvoStaUn and unknown keys are not measured
                break;
        }
    }
}

// Whether a basic item's dual has the sign its bounds forbid: negative with no upper bound,
// positive with no lower bound.
template <class SimReal>
inline bool BasicSignViolated(char k, SimReal di) {
    if (di < 0) return k == TvoBndLo || k == TvoBndFr;
    return di > 0 && (k == TvoBndUp || k == TvoBndFr);
}

// The repair of one non-basic ranged item by a bound flip when its dual points the other way, and
// its measure and count after the repair.
template <class SimReal>
void FlipRangedItem(int i, char* stat, SimReal* x, SimReal di, const double* los, const double* ups,
                    const double* costs, SimReal tol, SimReal* objchange, SimReal& maxnonbasinf, int& numinf,
                    int& numflips) {
    const SimReal zero = 0;
    char s = stat[i];
    SimReal inf;
    switch (s) {
        case TvoStaFx:
            inf = 0;
            break;
        case TvoStaLo:
            inf = -di > zero ? -di : zero;
            break;
        case TvoStaUp:
            inf = di > zero ? di : zero;
            break;
        default:
            inf = std::fabs(di);
            break;
    }
    if (inf > tol) {
        if (di < 0) {
            if (s != TvoStaUp) {
                const SimReal up = ups[i];
                if (objchange != nullptr) *objchange += (up - x[i]) * static_cast<SimReal>(costs[i]);
                s = TvoStaUp;
                x[i] = up;
                ++numflips;
            }
        } else if (s != TvoStaLo) {
            const SimReal lo = los[i];
            if (objchange != nullptr) *objchange += (lo - x[i]) * static_cast<SimReal>(costs[i]);
            s = TvoStaLo;
            x[i] = lo;
            ++numflips;
        }
        stat[i] = s;
        inf = 0;
    }
    RaiseTo(maxnonbasinf, inf);
    switch (s) {
        case TvoStaFx:
            break;
        case TvoStaLo:
            if (di < -tol) ++numinf;
            break;
        case TvoStaUp:
            if (di > tol) ++numinf;
            break;
        default:
            if (di > tol || di < -tol) ++numinf;
            break;
    }
}

// The dual rules over one family of items, with the optional repair of ranged items by bound
// flips (kFlip). An item's measure is its dual's magnitude in the direction its status forbids
// (for a basic item: in the direction its bounds forbid); it counts when that exceeds tol, and
// |d| > tol is the same as d > tol || d < -tol for every tol.
//
// The maxima start at 0 and only grow, so a measure that is not above the maximum needs no
// clipping at 0, and an item with a zero dual changes nothing when 0 is within the tolerance:
// such items (most basic ones) are passed over at once. The running figures stay in locals, as
// the stores through stat and x could alias the outputs.
template <class SimReal, bool kFlip>
void DualFeasItems(int count, char* stat, SimReal* x, const SimReal* d, const char* keys, const double* los,
                   const double* ups, const double* costs, SimReal tol, SimReal* objchange,
                   SimReal& maxnonbasinfOut, SimReal& maxbassignviolOut, int& numinfOut, int& numflipsOut) {
    const SimReal zero = 0;
    const bool zeroFeasible = !(zero > tol) && !(zero < -tol);
    SimReal maxnonbasinf = maxnonbasinfOut;
    SimReal maxbassignviol = maxbassignviolOut;
    int numinf = numinfOut;
    int numflips = numflipsOut;
#pragma GCC unroll 2
    for (int i = 0; i < count; ++i) {
        const SimReal di = d[i];
        if (di == zero && zeroFeasible) continue;
        const char s = stat[i];
        if (s == TvoStaBa) {
            const SimReal a = std::fabs(di);
            if (a > tol) ++numinf;
            if (a > maxbassignviol && BasicSignViolated(keys[i], di)) maxbassignviol = a;
            continue;
        }
        if constexpr (kFlip) {
            if (keys[i] == TvoBndRa) {
                FlipRangedItem(i, stat, x, di, los, ups, costs, tol, objchange, maxnonbasinf, numinf,
                               numflips);
                continue;
            }
        }
        if (s == TvoStaFx) continue;
        const SimReal v = s == TvoStaLo ? -di : s == TvoStaUp ? di : std::fabs(di);
        RaiseTo(maxnonbasinf, v);
        if (v > tol) ++numinf;
    }
    maxnonbasinfOut = maxnonbasinf;
    maxbassignviolOut = maxbassignviol;
    numinfOut = numinf;
    numflipsOut = numflips;
}

}  // namespace

template <class SimReal>
void CalcSolPrimalFeas(Tools* /*tools*/, const int& m, const int& n, const FakeRowColData& cons,
                       const FakeRowColData& vars, const Matrix* /*amatrix*/, SimReal tol,
                       const Sol<SimReal>& sol, SimReal& maxbasviol, SimReal& maxnonbasdev, SimReal& maxsbval,
                       int& numbasviol, int& numstaterr) {
    TVO_TRY {
        maxbasviol = 0;
        maxnonbasdev = 0;
        maxsbval = 0;
        numbasviol = 0;
        PrimalFeasItems(m, false, sol.GetKs(), sol.GetXs(), cons.GetKeys(), cons.GetLos(), cons.GetUps(),
                        cons.GetTypes(), tol, maxbasviol, maxnonbasdev, maxsbval, numbasviol, numstaterr);
        PrimalFeasItems(n, true, sol.GetKx(), sol.GetXx(), vars.GetKeys(), vars.GetLos(), vars.GetUps(),
                        vars.GetTypes(), tol, maxbasviol, maxnonbasdev, maxsbval, numbasviol, numstaterr);
    }
    TVO_CATCH
}

template <class SimReal>
void CalcSolDualFeas(Tools* /*tools*/, const int& m, const int& n, const FakeRowColData& cons,
                     const FakeRowColData& vars, const Matrix* /*amatrix*/, SimReal tol, Sol<SimReal>& sol,
                     SimReal& maxnonbasinf, SimReal& maxbassignviol, int& numinf, int& numflips, bool flip,
                     SimReal* objchange) {
    TVO_TRY {
        maxnonbasinf = 0;
        maxbassignviol = 0;
        numinf = 0;
        const TvoSolStatus status = sol.GetSolStatus();
        char* ks = sol.ModifyKs();
        char* kx = sol.ModifyKx();
        SimReal* xs = sol.ModifyXs();
        SimReal* xx = sol.ModifyXx();
        int flips = 0;
        auto items = flip ? DualFeasItems<SimReal, true> : DualFeasItems<SimReal, false>;
        items(m, ks, xs, sol.GetY(), cons.GetKeys(), cons.GetLos(), cons.GetUps(), cons.GetObj(), tol,
              objchange, maxnonbasinf, maxbassignviol, numinf, flips);
        items(n, kx, xx, sol.GetRc(), vars.GetKeys(), vars.GetLos(), vars.GetUps(), vars.GetObj(), tol,
              objchange, maxnonbasinf, maxbassignviol, numinf, flips);
        numflips = flips;
        if (!flip) sol.SetSolStatus(status);
    }
    TVO_CATCH
}

template void CalcSolPrimalFeas<double>(Tools*, const int&, const int&, const FakeRowColData&,
                                        const FakeRowColData&, const Matrix*, double, const Sol<double>&,
                                        double&, double&, double&, int&, int&);
template void CalcSolPrimalFeas<long double>(Tools*, const int&, const int&, const FakeRowColData&,
                                             const FakeRowColData&, const Matrix*, long double,
                                             const Sol<long double>&, long double&, long double&,
                                             long double&, int&, int&);
template void CalcSolDualFeas<double>(Tools*, const int&, const int&, const FakeRowColData&,
                                      const FakeRowColData&, const Matrix*, double, Sol<double>&, double&,
                                      double&, int&, int&, bool, double*);
template void CalcSolDualFeas<long double>(Tools*, const int&, const int&, const FakeRowColData&,
                                           const FakeRowColData&, const Matrix*, long double,
                                           Sol<long double>&, long double&, long double&, int&, int&, bool,
                                           long double*);

}  // namespace tvo
