// Round trip of coefficient strengthening and the duplicate reductions on small seeded
// pure-integer problems: the reduced problem enumerated, its optimum carried back by postsolve and
// checked against the enumeration of the original problem.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "presolve/presolveduplicates.h"
#include "presolvemipfixture.h"
#include "presolvesmallmip.h"
#include "tools/helpernum.h"

namespace tvo {
namespace {

// A copy of a random row scaled by -1 or 2 and a copy of a random column, so that the duplicate
// searches have something to find.
void AddParallelItems(std::mt19937& rng, SmallMip& p) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const std::size_t m = p.rows.size(), n = p.cols.size();
    const std::size_t i = static_cast<std::size_t>(u(rng) * static_cast<double>(m)) % m;
    const double f = u(rng) < 0.5 ? -1 : 2;
    std::vector<double> row(n);
    for (std::size_t j = 0; j < n; ++j) row[j] = f * p.a[i][j];
    LpItem r = p.rows[i];
    double lo = f * r.lo, up = f * r.up;
    if (f < 0) {
        std::swap(lo, up);
        if (r.key == TvoBndLo)
            r.key = TvoBndUp;
        else if (r.key == TvoBndUp)
            r.key = TvoBndLo;
    }
    p.rows.push_back({r.key, lo, up, 0});
    p.a.push_back(row);
    const std::size_t j = static_cast<std::size_t>(u(rng) * static_cast<double>(n)) % n;
    for (std::size_t k = 0; k <= m; ++k) p.a[k].push_back(p.a[k][j]);
    LpItem c = p.cols[j];
    if (u(rng) < 0.5) c.obj += 1;
    p.cols.push_back(c);
    p.types.push_back(p.types[j]);
}

TEST(CoeffDupRoundTripTest, SeededPureIntegerProblems) {
    std::mt19937 rng(20261218);
    int solved = 0, merged = 0, rowsFreed = 0, strengthened = 0;
    for (int k = 0; k < 200; ++k) {
        SCOPED_TRACE(k);
        SmallMip orig = RandomSmallMip(rng);
        AddParallelItems(rng, orig);
        const Enumerated ref = Enumerate(orig);

        MipPresolveProblem t;
        t.objConst = orig.objConst;
        t.SetUpMip(orig.rows, orig.cols, orig.a, orig.types, true, 0.0);
        t.tools.GetMem()->SetSize(static_cast<unsigned long>(t.m), static_cast<unsigned long>(t.n),
                                  static_cast<unsigned long>(t.m + t.n));
        InternPresolve& p = *t.presolve;
        // Binaries within [0, 1] and integral bounds first, as the driver has them.
        p.PresolveDoIntInfeasibleBounds(*t.work, true, false);
        p.PresolveDoCoeffStrengthen(*t.work, p.stats_, true);
        if (p.IsUndecided()) {
            // As for an LP: the integer-share filter would leave these pure-integer problems no
            // candidate row.
            p.isMip_ = false;
            auto* rowDup = p.TakeAction<PresolveRowDuplicates>();
            p.PushAction(rowDup);
            rowDup->Presolve(p.stats_, *t.work);
            p.isMip_ = true;
        }
        if (p.IsUndecided()) {
            auto* colDup = p.TakeAction<PresolveColumnDuplicates>();
            p.PushAction(colDup);
            colDup->Presolve(p.stats_, *t.work);
        }
        if (!p.IsUndecided()) {
            EXPECT_FALSE(ref.feasible) << "infeasible verdict on a feasible problem";
            continue;
        }

        SmallMip red;
        for (int i = 0; i < t.m; ++i)
            red.rows.push_back(
                {static_cast<TvoBoundKey>(t.cons.GetKeys()[i]), t.cons.GetLos()[i], t.cons.GetUps()[i], 0});
        for (int j = 0; j < t.n; ++j)
            red.cols.push_back({static_cast<TvoBoundKey>(t.vars.GetKeys()[j]), t.vars.GetLos()[j],
                                t.vars.GetUps()[j], t.vars.GetObj()[j]});
        red.a = DenseOf(t.cols);
        EXPECT_EQ(Transposed(DenseOf(t.rows)), red.a);
        red.types.assign(t.vars.GetTypes(), t.vars.GetTypes() + t.n);
        red.objConst = p.objConst_;
        const Enumerated opt = Enumerate(red);
        ASSERT_EQ(opt.feasible, ref.feasible);
        if (!opt.feasible) continue;
        EXPECT_NEAR(opt.obj, ref.obj, 1e-9 * (1 + std::fabs(ref.obj)));

        // The point as a basic one: postsolve splits and distributes it without bound statuses.
        for (int j = 0; j < t.n; ++j) {
            t.sol.ModifyXx()[j] = opt.x[static_cast<std::size_t>(j)];
            t.sol.ModifyKx()[j] = TvoStaBa;
        }
        for (int i = 0; i < t.m; ++i) {
            double s = 0;
            for (int j = 0; j < t.n; ++j)
                s += red.a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] *
                     opt.x[static_cast<std::size_t>(j)];
            t.sol.ModifyXs()[i] = s;
            t.sol.ModifyKs()[i] = TvoStaBa;
        }
        for (int type : t.StackTypes()) {
            merged += type == ActColumnDupElim;
            rowsFreed += type == ActFreeRow;
            strengthened += type == ActTightCoeff;
        }
        t.UndoAll();

        EXPECT_EQ(DenseOf(t.cols), orig.a);
        EXPECT_EQ(Transposed(DenseOf(t.rows)), orig.a);
        double obj = orig.objConst;
        for (int j = 0; j < t.n; ++j) {
            const LpItem& c = orig.cols[static_cast<std::size_t>(j)];
            EXPECT_EQ(t.vars.GetKeys()[j], c.key) << "column " << j;
            const double x = t.sol.GetXx()[j];
            EXPECT_TRUE(IsIntegral(x, 1e-9)) << "column " << j;
            if (c.key != TvoBndFr) {
                EXPECT_TRUE(WithinItem(c, x, 1e-9)) << "column " << j;
            }
            obj += c.obj * x;
        }
        for (int i = 0; i < t.m; ++i) {
            const LpItem& r = orig.rows[static_cast<std::size_t>(i)];
            EXPECT_EQ(t.cons.GetKeys()[i], r.key) << "row " << i;
            double s = 0;
            for (int j = 0; j < t.n; ++j)
                s += orig.a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] * t.sol.GetXx()[j];
            EXPECT_NEAR(t.sol.GetXs()[i], s, 1e-9 * (1 + std::fabs(s))) << "row " << i;
            EXPECT_TRUE(WithinItem(r, s, 1e-9)) << "row " << i;
        }
        EXPECT_NEAR(obj, ref.obj, 1e-9 * (1 + std::fabs(ref.obj)));
        ++solved;
    }
    EXPECT_GT(solved, 50);
    // Every reduction had its share in the carried optima.
    EXPECT_GT(merged, 10);
    EXPECT_GT(rowsFreed, 10);
    EXPECT_GT(strengthened, 10);
}

}  // namespace
}  // namespace tvo
