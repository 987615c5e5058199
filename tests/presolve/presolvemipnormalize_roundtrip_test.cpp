// Round trip of the MIP conditioning reductions on small seeded pure-integer problems: bound
// repair, normalization and conversion, then the reduced problem enumerated, its optimum carried
// back by postsolve and checked against the enumeration of the original problem.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "presolvemipfixture.h"
#include "presolvesmallmip.h"
#include "tools/helpernum.h"

namespace tvo {
namespace {

// Each round pairs a brute-force answer for the untouched problem with the answer reached through
// the reductions. The reductions rewrite the fixture's working arrays in place and leave records
// on its stack, so the reduced problem is copied out and enumerated before the undo. Its optimum
// is then written into the working solution, which the undo carries back to the original
// variables. An infeasible verdict ends the round early, without an undo.
class MipNormalizeRoundTripTest : public ::testing::Test {};

TEST_F(MipNormalizeRoundTripTest, SeededPureIntegerProblems) {
    // One generator runs through all rounds, so problem k depends on the draws before it;
    // replaying it means starting from this seed.
    std::mt19937 rng(20261218);
    int solved = 0, infeasibleFound = 0;
    for (int k = 0; k < 200; ++k) {
        SCOPED_TRACE(k);
        const SmallMip orig = RandomSmallMip(rng);
        const Enumerated ref = Enumerate(orig);

        MipPresolveProblem t;
        // Must precede SetUpMip, which reads objConst when it adds the pool entry.
        t.objConst = orig.objConst;
        t.SetUpMip(orig.rows, orig.cols, orig.a, orig.types, true, 0.0);
        InternPresolve& p = *t.presolve;
        p.PresolveDoIntInfeasibleBounds(*t.work, true, false);
        p.PresolveDoNormalization(*t.work, p.stats_, false);
        p.PresolveDoConvert2Int(*t.work, p.stats_);
        if (!p.IsUndecided()) {
            EXPECT_EQ(p.status_, TvoSolStatIntInf);
            EXPECT_FALSE(ref.feasible) << "infeasible verdict on a feasible problem";
            ++infeasibleFound;
            continue;
        }

        // The reduced problem as it stands.
        SmallMip red;
        for (int i = 0; i < t.m; ++i)
            red.rows.push_back(
                {static_cast<TvoBoundKey>(t.cons.GetKeys()[i]), t.cons.GetLos()[i], t.cons.GetUps()[i], 0});
        for (int j = 0; j < t.n; ++j)
            red.cols.push_back({static_cast<TvoBoundKey>(t.vars.GetKeys()[j]), t.vars.GetLos()[j],
                                t.vars.GetUps()[j], t.vars.GetObj()[j]});
        red.a = DenseOf(t.cols);
        red.types.assign(t.vars.GetTypes(), t.vars.GetTypes() + t.n);
        red.objConst = p.objConst_;
        for (char type : red.types) EXPECT_NE(type, TvoVarTypeCont);
        const Enumerated opt = Enumerate(red);
        ASSERT_EQ(opt.feasible, ref.feasible);
        if (!opt.feasible) continue;
        // The reduced objective is in scaled units: with objScale_ 0.5, a reduced optimum of 3
        // stands for 6.
        EXPECT_NEAR(opt.obj / p.objScale_, ref.obj, 1e-9 * (1 + std::fabs(ref.obj)));

        for (int j = 0; j < t.n; ++j) t.sol.ModifyXx()[j] = opt.x[static_cast<std::size_t>(j)];
        // The activities come from the reduced matrix, because the undo starts from a point of the
        // reduced problem.
        for (int i = 0; i < t.m; ++i) {
            double s = 0;
            for (int j = 0; j < t.n; ++j)
                s += red.a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] *
                     opt.x[static_cast<std::size_t>(j)];
            t.sol.ModifyXs()[i] = s;
        }
        t.UndoAll();

        // The original problem is back, and the carried point is optimal for it.
        EXPECT_EQ(DenseOf(t.cols), orig.a);
        EXPECT_EQ(Transposed(DenseOf(t.rows)), orig.a);
        for (int i = 0; i < t.m; ++i) {
            const LpItem& r = orig.rows[static_cast<std::size_t>(i)];
            EXPECT_EQ(t.cons.GetKeys()[i], r.key) << "row " << i;
            // An undone bound must be the original, not a rescaled rounded one: 2x + 4y <= 7 over
            // integers becomes x + 2y <= 3, and the undo has to give 7, not 6. The tolerance
            // allows for scaling there and back.
            if (HasLoBound(r.key)) {
                EXPECT_NEAR(t.cons.GetLos()[i], r.lo, 1e-12 * (1 + std::fabs(r.lo)));
            }
            if (HasUpBound(r.key)) {
                EXPECT_NEAR(t.cons.GetUps()[i], r.up, 1e-12 * (1 + std::fabs(r.up)));
            }
        }
        double obj = orig.objConst;
        for (int j = 0; j < t.n; ++j) {
            const LpItem& c = orig.cols[static_cast<std::size_t>(j)];
            EXPECT_EQ(t.vars.GetKeys()[j], c.key) << "column " << j;
            EXPECT_NEAR(t.vars.GetObj()[j], c.obj, 1e-12 * (1 + std::fabs(c.obj)));
            const double x = t.sol.GetXx()[j];
            EXPECT_TRUE(IsIntegral(x, 1e-9));
            if (c.key != TvoBndFr) {
                EXPECT_TRUE(WithinItem(c, x, 1e-9)) << "column " << j;
            }
            obj += c.obj * x;
        }
        EXPECT_NEAR(t.presolve->objConst_, orig.objConst, 1e-12 * (1 + orig.objConst));
        for (int i = 0; i < t.m; ++i) {
            double s = 0;
            for (int j = 0; j < t.n; ++j)
                s += orig.a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] * t.sol.GetXx()[j];
            EXPECT_NEAR(t.sol.GetXs()[i], s, 1e-9 * (1 + std::fabs(s)));
            EXPECT_TRUE(WithinItem(orig.rows[static_cast<std::size_t>(i)], s, 1e-9)) << "row " << i;
        }
        // Only objectives are compared, since tied optima may differ in their points.
        EXPECT_NEAR(obj, ref.obj, 1e-9 * (1 + std::fabs(ref.obj)));
        ++solved;
    }
    // The seed gives both kinds of outcome in numbers.
    EXPECT_GT(solved, 50);
    // Both counters guard against a loop that passes by skipping its checks. A problem found
    // infeasible only by enumeration counts in neither.
    EXPECT_GT(infeasibleFound, 5);
}

}  // namespace
}  // namespace tvo
