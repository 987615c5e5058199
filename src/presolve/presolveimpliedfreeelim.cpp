// Implied free column elimination: the implied bounds and implied free test of a column, the
// search for columns worth substituting out, and one substitution through an equality row.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "matrix/matrix.h"
#include "presolve/internpresolve.h"
#include "presolve/postsolveworkwrapper.h"
#include "presolve/presolveimpliedfree.h"
#include "presolve/presolvenested.h"
#include "presolve/presolveterms.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/randomgenerator.h"
#include "tools/tools.h"
#include "vector/sparsevector.h"

namespace tvo {

namespace {

// Decides which continuous columns are worth substituting out, and carries out one such
// substitution. ImpliedFreeOver compares a column's bounds with those its rows imply;
// PresolveDoImpliedFreeElim combines it with count, fill and basis tests to rank candidates for a
// block, which tests them again and calls PresolveImpliedFreeElim::Presolve for the pairs it
// accepts. That method solves the equality row for the column, moves the result into the objective
// and the column's other rows, and keeps counts, activity bounds and solutions in step. Its
// Postsolve reverses the arithmetic, using the pivot row and column read back from the matrices.
constexpr double kTolCoef = 1e-4;
constexpr int kMaxFillEstimate = 7;

bool IsIntegerCol(char type) {
    return type == TvoVarTypeInt || type == TvoVarTypeBin || type == TvoVarTypeSemiInt;
}

// (c - 1)(r - 1) - r - c: the entries a substitution of a column of count c through a row of count
// r adds at most, less those it removes.
int FillEstimate(int c, int r) {
    // Count 3 through a row of count 11 gives 2 * 10 - 11 - 3 = 6, the largest fill the candidate
    // search accepts; a row of count 12 gives 7 and is turned down.
    return (c - 1) * (r - 1) - r - c;
}

void MarkI(MarkArray& m, int i) {
    m.marks_[i] = m.marker_;
}

void TouchSolKeysAndValues(Sol<double>& sol) {
    sol.ModifyKs();
    sol.ModifyKx();
    sol.ModifyXs();
    sol.ModifyXx();
}

// IsImpliedFreeVar over the entries forEach walks.
template <class Walk>
bool ImpliedFreeOver(int col, long double* minAct, long double* maxAct, int* minInf, int* maxInf,
                     int excludeRow, PresolveWorkWrapper& work, bool requireSign, Walk forEach) {
    const RowColData& vars = *work.varsData_;
    const char k = vars.GetKeys()[col];
    // A free column also gets false, as it has no bound to be implied; callers that accept free
    // columns test the key themselves first.
    if (k == TvoBndFx || k == TvoBndFr) return false;
    int loRow, upRow;
    double iLo, iUp;
    // The verdict reads the implied bound of a side only where the column has that bound.
    const bool hasLo = HasLoBound(k), hasUp = HasUpBound(k);
    ImpliedColumnBounds(col, *work.consData_, vars, minAct, maxAct, minInf, maxInf, loRow, upRow, iLo, iUp,
                        forEach, hasLo, hasUp);
    const double tol = work.tolPrim_;
    // A side with no implying row has loRow -1, so an excludeRow of -1 rejects it here, while a
    // real row index rejects a bound given by that row. With tolerance 1e-6 and lower bound 0, an
    // implied bound of -5e-7 passes and -2e-6 fails.
    if (hasLo && (loRow == excludeRow || iLo < vars.GetLos()[col] - tol)) return false;
    if (hasUp && (upRow == excludeRow || iUp > vars.GetUps()[col] + tol)) return false;
    if (!requireSign) return true;
    // The sign condition asks that the implied bounds alone fix the sign of the column: lower
    // bound at least about 0, or upper bound at most about 0. A column implied to lie in [-3, 5]
    // fails it.
    if (hasLo && iLo > -tol) return true;
    return hasUp && iUp < tol;
}

}  // namespace

void GetImpliedVarBounds(int col, const long double* minAct, const long double* maxAct, const int* minInf,
                         const int* maxInf, int& loRow, int& upRow, double& impliedLo, double& impliedUp,
                         PresolveStats& /*stats*/, PresolveWorkWrapper& work, bool readByApi, bool wantLo,
                         bool wantUp) {
    TVO_TRY {
        // Called once per column by several reductions: no reader is taken for a read in place.
        ImpliedColumnBounds(
            col, *work.consData_, *work.varsData_, minAct, maxAct, minInf, maxInf, loRow, upRow, impliedLo,
            impliedUp, [&](auto f) { ForEachEntry(*work.matrix_, col, readByApi, work.tools_, 0, f); },
            wantLo, wantUp);
    }
    TVO_CATCH
}

bool InternPresolve::IsImpliedFreeVar(int col, long double* minAct, long double* maxAct, int* minInf,
                                      int* maxInf, int excludeRow, PresolveWorkWrapper& work,
                                      PresolveStats& /*stats*/, bool readByApi, bool requireSign) {
    TVO_TRY {
        auto walk = [&](auto f) { ForEachEntry(*work.matrix_, col, readByApi, work.tools_, 0, f); };
        return ImpliedFreeOver(col, minAct, maxAct, minInf, maxInf, excludeRow, work, requireSign, walk);
    }
    TVO_CATCH
}

void InternPresolve::PresolveDoImpliedFreeElim(PresolveWorkWrapper& work, int& total, bool /*unused*/) {
    TVO_TRY {
        const int m = *work.numCons_;
        const int n = *work.numVars_;
        const RowColData& cons = *work.consData_;
        const RowColData& vars = *work.varsData_;
        const Sol<double>& s = *work.sol_;
        const bool keep = warmStartFull_ || warmStartDual_;
        // Integer entries per row; an LP has none and needs no counts.
        std::vector<int> intEntries(static_cast<std::size_t>(isMip_ ? std::max(m, 0) : 0), 0);
        if (isMip_)
            for (int j = 0; j < n; ++j) {
                // Counted from the entries stored in place. A row with such an entry later
                // disqualifies the continuous columns in it, so a substitution does not spread a
                // continuous pivot row into rows with integer columns.
                if (work.varsCount_[j] <= 0 || !IsIntegerCol(vars.GetTypes()[j])) continue;
                const Matrix& a = *work.matrix_;
                for (int t = 0; t < a.GetVecLen(j); ++t)
                    ++intEntries[static_cast<std::size_t>(a.GetVecIdx(j)[t])];
            }
        std::vector<IdxPair<double>> cands;
        Tools::Generator& gen = tools_->GetGenerator();
        // One reader for every column tested, taken at the first test; the loop leaves the matrix
        // unchanged.
        std::optional<PresolveVecReader> reader;
        for (int j = 0; j < n; ++j) {
            const int c = work.varsCount_[j];
            if (c < 2 || c > 6 || IsIntegerCol(vars.GetTypes()[j])) continue;
            const Matrix& a = *work.matrix_;
            const int len = a.GetVecLen(j);
            const int* idx = a.GetVecIdx(j);
            const double* val = a.GetVecVal(j);
            // Starts one above the accepted maximum: the strict comparison below admits a fill of
            // 6 at most, the same limit that is passed to the block.
            int best = kMaxFillEstimate;
            bool accepted = false, sawBasic = false, sawNonbasic = false, rejected = false;
            for (int t = 0; t < len; ++t) {
                const int i = idx[t];
                if (std::fabs(val[t]) <= kTolCoef || work.consCount_[i] == 0) continue;
                // One such row is enough to drop the column, even if a suitable pivot row was
                // already found. The row need not be an equality, because the substitution would
                // change it whatever its type.
                if (isMip_ && intEntries[static_cast<std::size_t>(i)] > 0) {
                    rejected = true;
                    break;
                }
                const int fill = FillEstimate(c, work.consCount_[i]);
                if (fill >= best || cons.GetKeys()[i] != TvoBndFx || cons.GetObj()[i] != 0.0) continue;
                if (keep && !(std::fabs(s.GetDualCons()[i]) < tolDual_)) continue;
                best = fill;
                accepted = true;
                // The row statuses count only for a kept basis.
                if (!keep) continue;
                // Statuses are noted for rows that lowered best, not for every equality row of the
                // column. The block makes its own choice of pivot row later.
                if (s.GetKs()[i] == TvoStaBa)
                    sawBasic = true;
                else
                    sawNonbasic = true;
            }
            if (rejected || !accepted) continue;
            const char k = vars.GetKeys()[j];
            if (k == TvoBndFx) continue;
            if (k != TvoBndFr) {
                if (!reader) reader.emplace(work.tools_, 0);
                if (!ImpliedFreeOver(j, work.actMin_, work.actMax_, work.actMinInf_, work.actMaxInf_, -1,
                                     work, true,
                                     [&](auto f) { ForEachEntry(*work.matrix_, j, true, *reader, f); }))
                    continue;
            }
            if (keep) {
                if (!(std::fabs(s.GetRc()[j]) < tolDual_)) continue;
                // The pair must hold exactly one basic member: a basic column needs a nonbasic row
                // among those noted, and a nonbasic column needs a basic one.
                if (s.GetKx()[j] == TvoStaBa ? !sawNonbasic : !sawBasic) continue;
            }
            const double u = gen();
            // The random factor separates candidates of equal fill by a small amount, so they are
            // not simply taken in column order. A fill of 0 stays 0 whatever the factor.
            cands.push_back({j, best * (1.0 + 0.01 * u)});
        }
        const int count = static_cast<int>(cands.size());
        const int limit = std::min(static_cast<int>(0.01 * m), 50);
        if (count > limit || (isMip_ && count > 0)) {
            // An LP gets here only with more candidates than 1 percent of its rows, capped at 50:
            // with 2050 rows the limit is 20 and 21 candidates are needed. In a MIP a single
            // candidate is enough. Sorting puts the lowest fill first, and the block works through
            // the list in that order.
            std::sort(cands.begin(), cands.end(), [](const IdxPair<double>& x, const IdxPair<double>& y) {
                return LessPairSecond(x, y);
            });
            std::vector<int> list(static_cast<std::size_t>(count));
            for (int t = 0; t < count; ++t)
                list[static_cast<std::size_t>(t)] = cands[static_cast<std::size_t>(t)].idx;
            PresolveImpliedFreeElimBlock* block = TakeAction<PresolveImpliedFreeElimBlock>();
            PushAction(block);
            {
                RunningAction running(*this);
                block->Presolve(count, list.data(), 6, stats_, work);
            }
            CheckDebugCopy(block->type);
            total += count;
        }
        CountAction(ActImpliedFreeElim);
    }
    TVO_CATCH
}

void PresolveImpliedFreeElim::Presolve(int row_, int col_, double pivot_, MarkArray& objSaved,
                                       std::vector<int>& objCols, std::vector<double>& objVals,
                                       PresolveStats& stats, PresolveWorkWrapper& work) {
    TVO_TRY {
        InternPresolve& p = *work.presolve_;
        RowColData& cons = *work.consData_;
        RowColData& vars = *work.varsData_;
        Matrix& a = *work.matrix_;
        Matrix& at = *work.matrixT_;
        const double tolZero = work.tolZero_;
        row = row_;
        col = col_;
        pivot = pivot_;
        rowKey = cons.GetKeys()[row];
        rowLo = cons.GetLos()[row];
        rowUp = cons.GetUps()[row];
        colKey = vars.GetKeys()[col];
        colLo = vars.GetLos()[col];
        colUp = vars.GetUps()[col];
        colObj = vars.GetObj()[col];
        const double b = rowLo;
        const int r = row, j = col;

        PresolveVecReader rowR(work.tools_, 1), colJ(work.tools_, 0), rowI(work.tools_, 1);
        rowR.Read(at, r);
        colJ.Read(a, j);
        SmartPtrPool<MarkArray> rMarks(work.tools_, 1, __FILE__, __LINE__);
        MarkArray& inR = *rMarks.GetPtr();
        inR.IncMarker(1);

        // The objective: c_j x_j becomes (b / p) c_j less the multiples of r's other columns.
        if (colObj != 0.0) *work.objConst_ += (b / pivot) * colObj;
        for (int t = 0; t < rowR.Size(); ++t) {
            const int k = rowR.Idx(t);
            if (work.varsCount_[k] <= 0) continue;
            if (colObj != 0.0) {
                // The marks last for the whole block, so the value stored is the one from before
                // its first change. Column j is saved as well, since its coefficient is set to 0
                // further down.
                if (!objSaved.IsMarked(k)) {
                    objCols.push_back(k);
                    objVals.push_back(vars.GetObj()[k]);
                    MarkI(objSaved, k);
                }
                if (k != j) {
                    // Example: 2x + 4y = 10 gives x = 5 - 2y, so an objective term 6x becomes 30 -
                    // 12y. The constant grew by 10 / 2 * 6 = 30 above, and y's coefficient drops
                    // by 6 * 4 / 2 = 12. Reduced costs move by the same amount.
                    const double shift = (colObj * rowR.Val(t)) / pivot;
                    vars.SetObjI(k, vars.GetObj()[k] - shift);
                    work.ForEachSol([&](Sol<double>& s) { s.ModifyRc()[k] -= shift; });
                }
            }
            MarkI(inR, k);
        }
        // Row r leaves: its dual no longer prices any of its columns.
        for (int t = 0; t < rowR.Size(); ++t) {
            const int k = rowR.Idx(t);
            const double ark = rowR.Val(t);
            // Uses the dual of r, so this has to run before that dual is set to 0 below.
            work.ForEachSol([&](Sol<double>& s) { s.ModifyRc()[k] += s.GetDualCons()[r] * ark; });
        }

        SparseVector<double, false> acc(work.tools_, *work.numVars_, 1);
        const int pass = *work.pass_;
        for (int q = 0; q < colJ.Size(); ++q) {
            const int i = colJ.Idx(q);
            const double aij = colJ.Val(q);
            // Row r is the one being solved for x_j and is removed as a whole later, so it is not
            // combined with itself.
            if (i == r || work.consCount_[i] <= 0) continue;
            ActivitySums sums;
            double minFin = 0.0, maxFin = 0.0;
            auto addTerm = [&](int k, double v) {
                const char kk = vars.GetKeys()[k];
                // The activity bounds of row i are summed afresh from its new entries rather than
                // corrected. A positive coefficient takes the lower bound for the minimum and the
                // upper for the maximum, a negative one the reverse; a missing bound raises a
                // counter instead of entering the sum.
                if (v > 0) {
                    if (HasLoBound(kk))
                        minFin += v * vars.GetLos()[k];
                    else
                        ++sums.minInf;
                    if (HasUpBound(kk))
                        maxFin += v * vars.GetUps()[k];
                    else
                        ++sums.maxInf;
                } else if (v < 0) {
                    if (HasUpBound(kk))
                        minFin += v * vars.GetUps()[k];
                    else
                        ++sums.minInf;
                    if (HasLoBound(kk))
                        maxFin += v * vars.GetLos()[k];
                    else
                        ++sums.maxInf;
                }
            };
            int kept = 0;
            rowI.View(at, i);
            for (int t = 0; t < rowI.Size(); ++t) {
                const int k = rowI.Idx(t);
                if (k == j) continue;
                // Columns shared with r go to acc, where the multiple of r is added to them. The
                // others keep their coefficient, so they are just counted and summed.
                if (inR.IsMarked(k)) {
                    acc.AddIdx(k, rowI.Val(t));
                } else if (work.varsCount_[k] > 0) {
                    ++kept;
                    addTerm(k, rowI.Val(t));
                }
            }
            for (int t = 0; t < rowR.Size(); ++t) {
                const int k = rowR.Idx(t);
                if (k == j || work.varsCount_[k] <= 0) continue;
                // Continuing the example, row 3x + 6y <= 20 gets d = -3 * 4 / 2 = -6 for y. Its
                // coefficient becomes 6 - 6 = 0 and the entry disappears.
                const double d = ((0.0 - aij) * rowR.Val(t)) / pivot;
                if (!(std::fabs(d) > tolZero)) continue;
                // Tested before AddEps, which brings k into acc: a column new to row i gains an
                // entry there and its count goes up by one.
                if (!acc.IsInVec(k)) work.UpdateCountVar(k, work.varsCount_[k] + 1, stats);
                acc.AddEps(k, d, tolZero);
                // The sum cancelled within the zero tolerance and AddEps dropped it. acc no longer
                // holds k, so the loop that writes acc back would miss it; both matrices must be
                // zeroed here.
                if (!acc.IsInVec(k)) {
                    work.UpdateCountVar(k, work.varsCount_[k] - 1, stats);
                    a.ApiSetIJ(i, k, 0.0, true);
                    at.ApiSetIJ(k, i, 0.0, true);
                }
                work.ForEachSol([&](Sol<double>& s) {
                    s.ModifyXs()[i] += s.GetXx()[k] * d;
                    s.ModifyRc()[k] -= s.GetDualCons()[i] * d;
                });
            }
            const char ik = cons.GetKeys()[i];
            const double shift = (b * aij) / pivot;
            // Substituting also brings the constant b * a_ij / pivot into the row, which moves to
            // the bounds: 10 * 3 / 2 = 15 turns the upper bound 20 of the example into 5.
            if (HasLoBound(ik)) cons.SetLoI(i, cons.GetLos()[i] - shift);
            if (HasUpBound(ik)) cons.SetUpI(i, cons.GetUps()[i] - shift);
            for (int t = 0; t < acc.size_; ++t) {
                const int k = acc.items_[t].idx;
                const double v = acc.items_[t].val;
                // Changes go to a as (row, column) and to at as (column, row), and both must get
                // them. The entry of column j in row i is not cleared here; readers pass it over
                // by its count of 0, and Postsolve reads the column back from a.
                a.ApiSetIJ(i, k, v, true);
                at.ApiSetIJ(k, i, v, true);
                addTerm(k, v);
            }
            *work.lastRowChangePass_ = pass;
            work.consStamp_[i] = pass;
            ++work.consChangeCount_[i];
            work.actMin_[i] = minFin;
            work.actMax_[i] = maxFin;
            work.actMinInf_[i] = sums.minInf;
            work.actMaxInf_[i] = sums.maxInf;
            // The new count is the untouched entries plus those left in acc; column j is in
            // neither.
            work.UpdateCountCon(i, kept + acc.size_, stats, false);
            acc.Clear();
        }
        work.ForEachSol([&](Sol<double>& s) {
            double* xs = s.ModifyXs();
            const double xj = s.GetXx()[j];
            // x_j is about to become 0, so its share leaves the activities. Together with the x_k
            // * d terms added above, row i moves by -a_ij / pivot times the activity of r. When r
            // holds at b this equals the shift of the bounds, so row i keeps its distance to them.
            for (int q = 0; q < colJ.Size(); ++q) xs[colJ.Idx(q)] -= xj * colJ.Val(q);
        });

        inR.IncMarker(1);
        work.UpdateBoundStatsCon(r, rowKey, TvoBndFr, stats, false, 0, 0);
        cons.SetKeyI(r, TvoBndFr);
        work.ForEachSol([&](Sol<double>& s) {
            // Row r is made free with a zero dual before PresolveFreeRow takes it out. Its own
            // record then lies above this one.
            s.ModifyDualCons()[r] = 0.0;
            s.ModifyY()[r] = 0.0;
            s.ModifyRc()[j] -= colObj;
        });
        RunAndPush<PresolveFreeRow>(p, [&](PresolveFreeRow& f) { f.Presolve(r, stats, work, true, true); });

        work.UpdateBoundStatsVar(j, colKey, TvoBndFx, stats, false, 0, 0);
        vars.SetKeyI(j, TvoBndFx);
        vars.SetLoI(j, 0.0);
        vars.SetUpI(j, 0.0);
        vars.SetObjI(j, 0.0);
        if (p.GetLogics() != nullptr) {
            p.DelFromLogics(r);
            // Rows come first in the combined index, so column j is passed as the row count plus
            // j.
            if (p.logicsDelVar_ != nullptr)
                p.logicsDelVar_(p, *work.numCons_ + j, vars.GetTypes()[j] == TvoVarTypeBin);
        }
        work.UpdateCountVar(j, 0, stats);
        work.ForEachSol([&](Sol<double>& s) {
            // The column stays in the arrays, fixed at 0 with zero cost and count 0, so it adds
            // nothing to a row or to the objective.
            s.ModifyKx()[j] = TvoStaFx;
            s.ModifyXx()[j] = 0.0;
        });
        work.ForEachSol([this, &work](Sol<double>& s) { PresolveSol(s, work); });
        p.CountAction(ActImpliedFreeElim);
    }
    TVO_CATCH
}

void PresolveImpliedFreeElim::PresolveSol(Sol<double>& sol, PresolveWorkWrapper& /*work*/) {
    TouchSolKeysAndValues(sol);
}

void PresolveImpliedFreeElim::Postsolve(PresolveStats& /*stats*/, PostsolveWorkWrapper& post) {
    TVO_TRY {
        InternPresolve& p = *post.presolve_;
        RowColData& cons = *post.cons_;
        RowColData& vars = *post.vars_;
        Matrix& a = *post.matrix_;
        Matrix& at = *post.matrixT_;
        const double tolZero = post.tolZero_;
        const int r = row, j = col;
        const double b = rowLo;
        vars.SetKeyI(j, colKey);
        vars.SetLoI(j, colLo);
        vars.SetUpI(j, colUp);
        vars.SetObjI(j, colObj);
        cons.SetKeyI(r, rowKey);
        cons.SetLoI(r, rowLo);
        cons.SetUpI(r, rowUp);
        if (p.GetLogics() != nullptr) {
            p.DelFromLogics(r);
            if (p.logicsDelVar_ != nullptr)
                p.logicsDelVar_(p, *post.numCons_ + j, vars.GetTypes()[j] == TvoVarTypeBin);
        }
        const double dualShift = colObj * (1.0 / pivot);
        post.ForEachSol([&](Sol<double>& s) {
            // First part of the dual of r; the loop over the other rows subtracts y_i * a_ij /
            // pivot. With cost 6, pivot 2 and one other row of dual 1 and coefficient 3, the shift
            // is 3 and the added dual 3 - 1.5 = 1.5.
            s.ModifyDualCons()[r] += dualShift;
            s.ModifyY()[r] += dualShift;
        });

        PresolveVecReader rowR(post.tools_, 1), colJ(post.tools_, 0), rowI(post.tools_, 1);
        rowR.Read(at, r);
        colJ.Read(a, j);
        SmartPtrPool<MarkArray> rMarks(post.tools_, 1, __FILE__, __LINE__);
        MarkArray& inR = *rMarks.GetPtr();
        inR.IncMarker(1);
        if (colObj != 0.0) *post.objConst_ -= (b / pivot) * colObj;
        for (int t = 0; t < rowR.Size(); ++t) {
            const int k = rowR.Idx(t);
            // Fixed columns are passed over by key here, where Presolve went by the counts. Column
            // j has its own key back by now, so it must be named separately.
            if (k == j || vars.GetKeys()[k] == TvoBndFx) continue;
            if (colObj != 0.0) vars.SetObjI(k, (colObj * rowR.Val(t)) / pivot + vars.GetObj()[k]);
            MarkI(inR, k);
        }
        SparseVector<double, false> acc(post.tools_, *post.numVars_, 1);
        for (int q = 0; q < colJ.Size(); ++q) {
            const int i = colJ.Idx(q);
            const double aij = colJ.Val(q);
            if (i == r || cons.GetKeys()[i] == TvoBndFr) continue;
            // Row i is done with before either matrix changes: viewed where it lies.
            rowI.View(at, i);
            // Loads just the entries of row i in columns shared with r, since adding the multiple
            // back alters no others.
            for (int t = 0; t < rowI.Size(); ++t)
                if (inR.IsMarked(rowI.Idx(t))) acc.AddIdx(rowI.Idx(t), rowI.Val(t));
            for (int t = 0; t < rowR.Size(); ++t) {
                const int k = rowR.Idx(t);
                if (!inR.IsMarked(k)) continue;
                const double d = (aij * rowR.Val(t)) / pivot;
                if (!(std::fabs(d) > tolZero)) continue;
                acc.AddEps(k, d, tolZero);
                // Fill that Presolve created cancels here and has to be zeroed in both matrices,
                // because the write-back below covers only what acc still holds.
                if (!acc.IsInVec(k)) {
                    a.ApiSetIJ(i, k, 0.0, true);
                    at.ApiSetIJ(k, i, 0.0, true);
                }
            }
            const char ik = cons.GetKeys()[i];
            const double shift = (b * aij) / pivot;
            // Adds back the constant Presolve took out: the upper bound 5 of the example returns
            // to 5 + 15 = 20.
            if (HasLoBound(ik)) cons.SetLoI(i, cons.GetLos()[i] + shift);
            if (HasUpBound(ik)) cons.SetUpI(i, cons.GetUps()[i] + shift);
            const double factor = (0.0 - aij) / pivot;
            post.ForEachSol([&](Sol<double>& s) {
                // Needs the final dual of row i, which the records above this one have already
                // restored. The reduced cost of j below in turn needs this sum complete.
                s.ModifyDualCons()[r] += s.GetDualCons()[i] * factor;
                s.ModifyY()[r] += s.GetY()[i] * factor;
            });
            for (int t = 0; t < acc.size_; ++t) {
                a.ApiSetIJ(i, acc.items_[t].idx, acc.items_[t].val, true);
                at.ApiSetIJ(acc.items_[t].idx, i, acc.items_[t].val, true);
            }
            acc.Clear();
        }
        inR.IncMarker(1);

        post.ForEachSol([&](Sol<double>& s) {
            double sum = 0.0;
            for (int t = 0; t < rowR.Size(); ++t) {
                const int k = rowR.Idx(t);
                // Must skip the same columns as the loop that restored the objective: j is the
                // unknown being solved for, and the fixed ones are left out of the substitution.
                if (k == j || vars.GetKeys()[k] == TvoBndFx) continue;
                sum += rowR.Val(t) * s.GetXx()[k];
            }
            // Row r returns with the column basic and the row itself nonbasic at its fixed value,
            // so the basis grows by one member for one row. In the example y = 1.5 gives x = (10 -
            // 4 * 1.5) / 2 = 2.
            s.ModifyKx()[j] = TvoStaBa;
            s.ModifyXx()[j] = (b - sum) / pivot;
            s.ModifyKs()[r] = TvoStaFx;
            s.ModifyXs()[r] = b;
            double total = 0.0;
            for (int q = 0; q < colJ.Size(); ++q) {
                const int i = colJ.Idx(q);
                if (cons.GetKeys()[i] == TvoBndFr) continue;
                total += s.GetDualCons()[i] * colJ.Val(q);
                // Undoes the shift of the activities in step with that of the bounds. Row r is
                // left out because its activity was just set to b.
                if (i != r) s.ModifyXs()[i] += (b * colJ.Val(q)) / pivot;
            }
            // Computed from the duals rather than set to 0. With the numbers above and no earlier
            // dual on r it is 6 - (1.5 * 2 + 1 * 3) = 0, as a basic column requires.
            s.ModifyRc()[j] = colObj - total;
        });
    }
    TVO_CATCH
}

}  // namespace tvo
