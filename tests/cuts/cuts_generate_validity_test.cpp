// Every cut the CG/MIR build accepts from rows of a small pure-integer problem holds at all of the
// problem's integer points (enumerated), and its recorded violation is the one at the node point.
// Rows with integral coefficients get fractional sides too: their slacks are integral only after
// the sides are rounded.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "cuts/cuts.h"
#include "cuts/cutworkerfixture.h"
#include "tools/helperbounds.h"

namespace tvo {
namespace {

// A small integer program kept apart from the fixture, so that feasibility is judged without the
// code under test. Column j takes the integers lo[j]..up[j]; row i is stored densely in a[i], and
// key[i] tells which of rlo[i] and rup[i] count.
struct ValidityProblem {
    int n;
    std::vector<int> lo, up;
    std::vector<char> key;
    std::vector<double> rlo, rup;
    std::vector<std::vector<double>> a;
};

// Tests the rows only: x must already lie in the box, which the enumeration below ensures.
bool ValidityFeasible(const ValidityProblem& p, const std::vector<int>& x) {
    for (std::size_t i = 0; i < p.a.size(); ++i) {
        double act = 0;
        for (int j = 0; j < p.n; ++j) act += p.a[i][j] * x[j];
        if (HasLoBound(p.key[i]) && act < p.rlo[i] - 1e-9) return false;
        if (HasUpBound(p.key[i]) && act > p.rup[i] + 1e-9) return false;
    }
    return true;
}

TEST(CutsGenerateValidity, PureIntegerCutsHoldAtEveryFeasiblePoint) {
    std::mt19937 rng(6101);
    std::uniform_real_distribution<double> unit(0, 1);
    const CutsCgMirGeneratorCut kinds[4] = {CutsCgMirGeneratorCutGmi, CutsCgMirGeneratorCutMir,
                                            CutsCgMirGeneratorCutCg, CutsCgMirGeneratorCutStCg};
    int accepted = 0;
    for (int trial = 0; trial < 150; ++trial) {
        ValidityProblem p;
        // Trials cycle through 2 to 6 columns and 1 to 3 rows. With at most four values per
        // column, a box holds no more than 4^6 = 4096 points, so full enumeration stays cheap.
        p.n = 2 + trial % 5;
        const int m = 1 + trial % 3;
        CutWorkerFixture w(m, p.n);
        std::vector<int> star(p.n);
        for (int j = 0; j < p.n; ++j) {
            p.lo.push_back(static_cast<int>(rng() % 2) - 1);
            p.up.push_back(p.lo[j] + 1 + static_cast<int>(rng() % 3));
            // An integer point of the box around which the row sides are built, so each problem
            // has at least one feasible point.
            star[j] = p.lo[j] + static_cast<int>(rng() % (p.up[j] - p.lo[j] + 1));
            w.SetVar(j, TvoVarTypeInt, TvoBndRa, p.lo[j], p.up[j]);
            // The node point lies in the box but is usually fractional and need not satisfy the
            // rows; no LP is solved, and the basis statuses are drawn at random too.
            w.SetValue(j, p.lo[j] + (p.up[j] - p.lo[j]) * unit(rng));
            w.lpSol.ModifyKx()[j] = static_cast<char>(rng() % 3 == 0 ? TvoStaBa : TvoStaLo);
        }
        const char keys[4] = {TvoBndUp, TvoBndLo, TvoBndRa, TvoBndFx};
        for (int i = 0; i < m; ++i) {
            std::vector<int> idx;
            std::vector<double> val;
            double act = 0;
            p.a.emplace_back(p.n, 0.0);
            for (int j = 0; j < p.n; ++j) {
                // Multiples of 0.5 from -4 to 4: the halves give rows with non-integral
                // coefficients beside integral ones.
                const double c = (static_cast<int>(rng() % 9) - 4) * (rng() % 2 == 0 ? 1 : 0.5);
                if (c == 0) continue;
                idx.push_back(j), val.push_back(c);
                p.a[i][j] = c;
                act += c * star[j];
            }
            p.key.push_back(keys[rng() % 4]);
            // The sides lie up to 2 away from the activity at star: with act = 3 and draws 0.25
            // and 0.6 they are 2.5 and 4.2. A fixed row takes act itself on both sides, since star
            // might otherwise violate it.
            p.rlo.push_back(p.key[i] == TvoBndFx ? act : act - 2 * unit(rng));
            p.rup.push_back(p.key[i] == TvoBndFx ? act : act + 2 * unit(rng));
            w.SetCons(i, p.key[i], p.rlo[i], p.rup[i], idx, val);
            w.lpSol.ModifyKs()[i] = static_cast<char>(rng() % 2 == 0 ? TvoStaLo : TvoStaUp);
        }
        w.BuildMatrices();
        w.prop.Init(w.globalCons, w.globalVars);

        std::vector<std::vector<int>> points;
        std::vector<int> x(p.lo);
        // Counts through the box like an odometer, column 0 fastest: for two 0..1 columns (0,0),
        // (1,0), (0,1), (1,1). When every column is at its upper bound, j reaches n and the loop
        // ends.
        for (;;) {
            if (ValidityFeasible(p, x)) points.push_back(x);
            int j = 0;
            while (j < p.n && x[j] == p.up[j]) x[j] = p.lo[j], ++j;
            if (j == p.n) break;
            ++x[j];
        }

        // The generator is built once on these vectors, so they must outlive it and be refilled
        // before CreateBase in each round.
        SparseVector<double, false> m0(&w.tools, m, 0), m1(&w.tools, m, 0);
        CutsCgMirGenerator<double> g(w.worker, m0, m1);
        for (int round = 0; round < 3; ++round) {
            m0.Clear(), m1.Clear();
            for (int i = 0; i < m; ++i) {
                // The magnitude is at least 0.1, so every row takes part in the aggregation, with
                // either sign.
                const double u = (unit(rng) < 0.5 ? -1 : 1) * (0.1 + 2 * unit(rng));
                m0.AddIdx(i, u);
                m1.AddIdx(i, u);
            }
            // Both bases get the same multipliers and serve all twelve Generate calls of the round
            // (four kinds, three factors).
            g.CreateBase(0);
            g.CreateBase(1);
            for (CutsCgMirGeneratorCut kind : kinds) {
                for (double factor : {1.0, 0.5, 3.0}) {
                    g.Generate(kind, round == 2, factor);
                    // The cut is compared below with unscaled points and sides, which needs a
                    // scale of 1.
                    ASSERT_EQ(g.scale, 1);
                    if (g.GetRet(kind) != CutGeneratorRetOk) continue;
                    ++accepted;
                    char key = 0;
                    double clo = 0, cup = 0;
                    g.GetBounds(kind, key, clo, cup);
                    const SparseVector<double, false>& cut = g.GetCut(kind);
                    double lpAct = 0;
                    for (int q = 0; q < cut.size_; ++q) lpAct += cut.items_[q].val * w.X()[cut.items_[q].idx];
                    // Starts at 0, so a cut the node point satisfies has violation 0; a side of 2
                    // against an activity of 2.3 gives 0.3.
                    double viol = 0;
                    if (HasLoBound(key)) viol = std::fmax(viol, clo - lpAct);
                    if (HasUpBound(key)) viol = std::fmax(viol, lpAct - cup);
                    EXPECT_NEAR(g.GetDbStat(kind, CgMirStatDbAbsViol), viol, 1e-9);
                    for (const std::vector<int>& pt : points) {
                        double act = 0;
                        for (int q = 0; q < cut.size_; ++q) act += cut.items_[q].val * pt[cut.items_[q].idx];
                        if (HasLoBound(key)) {
                            EXPECT_GE(act, clo - 1e-7) << "trial " << trial << " kind " << kind;
                        }
                        if (HasUpBound(key)) {
                            EXPECT_LE(act, cup + 1e-7) << "trial " << trial << " kind " << kind;
                        }
                    }
                }
            }
        }
    }
    // Rejected cuts are skipped above, so without this count the test would pass even if nothing
    // were generated.
    EXPECT_GT(accepted, 100) << "too few cuts were accepted to say anything";
}

}  // namespace
}  // namespace tvo
