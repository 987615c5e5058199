// The row doubleton block: equality doubletons are scored by their columns' counts (integer columns
// weigh a hundredfold, a random factor spreads ties), reduced in score order and followed in chains
// through the kept column. Which column goes is decided by the size of the coefficients the
// substitution creates, by integrality and, for a warm LP, by the start basis and duals.
#include <algorithm>
#include <cmath>

#include "matrix/matrix.h"
#include "presolve/internpresolve.h"
#include "presolve/presolvenested.h"
#include "presolve/presolvevecreader.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/helpernum.h"
#include "tools/randomgenerator.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// Takes a list of rows, keeps those that hold two usable columns in an equality, and removes them
// one substitution at a time. The caller's row array doubles as the worklist: scoring compacts it,
// sorting reorders it, and every later pass refills it from the doubleton list in the work
// wrapper. Within a pass each row may start a chain, in which the column kept by one substitution
// leads to the next row. Each substitution is a PresolveRowDoubletons action that ends up on the
// presolve's action stack. The work ends once the status is decided, no equality doubleton is
// left, or as many are left as the pass turned down.
constexpr int kRowKind = 0;
constexpr int kColKind = 1;
constexpr double kMaxRatio = 1e8;     // coefficients further apart make no candidate
constexpr double kMaxCreated = 1e4;   // largest coefficient a substitution may create
// Measured against the entry counts taken when the call starts: with 10,000 stored entries, the
// changes are merged once more than 20,000 are pending.
constexpr double kCacheFactor = 2.0;  // pending changes merged beyond this many per stored entry
constexpr double kIntegerWeight = 100.0;

// A pooled vector of the kind with room for n entries (33 when the pool is smaller).
template <class T>
T* SizedBuffer(SmartPtrPool<T>& buf, int n) {
    // The pool's kind fixes its length, so a buffer must be asked for with the kind that matches
    // its index: rows for scores and pairs, columns for the maxima. With n = 0 the pointer is
    // returned unchecked and may be null.
    if (n > 0 &&
        (buf.GetPtr() == nullptr || buf.tools_->GetMem()->GetSize(buf.kind_) < static_cast<unsigned long>(n)))
        TVO_THROW(TvoRetPosBug);
    return buf.GetPtr();
}

}  // namespace

