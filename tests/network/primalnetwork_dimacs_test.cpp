// The network simplex on DIMACS minimum-cost flow files with published optima, read by a few
// lines of test code. Skipped when the shared data is not there.
#include <gtest/gtest.h>

#include <boost/iostreams/filter/gzip.hpp>
#include <boost/iostreams/filtering_stream.hpp>
#include <fstream>
#include <sstream>
#include <string>

#include "nettestutil.h"
#include "support/datafiles.h"

namespace tvo {
namespace {

using datatest::kDataDir;

// Node i (1-based) is row i - 1 with inflow minus outflow fixed at minus its supply; arc u -> v
// with bounds [low, cap] and a cost is a column from row u - 1 to row v - 1.
bool ReadMinCostFlow(const std::string& path, NetProblem& p) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    boost::iostreams::filtering_istream in;
    in.push(boost::iostreams::gzip_decompressor());
    in.push(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        char kind = 0;
        fields >> kind;
        if (kind == 'p') {
            std::string type;
            int nodes = 0;
            int arcs = 0;
            fields >> type >> nodes >> arcs;
            p.cons.assign(nodes, Fx(0));
        } else if (kind == 'n') {
            int node = 0;
            double supply = 0;
            fields >> node >> supply;
            p.cons.at(node - 1) = Fx(-supply);
        } else if (kind == 'a') {
            int u = 0;
            int v = 0;
            double low = 0;
            double cap = 0;
            double cost = 0;
            fields >> u >> v >> low >> cap >> cost;
            p.AddVar(u - 1, v - 1, Ra(low, cap), cost);
        }
    }
    return !p.cons.empty();
}

// The published optimum of a data file, from the shared table.
bool KnownOptimum(const std::string& file, double& optimum) {
    std::ifstream table(kDataDir + "/known_optima.csv");
    std::string line;
    while (std::getline(table, line)) {
        if (line.compare(0, file.size() + 1, file + ",") != 0) continue;
        std::istringstream fields(line.substr(file.size() + 1));
        std::string kind;
        std::getline(fields, kind, ',');
        return static_cast<bool>(fields >> optimum);
    }
    return false;
}

class NetDimacsTest : public NetFixture {};

TEST_F(NetDimacsTest, SmallNetgenProblemsReachTheirPublishedOptima) {
    int solved = 0;
    for (const char* file : {"net/netgen_8_08a.net.gz", "net/netgen_8_10a.net.gz"}) {
        SCOPED_TRACE(file);
        NetProblem p;
        double optimum = 0;
        if (!ReadMinCostFlow(kDataDir + "/" + file, p) || !KnownOptimum(file, optimum)) continue;
        Sol<double> sol(&tools_);
        const NetRun run = Run(p, sol);
        ASSERT_EQ(run.status, TvoSolStatOpt);
        EXPECT_NEAR(Objective(p, sol), optimum, 1e-9 * optimum);
        EXPECT_NEAR(run.reportedObj, optimum, 1e-9 * optimum);
        EXPECT_TRUE(PrimalFeasible(p, sol, 1e-6));
        EXPECT_TRUE(OptimalityConditions(p, sol, 1e-6));
        ++solved;
    }
    if (solved == 0) GTEST_SKIP() << "no DIMACS data under " << kDataDir;
}

}  // namespace
}  // namespace tvo
