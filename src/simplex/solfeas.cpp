/*
 * Applies the per-item feasibility rules to all constraints and then to all variables, gathering
 * both passes in one set of figures. Each public function calls its item loop twice, and the
 * second call continues from the figures the first one left. The primal measure only reads the
 * solution, while the dual one takes writable arrays, because with flip it rewrites keys and
 * values of ranged items.
 */
#include "simplex/solfeas.h"

#include "rowcol/fakerowcoldata.h"
#include "simplex/solfeasitems.h"
#include "solution/sol.h"
#include "tarvo.h"
#include "tools/exc.h"

namespace tvo {

namespace {

using namespace feasitems;

// The primal rules over one family of items (rows or columns), the loop compiled with and
// without the type test of semi-continuous items.
template <class SimReal, bool kColumns>
void PrimalFeasItems(int count, const char* stat, const SimReal* x, const char* keys, const double* los,
                     const double* ups, const char* types, SimReal tol, PrimalTally<SimReal>& f) {
    // x points to the same type as the maxima in f and could alias them, so the loop works on a
    // local copy. Starting from f instead of zero carries the constraint figures into the variable
    // pass.
    PrimalTally<SimReal> t = f;
    if (AnySemi(count, types)) {
        // A semi-continuous item with |x| below tol returns before its bounds are read: with
        // bounds 2 and 10, x = 0 gives no violation.
        for (int i = 0; i < count; ++i)
            PrimalItem<SimReal, kColumns, true>(stat[i], keys[i], x[i], types, los, ups, i, tol, t);
    } else {
        // With lower bound 0 and tol 1e-6, a basic value of -0.5 raises maxbasviol to 0.5 and is
        // counted; -1e-9 can raise the maximum but is not counted.
        for (int i = 0; i < count; ++i)
            PrimalItem<SimReal, kColumns, false>(stat[i], keys[i], x[i], types, los, ups, i, tol, t);
    }
    f = t;
}

// The dual rules over one family of items, with the optional repair of ranged items by bound
// flips (kFlip).
template <class SimReal, bool kFlip>
void DualFeasItems(int count, char* stat, SimReal* x, const SimReal* d, const char* keys, const double* los,
                   const double* ups, const double* costs, SimReal tol, SimReal* objchange,
                   SimReal& maxnonbasinfOut, SimReal& maxbassignviolOut, int& numinfOut, int& numflipsOut) {
    SimReal maxnonbasinf = maxnonbasinfOut;
    SimReal maxbassignviol = maxbassignviolOut;
    int numinf = numinfOut;
    int numflips = numflipsOut;
#pragma GCC unroll 2
    // A ranged item at its lower bound 0, with upper bound 4, cost 2 and dual -3, measures 3 and
    // counts as infeasible without kFlip. With kFlip it moves to 4, adds (4 - 0) * 2 = 8 to
    // *objchange and counts only as a flip.
    for (int i = 0; i < count; ++i)
        DualItem<SimReal, kFlip>(i, stat, x, d[i], keys, los, ups, costs, tol, objchange, maxnonbasinf,
                                 maxbassignviol, numinf, numflips);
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
    // numstaterr seeds the tally, so 2 on entry and one new error give 3. With m or n at 0 the
    // solution's arrays may be null, and no item is read.
    TVO_TRY {
        PrimalTally<SimReal> f{0, 0, 0, 0, numstaterr};
        PrimalFeasItems<SimReal, false>(m, sol.GetKs(), sol.GetXs(), cons.GetKeys(), cons.GetLos(),
                                        cons.GetUps(), cons.GetTypes(), tol, f);
        PrimalFeasItems<SimReal, true>(n, sol.GetKx(), sol.GetXx(), vars.GetKeys(), vars.GetLos(),
                                       vars.GetUps(), vars.GetTypes(), tol, f);
        maxbasviol = f.maxbasviol;
        maxnonbasdev = f.maxnonbasdev;
        maxsbval = f.maxsbval;
        numbasviol = f.numbasviol;
        numstaterr = f.numstaterr;
    }
    TVO_CATCH
}

template <class SimReal>
void CalcSolDualFeas(Tools* /*tools*/, const int& m, const int& n, const FakeRowColData& cons,
                     const FakeRowColData& vars, const Matrix* /*amatrix*/, SimReal tol, Sol<SimReal>& sol,
                     SimReal& maxnonbasinf, SimReal& maxbassignviol, int& numinf, int& numflips, bool flip,
                     SimReal* objchange) {
    // The status must be read before the Modify calls, each of which sets it to TvoSolStatUnk.
    // After a run with flip it stays unknown. Flips change keys, xs and xx, but xb and the duals
    // are not recomputed here.
    TVO_TRY {
        const TvoSolStatus status = sol.GetSolStatus();
        char* ks = sol.ModifyKs();
        char* kx = sol.ModifyKx();
        SimReal* xs = sol.ModifyXs();
        SimReal* xx = sol.ModifyXx();
        maxnonbasinf = 0;
        maxbassignviol = 0;
        numinf = 0;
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

// The header only declares the templates, so callers link against these instantiations.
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
