// The doubleton and tripleton aggregations on seeded random problems rich in equality rows of two
// and three entries: LPs cold, with values and with a kept slack basis, reduced, solved and
// postsolved back to the solve without presolve; small pure-integer MIPs whose enumerated optimum
// postsolve carries back.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "presolvemipfixture.h"
#include "presolveroundtrip.h"
#include "presolvesmallmip.h"

namespace tvo {
namespace {

// The two blocks as the elimination pass runs them: the doubletons keeping the activity sums, the
// tripletons without, then the matrices merged and the sums refreshed.
void AggregateRows(InternPresolve& p, PresolveWorkWrapper& w, Matrix& elim) {
    elim.ApiAppendEmptyCons(p.numCons_);
    elim.ApiHintVars(4 * p.numCons_);
    // At least one element is allocated, so data() points to real storage even for a problem
    // without rows.
    std::vector<int> rows(static_cast<std::size_t>(std::max(p.numCons_, 1)));
    // Picks from a work list the rows that still are equalities with exactly the wanted number of
    // entries, since a listed row may have changed after it was entered. The picks go to the front
    // of the shared buffer and their number is returned.
    auto listed = [&](const IntVector& list, int count) {
        int k = 0;
        for (int t = 0; t < list.size_; ++t) {
            const int i = list.items_[t];
            if (w.consCount_[i] == count && p.cons_->GetKeys()[i] == TvoBndFx)
                rows[static_cast<std::size_t>(k++)] = i;
        }
        return k;
    };
    int doubletons = 0, tripletons = 0;
    // The call to listed fills the buffer while the arguments are evaluated, so the block sees it
    // ready.
    p.PresolveDoRowDoubletonsBlock(listed(w.doubletonCons_, 2), rows.data(), doubletons, elim, w, true);
    // After a verdict the merge and the refresh below are skipped, so callers have to test
    // IsUndecided before using the reduced problem.
    if (!p.IsUndecided()) return;
    // The tripletons are picked only now, because the doubleton eliminations can change entry
    // counts. This reuses the buffer, which the first block no longer needs.
    p.PresolveDoRowTripletonsBlock(listed(w.tripletonCons_, 3), rows.data(), tripletons, elim, w, false);
    p.matrix_->ApiApplyCache();
    p.matrixT_->ApiApplyCache();
    // The tripleton block ran without maintaining the sums, so they are stale until this call.
    p.CalcPrimalImpliedSums(w.actMin_, w.actMax_, w.actMinInf_, w.actMaxInf_, w, *p.vars_, false, false);
}

// Columns around a point (a third of them free), chains of equality doubletons and tripletons
// through the point, and m general rows.
PlainLp ChainLp(std::mt19937& rng, int m, int n) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    // The remainder guards the edge where rounding makes the product reach k, which would index
    // one past the end.
    auto pick = [&](int k) { return static_cast<int>(u(rng) * k) % k; };
    // The free key stands last on purpose: pick(4) leaves it out for columns, whose free share is
    // drawn separately, while pick(5) includes it for general rows.
    const TvoBoundKey keys[] = {TvoBndLo, TvoBndUp, TvoBndRa, TvoBndFx, TvoBndFr};
    const double coefs[] = {1, -1, 2, -2, 0.5, 3, -1.5, 4};
    PlainLp lp;
    std::vector<double> x0;
    for (int j = 0; j < n; ++j) {
        // The point lies on a grid of quarters in [-2, 2]. A draw of 0.6 gives 0.4, then 1.6,
        // rounded to 2, hence 0.5. Such values, like the coefficients, are exact in binary, so the
        // row sums carry no rounding.
        const double x = std::round((u(rng) * 4 - 2) * 4) / 4;
        x0.push_back(x);
        const TvoBoundKey key = u(rng) < 0.45 ? TvoBndFr : keys[pick(4)];
        // Bounds lie zero to three units either side of the point, so it satisfies every column.
        const double lo = x - std::round(u(rng) * 3), up = x + std::round(u(rng) * 3);
        double c = std::round((u(rng) * 6 - 3) * 2) / 2;
        // The cost signs keep the objective bounded below by the column bounds alone: nonnegative
        // with only a lower bound, nonpositive with only an upper one, zero for a free column.
        if (key == TvoBndLo) c = std::fabs(c);
        if (key == TvoBndUp) c = -std::fabs(c);
        if (key == TvoBndFr) c = 0.0;
        lp.cols.push_back({key, key == TvoBndFx ? x : lo, key == TvoBndFx ? x : up, c});
    }
    // Adds a row whose sides enclose its activity s at the point: equality at s, otherwise up to
    // four units away on either side. The point thus stays feasible however many rows are added.
    // The coefficients and the row item are pushed together to keep the two lists aligned.
    auto through = [&](const std::vector<double>& r, TvoBoundKey key) {
        double s = 0.0;
        for (int j = 0; j < n; ++j) s += r[static_cast<std::size_t>(j)] * x0[static_cast<std::size_t>(j)];
        lp.a.push_back(r);
        lp.rows.push_back({key, key == TvoBndFx ? s : s - std::round(u(rng) * 4),
                           key == TvoBndFx ? s : s + std::round(u(rng) * 4), 0.0});
    };
    // Neighbouring links share columns, so eliminating one column can alter the next equality.
    // About 30 percent are doubletons and the rest tripletons; where no third column is left, the
    // tripleton is dropped, so with two columns there is at most one link.
    for (int j = 0; j + 1 < n; ++j) {
        std::vector<double> r(static_cast<std::size_t>(n), 0.0);
        if (u(rng) < 0.3) {
            r[static_cast<std::size_t>(j)] = coefs[pick(8)];
            r[static_cast<std::size_t>(j + 1)] = coefs[pick(8)];
            through(r, TvoBndFx);
        } else if (j + 2 < n) {
            for (int k = 0; k < 3; ++k) r[static_cast<std::size_t>(j + k)] = coefs[pick(8)];
            through(r, TvoBndFx);
        }
    }
    for (int i = 0; i < m; ++i) {
        std::vector<double> r(static_cast<std::size_t>(n), 0.0);
        for (int j = 0; j < n; ++j)
            if (u(rng) < 0.3) r[static_cast<std::size_t>(j)] = std::round((u(rng) * 8 - 4) * 2) / 2;
        through(r, keys[pick(5)]);
    }
    lp.objConst = std::round(u(rng) * 10);
    return lp;
}

TEST(AggregationRoundTrip, RandomChainLpsReachTheOptimumWithoutPresolve) {
    std::mt19937 rng(4343);
    int solved = 0, doubletons = 0, tripletons = 0;
    for (int trial = 0; trial < 160; ++trial) {
        const int m = 1 + static_cast<int>(rng() % 6), n = 2 + static_cast<int>(rng() % 16);
        const PlainLp lp = ChainLp(rng, m, n);
        // Only instances with a reference optimum go on, and the skipped ones do not count as
        // solved.
        if (SolvePlain(lp).status != TvoSolStatOpt) continue;
        SCOPED_TRACE(trial);
        const int mode = trial % 4;  // cold LP, LP with values, LP with a kept slack basis, MIP mode
        RoundTrip rt(lp, mode == 3, mode == 0);
        Matrix elim(rt.tools, MemStatPresolve);  // outlives postsolve, as the elimination pass's does
        if (mode == 2) {
            SlackBasis(rt);
            rt.presolve->warmStartFull_ = true;
            // Mode 2 covers trials 2, 6, 10 and so on; the flag is set for 2 and 10 and clear for
            // 6 and 14, so both settings occur.
            rt.presolve->warmStartDual_ = trial % 8 == 2;
        }
        rt.Apply(FixFixed);
        rt.Apply(FreeRows);
        rt.Apply([&](InternPresolve& p, PresolveWorkWrapper& w) { AggregateRows(p, w, elim); });
        // The unreduced LP was solved to optimality, so any verdict reached by the reductions
        // would be wrong.
        ASSERT_TRUE(rt.presolve->IsUndecided());
        rt.Apply(FixNewlyFixed);
        rt.Apply(EmptyItems);
        doubletons += rt.presolve->actionCount_[ActRowDoubletons];
        tripletons += rt.presolve->actionCount_[ActRowTripletons];
        rt.Compress();
        rt.SolveAndCheck();
        ++solved;
        // Stops at the first failing trial, whose number the trace reports.
        if (::testing::Test::HasFailure()) break;
    }
    // These floors keep the test from passing without exercising anything: half of the 160 trials
    // must be solved, with more than two doubletons per solved LP and more than one tripleton per
    // two.
    EXPECT_GE(solved, 80);
    EXPECT_GT(doubletons, 2 * solved);
    EXPECT_GT(tripletons, solved / 2);
}

// Integer columns of range at most 4, equality doubletons and tripletons with small integral
// coefficients through an integral point, and one or two general rows.
SmallMip ChainMip(std::mt19937& rng) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    auto pick = [&](int k) { return static_cast<int>(u(rng) * k) % k; };
    SmallMip p;
    const int n = 2 + pick(5);
    std::vector<double> x0;
    for (int j = 0; j < n; ++j) {
        // The lower bound is -2 to 2 and the range 1 to 4, so a column has at most five values.
        // With at most six columns that is no more than 15625 points to enumerate.
        const double lo = pick(5) - 2, range = 1 + pick(4);
        p.cols.push_back({TvoBndRa, lo, lo + range, static_cast<double>(pick(7) - 3)});
        p.types.push_back(TvoVarTypeInt);
        x0.push_back(lo + pick(static_cast<int>(range) + 1));
    }
    // Five of the eight entries are 1 or -1, because a unit coefficient lets an integer column be
    // eliminated without losing integrality: x + 3y = 5 gives x = 5 - 3y, integral for any
    // integral y, while 2x + 3y = 5 does not.
    const double coefs[] = {1, -1, 2, -2, 3, 1, -1, 1};
    auto add = [&](std::vector<double> r, TvoBoundKey key) {
        double s = 0;
        for (int j = 0; j < n; ++j) s += r[static_cast<std::size_t>(j)] * x0[static_cast<std::size_t>(j)];
        p.a.push_back(r);
        p.rows.push_back({key, key == TvoBndFx ? s : s - pick(3), key == TvoBndFx ? s : s + pick(3), 0});
    };
    for (int j = 0; j + 1 < n; ++j) {
        std::vector<double> r(static_cast<std::size_t>(n), 0.0);
        const int len = j + 2 < n && u(rng) < 0.4 ? 3 : 2;
        // The length is drawn before this skip. Some 30 percent of the links are left out, which
        // breaks the chain into separate pieces.
        if (u(rng) < 0.3) continue;
        for (int k = 0; k < len; ++k) r[static_cast<std::size_t>(j + k)] = coefs[pick(8)];
        add(r, TvoBndFx);
    }
    const TvoBoundKey keys[] = {TvoBndLo, TvoBndUp, TvoBndRa};
    // The row count is drawn once in the loop header, not again on each test.
    for (int i = 0, rowsMore = 1 + pick(2); i < rowsMore; ++i) {
        std::vector<double> r(static_cast<std::size_t>(n), 0.0);
        for (int j = 0; j < n; ++j)
            if (u(rng) < 0.5) r[static_cast<std::size_t>(j)] = pick(7) - 3;
        add(r, keys[pick(3)]);
    }
    p.objConst = pick(10);
    return p;
}

