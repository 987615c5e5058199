// Presolve, optimize, postsolve on the data files: the host's problem comes back with a solution
// that meets its rows and bounds at the known optimum. Also the presolved and dual problem files
// that a marker in the file name asks for.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "model/presolve_testutil.h"
#include "support/datafiles.h"
#include "support/testsupport.h"
#include "tarvo.h"

namespace {

using presolvetest::HostProblem;
using presolvetest::PrimalVars;
using presolvetest::ReadHost;
using presolvetest::Session;
using presolvetest::WorstViolation;
using tvo::datatest::ExistingDataFile;
using tvo::datatest::KnownLp;
using tvo::datatest::KnownLps;

// Solves known LPs through presolve and postsolve, and writes problem files whose name holds a
// ".pre" or ".dua" marker. The objective is worked out from a copy of the problem read before
// presolve, so a wrong way back cannot hide behind the model's own figures. The marker tests share
// a model with afiro loaded and a folder of their own; they judge a written file by reading and
// solving it in a fresh session.
double HostObjective(const HostProblem& p, const std::vector<double>& x) {
    double value = p.objFix;
    for (int j = 0; j < p.n; ++j) value += p.obj[j] * x[j];
    return value;
}

class PresolveRoundTrip : public ::testing::TestWithParam<KnownLp> {};

TEST_P(PresolveRoundTrip, KnownOptimumAndFeasibleHostSolution) {
    const std::string path = ExistingDataFile(GetParam().file);
    if (path.empty()) GTEST_SKIP() << "missing " << GetParam().file;
    Session s;
    ASSERT_EQ(TvoReadProblem(s.model, path.c_str()), TvoRetOk);
    // Must be read before presolve, which puts its own problem in the model's place.
    const HostProblem host = ReadHost(s.model);
    ASSERT_EQ(TvoPresolve(s.model), TvoRetOk);
    ASSERT_EQ(TvoOptimize(s.model), TvoRetOk);
    ASSERT_EQ(TvoPostsolve(s.model), TvoRetOk);
    int m = 0, n = 0;
    TvoGetCons(s.model, &m);
    TvoGetVars(s.model, &n);
    // The sizes are checked first, because the sums below index the solution by the host's
    // columns.
    ASSERT_EQ(m, host.m);
    ASSERT_EQ(n, host.n);
    const std::vector<double> x = PrimalVars(s.model);
    EXPECT_NEAR_REL(HostObjective(host, x), GetParam().optimum, 1e-6);
    // The objective alone would not do: a point that breaks a row can still hit the optimal value.
    EXPECT_LE(WorstViolation(host, x), 1e-6);
    TvoSolStatus status = TvoSolStatUnk;
    ASSERT_EQ(TvoGetSolStatus(s.model, &status), TvoRetOk);
    EXPECT_EQ(status, TvoSolStatOpt);
}

INSTANTIATE_TEST_SUITE_P(DataFiles, PresolveRoundTrip, ::testing::ValuesIn(KnownLps()));

// ---- Marker files ----

const double kAfiro = -464.75314286;

class MarkerFiles : public ::testing::Test {
protected:
    void SetUp() override {
        afiro_ = ExistingDataFile("lp/afiro.mps.gz");
        if (afiro_.empty()) GTEST_SKIP() << "missing lp/afiro.mps.gz";
        // Process id and test name make the folder unique, so tests running side by side do not
        // delete each other's files.
        dir_ = std::filesystem::temp_directory_path() /
               ("tvo_marker_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left behind by an earlier process with the same id would make the checks for
        // missing files fail.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        ASSERT_EQ(TvoReadProblem(s_.model, afiro_.c_str()), TvoRetOk);
    }
    // Also runs when SetUp skipped the test; dir_ is then still empty and there is nothing to
    // remove.
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string In(const std::string& name) const { return (dir_ / name).string(); }
    // The optimum of the problem in file, objective constant included.
    static double OptimumOf(const std::string& file) {
        // Uses a session of its own, so the result rests on the file and not on settings of s_.
        // The checks are EXPECT ones because ASSERT cannot be used in a function that returns a
        // value.
        Session r;
        EXPECT_EQ(TvoReadProblem(r.model, file.c_str()), TvoRetOk);
        EXPECT_EQ(TvoOptimize(r.model), TvoRetOk);
        double obj = 0.0;
        EXPECT_EQ(TvoGetDbInfo(r.model, TvoInfoDbPrimObj, &obj), TvoRetOk);
        // The files are expected to hold minimizations; otherwise the sign of the returned optimum
        // would mean something else.
        int sense = 0;
        TvoGetIntParam(r.model, TvoPrmIntObjSense, &sense);
        EXPECT_EQ(sense, TvoObjSenseMin);
        return obj;
    }

    Session s_;
    std::string afiro_;
    std::filesystem::path dir_;
};

TEST_F(MarkerFiles, PresolvedAndDualProblemsHoldTheOptimum) {
    // The marker is taken out of the name: afiro.pre.mps asks for the presolved problem in
    // afiro.mps, and no file with the marker appears.
    ASSERT_EQ(TvoWriteProblem(s_.model, In("afiro.pre.mps").c_str()), TvoRetOk);
    ASSERT_TRUE(std::filesystem::exists(In("afiro.mps")));
    EXPECT_FALSE(std::filesystem::exists(In("afiro.pre.mps")));
    EXPECT_NEAR_REL(OptimumOf(In("afiro.mps")), kAfiro, 1e-6);

    ASSERT_EQ(TvoWriteProblem(s_.model, In("afiro.dua.lp").c_str()), TvoRetOk);
    // The dual is also written as a minimization, so its optimum is the primal one with the sign
    // changed, about +464.75.
    EXPECT_NEAR_REL(OptimumOf(In("afiro.lp")), -kAfiro, 1e-6);

    // Repeated markers are all removed, not just one: the result is x.lp and not x.pre.lp.
    ASSERT_EQ(TvoWriteProblem(s_.model, In("x.pre.pre.lp").c_str()), TvoRetOk);
    ASSERT_TRUE(std::filesystem::exists(In("x.lp")));
    EXPECT_FALSE(std::filesystem::exists(In("x.pre.lp")));
    EXPECT_NEAR_REL(OptimumOf(In("x.lp")), kAfiro, 1e-6);
}

TEST_F(MarkerFiles, MarkerInAFolderWritesTheModelItself) {
    // Only the file name itself is searched for markers. The folder keeps its name, and the rows,
    // columns and column starts read back are those of the unreduced model.
    std::filesystem::create_directories(In("a.pre.d"));
    ASSERT_EQ(TvoWriteProblem(s_.model, In("a.pre.d/m.lp").c_str()), TvoRetOk);
    Session r;
    ASSERT_EQ(TvoReadProblem(r.model, In("a.pre.d/m.lp").c_str()), TvoRetOk);
    const HostProblem host = ReadHost(s_.model);
    const HostProblem back = ReadHost(r.model);
    EXPECT_EQ(back.m, host.m);
    EXPECT_EQ(back.n, host.n);
    EXPECT_EQ(back.begin, host.begin);
}

TEST_F(MarkerFiles, MaximizationIsWrittenAsTheNegatedMinimization) {
    const HostProblem host = ReadHost(s_.model);
    // Negating the costs and switching the sense gives the same problem again, so the file must
    // reach the same optimum as before.
    std::vector<double> negated(host.obj.size());
    for (size_t j = 0; j < negated.size(); ++j) negated[j] = -host.obj[j];
    ASSERT_EQ(TvoSetObjVars(s_.model, negated.data()), TvoRetOk);
    ASSERT_EQ(TvoSetIntParam(s_.model, TvoPrmIntObjSense, TvoObjSenseMax), TvoRetOk);
    // Host optimum: max of -c'x = +464.75...; the file minimizes c'x.
    ASSERT_EQ(TvoWriteProblem(s_.model, In("max.pre.mps").c_str()), TvoRetOk);
    EXPECT_NEAR_REL(OptimumOf(In("max.mps")), kAfiro, 1e-6);
    std::vector<double> after(host.obj.size());
    // Writing turned the objective only for the file; the model still holds the negated costs the
    // host set.
    ASSERT_EQ(TvoGetObjVars(s_.model, after.data()), TvoRetOk);
    EXPECT_EQ(after, negated);
}

TEST_F(MarkerFiles, ModelIsAsAtEntryAfterwardsAndAfterAFileError) {
    ASSERT_EQ(TvoOptimize(s_.model), TvoRetOk);
    ASSERT_EQ(TvoSetIntParam(s_.model, TvoPrmIntObjSense, TvoObjSenseMax), TvoRetOk);
    const HostProblem host = ReadHost(s_.model);
    // The write keeps the solution status, but the figures of the last run are gone: the read
    // below succeeds, gives a warning and reports the value as unset.
    ASSERT_EQ(TvoWriteProblem(s_.model, In("afiro.pre.mps").c_str()), TvoRetOk);
    TvoSolStatus status = TvoSolStatUnk;
    ASSERT_EQ(TvoGetSolStatus(s_.model, &status), TvoRetOk);
    EXPECT_EQ(status, TvoSolStatOpt);
    s_.ClearText();
    double obj = 0.0;
    ASSERT_EQ(TvoGetDbInfo(s_.model, TvoInfoDbPrimObj, &obj), TvoRetOk);
    EXPECT_NE(s_.text[TvoStrWarning].find("Accessing unset TvoInfoDb"), std::string::npos);

    // The folder does not exist, so the file cannot be written. The model must still come back
    // whole, with objective, bounds and sizes as before.
    EXPECT_NE(TvoWriteProblem(s_.model, In("no/such/folder/afiro.dua.mps").c_str()), TvoRetOk);
    const HostProblem back = ReadHost(s_.model);
    EXPECT_EQ(back.obj, host.obj);
    EXPECT_EQ(back.objFix, host.objFix);
    EXPECT_EQ(back.conLo, host.conLo);
    EXPECT_EQ(back.varUp, host.varUp);
    EXPECT_EQ(back.m, host.m);
    EXPECT_EQ(back.n, host.n);
}

TEST_F(MarkerFiles, MixedIntegerProgramHasNoDualToWrite) {
    // One integer variable is enough to make the model a mixed-integer program.
    ASSERT_EQ(TvoSetTypeVarsI(s_.model, 0, TvoVarTypeInt), TvoRetOk);
    // The call reports success but writes no file, neither under the stripped name nor under the
    // full one.
    EXPECT_EQ(TvoWriteProblem(s_.model, In("mip.dua.lp").c_str()), TvoRetOk);
    EXPECT_FALSE(std::filesystem::exists(In("mip.lp")));
    EXPECT_FALSE(std::filesystem::exists(In("mip.dua.lp")));
}

}  // namespace
