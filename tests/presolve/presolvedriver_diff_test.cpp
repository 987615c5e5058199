// Presolve on versus off through the exported interface: seeded random LPs rich in what the
// reductions look for (duplicate rows and columns, singletons, equality doubletons and tripletons,
// forcing and redundant rows, free, fixed, empty and huge-bounded items, infeasible and unbounded
// cases) give the status and objective of the solve without presolve at every level and warm.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <vector>

#include "tarvo.h"
#include "transform/lptestproblem.h"

namespace tvo {
namespace {

// Draws random LPs from one seeded generator, solves each through the exported interface with
// presolve off, and takes that answer as the reference for cold solves at three presolve levels
// and a warm solve at the full level. A DiffLp carries the problem from MakeDiffLp through
// LoadModel to the solver, with the matrix dense and indexed a[row][column]. The trials share the
// generator, so adding, dropping or reordering one draw changes the problems that follow. If the
// reference is not optimal, ZeroCosts and Homogeneous give two helper problems that tell whether
// the LP is both primal and dual infeasible, where either verdict passes.
struct DiffLp {
    std::vector<LpItem> rows, cols;
    Dense a;
    double objConst = 0.0;
    bool maximize = false;
};

// The objective is recomputed from the returned point and includes the constant; it means
// something only when the status is optimal.
struct DiffResult {
    TvoSolStatus status = TvoSolStatUnk;
    double obj = 0.0;
};

// The generator fills lo and up for every key, so a bound may be read only after asking the key:
// an upper-bounded column still has a number in lo.
bool HasLo(TvoBoundKey k) {
    return k == TvoBndLo || k == TvoBndRa || k == TvoBndFx;
}
bool HasUp(TvoBoundKey k) {
    return k == TvoBndUp || k == TvoBndRa || k == TvoBndFx;
}

// Rows go in first and empty, because each column then names its entries by row index. The
// function returns void since the ASSERT macros need that; a failed one leaves this function but
// not its caller.
void LoadModel(TvoModel model, const DiffLp& lp) {
    const int m = static_cast<int>(lp.rows.size());
    const int n = static_cast<int>(lp.cols.size());
    // Stand for the arrays of a row or column without entries, as data() of an empty vector may be
    // null.
    const int noIdx = 0;
    const double noVal = 0.0;
    for (const LpItem& r : lp.rows)
        ASSERT_EQ(TvoAddCon(model, r.key, r.lo, r.up, 0, &noIdx, &noVal), TvoRetOk);
    for (int j = 0; j < n; ++j) {
        std::vector<int> idx;
        std::vector<double> val;
        for (int i = 0; i < m; ++i) {
            const double v = lp.a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
            if (v != 0.0) {
                idx.push_back(i);
                val.push_back(v);
            }
        }
        const LpItem& c = lp.cols[static_cast<std::size_t>(j)];
        ASSERT_EQ(TvoAddVar(model, c.obj, c.key, c.lo, c.up, static_cast<int>(idx.size()),
                            idx.empty() ? &noIdx : idx.data(), val.empty() ? &noVal : val.data()),
                  TvoRetOk);
    }
    ASSERT_EQ(TvoSetObjFix(model, lp.objConst), TvoRetOk);
    ASSERT_EQ(TvoSetIntParam(model, TvoPrmIntObjSense, lp.maximize ? TvoObjSenseMax : TvoObjSenseMin),
              TvoRetOk);
}

// Solves at a presolve level; warm: first at level 0, then again from that solution with the
// hot-start level.
DiffResult SolveDiff(const DiffLp& lp, int level, bool warm = false) {
    // A function that returns a value cannot use ASSERT macros, so failures here are recorded and
    // the run goes on to free the model and the environment.
    DiffResult out;
    TvoEnv env = nullptr;
    TvoModel model = nullptr;
    EXPECT_EQ(TvoMakeEnv(&env), TvoRetOk);
    EXPECT_EQ(TvoMakeModel(env, &model), TvoRetOk);
    TvoSetLoggingToConsole(model, static_cast<TvoOnOff>(0));
    LoadModel(model, lp);
    EXPECT_EQ(TvoSetIntParam(model, TvoPrmIntPresolve, warm ? 0 : level), TvoRetOk);
    EXPECT_EQ(TvoOptimize(model), TvoRetOk);
    if (warm) {
        // The model is kept between the two calls, so the second one starts from the first one's
        // solution. The level under test goes into the hot-start parameter, while the ordinary one
        // is set to free.
        EXPECT_EQ(TvoSetIntParam(model, TvoPrmIntPresolve, TvoPreFree), TvoRetOk);
        EXPECT_EQ(TvoSetIntParam(model, TvoPrmIntPresolveHotstart, level), TvoRetOk);
        EXPECT_EQ(TvoOptimize(model), TvoRetOk);
    }
    EXPECT_EQ(TvoGetSolStatus(model, &out.status), TvoRetOk);
    const int n = static_cast<int>(lp.cols.size());
    std::vector<double> xx(static_cast<std::size_t>(std::max(n, 1)));
    if (n > 0) TvoGetSolPrimVars(model, xx.data());
    // Built from the original costs and the returned point instead of a reported objective, so a
    // wrongly postsolved point shows up as a wrong value.
    out.obj = lp.objConst;
    for (int j = 0; j < n; ++j)
        out.obj += lp.cols[static_cast<std::size_t>(j)].obj * xx[static_cast<std::size_t>(j)];
    TvoFreeModel(env, &model);
    TvoFreeEnv(&env);
    return out;
}

// A random LP around a point: every key on rows and columns, and the structures presolve reduces.
DiffLp MakeDiffLp(std::mt19937& rng, int m, int n) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    // The remainder keeps the index below k even if the product rounds up to k. The argument must
    // be positive, so callers check n or i first.
    auto pick = [&](int k) { return static_cast<int>(u(rng) * k) % k; };
    // Gives multiples of 0.5 within [-span, span]: for span 2 a draw of 0.8 becomes 0.6 * 4 = 2.4,
    // rounds to 2 and yields 1. Small halves keep the activities exact in floating point.
    auto half = [&](double span) { return std::round((u(rng) * 2 - 1) * span * 2) / 2; };
    const TvoBoundKey keys[] = {TvoBndLo, TvoBndUp, TvoBndRa, TvoBndFx, TvoBndFr};
    // About a tenth of the problems keep costs of either sign on every column, which makes
    // unbounded problems likely.
    const bool unboundedish = u(rng) < 0.1;
    DiffLp lp;
    lp.maximize = u(rng) < 0.2;
    std::vector<double> x0(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
        // The point x0 satisfies all column bounds by construction, so rows later placed around
        // its activity are feasible together.
        const double x = half(2);
        x0[static_cast<std::size_t>(j)] = x;
        TvoBoundKey key = keys[pick(5)];
        double lo = x - std::round(u(rng) * 3), up = x + std::round(u(rng) * 3);
        if (key == TvoBndFx) lo = up = x;
        // Fixed columns take no draw here and keep both bounds. For the others a replaced bound
        // matters only if the key uses it; a lower-bounded column that loses its bound this way is
        // in effect free but keeps its cost.
        const double huge = key == TvoBndFx ? 1.0 : u(rng);
        if (huge < 0.05) {
            lo = -1.0000001e20;  // drops out as infinite
        } else if (huge < 0.08) {
            up = 1.0000001e20;
        }
        double c = half(3);
        const bool min = !lp.maximize;
        if (!unboundedish) {
            // A cost that points towards an existing bound.
            if (key == TvoBndLo) c = min ? std::fabs(c) : -std::fabs(c);
            if (key == TvoBndUp) c = min ? -std::fabs(c) : std::fabs(c);
            if (key == TvoBndFr) c = 0.0;
        }
        lp.cols.push_back({key, lo, up, c});
    }
    lp.a.assign(static_cast<std::size_t>(m), std::vector<double>(static_cast<std::size_t>(n), 0.0));
    for (int i = 0; i < m; ++i) {
        auto& row = lp.a[static_cast<std::size_t>(i)];
        const double shape = u(rng);
        if (shape < 0.08) {
            // empty row
        } else if (shape < 0.2 && n > 0) {
            // The value is zero when half gives -0.5, so this row can also end up empty.
            row[static_cast<std::size_t>(pick(n))] = half(3) + 0.5;  // singleton
        } else if (shape < 0.4 && n > 1) {
            // The comparison adds 0 or 1, so k is 2 or 3. The quarter offset below keeps the
            // coefficients nonzero, but the same column can be picked twice, which leaves fewer
            // entries than k.
            const int k = 2 + (u(rng) < 0.5 && n > 2);  // doubleton or tripleton
            for (int t = 0; t < k; ++t) row[static_cast<std::size_t>(pick(n))] = half(3) + 0.25;
        } else if (shape < 0.5 && i > 0) {
            const double f = u(rng) < 0.5 ? 1.0 : -2.0;  // a duplicate of an earlier row
            const auto& other = lp.a[static_cast<std::size_t>(pick(i))];
            for (int j = 0; j < n; ++j)
                row[static_cast<std::size_t>(j)] = f * other[static_cast<std::size_t>(j)];
        } else {
            for (int j = 0; j < n; ++j)
                if (u(rng) < 0.4) row[static_cast<std::size_t>(j)] = half(4);
        }
    }
    // Duplicate columns: a copy of an earlier column, scaled.
    for (int j = 1; j < n; ++j) {
        // Copying overwrites the whole column after the rows were shaped, so a singleton row can
        // gain or lose an entry. Bounds and cost are not copied. It has to happen before the
        // activities are summed below.
        if (u(rng) >= 0.1) continue;
        const int from = pick(j);
        const double f = u(rng) < 0.5 ? 1.0 : 2.0;
        for (int i = 0; i < m; ++i)
            lp.a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
                f * lp.a[static_cast<std::size_t>(i)][static_cast<std::size_t>(from)];
    }
    const bool infeasible = u(rng) < 0.08;
    for (int i = 0; i < m; ++i) {
        // Here s is the row's activity at x0, and smin and smax are its limits over the column
        // bounds. With a = -2 and a column in [1, 3], smin takes -6 from the upper bound and smax
        // takes -2 from the lower.
        double s = 0.0, smin = 0.0, smax = 0.0;
        bool finiteMin = true, finiteMax = true;
        for (int j = 0; j < n; ++j) {
            const double a = lp.a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
            if (a == 0.0) continue;
            const LpItem& c = lp.cols[static_cast<std::size_t>(j)];
            s += a * x0[static_cast<std::size_t>(j)];
            // Bounds beyond 1e20 count as infinite, so the huge values set above stay out of the
            // sums and clear the finite flags instead.
            const bool lo = HasLo(c.key) && c.lo > -1e20, up = HasUp(c.key) && c.up < 1e20;
            if (a > 0 ? lo : up)
                smin += a * (a > 0 ? c.lo : c.up);
            else
                finiteMin = false;
            if (a > 0 ? up : lo)
                smax += a * (a > 0 ? c.up : c.lo);
            else
                finiteMax = false;
        }
        // The sides lie zero to four units from s, so x0 meets the row whichever key is drawn.
        TvoBoundKey key = keys[pick(5)];
        double lo = s - std::round(u(rng) * 4), up = s + std::round(u(rng) * 4);
        const double kind = u(rng);
        if (kind < 0.1 && finiteMin) {
            key = TvoBndLo;  // forcing: the activity can only just reach the bound
            lo = smin;
            up = smin;
        } else if (kind < 0.2 && finiteMin && finiteMax) {
            key = TvoBndRa;  // redundant: wider than the activity can go
            lo = smin - 1;
            up = smax + 1;
        }
        if (key == TvoBndFx) lo = up = s;
        // Moves the first row far from x0. This does not ensure infeasibility: a column without a
        // bound in that row may still reach s + 10000, so the solve without presolve decides.
        if (infeasible && i == 0) {
            key = TvoBndFx;
            lo = up = s + 1e4;
        }
        lp.rows.push_back({key, lo, up, 0.0});
    }
    lp.objConst = std::round(u(rng) * 10);
    return lp;
}

// The problem without costs (for primal infeasibility) or with every finite bound at 0 (for dual
// infeasibility).
DiffLp ZeroCosts(DiffLp lp) {
    // Without costs a feasible problem cannot be unbounded, so an infeasible verdict here speaks
    // for the primal alone. The parameter is a copy and the caller's LP stays as it was.
    for (LpItem& c : lp.cols) c.obj = 0.0;
    return lp;
}
DiffLp Homogeneous(DiffLp lp) {
    // Zero is feasible once the finite bounds are 0, and the feasible points are directions in
    // which the original may move. An unbounded result therefore means an improving direction,
    // whether or not the original has a feasible point.
    for (LpItem& r : lp.rows) r.lo = r.up = 0.0;
    for (LpItem& c : lp.cols) {
        c.lo = c.lo < -1e20 ? c.lo : 0.0;
        c.up = c.up > 1e20 ? c.up : 0.0;
    }
    return lp;
}

std::string Describe(const DiffLp& lp) {
    std::ostringstream os;
    // Seventeen significant digits are enough to read a double back exactly, so a printed problem
    // can be rebuilt.
    os.precision(17);
    os << (lp.maximize ? "max" : "min") << " const " << lp.objConst << "\n";
    for (std::size_t j = 0; j < lp.cols.size(); ++j)
        os << "col " << j << " key " << lp.cols[j].key << " [" << lp.cols[j].lo << ", " << lp.cols[j].up
           << "] c " << lp.cols[j].obj << "\n";
    for (std::size_t i = 0; i < lp.rows.size(); ++i) {
        os << "row " << i << " key " << lp.rows[i].key << " [" << lp.rows[i].lo << ", " << lp.rows[i].up
           << "] :";
        for (std::size_t j = 0; j < lp.cols.size(); ++j)
            if (lp.a[i][j] != 0.0) os << " " << lp.a[i][j] << "*x" << j;
        os << "\n";
    }
    return os.str();
}

TEST(PresolveDifferential, RandomLpsAnswerAsWithoutPresolve) {
    // The engine's numbers are fixed by the C++ standard but the real distribution's are not, so
    // problems can differ between standard libraries; the minimum counts at the end leave room for
    // that.
    std::mt19937 rng(20261218);
    const int levels[] = {TvoPreFree, TvoPrePrim, TvoPreDual};
    int optimal = 0, infeasible = 0, unbounded = 0;
    for (int trial = 0; trial < 500; ++trial) {
        const int m = 1 + static_cast<int>(rng() % 25);
        const int n = 1 + static_cast<int>(rng() % 25);
        const DiffLp lp = MakeDiffLp(rng, m, n);
        SCOPED_TRACE(trial);
        const DiffResult ref = SolveDiff(lp, TvoPreOff);
        // Without a definite reference there is nothing to compare with, so the test ends here.
        ASSERT_TRUE(ref.status == TvoSolStatOpt || ref.status == TvoSolStatPrimInf ||
                    ref.status == TvoSolStatDualInf)
            << ref.status << "\n"
            << Describe(lp);
        optimal += ref.status == TvoSolStatOpt;
        infeasible += ref.status == TvoSolStatPrimInf;
        unbounded += ref.status == TvoSolStatDualInf;
        // Both primal and dual infeasible: either verdict is right.
        bool eitherVerdict = false;
        if (ref.status != TvoSolStatOpt)
            eitherVerdict = SolveDiff(ZeroCosts(lp), TvoPreOff).status == TvoSolStatPrimInf &&
                            SolveDiff(Homogeneous(lp), TvoPreOff).status == TvoSolStatDualInf;
        auto expectSame = [&](const DiffResult& r, const char* what) {
            if (eitherVerdict) {
                EXPECT_TRUE(r.status == TvoSolStatPrimInf || r.status == TvoSolStatDualInf)
                    << what << " " << r.status << "\n"
                    << Describe(lp);
            } else {
                EXPECT_EQ(r.status, ref.status) << what << "\n" << Describe(lp);
            }
            if (r.status == TvoSolStatOpt && ref.status == TvoSolStatOpt) {
                // Relative above 1 and absolute below: a reference of 500 allows 5e-5, one of 0.2
                // allows 1e-7.
                EXPECT_NEAR(r.obj, ref.obj, 1e-7 * std::max(1.0, std::fabs(ref.obj))) << what << "\n"
                                                                                      << Describe(lp);
            }
        };
        for (int level : levels) expectSame(SolveDiff(lp, level), "cold");
        expectSame(SolveDiff(lp, TvoPreFull, true), "warm at the full level");
        // Ends at the first failing trial to keep the output short; the counts below may then fail
        // as well.
        if (::testing::Test::HasFailure()) break;
    }
    // The generator must reach every outcome.
    EXPECT_GT(optimal, 200);
    EXPECT_GT(infeasible, 10);
    EXPECT_GT(unbounded, 10);
}

}  // namespace
}  // namespace tvo
