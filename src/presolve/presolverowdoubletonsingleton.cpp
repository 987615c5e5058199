// Equality doubletons holding a column singleton: through aS·xS + aO·xO = b the singleton's bounds
// become bounds of the other column, and the singleton leaves with the row; postsolve repairs the
// basis when the other column ends at a bound only the singleton implied.
#include <cmath>

#include "presolve/internpresolve.h"
#include "presolve/postsolveworkwrapper.h"
#include "presolve/presolvenested.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"

namespace tvo {

// Saves the data of both columns, tightens the other column O with the bounds that the singleton S
// implies through the row, and then hands S to a nested column singleton action. If O's range has
// shrunk to a point, a second nested action fixes it. Two flags record which nested actions ran,
// so that Postsolve can undo them in reverse order before it repairs each solution and writes the
// saved bounds, keys and costs back. Neither column may be fixed on entry.
void PresolveRowDoubletonWithSingleton::Presolve(int row_, int singletonCol_, int singletonKey_,
                                                 double singletonLo_, double singletonUp_,
                                                 double singletonCoef_, int otherCol_, int otherKey_,
                                                 double otherLo_, double otherUp_, double otherCoef_,
                                                 PresolveStats& stats, PresolveWorkWrapper& work,
                                                 bool updateSums) {
    TVO_TRY {
        InternPresolve& p = *work.presolve_;
        RowColData& vars = *work.varsData_;
        row = row_;
        singletonCol = singletonCol_;
        singletonKey = static_cast<char>(singletonKey_);
        singletonLo = singletonLo_;
        singletonUp = singletonUp_;
        singletonCoef = singletonCoef_;
        otherCol = otherCol_;
        otherKey = static_cast<char>(otherKey_);
        otherLo = otherLo_;
        otherUp = otherUp_;
        otherCoef = otherCoef_;
        const int s = singletonCol, o = otherCol;
        otherObj = vars.GetObj()[o];
        singletonObj = vars.GetObj()[s];
        objConstant = *work.objConst_;
        if (vars.GetKeys()[o] == TvoBndFx || vars.GetKeys()[s] == TvoBndFx) TVO_THROW(TvoRetPosBug);

        // Candidate bounds of O from S's bounds; only a strict improvement is taken.
        const double b = work.consData_->GetLos()[row];
        const double aS = singletonCoef, aO = otherCoef;
        const double lS = vars.GetLos()[s], uS = vars.GetUps()[s];
        const double lO = vars.GetLos()[o], uO = vars.GetUps()[o];
        const bool same = (aO >= 0 && aS >= 0) || (aO <= 0 && aS <= 0);
        const bool sLo = HasLoBound(singletonKey), sUp = HasUpBound(singletonKey);
        bool hasLoCand = false, hasUpCand = false;
        double loCand = 0.0, upCand = 0.0;
        if (same ? sLo : sUp) hasUpCand = true, upCand = (b - aS * (same ? lS : uS)) / aO;
        if (same ? sUp : sLo) hasLoCand = true, loCand = (b - aS * (same ? uS : lS)) / aO;
        hasUpCand = hasUpCand && (!HasUpBound(otherKey) || upCand < uO);
        hasLoCand = hasLoCand && (!HasLoBound(otherKey) || loCand > lO);

        const bool integer = IsIntegerType(vars.GetTypes()[o]);
        if (hasLoCand) {
            // With 2·xS + 4·xO = 12 and xS in [0, 4], xO gets the upper bound 12/4 = 3 and the
            // lower bound (12 − 8)/4 = 1; with −2·xS the roles of S's bounds change and xO lies in
            // [3, 5]. For an integer O the slack keeps rounding noise from costing a whole unit:
            // 2.0000001 less a slack of 1e-6 still rounds up to 2.
            const double v = integer ? std::ceil(loCand - work.IntegerRoundingSlack(aO / aS)) : loCand;
            const char k = vars.GetKeys()[o];
            // A column with only an upper bound becomes ranged, a free one gets a lower bound
            // only. The statistics are told of the change from old to new key.
            if (k != TvoBndLo && k != TvoBndRa) {
                const char nk = k == TvoBndUp ? TvoBndRa : TvoBndLo;
                work.UpdateBoundStatsVar(o, k, nk, stats, false, 0, 0);
                vars.SetKeyI(o, nk);
            }
            vars.SetLoI(o, v);
        }
        if (hasUpCand) {
            const double v = integer ? std::floor(upCand + work.IntegerRoundingSlack(aO / aS)) : upCand;
            // The key is read again because the lower bound step may have changed it: a free
            // column that gains both bounds goes from free to TvoBndLo and then to TvoBndRa.
            const char k = vars.GetKeys()[o];
            if (k != TvoBndUp && k != TvoBndRa) {
                const char nk = k == TvoBndLo ? TvoBndRa : TvoBndUp;
                work.UpdateBoundStatsVar(o, k, nk, stats, false, 0, 0);
                vars.SetKeyI(o, nk);
            }
            vars.SetUpI(o, v);
        }
        const char keyO = vars.GetKeys()[o];
        if (keyO == TvoBndRa && vars.GetLos()[o] > vars.GetUps()[o] + work.tolPrim_) {
            // Crossed bounds, such as lower 3 and upper 2, end the method before a nested action
            // is run.
            p.status_ = p.isMip_ ? TvoSolStatIntInf : TvoSolStatPrimInf;
            return;
        }
        if (updateSums)
            p.UpdatePrimalImpliedSums(o, otherKey, keyO, work, 0, otherLo, otherUp, vars.GetLos()[o],
                                      vars.GetUps()[o], nullptr, nullptr);

        RunAndPush<PresolveColumnSingleton>(
            p, [&](PresolveColumnSingleton& c) { c.Presolve(s, stats, work, updateSums); });
        singletonActionPushed = true;
        p.PresolveDoInfeasibleBoundVarI(o);
        if (p.IsUndecided() && vars.GetKeys()[o] == TvoBndRa &&
            vars.GetUps()[o] - vars.GetLos()[o] < work.tolBound_) {
            // The activity sums count O with its tightened range when they are kept.
            RunAndPush<PresolveFixVariable>(p, [&](PresolveFixVariable& f) {
                // Reached only after S has left and while the status is still open; the range
                // passed is the tightened one, not the saved one.
                f.Presolve(o, stats, work, true, updateSums, TvoBndRa, vars.GetLos()[o], vars.GetUps()[o],
                           true, false, false);
            });
            // Set only once the nested action has gone through, so Postsolve never undoes one that
            // failed.
            fixActionPushed = true;
        }
        work.ForEachSol([this, &work](Sol<double>& sol) { PresolveSol(sol, work); });
        p.CountAction(ActRowDoubletonWithSingleton);
    }
    TVO_CATCH
}

// Writes no solution entry itself; it only requests the arrays in modifiable form.
void PresolveRowDoubletonWithSingleton::PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work) {
    (void)work;
    sol.ModifyKs();
    sol.ModifyXs();
    sol.ModifyXx();
    sol.ModifyKx();
    sol.ModifyDualCons();
    sol.ModifyY();
    sol.ModifyRc();
}

