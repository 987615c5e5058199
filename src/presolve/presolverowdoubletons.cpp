// Equality doubletons of the easy pass: each row holding a column singleton is first cleared of
// what simpler reductions take (a fixable column, a free column singleton); a row still holding
// both columns untouched is reduced as a doubleton with a column singleton.
#include <cmath>

#include "matrix/matrix.h"
#include "presolve/internpresolve.h"
#include "presolve/presolvenested.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/helpernum.h"

namespace tvo {

namespace {

// The driver's statistics slot of this pass.
constexpr int kEasyRowDoubletonsSlot = 55;

}  // namespace

void InternPresolve::PresolveDoRowDoubletons(int n, int* rows, PresolveWorkWrapper& work, bool updateSums) {
    TVO_TRY {
        RowColData& vars = *vars_;
        const Matrix& at = *matrixT_;
        IntVector& list = work.dblSingletonCons_;
        // Entries at or below half the coefficient tolerance are not entries here.
        const double minCoef = 0.5 * work.tolPivot_;
        auto fixable = [&](int j) {
            const char k = vars.GetKeys()[j];
            return k == TvoBndFx || (k == TvoBndRa && vars.GetUps()[j] - vars.GetLos()[j] < tolBound_);
        };
        // Exactly one of the row and the column basic in the start solution.
        auto parity = [&](int j, int row) {
            return (sol_->GetKs()[row] == TvoStaBa) != (sol_->GetKx()[j] == TvoStaBa);
        };
        auto smallDual = [&](int row) { return std::fabs(sol_->GetDualCons()[row]) <= tolDual_; };
        auto fixColumn = [&](int j) {
            RunAndPush<PresolveFixVariable>(*this, [&](PresolveFixVariable& f) {
                f.Presolve(j, stats_, work, true, updateSums, vars.GetKeys()[j], vars.GetLos()[j],
                           vars.GetUps()[j], true, false, false);
            });
        };
        // A refused substitution (a pivot giving no finite cost) leaves the column in the problem.
        auto substitute = [&](int j) { return SubstituteColumnSingleton(*this, j, work, updateSums); };
        // Integer columns stay integral when the row divides through by the pivot.
        auto keepsIntegral = [&](double c, double pivot, double other, int otherCol) {
            return otherCol >= 0 && IsIntegerType(vars.GetTypes()[otherCol]) &&
                   IsIntegral(c / pivot, tolZero_) && IsIntegral(other / pivot, tolZero_);
        };

        int skipped = 0;  // over every pass of this call
        while (n >= 1) {
            for (int k = 0; k < n; ++k) {
                if (!IsUndecided()) break;
                const int row = rows[k];
                if (!list.IsInVec(row)) {
                    ++skipped;
                    continue;
                }
                if (work.consCount_[row] != 2 || cons_->GetKeys()[row] != TvoBndFx) continue;

                int s = -1, o = -1, valid = 0;
                double aS = 0.0, aO = 0.0;
                const int len = at.GetVecLen(row);
                const int* idx = at.GetVecIdx(row);
                const double* val = at.GetVecVal(row);
                for (int t = 0; t < len; ++t) {
                    const int j = idx[t];
                    if (work.varsCount_[j] < 1 || std::fabs(val[t]) <= minCoef) continue;
                    ++valid;
                    if (s < 0 && work.varsCount_[j] == 1) {
                        s = j;
                        aS = val[t];
                    } else {
                        o = j;
                        aO = val[t];
                    }
                }
                const double c = cons_->GetLos()[row];
                bool removed = false;
                if (o >= 0) {
                    if (fixable(o)) {
                        if ((!(warmStartFull_ || warmStartDual_) || parity(o, row)) &&
                            (!warmStartFull_ || sol_->GetKs()[row] == TvoStaBa) &&
                            (!warmStartDual_ || smallDual(row))) {
                            fixColumn(o);
                            o = -1;
                            removed = true;
                        }
                    } else if (vars.GetKeys()[o] == TvoBndFr && work.varsCount_[o] == 1) {
                        const bool allowed =
                            isMip_ ? !IsIntegerType(vars.GetTypes()[o]) || keepsIntegral(c, aO, aS, s)
                                   : !warmStartFull_ || parity(o, row);
                        if (allowed && substitute(o)) {
                            o = -1;
                            removed = true;
                        }
                    }
                }
                if (s >= 0 && work.varsCount_[s] >= 1) {
                    if (fixable(s)) {
                        if ((!warmStartFull_ || parity(s, row)) &&
                            (!warmStartDual_ || sol_->GetKs()[row] == TvoStaBa || smallDual(row))) {
                            fixColumn(s);
                            s = -1;
                            removed = true;
                        }
                    } else if (vars.GetKeys()[s] == TvoBndFr) {
                        // O gone by now (or never there) leaves no integer partner: S stays.
                        const bool allowed =
                            isMip_ ? !IsIntegerType(vars.GetTypes()[s]) || keepsIntegral(c, aS, aO, o)
                                   : !warmStartFull_ || parity(s, row);
                        if (allowed && substitute(s)) {
                            s = -1;
                            removed = true;
                        }
                    }
                }

                bool handedOn = false;
                if (o >= 0 && s >= 0 && !removed) {
                    if (valid != 2 || s == o || work.varsCount_[s] != 1) TVO_THROW(TvoRetPosBug);
                    const char keyO = vars.GetKeys()[o], keyS = vars.GetKeys()[s];
                    const bool refusedAbove = keyO == TvoBndFx ||
                                              (keyO == TvoBndFr && work.varsCount_[o] == 1) ||
                                              keyS == TvoBndFx || keyS == TvoBndFr;
                    bool hand = !(refusedAbove && !(warmStartFull_ && warmStartDual_)) && keyO != TvoBndFx &&
                                keyS != TvoBndFx;
                    if (hand) {
                        if (isMip_)
                            hand = !IsIntegerType(vars.GetTypes()[s]) || keepsIntegral(c, aS, aO, o);
                        else
                            hand = (!warmStartFull_ || parity(s, row)) &&
                                   (!(warmStartDual_ && sol_->GetKs()[row] == TvoStaBa) || smallDual(row));
                    }
                    if (hand) {
                        RunAndPush<PresolveRowDoubletonWithSingleton>(
                            *this, [&](PresolveRowDoubletonWithSingleton& d) {
                                d.Presolve(row, s, keyS, vars.GetLos()[s], vars.GetUps()[s], aS, o, keyO,
                                           vars.GetLos()[o], vars.GetUps()[o], aO, stats_, work, updateSums);
                            });
                        handedOn = true;
                    }
                }
                if (!handedOn) {
                    list.RemoveIdx(row);
                    ++skipped;
                }
            }
            // A final verdict ends the call: the list may still hold the rows of the broken pass.
            if (!IsUndecided()) break;
            n = list.size_;
            for (int k = 0; k < n; ++k) rows[k] = list.items_[k];
            if (n == skipped) break;
        }
        CountAction(kEasyRowDoubletonsSlot);
    }
    TVO_CATCH
}

}  // namespace tvo
