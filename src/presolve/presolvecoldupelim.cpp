// One column merged into a parallel column of parallel cost, and its split in postsolve.
#include <algorithm>
#include <cmath>

#include "matrix/matrix.h"
#include "presolve/internpresolve.h"
#include "presolve/postsolveworkwrapper.h"
#include "presolve/presolveduplicates.h"
#include "presolve/presolvescale.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "solution/solutionpool.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"

namespace tvo {

namespace {

// Both columns forget what the logic store recorded about them (columns follow the rows there).
void DropColumnsFromLogics(InternPresolve& presolve, const RowColData& vars, int numCons, int p, int o) {
    // Rows come first in the logic store, so with 10 rows column 2 is item 12.
    DropScaledFromLogics(presolve, numCons + p, vars.GetTypes()[p] == TvoVarTypeBin, false);
    DropScaledFromLogics(presolve, numCons + o, vars.GetTypes()[o] == TvoVarTypeBin, false);
}

}  // namespace

// Needs column p to equal t times column o, in coefficients and in cost, so that x_o + t * x_p can
// stand for both. The data of both columns is saved first: o still has its own bounds here, and
// TryMerge writes the merged ones only after this returns. The solutions are shifted before p is
// cleared, because PresolveSol still reads p's cost. Afterwards p is fixed at zero with zero cost,
// the form that PresolveCompress takes out.
void PresolveColumnDupElim::Presolve(int p, int o, double t, PresolveStats& stats,
                                     PresolveWorkWrapper& work) {
    (void)stats;
    TVO_TRY {
        RowColData& vars = *work.varsData_;
        removedCol = p;
        keptCol = o;
        removedKey = vars.GetKeys()[p];
        removedLo = vars.GetLos()[p];
        removedUp = vars.GetUps()[p];
        removedObj = vars.GetObj()[p];
        keptKey = vars.GetKeys()[o];
        keptLo = vars.GetLos()[o];
        keptUp = vars.GetUps()[o];
        keptObj = vars.GetObj()[o];
        DropColumnsFromLogics(*work.presolve_, vars, *work.numCons_, p, o);
        ratio = t;
        work.ForEachSol([&](Sol<double>& s) { PresolveSol(s, work); });
        vars.SetKeyI(p, TvoBndFx);
        vars.SetLoI(p, 0);
        vars.SetUpI(p, 0);
        vars.SetObjI(p, 0);
        work.presolve_->CountAction(ActColumnDupElim);
    }
    TVO_CATCH
}

// Moves p's value onto o. With t = 2, x_p = 3 and x_o = 1 the merged column gets 7 and p gets 0.
void PresolveColumnDupElim::PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work) {
    double* xx = sol.ModifyXx();
    char* kx = sol.ModifyKx();
    double* xs = sol.ModifyXs();
    sol.ModifyDualCons();
    sol.ModifyY();
    double* rc = sol.ModifyRc();
    if (xx == nullptr || kx == nullptr || xs == nullptr || rc == nullptr) return;
    const int p = removedCol, o = keptCol;
    const double t = ratio;
    const double v = xx[p];
    const Matrix& mc = *work.matrix_;
    // As column p is t times column o, the two loops cancel up to rounding. Running them keeps the
    // activities in line with the stored coefficients of the column that now carries the value.
    if (v != 0.0) {
        for (int k = 0; k < mc.GetVecLen(p); ++k) xs[mc.GetVecIdx(p)[k]] -= mc.GetVecVal(p)[k] * v;
        for (int k = 0; k < mc.GetVecLen(o); ++k) xs[mc.GetVecIdx(o)[k]] += mc.GetVecVal(o)[k] * t * v;
    }
    const RowColData& vars = *work.varsData_;
    // A reduced cost is the cost less the dual part. The cost of p is about to become zero, so it
    // is taken off here while it can still be read.
    rc[p] -= vars.GetObj()[p];
    xx[o] += t * v;
    xx[p] = 0;
    // Basic wins over superbasic, and either wins over a status at a bound. If both columns were
    // basic, only o stays basic.
    if (kx[p] == TvoStaBa || kx[o] == TvoStaBa)
        kx[o] = TvoStaBa;
    else if (kx[p] == TvoStaSb || kx[o] == TvoStaSb)
        kx[o] = TvoStaSb;
    if (kx[o] != TvoStaBa && kx[o] != TvoStaSb) {
        const double tp = work.tolPrim_;
        const char key = vars.GetKeys()[o];
        if (HasLoBound(key) && std::fabs(xx[o] - vars.GetLos()[o]) < tp) kx[o] = TvoStaLo;
        if (HasUpBound(key) && std::fabs(xx[o] - vars.GetUps()[o]) < tp) kx[o] = TvoStaUp;
    }
    kx[p] = TvoStaFx;
}

