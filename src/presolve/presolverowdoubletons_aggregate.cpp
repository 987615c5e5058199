// Aggregation of an equality doubleton a·xA + b·xB = c: xA = (c - b·xB)/a is substituted into
// every other row and the objective; A's bounds move onto B (rounded for an integer B). Postsolve
// restores A's value, the row's dual and a basis, repairing it when B ends at a bound that only
// A's bounds implied or when the two columns were parallel.
#include <algorithm>
#include <cmath>

#include "matrix/matrix.h"
#include "presolve/internpresolve.h"
#include "presolve/postsolveworkwrapper.h"
#include "presolve/presolvenested.h"
#include "presolve/presolvescale.h"
#include "presolve/presolvevecreader.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "vector/sparsevector.h"

namespace tvo {

namespace {

constexpr int kColumnKind = 0;         // pooled vectors over a column's rows
constexpr double kParallelTol = 1e-8;  // ratios of parallel columns agree within this
constexpr double kAtBoundTol = 1e-10;  // A's value counts as at its own bound within this

void TellLogicsColumnGone(InternPresolve& p, int numCons, int col) {
    if (p.logicsDelVar_ != nullptr && p.GetLogics() != nullptr)
        p.logicsDelVar_(p, numCons + col, p.vars_->GetTypes()[col] == TvoVarTypeBin);
}

}  // namespace

void PresolveRowDoubletons::Presolve(int row_, int& elimCol_, double elimCoef_, int& keptCol_,
                                     double keptCoef_, PresolveStats& stats, PresolveWorkWrapper& work,
                                     long long& changedEntries, long long& unusedCount, double& unusedValue,
                                     Matrix* elimMatrix_, bool updateSums, bool swapByCount) {
    (void)unusedCount;
    (void)unusedValue;
    TVO_TRY {
        InternPresolve& p = *work.presolve_;
        RowColData& vars = *work.varsData_;
        RowColData& cons = *work.consData_;
        Matrix& a = *work.matrix_;
        Matrix& at = *work.matrixT_;
        PresolveVecReader colA(work.tools_, kColumnKind), colB(work.tools_, kColumnKind);
        colA.Read(a, elimCol_);
        colB.Read(a, keptCol_);
        if (swapByCount && colB.Size() < colA.Size()) {
            std::swap(elimCol_, keptCol_);
            std::swap(elimCoef_, keptCoef_);
            colA.Read(a, elimCol_);
            colB.Read(a, keptCol_);
        }
        const int A = elimCol_, B = keptCol_;
        row = row_;
        elimCol = A;
        keptCol = B;
        rowKey = cons.GetKeys()[row];
        rowLo = cons.GetLos()[row];
        rowUp = cons.GetUps()[row];
        elimKey = vars.GetKeys()[A];
        elimLo = vars.GetLos()[A];
        elimUp = vars.GetUps()[A];
        elimObj = vars.GetObj()[A];
        elimCoef = elimCoef_;
        keptKey = vars.GetKeys()[B];
        keptLo = vars.GetLos()[B];
        keptUp = vars.GetUps()[B];
        keptObj = vars.GetObj()[B];
        keptCoef = keptCoef_;
        objConstant = *work.objConst_;
        elimMatrix = elimMatrix_;
        if (rowKey != TvoBndFx || keptKey == TvoBndFx || elimKey == TvoBndFx || A == B)
            TVO_THROW(TvoRetPosBug);

        // Candidate bounds of B from A's bounds; only a strict improvement is taken.
        const double ca = elimCoef, cb = keptCoef, c = rowLo;
        const bool same = (ca >= 0 && cb >= 0) || (ca <= 0 && cb <= 0);
        const bool aLo = HasLoBound(elimKey), aUp = HasUpBound(elimKey);
        bool hasLo = false, hasUp = false;
        double loCand = 0.0, upCand = 0.0;
        if (same ? aLo : aUp) hasUp = true, upCand = (c - ca * (same ? elimLo : elimUp)) / cb;
        if (same ? aUp : aLo) hasLo = true, loCand = (c - ca * (same ? elimUp : elimLo)) / cb;
        hasUp = hasUp && (!HasUpBound(keptKey) || upCand < keptUp);
        hasLo = hasLo && (!HasLoBound(keptKey) || loCand > keptLo);
        const bool integer = IsIntegerType(vars.GetTypes()[B]);
        if (hasLo) {
            const char k = vars.GetKeys()[B];
            if (k != TvoBndLo && k != TvoBndRa) {
                const char nk = k == TvoBndUp ? TvoBndRa : TvoBndLo;
                work.UpdateBoundStatsVar(B, k, nk, stats, false, 0, 0);
                vars.SetKeyI(B, nk);
            }
            vars.SetLoI(B, integer ? std::ceil(loCand - work.IntegerRoundingSlack(cb / ca)) : loCand);
        }
        if (hasUp) {
            const char k = vars.GetKeys()[B];
            if (!HasUpBound(k)) {
                const char nk = k == TvoBndLo ? TvoBndRa : TvoBndUp;
                work.UpdateBoundStatsVar(B, k, nk, stats, false, 0, 0);
                vars.SetKeyI(B, nk);
            }
            vars.SetUpI(B, integer ? std::floor(upCand + work.IntegerRoundingSlack(cb / ca)) : upCand);
        }
        if (vars.GetKeys()[B] == TvoBndRa && vars.GetLos()[B] > vars.GetUps()[B] + work.tolPrim_) {
            p.status_ = p.isMip_ ? TvoSolStatIntInf : TvoSolStatPrimInf;
            return;
        }
        p.PresolveDoInfeasibleBoundVarI(B);

        work.UpdateBoundStatsCon(row, rowKey, TvoBndFr, stats, false, 0, 0);
        cons.SetKeyI(row, TvoBndFr);
        RunAndPush<PresolveFreeRow>(p, [&](PresolveFreeRow& f) { f.Presolve(row, stats, work, true, true); });
        freeRowPushed = true;
        if (updateSums) {
            p.UpdatePrimalImpliedSums(B, keptKey, TvoBndRa, work, colB.Size(), keptLo, keptUp, 0.0, 0.0,
                                      colB.Idx(), colB.Val());
            p.UpdatePrimalImpliedSums(A, elimKey, TvoBndRa, work, colA.Size(), elimLo, elimUp, 0.0, 0.0,
                                      colA.Idx(), colA.Val());
        }

        elimMatrixCol = elimMatrix->GetVars();
        elimMatrix->ApiAppendEmptyVars(2);

        // B's new column accumulates in acc, live rows only.
        SparseVector<double, false> acc(work.tools_, *work.numCons_, kColumnKind);
        int nB = 0;
        for (int t = 0; t < colB.Size(); ++t) {
            const int i = colB.Idx(t);
            if (work.consCount_[i] < 1) continue;
            acc.Add(i, colB.Val(t));
            ++nB;
        }
        parallelRatio = cb / ca;
        if (work.varsCount_[B] != work.varsCount_[A] || (work.varsCount_[A] == 1 && work.varsCount_[B] == 1))
            parallelRatio = 0.0;
        const double tolZero = work.tolZero_;
        for (int t = 0; t < colA.Size(); ++t) {
            const int i = colA.Idx(t);
            const double ai = colA.Val(t);
            if (work.consCount_[i] > 0) {
                const bool present = acc.IsInVec(i);
                const double bi = acc.Get(i);
                if (present && parallelRatio != 0.0) {
                    if ((std::fabs(ai) > tolZero && std::fabs(parallelRatio - bi / ai) > kParallelTol) ||
                        (std::fabs(ai) <= tolZero && std::fabs(bi) > tolZero))
                        parallelRatio = 0.0;
                } else if (!present && std::fabs(ai) > tolZero) {
                    parallelRatio = 0.0;
                }
                acc.AddEps(i, -ai * cb / ca, tolZero);
                if (!present) {
                    if (acc.IsInVec(i)) {
                        elimMatrix->ApiSetIJ(i, elimMatrixCol + 1, 1.0, true);
                        ++nB;
                    } else {
                        work.UpdateCountCon(i, work.consCount_[i] - 1, stats, false);
                    }
                } else {
                    ++changedEntries;
                    elimMatrix->ApiSetIJ(i, elimMatrixCol, bi, true);
                    if (acc.IsInVec(i)) {
                        work.UpdateCountCon(i, work.consCount_[i] - 1, stats, false);
                    } else {
                        a.ApiSetIJ(i, B, 0.0, true);
                        at.ApiSetIJ(B, i, 0.0, true);
                        work.UpdateCountCon(i, work.consCount_[i] - 2, stats, false);
                        --nB;
                    }
                }
                const char k = cons.GetKeys()[i];
                const double shift = ai * c / ca;
                if (HasLoBound(k)) cons.SetLoI(i, cons.GetLos()[i] - shift);
                if (HasUpBound(k)) cons.SetUpI(i, cons.GetUps()[i] - shift);
                // The row's activity moves by the shift: what the logic store knows of its values
                // (a bound on it found by probing, carried into a restart's presolve) goes.
                if (shift != 0) DropScaledFromLogics(p, i, cons.GetTypes()[i] == TvoVarTypeBin, true);
            }
            work.ForEachSol([&](Sol<double>& s) { s.ModifyXs()[i] -= ai * s.GetXx()[A]; });
        }
        for (int t = 0; t < colB.Size(); ++t) {
            const int i = colB.Idx(t);
            const double bi = colB.Val(t);
            if (work.consCount_[i] > 0 && acc.IsInVec(i) && std::fabs(acc.Get(i) - bi) < tolZero)
                acc.RemoveIdx(i);
            work.ForEachSol([&](Sol<double>& s) { s.ModifyXs()[i] -= bi * s.GetXx()[B]; });
        }

        vars.SetObjI(B, vars.GetObj()[B] - cb / ca * elimObj);
        *work.objConst_ += c / ca * elimObj;
        vars.SetObjI(A, 0.0);
        for (int t = 0; t < acc.size_; ++t) {
            const int i = acc.items_[t].idx;
            a.ApiSetIJ(i, B, acc.items_[t].val, true);
            at.ApiSetIJ(B, i, acc.items_[t].val, true);
            ++changedEntries;
        }

        work.UpdateCountVar(B, nB, stats);
        work.UpdateCountVar(A, 0, stats);
        work.UpdateBoundStatsVar(A, elimKey, TvoBndFx, stats, false, 0, 0);
        TellLogicsColumnGone(p, *work.numCons_, A);

        colB.Read(a, B);
        double keptMaxAbs = 0.0;  // over B's live rows
        for (int t = 0; t < colB.Size(); ++t) {
            const int i = colB.Idx(t);
            const double v = colB.Val(t);
            if (work.consCount_[i] > 0) keptMaxAbs = std::max(keptMaxAbs, std::fabs(v));
            work.ForEachSol([&](Sol<double>& s) { s.ModifyXs()[i] += v * s.GetXx()[B]; });
        }
        if (updateSums)
            p.UpdatePrimalImpliedSums(B, TvoBndRa, vars.GetKeys()[B], work, colB.Size(), 0.0, 0.0,
                                      vars.GetLos()[B], vars.GetUps()[B], colB.Idx(), colB.Val());

        work.ForEachSol([&](Sol<double>& s) {
            double* rc = s.ModifyRc();
            rc[B] -= cb / ca * rc[A];
            s.ModifyKx()[A] = TvoStaFx;
            rc[A] -= elimObj;
            s.ModifyXx()[A] = 0.0;
        });
        vars.SetKeyI(A, TvoBndFx);
        vars.SetLoI(A, 0.0);
        vars.SetUpI(A, 0.0);

        // A closed range fixes B only where either end of it serves B's rows: the width times B's
        // largest entry is what the fixing may move a row by. A range carried over from A holds
        // A's rounded (or loosened) bounds divided through, and folded entries may be large.
        // Neither end need be B's feasible value (its own bound may be a derived, loosened one),
        // so in a MIP the width times B's cost, what the fixing may move the objective by, must
        // be rounding noise: the search would prove its bound on the fixed problem, and a bound
        // off by more than the gap tolerance would leave the optimum unproven. An LP answer that
        // misses its rows is solved again in the problem as given.
        const double width = vars.GetUps()[B] - vars.GetLos()[B];
        const bool objectiveHolds = !p.isMip_ || width * std::fabs(vars.GetObj()[B]) <= work.tolZero_;
        if (p.IsUndecided() && vars.GetKeys()[B] == TvoBndRa && objectiveHolds &&
            width * std::max(1.0, keptMaxAbs) < work.tolBound_) {
            // A bound carried over from A holds the rounding of the division; where B keeps one of
            // its own, B is fixed there, else its rows would be off by that noise times B's entries.
            const bool atLower = !hasLo || hasUp;
            RunAndPush<PresolveFixVariable>(p, [&](PresolveFixVariable& f) {
                f.Presolve(B, stats, work, true, updateSums, TvoBndRa, vars.GetLos()[B], vars.GetUps()[B],
                           atLower, true, false);
            });
            fixActionPushed = true;
        }
        if (vars.GetKeys()[B] != TvoBndFx) TellLogicsColumnGone(p, *work.numCons_, B);
        work.ForEachSol([&](Sol<double>& s) { PresolveSol(s, work); });
        p.CountAction(ActRowDoubletons);
    }
    TVO_CATCH
}

void PresolveRowDoubletons::PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work) {
    const RowColData& vars = *work.varsData_;
    const int B = keptCol;
    const char key = vars.GetKeys()[B];
    if (sol.GetKx()[B] != TvoStaSb || key == TvoBndFr || key == TvoBndFx) return;
    const double x = sol.GetXx()[B];
    if (HasLoBound(key) && key != TvoBndFx && std::fabs(x - vars.GetLos()[B]) < work.tolPrim_)
        sol.ModifyKx()[B] = TvoStaLo;
    else if (HasUpBound(key) && std::fabs(x - vars.GetUps()[B]) < work.tolPrim_)
        sol.ModifyKx()[B] = TvoStaUp;
}

