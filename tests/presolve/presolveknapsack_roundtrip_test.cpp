// Round trips of the knapsack reductions and the row sparsification: small seeded pure-integer
// problems whose reduced optimum, found by enumeration, is carried back by postsolve and checked on
// the original problem; and seeded random LPs with sparsification forced on, solved reduced and
// postsolved against the solve without presolve.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "mip/logics.h"
#include "presolve/presolvesparsify.h"
#include "presolvemipfixture.h"
#include "presolveroundtrip.h"
#include "presolvesmallmip.h"
#include "tools/helpernum.h"

namespace tvo {
namespace {

// Rows through the point x: a knapsack row over the binaries, an equality row over three or four
// columns and a near-parallel one (twice it, plus another column now and then).
void AddKnapsackAndParallelRows(std::mt19937& rng, SmallMip& p, const std::vector<double>& x) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const std::size_t n = p.cols.size();
    auto addRow = [&](const std::vector<double>& row, TvoBoundKey key, double slackLo, double slackUp) {
        double s = 0;
        for (std::size_t j = 0; j < n; ++j) s += row[j] * x[j];
        p.rows.push_back({key, s - slackLo, s + slackUp, 0});
        p.a.push_back(row);
    };
    std::vector<double> knap(n, 0.0);
    int binaries = 0;
    for (std::size_t j = 0; j < n; ++j)
        if (p.types[j] == TvoVarTypeBin) {
            knap[j] =
                (u(rng) < 0.3 ? -1 : 1) * (1 + static_cast<int>(u(rng) * 9)) * (u(rng) < 0.3 ? 0.5 : 1.0);
            ++binaries;
        }
    if (binaries >= 2) {
        const TvoBoundKey keys[] = {TvoBndUp, TvoBndLo, TvoBndRa, TvoBndFx};
        const TvoBoundKey key = keys[static_cast<int>(u(rng) * 4) % 4];
        addRow(knap, key, key == TvoBndFx ? 0 : std::floor(u(rng) * 4),
               key == TvoBndFx ? 0 : std::floor(u(rng) * 4));
    }
    // Two binaries with exactly one at 1: both sides of their sum as rows of their own, and the
    // equality, which the cliques of those rows make redundant.
    std::vector<std::size_t> bins;
    for (std::size_t j = 0; j < n; ++j)
        if (p.types[j] == TvoVarTypeBin) bins.push_back(j);
    if (bins.size() >= 2 && x[bins[0]] + x[bins[1]] == 1 && u(rng) < 0.7) {
        std::vector<double> pair(n, 0.0);
        pair[bins[0]] = pair[bins[1]] = 1;
        addRow(pair, TvoBndUp, 0, 0);
        addRow(pair, TvoBndLo, 0, 0);
        addRow(pair, TvoBndFx, 0, 0);
    }
    if (n < 3) return;
    std::vector<double> q(n, 0.0);
    int size = 0;
    for (std::size_t j = 0; j < n; ++j)
        if (u(rng) < 0.6) {
            q[j] = 1 + static_cast<int>(u(rng) * 3);
            ++size;
        }
    if (size < 3) return;
    addRow(q, TvoBndFx, 0, 0);
    std::vector<double> r(n);
    for (std::size_t j = 0; j < n; ++j) r[j] = 2 * q[j];
    for (std::size_t j = 0; j < n; ++j)
        if (q[j] == 0 && u(rng) < 0.5) r[j] = 1;
    addRow(r, TvoBndFx, 0, 0);
}

TEST(KnapsackSparsifyRoundTripTest, SeededPureIntegerProblems) {
    std::mt19937 rng(4242);
    int solved = 0, tightened = 0, combined = 0, freed = 0;
    for (int k = 0; k < 200; ++k) {
        SCOPED_TRACE(k);
        SmallMip orig = RandomSmallMip(rng);
        const Enumerated start = Enumerate(orig);
        if (start.feasible) AddKnapsackAndParallelRows(rng, orig, start.x);
        const Enumerated ref = Enumerate(orig);

        MipPresolveProblem t;
        t.objConst = orig.objConst;
        t.SetUpMip(orig.rows, orig.cols, orig.a, orig.types, true, 0.0);
        InternPresolve& p = *t.presolve;
        if (k % 2 == 1) {
            // The extraction reads the rows from a row-ordered matrix.
            Matrix byRows(t.tools, MemStatPresolve);
            byRows.ApiCopyR(t.cols);
            byRows.ApiSetRowOrder();
            p.SetLogics(new Logics(&t.tools, t.m, t.n));
            p.GetLogics()->ExtractCliquesMatrix(t.tools, t.m, t.n, t.cons, t.vars, t.cols, byRows, 1e-9,
                                                nullptr);
            p.GetLogics()->ExtractCoversMatrix(t.tools, t.m, t.n, t.cons, t.vars, t.cols, byRows, 1e-9,
                                               nullptr);
        }
        p.PresolveDoIntInfeasibleBounds(*t.work, true, false);
        int c1 = 0, c2 = 0, c3 = 0, c4 = 0, c5 = 0;
        if (p.IsUndecided()) p.KnapsackAdvanced(*t.work, p.stats_, c1, c2, c3, c4, c5);
        tightened += c1 + c3;
        if (p.IsUndecided()) {
            auto* sparsify = p.TakeAction<PresolveRowSparsify>();
            p.PushAction(sparsify);
            sparsify->Presolve(p.stats_, *t.work);
            combined += static_cast<int>(sparsify->numCombinations);
            ++p.pass_;
            p.KnapsackAdvanced(*t.work, p.stats_, c1, c2, c3, c4, c5);
        }
        if (!p.IsUndecided()) {
            EXPECT_FALSE(ref.feasible) << "infeasible verdict on a feasible problem";
            continue;
        }

        const SmallMip red = t.WorkingMip();
        const Enumerated opt = Enumerate(red);
        ASSERT_EQ(opt.feasible, ref.feasible);
        if (!opt.feasible) continue;
        EXPECT_NEAR(opt.obj, ref.obj, 1e-9 * (1 + std::fabs(ref.obj)));

        t.SetBasicPoint(red, opt.x);
        for (int type : t.StackTypes()) freed += type == ActImpliedFreeRow;
        t.UndoAll();
        t.ExpectOriginalOptimum(orig, ref.obj);
        for (int i = 0; i < t.m; ++i) {
            EXPECT_DOUBLE_EQ(t.cons.GetLos()[i], orig.rows[static_cast<std::size_t>(i)].lo) << "row " << i;
            EXPECT_DOUBLE_EQ(t.cons.GetUps()[i], orig.rows[static_cast<std::size_t>(i)].up) << "row " << i;
        }
        ++solved;
    }
    EXPECT_GT(solved, 50);
    EXPECT_GT(tightened, 20);
    EXPECT_GT(combined, 20);
    EXPECT_GT(freed, 3);
}

// A random LP with an equality row q through its optimum, a row holding twice q's support plus a
// column, and a row sharing most of a longer equality row's columns with one ratio.
PlainLp SparsifiableLp(std::mt19937& rng, int m, int n) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    PlainLp lp = RandomLp(rng, m, std::max(n, 9));
    const PlainSol s = SolvePlain(lp);
    if (s.status != TvoSolStatOpt) return lp;
    const std::size_t cols = lp.cols.size();
    auto addRow = [&](const std::vector<double>& row, TvoBoundKey key, double slack) {
        double v = 0;
        for (std::size_t j = 0; j < cols; ++j) v += row[j] * s.xx[j];
        if (key == TvoBndFx) slack = 0;
        lp.rows.push_back({key, v - slack, v + slack, 0});
        lp.a.push_back(row);
    };
    std::vector<double> q(cols, 0.0), r(cols, 0.0), p(cols, 0.0), i(cols, 0.0);
    for (std::size_t j = 0; j < cols; ++j) {
        if (u(rng) < 0.4) q[j] = std::round((u(rng) * 4 - 2) * 2) / 2;
        r[j] = q[j] != 0 ? -1.5 * q[j] : (u(rng) < 0.2 ? 1.0 : 0.0);
        if (j < 8) p[j] = 1 + std::round(u(rng) * 3);
        i[j] = j < 7 ? 2 * p[j] : (j == 8 ? 1.0 : 0.0);
    }
    addRow(q, TvoBndFx, 0);
    addRow(r, u(rng) < 0.5 ? TvoBndFx : TvoBndRa, 1);
    addRow(p, TvoBndFx, 0);
    addRow(i, TvoBndRa, 2);
    return lp;
}

