// Domain propagation: empty rows, row singletons and implied integer columns.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "matrix/matrix.h"
#include "mip/domainpropagation.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/helpernum.h"

namespace tvo {

namespace {

constexpr int kRowPool = 0;
constexpr int kColPool = 1;

// a / b is a whole number. The test is absolute: a quotient far below one would pass it as 0, so
// one under a half counts only for an a that is 0 itself.
bool WholeQuotient(double a, double b, double tol) {
    const double q = a / b;
    return IsIntegral(q, tol) && (std::fabs(q) >= 0.5 || std::fabs(a) <= tol);
}

// The activity of a row's inactive entries from..len at the columns' lower bounds, summed in entry
// order; mag, when given, takes the sum of the terms' magnitudes.
double InactiveActivity(const int* idx, const double* val, int from, int len, const double* lo,
                        double* mag = nullptr) {
    double f = 0;
    double m = 0;
    for (int p = from; p < len; ++p) {
        const double term = val[p] * lo[idx[p]];
        f += term;
        m += std::fabs(term);
    }
    if (mag != nullptr) *mag = m;
    return f;
}

// Whether the singleton row fixed + a x, of bound key rowKey and sides rowLo, rowUp, is met within
// tol over the column's range (key colKey, bounds colLo, colUp), so that it may be freed.
bool SingletonRowImplied(char rowKey, double rowLo, double rowUp, double fixed, double a, char colKey,
                         double colLo, double colUp, double tol) {
    // The activity's ends over the column's range; an end the range leaves open is infinite.
    double actMin = -INFINITY;
    double actMax = INFINITY;
    if (a > 0.0) {
        if (HasLoBound(colKey)) actMin = fixed + a * colLo;
        if (HasUpBound(colKey)) actMax = fixed + a * colUp;
    } else if (a < 0.0) {
        if (HasUpBound(colKey)) actMin = fixed + a * colUp;
        if (HasLoBound(colKey)) actMax = fixed + a * colLo;
    } else {
        actMin = actMax = fixed;
    }
    if (HasLoBound(rowKey) && !(actMin >= rowLo - tol)) return false;
    if (HasUpBound(rowKey) && !(actMax <= rowUp + tol)) return false;
    return true;
}

}  // namespace

double DomainPropagation::RecalcFixedAct(int i, double* mag) {
    const double f = InactiveActivity(rowMatrix_->GetVecIdx(i), rowMatrix_->GetVecVal(i), rowLen_[i],
                                      rowMatrix_->GetVecLen(i), vars_.GetLos(), mag);
    StoreFixedAct(i, f);
    return f;
}

double DomainPropagation::RecalcFixedAct(int i, const int* idx, const double* val) {
    const double f = InactiveActivity(idx, val, rowLen_[i], rowMatrix_->GetVecLen(i), vars_.GetLos());
    StoreFixedAct(i, f);
    return f;
}

DomainPropRet DomainPropagation::DoRowEmpty() {
    TVO_TRY {
        DomainPropRet result = DomainPropRetNone;
        if (emptyRows_.size_ == 0) return result;
        SmartPtrPool<int> copy(tools_, kRowPool, __FILE__, __LINE__);
        const int count = emptyRows_.size_;
        std::copy(emptyRows_.items_, emptyRows_.items_ + count, copy.GetPtr());
        work_ += count;
        const double tol = tolPrim_;
        for (int t = 0; t < count; ++t) {
            const int i = copy.GetPtr()[t];
            DebugStep(L"empty row", i);
            const char key = cons_.GetKeys()[i];
            if (rowLen_[i] != 0 || key == TvoBndFr) continue;
            const double lo = cons_.GetLos()[i];
            const double up = cons_.GetUps()[i];
            auto violated = [&](double f) {
                return (HasLoBound(key) && f + tol < lo) || (HasUpBound(key) && up < f - tol);
            };
            if (violated(fixedAct_[i]) && violated(RecalcFixedAct(i))) return DomainPropRetPrimalInfeasible;
            if (result != DomainPropRetNone) continue;
            if (tightSlacks_) {
                if (lpSol_ != nullptr && lpSol_->GetKs()[i] != TvoStaBa) continue;
                RecalcFixedAct(i);
                UpdatePrimalBounds(i, key, lo, up, TvoBndFr, lo, up, true, true);
            } else if (tightSlacksTested_ && key != TvoBndFx) {
                const double f = RecalcFixedAct(i);
                UpdatePrimalBounds(i, key, lo, up, TvoBndFx, f, f, true, true);
            } else {
                continue;
            }
            BumpStat(DomainPropStatFreeCons);
            BumpStat(DomainPropStatEmptyRows);
            result = DomainPropRetReduced;
        }
        return result;
    }
    TVO_CATCH
    return DomainPropRetNone;
}

DomainPropRet DomainPropagation::DoRowSingletons() {
    TVO_TRY {
        DomainPropRet result = DomainPropRetNone;
        if (singletonRows_.size_ == 0) return result;
        SmartPtrPool<int> copy(tools_, kRowPool, __FILE__, __LINE__);
        const int count = singletonRows_.size_;
        std::copy(singletonRows_.items_, singletonRows_.items_ + count, copy.GetPtr());
        work_ += count;
        const double tol = tolPrim_;
        // Bound changes write into the tables in place: their arrays stay where they are.
        const char* rkeys = cons_.GetKeys();
        const double* rlos = cons_.GetLos();
        const double* rups = cons_.GetUps();
        const char* types = vars_.GetTypes();
        const char* vkeys = vars_.GetKeys();
        const double* vlos = vars_.GetLos();
        const double* vups = vars_.GetUps();
        for (int t = 0; t < count && result != DomainPropRetPrimalInfeasible; ++t) {
            const int i = copy.GetPtr()[t];
            DebugStep(L"row singleton", i);
            const char rkey = rkeys[i];
            if (rowLen_[i] != 1 || rkey == TvoBndFr) continue;
            // A row that gave nothing earlier in this call and has not moved since gives nothing
            // again: its fixed activity, recomputed from the same bounds, is the one stored then.
            if ((QuietBits(i) & kQuietSingleton) != 0) continue;
            const int* idx = rowMatrix_->GetVecIdx(i);
            const double* val = rowMatrix_->GetVecVal(i);
            const int j = idx[0];
            const double a = val[0];
            // RecalcFixedAct in place (the row's active part is its first entry): it runs for every
            // singleton row of every round.
            double mag = 0;
            const double f = InactiveActivity(idx, val, 1, rowMatrix_->GetVecLen(i), vlos, &mag);
            StoreFixedAct(i, f);
            const double rlo = rlos[i];
            const double rup = rups[i];
            double lower = -DBL_MAX, upper = DBL_MAX;
            if (a > tolCoef_) {
                if (HasLoBound(rkey)) lower = (rlo - f) / a;
                if (HasUpBound(rkey)) upper = (rup - f) / a;
            } else if (a < -tolCoef_) {
                if (HasLoBound(rkey)) upper = (rlo - f) / a;
                if (HasUpBound(rkey)) lower = (rup - f) / a;
            }
            const char type = types[j];
            if (IsIntegerType(type)) {
                // Rounded past the rounding error of the side less the fixed activity, over a.
                if (HasLoBound(rkey)) mag = std::max(mag, std::fabs(rlo));
                if (HasUpBound(rkey)) mag = std::max(mag, std::fabs(rup));
                const double widen = kPropSumRelErr * mag / std::fabs(a);
                if (lower > -DBL_MAX) lower = std::ceil(lower - tolInt_ - widen);
                if (upper < DBL_MAX) upper = std::floor(upper + tolInt_ + widen);
            }
            const char oldKey = vkeys[j];
            const double oldLo = vlos[j];
            const double oldUp = vups[j];
            char key = oldKey;
            double lj = oldLo, uj = oldUp;
            bool changed = false;
            // A bound is kept within the tolerance of the row's own only while the row, once
            // freed, is then missed by no more than the tolerance: an entry of 1e4 turns a column
            // 1e-7 past the row's bound into a row 1e-3 past its side.
            const double colTol = std::fabs(a) > 1.0 ? tol / std::fabs(a) : tol;
            if (lower > -DBL_MAX) {
                if (HasLoBound(key)) {
                    if (lj < lower - colTol) {
                        lj = lower;
                        changed = true;
                    }
                } else {
                    lj = lower;
                    changed = true;
                    key = HasUpBound(key) ? TvoBndRa : TvoBndLo;
                }
            }
            if (upper < DBL_MAX) {
                if (HasUpBound(key)) {
                    if (upper + colTol < uj) {
                        uj = upper;
                        changed = true;
                    }
                } else {
                    uj = upper;
                    changed = true;
                    key = HasLoBound(key) ? TvoBndRa : TvoBndUp;
                }
            }
            if (changed) {
                if (key == TvoBndRa) {
                    if (uj + tol < lj) {
                        if (debugCheck_ != nullptr) DebugCheckBounds(numCons_ + j, key, lj, uj);
                        return DomainPropRetPrimalInfeasible;
                    }
                    // The row's own bounds on the column hold over all of the closed range.
                    if (ClosableRange(j, uj - lj, lj != oldLo, i)) {
                        const double v = lj == oldLo ? lj : uj;
                        key = TvoBndFx;
                        lj = uj = v;
                        if (type == TvoVarTypeBin)
                            BumpStat(DomainPropStatFixBin);
                        else if (type == TvoVarTypeInt || type == TvoVarTypeSemiInt)
                            BumpStat(DomainPropStatFixInteger);
                        else
                            BumpStat(DomainPropStatFix);
                    }
                }
                UpdatePrimalBounds(numCons_ + j, oldKey, oldLo, oldUp, key, lj, uj, true, true);
                BumpStat(DomainPropStatRowSingTights);
                result = DomainPropRetReduced;
            }
            // The row is freed only where the column's range keeps it within the tolerance: a
            // column fixed inside the fixing tolerance may leave it missed. (An entry too small to
            // give a bound counts as none.)
            const bool implied =
                !(std::fabs(a) > tolCoef_) || SingletonRowImplied(rkey, rlo, rup, f, a, key, lj, uj, tol);
            if (tightSlacks_ && implied && (lpSol_ == nullptr || lpSol_->GetKs()[i] == TvoStaBa)) {
                UpdatePrimalBounds(i, rkey, rlo, rup, TvoBndFr, rlo, rup, true, true);
                BumpStat(DomainPropStatFreeCons);
                result = DomainPropRetReduced;
            } else if (!changed) {
                NoteRowQuiet(i, kQuietSingleton);
            }
        }
        return result;
    }
    TVO_CATCH
    return DomainPropRetNone;
}

DomainPropRet DomainPropagation::DoImpliedIntegers() {
    TVO_TRY {
        DomainPropRet result = DomainPropRetNone;
        if (impliedIntRows_.size_ == 0) return result;
        SmartPtrPool<int> copy(tools_, kRowPool, __FILE__, __LINE__);
        SmartPtrPool<double> mags(tools_, kColPool, __FILE__, __LINE__);
        const int count = impliedIntRows_.size_;
        std::copy(impliedIntRows_.items_, impliedIntRows_.items_ + count, copy.GetPtr());
        work_ += count;
        const double tol = tolPrim_;
        const char* types = vars_.GetTypes();
        for (int t = 0; t < count; ++t) {
            const int i = copy.GetPtr()[t];
            DebugStep(L"implied integer column", i);
            const double rhs = cons_.GetLos()[i] - fixedAct_[i];
            const int len = rowLen_[i];
            const bool rowOk = IsIntegral(rhs, tol) && cons_.GetKeys()[i] == TvoBndFx && len > 1 &&
                               len == intCnt_[i] + 1 && nonIntCoefCnt_[i] <= (len == 2 ? 2 : 1);
            if (!rowOk) {
                impliedIntRows_.RemoveIdx(i);
                continue;
            }
            const int* idx = rowMatrix_->GetVecIdx(i);
            const double* val = rowMatrix_->GetVecVal(i);
            int nMags = 0;
            int cont = -1;
            double ac = 0, ai = -1;
            bool fail = false;
            for (int p = 0; p < len && !fail; ++p) {
                const double mag = std::fabs(val[p]);
                if (mag <= tolCoef_) continue;
                if (IsIntegerType(types[idx[p]])) {
                    if (len > 2 && !IsIntegral(mag, 10 * tol)) {
                        fail = true;
                    } else {
                        mags.GetPtr()[nMags++] = mag;
                        if (len == 2) ai = mag;
                    }
                } else {
                    cont = idx[p];
                    ac = mag;
                }
            }
            bool proved = false;
            if (!fail && cont >= 0) {
                if (len == 2) {
                    proved = ai > 0 && WholeQuotient(ai, ac, 10 * tol) && WholeQuotient(rhs, ac, 10 * tol);
                } else {
                    if (rowGcd_[i] < 0) {
                        rowGcd_[i] = GcdOfValues(nMags, mags.GetPtr(), 0);
                        work_ += nMags;
                    }
                    proved = WholeQuotient(Gcd(rowGcd_[i], rhs), ac, 10 * tol);
                }
            }
            if (!proved) {
                impliedIntRows_.RemoveIdx(i);
                continue;
            }
            const int c = cont;
            UpdatePrimalTypes(numCons_ + c, types[c], TvoVarTypeInt, true);
            BumpStat(DomainPropStatImpliedInteger);
            result = DomainPropRetReduced;
            const char oldKey = vars_.GetKeys()[c];
            const double oldLo = vars_.GetLos()[c];
            const double oldUp = vars_.GetUps()[c];
            char key = oldKey;
            double lo = oldLo, up = oldUp;
            if (HasUpBound(key)) up = std::floor(up + tol);
            if (HasLoBound(key)) lo = std::ceil(lo - tol);
            if (key == TvoBndRa && std::fabs(up - lo) < tol) key = TvoBndFx;
            if (key == oldKey && lo == oldLo && up == oldUp) continue;
            if (HasLoBound(key) && HasUpBound(key) && up + tol < lo) {
                if (debugCheck_ != nullptr) DebugCheckBounds(numCons_ + c, key, lo, up);
                return DomainPropRetPrimalInfeasible;
            }
            UpdatePrimalBoundsOrg(c, oldKey, oldLo, oldUp, key, lo, up, true);
        }
        return result;
    }
    TVO_CATCH
    return DomainPropRetNone;
}

}  // namespace tvo
