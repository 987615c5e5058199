// Every cut and bound the implied bound and coefficient rounds derive must hold at every feasible
// integer point: checked by enumeration on small seeded random problems.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

#include "cuts/cutround.h"
#include "cuts/cutworkerfixture.h"

namespace tvo {
namespace {

// All rows are of the <= kind. EnumeratePoints fills feasible from the other fields, so a row or
// bound changed afterwards leaves that list out of date.
struct SmallMip {
    int n = 0;
    std::vector<char> types;
    std::vector<int> up;  // lower bounds are 0
    std::vector<std::vector<double>> rows;
    std::vector<double> rhs;  // rows . x <= rhs
    std::vector<std::vector<int>> feasible;
};

// Fixes x[j] to each value in turn and recurses; the one shared x needs no reset, because each
// leaf has had every entry written on the way down. With at most 5 columns and bounds up to 3
// there are at most 4^5 = 1024 leaves.
void EnumeratePoints(SmallMip& p, std::vector<int>& x, int j) {
    if (j == p.n) {
        for (std::size_t i = 0; i < p.rows.size(); ++i) {
            double act = 0;
            for (int k = 0; k < p.n; ++k) act += p.rows[i][k] * x[k];
            // In RandomMip's problems the activity is an integer and the right-hand side a
            // multiple of 0.5, so the tolerance lets in no extra point.
            if (act > p.rhs[i] + 1e-9) return;
        }
        p.feasible.push_back(x);
        return;
    }
    for (int v = 0; v <= p.up[j]; ++v) {
        x[j] = v;
        EnumeratePoints(p, x, j + 1);
    }
}

SmallMip RandomMip(std::mt19937& rng, bool pureBinary) {
    SmallMip p;
    p.n = 3 + static_cast<int>(rng() % 3);
    for (int j = 0; j < p.n; ++j) {
        // A pure binary problem skips this draw, so the two kinds consume the generator
        // differently.
        const bool bin = pureBinary || rng() % 2 == 0;
        p.types.push_back(bin ? TvoVarTypeBin : TvoVarTypeInt);
        p.up.push_back(bin ? 1 : 2 + static_cast<int>(rng() % 2));
    }
    const int m = 2 + static_cast<int>(rng() % 2);
    for (int i = 0; i < m; ++i) {
        std::vector<double> a(p.n);
        double maxAct = 0;
        for (int j = 0; j < p.n; ++j) {
            // The cast to int comes before the subtraction, since the generator's result is
            // unsigned and 0 - 3 would wrap. Coefficients lie in -3..5.
            a[j] = static_cast<double>(static_cast<int>(rng() % 9) - 3);
            if (a[j] > 0) maxAct += a[j] * p.up[j];
        }
        p.rows.push_back(a);
        // Half the largest activity makes the row bind while the origin stays feasible. For
        // binaries with coefficients (5, 3, -2) the maximum is 8 and the side 4 or 4.5, which
        // excludes (1, 1, 0).
        p.rhs.push_back(std::floor(maxAct * 0.5) + 0.5 * (rng() % 2));
    }
    std::vector<int> x(p.n);
    EnumeratePoints(p, x, 0);
    return p;
}

// The implications every binary has on the other columns over the feasible points.
void StoreTrueImplications(CutWorkerFixture& w, const SmallMip& p) {
    for (int b = 0; b < p.n; ++b) {
        if (p.types[b] != TvoVarTypeBin) continue;
        for (int at = 0; at <= 1; ++at) {
            for (int j = 0; j < p.n; ++j) {
                if (j == b) continue;
                int lo = INT32_MAX, hi = -1;
                for (const auto& x : p.feasible)
                    if (x[b] == at) lo = std::min(lo, x[j]), hi = std::max(hi, x[j]);
                // Column values are never negative, so hi is still -1 only when no feasible point
                // has x[b] == at, and then there is no range to imply.
                if (hi < 0) continue;
                for (int side = 0; side <= 1; ++side) {
                    const double v = side == 0 ? lo : hi;
                    // A bound equal to the column's own says nothing new. With up = 3 and values 1
                    // and 2 seen, both lower 1 and upper 2 are stored; with 0 and 2 seen, only
                    // upper 2.
                    if ((side == 0 && lo == 0) || (side == 1 && hi == p.up[j])) continue;
                    const int x = w.numCons + b, y = w.numCons + j;
                    if (at == 0)
                        w.logics.AddImplicationLo(x, static_cast<char>(side), y, p.types[j], TvoBndRa, 0,
                                                  p.up[j], v, false, nullptr);
                    else
                        w.logics.AddImplicationUp(x, static_cast<char>(side), y, p.types[j], TvoBndRa, 0,
                                                  p.up[j], v, false, nullptr);
                }
            }
        }
    }
}

bool CutHolds(const CutWorkerFixture::PoolCut& c, const std::vector<int>& x) {
    double act = 0;
    for (std::size_t p = 0; p < c.idx.size(); ++p) act += c.val[p] * x[c.idx[p]];
    // The tolerance grows with the activity: 2e-6 at activity 1, 1e-4 at 99.
    const double tol = 1e-6 * (1 + std::fabs(act));
    if ((c.key == TvoBndLo || c.key == TvoBndRa || c.key == TvoBndFx) && act < c.lo - tol) return false;
    if ((c.key == TvoBndUp || c.key == TvoBndRa || c.key == TvoBndFx) && act > c.up + tol) return false;
    return true;
}

void CheckRandomProblems(bool pureBinary, unsigned seed) {
    std::mt19937 rng(seed);
    int problems = 0, cutsSeen = 0;
    for (int trial = 0; trial < 300 && problems < 120; ++trial) {
        SmallMip p = RandomMip(rng, pureBinary);
        if (p.feasible.empty()) continue;
        ++problems;
        const int m = static_cast<int>(p.rows.size());
        CutWorkerFixture w(m, p.n);
        for (int j = 0; j < p.n; ++j) {
            w.SetVar(j, p.types[j], TvoBndRa, 0, p.up[j]);
            // The point is drawn inside the bounds only and may violate rows; a derived cut has to
            // be valid wherever the point lies.
            w.SetValue(j, std::uniform_real_distribution<double>(0, p.up[j])(rng));
            // Listed variables are numbered after the m rows, as in the implications.
            if (p.types[j] == TvoVarTypeBin) w.fracVars.push_back(m + j);
        }
        for (int i = 0; i < m; ++i) {
            std::vector<int> idx;
            std::vector<double> val;
            for (int j = 0; j < p.n; ++j)
                if (p.rows[i][j] != 0) idx.push_back(j), val.push_back(p.rows[i][j]);
            w.SetCons(i, TvoBndUp, -DBL_MAX, p.rhs[i], idx, val);
        }
        w.BuildMatrices();
        StoreTrueImplications(w, p);
        int cuts = 0, bounds = 0;
        Coeff(w.worker, 0, 5, 1000, cuts, bounds);
        Implied(w.worker, 0, 5, 1000, cuts, bounds);
        const std::vector<CutWorkerFixture::PoolCut> all = w.AllCuts();
        cutsSeen += static_cast<int>(all.size());
        for (const auto& x : p.feasible) {
            // A failed assertion returns from this function at once, so the trial printed is the
            // first bad one.
            for (const auto& c : all) ASSERT_TRUE(CutHolds(c, x)) << "seed " << seed << " trial " << trial;
            for (int j = 0; j < p.n; ++j) {
                // The rounds may tighten bounds as well as add cuts, so a bound that excludes a
                // feasible point has to fail too.
                for (const RowColData* d : {&w.globalVars, &w.localVars}) {
                    ASSERT_GE(x[j], d->GetLos()[j] - 1e-9) << "trial " << trial << " column " << j;
                    ASSERT_LE(x[j], d->GetUps()[j] + 1e-9) << "trial " << trial << " column " << j;
                }
            }
        }
    }
    // Without these two checks the test would pass even if nothing had been derived.
    EXPECT_GE(problems, 50);
    EXPECT_GT(cutsSeen, 0) << "the fixture never produced a cut";
}

TEST(CutValidity, PureBinaryProblems) {
    CheckRandomProblems(true, 20261218u);
}

TEST(CutValidity, BoundedIntegerProblems) {
    CheckRandomProblems(false, 4242u);
}

}  // namespace
}  // namespace tvo
