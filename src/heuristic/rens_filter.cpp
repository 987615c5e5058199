// The RENS variable filter: phase 1 narrows every integral column to a neighbourhood of its root
// LP value (a step-wide window around an integral value, about a tenth of the distance to each
// bound around a fractional one); phase 2 fixes integral columns, best ranked first, until few
// enough binaries stay free. Propagation carries every change into the other bounds.
#include <algorithm>
#include <cmath>
#include <vector>

#include "heuristic/rens.h"
#include "mip/domainpropagation.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/param.h"
#include "tools/randomgenerator.h"
#include "tools/tools.h"
#include "vector/vectors.h"

namespace tvo {

namespace {

// The multiple of step reached from x by rounding away from the origin's side the window grows
// to: up for a positive x, down otherwise.
double StepMultiple(double x, double step) {
    // With step 5, 17 gives 20, -7 gives -10 and 0 stays 0; a value already on a multiple is kept.
    return x > 0 ? step * std::ceil(x / step) : step * std::floor(x / step);
}

bool NearUnitRange(double lo, double up, double tol) {
    return std::fabs(lo) <= tol && std::fabs(up - 1.0) <= tol;
}

}  // namespace

// Take v = 7.3 in [0, 100] with step 1: fl is 7 and cl is 8, a tenth of the distances 7 and 92
// gives 0 and 9 whole units, and the window is [7, 17]. With step 5 the upper end moves on to 20.
// The two outputs are written only on success, so a caller must not use them after false.
bool RensFractionalWindow(double v, bool hasLo, double lower, bool hasUp, double upper, double il, double iu,
                          double step, double tolInt, double tolPrim, double& windowLo, double& windowUp) {
    const double fl = std::floor(v + tolInt);
    const double cl = std::ceil(v - tolInt);
    // tolInt comes off before the floor, so a distance of exactly 20 widens the window by 1 and
    // not by 2. A side without a bound has no distance to measure and takes a tenth of |v|
    // instead: 57.5 gives 5.
    const double a = hasLo ? std::floor(0.1 * (fl - lower) - tolInt) : std::floor(0.1 * std::fabs(v));
    const double b = hasUp ? std::floor(0.1 * (upper - cl) - tolInt) : std::floor(0.1 * std::fabs(v));
    // When fl already sits on the lower bound, a is floor(-tolInt) = -1. Without the cut at zero
    // the lower end would move up past v and the window would no longer contain it; the same holds
    // for b at the upper bound.
    double lo = fl - std::max(0.0, a);
    double up = cl + std::max(0.0, b);
    const bool coarse = step > 1.0 + tolPrim;
    if (coarse) {
        up = StepMultiple(up, step);
        // Rounding up to a multiple can pass the column's own bound: with step 5 and upper bound
        // 18, 17 becomes 20 and is cut back to 18.
        if (hasUp) up = std::min(up, upper);
    }
    if (iu < lo - tolPrim || up + tolPrim < il) {
        // The window misses the implied range: the tightest window around v instead, its upper
        // end on the step's lattice as above when the step is coarse.
        lo = fl;
        up = cl;
        if (coarse) {
            up = StepMultiple(cl, step);
            if (hasUp) up = std::min(up, upper);
        }
        // If even the integers next to v miss the implied range, there is no window to offer and
        // the column keeps its bounds.
        if (!(iu >= lo - tolPrim && up + tolPrim >= il)) return false;
    }
    windowLo = hasLo ? std::max(lower, lo) : lo;
    windowUp = hasUp ? std::min(upper, up) : up;
    return true;
}

bool HeuristicRens::Filter(SubMipVectors& v) {
    TVO_TRY {
        TreeWorker& w = *worker;
        const int rows = v.NumCons();
        const int cols = v.NumVars();
        Sol<double> lp(w.GetLpSol());
        const double* x = lp.GetXx();
        const double* rc = lp.GetRc();
        FilterPropagation prop(w, rows, cols, w.GetLpCons(), w.GetLpVars(), w.GetLpMatrixByCol(),
                               w.GetLpMatrixByRow(), std::max(10, static_cast<int>(0.05 * cols)));
        DomainPropagation& dp = prop.Get();
        dp.SetLpSol(&lp);
        const double tolInt = w.GetDbParam().GetElem(TvoPrmDbMipTolInt).Get(ParamCur);
        const double tolPrim = w.GetDbParam().GetElem(TvoPrmDbSimTolPrim).Get(ParamCur);
        RandomGenerator engine;
        SeedFilterEngine(engine, w);

        int nFree = 0;
        int numBin = 0;
        int fracBin = 0;
        int fracGen = 0;
        for (int j = 0; j < cols; ++j) {
            const auto at = static_cast<std::size_t>(j);
            if (v.varKeys[at] == TvoBndFx) continue;
            ++nFree;
            const char type = v.varTypes[at];
            // The raw LP value is tested here, before any clamping. The fractional counts become
            // lower limits of freeLimit and binLimit below, so neither limit can drop under the
            // number of fractional columns it covers.
            const bool frac = DistanceToInteger(x[j]) > tolInt;
            if (type == TvoVarTypeBin) {
                ++numBin;
                fracBin += frac ? 1 : 0;
            } else if (type == TvoVarTypeInt || type == TvoVarTypeSemiInt) {
                fracGen += frac ? 1 : 0;
            }
        }
        const int freeLimit = std::max(fracGen + fracBin, static_cast<int>(nFree * freeFraction));
        const int binLimit = std::max({20, fracBin, static_cast<int>(numBin * binaryFraction)});

        TvoVector<int> order = HeuristicVector<int>(w.GetTools());
        for (int j = 0; j < cols; ++j) order.push_back(j);
        ShuffleBackward(w.GetTools(), order.data(), cols);

        // Phase 1: narrowing.
        for (int j : order) {
            // Type, key and bounds are read at the visit and not ahead of the loop, because the
            // propagation of columns visited earlier may have changed them.
            const auto at = static_cast<std::size_t>(j);
            const char type = v.varTypes[at];
            const char key = v.varKeys[at];
            if (!IsIntegerType(type) || key == TvoBndFx) continue;
            const double value = ClampToColumn(v, j, x[j]);
            const double d = DistanceToInteger(value);
            double iu = 0.0;
            double il = 0.0;
            double step = 1.0;
            double lo = 0.0;
            double up = 0.0;
            bool narrowed = false;
            if (d <= tolInt) {
                // The call takes the upper end of the implied range first and the lower end
                // second. Columns follow the rows in the propagation's numbering, hence rows + j.
                dp.GetImpliedBounds(rows + j, &iu, &il, &step);
                up = HasUpBound(key) ? std::min(value + step, v.varUps[at]) : value + step;
                lo = HasLoBound(key) ? std::max(value - step, v.varLos[at]) : value - step;
                // For an integral value of 4 with step 1 in [0, 10] the window is [3, 5]. It is
                // dropped if it misses the implied range. A binary column is left to phase 2,
                // since one step around 0 or 1 covers its whole range anyway.
                narrowed = il - tolPrim <= up && lo <= iu + tolPrim && type != TvoVarTypeBin;
            } else if (type != TvoVarTypeBin) {
                dp.GetImpliedBounds(rows + j, &iu, &il, &step);
                // The operands must stay in this order: lo and up hold a window only once
                // RensFractionalWindow has returned true, and only then may the propagation be
                // asked about them.
                narrowed = RensFractionalWindow(value, HasLoBound(key), v.varLos[at], HasUpBound(key),
                                                v.varUps[at], il, iu, step, tolInt, tolPrim, lo, up) &&
                           dp.CanSetLoBound(rows + j, lo) && dp.CanSetUpBound(rows + j, up);
            }
            if (narrowed) {
                v.varLos[at] = lo;
                v.varUps[at] = up;
                // Both ends are finite now, even for a column that had one bound or none, so the
                // key becomes the ranged one.
                v.varKeys[at] = TvoBndRa;
                // An integer column narrowed to [0, 1] counts as binary from here on, in CountFree
                // as well as in the ranking. binLimit was derived from the types before the
                // narrowing and does not move with it.
                if (NearUnitRange(lo, up, tolInt)) v.varTypes[at] = TvoVarTypeBin;
            }
            // The synchronisation also runs for columns that were not narrowed. A false result
            // ends the whole filter, and the half-changed vectors must then be dropped.
            bool propagated = false;
            if (!prop.SyncColumn(v, j, propagated)) return false;
        }
        if (!prop.PropagateAll(v, true)) return false;
        FreeCounts counts = CountFree(v);

        // Phase 2: fixing, best ranked first.
        if (counts.bin + counts.genInt > 0) {
            TvoVector<IdxPair<double>> ranked = HeuristicVector<IdxPair<double>>(w.GetTools());
            for (int j = 0; j < cols; ++j) {
                const auto at = static_cast<std::size_t>(j);
                if (!IsIntegerType(v.varTypes[at])) continue;
                // Propagation may have shrunk further integer columns to [0, 1] after their visit
                // in phase 1; they are retyped before the ranking so that they are scored as
                // binaries.
                if (v.varTypes[at] != TvoVarTypeBin && v.varKeys[at] == TvoBndRa &&
                    NearUnitRange(v.varLos[at], v.varUps[at], tolPrim)) {
                    v.varTypes[at] = TvoVarTypeBin;
                    bool propagated = false;
                    if (!prop.SyncColumn(v, j, propagated)) return false;
                }
                const double value = ClampToColumn(v, j, x[j]);
                const double u = engine();
                // For a binary the distance term dominates: a reduced cost of 4 with u = 0.5
                // scores 5 * 1.05 = 5.25 at an integral value, while a distance of only 1e-9
                // already costs 1e6. The random factor mainly breaks ties between similar reduced
                // costs.
                double score = (std::fabs(rc[j]) + 1.0) * (0.1 * u + 1.0) - 1e15 * DistanceToInteger(value);
                // A positive score turns negative here and grows with the width: 5.25 on a range
                // of width 3 becomes -157.5, which places the column behind binaries with a
                // positive score.
                if (v.varTypes[at] != TvoVarTypeBin && v.varKeys[at] == TvoBndRa)
                    score *= -10.0 * (v.varUps[at] - v.varLos[at]);
                ranked.push_back({j, score});
            }
            std::sort(ranked.begin(), ranked.end(), IdxPairCmpDesc);
            int freeBin = counts.bin;
            for (const IdxPair<double>& e : ranked) {
                // The same threshold decides the final answer. As binLimit is at least 20, fixing
                // stops at 10 free binaries or earlier: a limit of 100 ends the loop once 90 are
                // left.
                if (!(freeBin > binLimit - 10)) break;
                const int j = e.idx;
                const auto at = static_cast<std::size_t>(j);
                const bool binary = v.varTypes[at] == TvoVarTypeBin;
                if (v.varKeys[at] == TvoBndFx) {
                    if (binary) --freeBin;
                    continue;
                }
                double iu = 0.0;
                double il = 0.0;
                double step = 1.0;
                // The implied range is fetched anew for each column because the fixings made
                // before it may have tightened it.
                dp.GetImpliedBounds(rows + j, &iu, &il, &step);
                const double value = ClampToColumn(v, j, x[j]);
                const double d = DistanceToInteger(value);
                auto inRange = [&](double y) { return il - tolPrim <= y && y <= iu + tolPrim; };
                double fix = 0.0;
                bool fixed = true;
                if (d < tolInt && inRange(value)) {
                    fix = value;
                } else if (d < 0.5 && inRange(std::floor(value + tolInt))) {
                    // For a value of 3.4 and the implied range [4, 6], the floor 3 is rejected
                    // here and the next branch takes the ceiling 4.
                    fix = std::floor(value + tolInt);
                } else if (inRange(std::ceil(value - tolInt))) {
                    // An exact half fails the d < 0.5 test above, so 2.5 tries 3 first and falls
                    // back to 2 in the branch after this one.
                    fix = std::ceil(value - tolInt);
                } else if (inRange(std::floor(value + tolInt))) {
                    fix = std::floor(value + tolInt);
                } else if (inRange(0.0)) {
                    fix = 0.0;
                } else {
                    // No candidate lies in the implied range, so the column stays free and its
                    // bounds are left alone.
                    fixed = false;
                }
                if (fixed) {
                    v.varLos[at] = fix;
                    v.varUps[at] = fix;
                    v.varKeys[at] = TvoBndFx;
                    if (binary) --freeBin;
                }
                bool propagated = false;
                if (!prop.SyncColumn(v, j, propagated)) return false;
                // One fixing can fix other binaries through propagation, which the single
                // decrement above does not see. Without the recount the loop would go on fixing
                // more columns than needed.
                if (propagated) freeBin = CountFree(v).bin;
            }
        }

        if (!prop.PropagateAll(v, true) || !prop.PropagateAll(v, true)) return false;
        counts = CountFree(v);
        if (counts.free > freeLimit - 10 && counts.genInt + counts.bin > 10) return false;
        return counts.bin <= binLimit - 10;
    }
    TVO_CATCH
}

}  // namespace tvo
