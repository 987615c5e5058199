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

        const SmallMip red = t.WorkingMip();
        const Enumerated opt = Enumerate(red);
        ASSERT_EQ(opt.feasible, ref.feasible);
        if (!opt.feasible) continue;
        EXPECT_NEAR(opt.obj, ref.obj, 1e-9 * (1 + std::fabs(ref.obj)));

        t.SetBasicPoint(red, opt.x);
        for (int type : t.StackTypes()) {
            merged += type == ActColumnDupElim;
            rowsFreed += type == ActFreeRow;
            strengthened += type == ActTightCoeff;
        }
        t.UndoAll();
        t.ExpectOriginalOptimum(orig, ref.obj);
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
