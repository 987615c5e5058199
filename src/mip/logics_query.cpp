// Bound queries of the logic store: implied bounds of one item on another, and the strongest or
// closest variable bound of an item at a solution.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "mip/logics.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tarvo.h"
#include "tools/exc.h"

namespace tvo {

namespace {

// Value of item v at sol: a constraint activity or a variable value.
double ItemValue(const Sol<double>& sol, int v) {
    // Items below m are rows and the rest are columns: with m = 3, item 5 is column 2. The
    // solution must therefore have the same number of rows as the store.
    const int m = sol.GetNumCons();
    return v < m ? sol.GetXs()[v] : sol.GetXx()[v - m];
}

// Decides whether partner v with constant c may be used for item; each filter that is switched on
// can only reject.
bool PassesFilters(int item, int v, double c, const Sol<double>& sol, bool onlyHigher, bool onlyZeroCst,
                   const RowColData* vars) {
    if (onlyHigher && v <= item) return false;
    // An exact comparison without tolerance: a constant of 1e-12 is rejected.
    if (onlyZeroCst && !(c == 0.0)) return false;
    // A null vars switches the binary filter off. Otherwise a row partner, whose j is negative, is
    // rejected before the type array is read.
    if (vars != nullptr) {
        const int j = v - sol.GetNumCons();
        if (j < 0 || vars->GetTypes()[j] != TvoVarTypeBin) return false;
    }
    return true;
}

}  // namespace

// The key tells which bound x sits at: lower, ranged and fixed keys read the store for x at its
// lower bound, every other key the one for the upper. side and y are passed on unchanged.
double Logics::GetImpliedBound(int x, char key, char side, int y) const {
    TVO_TRY {
        // Read as signed whatever the platform's char: a negative key selects the upper store.
        const signed char k = static_cast<signed char>(key);
        const bool atLower = k == TvoBndLo || k == TvoBndRa || k == TvoBndFx;
        return (atLower ? implGraphLo_ : implGraphUp_).GetImpliedBound(x, side, y);
    }
    TVO_CATCH
}

// Asks the clique store alone; implications held in the two graphs do not enter the answer.
double Logics::GetCliqueImpliedBound(int x, bool xAtUpper, bool upperWanted, int y) {
    TVO_TRY {
        return cliques_.GetImpliedBound(x, xAtUpper, upperWanted, y);
    }
    TVO_CATCH
}

// Scans the item's variable bounds for the tightest at sol: the smallest value for upper bounds,
// the largest for lower ones. If none passes the filters, *best keeps its start value of plus or
// minus DBL_MAX and the other outputs are not written, so callers must look at *best first.
template <bool Upper>
void Logics::BestVarBound(int item, double* best, int* partner, double* coef, double* cst,
                          const Sol<double>& sol, bool onlyHigher, bool onlyZeroCst,
                          const RowColData* vars) const {
    *best = Upper ? DBL_MAX : -DBL_MAX;
    double bestFrac = 0.0;
    const VariableBoundsElem& e = (Upper ? varBoundsUp_ : varBoundsLo_).At(item);
    for (int p = 0; p < e.GetNum(); ++p) {
        const int v = e.GetIdx()[p];
        const double a = e.GetCoef()[p];
        const double c = e.GetConst()[p];
        if (!PassesFilters(item, v, c, sol, onlyHigher, onlyZeroCst, vars)) continue;
        const double xv = ItemValue(sol, v);
        // For x <= 5b + 2 at b = 0.4 this is 4.
        const double value = c + a * xv;
        double frac = std::fabs(xv - std::floor(xv));
        // Distance to the nearest integer, from 0 to 0.5: a partner at 2.75 gives 0.25.
        frac = std::min(frac, 1.0 - frac);
        // Of two bounds equal within 1e-5, the one on the less integral partner is preferred.
        const bool better = Upper ? value < *best - 1e-5 : value > *best + 1e-5;
        // A tie may replace the bound by one that is weaker by less than 1e-5. bestFrac always
        // belongs to the bound now held, so it can also fall when a clearly better bound comes.
        if (better || (std::fabs(value - *best) < 1e-5 && frac > bestFrac)) {
            *best = value;
            *partner = v;
            *coef = a;
            *cst = c;
            bestFrac = frac;
        }
    }
}

// Picks the bound whose value at sol is nearest to target, on either side of it: for target 3 and
// values 2.5 and 4 it takes 2.5. As in the search for the best bound, the partner, coefficient and
// constant stay unwritten when nothing passes the filters.
template <bool Upper>
void Logics::ClosestVarBound(int item, double* value, int* partner, double* coef, double* cst, double target,
                             const Sol<double>& sol, bool onlyHigher, bool onlyZeroCst,
                             const RowColData* vars) const {
    *value = Upper ? DBL_MAX : -DBL_MAX;
    const VariableBoundsElem& e = (Upper ? varBoundsUp_ : varBoundsLo_).At(item);
    for (int p = 0; p < e.GetNum(); ++p) {
        const int v = e.GetIdx()[p];
        const double a = e.GetCoef()[p];
        const double c = e.GetConst()[p];
        if (!PassesFilters(item, v, c, sol, onlyHigher, onlyZeroCst, vars)) continue;
        const double candidate = c + a * ItemValue(sol, v);
        // Strict, so among equally distant bounds the first one stored stays.
        if (std::fabs(*value - target) > std::fabs(candidate - target)) {
            *value = candidate;
            *partner = v;
            *coef = a;
            *cst = c;
        }
    }
}

// The tightest lower bound is the one with the largest value at sol; -DBL_MAX in *best means none
// was found.
void Logics::GetBestVarLoBound(int item, double* best, int* partner, double* coef, double* cst,
                               const Sol<double>& sol, bool onlyHigher, bool onlyZeroCst,
                               const RowColData* vars) const {
    BestVarBound<false>(item, best, partner, coef, cst, sol, onlyHigher, onlyZeroCst, vars);
}

// The tightest upper bound is the one with the smallest value at sol; DBL_MAX in *best means none
// was found.
void Logics::GetBestVarUpBound(int item, double* best, int* partner, double* coef, double* cst,
                               const Sol<double>& sol, bool onlyHigher, bool onlyZeroCst,
                               const RowColData* vars) const {
    BestVarBound<true>(item, best, partner, coef, cst, sol, onlyHigher, onlyZeroCst, vars);
}

// Only the item's lower bounds are searched, though the one chosen may lie above target.
void Logics::GetClosestVarLoBound(int item, double* value, int* partner, double* coef, double* cst,
                                  double target, const Sol<double>& sol, bool onlyHigher, bool onlyZeroCst,
                                  const RowColData* vars) const {
    ClosestVarBound<false>(item, value, partner, coef, cst, target, sol, onlyHigher, onlyZeroCst, vars);
}

// Only the item's upper bounds are searched, though the one chosen may lie below target.
void Logics::GetClosestVarUpBound(int item, double* value, int* partner, double* coef, double* cst,
                                  double target, const Sol<double>& sol, bool onlyHigher, bool onlyZeroCst,
                                  const RowColData* vars) const {
    ClosestVarBound<true>(item, value, partner, coef, cst, target, sol, onlyHigher, onlyZeroCst, vars);
}

}  // namespace tvo