void PresolveRowDoubletons::Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) {
    TVO_TRY {
        InternPresolve& p = *post.presolve_;
        RowColData& vars = *post.vars_;
        RowColData& cons = *post.cons_;
        const int A = elimCol, B = keptCol;
        auto restoreKept = [&]() {
            vars.SetKeyI(B, keptKey);
            vars.SetObjI(B, keptObj);
            vars.SetLoI(B, keptLo);
            vars.SetUpI(B, keptUp);
        };
        if (!freeRowPushed) {
            restoreKept();
            TellLogicsColumnGone(p, *post.numCons_, B);
            TellLogicsColumnGone(p, *post.numCons_, A);
            return;
        }
        if (fixActionPushed) UndoNested(ActFixVariable, stats, post);
        vars.SetKeyI(A, elimKey);
        vars.SetLoI(A, elimLo);
        vars.SetUpI(A, elimUp);

        Matrix& a = *post.matrix_;
        Matrix& at = *post.matrixT_;
        PresolveVecReader colA(post.tools_, kColumnKind);
        colA.Read(a, A);
        for (int t = 0; t < colA.Size(); ++t) {
            const int i = colA.Idx(t);
            const double shift = rowLo * colA.Val(t) / elimCoef;
            const char k = cons.GetKeys()[i];
            if (HasLoBound(k)) cons.SetLoI(i, cons.GetLos()[i] + shift);
            if (HasUpBound(k)) cons.SetUpI(i, cons.GetUps()[i] + shift);
            if (shift != 0)
                DropScaledFromLogics(*post.presolve_, i, cons.GetTypes()[i] == TvoVarTypeBin, true);
            post.ForEachSol([&](Sol<double>& s) { s.ModifyXs()[i] += shift; });
        }

        // The saved columns are only read while a and at change: viewed where they lie.
        PresolveVecReader saved(post.tools_, kColumnKind);
        saved.View(*elimMatrix, elimMatrixCol);
        for (int t = 0; t < saved.Size(); ++t) {
            a.ApiSetIJ(saved.Idx(t), B, saved.Val(t), true);
            at.ApiSetIJ(B, saved.Idx(t), saved.Val(t), true);
        }
        saved.View(*elimMatrix, elimMatrixCol + 1);
        for (int t = 0; t < saved.Size(); ++t) {
            a.ApiSetIJ(saved.Idx(t), B, 0.0, true);
            at.ApiSetIJ(B, saved.Idx(t), 0.0, true);
        }

        PresolveVecReader colB(post.tools_, kColumnKind);
        colB.Read(a, B);
        post.ForEachSol([&](Sol<double>& s) {
            const double* y = s.GetY();
            double* rc = s.ModifyRc();
            long double sum = 0;
            for (int t = 0; t < colB.Size(); ++t)
                sum += static_cast<long double>(colB.Val(t)) * y[colB.Idx(t)];
            rc[B] = keptObj - static_cast<double>(sum);
            sum = 0;
            for (int t = 0; t < colA.Size(); ++t)
                sum += static_cast<long double>(colA.Val(t)) * y[colA.Idx(t)];
            rc[A] = elimObj - static_cast<double>(sum);
        });

        UndoNested(ActFreeRow, stats, post);
        *post.objConst_ = objConstant;
        cons.SetKeyI(row, rowKey);
        cons.SetLoI(row, rowLo);
        cons.SetUpI(row, rowUp);
        post.ForEachSol([&](Sol<double>& s) { PostsolveSol(s, stats, post); });
        vars.SetObjI(A, elimObj);
        restoreKept();
        TellLogicsColumnGone(p, *post.numCons_, B);
        TellLogicsColumnGone(p, *post.numCons_, A);
    }
    TVO_CATCH
}