TEST(AggregationRoundTrip, SmallPureIntegerProblemsKeepTheEnumeratedOptimum) {
    std::mt19937 rng(20261243);
    int reduced = 0;
    for (int k = 0; k < 200; ++k) {
        SCOPED_TRACE(k);
        const SmallMip orig = ChainMip(rng);
        const Enumerated ref = Enumerate(orig);
        MipPresolveProblem t;
        t.objConst = orig.objConst;
        t.SetUpMip(orig.rows, orig.cols, orig.a, orig.types, true, 0.0);
        InternPresolve& p = *t.presolve;
        // Holds what the eliminations save, so it has to live until UndoAll has run.
        Matrix elim(t.tools, MemStatPresolve);
        AggregateRows(p, *t.work, elim);
        CheckPresolveWork(*t.work, p.stats_, true);
        reduced += p.actionCount_[ActRowDoubletons] + p.actionCount_[ActRowTripletons];
        // The one verdict accepted is integer infeasibility, and only if enumeration found no
        // point either. The records are undone on this path too.
        if (!p.IsUndecided()) {
            EXPECT_EQ(p.status_, TvoSolStatIntInf);
            EXPECT_FALSE(ref.feasible) << "infeasible verdict on a feasible problem";
            t.UndoAll();
            continue;
        }
        // The reduced problem is read in place without compression, so rows and columns keep their
        // indices. That is why the original types can be reused and opt.x can be copied back index
        // by index.
        SmallMip red;
        for (int i = 0; i < t.m; ++i)
            red.rows.push_back(
                {static_cast<TvoBoundKey>(t.cons.GetKeys()[i]), t.cons.GetLos()[i], t.cons.GetUps()[i], 0});
        for (int j = 0; j < t.n; ++j)
            red.cols.push_back({static_cast<TvoBoundKey>(t.vars.GetKeys()[j]), t.vars.GetLos()[j],
                                t.vars.GetUps()[j], t.vars.GetObj()[j]});
        red.a = DenseOf(t.cols);
        red.types = orig.types;
        // Eliminating a column moves part of its cost into the constant: with cost 2 and x = 5 -
        // 3y, the constant grows by 10 and the cost of y falls by 6. Without it the two optima
        // would not be comparable.
        red.objConst = p.objConst_;
        const Enumerated opt = Enumerate(red);
        ASSERT_EQ(opt.feasible, ref.feasible);
        if (!opt.feasible) {
            t.UndoAll();
            continue;
        }
        EXPECT_NEAR(opt.obj, ref.obj, 1e-9 * (1 + std::fabs(ref.obj)));
        for (int j = 0; j < t.n; ++j) t.sol.ModifyXx()[j] = opt.x[static_cast<std::size_t>(j)];
        // Postsolve starts from row activities as well as column values, so these are computed
        // with the reduced coefficients that belong to opt.x.
        for (int i = 0; i < t.m; ++i) {
            double s = 0;
            for (int j = 0; j < t.n; ++j)
                s += red.a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] *
                     opt.x[static_cast<std::size_t>(j)];
            t.sol.ModifyXs()[i] = s;
        }
        t.UndoAll();
        // Undoing must give back the original matrix entry for entry, with no tolerance.
        EXPECT_EQ(DenseOf(t.cols), orig.a);
        // The point carried back is integral, feasible and optimal for the original problem.
        double obj = orig.objConst;
        for (int j = 0; j < t.n; ++j) {
            const double x = t.sol.GetXx()[j];
            EXPECT_NEAR(x, std::round(x), 1e-9) << j;
            EXPECT_TRUE(WithinItem(orig.cols[static_cast<std::size_t>(j)], x, 1e-9)) << j;
            obj += orig.cols[static_cast<std::size_t>(j)].obj * x;
        }
        // Activities are recomputed from the original coefficients, so the values postsolve left
        // in the solution are checked against an independent sum as well as against the row
        // bounds.
        for (int i = 0; i < t.m; ++i) {
            double s = 0;
            for (int j = 0; j < t.n; ++j)
                s += orig.a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] * t.sol.GetXx()[j];
            EXPECT_TRUE(WithinItem(orig.rows[static_cast<std::size_t>(i)], s, 1e-9)) << i;
            EXPECT_NEAR(t.sol.GetXs()[i], s, 1e-9) << i;
        }
        EXPECT_NEAR(obj, ref.obj, 1e-9 * (1 + std::fabs(ref.obj)));
        if (::testing::Test::HasFailure()) break;
    }
    // Requires more than one aggregation per problem on average, so that the equal optima do not
    // merely come from untouched problems.
    EXPECT_GT(reduced, 200);
}

}  // namespace
}  // namespace tvo
