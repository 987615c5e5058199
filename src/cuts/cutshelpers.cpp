// Row scaling, coefficient strengthening, cut violation and the small-cover search.
#include "cuts/cutshelpers.h"

#include <algorithm>
#include <cmath>

#include "rowcol/rowcoldata.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "tools/helperbounds.h"
#include "tools/helpernum.h"

namespace tvo {

namespace {

// What one counting pass of the scaling sees at the scale s.
struct ScaleCount {
    int n = 0;     // entries above eps
    int f = 0;     // of them integral
    int m = 0;     // of them on integer columns
    double g = 0;  // gcd of the integral ones; only meaningful when all are integral on integer columns
};

ScaleCount CountScaled(int nz, const int* idx, const double* val, double s, double eps, const char* types) {
    ScaleCount c;
    // The gcd is read only when every entry is integral and on an integer column, and once it
    // is 1 it stays 1: past either point it is not worth computing.
    // The counts are added from the tests rather than branched on: integral and integer entries
    // mix in no predictable order.
    bool gcdWanted = true;
    for (int i = 0; i < nz; ++i) {
        const double v = std::fabs(s * val[i]);
        if (!(v > eps)) continue;
        ++c.n;
        const bool integerCol = IsIntegerType(types[idx[i]]);
        const bool integral = IsIntegral(v, 1000 * eps);
        if (integral && gcdWanted) c.g = c.f == 0 ? std::floor(v + 0.5) : Gcd(c.g, v);
        c.f += integral ? 1 : 0;
        c.m += integerCol ? 1 : 0;
        gcdWanted = gcdWanted & integral & integerCol & (c.g != 1);
    }
    return c;
}

// A multiplier that makes every entry above eps integral at scale s, or 1 when none fits.
double FindScaleMultiplier(int nz, const double* val, double s, double eps) {
    int first = 0;
    while (first < nz && !(std::fabs(s * val[first]) > eps)) ++first;
    if (first >= nz) return 1;
    const double t = std::fabs(1.0 / (s * val[first]));
    bool allIntegral = true;
    for (int i = first; i < nz && allIntegral; ++i)
        if (std::fabs(s * val[i]) > eps && !IsIntegral(s * val[i] * t, 1e-8)) allIntegral = false;
    if (allIntegral) return t >= 1e8 ? 1 : t;
    // Every multiplier is at least 1 and their Lcm only grows, so an entry whose magnitude, or
    // magnitude times its own multiplier, passes the limit on largest * mult decides the answer
    // before the searches of the entries after it.
    for (int i = first; i < nz; ++i) {
        const double a = std::fabs(s * val[i]);
        if (a > eps && a > 10000) return 1;
    }
    static const MultiplierSearch search(MultiplierCandidateCount, MultiplierCandidates, true, 1e8);
    double mult = 1;
    double largest = 0;
    for (int i = first; i < nz; ++i) {
        const double v = s * val[i];
        if (!(std::fabs(v) > eps)) continue;
        const double m = search.Find(v, 1e-8);
        if (m < 0 || std::fabs(v) * m > 10000) return 1;
        // Lcm(1, m) is m, Lcm(mult, 1) and Lcm(m, m) are mult (m is an integer up to 1e8): the
        // common cases need no gcd.
        if (mult == 1)
            mult = m;
        else if (m != 1 && m != mult)
            mult = Lcm(mult, m);
        largest = std::max(largest, std::fabs(v));
    }
    if (!(mult > 0) || largest * mult > 10000) return 1;
    return mult;
}

// Rounds the entries of a row counted integral (within 1e-9 at most) to the integers and moves
// each side by the most the rounding can change the activity within the column bounds. Rounding
// the sides of such a row alone leaves entries like 4 + 8e-10: on a column near 500 the floored
// side then cuts off the point it passed through by 4e-7, and a row propagated from it moves an
// integer bound by one. False, with nothing changed, when a needed bound is missing.
bool RoundToIntegers(char key, double& lo, double& up, int nz, const int* idx, double* val, double eps,
                     const RowColData& vars) {
    const char* keys = vars.GetKeys();
    const double* los = vars.GetLos();
    const double* ups = vars.GetUps();
    double rise = 0;  // the largest increase of the activity
    double fall = 0;  // the largest decrease
    for (int i = 0; i < nz; ++i) {
        if (!(std::fabs(val[i]) > eps)) continue;
        const double d = std::round(val[i]) - val[i];
        if (d == 0) continue;
        const int j = idx[i];
        // An equation would come apart into two sides.
        if (key == TvoBndFx || !HasLoBound(keys[j]) || !HasUpBound(keys[j])) return false;
        rise += std::max(d * los[j], d * ups[j]);
        fall += std::min(d * los[j], d * ups[j]);
    }
    for (int i = 0; i < nz; ++i)
        if (std::fabs(val[i]) > eps) val[i] = std::round(val[i]);
    if (HasUpBound(key)) up += rise;
    if (HasLoBound(key)) lo += fall;
    return true;
}

}  // namespace

void ScaleCutIntegral(char& key, double& lo, double& up, int& nz, int* idx, double* val, double tolInt,
                      double eps, const RowColData& vars) {
    const char* types = vars.GetTypes();
    double s = 1;
    ScaleCount c = CountScaled(nz, idx, val, s, eps, types);
    if (c.m != c.f) {
        const double mult = FindScaleMultiplier(nz, val, s, eps);
        if (mult > 1) {
            s *= mult;
            c = CountScaled(nz, idx, val, s, eps, types);
        }
    }
    const bool allIntegral = c.n == c.f && c.f == c.m;
    if (allIntegral && c.g > 1.5) s /= c.g;
    if (s != 1) {
        for (int i = 0; i < nz; ++i) val[i] *= s;
        if (HasLoBound(key)) lo *= s;
        if (HasUpBound(key)) up *= s;
    }
    if (allIntegral && RoundToIntegers(key, lo, up, nz, idx, val, eps, vars)) {
        if (HasLoBound(key)) lo = std::ceil(lo - tolInt);
        if (HasUpBound(key)) up = std::floor(up + tolInt);
    }
}

void ScaleCutIntegral(Tools& tools, SparseVector<double, false>& vec, char& key, double& lo, double& up,
                      const RowColData& vars) {
    SmartPtrPool<int> idx(&tools, 1, __FILE__, __LINE__);
    SmartPtrPool<double> val(&tools, 1, __FILE__, __LINE__);
    int nz = CopyCutToArrays(vec, idx.GetPtr(), val.GetPtr());
    ScaleCutIntegral(key, lo, up, nz, idx.GetPtr(), val.GetPtr(), 1e-6, 1e-12, vars);
    RefillCutFromArrays(vec, nz, idx.GetPtr(), val.GetPtr());
}

CutActivityRange CutRowActivityRange(int nz, const int* idx, const double* val, const RowColData& vars,
                                     bool wantMin, bool wantMax) {
    CutActivityRange r;
    const char* keys = vars.GetKeys();
    const double* los = vars.GetLos();
    const double* ups = vars.GetUps();
    for (int i = 0; i < nz; ++i) {
        const double a = val[i];
        const int j = idx[i];
        if (a == 0) continue;
        // The bound each activity counts the term at: lower for the minimum when a > 0.
        if (wantMin) {
            if (a > 0 ? HasLoBound(keys[j]) : HasUpBound(keys[j]))
                r.minAct += a * (a > 0 ? los[j] : ups[j]);
            else
                ++r.infMin;
        }
        if (wantMax) {
            if (a > 0 ? HasUpBound(keys[j]) : HasLoBound(keys[j]))
                r.maxAct += a * (a > 0 ? ups[j] : los[j]);
            else
                ++r.infMax;
        }
    }
    return r;
}

void TightenCutCoefs(char& key, double& lo, double& up, int& nz, int* idx, double* val, double tolPrim,
                     double tolInt, double eps, const RowColData& vars) {
    (void)tolInt;
    const char* keys = vars.GetKeys();
    const char* types = vars.GetTypes();
    const double* los = vars.GetLos();
    const double* ups = vars.GetUps();
    if (key == TvoBndFr) return;
    const bool rowLo = HasLoBound(key);
    const bool rowUp = HasUpBound(key);
    // A one-sided row reads only its side's activity: the other side's, left at zero, neither
    // stops the loop below nor decides a change.
    CutActivityRange r = CutRowActivityRange(nz, idx, val, vars, rowLo, rowUp);
    if (!rowLo && r.infMax != 0) return;
    if (!rowUp && r.infMin != 0) return;
    bool changed = true;
    while (changed) {
        changed = false;
        if (r.infMin != 0 && r.infMax != 0) return;
        if (rowLo && r.minAct != 0) return;
        if (rowUp && r.maxAct != 0) return;
        const double thrLo = std::max(100 * tolPrim, 1e-10 * std::fabs(lo));
        const double thrUp = std::max(100 * tolPrim, 1e-10 * std::fabs(up));
        for (int i = 0; i < nz; ++i) {
            const double a = val[i];
            const int j = idx[i];
            if (!IsIntegerType(types[j])) continue;
            const bool useLo = rowLo && r.infMin == 0 && lo - r.minAct > thrLo;
            const bool useUp = rowUp && r.infMax == 0 && r.maxAct - up > thrUp;
            bool gotLo = false;
            bool gotUp = false;
            double dLo = 0;
            double dUp = 0;
            double d = 0;
            if (a > eps) {
                if (useLo && a + r.minAct > lo) gotLo = true, dLo = lo - r.minAct;
                if (useUp && up > r.maxAct - a) gotUp = true, dUp = r.maxAct - up;
                d = gotLo && gotUp ? std::max(dLo, dUp) : (gotLo ? dLo : dUp);
            } else if (a < -tolPrim) {
                if (useLo && r.minAct - a > lo) gotLo = true, dLo = r.minAct - lo;
                if (useUp && up > r.maxAct + a) gotUp = true, dUp = up - r.maxAct;
                d = gotLo && gotUp ? std::min(dLo, dUp) : (gotLo ? dLo : dUp);
            } else {
                continue;
            }
            const bool got = rowLo && rowUp ? gotLo && gotUp : gotLo || gotUp;
            if (!got) continue;
            if (a > 0 ? !(d < a - tolPrim) : !(d > a + tolPrim)) continue;
            if (d * a < 0) continue;
            const bool hasLo = HasLoBound(keys[j]);
            const bool hasUp = HasUpBound(keys[j]);
            // The bound at which the term reaches the row's smallest / largest activity.
            const bool minHas = a > 0 ? hasLo : hasUp;
            const bool maxHas = a > 0 ? hasUp : hasLo;
            const double minBnd = a > 0 ? los[j] : ups[j];
            const double maxBnd = a > 0 ? ups[j] : los[j];
            const double delta = d - a;
            if (rowLo && minHas) lo += delta * minBnd;
            if (rowUp && maxHas) up += delta * maxBnd;
            if (minHas) r.minAct += delta * minBnd;
            if (maxHas) r.maxAct += delta * maxBnd;
            if (d == 0) {
                if (!minHas) --r.infMin;
                if (!maxHas) --r.infMax;
            }
            changed = true;
            if (std::fabs(d) < eps) {
                --nz;
                idx[i] = idx[nz];
                val[i] = val[nz];
            } else {
                val[i] = d;
            }
        }
    }
}

double CutViolation(char key, const SparseVector<double, false>& cut, const Sol<double>& sol, double lo,
                    double up) {
    const double* x = sol.GetXx();
    double act = 0;
    for (int p = 0; p < cut.size_; ++p) act += cut.items_[p].val * x[cut.items_[p].idx];
    double viol = 0;
    if (HasLoBound(key)) viol = std::max(viol, lo - act);
    if (HasUpBound(key)) viol = std::max(viol, act - up);
    return viol;
}

namespace {

// The nested loops of one cover size, written as a recursion over the depth.
class CoverSearch {
public:
    CoverSearch(double capacity, int n, const double* weight, const double* x, int maxTests, bool sortedDesc)
        : capacity_(capacity),
          margin_(capacity + (std::fabs(capacity) + 1) * 1e-4),
          n_(n),
          weight_(weight),
          x_(x),
          maxTests_(maxTests),
          sortedDesc_(sortedDesc) {}