// The array rows is overwritten and needs room for every equality doubleton in
// work.doubletonCons_, not just for the n rows passed in, because later passes refill it from that
// list. The counter is added to, not reset.
void InternPresolve::PresolveDoRowDoubletonsBlock(int n, int* rows, int& counter, Matrix& elimMatrix,
                                                  PresolveWorkWrapper& work, bool updateSums) {
    TVO_TRY {
        const long long nzCols = matrix_->ApiGetNz();
        const long long nzRows = matrixT_->ApiGetNz();
        SmartPtrPool<double> scoreBuf(tools_, kRowKind, __FILE__, __LINE__);
        SmartPtrPool<double> maxAbsBuf(tools_, kColKind, __FILE__, __LINE__);
        SmartPtrPool<IdxPair<double>> pairBuf(tools_, kRowKind, __FILE__, __LINE__);
        double* rowScore = SizedBuffer(scoreBuf, numCons_);
        double* colMaxAbs = SizedBuffer(maxAbsBuf, numVars_);
        IdxPair<double>* pairs = SizedBuffer(pairBuf, n);
        std::fill(rowScore, rowScore + numCons_, 2.0 * numCons_);
        std::fill(colMaxAbs, colMaxAbs + numVars_, 0.0);
        PresolveVecReader rowReader(tools_, kColKind), colReader(tools_, kRowKind);
        const RowColData& cons = *cons_;
        const RowColData& vars = *vars_;
        const double tolCoef = work.tolPivot_;
        // A column an earlier aggregation of the chain fixed (its bounds met, it still counts in
        // its rows until the fixed columns are removed) can be neither kept nor eliminated.
        auto valid = [&](int j, double v) {
            return work.varsCount_[j] >= 1 && vars.GetKeys()[j] != TvoBndFx && std::fabs(v) > tolCoef;
        };
        auto isInt = [&](int j) { return IsIntegerType(vars.GetTypes()[j]); };
        auto eqDoubleton = [&](int i) { return work.consCount_[i] == 2 && cons.GetKeys()[i] == TvoBndFx; };
        auto maxAbs = [&](int j) {
            // Zero marks a column not measured yet. The result is then reused for the rest of the
            // call, so it is the size at the first request and does not follow later
            // substitutions.
            if (colMaxAbs[j] == 0.0) {
                colReader.View(*matrix_, j);
                double m = 0.0;
                for (int t = 0; t < colReader.Size(); ++t)
                    if (work.consCount_[colReader.Idx(t)] > 0) m = std::max(m, std::fabs(colReader.Val(t)));
                colMaxAbs[j] = m;
            }
            return colMaxAbs[j];
        };

        // Scoring: non-candidates leave the range from its end.
        int end = n;
        int cand = 0;
        for (int k = 0; k < end;) {
            // The index k moves on only when a row is accepted; after an exchange the same
            // position holds an untested row.
            const int row = rows[k];
            int j1 = -1, j2 = -1;
            double f1 = 0.0, f2 = 0.0;
            if (eqDoubleton(row)) {
                rowReader.View(*matrixT_, row);
                for (int t = 0; t < rowReader.Size() && j2 < 0; ++t) {
                    if (!valid(rowReader.Idx(t), rowReader.Val(t))) continue;
                    if (j1 < 0)
                        j1 = rowReader.Idx(t), f1 = rowReader.Val(t);
                    else
                        j2 = rowReader.Idx(t), f2 = rowReader.Val(t);
                }
            }
            // The test j2 < 0 comes first because the ratios mean nothing without two columns.
            // Writing the limits as a negated "less than" also turns away a ratio that is not a
            // number. Coefficients 1 and 1e8 fail, 3 and 2e8 pass.
            if (j2 < 0 || !(std::fabs(f1 / f2) < kMaxRatio) || !(std::fabs(f2 / f1) < kMaxRatio)) {
                std::swap(rows[k], rows[end - 1]);
                --end;
                continue;
            }
            const double u = tools_->GetGenerator()();
            // For counts 3 and 5 and u = 0.5 the score is 8 · 1.05 = 8.4; one integer column makes
            // it 840, two make it 84,000, which puts such rows far behind the continuous ones.
            double score = (work.varsCount_[j1] + work.varsCount_[j2]) * (1.0 + 0.1 * u);
            if (isInt(j1)) score *= kIntegerWeight;
            if (isInt(j2)) score *= kIntegerWeight;
            rowScore[row] = score;
            pairs[cand].idx = row;
            pairs[cand].val = score;
            ++cand;
            ++k;
        }
        std::sort(pairs, pairs + cand,
                  [](const IdxPair<double>& x, const IdxPair<double>& y) { return LessPairSecond(x, y); });
        for (int k = 0; k < cand; ++k) rows[k] = pairs[k].idx;
        n = cand;

        long long changed = 0, unusedCount = 0;
        double unusedValue = 0.0;
        while (n >= 1) {
            int rejected = 0;
            for (int k = 0; k < n; ++k) {
                if (!IsUndecided()) return;
                // Pending changes are merged here, between chains, before the readers view the
                // matrices again.
                if (matrix_->GetCacheNz() > kCacheFactor * nzCols) matrix_->ApiApplyCache();
                if (matrixT_->GetCacheNz() > kCacheFactor * nzRows) matrixT_->ApiApplyCache();
                int row = rows[k];
                // An earlier chain may have removed this row or changed its count since the list
                // was built.
                if (!eqDoubleton(row)) {
                    ++rejected;
                    continue;
                }
                // No column is kept yet at the start of a chain, so the first row supplies both.
                // On later rows c0 and q0 are carried over and only the partner is searched for.
                int c0 = -1;
                double q0 = 0.0;
                for (;;) {
                    int c1 = -1;
                    double q1 = 0.0;
                    rowReader.View(*matrixT_, row);
                    for (int t = 0; t < rowReader.Size(); ++t) {
                        const int j = rowReader.Idx(t);
                        if (!valid(j, rowReader.Val(t))) continue;
                        // With c0 unset, the first usable column becomes c1 and the second c0.
                        // With c0 carried over, its own entry is passed by and the first other
                        // usable column becomes c1.
                        if (j != c0 && c1 < 0)
                            c1 = j, q1 = rowReader.Val(t);
                        else if (c0 < 0)
                            c0 = j, q0 = rowReader.Val(t);
                    }
                    if (c0 < 0 || c1 < 0) {
                        ++rejected;
                        break;
                    }
                    // c1 goes, c0 stays unless the choice below exchanges them.
                    bool reject = false;
                    if (std::fabs(q0 / q1) < kMaxRatio && std::fabs(q1 / q0) < kMaxRatio) {
                        // Eliminating c1 puts x1 = (c − q0·x0) / q1 into its other rows, so an
                        // entry a there creates a·q0/q1. Thus m1 bounds the coefficients created
                        // when c1 goes, m0 those when c0 goes. With q0 = 2, q1 = 4 and maxima 10
                        // for c1 and 3 for c0, m1 = 5 and m0 = 6, and c1 goes.
                        const double m1 = std::fabs(q0 / q1) * maxAbs(c1);
                        const double m0 = std::fabs(q1 / q0) * maxAbs(c0);
                        if (m0 > kMaxCreated) {
                            reject = true;
                        } else if (m1 > m0) {
                            std::swap(c0, c1);
                            std::swap(q0, q1);
                        }
                        const double c = cons.GetLos()[row];
                        // An integer column expressed through a continuous one would lose its
                        // integrality, so the continuous one has to go instead, if the
                        // coefficients this creates stay small enough.
                        if (!reject && isInt(c1) && !isInt(c0)) {
                            if (std::fabs(q1 / q0) * maxAbs(c0) < kMaxCreated) {
                                std::swap(c0, c1);
                                std::swap(q0, q1);
                            } else {
                                reject = true;
                            }
                        } else if (!reject && isInt(c1) && isInt(c0)) {
                            // The eliminated column must come out integral for every integral
                            // value of the kept one, and the empty branch confirms the present
                            // choice. 2·x1 + 4·x0 = 6 gives x1 = 3 − 2·x0 and passes; 4·x1 + 2·x0
                            // = 6 fails for x1 but works for x0 = 3 − 2·x1, so the columns change
                            // places; 2·x1 + 3·x0 = 6 is rejected.
                            if (IsIntegral(c / q1, tolZero_) && IsIntegral(q0 / q1, tolZero_)) {
                            } else if (IsIntegral(c / q0, tolZero_) && IsIntegral(q1 / q0, tolZero_) &&
                                       std::fabs(q1 / q0) * maxAbs(c0) < kMaxCreated) {
                                std::swap(c0, c1);
                                std::swap(q0, q1);
                            } else {
                                reject = true;
                            }
                        }
                    }
                    // The action gets a free hand over the direction only at the first row of a
                    // chain and with two continuous columns; otherwise the choice made above must
                    // stand.
                    bool swapByCount = row == rows[k] && !isInt(c0) && !isInt(c1);
                    if (!reject && warmStartFull_) {
                        // The row and the eliminated column must take exactly one basic item away.
                        const bool rb = sol_->GetKs()[row] == TvoStaBa;
                        const bool b0 = sol_->GetKx()[c0] == TvoStaBa, b1 = sol_->GetKx()[c1] == TvoStaBa;
                        // Here c1 breaks the rule and c0 meets it, as when the row and c1 are
                        // nonbasic and c0 is basic, so c0 goes. If c0 is the one that breaks it,
                        // the flag is cleared to stop a later exchange.
                        if (swapByCount && b1 == rb && b0 != rb) {
                            std::swap(c0, c1);
                            std::swap(q0, q1);
                            swapByCount = false;
                        } else if (swapByCount && b0 == rb) {
                            swapByCount = false;
                        }
                        // The status is read again because c1 may have changed above; b1 still
                        // describes the old column.
                        reject = (sol_->GetKx()[c1] == TvoStaBa) == rb;
                    }
                    // The start duals survive only if the row's dual is zero within tolerance and,
                    // for a basic row, the kept column's reduced cost after the substitution is
                    // too. With q0 = 2, q1 = 4 and reduced costs 1 for c0 and 2 for c1, it is 1 −
                    // 0.5 · 2 = 0, which passes.
                    if (!reject && warmStartDual_) {
                        reject = std::fabs(sol_->GetDualCons()[row]) > tolDual_ ||
                                 (sol_->GetKs()[row] == TvoStaBa &&
                                  std::fabs(sol_->GetRc()[c0] - q0 / q1 * sol_->GetRc()[c1]) > tolDual_);
                    }
                    if (reject) {
                        ++rejected;
                        break;
                    }
                    // Until PushAction the action belongs to this function, so an exception has to
                    // free it before passing on.
                    PresolveRowDoubletons* action = TakeAction<PresolveRowDoubletons>();
                    try {
                        RunningAction running(*this);
                        action->Presolve(row, c1, q1, c0, q0, stats_, work, changed, unusedCount, unusedValue,
                                         &elimMatrix, updateSums, swapByCount);
                    } catch (...) {
                        FreeStackItem(action);
                        throw;
                    }
                    ++counter;
                    PushAction(action);
                    // A final verdict ends the call: a chain must not pick the failed row again.
                    if (!IsUndecided()) return;
                    if (vars.GetKeys()[c0] == TvoBndFx) break;
                    // The column is viewed afresh because the substitution has changed its
                    // entries.
                    colReader.View(*matrix_, c0);
                    // Rows never scored hold 2·numCons_, above this limit, so a chain follows only
                    // scored rows and new doubletons wait for the next pass. With 1000 rows the
                    // limit is 1500: a score of 8.4 is followed, 84,000 is not.
                    double threshold = 1.5 * numCons_;
                    int next = -1;
                    double nextCoef = 0.0;
                    for (int t = 0; t < colReader.Size(); ++t) {
                        const int i = colReader.Idx(t);
                        const double v = colReader.Val(t);
                        if (std::fabs(v) > tolCoef && eqDoubleton(i) && rowScore[i] < threshold) {
                            threshold = rowScore[i];
                            next = i;
                            nextCoef = v;
                        }
                    }
                    if (next < 0) break;
                    row = next;
                    q0 = nextCoef;
                }
            }
            // The next pass takes the equality doubletons left, in list order.
            const IntVector& list = work.doubletonCons_;
            int m = 0;
            for (int t = 0; t < list.size_; ++t) {
                const int i = list.items_[t];
                if (eqDoubleton(i)) rows[m++] = i;
            }
            // If 5 rows gave 2 reductions and 3 rejections and 3 doubletons remain, they count as
            // the ones turned down and the work ends. A fourth, newly created, starts another
            // pass.
            if (m == rejected || m < 1) return;
            n = m;
        }
    }
    TVO_CATCH
}

}  // namespace tvo
