// A Mip's construction, its copies of the problem, its slots at the start and its teardown.
#include <gtest/gtest.h>

#include <cfloat>

#include "memmanager/memman.h"
#include "mip/mipdriverfixture.h"
#include "model/model.h"
#include "support/testsupport.h"

namespace tvo {
namespace {

// Constructs Mips over a small driver problem or a plain LP problem and reads back, through
// accessors and the test peer, what construction alone has set up; Optimize is not called here.
// Checked are the start values of the statistics slots, which data the Mip copies and which it
// shares with the caller, problems without rows or columns, and the memory given back at
// destruction. Solution, pool and information arrays are reached at the caller's own addresses, so
// the problem object has to outlive the Mip.
TEST(MipConstructTest, FreshMipSlotsAndAccessors) {
    DriverProblem p;
    auto mip = p.MakeMip(2);
    EXPECT_EQ(mip->GetReturnCode(), 0);
    EXPECT_EQ(mip->GetNumCons(), p.m);
    EXPECT_EQ(mip->GetNumVars(), p.n);
    EXPECT_EQ(mip->StatGetInt(BranchCutStatIntSubMipLevel, false), 2);
    EXPECT_EQ(mip->StatGetInt(static_cast<BranchCutStatItemInt>(0), true), 0);
    // No solution and no bound yet: the incumbent starts at the top of the double range and the
    // bound at the bottom.
    EXPECT_EQ(MipTestPeer::Db(*mip, BranchCutStatDbIncumbent), DBL_MAX);
    EXPECT_EQ(MipTestPeer::Db(*mip, BranchCutStatDbBound), -DBL_MAX);
    EXPECT_EQ(MipTestPeer::Db(*mip, BranchCutStatDbObjScale), 1.0) << "a guarded scale";
    for (int i = 0; i < BranchCutStatIntCount; ++i) {
        const auto item = static_cast<BranchCutStatItemInt>(i);
        EXPECT_EQ(mip->StatGetInt(item, true), mip->StatGetInt(item, false)) << i;
    }
    EXPECT_EQ(mip->GetSol(), &p.sol);
    EXPECT_EQ(mip->GetSolPool(), &p.pool);
    EXPECT_EQ(mip->GetIntInfo(), &p.intInfo);
    mip->SetReturnCode(TvoRetInterrupted);
    EXPECT_EQ(mip->GetReturnCode(), TvoRetInterrupted);
}

TEST(MipConstructTest, PoolSlotFollowsThePool) {
    DriverProblem p;
    auto mip = p.MakeMip();
    EXPECT_EQ(mip->StatGetInt(BranchCutStatIntNumSolInPool, false), 0);
    // The Mip exists before either solution is added, so the counts 1 and 2 can only come from
    // looking at the pool at each call.
    ASSERT_TRUE(p.Pool({0, 0, 1}));
    EXPECT_EQ(mip->StatGetInt(BranchCutStatIntNumSolInPool, false), 1);
    ASSERT_TRUE(p.Pool({1, 0, 2}));
    EXPECT_EQ(mip->StatGetInt(BranchCutStatIntNumSolInPool, true), 2);
}

TEST(MipConstructTest, OwnCopiesWithoutPendingMatrixChanges) {
    DriverProblem p;
    p.intParams.GetElem(TvoPrmIntMipMaxSol).Get(1) = 3;
    // Has to precede MakeMip: the 9.0 is then pending while the Mip copies the matrix, whose entry
    // (0, 2) must come out as 0.
    p.cols.ApiSetIJ(0, 2, 9.0, true);
    auto mip = p.MakeMip();
    const Dense byCol = DenseOf(MipTestPeer::ByCol(*mip));
    const Dense byRow = DenseOf(MipTestPeer::ByRow(*mip));
    const Dense want = {{1, 1, 0}, {0, 1, 1}, {1, 0, -1}, {1, 1, 1}};
    EXPECT_EQ(byCol, want) << "the pending change stays with the caller's matrix";
    EXPECT_EQ(byRow, Transposed(want)) << "the rows stored as the columns of the transpose";
    // A shared parameter table would now show 8 through the Mip; its own copy keeps 3.
    p.intParams.GetElem(TvoPrmIntMipMaxSol).Get(1) = 8;
    EXPECT_EQ(mip->GetIntParams().GetElem(TvoPrmIntMipMaxSol).Get(1), 3);
    EXPECT_EQ(DenseOf(p.cols)[0][2], 9.0);
}

TEST(MipConstructTest, EmptyProblems) {
    for (int which : {0, 1}) {
        SCOPED_TRACE(which);
        LpTestProblem lp;
        // Case 0 has two columns and no rows, case 1 one row and no columns.
        if (which == 0)
            lp.Build({}, {{TvoBndRa, 0, 1, 1}, {TvoBndRa, 0, 1, 1}}, {});
        else
            lp.Build({{TvoBndUp, 0, 1, 0}}, {}, {{}});
        SolutionPool pool(&lp.tools);
        MipHistory history;
        Mip mip(lp.tools, lp.m, lp.n, lp.intParams, lp.dbParams, 0.0, lp.cons, lp.vars, lp.cols, 0, nullptr,
                nullptr, history, &lp.sol, &pool, &lp.intInfo, &lp.dbInfo, 0, nullptr, nullptr, nullptr,
                nullptr);
        EXPECT_EQ(MipTestPeer::ByCol(mip).GetCons(), lp.m);
        EXPECT_EQ(MipTestPeer::ByCol(mip).GetVars(), lp.n);
        EXPECT_EQ(MipTestPeer::ByCol(mip).ApiGetNz(), 0);
        EXPECT_EQ(MipTestPeer::ByRow(mip).ApiGetNz(), 0);
    }
}

TEST(MipConstructTest, TeardownFreesTheRestartModelAndLeavesTheCallersObjects) {
    DriverProblem p;
    ASSERT_TRUE(p.Pool({0, 0, 1}));
    const MemStats& stats = p.tools.GetMem()->GetMemAlloc().GetStats();
    const MemStatTypes classes[] = {MemStatMatrix,         MemStatRowColData, MemStatMipTree,
                                    MemStatMipTreeWorkers, MemStatMipCuts,    MemStatMipBranchCut};
    std::vector<int64_t> before;
    for (MemStatTypes c : classes) before.push_back(stats.GetCurBytes(c));
    {
        auto mip = p.MakeMip();
        MipTestPeer::SetRestartModel(*mip, new Model(nullptr));
        auto driver = &p.MakeDriver();
        (void)driver;
        // The fixture owns driver and tree and outlives this scope, so without the resets their
        // bytes would still be counted in the comparison below.
        p.driver.reset();
        p.tree.reset();
    }
    for (std::size_t k = 0; k < before.size(); ++k) EXPECT_EQ(stats.GetCurBytes(classes[k]), before[k]) << k;
    EXPECT_EQ(p.pool.GetSize(), 1);
    EXPECT_EQ(p.cons.GetUps()[0], 4.0);
}

}  // namespace
}  // namespace tvo