// Puts the saved data of both columns back, then splits the merged value in the working solution
// and, if there is a pool, in its solutions. The split takes bounds and ratio from this record,
// not from the restored table.
void PresolveColumnDupElim::Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) {
    TVO_TRY {
        RowColData& vars = *post.vars_;
        vars.SetKeyI(removedCol, removedKey);
        vars.SetLoI(removedCol, removedLo);
        vars.SetUpI(removedCol, removedUp);
        vars.SetObjI(removedCol, removedObj);
        vars.SetKeyI(keptCol, keptKey);
        vars.SetLoI(keptCol, keptLo);
        vars.SetUpI(keptCol, keptUp);
        vars.SetObjI(keptCol, keptObj);
        DropColumnsFromLogics(*post.presolve_, vars, *post.numCons_, removedCol, keptCol);
        PostsolveSol(*post.sol_, stats, post);
        if (post.solPool_ != nullptr)
            for (int s = 0; s < post.solPool_->GetSize(); ++s)
                PostsolveSol(post.solPool_->GetSolution(s), stats, post);
    }
    TVO_CATCH
}

// Looks for x_p and x_o with x_o + t * x_p = z, where z is the merged value. Row activities need
// no update, because that sum times column o does not change. The reduced cost of p is t times
// that of o, as cost and coefficients both scale by t.
void PresolveColumnDupElim::PostsolveSol(Sol<double>& sol, PresolveStats& stats, PostsolveWorkWrapper& post) {
    (void)stats;
    TVO_TRY {
        double* xx = sol.ModifyXx();
        char* kx = sol.ModifyKx();
        double* rc = sol.ModifyRc();
        if (xx == nullptr || kx == nullptr || rc == nullptr) return;
        const int p = removedCol, o = keptCol;
        const double t = ratio;
        const double tp = post.tolPrim_;
        const double z = xx[o];
        const char s = kx[o];
        const bool pLo = HasLoBound(removedKey), pUp = HasUpBound(removedKey);
        const bool oLo = HasLoBound(keptKey), oUp = HasUpBound(keptKey);
        const double lbp = removedLo, ubp = removedUp, lbo = keptLo, ubo = keptUp;
        rc[p] = t * rc[o];
        // p at its lower (upper) bound, o carrying the rest.
        auto pAtLo = [&]() {
            // The helper leaves o's status alone, so kx[o] must already be right: either the
            // merged status or the carrier set further down.
            xx[p] = lbp;
            kx[p] = TvoStaLo;
            xx[o] = z - t * lbp;
        };
        auto pAtUp = [&]() {
            xx[p] = ubp;
            kx[p] = TvoStaUp;
            xx[o] = z - t * ubp;
        };
        const bool atBound = s == TvoStaLo || s == TvoStaUp;
        const bool wantLo = (s == TvoStaLo) == (t > 0);
        if (atBound && (wantLo ? pLo : pUp)) {
            // For t > 0 the merged lower bound is made of both lower bounds, for t < 0 of o's
            // lower and p's upper. With t = -2, p in [0, 3] and o in [1, 5] the merged range is
            // [-5, 5]; z = -5 puts p at 3 and leaves o = -5 + 6 = 1, its lower bound.
            if (wantLo)
                pAtLo();
            else
                pAtUp();
        } else if (s == TvoStaSb && (keptKey == TvoBndFr || removedKey == TvoBndFr)) {
            // A free o can take whatever is left, so p goes to a bound if it has one and to zero
            // otherwise.
            if (keptKey == TvoBndFr) {
                if (pLo) {
                    pAtLo();
                } else if (pUp) {
                    pAtUp();
                } else {
                    xx[p] = 0;
                    kx[p] = TvoStaSb;
                    xx[o] = z;
                }
            } else {
                kx[p] = TvoStaSb;
                // Here p is the free column, so o goes to a bound and p absorbs the rest. With z =
                // 9, t = 2 and a lower bound of 1 on o, p becomes 4.
                if (oLo) {
                    xx[o] = lbo;
                    xx[p] = (z - lbo) / t;
                    kx[o] = TvoStaLo;
                } else if (oUp) {
                    xx[o] = ubo;
                    xx[p] = (z - ubo) / t;
                    kx[o] = TvoStaUp;
                }
            }
        } else if (atBound || s == TvoStaBa || s == TvoStaSb) {
            // A split within both columns' bounds: one of them at a bound, the other (basic or
            // superbasic like the merged column) carrying the rest. A merged column keyed at a
            // bound that p's side cannot give (a record without a solution's meaning, as after an
            // "infeasible or unbounded" verdict) is split the same way, the carrier superbasic.
            const char carrier = atBound ? static_cast<char>(TvoStaSb) : s;
            kx[o] = carrier;
            auto fitsO = [&](double x) { return (!oLo || x > lbo - tp) && (!oUp || x < ubo + tp); };
            auto fitsP = [&](double x) { return (!pLo || x > lbp - tp) && (!pUp || x < ubp + tp); };
            // o at one of its bounds, p carrying the rest.
            auto oAt = [&](double b, char key) {
                // Both terms are scaled to at most 1 in size before they are subtracted, then
                // scaled back. With z = 9, b = 1 and t = 2, M is 9 and x = 9 * (1 - 1/9) / 2 = 4.
                const double M = std::max({1.0, std::fabs(z), std::fabs(b)});
                const double x = M * (z / M - b / M) / t;
                // Nothing is written unless p fits, so the next branch can still try its own
                // split.
                if (!fitsP(x)) return false;
                xx[p] = x;
                kx[p] = carrier;
                xx[o] = b;
                kx[o] = key;
                return true;
            };
            // After the case of two free columns, the first split that fits is taken: p at its
            // lower bound, p at its upper, o at its lower, o at its upper. With t = 2, p in [0,
            // 3], o in [1, 5] and z = 9, p = 0 would leave o = 9, which is too high, while p = 3
            // leaves o = 3.
            if (keptKey == TvoBndFr && removedKey == TvoBndFr) {
                xx[p] = 0;
                kx[p] = TvoStaSb;
                xx[o] = z;
            } else if (pLo && fitsO(z - t * lbp)) {
                pAtLo();
            } else if (pUp && fitsO(z - t * ubp)) {
                pAtUp();
            } else if (oLo && oAt(lbo, TvoStaLo)) {
            } else if (oUp && oAt(ubo, TvoStaUp)) {
            } else {
                auto violation = [&](double b) {
                    double q = 0;
                    if (oLo) q = std::max(0.0, t * b + lbo - z);
                    if (oUp) q = std::max(0.0, z - t * b - ubo);
                    return q;
                };
                const double q = pLo ? violation(lbp) : 0;
                const double r = pUp ? violation(ubp) : 0;
                if (pLo && (!pUp || q < r))
                    pAtLo();
                else
                    pAtUp();
            }
        }
    }
    TVO_CATCH
}

}  // namespace tvo
