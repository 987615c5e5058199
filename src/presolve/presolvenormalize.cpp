// Normalization of the working problem: factors for the columns, the objective and the rows towards
// integral, well balanced numbers and a fixed row orientation, applied by scale records; then the
// bounds of rows whose activity is necessarily integral are rounded.
#include <algorithm>
#include <cmath>
#include <vector>

#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "presolve/internpresolve.h"
#include "presolve/presolvenested.h"
#include "presolve/presolvescale.h"
#include "presolve/presolveworkvector.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/helpernum.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// Driver step number of the normalization in the action statistics.
constexpr int kNormalization = 62;
constexpr double kMultTol = 1e-8;
constexpr double kMaxMult = 1e8;
constexpr double kInf = 1e30;

// Greatest common divisor of integral values, gathered one at a time.
class RoundedGcd {
public:
    void Add(double x) { g_ = g_ == 0 ? RoundHalfAway(x) : Gcd(g_, x); }
    double Get() const { return g_; }

private:
    double g_ = 0;
};

// The multiplier that makes the values integral (first 1/|v_1|, then the least common multiple
// of per-value multipliers); -1 when there is none or it grows the values beyond 1e4.
// secondTry tells whether the second search ran.
double SearchMultiplier(const TvoVector<double>& v, double eps, bool& secondTry) {
    secondTry = false;
    if (!v.empty() && std::fabs(v[0]) > eps) {
        const double f = std::fabs(1.0 / v[0]);
        bool ok = true;
        for (std::size_t k = 1; k < v.size() && ok; ++k)
            if (std::fabs(v[k]) > eps && !IsIntegral(v[k] * f, kMultTol)) ok = false;
        if (ok) return std::fabs(f) >= kMaxMult ? 1.0 : f;
    }
    secondTry = true;
    double f = 1.0;
    double largest = 0.0;
    for (double x : v) {
        if (!(std::fabs(x) > eps)) continue;
        largest = std::max(largest, std::fabs(x));
        const double u = FindIntegralMultiplier(MultiplierCandidateCount, MultiplierCandidates, true, x,
                                                kMaxMult, kMultTol);
        if (u < 0) return -1;
        f = Lcm(f, u);
    }
    if (f > 1 && largest * f > 1e4) return -1;
    return f;
}

// Statistics of one row's entries v = r·a·s above eps.
struct RowFigures {
    int n = 0;
    int numInt = 0;       // on integer columns
    int numIntegral = 0;  // integral values
    int numIntInt = 0;    // integral values on integer columns
    double largest = 0;
    double smallest = 0;
    double gcdAll = 0;  // of the integral values
    double gcdInt = 0;  // of the integral values on integer columns
};

// Rounds the bounds of every row whose activity is integral (all its entries above the zero
// tolerance in active columns are integral and on integer columns); crossing rounded bounds give
// the final verdict and end the rounding.
//
// An entry within the tolerance 100 * tolPrim of an integer is not enough: 1.6e-5 on a column
// ranging up to 7e5 passes that test as an integral zero yet moves the activity by 10. The row
// counts as integral only while the entries' distances to their integers, each times the largest
// magnitude its column can take, add up to at most the smaller of the primal and integrality
// tolerances: the rounded bounds then cut off no point that met the row, beyond the tolerance the
// row is checked with anyway.
void RoundIntegralRowBounds(InternPresolve& p, PresolveWorkWrapper& work) {
    const double eps = work.tolZero_;
    const double tau = work.tolPrim_;
    const double iota = work.tolInt_;
    const double maxDrift = std::min(tau, iota);
    const char* types = p.vars_->GetTypes();
    const double* colLo = p.vars_->GetLos();
    const double* colUp = p.vars_->GetUps();
    const char* colKeys = p.vars_->GetKeys();
    RowColData& cons = *p.cons_;
    for (int i = 0; i < p.numCons_; ++i) {
        const char key = cons.GetKeys()[i];
        if (work.consCount_[i] <= 0 || key == TvoBndFr) continue;
        const int len = p.matrixT_->GetVecLen(i);
        const int* idx = p.matrixT_->GetVecIdx(i);
        const double* val = p.matrixT_->GetVecVal(i);
        bool integralRow = true;
        double drift = 0;
        for (int t = 0; t < len && integralRow; ++t) {
            const int j = idx[t];
            if (work.varsCount_[j] <= 0 || !(std::fabs(val[t]) > eps)) continue;
            integralRow = IsIntegerType(types[j]) && IsIntegral(std::fabs(val[t]), 100 * tau);
            const double off = std::fabs(val[t] - RoundHalfAway(val[t]));
            if (!integralRow || off == 0) continue;
            const char k = colKeys[j];
            if (!HasLoBound(k) || !HasUpBound(k)) {
                integralRow = false;
                continue;
            }
            const double reach =
                k == TvoBndFx ? std::fabs(colLo[j]) : std::max(std::fabs(colLo[j]), std::fabs(colUp[j]));
            drift += off * reach;
            integralRow = drift <= maxDrift;
        }
        if (!integralRow) continue;
        const double lo = cons.GetLos()[i];
        const double up = cons.GetUps()[i];
        const bool hasLo = HasLoBound(key);
        const bool hasUp = HasUpBound(key);
        const double newLo = hasLo ? std::ceil(lo - iota) : -kInf;
        const double newUp = hasUp ? std::floor(up + iota) : kInf;
        const bool moved = (hasLo && std::fabs(newLo - lo) > iota) || (hasUp && std::fabs(up - newUp) > iota);
        if (!moved) continue;
        char newKey = key;
        if (key == TvoBndRa || key == TvoBndFx) {
            if (newLo > newUp + tau) {
                p.status_ = p.isMip_ ? TvoSolStatIntInf : TvoSolStatPrimInf;
                return;
            }
            if (key == TvoBndRa && std::fabs(newUp - newLo) < tau) newKey = TvoBndFx;
        }
        RunAndPush<PresolveTightBounds>(p, [&](PresolveTightBounds& a) {
            a.Presolve(i, newKey, newLo, newUp, true, p.stats_, work, true);
        });
    }
}

}  // namespace

