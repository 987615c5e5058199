// Tree worker construction: cut capacity, permutations, queue and pending bound records, and
// the driver's solutions taken over.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "memmanager/memalloc.h"
#include "memmanager/memman.h"
#include "support/testsupport.h"
#include "tree/treeworkerfixture.h"

namespace tvo {
namespace {

TEST(TreeWorkerConstructTest, CutCapacityFromTheFactorAndRows) {
    struct Case {
        int rows;
        double factor;
        int maxCuts;
    };
    for (const Case& c : {Case{4, 0.5, 5}, Case{0, 0.35, 3}, Case{4, 0.0, 0}, Case{12, 0.5, 6}}) {
        SCOPED_TRACE(c.rows);
        LpTestProblem p;
        NotificationQueue queue;
        std::vector<LpItem> rowItems(static_cast<std::size_t>(c.rows), LpItem{TvoBndUp, 0, 100, 0});
        Dense a(static_cast<std::size_t>(c.rows), std::vector<double>{1, 1, 1});
        p.Build(rowItems, {{TvoBndRa, 0, 10, 1}, {TvoBndRa, 0, 10, 2}, {TvoBndRa, 0, 10, 3}}, a);
        p.dbParams.GetElem(TvoPrmDbMipCutMaxAdd).Get(1) = c.factor;
        auto w = MakeWorker(p, queue);
        EXPECT_EQ(TreeWorkerTestPeer::MaxCuts(*w), c.maxCuts);
        EXPECT_EQ(w->GetMaxRows(), c.rows + c.maxCuts) << "before any cut exists";
        EXPECT_EQ(w->GetMaxCols(), 3);
        EXPECT_EQ(w->GetCutSol().GetNumCons(), c.maxCuts);
        EXPECT_EQ(w->GetDualWeights().size(), static_cast<std::size_t>(c.rows + c.maxCuts + 3));
        EXPECT_EQ(TreeWorkerTestPeer::RowShiftSize(*w), static_cast<std::size_t>(c.rows + c.maxCuts));
        EXPECT_EQ(w->GetNumConsLp(), c.rows);
        EXPECT_EQ(w->GetNumVarsLp(), 3);
    }
}

// Every work array of a worker allocates from the worker's own context under the workers' class,
// so that the memory statistics of that context hold them all.
TEST(TreeWorkerConstructTest, WorkArraysAreCountedInTheWorkersClassOfItsOwnContext) {
    WorkerProblem p;
    auto w = p.Make();
    const MemAlloc* alloc = &w->GetTools().GetMem()->GetMemAlloc();
    int64_t held = 0;
    TreeWorkerTestPeer::ForEachWorkArray(*w, [&](const char* name, const auto& v) {
        EXPECT_EQ(v.get_allocator().GetMemAlloc(), alloc) << name;
        EXPECT_EQ(v.get_allocator().GetStat(), MemStatMipTreeWorkers) << name;
        held += static_cast<int64_t>(v.capacity() * sizeof(*v.data()));
    });
    EXPECT_GT(held, 0);
    EXPECT_GE(alloc->GetStats().GetCurBytes(MemStatMipTreeWorkers), held);
}

TEST(TreeWorkerConstructTest, EqualSeedsGiveEqualPermutationsAndInverses) {
    WorkerProblem p;
    p.intParams.GetElem(TvoPrmIntRandomSeed).Get(1) = 77;
    auto a = p.Make();
    auto b = p.Make();
    const TvoVector<int>& perm = a->GetShufflePerm();
    const TvoVector<int>& inv = a->GetShuffleInvPerm();
    ASSERT_EQ(perm.size(), 7u);
    EXPECT_TRUE(std::equal(perm.begin(), perm.end(), b->GetShufflePerm().begin()));
    std::vector<int> seen(7, 0);
    for (std::size_t i = 0; i < perm.size(); ++i) {
        ++seen[static_cast<std::size_t>(perm[i])];
        EXPECT_EQ(inv[static_cast<std::size_t>(perm[i])], static_cast<int>(i));
    }
    EXPECT_EQ(seen, std::vector<int>(7, 1));
}

TEST(TreeWorkerConstructTest, StartStateOfTheNodeLp) {
    WorkerProblem p;
    auto w = p.Make();
    for (int i = 0; i < p.m; ++i) EXPECT_EQ(w->GetLpPermCons()[static_cast<std::size_t>(i)], i);
    for (int j = 0; j < p.n; ++j) EXPECT_EQ(w->GetLpInvPermVars()[static_cast<std::size_t>(j)], j);
    EXPECT_FALSE(w->GetPrimValid());
    EXPECT_FALSE(w->GetLuValid());
    EXPECT_EQ(w->GetVarMaxBnd(0), -DBL_MAX);
    EXPECT_EQ(w->GetConsMinBnd(3), DBL_MAX);
    w->RecordVarBnd(0, 2.5);
    EXPECT_EQ(w->GetVarMaxBnd(0), 2.5);
    EXPECT_EQ(w->GetVarMinBnd(0), 2.5);
    EXPECT_EQ(w->GetObjSquaredNorm(), 14.0);
    EXPECT_FALSE(w->IsRootNode());
    for (int k = 0; k < TreeWorker::kNumCutMethods; ++k)
        EXPECT_EQ(w->GetCutGenerator(static_cast<CutMethod>(k)), nullptr);
    for (int h = 0; h < TreeWorker::kNumHeuristicMethods; ++h)
        EXPECT_EQ(w->GetHeuristicData(static_cast<HeuristicMethod>(h)), nullptr);
}

// The bulk exchange of the bound records with another record (the master's): unset entries of the
// other record are skipped, set ones widen this worker's extremes, and folding back widens the
// other's by this worker's.
TEST(TreeWorkerConstructTest, BoundRecordsExchangedInBulk) {
    WorkerProblem p;
    auto w = p.Make();
    w->RecordConsBnd(0, 1.0);
    w->RecordVarBnd(2, -3.0);
    const double consMax[4] = {5.0, -DBL_MAX, 2.0, -DBL_MAX};
    const double consMin[4] = {-1.0, DBL_MAX, 0.5, DBL_MAX};
    const double varsMax[3] = {-DBL_MAX, 7.0, -DBL_MAX};
    const double varsMin[3] = {DBL_MAX, 7.0, DBL_MAX};
    w->RecordBnds(4, consMax, consMin, 3, varsMax, varsMin);
    struct Expect {
        double got;
        double want;
    };
    const Expect after[] = {
        {w->GetConsMaxBnd(0), 5.0},     {w->GetConsMinBnd(0), -1.0}, {w->GetConsMaxBnd(1), -DBL_MAX},
        {w->GetConsMinBnd(1), DBL_MAX}, {w->GetConsMaxBnd(2), 2.0},  {w->GetConsMinBnd(2), 0.5},
        {w->GetVarMaxBnd(0), -DBL_MAX}, {w->GetVarMaxBnd(1), 7.0},   {w->GetVarMinBnd(1), 7.0},
        {w->GetVarMaxBnd(2), -3.0},     {w->GetVarMinBnd(2), -3.0},
    };
    for (const Expect& e : after) EXPECT_EQ(e.got, e.want);

    double foldMax[4] = {-DBL_MAX, 4.0, 9.0, -DBL_MAX};
    double foldMin[4] = {DBL_MAX, 4.0, 1.0, DBL_MAX};
    double foldVarsMax[3] = {-DBL_MAX, -DBL_MAX, 0.0};
    double foldVarsMin[3] = {DBL_MAX, DBL_MAX, 0.0};
    w->FoldBndsInto(4, foldMax, foldMin, 3, foldVarsMax, foldVarsMin);
    const Expect folded[] = {
        {foldMax[0], 5.0},     {foldMin[0], -1.0},    {foldMax[1], 4.0},      {foldMin[1], 4.0},
        {foldMax[2], 9.0},     {foldMin[2], 0.5},     {foldMax[3], -DBL_MAX}, {foldMin[3], DBL_MAX},
        {foldVarsMax[1], 7.0}, {foldVarsMin[1], 7.0}, {foldVarsMax[2], 0.0},  {foldVarsMin[2], -3.0},
    };
    for (const Expect& e : folded) EXPECT_EQ(e.got, e.want);

    // A record state's stamp is new: a worker holds only the one it was marked with.
    const long long stamp = TreeWorker::NewBndRecordsStamp();
    EXPECT_FALSE(w->HoldsBndRecords(stamp));
    w->MarkBndRecordsHeld(stamp);
    EXPECT_TRUE(w->HoldsBndRecords(stamp));
    EXPECT_FALSE(w->HoldsBndRecords(TreeWorker::NewBndRecordsStamp()));
    EXPECT_FALSE(p.Make()->HoldsBndRecords(stamp));
}

TEST(TreeWorkerConstructTest, EmptyQueueSelectsNothingAndDiveIgnoresBoundRecords) {
    WorkerProblem p;
    auto w = p.Make();
    EXPECT_EQ(w->SelectNode(false), nullptr);
    TvoVector<TvoBoundSet> list(MemStl<TvoBoundSet>(&p.tools.GetMem()->GetMemAlloc(), MemStatMipTree));
    list.push_back(TvoBoundSet{4, static_cast<char>(TvoVarTypeInt), static_cast<char>(TvoBndUp), 0.0, 3.0});
    w->SetInDive(true);
    w->AddGlobalBnd(list);
    EXPECT_EQ(TreeWorkerTestPeer::BndCacheSize(*w), 0u);
    EXPECT_EQ(list.size(), 1u);  // left for a later hand-over
    w->SetInDive(false);
    w->AddGlobalBnd(list);
    EXPECT_EQ(TreeWorkerTestPeer::BndCacheSize(*w), 1u);
    // Taken once: a second hand-over of the same list adds nothing.
    EXPECT_TRUE(list.empty());
    w->AddGlobalBnd(list);
    EXPECT_EQ(TreeWorkerTestPeer::BndCacheSize(*w), 1u);
}

// The driver's pool numbers its entries; a better solution found later has the larger id and comes
// first. Both reach the worker.
TEST(TreeWorkerConstructTest, DriverSolutionsAreEachOfferedOnce) {
    WorkerProblem p;
    SolutionPool driver(&p.tools);
    driver.SetMaxSol(10);
    Sol<double> worse = p.Point({2, 1, 0});
    Sol<double> better = p.Point({0, 1, 0});
    ASSERT_TRUE(driver.Add(worse, p.cons, p.vars, 0.0, 0, 0, SolFoundNodeLp, true));
    ASSERT_TRUE(driver.Add(better, p.cons, p.vars, 0.0, 0, 0, SolFoundRens, true));
    ASSERT_EQ(driver.GetSolId(0), 1);
    auto w = p.Make(&driver);
    ASSERT_EQ(w->GetSolutionPool().GetSize(), 2);
    EXPECT_EQ(w->GetSolutionPool().GetObj(0), 2.0);
    EXPECT_EQ(w->GetSolutionPool().GetFoundMethod(0), SolFoundRens);
    EXPECT_EQ(w->StatGetInt(TreeWorkerStatItemIntNumSolInPool, false), 2);
    EXPECT_EQ(w->StatGetDb(TreeWorkerStatItemDbIncumbent), 2.0);

    // A worker that keeps one solution keeps the best; the other is simply not in its pool.
    p.intParams.GetElem(TvoPrmIntMipMaxSol).Get(1) = 1;
    auto one = p.Make(&driver);
    ASSERT_EQ(one->GetSolutionPool().GetSize(), 1);
    EXPECT_EQ(one->GetSolutionPool().GetObj(0), 2.0);
}

}  // namespace
}  // namespace tvo