// The order matters: the fixing ran last and is undone first, and the solutions are repaired
// before O's saved bounds return. Once they were back, the comparison of tightened with saved
// bounds in PostsolveSol would find no difference.
void PresolveRowDoubletonWithSingleton::Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) {
    TVO_TRY {
        if (fixActionPushed) UndoNested(ActFixVariable, stats, post);
        if (singletonActionPushed) UndoNested(ActColumnSingleton, stats, post);
        *post.objConst_ = objConstant;
        // O still carries its tightened bounds here.
        post.ForEachSol([&](Sol<double>& sol) { PostsolveSol(sol, stats, post); });
        RowColData& vars = *post.vars_;
        vars.SetKeyI(singletonCol, singletonKey);
        vars.SetObjI(singletonCol, singletonObj);
        vars.SetLoI(singletonCol, singletonLo);
        vars.SetUpI(singletonCol, singletonUp);
        vars.SetKeyI(otherCol, otherKey);
        vars.SetObjI(otherCol, otherObj);
        vars.SetLoI(otherCol, otherLo);
        vars.SetUpI(otherCol, otherUp);
    }
    TVO_CATCH
}

// Changes a solution only if O sits at an implied bound; if O is basic or at a bound of its own,
// the basis is left as it is.
void PresolveRowDoubletonWithSingleton::PostsolveSol(Sol<double>& sol, PresolveStats& stats,
                                                     PostsolveWorkWrapper& post) {
    (void)stats;
    const RowColData& vars = *post.vars_;
    const int s = singletonCol, o = otherCol;
    const double tol = post.tolPrim_;
    const double lO = vars.GetLos()[o], uO = vars.GetUps()[o];
    char* kx = sol.ModifyKx();
    // O nonbasic at a bound that only S's bounds implied: O becomes basic, S nonbasic at the
    // bound that implied it, and the row's dual prices O at zero reduced cost.
    const bool atLo =
        kx[o] == TvoStaLo && (otherKey == TvoBndUp || otherKey == TvoBndFr || lO > otherLo + tol);
    // Where O had no upper bound before, any upper bound is implied; otherwise it must be tighter
    // by more than the tolerance. With a saved range of [0, 10] and a tightened one of [1, 3], O
    // at 3 qualifies.
    const bool atUp =
        !atLo && kx[o] == TvoStaUp && (otherKey == TvoBndLo || otherKey == TvoBndFr || uO < otherUp - tol);
    if (!atLo && !atUp) return;
    double* rc = sol.ModifyRc();
    double* dual = sol.ModifyDualCons();
    kx[o] = TvoStaBa;
    // Raising the row's dual by t lowers each reduced cost by coefficient times t, so this t
    // brings O's to zero. With rc[o] = 6, otherCoef = 4 and singletonCoef = 2, t is 1.5 and S's
    // reduced cost drops by 3. It must be taken before rc[o] is cleared.
    const double t = rc[o] / otherCoef;
    dual[row] += t;
    // The row's Y value is its objective entry plus its dual and has to follow the dual's change.
    sol.ModifyY()[row] = post.cons_->GetObj()[row] + dual[row];
    rc[o] = 0.0;
    rc[s] -= singletonCoef * t;
    const bool opposite = otherCoef * singletonCoef < 0;
    switch (singletonKey) {
        case TvoBndRa:
            // With equal signs O's lower bound stems from S's upper one and the reverse; with
            // opposite signs lower goes with lower and upper with upper. So atLo with opposite
            // signs gives TvoStaLo, atLo with equal signs TvoStaUp.
            kx[s] = (atLo == opposite) ? TvoStaLo : TvoStaUp;
            break;
        case TvoBndLo:
        case TvoBndFx:
            kx[s] = TvoStaLo;
            break;
        case TvoBndUp:
            kx[s] = TvoStaUp;
            break;
        // A free singleton implies no bound on O, so this point cannot be reached with consistent
        // data.
        default:
            TVO_THROW(TvoRetPosBug);
    }
    // Rounding O's bound can leave S off its own. For 2·xS + 4·xO = 10 with xS ≥ 0, the bound 2.5
    // on an integer xO becomes 2, and there xS = 1 instead of 0, so S may not be reported at its
    // bound.
    if (post.presolve_->isMip_) {
        const double x = sol.GetXx()[s];
        if ((kx[s] == TvoStaLo && std::fabs(x - vars.GetLos()[s]) > tol) ||
            (kx[s] == TvoStaUp && std::fabs(x - vars.GetUps()[s]) > tol))
            kx[s] = TvoStaSb;
    }
}

}  // namespace tvo
