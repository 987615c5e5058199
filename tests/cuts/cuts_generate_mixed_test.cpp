// Every cut the CG/MIR build accepts from rows of a small mixed problem holds, for every integer
// assignment, over the whole continuous feasible set: its largest activity there comes from an LP
// solved through the public interface.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "cuts/cuts.h"
#include "cuts/cutworkerfixture.h"
#include "tarvo.h"
#include "tools/helperbounds.h"

namespace tvo {
namespace {

// A dense copy of the problem given to the worker, with a[i][j] for row i and column j. The
// reference LP is built from it, so the check doesn't rely on the worker's own matrices.
struct MixedProblem {
    int n;
    std::vector<bool> integer;
    std::vector<double> lo, up;
    std::vector<char> key;
    std::vector<double> rlo, rup;
    std::vector<std::vector<double>> a;
};

// The largest value of obj * x with the integer columns fixed at fix, over the rows and the
// continuous bounds; false when that set is empty.
bool MixedMaxOverContinuous(TvoEnv env, const MixedProblem& p, const std::vector<int>& fix,
                            const std::vector<double>& obj, double& best) {
    TvoModel model = nullptr;
    EXPECT_EQ(TvoMakeModel(env, &model), TvoRetOk);
    TvoSetLoggingToConsole(model, static_cast<TvoOnOff>(0));
    // Rows and columns without entries still pass valid addresses instead of null pointers.
    const int noIdx = 0;
    const double noVal = 0.0;
    // The rows are added empty and first; the coefficients arrive with the columns, which refer to
    // the rows by index.
    for (std::size_t i = 0; i < p.a.size(); ++i)
        EXPECT_EQ(TvoAddCon(model, static_cast<TvoBoundKey>(p.key[i]), p.rlo[i], p.rup[i], 0, &noIdx, &noVal),
                  TvoRetOk);
    for (int j = 0; j < p.n; ++j) {
        std::vector<int> idx;
        std::vector<double> val;
        for (std::size_t i = 0; i < p.a.size(); ++i)
            if (p.a[i][j] != 0) idx.push_back(static_cast<int>(i)), val.push_back(p.a[i][j]);
        const double l = p.integer[j] ? fix[j] : p.lo[j];
        const double u = p.integer[j] ? fix[j] : p.up[j];
        // The LP minimises, so the negated objective yields the maximum of obj * x. An integer
        // column is fixed with both bounds at its assigned value.
        EXPECT_EQ(TvoAddVar(model, -obj[j], static_cast<TvoBoundKey>(p.integer[j] ? TvoBndFx : TvoBndRa), l,
                            u, static_cast<int>(idx.size()), idx.empty() ? &noIdx : idx.data(),
                            val.empty() ? &noVal : val.data()),
                  TvoRetOk);
    }
    EXPECT_EQ(TvoOptimize(model), TvoRetOk);
    TvoSolStatus status = TvoSolStatUnk;
    EXPECT_EQ(TvoGetSolStatus(model, &status), TvoRetOk);
    // Every column has finite bounds, so the LP cannot be unbounded: it is either optimal or
    // infeasible, and any other status fails the test. On infeasibility best is left as it was.
    bool feasible = status == TvoSolStatOpt;
    if (feasible) {
        std::vector<double> x(p.n);
        TvoGetSolPrimVars(model, x.data());
        best = 0;
        for (int j = 0; j < p.n; ++j) best += obj[j] * x[j];
    } else {
        EXPECT_EQ(status, TvoSolStatPrimInf);
    }
    TvoFreeModel(env, &model);
    return feasible;
}

TEST(CutsGenerateValidity, MixedCutsHoldOverTheContinuousFeasibleSet) {
    // A fixed seed makes the trials repeatable, but uniform_real_distribution may turn the same
    // raw numbers into different values in another standard library. Adding or moving a draw
    // changes all the problems after it.
    std::mt19937 rng(6102);
    std::uniform_real_distribution<double> unit(0, 1);
    TvoEnv env = nullptr;
    ASSERT_EQ(TvoMakeEnv(&env), TvoRetOk);
    const CutsCgMirGeneratorCut kinds[4] = {CutsCgMirGeneratorCutGmi, CutsCgMirGeneratorCutMir,
                                            CutsCgMirGeneratorCutCg, CutsCgMirGeneratorCutStCg};
    int accepted = 0;
    for (int trial = 0; trial < 60; ++trial) {
        MixedProblem p;
        // Gives 1 to 3 integer columns, 1 or 2 continuous ones and 1 to 3 rows, small enough to
        // enumerate at most 27 integer assignments.
        const int nInt = 1 + trial % 3;
        p.n = nInt + 1 + trial % 2;
        const int m = 1 + trial % 3;
        CutWorkerFixture w(m, p.n);
        std::vector<double> star(p.n);
        for (int j = 0; j < p.n; ++j) {
            p.integer.push_back(j < nInt);
            p.lo.push_back(j < nInt ? 0 : -1);
            p.up.push_back(j < nInt ? 2 : 1 + 3 * unit(rng));
            // The point star respects the column bounds and has integral values in the integer
            // columns. The row sides are placed around its activity later, so every problem has a
            // feasible point.
            star[j] = j < nInt ? static_cast<double>(rng() % 3) : p.lo[j] + (p.up[j] - p.lo[j]) * unit(rng);
            w.SetVar(j, j < nInt ? TvoVarTypeInt : TvoVarTypeCont, TvoBndRa, p.lo[j], p.up[j]);
            // The node LP's values and statuses are drawn independently of star. They steer which
            // cuts are built, while validity must hold whatever they are.
            w.SetValue(j, p.lo[j] + (p.up[j] - p.lo[j]) * unit(rng));
            w.lpSol.ModifyKx()[j] = static_cast<char>(rng() % 3 == 0 ? TvoStaBa : TvoStaLo);
        }
        const char keys[3] = {TvoBndUp, TvoBndLo, TvoBndRa};
        for (int i = 0; i < m; ++i) {
            std::vector<int> idx;
            std::vector<double> val;
            double act = 0;
            p.a.emplace_back(p.n, 0.0);
            for (int j = 0; j < p.n; ++j) {
                // The cast comes before the subtraction because rng() is unsigned, and 0 - 4 would
                // wrap around. The factor 0.7 mixes non-integral coefficients in.
                const double c = (static_cast<int>(rng() % 9) - 4) * (rng() % 2 == 0 ? 1 : 0.7);
                if (c == 0) continue;
                idx.push_back(j), val.push_back(c);
                p.a[i][j] = c;
                act += c * star[j];
            }
            p.key.push_back(keys[rng() % 3]);
            // Both sides are stored for every key, at most 2 away from the activity of star, so
            // star satisfies the row whichever side the key uses.
            p.rlo.push_back(act - 2 * unit(rng));
            p.rup.push_back(act + 2 * unit(rng));
            w.SetCons(i, p.key[i], p.rlo[i], p.rup[i], idx, val);
            w.lpSol.ModifyKs()[i] = static_cast<char>(rng() % 2 == 0 ? TvoStaLo : TvoStaUp);
        }
        w.BuildMatrices();
        w.prop.Init(w.globalCons, w.globalVars);

        SparseVector<double, false> m0(&w.tools, m, 0), m1(&w.tools, m, 0);
        CutsCgMirGenerator<double> g(w.worker, m0, m1);
        for (int round = 0; round < 2; ++round) {
            m0.Clear(), m1.Clear();
            for (int i = 0; i < m; ++i) {
                // The size lies between 0.2 and 2.2 with either sign, well away from the tiny
                // multipliers that CreateBase drops. Both bases get the same values.
                const double u = (unit(rng) < 0.5 ? -1 : 1) * (0.2 + 2 * unit(rng));
                m0.AddIdx(i, u);
                m1.AddIdx(i, u);
            }
            g.CreateBase(0);
            g.CreateBase(1);
            for (CutsCgMirGeneratorCut kind : kinds) {
                // The second round asks for random flips, so the same rows and factor are also
                // tested with them; the multipliers are drawn anew.
                g.Generate(kind, round == 1, 1);
                if (g.GetRet(kind) != CutGeneratorRetOk) continue;
                ++accepted;
                char key = 0;
                double clo = 0, cup = 0;
                g.GetBounds(kind, key, clo, cup);
                // Spreads the sparse cut over all columns, since the reference LP needs an
                // objective value for each, including zeros.
                std::vector<double> coef(p.n, 0.0);
                const SparseVector<double, false>& cut = g.GetCut(kind);
                for (int q = 0; q < cut.size_; ++q) coef[cut.items_[q].idx] = cut.items_[q].val;
                std::vector<int> fix(p.n, 0);
                for (;;) {
                    double best = 0;
                    if (HasUpBound(key) && MixedMaxOverContinuous(env, p, fix, coef, best)) {
                        EXPECT_LE(best, cup + 1e-6) << "trial " << trial << " kind " << kind;
                    }
                    // The smallest activity is minus the largest value of the negated cut, so one
                    // helper serves both sides.
                    std::vector<double> neg(coef);
                    for (double& v : neg) v = -v;
                    if (HasLoBound(key) && MixedMaxOverContinuous(env, p, fix, neg, best)) {
                        EXPECT_GE(-best, clo - 1e-6) << "trial " << trial << " kind " << kind;
                    }
                    // Counts through the assignments like an odometer in base 3: with three
                    // integer columns, 2, 2, 0 becomes 0, 0, 1. When the carry runs past the last
                    // integer column, all assignments are done. The continuous entries of fix stay
                    // 0 and are not used.
                    int j = 0;
                    while (j < nInt && fix[j] == 2) fix[j] = 0, ++j;
                    if (j == nInt) break;
                    ++fix[j];
                }
            }
        }
    }
    TvoFreeEnv(&env);
    EXPECT_GT(accepted, 10) << "too few cuts were accepted to say anything";
}

}  // namespace
}  // namespace tvo
