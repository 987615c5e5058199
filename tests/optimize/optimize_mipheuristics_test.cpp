// Mixed-integer programs solved through the exported interface with every primal heuristic
// switched on: the quick programs of the shared data folder reach their known optimum, two runs
// with one seed leave identical solution pools, and every nested sub-MIP solve gives all of its
// context's memory back.
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "heuristic/heurtools_contextwatch.h"
#include "memmanager/memman.h"
#include "memmanager/memstat.h"
#include "optimize/optimize_mip_host.h"
#include "support/datafiles.h"
#include "tarvo.h"

namespace {

using tvo::datatest::ExistingDataFile;
using tvo::hosttest::kQuickMips;
using tvo::hosttest::QuickMip;
using tvo::hosttest::Session;

// What a run leaves: the pool's objectives and points.
struct HeuristicsPool {
    std::vector<double> objs;
    std::vector<std::vector<double>> points;
    bool operator==(const HeuristicsPool& o) const { return objs == o.objs && points == o.points; }
};

// Reads the file, switches every heuristic on, solves with the given seed and reads the pool.
HeuristicsPool SolveWithHeuristics(const std::string& path, int seed, int& code) {
    Session s;
    const TvoModel model = s.model;
    EXPECT_EQ(TvoReadProblem(model, path.c_str()), TvoRetOk);
    for (TvoParamInt p : {TvoPrmIntMipRootHeuristicRins, TvoPrmIntMipLocalNodeHeuristicRins,
                          TvoPrmIntMipRootHeuristicRens, TvoPrmIntMipLocalNodeHeuristicRens,
                          TvoPrmIntMipRootHeuristicSins, TvoPrmIntMipLocalNodeHeuristicSins,
                          TvoPrmIntMipRootHeuristicDiving, TvoPrmIntMipLocalNodeHeuristicDiving,
                          TvoPrmIntMipPresolveRootProbing, TvoPrmIntMipLocalNodeProbing})
        EXPECT_EQ(TvoSetIntParam(model, p, 1), TvoRetOk);
    EXPECT_EQ(TvoSetIntParam(model, TvoPrmIntRandomSeed, seed), TvoRetOk);
    code = TvoOptimize(model);
    HeuristicsPool view;
    int size = 0;
    int n = 0;
    TvoGetSolPoolSize(model, &size);
    TvoGetVars(model, &n);
    for (int i = 0; i < size; ++i) {
        double obj = 0.0;
        TvoGetSolPoolObj(model, i, &obj);
        view.objs.push_back(obj);
        TvoSetSolPoolPtr(model, i);
        std::vector<double> x(static_cast<std::size_t>(n));
        TvoGetSolPrimVars(model, x.data());
        view.points.push_back(x);
    }
    return view;
}

class MipHeuristicsEndToEnd : public ::testing::TestWithParam<QuickMip> {};

TEST_P(MipHeuristicsEndToEnd, ReachesTheOptimumAndRepeatsItsPool) {
    const std::string path = ExistingDataFile(GetParam().file);
    if (path.empty()) GTEST_SKIP() << "missing " << GetParam().file;
    int code = -1;
    const HeuristicsPool first = SolveWithHeuristics(path, 1234, code);
    ASSERT_EQ(code, TvoRetOk);
    ASSERT_FALSE(first.objs.empty());
    const double z = GetParam().optimum;
    EXPECT_LE(std::fabs(first.objs[0] - z), 1e-6 * std::max(1.0, std::fabs(z)));
    int again = -1;
    EXPECT_TRUE(SolveWithHeuristics(path, 1234, again) == first);
}

// What the sub-MIP environments' contexts showed when they went: each worker reports from its own thread.
struct ContextsSeen {
    std::mutex lock;
    int environments = 0;
    int nestedSolves = 0;
    std::vector<std::string> leftovers;
};

// Everything but the context's own recycling pools must be back: no allocation of any class, and
// no pool vector still handed out.
void CheckContext(tvo::Tools& context, bool nestedBuilt, void* user) {
    using tvo::MemStats;
    tvo::MemManager& mem = *context.GetMem();
    const MemStats& stats = mem.GetMemAlloc().GetStats();
    std::string left;
    for (int c = 0; c < tvo::MemStatTotal; ++c) {
        const auto stat = static_cast<tvo::MemStatTypes>(c);
        if (stat == tvo::MemStatStaticMemoryPools) continue;
        if (stats.GetCurAllocs(stat) != 0 || stats.GetCurBytes(stat) != 0)
            left += " class " + std::to_string(c) + ": " + std::to_string(stats.GetCurAllocs(stat)) +
                    " allocations, " + std::to_string(stats.GetCurBytes(stat)) + " bytes;";
    }
    const auto pools = tvo::MemStatStaticMemoryPools;
    if (stats.GetCurBytes(tvo::MemStatTotal) != stats.GetCurBytes(pools) ||
        stats.GetCurAllocs(tvo::MemStatTotal) != stats.GetCurAllocs(pools))
        left += " total beyond the pools;";
    for (int kind = 0; kind < tvo::MemManager::kKinds; ++kind)
        if (mem.PoolsInUse(kind, false)) left += " pool kind " + std::to_string(kind) + " has a vector out;";
    auto& seen = *static_cast<ContextsSeen*>(user);
    const std::lock_guard<std::mutex> hold(seen.lock);
    ++seen.environments;
    if (nestedBuilt) ++seen.nestedSolves;
    if (!left.empty()) seen.leftovers.push_back(left);
}

struct ContextWatchScope {
    explicit ContextWatchScope(ContextsSeen& seen) { tvo::SetSubMipContextWatch(CheckContext, &seen); }
    ~ContextWatchScope() { tvo::SetSubMipContextWatch(nullptr, nullptr); }
};

TEST_P(MipHeuristicsEndToEnd, NestedSolvesGiveTheirContextsMemoryBack) {
    const std::string path = ExistingDataFile(GetParam().file);
    if (path.empty()) GTEST_SKIP() << "missing " << GetParam().file;
    ContextsSeen seen;
    int code = -1;
    {
        const ContextWatchScope watch(seen);
        SolveWithHeuristics(path, 1234, code);
    }
    ASSERT_EQ(code, TvoRetOk);
    EXPECT_GT(seen.nestedSolves, 0);
    EXPECT_EQ(seen.leftovers, std::vector<std::string>{}) << "of " << seen.environments << " environments";
}

INSTANTIATE_TEST_SUITE_P(QuickMips, MipHeuristicsEndToEnd, ::testing::ValuesIn(kQuickMips));

}  // namespace
