// Costless continuous column singletons: the column's range folds into its row's bounds and the
// column is fixed at 0; postsolve chooses its value inside its bounds so the row holds again.
#include <cmath>

#include "matrix/matrix.h"
#include "presolve/internpresolve.h"
#include "presolve/postsolveworkwrapper.h"
#include "presolve/presolvenested.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"

namespace tvo {

namespace {

// Costs and row costs below this magnitude count as zero.
constexpr double kZeroCost = 1e-10;

// Never answers Fx: two sides give a range even when they are equal. The caller has to recognise
// an equality by comparing the values.
char KeyOfSides(bool hasLo, bool hasUp) {
    if (hasLo && hasUp) return TvoBndRa;
    if (hasLo) return TvoBndLo;
    if (hasUp) return TvoBndUp;
    return TvoBndFr;
}

// The nonbasic status a key gives a value v in [lo, up], the price deciding a range.
char NonbasicStatus(char key, double v, double lo, double up, double price, double tolDual) {
    switch (key) {
        case TvoBndLo:
            return TvoStaLo;
        case TvoBndUp:
            return TvoStaUp;
        case TvoBndFx:
            return TvoStaFx;
        case TvoBndFr:
            return TvoStaSb;
        default:
            // A range leaves two bounds to choose from. A price beyond the dual tolerance decides:
            // positive means lower, negative means upper. Otherwise the nearer bound wins and a
            // tie goes to the upper one: in [0, 10] with price 0, a value of 3 gives the lower
            // bound and 5 the upper.
            if (price > tolDual) return TvoStaLo;
            if (price < -tolDual) return TvoStaUp;
            return std::fabs(v - up) <= std::fabs(v - lo) ? TvoStaUp : TvoStaLo;
    }
}

// In a MIP a nonbasic item away from the bound its status names is reported superbasic.
char OffBoundSuperbasic(char status, double v, double lo, double up, double tolPrim) {
    // The price may have named a bound the value does not sit on, which a MIP point, not
    // necessarily a vertex, can well produce.
    if (status == TvoStaLo && std::fabs(v - lo) > tolPrim) return TvoStaSb;
    if (status == TvoStaUp && std::fabs(v - up) > tolPrim) return TvoStaSb;
    return status;
}

}  // namespace

// Works through list in batches. The array is input and work space at once: each further batch is
// written over it from the front, so it needs room for all continuous candidates in
// zeroObjSingletonVars_, not just for the first count entries.
void InternPresolve::PresolveDoZeroObjSingletons(int count, int* list, PresolveWorkWrapper& work,
                                                 bool updateSums) {
    TVO_TRY {
        const Matrix& a = *matrix_;
        int skipped = 0;  // over every pass of this call
        for (;;) {
            if (count <= 0 || !IsUndecided()) return;
            for (int p = 0; p < count; ++p) {
                if (!IsUndecided()) break;
                const int j = list[p];
                if (j < 0 || j >= numVars_) TVO_THROW(TvoRetPosBug);
                int row = -1;
                double coef = 0.0;
                // Everything is tested again here because the list holds mere candidates: an
                // earlier fold in the same batch may have fixed the column or changed its count.
                if (work.varsCount_[j] == 1 && !IsIntegerType(vars_->GetTypes()[j]) &&
                    vars_->GetKeys()[j] != TvoBndFx && std::fabs(vars_->GetObj()[j]) < kZeroCost) {
                    // The active count of 1 does not mean one stored entry. Entries in removed
                    // rows may still be stored, so the column is searched for the first one in a
                    // row that has active entries.
                    const int len = a.GetVecLen(j);
                    const int* idx = a.GetVecIdx(j);
                    const double* val = a.GetVecVal(j);
                    // Entries at or below the coefficient tolerance are not entries here.
                    for (int t = 0; t < len && row < 0; ++t)
                        if (work.consCount_[idx[t]] > 0 && std::fabs(val[t]) > work.tolPivot_) {
                            row = idx[t];
                            coef = val[t];
                        }
                }
                // The row's activity changes by the column's term when the column goes to 0, so a
                // row with a cost of its own would change the objective. With a full warm start
                // the fold also requires a nonbasic column and a basic row.
                if (row < 0 || std::fabs(cons_->GetObj()[row]) >= kZeroCost ||
                    cons_->GetKeys()[row] == TvoBndFr ||
                    (warmStartFull_ && (sol_->GetKx()[j] == TvoStaBa || sol_->GetKs()[row] != TvoStaBa))) {
                    ++skipped;
                    continue;
                }
                RunAndPush<PresolveZeroObjColumnSingletons>(*this, [&](PresolveZeroObjColumnSingletons& z) {
                    z.Presolve(j, row, coef, stats_, work, updateSums);
                });
                // The fold can drop both sides, as it does for a free column. The row then
                // restricts nothing and is removed at once, as a second record, which postsolve
                // must undo before the fold.
                if (cons_->GetKeys()[row] == TvoBndFr) {
                    RunAndPush<PresolveFreeRow>(*this, [&](PresolveFreeRow& f) {
                        f.Presolve(row, stats_, work, false, true);
                        DelFromLogics(row);
                    });
                }
            }
            // The next batch: the continuous columns that became candidates meanwhile.
            IntVector& zero = work.zeroObjSingletonVars_;
            // Counts the next batch while it is copied to the front of list.
            int n = 0;
            for (int k = 0; k < zero.size_; ++k) {
                const char t = vars_->GetTypes()[zero.items_[k]];
                if (t != TvoVarTypeInt && t != TvoVarTypeBin && t != TvoVarTypeSemiInt)
                    list[n++] = zero.items_[k];
            }
            // As many candidates as columns skipped so far is taken to mean that nothing new came
            // up, which ends the loop. This return leaves the candidate list filled; only going on
            // to another pass clears it.
            if (n == skipped) return;
            zero.Clear();
            count = n;
        }
    }
    TVO_CATCH
}

// Saves the column and the row as they are, then replaces L <= r + a*x <= U by bounds on r alone:
// L minus the largest a*x and U minus the smallest. For 2 <= r + 3x <= 10 with x in [0, 2] this
// gives -4 <= r <= 10. Solutions are moved while the matrix still shows the column, and counts and
// sums follow after the keys are written. The column must not be fixed and the row must not be
// free, or a bug is raised.
void PresolveZeroObjColumnSingletons::Presolve(int col_, int row_, double coef_, PresolveStats& stats,
                                               PresolveWorkWrapper& work, bool updateSums) {
    TVO_TRY {
        InternPresolve& p = *work.presolve_;
        RowColData& cons = *work.consData_;
        RowColData& vars = *work.varsData_;
        col = col_;
        colKey = vars.GetKeys()[col];
        colLo = vars.GetLos()[col];
        colUp = vars.GetUps()[col];
        colObj = vars.GetObj()[col];
        coef = coef_;
        if (colKey == TvoBndFx) TVO_THROW(TvoRetPosBug);
        row = row_;
        rowKey = cons.GetKeys()[row];
        rowLo = cons.GetLos()[row];
        rowUp = cons.GetUps()[row];
        if (rowKey == TvoBndFr) TVO_THROW(TvoRetPosBug);

        // The column's range leaves the row: a bound of j moves the row side it can reach, a
        // missing one drops that side.
        bool hasLo = HasLoBound(rowKey), hasUp = HasUpBound(rowKey);
        double lo = rowLo, up = rowUp;
        const double a = coef;
        if (HasLoBound(colKey)) {
            // For negative a, the column's lower bound gives the largest a*x and so moves the
            // row's lower side: with a = -2, x >= 1 and a side of 5, the term is at most -2 and
            // the side becomes 7.
            if (a < 0 && hasLo) lo -= a * colLo;
            // For positive a, the same bound gives the smallest a*x and moves the upper side.
            if (a >= 0 && hasUp) up -= a * colLo;
        } else if (a < 0) {
            // Without a lower bound and with negative a, the term can grow without limit, so x can
            // lift the row to any lower side.
            hasLo = false;
        } else {
            // With positive a the term can fall without limit instead, and the upper side no
            // longer restricts the rest of the row.
            hasUp = false;
        }
        if (HasUpBound(colKey)) {
            // The mirror case: the column's upper bound gives the smallest a*x when a is negative,
            // the largest when it is positive.
            if (a < 0 && hasUp) up -= a * colUp;
            if (a >= 0 && hasLo) lo -= a * colUp;
        } else if (a < 0) {
            // A side once dropped stays dropped: hasLo and hasUp are only ever cleared here, and a
            // value shifted earlier for such a side is not written to the row.
            hasUp = false;
        } else {
            hasLo = false;
        }
        char key = KeyOfSides(hasLo, hasUp);
        if (key == TvoBndRa && std::fabs(up - lo) < work.tolPrim_) {
            // An equality row arrives here as a range too, because KeyOfSides knows no Fx, and
            // gets its key back if its sides stayed together. Both sides take one value: the lower
            // if the fold left it unchanged, otherwise the upper.
            key = TvoBndFx;
            if (lo == rowLo)
                up = lo;
            else
                lo = up;
        }
        if (key != rowKey) work.UpdateBoundStatsCon(row, rowKey, key, stats, false, 0, 0);
        cons.SetKeyI(row, key);
        // A dropped side keeps its stale value.
        if (hasLo) cons.SetLoI(row, lo);
        if (hasUp) cons.SetUpI(row, up);
        if (key == TvoBndFx && rowKey != TvoBndFx)
            p.PermanentFixInLogics(row, cons.GetTypes()[row] == TvoVarTypeBin, lo);

        const Matrix& m = *work.matrix_;
        const int len = m.GetVecLen(col);
        const int* idx = m.GetVecIdx(col);
        const double* val = m.GetVecVal(col);
        const double tol = work.tolPrim_;
        const int i = row, j = col;
        const double cj = colObj;
        work.ForEachSol([&](Sol<double>& s) {
            double* xs = s.ModifyXs();
            double* xx = s.ModifyXx();
            // Takes the column's term out of every row it is stored in, so it has to run before
            // xx[j] is set to 0 below.
            for (int t = 0; t < len; ++t) xs[idx[t]] -= xx[j] * val[t];
            char* ks = s.ModifyKs();
            // A nonbasic row status must name a side that still exists; a basic row keeps its
            // status. Statuses whose side is gone become superbasic first.
            if (ks[i] != TvoStaBa && key == TvoBndFx) ks[i] = TvoStaFx;
            if (ks[i] == TvoStaLo && !hasLo) ks[i] = TvoStaSb;
            if (ks[i] == TvoStaUp && !hasUp) ks[i] = TvoStaSb;
            if (ks[i] == TvoStaFx && key != TvoBndFx) ks[i] = TvoStaSb;
            if (ks[i] == TvoStaSb) {
                // A superbasic row that happens to sit on a remaining side gets that side's
                // status. If both are within the tolerance, the upper one, tested last, stands.
                if (hasLo && std::fabs(xs[i] - lo) < tol) ks[i] = TvoStaLo;
                if (hasUp && std::fabs(up - xs[i]) < tol) ks[i] = TvoStaUp;
            }
            s.ModifyKx()[j] = TvoStaFx;
            // The column's cost is set to 0 after this loop, and the reduced cost drops by the
            // same amount.
            s.ModifyRc()[j] -= cj;
            xx[j] = 0.0;
        });

        vars.SetKeyI(col, TvoBndFx);
        vars.SetLoI(col, 0.0);
        vars.SetUpI(col, 0.0);
        vars.SetObjI(col, 0.0);
        p.PermanentFixInLogics(*work.numCons_ + col, vars.GetTypes()[col] == TvoVarTypeBin, 0.0);
        work.UpdateCountVar(col, 0, stats);
        work.UpdateCountCon(row, work.consCount_[row] - 1, stats, false);
        work.UpdateBoundStatsVar(col, colKey, TvoBndFx, stats, false, 0, 0);
        if (updateSums)
            p.UpdatePrimalImpliedSums(col, colKey, TvoBndFx, work, 0, colLo, colUp, 0.0, 0.0, nullptr,
                                      nullptr);
        work.ForEachSol([this, &work](Sol<double>& s) { PresolveSol(s, work); });
        p.CountAction(ActZeroObjColumnSingletons);
    }
    TVO_CATCH
}

void PresolveZeroObjColumnSingletons::PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work) {
    (void)work;
    sol.ModifyKs();
    sol.ModifyXs();
    sol.ModifyXx();
    sol.ModifyKx();
}

