// The branch-and-cut driver's construction, teardown, slots at the start and small operations.
#include <gtest/gtest.h>

#include <cfloat>

#include "memmanager/memman.h"
#include "mip/logics.h"
#include "mip/mipdriverfixture.h"
#include "support/testsupport.h"

namespace tvo {
namespace {

// Pins the state every run starts from. The bound begins at the lowest double and the incumbent at
// the highest, so the first real values improve on both. The argument 3 shows up only in the
// sub-MIP level slot.
TEST(BranchCutConstructTest, FreshDriverSlotsAndState) {
    DriverProblem p;
    BranchCut& b = p.MakeDriver(3);
    EXPECT_EQ(b.StatGetDb(BranchCutStatDbBound), -DBL_MAX);
    EXPECT_EQ(b.StatGetDb(BranchCutStatDbIncumbent), DBL_MAX);
    // Slots 0 and 1 hold the bound and the incumbent checked above, so the zero check starts at 2.
    for (int i = 2; i < BranchCutStatDbCount; ++i) EXPECT_EQ(BranchCutTestPeer::Db(b, i), 0.0) << i;
    for (int i = 0; i < BranchCutStatIntCount; ++i) {
        const long long want = i == BranchCutStatIntSubMipLevel ? 3 : 0;
        EXPECT_EQ(b.StatGetInt(static_cast<BranchCutStatItemInt>(i), true), want) << i;
        EXPECT_EQ(b.StatGetPrevInt(i), 0) << i;
    }
    for (int t = 0; t < kBranchCutTimeSlots; ++t) EXPECT_EQ(b.StatGetTimeSlot(t, true), 0.0);
    EXPECT_EQ(b.GetTimeOffset(true), 0.0);
    EXPECT_EQ(b.GetTimeOffset(false), 0.0);
    EXPECT_FALSE(b.GetRestartFlag());
    EXPECT_EQ(b.GetStopCode(), 0);
    EXPECT_FALSE(BranchCutTestPeer::HasThreadPool(b)) << "a run with one worker starts no thread";
    EXPECT_EQ(b.GetNumRootCuts(), 0);
    EXPECT_EQ(&p.tree->GetBranchAndCut(), &b);
    EXPECT_EQ(b.GetConsData(), &p.cons);
    EXPECT_EQ(b.GetVarsData(), &p.vars);
    // The driver refers to the problem's data but also holds separate copies of constraints and
    // variables.
    EXPECT_NE(&b.GetConsCopy(), &p.cons);
    EXPECT_EQ(b.GetVarsCopy().GetUps()[2], 10.0);
    EXPECT_EQ(b.GetMatrixByCol(), &p.cols);
    EXPECT_EQ(b.GetMatrixByRow(), &p.rows);
    EXPECT_EQ(b.GetSolutionPool(), &p.pool);
    EXPECT_FALSE(b.HasWorkerStartValues());
    // The list reads as seven ones even though no start values have been set; the flag above tells
    // the two situations apart.
    EXPECT_EQ(PlainList(b.GetWorkerStartValues()), std::vector<double>(7, 1.0));
}

TEST(BranchCutConstructTest, ParameterCopyAndPoolSize) {
    DriverProblem p;
    // Parameters have to be set before MakeDriver, because the driver copies them when it is
    // built.
    p.intParams.GetElem(TvoPrmIntMipMaxSol).Get(1) = 4;
    p.dbParams.GetElem(TvoPrmDbSimTolPrim).Get(1) = 1e-7;
    BranchCut& b = p.MakeDriver();
    EXPECT_EQ(b.GetIntParam().GetElem(TvoPrmIntMipMaxSol).Get(1), 4);
    EXPECT_EQ(b.GetDbParam().GetElem(TvoPrmDbSimTolPrim).Get(1), 1e-7);
    p.intParams.GetElem(TvoPrmIntMipMaxSol).Get(1) = 9;
    EXPECT_EQ(b.GetIntParam().GetElem(TvoPrmIntMipMaxSol).Get(1), 4) << "the run's own copy";
    // The six solutions all differ in their last value, so a size of 4 comes from the limit.
    // Raising the problem's parameter to 9 afterwards has no influence on it.
    for (int k = 0; k < 6; ++k) p.Pool({static_cast<double>(k % 3), 0, static_cast<double>(k)});
    EXPECT_EQ(p.pool.GetSize(), 4) << "the pool keeps TvoPrmIntMipMaxSol solutions";
}

// Some slots are computed from the tree or the pool when added to, others simply accumulate.
TEST(BranchCutConstructTest, AddIntOnComputedAndStoredSlots) {
    DriverProblem p;
    BranchCut& b = p.MakeDriver();
    p.GrowTree(9);
    ASSERT_EQ(p.tree->GetNumNodes(), 10);
    // The tree has the root and nine further nodes, so the slot becomes 10 + 2 = 12 and not 2.
    b.StatAddInt(BranchCutStatIntNodes, 2);
    EXPECT_EQ(BranchCutTestPeer::Int(b, BranchCutStatIntNodes), 12);
    p.Pool({0, 0, 1});
    p.Pool({1, 0, 1});
    // Adding zero still refreshes the slot from the pool, which holds two solutions.
    b.StatAddInt(BranchCutStatIntNumSolInPool, 0);
    EXPECT_EQ(BranchCutTestPeer::Int(b, BranchCutStatIntNumSolInPool), 2);
    b.StatAddInt(5, 3);
    b.StatAddInt(5, 3);
    EXPECT_EQ(b.StatGetInt(static_cast<BranchCutStatItemInt>(5), false), 6);
    // The previous value is kept apart from the current one: passing true reads 6 + 10 = 16,
    // passing false still reads 6.
    b.StatSetPrevInt(5, 10);
    EXPECT_EQ(b.StatGetInt(static_cast<BranchCutStatItemInt>(5), true), 16);
    EXPECT_EQ(b.StatGetPrevInt(5), 10);
    b.StatSetInt(5, 1);
    EXPECT_EQ(b.StatGetInt(static_cast<BranchCutStatItemInt>(5), false), 1);
}

// The propagation's cutoff follows the smaller of incumbent and user cutoff: 7.25 first, then 5.5.
// The root objective of 1.0 is lower than both and must still leave the cutoff alone.
TEST(BranchCutConstructTest, IncumbentAndUserCutoffReachThePropagation) {
    DriverProblem p;
    BranchCut& b = p.MakeDriver();
    DomainPropagation& dp = BranchCutTestPeer::Propagation(b);
    EXPECT_GT(dp.GetCutOff(), 7.25) << "only the problem's largest objective bounds it";
    b.StatSetDb(BranchCutStatDbIncumbent, 7.25);
    EXPECT_EQ(dp.GetCutOff(), 7.25);
    b.StatSetDb(BranchCutStatDbCutOffUser, 5.5);
    EXPECT_EQ(dp.GetCutOff(), 5.5);
    b.StatSetDb(BranchCutStatDbRootLpObj, 1.0);
    EXPECT_EQ(dp.GetCutOff(), 5.5) << "other slots touch only the statistics";
    EXPECT_EQ(b.StatGetDb(BranchCutStatDbRootLpObj), 1.0);
}

// Each record is a range that only widens. Constraint 1 goes from [3, 3] to [2, 3], and variable 2
// from [-1.5, -1.5] to [-1.5, 4].
TEST(BranchCutConstructTest, BoundRecordsKeepTheWiderValue) {
    DriverProblem p;
    BranchCut& b = p.MakeDriver();
    auto w = p.Make();
    w->RecordConsBnd(1, 3.0);
    w->RecordVarBnd(2, -1.5);
    b.UpdateBndRecords(*w);
    EXPECT_EQ(BranchCutTestPeer::ConsMax(b)[1], 3.0) << "a fresh driver takes the worker's values";
    EXPECT_EQ(BranchCutTestPeer::ConsMin(b)[1], 3.0);
    // An index without a record keeps its maximum at the lowest double and its minimum at the
    // highest, so whatever value comes first replaces both.
    EXPECT_EQ(BranchCutTestPeer::ConsMax(b)[0], -DBL_MAX);
    EXPECT_EQ(BranchCutTestPeer::ConsMin(b)[0], DBL_MAX);
    EXPECT_EQ(BranchCutTestPeer::VarsMax(b)[2], -1.5);
    EXPECT_EQ(BranchCutTestPeer::VarsMin(b)[2], -1.5);
    auto v = p.Make();
    v->RecordConsBnd(1, 2.0);
    v->RecordVarBnd(2, 4.0);
    b.UpdateBndRecords(*v);
    EXPECT_EQ(BranchCutTestPeer::ConsMax(b)[1], 3.0) << "the driver's larger maximum stays";
    EXPECT_EQ(BranchCutTestPeer::ConsMin(b)[1], 2.0);
    EXPECT_EQ(BranchCutTestPeer::VarsMax(b)[2], 4.0);
    EXPECT_EQ(BranchCutTestPeer::VarsMin(b)[2], -1.5);
}

// A list of the wrong length is ignored without an exception: six values leave the defaults in
// place, seven are taken over.
TEST(BranchCutConstructTest, WorkerStartValuesNeedOneValuePerItem) {
    DriverProblem p;
    BranchCut& b = p.MakeDriver();
    Tools& own = BranchCutTestPeer::OwnTools(b);
    TvoVector<double> shortList(6, 2.0, MemStl<double>(&own.GetMem()->GetMemAlloc(), MemStatMipTree));
    b.SetWorkerStartValues(shortList);
    EXPECT_FALSE(b.HasWorkerStartValues());
    EXPECT_EQ(PlainList(b.GetWorkerStartValues()), std::vector<double>(7, 1.0));
    TvoVector<double> full(7, 0.0, MemStl<double>(&own.GetMem()->GetMemAlloc(), MemStatMipTree));
    for (int k = 0; k < 7; ++k) full[static_cast<std::size_t>(k)] = k + 0.5;
    b.SetWorkerStartValues(full);
    EXPECT_TRUE(b.HasWorkerStartValues());
    EXPECT_EQ(PlainList(b.GetWorkerStartValues()), PlainList(full));
}

TEST(BranchCutConstructTest, AddingAnEmptyLogicStoreChangesNothing) {
    DriverProblem p;
    BranchCut& b = p.MakeDriver();
    Logics empty(&p.tools, p.m, p.n);
    // Measured after construction, so only memory taken by AddLogics could change the figure.
    const int64_t before =
        BranchCutTestPeer::OwnTools(b).GetMem()->GetMemAlloc().GetStats().GetCurBytes(MemStatMipBranchCut);
    b.AddLogics(empty);
    EXPECT_EQ(b.GetLogics().GetNumCons(), p.m);
    EXPECT_EQ(b.GetLogics().GetNumVars(), p.n);
    EXPECT_EQ(
        BranchCutTestPeer::OwnTools(b).GetMem()->GetMemAlloc().GetStats().GetCurBytes(MemStatMipBranchCut),
        before);
}

TEST(BranchCutConstructTest, TeardownReturnsEveryClassAndUnbindsTheTree) {
    DriverProblem p;
    // The tree is created before the baseline is read, so its own memory is part of the figures
    // and only the driver's is compared.
    p.tree = std::make_unique<Tree>(p.tools, nullptr, p.poolA, p.poolB);
    const MemStats& stats = p.tools.GetMem()->GetMemAlloc().GetStats();
    const MemStatTypes classes[] = {MemStatMatrix,         MemStatRowColData, MemStatMipTree,
                                    MemStatMipTreeWorkers, MemStatMipCuts,    MemStatMipBranchCut};
    std::vector<int64_t> before;
    for (MemStatTypes c : classes) before.push_back(stats.GetCurBytes(c));
    {
        // Built directly instead of through MakeDriver so that the scope ends its life while the
        // tree lives on. Both tools arguments are the problem's, whose statistics are the ones
        // compared.
        BranchCut b(p.tools, p.tools, p.m, p.n, p.intParams, 0.0, p.dbParams, p.cons, p.vars, p.cols, p.rows,
                    p.history, p.sol, p.pool, p.hotPool, *p.tree, p.poolA, p.poolB, p.intInfo, p.dbInfo, 0,
                    nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(&p.tree->GetBranchAndCut(), &b);
    }
    for (std::size_t k = 0; k < before.size(); ++k) EXPECT_EQ(stats.GetCurBytes(classes[k]), before[k]) << k;
    // The tree outlives the driver, so the driver's destructor must clear the link. Asking for the
    // driver then throws instead of returning a dangling reference.
    EXPECT_EQ(test::ExcCodeOf([&] { p.tree->GetBranchAndCut(); }), TvoRetPosBug) << "the tree is unbound";
}

}  // namespace
}  // namespace tvo
