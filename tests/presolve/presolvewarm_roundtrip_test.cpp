// The start pass alone on seeded random LPs warm-started from their optimal basis and solution:
// fixed columns and free rows removed, compressed, solved and postsolved back to the solve without
// presolve, reduced costs agreeing with the duals.
#include <gtest/gtest.h>

#include <random>

#include "presolveroundtrip.h"

namespace tvo {
namespace {

TEST(WarmStartRoundTrip, StartPassUnderTheOptimalBasisKeepsDualsAndOptimum) {
    std::mt19937 rng(53);
    int solved = 0, fixed = 0, freed = 0;
    for (int trial = 0; trial < 200; ++trial) {
        const int m = 1 + static_cast<int>(rng() % 12), n = 1 + static_cast<int>(rng() % 12);
        const PlainLp lp = RandomLp(rng, m, n);
        const PlainSol ref = SolvePlain(lp);
        if (ref.status != TvoSolStatOpt) continue;
        SCOPED_TRACE(trial);
        RoundTrip rt(lp, false);
        OptimalStart(rt, ref);
        rt.presolve->warmStartFull_ = true;
        rt.presolve->warmStartDual_ = trial % 2 == 1;
        rt.Apply(FixFixed);
        rt.Apply(FreeRows);
        ASSERT_TRUE(rt.presolve->IsUndecided());
        for (const PresolveAction* a : rt.presolve->stack_) {
            fixed += a->type == ActFixVariable;
            freed += a->type == ActFreeRow;
        }
        rt.Compress();
        rt.SolveAndCheck();
        ++solved;
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GE(solved, 100);
    // The trials removed fixed columns and free rows under the kept basis.
    EXPECT_GT(fixed, solved / 2);
    EXPECT_GT(freed, solved / 2);
}

}  // namespace
}  // namespace tvo
