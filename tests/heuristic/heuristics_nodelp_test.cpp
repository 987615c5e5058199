// The rounding chain after an optimal node LP of a real tree worker.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>

#include "tree/treeworkerfixture.h"

namespace tvo {
namespace {

// min x1 over 2 x0 + x1 >= 3 with x0 integer in [0, 10] (cost 0), x1 continuous in [0, 10]: the LP
// optimum x0 = 1.5, x1 = 0 rounds up to x0 = 2 at the same objective 0, moving the row.
struct CoverWorkerProblem : public LpTestProblem {
    CoverWorkerProblem() {
        Build({{TvoBndLo, 3, 0, 0}}, {{TvoBndRa, 0, 10, 0}, {TvoBndRa, 0, 10, 1}}, {{2, 1}});
        vars.GetTypesRW()[0] = TvoVarTypeInt;
    }
    NotificationQueue queue;
};

TEST(HeuristicsRounding, OptimalNodeLpOffersTheLockRoundedPoint) {
    CoverWorkerProblem p;
    auto w = MakeWorker(p, p.queue);
    // No incumbent and no user cutoff yet.
    w->StatSetDb(TreeWorkerStatItemDbIncumbent, DBL_MAX);
    w->StatSetDb(TreeWorkerStatItemDbCutOffUser, DBL_MAX);
    long long iterations = 0;
    double obj = 0.0;
    bool primFeas = false;
    bool dualFeas = false;
    const OptimizeRet r = w->Optimize(LLONG_MAX, DBL_MAX, iterations, obj, primFeas, dualFeas, true, true,
                                      true, true, false, true, -1, true, -1, -1, 6, false, 5, true);
    ASSERT_EQ(r, OptimizeRetOptimal);
    ASSERT_NEAR(obj, 0.0, 1e-9);
    ASSERT_NEAR(w->GetSolNodeLp().GetXx()[0], 1.5, 1e-9);  // the LP point itself stays
    const SolutionPool& pool = w->GetSolutionPool();
    ASSERT_EQ(pool.GetSize(), 1);
    EXPECT_EQ(pool.GetFoundMethod(0), SolFoundLockRounding);
    EXPECT_NEAR(pool.GetObj(0), 0.0, 1e-9);
    const Sol<double>& s = const_cast<SolutionPool&>(pool).GetSolution(0);
    EXPECT_EQ(s.GetXx()[0], 2.0);
    EXPECT_GE(2 * s.GetXx()[0] + s.GetXx()[1], 3.0);
}

}  // namespace
}  // namespace tvo
