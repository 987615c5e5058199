// Tree worker teardown and data access: work objects released once each, before the members they
// may read; memory charged to the workers' class given back; bulk copies and tight-row scores.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "memmanager/memman.h"
#include "memmanager/memstat.h"
#include "rowcol/rowcoldata.h"
#include "support/testsupport.h"
#include "tree/treeworkerfixture.h"

namespace tvo {
namespace {

// A work object that records its release and reads the worker's pool while it goes: the pool
// must still be there.
struct CountedWorkObject {
    CountedWorkObject(TreeWorker& w, std::string n, std::vector<std::string>& l)
        : worker(w), name(std::move(n)), log(l) {}
    ~CountedWorkObject() { log.push_back(name + ":" + std::to_string(worker.GetSolutionPool().GetSize())); }
    TreeWorker& worker;
    std::string name;
    std::vector<std::string>& log;
};

std::int64_t WorkerBytes(Tools& tools) {
    return tools.GetMem()->GetMemAlloc().GetStats().GetCurBytes(MemStatMipTreeWorkers);
}

TEST(TreeWorkerTeardownTest, ReleasesStoredWorkObjectsOnceBeforeTheMembers) {
    std::vector<std::string> log;
    {
        WorkerProblem p;
        auto w = p.Make();
        w.reset();
        EXPECT_TRUE(log.empty()) << "nothing ran, nothing is released";
    }
    {
        WorkerProblem p;
        auto w = p.Make();
        Sol<double> s = p.Point({0, 1, 0});
        ASSERT_TRUE(w->AddSol2Pool(s, SolFoundNodeLp, 2.0, true, false, false, false));
        w->SetHeuristicData(HeuMethodRens, new CountedWorkObject(*w, "rens", log));
        w->SetCutGenerator(CutMethodKnapsackCover, new CountedWorkObject(*w, "knapsack", log));
        // A plain block goes back by free.
        w->SetHeuristicData(static_cast<HeuristicMethod>(3), std::malloc(64));
        ASSERT_NE(w->GetCutGenerator(CutMethodKnapsackCover), nullptr);
        w.reset();
        EXPECT_EQ(log, (std::vector<std::string>{"knapsack:1", "rens:1"}));
    }
}

TEST(TreeWorkerTeardownTest, MemoryOfTheWorkersClassGoesBack) {
    WorkerProblem p;
    const std::int64_t before = WorkerBytes(p.tools);
    auto w = p.Make();
    EXPECT_GT(WorkerBytes(w->GetTools()), 0) << "the worker's vectors are charged to its own context";
    Sol<double> s = p.Point({0, 1, 0});
    ASSERT_TRUE(w->AddSol2Pool(s, SolFoundNodeLp, 2.0, true, false, true, true));
    w.reset();
    EXPECT_EQ(WorkerBytes(p.tools), before);
}

TEST(TreeWorkerDataTest, GlobalRowColDataCopiedToTheProblemSizes) {
    WorkerProblem p;
    auto w = p.Make();
    MemStl<char> ca(&p.tools.GetMem()->GetMemAlloc(), MemStatOther);
    MemStl<double> da(&p.tools.GetMem()->GetMemAlloc(), MemStatOther);
    TvoVector<char> rowTypes(9, 'x', ca), rowKeys(ca), colTypes(1, 'x', ca), colKeys(12, 'x', ca);
    TvoVector<double> rowLo(da), rowUp(20, 1.0, da), rowW(da), colObj(da), colLo(2, 0.0, da), colUp(da),
        colW(da);
    w->CopyGlobalRowColData(rowTypes, rowKeys, rowLo, rowUp, rowW, colTypes, colObj, colKeys, colLo, colUp,
                            colW);
    for (std::size_t size : {rowTypes.size(), rowKeys.size(), rowLo.size(), rowUp.size(), rowW.size()})
        EXPECT_EQ(size, 4u);
    for (std::size_t size :
         {colTypes.size(), colObj.size(), colKeys.size(), colLo.size(), colUp.size(), colW.size()})
        EXPECT_EQ(size, 3u);
    EXPECT_EQ(rowKeys[2], TvoBndRa);
    EXPECT_EQ(rowLo[2], -5.0);
    EXPECT_EQ(colTypes[0], TvoVarTypeInt);
    EXPECT_EQ(colObj[2], 3.0);
    EXPECT_EQ(colUp[1], 10.0);
}

// Row 0 (-x1 <= 0) is tight at x1 = 0 and its coefficient of x1 is negative: it blocks moving x1
// down, not up. Rows themselves and the fixed column x2 score nothing.
TEST(TreeWorkerDataTest, TightRowScoresOfRowsFixedColumnsAndSides) {
    LpTestProblem p;
    NotificationQueue queue;
    p.Build({{TvoBndUp, 0, 0, 0}, {TvoBndUp, 0, 100, 0}},
            {{TvoBndRa, 0, 10, 1}, {TvoBndRa, 0, 10, 1}, {TvoBndFx, 2, 2, 1}}, {{0, -1, 0}, {1, 1, 1}});
    auto w = MakeWorker(p, queue);
    Sol<double>& node = w->GetSolNodeLp();
    node.ModifyXx()[0] = 1.0;
    node.ModifyXx()[1] = 0.0;
    node.ModifyXx()[2] = 2.0;
    node.ModifyXs()[0] = 0.0;
    node.ModifyXs()[1] = 3.0;
    EXPECT_EQ(w->GetTightRowScoreDown(0), 0.0) << "a row";
    EXPECT_EQ(w->GetTightRowScoreUp(1), 0.0) << "a row";
    EXPECT_EQ(w->GetTightRowScoreDown(p.m + 2), 0.0) << "a fixed column";
    EXPECT_EQ(w->GetTightRowScoreUp(p.m + 2), 0.0) << "a fixed column";
    EXPECT_EQ(w->GetTightRowScoreDown(p.m + 0), 0.0) << "only slack rows";
    EXPECT_GT(w->GetTightRowScoreDown(p.m + 1), 0.0) << "x1 down raises -x1 against the tight upper bound";
    EXPECT_EQ(w->GetTightRowScoreUp(p.m + 1), 0.0);
}

}  // namespace
}  // namespace tvo