int InternPresolve::PresolveDoNormalization(PresolveWorkWrapper& work, PresolveStats& stats, bool unused) {
    (void)stats;
    (void)unused;
    TVO_TRY {
        int total = 0;
        if (IsUndecided()) {
            const int m = numCons_;
            const int n = numVars_;
            const double eps = work.tolZero_;
            const double tau = work.tolPrim_;
            const double delta = work.tolDual_;
            const double tolIntegral = 100 * tau;
            const int* rowCount = work.consCount_;
            const int* colCount = work.varsCount_;
            const char* types = vars_->GetTypes();
            Vec<double> r(static_cast<std::size_t>(m), 1.0,
                          MemStl<double>(&tools_->GetMem()->GetMemAlloc(), MemStatPresolve));
            Vec<double> s(static_cast<std::size_t>(n), 1.0,
                          MemStl<double>(&tools_->GetMem()->GetMemAlloc(), MemStatPresolve));
            TvoVector<double> values = PresolveWorkVector<double>(*tools_);
            int rowObjChanges = 0;
            auto integral = [tolIntegral](double v) { return IsIntegral(std::fabs(v), tolIntegral); };

            // Figures of row i over its entries in active columns, scaled by the current factors.
            auto rowFigures = [&](int i) {
                RowFigures f;
                RoundedGcd gAll, gInt;
                const int len = matrixT_->GetVecLen(i);
                const int* idx = matrixT_->GetVecIdx(i);
                const double* val = matrixT_->GetVecVal(i);
                for (int t = 0; t < len; ++t) {
                    const int j = idx[t];
                    if (colCount[j] <= 0) continue;
                    const double v = std::fabs(r[i] * val[t] * s[j]);
                    if (!(v > eps)) continue;
                    const bool isInt = IsIntegerType(types[j]);
                    const bool isIntegral = integral(v);
                    if (f.n == 0) f.largest = f.smallest = v;
                    f.largest = std::max(f.largest, v);
                    f.smallest = std::min(f.smallest, v);
                    ++f.n;
                    f.numInt += isInt;
                    if (isIntegral) {
                        ++f.numIntegral;
                        gAll.Add(v);
                        if (isInt) {
                            ++f.numIntInt;
                            gInt.Add(v);
                        }
                    }
                }
                f.gcdAll = gAll.Get();
                f.gcdInt = gInt.Get();
                return f;
            };
            auto rowValues = [&](int i) {
                values.clear();
                const int len = matrixT_->GetVecLen(i);
                const int* idx = matrixT_->GetVecIdx(i);
                const double* val = matrixT_->GetVecVal(i);
                for (int t = 0; t < len; ++t)
                    if (colCount[idx[t]] > 0) values.push_back(r[i] * val[t] * s[idx[t]]);
            };
            // Factor of the rules for continuous rows; 1 for none.
            auto continuousRule = [](const RowFigures& f) {
                const double mx = f.largest, mn = f.smallest;
                if (mx <= 1 || mn / mx > 0.001) return 1 / mx;
                if (mn >= 0.001 && mx >= 1e4) return std::max(0.001 / mn, 1 / mx);
                if (mn >= 1e-7 && mn <= 0.001) return std::min(0.01 / mn, 1000 * mx);
                return 1.0;
            };
            auto fallback = [&](const RowFigures& f) {
                if (f.numIntegral == 0) return continuousRule(f);
                if (f.smallest <= 0.001 || f.largest >= 1e4) return continuousRule(f);
                return 1.0;
            };
            auto chooseFactor = [&](const RowFigures& f) {
                if (f.numInt == 0) return continuousRule(f);
                if (f.numInt != f.numIntInt) return fallback(f);
                if (f.numInt == f.numIntegral && f.n == f.numIntegral) return 1.0;
                if (!(f.gcdInt > 1.5)) return fallback(f);
                const double d =
                    f.n == f.numIntegral && f.smallest > 0.001 && f.largest < 1e4 ? f.gcdAll : f.gcdInt;
                if (f.smallest / f.gcdInt > 0.001) return 1 / d;
                if (f.smallest >= 0.001 && f.largest >= 1e4)
                    return std::max(std::max(0.001 / f.smallest, 1 / f.largest), 1 / d);
                return fallback(f);
            };

            for (int sweep = 0; sweep < 3; ++sweep) {
                int changes = 0;
                if (sweep == 0) {
                    // Continuous columns of one magnitude get entries of magnitude 1; columns with
                    // only an upper bound are turned (the turn alone is no change).
                    for (int j = 0; j < n; ++j) {
                        if (colCount[j] <= 0 || IsIntegerType(types[j])) continue;
                        const int len = matrix_->GetVecLen(j);
                        const int* idx = matrix_->GetVecIdx(j);
                        const double* val = matrix_->GetVecVal(j);
                        double g = -1;
                        bool same = true;
                        for (int t = 0; t < len && same; ++t) {
                            if (rowCount[idx[t]] <= 0) continue;
                            const double v = std::fabs(r[idx[t]] * val[t] * s[j]);
                            if (g < 0)
                                g = v;
                            else if (std::fabs(v - g) > eps)
                                same = false;
                        }
                        // A cost the factor takes below the dual tolerance would read as no cost to
                        // the LP, over a range the factor widens: its bound would then be off by
                        // that cost times the range.
                        const double cost = vars_->GetObj()[j];
                        const bool costSurvives =
                            !(std::fabs(cost) > delta) || std::fabs(cost * s[j] / g) > delta;
                        if (same && g > 0 && std::fabs(g - 1) > eps && costSurvives) {
                            s[j] /= g;
                            ++changes;
                        }
                        if (s[j] > 0 && vars_->GetKeys()[j] == TvoBndUp) s[j] = -s[j];
                    }

                    // The objective: small integers, or a moderate range.
                    int cn = 0, cInt = 0, cIntegral = 0;
                    RoundedGcd g;
                    values.clear();
                    for (int j = 0; j < n; ++j) {
                        if (colCount[j] <= 0) continue;
                        const double v = vars_->GetObj()[j] / s[j];
                        if (!(std::fabs(v) > eps)) continue;
                        values.push_back(v);
                        ++cn;
                        cInt += IsIntegerType(types[j]);
                        if (integral(v)) {
                            ++cIntegral;
                            g.Add(std::fabs(v));
                        }
                    }
                    double sigma = 1.0;
                    int objChanges = 0;
                    double objLargest = 1.0;
                    if (cInt != cIntegral) {
                        bool secondTry = false;
                        double f = SearchMultiplier(values, eps, secondTry);
                        if (secondTry) {
                            double mx = 0, mn = 1e30;
                            for (double v : values)
                                if (std::fabs(v) > delta) {
                                    mx = std::max(mx, std::fabs(v));
                                    mn = std::min(mn, std::fabs(v));
                                }
                            objLargest = mx;
                            if (mx != 0 && mn > 1e-9 && mn < 0.001 && mx / mn < 1e4) f = 1 / mn;
                        }
                        if (f > 0 && std::fabs(f - 1) > 1e-6) {
                            sigma *= f;
                            ++objChanges;
                        }
                    }
                    if (cn == cIntegral && cInt == cIntegral && g.Get() > 1.5) {
                        sigma /= g.Get();
                        ++objChanges;
                    } else if (objLargest > 1e4) {
                        sigma *= 0.001;
                        ++objChanges;
                    }
                    // The factor stays off when it would take a cost below the dual tolerance: an
                    // empty column's too, whose cost alone picks the bound it is fixed at.
                    for (int j = 0; j < n && sigma != 1.0; ++j) {
                        const double cost = vars_->GetObj()[j];
                        if (std::fabs(cost) > delta && !(std::fabs(cost * sigma) > delta)) {
                            sigma = 1.0;
                            objChanges = 0;
                        }
                    }
                    changes += objChanges;
                    rowObjChanges += objChanges;
                    if (sigma != 1.0) {
                        RunAndPush<PresolveScaleObj>(
                            *this, [&](PresolveScaleObj& a) { a.Presolve(sigma, stats_, work, true); });
                    }
                }

                // Rows: a factor by their kind, then the orientation.
                const char* keys = cons_->GetKeys();
                for (int i = 0; i < m; ++i) {
                    if (rowCount[i] <= 0 || keys[i] == TvoBndFr) continue;
                    RowFigures f = rowFigures(i);
                    // No entry above eps: no largest or smallest entry, the factor stays.
                    if (f.n == 0) continue;
                    bool iterate = true;
                    for (int it = 0; it < 2 && iterate; ++it) {
                        const double factor = chooseFactor(f);
                        const bool applied = factor != 1.0;
                        if (applied) {
                            r[i] *= factor;
                            ++changes;
                            ++rowObjChanges;
                            const RowFigures g = rowFigures(i);
                            f.n = g.n;
                            f.numIntegral = g.numIntegral;
                            f.gcdAll = g.gcdAll;
                            f.numInt = g.numInt;
                        }
                        if (it == 0 && !applied && f.numInt > 0 && f.numInt != f.numIntegral) {
                            rowValues(i);
                            bool secondTry = false;
                            const double mult = SearchMultiplier(values, eps, secondTry);
                            if (mult > 1) {
                                r[i] *= mult;
                                ++changes;
                                ++rowObjChanges;
                            } else {
                                iterate = false;
                                break;
                            }
                        }
                        if (it == 0) f = rowFigures(i);
                    }
                    if (iterate && f.numInt > 0 && f.numInt == f.n && f.numInt == f.numIntegral &&
                        f.gcdAll > 1.5) {
                        r[i] /= f.gcdAll;
                        ++changes;
                        ++rowObjChanges;
                    }

                    // Orientation towards non-negative right-hand sides.
                    const double e = r[i];
                    const char k = keys[i];
                    const double lo = cons_->GetLos()[i];
                    const double up = cons_->GetUps()[i];
                    int pos = 0, neg = 0;
                    const int len = matrixT_->GetVecLen(i);
                    const int* idx = matrixT_->GetVecIdx(i);
                    const double* val = matrixT_->GetVecVal(i);
                    for (int t = 0; t < len; ++t) {
                        if (colCount[idx[t]] <= 0) continue;
                        const double v = e * val[t] * s[idx[t]];
                        pos += v > eps;
                        neg += v < -eps;
                    }
                    bool turn = false;
                    if (e > 0) {
                        if (k == TvoBndLo)
                            turn = e * lo <= -tau;
                        else if (k == TvoBndUp)
                            turn = e * up < -tau;
                        else if (e * lo > -tau)
                            turn = false;
                        else if (e * up < -tau)
                            turn = true;
                        else if (k == TvoBndRa && std::fabs(up) > std::fabs(lo) + tau)
                            turn = false;
                        else if (k == TvoBndRa && std::fabs(lo) > std::fabs(up) + tau)
                            turn = true;
                        else
                            turn = pos < neg;
                    } else {
                        if (k == TvoBndUp)
                            turn = !(up < -tau);
                        else if (k == TvoBndLo)
                            turn = lo > tau;
                        else if (up < -tau)
                            turn = false;
                        else if (lo > tau)
                            turn = true;
                        else if (std::fabs(lo) > std::fabs(up) + tau)
                            turn = false;
                        else if (std::fabs(up) > std::fabs(lo) + tau)
                            turn = true;
                        else
                            turn = pos < neg;
                    }
                    if (turn) {
                        r[i] = -r[i];
                        ++changes;
                        ++rowObjChanges;
                    }
                }
                total += changes;
                if (sweep > 0 && changes == 0) break;
            }

            if (total != 0) {
                if (rowObjChanges > 0) std::fill(s.begin(), s.end(), 1.0);
                RunAndPush<PresolveScaleAll>(
                    *this, [&](PresolveScaleAll& a) { a.Presolve(r.data(), s.data(), stats_, work, true); });
            }
            RoundIntegralRowBounds(*this, work);
        }
        CountAction(kNormalization);
        return total;
    }
    TVO_CATCH
}

}  // namespace tvo