// Puts back the keys and bounds of both items from the record, then lets PostsolveSol choose the
// column's value in each solution.
void PresolveZeroObjColumnSingletons::Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) {
    TVO_TRY {
        RowColData& vars = *post.vars_;
        RowColData& cons = *post.cons_;
        vars.SetKeyI(col, colKey);
        vars.SetLoI(col, colLo);
        vars.SetUpI(col, colUp);
        cons.SetKeyI(row, rowKey);
        cons.SetLoI(row, rowLo);
        cons.SetUpI(row, rowUp);
        post.ForEachSol([&](Sol<double>& s) { PostsolveSol(s, stats, post); });
    }
    TVO_CATCH
}

// Finds x in [l, u] with the row back in [L, U], given a row activity without x. Such a value
// exists, up to tolerances, because the folded bounds admit exactly the activities for which there
// is one. Two projections find it, an optional move makes it a vertex, and the statuses are
// settled last, from the final values.
void PresolveZeroObjColumnSingletons::PostsolveSol(Sol<double>& sol, PresolveStats& stats,
                                                   PostsolveWorkWrapper& post) {
    (void)stats;
    const double tP = post.tolPrim_;
    const double L = rowLo, U = rowUp, l = colLo, u = colUp, a = coef;
    const bool rLo = HasLoBound(rowKey), rUp = HasUpBound(rowKey);
    const bool cLo = HasLoBound(colKey), cUp = HasUpBound(colKey);
    double* xs = sol.ModifyXs();
    double* xx = sol.ModifyXx();
    char* ks = sol.ModifyKs();
    char* kx = sol.ModifyKx();
    double* rc = sol.ModifyRc();
    const int i = row, j = col;

    // The row first: its activity without j, moved into its bounds by j.
    xx[j] = 0.0;
    const double r = xs[i];
    double d = 0.0;
    // With the row 2 <= r + 3x <= 10 and x in [0, 2], r = -1 misses L by 3, so d = 3 and x becomes
    // 1. An activity already inside the bounds leaves x at 0.
    if (rLo && r < L - tP) d = L - r;
    if (rUp && r > U - tP) d = U - r;
    xs[i] = r + d;
    // The driver accepts only coefficients above the pivot tolerance in size, which keeps this
    // division well defined.
    xx[j] += d / a;
    // Then j into its own bounds, the row following.
    const double v = xx[j];
    // Needed when the value found so far lies outside the column's bounds, as 0 does for x in [1,
    // 2]. In the same row with r = 5, d is 0, then e = 1 gives x = 1 and moves the activity to 8,
    // still inside [2, 10].
    double e = 0.0;
    if (cLo && v < l - tP) e = l - v;
    if (cUp && v > u - tP) e = u - v;
    xx[j] = v + e;
    xs[i] += e * a;
    // Computed anew from the cost and the row's dual value; it is the price used below to choose a
    // bound for the column.
    rc[j] = post.vars_->GetObj()[j] - a * sol.GetDualCons()[i];
    // A placeholder until the basis is settled; the code below replaces it in either branch.
    kx[j] = TvoStaUn;

    // A vertex: when neither the row nor j is at a bound, the first allowed move puts one there.
    const bool atBound = (rLo && xs[i] - L <= tP) || (rUp && U - xs[i] <= tP) || (cLo && xx[j] - l <= tP) ||
                         (cUp && u - xx[j] <= tP);
    if (!atBound) {
        // Both tests allow a miss of less than the primal tolerance, the first for a row activity,
        // the second for a column value.
        auto rowFits = [&](double w) { return (!rLo || w - L > -tP) && (!rUp || U - w > -tP); };
        auto colFits = [&](double z) { return (!cLo || z - l > -tP) && (!cUp || u - z > -tP); };
        bool moved = false;
        // The column's bounds are tried first, lower before upper. With a = 1, the row in [0, 10]
        // at 5 and x = 0 in [-2, 3], the move to -2 gives activity 3, which fits, so it is taken.
        for (int k = 0; k < 2 && !moved; ++k) {
            const bool has = k == 0 ? cLo : cUp;
            if (!has) continue;
            const double delta = (k == 0 ? l : u) - xx[j];
            const double w = xs[i] + a * delta;
            if (rowFits(w)) {
                xx[j] += delta;
                xs[i] = w;
                moved = true;
            }
        }
        // Only when no column bound could be reached does the row go to one of its sides. A free
        // column with a = 2, x = 0 and the row in [0, 10] at 4 moves to x = -2 and activity 0.
        for (int k = 0; k < 2 && !moved; ++k) {
            const bool has = k == 0 ? rLo : rUp;
            if (!has) continue;
            const double delta = (k == 0 ? L : U) - xs[i];
            const double z = xx[j] + delta / a;
            if (colFits(z)) {
                xs[i] += delta;
                xx[j] = z;
                moved = true;
            }
        }
    }

    // The saved status refers to the folded bounds. If the activity is not at the original side it
    // names, the row counts as basic from here on.
    if ((ks[i] == TvoStaLo && std::fabs(xs[i] - L) > tP) || (ks[i] == TvoStaUp && std::fabs(xs[i] - U) > tP))
        ks[i] = TvoStaBa;
    // A column strictly between its bounds cannot be nonbasic at one of them, so it takes the
    // basic place of the row. The exchange keeps the number of basic items; the row's new status
    // follows below.
    if (ks[i] == TvoStaBa && (!cLo || xx[j] - l > tP) && (!cUp || u - xx[j] > tP)) {
        kx[j] = TvoStaBa;
        ks[i] = TvoStaUn;
    }
    const bool mip = post.presolve_->isMip_;
    // A column that did not enter the basis gets its status from its original key, with the
    // reduced cost deciding a range. Only in a MIP is a status that does not match the value
    // turned into superbasic.
    if (kx[j] != TvoStaBa) {
        kx[j] = NonbasicStatus(colKey, xx[j], l, u, rc[j], post.tolDual_);
        if (mip) kx[j] = OffBoundSuperbasic(kx[j], xx[j], l, u, tP);
    }
    // The same for the row, with its dual value as the price. This also replaces the placeholder a
    // row was given when it left the basis.
    if (ks[i] != TvoStaBa) {
        ks[i] = NonbasicStatus(rowKey, xs[i], L, U, sol.GetY()[i], post.tolDual_);
        if (mip) ks[i] = OffBoundSuperbasic(ks[i], xs[i], L, U, tP);
    }
}

}  // namespace tvo
