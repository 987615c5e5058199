// A host's view of a MIP solve: a few quick integer programs of the shared data folder are read,
// solved at default parameters and read back through the public header alone; the objective is
// checked against the known optimum and the point against the model's own data.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "optimize/optimize_mip_host.h"
#include "support/datafiles.h"
#include "support/mipsolve.h"
#include "tarvo.h"

namespace {

using tvo::datatest::ExistingDataFile;
using tvo::hosttest::kQuickMips;
using tvo::hosttest::MipOutcome;
using tvo::hosttest::OptimizeAndReadBack;
using tvo::hosttest::QuickMip;
using tvo::hosttest::Session;

const double kTol = 1e-6;

bool HasLower(TvoBoundKey key) {
    return key == TvoBndLo || key == TvoBndRa || key == TvoBndFx;
}
bool HasUpper(TvoBoundKey key) {
    return key == TvoBndUp || key == TvoBndRa || key == TvoBndFx;
}

// The worst violation of the model's bounds, rows and integrality by the model's current point,
// the rows' activities computed from the matrix; integrality is measured against tolInt apart.
struct Violations {
    double bounds = 0.0;
    double rows = 0.0;
    double integrality = 0.0;
};

Violations Check(TvoModel model) {
    Violations v;
    int m = 0, n = 0, nz = 0;
    TvoGetCons(model, &m);
    TvoGetVars(model, &n);
    TvoGetANz(model, &nz);
    const std::size_t ms = static_cast<std::size_t>(m), ns = static_cast<std::size_t>(n);
    std::vector<TvoBoundKey> conKey(ms + 1), varKey(ns + 1);
    std::vector<double> conLo(ms + 1), conUp(ms + 1), varLo(ns + 1), varUp(ns + 1), x(ns + 1);
    std::vector<TvoVarType> types(ns + 1);
    std::vector<int> begin(ms + 1), idx(static_cast<std::size_t>(nz) + 1);
    std::vector<double> val(static_cast<std::size_t>(nz) + 1);
    EXPECT_EQ(TvoGetKeyCons(model, conKey.data()), TvoRetOk);
    EXPECT_EQ(TvoGetLoCons(model, conLo.data()), TvoRetOk);
    EXPECT_EQ(TvoGetUpCons(model, conUp.data()), TvoRetOk);
    EXPECT_EQ(TvoGetKeyVars(model, varKey.data()), TvoRetOk);
    EXPECT_EQ(TvoGetLoVars(model, varLo.data()), TvoRetOk);
    EXPECT_EQ(TvoGetUpVars(model, varUp.data()), TvoRetOk);
    EXPECT_EQ(TvoGetTypeVars(model, types.data()), TvoRetOk);
    EXPECT_EQ(TvoGetAConsFromTo(model, 0, m, begin.data(), idx.data(), val.data()), TvoRetOk);
    EXPECT_EQ(TvoGetSolPrimVars(model, x.data()), TvoRetOk);
    auto outside = [](TvoBoundKey key, double lo, double up, double a) {
        double d = 0.0;
        if (HasLower(key)) d = std::max(d, lo - a);
        if (HasUpper(key)) d = std::max(d, a - (key == TvoBndFx ? lo : up));
        return d;
    };
    for (std::size_t j = 0; j < ns; ++j) {
        v.bounds = std::max(v.bounds, outside(varKey[j], varLo[j], varUp[j], x[j]));
        if (types[j] == TvoVarTypeInt || types[j] == TvoVarTypeBin)
            v.integrality = std::max(v.integrality, std::fabs(x[j] - std::round(x[j])));
    }
    for (std::size_t i = 0; i < ms; ++i) {
        const int end = begin[i + 1];
        double a = 0.0;
        for (int k = begin[i]; k < end; ++k)
            a += val[static_cast<std::size_t>(k)] * x[static_cast<std::size_t>(idx[k])];
        v.rows = std::max(v.rows, outside(conKey[i], conLo[i], conUp[i], a));
    }
    return v;
}

void ExpectFeasible(TvoModel model) {
    double tolInt = 0.0;
    ASSERT_EQ(TvoGetDbParam(model, TvoPrmDbMipTolInt, &tolInt), TvoRetOk);
    const Violations v = Check(model);
    EXPECT_LE(v.bounds, kTol);
    EXPECT_LE(v.rows, kTol);
    EXPECT_LE(v.integrality, tolInt);
}

class QuickMipTest : public ::testing::TestWithParam<QuickMip> {};

TEST_P(QuickMipTest, SolvedToTheKnownOptimumWithAFeasiblePointTheSameWayTwice) {
    const std::string path = ExistingDataFile(GetParam().file);
    if (path.empty()) GTEST_SKIP() << GetParam().file << " is not in the shared data folder";
    MipOutcome runs[2];
    for (MipOutcome& run : runs) {
        // Each run reads the file afresh: a second solve of the same model would start from the
        // first one's solutions.
        Session s;
        ASSERT_EQ(TvoReadProblem(s.model, path.c_str()), TvoRetOk);
        run = OptimizeAndReadBack(s.model);
        ASSERT_TRUE(run.rc == TvoRetOk || run.rc == TvoRetMipGap) << run.rc;
        EXPECT_TRUE(run.status == TvoSolStatOpt || run.status == TvoSolStatIntFeas) << run.status;
        const double z = GetParam().optimum;
        EXPECT_LE(std::fabs(run.objective - z), kTol * std::max(1.0, std::fabs(z))) << run.objective;
        ExpectFeasible(s.model);
    }
    EXPECT_EQ(runs[1].rc, runs[0].rc);
    EXPECT_EQ(runs[1].nodes, runs[0].nodes);
    EXPECT_EQ(runs[1].iters, runs[0].iters);
    EXPECT_EQ(runs[1].objective, runs[0].objective);
}

// The optimum found first, handed to a fresh solve as its debug solution: the search checks every
// bound, cut and pruned node against it and stops with code 33 at the first that cuts it off.
class DebugSolMipTest : public QuickMipTest {};

TEST_P(DebugSolMipTest, AnOptimalDebugSolutionIsNeverCutOff) {
    const std::string path = ExistingDataFile(GetParam().file);
    if (path.empty()) GTEST_SKIP() << GetParam().file << " is not in the shared data folder";
    const std::filesystem::path sol =
        std::filesystem::temp_directory_path() / ("tvo_debugsol_" + std::to_string(::getpid()) + ".sol");
    {
        // The file holds the pool and the last point read counts: a pool of one, the optimum. A
        // worse point could rightly be cut off by bounds that only keep what beats the incumbent.
        Session s;
        ASSERT_EQ(TvoReadProblem(s.model, path.c_str()), TvoRetOk);
        ASSERT_EQ(TvoSetIntParam(s.model, TvoPrmIntMipMaxSol, 1), TvoRetOk);
        const MipOutcome r = OptimizeAndReadBack(s.model);
        ASSERT_TRUE(r.rc == TvoRetOk || r.rc == TvoRetMipGap) << r.rc;
        ASSERT_EQ(TvoWriteSolution(s.model, sol.string().c_str()), TvoRetOk);
    }
    Session s;
    ASSERT_EQ(TvoReadProblem(s.model, path.c_str()), TvoRetOk);
    ASSERT_EQ(TvoReadMipDebugSol(s.model, sol.string().c_str()), TvoRetOk);
    std::filesystem::remove(sol);
    const MipOutcome r = OptimizeAndReadBack(s.model);
    ASSERT_TRUE(r.rc == TvoRetOk || r.rc == TvoRetMipGap) << r.rc;
    const double z = GetParam().optimum;
    EXPECT_LE(std::fabs(r.objective - z), kTol * std::max(1.0, std::fabs(z))) << r.objective;
}

INSTANTIATE_TEST_SUITE_P(Folder, QuickMipTest, ::testing::ValuesIn(kQuickMips));
// The three fast ones: the search runs twice.
INSTANTIATE_TEST_SUITE_P(Folder, DebugSolMipTest, ::testing::ValuesIn(kQuickMips, kQuickMips + 3));

TEST(MipSenseTest, MaximizingTheNegatedObjectiveWithAConstant) {
    Session s;
    const std::string path = ExistingDataFile(kQuickMips[0].file);
    if (path.empty()) GTEST_SKIP() << kQuickMips[0].file << " is not in the shared data folder";
    ASSERT_EQ(TvoReadProblem(s.model, path.c_str()), TvoRetOk);
    int n = 0;
    ASSERT_EQ(TvoGetVars(s.model, &n), TvoRetOk);
    std::vector<double> obj(static_cast<std::size_t>(n) + 1);
    ASSERT_EQ(TvoGetObjVars(s.model, obj.data()), TvoRetOk);
    for (double& c : obj) c = -c;
    ASSERT_EQ(TvoSetObjVars(s.model, obj.data()), TvoRetOk);
    ASSERT_EQ(TvoSetIntParam(s.model, TvoPrmIntObjSense, TvoObjSenseMax), TvoRetOk);
    ASSERT_EQ(TvoSetObjFix(s.model, 5.0), TvoRetOk);
    const MipOutcome r = OptimizeAndReadBack(s.model);
    ASSERT_TRUE(r.rc == TvoRetOk || r.rc == TvoRetMipGap) << r.rc;
    const double z = -kQuickMips[0].optimum + 5.0;
    EXPECT_LE(std::fabs(r.objective - z), kTol * std::max(1.0, std::fabs(z))) << r.objective;
    double bound = 0.0;
    ASSERT_EQ(TvoGetDbInfo(s.model, TvoInfoDbMipBoundInt, &bound), TvoRetOk);
    EXPECT_LE(std::fabs(bound - z), kTol * std::max(1.0, std::fabs(z))) << bound;
    ExpectFeasible(s.model);
}

TEST(MipLimitTest, OneNodeReturnsTheNodeLimitWithAFeasibleBestPoint) {
    Session s;
    const std::string path = ExistingDataFile(kQuickMips[0].file);
    if (path.empty()) GTEST_SKIP() << kQuickMips[0].file << " is not in the shared data folder";
    ASSERT_EQ(TvoReadProblem(s.model, path.c_str()), TvoRetOk);
    ASSERT_EQ(TvoSetIntParam(s.model, TvoPrmIntMipMaxNodes, 1), TvoRetOk);
    const MipOutcome r = OptimizeAndReadBack(s.model);
    // The root alone may already prove the optimum.
    ASSERT_TRUE(r.rc == TvoRetMaxNodes || r.rc == TvoRetOk) << r.rc;
    long long found = 0;
    ASSERT_EQ(TvoGetIntInfo64(s.model, TvoInfoIntMipNumSol, &found), TvoRetOk);
    if (found > 0) {
        EXPECT_TRUE(r.status == TvoSolStatIntFeas || r.status == TvoSolStatOpt) << r.status;
        ExpectFeasible(s.model);
        EXPECT_GE(r.objective, kQuickMips[0].optimum - kTol * kQuickMips[0].optimum);
    }
}

// The node limit counts the processed nodes as the solve reports them, the runs before a restart
// included: vpm2 and bell5 restart after their root, and the nested run has no fresh budget.
void KeepLog(TvoStream, const char* line, void* text) {
    *static_cast<std::string*>(text) += line;
}

TEST(MipLimitTest, TheNodeLimitBoundsTheReportedProcessedNodesAcrossRestarts) {
    const char* files[] = {"mip/vpm2.mps.gz", "mip/bell5.mps.gz"};
    int restarted = 0;
    for (const char* file : files) {
        const std::string path = ExistingDataFile(file);
        if (path.empty()) GTEST_SKIP() << file << " is not in the shared data folder";
        for (int limit : {2, 20}) {
            SCOPED_TRACE(std::string(file) + " limit " + std::to_string(limit));
            Session s;
            std::string log;
            ASSERT_EQ(TvoSetLoggingCallback(s.model, &KeepLog, &log), TvoRetOk);
            ASSERT_EQ(TvoReadProblem(s.model, path.c_str()), TvoRetOk);
            ASSERT_EQ(TvoSetIntParam(s.model, TvoPrmIntMipMaxNodes, limit), TvoRetOk);
            const MipOutcome r = OptimizeAndReadBack(s.model);
            ASSERT_EQ(r.rc, TvoRetMaxNodes);
            long long solved = -1;
            ASSERT_EQ(TvoGetIntInfo64(s.model, TvoInfoIntMipNodesSolved, &solved), TvoRetOk);
            EXPECT_EQ(solved, limit);
            if (log.find("Restarting branch and cut optimizer") != std::string::npos) ++restarted;
        }
    }
    // Without a restart the cases would not test what they are for.
    EXPECT_GT(restarted, 0);
}

// Seeds whose search once ended "optimal" above the optimum: an invalid lifted knapsack cover
// (egout), a strong-branching fixing that left the kept node solution stale (lseu) and column dual
// sums that lost a lock before dual fixing (p0282). Each must reach the known optimum.
struct SeededMip {
    QuickMip mip;
    int seed;
};

void PrintTo(const SeededMip& s, std::ostream* os) {
    *os << s.mip.file << " seed " << s.seed;
}

class SeededMipTest : public ::testing::TestWithParam<SeededMip> {};

TEST_P(SeededMipTest, ReachesTheKnownOptimum) {
    const QuickMip& mip = GetParam().mip;
    const std::string path = ExistingDataFile(mip.file);
    if (path.empty()) GTEST_SKIP() << mip.file << " is not in the shared data folder";
    Session s;
    ASSERT_EQ(TvoReadProblem(s.model, path.c_str()), TvoRetOk);
    ASSERT_EQ(TvoSetIntParam(s.model, TvoPrmIntRandomSeed, GetParam().seed), TvoRetOk);
    const MipOutcome r = OptimizeAndReadBack(s.model);
    ASSERT_TRUE(r.rc == TvoRetOk || r.rc == TvoRetMipGap) << r.rc;
    EXPECT_LE(std::fabs(r.objective - mip.optimum), kTol * std::max(1.0, std::fabs(mip.optimum)))
        << r.objective;
    ExpectFeasible(s.model);
}

const SeededMip kSeededMips[] = {{{"mip/egout.mps.gz", 568.1007}, 41},
                                 {{"mip/lseu.mps.gz", 1120.0}, 67},
                                 {{"mip/p0282.mps.gz", 258411.0}, 22}};

INSTANTIATE_TEST_SUITE_P(Folder, SeededMipTest, ::testing::ValuesIn(kSeededMips));

}  // namespace