TEST(KnapsackSparsifyRoundTripTest, SeededLpsWithSparsificationForced) {
    std::mt19937 rng(4243);
    int solved = 0, combined = 0;
    for (int trial = 0; trial < 80; ++trial) {
        const int m = 1 + static_cast<int>(rng() % 6);
        const int n = 1 + static_cast<int>(rng() % 10);
        const PlainLp lp = SparsifiableLp(rng, m, n);
        if (SolvePlain(lp).status != TvoSolStatOpt) continue;
        SCOPED_TRACE(trial);
        RoundTrip rt(lp, trial % 2 == 1);
        rt.Apply(FixFixed);
        rt.Apply(FreeRows);
        rt.Apply([&](InternPresolve& p, PresolveWorkWrapper& w) {
            auto* a = p.TakeAction<PresolveRowSparsify>();
            p.PushAction(a);
            a->Presolve(p.stats_, w);
            combined += static_cast<int>(a->numCombinations);
        });
        rt.Apply(FixNewlyFixed);
        rt.Compress();
        rt.SolveAndCheck();
        // Dual feasibility of the postsolved solution: reduced costs of the sign the status allows.
        for (int j = 0; j < rt.n; ++j) {
            const char k = rt.sol.GetKx()[j];
            const double rc = rt.sol.GetRc()[j];
            if (k == TvoStaBa) {
                EXPECT_NEAR(rc, 0.0, 1e-7) << "column " << j;
            } else if (k == TvoStaLo) {
                EXPECT_GE(rc, -1e-7) << "column " << j;
            } else if (k == TvoStaUp) {
                EXPECT_LE(rc, 1e-7) << "column " << j;
            }
        }
        for (int i = 0; i < rt.m; ++i)
            if (rt.sol.GetKs()[i] == TvoStaBa) {
                EXPECT_NEAR(rt.sol.GetDualCons()[i], 0.0, 1e-7) << "row " << i;
            }
        ++solved;
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GT(solved, 30);
    EXPECT_GT(combined, 20);
}

}  // namespace
}  // namespace tvo