void PresolveRowDoubletons::PostsolveSol(Sol<double>& sol, PresolveStats& stats, PostsolveWorkWrapper& post) {
    (void)stats;
    const RowColData& vars = *post.vars_;
    const int A = elimCol, B = keptCol, r = row;
    const double ca = elimCoef, cb = keptCoef, c = rowLo;
    const double o = post.cons_->GetObj()[r];
    const double tolP = post.tolPrim_, tolD = post.tolDual_;
    const double lA = vars.GetLos()[A], uA = vars.GetUps()[A];
    const char kB = vars.GetKeys()[B];
    const double lB = vars.GetLos()[B], uB = vars.GetUps()[B];
    double* x = sol.ModifyXx();
    char* kx = sol.ModifyKx();
    char* ks = sol.ModifyKs();
    double* rc = sol.ModifyRc();
    double* d = sol.ModifyDualCons();
    double* y = sol.ModifyY();

    auto enter = [&](int in, double coefIn, int other, double coefOther) {
        kx[in] = TvoStaBa;
        ks[r] = TvoStaFx;
        const double t = rc[in] / coefIn;
        d[r] += t;
        y[r] = o + d[r];
        rc[in] = 0.0;
        rc[other] -= coefOther * t;
    };
    auto aAtOwnBoundOrEnter = [&]() {
        if (HasLoBound(elimKey) && std::fabs(x[A] - lA) < kAtBoundTol)
            kx[A] = TvoStaLo;
        else if (HasUpBound(elimKey) && std::fabs(x[A] - uA) < kAtBoundTol)
            kx[A] = TvoStaUp;
        else
            enter(A, ca, B, cb);
    };
    // B left at a bound that A's bound implied: A takes the status of that bound of its own.
    auto aAtImplyingBound = [&](bool bAtLower) {
        switch (elimKey) {
            case TvoBndRa:
                kx[A] = ((ca * cb >= 0) == bAtLower) ? TvoStaUp : TvoStaLo;
                break;
            case TvoBndLo:
            case TvoBndFx:
                kx[A] = TvoStaLo;
                break;
            case TvoBndUp:
                kx[A] = TvoStaUp;
                break;
            default:
                kx[A] = TvoStaSb;
        }
    };

    x[A] = (c - cb * x[B]) / ca;
    sol.ModifyXs()[r] = c;
    ks[r] = TvoStaBa;
    d[r] = -o;
    y[r] = 0.0;
    const double rho = rc[B];
    switch (kx[B]) {
        case TvoStaBa:
        case TvoStaSb: {
            const bool keptBasic = kx[B] == TvoStaBa;
            kx[A] = TvoStaBa;
            ks[r] = TvoStaFx;
            d[r] += rho / cb;
            y[r] = o + d[r];
            rc[B] = 0.0;
            rc[A] = 0.0;
            // Only a·xA + b·xB matters: one of the two goes onto a bound, the row turns basic. With
            // B nonbasic the row and A already hold their one basic item: moving B onto a bound
            // would leave both basic, so the pair stays as it is.
            if (keptBasic && std::fabs(parallelRatio) > 1e-10) {
                const bool lower = HasLoBound(kB) || (kB == TvoBndFr && x[B] >= 0);
                double tB = 0.0, tA = 0.0;
                char sB = TvoStaSb, sA = TvoStaSb;
                const bool ab = ca * cb > 0;
                if (lower) {
                    if (HasLoBound(kB)) tB = lB, sB = TvoStaLo;
                    if (ab ? HasLoBound(elimKey) : HasUpBound(elimKey))
                        tA = ab ? lA : uA, sA = ab ? TvoStaLo : TvoStaUp;
                } else {
                    if (kB == TvoBndUp) tB = uB, sB = TvoStaUp;
                    if (ab ? HasUpBound(elimKey) : HasLoBound(elimKey))
                        tA = ab ? uA : lA, sA = ab ? TvoStaUp : TvoStaLo;
                }
                if (std::fabs((x[B] - tB) / cb) > std::fabs((x[A] - tA) / ca)) {
                    kx[A] = sA;
                    ks[r] = TvoStaBa;
                    x[B] += -ca * (tA - x[A]) / cb;
                    x[A] = tA;
                } else {
                    kx[B] = sB;
                    ks[r] = TvoStaBa;
                    x[A] += -cb * (tB - x[B]) / ca;
                    x[B] = tB;
                }
            }
            break;
        }
        case TvoStaLo:
            if (HasLoBound(keptKey) && lB <= keptLo + tolP) {
                aAtOwnBoundOrEnter();
            } else {
                enter(B, cb, A, ca);
                aAtImplyingBound(true);
            }
            break;
        case TvoStaUp:
            if (HasUpBound(keptKey) && uB >= keptUp - tolP) {
                aAtOwnBoundOrEnter();
            } else {
                enter(B, cb, A, ca);
                aAtImplyingBound(false);
            }
            break;
        default:
            break;
    }
    if (kx[A] == TvoStaBa || kx[B] == TvoStaBa) return;
    auto wrongSign = [&](int j) {
        return ((kx[j] == TvoStaLo || kx[j] == TvoStaSb) && rc[j] < -tolD) ||
               ((kx[j] == TvoStaUp || kx[j] == TvoStaSb) && rc[j] > tolD);
    };
    auto agree = [&]() { return (ca * cb < 0 && rc[B] * rc[A] < 0) || (ca * cb > 0 && rc[B] * rc[A] > 0); };
    if (wrongSign(B) && agree()) enter(B, cb, A, ca);
    if (kx[B] != TvoStaBa && wrongSign(A) && agree()) enter(A, ca, B, cb);
}

}  // namespace tvo
