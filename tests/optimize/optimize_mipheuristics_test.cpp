// Mixed-integer programs solved through the exported interface with every primal heuristic
// switched on: the quick programs of the shared data folder reach their known optimum, and two
// runs with one seed leave identical solution pools.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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

INSTANTIATE_TEST_SUITE_P(QuickMips, MipHeuristicsEndToEnd, ::testing::ValuesIn(kQuickMips));

}  // namespace
