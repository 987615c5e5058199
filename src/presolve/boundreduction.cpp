// Bound reduction by row activities: set-up, the dual column pass and the propagation over the
// rows (see boundreduction.h); the end of the call is in boundreduction_finish.cpp.
#include "presolve/boundreduction.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "presolve/boundreduction_impl.h"
#include "tools/assertion.h"
#include "tools/exc.h"
#include "tools/randomgenerator.h"

namespace tvo {
namespace boundreduction {

namespace {

// The rounding an activity sum may carry, relative to its magnitude: some tens of units in the
// last place of a double, as its terms are products of doubles and some of the bounds in them
// were derived with cancellation.
constexpr long double kSumNoise = 1e-14L;

// A row side is usable only when its bound exists and is not beyond the infinity threshold.
bool RowHasLo(char k, double l) {
    return HasLoBound(k) && l > -kInfBound;
}
bool RowHasUp(char k, double u) {
    return HasUpBound(k) && u < kInfBound;
}

// A sum stored for the dual pass: outside the double range it counts as an infinite side.
void StoreSum(long double sum, int inf, double& stored, int& storedInf) {
    if (std::fabs(sum) > static_cast<long double>(DBL_MAX)) {
        stored = 0.0;
        storedInf = 2;
        return;
    }
    stored = static_cast<double>(sum);
    storedInf = inf;
}

// One bound's term of a row activity: a * bound into the sum, or one more infinite term. Called
// on locals, so the sums stay in registers once inlined.
inline void AddBoundTerm(bool finite, double a, double bound, long double& sum, int& inf) {
    if (finite)
        sum += static_cast<long double>(a) * bound;
    else
        ++inf;
}

// Whether the candidate b + d / a for a column's lower bound l is, beyond every rounding of its
// division and sum, at most l - 1e-8 (1 + |l| + |b|): a candidate that far below the bound leaves
// it as it is after its conditioning too (the snap of a candidate within 1e-9 of zero included,
// as l is then positive), so the division need not be made. The test multiplies instead of
// dividing and keeps a relative slack for the product's rounding; it never decides a case that is
// close, those take the division as before.
bool SurelyBelowLower(long double d, double a, double b, double l) {
    const long double t = (static_cast<long double>(l) - b) - 1e-8L * (1.0L + std::fabs(l) + std::fabs(b));
    const long double p = static_cast<long double>(a) * t;
    const long double slack = 1e-12L * std::fabs(p);
    return a > 0.0 ? d < p - slack : d > p + slack;
}

// The same for a column's upper bound u: the candidate is surely at least u + 1e-8 (1 + |u| + |b|).
bool SurelyAboveUpper(long double d, double a, double b, double u) {
    const long double t = (static_cast<long double>(u) - b) + 1e-8L * (1.0L + std::fabs(u) + std::fabs(b));
    const long double p = static_cast<long double>(a) * t;
    const long double slack = 1e-12L * std::fabs(p);
    return a > 0.0 ? d > p + slack : d < p - slack;
}

}  // namespace

template <class SolReal>
BoundReducer<SolReal>::BoundReducer(Tools& tools, int numRows, int numCols, const RowColData& origRows,
                                    const RowColData& origCols, RowColData& rows, RowColData& cols,
                                    const Matrix& colMatrix, const Matrix& rowMatrix,
                                    const Settings& settings, BoundReductionMemo* memo)
    : tools_(tools),
      numRows_(numRows),
      numCols_(numCols),
      origRows_(origRows),
      origCols_(origCols),
      rows_(rows),
      cols_(cols),
      colMatrix_(colMatrix),
      rowMatrix_(rowMatrix),
      set_(settings),
      keys_(cols.GetKeysRW()),
      los_(cols.GetLosRW()),
      ups_(cols.GetUpsRW()),
      types_(cols.GetTypes()),
      queued_(&tools, 0),
      listed_(&tools, 2),
      rowMoved_(&tools, 2),
      rowChanges_(&tools, 2, __FILE__, __LINE__),
      numRowChanges_(0),
      memo_(memo),
      work_(0),
      tightenings_(0),
      infeasible_(0) {}

template <class SolReal>
ActivitySums BoundReducer<SolReal>::ComputeActivity(int r) const {
    const int len = rowMatrix_.GetVecLen(r);
    const int* idx = rowMatrix_.GetVecIdx(r);
    const double* val = rowMatrix_.GetVecVal(r);
    const char* keys = keys_;
    const double* los = los_;
    const double* ups = ups_;
    // The sums stay in registers: summed through references into the result they went through
    // memory on every term. Each sum takes its terms in the row's order, as before.
    long double minAct = 0.0L;
    long double maxAct = 0.0L;
    int minInf = 0;
    int maxInf = 0;
    for (int t = 0; t < len; ++t) {
        const double a = val[t];
        if (a == 0.0) continue;
        const int j = idx[t];
        const char k = keys[j];
        const bool finLo = FiniteLo(k, los[j]);
        const bool finUp = FiniteUp(k, ups[j]);
        // a > 0: the upper bound makes the maximum; a < 0: it makes the minimum.
        if (a > 0.0) {
            AddBoundTerm(finUp, a, ups[j], maxAct, maxInf);
            AddBoundTerm(finLo, a, los[j], minAct, minInf);
        } else {
            AddBoundTerm(finUp, a, ups[j], minAct, minInf);
            AddBoundTerm(finLo, a, los[j], maxAct, maxInf);
        }
    }
    ActivitySums act;
    act.minAct = minAct;
    act.maxAct = maxAct;
    act.minInf = minInf;
    act.maxInf = maxInf;
    return act;
}

template <class SolReal>
void BoundReducer<SolReal>::ReachQuiet(int r, long double dLo, long double dUp, bool& loQuiet,
                                       bool& upQuiet) const {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const int len = rowMatrix_.GetVecLen(r);
    const int* idx = rowMatrix_.GetVecIdx(r);
    const double* val = rowMatrix_.GetVecVal(r);
    const double* los = los_;
    const double* ups = ups_;
    const bool roundIntegers = set_.roundIntegers;
    // The test with the row's largest reach holds exactly when it holds with every entry's (the
    // reach rounds monotonically) and with none (reach 0), so the walk ends once both fail.
    bool lo = loQuiet && dLo < 0.0L;
    bool up = upQuiet && dUp > 0.0L;
    for (int t = 0; t < len && (lo || up); ++t) {
        const double a = val[t];
        if (a == 0.0) continue;
        const int j = idx[t];
        const double l = los[j];
        const double u = ups[j];
        double g = std::fabs(a) * (std::fabs(u - l) + 1e-8 * (1.0 + std::fabs(l) + std::fabs(u)));
        // A subnormal product has lost the relative precision the quiet test's margin relies on.
        // An infinite or NaN swing fails both tests.
        if ((roundIntegers && IsIntegerType(types_[j])) || g < DBL_MIN) g = kInf;
        const long double reach = static_cast<long double>(g) * (1.0L + 1e-9L);
        lo = lo && dLo < -reach;
        up = up && dUp > reach;
    }
    loQuiet = lo;
    upQuiet = up;
}

template <class SolReal>
void BoundReducer<SolReal>::ListChanged(int j, int& numChanged, int* changedCols) {
    if (listed_.Has(j)) return;
    listed_.Add(j);
    changedCols[numChanged++] = j;
    if (memo_ != nullptr) memo_->Taint(j);
}

template <class SolReal>
void BoundReducer<SolReal>::Run(int numCand, int* candRows, int& numChanged, int* changedCols,
                                int* rowSideUsed, Sol<SolReal>* sol) {
    // The queue and the output list are written by index: they must be able to hold every row
    // and every column.
    TVO_ASSERT(candRows != nullptr || numRows_ == 0);
    TVO_ASSERT(changedCols != nullptr || numCols_ == 0);
    TVO_ASSERT(tools_.GetMem()->GetSize(0) >= static_cast<unsigned long>(numRows_));
    TVO_ASSERT(tools_.GetMem()->GetSize(2) >= static_cast<unsigned long>(numRows_ + numCols_));
    TVO_ASSERT(numCand <= numRows_);

    if (rowSideUsed != nullptr)
        for (int i = 0; i < numRows_; ++i) rowSideUsed[i] = 0;
    int queueLen = numCand;
    if (numCand < 0) {
        for (int i = 0; i < numRows_; ++i) candRows[i] = i;
        queueLen = numRows_;
    }
    for (int q = 0; q < queueLen; ++q) queued_.Add(candRows[q]);

    // Kept answers serve calls over all rows only, whose start values they are compared with.
    const bool tablesPresent = (numRows_ == 0 || rows_.GetKeys() != nullptr) &&
                               (numCols_ == 0 || (types_ != nullptr && cols_.GetObj() != nullptr));
    if (memo_ != nullptr && (numCand >= 0 || !tablesPresent)) {
        memo_->Clear();
        memo_ = nullptr;
    }
    if (memo_ != nullptr)
        memo_->Begin(numRows_, numCols_, rows_, keys_, los_, ups_, cols_.GetObj(), types_, colMatrix_,
                     rowMatrix_,
                     BoundReductionMemo::Settings{set_.tol, set_.coefThreshold, set_.roundIntegers});

    if (numCand < 0 && set_.columnPass) DualColumnPass(numChanged, changedCols);
    Propagate(candRows, queueLen, numChanged, changedCols, rowSideUsed);

    if (infeasible_ != 0) {
        Restore();
    } else {
        if (tightenings_ > 0) {
            SnapOrRelax();
            if (sol != nullptr) UpdateSolution(*sol);
        }
        RewriteRecords();
    }
    for (int q = 0; q < numChanged; ++q) listed_.Remove(changedCols[q]);
}

template <class SolReal>
void BoundReducer<SolReal>::DualColumnPass(int& numChanged, int* changedCols) {
    SmartPtrPool<int> minInf(&tools_, 0, __FILE__, __LINE__);
    SmartPtrPool<int> maxInf(&tools_, 0, __FILE__, __LINE__);
    SmartPtrPool<double> minAct(&tools_, 0, __FILE__, __LINE__);
    SmartPtrPool<double> maxAct(&tools_, 0, __FILE__, __LINE__);
    for (int r = 0; r < numRows_; ++r) {
        ActivitySums act;
        if (memo_ == nullptr || !memo_->KnownActivity(r, act)) {
            act = ComputeActivity(r);
            if (memo_ != nullptr) memo_->KeepActivity(r, act);
        }
        StoreSum(act.minAct, act.minInf, minAct.GetPtr()[r], minInf.GetPtr()[r]);
        StoreSum(act.maxAct, act.maxInf, maxAct.GetPtr()[r], maxInf.GetPtr()[r]);
    }
    // A column's pass reads the start values only (its own bounds, its rows' sides and sums), so
    // one known to change nothing for equal inputs is left out.
    for (int j = 0; j < numCols_; ++j) {
        if (keys_[j] == TvoBndFx || (memo_ != nullptr && memo_->KnownQuietColumn(j))) continue;
        const int before = numChanged;
        DualColumn(j, minInf.GetPtr(), maxInf.GetPtr(), minAct.GetPtr(), maxAct.GetPtr(), numChanged,
                   changedCols);
        if (memo_ != nullptr) memo_->KeepQuietColumn(j, numChanged == before);
    }
}

template <class SolReal>
void BoundReducer<SolReal>::DualColumn(int j, const int* minInf, const int* maxInf, const double* minAct,
                                       const double* maxAct, int& numChanged, int* changedCols) {
    const char key = keys_[j];
    const double l = los_[j];
    const double u = ups_[j];
    const double c = cols_.GetObj()[j];
    const bool integral = set_.roundIntegers && IsIntegerType(types_[j]);
    const bool hasLo = key == TvoBndLo || key == TvoBndRa;
    const bool hasUp = key == TvoBndUp || key == TvoBndRa;
    const double loP = hasLo ? l : -1e30;
    const double upP = hasUp ? u : 1e30;
    // With a cost of one sign only the direction that does not worsen the objective is open.
    bool raise = c <= 0.0;
    bool lower = c >= 0.0;
    // Zero strictly inside the range: the column cannot be pushed to one end for free.
    if ((key == TvoBndLo && l < 0.0) || (key == TvoBndUp && u > 0.0) ||
        (key == TvoBndRa && l < 0.0 && 0.0 < u))
        raise = lower = false;
    double candLo = DBL_MAX;
    double candUp = -DBL_MAX;
    const double thr = set_.coefThreshold;

    const int len = colMatrix_.GetVecLen(j);
    const int* idx = colMatrix_.GetVecIdx(j);
    const double* val = colMatrix_.GetVecVal(j);
    const char* rKeys = rows_.GetKeys();
    const double* rLos = rows_.GetLos();
    const double* rUps = rows_.GetUps();
    // The own term of a sum: its finite part, or 0 when the column's missing bound is the one
    // infinite term; false when the sum holds another infinite term.
    auto ownTerm = [](int inf, bool has, double term, double& own) {
        if (inf == 0) {
            own = has ? term : 0.0;
            return true;
        }
        if (inf == 1 && !has) {
            own = 0.0;
            return true;
        }
        return false;
    };
    for (int t = 0; t < len && (raise || lower); ++t) {
        const double a = val[t];
        const bool pos = a > thr;
        const bool neg = a < -thr;
        if (!pos && !neg) continue;
        const int r = idx[t];
        const bool rLo = HasLoBound(rKeys[r]);
        const bool rUp = HasUpBound(rKeys[r]);
        double v = 0.0;
        double w = 0.0;
        double own = 0.0;
        if (raise) {
            // Raising the column moves the sum that its upper term sits in towards the row's bound.
            const bool needUp = pos;
            const int inf = pos ? maxInf[r] : minInf[r];
            if ((needUp ? rUp : rLo) && ownTerm(inf, hasUp, a * upP, own))
                v = pos ? (rUps[r] - maxAct[r] + own) / a : (rLos[r] - minAct[r] + own) / a;
            else
                raise = false;
        }
        if (lower) {
            const bool needLo = pos;
            const int inf = pos ? minInf[r] : maxInf[r];
            if ((needLo ? rLo : rUp) && ownTerm(inf, hasLo, a * loP, own))
                w = pos ? (rLos[r] - minAct[r] + own) / a : (rUps[r] - maxAct[r] + own) / a;
            else
                lower = false;
        }
        if (integral) {
            // v (w) is as far as the column can be pushed with the row held at its worst: a bound
            // past it leaves the row short by the distance times |a|, and the solutions short of
            // the bound are cut off. The rounding to an integer may pass it by the noise the sums
            // carry and by the tolerance on the row, not by a tolerance in the column's units: with
            // an entry of 1e6 that leaves the row short by a whole unit.
            auto slack = [&](bool upperSide) {
                const long double absA = std::fabs(a);
                const long double side = upperSide ? rUps[r] : rLos[r];
                const long double sum = upperSide ? maxAct[r] : minAct[r];
                const long double noise = kSumNoise * std::max(std::fabs(side), std::fabs(sum)) / absA;
                return std::max(noise, std::min(static_cast<long double>(set_.tol), set_.tol / absA));
            };
            if (raise) v = static_cast<double>(std::floor(v + slack(pos)));
            if (lower) w = static_cast<double>(std::ceil(w - slack(!pos)));
        }
        if (raise && v < candLo) {
            candLo = v;
            if (hasLo && v <= l + set_.tol) raise = false;
        }
        if (lower && w > candUp) {
            candUp = w;
            if (hasUp && w >= u - set_.tol) lower = false;
        }
    }
    if (!(std::fabs(candLo) <= 1e8)) raise = false;
    if (!(std::fabs(candUp) <= 1e8)) lower = false;
    if (!raise && !lower) return;
    const double newLo = hasUp ? std::min(candLo, u) : candLo;
    const double newUp = hasLo ? std::max(candUp, l) : candUp;

    char newKey = key;
    if (raise && lower) {
        // A costless column whose two pushes cross has no consistent pair: it keeps its bounds.
        if (newLo - newUp >= set_.tol) return;
        los_[j] = newLo;
        ups_[j] = newUp;
        newKey = std::fabs(newUp - newLo) < set_.tol ? TvoBndFx : TvoBndRa;
    } else if (raise) {
        los_[j] = newLo;
        newKey = hasUp ? (std::fabs(u - newLo) < set_.tol ? TvoBndFx : TvoBndRa) : TvoBndLo;
    } else {
        ups_[j] = newUp;
        newKey = hasLo ? (std::fabs(newUp - l) < set_.tol ? TvoBndFx : TvoBndRa) : TvoBndUp;
    }
    keys_[j] = newKey;
    ListChanged(j, numChanged, changedCols);
}

template <class SolReal>
void BoundReducer<SolReal>::Propagate(int* queue, int queueLen, int& numChanged, int* changedCols,
                                      int* rowSideUsed) {
    const long long workLimit = static_cast<long long>(numRows_) * set_.workFactor;
    const char* rKeys = rows_.GetKeys();
    const double* rLos = rows_.GetLos();
    const double* rUps = rows_.GetUps();
    int* changes = rowChanges_.GetPtr();
    Tools::Generator& gen = tools_.GetGenerator();
    while (queueLen > 0) {
        if (work_ >= workLimit || infeasible_ != 0) break;
        const double q = gen();
        int k = static_cast<int>(std::floor(q * queueLen));
        if (k < 0) k = 0;
        if (k > queueLen - 1) k = queueLen - 1;
        std::swap(queue[k], queue[queueLen - 1]);
        const int r = queue[--queueLen];
        queued_.Remove(r);
        const char rKey = rKeys[r];
        if (rKey == TvoBndFr) continue;

        ++work_;
        // A visit known to change nothing for the row's start values is left out; it draws its
        // number and counts its work as before, so the order of the others stays.
        if (memo_ != nullptr && memo_->KnownQuietRow(r)) continue;
        ActivitySums act;
        if (memo_ == nullptr || !memo_->KnownActivity(r, act)) {
            act = ComputeActivity(r);
            if (memo_ != nullptr) memo_->KeepActivity(r, act);
        }
        if (act.minInf >= 2 && act.maxInf >= 2) {
            if (memo_ != nullptr) memo_->KeepQuietRow(r);
            continue;
        }
        const double L = rLos[r];
        const double U = rUps[r];
        const long double tol100 = 100.0L * set_.tol;
        if ((act.maxInf == 0 && HasLoBound(rKey) &&
             L - tol100 > act.maxAct + 1e-8L * std::fabs(act.maxAct)) ||
            (act.minInf == 0 && HasUpBound(rKey) &&
             U + tol100 < act.minAct - 1e-8L * std::fabs(act.minAct))) {
            ++infeasible_;
            break;
        }
        // A side is quiet when no entry can tighten a column from it; its tests are left out
        // while the row has tightened nothing (until then its sums and its columns' bounds are as
        // read). So is a side without a bound or with two infinite terms, and, in a row without
        // infinite terms, a side with d = L - maxAct below -reach (U - minAct above reach): every
        // entry's SurelyBelowLower or SurelyAboveUpper then holds, as it holds once
        // d < -(1 + 1e-12) |a| W (d > (1 + 1e-12) |a| W) up to long double rounding, with
        // W = u - l + 1e-8 (1 + |l| + |u|), and the reach is the largest swing |a| W (in double,
        // so up to a relative 1e-15) times 1 + 1e-9, which covers both. A side of a row with an
        // infinite term is never quiet that way: the entry of the infinite term always has a
        // candidate.
        const bool rowLo = RowHasLo(rKey, L);
        const bool rowUp = RowHasUp(rKey, U);
        bool loQuiet = !rowLo || act.maxInf >= 2;
        bool upQuiet = !rowUp || act.minInf >= 2;
        if (act.minInf == 0 && act.maxInf == 0 && !(loQuiet && upQuiet)) {
            bool loReach = !loQuiet;
            bool upReach = !upQuiet;
            ReachQuiet(r, L - act.maxAct, U - act.minAct, loReach, upReach);
            loQuiet = loQuiet || loReach;
            upQuiet = upQuiet || upReach;
        }
        if (loQuiet && upQuiet) {
            if (memo_ != nullptr) memo_->KeepQuietRow(r);
            continue;
        }

        int tightened = 0;
        numRowChanges_ = 0;
        const RowSides sides{L, U, rowLo, rowUp, loQuiet, upQuiet};
        const int len = rowMatrix_.GetVecLen(r);
        const int* idx = rowMatrix_.GetVecIdx(r);
        const double* val = rowMatrix_.GetVecVal(r);
        // The sides used by the entries that returned: the row's mark takes them once, as marking
        // a side again leaves the mark as it is. The entry that fails marks nothing.
        bool loUsed = false;
        bool upUsed = false;
        for (int t = 0; t < len; ++t) {
            const double a = val[t];
            if (a == 0.0) continue;
            const bool loBefore = loUsed;
            const bool upBefore = upUsed;
            if (!TightenColumnFromRow(sides, idx[t], a, act, loUsed, upUsed, tightened)) {
                loUsed = loBefore;
                upUsed = upBefore;
                for (int p = 0; p < numRowChanges_; ++p) rowMoved_.Remove(changes[p]);
                break;
            }
        }
        if (rowSideUsed != nullptr) {
            int& s = rowSideUsed[r];
            if (loUsed) s = s == 0 ? -1 : (s == 1 ? 2 : s);
            if (upUsed) s = s == 0 ? 1 : (s == -1 ? 2 : s);
        }
        for (int p = 0; p < numRowChanges_; ++p) {
            const int c = changes[p];
            ListChanged(c, numChanged, changedCols);
            rowMoved_.Remove(c);
            const int clen = colMatrix_.GetVecLen(c);
            const int* cidx = colMatrix_.GetVecIdx(c);
            for (int t = 0; t < clen; ++t) {
                const int i = cidx[t];
                if (i == r || rKeys[i] == TvoBndFr || queued_.Has(i)) continue;
                queued_.Add(i);
                queue[queueLen++] = i;
            }
        }
        numRowChanges_ = 0;
        tightenings_ += tightened;
        if (memo_ != nullptr && tightened == 0 && infeasible_ == 0) memo_->KeepQuietRow(r);
    }
    for (int p = 0; p < queueLen; ++p) queued_.Remove(queue[p]);
}

// Inlined into the entry loop of Propagate, its one caller: the call's set-up cost more than the
// test most entries end in.
template <class SolReal>
[[gnu::always_inline]] inline bool BoundReducer<SolReal>::TightenColumnFromRow(const RowSides& row, int j,
                                                                               double a, ActivitySums& act,
                                                                               bool& loSide, bool& upSide,
                                                                               int& tightened) {
    const long double al = a;
    const bool integral = set_.roundIntegers && IsIntegerType(types_[j]);
    // The column's bounds as read; a side's apply that changes them reads them again.
    char k = keys_[j];
    double l = los_[j];
    double u = ups_[j];

    // Conditions a candidate; false drops it. single: it came from the one infinite term.
    auto condition = [&](long double& f, long double used, bool isLower, bool single) {
        if (std::fabs(f) < 1e-9L) f = 0.0L;
        const long double mag = std::fabs(used);
        if (mag > 1e8L && f != 0.0L) f += (isLower ? -1e-9L : 1e-9L) * mag;
        if (!(std::fabs(act.maxAct) < 1e10L)) return false;
        if (single) {
            const long double lim = std::min(1e5L / std::fabs(al), 1e6L);
            if (isLower && HasLoBound(k) && !(f < lim)) return false;
            if (!isLower && HasUpBound(k) && !(f > -lim)) return false;
        }
        if (integral) {
            // The candidate holds the rounding of the activity it came from (other columns'
            // bounds are doubles, some derived by the dual pass or an earlier row), magnified by
            // 1 / |a|: an integer that close to it may still be feasible, and rounding past it
            // would take a whole unit off the column for noise. So may an integer that leaves the
            // row within the tolerance, tol / |a| away: a side reduced by cancellation from large
            // terms carries an error of the large terms' size.
            const long double noise = kSumNoise * mag / std::fabs(al);
            const long double tol = set_.tol;
            const long double slack = std::max({tol, tol / std::fabs(al), noise});
            f = isLower ? std::ceil(f - slack) : std::floor(f + slack);
        }
        // A candidate past the double range would store an infinite bound.
        return std::fabs(f) <= static_cast<long double>(DBL_MAX);
    };

    if (row.hasLo && !(row.loQuiet && tightened == 0)) {
        const int before = tightened;
        long double f = 0.0L;
        bool have = false;
        bool single = false;
        if (a > 0.0) {
            if (act.maxInf == 0) {
                const long double d = row.L - act.maxAct;
                have = integral || !FiniteLo(k, l) || !SurelyBelowLower(d, a, u, l);
                if (have) f = u + d / al;
            } else if (act.maxInf == 1 && !FiniteUp(k, u)) {
                f = (row.L - act.maxAct) / al;
                have = single = true;
            }
            if (have && condition(f, act.maxAct, true, single) &&
                !ApplyLower(j, a, f, act, loSide, tightened))
                return false;
        } else {
            if (act.maxInf == 0) {
                const long double d = row.L - act.maxAct;
                have = integral || !FiniteUp(k, u) || !SurelyAboveUpper(d, a, l, u);
                if (have) f = l + d / al;
            } else if (act.maxInf == 1 && !FiniteLo(k, l)) {
                f = (row.L - act.maxAct) / al;
                have = single = true;
            }
            if (have && condition(f, act.maxAct, false, single) &&
                !ApplyUpper(j, a, f, act, loSide, tightened))
                return false;
        }
        if (tightened != before) {
            k = keys_[j];
            l = los_[j];
            u = ups_[j];
        }
    }
    if (row.hasUp && !(row.upQuiet && tightened == 0)) {
        long double f = 0.0L;
        bool have = false;
        bool single = false;
        if (a > 0.0) {
            if (act.minInf == 0) {
                const long double d = row.U - act.minAct;
                have = integral || !FiniteUp(k, u) || !SurelyAboveUpper(d, a, l, u);
                if (have) f = l + d / al;
            } else if (act.minInf == 1 && !FiniteLo(k, l)) {
                f = (row.U - act.minAct) / al;
                have = single = true;
            }
            if (have && condition(f, act.minAct, false, single) &&
                !ApplyUpper(j, a, f, act, upSide, tightened))
                return false;
        } else {
            if (act.minInf == 0) {
                const long double d = row.U - act.minAct;
                have = integral || !FiniteLo(k, l) || !SurelyBelowLower(d, a, u, l);
                if (have) f = u + d / al;
            } else if (act.minInf == 1 && !FiniteUp(k, u)) {
                f = (row.U - act.minAct) / al;
                have = single = true;
            }
            if (have && condition(f, act.minAct, true, single) &&
                !ApplyLower(j, a, f, act, upSide, tightened))
                return false;
        }
    }
    return true;
}

template <class SolReal>
bool BoundReducer<SolReal>::ApplyLower(int j, double a, long double f, ActivitySums& act, bool& flag,
                                       int& tightened) {
    const char key = keys_[j];
    if (!(f > -kInfBound) || (HasLoBound(key) && !(f > los_[j] + 1e-12L))) return true;
    ++tightened;
    flag = true;
    if (HasUpBound(key) && f > ups_[j]) {
        if (f - ups_[j] > 100.0L * set_.tol) {
            ++infeasible_;
            return false;
        }
        f = ups_[j];
    }
    long double oldLo = los_[j];
    if (!FiniteLo(key, los_[j])) {
        --(a > 0.0 ? act.minInf : act.maxInf);
        oldLo = 0.0L;
    }
    los_[j] = static_cast<double>(f);
    if (key == TvoBndUp) keys_[j] = TvoBndRa;
    if (key == TvoBndFr) keys_[j] = TvoBndLo;
    (a > 0.0 ? act.minAct : act.maxAct) += (f - oldLo) * a;
    if (!rowMoved_.Has(j)) {
        rowMoved_.Add(j);
        rowChanges_.GetPtr()[numRowChanges_++] = j;
    }
    return true;
}

template <class SolReal>
bool BoundReducer<SolReal>::ApplyUpper(int j, double a, long double f, ActivitySums& act, bool& flag,
                                       int& tightened) {
    const char key = keys_[j];
    if (!(f < kInfBound) || (HasUpBound(key) && !(f < ups_[j] - 1e-12L))) return true;
    ++tightened;
    flag = true;
    if (HasLoBound(key) && f < los_[j]) {
        if (los_[j] - f > 100.0L * set_.tol) {
            ++infeasible_;
            return false;
        }
        f = los_[j];
    }
    long double oldUp = ups_[j];
    if (!FiniteUp(key, ups_[j])) {
        --(a > 0.0 ? act.maxInf : act.minInf);
        oldUp = 0.0L;
    }
    ups_[j] = static_cast<double>(f);
    if (key == TvoBndLo) keys_[j] = TvoBndRa;
    if (key == TvoBndFr) keys_[j] = TvoBndUp;
    (a > 0.0 ? act.maxAct : act.minAct) += (f - oldUp) * a;
    if (!rowMoved_.Has(j)) {
        rowMoved_.Add(j);
        rowChanges_.GetPtr()[numRowChanges_++] = j;
    }
    return true;
}

template class BoundReducer<double>;
template class BoundReducer<long double>;

}  // namespace boundreduction

template <class SolReal>
void DoPrimalBoundReduction(Tools& tools, int numCand, int* candRows, int& numChanged, int* changedCols,
                            int* rowSideUsed, const int& numRows, const int& numCols,
                            const RowColData& origRows, const RowColData& origCols, RowColData& rows,
                            RowColData& cols, const Matrix& colMatrix, const Matrix& rowMatrix,
                            Sol<SolReal>* sol, int workFactor, int relaxMode, double tol,
                            double coefThreshold, bool columnPass, bool roundIntegers,
                            BoundReductionMemo* memo) {
    TVO_TRY {
        const boundreduction::Settings settings{workFactor,    relaxMode,  tol,
                                                coefThreshold, columnPass, roundIntegers};
        boundreduction::BoundReducer<SolReal> reducer(tools, numRows, numCols, origRows, origCols, rows, cols,
                                                      colMatrix, rowMatrix, settings, memo);
        reducer.Run(numCand, candRows, numChanged, changedCols, rowSideUsed, sol);
    }
    TVO_CATCH
}

template void DoPrimalBoundReduction<double>(Tools&, int, int*, int&, int*, int*, const int&, const int&,
                                             const RowColData&, const RowColData&, RowColData&, RowColData&,
                                             const Matrix&, const Matrix&, Sol<double>*, int, int, double,
                                             double, bool, bool, BoundReductionMemo*);
template void DoPrimalBoundReduction<long double>(Tools&, int, int*, int&, int*, int*, const int&, const int&,
                                                  const RowColData&, const RowColData&, RowColData&,
                                                  RowColData&, const Matrix&, const Matrix&,
                                                  Sol<long double>*, int, int, double, double, bool, bool,
                                                  BoundReductionMemo*);

}  // namespace tvo
