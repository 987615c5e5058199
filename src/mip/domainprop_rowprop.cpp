// Domain propagation: tentative column bounds from the activity range of one row or of the
// objective cutoff constraint, recorded so that they can be committed or restored as a whole.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "matrix/matrix.h"
#include "mip/domainpropagation.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"

namespace tvo {

namespace {

// Bounds beyond this magnitude count as infinite in the recorded propagation.
constexpr double kLargeBound = 1e12;
// Marks a settled item of a recording.
constexpr char kSettled = 127;

bool FiniteLo(char key, double lo) {
    return HasLoBound(key) && lo >= -kLargeBound;
}
bool FiniteUp(char key, double up) {
    return HasUpBound(key) && up <= kLargeBound;
}

// Candidates within 1e-9 of zero become zero; next to a huge activity they are widened outwards
// (sign -1 lowers a lower bound, +1 raises an upper bound) by its rounding error.
double SnapCandidate(double t, double act, double sign) {
    if (std::fabs(t) < 1e-9) return 0;
    if (std::fabs(act) > 1e8) t += sign * 1e-9 * std::fabs(act);
    return t;
}

// The number of leading entries of a row none of which can give a candidate that passes the first
// acceptance test (len: the whole row is quiet), given the row's slack (actMax - lo for the lower
// side, up - actMin for the upper, the smaller of the two when both sides can give candidates;
// every column of the row counted finite on those sides). For an entry with both bounds finite
// the lower side's candidate is u - g / |a| (l + g / |a| for a < 0) with slack g, which stays
// within the column's other bound whenever |a| (u - l) <= g; the upper side likewise. The
// rounding of the candidate's few operations stays below 1e-7 for bounds within kQuietBound, well
// inside the acceptance gain and, for an integer column with whole bounds, inside the rounding
// tolerance (at least kQuietIntTol), after which its ceiling or floor is the bound itself.
// Snapping moves a candidate by less than 1e-9 or towards rejection.
constexpr double kQuietBound = 1e7;
constexpr double kQuietIntTol = 1e-7;

bool IsWhole(double v) {
    // Adding and taking away 1.5 * 2^52 rounds v to an integer when |v| <= 2^51; other values
    // (infinite, NaN, huge) are turned away by the callers' magnitude test.
    constexpr double kRound = 6755399441055744.0;
    return (v + kRound) - kRound == v;
}

// Each entry's test stands alone, so while no candidate has been applied the row's candidate loop
// may start at the first entry that fails it. coef(p, j) is the coefficient of entry p, column j.
template <class Coef>
int QuietPrefix(int len, const int* idx, Coef coef, const char* types, const char* keys, const double* los,
                const double* ups, bool lpMode, bool wholeOk, double slack) {
    if (!(slack <= DBL_MAX)) return 0;
    for (int p = 0; p < len; ++p) {
        const int j = idx[p];
        const double l = los[j];
        const double u = ups[j];
        // The swing first: it is what turns most rows away. A bound the key does not carry may
        // hold anything here; the key test after it decides.
        if (!(std::fabs(coef(p, j)) * (u - l) <= slack)) return p;
        const char key = keys[j];
        if (key != TvoBndRa && key != TvoBndFx) return p;
        // Past the swing test neither bound is NaN, so one test of the larger magnitude will do.
        if (!(std::max(std::fabs(l), std::fabs(u)) <= kQuietBound)) return p;
        // Whole bounds pass whatever the type, so the type is read only for other bounds.
        if (!lpMode && !(wholeOk && IsWhole(l) && IsWhole(u)) && IsIntegerType(types[j])) return p;
    }
    return len;
}

// The four lists of a recording are emptied together and filled only here, so an item that touched
// does not hold is in none of them, and each list holds the items at touched's positions.
void Record(IntVector& touched, SparseVector<char, false>& keys, SparseVector<double, false>& los,
            SparseVector<double, false>& ups, int item, char key, double lo, double up) {
    if (touched.IsInVec(item)) return;
    TVO_DEBUG_ASSERT(!keys.IsInVec(item) && !los.IsInVec(item) && !ups.IsInVec(item));
    touched.AddIdx(item);
    keys.AddIdx(item, key);
    los.AddIdx(item, lo);
    ups.AddIdx(item, up);
}

// Position of a recorded item in one of the lists: touched's position t while the lists are in
// step, else wherever the list holds it (negative when it does not).
template <class List>
int RecordedPos(const List& list, int t, int item) {
    return t < list.size_ && list.items_[t].idx == item ? t : list.InVec(item);
}

template <class List>
auto RecordedValue(const List& list, int pos) {
    return pos >= 0 ? list.items_[pos].val : decltype(list.items_[0].val)(0);
}

}  // namespace

bool DomainPropagation::ClosableRangeRows(int j, double w, bool keepUpper, int skipRow) const {
    // A fixed column leaves its rows' lists, and its value there is then taken as exact: an entry
    // of 1e4 turns a range of 1e-7 into a row shift of 1e-3, which can cut off every value of the
    // rows' other columns that only the far end of the range fits. A row whose activity over the
    // current bounds stays within the side the shift goes towards loses no point.
    const int len = colMatrix_->GetVecLen(j);
    const int* idx = colMatrix_->GetVecIdx(j);
    const double* val = colMatrix_->GetVecVal(j);
    const char* vkeys = vars_.GetKeys();
    const double* vlos = vars_.GetLos();
    const double* vups = vars_.GetUps();
    for (int p = 0; p < len; ++p) {
        const int r = idx[p];
        if (r == skipRow || !(std::fabs(val[p]) * w > tolPrim_)) continue;
        const char rkey = cons_.GetKeys()[r];
        const bool rises = (val[p] > 0) == keepUpper;
        if (rises ? !HasUpBound(rkey) : !HasLoBound(rkey)) continue;
        // The row's largest (rises) or smallest activity over the current bounds.
        const int rlen = rowMatrix_->GetVecLen(r);
        const int* ridx = rowMatrix_->GetVecIdx(r);
        const double* rval = rowMatrix_->GetVecVal(r);
        double act = 0;
        bool open = false;
        for (int q = 0; q < rlen && !open; ++q) {
            const int c = ridx[q];
            const bool atUp = (rval[q] > 0) == rises;
            if (atUp ? !FiniteUp(vkeys[c], vups[c]) : !FiniteLo(vkeys[c], vlos[c]))
                open = true;
            else
                act += rval[q] * (atUp ? vups[c] : vlos[c]);
        }
        if (open) return false;
        if (rises ? act > cons_.GetUps()[r] + tolPrim_ : act < cons_.GetLos()[r] - tolPrim_) return false;
    }
    return true;
}

// Most candidates do not move the column's bound by the accepted gain; they are turned away here,
// by the acceptance test's own first condition, before the call that would apply them. Inline:
// it runs for every entry of every propagated row.
[[gnu::always_inline]] inline DomainPropRet DomainPropagation::DoPrimalBoundReductionDomVar(
    IntVector& touched, SparseVector<char, false>& keys, SparseVector<double, false>& los,
    SparseVector<double, false>& ups, int j, double a, RowPropView& view) {
    const bool integer = !lpMode_ && IsIntegerType(view.types[j]);
    auto limit = [a] { return std::min(1e5 / std::fabs(a), 1e6); };
    // An integer candidate is rounded past the rounding error of the row's sums over the entry,
    // so that one a little above a whole number through that error still gives that number, and
    // past the primal tolerance over the entry: a whole number that leaves the row within the
    // tolerance stays (a side that presolve reduced from large terms carries their error).
    auto widen = [this, a, &view] { return (view.err + tolPrim_) / std::fabs(a); };
    // An applied candidate moves the view's sums through a copy, see RowPropSums. Inline, like the
    // two tests: a call would take the view's address.
    auto apply = [&](bool lower, double t) __attribute__((always_inline)) {
        RowPropSums sums{view.infMax, view.infMin, view.actMax, view.actMin};
        const char type = view.types[j];
        const char key = view.keys[j];
        const double cl = view.los[j];
        const double cu = view.ups[j];
        const bool ok =
            lower
                ? ApplyRowPropLo(touched, keys, los, ups, j, type, key, cl, cu, a, t, sums, view.oneSidedRow)
                : ApplyRowPropUp(touched, keys, los, ups, j, type, key, cl, cu, a, t, sums, view.oneSidedRow);
        view.infMax = sums.infMax;
        view.infMin = sums.infMin;
        view.actMax = sums.actMax;
        view.actMin = sums.actMin;
        return ok;
    };
    auto tryLo = [&](double t) __attribute__((always_inline)) {
        if (integer) {
            // The widened value t - tolInt - widen lies at or below t (or is NaN, turned away as
            // well), so its ceiling gains no more than t's: most candidates are turned away here,
            // before the division of the widening.
            if (HasLoBound(view.keys[j]) && !(std::ceil(t) > view.los[j] + kBoundGainTol) && !(tolInt_ < 0) &&
                !(view.err + tolPrim_ < 0))
                return true;
            t = std::ceil(t - tolInt_ - widen());
        }
        if (HasLoBound(view.keys[j]) && !(t > view.los[j] + kBoundGainTol)) return true;
        return apply(true, t);
    };
    auto tryUp = [&](double t) __attribute__((always_inline)) {
        if (integer) t = std::floor(t + tolInt_ + widen());
        if (HasUpBound(view.keys[j]) && !(t < view.ups[j] - kBoundGainTol)) return true;
        return apply(false, t);
    };

    if (view.loSide) {
        const char key = view.keys[j];
        if (a > 0) {
            bool have = false;
            double t = 0;
            if (view.infMax == 0) {
                t = (view.lo - view.actMax) / a + view.ups[j];
                have = true;
            } else if (view.infMax == 1 && !FiniteUp(key, view.ups[j])) {
                t = (view.lo - view.actMax) / a;
                have = !(HasLoBound(key) && t >= limit());
            }
            if (have && !tryLo(SnapCandidate(t, view.actMax, -1))) return DomainPropRetPrimalInfeasible;
        } else if (a < 0) {
            bool have = false;
            double t = 0;
            if (view.infMax == 0) {
                t = (view.lo - view.actMax) / a + view.los[j];
                have = true;
            } else if (view.infMax == 1 && !FiniteLo(key, view.los[j])) {
                t = (view.lo - view.actMax) / a;
                have = !(HasUpBound(key) && t <= -limit());
            }
            if (have && !tryUp(SnapCandidate(t, view.actMax, 1))) return DomainPropRetPrimalInfeasible;
        }
    }
    if (view.upSide) {
        const char key = view.keys[j];
        if (a > 0) {
            bool have = false;
            double t = 0;
            if (view.infMin == 0) {
                t = (view.up - view.actMin) / a + view.los[j];
                have = true;
            } else if (view.infMin == 1 && !FiniteLo(key, view.los[j])) {
                t = (view.up - view.actMin) / a;
                have = !(HasUpBound(key) && t <= -limit());
            }
            if (have && !tryUp(SnapCandidate(t, view.actMin, 1))) return DomainPropRetPrimalInfeasible;
        } else if (a < 0) {
            bool have = false;
            double t = 0;
            if (view.infMin == 0) {
                t = (view.up - view.actMin) / a + view.ups[j];
                have = true;
            } else if (view.infMin == 1 && !FiniteUp(key, view.ups[j])) {
                t = (view.up - view.actMin) / a;
                have = !(HasLoBound(key) && t >= limit());
            }
            if (have && !tryLo(SnapCandidate(t, view.actMin, -1))) return DomainPropRetPrimalInfeasible;
        }
    }
    return DomainPropRetNone;
}

DomainPropRet DomainPropagation::DoPrimalBoundReductionDom(int row, const PropTables& tab, IntVector& touched,
                                                           SparseVector<char, false>& keys,
                                                           SparseVector<double, false>& los,
                                                           SparseVector<double, false>& ups) {
    TVO_TRY {
        const int i = row;
        const char key = tab.rowKeys[i];
        if (key == TvoBndFr) return DomainPropRetNone;
        int infMin = minActInf_[i];
        int infMax = maxActInf_[i];
        if (infMin > 1 && infMax > 1) return DomainPropRetNone;
        double actMax = fixedAct_[i] + maxActFin_[i];
        double actMin = fixedAct_[i] + minActFin_[i];
        const double lo = tab.rowLos[i];
        const double up = tab.rowUps[i];
        const bool hasLo = HasLoBound(key);
        const bool hasUp = HasUpBound(key);
        const double tol = tolPrim_;

        // Quick decision from the stored sums and the range terms of the set-up: can any column
        // of the row gain a bound at all? The terms have no side effects; the one that holds
        // most often comes first. The margin tests start with the plain comparison, as after the
        // sums.
        const double pos = rowPosRange_[i];
        const double neg = rowNegRange_[i];
        const bool run =
            (infMax <= 1 && hasLo && (pos == DBL_MAX || lo - actMax + pos > 0)) ||
            (infMax == 0 && hasLo && !(actMax >= lo) && actMax + 1e-8 * std::fabs(actMax) < lo - 100 * tol) ||
            (infMin == 0 && hasUp && !(actMin <= up) && actMin - 1e-8 * std::fabs(actMin) > up + 100 * tol) ||
            pos == -DBL_MAX || (infMin <= 1 && hasUp && (pos == DBL_MAX || up - actMin - pos < 0)) ||
            neg == DBL_MAX || (infMax <= 1 && hasLo && (neg == -DBL_MAX || lo - actMax - neg > 0)) ||
            (infMin <= 1 && hasUp && (neg == -DBL_MAX || up - actMin + neg < 0));
        if (!run) return DomainPropRetNone;

        const int len = rowLen_[i];
        const int* idx = rowMatrix_->GetVecIdx(i);
        const double* val = rowMatrix_->GetVecVal(i);
        const char* types = tab.types;
        const char* vkeys = tab.keys;
        const double* vlos = tab.los;
        const double* vups = tab.ups;
        work_ += len;
        actMax = actMin = 0;
        infMax = infMin = 0;
        for (int p = 0; p < len; ++p) {
            const int j = idx[p];
            const double a = val[p];
            const bool fl = FiniteLo(vkeys[j], vlos[j]);
            const bool fu = FiniteUp(vkeys[j], vups[j]);
            if (a > 0) {
                fu ? actMax += a * vups[j] : ++infMax;
                fl ? actMin += a * vlos[j] : ++infMin;
            } else if (a < 0) {
                fu ? actMin += a * vups[j] : ++infMin;
                fl ? actMax += a * vlos[j] : ++infMax;
            }
        }
        actMax += fixedAct_[i];
        actMin += fixedAct_[i];
        if (infMin > 1 && infMax > 1) return DomainPropRetNone;
        // An extreme activity that reaches its side fails the widened test as well (the margins
        // only move the two sides apart: the tolerance is positive), so the plain comparison comes
        // first.
        if (infMax == 0 && hasLo && !(actMax >= lo) && lo - 100 * tol > actMax + 1e-8 * std::fabs(actMax))
            return DomainPropRetPrimalInfeasible;
        if (infMin == 0 && hasUp && !(actMin <= up) && actMin - 1e-8 * std::fabs(actMin) > up + 100 * tol)
            return DomainPropRetPrimalInfeasible;
        work_ += len;
        // The sides' tests are made once for the row: its bounds stay while its entries are read.
        const bool loSide = hasLo && lo > -kLargeBound;
        const bool upSide = hasUp && up < kLargeBound;
        // Leading entries that give no candidate are passed over, a row of only such entries at
        // once; while nothing is applied the view stays, so the test on the first view holds for
        // each of them.
        const bool loOpen = loSide && infMax <= 1;
        const bool upOpen = upSide && infMin <= 1;
        if (!loOpen && !upOpen) return DomainPropRetNone;
        int first = 0;
        if ((!loOpen || infMax == 0) && (!upOpen || infMin == 0)) {
            const double loSlack = loOpen ? actMax - lo : DBL_MAX;
            const double upSlack = upOpen ? up - actMin : DBL_MAX;
            if (loSlack <= DBL_MAX && upSlack <= DBL_MAX) {
                first = QuietPrefix(
                    len, idx, [val](int p, int) { return val[p]; }, types, vkeys, vlos, vups, lpMode_,
                    tolInt_ >= kQuietIntTol, std::min(loSlack, upSlack));
                if (first == len) return DomainPropRetNone;
            }
        }
        // The magnitude of the row's terms serves only the candidates' rounding allowance, so a
        // quiet row, turned away above, never sums it: the active entries' bound terms in the
        // order of the sums, then the fixed columns' terms, which the row's fixed activity sums.
        double mag = 0;
        for (int p = 0; p < len; ++p) {
            const int j = idx[p];
            const double a = val[p];
            if (FiniteLo(vkeys[j], vlos[j])) mag += std::fabs(a * vlos[j]);
            if (FiniteUp(vkeys[j], vups[j])) mag += std::fabs(a * vups[j]);
        }
        const int full = rowMatrix_->GetVecLen(i);
        for (int p = len; p < full; ++p) mag += std::fabs(val[p] * vlos[idx[p]]);
        if (loSide) mag = std::max(mag, std::fabs(lo));
        if (upSide) mag = std::max(mag, std::fabs(up));
        RowPropView view{types,
                         vkeys,
                         vlos,
                         vups,
                         infMax,
                         infMin,
                         actMax,
                         actMin,
                         loSide,
                         upSide,
                         lo,
                         up,
                         kPropSumRelErr * mag,
                         loSide != upSide ? i : -1};
        for (int p = first; p < len; ++p) {
            const DomainPropRet r =
                DoPrimalBoundReductionDomVar(touched, keys, los, ups, idx[p], val[p], view);
            if (r == DomainPropRetPrimalInfeasible) return r;
        }
        return DomainPropRetNone;
    }
    TVO_CATCH
    return DomainPropRetNone;
}

bool DomainPropagation::ApplyRowPropLo(IntVector& touched, SparseVector<char, false>& keys,
                                       SparseVector<double, false>& los, SparseVector<double, false>& ups,
                                       int j, char type, char key, double cl, double cu, double a, double t,
                                       RowPropSums& sums, int oneSidedRow) {
    // The caller's gain test is the acceptance test's first condition, and past it the test
    // accepts every integer column.
    if (!IsIntegerType(type) && !DoTightVarLoBound(numCons_ + j, type, key, cl, cu, t)) return true;
    if (!(t > -kLargeBound) || (HasLoBound(key) && !(t > cl + 1e-12))) return true;
    if (HasUpBound(key) && cu < t) {
        if (cu - t < -100 * tolPrim_) {
            if (debugCheck_ != nullptr) DebugCheckBounds(numCons_ + j, TvoBndRa, t, cu);
            return false;
        }
        t = cu;
    }
    double old = cl;
    if (!FiniteLo(key, cl)) {
        old = 0;
        --(a > 0 ? sums.infMin : sums.infMax);
    }
    Record(touched, keys, los, ups, numCons_ + j, key, cl, cu);
    double nlo = t, nup = cu;
    char nkey = key;
    if (key == TvoBndFr) nkey = TvoBndLo;
    if (key == TvoBndUp) nkey = TvoBndRa;
    // A range closed within the fixing tolerance keeps the upper bound it had, whatever the entry's
    // sign (a closed range from an upper bound keeps its lower one alike). The candidate puts its
    // row exactly on the side it came from, and a big entry carries the distance to the old bound,
    // up to the tolerance, into the column's other rows: fixed there, the other columns' bounds
    // from those rows, taken at the old bound, no longer fit.
    if (HasUpBound(nkey) && ClosableRange(j, std::fabs(nlo - nup), true, oneSidedRow)) {
        nkey = TvoBndFx;
        nlo = nup;
    }
    WriteBounds(vars_, j, nkey, nlo, nup);
    (a > 0 ? sums.actMin : sums.actMax) += (t - old) * a;
    return true;
}

bool DomainPropagation::ApplyRowPropUp(IntVector& touched, SparseVector<char, false>& keys,
                                       SparseVector<double, false>& los, SparseVector<double, false>& ups,
                                       int j, char type, char key, double cl, double cu, double a, double t,
                                       RowPropSums& sums, int oneSidedRow) {
    if (!IsIntegerType(type) && !DoTightVarUpBound(numCons_ + j, type, key, cl, cu, t)) return true;
    if (!(t < kLargeBound) || (HasUpBound(key) && !(t < cu - 1e-12))) return true;
    if (HasLoBound(key) && t < cl) {
        if (t - cl < -100 * tolPrim_) {
            if (debugCheck_ != nullptr) DebugCheckBounds(numCons_ + j, TvoBndRa, cl, t);
            return false;
        }
        t = cl;
    }
    double old = cu;
    if (!FiniteUp(key, cu)) {
        old = 0;
        --(a > 0 ? sums.infMax : sums.infMin);
    }
    Record(touched, keys, los, ups, numCons_ + j, key, cl, cu);
    double nlo = cl, nup = t;
    char nkey = key;
    if (key == TvoBndFr) nkey = TvoBndUp;
    if (key == TvoBndLo) nkey = TvoBndRa;
    if (HasLoBound(nkey) && ClosableRange(j, std::fabs(nlo - nup), false, oneSidedRow)) {
        nkey = TvoBndFx;
        nup = nlo;
    }
    WriteBounds(vars_, j, nkey, nlo, nup);
    (a > 0 ? sums.actMax : sums.actMin) += (t - old) * a;
    return true;
}

DomainPropRet DomainPropagation::DoPrimalBoundReductionDomObj(IntVector& touched,
                                                              SparseVector<char, false>& keys,
                                                              SparseVector<double, false>& los,
                                                              SparseVector<double, false>& ups) {
    TVO_TRY {
        const double cut = GetCutOff();
        if (!(cut < DBL_MAX)) {
            objPropNeeded_ = false;
            return DomainPropRetNone;
        }
        touched.Clear();
        keys.Clear();
        los.Clear();
        ups.Clear();
        const double top = objMaxFin_ + objConstFixed_;
        const double bottom = objMinFin_ + objConstFixed_;
        double actMax = top + 1e-8 * std::fabs(top);
        double actMin = bottom - 1e-8 * std::fabs(bottom);
        int infMax = objMaxInf_;
        int infMin = objMinInf_;
        if (infMin == 0 && cut + 100 * tolPrim_ < actMin) return DomainPropRetCutOff;
        if (infMin <= 1 || infMax <= 1) {
            work_ += objSupport_.size_;
            const double* c = vars_.GetObj();
            const char* types = vars_.GetTypes();
            const char* vkeys = vars_.GetKeys();
            const double* vlos = vars_.GetLos();
            const double* vups = vars_.GetUps();
            const bool cutSide = cut < kLargeBound;
            // The cutoff's sums are widened by 1e-8 of their magnitude above, far beyond their
            // rounding error.
            RowPropView view{types,  vkeys, vlos,    vups,     infMax, infMin, actMax,
                             actMin, false, cutSide, -DBL_MAX, cut,    0.0,    -1};
            // Only the cutoff side gives candidates; quiet leading columns are passed over as in a
            // row.
            const int size = objSupport_.size_;
            const int first = !cutSide || infMin >= 2 ? size
                              : infMin == 0
                                  ? QuietPrefix(
                                        size, objSupport_.items_, [c](int, int j) { return c[j]; }, types,
                                        vkeys, vlos, vups, lpMode_, tolInt_ >= kQuietIntTol, cut - actMin)
                                  : 0;
            for (int t = first; t < size; ++t) {
                const int j = objSupport_.items_[t];
                if (!(std::fabs(c[j]) > 1e-15)) continue;
                const DomainPropRet r = DoPrimalBoundReductionDomVar(touched, keys, los, ups, j, c[j], view);
                if (r == DomainPropRetPrimalInfeasible) return r;
            }
        }
        DomainPropRet result = touched.size_ > 0 ? DomainPropRetReduced : DomainPropRetNone;
        work_ += touched.size_;
        result = SettleRecordedBounds(result, touched, keys, los, ups, true);
        objPropNeeded_ = false;
        return result;
    }
    TVO_CATCH
    return DomainPropRetNone;
}

DomainPropRet DomainPropagation::SettleRecordedBounds(DomainPropRet outcome, IntVector& touched,
                                                      SparseVector<char, false>& keys,
                                                      SparseVector<double, false>& los,
                                                      SparseVector<double, false>& ups, bool objective) {
    TVO_TRY {
        const bool restore = outcome == DomainPropRetCutOff || outcome == DomainPropRetPrimalInfeasible ||
                             outcome == DomainPropRetDualInfeasible;
        DomainPropRet result = outcome;
        for (int t = touched.size_ - 1; t >= 0; --t) {
            const int item = touched.items_[t];
            const int keyPos = RecordedPos(keys, t, item);
            const char k0 = RecordedValue(keys, keyPos);
            if (k0 == kSettled) continue;
            const double l0 = RecordedValue(los, RecordedPos(los, t, item));
            const double u0 = RecordedValue(ups, RecordedPos(ups, t, item));
            const bool row = item < numCons_;
            RowColData& d = row ? cons_ : vars_;
            const int k = row ? item : item - numCons_;
            if (restore) {
                WriteBounds(d, k, k0, l0, u0);
            } else {
                char key = d.GetKeys()[k];
                const double l = d.GetLos()[k];
                double u = d.GetUps()[k];
                if (row) {
                    if (key == TvoBndFr) BumpStat(DomainPropStatFreeCons);
                } else {
                    if (key == TvoBndRa && ClosableRange(k, std::fabs(u - l), false, -1)) {
                        key = TvoBndFx;
                        if (objective) u = l;
                    }
                    const char type = d.GetTypes()[k];
                    if (key != k0 && k0 != TvoBndRa) {
                        BumpStat(DomainPropStatNewBounds);
                        if (IsIntegerType(type)) BumpStat(DomainPropStatNewBoundsInteger);
                    }
                    if (key == TvoBndFx) {
                        BumpStat(DomainPropStatFix);
                        if (type == TvoVarTypeBin)
                            BumpStat(DomainPropStatFixBin);
                        else if (type == TvoVarTypeInt || type == TvoVarTypeSemiInt)
                            BumpStat(DomainPropStatFixInteger);
                    } else {
                        BumpStat(DomainPropStatTight);
                        if (IsIntegerType(type)) BumpStat(DomainPropStatTightInteger);
                    }
                    if (objective) BumpStat(DomainPropStatTightenByCutoff);
                }
                UpdatePrimalBounds(item, k0, l0, u0, key, l, u, true, true);
                result = DomainPropRetReduced;
            }
            if (keyPos >= 0)
                keys.items_[keyPos].val = kSettled;
            else
                keys.AddIdx(item, kSettled);
        }
        return result;
    }
    TVO_CATCH
    return outcome;
}

}  // namespace tvo
