// Domain propagation: the changed items with their values before the run, marking everything
// changed, and the queries of branching and the rounding filters.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "matrix/matrix.h"
#include "mip/domainpropagation.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "tools/assertion.h"
#include "tools/helperbounds.h"
#include "tools/helpernum.h"

namespace tvo {

// Compares the working tables with the attached ones to report changed items, can mark nearly
// everything as changed, and answers questions about bounds from the stored row activities. The
// four change reports share GetChangedItems, which relies on BoundsDiffer; that test ignores
// numbers stored behind a bound the key says is absent. An activity is kept as a finite sum plus a
// count of infinite terms, so the finite part means something only when the count is zero or its
// single term is the one being replaced. Removed fixed columns are not in these sums, so fixedAct_
// is added before comparing with a row's bounds.
bool DomainPropagation::BoundsDiffer(const RowColData& a, const RowColData& b, int k) {
    const char key = a.GetKeys()[k];
    // The comparison is exact, without tolerance, and writing it as !(a == b) makes a NaN count as
    // a difference.
    return key != b.GetKeys()[k] || (HasLoBound(key) && !(a.GetLos()[k] == b.GetLos()[k])) ||
           (HasUpBound(key) && !(a.GetUps()[k] == b.GetUps()[k]));
}

// The output arrays are filled in parallel and need room for every distinct listed item that
// differs. For a column tightened from [0, 10] to [0, 4], local gives the upper bound 4, otherwise
// the attached 10.
void DomainPropagation::GetChangedItems(bool rows, bool local, int& n, int* idx, char* type, char* key,
                                        double* lo, double* up) {
    // Set before the early return, so an empty list gives a count of zero.
    n = 0;
    const IntVector& listed = rows ? chgCons_ : chgVars_;
    if (listed.size_ == 0) return;
    const int kind = rows ? 0 : 1;
    // The list is walked from a copy so that nothing reached from here can disturb the walk.
    SmartPtrPool<int> copy(tools_, kind, __FILE__, __LINE__);
    const int count = listed.size_;
    std::copy(listed.items_, listed.items_ + count, copy.GetPtr());
    IntVector seen(tools_, rows ? numCons_ : numVars_, kind);
    const RowColData& work = rows ? cons_ : vars_;
    const RowColData& ref = rows ? *consRef_ : *varsRef_;
    for (int t = 0; t < count; ++t) {
        const int k = copy.GetPtr()[t];
        // An index listed twice is reported once.
        if (seen.IsInVec(k)) continue;
        seen.AddIdx(k);
        // Being listed is not enough: an item whose type and bounds match the attached data again
        // is left out.
        if (work.GetTypes()[k] == ref.GetTypes()[k] && !BoundsDiffer(work, ref, k)) continue;
        const RowColData& out = local ? work : ref;
        idx[n] = k;
        type[n] = out.GetTypes()[k];
        key[n] = out.GetKeys()[k];
        lo[n] = out.GetLos()[k];
        up[n] = out.GetUps()[k];
        ++n;
    }
}

void DomainPropagation::GetChangedCons(int& n, int* idx, char* type, char* key, double* lo, double* up) {
    GetChangedItems(true, false, n, idx, type, key, lo, up);
}

// Must be called before RevertActivity: once the working bounds match the attached ones, those
// items no longer count as different.
void DomainPropagation::GetChangedConsLocal(int& n, int* idx, char* type, char* key, double* lo, double* up) {
    GetChangedItems(true, true, n, idx, type, key, lo, up);
}

void DomainPropagation::GetChangedVars(int& n, int* idx, char* type, char* key, double* lo, double* up) {
    GetChangedItems(false, false, n, idx, type, key, lo, up);
}

void DomainPropagation::GetChangedVarsLocal(int& n, int* idx, char* type, char* key, double* lo, double* up) {
    GetChangedItems(false, true, n, idx, type, key, lo, up);
}

// Only the lists change here, not the bounds, so GetChangedItems still skips items that equal the
// attached data. Free rows are left out since they have no side to propagate from, and fixed
// columns since they have no range left to tighten.
void DomainPropagation::DoAll() {
    chgCons_.Clear();
    chgVars_.Clear();
    const char* ckeys = cons_.GetKeys();
    for (int i = 0; i < numCons_; ++i)
        if (ckeys[i] != TvoBndFr) chgCons_.AddIdx(i);
    const char* vkeys = vars_.GetKeys();
    for (int j = 0; j < numVars_; ++j)
        if (vkeys[j] != TvoBndFx) chgVars_.AddIdx(j);
}

// An empty objective gives true, as both counts are then zero.
bool DomainPropagation::AllObjVarsInteger() const {
    return numIntObj_ == objSupport_.size_;
}

// An integral activity needs integer columns, integer coefficients and an integral share from the
// removed fixed columns: 2x + 3y plus a fixed 0.5 fails. A row with no active entries gives false.
bool DomainPropagation::IsRowIntegral(int row) const {
    TVO_DEBUG_ASSERT(row >= 0 && row < numCons_);
    return rowLen_[row] > 0 && rowLen_[row] == intCnt_[row] && nonIntCoefCnt_[row] == 0 &&
           IsIntegral(fixedAct_[row], tolIntCoef_);
}

// Row items and column items take separate paths. A side that nothing limits comes back as DBL_MAX
// or -DBL_MAX.
void DomainPropagation::GetImpliedBounds(int i, double* up, double* lo, double* step) const {
    TVO_DEBUG_ASSERT(i >= 0 && i < numCons_ + numVars_);
    *up = DBL_MAX;
    *lo = -DBL_MAX;
    *step = 1;
    if (i < numCons_) {
        const char key = cons_.GetKeys()[i];
        if (HasUpBound(key)) *up = cons_.GetUps()[i];
        if (HasLoBound(key)) *lo = cons_.GetLos()[i];
        // The activities cover the active entries only; the removed fixed columns add fixedAct_,
        // so both are brought into the row's own space before meeting its bounds.
        if (maxActInf_[i] == 0) *up = std::min(*up, maxActFin_[i] + fixedAct_[i]);
        // For x + 2y with x in [0, 3], y in [1, 2] and fixedAct_ = 1, the activities 2 and 7
        // become the limits 3 and 8.
        if (minActInf_[i] == 0) *lo = std::max(*lo, minActFin_[i] + fixedAct_[i]);
        const double g = rowGcd_[i];
        if (g > 1) {
            if (*lo != -DBL_MAX) *lo = g * std::floor(*lo / g + tolInt_);
            if (*up != DBL_MAX) *up = g * std::ceil(*up / g - tolInt_);
        }
        return;
    }
    // Each row is judged with the column's current bounds l and u, not with the limits gathered so
    // far, so the order of the rows does not affect the result.
    const int j = i - numCons_;
    const char key = vars_.GetKeys()[j];
    const double l = vars_.GetLos()[j], u = vars_.GetUps()[j];
    if (HasUpBound(key)) *up = u;
    if (HasLoBound(key)) *lo = l;
    const int* idx = colMatrix_->GetVecIdx(j);
    const double* val = colMatrix_->GetVecVal(j);
    const char* ckeys = cons_.GetKeys();
    for (int p = 0; p < colLen_[j]; ++p) {
        const int r = idx[p];
        const double a = val[p];
        // Free rows imply nothing, and dividing by a tiny coefficient would give meaningless
        // limits.
        if (ckeys[r] == TvoBndFr || std::fabs(a) <= tolCoef_) continue;
        if (nonIntCoefCnt_[r] == 0 && rowGcd_[r] > 0) *step = std::max(*step, rowGcd_[r] / std::fabs(a));
        // A zero count also means this column's own term is finite, so the l or u used below
        // really exists.
        const bool useUp = minActInf_[r] == 0 && HasUpBound(ckeys[r]);
        const bool useLo = maxActInf_[r] == 0 && HasLoBound(ckeys[r]);
        // Clamping the slack at zero keeps an already violated row from implying an upper limit
        // below l or a lower one above u.
        const double su = std::max(0.0, cons_.GetUps()[r] - minActFin_[r] - fixedAct_[r]);
        const double sl = std::max(0.0, maxActFin_[r] + fixedAct_[r] - cons_.GetLos()[r]);
        if (a > 0) {
            // Row 2x + y <= 10 with x in [0, 9] and y in [2, 4] has minimum activity 2, so su = 8
            // and x is at most 0 + 8 / 2 = 4.
            if (useUp) *up = std::min(*up, l + su / a);
            if (useLo) *lo = std::max(*lo, u - sl / a);
        } else {
            // A negative coefficient swaps the roles: -2x + y <= 1 with x in [0, 5] and y in [3,
            // 4] has minimum -7, so su = 8 and x is at least 5 - 8 / 2 = 1.
            if (useUp) *lo = std::max(*lo, u - su / -a);
            if (useLo) *up = std::min(*up, l + sl / -a);
        }
    }
}

// Tests each row of the column on its own and does not propagate, so true means only that no
// single row rules the bound out. Rows and fixed columns get true without a test.
bool DomainPropagation::CanSetBound(int i, double x, bool upper) const {
    TVO_DEBUG_ASSERT(i >= 0 && i < numCons_ + numVars_);
    if (i < numCons_) return true;
    const int j = i - numCons_;
    const char key = vars_.GetKeys()[j];
    if (key == TvoBndFx) return true;
    // The bound being moved leaves the activity that used it; without one the row counts the
    // variable among its infinite terms.
    const bool has = upper ? (key == TvoBndUp || key == TvoBndRa) : (key == TvoBndLo || key == TvoBndRa);
    const double b = upper ? vars_.GetUps()[j] : vars_.GetLos()[j];
    const int* idx = colMatrix_->GetVecIdx(j);
    const double* val = colMatrix_->GetVecVal(j);
    const char* ckeys = cons_.GetKeys();
    for (int p = 0; p < colLen_[j]; ++p) {
        const int r = idx[p];
        const double a = val[p];
        // Lowering the upper bound pulls the minimum activity up for a <= 0 and the maximum down
        // for a > 0; raising the lower bound the reverse.
        const bool againstUp = upper == (a <= 0);
        const bool rowHas = againstUp ? HasUpBound(ckeys[r]) : HasLoBound(ckeys[r]);
        if (!rowHas) continue;
        const int inf = againstUp ? minActInf_[r] : maxActInf_[r];
        // One infinite term is acceptable if it is this column's own, since x takes its place. Any
        // other infinite term leaves the activity unbounded, and the row cannot object.
        if (!(inf == 0 || (inf == 1 && !has))) continue;
        double act = againstUp ? minActFin_[r] : maxActFin_[r];
        if (has) act -= a * b;
        // For x + y >= 5 with both in [0, 4] the maximum is 8; lowering x's upper bound to 0 gives
        // 8 - 4 + 0 = 4, which misses 5, so the answer is false.
        const double reach = a * x + fixedAct_[r] + act;
        if (againstUp ? tolPrim_ + cons_.GetUps()[r] < reach : reach < cons_.GetLos()[r] - tolPrim_)
            return false;
    }
    return true;
}

bool DomainPropagation::CanSetUpBound(int i, double x) const {
    return CanSetBound(i, x, true);
}

bool DomainPropagation::CanSetLoBound(int i, double x) const {
    return CanSetBound(i, x, false);
}

// Adds up weights of the rows that are tight at the solution and block a move of the column in the
// given direction. Row values are read from the solution at the row's own index.
double DomainPropagation::GetTightRowScore(int i, const Sol<double>& sol, bool down) const {
    TVO_DEBUG_ASSERT(i >= 0 && i < numCons_ + numVars_);
    if (i < numCons_) return 0;
    const int j = i - numCons_;
    if (vars_.GetKeys()[j] == TvoBndFx) return 0;
    const double* xs = sol.GetXs();
    const int* idx = colMatrix_->GetVecIdx(j);
    const double* val = colMatrix_->GetVecVal(j);
    const char* ckeys = cons_.GetKeys();
    double score = 0;
    for (int p = 0; p < colLen_[j]; ++p) {
        const int r = idx[p];
        // A decrease of j is blocked by the upper side for a <= 0 and by the lower side for a > 0.
        const bool upperSide = down == (val[p] <= 0);
        const bool tight = upperSide
                               ? HasUpBound(ckeys[r]) && std::fabs(cons_.GetUps()[r] - xs[r]) < tolPrim_
                               : HasLoBound(ckeys[r]) && std::fabs(cons_.GetLos()[r] - xs[r]) < tolPrim_;
        // A row with length 5, integer count 3 and binary count 2 adds 5 + 6 + 8 = 19.
        if (tight) score += rowLen_[r] + 2.0 * intCnt_[r] + 4.0 * binCnt_[r];
    }
    return score;
}

double DomainPropagation::GetTightRowScoreDown(int i, const Sol<double>& sol) const {
    return GetTightRowScore(i, sol, true);
}

double DomainPropagation::GetTightRowScoreUp(int i, const Sol<double>& sol) const {
    return GetTightRowScore(i, sol, false);
}

}  // namespace tvo
