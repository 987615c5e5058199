// The check of a finished search's verdict against its pool: the incumbent is the pool's best,
// the bound never lies beyond it, and "optimal" stands only where the two meet within the gap
// tolerances.
#include <gtest/gtest.h>

#include "mip/mipdriverfixture.h"
#include "solution/sol.h"
#include "solution/solutionpool.h"
#include "support/testsupport.h"

namespace tvo {
namespace {

struct VerdictCase {
    const char* name;
    double incumbentOffset;  // the search's incumbent minus the pool's best
    double boundOffset;      // the search's bound minus the pool's best
    TvoSolStatus before;
    bool inconsistent;
    TvoSolStatus after;
    double boundAfterOffset;
};

TEST(MipStatusTest, TheSearchsVerdictIsCheckedAgainstThePoolsBest) {
    // Absolute gap tolerance 0.01, relative 1e-9 %: the absolute one decides.
    const VerdictCase cases[] = {
        {"a closed gap stays optimal", 0.0, 0.0, TvoSolStatOpt, false, TvoSolStatOpt, 0.0},
        {"a gap within the tolerance stays optimal", 0.0, -0.005, TvoSolStatOpt, false, TvoSolStatOpt,
         -0.005},
        {"an open gap is no proof", 0.0, -3.0, TvoSolStatOpt, true, TvoSolStatIntFeas, -3.0},
        {"an incumbent in other units is replaced and proves nothing", -50.0, -50.0, TvoSolStatOpt, true,
         TvoSolStatIntFeas, -50.0},
        {"a bound beyond the incumbent is brought back to it", 0.0, 4.0, TvoSolStatIntFeas, true,
         TvoSolStatIntFeas, 0.0},
        {"a bound just beyond the incumbent is rounding", 0.0, 0.004, TvoSolStatOpt, false, TvoSolStatOpt,
         0.0},
        {"an open gap at a limit is what it is", 0.0, -3.0, TvoSolStatIntFeas, false, TvoSolStatIntFeas,
         -3.0},
    };
    for (const VerdictCase& c : cases) {
        SCOPED_TRACE(c.name);
        DriverProblem p;
        p.dbParams.GetElem(TvoPrmDbMipTolAbsGap).Get(ParamCur) = 0.01;
        p.dbParams.GetElem(TvoPrmDbMipTolRelGap).Get(ParamCur) = 1e-9;
        auto mip = p.MakeMip();
        ASSERT_TRUE(p.Pool({1, 0, 2}));
        const double best = p.pool.GetObj(0);
        p.pool.SetSolStatus(c.before);
        p.pool.GetSolution(0).SetSolStatus(c.before);
        MipTestPeer::Db(*mip, BranchCutStatDbIncumbent) = best + c.incumbentOffset;
        MipTestPeer::Db(*mip, BranchCutStatDbBound) = best + c.boundOffset;

        EXPECT_EQ(MipTestPeer::CheckSearchVerdict(*mip, p.pool), c.inconsistent);
        EXPECT_EQ(p.pool.GetSolStatus(), c.after);
        EXPECT_EQ(p.pool.GetSolution(0).GetSolStatus(), c.after);
        EXPECT_EQ(MipTestPeer::Db(*mip, BranchCutStatDbIncumbent), best);
        EXPECT_NEAR(MipTestPeer::Db(*mip, BranchCutStatDbBound), best + c.boundAfterOffset, 1e-12);
    }
}

}  // namespace
}  // namespace tvo