    // Searches covers of k items; true when one with a positive score was found.
    bool SearchSize(int k) {
        k_ = k;
        stop_ = false;
        bestScore_ = 0;
        found_ = false;
        Depth(0, 0, 0.0);
        return found_;
    }
    bool TestsLeft() const { return tests_ < maxTests_; }
    int Best(int i) const { return best_[i]; }

private:
    void Depth(int depth, int from, double sum) {
        for (int i = from; i < n_ && !stop_; ++i) {
            const double s = sum + weight_[i];
            chosen_[depth] = i;
            if (depth + 1 < k_) {
                if (sortedDesc_ && s + (k_ - depth - 1) * weight_[0] < capacity_) break;
                Depth(depth + 1, i + 1, s);
                continue;
            }
            if (tests_ + 1 > maxTests_) {
                stop_ = true;
                return;
            }
            ++tests_;
            if (!(s > margin_)) {
                if (sortedDesc_) break;
                continue;
            }
            double score = s;
            if (x_ != nullptr) {
                score = 0;
                for (int d = 0; d < k_; ++d) score += x_[chosen_[d]];
                score -= k_ - 1;
            }
            if (score > 0 && score > bestScore_) {
                bestScore_ = score;
                found_ = true;
                std::copy(chosen_, chosen_ + k_, best_);
            }
        }
    }

    double capacity_;
    double margin_;
    int n_;
    const double* weight_;
    const double* x_;
    int maxTests_;
    bool sortedDesc_;
    int k_ = 0;
    int tests_ = 0;
    bool stop_ = false;
    bool found_ = false;
    double bestScore_ = 0;
    int chosen_[5] = {};
    int best_[5] = {};
};

}  // namespace

bool FindSmallCover(double capacity, int n, const int* idx, const double* weight, const double* x, int& size,
                    int* coverIdx, double* coverWeight, int maxTests, bool sortedDesc) {
    size = 0;
    if (maxTests <= 0) return false;
    CoverSearch search(capacity, n, weight, x, maxTests, sortedDesc);
    for (int k = 2; k <= 5 && k <= n && search.TestsLeft(); ++k) {
        if (!search.SearchSize(k)) continue;
        size = k;
        for (int d = 0; d < k; ++d) {
            coverIdx[d] = idx[search.Best(d)];
            coverWeight[d] = weight[search.Best(d)];
        }
        return true;
    }
    return false;
}

}  // namespace tvo
